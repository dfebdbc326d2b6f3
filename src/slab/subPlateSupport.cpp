// A panel's answer to a change of the members it rests on.
#include <algorithm>

#include "slab/subPlate.h"

namespace zel {

bool subPlate::supportChanged() const
{
    return std::any_of(edgeSupportFlags.begin(), edgeSupportFlags.end(), [](uint8_t f) { return f != 0; });
}

void subPlate::relayBars()
{
    requestBottomBarRelayout();
    markRenderDataDirty();
}

}  // namespace zel
