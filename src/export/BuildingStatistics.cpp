#include "export/BuildingStatistics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "geometry/PlaneClassification.h"
#include "geometry/PlainLineArea.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "runtime/WorkerSlots.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "wall/Wall2D.h"

namespace zel {

// The figures of the floors, named (not file-local) as BuildingFigures holds them.
namespace buildingfigures {

// SingleLine::getLength of a line without arc edges, whose caches hold nothing a length reads:
// the edges summed straight from the vertices, the closing edge first, in the same order. A
// line with an arc edge is measured by getLength.
[[gnu::always_inline]] inline float lineLength(SingleLine& line)
{
    if (line.cacheStale.load(std::memory_order_acquire))
        line.buildArcCaches();
    const auto& v = line.vertices;
    const size_t n = v.size();
    if (n < 2) {
        for (size_t i = 0; i < n; ++i)
            if (v[i].arcValue != 0)
                return line.getLength();
        return 0;
    }
    // The arc values looked at in the pass that sums the edges; a line found to have an arc
    // edge is measured again by getLength.
    float total = 0;
    bool arced = v[0].arcValue != 0;
    if (line.closed)
        total += v[n - 1].position().distance(v[0].position());
    for (size_t i = 1; i < n; ++i) {
        arced |= v[i].arcValue != 0;
        total += v[i - 1].position().distance(v[i].position());
    }
    return arced ? line.getLength() : total;
}

[[gnu::always_inline]] inline float wallLength(const Wall2D& w)
{
    float L = 0;
    if (w.outline)
        for (SingleLine& line : w.outline->lines)
            L += lineLength(line);
    return L;
}

// Grown box of a cast-wall result's outline in plan, for a quick first test.
struct CastWallEntry {
    float minX, maxX, minZ, maxZ;
    const SearchResult* result;
};

// What the measures read of one floor.
struct FloorFigures {
    FloorLayer* floor = nullptr;
    float H = 0, tS = 0, tE = 0, hB = 0, Hb = 0;
    std::vector<CastWallEntry> castWalls;
    bool castWallsIndexed = false;
    // A uniform grid over the grown boxes: cell c lists the boxes cellEntries[cellStart[c] ..
    // cellStart[c + 1]) that overlap it, in the order of castWalls.
    float gridX = 0, gridZ = 0, cellX = 1, cellZ = 1;
    int32_t columns = 0, rows = 0;
    float gridColumns = 0, gridRows = 0;  // the same counts as floats
    std::vector<uint32_t> cellStart, cellEntries;
    // The floor's 2D walls in child order, with each one's outline length and whether its first
    // edge's midpoint is in a cast wall, each taken on first use.
    std::vector<Wall2D*> wallList;
    std::vector<float> lengths;
    std::vector<int8_t> inside;  // -2: not yet taken; else as insideCastWall gives it
    bool wallsListed = false;
    // What the face measures read of each wall, side by side, so that a pass per measure walks
    // one array rather than every wall object again (taken when a face measure first asks).
    struct WallFacts {
        int32_t kind, retaining, partition;
        bool prefab;
    };
    std::vector<WallFacts> facts;
    bool factsListed = false;

    // The typed collection of the floor's children in one walk over them (each child's class
    // looked at once, the list grown as it goes).
    const std::vector<Wall2D*>& walls()
    {
        if (!wallsListed) {
            wallsListed = true;
            if (!floor->isRemoved()) {
                std::lock_guard<VORN::LightweightMutex> lock(floor->childLock);
                const auto& children = floor->children;
                const size_t count = children.size();
                // Written in place into a list of room for every child, cut to the walls after.
                wallList.resize(count);
                size_t listed = 0;
                for (size_t i = 0; i < count; ++i) {
                    // The children are far apart in memory: the flags and class of the one
                    // looked at a few steps on are asked for now.
                    if (i + 16 < count)
                        if (const char* ahead = reinterpret_cast<const char*>(children[i + 16].get())) {
                            __builtin_prefetch(ahead);
                            __builtin_prefetch(ahead + 64);
                        }
                    if (Wall2D* w = BaseObject::collectedAs<Wall2D>(children[i].get()))
                        wallList[listed++] = w;
                }
                wallList.resize(listed);
            }
            lengths.assign(wallList.size(), std::numeric_limits<float>::quiet_NaN());
            inside.assign(wallList.size(), int8_t(-2));
        }
        return wallList;
    }
    const std::vector<WallFacts>& wallFacts()
    {
        if (!factsListed) {
            factsListed = true;
            facts.reserve(walls().size());
            for (const Wall2D* w : wallList)
                facts.push_back({w->wallKind, w->attrB, w->attrC, w->layerColours != 0});
        }
        return facts;
    }

