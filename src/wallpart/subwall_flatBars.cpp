// The vertical and edge bars of a wall body.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"
#include "rebar/TieGrid.h"
#include "rebar/walkingReinforcement.h"
#include "vorn/core/Math.h"
#include "vorn/core/Quaternion.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/WallBarPositions.h"
#include "wallpart/WallHoopLevels.h"
#include "wallpart/WallPartSettingsState.h"
#include "wallpart/subwall_beam.h"
#include "wallpart/subwall_endpoint.h"
#include "wallpart/subwall_endpointSetting2.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_flatHoopSetting.h"
#include "wallpart/subwall_flatSetting2.h"
#include "wallpart/subwall_mainSetting.h"

using VORN::Vector3;

namespace zel {

namespace {

// Slots start as null, so a group that was never made is passed over.
void redrawFlatBars(RebarBatch* batch)
{
    if (batch)
        batch->markRenderDataDirty();
}

// The live bars of the group, each cleared for a new layout (user overrides kept).
std::vector<std::shared_ptr<RebarData>> preparedPlainBars(subwall_base& part, RebarBatch*& slot, int colour,
                                                          int32_t count)
{
    // A negative count is taken as zero, which leaves the group without bars to lay out.
    RebarBatch* batch = part.prepareBars(slot, colour, std::max(count, 0), RebarKind::Plain);
    std::vector<std::shared_ptr<RebarData>> bars = batch->copyRebarList(true);
    for (const auto& bar : bars)
        bar->reset(false);
    return bars;
}

}  // namespace

// Scans the first vertex of each live bar for the smallest and largest x. A member 0.4 long with
// lines at 0.05 and 0.30 gives 0.05 at its start and 0.10 at its end. The result follows the bars
// as they stand, so the member's vertical-bar stage has to run first.
float neighbourBarOffset(const subwall_base* member, bool atEnd)
{
    if (!member || member->kind != subwall_base::kEndpoint)
        return 0.0f;
    const auto* edge = static_cast<const subwall_endpoint*>(member);
    const float L = edge->size.x;
    // These starting values make the test after the loop fail when no bar was found. It also fails
    // for a single line, since both then hold the same x.
    float smallest = L, largest = 0.0f;
    if (edge->verticalBars)
        for (const auto& bar : edge->verticalBars->copyBendRebarList()) {
            if (bar->removed || bar->shape.lines.empty() || bar->shape.lines[0].vertices.empty())
                continue;
            const float x = bar->shape.lines[0].vertices[0].x + bar->offset.x;
            smallest = std::min(smallest, x);
            largest = std::max(largest, x);
        }
    if (smallest < largest)
        return atEnd ? L - largest : smallest;
    // Fewer than two bar lines: the member's own row, from its margin at its spacing.
    const float e = edge->setting->verticalRebarMarginLeft, s = edge->setting->verticalRebarSpace;
    // The length cannot be divided by such a spacing, so the margin alone is the answer.
    if (!std::isfinite(s) || !(s > 1e-4f))
        return atEnd ? e : e;
    // The added 0.0001 keeps a gap that rounding would otherwise lose. With length 0.4, margin
    // 0.05 and spacing 0.15 the quotient is just over 2, so two gaps put the last line at 0.35,
    // which is 0.05 from the end.
    const double raw = (double(L) + 0.0001 - 2.0 * double(e)) / double(s);
    // NaN and out-of-range values are dealt with before the cast, because converting them to int
    // would be undefined.
    const double gaps = std::isnan(raw) ? 0.0 : std::clamp(raw, 0.0, double(kMaxBarsPerRow));
    return atEnd ? L - (e + float(int(gaps)) * s) : e;
}

// Copies both records by value, so later edits of the part do not reach the snapshot.
void subwall_flat::captureOwnSettings(WallPartSettingsState& state) const
{
    state.hoop = *hoopSetting;
    state.flat = *flatSetting;
}

// The records never store their dirty index; it stays as it is, as a reload of the record leaves it.
void subwall_flat::restoreOwnSettings(const WallPartSettingsState& state)
{
    // A snapshot without a hoop record leaves the current one as it is, and the flat record below
    // is treated the same way.
    if (state.hoop) {
        const int32_t dirty = hoopSetting->dirtyIndex;
        *hoopSetting = *state.hoop;
        hoopSetting->dirtyIndex = dirty;
    }
    if (state.flat) {
        const int32_t dirty = flatSetting->dirtyIndex;
        *flatSetting = *state.flat;
        flatSetting->dirtyIndex = dirty;
    }
}

// Compares first, then marks the beams, records the undo steps, overwrites the records and finally
// marks the bars and the wall for regeneration. The comparisons read the old records through now
// and hoopSetting, so they cannot move below the assignments.
bool subwall_flat::applySettings(const subwall_flatHoopSetting& hoop, const subwall_flatSetting2& flat,
                                 UndoBase*& group, PartUndoForm form, bool recordWallRegeneration)
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall || !wall->mainSetting)
        return false;
    const subwall_flatSetting2& now = *flatSetting;
    auto near = [](float a, float b, float tolerance) { return std::fabs(a - b) <= tolerance; };
    // A difference of up to 0.0004 in these lengths does not count as an edit by itself: 0.0080
    // against 0.0083 is the same, 0.0080 against 0.0085 is not.
    const bool flatSame = near(flat.verticalRebarRadius_normal, now.verticalRebarRadius_normal, 0.0004f) &&
                          near(flat.verticalRebarRadius_Bold, now.verticalRebarRadius_Bold, 0.0004f) &&
                          near(flat.verticalRebarExtendLen_Bold, now.verticalRebarExtendLen_Bold, 0.0004f) &&
                          near(flat.verticalRebarSpace_Bold, now.verticalRebarSpace_Bold, 0.0004f) &&
                          near(flat.verticalRebarEdgeSpace_min, now.verticalRebarEdgeSpace_min, 0.0004f) &&
                          near(flat.verticalRebarEdgeSpace_max, now.verticalRebarEdgeSpace_max, 0.0004f);
    if (flatSame && hoop.equals(*hoopSetting))
        return false;
    // Beam parts are marked only when a bar radius or the edge-bar switch changes. The tolerance
    // is finer than above, so a radius step of 0.0003 that comes along with another change still
    // reaches them.
    if (!near(hoop.hoopRadius, hoopSetting->hoopRadius, 0.0001f) ||
        hoop.createBrandRebar != hoopSetting->createBrandRebar ||
        !near(flat.verticalRebarRadius_normal, now.verticalRebarRadius_normal, 0.0001f) ||
        !near(flat.verticalRebarRadius_Bold, now.verticalRebarRadius_Bold, 0.0001f))
        dirtyBeamPartsForEdit(group);
    if (recordWallRegeneration)
        recordWallRegenerationUndo(group);
    // Has to come before the two assignments, which overwrite the values an undo must bring back.
    recordPartUndo(group, form);
    *hoopSetting = hoop;
    *flatSetting = flat;
    // The assignments also copied the caller's dirty indices, which mean nothing for this part.
    hoopSetting->dirtyIndex = -1;
    flatSetting->dirtyIndex = -1;
    // With automatic length the value from the dialog is replaced by the device dimension plus
    // both on-site heights. For example, 0.26 + 0.02 + 0.01 gives 0.29.
    if (hoopSetting->autoVerticalExtendLen) {
        const subwall_mainSetting& main = *wall->mainSetting;
        const float x = AnchorPlate::dimension20For(flatSetting->verticalRebarRadius_Bold, hoopSetting->aPType,
                                                    hoopSetting->customApPropertyName) +
                        main.onsiteHeight_upper_main + main.onsiteHeight_bottom_main;
        // A sum outside 0 to 1, give or take 0.0001, is ignored and the length from the dialog
        // stays. The comparisons are false for NaN as well, so that is ignored too.
        if (x >= -0.0001f && x <= 1.0001f && std::fabs(x - flatSetting->verticalRebarExtendLen_Bold) > 0.0001f)
            flatSetting->verticalRebarExtendLen_Bold = x;
    }
    markBarsDirty();
    wall->raiseRegenerationFlag();
    return true;
}

