// Opening the floors of a 30-storey project (columns, beams, walls, plan walls, stairs and slab
// regions laid out into panels on every storey): the object manager reading one floor block per task on 1, 2, 8 and
// one-per-processor workers, against a pass that only runs the archive decoder over the same
// blocks without making any object. Also the save of the same project.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "app/ObjectMakers.h"
#include "beam/Beam2.h"
#include "column/Column2.h"
#include "floor/FloorLayer.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactories.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "model/Wall.h"
#include "render/SceneNodePool.h"
#include "runtime/AllocatorTuning.h"
#include "runtime/ThreadPool.h"
#include "slab/Plate.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"
#include "stair/Stair.h"
#include "ui/GUI_Console.h"
#include "wall/Wall2D.h"

using namespace zel;

namespace {

constexpr int kStoreys = 30;

// One storey of a precast frame: 20 bays by 6, a column at every grid point, beams along both
// grid directions, a prefabricated wall on every other beam line, plan walls along the outer
// edges, two stair cores, and a slab region over every other bay laid out into two panels.
constexpr int kBaysX = 20, kBaysZ = 6;
constexpr float kBay = 6.0f;

struct MemberCounts {
    size_t walls = 0, wall2Ds = 0, beams = 0, columns = 0, stairs = 0, regions = 0, panels = 0;
    bool operator==(const MemberCounts&) const = default;
};

MemberCounts countMembers(const BaseObject& floor)
{
    MemberCounts n;
    for (const auto& c : floor.getChildren()) {
        if (!c || c->isRemoved())
            continue;
        switch (c->getTypeFlag()) {
        case Wall::kTypeFlag: ++n.walls; break;
        case Wall2D::kTypeFlag: ++n.wall2Ds; break;
        case Beam2::kTypeFlag: ++n.beams; break;
        case Column2::kTypeFlag: ++n.columns; break;
        case Stair::kTypeFlag: ++n.stairs; break;
        case Plate::kTypeFlag:
            ++n.regions;
            n.panels += static_cast<const Plate&>(*c).panels().size();
            break;
        default: break;
        }
    }
    return n;
}

MemberCounts& expectedCounts()
{
    static MemberCounts counts;
    return counts;
}

std::shared_ptr<Wall> makeWall(float x0, float z0, float x1, float z1, int i)
{
    auto wall = makeObject<Wall>();
    SingleLine line;
    for (const auto& [x, z] : {std::pair{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}})
        line.addPoint({x, 0, z});
    line.closed = true;
    MultiLine outline;
    outline.addLine(line);
    wall->setOutline(outline);
    wall->name = "Q" + std::to_string(i);
    return wall;
}

void addStorey(FloorLayer& floor)
{
    int count = 0;
    for (int i = 0; i <= kBaysX; ++i)
        for (int k = 0; k <= kBaysZ; ++k) {
            auto column = makeObject<Column2>();
            column->thickness = 3.0f;
            column->setPositionPlain({float(i) * kBay, 0, float(k) * kBay});
            column->name = "KZ" + std::to_string(++count);
            floor.addChild(column);
        }
    count = 0;
    auto addBeam = [&](float x, float z, float turn) {
        auto beam = makeObject<Beam2>();
        beam->length = kBay - 0.5f;
        beam->width = 0.25f;
        beam->height = 0.6f;
        beam->setPositionPlain({x, 0, z});
        if (turn != 0)
            beam->setOrientation(VORN::Quaternion(VORN::Radian(turn), VORN::Vector3::UNIT_Y), false);
        beam->name = "KL" + std::to_string(++count);
        floor.addChild(beam);
    };
    for (int k = 0; k <= kBaysZ; ++k)
        for (int i = 0; i < kBaysX; ++i)
            addBeam((float(i) + 0.5f) * kBay, float(k) * kBay, 0.0f);
    for (int i = 0; i <= kBaysX; ++i)
        for (int k = 0; k < kBaysZ; ++k)
            addBeam(float(i) * kBay, (float(k) + 0.5f) * kBay, 1.5707964f);
    count = 0;
    for (int k = 0; k <= kBaysZ; k += 2)
        for (int i = 0; i < kBaysX; ++i)
            floor.addChild(makeWall(float(i) * kBay + 0.25f, float(k) * kBay - 0.1f, float(i + 1) * kBay - 0.25f,
                                    float(k) * kBay + 0.1f, ++count));
    for (int i = 0; i < 2 * (kBaysX + kBaysZ); ++i) {
        auto wall = makeObject<Wall2D>();
        wall->setWallKind(i % 4);
        wall->thickness = 0.2f;
        floor.addChild(wall);
    }
    for (int i = 0; i < kBaysX; i += 2)
        for (int k = 0; k < kBaysZ; ++k) {
            auto region = makeObject<Plate>();
            region->setPositionPlain({float(i) * kBay + 0.125f, 0, float(k) * kBay + 0.125f});
            floor.addChild(region);
            auto d = std::make_shared<plateSplitData>();
            const float length = kBay - 0.25f, width = kBay - 0.25f;
            d->extentX = length;
            d->extentZ = width;
            d->localOutline = {{0, 0, 0}, {length, 0, 0}, {length, 0, width}, {0, 0, width}};
            PanelGroup g;
            g.count = 2;
            g.width = width;
            g.length = (length - 0.3f) / 2;
            g.joint = 0.3f;
            g.updateSizeKey();
            d->panelGroups = {g};
            region->layoutPanels(d, false);
        }
    for (int s = 0; s < 2; ++s) {
        auto stair = makeObject<Stair>();
        stair->name = "LT" + std::to_string(s + 1);
        floor.addChild(stair);
    }
}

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
            addStorey(*floor);
            for (int a = 0; a < 3; ++a)
                floor->numberingAreas[a].push_back(makeShape3D());
            expectedCounts() = countMembers(*floor);
        }
        ArchiveWriter w;
        m.save(w, 0);
        m.clear();
        return w.bytes();
    }();
    return bytes;
}

