#include "IoTestSupport.h"
#include "engine/io/UserDefault.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>

namespace {

using engine::UserDefault;

constexpr int KeyCount = 20; // "k" plus 19 keys of the three types

std::string keyName(int i)
{
    static const char* const kinds[] = {"int", "float", "bool"};
    return std::string(kinds[i % 3]) + "_" + std::to_string(i);
}

// Every key's value in the flush numbered k; floats stay exact while k < 2^20.
int intFor(int k, int i)
{
    return k * 1000 + i;
}
float floatFor(int k, int i)
{
    return static_cast<float>(k) + 0.125f * static_cast<float>(i);
}
bool boolFor(int k, int i)
{
    return (k + i) % 2 == 0;
}

void setFlush(UserDefault& store, int k)
{
    store.setIntegerForKey("k", k);
    for (int i = 1; i < KeyCount; ++i) {
        switch (i % 3) {
        case 0:
            store.setIntegerForKey(keyName(i), intFor(k, i));
            break;
        case 1:
            store.setFloatForKey(keyName(i), floatFor(k, i));
            break;
        default:
            store.setBoolForKey(keyName(i), boolFor(k, i));
            break;
        }
    }
}

// Whether the store holds exactly the values of flush k, or nothing at all for k == 0.
testing::AssertionResult holdsFlush(const UserDefault& store, int k)
{
    for (int i = 1; i < KeyCount; ++i) {
        const std::string key = keyName(i);
        bool ok = false;
        switch (i % 3) {
        case 0:
            ok = store.getIntegerForKey(key, -1) == (k == 0 ? -1 : intFor(k, i));
            break;
        case 1:
            ok = store.getFloatForKey(key, -1.0f) == (k == 0 ? -1.0f : floatFor(k, i));
            break;
        default: {
            // A missing bool is the only one that reads back either default.
            const bool missing = !store.getBoolForKey(key, false) && store.getBoolForKey(key, true);
            ok = k == 0 ? missing : !missing && store.getBoolForKey(key) == boolFor(k, i);
            break;
        }
        }
        if (!ok) {
            return testing::AssertionFailure()
                   << key << " does not hold flush " << k << " (int " << store.getIntegerForKey(key, -1) << ", float "
                   << store.getFloatForKey(key, -1.0f) << ")";
        }
    }
    return testing::AssertionSuccess();
}

bool writeInt(int fd, int32_t value)
{
    return write(fd, &value, sizeof value) == static_cast<ssize_t>(sizeof value);
}

bool readInt(int fd, int32_t& value)
{
    size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&value);
    while (got < sizeof value) {
        const ssize_t n = read(fd, bytes + got, sizeof value - got);
        if (n <= 0) {
            return false;
        }
        got += static_cast<size_t>(n);
    }
    return true;
}

// Where the writer is, in memory it shares with the test, so that the test
// can tell which step its kills landed in.
enum Phase : int { PhaseOpening = 0, PhaseFlushing = 1, PhaseCount = 2 };
volatile int* g_Phase = nullptr;

// A store that waits for its file (locked or on a full disk at start) is
// open enough: its flushes try again.
void openOrExit(UserDefault& store, const std::string& folder)
{
    *g_Phase = PhaseOpening;
    if (!store.openFolder(folder) && store.getState() != UserDefault::State::Waiting) {
        _exit(10);
    }
    *g_Phase = PhaseFlushing;
}

// The child: reports the flush number it starts from, then flushes ever newer
// values and reports each number, negated before its flush and as it is once
// that flush has returned with nothing left pending. With
// `reopenEvery`, it also closes and opens the store again after that many
// flushes, so kills land in the open, its check and its backup as well.
// Never returns.
// `mayFail`: a flush may leave its values pending (a lock, a full disk).
[[noreturn]] void runWriter(const std::string& folder, int reportFd, int reopenEvery, bool mayFail)
{
    UserDefault& store = UserDefault::getInstance();
    openOrExit(store, folder);
    int k = store.getIntegerForKey("k", 0);
    writeInt(reportFd, k);
    for (int n = 1; n < 1000000; ++n) { // bounded, should the parent never kill it
        setFlush(store, ++k);
        writeInt(reportFd, -k);
        store.flush();
        if (store.hasPendingChanges()) {
            if (!mayFail) {
                _exit(11);
            }
            continue;
        }
        writeInt(reportFd, k);
        if (reopenEvery > 0 && n % reopenEvery == 0) {
            store.close();
            openOrExit(store, folder);
            if (mayFail) {
                k = store.getIntegerForKey("k", 0); // values a close could not keep are gone
            } else if (store.getIntegerForKey("k", 0) != k) {
                _exit(13);
            }
        }
    }
    _exit(12);
}

