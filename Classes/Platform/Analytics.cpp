/*
 * Passes analytics calls straight to the installed kit, on the caller's thread, and drops them
 * when there is none. The kit pointer is the only state.
 */
#include "Platform/Analytics.h"

#include "Platform/Native.h"
#include "engine/base/Log.h"

#include <atomic>

namespace {

// Atomic because the screen report may read it on another thread than the one installing the kit.
// It guards the pointer only; the kit's lifetime is its owner's business.
std::atomic<AnalyticsKit*> s_Kit{nullptr};

} // namespace

void Analytics::setKit(AnalyticsKit* kit)
{
    s_Kit.store(kit);
}

AnalyticsKit* Analytics::getKit()
{
    return s_Kit.load();
}

void Analytics::initialize()
{
    engine::log("Initializing Firebase for Android.");
    // One load into a local keeps the test and the call on the same pointer. Install the kit
    // before this runs, since setKit does not create the app.
    if (AnalyticsKit* kit = s_Kit.load()) {
        const HostHandles handles = Native::getHostHandles();
        kit->createApp(handles.environment, handles.activity);
    }
}

void Analytics::logEvent(const std::string& name, const std::string& parameterName, int32_t value)
{
    if (AnalyticsKit* kit = s_Kit.load()) {
        kit->logEvent(name, parameterName, value);
    }
}

void Analytics::logEvent(const std::string& name, const std::string& parameterName, double value)
{
    if (AnalyticsKit* kit = s_Kit.load()) {
        kit->logEvent(name, parameterName, value);
    }
}

void Analytics::logEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters)
{
    if (AnalyticsKit* kit = s_Kit.load()) {
        kit->logEvent(name, parameters.data(), parameters.size());
    }
}

void Analytics::setCurrentScreen(const std::string& screenName, const std::string& screenClass)
{
    if (AnalyticsKit* kit = s_Kit.load()) {
        kit->setCurrentScreen(screenName, screenClass);
    }
}
