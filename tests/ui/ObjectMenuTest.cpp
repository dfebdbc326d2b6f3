// The object context menu of the main window on the null renderer: which menu opens and what it
// does to the selection, locking with undo, selecting the members of the same settings, and the
// slab region rows (re-split answers and the accepted removal warning).
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <memory>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "ui/GUI_PopupMenu.h"

namespace zel {
namespace {

using mainwindowtest::MainWindowFixture;
using mainwindowtest::Member;

class ObjectMenu : public MainWindowFixture {
protected:
    GUI_PopupMenu* menu() const { return GUI_PopupMenu::instance(); }
    // The texts of the open menu's shown rows and the number of shown separators.
    std::vector<std::string> rowTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& [icon, button] : menu()->rows())
            if (button->isVisible())
                texts.emplace_back(button->getText().c_str());
        return texts;
    }
    size_t separatorsShown() const
    {
        size_t n = 0;
        for (CEGUI::Window* s : menu()->separators())
            n += s->isVisible() ? 1 : 0;
        return n;
    }
    // Chooses a row of the open menu as a click on it would.
    void choose(int row)
    {
        auto callback = std::move(menu()->callback);
        menu()->hide();
        callback(rowTexts()[size_t(row)], row);
    }
    std::shared_ptr<Plate> addRegion()
    {
        auto region = makeObject<Plate>();
        floor->addChild(region);
        region->addChild(makeObject<subPlate>());
        return region;
    }
};

TEST_F(ObjectMenu, UnselectedMemberBecomesTheSelectionAndGetsTheGeneralMenu)
{
    auto c1 = addMember(0x2000), c2 = addMember(0x2000), beam = addMember(0x200);
    main->setSelection(setOf({c1, c2}), nullptr, false, false);
    const size_t records = undo.activeRecords().size();
    main->showObjectMenu(beam);
    ASSERT_TRUE(menu()->isOpen());
    EXPECT_EQ(main->selection.objects.size(), 1u);
    EXPECT_TRUE(holds(main->selection, beam.get()));
    EXPECT_EQ(undo.activeRecords().size(), records + 1) << "one selection record";
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"锁定", "解除当前层所有锁定", "锁定当前层", "全选相同设置的构件"}));
    EXPECT_EQ(separatorsShown(), 1u);
    menu()->hide();

    // A right click on one of the selected members keeps the whole selection.
    main->setSelection(setOf({c1, c2}), nullptr, false, false);
    main->showObjectMenu(c2);
    EXPECT_EQ(main->selection.objects.size(), 2u);
    // "锁定" locks the selected members and clears the selection; one undo unlocks them.
    choose(0);
    EXPECT_NE(c1->stateFlags & BaseObject::kLocked, 0u);
    EXPECT_NE(c2->stateFlags & BaseObject::kLocked, 0u);
    EXPECT_TRUE(GUI_Main::isSelectionEmpty(main->selection));
    undo.undo();
    EXPECT_EQ(c1->stateFlags & BaseObject::kLocked, 0u);
}

TEST_F(ObjectMenu, LockedObjectMenuUnlocksWithItsDescendantsAndUndoRestores)
{
    auto wall = addMember(0x8000, 2);
    auto other = addMember(0x200);
    wall->setFlag10000Recursive(true, true);
    main->showObjectMenu(wall);
    ASSERT_TRUE(menu()->isOpen());
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"解除锁定", "解除当前层所有锁定", "锁定当前层"}));
    EXPECT_TRUE(GUI_Main::isSelectionEmpty(main->selection)) << "a locked object is not selected";
    choose(0);
    EXPECT_EQ(wall->stateFlags & BaseObject::kLocked, 0u);
    for (const auto& child : wall->getChildren())
        EXPECT_EQ(child->stateFlags & BaseObject::kLocked, 0u);
    undo.undo();
    EXPECT_NE(wall->stateFlags & BaseObject::kLocked, 0u);
    for (const auto& child : wall->getChildren())
        EXPECT_NE(child->stateFlags & BaseObject::kLocked, 0u);

    // "锁定当前层" locks every member of the shown floor in one undo step.
    main->showObjectMenu(wall);
    choose(2);
    EXPECT_NE(other->stateFlags & BaseObject::kLocked, 0u);
    undo.undo();
    EXPECT_EQ(other->stateFlags & BaseObject::kLocked, 0u);
    EXPECT_NE(wall->stateFlags & BaseObject::kLocked, 0u) << "locked before the step";
}

