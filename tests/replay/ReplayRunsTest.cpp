// Runs recorded by this build's program (the built-in player and the
// monkey) verify with `kestomar --verify`; so do the runs kept in runs/,
// recorded by a debug build, on every build; a tampered file does not.
#include "Replay/ReplayFile.h"
#include "TestFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A status of -1 means that the shell itself did not exit normally, so it cannot be mistaken for
// one of the program's own.
struct ProgramRun {
    int status = -1;
    std::string output;
};

// A file that cannot be opened reads as an empty string, which the replay reader then refuses with
// a reason.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class ReplayRuns : public testing::Test {
protected:
    void SetUp() override
    {
        // Made before the skip, because TearDown runs for a skipped test too and removes this
        // folder.
        m_Dir = testsupport::freshTestFolder("kestomar-replay");
        if (!fs::exists(fs::path(KESTOMAR_BUILD_DIR) / "res" / "game" / "ingame.plist")) {
            GTEST_SKIP() << "no generated asset tree in " << KESTOMAR_BUILD_DIR;
        }
    }
    void TearDown() override
    {
        std::error_code ec;
        // The error code form does not throw, so a folder that cannot be removed does not fail a
        // test that has passed.
        fs::remove_all(m_Dir, ec);
    }

    // The program with stdout and stderr together.
    ProgramRun program(const std::string& arguments) const
    {
        const fs::path out = m_Dir / "output.txt";
        // The dummy driver lets the program run without a sound device, and LP_NUM_THREADS=0 keeps
        // Mesa's software renderer from starting threads of its own. Each run overwrites
        // output.txt, so the text returned belongs to this run.
        const std::string command = "SDL_AUDIODRIVER=dummy LP_NUM_THREADS=0 '" + std::string(KESTOMAR_PROGRAM) + "' " +
                                    arguments + " >'" + out.string() + "' 2>&1";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(out)};
    }

    // Plays headless into a fresh save; the replays it kept, oldest first.
    std::vector<fs::path> record(const std::string& name, const std::string& arguments) const
    {
        const fs::path saves = m_Dir / name;
        fs::create_directories(saves);
        const ProgramRun run = program("--headless --save-dir '" + saves.string() + "' " + arguments);
        // GoogleTest's ASSERT macros need a function that returns void, so a failed run is noted
        // here and the caller still gets whatever files there are.
        EXPECT_EQ(run.status, 0) << run.output;
        std::vector<fs::path> files;
        if (fs::is_directory(saves / "replays")) {
            for (const auto& entry : fs::directory_iterator(saves / "replays")) {
                files.push_back(entry.path());
            }
        }
        // A directory is listed in no set order; the file names supply it.
        std::sort(files.begin(), files.end());
        return files;
    }

    // The exit status tells the outcomes apart: 0 when the replay gives the recorded result, 1
    // when it gives another, 2 when the file cannot be replayed here at all.
    ProgramRun verify(const fs::path& file) const { return program("--verify '" + file.string() + "'"); }

    fs::path m_Dir;
};

// An empty stage list asks for no stage in particular but still for at least one run, since random
// input cannot promise which stages it reaches.
struct Recording {
    const char* name;
    const char* arguments;
    // Stages whose runs must be among those kept.
    std::vector<int> stages;
};

TEST_F(ReplayRuns, EveryRunThePlayersRecordVerifies)
{
    const Recording recordings[] = {
        // A quiet first stage, the first stages' random kinds and tracks, the first boss.
        {"player-1-to-5", "--autoplay-until 5 --seed 11", {1, 2, 3, 4, 5}},
        // The random kinds and tracks of the late stages.
        {"player-23", "--stage 23 --autoplay-from 23 --autoplay-until 23 --seed 12", {23}},
        // Random input over every screen: lost, given-up and retried stages.
        {"monkey", "--monkey 4000 --seed 5", {}},
    };
    for (const Recording& r : recordings) {
        SCOPED_TRACE(r.name);
        const std::vector<fs::path> files = record(r.name, r.arguments);
        std::vector<int> seen;
        for (const fs::path& file : files) {
            std::string error;
            const auto replay = Replay::decode(readFile(file), error);
            ASSERT_TRUE(replay) << file << ": " << error;
            seen.push_back(replay->stage);
            const ProgramRun run = verify(file);
            EXPECT_EQ(run.status, 0) << file << "\n" << run.output;
            EXPECT_NE(run.output.find("matches the recorded result"), std::string::npos) << run.output;
        }
        // Looks for the wanted stages among those seen, so extra runs or a stage played twice do
        // no harm.
        for (int stage : r.stages) {
            EXPECT_NE(std::find(seen.begin(), seen.end(), stage), seen.end()) << "no run of stage " << stage;
        }
        if (r.stages.empty()) {
            EXPECT_FALSE(files.empty()) << "the monkey played no stage";
        }
    }
}

