// The wall settings panel on the null renderer, over one floor (40 walls, 400 parts) and a whole
// building (1,200 walls, 12,000 parts):
// - the refresh against its floor: building the record references and reading every shown field
//   once (BM_WallReadShownFields) plus writing the same widget states with no model read
//   (BM_WallWriteWidgetStates); goal: at most 1.5 times their sum, 5 ms and 50 ms;
// - building the panel against loading its layout file (goal: at most 1.5 times).
#include <benchmark/benchmark.h>

#include <CEGUI/CEGUI.h>

#include <memory>
#include <vector>

#include "dialogs/GUI_WallSetting.h"
#include "dialogs/WallSettingAccess.h"
#include "dialogs/WallSettingWindows.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "ui/FieldValueDisplay.h"
#include "vorn/cegui/GuiSystem.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/WallSettingFields.h"
#include "wallpart/subwall_beam.h"
#include "wallpart/subwall_beamSetting2.h"
#include "wallpart/subwall_endpoint.h"
#include "wallpart/subwall_endpointSetting2.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_flatHoopSetting.h"
#include "wallpart/subwall_flatSetting2.h"
#include "wallpart/subwall_linkSetting2.h"
#include "wallpart/subwall_mainSetting.h"
#include "wallpart/subwall_outsideSetting2.h"

namespace {

using namespace zel;

// Holds both selections side by side, so one scene serves the 40 and the 1,200 wall runs. The
// panel gets a selection passed in at each refresh, which is why no main GUI is set up here.
struct WallPanelScene {
    WallPanelScene()
    {
        system = std::make_unique<VORN::GuiSystem>(VORN::GuiBackend::createNull(), CEGUI::Sizef(1280, 1000));
        window = system->createWindow(CEGUI::Sizef(1280, 1000));
        objects = std::make_unique<ObjectManager>();
        undo = std::make_unique<UndoStack>();
        panel = std::make_unique<GUI_WallSetting>();
        floor = makeSelection(40);
        building = makeSelection(1200);
    }

    // Walls of ten parts each, the bodies' flat records differing from wall to wall.
    SelectedObjects makeSelection(int wallCount)
    {
        SelectedObjects selection;
        for (int w = 0; w < wallCount; ++w) {
            auto wall = makeObject<Wall_prefab3D>();
            wall->size = {6.0f, 2.9f, 0.2f};
            // Cycles through 0.02, 0.021 and 0.022 from wall to wall, so the main settings of a
            // selection don't all agree. The setting is used straight after makeObject, so a new
            // wall must already have one.
            wall->mainSetting->protection_Layer_Thickness = 0.02f + 0.001f * float(w % 3);
            for (int i = 0; i < 10; ++i) {
                std::shared_ptr<subwall_base> part;
                // Parts 0 and 5 are end members, and the other eight are flat bodies.
                if (i % 5 == 0)
                    part = makeObject<subwall_endpoint>();
                else {
                    auto flat = makeObject<subwall_flat>();
                    // The offset depends on i alone: 0.001 for part 1 up to 0.009 for part 9.
                    // Bodies therefore differ within a wall, and the same eight offsets come back
                    // in the next one.
                    flat->flatSetting->verticalRebarSpace_Bold += 0.001f * float(i);
                    part = flat;
                }
                wall->addChild(part);
                // Each part gets a segment of its own, 0.6 wide, so ten of them make up the wall's
                // length of 6.0. The segment stores a plain pointer to the part.
                wall->segments.push_back(std::make_unique<WallSegment>(wall.get(), 0.6f));
                wall->segments.back()->parts.push_back(part.get());
                part->setPositionPlain(VORN::Vector3(0.6f * float(i), 0, 0));
                part->setSize(VORN::Vector3(0.6f, 2.8f, 0.2f));
            }
            walls.push_back(wall);
            selection.push_back(wall);
        }
        return selection;
    }
    // Any count other than 40 returns the building, so the benchmark arguments have to stay at 40
    // and 1200 for the figures to mean what they say.
    const SelectedObjects& selection(int64_t walls) const { return walls == 40 ? floor : building; }

