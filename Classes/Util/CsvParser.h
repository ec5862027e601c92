#pragma once

#include <string>
#include <vector>

// One comma-separated asset file as a table of text cells, read whole when
// the object is built, in the dialect of Data/CsvTable.h. Loaders convert
// cells with CellReader.
// Owns its strings; cells are handed out as copies.
class CsvParser {
public:
    explicit CsvParser(const std::string& path);

    int getRowCount() const;
    const std::vector<std::vector<std::string>>& getRows() const { return m_Table; }
    // 0 for a bad row index.
    int getColumnCount(int row) const;
    // The cell, or the text "row index error" / "column index error".
    std::string getData(int row, int column) const;

    static std::string& ltrim(std::string& text);
    static std::string& rtrim(std::string& text);
    static std::string& trim(std::string& text);

private:
    void parse(const std::string& text);

    std::vector<std::vector<std::string>> m_Table;
};
