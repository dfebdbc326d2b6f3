// Bars brought to a boundary in the running program under a virtual X server, on the sample
// project: with the X bottom bars of a panel opened on their own, "re" typed into the command
// line starts the command, a click on a bar along Z picks the boundary (the X bars close by are
// pickable too, and the line under the pointer wins), and a bar along X clicked beyond it (the
// pointer nearer to its end there) is hovered on its own and cut back to the boundary. One typed undo takes the cut back, the
// same clicks make it again, and the saved project read back holds the cut bar. Screenshots
// rebar_edit_*.png lie in the working folder.
// Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../app/gui/InProcessWindow.h"
#include "../../app/gui/ViewLabelTyping.h"
#include "TestSupport.h"
#include "building/ModelArchive.h"
#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "command/Command_Base.h"
#include "commands/Command_RebarEdit.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "reverse/ParmTabSearchProssor.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "building/SelectionSet.h"
#include "ui/GUI_Main.h"
#include "vorn/core/Plane.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/Ray.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

void collectBarPanels(const BaseObject& object, std::vector<std::shared_ptr<subPlate>>& out)
{
    for (const auto& child : object.getChildren()) {
        if (!child || child->isRemoved())
            continue;
        if (child->getTypeFlag() == subPlate::kTypeFlag)
            out.push_back(std::static_pointer_cast<subPlate>(child));
        collectBarPanels(*child, out);
    }
}

std::vector<std::shared_ptr<RebarData>> liveBars(const RebarBatch* group)
{
    return group ? group->copyRebarList(false) : std::vector<std::shared_ptr<RebarData>>{};
}

class RebarEditWindow : public apptest::ViewLabelTyping<apptest::InProcessWindowTest> {
protected:
    void SetUp() override
    {
        previous = fs::current_path();
        fs::current_path(start.path());
        apptest::InProcessWindowTest::SetUp();
    }
    void TearDown() override
    {
        panel.reset();
        apptest::InProcessWindowTest::TearDown();
        if (!previous.empty())
            fs::current_path(previous);
    }
    void shoot(const std::string& name)
    {
        testsupport::runProgram({"/usr/bin/import", "-window", "root", (previous / name).string()});
    }
    std::string activeKeyword() const
    {
        CommandManager* commands = CommandManager::getSingletonPtr();
        return commands && commands->activeCommand() ? commands->activeCommand()->keyword : std::string();
    }
    // Typed into the command line as the user types, after a click at its end.
    void typeLine(const std::string& text)
    {
        apptest::xdotool({"windowfocus", "--sync", mainX});
        const std::map<std::string, int> g = geometryOf(mainX);
        const CEGUI::Rectf r = console.inputLine()->getUnclippedOuterRect().get();
        apptest::xdotool({"mousemove", "--sync", std::to_string(g.at("X") + int(r.right() - 20)),
                          std::to_string(g.at("Y") + int(r.top() + r.getHeight() / 2))});
        frames(3);
        apptest::xdotool({"click", "1"});
        frames(5);
        if (!text.empty())
            apptest::xdotool({"type", "--delay", "40", text});
        frames(5);
        apptest::xdotool({"key", "Return"});
        frames(8);
    }
    // The pointer over a world point (the shared view harness finds its pixel).
    void pointAt(const VORN::Vector3& world)
    {
        const auto [x, y] = pixelOver(world);
        apptest::xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
        frames(8);
    }
    void clickAt(const VORN::Vector3& world)
    {
        pointAt(world);
        apptest::xdotool({"click", "1"});
        frames(10);
    }
    // A point of a bar (its group's frame) in the world.
    static VORN::Vector3 barWorld(const RebarData& bar, const VORN::Vector3& local)
    {
        VORN::Vector3 position, scale;
        VORN::Quaternion orientation;
        bar.owner->worldTransform(position, orientation, scale);
        return position + orientation * ((local + bar.offset) * scale);
    }
    static float lastX(const RebarData& bar)
    {
        return bar.shape.lines.back().vertices.back().position().x;
    }

    fs::path previous;
    fs::path project = start.path() / "sample.kvtx";
    std::shared_ptr<subPlate> panel;
    std::string mainX;
};

