// The export dialog and the project dialogs in the main window, on the null renderer with the
// program's own layouts: each opens from its menu item; the export dialog lists the building's
// floors, hands the ticked floor to the drawing export with the folder the user chose, and its
// options come back in a new dialog through the user's setting.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include "MainWindowFixture.h"
#include "TestSupport.h"
#include "dialogs/GUI_AutoSaveSet.h"
#include "dialogs/GUI_ConflictListManager.h"
#include "dialogs/GUI_CreateNameID.h"
#include "dialogs/GUI_DraftManage.h"
#include "dialogs/GUI_Export.h"
#include "dialogs/GUI_Statistics.h"
#include "dxf/ExportDxfParm.h"
#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "ui/GUI_Main.h"
#include "ui/ToolBarManager.h"
#include "ui/TreeView_Item.h"

namespace zel {
namespace {

using mainwindowtest::MainWindowFixture;

class ProjectDialogsMenu : public MainWindowFixture {
protected:
    void showPage(const char* page)
    {
        ToolBarManager* bars = main->toolBarManager;
        for (const auto& [tab, bar] : bars->tabButtons())
            if (bar == bars->findWindow(page))
                static_cast<CEGUI::ToggleButton*>(tab)->setSelected(true);
    }
    void press(const char* page, const char* path)
    {
        showPage(page);
        CEGUI::Window* button = main->toolBarManager->findWindow(path);
        ASSERT_NE(button, nullptr) << path;
        CEGUI::WindowEventArgs args(button);
        button->fireEvent(CEGUI::PushButton::EventClicked, args);
    }
    static void click(CEGUI::Window* button)
    {
        CEGUI::WindowEventArgs args(button);
        button->fireEvent(CEGUI::PushButton::EventClicked, args);
    }
};

TEST_F(ProjectDialogsMenu, EachOpensFromItsItem)
{
    main->switchPhase(2);
    press("file", "file/export");
    EXPECT_TRUE(main->exportDialog->visible);
    press("file", "file/count");
    EXPECT_TRUE(main->statistics->visible);
    press("file", "file/sysset");
    EXPECT_TRUE(main->autoSaveSet->visible);
    press("function", "function/buildingcrash");
    EXPECT_TRUE(main->conflictListManager->visible);
    press("wall", "wall/plateresetid");
    EXPECT_TRUE(main->createNameID->visible);
    EXPECT_EQ(main->createNameID->caption, "墙编号编辑");
}

TEST_F(ProjectDialogsMenu, ExportOfTheTickedFloorAndStoredOptions)
{
    ::testsupport::TempDir dir;
    const std::string savedFolder = startupFolder;
    startupFolder = dir.str();
    setCurrentUserName("tester");
    objects.currentBuilding().addFloor(1);
    main->switchPhase(2);
    press("file", "file/export");
    GUI_Export& dialog = *main->exportDialog;
    ASSERT_EQ(dialog.floorRows.size(), 2u);
    const std::string folder = (dir.path() / "out").string();
    std::filesystem::create_directories(folder);
    dialog.entries.chooseFolder = [&folder](std::string& chosen) {
        chosen = folder;
        return true;
    };
    // Only the second floor.
    static_cast<CEGUI::ToggleButton*>(dialog.floorRows[0].checkBox)->setSelected(false);
    std::vector<std::pair<int, std::shared_ptr<ExportDxfParm>>> calls;
    dialog.entries.drawings = [&calls](int kind, BuildingRecord&, std::shared_ptr<ExportDxfParm> parm) {
        calls.emplace_back(kind, std::move(parm));
        return 0;
    };
    click(dialog.child("plate_frame/export"));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls.front().first, 0);  // slab panels
    const auto& parm = calls.front().second;
    ASSERT_EQ(parm->floors.size(), 1u);
    EXPECT_EQ(parm->floors[0], objects.currentBuilding().floors[1].get());
    EXPECT_EQ(parm->outputFolder, folder);

    // The options as changed, stored, and read back by a new dialog (a restart).
    dialog.setSelected("plate_frame/mPMDetail/HoleCentre", true);
    dialog.setSelected("WallFrame/mWallCLeft", true);
    dialog.child("ExcelFrame/mExcelPictureSize_x")->setText("320");
    const std::string stored = dialog.saveOptions();
    EXPECT_EQ(getSettingValue("tester", "ExportPara"), stored);
    GUI_Export restarted;
    restarted.loadOptions();
    EXPECT_EQ(restarted.optionsText(), stored);
    EXPECT_TRUE(restarted.selected("plate_frame/mPMDetail/HoleCentre"));
    EXPECT_EQ(restarted.buildDrawingOptions()->excelPictureSize, 320);
    startupFolder = savedFolder;
}

// Erasing the selected model objects also deletes the selected grouping settings.
TEST_F(ProjectDialogsMenu, EraseTakesSelectedGroupingSettings)
{
    GUI_DraftManage& draft = *main->draftManage;
    draft.addGroupingSetting(0, 1, "1-3");
    draft.addGroupingSetting(0, 1, "4");
    draft.refresh();
    ASSERT_EQ(draft.settingRows.size(), 2u);
    draft.settingRows[1].item->selected = true;
    main->runCommand = [](const std::string&) {};
    main->selection = setOf({addMember()});
    main->eraseSelection();
    ASSERT_EQ(draft.groupingSettings.size(), 1u);
    EXPECT_EQ(draft.groupingSettings[0]->floorRange, "1-3");
}

}  // namespace
}  // namespace zel
