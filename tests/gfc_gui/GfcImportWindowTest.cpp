// The GFC import in the running program under a virtual X server: the import building of the GFC
// fixtures is imported on the application thread as the import dialog's deferred call does it;
// the console's progress bar moves, the console reports the model generation with its time, the
// two storeys hold their members, and the 3D view shows them (a screenshot, gfc_import_view.png
// in the working folder, whose view area is not one flat colour). Label gfc_gui.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <sstream>

#include "../app_gui/WindowSearch.h"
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
}

}  // namespace
}  // namespace zel
