// The drawing layout manager on CEGUI's null renderer: what it builds, which editor a show
// gives, the undo list while an editor is shown, and a hide that changes nothing.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <memory>

#include "GuiTestFixture.h"
#include "dialogs/GUI_ContentsEdit.h"
#include "dialogs/GUI_LayoutBase.h"
#include "dialogs/GUI_LayoutManager.h"
#include "layout/LayoutManager.h"
#include "model/BaseObject.h"
#include "model/UndoStack.h"
#include "RecordingConsole.h"
#include "TestSupport.h"

namespace zel {
namespace {

class LayoutManagerPanel : public testsupport::GuiTestFixture {
protected:
    void SetUp() override
    {
        GuiTestFixture::SetUp();
        undo = std::make_unique<UndoStack>();
        layouts = std::make_unique<LayoutManager>();
        manager = std::make_unique<GUI_LayoutManager>();
        ASSERT_NE(manager->rootWindow(), nullptr);
        manager->attach(mRoot, nullptr);
        mRoot->addChild(manager->sheetHost);
    }
    void TearDown() override
    {
        manager.reset();
        layouts.reset();
        undo.reset();
        GuiTestFixture::TearDown();
    }
    std::unique_ptr<UndoStack> undo;
    std::unique_ptr<LayoutManager> layouts;
    std::unique_ptr<GUI_LayoutManager> manager;
};

TEST_F(LayoutManagerPanel, BuildsFiveSheetEditorsHiddenWithTheirSheetsInItsHost)
{
    EXPECT_EQ(manager->currentKind, GUI_LayoutManager::kNone);
    EXPECT_EQ(manager->returnPhase, 3);
    EXPECT_EQ(manager->savedInteractionMode, -1);
    EXPECT_FALSE(manager->cameraSaved);
    // The file's own edit panels are gone: any such child is an editor's root from its own copy.
    CEGUI::Window* root = manager->rootWindow();
    EXPECT_FALSE(root->isChild("PicFrameEdit"));
    if (root->isChild("ContentEdit")) {
        ASSERT_NE(manager->contentsEditor, nullptr);
        EXPECT_EQ(root->getChild("ContentEdit"), manager->contentsEditor->rootWindow());
    }
    // The contents editor's template overlay lies in the same host as the sheets.
    auto* contents = dynamic_cast<GUI_ContentsEdit*>(manager->contentsEditor.get());
    ASSERT_NE(contents, nullptr);
    ASSERT_NE(contents->contentsOverlay, nullptr);
    EXPECT_EQ(contents->contentsOverlay->getParent(), manager->sheetHost);
    EXPECT_FALSE(contents->contentsOverlay->isVisible());
    ASSERT_NE(manager->hintLabel, nullptr);
    EXPECT_EQ(manager->stripWindow(), manager->hintLabel);
    for (int kind = 0; kind <= 4; ++kind) {
        SCOPED_TRACE(kind);
        GUI_LayoutBase* editor = manager->editorOfKind(kind);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->getMemberKind(), kind);
        EXPECT_EQ(editor->owner(), manager.get());
        EXPECT_EQ(editor->changingSelectionListener, manager.get());
        EXPECT_EQ(editor->sheetCanvas->getParent(), manager->sheetHost);
        EXPECT_FALSE(editor->visible);
    }
    EXPECT_EQ(manager->editorOfKind(5), nullptr);
}

TEST_F(LayoutManagerPanel, ShowsOnlyTheChosenEditorAndItsUndoListWhileShown)
{
    // Hiding a manager that is not shown changes nothing.
    manager->setVisible(false);
    EXPECT_FALSE(manager->visible);
    EXPECT_FALSE(undo->secondListActive());

    // No choice from the menu: no editor.
    manager->setVisible(true);
    for (int kind = 0; kind <= 4; ++kind)
        EXPECT_FALSE(manager->editorOfKind(kind)->visible) << kind;
    manager->setVisible(false);

    manager->currentKind = 1;
    manager->setVisible(true);
    EXPECT_TRUE(manager->sheetHost->isVisible());
    for (int kind = 0; kind <= 4; ++kind)
        EXPECT_EQ(manager->editorOfKind(kind)->visible, kind == 1) << kind;
    EXPECT_TRUE(undo->secondListActive());
    // Shown again: still the one editor.
    manager->setVisible(true);
    EXPECT_TRUE(manager->beamEditor->visible);
    EXPECT_TRUE(undo->secondListActive());

    // Another kind chosen from the menu while shown: that editor alone, its undo list active.
    manager->currentKind = 2;
    manager->setVisible(true);
    manager->currentKind = 1;
    manager->setVisible(true);
    EXPECT_TRUE(manager->beamEditor->visible);
    EXPECT_FALSE(manager->columnEditor->visible);
    EXPECT_TRUE(undo->secondListActive());

    // An edit in the editor goes to its own list; hiding the editor drops it.
    UndoBase* group = nullptr;
    layouts->recordListUndo(group, 4);
    EXPECT_EQ(undo->activeRecords().size(), 1u);

    manager->setVisible(false);
    EXPECT_FALSE(manager->beamEditor->visible);
    EXPECT_FALSE(manager->sheetHost->isVisible());
    EXPECT_FALSE(undo->secondListActive());
    EXPECT_TRUE(undo->activeRecords().empty()) << "the main list never saw it";
    manager->currentKind = 1;
    manager->setVisible(true);
    EXPECT_TRUE(undo->activeRecords().empty()) << "nothing left to undo";
}

}  // namespace
}  // namespace zel

