// The panel's record inside its region's record. This form holds the mesh part, the edge flags,
// the bar-shift side, the offsets, the user-edited flag, the edited outline and the panel's own
// settings; the bar groups join it with the panel record of the slab-split code.
#include <cmath>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "model/RecordMergeScope.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel {

void subPlate::save(ArchiveWriter& w) const
{
    SimpleMesh::save(w);
    for (uint8_t flag : edgeSupportFlags)
        w.writeVarint(flag);
    w.writeBool(barShiftSide);
    w.writeVarint(xBarsOffset);
    w.writeVarint(zBarsOffset);
    w.writeVarint(steps.userEdited);
    editedOutline.save(w);
    const auto own = std::atomic_load(&ownSetting);
    w.writeVarint(own ? 1 : 0);
    if (own)
        own->save(w);
}

bool subPlate::load(Loader& l, int32_t version)
{
    if (!SimpleMesh::load(l, version))
        return false;
    for (uint8_t& flag : edgeSupportFlags) {
        int32_t value = 0;
        l.readIntOrThrow(value);
        flag = value != 0 ? 1 : 0;
    }
    l.readBoolOrThrow(barShiftSide);
    int32_t value = 0;
    l.readIntOrThrow(value);
    xBarsOffset = value != 0;
    l.readIntOrThrow(value);
    zBarsOffset = value != 0;
    l.readIntOrThrow(value);
    steps.userEdited = value != 0;
    editedOutline.load(l, version, currentRecordMergeContext());
    int32_t hasSetting = 0;
    l.readIntOrThrow(hasSetting);
    if (hasSetting != 0) {
        auto own = std::make_shared<plateSetting>();
        if (!own->load(l, version))
            return false;
        ownSetting = std::move(own);
    } else {
        ownSetting.reset();
    }
    // A loaded panel keeps its loaded bars: only dimensions, spacer pads and bar ends rebuild.
    clearStepFlags();
    steps.spacerPadsDirty = 1;
    classifyOutlineEdges();
    return true;
}

}  // namespace zel
