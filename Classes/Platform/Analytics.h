#pragma once

#include "Platform/AnalyticsKit.h"

#include <cstdint>
#include <string>
#include <vector>

// The game's calls into the analytics kit, fire-and-forget. Without a kit
// installed they do nothing. Events are sent on the main thread; the screen
// report comes from the host's relay on whatever thread it uses.
class Analytics {
public:
    // Not owned; null uninstalls. Safe to read from any thread.
    static void setKit(AnalyticsKit* kit);
    static AnalyticsKit* getKit();

    // At launch, before the first scene: creates the kit's app with the host's handles.
    static void initialize();
    static void logEvent(const std::string& name, const std::string& parameterName, int32_t value);
    static void logEvent(const std::string& name, const std::string& parameterName, double value);
    static void logEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters);
    static void setCurrentScreen(const std::string& screenName, const std::string& screenClass);
};
