#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One played stage as a file: what it was played on, where it started,
// every frame's step and the input the game received, and the result the
// player's build saw. Little-endian binary; see "Replay files" in the README.
namespace Replay {

constexpr uint16_t FormatVersion = 1;

enum class EventKind : uint8_t {
    TouchBegan = 0,
    TouchMoved = 1,
    TouchEnded = 2,
    TouchCancelled = 3,
    KeyPressed = 4,
    KeyReleased = 5,
    Background = 6,
    Foreground = 7,
};
constexpr uint8_t EventKindCount = 8;

// Delivered before the frame it belongs to. Positions in design units.
struct Event {
    EventKind kind = EventKind::TouchBegan;
    // Touch id, key code, or for Background whether the trip paused play.
    uint8_t id = 0;
    float x = 0.0f;
    float y = 0.0f;

    bool operator==(const Event&) const = default;
};

struct Frame {
    float dt = 0.0f;
    std::vector<Event> events;

    bool operator==(const Frame&) const = default;
};

enum class Outcome : uint8_t { Unfinished = 0, Won = 1, Lost = 2, GaveUp = 3 };

struct Result {
    Outcome outcome = Outcome::Unfinished;
    uint8_t stars = 0;
    int32_t coins = 0;
    // Play time; on the unlimited stage the time survived.
    uint32_t timeMs = 0;
    // Opponents beaten, or on the unlimited stage the time survived.
    uint32_t score = 0;
    // The frame the run ended on, and a digest of the play state then.
    uint32_t endFrame = 0;
    uint64_t stateDigest = 0;

    bool operator==(const Result&) const = default;
};

// What play reads from the player's status when a stage starts.
struct StartState {
    uint8_t hearts = 0;
    int32_t coins = 0;
    uint16_t activeBuffs = 0; // bit per Buff::Type
    bool tipsShown = false;

    bool operator==(const StartState&) const = default;
};

struct File {
    uint16_t version = FormatVersion;
    std::string gameVersion;
    uint64_t dataHash = 0;
    std::string language;
    uint16_t stage = 0;
    uint8_t speed = 0; // SpeedMode
    uint32_t seed = 0;
    StartState start;
    Result result;
    std::vector<Frame> frames;

    bool operator==(const File&) const = default;
};

std::string encode(const File& file);
// The file, or nothing with the reason in `error` (damaged, truncated,
// another format, a newer version).
std::optional<File> decode(std::string_view bytes, std::string& error);

const char* outcomeName(Outcome outcome);

// A float's bits and back (std::bit_cast is missing from the web's library).
uint32_t floatBits(float value);
float bitsFloat(uint32_t bits);

} // namespace Replay
