// The API over real HTTP against a real PostgreSQL.
#include "ServerFixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

using namespace servertest;

namespace {

// Drives a running server over HTTP and compares statuses, JSON bodies and, in places, the rows
// behind them in PostgreSQL. The suite shares one server process and one database, so tests sign
// in accounts of their own and look mainly at what belongs to those. Tests that need other
// options, a second process or an empty board start another ServerProcess. The shared server runs
// with --accept-unverified, which lets results sent without a replay count towards the boards.
class ServerApi : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server =
            std::make_unique<ServerProcess>(Postgres::shared().conninfo("kestomar"),
                                            std::vector<std::string>{"--address-rate", "0", "--allow-origin",
                                                                     "http://127.0.0.1:8000", "--accept-unverified"});
    }
    // Ends the server with the suite instead of leaving it to the destruction of statics after
    // main.
    static void TearDownTestSuite() { server.reset(); }

    Caller api() const { return Caller(server->port()); }
    static pqxx::connection database() { return pqxx::connection(Postgres::shared().conninfo("kestomar")); }

    // Static because GoogleTest builds a new fixture object for each test, while the process has
    // to outlive them all. It is set only between SetUpTestSuite and TearDownTestSuite, and api()
    // dereferences it without a check.
    static std::unique_ptr<ServerProcess> server;
};
std::unique_ptr<ServerProcess> ServerApi::server;

TEST_F(ServerApi, SignInGivesAnAccountWhoseTokenIsKeptOnlyAsAHash)
{
    const auto [account, token] = api().signIn();
    const Reply me = api().call("GET", "/v1/me", "", token);
    ASSERT_EQ(me.status, 200);
    EXPECT_EQ(me.body["accountId"], account);
    EXPECT_FALSE(me.body["name"].get<std::string>().empty());

    // A token is an id, a dot and a secret. Only the part after the dot has to stay out of the
    // database.
    const std::string secret = token.substr(token.find('.') + 1);
    EXPECT_GE(secret.size(), 22u); // 128 bits in URL-safe base64 and more
    auto connection = database();
    pqxx::nontransaction query(connection);
    // The wildcards on both sides find the secret anywhere inside a stored value. An underscore in
    // the secret matches any character in LIKE, which can only widen the search, so a count of
    // zero still holds.
    EXPECT_EQ(query.exec_params("SELECT count(*) FROM tokens WHERE hash LIKE '%' || $1 || '%'", secret)[0][0].as<int>(),
              0);
    EXPECT_EQ(api().call("GET", "/healthz").text, "ok");
}

TEST_F(ServerApi, TokensThatAreAbsentForgedOrMalformedAreRefused)
{
    const auto [account, token] = api().signIn();
    const std::string id = token.substr(0, token.find('.'));
    std::string flipped = token;
    // An A becomes B and any other character becomes A, so the copy always differs from the token
    // while its id and length stay the same.
    flipped.back() = flipped.back() == 'A' ? 'B' : 'A';
    // The list pairs a real id with a wrong or empty secret, and a real secret with a foreign or
    // empty id. The rest are ids that are no plain number: one with SQL quotes, one negative, and
    // one of 5000 digits that overflows any built-in integer type. All must end in 401, not in a
    // server error.
    const std::vector<std::string> forged = {"nonsense",
                                             flipped,
                                             id + ".",
                                             "." + token,
                                             "99999999." + token.substr(token.find('.') + 1),
                                             "1' OR '1'='1.x",
                                             std::string(5000, '7') + ".x",
                                             "",
                                             "-1.abc"};
    for (const std::string& bad : forged) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(api().call("GET", "/v1/me", "", bad).status, 401);
        EXPECT_EQ(api().call("POST", "/v1/results", result(1, "1x", true, 3), bad).status, 401);
    }
    // The token itself is valid here, so the refusal is down to the Basic scheme alone.
    const Reply wrongScheme = api().call("GET", "/v1/me", "", "", {{"Authorization", "Basic " + token}});
    EXPECT_EQ(wrongScheme.status, 401);
    EXPECT_TRUE(wrongScheme.body.contains("error"));
}

