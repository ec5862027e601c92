// The CSV reader and the rule for reading numbers from its cells.
#include "Data/CellReader.h"
#include "FuzzSupport.h"
#include "Util/CsvParser.h"
#include "Util/SafeNumber.h"
#include "engine/io/FileUtils.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Runs on the first input only; the asset root set here lets "res/fuzz.csv" below find the
    // file in the scratch folder.
    static const bool ready = [] {
        FuzzSupport::quietLog();
        engine::FileUtils::getInstance().setAssetRoot(FuzzSupport::scratch().string());
        return true;
    }();
    (void)ready;
    FuzzSupport::writeFile(FuzzSupport::scratch() / "res" / "fuzz.csv", FuzzSupport::bytesOf(data, size));
    const CsvParser csv("res/fuzz.csv");
    CellReader reader;
    // Both loops start one before the first index and end one past the last, so getData() and
    // getColumnCount() also meet indices out of range.
    for (int row = -1; row <= csv.getRowCount(); ++row) {
        for (int column = -1; column <= csv.getColumnCount(row); ++column) {
            std::string cell = csv.getData(row, column);
            const int number = reader.toInt(cell);
            const float real = reader.toFloat(cell);
            // A number that inRange() leaves above the upper bound of 3 stops the run as a crash.
            if (SafeNumber::inRange(number, 0, 3, "fuzz") > 3 || (std::isfinite(real) && real != real)) {
                __builtin_trap();
            }
            CsvParser::trim(cell);
        }
    }
    return 0;
}
