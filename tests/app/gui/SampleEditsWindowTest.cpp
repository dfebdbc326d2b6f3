// The sample as opened from the start page, edited in the running program under a virtual X
// server with only what the window shows: the view from above by the ribbon's button; double
// clicks that open a slab region, one of its panels and one bar group of that panel, the bar
// picked there shown by name and properties, and "re" started on the opened group, the console
// saying at each opening what the next double click opens; "板" → "洞口属性" taking a hole
// clicked on a slab not opened; a region's panel dimensions brought close by the wheel, the
// panel width saying it takes no edit and a panel length dragged; a wall opened in the front and
// the right view, a fixed dimension of it saying which take an edit, its opening's width picked
// by a click and let go by Esc, and "+300" typed into that width, which ends the label's pick, so
// that the next Esc leaves the wall. Screenshots sample_edits_*.png lie in the working folder.
// Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../AppProcess.h"
#include "ExportDialogWalk.h"
#include "StartFolderResource.h"
#include "TestSupport.h"
#include "ViewLabelTyping.h"
#include "WindowSearch.h"
#include "app/WindowProjectFrontEnd.h"
#include "command/CommandManager.h"
#include "command/Command_Base.h"
#include "dialogs/GUI_ProjectFile.h"
#include "dialogs/GUI_RebarInfo.h"
#include "layout/DimBatch.h"
#include "layout/DimItem.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "render/RenderPackage.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "ui/GUI_Main.h"
#include "ui/GUI_SelectionProperty.h"
#include "ui/GUI_Speciality.h"
#include "ui/ToolBarManager.h"
#include "ui/TreeView_Container.h"
#include "ui/TreeView_Item.h"
#include "wall/Wall_prefab3D.h"
#include "vorn/core/Camera.h"
#include "vorn/core/SceneNode.h"

