/*
 * Reads the whole file once in the constructor, has AuthoredData::parseCsv turn the text into
 * m_Table, and then answers bounds-checked lookups from that table. The static trim helpers stand
 * apart from it and edit the caller's string in place.
 */
#include "Util/CsvParser.h"

#include "Data/CsvTable.h"
#include "engine/io/FileUtils.h"

#include <cctype>

namespace {

bool isBlank(char c)
{
    // std::isspace is undefined for negative values other than EOF, which a plain char may hold
    // for non-ASCII bytes.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

} // namespace

CsvParser::CsvParser(const std::string& path)
{
    parse(engine::FileUtils::getInstance().getStringFromFile(path));
}

void CsvParser::parse(const std::string& text)
{
    m_Table = AuthoredData::parseCsv(text);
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
    // Checked against this row's own length, not a table-wide width.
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
    // Trimming the end first leaves ltrim fewer characters to shift.
    return ltrim(rtrim(text));
}
