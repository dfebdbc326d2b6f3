// Opening the floors of a 30-storey project: the object manager reading one floor block per
// task on 1, 2, 8 and one-per-processor workers, against a pass that only runs the archive
// decoder over the same blocks without making any object. Also the save of the same project.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "floor/FloorLayer.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "frame/ThreadPool.h"
#include "geometry/MultiLine.h"
#include "geometry/Shape3D.h"
#include "geometry/Wall.h"
#include "model/ObjectFactories.h"
#include "model/ObjectManager.h"
#include "model/SceneNodePool.h"
#include "ui/GUI_Console.h"

using namespace zel;

namespace {

constexpr int kStoreys = 30;
constexpr int kWallsPerFloor = 400;

std::string& sectionBytes()
{
    static std::string bytes = [] {
        // This thread is the application thread, as in the program: objects made on workers
        // wait for it to take them over.
        setModelScene(nullptr);
        ObjectManager m;
        m.reset();
        for (int f = 0; f < kStoreys; ++f) {
            auto floor = m.currentBuilding().addFloor(1);
            floor->rebuildNamePrefixes();
            for (int i = 0; i < kWallsPerFloor; ++i) {
                auto wall = makeObject<Wall>();
                SingleLine line;
                const float x = float(i % 20) * 4, z = float(i / 20) * 4;
                for (const auto& [dx, dz] : {std::pair{0.f, 0.f}, {3.f, 0.f}, {3.f, 0.2f}, {0.f, 0.2f}})
                    line.addPoint({x + dx, 0, z + dz});
                line.closed = true;
                MultiLine outline;
                outline.addLine(line);
                wall->setOutline(outline);
                wall->name = "Q" + std::to_string(i);
                floor->addChild(wall);
            }
            for (int a = 0; a < 3; ++a)
                floor->numberingAreas[a].push_back(makeShape3D());
        }
        ArchiveWriter w;
        m.save(w, 0);
        m.clear();
        return w.bytes();
    }();
    return bytes;
}

void BM_OpenFloors(benchmark::State& state)
{
    GUI_Console console;
    ObjectManager m;
    m.floorLoadWorkers = unsigned(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        m.clear();
        m.reset();
        Loader l(sectionBytes());
        state.ResumeTiming();
        if (!m.load(l, kArchiveVersion, false))
            state.SkipWithError("load failed");
    }
    m.clear();
    state.counters["workers"] = double(state.range(0) ? unsigned(state.range(0)) : std::thread::hardware_concurrency());
}
// Workers 1 is the serial load; 0 takes one worker per logical processor.
BENCHMARK(BM_OpenFloors)->Arg(1)->Arg(2)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same through the program's worker pool: one task per floor.
void BM_OpenFloorsOnPool(benchmark::State& state)
{
    GUI_Console console;
    ThreadPool pool(int(state.range(0)));
    ObjectManager m;
    m.floorLoadWorkers = 0;
    for (auto _ : state) {
        state.PauseTiming();
        m.clear();
        m.reset();
        Loader l(sectionBytes());
        state.ResumeTiming();
        if (!m.load(l, kArchiveVersion, false))
            state.SkipWithError("load failed");
    }
    m.clear();
}
BENCHMARK(BM_OpenFloorsOnPool)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor records alone: each worker makes, prepares and reads its floors, nothing joins a
// building or the scene (the part of opening that runs on the workers).
void BM_ReadFloorRecords(benchmark::State& state)
{
    const std::string& bytes = sectionBytes();
    const size_t start = bytes.find("[FloorLayer]") + 12;
    std::vector<std::string> blocks;
    {
        Loader l(bytes);
        l.seekTag(std::string_view{}, start);
        int32_t floors = 0;
        l.readIntOrThrow(floors);
        for (int32_t f = 0; f < floors; ++f) {
            std::string block;
            l.readStringOrThrow(block);
            blocks.push_back(std::move(block));
        }
    }
    const size_t workers = state.range(0) ? size_t(state.range(0)) : std::thread::hardware_concurrency();
    for (auto _ : state) {
        std::vector<std::shared_ptr<FloorLayer>> floors(blocks.size());
        std::atomic<size_t> next{0};
        auto work = [&] {
            for (size_t i = next.fetch_add(1); i < blocks.size(); i = next.fetch_add(1)) {
                Loader b(blocks[i]);
                int32_t id = 0, storeys = 0;
                b.readIntOrThrow(id).readIntOrThrow(storeys);
                auto floor = makeObject<FloorLayer>();
                floor->prepareForLoad(nullptr, id, storeys);
                floor->loadContentsTask(nullptr, b, kArchiveVersion);
                floors[i] = std::move(floor);
            }
        };
        std::vector<std::thread> threads;
        for (size_t t = 1; t < workers; ++t)
            threads.emplace_back(work);
        work();
        for (auto& t : threads)
            t.join();
        state.PauseTiming();
        floors.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadFloorRecords)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline: every floor block run through the archive decoder value by value, nothing made.
void BM_DecodeOnly(benchmark::State& state)
{
    const std::string& bytes = sectionBytes();
    const size_t start = bytes.find("[FloorLayer]") + 12;
    for (auto _ : state) {
        Loader l(bytes);
        l.seekTag(std::string_view{}, start);
        int32_t floors = 0;
        l.readIntOrThrow(floors);
        int64_t sum = 0;
        for (int32_t f = 0; f < floors; ++f) {
            std::string block;
            l.readStringOrThrow(block);
            Loader b(std::move(block));
            int64_t v = 0;
            while (b.readVarint(v))
                sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_DecodeOnly)->Unit(benchmark::kMillisecond);

// Calibration: the decode-only pass split over threads, one floor block at a time. Work that
// shares nothing shows what the machine gives parallel readers at the moment of the run.
void BM_DecodeOnlyParallel(benchmark::State& state)
{
    const std::string& bytes = sectionBytes();
    const size_t start = bytes.find("[FloorLayer]") + 12;
    std::vector<std::string> blocks;
    {
        Loader l(bytes);
        l.seekTag(std::string_view{}, start);
        int32_t floors = 0;
        l.readIntOrThrow(floors);
        for (int32_t f = 0; f < floors; ++f) {
            std::string block;
            l.readStringOrThrow(block);
            blocks.push_back(std::move(block));
        }
    }
    const size_t workers = size_t(state.range(0));
    for (auto _ : state) {
        std::atomic<size_t> next{0};
        std::atomic<int64_t> total{0};
        auto work = [&] {
            int64_t sum = 0;
            for (size_t i = next.fetch_add(1); i < blocks.size(); i = next.fetch_add(1)) {
                Loader b(blocks[i]);
                int64_t v = 0;
                while (b.readVarint(v))
                    sum += v;
            }
            total += sum;
        };
        std::vector<std::thread> threads;
        for (size_t t = 1; t < workers; ++t)
            threads.emplace_back(work);
        work();
        for (auto& t : threads)
            t.join();
        benchmark::DoNotOptimize(total.load());
    }
}
BENCHMARK(BM_DecodeOnlyParallel)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveFloors(benchmark::State& state)
{
    GUI_Console console;
    ObjectManager m;
    m.reset();
    Loader l(sectionBytes());
    m.load(l, kArchiveVersion, false);
    for (auto _ : state) {
        ArchiveWriter w;
        m.save(w, 0);
        benchmark::DoNotOptimize(w.size());
    }
    m.clear();
}
BENCHMARK(BM_SaveFloors)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