namespace {

namespace fs = std::filesystem;
using namespace zel;

void collectRegions(const BaseObject& object, std::vector<std::shared_ptr<Plate>>& out)
{
    for (const auto& child : object.getChildren()) {
        if (!child || child->isRemoved())
            continue;
        if (auto region = std::dynamic_pointer_cast<Plate>(child))
            out.push_back(region);
        else
            collectRegions(*child, out);
    }
}

class SampleEditsWindow : public apptest::ViewLabelTyping<apptest::ExportDialogWalk<apptest::InProcessWindowTest>> {
protected:
    void SetUp() override
    {
        previous = fs::current_path();
        fs::current_path(start.path());
        ViewLabelTyping::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        frames(5);
        mainX = xWindow("KVTA-");
        ASSERT_FALSE(mainX.empty());
        viewWindow = mainX;
        main = GUI_Main::getSingletonPtr();
        system->setProjectFrontEnd(std::make_unique<WindowProjectFrontEnd>(*window));
        const fs::path resource = start.path() / "resource";
        fs::remove(resource);
        apptest::linkResourceEntries(start.path(), {GUI_ProjectFile::kSampleFile});
        const fs::path maker = apptest::kvtaProgram().parent_path() / "kvta_make_sample";
        std::string made;
        ASSERT_EQ(testsupport::runProgram({maker.string(), start.str()}, &made), 0) << made;
    }
    void TearDown() override
    {
        ViewLabelTyping::TearDown();
        if (!previous.empty())
            fs::current_path(previous);
    }
    void openSample()
    {
        ASSERT_TRUE(main->projectFile && main->projectFile->visible);
        const size_t checks = consoleCount("完成重叠检测");
        ASSERT_NO_FATAL_FAILURE(clickIn(mainX, main->projectFile->sampleButton()));
        ObjectManager& objects = ObjectManager::getSingleton();
        ASSERT_TRUE(framesUntil(
            [&] { return objects.currentBuilding().floors.size() == 2 && consoleCount("完成重叠检测") > checks; },
            120000))
            << consoleText();
        main = GUI_Main::getSingletonPtr();
        mainX = xWindow("KVTA-");
        viewWindow = mainX;
        frames(20);
    }
    void clickRibbon(const std::string& path)
    {
        ToolBarManager* ribbon = ToolBarManager::instance();
        ASSERT_NE(ribbon, nullptr);
        CEGUI::Window* page = ribbon->findWindow(path.substr(0, path.find('/')));
        ASSERT_NE(page, nullptr) << path;
        if (!page->isEffectiveVisible())
            for (const auto& [tab, shown] : ribbon->tabButtons())
                if (shown == page)
                    clickIn(mainX, tab);
        ASSERT_TRUE(framesUntil([&] { return page->isEffectiveVisible(); }, 10000));
        CEGUI::Window* button = ribbon->findWindow(path);
        ASSERT_NE(button, nullptr) << path;
        // A button on a row past the first shows, and takes the pointer, once "»" has unfolded
        // the page's rows.
        const auto shown = [&] {
            const CEGUI::Rectf r = button->getUnclippedOuterRect().get();
            return button->isEffectiveVisible() &&
                   button->getGUIContext().getRootWindow()->getTargetChildAtPosition(
                       CEGUI::Vector2f(r.left() + r.getWidth() / 2, r.top() + r.getHeight() / 2)) == button;
        };
        if (!shown() && ribbon->showMoreButton() && ribbon->showMoreButton()->isEffectiveVisible())
            ASSERT_NO_FATAL_FAILURE(clickIn(mainX, ribbon->showMoreButton()));
        ASSERT_TRUE(framesUntil(shown, 10000)) << path << " not shown";
        ASSERT_FALSE(button->isEffectiveDisabled()) << path;
        ASSERT_NO_FATAL_FAILURE(clickIn(mainX, button));
    }
    void shoot(const std::string& name)
    {
        frames(5);
        testsupport::runProgram({"/usr/bin/import", "-window", "root", (previous / name).string()});
    }
    // What the window holds of the selection and the opened groups, for the failure messages.
    std::string describe() const
    {
        std::string s = "selected " + std::to_string(main->selection.objects.size()) + " objects, " +
                        std::to_string(main->selection.rebarParts.size()) + " bars; opened " +
                        std::to_string(main->isolationStack.size()) + " levels";
        if (!main->isolationStack.empty())
            for (const auto& o : main->isolationStack.back())
                s += " (type " + std::to_string(o->getTypeFlag()) + ")";
        return s + "\n" + consoleText();
    }
    // The top opened group is exactly the object.
    bool opened(const BaseObject* object) const
    {
        return !main->isolationStack.empty() && main->isolationStack.back().size() == 1 &&
               main->isolationStack.back().front().get() == object;
    }
    // The view from above by the ribbon's "俯视", once the camera looks down.
    void viewFromAbove()
    {
        ASSERT_NO_FATAL_FAILURE(clickRibbon("common/top"));
        ASSERT_TRUE(framesUntil([&] {
            RenderPackage* package = main->currentPackage();
            return package && package->camera && package->camera->getDirection().y < -0.99f;
        }, kInputMs));
    }
    // A double click at a world point, once the program has the pointer there and finds something
    // under it, given again until done(): a slow frame between the presses splits them into two
    // clicks.
    template <class Done>
    bool doubleClickAt(const VORN::Vector3& world, Done done)
    {
        const auto [x, y] = pixelOver(world);
        for (int attempt = 0; attempt < 3; ++attempt) {
            apptest::xdotool({"mousemove", "--sync", std::to_string(x + 8), std::to_string(y + 8)});
            if (!pointTo(world) || !framesUntil([&] { return main->hitCount() > 0; }, kInputMs))
                return false;
            apptest::xdotool({"click", "--repeat", "2", "--delay", "60", "1"});
            if (framesUntil(done, kInputMs / 6))
                return true;
        }
        return false;
    }
    // Typed into the command line as the user types, after a click at its end.
    void typeLine(const std::string& text)
    {
        const std::map<std::string, int> g = geometryOf(mainX);
        const CEGUI::Rectf r = console.inputLine()->getUnclippedOuterRect().get();
        apptest::xdotool({"mousemove", "--sync", std::to_string(g.at("X") + int(r.right() - 20)),
                          std::to_string(g.at("Y") + int(r.top() + r.getHeight() / 2))});
        apptest::xdotool({"click", "1"});
        ASSERT_TRUE(framesUntil([&] { return console.inputLine()->isActive(); }, kInputMs));
        if (!text.empty())
            apptest::xdotool({"type", "--delay", "40", text});
        // The line shows the prompt before what was typed.
        const auto typed = [&] {
            const std::string line = console.inputLine()->getText().c_str();
            return line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0;
        };
        if (text.empty()) {
            // Return alone: the caller waits for what it does.
            apptest::xdotool({"key", "Return"});
            return;
        }
        ASSERT_TRUE(framesUntil(typed, kInputMs)) << console.inputLine()->getText();
        apptest::xdotool({"key", "Return"});
        ASSERT_TRUE(framesUntil([&] { return !typed(); }, kInputMs));
    }
    // The first slab region of at least two panels on the shown floors, with the middle of its
    // first panel's top face.
    std::shared_ptr<Plate> regionOfPanels(VORN::Vector3& middle) const
    {
        std::vector<std::shared_ptr<Plate>> regions;
        for (const auto& floor : ObjectManager::getSingleton().currentBuilding().floors)
            if (floor && floor->isShownInHierarchy())
                collectRegions(*floor, regions);
        for (const auto& r : regions)
            if (r->panels().size() >= 2 && r->panelDimensions) {
                middle = panelMiddle(*r->panels().front());
                return r;
            }
        return nullptr;
    }
    static VORN::Vector3 panelMiddle(const subPlate& p)
    {
        VORN::Vector3 position, scale;
        VORN::Quaternion orientation;
        p.worldTransform(position, orientation, scale);
        float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
        for (const auto& v : p.baseOutline.lines.front().vertices)
            x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), z0 = std::min(z0, v.z), z1 = std::max(z1, v.z);
        return position + orientation * VORN::Vector3((x0 + x1) / 2, p.getThickness(), (z0 + z1) / 2);
    }
    // A point (world) of a bar at the given fraction of its first line.
    static VORN::Vector3 barPoint(const RebarData& bar, float t)
    {
        VORN::Vector3 position, scale;
        VORN::Quaternion orientation;
        bar.owner->worldTransform(position, orientation, scale);
        const auto& v = bar.shape.lines.front().vertices;
        const VORN::Vector3 local = v.front().position() * (1 - t) + v.back().position() * t + bar.offset;
        return position + orientation * (local * scale);
    }