namespace zel {
namespace {

// Frame drawings for the editors: the cache serves a drawing shown again, a wall's sheet gets a
// copy beside it, and every item lies on the sheet layer. No GUI is needed for the drawings.
TEST(LayoutManagerFrames, ShownAgainFromTheCacheDoubledBesideItselfOnTheSheetLayer)
{
    ::testsupport::RecordingConsole console;
    ::testsupport::TempDir dir;
    const std::string path = (dir.path() / "a3.dxf").string();
    std::string out;
    ASSERT_EQ(::testsupport::runProgram({::testsupport::debianPython(),
                                         std::string(KVTA_SOURCE_DIR) + "/tests/dialogs/layout/frame_fixture.py", path,
                                         "420", "297"},
                                        &out),
              0)
        << out;
    GUI_LayoutManager manager;
    StrReferenceGraph* drawing = manager.loadReferenceDrawing(&path, false);
    ASSERT_EQ(drawing, &manager.frameDrawing);
    const VORN::Aabb single = drawing->boundingBox();
    ASSERT_FALSE(single.isNull());
    EXPECT_NEAR(single.getMaximum().x - single.getMinimum().x, 0.42f, 1e-4f);
    for (const auto& [layer, items] : drawing->entityLayerMap)
        for (const auto& item : items)
            EXPECT_EQ(item->layerIndex, GUI_LayoutManager::kSheetLayer);
    EXPECT_EQ(drawing->sourcePath, path);
    ASSERT_NE(manager.loadReferenceDrawing(&path, false), nullptr);
    EXPECT_EQ(manager.drawingCache.parseCount(), 1) << "shown again unparsed";

    ASSERT_NE(manager.loadReferenceDrawing(&path, true), nullptr);
    const VORN::Aabb doubled = manager.frameDrawing.boundingBox();
    EXPECT_NEAR(doubled.getMaximum().x - doubled.getMinimum().x, 0.84f, 1e-4f);
    // The cached drawing itself is not doubled.
    ASSERT_NE(manager.loadReferenceDrawing(&path, false), nullptr);
    const VORN::Aabb again = manager.frameDrawing.boundingBox();
    EXPECT_NEAR(again.getMaximum().x - again.getMinimum().x, 0.42f, 1e-4f);

    const std::string missing = (dir.path() / "none.dxf").string();
    EXPECT_EQ(manager.loadReferenceDrawing(&missing, false), nullptr);
}

}  // namespace
}  // namespace zel
