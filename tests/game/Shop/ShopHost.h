#pragma once

#include "Platform/EntryPoints.h"
#include "Platform/HostActivity.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// The host activity as the shop sees it: the advertisement is ready or not
// and the network up or down as the test sets; every call is recorded, and
// the end of an advertisement is reported from a thread of the host's, to
// the address it was last given, as a phone's host does.
class ShopHost : public HostActivity {
public:
    bool setUnityAdsDelegate(int64_t address) override
    {
        std::lock_guard lock(m_Mutex);
        registered = address;
        registrations.push_back(address);
        return true;
    }
    bool isUnityAdsReady(int32_t type) override
    {
        record("isUnityAdsReady " + std::to_string(type));
        return adReady;
    }
    void showUnityAds(int32_t type) override { record("showUnityAds " + std::to_string(type)); }
    bool isNetworkAvailable() override
    {
        record("isNetworkAvailable");
        return networkUp;
    }
    void faSetCurrentScreen(const std::string& name, const std::string& screenClass) override
    {
        std::lock_guard lock(m_Mutex);
        screens.push_back(name + " / " + screenClass);
    }

    // The advertisement ended with this result; the game hears it on its next frame.
    void finishAd(int32_t result) const
    {
        const int64_t address = registered;
        std::thread([address, result] { nativeDidUnityAdsFinish(address, result); }).join();
    }
    // The same report for an address of the test's choosing (a delegate gone since).
    static void finishAdAt(int64_t address, int32_t result)
    {
        std::thread([address, result] { nativeDidUnityAdsFinish(address, result); }).join();
    }

    std::vector<std::string> calls() const
    {
        std::lock_guard lock(m_Mutex);
        return m_Calls;
    }
    size_t count(const std::string& call) const
    {
        std::lock_guard lock(m_Mutex);
        return static_cast<size_t>(std::count(m_Calls.begin(), m_Calls.end(), call));
    }
    void clear()
    {
        std::lock_guard lock(m_Mutex);
        m_Calls.clear();
        screens.clear();
    }

    bool adReady = true;
    bool networkUp = true;
    int64_t registered = 0;
    std::vector<int64_t> registrations;
    std::vector<std::string> screens;

private:
    void record(const std::string& call)
    {
        std::lock_guard lock(m_Mutex);
        m_Calls.push_back(call);
    }

    mutable std::mutex m_Mutex;
    std::vector<std::string> m_Calls;
};
