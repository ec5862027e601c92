/*
 * Turns split CSV rows into area and stage records, reading each cell through cellAt so that a
 * short row yields defaults.
 */
#include "Data/AreaRow.h"

#include "Data/CellReader.h"

namespace AuthoredData {

AreaRow readAreaRow(const CsvRow& row)
{
    CellReader reader;
    AreaRow area;
    area.sn = reader.toInt(cellAt(row, 0));
    area.name = cellAt(row, 1);
    for (const AreaCountColumn& count : AreaCountColumns) {
        // The member pointer picks the field: column 2 fills sideItemCount.
        area.*count.member = reader.toInt(cellAt(row, count.column));
    }
    return area;
}

StageRow readStageRow(const CsvRow& row)
{
    CellReader reader;
    // The order must follow StageRow's members.
    return {reader.toInt(cellAt(row, StageColumn::AreaSn)), reader.toInt(cellAt(row, StageColumn::Sn)),
            cellAt(row, StageColumn::Name), cellAt(row, StageColumn::BgmFileName)};
}

} // namespace AuthoredData
