// A drawing added through the reference-drawing manager, the project saved by Ctrl+S and the
// program started again: the test program runs the first half, then itself again as a fresh
// process on the same start folder for the second. The first half, by clicks and keys on the
// window under a virtual X server: "手动建模" and "添加标准层" on "图层设置",
// "function/referencepicmgr", "AddReference" with the drawing written by python3-ezdxf (its path
// typed into the desktop's open dialog), the floor's row, its range by two clicks in the view and
// its base point by one, "Determine", "Exit"; the recognition page by "构件设置"; Ctrl+S, the
// project's name typed into the desktop's save dialog; the process ends. The second half opens
// the project by a click on its card of the start page, ticks 底图 on the 功能 page (unfolded by
// "»" when it stands on the page's covered second row) and finds the added drawing there: the
// floor's base point, the drawing's name, box and lines as the first half left them, and every
// line of it on the screen. Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>
#include <CEGUI/CEGUI.h>

#include <sstream>

#include "../../app/gui/LayerPanelWindow.h"
#include "../../app/gui/ViewLabelTyping.h"
#include "FreshProcess.h"
#include "TestSupport.h"
#include "app/GraphicsSystem.h"
#include "app/WindowProjectFrontEnd.h"
#include "dialogs/GUI_AppointReference.h"
#include "dialogs/GUI_ProjectFile.h"
#include "floor/FloorLayer.h"
#include "foundation/RecentProjectList.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "recognition/StrReferenceGraph.h"
#include "ui/GUI_Main.h"
#include "ui/ToolBarManager.h"
#include "ui/ToolBar_Function.h"

namespace {

namespace fs = std::filesystem;
using namespace zel;

constexpr const char* kRunBy = "run by ReferenceReopen.AddedDrawingIsThereWhenTheProgramStartsAgain";
constexpr const char* kPrintName = "added.print";

// The window of one half; an ordinary run opens none.
class ReferenceReopenWindow : public apptest::ViewLabelTyping<apptest::LayerPanelWindowTest> {
protected:
    void SetUp() override
    {
        if (testsupport::reopenedFiles().size() != 2)
            GTEST_SKIP() << kRunBy;
        apptest::LayerPanelWindowTest::SetUp();
        viewWindow = mainX;
    }
    void clickRibbonItem(const char* page, const char* item)
    {
        ToolBarManager* ribbon = ToolBarManager::instance();
        ASSERT_NE(ribbon, nullptr);
        CEGUI::Window* pageWindow = ribbon->findWindow(page);
        ASSERT_NE(pageWindow, nullptr);
        for (const auto& [tab, p] : ribbon->tabButtons())
            if (p == pageWindow)
                click(tab);
        ASSERT_TRUE(framesUntil([&] { return pageWindow->isEffectiveVisible(); }));
        CEGUI::Window* button = main->mainMenu->control(item);
        ASSERT_NE(button, nullptr);
        click(button);
    }
    // 底图 on the 功能 page, where the manager is: at this window's width it stands on the page's
    // second row, which the view covers until "»" unfolds the page.
    void tickReferencePicture()
    {
        ToolBarManager* ribbon = ToolBarManager::instance();
        ASSERT_NE(ribbon, nullptr);
        CEGUI::Window* page = ribbon->findWindow("function");
        ASSERT_NE(page, nullptr);
        for (const auto& [tab, p] : ribbon->tabButtons())
            if (p == page)
                click(tab);
        ASSERT_TRUE(framesUntil([&] { return page->isEffectiveVisible(); }));
        if (CEGUI::Window* more = ribbon->showMoreButton(); more && more->isEffectiveVisible()) {
            click(more);
            ASSERT_TRUE(framesUntil([&] { return !more->isEffectiveVisible(); }));
        }
        CEGUI::Window* box = main->mainMenu->control("SharedWin_0/ReferencePicture");
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isEffectiveVisible());
        click(box);
    }
};

// The added drawings of the first floor: its base point, then per drawing its name, shown flag,
// box and the line count of each layer.
std::string addedDrawingsOf(const FloorLayer& floor)
{
    std::ostringstream out;
    out << "base " << floor.basePoint.x << " " << floor.basePoint.y << " " << floor.basePoint.z << "\n";
    for (const auto& drawing : floor.furtherReferenceDrawings) {
        out << "drawing \"" << drawing->name << "\" file \"" << drawing->sourcePath << "\" shown " << drawing->shown;
        const VORN::Aabb box = drawing->boundingBox();
        if (!box.isNull())
            out << " box " << box.getMinimum().x << " " << box.getMinimum().z << " " << box.getMaximum().x << " "
                << box.getMaximum().z;
        out << "\n";
        for (const auto& [layer, items] : drawing->entityLayerMap) {
            size_t lines = 0;
            for (const auto& item : items)
                if (const auto* shape = dynamic_cast<const Shape3D*>(item.get()); shape && shape->outline)
                    lines += shape->outline->lines.size();
            out << " layer " << layer << " " << lines << " lines\n";
        }
    }
    return out.str();
}

