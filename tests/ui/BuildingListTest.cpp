// The building and floor list on the null renderer: the tree of floors (top first), kinds and
// members in natural order, the "全部(3D)" item, the phase-4 floor list, the tree following the
// main selection (a slab region selects its panels' items), items removed before an erase, and a
// clicked member item selecting the member.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "beam/Beam2.h"
#include "column/Column2.h"
#include "dialogs/GUI_BuildingList.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "foundation/NaturalOrder.h"
#include "model/Wall.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "ui/TreeView_Container.h"
#include "ui/TreeView_Item.h"

namespace zel {
namespace {

using mainwindowtest::MainWindowFixture;

class BuildingList : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        list = main->buildingList.get();
        objects.workPhase = [this] { return phase; };
        list->visible = true;
    }

    template <typename T>
    std::shared_ptr<T> member(const std::string& name, BaseObject& owner, bool precast = true)
    {
        auto m = makeObject<T>();
        m->name = name;
        m->verbatimName = true;
        m->layerColours = precast ? 1 : 0;
        owner.addChild(m);
        return m;
    }

    // Texts of the tree, depth first, indented by depth.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        const std::function<void(const TreeView_Item&)> walk = [&](const TreeView_Item& item) {
            out.push_back(std::string(2 * (item.path.size() - 1), ' ') + item.text);
            for (const auto& child : item.children)
                walk(*child);
        };
        for (const auto& item : list->floorList()->items)
            walk(*item);
        return out;
    }

    std::vector<std::string> selectedTexts() const
    {
        std::vector<std::string> out;
        for (TreeView_Item* item : collectSelectedTreeItems(list->floorList()->items))
            out.push_back(item->text);
        return out;
    }

    GUI_BuildingList* list = nullptr;
    int phase = 2;
};

TEST_F(BuildingList, FloorsKindsAndMembersInOrder)
{
    auto second = objects.currentBuilding().addFloor(2);
    member<Beam2>("B10", *floor);
    member<Beam2>("B2", *floor);
    member<Column2>("Z1", *second);
    auto region = member<Plate>("R", *floor);
    member<subPlate>("P1", *region, false);
    list->refresh();
    ASSERT_NE(list->floorList(), nullptr);
    const std::vector<std::string> t = texts();
    ASSERT_EQ(t.size(), 10u) << ::testing::PrintToString(t);
    EXPECT_NE(t[0].find("F (3D)"), std::string::npos);
    EXPECT_EQ(t[1], "  柱");
    EXPECT_EQ(t[2], "    Z1");
    EXPECT_NE(t[3].find("F (3D)"), std::string::npos);
    EXPECT_EQ(t[4], "  板");
    EXPECT_EQ(t[5], "    非预制");
    EXPECT_EQ(t[6], "  梁");
    EXPECT_EQ(t[7], "    B2");  // natural order: 2 before 10
    EXPECT_EQ(t[8], "    B10");
    // Values: the top floor's number first; "全部(3D)" follows with the floor count.
    const auto& items = list->floorList()->items;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->userData, 1);
    EXPECT_EQ(items[1]->userData, 0);
    EXPECT_EQ(items[2]->text, "全部(3D)");
    EXPECT_EQ(items[2]->userData, 2);
    // Both floors shown: the "全部(3D)" item is the chosen one.
    EXPECT_EQ(list->currentFloor(), 2u);
    EXPECT_EQ(selectedTexts(), std::vector<std::string>{"全部(3D)"});

    // Work phase 4: floors only.
    phase = 4;
    list->refresh();
    EXPECT_EQ(list->floorList()->items.size(), 2u);
    for (const auto& item : list->floorList()->items)
        EXPECT_TRUE(item->children.empty());
}

