// The bar stages of the coupling beam: longitudinal bars of the beam and of the extra band below
// a window, stirrups (denser near the run ends), additional stirrups beside holes, and ties.
#include <algorithm>
#include <cmath>

#include "foundation/LogBase.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"
#include "rebar/TieGrid.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/WallBarPositions.h"
#include "wallpart/WallHoopLevels.h"
#include "wallpart/subwall_beam.h"
#include "wallpart/subwall_beamSetting2.h"
#include "wallpart/subwall_endpoint.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_link_base.h"
#include "wallpart/subwall_mainSetting.h"

using VORN::Vector3;

namespace zel {

namespace {

// A stage's batch may not exist yet, so null is accepted and nothing happens.
void redrawBeamBars(RebarBatch* batch)
{
    if (batch)
        batch->markRenderDataDirty();
}


// The line lies on y = z = 0; setOffset puts the bar at its height and depth afterwards. Its first
// vertex is the left end, so a start treatment belongs to the left side of the beam.
MultiLine straightAlongX(float x0, float x1)
{
    SingleLine line;
    line.addPoint(Vector3(x0, 0, 0));
    line.addPoint(Vector3(x1, 0, 0));
    MultiLine shape;
    shape.addLine(line);
    return shape;
}

// A box in the x-y plane that the waist bars keep clear of.
struct BendZone {
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

// End types are compared by their low byte; higher bits are separate flags, such as the 0x800 that
// extensionLength tests for itself.
int32_t lowByte(int32_t type) { return type & 0xFF; }

}  // namespace

// Spreads n bars over a width w in one or two layers, aiming at a pitch of at least p. With n = 5,
// w = 0.15 and p = 0.045 one layer would need 4 * 0.045 = 0.18, so second = 2 and first = 3; the
// first layer's gap of 0.15 / 2 = 0.075 keeps the pitch.
BottomBarLayers bottomBarLayers(int32_t n, float w, float p)
{
    BottomBarLayers out;
    if (n <= 0)
        n = 0;
    // Strictly greater: bars that would fill the width exactly already go to two layers.
    if (w > float(std::max(n - 1, 0)) * p) {
        out.first = n;
    } else {
        out.second = n / 2;
        out.first = n - out.second;
        // A second layer needs two bars; a lone one stays in the first layer.
        if (out.second < 2) {
            out.first += out.second;
            out.second = 0;
        }
    }
    // The small tolerance lets a gap equal to p pass despite rounding; fewer than two bars have no
    // gap to test.
    auto keeps = [&](int32_t count) { return count < 2 || w / float(count - 1) + 1e-5f >= p; };
    // The first layer is tested with at least two bars because layLongitudinalBars never lays
    // fewer there.
    out.pitchKept = keeps(std::max(out.first, 2)) && keeps(out.second);
    return out;
}

// ---- extensions and reference heights --------------------------------------------------------------

float subwall_beam::extensionLength(bool right, int band) const
{
    // Gives how far the bars run past their base point, for the beam (band 0) or the extra band
    // (band 1). A fixed setting is returned as it stands; the automatic length is the anchorage
    // factor times diameter times ratio, held to a minimum. Without a wall or its settings the
    // result is 0.
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall || !wall->mainSetting)
        return 0.0f;
    const subwall_beamSetting2& s = *setting;
    const bool extra = band == 1;
    const bool automatic = extra ? s.extra_autoBottomRebarExtendLength : s.autoBottomRebarExtendLength;
    const float fixed = extra ? (right ? s.extra_extendLength_right : s.extra_extendLength_left)
                              : (right ? s.extendLength_right : s.extendLength_left);
    if (!automatic)
        return fixed;
    const float radius = extra ? s.extra_bottomRebar_Radius : s.bottomRebar_Radius;
    const float ratio = extra ? s.extra_autoExtend_Ratio : s.autoExtend_Ratio;
    const float e = extra ? s.extra_minExtendLength_WhenAuto : s.minExtendLength_WhenAuto;
    const int32_t bottomType = extra ? (right ? s.extra_bottomRebar_ExtendType_right : s.extra_bottomRebar_ExtendType_left)
                                     : (right ? s.bottomRebar_ExtendType_right : s.bottomRebar_ExtendType_left);
    const int32_t topType = extra ? (right ? s.extra_topRebar_ExtendType_right : s.extra_topRebar_ExtendType_left)
                                  : (right ? s.topRebar_ExtendType_right : s.topRebar_ExtendType_left);
    const float d = 2.0f * radius;
    const subwall_mainSetting& m = *wall->mainSetting;
    const int32_t k = RebarData::anchorageLengthFactor(m.concrete_Intensity, m.rebar_Intensity, m.anti_Earthquake_Level, d);
    // A bent end or an anchor plate anchors with 0.4 of the straight anchorage.
    auto bent = [](int32_t type) { return lowByte(type) > 1 || (type & 0x800) != 0; };
    // One bent end, bottom or top, shortens the length for both rows on that side, because they
    // share a single extension in LongitudinalInput.
    const float factor = bent(bottomType) || bent(topType) ? 0.4f : 1.0f;
    // With k = 40, radius 0.01 and ratio 1, a straight end gives 40 * 0.02 = 0.8 and a bent one
    // 0.32.
    const float a = float(k) * factor * d * ratio;
    return e == 0.0f ? a : std::max(e, a);
}

float subwall_beam::extraBandWindowHeight() const
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall)
        return 0.0f;
    if (setting->useCustomWindowHeight)
        return setting->customWindowHeight;
    bool any = false;
    // The search starts at the beam's own height, so an opening can only lower the result. The
    // height is on the wall's scale; layExtraBandBars subtracts the beam's y later.
    float result = getPosition().y;
    for (const auto& segment : wall->segments) {
        const SegmentOpening* o = segment->firstOpening();
        if (!o || segment->parts.empty() || !segment->parts.front())
            continue;
        const float first = segment->parts.front()->getPosition().y;
        // An opening that begins within 0.1 of the first part's height, as a door does, has no
        // wall below it for a band and is skipped.
        if (o->bottom > first + 0.1f) {
            result = std::min(result, o->bottom);
            any = true;
        }
    }
    // With no qualifying opening the band hangs from a fixed height of 0.9.
    return any ? result : 0.9f;
}

