// The contents editor without a display: the shipped template under the overlay with the five
// column rectangles on it, a header column dragged diagonally (only sideways, one undo step), the
// row count box refusing 0, the numbering switches, and saving a layout project.
#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "GuiTestFixture.h"
#include "RecordingConsole.h"
#include "TestSupport.h"
#include "app/GraphicsSystem.h"
#include "dialogs/BackgroundDrawingCache.h"
#include "dialogs/ContentsColumns.h"
#include "dialogs/GUI_ContentsEdit.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutSet_Contents.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "recognition/StrReferenceGraph.h"
#include "ui/DialogScopes.h"
#include "ui/Widget_ResizeRect.h"

namespace zel {
namespace {

// The owner's part: the template read by the program's DXF reader, as the manager loads it.
struct TemplateOwner : GUI_ChangingSelectionProperty_Listener {
    StrReferenceGraph* loadReferenceDrawing(const std::string* path, bool) override
    {
        ++loads;
        if (!path)
            return nullptr;  // the user cancelled the choice
        entry = cache.load(*path);
        if (entry.drawing)
            entry.drawing->sourcePath = *path;
        return entry.drawing.get();
    }
    void leaveEditor() override { ++leaves; }
    BackgroundDrawingCache cache;
    BackgroundDrawingCache::Entry entry;
    int loads = 0;
    int leaves = 0;
};

class ContentsEditor : public testsupport::GuiTestFixture {
protected:
    void SetUp() override
    {
        GuiTestFixture::SetUp();
        undo.useSecondList();
        if (!LayoutManager::getSingletonPtr())
            layouts = std::make_unique<LayoutManager>();
        editor = std::make_unique<GUI_ContentsEdit>();
        ASSERT_NE(editor->rootWindow(), nullptr);
        mRoot->addChild(editor->rootWindow());
        mRoot->addChild(editor->contentsOverlay);
        editor->changingSelectionListener = &owner;
        editor->entries.beginInteraction = [] {};
        editor->entries.projectPath = [] { return std::string(); };
        // The view shows the drawing's box with a margin of 0.01 m on every side.
        editor->entries.showDrawing = [](const StrReferenceGraph& drawing, std::array<float, 4>& view) {
            const VORN::Aabb box = drawing.boundingBox();
            view = {box.getMinimum().x - 0.01f, box.getMinimum().z - 0.01f, box.getMaximum().x + 0.01f,
                    box.getMaximum().z + 0.01f};
            return true;
        };
        editor->entries.chooseFile = [this](const std::string&, std::string& path, bool) {
            ++dialogs;
            if (answers.empty())
                return false;
            path = answers.front();
            answers.erase(answers.begin());
            return true;
        };
        editor->entries.askOkCancel = [this](const std::string&, const std::string&) {
            ++questions;
            return overwrite;
        };
    }
    void TearDown() override
    {
        editor.reset();
        layouts.reset();
        GuiTestFixture::TearDown();
    }
    std::string templatePath() const
    {
        return std::string(KVTA_SOURCE_DIR) + "/" + LayoutSet_Contents::kDefaultTemplatePath;
    }
    static CEGUI::MouseEventArgs release(CEGUI::Window* window)
    {
        CEGUI::MouseEventArgs args(window);
        args.button = CEGUI::LeftButton;
        return args;
    }
    static std::string text(const CEGUI::Window* window) { return window->getText().c_str(); }

