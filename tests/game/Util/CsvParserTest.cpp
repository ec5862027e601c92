/*
 * Pins down how CSV text becomes rows and cells, how lookups outside the table answer, and how a
 * cell's text becomes a number. Each parsing case is written as an asset under one fixed path,
 * loaded through CsvParser and copied into nested vectors, so that a whole table compares with one
 * equality. The error texts getData returns for bad indices come back as input to CellReader,
 * where they read as 0, so a lookup outside the table ends as the number 0.
 */
#include "Util/CsvParser.h"

#include "Data/CellReader.h"
#include "Support/GameTest.h"

#include <vector>

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Copies the table through the public getters. A row with no cells becomes an empty inner vector,
// which stays distinct from a row holding one empty cell.
Rows table(const CsvParser& csv)
{
    Rows rows;
    for (int r = 0; r < csv.getRowCount(); ++r) {
        std::vector<std::string> row;
        row.reserve(static_cast<size_t>(csv.getColumnCount(r)));
        for (int c = 0; c < csv.getColumnCount(r); ++c) {
            row.push_back(csv.getData(r, c));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

class CsvParserTest : public GameTest {
protected:
    // The parser is a temporary; it lives until table() has returned its copy, so the result
    // depends on nothing that is gone.
    Rows parse(const std::string& text)
    {
        writeAsset("res/t.csv", text);
        return table(CsvParser("res/t.csv"));
    }
};

TEST_F(CsvParserTest, SplitsLinesAndCellsByTheDialectRules)
{
    struct Case {
        const char* name;
        std::string text;
        Rows rows;
    };
    // The line is trimmed before it is split: "  x , y  " becomes "x , y" and then "x " and " y".
    // A comma ends a cell, and another cell opens only if text follows, so "1,2,3," gives three
    // cells and "," gives one empty cell.
    const Case cases[] = {
        {"final line feed adds no row", "a,b\nc\n", {{"a", "b"}, {"c"}}},
        {"no final line feed", "a,b\nc", {{"a", "b"}, {"c"}}},
        {"CR LF line ends", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"blank line is an empty row", "1\n\n2\n", {{"1"}, {}, {"2"}}},
        {"line of blanks is an empty row", "1\n \t \r\n2", {{"1"}, {}, {"2"}}},
        {"line trimmed, cells not", "  x , y  \n", {{"x ", " y"}}},
        {"trailing comma opens no cell", "1,2,3,\n", {{"1", "2", "3"}}},
        {"empty middle cell", "1,,3\n", {{"1", "", "3"}}},
        {"leading comma", ",a\n", {{"", "a"}}},
        {"lone comma is one empty cell", ",\n", {{""}}},
        {"quotes are ordinary", "\"a,b\"\n", {{"\"a", "b\""}}},
        {"backslash-n becomes a line break", "one\\ntwo,x\n", {{"one\ntwo", "x"}}},
        {"two pairs in a row", "a\\n\\nb\n", {{"a\n\nb"}}},
        {"backslash alone stays", "a\\b\\\n", {{"a\\b\\"}}},
        {"multi-byte text passes untouched", "1,草原\n", {{"1", "草原"}}},
        {"empty file", "", {}},
        {"only a line feed", "\n", {{}}},
        {"byte-order mark skipped",
         "\xEF\xBB\xBF"
         "1,2\n",
         {{"1", "2"}}},
        {"byte-order mark only at the start",
         "a\n\xEF\xBB\xBF"
         "b\n",
         {{"a"},
          {"\xEF\xBB\xBF"
           "b"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse(c.text), c.rows) << c.name;
    }
}

TEST_F(CsvParserTest, BadIndicesAnswerWithErrorTexts)
{
    // Rows of two, zero and one cells: the blank middle line is a valid row, so index 1 fails on
    // the column and not on the row.
    writeAsset("res/t.csv", "a,b\n\nc\n");
    const CsvParser csv("res/t.csv");
    ASSERT_EQ(csv.getRowCount(), 3);

    // A bad row index counts 0 columns just as an empty row does; only the text from getData tells
    // the two apart.
    EXPECT_EQ(csv.getColumnCount(-1), 0);
    EXPECT_EQ(csv.getColumnCount(3), 0);
    EXPECT_EQ(csv.getColumnCount(1), 0);
    EXPECT_EQ(csv.getData(-1, 0), "row index error");
    EXPECT_EQ(csv.getData(3, 0), "row index error");
    EXPECT_EQ(csv.getData(3, -1), "row index error") << "the row is tested first";
    EXPECT_EQ(csv.getData(0, -1), "column index error");
    EXPECT_EQ(csv.getData(0, 2), "column index error");
    EXPECT_EQ(csv.getData(1, 0), "column index error") << "an empty row has no cells";
}

TEST_F(CsvParserTest, MissingFileGivesAnEmptyTable)
{
    const CsvParser csv("res/none.csv");
    EXPECT_EQ(csv.getRowCount(), 0);
    EXPECT_EQ(csv.getData(0, 0), "row index error");
}

TEST_F(CsvParserTest, TrimRemovesCLocaleWhiteSpaceOnly)
{
    // All six white-space characters of the C locale stand at both ends, while the blank inside "a
    // b" has to stay.
    std::string text = " \t\v\f\r\n a b \n\r\f\v\t ";
    EXPECT_EQ(CsvParser::trim(text), "a b");
    std::string left = "  x  ";
    EXPECT_EQ(CsvParser::ltrim(left), "x  ");
    std::string right = "  x  ";
    EXPECT_EQ(CsvParser::rtrim(right), "  x");
    std::string blank = " \t ";
    EXPECT_EQ(CsvParser::trim(blank), "");
}

TEST(CellReaderTest, ReadsTheLongestNumericPrefixOrZero)
{
    struct Case {
        std::string cell;
        int asInt;
        float asFloat;
    };
    const Case cases[] = {
        {"42", 42, 42.0f},
        {" 42", 42, 42.0f},
        {"12abc", 12, 12.0f},
        {"1.5", 1, 1.5f},
        {"3.75", 3, 3.75f},
        {"-7", -7, -7.0f},
        {"abc", 0, 0.0f},
        {"", 0, 0.0f},
        {"row index error", 0, 0.0f},
        {"column index error", 0, 0.0f},
        {" 9 8", 9, 9.0f},
        {"+3", 3, 3.0f},
    };
    // One reader for every cell, as the loaders use it: a failed read must
    // not poison the next one.
    CellReader reader;
    for (const Case& c : cases) {
        // Both reads start from the whole cell: after toInt takes the 1 of "1.5", toFloat must
        // still give 1.5 and not .5.
        EXPECT_EQ(reader.toInt(c.cell), c.asInt) << "'" << c.cell << "'";
        EXPECT_FLOAT_EQ(reader.toFloat(c.cell), c.asFloat) << "'" << c.cell << "'";
    }
}

} // namespace
