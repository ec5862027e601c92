/*
 * Routes the game's platform calls to the host activity, the game-services adapter or the
 * configuration, and lets the end of an advertisement back in. The current host, delegate,
 * configuration and score destination are file-level state shared by the static methods. Without a
 * host, calls log or answer false. Score submissions and unlocks go through services(), which can
 * be replaced, while the other game-services calls go straight to GPGSAndroidAdapter. The host
 * knows the advertisement delegate only as a number, which is matched against s_AdDelegate before
 * the delegate is called.
 */
#include "Platform/Native.h"

#include "Manager/StatusManager.h"
#include "Platform/GPGSAndroidAdapter.h"
#include "engine/base/Log.h"
#include "engine/io/UserDefault.h"

#include <atomic>

namespace {

// Atomic: the entry points may look at the host from the host's own thread.
std::atomic<HostActivity*> s_Host{nullptr};
HostHandles s_Handles;
UnityAdsAdapterDelegate* s_AdDelegate = nullptr;
ServicesConfig s_Config;
GameServices* s_Services = nullptr;

// The default destination of submissions and unlocks: the adapter, with the
// unlock remembered once the kit confirms it.
class AdapterServices final : public GameServices {
public:
    void submitScore(GoogleLeaderBoardType type, uint64_t score) override
    {
        // The id is looked up now, so a score parked by the adapter keeps this id even if the
        // configuration changes before the replay.
        const std::string leaderboardId = Native::getLeaderboardIdByType(type);
        GPGSAndroidAdapter::GetInstance()->SubmitHighScore(leaderboardId, score);
    }

    // Sends the unlock, then asks for the achievement's state and writes the store only if it
    // reads unlocked. While signed out the unlock is parked and Fetch gives no answer, so the
    // store stays unwritten and a later googleUnlockAchievement for the same id passes through
    // again.
    void unlockAchievement(const std::string& achievementId) override
    {
        GPGSAndroidAdapter* adapter = GPGSAndroidAdapter::GetInstance();
        adapter->UnlockAchievement(achievementId);
        adapter->Fetch(achievementId, [achievementId](const GameServicesKit::FetchAnswer& answer) {
            if (answer.status == GameServicesKit::StatusValid &&
                answer.state == GameServicesKit::AchievementStateUnlocked) {
                engine::UserDefault& store = engine::UserDefault::getInstance();
                store.setBoolForKey(achievementId, true);
                store.flush();
            }
        });
    }
};
AdapterServices s_AdapterServices;

// Chosen on each call, so a change through setGameServices applies from the next submission or
// unlock.
GameServices& services()
{
    return s_Services != nullptr ? *s_Services : s_AdapterServices;
}

// Registration and the check on delivery both use this conversion, so the two numbers agree
// whatever the pointer width. Null becomes 0, the value that makes the host forget its delegate.
int64_t addressOf(const UnityAdsAdapterDelegate* delegate)
{
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(delegate));
}

bool isGameServicesOff()
{
    return StatusManager::getInstance()->isGPGSOff();
}

} // namespace

void Native::setHostActivity(HostActivity* host, const HostHandles& handles)
{
    s_Host.store(host);
    s_Handles = handles;
    // A newly installed host has not been told of any delegate, so the old registration ends here
    // and the delegate must be set again.
    s_AdDelegate = nullptr;
}

HostActivity* Native::getHostActivity()
{
    return s_Host.load();
}

void Native::setHostHandles(const HostHandles& handles)
{
    s_Handles = handles;
}

HostHandles Native::getHostHandles()
{
    return s_Handles;
}

std::string Native::getPlacementIdByType(int32_t type)
{
    return type == UnityAdsAdapterTypeRewardedVideo ? "rewardedVideo" : "video";
}

// Passing null unregisters, as the host then receives 0. If there is no host or it refuses,
// s_AdDelegate keeps its former value, matching the address the host last accepted.
void Native::setUnityAdsAdapterDelegate(UnityAdsAdapterDelegate* delegate)
{
    HostActivity* host = s_Host.load();
    if (host == nullptr || !host->setUnityAdsDelegate(addressOf(delegate))) {
        engine::log("Native::setUnityAdsAdapterDelegate call setUnityAdsDelegate() failed.");
        return;
    }
    s_AdDelegate = delegate;
}

void Native::withdrawUnityAdsAdapterDelegate(UnityAdsAdapterDelegate* delegate)
{
    // A delegate that has been replaced must not cancel its successor: with A registered and then
    // B, withdrawing A changes nothing. The null test keeps a null argument from matching an empty
    // registration and calling the host.
    if (delegate == nullptr || s_AdDelegate != delegate) {
        return;
    }
    s_AdDelegate = nullptr;
    if (HostActivity* host = s_Host.load()) {
        host->setUnityAdsDelegate(0);
    }
}

bool Native::isUnityAdsReady(UnityAdsAdapterType type)
{
    HostActivity* host = s_Host.load();
    return host != nullptr && host->isUnityAdsReady(type);
}

void Native::showUnityAds(UnityAdsAdapterType type)
{
    if (HostActivity* host = s_Host.load()) {
        host->showUnityAds(type);
    } else {
        engine::log("Native::showUnityAds no host");
    }
}

