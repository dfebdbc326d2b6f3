// The two wall type panels without a display: what the selection shows, which walls a click
// changes, and when a click changes nothing.
#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include "RateFixture.h"
#include "dialogs/GUI_PartitionType.h"
#include "dialogs/GUI_Partition_OrnamentType.h"
#include "ui/DialogScopes.h"

namespace zel {
namespace {

using ratetest::selection;

// Runs both wall type panels side by side under one root window and on one shared selection. Each
// test fills the selection with walls of kind 0, which the partition panel handles, or kind 2,
// which the finish panel handles. It then either calls onSelectionChanged and reads the buttons
// back, or switches a button on and reads the walls.
class WallTypePanels : public ratetest::RateFixture {
protected:
    void SetUp() override
    {
        RateFixture::SetUp();
        partition = std::make_unique<GUI_PartitionType>();
        finish = std::make_unique<GUI_Partition_OrnamentType>();
        for (WallTypePanel* p : {static_cast<WallTypePanel*>(partition.get()), static_cast<WallTypePanel*>(finish.get())}) {
            ASSERT_NE(p->rootWindow(), nullptr);
            mRoot->addChild(p->rootWindow());
            p->setVisible(true);
        }
        floor = &addFloor(3.0f);
    }
    void TearDown() override
    {
        // The panels were built after the base fixture was set up, so they go before it is taken
        // down.
        partition.reset();
        finish.reset();
        RateFixture::TearDown();
    }
    std::shared_ptr<Wall2D> kindWall(int kind, int type)
    {
        // The selection's size serves as the wall's position, so walls pushed one by one land at
        // 0, 1, 2 and so on.
        auto w = wall(*floor, kind, 1, float(selection().size()), false);
        // Both fields start with the same value, so a panel that wrote to the wrong one would show
        // up.
        w->partitionType() = type;
        w->partitionFinishType() = type;
        return w;
    }
    // Index of the selected button, 99 for "RBMultiple", -1 for none.
    static int shown(const WallTypePanel& p, int count)
    {
        // Any second selected button turns the result into -2, and it stays there: buttons 2 and 5
        // together give 2, then -2. A plain index therefore also proves that no other button is
        // on.
        int at = -1;
        for (int i = 0; i < count; ++i)
            if (isToggleSelected(p.typeButton(i)))
                at = at == -1 ? i : -2;
        if (isToggleSelected(p.multipleButton()))
            at = at == -1 ? 99 : -2;
        return at;
    }
    void click(WallTypePanel& p, int index) { setToggleSelected(p.typeButton(index), true); }

    std::unique_ptr<GUI_PartitionType> partition;
    std::unique_ptr<GUI_Partition_OrnamentType> finish;
    FloorLayer* floor = nullptr;
};

TEST_F(WallTypePanels, ButtonsOfTheLayout)
{
    for (int i = 0; i < GUI_PartitionType::kTypeCount; ++i)
        EXPECT_NE(partition->typeButton(i), nullptr) << i;
    for (int i = 0; i < GUI_Partition_OrnamentType::kTypeCount; ++i)
        EXPECT_NE(finish->typeButton(i), nullptr) << i;
    // One past the last index gives null.
    EXPECT_EQ(partition->typeButton(GUI_PartitionType::kTypeCount), nullptr);
    EXPECT_NE(partition->multipleButton(), nullptr);
    EXPECT_NE(finish->multipleButton(), nullptr);
}

TEST_F(WallTypePanels, SelectionShowsTheCommonType)
{
    for (int i = 0; i < 3; ++i)
        selection().push_back(kindWall(0, 2));
    partition->onSelectionChanged(nullptr);
    EXPECT_EQ(shown(*partition, 7), 2);
    selection().push_back(kindWall(0, 5));
    partition->onSelectionChanged(nullptr);
    EXPECT_EQ(shown(*partition, 7), 99);
    // Walls of the other kind and objects that are no walls are left out of the comparison.
    selection().pop_back();
    // This kind-2 wall carries type 5, so counting it would give 99 instead of 2.
    selection().push_back(kindWall(2, 5));
    selection().push_back(makeObject<Shape3D>());
    partition->onSelectionChanged(nullptr);
    EXPECT_EQ(shown(*partition, 7), 2);
    // No wall of the panel's kind: no button.
    selection() = {kindWall(2, 1)};
    partition->onSelectionChanged(nullptr);
    EXPECT_EQ(shown(*partition, 7), -1);
    finish->onSelectionChanged(nullptr);
    EXPECT_EQ(shown(*finish, 3), 1);
    // Outside phase 4 the panels do not follow the selection.
    services->phase = 2;
    // Type 3 would select button 3 if the panel still followed; the -1 from the previous step has
    // to remain.
    selection() = {kindWall(0, 3)};
    partition->onSelectionChanged(nullptr);
    EXPECT_EQ(shown(*partition, 7), -1);
}

TEST_F(WallTypePanels, ClickSetsTheTypeOfWallsOfThePanelsKind)
{
    auto a = kindWall(0, 0), b = kindWall(0, 1), c = kindWall(2, 1);
    selection() = {a, b, c};
    const int32_t changes = undo->changeCounter;
    click(*partition, 4);
    EXPECT_EQ(a->partitionType(), 4);
    EXPECT_EQ(b->partitionType(), 4);
    EXPECT_EQ(c->partitionType(), 1);
    EXPECT_EQ(c->partitionFinishType(), 1);
    // Two walls changed, but one click counts as one change.
    EXPECT_EQ(undo->changeCounter, changes + 1);
    click(*finish, 2);
    EXPECT_EQ(c->partitionFinishType(), 2);
    EXPECT_EQ(a->partitionFinishType(), 0);
    // "RBMultiple" changes nothing.
    setToggleSelected(partition->multipleButton(), true);
    EXPECT_EQ(a->partitionType(), 4);
}

TEST_F(WallTypePanels, NoChangeWhenHiddenOrInAnotherPhase)
{
    auto a = kindWall(0, 0);
    selection() = {a};
    services->phase = 2;
    click(*partition, 3);
    EXPECT_EQ(a->partitionType(), 0);
    services->phase = 4;
    // The click in phase 2 left the button on. It is switched off first so that the next click is
    // a real change of state and only visibility can stop it.
    setToggleSelected(partition->typeButton(3), false);
    partition->setVisible(false);
    click(*partition, 3);
    EXPECT_EQ(a->partitionType(), 0);
    partition->setVisible(true);
    setToggleSelected(partition->typeButton(3), false);
    // The same click now works, which ties the two earlier refusals to the phase and to
    // visibility.
    click(*partition, 3);
    EXPECT_EQ(a->partitionType(), 3);
}

}  // namespace
}  // namespace zel
