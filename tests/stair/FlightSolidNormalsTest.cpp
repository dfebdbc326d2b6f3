// The flight solid's normal passes: redoing only the polygons the orientation turned over, or
// only those a copy of the solid changed, against a normal pass over the whole mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "../geometry/MeshBits.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "geometry/SweptMesh.h"
#include "stair/Stair.h"
#include "stair/StairMirror.h"
#include "stair/subStairStair.h"

using namespace zel;
using VORN::FastArray;
using VORN::Vector3;

namespace {

void expectSameMesh(const MoveableMesh& a, const MoveableMesh& b, const std::string& where)
{
    test::expectSameMesh(a, b, where, true);
}

void expectSameOrientation(const MoveableMesh& source, const std::string& where)
{
    MoveableMesh turned, twice;
    turned.assign(source);
    twice.assign(source);
    orientMeshOutward(&turned);
    orientMeshOutward(&twice, true);
    expectSameMesh(turned, twice, where);
}

MultiLine randomSection(std::mt19937& rng, int points, bool hole) { return test::randomSection(rng, points, hole, true); }

}  // namespace

TEST(OrientMeshOutward, TurningOverOnlyTheFlippedPolygonsMatchesASecondPassOverAll)
{
    std::mt19937 rng(125);
    std::uniform_real_distribution<float> unit(0, 1);
    for (int round = 0; round < 80; ++round) {
        const std::string where = "round " + std::to_string(round);
        MultiLine a = randomSection(rng, 3 + int(rng() % 24), round % 3 == 0);
        MultiLine b = randomSection(rng, 3 + int(rng() % 24), false);
        for (MultiLine* m : {&a, &b})
            for (SingleLine& l : m->lines) l.updateOrientation();
        MultiLine path;
        SingleLine line;
        const int points = 2 + int(rng() % 3);
        for (int k = 0; k < points; ++k)
            line.addPoint({0.3f * unit(rng), 0.3f * unit(rng), float(k) * (0.2f + unit(rng))});
        path.addLine(line);
        SectionMap sections{{0, &a}};
        if (round % 2) sections[points - 1] = &b;
        std::unique_ptr<MoveableMesh> mesh = buildSweptMesh(sections, path, 3, true, 12);
        // Loops turned the wrong way, a copy of a polygon, and polygons with too few points.
        for (PolygonData& p : *mesh->polygons)
            if (rng() % 3 == 0)
                for (FastArray<int>& l : p.loops) std::reverse(l.begin(), l.end());
        if (!mesh->polygons->empty()) {
            if (round % 4 == 1) mesh->polygons->push_back((*mesh->polygons)[rng() % mesh->polygons->size()]);
            if (round % 5 == 2) {
                PolygonData two;
                two.loops.push_back(FastArray<int>{0, 1});
                two.normal = Vector3(0, 0, 1);
                mesh->polygons->push_back(two);
                mesh->polygons->push_back(PolygonData());
            }
        }
        expectSameOrientation(*mesh, where);
    }
}

TEST(OrientMeshOutward, EmptyOneAndDegenerateMeshesMatchASecondPassOverAll)
{
    MoveableMesh empty;
    expectSameOrientation(empty, "empty");
    orientMeshOutward(nullptr);

    MoveableMesh one;
    for (const Vector3& p : {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0)})
        one.positions->push_back(p);
    PolygonData quad;
    quad.loops.push_back(FastArray<int>{0, 1, 3, 2});
    one.polygons->push_back(quad);
    expectSameOrientation(one, "one");

    // All corners on one line: no triangle has a side to judge.
    MoveableMesh flat;
    for (int k = 0; k < 6; ++k) flat.positions->push_back(Vector3(float(k), 0, 0));
    PolygonData line;
    line.loops.push_back(FastArray<int>{0, 1, 2, 3, 4, 5});
    flat.polygons->push_back(line);
    flat.polygons->push_back(line);
    expectSameOrientation(flat, "collinear");
}

TEST(OrientMeshOutward, FlightSolidsMatchASecondPassOverAll)
{
    // The flights' own solids before they are turned outward, over a range of storey heights,
    // flipped and skewed.
    std::mt19937 rng(7);
    for (int round = 0; round < 12; ++round) {
        auto stair = makeObject<Stair>();
        stairSetting s = stair->getSetting();
        s.flipStartFlight = round % 2 == 1;
        s.setTotalHeight(2.6f + 0.1f * float(rng() % 10));
        stair->applySetting(s);
        for (subStairStair* f : stair->collectFlights(false)) {
            if (round % 3 == 2) f->bottomOffsetShaft = 0.05f;
            f->regenerate();
            MoveableMesh solid;
            solid.assign(*f->meshData);
            // Some faces turned the wrong way, as the sweeps leave one cap.
            for (PolygonData& p : *solid.polygons)
                if (rng() % 4 == 0)
                    for (FastArray<int>& l : p.loops) std::reverse(l.begin(), l.end());
            expectSameOrientation(solid, "flight of round " + std::to_string(round));
        }
    }
}

namespace {

void expectSameRefresh(const MoveableMesh& changed, const MoveableMesh& settled, const std::string& where)
{
    MoveableMesh partial, whole;
    partial.assign(changed);
    whole.assign(changed);
    updateMeshNormalsAfter(&partial, settled);
    updateMeshNormalsAfter(&whole, settled, true);
    expectSameMesh(partial, whole, where);
}

}  // namespace

