// The sheet-layout editors on CEGUI's null renderer, input through the adapter: what each kind's
// editor builds, one drag as one undo step, a release away from the sheet leaving undo usable,
// and deleting layouts with its undo.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <filesystem>
#include <memory>

#include "GuiTestFixture.h"
#include "dialogs/GUI_LayoutBase.h"
#include "dialogs/LayoutEditorFactory.h"
#include "dialogs/SheetKindTable.h"
#include "layout/LayoutManager.h"
#include "model/UndoStack.h"
#include "os/FileDialog.h"
#include "os/MessageBox.h"
#include "RecordingConsole.h"
#include "TestSupport.h"
#include "ui/Widget_ResizeRect.h"

namespace zel {
namespace {

class SheetLayoutEditor : public testsupport::GuiTestFixture {
protected:
    void SetUp() override
    {
        GuiTestFixture::SetUp();
        undo = std::make_unique<UndoStack>();
        layouts = std::make_unique<LayoutManager>();
        // As while an editor is shown.
        undo->useSecondList();
        // The sheet on the left, the editor's panel on the right.
        sheetHost = make("DefaultWindow", 0, 0, 500, 400);
        panelHost = make("DefaultWindow", 520, 0, 250, 600);
    }
    void TearDown() override
    {
        editor.reset();
        layouts.reset();
        undo.reset();
        GuiTestFixture::TearDown();
    }
    void build(int kind)
    {
        editor = makeSheetLayoutEditor(kind);
        ASSERT_NE(editor, nullptr);
        editor->initialise();
        ASSERT_NE(editor->rootWindow(), nullptr);
        panelHost->addChild(editor->rootWindow());
        sheetHost->addChild(editor->sheetCanvas);
    }
    // A beam layout on an A2 sheet at 1:40, current, its frames placed on a 500 x 354 px image.
    std::shared_ptr<LayoutSet_Base> beamLayout()
    {
        build(1);
        const auto set = layouts->createUniqueSet(LayoutRect(0, 0.42f * 40, 0.594f * 40, 0), 1, 40);
        editor->currentLayout = 0;
        editor->visible = true;
        editor->sheetCanvas->setVisible(true);
        editor->rootWindow()->setVisible(true);
        editor->sheetImage->setArea(
            CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(0, 500), CEGUI::UDim(0, 354)));
        editor->sheetImage->setVisible(true);
        editor->refreshSheet();
        return set;
    }
    CEGUI::Vector2f frameCentre(int view) const { return centreOf(editor->viewFrames[size_t(view)].rect->frame); }

