// Built-in items of a beam (openings and embedded items through its web or its height): the fit
// and overlap test, the markers that make them pickable, the control-point edits through the
// markers, the dimension drags of items and lifting rings, renaming through the label and the
// rows of pull-mould holes.
#include <algorithm>
#include <cmath>

#include "beam/Beam2.h"
#include "beam/Beam2BarSteps.h"
#include "beam/beamSetting2.h"
#include "catalogue/BeamBuildInProperty.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/PropertyLookups.h"
#include "layout/VirtualObjectView.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "wall/WallBuildIn_base.h"

namespace zel {

namespace {

// Clearance kept on each side of a new item. It is just under 0.01, so a gap of exactly 0.01 still
// passes despite float rounding.
constexpr float kFit = 0.0099f;

std::shared_ptr<WallBuildIn_base> makeItem(float x, float y, const std::string& name, bool vertical)
{
    auto item = std::make_shared<WallBuildIn_base>(VORN::Vector2(x, y), uint8_t(1), name);
    item->reservedFlag = vertical ? 1 : 0;
    return item;
}

// Compares x and y only, and boxes that merely touch count as overlapping.
bool overlaps(const Beam2::LocalBox& a, const Beam2::LocalBox& b)
{
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}

// The in-plane part (local x and y) of a world movement, as a local vector.
VORN::Vector3 inPlane(const Beam2& beam, const VORN::Vector3& worldMove)
{
    VORN::Vector3 local = beam.getOrientation().UnitInverse() * worldMove;
    local.z = 0.0f;
    return local;
}

}  // namespace

// A beam item keeps its kind value in the front-face byte and its vertical flag in the reserved
// byte of the shared item record.
bool Beam2::isVerticalBuiltIn(const WallBuildIn_base& item) { return item.reservedFlag != 0; }

Beam2::LocalBox Beam2::builtInLocalBox(const BeamBuildInProperty& property) const
{
    LocalBox box;
    box.max.z = width * 0.5f;
    if (property.type < 0 || property.type > 2)
        return box;
    const float a = property.halfSize_x, b = property.type == 1 ? property.halfSize_y : property.halfSize_x;
    box.min = VORN::Vector3(-a, -b, -width * 0.5f);
    box.max = VORN::Vector3(a, b, width * 0.5f);
    return box;
}

// Moves the local box to the item's place in the beam. An item whose name is not found gives a
// default box that ignores its position.
Beam2::LocalBox Beam2::builtInBox(const WallBuildIn_base& item) const
{
    const std::shared_ptr<BeamBuildInProperty> property = getBeamBuildInProperty(item.name);
    if (!property)
        return {};
    LocalBox box = builtInLocalBox(*property);
    box.min.x += item.position.x;
    box.max.x += item.position.x;
    // For an upright item position.y is measured across the beam, so it shifts the z range instead
    // of y: position.y 0.1 with r 0.05 gives z from 0.05 to 0.15.
    if (isVerticalBuiltIn(item) && property->type == 2) {
        const float r = property->halfSize_x;
        const float top = box.max.z;
        box.min.y = 0.0f;
        box.max.y = top;
        box.min.z = item.position.y - r;
        box.max.z = item.position.y + r;
    } else {
        box.min.y += item.position.y;
        box.max.y += item.position.y;
    }
    return box;
}

// Adds an item only if its name is known, it fits the beam and it keeps clear of the others. A
// refusal changes nothing. Markers are not rebuilt here, so until rebuildBuiltInMarkers runs the
// new item has no marker.
bool Beam2::tryAddBuiltIn(float x, float y, const std::string& propertyName, bool vertical)
{
    const std::shared_ptr<BeamBuildInProperty> property = getBeamBuildInProperty(propertyName);
    if (!property)
        return false;
    LocalBox box = builtInLocalBox(*property);
    box.min.x += x, box.max.x += x, box.min.y += y, box.max.y += y;
    // On a beam of length 4 an item of half size 0.05 passes at x = 1.94 (1.99 + 0.0099 is under
    // 2) and fails at 1.945.
    if (box.min.x - kFit < -length * 0.5f || box.max.x + kFit > length * 0.5f)
        return false;
    // The y of a vertical item runs across the width from the beam's axis, that of other items
    // upwards from the bottom at 0.
    const float low = vertical ? -width * 0.5f : 0.0f, high = vertical ? width * 0.5f : precastHeight;
    if (box.min.y - kFit < low || box.max.y + kFit > high)
        return false;
    // Only the new box grows, so the clearance between two items is counted once, not twice.
    LocalBox grown = box;
    grown.min.x -= kFit, grown.max.x += kFit, grown.min.y -= kFit, grown.max.y += kFit;
    for (const auto& item : builtIns)
        if (item && !item->removed && overlaps(grown, builtInBox(*item)))
            return false;
    builtIns.push_back(makeItem(x, y, propertyName, vertical));
    dirtyBuiltIns = dirtyDimensions = 1;
    return true;
}

// Keeps builtInMarkers parallel to builtIns: slot i belongs to item i and stays null when that
// item is null or its property is not found. The control-point handlers find items through this
// index. A marked beam carries no markers at all.
void Beam2::rebuildBuiltInMarkers()
{
    // The child is removed while the slot still owns it; resetting first would leave no pointer to
    // remove it by.
    auto destroy = [this](std::shared_ptr<BaseObject>& marker) {
        if (marker)
            removeChild(marker.get(), false);
        marker.reset();
    };
    if (isMarked()) {
        for (auto& marker : builtInMarkers)
            destroy(marker);
        builtInMarkers.clear();
        return;
    }
    // Surplus markers are removed before the resize, which would drop the pointers without taking
    // the views off the beam.
    for (size_t i = builtIns.size(); i < builtInMarkers.size(); ++i)
        destroy(builtInMarkers[i]);
    builtInMarkers.resize(builtIns.size());
    for (size_t i = 0; i < builtIns.size(); ++i) {
        const auto& item = builtIns[i];
        const std::shared_ptr<BeamBuildInProperty> property = item ? getBeamBuildInProperty(item->name) : nullptr;
        if (!property) {
            destroy(builtInMarkers[i]);
            continue;
        }
        LocalBox box = builtInBox(*item);
        const bool upright = property->type == 2 && isVerticalBuiltIn(*item);
        // builtInBox gives an upright item half the beam's width as its upper y; the marker runs
        // up to precastHeight instead.
        if (upright)
            box.max.y = precastHeight;
        const VORN::Vector3 centre = (box.min + box.max) * 0.5f;
        // The extra 0.01 makes the marker slightly larger than the item's box.
        VORN::Vector3 size = box.max - box.min + VORN::Vector3(0.01f, 0.01f, 0.01f);
        VORN::Quaternion turn = VORN::Quaternion::IDENTITY;
        const bool round = property->type == 0 || property->type == 2;
        // The cylinder's axis is its local y, which suits upright items. For the others a quarter
        // turn about X lays it along z, and since the scale acts before the turn, y and z swap:
        // (0.11, 0.11, 0.31) becomes (0.11, 0.31, 0.11).
        if (round && !upright) {
            turn.FromAngleAxis(VORN::Radian(float(M_PI / 2)), VORN::Vector3::UNIT_X);
            std::swap(size.y, size.z);
        }
        const int32_t shape = round ? VirtualObjectView::kUnitCylinder : VirtualObjectView::kUnitBox;
        auto view = std::dynamic_pointer_cast<VirtualObjectView>(builtInMarkers[i]);
        // An existing view is reused, so its pointer stays the same across rebuilds.
        if (!view) {
            view = std::make_shared<VirtualObjectView>();
            addChild(view);
            builtInMarkers[i] = view;
        }
        view->shape = shape;
        view->setScale(size);
        view->setPosition(centre, false, false);  // a child of the beam: in its frame
        view->setOrientation(turn, false);
        view->colourFlags = 1;
        view->setCustomColour({0, 0, 1});
        view->setSecondCustomColour({0, 1, 0});
    }
}

// Returns the index shared by marker and item, or -1 for null or a foreign object. The shorter
// length limits the search because the lists can differ until the next rebuild.
int Beam2::builtInOfMarker(const BaseObject* marker) const
{
    const size_t n = std::min(builtInMarkers.size(), builtIns.size());
    for (size_t i = 0; i < n; ++i)
        if (marker && builtInMarkers[i].get() == marker)
            return int(i);
    return -1;
}

// Lets a marker slide only in the beam's x-y plane: the z part of the move is dropped, the marker
// is put back on that plane and the item follows by the same local amount. A local move of (0.2,
// 0.1, 0.05) becomes (0.2, 0.1, 0).
bool Beam2::onControlPointMoved(BaseObject* origin, BaseObject* child, const VORN::Vector3& old)
{
    BaseObject* marker = builtInOfMarker(origin) >= 0 ? origin : child;
    const int i = builtInOfMarker(marker);
    if (i < 0)
        return true;
    WallBuildIn_base& item = *builtIns[size_t(i)];
    if (!getBeamBuildInProperty(item.name))
        return true;
    const VORN::Vector3 move = inPlane(*this, marker->getPosition() - old);
    marker->setPosition(old + getOrientation() * move, true, false);
    item.position.x += move.x;
    item.position.y += move.y;
    return true;
}

// Item and marker are erased at the same index, found before either list changes, so the later
// pairs stay matched.
bool Beam2::onControlPointDeleted(BaseObject* origin, BaseObject* child, bool)
{
    BaseObject* marker = builtInOfMarker(origin) >= 0 ? origin : child;
    const int i = builtInOfMarker(marker);
    if (i < 0)
        return true;
    builtIns.erase(builtIns.begin() + i);
    removeChild(builtInMarkers[size_t(i)].get(), false);
    builtInMarkers.erase(builtInMarkers.begin() + i);
    dirtyBuiltIns = dirtyDimensions = 1;
    return true;
}

// Turns a copied marker into a copied item: the new item sits at the source's position plus the
// in-plane offset between both markers. No fit or overlap test is made. The second value of the
// answer is 1 only when a copy was added.
HookAnswer Beam2::applyControlPointEdit(BaseObject* a, BaseObject* b, BaseObject* child)
{
    BaseObject* marker = builtInOfMarker(a) >= 0 ? a : child;
    // If a is the known marker, b is the added object; otherwise child is the known one and a is
    // the added one.
    BaseObject* added = marker == a ? b : a;
    const int i = builtInOfMarker(marker);
    if (i < 0 || !added)
        return {true, 0};
    const WallBuildIn_base& item = *builtIns[size_t(i)];
    if (!getBeamBuildInProperty(item.name))
        return {true, 0};
    const VORN::Vector3 move = inPlane(*this, added->getPosition() - marker->getPosition());
    auto copy = makeItem(item.position.x + move.x, item.position.y + move.y, item.name, isVerticalBuiltIn(item));
    // makeItem passes a fixed 1, so the source's kind has to be carried over here.
    copy->onFrontFace = item.onFrontFace;
    builtIns.push_back(copy);
    added->setPosition(marker->getPosition() + getOrientation() * move, false, false);
    // The added object itself becomes the copy's marker. Appending to both lists keeps the indices
    // paired only if they had equal lengths before.
    builtInMarkers.push_back(added->shared_from_this());
    dirtyBuiltIns = dirtyDimensions = 1;
    return {true, 1};
}

HookAnswer Beam2::queryControlPoint(BaseObject* object, BaseObject* child)
{
    BaseObject* marker = builtInOfMarker(object) >= 0 ? object : child;
    // The index test comes first because it also rules out a null marker before getTypeFlag is
    // called.
    if (builtInOfMarker(marker) >= 0 && marker->getTypeFlag() == VirtualObjectView::kTypeFlag)
        return {true, 0};
    return {true, 1};
}

// Called from the dimensions made in updateDimensions, with variant 2 for the plan and 1 for the
// elevation. The larger component of direction picks the axis; a tie goes to position.y.
void Beam2::onBuiltInDimensionDragged(int variant, int index, float distance, const VORN::Vector2& direction,
                                      float x0, float x1, float z0, float z1)
{
    if (index < 0 || size_t(index) >= builtIns.size() || !builtIns[size_t(index)])
        return;
    UndoBase* group = nullptr;
    BeamChangeFlags flags{};
    flags[2] = 1;
    applySettingChanges(group, flags);
    WallBuildIn_base& item = *builtIns[size_t(index)];
    const float dx = direction.x, dz = direction.y;
    if (std::fabs(dx) > std::fabs(dz)) {
        // The side of the limit on which the item lies gives the sign. With x0 = 0, x1 = 1 and
        // direction.x = 1 the limit is 0, so an item at 1 moves by +distance and one at 0 by
        // -distance.
        item.position.x += item.position.x > (x0 + x1 - dx) / 2 ? distance : -distance;
    } else {
        // The elevation batch is turned so that its z points down the beam, hence the minus sign.
        // The plan variant takes the opposite choice.
        const bool above = item.position.y > -(z0 + z1 - dz) / 2;
        const bool grow = variant == 2 ? !above : above;
        item.position.y += grow ? distance : -distance;
    }
    dirtyBuiltIns = dirtyDimensions = 1;
    rebuildBuiltInMarkers();
}

// Moves a ring along x only. A drag mainly along the other axis leaves the offset as it was, yet
// still sets manualRingLayout.
void Beam2::onRingDimensionDragged(int index, float distance, const VORN::Vector2& direction, float x0, float x1,
                                   float, float)
{
    if (!liftingRings)
        return;
    // The list shares ownership, so the ring reference stays valid through applySettingChanges
    // even if that call replaces the batch's bars.
    const std::vector<std::shared_ptr<RebarData>> rings = liftingRings->copyRebarList(false);
    if (index < 0 || size_t(index) >= rings.size())
        return;
    RebarData& ring = *rings[size_t(index)];
    VORN::Vector3 offset = ring.offset;
    if (std::fabs(direction.x) > std::fabs(direction.y))
        offset.x += offset.x > (x0 + x1 - direction.x) / 2 ? distance : -distance;
    UndoBase* group = nullptr;
    BeamChangeFlags flags{};
    flags[8] = 1;
    applySettingChanges(group, flags);
    manualRingLayout = true;
    ring.setOffset(offset);
    dirtyDimensions = 1;
}

// Returns true only if the item took the new name. The same or an unknown name just marks the
// label for refresh. renamingBuiltIn turns away nested calls and is cleared on the one path out.
bool Beam2::onBuiltInNameEdited(int index, const std::string& text)
{
    if (renamingBuiltIn || index < 0 || size_t(index) >= builtIns.size() || !builtIns[size_t(index)])
        return false;
    renamingBuiltIn = true;
    WallBuildIn_base& item = *builtIns[size_t(index)];
    const std::shared_ptr<BeamBuildInProperty> next = getBeamBuildInProperty(text);
    bool renamed = false;
    if (text != item.name && next) {
        // position.y changes meaning between upright (across the width) and other items (up the
        // height), so the old value cannot be kept: it becomes mid-height, 0.3 for a precastHeight
        // of 0.6, or the beam's axis at 0.
        if (isVerticalBuiltIn(item)) {
            const std::shared_ptr<BeamBuildInProperty> before = getBeamBuildInProperty(item.name);
            const bool wasUpright = before && before->type == 2;
            if (wasUpright && next->type != 2)
                item.position.y = precastHeight * 0.5f;
            else if (!wasUpright && next->type == 2)
                item.position.y = 0.0f;
        }
        UndoBase* group = nullptr;
        BeamChangeFlags flags{};
        flags[2] = 1;
        applySettingChanges(group, flags);
        item.name = text;
        dirtyBuiltIns = dirtyDimensions = 1;
        rebuildBuiltInMarkers();
        renamed = true;
    } else {
        labelDirty = 1;  // the label shows the item's name again
    }
    renamingBuiltIn = false;
    return renamed;
}

// Returns the names to suggest. A single match that equals the input apart from ASCII case needs
// no suggestion: if the search finds only "Ring", "ring" gives an empty list and "rin" gives
// "Ring". Other bytes, such as those of UTF-8 characters, are compared unchanged.
std::vector<std::string> Beam2::validateBuiltInNameInput(const std::string& text) const
{
    std::vector<std::string> matches = getPropertyLibrary(kPropertyBeamBuildIn).findNamesContaining(text);
    if (matches.size() == 1) {
        auto fold = [](std::string s) {
            for (char& c : s)
                if (c >= 'A' && c <= 'Z')
                    c = char(c - 'A' + 'a');
            return s;
        };
        if (fold(matches[0]) == fold(text))
            matches.clear();
    }
    return matches;
}

// Replaces the type 2 items, upright ones included, with a fresh grid of rows and stations. A
// disabled layout still removes them.
void Beam2::addPullMouldHoles(const PullMouldLayout& layout)
{
    const size_t before = builtIns.size();
    std::erase_if(builtIns, [](const std::shared_ptr<WallBuildIn_base>& item) {
        if (!item)
            return false;
        const auto property = getBeamBuildInProperty(item->name);
        return property && property->type == 2;
    });
    // Flagged here already, because the returns below may end the call with items removed and none
    // added.
    if (builtIns.size() != before)
        dirtyBuiltIns = dirtyDimensions = 1;
    if (!layout.enabled)
        return;
    const float hp = resolveAutoDrawingValue() - setting->mOnsite_Height_Edge;
    // Rows in the order they give way on a low beam: top, bottom, middle.
    std::vector<float> rows;
    if (layout.rowMask & 1)
        rows.push_back(hp - layout.mPullMouldDisTop);
    if (layout.rowMask & 4)
        rows.push_back(layout.mPullMouldDisBottom);
    if (layout.rowMask & 2)
        rows.push_back(hp * 0.5f);
    // With hp 0.4, a threshold of 0.5 and a count of 1, three rows shrink to the top one. A count
    // of 0 leaves no row, and a negative count sets no limit.
    if (layout.useThresholds && hp < layout.beamHeightThreshold && layout.count >= 0 &&
        rows.size() > size_t(layout.count))
        rows.resize(size_t(layout.count));
    if (rows.empty())
        return;
    // A spacing of nothing would never reach the span's end.
    if (!usableSpacing(*this, layout.mPullMouldSpan, "拉模孔"))
        return;
    for (const BeamSpan& span : spans) {
        const float end = span.endX - layout.mPullMouldDisXY;
        std::vector<float> stations;
        for (int g = 0;; ++g) {
            // Stations are start plus a multiple of the spacing, capped at the end. A span from -2
            // to 2 with distance 0.3 and spacing 1 gives -1.7, -0.7, 0.3, 1.3 and 1.7.
            const float x = std::min(span.startX + layout.mPullMouldDisXY + float(g) * layout.mPullMouldSpan, end);
            stations.push_back(x);
            // The tolerance keeps rounding from adding a second hole almost on top of the last
            // one.
            if (x >= end - 0.001f)
                break;
        }
        // A short last gap drops the station before the end: with a threshold of 0.5, the 1.3
        // above goes and 1.7 stays. More than two stations are required so that the first one is
        // kept.
        if (layout.useThresholds && stations.size() > 2 &&
            stations.back() - stations[stations.size() - 2] < layout.spanThreshold)
            stations.erase(stations.end() - 2);
        for (float x : stations)
            for (float y : rows)
                builtIns.push_back(makeItem(x, y, layout.propertyName, false));
    }
    dirtyBuiltIns = dirtyDimensions = 1;
}

// Hands out the beam's own items, not copies, so changes to them reach the beam. Items flagged as
// removed are included.
std::vector<std::shared_ptr<WallBuildIn_base>> Beam2::builtInsNamed(const std::string& name) const
{
    std::vector<std::shared_ptr<WallBuildIn_base>> out;
    for (const auto& item : builtIns)
        if (item && item->name == name)
            out.push_back(item);
    return out;
}

}  // namespace zel
