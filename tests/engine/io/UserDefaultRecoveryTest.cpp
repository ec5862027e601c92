// What the store does when its file, its folder or its disk lets it down:
// the player's progress is kept or recovered where it can be, and the player
// is told whenever it cannot.
#include "engine/io/UserDefault.h"

#include "IoTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// A file system without locks (NFS without its lock daemon) answers flock()
// with ENOLCK; this definition stands in for the C library's while set.
std::atomic<bool> g_LocksUnavailable{false};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow" // the C library's struct of the same name
// C linkage lets this take the place of the library's symbol at link time. With the flag off it
// must still lock for real, since the test with a second program depends on one process shutting
// out the other.
extern "C" int flock(int fd, int operation)
{
    if (g_LocksUnavailable.load()) {
        // Fails as the library function does, with -1 and the cause in errno. The text for ENOLCK
        // is the "No locks available" that the test of the unlockable folder looks for in the log.
        errno = ENOLCK;
        return -1;
    }
    // Goes straight to the kernel, because a call to flock() from here would end up in this
    // function again. syscall() sets errno by itself on failure.
    return static_cast<int>(::syscall(SYS_flock, fd, operation));
}
#pragma GCC diagnostic pop

namespace {

namespace fs = std::filesystem;
using engine::UserDefault;

// Runs SQL over a connection of its own, apart from the store, and creates the file if there is
// none. A failed ASSERT leaves just this helper, so the calling test carries on with the failure
// recorded.
void exec(const std::string& file, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Finds the stores set aside by their names, in no particular order. Both ends of the name must
// match, so that a companion file ending in ".sqlite-wal" would not count as a second store.
std::vector<fs::path> movedAside(const fs::path& folder)
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("UserDefault.damaged-") && name.ends_with(".sqlite")) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// Gives each test a fresh folder, log and list of notices. The store itself is a single instance
// for the whole process, so whatever a test leaves in it would reach the next one unless it is
// closed and its handler replaced here.
class UserDefaultRecoveryTest : public testing::Test {
protected:
    void SetUp() override
    {
        store().close();
        store().setNoticeHandler([this](const std::string& message) { m_Notices.push_back(message); });
    }
    void TearDown() override
    {
        // Closes while the handler is still set: a notice raised without one waits for the next
        // handler, which would be that of another test. The handler goes afterwards because it
        // holds a pointer to this fixture.
        store().close();
        store().setNoticeHandler(nullptr);
    }
    static UserDefault& store() { return UserDefault::getInstance(); }
    std::string folder() const { return m_Folder.str(); }
    std::string file() const { return (m_Folder.path() / "UserDefault.sqlite").string(); }

    // Opens, writes coin = n and closes, so the next open backs that up.
    void saveCoins(int n)
    {
        ASSERT_TRUE(store().openFolder(folder()));
        store().setIntegerForKey("coin", n);
        // No flush comes before this, so close() has to write the pending value itself. Two calls
        // with 5 and then 7 leave 7 in the file and 5 in the backup, which the second open took
        // before 7 was set.
        store().close();
    }