// Spoils the store as a disk or another program might, in one of two ways.
void damage(const std::filesystem::path& file, int how)
{
    if (how % 2 == 0) {
        std::filesystem::resize_file(file, 4096 + 1000); // cut mid-page
    } else {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.write(std::string(100, 'x').data(), 100); // the header
    }
}

struct KillRun {
    int rounds;
    int maxDelayUs;
    int reopenEvery;
    int damageEvery; // 0: never
    // Two rounds in three start with the file locked by another program or
    // (where a small disk can be mounted) on a full disk, freed while the
    // writer runs.
    bool obstacles = false;
};

enum class Obstacle { None, Lock, FullDisk };

// Another program that holds the store's file until told to let go.
class Locker {
public:
    explicit Locker(const std::string& file)
    {
        int ready[2];
        if (pipe(ready) != 0 || pipe(m_Release) != 0) {
            return;
        }
        m_Pid = fork();
        if (m_Pid == 0) {
            sqlite3* db = nullptr;
            char byte = 0;
            const bool held =
                sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM kv;", nullptr,
                             nullptr, nullptr) == SQLITE_OK;
            byte = held ? 1 : 0;
            (void)!write(ready[1], &byte, 1);
            (void)!read(m_Release[0], &byte, 1);
            _exit(0); // the kernel drops the locks
        }
        char byte = 0;
        m_Held = m_Pid > 0 && read(ready[0], &byte, 1) == 1 && byte == 1;
        close(ready[0]);
        close(ready[1]);
    }
    ~Locker() { release(); }
    Locker(const Locker&) = delete;
    Locker& operator=(const Locker&) = delete;

    bool held() const { return m_Held; }
    void release()
    {
        if (m_Pid <= 0) {
            return;
        }
        const char byte = 0;
        (void)!write(m_Release[1], &byte, 1);
        waitpid(m_Pid, nullptr, 0);
        close(m_Release[0]);
        close(m_Release[1]);
        m_Pid = -1;
    }

private:
    pid_t m_Pid = -1;
    int m_Release[2] = {-1, -1};
    bool m_Held = false;
};

