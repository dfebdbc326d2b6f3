// Re-splitting a slab region from its context menu in the running program under a virtual X
// server: the sample project is opened in the modelling phase, the widest split region is given
// narrower panels in its own settings, a right click on it in the 3D view opens the slab menu and
// a click on "重新切分(局部最优)" lays it out again on the worker pool with the new widths, with
// nothing on the console. "u" typed on the command line takes the re-split back in one step;
// redone, the project is saved and read back by a child process. A failing layout search then
// prints "重新切分失败!" and leaves the panels alone. Screenshots relayout_*.png lie in the working
// folder. Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "../../app/AppProcess.h"
#include "../../app/gui/InProcessWindow.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "app/GraphicsSystem.h"
#include "export/PanelRegeneration.h"
#include "floor/FloorLayer.h"
#include "foundation/CurrentUser.h"
#include "foundation/StartupFolder.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"
#include "ui/GUI_Main.h"
#include "ui/GUI_PopupMenu.h"
#include "vorn/core/Ray.h"
#include "vorn/core/SceneNode.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

constexpr const char* kReadBackProject = "KVTA_RELAYOUT_READ_PROJECT";
constexpr const char* kReadBackListing = "KVTA_RELAYOUT_READ_LISTING";
constexpr const char* kReadBackStart = "KVTA_RELAYOUT_READ_START";
constexpr const char* kMenuRow = "重新切分(局部最优)";
constexpr const char* kFailed = "重新切分失败!";

// The slab regions of the first floor in child order, removed ones left out.
std::vector<std::shared_ptr<Plate>> firstFloorRegions()
{
    std::vector<std::shared_ptr<Plate>> out;
    BuildingRecord& building = ObjectManager::getSingleton().currentBuilding();
    if (building.floors.empty())
        return out;
    for (const auto& child : building.floors.front()->getChildren())
        if (auto region = std::dynamic_pointer_cast<Plate>(child); region && !region->isRemoved())
            out.push_back(region);
    return out;
}

// A region's panels as "length x width" in millimetres, sorted, joined by spaces.
std::string panelSizes(const Plate& region)
{
    std::vector<std::string> sizes;
    for (const subPlate* panel : region.panels()) {
        const auto [length, width] = panel->sizeInMillimetres();
        sizes.push_back(std::to_string(length) + "x" + std::to_string(width));
    }
    std::sort(sizes.begin(), sizes.end());
    std::string out;
    for (const std::string& s : sizes)
        out += (out.empty() ? "" : " ") + s;
    return out;
}

TEST(PanelRelayoutReadBack, WritesThePanelsOfTheSavedProject)
{
    const char* project = std::getenv(kReadBackProject);
    const char* listing = std::getenv(kReadBackListing);
    const char* startFolder = std::getenv(kReadBackStart);
    if (!project || !listing || !startFolder)
        GTEST_SKIP() << "Started by the window test with a saved project";
    setStartupFolderForTesting(startFolder);
    setCurrentUserName("");
    GraphicsSystem graphics;
    graphics.createProjectServices();
    ASSERT_TRUE(graphics.loadProject(project, ProjectLoadMode{}));
    std::ofstream out(listing);
    for (const auto& region : firstFloorRegions())
        out << panelSizes(*region) << "\n";
}

class PanelRelayoutWindow : public apptest::InProcessWindowTest {
protected:
    PanelRelayoutWindow() : apptest::InProcessWindowTest(2) {}  // the groups run on two workers

