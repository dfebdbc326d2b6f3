#include "column/Column2.h"

#include "column/ColumnSetting2.h"
#include "model/ObjectFactory.h"

namespace zel {

namespace {
const ObjectFactoryRegistration registration(Column2::kTypeFlag,
                                             [] { return std::static_pointer_cast<BaseObject>(makeObject<Column2>()); });
}

Column2::Column2() : setting(std::make_shared<ColumnSetting2>()) {}

const uint32_t& Column2::getTypeFlag() const
{
    static const uint32_t flag = kTypeFlag;
    return flag;
}

}  // namespace zel
