// Template 220: the precast list, one row per component record with seven fixed columns, a slot
// of four columns for every bar row and every group of identical truss bars, the number of truss
// reinforcement bars and a column per embedded item.
#pragma once

#include "statistics/BomColumnSets.h"
#include "statistics/CustomizedExcel.h"

namespace zel {

class Excel_220 : public CustomizedExcel {
public:
    Excel_220() : CustomizedExcel(220) {}
    std::u16string writeWorkbook(const std::string& folder, const BomRecords& records) override;

    // Bar kinds with their most rows in one component, the reinforcement counts, the truss name
    // texts, the truss names with their most groups in one component, the truss groups and the
    // embedded items.
    static void collectListColumns(BomColumnSets& sets, const BomRecords& records);
    // "预制" + the kind word of the component type + "清单".
    static std::string listSheetName(const BomRecords& records);
};

}  // namespace zel
