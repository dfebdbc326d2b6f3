// Hoop densified zones (closed hoops round the vertical bars inside each drawn rectangle, one at
// every horizontal bar level) and the tie clean-up that drops part ties standing where a hoop leg
// or another bar already crosses the thickness.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

#include "geometry/MultiLine.h"
#include "model/ObjectRefresh.h"
#include "model/Shape3D.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"
#include "wall/WallHoopZones.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_base.h"

namespace zel {

using VORN::Vector2;
using VORN::Vector3;

namespace {

// Bar groups of a part by role: indices into its group list.
struct GroupRoles {
    // Each number is a position in the list that collectRebarBatches fills, so these tables hold
    // only while every part keeps its groups in that order.
    std::vector<size_t> vertical, horizontal, ties;
};

// An end part has its group 1 in no role, so the bars of that group count neither as verticals,
// nor as levels, nor as ties.
GroupRoles rolesOf(int32_t kind)
{
    if (kind == subwall_base::kEndpoint)
        return {{0, 2}, {3, 4, 5}, {6, 7}};
    return {{0, 1, 2}, {3, 4, 5}, {6, 7}};
}

// Flat parts come first, then end parts; parts of other kinds give no levels, verticals, ties or
// crossings.
std::vector<subwall_base*> zoneParts(const Wall_prefab3D& wall)
{
    std::vector<subwall_base*> parts = wall.subWallsOfKind(subwall_base::kFlat);
    for (subwall_base* p : wall.subWallsOfKind(subwall_base::kEndpoint))
        parts.push_back(p);
    return parts;
}

// Positions beyond the part's list and empty entries are skipped, so the result can be shorter
// than roles and its index says nothing about the role index.
std::vector<RebarBatch*> groupsOf(const subwall_base& part, const std::vector<size_t>& roles)
{
    std::vector<RebarBatch*> all;
    part.collectRebarBatches(all);
    std::vector<RebarBatch*> out;
    for (size_t i : roles)
        if (i < all.size() && all[i])
            out.push_back(all[i]);
    return out;
}

// The bar's box in the wall frame: its vertices moved by its offset and by the origin of its
// group in the wall.
bool hoopBarBox(const RebarData& bar, const Vector3& origin, Vector3& lo, Vector3& hi)
{
    // With no vertex at all lo and hi stay unset and the answer is false; callers must skip such a
    // bar.
    bool any = false;
    for (const SingleLine& line : bar.shape.lines)
        for (const LineVertex& v : line.vertices) {
            const Vector3 p(v.x + bar.offset.x + origin.x, v.y + bar.offset.y + origin.y,
                            v.z + bar.offset.z + origin.z);
            if (!any) {
                lo = hi = p;
                any = true;
            } else {
                lo.makeFloor(p);
                hi.makeCeil(p);
            }
        }
    return any;
}

Vector3 groupOrigin(const subwall_base& part, const RebarBatch& group)
{
    return part.getPosition() + group.getPosition();
}

// The answer tells whether the field was written. A difference of up to 1e-4 leaves the old value,
// so rounding noise alone does not cause a hoop to be rebuilt.
bool writeIfDiffers(float& field, float value)
{
    if (std::fabs(field - value) <= 1e-4f)
        return false;
    field = value;
    return true;
}

bool writeIfDiffers(Vector3& field, const Vector3& value)
{
    if (field.positionEquals(value, 1e-4f))
        return false;
    field = value;
    return true;
}

}  // namespace

// A level is the height of a bar's lowest vertex paired with the bar's radius. That height must
// lie in the zone, while along the wall an overlap is enough, both with 1 mm of tolerance.
void collectZoneLevels(const RebarBatch& group, const Vector3& origin, const Wall_prefab3D::Rect& zone,
                       std::vector<std::pair<float, float>>& out)
{
    for (const auto& bar : group.copyRebarList(false)) {
        if (bar->kindFlag == RebarKind::Hoop)
            continue;
        Vector3 lo, hi;
        if (!hoopBarBox(*bar, origin, lo, hi))
            continue;
        if (lo.y < zone.bottom - 0.001f || lo.y > zone.top + 0.001f)
            continue;
        if (hi.x < zone.left - 0.001f || lo.x > zone.right + 0.001f)
            continue;
        // Bars less than 0.01 apart in height share one level and the first one found gives both
        // height and radius: bars at 0.200 and 0.205 yield a single level at 0.200. This keeps the
        // bars of the two faces from asking for two hoops.
        bool near = false;
        for (const auto& level : out)
            near = near || std::fabs(level.first - lo.y) < 0.01f;
        if (!near)
            out.emplace_back(lo.y, bar->radius);
    }
}

// Collects one entry per position along the wall, merging the bars that stand behind each other
// across the thickness. Here x must lie in the zone and the height need only overlap it, the
// reverse of the test for levels.
void collectZoneVerticals(const RebarBatch& group, const Vector3& origin, const Wall_prefab3D::Rect& zone,
                          std::vector<ZoneVertical>& out)
{
    for (const auto& bar : group.copyRebarList(false)) {
        if (bar->kindFlag == RebarKind::Hoop)
            continue;
        Vector3 lo, hi;
        if (!hoopBarBox(*bar, origin, lo, hi))
            continue;
        if (lo.x < zone.left - 0.001f || lo.x > zone.right + 0.001f)
            continue;
        if (hi.y < zone.bottom - 0.001f || lo.y > zone.top + 0.001f)
            continue;
        const float r = bar->radius;
        // Example: a bar at x 1.0, z -0.08 with radius 0.006 opens an entry; one at x 1.0, z 0.08
        // with radius 0.008 then moves highZ to 0.08 and highRadius to 0.008, while the low side
        // keeps -0.08 and 0.006.
        auto found = std::find_if(out.begin(), out.end(), [&](const ZoneVertical& v) { return std::fabs(v.x - lo.x) <= 0.001f; });
        if (found == out.end()) {
            out.push_back({lo.x, lo.z, hi.z, r, r});
            continue;
        }
        if (lo.z < found->lowZ) {
            found->lowZ = lo.z;
            found->lowRadius = std::max(found->lowRadius, r);
        }
        if (hi.z > found->highZ) {
            found->highZ = hi.z;
            found->highRadius = std::max(found->highRadius, r);
        }
    }
}

// Leaves exactly the first n hoops of the group in use. Bars of other kinds and surplus hoops are
// marked removed, hoops marked earlier are taken back, and new ones are added only when the list
// runs short: with five hoops in the list, n = 3 marks two, and n = 6 later revives them and adds
// one.
void setHoopCount(RebarBatch& group, size_t n)
{
    std::vector<std::shared_ptr<RebarData>> bars;
    {
        // The lock covers only the copying; the bars are marked and added after it is released.
        std::lock_guard lock(group.mutex);
        bars = group.rebars;
    }
    size_t hoops = 0;
    for (const auto& bar : bars) {
        if (!bar)
            continue;
        const bool hoop = bar->kindFlag == RebarKind::Hoop;
        bar->setRemoved(!hoop || hoops >= n, false);
        hoops += hoop ? 1 : 0;
    }
    for (; hoops < n; ++hoops)
        group.addRebar(RebarKind::Hoop);
    group.markRenderDataDirty();
    queueObjectRefresh(&group);
}

// Works in two passes: the first finds the levels and verticals of every rectangle and the total
// number of hoops, the second hands the hoops of barGroupE out in the same order. The count must
// be complete before setHoopCount is called, since that call settles the whole group.
void Wall_prefab3D::generateHoopZones()
{
    if (!takeRegenerationFlag(13))
        return;
    const float L = size.x, T = size.z;
    if (Shape3D* shape = prepareShape(shapeC); shape && shape->outline) {
        MultiLine& lines = *shape->outline;
        lines.clear();
        // Every rectangle is outlined on the face at z = T/2, even one that gets no hoops below.
        for (const Rect& r : rectList) {
            lines.addPoint({r.left, r.bottom, T / 2});
            lines.addPoint({r.right, r.bottom, T / 2});
            lines.addPoint({r.right, r.top, T / 2});
            lines.addPoint({r.left, r.top, T / 2});
            lines.closeCurrentLine(true);
        }
        shape->markRenderDataDirty();
    }

    const std::vector<subwall_base*> parts = zoneParts(*this);
    struct Zone {
        std::vector<std::pair<float, float>> levels;
        std::vector<ZoneVertical> verticals;
    };
    std::vector<Zone> zones;
    size_t n = 0;
    for (const Rect& r : rectList) {
        Zone zone;
        for (subwall_base* part : parts) {
            const GroupRoles roles = rolesOf(part->kind);
            for (RebarBatch* g : groupsOf(*part, roles.horizontal))
                collectZoneLevels(*g, groupOrigin(*part, *g), r, zone.levels);
            // Parts beside the rectangle are passed over for verticals, taking the part to run
            // from its position to position plus length. Levels need no such test because each
            // bar's own box is checked.
            const float px = part->getPosition().x;
            if (px <= r.right && px + part->size.x >= r.left)
                for (RebarBatch* g : groupsOf(*part, roles.vertical))
                    collectZoneVerticals(*g, groupOrigin(*part, *g), r, zone.verticals);
        }
        // The second pass takes front and back as the outermost verticals, so this order is
        // required.
        std::sort(zone.verticals.begin(), zone.verticals.end(),
                  [](const ZoneVertical& a, const ZoneVertical& b) { return a.x < b.x; });
        std::sort(zone.levels.begin(), zone.levels.end());
        // A hoop needs two different verticals to close round. Emptying the levels takes the zone
        // out of the count and makes the second pass skip it, so both passes agree.
        if (zone.levels.size() < 2 || zone.verticals.size() < 2) {
            zone.levels.clear();
        } else {
            // The hoop takes the radius of its level's bar, so two radii down puts it directly
            // beneath that bar, touching it: a level at 0.200 with radius 0.005 gives a hoop at
            // 0.190.
            for (auto& level : zone.levels)
                level.first -= 2 * level.second;
        }
        n += zone.levels.size();
        zones.push_back(std::move(zone));
    }

    RebarBatch* hoopGroup = prepareBarGroup(barGroupE);
    RebarBatch* spare = prepareBarGroup(barGroupF);
    if (!hoopGroup)
        return;
    setHoopCount(*hoopGroup, n);
    // The second group is kept without hoops; all of them live in barGroupE.
    if (spare)
        setHoopCount(*spare, 0);
    const auto hoops = hoopGroup->copyHoopingList();
    // Runs on through all zones, so each hoop serves one level of one zone.
    size_t next = 0;
    for (const Zone& zone : zones) {
        if (zone.levels.empty())
            continue;
        const ZoneVertical& F = zone.verticals.front();
        const ZoneVertical& G = zone.verticals.back();
        // The outer faces of the first and last vertical. With F at 1.0, G at 1.6 and radii of
        // 0.008, xl is 0.992 and xr 1.608; a level radius of 0.005 then makes hoopHeight 0.626,
        // one hoop radius beyond each side.
        const float xl = std::min(F.x - F.lowRadius, F.x - F.highRadius);
        const float xr = std::max(G.x + G.lowRadius, G.x + G.highRadius);
        const float zl = std::min(F.lowZ - F.lowRadius, G.lowZ - G.lowRadius);
        const float zh = std::max(F.highZ + F.highRadius, G.highZ + G.highRadius);
        // The thickest of the corner bars sets the bend, so one bend radius fits all four corners.
        const float rc = std::max({F.lowRadius, F.highRadius, G.lowRadius, G.highRadius});
        const float xc = (xl + xr) / 2;
        const Vector3 facing = xc > L / 2 ? Vector3(1, 0, 0) : Vector3(-1, 0, 0);
        for (const auto& [y, r] : zone.levels) {
            if (next >= hoops.size())
                break;
            auto* hoop = dynamic_cast<RebarData_Hooping*>(hoops[next++].get());
            if (!hoop)
                continue;
            // The hoop lies flat (its plane's normal up the wall) and opens towards the nearer
            // wall end; its height runs along that facing, i.e. along the wall.
            bool changed = false;
            if (std::fabs(hoop->radius - r) > 1e-4f) {
                hoop->setRadius(r);
                changed = true;
            }
            // The |= always evaluates its right side, so every field is written even after an
            // earlier one has changed; a short-circuiting || would skip the later writes.
            changed |= writeIfDiffers(hoop->bendRadius, rc);
            changed |= writeIfDiffers(hoop->hoopHeight, xr - xl + 2 * r);
            changed |= writeIfDiffers(hoop->hoopWidth, zh - zl + 2 * r);
            changed |= writeIfDiffers(hoop->hoopNormal, Vector3(0, 1, 0));
            changed |= writeIfDiffers(hoop->hoopUp, facing);
            if (hoop->hoopType != 4) {
                hoop->hoopType = 4;
                changed = true;
            }
            // The offset does not count as a change: a hoop that only moves keeps its shape and is
            // not rebuilt.
            hoop->assignOffset(Vector3(xc, y, (zh + zl) / 2));
            if (changed || hoop->rebuildPending)
                hoop->rebuild();
        }
    }
    hoopGroup->markRenderDataDirty();
    queueObjectRefresh(hoopGroup);
}

// ---- Tie clean-up --------------------------------------------------------------------------------

std::vector<TieCandidate> collectTieCandidates(const Wall_prefab3D& wall)
{
    std::vector<TieCandidate> out;
    for (subwall_base* part : zoneParts(wall)) {
        const Vector3 p = part->getPosition();
        // A candidate carries a plain pointer to its bar, so it may be used only while the group
        // still holds that bar.
        for (RebarBatch* g : groupsOf(*part, rolesOf(part->kind).ties))
            for (const auto& bar : g->copyRebarList(true))
                out.push_back({p.x + bar->offset.x, p.y + bar->offset.y, bar.get()});
    }
    return out;
}

namespace {

void appendCrossings(const RebarBatch& group, const Vector3& origin, std::vector<Vector2>& out)
{
    for (const auto& bar : group.copyRebarList(true)) {
        // A hoop waiting for its rebuild still has its old lines, and its legs would be looked for
        // in the wrong place.
        if (bar->kindFlag == RebarKind::Hoop && bar->rebuildPending)
            bar->rebuild();
        for (const SingleLine& line : bar->shape.lines)
            for (size_t i = 1; i < line.vertices.size(); ++i) {
                const LineVertex& a = line.vertices[i - 1];
                const LineVertex& b = line.vertices[i];
                // Only a piece running across the thickness counts: from (1.0, 0.5, -0.08) to
                // (1.0, 0.5, 0.08) gives the point (1.0, 0.5), while pieces along or up the wall
                // give none.
                if (std::fabs(a.x - b.x) < 0.01f && std::fabs(a.y - b.y) < 0.01f && std::fabs(a.z - b.z) > 0.05f)
                    out.emplace_back(b.x + origin.x + bar->offset.x, b.y + origin.y + bar->offset.y);
            }
    }
}

bool closerThan(const TieCandidate& tie, const Vector2& point)
{
    const float dx = tie.x - point.x, dy = tie.y - point.y;
    const float reach = tie.bar->radius + 0.05f;
    return std::sqrt(dx * dx + dy * dy) < reach;
}

}  // namespace

// The tie groups are not read here, so a tie cannot clash with itself or with another tie. Hoops
// count as they stand now, so generateHoopZones has to run before this for new hoops to be seen.
std::vector<Vector2> collectCrossingPoints(const Wall_prefab3D& wall)
{
    std::vector<Vector2> out;
    for (subwall_base* part : zoneParts(wall)) {
        const Vector3 p = part->getPosition();
        for (RebarBatch* g : groupsOf(*part, rolesOf(part->kind).horizontal))
            appendCrossings(*g, p, out);
    }
    // The hoops' offsets are already in the wall frame, so no origin is added.
    if (wall.barGroupE)
        appendCrossings(*wall.barGroupE, Vector3::ZERO, out);
    return out;
}

// Tests every tie against the points until one hits, at a cost of ties times points. It is the
// plain form of what tiesToRemove does with a grid, and its result is indexed like ties.
std::vector<bool> tiesToRemovePairwise(const std::vector<TieCandidate>& ties, const std::vector<Vector2>& points)
{
    std::vector<bool> out(ties.size(), false);
    for (size_t i = 0; i < ties.size(); ++i)
        for (const Vector2& p : points)
            if (closerThan(ties[i], p)) {
                out[i] = true;
                break;
            }
    return out;
}

std::vector<bool> tiesToRemove(const std::vector<TieCandidate>& ties, const std::vector<Vector2>& points)
{
    std::vector<bool> out(ties.size(), false);
    if (ties.empty() || points.empty())
        return out;
    // The ties (far fewer than the points) go into a grid of square cells twice as large as the
    // largest reach, over the ties' box; every point is then read once and looks at the cells its
    // reach can touch (its own and at most three neighbours, on the sides it lies nearer to),
    // where the same distance test as the pairwise one decides. Ties whose reach is not finite
    // see every point, as in the pairwise test.
    double reach = 0.05;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool any = false;
    std::vector<uint32_t> unbounded;
    for (size_t i = 0; i < ties.size(); ++i) {
        const TieCandidate& t = ties[i];
        if (!std::isfinite(t.x) || !std::isfinite(t.y))
            continue;  // never closer than anything
        // An infinite or NaN radius would spoil the cell size, so such ties stay out of the grid.
        if (!std::isfinite(t.bar->radius)) {
            unbounded.push_back(uint32_t(i));
            continue;
        }
        reach = std::max(reach, double(t.bar->radius) + 0.05);
        if (!any) {
            x0 = x1 = t.x, y0 = y1 = t.y;
            any = true;
        }
        x0 = std::min(x0, double(t.x)), x1 = std::max(x1, double(t.x));
        y0 = std::min(y0, double(t.y)), y1 = std::max(y1, double(t.y));
    }
    for (uint32_t i : unbounded)
        for (const Vector2& p : points)
            if (closerThan(ties[i], p)) {
                out[i] = true;
                break;
            }
    // Without a tie of finite place and radius there is no box to lay a grid over, and out already
    // holds the answers for the others.
    if (!any)
        return out;
    // Cells twice as large as the largest reach (a little more, for rounding) over the ties' box
    // grown by one cell; points outside it reach no tie.
    double cell = 2 * (reach * 1.001 + 1e-6);
    // Bounds the memory when few ties lie far apart. Ten ties over a 30 by 3 box with 100 points
    // allow 456 cells; a cell of 0.12 would need about 7000, so it doubles three times to 0.96.
    // Larger cells still keep the reach under half a cell, and the product sinks towards 9, below
    // the smallest possible limit of 24, so the loop ends.
    const double limit = 4.0 * double(ties.size() + points.size()) + 16.0;
    while (((x1 - x0) / cell + 3.0) * ((y1 - y0) / cell + 3.0) > limit)
        cell *= 2.0;
    x0 -= cell;
    y0 -= cell;
    // With the lower edge moved out by one cell, ties fall in columns 1 to nx - 2 and rows 1 to ny
    // - 2, leaving a border so that every neighbour looked at exists.
    const int64_t nx = int64_t((x1 - x0) / cell) + 2, ny = int64_t((y1 - y0) / cell) + 2;
    const double inverse = 1.0 / cell;
    // The points of each cell as a list through `next`, made in one pass.
    std::vector<uint32_t> head(size_t(nx * ny), UINT32_MAX);
    std::vector<uint32_t> next(points.size());
    for (size_t k = 0; k < points.size(); ++k) {
        const double u = (double(points[k].x) - x0) * inverse, v = (double(points[k].y) - y0) * inverse;
        // The range is tested on the doubles, before the casts, because converting a NaN or an
        // oversized value to an integer is undefined.
        if (!(u >= 0.0 && v >= 0.0 && u < double(nx) && v < double(ny)))
            continue;  // also NaN
        const size_t c = size_t(int64_t(v) * nx + int64_t(u));
        // Each point goes in front of its cell's list: points 4 and then 7 in one cell give head
        // 7, next[7] = 4 and next[4] = UINT32_MAX, the end mark.
        next[k] = head[c];
        head[c] = uint32_t(k);
    }
    for (size_t i = 0; i < ties.size(); ++i) {
        const TieCandidate& t = ties[i];
        if (!std::isfinite(t.x) || !std::isfinite(t.y) || !std::isfinite(t.bar->radius))
            continue;
        const double u = (double(t.x) - x0) * inverse, v = (double(t.y) - y0) * inverse;
        // The clamp keeps rounding at the box's edge from pushing a neighbour out of the grid.
        // Example: u = 4.3 gives column 4, and a reach under half a cell spans at most 3.8 to 4.8,
        // so columns 4 and 3 are enough.
        const int64_t a = std::clamp<int64_t>(int64_t(u), 1, nx - 2), b = std::clamp<int64_t>(int64_t(v), 1, ny - 2);
        // A reach is less than half a cell: a point in reach lies in the tie's cell or in the
        // neighbours on the sides of the cell's middle the tie lies on.
        const int64_t cells[2][2] = {{a, u - double(a) < 0.5 ? a - 1 : a + 1},
                                     {b, v - double(b) < 0.5 ? b - 1 : b + 1}};
        for (int64_t cb : cells[1]) {
            for (int64_t ca : cells[0]) {
                for (uint32_t k = head[size_t(cb * nx + ca)]; k != UINT32_MAX; k = next[k])
                    if (closerThan(t, points[k])) {
                        out[i] = true;
                        break;
                    }
                if (out[i])
                    break;
            }
            if (out[i])
                break;
        }
    }
    return out;
}

// Ties and points are both gathered before any bar is marked, and remove runs parallel to ties.
// This step only removes ties; it brings none back.
void Wall_prefab3D::removeClashingTies()
{
    if (!takeRegenerationFlag(14))
        return;
    const std::vector<TieCandidate> ties = collectTieCandidates(*this);
    const std::vector<Vector2> points = collectCrossingPoints(*this);
    const std::vector<bool> remove = tiesToRemove(ties, points);
    for (size_t i = 0; i < ties.size(); ++i)
        if (remove[i])
            ties[i].bar->setRemoved(true, true);
}

}  // namespace zel
