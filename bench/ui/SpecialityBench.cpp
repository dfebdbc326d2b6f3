// The speciality strip's rebuild over a selection of 55,000 objects (beams, columns, slab
// regions with four panels each, wall parts) in work phase 2: categories counted through the
// four switches and the category table, rows written, against one plain loop counting the same
// objects by type flag.
#include <benchmark/benchmark.h>

#include <CEGUI/CEGUI.h>

#include <map>
#include <memory>
#include <vector>

#include "app/GraphicsSystem.h"
#include "floor/FloorLayer.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "ui/GUI_Console.h"
#include "ui/GUI_Main.h"
#include "ui/GUI_SelectionProperty.h"
#include "ui/GUI_Speciality.h"
#include "ui/TreeView_Container.h"
#include "vorn/cegui/GuiSystem.h"

using namespace zel;

namespace {

// A selectable object whose type flag is given at construction. getTypeFlag() returns a reference,
// so the flag has to be a member that lives as long as the object. Both collision updates only
// clear their dirty flag, so no geometry is computed for these members.
class SpecialityBenchMember : public BaseObject {
public:
    explicit SpecialityBenchMember(uint32_t type) : type(type) {}
    const uint32_t& getTypeFlag() const override { return type; }
    void updateCollisionData() override { dirtyFlags[0] = 0; }
    void updateCollisionDataEx() override { dirtyFlags[1] = 0; }
    uint32_t type;
};

struct SpecialityRig {
    SpecialityRig()
    {
        // The GUI system is created before anything else, because the WindowManager singleton and
        // the windows made below depend on it.
        gui = std::make_unique<VORN::GuiSystem>(VORN::GuiBackend::createNull(), CEGUI::Sizef(1280, 720));
        window = gui->createWindow(CEGUI::Sizef(1280, 720));
        root = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "root");
        window->context().setRootWindow(root);
        graphics.workPhase = 2;
        auto floor = objects.currentBuilding().addFloor(1);
        main = std::make_unique<GUI_Main>(root, &console);
        main->selectionProperty->setVisible(true);
        // The index cycles through these flags, so 55,000 objects give 13,750 of each. The 0x80000
        // members also get four children each, another 55,000 objects that hang in the tree but
        // are not in the selection.
        const uint32_t kinds[] = {0x200, 0x2000, 0x80000, 0x1000};
        for (int i = 0; held.size() < 55000; ++i) {
            auto member = makeObject<SpecialityBenchMember>(kinds[i % 4]);
            // Steps of 3 and 5 share no factor with the 4 kinds, so each kind contains members
            // with layerColours 0 and 1, and members with and without a name.
            member->layerColours = uint8_t(i % 3 != 0);
            if (i % 5 == 0)
                member->name = "M" + std::to_string(i);
            if (member->type == 0x80000)
                for (int p = 0; p < 4; ++p)
                    member->addChild(makeObject<SpecialityBenchMember>(0x100000));
            floor->addChild(member);
            held.push_back(member);
        }
        main->selection.objects = held;
        strip = main->speciality.get();
    }
    GraphicsSystem graphics;
    ObjectManager objects;
    UndoStack undo;
    GUI_Console console;
    std::unique_ptr<VORN::GuiSystem> gui;
    VORN::GuiWindow* window = nullptr;
    CEGUI::Window* root = nullptr;
    std::unique_ptr<GUI_Main> main;
    GUI_Speciality* strip = nullptr;
    std::vector<std::shared_ptr<BaseObject>> held;
};

SpecialityRig& rig()
{
    // Built on the first call and deliberately never deleted, so both benchmarks share one
    // selection and no GUI teardown runs at exit.
    static SpecialityRig* r = new SpecialityRig();
    return *r;
}

void BM_SpecialityRebuild(benchmark::State& state)
{
    // Fetched before the loop, so building the rig is not timed.
    SpecialityRig& r = rig();
    for (auto _ : state)
        r.strip->rebuild(true);
    state.counters["rows"] = double(r.strip->list()->items.size());
}
BENCHMARK(BM_SpecialityRebuild)->Unit(benchmark::kMillisecond);

void BM_CountingLoop(benchmark::State& state)
{
    SpecialityRig& r = rig();
    size_t kinds = 0;
    for (auto _ : state) {
        // The copy is inside the timed loop, so the baseline also pays for 55,000 shared pointer
        // copies.
        std::vector<std::shared_ptr<BaseObject>> copy = r.main->selection.objects;
        std::map<uint32_t, int64_t> counts;
        for (const auto& object : copy)
            if (object && !object->isRemoved())
                ++counts[object->getTypeFlag()];
        // The selection holds four type flags, so this is at most 4; the panels are children and
        // are not visited.
        kinds = counts.size();
        benchmark::DoNotOptimize(kinds);
    }
    state.counters["kinds"] = double(kinds);
}
BENCHMARK(BM_CountingLoop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
