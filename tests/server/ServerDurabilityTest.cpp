// Many clients at once, restarts, a kill in the middle of requests, and a
// stop that lets the requests in flight finish.
#include "ServerFixture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <thread>

using namespace servertest;

namespace {

// Rates of 0 keep the bursts of requests below from being refused with 429, and
// --accept-unverified lets results count without a replay.
const std::vector<std::string> Open = {"--address-rate", "0", "--account-rate",     "0",
                                       "--pool",         "8", "--accept-unverified"};

// The player's own score on the stars board. A player without an entry gives 0, the same as a
// score of zero.
int64_t boardScore(const Caller& caller, const std::string& token)
{
    const Reply reply = caller.call("GET", std::string("/v1/leaderboards/") + StarsBoard, "", token);
    return reply.body["me"].is_null() ? 0 : reply.body["me"]["score"].get<int64_t>();
}

TEST(ServerDurability, HundredClientsSubmittingAtOnceAreAllCounted)
{
    ServerProcess server(Postgres::shared().conninfo("kestomar"), Open);
    const Caller caller(server.port());
    constexpr int Clients = 100;
    constexpr int Results = 6;
    std::vector<std::string> tokens;
    // Accounts are made before the threads start: signIn() throws on failure, and an exception
    // leaving a thread would end the test program.
    for (int i = 0; i < Clients; ++i) {
        tokens.push_back(caller.signIn().second);
    }
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < Clients; ++i) {
        // The index is copied because the loop changes it while the threads run; the rest is
        // shared by reference.
        threads.emplace_back([&, i] {
            for (int r = 0; r < Results; ++r) {
                // Each round uses another stage, so no result replaces an earlier one. Client 4
                // sends 2, 3, 1, 2, 3 and 1 stars.
                const Reply reply = caller.call("POST", "/v1/results", result(1 + r, "1x", true, 1 + (i + r) % 3),
                                                tokens[static_cast<std::size_t>(i)]);
                if (reply.status != 200 || reply.body["counted"] != true) {
                    ++failures;
                    std::fprintf(stderr, "status %d: %s\n", reply.status, reply.text.c_str());
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures.load(), 0) << server.log().substr(0, 3000);
    for (int i = 0; i < Clients; ++i) {
        int64_t expected = 0;
        for (int r = 0; r < Results; ++r) {
            // The same formula as in the threads. Six successive values hold 1, 2 and 3 twice, so
            // each client must end with 12.
            expected += 1 + (i + r) % 3;
        }
        ASSERT_EQ(boardScore(caller, tokens[static_cast<std::size_t>(i)]), expected) << "client " << i;
    }
}

TEST(ServerDurability, DataOutlivesARestartAndEveryAnsweredWriteOutlivesKill9)
{
    ServerProcess server(Postgres::shared().conninfo("kestomar"), Open);
    const Caller caller(server.port());
    const auto [account, token] = caller.signIn();
    caller.call("PUT", "/v1/me/name", json{{"name", "Keeper"}}, token);
    caller.call("POST", "/v1/results", result(7, "2x", true, 3), token);
    // An exit code of 0 shows that the server handled the signal and left by itself; dying of
    // SIGTERM would give 128 + 15 = 143.
    EXPECT_EQ(server.stop(SIGTERM), 0);
    server.start();
    EXPECT_EQ(caller.call("GET", "/v1/me", "", token).body["name"], "Keeper");
    EXPECT_EQ(boardScore(caller, token), 3);

    // Writers, each counting the writes the server answered, until the kill.
    constexpr int Writers = 16;
    std::vector<std::string> tokens;
    for (int i = 0; i < Writers; ++i) {
        tokens.push_back(caller.signIn().second);
    }
    // Each thread changes only its own elements, and the main thread reads them after the joins,
    // so no lock is needed.
    std::vector<int> answered(Writers, 0);
    std::vector<int> steps(Writers, 0);
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < Writers; ++i) {
        threads.emplace_back([&, i] {
            const auto index = static_cast<std::size_t>(i);
            // One star per stage and speed: the board total counts the answered
            // results; the increments go on until the kill.
            for (int n = 0; n < 100000 && !stop; ++n) {
                // Each n below 75 gives a new pair of stage and speed: 7 is stage 3 at 2x, 74 is
                // stage 25 at slow. So each stored result adds exactly one star.
                const char* speed = n % 3 == 0 ? "1x" : n % 3 == 1 ? "2x" : "slow";
                if (n < 75) {
                    if (caller.call("POST", "/v1/results", result(1 + n / 3, speed, true, 1), tokens[index]).status !=
                        200) {
                        // A call cut off by the kill is not counted here, although its write may
                        // already be stored.
                        break;
                    }
                    ++answered[index];
                }
                const json step{{"steps", 1}, {"requestId", "k" + std::to_string(n)}};
                if (caller.call("POST", "/v1/achievements/CgkIq4Ds9L8eEAIQKQ/increment", step, tokens[index]).status !=
                    200) {
                    break;
                }
                ++steps[index];
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_EQ(server.stop(SIGKILL), 128 + SIGKILL);
    // Set after the kill, so that the writers are still sending when it strikes.
    stop = true;
    for (auto& thread : threads) {
        thread.join();
    }
    // The writers are joined before this, because the restarted server takes the same port and
    // would receive their further requests.
    server.start();
    int total = 0;
    for (int i = 0; i < Writers; ++i) {
        const auto index = static_cast<std::size_t>(i);
        total += answered[index];
        const int64_t kept = boardScore(caller, tokens[index]);
        // No answered write may be lost. A writer has one request under way at a time, so at most
        // one more can be stored without its answer: 12 answered allows 12 or 13 kept.
        EXPECT_GE(kept, answered[index]) << "writer " << i;
        EXPECT_LE(kept, answered[index] + 1) << "writer " << i;
        int64_t kills = 0;
        const Reply list = caller.call("GET", "/v1/achievements", "", tokens[index]);
        for (const auto& entry : list.body["achievements"]) {
            if (entry["id"] == "CgkIq4Ds9L8eEAIQKQ") {
                kills = entry["steps"];
            }
        }
        EXPECT_GE(kills, steps[index]) << "writer " << i;
        EXPECT_LE(kills, steps[index] + 1) << "writer " << i;
    }
    EXPECT_GT(total, Writers); // the kill came in the middle, not before the first writes
    EXPECT_LT(*std::min_element(steps.begin(), steps.end()), 10000); // nor after the last (10,000 kills)
}

// A request whose body is still arriving when SIGTERM comes is answered.
TEST(ServerDurability, StopFinishesTheRequestsInFlight)
{
    ServerProcess server(Postgres::shared().conninfo("kestomar"), Open);
    const Caller caller(server.port());
    const auto [account, token] = caller.signIn();
    const std::string body = result(9, "1x", true, 2).dump();

    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(server.port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The head announces the whole body but only 10 bytes of it follow, so the request stays
    // unfinished. Connection: close makes the end of the answer visible to the recv loop below.
    const std::string head =
        "POST /v1/results HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token +
        "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\n\r\n" + body.substr(0, 10);
    ASSERT_EQ(send(sock, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
    // Gives the server time to take in the connection and the head before the signal is sent.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    // stop() blocks until the process exits, and the process should wait for this request. Called
    // on this thread, it would keep the rest of the body from being sent.
    std::thread stopper([&] { EXPECT_EQ(server.stop(SIGTERM), 0); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string rest = body.substr(10);
    ASSERT_EQ(send(sock, rest.data(), rest.size(), 0), static_cast<ssize_t>(rest.size()));
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = recv(sock, buffer, sizeof buffer, 0)) > 0;) {
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    close(sock);
    stopper.join();
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
    EXPECT_NE(answer.find("\"counted\":true"), std::string::npos) << answer;

    // The answer alone does not show that the result was stored; reading the 2 stars from a new
    // process does.
    server.start();
    EXPECT_EQ(boardScore(caller, token), 2);
}

} // namespace