    // Asks the memory system ahead for what the wall tests read of walls()[i] (past the end:
    // nothing), one link of the chain a stage: the wall's fields (stage 0), its outline (1), the
    // outline's first line (2), that line's vertices (3). A stage reads only what the stage
    // before asked for.
    void prefetchWall(size_t i, int stage) const noexcept
    {
        if (i >= wallList.size())
            return;
        const Wall2D* w = wallList[i];
        if (stage == 0) {
            __builtin_prefetch(&w->outline);
            __builtin_prefetch(&w->layerColours);
            return;
        }
        const MultiLine* outline = w->outline.get();
        if (!outline)
            return;
        if (stage == 1) {
            __builtin_prefetch(&outline->lines);
            return;
        }
        if (outline->lines.empty())
            return;
        const SingleLine& line = outline->lines[0];
        if (stage == 2)
            __builtin_prefetch(&line.vertices);
        else if (!line.vertices.empty())
            __builtin_prefetch(line.vertices.data());
    }

    // Of walls()[i]. A length summed from no edge is 0, never NaN, so NaN marks one not yet
    // measured (an outline whose length is NaN is measured again each time, as before).
    [[gnu::always_inline]] float wallLength(size_t i)
    {
        if (std::isnan(lengths[i]))
            lengths[i] = buildingfigures::wallLength(*wallList[i]);
        return lengths[i];
    }
    int wallInsideCastWall(size_t i)
    {
        if (inside[i] == -2)
            inside[i] = int8_t(insideCastWall(*wallList[i]));
        return inside[i];
    }

    void indexCastWalls()
    {
        if (castWalls.empty())
            return;
        float minX = castWalls[0].minX, maxX = castWalls[0].maxX, minZ = castWalls[0].minZ, maxZ = castWalls[0].maxZ;
        for (const CastWallEntry& e : castWalls) {
            minX = std::min(minX, e.minX), maxX = std::max(maxX, e.maxX);
            minZ = std::min(minZ, e.minZ), maxZ = std::max(maxZ, e.maxZ);
        }
        if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minZ) || !std::isfinite(maxZ))
            return;  // the plain scan
        const int32_t n = int32_t(std::ceil(std::sqrt(double(castWalls.size())))) * 2;
        columns = rows = std::clamp(n, 1, 256);
        gridColumns = float(columns), gridRows = float(rows);
        gridX = minX, gridZ = minZ;
        cellX = std::max((maxX - minX) / float(columns), 1e-3f);
        cellZ = std::max((maxZ - minZ) / float(rows), 1e-3f);
        auto cellOf = [](float v, float origin, float size, int32_t count) {
            return std::clamp(int32_t(std::floor((v - origin) / size)), 0, count - 1);
        };
        const size_t cellCount = size_t(columns) * size_t(rows);
        std::vector<std::array<int32_t, 4>> spans(castWalls.size());
        cellStart.assign(cellCount + 1, 0);
        for (uint32_t i = 0; i < castWalls.size(); ++i) {
            const CastWallEntry& e = castWalls[i];
            spans[i] = {cellOf(e.minX, gridX, cellX, columns), cellOf(e.maxX, gridX, cellX, columns),
                        cellOf(e.minZ, gridZ, cellZ, rows), cellOf(e.maxZ, gridZ, cellZ, rows)};
            for (int32_t r = spans[i][2]; r <= spans[i][3]; ++r)
                for (int32_t c = spans[i][0]; c <= spans[i][1]; ++c)
                    ++cellStart[size_t(r) * size_t(columns) + size_t(c) + 1];
        }
        for (size_t c = 0; c < cellCount; ++c)
            cellStart[c + 1] += cellStart[c];
        cellEntries.resize(cellStart[cellCount]);
        std::vector<uint32_t> fill(cellStart.begin(), cellStart.end() - 1);
        for (uint32_t i = 0; i < castWalls.size(); ++i)
            for (int32_t r = spans[i][2]; r <= spans[i][3]; ++r)
                for (int32_t c = spans[i][0]; c <= spans[i][1]; ++c)
                    cellEntries[fill[size_t(r) * size_t(columns) + size_t(c)]++] = i;
    }

