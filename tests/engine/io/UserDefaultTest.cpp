/*
 * Checks the normal behaviour of the key-value store: defaults, conversion between types, pending
 * changes, and what reaches the disk and when. Setters change values in memory, and flush or close
 * then writes what is pending, so the file tests compare the store's view with a second,
 * independent connection to the same file. The store is one shared instance; the fixtures
 * therefore close it after each test, and the file fixture also resets its journal mode and
 * observer.
 */
#include "engine/io/UserDefault.h"

#include "IoTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>

namespace {

using engine::UserDefault;

// What the file holds under a key, read over a connection of its own.
std::optional<double> valueOnDisk(const std::string& file, const std::string& key)
{
    sqlite3* db = nullptr;
    std::optional<double> result;
    sqlite3_stmt* stmt = nullptr;
    // Opened read-only, so a wrong path fails instead of creating an empty database. Reading
    // through SQLite also finds commits that are still in the write-ahead log.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = ?1", -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            // An integer value is converted to double here, so callers compare with 1.0 even where
            // an int was set.
            result = sqlite3_column_double(stmt, 0);
        }
    }
    // A null statement means that the open or the prepare failed. Reporting it keeps such a
    // failure apart from a key with no row, which also gives an empty optional. Finalizing or
    // closing null does nothing.
    EXPECT_NE(stmt, nullptr) << sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return result;
}

class UserDefaultMemoryTest : public testing::Test {
protected:
    void SetUp() override { store().openInMemory(); }
    void TearDown() override { store().close(); }
    static UserDefault& store() { return UserDefault::getInstance(); }
};

TEST_F(UserDefaultMemoryTest, MissingKeysGiveTheDefault)
{
    EXPECT_FALSE(store().getBoolForKey("none"));
    EXPECT_TRUE(store().getBoolForKey("none", true));
    EXPECT_EQ(store().getIntegerForKey("none"), 0);
    EXPECT_EQ(store().getIntegerForKey("none", -7), -7);
    EXPECT_EQ(store().getFloatForKey("none"), 0.0f);
    EXPECT_EQ(store().getFloatForKey("none", 1.5f), 1.5f);
}

// One value written under "k" by set, and what each of the three getters must then make of it.
struct ConversionCase {
    const char* name;
    void (*set)(UserDefault&);
    bool asBool;
    int asInteger;
    float asFloat;
};

TEST_F(UserDefaultMemoryTest, ReadsEveryTypeAsEveryOther)
{
    // The rules behind the numbers: a bool is true for anything but zero, so 0.25 is true although
    // it reads as integer 0. Floats truncate toward zero, so -2.75 gives -2, and those out of
    // range stop at the limits, so 1e20 gives INT_MAX. INT_MAX itself has no exact float and
    // rounds up to 2147483648.
    const ConversionCase cases[] = {
        {"bool true", [](UserDefault& s) { s.setBoolForKey("k", true); }, true, 1, 1.0f},
        {"bool false", [](UserDefault& s) { s.setBoolForKey("k", false); }, false, 0, 0.0f},
        {"integer 7", [](UserDefault& s) { s.setIntegerForKey("k", 7); }, true, 7, 7.0f},
        {"integer 0", [](UserDefault& s) { s.setIntegerForKey("k", 0); }, false, 0, 0.0f},
        {"integer -3", [](UserDefault& s) { s.setIntegerForKey("k", -3); }, true, -3, -3.0f},
        {"integer max", [](UserDefault& s) { s.setIntegerForKey("k", INT_MAX); }, true, INT_MAX, 2147483648.0f},
        {"float 2.75", [](UserDefault& s) { s.setFloatForKey("k", 2.75f); }, true, 2, 2.75f},
        {"float -2.75", [](UserDefault& s) { s.setFloatForKey("k", -2.75f); }, true, -2, -2.75f},
        {"float 0.25", [](UserDefault& s) { s.setFloatForKey("k", 0.25f); }, true, 0, 0.25f},
        {"float 0", [](UserDefault& s) { s.setFloatForKey("k", 0.0f); }, false, 0, 0.0f},
        {"float 1e20", [](UserDefault& s) { s.setFloatForKey("k", 1e20f); }, true, INT_MAX, 1e20f},
        {"float -1e20", [](UserDefault& s) { s.setFloatForKey("k", -1e20f); }, true, INT_MIN, -1e20f},
        {"integer over bool",
         [](UserDefault& s) {
             s.setBoolForKey("k", true);
             // The later set replaces the type along with the value: a leftover bool would read as
             // 1, not 5.
             s.setIntegerForKey("k", 5);
         },
         true, 5, 5.0f},
        {"bool over float",
         [](UserDefault& s) {
             s.setFloatForKey("k", 3.5f);
             s.setBoolForKey("k", false);
         },
         false, 0, 0.0f},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.name);
        store().openInMemory();
        c.set(store());
        // The defaults passed here differ from the expected results, so a lost value cannot pass
        // as a correct one.
        EXPECT_EQ(store().getBoolForKey("k", !c.asBool), c.asBool);
        EXPECT_EQ(store().getIntegerForKey("k", 99), c.asInteger);
        EXPECT_EQ(store().getFloatForKey("k", 99.0f), c.asFloat);
    }
}

