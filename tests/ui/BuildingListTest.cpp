// The building and floor list on the null renderer: the tree of floors (top first), kinds and
// members in natural order, the "全部(3D)" item, the phase-4 floor list, the tree following the
// main selection (a slab region selects its panels' items), items removed before an erase, and a
// clicked member item selecting the member.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "beam/Beam2.h"
#include "column/Column2.h"
#include "dialogs/GUI_BuildingList.h"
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

}  // namespace
}  // namespace zel