// ---- longitudinal bars -----------------------------------------------------------------------------

void subwall_beam::layLongitudinalBars(const LongitudinalInput& in, RebarBatch*& bottomGroup, RebarBatch*& topGroup)
{
    // Both bands are laid here; layBeamBars and layExtraBandBars differ only in the input and the
    // batches they pass. The order matters: the bottom bars fix the bend zones, the zones trim the
    // top and waist bars, and only then are the bars cranked, given their ends and rebuilt.
    const float xL = in.left, xR = in.right, yT = in.top, yB = in.bottom;
    const float rb = in.rb, rt = in.rt;
    // 1. Bend allowances of the upper layer's ends.
    const float Cb = 2 * rb + 0.02f, Db = 1.414f * Cb;
    const int32_t bl = lowByte(in.bottomLeftType), br = lowByte(in.bottomRightType);
    // The second layer stops short of the first so that the bent ends of both do not meet: by Cb
    // for type 3, by Db for type 4. With rb = 0.01 that is 0.04 and about 0.057; other types end
    // flush.
    const float xL2 = bl == 3 ? xL + Cb : bl == 4 ? xL + Db : xL;
    const float xR2 = br == 3 ? xR - Cb : br == 4 ? xR - Db : xR;
    // 2. Layers across the thickness.
    const float z0 = in.zMin + rb, w = in.zMax - rb - z0;
    const BottomBarLayers layers = bottomBarLayers(std::clamp(in.bottomCount, 0, kMaxBarsPerRow), w, in.minPitch);
    // Too tight a pitch only produces this message; the bars are still laid, with the smaller gap.
    if (!layers.pitchKept)
        consolePrint("连梁底筋根数过多，无法保证最小间距，请调整底筋根数或直径", kConsoleNotice);
    struct Position {
        float y, z;
        bool second;
    };
    std::vector<Position> positions;
    // Even a count of 0 gives two bars, which also keeps the divisor n1 - 1 above 0. For zMin =
    // -0.08, zMax = 0.08 and rb = 0.01, three bars sit at z = -0.07, 0 and 0.07.
    const int32_t n1 = std::max(2, layers.first);
    for (int32_t i = 0; i < n1; ++i)
        positions.push_back({yB, z0 + w * float(i) / float(n1 - 1), false});
    const float y2 = yB + in.layerSpacing;
    // bottomBarLayers returns either 0 or at least 2 for the second layer, so this divisor cannot
    // be 0.
    if (layers.second >= 2)
        for (int32_t i = 0; i < layers.second; ++i)
            positions.push_back({y2, z0 + w * float(i) / float(layers.second - 1), true});
    // 3. Bend zones of the bottom bars' bent ends.
    const float I = 5 * rb;
    std::vector<BendZone> leftZones, rightZones;
    // A type 3 end turns upwards, so its zone rises from just above the bar by the end length plus
    // 5 * rb, and reaches Cb to either side of the bar's end. The first layer's zone must be
    // pushed first, because step 6 looks at front().
    if (bl == 3) {
        leftZones.push_back({xL - Cb, xL + Cb, yB + rb + 0.001f, yB + in.bottomLeftLength + I});
        if (layers.second > 0)
            leftZones.push_back({xL2 - Cb, xL2 + Cb, y2 + rb + 0.001f, y2 + in.bottomLeftLength + I});
    }
    if (br == 3) {
        rightZones.push_back({xR - Cb, xR + Cb, yB + rb + 0.001f, yB + in.bottomRightLength + I});
        if (layers.second > 0)
            rightZones.push_back({xR2 - Cb, xR2 + Cb, y2 + rb + 0.001f, y2 + in.bottomRightLength + I});
    }
    // 4. The bottom bars.
    const std::vector<std::shared_ptr<RebarData>> bottom =
        freshBars(*this, bottomGroup, 2, positions.size(), RebarKind::Bend);
    for (size_t i = 0; i < bottom.size(); ++i) {
        RebarData& bar = *bottom[i];
        const Position& p = positions[i];
        bar.setShape(straightAlongX(p.second ? xL2 : xL, p.second ? xR2 : xR));
        bar.setOffset(Vector3(0, p.y, p.z));
        bar.setRadius(rb);
        // The axis covers the beam's own length from 0 to size.x, not the bar's extended length.
        bar.axisStart = Vector3(0, 0, 0);
        bar.axisEnd = Vector3(size.x, 0, 0);
        bar.axisSet = true;
    }
    // 5. Top and waist bar heights.
    const float yTop = yT, yTopB = layers.second >= 2 ? y2 : yB;
    // topCount counts rows of two bars, the top row included. The waist rows are centred between
    // the top row and the uppermost bottom layer: with yTop = 0.65, yTopB = 0.05, topCount = 3 and
    // spacing 0.2, m = 0.35 - 0.1 = 0.25 and the rows lie at 0.25, 0.45 and 0.65. Counts below 2
    // leave just the top row.
    std::vector<float> heights;
    const int32_t nt = std::clamp(in.topCount, 0, kMaxBarsPerRow);
    if (nt >= 2) {
        float m = (yTop + yTopB) / 2;
        if (nt > 2)
            m -= float(nt - 2) * in.topSpacing / 2;
        heights.push_back(m);
        for (int32_t i = 0; i < nt - 2; ++i)
            heights.push_back(heights.back() + in.topSpacing);
    }
    // The top row has to stay last, since step 9 finds its two bars at the end of the group.
    heights.push_back(yTop);
    // 6. Bend zones of the top bars' bent ends.
    const float Ct = 2 * rt + 0.02f, O = 5 * rt, P = yTop - rt - 0.001f;
    float left = xL, right = xR;
    // A type 6 end turns downwards. If it would reach below the upper end of the first bottom
    // layer's zone, the two bends would cross, so the upper bars are extended outwards by Ct to
    // pass beside it. The new end applies to the waist rows too.
    if (lowByte(in.topLeftType) == 6) {
        if (!leftZones.empty() && yTop - (O + in.topLeftLength) < leftZones.front().y1)
            left = xL - Ct;
        // P lies rt + 0.001 below the top row, so even with the margin of rt used in step 7 a top
        // bar is not trimmed by its own bend.
        leftZones.push_back({left - Ct, left + Ct, yTop - O - in.topLeftLength, P});
    }
    if (lowByte(in.topRightType) == 6) {
        if (!rightZones.empty() && yTop - (O + in.topRightLength) < rightZones.front().y1)
            right = xR + Ct;
        rightZones.push_back({right - Ct, right + Ct, yTop - O - in.topRightLength, P});
    }
    // 7. The top and waist bars, kept out of the bend zones.
    const std::vector<std::shared_ptr<RebarData>> top =
        freshBars(*this, topGroup, 1, 2 * heights.size(), RebarKind::Bend);
    for (size_t i = 0; i < top.size(); ++i) {
        // Two bars share each height: even indices lie at the zMin face, odd ones at the zMax
        // face.
        const float y = heights[i / 2];
        const float z = i % 2 == 0 ? in.zMin + rt : in.zMax - rt;
        float a = left, b = right;
        // A bar passing through the height of a zone starts at the zone's inner edge; with several
        // zones the innermost wins. For xL = -0.2 and Cb = 0.04 the bar starts at -0.16.
        for (const BendZone& zone : leftZones)
            if (y >= zone.y0 - rt && y <= zone.y1 + rt)
                a = std::max(a, zone.x1);
        for (const BendZone& zone : rightZones)
            if (y >= zone.y0 - rt && y <= zone.y1 + rt)
                b = std::min(b, zone.x0);
        RebarData& bar = *top[i];
        bar.setShape(straightAlongX(a, b));
        bar.setOffset(Vector3(0, y, z));
        bar.setRadius(rt);
        bar.axisStart = Vector3(0, 0, 0);
        bar.axisEnd = Vector3(size.x, 0, 0);
        bar.axisSet = true;
    }
    // 8. Cranked around the vertical bars of the wall bodies and edge members.
    if (in.wallType != 2) {
        // Wall type 2 skips the cranking. For the extra band, layExtraBandBars has in that case
        // already narrowed zMin and zMax by the bars of the bodies and edge members.
        crankAroundBodyBars(bottomGroup);
        crankAroundBodyBars(topGroup);
    }
    // 9. End treatments.
    if (!(in.bottomLeftType == 1 && in.bottomRightType == 1))
        for (const auto& bar : bottom) {
            // Type 1 at both ends means plain ends, so the treatment is skipped; if just one side
            // differs, both sides are set.
            bar->setStartTreatment(in.bottomLeftType, in.bottomLeftLength, Vector3::UNIT_Y);
            bar->setEndTreatment(in.bottomRightType, in.bottomRightLength, Vector3::UNIT_Y);
        }
    // Only the last two bars, the top row, get end treatments; waist bars keep straight ends.
    if (!(in.topLeftType == 1 && in.topRightType == 1) && top.size() >= 2)
        for (size_t i = top.size() - 2; i < top.size(); ++i) {
            top[i]->setStartTreatment(in.topLeftType, in.topLeftLength, Vector3::UNIT_Y);
            top[i]->setEndTreatment(in.topRightType, in.topRightLength, Vector3::UNIT_Y);
        }
    // Rebuilding comes last, once shape, offset, radius, cranks and ends are all in place.
    for (const auto& bar : bottom)
        bar->rebuild();
    for (const auto& bar : top)
        bar->rebuild();
    // 10.
    redrawBeamBars(bottomGroup);
    redrawBeamBars(topGroup);
}