// Starts at half the thickness, takes off hoop, cover and the space h, and then adds the bold
// radius. With thickness 0.2, hoop radius 0.004, cover 0.015, h 0.02 and bold radius 0.008 this
// gives 0.1 - 0.043 + 0.008 = 0.065.
float subwall_flat::faceBarOffset() const
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall || !wall->mainSetting)
        return 0.0f;
    const subwall_mainSetting& main = *wall->mainSetting;
    const subwall_flatSetting2& own = *flatSetting;
    float h = 0;
    // Types 0 and 2 need room for the device on the bold bar, so h comes from its dimension. The
    // other types need the welding length and the thicker of the two bar radii.
    if (main.wallPrefabType == 0 || main.wallPrefabType == 2)
        h = AnchorPlate::dimension12For(own.verticalRebarRadius_Bold, hoopSetting->aPType,
                                        hoopSetting->customApPropertyName);
    else
        h = main.extendLengthAtWelding + std::max(own.verticalRebarRadius_normal, own.verticalRebarRadius_Bold);
    std::vector<subwall_base*> members;
    runOfKind(members, kEndpoint);
    float value = size.z / 2 - (2 * hoopSetting->hoopRadius + main.protection_Layer_Thickness + h) +
                  own.verticalRebarRadius_Bold;
    // Half the thickness serves as a loose upper bound here, so that the minimum taken over the
    // members decides.
    if (size.x <= 0.25f && !members.empty())
        value = size.z / 2;
    // The smallest offset wins, which keeps the body's bar line from lying further out than that
    // of an edge member in its run.
    for (subwall_base* m : members)
        value = std::min(value, static_cast<subwall_endpoint*>(m)->faceBarOffset());
    return value;
}

// The order follows the data: hoops are fitted round the vertical and edge bars, and ties are laid
// on bars and hoops. The first four stages have a dirty flag each, so a stage already run from
// inside another returns at once. The truss stage has no such flag and works on each call.
void subwall_flat::generateRebars()
{
    updateVerticalBars();
    updateEdgeBars();
    updateHoops();
    updateTieBars();
    updateTrussBars();
}

void subwall_flat::updateVerticalBars()
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall || !wall->mainSetting || !stageDirty2)
        return;
    // Cleared before the layout and before the early returns, so a second call does nothing until
    // the flag is raised again.
    stageDirty2 = 0;
    const int32_t type = wall->mainSetting->wallPrefabType;
    if (type < 0 || type > 3)
        return;
    // A body too short for reinforcement gets both groups emptied, so bars from an earlier, longer
    // state do not remain.
    if (size.x < wall->mainSetting->minReinforcedLength + 0.0005f) {
        prepareBars(ve, 1, 0, RebarKind::Plain);
        prepareBars(veb, 2, 0, RebarKind::Bend);
        redrawFlatBars(ve);
        redrawFlatBars(veb);
        return;
    }
    // The neighbours lay their bars first, because both layouts measure from the neighbours'
    // nearest bar lines through neighbourBarOffset.
    const auto [previous, next] = adjacentEdgeMembers();
    if (previous)
        static_cast<subwall_endpoint*>(previous)->verticalBarStage();
    if (next)
        static_cast<subwall_endpoint*>(next)->verticalBarStage();
    if (type == 0 || type == 2)
        layoutStaggeredBars();
    else
        layoutZonedBars();
}

void subwall_flat::updateEdgeBars()
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall || !wall->mainSetting || !stageDirty3)
        return;
    stageDirty3 = 0;
    const int32_t type = wall->mainSetting->wallPrefabType;
    if (type == 0 || type == 2) {
        // The layout checks length and settings itself and empties the group when no edge bars are
        // due.
        layoutEdgeBars();
    } else if (vee) {
        prepareBars(vee, 3, 0, RebarKind::Plain);
        redrawFlatBars(vee);
    }
}

