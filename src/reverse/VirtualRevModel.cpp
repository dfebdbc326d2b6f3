#include "reverse/VirtualRevModel.h"

namespace zel {

const uint32_t& VirtualRevModel::getTypeFlag() const
{
    static const uint32_t flag = kTypeFlag;
    return flag;
}

}  // namespace zel
