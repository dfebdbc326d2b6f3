// The search panel on the null renderer: which members a text finds (lower-case ASCII, kinds by
// their switches, rows numbered beams, columns, panels), choosing rows selects and isolates the
// members still alive, and the list forgets the model when the project goes.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <memory>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "dialogs/GUI_BuildingList.h"
#include "floor/ObjectNames.h"
#include "foundation/TextMarkup.h"
#include "ui/GUI_Search.h"
#include "ui/TreeView_Container.h"
#include "ui/TreeView_Item.h"

namespace zel {
namespace {

using mainwindowtest::MainWindowFixture;
using mainwindowtest::Member;

class SearchPanel : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        panel = main->search.get();
    }
    std::shared_ptr<Member> named(uint32_t type, const std::string& name, BaseObject* owner = nullptr)
    {
        auto m = makeObject<Member>(type);
        m->name = name;
        m->verbatimName = true;
        if (owner)
            owner->addChild(m);
        else
            floor->addChild(m);
        return m;
    }
    std::vector<std::string> rows() const
    {
        std::vector<std::string> texts;
        for (const auto& item : panel->resultList()->items)
            texts.push_back(item->text);
        return texts;
    }
    void searchFor(const std::string& text)
    {
        panel->searchBox()->setText(CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(text.c_str())));
        panel->search();
    }
    GUI_Search* panel = nullptr;
};

TEST_F(SearchPanel, TextKindsAndRowOrder)
{
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->resultList(), nullptr);
    // A dialog of its own: floating in a window of the layout's size, its place kept by class.
    EXPECT_EQ(panel->caption, "搜索构件");
    EXPECT_EQ(panel->windowTitle, "搜索构件");
    EXPECT_EQ(panel->makeWindowPositionKey(), "WINPOS_GUI_Search");
    EXPECT_EQ(panel->width, 320u);
    EXPECT_EQ(panel->height, 420u);
    EXPECT_FALSE(panel->rootWindow()->isVisible());
    auto region = named(0x80000, "B1");
    named(0x100000, "kl-slab", region.get());
    named(0x2000, "KZ-KL");
    named(0x200, "KL-2");
    named(0x200, "L3");
    struct Case {
        const char* text;
        bool beams, columns, panels;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"kl", true, true, true, {"0  梁  KL-2", "1  柱  KZ-KL", "2  板  kl-slab"}},
        {"KL", true, true, true, {"0  梁  KL-2", "1  柱  KZ-KL", "2  板  kl-slab"}},
        {"梁", true, true, true, {}},  // the kind word is not searched
        {"kl", false, true, false, {"0  柱  KZ-KL"}},
        {"kl", false, false, false, {}},
        {"", true, true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        panel->setKinds(c.beams, c.columns, c.panels);
        searchFor(c.text);
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(panel->results().size(), c.rows.size());
    }
}

