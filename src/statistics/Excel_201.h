// Template 201: template 200's layout from row 2 and column 0, three columns per bar kind (only
// the weight filled), truss columns keyed by the truss rows' name text and titled with the
// truss's diameters, and the floor text split into start and end floor.
#pragma once

#include "statistics/BomColumnSets.h"
#include "statistics/CustomizedExcel.h"

namespace zel {

class Excel_201 : public CustomizedExcel {
public:
    Excel_201() : CustomizedExcel(201) {}
    std::u16string writeWorkbook(const std::string& folder, const BomRecords& records) override;

    // As Excel_200::collectBomColumns, with the truss rows' name texts recorded first and the
    // groups named by them. The last argument is not used.
    static void collectBomColumns201(BomColumnSets& sets, const BomRecords& records, int32_t unused = 7);
    // Groups identical truss bars keyed by the row name text recorded for a bar (its own name when none).
    static std::vector<TrussLineGroup> groupIdenticalTrussLinesNamed(
        const std::map<const walkingReinforcement*, std::string>& specTexts, const std::vector<TrussBarEntry>& entries);
    // The name texts of all truss rows that make a bar, and the designations under each.
    static void recordTrussSpecTexts(BomColumnSets& sets, const BomRecords& records);
};

}  // namespace zel
