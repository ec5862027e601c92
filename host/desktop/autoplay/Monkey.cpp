/*
 * Drives the running game with seeded random input and returns 0 for a full run, 1 for a fault or
 * a dead end and 2 when no game is up. run() draws an event from what the screen shows, play()
 * sends it through the finger or the background hooks, and frame() advances the game and hands the
 * screen to note(). note() keeps the current screen, the time it appeared and the relaunch count,
 * on which the stuck check and the report rest. A game that cannot be relaunched sets m_GameGone,
 * which stops the frame loops and becomes the fault.
 */
#include "Monkey.h"

#include "CrashReport.h"

#include "engine/director/Director.h"
#include "engine/ui/Button.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace autoplay {

namespace {

constexpr float ScreenWidth = 640.0f;
constexpr float ScreenHeight = 1136.0f;
// A way out that the probe tries is given this long to lead somewhere.
constexpr int ProbeFrames = 150;
// A long run says how far it has come now and then.
constexpr int ProgressEvery = 50000;

// Limits each axis on its own to 0..639 and 0..1135, so the last whole unit before the far edge is
// the limit.
engine::Vec2 clampToScreen(const engine::Vec2& p)
{
    return {std::clamp(p.x, 0.0f, ScreenWidth - 1.0f), std::clamp(p.y, 0.0f, ScreenHeight - 1.0f)};
}

// The centres are copied out, so the list stays usable after the scene that held the buttons has
// changed.
std::vector<engine::Vec2> buttonCentres()
{
    std::vector<engine::Vec2> centres;
    for (const engine::ui::Button* button : pressableButtons(runningScene())) {
        centres.push_back(centreOf(button));
    }
    return centres;
}

} // namespace

const char* eventName(MonkeyEvent::Kind kind)
{
    switch (kind) {
    case MonkeyEvent::Kind::TapAnywhere:
        return "tap";
    case MonkeyEvent::Kind::TapButton:
        return "button tap";
    case MonkeyEvent::Kind::Swipe:
        return "swipe";
    case MonkeyEvent::Kind::LongPress:
        return "long press";
    case MonkeyEvent::Kind::Back:
        return "back";
    case MonkeyEvent::Kind::Background:
        return "background";
    case MonkeyEvent::Kind::Count:
        // With no default case, a compiler can warn about a kind that was added without a name.
        break;
    }
    return "?";
}

// Needs low <= high. The remainder is taken by hand because the standard fixes the output of
// mt19937 but not that of its distributions, and a seed must give the same numbers everywhere. For
// uniform(0, 99) the span is 100, and a raw draw of 250 gives 50.
int EventMaker::uniform(int low, int high)
{
    const auto span = static_cast<uint32_t>(high - low + 1);
    return low + static_cast<int>(m_Random() % span);
}

float EventMaker::uniform(float low, float high)
{
    // Dividing by 2^32 maps the 32-bit draw to 0 up to just under 1. The cast to float can still
    // round the largest draws up to 1, so `high` itself is a possible result.
    const double unit = static_cast<double>(m_Random()) / 4294967296.0;
    return low + static_cast<float>(unit) * (high - low);
}

engine::Vec2 EventMaker::anywhere()
{
    // Braces evaluate from left to right, so x is drawn before y. As function arguments the order
    // would be open, and a seed could give different points with another compiler.
    return {uniform(0.0f, ScreenWidth - 1.0f), uniform(0.0f, ScreenHeight - 1.0f)};
}

