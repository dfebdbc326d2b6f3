// The stair settings panel with 60 selected stairs of two flights each (120 flights), on the null
// renderer:
// - the refresh of the panel against reading the fields it shows once from the same records
//   (goal: at most 2 times, and at most 5 ms);
// - building the panel against loading its layout file (goal: at most 1.5 times).
#include <benchmark/benchmark.h>

#include <CEGUI/CEGUI.h>

#include <memory>
#include <string>
#include <vector>

#include "dialogs/GUI_StairSetting.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "stair/Stair.h"
#include "stair/subStairSetting.h"
#include "stair/subStairStair.h"
#include "ui/GUI_Console.h"
#include "ui/GUI_Main.h"
#include "vorn/cegui/GuiSystem.h"

namespace {

using namespace zel;

constexpr int kStairs = 60;

// Members are declared in the order they depend on each other. Destruction runs backwards, so the
// main GUI goes before the floor, the object manager and the console, and the GUI system goes
// last.
struct StairScene {
    StairScene()
    {
        // The GUI system has to come first, because the next lines use CEGUI's WindowManager
        // singleton to make the root window.
        system = std::make_unique<VORN::GuiSystem>(VORN::GuiBackend::createNull(), CEGUI::Sizef(1280, 1000));
        window = system->createWindow(CEGUI::Sizef(1280, 1000));
        root = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "root");
        // Relative sizes of 0 to 1 with no pixel offsets make the root cover the whole 1280 by
        // 1000 window.
        root->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
        window->context().setRootWindow(root);
        objects = std::make_unique<ObjectManager>();
        undo = std::make_unique<UndoStack>();
        floor = objects->currentBuilding().addFloor(1);
        floor->storeyHeight = 3.0f;
        main = std::make_unique<GUI_Main>(root, &console);
        SelectionSet selection;
        for (int i = 0; i < kStairs; ++i) {
            auto s = makeObject<Stair>();
            floor->addChild(s);
            // This is a local copy, so the new height reaches the stair only through applySetting,
            // and the flights are then regenerated from it.
            stairSetting setting = s->getSetting();
            // The heights cycle through 3.0, 3.001 and 3.002, so the selected stairs don't all
            // agree and the refresh meets differing values.
            setting.setTotalHeight(3.0f + 0.001f * float(i % 3));
            s->applySetting(setting);
            s->regenerateFromSetting();
            selection.objects.push_back(s);
        }
        selection.normalise();
        // The selection is in place before the panel is attached and shown, and before the flights
        // are collected below. collectSelectedFlights takes no argument, so it depends on this
        // state being set first.
        main->selection = selection;
        panel = main->stairSetting.get();
        panel->attach(root, main.get());
        panel->setVisible(true);
        flights = collectSelectedFlights();
    }
    std::unique_ptr<VORN::GuiSystem> system;
    VORN::GuiWindow* window = nullptr;
    CEGUI::Window* root = nullptr;
    GUI_Console console;
    std::unique_ptr<ObjectManager> objects;
    std::unique_ptr<UndoStack> undo;
    std::shared_ptr<FloorLayer> floor;
    std::unique_ptr<GUI_Main> main;
    // Collected once during setup and used only for the benchmark's counter. The field-reading
    // benchmark collects its own list in each iteration.
    std::vector<std::shared_ptr<subStairStair>> flights;
    // Not owned: it points into main->stairSetting and is valid only as long as main is.
    GUI_StairSetting* panel = nullptr;
};

// Built on the first call and shared by the benchmarks below. Each of them calls this before its
// timing loop, so the setup of 60 stairs isn't part of a measured iteration.
StairScene& stairScene()
{
    static StairScene instance;
    return instance;
}

void BM_StairPanelRefresh(benchmark::State& state)
{
    StairScene& s = stairScene();
    for (auto _ : state)
        s.panel->refresh();
    // Reported beside the time so that a reader can check the load: two flights for each of the 60
    // stairs should show 120.
    state.counters["flights"] = double(s.flights.size());
}
BENCHMARK(BM_StairPanelRefresh)->Unit(benchmark::kMillisecond);