TEST_F(ServerApi, DisplayNamesAreCheckedAndNeverChangeTheSql)
{
    const auto [account, token] = api().signIn();
    struct Case {
        std::string name;
        bool accepted;
    };
    // Twenty characters pass and twenty-one do not. A single space inside a name is accepted, a
    // leading or doubled one is refused, and letters outside ASCII are as good as any.
    const Case cases[] = {
        {"Añña_1", true},
        {"玩家 一号", true},
        {"a.b-c", true},
        {std::string(20, 'x'), true},
        {"", false},
        {std::string(21, 'x'), false},
        {" lead", false},
        {"two  spaces", false},
        {"<b>bold</b>", false},
        {"x'); DROP TABLE accounts;--", false},
        {"bell\a", false},
        {"tab\there", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Reply reply = api().call("PUT", "/v1/me/name", json{{"name", c.name}}, token);
        EXPECT_EQ(reply.status, c.accepted ? 200 : 400);
        if (c.accepted) {
            // Reading the name back shows that it was stored as sent, with no escaping or trimming
            // on the way.
            EXPECT_EQ(api().call("GET", "/v1/me", "", token).body["name"], c.name);
        }
    }
    // Bytes that are not UTF-8 never reach the name check, nor the database.
    for (const std::string raw : {"{\"name\": \"\xff\xfe\"}", "{\"name\": \"\xc0\xaf\"}"}) {
        // The bytes 0xff and 0xfe occur nowhere in UTF-8, and 0xc0 0xaf is an overlong form of the
        // slash, which the encoding forbids.
        EXPECT_EQ(api().call("PUT", "/v1/me/name", raw, token).status, 400);
    }
    EXPECT_EQ(api().call("PUT", "/v1/me/name", json{{"name", 42}}, token).status, 400);
    EXPECT_EQ(api().call("PUT", "/v1/me/name", json::object(), token).status, 400);
    auto connection = database();
    pqxx::nontransaction query(connection);
    // Had the DROP TABLE name reached the SQL as code, this query would throw for want of the
    // table.
    EXPECT_GT(query.exec("SELECT count(*) FROM accounts")[0][0].as<int>(), 0);
}

TEST_F(ServerApi, MalformedAndOversizedBodiesAreRefused)
{
    const auto [account, token] = api().signIn();
    // An unclosed object, a trailing comma and a stray leading byte fail to parse. The array and
    // the string are valid JSON, and are refused because they are not objects.
    for (const std::string& body : {std::string("{"), std::string("[1,2]"), std::string("\"text\""),
                                    std::string("{\"stage\": 1,}"), std::string("\xff{}")}) {
        SCOPED_TRACE(body);
        const Reply reply = api().call("POST", "/v1/results", body, token);
        EXPECT_EQ(reply.status, 400);
        EXPECT_TRUE(reply.body.contains("error"));
    }
    // Two MiB of spaces are no JSON either, so 413 instead of 400 shows that the size is judged
    // before the content.
    const Reply huge = api().call("POST", "/v1/events", std::string(2 * 1024 * 1024, ' '), token);
    EXPECT_EQ(huge.status, 413);
    EXPECT_EQ(api().call("GET", "/v1/nothing-here", "", token).status, 404);
}

TEST_F(ServerApi, ResultsAreRangeCheckedAndTheBestPerStageAndSpeedIsKept)
{
    const auto [account, token] = api().signIn();
    struct Case {
        const char* field;
        json value;
    };
    // Besides values just outside a range there are wrong types, a fraction and a null. 1e30 and
    // 1e300 fit no 64-bit integer, and converting such a double to one is undefined in C++, so
    // they have to be refused before any conversion.
    const Case bad[] = {{"stage", 0},       {"stage", 28},    {"stage", "3"},  {"speed", "3x"}, {"speed", 1},
                        {"stars", 4},       {"stars", -1},    {"won", "yes"},  {"timeMs", -5},  {"score", 1.5},
                        {"coins", nullptr}, {"timeMs", 1e30}, {"stage", 1e300}};
    for (const auto& c : bad) {
        SCOPED_TRACE(std::string(c.field) + "=" + c.value.dump());
        // Starts from a body that is otherwise valid and replaces one field, so the 400 can only
        // come from that field.
        json body = result(1, "1x", true, 3);
        body[c.field] = c.value;
        EXPECT_EQ(api().call("POST", "/v1/results", body, token).status, 400);
    }
    json missing = result(1, "1x", true, 3);
    missing.erase("won");
    EXPECT_EQ(api().call("POST", "/v1/results", missing, token).status, 400);
    EXPECT_EQ(api().call("POST", "/v1/results", result(1, "1x", false, 2), token).status, 400); // stars need a win

    const Reply first = api().call("POST", "/v1/results", result(4, "1x", true, 2), token);
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(first.body, (json{{"verified", false}, {"counted", true}}));
    api().call("POST", "/v1/results", result(4, "1x", true, 1), token); // worse: the 2 stays
    api().call("POST", "/v1/results", result(4, "2x", true, 3), token);
    api().call("POST", "/v1/results", result(5, "slow", false, 0), token);
    // Both runs are on stage 26 and the longer one comes first. The record board must still show
    // 95000 after the run of 50000.
    api().call("POST", "/v1/results", result(26, "1x", true, 0, 95000), token);
    api().call("POST", "/v1/results", result(26, "1x", true, 0, 50000), token);
    const Reply stars = api().call("GET", std::string("/v1/leaderboards/") + StarsBoard, "", token);
    ASSERT_EQ(stars.status, 200);
    // The board adds up the best result of each stage and speed: 2 for stage 4 at 1x, 3 for stage
    // 4 at 2x, and nothing for the lost stage 5 or the starless runs on stage 26.
    EXPECT_EQ(stars.body["me"]["score"], 5);
    const Reply record = api().call("GET", std::string("/v1/leaderboards/") + RecordBoard, "", token);
    EXPECT_EQ(record.body["me"]["score"], 95000);
}

TEST_F(ServerApi, ClaimedScoresAreRangeCheckedAndGiveWayToComputedOnes)
{
    const auto [account, token] = api().signIn();
    EXPECT_EQ(api().call("POST", "/v1/scores", json{{"leaderboardId", "nope"}, {"score", 1}}, token).status, 404);
    EXPECT_EQ(api().call("POST", "/v1/scores", json{{"leaderboardId", StarsBoard}, {"score", 999}}, token).status, 400);
    EXPECT_EQ(api().call("POST", "/v1/scores", json{{"leaderboardId", StarsBoard}, {"score", -1}}, token).status, 400);
    // The account has no results yet, so there is no computed score and the claim of 40 goes on
    // the board.
    const Reply claim = api().call("POST", "/v1/scores", json{{"leaderboardId", StarsBoard}, {"score", 40}}, token);
    ASSERT_EQ(claim.status, 200);
    EXPECT_EQ(claim.body["counted"], true);
    const std::string board = std::string("/v1/leaderboards/") + StarsBoard;
    EXPECT_EQ(api().call("GET", board, "", token).body["me"]["score"], 40);

    // A single stored result is enough to switch the board to the computed score. The 3 replaces
    // the claimed 40 although it is lower, and the later claim of 60 changes nothing.
    api().call("POST", "/v1/results", result(2, "1x", true, 3), token);
    EXPECT_EQ(api().call("GET", board, "", token).body["me"]["score"], 3);
    const Reply later = api().call("POST", "/v1/scores", json{{"leaderboardId", StarsBoard}, {"score", 60}}, token);
    EXPECT_EQ(later.body["counted"], false);
    EXPECT_EQ(api().call("GET", board, "", token).body["me"]["score"], 3);
}

TEST_F(ServerApi, LeaderboardsRankPlayersWithNamesAndNeighbours)
{
    // A database of its own, so the board holds only these players.
    ServerProcess own(Postgres::shared().createDatabase("board_test"), {"--address-rate", "0", "--accept-unverified"});
    const Caller caller(own.port());
    const int stars[] = {7, 3, 9, 3, 1, 5};
    std::vector<std::pair<std::string, std::string>> players;
    for (std::size_t i = 0; i < std::size(stars); ++i) {
        players.push_back(caller.signIn());
        caller.call("PUT", "/v1/me/name", json{{"name", "P" + std::to_string(i)}}, players.back().second);
        // Each pass wins one star on a stage and speed not used before, as a repeated pair would
        // replace the earlier star instead of adding one. Passes 0 to 2 are stage 1 at 1x, 2x and
        // slow, pass 3 is stage 2 at 1x, and the ninth star lands on stage 3 at slow.
        for (int s = 0; s < stars[i]; ++s) {
            caller.call("POST", "/v1/results",
                        result(1 + s / 3,
                               s % 3 == 0   ? "1x"
                               : s % 3 == 1 ? "2x"
                                            : "slow",
                               true, 1),
                        players.back().second);
        }
    }
    // From the top the scores are P2 with 9, P0 with 7, P5 with 5, P1 and P3 with 3 each, and P4
    // with 1. P5 asks, and top=4 cuts the list in the middle of the tie.
    const Reply board =
        caller.call("GET", std::string("/v1/leaderboards/") + StarsBoard + "?top=4&around=1", "", players[5].second);
    ASSERT_EQ(board.status, 200) << board.text;
    ASSERT_EQ(board.body["top"].size(), 4u);
    const std::vector<std::string> names = {"P2", "P0", "P5"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(board.body["top"][i]["name"], names[i]);
        EXPECT_EQ(board.body["top"][i]["rank"], i + 1);
    }
    EXPECT_EQ(board.body["top"][3]["rank"], 4); // one of the two tied on 3
    EXPECT_EQ(board.body["top"][3]["score"], 3);
    EXPECT_EQ(board.body["me"], (json{{"rank", 3}, {"score", 5}}));
    // One neighbour on either side and the player between them. The lower one comes from the tie,
    // so its rank is checked and not its name.
    ASSERT_EQ(board.body["around"].size(), 3u);
    EXPECT_EQ(board.body["around"][0]["name"], "P0");
    EXPECT_EQ(board.body["around"][1]["name"], "P5");
    EXPECT_EQ(board.body["around"][2]["rank"], 4);

    // Ties share their rank; the last player is sixth.
    const Reply last = caller.call("GET", std::string("/v1/leaderboards/") + StarsBoard, "", players[4].second);
    // A rank is one more than the number of higher scores. Three players have more than 3, so both
    // tied players are fourth, and P4 with five players above is sixth, not fifth.
    EXPECT_EQ(last.body["me"], (json{{"rank", 6}, {"score", 1}}));
    const Reply tied = caller.call("GET", std::string("/v1/leaderboards/") + StarsBoard, "", players[3].second);
    EXPECT_EQ(tied.body["me"]["rank"], 4);

    const auto [nobody, fresh] = caller.signIn();
    const Reply empty = caller.call("GET", std::string("/v1/leaderboards/") + RecordBoard, "", fresh);
    // A player with no score on a board gets null for me, not a rank or a score of zero. The top
    // list is empty too, since the six players won on stages 1 to 3 only and none of them set a
    // record.
    EXPECT_EQ(empty.body["me"], nullptr);
    EXPECT_TRUE(empty.body["top"].empty());
    EXPECT_EQ(caller.call("GET", "/v1/leaderboards/unknown", "", fresh).status, 404);
    EXPECT_EQ(caller.call("GET", std::string("/v1/leaderboards/") + StarsBoard + "?top=-1", "", fresh).status, 400);
    EXPECT_EQ(caller.call("GET", std::string("/v1/leaderboards/") + StarsBoard + "?top=x", "", fresh).status, 400);
}

TEST_F(ServerApi, BoardReadsCheckTheTokenEveryTimeAndRefuseADeletedAccountAtOnce)
{
    // A second server on the same database: the one that reads has seen the
    // token before, the other deletes the account.
    ServerProcess reader(Postgres::shared().conninfo("kestomar"), {"--address-rate", "0"});
    const Caller other(reader.port());
    const auto [account, token] = api().signIn();
    ASSERT_EQ(api().call("POST", "/v1/results", result(4, "2x", true, 2), token).status, 200);
    const std::string board = std::string("/v1/leaderboards/") + StarsBoard + "?around=1";
    const Reply first = other.call("GET", board, "", token);
    ASSERT_EQ(first.status, 200) << first.text;
    EXPECT_EQ(first.body["me"]["score"], 2);

    // Known tokens give the same answer, and the player's own score is never stale.
    const Reply again = other.call("GET", board, "", token);
    ASSERT_EQ(again.status, 200) << again.text;
    EXPECT_EQ(again.body["me"], first.body["me"]);
    EXPECT_EQ(again.body["around"], first.body["around"]);
    // The result goes to the other process, so the reader can only learn of it from the database.
    // 2 stars on stage 4 and 3 on stage 5 make the 5 expected next.
    ASSERT_EQ(api().call("POST", "/v1/results", result(5, "2x", true, 3), token).status, 200);
    EXPECT_EQ(other.call("GET", board, "", token).body["me"]["score"], 5);

    std::string flipped = token;
    flipped.back() = flipped.back() == 'A' ? 'B' : 'A';
    // The reader has already accepted the real token with this id, so remembering ids alone would
    // let the altered one through. The real token is then tried again, to show that the refused
    // attempt did not shut it out.
    EXPECT_EQ(other.call("GET", board, "", flipped).status, 401);
    EXPECT_EQ(other.call("GET", board, "", token).status, 200);

    // The deletion also goes to the other process. The reader has to refuse the token on its very
    // next request, with no waiting time in between.
    ASSERT_EQ(api().call("DELETE", "/v1/me", "", token).status, 204);
    EXPECT_EQ(other.call("GET", board, "", token).status, 401);
    EXPECT_EQ(api().call("GET", board, "", token).status, 401);
}

TEST_F(ServerApi, RankQueriesUseTheIndexNotATableScan)
{
    auto connection = database();
    // SET LOCAL lasts until the end of a transaction, so this has to be a pqxx::work; in a
    // nontransaction the setting would have no effect on the statements after it. Nothing is
    // committed, as the test only reads.
    pqxx::work query(connection);
    // EXPLAIN without ANALYZE plans a query and does not run it, so the random account id need not
    // exist.
    const std::string me =
        "SELECT score, (SELECT count(*) FROM board_scores o WHERE o.board = 0 AND o.score > m.score) "
        "FROM board_scores m WHERE m.board = 0 AND m.account_id = gen_random_uuid()";
    const std::string top = "SELECT account_id, score FROM board_scores WHERE board = 0 "
                            "ORDER BY score DESC, account_id DESC LIMIT 10";
    // A small table is scanned because that is cheaper; this asks whether the
    // index can serve the query at all, which is what a large table gets.
    query.exec("SET LOCAL enable_seqscan = off");
    for (const auto& sql : {me, top}) {
        std::string plan;
        for (const auto& row : query.exec("EXPLAIN " + sql)) {
            plan += row[0].as<std::string>() + "\n";
        }
        SCOPED_TRACE(plan);
        // The setting does not forbid a sequential scan, it only makes the planner rate it as very
        // costly. With no usable index the plan would still contain one and fail here.
        EXPECT_EQ(plan.find("Seq Scan"), std::string::npos);
        // Guards the check before it: a plan that never touched the table would also be free of a
        // sequential scan.
        EXPECT_NE(plan.find("board_scores"), std::string::npos);
    }
}

TEST_F(ServerApi, AchievementsUnlockRevealAndIncrementIdempotently)
{
    // Before C++20 a lambda cannot portably capture a structured binding, hence the pair's second
    // member instead of the usual two names.
    const std::string token = api().signIn().second; // a plain name, for the lambdas below
    const Reply list = api().call("GET", "/v1/achievements", "", token);
    ASSERT_EQ(list.status, 200);
    ASSERT_EQ(list.body["achievements"].size(), 46u);
    EXPECT_EQ(list.body["achievements"][0]["state"], "revealed");

    const std::string kills = "/v1/achievements/CgkIq4Ds9L8eEAIQJg"; // 500 monsters
    // The requestId is what makes a retry harmless. Sent twice with r-1, the 200 steps are counted
    // once; the same steps under r-2 are counted again.
    const json step{{"steps", 200}, {"requestId", "r-1"}};
    EXPECT_EQ(api().call("POST", kills + "/increment", step, token).body["steps"], 200);
    EXPECT_EQ(api().call("POST", kills + "/increment", step, token).body["steps"], 200); // the same request again
    api().call("POST", kills + "/increment", json{{"steps", 200}, {"requestId", "r-2"}}, token);
    // Three counted requests would make 600, but the total stops at the 500 the achievement needs,
    // and reaching it unlocks the achievement without a separate call.
    const Reply done = api().call("POST", kills + "/increment", json{{"steps", 200}, {"requestId", "r-3"}}, token);
    EXPECT_EQ(done.body,
              (json{{"id", "CgkIq4Ds9L8eEAIQJg"}, {"state", "unlocked"}, {"steps", 500}, {"totalSteps", 500}}));

    const std::string credits = "/v1/achievements/CgkIq4Ds9L8eEAIQLg";
    // The second unlock must give the same answer as the first, not an error.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(api().call("POST", credits + "/unlock", "{}", token).body["state"], "unlocked");
    }
    EXPECT_EQ(api().call("POST", credits + "/reveal", "{}", token).body["state"], "unlocked"); // never goes back

    const std::string ending = "/v1/achievements/CgkIq4Ds9L8eEAIQLQ";
    // Fetches the whole list anew on each call, so it shows the stored state and not the reply to
    // the last change. An id that is not listed gives "absent", which fails the comparison with a
    // readable text.
    const auto stateOf = [&](const std::string& id) {
        const Reply reply = api().call("GET", "/v1/achievements", "", token);
        for (const auto& entry : reply.body["achievements"]) {
            if (entry["id"] == id) {
                return entry["state"].get<std::string>();
            }
        }
        return std::string("absent");
    };
    EXPECT_EQ(stateOf("CgkIq4Ds9L8eEAIQLQ"), "hidden");
    api().call("POST", ending + "/reveal", "{}", token);
    EXPECT_EQ(stateOf("CgkIq4Ds9L8eEAIQLQ"), "revealed");
    EXPECT_EQ(stateOf("CgkIq4Ds9L8eEAIQLg"), "unlocked");

    EXPECT_EQ(api().call("POST", "/v1/achievements/unknown/unlock", "{}", token).status, 404);
    EXPECT_EQ(api().call("POST", kills + "/increment", json{{"steps", 0}}, token).status, 400);
    EXPECT_EQ(api().call("POST", kills + "/increment", json{{"steps", "5"}}, token).status, 400);
    EXPECT_EQ(api().call("POST", kills + "/increment", json{{"steps", 1}, {"requestId", "a'b"}}, token).status, 400);
}

