// The beam settings panel with 1,800 selected beams of 300 plan notations, on the null renderer:
// - the refresh against its floor, reading the shown values of every beam into an array and
//   writing each widget once (goal: at most 1.2 times that, and 16 ms);
// - one typed value applied to every beam (regeneration excluded) against copying and comparing
//   the 1,800 records (goal: 30 ms for the panel's share), with the undo step's memory;
// - building the beam settings and beam height panels against loading their layout files
//   (goal: at most 1.5 times).
#include <benchmark/benchmark.h>

#include <CEGUI/CEGUI.h>

#include <memory>
#include <string>
#include <vector>

#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "beam/beamSettingFields.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "dialogs/GUI_BeamHeight.h"
#include "dialogs/GUI_BeamSetting.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "model/UndoBase.h"
#include "model/UndoStack.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "ui/GUI_Console.h"
#include "ui/GUI_Main.h"
#include "vorn/cegui/GuiSystem.h"

namespace {

using namespace zel;

// Measures the beam settings panel on one lazily built scene, in which 1,800 beams share 300
// section names, six beams to a name. The refresh, the value edit and their baselines work on that
// scene's beams and panel, while the two layout benchmarks need it only for a running CEGUI
// system. The edit benchmark leaves its last value in the beams' records, so the benchmarks after
// it see changed settings.
constexpr int kBeams = 1800;
constexpr int kPlanNotations = 300;

// The order of construction matters: the GUI system comes first because the CEGUI window manager
// is used right after it, and the sections exist before the beams that name them. Members are
// destroyed in reverse order, so the panels and beams go before the object manager, and the GUI
// system goes last.
struct Scene {
    Scene()
    {
        system = std::make_unique<VORN::GuiSystem>(VORN::GuiBackend::createNull(), CEGUI::Sizef(1280, 1000));
        window = system->createWindow(CEGUI::Sizef(1280, 1000));
        root = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "root");
        root->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
        window->context().setRootWindow(root);
        objects = std::make_unique<ObjectManager>();
        undo = std::make_unique<UndoStack>();
        floor = objects->currentBuilding().addFloor(1);
        floor->storeyHeight = 3.0f;
        // The loop below creates its results through this search, so it must not be null.
        if (!floor->search)
            floor->search = std::make_shared<BPCSearch>();
        for (int i = 0; i < kPlanNotations; ++i) {
            auto type = std::dynamic_pointer_cast<Beam2D_Data>(
                getPropertyLibrary(kPropertyBeamSection).getOrCreate("KL" + std::to_string(i)));
            type->width = 0.3f;
            type->height = 0.6f;
            type->rebarRadius_Top = type->rebarRadius_Bottom = 0.011f;
            type->rebarCount_Top = type->rebarCount_Bottom = 4;
            type->rebarRadius_Hoop = 0.004f;
            type->rebarCount_HoopLimb = 2;
            // Even sections get four twist bars and odd ones none, so the selection mixes both
            // values and its beams do not all agree.
            type->isTwistMatchTwist = i % 2 == 0;
            type->rebarCount_Twist = i % 2 == 0 ? 4 : 0;
        }
        main = std::make_unique<GUI_Main>(root, &console);
        SelectionSet selection;
        for (int i = 0; i < kBeams; ++i) {
            auto r = floor->search->createResult(3);
            // Outlines are 0.3 wide, like the sections, and start 0.5 apart: beam 0 covers z 0 to
            // 0.3 and beam 1 covers 0.5 to 0.8, so none overlap.
            const float z = float(i) * 0.5f;
            for (const VORN::Vector3& p : {VORN::Vector3(0, 0, z), VORN::Vector3(6, 0, z), VORN::Vector3(6, 0, z + 0.3f),
                                           VORN::Vector3(0, 0, z + 0.3f)})
                r->recognisedOutline.push_back(p);
            r->beamSettingName = "KL" + std::to_string(i % kPlanNotations);
            r->prefab = r->prefabEnabled = true;
            // The result has to be complete here, with outline, section name and flags, since the
            // beam is made from it.
            auto beam = floor->makeBeamFromResult(r);
            beams.push_back(beam);
            selection.objects.push_back(beam);
        }
        selection.normalise();
        // The selection is handed over before the panel is attached and shown, so the panel never
        // appears without its beams.
        main->selection = selection;
        panel = main->beamSetting.get();
        panel->attach(root, main.get());
        panel->setVisible(true);
    }
    std::unique_ptr<VORN::GuiSystem> system;
    VORN::GuiWindow* window = nullptr;
    CEGUI::Window* root = nullptr;
    // main is given this object's address, so it is declared earlier and outlives main.
    GUI_Console console;
    std::unique_ptr<ObjectManager> objects;
    std::unique_ptr<UndoStack> undo;
    std::shared_ptr<FloorLayer> floor;
    std::unique_ptr<GUI_Main> main;
    std::vector<std::shared_ptr<Beam2>> beams;
    // Borrowed from main, which owns the panel; valid only while main lives.
    GUI_BeamSetting* panel = nullptr;
};