namespace {

// The left edge of the first and the right edge of the last segment opening.
bool openingBasePoints(const Wall_prefab3D& wall, float& xA, float& xB)
{
    // xA comes from the first opening visited and xB from the last, so the segments and their
    // openings have to be ordered from left to right. Without openings both values stay as the
    // caller set them.
    bool any = false;
    for (const auto& segment : wall.segments)
        for (const auto& [key, o] : segment->openings) {
            if (!any)
                xA = o.x0;
            xB = o.x1;
            any = true;
        }
    return any;
}

}  // namespace

// Lays the beam's own bars when stageDirty2 is set. layStirrups and layTieBars call it as well,
// and the flag makes such repeated calls return early.
void subwall_beam::layBeamBars()
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall || !wall->mainSetting)
        return;
    // Without a path both batches are emptied but stageDirty2 stays set, so the bars are laid by
    // the first call that finds one.
    if (!outline || outline->lines.empty()) {
        prepareBars(bottomBars, 3, 0, RebarKind::Bend);
        prepareBars(topAndWaistBars, 1, 0, RebarKind::Bend);
        redrawBeamBars(bottomBars);
        redrawBeamBars(topAndWaistBars);
        return;
    }
    if (!stageDirty2)
        return;
    stageDirty2 = 0;
    const subwall_beamSetting2& s = *setting;
    const subwall_mainSetting& m = *wall->mainSetting;
    // These ends also remain in force when the switch is on but the wall has no openings.
    float xA = 0.0f, xB = getPosition().x + size.x;
    if (s.basePointAtHoleForBottomRebarExtendLength)
        openingBasePoints(*wall, xA, xB);
    const float rh = s.hoopingRebar_Radius, c = m.protection_Layer_Thickness, t = size.z;
    LongitudinalInput in;
    in.wallType = m.wallPrefabType;
    in.left = xA - extensionLength(false, 0);
    in.right = xB + extensionLength(true, 0);
    // Heights count from the beam's underside. The lowest bar centre clears cover, stirrup and its
    // own radius: with c = 0.02, rh = 0.004 and rb = 0.01 it lies at 0.008 + 0.02 + 0.01 = 0.038.
    in.top = size.y - s.twistRebar_TopSpacing;
    in.bottom = 2 * rh + c + s.bottomRebar_Radius;
    // z is 0 at mid-thickness, and these limits are the stirrup's inner faces; layLongitudinalBars
    // adds the bar radii itself. For t = 0.2 and the same cover and stirrup they are -0.072 and
    // 0.072.
    in.zMin = 2 * rh + c - t / 2;
    in.zMax = t / 2 - (2 * rh + c);
    in.bottomLeftType = s.bottomRebar_ExtendType_left;
    in.bottomRightType = s.bottomRebar_ExtendType_right;
    in.topLeftType = s.topRebar_ExtendType_left;
    in.topRightType = s.topRebar_ExtendType_right;
    in.rb = s.bottomRebar_Radius;
    in.rt = s.twistRebar_Radius;
    in.bottomCount = s.bottomRebar_Count;
    in.minPitch = s.bottomRebar_Radius + s.bottomRebar_HorizonSpacing_min;
    in.layerSpacing = s.bottomRebar_VerticalSpacing;
    in.topCount = s.twistRebar_Count;
    in.topSpacing = s.twistRebar_Spacing;
    in.bottomLeftLength = s.bottomRebar_EndPointLength_left;
    in.bottomRightLength = s.bottomRebar_EndPointLength_right;
    in.topLeftLength = s.topRebar_EndPointLength_left;
    in.topRightLength = s.topRebar_EndPointLength_right;
    layLongitudinalBars(in, bottomBars, topAndWaistBars);
}

