// One row of a slab panel's bar table "底板钢筋表": the bar's sketch, code, count with grade and
// diameter, lengths and weights. The writer keeps the table's running row and total weight.
#pragma once

#include <string>
#include <vector>

#include "vorn/core/Vector3.h"

namespace zel {

class DXF_IO;
class subPlate;
struct DxfTable;
struct ExportDxfParm;
struct PanelRebarRow;

class BarTableRowWriter {
public:
    BarTableRowWriter(const subPlate& panel, DXF_IO& document, DxfTable& table, const std::vector<float>& widths,
                      std::vector<float>& heights, int& row, double& totalWeight, bool slabKind2);

    // One row for the entry, the cursor (sheet metres) moved below it; nothing for an entry
    // without a bar, a count or a shape line.
    void writeRow(VORN::Vector3& cursor, const PanelRebarRow& entry);

private:
    const subPlate& panel_;
    DXF_IO& document_;
    DxfTable& table_;
    const std::vector<float>& widths_;
    std::vector<float>& heights_;
    int& row_;
    double& totalWeight_;
    bool slabKind2_;
    int32_t slabKind_ = 0;
    int32_t gradeIndex_ = 2;
};

}  // namespace zel