TEST(UpdateMeshNormalsAfter, ACopyWithChangedAndAddedPolygonsMatchesAPassOverAll)
{
    std::mt19937 rng(126);
    std::uniform_real_distribution<float> unit(0, 1);
    for (int round = 0; round < 80; ++round) {
        const std::string where = "round " + std::to_string(round);
        MultiLine a = randomSection(rng, 3 + int(rng() % 24), round % 3 == 0);
        for (SingleLine& l : a.lines) l.updateOrientation();
        MultiLine path;
        SingleLine line;
        for (int k = 0; k < 2 + int(rng() % 3); ++k)
            line.addPoint({0.3f * unit(rng), 0.3f * unit(rng), float(k) * (0.2f + unit(rng))});
        path.addLine(line);
        std::unique_ptr<MoveableMesh> settled = buildSweptMesh({{0, &a}}, path, 3, true, 12);
        for (PolygonData& p : *settled->polygons)
            if (rng() % 3 == 0)
                for (FastArray<int>& l : p.loops) std::reverse(l.begin(), l.end());
        updateMeshNormals(settled.get());
        MoveableMesh changed;
        changed.assign(*settled);
        const size_t polygons = changed.polygons->size();
        // Holes (small copies of a polygon's outer loop about its centroid) put into some
        // polygons, new polygons without triangles, a polygon's loop turned over, a polygon dropped,
        // a copy of a polygon appended, and now and then a moved position or none added at all.
        const int changes = int(rng() % 4);
        for (int c = 0; c < changes && polygons > 0; ++c) {
            PolygonData& target = (*changed.polygons)[rng() % polygons];
            if (target.loops.empty() || target.loops[0].size() < 3) continue;
            FastArray<int> hole;
            const int base = int(changed.positions->size());
            for (int i : target.loops[0]) {
                const Vector3 q = (*changed.positions)[size_t(i)];
                changed.positions->push_back(target.centroid + (q - target.centroid) * 0.3f);
            }
            for (int k = int(target.loops[0].size()) - 1; k >= 0; --k) hole.push_back(base + k);
            target.loops.push_back(hole);
            if (rng() % 2) {
                PolygonData inner;
                FastArray<int> loop;
                for (int k = 0; k < int(target.loops[0].size()); ++k) loop.push_back(base + k);
                inner.loops.push_back(loop);
                changed.polygons->push_back(inner);
            }
        }
        if (polygons > 0) {
            if (round % 5 == 1) {
                PolygonData& p = (*changed.polygons)[rng() % polygons];
                for (FastArray<int>& l : p.loops) std::reverse(l.begin(), l.end());
            }
            if (round % 7 == 3) changed.polygons->erase(changed.polygons->begin() + std::ptrdiff_t(rng() % polygons));
            if (round % 6 == 2) changed.polygons->push_back((*changed.polygons)[0]);
            if (round % 9 == 4) {
                PolygonData two;
                two.loops.push_back(FastArray<int>{0, 1});
                two.normal = Vector3(0, 1, 0);
                changed.polygons->push_back(two);
                changed.polygons->push_back(PolygonData());
            }
        }
        if (round % 11 == 5 && !changed.positions->empty()) (*changed.positions)[0].x += 0.01f;
        expectSameRefresh(changed, *settled, where);
        // A settled form with more positions than the mesh.
        MoveableMesh longer;
        longer.assign(*settled);
        for (size_t k = 0; k < changed.positions->size() + 1 - settled->positions->size(); ++k)
            longer.positions->push_back(Vector3(unit(rng), 0, 0));
        expectSameRefresh(changed, longer, where + ", more positions");
    }
    // Empty meshes, and a mesh that is its settled form unchanged.
    MoveableMesh empty;
    expectSameRefresh(empty, empty, "empty");
    updateMeshNormalsAfter(nullptr, empty);
    MoveableMesh box;
    for (const Vector3& p : {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 0)})
        box.positions->push_back(p);
    PolygonData quad;
    quad.loops.push_back(FastArray<int>{0, 1, 2, 3});
    box.polygons->push_back(quad);
    updateMeshNormals(&box);
    expectSameRefresh(box, box, "unchanged");
}

TEST(UpdateMeshNormalsAfter, GroovedAndCutFlightsMatchAPassOverAll)
{
    // The flights' grooved solids and drawings' cut solids, made from their settled solids as the
    // flight makes them, over a range of storey heights and step holes.
    std::mt19937 rng(9);
    for (int round = 0; round < 8; ++round) {
        auto stair = makeObject<Stair>();
        stairSetting s = stair->getSetting();
        s.setTotalHeight(2.6f + 0.1f * float(rng() % 10));
        stair->applySetting(s);
        for (subStairStair* f : stair->collectFlights(false)) {
            f->regenerate();
            MoveableMesh grooved, cut, holes;
            const std::shared_ptr<MoveableMesh> solid =
                f->buildFlightMesh(true, true, true, &grooved, &holes, &cut, false);
            // The same copies refreshed over the whole mesh: both must equal what a full pass
            // over the copies gives.
            MoveableMesh groovedAgain, cutAgain;
            groovedAgain.assign(grooved);
            cutAgain.assign(cut);
            updateMeshNormals(&groovedAgain);
            updateMeshNormals(&cutAgain);
            expectSameMesh(grooved, groovedAgain, "grooved, round " + std::to_string(round));
            expectSameMesh(cut, cutAgain, "cut, round " + std::to_string(round));
            EXPECT_GT(grooved.polygons->size(), solid->polygons->size());
        }
    }
}
