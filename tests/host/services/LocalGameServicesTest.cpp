/*
 * Drives the local game services through the Native calls and judges them by the logged answers,
 * the notice on top and the rows in GameServices.sqlite. Answers arrive some frames after a call,
 * so the fixture's tests step the main loop until the expected one shows. They query the database
 * once uninstalling has joined the services' thread. The damaged-database tests put a bad or
 * locked file in place before installing, and look at which files are left afterwards. The
 * MessageNotice tests need no services and call the wrapping and layout functions directly.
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
#include <ctime>
#include <filesystem>
#include <fstream>

namespace {

class LocalGameServicesTest : public DesktopServicesTest {
protected:
    bool signedIn() { return Native::googleIsSignedIn(); }
    // Reads the flag the game itself stores for an achievement, not the services' database; an id
    // never stored counts as false.
    bool remembered(const std::string& id) { return engine::UserDefault::getInstance().getBoolForKey(id, false); }
    // Counts from the last clearLog and includes the silent sign-in at start-up, so a sign-in the
    // test asks for itself is the second answer.
    size_t signInAnswers() { return driver().countLogged("OnAuthActionFinished op:sign in"); }

    // One number from the services' database file.
    long long query(const std::string& sql)
    {
        sqlite3* db = nullptr;
        // Stays -1 when the file is missing, the SQL is wrong or no row matches, so a failed query
        // cannot pass for a stored score.
        long long value = -1;
        const std::string path = (m_SaveDir / "GameServices.sqlite").string();
        // Opened read-only so that a check never creates the database it is looking for.
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
                sqlite3_step(statement) == SQLITE_ROW) {
                value = sqlite3_column_int64(statement, 0);
            }
            sqlite3_finalize(statement);
        }
        // SQLite can hand out a handle even when opening fails, so the close stands outside the
        // success branch; closing null does nothing.
        sqlite3_close(db);
        return value;
    }

    // Null both when no notice is open and when the top one is of another kind.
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
    // Lower than the 12 already stored: the best must stay 12 while the count of submissions rises
    // to 2. No wait is needed, because uninstalling finishes the work.
    Native::googleSubmitScore(GoogleLeaderBoardTypeStar, 5);
    host::uninstallDesktopServices(); // joins the services' thread: everything is written

    EXPECT_EQ(query("SELECT best FROM leaderboards WHERE id = 'leaderboard_total_stars'"), 12) << "the best stays";
    EXPECT_EQ(query("SELECT submissions FROM leaderboards WHERE id = 'leaderboard_total_stars'"), 2);
    EXPECT_EQ(query("SELECT state FROM achievements WHERE id = '" + credits + "'"), 3);

    // The next start signs the player in without asking.
    driver().clearLog();
    ASSERT_TRUE(host::installDesktopServices(options()));
    // The log was cleared before this start, since the first run's answers would otherwise be
    // counted too.
    ASSERT_TRUE(stepUntil([&] { return signInAnswers() == 1; }));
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
    // The last case shows that a network that is down outweighs a sign-in set to succeed: it ends
    // in a timeout.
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
        // The start-up attempt must have answered before the test signs in; otherwise the second
        // answer could not be told from the first.
        ASSERT_TRUE(stepUntil([&] { return signInAnswers() == 1; })) << c.signIn;

        Native::googleSignIn();
        ASSERT_TRUE(stepUntil([&] { return signInAnswers() == 2; })) << c.signIn;
        EXPECT_EQ(lastLogged("OnAuthActionFinished"), std::string("OnAuthActionFinished op:sign in status:") + c.status)
            << c.signIn;
        EXPECT_EQ(signedIn(), std::string(c.status) == "Success") << c.signIn;
        // Each round ends uninstalled, so that the next one installs with its own options.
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
    // 61250 milliseconds are 1 minute, 1 second and 250 milliseconds, which the leaderboard row
    // below shows as 01:01.250.
    Native::googleSubmitScore(GoogleLeaderBoardTypeUnlimitRecord, 61250);
    // The list is opened only after the unlock is confirmed, so its mark can be expected in the
    // rows.
    ASSERT_TRUE(stepUntil([&] { return remembered(credits); }));

    Native::googleShowAllAchievements();
    ASSERT_TRUE(stepUntil([&] { return openList() != nullptr; }));
    const std::vector<std::string> rows = openList()->getRows();
    EXPECT_EQ(rows.size(), 46u);
    // rfind with position 0 matches only at the start of a row, so this counts the rows marked as
    // unlocked.
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const std::string& r) { return r.rfind("[x] ", 0) == 0; }), 1);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "[x] " + credits), rows.end());
    driver().tap({100.0f, 100.0f});
    // The notice is gone as soon as the tap returns, but the answer to the game still needs
    // frames, hence the wait that follows.
    EXPECT_FALSE(host::desktopServicesShowingNotice());
    ASSERT_TRUE(stepUntil([&] { return driver().logged("ShowAllAchievements status:1"); }));

    Native::googleShowAllLeaderBoard();
    ASSERT_TRUE(stepUntil([&] { return openList() != nullptr; }));
    // A leaderboard without a score is still listed, with a dash in place of the value.
    EXPECT_EQ(openList()->getRows(),
              (std::vector<std::string>{"leaderboard_total_stars: -", "leaderboard_unlimit_record: 01:01.250"}));
    EXPECT_TRUE(host::desktopServicesHandleBack());
    EXPECT_FALSE(host::desktopServicesShowingNotice());
    EXPECT_FALSE(host::desktopServicesHandleBack()) << "nothing left to close";
    // Closing the leaderboards with back reports -6, whereas the tap on the achievements reported
    // 1.
    ASSERT_TRUE(stepUntil([&] { return driver().logged("ShowAllLeaderboard status:-6"); }));
}

TEST_F(LocalGameServicesTest, WithTheNetworkDownTheScreensStayShut)
{
    ASSERT_TRUE(host::installDesktopServices(options()));
    Native::googleSignIn();
    ASSERT_TRUE(stepUntil([&] { return signedIn(); }));
    // Cut only after the sign-in has succeeded, so that the refusal comes from opening the screen
    // and not from a missing player.
    host::setDesktopNetworkUp(false);
    Native::googleShowAllAchievements();
    // Waiting for the answer gives the check below its meaning: before it, no notice would be open
    // in any case.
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
    // A run of x has no SQLite header, so the file is refused as "not a database". Its 2048 bytes
    // also identify it after the move.
    std::ofstream(file, std::ios::binary) << std::string(2048, 'x');

    ASSERT_TRUE(host::installDesktopServices(options()));
    ASSERT_TRUE(stepUntil([&] { return dynamic_cast<host::MessageNotice*>(host::Notice::top()) != nullptr; }));
    const auto* message = dynamic_cast<host::MessageNotice*>(host::Notice::top());
    std::string text;
    for (const std::string& line : message->getLines()) {
        // The message comes wrapped, so its lines are joined with blanks to find a phrase that
        // runs over a line end.
        text += line + " ";
    }
    EXPECT_NE(text.find("damaged (file is not a database)"), std::string::npos) << text;
    EXPECT_NE(lastLogged("local game services:").find("start afresh"), std::string::npos);
    std::vector<std::filesystem::path> aside;
    for (const auto& entry : std::filesystem::directory_iterator(m_SaveDir)) {
        if (entry.path().filename().string().starts_with("GameServices.damaged-")) {
            aside.push_back(entry.path());
        }
    }
    // Exactly one file may be set aside, and aside[0] is read next.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(std::filesystem::file_size(aside[0]), 2048u) << "kept as it was";

    // The fresh database records scores again.
    Native::googleSubmitScore(GoogleLeaderBoardTypeStar, 7);
    ASSERT_TRUE(stepUntil([&] { return driver().logged("High score submitted"); }));
    host::uninstallDesktopServices();
    EXPECT_EQ(query("SELECT best FROM leaderboards WHERE id = 'leaderboard_total_stars'"), 7);
}

// Two damaged files moved aside in one second must keep a name each.
TEST_F(DamagedGameServicesTest, ADamagedFileMovedAsideInTheSameSecondAsAnotherKeepsItsOwnName)
{
    driver().expectError("game services' database was damaged");
    std::filesystem::create_directories(m_SaveDir);
    // Whatever second the move lands in, an earlier damaged file has its name.
    const std::time_t now = std::time(nullptr);
    // Takes the names of 30 seconds in a row, in local time as the services stamp them, so a move
    // at any moment within that span meets a name in use.
    for (std::time_t t = now; t < now + 30; ++t) {
        std::tm local{};
        localtime_r(&t, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        std::ofstream(m_SaveDir / (std::string("GameServices.damaged-") + stamp + ".sqlite")) << "earlier";
    }
    std::ofstream(m_SaveDir / "GameServices.sqlite", std::ios::binary) << std::string(2048, 'x');

    ASSERT_TRUE(host::installDesktopServices(options()));
    ASSERT_TRUE(stepUntil([&] { return dynamic_cast<host::MessageNotice*>(host::Notice::top()) != nullptr; }));
    host::uninstallDesktopServices();
    int earlier = 0;
    int moved = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_SaveDir)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("GameServices.damaged-")) {
            const auto size = std::filesystem::file_size(entry.path());
            // Size tells the files apart: "earlier" is 7 bytes and the damaged database 2048. The
            // moved one must have got the ending -2 after its stamp, and all 30 others must still
            // have their 7 bytes.
            earlier += size == 7 ? 1 : 0;
            moved += size == 2048 && name.ends_with("-2.sqlite") ? 1 : 0;
        }
    }
    EXPECT_EQ(earlier, 30) << "an earlier damaged file was overwritten";
    EXPECT_EQ(moved, 1);
}

// Another program holding the file at start says nothing about the file.
TEST_F(DamagedGameServicesTest, ALockedDatabaseIsLeftWhereItIs)
{
    driver().expectError("cannot be opened now");
    {
        // A first run leaves a sound database with a best of 7, and ends before the other
        // connection takes its lock.
        ASSERT_TRUE(host::installDesktopServices(options()));
        Native::googleSignIn();
        ASSERT_TRUE(stepUntil([&] { return signedIn(); }));
        Native::googleSubmitScore(GoogleLeaderBoardTypeStar, 7);
        ASSERT_TRUE(stepUntil([&] { return driver().logged("High score submitted"); }));
        host::uninstallDesktopServices();
    }
    sqlite3* other = nullptr;
    const std::string file = (m_SaveDir / "GameServices.sqlite").string();
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // In WAL mode BEGIN EXCLUSIVE alone still lets readers in; the exclusive locking mode, set
    // before the first read, shuts them out as well. The SELECT makes the connection really read
    // the file.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM player;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_TRUE(host::installDesktopServices(options()));
    ASSERT_TRUE(stepUntil([&] { return dynamic_cast<host::MessageNotice*>(host::Notice::top()) != nullptr; }));
    host::uninstallDesktopServices();
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    // Exclusive locking mode keeps the lock after the rollback, so the connection must be closed
    // before query can read the file.
    sqlite3_close(other);
    for (const auto& entry : std::filesystem::directory_iterator(m_SaveDir)) {
        EXPECT_FALSE(entry.path().filename().string().starts_with("GameServices.damaged-")) << entry.path();
    }
    EXPECT_EQ(query("SELECT best FROM leaderboards WHERE id = 'leaderboard_total_stars'"), 7);
}

TEST(MessageNotice, WrapsAtBlanksAndBreaksLongPathsAfterASlash)
{
    struct Case {
        const char* text;
        size_t width;
        std::vector<std::string> lines;
    };
    // At width 9, "three four" would take 10 columns, so each word gets its own line. In the path,
    // "moved to /home/" fills 15 of 16 columns and the break falls after the slash. A word with
    // neither blank nor slash is cut at the width: 26 letters give 10, 10 and 6.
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

// Japanese folder names are cut between characters, never inside one, and a
// wide character takes two columns of the line.
TEST(MessageNotice, WrapsBetweenCharactersCountingWideOnesTwice)
{
    const std::string text = "セーブの場所: /home/プレイヤー/ゲームのデータ/保存/UserDefault.sqlite に移しました";
    // Width 1 is narrower than a Japanese character, so wrapping must still move forward when the
    // next character cannot fit.
    for (size_t width : {1u, 2u, 3u, 7u, 10u, 34u}) {
        SCOPED_TRACE(width);
        std::string joined;
        for (const std::string& line : host::MessageNotice::wrap(text, width)) {
            ASSERT_FALSE(line.empty());
            // In UTF-8 the second and later bytes of a character have the top bits 10, so a line
            // starting with one would have split a character.
            EXPECT_NE(static_cast<unsigned char>(line.front()) & 0xC0, 0x80) << "starts inside a character: " << line;
            size_t columns = 0;
            for (size_t at = 0; at < line.size(); ++at) {
                const auto byte = static_cast<unsigned char>(line[at]);
                // Continuation bytes count nothing, lead bytes from 0xE0 up count two columns and
                // the rest one. "セ" is E3 82 BB, which gives 2 + 0 + 0 = 2, while a slash gives 1.
                columns += (byte & 0xC0) == 0x80 ? 0 : byte >= 0xE0 ? 2 : 1;
            }
            // A single wide character is the one thing wider than one column.
            EXPECT_TRUE(columns <= width || columns == 2) << columns << " columns: " << line;
            joined += line;
        }
        std::string unspaced = text;
        // Blanks at a break are dropped from the lines, so both sides are compared without them;
        // what remains must be the same characters in the same order.
        std::erase(unspaced, ' ');
        std::erase(joined, ' ');
        EXPECT_EQ(joined, unspaced);
    }
}

// A notice longer than the screen is drawn smaller: its last sentence, which
// says where the save went, stays on the screen.
TEST(MessageNotice, LongTextFitsTheScreenAndKeepsItsEnd)
{
    constexpr float Top = 704.0f;
    constexpr float Bottom = 80.0f;
    const std::string tail =
        "It was moved to /home/player/.local/share/Kestomar/kestomar/UserDefault.damaged-2.sqlite.";
    for (int sentences : {1, 12, 40, 400}) {
        SCOPED_TRACE(sentences);
        std::string text;
        for (int i = 0; i < sentences; ++i) {
            text += "The saved progress could not be used (database disk image is malformed). ";
        }
        text += tail;
        const host::MessageNotice::Layout layout = host::MessageNotice::layOut(text, Top, Bottom);
        ASSERT_FALSE(layout.lines.empty());
        // Lines have one gap fewer than their number, so the height from first to last is (count -
        // 1) times the pitch, and it may reach at most 704 - 80 = 624.
        EXPECT_LE(static_cast<float>(layout.lines.size() - 1) * layout.pitch, Top - Bottom);
        // The scale has a floor, so shrinking alone need not hold the 400 sentences, some 29,000
        // characters. The test asks only that the end is kept, not that every line is.
        EXPECT_GE(layout.scale, 0.35f) << "still readable";
        std::string end;
        // Collects whole lines from the bottom up until they are as long as the tail. The first
        // one taken in part may begin before it, which is why only the ending is compared.
        for (auto line = layout.lines.rbegin(); line != layout.lines.rend() && end.size() < tail.size(); ++line) {
            end = *line + (end.empty() ? "" : " ") + end;
        }
        // A line broken after a slash had no blank there, but the join above puts one in, so
        // blanks are removed from both sides.
        std::erase(end, ' ');
        std::string expected = tail;
        std::erase(expected, ' ');
        EXPECT_TRUE(end.ends_with(expected)) << end;
        if (sentences == 1) {
            EXPECT_EQ(layout.scale, 1.0f) << "a short notice keeps its size";
        }
    }
}

} // namespace
