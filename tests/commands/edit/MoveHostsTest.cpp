// The move command over item views of hosts: a moved column cable box and a moved wall end handle
// come back with one undo.
#include <gtest/gtest.h>

#include <memory>

#include "../../column/bars/ColumnStackFixture.h"
#include "../../command/CommandFixture.h"
#include "catalogue/PropertyLibrary.h"
#include "command/CommandManager.h"
#include "layout/VirtualObjectView.h"
#include "model/ObjectFactory.h"
#include "model/ObjectRecordText.h"
#include "model/UndoStack.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"

using namespace zel;

namespace {

// "move" over one selected view: the base point at the origin, the target at the offset.
void moveView(CommandManager& manager, cmdtest::RecordingHost& host, const std::shared_ptr<BaseObject>& view,
              const VORN::Vector3& offset)
{
    host.mainSelection.objects = {view};
    manager.executeText("move");
    host.cursor = VORN::Vector3(0, 0, 0);
    manager.onClick();
    host.cursor = offset;
    manager.onMouseMove();
    manager.onClick();
}

TEST(MoveItemViews, AColumnCableBoxMovedAlongItsFaceComesBackWithOneUndo)
{
    testsupport::RecordingConsole console;
    testsupport::TempDir folder;
    zel::testing::ColumnStack stack(1);
    cmdtest::RecordingHost host;
    CommandManager manager(&host);
    manager.hotkeyPath = (folder.path() / "resource" / "hotkey.txt").string();
    manager.registerCommands();

    auto column = stack.column(0, 0, 0);
    getPropertyLibrary(kPropertyCableBox).getOrCreate("CB86");
    column->addCableBox({-0.3f, 1.0f, 0.0f}, "CB86");
    stack.undo.clear();
    auto view = std::make_shared<VirtualObjectView>();
    column->addChild(view);
    view->target = column;
    column->builtInControlPoints = {view.get()};
    auto* box = dynamic_cast<WallBuildIn_CableBox*>(column->builtIns[0].get());
    ASSERT_NE(box, nullptr);
    const float startY = box->position.y;

    moveView(manager, host, view, VORN::Vector3(0, 0.2f, 0));
    EXPECT_FALSE(manager.hasActiveCommand());
    EXPECT_NEAR(box->position.y, startY + 0.2f, 1e-5f);
    ASSERT_EQ(stack.undo.activeRecords().size(), 1u);
    stack.undo.undo();
    auto* restored = dynamic_cast<WallBuildIn_CableBox*>(column->builtIns[0].get());
    ASSERT_NE(restored, nullptr);
    EXPECT_NEAR(restored->position.y, startY, 1e-5f);
    stack.undo.redo();
    restored = dynamic_cast<WallBuildIn_CableBox*>(column->builtIns[0].get());
    EXPECT_NEAR(restored->position.y, startY + 0.2f, 1e-5f);
    manager.clear();
    getPropertyLibrary(kPropertyCableBox).clear();
}

// An end handle of a wall is no item of the wall's lists: moving it still leaves one undo step,
// a snapshot of the whole wall, and undo gives the wall's record back byte for byte.
TEST(MoveItemViews, AWallEndHandleMovedLeavesOneUndoStepWithTheWallsRecord)
{
    testsupport::RecordingConsole console;
    testsupport::TempDir folder;
    UndoStack undo;
    cmdtest::RecordingHost host;
    CommandManager manager(&host);
    manager.hotkeyPath = (folder.path() / "resource" / "hotkey.txt").string();
    manager.registerCommands();
    auto floor = makeObjectByType(0x10);
    auto wall = std::static_pointer_cast<Wall_prefab3D>(makeObjectByType(Wall_prefab3D::kTypeFlag));
    ASSERT_NE(wall, nullptr);
    floor->addChild(wall);
    wall->viewA = std::make_shared<VirtualObjectView>();
    wall->addChild(wall->viewA);
    wall->viewA->target = wall;
    const std::string before = saveObjectToString(*wall);

    moveView(manager, host, wall->viewA, VORN::Vector3(0.4f, 0, 0));
    EXPECT_FALSE(manager.hasActiveCommand());
    ASSERT_EQ(undo.activeRecords().size(), 1u);
    EXPECT_FALSE(undo.activeRecords().back()->isOpen());
    undo.undo();
    EXPECT_EQ(saveObjectToString(*wall), before);
    manager.clear();
}

}  // namespace
