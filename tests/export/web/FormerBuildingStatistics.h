// The building measures behind the rate calculators as they were before the measures shared one
// reading of the floors (BuildingFigures): every measure walks the floors, lists each floor's 2D
// walls and measures their lengths itself. Kept as the oracle of BuildingFiguresTest.
#pragma once

#include "dialogs/GUI_PlanDesign_Ningbo.h"
#include "export/BuildingStatistics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "geometry/PlaneClassification.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "wall/Wall2D.h"

namespace zel::formerstats {


// Grown box of a cast-wall result's outline in plan, for a quick first test.
struct CastWallEntry {
    // The result is borrowed from the floor's result list and must not outlive it.
    float minX, maxX, minZ, maxZ;
    const SearchResult* result;
};

// What the measures read of one floor.
struct FloorFigures {
    // Borrowed from the building, so the figures are valid only while the building keeps its
    // floors.
    FloorLayer* floor = nullptr;
    // H is the storey height, hB the beam height and Hb = H - hB, which turns negative on a storey
    // lower than the beam. tS is panel plus topping, tE panel plus half the topping: 0.0625 and
    // 0.125 give 0.1875 and 0.125.
    float H = 0, tS = 0, tE = 0, hB = 0, Hb = 0;
    std::vector<CastWallEntry> castWalls;
    // Set by the first query of insideCastWall. The index is not renewed afterwards, so cast walls
    // must not change while these figures are in use.
    bool castWallsIndexed = false;
    // A uniform grid over the grown boxes: each cell lists the boxes that overlap it.
    float gridX = 0, gridZ = 0, cellX = 1, cellZ = 1;
    int32_t columns = 0, rows = 0;
    // Stored row by row, as row x columns + column, with indices into castWalls. An empty vector
    // means that there is no grid and that queries scan the list.
    std::vector<std::vector<uint32_t>> cells;

    // Runs once, after castWalls is complete, since the cells keep positions in that list.
    void indexCastWalls()
    {
        if (castWalls.empty())
            return;
        float minX = castWalls[0].minX, maxX = castWalls[0].maxX, minZ = castWalls[0].minZ, maxZ = castWalls[0].maxZ;
        for (const CastWallEntry& e : castWalls) {
            minX = std::min(minX, e.minX), maxX = std::max(maxX, e.maxX);
            minZ = std::min(minZ, e.minZ), maxZ = std::max(maxZ, e.maxZ);
        }
        // Leaves cells empty, because no usable cell size can be taken from infinite bounds.
        if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minZ) || !std::isfinite(maxZ))
            return;  // the plain scan
        // Twice the rounded-up root of the number of boxes on each side, so about four cells per
        // box: 30 boxes give 6 x 2 = 12, a grid of 12 x 12. The cap of 256 bounds the memory for
        // large floors.
        const int32_t n = int32_t(std::ceil(std::sqrt(double(castWalls.size())))) * 2;
        columns = rows = std::clamp(n, 1, 256);
        gridX = minX, gridZ = minZ;
        // The lower limit keeps the divisions by the cell size away from zero and from tiny
        // values; a grid widened by it merely reaches past the boxes.
        cellX = std::max((maxX - minX) / float(columns), 1e-3f);
        cellZ = std::max((maxZ - minZ) / float(rows), 1e-3f);
        cells.assign(size_t(columns) * size_t(rows), {});
        // The clamp matters at the far edge: maxX itself gives an index equal to the count, which
        // belongs to the last cell.
        auto cellOf = [](float v, float origin, float size, int32_t count) {
            return std::clamp(int32_t(std::floor((v - origin) / size)), 0, count - 1);
        };
        for (uint32_t i = 0; i < castWalls.size(); ++i) {
            const CastWallEntry& e = castWalls[i];
            const int32_t c0 = cellOf(e.minX, gridX, cellX, columns), c1 = cellOf(e.maxX, gridX, cellX, columns);
            const int32_t r0 = cellOf(e.minZ, gridZ, cellZ, rows), r1 = cellOf(e.maxZ, gridZ, cellZ, rows);
            // A box is entered in every cell it overlaps, so a query needs to look at one cell
            // only; the price is that long walls are listed many times.
            for (int32_t r = r0; r <= r1; ++r)
                for (int32_t c = c0; c <= c1; ++c)
                    cells[size_t(r) * size_t(columns) + size_t(c)].push_back(i);
        }
    }

    bool hitsCastWall(const CastWallEntry& e, const VORN::Vector2& mid) const
    {
        // The vector's y holds the plan's z. The box is grown, so this quick test does not turn
        // away points on the outline before the exact test sees them.
        if (mid.x < e.minX || mid.x > e.maxX || mid.y < e.minZ || mid.y > e.maxZ)
            return false;
        return pointInPolygon2D(mid, e.result->outline(), 1) >= 0;
    }

    // Uses find, so that asking for a kind a floor lacks does not add an empty list to the model.
    // The shared static list lets the function return a reference in that case too.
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
        // Callers ask for == 0, so -1 leaves the wall out of their sums just as 1 does.
        if (!wall.outline || wall.outline->lines.empty() || wall.outline->lines[0].vertices.size() < 2)
            return -1;
        const auto& v = wall.outline->lines[0].vertices;
        const VORN::Vector2 mid((v[0].x + v[1].x) * 0.5f, (v[0].z + v[1].z) * 0.5f);
        if (!castWallsIndexed) {
            // Set before the list is filled and whatever it yields, so a floor without cast walls
            // is not searched again for each wall.
            castWallsIndexed = true;
            // Takes in kind 2 only; a 2D wall lying in a result of kind 8 is not seen as covered.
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
        // Without cast walls the scan has nothing to visit and the answer is 0. A midpoint that is
        // not finite must stay away from the grid, where its conversion to an integer would be
        // undefined.
        if (cells.empty() || !std::isfinite(mid.x) || !std::isfinite(mid.y)) {
            for (const CastWallEntry& e : castWalls)
                if (hitsCastWall(e, mid))
                    return 1;
            return 0;
        }
        // Outside the grid no grown box holds the point.
        const float u = (mid.x - gridX) / cellX, w = (mid.y - gridZ) / cellZ;
        // The upper comparison is strict, so that a point exactly on the far edge still reaches
        // the last cell.
        if (u < 0 || w < 0 || u > float(columns) || w > float(rows))
            return 0;
        // The formula is the one cellOf uses and grows with the coordinate, so a point between a
        // box's limits lands in a cell between those the box was entered in. In a grid of 12
        // columns u = 12 is brought back to column 11.
        const int32_t c = std::min(int32_t(u), columns - 1), r = std::min(int32_t(w), rows - 1);
        for (uint32_t i : cells[size_t(r) * size_t(columns) + size_t(c)])
            if (hitsCastWall(castWalls[i], mid))
                return 1;
        return 0;
    }
};