// The number and order of draws are part of what a seed means: adding, dropping or moving one
// changes the events that follow. They also depend on `inPlay` and on whether `buttons` is empty,
// so a replay needs the game to behave the same way.
MonkeyEvent EventMaker::next(const std::vector<engine::Vec2>& buttons, float frameTime, bool inPlay)
{
    // Shares of each kind in percent, in the order of MonkeyEvent::Kind. On
    // the road a player mostly taps and swipes, and rarely pauses: the
    // stage must run long enough to end.
    static constexpr std::array<int, 6> MenuMix{30, 30, 16, 5, 17, 2};
    // Both mixes add up to 100, matching the roll of 0 to 99.
    static constexpr std::array<int, 6> PlayMix{40, 8, 36, 8, 6, 2};
    const std::array<int, 6>& mix = inPlay ? PlayMix : MenuMix;
    int roll = uniform(0, 99);
    size_t kind = 0;
    // Walks through the shares, taking off those passed. A roll of 45 in a menu leaves 15 after
    // the first 30, which is below the second share, so it is a button tap; in play it leaves 5
    // after 40, below 8, and is a button tap too. The bound on `kind` keeps the index inside the
    // mix.
    while (kind + 1 < mix.size() && roll >= mix[kind]) {
        roll -= mix[kind];
        ++kind;
    }
    MonkeyEvent event;
    event.kind = static_cast<MonkeyEvent::Kind>(kind);
    switch (event.kind) {
    case MonkeyEvent::Kind::TapAnywhere:
        event.gesture = Gesture::tap(anywhere(), static_cast<float>(uniform(0, 4)) * frameTime);
        break;
    case MonkeyEvent::Kind::TapButton: {
        const engine::Vec2 jitter{uniform(-8.0f, 8.0f), uniform(-8.0f, 8.0f)};
        // An empty list must not reach the index draw: its span would be 0, and the remainder by
        // zero is undefined.
        const engine::Vec2 at = buttons.empty()
                                    ? anywhere()
                                    : buttons[static_cast<size_t>(uniform(0, static_cast<int>(buttons.size()) - 1))];
        // The jitter can push a button near the edge off the screen, hence the clamp. The hold
        // lasts 0 to 4 frames.
        event.gesture = Gesture::tap(clampToScreen(at + jitter), static_cast<float>(uniform(0, 4)) * frameTime);
        break;
    }
    case MonkeyEvent::Kind::Swipe: {
        const engine::Vec2 from = anywhere();
        const float angle = uniform(0.0f, 6.2831853f);
        const float length = uniform(10.0f, 500.0f);
        // The end point is clamped per axis, so a swipe near an edge can come out shorter or at
        // another angle than drawn: from x = 600, 500 units to the right end at 639.
        const engine::Vec2 to = clampToScreen(from + engine::Vec2{std::cos(angle), std::sin(angle)} * length);
        event.gesture = Gesture::swipe(from, to, static_cast<float>(uniform(1, 20)) * frameTime);
        break;
    }
    case MonkeyEvent::Kind::LongPress:
        // The duration is finite because play() waits for the finger to become idle and does not
        // call release().
        event.gesture = Gesture::press(anywhere(), uniform(0.3f, 1.5f));
        break;
    case MonkeyEvent::Kind::Back:
        event.gesture = Gesture::backKey();
        break;
    case MonkeyEvent::Kind::Background:
    case MonkeyEvent::Kind::Count:
        // No gesture is set here; play() uses the hooks and the frame count instead.
        event.awayFrames = uniform(6, 120);
        break;
    }
    // Mostly quick, now and then long enough for fades and walks to finish.
    const int pace = uniform(0, 99);
    // Three in four pauses last 1 to 4 frames, 22 in 100 last 6 to 30, and the remaining 3 last 60
    // to 180.
    if (pace < 75) {
        event.pauseFrames = uniform(1, 4);
    } else if (pace < 97) {
        event.pauseFrames = uniform(6, 30);
    } else {
        event.pauseFrames = uniform(60, 180);
    }
    return event;
}

// The finger gets no minimum gap, since the pace comes from pauseFrames. It holds a reference to
// m_Input, which therefore has to be declared before it.
Monkey::Monkey(const MonkeyOptions& options)
    : m_Options(options), m_Stepper(options.frameTime, options.drawEvery), m_Input(options.hooks.pressBack),
      m_Finger(m_Input, 0.0f), m_Maker(options.seed)
{
}

