#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

// One parameter of an event; the value is text, a 32-bit int or a double.
struct AnalyticsParameter {
    std::string name;
    std::variant<std::string, int32_t, double> value;
};

// The analytics kit as the game calls it. Every call is fire-and-forget.
// Events arrive on the main thread; the screen report arrives on whichever
// thread the host relays it from, so an implementation must be thread-safe.
// Installed with Native::setAnalyticsKit; the host owns it.
class AnalyticsKit {
public:
    virtual ~AnalyticsKit() = default;

    // Creates the kit's app from default options and starts analytics on it.
    virtual void createApp(void* environment, void* activity) = 0;
    virtual void logEvent(const std::string& name, const std::string& parameterName, int32_t value) = 0;
    virtual void logEvent(const std::string& name, const std::string& parameterName, double value) = 0;
    virtual void logEvent(const std::string& name, const AnalyticsParameter* parameters, size_t count) = 0;
    virtual void setCurrentScreen(const std::string& screenName, const std::string& screenClass) = 0;
};