// Reads the building afresh at each call and leaves the cast-wall index unbuilt, so measures that
// never ask for it do not pay for it.
inline std::vector<FloorFigures> floorFigures(BuildingRecord& building)
{
    const ObjectManager* manager = ObjectManager::getSingletonPtr();
    // The manager is looked up through the singleton; 0.6 stands in when there is none.
    const float hB = manager ? manager->defaultBeamHeight : 0.6f;
    std::vector<FloorFigures> out;
    for (const auto& f : building.floors) {
        // The type check is what makes the static_cast below valid.
        if (!f || f->getTypeFlag() != FloorLayer::kTypeFlag)
            continue;
        FloorFigures ff;
        ff.floor = static_cast<FloorLayer*>(f.get());
        ff.H = ff.floor->storeyHeight;
        // A floor's own slab settings win over the project's. With neither, 0.06 and 0.07 apply,
        // which gives tS = 0.13 and tE = 0.095.
        std::shared_ptr<plateSetting> s = ff.floor->ownSlabSettings ? ff.floor->ownSlabSettings
                                                                    : projectDefaultPlateSetting();
        const float tP = s ? s->panelThickness : 0.06f;
        const float tT = s ? s->toppingThickness : 0.07f;
        ff.tS = tP + tT;
        ff.tE = tP + 0.5f * tT;
        ff.hB = hB;
        // Not clamped: a storey lower than the beam lowers the sums it enters.
        ff.Hb = ff.H - hB;
        out.push_back(std::move(ff));
    }
    return out;
}

inline float areaOf(const SearchResult& r)
{
    return r.outlineShape().getArea(false, false);
}

// The precast flag of the result's 3D model (made on first use; what
// is shown stays as it is).
inline bool resultPrefab(SearchResult& r)
{
    // The flag is read from the model, not from the result's own prefab member; without a model
    // the result counts as not prefabricated.
    const auto model = r.madeModel();
    return model && model->layerColours != 0;
}