namespace {

// Narrows [zMin, zMax] by every line of the group's live bars (line z plus offset z; a line on
// the mid-plane narrows nothing) and, for hoops, by their two faces.
void narrowByBars(const RebarBatch* group, float& zMin, float& zMax)
{
    if (!group)
        return;
    for (const auto& bar : group->copyRebarList(true)) {
        if (bar->kindFlag == RebarKind::Hoop) {
            const auto* hoop = dynamic_cast<const RebarData_Hooping*>(bar.get());
            if (!hoop)
                continue;
            // The hoop's offset is its centre: at z = 0 with width 0.16 and radius 0.004 the range
            // becomes -0.076 to 0.076.
            const float z = hoop->offset.z, half = hoop->hoopWidth / 2;
            zMin = std::max(zMin, z - half + hoop->radius);
            zMax = std::min(zMax, z + half - hoop->radius);
            continue;
        }
        for (const SingleLine& line : bar->shape.lines) {
            if (line.vertices.empty())
                continue;
            // The first vertex stands for the whole line, and its sign decides which limit the bar
            // moves.
            const float z = bar->offset.z + line.vertices.front().z;
            if (z < 0)
                zMin = std::max(zMin, z + bar->radius);
            else if (z > 0)
                zMax = std::min(zMax, z - bar->radius);
        }
    }
}

}  // namespace

