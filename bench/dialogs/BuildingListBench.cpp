// The building and floor list rebuilt for a tower of 30 floors with 5,400 members (180 named
// beams a floor, in shuffled order). The members' order: sorting each floor with its keys found
// once (BM_KeyedMemberSort) against the comparator that finds the floor, the numbering area and
// both qualified names at every comparison (BM_LiteralMemberSort): at least 5 times faster. The
// whole rebuild (BM_BuildingListRebuild) against filling the same tree with the 5,400 items
// already sorted (BM_InsertPresortedItems): at most 2 times slower.
#include <benchmark/benchmark.h>

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "beam/Beam2.h"
#include "dialogs/GUI_BuildingList.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "ui/TreeView_Container.h"
#include "ui/TreeView_Item.h"
#include "vorn/cegui/GuiSystem.h"

namespace {

using namespace zel;

// Compares ways of ordering and listing 30 floors of 180 beams, 5,400 in all, on one tower shared
// by the benchmarks. The sort benchmarks gather each floor's beams anew and order them with the
// literal comparator or with sortListedMembers. The tree benchmarks both work on the list's own
// floor tree: one through refresh, the other by hand from texts sorted when the tower was built.
constexpr int kFloors = 30;
constexpr int kPerFloor = 180;

struct Tower {
    Tower()
    {
        system = std::make_unique<VORN::GuiSystem>(VORN::GuiBackend::createNull(), CEGUI::Sizef(1200, 800));
        window = system->createWindow(CEGUI::Sizef(1200, 800));
        objects = std::make_unique<ObjectManager>();
        objects->workPhase = [] { return 2; };
        std::mt19937 rng(82);
        for (int f = 0; f < kFloors; ++f) {
            auto floor = objects->currentBuilding().addFloor(1);
            std::vector<std::string> names;
            for (int i = 0; i < kPerFloor; ++i)
                names.push_back((i % 3 == 0 ? "KL" : "L") + std::to_string(i + 1) + (i % 7 == 0 ? "a" : ""));
            // The generator runs on from floor to floor, so the floors hold the same names in
            // different orders.
            std::shuffle(names.begin(), names.end(), rng);
            for (const std::string& name : names) {
                auto beam = makeObject<Beam2>();
                beam->name = name;
                beam->layerColours = 1;
                floor->addChild(beam);
                members.push_back(beam);
            }
            // A raw pointer: the local shared pointer ends with this pass, so the floor lives on
            // through the building, which objects holds.
            floors.push_back(static_cast<FloorLayer*>(floor.get()));
        }
        list = std::make_unique<GUI_BuildingList>();
        list->buildContents();
        list->visible = true;
        // The sorted texts per floor, for the pre-sorted fill.
        for (FloorLayer* floor : floors) {
            std::vector<BaseObject*> beams = membersOf(*floor);
            // Returns the texts in list order and also sorts the vector in place. Pushed in floor
            // order, so sorted[k] belongs to floors[k].
            sorted.push_back(sortListedMembers(*floor, beams));
        }
    }
    // Returns a new vector in child order, so sorting it leaves the floor untouched and the next
    // iteration starts from shuffled beams again. Both sort benchmarks pay for this gathering.
    static std::vector<BaseObject*> membersOf(FloorLayer& floor)
    {
        std::vector<BaseObject*> out;
        for (Beam2* beam : floor.childrenOfType<Beam2>())
            out.push_back(beam);
        return out;
    }

