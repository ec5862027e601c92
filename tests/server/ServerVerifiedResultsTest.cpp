// Results proved by the game's own verifier in the real program: a recorded
// run counts, anything it cannot confirm is kept aside and ranks nowhere.
#include "Replay/ReplayFile.h"
#include "ServerFixture.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>

using namespace servertest;

namespace {

// Reads in binary so that the bytes stay as recorded. A file that cannot be opened gives an empty
// string, not an error.
std::string readRun(const char* name)
{
    std::ifstream in(std::string(KESTOMAR_REPLAY_RUNS) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string base64(const std::string& bytes)
{
    std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    // The encoded length includes the closing zero byte that sodium writes: 3 bytes need 5, four
    // characters and the zero. The string keeps its own terminator, so this one is dropped.
    text.resize(text.size() - 1);
    return text;
}

// The result a file claims, as the game sends it, with the file itself.
json claimOf(const std::string& bytes)
{
    std::string error;
    const auto file = Replay::decode(bytes, error);
    EXPECT_TRUE(file) << error;
    // Indexed by the speed number in the file, so the order matters: 0 is "1x", 1 is "2x" and 2 is
    // "slow".
    static const char* const Speeds[] = {"1x", "2x", "slow"};
    const Replay::Result& r = file->result;
    // Each field is taken from the file, so an unchanged claim agrees with its replay; the tests
    // then alter single fields.
    return {{"stage", file->stage},
            {"speed", Speeds[file->speed]},
            {"won", r.outcome == Replay::Outcome::Won},
            {"stars", r.stars},
            {"coins", r.coins},
            {"timeMs", r.timeMs},
            {"score", r.score},
            {"replay", base64(bytes)}};
}

// The query must give exactly one row, as exec1 throws otherwise; the first column is converted to
// T.
template <class T> T value(pqxx::transaction_base& query, const std::string& sql)
{
    return query.exec1(sql)[0].as<T>();
}

// One database and one server serve the whole suite, so rows of earlier tests stay behind. Tests
// keep apart by signing in new accounts and filtering by them. The server runs without
// --accept-unverified, so a result needs a replay to count.
class VerifiedResults : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        conninfo = Postgres::shared().createDatabase("verified_test");
        server = std::make_unique<ServerProcess>(conninfo, std::vector<std::string>{"--address-rate", "0"});
    }
    // Without this reset the server would outlive PostgreSQL at exit: the shared instance is
    // constructed after this static pointer, and so destroyed before it.
    static void TearDownTestSuite() { server.reset(); }
    Caller api() const { return Caller(server->port()); }
    static json board(const char* id, const std::string& token)
    {
        return Caller(server->port()).call("GET", std::string("/v1/leaderboards/") + id, "", token).body;
    }

    static std::string conninfo;
    static std::unique_ptr<ServerProcess> server;
};
std::string VerifiedResults::conninfo;
std::unique_ptr<ServerProcess> VerifiedResults::server;

TEST_F(VerifiedResults, ARecordedRunCountsOnItsBoard)
{
    struct Case {
        const char* run;
        const char* board;
        int64_t score;
    };
    const Case cases[] = {{"player-stage1-quiet.ksr", StarsBoard, 3},
                          {"player-stage26-unlimited.ksr", RecordBoard, 65652}};
    const auto [account, token] = api().signIn();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.run);
        const Reply reply = api().call("POST", "/v1/results", claimOf(readRun(c.run)), token);
        ASSERT_EQ(reply.status, 200) << reply.text;
        EXPECT_EQ(reply.body["verified"], true);
        EXPECT_EQ(reply.body["counted"], true);
        EXPECT_EQ(board(c.board, token)["me"]["score"], c.score);
    }
    // Looks past the server at the stored rows: the two runs of this account must have left two
    // verified ones.
    pqxx::connection db(conninfo);
    pqxx::nontransaction query(db);
    EXPECT_EQ(
        value<int>(query, "SELECT count(*) FROM best_results WHERE verified AND account_id = " + query.quote(account)),
        2);
}

