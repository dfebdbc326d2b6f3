// The GFC import in the running program under a virtual X server: the import building of the GFC
// fixtures is imported on the application thread as the import dialog's deferred call does it;
// the console's progress bar moves, the console reports the model generation with its time, the
// two storeys hold their members, and the 3D view shows them (a screenshot, gfc_import_view.png
// in the working folder, whose view area is not one flat colour). Label gfc_gui.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <filesystem>
#include <memory>
#include <set>
#include <sstream>

#include "../../app/gui/WindowSearch.h"
#include "dialogs/GUI_GfcImport.h"
#include "os/FileDialog.h"
#include "os/MessageBox.h"
#include "ui/GUI_Main.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "app/AppShell.h"
#include "app/AppWindow.h"
#include "app/GraphicsSystem.h"
#include "beam/Beam2.h"
#include "column/Column2.h"
#include "floor/FloorLayer.h"
#include "foundation/CurrentUser.h"
#include "foundation/ProjectEnvelope.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "gfc/GFC_IO_Import.h"
#include "model/ObjectManager.h"
#include "runtime/ThreadPool.h"
#include "slab/Plate.h"
#include "ui/GUI_Console.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

class GfcImportWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "No X display: run this test under xvfb-run";
        fs::create_directory_symlink(fs::path(KVTA_SOURCE_DIR) / "resource", start.path() / "resource");
        setStartupFolderForTesting(start.str());
        resetEnvelopeKeysForTesting();
        setCurrentUserName("tester");
        userSettings.clear();
        pool = std::make_unique<ThreadPool>(0);
        window = std::make_unique<AppWindow>();
        shell = std::make_unique<AppShell>(*window, &console);
        system = std::make_unique<GraphicsSystem>();
        system->setShell(shell.get());
        ASSERT_TRUE(system->initialise()) << shell->failure();
    }
    void TearDown() override
    {
        resetEnvelopeKeysForTesting();
        if (!system)
            return;
        if (ObjectManager* objects = ObjectManager::getSingletonPtr()) {
            objects->clear();
            objects->floorLabels.reset();
        }
        system->deinitialise();
        system->setShell(nullptr);
        system.reset();
        shell.reset();
        window.reset();
        pool.reset();
        userSettings.clear();
    }

    void frame()
    {
        system->processIncoming();
        system->update(0.016f);
        system->lock().lock();
        system->flushOutgoing();
        system->lock().unlock();
    }

    bool consoleShows(const std::string& prefix) const
    {
        for (const ConsoleEntry& e : console.entries())
            if (e.text.rfind(prefix, 0) == 0)
                return true;
        return false;
    }

    testsupport::TempDir start;
    std::unique_ptr<ThreadPool> pool;
    GUI_Console console;
    std::unique_ptr<AppWindow> window;
    std::unique_ptr<AppShell> shell;
    std::unique_ptr<GraphicsSystem> system;
};

// Pixels of the screenshot in exactly that colour.
size_t pixelsOfColour(const fs::path& shot, const std::string& colour)
{
    std::string out;
    testsupport::runProgram({"/usr/bin/convert", shot.string(), "-fill", "black", "+opaque", colour, "-fill", "white",
                             "-opaque", colour, "-format", "%[fx:int(mean*w*h+0.5)]", "info:"},
                            &out);
    return out.empty() ? 0 : size_t(std::stoul(out));
}

size_t liveMembers(const FloorLayer& floor, uint32_t typeFlag)
{
    size_t n = 0;
    for (const auto& c : floor.getChildren())
        n += c->getTypeFlag() == typeFlag && !c->isRemoved();
    return n;
}

