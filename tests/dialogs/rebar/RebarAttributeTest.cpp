// The bar end pick-and-edit dialog and the two bar tabs of the selection property panel, inside
// the main window on the null renderer: the nearer end by the pick ray, the extra end property
// from the chosen row and boxes, one undo step for two bars picked at once, the length boxes and
// the tabs' buttons.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <memory>
#include <string>
#include <vector>

#include "../../ui/MainWindowFixture.h"
#include "app/GraphicsSystem.h"
#include "dialogs/DialogHelpers.h"
#include "dialogs/GUI_RebarAttribute.h"
#include "dialogs/GUI_RebarAttributeInfo.h"
#include "dialogs/GUI_RebarEdit.h"
#include "dialogs/GUI_RebarInfo.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "slab/subPlate.h"
#include "vorn/core/Ray.h"

namespace zel {
namespace {

using mainwindowtest::MainWindowFixture;

class RebarPickEdit : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        graphics.workPhase = 2;
        dialog = main->rebarAttribute.get();
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(dialog->rootWindow(), nullptr);
        dialog->attach(root, nullptr);
        panel = makeObject<subPlate>();
        floor->addChild(panel);
        for (RebarBatch** slot : {&panel->rxBars, &panel->rzBars}) {
            auto group = makeObject<RebarBatch>();
            panel->addChild(group);
            *slot = group.get();
            groups.push_back(group);
        }
    }
    // A bar from (0,0,0) to (2,0,0) in its group.
    std::shared_ptr<RebarData> bar(RebarBatch* group)
    {
        auto b = group->addRebar(1);
        SingleLine line;
        line.vertices.push_back(SingleLine::Vertex({0, 0, 0}));
        line.vertices.push_back(SingleLine::Vertex({2, 0, 0}));
        b->editShape().addLine(line);
        return b;
    }
    static VORN::Ray rayDownAt(float x) { return VORN::Ray({x, 10, 0}, {0, -1, 0}); }
    void choose(int row)
    {
        for (auto& r : dialog->rows)
            setToggleSelected(r.window, false);
        setToggleSelected(dialog->rows[size_t(row)].window, true);
    }
    GraphicsSystem graphics;
    GUI_RebarAttribute* dialog = nullptr;
    std::shared_ptr<subPlate> panel;
    std::vector<std::shared_ptr<RebarBatch>> groups;
};

TEST_F(RebarPickEdit, RowsOfTheDialog)
{
    ASSERT_EQ(dialog->rows.size(), 7u);
    const uint32_t codes[] = {1, 4, 3, 6, 256, 512, 0};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(dialog->rows[i].flags, codes[i]);
        EXPECT_EQ(std::string(dialog->rows[i].window->getName().c_str()), std::to_string(i) + "ExtendType");
    }
    EXPECT_TRUE(isToggleSelected(dialog->rows[0].window));
    EXPECT_EQ(dialog->generalRow, dialog->extendLengthBox);
}

TEST_F(RebarPickEdit, TheNearerEndTakesTheExtraPropertyTiesGoToTheEnd)
{
    struct Case {
        float x;
        bool start;
    };
    for (const Case& c : {Case{0.2f, true}, Case{1.0f, false}, Case{1.9f, false}}) {
        auto b = bar(panel->rxBars);
        choose(1);
        dialog->extendLengthBox->setText("50");
        dialog->endLengthBox->setText("120");
        UndoBase* group = nullptr;
        ASSERT_TRUE(dialog->applyToPickedBarWithRay(b, rayDownAt(c.x), group)) << c.x;
        const auto& extra = b->extraEndPoints[c.start ? 0 : 1];
        ASSERT_NE(extra, nullptr) << c.x;
        EXPECT_EQ(b->extraEndPoints[c.start ? 1 : 0], nullptr) << c.x;
        EXPECT_EQ(extra->type, 4);
        EXPECT_FLOAT_EQ(extra->extension, 0.05f);
        EXPECT_FLOAT_EQ(extra->hookLength, 0.12f);
        EXPECT_EQ(extra->hookDirection, VORN::Vector3(0, 1, 0));
    }
}