TEST_F(ServerApi, ProgressMergesAcrossDevicesWithoutLosingOrDuplicatingCoins)
{
    const std::string token = api().signIn().second; // a plain name, for the lambdas below
    // The two coin numbers are what this upload adds to the account, not running totals of the
    // device. The uploadId tells a retry from a new upload.
    const auto upload = [&](const char* device, const char* id, json values, int earned, int spent) {
        return api().call("PUT", "/v1/progress",
                          json{{"deviceId", device},
                               {"uploadId", id},
                               {"values", values},
                               {"coinsEarned", earned},
                               {"coinsSpent", spent}},
                          token);
    };
    ASSERT_EQ(upload("phone", "u1", {{"stars_3", 2}, {"unlock_4", false}, {"kills", 100}}, 50, 10).status, 200);
    const Reply merged = upload("desk", "u2", {{"stars_3", 1}, {"unlock_4", true}, {"kills", 40}, {"new", 7}}, 30, 5);
    ASSERT_EQ(merged.status, 200);
    // Of two numbers the larger stays, of two booleans true wins, and a key seen for the first
    // time is added. That holds whichever device reports later: the desk's 1 star and 40 kills do
    // not lower the phone's 2 and 100.
    EXPECT_EQ(merged.body["values"], (json{{"stars_3", 2}, {"unlock_4", true}, {"kills", 100}, {"new", 7}}));
    // The phone brings 50 - 10 = 40 and the desk 30 - 5 = 25, together 65.
    EXPECT_EQ(merged.body["coins"], 65);
    // A retried upload is not counted twice.
    EXPECT_EQ(upload("desk", "u2", {{"kills", 40}}, 30, 5).body["coins"], 65);
    // Spending more than all devices earned leaves zero, never less.
    EXPECT_EQ(upload("desk", "u3", json::object(), 0, 500).body["coins"], 0);

    const Reply read = api().call("GET", "/v1/progress", "", token);
    EXPECT_EQ(read.body["values"]["unlock_4"], true);
    // Two uploads came after the merge, but only u3 raised the version. The repeated u2 left it as
    // it was.
    EXPECT_EQ(read.body["version"], merged.body["version"].get<int>() + 1);

    // Settings stay per device.
    api().call("PUT", "/v1/progress",
               json{{"deviceId", "phone"},
                    {"uploadId", "s1"},
                    {"values", json::object()},
                    {"coinsEarned", 0},
                    {"coinsSpent", 0},
                    {"settings", {{"music", 0.2}}}},
               token);
    EXPECT_EQ(api().call("GET", "/v1/progress?deviceId=phone", "", token).body["settings"], (json{{"music", 0.2}}));
    // The desk has uploaded progress but never settings, and gets an empty object, not the phone's
    // settings.
    EXPECT_EQ(api().call("GET", "/v1/progress?deviceId=desk", "", token).body["settings"], json::object());

    // In turn these are a negative coin count, an array as a value, a missing uploadId, and values
    // that are not an object.
    for (const json& bad :
         {json{{"deviceId", "d"}, {"uploadId", "x"}, {"values", {{"k", 1}}}, {"coinsEarned", -1}, {"coinsSpent", 0}},
          json{
              {"deviceId", "d"}, {"uploadId", "x"}, {"values", {{"k", {1, 2}}}}, {"coinsEarned", 0}, {"coinsSpent", 0}},
          json{{"deviceId", "d"}, {"values", json::object()}, {"coinsEarned", 0}, {"coinsSpent", 0}},
          json{{"deviceId", "d"}, {"uploadId", "x"}, {"values", 3}, {"coinsEarned", 0}, {"coinsSpent", 0}}}) {
        SCOPED_TRACE(bad.dump());
        EXPECT_EQ(api().call("PUT", "/v1/progress", bad, token).status, 400);
    }
}