    void SetUp() override
    {
        previous = fs::current_path();
        fs::current_path(start.path());
        apptest::InProcessWindowTest::SetUp();
    }
    void TearDown() override
    {
        setSlabLayoutSearch(nullptr);
        region.reset();
        apptest::InProcessWindowTest::TearDown();
        if (!previous.empty())
            fs::current_path(previous);
    }
    void openSample()
    {
        ASSERT_NO_FATAL_FAILURE(openSampleProject(project));
        system->projectPath = project.string();
        frames(30);
        if (system->workPhase != 2) {
            GUI_Main::getSingleton().switchPhase(2);
            frames(20);
        }
        if (UndoStack* undo = UndoStack::getSingletonPtr())
            undo->clear();
        mainX = xWindow("KVTA-");
        ASSERT_FALSE(mainX.empty());
    }
    void shoot(const std::string& name)
    {
        frames(5);
        testsupport::runProgram({"/usr/bin/import", "-window", "root", (previous / name).string()});
    }
    void pointerTo(int x, int y)
    {
        const std::map<std::string, int> g = geometryOf(mainX);
        apptest::xdotool({"mousemove", "--sync", std::to_string(g.at("X") + x), std::to_string(g.at("Y") + y)});
        frames(5);
    }
    void leftClickAt(int x, int y)
    {
        pointerTo(x, y);
        apptest::xdotool({"mousedown", "1"});
        frames(2);
        apptest::xdotool({"mouseup", "1"});
        frames(5);
    }
    void leftClick(const CEGUI::Window* target)
    {
        const CEGUI::Rectf r = target->getUnclippedOuterRect().get();
        leftClickAt(int(r.left() + r.getWidth() / 2), int(r.top() + r.getHeight() / 2));
    }
    // The window pixel whose pick ray meets the region's plane nearest to the point of the
    // region's frame, among the pixels where the 3D view itself takes the click.
    bool pixelOf(const Plate& target, const VORN::Vector3& local, int& px, int& py)
    {
        GUI_Main& main = GUI_Main::getSingleton();
        CEGUI::Window* image = main.viewports[main.currentViewport].imageWindow;
        VORN::SceneNode* node = target.sceneNode();
        if (!image || !node)
            return false;
        const VORN::Vector3 origin = node->_getDerivedPositionUpdated();
        const auto inverse = node->_getFullTransformUpdated().inverse();
        const CEGUI::Rectf r = image->getUnclippedOuterRect().get();
        CEGUI::Window* top = image->getGUIContext().getRootWindow();
        float best = 1e30f;
        for (int y = int(r.top()) + 2; y < int(r.bottom()) - 2; y += 2)
            for (int x = int(r.left()) + 2; x < int(r.right()) - 2; x += 2) {
                VORN::Ray ray;
                if (!main.buildPickRay(x, y, ray))
                    continue;
                const auto [hit, t] = ray.intersects(VORN::Plane(VORN::Vector3::UNIT_Y, origin));
                if (!hit)
                    continue;
                const VORN::Vector3 p = inverse * ray.getPoint(t);
                const float d = std::fabs(p.x - local.x) + std::fabs(p.z - local.z);
                if (d < best && top->getTargetChildAtPosition(CEGUI::Vector2f(float(x), float(y))) == image) {
                    best = d;
                    px = x, py = y;
                }
            }
        return best < 0.1f;
    }
    // A right click on the middle of the region's first panel, then a click on the menu row.
    void resplitFromTheMenu(const std::string& shot)
    {
        const subPlate* panel = region->panels().front();
        const VORN::Aabb box = panel->getWorldBounds(false, ~0u);
        ASSERT_TRUE(box.isFinite());
        // The panel's middle in the region's frame.
        VORN::SceneNode* node = region->sceneNode();
        ASSERT_NE(node, nullptr);
        const VORN::Vector3 middle = node->_getFullTransformUpdated().inverse() * box.getCenter();
        int px = 0, py = 0;
        ASSERT_TRUE(pixelOf(*region, middle, px, py));
        // The right click opens the menu of what the view finds under the pointer: it waits until
        // the program has the pointer there and finds the region (its panels may still be laid
        // out again after the settings changed, and their pick data with them).
        GUI_Main& main = GUI_Main::getSingleton();
        const auto regionUnderPointer = [&] {
            for (std::shared_ptr<BaseObject> o = main.selection.hoveredObject; o; o = o->getOwner().lock())
                if (o == region)
                    return true;
            return false;
        };
        int step = 0;
        ASSERT_TRUE(framesUntil([&] {
            pointerTo(px + (step++ % 2), py);
            return main.pointerX == px + ((step - 1) % 2) && main.pointerY == py && regionUnderPointer();
        }, 30000)) << "the region is never found under the pointer";
        apptest::xdotool({"click", "3"});
        GUI_PopupMenu* menu = GUI_PopupMenu::instance();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(framesUntil([&] { return menu->isOpen(); }, 10000)) << consoleText();
        const CEGUI::Window* row = nullptr;
        for (const auto& [icon, button] : menu->rows())
            if (button && button->isEffectiveVisible() && std::string(button->getText().c_str()) == kMenuRow)
                row = button;
        ASSERT_NE(row, nullptr) << "no slab rows in the context menu";
        shoot(shot);
        consoleAtRow = console.entries().size();
        stepsAtRow = UndoStack::getSingleton().cursorIndex();
        leftClick(row);
        frames(10);
    }
    // "u" typed on the main window's command line.
    void typeUndo()
    {
        apptest::xdotool({"windowfocus", "--sync", mainX});
        leftClick(console.inputLine());
        apptest::xdotool({"type", "--delay", "40", "u"});
        frames(5);
        apptest::xdotool({"key", "Return"});
        frames(5);
    }
    std::string readBack(const fs::path& file)
    {
        const fs::path listing = start.path() / "readback.txt";
        apptest::Child reader = apptest::startChild(
            {fs::read_symlink("/proc/self/exe").string(), "--gtest_filter=PanelRelayoutReadBack.*"}, start.path(),
            {std::string(kReadBackProject) + "=" + file.string(),
             std::string(kReadBackListing) + "=" + listing.string(), std::string(kReadBackStart) + "=" + start.str()},
            start.path() / "readback-output.txt");
        if (apptest::waitChild(reader, 120000) != 0)
            return "reader failed: " + testsupport::readFileBytes(start.path() / "readback-output.txt");
        return testsupport::readFileBytes(listing);
    }

