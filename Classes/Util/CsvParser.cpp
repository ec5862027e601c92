/*
 * Turns the text of one file into rows of cells, once, in the constructor; the getters afterwards
 * only read that table. Each line is trimmed, split at commas, and only then has its backslash-n
 * pairs expanded. That order matters: a line feed made from such a pair neither starts a new row
 * nor gets trimmed away.
 */
#include "Util/CsvParser.h"

#include "engine/io/FileUtils.h"

#include <cctype>
#include <string_view>

namespace {

bool isBlank(char c)
{
    // isspace is undefined for negative values other than EOF, and bytes of UTF-8 text can be
    // negative as plain char.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::vector<std::string> splitCells(const std::string& line)
{
    std::vector<std::string> cells;
    // An empty line still becomes a row, with no cells, so row numbers keep matching the file's
    // lines.
    if (line.empty()) {
        return cells;
    }
    size_t begin = 0;
    // A trailing comma adds no cell: "a,b," gives two, while "a,,b" gives three with an empty one
    // in the middle.
    while (begin < line.size()) {
        const size_t comma = line.find(',', begin);
        if (comma == std::string::npos) {
            cells.push_back(line.substr(begin));
            break;
        }
        cells.push_back(line.substr(begin, comma - begin));
        begin = comma + 1;
    }
    // A line that is only "," still holds one (empty) cell.
    if (cells.empty()) {
        cells.emplace_back();
    }
    return cells;
}

void expandLineBreaks(std::string& cell)
{
    for (size_t at = cell.find("\\n"); at != std::string::npos; at = cell.find("\\n")) {
        cell.replace(at, 2, "\n");
    }
}

} // namespace

CsvParser::CsvParser(const std::string& path)
{
    parse(engine::FileUtils::getInstance().getStringFromFile(path));
}

void CsvParser::parse(const std::string& text)
{
    // Many editors start a UTF-8 file with a byte-order mark; it is no part of the first cell.
    constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
    size_t begin = text.starts_with(ByteOrderMark) ? ByteOrderMark.size() : 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(begin, end - begin);
        // Also removes the carriage return of Windows line ends. Blanks around inner commas stay
        // in their cells.
        trim(line);
        std::vector<std::string> cells = splitCells(line);
        for (std::string& cell : cells) {
            expandLineBreaks(cell);
        }
        m_Table.push_back(std::move(cells));
        // After a final line feed this equals the text size, so no extra row follows.
        begin = end + 1;
    }
}

int CsvParser::getRowCount() const
{
    return static_cast<int>(m_Table.size());
}

int CsvParser::getColumnCount(int row) const
{
    if (row < 0 || row >= getRowCount()) {
        return 0;
    }
    return static_cast<int>(m_Table[static_cast<size_t>(row)].size());
}

std::string CsvParser::getData(int row, int column) const
{
    if (row < 0 || row >= getRowCount()) {
        return "row index error";
    }
    if (column < 0 || column >= getColumnCount(row)) {
        return "column index error";
    }
    return m_Table[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

std::string& CsvParser::ltrim(std::string& text)
{
    size_t first = 0;
    while (first < text.size() && isBlank(text[first])) {
        ++first;
    }
    text.erase(0, first);
    return text;
}

std::string& CsvParser::rtrim(std::string& text)
{
    size_t last = text.size();
    while (last > 0 && isBlank(text[last - 1])) {
        --last;
    }
    text.erase(last);
    return text;
}

std::string& CsvParser::trim(std::string& text)
{
    return ltrim(rtrim(text));
}
