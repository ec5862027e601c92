/*
 * Plays the program as several devices against a running server process and checks that ranks,
 * progress and queued results agree on both sides. Each Device owns a save folder, runs the
 * program there through the shell and then reads the files it left. The fixture gives a test its
 * own database and server and also queries that server directly. Two tests copy a device's account
 * file into the fixture's save folder before they install the desktop services, so that this
 * process acts as that device. Runs follow one another, and each has ended before its files are
 * read.
 */
#include "DesktopServicesTest.h"
#include "ListNotice.h"
#include "MessageNotice.h"
#include "Notice.h"
#include "Platform/Native.h"
#include "Platform/OnlineLink.h"
#include "ServerFixture.h"
#include "engine/io/FileUtils.h"

#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using servertest::Caller;
using servertest::json;
using servertest::Postgres;
using servertest::ServerProcess;
using servertest::StarsBoard;

// One device: a save folder of its own, played by this build's program.
class Device {
public:
    // The process id keeps parallel test processes apart and the name keeps apart the devices of
    // one test; two live devices with the same name would share one folder.
    explicit Device(const std::string& name)
        : m_Dir(std::filesystem::temp_directory_path() /
                ("kestomar-online-e2e-" + std::to_string(::getpid()) + "-" + name))
    {
        // A folder left behind by a crashed process with the same id would hand this device an old
        // account and old coins.
        std::filesystem::remove_all(m_Dir);
        std::filesystem::create_directories(m_Dir);
    }
    ~Device() { std::filesystem::remove_all(m_Dir); }

