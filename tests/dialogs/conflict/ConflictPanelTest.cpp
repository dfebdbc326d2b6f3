// The recognition conflict panel in the main window without a display: the tree a building
// with overlapping recognised members gives, what clicks on its items and its buttons select
// and settle, and that settled pairs stay settled through a rebuild.
#include "../../ui/MainWindowFixture.h"

#include <algorithm>
#include <set>

#include "../../model/PostLoadTestFakes.h"
#include "dialogs/GUI_Conflict.h"
#include "model/Shape3D.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "ui/TreeView_Container.h"
#include "ui/TreeView_Item.h"

namespace zel::mainwindowtest {
namespace {

// Places recognised members as plain rectangles on one or more floors, shows the conflict panel
// and compares three views of the same pairs: the tree items, the search's list of pairs and the
// undo records. Tests create their results before show(), because the tree is read straight
// afterwards. Buttons are driven by firing their click event, entries by setting their selected
// flag and calling the panel's handler, so no mouse input is involved. The services object shared
// by the fixture sets the work phase, which decides whether the panel may appear.
class ConflictPanel : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        services->phase = 1;
        // From here on the objects take the phase from the test's own services; a test changes it
        // through services->phase.
        objects.serviceOverride = services;
        // Borrowed pointer: the main window owns the panel.
        panel = main->conflict.get();
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(panel->tree(), nullptr);
    }
    void TearDown() override
    {
        objects.serviceOverride.reset();
        MainWindowFixture::TearDown();
    }

    // A recognised member of the kind over the plan rectangle.
    static std::shared_ptr<SearchResult> result(FloorLayer& f, int32_t kind, float x0, float z0, float x1, float z1)
    {
        auto r = f.search->createResult(kind);
        // The corners go round the rectangle in order, at height 0. Only the first one names
        // std::pair; the list's type is deduced from it and the other braces convert to it.
        for (auto [x, z] : {std::pair{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}})
            r->recognisedOutline.push_back({x, 0, z});
        return r;
    }
    void show()
    {
        main->setVisible(true);
        main->switchPhase(1);
        // Comes last: the panel stays hidden unless the phase is 1 when it is asked to show.
        panel->setVisible(true);
        ASSERT_TRUE(panel->isVisible());
    }
    TreeView_Container& tree() { return *panel->tree(); }
    TreeView_Item& floorItem(size_t i) { return *tree().items.at(i); }
    static std::string colour(const TreeView_Item& item)
    {
        // Eight hex digits with leading zeros, so an opaque red reads FFFF0000 in the
        // expectations.
        char text[16];
        std::snprintf(text, sizeof text, "%08X", item.textColour);
        return text;
    }
    void click(const char* name)
    {
        CEGUI::WindowEventArgs args(panel->button(name));
        panel->button(name)->fireEvent(CEGUI::PushButton::EventClicked, args);
    }
    size_t pairsOf(FloorLayer& f)
    {
        // The results are applied again before counting, so a settled pair counts as settled only
        // if that state outlives the new pass.
        f.search->applySearchResultsAfterLoad();
        return f.search->conflictPairs().size();
    }

    std::shared_ptr<modeltest::RecordingServices> services = std::make_shared<modeltest::RecordingServices>();
    GUI_Conflict* panel = nullptr;
};

TEST_F(ConflictPanel, ItemsNameTheFloorsAndPairsInTheirColours)
{
    // Floor 0 (the fixture's): a beam crossing a wall and a slab beside them. Floor 1: all
    // results hidden. Floor 2: three storeys, nothing overlapping.
    auto beam = result(*floor, kResultBeam, 0, 0, 4, 0.3f);
    // The wall crosses the beam where x is 1 to 1.2 and z is 0 to 0.3, which gives the only pair
    // of this floor.
    auto wall = result(*floor, kResultWall, 1, -1, 1.2f, 1);
    result(*floor, kResultSlab, 10, 10, 12, 12);
    auto second = objects.currentBuilding().addFloor(1);
    result(*second, kResultColumn, 0, 0, 1, 1)->hidden = true;
    auto third = objects.currentBuilding().addFloor(3);
    result(*third, kResultColumn, 0, 0, 1, 1);
    show();

    ASSERT_EQ(tree().items.size(), 3u);
    // Items run from the top floor down, and storey numbers add up from the bottom: one storey
    // each for the two lower floors, so the floor with three storeys covers 3 to 5.
    EXPECT_EQ(floorItem(0).text, "楼层3-5(3D)");
    EXPECT_EQ(floorItem(1).text, "楼层2(3D)");
    EXPECT_EQ(floorItem(2).text, "楼层1(3D)");
    EXPECT_EQ(colour(floorItem(0)), "FF000000");
    // Grey marks the floor whose only result is hidden; black is a floor with results and no
    // conflict.
    EXPECT_EQ(colour(floorItem(1)), "FF8A8A8A");
    EXPECT_EQ(colour(floorItem(2)), "FFFF0000");
    // The item carries the floor's index in the building, not its row: row 0 is floor 2.
    EXPECT_EQ(floorItem(0).userData, 2);
    ASSERT_EQ(floorItem(2).children.size(), 1u);
    TreeView_Item& group = *floorItem(2).children[0];
    EXPECT_EQ(group.text, "冲突信息1");
    EXPECT_EQ(colour(group), "FFFF0000");
    ASSERT_EQ(group.children.size(), 1u);
    TreeView_Item& entry = *group.children[0];
    const std::string a = "梁(" + std::to_string(beam->runtimeId) + ")与墙(" + std::to_string(wall->runtimeId) + ")有冲突";
    const std::string b = "墙(" + std::to_string(wall->runtimeId) + ")与梁(" + std::to_string(beam->runtimeId) + ")有冲突";
    // Either member may be named first, so both wordings pass; the set of ids below is compared
    // without order for the same reason.
    EXPECT_TRUE(entry.text == a || entry.text == b) << entry.text;
    EXPECT_EQ(colour(entry), "FFFF0000");
    const std::set<int64_t> ids{entry.userData, entry.userData2};
    // The entry stores the ids of the members' models, while its text shows the ids of the search
    // results.
    EXPECT_EQ(ids, (std::set<int64_t>{int64_t(beam->getModel()->runtimeId), int64_t(wall->getModel()->runtimeId)}));
}

