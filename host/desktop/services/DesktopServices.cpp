#include "DesktopServices.h"

#include "AnalyticsSink.h"
#include "DesktopHostActivity.h"
#include "DesktopState.h"
#include "LocalGameServices.h"
#include "MessageNotice.h"
#include "Notice.h"
#if KESTOMAR_ONLINE
#include "OnlineServices.h"
#endif
#include "Platform/Analytics.h"
#include "Platform/EntryPoints.h"
#include "Platform/GPGSAndroidAdapter.h"
#include "Platform/Native.h"
#include "Replay/RunRecorder.h"
#include "Worker.h"
#include "engine/base/Log.h"

#include <memory>
#include <vector>

namespace host {

namespace {

struct Installed {
    std::shared_ptr<DesktopState> state;
    std::unique_ptr<AnalyticsSink> analytics;
#if KESTOMAR_ONLINE
    std::unique_ptr<online::OnlineKits> online; // before the sink it writes to goes
#endif
    std::unique_ptr<DesktopHostActivity> activity;
    std::unique_ptr<LocalGameServicesKit> gameServices;
    std::vector<std::unique_ptr<MessageNotice>> messages;
};

std::unique_ptr<Installed> s_Installed;

// Both texts are checked even if the first is unknown, and each unknown one logs its own line. It
// leaves its field untouched, so a sign-in result of "maybe" keeps the 1 that DesktopState starts
// with.
bool applyOptions(const DesktopServicesOptions& options, DesktopState& state)
{
    bool known = true;
    state.adReady = options.adReady;
    state.networkUp = options.networkUp;
    if (options.adResult == "completed") {
        state.adResult = UnityAdsAdapterResultCompleted;
    } else if (options.adResult == "skipped") {
        state.adResult = UnityAdsAdapterResultSkipped;
    } else if (options.adResult == "failed") {
        state.adResult = UnityAdsAdapterResultError;
    } else {
        engine::log("desktop services: unknown advertisement result [%s]", options.adResult.c_str());
        known = false;
    }
    if (options.signInResult == "success") {
        state.signInStatus = GameServicesKit::StatusValid;
    } else if (options.signInResult == "failure") {
        state.signInStatus = GameServicesKit::StatusErrorInternal;
    } else if (options.signInResult == "cancelled") {
        state.signInStatus = GameServicesKit::StatusErrorNotAuthorized;
    } else {
        engine::log("desktop services: unknown sign-in result [%s]", options.signInResult.c_str());
        known = false;
    }
    return known;
}

} // namespace

bool installDesktopServices(const DesktopServicesOptions& options)
{
    uninstallDesktopServices();
    auto installed = std::make_unique<Installed>();
    installed->state = std::make_shared<DesktopState>();
    const bool known = applyOptions(options, *installed->state);
    installed->analytics =
        std::make_unique<AnalyticsSink>(options.saveDir, AnalyticsSink::DefaultSizeLimit, options.analyticsStream);
    installed->activity = std::make_unique<DesktopHostActivity>(installed->state, options.adSeconds);
    installed->gameServices =
        std::make_unique<LocalGameServicesKit>(installed->state, options.saveDir, options.signInDelay);

    Analytics::setKit(installed->analytics.get());
    GPGSAndroidAdapter::setKit(installed->gameServices.get());
#if KESTOMAR_ONLINE
    if (!options.serverUrl.empty()) {
        installed->online = std::make_unique<online::OnlineKits>(
            online::OnlineOptions{options.serverUrl, options.joinCode, options.saveDir, options.savesChanged},
            installed->state, installed->analytics.get());
        Analytics::setKit(installed->online->analytics());
        GPGSAndroidAdapter::setKit(installed->online->gameServices());
        // Runs go up with the replay that proves them.
        Replay::setRunFinishedListener([kits = installed->online.get()](const Replay::RunRecord& record) {
            static const char* const Speeds[] = {"1x", "2x", "slow"};
            online::RunResult run;
            run.stage = record.stage;
            run.speed = record.speed >= 0 && record.speed < 3 ? Speeds[record.speed] : "1x";
            run.won = record.won;
            run.stars = record.stars;
            run.coins = record.coins;
            run.timeMs = record.timeMs;
            run.score = record.score;
            kits->runFinished(run, record.bytes);
        });
    }
#endif
    void* activity = installed->activity.get();
    Native::setHostActivity(installed->activity.get(), HostHandles{nullptr, nullptr, activity});
    s_Installed = std::move(installed);

    // What the phone's host activity does as it starts.
    engine::log("desktop host: advertising service started with game id [%s]", nativeGetUnityAdsId().c_str());
    nativeOnActivityCreated(activity, nullptr);
    nativeInitGPGS(activity);
    nativeOnActivityStarted(activity);
    nativeOnActivityResumed(activity);
    return known;
}

void uninstallDesktopServices()
{
    if (!s_Installed) {
        return;
    }
    void* activity = s_Installed->activity.get();
    nativeOnActivityPaused(activity);
    nativeOnActivityStopped(activity);
    nativeOnActivityDestroyed(activity);
    // The services object belongs to the adapter; it goes with it.
    GPGSAndroidAdapter::DestroyInstance();
    GPGSAndroidAdapter::setKit(nullptr);
    Native::setHostActivity(nullptr);
#if KESTOMAR_ONLINE
    if (s_Installed->online) {
        Replay::setRunFinishedListener(nullptr);
    }
#endif
    Analytics::setKit(nullptr);
    s_Installed.reset();
}

void showDesktopMessage(const std::string& title, const std::string& text)
{
    if (!s_Installed) {
        engine::logAt(engine::LogLevel::Warning, "desktop host: no screen for the message [%s]", text.c_str());
        return;
    }
    // Closed messages are swept out here, not at the moment they close, so a notice is not deleted
    // while it handles its own tap.
    std::erase_if(s_Installed->messages, [](const auto& message) { return !message->isOpen(); });
    s_Installed->messages.push_back(std::make_unique<MessageNotice>(title, text));
    s_Installed->messages.back()->open();
}

void useSteppedServicesClock(bool stepped)
{
    Worker::useSteppedClock(stepped);
}

void stepDesktopServices(std::chrono::nanoseconds elapsed)
{
    // Does nothing on the wall clock, so a caller need not know which clock is in use.
    if (Worker::usesSteppedClock()) {
        Worker::stepAll(elapsed);
    }
}

bool desktopServicesHandleBack()
{
    Notice* notice = Notice::top();
    return notice != nullptr && notice->backPressed();
}

bool desktopServicesShowingNotice()
{
    return Notice::top() != nullptr;
}

void setDesktopNetworkUp(bool up)
{
    // A sign-in reads this flag as it starts, so one already waiting out its delay is not
    // affected. Without an installation the change is lost, since installing builds a new state
    // from the options.
    if (s_Installed) {
        s_Installed->state->networkUp = up;
    }
}

std::vector<std::string> allLeaderboardIds()
{
    return {Native::getLeaderboardIdByType(GoogleLeaderBoardTypeStar),
            Native::getLeaderboardIdByType(GoogleLeaderBoardTypeUnlimitRecord)};
}

} // namespace host
