#pragma once

#include <array>
#include <string_view>

// The languages the game has texts for, each a folder of res/data/<code>/
// and its fonts. The game, the asset generator and the hosts' options take
// them from here.
namespace AuthoredData {

inline constexpr std::array<std::string_view, 3> Languages = {"en", "zh", "ja"};
// The language of a device whose own is none of the above.
inline constexpr std::string_view FallbackLanguage = "en";

constexpr bool isLanguage(std::string_view code)
{
    for (const std::string_view language : Languages) {
        if (language == code) {
            return true;
        }
    }
    return false;
}

} // namespace AuthoredData