    bool hitsCastWall(const CastWallEntry& e, const VORN::Vector2& mid) const
    {
        if (mid.x < e.minX || mid.x > e.maxX || mid.y < e.minZ || mid.y > e.maxZ)
            return false;
        return pointInPolygon2D(mid, e.result->outline(), 1) >= 0;
    }

    const BPCSearch::ResultList& results(int32_t kind) const
    {
        static const BPCSearch::ResultList none;
        if (!floor->search)
            return none;
        auto it = floor->search->results.find(kind);
        return it == floor->search->results.end() ? none : it->second;
    }

    // Whether the midpoint of the wall's first edge lies inside or on a visible cast-wall result.
    // Walls without a first edge are left out (nullopt: -1).
    int insideCastWall(const Wall2D& wall)
    {
        if (!wall.outline || wall.outline->lines.empty() || wall.outline->lines[0].vertices.size() < 2)
            return -1;
        indexCastWallsOnce();
        return insideIndexedCastWall(wall);
    }

    // The grown boxes of the visible cast-wall results and their grid, made on first use.
    void indexCastWallsOnce()
    {
        if (!castWallsIndexed) {
            castWallsIndexed = true;
            for (const auto& r : results(2)) {
                if (!r || r->hidden)
                    continue;
                const auto& pts = r->outline();
                if (pts.empty())
                    continue;
                CastWallEntry e{pts[0].x, pts[0].x, pts[0].z, pts[0].z, r.get()};
                for (const auto& p : pts) {
                    e.minX = std::min(e.minX, p.x);
                    e.maxX = std::max(e.maxX, p.x);
                    e.minZ = std::min(e.minZ, p.z);
                    e.maxZ = std::max(e.maxZ, p.z);
                }
                const float grow = 0.01f;  // beyond the boundary tolerance of the point test
                e.minX -= grow, e.minZ -= grow, e.maxX += grow, e.maxZ += grow;
                castWalls.push_back(e);
            }
            indexCastWalls();
        }
    }

    // insideCastWall once the cast walls are indexed.
    [[gnu::always_inline]] int insideIndexedCastWall(const Wall2D& wall) const
    {
        const MultiLine* outline = wall.outline.get();
        if (!outline || outline->lines.empty() || outline->lines[0].vertices.size() < 2)
            return -1;
        const auto& v = outline->lines[0].vertices;
        const VORN::Vector2 mid((v[0].x + v[1].x) * 0.5f, (v[0].z + v[1].z) * 0.5f);
        if (cellStart.empty() || !std::isfinite(mid.x) || !std::isfinite(mid.y)) {
            for (const CastWallEntry& e : castWalls)
                if (hitsCastWall(e, mid))
                    return 1;
            return 0;
        }
        // Outside the grid no grown box holds the point.
        const float u = (mid.x - gridX) / cellX, w = (mid.y - gridZ) / cellZ;
        if (u < 0 || w < 0 || u > gridColumns || w > gridRows)
            return 0;
        const int32_t c = std::min(int32_t(u), columns - 1), r = std::min(int32_t(w), rows - 1);
        const size_t cell = size_t(r) * size_t(columns) + size_t(c);
        for (uint32_t k = cellStart[cell]; k < cellStart[cell + 1]; ++k)
            if (hitsCastWall(castWalls[cellEntries[k]], mid))
                return 1;
        return 0;
    }
};

}  // namespace buildingfigures