TEST_F(ServerApi, JoinCodesWorkOnceAndExpire)
{
    const auto [account, token] = api().signIn();
    const Reply code = api().call("POST", "/v1/join-codes", "{}", token);
    ASSERT_EQ(code.status, 201);
    const std::string text = code.body["code"];
    ASSERT_EQ(text.size(), 9u);
    EXPECT_GT(code.body["expiresAt"].get<int64_t>(), 0);

    std::string typed = text; // as a player might type it
    // The code is two groups of four with a separator at index 4. Without the separator and in
    // lower case it must still be accepted.
    typed.erase(4, 1);
    for (auto& c : typed) {
        c = static_cast<char>(std::tolower(c));
    }
    // No token is sent, since a joining device has none yet. It gets a new one of its own for the
    // same account.
    const Reply joined = api().call("POST", "/v1/join", json{{"code", typed}}, "");
    ASSERT_EQ(joined.status, 200);
    EXPECT_EQ(joined.body["accountId"], account);
    EXPECT_NE(joined.body["token"], token);
    EXPECT_EQ(api().call("GET", "/v1/me", "", joined.body["token"]).body["accountId"], account);
    // The code was spent in its other spelling, so the server has to recognise both as one code.
    EXPECT_EQ(api().call("POST", "/v1/join", json{{"code", text}}, "").status, 404); // used

    const Reply second = api().call("POST", "/v1/join-codes", "{}", token);
    {
        auto connection = database();
        pqxx::nontransaction query(connection);
        // Moves the expiry into the past instead of waiting for it. A nontransaction commits each
        // statement at once, so the server sees the change without a commit here.
        query.exec_params("UPDATE join_codes SET expires_at = now() - interval '1 second' WHERE account_id = $1",
                          account);
    }
    EXPECT_EQ(api().call("POST", "/v1/join", json{{"code", second.body["code"]}}, "").status, 404); // expired
    EXPECT_EQ(api().call("POST", "/v1/join", json{{"code", 1234}}, "").status, 400);
    EXPECT_EQ(api().call("POST", "/v1/join-codes", "{}", "").status, 401);
}

