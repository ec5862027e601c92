#pragma once

#include <climits>
#include <string>

// Numbers read from data files and the persistent store are kept within what
// the game can use where they are read, so that no sum or step on them can
// overflow later. A value outside its range gives one log line naming its
// source and is read as the nearest bound.
namespace SafeNumber {

// `what` names the source in the log line, e.g. the key or "stage_list hp".
int inRange(long long value, int min, int max, const std::string& what);
// A stored integer; an absent key gives defaultValue, which must be in range.
int readStored(const std::string& key, int defaultValue, int min, int max);
// One step up a lifetime counter, which stops at the largest int.
inline int saturatingIncrement(int value)
{
    return value < INT_MAX ? value + 1 : INT_MAX;
}

} // namespace SafeNumber
