#pragma once

#include <string>

namespace engine {

// The device's language as a two-letter code ("en", "zh", "ja", ...), read
// from LC_ALL, LC_MESSAGES or LANG unless overridden.
std::string getCurrentLanguageCode();
void setLanguageOverride(const std::string& code); // an empty code removes the override

} // namespace engine
