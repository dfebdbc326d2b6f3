// Hoop densified zones (closed hoops round the vertical bars inside each drawn rectangle, one at
// every horizontal bar level) and the tie clean-up that drops part ties standing where a hoop leg
// or another bar already crosses the thickness.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <unordered_map>

#include "geometry/MultiLine.h"
#include "geometry/Shape3D.h"
#include "model/ObjectRefresh.h"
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

bool takeFlag(std::atomic<uint8_t>& flag) { return flag.exchange(0) != 0; }

// Bar groups of a part by role: indices into its group list.
struct GroupRoles {
    std::vector<size_t> vertical, horizontal, ties;
};

GroupRoles rolesOf(int32_t kind)
{
    if (kind == subwall_base::kEndpoint)
        return {{0, 2}, {3, 4, 5}, {6, 7}};
    return {{0, 1, 2}, {3, 4, 5}, {6, 7}};
}

std::vector<subwall_base*> zoneParts(const Wall_prefab3D& wall)
{
    std::vector<subwall_base*> parts = wall.subWallsOfKind(subwall_base::kFlat);
    for (subwall_base* p : wall.subWallsOfKind(subwall_base::kEndpoint))
        parts.push_back(p);
    return parts;
}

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
bool barBox(const RebarData& bar, const Vector3& origin, Vector3& lo, Vector3& hi)
{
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

void collectZoneLevels(const RebarBatch& group, const Vector3& origin, const Wall_prefab3D::Rect& zone,
                       std::vector<std::pair<float, float>>& out)
{
    for (const auto& bar : group.copyRebarList(false)) {
        if (bar->kindFlag == RebarKind::Hoop)
            continue;
        Vector3 lo, hi;
        if (!barBox(*bar, origin, lo, hi))
            continue;
        if (lo.y < zone.bottom - 0.001f || lo.y > zone.top + 0.001f)
            continue;
        if (hi.x < zone.left - 0.001f || lo.x > zone.right + 0.001f)
            continue;
        bool near = false;
        for (const auto& level : out)
            near = near || std::fabs(level.first - lo.y) < 0.01f;
        if (!near)
            out.emplace_back(lo.y, bar->radius);
    }
}

void collectZoneVerticals(const RebarBatch& group, const Vector3& origin, const Wall_prefab3D::Rect& zone,
                          std::vector<ZoneVertical>& out)
{
    for (const auto& bar : group.copyRebarList(false)) {
        if (bar->kindFlag == RebarKind::Hoop)
            continue;
        Vector3 lo, hi;
        if (!barBox(*bar, origin, lo, hi))
            continue;
        if (lo.x < zone.left - 0.001f || lo.x > zone.right + 0.001f)
            continue;
        if (hi.y < zone.bottom - 0.001f || lo.y > zone.top + 0.001f)
            continue;
        const float r = bar->radius;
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

void setHoopCount(RebarBatch& group, size_t n)
{
    std::vector<std::shared_ptr<RebarData>> bars;
    {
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

void Wall_prefab3D::generateHoopZones()
{
    if (!takeFlag(regenFlags[13]))
        return;
    const float L = size.x, T = size.z;
    if (Shape3D* shape = prepareShape(shapeC); shape && shape->outline) {
        MultiLine& lines = *shape->outline;
        lines.clear();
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
            const float px = part->getPosition().x;
            if (px <= r.right && px + part->size.x >= r.left)
                for (RebarBatch* g : groupsOf(*part, roles.vertical))
                    collectZoneVerticals(*g, groupOrigin(*part, *g), r, zone.verticals);
        }
        std::sort(zone.verticals.begin(), zone.verticals.end(),
                  [](const ZoneVertical& a, const ZoneVertical& b) { return a.x < b.x; });
        std::sort(zone.levels.begin(), zone.levels.end());
        if (zone.levels.size() < 2 || zone.verticals.size() < 2) {
            zone.levels.clear();
        } else {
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
    if (spare)
        setHoopCount(*spare, 0);
    const auto hoops = hoopGroup->copyHoopingList();
    size_t next = 0;
    for (const Zone& zone : zones) {
        if (zone.levels.empty())
            continue;
        const ZoneVertical& F = zone.verticals.front();
        const ZoneVertical& G = zone.verticals.back();
        const float xl = std::min(F.x - F.lowRadius, F.x - F.highRadius);
        const float xr = std::max(G.x + G.lowRadius, G.x + G.highRadius);
        const float zl = std::min(F.lowZ - F.lowRadius, G.lowZ - G.lowRadius);
        const float zh = std::max(F.highZ + F.highRadius, G.highZ + G.highRadius);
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
            changed |= writeIfDiffers(hoop->bendRadius, rc);
            changed |= writeIfDiffers(hoop->hoopHeight, xr - xl + 2 * r);
            changed |= writeIfDiffers(hoop->hoopWidth, zh - zl + 2 * r);
            changed |= writeIfDiffers(hoop->hoopNormal, Vector3(0, 1, 0));
            changed |= writeIfDiffers(hoop->hoopUp, facing);
            if (hoop->hoopType != 4) {
                hoop->hoopType = 4;
                changed = true;
            }
            hoop->offset = Vector3(xc, y, (zh + zl) / 2);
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
        if (bar->kindFlag == RebarKind::Hoop && bar->rebuildPending)
            bar->rebuild();
        for (const SingleLine& line : bar->shape.lines)
            for (size_t i = 1; i < line.vertices.size(); ++i) {
                const LineVertex& a = line.vertices[i - 1];
                const LineVertex& b = line.vertices[i];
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

std::vector<Vector2> collectCrossingPoints(const Wall_prefab3D& wall)
{
    std::vector<Vector2> out;
    for (subwall_base* part : zoneParts(wall)) {
        const Vector3 p = part->getPosition();
        for (RebarBatch* g : groupsOf(*part, rolesOf(part->kind).horizontal))
            appendCrossings(*g, p, out);
    }
    if (wall.barGroupE)
        appendCrossings(*wall.barGroupE, Vector3::ZERO, out);
    return out;
}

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
    // Square cells no smaller than the largest reach: a point closer than a tie's reach lies in
    // the tie's cell or one of its eight neighbours, and the same distance test decides.
    float cell = 0.05f;
    for (const TieCandidate& t : ties)
        if (std::isfinite(t.bar->radius))
            cell = std::max(cell, t.bar->radius + 0.05f);
    const auto cellOf = [cell](float v) { return int64_t(std::floor(double(v) / double(cell))); };
    const auto key = [](int64_t i, int64_t j) { return (uint64_t(i) << 32) ^ uint64_t(uint32_t(j)); };
    std::unordered_map<uint64_t, std::vector<uint32_t>> grid;
    grid.reserve(points.size());
    for (size_t k = 0; k < points.size(); ++k)
        if (std::isfinite(points[k].x) && std::isfinite(points[k].y))
            grid[key(cellOf(points[k].x), cellOf(points[k].y))].push_back(uint32_t(k));
    for (size_t i = 0; i < ties.size(); ++i) {
        const TieCandidate& t = ties[i];
        if (!std::isfinite(t.x) || !std::isfinite(t.y))
            continue;
        if (!std::isfinite(t.bar->radius)) {
            // An unbounded reach: every point decides as in the pairwise test.
            for (const Vector2& p : points)
                if (closerThan(t, p)) {
                    out[i] = true;
                    break;
                }
            continue;
        }
        const int64_t ci = cellOf(t.x), cj = cellOf(t.y);
        for (int64_t dx = -1; dx <= 1 && !out[i]; ++dx)
            for (int64_t dy = -1; dy <= 1 && !out[i]; ++dy) {
                const auto found = grid.find(key(ci + dx, cj + dy));
                if (found == grid.end())
                    continue;
                for (uint32_t k : found->second)
                    if (closerThan(t, points[k])) {
                        out[i] = true;
                        break;
                    }
            }
    }
    return out;
}

void Wall_prefab3D::removeClashingTies()
{
    if (!takeFlag(regenFlags[14]))
        return;
    const std::vector<TieCandidate> ties = collectTieCandidates(*this);
    const std::vector<Vector2> points = collectCrossingPoints(*this);
    const std::vector<bool> remove = tiesToRemove(ties, points);
    for (size_t i = 0; i < ties.size(); ++i)
        if (remove[i])
            ties[i].bar->setRemoved(true, true);
}

}  // namespace zel