namespace {

using buildingfigures::FloorFigures;
using buildingfigures::wallLength;

std::vector<FloorFigures> floorFigures(BuildingRecord& building)
{
    const ObjectManager* manager = ObjectManager::getSingletonPtr();
    const float hB = manager ? manager->defaultBeamHeight : 0.6f;
    std::vector<FloorFigures> out;
    for (const auto& f : building.floors) {
        if (!f || f->getTypeFlag() != FloorLayer::kTypeFlag)
            continue;
        FloorFigures ff;
        ff.floor = static_cast<FloorLayer*>(f.get());
        ff.H = ff.floor->storeyHeight;
        std::shared_ptr<plateSetting> s = ff.floor->ownSlabSettings ? ff.floor->ownSlabSettings
                                                                    : projectDefaultPlateSetting();
        const float tP = s ? s->panelThickness : 0.06f;
        const float tT = s ? s->toppingThickness : 0.07f;
        ff.tS = tP + tT;
        ff.tE = tP + 0.5f * tT;
        ff.hB = hB;
        ff.Hb = ff.H - hB;
        out.push_back(std::move(ff));
    }
    return out;
}

// The area of the result's outline shape (outlineShape().getArea(false, false)): the shape is its
// one closed line of the outline's points, measured from the points without making the line.
float areaOf(const SearchResult& r)
{
    const VORN::FastArray<VORN::Vector3>& points = r.outline();
    return closedAreaOfPlainPoints(points.data(), points.size());
}

// The precast flag of the result's 3D model (made on first use; what
// is shown stays as it is).
bool resultPrefab(SearchResult& r)
{
    // The model read in place once made (no count taken on it).
    if (!r.model)
        r.madeModel();
    return r.model && r.model->layerColours != 0;
}

std::vector<Wall2D*> wallsOf(const FloorFigures& f)
{
    return f.floor->childrenOfType<Wall2D>();
}

bool wallPrefab(const Wall2D& w) { return w.layerColours != 0; }
int retainingOrnament(const Wall2D& w) { return w.attrB; }
int partitionOrnament(const Wall2D& w) { return w.attrC; }

RatioResult makeRatio(float numerator, float denominator, bool spaced)
{
    RatioResult r;
    r.ratio = denominator != 0.0f ? numerator / denominator : 0.0f;
    r.text = formatFixed3(numerator) + (spaced ? " / " : "/") + formatFixed3(denominator) + (spaced ? " = " : "=") +
             formatFixed3(r.ratio);
    return r;
}

}  // namespace

struct BuildingFigures::Floors {
    std::vector<FloorFigures> list;
};

BuildingFigures::BuildingFigures(BuildingRecord& building)
    : floors_(std::make_unique<Floors>(Floors{floorFigures(building)}))
{
}

BuildingFigures::~BuildingFigures() = default;

std::string formatFixed3(float value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", double(value));
    return text;
}

RatioResult memberPrefabRatio(BuildingRecord& building, bool columns, bool beams, bool walls, bool regions,
                              bool byVolume, bool skipStairwells)
{
    BuildingFigures figures(building);
    return memberPrefabRatio(figures, columns, beams, walls, regions, byVolume, skipStairwells);
}

RatioResult memberPrefabRatio(BuildingFigures& figures, bool columns, bool beams, bool walls, bool regions,
                              bool byVolume, bool skipStairwells)
{
    float totalArea = 0, prefabArea = 0, totalVolume = 0, prefabVolume = 0;
    auto add = [&](float area, float height, bool prefab) {
        totalArea += area;
        if (prefab)
            prefabArea += area;
        if (byVolume) {
            const float v = area * height;
            totalVolume += v;
            if (prefab)
                prefabVolume += v;
        }
    };
    for (FloorFigures& f : figures.floors().list) {
        auto results = [&](int32_t kind, float height, bool skipRoom7) {
            for (const auto& r : f.results(kind)) {
                if (!r || r->hidden || (skipRoom7 && r->subKind == 7))
                    continue;
                add(areaOf(*r), height, resultPrefab(*r));
            }
        };
        if (columns)
            results(1, f.H, false);
        if (beams)
            results(3, f.hB, false);
        if (walls) {
            results(2, f.Hb, false);
            results(8, f.Hb, false);
            const auto& list = f.walls();
            for (size_t i = 0; i < list.size(); ++i)
                if (f.wallInsideCastWall(i) == 0)
                    add(f.wallLength(i) * list[i]->thickness, f.Hb, wallPrefab(*list[i]));
        }
        if (regions)
            results(4, f.tS, skipStairwells);
    }
    return byVolume ? makeRatio(prefabVolume, totalVolume, true) : makeRatio(prefabArea, totalArea, true);
}

RatioResult verticalPrefabVolumeRatio(BuildingRecord& building, float f1, float f2, float f3)
{
    BuildingFigures figures(building);
    return verticalPrefabVolumeRatio(figures, f1, f2, f3);
}

RatioResult verticalPrefabVolumeRatio(BuildingFigures& figures, float f1, float f2, float f3)
{
    // The walls of floors of many children are measured on a few threads, a floor a thread;
    // floors of few on this one.
    constexpr size_t kChildrenForThreads = 4096;
    size_t children = 0;
    for (const FloorFigures& f : figures.floors().list)
        if (!f.floor->isRemoved()) {
            std::lock_guard<VORN::LightweightMutex> lock(f.floor->childLock);
            children += f.floor->children.size();
        }
    const int threads = children >= kChildrenForThreads ? loopThreadCount() : 1;
    return verticalPrefabVolumeRatio(figures, f1, f2, f3, threads);
}