// Starts a writer, kills it at a random moment, and checks what the store
// then holds, round after round.
void killRepeatedly(const KillRun& run)
{
    IoTest::TempFolder temp;
    std::unique_ptr<IoTest::SmallDisk> disk;
    if (run.obstacles) {
        disk = std::make_unique<IoTest::SmallDisk>("16m");
        if (!disk->mounted()) {
            std::printf("only locks: %s\n", disk->skipReason().c_str());
        }
    }
    const bool onSmallDisk = disk != nullptr && disk->mounted();
    const std::filesystem::path folderPath = onSmallDisk ? std::filesystem::path(disk->str()) / "saves" : temp.path();
    std::filesystem::create_directories(folderPath);
    const std::string folder = folderPath.string();
    const std::filesystem::path file = folderPath / "UserDefault.sqlite";
    UserDefault& store = UserDefault::getInstance();
    store.close(); // no connection may cross fork()
    void* shared = mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    g_Phase = static_cast<volatile int*>(shared);
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> delayUs(0, run.maxDelayUs);

    int onDisk = 0;
    int killedAfterCommit = 0;
    int killedBeforeAnyFlush = 0;
    int damaged = 0;
    int killsIn[PhaseCount] = {};
    int obstructed[3] = {};
    const auto started = std::chrono::steady_clock::now();
    for (int round = 0; round < run.rounds && !testing::Test::HasFailure(); ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        const bool spoil = run.damageEvery > 0 && round % run.damageEvery == run.damageEvery - 1 && onDisk > 0;
        if (spoil) {
            damage(file, damaged++);
        }
        Obstacle obstacle = Obstacle::None;
        if (run.obstacles && onDisk > 0 && round % 3 != 0) {
            obstacle = round % 3 == 2 && onSmallDisk ? Obstacle::FullDisk : Obstacle::Lock;
        }
        std::unique_ptr<Locker> locker;
        if (obstacle == Obstacle::Lock) {
            locker = std::make_unique<Locker>(file.string());
            ASSERT_TRUE(locker->held());
        } else if (obstacle == Obstacle::FullDisk) {
            disk->fill();
        }
        ++obstructed[static_cast<int>(obstacle)];
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        *g_Phase = PhaseOpening;
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            runWriter(folder, fds[1], run.reopenEvery, run.obstacles);
        }
        close(fds[1]);

        int32_t start = -1;
        const bool ready = readInt(fds[0], start);
        if (ready && obstacle != Obstacle::None) {
            std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng) / 2));
        }
        if (locker) {
            locker->release();
        }
        if (obstacle == Obstacle::FullDisk) {
            disk->drain();
        }
        if (ready) {
            std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        }
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ++killsIn[*g_Phase];
        int32_t reported = start;
        int32_t attempted = start;
        for (int32_t next = 0; readInt(fds[0], next);) {
            if (next < 0) {
                attempted = std::max(attempted, -next);
            } else {
                reported = next;
            }
        }
        close(fds[0]);

        ASSERT_TRUE(ready) << "the writer died before opening the store, status " << status;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer ended by itself, exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        // After damage the writer starts from the backup, which the last
        // check below took of the same state.
        EXPECT_EQ(start, onDisk) << "the writer did not start from the last state on disk"
                                 << (spoil ? " (nor from the backup)" : "");

        ASSERT_TRUE(store.openFolder(folder));
        const int k = store.getIntegerForKey("k", 0);
        // A returned flush is on disk; at most the one being written when the
        // kill came may have landed as well (after failed ones, the newest).
        EXPECT_TRUE(k == reported || (k > reported && k <= attempted))
            << "k " << k << ", last reported " << reported << ", last attempted " << attempted;
        EXPECT_TRUE(holdsFlush(store, k));
        store.close();

        killedAfterCommit += k == reported + 1 ? 1 : 0;
        killedBeforeAnyFlush += k == start ? 1 : 0;
        onDisk = k;
    }
    size_t aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folderPath)) {
        aside += entry.path().filename().string().starts_with("UserDefault.damaged-") &&
                 entry.path().extension() == ".sqlite";
    }
    EXPECT_EQ(aside, static_cast<size_t>(damaged)) << "every damaged store is kept aside";
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%d kills in %.2f s (%d while opening, %d while flushing), %d damaged stores: %d flushes on disk, "
                "%d rounds killed before their first flush, %d after a commit but before its report; "
                "%d rounds started locked, %d on a full disk\n",
                run.rounds, seconds, killsIn[PhaseOpening], killsIn[PhaseFlushing], damaged, onDisk,
                killedBeforeAnyFlush, killedAfterCommit, obstructed[static_cast<int>(Obstacle::Lock)],
                obstructed[static_cast<int>(Obstacle::FullDisk)]);
    // Guards against a test that only ever kills a child that has not flushed yet.
    EXPECT_GE(onDisk, run.rounds / 10) << "too few flushes completed to exercise the kills";
    munmap(shared, sizeof(int));
    g_Phase = nullptr;
}

TEST(UserDefaultCrash, EveryKillLeavesExactlyOneCompleteFlush)
{
    killRepeatedly({.rounds = 250, .maxDelayUs = 5000, .reopenEvery = 0, .damageEvery = 0});
}

// Kills during the open (its check, a move aside, a restore, the backup) as
// well as during flushes, with the store damaged every few rounds.
TEST(UserDefaultCrash, KillsWhileOpeningCheckingAndBackingUpNeverLeaveNothing)
{
    killRepeatedly({.rounds = 200, .maxDelayUs = 40000, .reopenEvery = 2, .damageEvery = 5});
}

// Kills while the file is held by another program or the disk is full at
// start, and while either passes: nothing is moved aside, nothing is lost.
TEST(UserDefaultCrash, KillsAfterALockOrAFullDiskAtStartLoseNothing)
{
    killRepeatedly({.rounds = 150, .maxDelayUs = 20000, .reopenEvery = 3, .damageEvery = 0, .obstacles = true});
}

} // namespace
