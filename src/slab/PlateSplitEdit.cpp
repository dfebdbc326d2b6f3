// Editing the split of a slab region in the view: dragging the panel-layout dimensions, the split
// points placed by hand with their handles and dimensions, the split editor and the later-pour
// joint fitted to the anchorage length of the bottom bars.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "foundation/LogBase.h"
#include "geometry/MultiLine.h"
#include "geometry/PlaneClassification.h"
#include "geometry/SingleLine.h"
#include "layout/DimBatch.h"
#include "layout/DimItem.h"
#include "model/ObjectFactories.h"
#include "model/ObjectFactory.h"
#include "model/UndoRecords.h"
#include "render/overlay/OverlayEvents.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"

namespace zel {

using VORN::Vector3;

namespace {

// Bounding box (x0, z0, x1, z1) of the split data's outline points in the split frame.
struct SplitEditBox {
    // The limits start inverted, so the first point taken sets both ends of each axis and no
    // separate first-point case is needed.
    float x0 = FLT_MAX, z0 = FLT_MAX, x1 = -FLT_MAX, z1 = -FLT_MAX;
    // X alone decides, since each point updates both axes together. A single point gives x0 == x1,
    // which does not count as empty.
    bool empty() const { return x0 > x1; }
};

SplitEditBox splitOutlineBox(const plateSplitData& split)
{
    SplitEditBox b;
    // Only the plan counts: y is ignored. With no outline points the box stays inverted, and
    // callers test empty() before using its sides.
    for (const Vector3& p : split.localOutline) {
        b.x0 = std::min(b.x0, p.x), b.x1 = std::max(b.x1, p.x);
        b.z0 = std::min(b.z0, p.z), b.z1 = std::max(b.z1, p.z);
    }
    return b;
}

PanelGroup splitEditStrip(float across, float along, float joint)
{
    PanelGroup g;
    g.count = 1;
    // In a strip, length is the size across the row of panels and width the size along it,
    // whichever of the two is larger.
    g.length = across;
    g.width = along;
    g.joint = joint;
    // The key follows the sizes, so it is set last; code that alters width later calls
    // updateSizeKey() again.
    g.updateSizeKey();
    return g;
}

// The joint width of the settings' joint mode (later pour: 1, else close joint), least or most.
float splitEditJoint(const plateSetting& s, bool most)
{
    // planSplitEdit and acceptsSplitPoint both ask for the least width, so a clicked point and the
    // finished plan are measured with the same joint.
    if (s.jointMode == 1)
        return most ? s.laterPourWidthMax : s.laterPourWidthMin;
    return most ? s.closeGapMax : s.closeGapMin;
}

std::shared_ptr<DimBatch> makeSplitDimBatch(Plate& region)
{
    // The factory returns a general object, so the cast gives null if it is missing or of another
    // kind. Callers test for null and go on without dimensions.
    auto batch = std::dynamic_pointer_cast<DimBatch>(makeObjectByType(DimBatch::kTypeFlag));
    if (!batch)
        return nullptr;
    region.addChild(batch);
    batch->setLayerIndex(15);
    return batch;
}

}  // namespace

// ---- panel-layout dimensions -----------------------------------------------------------------

// The strips as the panels now lie: one per panel along list A of splitPositions, each followed
// by the distance to the next panel (the last repeats the joint before it, 0.3 alone).
static std::vector<PanelGroup> stripsFromPanels(const Plate& region, float across)
{
    std::vector<Vector3> along, spans;
    region.splitPositions(along, spans, false);
    std::vector<PanelGroup> out;
    // The list holds a start and an end for each panel, so the step is two and an unpaired last
    // entry is passed over. Starts and ends at 0, 2, 2.1 and 5 give widths 2 and 2.9 with joints
    // 0.1 and 0.1.
    for (size_t i = 0; i + 1 < along.size(); i += 2) {
        const float length = along[i + 1].x - along[i].x;
        float joint = 0.3f;
        if (i + 2 < along.size())
            joint = along[i + 2].x - along[i + 1].x;
        else if (!out.empty())
            joint = out.back().joint;
        out.push_back(splitEditStrip(across, length, joint));
    }
    return out;
}

std::vector<PanelGroup> plateStripsFromPanels(const Plate& region)
{
    // Each strip takes the cross size of the first stored group, or 0 when there is no group; only
    // the sizes along the row are measured from the panels.
    const float across = region.splitData && !region.splitData->panelGroups.empty()
                             ? region.splitData->panelGroups.front().length
                             : 0.0f;
    return stripsFromPanels(region, across);
}

// k counts the dimensions along the row, panel and joint by turns: with n panels, an even k is
// panel k / 2 and an odd k the joint after panel k / 2, up to 2n - 2. x is the change in size, not
// the new size.
void Plate::onLayoutDimensionEdited(int32_t k, float x)
{
    if (!splitData || splitData->panelGroups.empty())
        return;
    UndoBase* group = nullptr;
    if (clearSelectionHook)
        clearSelectionHook(group);
    recordStateUndo(group);
    // The entries are made from the panels as they lie, one for each, so that k / 2 is a panel's
    // index whatever count a stored group has.
    std::vector<PanelGroup> entries = plateStripsFromPanels(*this);
    const int32_t n = int32_t(entries.size());
    if (k < 0 || k >= 2 * n - 1 || !std::isfinite(x))
        return;
    constexpr float kShortest = 0.3f;
    if (k % 2 == 1 && k != 2 * n - 2) {
        // A joint: the two panels share the change; both keep kShortest and the joint stays >= 0.
        PanelGroup& a = entries[size_t(k / 2)];
        PanelGroup& b = entries[size_t(k / 2 + 1)];
        // Each panel gives up half of x, so the smaller one sets the limit. With widths 2.0 and
        // 1.3 the joint may grow by 2 * (1.3 - 0.3) = 2.0. The max with 0 below covers a panel
        // already under kShortest: its joint can then only shrink.
        const float most = 2.0f * (std::min(a.width, b.width) - kShortest);
        x = std::clamp(x, -a.joint, std::max(0.0f, most));
        // The two widths lose x together and the joint gains x, so the row keeps its total length
        // and the panels further along stay in place.
        a.width -= x / 2, b.width -= x / 2;
        a.joint += x;
        a.updateSizeKey(), b.updateSizeKey();
    } else {
        // A panel trades length with a neighbour f: the next one, or the one before it for the
        // last panel. A lone panel has none (f is -1) and changes the total length instead.
        const int32_t i = k == 2 * n - 2 ? n - 1 : k / 2;
        const int32_t f = k == 2 * n - 2 ? n - 2 : i + 1;
        PanelGroup& e = entries[size_t(i)];
        if (f >= 0 && f < n) {
            PanelGroup& g = entries[size_t(f)];
            // The change is cut back so that neither panel ends below kShortest. With e at 2.0, g
            // at 1.0 and x = 0.9, g would fall to 0.1; x becomes 0.7, which leaves 2.7 and 0.3.
            if (g.width - x <= kShortest)
                x = g.width - kShortest;
            else if (e.width + x <= kShortest)
                x = kShortest - e.width;
            g.width -= x;
            g.updateSizeKey();
        } else if (e.width + x <= kShortest) {
            x = kShortest - e.width;
        }
        e.width += x;
        e.updateSizeKey();
    }
    // The new groups must be in place before relayout, which is given this same split data.
    splitData->panelGroups = std::move(entries);
    relayout(splitData);
    refreshSelection();
    markChildrenDirty();
}

void Plate::refreshSelection()
{
    if (!isSelectedHook || !isSelectedHook(*this))
        return;
    // Switched off and on again so that the highlight is put on afresh after the relayout.
    setHighlighted(false);
    setHighlighted(true);
}

// ---- split points ------------------------------------------------------------------------------

int32_t Plate::splitAxis() const
{
    if (!splitData)
        return 0;
    const SplitEditBox b = splitOutlineBox(*splitData);
    if (b.empty())
        return 0;
    // The comparison is strict, so a square outline counts as longer in Z: with splitAlongLongSide
    // set it gives axis 2, without it axis 0. The result is the coordinate the split points are
    // ordered by; the split lines run across it.
    const bool xLonger = b.x1 - b.x0 > b.z1 - b.z0;
    return (splitAlongLongSide && xLonger) || (!splitAlongLongSide && !xLonger) ? 0 : 2;
}

void Plate::setSplitPoints(const std::vector<Vector3>& points)
{
    // The points are taken in the order given, without sorting. Handles come before dimensions,
    // because rebuildSplitDimensions draws nothing while there are no handles.
    splitPoints = points;
    rebuildSplitHandles();
    rebuildSplitDimensions();
}

void Plate::recordSplitPointsUndo()
{
    // The record's callbacks hold a strong reference, so the region stays alive as long as the
    // undo record does. Both callers take the record before they touch the list.
    const std::shared_ptr<Plate> self = std::static_pointer_cast<Plate>(shared_from_this());
    ModifyUndo2<std::vector<Vector3>>::create([self] { return self->splitPoints; },
                                              [self](const std::vector<Vector3>& v) { self->setSplitPoints(v); },
                                              {}, nullptr, true);
}

void Plate::sortSplitPoints()
{
    const int32_t a = splitAxis();
    // The order along the split axis matters: the handles, the dimensions and splitDimensionMap
    // all go by position in this list, and each dimension spans two neighbouring stops. Points at
    // the same coordinate keep their order.
    std::stable_sort(splitPoints.begin(), splitPoints.end(),
                     [a](const Vector3& p, const Vector3& q) { return a == 0 ? p.x < q.x : p.z < q.z; });
}

void Plate::removeSplitHandles()
{
    for (const auto& handle : splitHandles)
        if (handle)
            handle->setRemoved(true, false, false);
    splitHandles.clear();
}

void Plate::rebuildSplitHandles()
{
    removeSplitHandles();
    if (!splitData)
        return;
    const int32_t a = splitAxis();
    VORN::FastArray<Vector3> polygon;
    for (const Vector3& p : splitData->localOutline)
        polygon.push_back(p);
    for (const Vector3& q : splitPoints) {
        auto handle = makeShape3D();
        if (!handle->outline)
            handle->outline = std::make_shared<MultiLine>();
        std::vector<Vector3> hits;
        // Two opposite rays, square to the split axis, look for the outline on either side of the
        // point.
        const Vector3 dirs[2] = {a == 0 ? Vector3::UNIT_Z : Vector3::UNIT_X,
                                 a == 0 ? Vector3::NEGATIVE_UNIT_Z : Vector3::NEGATIVE_UNIT_X};
        for (const Vector3& d : dirs) {
            VORN::FastArray<float> found;
            if (castRayAgainstPolygonXZ(VORN::Vector2(q.x, q.z), VORN::Vector2(d.x, d.z), polygon, found, 0.0f) &&
                !found.empty()) {
                // The nearest hit on each side ends the line, so in an outline with notches it
                // stays within the part around the point. In a 6 by 3 outline from the origin with
                // axis 0, the point (2, 1) gives a line from (2, 3) to (2, 0).
                float nearest = FLT_MAX;
                for (float t : found)
                    nearest = std::min(nearest, t);
                hits.push_back(Vector3(q.x + d.x * nearest, 0, q.z + d.z * nearest));
            }
        }
        SingleLine line;
        if (hits.size() == 2) {
            line.vertices.push_back(SingleLine::Vertex(hits[0], 0));
            line.vertices.push_back(SingleLine::Vertex(hits[1], 0));
        } else {
            // Without a hit on both sides a mark of unit length along the split axis stands in.
            // Its first vertex is still the split point, the one planSplitEdit reads as the cut.
            line.vertices.push_back(SingleLine::Vertex(q, 0));
            line.vertices.push_back(SingleLine::Vertex(q + (a == 0 ? Vector3::UNIT_X : Vector3::UNIT_Z), 0));
        }
        handle->outline->addLine(line);
        handle->setCustomColour({1.0f, 0.0f, 0.0f});
        handle->setMarkedRecursive(true, false);
        handle->updateColours();
        splitHandles.push_back(handle);
    }
    for (const auto& handle : splitHandles) {
        addChild(handle);
        handle->markRenderDataDirty();
        handle->updateCollisionData();
    }
}

void Plate::releaseSplitDimensions()
{
    // The map is keyed by the addresses of the dimension items, so it is emptied before they go; a
    // later item could otherwise land on an old address and find the wrong point.
    splitDimensionMap.clear();
    if (!splitLineDimensions)
        return;
    splitLineDimensions->clear();
    splitLineDimensions->setRemoved(true, false, false);
    splitLineDimensions.reset();
}

void Plate::rebuildSplitDimensions()
{
    releaseSplitDimensions();
    if (!splitLineDimensions)
        splitLineDimensions = makeSplitDimBatch(*this);
    if (!splitLineDimensions)
        return;
    splitLineDimensions->clear();
    // Passing this test also means there is at least one split point, since handles are made one
    // for each point; the index arithmetic below needs that.
    if (splitHandles.empty() || !splitEditOutline || !splitData)
        return;
    const SplitEditBox b = splitOutlineBox(*splitData);
    if (b.empty())
        return;
    const int32_t a = splitAxis();
    const auto at = [&](float c) { return a == 0 ? Vector3(c, 0.5f, b.z0) : Vector3(b.x0, 0.5f, c); };
    // The stops are the low side of the box, the points in order and the high side, so n points
    // give n + 1 dimensions. A box from 0 to 6 with points at 2 and 4 measures 0-2, 2-4 and 4-6.
    std::vector<float> stops{a == 0 ? b.x0 : b.z0};
    for (const Vector3& p : splitPoints)
        stops.push_back(a == 0 ? p.x : p.z);
    stops.push_back(a == 0 ? b.x1 : b.z1);
    // The region holds the batch and the batch holds the handlers, so a strong reference captured
    // here would keep the region alive for good.
    const std::weak_ptr<Plate> weak = std::static_pointer_cast<Plate>(shared_from_this());
    for (size_t i = 1; i < stops.size(); ++i) {
        auto item = splitLineDimensions->createDimItem();
        item->start = at(stops[i - 1]);
        item->end = at(stops[i]);
        item->alongZ = a == 2;
        item->textHeight = 0.2f;
        item->offset = -0.1f;
        item->updateGeometry();
        // Each dimension moves the point at its far end. The last one ends at the box side and has
        // no such point, so it shares the last split point: three dimensions over two points map
        // to 0, 1, 1.
        splitDimensionMap[item.get()] = int32_t(std::min(i - 1, splitPoints.size() - 1));
        DimItem* raw = item.get();
        splitLineDimensions->addHandler(
            raw, DimItem::kDimChangedEvent,
            makeDimChangedEvent(DimItem::kDimChangedEvent, [weak, raw](float, const Vector3& dir, EventSponor*) {
                if (const auto region = weak.lock())
                    region->onSplitDimensionEdited(raw, dir);
            }));
    }
    splitLineDimensions->markRenderDataDirty();
    splitLineDimensions->updateCollisionData();
}

void Plate::onSplitDimensionEdited(const DimItem* item, const Vector3& change)
{
    const auto found = splitDimensionMap.find(item);
    if (found == splitDimensionMap.end() || !splitData)
        return;
    const size_t index = size_t(found->second);
    if (index >= splitPoints.size())
        return;
    const SplitEditBox b = splitOutlineBox(*splitData);
    // The change is added to the point as a vector, but only its part along the split axis is
    // tested against the box.
    const Vector3 p = splitPoints[index] + change;
    const int32_t a = splitAxis();
    const float c = a == 0 ? p.x : p.z;
    const float lo = a == 0 ? b.x0 : b.z0, hi = a == 0 ? b.x1 : b.z1;
    // Written as a negated range so that a NaN is refused too. A refused move changes no point,
    // and the rebuild at the end brings back the old figures. Strip widths are not tested here;
    // planSplitEdit judges them.
    if (!(c >= lo && c <= hi)) {
        consolePrint("移动后的分割线越界，请重新修改......", kConsoleError, kConsoleBlack);
    } else {
        recordSplitPointsUndo();
        splitPoints[index] = p;
        // The moved point may have passed a neighbour: of 2 and 4, moving the first by 3 gives 5
        // and 4, which must become 4 and 5 before the handles are rebuilt.
        sortSplitPoints();
        rebuildSplitHandles();
    }
    // Rebuilding destroys the dimension that called; the handler holds only its address.
    rebuildSplitDimensions();
}

void Plate::clearSplitEdit()
{
    // Drops the points, handles and both sets of dimensions. The outline shape stays, and
    // beginSplitEdit fills it again the next time.
    splitPoints.clear();
    removeSplitHandles();
    releaseSplitDimensions();
    if (splitEditDimensions) {
        splitEditDimensions->clear();
        splitEditDimensions->setRemoved(true, false, false);
        splitEditDimensions.reset();
    }
}

// ---- the split editor ------------------------------------------------------------------------

void Plate::beginSplitEdit()
{
    if (!splitData || !sceneNode())
        return;
    if (!splitEditOutline) {
        splitEditOutline = makeShape3D();
        if (!splitEditOutline->outline)
            splitEditOutline->outline = std::make_shared<MultiLine>();
        // Only the low four bits of the style are replaced; the bits above them are kept.
        splitEditOutline->lineStyle = (splitEditOutline->lineStyle & ~0xF) | 9;
        splitEditOutline->applyColourClassRenderQueue();
        splitEditOutline->setOptionBits5(false);
        splitEditOutline->setCustomColour({1.0f, 0.0f, 0.0f});
        splitEditOutline->displayMode = 1;
        addChild(splitEditOutline);
    }
    splitEditOutline->setVisible(true);
    splitEditOutline->clearOutline();
    // The outline and its dimensions are children of the region, drawn in its frame, which is
    // the split frame (the split lines are placed in it too).
    const float y = 0.0f;
    float x0 = FLT_MAX, x1 = -FLT_MAX, z0 = FLT_MAX, z1 = -FLT_MAX;
    MultiLine& outline = *splitEditOutline->outline;
    for (const Vector3& p : splitData->localOutline) {
        Vector3 w = p;
        w.y = y;
        outline.addPoint(w);
        x0 = std::min(x0, w.x), x1 = std::max(x1, w.x);
        z0 = std::min(z0, w.z), z1 = std::max(z1, w.z);
    }
    outline.closeCurrentLine(true);
    outline.currentLine = -1;
    outline.notifyListeners();
    splitEditOutline->markRenderDataDirty();
    removeSplitHandles();
    // Editing starts with no split points, so leftovers of an earlier session go first. This also
    // releases the overall dimensions, which are made anew below.
    clearSplitEdit();
    // With no outline points the limits are still inverted and there is nothing to measure.
    if (x0 > x1)
        return;
    if (!splitEditDimensions)
        splitEditDimensions = makeSplitDimBatch(*this);
    if (!splitEditDimensions)
        return;
    splitEditDimensions->clear();
    const auto add = [&](const Vector3& a, const Vector3& b, float offset) {
        auto item = splitEditDimensions->createDimItem();
        item->start = a;
        item->end = b;
        // The dimension is marked as running along Z when its Z extent is the larger one; equal
        // extents count as X.
        item->alongZ = std::fabs(b.z - a.z) > std::fabs(b.x - a.x);
        item->offset = offset;
        item->updateGeometry();
    };
    add(Vector3(x0, y, z0), Vector3(x1, y, z0), -0.2f);
    add(Vector3(x1, y, z0), Vector3(x1, y, z1), 0.2f);
    splitEditDimensions->markRenderDataDirty();
    splitEditDimensions->setVisible(true);
    splitEditDimensions->updateCollisionData();
    splitEditDimensions->updateCollisionDataEx();
}

namespace {

// The strips a finish of the split editor lays out, planned on a copy of the split data (turned a
// quarter when the split lines run along X and so cut across Z): 0 when every strip lies within
// the panel widths of the settings, -1 when one is narrower than the least panel width (or of no
// length: noLength is set), -2 when one is wider than the greatest width of the joint mode.
struct SplitEditPlan {
    // A working copy: the plan may turn it and fill it without touching the region, so
    // splitEditStatus can plan from a const method and endSplitEdit can take the result over.
    plateSplitData data;
    std::vector<PanelGroup> strips;
    int32_t status = 0;
    // Kept apart from status because -1 also covers a strip that is thin but can be laid out.
    // endSplitEdit stops on this flag alone.
    bool noLength = false;
};

SplitEditPlan planSplitEdit(const plateSplitData& split, const std::vector<std::shared_ptr<Shape3D>>& handles,
                            const plateSetting& s)
{
    SplitEditPlan plan{split, {}, 0, false};
    const float J = splitEditJoint(s, false);
    const auto firstLine = [](const std::shared_ptr<Shape3D>& handle) -> const SingleLine* {
        if (!handle || !handle->outline || handle->outline->lines.empty() ||
            handle->outline->lines.front().vertices.empty())
            return nullptr;
        return &handle->outline->lines.front();
    };
    VORN::Quaternion turn = VORN::Quaternion::IDENTITY;
    if (!handles.empty())
        if (const SingleLine* first = firstLine(handles.front()))
            if (first->vertices.size() >= 2 && std::fabs(first->vertices[0].z - first->vertices[1].z) <= 0.001f)
                turn = plan.data.rotateQuarterTurn();
    std::vector<float> cuts;
    for (const auto& handle : handles)
        if (const SingleLine* line = firstLine(handle)) {
            const auto& v = line->vertices.front();
            cuts.push_back((turn * Vector3(v.x, v.y, v.z)).x);
        }
    // Read after the possible turn, which decides which side lies across the strips.
    const float across = plan.data.extentZ;
    if (!handles.empty()) {
        // The turn can reverse the order of the cuts, so they are sorted again even though the
        // split points were in order.
        std::sort(cuts.begin(), cuts.end());
        const SplitEditBox b = splitOutlineBox(plan.data);
        float e = b.x0;
        for (float h : cuts) {
            // Each cut is the middle of a joint. With a box from 0 to 6, cuts at 2 and 4 and J =
            // 0.1, each strip starts as 2 - 0.1 = 1.9. The outer two have a joint on one side only
            // and get J / 2 back below: 1.95 + 1.9 + 1.95 plus two joints of 0.1 makes 6.
            plan.strips.push_back(splitEditStrip(across, h - e - J, J));
            e = h;
        }
        plan.strips.push_back(splitEditStrip(across, b.x1 - e - J, J));
        plan.strips.front().width += J / 2;
        if (plan.strips.size() > 1)
            plan.strips.back().width += J / 2;
    } else {
        plan.strips.push_back(splitEditStrip(across, plan.data.extentX, J));
    }
    const float widest = s.jointMode == 1 ? s.maxPanelWidthLaterPour : s.maxPanelWidthClose;
    for (PanelGroup& g : plan.strips) {
        g.updateSizeKey();
        // Two cuts closer than the joint end up here: 2 and 2.05 with J = 0.1 leave -0.05. The
        // negated test also catches NaN. No later strip is looked at, as such a plan cannot be
        // laid out.
        if (!(g.width > 0)) {
            plan.noLength = true;
            plan.status = -1;
            return plan;
        }
        // A strip's width is the smaller of its two plan sizes.
        const float width = std::min(g.width, g.length > 0 ? g.length : g.width);
        // Too narrow outranks too wide: -1 overwrites a -2 found earlier, while -2 is set only
        // when nothing else was found. The 1e-4 lets a strip of just the limit pass despite float
        // rounding.
        if (width < s.minPanelWidth - 1e-4f)
            plan.status = -1;
        else if (width > widest + 1e-4f && plan.status == 0)
            plan.status = -2;
    }
    return plan;
}

}  // namespace

int32_t Plate::splitEditStatus() const
{
    if (!splitData)
        return 0;
    // Plans on a copy and keeps only the verdict, so it can be called at any time while editing.
    return planSplitEdit(*splitData, splitHandles, *effectivePlateSetting()).status;
}

bool Plate::acceptsSplitPoint(const Vector3& point) const
{
    if (!splitData)
        return false;
    const SplitEditBox b = splitOutlineBox(*splitData);
    if (b.empty())
        return false;
    const auto S = effectivePlateSetting();
    const float J = splitEditJoint(*S, false);
    // The same tolerance as in planSplitEdit, so that the two agree on a strip of just the least
    // width.
    const float W = S->minPanelWidth - 1e-4f;
    const int32_t a = splitAxis();
    const float c = a == 0 ? point.x : point.z;
    // For a box from 0 to 6, J = 0.1 and a least width of 1.0, a point at 1.0 leaves 1.0 - 0.05 =
    // 0.95 and is refused, while one at 1.05 is accepted.
    const float lo = a == 0 ? b.x0 : b.z0, hi = a == 0 ? b.x1 : b.z1;
    // The outer panels gain half a joint, the ones between two split lines lose a whole one.
    if (c - lo - J / 2 < W || hi - c - J / 2 < W)
        return false;
    // Every existing point is tested, which needs no search for the neighbours, because those
    // farther off pass more easily. Beside a point at 2, a new one at 3 leaves 1 - 0.1 = 0.9 and
    // fails a least width of 1.0; one at 3.1 fits.
    for (const Vector3& p : splitPoints)
        if (std::fabs(c - (a == 0 ? p.x : p.z)) - J < W)
            return false;
    return true;
}

bool Plate::addSplitPoint(const Vector3& clicked)
{
    Vector3 point = clicked;
    // Rounded to a thousandth before the test, so that the x tested is the x stored: 2.34567
    // becomes 2.346.
    point.x = std::round(point.x * 1000.0f) / 1000.0f;
    if (!acceptsSplitPoint(point))
        return false;
    recordSplitPointsUndo();
    splitPoints.push_back(point);
    sortSplitPoints();
    rebuildSplitHandles();
    rebuildSplitDimensions();
    return true;
}

int32_t Plate::endSplitEdit(bool cancel)
{
    if (splitEditOutline)
        splitEditOutline->setVisible(false);
    // Cancelling drops the points and handles and leaves the split data alone, so the panels stay
    // as they were.
    if (cancel || !splitData) {
        removeSplitHandles();
        clearSplitEdit();
        return 0;
    }
    const bool withHandles = !splitHandles.empty();
    SplitEditPlan plan = planSplitEdit(*splitData, splitHandles, *effectivePlateSetting());
    // Only a strip of no length stops the finish. The other findings, -1 for narrow and -2 for
    // wide, are reported by splitEditStatus and do not block the layout here.
    if (plan.noLength) {
        consolePrint("分割线之间的距离小于板缝宽度，无法按分割线拆分", kConsoleError, kConsoleBlack);
        return -1;
    }
    UndoBase* group = nullptr;
    // The region's state is recorded after the plan has passed and before its data is overwritten,
    // so a refused finish leaves no undo step.
    recordStateUndo(group);
    // The strips go into the planned data first, because that data, turned or not, then replaces
    // the region's split data as a whole.
    plan.data.panelGroups = std::move(plan.strips);
    *splitData = std::move(plan.data);
    applySplit();
    if (withHandles)
        clearSplitEdit();
    markChildrenDirty();
    return 0;
}

void Plate::applySplit()
{
    if (splitData)
        relayout(splitData);
    splitDisplayDirty = 1;
    // The panels are asked for after the relayout, so that the ones it has laid out are marked.
    for (subPlate* panel : panels())
        panel->setMarkedAndRefresh(true);
    setVisible(true);
}

// ---- later-pour joint ----------------------------------------------------------------------------

bool Plate::updateLaterPourWidth(UndoBase*& group)
{
    const std::vector<subPlate*> list = panels();
    const auto S = effectivePlateSetting();
    // The row direction is taken from the first two panels, so at least two are needed; a single
    // panel has no joint to fit.
    if (list.size() < 2 || S->jointMode != 1)
        return false;
    const Vector3 v = getOrientation() * (list[1]->getPosition() - list[0]->getPosition());
    // The larger plan component of the step from panel to panel tells which way the row runs in
    // the model, and so which bar diameters count: those of the bars that cross the joint.
    const bool alongX = std::fabs(v.x) > std::fabs(v.z);
    const float d1 = alongX ? S->bottomBarDiameterX : S->bottomBarDiameterZ;
    const float d2 = alongX ? S->bottomBarDiameterX2 : S->bottomBarDiameterZ2;
    // The thicker of the two diameters governs the anchorage; a second diameter of 0 falls back on
    // the first.
    const float d = std::max(d1, d2 != 0 ? d2 : d1);
    const float g = anchorageFactor(S->steelGradeIndex, S->concreteGradeIndex, S->seismicBars != 0, S->seismicClassIndex);
    // With a factor of 35 and bars of 0.01 the width is 35 * 0.01 + 0.02 = 0.37.
    const float h = g * d + 0.02f;
    std::vector<Vector3> along, across;
    splitPositions(along, across, false);
    bool consistent = true;
    // An even i is the start of a panel and i - 1 the end of the one before it, so only the joints
    // are compared with h, not the panel lengths.
    for (size_t i = 2; i + 2 <= along.size(); ++i)
        if (std::fabs(along[i].x - along[i - 1].x - h) > 0.001f && i % 2 == 0)
            consistent = false;
    // Nothing is done only when both widths in the settings and every laid joint already agree
    // with h within 0.001.
    if (std::fabs(S->laterPourWidthMin - h) <= 0.001f && std::fabs(S->laterPourWidthMax - h) <= 0.001f && consistent)
        return false;
    // The region as it is goes into the group first: the step below passes through a record of
    // its own, which an undo must not stop at.
    recordStateUndo(group);
    // Worked on as a copy, so the settings in force are not altered in place.
    plateSetting T = *S;
    // A value outside 0.1995 to 0.6505 is ignored and the widths stay as they are; so is a change
    // of 0.0005 or less. groupIndex is reset only when a width really changes.
    const auto put = [&T](float value) {
        for (float* field : {&T.laterPourWidthMin, &T.laterPourWidthMax})
            if (value >= 0.1995f && value <= 0.6505f && std::fabs(*field - value) > 0.0005f) {
                *field = value;
                T.groupIndex = -1;
            }
    };
    // The region's own widths are first set off by 0.1, so that applySetting meets a difference
    // even if the settings already held h and only the laid joints were off. For h = 0.37 the
    // widths pass through 0.47; for h = 0.6 the step to 0.7 is out of range and is skipped.
    put(h + 0.1f);
    setOwnSetting(T);
    put(h);
    // Handed over as a fresh object with the caller's group, so this step and the state recorded
    // above belong to one undo.
    applySetting(std::make_shared<plateSetting>(T), group);
    return true;
}

}  // namespace zel
