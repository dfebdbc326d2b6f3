#include "column/Column2.h"

#include "column/ColumnSetting2.h"

namespace zel {

Column2::Column2() : setting(std::make_shared<ColumnSetting2>()) {}

const uint32_t& Column2::getTypeFlag() const
{
    static const uint32_t flag = kTypeFlag;
    return flag;
}

}  // namespace zel
