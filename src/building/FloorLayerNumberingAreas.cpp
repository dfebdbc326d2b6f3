// Numbering areas of a floor layer: the zone that holds a member, the members a zone holds and
// the members grouped zone by zone, plus the two undoable edits that add and copy areas.
#include "floor/FloorLayer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>

#include "foundation/LogBase.h"
#include "geometry/GroundPlaneRelations.h"
#include "geometry/MultiLine.h"
#include "geometry/PlaneClassification.h"
#include "model/CreateUndo2.h"
#include "model/ObjectFactories.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "model/UndoRecords.h"
#include "model/UndoStack.h"
#include "slab/subPlate.h"
#include "stair/Stair.h"
#include "stair/StairFlightPlacement.h"
#include "stair/subStairStair.h"
#include "wall/Wall_prefab3D.h"

namespace zel {

namespace {

constexpr uint32_t kNumberedStair = 0x100, kNumberedBeam = 0x200, kNumberedFlight = 0x400, kNumberedColumn = 0x2000,
                   kNumberedPrefabWall = 0x8000, kNumberedPlate = 0x80000, kNumberedPanel = 0x100000;
constexpr float kAreaTolerance = 0.00004f;

int areaKindOf(uint32_t typeFlag)
{
    switch (typeFlag) {
    case kNumberedPlate:
    case kNumberedPanel: return FloorLayer::kPanelAreas;
    case kNumberedBeam: return FloorLayer::kBeamAreas;
    case kNumberedStair:
    case kNumberedFlight: return FloorLayer::kStairAreas;
    case kNumberedPrefabWall: return FloorLayer::kWallAreas;
    case kNumberedColumn: return FloorLayer::kColumnAreas;
    default: return -1;
    }
}

// The zone of an area: the first line of its outline; null when it has none.
const SingleLine* zoneOf(const BaseObject* area)
{
    const auto* shape = dynamic_cast<const Shape3D*>(area);
    if (!shape || !shape->outline || shape->outline->lines.empty())
        return nullptr;
    return &shape->outline->lines.front();
}

// The plan box of a zone's vertices, grown by more than the tolerances of the point test: the
// chord polygon lies inside the vertex box, so a point outside the grown box is neither inside
// nor on the boundary.
struct ZoneBox {
    float minX = FLT_MAX, maxX = -FLT_MAX, minZ = FLT_MAX, maxZ = -FLT_MAX;
    explicit ZoneBox(const SingleLine& zone)
    {
        for (const SingleLine::Vertex& v : zone.vertices) {
            minX = std::min(minX, v.x);
            maxX = std::max(maxX, v.x);
            minZ = std::min(minZ, v.z);
            maxZ = std::max(maxZ, v.z);
        }
        constexpr float kMargin = 0.001f;
        minX -= kMargin, maxX += kMargin, minZ -= kMargin, maxZ += kMargin;
    }
    bool excludes(const VORN::Vector3& p) const { return p.x < minX || p.x > maxX || p.z < minZ || p.z > maxZ; }
};

// The part of a zone that is an axis-parallel rectangle (four corners, edges alternately along x
// and z) lying well clear of its edges: the point test finds every point there inside (the
// vertical line through it crosses the two edges along x, one above and one below, and no edge
// is near), so those points need no test. Empty for any other zone.
struct ZoneCore {
    float minX = 0, maxX = -1, minZ = 0, maxZ = -1;
    explicit ZoneCore(const SingleLine& zone)
    {
        const auto& v = zone.vertices;
        if (v.size() != 4)
            return;
        const bool xFirst = v[0].x == v[1].x && v[1].z == v[2].z && v[2].x == v[3].x && v[3].z == v[0].z;
        const bool zFirst = v[0].z == v[1].z && v[1].x == v[2].x && v[2].z == v[3].z && v[3].x == v[0].x;
        if (!xFirst && !zFirst)
            return;
        float x0 = std::min(v[0].x, v[2].x), x1 = std::max(v[0].x, v[2].x);
        float z0 = std::min(v[0].z, v[2].z), z1 = std::max(v[0].z, v[2].z);
        // Well above the tolerances of the point test and the rounding of coordinates this large.
        const float reach = std::max({std::fabs(x0), std::fabs(x1), std::fabs(z0), std::fabs(z1)});
        const float margin = 0.001f + reach * 1e-5f;
        if (!(x1 - x0 > 2 * margin && z1 - z0 > 2 * margin))
            return;
        minX = x0 + margin, maxX = x1 - margin, minZ = z0 + margin, maxZ = z1 - margin;
    }
    bool holds(const VORN::Vector3& p) const { return p.x > minX && p.x < maxX && p.z > minZ && p.z < maxZ; }
};

bool zoneHolds(const SingleLine& zone, const ZoneBox& box, const VORN::Vector3& point)
{
    return !box.excludes(point) && pointInSingleLine2D(point, zone, &kAreaTolerance) >= 0;
}

bool zoneHolds(const SingleLine& zone, const VORN::Vector3& point)
{
    return zoneHolds(zone, ZoneBox(zone), point);
}

bool detailed(const BaseObject& member)
{
    return member.layerColours != 0;
}

// The point by which a member is placed in a zone, in the member's own frame.
VORN::Vector3 memberReferencePoint(const BaseObject& member)
{
    switch (member.getTypeFlag()) {
    case kNumberedPrefabWall:
        if (const auto* wall = dynamic_cast<const Wall_prefab3D*>(&member))
            return {wall->size.x * 0.5f, 0.0f, 0.0f};
        return VORN::Vector3::ZERO;
    case kNumberedPanel: {
        // Centre of the plan box of every line of the base outline (the edited outline does not
        // move a panel between zones).
        const auto* shown = dynamic_cast<const subPlate*>(&member);
        if (!shown)
            return VORN::Vector3::ZERO;
        const subPlate& panel = *shown;
        float minX = FLT_MAX, minZ = FLT_MAX, maxX = -FLT_MAX, maxZ = -FLT_MAX;
        for (const SingleLine& line : panel.baseOutline.lines)
            for (const SingleLine::Vertex& v : line.vertices) {
                minX = std::min(minX, v.x);
                maxX = std::max(maxX, v.x);
                minZ = std::min(minZ, v.z);
                maxZ = std::max(maxZ, v.z);
            }
        if (minX > maxX)
            return VORN::Vector3::ZERO;
        return {(minX + maxX) * 0.5f, 0.0f, (minZ + maxZ) * 0.5f};
    }
    case kNumberedFlight:
        if (auto record = flightPlacement(member))
            return {record->x, 0.0f, record->z};
        return VORN::Vector3::ZERO;
    default: return VORN::Vector3::ZERO;
    }
}

// The stair's shown flights in child order (unsorted), held by shared pointers: hidden flights
// take no part in the areas.
std::vector<std::shared_ptr<BaseObject>> stairFlightsOf(const BaseObject& stair)
{
    std::vector<std::shared_ptr<BaseObject>> out;
    const auto* owner = dynamic_cast<const Stair*>(&stair);
    if (!owner)
        return out;
    const std::vector<subStairStair*> flights = owner->collectFlights(false);
    for (auto it = flights.rbegin(); it != flights.rend(); ++it)
        if ((*it)->displayFlags & BaseObject::kVisible)
            out.push_back((*it)->shared_from_this());
    return out;
}

}  // namespace

std::vector<std::shared_ptr<BaseObject>>* FloorLayer::areaListOfKind(uint32_t typeFlag)
{
    const int kind = areaKindOf(typeFlag);
    return kind < 0 ? nullptr : &numberingAreas[kind];
}

const std::vector<std::shared_ptr<BaseObject>>* FloorLayer::areaListOfKind(uint32_t typeFlag) const
{
    const int kind = areaKindOf(typeFlag);
    return kind < 0 ? nullptr : &numberingAreas[kind];
}

VORN::Vector3 FloorLayer::memberPointInFloor(const BaseObject& member) const
{
    VORN::Vector3 point = memberReferencePoint(member);
    const BaseObject* object = &member;
    std::shared_ptr<BaseObject> hold;  // keeps the owner being read alive
    while (object && object != this) {
        point = object->MultiThreadSceneNodePack::getOrientation() * point +
                object->MultiThreadSceneNodePack::getPosition();
        hold = object->owner.lock();
        object = hold.get();
    }
    return point;
}

int FloorLayer::findNumberingAreaIndex(const BaseObject& member) const
{
    const auto* list = areaListOfKind(member.getTypeFlag());
    // No area of the kind: the member's point is not needed.
    if (!list || list->empty())
        return -1;
    const VORN::Vector3 point = memberPointInFloor(member);
    for (size_t i = 0; i < list->size(); ++i) {
        const BaseObject* area = (*list)[i].get();
        if (!area || area->isRemoved())
            continue;
        const SingleLine* zone = zoneOf(area);
        if (zone && zoneHolds(*zone, point))
            return int(i);
    }
    return -1;
}

std::vector<int> FloorLayer::findNumberingAreaIndices(const std::vector<const BaseObject*>& members) const
{
    // The live zones of each kind's list with their boxes, gathered once for all members.
    struct Zone {
        int index;
        const SingleLine* line;
        ZoneBox box;
        ZoneCore core;
    };
    std::map<int, std::vector<Zone>> zonesOfKind;
    const std::weak_ptr<const BaseObject> self = weak_from_this();
    auto heldHere = [&self](const BaseObject& member) {
        return !self.expired() && !member.owner.owner_before(self) && !self.owner_before(member.owner);
    };
    std::vector<int> out;
    out.reserve(members.size());
    for (const BaseObject* member : members) {
        const int kind = member ? areaKindOf(member->getTypeFlag()) : -1;
        if (kind < 0) {
            out.push_back(-1);
            continue;
        }
        auto [at, fresh] = zonesOfKind.try_emplace(kind);
        if (fresh) {
            const auto& list = numberingAreas[kind];
            for (size_t i = 0; i < list.size(); ++i) {
                const BaseObject* area = list[i].get();
                if (!area || area->isRemoved())
                    continue;
                if (const SingleLine* zone = zoneOf(area))
                    at->second.push_back({int(i), zone, ZoneBox(*zone), ZoneCore(*zone)});
            }
        }
        int found = -1;
        if (!at->second.empty()) {
            // A member held by this floor itself is placed by its own transform alone (what
            // memberPointInFloor works out, without locking the owner).
            const VORN::Vector3 point =
                heldHere(*member) ? member->MultiThreadSceneNodePack::getOrientation() * memberReferencePoint(*member) +
                                        member->MultiThreadSceneNodePack::getPosition()
                                  : memberPointInFloor(*member);
            for (const Zone& z : at->second)
                if (z.core.holds(point) || zoneHolds(*z.line, z.box, point)) {
                    found = z.index;
                    break;
                }
        }
        out.push_back(found);
    }
    return out;
}

std::shared_ptr<BaseObject> FloorLayer::numberingAreaOf(const BaseObject& member) const
{
    // Whole stairs have no area of their own here: their flights do.
    if (member.getTypeFlag() == kNumberedStair)
        return nullptr;
    const auto* list = areaListOfKind(member.getTypeFlag());
    const int index = findNumberingAreaIndex(member);
    if (!list || index < 0 || size_t(index) >= list->size())
        return nullptr;
    return (*list)[size_t(index)];
}

std::vector<std::shared_ptr<BaseObject>> FloorLayer::numberingAreasOfKind(uint32_t typeFlag) const
{
    std::vector<std::shared_ptr<BaseObject>> out;
    if (const auto* list = areaListOfKind(typeFlag))
        for (const auto& area : *list)
            if (area && !area->isRemoved())
                out.push_back(area);
    return out;
}

FloorLayer::MemberGroups FloorLayer::platesByNumberingArea() const
{
    const auto areas = numberingAreasOfKind(kNumberedPanel);
    MemberGroups groups(areas.size() + 1);
    for (const auto& plate : liveChildrenOfType(*this, kNumberedPlate)) {
        const auto panels = liveChildrenOfType(*plate, kNumberedPanel);
        if (panels.empty())
            continue;
        size_t group = areas.size();
        if (auto area = numberingAreaOf(*panels.front()))
            for (size_t i = 0; i < areas.size(); ++i)
                if (areas[i] == area)
                    group = i;
        groups[group].push_back(plate.get());
    }
    return groups;
}

namespace {

// Members grouped by the list position of their area (removed entries keep their empty group).
template <class Pick, class AreaMember>
FloorLayer::MemberGroups groupByPosition(const FloorLayer& floor, uint32_t typeFlag, Pick pick, AreaMember areaMember)
{
    const auto* list = floor.areaListOfKind(typeFlag);
    const size_t count = list ? list->size() : 0;
    FloorLayer::MemberGroups groups(count + 1);
    for (const auto& member : liveChildrenOfType(floor, typeFlag)) {
        if (!pick(*member))
            continue;
        const BaseObject* probe = areaMember(*member);
        const int index = probe ? floor.findNumberingAreaIndex(*probe) : -1;
        groups[index < 0 || size_t(index) >= count ? count : size_t(index)].push_back(member.get());
    }
    return groups;
}

}  // namespace

FloorLayer::MemberGroups FloorLayer::beamsByNumberingArea() const
{
    return groupByPosition(*this, kNumberedBeam, detailed, [](const BaseObject& m) { return &m; });
}

FloorLayer::MemberGroups FloorLayer::stairsByNumberingArea() const
{
    // A stair goes by its first flight; the flight's area list is the stair list.
    const auto* list = areaListOfKind(kNumberedStair);
    const size_t count = list ? list->size() : 0;
    MemberGroups groups(count + 1);
    for (const auto& stair : liveChildrenOfType(*this, kNumberedStair)) {
        const auto flights = stairFlightsOf(*stair);
        if (flights.empty())
            continue;
        const int index = findNumberingAreaIndex(*flights.front());
        groups[index < 0 || size_t(index) >= count ? count : size_t(index)].push_back(stair.get());
    }
    return groups;
}

FloorLayer::MemberGroups FloorLayer::prefabWallsByNumberingArea() const
{
    return groupByPosition(
        *this, kNumberedPrefabWall, [](const BaseObject&) { return true; }, [](const BaseObject& m) { return &m; });
}

FloorLayer::MemberGroups FloorLayer::columnsByNumberingArea() const
{
    return groupByPosition(*this, kNumberedColumn, detailed, [](const BaseObject& m) { return &m; });
}

std::vector<BaseObject*> FloorLayer::membersInNumberingArea(const BaseObject& area) const
{
    std::vector<BaseObject*> out;
    int kind = -1;
    for (int k = 0; k < kAreaKindCount && kind < 0; ++k)
        for (const auto& entry : numberingAreas[k])
            if (entry.get() == &area)
                kind = k;
    const SingleLine* zone = zoneOf(&area);
    if (kind < 0 || !zone)
        return out;

    std::vector<std::shared_ptr<BaseObject>> candidates;
    switch (kind) {
    case kPanelAreas:
        for (const auto& plate : liveChildrenOfType(*this, kNumberedPlate))
            for (const auto& panel : liveChildrenOfType(*plate, kNumberedPanel))
                candidates.push_back(panel);
        break;
    case kBeamAreas: candidates = liveChildrenOfType(*this, kNumberedBeam); break;
    case kStairAreas:
        for (const auto& stair : liveChildrenOfType(*this, kNumberedStair))
            for (const auto& flight : stairFlightsOf(*stair))
                candidates.push_back(flight);
        break;
    case kWallAreas: candidates = liveChildrenOfType(*this, kNumberedPrefabWall); break;
    case kColumnAreas: candidates = liveChildrenOfType(*this, kNumberedColumn); break;
    default: break;
    }
    for (const auto& member : candidates)
        if (zoneHolds(*zone, memberPointInFloor(*member)))
            out.push_back(member.get());
    return out;
}

// ---- Edits ----------------------------------------------------------------------------------

void markNumberingDirty(uint32_t typeFlag)
{
    ObjectManager* manager = ObjectManager::getSingletonPtr();
    if (!manager)
        return;
    switch (typeFlag) {
    case kNumberedPlate:
    case kNumberedPanel: manager->panelsPending = 1; break;
    case kNumberedStair:
    case kNumberedFlight: manager->stairsPending = 1; break;
    case kNumberedPrefabWall: manager->prefabWallsPending = 1; break;
    case kNumberedColumn: manager->columnsPending = 1; break;
    case kNumberedBeam: manager->beamsPending = 1; break;
    default: break;
    }
}

namespace {

// A new area shape with the look of numbering areas: red lines, a class-7 colour and picking on.
std::shared_ptr<Shape3D> makeAreaShape(const MultiLine& outline)
{
    std::shared_ptr<Shape3D> shape = makeShape3D();
    if (!shape->outline)
        shape->outline = std::make_shared<MultiLine>();
    shape->outline->assign(outline);
    shape->setCustomColour({1.0f, 0.0f, 0.0f});
    shape->setSecondCustomColour({242.0f / 255.0f, 10.0f / 255.0f, 50.0f / 255.0f});
    const int32_t before = shape->lineStyle;
    shape->lineStyle = (shape->lineStyle & ~0xF) | 7;
    if (shape->lineStyle != before)
        shape->applyColourClassRenderQueue();
    shape->setColourFlags(1);
    shape->collisionEnabled = 1;
    shape->dirtyFlags[0] = 1;  // pick data rebuilt
    shape->markRenderDataDirty();
    return shape;
}

// The undo record whose two actions set (undo) and clear (redo) the area's removed state.
UndoBase* makeAreaRecord(const std::shared_ptr<Shape3D>& area)
{
    std::weak_ptr<BaseObject> weak = area;
    auto setRemoved = [weak](bool value) {
        if (auto a = weak.lock())
            a->setRemoved(value, true, false);
    };
    // The record keeps the area alive for as long as it can be redone.
    return CreateUndo2::make(area, [setRemoved] { setRemoved(true); }, [setRemoved] { setRemoved(false); });
}

// Whether the interiors of two plan polygons (x, z) meet: two edges cross properly, or a sample
// just inside one of them lies strictly inside the other (its vertices, its edge middles and the
// middles moved a millimetre inwards). The kernel's overlap classification stops at the first
// edge pair that only touches, so areas that share part of an edge and overlap elsewhere would
// pass as touching; this test backs it up.
bool interiorsMeetXZ(const VORN::FastArray<VORN::Vector3>& p, const VORN::FastArray<VORN::Vector3>& q)
{
    const size_t np = p.size(), nq = q.size();
    if (np < 3 || nq < 3)
        return false;
    auto orient = [](const VORN::Vector3& a, const VORN::Vector3& b, const VORN::Vector3& c) {
        const double v = (double(b.x) - a.x) * (double(c.z) - a.z) - (double(b.z) - a.z) * (double(c.x) - a.x);
        return v > 1e-12 ? 1 : (v < -1e-12 ? -1 : 0);
    };
    for (size_t i = 0; i < np; ++i) {
        const VORN::Vector3 &a = p[i], &b = p[(i + 1) % np];
        for (size_t j = 0; j < nq; ++j) {
            const VORN::Vector3 &c = q[j], &d = q[(j + 1) % nq];
            if (orient(a, b, c) * orient(a, b, d) < 0 && orient(c, d, a) * orient(c, d, b) < 0)
                return true;
        }
    }
    const float strict = 1e-6f;
    auto samplesInside = [&](const VORN::FastArray<VORN::Vector3>& from, const VORN::FastArray<VORN::Vector3>& into) {
        const size_t n = from.size();
        double area = 0;
        for (size_t i = 0; i < n; ++i)
            area += double(from[i].x) * from[(i + 1) % n].z - double(from[(i + 1) % n].x) * from[i].z;
        const float side = area > 0 ? 1.0f : -1.0f;  // the interior lies left of each edge when positive
        for (size_t i = 0; i < n; ++i) {
            const VORN::Vector2 a = planXZ(from[i]), b = planXZ(from[(i + 1) % n]);
            const VORN::Vector2 mid = (a + b) * 0.5f;
            VORN::Vector2 normal(-(b.y - a.y), b.x - a.x);
            const float length = normal.normalise();
            const float step = std::min(0.001f, length * 0.01f);
            for (const VORN::Vector2& sample : {a, mid, mid + normal * (side * step)})
                if (pointInPolygon2D(sample, into, 1, &strict) == 1)
                    return true;
        }
        return false;
    };
    return samplesInside(p, q) || samplesInside(q, p);
}

}  // namespace

void FloorLayer::addNameIDArea(uint32_t typeFlag, const Shape3D* source)
{
    if (!source)
        return;
    const MultiLine empty;
    std::shared_ptr<Shape3D> area = makeAreaShape(source->outline ? *source->outline : empty);
    auto* list = areaListOfKind(typeFlag);
    if (!list)
        return;
    list->push_back(area);
    for (SingleLine& line : area->outline->lines)
        for (SingleLine::Vertex& v : line.vertices)
            v.y = 0.0f;
    area->outline->notifyListeners();
    markNumberingDirty(typeFlag);

    UndoBase* group = FillValueUndo2::create([typeFlag] { markNumberingDirty(typeFlag); }, true);
    UndoBase* record = makeAreaRecord(area);
    if (group)
        group->addChild(record);
    else
        pushIfAsked(record, true);
}

void FloorLayer::copyNumberingAreas(uint32_t typeFlag, const FloorLayer& source)
{
    const auto incoming = source.numberingAreasOfKind(typeFlag);
    auto* list = areaListOfKind(typeFlag);
    if (incoming.empty() || !list)
        return;

    UndoBase* group = FillValueUndo2::createWithValue([typeFlag] { markNumberingDirty(typeFlag); }, true, true);

    // Only the areas this floor had before the copy are compared.
    std::vector<VORN::FastArray<VORN::Vector3>> existing;
    for (const auto& area : numberingAreasOfKind(typeFlag)) {
        if (const SingleLine* zone = zoneOf(area.get())) {
            VORN::FastArray<VORN::Vector3> polygon;
            for (const auto& v : zone->vertices)
                polygon.push_back(v.position());
            existing.push_back(std::move(polygon));
        }
    }

    int ignored = 0, copied = 0;
    for (const auto& area : incoming) {
        const SingleLine* zone = zoneOf(area.get());
        if (!zone)
            continue;
        VORN::FastArray<VORN::Vector3> polygon;
        for (const auto& v : zone->vertices)
            polygon.push_back(v.position());
        bool overlaps = false;
        for (const auto& other : existing)
            if (classifyPolygonOverlapXZ(polygon, other) >= 1 || interiorsMeetXZ(polygon, other)) {
                overlaps = true;
                break;
            }
        if (overlaps) {
            ++ignored;
            continue;
        }
        std::shared_ptr<Shape3D> copy = makeAreaShape(*static_cast<const Shape3D&>(*area).outline);
        list->push_back(copy);
        UndoBase* record = makeAreaRecord(copy);
        if (group)
            group->addChild(record);
        else if (pushIfAsked(record, true))
            group = record;  // the first pushed record holds the later ones
        ++copied;
    }

    if (copied > 0) {
        markNumberingDirty(typeFlag);
        undoStackCommitOpenRecords();
    }
    else {
        undoStackPopOpenRecords();
    }
    consolePrint("忽略了 " + std::to_string(ignored) + " 个重叠的区域，复制了 " + std::to_string(copied) + " 个编号区域 ",
                 kConsoleHint, kConsoleBlack);
}

}  // namespace zel
