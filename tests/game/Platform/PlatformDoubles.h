/*
 * Provides doubles for the three outside parties: the game-services kit, the host activity and the
 * analytics kit. Each turns the calls it receives into strings or pairs that tests compare, and
 * answers from public fields the test sets beforehand. The games kit also stores the callbacks it
 * is given and runs none by itself, so the test decides when an answer comes and on which thread.
 * Only the analytics double guards its lists with a mutex; the lists of the other two must not be
 * touched by two threads at once.
 */
#pragma once

#include "Platform/AnalyticsKit.h"
#include "Platform/GameServicesKit.h"
#include "Platform/HostActivity.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// A game-services kit whose answers the test gives. The adapter calls it on
// the main thread; the test fires its callbacks from wherever it likes.
class ScriptedGamesKit : public GameServicesKit {
public:
    std::vector<std::string> calls; // what reached the services object, in order
    std::vector<std::string> hooks; // the activity's life-cycle steps
    std::vector<ScreenClosedCallback> screens;
    // One entry for each fetch, with the id it asked for. Entries stay after they are answered,
    // and asking twice for an id gives two entries.
    std::vector<std::pair<std::string, FetchCallback>> fetches;
    // Empty until createGameServices() stores the pair, and replaced if services are created
    // again.
    AuthStartedCallback started;
    AuthFinishedCallback finished;
    // Atomic, so that a sign-in answered on one thread may overlap with isAuthorized() on another.
    std::atomic<bool> authorized{false};
    bool configurationValid = true;
    int servicesCreated = 0;
    void* virtualMachine = nullptr;
    void* activity = nullptr;

    // The kit's side of a finished sign-in: authorised first, then told.
    void answerSignIn(int32_t status)
    {
        // Needs createGameServices() to have run, since that is what stores both callbacks.
        started(AuthOperationSignIn);
        // Any other status leaves the flag as it was: a failed answer after a successful one does
        // not sign the player out.
        if (status == StatusValid) {
            // Set before finished() is called, so that work started by the callback already finds
            // isAuthorized() true.
            authorized = true;
        }
        finished(AuthOperationSignIn, status);
    }

    void initializeJni(void* vm) override { virtualMachine = vm; }
    bool isPlatformConfigurationValid(void* a) override { return configurationValid; }
    std::unique_ptr<Services> createGameServices(void* a, AuthStartedCallback s, AuthFinishedCallback f) override
    {
        ++servicesCreated;
        activity = a;
        started = std::move(s);
        finished = std::move(f);
        // The services object keeps a reference to this kit, so the kit has to outlive it.
        return std::make_unique<ScriptedServices>(*this);
    }

    void onActivityCreated(void*, void*) override { hooks.push_back("created"); }
    void onActivityStarted(void*) override { hooks.push_back("started"); }
    void onActivityResumed(void*) override { hooks.push_back("resumed"); }
    void onActivityPaused(void*) override { hooks.push_back("paused"); }
    void onActivityStopped(void*) override { hooks.push_back("stopped"); }
    void onActivityDestroyed(void*) override { hooks.push_back("destroyed"); }
    void onActivitySaveInstanceState(void*, void*) override { hooks.push_back("save"); }
    void onActivityResult(void*, int32_t request, int32_t result, void*) override
    {
        // For example, request 9001 with result -1 becomes "result 9001 -1".
        hooks.push_back("result " + std::to_string(request) + " " + std::to_string(result));
    }

private:
    // Holds no state of its own: everything is written to the kit, so the record can still be read
    // after the services object is destroyed.
    class ScriptedServices : public Services {
    public:
        explicit ScriptedServices(ScriptedGamesKit& kit) : m_Kit(kit) {}

        bool isAuthorized() override { return m_Kit.authorized; }
        // Only recorded. The sign-in stays open until the test calls answerSignIn().
        void startAuthorizationUI() override { m_Kit.calls.push_back("signIn"); }
        void signOut() override { m_Kit.calls.push_back("signOut"); }
        void submitScore(const std::string& id, uint64_t score) override
        {
            m_Kit.calls.push_back("submitScore " + id + " " + std::to_string(score));
        }
        void showLeaderboardUI(const std::string& id, ScreenClosedCallback closed) override
        {
            m_Kit.calls.push_back("showLeaderboard " + id);
            // The screen counts as open until the test calls this callback with a status.
            m_Kit.screens.push_back(std::move(closed));
        }
        void showAllLeaderboardsUI(ScreenClosedCallback closed) override
        {
            m_Kit.calls.push_back("showAllLeaderboards");
            m_Kit.screens.push_back(std::move(closed));
        }
        void unlockAchievement(const std::string& id) override { m_Kit.calls.push_back("unlock " + id); }
        void incrementAchievement(const std::string& id, uint32_t steps) override
        {
            m_Kit.calls.push_back("increment " + id + " " + std::to_string(steps));
        }
        void revealAchievement(const std::string& id) override { m_Kit.calls.push_back("reveal " + id); }
        void showAchievementsUI(ScreenClosedCallback closed) override
        {
            m_Kit.calls.push_back("showAchievements");
            m_Kit.screens.push_back(std::move(closed));
        }
        void fetchAchievement(const std::string& id, FetchCallback answer) override
        {
            m_Kit.calls.push_back("fetch " + id);
            m_Kit.fetches.emplace_back(id, std::move(answer));
        }