// Lays the band below the window through the same routine as the beam, but takes its depth range
// from bars already standing in the wall instead of from cover and stirrups.
void subwall_beam::layExtraBandBars()
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall || !wall->mainSetting)
        return;
    const subwall_beamSetting2& s = *setting;
    if (!outline || outline->lines.empty() || !s.createExtraBottomRebar) {
        prepareBars(extraBottomBars, 3, 0, RebarKind::Bend);
        prepareBars(extraWaistBars, 1, 0, RebarKind::Bend);
        redrawBeamBars(extraBottomBars);
        redrawBeamBars(extraWaistBars);
        // Switched off, the stage counts as done, and turning the band on again lays bars only if
        // stageDirty3 is set anew. With just the path absent the flag stays set.
        if (!s.createExtraBottomRebar)
            stageDirty3 = 0;
        return;
    }
    if (!stageDirty3)
        return;
    stageDirty3 = 0;
    const subwall_mainSetting& m = *wall->mainSetting;
    const float w = extraBandWindowHeight();
    float xA = 0.0f, xB = getPosition().x + size.x;
    if (s.extra_basePointAtHoleForBottomRebarExtendLength)
        openingBasePoints(*wall, xA, xB);
    const float t = size.z;
    // The range starts wider than the wall, whose faces are at -t/2 and t/2, and shrinks with the
    // bars found below.
    float zMin = -t, zMax = t;
    for (int32_t k : {kLinkBottom, kLinkTop})
        for (subwall_base* part : wall->subWallsOfKind(k)) {
            auto* link = static_cast<subwall_link_base*>(part);
            // The link's vertical bars are brought up to date first, so that the range is not
            // taken from stale ones.
            link->updateVerticalBars();
            narrowByBars(link->verticalBars, zMin, zMax);
            // This batch mixes hoops with other bars; just the hoops narrow the range.
            if (link->bottomBars)
                for (const auto& bar : link->bottomBars->copyRebarList(true))
                    if (bar->kindFlag == RebarKind::Hoop) {
                        const auto* hoop = dynamic_cast<const RebarData_Hooping*>(bar.get());
                        if (!hoop)
                            continue;
                        zMin = std::max(zMin, hoop->offset.z - hoop->hoopWidth / 2 + hoop->radius);
                        zMax = std::min(zMax, hoop->offset.z + hoop->hoopWidth / 2 - hoop->radius);
                    }
        }
    // Type 2 bars are not cranked later, so here the range must also clear the vertical bars of
    // edge members and wall bodies.
    if (m.wallPrefabType == 2) {
        for (subwall_base* part : wall->subWallsOfKind(kEndpoint)) {
            auto* member = static_cast<subwall_endpoint*>(part);
            member->verticalBarStage();
            narrowByBars(member->verticalBars, zMin, zMax);
            narrowByBars(member->edgeBars, zMin, zMax);
        }
        for (subwall_base* part : wall->subWallsOfKind(kFlat)) {
            auto* body = static_cast<subwall_flat*>(part);
            body->updateVerticalBars();
            for (RebarBatch* g : {body->ve, body->veb, body->vee})
                narrowByBars(g, zMin, zMax);
        }
    }
    const float y = getPosition().y;
    LongitudinalInput in;
    in.wallType = m.wallPrefabType;
    in.left = xA - extensionLength(false, 1);
    in.right = xB + extensionLength(true, 1);
    // Wall heights become beam heights by subtracting y, so a band below the beam gets negative
    // values: w = 0.9, top spacing 0.05 and y = 2.2 give -1.35.
    in.top = w - s.extra_twistRebar_TopSpacing - y;
    in.bottom = w - s.extraBottomRebar_Areaheight - y;
    in.zMin = zMin;
    in.zMax = zMax;
    in.bottomLeftType = s.extra_bottomRebar_ExtendType_left;
    in.bottomRightType = s.extra_bottomRebar_ExtendType_right;
    in.topLeftType = s.extra_topRebar_ExtendType_left;
    in.topRightType = s.extra_topRebar_ExtendType_right;
    in.rb = s.extra_bottomRebar_Radius;
    in.rt = s.extra_twistRebar_Radius;
    in.bottomCount = s.extra_bottomRebar_Count;
    in.minPitch = s.extra_bottomRebar_Radius + s.extra_bottomRebar_HorizonSpacing_min;
    in.layerSpacing = s.extra_bottomRebar_VerticalSpacing;
    in.topCount = s.extra_twistRebar_Count;
    in.topSpacing = s.extra_twistRebar_Spacing;
    in.bottomLeftLength = s.extra_bottomRebar_EndPointLength_left;
    in.bottomRightLength = s.extra_bottomRebar_EndPointLength_right;
    in.topLeftLength = s.extra_topRebar_EndPointLength_left;
    in.topRightLength = s.extra_topRebar_EndPointLength_right;
    layLongitudinalBars(in, extraBottomBars, extraWaistBars);
}

