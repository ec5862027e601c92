#pragma once

#include "Autoplay.h"
#include "Input.h"
#include "LogWatch.h"
#include "Opponents.h"
#include "PlayPolicy.h"
#include "Screen.h"
#include "Stepper.h"

#include "Manager/SpeedMode.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace autoplay {

// The campaign as a player plays it: one task per stage, taken in order on
// the stage list, each attempt played to its end and retried in place when
// lost. It reads only the screen and acts only through the finger and the
// Back key. Lives for one run of the program; the game must already run.
class Autoplayer {
public:
    struct Task {
        int stage = 0;
        SpeedMode speed = Speed1x;
        // The unlimited stage: played for a while, then let go.
        bool timed = false;
    };

    explicit Autoplayer(const AutoplayOptions& options);
    int run();
    // run() in pieces, for a host whose frames come from outside: begin()
    // once, then advance() once a frame; each gives the exit status once the
    // run is over.
    std::optional<int> begin();
    std::optional<int> advance();

    // The stages in the order they are played.
    static std::vector<Task> campaign(int until, int from = 1);

private:
    enum class Outcome { Running, Done, Failed, NoGame };

    struct Attempt {
        int stage = 0;
        SpeedMode speed = Speed1x;
        double startedAt = -1.0;
        bool letGo = false;
    };

    // False when the frame hook ends the run.
    bool frame();
    Outcome step();
    Outcome fail(const std::string& why);
    void enter(Screen screen);
    float stuckLimit(Screen screen) const;

    Outcome onAreaPage();
    Outcome onBuffPage();
    Outcome onSpeedModeTip();
    Outcome onPlayTips();
    Outcome onPlaying();
    Outcome onPaused();
    Outcome onGameOver();
    Outcome onVictory();
    Outcome onEnding();
    Outcome onNotice();
    Outcome onStart();
    Outcome leaveByBack();

    // A menu gesture, after a player's look at the screen.
    bool menuTap(const engine::Vec2& at);
    bool menuBack();
    bool menuReady() const;
    void printAttempt(const char* result, const std::string& detail, int coins);
    int finish();
    const Task* currentTask() const;

    AutoplayOptions m_Options;
    Stepper m_Stepper;
    DirectorInput m_Input;
    Finger m_Finger;
    LogWatch m_Log;
    LookBook m_Looks;
    PlayPolicy m_Policy;
    std::vector<Task> m_Tasks;
    size_t m_TaskIndex = 0;

    double m_Now = 0.0; // the stepper's clock, read at the start of each step
    Screen m_Screen = Screen::Unknown;
    double m_ScreenSince = 0.0;
    double m_NextMenuAction = 0.0;
    std::chrono::steady_clock::time_point m_WallStart;

    Attempt m_Attempt;
    int m_AttemptsAtTask = 0;
    int m_SpeedPresses = 0;
    int m_ArrowPresses = 0;
    int m_StartVisits = 0;
    bool m_CheckedFreshSave = false;
    bool m_EndingSeen = false;
    bool m_EndingReleased = false;
    float m_EndingLastY = 0.0f;
    double m_EndingStillSince = 0.0;

    int m_Lost = 0;
    int m_Attempts = 0;
    double m_PlayTime = 0.0;
};

} // namespace autoplay
