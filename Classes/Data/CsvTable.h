#pragma once

#include <string>
#include <string_view>
#include <vector>

// The authored data's CSV dialect, read the same way by the game, the asset
// generator and the tests: a byte-order mark at the start is dropped; lines
// split at LF and are trimmed; cells split at every comma, no quoting, no
// header row; a comma at the end of a line opens no cell, a line of only ","
// holds one empty cell, an empty line none; the pair backslash-n in a cell
// becomes a line feed.
namespace AuthoredData {

using CsvRow = std::vector<std::string>;

std::vector<CsvRow> parseCsv(std::string_view text);

// The cell, or an empty text past the row's end.
const std::string& cellAt(const CsvRow& row, size_t column);

} // namespace AuthoredData
