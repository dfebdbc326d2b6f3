// Project section save and open with 20 floors of 500 objects each, with the floors read by one,
// two and eight workers, against a pass that only decodes the same floor blocks; and the merged
// copies of a 30-storey floor against a plain copy-and-transform of the same meshes.
#include <benchmark/benchmark.h>

#include "floor/FloorLayer.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "geometry/Shape3D.h"
#include "model/MergedDuplicateLayer.h"
#include "model/ObjectManager.h"
#include "ui/GUI_Console.h"
#include "vorn/core/Matrix4.h"

using namespace zel;

namespace {

constexpr int kFloors = 20;
constexpr int kObjects = 500;

// The section is made on the first call and kept for the rest of the run, so the benchmarks work
// on identical bytes. The callers make that first call before their loop or while timing is
// paused.
std::string& sectionBytes()
{
    static std::string bytes = [] {
        ObjectManager m;
        m.reset();
        for (int f = 0; f < kFloors; ++f) {
            auto floor = m.currentBuilding().addFloor(1);
            for (int i = 0; i < kObjects; ++i) {
                auto s = std::make_shared<Shape3D>();
                SingleLine line;
                // Object i = 10 on floor 2 gets six points from (10, 0, 2) to (15, 0, 2). The
                // values differ between objects, but the number of points does not.
                for (int k = 0; k < 6; ++k) line.addPoint({float(i + k), 0, float(f)});
                line.closed = true;
                s->outline->addLine(line);
                floor->addChild(s);
            }
        }
        ArchiveWriter w;
        m.save(w, 0);
        // The model can be cleared here because the writer already holds the saved bytes.
        m.clear();
        return w.bytes();
    }();
    return bytes;
}

void BM_SaveSection(benchmark::State& state)
{
    ObjectManager m;
    m.reset();
    // The model is loaded once before the loop, so only saving is timed.
    Loader l(sectionBytes());
    m.load(l, kArchiveVersion, false);
    for (auto _ : state) {
        // A new writer for each pass keeps the output from growing from one pass to the next.
        ArchiveWriter w;
        m.save(w, 0);
        benchmark::DoNotOptimize(w.size());
    }
    m.clear();
}
BENCHMARK(BM_SaveSection)->Unit(benchmark::kMillisecond);

void BM_OpenSection(benchmark::State& state)
{
    GUI_Console console;
    ObjectManager m;
    m.floorLoadWorkers = unsigned(state.range(0));
    for (auto _ : state) {
        // Emptying the manager and setting up the loader are kept out of the time. The loader must
        // be new for each pass, since the previous load has read through the old one.
        state.PauseTiming();
        m.clear();
        m.reset();
        Loader l(sectionBytes());
        state.ResumeTiming();
        benchmark::DoNotOptimize(m.load(l, kArchiveVersion, false));
    }
    m.clear();
}
BENCHMARK(BM_OpenSection)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline: the same floor blocks walked record by record without making any object.
void BM_DecodeOnly(benchmark::State& state)
{
    const std::string& bytes = sectionBytes();
    // 12 is the length of "[FloorLayer]", so start points just past the tag, where the floor count
    // is read.
    const size_t start = bytes.find("[FloorLayer]") + 12;
    for (auto _ : state) {
        Loader l(bytes);
        l.seekTag(std::string_view{}, start);
        int32_t floors = 0;
        l.readIntOrThrow(floors);
        size_t records = 0;
        for (int32_t f = 0; f < floors; ++f) {
            std::string block;
            l.readStringOrThrow(block);
            Loader b(std::move(block));
            // The reads must follow the order in which a floor block is laid out: id, storeys,
            // base object fields, height, child count, then a flag and a record for each child. A
            // value left out here would shift those after it.
            int32_t id = 0, storeys = 0;
            b.readIntOrThrow(id).readIntOrThrow(storeys);
            // This floor exists only to take in the base fields. The qualified call runs
            // BaseObject's load alone, without virtual dispatch, so the children stay unread for
            // the loop below.
            FloorLayer floor;
            floor.BaseObject::load(b, kArchiveVersion);
            float height = 0;
            b.readFloatOrThrow(height);
            int32_t count = 0;
            b.readCountOrThrow(count, 2);
            for (int32_t i = 0; i < count; ++i) {
                uint32_t flag = 0;
                std::string record;
                b.readWord32OrThrow(flag).readStringOrThrow(record);
                // A child record is only measured, not decoded further, so the pass stops at the
                // level of whole records.
                records += record.size();
            }
        }
        benchmark::DoNotOptimize(records);
    }
}
BENCHMARK(BM_DecodeOnly)->Unit(benchmark::kMillisecond);

// A 0.3 by 6 outline with thickness 0.6. The render data is updated in the constructor, after
// outline and thickness are set, because the copy baseline reads the mesh positions without asking
// for an update itself.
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
        // The function returns a reference, so the value needs static storage; a plain local would
        // be gone on return.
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
        // Blocks stand in rows of 20, with 1 between columns and 7 between rows: i = 45 goes to x
        // = 5, z = 14. A block is 0.3 by 6, so they do not overlap.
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
        // Marked dirty on each pass so that updateRenderData has the merge to do again.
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
    std::vector<std::pair<const MoveableMesh*, VORN::Matrix4>> members;
    for (const auto& c : floor->getChildren()) {
        VORN::Matrix4 m;
        m.makeTransform(c->getPosition(), c->getScale(), c->getOrientation());
        // The cast holds because thirtyStoreys adds nothing but Block children, and no merged
        // layer is added to this floor. The mesh pointers stay valid as long as floor lives, so it
        // must outlast the loop.
        members.emplace_back(static_cast<Block&>(*c).mesh.get(), m);
    }
    for (auto _ : state) {
        std::vector<VORN::Vector3> out;
        // Starts at 1 because the original storey is not a copy: 29 lifts of 200 blocks make 5,800
        // mesh copies, the topmost raised by 87.
        for (int s = 1; s < 30; ++s) {
            const VORN::Matrix4 lift = VORN::Matrix4::getTrans(0, 3.0f * float(s), 0);
            for (const auto& [mesh, local] : members) {
                // The block's own transform applies first, then the lift. Multiplying once per
                // mesh leaves a single matrix product per point.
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
