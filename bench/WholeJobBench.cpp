// A design office's whole job without the window, through the calls the panels and the export
// dialog make: the plan drawing of the job fixture building (tests/data/job/job_plan.py, written
// with python3-ezdxf) imported, its layers assigned, a floor a storey with its range and base
// point, the recognition and the model generation on 8 workers, the beams and columns made
// precast and regenerated, the detail sheets of slabs, beams, columns and walls, the Excel
// workbooks and the IFC model of every storey written, the model archive saved. Measured on the
// fixture's two storeys and on a 30-storey copy of it: the cost per storey at 30 against the cost
// per storey at 2 ("growth", goal ≤ 1.5: linear growth). Each step's share is a counter.
//
// KVTA_JOB_BENCH_STOREYS overrides the taller copy's storey count (default 30), for a quick look.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/BenchAppThread.h"
#include "beam/Beam2.h"
#include "building/ModelArchive.h"
#include "column/Column2.h"
#include "dialogs/GUI_SetPrefab.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "exchange/IFC_IO.h"
#include "export/DrawingExport.h"
#include "floor/FloorLayer.h"
#include "layout/LayoutManager.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/ProjectFile.h"
#include "model/ObjectManager.h"
#include "os/MessageBox.h"
#include "production/WorkbookExport.h"
#include "recognition/BPCSearch.h"
#include "recognition/BeamNotationSearch.h"
#include "recognition/StrReferenceGraph.h"
#include "runtime/MessageQueueSystem.h"
#include "runtime/ThreadPool.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "wall/Wall_prefab3D.h"