    // One wall's opening width typed "+300" in the ribbon's view that looks along `look` (see the
    // test below).
    // The view by the ribbon, then the wall nearest the camera among those facing it with an
    // opening, opened by a double click on its face beside the opening.
    void openFacingWall(const std::string& view, const VORN::Vector3& look, std::shared_ptr<Wall_prefab3D>& wall,
                        size_t& segment)
    {
        ASSERT_NO_FATAL_FAILURE(clickRibbon(view));
        ASSERT_TRUE(framesUntil([&] {
            RenderPackage* package = main->currentPackage();
            return package && package->camera && package->camera->getDirection().dotProduct(look) > 0.99f;
        }, kInputMs));
        std::vector<std::shared_ptr<Wall_prefab3D>> walls;
        const std::function<void(const BaseObject&)> collect = [&](const BaseObject& o) {
            for (const auto& c : o.getChildren()) {
                if (!c || c->isRemoved())
                    continue;
                if (auto w = std::dynamic_pointer_cast<Wall_prefab3D>(c))
                    walls.push_back(w);
                else
                    collect(*c);
            }
        };
        for (const auto& floor : ObjectManager::getSingleton().currentBuilding().floors)
            if (floor && floor->isShownInHierarchy())
                collect(*floor);
        float nearest = -1e9f;
        for (const auto& w : walls) {
            VORN::Vector3 position, scale;
            VORN::Quaternion orientation;
            w->worldTransform(position, orientation, scale);
            const bool opening = std::any_of(w->segments.begin(), w->segments.end(),
                                             [](const auto& s) { return s && s->hasOpening(); });
            if (std::fabs((orientation * VORN::Vector3::UNIT_Z).dotProduct(look)) > 0.99f && opening &&
                -position.dotProduct(look) > nearest)
                nearest = -position.dotProduct(look), wall = w;
        }
        ASSERT_NE(wall, nullptr) << "the sample has no wall with an opening facing the view";
        segment = 0;
        while (!wall->segments[segment]->hasOpening())
            ++segment;
        VORN::Vector3 position, scale;
        VORN::Quaternion orientation;
        wall->worldTransform(position, orientation, scale);
        const float side = (orientation * VORN::Vector3::UNIT_Z).dotProduct(look) < 0 ? 1.0f : -1.0f;
        const VORN::Vector3 face = position + orientation * VORN::Vector3(wall->segments[segment]->start() / 2,
                                                                           wall->size.y / 2, side * wall->size.z / 2);
        ASSERT_TRUE(doubleClickAt(face, [&] { return opened(wall.get()); })) << describe();
        EXPECT_TRUE(consoleHas("已打开墙：在正对墙面的视图")) << describe();
    }

