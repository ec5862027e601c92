#pragma once

#include "Platform/AnalyticsKit.h"
#include "Platform/EntryPoints.h"
#include "Platform/HostActivity.h"

#include <algorithm>
#include <cstdio>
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

// Every analytics event, written "name p=i:4 q=d:1 r=s:coin".
class ShopAnalytics : public AnalyticsKit {
public:
    void createApp(void*, void*) override {}
    void logEvent(const std::string& name, const std::string& parameter, int32_t value) override
    {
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
    void setCurrentScreen(const std::string&, const std::string&) override {}

    std::vector<std::string> events;

private:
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
                char buffer[32];
                std::snprintf(buffer, sizeof buffer, "d:%g", std::get<double>(value));
                line += buffer;
            }
        }
        events.push_back(line);
    }
};