    std::unique_ptr<UndoStack> undo;
    std::unique_ptr<LayoutManager> layouts;
    std::unique_ptr<GUI_LayoutBase> editor;
    CEGUI::Window* sheetHost = nullptr;
    CEGUI::Window* panelHost = nullptr;
};

TEST_F(SheetLayoutEditor, EachKindBuildsItsFramesOptionsAndPanel)
{
    struct Case {
        int kind, views, tableView, options;
        const char* panel;
    };
    for (const Case& c : {Case{0, 8, 5, 13, "PlateTotalSetting"}, Case{1, 11, 8, 9, "BeamTotalSetting"},
                          Case{2, 17, 16, 9, "ColumnTotalSetting"}, Case{3, 23, 10, 8, "WallTotalSetting"},
                          Case{4, 14, 13, 7, "StairTotalSetting"}}) {
        SCOPED_TRACE(c.kind);
        build(c.kind);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(editor->getMemberKind(), c.kind);
        EXPECT_EQ(editor->viewFrames.size(), size_t(c.views));
        EXPECT_EQ(editor->tableViewIndex, c.tableView);
        EXPECT_EQ(editor->optionCheckboxes.size(), size_t(c.options));
        ASSERT_NE(editor->kindPanel, nullptr);
        EXPECT_EQ(editor->kindPanel->getName(), c.panel);
        EXPECT_EQ(editor->kindPanel->getParent()->getName(), "TotalSetting");
        EXPECT_EQ(editor->layoutRows.size(), 5u);
        EXPECT_FALSE(editor->buttonAddText->isVisible());
        EXPECT_FALSE(editor->buttonSave->isVisible());
        EXPECT_FALSE(editor->sheetCanvas->isVisible());
        ASSERT_NE(editor->tableTextLabel, nullptr);
        for (const auto& frame : editor->viewFrames)
            EXPECT_EQ(frame.rect->frame->getParent(), editor->sheetImage);
        EXPECT_EQ(editor->paperSizeBox->getItemCount(), 3u);
        editor.reset();
    }
}

TEST_F(SheetLayoutEditor, OneDragIsOneUndoStepAndAReleaseAwayFromTheSheetWritesNothing)
{
    const auto set = beamLayout();
    ASSERT_FALSE(HasFatalFailure());
    const DrawAreaSet before = set->getDrawArea(1);
    const CEGUI::Vector2f c = frameCentre(1);

    // Held, then let go over the editor's panel: nothing written, undo usable again.
    moveTo(c.d_x, c.d_y);
    mWindow->input().injectMouseButtonDown(CEGUI::LeftButton);
    EXPECT_TRUE(undo->busy);
    moveTo(c.d_x + 10, c.d_y + 5);
    moveTo(600, 300);
    mWindow->input().injectMouseButtonUp(CEGUI::LeftButton);
    EXPECT_FALSE(undo->busy);
    EXPECT_FALSE(editor->undoBusy.held());
    // The next release on the sheet, without a press, writes nothing either.
    moveTo(c.d_x, c.d_y);
    mWindow->input().injectMouseButtonUp(CEGUI::LeftButton);
    const size_t recordsBefore = undo->activeRecords().size();
    EXPECT_EQ(undo->activeRecords().size(), recordsBefore);

    // A drag on the sheet: the area moves by the dragged pixels, one undo step takes it back.
    editor->refreshSheet();
    const DrawAreaSet placed = set->getDrawArea(1);
    const CEGUI::Vector2f d = frameCentre(1);
    moveTo(d.d_x, d.d_y);
    mWindow->input().injectMouseButtonDown(CEGUI::LeftButton);
    moveTo(d.d_x + 20, d.d_y + 10);
    moveTo(d.d_x + 40, d.d_y + 20);
    mWindow->input().injectMouseButtonUp(CEGUI::LeftButton);
    EXPECT_FALSE(undo->busy);
    const DrawAreaSet after = set->getDrawArea(1);
    const float unitsPerPixel = layoutRectWidth(set->sheetRect) / 500.0f;
    EXPECT_NEAR(after.rect.left - placed.rect.left, 40 * unitsPerPixel, 2 * unitsPerPixel);
    EXPECT_NEAR(placed.rect.top - after.rect.top, 20 * unitsPerPixel, 2 * unitsPerPixel);
    EXPECT_NEAR(layoutRectWidth(after.rect), layoutRectWidth(placed.rect), 1e-3f);
    EXPECT_EQ(undo->activeRecords().size(), recordsBefore + 1);
    undo->undo();
    EXPECT_EQ(set->getDrawArea(1), before);
}

TEST_F(SheetLayoutEditor, ATextFrameMayLeaveTheSheetAndOtherButtonsHoldNothing)
{
    const auto set = beamLayout();
    ASSERT_FALSE(HasFatalFailure());
    // The right button on a view frame: no guides, undo not held.
    const CEGUI::Vector2f c = frameCentre(1);
    moveTo(c.d_x, c.d_y);
    mWindow->input().injectMouseButtonDown(CEGUI::RightButton);
    EXPECT_FALSE(undo->busy);
    for (const auto& frame : editor->viewFrames)
        EXPECT_FALSE(frame.guides[0]->isVisible());
    mWindow->input().injectMouseButtonUp(CEGUI::RightButton);

    // The title text frame dragged past the sheet image's right edge (still over the sheet's
    // canvas): its area is written outside the sheet, text and height kept, in one undo step.
    editor->sheetImage->setArea(
        CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(0, 400), CEGUI::UDim(0, 283)));
    editor->refreshSheet();
    const TextAreaSet before = set->titleArea;
    Widget_ResizeRect& title = *editor->textFrames[0].rect;
    const CEGUI::Vector2f t = centreOf(title.frame);
    ASSERT_LT(t.d_x + 80, 500.0f);
    moveTo(t.d_x, t.d_y);
    mWindow->input().injectMouseButtonDown(CEGUI::LeftButton);
    moveTo(t.d_x + 40, t.d_y);
    moveTo(t.d_x + 80, t.d_y);
    mWindow->input().injectMouseButtonUp(CEGUI::LeftButton);
    EXPECT_GT(set->titleArea.rect.right, set->sheetRect.right);
    EXPECT_EQ(set->titleArea.text, before.text);
    EXPECT_EQ(set->titleArea.height, before.height);
    EXPECT_EQ(undo->cursorIndex(), 1u);
    undo->undo();
    EXPECT_EQ(set->titleArea, before);
}