// Every floor read back with the members it was saved with.
bool allMembersRead(ObjectManager& m)
{
    const auto& floors = m.currentBuilding().floors;
    if (floors.size() != size_t(kStoreys))
        return false;
    return std::all_of(floors.begin(), floors.end(),
                       [](const auto& f) { return countMembers(*f) == expectedCounts(); });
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
    if (!allMembersRead(m))
        state.SkipWithError("members lost on reading");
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

// The floor blocks of the project section, one string per floor.
std::vector<std::string> floorBlocks()
{
    const std::string& bytes = sectionBytes();
    Loader l(bytes);
    l.seekTag(std::string_view{}, bytes.find("[FloorLayer]") + 12);
    int32_t floors = 0;
    l.readIntOrThrow(floors);
    std::vector<std::string> blocks;
    for (int32_t f = 0; f < floors; ++f) {
        std::string block;
        l.readStringOrThrow(block);
        blocks.push_back(std::move(block));
    }
    return blocks;
}

// The floor records alone: each worker makes, prepares and reads its floors, nothing joins a
// building or the scene (the part of opening that runs on the workers).
void BM_ReadFloorRecords(benchmark::State& state)
{
    const std::vector<std::string> blocks = floorBlocks();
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

// The slab part of the project alone: every storey's slab regions (with their panels) as the
// floor record lists them, read back into regions; against the decoder alone over the same bytes.
std::string& slabBytes()
{
    static std::string bytes = [] {
        ArchiveWriter w;
        w.writeInt(kStoreys);
        for (int f = 0; f < kStoreys; ++f) {
            auto floor = makeObject<FloorLayer>();
            addStorey(*floor);
            std::vector<std::shared_ptr<BaseObject>> regions;
            for (const auto& c : floor->getChildren())
                if (c && c->getTypeFlag() == Plate::kTypeFlag)
                    regions.push_back(c);
            w.writeInt(int32_t(regions.size()));
            for (const auto& r : regions) {
                w.writeString("[pl]");
                r->save(w);
            }
        }
        return w.bytes();
    }();
    return bytes;
}

void BM_OpenSlabPart(benchmark::State& state)
{
    registerObjectMakers();
    const std::string& bytes = slabBytes();
    size_t panels = 0;
    for (auto _ : state) {
        auto floor = makeObject<FloorLayer>();
        Loader l(bytes);
        int32_t storeys = 0;
        l.readIntOrThrow(storeys);
        panels = 0;
        for (int32_t f = 0; f < storeys; ++f) {
            int32_t count = 0;
            l.readIntOrThrow(count);
            for (int32_t i = 0; i < count; ++i) {
                std::string tag;
                l.readStringOrThrow(tag);
                auto region = makeObject<Plate>();
                floor->addChild(region);
                if (!region->load(l, kArchiveVersion)) {
                    state.SkipWithError("a slab region did not load");
                    return;
                }
                panels += region->panels().size();
            }
        }
        state.PauseTiming();
        floor.reset();
        state.ResumeTiming();
    }
    state.counters["panels"] = double(panels);
}
BENCHMARK(BM_OpenSlabPart)->Unit(benchmark::kMillisecond);

void BM_DecodeSlabPartOnly(benchmark::State& state)
{
    const std::string& bytes = slabBytes();
    for (auto _ : state) {
        Loader l(bytes);
        int64_t v = 0, sum = 0;
        while (l.readVarint(v))
            sum += v;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_DecodeSlabPartOnly)->Unit(benchmark::kMillisecond);

// Baseline: every floor block run through the archive decoder value by value, nothing made.
// The loader over the whole section is made outside the timing, as the opening's own is: its
// copy of the section is no part of either (and past the allocator's mapping threshold, a
// section four times this one's size would be mapped and faulted in anew on every round).
void BM_DecodeOnly(benchmark::State& state)
{
    const std::string& bytes = sectionBytes();
    const size_t start = bytes.find("[FloorLayer]") + 12;
    state.counters["section_MB"] = double(bytes.size()) / 1e6;
    for (auto _ : state) {
        state.PauseTiming();
        Loader l(bytes);
        state.ResumeTiming();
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
    const std::vector<std::string> blocks = floorBlocks();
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

int main(int argc, char** argv)
{
    // The program's allocator settings (src/app/main.cpp): the benchmark measures the load as
    // the program runs it.
    zel::tuneAllocatorForWorkers();
    // The program always runs its worker pool, so the C library and the shared-pointer counts
    // always take their multi-threaded paths. A process that never made a thread takes the
    // cheaper single-threaded ones (no arena locks, plain reference counts), which would make
    // the serial runs below faster than any serial load in the program.
    std::thread([] {}).join();
    zel::registerObjectMakers();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