// The find agrees with the display-name rule for every member: the floor's affixes around the
// name (or the number when there is no name) unless the name is verbatim, compared in lower
// case, removed members and removed regions' panels left out.
TEST_F(SearchPanel, FindAgreesWithTheDisplayNamesOfEveryMember)
{
    std::vector<std::shared_ptr<Member>> members;
    auto add = [&](uint32_t type, const std::string& name, bool verbatim, BaseObject* owner = nullptr) {
        auto m = named(type, name, owner);
        m->verbatimName = verbatim;
        members.push_back(m);
        return m;
    };
    add(0x200, "L1", false);
    floor->setNumberPrefix("3F-K", *members.back());
    floor->setNumberSuffix("a", *members.back());
    add(0x200, "Kl1", true);
    add(0x200, "", false)->number = 17;
    add(0x2000, "Z2", false);
    floor->setNumberPrefix("KZ", *members.back());
    add(0x2000, "KZ9", true)->stateFlags |= BaseObject::kRemoved;
    auto region = named(0x80000, "B1");
    add(0x100000, "YB1", false, region.get());
    auto removedRegion = named(0x80000, "B2");
    add(0x100000, "YB2", false, removedRegion.get());
    removedRegion->stateFlags |= BaseObject::kRemoved;

    for (const char* text : {"kl1", "3f-kl1A", "L1A", "1a", "17", "kz2", "Z", "yb", "3F-KL1a-longer", "k"}) {
        SCOPED_TRACE(text);
        std::vector<const BaseObject*> expected;
        const std::string lowered = toLowerAscii(text);
        for (uint32_t kind : {0x200u, 0x2000u, 0x100000u})
            for (const auto& m : members)
                if (m->getTypeFlag() == kind && !m->isRemoved() &&
                    toLowerAscii(makeQualifiedName(*m, false)).find(lowered) != std::string::npos)
                    expected.push_back(m.get());
        std::vector<const BaseObject*> found;
        for (const auto& m : GUI_Search::findMembers(objects.currentBuilding(), text, true, true, true))
            found.push_back(m.lock().get());
        EXPECT_EQ(found, expected);
    }
    // The names the rule gives, so that the agreement above is not an agreement on nothing.
    EXPECT_EQ(makeQualifiedName(*members[0], false), "3F-KL1a");
    EXPECT_EQ(makeQualifiedName(*members[2], false), "3F-K17a");  // the beams' affixes
    EXPECT_EQ(makeQualifiedName(*members[3], false), "KZZ2");
}

TEST_F(SearchPanel, ChosenRowsSelectTheLiveMembersAndTheListForgetsTheModel)
{
    auto a = named(0x200, "KL1"), b = named(0x200, "KL2"), c = named(0x200, "KL3");
    panel->setKinds(true, true, true);
    searchFor("kl");
    ASSERT_EQ(panel->results().size(), 3u);
    // One member erased after the search: its row is skipped, the others are taken.
    floor->removeChild(b.get(), false);
    b.reset();
    c->stateFlags |= BaseObject::kRemoved;
    panel->resultList()->selectAll();
    EXPECT_TRUE(panel->onRowsChosen(*panel->resultList()));
    EXPECT_EQ(main->selection.objects.size(), 1u);
    EXPECT_TRUE(holds(main->selection, a.get()));
    // Nothing chosen: nothing happens.
    panel->resultList()->clearSelection(false);
    EXPECT_FALSE(panel->onRowsChosen(*panel->resultList()));

    panel->releaseModelReferences();
    EXPECT_TRUE(panel->results().empty());
    EXPECT_TRUE(panel->resultList()->items.empty());
}

TEST_F(SearchPanel, ChosenRowsShowTheFirstMembersFloorInTheFloorList)
{
    auto second = objects.currentBuilding().addFloor(2);
    auto a = named(0x200, "KL-A");
    auto b = makeObject<Member>(0x200);
    b->name = "KL-B";
    b->verbatimName = true;
    second->addChild(b);
    TreeView_Container* floors = main->buildingList->floorList();
    ASSERT_NE(floors, nullptr);
    // The floor list of work phase 4: one row per floor, the top floor first.
    objects.workPhase = [] { return 4; };
    main->buildingList->visible = true;
    main->buildingList->refresh();
    ASSERT_EQ(floors->items.size(), 2u);
    panel->setKinds(true, false, false);
    searchFor("kl");
    ASSERT_EQ(panel->results().size(), 2u);

    panel->resultList()->selectItem(1);
    EXPECT_TRUE(panel->onRowsChosen(*panel->resultList()));
    EXPECT_EQ(floors->getSelectedIndices(), std::vector<int>{0});  // the second floor, on top
    EXPECT_TRUE(holds(main->selection, b.get()));

    // Rows of two floors: the first chosen row's floor, both members selected.
    panel->resultList()->selectAll();
    EXPECT_TRUE(panel->onRowsChosen(*panel->resultList()));
    EXPECT_EQ(floors->getSelectedIndices(), std::vector<int>{1});
    EXPECT_EQ(main->selection.objects.size(), 2u);
    EXPECT_TRUE(holds(main->selection, a.get()));
}

}  // namespace
}  // namespace zel
