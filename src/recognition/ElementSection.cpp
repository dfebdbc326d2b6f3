#include "recognition/ElementSection.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>

#include "geometry/OutlineCleanup.h"
#include "geometry/cgal/OutlineUnion.h"
#include "geometry/cgal/RingChecks.h"
#include "recognition/UniformSetting.h"
#include "runtime/ThreadPool.h"
#include "runtime/ThreadTasks.h"

namespace zel {

namespace {

std::pair<VORN::Vector2, VORN::Vector2> sectionExtent(const ElementSection& section)
{
    if (section.outline.size() == 0)
        return {VORN::Vector2(0, 0), VORN::Vector2(0, 0)};
    VORN::Vector2 lo = section.outline[0];
    VORN::Vector2 hi = lo;
    for (const VORN::Vector2& p : section.outline) {
        lo.x = std::min(lo.x, p.x);
        lo.y = std::min(lo.y, p.y);
        hi.x = std::max(hi.x, p.x);
        hi.y = std::max(hi.y, p.y);
    }
    return {lo, hi};
}

bool extentsMeet(const std::pair<VORN::Vector2, VORN::Vector2>& s, const std::pair<VORN::Vector2, VORN::Vector2>& t)
{
    constexpr float e = 0.001f;
    return s.first.x < t.second.x + e && s.first.y < t.second.y + e && t.first.x - e < s.second.x &&
           t.first.y - e < s.second.y;
}

}  // namespace

ElementSection::~ElementSection() = default;

VORN::FastArray<VORN::Vector3> sectionLoopToOutline(const VORN::FastArray<VORN::Vector2>& loop)
{
    const std::vector<VORN::Vector2> points(loop.begin(), loop.end());
    std::vector<uint64_t> indices(points.size());
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = i;
    removeCollinearLoopPoints(points, indices);
    VORN::FastArray<VORN::Vector3> out;
    out.reserve(indices.size());
    for (uint64_t i : indices)
        out.push_back(VORN::Vector3(points[size_t(i)].x, 0.0f, points[size_t(i)].y));
    return out;
}


ElementSection ElementSection::fromSearchResult(const SearchResult& result)
{
    ElementSection section;
    const VORN::FastArray<VORN::Vector3>& points = result.outline();
    section.outline.reserve(points.size());
    for (const VORN::Vector3& p : points)
        section.outline.push_back(VORN::Vector2(p.x, p.z));
    section.pointPairs = result.pointPairs;
    return section;
}

cgal::RingD sectionLoopRing(const VORN::FastArray<VORN::Vector2>& loop)
{
    cgal::RingD ring;
    ring.reserve(loop.size());
    for (const VORN::Vector2& p : loop) {
        const cgal::PointD q{double(p.x), double(p.y)};
        if (ring.empty() || !(ring.back() == q))
            ring.push_back(q);
    }
    while (ring.size() > 1 && ring.front() == ring.back())
        ring.pop_back();
    if (ring.size() < 3 || cgal::ringHasNoArea(ring) || !cgal::isSimpleRing(ring))
        return {};
    return ring;
}

VORN::FastArray<VORN::Vector2> sectionLoopOfRing(const cgal::RingD& ring)
{
    VORN::FastArray<VORN::Vector2> out;
    out.reserve(ring.size());
    for (const cgal::PointD& p : ring)
        out.push_back(VORN::Vector2(float(p.x), float(p.y)));
    return out;
}

void uniteSectionGroup(const SectionGroup& group, std::vector<ElementSection>& out)
{
    if (group.members.empty())
        return;
    // Outlines run either way round in the sources; the union takes them counter-clockwise.
    std::vector<cgal::RingD> rings;
    rings.reserve(group.members.size());
    for (ElementSection* section : group.members) {
        cgal::RingD ring = sectionLoopRing(section->outline);
        if (!ring.empty() && cgal::ringOrientation(ring) < 0)
            std::reverse(ring.begin(), ring.end());
        rings.push_back(std::move(ring));
    }
    std::vector<cgal::PolygonWithHolesD> polygons;
    std::vector<size_t> refused;
    cgal::uniteOutlines(rings, polygons, refused);
    // A section the union could not take counts as a result of its own.
    for (size_t i = 0, r = 0; i < group.members.size(); ++i) {
        const bool isRefused = r < refused.size() && refused[r] == i;
        if (isRefused) {
            ++r;
            out.push_back(*group.members[i]);
        } else {
            group.members[i]->mergeMark = 1;
        }
    }
    const ElementSection& first = *group.members.front();
    for (const cgal::PolygonWithHolesD& polygon : polygons) {
        ElementSection& s = out.emplace_back();
        s.outline = sectionLoopOfRing(polygon.outer);
        for (const cgal::RingD& hole : polygon.holes)
            s.holes.push_back(sectionLoopOfRing(hole));
        s.commentSetting = first.commentSetting;
        s.height = first.height;
        s.elevation = first.elevation;
    }
}

std::vector<std::vector<ElementSection>> uniteSectionGroupsJobEach(
    const std::shared_ptr<std::vector<SectionGroup>>& groups, ThreadPool* pool)
{
    auto results = std::make_shared<std::vector<std::vector<ElementSection>>>(groups->size());
    if (pool && groups->size() > 1) {
        auto* task = new ThreadGroupTask_NonePecentNoneEnd(pool);
        for (size_t g = 0; g < groups->size(); ++g)
            task->addChildTask([g, groups, results](ThreadTaskBase*) {
                uniteSectionGroup((*groups)[g], (*results)[g]);
                return 0;
            });
        task->runAndWait();
    } else {
        for (size_t g = 0; g < groups->size(); ++g)
            uniteSectionGroup((*groups)[g], (*results)[g]);
    }
    return std::move(*results);
}

std::vector<std::vector<ElementSection>> uniteSectionGroups(const std::shared_ptr<std::vector<SectionGroup>>& groups,
                                                            ThreadPool* pool)
{
    const size_t n = groups->size();
    if (!pool || n <= 1 || pool->workerCount() <= 1)
        return uniteSectionGroupsJobEach(groups, pool);
    // What the jobs share: the groups in the order they are handed out and the next place to take.
    // Each group's list is written by the one job that took it.
    struct Shared {
        std::shared_ptr<std::vector<SectionGroup>> groups;
        std::vector<std::vector<ElementSection>> results;
        std::vector<uint32_t> order;
        std::atomic<size_t> next{0};
    };
    auto shared = std::make_shared<Shared>();
    shared->groups = groups;
    shared->results.resize(n);
    std::vector<size_t> points(n, 0);
    for (size_t g = 0; g < n; ++g)
        for (const ElementSection* s : (*groups)[g].members)
            points[g] += s->outline.size();
    shared->order.resize(n);
    std::iota(shared->order.begin(), shared->order.end(), 0u);
    std::stable_sort(shared->order.begin(), shared->order.end(),
                     [&points](uint32_t a, uint32_t b) { return points[a] > points[b]; });
    const size_t jobs = std::min(n, size_t(pool->workerCount()));
    auto* task = new ThreadGroupTask_NonePecentNoneEnd(pool);
    for (size_t j = 0; j < jobs; ++j)
        task->addChildTask([shared](ThreadTaskBase*) {
            for (size_t k; (k = shared->next.fetch_add(1, std::memory_order_relaxed)) < shared->order.size();) {
                const uint32_t g = shared->order[k];
                uniteSectionGroup((*shared->groups)[g], shared->results[g]);
            }
            return 0;
        });
    task->runAndWait();
    return std::move(shared->results);
}

void ElementSection::applyToResult(SearchResult& result) const
{
    result.recognisedOutline = sectionLoopToOutline(outline);
    if (result.ownerFloor && SearchResult::createInFloor) {
        for (const auto& hole : holes) {
            auto holeResult = SearchResult::createInFloor(result.ownerFloor, kResultHole);
            if (!holeResult)
                break;  // the floor has no search
            holeResult->recognisedOutline = sectionLoopToOutline(hole);
            result.addHole(holeResult);
        }
    }
    result.commentSetting = commentSetting;
    result.pointPairs = pointPairs;
    if (!settingsName.empty())
        result.setColumnSettingName(settingsName);
}

std::shared_ptr<std::vector<SectionGroup>> groupSectionsByBoundsLiteral(std::vector<ElementSection>& sections)
{
    std::vector<SectionGroup> groups;
    groups.reserve(sections.size());
    for (ElementSection& section : sections)
        groups.push_back({sectionExtent(section), {&section}});

    // Merging restarts from the first group after every join, so that a grown box is tested
    // against every group again.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t s = 0; s < groups.size() && !merged; ++s) {
            if (groups[s].members.empty())
                continue;
            for (size_t t = s + 1; t < groups.size(); ++t) {
                if (groups[t].members.empty() || !extentsMeet(groups[s].extent, groups[t].extent))
                    continue;
                auto& box = groups[s].extent;
                const auto& other = groups[t].extent;
                box.first.x = std::min(box.first.x, other.first.x);
                box.first.y = std::min(box.first.y, other.first.y);
                box.second.x = std::max(box.second.x, other.second.x);
                box.second.y = std::max(box.second.y, other.second.y);
                groups[s].members.insert(groups[s].members.end(), groups[t].members.begin(), groups[t].members.end());
                groups[t].members.clear();
                merged = true;
                break;
            }
        }
    }
    auto out = std::make_shared<std::vector<SectionGroup>>();
    for (SectionGroup& g : groups)
        if (!g.members.empty())
            out->push_back(std::move(g));
    return out;
}