    GraphicsSystem graphics;
    UndoStack undo;
    std::unique_ptr<LayoutManager> layouts;
    TemplateOwner owner;
    std::unique_ptr<GUI_ContentsEdit> editor;
    ::testsupport::RecordingConsole console;
    std::vector<std::string> answers;
    int dialogs = 0;
    int questions = 0;
    bool overwrite = false;
};

TEST_F(ContentsEditor, TemplateColumnsAndAHeaderDraggedDiagonally)
{
    auto& contents = *editor->contents;
    contents.templatePath = templatePath();
    editor->setVisible(true);
    editor->loadTemplate(true);
    ASSERT_TRUE(editor->templateLoaded) << (console.lines.empty() ? "" : console.lines.back().text);
    EXPECT_TRUE(editor->templateOutline->isVisible());
    EXPECT_NEAR(contents.sheetRect.right, 0.21f, 1e-4f);
    EXPECT_NEAR(contents.sheetRect.top, 0.297f, 1e-4f);
    EXPECT_EQ(text(editor->pathBox).rfind(contents.templatePath, 0), 0u);  // the box ends it with a newline
    EXPECT_EQ(text(editor->labelFileName), "文件名称：contents.dxf");
    // The outline covers the drawing inside the view's margin.
    EXPECT_NEAR(editor->templateOutline->getXPosition().d_scale, 0.01f / 0.23f, 1e-4f);
    EXPECT_NEAR(editor->templateOutline->getWidth().d_scale, 0.21f / 0.23f, 1e-4f);
    // The scale column starts switched off; the others and the name column are shown.
    const auto frame = [this](int column) { return editor->columnFrames[size_t(column)]->frame; };
    EXPECT_FALSE(frame(3)->isVisible());
    for (int column : {0, 1, 2, 4})
        EXPECT_TRUE(frame(column)->isVisible()) << column;
    const auto body = contentscolumns::columnFrame(contents, 4);
    EXPECT_NEAR(frame(4)->getXPosition().d_scale, body.x, 1e-6f);
    EXPECT_NEAR(frame(4)->getWidth().d_scale, body.width, 1e-6f);

    // A release with nothing held changes nothing.
    const size_t steps = undo.cursorIndex();
    editor->onOverlayReleased(release(editor->contentsOverlay));
    EXPECT_EQ(undo.cursorIndex(), steps);

    // The drawing-number column dragged right and down: only its x is taken.
    const LayoutRect before = contents.getHandle(1);
    const float y = frame(1)->getYPosition().d_scale;
    Widget_ResizeRect& number = *editor->columnFrames[1];
    number.moving = true;
    frame(1)->setXPosition(CEGUI::UDim(frame(1)->getXPosition().d_scale + 0.1f, 0));
    frame(1)->setYPosition(CEGUI::UDim(y + 0.05f, 0));
    editor->onOverlayReleased(release(frame(1)));
    EXPECT_FALSE(number.moving);
    const LayoutRect after = contents.getHandle(1);
    EXPECT_NEAR(after.left, before.left + 0.021f, 1e-5f);
    EXPECT_NEAR(after.right - after.left, before.right - before.left, 1e-5f);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.bottom, before.bottom);
    EXPECT_NEAR(frame(1)->getYPosition().d_scale, y, 1e-6f);  // back on the header row
    EXPECT_EQ(undo.cursorIndex(), steps + 1);
    EXPECT_EQ(LayoutManager::getSingleton().contents, editor->contents);  // committed

    undo.undo();
    editor->onUndoChanged(nullptr);
    EXPECT_EQ(contents.getHandle(1), before);
    EXPECT_NEAR(frame(1)->getXPosition().d_scale, contentscolumns::columnFrame(contents, 1).x, 1e-6f);
    // The anchor the drawings read follows the restored rectangle.
    EXPECT_NEAR(contents.columnAnchors[1].x, before.left - contents.getHandle(4).left, 1e-6f);

