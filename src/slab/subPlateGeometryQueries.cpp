// Small geometry queries of a slab panel: bottom-bar diameters, spacings and layer heights from
// the settings in force, its size, and its outline less the column footprints.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "column/Column2.h"
#include "geometry/cgal/PolygonSetClip.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "recognition/SearchResult.h"
#include "render/SceneNodePool.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"
#include "slab/subPlateBarSteps.h"

namespace zel {

using VORN::Quaternion;
using VORN::Vector3;

namespace {

// Ties (an exactly diagonal axis) count as plan Z.
bool xAxisAlongPlanX(const subPlate& panel)
{
    // Absolute values make a panel turned by 180 degrees count the same as an unturned one. An
    // axis of (-0.8, 0, 0.6) lies along plan X, one of (0.6, 0, -0.8) along plan Z.
    const Vector3 axis = panel.getWorldXAxis();
    return std::fabs(axis.x) > std::fabs(axis.z);
}

// A second diameter of 0 stands for none set, so the first is repeated and callers have two usable
// values: (0.008, 0) gives {0.008, 0.008}.
std::pair<float, float> pairOf(float first, float second) { return {first, second != 0 ? second : first}; }

}  // namespace

// The bottom bar settings are kept per plan axis, while the bar group follows the panel's own X
// axis. A panel whose X axis lies along plan Z therefore reads the Z settings here.
std::pair<float, float> subPlate::barGroupXDiameters() const
{
    const auto s = effectivePlateSetting();
    if (s->slabType == 2)
        return {s->tcBarDiameterX, s->tcBarDiameterX};
    return xAxisAlongPlanX(*this) ? pairOf(s->bottomBarDiameterX, s->bottomBarDiameterX2)
                                  : pairOf(s->bottomBarDiameterZ, s->bottomBarDiameterZ2);
}

// Mirrors barGroupXDiameters() for the bottom bar settings: the group across the panel's X axis
// reads the plan axis the X group leaves. A change to one choice has to be made in the other too.
std::pair<float, float> subPlate::barGroupZDiameters() const
{
    const auto s = effectivePlateSetting();
    if (s->slabType == 2)
        return {s->tcBarDiameterZ, s->tcBarDiameterZ};
    return xAxisAlongPlanX(*this) ? pairOf(s->bottomBarDiameterZ, s->bottomBarDiameterZ2)
                                  : pairOf(s->bottomBarDiameterX, s->bottomBarDiameterX2);
}

// The gap and removal steps for truss bars measure their gaps against this value, so it has to
// name the same plan axis as the X bars that were laid.
float subPlate::barGroupXSpacing() const
{
    const auto s = effectivePlateSetting();
    const bool tc = s->slabType == 2;
    if (xAxisAlongPlanX(*this))
        return tc ? s->tcBarSpacingX : s->bottomBarSpacingX;
    return tc ? s->tcBarSpacingZ : s->bottomBarSpacingZ;
}

float subPlate::barGroupZSpacing() const
{
    const auto s = effectivePlateSetting();
    const bool tc = s->slabType == 2;
    if (xAxisAlongPlanX(*this))
        return tc ? s->tcBarSpacingZ : s->bottomBarSpacingZ;
    return tc ? s->tcBarSpacingX : s->bottomBarSpacingX;
}

// An edge bar that serves as a bottom bar takes the first bottom diameter of the plan axis across
// the panel's X axis. The second diameter of that axis is not consulted.
float subPlate::edgeBarDiameterInForce() const
{
    const auto s = effectivePlateSetting();
    if (s->edgeBarAsBottomBar)
        return xAxisAlongPlanX(*this) ? s->bottomBarDiameterZ : s->bottomBarDiameterX;
    return s->edgeBarDiameter;
}

// True when the panel's X axis lies across the longer extent of its region; equal extents count as
// X being the longer. With extents of 6 by 4, a panel whose X axis lies along plan Z crosses, one
// along plan X does not.
bool subPlate::crossesRegionSplitAxis() const
{
    const auto plate = region();
    if (!plate || !plate->splitData)
        return false;  // no split record to cross
    return xAxisAlongPlanX(*this) != (plate->splitData->extentX >= plate->splitData->extentZ);
}

// Reduces the layering setting to the mode the height methods switch on. Modes 1 and 2 hold only
// for a panel across the split axis and fall back to 0 elsewhere. An unknown value passes through
// and ends in the default cases of those switches.
int32_t subPlate::bottomLayerMode() const
{
    const int32_t m = effectivePlateSetting()->barLayering;
    if (m == 3 || m == 0)
        return m;
    if (m == 1 || m == 2)
        return crossesRegionSplitAxis() ? m : 0;
    return m;
}

namespace {

// The upper or lower choice of the three layer heights.
std::array<float, 3> layerChoice(float h, float c, float d, float e, float g, bool upper)
{
    // g is already -1 when the elevation is reversed, so "upper" then means below h. The sign is
    // settled once for all three heights.
    const float sign = upper ? g : -g;
    // The order is edge bar, larger bar, smaller bar. With h = 0.030, c = 0.008, d = 0.008, e =
    // 0.010 and g = 1 the upper choice gives {0.034, 0.035, 0.034}: each bar touches the plane h
    // with its surface, not its axis.
    return {h + c / 2 * sign, h + e / 2 * sign, h + d / 2 * sign};
}

}  // namespace

// Gives axis heights for bars that rest against the plane h, on the side that the layering mode
// assigns to the X bars. barGroupZLayerHeights() takes the opposite side in each of modes 0 to 3,
// which keeps the two crossing layers from sharing a height.
std::array<float, 3> subPlate::barGroupXLayerHeights(float h) const
{
    const auto s = effectivePlateSetting();
    auto [d, e] = barGroupXDiameters();
    // layerChoice() expects the smaller diameter in d and the larger in e. The swap touches only
    // this local pair, not the settings.
    if (d > e)
        std::swap(d, e);
    const float g = s->reverseElevation ? -1.0f : 1.0f;
    const float c = edgeBarDiameterInForce();
    switch (bottomLayerMode()) {
    case 0: return layerChoice(h, c, d, e, g, true);
    case 1:
    case 2: return layerChoice(h, c, d, e, g, false);
    case 3: return layerChoice(h, c, d, e, g, !(crossesRegionSplitAxis() && s->slabType == 0));
    default: return {0, 0, 0};
    }
}

// Each upper flag here is the negation of the one in barGroupXLayerHeights(). Changing a case in
// one method alone would put both layers on the same side of h.
std::array<float, 3> subPlate::barGroupZLayerHeights(float h) const
{
    const auto s = effectivePlateSetting();
    auto [d, e] = barGroupZDiameters();
    if (d > e)
        std::swap(d, e);
    const float g = s->reverseElevation ? -1.0f : 1.0f;
    const float c = edgeBarDiameterInForce();
    switch (bottomLayerMode()) {
    case 0: return layerChoice(h, c, d, e, g, false);
    case 1:
    case 2: return layerChoice(h, c, d, e, g, true);
    case 3: return layerChoice(h, c, d, e, g, crossesRegionSplitAxis() && s->slabType == 0);
    default: return {0, 0, 0};
    }
}

namespace {

// One bar layer: mode 0 on its default side, modes 1 and 2 on the other, mode 3 on the other
// only for a type 0 panel across its region's split axis.
float singleLayerHeight(const subPlate& panel, float h, float diameter, bool defaultAbove)
{
    const auto s = panel.effectivePlateSetting();
    // Half the diameter carries the sign of the elevation, so reversing it exchanges both
    // candidate heights below without a further test.
    const float c = diameter / 2 * (s->reverseElevation ? -1.0f : 1.0f);
    const float usual = defaultAbove ? h + c : h - c, other = defaultAbove ? h - c : h + c;
    switch (panel.bottomLayerMode()) {
    case 0: return usual;
    case 1:
    case 2: return other;
    case 3: return panel.crossesRegionSplitAxis() && s->slabType == 0 ? other : usual;
    default: return 0;
    }
}

}  // namespace

// Passing false puts the bar on the side the Z bar group takes in the same mode; extraBarHeightX()
// passes true and follows the X group.
float subPlate::extraBarHeightZ(float h) const
{
    return singleLayerHeight(*this, h, effectivePlateSetting()->stiffenerDiameter, false);
}

float subPlate::extraBarHeightX(float h) const
{
    return singleLayerHeight(*this, h, effectivePlateSetting()->stiffenerDiameter, true);
}

// Follows the X group's side like extraBarHeightX(), but offset by half the column bar diameter.
float subPlate::ccBarHeightAlongX(float h) const
{
    return singleLayerHeight(*this, h, effectivePlateSetting()->columnBarDiameter, true);
}

float subPlate::ccBarHeightAlongZ(float h) const
{
    return singleLayerHeight(*this, h, effectivePlateSetting()->columnBarDiameter, false);
}

std::pair<int32_t, int32_t> subPlate::sizeInMillimetres() const
{
    Vector3 max, min;
    baseOutline.getBounds(max, min);
    // An outline without extent yields {0, 0}. The comparisons are negated so that a NaN bound
    // fails them too, and the -FLT_MAX test catches bounds that no vertex has touched.
    if (!(max.x >= min.x) || !(max.z >= min.z) || max.x == -FLT_MAX)
        return {0, 0};
    // Rounds to the nearest millimetre rather than truncating, so a float such as 3.2999 still
    // gives 3300.
    return {int32_t(std::lround(double(max.x - min.x) * 1000.0)), int32_t(std::lround(double(max.z - min.z) * 1000.0))};
}

// ---- outline without columns -------------------------------------------------------------------

std::shared_ptr<const MultiLine> subPlate::publishedOutlineWithoutColumns() const
{
    // The lock covers only the copying of the pointer. A published outline is replaced, not
    // edited, so a reader may go on using its copy after a newer one is swapped in. The result is
    // null until the first publication.
    std::shared_lock<std::shared_mutex> guard(columnFreeOutlineLock);
    return columnFreeOutline;
}

std::shared_ptr<const MultiLine> subPlate::outlineWithoutColumns() const
{
    // Inside an edge query scope of the panel, the outline read at the scope's first ask.
    if (const auto* kept = EdgeQueryScope::keptOutline(*this))
        return *kept;
    return freshOutlineWithoutColumns();
}

// Tries the published outline first. If there is none, the application thread publishes one,
// whereas a worker gets a private copy that still includes the column areas and is not published.
std::shared_ptr<const MultiLine> subPlate::freshOutlineWithoutColumns() const
{
    if (auto published = publishedOutlineWithoutColumns())
        return published;
    if (onApplicationThread()) {
        publishOutlineWithoutColumns();
        return publishedOutlineWithoutColumns();
    }
    // Nothing published yet: a worker reads the active outline as it is.
    std::lock_guard<VORN::LightweightMutex> guard(const_cast<VORN::LightweightMutex&>(lock));
    // The copy has to be made while the panel's lock is held; the caller then owns it and needs no
    // lock to read it.
    return std::make_shared<const MultiLine>(activeOutline());
}

// Works in three stages: copy the active outline under the panel's lock, cut the columns out of
// that private copy with no lock held, then swap it in under the outline lock. Readers thus see
// either the old outline or the finished new one, and do not wait for the clipping.
void subPlate::publishOutlineWithoutColumns() const
{
    std::shared_ptr<MultiLine> outline;
    {
        std::lock_guard<VORN::LightweightMutex> guard(const_cast<VORN::LightweightMutex&>(lock));
        outline = std::make_shared<MultiLine>(activeOutline());
    }
    if (effectivePlateSetting()->notIntoColumn)
        cutColumnFootprints(*outline);
    // The outline replaced is left in `published` and let go after the lock.
    std::shared_ptr<const MultiLine> published(std::move(outline));
    {
        std::lock_guard<std::shared_mutex> guard(columnFreeOutlineLock);
        columnFreeOutline.swap(published);
        // Stamped under the same exclusive lock as the swap, so a reader holding the shared lock
        // finds an outline and a stamp that belong together.
        stampPublication();
    }
}

void subPlate::stampPublication() const
{
    // One counter serves all panels, so two publications do not share a stamp, even across panels.
    // Adding 1 makes the first stamp 1 and leaves 0 free for stampedPlacement() to report that no
    // placement was published.
    static std::atomic<uint64_t> lastStamp{0};
    publishedStamp_.store(lastStamp.fetch_add(1, std::memory_order_relaxed) + 1, std::memory_order_release);
}

PanelPlacement subPlate::stampedPlacement(uint64_t& stamp) const
{
    std::shared_lock<std::shared_mutex> guard(columnFreeOutlineLock);
    if (publishedPlacement) {
        // Relaxed order is enough here, because the writers store the stamp while holding this
        // lock exclusively.
        stamp = publishedStamp_.load(std::memory_order_relaxed);
        return *publishedPlacement;
    }
    stamp = 0;
    return {getPosition(), getScale(), getOrientation()};
}

// Takes outline, placement and stamp in one hold of the lock, so they describe the same moment.
// Calling the separate getters in turn could mix an old outline with a new placement.
subPlate::PublishedShape subPlate::publishedShape() const
{
    PublishedShape shape;
    {
        std::shared_lock<std::shared_mutex> guard(columnFreeOutlineLock);
        shape.outline = columnFreeOutline;
        shape.stamp = publishedStamp_.load(std::memory_order_relaxed);
        // The stamp vouches for the shape only when both parts were published; the fallbacks below
        // leave this false.
        shape.stamped = shape.outline && publishedPlacement;
        // As placement() reads it.
        shape.placement = publishedPlacement ? *publishedPlacement
                                             : PanelPlacement{getPosition(), getScale(), getOrientation()};
    }
    // Has to come after the lock is released: outlineWithoutColumns() may take the same mutex
    // again, even exclusively when it publishes, and std::shared_mutex cannot be locked twice by
    // one thread.
    if (!shape.outline)
        shape.outline = outlineWithoutColumns();
    return shape;
}

// ---- placement as siblings read it ---------------------------------------------------------------

PanelPlacement subPlate::placement() const
{
    std::shared_lock<std::shared_mutex> guard(columnFreeOutlineLock);
    if (publishedPlacement)
        return *publishedPlacement;
    // Never moved nor turned since the workers started: the transform is not being written.
    return {getPosition(), getScale(), getOrientation()};
}

// Publishes the old placement, moves the mesh, then publishes the new one. From the first
// publication on, placement() reads the published copy and no longer the transform, so other
// threads do not read it while it is being written.
void subPlate::setPosition(const Vector3& position, bool moveLink, bool notify)
{
    // Only the application thread writes the transform, so it reads it here without the lock.
    const PanelPlacement before{getPosition(), getScale(), getOrientation()};
    {
        std::lock_guard<std::shared_mutex> guard(columnFreeOutlineLock);
        publishedPlacement = before;
        stampPublication();
    }
    // Runs with the outline lock released, so a placement() call made meanwhile gets the old
    // placement instead of waiting.
    SimpleMesh::setPosition(position, moveLink, notify);
    const PanelPlacement after{getPosition(), getScale(), getOrientation()};
    std::lock_guard<std::shared_mutex> guard(columnFreeOutlineLock);
    publishedPlacement = after;
    stampPublication();
}

// Follows the same publish, write, publish order as setPosition(). The whole placement is
// republished although only the turning changes, because readers take position, scale and
// orientation as one value.
void subPlate::setOrientation(const VORN::Quaternion& orientation, bool notify)
{
    const PanelPlacement before{getPosition(), getScale(), getOrientation()};
    {
        std::lock_guard<std::shared_mutex> guard(columnFreeOutlineLock);
        publishedPlacement = before;
        stampPublication();
    }
    SimpleMesh::setOrientation(orientation, notify);
    const PanelPlacement after{getPosition(), getScale(), getOrientation()};
    std::lock_guard<std::shared_mutex> guard(columnFreeOutlineLock);
    publishedPlacement = after;
    stampPublication();
}

// Builds a list of clip steps in the panel's own XZ plane, the panel ring first and then one
// subtraction per column, and writes the result back into the first line. It edits its argument in
// place, so it must be given a private copy, not a published outline.
void subPlate::cutColumnFootprints(MultiLine& outline) const
{
    const auto plate = region();
    const SearchResult* record = plate ? plate->getSearchResult() : nullptr;
    if (!record || outline.lines.empty() || outline.lines[0].vertices.size() < 3)
        return;
    if (!effectivePlateSetting()->notIntoColumn)
        return;
    std::vector<cgal::ClipStep> steps;
    cgal::RingD ring;
    for (const auto& v : outline.lines[0].vertices)
        ring.push_back({v.x, v.z});
    // The panel ring must be the first step, since the column footprints are subtracted from what
    // has been joined so far.
    steps.push_back({cgal::ClipOp::Join, ring});
    Vector3 panelPosition, panelScale;
    Quaternion panelOrientation;
    worldTransform(panelPosition, panelOrientation, panelScale);
    const Quaternion toPanel = panelOrientation.Inverse();
    for (const auto& linked : record->linkedResults()) {
        if (!linked || linked->kind != 1)
            continue;
        for (const auto& model : linked->liveModels()) {
            // This test is what makes the static_cast below valid; models of other types are
            // passed over.
            if (!model || model->getTypeFlag() != Column2::kTypeFlag)
                continue;
            const auto* column = static_cast<const Column2*>(model.get());
            if (!column->outline || column->outline->lines.empty() || column->outline->lines[0].vertices.size() < 3)
                continue;
            Vector3 position, scale;
            Quaternion orientation;
            column->worldTransform(position, orientation, scale);
            cgal::RingD footprint;
            for (const auto& v : column->outline->lines[0].vertices) {
                // Scale, then turn, then move takes a column vertex to world space; the next line
                // undoes the panel's move and turn. For an unturned panel at (10, 0, 5), a world
                // point (10.2, 0, 5.3) becomes (0.2, 0, 0.3).
                const Vector3 world = position + orientation * (Vector3(v.x, v.y, v.z) * scale);
                const Vector3 local = toPanel * (world - panelPosition);
                footprint.push_back({local.x, local.z});
            }
            steps.push_back({cgal::ClipOp::Subtract, footprint});
        }
    }
    // Only the panel ring was listed, so no column applies and the outline keeps its exact
    // vertices, heights included, instead of going through the clipper.
    if (steps.size() == 1)
        return;
    std::vector<cgal::PolygonWithHolesD> pieces;
    cgal::runClipSteps(steps, pieces);
    if (pieces.empty() || pieces.front().outer.empty())
        return;  // a failure keeps the outline
    SingleLine& first = outline.lines[0];
    first.vertices.clear();
    // Only the outer ring of the first piece is carried over. The plan Z value travels as the
    // ring's y, and the heights are set to 0.
    for (const cgal::PointD& p : pieces.front().outer)
        first.vertices.push_back(SingleLine::Vertex(Vector3(float(p.x), 0.0f, float(p.y))));
    first.closed = true;
}

// ---- layer reference heights and the truss height ----------------------------------------------

namespace {

// The PK3 value subtracted from the panel thickness (no settings field carries it).
constexpr float kPk3TrussOffset = 0.025f;

std::vector<std::shared_ptr<RebarData>> liveBars(const RebarBatch* group)
{
    return group ? group->copyRebarList(false) : std::vector<std::shared_ptr<RebarData>>{};
}

// The start value lets calls be nested to find the maximum over several groups: radii of 0.004 in
// one and 0.005 in the next give 0.005. An empty list returns start unchanged.
float largestRadius(const std::vector<std::shared_ptr<RebarData>>& bars, float start)
{
    for (const auto& bar : bars)
        start = std::max(start, bar->radius);
    return start;
}

// largestRadius(liveBars(group), start), read in place.
float largestRadius(const RebarBatch* group, float start)
{
    return group ? group->largestListedRadius(start) : start;
}

// Whether the bar's plan extent runs more along Z than along X.
bool runsAlongZ(const RebarData& bar)
{
    // The bounds are used only after the check for lines. Equal extents, and a bar without lines,
    // count as running along X.
    Vector3 max, min;
    bar.shape.getBounds(max, min);
    if (bar.shape.lines.empty())
        return false;
    return (max.z - min.z) > (max.x - min.x);
}

}  // namespace

// Finds the largest bar radius of the lower layer (rl) and of the upper layer (ru), then stacks
// full diameters on the cover. In mode 0 on a type 0 panel, a cover of 0.015 with rl = 0.004 and
// ru = 0.005 gives {0.023, 0.033}.
std::pair<float, float> subPlate::layerReferenceHeights() const
{
    const auto s = effectivePlateSetting();
    const int32_t mode = bottomLayerMode();
    const bool reversed = s->reverseElevation;
    float rl = 0, ru = 0;
    const auto freeBars = liveBars(edgeStiffenerBars);
    // The Z bars are listed only for the free bars to be tried against; else read in place.
    const auto zBars = freeBars.empty() ? std::vector<std::shared_ptr<RebarData>>{} : liveBars(rzBars);
    const auto zRadius = [&](float start) {
        return freeBars.empty() ? largestRadius(rzBars, start) : largestRadius(zBars, start);
    };
    // Free bars that cross no Z bar in plan. Where the free bars count towards the lower layer
    // only these are taken; the reversed branches that count them in the upper layer take all of
    // them.
    std::vector<std::shared_ptr<RebarData>> freeApart;
    for (const auto& bar : freeBars)
        if (!bar->crossesBarsInPlan(zBars))
            freeApart.push_back(bar);
    // The reference and [cc] bars go by their direction: below when they run along Z in mode 0
    // (along X in the other modes), everything above when the offsets are reversed.
    const auto byDirection = [&] {
        for (const RebarBatch* group : {static_cast<const RebarBatch*>(regionBars), static_cast<const RebarBatch*>(ccBars)})
            for (const auto& bar : liveBars(group)) {
                if (reversed) {
                    ru = std::max(ru, bar->radius);
                    continue;
                }
                // In mode 0 a bar along Z is lower and one along X upper; in modes 1 to 3 the
                // comparison turns this round.
                const bool lower = runsAlongZ(*bar) == (mode == 0);
                (lower ? rl : ru) = std::max(lower ? rl : ru, bar->radius);
            }
    };
    // Reversing the elevation exchanges the layers of the X and Z groups. Mode 0 normally has Z
    // below and X above; modes 1 to 3 start from the opposite arrangement, so reversing them puts
    // Z below again.
    if (mode == 0 && reversed) {
        rl = largestRadius(rxBars, largestRadius(cxBars, largestRadius(freeApart, rl)));
        ru = zRadius(largestRadius(czBars, largestRadius(freeBars, ru)));
    } else if (mode == 0) {
        rl = zRadius(largestRadius(czBars, largestRadius(freeApart, rl)));
        byDirection();
        ru = largestRadius(rxBars, largestRadius(cxBars, ru));
    } else if (mode >= 1 && mode <= 3 && reversed) {
        rl = zRadius(largestRadius(czBars, rl));
        byDirection();
        ru = largestRadius(rxBars, largestRadius(cxBars, largestRadius(freeBars, ru)));
    } else if (mode >= 1 && mode <= 3) {
        rl = largestRadius(rxBars, largestRadius(cxBars, largestRadius(freeApart, rl)));
        byDirection();
        ru = zRadius(largestRadius(czBars, ru));
    }
    float cover = s->coverThickness;
    if (mode == 3) {
        const float m = lookupWalkingChordDiameterB(s->trussTypeIndex, specNameOf(*s), false);
        // Here barGroupXLayerHeights() puts the X bars on the upper side, so the radii are stacked
        // in the other order, ru before rl, above the chord diameter. With m = 0.008, cover 0.015,
        // ru = 0.004 and rl = 0.005 the result is {0.031, 0.041}.
        if (!crossesRegionSplitAxis() && s->slabType == 0) {
            const float lower = m + cover + 2 * ru;
            return {lower, lower + 2 * rl};
        }
        if (rl > m)
            cover = cover + m - rl;
    }
    float lower = 2 * rl + cover;
    if (s->slabType == 0)
        return {lower, lower + 2 * ru};
    if (s->slabType == 1) {
        const float w = lookupWalkingWebDiameter(s->trussTypeIndex, specNameOf(*s), true);
        // Type 1 panels measure from the panel thickness, and the cover does not enter. A
        // thickness of 0.060, w = 0.005 and ru = 0.004 give 0.060 - 0.025 + 0.005 + 0.008 = 0.048.
        lower = s->panelThickness - kPk3TrussOffset + w + 2 * ru;
        return {lower, lower + 2 * rl};
    }
    // TC panels: the second value is the upper layer's largest radius itself.
    return {lower, ru};
}

// Expects the two heights in the order layerReferenceHeights() returns them, lower first. Type 1
// panels ignore them and place the truss half a web diameter above the reduced thickness.
float subPlate::trussHeight(const std::pair<float, float>& heights) const
{
    const auto s = effectivePlateSetting();
    if (s->slabType == 1)
        return s->panelThickness - kPk3TrussOffset + lookupWalkingWebDiameter(s->trussTypeIndex, specNameOf(*s), true) / 2;
    const float g = s->reverseElevation ? -1.0f : 1.0f;
    // r is negative when the elevation is reversed, so adding it below lowers the truss and
    // subtracting it raises it.
    const float r = lookupWalkingChordDiameterB(s->trussTypeIndex, specNameOf(*s), false) / 2 * g;
    const auto [h1, h2] = heights;
    switch (bottomLayerMode()) {
    case 0: return h1 + r;
    // Reversed, h1 - r lies above h1 because r is negative: h1 = 0.023 and r = -0.004 give 0.027.
    // Otherwise the truss rests on the second height.
    case 1: return s->reverseElevation ? h1 - r : h2 + r;
    case 2: return h1 - r;
    case 3: return crossesRegionSplitAxis() ? h1 - r : h1 + r;
    default: return 0;
    }
}

// Rebuilds the group's list from the user-placed bars alone, in their existing order; a null group
// is left alone.
void purgeAutoPlacedBars(RebarBatch* group)
{
    if (!group)
        return;
    std::vector<std::shared_ptr<RebarData>> kept;
    for (const auto& bar : group->copyRebarList(false))
        if (subPlate::isUserPlaced(*bar))
            kept.push_back(bar);
    std::lock_guard<VORN::LightweightMutex> guard(group->mutex);
    // After the swap, kept holds the former list. It was declared before the guard, so it is
    // destroyed after the mutex is released, and the dropped bars are let go outside the lock.
    group->editRebars().swap(kept);
}

}  // namespace zel