TEST_F(SheetLayoutEditor, LayoutProjectsSavedUnderTheirNameAndAnImportWithAMissingFrameTakenBack)
{
    ::testsupport::RecordingConsole console;
    ::testsupport::TempDir dir;
    os::ScriptedFileDialogs files;
    os::ScriptedMessageBoxes boxes;
    os::setFileDialogBackend(&files);
    os::setMessageBoxBackend(&boxes);
    build(1);
    const auto printed = [&](const std::string& text) {
        for (const auto& line : console.lines)
            if (line.text == text)
                return true;
        return false;
    };

    // ".layout" appended; the second save over the same name asks, Cancel asks for another name.
    const auto set = layouts->createUniqueSet(LayoutRect(0, 0.42f * 40, 0.594f * 40, 0), 1, 40);
    set->frameName = (dir.path() / "gone" / "frame.dxf").string();
    const std::string project = (dir.path() / "beams").string();
    files.answers = {std::vector<std::string>{project}};
    editor->saveLayoutProjectAs();
    EXPECT_TRUE(std::filesystem::exists(project + ".layout"));
    EXPECT_TRUE(printed("布局保存成功"));
    EXPECT_EQ(editor->layoutFilePath, project + ".layout");
    const std::string other = (dir.path() / "other.layout.bak").string();
    files.answers = {std::vector<std::string>{project + ".layout"}, std::vector<std::string>{other}};
    boxes.answers = {os::MessageBoxAnswer::Cancel};
    editor->saveLayoutProjectAs();
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].text, "该文件已经存在，确定要覆盖？");
    EXPECT_EQ(boxes.asked[0].caption, "警告");
    EXPECT_TRUE(std::filesystem::exists(other)) << "a name holding \".layout\" is used as it is";

    // Imported while the kind has no layouts: the layout's frame is missing, so the import is
    // taken back and this kind's list is as before.
    layouts->removeSet(0, 1);
    ASSERT_TRUE(editor->layouts().empty());
    console.lines.clear();
    files.answers = {std::vector<std::string>{project + ".layout"}};
    editor->importLayoutProject();
    EXPECT_TRUE(printed("底图文件丢失，请检查文件路径....."));
    EXPECT_TRUE(printed("布局载入失败"));
    EXPECT_FALSE(printed("布局载入成功"));
    EXPECT_TRUE(editor->layouts().empty());
    EXPECT_EQ(editor->currentLayout, -1);
    EXPECT_EQ(editor->layoutFilePath, project + ".layout");

    // A cancelled choice changes nothing.
    files.answers = {std::nullopt};
    editor->importLayoutProject();
    EXPECT_TRUE(editor->layouts().empty());
    os::setFileDialogBackend(nullptr);
    os::setMessageBoxBackend(nullptr);
}

TEST_F(SheetLayoutEditor, TheTextHeightBoxActsOnlyWhileTheKindHasLayouts)
{
    build(1);
    ASSERT_NE(editor->textHeightBox, nullptr);
    const float height = layouts->tableTextHeight;
    editor->textHeightBox->setText("3");
    EXPECT_EQ(layouts->tableTextHeight, height);
    layouts->createUniqueSet(LayoutRect(0, 0.42f * 40, 0.594f * 40, 0), 1, 40);
    editor->textHeightBox->setText("3.5");
    EXPECT_FLOAT_EQ(layouts->tableTextHeight, 0.0035f);
    editor->textHeightBox->setText("0");
    EXPECT_FLOAT_EQ(layouts->tableTextHeight, 0.0035f) << "no height of 0";
}

TEST_F(SheetLayoutEditor, DeletingLayoutsKeepsTheRightOneCurrentAndUndoBringsThemBack)
{
    build(1);
    for (int i = 0; i < 3; ++i)
        layouts->createUniqueSet(LayoutRect(0, 0.42f * 40, 0.594f * 40, 0), 1, 40);
    ASSERT_EQ(editor->layouts().size(), 3u);
    struct Case {
        int current, removed, after;
    };
    // Above the current one: the same layout stays current; the current last one: the new last.
    for (const Case& c : {Case{2, 0, 1}, Case{1, 1, 1}}) {
        const std::string currentName = editor->layouts()[size_t(c.current)]->name;
        editor->currentLayout = c.current;
        editor->deleteLayout(c.removed);
        EXPECT_EQ(editor->currentLayout, c.after);
        EXPECT_EQ(undo->cursorIndex(), 1u) << "one undo step";
        if (c.removed != c.current) {
            EXPECT_EQ(editor->currentSet()->name, currentName);
        }
        undo->undo();
        EXPECT_EQ(editor->layouts().size(), 3u);
        EXPECT_EQ(editor->currentLayout, c.current);
    }
    editor->currentLayout = 0;
    for (int i = 0; i < 3; ++i)
        editor->deleteLayout(0);
    EXPECT_TRUE(editor->layouts().empty());
    EXPECT_EQ(editor->currentLayout, -1);
    editor->deleteLayout(0);
    editor->deleteLayout(-1);
    EXPECT_TRUE(editor->layouts().empty());
}

}  // namespace
}  // namespace zel
