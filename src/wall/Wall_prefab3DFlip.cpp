// The wall's half turn in place: the segment order, the window-plate sides, items, outlines,
// zones and zone bars are mirrored along the length so that they keep their place in the
// building. The automatic flip and the beam notches read the recognised drawing the wall was
// made from.
#include <algorithm>
#include <cmath>
#include <tuple>

#include "geometry/MultiLine.h"
#include "geometry/PlaneClassification.h"
#include "recognition/SearchResult.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_beam.h"
#include "wallpart/subwall_mainSetting.h"
#include "wallpart/subwall_windowplate_Side.h"

namespace zel {

using VORN::Vector3;

namespace {

float unsignedZero(float v) { return v + 0.0f; }

// q turned by half a turn about the world Y axis, worked without rounding: the product with
// (0, 0, 1, 0) permutes the components with signs, (w, x, y, z) -> (-y, z, w, -x). That product
// applied twice gives -q, the same turn in other bytes, so the sign alternates by the quadrant
// of (w, y) (of (x, z) when both are 0): turning twice gives q back bit for bit.
VORN::Quaternion halfTurnAboutY(const VORN::Quaternion& q)
{
    VORN::Quaternion r(-q.y, q.z, q.w, -q.x);
    const auto oddQuadrant = [](float a, float b) {
        // Quadrants 1 and 3 of the plane (a, b), half-open so each point has one.
        return (a > 0 && b >= 0) || (a < 0 && b <= 0);
    };
    const bool keep = (q.w != 0 || q.y != 0) ? oddQuadrant(q.w, q.y) : oddQuadrant(q.x, q.z);
    if (!keep)
        r = VORN::Quaternion(-r.w, -r.x, -r.y, -r.z);
    return VORN::Quaternion(unsignedZero(r.w), unsignedZero(r.x), unsignedZero(r.y), unsignedZero(r.z));
}

// q applied to (L, 0, 0), written so that the same formula on the half-turned q gives exactly
// (-x, y, -z).
Vector3 halfTurnShift(const VORN::Quaternion& q, float L)
{
    const float x = ((q.w * q.w + q.x * q.x) - (q.y * q.y + q.z * q.z)) * L;
    const float y = 2.0f * (q.x * q.y + q.w * q.z) * L;
    const float z = 2.0f * (q.x * q.z - q.w * q.y) * L;
    return {x, y, z};
}

}  // namespace

void Wall_prefab3D::mirrorBarGroup(RebarBatch* group)
{
    if (!group)
        return;
    const float L = size.x;
    for (const auto& bar : group->copyRebarList(true)) {
        // The half turn takes (x, y, z) to (L - x, y, -z): across the thickness too, or the bar
        // would change faces in the building.
        bar->setOffset({L - bar->offset.x, bar->offset.y, -bar->offset.z});
        // A wire keeps the points its shape is rebuilt from (on loading): they turn with it, or
        // a loaded wire would stand the old way round at its new place.
        if (auto* wire = dynamic_cast<ShroudingWireRebarData*>(bar.get())) {
            wire->wireStart = {L - wire->wireStart.x, wire->wireStart.y, -wire->wireStart.z};
            wire->wireEnd = {L - wire->wireEnd.x, wire->wireEnd.y, -wire->wireEnd.z};
        }
        if (bar->shape.lines.empty())
            continue;
        MultiLine shape = bar->shape;
        for (SingleLine& line : shape.lines) {
            for (LineVertex& v : line.vertices) {
                v.x = -v.x;
                v.z = -v.z;
            }
            line.markArcsStale();
        }
        bar->setShape(shape);
    }
    group->markRenderDataDirty();
}

void Wall_prefab3D::flip()
{
    const float L = size.x;
    if (size.x == 0 && size.y == 0 && size.z == 0)
        return;
    // 1. The old end becomes the start, facing the other way.
    const Vector3 p = getPosition();
    const VORN::Quaternion q = getOrientation();
    setPosition(p + halfTurnShift(q, L), false, true);
    setOrientationAndNotify(halfTurnAboutY(q));

    // 2, 3. Segment order and the window-plate sides of the settings.
    std::reverse(segments.begin(), segments.end());
    subwall_mainSetting& m = *mainSetting;
    std::swap(m.haveWindowPlate[2], m.haveWindowPlate[3]);
    std::swap(m.sideSwitches[0], m.sideSwitches[1]);
    std::swap(m.sideSwitches[2], m.sideSwitches[3]);
    {
        const float left = m.windowPlateWidth_left, right = m.windowPlateWidth_right;
        const auto take = [](float& field, float value) {
            if (value >= 0.0499f && value <= 0.2001f && std::fabs(field - value) > 1e-4f)
                field = value;
        };
        take(m.windowPlateWidth_left, right);
        take(m.windowPlateWidth_right, left);
    }

    // 4. Side plates change sides.
    for (const auto& segment : segments)
        for (auto& [plate20000, plate10000] : segment->sidePlates) {
            std::swap(plate20000, plate10000);
            for (subwall_base* plate : {plate20000, plate10000}) {
                if (!plate)
                    continue;
                if (auto* side = dynamic_cast<subwall_windowplate_Side*>(plate))
                    side->sideFlag = side->sideFlag ? 0 : 1;
                plate->markRenderDataDirty();
                plate->markBarsDirty();
            }
            if (plate20000)
                plate20000->setSize({m.windowPlateWidth_right, plate20000->size.y, plate20000->size.z});
            if (plate10000)
                plate10000->setSize({m.windowPlateWidth_left, plate10000->size.y, plate10000->size.z});
        }

    // 5. Parts placed anew.
    positionWallParts();

    // 6, 7. Items and outlines mirrored; items change faces.
    for (const auto& item : buildIns)
        if (item) {
            item->position.x = L - item->position.x;
            item->onFrontFace = item->onFrontFace ? 0 : 1;
        }
    for (const auto& item : tubes)
        if (item) {
            item->position.x = L - item->position.x;
            item->onFrontFace = item->onFrontFace ? 0 : 1;
            if (auto* tube = dynamic_cast<WallBuildIn_FreeTube*>(item.get())) {
                tube->end.x = L - tube->end.x;
                tube->endOnFrontFace = tube->endOnFrontFace ? 0 : 1;
            }
        }
    for (const auto& limiter : derivedRecords)
        if (limiter)
            limiter->position.x = L - limiter->position.x;
    for (SingleLine& outline : openingOutlines) {
        for (LineVertex& v : outline.vertices)
            v.x = L - v.x;
        outline.markArcsStale();
    }

    // 8. Zones stay ordered intervals: (a, b) becomes (L - b, L - a), and rectangles keep
    // left < right.
    for (auto* list : {&spanListA, &spanListB}) {
        for (auto& [a, b] : *list)
            std::tie(a, b) = std::pair{L - b, L - a};
        std::reverse(list->begin(), list->end());
    }
    for (Rect& r : rectList)
        std::tie(r.left, r.right) = std::pair{L - r.right, L - r.left};

    // 9. Zone and added bars.
    for (RebarBatch* group : {barGroupCV, barGroupCH, barGroupCS, barGroupE, barGroupF})
        mirrorBarGroup(group);

    // 10, 11. Beam path, then every part regenerates.
    if (beamPart)
        updateBeamPath();
    forEachSubWall(
        [](subwall_base& part) {
            part.markBarsDirty();
            part.markRenderDataDirty();
        },
        0xFFFFFFFFu);

    // 12. Every step runs again.
    for (auto& flag : regenFlags)
        flag = 1;
}

// ---- Automatic flip and beam notches ----------------------------------------------------------

namespace {

// Kinds of recognised results read here.
constexpr int32_t kRecognisedBeam = 3, kRecognisedSlab = 4;

}  // namespace

bool Wall_prefab3D::autoFlip()
{
    const SearchResult* result = getSearchResult();
    if (!result)
        return false;
    const float L = size.x, T = size.z;
    const Vector3 p = getPosition();
    const VORN::Quaternion q = getOrientation();
    // Sample points a sixth of the length apart, beyond the inner (+z) and the outer (-z) face.
    Vector3 inner = p + q * Vector3(L / 6, 0, T), outer = p + q * Vector3(L / 6, 0, -T);
    const Vector3 step = q * Vector3::UNIT_X * (L / 6);
    bool innerHit = false, outerHit = false;
    for (int k = 1; k <= 5; ++k) {
        for (const auto& linked : result->linkedResults()) {
            if (linked->kind != kRecognisedSlab)
                continue;
            const auto& outline = linked->outline();
            if (pointInPolygon2D({inner.x, inner.z}, outline, 1) >= 0)
                innerHit = true;
            if (pointInPolygon2D({outer.x, outer.z}, outline, 1) >= 0)
                outerHit = true;
        }
        inner += step;
        outer += step;
    }
    if (!outerHit || innerHit)
        return false;
    flip();
    return true;
}

void Wall_prefab3D::cutBeamNotches(float widening, float depth)
{
    const SearchResult* result = getSearchResult();
    if (!result)
        return;
    const VORN::Quaternion toWall = getOrientation().Inverse();
    const Vector3 P = getPosition();
    const float L = size.x;
    const float across = size.z * 0.5f + 0.001f;
    const float precastHeight = size.y - mainSetting->onsiteHeight_upper_main - mainSetting->onsiteHeight_bottom_main;
    const auto inside = [&](const Vector3& e) { return std::fabs(e.z) < across && e.x > 0 && e.x < L; };

    for (const auto& linked : result->linkedResults()) {
        if (linked->kind != kRecognisedBeam)
            continue;
        const SearchResult::Box box = linked->boundingBox();
        const Vector3 e1 = toWall * (box.first - P), e2 = toWall * (box.second - P);
        Vector3 u = e2 - e1;
        const float span = u.length();
        if (!(span > 0))
            continue;
        u /= span;
        // The sine of the angle between beam and wall in plan; beams along the wall rest on no end.
        const float s = std::fabs(u.z);
        if (s < 0.35f)
            continue;
        std::shared_ptr<BaseObject> beam;
        for (const auto& model : linked->liveModels())
            if (model->getTypeFlag() == 0x200)
                beam = model;
        if (!beam)
            continue;
        const float bottom = beam->getPosition().y - depth - P.y;
        const float halfFootprint = box.width / s * 0.5f;
        const Vector3* end = inside(e2) ? &e2 : inside(e1) ? &e1 : nullptr;
        if (!end)
            continue;
        Opening notch;
        notch.start = end->x - halfFootprint - widening;
        notch.end = end->x + halfFootprint + widening;
        notch.bottom = bottom;
        notch.top = precastHeight + 1.0f;
        notch.kind = kThroughFace;
        addFreeOpening(notch, kThroughFace);
    }
}

}  // namespace zel