TEST_F(ConflictPanel, ResultKindNames)
{
    // 1 to 5 have names of their own; 0 and 8 check the fallback on both sides of that range.
    const std::pair<int32_t, const char*> cases[] = {{1, "柱"}, {2, "墙"}, {3, "梁"}, {4, "板"}, {5, "洞"},
                                                    {0, "不明构件"}, {8, "不明构件"}};
    for (const auto& [kind, name] : cases)
        EXPECT_EQ(GUI_Conflict::resultKindName(kind), name) << kind;
}

TEST_F(ConflictPanel, ClickingAnEntrySelectsBothMembers)
{
    auto beam = result(*floor, kResultBeam, 0, 0, 4, 0.3f);
    auto wall = result(*floor, kResultWall, 1, -1, 1.2f, 1);
    show();
    ASSERT_EQ(floorItem(0).children.size(), 1u);
    floorItem(0).setExpanded(true, true);
    TreeView_Item& entry = *floorItem(0).children[0]->children[0];
    tree().clearSelection(false);
    // Stands in for a click: the flag is set directly and the handler is then called by hand.
    entry.selected = true;
    panel->onItemSelectionChanged();
    ASSERT_EQ(main->selection.objects.size(), 2u);
    EXPECT_TRUE(holds(main->selection, beam->getModel().get()));
    EXPECT_TRUE(holds(main->selection, wall->getModel().get()));
    // The tree shows the pair of the selection.
    EXPECT_TRUE(entry.selected);
}

TEST_F(ConflictPanel, IgnoreAllSettlesEveryPairInOneUndoStep)
{
    result(*floor, kResultBeam, 0, 0, 4, 0.3f);
    result(*floor, kResultWall, 1, -1, 1.2f, 1);
    // Overlaps the beam at x 3 to 3.5 but clears the wall, which ends at x 1.2, so the three
    // members make two pairs and not three.
    result(*floor, kResultColumn, 3, -0.5f, 3.5f, 0.5f);
    auto second = objects.currentBuilding().addFloor(1);
    result(*second, kResultSlab, 0, 0, 4, 4);
    result(*second, kResultColumn, 1, 1, 2, 2);
    show();
    ASSERT_EQ(pairsOf(*floor), 2u);
    ASSERT_EQ(pairsOf(*second), 1u);
    // Read after the searches above, so the difference measures the button alone.
    const size_t undoBefore = undo.activeRecords().size();
    click("ButtonIgnorAll");
    for (const auto& item : tree().items) {
        EXPECT_TRUE(item->children.empty());
        EXPECT_EQ(colour(*item), "FF000000");
    }
    // Three pairs on two floors, yet a single record.
    EXPECT_EQ(undo.activeRecords().size(), undoBefore + 1);
    // A rebuild lists nothing again.
    panel->refresh();
    for (const auto& item : tree().items)
        EXPECT_TRUE(item->children.empty());
    EXPECT_EQ(pairsOf(*floor), 0u);
    EXPECT_EQ(pairsOf(*second), 0u);
    // Without conflicts the button changes nothing.
    click("ButtonIgnorAll");
    EXPECT_EQ(undo.activeRecords().size(), undoBefore + 1);
    // One undo brings every pair back.
    undo.undo();
    // The search is asked again here, so the undo has to restore the settled state itself and not
    // just the tree's rows.
    EXPECT_EQ(pairsOf(*floor), 2u);
    EXPECT_EQ(pairsOf(*second), 1u);
}