    std::unique_ptr<VORN::GuiSystem> system;
    VORN::GuiWindow* window = nullptr;
    std::unique_ptr<ObjectManager> objects;
    std::vector<std::shared_ptr<Beam2>> members;
    std::vector<FloorLayer*> floors;
    std::unique_ptr<GUI_BuildingList> list;
    std::vector<std::vector<std::string>> sorted;
};

Tower& tower()
{
    static Tower instance;
    return instance;
}

void BM_LiteralMemberSort(benchmark::State& state)
{
    Tower& t = tower();
    for (auto _ : state)
        for (FloorLayer* floor : t.floors) {
            std::vector<BaseObject*> beams = Tower::membersOf(*floor);
            // Beams that compare equal keep their child order, which makes the result unique and
            // lets the keyed sort be checked against it.
            std::stable_sort(beams.begin(), beams.end(), compareListedMembers);
            benchmark::DoNotOptimize(beams.data());
        }
}
BENCHMARK(BM_LiteralMemberSort)->Unit(benchmark::kMillisecond);

void BM_KeyedMemberSort(benchmark::State& state)
{
    Tower& t = tower();
    // The same order as the literal comparator.
    for (FloorLayer* floor : t.floors) {
        std::vector<BaseObject*> a = Tower::membersOf(*floor), b = a;
        std::stable_sort(a.begin(), a.end(), compareListedMembers);
        sortListedMembers(*floor, b);
        // Compares pointers, not names, so beams that tie must also come out in the same order.
        if (a != b) {
            // Marks only this benchmark as failed and returns before its timed loop; the others
            // still run.
            state.SkipWithError("the keyed order differs from the literal one");
            return;
        }
    }
    for (auto _ : state)
        for (FloorLayer* floor : t.floors) {
            std::vector<BaseObject*> beams = Tower::membersOf(*floor);
            // The time includes making the returned texts, which the literal sort does not
            // produce.
            benchmark::DoNotOptimize(sortListedMembers(*floor, beams));
        }
}
BENCHMARK(BM_KeyedMemberSort)->Unit(benchmark::kMillisecond);

void BM_BuildingListRebuild(benchmark::State& state)
{
    Tower& t = tower();
    for (auto _ : state) {
        t.list->refresh();
        benchmark::DoNotOptimize(t.list->floorList()->items.size());
    }
    // Read after the loop, from the tree left by the last refresh.
    state.counters["items"] = double(t.list->floorList()->items.size());
}
BENCHMARK(BM_BuildingListRebuild)->Unit(benchmark::kMillisecond);

void BM_InsertPresortedItems(benchmark::State& state)
{
    Tower& t = tower();
    // The list's own tree, so this benchmark replaces what refresh put there and leaves its
    // hand-made rows behind.
    TreeView_Container& tree = *t.list->floorList();
    for (auto _ : state) {
        tree.clear();
        // Walks from the last floor to the first. The test comes before the decrement, so k runs
        // from 29 to 0 and the unsigned index is never used after wrapping.
        for (size_t k = t.floors.size(); k-- > 0;) {
            TreeView_Item* floorItem = tree.addItem();
            floorItem->setText(t.floors[k]->floorRangeText() + "F (3D)");
            floorItem->setUserData(int64_t(k));
            floorItem->setTextColour("FF000000");
            TreeView_Item* kindItem = floorItem->addChild();
            kindItem->setText("梁");
            kindItem->setUserData(1);
            kindItem->setTextColour("FF000000");
            // Restarts on every floor, so the beams are numbered 1 to 180 under each one.
            int64_t id = 0;
            for (const std::string& text : t.sorted[k]) {
                TreeView_Item* item = kindItem->addChild();
                item->setText(text);
                item->setUserData(++id);
                item->setTextColour("FF000000");
            }
        }
        // One closing row after the floors, which brings an iteration to 30 floor rows, 30 kind
        // rows, 5,400 beams and this one: 5,461 items.
        TreeView_Item* all = tree.addItem();
        all->setText("全部(3D)");
        // One past the last floor index, here 30, so it cannot be mistaken for a floor row, which
        // carries 0 to 29.
        all->setUserData(int64_t(t.floors.size()));
        all->setTextColour("FF000000");
        benchmark::DoNotOptimize(tree.items.size());
    }
}
BENCHMARK(BM_InsertPresortedItems)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
