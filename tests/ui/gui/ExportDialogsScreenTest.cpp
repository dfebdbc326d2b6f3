// The export dialog and the project dialogs as the user sees them: each shown in turn by the
// real OpenGL GUI under a virtual X server and photographed (kvta_<dialog>.png in the working
// folder) for a look. Label ui_gui.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <filesystem>
#include <thread>

#include "ShellFixture.h"
#include "dialogs/GUI_AutoSaveSet.h"
#include "dialogs/GUI_ConflictListManager.h"
#include "dialogs/GUI_CreateNameID.h"
#include "dialogs/GUI_DraftManage.h"
#include "dialogs/GUI_Export.h"
#include "dialogs/GUI_Statistics.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "ui/GUI_Main.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

// Shows one dialog at a time, runs the shell's frames until it is on screen and has ImageMagick
// save the whole X root window. The test first makes sure of an object manager and two floors, so
// the dialogs have a building behind them.
class ExportDialogsScreen : public ShellFixture {
protected:
    // Each round passes 16 ms to the GUI and really sleeps 15 ms; eight rounds take at least 120
    // ms.
    void frames(int n = 8)
    {
        for (int i = 0; i < n; ++i) {
            shell->updateInput(0.016f);
            shell->drawGui();
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
    }
    void photograph(GUI_Base& dialog, const std::string& name)
    {
        dialog.setVisible(true);
        frames();
        EXPECT_TRUE(dialog.isVisible()) << name;
        const fs::path shot = fs::current_path() / ("kvta_" + name + ".png");
        EXPECT_EQ(testsupport::runProgram({"/usr/bin/import", "-window", "root", shot.string()}), 0) << name;
        EXPECT_TRUE(fs::exists(shot)) << name;
        dialog.setVisible(false);
        // The shot covers the whole screen, so the hidden dialog is cleared away before the next
        // one is photographed.
        frames(2);
    }
};

TEST_F(ExportDialogsScreen, EachDialogShown)
{
    if (IsSkipped())
        return;
    GUI_Main* main = shell->mainWindow();
    ASSERT_NE(main, nullptr);
    std::unique_ptr<ObjectManager> own;
    // Made only when no manager exists yet; own then frees it at the end of the test, and an
    // existing one is left alone.
    if (!ObjectManager::getSingletonPtr())
        own = std::make_unique<ObjectManager>();
    BuildingRecord& building = ObjectManager::getSingletonPtr()->currentBuilding();
    while (building.floors.size() < 2)
        building.addFloor(1);
    // Checked together first, because the calls below dereference these pointers.
    ASSERT_TRUE(main->exportDialog && main->statistics && main->draftManage && main->autoSaveSet &&
                main->conflictListManager && main->createNameID);
    photograph(*main->exportDialog, "export_dialog");
    // Chosen while the dialog is hidden; the second photograph shows it with this choice.
    main->exportDialog->setSelected("ExportTypeLayer/ExportTypeLayer_7", true);
    photograph(*main->exportDialog, "export_dialog_plans");
    main->draftManage->addGroupingSetting(5, 0x13, "1-3;5");
    photograph(*main->statistics, "statistics");
    photograph(*main->draftManage, "draft_manage");
    photograph(*main->autoSaveSet, "general_options");
    photograph(*main->conflictListManager, "clash_list");
    photograph(*main->createNameID, "numbering");
}

}  // namespace
}  // namespace zel