TEST_F(ServerApi, DeletingAnAccountRemovesEverythingStoredForIt)
{
    const auto [account, token] = api().signIn();
    const auto [other, otherToken] = api().signIn();
    // The calls from here on store data of several kinds for the account, so that the deletion has
    // something to remove.
    api().call("POST", "/v1/results", result(1, "1x", true, 3), token);
    api().call("POST", "/v1/achievements/CgkIq4Ds9L8eEAIQLg/unlock", "{}", token);
    api().call(
        "PUT", "/v1/progress",
        json{{"deviceId", "d"}, {"uploadId", "u"}, {"values", {{"k", 1}}}, {"coinsEarned", 5}, {"coinsSpent", 0}},
        token);
    api().call("POST", "/v1/events", json{{"events", {{{"name", "pause_button_click"}}}}}, token);
    api().call("POST", "/v1/join-codes", "{}", token);

    // Another player's token cannot delete it.
    ASSERT_EQ(api().call("DELETE", "/v1/me", "", otherToken).status, 204);
    EXPECT_EQ(api().call("GET", "/v1/me", "", token).status, 200);

    ASSERT_EQ(api().call("DELETE", "/v1/me", "", token).status, 204);
    EXPECT_EQ(api().call("GET", "/v1/me", "", token).status, 401);
    auto connection = database();
    pqxx::nontransaction query(connection);
    // The list is kept by hand. A new table with rows per account has to be added here, or this
    // test will not notice what a deletion leaves in it.
    for (const char* table : {"accounts", "tokens", "join_codes", "best_results", "board_scores", "achievements",
                              "progress", "device_coins", "events", "applied_requests", "daily_players"}) {
        SCOPED_TRACE(table);
        const std::string column = std::string(table) == "accounts" ? "id" : "account_id";
        // A query parameter cannot stand for a table or column name, so those are joined into the
        // text from the fixed list above, while the account id is passed as $1.
        EXPECT_EQ(
            query
                .exec_params("SELECT count(*) FROM " + std::string(table) + " WHERE " + column + " = $1", account)[0][0]
                .as<int>(),
            0);
    }
}

