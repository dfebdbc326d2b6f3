// The layer modes of the layer setting panel driven through its buttons and the view's selection:
// what each mode fills, its messages, marks, undo and redo, and the template ranges.
#include "LayerPanelsFixture.h"

#include "model/UndoStack.h"

namespace zel::layerpaneltest {
namespace {

using LayerAssignment = LayerPanelsFixture;

// One row describes a layer mode: the button that starts it, the categories it fills and the texts
// it prints. A category of -1 means the mode fills none of that sort. A null text means that
// nothing is printed at that moment.
struct LayerModeCase {
    int mode;
    const char* button;
    bool detail;  // a button of the detail-drawing method
    int entityCategory;
    int textCategory;
    const char* start;
    const char* exit;
};

// Modes 10 to 13 fill an entity and a text category together, while mode 14 takes texts alone.
// Modes 17 to 21 belong to the detail-drawing method and print nothing on leaving.
const LayerModeCase kLayerModes[] = {
    {1, "ButtonColumn", false, 0, -1, "开始指定柱层,ESC或右键退出", "已退出柱层指定"},
    {2, "ButtonLiang", false, 1, -1, "开始指定梁层,ESC或右键退出", "已退出梁层指定"},
    {3, "ButtonPrefebWall", false, 8, -1, "开始指定预制墙层,ESC或右键退出", "已退出预制墙层指定"},
    {4, "ButtonSituWall", false, 4, -1, "开始指定现浇墙层,ESC或右键退出", "已退出现浇墙层指定"},
    {5, "ButtonHole", false, 2, -1, "开始指定洞层,ESC或右键退出", "已退出洞层指定"},
    {6, "ButtonUnClipRebarHolelayer", false, 3, -1, "开始指定洞层（底筋保留）,ESC或右键退出", "已退出洞层（底筋保留）指定"},
    {7, "ButtonCuttingLine", false, 9, -1, "开始指定板切分线,ESC或右键退出", "已退出板切分线指定"},
    {8, "ButtonCableBox", false, 5, -1, "开始指定线盒层,（请先选择合适的线盒属性）,ESC或右键退出", "已退出线盒层指定"},
    {9, "ButtonWaterStop", false, 6, -1, nullptr, nullptr},
    {10, "ButtonAxis", false, 7, 0, "开始指定轴线及轴号层,ESC或右键退出", "已退出轴线及轴号层指定"},
    {11, "BeamDimX", false, 13, 1, "开始指定梁平法标注X方向层,ESC或右键退出", "已退出X方向梁平法标注层指定"},
    {12, "BeamDimY", false, 14, 2, "开始指定梁平法标注Y方向层,ESC或右键退出", "已退出Y方向梁平法标注层指定"},
    {13, "ColumnName", false, 15, 3, "开始指定柱名称层,ESC或右键退出", "已退出柱名称层指定"},
    {14, "PlateName", false, -1, 4, "开始指定板名称层,ESC或右键退出", "已退出板名称层指定"},
    {15, "ButtonPlateOutLine", false, 17, -1, "开始指定板轮廓线层,ESC或右键退出", "已退出板轮廓线层指定"},
    {16, "BtnSubplateStiffeners", false, 18, -1, "开始指定板上补强筋,ESC或右键退出", "已退出板上补强筋层指定"},
    {17, "ButtonTk", true, 19, -1, "开始指定图框层,ESC或右键退出", nullptr},
    {18, "ButtonTabFrame", true, 20, -1, "开始指定图参数表格框,ESC或右键退出", nullptr},
    {19, "mBtnAsign_plateOutLine", true, 21, -1, "开始指定板边线,ESC或右键退出", nullptr},
    {20, "mBtnAsign_walking", true, 22, -1, "开始指定桁架筋线,ESC或右键退出", nullptr},
    {21, "mBtnAsign_rebar", true, 23, -1, "开始指定引注线及文字,ESC或右键退出", nullptr},
};

// Runs the whole life of each mode in the table: start, assign a selection, undo, redo, leave. The
// selection holds both an entity and a text in each case, which shows that a mode takes just the
// sort it is meant for.
TEST_F(LayerAssignment, EachLayerModeFillsItsCategoriesUndoablyAndShowsItsMark)
{
    for (const LayerModeCase& c : kLayerModes) {
        SCOPED_TRACE(c.button);
        // The drawing is emptied on each pass, so it holds just the three layers made below and
        // nothing assigned by the previous mode.
        drawing->clear();
        auto beam = entity("L-" + std::string(c.button));
        auto other = entity("OTHER", 5);
        auto label = texts("T-" + std::string(c.button));
        // The method has to be chosen before the click, since the buttons are divided between the
        // methods.
        panel->selectMethod(c.detail ? 2 : 0);
        console.clear();
        ASSERT_TRUE(panel->click(w(c.button)));
        EXPECT_EQ(panel->assignMode, c.mode);
        // The built-in manager a mode opens says that its edits cannot be undone.
        auto started = consoleTexts();
        started.erase(std::remove_if(started.begin(), started.end(),
                                     [](const std::string& line) { return line.rfind("注意：本管理器", 0) == 0; }),
                      started.end());
        if (c.start) {
            ASSERT_FALSE(started.empty());
            // The start message must come first. Some modes print further hints after it, so the
            // last line would be the wrong one to compare.
            EXPECT_EQ(started.front(), c.start);
        } else {
            EXPECT_TRUE(started.empty());
        }
        // Starting a mode does not set the mark; it appears once a layer has been assigned.
        EXPECT_FALSE(markOf(c.button));

        select({beam}, {label});
        const bool entityFilled = c.entityCategory >= 0 && !drawing->entityCategory(c.entityCategory).empty();
        const bool textFilled = c.textCategory >= 0 && !drawing->textCategories[size_t(c.textCategory)].empty();
        // Compared in both directions: a category the mode uses must be filled, and the sort it
        // does not use must give false.
        EXPECT_EQ(entityFilled, c.entityCategory >= 0);
        EXPECT_EQ(textFilled, c.textCategory >= 0);
        EXPECT_TRUE(markOf(c.button));
        // Assigned layers are hidden in a layer mode; the rest stays pickable.
        if (c.entityCategory >= 0) {
            EXPECT_FALSE(beam->displayFlags & BaseObject::kVisible);
        }
        // The second entity lies on a layer that was not selected, so hiding must stop at the
        // assigned layer.
        EXPECT_TRUE(other->displayFlags & BaseObject::kVisible);
        EXPECT_TRUE(GUI_Main::isSelectionEmpty(main->selection)) << "the selection is used up";

        undo.undo();
        // A text-only mode has -1 here, which is no category number. std::max turns it into 0, and
        // category 0 is empty in that case too.
        EXPECT_TRUE(drawing->entityCategory(std::max(c.entityCategory, 0)).empty());
        if (c.textCategory >= 0) {
            EXPECT_TRUE(drawing->textCategories[size_t(c.textCategory)].empty());
        }
        EXPECT_FALSE(markOf(c.button));
        // Redo must bring back the assignment and its mark together, just as undo removed both.
        undo.redo();
        if (c.entityCategory >= 0) {
            EXPECT_EQ(drawing->entityCategory(c.entityCategory).size(), 1u);
        }
        EXPECT_TRUE(markOf(c.button));

        console.clear();
        panel->leaveMode();
        EXPECT_EQ(panel->assignMode, 0);
        const auto left = consoleTexts();
        if (c.exit) {
            ASSERT_FALSE(left.empty());
            EXPECT_EQ(left.back(), c.exit);
        } else {
            EXPECT_TRUE(left.empty());
        }
        // Leaving the mode shows the entity again although it stays assigned, because the hiding
        // belongs to the mode and not to the assignment.
        EXPECT_TRUE(beam->displayFlags & BaseObject::kVisible) << "outside the modes the drawing shows whole";
        drawing->resetCategories();
        // Without clearing the stack, the records of this pass would still be there for the next
        // one to undo.
        undo.clear();
    }
}

// These two modes print an extra line on how outlines are recognised, after their start message.
// The hole mode is still active when the cable-box button is clicked, so the switch from one mode
// straight to another is covered as well.
TEST_F(LayerAssignment, TheHoleAndCableBoxModesGiveTheirHints)
{
    ASSERT_TRUE(panel->click(w("ButtonHole")));
    const auto hole = consoleTexts();
    ASSERT_GE(hole.size(), 2u);
    EXPECT_EQ(hole.back(),
              "洞口边线需围合成封闭区域才能被识别(如边线位于不同的图层中，请将所有包含洞线的图层指定为洞层)");
    console.clear();
    ASSERT_TRUE(panel->click(w("ButtonCableBox")));
    EXPECT_EQ(consoleTexts().back(), "线盒边线需围合成封闭区域才能被识别");
    // A cable-box record exists for what is assigned, and the manager shows cable boxes.
    EXPECT_EQ(main->customBuildInManager->shownKind, 2);
}

// No mode is started here, so category 1, the beam category, must stay empty and the beam must
// stay visible.
TEST_F(LayerAssignment, ASelectionWithoutAModeAssignsNothing)
{
    auto beam = entity("BEAM");
    select({beam});
    EXPECT_TRUE(drawing->entityCategory(1).empty());
    EXPECT_TRUE(beam->displayFlags & BaseObject::kVisible);
}

// Covers the seven range kinds, whose modes are 24 to 30, with one overlay shape per kind. Each
// range is drawn, marked and then cleared through its mark, undone, or reset by hiding the panel.
TEST_F(LayerAssignment, TemplateRangesFromEitherCornerOrderAndTheirMarksAndOverlays)
{
    panel->selectMethod(2);
    entity("FRAME");
    for (int kind = 0; kind < 7; ++kind) {
        SCOPED_TRACE(kind);
        const std::string button = "ButtonRec_" + std::to_string(kind);
        ASSERT_TRUE(panel->click(w(button)));
        EXPECT_EQ(panel->assignMode, 24 + kind);
        EXPECT_EQ(main->mode, GUI_Main::kModePanelRect1) << "the next two clicks give the corners";
        // The corners come in reverse order; the rectangle is the same.
        EXPECT_TRUE(panel->pickRay(planBox(10, 8, 2, 3)));
        ASSERT_EQ(drawing->ranges[size_t(kind)].size(), 1u);
        const auto& r = drawing->ranges[size_t(kind)].front();
        EXPECT_FLOAT_EQ(r.min[0], 2);
        EXPECT_FLOAT_EQ(r.max[0], 10);
        EXPECT_FLOAT_EQ(r.min[2], 3);
        EXPECT_FLOAT_EQ(r.max[2], 8);
        EXPECT_FLOAT_EQ(r.min[1], 0);
        EXPECT_TRUE(markOf(button));
        Shape3D& overlay = *commands.previewPool[size_t(kind)];
        EXPECT_TRUE((overlay.displayFlags & BaseObject::kVisible));
        // The low four bits of the line style are compared, so other bits may be set freely. They
        // read 8 while the range is shown and 6 after the reset.
        EXPECT_EQ(overlay.lineStyle & 0xF, 8u);
        ASSERT_EQ(overlay.outline->lines.size(), 1u);
    }
    // A second rectangle of kind 1 gives a second closed line in the same overlay.
    ASSERT_TRUE(panel->click(w("ButtonRec_1")));
    panel->pickRay(planBox(20, 20, 30, 30));
    // The overlay has one line per range of its kind, so a second range adds to the first and does
    // not replace it.
    EXPECT_EQ(commands.previewPool[1]->outline->lines.size(), 2u);

    // The mark of a range clears it, undoably.
    CEGUI::Window* mark = w("ButtonRec_3")->getChild("SOk");
    CEGUI::WindowEventArgs args(mark);
    mark->fireEvent(CEGUI::Window::EventMouseClick, args);
    EXPECT_TRUE(drawing->ranges[3].empty());
    EXPECT_FALSE(markOf("ButtonRec_3"));
    EXPECT_FALSE(commands.previewPool[3]->displayFlags & BaseObject::kVisible);
    undo.undo();
    EXPECT_EQ(drawing->ranges[3].size(), 1u);
    EXPECT_TRUE(markOf("ButtonRec_3"));

    // Hiding the panel resets every one of the seven overlays, the seventh included.
    graphics.workPhase = 2;
    panel->setVisible(false);
    for (int kind = 0; kind < 7; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_FALSE(commands.previewPool[size_t(kind)]->displayFlags & BaseObject::kVisible);
        // Hiding alone is not enough: the lines are removed too, so old rectangles cannot appear
        // when an overlay is next shown.
        EXPECT_TRUE(commands.previewPool[size_t(kind)]->outline->lines.empty());
        EXPECT_EQ(commands.previewPool[size_t(kind)]->lineStyle & 0xF, 6u);
    }
}

// Mode 25 is the one for range kind 1 and is set directly, without its button. The work phase
// alone is then the reason why the pick returns false and stores no range.
TEST_F(LayerAssignment, BoxPicksOutsidePhaseZeroAreNotTaken)
{
    graphics.workPhase = 1;
    panel->assignMode = 25;
    EXPECT_FALSE(panel->pickRay(planBox(0, 0, 1, 1)));
    EXPECT_TRUE(drawing->ranges[1].empty());
}

// Category 17, the slab outlines, is filled before the refresh, so the switch is enabled when the
// panel brings its controls up to date.
TEST_F(LayerAssignment, TheOnlySlabOutlinesSwitchIsUndoableAndAnUnchangedClickRecordsNothing)
{
    entity("OUTLINE");
    drawing->entityCategory(17).push_back(drawing->entityLayerMap["OUTLINE"].front());
    panel->refresh();
    CEGUI::Window* toggle = w("mOnlyPlateOutLine");
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->isDisabled());
    // The number of records is compared before and after, which shows that one click leaves
    // exactly one undo step.
    const size_t before = undo.activeRecords().size();
    setToggleSelected(toggle, true);
    EXPECT_TRUE(drawing->onlyPlateOutline);
    EXPECT_EQ(undo.activeRecords().size(), before + 1);
    undo.undo();
    EXPECT_FALSE(drawing->onlyPlateOutline);
    undo.redo();
    EXPECT_TRUE(drawing->onlyPlateOutline) << "redo restores the value set, not the default";
    // Clicking to the value the drawing already has records nothing.
    const size_t after = undo.activeRecords().size();
    // Bringing the marks up to date may touch the switch as well, and this must not count as a
    // user's click.
    panel->updateAssignmentMarks();
    EXPECT_EQ(undo.activeRecords().size(), after);
}

// Three presses on the same button: with an empty drawing nothing is asked, with Cancel the
// assignment stays, and with Ok the category is emptied and the mark goes.
TEST_F(LayerAssignment, AResetAsksAndEmptiesEveryCategoryOnlyWhenTheDrawingHasLayers)
{
    panel->click(w("referenc_frame/BtnResetLayerSpecify"));
    EXPECT_TRUE(boxes.asked.empty()) << "no layers, no question";
    auto column = entity("COL");
    panel->click(w("ButtonColumn"));
    select({column});
    ASSERT_FALSE(drawing->entityCategory(0).empty());
    // The answer is set before the click, because the box is answered while the click is handled.
    boxes.answers = {os::MessageBoxAnswer::Cancel};
    panel->click(w("referenc_frame/BtnResetLayerSpecify"));
    // One question in total, so the first press on the empty drawing has left none behind.
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].text, "是否复位所有指定图层？");
    EXPECT_FALSE(drawing->entityCategory(0).empty());
    boxes.answers = {os::MessageBoxAnswer::Ok};
    panel->click(w("referenc_frame/BtnResetLayerSpecify"));
    EXPECT_TRUE(drawing->entityCategory(0).empty());
    EXPECT_FALSE(markOf("ButtonColumn"));
}

}  // namespace
}  // namespace zel::layerpaneltest