    IoTest::TempFolder m_Folder;
    IoTest::LogCapture m_Log;
    // Messages in the order they came. Tests clear the list after their preparation, so that the
    // counts they check cover the step under test alone.
    std::vector<std::string> m_Notices;
};

// Every way a file can be unusable as the store: each is moved aside intact,
// a new store starts (no backup exists yet) and works, and the player hears
// where the old file went.
TEST_F(UserDefaultRecoveryTest, UnusableFileIsMovedAsideAndANewStoreStarts)
{
    struct Case {
        const char* name;
        // A plain function pointer, which a lambda converts to only without captures; the path
        // therefore comes in as the argument.
        void (*make)(const std::string& file);
        // A part of the notice that belongs to this cause, so a case cannot pass because the file
        // was refused for some other reason.
        const char* reason;
    };
    // The column names are expected in sorted order and not as declared: a table made with key,
    // kind, value, extra is reported as "extra, key, kind, value".
    const Case cases[] = {
        {"a kv table with other columns",
         [](const std::string& f) { exec(f, "CREATE TABLE kv(key TEXT, kind INTEGER, value, extra);"); },
         "has the columns extra, key, kind, value"},
        {"another program's tables", [](const std::string& f) { exec(f, "CREATE TABLE photos(id INTEGER);"); },
         "holds a table photos"},
        {"not a database", [](const std::string& f) { std::ofstream(f, std::ios::binary) << std::string(4096, 'x'); },
         "not a database"},
        // A trigger would quietly rewrite or empty every save.
        {"a trigger on kv",
         [](const std::string& f) {
             // The kv table here has the shape the store accepts, which leaves the trigger as the
             // one reason to refuse the file. The view and the index below are built on the same
             // table for the same purpose.
             exec(f, "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);"
                     "CREATE TRIGGER wipe AFTER INSERT ON kv BEGIN DELETE FROM kv; END;");
         },
         "holds a trigger wipe"},
        {"a view",
         [](const std::string& f) {
             exec(f, "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);"
                     "CREATE VIEW coins AS SELECT value FROM kv WHERE key = 'coin';");
         },
         "holds a view coins"},
        {"an index of its own",
         [](const std::string& f) {
             // The text primary key already gives kv an index that SQLite makes by itself, and
             // that one is accepted. Refused is an index created by its own statement.
             exec(f, "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);"
                     "CREATE INDEX by_kind ON kv(kind);");
         },
         "holds an index by_kind"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a folder of its own: a backup or a file set aside by the case before
        // would change both the outcome and the count.
        IoTest::TempFolder scratch;
        const std::string file = (scratch.path() / "UserDefault.sqlite").string();
        c.make(file);
        // Measured before the store sees the file. The same size under the new name later shows
        // that the old contents were neither cut nor replaced by the new store.
        const auto original = fs::file_size(file);
        m_Notices.clear();

        ASSERT_TRUE(store().openFolder(scratch.str()));
        // Starting anew still counts as a full open, with a true result and the state Opened; the
        // notice is what tells the player of the loss.
        EXPECT_EQ(store().getState(), UserDefault::State::Opened);
        const auto aside = movedAside(scratch.path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(fs::file_size(aside[0]), original);
        ASSERT_EQ(m_Notices.size(), 1u);
        EXPECT_NE(m_Notices[0].find(c.reason), std::string::npos) << m_Notices[0];
        EXPECT_NE(m_Notices[0].find(aside[0].string()), std::string::npos) << m_Notices[0];
        EXPECT_NE(m_Notices[0].find("A new save was started"), std::string::npos) << m_Notices[0];

        // Writes to the new store and opens it once more, so the file the store made for itself
        // has to pass its own check and the 3 has to come from disk.
        store().setIntegerForKey("coin", 3);
        store().flush();
        EXPECT_FALSE(store().hasPendingChanges());
        store().close();
        ASSERT_TRUE(store().openFolder(scratch.str()));
        EXPECT_EQ(store().getIntegerForKey("coin"), 3);
        // Must come before the end of the loop body, where scratch removes the folder and the
        // files in it.
        store().close();
    }
}

TEST_F(UserDefaultRecoveryTest, DamagedStoreGivesWayToTheBackupOfTheLastStart)
{
    saveCoins(5);
    saveCoins(7); // this open backed up coin = 5
    ASSERT_TRUE(fs::exists(m_Folder.path() / "UserDefault.backup.sqlite"));
    // Enough rows for several pages, then cut mid-page: SQLite still opens it.
    ASSERT_TRUE(store().openFolder(folder()));
    // The open just above backed up coin = 7, which is why 7 and not 5 is expected at the end.
    // These rows come after that backup and exist only in the file that gets cut.
    for (int i = 0; i < 400; ++i) {
        store().setIntegerForKey("stage_" + std::to_string(i) + "_1x_star_count", 1);
    }
    store().close();
    // Taken after the close, when SQLite has copied its log into the main file; before that, much
    // of the data could still be missing from this size.
    const auto size = fs::file_size(file());
    // The cut takes one page and 1000 bytes more. A file of 20480 bytes shrinks to 15384, three
    // pages and 3096 bytes, so the first page with the header stays whole and the end falls inside
    // a page.
    ASSERT_GT(size, 3 * 4096u);
    fs::resize_file(file(), size - 4096 - 1000);
    m_Notices.clear();

    ASSERT_TRUE(store().openFolder(folder()));
    EXPECT_EQ(store().getIntegerForKey("coin"), 7) << "the backup of the last good start comes back";
    ASSERT_EQ(m_Notices.size(), 1u);
    EXPECT_NE(m_Notices[0].find("malformed"), std::string::npos) << m_Notices[0];
    EXPECT_NE(m_Notices[0].find("backup taken at the last start was restored"), std::string::npos) << m_Notices[0];
    EXPECT_EQ(movedAside(m_Folder.path()).size(), 1u);
    store().close();
}

// A file the fuzzer found: it passes quick_check, and only integrity_check
// sees that an index misses rows. Accepted, its first flush would make it
// fail every check and lose that flush to the backup, and the damage would
// have been copied into the backup first.
TEST_F(UserDefaultRecoveryTest, IndexDamageQuickCheckMissesIsRefusedAtOpenAndNeverBackedUp)
{
    saveCoins(5);
    saveCoins(5); // the backup holds coin = 5
    // Found by the path this source was compiled under, so the source tree has to be present when
    // the test runs.
    const fs::path found = fs::path(__FILE__).parent_path() / ".." / ".." / "fuzz" / "regressions" / "store" /
                           "passes-quick-check-but-cannot-be-written.sqlite";
    // Replaces the file while the store is closed, so no open connection has its database changed
    // underneath it. The existing file has to be overwritten, since both saves left one there.
    fs::copy_file(found, file(), fs::copy_options::overwrite_existing);
    m_Notices.clear();

    ASSERT_TRUE(store().openFolder(folder()));
    ASSERT_EQ(m_Notices.size(), 1u);
    EXPECT_NE(m_Notices[0].find("could not be used"), std::string::npos) << m_Notices[0];
    EXPECT_NE(m_Notices[0].find("backup taken at the last start was restored"), std::string::npos) << m_Notices[0];
    EXPECT_EQ(movedAside(m_Folder.path()).size(), 1u);
    EXPECT_EQ(store().getIntegerForKey("coin"), 5);
    // The first write after the recovery is the step the damaged file would not have survived. The
    // 77 must outlast the next open too, which checks the file again.
    store().setIntegerForKey("coin", 77);
    store().close();
    EXPECT_TRUE(m_Notices.size() == 1u) << m_Notices.back();
    ASSERT_TRUE(store().openFolder(folder()));
    EXPECT_EQ(store().getIntegerForKey("coin"), 77);
}

TEST_F(UserDefaultRecoveryTest, MissingStoreBesideABackupIsRestored)
{
    saveCoins(4);
    saveCoins(9);
    fs::remove(file()); // as a kill between moving aside and restoring leaves it
    ASSERT_TRUE(store().openFolder(folder()));
    EXPECT_EQ(store().getIntegerForKey("coin"), 4) << "the backup holds the store as the last start found it";
    // A first start in an empty folder is silent. What makes the missing file worth a notice is
    // the backup beside it.
    ASSERT_EQ(m_Notices.size(), 1u);
    EXPECT_NE(m_Notices[0].find("was missing"), std::string::npos) << m_Notices[0];
}

TEST_F(UserDefaultRecoveryTest, SecondProgramOnTheFolderIsRefused)
{
    // Two pipes keep the processes in step: the child reports on one when it has tried to open the
    // folder, then holds it until a byte arrives on the other.
    int ready[2];
    int done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    // SetUp() has closed the store, so the child inherits no SQLite connection, which must not be
    // carried across a fork, and opens the folder with its own copy of the store.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const bool opened = store().openFolder(folder());
        char byte = opened ? 1 : 0;
        (void)!write(ready[1], &byte, 1);
        (void)!read(done[0], &byte, 1);
        // Leaves without running destructors. A normal return would let the child's copy of the
        // fixture delete the folder the parent still works in. The kernel drops the lock when the
        // process ends.
        _exit(0);
    }
    char opened = 0;
    // Blocks until the child has the folder; without this wait the parent could open it first and
    // turn the roles around.
    ASSERT_EQ(read(ready[0], &opened, 1), 1);
    ASSERT_EQ(opened, 1);

    EXPECT_FALSE(store().openFolder(folder()));
    EXPECT_EQ(store().getState(), UserDefault::State::Busy);
    const auto lines = m_Log.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("[" + folder() + "] is in use by another program"), std::string::npos) << lines.back();
    store().setIntegerForKey("coin", 1);
    store().flush(); // writes nothing anywhere

    char byte = 0;
    (void)!write(done[1], &byte, 1);
    int status = 0;
    // The lock lasts until the child is gone, so the open at the end would race with its exit
    // without this wait.
    waitpid(pid, &status, 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) {
        close(fd);
    }
    // Once the other program has gone the folder is free again.
    EXPECT_TRUE(store().openFolder(folder()));
}

TEST_F(UserDefaultRecoveryTest, FolderThatCannotBeLockedSavesAndSaysSo)
{
    g_LocksUnavailable = true;
    const bool opened = store().openFolder(folder());
    // Switched off before the assertion, which may leave the test at once and would otherwise pass
    // the failing locks on to the tests after it.
    g_LocksUnavailable = false;
    // A file system that has no locks is told apart from a lock someone else holds: here the open
    // succeeds with a warning, there it is refused as Busy.
    ASSERT_TRUE(opened) << "saving works without the lock";
    const auto lines = m_Log.lines();
    // Looks through all lines, since a successful open may log more after the warning.
    const bool told = std::any_of(lines.begin(), lines.end(), [this](const std::string& line) {
        return line.find("[" + folder() + "] cannot be locked (No locks available)") != std::string::npos;
    });
    EXPECT_TRUE(told) << "nothing says that a second copy of the game would go unnoticed";
    store().setIntegerForKey("coin", 3);
    store().close();
    ASSERT_TRUE(store().openFolder(folder()));
    EXPECT_EQ(store().getIntegerForKey("coin"), 3);
}

// Run as an unprivileged user, since root writes to read-only folders anyway.
TEST_F(UserDefaultRecoveryTest, ReadOnlyFolderLoadsTheProgressAndSaysItWillNotBeKept)
{
    saveCoins(42);
    saveCoins(42);
    ASSERT_TRUE(store().openFolder(folder()));
    // This value is set after the last close and so reaches the log but not the main file. Reading
    // 1500 later proves that the log was applied, while coin = 42 alone would not.
    store().setIntegerForKey("record", 1500);
    store().flush();
    // Left as a crash leaves it: the last flush only in the write-ahead log.
    fs::copy_file(file(), file() + ".kept");
    // Both copies are taken while the store is open, because closing it moves the log into the
    // main file and removes it. The renames below then put the earlier pair back over the result.
    fs::copy_file(file() + "-wal", file() + "-wal.kept");
    store().close();
    fs::rename(file() + ".kept", file());
    fs::rename(file() + "-wal.kept", file() + "-wal");

    // The folder becomes 0755 and its files 0644: other users may enter and read but neither write
    // nor create anything. mkdtemp() made the folder 0700, which would have kept the child out
    // altogether.
    fs::permissions(m_Folder.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
    for (const auto& entry : fs::directory_iterator(m_Folder.path())) {
        fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                          fs::perms::others_read);
    }
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    // Rights given up by a process that stops being root do not come back, so this happens in a
    // child and the later tests keep theirs.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The group has to change first: once setuid() has given up root, setgid() is no longer
        // permitted.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(3);
        }
        std::string notices;
        // The inherited handler would fill the child's copy of m_Notices, which the parent cannot
        // see. Each message ends in a line break here, so that the parent can count them in the
        // text it receives.
        store().setNoticeHandler([&notices](const std::string& m) { notices += m + "\n"; });
        const bool kept = store().openFolder(folder());
        // Four numbers of fixed size go first and the text of unknown length follows, so the
        // parent can read the numbers in one piece and take everything up to the end of the pipe
        // as notices.
        const int values[] = {kept ? 1 : 0, static_cast<int>(store().getState()), store().getIntegerForKey("coin"),
                              store().getIntegerForKey("record")};
        (void)!write(report[1], values, sizeof values);
        (void)!write(report[1], notices.data(), notices.size());
        // Closes with a value that cannot be written. The report has already gone, so what this
        // step can still show is the exit code: a crash here would fail the status check below.
        store().setIntegerForKey("coin", 1);
        store().close();
        _exit(0);
    }
    // As long as the parent keeps its own writing end open, the pipe never ends and the reading
    // loop below would wait forever after the child has gone.
    close(report[1]);
    int values[4] = {-1, -1, -1, -1};
    ASSERT_EQ(read(report[0], values, sizeof values), static_cast<ssize_t>(sizeof values));
    std::string notices;
    char buffer[512];
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) {
        notices.append(buffer, static_cast<size_t>(n));
    }
    close(report[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

    // A false result speaks of saving and not of loading, so the values that follow are still
    // expected to be the real ones.
    EXPECT_EQ(values[0], 0) << "new values are not kept";
    EXPECT_EQ(values[1], static_cast<int>(UserDefault::State::ReadOnly));
    EXPECT_EQ(values[2], 42);
    EXPECT_EQ(values[3], 1500) << "the last flush, still in the log, is read too";
    EXPECT_NE(notices.find("cannot be written"), std::string::npos) << notices;
    EXPECT_NE(notices.find("your progress was loaded, but new progress will not be kept"), std::string::npos)
        << notices;
    EXPECT_EQ(std::count(notices.begin(), notices.end(), '\n'), 1) << notices;
    EXPECT_TRUE(movedAside(m_Folder.path()).empty());
}

TEST_F(UserDefaultRecoveryTest, LockedStoreKeepsValuesAndTellsThePlayerOnce)
{
    ASSERT_TRUE(store().openFolder(folder()));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
    // Takes the write lock at once. In WAL mode readers are not held up by it, so the store stays
    // open and readable while its writes fail.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    store().setIntegerForKey("coin", 5);
    store().flush();
    EXPECT_TRUE(m_Notices.empty()) << "one failure may be a passing lock";
    store().setIntegerForKey("permanent_kill", 12);
    // The second failure in a row raises the notice and the third does not repeat it: three failed
    // flushes, one message.
    store().flush();
    store().flush();
    ASSERT_EQ(m_Notices.size(), 1u);
    EXPECT_NE(m_Notices[0].find("progress cannot be saved: database is locked"), std::string::npos) << m_Notices[0];
    EXPECT_NE(m_Notices[0].find(folder()), std::string::npos) << m_Notices[0];
    EXPECT_TRUE(store().hasPendingChanges());

    // Has to come before the close, whose last attempt to write is what saves both values.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    store().close(); // the retry at exit
    ASSERT_TRUE(store().openFolder(folder()));
    // The two values were set before different failed flushes, and both arrive: a failed flush
    // keeps what it could not write, and later values join it.
    EXPECT_EQ(store().getIntegerForKey("coin"), 5);
    EXPECT_EQ(store().getIntegerForKey("permanent_kill"), 12);
}

// The file size limit stands in for a full disk: writes fail the same way,
// though SQLite calls it an I/O error instead of "database or disk is full".
TEST_F(UserDefaultRecoveryTest, FullDiskKeepsValuesUntilThereIsRoomAgain)
{
    ASSERT_TRUE(store().openFolder(folder()));
    store().setIntegerForKey("coin", 1);
    // Brings the log into being, so that its size can serve as the base for the limit.
    store().flush();
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Writing past the limit raises SIGXFSZ, which would end the process by default. With the
    // signal ignored the write merely returns an error, and SQLite gets to report it.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = old;
    // Leaves 1024 bytes, less than a single page of 4096 needs in the log. The soft limit alone is
    // lowered, because an ordinary process could not raise the hard one again.
    tight.rlim_cur = fs::file_size(file() + "-wal") + 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);

    // Keys of more than 200 characters, 200 times over, make at least 40000 bytes, far more than
    // the room left.
    for (int i = 0; i < 200; ++i) {
        store().setIntegerForKey(std::string(200, 'k') + std::to_string(i), i);
    }
    store().flush();
    store().flush();
    // The limit and the signal setting hold for the whole process, so both are put back before the
    // checks on the notices, where a failure would end the test early.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, previous);
    ASSERT_EQ(m_Notices.size(), 1u);
    EXPECT_TRUE(m_Notices[0].starts_with("progress cannot be saved: disk I/O error (save folder " + folder()))
        << m_Notices[0];
    EXPECT_TRUE(store().hasPendingChanges());

    // Nothing is set again before this flush: it must write the values left over from the two that
    // failed.
    store().flush();
    EXPECT_FALSE(store().hasPendingChanges());
    store().close();
    ASSERT_TRUE(store().openFolder(folder()));
    EXPECT_EQ(store().getIntegerForKey(std::string(200, 'k') + "199"), 199);
}

