// The merged copies of a 30-storey floor against a plain copy-and-transform of the same meshes.
// (Opening and saving floors is measured in FloorLoadBench.)
#include <benchmark/benchmark.h>

#include "floor/FloorLayer.h"
#include "floor/MergedDuplicateLayer.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "ui/GUI_Console.h"
#include "vorn/core/Matrix4.h"

using namespace zel;

namespace {

// A member of fixed shape, 0.3 by 6 in plan with thickness 0.6. Outline and thickness are set
// before updateRenderData because the mesh is made from them, and the baseline later reads that
// mesh directly.
class Block : public SimpleMesh {
public:
    Block()
    {
        SingleLine l;
        l.addPoint({0, 0, 0});
        l.addPoint({0.3f, 0, 0});
        l.addPoint({0.3f, 0, 6});
        l.addPoint({0, 0, 6});
        l.closed = true;
        MultiLine m;
        m.addLine(l);
        setOutline(m);
        setThickness(0.6f);
        updateRenderData();
    }
    const uint32_t& getTypeFlag() const override
    {
        // The method returns a reference, so the value needs storage that outlives the call.
        static const uint32_t f = 0x200;
        return f;
    }
};

std::shared_ptr<FloorLayer> thirtyStoreys()
{
    auto floor = makeObject<FloorLayer>();
    floor->storeyCount = 30;
    for (int i = 0; i < 200; ++i) {
        auto b = makeObject<Block>();
        // Ten rows of twenty: block 45 stands at x = 5, z = 14. The integer division picks the
        // row, and the steps of 1 and 7 exceed the block's 0.3 by 6, so blocks never touch.
        b->setPosition(VORN::Vector3(float(i % 20), 0, float(i / 20) * 7), false, false);
        floor->addChild(b);
    }
    return floor;
}

void BM_MergedDuplicateRebuild(benchmark::State& state)
{
    auto floor = thirtyStoreys();
    auto layer = makeObject<MergedDuplicateLayer>();
    floor->addChild(layer);
    for (auto _ : state) {
        // Marked in every pass so that each one asks for a rebuild instead of finding the layer up
        // to date.
        layer->markRenderDataDirty();
        layer->updateRenderData();
        benchmark::DoNotOptimize(layer->mesh->positions->size());
    }
}
BENCHMARK(BM_MergedDuplicateRebuild)->Unit(benchmark::kMillisecond);

// Baseline: the same meshes copied and their positions transformed, with no mesh structure.
void BM_PlainCopyAndTransform(benchmark::State& state)
{
    auto floor = thirtyStoreys();
    // The meshes are held by plain pointer, so floor must stay alive through the timed loop. The
    // local transforms are worked out here, outside the timing.
    std::vector<std::pair<const MoveableMesh*, VORN::Matrix4>> members;
    for (const auto& c : floor->getChildren()) {
        VORN::Matrix4 m;
        m.makeTransform(c->getPosition(), c->getScale(), c->getOrientation());
        // The cast is unchecked and relies on thirtyStoreys adding nothing but Blocks.
        members.emplace_back(static_cast<Block&>(*c).mesh.get(), m);
    }
    for (auto _ : state) {
        std::vector<VORN::Vector3> out;
        // Storey 0 is the original, so 29 lifted copies of 200 blocks are made, 5,800 in all; s =
        // 2 lifts by 6.
        for (int s = 1; s < 30; ++s) {
            const VORN::Matrix4 lift = VORN::Matrix4::getTrans(0, 3.0f * float(s), 0);
            for (const auto& [mesh, local] : members) {
                // The local transform applies first, then the lift. Combining them once per mesh
                // leaves one matrix product per vertex.
                const VORN::Matrix4 t = lift * local;
                for (const auto& p : *mesh->positions) out.push_back(t * p);
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PlainCopyAndTransform)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
