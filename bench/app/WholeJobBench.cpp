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
//
// BM_WholeJobStep/<step>: the job again, a row a step with its own time, from the plan drawing's
// recognition to the reopening of the saved sample project (below).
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

#include "../../tests/support/MemberCounts.h"
#include "../support/BenchAppThread.h"
#include "app/GraphicsSystem.h"
#include "app/SampleProject.h"
#include "catalogue/ComponentNumbering.h"
#include "dialogs/ExportEntries.h"
#include "export/ThreeJsScene.h"
#include "foundation/StartupFolder.h"
#include "lifting/LiftCheckRun.h"
#include "lifting/LiftReports.h"
#include "production/PlatformRequests.h"
#include "stair/Stair.h"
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
#include "../../tests/support/TempDir.h"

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
const fs::path& benchFolder() { return testsupport::programTempDir(); }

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

// The plan drawing of n storeys imported, its layers assigned by one item each as the layer
// setting panel does, a floor a storey with its range and base point.
bool importPlanDrawing(ObjectManager& objects, int storeys, std::string& error)
{
    const std::string path = planDrawing(storeys);
    if (path.empty()) {
        error = "the fixture drawing could not be written (python3-ezdxf)";
        return false;
    }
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
    if (const std::string missing = objects.recognitionPrerequisites(); !missing.empty()) {
        error = missing;
        return false;
    }
    return true;
}

void recognise(ObjectManager& objects)
{
    objects.runRecognitionStage();
    pumpUntil(objects, [&] { return !objects.busy; });
}

// The model settings panel's generation: settled results, the notation's records stored.
void generateModel(ObjectManager& objects)
{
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
}