TEST_F(ServerApi, EventsAreValidatedStoredAndReported)
{
    const auto [account, token] = api().signIn();
    const json batch{{"batchId", "b-1"},
                     {"events",
                      {{{"name", "stage_3_1x_clear"}, {"params", {{"value", 1.0}}}, {"time", 1}},
                       {{"name", "stage_3_1x_fail"}, {"params", {{"value", 4}}}},
                       {{"name", "stage_3_1x_ad_buff_7"}, {"params", {{"value", 30}}}},
                       {{"name", "earn_virtual_currency"},
                        {"params", {{"virtual_currency_name", "coin"}, {"value", 25}, {"stage_3_1x", 1.0}}}}}}};
    const Reply accepted = api().call("POST", "/v1/events", batch, token);
    ASSERT_EQ(accepted.status, 202);
    EXPECT_EQ(accepted.body["accepted"], 4);
    // The retry is answered with 202 like the first time, so a client can stop sending. The count
    // of 4 below shows that the batchId kept the events from being stored twice.
    EXPECT_EQ(api().call("POST", "/v1/events", batch, token).status, 202); // a retried batch
    {
        auto connection = database();
        pqxx::nontransaction query(connection);
        EXPECT_EQ(query.exec_params("SELECT count(*) FROM events WHERE account_id = $1", account)[0][0].as<int>(), 4);
    }

    // These are an empty list, a list that is a string, a name with a space, a nested parameter,
    // parameters given as an array, an event that is no object, and a batchId with a semicolon.
    for (const json& bad :
         {json{{"events", json::array()}}, json{{"events", "x"}}, json{{"events", {{{"name", "a b"}}}}},
          json{{"events", {{{"name", "ok"}, {"params", {{"nested", {{"x", 1}}}}}}}}},
          json{{"events", {{{"name", "ok"}, {"params", {1, 2}}}}}}, json{{"events", {42}}},
          json{{"events", json::array({json{{"name", "ok"}}})}, {"batchId", "a;b"}}}) {
        SCOPED_TRACE(bad.dump());
        EXPECT_EQ(api().call("POST", "/v1/events", bad, token).status, 400);
    }
    json tooMany{{"events", json::array()}};
    for (int i = 0; i < 501; ++i) {
        tooMany["events"].push_back({{"name", "e"}});
    }
    EXPECT_EQ(api().call("POST", "/v1/events", tooMany, token).status, 400);

    // The shared server was started without --report-key-env, so the report opens without a key.
    // The heading "buff 7" can be found because of the stage_3_1x_ad_buff_7 event sent above.
    const Reply report = api().call("GET", "/report");
    ASSERT_EQ(report.status, 200);
    for (const char* heading : {"Players per day", "Attempts and wins per stage", "Where players stop",
                                "Coins earned and spent", "Advertisement buffs used", "buff 7", "<svg"}) {
        EXPECT_NE(report.text.find(heading), std::string::npos) << heading;
    }
}

