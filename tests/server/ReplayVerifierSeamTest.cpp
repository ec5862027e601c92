// The replay verifier's seam, with the API served in this process so a
// verifier can be set.
#include "Api.h"
#include "Catalog.h"
#include "Database.h"
#include "ServerFixture.h"

#include <gtest/gtest.h>

#include <thread>

using namespace servertest;

namespace {

TEST(ReplayVerifierSeam, AResultCountsOnlyWhenItsReplayProvesIt)
{
    const std::string conninfo = Postgres::shared().createDatabase("verifier_test");
    {
        pqxx::connection setup(conninfo);
        server::migrate(setup);
    }
    server::Pool pool(conninfo, 2, server::Api::statements());
    server::Api api(pool, server::Catalog::load(KESTOMAR_SERVICES_CSV), {});
    // The "replay" here is the text of the stars it proves, on stage 3 at 1x.
    api.setReplayVerifier([](std::span<const uint8_t> replay) -> std::optional<server::VerifiedRun> {
        if (replay.empty() || replay[0] < '0' || replay[0] > '3') {
            return std::nullopt;
        }
        return server::VerifiedRun{3, 0, replay[0] != '0', replay[0] - '0', 60000, 100, 10};
    });
    httplib::Server http;
    api.install(http);
    const int port = http.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { http.listen_after_bind(); });
    const Caller caller(port);
    const auto [account, token] = caller.signIn();

    struct Case {
        const char* replay; // base64
        int stars;
        bool verified;
        bool counted;
    };
    const Case cases[] = {
        {"Mg==", 2, true, true},   // "2": proves the two stars claimed
        {"Mw==", 2, false, false}, // "3": proves another result
        {"eA==", 3, false, false}, // "x": not a replay
        {"", 3, false, false},     // no replay: stored unverified
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.replay);
        json body = result(3, "1x", true, c.stars);
        if (*c.replay != '\0') {
            body["replay"] = c.replay;
        }
        const Reply reply = caller.call("POST", "/v1/results", body, token);
        ASSERT_EQ(reply.status, 200) << reply.text;
        EXPECT_EQ(reply.body["verified"], c.verified);
        EXPECT_EQ(reply.body["counted"], c.counted);
    }
    EXPECT_EQ(
        caller.call("POST", "/v1/results", json(result(3, "1x", true, 2)).dump().insert(1, "\"replay\":\"@@\","), token)
            .status,
        400);
    // Only what counted is on the board: the verified two stars.
    const Reply board = caller.call("GET", std::string("/v1/leaderboards/") + StarsBoard, "", token);
    EXPECT_EQ(board.body["me"]["score"], 2);
    http.stop();
    serving.join();
}

} // namespace