namespace {
// Each counted wall of the floor in order (precast, outside the cast walls): its outline length
// times its thickness, handed to take. What the tests read of the walls a few steps on is asked
// for ahead.
template <class Take>
void forEachCountedWall(FloorFigures& f, Take&& take)
{
    const auto& walls = f.walls();
    for (size_t i = 0; i < walls.size(); ++i) {
        f.prefetchWall(i + 32, 0);
        f.prefetchWall(i + 24, 1);
        f.prefetchWall(i + 16, 2);
        f.prefetchWall(i + 8, 3);
        const Wall2D& w = *walls[i];
        if (!wallPrefab(w))
            continue;
        int8_t& inside = f.inside[i];
        if (inside == -2) {
            // The flag read here: the indexing is made once a floor, its call not once a wall.
            if (!f.castWallsIndexed)
                f.indexCastWallsOnce();
            inside = int8_t(f.insideIndexedCastWall(w));
        }
        if (inside == 0)
            take(f.wallLength(i) * w.thickness);
    }
}
}  // namespace

RatioResult verticalPrefabVolumeRatio(BuildingFigures& figures, float f1, float f2, float f3, int threads)
{
    std::vector<FloorFigures>& floors = figures.floors().list;
    float numerator = 0;
    if (threads <= 1 || floors.size() <= 1) {
        for (FloorFigures& f : floors) {
            for (const auto& r : f.results(1))
                if (r && !r->hidden && resultPrefab(*r))
                    numerator += areaOf(*r) * f.H;
            for (const auto& r : f.results(2))
                if (r && !r->hidden && resultPrefab(*r))
                    numerator += areaOf(*r) * f.Hb;
            forEachCountedWall(f, [&](float wall) { numerator += wall * f.Hb; });
        }
        return makeRatio(numerator, f1 * f2 * f3, false);
    }

    // Each thread takes a floor: the areas of its visible column and cast-wall results, and of
    // each counted wall (precast, outside the cast walls) its outline length times its thickness,
    // in order, into that floor's figures only, and the precast flag of each result whose model
    // is made already. The sum then adds the same products in the same order here, the flag of a
    // result without a model asked here (asking makes the model).
    enum ResultState : int8_t { kLeftOut, kNotPrefab, kPrefab, kAskHere };
    struct FloorTerms {
        std::vector<float> areas[2];  // of results(1) and results(2)
        std::vector<ResultState> states[2];
        std::vector<float> walls;     // length * thickness of each counted wall
    };
    std::vector<FloorTerms> terms(floors.size());
    runWorkerRuns(floors.size(), threads, [&](size_t k) {
        FloorFigures& f = floors[k];
        FloorTerms& t = terms[k];
        for (int kind = 0; kind < 2; ++kind)
            for (const auto& r : f.results(kind + 1)) {
                const bool counted = r && !r->hidden;
                t.areas[kind].push_back(counted ? areaOf(*r) : 0.0f);
                t.states[kind].push_back(!counted    ? kLeftOut
                                         : !r->model ? kAskHere
                                         : r->model->layerColours != 0 ? kPrefab
                                                                       : kNotPrefab);
            }
        forEachCountedWall(f, [&](float wall) { t.walls.push_back(wall); });
    });
    for (size_t k = 0; k < floors.size(); ++k) {
        FloorFigures& f = floors[k];
        const float heights[2] = {f.H, f.Hb};
        for (int kind = 0; kind < 2; ++kind) {
            const auto& results = f.results(kind + 1);
            for (size_t i = 0; i < results.size(); ++i) {
                const ResultState state = terms[k].states[kind][i];
                if (state == kPrefab || (state == kAskHere && resultPrefab(*results[i])))
                    numerator += terms[k].areas[kind][i] * heights[kind];
            }
        }
        for (const float wall : terms[k].walls)
            numerator += wall * f.Hb;
    }
    return makeRatio(numerator, f1 * f2 * f3, false);
}

RatioResult weightedPrefabVolumeRatio(BuildingRecord& building, const bool (&s)[7], float x, float a, float b,
                                      float c)
{
    BuildingFigures figures(building);
    return weightedPrefabVolumeRatio(figures, s, x, a, b, c);
}

