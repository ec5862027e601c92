#pragma once

#include "Autoplay.h"
#include "Input.h"
#include "LogWatch.h"
#include "Screen.h"
#include "Stepper.h"

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace autoplay {

// One random event of the monkey, and how many frames pass after it.
struct MonkeyEvent {
    enum class Kind { TapAnywhere, TapButton, Swipe, LongPress, Back, Background, Count };

    Kind kind = Kind::TapAnywhere;
    Gesture gesture;
    // Background: frames spent in the background before coming back.
    int awayFrames = 0;
    int pauseFrames = 0;
};

const char* eventName(MonkeyEvent::Kind kind);

// Draws the monkey's events from its own generator, so a seed gives the same
// events on every machine. Taps land anywhere on the screen or on one of the
// buttons it can see; swipes go any way and any length.
class EventMaker {
public:
    explicit EventMaker(uint32_t seed) : m_Random(seed) {}

    // `buttons` are the centres of the buttons on the screen now; `inPlay`
    // says a stage is running.
    MonkeyEvent next(const std::vector<engine::Vec2>& buttons, float frameTime, bool inPlay = false);
    // A whole number in [low, high].
    int uniform(int low, int high);
    float uniform(float low, float high);

private:
    engine::Vec2 anywhere();

    std::mt19937 m_Random;
};

// Plays random events on whatever screen is up and watches the game for
// faults. The game must already run; the monkey steps it.
class Monkey {
public:
    explicit Monkey(const MonkeyOptions& options);
    int run();

private:
    void frame();
    void frames(int count);
    void note(Screen screen);
    // Plays one event and the pause after it.
    void play(const MonkeyEvent& event);
    // Every way out it can see, one after the other; true when one led somewhere.
    bool probe();
    std::string fault() const;
    int fail(int index, const std::string& why);
    void report(const char* verdict, int events);

    MonkeyOptions m_Options;
    Stepper m_Stepper;
    DirectorInput m_Input;
    Finger m_Finger;
    LogWatch m_Log;
    EventMaker m_Maker;

    double m_Now = 0.0;
    Screen m_Screen = Screen::Unknown;
    // A new scene counts as leading somewhere even when it looks the same.
    const engine::Scene* m_Scene = nullptr;
    double m_ScreenSince = 0.0;
    std::array<int, ScreenCount> m_EventsOn{};
    std::array<bool, ScreenCount> m_Seen{};
    std::array<int, static_cast<size_t>(MonkeyEvent::Kind::Count)> m_Kinds{};
    int m_Relaunches = 0;
    std::string m_GameGone;
};

} // namespace autoplay
