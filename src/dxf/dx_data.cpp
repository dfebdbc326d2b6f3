#include "dxf/dx_data.h"

#include "dxfrw/DRW_Entities.h"

namespace zel {

dx_ifaceBlock::~dx_ifaceBlock()
{
    // The entities of a large drawing are mostly out of the cache by the time it closes: each is
    // fetched a few entities ahead of its deletion (which reads its type first).
    constexpr size_t kAhead = 8;
    const size_t n = entities.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n)
            __builtin_prefetch(entities[i + kAhead]);
        delete entities[i];
    }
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