    std::unique_ptr<VORN::GuiSystem> system;
    VORN::GuiWindow* window = nullptr;
    std::unique_ptr<ObjectManager> objects;
    std::unique_ptr<UndoStack> undo;
    std::unique_ptr<GUI_WallSetting> panel;
    // Walls of both selections, 1,240 in all, held by shared pointer for as long as the scene
    // lives.
    std::vector<std::shared_ptr<Wall_prefab3D>> walls;
    SelectedObjects floor, building;
};

// Built on first use and then shared. The benchmarks call it before their loops, which keeps the
// making of 12,400 parts out of the timing.
WallPanelScene& wallPanelScene()
{
    static WallPanelScene scene;
    return scene;
}

void BM_WallRefresh(benchmark::State& state)
{
    WallPanelScene& s = wallPanelScene();
    const SelectedObjects& selection = s.selection(state.range(0));
    for (auto _ : state)
        s.panel->refreshFrom(selection);
}

// Every field of the seven tables read once over the selection's references.
template <class Record>
float readEveryField(const WallSettingFieldTable<Record>& table, const std::vector<WallSettingRefs>& refs)
{
    // Each table row makes its own readSetting pass over the references, so the cost grows with
    // rows times references. The pointer to member is copied into the lambda, and the sum only
    // serves to keep the reads alive.
    float sum = 0.0f;
    for (const auto& row : table.floats)
        sum += readSetting<Record>(refs, [member = row.member](const Record& r) { return r.*member; }).value;
    for (const auto& row : table.ints)
        sum += float(readSetting<Record>(refs, [member = row.member](const Record& r) { return r.*member; }).value);
    for (const auto& row : table.flags)
        sum += float(readSetting<Record>(refs, [member = row.member](const Record& r) { return r.*member; }).value);
    return sum;
}

void BM_WallReadShownFields(benchmark::State& state)
{
    WallPanelScene& s = wallPanelScene();
    const SelectedObjects& selection = s.selection(state.range(0));
    for (auto _ : state) {
        // The two sets are used only for their sizes, but collecting them is part of the baseline,
        // so it's done in each iteration.
        const WallSet walls = collectSelectedWalls(selection);
        const WallPartSet parts = collectSelectedWallParts(selection);
        // The references are rebuilt each time as well. The seven table reads below then share
        // this one list.
        const std::vector<WallSettingRefs> refs = buildWallSettingRefs(selection);
        float sum = readEveryField(mainSettingFields(), refs) + readEveryField(hoopSettingFields(), refs) +
                    readEveryField(flatSettingFields(), refs) + readEveryField(endpointSettingFields(), refs) +
                    readEveryField(wallBeamSettingFields(), refs) + readEveryField(linkSettingFields(), refs) +
                    readEveryField(outsideSettingFields(), refs);
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(walls.size() + parts.size());
    }
}

// The widget states of a refresh written straight into every shown window.
void BM_WallWriteWidgetStates(benchmark::State& state)
{
    WallPanelScene& s = wallPanelScene();
    for (auto _ : state)
        for (const WallSettingWindow& row : wallSettingWindows()) {
            // The lookup by content and name is timed together with the write.
            CEGUI::Window* w = s.panel->widget(row.content, row.name);
            switch (row.kind) {
            case WallWindowKind::Edit: setGatedFloatText(w, {2, 0.02f, true}, 1000.0f, 0); break;
            case WallWindowKind::Check: setGatedCheck(w, {2, true, true}); break;
            case WallWindowKind::Combo: setGatedComboIndex(w, {2, 0, true}); break;
            case WallWindowKind::Radio: {
                // The setter takes a group of buttons, so each radio button is passed as a group
                // of one, with index 0 chosen.
                CEGUI::Window* const buttons[] = {w};
                setGatedRadioGroup(buttons, {2, 0, true});
                break;
            }
            // Windows of the remaining kinds have no state written here, although their lookup
            // above is still counted.
            default: break;
            }
        }
}

void BM_WallPanelBuild(benchmark::State& state)
{
    // Makes sure the GUI system exists before a second panel is built; the scene's own panel stays
    // alive meanwhile.
    wallPanelScene();
    for (auto _ : state) {
        {
            // The panel must be gone before cleanDeadPool runs, hence the inner block. Teardown is
            // thus timed here, just as the layout benchmark times destroyWindow and the emptying
            // of the pool.
            GUI_WallSetting panel;
            benchmark::DoNotOptimize(panel.rootWindow());
        }
        CEGUI::WindowManager::getSingleton().cleanDeadPool();
    }
}

void BM_WallLayoutLoad(benchmark::State& state)
{
    wallPanelScene();
    CEGUI::WindowManager& manager = CEGUI::WindowManager::getSingleton();
    for (auto _ : state) {
        CEGUI::Window* top = manager.loadLayoutFromFile(GUI_WallSetting::kLayout);
        manager.destroyWindow(top);
        manager.cleanDeadPool();
    }
}

}  // namespace

BENCHMARK(BM_WallRefresh)->Arg(40)->Arg(1200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WallReadShownFields)->Arg(40)->Arg(1200)->Unit(benchmark::kMillisecond);
// Takes no argument because the work depends on the window table and not on the number of walls.
// The same figure is added to the read time of either selection when the refresh is judged.
BENCHMARK(BM_WallWriteWidgetStates)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WallPanelBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WallLayoutLoad)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
