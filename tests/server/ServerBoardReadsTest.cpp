// Board reads arriving together, over real HTTP: the server answers readers
// of lately verified tokens from shared lookups, and each reader must still
// get its own entry, and only with its own valid token.
#include "ServerFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

using namespace servertest;

namespace {

struct Reader {
    std::string token;
    const char* board;
    json me; // the expected entry; null for none
    int status = 200;
};

TEST(ServerBoardReads, ConcurrentReadersEachGetTheirOwnEntryAndBadTokensAreRefused)
{
    const std::string database = Postgres::shared().createDatabase("board_reads");
    ServerProcess server(database, {"--address-rate", "0", "--account-rate", "0", "--accept-unverified"});
    ServerProcess other(database, {"--address-rate", "0", "--account-rate", "0"});
    const Caller caller(server.port());

    // Players with different totals of stars, and endless records two or
    // three to a score bucket, so a rank also counts the better players
    // inside the reader's own bucket.
    constexpr int Players = 20;
    std::vector<Reader> readers;
    for (int i = 0; i < Players; ++i) {
        const auto [account, token] = caller.signIn();
        const int stars = i + 1;
        for (int given = 0, n = 0; given < stars; ++n) {
            const int now = std::min(3, stars - given);
            const char* speed = n % 3 == 0 ? "1x" : n % 3 == 1 ? "2x" : "slow";
            ASSERT_EQ(caller.call("POST", "/v1/results", result(1 + n / 3, speed, true, now), token).status, 200);
            given += now;
        }
        const int64_t record = 60000 + 400 * i;
        ASSERT_EQ(caller.call("POST", "/v1/results", result(26, "1x", true, 0, record), token).status, 200);
        readers.push_back({token, StarsBoard, json{{"rank", Players - i}, {"score", stars}}});
        readers.push_back({token, RecordBoard, json{{"rank", Players - i}, {"score", record}}});
    }
    const auto [unrankedAccount, unranked] = caller.signIn();
    readers.push_back({unranked, StarsBoard, nullptr});
    readers.push_back({unranked, RecordBoard, nullptr});

    const auto read = [&caller](const Reader& reader) {
        return caller.call("GET", std::string("/v1/leaderboards/") + reader.board + "?top=3&around=0", "",
                           reader.token);
    };
    // Every token is seen once, so the reads below take the shared lookups.
    for (const Reader& reader : readers) {
        const Reply first = read(reader);
        ASSERT_EQ(first.status, 200) << first.text;
        ASSERT_EQ(first.body["me"], reader.me) << reader.board;
    }
    // An account deleted on another server is refused at once, while this
    // server still knows its token; a token with a forged secret never passes.
    const auto [goneAccount, gone] = caller.signIn();
    ASSERT_EQ(caller.call("POST", "/v1/results", result(1, "1x", true, 3), gone).status, 200);
    ASSERT_EQ(read({gone, StarsBoard, nullptr}).status, 200);
    ASSERT_EQ(Caller(other.port()).call("DELETE", "/v1/me", "", gone).status, 204);
    readers.push_back({gone, StarsBoard, nullptr, 401});
    std::string forged = readers[0].token;
    forged.back() = forged.back() == 'A' ? 'B' : 'A';
    readers.push_back({forged, StarsBoard, nullptr, 401});

    constexpr int Threads = 32;
    constexpr int Rounds = 25;
    std::mutex failuresMutex;
    std::vector<std::string> failures;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < Rounds; ++round) {
                const Reader& reader = readers[static_cast<std::size_t>(t * 7 + round) % readers.size()];
                const Reply reply = read(reader);
                const bool right =
                    reply.status == reader.status && (reader.status != 200 || reply.body["me"] == reader.me);
                if (!right) {
                    std::lock_guard lock(failuresMutex);
                    failures.push_back(std::string(reader.board) + " wanted " + std::to_string(reader.status) + " " +
                                       reader.me.dump() + ", got " + std::to_string(reply.status) + " " + reply.text);
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_TRUE(failures.empty()) << failures.size() << " wrong answers, the first: " << failures.front();
}

TEST(ServerBoardReads, ReadsOfAKnownTokenAreLimitedPerAccountAndLoggedWithIt)
{
    ServerProcess server(Postgres::shared().conninfo("kestomar"), {"--address-rate", "0", "--account-rate", "2"});
    const Caller caller(server.port());
    const auto [account, token] = caller.signIn();
    const std::string board = std::string("/v1/leaderboards/") + StarsBoard;
    int refused = 0;
    for (int i = 0; i < 30; ++i) {
        const int status = caller.call("GET", board, "", token).status;
        EXPECT_TRUE(status == 200 || status == 429) << status;
        refused += status == 429 ? 1 : 0;
    }
    EXPECT_GT(refused, 5);
    // The log is written a few times a second.
    const std::string line = "GET /v1/leaderboards/" + std::string(StarsBoard) + " 200 ";
    std::string log;
    for (int i = 0; i < 20 && log.find(account) == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        log = server.log();
    }
    const auto at = log.find(line);
    ASSERT_NE(at, std::string::npos) << log;
    const std::string first = log.substr(at, log.find('\n', at) - at);
    EXPECT_NE(first.find(account), std::string::npos) << first;
}

} // namespace