// Adds up all lines of the outline, whereas the cast-wall test looks at the first edge alone. A
// missing outline gives 0.
inline float wallLength(const Wall2D& w)
{
    float L = 0;
    if (w.outline)
        for (SingleLine& line : w.outline->lines)
            L += line.getLength();
    return L;
}

inline std::vector<Wall2D*> wallsOf(const FloorFigures& f)
{
    return f.floor->childrenOfType<Wall2D>();
}

inline bool wallPrefab(const Wall2D& w) { return w.layerColours != 0; }
// Compared with 1 to 3 by the selectors 2 to 4 of wallFaceRatio; attrC below with 1 and 2 by the
// selectors 7 and 8.
inline int retainingOrnament(const Wall2D& w) { return w.attrB; }
inline int partitionOrnament(const Wall2D& w) { return w.attrC; }

// A zero denominator gives the ratio 0 instead of dividing. The ratio is kept unrounded, and
// spaced changes only the text: "1.000 / 2.000 = 0.500" or "1.000/2.000=0.500".
inline RatioResult makeRatio(float numerator, float denominator, bool spaced)
{
    RatioResult r;
    r.ratio = denominator != 0.0f ? numerator / denominator : 0.0f;
    r.text = formatFixed3(numerator) + (spaced ? " / " : "/") + formatFixed3(denominator) + (spaced ? " = " : "=") +
             formatFixed3(r.ratio);
    return r;
}



// Sums the chosen kinds of member over the floors, once in all and once for the prefabricated
// ones, and returns the share by plan area or by volume. Both forms use the same members; the
// height matters only for the volume.
inline RatioResult memberPrefabRatio(BuildingRecord& building, bool columns, bool beams, bool walls, bool regions,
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
    for (FloorFigures& f : floorFigures(building)) {
        // The room filter is of use for slab regions, where subKind 7 is the stairwell; the other
        // kinds pass false.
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
        // Walls come from three sources: the results of kinds 2 and 8, and the 2D walls. A 2D wall
        // over a cast-wall result is dropped, since its area is already in the sum through that
        // result.
        if (walls) {
            results(2, f.Hb, false);
            results(8, f.Hb, false);
            for (Wall2D* w : wallsOf(f))
                if (f.insideCastWall(*w) == 0)
                    add(wallLength(*w) * w->thickness, f.Hb, wallPrefab(*w));
        }
        if (regions)
            results(4, f.tS, skipStairwells);
    }
    return byVolume ? makeRatio(prefabVolume, totalVolume, true) : makeRatio(prefabArea, totalArea, true);
}

// Measures only the numerator; the denominator is the product of the three factors. Columns count
// over the full storey, walls over Hb, and results of kind 8 are not read. With factors 2, 4 and 8
// a sum of 10.96875 gives 10.969/64.000=0.171.
inline RatioResult verticalPrefabVolumeRatio(BuildingRecord& building, float f1, float f2, float f3)
{
    float numerator = 0;
    for (FloorFigures& f : floorFigures(building)) {
        for (const auto& r : f.results(1))
            if (r && !r->hidden && resultPrefab(*r))
                numerator += areaOf(*r) * f.H;
        for (const auto& r : f.results(2))
            if (r && !r->hidden && resultPrefab(*r))
                numerator += areaOf(*r) * f.Hb;
        for (Wall2D* w : wallsOf(f))
            if (wallPrefab(*w) && f.insideCastWall(*w) == 0)
                numerator += wallLength(*w) * w->thickness * f.Hb;
    }
    return makeRatio(numerator, f1 * f2 * f3, false);
}