// The items of the floor's added drawings on the screen, against all of them.
std::pair<size_t, size_t> displayedItems(const FloorLayer& floor)
{
    size_t shown = 0, all = 0;
    for (const auto& drawing : floor.furtherReferenceDrawings)
        for (const auto& [layer, items] : drawing->entityLayerMap)
            for (const auto& item : items) {
                ++all;
                shown += item && item->isDisplayed() && item->isShownInHierarchy();
            }
    return {shown, all};
}

// The second half, in the start folder the first half saved from (the first file).
TEST_F(ReferenceReopenWindow, OpensTheProjectFromTheStartPage)
{
    const std::vector<std::string> given = testsupport::reopenedFiles();
    if (given.size() != 2 || given[1] != "open")
        GTEST_SKIP() << kRunBy;
    // The installation of the first half: its settings with the recent projects.
    setStartupFolderForTesting(given[0]);
    readSettingsFile();
    RecentProjectList::getSingleton().load();
    ASSERT_FALSE(RecentProjectList::getSingleton().entries().empty());
    GUI_ProjectFile& page = *main->projectFile;
    page.setVisible(true);
    ASSERT_TRUE(framesUntil([&] { return page.visible && page.visibleCardCount() > 0; }, 20000));
    frames(5);
    click(page.cards().front().card);
    ObjectManager& objects = ObjectManager::getSingleton();
    const auto floorWithDrawing = [&objects]() -> FloorLayer* {
        const auto& floors = objects.currentBuilding().floors;
        auto* floor = floors.empty() ? nullptr : dynamic_cast<FloorLayer*>(floors.front().get());
        return floor && !floor->furtherReferenceDrawings.empty() && !objects.busy ? floor : nullptr;
    };
    ASSERT_TRUE(framesUntil([&] { return floorWithDrawing() != nullptr; }, 60000)) << consoleText();
    main = GUI_Main::getSingletonPtr();
    frames(10);
    EXPECT_EQ(system->workPhase, 1);
    ASSERT_EQ(objects.viewFlags & 0x4, 0u);
    ASSERT_NO_FATAL_FAILURE(tickReferencePicture());
    ASSERT_TRUE(framesUntil([&] { return (objects.viewFlags & 0x4) != 0; }, 20000)) << consoleText();
    frames(10);
    const FloorLayer& floor = *floorWithDrawing();
    EXPECT_EQ(addedDrawingsOf(floor), testsupport::readFileBytes(fs::path(given[0]) / kPrintName));
    const auto [shown, all] = displayedItems(floor);
    EXPECT_GT(all, 0u);
    EXPECT_EQ(shown, all);
}

