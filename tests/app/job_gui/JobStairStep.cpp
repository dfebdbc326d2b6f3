// The job's stairs placed by the stair command in the stairwell of each storey: see
// WholeJobWindow.h.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "WholeJobWindow.h"
#include "commands/DrawingFloor.h"
#include "dialogs/GUI_BuildingList.h"
#include "render/RenderPackage.h"
#include "stair/Stair.h"
#include "stair/stairSetting.h"
#include "stair/subStairStair.h"
#include "ui/ToolBarManager.h"
#include "ui/ToolBar_Function.h"
#include "ui/TreeRowWindows.h"
#include "ui/TreeView_Item.h"
#include "vorn/core/Camera.h"

namespace jobtest {

namespace {

// The world centre of an object's bounds.
VORN::Vector3 centreOf(BaseObject& object)
{
    const VORN::Aabb box = object.getWorldBounds(true, 0xFFFFFFFFu);
    return (box.getMinimum() + box.getMaximum()) * 0.5f;
}

// Distinct values, sorted, within 10 mm of each other taken as one.
std::vector<float> distinct(std::vector<float> values)
{
    std::sort(values.begin(), values.end());
    std::vector<float> out;
    for (float v : values)
        if (out.empty() || v - out.back() > 0.01f)
            out.push_back(v);
    return out;
}

// The stairwell of a storey, found from its members: the bay next to the corner column of the
// plan (the first bay along x) in the row away from the precast walls. The start corner is the
// inner corner of the columns at the walls' side, the landing corner the inner corner opposite.
struct Stairwell {
    VORN::Vector3 startCorner, landingCorner;
    float length = 0, width = 0;
    float x0 = 0, x1 = 0, z0 = 0, z1 = 0;  // the bay between the column centres
};

bool stairwellOf(const BaseObject& floor, Stairwell& out)
{
    std::vector<float> xs, zs, wallX, wallZ;
    for (const auto& c : floor.getChildren()) {
        if (c->isRemoved())
            continue;
        if (dynamic_cast<Column2*>(c.get())) {
            const VORN::Vector3 p = centreOf(*c);
            xs.push_back(p.x), zs.push_back(p.z);
        } else if (dynamic_cast<Wall_prefab3D*>(c.get())) {
            const VORN::Vector3 p = centreOf(*c);
            wallX.push_back(p.x), wallZ.push_back(p.z);
        }
    }
    xs = distinct(xs), zs = distinct(zs);
    if (xs.size() != 4 || zs.size() != 3 || wallX.empty())
        return false;
    // The walls stand in the first two bays of one outer row: that row's side is the plan's start.
    const float wallsZ = wallZ.front(), wallsX = *std::min_element(wallX.begin(), wallX.end());
    const bool wallsAtFirstZ = std::abs(wallsZ - zs.front()) < std::abs(wallsZ - zs.back());
    const bool wallsAtFirstX = std::abs(wallsX - xs.front()) < std::abs(wallsX - xs.back());
    out.x0 = wallsAtFirstX ? xs[0] : xs[3];
    out.x1 = wallsAtFirstX ? xs[1] : xs[2];
    out.z0 = zs[1];
    out.z1 = wallsAtFirstZ ? zs[2] : zs[0];
    const float sx = out.x1 > out.x0 ? 1.0f : -1.0f, sz = out.z1 > out.z0 ? 1.0f : -1.0f;
    constexpr float kColumnHalf = 0.25f;
    const float y = floor.getWorldBounds(true, 0xFFFFFFFFu).getMinimum().y;
    out.startCorner = VORN::Vector3(out.x0 + sx * kColumnHalf, y, out.z0 + sz * kColumnHalf);
    out.landingCorner = VORN::Vector3(out.x1 - sx * kColumnHalf, y, out.z1 - sz * kColumnHalf);
    const float dx = std::abs(out.landingCorner.x - out.startCorner.x),
                dz = std::abs(out.landingCorner.z - out.startCorner.z);
    out.length = std::max(dx, dz), out.width = std::min(dx, dz);
    return true;
}

std::vector<std::shared_ptr<Stair>> stairsOf(const BaseObject& floor)
{
    std::vector<std::shared_ptr<Stair>> out;
    for (const auto& c : floor.getChildren())
        if (auto s = std::dynamic_pointer_cast<Stair>(c); s && !c->isRemoved())
            out.push_back(s);
    return out;
}

}  // namespace

std::pair<int, int> WholeJobWindow::screenOfWorldPoint(const VORN::Vector3& point)
{
    const VORN::Camera& camera = *main->currentPackage()->camera;
    const VORN::Vector3 ndc = camera.getProjectionMatrix() * (camera.getViewMatrix() * point);
    const auto [left, top, width, height] = main->viewportPixelRect();
    return {int(std::lround(left + (ndc.x + 1) / 2 * width)), int(std::lround(top + (1 - ndc.y) / 2 * height))};
}

void WholeJobWindow::clickInTheView(const VORN::Vector3& point)
{
    const auto [x, y] = screenOfWorldPoint(point);
    moveTo(x, y);
    frames(3);
    apptest::xdotool({"mousedown", "1"});
    frames(2);
    apptest::xdotool({"mouseup", "1"});
    frames(3);
}

void WholeJobWindow::showOnlyStoreyFromTheBuildingList(int64_t floorIndex)
{
    ASSERT_TRUE(main->buildingList && main->buildingList->floorList());
    TreeView_Container& tree = *main->buildingList->floorList();
    // The storey's row, once it holds its windows; a click on it.
    TreeView_Item* item = nullptr;
    ASSERT_TRUE(framesUntil([&] {
        for (const auto& top : tree.items)
            if (top && top->userData == floorIndex && top->rowWindows)
                item = top.get();
        return item != nullptr;
    }, 10000)) << floorIndex;
    ASSERT_NO_FATAL_FAILURE(clickIn(mainX, item->rowWindows->frame));
    const auto& floors = ObjectManager::getSingleton().currentBuilding().floors;
    ASSERT_TRUE(framesUntil([&] {
        for (size_t i = 0; i < floors.size(); ++i)
            if (floors[i]->isShownInHierarchy() != (int64_t(i) == floorIndex))
                return false;
        return true;
    }, 20000)) << floorIndex;
    frames(5);
}

void WholeJobWindow::switchPhaseFromTheRibbon(const std::string& button, int phase)
{
    ToolBarManager* ribbon = ToolBarManager::instance();
    ASSERT_NE(ribbon, nullptr);
    CEGUI::Window* page = ribbon->findWindow("function");
    ASSERT_NE(page, nullptr);
    CEGUI::Window* tab = nullptr;
    for (const auto& [t, p] : ribbon->tabButtons())
        if (p == page)
            tab = t;
    ASSERT_NE(tab, nullptr);
    clickIn(mainX, tab);
    ASSERT_TRUE(framesUntil([&] { return page->isEffectiveVisible(); }));
    clickIn(mainX, main->mainMenu->control("function/" + button));
    ASSERT_TRUE(framesUntil([&] { return system->workPhase == phase && !ObjectManager::getSingleton().busy; }, 30000))
        << button << " " << consoleText();
    frames(5);
}

void WholeJobWindow::clickOnTheFilePage(const std::string& control)
{
    ToolBarManager* ribbon = ToolBarManager::instance();
    ASSERT_NE(ribbon, nullptr);
    CEGUI::Window* page = ribbon->findWindow("file");
    ASSERT_NE(page, nullptr);
    apptest::xdotool({"windowraise", mainX});
    frames(2);
    for (const auto& [tab, p] : ribbon->tabButtons())
        if (p == page && !page->isEffectiveVisible()) {
            ASSERT_NO_FATAL_FAILURE(clickIn(mainX, tab));
        }
    ASSERT_TRUE(framesUntil([&] { return page->isEffectiveVisible(); }, 10000));
    ASSERT_NO_FATAL_FAILURE(clickIn(mainX, main->mainMenu->control(control)));
}

void WholeJobWindow::startNewProjectFromTheFilePage()
{
    GUI_Main* before = main;
    ASSERT_NO_FATAL_FAILURE(clickOnTheFilePage("file/new"));
    ObjectManager& objects = ObjectManager::getSingleton();
    ASSERT_TRUE(framesUntil([&] {
        return GUI_Main::getSingletonPtr() != before && objects.currentBuilding().floors.empty() && !objects.busy;
    })) << consoleText();
    frames(10);
    main = GUI_Main::getSingletonPtr();
    ASSERT_NE(main, nullptr);
    layers = main->layerSetting.get();
    mainX = xWindow("KVTA-");
    ASSERT_FALSE(mainX.empty());
}

void WholeJobWindow::placeTheStairsByTheStairCommand()
{
    const auto begun = std::chrono::steady_clock::now();
    ObjectManager& objects = ObjectManager::getSingleton();
    const auto& floors = objects.currentBuilding().floors;
    // The storeys shown now, shown again at the end.
    int shownBefore = -1;
    {
        size_t shown = 0;
        for (size_t i = 0; i < floors.size(); ++i)
            if (floors[i]->isShownInHierarchy())
                ++shown, shownBefore = int(i);
        if (shown != 1)
            shownBefore = -1;
    }
    // The stair command draws in the model phase, whose ribbon button also shows the building list.
    ASSERT_NO_FATAL_FAILURE(switchPhaseFromTheRibbon("modelsetting", 2));
    for (size_t i = 0; i < floors.size(); ++i) {
        auto& floor = static_cast<FloorLayer&>(*floors[i]);
        SCOPED_TRACE(floor.getName());
        ASSERT_TRUE(stairsOf(floor).empty());
        // The storey alone in the view from above, the one the command draws on.
        ASSERT_NO_FATAL_FAILURE(showOnlyStoreyFromTheBuildingList(int64_t(i)));
        ASSERT_EQ(currentFloorLayer(), &floor);
        Stairwell well;  // from the bounds of the members shown
        ASSERT_TRUE(stairwellOf(floor, well));
        main->viewTop();
        main->zoomExtents();
        frames(5);
        // "st", then the stairwell's inner corner at the start flight and the one at the landing.
        const size_t refused = consoleCount("请切换到模型阶段");
        typeLine("st");
        frames(3);
        clickInTheView(well.startCorner);
        clickInTheView(well.landingCorner);
        ASSERT_TRUE(framesUntil([&] { return !stairsOf(floor).empty() || consoleCount("请切换到模型阶段") > refused; },
                                10000))
            << consoleText();
        const auto stairs = stairsOf(floor);
        ASSERT_EQ(stairs.size(), 1u) << consoleText();
        const Stair& stair = *stairs.front();
        std::cout << "stair of " << floor.getName() << ": " << stair.getSetting().length << " x "
                  << stair.getSetting().width << ", " << stair.collectFlights(false).size() << " flights\n";
        // Sized by the stairwell (a pixel of the view off at most), standing in it.
        EXPECT_NEAR(stair.getSetting().length, well.length, 0.1f);
        EXPECT_NEAR(stair.getSetting().width, well.width, 0.1f);
        EXPECT_FALSE(stair.collectFlights(false).empty());
        const VORN::Vector3 c = centreOf(*stairs.front());
        EXPECT_GT(c.x, std::min(well.x0, well.x1)) << c.x;
        EXPECT_LT(c.x, std::max(well.x0, well.x1)) << c.x;
        EXPECT_GT(c.z, std::min(well.z0, well.z1)) << c.z;
        EXPECT_LT(c.z, std::max(well.z0, well.z1)) << c.z;
        apptest::shoot("job_stair_" + std::to_string(i + 1) + ".png");
    }
    // The job goes on in the model phase, with the storeys it showed.
    objects.refreshObjects(shownBefore);
    main->zoomExtents();
    frames(5);
    std::cout << "placeTheStairsByTheStairCommand: "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count() << " s\n";
}

}  // namespace jobtest
