// The replay file's reader: what it writes it reads back whole, and any
// other bytes are refused with a reason, never a crash.
#include "Replay/ReplayFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A file that puts a value in each part of the format: quiet frames, a changed and a repeated step
// time, two events in one frame, and a coordinate below zero. The damage test counts byte offsets
// from its two texts and its first frame, so a change to those moves the offsets.
Replay::File sampleFile()
{
    Replay::File file;
    file.gameVersion = "0.1.0";
    file.dataHash = 0x0123456789abcdefULL;
    file.language = "ja";
    file.stage = 25;
    file.speed = 2;
    file.seed = 0xdeadbeef;
    file.start = {2, 1234, 0x41, true};
    file.result = {Replay::Outcome::Won, 3, 456, 118661, 101, 6, 0xfeedfacecafef00dULL};
    const float step = 1.0f / 60.0f;
    file.frames = {
        {step, {}},
        {step, {{Replay::EventKind::TouchBegan, 0, 160.5f, 400.25f}}},
        {step, {}},
        {0.0213f,
         {{Replay::EventKind::TouchMoved, 0, 200.0f, 400.0f}, {Replay::EventKind::TouchEnded, 0, 380.0f, 401.0f}}},
        {0.0213f, {{Replay::EventKind::KeyReleased, 6, 0, 0}, {Replay::EventKind::Background, 0, 0, 0}}},
        {step, {{Replay::EventKind::Foreground, 0, 0, 0}, {Replay::EventKind::TouchCancelled, 1, -3.0f, 1136.0f}}},
    };
    return file;
}

TEST(ReplayFile, WhatIsWrittenReadsBackWhole)
{
    const Replay::File file = sampleFile();
    std::string error;
    const auto read = Replay::decode(Replay::encode(file), error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(*read, file);
}

TEST(ReplayFile, QuietFramesCostAlmostNothing)
{
    Replay::File file = sampleFile();
    // Two minutes at 60 frames a second. Even one byte a frame would make 7200 bytes, so equal
    // quiet frames have to be stored together to stay under 100.
    file.frames.assign(7200, Replay::Frame{1.0f / 60.0f, {}});
    EXPECT_LT(Replay::encode(file).size(), 100u);
    std::string error;
    const auto read = Replay::decode(Replay::encode(file), error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->frames.size(), 7200u);
}

TEST(ReplayFile, EveryTruncationIsRefused)
{
    const std::string bytes = Replay::encode(sampleFile());
    // Stops one byte short of the whole file. A cut that falls exactly between two frames must be
    // refused too, so the reader cannot take the end of the bytes for the end of the replay.
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::string error;
        EXPECT_FALSE(Replay::decode(std::string_view(bytes).substr(0, n), error)) << n << " bytes";
        EXPECT_FALSE(error.empty()) << n << " bytes";
    }
}

TEST(ReplayFile, DamagedOrForeignBytesAreRefusedWithAReason)
{
    const std::string good = Replay::encode(sampleFile());
    // Offsets: magic 0, version 4, version text 6 (length then "0.1.0"), hash 12, language 20...
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    auto with = [&good](size_t at, char value) {
        std::string b = good;
        b[at] = value;
        return b;
    };
    // The fields before the result, 38 bytes for the sample: "0.1.0" takes 6 and "ja" takes 3 with
    // their length bytes.
    const size_t header = 4 + 2 + 6 + 8 + 3 + 2 + 1 + 4 + 1 + 4 + 2 + 1;
    const size_t resultAt = header;
    // 31 bytes further on, at 69; the first frame's step time follows in bytes 70 to 73.
    const size_t firstFlagsAt = header + 1 + 1 + 4 + 4 + 4 + 4 + 8 + 4 + 1;
    std::string nanStep = good;
    const uint32_t nan = Replay::floatBits(std::numeric_limits<float>::quiet_NaN());
    for (size_t i = 0; i < 4; ++i) {
        // Low byte first, as the file stores it: the bits 0x7fc00000 go in as 00 00 c0 7f.
        nanStep[firstFlagsAt + 1 + i] = static_cast<char>(nan >> (8 * i));
    }
    // Each case must be stopped by its own check, so the reason is compared and not just the
    // refusal.
    const Case cases[] = {
        {"empty", "", "not a replay file"},
        {"another file", "\x89PNG\r\n\x1a\n0000000000", "not a replay file"},
        {"a newer format", with(4, 2), "replay format 2"},
        {"an outcome past the last", with(resultAt, 9), "damaged header"},
        {"unknown frame flags", with(firstFlagsAt, 0x40), "damaged frame flags"},
        {"a step time that is not a number", nanStep, "damaged step time"},
        {"bytes after the end", good + "x", "bytes after the last frame"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Replay::decode(c.bytes, error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

} // namespace