inline RatioResult weightedPrefabVolumeRatio(BuildingRecord& building, const bool (&s)[7], float x, float a, float b,
                                      float c)
{
    // The base of the denominator does not depend on the model; the precast walls of kinds 0 and 2
    // are added to it below.
    float numerator = 0, denominator = x * c * a;
    for (FloorFigures& f : floorFigures(building)) {
        // A negative roomType accepts any subKind.
        auto prefabResults = [&](int32_t kind, float height, int roomType) {
            for (const auto& r : f.results(kind))
                if (r && !r->hidden && (roomType < 0 || r->subKind == roomType) && resultPrefab(*r))
                    numerator += areaOf(*r) * height;
        };
        // Columns are taken over Hb here, while the member and vertical measures take them over H.
        if (s[0])
            prefabResults(1, f.Hb, -1);
        if (s[1])
            prefabResults(3, f.hB, -1);
        const auto walls = wallsOf(f);
        if (s[2])
            for (Wall2D* w : walls)
                if (wallPrefab(*w) && (w->wallKind == 1 || w->wallKind == 3))
                    numerator += wallLength(*w) * w->thickness * f.Hb;
        // Ordinary regions count with tE, so half the topping is left out; an area of 20 at tE =
        // 0.125 gives 2.5.
        if (s[3])
            prefabResults(4, f.tE, 0);
        // Stairwells count over the whole storey height and not by a slab thickness.
        if (s[4])
            prefabResults(4, f.H, 7);
        // The switch governs the numerator only, so the denominator grows by V x b even when s[5]
        // is off. No cast-wall test is made here: a wall that lies in a cast wall counts too.
        for (Wall2D* w : walls)
            if (wallPrefab(*w) && w->wallKind == 0) {
                const float V = wallLength(*w) * w->thickness * f.Hb;
                if (s[5])
                    numerator += V;
                denominator += V * b;
            }
        // As above, but these walls enter the denominator with their full volume, without the
        // factor b.
        for (Wall2D* w : walls)
            if (wallPrefab(*w) && w->wallKind == 2) {
                const float V = wallLength(*w) * w->thickness * f.Hb;
                if (s[6])
                    numerator += V;
                denominator += V;
            }
    }
    return makeRatio(numerator, denominator, false);
}

// Takes the face, length times height, of the walls a selector counts, and the share of them that
// meets its condition.
inline RatioResult wallFaceRatio(BuildingRecord& building, int selector)
{
    const int sel = selector < 0 ? -selector : selector;
    const bool exteriorOnly0 = selector == 0;
    // Selectors 2 to 4, 7 and 8 work with either sign, so -3 equals 3. The values 0, 1, 5 and 6
    // must be given as they are: -1 belongs to no group and gives 0/0.
    const bool exterior = selector == 1 || (sel >= 2 && sel <= 4 && selector != 0);
    const bool interior = selector == 5 || selector == 6 || sel == 7 || sel == 8;
    float numerator = 0, denominator = 0;
    if (!exteriorOnly0 && !exterior && !interior)
        return makeRatio(0, 0, false);
    for (FloorFigures& f : floorFigures(building))
        for (Wall2D* w : wallsOf(f)) {
            const int k = w->wallKind;
            // Selector 0 takes kind 0 alone, the exterior group kinds 0 and 1, the interior group
            // kinds 2 and 3.
            const bool counted = exteriorOnly0 ? k == 0 : exterior ? (k == 0 || k == 1) : (k == 2 || k == 3);
            if (!counted)
                continue;
            // Kinds 1 and 3 count over the full storey, the other two up to the beam: 5 long at H
            // = 3 gives 15, 4 long at Hb = 2.5 gives 10.
            const float h = (k == 1 || k == 3) ? f.H : f.Hb;
            const float F = wallLength(*w) * h;
            denominator += F;
            bool meets = false;
            // The selector is shifted to the ornament number: 2 to 4 ask for attrB 1 to 3, 7 and 8
            // for attrC 1 and 2. The remaining ones ask whether the wall is precast, or for 6 that
            // it is not.
            switch (sel) {
            case 0:
            case 1:
            case 5: meets = wallPrefab(*w); break;
            case 6: meets = !wallPrefab(*w); break;
            case 2:
            case 3:
            case 4: meets = retainingOrnament(*w) == sel - 1; break;
            case 7:
            case 8: meets = partitionOrnament(*w) == sel - 6; break;
            default: break;
            }
            if (meets)
                numerator += F;
        }
    return makeRatio(numerator, denominator, false);
}

inline RatioResult integratedRoomRatio(BuildingRecord& building, int group)
{
    float numerator = 0, denominator = 0;
    if (group != 0 && group != 1)
        return makeRatio(0, 0, false);
    // Three successive subKinds form a group: 4, 5, 6 for group 0 and 1, 2, 3 for group 1.
    const int ordinary = group == 0 ? 4 : 1, dry = ordinary + 1, wet = ordinary + 2;
    for (FloorFigures& f : floorFigures(building))
        for (const auto& r : f.results(4)) {
            if (!r || r->hidden || r->subKind < ordinary || r->subKind > wet)
                continue;
            MultiLine shape = r->outlineShape();
            const float A = shape.getArea(false, false);
            // The perimeter is that of the first loop, so the edges of any further loop do not
            // count.
            const float P = shape.lines.empty() ? 0.0f : shape.lines[0].getLength();
            const float S = P * f.H + 2 * A;
            denominator += S;
            // A dry room counts with its whole surface, a wet one with one plan area less, an
            // ordinary one not at all: 6 of area and 10 round at H = 3 give 42, all of it in the
            // numerator if dry and 36 if wet.
            if (r->subKind == dry)
                numerator += S;
            else if (r->subKind == wet)
                numerator += S - A;
        }
    return makeRatio(numerator, denominator, false);
}

