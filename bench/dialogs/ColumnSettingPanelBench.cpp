// The column settings panel with 600 selected columns (300 on the ground floor, each with a column
// standing on it a floor above), on the null renderer:
// - one typed cover applied to every column with whole-object undo, against serialising the same
//   columns once (goal: at most 1.2 times), with the undo step's bytes per gesture;
// - a top-link change, which also records the stacked columns, against serialising both floors'
//   columns once;
// - the refresh of the panel with the 600 columns;
// - building the panel against loading its layout file (goal: at most 1.5 times).
#include <benchmark/benchmark.h>

#include <CEGUI/CEGUI.h>

#include <memory>
#include <string>
#include <vector>

#include "catalogue/PropertyLibrary.h"
#include "column/Column2.h"
#include "column/ColumnSetting2.h"
#include "column/ColumnSettingRules.h"
#include "dialogs/GUI_ColumnSetting.h"
#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "model/ObjectRecordText.h"
#include "model/UndoBase.h"
#include "model/UndoStack.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "ui/GUI_Console.h"
#include "ui/GUI_Main.h"
#include "vorn/cegui/GuiSystem.h"

namespace {

using namespace zel;

constexpr int kColumns = 300;

struct ColumnScene {
    ColumnScene()
    {
        system = std::make_unique<VORN::GuiSystem>(VORN::GuiBackend::createNull(), CEGUI::Sizef(1280, 1000));
        window = system->createWindow(CEGUI::Sizef(1280, 1000));
        root = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "root");
        root->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
        window->context().setRootWindow(root);
        objects = std::make_unique<ObjectManager>();
        undo = std::make_unique<UndoStack>();
        getPropertyLibrary(kPropertyColumnSection).getOrCreate("Z1");
        for (int f = 0; f < 2; ++f) {
            auto floor = objects->currentBuilding().addFloor(1);
            floor->storeyHeight = 3.0f;
            floor->search = std::make_shared<BPCSearch>();
            floors.push_back(floor);
        }
        main = std::make_unique<GUI_Main>(root, &console);
        SelectionSet selection;
        for (int f = 0; f < 2; ++f)
            for (int i = 0; i < kColumns; ++i) {
                auto c = makeObject<Column2>();
                floors[size_t(f)]->addChild(c);
                c->setPosition(VORN::Vector3(float(i % 20) * 2.0f, 0, float(i / 20) * 2.0f), false, false);
                MultiLine outline;
                SingleLine line;
                for (auto [x, z] : {std::pair{-0.3f, -0.3f}, {0.3f, -0.3f}, {0.3f, 0.3f}, {-0.3f, 0.3f}})
                    line.vertices.push_back(SingleLine::Vertex(VORN::Vector3(x, 0, z)));
                line.closed = true;
                outline.lines.push_back(line);
                c->setOutline(outline);
                auto result = floors[size_t(f)]->search->createResult(1);
                result->columnSettingName = "Z1";
                c->linkReference(result);
                c->setSixFlags(0);
                (f == 0 ? lower : upper).push_back(c);
                selection.objects.push_back(c);
            }
        selection.normalise();
        main->selection = selection;
        panel = main->columnSetting.get();
        panel->attach(root, main.get());
        panel->setVisible(true);
    }
    ~ColumnScene() { getPropertyLibrary(kPropertyColumnSection).clear(); }
    std::unique_ptr<VORN::GuiSystem> system;
    VORN::GuiWindow* window = nullptr;
    CEGUI::Window* root = nullptr;
    GUI_Console console;
    std::unique_ptr<ObjectManager> objects;
    std::unique_ptr<UndoStack> undo;
    std::vector<std::shared_ptr<FloorLayer>> floors;
    std::unique_ptr<GUI_Main> main;
    std::vector<std::shared_ptr<Column2>> lower, upper;
    GUI_ColumnSetting* panel = nullptr;
};

