// The Unitechnik production-data export of a 30-storey building (1,950 slab panels with bars and
// a lattice girder each, 900 walls) by its floor tasks on 8 workers, against the limit: the same
// bytes, already composed, written file by file with plain fopen/fwrite/fclose. The counter
// "ratio" is the export's time over the limit's (the goal is at most 3). Both write into /dev/shm
// when there is one.
//
// The walls are laid out with their openings but not regenerated (no bars): regenerating 900
// walls would take minutes of set-up and measures the wall code, not the export.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "dxf/ExportDxfParm.h"
#include "exchange/UnitechnikExport.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "geometry/MultiLine.h"
#include "geometry/SweptMesh.h"
#include "model/ObjectManager.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"
#include "rebar/walkingReinforcement.h"
#include "runtime/MessageQueueSystem.h"
#include "runtime/ThreadPool.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "wall/Wall_prefab3D.h"
#include "../../tests/support/TempDir.h"

namespace {

using namespace zel;
using VORN::Vector3;
namespace fs = std::filesystem;

// Counts the finish lines of the exports; everything else is dropped.
class CountingConsole : public LogBase {
public:
    bool isVisible() const override { return true; }
    void show() override {}
    void hide() override {}
    void setProgress(float) override {}
    void print(const std::string& text, int, const std::string&) override
    {
        if (text.find("全部文件导出成功") != std::string::npos || text.find("部分文件保存失败") != std::string::npos)
            ++finished;
        if (text.find("部分文件保存失败") != std::string::npos)
            ++failed;
    }
    int finished = 0;
    int failed = 0;
};

class BenchSystem : public MessageQueueSystem {
public:
    void handleMessage(uint32_t, const void*, uint32_t) override {}
};

std::shared_ptr<MoveableMesh> boxBody(float w, float d, float h)
{
    MultiLine profile;
    profile.addPoint(Vector3(0, 0, 0));
    profile.addPoint(Vector3(w, 0, 0));
    profile.addPoint(Vector3(w, d, 0));
    profile.addPoint(Vector3(0, d, 0));
    profile.closeCurrentLine(true);
    MultiLine path;
    path.addPoint(Vector3(0, 0, 0));
    path.addPoint(Vector3(0, 0, h));
    return std::shared_ptr<MoveableMesh>(buildExtrudedMesh(&profile, path, 3, false, 24));
}

void addBar(RebarBatch& group, const Vector3& offset, const std::vector<Vector3>& points)
{
    auto bar = group.addRebar(RebarKind::Plain);
    bar->assignOffset(offset);
    MultiLine shape;
    for (const Vector3& p : points)
        shape.addPoint(p);
    shape.closeCurrentLine(false);
    bar->setShape(shape);
    bar->setRadius(0.004f);
}

const fs::path& scratchRoot()
{
    static const testsupport::TempDir dir("kvta-unitechnik-bench", fs::is_directory("/dev/shm") ? "/dev/shm" : "");
    return dir.path();
}

struct Building30 {
    CountingConsole console;
    ObjectManager manager;
    std::shared_ptr<ExportDxfParm> options = std::make_shared<ExportDxfParm>();
    // In memory where the machine has it: both sides write the same bytes, so the disk's own
    // pace (and what other programs ask of it) stays out of the ratio. The folder is a static of
    // its own: the building itself is never destroyed (see building()), the folder is removed
    // when the program ends.
    const fs::path& root = scratchRoot();
    MessageQueueSystem* system = nullptr;
    std::unique_ptr<ThreadPool> pool;

