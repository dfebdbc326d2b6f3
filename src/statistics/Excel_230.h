// Template 230: template 201's sheet with a material-code column, bar columns keyed by diameter
// alone (a column triple for every rebar row of a component) and truss columns keyed by the
// diameters of the truss bar's part bars.
#pragma once

#include "statistics/BomColumnSets.h"
#include "statistics/CustomizedExcel.h"

namespace zel {

class Excel_230 : public CustomizedExcel {
public:
    Excel_230() : CustomizedExcel(230) {}
    std::u16string writeWorkbook(const std::string& folder, const BomRecords& records) override;

    // Diameters with their most rows in one component, truss diameter texts with their most
    // groups in one component, the truss groups and the embedded items. The last argument is not used.
    static void collectBomColumns230(BomColumnSets& sets, const BomRecords& records, int32_t unused = 7);
};

}  // namespace zel
