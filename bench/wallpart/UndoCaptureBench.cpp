// Undo capture for "apply to all" over 3,000 wall parts (a state record of every part in one
// undo group), against one save of the same parts. Goal: within 2x. Reports the memory of one
// undo group (the state texts it holds) and that memory compressed by zlib.
#include <benchmark/benchmark.h>

#include <zlib.h>

#include "foundation/ArchiveWriter.h"
#include "model/UndoBase.h"
#include "model/UndoRecords.h"
#include "model/UndoStack.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;

namespace {

constexpr int kParts = 3000;

struct Parts {
    std::shared_ptr<Wall_prefab3D> wall;
    std::vector<std::shared_ptr<subwall_flat>> parts;
};

// Built on the first call and then shared, so both benchmarks work on the same 3,000 parts, and
// both call it before their timed loops.
Parts& parts()
{
    static Parts p = [] {
        Parts out;
        out.wall = makeObject<Wall_prefab3D>();
        out.wall->mainSetting = std::make_shared<subwall_mainSetting>();
        for (int i = 0; i < kParts; ++i) {
            auto part = makeObject<subwall_flat>();
            out.wall->addChild(part);
            // Lengths run from 1.000 to 1.099 and repeat every 100 parts, so 30 parts share each
            // length.
            part->setSize(VORN::Vector3(1.0f + 0.001f * float(i % 100), 2.8f, 0.2f));
            part->setDetailFlag(0);
            part->regenerate();
            out.parts.push_back(part);
        }
        return out;
    }();
    return p;
}

void BM_UndoCaptureApplyToAll(benchmark::State& state)
{
    Parts& p = parts();
    UndoStack stack;
    size_t bytes = 0;
    uLong compressed = 0;
    for (auto _ : state) {
        // Starts null in each iteration, so every pass collects its own group instead of adding to
        // the last one.
        UndoBase* group = nullptr;
        for (auto& part : p.parts)
            part->recordStateUndo(group);
        // Only the capture loop above is timed; joining, compressing and clearing the texts stay
        // outside.
        state.PauseTiming();
        std::string all;
        if (group)
            for (UndoBase* child : group->children)
                all += static_cast<ModifyUndo2<std::string>*>(child)->storedValue();
        // The group is itself a record with a text, so its children alone would give too small a
        // sum. The unchecked casts hold only while every record here is a ModifyUndo2 of
        // std::string.
        if (group)
            all += static_cast<ModifyUndo2<std::string>*>(group)->storedValue();
        bytes = all.size();
        std::vector<Bytef> out(compressBound(uLong(all.size())));
        // Passed in as the buffer's capacity, which compressBound sets for the worst case, and
        // overwritten by compress2 with the length used.
        uLongf outSize = uLongf(out.size());
        compress2(out.data(), &outSize, reinterpret_cast<const Bytef*>(all.data()), uLong(all.size()), 6);
        compressed = outSize;
        // Cleared only after the texts are copied out, since the loop above still reads the
        // records through raw pointers.
        stack.clear();
        state.ResumeTiming();
    }
    state.counters["group_bytes"] = double(bytes);
    state.counters["group_zlib_bytes"] = double(compressed);
    state.counters["parts"] = double(kParts);
}

void BM_OneSaveOfTheParts(benchmark::State& state)
{
    Parts& p = parts();
    for (auto _ : state) {
        ArchiveWriter w;
        for (auto& part : p.parts)
            part->save(w);
        benchmark::DoNotOptimize(w.size());
    }
}

}  // namespace

BENCHMARK(BM_UndoCaptureApplyToAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneSaveOfTheParts)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
