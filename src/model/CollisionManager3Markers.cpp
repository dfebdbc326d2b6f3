// What point capture remembers and shows between cursor moves: the command's base point, the
// tracking points acquired by resting the cursor on them, the markers at the captured, ortho,
// base and tracking points, and the guide lines from the cursor marker to what it relates to.
#include <cmath>
#include <vector>

#include "geometry/MultiLine.h"
#include "model/CollisionManager3.h"
#include "model/ControlPoint2D.h"
#include "model/ObjectManager.h"
#include "model/ObjectRefresh.h"
#include "model/Shape3D.h"
#include "render/RenderManager.h"

namespace zel {

using VORN::Vector3;

namespace {

constexpr int32_t kCaptureGroup = 7;
constexpr int32_t kOrthoGroup = 6;

// A marker without an owner is left alone, since only the owner holds render data that has to be
// rebuilt.
void notify(ControlPointItem& m)
{
    if (m.owner)
        m.owner->markRenderDataDirty();
}

// Hands out a plain pointer while the pool keeps the item. The result is null without an object
// manager, so each caller tests it before use.
ControlPointItem* acquireMarker(int32_t group)
{
    ObjectManager* om = ObjectManager::getSingletonPtr();
    return om ? om->acquireMarkerItem(group).get() : nullptr;
}

void markGroupForRedraw(int32_t group)
{
    ObjectManager* om = ObjectManager::getSingletonPtr();
    if (!om)
        return;
    // Looking the group up with find avoids adding an empty pool for a group that has none yet.
    auto it = om->markerPools.find(group);
    if (it == om->markerPools.end() || !it->second)
        return;
    it->second->markRenderDataDirty();
    queueObjectRefresh(it->second.get());
}

// Compares addresses only and never reads through m, so it can be asked about a pointer whose item
// has already been destroyed. The search is linear over the group's items.
bool markerAlive(const ControlPointItem* m, int32_t group)
{
    ObjectManager* om = ObjectManager::getSingletonPtr();
    if (!m || !om)
        return false;
    auto it = om->markerPools.find(group);
    if (it == om->markerPools.end() || !it->second)
        return false;
    for (const auto& item : it->second->items)
        if (item.get() == m)
            return true;
    return false;
}

// Markers live in the object manager's pools, which a new or opened project empties; markers of
// a pool that is gone are forgotten rather than written to.
void forgetDeadMarkers(CollisionManager3& m)
{
    if (m.captureMarker && !markerAlive(m.captureMarker, kCaptureGroup))
        m.captureMarker = nullptr;
    if (m.orthoMarker && !markerAlive(m.orthoMarker, kOrthoGroup))
        m.orthoMarker = nullptr;
    // Erasing closes the gaps, so surviving markers move to lower slots. That is harmless because
    // updateCaptureMarkers fills slots by index and places each one anew.
    std::erase_if(m.historyMarkers, [](ControlPointItem* item) { return !markerAlive(item, kCaptureGroup); });
}

bool differs(float a, float b) { return std::fabs(a - b) > 0.001f; }

// Sets what differs; position and colour count as changed only beyond 0.001.
void placeMarker(ControlPointItem& m, const Vector3& position, const Colour3& colour, int32_t size, int32_t shape)
{
    bool changed = false;
    if (!m.position.positionEquals(position, 0.001f)) {
        m.position = position;
        changed = true;
    }
    // One channel beyond the tolerance replaces the whole colour, so small differences in the
    // other channels are taken over with it.
    if (differs(m.colour[0], colour[0]) || differs(m.colour[1], colour[1]) || differs(m.colour[2], colour[2])) {
        m.colour = colour;
        changed = true;
    }
    if (m.size != size) {
        m.size = size;
        changed = true;
    }
    if (m.flags & ControlPointItem::kRendererBit) {
        m.flags &= ~ControlPointItem::kRendererBit;
        changed = true;
    }
    if (m.shape != shape) {
        m.shape = shape;
        changed = true;
    }
    // Collecting the changes first means the owner is notified at most once per call, and not at
    // all when the marker already looks as asked.
    if (changed)
        notify(m);
}

void setMarkerColour(ControlPointItem& m, const Colour3& colour)
{
    if (differs(m.colour[0], colour[0]) || differs(m.colour[1], colour[1]) || differs(m.colour[2], colour[2])) {
        m.colour = colour;
        notify(m);
    }
}

void hideMarker(ControlPointItem& m)
{
    if (m.flags & ControlPointItem::kVisible) {
        m.flags &= ~ControlPointItem::kVisible;
        notify(m);
    }
}

// The shape of the cursor marker for a capture kind; later rules win.
int32_t markerShape(int32_t kind)
{
    int32_t shape = 0;
    if (kind & 0x1)
        shape = 1;
    if (kind & 0x2)
        shape = 0;
    if (kind & 0x4)
        shape = 4;
    if (kind & 0x8)
        shape = 7;
    if (kind & 0x10)
        shape = 9;
    if (kind & 0x40)
        shape = 14;
    if (kind & 0x70000)
        shape = (kind & 0x10000) ? 3 : 2;
    if (kind & 0x80000)
        shape = 17;
    return shape;
}

}  // namespace

void clearCaptureList(std::vector<std::unique_ptr<CollisionManager3::CaptureRecord>>& list) { list.clear(); }

// Starts tracking afresh from p: acquired points belong to the previous base point and are
// dropped. The markers are updated last because they are derived from both the base point and the
// history.
void CollisionManager3::setCapturePoint(const VORN::Vector3& p)
{
    basePoint = std::make_unique<CaptureRecord>();
    basePoint->point = p;
    clearCaptureList(captureHistory);
    dwellPending = false;
    updateCaptureMarkers();
}

void CollisionManager3::resetCapture()
{
    basePoint.reset();
    clearCaptureList(captureHistory);
    dwellPending = false;
    updateCaptureMarkers();
}

void CollisionManager3::trackingDwellStep()
{
    if (!dwellPending)
        return;
    if (captureHistory.empty()) {
        dwellPending = false;
        return;
    }
    CaptureRecord& last = *captureHistory.back();
    // While the time has not passed, dwellPending stays set and a later call tests again. With
    // last.time 10.0, a clock of 10.4 waits and 10.6 acts.
    if (clock - last.time > 0.5f) {
        // Resting on a point acquires it; resting on an acquired point again releases it.
        if (last.active) {
            captureHistory.pop_back();
        } else {
            last.active = true;
            last.time = 0;
        }
        updateCaptureMarkers();
        // Clearing the flag makes one rest toggle the point once; otherwise later calls could go
        // on toggling it.
        dwellPending = false;
    }
}

// Matches historyMarkers to the current state by slot: the base point takes slot 0 if there is
// one, then active records follow in order. k counts the slots in use. With a base point and two
// active records k ends at 3, so a fourth marker is hidden and dropped.
void CollisionManager3::updateCaptureMarkers()
{
    forgetDeadMarkers(*this);
    size_t k = 0;
    if (basePoint) {
        if (historyMarkers.empty())
            if (ControlPointItem* m = acquireMarker(kCaptureGroup))
                historyMarkers.push_back(m);
        // If no marker could be acquired, k stays 0 and the tracking points start at slot 0
        // instead.
        if (!historyMarkers.empty()) {
            placeMarker(*historyMarkers[0], basePoint->point, {0.0f, 0.7f, 0.7f}, 5, 8);
            k = 1;
        }
    }
    for (const auto& record : captureHistory) {
        if (!record->active)
            continue;
        // k never exceeds the list's size, so adding one marker is always enough to make slot k
        // valid.
        if (historyMarkers.size() <= k) {
            ControlPointItem* m = acquireMarker(kCaptureGroup);
            if (!m)
                break;
            historyMarkers.push_back(m);
        }
        placeMarker(*historyMarkers[k], record->point, {0.0f, 0.3f, 0.7f}, 5, 8);
        ++k;
    }
    if (k == 0 && !historyMarkers.empty())
        requestRedraw();
    // Surplus markers must be hidden before the list is cut, because the resize forgets the
    // pointers needed to reach them.
    for (size_t i = k; i < historyMarkers.size(); ++i)
        hideMarker(*historyMarkers[i]);
    markGroupForRedraw(kCaptureGroup);
    if (k < historyMarkers.size())
        historyMarkers.resize(k);
}

// Removes the markers of the current capture only; the base point and tracking markers stay. Each
// marker is hidden before its pointer is dropped.
void CollisionManager3::clearHighlights()
{
    forgetDeadMarkers(*this);
    if (captureMarker) {
        hideMarker(*captureMarker);
        markGroupForRedraw(kCaptureGroup);
        captureMarker = nullptr;
    }
    if (orthoMarker) {
        hideMarker(*orthoMarker);
        markGroupForRedraw(kOrthoGroup);
        orthoMarker = nullptr;
    }
}

// Shows one capture result: the cursor marker, the ortho marker when kind has 0x800, and guide
// lines rebuilt from scratch. A kind of 0 means nothing was captured and takes everything but the
// base and tracking markers off the screen.
void CollisionManager3::showCaptureResult(const CaptureRecord& r)
{
    forgetDeadMarkers(*this);
    if (r.kind == 0) {
        clearHighlights();
        if (guideLines)
            guideLines->setVisible(false);
        return;
    }
    if (captureMarker)
        markGroupForRedraw(kCaptureGroup);
    else
        captureMarker = acquireMarker(kCaptureGroup);
    // Under 0x800 the cursor marker sits at the unconstrained point, and r.point is shown by the
    // ortho marker instead.
    const Vector3 m = (r.kind & 0x800) ? r.unconstrainedPoint : r.point;
    if (captureMarker)
        placeMarker(*captureMarker, m, {0.5f, 0.0f, 0.0f}, 8, markerShape(r.kind));

    if (r.kind & 0x800) {
        if (orthoMarker)
            markGroupForRedraw(kOrthoGroup);
        else
            orthoMarker = acquireMarker(kOrthoGroup);
        if (orthoMarker) {
            placeMarker(*orthoMarker, r.point, {0.5f, 0.0f, 0.0f}, 4, 6);
            Colour3 axis{0.5f, 0.0f, 0.0f};
            if (r.kind & 0x100000)
                axis = {1.0f, 0.0f, 0.0f};
            if (r.kind & 0x200000)
                axis = {0.0f, 0.0f, 1.0f};
            if (r.kind & 0x400000)
                axis = {0.0f, 1.0f, 0.0f};
            // Has to follow placeMarker, which sets the default colour. If several axis bits are
            // set, the last one tested decides.
            setMarkerColour(*orthoMarker, axis);
        }
    }

    // The second primitive matters only when kind has 0x8 and secondKind names one of its ends.
    const bool towardsSecond = (r.kind & 0x8) && (r.secondKind & 0x300);
    if (!((r.kind & 0xB00) || towardsSecond || basePoint)) {
        if (guideLines)
            guideLines->setVisible(false);
        return;
    }
    if (!guideLines) {
        // Called so that guideLines exists before it is dereferenced below; the zero-length
        // segment from m to m is cleared again before the real pieces are added.
        showPickedSegment(true, m, m);
    }
    Shape3D& line = *guideLines;
    line.setVisible(true);
    // The low four bits and the next four are separate settings, each followed by its own update
    // only when it changes. A style of 0x23 becomes 0x26 here and 0x16 in the next step.
    if ((line.lineStyle & 0xF) != 6) {
        line.lineStyle = (line.lineStyle & ~0xF) | 6;
        line.applyColourClassRenderQueue();
    }
    if ((line.lineStyle & 0xF0) != 0x10) {
        line.lineStyle = (line.lineStyle & ~0xF0) | 0x10;
        line.updateMaterials();
    }
    line.setCustomColour({0.5f, 0.0f, 0.5f});
    MultiLine& out = *line.outline;
    out.clear();
    auto segment = [&](const Vector3& a, const Vector3& b) {
        SingleLine piece;
        piece.addPoint(a);
        piece.addPoint(b);
        out.addLine(piece);
    };
    // 0x100 selects point 0 and 0x200 alone point 1; with both set, point 0 wins. The primitive
    // may be absent, in which case this line is left out.
    if ((r.kind & 0x300) && !r.primitives.empty() && r.primitives[0])
        segment(m, r.primitives[0]->points[(r.kind & 0x100) ? 0 : 1]);
    if (towardsSecond && r.primitives.size() > 1 && r.primitives[1])
        segment(m, r.primitives[1]->points[(r.secondKind & 0x100) ? 0 : 1]);
    if (basePoint)
        segment(m, basePoint->point);
    if (r.kind & 0x800)
        segment(r.point, r.unconstrainedPoint);
    // Listeners are told once, after all pieces are in, so they do not see a half-built outline.
    out.notifyListeners();
    queueObjectRefresh(&line);
}

}  // namespace zel
