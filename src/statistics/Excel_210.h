// Template 210: fourteen fixed columns per component record, then a column per embedded item,
// four columns per truss-bar slot keyed by the truss's diameters, a truss total and two columns
// per bar kind.
#pragma once

#include "statistics/BomColumnSets.h"
#include "statistics/CustomizedExcel.h"

namespace zel {

class Excel_210 : public CustomizedExcel {
public:
    Excel_210() : CustomizedExcel(210) {}
    std::u16string writeWorkbook(const std::string& folder, const BomRecords& records) override;

    // Mask bits: 1 the bar kinds, 2 the truss types and groups, 4 the embedded items.
    static void collectBomColumnsByMask(BomColumnSets& sets, const BomRecords& records, int32_t mask);
};

}  // namespace zel