// Another program holding the file at start says nothing about the file:
// it stays where it is, the game plays on with what it holds, and each save
// tries again until one gets through.
TEST_F(UserDefaultRecoveryTest, StoreLockedAtStartIsLeftInPlaceAndSavedOnceFree)
{
    saveCoins(5);
    saveCoins(7); // the backup holds coin = 5, the file coin = 7
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
    // BEGIN EXCLUSIVE alone would still let others read a store in WAL mode. The exclusive locking
    // mode set before it shuts out readers as well, so that the open itself is held up and not
    // just the first save.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM kv;", nullptr,
                           nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(other);
    m_Notices.clear();

    EXPECT_FALSE(store().openFolder(folder()));
    // Waiting differs from ReadOnly in what follows: each later flush tries to open the file
    // again.
    EXPECT_EQ(store().getState(), UserDefault::State::Waiting);
    // The file holds 7 and the backup 5, so the number also shows that the backup was not used.
    EXPECT_EQ(store().getIntegerForKey("coin"), 7) << "what the file holds is played on";
    ASSERT_EQ(m_Notices.size(), 1u);
    EXPECT_NE(m_Notices[0].find("cannot be opened now (database is locked)"), std::string::npos) << m_Notices[0];
    EXPECT_NE(m_Notices[0].find("left where it is"), std::string::npos) << m_Notices[0];
    EXPECT_TRUE(movedAside(m_Folder.path()).empty());
    store().setIntegerForKey("coin", 9);
    store().flush();
    EXPECT_TRUE(store().hasPendingChanges()) << "still locked";

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    store().setIntegerForKey("record", 300);
    // Opens the store first and then writes both the 9 left from the failed flush and the new 300,
    // which moves the state from Waiting to Opened.
    store().flush();
    EXPECT_FALSE(store().hasPendingChanges());
    EXPECT_EQ(store().getState(), UserDefault::State::Opened);
    // The value set while waiting must win over the 7 that the file still held when it was opened.
    EXPECT_EQ(store().getIntegerForKey("coin"), 9);
    store().close();
    EXPECT_EQ(m_Notices.size(), 1u);
    ASSERT_TRUE(store().openFolder(folder()));
    EXPECT_EQ(store().getIntegerForKey("coin"), 9);
    EXPECT_EQ(store().getIntegerForKey("record"), 300);
    EXPECT_TRUE(movedAside(m_Folder.path()).empty());
}

