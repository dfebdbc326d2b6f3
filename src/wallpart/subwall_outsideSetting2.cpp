/*
 * Keeps the bar settings of the outer facing: reads and writes them as a plain run of floats,
 * compares two sets with a tolerance and checks single values before taking them.
 */
#include "wallpart/subwall_outsideSetting2.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "wallpart/WallPartRecordIO.h"

namespace zel {

using namespace wallrec;

// The eight floats carry no names or markers, so their order must stay the same as in save.
void subwall_outsideSetting2::load(Loader& l, int32_t /*version*/)
{
    for (float* f : {&verticalRebar_outside_Radius, &verticalRebar_outside_Spacing, &verticalRebar_outside_Margin,
                     &horizonRebar_outside_Radius, &horizonRebar_outside_Spacing, &horizonRebar_outside_Margin,
                     &conRebea_Radius, &conRebea_Len})
        *f = readF(l);
}

void subwall_outsideSetting2::save(ArchiveWriter& w) const
{
    for (float f : {verticalRebar_outside_Radius, verticalRebar_outside_Spacing, verticalRebar_outside_Margin,
                    horizonRebar_outside_Radius, horizonRebar_outside_Spacing, horizonRebar_outside_Margin,
                    conRebea_Radius, conRebea_Len})
        w.writeFloat(f);
}

// Compares the eight stored values and leaves out dirtyIndex; applySettings relies on this to
// ignore an edit that changes nothing.
bool subwall_outsideSetting2::equals(const subwall_outsideSetting2& o) const
{
    return near(verticalRebar_outside_Radius, o.verticalRebar_outside_Radius) &&
           near(verticalRebar_outside_Spacing, o.verticalRebar_outside_Spacing) &&
           near(verticalRebar_outside_Margin, o.verticalRebar_outside_Margin) &&
           near(horizonRebar_outside_Radius, o.horizonRebar_outside_Radius) &&
           near(horizonRebar_outside_Spacing, o.horizonRebar_outside_Spacing) &&
           near(horizonRebar_outside_Margin, o.horizonRebar_outside_Margin) &&
           near(conRebea_Radius, o.conRebea_Radius) && near(conRebea_Len, o.conRebea_Len);
}

bool subwall_outsideSetting2::setBarRadius(float v)
{
    // The radius must pass the bounds 0 to kMaxRadius.
    return setBounded(verticalRebar_outside_Radius, v, 0.0f, kMaxRadius);
}
bool subwall_outsideSetting2::setConBarLength(float v)
{
    // The negated range test also refuses NaN. With 0.8 stored, 0.80005 counts as unchanged and
    // returns false.
    if (!(v >= 0.2999f && v <= 1.5001f) || near(v, conRebea_Len, 1e-4f))
        return false;
    conRebea_Len = v;
    return true;
}

bool subwall_outsideSetting2::setBandBarRadius(float v)
{
    return setBounded(horizonRebar_outside_Radius, v, 0.0f, kMaxRadius);
}

}  // namespace zel
