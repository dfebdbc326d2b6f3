// The built-in step of a wall: items onto their meshes, hand holes sized from the box they serve
// and numbered, circular catalogue items as bars, and the tubes: between linked items, from cable
// boxes up to the wall top, and along the user's free tubes. May run on a worker thread: it writes
// only this wall, its items and its children, and only reads catalogue records.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "catalogue/PropertyLookups.h"
#include "catalogue/WallBuildInProperty.h"
#include "foundation/LogBase.h"
#include "geometry/MultiLine.h"
#include "model/ObjectRefresh.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "wall/WallBuildIn_Mesh.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_mainSetting.h"

namespace zel {

using VORN::Vector2;
using VORN::Vector3;

namespace {

void finishBuiltInGroup(RebarBatch* group)
{
    if (!group)
        return;
    group->markRenderDataDirty();
    queueObjectRefresh(group);
}

// A new tube bar of the group: kind 1, the radius, the lines with their hidden word.
void addTubeBar(RebarBatch& group, const MultiLine& shape, float radius, uint32_t hiddenWord)
{
    // The lines are changed below, so the bar gets its own copy and the caller's shape stays as it
    // was.
    MultiLine lines = shape;
    for (SingleLine& line : lines.lines) {
        line.displayFlags = hiddenWord;
        if (line.hasArcEdges())
            line.markArcsStale();
    }
    const std::shared_ptr<RebarData> bar = group.addRebar(1);
    if (!bar)
        return;
    bar->setRadius(radius);
    bar->setShape(lines);
    // Set last, so that the pending rebuild finds the radius and the shape in place.
    bar->rebuildPending = true;
}

// Outward (o) and across (a) directions of a port side.
void sideDirections(int side, Vector2& o, Vector2& a)
{
    // Sides 0, 1, 2 and 3 face left, up, right and down. The across direction points along the
    // positive axis on opposite sides alike, which keeps the two lines of a double tube on their
    // own sides between facing ports.
    switch (side) {
    case 0: o = {-1, 0}, a = {0, 1}; break;
    case 1: o = {0, 1}, a = {1, 0}; break;
    case 2: o = {1, 0}, a = {0, 1}; break;
    default: o = {0, -1}, a = {1, 0}; break;
    }
}

bool isCableBox(const WallBuildIn_base& item) { return item.typeCode == WallBuildIn_CableBox::kTypeCode; }

// The pocket entry depth of a tube end: a cable box's type value, 0.1 into anything else. A box
// whose type lost its record takes the value of a new record.
float entryDepth(const WallBuildIn_base& item)
{
    if (!isCableBox(item))
        return 0.1f;
    const auto type = getWallBuildInProperty(item.name);
    return type ? type->outPutLineInsideCableBoxDistance : WallBuildInProperty().outPutLineInsideCableBoxDistance;
}

// Anything but a cable box, and a box whose type has no record, counts as double. Since
// generateTubes asks for both ends to be single, a tube that ends in a hand hole is always double.
bool singleTube(const WallBuildIn_base& item)
{
    if (!isCableBox(item))
        return false;
    const auto type = getWallBuildInProperty(item.name);
    return type && type->type2 == 1;
}

}  // namespace

// Builds the tube from port S to port E as two parallel lines, each b away from the port centre,
// or as their one centre line. c and d are the depths to which the ends reach back into the items,
// and e is the straight piece that leaves a port before a bend. From (1, 1) on side 1 to (1, 2.7)
// on side 3 with b = 0.0175, c = 0.05 and d = 0, the lines stand at x = 0.9825 and 1.0175 and run
// from y = 0.95 to 2.7.
void routeTube(bool single, const Vector3& S, const Vector3& E, int startSide, int endSide, float b, float c,
               float d, float e, MultiLine& shape)
{
    shape.clear();
    Vector2 oS, aS, oE, aE;
    sideDirections(startSide, oS, aS);
    sideDirections(endSide, oE, aE);
    const Vector3 diff = E - S;
    // Differences up to 0.035 count as aligned. An offset of (0.02, 1.5, 0) differs on one axis
    // and stays one straight, slightly slanted run; (0.4, 1.5, 0) differs on two and gets the
    // straight pieces at both ports.
    const int differing = (std::fabs(diff.x) > 0.035f) + (std::fabs(diff.y) > 0.035f) + (std::fabs(diff.z) > 0.035f);
    const bool bends = differing >= 2;
    const auto at = [](const Vector3& base, const Vector2& shift) {
        return Vector3(base.x + shift.x, base.y + shift.y, base.z);
    };
    std::vector<Vector3> lines[2];
    for (int k = 0; k < 2; ++k) {
        const float sign = k == 0 ? -1.0f : 1.0f;
        const Vector3 Sk = at(S, aS * (sign * b)), Ek = at(E, aE * (sign * b));
        std::vector<Vector3>& line = lines[k];
        if (c > 0)
            line.push_back(at(Sk, oS * -c));
        line.push_back(Sk);
        if (bends) {
            line.push_back(at(Sk, oS * e));
            line.push_back(at(Ek, oE * e));
        }
        line.push_back(Ek);
        if (d > 0)
            line.push_back(at(Ek, oE * -d));
    }
    const auto emit = [&](const std::vector<Vector3>& points) {
        SingleLine line;
        for (const Vector3& p : points)
            line.vertices.push_back(LineVertex(p, 0.0f));
        shape.addLine(line);
    };
    // Both lines have the same number of points, since c, d and the bend test are common to them.
    // Averaging them point by point cancels the shift by b and leaves the centre line.
    if (single) {
        std::vector<Vector3> middle;
        for (size_t i = 0; i < lines[0].size(); ++i)
            middle.push_back((lines[0][i] + lines[1][i]) * 0.5f);
        emit(middle);
    } else {
        emit(lines[0]);
        emit(lines[1]);
    }
}

void Wall_prefab3D::generateBuildIns()
{
    // barGroupG stands for the whole set: if it is missing, all six groups and meshes are
    // prepared, and only when items or tubes are due. Items come before tubes because the item
    // step sets the size and height of the hand holes, which are then asked for their ports.
    if (!barGroupG && (regenFlags[6] || regenFlags[7])) {
        prepareBarGroup(barGroupG);
        prepareItemMesh(itemMeshA);
        prepareItemMesh(itemMeshB);
        prepareItemMesh(itemMeshC);
        prepareBarGroup(barGroupH);
        prepareItemMesh(itemMeshF);
    }
    generateBuildInItems();
    generateTubes();
}

void Wall_prefab3D::addCircularItemBar(RebarBatch& group, const WallBuildIn_base& item,
                                       const WallBuildInProperty& property)
{
    // The bar runs along z and ends 0.0004 outside the face. Type 2 goes right through the wall;
    // otherwise the length is twice halfSize_y, measured from the front. For a wall 0.2 thick and
    // a halfSize_y of 0.03, the bar runs from 0.0404 to 0.1004.
    const float a = size.z / 2 + 0.0004f;
    const float zs = property.type == 2 ? -a : a - 2 * property.halfSize_y;
    MultiLine shape;
    shape.addPoint(Vector3(item.position.x, item.position.y, zs));
    shape.addPoint(Vector3(item.position.x, item.position.y, a));
    shape.closeCurrentLine(false);
    const std::shared_ptr<RebarData> bar = group.addRebar(1);
    if (!bar)
        return;
    bar->setRadius(property.halfSize_x);
    bar->setShape(shape);
    bar->rebuildPending = true;
}

void Wall_prefab3D::generateBuildInItems()
{
    if (!takeRegenerationFlag(6))
        return;
    // Everything made by the last run is emptied before the loop refills it; otherwise each item
    // would appear twice.
    if (barGroupG)
        barGroupG->clear();
    for (WallBuildIn_Mesh* mesh : {itemMeshA, itemMeshB, itemMeshC, itemMeshF})
        if (mesh)
            mesh->clearItems();
    finishBuiltInGroup(barGroupG);

    const subwall_mainSetting& m = *mainSetting;
    const auto add = [](WallBuildIn_Mesh* mesh, const std::shared_ptr<WallBuildIn_base>& item) {
        if (mesh)
            mesh->items.push_back(item);
    };
    for (const auto& item : buildIns) {
        if (!item || item->removed)
            continue;
        switch (item->typeCode) {
        case WallBuildIn_HandHole::kTypeCode: {
            auto* hole = dynamic_cast<WallBuildIn_HandHole*>(item.get());
            if (!hole)
                break;
            // The first linked item alone decides the size. A hole without links, or whose linked
            // type has no record, keeps its present size and position but is still added to a
            // mesh.
            const std::vector<WallBuildIn_base*> linked = hole->getLinkedItems();
            const auto type = linked.empty() ? nullptr : getWallBuildInProperty(linked.front()->name);
            if (type) {
                float depth = type->size_z_cablebox;
                // In prefab types 1 and 3 the hole may not go deeper than the outside panel. With
                // a panel of 0.06, a box depth of 0.05 gives openFace 1 and depth 0.05, while 0.08
                // gives openFace 0 and depth 0.06. Equal values also give openFace 0.
                if (m.wallPrefabType == 1 || m.wallPrefabType == 3) {
                    hole->openFace = type->size_z_cablebox < m.outsidePanelThickness ? 1 : 0;
                    depth = std::min(type->size_z_cablebox, m.outsidePanelThickness);
                } else {
                    hole->openFace = 1;
                }
                hole->size = {2 * type->halfSize_x, 2 * type->halfSize_y, depth};
                hole->topWidth = 2 * type->halfSize_x_top;
                // Uses the height set just above, so that the lower edge lands on the bottom joint
                // height: a joint of 0.02 and a height of 0.2 put the centre at 0.12.
                hole->position.y = m.onsiteHeight_bottom_main + hole->size.y / 2;
            }
            add(hole->onFrontFace ? itemMeshB : itemMeshC, item);
            break;
        }
        case WallBuildIn_CableBox::kTypeCode:
            add(itemMeshA, item);
            break;
        default: {
            const auto type = getWallBuildInProperty(item->name);
            if (!type)
                break;
            // Types 1 and 2 become bars, 7 goes to mesh F and 3 to 6 to mesh A. An item of another
            // type, or without a record, is not shown by this step.
            if (type->type == 1 || type->type == 2) {
                if (barGroupG)
                    addCircularItemBar(*barGroupG, *item, *type);
            } else if (type->type == 7) {
                add(itemMeshF, item);
            } else if (type->type >= 3 && type->type <= 6) {
                add(itemMeshA, item);
            }
            break;
        }
        }
    }
    // Must follow the loop, because the numbers depend on the sizes set there.
    numberHandHoles();
}

// Holes of equal size share one number. Numbers start at 1 and rise with depth, then height, then
// width: of two holes equal in depth and height, 0.15 and 0.25 wide, the narrower gets 1 and the
// wider 2.
void Wall_prefab3D::numberHandHoles()
{
    // Keyed by (depth, height, width) in whole millimetres; sizes read from a file may be of any
    // magnitude (a broken one, not finite, sorts first).
    std::map<std::tuple<int64_t, int64_t, int64_t>, std::vector<WallBuildIn_HandHole*>> groups;
    // Rounding down makes sizes within the same millimetre equal, as with 0.2504 and 0.2507, which
    // both give 250. The clamp comes before the cast because converting a double outside the range
    // of int64_t is undefined.
    const auto mm = [](float v) -> int64_t {
        const double f = std::floor(double(v * 1000.0f));
        return std::isfinite(f) ? int64_t(std::clamp(f, -1e15, 1e15)) : INT64_MIN;
    };
    for (const auto& item : buildIns) {
        auto* hole = item && item->typeCode == WallBuildIn_HandHole::kTypeCode
                         ? dynamic_cast<WallBuildIn_HandHole*>(item.get())
                         : nullptr;
        if (!hole || hole->removed)
            continue;
        groups[{mm(hole->size.z), mm(hole->size.y), mm(hole->size.x)}].push_back(hole);
    }
    int32_t number = 0;
    for (auto& [key, holes] : groups) {
        ++number;
        std::stable_sort(holes.begin(), holes.end(), [](const WallBuildIn_HandHole* a, const WallBuildIn_HandHole* b) {
            return a->position.x < b->position.x;
        });
        for (WallBuildIn_HandHole* hole : holes)
            hole->number = number;
    }
}

void Wall_prefab3D::addLinkTube(bool single, const Vector2& start, const Vector2& end, int startSide, int endSide,
                                float portSize, float startEntryDepth, float endEntryDepth)
{
    if (!barGroupH)
        return;
    // Link tubes lie in the wall's middle plane, z = 0, whatever the depth of their items. The
    // port size becomes the distance of each line from the centre.
    MultiLine shape;
    routeTube(single, Vector3(start.x, start.y, 0), Vector3(end.x, end.y, 0), startSide, endSide, portSize,
              startEntryDepth, endEntryDepth, 0.02f, shape);
    addTubeBar(*barGroupH, shape, 0.01f, 0);
}

// Returns true once the tube has been handed on, and the caller then marks the box's top as taken.
// Without a type record or a tube group it returns false.
bool Wall_prefab3D::addOutletTube(const WallBuildIn_CableBox& box)
{
    const auto type = getWallBuildInProperty(box.name);
    if (!type) {
        consolePrint("线盒类型“" + box.name + "”没有预埋件记录，未生成出线管", kConsoleHint);
        return false;
    }
    if (!barGroupH)
        return false;
    const ItemBox b = buildInBox(box);
    const float cx = (b.min.x + b.max.x) / 2, cz = (b.min.z + b.max.z) / 2;
    MultiLine shape;
    // The tube rises from the centre of the box's top to outPutLineLength_top above the upper
    // joint line. With a wall height of 3, a joint of 0.02 and a length of 0.1, it ends at y =
    // 3.08. Start and end share x and z, so it never bends.
    routeTube(type->type2 == 1, Vector3(cx, b.max.y, cz),
              Vector3(cx, size.y - mainSetting->onsiteHeight_upper_main + type->outPutLineLength_top, cz), 1, 3,
              0.0175f, type->outPutLineInsideCableBoxDistance, 0.0f, 0.02f, shape);
    addTubeBar(*barGroupH, shape, 0.01f, 0);
    return true;
}

void Wall_prefab3D::generateTubes()
{
    if (!takeRegenerationFlag(7))
        return;
    if (barGroupH)
        barGroupH->clear();

    // Pairs of linked items, each once, in the order they are first reached; the start is the
    // item made first unless the other end is a hand hole, which always ends the tube.
    std::vector<std::pair<WallBuildIn_base*, WallBuildIn_base*>> pairs;
    std::set<std::pair<const WallBuildIn_base*, const WallBuildIn_base*>> seen;
    for (const auto& item : buildIns) {
        // Only cable boxes start a pair. A detached box starts none, though the outlet loop
        // further down still considers it.
        if (!item || item->removed || item->detached || !isCableBox(*item))
            continue;
        for (WallBuildIn_base* linked : item->getLinkedItems()) {
            if (linked->removed)
                continue;
            WallBuildIn_base* first = item.get();
            WallBuildIn_base* second = linked;
            if (second->runtimeId < first->runtimeId)
                std::swap(first, second);
            // The key is sorted by address, so a pair reached from either end is the same entry.
            // Addresses serve only to spot repeats; the direction of the tube comes from runtimeId
            // and the hand hole rule.
            if (!seen.insert({std::min<const WallBuildIn_base*>(first, second),
                              std::max<const WallBuildIn_base*>(first, second)})
                     .second)
                continue;
            if (first->typeCode == WallBuildIn_HandHole::kTypeCode)
                std::swap(first, second);
            pairs.emplace_back(first, second);
        }
    }

    std::set<const WallBuildIn_base*> topTaken;
    for (const auto& [A, B] : pairs) {
        const ConnectionPort PA = A->connectionPort(*B), PB = B->connectionPort(*A);
        // Side -1 means that an item offers no port towards the other. Skipping the pair before
        // topTaken is filled leaves the box's top free for an outlet tube.
        if (PA.side == -1 || PB.side == -1)
            continue;
        // Side 1 is the top. A box that already sends a link tube out there must not get an outlet
        // tube in the same place, so the links are handled before the outlets.
        if (PA.side == 1 && isCableBox(*A))
            topTaken.insert(A);
        if (PB.side == 1 && isCableBox(*B))
            topTaken.insert(B);
        const bool single = singleTube(*A) && singleTube(*B);
        addLinkTube(single, PA.point, PB.point, PA.side, PB.side, std::min(PA.portSize, PB.portSize), entryDepth(*A),
                    entryDepth(*B));
    }

    for (const auto& item : buildIns) {
        if (!item || item->removed || !isCableBox(*item) || topTaken.count(item.get()))
            continue;
        const auto* box = dynamic_cast<const WallBuildIn_CableBox*>(item.get());
        if (!box || !box->isOutletUp())
            continue;
        if (addOutletTube(*box))
            topTaken.insert(box);
    }

    if (barGroupH) {
        const float T = size.z;
        for (const auto& item : tubes) {
            const auto* tube = dynamic_cast<const WallBuildIn_FreeTube*>(item.get());
            if (!tube || tube->removed)
                continue;
            const Vector2 p = tube->position, q = tube->end;
            // u is the bend size. With r = 0.01 it is 0.025, and in a wall 0.2 thick the tube
            // starts at 0.1002, goes straight in to 0.075 and runs along at depth 0.05.
            const float r = tube->radius, u = 2.5f * r;
            const Vector2 n = (p - q).normalisedCopy();
            const float zf = T / 2 + 0.0002f, zi = T / 2 - 0.025f;
            // Each end has its own sign, so a tube with its ends on opposite faces crosses the
            // wall along its middle run.
            const float s0 = tube->onFrontFace ? 1.0f : -1.0f, s1 = tube->endOnFrontFace ? 1.0f : -1.0f;
            // Both points move by u towards the other end, which makes each corner step u sideways
            // and u in depth. The ends must lie more than 2u apart for the middle run to keep its
            // direction.
            const Vector2 pn = p - n * u, qn = q + n * u;
            SingleLine line;
            line.vertices = {LineVertex(Vector3(p.x, p.y, s0 * zf)), LineVertex(Vector3(p.x, p.y, s0 * zi)),
                             LineVertex(Vector3(pn.x, pn.y, s0 * (zi - u)), -u),
                             LineVertex(Vector3(qn.x, qn.y, s1 * (zi - u))), LineVertex(Vector3(q.x, q.y, s1 * zi), -u),
                             LineVertex(Vector3(q.x, q.y, s1 * zf))};
            MultiLine shape;
            shape.addLine(line);
            // Free tubes carry 64 as the hidden word of their lines, where link and outlet tubes
            // carry 0.
            addTubeBar(*barGroupH, shape, r, 64);
        }
    }
    finishBuiltInGroup(barGroupH);
    // Labels and dimensions follow the tubes.
    regenFlags[0] = 1;
}

}  // namespace zel