    private:
        ScriptedGamesKit& m_Kit;
    };
};

// The host activity's static methods, recorded; answers as the test sets.
class RecordingHost : public HostActivity {
public:
    bool hasDelegateMethod = true;
    bool adReady = true;
    bool networkUp = true;
    std::vector<int64_t> registrations;
    std::vector<std::string> calls;
    std::vector<std::pair<std::string, std::string>> screens;

    bool setUnityAdsDelegate(int64_t address) override
    {
        // A refused address leaves no trace in registrations; the caller learns of it from the
        // return value alone.
        if (hasDelegateMethod) {
            registrations.push_back(address);
        }
        return hasDelegateMethod;
    }
    bool isUnityAdsReady(int32_t type) override
    {
        calls.push_back("isUnityAdsReady " + std::to_string(type));
        return adReady;
    }
    void showUnityAds(int32_t type) override { calls.push_back("showUnityAds " + std::to_string(type)); }
    bool isNetworkAvailable() override
    {
        calls.push_back("isNetworkAvailable");
        return networkUp;
    }
    void faSetCurrentScreen(const std::string& name, const std::string& screenClass) override
    {
        // Kept apart from calls, and not relayed back: a test that wants the way back calls
        // nativeSetCurrentScreen() itself.
        screens.emplace_back(name, screenClass);
    }
};

// Every call into the analytics kit, described as "name p=i:4 q=d:1.5 r=s:coin".
class RecordingAnalytics : public AnalyticsKit {
public:
    std::vector<std::string> events() const
    {
        // The copy is made under the lock, so the caller can read it while other threads go on
        // recording. The same holds for screens().
        std::lock_guard lock(m_Mutex);
        return m_Events;
    }
    std::vector<std::string> screens() const
    {
        std::lock_guard lock(m_Mutex);
        return m_Screens;
    }
    void clear()
    {
        std::lock_guard lock(m_Mutex);
        m_Events.clear();
        m_Screens.clear();
    }

    int appsCreated = 0;
    void* environment = nullptr;
    void* activity = nullptr;

    void createApp(void* env, void* act) override
    {
        ++appsCreated;
        environment = env;
        activity = act;
    }
    void logEvent(const std::string& name, const std::string& parameter, int32_t value) override
    {
        // The value keeps its type inside the parameter, so record() can tell an integer 1,
        // written "i:1", from a double 1.0, written "d:1".
        const AnalyticsParameter p{parameter, value};
        record(name, &p, 1);
    }
    void logEvent(const std::string& name, const std::string& parameter, double value) override
    {
        const AnalyticsParameter p{parameter, value};
        record(name, &p, 1);
    }
    void logEvent(const std::string& name, const AnalyticsParameter* parameters, size_t count) override
    {
        record(name, parameters, count);
    }
    void setCurrentScreen(const std::string& name, const std::string& screenClass) override
    {
        std::lock_guard lock(m_Mutex);
        m_Screens.push_back(name + " / " + screenClass);
    }

private:
    // Builds one line from the name and its parameters in the order given: "pause_button_click"
    // with value 1.0 gives "pause_button_click value=d:1". With a count of 0 the line is just the
    // name.
    void record(const std::string& name, const AnalyticsParameter* parameters, size_t count)
    {
        std::string line = name;
        for (size_t i = 0; i < count; ++i) {
            line += " " + parameters[i].name + "=";
            const auto& value = parameters[i].value;
            if (const auto* text = std::get_if<std::string>(&value)) {
                line += "s:" + *text;
            } else if (const auto* integer = std::get_if<int32_t>(&value)) {
                line += "i:" + std::to_string(*integer);
            } else {
                // What is neither text nor an integer is taken as a double, and std::get would
                // throw on any other type. %g keeps six significant digits and drops trailing
                // zeros, so 1234567.0 reads "d:1.23457e+06"; 32 characters are ample for that
                // form.
                char buffer[32];
                std::snprintf(buffer, sizeof buffer, "d:%g", std::get<double>(value));
                line += buffer;
            }
        }
        // Taken only now, since the line is local until it is appended.
        std::lock_guard lock(m_Mutex);
        m_Events.push_back(line);
    }

    // Mutable because the const readers have to lock it too.
    mutable std::mutex m_Mutex;
    std::vector<std::string> m_Events;
    std::vector<std::string> m_Screens;
};
