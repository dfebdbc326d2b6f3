// Template 110: the bill-of-materials overview "构件BOM表", one row per component with its volume,
// weight, concrete, dimensions, drawing and floor data, then one column per embedded-part name,
// per bar diameter (weight) and per truss-bar key (count of identical chord lines). Two exports
// share the sheet layout: the recognised components of drawings (writeWorkbook) and the slab
// panels of the current building's model (writeModelWorkbook, for the production-platform
// export). Application thread only; the model is only read.
#pragma once

#include "statistics/CustomizedExcel.h"

namespace zel {

class ComponentNumbering;

class Excel_110 : public CustomizedExcel {
public:
    Excel_110() : CustomizedExcel(110) {}

    // "<project>-bom统计一览_110.xlsx" in the folder; the path written, or empty.
    std::u16string writeWorkbook(const std::string& folder, const BomRecords& records) override;
    // The slab panels of the context's floor layers into filePath; true when the book was saved.
    // Nothing is reported on the console: the caller reports a failure.
    bool writeModelWorkbook(const std::string& filePath, const std::shared_ptr<ProductionExportContext>& context) override;
    // The same over panels the numbering has collected already (every record of the context's
    // floors; records of other floors are left out).
    static bool writeModelWorkbook(const std::string& filePath, const ProductionExportContext& context,
                                   ComponentNumbering& numbering);
};

}  // namespace zel
