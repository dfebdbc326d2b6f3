// Mark leaders of the drawing views: the line that starts at a mark text, its continuation and
// branch, the dots or ticks where it crosses bars, and the bars bound to the rebar rows through
// those places.
#include <algorithm>
#include <cmath>
#include <map>

#include "geometry/PlaneClassification.h"
#include "geometry/SingleLine.h"
#include "layout/GeometryBounds.h"
#include "recognition/SegmentProcessor.h"
#include "reverse/DwgDraw_SingleSubPlate.h"
#include "vorn/core/Vector2.h"

namespace zel {

namespace {

using LeaderPoint = std::array<float, 2>;

VORN::Vector2 v2(const LeaderPoint& p) { return {p[0], p[1]}; }
LeaderPoint lp(const VORN::Vector2& v) { return {v.x, v.y}; }

bool straightEdgesOnly(const SingleLine& line)
{
    return std::all_of(line.vertices.begin(), line.vertices.end(), [](const SingleLine::Vertex& v) { return v.arcValue == 0; });
}

void appendSegment(SheetMark& mark, const VORN::Vector2& p0, const VORN::Vector2& p1)
{
    if (mark.leaders.empty())
        mark.leaders.emplace_back();
    mark.leaders.back().push_back(lp(p0));
    mark.leaders.back().push_back(lp(p1));
}

}  // namespace

LeaderPool::LeaderPool(const std::vector<const SingleLine*>& lines)
{
    SegmentProcessor processor;
    for (const SingleLine* line : lines)
        if (line && straightEdgesOnly(*line))
            processor.addSingleLine(*line);
    processor.mergeCollinear(0.008726535f, 0.0002f);
    for (const SegmentProcessor::PlanSegment& s : processor.planSegments())
        entries.push_back({s.a, s.b, false});
}

std::optional<LeaderCandidate> classifySegmentAtText(float f1, float f2, const textItem& text, VORN::Vector2& p0,
                                                     VORN::Vector2& p1)
{
    const float cx = text.x, cz = text.z, w = text.width, h = text.height;
    const bool vertical = std::fabs(p1.x - p0.x) <= 0.005f;
    const bool horizontal = !vertical && std::fabs(p1.y - p0.y) <= 0.005f;
    if (vertical || horizontal) {
        const float L = vertical ? (p0.x + p1.x) / 2 : (p0.y + p1.y) / 2;
        const float c = vertical ? cx : cz;
        const float half = vertical ? w / 2 : h / 2;
        const float t = L - (c + half), u = (c - half) - L;
        const float d = std::fabs(t) <= std::fabs(u) ? t : u;
        if (f1 * h >= std::fabs(d)) {
            const float s0 = vertical ? std::min(p0.y, p1.y) : std::min(p0.x, p1.x);
            const float s1 = vertical ? std::max(p0.y, p1.y) : std::max(p0.x, p1.x);
            const float B = vertical ? h : w;
            const float a0 = (vertical ? cz : cx) - B / 2, a1 = (vertical ? cz : cx) + B / 2;
            const float E = std::min(s1, a1) - std::max(s0, a0);
            if (E >= f2 * B && (E < 0.95f * w || std::fabs(s0 - a0) <= B || std::fabs(s1 - a1) <= B)) {
                if (vertical)
                    return LeaderCandidate{-1, d, 2};
                if (cz < L)
                    return LeaderCandidate{-1, d, 1};
            }
        }
    }
    // A line ending near the text box: its nearer end becomes its first end.
    const float x0 = cx - w / 2, x1 = cx + w / 2, z0 = cz - h / 2, z1 = cz + h / 2;
    const VORN::Vector2 boxPoints[8] = {{x0, z0}, {x0, z1}, {x1, z1}, {x1, z0}, {cx, z0}, {cx, z1}, {x0, cz}, {x1, cz}};
    float best = 10000;
    bool inside = false;
    for (const VORN::Vector2& q : boxPoints) {
        const float d0 = (q - p0).squaredLength(), d1 = (q - p1).squaredLength();
        if (std::min(d0, d1) < best) {
            if (d1 < d0)
                std::swap(p0, p1);
            inside = p0.x > x0 && p0.x < x1 && p0.y > z0 && p0.y < z1;
            best = std::min(d0, d1);
        }
    }
    const float d = inside ? -std::sqrt(best) : std::sqrt(best);
    if (f1 * h >= std::fabs(d))
        return LeaderCandidate{-1, d, 3};
    return std::nullopt;
}

bool leaderCandidateBefore(const LeaderCandidate& a, const LeaderCandidate& b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind;
    const float da = std::fabs(a.distance), db = std::fabs(b.distance);
    if (std::fabs(da - db) <= 0.1f && (a.distance > 0) != (b.distance > 0) && a.distance != 0 && b.distance != 0)
        return a.distance > 0;
    return da < db;
}

void findFirstLeaderSegment(LeaderPool& pool, std::vector<const SingleLine*>& lines, float& estimate, SheetMark& mark)
{
    if (!mark.text)
        return;
    const textItem& text = *mark.text;
    std::vector<LeaderCandidate> sideways, oblique;
    std::vector<std::pair<VORN::Vector2, VORN::Vector2>> ends(pool.entries.size());
    for (size_t i = 0; i < pool.entries.size(); ++i) {
        LeaderPool::Entry& e = pool.entries[i];
        if (e.removed)
            continue;
        VORN::Vector2 p0 = e.p0, p1 = e.p1;
        if (std::optional<LeaderCandidate> c = classifySegmentAtText(0.6f, 0.4f, text, p0, p1)) {
            c->segment = int32_t(i);
            ends[i] = {p0, p1};
            (c->kind == 3 ? oblique : sideways).push_back(*c);
        }
    }
    const std::vector<LeaderCandidate>& used = sideways.empty() ? oblique : sideways;
    if (!used.empty()) {
        const LeaderCandidate* best = &used.front();
        for (const LeaderCandidate& c : used)
            if (leaderCandidateBefore(c, *best))
                best = &c;
        appendSegment(mark, ends[size_t(best->segment)].first, ends[size_t(best->segment)].second);
        pool.entries[size_t(best->segment)].removed = true;
        return;
    }
    // No leader: how big the circle or the gap around the text is, for the search across it.
    const VORN::Vector2 c(text.x, text.z);
    const float h = text.height;
    float size = 0;
    for (const SingleLine*& line : lines) {
        if (!line || line->vertices.size() < 2 || line->vertices.back().arcValue == 0)
            continue;
        // An open arc line repeats its start as its first vertex; a closed one (a drawn circle
        // is two half arcs) has none to leave out, or its bounds would be one point.
        const PlanRect r = boundsOfPointRangeXZ(*line, line->closed ? 0 : 1, -1);
        const float width = r.maxX - r.minX, depth = r.maxV - r.minV;
        if (std::fabs((r.minX + r.maxX) / 2 - c.x) <= h && std::fabs((r.minV + r.maxV) / 2 - c.y) <= h &&
            (width >= h || depth >= h)) {
            size = std::max(width, depth);
            line = nullptr;
            break;
        }
    }
    if (size == 0) {
        const float a = std::max(text.width, h);
        float nearest = (4 * a) * (4 * a);
        for (const SingleLine* line : lines) {
            if (!line || line->vertices.size() < 2)
                continue;
            const VORN::Vector2 first(line->vertices.front().x, line->vertices.front().z);
            const float d = (first - c).squaredLength();
            if (d < nearest) {
                nearest = d;
                size = std::sqrt(d);
            }
        }
    }
    if (size > estimate && 2.5f * h > size)
        estimate = size;
}

void findLeaderAcrossCircle(LeaderPool& pool, SheetMark& mark, float estimate)
{
    if (!mark.text)
        return;
    const VORN::Vector2 c(mark.text->x, mark.text->z);
    const float R = 1.1f * estimate;
    int64_t best = -1;
    float bestDistance = R;
    for (size_t i = 0; i < pool.entries.size(); ++i) {
        const LeaderPool::Entry& e = pool.entries[i];
        if (e.removed)
            continue;
        const float d0 = (e.p0 - c).length(), d1 = (e.p1 - c).length();
        if (!((d0 < R && d1 > R) || (d1 < R && d0 > R)))
            continue;
        const float d = (e.p1 - e.p0).length() < 4e-5f ? d0 : pointLineDistance2D(c, e.p0, e.p1);
        if (d < bestDistance) {
            bestDistance = d;
            best = int64_t(i);
        }
    }
    if (best < 0)
        return;
    appendSegment(mark, pool.entries[size_t(best)].p0, pool.entries[size_t(best)].p1);
    pool.entries[size_t(best)].removed = true;
}

void chainLeaderSegments(LeaderPool& pool, std::vector<std::array<float, 2>>& polyline)
{
    if (polyline.empty())
        return;
    for (bool found = true; found;) {
        found = false;
        const VORN::Vector2 last = v2(polyline.back());
        for (LeaderPool::Entry& e : pool.entries) {
            if (e.removed)
                continue;
            const auto same = [&last](const VORN::Vector2& p) {
                return std::fabs(p.x - last.x) <= 0.003f && std::fabs(p.y - last.y) <= 0.003f;
            };
            if (same(e.p0))
                polyline.push_back(lp(e.p1));
            else if (same(e.p1))
                polyline.push_back(lp(e.p0));
            else
                continue;
            e.removed = true;
            found = true;
            break;
        }
    }
}

void extendLeader(LeaderPool& pool, SheetMark& mark)
{
    if (mark.leaders.empty() || !mark.text)
        return;
    std::vector<std::array<float, 2>>& line = mark.leaders.back();
    chainLeaderSegments(pool, line);
    std::reverse(line.begin(), line.end());
    chainLeaderSegments(pool, line);
    const VORN::Vector2 c(mark.text->x, mark.text->z);
    if (line.size() >= 2 && (v2(line.front()) - c).squaredLength() > (v2(line.back()) - c).squaredLength())
        std::reverse(line.begin(), line.end());
}

void findLeaderBranch(LeaderPool& pool, SheetMark& mark)
{
    if (mark.leaders.empty() || mark.leaders.back().empty())
        return;
    const VORN::Vector2 X = v2(mark.leaders.back().back());
    for (LeaderPool::Entry& e : pool.entries) {
        if (e.removed || classifyPointToSegment2D(X, e.p0, e.p1) != 0)
            continue;
        mark.leaders.push_back({lp(e.p0), lp(e.p1)});
        e.removed = true;
        return;
    }
}

void addTargetCandidate(std::vector<TargetCandidate>& candidates, const VORN::Vector2& point, const VORN::Vector2& direction,
                        float deviation, int32_t weight)
{
    for (TargetCandidate& c : candidates)
        if (std::fabs(c.point.x - point.x) <= 0.005f && std::fabs(c.point.y - point.y) <= 0.005f &&
            std::fabs(c.deviation - deviation) <= 0.005f) {
            c.weight += weight;
            return;
        }
    candidates.push_back({weight, direction, point, deviation});
}

void findLeaderTargets(SheetView& view, std::vector<const SingleLine*>& lines)
{
    for (SheetMark& mark : view.rebarMarks) {
        if (mark.leaders.empty() || !mark.text)
            continue;
        const float g = 0.4f * mark.text->size;
        std::vector<TargetCandidate> candidates;
        for (const auto& polyline : mark.leaders)
            for (size_t k = 1; k < polyline.size(); ++k) {
                const VORN::Vector2 a = v2(polyline[k - 1]), b = v2(polyline[k]);
                const float segLength = (b - a).length();
                if (!(segLength > 0))
                    continue;
                const VORN::Vector2 dir = (b - a) / segLength;
                for (const SingleLine*& line : lines) {
                    if (!line || line->vertices.size() < 2)
                        continue;
                    const SingleLine::VertexList& v = line->vertices;
                    bool added = false;
                    if (straightEdgesOnly(*line)) {
                        for (size_t i = 1; i < v.size(); ++i) {
                            const VORN::Vector2 p(v[i - 1].x, v[i - 1].z), q(v[i].x, v[i].z);
                            const float len = (q - p).length();
                            if (len > g)
                                break;
                            if (!(len > 0))
                                continue;
                            const VORN::Vector2 e = (q - p) / len;
                            const VORN::Vector2 n(-e.y, e.x);
                            const VORN::Vector2 origin = (p + q) * 0.5f - n * g;
                            const RayHit2D hit = rayHitSegment2D(origin, n, a, b, 1e-5f);
                            if (hit.kind == 1 && hit.t < 2 * g && std::fabs(hit.t - g) < 0.02f) {
                                addTargetCandidate(candidates, origin + n * hit.t, dir, std::fabs(hit.t - g), 1);
                                added = true;
                            }
                        }
                    } else {
                        const VORN::Vector2 p(v[v.size() - 2].x, v[v.size() - 2].z), q(v.back().x, v.back().z);
                        if ((q - p).length() < 2 * g) {
                            const VORN::Vector2 m = (p + q) * 0.5f;
                            const float d = pointSegmentDistance2D(m, a, b);
                            if (d < 0.02f) {
                                addTargetCandidate(candidates, m, dir, d, 20);
                                added = true;
                            }
                        }
                    }
                    if (added)
                        line = nullptr;
                }
            }
        for (const TargetCandidate& c : candidates)
            if (c.weight > 8)
                mark.targets.push_back({nullptr, lp(c.direction), lp(c.point)});
    }
}

void DwgDraw_SingleSubPlate::traceMarkLeaders()
{
    for (SheetView& view : views) {
        std::vector<const SingleLine*> lines = view.extraLines;
        lines.insert(lines.end(), view.otherLines.begin(), view.otherLines.end());
        LeaderPool pool(lines);
        float estimate = 0;
        for (SheetMark& m : view.rebarMarks)
            findFirstLeaderSegment(pool, lines, estimate, m);
        if (estimate != 0)
            for (SheetMark& m : view.rebarMarks)
                if (m.leaders.empty())
                    findLeaderAcrossCircle(pool, m, estimate);
        for (SheetMark& m : view.rebarMarks)
            extendLeader(pool, m);
        for (SheetMark& m : view.rebarMarks)
            findLeaderBranch(pool, m);
        for (SheetMark& m : view.rebarMarks)
            extendLeader(pool, m);
        estimate = 0;
        for (SheetMark& m : view.embedMarks)
            findFirstLeaderSegment(pool, lines, estimate, m);
        if (estimate != 0)
            for (SheetMark& m : view.embedMarks)
                if (m.leaders.empty())
                    findLeaderAcrossCircle(pool, m, estimate);
        for (SheetMark& m : view.embedMarks)
            extendLeader(pool, m);
        findLeaderTargets(view, lines);
        findLeaderTargets(view, view.outlineLines);
    }
    assignMarkedBars();
}

void DwgDraw_SingleSubPlate::assignMarkedBars()
{
    if (!result)
        return;
    std::map<std::string, const rebarInfo*> rows;
    for (const auto& row : result->rebars)
        if (row && row->kind != 2)
            rows[row->mark] = row.get();
    for (SheetView& view : views) {
        if (view.kind != 1)
            continue;
        std::vector<std::shared_ptr<rebarData2D>> displaced;
        for (SheetMark& mark : view.rebarMarks) {
            if (!mark.text)
                continue;
            const auto row = rows.find(mark.text->text);
            for (MarkTarget& target : mark.targets) {
                const VORN::Vector2 point = v2(target.point), tdir = v2(target.direction);
                for (std::shared_ptr<rebarData2D>& entry : view.bars) {
                    if (!entry)
                        continue;
                    rebarData2D& bar = *entry;
                    for (size_t k = 1; k < bar.points.size(); ++k) {
                        const VORN::Vector2 a = v2(bar.points[k - 1]), b = v2(bar.points[k]);
                        const float len = (b - a).length();
                        if (!(len > 0))
                            continue;
                        const VORN::Vector2 d = (b - a) / len;
                        if (!(std::fabs(d.dotProduct(tdir)) < 0.998f) ||
                            !(pointSegmentDistance2D(point, a, b) <= 2 * bar.halfSpacing))
                            continue;
                        if (row == rows.end() || !(std::fabs(bar.halfSpacing - row->second->radius) <= 0.0011f))
                            continue;
                        bar.rowUnitLength = row->second->unitLength;
                        bar.halfSpacing = row->second->radius;
                        // A bar passing for a target that already holds one takes its place; the
                        // one it displaces stays a bar of the view.
                        if (target.bar)
                            displaced.push_back(std::move(target.bar));
                        target.bar = std::move(entry);
                        break;
                    }
                }
            }
        }
        view.bars.erase(std::remove(view.bars.begin(), view.bars.end(), nullptr), view.bars.end());
        view.bars.insert(view.bars.end(), displaced.begin(), displaced.end());
    }
}

}  // namespace zel
