/*
 * Stores, compares and edits the vertical-bar values of a wall body. load and save walk the same
 * six floats in the same order and then aPSpan, so a change to one list must be made in the other.
 * The setters pass on the result of the shared record helpers, and dirtyIndex takes no part in any
 * of this.
 */
#include "wallpart/subwall_flatSetting2.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "wallpart/WallPartRecordIO.h"

namespace zel {

using namespace wallrec;

void subwall_flatSetting2::load(Loader& l, int32_t version)
{
    for (float* f : {&verticalRebarRadius_normal, &verticalRebarRadius_Bold, &verticalRebarExtendLen_Bold,
                     &verticalRebarSpace_Bold, &verticalRebarEdgeSpace_min, &verticalRebarEdgeSpace_max})
        *f = readF(l);
    // A record older than 447 has no aPSpan, so the member keeps what it held before, which is 1
    // in a fresh object.
    if (version >= 447)
        aPSpan = readI(l);
}

void subwall_flatSetting2::save(ArchiveWriter& w) const
{
    for (float f : {verticalRebarRadius_normal, verticalRebarRadius_Bold, verticalRebarExtendLen_Bold,
                    verticalRebarSpace_Bold, verticalRebarEdgeSpace_min, verticalRebarEdgeSpace_max})
        w.writeFloat(f);
    // Written without a version test, so the record must be stamped 447 or later to be read back
    // in step.
    w.writeInt(aPSpan);
}

bool subwall_flatSetting2::equals(const subwall_flatSetting2& o) const
{
    return near(verticalRebarRadius_normal, o.verticalRebarRadius_normal) &&
           near(verticalRebarRadius_Bold, o.verticalRebarRadius_Bold) &&
           near(verticalRebarExtendLen_Bold, o.verticalRebarExtendLen_Bold) &&
           near(verticalRebarSpace_Bold, o.verticalRebarSpace_Bold) &&
           near(verticalRebarEdgeSpace_min, o.verticalRebarEdgeSpace_min) &&
           near(verticalRebarEdgeSpace_max, o.verticalRebarEdgeSpace_max) && aPSpan == o.aPSpan;
}

void subwall_flatSetting2::applyWallTypeDefaults(int32_t t)
{
    // Types outside 0 to 3 fall through and leave the values as they are.
    if (t == 0 || t == 2) {
        verticalRebarRadius_normal = 0.003f;
        verticalRebarRadius_Bold = 0.008f;
        verticalRebarSpace_Bold = 0.3f;
    } else if (t == 1 || t == 3) {
        verticalRebarRadius_normal = 0.004f;
        verticalRebarRadius_Bold = 0.006f;
        verticalRebarSpace_Bold = 0.2f;
    }
}

bool subwall_flatSetting2::setBarRadius(float v) { return setBounded(verticalRebarRadius_normal, v, 0.0f, kMaxRadius); }
bool subwall_flatSetting2::setBandBarRadius(float v)
{
    return setBounded(verticalRebarRadius_Bold, v, 0.0f, kMaxRadius);
}
bool subwall_flatSetting2::setCountA(int32_t v) { return setExact(aPSpan, v); }

}  // namespace zel
