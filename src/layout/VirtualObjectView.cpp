#include "layout/VirtualObjectView.h"

namespace zel {

const uint32_t& VirtualObjectView::getTypeFlag() const
{
    static const uint32_t flag = kTypeFlag;
    return flag;
}

}  // namespace zel
