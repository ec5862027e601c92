/*
 * Checks sign-in, leaderboards and achievements behind the game's Native calls by the traces they
 * leave: log lines, flags in UserDefault and rows in an SQLite file. Answers come later from the
 * services' thread, so a test makes a call, steps frames until the trace appears and then asserts.
 * The file is queried after the services are uninstalled, when that thread has ended. The last
 * tests cover a damaged database and the wrapping of the message shown for it.
 */
#include "DesktopServicesTest.h"
#include "ListNotice.h"
#include "MessageNotice.h"
#include "Notice.h"
#include "Platform/GPGSAndroidAdapter.h"
#include "Platform/Native.h"
#include "engine/io/UserDefault.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

class LocalGameServicesTest : public DesktopServicesTest {
protected:
    bool signedIn() { return Native::googleIsSignedIn(); }
    bool remembered(const std::string& id) { return engine::UserDefault::getInstance().getBoolForKey(id, false); }
    // Counts answers of either outcome, as the text stops short of the status. The silent attempt
    // at start-up is answer 1, so an explicit sign-in is awaited as answer 2.
    size_t signInAnswers() { return driver().countLogged("OnAuthActionFinished op:sign in"); }

    // One number from the services' database file.
    long long query(const std::string& sql)
    {
        sqlite3* db = nullptr;
        // Stays -1 when the file does not open, the statement does not compile or no row comes
        // back, so a missing entry is not taken for a stored 0.
        long long value = -1;
        const std::string path = (m_SaveDir / "GameServices.sqlite").string();
        // Opened read-only, so a missing file is an error here and is not created by the query.
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
                sqlite3_step(statement) == SQLITE_ROW) {
                value = sqlite3_column_int64(statement, 0);
            }
            // Both clean-up calls also serve the failed paths: SQLite accepts a null statement
            // here, and a failed open can still leave a handle to close.
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return value;
    }

    // Null when no notice is up and also when the top one is of another kind, so a test can poll
    // it until the list appears.
    host::ListNotice* openList() { return dynamic_cast<host::ListNotice*>(host::Notice::top()); }
};

TEST_F(LocalGameServicesTest, ThePlayerSignsInOnceAndIsRememberedWithScoresAndAchievements)
{
    ASSERT_TRUE(host::installDesktopServices(options()));
    // A first run: the silent sign-in at start-up finds no player.
    ASSERT_TRUE(stepUntil([&] { return signInAnswers() == 1; }));
    EXPECT_EQ(lastLogged("OnAuthActionFinished"), "OnAuthActionFinished op:sign in status:Error not authorized");
    EXPECT_FALSE(signedIn());

    // A score made signed out waits, opens sign-in and goes out after it.
    Native::googleSubmitScore(GoogleLeaderBoardTypeStar, 12);
    ASSERT_TRUE(stepUntil([&] { return driver().logged("High score submitted"); }));
    EXPECT_TRUE(signedIn());

    const std::string credits = Native::getAchievementId(Native::AchievementFamily::Credits);
    Native::googleUnlockAchievement(credits);
    ASSERT_TRUE(stepUntil([&] { return remembered(credits); })) << "the fetch confirmed the unlock";
    // 5 is below the 12 already sent: it must raise the number of submissions to 2 and leave the
    // best alone.
    Native::googleSubmitScore(GoogleLeaderBoardTypeStar, 5);
    host::uninstallDesktopServices(); // joins the services' thread: everything is written

    EXPECT_EQ(query("SELECT best FROM leaderboards WHERE id = 'leaderboard_total_stars'"), 12) << "the best stays";
    EXPECT_EQ(query("SELECT submissions FROM leaderboards WHERE id = 'leaderboard_total_stars'"), 2);
    EXPECT_EQ(query("SELECT state FROM achievements WHERE id = '" + credits + "'"), 3);

    // The next start signs the player in without asking.
    driver().clearLog();
    ASSERT_TRUE(host::installDesktopServices(options()));
    ASSERT_TRUE(stepUntil([&] { return signInAnswers() == 1; }));
    // The fixture's own list of lines was not cleared with the driver's log, but it is searched
    // from the newest back, so this is the new answer.
    EXPECT_EQ(lastLogged("OnAuthActionFinished"), "OnAuthActionFinished op:sign in status:Success");
    EXPECT_TRUE(signedIn());
}

