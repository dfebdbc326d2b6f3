#include "commands/Command_Wall3D_CheckInterSectionPointAtWall.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdint>
#include <limits>
#include <cmath>
#include <set>
#include <utility>

#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "catalogue/CableBoxProperty2.h"
#include "catalogue/Column2D_Data.h"
#include "catalogue/PropertyLookups.h"
#include "catalogue/WallBuildInProperty.h"
#include "column/Column2.h"
#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "commands/AddObjectDialog.h"
#include "dialogs/GUI_CustomBuildInManager.h"
#include "foundation/LogBase.h"
#include "vorn/core/Aabb.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_mainSetting.h"

namespace zel {

using VORN::Vector3;

namespace {

// The insulation and outer leaf stand out of the wall's -z face when its settings have them.
float wallOuterLayersDepth(const Wall_prefab3D& wall)
{
    if (!wall.mainSetting)
        return 0.0f;
    const subwall_mainSetting& m = *wall.mainSetting;
    return (m.haveWarmComponent ? m.warmComponentWidth : 0.0f) + (m.haveOutsideComponent ? m.outsideComponentWidth : 0.0f);
}

// The ray in a member's frame.
struct MemberPickLocalRay {
    Vector3 origin, direction;
};
// v turned by the inverse of the unit quaternion q, in plain floats: this runs for every wall on
// every mouse move.
Vector3 memberPickUnturn(const VORN::Quaternion& q, float vx, float vy, float vz)
{
    const float ux = -q.x, uy = -q.y, uz = -q.z, w = q.w;
    // t = 2 (u x v); v' = v + w t + u x t
    const float tx = 2 * (uy * vz - uz * vy), ty = 2 * (uz * vx - ux * vz), tz = 2 * (ux * vy - uy * vx);
    return Vector3(vx + w * tx + (uy * tz - uz * ty), vy + w * ty + (uz * tx - ux * tz),
                   vz + w * tz + (ux * ty - uy * tx));
}

Vector3 memberPickToLocal(const MemberFrame& frame, const Vector3& world)
{
    return memberPickUnturn(frame.orientation, world.x - frame.position.x, world.y - frame.position.y,
                            world.z - frame.position.z);
}

MemberPickLocalRay memberPickLocalRay(const ViewPick& pick, const MemberFrame& frame)
{
    return {memberPickToLocal(frame, pick.origin),
            memberPickUnturn(frame.orientation, pick.direction.x, pick.direction.y, pick.direction.z)};
}

// The ray's parameter and point on the plane z = value (axis 2) or x = value (axis 0); false when
// it runs parallel or the plane lies behind its origin.
bool memberPickMeetPlane(const MemberPickLocalRay& ray, int axis, float value, float& t, Vector3& point)
{
    const float d = axis == 0 ? ray.direction.x : ray.direction.z;
    const float o = axis == 0 ? ray.origin.x : ray.origin.z;
    if (std::fabs(d) < 1e-9f)
        return false;
    t = (value - o) / d;
    if (t < 0)
        return false;
    point = ray.origin + ray.direction * t;
    return true;
}

// Whether the face point lies in one of the wall's openings (the rectangle of each part's
// first cut-out).
bool memberPickInWallOpening(const Wall_prefab3D& wall, float x, float y)
{
    for (const auto& segment : wall.segments)
        if (const SegmentOpening* o = segment ? segment->firstOpening() : nullptr)
            if (x > o->x0 && x < o->x1 && y > o->bottom && y < o->top)
                return true;
    return false;
}

}  // namespace

MemberFrame memberFrameOf(const BaseObject& member)
{
    MemberFrame f;
    if (member.sceneNode()) {
        Vector3 scale(1, 1, 1);
        member.worldTransform(f.position, f.orientation, scale);
        return f;
    }
    // Without scene nodes the placements are composed up the owner chain directly: members and
    // floors are not scaled, and the per-mouse-move picking over many walls stays cheap.
    f.position = member.getPosition();
    f.orientation = member.getOrientation();
    for (auto o = member.getOwner().lock(); o; o = o->getOwner().lock()) {
        const VORN::Quaternion q = o->getOrientation();
        const Vector3 p = o->getPosition();
        // Floors are as a rule only raised: no turn to compose.
        if (q.w == 1.0f && q.x == 0.0f && q.y == 0.0f && q.z == 0.0f) {
            f.position = Vector3(f.position.x + p.x, f.position.y + p.y, f.position.z + p.z);
            continue;
        }
        f.position = p + q * f.position;
        f.orientation = q * f.orientation;
    }
    return f;
}

bool isPlanViewDirection(const Vector3& direction)
{
    return std::fabs(direction.dotProduct(Vector3::UNIT_Y)) > 0.99f;
}

MemberFaceHit hitWallFace(const ViewPick& pick, const Wall_prefab3D& wall, const MemberFrame& frame, int side,
                          int32_t planHeight)
{
    MemberFaceHit h;
    const float L = wall.length(), H = wall.height(), T = wall.thickness();
    if (pick.planView) {
        const Vector3 p = memberPickToLocal(frame, pick.cursor);
        if (p.x > 0 && p.x < L) {
            h.hit = h.inside = true;
            h.point = Vector3(p.x, float(planHeight) * 0.001f, 0);
            h.distance = std::fabs(p.z);
        }
        return h;
    }
    const MemberPickLocalRay ray = memberPickLocalRay(pick, frame);
    if (std::fabs(ray.direction.z) < 0.1f)
        return h;
    const bool towardsPlusZ = ray.direction.z > 0;
    float face = T / 2;
    if ((towardsPlusZ && side == 0) || (!towardsPlusZ && side == 1))
        face = -T / 2 - wallOuterLayersDepth(wall);
    if (!memberPickMeetPlane(ray, 2, face, h.distance, h.point))
        return h;
    h.hit = true;
    h.inside = h.point.x >= 0 && h.point.x <= L && h.point.y >= 0 && h.point.y <= H &&
               !memberPickInWallOpening(wall, h.point.x, h.point.y);
    return h;
}

MemberFaceHit hitBeamFace(const ViewPick& pick, Beam2& beam, const MemberFrame& frame, int32_t planHeight)
{
    MemberFaceHit h;
    const float half = beam.length / 2, W = beam.width;
    if (pick.planView) {
        const Vector3 p = frame.toLocal(pick.cursor);
        if (p.x > -half && p.x < half) {
            h.hit = h.inside = true;
            h.point = Vector3(p.x, float(planHeight) * 0.001f, 0);
            h.distance = std::fabs(p.z);
        }
        return h;
    }
    const MemberPickLocalRay ray = memberPickLocalRay(pick, frame);
    if (std::fabs(ray.direction.z) < 0.1f)
        return h;
    const float face = ray.direction.z > 0 ? -W / 2 : W / 2;
    if (!memberPickMeetPlane(ray, 2, face, h.distance, h.point))
        return h;
    h.hit = true;
    const float top = beam.resolveAutoDrawingValue();
    h.inside = h.point.x >= -half && h.point.x <= half && h.point.y >= 0 && h.point.y <= top;
    return h;
}

MemberFaceHit hitColumnFace(const ViewPick& pick, const Column2& column, const MemberFrame& frame)
{
    MemberFaceHit h;
    if (pick.planView)
        return h;
    const auto setting = column.findDrawingSetting();
    const float width = setting ? setting->size_x : 0.0f, depth = setting ? setting->size_y : 0.0f;
    const float height = column.columnHeight();
    const MemberPickLocalRay ray = memberPickLocalRay(pick, frame);
    const float dx = ray.direction.x, dz = ray.direction.z;
    if (std::fabs(dz) < 0.1f && std::fabs(dx) < 0.1f)
        return h;
    if (std::fabs(dz) > std::fabs(dx)) {
        if (!memberPickMeetPlane(ray, 2, dz > 0 ? -depth / 2 : depth / 2, h.distance, h.point))
            return h;
        h.inside = h.point.x >= -width / 2 && h.point.x <= width / 2;
    } else {
        if (!memberPickMeetPlane(ray, 0, dx > 0 ? -width / 2 : width / 2, h.distance, h.point))
            return h;
        h.inside = h.point.z >= -depth / 2 && h.point.z <= depth / 2;
    }
    h.hit = true;
    h.inside = h.inside && h.point.y >= 0 && h.point.y <= height;
    return h;
}

// ---- The command base ----------------------------------------------------------------------------

Command_Wall3D_CheckInterSectionPointAtWall::Command_Wall3D_CheckInterSectionPointAtWall() = default;
Command_Wall3D_CheckInterSectionPointAtWall::~Command_Wall3D_CheckInterSectionPointAtWall() = default;

void Command_Wall3D_CheckInterSectionPointAtWall::end(bool completed)
{
    if (pickedWall) {
        if (restoreMarkFlag)
            pickedWall->setMarkedAndRefresh(true);
        pickedWall->setHighlighted(false);
    }
    if (pickedBeam)
        pickedBeam->setHighlighted(false);
    if (CommandHost* host = commandHost())
        host->clearSelection(false);
    pickedWall.reset();
    pickedBeam.reset();
    restoreMarkFlag = false;
    Command_ObjectRelevant::end(completed);
}

void Command_Wall3D_CheckInterSectionPointAtWall::nextStep()
{
    Command_ObjectRelevant::nextStep();
    if (stepPosition() == 1 && selectedWalls.size() == 1 && !pickedWall)
        pickedWall = *selectedWalls.begin();
}

bool Command_Wall3D_CheckInterSectionPointAtWall::refreshPlanView()
{
    CommandHost* host = commandHost();
    notPlanView = !isPlanViewDirection(host ? host->cameraDirection() : Vector3(0, -1, 0));
    return notPlanView;
}

ViewPick Command_Wall3D_CheckInterSectionPointAtWall::currentPick()
{
    ViewPick pick;
    if (CommandHost* host = commandHost()) {
        pick.cursor = host->cursorPoint();
        Vector3 d = host->cameraDirection();
        if (d.normalise() <= 0)
            d = Vector3(0, -1, 0);
        pick.direction = d;
        pick.origin = pick.cursor - d * (host->cameraPosition() - pick.cursor).length();
    }
    pick.planView = isPlanViewDirection(pick.direction);
    notPlanView = !pick.planView;
    return pick;
}

void Command_Wall3D_CheckInterSectionPointAtWall::holdWall(const std::shared_ptr<Wall_prefab3D>& wall)
{
    pickedWall = wall;
    wall->setHighlighted(true);
    if (wall->isMarked()) {
        wall->setMarkedAndRefresh(false);
        restoreMarkFlag = true;
    }
}

namespace {

// The frame of the owner the last member had: the selected members of a floor share it, so the
// search over them composes it once.
struct OwnerFrameMemo {
    const BaseObject* owner = nullptr;
    MemberFrame frame;
};

// The member's own placement composed with its owner's frame (none: the placement alone).
MemberFrame composeWithOwner(const Vector3& position, const VORN::Quaternion& orientation, const MemberFrame* owner)
{
    MemberFrame f;
    f.position = position;
    f.orientation = orientation;
    if (!owner)
        return f;
    const MemberFrame& of = *owner;
    const VORN::Quaternion& q = of.orientation;
    if (q.w == 1.0f && q.x == 0.0f && q.y == 0.0f && q.z == 0.0f) {
        f.position = Vector3(f.position.x + of.position.x, f.position.y + of.position.y, f.position.z + of.position.z);
        return f;
    }
    f.position = of.position + q * f.position;
    f.orientation = q * f.orientation;
    return f;
}

MemberFrame memberFrameThrough(const BaseObject& member, OwnerFrameMemo& memo)
{
    if (member.sceneNode())
        return memberFrameOf(member);
    const std::shared_ptr<BaseObject> o = member.owner.lock();
    if (!o)
        return composeWithOwner(member.getPosition(), member.getOrientation(), nullptr);
    if (memo.owner != o.get()) {
        memo.owner = o.get();
        memo.frame = memberFrameOf(*o);
    }
    return composeWithOwner(member.getPosition(), member.getOrientation(), &memo.frame);
}

// The member of the set whose face the pick meets nearest, inside the face, with its hit.
template <class Member, class Hit>
std::pair<std::shared_ptr<Member>, MemberFaceHit> nearestMemberHit(const std::set<std::shared_ptr<Member>>& members,
                                                                  const Hit& hitOf)
{
    std::pair<std::shared_ptr<Member>, MemberFaceHit> best;
    OwnerFrameMemo memo;
    for (const auto& member : members) {
        if (!member)
            continue;
        const MemberFaceHit h = hitOf(*member, memberFrameThrough(*member, memo));
        if (h.inside && (!best.first || h.distance < best.second.distance))
            best = {member, h};
    }
    return best;
}

// The bits a wall's pick frame and world box come from, as 8-byte words: its placement record
// (position, scale, turn), and its length, height, thickness and outer layers' depth.
using WallPlacedBits = std::array<uint64_t, 5>;
using WallSizeBits = std::array<uint64_t, 2>;
static_assert(sizeof(DetachedTransform) == sizeof(WallPlacedBits));

template <class Words, class Value>
Words wallPickWords(const Value& value)
{
    static_assert(sizeof(Value) == sizeof(Words));
    Words words;
    std::memcpy(words.data(), &value, sizeof(words));
    return words;
}

// Bit for bit (a -0 is not a 0): the frame of the same bits is the same frame.
template <class Words>
bool sameWallPickWords(const Words& a, const Words& b)
{
    uint64_t differ = 0;
    for (size_t i = 0; i < a.size(); ++i)
        differ |= a[i] ^ b[i];
    return differ == 0;
}

}  // namespace

// A wall's frame composed through its owner and the world box of the region its face hits can
// lie in, kept with the bits they were made from: reused while the bits stay the same, made
// afresh when one changes (the wall or its floor moved or turned, the wall was resized).
struct Command_Wall3D_CheckInterSectionPointAtWall::WallPickEntry {
    const Wall_prefab3D* wall = nullptr;
    WallPlacedBits placed{};
    WallSizeBits sized{};
    // The count of the owner frame the entry was made under (see WallPickOwner).
    uint64_t ownerCount = 0;
    MemberFrame frame;
    Vector3 low{0, 0, 0}, high{0, 0, 0};
};

// The owner frames the entries were made under, each with a count, a fresh one whenever the bits
// of that owner's frame change: an entry of another count than its owner's is made afresh.
struct Command_Wall3D_CheckInterSectionPointAtWall::WallPickOwner {
    struct Seen {
        const BaseObject* owner = nullptr;
        std::array<uint64_t, 4> frameBits{};
        uint64_t count = 0;
    };
    // A few floors' walls are picked together; more owners take the oldest slot over.
    static constexpr size_t kSlots = 8;
    std::vector<Seen> seen;
    size_t nextSlot = 0;
    uint64_t lastCount = 0;
    // The count of the owner's (null: no owner's) present frame.
    uint64_t meet(const BaseObject* o, const MemberFrame* frame)
    {
        struct Bits {
            Vector3 position;
            VORN::Quaternion orientation;
            float pad = 0;
        } bits{frame ? frame->position : Vector3::ZERO, frame ? frame->orientation : VORN::Quaternion::IDENTITY};
        const auto words = wallPickWords<std::array<uint64_t, 4>>(bits);
        for (Seen& s : seen)
            if (s.owner == o) {
                if (!sameWallPickWords(words, s.frameBits)) {
                    s.frameBits = words;
                    s.count = ++lastCount;
                }
                return s.count;
            }
        const Seen fresh{o, words, ++lastCount};
        if (seen.size() < kSlots) {
            seen.push_back(fresh);
        } else {
            seen[nextSlot] = fresh;
            nextSlot = (nextSlot + 1) % kSlots;
        }
        return fresh.count;
    }
};

struct Command_Wall3D_CheckInterSectionPointAtWall::WallPickMemo {
    std::vector<WallPickEntry> entries;
    WallPickOwner owners;
};

namespace {

// A pick ray for box tests: its origin, the inverse of its direction's components (0 where one
// is too small to divide by), and the slack every box is widened by.
struct WallPickRay {
    Vector3 origin, inverse;
    bool along[3];
    float slack;
    WallPickRay(const Vector3& o, const Vector3& direction, float s) : origin(o), slack(s)
    {
        for (int axis = 0; axis < 3; ++axis) {
            along[axis] = std::fabs(direction[axis]) >= 1e-20f;
            inverse[axis] = along[axis] ? 1.0f / direction[axis] : 0.0f;
        }
    }
    // Whether the ray, from parameter 0 on, meets the box widened by the slack on every side.
    bool meets(const Vector3& low, const Vector3& high) const
    {
        float tNear = 0.0f, tFar = std::numeric_limits<float>::infinity();
        for (int axis = 0; axis < 3; ++axis) {
            const float o = origin[axis], lo = low[axis] - slack, hi = high[axis] + slack;
            if (!along[axis]) {
                if (o < lo || o > hi)
                    return false;
                continue;
            }
            float t1 = (lo - o) * inverse[axis], t2 = (hi - o) * inverse[axis];
            if (t1 > t2)
                std::swap(t1, t2);
            tNear = std::max(tNear, t1);
            tFar = std::min(tFar, t2);
        }
        return tNear <= tFar;
    }
};

}  // namespace

std::pair<std::shared_ptr<Wall_prefab3D>, MemberFaceHit>
Command_Wall3D_CheckInterSectionPointAtWall::nearestWallHit(const ViewPick& pick, int side)
{
    std::pair<std::shared_ptr<Wall_prefab3D>, MemberFaceHit> best;
    const auto counts = [&pick](const MemberFaceHit& h) { return h.hit && (pick.planView ? h.distance >= 0 : h.distance > 0); };
    const auto offer = [&](const std::shared_ptr<Wall_prefab3D>& wall, const MemberFaceHit& h) {
        if (counts(h) && h.inside && (!best.first || h.distance < best.second.distance))
            best = {wall, h};
    };
    if (!wallPickMemo)
        wallPickMemo = std::make_unique<WallPickMemo>();
    std::vector<WallPickEntry>& entries = wallPickMemo->entries;
    if (entries.size() != selectedWalls.size())
        entries.resize(selectedWalls.size());
    // The walls of a floor share their owner: its frame is composed once.
    std::shared_ptr<BaseObject> owner;
    MemberFrame ownerFrame;
    uint64_t ownerCount = 0;
    // The rounding of a hit far along the ray, relative to the ray's origin.
    const float slack = 1e-4f * std::max({std::fabs(pick.origin.x), std::fabs(pick.origin.y), std::fabs(pick.origin.z)});
    WallPickOwner& ownerState = wallPickMemo->owners;
    const WallPickRay ray(pick.origin, pick.direction, slack);
    size_t index = 0;
    for (const auto& wallRef : selectedWalls) {
        WallPickEntry& entry = entries[index++];
        if (!wallRef)
            continue;
        const Wall_prefab3D& wall = *wallRef;
        if (wall.sceneNode()) {
            offer(wallRef, hitWallFace(pick, wall, memberFrameOf(wall), side, planHeight));
            continue;
        }
        const MemberFrame* of = nullptr;
        if (owner && !owner.owner_before(wall.owner) && !wall.owner.owner_before(owner)) {
            of = &ownerFrame;
        } else if (std::shared_ptr<BaseObject> o = wall.owner.lock()) {
            if (o != owner) {
                owner = std::move(o);
                ownerFrame = memberFrameOf(*owner);
                ownerCount = ownerState.meet(owner.get(), &ownerFrame);
            }
            of = &ownerFrame;
        }
        const uint64_t frameCount = of ? ownerCount : ownerState.meet(nullptr, nullptr);
        static const DetachedTransform unplaced;
        const DetachedTransform* placedRecord = wall.detachedTransform();
        const DetachedTransform& placed = placedRecord ? *placedRecord : unplaced;
        const WallPlacedBits placedBits = wallPickWords<WallPlacedBits>(placed);
        const float L = wall.length(), H = wall.height(), T = wall.thickness(), outer = wallOuterLayersDepth(wall);
        const WallSizeBits sizeBits = wallPickWords<WallSizeBits>(std::array<float, 4>{L, H, T, outer});
        if (entry.wall != &wall || entry.ownerCount != frameCount || !sameWallPickWords(entry.placed, placedBits) ||
            !sameWallPickWords(entry.sized, sizeBits)) {
            entry.wall = &wall;
            entry.placed = placedBits;
            entry.sized = sizeBits;
            entry.ownerCount = frameCount;
            entry.frame = composeWithOwner(placed.position, placed.orientation, of);
            VORN::Aabb box = VORN::Aabb::BOX_NULL;
            for (float x : {0.0f, L})
                for (float y : {0.0f, H})
                    for (float z : {-T / 2 - outer, T / 2})
                        box.merge(entry.frame.toWorld(Vector3(x, y, z)));
            const Vector3 lo = box.getMinimum(), hi = box.getMaximum();
            // A centimetre and the rounding of the frame's coordinates beyond the exact box.
            const float margin = 0.01f + 1e-4f * std::max({std::fabs(lo.x), std::fabs(lo.y), std::fabs(lo.z),
                                                           std::fabs(hi.x), std::fabs(hi.y), std::fabs(hi.z)});
            entry.low = lo - Vector3(margin, margin, margin);
            entry.high = hi + Vector3(margin, margin, margin);
        }
        // Off the plan view only a ray through the box can meet the wall's face inside it.
        if (!pick.planView && !ray.meets(entry.low, entry.high))
            continue;
        offer(wallRef, hitWallFace(pick, wall, entry.frame, side, planHeight));
    }
    return best;
}

Command_Wall3D_CheckInterSectionPointAtWall::PointHit Command_Wall3D_CheckInterSectionPointAtWall::pointOnWall(int side)
{
    PointHit out;
    const ViewPick pick = currentPick();
    // A point picked in a plan view lies over the axis (its distance may be 0); a ray hit must lie
    // in front of the ray's origin.
    const auto counts = [&pick](const MemberFaceHit& h) { return h.hit && (pick.planView ? h.distance >= 0 : h.distance > 0); };
    if (pickWalls) {
        if (pickedWall) {
            const MemberFaceHit h = hitWallFace(pick, *pickedWall, memberFrameOf(*pickedWall), side, planHeight);
            if (counts(h))
                out = {true, h.point};
            return out;
        }
        const auto [nearest, best] = nearestWallHit(pick, side);
        if (nearest) {
            holdWall(nearest);
            out = {true, best.point};
        }
        return out;
    }
    if (column) {
        const MemberFaceHit h = hitColumnFace(pick, *column, memberFrameOf(*column));
        if (counts(h))
            out = {true, h.point};
        return out;
    }
    if (pickedBeam) {
        const MemberFaceHit h = hitBeamFace(pick, *pickedBeam, memberFrameOf(*pickedBeam), planHeight);
        if (counts(h))
            out = {true, h.point};
        return out;
    }
    const auto [nearest, best] = nearestMemberHit(selectedBeams, [&](Beam2& beam, const MemberFrame& frame) {
        const MemberFaceHit h = hitBeamFace(pick, beam, frame, planHeight);
        return counts(h) ? h : MemberFaceHit{};
    });
    if (nearest) {
        pickedBeam = nearest;
        nearest->setHighlighted(true);
        out = {true, best.point};
    }
    return out;
}

std::vector<std::shared_ptr<WallBuildIn_base>>
Command_Wall3D_CheckInterSectionPointAtWall::builtInsAtPoint(const Vector3& p, bool withHandHoles,
                                                              bool withEmbeddedParts) const
{
    std::vector<std::shared_ptr<WallBuildIn_base>> out;
    if (!pickedWall || p.z == 0.0f)
        return out;
    const bool plusFace = p.z > 0;
    for (const auto& item : pickedWall->buildIns) {
        if (!item || item->removed)
            continue;
        const int32_t kind = item->typeCode;
        bool candidate = kind == WallBuildIn_CableBox::kTypeCode || (kind == WallBuildIn_HandHole::kTypeCode && withHandHoles);
        if (!candidate && kind == 0 && withEmbeddedParts) {
            const auto type = getWallBuildInProperty(item->name);
            candidate = type && type->type >= 4 && type->type <= 6;
        }
        if (!candidate || (item->onFrontFace != 0) != plusFace)
            continue;
        float cx = item->position.x, cy = item->position.y, hx = 0, hy = 0;
        if (kind == 0) {
            const Wall_prefab3D::ItemBox b = pickedWall->buildInBox(*item);
            hx = (b.max.x - b.min.x) / 2;
            hy = (b.max.y - b.min.y) / 2;
            // Items of the fixed-height types stand between the box's edges.
            cx = (b.max.x + b.min.x) / 2;
            cy = (b.max.y + b.min.y) / 2;
        } else {
            const VORN::Vector2 half = item->halfSize();
            hx = half.x;
            hy = half.y;
        }
        if (std::fabs(p.x - cx) <= hx + 0.01f && (!notPlanView || std::fabs(p.y - cy) <= hy + 0.01f))
            out.push_back(item);
    }
    return out;
}

std::vector<std::shared_ptr<WallBuildIn_base>>
Command_Wall3D_CheckInterSectionPointAtWall::builtInsUnderCursor(bool withHandHoles, bool withEmbeddedParts)
{
    if (!pickedWall)
        return {};
    refreshPlanView();
    if (notPlanView) {
        PointHit near = pointOnWall(0);
        if (near.found) {
            auto items = builtInsAtPoint(near.point, withHandHoles, withEmbeddedParts);
            if (!items.empty())
                return items;
        }
        PointHit far = pointOnWall(1);
        if (far.found)
            return builtInsAtPoint(far.point, withHandHoles, withEmbeddedParts);
        return {};
    }
    CommandHost* host = commandHost();
    const Vector3 p = memberFrameOf(*pickedWall).toLocal(host ? host->cursorPoint() : Vector3::ZERO);
    return builtInsAtPoint(p, withHandHoles, withEmbeddedParts);
}

// ---- Member mode ---------------------------------------------------------------------------------

Command_Wall3D_CheckInterSectionPointAtWall::PointHit Command_Wall3D_CheckInterSectionPointAtWall::notchPointAtCursor()
{
    PointHit out;
    if (!pickedBeam)
        return out;
    refreshPlanView();
    const float L = pickedBeam->length, W = pickedBeam->width;
    const float H = pickedBeam->resolveAutoDrawingValue();
    const float e = pickedBeam->setting ? pickedBeam->setting->mKeyHole_Depth : 0.0f;
    Vector3 p;
    if (notPlanView) {
        const PointHit hit = pointOnWall(0);
        if (!hit.found)
            return out;
        p = hit.point;
        p.z = p.z >= 0 ? 0.01f : -0.01f;
    } else {
        CommandHost* host = commandHost();
        p = memberFrameOf(*pickedBeam).toLocal(host ? host->snapPoint() : Vector3::ZERO);
        p.y = 0.05f;
    }
    if (std::fabs(p.x) <= L / 2 - 2 * e && p.y >= 0 && p.y <= H + 0.001f && std::fabs(p.z) <= W / 2 + 0.001f)
        out = {true, p};
    return out;
}

Command_Wall3D_CheckInterSectionPointAtWall::PointHit Command_Wall3D_CheckInterSectionPointAtWall::builtInPointAtCursor(bool snap)
{
    PointHit out;
    Vector3 itemSize;
    int32_t type = 0;
    if (!beamItemSize(itemSize, type) || !pickedBeam)
        return out;
    refreshPlanView();
    const float d = pickedBeam->length / 2, W = pickedBeam->width, sx = itemSize.x;
    CommandHost* host = commandHost();
    if (notPlanView) {
        const PointHit hit = pointOnWall(0);
        if (!hit.found)
            return out;
        Vector3 p = hit.point;
        if (!(p.x > sx - d && p.x < d - sx))
            return out;
        const Vector3 z = memberFrameOf(*pickedBeam).orientation * Vector3::UNIT_Z;
        const Vector3 view = host ? host->cameraDirection() : Vector3(0, -1, 0);
        p.z = z.dotProduct(view) > 0 ? -W / 2 : W / 2;
        if (snap && host && (host->snapFlags() & 0x800)) {
            if (std::fabs(p.y - memberFirstPoint.y) > std::fabs(p.x - memberFirstPoint.x))
                p.x = memberFirstPoint.x;
            else
                p.y = memberFirstPoint.y;
        }
        return {true, p};
    }
    Vector3 p = memberFrameOf(*pickedBeam).toLocal(host ? host->snapPoint() : Vector3::ZERO);
    if (!(p.x > sx - d && p.x < d - sx))
        return out;
    p.y = float(planHeight) / 1000.0f;
    if (type != 2)
        p.z = 0;
    return {true, p};
}

Command_Wall3D_CheckInterSectionPointAtWall::PointHit Command_Wall3D_CheckInterSectionPointAtWall::columnPointAtCursor()
{
    PointHit out;
    const std::shared_ptr<CableBoxProperty2> type = currentCableBoxType();
    if (!column || !type)
        return out;
    // Boxes go on the side faces: a plan view finds no point.
    const ViewPick pick = currentPick();
    if (pick.planView)
        return out;
    const MemberFaceHit h = hitColumnFace(pick, *column, memberFrameOf(*column));
    if (!(h.hit && h.inside && h.distance > 0))
        return out;
    const auto setting = column->findDrawingSetting();
    const float w = setting ? setting->size_x : 0.0f, t = setting ? setting->size_y : 0.0f;
    const float H = column->columnHeight();
    const float f = float(type->width) / 1000.0f, e = float(type->height) / 1000.0f;
    const Vector3& p = h.point;
    // Too near a vertical edge of the column.
    if (std::fabs(p.x) > w / 2 - f && std::fabs(p.z) > t / 2 - f)
        return out;
    if (p.y >= e && std::fabs(p.y) <= H - e - 0.001f)
        out = {true, p};
    return out;
}

std::shared_ptr<CableBoxProperty2> Command_Wall3D_CheckInterSectionPointAtWall::currentCableBoxType() const
{
    GUI_CustomBuildInManager* dialog = builtInDialog();
    return dialog ? std::dynamic_pointer_cast<CableBoxProperty2>(dialog->selectedCableBox()) : nullptr;
}

void Command_Wall3D_CheckInterSectionPointAtWall::memberPickPrepareStep()
{
    CommandHost* host = commandHost();
    if (!host)
        return;
    if (CommandManager* manager = commandManager())
        manager->busy = false;
    if (stepPosition() == 1)
        host->enterPointPick();
    else
        host->restoreIdleState();
    host->clearCaptureList();
}

bool Command_Wall3D_CheckInterSectionPointAtWall::takeOnlySelectedBeam()
{
    if (selectedBeams.size() == 1) {
        pickedBeam = *selectedBeams.begin();
        pickedBeam->setRebarFlag10OfChildren(false);
        return true;
    }
    if (CommandHost* host = commandHost())
        host->clearSelection(false);
    selectionCopy.clear();
    clearFiledSelection();
    consolePrint("请只选择一个梁后进行操作", kConsoleHint, kConsoleBlack);
    return false;
}

void Command_Wall3D_CheckInterSectionPointAtWall::endMemberPick(bool completed)
{
    if (pickedBeam)
        pickedBeam->setRebarFlag10OfChildren(true);
    if (column)
        column->setRebarFlag10OfChildren(true);
    Command_Wall3D_CheckInterSectionPointAtWall::end(completed);
    if (CommandManager* manager = commandManager()) {
        manager->hidePreview(0);
        manager->hidePreview(1);
    }
}

void Command_Wall3D_CheckInterSectionPointAtWall::memberPickInput(const std::string& text)
{
    if (stepPosition() <= 0)
        Command_ObjectRelevant::onInput(text);
}

}  // namespace zel
