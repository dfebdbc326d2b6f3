// The drawing layout manager on CEGUI's null renderer: what it builds, which editor a show
// gives, the undo list while an editor is shown, and a hide that changes nothing.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <memory>

#include "GuiTestFixture.h"
#include "dialogs/GUI_LayoutBase.h"
#include "dialogs/GUI_LayoutManager.h"
#include "layout/LayoutManager.h"
#include "model/UndoStack.h"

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

    manager->setVisible(false);
    EXPECT_FALSE(manager->beamEditor->visible);
    EXPECT_FALSE(manager->sheetHost->isVisible());
    EXPECT_FALSE(undo->secondListActive());
}

}  // namespace
}  // namespace zel
