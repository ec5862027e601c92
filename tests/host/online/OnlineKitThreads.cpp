/*
 * Starts the desktop services with a server address where nobody answers, and checks what the game
 * hears and what stays on disk. Calls go in through Native, answers are awaited with stepUntil and
 * read from the driver's log, and the queue is read by opening another OnlineStore on the save
 * folder. A restart is played by uninstalling the services and installing them again over the same
 * folder.
 */
#include "../services/DesktopServicesTest.h"
#include "OnlineStore.h"
#include "Platform/Native.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace {

using nlohmann::json;

// An address on this machine where nothing listens: the server is away.
std::string awayServer()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and bind lets the system pick a free one. getsockname reads the
    // choice back, and closing the socket leaves that port without a listener.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // The port is held in network byte order and has to be turned round before it is printed.
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

class OnlineKitThreads : public DesktopServicesTest {
protected:
    // Each call picks a port anew, so two starts may get different server addresses; queued
    // requests hold only paths and do not depend on it.
    host::DesktopServicesOptions online() const
    {
        host::DesktopServicesOptions o = options();
        o.serverUrl = awayServer();
        return o;
    }

    // The queue as the next start reads it.
    std::vector<std::string> queuedPaths() const
    {
        // A new store knows only what has reached the disk, even while the running services have
        // their own store open.
        host::online::OnlineStore store(m_SaveDir.string());
        store.load();
        std::vector<std::string> paths;
        for (const host::online::QueuedRequest& request : store.queue()) {
            paths.push_back(request.path);
        }
        return paths;
    }

    // The raw text, so that a search also covers fields the store would not hand out. A missing
    // file reads as empty.
    std::string queueText() const
    {
        std::ifstream in(m_SaveDir / "online-queue.jsonl");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(OnlineKitThreads, WithTheServerAwaySignInTimesOutAndTheScreensStayShut)
{
    ASSERT_TRUE(host::installDesktopServices(online()));
    // The test asks for no sign-in: installing the services starts one.
    ASSERT_TRUE(stepUntil([&] { return driver().logged("OnAuthActionFinished op:sign in"); }));
    EXPECT_EQ(lastLogged("OnAuthActionFinished"), "OnAuthActionFinished op:sign in status:Error timeout");
    EXPECT_FALSE(Native::googleIsSignedIn());
    EXPECT_FALSE(std::filesystem::exists(m_SaveDir / "GameServices.sqlite")) << "the local stand-in stays out";
}

TEST_F(OnlineKitThreads, WhatTheGameSendsWaitsInTheQueueAcrossARestart)
{
    // A device that has an account: it is signed in at once and its calls queue up.
    {
        // The temporary stream closes at the end of this statement, so the account is complete on
        // disk before the services start.
        std::ofstream(m_SaveDir / "online-account.json")
            << R"({"accountId": "a1", "token": "t1", "deviceId": "d1", "coinBaseline": 0})";
    }
    ASSERT_TRUE(host::installDesktopServices(online()));
    ASSERT_TRUE(stepUntil([&] { return driver().logged("OnAuthActionFinished op:sign in"); }));
    EXPECT_EQ(lastLogged("OnAuthActionFinished"), "OnAuthActionFinished op:sign in status:Success");
    EXPECT_TRUE(Native::googleIsSignedIn());

    Native::googleSubmitScore(GoogleLeaderBoardTypeStar, 12);
    const std::string credits = Native::getAchievementId(Native::AchievementFamily::Credits);
    Native::googleUnlockAchievement(credits);
    // Three are expected: the progress upload that sign-in brings, the score and the achievement.
    // Others may join them, hence "at least".
    ASSERT_TRUE(stepUntil([&] { return queuedPaths().size() >= 3; }));

    // The screens ask the server: away, they report it instead of opening.
    Native::googleShowLeaderBoard(GoogleLeaderBoardTypeStar);
    ASSERT_TRUE(stepUntil([&] { return driver().logged("ShowLeaderboard status:"); }));
    EXPECT_EQ(lastLogged("ShowLeaderboard status:"), "ShowLeaderboard status:-5");
    host::uninstallDesktopServices();

    // Read after the services are gone, so nothing is added meanwhile. A count of exactly 1 also
    // shows that a failed attempt did not queue its request twice.
    const std::vector<std::string> paths = queuedPaths();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/v1/progress"), 1) << "the sign-in's upload";
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/v1/scores"), 1);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/v1/achievements/" + credits + "/unlock"), 1);
    EXPECT_EQ(queueText().find("\"t1\""), std::string::npos) << "no token in the queue";

    // The next start has them all still waiting.
    driver().clearLog();
    ASSERT_TRUE(host::installDesktopServices(online()));
    ASSERT_TRUE(stepUntil([&] { return Native::googleIsSignedIn(); }));
    host::uninstallDesktopServices();
    const std::vector<std::string> after = queuedPaths();
    // The second sign-in may add requests behind the old ones, so only the first paths.size()
    // entries are compared.
    EXPECT_GE(after.size(), paths.size());
    EXPECT_TRUE(std::equal(paths.begin(), paths.end(), after.begin())) << "in the same order";
}

} // namespace