    void typeSegmentChange(const std::string& view, const VORN::Vector3& look)
    {
        std::shared_ptr<Wall_prefab3D> wall;
        size_t segment = 0;
        ASSERT_NO_FATAL_FAILURE(openFacingWall(view, look, wall, segment));
        const auto segmentLengths = [&] {
            std::vector<long> out;
            for (const auto& s : wall->segments)
                out.push_back(std::lround(double(s->length) * 1000.0));
            return out;
        };
        const std::vector<long> before = segmentLengths();
        ASSERT_TRUE(framesUntil([&] { return wall->dimBatchA && !wall->dimBatchA->items().empty(); }, kInputMs));
        frames(10);

        // The opening's width among the chains, and the fixed dimension whose label lies nearest it.
        const long width = std::lround(double(wall->segments[segment]->end() - wall->segments[segment]->start()) * 1000.0);
        const auto widthDimension = [&] {
            std::shared_ptr<DimItem> found;
            for (const auto& item : wall->dimBatchA->items())
                if (!found && item->label && item->label->enabled && item->label->visible &&
                    std::lround(double(item->length()) * 1000.0) == width)
                    found = item;
            return found;
        };
        std::shared_ptr<DimItem> dim = widthDimension();
        ASSERT_NE(dim, nullptr) << width;
        std::shared_ptr<DimItem> fixed;
        for (const auto& item : wall->dimBatchA->items())
            if (item->label && !item->label->enabled && item->label->visible && item->label->hasContent() &&
                (!fixed || labelCentre(*item->label).distance(labelCentre(*dim->label)) <
                               labelCentre(*fixed->label).distance(labelCentre(*dim->label))))
                fixed = item;
        ASSERT_NE(fixed, nullptr);

        // The wheel over the width until its label stands about 20 pixels high.
        const auto labelPixels = [&](const TextElement& e) {
            const auto [x0, y0] = pixelOver(labelCentre(e));
            const auto [x1, y1] = pixelOver(labelCentre(e) + VORN::Vector3(0, 0.06f, 0));
            return std::abs(y1 - y0) + std::abs(x1 - x0);
        };
        ASSERT_TRUE(pointTo(labelCentre(*dim->label)));
        for (int notch = 0; notch < 16 && labelPixels(*dim->label) < 20; ++notch) {
            const VORN::Vector3 away = labelCentre(*dim->label) + VORN::Vector3(1.0f, 1.0f, 0);
            const std::pair<int, int> at = pixelOver(away);
            apptest::xdotool({"click", "4"});
            ASSERT_TRUE(framesUntil([&] { return pixelOver(away) != at; }, kInputMs)) << "wheel notch " << notch;
        }
        ASSERT_GE(labelPixels(*dim->label), 20);
        frames(10);
        shoot("sample_edits_wall_dimensions.png");

        // The fixed dimension: the console says which ones take an edit, the wall stays opened.
        const std::string hint = "此尺寸不可修改：双击墙段或洞口尺寸";
        const size_t hints = consoleCount(hint);
        ASSERT_TRUE(pointTo(labelCentre(*fixed->label)));
        apptest::xdotool({"click", "--repeat", "2", "--delay", "60", "1"});
        EXPECT_TRUE(framesUntil([&] { return consoleCount(hint) > hints; }, kInputMs))
            << fixed->label->text.asUTF8() << "; " << describe();
        frames(10);
        EXPECT_TRUE(opened(wall.get())) << describe();
        EXPECT_EQ(segmentLengths(), before);

        // A label picked by a click is drawn as selected; the first Esc clears it and its mark
        // and keeps the wall opened, as the opening hint says.
        EXPECT_TRUE(consoleHas("回车修改墙，Esc 返回（有选中时第一次 Esc 取消选择）")) << describe();
        dim = widthDimension();
        ASSERT_NE(dim, nullptr);
        const std::shared_ptr<TextBatch> labels = wall->dimBatchA->labels;
        ASSERT_NE(labels, nullptr);
        const auto labelPicked = [&] {
            return std::any_of(main->selection.labels.begin(), main->selection.labels.end(),
                               [&](const auto& b) { return b == labels; });
        };
        // Neither the pick nor the Esc that lets go of it is a step of undo: the user changed
        // nothing, and Ctrl+Z would otherwise take back a pick instead of the last edit.
        const size_t stepsBeforePick = UndoStack::getSingleton().activeRecords().size();
        ASSERT_TRUE(pointTo(labelCentre(*dim->label)));
        ASSERT_TRUE(framesUntil([&] { return main->selection.hoveredElement == dim->label; }, kInputMs)) << describe();
        apptest::xdotool({"click", "1"});
        ASSERT_TRUE(framesUntil([&] { return labelPicked() && labels->marked; }, kInputMs)) << describe();
        pressKeys("Escape");
        EXPECT_TRUE(framesUntil([&] { return GUI_Main::isSelectionEmpty(main->selection) && !labels->marked; },
                                kInputMs))
            << describe();
        frames(10);
        EXPECT_TRUE(opened(wall.get())) << describe();
        EXPECT_EQ(UndoStack::getSingleton().activeRecords().size(), stepsBeforePick)
            << "picking a dimension label and letting it go by Esc left undo steps";

        // The width: typed "+300" widens the segment in one undo step; the Return ends the pick
        // that started the edit, so the label is no longer drawn as selected and nothing stays
        // selected.
        dim = widthDimension();
        ASSERT_NE(dim, nullptr);
        UndoStack& undo = UndoStack::getSingleton();
        ASSERT_TRUE(startEditing(*dim->label)) << describe();
        const size_t records = undo.activeRecords().size();
        ASSERT_TRUE(replaceText(*dim->label, "+300")) << dim->label->text.asUTF8();
        ASSERT_TRUE(framesUntil([&] { return segmentLengths()[segment] == before[segment] + 300; }, kInputMs))
            << segmentLengths()[segment] << " from " << before[segment] << "; " << describe();
        EXPECT_TRUE(framesUntil([&] { return GUI_Main::isSelectionEmpty(main->selection) && !labels->marked; },
                                kInputMs))
            << "the edited label stays picked: " << (labelPicked() ? "selected" : "not selected") << ", "
            << (labels->marked ? "marked" : "not marked") << "; " << describe();
        EXPECT_EQ(undo.activeRecords().size(), records + 1);
        shoot("sample_edits_wall_widened.png");
        pressKeys("ctrl+z");
        EXPECT_TRUE(framesUntil([&] { return segmentLengths() == before; }, kInputMs)) << describe();

        // With nothing selected the first Esc leaves the wall.
        frames(10);
        ASSERT_TRUE(GUI_Main::isSelectionEmpty(main->selection)) << describe();
        pressKeys("Escape");
        EXPECT_TRUE(framesUntil([&] { return main->isolationStack.empty(); }, kInputMs)) << describe();
    }

