/*
 * Gives access by kind number to the program-wide switch arrays or to those of one SheetSwitchSet,
 * and copies whole sets between the two. A kind number must mean the same in both lookups.
 * ScopedSheetSwitchTarget keeps a per-thread pointer to a substitute set, which active() hands
 * out.
 */
#include "layout/SheetElementLists.h"

namespace zel {

namespace {
thread_local SheetSwitchSet* tActiveTarget = nullptr;
}  // namespace

// The pointer carries no length; kinds 0 to 4 have 13, 9, 9, 8 and 7 entries.
SheetElementSwitch* sheetSwitchesOfKind(int kind)
{
    switch (kind) {
    case 0:
        return slabSheetOptions.data();
    case 1:
        return beamSheetOptions.data();
    case 2:
        return columnSheetOptions.data();
    case 3:
        return wallSheetOptions.data();
    case 4:
        return stairSheetOptions.data();
    default:
        return nullptr;
    }
}

SheetSwitchSet SheetSwitchSet::current()
{
    SheetSwitchSet set;
    set.slab = slabSheetOptions;
    set.beam = beamSheetOptions;
    set.column = columnSheetOptions;
    set.wall = wallSheetOptions;
    set.stair = stairSheetOptions;
    return set;
}

void SheetSwitchSet::makeCurrent() const
{
    slabSheetOptions = slab;
    beamSheetOptions = beam;
    columnSheetOptions = column;
    wallSheetOptions = wall;
    stairSheetOptions = stair;
}

SheetElementSwitch* SheetSwitchSet::forKind(int kind)
{
    switch (kind) {
    case 0:
        return slab.data();
    case 1:
        return beam.data();
    case 2:
        return column.data();
    case 3:
        return wall.data();
    case 4:
        return stair.data();
    default:
        return nullptr;
    }
}

ScopedSheetSwitchTarget::ScopedSheetSwitchTarget(SheetSwitchSet& target) : previous_(tActiveTarget)
{
    tActiveTarget = &target;
}

ScopedSheetSwitchTarget::~ScopedSheetSwitchTarget()
{
    // Restoring the earlier target lets scopes nest, provided they end in reverse order on the
    // thread that opened them.
    tActiveTarget = previous_;
}

SheetSwitchSet* ScopedSheetSwitchTarget::active()
{
    return tActiveTarget;
}

}  // namespace zel
