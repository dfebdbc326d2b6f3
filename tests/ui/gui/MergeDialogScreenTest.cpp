// The project merge dialog as the user sees it: three floor rows grown from the layout's row and
// a loaded project of two floors, drawn by the real OpenGL GUI under a virtual X server and
// photographed (kvta_merge_dialog.png in the working folder). Label ui_gui.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <filesystem>
#include <thread>

#include "ShellFixture.h"
#include "dialogs/GUI_Merge.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "ui/GUI_Main.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

class MergeDialogScreen : public ShellFixture {
protected:
    void frames(int n = 8)
    {
        for (int i = 0; i < n; ++i) {
            shell->updateInput(0.016f);
            shell->drawGui();
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
    }
};

TEST_F(MergeDialogScreen, RowsAndTheLoadedProjectsFloors)
{
    if (IsSkipped())
        return;
    GUI_Main* main = shell->mainWindow();
    ASSERT_NE(main, nullptr);
    GUI_Merge* dialog = main->merge.get();
    ASSERT_NE(dialog, nullptr);
    std::unique_ptr<ObjectManager> own;
    if (!ObjectManager::getSingletonPtr())
        own = std::make_unique<ObjectManager>();
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    BuildingRecord& current = objects->currentBuilding();
    while (current.floors.size() < 3)
        current.addFloor(1);
    BuildingRecord& second = objects->building(1);
    second.addFloor(1);
    second.addFloor(2);
    dialog->sourceBuilding = objects->sharedBuilding(&second);
    dialog->targetBuilding = objects->sharedBuilding(&current);
    dialog->setVisible(true);
    dialog->setFloorChoice(0, 1);
    frames();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->rowCount(), 3);
    EXPECT_EQ(dialog->rowComboText(0).rfind("2-3F", 0), 0u) << dialog->rowComboText(0);
    EXPECT_EQ(dialog->rowComboText(1), "未选择");
    const fs::path shot = fs::current_path() / "kvta_merge_dialog.png";
    EXPECT_EQ(testsupport::runProgram({"/usr/bin/import", "-window", "root", shot.string()}), 0);
    EXPECT_TRUE(fs::exists(shot));

    // Leaving without merging: the loaded project goes after the question.
    dialog->sourceBuilding = nullptr;
    objects->removeBuilding(&second);
    dialog->setVisible(false);
    frames(2);
    EXPECT_FALSE(dialog->isVisible());
}

}  // namespace
}  // namespace zel