TEST_F(RebarPickEdit, BarsOutsideSlabPanelsAreSkipped)
{
    auto loose = makeObject<RebarBatch>();
    floor->addChild(loose);
    auto b = loose->addRebar(1);
    SingleLine line;
    line.vertices.push_back(SingleLine::Vertex({0, 0, 0}));
    line.vertices.push_back(SingleLine::Vertex({1, 0, 0}));
    b->editShape().addLine(line);
    UndoBase* group = nullptr;
    EXPECT_FALSE(dialog->applyToPickedBarWithRay(b, rayDownAt(0), group));
    EXPECT_FALSE(dialog->applyToPickedBarWithRay(panel->rxBars->addRebar(1), rayDownAt(0), group)) << "no lines";
    EXPECT_EQ(group, nullptr);
}

TEST_F(RebarPickEdit, TwoBarsInOneClickAreOneUndoStep)
{
    auto a = bar(panel->rxBars), b = bar(panel->rzBars);
    const size_t before = UndoStack::getSingleton().cursorIndex();
    UndoBase* group = nullptr;
    dialog->applyToPickedBarWithRay(a, rayDownAt(0), group);
    dialog->applyToPickedBarWithRay(b, rayDownAt(0), group);
    EXPECT_EQ(UndoStack::getSingleton().cursorIndex(), before + 1);
    UndoStack::getSingleton().undo();
    const auto barsX = panel->rxBars->copyRebarList(true);
    const auto barsZ = panel->rzBars->copyRebarList(true);
    for (const auto& list : {barsX, barsZ})
        for (const auto& restored : list)
            EXPECT_EQ(restored->extraEndPoints[0], nullptr);
}

TEST_F(RebarPickEdit, LengthBoxesReadWholeMillimetresAndCutToEdgeDisablesExtension)
{
    dialog->extendLengthBox->setText("");
    dialog->rewriteLengthBox(dialog->extendLengthBox);
    EXPECT_EQ(std::string(dialog->extendLengthBox->getText().c_str()), "0");
    choose(5);
    EXPECT_TRUE(dialog->extendLengthBox->isDisabled());
    dialog->extendLengthBox->setText("30");
    EXPECT_FLOAT_EQ(dialog->currentChoice().extension, 0.03f);
    EXPECT_EQ(dialog->currentChoice().type, 512);
    choose(0);
    EXPECT_FALSE(dialog->extendLengthBox->isDisabled());
}

TEST_F(RebarPickEdit, ShowingClearsTheSelectionAndAsksForClicks)
{
    auto member = addMember(0x200);
    SelectionSet s;
    s.objects.push_back(member);
    main->setSelection(s, nullptr, false, false);
    dialog->setVisible(true);
    EXPECT_TRUE(main->selection.objects.empty());
    EXPECT_EQ(lastMessage(), GUI_RebarAttribute::kPickPrompt);
    // Any other selection while shown is dropped again.
    main->setSelection(s, nullptr, true, true);
    EXPECT_TRUE(main->selection.objects.empty());
    dialog->setVisible(false);
}

TEST_F(RebarPickEdit, TabsOpenTheirDialogs)
{
    GUI_RebarEdit edit;
    GUI_RebarInfo info;
    ASSERT_NE(edit.button, nullptr);
    ASSERT_NE(info.button, nullptr);
    EXPECT_EQ(std::string(edit.rootWindow()->getName().c_str()), "RebarEdit");
    edit.attach(root, nullptr);
    info.attach(root, nullptr);
    edit.openDialog();
    EXPECT_TRUE(dialog->visible);
    auto b = bar(panel->rxBars);
    SelectionSet s;
    s.objects.push_back(groups[0]);
    main->setSelection(s, nullptr, false, false);
    info.openDialog();
    EXPECT_TRUE(main->rebarAttributeInfo->visible);
    EXPECT_EQ(main->rebarAttributeInfo->shownBars.size(), 1u);
    // Clicking again refills from the present selection.
    bar(panel->rxBars);
    info.openDialog();
    EXPECT_EQ(main->rebarAttributeInfo->shownBars.size(), 2u);
    dialog->setVisible(false);
}

}  // namespace
}  // namespace zel