void Monkey::frame()
{
    // Input goes in before the frame that should see it. The clock is read after the frame and
    // before note(), so a new screen is stamped with the time at which it was found.
    m_Finger.step(m_Now);
    m_Stepper.frame();
    m_Now = m_Stepper.now();
    note(readScreen());
}

void Monkey::frames(int count)
{
    for (int i = 0; i < count && m_GameGone.empty(); ++i) {
        frame();
    }
}

void Monkey::note(Screen screen)
{
    if (screen == Screen::Gone && m_GameGone.empty()) {
        // The Back key on the start screen quits, and a player opens the game again.
        if (!m_Options.hooks.relaunch || !m_Options.hooks.relaunch()) {
            m_GameGone = "the game quit and could not be launched again";
            return;
        }
        ++m_Relaunches;
        screen = readScreen();
    }
    m_Seen[static_cast<size_t>(screen)] = true;
    const engine::Scene* scene = runningScene();
    // Restarts the stuck clock, which probe() also compares to tell whether an input had an
    // effect.
    if (screen != m_Screen || scene != m_Scene) {
        m_Screen = screen;
        m_Scene = scene;
        m_ScreenSince = m_Now;
    }
}

void Monkey::play(const MonkeyEvent& event)
{
    MonkeyEvent drawn = event;
    const bool canQuit = static_cast<bool>(m_Options.hooks.relaunch);
    const bool canLeave = m_Options.hooks.enterBackground && m_Options.hooks.enterForeground;
    // Without the host's help the game is neither quit nor sent away; the
    // event becomes a tap where the finger would have been.
    if ((drawn.kind == MonkeyEvent::Kind::Back && m_Screen == Screen::Start && !canQuit) ||
        (drawn.kind == MonkeyEvent::Kind::Background && !canLeave)) {
        drawn.kind = MonkeyEvent::Kind::TapAnywhere;
        // The replacement is a short tap at the centre of the screen, (320, 568). It is counted as
        // a tap, and the pause of the drawn event is kept.
        drawn.gesture = Gesture::tap({ScreenWidth * 0.5f, ScreenHeight * 0.5f});
    }
    ++m_Kinds[static_cast<size_t>(drawn.kind)];
    // Counted before the event plays, so it goes to the screen the event was aimed at and not to
    // the one it leads to.
    ++m_EventsOn[static_cast<size_t>(m_Screen)];
    if (drawn.kind == MonkeyEvent::Kind::Background) {
        m_Options.hooks.enterBackground();
        frames(drawn.awayFrames);
        m_Options.hooks.enterForeground();
    } else {
        m_Finger.start(drawn.gesture, m_Now);
        // Waiting for the finger to finish leaves it idle for the next event's start().
        while (!m_Finger.isIdle() && m_GameGone.empty()) {
            frame();
        }
    }
    frames(drawn.pauseFrames);
}

bool Monkey::probe()
{
    // note() moves m_ScreenSince on any change of screen or scene, so a different value later
    // means that something happened.
    const double stuckSince = m_ScreenSince;
    // Back is tried first, then the buttons visible now. The list is not refreshed between tries,
    // because the probe ends at the first change.
    std::vector<Gesture> ways{Gesture::backKey()};
    for (const engine::Vec2& at : buttonCentres()) {
        ways.push_back(Gesture::tap(at));
    }
    for (const Gesture& way : ways) {
        m_Finger.start(way, m_Now);
        while (!m_Finger.isIdle() && m_GameGone.empty()) {
            frame();
        }
        frames(ProbeFrames);
        if (m_ScreenSince != stuckSince || !m_GameGone.empty()) {
            return true;
        }
    }
    return false;
}

std::string Monkey::fault() const
{
    // A lost game comes before log lines, as nothing more can be played.
    if (!m_GameGone.empty()) {
        return m_GameGone;
    }
    if (m_Log.hasFault()) {
        return "the log says: " + m_Log.firstFault();
    }
    return {};
}