TEST_F(LocalGameServicesTest, ASignInEndsAsTheOptionsSay)
{
    struct Case {
        const char* signIn;
        bool networkUp;
        const char* status;
    };
    // The last row asks for success with the network down and gets a timeout: the network
    // outweighs the chosen result.
    const Case cases[] = {
        {"success", true, "Success"},
        {"failure", true, "Error Internal"},
        {"cancelled", true, "Error not authorized"},
        {"success", false, "Error timeout"},
    };
    for (const Case& c : cases) {
        host::DesktopServicesOptions o = options();
        o.signInResult = c.signIn;
        o.networkUp = c.networkUp;
        o.saveDir.clear(); // a fresh player each time
        driver().clearLog();
        ASSERT_TRUE(host::installDesktopServices(o));
        // The start-up attempt must be answered first, or the count could not tell its answer from
        // that of the explicit sign-in.
        ASSERT_TRUE(stepUntil([&] { return signInAnswers() == 1; })) << c.signIn;

        Native::googleSignIn();
        ASSERT_TRUE(stepUntil([&] { return signInAnswers() == 2; })) << c.signIn;
        EXPECT_EQ(lastLogged("OnAuthActionFinished"), std::string("OnAuthActionFinished op:sign in status:") + c.status)
            << c.signIn;
        EXPECT_EQ(signedIn(), std::string(c.status) == "Success") << c.signIn;
        host::uninstallDesktopServices();
    }
}

TEST_F(LocalGameServicesTest, TheScreensListEveryEntryAndCloseOnATapOrBack)
{
    ASSERT_TRUE(host::installDesktopServices(options()));
    Native::googleSignIn();
    ASSERT_TRUE(stepUntil([&] { return signedIn(); }));
    const std::string credits = Native::getAchievementId(Native::AchievementFamily::Credits);
    Native::googleUnlockAchievement(credits);
    Native::googleSubmitScore(GoogleLeaderBoardTypeUnlimitRecord, 61250);
    // The flag is set once the unlock has been confirmed, so the list opened next can be expected
    // to show it.
    ASSERT_TRUE(stepUntil([&] { return remembered(credits); }));

    Native::googleShowAllAchievements();
    ASSERT_TRUE(stepUntil([&] { return openList() != nullptr; }));
    const std::vector<std::string> rows = openList()->getRows();
    EXPECT_EQ(rows.size(), 46u);
    // rfind from position 0 tests for a prefix: exactly one row is marked, and the next check
    // shows that it is the one unlocked above.
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const std::string& r) { return r.rfind("[x] ", 0) == 0; }), 1);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "[x] " + credits), rows.end());
    driver().tap({100.0f, 100.0f});
    EXPECT_FALSE(host::desktopServicesShowingNotice());
    // The way a list was closed reaches the game as a status: 1 after this tap, -6 after Back
    // below.
    ASSERT_TRUE(stepUntil([&] { return driver().logged("ShowAllAchievements status:1"); }));

    Native::googleShowAllLeaderBoard();
    ASSERT_TRUE(stepUntil([&] { return openList() != nullptr; }));
    // The record of 61250 milliseconds is 1 minute, 1 second and 250 thousandths, hence 01:01.250.
    // The board without a score is still listed, with a dash.
    EXPECT_EQ(openList()->getRows(),
              (std::vector<std::string>{"leaderboard_total_stars: -", "leaderboard_unlimit_record: 01:01.250"}));
    EXPECT_TRUE(host::desktopServicesHandleBack());
    EXPECT_FALSE(host::desktopServicesShowingNotice());
    EXPECT_FALSE(host::desktopServicesHandleBack()) << "nothing left to close";
    ASSERT_TRUE(stepUntil([&] { return driver().logged("ShowAllLeaderboard status:-6"); }));
}