TEST_F(UserDefaultMemoryTest, NotANumberReadsAsTheIntegerDefault)
{
    store().setFloatForKey("k", std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(std::isnan(store().getFloatForKey("k")));
    // NaN has no integer counterpart, so the caller's default comes back, although the key exists
    // and still reads as NaN through the float getter.
    EXPECT_EQ(store().getIntegerForKey("k", 4), 4);
    // NaN is unequal even to itself; the flush must nevertheless leave nothing pending.
    store().flush();
    EXPECT_FALSE(store().hasPendingChanges());
}

TEST_F(UserDefaultMemoryTest, SettersArePendingUntilFlush)
{
    EXPECT_FALSE(store().hasPendingChanges());
    store().setIntegerForKey("coin", 120);
    EXPECT_TRUE(store().hasPendingChanges());
    EXPECT_EQ(store().getIntegerForKey("coin"), 120);
    store().flush();
    EXPECT_FALSE(store().hasPendingChanges());

    // Writing the value already held is no change.
    store().setIntegerForKey("coin", 120);
    EXPECT_FALSE(store().hasPendingChanges());
    // The same number under another type is.
    store().setFloatForKey("coin", 120.0f);
    EXPECT_TRUE(store().hasPendingChanges());
}

TEST_F(UserDefaultMemoryTest, InMemoryStoreWritesNoFile)
{
    IoTest::TempFolder folder;
    const auto oldCwd = std::filesystem::current_path();
    // A file created under a relative name would land in the working directory, so the test moves
    // into an empty folder and looks there afterwards.
    std::filesystem::current_path(folder.path());

    store().openInMemory();
    store().setBoolForKey("music", true);
    store().flush();
    store().close();

    // Restored before the temporary folder is deleted, so the process is not left in a directory
    // that no longer exists.
    std::filesystem::current_path(oldCwd);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

class UserDefaultFileTest : public testing::Test {
protected:
    void TearDown() override
    {
        store().close();
        // Journal mode and observer are settings of the shared instance and would carry over into
        // later tests. The observer may also refer to a local variable of the test that has just
        // ended.
        store().setJournal(UserDefault::Journal::Wal);
        store().setFlushObserver(nullptr);
    }
    static UserDefault& store() { return UserDefault::getInstance(); }
    std::string file() const { return (m_Folder.path() / "saves" / "UserDefault.sqlite").string(); }
    std::string folder() const { return (m_Folder.path() / "saves").string(); }

    IoTest::TempFolder m_Folder;
};

TEST_F(UserDefaultFileTest, ValuesSurviveCloseAndReopen)
{
    // Quotes, a semicolon and a comment mark would break a statement that had the key pasted into
    // its text; the key must come back as plain data.
    const std::string oddKey = "it's \"quoted\"; DROP TABLE kv; --";
    ASSERT_TRUE(store().openFolder(folder())); // the folder does not exist yet
    EXPECT_EQ(store().getFilePath(), file());
    store().setBoolForKey("is_end_played", true);
    store().setIntegerForKey("coin", 1234);
    store().setFloatForKey("music", 0.5f);
    store().setIntegerForKey(oddKey, -9);
    store().flush();
    store().setIntegerForKey("record", 77); // pending: close writes it
    store().close();
    // A closed store holds no values, so the getter falls back to its default of 0; the values
    // read after the next open must come from the file.
    EXPECT_EQ(store().getIntegerForKey("coin"), 0);

    ASSERT_TRUE(store().openFolder(folder()));
    EXPECT_TRUE(store().getBoolForKey("is_end_played"));
    EXPECT_EQ(store().getIntegerForKey("coin"), 1234);
    EXPECT_EQ(store().getFloatForKey("music"), 0.5f);
    EXPECT_EQ(store().getIntegerForKey(oddKey), -9);
    EXPECT_EQ(store().getIntegerForKey("record"), 77);
    // The type survives too: a float read as an integer still truncates.
    EXPECT_EQ(store().getIntegerForKey("music", 5), 0);
}

TEST_F(UserDefaultFileTest, OnlyFlushReachesTheDisk)
{
    ASSERT_TRUE(store().openFolder(folder()));
    store().setIntegerForKey("coin", 1);
    // valueOnDisk also expects its query to prepare, so this shows that opening the folder has
    // already created the table, while the row is still absent.
    EXPECT_FALSE(valueOnDisk(file(), "coin").has_value());
    store().flush();
    EXPECT_EQ(valueOnDisk(file(), "coin"), 1.0);

    store().setIntegerForKey("coin", 2);
    // Zero equals the getter's default but is still a value, and must get a row of its own at the
    // flush.
    store().setFloatForKey("sound", 0.0f);
    EXPECT_EQ(valueOnDisk(file(), "coin"), 1.0);
    EXPECT_FALSE(valueOnDisk(file(), "sound").has_value());
    store().flush();
    EXPECT_EQ(valueOnDisk(file(), "coin"), 2.0);
    EXPECT_EQ(valueOnDisk(file(), "sound"), 0.0);
}

// A rollback journal leaves nothing beside the file between commits (a
// page's file system copies the folder as it is), and the observer hears of
// each commit that reached the file, not of flushes that wrote nothing.
TEST_F(UserDefaultFileTest, RollbackJournalCommitsWithNoFileBesideTheStoreAndTellsTheObserver)
{
    // Expected course of the count: 1 after the first flush, still 1 after the empty and the
    // locked one, 2 once close has written the 8, and still 2 after a flush in memory.
    int commits = 0;
    store().setJournal(UserDefault::Journal::Rollback);
    store().setFlushObserver([&commits] { ++commits; });
    ASSERT_TRUE(store().openFolder(folder()));
    store().setIntegerForKey("coin", 7);
    store().flush();
    store().flush(); // nothing pending
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(valueOnDisk(file(), "coin"), 7.0);
    // The first two accompany a write-ahead log, the third a rollback journal during a commit.
    // They are checked while the store is still open, since closing could tidy them away.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        EXPECT_FALSE(std::filesystem::exists(file() + suffix)) << suffix;
    }

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
    // Holds the write lock, so the next flush fails and the 8 stays pending until the store is
    // closed after the ROLLBACK.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store().setIntegerForKey("coin", 8);
    {
        IoTest::LogCapture log;
        store().flush(); // locked: fails
    }
    EXPECT_EQ(commits, 1);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    store().close(); // writes the pending value
    EXPECT_EQ(commits, 2);
    store().openInMemory();
    store().setIntegerForKey("coin", 9);
    store().flush();
    EXPECT_EQ(commits, 2);
}

TEST_F(UserDefaultFileTest, FailedFlushKeepsValuesPendingForTheNextOne)
{
    ASSERT_TRUE(store().openFolder(folder()));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    store().setIntegerForKey("coin", 5);
    {
        IoTest::LogCapture log;
        store().flush();
        const auto lines = log.lines();
        // One failed flush gives one log line, which names both the file and the cause.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(file()), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("locked"), std::string::npos) << lines[0];
    }
    EXPECT_TRUE(store().hasPendingChanges());

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // No setter is called again: the value kept from the failed flush is what gets written now.
    store().flush();
    EXPECT_FALSE(store().hasPendingChanges());
    EXPECT_EQ(valueOnDisk(file(), "coin"), 5.0);
}

TEST_F(UserDefaultFileTest, FolderThatCannotBeMadeFallsBackToMemory)
{
    const std::string blocker = (m_Folder.path() / "blocker").string();
    // A regular file in the middle of a path stops directories from being created below it, even
    // for root, which permissions alone would not do.
    std::ofstream(blocker) << "a file where the folder should go";

    IoTest::LogCapture log;
    EXPECT_FALSE(store().openFolder(blocker + "/saves"));
    EXPECT_EQ(store().getState(), UserDefault::State::InMemory);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("progress cannot be saved"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(blocker + "/saves"), std::string::npos) << lines[0];

    // Although openFolder returned false, the store goes on working in memory: setting, flushing
    // and reading back must still succeed.
    store().setBoolForKey("music", true);
    store().flush();
    EXPECT_TRUE(store().getBoolForKey("music"));
}

} // namespace