    // Unticking the serial-number switch hides its rectangle, also after a reload.
    EXPECT_TRUE(isToggleSelected(editor->columnSwitches[0]));
    EXPECT_FALSE(isToggleSelected(editor->columnSwitches[3]));  // scale
    setToggleSelected(editor->columnSwitches[0], false);
    EXPECT_FALSE(frame(0)->isVisible());
    editor->loadTemplate(true);
    EXPECT_FALSE(frame(0)->isVisible());
}

TEST_F(ContentsEditor, StoredTemplatesAreFoundAgainOrReported)
{
    auto& contents = *editor->contents;
    // A layout saved with the old template name finds the shipped DXF beside it.
    contents.templatePath = (std::filesystem::path(templatePath()).replace_extension(".dwg")).string();
    editor->loadTemplate(true);
    EXPECT_TRUE(editor->templateOutline->isVisible());
    EXPECT_EQ(contents.templatePath, templatePath());

    // Nowhere to be found: the console says so and nothing changes.
    contents.templatePath = "/nowhere/contents.dxf";
    const int loads = owner.loads;
    editor->loadTemplate(true);
    ASSERT_FALSE(console.lines.empty());
    EXPECT_EQ(console.lines.back().text, "底图文件丢失，请检查文件路径.....");
    EXPECT_EQ(console.lines.back().level, 2);
    EXPECT_EQ(owner.loads, loads);
    EXPECT_EQ(contents.templatePath, "/nowhere/contents.dxf");
}

TEST_F(ContentsEditor, NewTemplateCancelledLeavesTheDefaultSetAndExitLeaves)
{
    LayoutManager& manager = LayoutManager::getSingleton();
    const auto old = editor->contents;
    old->rowCount = 9;
    old->applyHandles(old);
    const auto press = [this](const char* name) {
        CEGUI::WindowEventArgs args(editor->rootWindow()->getChild(name));
        editor->onButtonClicked(args);
    };
    press("Buttons/ButtonTextLoad");  // the owner's file choice is cancelled
    EXPECT_EQ(owner.loads, 1);
    ASSERT_NE(editor->contents, old);
    EXPECT_EQ(manager.contents, editor->contents);
    EXPECT_EQ(editor->contents->rowCount, LayoutSet_Contents().rowCount);
    press("Buttons/ButtonTextExit");
    EXPECT_EQ(owner.leaves, 1);

    // Another project's contents set replaced the manager's: the next show edits that one.
    manager.contents = std::make_shared<LayoutSet_Contents>();
    editor->setVisible(true);
    EXPECT_EQ(editor->contents, manager.contents);
}

TEST_F(ContentsEditor, TemplateOfTheWrongSizeIsRefused)
{
    ::testsupport::TempDir dir;
    const std::string small = (dir.path() / "small.dxf").string();
    std::string out;
    ASSERT_EQ(::testsupport::runProgram({::testsupport::debianPython(),
                                         std::string(KVTA_SOURCE_DIR) + "/tests/dialogs/layout/frame_fixture.py", small,
                                         "5", "5"},
                                        &out),
              0)
        << out;
    editor->contents->templatePath = small;
    editor->loadTemplate(true);
    ASSERT_FALSE(console.lines.empty());
    EXPECT_EQ(console.lines.back().text, "导入底图大小不符合要求，请将图纸做成1:1比例，单位毫米");
    EXPECT_FALSE(editor->templateOutline->isVisible());
    EXPECT_FALSE(editor->templateLoaded);
    EXPECT_EQ(editor->contents->templatePath, small);  // the path is taken all the same
}

TEST_F(ContentsEditor, RowCountRefusesZeroAndTheSwitchesChangeTheNumbering)
{
    LayoutManager& manager = LayoutManager::getSingleton();
    editor->setVisible(true);
    CEGUI::Window* rows = editor->commonBoxes[0];
    EXPECT_EQ(text(rows), "21");
    rows->setText("30");
    EXPECT_EQ(manager.contentsRowCount, 30);
    EXPECT_EQ(text(editor->rowCountLabel), "行数：30");
    rows->setText("0");
    EXPECT_EQ(manager.contentsRowCount, 30);
    EXPECT_EQ(text(rows), "30");
    editor->commonBoxes[3]->setText("K-");
    EXPECT_EQ(manager.numberPrefix, "K-");

    setToggleSelected(editor->commonCheckbox, true);
    EXPECT_TRUE(manager.numberPerFloor);
    EXPECT_FALSE(isToggleSelected(editor->commonCheckbox));
    EXPECT_TRUE(editor->floorPanel->isVisible());
    setToggleSelected(editor->floorCheckbox, false);
    EXPECT_FALSE(manager.numberPerFloor);
    EXPECT_TRUE(isToggleSelected(editor->floorCheckbox));
    EXPECT_FALSE(editor->floorPanel->isVisible());
}

TEST_F(ContentsEditor, FloorRowsFollowTheBuildingAndKeepTheValuesOfFloorsThatWentAway)
{
    LayoutManager& manager = LayoutManager::getSingleton();
    ObjectManager objects;
    objects.reset();
    editor->setVisible(true);
    EXPECT_EQ(editor->floorRows.size(), 1u);  // no floors: the rows stay
    EXPECT_TRUE(manager.floorFirstNumbers.empty());

    for (int i = 0; i < 5; ++i)
        objects.currentBuilding().addFloor(1);
    editor->setVisible(false);
    editor->setVisible(true);
    ASSERT_EQ(editor->floorRows.size(), 5u);
    EXPECT_EQ(manager.floorPrefixes, (std::vector<std::string>(5, "B-10-")));
    const auto caption = [](const GUI_ContentsEdit::FloorRow& row) {
        for (size_t i = 0; i < row.row->getChildCount(); ++i)
            if (std::string(row.row->getChildAtIdx(i)->getText().c_str()).rfind("第", 0) == 0)
                return std::string(row.row->getChildAtIdx(i)->getText().c_str());
        return std::string();
    };
    EXPECT_EQ(caption(editor->floorRows[2]), "第3层");
    editor->floorRows[4].boxes[1]->setText("40");
    editor->floorRows[4].boxes[3]->setText("F5-");
    EXPECT_EQ(manager.floorFirstNumbers[4], 40);
    EXPECT_TRUE(editor->floorRows[4].boxes[0]->isDisabled());  // the row count is not edited here

    // Five floors, then two, then five again: the lists keep every floor's values.
    auto& floors = objects.currentBuilding().floors;
    const auto removed = std::vector<std::shared_ptr<BaseObject>>(floors.begin() + 2, floors.end());
    floors.resize(2);
    editor->setVisible(false);
    editor->setVisible(true);
    EXPECT_EQ(editor->floorRows.size(), 2u);
    EXPECT_EQ(manager.floorFirstNumbers.size(), 5u);
    floors.insert(floors.end(), removed.begin(), removed.end());
    editor->setVisible(false);
    editor->setVisible(true);
    ASSERT_EQ(editor->floorRows.size(), 5u);
    EXPECT_EQ(text(editor->floorRows[4].boxes[1]), "40");
    EXPECT_EQ(text(editor->floorRows[4].boxes[3]), "F5-");
}

TEST_F(ContentsEditor, SavingAppendsTheEndingAndCancelAsksAgain)
{
    ::testsupport::TempDir dir;
    const std::string plain = (dir.path() / "contents").string();
    editor->contents->rowCount = 17;
    editor->contents->applyHandles(editor->contents);  // the set is the manager's
    answers = {plain};
    editor->saveContentsFile();
    EXPECT_TRUE(std::filesystem::exists(plain + ".layout"));
    ASSERT_FALSE(console.lines.empty());
    EXPECT_EQ(console.lines.back().text, "目录保存成功");

    // The file exists: Cancel to the question opens the dialog again, which is then cancelled.
    answers = {plain};
    dialogs = 0;
    overwrite = false;
    editor->saveContentsFile();
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(dialogs, 2);

    // Read back: the file's contents set becomes the editor's.
    editor->contents->rowCount = 5;
    answers = {plain + ".layout"};
    editor->loadContentsFile();
    EXPECT_EQ(console.lines.back().text, "目录载入成功");
    ASSERT_NE(editor->contents, nullptr);
    EXPECT_EQ(editor->contents, LayoutManager::getSingleton().contents);
    EXPECT_EQ(editor->contents->rowCount, 17);
}

}  // namespace
}  // namespace zel