    Building30()
    {
        BuildingRecord& building = manager.currentBuilding();
        for (int storey = 0; storey < 30; ++storey) {
            auto floor = building.addFloor(1);
            floor->storeyHeight = 3.0f;
            auto region = makeObject<Plate>();
            floor->addChild(region);
            for (int p = 0; p < 65; ++p) {
                auto panel = makeObject<subPlate>();
                region->addChild(panel);
                panel->name = "F" + std::to_string(storey) + "-YB" + std::to_string(p);
                panel->verbatimName = true;
                const float w = 2.0f + 0.05f * float(p % 20), b = 1.2f;
                panel->mesh = boxBody(w, 0.06f, b);
                MultiLine& outline = panel->baseOutline;
                SingleLine line;
                for (const Vector3& v : {Vector3(0, 0, b), Vector3(w, 0, b), Vector3(w, 0, 0), Vector3(0, 0, 0)})
                    line.addPoint(v);
                line.closed = true;
                outline.lines.push_back(line);
                panel->ensureBarGroup(panel->rxBars);
                panel->ensureBarGroup(panel->rzBars);
                for (int k = 0; k < 6; ++k)
                    addBar(*panel->rxBars, {0, 0.02f, 0.1f + 0.2f * float(k)},
                           {{-0.09f, 0.1f, 0}, {-0.09f, 0, 0}, {w + 0.09f, 0, 0}, {w + 0.09f, 0.1f, 0}});
                for (float x = 0.2f; x < w; x += 0.2f)
                    addBar(*panel->rzBars, {x, 0.028f, 0}, {{0, 0, 0}, {0, 0, b}});
                panel->ensureBarGroup(panel->trusses);
                auto truss = panel->trusses->addWalkingReinforcement();
                truss->setPathPoints({{Vector3(0.1f, 0, 0.6f), w - 0.2f}});
                truss->updateGeometry();
            }
            for (int k = 0; k < 30; ++k) {
                auto wall = makeObject<Wall_prefab3D>();
                floor->addChild(wall);
                wall->name = "F" + std::to_string(storey) + "-WQ" + std::to_string(k);
                wall->verbatimName = true;
                wall->size = {6, 2.9f, 0.2f};
                wall->addOpening(wall->clampOpening({2, 2, 3, 0.9f, 0}, -1));
                wall->layoutSegments(true);
            }
            options->floors.push_back(floor.get());
        }
        building.restackFloors();
        system = new BenchSystem;  // lives for the run, as the application's system does
        registerThreadMessageSystem(system);
        pool = std::make_unique<ThreadPool>(8);
    }
    ~Building30()
    {
        pool.reset();
    }

    // Both exports into the folder, one after the other, as the dialog starts them.
    void exportInto(const fs::path& folder)
    {
        options->outputFolder = folder.string();
        for (const auto& start : {exportSlabPanelProductionData, exportWallProductionData}) {
            const int before = console.finished;
            start(manager.currentBuilding(), options);
            while (console.finished == before) {
                system->processIncoming();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
    }
};

Building30& building()
{
    static Building30* b = new Building30;
    return *b;
}

void BM_UnitechnikEightWorkersAgainstFwrite(benchmark::State& state)
{
    Building30& b = building();
    const fs::path reference = b.root / "reference";
    b.exportInto(reference);
    // The limit's input: every file's bytes, read back once.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(reference / "pxml")) {
        std::FILE* in = std::fopen(e.path().c_str(), "rb");
        std::string bytes(fs::file_size(e.path()), '\0');
        if (in) {
            const size_t n = std::fread(bytes.data(), 1, bytes.size(), in);
            bytes.resize(n);
            std::fclose(in);
        }
        files.emplace(e.path().filename().string(), std::move(bytes));
    }
    double exportSeconds = 0, fwriteSeconds = 0;
    int round = 0;
    for (auto _ : state) {
        const fs::path target = b.root / ("export" + std::to_string(round));
        const fs::path plain = b.root / ("fwrite" + std::to_string(round));
        ++round;
        auto t0 = std::chrono::steady_clock::now();
        b.exportInto(target);
        auto t1 = std::chrono::steady_clock::now();
        fs::create_directories(plain);
        for (const auto& [name, bytes] : files) {
            std::FILE* out = std::fopen((plain / name).c_str(), "wb");
            if (!out)
                continue;
            std::fwrite(bytes.data(), 1, bytes.size(), out);
            std::fclose(out);
        }
        auto t2 = std::chrono::steady_clock::now();
        exportSeconds += std::chrono::duration<double>(t1 - t0).count();
        fwriteSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        std::error_code ec;
        fs::remove_all(target, ec);
        fs::remove_all(plain, ec);
    }
    state.counters["files"] = double(files.size());
    state.counters["export_s"] = exportSeconds / round;
    state.counters["fwrite_s"] = fwriteSeconds / round;
    state.counters["ratio"] = fwriteSeconds > 0 ? exportSeconds / fwriteSeconds : 0;
    state.counters["failed"] = b.console.failed;
}
BENCHMARK(BM_UnitechnikEightWorkersAgainstFwrite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