TEST_F(ServerApi, CorsAnswersOnlyTheConfiguredOrigins)
{
    const auto [account, token] = api().signIn();
    const Reply allowed = api().call("GET", "/v1/me", "", token, {{"Origin", "http://127.0.0.1:8000"}});
    EXPECT_EQ(httplib::detail::get_header_value(allowed.headers, "Access-Control-Allow-Origin", 0, ""),
              std::string("http://127.0.0.1:8000"));
    const Reply other = api().call("GET", "/v1/me", "", token, {{"Origin", "http://evil.example"}});
    EXPECT_EQ(other.headers.count("Access-Control-Allow-Origin"), 0u);
    // A browser sends its preflight without the Authorization header, so this has to be answered
    // without a token.
    const Reply preflight =
        api().call("OPTIONS", "/v1/results", "", "",
                   {{"Origin", "http://127.0.0.1:8000"}, {"Access-Control-Request-Method", "POST"}});
    EXPECT_EQ(preflight.status, 204);
    EXPECT_NE(httplib::detail::get_header_value(preflight.headers, "Access-Control-Allow-Headers", 0, ""),
              std::string(""));
    EXPECT_EQ(api().call("OPTIONS", "/v1/results", "", "", {{"Origin", "http://evil.example"}}).status, 403);
}