void Native::deliverUnityAdsFinish(int64_t delegateAddress, int32_t result)
{
    // The host knows only an address; it is trusted only while it names the
    // delegate registered now, which is withdrawn before it is destroyed.
    if (s_AdDelegate == nullptr || delegateAddress != addressOf(s_AdDelegate)) {
        engine::log("nativeDidUnityAdsFinish: no delegate at %lld, result %d dropped",
                    static_cast<long long>(delegateAddress), result);
        return;
    }
    s_AdDelegate->didUnityAdsFinish(static_cast<UnityAdsAdapterResult>(result));
}

bool Native::isNetworkAvailable()
{
    HostActivity* host = s_Host.load();
    return host != nullptr && host->isNetworkAvailable();
}

void Native::faSetCurrentScreen(const std::string& screenName, const std::string& screenClass)
{
    if (HostActivity* host = s_Host.load()) {
        host->faSetCurrentScreen(screenName, screenClass);
    } else {
        engine::log("Native::faSetCurrentScreen no host: %s %s", screenName.c_str(), screenClass.c_str());
    }
}

void Native::googleSignIn()
{
    if (isGameServicesOff()) {
        return;
    }
    GPGSAndroidAdapter::GetInstance()->StartSignIn();
}

// Does not ask the off switch, so a signed-in player can still sign out after switching the
// services off.
void Native::googleSignOut()
{
    GPGSAndroidAdapter::GetInstance()->SignOut();
}

bool Native::googleIsSignedIn()
{
    return GPGSAndroidAdapter::GetInstance()->IsSignedIn();
}

void Native::setGameServices(GameServices* services)
{
    s_Services = services;
}

GameServices* Native::getGameServices()
{
    return s_Services;
}

void Native::googleSubmitScore(GoogleLeaderBoardType type, uint64_t score)
{
    if (isGameServicesOff()) {
        return;
    }
    services().submitScore(type, score);
}

// Bypasses services(), so an installed GameServices does not see it. While signed out the adapter
// parks the request and asks for a sign-in.
void Native::googleShowLeaderBoard(GoogleLeaderBoardType type)
{
    GPGSAndroidAdapter::GetInstance()->ShowLeaderboard(getLeaderboardIdByType(type));
}

void Native::googleShowAllLeaderBoard()
{
    GPGSAndroidAdapter::GetInstance()->ShowAllLeaderboard();
}

void Native::googleShowAllAchievements()
{
    GPGSAndroidAdapter::GetInstance()->ShowAllAchievements();
}

void Native::googleUnlockAchievement(const std::string& achievementId)
{
    if (isGameServicesOff()) {
        return;
    }
    if (achievementId.empty()) {
        // An id out of range; it must not become a key of the store.
        engine::log("Native::googleUnlockAchievement no achievement id");
        return;
    }
    // The achievement id itself is the store key. Only AdapterServices writes it here, so an
    // installed replacement receives the same unlock repeatedly unless it writes the key too.
    if (engine::UserDefault::getInstance().getBoolForKey(achievementId, false)) {
        return;
    }
    services().unlockAchievement(achievementId);
}

// Has no store check, unlike an unlock: repeated calls are all passed on, straight to the adapter.
void Native::googleIncrementAchievement(const std::string& achievementId, uint32_t steps)
{
    if (isGameServicesOff()) {
        return;
    }
    GPGSAndroidAdapter::GetInstance()->IncrementAchievement(achievementId, steps);
}

void Native::googleRevealAchievement(const std::string& achievementId)
{
    if (isGameServicesOff()) {
        return;
    }
    GPGSAndroidAdapter::GetInstance()->RevealAchievement(achievementId);
}

bool Native::loadServicesConfig(const std::string& path)
{
    return s_Config.load(path);
}

ServicesConfig& Native::getServicesConfig()
{
    return s_Config;
}

// The empty result for an index out of range can be handed to googleUnlockAchievement, which stops
// it before it reaches the store.
std::string Native::getAchievementId(AchievementFamily family, int index)
{
    std::string id = s_Config.getAchievementId(family, index);
    if (id.empty()) {
        engine::log("Native::getAchievementId no id for %s index %d", ServicesConfig::familyName(family), index);
    }
    return id;
}

void Native::setAchievementIds(AchievementFamily family, const std::vector<std::string>& ids)
{
    s_Config.setAchievementIds(family, ids);
}

std::string Native::getLeaderboardIdByType(int32_t type)
{
    return s_Config.getLeaderboardId(type == GoogleLeaderBoardTypeUnlimitRecord ? 1 : 0);
}

std::string Native::getUnityAdsGameId()
{
    return s_Config.getUnityAdsGameId();
}

// The host is not told to forget the delegate's address; a late finish is dropped because
// s_AdDelegate is null. The adapter and its kit are untouched and have their own DestroyInstance
// and setKit.
void Native::reset()
{
    s_Host.store(nullptr);
    s_Handles = {};
    s_AdDelegate = nullptr;
    s_Config.clear();
    s_Services = nullptr;
}