// The floor: the selection collected and every shown field read once from every record.
void BM_ReadShownStairFieldsOnce(benchmark::State& state)
{
    StairScene& s = stairScene();
    for (auto _ : state) {
        // Collected inside the loop, so the baseline pays for gathering the flights as well as for
        // reading their fields.
        const auto flights = collectSelectedFlights();
        double sum = 0;
        for (const subStairSetting* r : flightSettingsOf(flights)) {
            const subStairSetting& f = *r;
            // The braces form a list of floats, so each entry is read and copied once per record.
            // A field added to the panel belongs here as well, or the refresh would be compared
            // with less reading than it does.
            for (float v : {f.mEditBoxKeyHoleSpace_edge, f.mEditBoxKeyHoleSpace_shaft, f.mEditBoxKeyHoleSpace_endpoint,
                            f.mEditBoxPlatformUperThickness, f.mEditBoxPlatformDownThickness, f.mEditBoxKeyHoleRadius,
                            f.mEditBoxKeyHoleRadius2, f.mEditBoxKeyHoleDepth1, f.getKeyHoleRadiusB(),
                            f.getKeyHoleRadius2B(), f.getKeyHoleDepth1B(), f.mEditBoxStairThickness,
                            f.getStepChamferUpperW(), f.getStepChamferUpperH(), f.getStepChamferDownR(),
                            f.mEditBoxNonSlipSpace_endpoint, f.mNonSlipEdgeSpace, f.mNonSlipShaftSpace,
                            f.mEditBoxNonSlipSpace_each, f.mEditBoxNonSlipWidth1, f.mEditBoxNonSlipWidth2,
                            f.mEditBoxNonSlipdepth, f.mTopHooping_EdgeSpace, f.mTopHooping_ShaftSpace,
                            f.mTopHooping_Radius, f.mTopHooping_Space, f.mTopLongitudinal_Radius,
                            f.mTopLongitudinal_SpaceMax, f.mBottomHooping_EdgeSpace, f.mBottomHooping_ShaftSpace,
                            f.mBottomHooping_Radius, f.mBottomHooping_Space, f.mBottomLongitudinal_Radius,
                            f.mBottomLongitudinal_SpaceMax, f.mFlightLongitudinal_TopEdgeSpace,
                            f.mFlightLongitudinal_TopRadius, f.mFlightLongitudinal_TopSpace,
                            f.mFlightLongitudinal_TopShaftSpace, f.mFlightHooping_Radius, f.mFlightHooping_Space,
                            f.mFlightLongitudinal_BottomEdgeSpace, f.mFlightLongitudinal_BottomRadius,
                            f.mFlightLongitudinal_BottomSpace, f.mFlightLongitudinal_BottomShaftSpace,
                            f.mLiftPointRebar_Radius, f.mLiftPoint_EdgeSpace, f.mLiftPoint_EachSpace,
                            f.mLiftPointRebar_EdgeSpace, f.mEditBoxStepHoleEdgeSpace, f.mEditBoxStepHoleRadius,
                            f.mEditBoxStepHoleRadius2, f.mEditBoxStepHoleDepth1, f.mEdgeRebar_TopRadius,
                            f.mEdgeRebar_BottomRadius, f.mKeyHoleRebar_Radius, f.mKeyHoleRebar_LenghtX,
                            f.mKeyHoleRebar_LenghtZ})
                sum += v;
            // The counts and types are added as numbers. For the two names only the length is
            // read, which touches the record without walking the characters.
            sum += double(f.getNonSlipCount() + f.mLiftPoint_EachCount + f.mKeyHoleRebar_Count + f.mStepHoleSpan +
                          f.mSideLiftPointType + f.mStepHoleArrangeType + f.mStepHole_M3Type + f.mKeyHoleType) +
                   double(f.mRingTypeName.size() + f.mSideRingTypeName.size());
        }
        // These values come from the stair settings reached through the same flights, not from the
        // flight records read above.
        for (const stairSetting* st : stairSettingsOf(flights))
            for (float v : {st->coverThickness, st->cutFlightSpan, st->height, st->length, st->width, st->shaftWidth,
                            st->shaftOffset, st->shaftGap, st->stairGapX, st->stairGapZ, st->topPlatformLength,
                            st->bottomPlatformLength, st->topPlatformLengthRevise, st->bottomPlatformLengthRevise,
                            st->platformSeatGap})
                sum += v;
        // The last shown values are asked of the flight objects themselves, so this loop needs the
        // flights and not their settings.
        for (const auto& f : flights)
            sum += f->getTopPlatformLength() + f->getBottomPlatformLength() + double(f->mouldName.size());
        // The sum has no meaning of its own. Handing it over here keeps the compiler from dropping
        // the reads as unused.
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadShownStairFieldsOnce)->Unit(benchmark::kMillisecond);

void BM_LoadStairLayout(benchmark::State& state)
{
    // Called only for its side effect: the WindowManager singleton fetched on the next line exists
    // once the scene has made the GUI system.
    stairScene();
    CEGUI::WindowManager& manager = CEGUI::WindowManager::getSingleton();
    for (auto _ : state) {
        // CEGUI's destroyWindow only moves the windows to the dead pool, and cleanDeadPool frees
        // them. Without the second call, dead windows would pile up from one iteration to the
        // next. Both steps are timed, as they are in the panel benchmark this is compared with.
        manager.destroyWindow(manager.loadLayoutFromFile(GUI_StairSetting::kLayout));
        manager.cleanDeadPool();
    }
}
BENCHMARK(BM_LoadStairLayout)->Unit(benchmark::kMillisecond);

void BM_BuildStairPanel(benchmark::State& state)
{
    stairScene();
    for (auto _ : state) {
        {
            // The inner block ends the panel's life before the pool is emptied, so windows
            // destroyed with the panel are freed in the same iteration. The measured time is
            // therefore building plus teardown.
            GUI_StairSetting panel;
            benchmark::DoNotOptimize(panel.rootWindow());
        }
        CEGUI::WindowManager::getSingleton().cleanDeadPool();
    }
}
BENCHMARK(BM_BuildStairPanel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
