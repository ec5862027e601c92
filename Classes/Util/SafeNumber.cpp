/*
 * Clamps integers to a closed range and logs each value it changes; stored numbers go through the
 * same check, named by their key.
 */
#include "Util/SafeNumber.h"

#include "engine/base/Log.h"
#include "engine/io/UserDefault.h"

namespace SafeNumber {

// Compares before narrowing, so the cast cannot lose bits: 300 within 0..100 gives 100.
int inRange(long long value, int min, int max, const std::string& what)
{
    if (value >= min && value <= max) {
        return static_cast<int>(value);
    }
    const int kept = value < min ? min : max;
    engine::logAt(engine::LogLevel::Warning, "%s: %lld is out of range %d..%d, read as %d", what.c_str(), value, min,
                  max, kept);
    return kept;
}

int readStored(const std::string& key, int defaultValue, int min, int max)
{
    return inRange(engine::UserDefault::getInstance().getIntegerForKey(key, defaultValue), min, max, key);
}

} // namespace SafeNumber