TEST_F(ConflictPanel, NotConflictingSettlesOnlyTheSelectedPair)
{
    result(*floor, kResultBeam, 0, 0, 4, 0.3f);
    result(*floor, kResultWall, 1, -1, 1.2f, 1);
    result(*floor, kResultColumn, 3, -0.5f, 3.5f, 0.5f);
    show();
    TreeView_Item& group = *floorItem(0).children.at(0);
    ASSERT_EQ(group.children.size(), 2u);
    group.children[0]->selected = true;
    click("ButtonSetNoConf");
    EXPECT_EQ(pairsOf(*floor), 1u);
    // Items are looked up again from the floor after the click, because a rebuild may replace the
    // ones that group and its entries refer to.
    ASSERT_EQ(floorItem(0).children.size(), 1u);
    EXPECT_EQ(floorItem(0).children[0]->children.size(), 1u);
    floorItem(0).children[0]->children[0]->selected = true;
    click("ButtonSetNoConf");
    // With its last pair settled the group goes too, and the floor turns from red to black.
    EXPECT_TRUE(floorItem(0).children.empty());
    EXPECT_EQ(colour(floorItem(0)), "FF000000");
}

TEST_F(ConflictPanel, ErasingOneMemberLeavesTheSurvivorSettled)
{
    auto beam = result(*floor, kResultBeam, 0, 0, 4, 0.3f);
    auto wall = result(*floor, kResultWall, 1, -1, 1.2f, 1);
    show();
    TreeView_Item& entry = *floorItem(0).children.at(0)->children.at(0);
    entry.selected = true;
    SelectionSet s;
    s.objects.push_back(beam->getModel());
    main->setSelection(s, nullptr, false, false);
    // Marked again because setSelection also updates which tree entries are selected.
    entry.selected = true;
    UndoBase* slot = nullptr;
    // The handler is told of a coming change to the selected members. It fills the slot with an
    // undo record if it settles something and leaves it null otherwise.
    panel->onModelChanging(&slot);
    EXPECT_TRUE(floorItem(0).children.empty());
    EXPECT_NE(slot, nullptr);
    EXPECT_FALSE(wall->hasOpenConflict());
    // The beam is never really erased in this test, so zero pairs means that the pair was settled
    // and not that a member went missing.
    EXPECT_EQ(pairsOf(*floor), 0u);
}

TEST_F(ConflictPanel, ErasingBothMembersMarksNothing)
{
    auto beam = result(*floor, kResultBeam, 0, 0, 4, 0.3f);
    auto wall = result(*floor, kResultWall, 1, -1, 1.2f, 1);
    show();
    SelectionSet s;
    s.objects = {beam->getModel(), wall->getModel()};
    main->setSelection(s, nullptr, false, false);
    floorItem(0).children.at(0)->children.at(0)->selected = true;
    UndoBase* slot = nullptr;
    panel->onModelChanging(&slot);
    // With both members selected there is no survivor to settle, so no record is made and the
    // wall's conflict stays open.
    EXPECT_EQ(slot, nullptr);
    EXPECT_TRUE(wall->hasOpenConflict());
}

TEST_F(ConflictPanel, ClickingACollapsedFloorShowsThatFloorAlone)
{
    result(*floor, kResultBeam, 0, 0, 4, 0.3f);
    result(*floor, kResultWall, 1, -1, 1.2f, 1);
    auto second = objects.currentBuilding().addFloor(1);
    result(*second, kResultSlab, 0, 0, 4, 4);
    result(*second, kResultColumn, 1, 1, 2, 2);
    show();
    // The top floor's item is open at first; the bottom floor's is closed.
    EXPECT_TRUE(floorItem(0).expanded);
    EXPECT_FALSE(floorItem(1).expanded);
    tree().clearSelection(false);
    // Row 1 is the fixture's own floor, since the floor added above it takes row 0.
    floorItem(1).selected = true;
    panel->onItemSelectionChanged();
    EXPECT_TRUE(floorItem(1).expanded);
    EXPECT_FALSE(floorItem(0).expanded);
    EXPECT_TRUE(floor->isDisplayed());
    EXPECT_FALSE(second->isDisplayed());
    // Only the shown floor's item stays selected.
    EXPECT_FALSE(floorItem(0).selected);
    EXPECT_TRUE(floorItem(1).selected);
}

TEST_F(ConflictPanel, HiddenOutsideTheRecognitionPhase)
{
    services->phase = 2;
    // Called directly because show() asserts that the panel appears.
    panel->setVisible(true);
    EXPECT_FALSE(panel->isVisible());
}

}  // namespace
}  // namespace zel::mainwindowtest