    static constexpr int kInputMs = 60000;
    fs::path previous;
    std::string mainX;
    GUI_Main* main = nullptr;
};


// Region, panel, bar group: each opened by a double click on what the view shows of it, the
// panel even where its bars lie under the pointer; a bar of the opened panel picked by a click
// shows its diameter and count in the selection list and offers its properties; "re" then
// starts on the opened group.
TEST_F(SampleEditsWindow, ASlabOpensStepByStepDownToOneBarGroupForRebarEdit)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    ASSERT_NO_FATAL_FAILURE(viewFromAbove());
    VORN::Vector3 middle;
    const std::shared_ptr<Plate> region = regionOfPanels(middle);
    ASSERT_NE(region, nullptr);
    subPlate* panel = region->panels().front();

    ASSERT_TRUE(doubleClickAt(middle, [&] { return opened(region.get()); })) << describe();
    EXPECT_TRUE(consoleHas("已打开板区域：双击其中的一块板打开该板")) << describe();
    shoot("sample_edits_region.png");
    // The panel's middle, where its trusses and bars lie above and inside its concrete.
    ASSERT_TRUE(doubleClickAt(middle, [&] { return opened(panel); })) << describe();
    EXPECT_TRUE(consoleHas("已打开板：单击选择其中的钢筋")) << describe();
    shoot("sample_edits_panel.png");

    // A bottom bar inside the panel: hovered on its own where no truss lies over it.
    RebarBatch* group = panel->rxBars;
    ASSERT_TRUE(group);
    const auto bars = group->copyRebarList(false);
    ASSERT_GE(bars.size(), 3u);
    const std::shared_ptr<RebarData> bar = bars[bars.size() / 2];
    VORN::Vector3 onBar;
    bool hovered = false;
    for (float t = 0.2f; t < 0.85f && !hovered; t += 0.07f) {
        onBar = barPoint(*bar, t);
        ASSERT_TRUE(pointTo(onBar));
        hovered = framesUntil([&] { return main->selection.hoveredRebar == bar; }, 3000);
    }
    ASSERT_TRUE(hovered) << "the bar is never under the pointer in the opened panel; " << describe();
    apptest::xdotool({"click", "1"});
    ASSERT_TRUE(framesUntil([&] { return main->selection.rebarParts.count(bar) == 1; }, kInputMs)) << describe();
    // Its name and count in the selection list, its properties offered beside it.
    const std::string name = "钢筋Φ" + std::to_string(std::lround(bar->radius * 2000.0f)) + "(1)";
    ASSERT_TRUE(framesUntil([&] {
        for (const auto& row : main->speciality->list()->items)
            if (row && row->text == name)
                return true;
        return false;
    }, kInputMs)) << name << "; " << describe();
    ASSERT_TRUE(main->selectionProperty && main->selectionProperty->rebarInfo());
    EXPECT_TRUE(framesUntil([&] { return main->selectionProperty->rebarInfo()->isVisible(); }, kInputMs));
    shoot("sample_edits_bar.png");

    // The bar's group alone, then "re" on it.
    ASSERT_TRUE(doubleClickAt(onBar, [&] { return opened(group); })) << describe();
    EXPECT_TRUE(consoleHas("已单独打开一组钢筋：输入 re")) << describe();
    ASSERT_NO_FATAL_FAILURE(typeLine("re"));
    CommandManager& commands = CommandManager::getSingleton();
    ASSERT_TRUE(framesUntil([&] { return commands.activeCommand() && commands.activeCommand()->keyword == "RebarEdit"; },
                            kInputMs))
        << describe();
    EXPECT_FALSE(consoleHas("请切换至模型编辑并在板中单独打开一组钢筋使用该命令")) << describe();
    shoot("sample_edits_rebar_edit.png");
}