TEST_F(LocalGameServicesTest, WithTheNetworkDownTheScreensStayShut)
{
    ASSERT_TRUE(host::installDesktopServices(options()));
    Native::googleSignIn();
    // The player is signed in before the network goes, so it is the network that keeps the list
    // shut and not a missing sign-in.
    ASSERT_TRUE(stepUntil([&] { return signedIn(); }));
    host::setDesktopNetworkUp(false);
    Native::googleShowAllAchievements();
    ASSERT_TRUE(stepUntil([&] { return driver().logged("ShowAllAchievements status:-5"); }));
    EXPECT_FALSE(host::desktopServicesShowingNotice());
}

} // namespace

namespace {

using DamagedGameServicesTest = LocalGameServicesTest;

TEST_F(DamagedGameServicesTest, ADamagedDatabaseIsMovedAsideAndStartedAfreshWithOneMessage)
{
    driver().expectError("game services' database was damaged");
    std::filesystem::create_directories(m_SaveDir);
    const std::filesystem::path file = m_SaveDir / "GameServices.sqlite";
    // Such bytes do not begin with SQLite's file header, so the file is refused as no database.
    // The length is used again below to recognise the file that was moved aside.
    std::ofstream(file, std::ios::binary) << std::string(2048, 'x');

    ASSERT_TRUE(host::installDesktopServices(options()));
    ASSERT_TRUE(stepUntil([&] { return dynamic_cast<host::MessageNotice*>(host::Notice::top()) != nullptr; }));
    const auto* message = dynamic_cast<host::MessageNotice*>(host::Notice::top());
    // The lines are joined with blanks again because wrapping may have split the phrase looked
    // for.
    std::string text;
    for (const std::string& line : message->getLines()) {
        text += line + " ";
    }
    EXPECT_NE(text.find("damaged (file is not a database)"), std::string::npos) << text;
    EXPECT_NE(lastLogged("local game services:").find("start afresh"), std::string::npos);
    std::vector<std::filesystem::path> aside;
    // The test knows just the beginning of the new name, so it searches the folder, and the count
    // shows that the file was moved aside once.
    for (const auto& entry : std::filesystem::directory_iterator(m_SaveDir)) {
        if (entry.path().filename().string().starts_with("GameServices.damaged-")) {
            aside.push_back(entry.path());
        }
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(std::filesystem::file_size(aside[0]), 2048u) << "kept as it was";

    // The fresh database records scores again.
    Native::googleSubmitScore(GoogleLeaderBoardTypeStar, 7);
    ASSERT_TRUE(stepUntil([&] { return driver().logged("High score submitted"); }));
    // The services' thread must have finished writing before the file is queried.
    host::uninstallDesktopServices();
    EXPECT_EQ(query("SELECT best FROM leaderboards WHERE id = 'leaderboard_total_stars'"), 7);
}

TEST(MessageNotice, WrapsAtBlanksAndBreaksLongPathsAfterASlash)
{
    struct Case {
        const char* text;
        size_t width;
        std::vector<std::string> lines;
    };
    // At width 9, "one two" takes 7 and "three four" would take 10, so the last two words part. At
    // width 16, "moved to /home/" takes 15 and the path goes on in pieces of 14. A word without
    // blanks or slashes is cut at the width, 26 letters into 10, 10 and 6, and an empty text gives
    // no line at all.
    const Case cases[] = {
        {"", 10, {}},
        {"short", 10, {"short"}},
        {"one two three four", 9, {"one two", "three", "four"}},
        {"moved to /home/player/.local/share/x.sqlite now",
         16,
         {"moved to /home/", "player/.local/", "share/x.sqlite", "now"}},
        {"abcdefghijklmnopqrstuvwxyz", 10, {"abcdefghij", "klmnopqrst", "uvwxyz"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::MessageNotice::wrap(c.text, c.width), c.lines) << c.text;
    }
}

} // namespace
