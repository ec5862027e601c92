#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace server {

// A secret of `bytes` random bytes from the system's source, URL-safe base64.
std::string randomSecret(std::size_t bytes);
// A join code such as "K7QD-93XF": 8 characters from an alphabet without look-alikes.
std::string randomJoinCode();
// The code as typed: upper case, the dash optional; empty when malformed.
std::string normaliseJoinCode(std::string_view typed);
std::string sha256Hex(std::string_view data);
bool constantTimeEqual(std::string_view a, std::string_view b);

// 1-20 code points of letters, digits, space, '-', '_' and '.' in any script;
// no leading, trailing or doubled spaces. An empty result means accepted.
std::string checkDisplayName(std::string_view name);
std::string htmlEscape(std::string_view text);

} // namespace server