    // Runs the program headless against the server; its exit status.
    int run(int port, const std::string& arguments) const
    {
        // The arguments go to the shell unquoted, so one string can carry several options. The
        // redirection empties out.log on each run, so log() holds the last run alone.
        const std::string command = std::string(KESTOMAR_PROGRAM) + " --headless --mute --save-dir " + m_Dir.string() +
                                    " --server http://127.0.0.1:" + std::to_string(port) + " " + arguments + " >" +
                                    (m_Dir / "out.log").string() + " 2>&1";
        const int status = std::system(command.c_str());
        // A shell that could not be started or was ended by a signal gives -1, which fails a
        // comparison with 0 just as an error exit does.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string token() const
    {
        std::ifstream in(m_Dir / "online-account.json");
        // With exceptions off, a missing or broken file parses to a discarded value, which is not
        // an object, so the result is an empty string.
        const json account = json::parse(in, nullptr, false);
        return account.is_object() ? account.value("token", "") : "";
    }
    std::string accountId() const
    {
        std::ifstream in(m_Dir / "online-account.json");
        const json account = json::parse(in, nullptr, false);
        return account.is_object() ? account.value("accountId", "") : "";
    }

    // An integer of the saved progress, or -1.
    long long stored(const std::string& key) const
    {
        sqlite3* db = nullptr;
        long long value = -1;
        // Read-only mode makes a missing database an error instead of creating an empty one; the
        // value then stays -1, as it does for a key with no row.
        if (sqlite3_open_v2((m_Dir / "UserDefault.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = ?1", -1, &statement, nullptr) == SQLITE_OK) {
                sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
                if (sqlite3_step(statement) == SQLITE_ROW) {
                    value = sqlite3_column_int64(statement, 0);
                }
            }
            // A statement left open would keep sqlite3_close from closing the database. Both calls
            // accept null, so the failed paths need no branch of their own.
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return value;
    }

    // Works out the backlog from a journal in which an add line puts an entry in and a done line
    // settles one: three add lines and two done lines leave 1. A missing file gives 0. The match
    // is on the first bytes of a line, so it depends on that key being written first.
    size_t queued() const
    {
        std::ifstream in(m_Dir / "online-queue.jsonl");
        std::string line;
        size_t added = 0;
        size_t done = 0;
        while (std::getline(in, line)) {
            added += line.rfind("{\"add\"", 0) == 0 ? 1 : 0;
            done += line.rfind("{\"done\"", 0) == 0 ? 1 : 0;
        }
        return added - done;
    }

    std::string log() const
    {
        std::ifstream in(m_Dir / "out.log");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    const std::filesystem::path& dir() const { return m_Dir; }

private:
    std::filesystem::path m_Dir;
};

class OnlineEndToEndTest : public DesktopServicesTest {
protected:
    void SetUp() override
    {
        DesktopServicesTest::SetUp();
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::string database = "e2e_";
        for (const char c : name) {
            database += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        // PostgreSQL keeps at most 63 bytes of a name, so the cut is made here: the longest test
        // name makes 65 characters with the prefix and loses its last five. Tests whose names
        // agree in their first 56 characters would ask for the same database.
        m_Conninfo = Postgres::shared().createDatabase(database.substr(0, 60));
        m_Server = std::make_unique<ServerProcess>(m_Conninfo);
        // The game's data, for a merge into its stage list; the headless driver draws nothing.
        engine::FileUtils::getInstance().setAssetRoot(KESTOMAR_BUILD_DIR);
        Native::loadServicesConfig();
        driver().expectError("Texture: cannot load image");
    }
    void TearDown() override
    {
        // The base class is torn down while the server still runs, so a request made during that
        // step can still be answered.
        DesktopServicesTest::TearDown();
        m_Server.reset();
    }

    // Reads the port at each call, so a caller made after a restart goes to the server as it runs
    // now.
    Caller caller() const { return Caller(m_Server->port()); }
    json board(const std::string& token) const
    {
        return caller().call("GET", std::string("/v1/leaderboards/") + StarsBoard + "?top=10&around=0", "", token).body;
    }
    json progress(const std::string& token) const { return caller().call("GET", "/v1/progress", "", token).body; }

    std::string m_Conninfo;
    std::unique_ptr<ServerProcess> m_Server;
};

TEST_F(OnlineEndToEndTest, TwoPlayersAreRankedByWhatTheyWonAndTheScreenShowsIt)
{
    const Device first("first");
    const Device second("second");
    // A stage won by the built-in player counts three stars: stages 1 to 3 give the first device 9
    // and stage 1 gives the second 3, which fixes the ranks below.
    ASSERT_EQ(first.run(m_Server->port(), "--autoplay-until 3"), 0) << first.log();
    ASSERT_EQ(second.run(m_Server->port(), "--autoplay-until 1"), 0) << second.log();
    ASSERT_FALSE(first.token().empty());
    ASSERT_NE(first.accountId(), second.accountId());
    EXPECT_EQ(first.queued(), 0U) << "everything went out before the program ended";

    const json top = board(second.token());
    ASSERT_EQ(top["top"].size(), 2U) << top.dump();
    EXPECT_EQ(top["top"][0]["accountId"], first.accountId());
    EXPECT_EQ(top["top"][0]["score"], 9);
    EXPECT_EQ(top["top"][1]["accountId"], second.accountId());
    EXPECT_EQ(top["top"][1]["score"], 3);
    EXPECT_EQ(top["me"]["rank"], 2);
    // Every run went up with its replay, and the server's verifier replayed each to the result claimed.
    {
        pqxx::connection db(m_Conninfo);
        pqxx::nontransaction query(db);
        const pqxx::row results =
            query.exec1("SELECT count(*), count(*) FILTER (WHERE verified), (SELECT count(*) FROM unverified_results) "
                        "FROM best_results");
        // Three stages of the first device and one of the second make four rows.
        EXPECT_EQ(results[0].as<int>(), 4);
        EXPECT_EQ(results[1].as<int>(), 4);
        EXPECT_EQ(results[2].as<int>(), 0);
    }

    // The game's leaderboard screen on the second device shows the server's board.
    std::filesystem::copy_file(second.dir() / "online-account.json", m_SaveDir / "online-account.json");
    // With the second device's account file in place before the services start, this process signs
    // in as that player, hence "#2" and 3 in the last row.
    host::DesktopServicesOptions o = options();
    o.serverUrl = "http://127.0.0.1:" + std::to_string(m_Server->port());
    ASSERT_TRUE(host::installDesktopServices(o));
    ASSERT_TRUE(stepUntil([] { return Native::googleIsSignedIn(); }));
    Native::googleShowLeaderBoard(GoogleLeaderBoardTypeStar);
    host::ListNotice* screen = nullptr;
    // The notice comes up some frames later. The lambda keeps the pointer it has tested, and the
    // cast gives null for another kind of notice, so the wait goes on until a list is on top.
    ASSERT_TRUE(stepUntil([&] { return (screen = dynamic_cast<host::ListNotice*>(host::Notice::top())) != nullptr; }));
    const std::vector<std::string>& rows = screen->getRows();
    ASSERT_EQ(rows.size(), 4U);
    EXPECT_EQ(rows[0], "Total stars");
    EXPECT_EQ(rows[1], "1. " + top["top"][0]["name"].get<std::string>() + "  9");
    EXPECT_EQ(rows[2], "2. " + top["top"][1]["name"].get<std::string>() + "  3");
    EXPECT_EQ(rows[3], "you: #2  3");

    // And its achievements: every one of the configuration with its state there.
    screen->tapped();
    // The wait below accepts any ListNotice on top, so the leaderboard has to be dismissed first,
    // or its rows would be taken for the achievements.
    Native::googleShowAllAchievements();
    ASSERT_TRUE(stepUntil([&] { return (screen = dynamic_cast<host::ListNotice*>(host::Notice::top())) != nullptr; }));
    const json states = caller().call("GET", "/v1/achievements", "", second.token()).body["achievements"];
    ASSERT_EQ(screen->getRows().size(), Native::getServicesConfig().getAchievements().size());
    ASSERT_EQ(screen->getRows().size(), states.size());
    size_t unlocked = 0;
    for (const json& state : states) {
        unlocked += state["state"] == "unlocked" ? 1 : 0;
    }
    EXPECT_GT(unlocked, 0U) << "the first stage unlocks one";
    EXPECT_EQ(std::count_if(screen->getRows().begin(), screen->getRows().end(),
                            [](const std::string& row) { return row.rfind("[x] ", 0) == 0; }),
              static_cast<long>(unlocked));
}

TEST_F(OnlineEndToEndTest, ADeviceJoinedByCodeGetsTheMergedProgressCoinsIncluded)
{
    const Device phone("phone");
    const Device desktop("desktop");
    ASSERT_EQ(phone.run(m_Server->port(), "--autoplay-until 2"), 0) << phone.log();
    ASSERT_EQ(desktop.run(m_Server->port(), "--autoplay-until 1"), 0) << desktop.log();
    const long long phoneCoins = phone.stored("coin");
    const long long desktopCoins = desktop.stored("coin");
    ASSERT_GT(phoneCoins, 0);
    ASSERT_GT(desktopCoins, 0);

    // The phone shows a code; the desktop joins with it and brings its own coins.
    const servertest::Reply code = caller().call("POST", "/v1/join-codes", "{}", phone.token());
    ASSERT_EQ(code.status, 201) << code.text;
    ASSERT_EQ(desktop.run(m_Server->port(), "--frames 120 --join " + code.body["code"].get<std::string>()), 0)
        << desktop.log();
    EXPECT_EQ(desktop.accountId(), phone.accountId());
    // The desktop itself played stage 1 alone, so what it now holds for stages 2 and 3 came with
    // the merge.
    EXPECT_EQ(desktop.stored("stage_2_1x_star_count"), 3) << "the phone's stage";
    EXPECT_EQ(desktop.stored("stage_3_lock_state"), 1);
    // Coins add up where the two saves meet: 50 on the phone and 20 on the desktop would make 70
    // on both, and 90 would mean the desktop's share went in twice.
    EXPECT_EQ(desktop.stored("coin"), phoneCoins + desktopCoins);

    // The phone's next start gets the same, and nothing is counted twice.
    ASSERT_EQ(phone.run(m_Server->port(), "--frames 120"), 0) << phone.log();
    EXPECT_EQ(phone.stored("coin"), phoneCoins + desktopCoins);
    ASSERT_EQ(desktop.run(m_Server->port(), "--frames 120"), 0) << desktop.log();
    EXPECT_EQ(desktop.stored("coin"), phoneCoins + desktopCoins);
    EXPECT_EQ(progress(phone.token())["coins"], phoneCoins + desktopCoins);

    // A used code does not join a third device.
    const Device third("third");
    // A refused code is no failure of the program: it still exits with 0, under an account other
    // than the phone's, and the refusal shows in the log.
    ASSERT_EQ(third.run(m_Server->port(), "--frames 60 --join " + code.body["code"].get<std::string>()), 0);
    EXPECT_NE(third.accountId(), phone.accountId());
    EXPECT_NE(third.log().find("the join code was refused"), std::string::npos) << third.log();
}

TEST_F(OnlineEndToEndTest, TheCodeTheSettingsPageShowsJoinsAnotherDevice)
{
    const Device phone("phone");
    ASSERT_EQ(phone.run(m_Server->port(), "--autoplay-until 1"), 0) << phone.log();
    std::filesystem::copy_file(phone.dir() / "online-account.json", m_SaveDir / "online-account.json");
    EXPECT_EQ(OnlineLink::get(), nullptr) << "offline, the page has no such row";
    host::DesktopServicesOptions o = options();
    o.serverUrl = "http://127.0.0.1:" + std::to_string(m_Server->port());
    ASSERT_TRUE(host::installDesktopServices(o));
    ASSERT_NE(OnlineLink::get(), nullptr);
    OnlineLink::get()->showJoinCode();
    host::MessageNotice* message = nullptr;
    ASSERT_TRUE(
        stepUntil([&] { return (message = dynamic_cast<host::MessageNotice*>(host::Notice::top())) != nullptr; }));
    std::string text;
    // The notice breaks its text into lines; joining them with spaces lets "Code " be found even
    // where a line ends after that word.
    for (const std::string& line : message->getLines()) {
        text += line + " ";
    }
    const size_t at = text.find("Code ");
    ASSERT_NE(at, std::string::npos) << text;
    // "Code " is five characters long and the code is the nine after it: found at 12, the code is
    // characters 17 to 25.
    const std::string code = text.substr(at + 5, 9);

    const Device tablet("tablet");
    ASSERT_EQ(tablet.run(m_Server->port(), "--frames 60 --join " + code), 0) << tablet.log();
    EXPECT_EQ(tablet.accountId(), phone.accountId()) << text;
    // The tablet has played nothing, so these stars are the phone's.
    EXPECT_EQ(tablet.stored("stage_1_1x_star_count"), 3);
}

TEST_F(OnlineEndToEndTest, WithTheServerStoppedTheGamePlaysOnAndTheQueueGoesWhenItIsBack)
{
    const Device device("device");
    ASSERT_EQ(device.run(m_Server->port(), "--autoplay-until 1"), 0) << device.log();
    const std::string token = device.token();
    ASSERT_EQ(board(token)["me"]["score"], 3);

    ASSERT_EQ(m_Server->stop(SIGTERM), 0);
    // The exit status must be 0 with no server to answer, and stages 2 and 3 are the "2 stages
    // won" looked for in the log.
    ASSERT_EQ(device.run(m_Server->port(), "--autoplay-from 2 --autoplay-until 3"), 0) << device.log();
    EXPECT_NE(device.log().find("autoplay: 2 stages won"), std::string::npos) << device.log();
    EXPECT_GT(device.queued(), 0U);
    // Read after the offline stages, so the server must later arrive at a total that includes
    // their coins.
    const long long coins = device.stored("coin");

    // The same ServerProcess starts again on the same database, so the account and token from
    // before the stop still hold.
    m_Server->start();
    ASSERT_EQ(device.run(m_Server->port(), "--frames 120"), 0) << device.log();
    EXPECT_EQ(device.queued(), 0U) << device.log();
    // The 3 stars from before the stop and 3 for each of the two stages won offline.
    EXPECT_EQ(board(token)["me"]["score"], 9);
    EXPECT_EQ(progress(token)["coins"], coins);
    EXPECT_EQ(progress(token)["values"]["stage_3_1x_star_count"], 3);
}

} // namespace