TEST_F(BuildingList, AllItemOnlyForSeveralStoreys)
{
    list->refresh();
    EXPECT_EQ(list->floorList()->items.size(), 1u);
    floor->storeyCount = 3;
    list->refresh();
    ASSERT_EQ(list->floorList()->items.size(), 2u);
    EXPECT_EQ(list->floorList()->items[1]->userData, 1);

    // Refresh requests wait for the next frame and none is taken while hidden or outside phase 2.
    list->requestRefresh();
    EXPECT_TRUE(list->refreshPending());
    phase = 4;
    list->update(0.016);
    EXPECT_TRUE(list->refreshPending());
    phase = 2;
    list->update(0.016);
    EXPECT_FALSE(list->refreshPending());
}

TEST_F(BuildingList, TreeFollowsTheSelectionAndLosesErasedItems)
{
    auto region = member<Plate>("R", *floor);
    auto p1 = member<subPlate>("P1", *region);
    auto p2 = member<subPlate>("P2", *region);
    auto beam = member<Beam2>("B1", *floor);
    list->refresh();

    // A slab region in the selection: both panels' items with the kind and the floor item.
    SelectionSet regionOnly;
    regionOnly.objects.push_back(region);
    main->setSelection(regionOnly, nullptr, false, false);
    list->syncTreeSelection(0);
    const std::vector<std::string> chosen = selectedTexts();
    EXPECT_EQ(chosen.size(), 4u) << ::testing::PrintToString(chosen);
    EXPECT_NE(std::find(chosen.begin(), chosen.end(), "板"), chosen.end());

    // The beam about to be erased: its item goes, and the kind item left empty with it.
    SelectionSet beamOnly;
    beamOnly.objects.push_back(beam);
    main->setSelection(beamOnly, nullptr, false, false);
    list->syncTreeSelection(1);
    const std::vector<std::string> t = texts();
    EXPECT_EQ(std::find(t.begin(), t.end(), "  梁"), t.end()) << ::testing::PrintToString(t);
    EXPECT_NE(std::find(t.begin(), t.end(), "    P2"), t.end()) << ::testing::PrintToString(t);
}

TEST_F(BuildingList, ClickedMemberItemSelectsTheMember)
{
    auto beam = member<Beam2>("B1", *floor);
    member<Beam2>("B2", *floor);
    list->refresh();
    TreeView_Item* item = list->floorList()->items[0]->findByUserData(int64_t(reinterpret_cast<intptr_t>(beam.get())));
    ASSERT_NE(item, nullptr);
    item->selected = true;
    EXPECT_TRUE(list->onItemSelectionChanged());
    ASSERT_EQ(main->selection.objects.size(), 1u);
    EXPECT_EQ(main->selection.objects[0], beam);

    // A kind item selects nothing in the model; the tree shows the main selection again.
    list->floorList()->clearSelection(false);
    list->floorList()->items[0]->children[0]->selected = true;
    main->clearSelection(nullptr, false, false);
    EXPECT_TRUE(list->onItemSelectionChanged());
    EXPECT_TRUE(main->selection.objects.empty());
}

// The qualified name as it was built from the by-value affixes: the oracle of the in-place form.
std::string qualifiedNameOracle(const FloorLayer& floor, const BaseObject& m, bool withSeparators)
{
    std::string out;
    if (!m.verbatimName)
        out = floor.getNumberPrefix(m);
    if (withSeparators)
        out += "[]";
    out += m.name.empty() ? std::to_string(m.number) : m.name;
    if (!m.verbatimName) {
        const std::string suffix = floor.getNumberSuffix(m);
        if (withSeparators && !suffix.empty())
            out += "[]";
        out += suffix;
    }
    return out;
}