ColumnScene& columnScene()
{
    static ColumnScene instance;
    return instance;
}

// The bytes the group's records hold: the state texts of the columns they keep.
size_t undoTextBytes(const std::vector<std::shared_ptr<Column2>>& columns)
{
    size_t n = 0;
    for (const auto& c : columns)
        n += saveObjectToString(*c).size();
    return n;
}

void BM_ColumnCoverEditWithUndo(benchmark::State& state)
{
    ColumnScene& s = columnScene();
    std::vector<std::shared_ptr<Column2>> all = s.lower;
    all.insert(all.end(), s.upper.begin(), s.upper.end());
    bool flip = false;
    size_t records = 0;
    for (auto _ : state) {
        flip = !flip;
        const float cover = flip ? 0.025f : 0.02f;
        UndoBase* group = nullptr;
        applySettingToColumns(all, group,
                              [cover](ColumnSetting2& c) { return setColumnFloat(c, "mProtection_layer_thickness", cover); });
        state.PauseTiming();
        records = group ? group->children.size() + 1 : 0;
        for (const auto& c : all)
            c->setSixFlags(0);
        s.undo->clear();
        state.ResumeTiming();
    }
    state.counters["undo_records"] = double(records);
    state.counters["undo_bytes_per_gesture"] = double(undoTextBytes(all));
}
BENCHMARK(BM_ColumnCoverEditWithUndo)->Unit(benchmark::kMillisecond);

// The floor: every column of the gesture saved once.
void BM_SerialiseColumnsOnce(benchmark::State& state)
{
    ColumnScene& s = columnScene();
    for (auto _ : state) {
        size_t n = 0;
        for (const auto& list : {&s.lower, &s.upper})
            for (const auto& c : *list)
                n += saveObjectToString(*c).size();
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_SerialiseColumnsOnce)->Unit(benchmark::kMillisecond);

// A top-link change of the 300 lower columns: each also records the column standing on it.
void BM_ColumnTopLinkEditWithUndo(benchmark::State& state)
{
    ColumnScene& s = columnScene();
    bool flip = false;
    size_t records = 0;
    for (auto _ : state) {
        flip = !flip;
        const int32_t link = flip ? 2 : 1;
        UndoBase* group = nullptr;
        applySettingToColumns(s.lower, group, [link](ColumnSetting2& c) { return setColumnLinkTopAndBottomType(c, link); });
        state.PauseTiming();
        records = group ? group->children.size() + 1 : 0;
        for (const auto& list : {&s.lower, &s.upper})
            for (const auto& c : *list)
                c->setSixFlags(0);
        s.undo->clear();
        state.ResumeTiming();
    }
    state.counters["undo_records"] = double(records);
}
BENCHMARK(BM_ColumnTopLinkEditWithUndo)->Unit(benchmark::kMillisecond);

void BM_ColumnPanelRefresh(benchmark::State& state)
{
    ColumnScene& s = columnScene();
    for (auto _ : state)
        s.panel->refresh();
}
BENCHMARK(BM_ColumnPanelRefresh)->Unit(benchmark::kMillisecond);

void BM_LoadColumnLayout(benchmark::State& state)
{
    columnScene();
    CEGUI::WindowManager& manager = CEGUI::WindowManager::getSingleton();
    for (auto _ : state) {
        manager.destroyWindow(manager.loadLayoutFromFile(GUI_ColumnSetting::kLayout));
        manager.cleanDeadPool();
    }
}
BENCHMARK(BM_LoadColumnLayout)->Unit(benchmark::kMillisecond);

void BM_BuildColumnPanel(benchmark::State& state)
{
    columnScene();
    for (auto _ : state) {
        {
            GUI_ColumnSetting panel;
            benchmark::DoNotOptimize(panel.rootWindow());
        }
        CEGUI::WindowManager::getSingleton().cleanDeadPool();
    }
}
BENCHMARK(BM_BuildColumnPanel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