int Monkey::fail(int index, const std::string& why)
{
    std::fprintf(m_Options.out, "monkey: FAILED at event %d of %d (seed %u) on the %s screen: %s\n", index,
                 m_Options.events, m_Options.seed, screenName(m_Screen), why.c_str());
    report("failed", index);
    return 1;
}

void Monkey::report(const char* verdict, int events)
{
    std::string reached;
    std::string missed;
    for (int i = 0; i < ScreenCount; ++i) {
        const auto screen = static_cast<Screen>(i);
        // These two values are not screens a player can reach, so they belong in neither list.
        if (screen == Screen::Gone || screen == Screen::Unknown) {
            continue;
        }
        std::string& list = m_Seen[static_cast<size_t>(i)] ? reached : missed;
        list += list.empty() ? "" : ", ";
        list += screenName(screen);
        if (m_Seen[static_cast<size_t>(i)]) {
            list += " (" + std::to_string(m_EventsOn[static_cast<size_t>(i)]) + ")";
        }
    }
    std::string kinds;
    for (size_t k = 0; k < m_Kinds.size(); ++k) {
        kinds += kinds.empty() ? "" : ", ";
        kinds += std::to_string(m_Kinds[k]) + " " + eventName(static_cast<MonkeyEvent::Kind>(k));
    }
    std::fprintf(m_Options.out, "monkey: %s after %d events (seed %u), %.1f s of game time, %d relaunches\n", verdict,
                 events, m_Options.seed, m_Now, m_Relaunches);
    std::fprintf(m_Options.out, "monkey: events: %s\n", kinds.c_str());
    std::fprintf(m_Options.out, "monkey: screens reached (events on each): %s\n", reached.c_str());
    std::fprintf(m_Options.out, "monkey: screens not reached: %s\n", missed.empty() ? "none" : missed.c_str());
    std::fflush(m_Options.out);
}

int Monkey::run()
{
    if (runningScene() == nullptr) {
        std::fprintf(m_Options.out, "monkey: no game is running\n");
        return 2;
    }
    const auto wallStart = std::chrono::steady_clock::now();
    installCrashReport();
    // Sets m_Screen before the first event, which needs it for the choice of mix and for the crash
    // text.
    note(readScreen());
    char context[256];
    for (int i = 1; i <= m_Options.events; ++i) {
        const MonkeyEvent event = m_Maker.next(buttonCentres(), m_Options.frameTime, m_Screen == Screen::Playing);
        std::snprintf(
            context, sizeof(context),
            "monkey: crashed at event %d of %d (seed %u): %s on the %s screen; rerun with --monkey %d --seed %u", i,
            m_Options.events, m_Options.seed, eventName(event.kind), screenName(m_Screen), i, m_Options.seed);
        // Set before the event plays, so a crash inside it is reported with its number. The rerun
        // count is that number, since later events are not needed to get there.
        setCrashContext(context);
        play(event);
        if (const std::string why = fault(); !why.empty()) {
            uninstallCrashReport();
            return fail(i, why);
        }
        // Measured in game time. A probe that changes the screen has also reset m_ScreenSince, so
        // the wait starts over.
        if (m_Now - m_ScreenSince > m_Options.stuckSeconds && !probe()) {
            uninstallCrashReport();
            return fail(i, "no input leads anywhere from here");
        }
        // The last event is left out because the final report follows it: 100000 events print one
        // progress line, at 50000.
        if (i % ProgressEvery == 0 && i < m_Options.events) {
            const auto reached = std::count(m_Seen.begin(), m_Seen.end(), true);
            std::fprintf(m_Options.out, "monkey: %d of %d events, %.1f s of game time, %td screens so far\n", i,
                         m_Options.events, m_Now, reached);
            std::fflush(m_Options.out);
        }
    }
    uninstallCrashReport();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    report("clean", m_Options.events);
    std::fprintf(m_Options.out, "monkey: wall time %.1f s\n", wall);
    std::fflush(m_Options.out);
    return 0;
}

} // namespace autoplay