// Computes one row of x positions, decides for each position and face whether the bar is bold or
// normal, and then fills the two prepared groups in that order. Bold bars carry an anchor device
// at the bottom and rise past the top of the body, while normal bars stay within the cover at both
// ends.
void subwall_flat::layoutStaggeredBars()
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    const subwall_mainSetting& main = *wall->mainSetting;
    const subwall_flatSetting2& own = *flatSetting;
    const subwall_flatHoopSetting& hoop = *hoopSetting;
    const auto [previous, next] = adjacentEdgeMembers();
    const float L = size.x, Hh = size.y, T = size.z, c = main.protection_Layer_Thickness;
    const float z0 = faceBarOffset();

    StaggeredRowInput in;
    in.length = L;
    in.spacing = own.verticalRebarSpace_Bold;
    in.hasPrevious = previous != nullptr;
    in.hasNext = next != nullptr;
    in.createBrandRebar = hoop.createBrandRebar != 0;
    in.edgeSpaceMin = own.verticalRebarEdgeSpace_min;
    in.edgeSpaceMax = own.verticalRebarEdgeSpace_max;
    // The distance from a free end to the start of the row: the edge-bar margin when edge bars are
    // made, otherwise the minimum edge space.
    const float e = hoop.createBrandRebar ? hoop.rbBandMargin : own.verticalRebarEdgeSpace_min;
    // Positions are measured from the body's start, so a neighbour's bar line lies at a negative x
    // on the left and beyond L on the right. With an offset of 0.05 on both sides and L = 2, the
    // row runs from -0.05 to 2.05.
    in.start = previous ? -neighbourBarOffset(previous, true) : e;
    in.end = next ? L + neighbourBarOffset(next, false) : L - e;
    const std::vector<float> positions = staggeredRowPositions(in);
    if (positions.empty()) {
        prepareBars(ve, 1, 0, RebarKind::Plain);
        prepareBars(veb, 2, 0, RebarKind::Bend);
        redrawFlatBars(ve);
        redrawFlatBars(veb);
        return;
    }
    // One entry per position with a flag for each of the two faces, where a set flag means a bold
    // bar.
    const auto pattern = boldSlotPattern(positions.size(), own.aPSpan);
    int32_t B = 0;
    for (const auto& slots : pattern)
        B += int32_t(slots[0]) + int32_t(slots[1]);
    const int32_t n = int32_t(positions.size());
    // Each position has two places, and those not bold are normal. Five positions with four bold
    // places need 2 * 5 - 4 = 6 normal bars.
    const auto normal = preparedPlainBars(*this, ve, 1, 2 * n - B);
    const auto bold = prepareBentBars(*this, veb, B);

    const float rb = own.verticalRebarRadius_Bold, rn = own.verticalRebarRadius_normal;
    const float p1 = AnchorPlate::dimension12For(rb, hoop.aPType, hoop.customApPropertyName);
    const float deviceSize = AnchorPlate::sizeFor(rb, hoop.aPType, hoop.customApPropertyName);
    const float p2 = AnchorPlate::dimension16For(rb, hoop.aPType, hoop.customApPropertyName);
    float D = own.verticalRebarExtendLen_Bold;
    // With automatic length the projection comes from the wall settings. A top-floor wall has no
    // device to reach above it, so its projection is the upper on-site height less the cover.
    if (hoop.autoVerticalExtendLen)
        D = main.isTopFloorWall ? main.onsiteHeight_upper_main - c
                                : AnchorPlate::dimension20For(rb, hoop.aPType, hoop.customApPropertyName) +
                                      main.onsiteHeight_bottom_main + main.onsiteHeight_upper_main;
    RebarData::EndPointProperty bottom;
    bottom.type = 2048;
    bottom.extension = p2 - deviceSize;
    bottom.hookDirection = Vector3(0, 1, 0);
    bottom.plateType = hoop.aPType;
    bottom.name = hoop.customApPropertyName;
    RebarData::EndPointProperty topPlain;
    topPlain.type = 1;
    topPlain.extension = D;
    topPlain.hookDirection = Vector3(0, 1, 0);

    // Separate counters, because the two groups are filled at different rates while the loop goes
    // through positions and faces.
    size_t nextNormal = 0, nextBold = 0;
    int32_t boldSoFar = 0;
    for (size_t j = 0; j < positions.size(); ++j) {
        const float x = positions[j];
        for (int face = 0; face < 2; ++face) {
            const float z = face == 0 ? z0 - rn : -(z0 - rb);
            if (!pattern[j][size_t(face)]) {
                // The groups are indexed only as far as bars were handed out, and further places
                // are left without a bar.
                if (nextNormal >= normal.size())
                    continue;
                RebarData& bar = *normal[nextNormal++];
                bar.setShape(straightBarShape(c, Hh - c));
                bar.setRadius(rn);
                bar.setOffset(Vector3(x, 0, z));
                bar.rebuild();
                continue;
            }
            if (nextBold >= bold.size())
                continue;
            RebarData& bar = *bold[nextBold++];
            RebarData::EndPointProperty top = topPlain;
            // An end point set on the bar itself takes precedence over the computed top, including
            // the top-floor hook.
            if (bar.extraEndPoints[1]) {
                top = *bar.extraEndPoints[1];
            } else if (main.isTopFloorWall && main.topFloorWall_RbMsk != 0 && (!main.skipBend || boldSoFar % 2 == 0)) {
                // When bends are skipped, positions are paired, so 0 and 1 share u = 0 while 2 and
                // 3 share u = 1. Without this the direction would follow the single position.
                const size_t u = main.skipBend ? j / 2 : j;
                const int32_t mask = main.topFloorWall_RbMsk;
                // Mask 1 gives -1 at every position and mask 2 gives +1. Other non-zero masks
                // alternate, starting with +1 at an even u.
                const float zSign = u % 2 == 0 ? (mask == 1 ? -1.0f : 1.0f) : (mask == 2 ? 1.0f : -1.0f);
                applyTopHook(top, main, rb, zSign);
            }
            // Counts each bold bar that is laid, hooked or not, since skipBend picks every second
            // one by this number.
            ++boldSoFar;
            // The bar starts at deviceSize - p2, set by the offset below, and its length makes up
            // for that start. With height 2.8, extension 0.3, deviceSize 0.15 and p2 0.02, it
            // starts at 0.13, is 2.97 long and ends at 3.10, which is height plus extension.
            bar.setShape(straightBarShape(0.0f, Hh + top.extension + p2 - deviceSize));
            bar.setRadius(rb);
            bar.setEndPointProperty(true, bottom);
            bar.setEndPointProperty(false, top);
            bar.setOffset(Vector3(x, deviceSize - p2, z));
            bar.rebuild();
            // Read after rebuild and copied as a shared pointer, so the plate stays alive while
            // its port path is set.
            const std::shared_ptr<AnchorPlate> plate = bar.startPlate;
            if (plate && !plate->removed) {
                const float px = plate->position.x, py = plate->position.y;
                if (face == 0) {
                    // The path of a device on this face runs straight out and ends 0.0001 beyond
                    // the surface at T / 2.
                    plate->setPortPath({Vector3(px, py, T / 2 + 0.0001f)});
                } else {
                    // Devices of the other face also end their port at T / 2, so the path is moved
                    // sideways by 2 * p1 towards the middle of the body. With L = 2 and p1 = 0.02,
                    // a device at 0.30 gets 0.34 and one at 1.70 gets 1.66.
                    const float x1 = px <= L / 2 ? px + 2 * p1 : px - 2 * p1;
                    plate->setPortPath({Vector3(x1, py, (z0 - rb) - p1), Vector3(x1, py, T / 2 + 0.0001f)});
                }
            }
        }
    }
    redrawFlatBars(ve);
    redrawFlatBars(veb);
}

// Splits the row into middle positions, which get normal bars, and zone positions, which get bold
// bars, with one bar per face at each position. Face 0 is the negative z side here, whereas in
// layoutStaggeredBars it is the positive one.
void subwall_flat::layoutZonedBars()
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    const subwall_mainSetting& main = *wall->mainSetting;
    const subwall_flatSetting2& own = *flatSetting;
    const subwall_flatHoopSetting& hoop = *hoopSetting;
    wall->verticalBarsChanged = 1;
    const auto [previous, next] = adjacentEdgeMembers();
    const float c = main.protection_Layer_Thickness, z0 = faceBarOffset();

    ZonedRowInput in;
    in.length = size.x;
    in.spacing = own.verticalRebarSpace_Bold;
    in.zoneSpacing = hoop.rbSpace_edge_y;
    in.bandMargin = hoop.rbBandMargin;
    in.hasPrevious = previous != nullptr;
    in.hasNext = next != nullptr;
    // Passed as plain distances without a sign, unlike the start and end computed for the
    // staggered row.
    in.previousOffset = neighbourBarOffset(previous, true);
    in.nextOffset = neighbourBarOffset(next, false);
    in.zoneLeft = hoop.increaseDensityAtEdge_left != 0;
    in.zoneRight = hoop.increaseDensityAtEdge_right != 0;
    in.zoneCountLeft = hoop.increaseDensityRbCount_left;
    in.zoneCountRight = hoop.increaseDensityRbCount_right;
    in.trussWall = main.wallPrefabType == 3;
    const ZonedRow row = zonedRowPositions(in);

    const float I = size.y - 2 * c;
    const bool facing = wall->findSubWallOfKind(kOutside) != nullptr;
    // Without an outside part the bars on the negative z face are lengthened by the panel height
    // difference. When there is an outside part, or the difference is zero, both faces use the
    // same length.
    const float J = !facing && main.outSidePanelHeightDifference != 0 ? I + main.outSidePanelHeightDifference : I;
    const float rn = own.verticalRebarRadius_normal, rb = own.verticalRebarRadius_Bold;
    const auto normal = preparedPlainBars(*this, ve, 1, int32_t(2 * row.middle.size()));
    const auto bold = prepareBentBars(*this, veb, int32_t(2 * row.zone.size()));
    // Bars are stored in pairs, face 0 at 2 * i and face 1 at 2 * i + 1. The second test stops
    // before a pair that was not fully handed out.
    for (size_t i = 0; i < row.middle.size() && 2 * i + 1 < normal.size(); ++i)
        for (int face = 0; face < 2; ++face) {
            RebarData& bar = *normal[2 * i + size_t(face)];
            bar.setShape(straightBarShape(0.0f, face == 0 ? J : I));
            bar.setRadius(rn);
            // The shape starts at 0, so the bottom cover enters through the y offset here.
            // layoutEdgeBars instead puts the cover into the shape and leaves this offset at 0.
            bar.setOffset(Vector3(row.middle[i], c, face == 0 ? -(z0 - rn) : z0 - rn));
            bar.rebuild();
        }
    for (size_t i = 0; i < row.zone.size() && 2 * i + 1 < bold.size(); ++i)
        for (int face = 0; face < 2; ++face) {
            RebarData& bar = *bold[2 * i + size_t(face)];
            bar.setShape(straightBarShape(0.0f, face == 0 ? J : I));
            bar.setRadius(rb);
            bar.setStartTreatment(1, 0.0f, Vector3(0, 1, 0));
            bar.setEndTreatment(1, 0.0f, Vector3(0, 1, 0));
            bar.setOffset(Vector3(row.zone[i], c, face == 0 ? -(z0 - rn) : z0 - rn));
            bar.rebuild();
        }
    redrawFlatBars(ve);
    redrawFlatBars(veb);
}