RatioResult weightedPrefabVolumeRatio(BuildingFigures& figures, const bool (&s)[7], float x, float a, float b,
                                      float c)
{
    float numerator = 0, denominator = x * c * a;
    for (FloorFigures& f : figures.floors().list) {
        auto prefabResults = [&](int32_t kind, float height, int roomType) {
            for (const auto& r : f.results(kind))
                if (r && !r->hidden && (roomType < 0 || r->subKind == roomType) && resultPrefab(*r))
                    numerator += areaOf(*r) * height;
        };
        if (s[0])
            prefabResults(1, f.Hb, -1);
        if (s[1])
            prefabResults(3, f.hB, -1);
        const auto& walls = f.walls();
        if (s[2])
            for (size_t i = 0; i < walls.size(); ++i)
                if (wallPrefab(*walls[i]) && (walls[i]->wallKind == 1 || walls[i]->wallKind == 3))
                    numerator += f.wallLength(i) * walls[i]->thickness * f.Hb;
        if (s[3])
            prefabResults(4, f.tE, 0);
        if (s[4])
            prefabResults(4, f.H, 7);
        for (size_t i = 0; i < walls.size(); ++i)
            if (wallPrefab(*walls[i]) && walls[i]->wallKind == 0) {
                const float V = f.wallLength(i) * walls[i]->thickness * f.Hb;
                if (s[5])
                    numerator += V;
                denominator += V * b;
            }
        for (size_t i = 0; i < walls.size(); ++i)
            if (wallPrefab(*walls[i]) && walls[i]->wallKind == 2) {
                const float V = f.wallLength(i) * walls[i]->thickness * f.Hb;
                if (s[6])
                    numerator += V;
                denominator += V;
            }
    }
    return makeRatio(numerator, denominator, false);
}

RatioResult wallFaceRatio(BuildingRecord& building, int selector)
{
    BuildingFigures figures(building);
    return wallFaceRatio(figures, selector);
}

RatioResult wallFaceRatio(BuildingFigures& figures, int selector)
{
    const int sel = selector < 0 ? -selector : selector;
    const bool exteriorOnly0 = selector == 0;
    const bool exterior = selector == 1 || (sel >= 2 && sel <= 4 && selector != 0);
    const bool interior = selector == 5 || selector == 6 || sel == 7 || sel == 8;
    float numerator = 0, denominator = 0;
    if (!exteriorOnly0 && !exterior && !interior)
        return makeRatio(0, 0, false);
    for (FloorFigures& f : figures.floors().list) {
        const auto& facts = f.wallFacts();
        for (size_t i = 0; i < facts.size(); ++i) {
            const FloorFigures::WallFacts& w = facts[i];
            const int k = w.kind;
            const bool counted = exteriorOnly0 ? k == 0 : exterior ? (k == 0 || k == 1) : (k == 2 || k == 3);
            if (!counted)
                continue;
            const float h = (k == 1 || k == 3) ? f.H : f.Hb;
            const float F = f.wallLength(i) * h;
            denominator += F;
            bool meets = false;
            switch (sel) {
            case 0:
            case 1:
            case 5: meets = w.prefab; break;
            case 6: meets = !w.prefab; break;
            case 2:
            case 3:
            case 4: meets = w.retaining == sel - 1; break;
            case 7:
            case 8: meets = w.partition == sel - 6; break;
            default: break;
            }
            if (meets)
                numerator += F;
        }
    }
    return makeRatio(numerator, denominator, false);
}

RatioResult integratedRoomRatio(BuildingRecord& building, int group)
{
    BuildingFigures figures(building);
    return integratedRoomRatio(figures, group);
}

RatioResult integratedRoomRatio(BuildingFigures& figures, int group)
{
    float numerator = 0, denominator = 0;
    if (group != 0 && group != 1)
        return makeRatio(0, 0, false);
    const int ordinary = group == 0 ? 4 : 1, dry = ordinary + 1, wet = ordinary + 2;
    for (FloorFigures& f : figures.floors().list)
        for (const auto& r : f.results(4)) {
            if (!r || r->hidden || r->subKind < ordinary || r->subKind > wet)
                continue;
            MultiLine shape = r->outlineShape();
            const float A = shape.getArea(false, false);
            const float P = shape.lines.empty() ? 0.0f : shape.lines[0].getLength();
            const float S = P * f.H + 2 * A;
            denominator += S;
            if (r->subKind == dry)
                numerator += S;
            else if (r->subKind == wet)
                numerator += S - A;
        }
    return makeRatio(numerator, denominator, false);
}

