// The column batching lists of the building's overview drawing ("构件配料单导出") and the member
// snapshot of a column that the list and workbook writers shared with the beams read.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vorn/core/Vector3.h"

namespace zel {

class Column2;
class DXF_IO;
struct BeamSheetSnapshot;
struct DxfTable;

// What the list writers read of a column, taken under its geometry lock after
// collectRebarStatistics: its name, figures, bar rows (copies of the representative bars, in
// legend-code order, vent holes left out) and part rows (lifting parts numbered M1, support
// parts, anchor heads, grout sleeves and the vent hole, each with its size text as the
// remark; couplers and cable boxes are not listed). The column is not changed. Writers that draw
// the bars (sketches measure the lines, which caches inside them) ask for private copies; the
// workbook rows, which only read lengths and sketch keys, share the column's bars.
BeamSheetSnapshot makeColumnListSnapshot(Column2& column, bool copyBars = true);

// Tables side by side from the position (metres; x grows by 20 per table), each closing once it
// holds 25 rows or more after a column; bar sketches go into the document. Nothing for no columns.
void buildColumnBatchingLists(const std::vector<Column2*>& columns, std::vector<std::shared_ptr<DxfTable>>& tables,
                              DXF_IO& document, VORN::Vector3& position, const std::string& suffix);

}  // namespace zel
