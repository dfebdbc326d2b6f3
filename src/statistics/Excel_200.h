// Template 200: one row per component record with its fixed data, a column pair per bar kind, a
// column triple per group of identical truss bars and a column per embedded item. Its column
// collection and truss grouping serve the sibling templates too.
#pragma once

#include "statistics/BomColumnSets.h"
#include "statistics/CustomizedExcel.h"

namespace zel {

class Excel_200 : public CustomizedExcel {
public:
    Excel_200() : CustomizedExcel(200) {}
    std::u16string writeWorkbook(const std::string& folder, const BomRecords& records) override;

    // Bar kinds by grade name, truss names with their most groups in one component, the truss
    // groups of every component and the embedded items. The last argument is not used.
    static void collectBomColumns(BomColumnSets& sets, const BomRecords& records, int32_t unused = 7);
    // Groups identical truss bars (keyed by the bar's own name text).
    static std::vector<TrussLineGroup> groupIdenticalTrussLines(const std::vector<TrussBarEntry>& entries);
};

}  // namespace zel