void subwall_flat::layoutEdgeBars()
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    const subwall_mainSetting& main = *wall->mainSetting;
    const subwall_flatHoopSetting& hoop = *hoopSetting;
    const float L = size.x;
    // Besides the minimum length and the switch, a body of 0.05 or less gets no edge bars,
    // whatever the wall's minimum is. Emptying the group removes bars from an earlier state.
    if (L < main.minReinforcedLength + 0.0005f || L <= 0.05f || !hoop.createBrandRebar) {
        prepareBars(vee, 3, 0, RebarKind::Plain);
        redrawFlatBars(vee);
        return;
    }
    const auto [previous, next] = adjacentEdgeMembers();
    std::vector<float> positions;
    // Bars are placed at free ends only, because an adjoining edge member brings its own. With
    // length 3 and margin 0.03 and both ends free, the positions are 0.03 and 2.97 and four bars
    // result. With members on both sides the count is zero.
    if (!previous)
        positions.push_back(hoop.rbBandMargin);
    if (!next)
        positions.push_back(L - hoop.rbBandMargin);
    const auto bars = preparedPlainBars(*this, vee, 3, int32_t(2 * positions.size()));
    // The face line less the bar's own radius gives the bar's centre, so its outer side lies on
    // the face line.
    const float c = main.protection_Layer_Thickness, w = faceBarOffset() - hoop.rbBandRadius;
    for (size_t i = 0; i < positions.size() && 2 * i + 1 < bars.size(); ++i)
        for (int face = 0; face < 2; ++face) {
            RebarData& bar = *bars[2 * i + size_t(face)];
            bar.setShape(straightBarShape(c, size.y - c));
            bar.setRadius(hoop.rbBandRadius);
            bar.setOffset(Vector3(positions[i], 0, face == 0 ? -w : w));
            bar.rebuild();
        }
    redrawFlatBars(vee);
}

// ---- hoops ---------------------------------------------------------------------------------------------

namespace {

// Bars that share an x in plan, with the z range they cover including their radii.
struct BarLine {
    float x = 0, zmin = 0, zmax = 0, r = 0;
};

// The three lists run in parallel, one entry per unbroken stretch of bar lines. A pair in flags
// tells whether the stretch reaches the free start and the free end of the run.
struct RunBoxes {
    std::vector<PlanBox> outer, inner;
    std::vector<std::pair<bool, bool>> flags;
};

// Sorted by x, records within 0.001 merged.
std::vector<BarLine> mergeBarLines(std::vector<std::array<float, 3>> records)
{
    // Merging looks only at the last line written, so equal positions have to be neighbours.
    std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a[0] < b[0]; });
    std::vector<BarLine> out;
    for (const auto& [x, z, r] : records) {
        // The comparison is with the x of the first bar merged, which stays fixed, so a chain of
        // close bars cannot drift. Bars at 1.0000 and 1.0005 with z -0.07 and 0.07 and radius
        // 0.004 become one line at 1.0000 spanning -0.074 to 0.074.
        if (!out.empty() && std::fabs(x - out.back().x) <= 0.001f) {
            out.back().zmin = std::min(out.back().zmin, z - r);
            out.back().zmax = std::max(out.back().zmax, z + r);
            out.back().r = r;
            continue;
        }
        out.push_back({x, z - r, z + r, r});
    }
    return out;
}

// Cuts the sorted lines into stretches at the break zones and builds two boxes round each. The
// inner box closes round the bars, while the outer one runs on to outerStart or outerEnd where the
// stretch reaches a free end. Input is in wall coordinates, and subtracting partX turns x into the
// body's own.
RunBoxes boxesOf(const std::vector<BarLine>& lines, const std::vector<std::pair<float, float>>& breaks, float g,
                 float partX, float outerStart, float outerEnd, bool startsWithBody, bool endsWithBody,
                 float boldRadius)
{
    RunBoxes out;
    std::vector<std::pair<size_t, size_t>> stretches;  // [first, last]
    size_t i = 0;
    while (i < lines.size()) {
        auto cut = [&](size_t k) {
            // Zones are half open: a line exactly at the start of a zone is cut, one exactly at
            // its end is kept.
            return std::any_of(breaks.begin(), breaks.end(),
                               [&](const auto& b) { return b.first <= lines[k].x && lines[k].x < b.second; });
        };
        if (cut(i)) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j + 1 < lines.size() && !cut(j + 1))
            ++j;
        stretches.emplace_back(i, j);
        i = j + 1;
    }
    for (const auto& [a, b] : stretches) {
        // A stretch with a single bar line has nothing to enclose lengthwise and gets no box.
        if (b <= a)
            continue;
        // Only the stretch holding the very first line can reach the start. If a break zone
        // swallows that line, the next stretch begins at a later index and its outer box stays
        // closed round its bars.
        const bool reachesStart = a == 0 && startsWithBody;
        const bool reachesEnd = b + 1 == lines.size() && endsWithBody;
        float zlow = FLT_MAX, zhigh = -FLT_MAX;
        // The box takes the widest z range in the stretch, so one pair of long sides clears every
        // bar in it.
        for (size_t k = a; k <= b; ++k) {
            zlow = std::min(zlow, lines[k].zmin - g);
            zhigh = std::max(zhigh, lines[k].zmax + g);
        }
        const BarLine& first = lines[a];
        const BarLine& last = lines[b];
        PlanBox outer;
        outer.left = (reachesStart ? outerStart : first.x - first.r - g) - partX;
        outer.right = (reachesEnd ? outerEnd : last.x + last.r + g) - partX;
        outer.top = zhigh;
        outer.bottom = zlow;
        outer.grow = reachesEnd ? boldRadius : last.r;
        // With lines at 0.05 and 2.95, bar radius 0.008, g = 0.004 and partX = 0, the box runs
        // from 0.038 to 2.962.
        PlanBox inner{first.x - first.r - g - partX, zhigh, last.x + last.r + g - partX, zlow, last.r};
        out.outer.push_back(outer);
        out.inner.push_back(inner);
        out.flags.emplace_back(reachesStart, reachesEnd);
    }
    return out;
}

// Types 5 and 9 have a separate shape for a stretch that is free at both ends: 10 and 11. With one
// free end or none they stay as they are, unlike in weldedShape, where none gives 4.
int32_t layeredShape(int32_t t, bool s, bool e)
{
    if (t == 5)
        return s && e ? 10 : 5;
    if (t == 9)
        return s && e ? 11 : 9;
    return t;
}

