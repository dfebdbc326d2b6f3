// The panel's main direction (the direction of its X axis, along which trusses and X bottom bars
// run): turning the frame and carrying the outline and the user-placed bar groups into it; and
// the settings presets of the slab types and the prestressing values.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "foundation/LogBase.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "vorn/core/Math.h"
#include "vorn/core/Quaternion.h"

namespace zel {

using VORN::Quaternion;
using VORN::Vector3;

namespace {

// Turns the points in place about the local origin. It takes no lock, so the caller must already
// hold the one that guards the lines it passes in.
void rotateLinePoints(const Quaternion& q, SingleLineList& lines)
{
    for (SingleLine& line : lines) {
        for (auto& v : line.vertices) {
            const Vector3 p = q * v.position();
            v.x = p.x;
            v.y = p.y;
            v.z = p.z;
        }
        // A line of kind 3 keeps its centre apart from its vertices, so the centre has to turn
        // with them or the arc would no longer fit its own end points.
        if (line.kind == 3)
            line.centre = q * line.centre;
        line.markArcsStale();
    }
}

void rotateBarGroup(const Quaternion& q, RebarBatch* group)
{
    if (!group)
        return;
    for (const auto& bar : group->copyRebarList(true)) {
        Vector3 offset;
        {
            std::lock_guard lock(bar->mutex);
            rotateLinePoints(q, bar->editBaseLines());
            // A bar's point in the panel is line point plus offset, and rotating a sum equals
            // summing the rotated parts. Turning base lines, shape and offset separately therefore
            // turns the bar as a whole; leaving one out would shift or distort it.
            rotateLinePoints(q, bar->editShape().lines);
            offset = q * bar->offset;
        }
        bar->setOffset(offset);
    }
    group->markRenderDataDirty();
}

// Orders the group's bars by their offset along Z (or X).
void sortBarsByOffset(RebarBatch* group, bool byZ)
{
    if (!group)
        return;
    std::lock_guard lock(group->mutex);
    std::ranges::stable_sort(group->editRebars(), [byZ](const auto& a, const auto& b) {
        // Null entries rank after every bar and equal to each other, which keeps the ordering
        // valid and gathers them at the end.
        if (!a || !b)
            return bool(a) && !b;
        return byZ ? a->offset.z < b->offset.z : a->offset.x < b->offset.x;
    });
}

}  // namespace

void subPlate::setWalkingDirection(const Vector3& d)
{
    // Set ahead of the early returns, so a request that ends up changing nothing also counts as
    // the user's choice.
    directionSetByUser = 1;
    Vector3 v(d.x, 0, d.z);
    // Only the ground-plane part of the direction counts. normalise() returns the former length,
    // so a nearly vertical or zero input is refused: (0.005, 1, 0) leaves a length of 0.005.
    if (v.normalise() <= 0.01f) {
        consolePrint("选择的方向无效，请调整到板平面图后重新选择", 3, "FF000000");
        return;
    }
    const Vector3 x = getWorldXAxis();
    // Directions within about 2.5 degrees of the present axis, either way round, count as the same
    // one.
    if (std::fabs(x.dotProduct(v)) > 0.999f)
        return;
    const float g = v.dotProduct(Vector3(1, 0, 0));
    // Opposite vectors mean the same direction, so one sign is chosen: towards +X, or towards -Z
    // when the direction is all but perpendicular to X. (-0.6, 0, 0.8) becomes (0.6, 0, -0.8).
    if (std::fabs(g) >= 1e-4f ? g < 0 : v.z > 0)
        v = -v;
    const Quaternion q = x.getRotationTo(v, Vector3(0, 1, 0));
    const Quaternion qi = q.Inverse();
    // The frame turns by q and the local geometry by its inverse, so outline, holes and bars stay
    // where they were in the world. This relies on q and the orientation both turning about Y,
    // where the order of rotations does not matter.
    setOrientationAndNotify(q * getOrientation());

    {
        std::lock_guard<VORN::LightweightMutex> guard(lock);
        rotateLinePoints(qi, baseOutline.lines);
        rotateLinePoints(qi, holes);
    }
    rotateBarGroup(qi, cxBars);
    rotateBarGroup(qi, czBars);
    rotateBarGroup(qi, trussAuxBars);
    std::swap(cxBars, czBars);
    // Sorting has to follow both the rotation and the swap: the offsets have new values, and the
    // sort key belongs to the group's new role.
    sortBarsByOffset(cxBars, true);
    sortBarsByOffset(czBars, false);
    rotateBarGroup(qi, regionBars);
    sortBarsByOffset(regionBars, true);
    rotateBarGroup(qi, edgeStiffenerBars);
    rotateBarGroup(qi, ccBars);

    VORN::Degree angle;
    Vector3 axis;
    q.ToAngleAxis(angle, axis);
    const int32_t A = int32_t(angle.valueDegrees());
    const int32_t t = ((A + 360) % 360) - 180;
    // Whole angles from 46 to 135 degrees count as a quarter turn. 90 gives t = -90 and passes; 30
    // gives -150 and does not.
    if (std::abs(t) >= 45 && std::abs(t) <= 134) {
        const auto e = edgeSupportFlags;
        // The sign of the axis tells which way the frame turned. The two orders are inverses, so a
        // turn and its counter-turn restore the flags.
        edgeSupportFlags = axis.y < 0 ? std::array<uint8_t, 4>{e[2], e[3], e[1], e[0]}
                                      : std::array<uint8_t, 4>{e[3], e[2], e[0], e[1]};
        std::swap(xBarsOffset, zBarsOffset);
    }

    steps.barsUnderTrussDirty = 1;
    steps.xBarsDirty = 1;
    steps.zBarsDirty = 1;
    steps.openingBarsDirty = 1;
    steps.trussesDirty = 1;
    steps.trussGapBarsDirty = 1;
    steps.edgeGeometryDirty = 1;
    if (effectivePlateSetting()->createHandRings)
        steps.liftingBarsDirty = 1;
    steps.liftPointBarsDirty = 1;
    steps.userEdited = 1;
    steps.barHeightsDirty = 1;
    queueObjectUpdate(*this);
    regenerateRequested = 1;
    steps.dimensionsDirty = 1;
    needsRefresh = 1;
    clashPending = 1;
    markRenderDataDirty();
}

// Repeated calls alternate between two directions: +X turns to -Z, and the next quarter turn gives
// -X, which setWalkingDirection flips back to +X.
void subPlate::turnWalkingDirection90()
{
    const Quaternion quarter(VORN::Radian(VORN::Math::HALF_PI), Vector3(0, 1, 0));
    setWalkingDirection(quarter * getWorldXAxis());
}

void subPlate::applySlabTypePreset(int32_t preset)
{
    if (preset != 0 && preset != 1)
        return;
    const std::shared_ptr<plateSetting> inForce = effectivePlateSetting();
    plateSetting& S = *inForce;
    Vector3 max, min;
    {
        std::lock_guard<VORN::LightweightMutex> guard(lock);
        baseOutline.getBounds(max, min);
    }
    const float span = max.x - min.x;
    const float width = max.z - min.z;
    const bool pk3 = preset == 1;

    // These helpers reset groupIndex to -1 when a value really changes; setFloat ignores
    // differences up to 0.0005.
    const auto setInt = [&S](int32_t& field, int32_t value) {
        if (field != value) {
            field = value;
            S.groupIndex = -1;
        }
    };
    const auto setBool = [&S](bool& field, bool value) {
        if (field != value) {
            field = value;
            S.groupIndex = -1;
        }
    };
    const auto setFloat = [&S](float& field, float value) {
        if (std::fabs(field - value) > 5e-4f) {
            field = value;
            S.groupIndex = -1;
        }
    };
    // Resets groupIndex even when the value stays equal, so after any accepted preset groupIndex
    // is -1.
    const auto always = [&S](float& field, float value) {
        field = value;
        S.groupIndex = -1;
    };

    setInt(S.concreteGradeIndex, pk3 ? (span <= 5.4f ? 4 : 6) : 2);
    S.setCoverThickness(pk3 ? 0.02f : 0.015f);
    const float p = pk3 ? (span <= 6.6f ? 0.035f : 0.04f) : 0.06f;
    S.setPanelThickness(p);
    float topping = 0.07f;
    if (pk3) {
        // The span picks the total height, and the topping is what the panel leaves of it: a span
        // of 5.0 gives 0.14 - 0.035 = 0.105. A span of exactly 6.0 already falls in the 0.2 step.
        const float h = span < 4.2f ? 0.11f : span < 6.0f ? 0.14f : span < 9.0f ? 0.2f : 0.22f;
        topping = h - p;
    }
    S.setToppingThickness(topping);
    setInt(S.steelGradeIndex, pk3 ? 0 : 2);
    if (pk3)
        setFloat(S.pipeDiameter, span <= 4.2f ? 0.02f : 0.028f);
    always(S.bottomBarMarginX, pk3 ? 0.03f : 0.05f);
    always(S.bottomBarMarginZ, pk3 ? 0.03f : 0.05f);
    always(S.bottomBarSpacingX, pk3 ? 0.1f : 0.2f);
    always(S.bottomBarSpacingZ, pk3 ? 0.1f : 0.2f);
    for (float* diameter : {&S.bottomBarDiameterX, &S.bottomBarDiameterX2, &S.bottomBarDiameterZ, &S.bottomBarDiameterZ2})
        always(*diameter, pk3 ? 0.005f : 0.008f);
    setBool(S.reverseElevation, false);
    setInt(S.jointMode, pk3 ? 0 : 1);
    setFloat(S.closeGapMax, pk3 ? 0.0f : 0.05f);
    setFloat(S.closeGapMin, pk3 ? 0.0f : 0.02f);
    setBool(S.extendLengthByPourWidth, false);
    setBool(S.chamferTop, false);
    setBool(S.chamferBottom, pk3);
    S.setChamferWidthBottom(pk3 ? 0.005f : 0.02f);
    S.setChamferLengthBottom(pk3 ? p : 0.06f);
    setBool(S.chamferOnPiece, pk3);
    setBool(S.extendOnlyToPrestressed, false);
    setInt(S.barLayering, pk3 ? 3 : 1);
    if (pk3) {
        setBool(S.prestressByCount, false);
        // 0.06 is the two edge margins of 0.03. Rounding up keeps the gaps at 0.1 or less: width
        // 2.45 gives 23.9, so 24 gaps and 25 bars. A count outside 2 to 100 leaves the old one in
        // place.
        const int32_t count = int32_t(std::ceil((width - 0.06f) / 0.1f)) + 1;
        if (count >= 2 && count <= 100)
            setInt(S.prestressBarCount, count);
    }
    setBool(S.barExtendSnapHalf, true);
    setBool(S.closeJointIntoBeam, true);
    setBool(S.closeJointIntoColumn, true);
    setInt(S.cableMoveType, pk3 ? 2 : 0);
    setInt(S.cableBoxMoveTrussType, pk3 ? 2 : 0);
    setFloat(S.cableBoxValidMoveDistance, 0.3f);
    setBool(S.cableBoxRoundHalf, true);
    for (bool* avoid : {&S.barsAvoidWaterStops, &S.trussAvoidsWaterStops, &S.barsAvoidHoles, &S.trussAvoidsHoles})
        setBool(*avoid, !pk3);
    setFloat(S.clipHoleSizeMin, pk3 ? 0.08f : 0.3f);
    setBool(S.skipBarMinDistanceFromEdge, false);
    setBool(S.cableBoxMoveCustomOn, false);
}

void subPlate::applyPrestressValues()
{
    const std::shared_ptr<plateSetting> inForce = effectivePlateSetting();
    plateSetting& S = *inForce;
    const float a = S.prestressBarDiameter, b = S.prestressBarSpacing, c = S.prestressBarMargin,
                d = S.crossBarDiameter;
    const Vector3 axis = getWorldXAxis();
    // The prestress values go to the fields of the axis the panel runs along, the cross bar
    // diameter to the other axis. At an exact tie the Z fields are taken.
    const bool alongX = std::fabs(axis.x) > std::fabs(axis.z);
    float& first = alongX ? S.bottomBarDiameterX : S.bottomBarDiameterZ;
    float& second = alongX ? S.bottomBarDiameterX2 : S.bottomBarDiameterZ2;
    float& spacing = alongX ? S.bottomBarSpacingX : S.bottomBarSpacingZ;
    float& margin = alongX ? S.bottomBarMarginX : S.bottomBarMarginZ;
    float& crossFirst = alongX ? S.bottomBarDiameterZ : S.bottomBarDiameterX;
    float& crossSecond = alongX ? S.bottomBarDiameterZ2 : S.bottomBarDiameterX2;
    const auto put = [&S](float& field, float value, bool accepted) {
        if (accepted) {
            field = value;
            S.groupIndex = -1;
        }
    };
    // Each value is judged by itself, and a refused one leaves its field as it was. The limits lie
    // 0.0005 outside round numbers, so a float such as 0.05 is not lost to rounding. A diameter of
    // 0 is refused for the first bar but accepted for the second.
    const auto in = [](float v, float lo, float hi) { return v >= lo && v <= hi; };
    put(first, a, in(a, 0.0005f, 0.0325f));
    put(second, a, in(a, -0.0005f, 0.0325f));
    bool spacingOk = true;
    if (S.slabType == 0)
        spacingOk = in(b, 0.0495f, 0.2005f);
    else if (S.slabType == 1)
        spacingOk = !(!S.prestressByCount && (b < 0.0195f || b > 0.2005f));
    put(spacing, b, spacingOk);
    bool marginOk = true;
    if (S.slabType == 0)
        marginOk = in(c, 0.0145f, 0.0505f);
    else if (S.slabType == 1)
        marginOk = in(c, -0.0005f, 0.0505f);
    put(margin, c, marginOk);
    put(crossFirst, d, in(d, 0.0005f, 0.0325f));
    put(crossSecond, d, in(d, -0.0005f, 0.0325f));
}

}  // namespace zel