TEST_F(VerifiedResults, WhatTheVerifierCannotConfirmIsKeptButRanksNowhere)
{
    const std::string run = readRun("player-stage1-quiet.ksr");
    std::string flipped = run;
    // Flips one bit and keeps the length; XOR with a non-zero value is sure to change the byte. In
    // a file of 3000 bytes this would be index 2000.
    flipped[flipped.size() * 2 / 3] = static_cast<char>(flipped[flipped.size() * 2 / 3] ^ 0x10);
    struct Case {
        const char* what;
        std::function<void(json&)> change;
        const char* reason;
    };
    // The first five cases leave the replay intact but contradict it, the next three spoil the
    // replay itself, and the last leaves it out. Each starts from a matching claim, so its one
    // change is the only cause of the outcome.
    const Case cases[] = {
        {"more coins claimed", [](json& c) { c["coins"] = c["coins"].get<int>() + 1; }, "replay proves another result"},
        {"a shorter time claimed", [](json& c) { c["timeMs"] = c["timeMs"].get<int>() - 1; },
         "replay proves another result"},
        {"another stage claimed", [](json& c) { c["stage"] = 2; }, "replay proves another result"},
        {"another speed claimed", [](json& c) { c["speed"] = "2x"; }, "replay proves another result"},
        {"a higher score claimed", [](json& c) { c["score"] = c["score"].get<int>() + 1; },
         "replay proves another result"},
        {"a byte of the file changed", [&](json& c) { c["replay"] = base64(flipped); }, "bad replay"},
        {"half the file", [&](json& c) { c["replay"] = base64(run.substr(0, run.size() / 2)); }, "bad replay"},
        {"not a replay", [](json& c) { c["replay"] = base64(std::string(3000, 'x')); }, "bad replay"},
        {"no replay", [](json& c) { c.erase("replay"); }, "no replay"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new account for each case, so that the queries below see the rows of this case alone.
        const auto [account, token] = api().signIn();
        json claim = claimOf(run);
        c.change(claim);
        const Reply reply = api().call("POST", "/v1/results", claim, token);
        // An unconfirmed result is no HTTP error: the call succeeds, and the two flags in the body
        // tell the outcome.
        ASSERT_EQ(reply.status, 200) << reply.text;
        EXPECT_EQ(reply.body["verified"], false);
        EXPECT_EQ(reply.body["counted"], false);
        EXPECT_TRUE(board(StarsBoard, token)["me"].is_null());
        pqxx::connection db(conninfo);
        pqxx::nontransaction query(db);
        // As value() throws unless there is one row, this also proves that the result was kept
        // exactly once.
        EXPECT_EQ(value<std::string>(query, "SELECT reason FROM unverified_results WHERE account_id = " +
                                                query.quote(account)),
                  c.reason);
        EXPECT_EQ(value<int>(query, "SELECT count(*) FROM best_results WHERE account_id = " + query.quote(account)), 0);
    }
    // A score claimed without any result is kept, never ranked.
    const auto [account, token] = api().signIn();
    const Reply claimed = api().call("POST", "/v1/scores", json{{"leaderboardId", StarsBoard}, {"score", 60}}, token);
    ASSERT_EQ(claimed.status, 200) << claimed.text;
    EXPECT_EQ(claimed.body["counted"], false);
    EXPECT_TRUE(board(StarsBoard, token)["me"].is_null());
    // The server is still up after all of it.
    EXPECT_EQ(api().call("GET", "/healthz").text, "ok");
}

TEST_F(VerifiedResults, AFullVerifierQueueAsksToTryAgainWhileOtherCallsGoOn)
{
    // A server of its own, so the short queue does not affect the suite's server. With both rates
    // at 0, a 429 below comes from the queue and not from a rate limit.
    ServerProcess narrow(conninfo, {"--address-rate", "0", "--account-rate", "0", "--verify-queue", "1"});
    const Caller caller(narrow.port());
    const std::string token = caller.signIn().second;
    const json claim = claimOf(readRun("player-stage25.ksr"));
    constexpr int Clients = 16;
    // Sized before the threads start, so each can write its own element without a lock or a
    // reallocation.
    std::vector<int> statuses(Clients);
    std::vector<std::thread> clients;
    std::atomic<int> verified{0};
    for (int i = 0; i < Clients; ++i) {
        clients.emplace_back([&, i] {
            const Reply reply = caller.call("POST", "/v1/results", claim, token);
            statuses[i] = reply.status;
            verified += reply.status == 200 && reply.body["verified"] == true ? 1 : 0;
        });
    }
    // Sent before the joins, while submissions may still be running, to show that a busy verifier
    // does not hold up other calls.
    EXPECT_EQ(caller.call("GET", "/v1/me", "", token).status, 200);
    for (auto& client : clients) {
        client.join();
    }
    const auto busy = std::count(statuses.begin(), statuses.end(), 429);
    // Each call must end verified or refused with 429; any other status, or a 200 without proof,
    // breaks the sum. How the 16 divide depends on timing, for example 3 and 13, so below only one
    // of each is required.
    EXPECT_EQ(verified + busy, Clients);
    EXPECT_GE(verified, 1);
    EXPECT_GE(busy, 1);
}

} // namespace