// "板" → "洞口属性" with no slab opened: a click on a hole picks the hole, not the slab region
// around it, and "n" keeps the bars through it in one undo step that Ctrl+Z takes back; a click
// beside the holes says what to click.
TEST_F(SampleEditsWindow, TheHolePropertyButtonTakesAHoleClickedOnTheSlab)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    ASSERT_NO_FATAL_FAILURE(viewFromAbove());
    std::vector<std::shared_ptr<Plate>> regions;
    for (const auto& floor : ObjectManager::getSingleton().currentBuilding().floors)
        if (floor && floor->isShownInHierarchy())
            collectRegions(*floor, regions);
    subPlate* panel = nullptr;
    size_t hole = 0;
    for (const auto& r : regions)
        for (subPlate* p : r->panels())
            for (size_t j = 1; j < p->baseOutline.lines.size() && !panel; ++j)
                if (p->baseOutline.lines[j].kind == 1 && p->baseOutline.lines[j].vertices.size() >= 3)
                    panel = p, hole = j;
    ASSERT_NE(panel, nullptr) << "the sample has no hole cutting bars on the shown floor";
    VORN::Vector3 position, scale;
    VORN::Quaternion orientation;
    panel->worldTransform(position, orientation, scale);
    VORN::Vector3 centre = VORN::Vector3::ZERO;
    for (const auto& v : panel->baseOutline.lines[hole].vertices)
        centre += v.position();
    centre = position + orientation * (centre / float(panel->baseOutline.lines[hole].vertices.size()) +
                                       VORN::Vector3(0, panel->getThickness(), 0));

    ASSERT_NO_FATAL_FAILURE(clickRibbon("plate/holeproperty"));
    CommandManager& commands = CommandManager::getSingleton();
    ASSERT_TRUE(framesUntil([&] { return commands.activeCommand() && commands.activeCommand()->keyword == "HoleType"; },
                            kInputMs))
        << describe();
    // Beside the panels: nothing there to take, and the console says what is.
    const size_t beside = consoleCount("所点位置没有洞");
    ASSERT_TRUE(pointTo(panelMiddle(*panel) + VORN::Vector3(0.02f, 0, 0.35f)));
    ASSERT_TRUE(framesUntil([&] { return main->hitCount() > 0; }, kInputMs));
    apptest::xdotool({"click", "1"});
    EXPECT_TRUE(framesUntil([&] { return consoleCount("所点位置没有洞") > beside; }, kInputMs)) << describe();

    // Through the hole the view may find nothing of the slab under the pointer.
    ASSERT_TRUE(pointTo(centre));
    apptest::xdotool({"click", "1"});
    ASSERT_TRUE(framesUntil([&] { return consoleHas("已选择 1 个洞"); }, kInputMs)) << describe();
    shoot("sample_edits_hole.png");
    ASSERT_NO_FATAL_FAILURE(typeLine(""));
    ASSERT_TRUE(framesUntil([&] { return commands.activeCommand() && commands.activeCommand()->step == 1; }, kInputMs))
        << describe();
    ASSERT_NO_FATAL_FAILURE(typeLine("n"));
    ASSERT_TRUE(framesUntil([&] { return panel->baseOutline.lines.size() > hole && panel->baseOutline.lines[hole].kind == 2; },
                            kInputMs))
        << describe();
    EXPECT_TRUE(consoleHas("已更改 1 个洞的钢筋剪切属性")) << describe();

    pressKeys("ctrl+z");
    EXPECT_TRUE(framesUntil([&] { return panel->baseOutline.lines.size() > hole && panel->baseOutline.lines[hole].kind == 1; },
                            kInputMs))
        << describe();
}

