// The shape and extent of a floor layer for the world outside: the world plan lines of its slab
// panels and wall parts, the bounds of its content and of what is shown, and the gallery view
// that lays its prefabricated walls out side by side.
#include "floor/FloorLayer.h"

#include <algorithm>
#include <cfloat>

#include "floor/ObjectNames.h"
#include "floor/PanelPlanLines.h"
#include "foundation/NaturalOrder.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "recognition/StrReferenceGraph.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "wall/Wall_prefab3D.h"

namespace zel {

namespace {

// Maps a local point to the world in a fixed order: scale, then rotate, then move. With scale (2,
// 1, 1), no rotation and position (5, 0, 0), the point (1, 0, 0) becomes (7, 0, 0). Moving before
// scaling would stretch the position as well.
struct WorldMap {
    VORN::Vector3 position, scale;
    VORN::Quaternion orientation;
    void apply(SingleLine& line) const
    {
        // Changes the vertices of the given line in place, so callers pass a copy and never a line
        // that still belongs to a panel.
        for (SingleLine::Vertex& v : line.vertices)
            v.setPosition(orientation * (scale * v.position()) + position);
        // The vertices have just moved, so arc data worked out from their earlier positions no
        // longer fits them.
        line.markArcsStale();
    }
    VORN::Vector3 apply(const VORN::Vector3& p) const { return orientation * (scale * p) + position; }
};

WorldMap worldMapOf(const BaseObject& object)
{
    WorldMap m;
    object.worldTransform(m.position, m.orientation, m.scale);
    return m;
}

// Extremes of the recognised outline points of the results of kinds 4, 3, 2 and 1; each extreme
// starts at the far end of the float range, so no points give an inverted box.
VORN::Aabb recognisedExtent(const BPCSearch& search)
{
    VORN::Vector3 lo(FLT_MAX, FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    // The order of the kinds has no effect on the extremes. A kind without an entry is skipped
    // through find, which also works on a const search where operator[] would not.
    for (int kind : {4, 3, 2, 1}) {
        auto it = search.results.find(kind);
        if (it == search.results.end())
            continue;
        for (const auto& result : it->second) {
            if (!result)
                continue;
            for (const VORN::Vector3& p : result->recognisedOutline) {
                // Floor and ceil work per component, so the corners of the box may come from
                // different points. With x running from 2 to 10, the box below gets centre 6 and
                // half size 4.
                lo.makeFloor(p);
                hi.makeCeil(p);
            }
        }
    }
    // Halves first, so that the inverted extremes of an empty search stay finite (minimum
    // +FLT_MAX, maximum -FLT_MAX) instead of overflowing.
    return VORN::Aabb(lo * 0.5f + hi * 0.5f, hi * 0.5f - lo * 0.5f);
}

// A mask with every bit set except 0x00200000; the bounds functions below pass it on when they
// gather the extent of objects.
constexpr uint32_t kAllButDimensions = 0xffdfffff;

}  // namespace

// Works in two passes over the same panels: the first picks each panel's outline and counts lines,
// the second copies the lines into the lists in world coordinates. The tests for empty lines and
// for the kinds must agree in both passes, or the reserved sizes no longer fit.
void FloorLayer::collectPanelDrawingLines(PanelPlanLines& out) const
{
    // The panels first, with the lines each list will take, so that the lists are made at their
    // size (the joint lines of TC panels aside) instead of grown and moved line by line.
    struct Panel {
        // Plain pointers that own nothing: the floor's panels must stay in place between the two
        // passes.
        const subPlate* panel;
        const MultiLine* outline;
        bool nonStandard;
    };
    std::vector<Panel> panels;
    size_t standard = 0, nonStandardCount = 0, cableBoxes = 0, waterStops = 0;
    for (const auto& plate : liveChildrenOfType(*this, Plate::kTypeFlag)) {
        for (const auto& child : liveChildrenOfType(*plate, subPlate::kTypeFlag)) {
            const auto* panel = dynamic_cast<const subPlate*>(child.get());
            if (!panel)
                continue;
            // An edited outline replaces the base outline as a whole; the two are never mixed. The
            // reference binds to the panel's own member, so its address can be kept for the second
            // pass.
            const MultiLine& outline = panel->editedOutline.lines.empty() ? panel->baseOutline : panel->editedOutline;
            if (outline.lines.empty())
                continue;
            const bool nonStandard = panel->isNonStandardWidth();
            panels.push_back({panel, &outline, nonStandard});
            if (!outline.lines.front().vertices.empty())
                ++(nonStandard ? nonStandardCount : standard);
            // The lines after the first lie within the panel and are sorted by kind. Holes, kinds
            // 1 and 2, are left uncounted because they go into a map of lists and not into one of
            // the reserved lists.
            for (size_t i = 1; i < outline.lines.size(); ++i) {
                const SingleLine& line = outline.lines[i];
                if (!line.vertices.empty()) {
                    cableBoxes += line.kind == 3;
                    waterStops += line.kind == 4;
                }
            }
        }
    }
    // The current size is added because reserve takes a total, and the caller may hand over lists
    // that already hold lines.
    out.standardOutlines.reserve(out.standardOutlines.size() + standard);
    out.nonStandardOutlines.reserve(out.nonStandardOutlines.size() + nonStandardCount);
    out.cableBoxLines.reserve(out.cableBoxLines.size() + cableBoxes);
    out.waterStopLines.reserve(out.waterStopLines.size() + waterStops);
    // Holes of non-standard panels are keyed after the standard list (one running number over
    // both lists), which is only known at the end.
    std::vector<std::pair<size_t, SingleLine>> nonStandardHoles;
    for (const Panel& entry : panels) {
        const subPlate* panel = entry.panel;
        const MultiLine& outline = *entry.outline;
        const WorldMap world = worldMapOf(*panel);
        const bool nonStandard = entry.nonStandard;
        SingleLineList& target = nonStandard ? out.nonStandardOutlines : out.standardOutlines;
        // Copies first and transforms the copy, so the panel keeps its lines in local coordinates.
        auto append = [&](SingleLineList& list, const SingleLine& line) {
            list.push_back(line);
            world.apply(list.back());
        };
        // Joint lines go in ahead of the outline. The outline is then the newest entry of its
        // list, which the hole keys below rely on when they take the size less one.
        if (panel->effectivePlateSetting()->slabType == 2) {
            std::vector<VORN::Vector3> joints;
            panel->tcModuleJointLines(joints, false);
            // Points are read in pairs, one joint per pair. The k + 1 test drops an unpaired last
            // point: five points give two joints.
            for (size_t k = 0; k + 1 < joints.size(); k += 2) {
                SingleLine joint;
                joint.addPoint(joints[k]);
                joint.addPoint(joints[k + 1]);
                append(target, joint);
            }
        }
        if (!outline.lines.front().vertices.empty())
            append(target, outline.lines.front());
        for (size_t i = 1; i < outline.lines.size(); ++i) {
            const SingleLine& line = outline.lines[i];
            if (line.vertices.empty())
                continue;
            switch (line.kind) {
            case 1:
            case 2:
                if (nonStandard) {
                    // Remembers how long the non-standard list is now, which is the outline's
                    // index plus one. The final key has to wait until the standard list has its
                    // full length.
                    nonStandardHoles.push_back({out.nonStandardOutlines.size(), line});
                    world.apply(nonStandardHoles.back().second);
                }
                else {
                    // The key is the index of the outline just appended: with three lines in the
                    // standard list, the hole is filed under 2.
                    append(out.holes[int(out.standardOutlines.size()) - 1], line);
                }
                break;
            case 3:
                // The label falls back to a fixed text when the line has no refName. Kind 4 below
                // does the same with refName2, so the two kinds read different fields.
                out.cableBoxLines.push_back({line, line.refName.empty() ? std::string("XH") : line.refName});
                world.apply(out.cableBoxLines.back().line);
                break;
            case 4:
                out.waterStopLines.push_back({line, line.refName2.empty() ? std::string("ZSJ") : line.refName2});
                world.apply(out.waterStopLines.back().line);
                break;
            default: break;
            }
        }
    }
    // Both lists are complete here, so the running number can be formed. With 5 standard lines and
    // a hole noted at count 2, the key is 5 + 2 - 1 = 6, the second non-standard line.
    for (auto& [count, line] : nonStandardHoles)
        out.holes[int(out.standardOutlines.size() + count) - 1].push_back(std::move(line));
}

// The same collection with every list grown line by line: the reference the one above must match.
void collectPanelDrawingLinesGrowing(const FloorLayer& floor, PanelPlanLines& out)
{
    // Holes of non-standard panels are keyed after the standard list (one running number over
    // both lists), which is only known at the end.
    std::vector<std::pair<size_t, SingleLine>> nonStandardHoles;
    // Walks plates and panels in the same order as the two-pass version, which the match depends
    // on: list positions and hole keys both follow from that order. A change to the rules of one
    // function has to be made in the other.
    for (const auto& plate : liveChildrenOfType(floor, Plate::kTypeFlag)) {
        for (const auto& child : liveChildrenOfType(*plate, subPlate::kTypeFlag)) {
            const auto* panel = dynamic_cast<const subPlate*>(child.get());
            if (!panel)
                continue;
            const MultiLine& outline = panel->editedOutline.lines.empty() ? panel->baseOutline : panel->editedOutline;
            if (outline.lines.empty())
                continue;
            const WorldMap world = worldMapOf(*panel);
            const bool nonStandard = panel->isNonStandardWidth();
            // Refers to the list itself and not to an element, so it stays valid when the list
            // moves its elements while growing.
            SingleLineList& target = nonStandard ? out.nonStandardOutlines : out.standardOutlines;
            auto append = [&](SingleLineList& list, const SingleLine& line) {
                list.push_back(line);
                world.apply(list.back());
            };
            if (panel->effectivePlateSetting()->slabType == 2) {
                std::vector<VORN::Vector3> joints;
                panel->tcModuleJointLines(joints, false);
                for (size_t k = 0; k + 1 < joints.size(); k += 2) {
                    SingleLine joint;
                    joint.addPoint(joints[k]);
                    joint.addPoint(joints[k + 1]);
                    append(target, joint);
                }
            }
            if (!outline.lines.front().vertices.empty())
                append(target, outline.lines.front());
            for (size_t i = 1; i < outline.lines.size(); ++i) {
                const SingleLine& line = outline.lines[i];
                if (line.vertices.empty())
                    continue;
                switch (line.kind) {
                case 1:
                case 2:
                    if (nonStandard) {
                        // Holds the count and not a key, for the same reason as in the two-pass
                        // version: later panels may still lengthen the standard list.
                        nonStandardHoles.push_back({out.nonStandardOutlines.size(), line});
                        world.apply(nonStandardHoles.back().second);
                    }
                    else {
                        append(out.holes[int(out.standardOutlines.size()) - 1], line);
                    }
                    break;
                case 3:
                    out.cableBoxLines.push_back({line, line.refName.empty() ? std::string("XH") : line.refName});
                    world.apply(out.cableBoxLines.back().line);
                    break;
                case 4:
                    out.waterStopLines.push_back({line, line.refName2.empty() ? std::string("ZSJ") : line.refName2});
                    world.apply(out.waterStopLines.back().line);
                    break;
                default: break;
                }
            }
        }
    }
    for (auto& [count, line] : nonStandardHoles)
        out.holes[int(out.standardOutlines.size() + count) - 1].push_back(std::move(line));
}

// Adds the plan rectangle of a wall part as a closed loop of five points. The part's position is
// its start: the rectangle runs from there along the wall's x by the width and lies centred on z.
// At (1, 0, 0) with width 2 and depth 0.2, it covers x 1 to 3 and z -0.1 to 0.1.
void FloorLayer::partPlanRectangle(std::vector<std::vector<VORN::Vector3>>& out, const BaseObject& part, float width,
                                   float depth)
{
    // The owner is held weakly. If it is gone there is no frame to place the part in, and nothing
    // is added.
    const std::shared_ptr<BaseObject> wall = part.getOwner().lock();
    if (!wall)
        return;
    // The transform is the owner's and not the part's, because the part's position is given in the
    // owner's frame.
    const WorldMap world = worldMapOf(*wall);
    // Naming the class calls that version of getPosition directly, past any override.
    const VORN::Vector3 p = part.MultiThreadSceneNodePack::getPosition();
    const float h = depth * 0.5f;
    out.push_back({world.apply(p + VORN::Vector3(0, 0, h)), world.apply(p + VORN::Vector3(width, 0, h)),
                   world.apply(p + VORN::Vector3(width, 0, -h)), world.apply(p + VORN::Vector3(0, 0, -h)),
                   world.apply(p + VORN::Vector3(0, 0, h))});
}

// Tries three sources in turn and goes on only while the box is still null: chosen categories of
// the reference drawing, then all of its layers, then the recognised outlines. With none of them
// the null box is returned, so callers must test for it.
VORN::Aabb FloorLayer::contentBounds() const
{
    VORN::Aabb box = VORN::Aabb::BOX_NULL;
    if (const StrReferenceGraph* drawing = mainReferenceDrawing.get()) {
        for (int category : {0, 1, 4, 7, 8}) {
            auto it = drawing->objectLists.find(category);
            if (it == drawing->objectLists.end())
                continue;
            for (const auto& object : it->second)
                if (object)
                    BaseObject::accumulateWorldBounds(*object, box, false, kAllButDimensions);
        }
        // The layers are only a fallback. Once a listed category has given bounds, objects found
        // only in the layers do not widen the box.
        if (box.isNull())
            for (const auto& [name, objects] : drawing->entityLayerMap)
                for (const auto& object : objects)
                    if (object)
                        BaseObject::accumulateWorldBounds(*object, box, false, kAllButDimensions);
    }
    if (box.isNull() && search)
        return recognisedExtent(*search);
    return box;
}

VORN::Aabb FloorLayer::displayBounds() const
{
    // Both bits, 0x1 and 0x100, must be set. With just one of them the floor counts as not shown
    // and gives a null box.
    if ((displayFlags & 0x101) != 0x101)
        return VORN::Aabb::BOX_NULL;
    const ObjectManager* manager = ObjectManager::getSingletonPtr();
    // Either the manager or its workPhase callback may be absent; the phase then counts as 0 and
    // the bounds come from the objects.
    const int32_t phase = manager && manager->workPhase ? manager->workPhase() : 0;
    // In phase 1 the extent comes from recognition and not from the model. Without a search, an
    // empty one stands in, so the caller gets the inverted box and not the null box.
    if (phase == 1)
        return search ? recognisedExtent(*search) : recognisedExtent(BPCSearch());
    VORN::Aabb box = VORN::Aabb::BOX_NULL;
    BaseObject::accumulateWorldBounds(*this, box, true, kAllButDimensions);
    return box;
}

// Switches every wall according to its own galleryLaidOut flag: walls in the gallery go back to
// their stored pose, the others store their pose and move to a slot. After a wall is added between
// two calls, one call can therefore do both.
void FloorLayer::toggleWallGallery()
{
    std::vector<std::pair<std::string, std::shared_ptr<Wall_prefab3D>>> walls;
    for (const auto& child : liveChildrenOfType(*this, Wall_prefab3D::kTypeFlag))
        if (auto wall = std::dynamic_pointer_cast<Wall_prefab3D>(child))
            walls.push_back({makeQualifiedName(*wall, false), wall});
    // Sorting fixes the slot order. Being stable, it leaves walls with equal names in the order of
    // the floor's children.
    std::stable_sort(walls.begin(), walls.end(),
                     [](const auto& a, const auto& b) { return naturalOrderLess(a.first, b.first); });

    float x = 0, y = 0, tallest = 0;
    int inRow = 0;
    for (const auto& [name, wall] : walls) {
        if (wall->galleryLaidOut) {
            // The stored pose must be applied before it is reset below, since it is the only
            // record of where the wall stood.
            wall->setPosition(wall->galleryPosition, false, false);
            wall->setOrientation(wall->galleryOrientation, false);
            wall->galleryLaidOut = 0;
            wall->galleryPosition = VORN::Vector3::ZERO;
            wall->galleryOrientation = VORN::Quaternion::IDENTITY;
        }
        else {
            // Saved before the wall is moved; otherwise the gallery slot would be stored as its
            // place in the building.
            wall->galleryPosition = wall->MultiThreadSceneNodePack::getPosition();
            wall->galleryOrientation = wall->MultiThreadSceneNodePack::getOrientation();
            wall->setPosition({x, y, 0}, false, false);
            wall->setOrientation(VORN::Quaternion::IDENTITY, false);
            wall->galleryLaidOut = 1;
        }
        // Never reset between rows, so the row step follows the tallest wall met so far, not just
        // the tallest of the current row.
        tallest = std::max(tallest, wall->size.y);
        // Slots advance by the wall's length plus a gap of 2: walls of length 3 and 4 start at 0
        // and 5, and the next one at 11. Walls being restored advance it too.
        x += wall->size.x + 2.0f;
        // Tested before counting up, so inRow is 0 at the first wall and 10 at the eleventh, which
        // closes the row.
        if (inRow >= 10) {
            x = 0;
            y += tallest + 2.0f;
            inRow = 0;
        }
        else {
            ++inRow;
        }
    }
}

}  // namespace zel