std::shared_ptr<std::vector<SectionGroup>> groupSectionsByBounds(std::vector<ElementSection>& sections)
{
    // The same joins as the literal scan, in the same order, with the boxes in a uniform grid.
    // The scan's invariant: every group before the one it is at meets no later group. A join
    // into group c can only make groups before c meet c's grown box, so the next join is the
    // first earlier group that meets it (which then takes c), else c's first later group that
    // meets it; when neither exists the scan moves on to the next group.
    std::vector<SectionGroup> groups;
    groups.reserve(sections.size());
    for (ElementSection& section : sections)
        groups.push_back({sectionExtent(section), {&section}});
    if (groups.empty())
        return std::make_shared<std::vector<SectionGroup>>();

    // Cell size: the mean box size, so that a box covers few cells.
    double sum = 0;
    for (const SectionGroup& g : groups)
        sum += std::max(double(g.extent.second.x - g.extent.first.x), double(g.extent.second.y - g.extent.first.y));
    const double cell = std::clamp(sum / double(groups.size()), 0.05, 1e4);
    constexpr double kWiden = 0.002;  // beyond the tolerance: the grid finds candidates, extentsMeet decides
    constexpr int64_t kMaxSpan = 64;  // boxes over more cells than this are kept in a list of their own
    struct CellRange {
        int64_t x0, y0, x1, y1;
        bool big;
    };
    const auto rangeOf = [cell](const std::pair<VORN::Vector2, VORN::Vector2>& e) {
        const auto index = [cell](double v) {
            return int64_t(std::floor(std::clamp(v / cell, -4.0e15, 4.0e15)));
        };
        CellRange r{index(double(e.first.x) - kWiden), index(double(e.first.y) - kWiden),
                    index(double(e.second.x) + kWiden), index(double(e.second.y) + kWiden), false};
        r.big = !(r.x1 - r.x0 <= kMaxSpan && r.y1 - r.y0 <= kMaxSpan);
        return r;
    };
    const auto key = [](int64_t x, int64_t y) { return (uint64_t(x) * 0x9E3779B97F4A7C15ull) ^ uint64_t(y); };
    // The cells' lists of groups in flat storage: an open-addressed table from a cell's key to the
    // newest entry of its list, each entry linking to the one entered before it. (A search takes
    // the lowest-numbered meeting group, so the order within a cell does not matter.)
    struct CellEntry {
        uint32_t group, next;
    };
    constexpr uint32_t kEnd = std::numeric_limits<uint32_t>::max();
    std::vector<CellEntry> entries;
    entries.reserve(groups.size() * 4);
    std::vector<uint64_t> cellKeys;
    std::vector<uint32_t> cellHeads;  // kEnd: slot free
    size_t cellsUsed = 0;
    const auto home = [](uint64_t k, size_t mask) {
        return size_t(((k ^ (k >> 29)) * 0xBF58476D1CE4E5B9ull) >> 32) & mask;
    };
    const auto resizeCells = [&](size_t slots) {
        std::vector<uint64_t> oldKeys;
        std::vector<uint32_t> oldHeads;
        oldKeys.swap(cellKeys);
        oldHeads.swap(cellHeads);
        cellKeys.assign(slots, 0);
        cellHeads.assign(slots, kEnd);
        for (size_t i = 0; i < oldHeads.size(); ++i)
            if (oldHeads[i] != kEnd) {
                size_t at = home(oldKeys[i], slots - 1);
                while (cellHeads[at] != kEnd)
                    at = (at + 1) & (slots - 1);
                cellKeys[at] = oldKeys[i];
                cellHeads[at] = oldHeads[i];
            }
    };
    size_t initialSlots = 64;
    while (initialSlots < groups.size() * 8)
        initialSlots *= 2;
    resizeCells(initialSlots);
    // The slot of the cell's key, or the free slot where it would go.
    const auto slotOf = [&](uint64_t k) {
        const size_t mask = cellHeads.size() - 1;
        size_t at = home(k, mask);
        while (cellHeads[at] != kEnd && cellKeys[at] != k)
            at = (at + 1) & mask;
        return at;
    };
    const auto addToCell = [&](uint64_t k, uint32_t g) {
        size_t at = slotOf(k);
        if (cellHeads[at] == kEnd) {
            if (2 * (cellsUsed + 1) > cellHeads.size()) {
                resizeCells(cellHeads.size() * 2);
                at = slotOf(k);
            }
            ++cellsUsed;
            cellKeys[at] = k;
        }
        entries.push_back({g, cellHeads[at]});
        cellHeads[at] = uint32_t(entries.size() - 1);
    };
    std::vector<uint32_t> bigGroups;
    const auto enter = [&](size_t g) {
        const CellRange r = rangeOf(groups[g].extent);
        if (r.big) {
            bigGroups.push_back(uint32_t(g));
            return;
        }
        for (int64_t x = r.x0; x <= r.x1; ++x)
            for (int64_t y = r.y0; y <= r.y1; ++y)
                addToCell(key(x, y), uint32_t(g));
    };
    for (size_t g = 0; g < groups.size(); ++g)
        enter(g);

    constexpr size_t kNone = std::numeric_limits<size_t>::max();
    // The lowest-numbered live groups other than c meeting c's box, below c and above it, in one
    // look at c's cells. Entries of grown or joined groups stay where they were; the live box decides.
    const auto firstMeeting = [&](size_t c) {
        std::pair<size_t, size_t> best{kNone, kNone};
        const auto consider = [&](size_t t) {
            size_t& slot = t < c ? best.first : best.second;
            if (t == c || t >= slot || groups[t].members.empty())
                return;
            if (extentsMeet(groups[c].extent, groups[t].extent))
                slot = t;
        };
        const CellRange r = rangeOf(groups[c].extent);
        if (r.big) {
            for (size_t t = 0; t < groups.size(); ++t)
                consider(t);
            return best;
        }
        for (int64_t x = r.x0; x <= r.x1; ++x)
            for (int64_t y = r.y0; y <= r.y1; ++y)
                for (uint32_t e = cellHeads[slotOf(key(x, y))]; e != kEnd; e = entries[e].next)
                    consider(entries[e].group);
        for (uint32_t t : bigGroups)
            consider(t);
        return best;
    };
    const auto absorb = [&](size_t into, size_t from) {
        auto& box = groups[into].extent;
        const auto& other = groups[from].extent;
        box.first.x = std::min(box.first.x, other.first.x);
        box.first.y = std::min(box.first.y, other.first.y);
        box.second.x = std::max(box.second.x, other.second.x);
        box.second.y = std::max(box.second.y, other.second.y);
        groups[into].members.insert(groups[into].members.end(), groups[from].members.begin(), groups[from].members.end());
        groups[from].members.clear();
        enter(into);
    };

    for (size_t s = 0; s < groups.size(); ++s) {
        if (groups[s].members.empty())
            continue;
        size_t c = s;
        for (;;) {
            const auto [r, t] = firstMeeting(c);
            if (r != kNone) {
                absorb(r, c);
                c = r;
                continue;
            }
            if (t != kNone) {
                absorb(c, t);
                continue;
            }
            break;
        }
    }
    auto out = std::make_shared<std::vector<SectionGroup>>();
    for (SectionGroup& g : groups)
        if (!g.members.empty())
            out->push_back(std::move(g));
    return out;
}

}  // namespace zel
