#pragma once

#include <cstdint>
#include <string>

namespace Replay {

// A hash of the data that decides play, in the asset tree in use: the
// stage, area and buff lists of the language, the opponents' animation
// table and every pattern file. A replay made on other data cannot be
// played again here. Computed once per asset root and language.
uint64_t dataHash(const std::string& language);

} // namespace Replay