TEST_F(GfcImportWindowTest, ImportShowsTheTwoStoreysMembers)
{
    for (int i = 0; i < 5; ++i)
        frame();
    auto importer = std::make_shared<GFC_IO_Import>();
    ASSERT_TRUE(importer->runImport(
        (fs::path(KVTA_TEST_DATA_DIR) / "gfc" / "import_building_mm.gfc").u16string(), true));
    std::set<int> progressSeen;
    const bool finished = apptest::waitUntil(
        [&] {
            frame();
            progressSeen.insert(int(console.progress() * 100));
            return consoleShows("模型生成成功，耗时： ");
        },
        300000, 10);
    ASSERT_TRUE(finished) << "no model-generation report";
    EXPECT_GE(progressSeen.size(), 2u) << "the progress bar did not move";

    BuildingRecord& building = ObjectManager::getSingleton().currentBuilding();
    ASSERT_EQ(building.floors.size(), 2u);
    for (const auto& object : building.floors) {
        const auto& floor = static_cast<const FloorLayer&>(*object);
        EXPECT_EQ(liveMembers(floor, Column2::kTypeFlag), 12u);
        EXPECT_GT(liveMembers(floor, Beam2::kTypeFlag), 0u);
        EXPECT_EQ(liveMembers(floor, Plate::kTypeFlag), 3u);
    }

    // A few more frames draw the view, then the screen is taken.
    for (int i = 0; i < 30; ++i)
        frame();
    const fs::path shot = fs::current_path() / "gfc_import_view.png";
    testsupport::runProgram({"/usr/bin/import", "-window", "root", shot.string()});
    std::string colours;
    testsupport::runProgram({"/usr/bin/convert", shot.string(), "-crop", "800x600+400+300", "+repage", "-unique-colors",
                             "-format", "%w", "info:"},
                            &colours);
    EXPECT_GT(std::stoi(colours.empty() ? "0" : colours), 8) << "the view shows no members";
    // The slab panels of the two bays are drawn in their two panel colours.
    EXPECT_GT(pixelsOfColour(shot, "#800000"), 2000u) << "no dark red panels";
    EXPECT_GT(pixelsOfColour(shot, "#0000CD"), 2000u) << "no blue panels";
}

TEST_F(GfcImportWindowTest, FirstImportFromTheDialogOverAModel)
{
    for (int i = 0; i < 5; ++i)
        frame();
    const fs::path file = fs::path(KVTA_TEST_DATA_DIR) / "gfc" / "import_building_m.gfc";
    ASSERT_TRUE(std::make_shared<GFC_IO_Import>()->runImport(file.u16string(), true));
    ASSERT_TRUE(apptest::waitUntil([&] { frame(); return consoleShows("模型生成成功，耗时： "); }, 300000, 10));
    BuildingRecord& building = ObjectManager::getSingleton().currentBuilding();
    ASSERT_EQ(building.floors.size(), 2u);
    // Only weak links: the new-project reset takes the old floors' scene with it.
    std::vector<std::weak_ptr<BaseObject>> before(building.floors.begin(), building.floors.end());
    const auto unchanged = [&] {
        for (size_t i = 0; i < before.size(); ++i)
            if (i >= building.floors.size() || before[i].lock() != building.floors[i])
                return false;
        return building.floors.size() == before.size();
    };

    // The user opens the dialog, presses the first-import button, agrees to give up the model
    // and chooses the file.
    os::ScriptedMessageBoxes boxes;
    boxes.answers = {os::MessageBoxAnswer::Yes};
    os::ScriptedFileDialogs files;
    files.answers = {std::vector<std::string>{file.string()}};
    os::setMessageBoxBackend(&boxes);
    os::setFileDialogBackend(&files);
    GUI_GfcImport* dialog = GUI_Main::getSingleton().gfcImport.get();
    ASSERT_NE(dialog, nullptr);
    dialog->setVisible(true);
    for (int i = 0; i < 10; ++i)
        frame();
    // The dialog as the user sees it (gfc_import_dialog.png in the working folder).
    testsupport::runProgram({"/usr/bin/import", "-window", "root", (fs::current_path() / "gfc_import_dialog.png").string()});
    CEGUI::Window* button = dialog->rootWindow()->getChild("GfcImport");
    CEGUI::WindowEventArgs click(button);
    button->fireEvent(CEGUI::PushButton::EventClicked, click);
    os::setMessageBoxBackend(nullptr);
    os::setFileDialogBackend(nullptr);
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].text, "将删除所有的已有模型，是否继续？");
    EXPECT_EQ(files.asked.size(), 1u);
    EXPECT_FALSE(dialog->visible);
    // Nothing changes before the next frame: the reset, then the import.
    EXPECT_TRUE(unchanged());
    size_t reports = 0;
    for (const ConsoleEntry& e : console.entries())
        reports += e.text.rfind("模型生成成功，耗时： ", 0) == 0;
    ASSERT_TRUE(apptest::waitUntil(
        [&] {
            frame();
            size_t n = 0;
            for (const ConsoleEntry& e : console.entries())
                n += e.text.rfind("模型生成成功，耗时： ", 0) == 0;
            return n > reports;
        },
        300000, 10))
        << "the dialog's import did not finish";
    BuildingRecord& now = ObjectManager::getSingleton().currentBuilding();
    ASSERT_EQ(now.floors.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NE(now.floors[i], before[i].lock());
        const auto& floor = static_cast<const FloorLayer&>(*now.floors[i]);
        EXPECT_EQ(liveMembers(floor, Column2::kTypeFlag), 12u);
        EXPECT_EQ(liveMembers(floor, Plate::kTypeFlag), 3u);
    }
}

}  // namespace
}  // namespace zel