TEST_F(ServerApi, RateLimitsHoldBackFloodsAndGuessing)
{
    // Must come before the server starts, which takes the key from its environment. The command
    // line carries only the name of the variable.
    setenv("KESTOMAR_TEST_REPORT_KEY", "sesame", 1);
    ServerProcess limited(Postgres::shared().conninfo("kestomar"),
                          {"--address-rate", "5", "--account-rate", "2", "--join-per-minute", "3", "--report-key-env",
                           "KESTOMAR_TEST_REPORT_KEY"});
    const Caller caller(limited.port());
    const auto [account, token] = caller.signIn();
    int refused = 0;
    for (int i = 0; i < 30; ++i) {
        // The account rate of 2 is far below 30 requests in a row. The check asks only for more
        // than 5 refusals, because the allowance can refill while the loop runs.
        refused += caller.call("GET", "/v1/me", "", token).status == 429 ? 1 : 0;
    }
    EXPECT_GT(refused, 5);
    // Lets the general limits recover from the flood, so that they do not hide what the join limit
    // does.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    int guesses = 0;
    for (int i = 0; i < 6; ++i) {
        const int status = caller.call("POST", "/v1/join", json{{"code", "AAAA-AAAA"}}, "").status;
        // A 404 means the code was looked up, a 429 that the guess was held back. Of six guesses
        // at most three may be looked up, as set by --join-per-minute; fewer is fine, since the
        // address limit can refuse some too.
        guesses += status == 404 ? 1 : 0;
        EXPECT_TRUE(status == 404 || status == 429) << status;
    }
    EXPECT_LE(guesses, 3);
    EXPECT_EQ(caller.call("GET", "/report").status, 403);
    EXPECT_EQ(caller.call("GET", "/report?key=wrong").status, 403);
    EXPECT_EQ(caller.call("GET", "/report?key=sesame").status, 200);
    // The log names requests, never their secrets.
    const std::string log = limited.log();
    // Finding a known request first proves that the log is being written, without which the two
    // searches after it would pass on an empty text. The report key travelled in the query string,
    // so that part of a request must stay out of the log.
    EXPECT_NE(log.find("GET /v1/me 429"), std::string::npos);
    EXPECT_EQ(log.find(token.substr(token.find('.') + 1)), std::string::npos);
    EXPECT_EQ(log.find("sesame"), std::string::npos);
}

} // namespace
