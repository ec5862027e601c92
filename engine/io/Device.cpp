#include "engine/io/Device.h"

#include <cctype>
#include <cstdlib>
#include <mutex>

namespace engine {

namespace {

std::mutex g_OverrideMutex;
std::string g_Override;

// "zh_CN.UTF-8", "ja-JP", "de@euro" -> the language part, lower case. The C
// locale and anything that is not a two- or three-letter code mean English.
std::string languageOf(const std::string& locale)
{
    std::string code;
    for (const char c : locale) {
        if (c == '_' || c == '-' || c == '.' || c == '@') {
            break;
        }
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            return "en";
        }
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (code.size() < 2 || code.size() > 3 || code == "posix") {
        return "en";
    }
    return code;
}

} // namespace

std::string getCurrentLanguageCode()
{
    {
        std::lock_guard lock(g_OverrideMutex);
        if (!g_Override.empty()) {
            return languageOf(g_Override);
        }
    }
    // The order in which POSIX lets these variables decide the messages' language.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return languageOf(value);
        }
    }
    return "en";
}

void setLanguageOverride(const std::string& code)
{
    std::lock_guard lock(g_OverrideMutex);
    g_Override = code;
}

} // namespace engine
