// Pick-mesh trees against brute force (building a mesh's trees, ray queries through the tree
// against testing every primitive), and the frame time of a scene of 2,000 member meshes and
// 200,000 bar segments drawn by a render package with the drawing-style materials against the
// same renderables drawn in one pass with one plain datablock (headless EGL; skipped without).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <random>

#include "../../tests/support/HeadlessEngine.h"
#include "geometry/SpatialTests.h"
#include "render/CollisionData3.h"
#include "render/DynamicRenderable.h"
#include "render/HlmsDR.h"
#include "render/HlmsLE.h"
#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "vorn/core/Camera.h"
#include "vorn/core/FileSystemArchive.h"
#include "vorn/core/RenderTexture.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"
#include "vorn/core/Viewport.h"
#include "vorn/gl/EglSurfacelessContext.h"
#include "vorn/gl/GL3PlusRenderSystem.h"
#include "vorn/gl/HlmsManager.h"
#include "vorn/core/Math.h"

using namespace zel;
using VORN::Ray;
using VORN::Vector3;

namespace {

struct Scene {
    Vector3Array positions;
    IndexArray lines, triangles;
    std::vector<Ray> rays;
};

// Builds the data for a size on first request and returns the cached copy afterwards, so the tree
// and brute-force runs of one size query the same primitives with the same rays. The reference
// stays valid when other sizes are added later, since std::map does not move its elements.
const Scene& scene(int count)
{
    static std::map<int, Scene> cache;
    auto it = cache.find(count);
    if (it != cache.end())
        return it->second;
    Scene& s = cache[count];
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> u(-50, 50), small(-0.8f, 0.8f);
    for (int i = 0; i < count; ++i) {
        const Vector3 c(u(rng), u(rng), u(rng));
        // Taken before the three corners are pushed, so it is the index of this primitive's first
        // corner.
        const auto base = static_cast<int32_t>(s.positions.size());
        for (int k = 0; k < 3; ++k)
            s.positions.push_back(c + Vector3(small(rng), small(rng), small(rng)));
        s.lines.push_back(base);
        s.lines.push_back(base + 1);
        for (int k = 0; k < 3; ++k)
            s.triangles.push_back(base + k);
    }
    for (int i = 0; i < 256; ++i) {
        // Corners stay within 50.8 of the origin on each axis, so a start at z = 100 lies outside
        // all the geometry, and the target inside the box makes the ray cross it.
        const Vector3 o(u(rng), u(rng), 100), t(u(rng), u(rng), u(rng));
        s.rays.emplace_back(o, (t - o).normalisedCopy());
    }
    return s;
}

void BM_BuildTrees(benchmark::State& state)
{
    const Scene& s = scene(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(buildPickMesh(&s.positions, &s.lines, &s.triangles));
    // One item is a triangle together with its line, so the reported rate counts pairs: 1,000 per
    // iteration for the argument 1000.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildTrees)->Arg(1000)->Arg(20000)->Arg(200000);

void BM_RayQueryTree(benchmark::State& state)
{
    const Scene& s = scene(static_cast<int>(state.range(0)));
    // Built ahead of the loop, so the query time leaves out the cost of the trees.
    const auto mesh = buildPickMesh(&s.positions, &s.lines, &s.triangles);
    std::vector<PrimitiveHit> hits;
    size_t r = 0;
    for (auto _ : state) {
        hits.clear();
        // The increment here makes the line query below use the following ray: round 0 tests
        // triangles with ray 0 and lines with ray 1. The brute-force loop pairs its rays in the
        // same way, which keeps the two timings comparable.
        mesh->triangleTree.queryRay(s.rays[r++ % s.rays.size()], 0, hits, nullptr, 0);
        mesh->lineTree.queryRay(s.rays[r % s.rays.size()], 0.2f, hits, nullptr, 0);
        benchmark::DoNotOptimize(hits.data());
    }
}
BENCHMARK(BM_RayQueryTree)->Arg(1000)->Arg(20000)->Arg(200000);

void BM_RayQueryBruteForce(benchmark::State& state)
{
    const Scene& s = scene(static_cast<int>(state.range(0)));
    const auto mesh = buildPickMesh(&s.positions, &s.lines, &s.triangles);
    std::vector<PrimitiveHit> hits;
    size_t r = 0;
    for (auto _ : state) {
        hits.clear();
        const Ray& ray = s.rays[r++ % s.rays.size()];
        Vector3 v[3];
        // The id is the offset of the primitive's first index, not its ordinal, so it steps by 3
        // for triangles and by 2 for lines. Writing the bound as id + 3 <= size also copes with an
        // empty array, where an unsigned size - 3 would wrap round.
        for (uint32_t id = 0; id + 3 <= mesh->triangleIndices.size(); id += 3) {
            fetchTriangle(*mesh, id, v);
            const auto h = VORN::Math::intersects(ray, v[0], v[1], v[2], true, true);
            if (h.first)
                hits.push_back({h.second, id});
        }
        const Ray& ray2 = s.rays[r % s.rays.size()];
        for (uint32_t id = 0; id + 2 <= mesh->lineIndices.size(); id += 2) {
            // Reuses the triangle buffer; the segment's ends are read from its first two elements.
            fetchSegment(*mesh, id, v);
            float e = 0;
            const RayNearResult h = rayNearSegment3D(ray2, 0.2f, v[0], v[1], &e);
            if (h.hit)
                hits.push_back({h.value + e, id});
        }
        benchmark::DoNotOptimize(hits.data());
    }
}
BENCHMARK(BM_RayQueryBruteForce)->Arg(1000)->Arg(20000)->Arg(200000);

// The scene: cubes of faces and edges on a grid, bars as 200 line renderables of 1,000 segments.
class FrameScene : public testsupport::HeadlessEngine {
public:
    // Set as the constructor's last step. While it is false the pointers below may still be null,
    // so the benchmarks check it before calling useStyled or frame.
    bool ok = false;
    std::unique_ptr<RenderManager> manager;
    VORN::SceneManager* sm = nullptr;
    RenderPackage* package = nullptr;
    std::vector<DynamicRenderable*> renderables;
    // Runs parallel to renderables: entry i is the datablock that renderable i was created with,
    // which useStyled needs to undo the plain one.
    std::vector<VORN::HlmsDatablock*> styled;
    HlmsDRDatablock* plain = nullptr;

    FrameScene()
    {
        // The shaders live in the source tree.
        if (!startHeadlessEngine(std::filesystem::path(KVTA_SOURCE_DIR) / "resource" / "Hlms", true))
            return;
        sm = root->createSceneManager(0, 1, VORN::INSTANCING_CULLING_SINGLETHREAD, "bench");
        manager = makeRenderManager(sm);
        std::array<std::array<float, 3>, 30> colours{};
        for (auto& c : colours)
            c = {0.6f, 0.6f, 0.5f};
        manager->createLayerDatablocks(colours);
        plain = dr->createDRDatablock("bench_plain", VORN::HlmsMacroblock(), VORN::HlmsBlendblock(), {});
        package = manager->createRenderPackage();
        package->resize(512, 512);
        package->zoomToBox(VORN::Aabb(Vector3(0, 0, 0), Vector3(60, 5, 60)));

        // Bits 0, 1 and 2 of the corner number give x, y and z, so corner 5 (binary 101) is (1, 0,
        // 1).
        Vector3Array cubeP, cubeN;
        IndexArray cubePi, cubeNi, edgeI;
        for (int i = 0; i < 8; ++i)
            cubeP.push_back(Vector3(float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)));
        const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (int f = 0; f < 6; ++f) {
            cubeN.push_back(Vector3(0, 1, 0));
            // Splits the quad along its 0-2 diagonal. The first face, 0, 2, 3, 1, gives triangles
            // 0, 2, 3 and 0, 3, 1, with the face number as normal index for all six entries.
            for (int c : {0, 1, 2, 0, 2, 3}) {
                cubePi.push_back(faces[f][c]);
                cubeNi.push_back(f);
            }
            // The modulo closes the loop from the fourth corner to the first. Neighbouring faces
            // share edges, so a cube's 12 edges are stored twice, as 24 segments.
            for (int c = 0; c < 4; ++c) {
                edgeI.push_back(faces[f][c]);
                edgeI.push_back(faces[f][(c + 1) % 4]);
            }
        }
        const VORN::Aabb unit = VORN::Aabb::newFromExtents(Vector3(0, 0, 0), Vector3(1, 1, 1));
        for (int i = 0; i < 2000; ++i) {
            VORN::SceneNode* node = sm->getRootSceneNode()->createChildSceneNode();
            // Fifty cubes to a row, 2.4 apart: x runs from -60 to 57.6 and z from -48 to 45.6.
            // Cube 51 stands at (-57.6, 0, -45.6).
            node->setPosition(Vector3(float(i % 50) * 2.4f - 60, 0, float(i / 50) * 2.4f - 48));
            DynamicRenderable* face = make(node, 0, manager->layerSets[1][0]);
            face->setTriangles(std::make_shared<Vector3Array>(cubeP), std::make_shared<Vector3Array>(cubeN),
                               std::make_shared<IndexArray>(cubePi), std::make_shared<IndexArray>(cubeNi), unit);
            DynamicRenderable* edge = make(node, 9, manager->layerSets[1][2]);
            edge->setLines(std::make_shared<Vector3Array>(cubeP), std::make_shared<IndexArray>(edgeI), unit);
        }
        std::mt19937 rng(2);
        std::uniform_real_distribution<float> u(-55, 55), d(-1, 1);
        for (int b = 0; b < 200; ++b) {
            auto p = std::make_shared<Vector3Array>();
            auto idx = std::make_shared<IndexArray>();
            Vector3 at(u(rng), 1.2f, u(rng));
            // A random walk at constant height 1.2, just above the cube tops at 1. Both ends of a
            // step are stored, so segment k owns points 2k and 2k + 1 and a joint appears twice.
            for (int k = 0; k < 1000; ++k) {
                p->push_back(at);
                at += Vector3(d(rng), 0, d(rng));
                p->push_back(at);
                idx->push_back(2 * k);
                idx->push_back(2 * k + 1);
            }
            DynamicRenderable* bars = make(sm->getRootSceneNode(), 9, manager->layerSets[2][2]);
            bars->setLines(p, idx, VORN::Aabb::newFromExtents(Vector3(-80, 0, -80), Vector3(80, 3, 80)));
        }
        // Must follow the last make call and precede any useStyled(false), which would overwrite
        // the datablocks recorded here.
        for (DynamicRenderable* r : renderables)
            styled.push_back(r->subRenderable()->getDatablock());
        ok = true;
    }

    // Creates a renderable, attaches it to the node and records it. The id comes from the list's
    // size before the push, so ids run 1000, 1001 and on without repeats. ensureSubRenderable has
    // to come before the datablock is set, because that call goes through the sub-renderable.
    DynamicRenderable* make(VORN::SceneNode* node, uint8_t group, HlmsDRDatablock* datablock)
    {
        auto* r = new DynamicRenderable(static_cast<VORN::IdType>(1000 + renderables.size()),
                                        sm->_getEntityMemoryManager(VORN::SCENE_DYNAMIC), sm);
        r->setRenderQueueGroup(group);
        node->attachObject(r);
        r->ensureSubRenderable();
        r->subRenderable()->setDatablock(datablock);
        renderables.push_back(r);
        return r;
    }

    // The choice persists in the shared scene until the next call, so each frame benchmark makes
    // its own before its loop and does not depend on which ran first.
    void useStyled(bool on)
    {
        for (size_t i = 0; i < renderables.size(); ++i)
            renderables[i]->subRenderable()->setDatablock(on ? styled[i] : plain);
    }

    // One frame through the package (all sub-passes) or one plain pass over every group.
    void frame(bool styledPass)
    {
        if (styledPass) {
            package->render();
        } else {
            // Culling comes before rendering because the second phase draws what the first
            // collected. The range 0 to 24 takes in both groups used here, 0 for faces and 9 for
            // edges and bars.
            rs->_beginFrame();
            sm->_setViewport(package->mainViewport);
            package->mainTarget->_beginUpdate();
            package->mainViewport->clear(VORN::FBT_COLOUR | VORN::FBT_DEPTH, VORN::ColourValue::White, 1.0f, 0);
            package->mainTarget->_updateViewportCullPhase01(package->mainViewport, package->camera, package->camera, 0, 24);
            package->mainTarget->_updateViewportRenderPhase02(package->mainViewport, package->camera, package->camera, 0,
                                                              24, false);
            package->mainTarget->_endUpdate();
        }
        rs->_endFrame();
        // Waits until the GPU has finished, so a frame's time covers the drawing itself and not
        // just the issuing of commands.
        glFinish();
    }
};

// The scene is built on the first call and shared by both frame benchmarks, including their
// repeated runs. They call this before their loops, so construction is not timed.
FrameScene& frameScene()
{
    static FrameScene scene;
    return scene;
}

void BM_FrameDrawingStyle(benchmark::State& state)
{
    FrameScene& s = frameScene();
    if (!s.ok) {
        state.SkipWithError("no headless OpenGL");
        return;
    }
    s.useStyled(true);
    for (auto _ : state)
        s.frame(true);
}
// Wall-clock time is the measure because a thread waiting in glFinish may use little CPU time.
BENCHMARK(BM_FrameDrawingStyle)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FramePlainShader(benchmark::State& state)
{
    FrameScene& s = frameScene();
    if (!s.ok) {
        state.SkipWithError("no headless OpenGL");
        return;
    }
    s.useStyled(false);
    for (auto _ : state)
        s.frame(false);
}
BENCHMARK(BM_FramePlainShader)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
