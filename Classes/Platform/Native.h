#pragma once

#include "Platform/GameServices.h"
#include "Platform/HostActivity.h"
#include "Platform/ServicesConfig.h"
#include "Platform/UnityAdsAdapter.h"

#include <cstdint>
#include <string>
#include <vector>

// The game's static bridge to the platform: the host activity (rewarded
// advertisements, network state, screen reports), the game-services
// operations that honour the player's off switch and remember unlocked
// achievements, and the deployment configuration of both.
// Main thread only; the host's answers come through the entry points.
class Native {
public:
    using AchievementFamily = ServicesConfig::Family;

    // The achievement of TotalStars at an index unlocks when the total of
    // stars over all speeds is above the threshold there; MonsterKills
    // likewise for the lifetime kill counter.
    static constexpr auto TotalStarThresholds = ServicesConfig::TotalStarThresholds;
    static constexpr auto MonsterKillThresholds = ServicesConfig::MonsterKillThresholds;

    // --- Installation by the host ---
    // Not owned; null uninstalls. The handles go to the kits untouched.
    static void setHostActivity(HostActivity* host, const HostHandles& handles = {});
    static HostActivity* getHostActivity();
    // Replaces the handles only, keeping the registered delegate: on a phone
    // the activity and the main thread's environment come after the host.
    static void setHostHandles(const HostHandles& handles);
    static HostHandles getHostHandles();

    // --- Rewarded advertisements ---
    // The host starts the advertising service itself (asking nativeGetUnityAdsId).
    static void initUnityAds() {}
    // "rewardedVideo" for the rewarded type, "video" for any other.
    static std::string getPlacementIdByType(int32_t type);
    // Hands the delegate's address to the host, which keeps only the last one.
    static void setUnityAdsAdapterDelegate(UnityAdsAdapterDelegate* delegate);
    // Called by a delegate's destructor: the host forgets it if it was the last registered.
    static void withdrawUnityAdsAdapterDelegate(UnityAdsAdapterDelegate* delegate);
    static bool isUnityAdsReady(UnityAdsAdapterType type);
    static void showUnityAds(UnityAdsAdapterType type);
    // The end of an advertisement, on the main thread: reaches the delegate
    // only if it is still the registered one.
    static void deliverUnityAdsFinish(int64_t delegateAddress, int32_t result);

    static bool isNetworkAvailable();
    // Relayed by the host back to the analytics kit (nativeSetCurrentScreen).
    static void faSetCurrentScreen(const std::string& screenName, const std::string& screenClass);

    // --- Game services (nothing while switched off, except where noted) ---
    // Not owned; null (the default) sends to GPGSAndroidAdapter.
    static void setGameServices(GameServices* services);
    static GameServices* getGameServices();
    static void googleSignIn();
    static void googleSignOut();
    static bool googleIsSignedIn();
    static void googleSubmitScore(GoogleLeaderBoardType type, uint64_t score);
    // Not blocked by the off switch.
    static void googleShowLeaderBoard(GoogleLeaderBoardType type);
    static void googleShowAllLeaderBoard();
    static void googleShowAllAchievements();
    // Skipped when the store remembers the achievement as unlocked; the
    // memory is written when the kit confirms the unlock.
    static void googleUnlockAchievement(const std::string& achievementId);
    static void googleIncrementAchievement(const std::string& achievementId, uint32_t steps);
    static void googleRevealAchievement(const std::string& achievementId);

    // --- Deployment configuration ---
    // Reads the configuration file, once at start-up; until then ids are placeholders.
    static bool loadServicesConfig(const std::string& path = ServicesConfig::DefaultPath);
    static ServicesConfig& getServicesConfig();
    // The id at that position of the family: the configured one, else a
    // placeholder naming its role; empty (and a log line) out of range.
    static std::string getAchievementId(AchievementFamily family, int index = 0);
    static void setAchievementIds(AchievementFamily family, const std::vector<std::string>& ids);
    // Leaderboard 1 for type 1, leaderboard 0 for any other type (placeholders as above).
    static std::string getLeaderboardIdByType(int32_t type);
    static std::string getUnityAdsGameId();

    // Forgets the host, the registered delegate and the configuration (tests).
    static void reset();
};
