// Placing catalogue items and free tubes on a wall: the boxes by which items are tested against
// the merged part, the openings and each other; the automatic position limiters of cavity walls.
#include <algorithm>
#include <cmath>

#include "catalogue/CableBoxProperty2.h"
#include "catalogue/PropertyLookups.h"
#include "catalogue/WallBuildInProperty.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/TieGrid.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_allMerged.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_mainSetting.h"

namespace zel {

using VORN::Vector2;
using VORN::Vector3;

namespace {

struct Range {
    float lo, hi;
};

// Overlap when neither lies wholly to one side of the other; touching counts.
bool overlaps(Range ax, Range ay, Range bx, Range by)
{
    // Ranges 0 to 1 and 1 to 2 overlap, since 1 < 1 is false. Each range needs lo no greater than
    // hi.
    return !(ax.hi < bx.lo || bx.hi < ax.lo || ay.hi < by.lo || by.hi < ay.lo);
}

}  // namespace

// Gives the box of an item on the front face. x is relative to the item's position, z runs in wall
// coordinates up to size.z / 2. y is relative too, except for types 4 to 6, which are tied to the
// merged part's lower or upper edge; callers must not add position.y there. An unlisted type gives
// a box without width or height.
Wall_prefab3D::ItemBox Wall_prefab3D::catalogueItemBox(const WallBuildInProperty& type) const
{
    const float h = size.z / 2;
    const float s1 = type.halfSize_x, s2 = type.halfSize_y;
    // A size_z of 0 counts as no depth given, and halfSize_x takes its place.
    const float d = type.size_z == 0 ? s1 : type.size_z;
    const float bottom = mergedPart ? mergedPart->getPosition().y : 0.0f;
    const float top = bottom + (mergedPart ? mergedPart->size.y : 0.0f);
    ItemBox b{{0, 0, 0}, {0, 0, h}};
    switch (type.type) {
    case 0: {
        // Read only: a missing cable-box type stands in with the defaults of a new one.
        const auto found = getCableBoxProperty(type.name);
        const CableBoxProperty2 box = found ? *found : CableBoxProperty2(type.name);
        // The factor 0.0005 halves and scales in one go: a width of 100 gives 0.05 to each side.
        // The height is not halved, because the box reaches inwards from the face by its full
        // value.
        const float w = float(box.width) * 0.0005f, l = float(box.length) * 0.0005f;
        b = {{-w, -l, h - float(box.height) * 0.001f}, {w, l, h}};
        break;
    }
    case 1:
        b = {{-s1, -s1, h - 2 * s2}, {s1, s1, h}};
        break;
    case 2:
        b = {{-s1, -s1, -h}, {s1, s1, h}};
        break;
    case 3:
        b = {{-s1, -s2, -h}, {s1, s2, h}};
        break;
    case 4:
        b = {{-s1, top - 2 * s2, h - d}, {s1, top, h}};
        break;
    case 5:
        b = {{-s1, bottom, h - d}, {s1, bottom + 2 * s2, h}};
        break;
    case 6:
        b = {{-s1, bottom, h - d}, {s1, top, h}};
        break;
    case 7:
        // With neither bit 2 nor bit 8 set the two half sizes change places, which turns the box
        // by a quarter.
        if (type.lineFlags & (2 | 8))
            b = {{-s1, -s2, -h}, {s1, s2, h}};
        else
            b = {{-s2, -s1, -h}, {s2, s1, h}};
        break;
    default:
        break;
    }
    return b;
}

Wall_prefab3D::ItemBox Wall_prefab3D::buildInBox(const WallBuildIn_base& item) const
{
    const float h = size.z / 2;
    // A hand hole carries its own size, so it needs no catalogue entry and reaches size.z inwards
    // from its face.
    if (const auto* hole = dynamic_cast<const WallBuildIn_HandHole*>(&item)) {
        const Vector3 s = hole->size;
        const float z0 = item.onFrontFace ? h - s.z : -h, z1 = item.onFrontFace ? h : -h + s.z;
        return {{item.position.x - s.x / 2, item.position.y - s.y / 2, z0},
                {item.position.x + s.x / 2, item.position.y + s.y / 2, z1}};
    }
    const auto type = getWallBuildInProperty(item.name);
    if (!type)
        return {};
    ItemBox b = catalogueItemBox(*type);
    if (!item.onFrontFace) {
        // Types 4 and 6 end at the merged part's top; on this face that edge shifts by the height
        // difference.
        if ((type->type == 4 || type->type == 6) && mainSetting->outSidePanelHeightDifference != 0)
            b.max.y += mainSetting->outSidePanelHeightDifference;
        // The catalogue box is for the front face, so the other face mirrors it in z: 0.07 to 0.1
        // becomes -0.1 to -0.07. The old minimum is kept aside because it is overwritten first.
        const float z0 = b.min.z;
        b.min.z = -b.max.z;
        b.max.z = -z0;
    }
    b.min.x += item.position.x;
    b.max.x += item.position.x;
    if (type->type < 4 || type->type > 6) {
        b.min.y += item.position.y;
        b.max.y += item.position.y;
    }
    return b;
}

// Adds the item only if its widened box lies within the merged part and clears the first opening
// of each segment and the items already placed. z is not compared, so items on opposite faces
// block each other as well. A false return leaves the wall unchanged.
bool Wall_prefab3D::addBuiltIn(const Vector2& position, uint8_t face, const std::string& typeName)
{
    const auto type = getWallBuildInProperty(typeName);
    if (!type || !mergedPart)
        return false;
    const ItemBox b = catalogueItemBox(*type);
    Range x{b.min.x + position.x, b.max.x + position.x};
    Range y{b.min.y + position.y, b.max.y + position.y};
    // Types 4 to 6 rest on an edge of the merged part. That side is drawn in by 0.0099 here and
    // pushed out again below, so it lands on the edge itself and passes the containment test,
    // while the other sides keep their margin.
    if (type->type == 5)
        y = {b.min.y + 0.0099f, b.max.y};
    else if (type->type == 4)
        y = {b.min.y, b.max.y - 0.0099f};
    else if (type->type == 6)
        y = {b.min.y + 0.0099f, b.max.y - 0.0099f};
    x = {x.lo - 0.0099f, x.hi + 0.0099f};
    y = {y.lo - 0.0099f, y.hi + 0.0099f};

    const Vector3 p = mergedPart->getPosition();
    if (x.lo < p.x || x.hi > p.x + mergedPart->size.x || y.lo < p.y || y.hi > p.y + mergedPart->size.y)
        return false;
    for (const auto& segment : segments)
        if (const SegmentOpening* o = segment->firstOpening())
            if (overlaps(x, y, {o->x0, o->x1}, {o->bottom, o->top}))
                return false;
    for (const auto& item : buildIns)
        if (item) {
            // The new item's box alone carries the margin, so a gap of less than 0.0099 to a
            // neighbour is refused.
            const ItemBox other = buildInBox(*item);
            if (overlaps(x, y, {other.min.x, other.max.x}, {other.min.y, other.max.y}))
                return false;
        }

    if (type->type == 0) {
        auto box = std::make_shared<WallBuildIn_CableBox>(position, face, typeName);
        buildIns.push_back(box);
        if (type->lineFlags & 8)
            addHandHoleForCableBox(box, face);
    } else {
        buildIns.push_back(std::make_shared<WallBuildIn_base>(position, face, typeName));
    }
    raiseFlags({6, 7});
    mergedPart->markRenderDataDirty();
    if (mainSetting->wallPrefabType == 3)
        for (const auto& segment : segments)
            for (subwall_base* part : segment->parts)
                if (part)
                    part->markBarsDirty();
    return true;
}

bool Wall_prefab3D::addFreeTube(Vector2 start, uint8_t startFace, Vector2 end, uint8_t endFace, float radius)
{
    // The longer axis decides, and x wins a tie. From (3, 1) to (1, 2), dx is -2 and dy is 1, so
    // the points are swapped although dy is positive.
    const float dx = end.x - start.x, dy = end.y - start.y;
    // The points follow the run's direction; the face bytes keep their argument order.
    if (std::fabs(dx) >= std::fabs(dy) ? dx < 0 : dy < 0)
        std::swap(start, end);
    tubes.push_back(std::make_shared<WallBuildIn_FreeTube>(start, startFace, end, endFace, radius));
    raiseFlags({7});
    return true;
}

// The name must match exactly. The result shares its items with the wall, so changing one changes
// the wall's; it is empty when nothing matches.
std::vector<std::shared_ptr<WallBuildIn_base>> Wall_prefab3D::buildInsByName(const std::string& name) const
{
    std::vector<std::shared_ptr<WallBuildIn_base>> out;
    for (const auto& item : buildIns)
        if (item && item->name == name)
            out.push_back(item);
    return out;
}

}  // namespace zel