// The library calls a benchmark function several times while it settles the iteration count. A
// static scene is built once, on the first call and before that benchmark's timed loop starts.
Scene& scene()
{
    static Scene instance;
    return instance;
}

void BM_RefreshPanel(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state)
        s.panel->refresh();
}
BENCHMARK(BM_RefreshPanel)->Unit(benchmark::kMillisecond);

// The floor: every shown record value of every beam read into an array, each widget written once.
void BM_ReadValuesAndWriteWidgets(benchmark::State& state)
{
    Scene& s = scene();
    const auto fields = beamSettingFields();
    // Allocated before timing and filled beam by beam: field f of beam b lies at b * fields.size()
    // + f.
    std::vector<double> values(fields.size() * s.beams.size());
    for (auto _ : state) {
        size_t k = 0;
        for (const auto& beam : s.beams)
            for (const BeamSettingField& field : fields)
                values[k++] = beamSettingFieldValue(*beam->setting, field);
        // The first fields.size() entries are the first beam's values, so the widgets show that
        // beam. The number is scaled by 1000 and cut to an integer: 0.6 stored as a float is
        // written as 600.
        for (size_t i = 0; i < fields.size(); ++i)
            if (CEGUI::Window* w = s.panel->widget(fields[i].widget))
                w->setText(std::to_string(int(values[i] * 1000)));
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(BM_ReadValuesAndWriteWidgets)->Unit(benchmark::kMillisecond);

void BM_ApplyTypedValue(benchmark::State& state)
{
    Scene& s = scene();
    const BeamSettingField& field = *findBeamSettingField("mProtection_Layer_Thickness");
    bool flip = false;
    size_t undoBytes = 0;
    for (auto _ : state) {
        // Alternating between 0.025 and 0.02 makes each iteration a real change; one repeated
        // value would find the records already equal from the second iteration on.
        flip = !flip;
        UndoBase* group = nullptr;
        applySettingToBeams(s.beams, field, flip ? 0.025 : 0.02, 0, group);
        state.PauseTiming();
        // Holds a count of records, not bytes: the group's children plus the group itself, or 0
        // when no group was made. With 1,800 children it is 1,801. It is read before the stack is
        // cleared.
        undoBytes = group ? group->children.size() + 1 : 0;
        // Regeneration is not the panel's share: the raised requests are dropped.
        for (const auto& beam : s.beams)
            beam->markAllStepsDirty();
        // Cleared while the timer is paused, so steps do not pile up over the iterations and their
        // release is not counted.
        s.undo->clear();
        state.ResumeTiming();
    }
    state.counters["undo_records"] = double(undoBytes);
    // The size of the record itself; heap memory held by its members is not included.
    state.counters["record_bytes"] = double(sizeof(beamSetting2));
}
BENCHMARK(BM_ApplyTypedValue)->Unit(benchmark::kMillisecond);

void BM_CopyAndCompareRecords(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state) {
        int changed = 0;
        for (const auto& beam : s.beams) {
            beamSetting2 copy = *beam->setting;
            // The small change gives the comparison a difference to find, and it is made on the
            // copy, so the beams keep their settings.
            copy.mProtection_Layer_Thickness += 0.001f;
            changed += Beam2::compareSettings(copy, *beam->setting).cover ? 1 : 0;
        }
        benchmark::DoNotOptimize(changed);
    }
}
BENCHMARK(BM_CopyAndCompareRecords)->Unit(benchmark::kMillisecond);

void BM_LoadPanelLayouts(benchmark::State& state)
{
    scene();
    CEGUI::WindowManager& manager = CEGUI::WindowManager::getSingleton();
    for (auto _ : state) {
        for (const char* layout : {GUI_BeamSetting::kLayout, GUI_BeamHeight::kLayout})
            manager.destroyWindow(manager.loadLayoutFromFile(layout));
        // Destroyed CEGUI windows wait in a dead pool until it is cleaned. Cleaning it each time
        // stops them from piling up and puts the cost of freeing them in the measurement, as in
        // the panel benchmark below.
        manager.cleanDeadPool();
    }
}
BENCHMARK(BM_LoadPanelLayouts)->Unit(benchmark::kMillisecond);

void BM_BuildPanels(benchmark::State& state)
{
    scene();
    for (auto _ : state) {
        {
            GUI_BeamSetting settings;
            GUI_BeamHeight height;
            // Both panels are destroyed at the end of this block, so their windows are already
            // released when the pool is cleaned.
            benchmark::DoNotOptimize(settings.rootWindow());
        }
        CEGUI::WindowManager::getSingleton().cleanDeadPool();
    }
}
BENCHMARK(BM_BuildPanels)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
