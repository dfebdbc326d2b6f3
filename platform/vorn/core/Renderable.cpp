/*
 * Reports material changes, and the release at destruction, to one hook shared by all renderables.
 */
#include "vorn/core/Renderable.h"

namespace VORN {

Renderable::DatablockChangeHook Renderable::sDatablockChangeHook = nullptr;

Renderable::~Renderable()
{
    if (mDatablock && sDatablockChangeHook)
        sDatablockChangeHook(this, mDatablock, nullptr);
}

void Renderable::setDatablock(HlmsDatablock* datablock)
{
    HlmsDatablock* old = mDatablock;
    // Stored before the hook runs, so getDatablock already gives the new material there.
    mDatablock = datablock;
    if (old != datablock && sDatablockChangeHook)
        sDatablockChangeHook(this, old, datablock);
}

}  // namespace VORN