TEST_F(BuildingList, RebuiltTreeMatchesTheComparatorsOrderAndNames)
{
    // Random floors of beams, columns and plain walls: verbatim and affixed names, unnamed members
    // (their number), non-precast ones, floor affixes and kind affixes kept by type flag.
    const std::vector<std::string> stems = {"KL", "L", "KL1-", "Z", "梁", "", "a", "A"};
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 random(seed);
        const int floorCount = 1 + int(random() % 3);
        for (int f = int(objects.currentBuilding().floors.size()); f < floorCount; ++f)
            objects.currentBuilding().addFloor(1);
        std::vector<FloorLayer*> floors;
        for (const auto& f : objects.currentBuilding().floors)
            floors.push_back(static_cast<FloorLayer*>(f.get()));
        for (FloorLayer* fl : floors) {
            auto beam = makeObject<Beam2>();
            auto column = makeObject<Column2>();
            if (random() % 2)
                fl->setNamePrefixOf("P" + std::to_string(random() % 3) + "-", *beam);
            if (random() % 2)
                fl->setNameSuffixOf("s" + std::to_string(random() % 3), *column);
            fl->numberPrefixes[Wall::kTypeFlag] = random() % 2 ? "W" : "";
            fl->numberSuffixes[Wall::kTypeFlag] = random() % 2 ? "-w" : "";
            const size_t count = 1 + random() % 60;
            for (size_t i = 0; i < count; ++i) {
                std::shared_ptr<BaseObject> m;
                switch (random() % 3) {
                case 0: m = makeObject<Beam2>(); break;
                case 1: m = makeObject<Column2>(); break;
                default: m = makeObject<Wall>(); break;
                }
                std::string name = stems[random() % stems.size()];
                if (random() % 4 != 0)
                    name += std::to_string(random() % (1 + random() % 500));
                m->name = random() % 6 == 0 ? std::string() : name;
                m->number = int64_t(random() % 100);
                m->verbatimName = random() % 3 == 0;
                m->layerColours = random() % 5 == 0 ? 0 : 1;
                fl->addChild(m);
                for (bool separators : {false, true})
                    ASSERT_EQ(makeQualifiedName(*m, separators), qualifiedNameOracle(*fl, *m, separators));
            }
        }
        list->refresh();
        const auto& items = list->floorList()->items;
        ASSERT_GE(items.size(), floors.size());
        for (size_t k = 0; k < floors.size(); ++k) {
            const TreeView_Item& floorItem = *items[floors.size() - 1 - k];
            ASSERT_EQ(floorItem.userData, int64_t(k));
            size_t kindAt = 0;
            for (int kind : {1, 2, 3}) {
                std::vector<BaseObject*> members;
                for (const auto& c : floors[k]->getChildren())
                    if (c->getTypeFlag() == (kind == 1 ? Beam2::kTypeFlag : kind == 2 ? Column2::kTypeFlag : Wall::kTypeFlag))
                        members.push_back(c.get());
                if (members.empty())
                    continue;
                // The old order: areas, then the old names in natural order, equal names by identity.
                std::stable_sort(members.begin(), members.end(), [&](BaseObject* a, BaseObject* b) {
                    const int ia = floors[k]->findNumberingAreaIndex(*a), ib = floors[k]->findNumberingAreaIndex(*b);
                    if (ia != ib)
                        return ia < ib;
                    const std::string na = qualifiedNameOracle(*floors[k], *a, false);
                    const std::string nb = qualifiedNameOracle(*floors[k], *b, false);
                    return na == nb ? a < b : naturalOrderLess(na, nb);
                });
                ASSERT_LT(kindAt, floorItem.children.size());
                const TreeView_Item& kindItem = *floorItem.children[kindAt++];
                ASSERT_EQ(kindItem.userData, kind);
                ASSERT_EQ(kindItem.children.size(), members.size()) << "seed " << seed;
                for (size_t i = 0; i < members.size(); ++i) {
                    const std::string expected =
                        members[i]->layerColours != 0 ? qualifiedNameOracle(*floors[k], *members[i], false) : "非预制";
                    EXPECT_EQ(kindItem.children[i]->text, expected) << "seed " << seed << " item " << i;
                    EXPECT_EQ(kindItem.children[i]->userData, int64_t(reinterpret_cast<intptr_t>(members[i])));
                }
            }
            EXPECT_EQ(kindAt, floorItem.children.size());
        }
        for (FloorLayer* fl : floors)
            while (!fl->getChildren().empty())
                fl->removeChild(fl->getChildren().front().get(), false);
    }
}

}  // namespace
}  // namespace zel
