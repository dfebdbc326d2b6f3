/*
 * Reads, writes, compares and edits one record of edge-member bar settings. load takes the fields
 * in the order in which save writes them, so a change to one needs the same change in the other.
 * Newer fields hang on the version passed to load, while save writes the full current layout
 * without any version test. The setters hand the field and its limits to setBounded and pass on
 * its result.
 */
#include "wallpart/subwall_endpointSetting2.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "wallpart/WallPartRecordIO.h"

namespace zel {

using namespace wallrec;

// A field whose version test fails is not read and keeps the value the object already held, which
// on a fresh object is the default from the class. A version 400 record, for example, supplies
// densityHoop but leaves the six hoop values alone.
void subwall_endpointSetting2::load(Loader& l, int32_t version)
{
    verticalRebarRadius = readF(l);
    verticalRebarExtendLen = readF(l);
    verticalRebarMarginLeft = readF(l);
    verticalRebarSpace = readF(l);
    if (version >= 317) {
        verticalEdgeRebarRadius = readF(l);
        verticalEdgeRebarIntoBeam = readF(l);
    }
    if (version >= 363)
        densityHoop = readSw(l);
    if (version >= 438) {
        for (float* f : {&hoopRadius, &hoopSpace, &hoopBottomMargin, &hoopTopMargin, &hoopOutExtend_left,
                         &hoopOutExtend_right})
            *f = readF(l);
        pullType = readI(l);
        pullArrangeType = readI(l);
    }
    // Records before 448 hold one margin, so the second takes the value just read for the first
    // rather than its default.
    verticalRebarMarginLeft2 = version >= 448 ? readF(l) : verticalRebarMarginLeft;
    if (version >= 450)
        verticalRebarType = readI(l);
}

void subwall_endpointSetting2::save(ArchiveWriter& w) const
{
    for (float f : {verticalRebarRadius, verticalRebarExtendLen, verticalRebarMarginLeft, verticalRebarSpace,
                    verticalEdgeRebarRadius, verticalEdgeRebarIntoBeam})
        w.writeFloat(f);
    w.writeBool(densityHoop);
    for (float f : {hoopRadius, hoopSpace, hoopBottomMargin, hoopTopMargin, hoopOutExtend_left, hoopOutExtend_right})
        w.writeFloat(f);
    w.writeInt(pullType);
    w.writeInt(pullArrangeType);
    w.writeFloat(verticalRebarMarginLeft2);
    w.writeInt(verticalRebarType);
}

bool subwall_endpointSetting2::equals(const subwall_endpointSetting2& o) const
{
    // Both arrays must list the fields in the same order, because they are compared index by
    // index. dirtyIndex takes no part in the comparison.
    const float a[] = {verticalRebarRadius, verticalRebarExtendLen, verticalRebarMarginLeft, verticalRebarMarginLeft2,
                       verticalRebarSpace, hoopRadius, hoopSpace, hoopBottomMargin, hoopTopMargin,
                       hoopOutExtend_left, hoopOutExtend_right, verticalEdgeRebarRadius, verticalEdgeRebarIntoBeam};
    const float b[] = {o.verticalRebarRadius, o.verticalRebarExtendLen, o.verticalRebarMarginLeft,
                       o.verticalRebarMarginLeft2, o.verticalRebarSpace, o.hoopRadius, o.hoopSpace,
                       o.hoopBottomMargin, o.hoopTopMargin, o.hoopOutExtend_left, o.hoopOutExtend_right,
                       o.verticalEdgeRebarRadius, o.verticalEdgeRebarIntoBeam};
    for (size_t i = 0; i < std::size(a); ++i)
        if (!near(a[i], b[i]))
            return false;
    return pullType == o.pullType && pullArrangeType == o.pullArrangeType && verticalRebarType == o.verticalRebarType &&
           densityHoop == o.densityHoop;
}

void subwall_endpointSetting2::applyWallTypeDefaults(int32_t t)
{
    // The type indexes the two tables below, so anything outside 0 to 2 has to leave here. Type 2,
    // for example, gives radius 0.004 at spacing 0.2.
    if (t < 0 || t > 2)
        return;
    static constexpr float radius[3] = {0.008f, 0.006f, 0.004f};
    static constexpr float space[3] = {0.15f, 0.15f, 0.2f};
    verticalRebarRadius = radius[t];
    verticalRebarSpace = space[t];
    verticalRebarMarginLeft = 0.05f;
}

bool subwall_endpointSetting2::setBarRadius(float v) { return setBounded(verticalRebarRadius, v, 0.0f, kMaxRadius); }
bool subwall_endpointSetting2::setBandBarRadius(float v)
{
    return setBounded(verticalEdgeRebarRadius, v, 0.0f, kMaxRadius);
}
bool subwall_endpointSetting2::setBarMargin(float v)
{
    return setBounded(verticalRebarMarginLeft, v, kMinMargin - 1e-9f, kMaxMargin);
}
bool subwall_endpointSetting2::setBarMargin2(float v)
{
    return setBounded(verticalRebarMarginLeft2, v, kMinMargin - 1e-9f, kMaxMargin);
}

}  // namespace zel
