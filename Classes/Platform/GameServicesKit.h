#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The game-services kit: its JNI start-up, its platform configuration, the
// builder of its game-services object and the activity's life-cycle hooks
// (which the host may call on its own thread). Installed with
// GPGSAndroidAdapter::setKit; the host owns it.
class GameServicesKit {
public:
    // Auth operations and statuses as the kit reports them; other values may come.
    static constexpr int32_t AuthOperationSignIn = 1;
    static constexpr int32_t AuthOperationSignOut = 2;
    static constexpr int32_t StatusValid = 1;
    static constexpr int32_t StatusErrorInternal = -2;
    static constexpr int32_t StatusErrorNotAuthorized = -3;
    static constexpr int32_t StatusErrorVersionUpdateRequired = -4;
    static constexpr int32_t StatusErrorTimeout = -5;
    static constexpr int32_t StatusErrorCanceled = -6;
    static constexpr int32_t AchievementStateHidden = 1;
    static constexpr int32_t AchievementStateRevealed = 2;
    static constexpr int32_t AchievementStateUnlocked = 3;

    struct FetchAnswer {
        int32_t status = StatusErrorInternal;
        int32_t state = AchievementStateHidden;
    };

    using AuthStartedCallback = std::function<void(int32_t operation)>;
    using AuthFinishedCallback = std::function<void(int32_t operation, int32_t status)>;
    using ScreenClosedCallback = std::function<void(int32_t status)>;
    using FetchCallback = std::function<void(const FetchAnswer& answer)>;

    // The game-services object: sign-in, leaderboards, achievements. Called
    // by GPGSAndroidAdapter on the main thread; it answers (auth, fetch, a
    // closed screen) on threads of its own. Owned by the adapter; once
    // destroyed it answers no more.
    class Services {
    public:
        virtual ~Services() = default;

        // Thread-safe: true once a sign-in succeeded, until sign-out.
        virtual bool isAuthorized() = 0;
        // Opens the kit's sign-in; the end comes through the auth callbacks.
        virtual void startAuthorizationUI() = 0;
        virtual void signOut() = 0;
        virtual void submitScore(const std::string& leaderboardId, uint64_t score) = 0;
        virtual void showLeaderboardUI(const std::string& leaderboardId, ScreenClosedCallback closed) = 0;
        virtual void showAllLeaderboardsUI(ScreenClosedCallback closed) = 0;
        virtual void unlockAchievement(const std::string& achievementId) = 0;
        virtual void incrementAchievement(const std::string& achievementId, uint32_t steps) = 0;
        virtual void revealAchievement(const std::string& achievementId) = 0;
        virtual void showAchievementsUI(ScreenClosedCallback closed) = 0;
        // Asks the network, not the kit's cache.
        virtual void fetchAchievement(const std::string& achievementId, FetchCallback answer) = 0;
    };

    virtual ~GameServicesKit() = default;

    virtual void initializeJni(void* virtualMachine) = 0;
    virtual bool isPlatformConfigurationValid(void* activity) = 0;
    virtual std::unique_ptr<Services> createGameServices(void* activity, AuthStartedCallback started,
                                                         AuthFinishedCallback finished) = 0;

    virtual void onActivityCreated(void* activity, void* savedState) {}
    virtual void onActivityStarted(void* activity) {}
    virtual void onActivityResumed(void* activity) {}
    virtual void onActivityPaused(void* activity) {}
    virtual void onActivityStopped(void* activity) {}
    virtual void onActivityDestroyed(void* activity) {}
    virtual void onActivitySaveInstanceState(void* activity, void* state) {}
    virtual void onActivityResult(void* activity, int32_t requestCode, int32_t resultCode, void* data) {}
};
