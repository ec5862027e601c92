#pragma once

#include "Platform/GameServicesKit.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

// Wraps the kit's game-services object: starts it, signs the player in and
// forwards leaderboard and achievement requests. A request made while not
// signed in waits on the Bag (one slot per kind) and is replayed after the
// next successful sign-in.
//
// Main thread only. The kit's answers arrive on its threads and are posted
// to the main thread before they touch the Bag, the store or the adapter;
// answers still queued when the adapter is destroyed are dropped.
// One instance per process, created on first use; owns the services object.
class GPGSAndroidAdapter {
public:
    // The adapter's operations keep the upper-case names of the game-services
    // interface the rules are written against.
    // NOLINTBEGIN(readability-identifier-naming)
    static GPGSAndroidAdapter* GetInstance();
    static void DestroyInstance();

    // The kit the next InitGooglePlayGameServices builds the services with.
    // Not owned; the host installs it before the entry point nativeInitGPGS.
    static void setKit(GameServicesKit* kit);
    static GameServicesKit* getKit();

    void InitGooglePlayGameServices(void* virtualMachine, void* activity);
    void StartSignIn();
    bool IsSignedIn() const;
    void SignOut();
    void SubmitHighScore(const std::string& leaderboardId, uint64_t score);
    void ShowLeaderboard(const std::string& leaderboardId);
    void ShowAllLeaderboard();
    void UnlockAchievement(const std::string& achievementId);
    void IncrementAchievement(const std::string& achievementId, uint32_t steps);
    void RevealAchievement(const std::string& achievementId);
    void ShowAllAchievements();
    // Signed in only; the callback runs on the main thread.
    void Fetch(const std::string& achievementId, GameServicesKit::FetchCallback callback);
    // NOLINTEND(readability-identifier-naming)

    // The texts of the auth log lines.
    static const char* describeAuthOperation(int32_t operation);
    static const char* describeAuthStatus(int32_t status);

    ~GPGSAndroidAdapter();
    GPGSAndroidAdapter(const GPGSAndroidAdapter&) = delete;
    GPGSAndroidAdapter& operator=(const GPGSAndroidAdapter&) = delete;

private:
    GPGSAndroidAdapter();

    void onAuthActionStarted(int32_t operation);
    void onAuthActionFinished(int32_t operation, int32_t status);
    // A callback for the kit that runs work on the main thread, unless this
    // adapter is gone by then. Made on the main thread, called on any.
    std::function<void(int32_t)> onMainThread(std::function<void(GPGSAndroidAdapter&, int32_t)> work) const;
    // Parks a request of `kind` with the Bag arguments it fills.
    void park(const char* kind, std::initializer_list<const char*> arguments);
    void replayWaitingRequest();

    static GPGSAndroidAdapter* m_Instance;

    std::unique_ptr<GameServicesKit::Services> m_Service;
    // Which waiting kind fills each shared argument key ("leaderboardId",
    // "achievementId"), so that a later request of another kind can take the
    // key over without the earlier one being replayed with its arguments.
    std::map<std::string, std::string> m_ArgumentOwner;
    // Queued answers hold a weak reference; it expires with the adapter.
    std::shared_ptr<GPGSAndroidAdapter*> m_Self;
};