// Shape of a cavity or truss wall's hoop; the type-9 rule also widens the box.
int32_t weldedShape(int32_t t, bool s, bool e, PlanBox& box, float K)
{
    // The box is left alone for this type, and without a free end the result is the closed shape 4
    // that the inner hoops also use.
    if (t == 5)
        return s && e ? 10 : (!s && !e ? 4 : 5);
    if (t == 9) {
        // The box grows by K only at a free end, and it is changed in place. Callers pass a copy,
        // or a second call would widen it twice.
        if (s)
            box.left -= K;
        if (e)
            box.right += K;
        return s && e ? 11 : (!s && !e ? 4 : 9);
    }
    return t;
}

}  // namespace

// The first body of a run lays the hoops for the whole run, including its edge members. It gathers
// the bar lines of these parts in wall coordinates, builds boxes round them and places one hoop
// per level and box. The first body's own groups receive the hoops, in its own coordinates.
void subwall_flat::updateHoops()
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall || !wall->mainSetting || !stageDirty1)
        return;
    stageDirty1 = 0;
    const subwall_mainSetting& main = *wall->mainSetting;
    const subwall_flatHoopSetting& hs = *hoopSetting;
    std::vector<subwall_base*> run, members;
    runOfKind(run, kFlat);
    auto emptyAll = [this] {
        for (RebarBatch** slot : {&ho, &hoa, &hi})
            if (*slot) {
                (*slot)->clear();
                redrawFlatBars(*slot);
            }
    };
    // Hoops span the run, so bodies after the first clear theirs. Otherwise the same hoops would
    // appear more than once.
    if (run.empty() || run.front() != this) {
        emptyAll();
        return;
    }
    runOfKind(members, kEndpoint);
    // The bars of the whole run must be in place before their lines are collected. Parts whose
    // flags are already down return at once.
    for (subwall_base* body : run) {
        static_cast<subwall_flat*>(body)->updateVerticalBars();
        static_cast<subwall_flat*>(body)->updateEdgeBars();
    }
    for (subwall_base* member : members) {
        static_cast<subwall_endpoint*>(member)->verticalBarStage();
        static_cast<subwall_endpoint*>(member)->edgeBarStage();
    }
    const int32_t type = main.wallPrefabType;
    if (type < 0 || type > 3)
        return;
    if (size.x < main.minReinforcedLength + 0.0005f) {
        emptyAll();
        return;
    }

    // Bar lines of the run, in wall coordinates.
    std::vector<std::array<float, 3>> recV, recP;
    // Fills two lists: recV with each bar and its radius, and recP with those bars that have a
    // live plate at the start, using the device dimension in place of the radius. Hoops at device
    // level can then enclose the devices and not just the bars.
    auto collect = [&](subwall_base* part, RebarBatch* group) {
        if (!group)
            return;
        // Part, group and bar offsets are added up, so bars from different parts can be sorted
        // along one axis.
        const Vector3 base = part->getPosition() + group->getPosition();
        for (const auto& bar : group->copyRebarList(false)) {
            if (bar->kindFlag == RebarKind::Hoop || bar->shape.lines.empty() || bar->shape.lines[0].vertices.empty())
                continue;
            const Vector3 p = bar->shape.lines[0].vertices[0].position() + bar->offset + base;
            recV.push_back({p.x, p.z, bar->radius});
            // A radius set on the plate goes before that of the bar when the device dimension is
            // looked up.
            if (AnchorPlate* plate = bar->getEndAnchorPlate(true); plate && !plate->removed)
                recP.push_back({p.x, p.z,
                                AnchorPlate::dimension12For(plate->barRadius != 0 ? plate->barRadius : bar->radius,
                                                            plate->type, plate->name)});
        }
    };
    for (subwall_base* body : run) {
        auto* b = static_cast<subwall_flat*>(body);
        for (RebarBatch* g : {b->ve, b->veb, b->vee})
            collect(body, g);
    }
    for (subwall_base* member : members) {
        auto* m = static_cast<subwall_endpoint*>(member);
        collect(member, m->verticalBars);
        collect(member, m->edgeBars);
    }
    const std::vector<BarLine> linesV = mergeBarLines(recV), linesP = mergeBarLines(recP);
    // The run's extent is widened where an edge member lies before the first body or after the
    // last.
    float start = run.front()->getPosition().x, end = run.back()->getPosition().x + run.back()->size.x;
    if (!members.empty()) {
        start = std::min(start, members.front()->getPosition().x);
        end = std::max(end, members.back()->getPosition().x + members.back()->size.x);
    }
    const float g = hs.hoopRadius;
    // With start 0, end 3, g = 0.004 and an extension of 0.2 at both ends, the outer box runs from
    // -0.196 to 3.196. The shift by g allows for the hoop's own radius.
    const float outerStart = start + g - hs.hoopOutExtend_left, outerEnd = end + hs.hoopOutExtend_right - g;
    // True when no edge member lies before the first body, and likewise for the last body below. A
    // run without members is free at both ends.
    const bool startsWithBody = members.empty() || members.front()->getPosition().x > run.front()->getPosition().x;
    const bool endsWithBody = members.empty() || run.back()->getPosition().x > members.back()->getPosition().x;
    std::vector<std::pair<float, float>> breaks(wall->hoopBreakZones().begin(), wall->hoopBreakZones().end());
    const float partX = getPosition().x, rb = flatSetting->verticalRebarRadius_Bold;
    const RunBoxes V = boxesOf(linesV, breaks, g, partX, outerStart, outerEnd, startsWithBody, endsWithBody, rb);
    const RunBoxes P = boxesOf(linesP, breaks, g, partX, outerStart, outerEnd, startsWithBody, endsWithBody, rb);
    const Vector3 up(0, 1, 0), plusX(1, 0, 0), minusX(-1, 0, 0);

    if (type == 0 || type == 2) {
        const float sleeveTop = AnchorPlate::sizeFor(rb, hs.aPType, hs.customApPropertyName);
        subwall_base* beam = wall->beamPart;
        SplitHoopLevels lv = splitHoopLevels(size.y, beam ? beam->size.y : 0.0f, sleeveTop, hs);
        // With this switch, levels from the underside of the beam upwards move from lv.B to lv.C
        // and so get the outer box in place of the inner one. With the underside at 2.4, a level
        // at 2.40 moves and one at 2.35 stays.
        if (beam && hs.hoopOutInBeam) {
            const float Yb = beam->getElevationRect().bottom;
            for (float y : lv.B)
                if (y >= Yb - 0.000001f)
                    lv.C.push_back(y);
            // The same limit as in the copy above, so that each level ends up in exactly one of
            // the two lists.
            std::erase_if(lv.B, [Yb](float y) { return y >= Yb - 0.000001f; });
            std::sort(lv.C.begin(), lv.C.end());
        }
        const auto hiBars = preparedHoops(*this, hi, lv.F.size());
        // Enough hoops for each level in each box. The loop below uses them up one after another
        // through next.
        const auto hoBars = preparedHoops(*this, ho, (lv.B.size() + lv.C.size()) * V.inner.size());
        const auto hoaBars = preparedHoops(*this, hoa, (lv.D.size() + lv.E.size()) * P.inner.size());
        // These hoops go round the first device box only. Its grow value is the device dimension,
        // so shrinking by grow less the larger bar radius draws the box in from the devices to the
        // bars. With 0.020 and 0.008 each side moves by 0.012.
        if (!lv.F.empty() && !P.inner.empty()) {
            PlanBox box = P.inner.front();
            const float shrink = box.grow - std::max(flatSetting->verticalRebarRadius_normal, rb);
            box.left += shrink;
            box.right -= shrink;
            box.top -= shrink;
            box.bottom += shrink;
            placeHoopRun(g, lv.F, box, hiBars, 0, 4, up, plusX, 0);
        }
        // Index of the first unused hoop. It advances by the number of levels after each
        // placement, so a later run does not overwrite an earlier one.
        size_t next = 0;
        for (size_t i = 0; i < V.inner.size(); ++i) {
            const auto [s, e] = V.flags[i];
            const Vector3 along = e ? minusX : plusX;
            placeHoopRun(g, lv.B, V.inner[i], hoBars, next, 4, up, along, 0);
            next += lv.B.size();
            // In ho, lv.B takes the inner box with the closed shape 4 and lv.C the outer box with
            // the configured shape. In hoa below, lv.E and lv.D divide in the same way.
            placeHoopRun(g, lv.C, V.outer[i], hoBars, next, layeredShape(hs.hoopOutType, s, e), up, along, 0);
            next += lv.C.size();
        }
        // hoa is a group of its own, so its index starts again at zero.
        next = 0;
        for (size_t i = 0; i < P.inner.size(); ++i) {
            const auto [s, e] = P.flags[i];
            const Vector3 along = e ? minusX : plusX;
            placeHoopRun(g, lv.E, P.inner[i], hoaBars, next, 4, up, along, 0);
            next += lv.E.size();
            placeHoopRun(g, lv.D, P.outer[i], hoaBars, next, layeredShape(hs.hoopOutType, s, e), up, along, 0);
            next += lv.D.size();
        }
        redrawFlatBars(ho);
        redrawFlatBars(hoa);
        redrawFlatBars(hi);
        return;
    }

    // Cavity (1) and truss (3) walls.
    const bool facing = wall->findSubWallOfKind(kOutside) != nullptr;
    // Extra hoop levels above the body are asked for only when no outside part exists, the same
    // condition under which layoutZonedBars lengthens the bars of one face.
    const float extension = facing ? 0.0f : main.outSidePanelHeightDifference;
    const HoopLevelLists lists =
        type == 1 ? plainHoopLevels(size.y, extension, hs) : zonedHoopLevels(size.y, extension, hs);
    const std::vector<float>& G = lists.levels;
    const std::vector<float>& U = lists.extension;
    const auto hoBars = preparedHoops(*this, ho, (G.size() + U.size()) * V.inner.size());
    // These wall types do not use the device hoops, so the group is emptied in case the wall type
    // has changed.
    preparedHoops(*this, hoa, 0);
    float endValue = 0;
    // Only types 1 and 5 on a cavity wall get a value for the hoop ends. It is either given
    // directly or derived from the hoop radius: a factor of 5 and a radius of 0.004 give 2 * 5 *
    // 0.004 = 0.04.
    if (type == 1 && (hs.hoopOutType == 1 || hs.hoopOutType == 5))
        endValue = hs.flatRadiusType != 0 ? hs.flatRadiusValueA : 2 * hs.flatRadiusValueR * hs.hoopRadius;
    const float K = 2 * hs.shroudingWireRadius + main.extendLengthAtWelding - hs.hoopRadius;
    size_t next = 0;
    // The ordinary levels of all boxes come first and the extension levels in a second loop. At
    // the end of this loop, next therefore marks exactly the hoops that may be bent round hand
    // holes.
    for (size_t i = 0; i < V.inner.size(); ++i) {
        const auto [s, e] = V.flags[i];
        PlanBox box = V.inner[i];
        const int32_t shape = weldedShape(hs.hoopOutType, s, e, box, K);
        placeHoopRun(g, G, box, hoBars, next, shape, up, e ? plusX : minusX, endValue);
        next += G.size();
    }
    if (type == 3 && main.intersecteRebarBend)
        bendHoopsAroundItems(std::vector<std::shared_ptr<RebarData>>(hoBars.begin(), hoBars.begin() + ptrdiff_t(next)));
    for (size_t i = 0; i < V.inner.size(); ++i) {
        const auto [s, e] = V.flags[i];
        PlanBox box = V.inner[i];
        // Called for its widening of the box alone. The extension hoops have the fixed shape 12,
        // so the returned shape is not used.
        weldedShape(hs.hoopOutType, s, e, box, K);
        placeHoopRun(g, U, box, hoBars, next, 12, up, plusX, endValue);
        next += U.size();
    }
    redrawFlatBars(ho);
    redrawFlatBars(hoa);
}