RatioResult repetitionRatio(BuildingRecord& building, int group)
{
    BuildingFigures figures(building);
    return repetitionRatio(figures, group);
}

RatioResult repetitionRatio(BuildingFigures& figures, int group)
{
    struct Group {
        float area = 0;   // of the first member: the sort key of panel groups with equal counts
        float value = 0;  // one member's measure
        int64_t count = 0;
        int64_t key = 0;
    };
    std::vector<Group> groups;
    std::map<int64_t, size_t> byKey;
    auto addMember = [&](int64_t key, float area, float value) {
        auto [it, fresh] = byKey.emplace(key, groups.size());
        if (fresh)
            groups.push_back({area, value, 1, key});
        else
            ++groups[it->second].count;
    };
    if (group == 0) {
        for (FloorFigures& f : figures.floors().list)
            for (Plate* plate : f.floor->childrenOfType<Plate>()) {
                const SearchResult* r = plate->getSearchResult();
                if (!r || r->subKind != 0 || !(r->prefab && r->prefabEnabled))
                    continue;
                for (subPlate* panel : plate->childrenOfType<subPlate>()) {
                    const float a = panel->baseOutline.getArea(false, false);
                    addMember(int64_t(a * 1000), a, a);
                }
            }
    } else if (group == 1) {
        for (FloorFigures& f : figures.floors().list) {
            const auto& walls = f.walls();
            for (size_t i = 0; i < walls.size(); ++i) {
                const Wall2D* w = walls[i];
                if (!wallPrefab(*w) || (w->wallKind != 0 && w->wallKind != 1))
                    continue;
                const float L = f.wallLength(i);
                addMember(int64_t(L * w->thickness * f.Hb * 100), L * w->thickness, L * w->thickness);
            }
        }
    } else {
        return makeRatio(0, 0, false);
    }
    // Largest count first; equal counts: panels by area (largest first); walls by value, then
    // key, so that the five chosen do not depend on the sort's whims.
    std::sort(groups.begin(), groups.end(), [group](const Group& a, const Group& b) {
        if (a.count != b.count)
            return a.count > b.count;
        if (a.area != b.area)
            return a.area > b.area;
        if (group == 0)
            return false;
        return a.key < b.key;
    });
    float numerator = 0, denominator = 0;
    for (size_t i = 0; i < groups.size(); ++i) {
        const float v = groups[i].value * float(groups[i].count);
        denominator += v;
        if (i < 5)
            numerator += v;
    }
    return makeRatio(numerator, denominator, false);
}

RatioResult wallOrnamentRatio(BuildingRecord& building, bool exterior, bool interior, int exteriorType,
                              int interiorType)
{
    float numerator = 0, denominator = 0;
    for (FloorFigures& f : floorFigures(building))
        for (Wall2D* w : wallsOf(f)) {
            const float L = wallLength(*w);
            const float F = L * f.Hb;
            const int k = w->wallKind;
            if (exterior) {
                if (k == 0) {
                    denominator += F;
                    if (exteriorType == 0 ? wallPrefab(*w) : retainingOrnament(*w) == exteriorType)
                        numerator += F;
                    continue;
                }
                if (k == 1 && exteriorType != 0) {
                    denominator += L * f.H;
                    continue;
                }
            }
            if (interior) {
                if (k == 2) {
                    denominator += F;
                    if (interiorType == 0 ? wallPrefab(*w) : partitionOrnament(*w) == interiorType)
                        numerator += F;
                } else if (k == 3 && interiorType != 0) {
                    denominator += L * f.H;
                }
            }
        }
    return makeRatio(numerator, denominator, false);
}

RatioResult kindElevationPrefabRatio(BuildingRecord& building, int kind)
{
    float numerator = 0, denominator = 0;
    for (FloorFigures& f : floorFigures(building))
        for (Wall2D* w : wallsOf(f)) {
            if (w->wallKind != kind)
                continue;
            const float F = wallLength(*w) * f.Hb;
            denominator += F;
            if (wallPrefab(*w))
                numerator += F;
        }
    return makeRatio(numerator, denominator, false);
}

}  // namespace zel
