// The verifier as the server links it: a library call on the bytes, in a
// process that never made a GL context, a window or an audio device.
#include "Replay/Verifier.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Plays recorded runs from disk through Replay::verifyReplay and checks for a match, a mismatch or
// a bad file. One test passes the stored bytes on unchanged, while the other two decode them,
// alter one field, encode again and verify the result. The fixture skips the tests when the build
// directory holds no generated assets, because each verification is given that directory.
std::string kept(const char* name)
{
    std::ifstream in(std::filesystem::path(KESTOMAR_REPLAY_RUNS) / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Verifier : public testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(std::filesystem::path(KESTOMAR_BUILD_DIR) / "res" / "game" / "ingame.plist")) {
            GTEST_SKIP() << "no generated asset tree in " << KESTOMAR_BUILD_DIR;
        }
    }
};

TEST_F(Verifier, RunsVerifyOneAfterAnotherInOneProcess)
{
    // The first name comes back at the end, so anything the runs in between leave behind in the
    // process would show as a different result.
    for (const char* name :
         {"player-stage5-boss.ksr", "monkey-3.ksr", "player-stage26-unlimited.ksr", "player-stage5-boss.ksr"}) {
        const Replay::Verification v = Replay::verifyReplay(kept(name), KESTOMAR_BUILD_DIR);
        EXPECT_EQ(v.status, Replay::Verification::Status::Match) << name << ": " << v.message;
        EXPECT_EQ(v.replayed, v.file.result) << name;
    }
}

TEST_F(Verifier, ATamperedClaimIsAMismatchThatSaysWhat)
{
    std::string error;
    auto file = Replay::decode(kept("player-stage5-boss.ksr"), error);
    ASSERT_TRUE(file) << error;
    // Only the claimed time drops by one second. The rest of the file is untouched, so the replay
    // still ends at the old time and the two disagree.
    file->result.timeMs -= 1000;
    const Replay::Verification v = Replay::verifyReplay(Replay::encode(*file), KESTOMAR_BUILD_DIR);
    EXPECT_EQ(v.status, Replay::Verification::Status::Mismatch);
    EXPECT_NE(v.message.find("time"), std::string::npos) << v.message;
}

TEST_F(Verifier, AFileItCannotPlayIsABadFileWithTheReason)
{
    std::string error;
    auto file = Replay::decode(kept("player-stage5-boss.ksr"), error);
    ASSERT_TRUE(file) << error;
    struct Case {
        const char* name;
        void (*change)(Replay::File&);
        const char* reason;
    };
    const Case cases[] = {
        {"another data hash", [](Replay::File& f) { f.dataHash += 1; }, "recorded on other game data"},
        {"no such stage", [](Replay::File& f) { f.stage = 99; }, "no stage 99"},
        {"an unknown language", [](Replay::File& f) { f.language = "xx"; }, "unknown language"},
        {"no result", [](Replay::File& f) { f.result.outcome = Replay::Outcome::Unfinished; }, "no result"},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy, so the reason found belongs to its own change.
        Replay::File changed = *file;
        c.change(changed);
        const Replay::Verification v = Replay::verifyReplay(Replay::encode(changed), KESTOMAR_BUILD_DIR);
        EXPECT_EQ(v.status, Replay::Verification::Status::BadFile) << c.name;
        EXPECT_NE(v.message.find(c.reason), std::string::npos) << c.name << ": " << v.message;
    }
}

} // namespace