// Groups equal members by a truncated key and returns the share that the five most frequent groups
// have in the total.
inline RatioResult repetitionRatio(BuildingRecord& building, int group)
{
    struct Group {
        float area = 0;   // of the first member: the sort key of panel groups with equal counts
        float value = 0;  // one member's measure
        int64_t count = 0;
        int64_t key = 0;
    };
    std::vector<Group> groups;
    // Maps a key to its place in groups. The places hold only until the sort below, after which
    // the map is no longer used.
    std::map<int64_t, size_t> byKey;
    // The measure of the first member stands for its whole group; later members with the same key
    // only raise the count.
    auto addMember = [&](int64_t key, float area, float value) {
        auto [it, fresh] = byKey.emplace(key, groups.size());
        if (fresh)
            groups.push_back({area, value, 1, key});
        else
            ++groups[it->second].count;
    };
    if (group == 0) {
        for (FloorFigures& f : floorFigures(building))
            for (Plate* plate : f.floor->childrenOfType<Plate>()) {
                const SearchResult* r = plate->getSearchResult();
                // Here the result's own two flags decide, both of which must be set, and not the
                // flag of its 3D model.
                if (!r || r->subKind != 0 || !(r->prefab && r->prefabEnabled))
                    continue;
                for (subPlate* panel : plate->childrenOfType<subPlate>()) {
                    const float a = panel->baseOutline.getArea(false, false);
                    addMember(int64_t(a * 1000), a, a);
                }
            }
    } else if (group == 1) {
        for (FloorFigures& f : floorFigures(building))
            for (Wall2D* w : wallsOf(f)) {
                if (!wallPrefab(*w) || (w->wallKind != 0 && w->wallKind != 1))
                    continue;
                const float L = wallLength(*w);
                // The key comes from the volume, the value from the plan area. Walls alike in plan
                // thus part when their floors differ in height: an area of 1 gives the key 250 at
                // Hb = 2.5 and 300 at Hb = 3.
                addMember(int64_t(L * w->thickness * f.Hb * 100), L * w->thickness, L * w->thickness);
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
    // With five groups or fewer all of them enter the numerator, and the ratio is 1 unless the sum
    // is zero.
    for (size_t i = 0; i < groups.size(); ++i) {
        const float v = groups[i].value * float(groups[i].count);
        denominator += v;
        if (i < 5)
            numerator += v;
    }
    return makeRatio(numerator, denominator, false);
}


// The Ningbo calculator's ratios as computeNingboRatios took them, each measure reading the
// building afresh.
inline NingboRatios computeNingboRatios(BuildingRecord& building, const NingboInputs& in)
{
    NingboRatios r;
    // The qualified names keep these calls on the measures above, as BuildingStatistics.h has
    // measures of the same names. coefficientA and referenceArea also go into the volume ratio
    // below.
    r.vertical = formerstats::verticalPrefabVolumeRatio(building, in.coefficientA, in.coefficientB, in.referenceArea);
    // Beams and slab regions by area, with the stairwells left out.
    r.horizontal = formerstats::memberPrefabRatio(building, false, true, false, true, false, true);
    // The index in wallFaces is the selector itself, 0 to 8.
    for (int t = 0; t < 9; ++t)
        r.wallFaces[size_t(t)] = formerstats::wallFaceRatio(building, t);
    r.rooms = {formerstats::integratedRoomRatio(building, 0), formerstats::integratedRoomRatio(building, 1)};
    // With a fixed at 1 the denominator starts at coefficientA x referenceArea, and wallFactor
    // weighs the walls of kind 0.
    r.volume = formerstats::weightedPrefabVolumeRatio(building, in.kinds, in.coefficientA, 1.0f, in.wallFactor, in.referenceArea);
    r.standardisation = {formerstats::repetitionRatio(building, 0), formerstats::repetitionRatio(building, 1)};
    return r;
}

}  // namespace zel::formerstats