// ---- stirrups ----------------------------------------------------------------------------------------

std::vector<float> subwall_beam::stirrupPositions(float a, float b) const
{
    // Returns the stirrup positions for one run from a to b: normal spacing throughout, or dense
    // zones of length e at both ends with normal spacing between. Without a wall or its settings
    // the list is empty.
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall || !wall->mainSetting)
        return {};
    const subwall_beamSetting2& st = *setting;
    const int32_t T = wall->mainSetting->wallPrefabType;
    const float s = st.hoopingRebar_Spacing, sd = st.hoopingRebar_DensityIncreasedArea_Spacing;
    const float e = st.increaseDensityAtEndPoint ? st.densityIncreasedArea_Length : 0.0f;
    // Type 2 moves both ends inwards by cover plus stirrup radius and keeps its end stirrups; the
    // other types work from the bare ends and drop them below.
    if (T == 2) {
        const float inset = wall->mainSetting->protection_Layer_Thickness + st.hoopingRebar_Radius;
        a += inset;
        b -= inset;
    }
    std::vector<float> out;
    if (e <= 0.0f) {
        out = guardedBarPositions(a, b, s, 0, 0.0f);
    } else if (2 * e + 0.0001f >= b - a) {
        // When the two end zones meet or overlap, the whole run is dense.
        out = guardedBarPositions(a, b, sd, 0, 0.0f);
    } else {
        out = guardedBarPositions(a, std::min(b, a + e), sd, 0, 0.0f);
        // The middle's first and last positions coincide with the ends of the dense zones and are
        // left out. With a = 0, b = 2, e = 0.5 and s = 0.2, the middle covers 0.5 to 1.5. A middle
        // no longer than s gets nothing.
        if (b - a + 0.0001f > 2 * e + s) {
            const std::vector<float> middle = guardedBarPositions(a + e, b - e, s, 0, 0.0f);
            if (middle.size() > 2)
                out.insert(out.end(), middle.begin() + 1, middle.end() - 1);
        }
        const std::vector<float> rightZone = guardedBarPositions(std::max(a, b - e), b, sd, 0, 0.0f);
        out.insert(out.end(), rightZone.begin(), rightZone.end());
    }
    if (T == 2)
        return out;
    // The outermost stirrups would stand on the run's ends, so they go; if fewer than three
    // positions exist, one stirrup at mid-run replaces them.
    if (out.size() >= 3) {
        out.erase(out.begin());
        out.pop_back();
        return out;
    }
    return {(a + b) / 2};
}

