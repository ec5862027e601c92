// The `kestomar` program itself, run as a player runs it: what reaches
// standard error without --verbose when saves or assets let it down.
#include "TestFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string errors;
    std::string output;
    // The program's own peak resident memory.
    long peakKiB = 0;
};

class ProgramTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_Dir = testsupport::freshTestFolder("kestomar-program");
        fs::create_directories(m_Dir / "saves");
        if (!fs::exists(fs::path(KESTOMAR_BUILD_DIR) / "res" / "game" / "ingame.plist")) {
            GTEST_SKIP() << "no generated asset tree in " << KESTOMAR_BUILD_DIR;
        }
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(m_Dir, ec);
    }

    // Runs the program headless; its output is kept. The driver draws on the
    // calling thread unless `driverThreads` asks for its own.
    Outcome run(const std::string& arguments, int driverThreads = 0) const
    {
        const fs::path errors = m_Dir / "stderr.txt";
        const fs::path output = m_Dir / "stdout.txt";
        // exec: the shell becomes the program, so its resource use is the program's.
        const std::string command = "exec env LP_NUM_THREADS=" + std::to_string(driverThreads) +
                                    " SDL_AUDIODRIVER=dummy '" + std::string(KESTOMAR_PROGRAM) +
                                    "' --headless --save-dir '" + saves() + "' " + arguments + " >'" + output.string() +
                                    "' 2>'" + errors.string() + "'";
        Outcome result;
        const pid_t child = fork();
        if (child == 0) {
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        if (child > 0 && wait4(child, &status, 0, &usage) == child) {
            result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            result.peakKiB = usage.ru_maxrss;
        }
        std::ifstream in(errors);
        result.errors.assign(std::istreambuf_iterator<char>(in), {});
        std::ifstream out(output);
        result.output.assign(std::istreambuf_iterator<char>(out), {});
        return result;
    }
    std::string saves() const { return (m_Dir / "saves").string(); }

    // Runs the program headless without --save-dir, from a folder of its own,
    // with the environment changed by `environment` (env's arguments).
    Outcome runWithoutSaveDir(const std::string& environment, const std::string& arguments) const
    {
        const fs::path errors = m_Dir / "stderr.txt";
        fs::create_directories(m_Dir / "cwd");
        const std::string command = "cd '" + (m_Dir / "cwd").string() + "' && exec env " + environment +
                                    " LP_NUM_THREADS=0 SDL_AUDIODRIVER=dummy '" + std::string(KESTOMAR_PROGRAM) +
                                    "' --headless " + arguments + " >/dev/null 2>'" + errors.string() + "'";
        const int status = std::system(command.c_str());
        Outcome result;
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(errors);
        result.errors.assign(std::istreambuf_iterator<char>(in), {});
        return result;
    }

    fs::path m_Dir;
};

TEST_F(ProgramTest, ADamagedSaveIsReportedOnStandardErrorWithoutVerbose)
{
    std::ofstream(m_Dir / "saves" / "UserDefault.sqlite", std::ios::binary) << std::string(4096, 'x');
    const Outcome r = run("--frames 5");
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(r.errors.find("[E] UserDefault: The saved progress in " + saves() + " could not be used"),
              std::string::npos)
        << r.errors;
    EXPECT_EQ(r.errors.find("[D]"), std::string::npos) << "no debug lines without --verbose";
}