TEST_F(ObjectMenu, SameSettingsSelectsMatchingBeamsAndClearsForWalls)
{
    auto shared = std::make_shared<beamSetting2>();
    auto different = std::make_shared<beamSetting2>();
    different->assign(*shared);
    different->mThrough = uint8_t(!different->mThrough);
    auto a = makeObject<Beam2>(), b = makeObject<Beam2>(), c = makeObject<Beam2>(), d = makeObject<Beam2>();
    a->setting = shared;
    b->setting = shared;
    c->setting = std::make_shared<beamSetting2>();
    c->setting->assign(*shared);
    d->setting = different;
    for (const auto& beam : {a, b, c, d})
        floor->addChild(beam);
    auto column = addMember(0x2000);
    main->showObjectMenu(a);
    choose(3);
    EXPECT_TRUE(holds(main->selection, a.get()));
    EXPECT_TRUE(holds(main->selection, b.get()));
    EXPECT_TRUE(holds(main->selection, c.get())) << "equal values in a record of its own";
    EXPECT_FALSE(holds(main->selection, d.get())) << "one value differs";
    EXPECT_FALSE(holds(main->selection, column.get()));

    // A wall part climbs to its wall; walls have no same-settings rule: the selection clears.
    auto wall = addMember(0x8000, 1);
    const auto part = std::static_pointer_cast<Member>(wall->getChildren().front());
    part->stateFlags &= ~BaseObject::kMarked;
    main->showObjectMenu(part);
    choose(3);
    EXPECT_TRUE(GUI_Main::isSelectionEmpty(main->selection));
}

TEST_F(ObjectMenu, SlabRowsResplitEveryChosenRegionAsOneStep)
{
    auto r1 = addRegion(), r2 = addRegion(), r3 = addRegion();
    SelectionSet three;
    three.objects = {r1, r2, r3};
    three.normalise();
    main->setSelection(three, nullptr, false, false);
    main->showObjectMenu(r2);
    ASSERT_TRUE(menu()->isOpen());
    const std::vector<std::string> expected = {"锁定", "解除当前层所有锁定", "锁定当前层", "全选相同设置的构件",
                                               "重新切分(局部最优)", "重新切分(全楼最优)", "重新切分(楼层最优)",
                                               "重新切分(按轮廓线/切分线)", "忽略有构件被自动删除"};
    EXPECT_EQ(rowTexts(), expected);
    EXPECT_EQ(separatorsShown(), 3u);
    EXPECT_EQ(main->selection.objects.size(), 3u) << "a selected region keeps the selection";

    struct Case {
        bool removed;       // every region removed: nothing to re-split (254)
        bool selectionKept;
        size_t records;     // undo steps after the choice
    };
    for (const Case c : {Case{false, false, 1}, Case{true, true, 1}}) {
        SCOPED_TRACE(c.removed);
        undo.reset();
        main->setSelection(three, nullptr, false, false);
        for (const auto& r : {r1, r2, r3})
            r->stateFlags = c.removed ? (r->stateFlags | 0x10u) : (r->stateFlags & ~0x10u);
        main->showObjectMenu(r2);
        choose(6);
        EXPECT_EQ(undo.activeRecords().size(), c.records) << "one group of three snapshots";
        EXPECT_EQ(undo.activeRecords().front()->children.size() + 1, 3u);
        EXPECT_EQ(!GUI_Main::isSelectionEmpty(main->selection), c.selectionKept);
        if (c.removed) {
            EXPECT_EQ(undo.cursorIndex(), 0u) << "undone at once, kept as a redo step";
        }
    }
}

TEST_F(ObjectMenu, AcceptingTheRemovalDropsTheWarningWithUndo)
{
    auto region = addRegion();
    region->linkGroups[64] = {};
    region->linkGroups[8] = {};
    main->showObjectMenu(region);
    const auto panel = region->getChildren().front();
    panel->needsRefresh = 0;
    choose(8);
    EXPECT_EQ(region->linkGroups.count(64), 0u);
    EXPECT_EQ(region->linkGroups.count(8), 1u);
    EXPECT_EQ(panel->needsRefresh, 1);
    undo.undo();
    EXPECT_EQ(region->linkGroups.count(64), 1u);
}

}  // namespace
}  // namespace zel