// For each hoop line that passes a hole, the line is replaced by two, each ending in a leg bent
// inwards beside the hole. The hoops must already be placed, since their final vertices and
// offsets are read and edited here.
void subwall_flat::bendHoopsAroundItems(const std::vector<std::shared_ptr<RebarData>>& hoops)
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    const subwall_mainSetting& main = *wall->mainSetting;
    const float v = hoopSetting->hoopRadius, cover = main.protection_Layer_Thickness;
    const float T = wall->size.z, partX = getPosition().x;
    struct ItemBox {
        float cx, cy, hx, hy, z0, z1;
    };
    std::vector<ItemBox> boxes;
    for (const auto& item : wall->buildIns) {
        if (!item || item->removed || item->typeCode != WallBuildIn_HandHole::kTypeCode)
            continue;
        const auto* hole = static_cast<const WallBuildIn_HandHole*>(item.get());
        const VORN::Vector2 half = hole->halfSize();
        const float depth = hole->size.z;
        // Holes are turned into the part's coordinates, so x loses the part's position and y the
        // on-site height at the bottom.
        ItemBox b{item->position.x - partX, item->position.y - main.onsiteHeight_bottom_main, half.x, half.y, 0, 0};
        if (item->onFrontFace) {
            // The depth range starts at the face that holds the hole and goes one hoop radius
            // beyond its depth. With thickness 0.2, depth 0.08 and radius 0.004, a front hole
            // covers z from 0.016 to 0.1.
            b.z0 = T / 2 - depth - v;
            b.z1 = T / 2;
        } else {
            b.z0 = -T / 2;
            b.z1 = -T / 2 + depth + v;
        }
        boxes.push_back(b);
    }
    if (boxes.empty())
        return;
    // Sorted from left to right, so the first match on a segment is its leftmost hole. The
    // remainder to the right is then searched for further holes.
    std::sort(boxes.begin(), boxes.end(), [](const ItemBox& a, const ItemBox& b) { return a.cx < b.cx; });
    // The highest upper edge among the holes. Lines starting above it are skipped without testing
    // each hole.
    float ymax = -FLT_MAX;
    for (const ItemBox& b : boxes)
        ymax = std::max(ymax, b.cy + b.hy);
    // With cover 0.015 and hoop radius 0.004 the distance from the hole's edge is 0.029, the bend
    // value 0.014 and the leg 0.048.
    const float c = cover + 3.5f * v, bend = 3.5f * v, leg = 12 * v;
    for (const auto& hoop : hoops) {
        const Vector3 o = hoop->offset;
        SingleLineList& lines = hoop->editShape().lines;
        bool changed = false;
        // The size is read anew on each pass, because cutting a line adds lines to the list being
        // walked.
        for (size_t li = 0; li < lines.size(); ++li) {
            if (lines[li].vertices.empty() || lines[li].vertices[0].y + o.y > ymax)
                continue;
            bool cut = false;
            for (size_t i = 0; i + 1 < lines[li].vertices.size() && !cut; ++i) {
                const Vector3 a = lines[li].vertices[i].position() + o, b = lines[li].vertices[i + 1].position() + o;
                for (const ItemBox& box : boxes) {
                    // The hole's centre has to lie strictly between the ends in x, so segments
                    // that run straight across the wall do not match.
                    const bool between = (a.x < box.cx && box.cx < b.x) || (b.x < box.cx && box.cx < a.x);
                    if (!between || std::fabs(a.y - box.cy) > box.hy || a.z < box.z0 || a.z > box.z1)
                        continue;
                    // A copy, because the entry is overwritten and the list may reallocate before
                    // the work on this line is done.
                    SingleLine line = lines[li];
                    size_t at = i;
                    if (b.x < a.x) {
                        std::reverse(line.vertices.begin(), line.vertices.end());
                        // The index of the same segment after reversal. With five vertices,
                        // segment 1 becomes 5 - 2 - 1 = 2, and the line now runs from left to
                        // right as the cutting below expects.
                        at = line.vertices.size() - 2 - i;
                    }
                    const float y = a.y - o.y, z = a.z - o.z;
                    // Points towards the middle plane of the wall: towards negative z from the
                    // front side, towards positive z from the back.
                    const float inwards = a.z > 0 ? -1.0f : 1.0f;
                    SingleLine first, second;
                    for (size_t k = 0; k <= at; ++k)
                        first.vertices.push_back(line.vertices[k]);
                    // A hole centred at 1.0 with half width 0.1 and c = 0.029 ends the left piece
                    // at 0.871 and starts the right one at 1.129. The hoop's offset is taken off
                    // again, since vertices are stored relative to it.
                    first.addPoint(Vector3(box.cx - box.hx - c - o.x, y, z), -bend);
                    first.addPoint(Vector3(box.cx - box.hx - c - o.x, y, z + inwards * leg));
                    second.addPoint(Vector3(box.cx + box.hx + c - o.x, y, z + inwards * leg));
                    second.addPoint(Vector3(box.cx + box.hx + c - o.x, y, z), -bend);
                    for (size_t k = at + 1; k < line.vertices.size(); ++k)
                        second.vertices.push_back(line.vertices[k]);
                    lines[li] = first;
                    // Inserted right behind the first piece, so the next pass of the outer loop
                    // checks the right piece against the remaining holes.
                    lines.insert(lines.begin() + ptrdiff_t(li) + 1, second);
                    if (main.intersecteAddEnhance) {
                        const float halfDepth = (box.z1 - box.z0) / 2, zc = (box.z0 + box.z1) / 2;
                        // The added bar lies beyond the hole's depth range by the cover plus two
                        // hoop radii. It is scanned later like other lines, but this hole can no
                        // longer cut it.
                        const float ze = zc + inwards * (cover + halfDepth + 2 * v) - o.z;
                        SingleLine extra;
                        extra.addPoint(Vector3(box.cx - main.intersectEnhanceLen / 2 - o.x, y, ze));
                        extra.addPoint(Vector3(box.cx + main.intersectEnhanceLen / 2 - o.x, y, ze));
                        lines.push_back(extra);
                    }
                    cut = true;
                    changed = true;
                    break;
                }
            }
        }
        // Hoops that passed no hole are not marked, which spares their owner an update.
        if (changed)
            hoop->markOwnerDirty();
    }
}

