// Undo memory of 1,000 opening drags on a wall holding 600 added bars: each drag records what
// the layout mask names (the wall's refresh and its layout text), against keeping the whole wall
// record for each drag. Both are measured as heap growth while the records are alive and
// reported in MB.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include "app/ObjectMakers.h"
#include "foundation/ArchiveWriter.h"
#include "geometry/MultiLine.h"
#include "model/UndoBase.h"
#include "model/UndoStack.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "wall/Wall_prefab3D.h"

using namespace zel;

namespace {

constexpr int kDrags = 1000, kBars = 600;

std::shared_ptr<Wall_prefab3D> barredWall()
{
    static const bool registered = (registerObjectMakers(), true);
    (void)registered;
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {6.0f, 2.9f, 0.2f};
    wall->addOpening(wall->clampOpening({2.0f, 2.1f, 3.0f, 0.9f, 0}, -1));
    wall->layoutSegments(true);
    RebarBatch* group = wall->prepareBarGroup(wall->barGroupCV);
    for (int i = 0; i < kBars; ++i) {
        auto bar = group->addRebar(RebarKind::Plain);
        MultiLine shape;
        shape.addPoint({0, 0, 0});
        shape.addPoint({0, 2.5f, 0});
        bar->setShape(shape);
        bar->setOffset({0.01f * float(i), 0.1f, 0.05f});
    }
    return wall;
}

size_t heapInUse() { return mallinfo2().uordblks; }

int openingIndex(const Wall_prefab3D& wall)
{
    for (size_t i = 0; i < wall.segments.size(); ++i)
        if (wall.segments[i]->firstOpening())
            return int(i);
    return -1;
}

void BM_UndoMemoryOfOpeningDrags(benchmark::State& state)
{
    for (auto _ : state) {
        UndoStack stack;
        stack.recordLimit = kDrags + 10;
        auto wall = barredWall();
        const int index = openingIndex(*wall);
        const size_t before = heapInUse();
        for (int i = 0; i < kDrags; ++i) {
            UndoBase* group = nullptr;
            wall->recordChangeUndo(group, 0x800);
            const float x = 2.0f + 0.001f * float(i % 500);
            wall->setOpeningRect(index, Wall_prefab3D::Rect(x, 2.1f, x + 1.0f, 0.9f));
        }
        const double mb = double(heapInUse() - before) / (1024.0 * 1024.0);
        state.counters["undo_MB"] = mb;
        // The same number of whole wall records.
        std::vector<std::string> records;
        const size_t start = heapInUse();
        for (int i = 0; i < kDrags; ++i) {
            ArchiveWriter out;
            wall->save(out);
            records.push_back(out.bytes());
        }
        const double wholeMb = double(heapInUse() - start) / (1024.0 * 1024.0);
        state.counters["records_MB"] = wholeMb;
        state.counters["ratio"] = mb / wholeMb;
    }
}

}  // namespace

BENCHMARK(BM_UndoMemoryOfOpeningDrags)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