    fs::path previous;
    fs::path project = start.path() / "sample.kvtx";
    std::string mainX;
    std::shared_ptr<Plate> region;
    // The console's length and the undo position when the menu row was clicked.
    size_t consoleAtRow = 0, stepsAtRow = 0;
};

TEST_F(PanelRelayoutWindow, TheContextMenuResplitsARegionAsOneUndoStepThatIsSaved)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    // The split region with the longest run of panels.
    const std::vector<std::shared_ptr<Plate>> regions = firstFloorRegions();
    size_t index = 0;
    float length = 0;
    for (size_t i = 0; i < regions.size(); ++i) {
        const auto& r = regions[i];
        if (r->splitIntoPanels && !r->panels().empty() && r->splitData && r->sceneNode() &&
            r->splitData->extentX > length)
            length = r->splitData->extentX, index = i, region = r;
    }
    ASSERT_TRUE(region) << "the sample has no split slab region";
    const std::string before = panelSizes(*region);
    const size_t panelsBefore = region->panels().size();
    // Narrower panels in the region's own settings (only the re-split lays them out).
    plateSetting own = *region->effectivePlateSetting();
    own.maxPanelWidthLaterPour = own.maxPanelWidthClose = 1.5f;
    own.minPanelWidthLaterPour = own.minPanelWidthClose = 0.9f;
    region->setOwnSetting(own);
    frames(10);
    shoot("relayout_before.png");

    ASSERT_NO_FATAL_FAILURE(resplitFromTheMenu("relayout_menu.png"));
    ASSERT_TRUE(framesUntil([&] { return panelSizes(*region) != before; }, 30000)) << consoleText();
    frames(20);
    shoot("relayout_after.png");
    const std::string after = panelSizes(*region);
    EXPECT_GT(region->panels().size(), panelsBefore) << before << " -> " << after;
    ASSERT_TRUE(region->splitData);
    for (const PanelGroup& g : region->splitData->panelGroups)
        EXPECT_LE(g.width, 1.5f + 0.001f) << after;
    // (The right click itself prints the cancel hint of the command line.)
    for (size_t i = consoleAtRow; i < console.entries().size(); ++i)
        ADD_FAILURE() << "console: " << console.entries()[i].text;
    EXPECT_EQ(UndoStack::getSingleton().cursorIndex(), stepsAtRow + 1);

    // One undo step brings the former panels back.
    typeUndo();
    ASSERT_TRUE(framesUntil([&] { return panelSizes(*region) == before; }, 20000))
        << panelSizes(*region) << " / " << before << consoleText();
    shoot("relayout_undone.png");
    // Ctrl+Y in the main window redoes it.
    apptest::xdotool({"windowfocus", "--sync", mainX});
    apptest::xdotool({"key", "--clearmodifiers", "ctrl+y"});
    ASSERT_TRUE(framesUntil([&] { return panelSizes(*region) == after; }, 20000)) << consoleText();

    // Saved, and read back by another process: the region keeps its new panels.
    const fs::path saved = start.path() / "resplit.kvtx";
    ASSERT_TRUE(system->writeProject(saved.string(), true, 0)) << consoleText();
    std::istringstream listing(readBack(saved));
    std::vector<std::string> lines;
    for (std::string line; std::getline(listing, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), regions.size()) << listing.str();
    EXPECT_EQ(lines[index], after);

    // A failing layout search: the message, and the panels stay.
    setSlabLayoutSearch(
        [](const auto&, const plateSetting&, bool, const auto&) -> std::vector<std::shared_ptr<plateSplitData>> {
            throw std::runtime_error("search failed");
        });
    ASSERT_NO_FATAL_FAILURE(resplitFromTheMenu("relayout_menu_again.png"));
    ASSERT_TRUE(framesUntil([&] { return consoleHas(kFailed); }, 20000)) << consoleText();
    EXPECT_EQ(consoleCount(kFailed), 1u);
    EXPECT_EQ(panelSizes(*region), after);
    shoot("relayout_failed.png");
}

}  // namespace
}  // namespace zel
