// The merged body of a 9 m shear wall with two windows and 20 key-hole and built-in pockets cut
// into its faces (six key holes on each end, four on the top, two built-in pockets on each face),
// against the plain extrusion of the same wall (its face with the openings swept across the
// thickness once). Goal: the merged body within 20x.
#include <benchmark/benchmark.h>

#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "geometry/SweptMesh.h"
#include "wall/WallBuildIn_Mesh.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/WallPartBodyMesh.h"
#include "wallpart/subwall_allMerged.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;
using VORN::Vector3;

namespace {

// A box pocket in the wall's frame: its mouth on a face (normal axis, pointing out by `outward`)
// goes into the face list, its other five faces into the mesh.
void addPocket(WallBuildIn_Mesh& object, int faceList, int axis, float outward, const Vector3& mouth, float halfU,
               float halfV, float depth)
{
    if (!object.mesh)
        object.mesh = std::make_shared<MoveableMesh>();
    MoveableMesh& m = *object.mesh;
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    const int base = int(m.positions->size());
    for (float d : {0.0f, depth})
        for (auto [su, sv] : {std::pair{-1.0f, -1.0f}, std::pair{1.0f, -1.0f}, std::pair{1.0f, 1.0f}, std::pair{-1.0f, 1.0f}}) {
            float c[3] = {mouth.x, mouth.y, mouth.z};
            c[u] += su * halfU;
            c[v] += sv * halfV;
            c[axis] -= outward * d;
            m.positions->push_back(Vector3(c[0], c[1], c[2]));
        }
    auto quad = [&](int a, int b, int c, int d) {
        PolygonData p;
        p.loops.push_back(VORN::FastArray<int>{base + a, base + b, base + c, base + d});
        return p;
    };
    object.facePolygons[size_t(faceList)].push_back(quad(0, 1, 2, 3));
    for (PolygonData p : {quad(4, 5, 6, 7), quad(0, 1, 5, 4), quad(1, 2, 6, 5), quad(2, 3, 7, 6), quad(3, 0, 4, 7)})
        m.polygons->push_back(std::move(p));
}

WallBuildIn_Mesh* handMadeObject(Wall_prefab3D& wall, WallBuildIn_Mesh*& slot)
{
    auto object = makeWallBuildInMesh();
    wall.addChild(object);
    slot = object.get();
    slot->renderDirty = 0;
    return slot;
}

std::shared_ptr<Wall_prefab3D> wallWithCuts()
{
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {9.0f, 2.9f, 0.2f};
    wall->addOpening(wall->clampOpening({2.0f, 2.0f, 3.2f, 0.9f, 0}, -1));
    wall->addOpening(wall->clampOpening({5.5f, 2.0f, 6.7f, 0.9f, 0}, -1));
    wall->layoutSegments(true);
    const subwall_allMerged& merged = *wall->mergedPart;
    const Vector3 at = merged.getPosition(), s = merged.size;
    WallBuildIn_Mesh* keys = handMadeObject(*wall, wall->itemMeshD);
    for (int i = 0; i < 6; ++i) {
        const float y = at.y + 0.3f + 0.4f * float(i);
        addPocket(*keys, 0, 0, -1.0f, Vector3(at.x, y, 0), 0.12f, 0.05f, 0.03f);
        addPocket(*keys, 1, 0, 1.0f, Vector3(at.x + s.x, y, 0), 0.12f, 0.05f, 0.03f);
    }
    for (int i = 0; i < 4; ++i)
        addPocket(*keys, 3, 1, 1.0f, Vector3(at.x + 0.8f + 2.2f * float(i), at.y + s.y, 0), 0.05f, 0.1f, 0.03f);
    WallBuildIn_Mesh* front = handMadeObject(*wall, wall->itemMeshB);
    WallBuildIn_Mesh* back = handMadeObject(*wall, wall->itemMeshC);
    for (float x : {1.0f, 4.3f}) {
        addPocket(*front, 4, 2, 1.0f, Vector3(at.x + x, at.y + 1.2f, s.z / 2), 0.1f, 0.15f, 0.05f);
        addPocket(*back, 4, 2, -1.0f, Vector3(at.x + x + 0.5f, at.y + 0.5f, -s.z / 2), 0.08f, 0.08f, 0.06f);
    }
    return wall;
}

void BM_MergedBodyWithCuts(benchmark::State& state)
{
    auto wall = wallWithCuts();
    subwall_allMerged& merged = *wall->mergedPart;
    for (auto _ : state) {
        merged.markRenderDataDirty();
        merged.updateRenderData();
        benchmark::DoNotOptimize(merged.bodyMesh->positions->size());
    }
    state.counters["polygons"] = double(merged.bodyMesh->polygons->size());
}

// The same wall's face with its openings, swept across the thickness once.
void BM_PlainExtrusion(benchmark::State& state)
{
    auto wall = wallWithCuts();
    const subwall_allMerged& merged = *wall->mergedPart;
    const auto face = wallPartFaceRegion(merged, 16, false);
    MultiLine path;
    path.addPoint(Vector3(0, 0, -merged.size.z / 2));
    path.addPoint(Vector3(0, 0, merged.size.z / 2));
    path.closeCurrentLine(false);
    for (auto _ : state)
        for (const auto& profile : face) {
            auto mesh = buildExtrudedMesh(profile, path, 3, true, 24);
            benchmark::DoNotOptimize(mesh->positions->size());
        }
}

}  // namespace

BENCHMARK(BM_MergedBodyWithCuts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainExtrusion)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