// The first body lays the ties for the whole run. It describes the bars, devices and hoops of the
// run as boxes in its own coordinates, sets the grid rules from the hoop settings and leaves the
// placing to generateTies.
void subwall_flat::updateTieBars()
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall || !wall->mainSetting || !stageDirty4)
        return;
    stageDirty4 = 0;
    const subwall_mainSetting& main = *wall->mainSetting;
    const subwall_flatHoopSetting& hs = *hoopSetting;
    std::vector<subwall_base*> run, members;
    runOfKind(run, kFlat);
    // Like the hoops, ties belong to the first body, and the others drop whatever they still hold.
    if (run.empty() || run.front() != this) {
        for (RebarBatch* g : {sh, sha})
            if (g) {
                g->clear();
                redrawFlatBars(g);
            }
        return;
    }
    for (subwall_base* body : run)
        static_cast<subwall_flat*>(body)->updateHoops();
    ensureRebarBatch(sh, 5, false);
    ensureRebarBatch(sha, 5, false);
    // Old ties are retired before the type test, so a wall changed to the truss type does not keep
    // them.
    retireTies(sh);
    retireTies(sha);
    const int32_t type = main.wallPrefabType;
    // Truss walls get no ties here. Their connecting bars come from updateTrussBars.
    if (type == 3 || type < 0 || type > 3) {
        redrawFlatBars(sh);
        redrawFlatBars(sha);
        return;
    }
    runOfKind(members, kEndpoint);
    const float firstX = run.front()->getPosition().x;
    const float lastX = run.back()->getPosition().x;
    // Tells whether the run has an edge member at its start and at its end. These two values steer
    // the turn, the side and the end flags further down.
    const bool startEdge = !members.empty() && members.front()->getPosition().x < firstX;
    const bool endEdge = !members.empty() && members.back()->getPosition().x > lastX;
    if (size.x < main.minReinforcedLength + 0.0005f) {
        prepareBars(sh, 5, 0, RebarKind::ShroudingWire);
        prepareBars(sha, 5, 0, RebarKind::ShroudingWire);
        redrawFlatBars(sh);
        redrawFlatBars(sha);
        return;
    }
    for (subwall_base* member : members) {
        auto* m = static_cast<subwall_endpoint*>(member);
        m->verticalBarStage();
        m->edgeBarStage();
        m->hoopStage();
    }
    updateVerticalBars();
    updateEdgeBars();
    updateHoops();

    const float rw = hs.shroudingWireRadius, re = hs.shroudingWireRadius_edge;
    const int32_t f3 = type == 1 && hs.wKPullArrangeType == 2 ? 0 : 1;
    const bool side = hs.wallShroud_SideAtGroutSleeve != 0;
    // Multiplying by another part's local matrix takes its bars into this part's coordinates.
    // Without it, bars of the other bodies and members would be boxed at the wrong x.
    const VORN::Matrix4 toThis = getLocalMatrix().inverse();
    auto barsOf = [](const RebarBatch* g) {
        return g ? g->copyRebarList(true) : std::vector<std::shared_ptr<RebarData>>{};
    };
    TieGridLayout layout = barSpecDefaults();
    for (subwall_base* member : members) {
        auto* m = static_cast<subwall_endpoint*>(member);
        const VORN::Matrix4 M = toThis * member->getLocalMatrix();
        appendBarBoxes(layout, barsOf(m->verticalBars), nullptr, rw, 0, true, M);
        appendBarBoxes(layout, barsOf(m->edgeBars), nullptr, rw, 0, true, M);
        if (m->verticalBars)
            appendPlateBoxes(layout, m->verticalBars->collectAnchorPlates(), rw, 0, side, M);
    }
    for (subwall_base* part : run) {
        auto* body = static_cast<subwall_flat*>(part);
        const VORN::Matrix4 M = toThis * part->getLocalMatrix();
        // Edge bars use the edge tie radius, while the other bars of the body use the ordinary
        // one.
        appendBarBoxes(layout, barsOf(body->vee), nullptr, re, 0, true, M);
        appendBarBoxes(layout, barsOf(body->veb), nullptr, rw, f3, true, M);
        appendBarBoxes(layout, barsOf(body->ve), nullptr, rw, f3, true, M);
        if (body->veb)
            appendPlateBoxes(layout, body->veb->collectAnchorPlates(), rw, f3, side, M);
    }
    // The hoops already belong to this body and need no matrix. Each hoop group names the tie
    // group that goes with it: hoa with sha, ho with sh.
    appendBarBoxes(layout, barsOf(hoa), sha, rw, f3, false);
    appendBarBoxes(layout, barsOf(ho), sh, rw, f3, false);

    // The addition is done in 64 bits, so the largest 32-bit span cannot overflow before it is
    // checked.
    if (!usableBarCount(int64_t(hs.shroudingWireVSpan) + 1) || !usableBarCount(int64_t(hs.shroudingWireHSpan) + 1))
        return;
    // A span counts the rows or columns left out between ties, so a span of 1 gives a period of 2.
    layout.rowPeriod = hs.shroudingWireVSpan + 1;
    layout.columnPeriod = hs.shroudingWireHSpan + 1;
    if (type == 0 || type == 2) {
        layout.forcedRows = {0, -1};
        layout.alternateRows = hs.wallShroudLayout;
        layout.reservedA = 4;   // count field
        layout.rowGap = 0.2f;   // spacing field
        layout.outputMode = 4;
    } else {
        layout.forcedRows = {0, -1};
        // Cavity walls replace the row period set above. The column period is also fixed here, at
        // 1 or 2 depending on the arrangement type.
        layout.rowPeriod = 1;
        if (hs.wKPullArrangeType == 2) {
            layout.columnPeriod = 1;
        } else {
            layout.columnPeriod = 2;
            layout.alternateRows = hs.wKPullArrangeType;
        }
        // Bit 1 stands for the start and bit 2 for the end. A member at the end alone gives 2, and
        // hoop type 4 sets both bits, giving 3, whatever members there are.
        const int32_t mask = ((startEdge || hs.hoopOutType == 4) ? 1 : 0) + ((endEdge || hs.hoopOutType == 4) ? 2 : 0);
        layout.endFlagsA = layout.endFlagsB = mask;
        layout.outputMode = hs.wKPullType == 0 ? 4 : 1;
        layout.tieExtension = main.extendLengthAtWelding;
    }
    layout.defaultTurn = startEdge && endEdge ? 4 : startEdge ? 1 : endEdge ? 0 : 4;
    // -1 for a member at the start only, 1 for one at the end only, and 0 when both or neither are
    // present.
    const int32_t sideValue = startEdge && !endEdge ? -1 : endEdge && !startEdge ? 1 : 0;
    layout.equalRadii = hs.wallShroud_forceSameHitchRadius != 0;
    // A side value of 1 forces column 0, -1 forces column -1, and 0 forces both.
    if (type == 1 && hs.hoopOutType == 9) {
        if (sideValue == 0 || sideValue == 1)
            layout.forcedColumns.insert(0);
        if (sideValue == 0 || sideValue == -1)
            layout.forcedColumns.insert(-1);
    }
    const int32_t density = type == 1 && hs.densityAround ? 1 : 0;
    generateTies(layout, 1, sideValue, density);
    // generateTies lays the ties into their groups itself.
    redrawFlatBars(sh);
    redrawFlatBars(sha);
    for (RebarBatch* g : {sh, sha})
        for (const auto& bar : g->copyRebarList(false))
            bar->markOwnerDirty();
}