TEST_F(ReplayRuns, TheKeptRunsVerifyOnThisBuild)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(KESTOMAR_REPLAY_RUNS)) {
        if (entry.path().extension() == ".ksr") {
            files.push_back(entry.path());
        }
    }
    // Without this an empty folder would pass, as the loop below would have nothing to check.
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) {
        const ProgramRun run = verify(file);
        EXPECT_EQ(run.status, 0) << file << "\n" << run.output;
    }
}

TEST_F(ReplayRuns, TamperingFailsVerification)
{
    const std::vector<fs::path> files = record("player", "--autoplay-until 1 --seed 21");
    ASSERT_EQ(files.size(), 1u);
    std::string error;
    const auto original = Replay::decode(readFile(files[0]), error);
    ASSERT_TRUE(original) << error;
    // The untouched file has to verify first; otherwise the failures below would prove nothing
    // about the changes.
    ASSERT_EQ(verify(files[0]).status, 0);

    struct Case {
        const char* name;
        void (*change)(Replay::File&);
        // A plain function pointer is enough because the lambdas capture nothing. Each gets a
        // fresh copy of the original, so the changes do not add up.
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"a tap moved to the other side of the road",
         [](Replay::File& f) {
             for (Replay::Frame& frame : f.frames) {
                 for (Replay::Event& e : frame.events) {
                     if (e.kind == Replay::EventKind::TouchEnded || e.kind == Replay::EventKind::TouchBegan) {
                         // Moves the first touch that begins or ends across the middle at 320 and
                         // leaves the rest alone: 160 becomes 600, and 500 becomes 40.
                         e.x = e.x < 320.0f ? 600.0f : 40.0f;
                         return;
                     }
                 }
             }
         },
         1, "DOES NOT MATCH"},
        {"another seed", [](Replay::File& f) { f.seed ^= 0x5a5a5a5au; }, 1, "DOES NOT MATCH"},
        {"more coins claimed", [](Replay::File& f) { f.result.coins += 1; }, 1, "coins"},
        {"more stars claimed", [](Replay::File& f) { f.result.stars = f.result.stars == 3 ? 2 : 3; }, 1, "stars"},
        {"more hearts at the start", [](Replay::File& f) { f.start.hearts = 9; }, 2, "start state"},
        {"another game's data", [](Replay::File& f) { f.dataHash ^= 1; }, 2, "recorded on other game data"},
    };
    for (const Case& c : cases) {
        Replay::File changed = *original;
        c.change(changed);
        const fs::path file = m_Dir / "tampered.ksr";
        // Encoding the changed replay again gives a well-formed file, so it is the verification
        // that must object and not the reader. The seed, tap and claim cases are replayed and
        // differ, status 1; a wrong start state or data hash is turned down with 2.
        writeFile(file, Replay::encode(changed));
        const ProgramRun run = verify(file);
        EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.name << "\n" << run.output;
    }

    // A changed byte of the claimed time in the file itself.
    std::string bytes = readFile(files[0]);
    // Adds up the fields before the time, with the real lengths of the two texts. The last three
    // terms are the outcome, the stars and the coins; with "0.1.0" and "ja" the sum is 44.
    const size_t timeAt = 4 + 2 + 1 + original->gameVersion.size() + 8 + 1 + original->language.size() + 2 + 1 + 4 + 1 +
                          4 + 2 + 1 + 1 + 1 + 4;
    // One bit is enough to make the claim false while the file stays readable, which is why the
    // status expected is 1 and not 2.
    bytes[timeAt] ^= 0x01;
    writeFile(m_Dir / "flipped.ksr", bytes);
    EXPECT_EQ(verify(m_Dir / "flipped.ksr").status, 1);

    // Not a replay at all.
    writeFile(m_Dir / "junk.ksr", "junk");
    const ProgramRun junk = verify(m_Dir / "junk.ksr");
    EXPECT_EQ(junk.status, 2);
    EXPECT_NE(junk.output.find("not a replay file"), std::string::npos) << junk.output;
}

} // namespace