TEST_F(RebarEditWindow, TypedRebarEditCutsAClickedBarToAPickedBar)
{
    ASSERT_NO_FATAL_FAILURE(openSampleProject(project));
    frames(30);
    system->workPhase = 2;
    // A panel with bottom bars both ways, the longest X bars first.
    std::vector<std::shared_ptr<subPlate>> panels;
    for (const auto& floor : ObjectManager::getSingleton().currentBuilding().floors)
        if (floor && panels.empty())
            collectBarPanels(*floor, panels);
    for (const auto& p : panels)
        if (liveBars(p->rxBars).size() >= 3 && liveBars(p->rzBars).size() >= 3 &&
            (!panel || p->sizeInMillimetres().first > panel->sizeInMillimetres().first))
            panel = p;
    ASSERT_TRUE(panel) << panels.size() << " panels";
    mainX = xWindow("KVTA-");
    ASSERT_FALSE(mainX.empty());
    viewWindow = mainX;

    // The view on the panel from above, then its X bottom bars opened on their own.
    GUI_Main& main = GUI_Main::getSingleton();
    main.viewTop();
    // Prepared in code: the panel is the widest of many, found by its bars, and until the view is
    // framed on it a click in the whole-floor view would land on its neighbours as readily as on it.
    main.selectObjects({panel}, true, nullptr, true, false);
    frames(5);
    main.zoomExtents();
    frames(10);
    main.setIsolationStack({{panel}, {panel->rxBars->shared_from_this()}});
    frames(20);
    shoot("rebar_edit_opened.png");

    // The boundary: the Z bar nearest the middle; the bar to cut: the middle X bar.
    const auto zBars = liveBars(panel->rzBars);
    const auto xBars = liveBars(panel->rxBars);
    std::shared_ptr<RebarData> boundaryBar = zBars[zBars.size() / 2];
    std::shared_ptr<RebarData> cutBar = xBars[xBars.size() / 2];
    const float boundaryX = barWorld(*boundaryBar, VORN::Vector3::ZERO).x;
    const VORN::Vector3 cutA = barWorld(*cutBar, cutBar->shape.lines.front().vertices.front().position());
    const VORN::Vector3 cutB = barWorld(*cutBar, cutBar->shape.lines.back().vertices.back().position());
    const VORN::Vector3 rightEnd = cutA.x > cutB.x ? cutA : cutB;
    // Between two X bars, on the Z bar.
    const VORN::Vector3 onZ0 = barWorld(*xBars[xBars.size() / 2 - 1], VORN::Vector3::ZERO);
    const VORN::Vector3 onZ1 = barWorld(*cutBar, VORN::Vector3::ZERO);
    const VORN::Vector3 boundaryPoint(boundaryX, rightEnd.y, (onZ0.z + onZ1.z) / 2);
    const float before = lastX(*cutBar);
    const VORN::Vector3 cutPoint((boundaryX + rightEnd.x) / 2, rightEnd.y, rightEnd.z);

    typeLine("re");
    ASSERT_EQ(activeKeyword(), "RebarEdit") << consoleText();
    auto* command = dynamic_cast<Command_RebarEdit*>(CommandManager::getSingleton().activeCommand());
    ASSERT_TRUE(command);
    ASSERT_EQ(command->step, 0);
    // The boundary clicked where the view holds the Z bar itself under the pointer (as a user
    // waits for it to light up): trusses and X bars cross it between some of the X bars, so the
    // points on it between each two neighbouring X bars are tried from the middle outwards.
    std::vector<VORN::Vector3> boundaryPoints{boundaryPoint};
    for (size_t d = 1; d < xBars.size(); ++d)
        for (const size_t i : {xBars.size() / 2 - 1 + d, xBars.size() / 2 - 1 - d})
            if (i < xBars.size() && i + 1 < xBars.size()) {
                const float z0 = barWorld(*xBars[i], VORN::Vector3::ZERO).z;
                const float z1 = barWorld(*xBars[i + 1], VORN::Vector3::ZERO).z;
                boundaryPoints.emplace_back(boundaryX, rightEnd.y, (z0 + z1) / 2);
            }
    const auto zBarHeld = [&] {
        VORN::Vector3 a, b, view;
        CommandHost* host = CommandManager::getSingleton().getHost();
        return host && host->edgeUnderCursor(a, b, view) && std::fabs(a.x - b.x) < 1e-3f &&
               std::fabs(a.z - b.z) > 0.05f && std::fabs(a.x - boundaryX) < 0.02f;
    };
    const auto pickBoundaryAndCut = [&] {
        bool held = false;
        for (const VORN::Vector3& p : boundaryPoints) {
            pointAt(p);
            if ((held = framesUntil(zBarHeld, 1000)))
                break;
        }
        ASSERT_TRUE(held) << "the Z bar is never held under the pointer";
        apptest::xdotool({"click", "1"});
        ASSERT_TRUE(framesUntil([&] { return command->step == 1; }, 5000)) << consoleText();
        shoot("rebar_edit_boundary.png");
        // The bar beyond the boundary clicked on its own, the pointer on it nearer to its end
        // there: the bars of the opened group are hovered and picked one by one.
        pointAt(cutPoint);
        ASSERT_TRUE(framesUntil([&] { return GUI_Main::getSingleton().selection.hoveredRebar == cutBar; }, 5000))
            << "the bar under the pointer is not hovered";
        apptest::xdotool({"click", "1"});
        ASSERT_TRUE(framesUntil([&] { return cutBar->extraEndPoints[0] || cutBar->extraEndPoints[1]; }, 5000))
            << consoleText();
    };
    ASSERT_NO_FATAL_FAILURE(pickBoundaryAndCut());
    shoot("rebar_edit_cut.png");
    ASSERT_TRUE(cutBar->extraEndPoints[0] || cutBar->extraEndPoints[1]) << consoleText();
    EXPECT_LT(lastX(*cutBar), before - 0.05f);
    // Cut at the boundary bar, not beyond it.
    EXPECT_NEAR(barWorld(*cutBar, cutBar->shape.lines.back().vertices.back().position()).x, boundaryX, 0.05f);
    const float cutTo = lastX(*cutBar);

    // One Ctrl+Z takes the cut back; the same clicks make it again.
    apptest::xdotool({"key", "Escape"});
    frames(8);
    pressKeys("ctrl+z");
    ASSERT_TRUE(framesUntil([&] {
        const auto bars = liveBars(panel->rxBars);
        return bars.size() == xBars.size() && std::fabs(lastX(*bars[xBars.size() / 2]) - before) < 1e-4f;
    }, 10000)) << consoleText();
    const auto restored = liveBars(panel->rxBars);
    ASSERT_EQ(restored.size(), xBars.size());
    cutBar = restored[xBars.size() / 2];
    EXPECT_NEAR(lastX(*cutBar), before, 1e-4f) << consoleText();
    typeLine("re");
    ASSERT_EQ(activeKeyword(), "RebarEdit") << consoleText();
    ASSERT_NO_FATAL_FAILURE(pickBoundaryAndCut());
    EXPECT_NEAR(lastX(*cutBar), cutTo, 1e-3f) << consoleText();
    apptest::xdotool({"key", "Escape"});
    frames(8);

    // Saved and read back: the cut bar keeps its end record.
    const fs::path saved = start.path() / "cut.kvtx";
    ASSERT_TRUE(system->writeProject(saved.string(), true, 0)) << consoleText();
    const std::string name = panel->name;
    panel.reset();
    panels.clear();
    cutBar.reset();
    boundaryBar.reset();
    system->startNewProject();
    frames(5);
    ASSERT_TRUE(system->loadProject(saved.string(), kProjectOpen)) << consoleText();
    frames(10);
    std::vector<std::shared_ptr<subPlate>> reloaded;
    for (const auto& floor : ObjectManager::getSingleton().currentBuilding().floors)
        if (floor)
            collectBarPanels(*floor, reloaded);
    bool found = false;
    for (const auto& p : reloaded)
        for (const auto& bar : liveBars(p->rxBars))
            found = found || ((bar->extraEndPoints[0] || bar->extraEndPoints[1]) && std::fabs(lastX(*bar) - cutTo) < 2e-3f);
    EXPECT_TRUE(found) << name;
}

}  // namespace
}  // namespace zel