TEST_F(ProgramTest, FramesStopTheBuiltInPlayerAndSaySo)
{
    // The first stage takes about 2,900 frames, so stopping after 120 ends before any result.
    const Outcome r = run("--autoplay --frames 120");
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(r.output.find("autoplay: stopped after 120 frames"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(" won "), std::string::npos) << r.output;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif

TEST_F(ProgramTest, DrawingEveryFrameHeadlessKeepsMemoryBounded)
{
    if (Sanitized) {
        GTEST_SKIP() << "the sanitizers' own memory and the driver's threads under them say nothing here";
    }
    // Frames drawn and never handed on piled up in the threaded driver,
    // about half a MiB each.
    const Outcome shortRun = run("--autoplay --autoplay-draw-every 1 --frames 200", 2);
    const Outcome longRun = run("--autoplay --autoplay-draw-every 1 --frames 1400", 2);
    ASSERT_EQ(shortRun.status, 0) << shortRun.errors;
    ASSERT_EQ(longRun.status, 0) << longRun.errors;
    EXPECT_LT(longRun.peakKiB - shortRun.peakKiB, 150 * 1024)
        << "peak " << shortRun.peakKiB << " KiB after 200 frames, " << longRun.peakKiB << " KiB after 1400";
}

TEST_F(ProgramTest, ADamagedSheetIsReportedOnStandardErrorWithoutVerbose)
{
    // The generated tree, linked file by file, with the start screen's sheet spoilt.
    const fs::path res = fs::path(KESTOMAR_BUILD_DIR) / "res";
    for (const auto& entry : fs::recursive_directory_iterator(res)) {
        const fs::path target = m_Dir / "root" / "res" / fs::relative(entry.path(), res);
        if (entry.is_directory()) {
            fs::create_directories(target);
        } else {
            fs::create_symlink(entry.path(), target);
        }
    }
    const fs::path sheet = m_Dir / "root" / "res" / "start" / "en" / "main.plist";
    ASSERT_TRUE(fs::is_symlink(sheet)) << "the start screen's sheet moved";
    fs::remove(sheet);
    std::ofstream(sheet) << "<plist><dict><key>frames</key>";
    const Outcome r = run("--frames 5 --lang en --res '" + (m_Dir / "root").string() + "'");
    EXPECT_NE(r.errors.find("[E] SpriteFrameCache: sheet [res/start/en/main.plist] is not XML"), std::string::npos)
        << r.errors;
}

TEST_F(ProgramTest, ASecondCopyOnTheSameSaveFolderIsRefusedInOneLine)
{
    const pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        const std::string saveDir = saves();
        execl(KESTOMAR_PROGRAM, KESTOMAR_PROGRAM, "--headless", "--frames", "100000000", "--save-dir", saveDir.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // The first copy holds the folder once its store has written the backup.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(m_Dir / "saves" / "UserDefault.backup.sqlite") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const Outcome r = run("--frames 5");
    kill(first, SIGTERM);
    waitpid(first, nullptr, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, "kestomar: the save folder " + saves() +
                            " is in use by another copy of the game; close it, or pass --save-dir with another "
                            "folder\n");
}

} // namespace

// A machine without a sound card: the audio library's probing stays off the
// screen and one line says the game runs silent.
// Without a data folder the saves must not land silently in the folder the
// game was started from, where the next start from elsewhere would not look.
TEST_F(ProgramTest, WithoutADataFolderThePlayerHearsThatNothingIsKept)
{
    std::ofstream(m_Dir / "a-file") << "x";
    const struct {
        const char* what;
        std::string environment;
    } cases[] = {
        {"no HOME", "-u HOME -u XDG_DATA_HOME"},
        {"a data folder that cannot be made", "XDG_DATA_HOME='" + (m_Dir / "a-file").string() + "/data'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = runWithoutSaveDir(c.environment, "--frames 5");
        EXPECT_EQ(outcome.status, 0) << outcome.errors;
        EXPECT_NE(outcome.errors.find("progress cannot be saved: no folder for saves was found"), std::string::npos)
            << outcome.errors;
        EXPECT_NE(outcome.errors.find("--save-dir DIR"), std::string::npos) << outcome.errors;
        EXPECT_TRUE(fs::is_empty(m_Dir / "cwd")) << "nothing written where the game was started";
    }
}

// Another program holding the save at start: the game plays on, leaves the
// file in place, and the progress it could not keep at exit fails the run.
TEST_F(ProgramTest, ProgressLostAtExitFailsTheRun)
{
    Outcome first = run("--autoplay-until 1");
    ASSERT_EQ(first.status, 0) << first.errors;
    // Another program's lock, held in this process: the program is one of its own.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((fs::path(saves()) / "UserDefault.sqlite").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM kv;", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    const Outcome locked = run("--autoplay-from 2 --autoplay-until 2");
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(locked.status, 1) << locked.errors;
    EXPECT_NE(locked.errors.find("cannot be opened now (database is locked)"), std::string::npos) << locked.errors;
    EXPECT_NE(locked.errors.find("progress cannot be saved"), std::string::npos) << locked.errors;
    for (const auto& entry : fs::directory_iterator(saves())) {
        EXPECT_FALSE(entry.path().filename().string().starts_with("UserDefault.damaged-")) << entry.path();
    }
}

TEST_F(ProgramTest, WithoutASoundDeviceOneLineSaysSoAndTheAudioLibraryIsQuiet)
{
    const fs::path errors = m_Dir / "stderr.txt";
    // An empty ALSA configuration has no device at all; SIGTERM closes the window as a player would.
    // NOTE: ALSA, which SDL loads and unloads again, leaks its configuration
    // when it finds no device; leak checks of our own code run elsewhere.
    const std::string command = "env LP_NUM_THREADS=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=alsa "
                                "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" "
                                "ALSA_CONFIG_PATH=/dev/null timeout --preserve-status -s TERM 3 '" +
                                std::string(KESTOMAR_PROGRAM) + "' --lang en --save-dir '" + saves() +
                                "' >/dev/null 2>'" + errors.string() + "'";
    const int status = std::system(command.c_str());
    std::ifstream in(errors);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "closed by SIGTERM, the program ends normally: " << text;
    EXPECT_EQ(text, "no audio device: playing without sound\n");
}
