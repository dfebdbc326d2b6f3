// Template 110: the bill-of-materials overview of the building's slab panels. Until it is written
// from the model, it writes nothing: no workbook for records, false for the model.
#pragma once

#include "statistics/CustomizedExcel.h"

namespace zel {

class Excel_110 : public CustomizedExcel {
public:
    Excel_110() : CustomizedExcel(110) {}
};

}  // namespace zel
