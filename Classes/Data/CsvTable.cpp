/*
 * Splits authored CSV text into rows of cells. parseCsv cuts lines, trims each and passes it to
 * splitCells, which expands line breaks cell by cell; cellAt then reads a row without range
 * errors.
 */
#include "Data/CsvTable.h"

#include <cctype>

namespace AuthoredData {

namespace {

bool isBlank(char c)
{
    // std::isspace is undefined for negative values, which bytes of UTF-8 text can be where char
    // is signed.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string expandLineBreaks(std::string_view text)
{
    std::string cell(text);
    for (size_t at = cell.find("\\n"); at != std::string::npos; at = cell.find("\\n", at + 1)) {
        cell.replace(at, 2, "\n");
    }
    return cell;
}

CsvRow splitCells(std::string_view line)
{
    CsvRow cells;
    if (line.empty()) {
        return cells;
    }
    size_t begin = 0;
    while (begin < line.size()) {
        const size_t comma = line.find(',', begin);
        const size_t end = comma == std::string_view::npos ? line.size() : comma;
        cells.push_back(expandLineBreaks(line.substr(begin, end - begin)));
        // Steps past the comma: "a,b," leaves begin at 4, the line's size, so the loop ends with
        // two cells.
        begin = end + 1;
    }
    if (cells.empty()) {
        cells.emplace_back(); // the line ","
    }
    return cells;
}

} // namespace

std::vector<CsvRow> parseCsv(std::string_view text)
{
    // Many editors start a UTF-8 file with a byte-order mark; it is no part of the first cell.
    constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(ByteOrderMark)) {
        text.remove_prefix(ByteOrderMark.size());
    }
    std::vector<CsvRow> rows;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // Trimming also drops the CR of a CRLF ending; an empty line still adds a row, so row
        // indexes match line numbers.
        rows.push_back(splitCells(trimmed(line)));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return rows;
}

const std::string& cellAt(const CsvRow& row, size_t column)
{
    // Static, so the returned reference outlives the call.
    static const std::string Empty;
    return column < row.size() ? row[column] : Empty;
}

} // namespace AuthoredData
