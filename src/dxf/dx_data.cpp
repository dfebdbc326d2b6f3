#include "dxf/dx_data.h"

#include "dxfrw/DRW_Entities.h"

namespace zel {

dx_ifaceBlock::~dx_ifaceBlock()
{
    for (DRW_Entity* e : entities)
        delete e;
}

dx_data::dx_data() : modelSpace(new dx_ifaceBlock) {}

dx_data::~dx_data()
{
    for (dx_ifaceBlock* b : blocks)
        delete b;
    delete modelSpace;
    for (DRW_MLineStyle* s : mlineStyles)
        delete s;
    images.clear();
}

}  // namespace zel