// A slab region's panel dimensions reached in the view: the wheel over the region brings its
// labels close; a press on the panel width "2750", which takes no edit, says which dimensions do;
// the first panel's length dragged 300 mm shorter re-cuts the region in one undo step, and
// Ctrl+Z takes it back.
TEST_F(SampleEditsWindow, ARegionsPanelDimensionsAreReachedAndDragged)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    ASSERT_NO_FATAL_FAILURE(viewFromAbove());
    VORN::Vector3 middle;
    const std::shared_ptr<Plate> region = regionOfPanels(middle);
    ASSERT_NE(region, nullptr);
    std::vector<VORN::Vector3> along, across;
    region->splitPositions(along, across, false);
    ASSERT_GE(along.size(), 4u);
    const auto lengths = [&] {
        std::vector<VORN::Vector3> a, b;
        region->splitPositions(a, b, false);
        std::vector<long> out;
        for (size_t k = 1; k < a.size(); k += 2)
            out.push_back(std::lround(double(a[k].x - a[k - 1].x) * 1000.0));
        return out;
    };
    const std::vector<long> before = lengths();
    // The first panel's length and a panel width among the region's dimensions.
    std::shared_ptr<DimItem> length, width;
    for (const auto& item : region->panelDimensions->items()) {
        if (!item->label)
            continue;
        const long mm = std::lround(double(item->length()) * 1000.0);
        if (!length && item->label->enabled && mm == before.front())
            length = item;
        if (!width && !item->label->enabled)
            width = item;
    }
    ASSERT_TRUE(length && width) << before.front();

    // The wheel over the region until its labels stand about 20 pixels high.
    const auto labelPixels = [&](const TextElement& e) {
        const auto [x0, y0] = pixelOver(labelCentre(e));
        const auto [x1, y1] = pixelOver(labelCentre(e) + VORN::Vector3(0, 0, width->textHeight));
        return std::abs(y1 - y0) + std::abs(x1 - x0);
    };
    const VORN::Vector3 centre = (labelCentre(*length->label) + labelCentre(*width->label)) * 0.5f;
    ASSERT_TRUE(pointTo(centre));
    for (int notch = 0; notch < 12 && labelPixels(*width->label) < 20; ++notch) {
        const std::pair<int, int> at = pixelOver(labelCentre(*length->label));
        apptest::xdotool({"click", "4"});
        ASSERT_TRUE(framesUntil([&] { return pixelOver(labelCentre(*length->label)) != at; }, kInputMs))
            << "wheel notch " << notch;
    }
    ASSERT_GE(labelPixels(*width->label), 20);
    shoot("sample_edits_region_dimensions.png");

    // The width: a press tells what to drag instead, and nothing changes.
    const size_t hints = consoleCount("板宽尺寸不可修改：拖动或双击板长、板缝尺寸重新切分板区域");
    ASSERT_TRUE(pointTo(labelCentre(*width->label)));
    apptest::xdotool({"click", "1"});
    ASSERT_TRUE(framesUntil([&] { return consoleCount("板宽尺寸不可修改：拖动或双击板长、板缝尺寸重新切分板区域") > hints; },
                            kInputMs))
        << describe();
    EXPECT_EQ(lengths(), before);

    // The length dragged shorter by about 300 mm: the next panel takes the difference.
    UndoStack& undo = UndoStack::getSingleton();
    const size_t records = undo.activeRecords().size();
    long shown = 0;
    std::string held;
    VORN::Vector3 d = length->editDirection() * -0.3f;
    if (VORN::SceneNode* node = region->panelDimensions->labels ? region->panelDimensions->labels->sceneNode() : nullptr)
        d = node->_getDerivedOrientation() * (node->_getDerivedScale() * d);
    const auto cut = [&] {
        const auto now = lengths();
        // The drag's last step may add a few millimetres to what the label showed before it.
        return now.size() >= 2 && now[0] < before[0] - 200 && std::abs((now[0] - before[0]) + (now[1] - before[1])) <= 1;
    };
    ASSERT_TRUE(dragLabel(*length->label, d, shown, held, cut))
        << dragProblem << ", shown " << shown << ", lengths " << lengths()[0] << " " << lengths()[1] << " from "
        << before[0] << " " << before[1] << "; " << describe();
    EXPECT_NEAR(double(shown), -300.0, 40.0);
    EXPECT_EQ(undo.activeRecords().size(), records + 1);
    shoot("sample_edits_region_cut.png");
    pressKeys("ctrl+z");
    EXPECT_TRUE(framesUntil([&] { return lengths() == before; }, kInputMs)) << describe();
}


// A wall's segment dimensions reached as a user reaches them, in the front view on a wall's front
// face, and in the right view on the back face of a wall running front to back (its dimensions
// turned to that face): a double click on the nearest wall with an opening facing the view
// opens it, the console saying how its dimensions are edited; the wheel brings its labels close;
// a double click on a dimension that takes no edit says which do and keeps the wall opened; a
// click on the opening's width picks its label, drawn as selected, and the first Esc only clears
// that; a double click on it starts the edit there, "+300" and Return widen that segment by
// 300 mm in one undo step and leave nothing picked, Ctrl+Z takes it back, and one Esc leaves the
// wall. The wall running front to back is seen edge on in the front view, where its dimensions
// cannot be reached.
TEST_F(SampleEditsWindow, AWallsSegmentDimensionTakesATypedChangeOnItsFrontFace)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    ASSERT_NO_FATAL_FAILURE(typeSegmentChange("common/front", -VORN::Vector3::UNIT_Z));
}

TEST_F(SampleEditsWindow, AWallsSegmentDimensionTakesATypedChangeOnItsBackFace)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    ASSERT_NO_FATAL_FAILURE(typeSegmentChange("view/right", -VORN::Vector3::UNIT_X));
}

}  // namespace