// The prefabrication panel: the beams and columns cast in place, then precast, regenerated.
void makeFramePrecast(ObjectManager& objects)
{
    std::vector<std::shared_ptr<BaseObject>> frame;
    for (const auto& f : objects.currentBuilding().floors)
        for (const auto& c : f->getChildren())
            if (!c->isRemoved() && (dynamic_cast<Beam2*>(c.get()) || dynamic_cast<Column2*>(c.get())))
                frame.push_back(c);
    GUI_SetPrefab::assignPrefab(frame, false);
    GUI_SetPrefab::assignPrefab(frame, true);
    objects.regenerateDirtyObjects(true);
    pumpUntil(objects, [&] { return !objects.busy; });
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

    auto start = Clock::now();
    if (!importPlanDrawing(objects, storeys, error))
        return false;
    t.import = secondsSince(start);

    start = Clock::now();
    recognise(objects);
    t.recognition = secondsSince(start);

    start = Clock::now();
    generateModel(objects);
    t.generation = secondsSince(start);
    BuildingRecord& building = objects.currentBuilding();

    start = Clock::now();
    makeFramePrecast(objects);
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

// ---- the job step by step ---------------------------------------------------------------------
//
// A row a step, in the order the job takes them, through the calls the window's steps reach: the
// plan drawing's steps on 8 workers (the fixture's two storeys), then the start page's sample
// project (its building made by the program, with precast slab panels, walls with openings,
// beams, columns and a stair) opened, numbered, every output of the export dialog, the lifting
// checks and the production hand-over made from it, saved and opened again; those on the
// application thread alone, as the export dialog's and the project's own steps run when no
// workers are started. Each row runs the steps before it first, unmeasured, when they have not
// run yet (a filter may pick any row).

constexpr uint32_t kNumberedKinds[] = {0x100000, 0x200, 0x2000, 0x8000, 0x400};
// The features the numbering dialog compares members by.
constexpr uint32_t kNumberingDialogFeatures = 0x13357;

// Frames of the application thread until neither the program nor the model has work left.
void settleGraphics(GraphicsSystem& graphics)
{
    for (int quiet = 0, i = 0; quiet < 5 && i < 200000; ++i) {
        benchsupport::appThread().processIncoming();
        graphics.processIncoming();
        graphics.update(0.016f);
        graphics.lock().lock();
        graphics.flushOutgoing();
        graphics.lock().unlock();
        quiet = graphics.busy ? 0 : quiet + 1;
    }
}

struct JobSteps {
    GoOnAnswers answers;
    std::unique_ptr<ThreadPool> pool;
    std::unique_ptr<GraphicsSystem> graphics;
    fs::path out = benchFolder() / "steps";
    fs::path sample = out / "KVTASample.kvtx";
    fs::path saved = out / "job.kvtx";
    LiftCheckRun lifting;

    ObjectManager& objects() { return ObjectManager::getSingleton(); }
    BuildingRecord& building() { return objects().currentBuilding(); }
    std::shared_ptr<ExportDxfParm> options(int kind, const std::string& what)
    {
        const fs::path folder = out / what;
        fs::create_directories(folder);
        return exportOptions(building(), kind, folder.string());
    }
    void settle() { settleGraphics(*graphics); }
};

std::unique_ptr<JobSteps>& jobSteps()
{
    static std::unique_ptr<JobSteps> steps;
    return steps;
}

struct JobStep {
    const char* name;
    bool (*run)(JobSteps& job, std::string& error);
};

bool exportSheets(JobSteps& job, int kind, const char* what, std::string& error)
{
    if (exportMemberDrawings(job.building(), job.options(kind, what)) != 0) {
        error = std::string("the sheets did not start: ") + what;
        return false;
    }
    job.settle();
    return true;
}

const JobStep kJobSteps[] = {
    {"plan_open_drawing",
     [](JobSteps& job, std::string& error) {
         job.pool = std::make_unique<ThreadPool>(8);
         job.objects().reset();
         return importPlanDrawing(job.objects(), 2, error);
     }},
    {"plan_recognition",
     [](JobSteps& job, std::string&) {
         recognise(job.objects());
         return true;
     }},
    {"plan_generation",
     [](JobSteps& job, std::string&) {
         generateModel(job.objects());
         return true;
     }},
    {"plan_prefabrication",
     [](JobSteps& job, std::string&) {
         makeFramePrecast(job.objects());
         job.pool.reset();
         return true;
     }},
    {"sample_make",
     [](JobSteps& job, std::string& error) {
         const std::string gfc = KVTA_SOURCE_DIR "/resource/sample/KVTASample.gfc";
         return makeSampleProject(*job.graphics, gfc, job.sample.string(), error);
     }},
    {"sample_open",
     [](JobSteps& job, std::string& error) {
         job.graphics->startNewProject();
         if (!job.graphics->loadProject(job.sample.string(), kProjectOpen)) {
             error = "the sample did not open";
             return false;
         }
         job.settle();
         return true;
     }},
    {"numbering",
     [](JobSteps& job, std::string&) {
         ObjectManager& om = job.objects();
         for (uint32_t kind : kNumberedKinds) {
             ComponentNumbering store;
             store.collectAllFloors(kind, false);
             numberComponentsOfType(store, kind, om.numberingMode, om.numberingFlags | kNumberingDialogFeatures,
                                    ~uint64_t(0));
             om.autoNumber(kind, 1, &job.building());
         }
         job.settle();
         return true;
     }},
    {"sheets_slab_panels", [](JobSteps& job, std::string& error) { return exportSheets(job, 0, "slab", error); }},
    {"sheets_beams", [](JobSteps& job, std::string& error) { return exportSheets(job, 1, "beam", error); }},
    {"sheets_columns", [](JobSteps& job, std::string& error) { return exportSheets(job, 2, "column", error); }},
    {"sheets_walls", [](JobSteps& job, std::string& error) { return exportSheets(job, 3, "wall", error); }},
    {"sheets_stairs", [](JobSteps& job, std::string& error) { return exportSheets(job, 4, "stair", error); }},
    {"plans",
     [](JobSteps& job, std::string& error) {
         if (exportPlanDrawings(job.building(), job.options(0, "plans")) != 0) {
             error = "the plans did not start";
             return false;
         }
         job.settle();
         return true;
     }},
    {"workbooks",
     [](JobSteps& job, std::string& error) {
         for (int kind = 0; kind <= 4; ++kind) {
             const auto parm = job.options(kind, "books_" + std::to_string(kind));
             if (!exportExcelWorkbooksTo(*parm, parm->outputFolder, nullptr)) {
                 error = "the workbooks of kind " + std::to_string(kind) + " failed";
                 return false;
             }
         }
         return true;
     }},
    {"ifc",
     [](JobSteps& job, std::string& error) {
         auto ifc = std::make_shared<IFC_IO>();
         std::vector<int32_t> ids;
         for (const auto& f : job.building().floors)
             ids.push_back(static_cast<FloorLayer&>(*f).floorId);
         fs::create_directories(job.out);
         const std::string file = (job.out / "job.ifc").string();
         ifc->exportBuilding(std::u16string(file.begin(), file.end()), job.building(), ids);
         job.settle();
         if (!fs::exists(file))
             error = "no IFC file";
         return fs::exists(file);
     }},
    {"unitechnik",
     [](JobSteps& job, std::string& error) {
         if (exportSlabPanelCam(job.building(), job.options(0, "cam_slab")) != 0 ||
             exportWallCam(job.building(), job.options(3, "cam_wall")) != 0) {
             error = "the Unitechnik files were not written";
             return false;
         }
         job.settle();
         return true;
     }},
    {"web_scene",
     [](JobSteps& job, std::string& error) {
         fs::create_directories(job.out);
         const std::string text = writeThreeJsSceneText(job.building(), 1);
         if (writeFileReplacing((job.out / "building.json").string(), text, {}, false) != FileWriteStatus::Ok) {
             error = "the scene was not written";
             return false;
         }
         return true;
     }},
    {"lifting_checks",
     [](JobSteps& job, std::string& error) {
         const std::vector<std::shared_ptr<BaseObject>> selection = testsupport::liftingCheckSelection(job.building());
         if (job.lifting.run(selection, LiftCheckSettings::current()) == 0) {
             error = "no lifting check";
             return false;
         }
         LiftReportTemplates templates;
         templates.load(KVTA_SOURCE_DIR "/resource/docx");
         std::vector<const LiftCheckRow*> rows;
         for (const LiftCheckRow& row : job.lifting.rows)
             rows.push_back(&row);
         const fs::path folder = job.out / "lifting";
         fs::create_directories(folder);
         if (writeLiftReports(rows, folder.string(), templates).written == 0) {
             error = "no lifting report";
             return false;
         }
         return true;
     }},
    {"production_handover",
     [](JobSteps& job, std::string& error) {
         std::vector<FloorLayer*> floors;
         std::vector<int32_t> ids;
         for (const auto& f : job.building().floors) {
             floors.push_back(static_cast<FloorLayer*>(f.get()));
             ids.push_back(floors.back()->floorId);
         }
         ComponentNumbering numbering;
         numbering.collectComponents(ids, 0x100000, false);
         // The platform's side: every batch taken.
         const PlatformPost post = [](const std::string&, const std::string&, std::string& reply, long* status) {
             reply = R"({"code":0})";
             if (status)
                 *status = 200;
             return 0;
         };
         SpuUploadOptions upload;
         upload.projectId = "bench";
         SpuUploadReport report;
         if (uploadSlabComponents(numbering, floors, upload, report, post) != kUploadDone ||
             report.recordsAccepted == 0) {
             error = "the component list was not handed over";
             return false;
         }
         return true;
     }},
    {"save",
     [](JobSteps& job, std::string& error) {
         if (!job.graphics->writeProject(job.saved.string(), true, 0)) {
             error = "the project was not saved";
             return false;
         }
         return true;
     }},
    {"reopen",
     [](JobSteps& job, std::string& error) {
         job.graphics->startNewProject();
         if (!job.graphics->loadProject(job.saved.string(), kProjectOpen)) {
             error = "the saved project did not open";
             return false;
         }
         job.settle();
         return true;
     }},
};
constexpr size_t kJobStepCount = sizeof kJobSteps / sizeof kJobSteps[0];
size_t jobStepsDone = 0;

// The program's services without a window, in a start folder of the run's own (its settings and
// the project envelope's keys made there).
JobSteps& startJobSteps()
{
    std::unique_ptr<JobSteps>& steps = jobSteps();
    if (!steps) {
        (void)benchsupport::appThread();
        const fs::path start = benchFolder() / "start";
        fs::create_directories(start);
        setStartupFolderForTesting(start.string());
        steps = std::make_unique<JobSteps>();
        os::setMessageBoxBackend(&steps->answers);
        steps->graphics = std::make_unique<GraphicsSystem>();
        steps->graphics->createProjectServices();
        steps->graphics->startNewProject();
        fs::create_directories(steps->out);
        (void)planDrawing(2);  // the fixture's drawing written beforehand: the job reads it
        jobStepsDone = 0;
    }
    return *steps;
}

void finishJobSteps()
{
    std::unique_ptr<JobSteps>& steps = jobSteps();
    if (!steps)
        return;
    steps->pool.reset();
    steps->graphics.reset();
    os::setMessageBoxBackend(nullptr);
    steps.reset();
}

void BM_WholeJobStep(benchmark::State& state, size_t index)
{
    for (auto _ : state) {
        state.PauseTiming();
        // A step already taken (a second run of the rows) starts the job again.
        if (jobStepsDone > index)
            finishJobSteps();
        JobSteps& job = startJobSteps();
        std::string error;
        while (jobStepsDone < index) {
            if (!kJobSteps[jobStepsDone].run(job, error)) {
                state.SkipWithError((std::string(kJobSteps[jobStepsDone].name) + ": " + error).c_str());
                finishJobSteps();
                return;
            }
            ++jobStepsDone;
        }
        state.ResumeTiming();
        const bool done = kJobSteps[index].run(job, error);
        state.PauseTiming();
        ++jobStepsDone;
        if (!done)
            state.SkipWithError(error.c_str());
        if (!done || index + 1 == kJobStepCount)
            finishJobSteps();
        state.ResumeTiming();
    }
}

const bool kJobStepsRegistered = [] {
    for (size_t i = 0; i < kJobStepCount; ++i)
        benchmark::RegisterBenchmark((std::string("BM_WholeJobStep/") + kJobSteps[i].name).c_str(), BM_WholeJobStep, i)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->UseRealTime();
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