// Sets n stirrups beside each hole edge, 0.05 away from it. For a span 0 to 3, a hole from 1.0 to
// 1.8, n = 3 and q = 0.05 they stand at 0.95, 0.90, 0.85 and 1.85, 1.90, 1.95. The holes are
// passed by value because they get sorted here.
std::vector<float> subwall_beam::additionalStirrupPositions(float spanStart, float spanEnd,
                                                            std::vector<std::pair<float, float>> holes) const
{
    std::vector<float> out;
    const int32_t n = std::clamp(setting->additionalHoop_count, 0, kMaxBarsPerRow);
    const float q = setting->additionalHoop_space;
    if (n == 0 || holes.empty())
        return out;
    std::sort(holes.begin(), holes.end());
    std::vector<std::pair<float, float>> free;
    free.emplace_back(spanStart, holes.front().first);
    for (size_t i = 0; i + 1 < holes.size(); ++i)
        free.emplace_back(holes[i].second, holes[i + 1].first);
    free.emplace_back(holes.back().second, spanEnd);
    for (size_t k = 0; k < free.size(); ++k) {
        const bool first = k == 0, last = k + 1 == free.size();
        const float a = free[k].first + 0.05f, b = free[k].second - 0.05f;
        // Overlapping or close holes leave no room between them.
        if (b <= a)
            continue;
        // A stretch shorter than half the spacing still gets one stirrup, in its middle.
        if (q / 2 > b - a) {
            out.push_back((a + b) / 2);
            continue;
        }
        // A stretch between two holes serves both and needs twice the room: with n = 3 and q =
        // 0.05 that is 0.2 instead of 0.1. If it is shorter, it is filled evenly instead.
        const float need = float(n - 1) * q * (first || last ? 1.0f : 2.0f);
        if (b - a < need) {
            const std::vector<float> fill = guardedBarPositions(a, b, q, 0, 0.0f);
            out.insert(out.end(), fill.begin(), fill.end());
            continue;
        }
        if (!first)
            for (int32_t i = 0; i < n; ++i)
                out.push_back(a + float(i) * q);
        if (!last)
            for (int32_t i = 0; i < n; ++i)
                out.push_back(b - float(i) * q);
    }
    return out;
}

// Lays the main and additional stirrups of all runs when stageDirty1 is set, bringing the
// longitudinal bars up to date first.
void subwall_beam::layStirrups()
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall || !wall->mainSetting)
        return;
    if (!outline || outline->lines.empty()) {
        prepareBars(stirrups, 4, 0, RebarKind::Hoop);
        prepareBars(extraStirrups, 4, 0, RebarKind::Hoop);
        redrawBeamBars(stirrups);
        redrawBeamBars(extraStirrups);
        if (!outline)
            return;
    }
    if (!stageDirty1)
        return;
    stageDirty1 = 0;
    layBeamBars();
    const subwall_beamSetting2& s = *setting;
    const subwall_mainSetting& m = *wall->mainSetting;
    const ElevationRect r = getElevationRect();
    std::vector<float> main, extra;
    for (const SingleLine& line : outline->lines) {
        if (line.vertices.size() < 2)
            continue;
        const float a = line.vertices.front().x, b = line.vertices.back().x;
        std::vector<std::pair<float, float>> holes;
        for (const SingleLine& hole : wall->openingOutlines) {
            if (hole.vertices.empty())
                continue;
            float x0 = hole.vertices.front().x, x1 = x0, y0 = hole.vertices.front().y, y1 = y0;
            for (const auto& v : hole.vertices) {
                x0 = std::min(x0, v.x);
                x1 = std::max(x1, v.x);
                y0 = std::min(y0, v.y);
                y1 = std::max(y1, v.y);
            }
            // A hole counts if it overlaps the beam's height by at least 0.05 and leaves more than
            // 0.05 of the run on both sides; one reaching a run's end gets no additional stirrups.
            if (y0 <= r.top - 0.05f && y1 >= r.bottom + 0.05f && a < x0 - 0.05f && b > x1 + 0.05f)
                holes.emplace_back(x0, x1);
        }
        // Positions of all runs are gathered first, because the hoops are prepared by total count.
        const std::vector<float> here = stirrupPositions(a, b);
        main.insert(main.end(), here.begin(), here.end());
        const std::vector<float> beside = additionalStirrupPositions(a, b, holes);
        extra.insert(extra.end(), beside.begin(), beside.end());
    }
    const std::vector<std::shared_ptr<RebarData>> hoops = preparedHoops(*this, stirrups, main.size());
    const std::vector<std::shared_ptr<RebarData>> extraHoops = preparedHoops(*this, extraStirrups, extra.size());
    const float rh = s.hoopingRebar_Radius, E = rh + m.protection_Layer_Thickness, H = size.y, t = size.z;
    // Top of the stirrup's centre line. In automatic mode it stays inside the beam for type 1
    // without extension, H - E, and otherwise rises into the onsite layer: H = 0.5, onsite height
    // 0.13 and E = 0.024 give 0.476 or 0.606.
    float topLevel = E + s.hoopingRebar_Height;
    if (s.autoHoopingRebarHeight)
        topLevel = m.wallPrefabType == 1 && !s.hoopingExtendOutConcrect ? H - E : H + m.onsiteHeight_upper_main - E;
    // The box is turned: left and right hold the stirrup's lower and upper height, top and bottom
    // its faces across the thickness.
    PlanBox box;
    box.left = E;
    box.top = t / 2 - E;
    box.right = topLevel;
    box.bottom = -(t / 2 - E);
    // Placing pairs positions with hoops by index, so it runs only if there is one hoop per
    // position.
    if (main.size() == hoops.size())
        placeHoopRun(rh, main, box, hoops, 0, s.hoopingRebar_Type, Vector3::UNIT_X, Vector3::NEGATIVE_UNIT_Y, 0.0f);
    if (extra.size() == extraHoops.size())
        placeHoopRun(rh, extra, box, extraHoops, 0, s.hoopingRebar_Type, Vector3::UNIT_X, Vector3::NEGATIVE_UNIT_Y,
                     0.0f);
    redrawBeamBars(stirrups);
    redrawBeamBars(extraStirrups);
}