namespace {

namespace fs = std::filesystem;
using namespace zel;
using Clock = std::chrono::steady_clock;

// As the script draws the storeys: 40 m apart, the axis bubbles 2.8 m left of the first grid line.
constexpr float kStoreyShift = 40.0f, kAxisReach = 2.8f;

// The application thread's frames while the workers run: their messages taken and the model's
// per-frame update (which numbers new members and regenerates what changed) until done() holds.
template <class Done>
void pumpUntil(ObjectManager& objects, Done done)
{
    do {
        benchsupport::appThread().processIncoming();
        objects.update(0.6);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    } while (!done());
    benchsupport::appThread().processIncoming();
}

// The user's answers: the export goes on past the numbering question (each storey numbers its
// members from 1, which the question lists as repeated over the building), files are overwritten.
class GoOnAnswers : public os::MessageBoxBackend {
public:
    os::MessageBoxAnswer show(const os::MessageBoxRequest& request) override
    {
        return request.buttons == os::MessageBoxButtons::YesNo || request.buttons == os::MessageBoxButtons::YesNoCancel
                   ? os::MessageBoxAnswer::Yes
                   : os::MessageBoxAnswer::Ok;
    }
};

// The run's own folder below the temporary one, removed with everything in it at the end.
struct BenchFolder {
    fs::path path = fs::temp_directory_path() / ("kvta_job_bench_" + std::to_string(::getpid()));
    BenchFolder() { fs::create_directories(path); }
    ~BenchFolder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

fs::path benchFolder()
{
    static const BenchFolder folder;
    return folder.path;
}

// The fixture's plan drawing with n storeys side by side, written once per count.
std::string planDrawing(int storeys)
{
    const fs::path file = benchFolder() / ("job_plan_" + std::to_string(storeys) + ".dxf");
    if (!fs::exists(file)) {
        const std::string command = "/usr/bin/python3 '" KVTA_SOURCE_DIR "/tests/data/job/job_plan.py' '" +
                                    file.string() + "' " + std::to_string(storeys);
        if (std::system(command.c_str()) != 0 || !fs::exists(file))
            return {};
    }
    return file.string();
}

struct StepTimes {
    double import = 0, recognition = 0, generation = 0, precast = 0, sheets = 0, workbooks = 0, ifc = 0,
           save = 0;
    size_t members = 0;
    double total() const { return import + recognition + generation + precast + sheets + workbooks + ifc + save; }
};

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::shared_ptr<ExportDxfParm> exportOptions(BuildingRecord& building, int kind, const std::string& folder)
{
    auto parm = std::make_shared<ExportDxfParm>();
    parm->memberKind = uint32_t(kind);
    parm->outputFolder = folder;
    for (const auto& f : building.floors)
        if (auto floor = std::dynamic_pointer_cast<FloorLayer>(f)) {
            parm->floors.push_back(floor.get());
            parm->floorHolds.push_back(floor);
        }
    return parm;
}

// One whole job on a drawing of n storeys; false when a step failed (the reason in error).
bool runJob(int storeys, StepTimes& t, std::string& error)
{
    (void)benchsupport::appThread();
    GoOnAnswers answers;
    os::setMessageBoxBackend(&answers);
    struct Restore {
        ~Restore() { os::setMessageBoxBackend(nullptr); }
    } restore;
    ThreadPool pool(8);
    ObjectManager objects;
    objects.reset();
    LayoutManager layouts;  // the sheet layouts the drawings and the archive read
    const std::string path = planDrawing(storeys);
    if (path.empty()) {
        error = "the fixture drawing could not be written (python3-ezdxf)";
        return false;
    }
    const fs::path out = benchFolder() / ("out_" + std::to_string(storeys));
    fs::remove_all(out);
    fs::create_directories(out);
    struct RemoveOutputs {
        fs::path folder;
        ~RemoveOutputs()
        {
            std::error_code ec;
            fs::remove_all(folder, ec);
        }
    } removeOutputs{out};

    // The drawing in, its layers assigned by one item each, as the layer setting panel does.
    auto start = Clock::now();
    StrReferenceGraph& drawing = *objects.referenceGraphs[0];
    {
        DXF_IO document;
        if (!document.importDrawing(false, drawing, &path)) {
            error = "the drawing did not import";
            return false;
        }
    }
    UndoBase* group = nullptr;
    const struct {
        const char* layer;
        int category, textCategory;
    } layers[] = {{"COLU", 0, -1}, {"BEAM", 1, -1}, {"PWALL", 8, -1}, {"HOLE", 2, -1}, {"XNOTE", 13, 1}, {"YNOTE", 14, 2}};
    for (const auto& l : layers) {
        if (drawing.entityLayerMap[l.layer].empty()) {
            error = std::string("no entity on ") + l.layer;
            return false;
        }
        drawing.assignLayersToCategory({drawing.entityLayerMap[l.layer].front()}, l.category, group);
        if (l.textCategory >= 0 && !drawing.textLayerMap[l.layer].empty())
            drawing.assignTextLayersToCategory({drawing.textLayerMap[l.layer].front()}, l.textCategory, group);
    }
    const VORN::Aabb box = drawing.boundingBox();
    // The import centres the drawing: the first storey's grid starts its axis bubbles' reach
    // (2.8 m) right of the drawing's left edge.
    const float firstGrid = box.getMinimum().x + kAxisReach;
    for (int i = 0; i < storeys; ++i) {
        auto floor = objects.currentBuilding().addFloor(1);
        const float x = firstGrid + kStoreyShift * float(i);
        floor->setReferenceRange(VORN::Vector3(x - 5, 0, box.getMinimum().z - 1),
                                 VORN::Vector3(x + kStoreyShift - 5, 0, box.getMaximum().z + 1), false);
        floor->drawingRangeSet = true;
        floor->setBasePoint(VORN::Vector3(x, 0, 0), false);
    }
    t.import = secondsSince(start);
    if (const std::string missing = objects.recognitionPrerequisites(); !missing.empty()) {
        error = missing;
        return false;
    }

    start = Clock::now();
    objects.runRecognitionStage();
    pumpUntil(objects, [&] { return !objects.busy; });
    t.recognition = secondsSince(start);

    // The model settings panel's generation: settled results, the notation's records stored.
    start = Clock::now();
    BuildingRecord& building = objects.currentBuilding();
    std::vector<BeamNotationSearch*> notations;
    for (const auto& f : building.floors)
        if (auto* floor = dynamic_cast<FloorLayer*>(f.get()); floor && floor->search) {
            floor->search->applySearchResultsAfterLoad();
            notations.push_back(floor->beamNotation.get());
        }
    storePendingBeamSettings(notations, false);
    objects.runModelGenerationStage(&building);
    pumpUntil(objects, [&] { return !objects.busy; });
    t.generation = secondsSince(start);

    // The prefabrication panel: the beams and columns cast in place, then precast, regenerated.
    start = Clock::now();
    std::vector<std::shared_ptr<BaseObject>> frame;
    for (const auto& f : building.floors)
        for (const auto& c : f->getChildren())
            if (!c->isRemoved() && (dynamic_cast<Beam2*>(c.get()) || dynamic_cast<Column2*>(c.get())))
                frame.push_back(c);
    GUI_SetPrefab::assignPrefab(frame, false);
    GUI_SetPrefab::assignPrefab(frame, true);
    objects.regenerateDirtyObjects(true);
    pumpUntil(objects, [&] { return !objects.busy; });
    t.precast = secondsSince(start);
    for (const auto& f : building.floors) {
        const size_t before = t.members;
        for (const auto& c : f->getChildren())
            t.members += !c->isRemoved() && (dynamic_cast<Beam2*>(c.get()) || dynamic_cast<Column2*>(c.get()) ||
                                             dynamic_cast<Wall_prefab3D*>(c.get()) || dynamic_cast<Plate*>(c.get()));
        // Every storey is the fixture's: 12 columns, 15 beams, 2 walls and 6 slab regions.
        if (t.members - before != 35) {
            error = "a storey has " + std::to_string(t.members - before) + " members instead of 35";
            return false;
        }
    }

    // The detail sheets of the four kinds, then their workbooks.
    start = Clock::now();
    for (int kind = 0; kind < 4; ++kind) {
        const fs::path folder = out / ("sheets_" + std::to_string(kind));
        fs::create_directories(folder);
        if (exportMemberDrawings(building, exportOptions(building, kind, folder.string())) != 0) {
            error = "the sheets of kind " + std::to_string(kind) + " did not start";
            return false;
        }
        pumpUntil(objects, [&] { return !objects.busy; });
    }
    t.sheets = secondsSince(start);
    start = Clock::now();
    for (int kind = 0; kind < 4; ++kind) {
        const fs::path folder = out / ("books_" + std::to_string(kind));
        fs::create_directories(folder);
        if (!exportExcelWorkbooksTo(*exportOptions(building, kind, folder.string()), folder.string(), nullptr)) {
            error = "the workbooks of kind " + std::to_string(kind) + " failed";
            return false;
        }
    }
    t.workbooks = secondsSince(start);

    start = Clock::now();
    {
        auto ifc = std::make_shared<IFC_IO>();
        std::vector<int32_t> ids;
        for (const auto& f : building.floors)
            ids.push_back(static_cast<FloorLayer&>(*f).floorId);
        const std::string file = (out / "job.ifc").string();
        ifc->exportBuilding(std::u16string(file.begin(), file.end()), building, ids);
        pumpUntil(objects, [&] { return !ifc->busy; });
        if (!fs::exists(file)) {
            error = "no IFC file";
            return false;
        }
    }
    t.ifc = secondsSince(start);

    start = Clock::now();
    {
        ArchiveWriter writer;
        writeModelArchive(writer, 1, 0);
        // The model archive written as the project file holds it (its envelope, a key-pair
        // operation of constant cost, left out: the installation's keys are not at hand here).
        const std::string archive = writer.takeBytes();
        if (writeFileReplacing((out / "job.kvtx").string(), archive, {}, false) != FileWriteStatus::Ok) {
            error = "the project was not written";
            return false;
        }
    }
    t.save = secondsSince(start);
    objects.clear();
    return true;
}

void setCounters(benchmark::State& state, const std::string& prefix, const StepTimes& t, int storeys)
{
    const double n = storeys;
    state.counters[prefix + "s_per_storey"] = t.total() / n;
    state.counters[prefix + "members"] = double(t.members);
    const std::map<std::string, double> steps = {{"import", t.import},         {"recognition", t.recognition},
                                                 {"generation", t.generation}, {"precast", t.precast},
                                                 {"sheets", t.sheets},         {"workbooks", t.workbooks},
                                                 {"ifc", t.ifc},               {"save", t.save}};
    for (const auto& [name, seconds] : steps)
        state.counters[prefix + name] = seconds / n;
}

// Both sizes in one iteration, so that the growth is taken from one run.
void BM_WholeJobGrowth(benchmark::State& state)
{
    const char* override = std::getenv("KVTA_JOB_BENCH_STOREYS");
    const int tall = override && std::atoi(override) > 2 ? std::atoi(override) : 30;
    for (auto _ : state) {
        StepTimes small, large;
        std::string error;
        if (!runJob(2, small, error) || !runJob(tall, large, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        setCounters(state, "s2_", small, 2);
        setCounters(state, "s" + std::to_string(tall) + "_", large, tall);
        state.counters["growth"] = (large.total() / tall) / (small.total() / 2);
    }
}
BENCHMARK(BM_WholeJobGrowth)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
