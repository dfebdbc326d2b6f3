// Template 100: the rebar cut list, one row per bar mark of all components with its shape picture
// and the components it comes from.
#pragma once

#include "statistics/CustomizedExcel.h"

namespace zel {

class Excel_100 : public CustomizedExcel {
public:
    Excel_100() : CustomizedExcel(100) {}
    std::u16string writeWorkbook(const std::string& folder, const BomRecords& records) override;
};

}  // namespace zel