// The first half, saving into the start folder named by the first file.
TEST_F(ReferenceReopenWindow, AddsTheDrawingAndSaves)
{
    const std::vector<std::string> given = testsupport::reopenedFiles();
    if (given.size() != 2 || given[1] != "add")
        GTEST_SKIP() << kRunBy;
    const fs::path folder = given[0];
    setStartupFolderForTesting(folder.string());
    const fs::path dxf = folder / "two_floors.dxf";
    std::string out;
    ASSERT_EQ(testsupport::runProgram({"/usr/bin/python3",
                                       std::string(KVTA_SOURCE_DIR) + "/tests/dialogs/reference/two_floor_drawing.py",
                                       dxf.string()},
                                      &out),
              0)
        << out;
    // The first floor's range and the drawing's corner, as the script prints them.
    std::istringstream lines(out);
    double rx0 = 0, ry0 = 0, rx1 = 0, ry1 = 0, skip = 0, cornerX = 0, cornerY = 0;
    size_t count = 0;
    lines >> rx0 >> ry0 >> rx1 >> ry1 >> count;
    for (int i = 0; i < 4 + 9; ++i)
        lines >> skip;
    std::string word;
    lines >> word >> cornerX >> cornerY;
    ASSERT_EQ(word, "corner") << out;

    // One floor, by "手动建模" and "添加标准层" of the floor table on the 功能 page's "图层设置".
    ObjectManager& objects = ObjectManager::getSingleton();
    ASSERT_NO_FATAL_FAILURE(clickRibbonItem("function", "function/layersetting"));
    ASSERT_TRUE(framesUntil([&] { return system->workPhase == 0 && layers->isVisible(); }, 20000)) << consoleText();
    frames(5);
    click(layers->findWindow("ModelType_1"));
    ASSERT_TRUE(framesUntil([&] { return layers->findWindow("AddStandardLayer")->isEffectiveVisible(); }, 20000));
    click(layers->findWindow("AddStandardLayer"));
    ASSERT_TRUE(framesUntil([&] { return objects.currentBuilding().floors.size() == 1; }, 20000)) << consoleText();
    frames(5);
    GUI_AppointReference& panel = *main->appointReference;
    ASSERT_NO_FATAL_FAILURE(clickRibbonItem("function", "function/referencepicmgr"));
    ASSERT_TRUE(framesUntil([&] { return panel.isVisible(); }, 20000)) << consoleText();
    // The desktop's open dialog, the drawing's path typed into it.
    files.typing = true;
    files.answers = {std::vector<std::string>{dxf.string()}};
    click(panel.manager->getChild("ManagerLayer")->getChild("AddReference"));
    ASSERT_TRUE(framesUntil([&] { return panel.temporaryReference != nullptr; }, 60000))
        << consoleText() << (files.faults.empty() ? std::string() : files.faults.front());
    ASSERT_EQ(panel.floorRows.size(), 1u);
    // The import centres the drawing: its corner (smallest x, largest y) tells by how much.
    const VORN::Aabb box = panel.temporaryDrawing->boundingBox();
    ASSERT_FALSE(box.isNull());
    const double cx = cornerX - 1000.0 * box.getMinimum().x, cy = cornerY + 1000.0 * box.getMinimum().z;
    const float x0 = float((rx0 - cx) / 1000), x1 = float((rx1 - cx) / 1000);
    const float z0 = float((cy - ry1) / 1000), z1 = float((cy - ry0) / 1000);
    click(panel.floorRows[0].row);
    click(panel.appointLayer->getChild("AppointRange"));
    ASSERT_TRUE(clickPlan(x0, z0));
    ASSERT_TRUE(framesUntil([&] { return main->mode == GUI_Main::kModePanelRect2; }, 20000)) << main->mode;
    ASSERT_TRUE(clickPlan(x1, z1));
    ASSERT_TRUE(framesUntil([&] { return panel.floorRows[0].rangeImage->isVisible(); }, 20000)) << consoleText();
    click(panel.appointLayer->getChild("AppointPoint"));
    ASSERT_TRUE(clickPlan(x0, z1));
    ASSERT_TRUE(framesUntil([&] { return main->mode == 0u; }, 20000)) << main->mode;
    frames(3);
    click(panel.appointLayer->getChild("Determine"));
    auto& floor = static_cast<FloorLayer&>(*objects.currentBuilding().floors[0]);
    ASSERT_TRUE(framesUntil([&] { return !floor.furtherReferenceDrawings.empty(); }, 20000)) << consoleText();
    click(panel.manager->getChild("ManagerLayer")->getChild("Exit"));
    ASSERT_TRUE(framesUntil([&] { return !panel.isVisible(); }, 20000));
    // The recognition page ("构件设置"), where the floors' drawings are shown.
    ASSERT_NO_FATAL_FAILURE(clickRibbonItem("function", "function/widgetsetting"));
    ASSERT_TRUE(framesUntil([&] { return system->workPhase == 1; }, 20000)) << consoleText();
    frames(10);
    const std::string added = addedDrawingsOf(floor);
    ASSERT_NE(added.find(" lines"), std::string::npos) << added;

    // Saved by Ctrl+S: the new project has no name yet, so the desktop's save dialog (the
    // program's own file dialogs from here) asks for one and the name is typed into it; then
    // this process ends.
    const fs::path project = folder / "参照图.kvtx";
    ASSERT_TRUE(system->projectPath.empty()) << system->projectPath;
    system->setProjectFrontEnd(std::make_unique<WindowProjectFrontEnd>(*window));
    files.answers = {std::vector<std::string>{project.string()}};
    pressKeys("ctrl+s");
    ASSERT_TRUE(framesUntil([&] { return fs::exists(project); }, 60000))
        << consoleText() << (files.faults.empty() ? std::string() : files.faults.front());
    frames(5);
    EXPECT_TRUE(files.faults.empty()) << files.faults.front();
    EXPECT_EQ(system->projectPath, project.string());
    testsupport::writeFileBytes(folder / kPrintName, added);
}

// The two halves, each a process of its own on the same start folder: the second starts when the
// first has ended.
TEST(ReferenceReopen, AddedDrawingIsThereWhenTheProgramStartsAgain)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "No X display: run this test under xvfb-run";
    testsupport::TempDir folder;
    fs::create_directory_symlink(fs::path(KVTA_SOURCE_DIR) / "resource", folder.path() / "resource");
    std::string out;
    ASSERT_TRUE(testsupport::passesInFreshProcess("ReferenceReopenWindow.AddsTheDrawingAndSaves", {folder.str(), "add"},
                                                  &out))
        << out;
    ASSERT_TRUE(fs::exists(folder.path() / kPrintName)) << out;
    EXPECT_TRUE(testsupport::passesInFreshProcess("ReferenceReopenWindow.OpensTheProjectFromTheStartPage",
                                                  {folder.str(), "open"}, &out))
        << out;
}

}  // namespace