// A full disk leaves no room for the shared memory a store in WAL mode needs
// to be opened: the healthy file must not be taken for damaged, nor its
// backup replaced by an empty save.
TEST_F(UserDefaultRecoveryTest, FullDiskAtStartIsNoDamage)
{
    IoTest::SmallDisk disk;
    if (!disk.mounted()) {
        GTEST_SKIP() << disk.skipReason();
    }
    // This folder does not exist yet; the first openFolder() creates it on the small disk.
    const std::string saves = disk.str() + "/saves";
    for (int coins : {5, 7}) {
        ASSERT_TRUE(store().openFolder(saves));
        store().setIntegerForKey("coin", coins);
        store().close();
    }
    disk.fill();
    m_Notices.clear();

    EXPECT_FALSE(store().openFolder(saves));
    EXPECT_EQ(store().getState(), UserDefault::State::Waiting);
    EXPECT_EQ(store().getIntegerForKey("coin"), 7);
    ASSERT_EQ(m_Notices.size(), 1u);
    EXPECT_NE(m_Notices[0].find("cannot be opened now"), std::string::npos) << m_Notices[0];
    EXPECT_TRUE(movedAside(saves).empty());
    store().setIntegerForKey("coin", 9);
    store().flush();
    EXPECT_TRUE(store().hasPendingChanges());
    // Makes one last attempt to save and then gives the 9 up, which is worth a second notice.
    store().close();
    ASSERT_EQ(m_Notices.size(), 2u) << "the values that could not be kept at exit are reported";
    EXPECT_NE(m_Notices[1].find("progress cannot be saved"), std::string::npos) << m_Notices[1];

    // With room again, the next start finds the progress and its backup as they were.
    disk.drain();
    ASSERT_TRUE(store().openFolder(saves));
    // The 9 never reached the disk, so the 7 written before it was filled is what must be found.
    EXPECT_EQ(store().getIntegerForKey("coin"), 7);
    EXPECT_TRUE(movedAside(saves).empty());
    store().close();
    // Read over a separate connection once the store is closed. The open just above refreshed the
    // backup from 5 to 7; an empty save in its place would have no row to step to.
    sqlite3* backup = nullptr;
    ASSERT_EQ(sqlite3_open_v2((saves + "/UserDefault.backup.sqlite").c_str(), &backup, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(backup, "SELECT value FROM kv WHERE key = 'coin'", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 7);
    sqlite3_finalize(stmt);
    sqlite3_close(backup);

    // Room coming back while the game runs: the next save gets through.
    disk.fill();
    // Now the room returns after the failed open and without a restart, so the flush has to open
    // the store before it can write the 11.
    EXPECT_FALSE(store().openFolder(saves));
    store().setIntegerForKey("coin", 11);
    disk.drain();
    store().flush();
    EXPECT_FALSE(store().hasPendingChanges());
    store().close();
    ASSERT_TRUE(store().openFolder(saves));
    EXPECT_EQ(store().getIntegerForKey("coin"), 11);
}

TEST_F(UserDefaultRecoveryTest, ValuesLostAtExitAreReportedEvenAfterOneFailure)
{
    ASSERT_TRUE(store().openFolder(folder()));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store().setIntegerForKey("coin", 5);
    // A flush would keep quiet about a first failure, as another may follow. After a close no
    // retry is left, so this single failure is reported.
    store().close();
    // Rolled back after the close, so that the lock lasts through its final attempt.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_EQ(m_Notices.size(), 1u);
    EXPECT_NE(m_Notices[0].find("progress cannot be saved: database is locked"), std::string::npos) << m_Notices[0];
}

TEST_F(UserDefaultRecoveryTest, NoticesRaisedBeforeAHandlerWaitForIt)
{
    // Takes away the handler from SetUp(), so that the notice raised by the open below finds
    // nobody to receive it.
    store().setNoticeHandler(nullptr);
    exec(file(), "CREATE TABLE photos(id INTEGER);");
    ASSERT_TRUE(store().openFolder(folder()));
    EXPECT_TRUE(m_Notices.empty());
    // Hands over what has been waiting before the call returns, so the message is expected on the
    // very next line.
    store().setNoticeHandler([this](const std::string& message) { m_Notices.push_back(message); });
    EXPECT_EQ(m_Notices.size(), 1u);
    store().setNoticeHandler([this](const std::string& message) { m_Notices.push_back(message); });
    EXPECT_EQ(m_Notices.size(), 1u) << "each message is handed over once";
}

} // namespace