namespace zel {

// Appends limiters to derivedRecords, from which generatePositionLimiters fills the mesh; nothing
// is removed here. Applies to wallPrefabType 1 alone.
void Wall_prefab3D::placeCavityPositionLimiters()
{
    if (!mainSetting || mainSetting->wallPrefabType != 1)
        return;
    const auto barsOf = [](const RebarBatch* group) {
        return group ? group->copyRebarList(true) : std::vector<std::shared_ptr<RebarData>>{};
    };
    for (subwall_base* part : subWallsOfKind(subwall_base::kFlat)) {
        if (!part->isShownInHierarchy())
            continue;
        std::vector<RebarBatch*> groups;
        part->collectRebarBatches(groups);
        // Indices up to 4 are read below. Missing groups become null, which barsOf turns into an
        // empty list.
        groups.resize(std::max<size_t>(groups.size(), 5), nullptr);
        // The tie grid finds the crossings; a scratch group receives what it would lay there, and
        // only the crossing points are kept.
        const auto scratch = std::make_shared<RebarBatch>();
        TieGridLayout layout = barSpecDefaults();
        const VORN::Matrix4 toWall = part->getLocalMatrix();
        // Vertical bars of the part make the columns, its hoops the rows.
        for (size_t g : {0u, 1u})
            appendBarBoxes(layout, barsOf(groups[g]), scratch.get(), 0.003f, 1, true, toWall);
        for (size_t g : {3u, 4u})
            appendBarBoxes(layout, barsOf(groups[g]), scratch.get(), 0.003f, 1, false, toWall);
        // From the second row and column on, every third crossing; the count starts again at the
        // second row from the top.
        layout.anchorRow = 1;
        layout.anchorColumn = 1;
        layout.rowPeriod = 3;
        layout.columnPeriod = 3;
        layout.equalRadii = true;
        layout.patternRows.insert(-2);
        // Walked from the side without an end member; the count starts again at the second column
        // from a lone end member.
        subwall_base* previous = nullptr;
        subwall_base* next = nullptr;
        for (size_t s = 0; s < segments.size(); ++s)
            if (std::find(segments[s]->parts.begin(), segments[s]->parts.end(), part) != segments[s]->parts.end()) {
                if (s > 0)
                    previous = segments[s - 1]->singlePartOfKind(subwall_base::kEndpoint);
                if (s + 1 < segments.size())
                    next = segments[s + 1]->singlePartOfKind(subwall_base::kEndpoint);
                break;
            }
        // With end members on both sides, or on neither, side stays 0 and no column is added to
        // the pattern.
        int32_t side = 0;
        if (previous && !next) {
            layout.patternColumns.insert(1);
            side = -1;
        } else if (next && !previous) {
            layout.patternColumns.insert(-2);
            side = 1;
        }
        generateTies(layout, 1, side, 0);
        const auto found = layout.ties.find(scratch.get());
        if (found == layout.ties.end())
            continue;
        for (const TieRecord& tie : found->second) {
            auto limiter = makeWallBuildInPositionLimter();
            // The tie points are taken as wall positions without conversion, since the bars went
            // in with toWall.
            limiter->position = {tie.start.x, tie.start.y};
            derivedRecords.push_back(limiter);
        }
    }
}

}  // namespace zel