// ---- ties --------------------------------------------------------------------------------------------

void subwall_beam::layTieBars()
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall || !wall->mainSetting)
        return;
    // The batch has to exist before the branch below reads its bars. This stage has no dirty flag
    // and runs on every call.
    ensureRebarBatch(tieBars, 5, false);
    const subwall_beamSetting2& s = *setting;
    if (!outline || !s.createShroudingRebar) {
        for (const auto& bar : tieBars->copyRebarList(true))
            bar->setRemoved(true, true);
        redrawBeamBars(tieBars);
        return;
    }
    // Ties are arranged around the other bars, so those stages have to be current first.
    layBeamBars();
    layStirrups();
    const float rw = s.shroudingRebar_Radius;
    const int32_t A = s.shroudingPullArrangeType, P = s.shroudingPullType;
    auto live = [](const RebarBatch* g) {
        return g ? g->copyRebarList(true) : std::vector<std::shared_ptr<RebarData>>{};
    };
    const std::vector<std::shared_ptr<RebarData>> hoops = live(stirrups);
    // Tells whether the stirrups rise above the beam. The first one is enough, as all main
    // stirrups share one box.
    bool standOut = false;
    if (!hoops.empty())
        if (const auto* h = dynamic_cast<const RebarData_Hooping*>(hoops.front().get()))
            standOut = size.y < stirrups->getPosition().y + h->offset.y + h->hoopHeight / 2 + h->radius;
    TieGridLayout layout = barSpecDefaults();
    if (A == 0) {
        layout.rowPeriod = 1;
    } else if (A == 1) {
        layout.rowPeriod = 1;
        layout.alternateRows = 1;
    }
    const int32_t g = A == 0 || A == 1 ? 1 : 0;
    appendBarBoxes(layout, hoops, tieBars, rw, g, true);
    appendBarBoxes(layout, live(extraStirrups), tieBars, rw, g, true);
    appendBarBoxes(layout, live(bottomBars), tieBars, rw, g, false);
    std::vector<std::shared_ptr<RebarData>> waist = live(topAndWaistBars);
    auto heightOf = [](const std::shared_ptr<RebarData>& bar) {
        const float y0 = bar->shape.lines.empty() || bar->shape.lines[0].vertices.empty()
                             ? 0.0f
                             : bar->shape.lines[0].vertices[0].y;
        return bar->offset.y + y0;
    };
    // Sorting by height brings the top row to the end, where the next step can drop it.
    std::stable_sort(waist.begin(), waist.end(), [&](const auto& a, const auto& b) { return heightOf(a) < heightOf(b); });
    // Stirrups that end inside the beam leave the top row without ties, so its two bars are
    // removed from the list.
    if (!standOut)
        waist.resize(waist.size() >= 2 ? waist.size() - 2 : 0);
    appendBarBoxes(layout, waist, tieBars, rw, g, false);
    switch (wall->mainSetting->wallPrefabType) {
    case 0:
        layout.outputMode = P ? 1 : 4;
        layout.defaultTurn = 1;
        break;
    case 1:
        layout.outputMode = P ? 1 : 4;
        layout.defaultTurn = 1;
        layout.tieExtension = wall->mainSetting->extendLengthAtWelding;
        break;
    case 3: layout.defaultTurn = 1; break;
    default: break;
    }
    generateTies(layout, 1, A == 1 ? 1 : -1, 0);
    redrawBeamBars(tieBars);
}

// Runs the stages in order of need, with the ties last because they read the bars of the others.
void subwall_beam::generateRebars()
{
    // A beam read from a file has no path until the wall lays it out; its bars need it first.
    if (!outline || outline->lines.empty())
        if (std::shared_ptr<Wall_prefab3D> wall = owningWall()) {
            // The flags are put back after the layout, so that building the path here does not
            // change which stages are due.
            const uint8_t saved[4] = {barsDirty, stageDirty1, stageDirty2, stageDirty3};
            wall->updateBeamPath();
            barsDirty = saved[0];
            stageDirty1 = saved[1];
            stageDirty2 = saved[2];
            stageDirty3 = saved[3];
        }
    layBeamBars();
    layExtraBandBars();
    layStirrups();
    layTieBars();
}

}  // namespace zel
