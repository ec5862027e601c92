/*
 * Plays the campaign as a loop of one decision and one frame. The decision reads which screen is
 * showing and calls that screen's handler, which starts at most one gesture; the frame then lets
 * the finger deliver its touches, runs the game and reads the new clock. Handlers never wait: they
 * return at once and are asked again next frame, so progress is kept in the task index, the
 * current attempt and the retry counters. An attempt is opened on the buff page, timed from the
 * first frame of play and closed by the game-over or victory overlay.
 */
#include "Autoplayer.h"

#include "AreaPage.h"
#include "BuyBuffPage.h"
#include "CoinInfo.h"
#include "EndLayer.h"
#include "GameLayer.h"
#include "GameOverLayer.h"
#include "Manager/Stage.h"
#include "Manager/StatusManager.h"
#include "PauseLayer.h"
#include "SpeedModeTipLayer.h"
#include "StageInfo.h"
#include "StageInfoList.h"
#include "StageListLayer.h"
#include "TipLayer.h"
#include "TipPage.h"
#include "VictoryLayer.h"

#include "engine/director/Director.h"
#include "engine/label/Label.h"
#include "engine/ui/Button.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>

namespace autoplay {

namespace {

constexpr int FirstStage = 1;
constexpr int FinalStage = 25;
constexpr int UnlimitedStage = 26;
constexpr int AdOutStage = 27;

// A player's pace: six gestures a second at most, a look at a menu before
// touching it, and the wait the victory overlay asks for.
constexpr float GestureGap = 1.0f / 6.0f;
constexpr float MenuLook = 0.4f;
constexpr float VictoryWait = 2.3f;
constexpr float GameOverWait = 1.0f;
constexpr float SwipeTime = 1.0f / 30.0f;

// Where strikes and pushes are made: low on the road, clear of every button.
constexpr engine::Vec2 LeftStrike{160.0f, 420.0f};
constexpr engine::Vec2 RightStrike{480.0f, 420.0f};
constexpr float SwipeY = 420.0f;
constexpr engine::Vec2 ScreenMiddle{320.0f, 568.0f};
constexpr engine::Vec2 VictoryTap{320.0f, 240.0f};

// These two stages are exempt from the speed check on the area page: they are played at whatever
// speed is set, even though their tasks name one.
bool isBesideTheStory(int sn)
{
    return sn == UnlimitedStage || sn == AdOutStage;
}

const char* speedName(SpeedMode speed)
{
    switch (speed) {
    case Speed1x:
        return "1x";
    case Speed2x:
        return "2x";
    case SpeedSlow:
        return "slow";
    }
    return "?";
}

std::string clock(double seconds)
{
    // Rounding to whole tenths comes first so that it carries into the larger fields: 59.96 s
    // becomes 600 tenths and prints as 00:01:00.0, never as 60 seconds.
    const auto tenths = static_cast<int64_t>(std::llround(seconds * 10.0));
    char text[32];
    std::snprintf(text, sizeof(text), "%02" PRId64 ":%02" PRId64 ":%02" PRId64 ".%" PRId64, tenths / 36000,
                  tenths / 600 % 60, tenths / 10 % 60, tenths % 10);
    return text;
}

} // namespace

// The two limits shape only the first pass at 1x: until 3 with from 2 gives stages 2 and 3 and
// nothing more. The 2x pass starts at stage 1 whatever from says. A from beyond the last stage
// with until set gives an empty list, which the area page takes as a finished campaign.
std::vector<Autoplayer::Task> Autoplayer::campaign(int until, int from)
{
    std::vector<Task> tasks;
    const int last = until > 0 ? std::min(until, FinalStage) : FinalStage;
    for (int sn = std::max(from, FirstStage); sn <= last; ++sn) {
        tasks.push_back({sn, Speed1x, false});
    }
    // Any positive limit stops here, so 25 is not the same as 0: it plays the 25 story stages at
    // 1x but neither the 2x pass nor the two stages after it.
    if (until > 0) {
        return tasks;
    }
    for (int sn = FirstStage; sn <= FinalStage; ++sn) {
        tasks.push_back({sn, Speed2x, false});
    }
    tasks.push_back({UnlimitedStage, Speed2x, true});
    tasks.push_back({AdOutStage, Speed2x, false});
    return tasks;
}

Autoplayer::Autoplayer(const AutoplayOptions& options)
    : m_Options(options), m_Stepper(options.frameTime, options.drawEvery, options.drawFrame),
      m_Input(options.hooks.pressBack), m_Finger(m_Input, GestureGap), m_Tasks(campaign(options.until, options.from)),
      m_CheckedFreshSave(options.from > FirstStage)
{
}

// Null once every task has been won; callers must check, and onAreaPage() takes it as the end of
// the campaign.
const Autoplayer::Task* Autoplayer::currentTask() const
{
    return m_TaskIndex < m_Tasks.size() ? &m_Tasks[m_TaskIndex] : nullptr;
}

int Autoplayer::run()
{
    if (const std::optional<int> status = begin()) {
        return *status;
    }
    for (;;) {
        if (const std::optional<int> status = advance()) {
            return *status;
        }
    }
}

std::optional<int> Autoplayer::begin()
{
    if (runningScene() == nullptr) {
        std::fprintf(m_Options.out, "autoplay: no game is running\n");
        return 2;
    }
    m_WallStart = std::chrono::steady_clock::now();
    return std::nullopt;
}

// Decides first and steps the game afterwards, so an outcome that ends the run returns without
// another frame. When the frame hook ends the run the status is 0, and the summary of finish() is
// not printed.
std::optional<int> Autoplayer::advance()
{
    const Outcome outcome = step();
    if (outcome == Outcome::Done) {
        return finish();
    }
    if (outcome == Outcome::Failed) {
        return 1;
    }
    if (outcome == Outcome::NoGame) {
        return 2;
    }
    if (!frame()) {
        return 0;
    }
    return std::nullopt;
}

bool Autoplayer::frame()
{
    // The touches of the frame are part of it: the game answers them at once.
    if (m_Options.beforeFrame) {
        m_Options.beforeFrame();
    }
    // The finger gets the same m_Now that the handler used to start the gesture, so a new touch
    // goes down in this very frame with no time held. The clock moves on only after the game has
    // stepped.
    m_Finger.step(m_Now);
    m_Stepper.frame();
    // m_Screen was read before the frame ran, so the hook is told about the screen the frame began
    // on, not the one it may have led to.
    const bool more = !m_Options.afterFrame || m_Options.afterFrame(m_Screen == Screen::Playing);
    m_Now = m_Stepper.now();
    return more;
}

Autoplayer::Outcome Autoplayer::fail(const std::string& why)
{
    std::fprintf(m_Options.out, "autoplay: FAILED on the %s screen after %s of game time: %s\n", screenName(m_Screen),
                 clock(m_Now).c_str(), why.c_str());
    std::fflush(m_Options.out);
    return Outcome::Failed;
}

// The longest stay on one screen, in seconds, before the run counts as stuck. Play is one screen
// from start to end, hence its long limit; the time given to the unlimited stage has to fit under
// it, as the default 60 s does.
float Autoplayer::stuckLimit(Screen screen) const
{
    switch (screen) {
    case Screen::Playing:
        return 600.0f;
    case Screen::Ending:
        return 90.0f;
    case Screen::Transition:
        return 5.0f;
    case Screen::PlayOpening:
        return 15.0f;
    default:
        return 30.0f;
    }
}

// Called only when the screen changes, so m_ScreenSince is the start of an unbroken stay; the
// stuck check and the overlay waits are measured from it.
void Autoplayer::enter(Screen screen)
{
    const bool wasPlay = m_Screen == Screen::PlayOpening || m_Screen == Screen::PlayTips ||
                         m_Screen == Screen::Playing || m_Screen == Screen::Paused || m_Screen == Screen::GameOver ||
                         m_Screen == Screen::Victory;
    // The looks are learned when play is entered from a screen outside it. An opening that
    // directly follows the game-over screen counts as the same play, and learn() is not called
    // again.
    if (screen == Screen::PlayOpening && !wasPlay) {
        m_Looks.learn();
    }
    if (screen == Screen::Ending) {
        m_EndingSeen = true;
        m_EndingReleased = false;
        // NaN equals nothing, so the first comparison in onEnding() takes any position as a move
        // and starts the stillness clock from there.
        m_EndingLastY = std::nanf("");
        m_EndingStillSince = m_Now;
    }
    m_Screen = screen;
    m_ScreenSince = m_Now;
    // Each new screen gets its own look of 0.4 s before a menu gesture; taking the larger value
    // means a change of screen cannot shorten a wait already set.
    m_NextMenuAction = std::max(m_NextMenuAction, m_Now + MenuLook);
}

Autoplayer::Outcome Autoplayer::step()
{
    const Screen screen = readScreen();
    // Done before the checks below, so that a failure names the screen now showing and the stuck
    // time starts from zero on a new one.
    if (screen != m_Screen) {
        enter(screen);
    }
    if (m_Log.hasFault()) {
        return fail("the log says: " + m_Log.firstFault());
    }
    if (m_Now - m_ScreenSince > stuckLimit(screen)) {
        return fail("nothing changed for " + std::to_string(static_cast<int>(stuckLimit(screen))) + " s");
    }
    switch (screen) {
    case Screen::Gone:
        return fail("the game quit");
    case Screen::Start:
        return onStart();
    case Screen::AreaPage:
        return onAreaPage();
    case Screen::BuffPage:
        return onBuffPage();
    case Screen::SpeedModeTip:
        return onSpeedModeTip();
    // The campaign needs none of these screens, so if one is showing, the Back key is pressed
    // until another takes its place.
    case Screen::Settings:
    case Screen::Credits:
    case Screen::TipChooser:
    case Screen::TipBrowser:
        return leaveByBack();
    case Screen::PlayTips:
        return onPlayTips();
    case Screen::Playing:
        return onPlaying();
    case Screen::Paused:
        return onPaused();
    case Screen::GameOver:
        return onGameOver();
    case Screen::Victory:
        return onVictory();
    case Screen::Ending:
        return onEnding();
    case Screen::Notice:
        return onNotice();
    // There is nothing to press here. The player waits for the game to move on, and the stuck
    // limit above bounds the wait.
    case Screen::Transition:
    case Screen::PlayOpening:
    case Screen::Unknown:
        return Outcome::Running;
    }
    return Outcome::Running;
}

// Two waits must both be over: the look at the screen, and the finger's own gap since its last
// gesture, which must also have ended.
bool Autoplayer::menuReady() const
{
    return m_Now >= m_NextMenuAction && m_Finger.isReady(m_Now);
}

// Only starts the gesture; the touch reaches the game in the next frame(). When it returns false
// nothing has changed, so a handler can simply ask again on the next frame.
bool Autoplayer::menuTap(const engine::Vec2& at)
{
    if (!menuReady() || !m_Finger.start(Gesture::tap(at), m_Now)) {
        return false;
    }
    m_NextMenuAction = m_Now + MenuLook;
    return true;
}

bool Autoplayer::menuBack()
{
    if (!menuReady() || !m_Finger.start(Gesture::backKey(), m_Now)) {
        return false;
    }
    m_NextMenuAction = m_Now + MenuLook;
    return true;
}

Autoplayer::Outcome Autoplayer::onStart()
{
    menuTap(ScreenMiddle);
    return Outcome::Running;
}

Autoplayer::Outcome Autoplayer::leaveByBack()
{
    menuBack();
    return Outcome::Running;
}

// Works through its questions in a fixed order: is the save fresh, is the campaign over, is the
// speed right, is the card on this page. Each answer that needs a tap returns after it, and the
// page is read anew on a later frame.
Autoplayer::Outcome Autoplayer::onAreaPage()
{
    StageListLayer* list = findStageList();
    AreaPage* page = list != nullptr ? list->getAreaPage() : nullptr;
    if (page == nullptr || page->getStageInfoList() == nullptr) {
        return Outcome::Running;
    }
    const auto& cards = page->getStageInfoList()->getStageInfos();
    if (!m_CheckedFreshSave) {
        // Set before the test, as it is meant for the first sight of the list only: later visits
        // find coins and open stages that the player earned.
        m_CheckedFreshSave = true;
        const bool laterStageOpen = std::any_of(cards.begin(), cards.end(), [](StageInfo* card) {
            return card->getStage() != nullptr && card->getStage()->sn > FirstStage &&
                   card->getStage()->sn <= FinalStage;
        });
        const bool coins = list->getCoinInfo() != nullptr && list->getCoinInfo()->getCoin() != 0;
        if (page->getAreaIndex() != 0 || laterStageOpen || coins) {
            std::fprintf(m_Options.out, "autoplay: the save is not fresh; give the program an empty save folder\n");
            return Outcome::NoGame;
        }
    }
    const Task* task = currentTask();
    // Asked before the wait below, so a finished campaign ends without waiting for the page to
    // settle.
    if (task == nullptr) {
        return Outcome::Done;
    }
    if (!menuReady() || page->isSwitching()) {
        return Outcome::Running;
    }
    // The speed button shows the speed the next stage is played at.
    if (!isBesideTheStory(task->stage) && StatusManager::getInstance()->getSpeedMode() != task->speed) {
        // The shown speed is read again after each press. If three presses do not bring the right
        // one, the player goes back to the start screen and tries again, twice at most: 3 + 3 + 3
        // presses before the run fails. The counts can be trusted to match real taps because
        // menuReady() was checked above.
        if (m_SpeedPresses < 3 && isPressable(list->getSpeedButton())) {
            ++m_SpeedPresses;
            menuTap(centreOf(list->getSpeedButton()));
            return Outcome::Running;
        }
        // A speed opens when the start screen is shown again.
        if (m_StartVisits < 2) {
            ++m_StartVisits;
            m_SpeedPresses = 0;
            menuBack();
            return Outcome::Running;
        }
        return fail(std::string("the speed ") + speedName(task->speed) + " cannot be chosen");
    }
    // The speed is right, so the next task that needs another one starts with full counts.
    m_SpeedPresses = 0;
    m_StartVisits = 0;
    for (StageInfo* card : cards) {
        if (card->getStage() != nullptr && card->getStage()->sn == task->stage) {
            if (!isPressable(card->getCardButton())) {
                return fail("the card of stage " + std::to_string(task->stage) + " cannot be pressed");
            }
            m_ArrowPresses = 0;
            menuTap(centreOf(card->getCardButton()));
            return Outcome::Running;
        }
    }
    // Looks for the card by turning pages to the right. The count starts again when a card is
    // tapped, so a search makes at most nine presses, from 0 to 8, before it gives up.
    if (m_ArrowPresses > 8 || !isPressable(page->getRightArrow())) {
        return fail("stage " + std::to_string(task->stage) + " is on no open area page");
    }
    ++m_ArrowPresses;
    menuTap(centreOf(page->getRightArrow()));
    return Outcome::Running;
}

Autoplayer::Outcome Autoplayer::onBuffPage()
{
    StageListLayer* list = findStageList();
    BuyBuffPage* page = list != nullptr ? list->getBuyBuffPage() : nullptr;
    const Task* task = currentTask();
    if (page == nullptr || page->isChallenging() || !menuReady()) {
        return Outcome::Running;
    }
    const Stage* shown = page->getStageInfo() != nullptr ? page->getStageInfo()->getStage() : nullptr;
    // A page opened for another stage, or one with no stage to read, is cancelled rather than
    // fought, so an attempt is never booked under the wrong task.
    if (task == nullptr || shown == nullptr || shown->sn != task->stage) {
        menuTap(centreOf(page->getCancelButton()));
        return Outcome::Running;
    }
    if (menuTap(centreOf(page->getFightButton()))) {
        // Recorded only if the tap really started. The speed is the one in force, not the task's,
        // because stages 26 and 27 may be played at another. The -1 says that play has not begun;
        // onPlaying() fills in the time.
        m_Attempt = Attempt{task->stage, StatusManager::getInstance()->getSpeedMode(), -1.0, false};
    }
    return Outcome::Running;
}

Autoplayer::Outcome Autoplayer::onSpeedModeTip()
{
    StageListLayer* list = findStageList();
    SpeedModeTipLayer* tip = list != nullptr ? list->getSpeedModeTipLayer() : nullptr;
    if (tip != nullptr && isPressable(tip->getSpeedButton())) {
        menuTap(centreOf(tip->getSpeedButton()));
    }
    return Outcome::Running;
}

Autoplayer::Outcome Autoplayer::onPlayTips()
{
    GameLayer* game = findGameLayer();
    TipPage* page = game != nullptr && game->getTipLayer() != nullptr ? game->getTipLayer()->getTipPage() : nullptr;
    if (page == nullptr) {
        return Outcome::Running;
    }
    // Through the tips to the last one, which closes the overlay.
    for (engine::ui::Button* button : {page->getNextButton(), page->getBackButton()}) {
        // The next button comes first in the list, so the back button is pressed only when there
        // is no next to press. One tap ends the search.
        if (isPressable(button)) {
            menuTap(centreOf(button));
            break;
        }
    }
    return Outcome::Running;
}

Autoplayer::Outcome Autoplayer::onPlaying()
{
    GameLayer* game = findGameLayer();
    if (game == nullptr) {
        return Outcome::Running;
    }
    // A negative start marks an attempt not yet seen in play: fresh from the buff page, or a retry
    // after printAttempt() closed the last one. Coming back from a pause keeps the old start, so
    // the clock and the policy carry on.
    if (m_Attempt.startedAt < 0.0) {
        m_Attempt.startedAt = m_Now;
        m_Attempt.letGo = false;
        m_Policy.reset();
    }
    // Comes before the early returns below, so the policy sees the opponents in every frame, even
    // while the finger is busy.
    m_Policy.observe(readOpponents(*game, m_Looks), m_Now);
    const Task* task = currentTask();
    // With play begun at 5000 s and 60 s allowed, the player stops making moves at 5060 s. letGo
    // then stays set, and the stage runs on untouched until the game ends it.
    if (task != nullptr && task->timed && m_Now - m_Attempt.startedAt >= m_Options.unlimitedSeconds) {
        m_Attempt.letGo = true;
    }
    if (m_Attempt.letGo || !m_Finger.isReady(m_Now)) {
        return Outcome::Running;
    }
    // Moves in play go straight to the finger without the menu look, so only its gap of a sixth of
    // a second sets the pace.
    switch (m_Policy.decide(m_Now)) {
    case PlayPolicy::Move::AttackLeft:
        m_Finger.start(Gesture::tap(LeftStrike), m_Now);
        break;
    case PlayPolicy::Move::AttackRight:
        m_Finger.start(Gesture::tap(RightStrike), m_Now);
        break;
    case PlayPolicy::Move::PushLeft:
        // Both pushes travel 140 units across the middle at x = 320, this one from 400 down to 260
        // and the other from 240 up to 380.
        m_Finger.start(Gesture::swipe({400.0f, SwipeY}, {260.0f, SwipeY}, SwipeTime), m_Now);
        break;
    case PlayPolicy::Move::PushRight:
        m_Finger.start(Gesture::swipe({240.0f, SwipeY}, {380.0f, SwipeY}, SwipeTime), m_Now);
        break;
    case PlayPolicy::Move::None:
        break;
    }
    return Outcome::Running;
}

Autoplayer::Outcome Autoplayer::onPaused()
{
    GameLayer* game = findGameLayer();
    if (game != nullptr && game->getPauseLayer() != nullptr && isPressable(game->getPauseLayer()->getResumeButton())) {
        menuTap(centreOf(game->getPauseLayer()->getResumeButton()));
    }
    return Outcome::Running;
}

// Books the attempt and closes it. The overlay stays up for many frames, and the negative start
// set at the end is what keeps its handler from counting the same result twice. Stage and speed
// are kept, as a retry from the overlay does not pass the buff page.
void Autoplayer::printAttempt(const char* result, const std::string& detail, int coins)
{
    const double played = m_Attempt.startedAt >= 0.0 ? m_Now - m_Attempt.startedAt : 0.0;
    m_PlayTime += played;
    ++m_Attempts;
    std::fprintf(m_Options.out, "stage %2d  %-4s  %-5s  %-9s  %+6d coins  %6.1f s\n", m_Attempt.stage,
                 speedName(m_Attempt.speed), result, detail.c_str(), coins, played);
    std::fflush(m_Options.out);
    m_Attempt.startedAt = -1.0;
}

Autoplayer::Outcome Autoplayer::onGameOver()
{
    GameLayer* game = findGameLayer();
    GameOverLayer* over = game != nullptr ? game->getGameOverLayer() : nullptr;
    if (over == nullptr) {
        return Outcome::Running;
    }
    if (m_Attempt.startedAt >= 0.0) {
        printAttempt("lost", "", over->getCoinInfo() != nullptr ? over->getCoinInfo()->getCoin() : 0);
        ++m_Lost;
        // Counts losses at the current task; a win sets it back to 0. With a limit of 8 the eighth
        // loss fails the run before the retry button is pressed.
        if (++m_AttemptsAtTask >= m_Options.maxAttempts) {
            return fail("stage " + std::to_string(m_Attempt.stage) + " lost " + std::to_string(m_AttemptsAtTask) +
                        " times");
        }
    }
    if (m_Now - m_ScreenSince >= GameOverWait && isPressable(over->getRetryButton())) {
        menuTap(centreOf(over->getRetryButton()));
    }
    return Outcome::Running;
}

Autoplayer::Outcome Autoplayer::onVictory()
{
    GameLayer* game = findGameLayer();
    VictoryLayer* victory = game != nullptr ? game->getVictoryLayer() : nullptr;
    if (victory == nullptr) {
        return Outcome::Running;
    }
    if (m_Attempt.startedAt >= 0.0) {
        std::string detail;
        switch (victory->getForm()) {
        case VictoryLayer::Form::Normal: {
            const auto& stars = victory->getStars();
            // Stars are counted by the picture each one shows, which is what a player sees, not by
            // a score held elsewhere.
            const auto lit = std::count_if(stars.begin(), stars.end(), [](const engine::Sprite* star) {
                return showsFrame(star, "img_bigstar_on.png");
            });
            detail = std::to_string(lit) + (lit == 1 ? " star" : " stars");
            break;
        }
        case VictoryLayer::Form::AdOut:
            detail = "cleared";
            break;
        case VictoryLayer::Form::Unlimit:
            detail = victory->getTimeLabel() != nullptr ? victory->getTimeLabel()->getString() : "";
            break;
        }
        // The unlimited stage can only end, not be won, so its result is worded differently; the
        // task still counts as completed below.
        const bool timed = victory->getForm() == VictoryLayer::Form::Unlimit;
        printAttempt(timed ? "ended" : "won", detail,
                     victory->getCoinInfo() != nullptr ? victory->getCoinInfo()->getCoin() : 0);
        const Task* task = currentTask();
        // The campaign moves on only if the stage just finished is the one the task names. This
        // happens once per attempt, and before the tap that leaves, so the stage list already
        // finds the next task.
        if (task != nullptr && task->stage == m_Attempt.stage) {
            ++m_TaskIndex;
            m_AttemptsAtTask = 0;
        }
    }
    if (m_Now - m_ScreenSince >= VictoryWait) {
        menuTap(VictoryTap);
    }
    return Outcome::Running;
}

// Holds the finger down while the pictures move, lifts it after they have rested for half a
// second, and taps after a full second. If they stop at 80.0 s, the finger is released at 80.5 s
// and the tap comes from 81.0 s on.
Autoplayer::Outcome Autoplayer::onEnding()
{
    engine::Scene* scene = runningScene();
    EndLayer* end = scene != nullptr ? findFirst<EndLayer>(scene, false) : nullptr;
    if (end == nullptr || end->getContainer() == nullptr) {
        return Outcome::Running;
    }
    // A finger held on the ending scrolls it faster; once the pictures stop,
    // the finger lifts, and a tap leaves.
    const float y = end->getContainer()->getPositionY();
    if (!(y == m_EndingLastY)) {
        m_EndingLastY = y;
        m_EndingStillSince = m_Now;
    }
    const double still = m_Now - m_EndingStillSince;
    if (!m_EndingReleased) {
        if (m_Finger.isIdle() && still < 0.5) {
            m_Finger.start(Gesture::press(ScreenMiddle), m_Now);
        } else if (!m_Finger.isIdle() && still >= 0.5) {
            m_Finger.release();
            // Keeps the finger from being pressed down again, and opens the way to the tap below.
            m_EndingReleased = true;
        }
        return Outcome::Running;
    }
    if (still >= 1.0) {
        menuTap(ScreenMiddle);
    }
    return Outcome::Running;
}

Autoplayer::Outcome Autoplayer::onNotice()
{
    // A list closes with Back; an advertisement ignores it and ends by itself.
    if (m_Now - m_ScreenSince >= 2.0) {
        menuBack();
    }
    return Outcome::Running;
}

int Autoplayer::finish()
{
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_WallStart).count();
    std::fprintf(m_Options.out,
                 "autoplay: %zu stages won in %d attempts (%d lost)%s; played %s, game time %s, wall time %s, "
                 "%d gestures\n",
                 m_TaskIndex, m_Attempts, m_Lost, m_EndingSeen ? ", ending seen" : "", clock(m_PlayTime).c_str(),
                 clock(m_Now).c_str(), clock(wall).c_str(), m_Finger.getGestureCount());
    std::fflush(m_Options.out);
    // Only the whole campaign has to show the ending; a run limited by until succeeds without it.
    if (m_Options.until == 0 && !m_EndingSeen) {
        std::fprintf(m_Options.out, "autoplay: FAILED: the campaign ended without the ending\n");
        return 1;
    }
    return 0;
}

} // namespace autoplay
