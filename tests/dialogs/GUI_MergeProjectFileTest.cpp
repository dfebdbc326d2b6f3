// A merge through a real project file: the merge dialog opens it with the graphics system's
// merge-mode loading, the base points are given and the chosen floor's walls land in the current
// floor one offset away; the loaded building is gone and both undo lists are empty.
#include <gtest/gtest.h>

#include "HeadlessProjectFixture.h"
#include "dialogs/GUI_Merge.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "model/UndoRecords.h"
#include "model/UndoStack.h"
#include "model/Wall.h"
#include "os/FileDialog.h"
#include "os/MessageBox.h"

namespace zel {
namespace {

using MergeProjectFile = testsupport::HeadlessProjectTest;

TEST_F(MergeProjectFile, WallsOfTheChosenFloorLandOneOffsetAway)
{
    ObjectManager& m = ObjectManager::getSingleton();
    std::shared_ptr<Wall> walls[2];
    for (int k = 0; k < 2; ++k) {
        walls[k] = makeObject<Wall>();
        m.currentBuilding().addFloor(1)->addChild(walls[k]);
        walls[k]->setPosition({float(k + 1), 0, 2}, false, false);
    }
    const std::string file = (dir.path() / "other.kvtx").string();
    ASSERT_TRUE(system->writeProject(file, true, 0));
    system->startNewProject();
    m.currentBuilding().addFloor(1);
    system->setWorkPhase(2);

    UndoStack* undo = UndoStack::getSingletonPtr();
    ASSERT_NE(undo, nullptr);
    FillValueUndo2::create([] {}, true);
    os::ScriptedMessageBoxes boxes;
    os::ScriptedFileDialogs files;
    os::setMessageBoxBackend(&boxes);
    os::setFileDialogBackend(&files);
    files.answers = {std::vector<std::string>{file}};
    boxes.answers = {os::MessageBoxAnswer::Yes};

    GUI_Merge dialog;
    dialog.setVisible(true);
    dialog.openStep();
    ASSERT_NE(dialog.sourceBuilding, nullptr) << "the file was not loaded for merging";
    ASSERT_EQ(dialog.sourceBuilding->floors.size(), 2u);
    for (int frame = 0; frame < 6; ++frame)
        dialog.update(0.016);
    EXPECT_EQ(dialog.alignmentStep, 0);
    dialog.pickPoint({4, 0, 1});
    dialog.pickPoint({1, 0, 6});
    dialog.setFloorChoice(0, 1);
    const VORN::Vector3 offset = mergeOffset({4, 0, 1}, {1, 0, 6}, dialog.shift);
    dialog.executeMerge();

    EXPECT_FALSE(dialog.visible);
    ASSERT_EQ(m.buildings.size(), 1u);
    std::vector<BaseObject*> merged;
    for (const auto& c : m.currentBuilding().floors[0]->getChildren())
        if (c->getTypeFlag() == Wall::kTypeFlag && !c->isRemoved())
            merged.push_back(c.get());
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_FLOAT_EQ(merged[0]->getPosition().x, 2.0f + offset.x);
    EXPECT_FLOAT_EQ(merged[0]->getPosition().z, 2.0f + offset.z);
    undo->useMainList();
    EXPECT_TRUE(undo->activeRecords().empty());
    os::setMessageBoxBackend(nullptr);
    os::setFileDialogBackend(nullptr);
}

}  // namespace
}  // namespace zel
