#include "IoTestSupport.h"
#include "engine/io/UserDefault.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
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

void openOrExit(UserDefault& store, const std::string& folder)
{
    *g_Phase = PhaseOpening;
    if (!store.openFolder(folder)) {
        _exit(10);
    }
    *g_Phase = PhaseFlushing;
}

// The child: reports the flush number it starts from, then flushes ever newer
// values and reports each number once its flush has returned. With
// `reopenEvery`, it also closes and opens the store again after that many
// flushes, so kills land in the open, its check and its backup as well.
// Never returns.
[[noreturn]] void runWriter(const std::string& folder, int reportFd, int reopenEvery)
{
    UserDefault& store = UserDefault::getInstance();
    openOrExit(store, folder);
    int k = store.getIntegerForKey("k", 0);
    writeInt(reportFd, k);
    for (int n = 1; n < 1000000; ++n) { // bounded, should the parent never kill it
        setFlush(store, ++k);
        store.flush();
        if (store.hasPendingChanges()) {
            _exit(11);
        }
        writeInt(reportFd, k);
        if (reopenEvery > 0 && n % reopenEvery == 0) {
            store.close();
            openOrExit(store, folder);
            if (store.getIntegerForKey("k", 0) != k) {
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
};

// Starts a writer, kills it at a random moment, and checks what the store
// then holds, round after round.
void killRepeatedly(const KillRun& run)
{
    IoTest::TempFolder folder;
    const std::filesystem::path file = folder.path() / "UserDefault.sqlite";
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
    const auto started = std::chrono::steady_clock::now();
    for (int round = 0; round < run.rounds && !testing::Test::HasFailure(); ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        const bool spoil = run.damageEvery > 0 && round % run.damageEvery == run.damageEvery - 1 && onDisk > 0;
        if (spoil) {
            damage(file, damaged++);
        }
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        *g_Phase = PhaseOpening;
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            runWriter(folder.str(), fds[1], run.reopenEvery);
        }
        close(fds[1]);

        int32_t start = -1;
        const bool ready = readInt(fds[0], start);
        if (ready) {
            std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        }
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ++killsIn[*g_Phase];
        int32_t reported = start;
        for (int32_t next = 0; readInt(fds[0], next);) {
            reported = next;
        }
        close(fds[0]);

        ASSERT_TRUE(ready) << "the writer died before opening the store, status " << status;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer ended by itself, exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        // After damage the writer starts from the backup, which the last
        // check below took of the same state.
        EXPECT_EQ(start, onDisk) << "the writer did not start from the last state on disk"
                                 << (spoil ? " (nor from the backup)" : "");

        ASSERT_TRUE(store.openFolder(folder.str()));
        const int k = store.getIntegerForKey("k", 0);
        // A returned flush is on disk; at most the one being written when the
        // kill came may have landed as well.
        EXPECT_TRUE(k == reported || k == reported + 1) << "k " << k << ", last reported " << reported;
        EXPECT_TRUE(holdsFlush(store, k));
        store.close();

        killedAfterCommit += k == reported + 1 ? 1 : 0;
        killedBeforeAnyFlush += k == start ? 1 : 0;
        onDisk = k;
    }
    size_t aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        aside += entry.path().filename().string().starts_with("UserDefault.damaged-") &&
                 entry.path().extension() == ".sqlite";
    }
    EXPECT_EQ(aside, static_cast<size_t>(damaged)) << "every damaged store is kept aside";
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%d kills in %.2f s (%d while opening, %d while flushing), %d damaged stores: %d flushes on disk, "
                "%d rounds killed before their first flush, %d after a commit but before its report\n",
                run.rounds, seconds, killsIn[PhaseOpening], killsIn[PhaseFlushing], damaged, onDisk,
                killedBeforeAnyFlush, killedAfterCommit);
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

} // namespace