void subwall_flat::mirrorRebars()
{
    const float L = size.x;
    // Upright bars carry their x in the offset, so changing the offset moves the whole bar. With L
    // = 3, a bar at 0.2 goes to 2.8, and its z stays. The devices hold positions of their own and
    // are mirrored separately.
    for (RebarBatch* g : {ve, veb, vee}) {
        if (!g)
            continue;
        for (const auto& bar : g->copyRebarList(false)) {
            bar->setOffset(Vector3(L - bar->offset.x, bar->offset.y, bar->offset.z));
            bar->markOwnerDirty();
            for (const std::shared_ptr<AnchorPlate>& plate : {bar->startPlate, bar->endPlate})
                if (plate && !plate->removed)
                    mirrorAnchorDevice(*plate, L);
        }
        redrawFlatBars(g);
    }
    for (RebarBatch* g : {ho, hoa}) {
        if (!g)
            continue;
        for (const auto& hoop : g->copyRebarList(true)) {
            // A hoop's extent along the body lies in its vertices, so each x is mirrored there and
            // not in the offset.
            for (SingleLine& line : hoop->editShape().lines)
                for (auto& v : line.vertices)
                    v.x = L - v.x;
            hoop->markOwnerDirty();
        }
        redrawFlatBars(g);
    }
}

// Runs without a dirty flag. For a truss wall, the first live body of the wall lays the trusses
// for its whole length. For the other types the group is emptied.
void subwall_flat::updateTrussBars()
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall || !wall->mainSetting)
        return;
    const subwall_mainSetting& main = *wall->mainSetting;
    if (main.wallPrefabType != 3) {
        if (wk) {
            wk->clear();
            redrawFlatBars(wk);
        }
        return;
    }
    subwall_base* first = nullptr;
    for (const auto& segment : wall->segments) {
        // Searches segment by segment for the first body that is not removed. Unlike the hoop and
        // tie stages, this covers the whole wall and not one run.
        for (subwall_base* part : segment->parts)
            if (part && part->kind == kFlat && !part->isRemoved()) {
                first = part;
                break;
            }
        if (first)
            break;
    }
    if (first != this)
        return;
    const float l = main.walkDisLeftRight, s = main.walkSpan, w = main.walkingWidth;
    const float dt = main.walkingDiameterTop, db = main.walkingDiameterBottom;
    const float z0 = faceBarOffset(), H = size.y;
    // The length of a truss: the body's height less the distances kept free at top and bottom.
    const float v = H - main.walkingDisTop - main.walkingDisBottom;
    // The space between the two face lines less the bottom and top chord values. With z0 = 0.07
    // and chords of 0.008 and 0.010 this is 0.14 - 0.018 = 0.122.
    const float depth = 2 * z0 - db - dt;
    const float partX = getPosition().x;
    // The wall's end in this body's coordinates. Half of it serves as the centre from which the
    // positions are worked out.
    const float xe = wall->size.x - partX;
    const float c = xe / 2;
    std::vector<std::pair<float, float>> closed;
    // Positions are truss centres, so each edge-member zone is widened by half the truss width
    // plus the bottom chord value. A zone from 0 to 0.4 with width 0.08 and chord 0.008 becomes
    // -0.048 to 0.448.
    for (const auto& [a, b] : wall->edgeMemberZones())
        closed.emplace_back(a - partX - (w / 2 + db), b - partX + (w / 2 + db));
    const std::vector<float> positions = trussBarPositions(c, l, s, closed);
    ensureRebarBatch(wk, 5, true);
    const VORN::Quaternion orientation = VORN::Quaternion(VORN::Radian(float(M_PI / 2)), VORN::Vector3::UNIT_X) *
                                         VORN::Quaternion(VORN::Radian(float(M_PI / 2)), VORN::Vector3::UNIT_Y);
    for (float x : positions) {
        std::shared_ptr<walkingReinforcement> truss = wk->addWalkingReinforcement();
        if (!truss)
            continue;
        truss->customSize = true;
        truss->customWidth = w;
        truss->customHeight = depth;
        truss->customTopRadius = dt;
        truss->customWebRadius = main.walkingDiameterSide;
        truss->customBottomRadius = db;
        truss->topChordExtension = main.outSidePanelHeightDifference;
        truss->orientation = orientation;
        truss->typeIndex = 4;
        truss->reservedFlag = true;
        truss->setPathPoints({{Vector3(x, main.walkingDisBottom, z0 - db), v}});
        // A truss left without path points has nothing to draw, so it is taken out of the group
        // again.
        if (truss->getPathPoints().empty())
            wk->removeWalkingReinforcement(truss.get());
    }
    redrawFlatBars(wk);
    wall->raiseRegenerationFlag();
}

}  // namespace zel
