// A slab region and one of its panels edited in the view of the running program under a virtual
// X server, on the sample project (its split slab regions made by the program's own sample
// code): the pointer double-clicks a panel-layout dimension of a region, the keys replace its
// value and Return re-cuts the region; the region's panel is isolated, a bottom-bar dimension and
// a box opening's position dimension take typed values, and the opening's name label offers the
// catalogue's cable boxes in the drop list and takes one. Each edit is one undo step and a typed
// "u" takes each back. The same dimensions also change by dragging their labels with the left
// button, taken back by Ctrl+Z. The project is written after the edits and after the undos and read back
// by a child process. Screenshots slab_edit_*.png lie in the working folder.
// Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../app/AppProcess.h"
#include "../../app/gui/InProcessWindow.h"
#include "../../app/gui/ViewLabelTyping.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "app/GraphicsSystem.h"
#include "catalogue/CableBoxProperty2.h"
#include "catalogue/PropertyLibrary.h"
#include "floor/FloorLayer.h"
#include "layout/DimBatch.h"
#include "layout/DimItem.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "render/TextElement.h"
#include "render/overlay/DropList.h"
#include "render/overlay/GUIManager.h"
#include "render/overlay/TextBatch.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "render/RenderPackage.h"
#include "ui/GUI_Main.h"
#include "ui/SelectionUndo.h"
#include "vorn/core/Camera.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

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

std::vector<std::shared_ptr<Plate>> allRegions()
{
    std::vector<std::shared_ptr<Plate>> regions;
    for (const auto& floor : ObjectManager::getSingleton().currentBuilding().floors)
        if (floor)
            collectRegions(*floor, regions);
    return regions;
}

// The x positions (panel frame, millimetres) of the live bars of a group, ascending.
std::vector<long> barPositions(const RebarBatch* group)
{
    std::vector<long> out;
    if (!group)
        return out;
    for (const auto& bar : group->copyRebarList(true))
        if (bar && !bar->shape.lines.empty() && !bar->shape.lines.front().vertices.empty())
            out.push_back(std::lround(double(bar->shape.lines.front().vertices.front().position().x + bar->offset.x) *
                                      1000.0));
    std::sort(out.begin(), out.end());
    return out;
}

// One line per region (its panels' plan widths along the region) and, for the panel asked for,
// its Z-bar positions and its box openings (name and centre in millimetres).
std::string describeSlabs(int regionIndex, int panelIndex)
{
    std::ostringstream out;
    const auto regions = allRegions();
    if (regionIndex < 0 || size_t(regionIndex) >= regions.size())
        return "no region";
    Plate& region = *regions[size_t(regionIndex)];
    std::vector<VORN::Vector3> along, across;
    region.splitPositions(along, across, false);
    out << "panels";
    for (size_t k = 1; k < along.size(); ++k)
        out << ' ' << std::lround(double(along[k].x - along[k - 1].x) * 1000.0);
    out << '\n';
    const auto panels = region.panels();
    if (panelIndex < 0 || size_t(panelIndex) >= panels.size())
        return out.str() + "no panel\n";
    const subPlate& panel = *panels[size_t(panelIndex)];
    out << "bars";
    for (long x : barPositions(panel.rzBars))
        out << ' ' << x;
    out << '\n';
    for (size_t j = 1; j < panel.baseOutline.lines.size(); ++j) {
        const SingleLine& line = panel.baseOutline.lines[j];
        if (line.kind != 3 || line.vertices.empty())
            continue;
        float x = 0, z = 0;
        for (const auto& v : line.vertices)
            x += v.x, z += v.z;
        x /= float(line.vertices.size());
        z /= float(line.vertices.size());
        out << "box " << (line.refName.empty() ? "-" : line.refName) << ' ' << std::lround(double(x) * 1000.0) << ' '
            << std::lround(double(z) * 1000.0) << '\n';
    }
    return out.str();
}

// Run as a child of the window test (this program started again): reads the project named by
// the environment and writes what describeSlabs says of it.
TEST(SlabEditReadBack, DescribesTheSavedProject)
{
    const char* project = std::getenv("KVTA_SLAB_EDIT_PROJECT");
    const char* answer = std::getenv("KVTA_SLAB_EDIT_ANSWER");
    const char* startFolder = std::getenv("KVTA_SLAB_EDIT_START");
    const char* which = std::getenv("KVTA_SLAB_EDIT_WHICH");
    if (!project || !answer || !startFolder || !which)
        GTEST_SKIP() << "run by the slab edit window test";
    setStartupFolderForTesting(startFolder);
    setCurrentUserName("");
    GraphicsSystem graphics;
    graphics.createProjectServices();
    ASSERT_TRUE(graphics.loadProject(project, ProjectLoadMode{}));
    int r = -1, p = -1;
    std::istringstream(which) >> r >> p;
    std::ofstream(answer) << describeSlabs(r, p);
}

class SlabEditWindow : public apptest::ViewLabelTyping<apptest::InProcessWindowTest> {
protected:
    // The longest wait for the program's work on an edit (a re-cut region, a regenerated panel):
    // far above what a loaded machine takes, so that only work that never ends fails.
    static constexpr int kWorkMs = 120000;

    void SetUp() override
    {
        previous = fs::current_path();
        fs::current_path(start.path());
        ViewLabelTyping::SetUp();
    }
    void TearDown() override
    {
        region.reset();
        panel.reset();
        ViewLabelTyping::TearDown();
        if (!previous.empty())
            fs::current_path(previous);
    }
    void shoot(const std::string& name)
    {
        frames(10);
        testsupport::runProgram({"/usr/bin/import", "-window", "root", (previous / name).string()});
    }
    // The record a typed undo takes back next, or null.
    static const UndoBase* recordToUndo()
    {
        const UndoStack& undo = UndoStack::getSingleton();
        const size_t at = undo.cursorIndex();
        return at == 0 ? nullptr : *std::next(undo.activeRecords().begin(), long(at) - 1);
    }
    // A top view of the object, the given width of the model across the view.
    void lookAt(BaseObject& object, float width)
    {
        GUI_Main& main = GUI_Main::getSingleton();
        RenderPackage* package = main.currentPackage();
        ASSERT_TRUE(package && package->camera);
        VORN::Vector3 position, scale;
        VORN::Quaternion orientation;
        object.worldTransform(position, orientation, scale);
        VORN::Vector3 middle = position;
        if (auto* p = dynamic_cast<subPlate*>(&object); p && !p->baseOutline.lines.empty()) {
            float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
            for (const auto& v : p->baseOutline.lines.front().vertices)
                x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), z0 = std::min(z0, v.z), z1 = std::max(z1, v.z);
            middle = position + orientation * VORN::Vector3((x0 + x1) / 2, 0, (z0 + z1) / 2);
        } else if (auto* r = dynamic_cast<Plate*>(&object)) {
            std::vector<VORN::Vector3> along, across;
            r->splitPositions(along, across, false);
            if (!along.empty() && !across.empty())
                middle = position + orientation * VORN::Vector3((along.front().x + along.back().x) / 2, 0,
                                                                (across.front().z + across.back().z) / 2);
        }
        const VORN::Vector3 eye = package->camera->getPosition();
        package->camera->setPosition(VORN::Vector3(middle.x, eye.y, middle.z));
        package->camera->setOrthoWindow(width, width * 0.75f);
        frames(20);
    }
    // "u" typed into the command line; true once the program took it (the undo cursor moved).
    bool typedUndo()
    {
        const UndoStack& undo = UndoStack::getSingleton();
        const size_t before = undo.cursorIndex();
        apptest::xdotool({"windowfocus", "--sync", mainX});
        apptest::xdotool({"type", "--delay", "40", "u"});
        apptest::xdotool({"key", "Return"});
        return framesUntil([&] { return undo.cursorIndex() < before; }, kInputMs);
    }
    // The project at path read by this program started again: what describeSlabs says of it.
    std::string readInChild(const fs::path& project)
    {
        const fs::path answer = project.string() + ".txt";
        const std::string which = std::to_string(regionIndex) + " " + std::to_string(panelIndex);
        apptest::Child reader = apptest::startChild(
            {fs::read_symlink("/proc/self/exe").string(), "--gtest_filter=SlabEditReadBack.*"}, start.path(),
            {"KVTA_SLAB_EDIT_PROJECT=" + project.string(), "KVTA_SLAB_EDIT_ANSWER=" + answer.string(),
             "KVTA_SLAB_EDIT_START=" + start.str(), "KVTA_SLAB_EDIT_WHICH=" + which, "DISPLAY="},
            project.string() + ".log");
        if (apptest::waitChild(reader, 120000) != 0)
            return "child failed";
        return testsupport::readFileBytes(answer);
    }
    // Regeneration of the panel over, its live dimensions shown.
    bool panelSettled()
    {
        return panel && panel->editDimensions && !panel->editDimensions->items().empty() &&
               !panel->regenerateRequested;
    }
    // The editable item of the batch measuring between two positions along X of the panel.
    std::shared_ptr<DimItem> itemAlongX(const DimBatch& batch, long fromMm, long toMm)
    {
        for (const auto& item : batch.items()) {
            if (!item->label || !item->label->enabled || item->alongZ)
                continue;
            const long a = std::lround(double(std::min(item->start.x, item->end.x)) * 1000.0);
            const long b = std::lround(double(std::max(item->start.x, item->end.x)) * 1000.0);
            if (std::abs(a - fromMm) <= 1 && std::abs(b - toMm) <= 1)
                return item;
        }
        return nullptr;
    }

    // The sample project open in the window, the first region of at least two panels whose
    // layout dimensions take values looked at from above.
    void openSampleRegion()
    {
        ASSERT_NO_FATAL_FAILURE(openSampleProject(project));
        frames(30);
        mainX = xWindow("KVTA-");
        ASSERT_FALSE(mainX.empty());
        viewWindow = mainX;
        for (const char* name : {"HX-window-86", "HX-window-120"})
            ASSERT_NE(getOrCreateCableBoxProperty(name), nullptr);

        // A region of at least two panels whose layout dimensions take typed values.
        const auto regions = allRegions();
        for (size_t i = 0; i < regions.size() && !region; ++i) {
            const auto& r = regions[i];
            const auto s = r->effectivePlateSetting();
            if (s && s->slabType != 2 && r->panels().size() >= 2 && r->panelDimensions) {
                region = r;
                regionIndex = int(i);
            }
        }
        ASSERT_NE(region, nullptr) << regions.size() << " regions";
        panelIndex = 0;
        GUI_Main::getSingleton().viewTop();
        lookAt(*region, 9.0f);
    }
    // The layout dimension of the region's first panel, with the first two panels' lengths
    // (millimetres).
    std::shared_ptr<DimItem> firstPanelDimension(long& first, long& second)
    {
        std::vector<VORN::Vector3> along, across;
        region->splitPositions(along, across, false);
        if (along.size() < 4)
            return nullptr;
        first = std::lround(double(along[1].x - along[0].x) * 1000.0);
        second = std::lround(double(along[3].x - along[2].x) * 1000.0);
        std::shared_ptr<DimItem> layout;
        for (const auto& item : region->panelDimensions->items())
            if (item->label && item->label->enabled && std::fabs(item->start.x - along[0].x) < 1e-3f &&
                std::abs(std::lround(double(item->length()) * 1000.0) - first) <= 1)
                layout = item;
        return layout;
    }
    // The first two panels of the region are a and b long (millimetres, within one).
    bool widthsAre(long a, long b) const
    {
        std::vector<VORN::Vector3> p, q;
        region->splitPositions(p, q, false);
        return p.size() >= 4 && std::abs(std::lround(double(p[1].x - p[0].x) * 1000.0) - a) <= 1 &&
               std::abs(std::lround(double(p[3].x - p[2].x) * 1000.0) - b) <= 1;
    }
    // The region's first panel once regenerated with its live dimensions.
    bool firstPanelSettled()
    {
        const auto panels = region->panels();
        panel = panels.empty() ? nullptr : std::static_pointer_cast<subPlate>(panels.front()->shared_from_this());
        return panelSettled();
    }
    // A world displacement along a dimension item's moving direction (the batch's frame turned
    // into the world).
    static VORN::Vector3 alongItem(const DimItem& item, float metres)
    {
        VORN::Vector3 d = item.editDirection() * metres;
        if (item.batch && item.batch->labels)
            if (VORN::SceneNode* node = item.batch->labels->sceneNode())
                d = node->_getDerivedOrientation() * (node->_getDerivedScale() * d);
        return d;
    }
    // Ctrl+Z in the main window; true once the program took it (the undo cursor moved).
    bool undoByKeys()
    {
        const UndoStack& undo = UndoStack::getSingleton();
        const size_t before = undo.cursorIndex();
        apptest::xdotool({"windowfocus", "--sync", mainX});
        apptest::xdotool({"key", "--clearmodifiers", "ctrl+z"});
        return framesUntil([&] { return undo.cursorIndex() < before; }, kInputMs);
    }

    fs::path previous;
    fs::path project = start.path() / "sample.kvtx";
    std::shared_ptr<Plate> region;
    std::shared_ptr<subPlate> panel;
    int regionIndex = -1, panelIndex = -1;
    std::string mainX;
};

TEST_F(SlabEditWindow, RegionAndPanelEditedByTypingIntoTheirDimensions)
{
    ASSERT_NO_FATAL_FAILURE(openSampleRegion());
    GUI_Main& main = GUI_Main::getSingleton();
    UndoStack& undo = UndoStack::getSingleton();
    const std::string original = describeSlabs(regionIndex, panelIndex);
    shoot("slab_edit_region.png");

    // Region: the first panel's layout dimension takes a length 200 mm shorter; the joint after
    // it stays and the next panel takes the difference.
    long first = 0, second = 0;
    const std::shared_ptr<DimItem> layout = firstPanelDimension(first, second);
    ASSERT_NE(layout, nullptr);
    ASSERT_TRUE(startEditing(*layout->label)) << "hovered " << (main.selection.hoveredElement != nullptr);
    size_t records = undo.activeRecords().size();
    ASSERT_TRUE(replaceText(*layout->label, std::to_string(first - 200))) << layout->label->text.asUTF8();
    ASSERT_TRUE(framesUntil([&] { return widthsAre(first - 200, second + 200); }, kWorkMs))
        << describeSlabs(regionIndex, panelIndex) << consoleText();
    EXPECT_EQ(undo.activeRecords().size(), records + 1);
    shoot("slab_edit_region_cut.png");

    // The re-laid first panel, with a box opening in its middle, seen from above.
    ASSERT_TRUE(framesUntil([&] { return firstPanelSettled(); }, kWorkMs));
    const std::string cut = describeSlabs(regionIndex, panelIndex);
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (const auto& v : panel->baseOutline.lines.front().vertices) {
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
        minZ = std::min(minZ, v.z), maxZ = std::max(maxZ, v.z);
    }
    const float cx = std::round((minX + maxX) * 500.0f) / 1000.0f, cz = std::round((minZ + maxZ) * 500.0f) / 1000.0f;
    {
        SingleLine box;
        box.closed = true;
        box.kind = 3;
        for (const auto& [x, z] : {std::pair{cx - 0.1f, cz - 0.1f}, {cx + 0.1f, cz - 0.1f}, {cx + 0.1f, cz + 0.1f},
                                   {cx - 0.1f, cz + 0.1f}})
            box.vertices.emplace_back(VORN::Vector3(x, 0, z));
        std::lock_guard<VORN::LightweightMutex> guard(panel->lock);
        panel->baseOutline.lines.push_back(box);
    }
    panel->markOpeningEdited();
    // The panel isolated, as a double click on it does: its live dimensions show.
    // Prepared in code: the panel was just edited in code and is found by its data; until the view
    // is isolated and framed on it a double click could land on the panels around it.
    main.selectObjects({panel}, true, nullptr, true, false);
    main.isolateSelection(nullptr, false);
    frames(5);
    ASSERT_FALSE(main.isolationStack.empty());
    lookAt(*panel, 3.5f);
    const auto boxLabel = [&]() -> std::shared_ptr<TextElement> {
        const auto e = panel->labelBatch ? panel->labelBatch->snapshot() : std::vector<std::shared_ptr<TextElement>>{};
        return e.size() > 6 && e[6]->visible ? e[6] : nullptr;
    };
    ASSERT_TRUE(framesUntil([&] { return panelSettled() && boxLabel(); }, kWorkMs));
    frames(10);
    const std::string boxed = describeSlabs(regionIndex, panelIndex);
    shoot("slab_edit_panel.png");

    // The panel's labels: the parameter label takes no pointer, the size text stands along X.
    {
        const auto e = panel->labelBatch->snapshot();
        EXPECT_FALSE(e[3]->enabled);
        EXPECT_EQ(e[4]->text.asUTF8(), std::to_string(std::lround((maxX - minX) * 1000.0f)) + "x" +
                                           std::to_string(std::lround((maxZ - minZ) * 1000.0f)));
        EXPECT_EQ(e[0]->framed, panel->hasRegionBars());
    }

    // Bars: the gap from the first Z bar to the second, typed 50 mm wider.
    const std::vector<long> bars = barPositions(panel->rzBars);
    ASSERT_GE(bars.size(), 3u);
    std::shared_ptr<DimItem> gap = itemAlongX(*panel->editDimensions, bars[0], bars[1]);
    ASSERT_NE(gap, nullptr) << boxed;
    ASSERT_TRUE(startEditing(*gap->label));
    records = undo.activeRecords().size();
    ASSERT_TRUE(replaceText(*gap->label, std::to_string(bars[1] - bars[0] + 50))) << gap->label->text.asUTF8();
    ASSERT_TRUE(framesUntil([&] { return barPositions(panel->rzBars) != bars && panelSettled(); }, kWorkMs))
        << consoleText();
    EXPECT_EQ(undo.activeRecords().size(), records + 1);
    EXPECT_EQ(barPositions(panel->rzBars)[1], bars[1] + 50);
    frames(10);
    const std::string respaced = describeSlabs(regionIndex, panelIndex);

    // Opening: the distance from the panel's edge to the box centre typed 200 mm shorter.
    long centre = -1;
    {
        std::istringstream lines(respaced);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("box ", 0) == 0) {
                std::istringstream words(line.substr(4));
                std::string label;
                words >> label >> centre;
            }
    }
    ASSERT_GT(centre, 200) << respaced;
    std::shared_ptr<DimItem> toBox;
    ASSERT_TRUE(framesUntil([&] { return (toBox = itemAlongX(*panel->editDimensions, 0, centre)) != nullptr; }, kWorkMs))
        << respaced;
    ASSERT_TRUE(startEditing(*toBox->label));
    records = undo.activeRecords().size();
    ASSERT_TRUE(replaceText(*toBox->label, std::to_string(centre - 200))) << toBox->label->text.asUTF8();
    const auto boxAt = [&](long x) {
        return describeSlabs(regionIndex, panelIndex).find("box - " + std::to_string(x) + " ") != std::string::npos;
    };
    ASSERT_TRUE(framesUntil([&] { return boxAt(centre - 200) && panelSettled(); }, kWorkMs))
        << describeSlabs(regionIndex, panelIndex) << consoleText();
    EXPECT_EQ(undo.activeRecords().size(), records + 1);
    ASSERT_TRUE(framesUntil([&] { return boxLabel() != nullptr; }, kWorkMs));
    frames(10);
    const std::string moved = describeSlabs(regionIndex, panelIndex);
    shoot("slab_edit_panel_edited.png");

    // The box's name label: editing offers the catalogue's cable boxes in the drop list, typing
    // narrows the list, Down and Return take the one left.
    std::shared_ptr<TextElement> name = boxLabel();
    ASSERT_TRUE(startEditing(*name));
    ASSERT_NE(name->optionList, nullptr);
    const auto offered = [&](const std::string& option) {
        if (!name->optionList)
            return false;
        for (const auto& o : name->optionList->options)
            if (o.asUTF8() == option)
                return true;
        return false;
    };
    EXPECT_TRUE(offered("HX-window-86"));
    EXPECT_TRUE(offered("HX-window-120"));
    records = undo.activeRecords().size();
    ASSERT_TRUE(clearText(*name)) << name->text.asUTF8();
    ASSERT_TRUE(typeText(*name, "window-8")) << name->text.asUTF8();
    ASSERT_TRUE(framesUntil([&] { return name->optionList && name->optionList->options.size() == 1; }, kInputMs))
        << (name->optionList ? name->optionList->options.size() : 0) << " options";
    EXPECT_TRUE(offered("HX-window-86"));
    shoot("slab_edit_box_names.png");
    apptest::xdotool({"key", "Down"});
    ASSERT_TRUE(framesUntil([&] { return name->optionList && name->optionList->selectedIndex == 0; }, kInputMs));
    apptest::xdotool({"key", "Return"});
    ASSERT_TRUE(framesUntil([&] { return describeSlabs(regionIndex, panelIndex).find("box HX-window-86 ") != std::string::npos; },
                            kWorkMs))
        << describeSlabs(regionIndex, panelIndex) << " text " << name->text.asUTF8();
    EXPECT_EQ(undo.activeRecords().size(), records + 1);
    frames(10);
    const std::string named = describeSlabs(regionIndex, panelIndex);

    const fs::path edited = start.path() / "slab_edited.kvta";
    ASSERT_TRUE(system->writeProject(edited.string(), true, 0)) << consoleText();

    panel.reset();
    // Typed undo: each edit back in one step, newest first; a step that only takes a selection
    // back (the clicks on the labels select them) changes nothing of the slabs.
    for (const std::string* expected : {&moved, &respaced, &boxed, &original}) {
        bool reached = false;
        for (int i = 0; i < 4 && !reached; ++i) {
            const bool selection = dynamic_cast<const SelectionUndo*>(recordToUndo()) != nullptr;
            const std::string before = describeSlabs(regionIndex, panelIndex);
            ASSERT_TRUE(typedUndo()) << consoleText();
            // A step that takes back a selection changes nothing once taken; another one changes
            // the slabs in the frames that follow.
            reached = selection ? describeSlabs(regionIndex, panelIndex) == *expected
                                : framesUntil([&] { return describeSlabs(regionIndex, panelIndex) == *expected; },
                                              kWorkMs);
            if (!reached) {
                ASSERT_EQ(describeSlabs(regionIndex, panelIndex), before) << "expected\n" << *expected;
            }
        }
        ASSERT_TRUE(reached) << *expected;
    }
    shoot("slab_edit_undone.png");
    const fs::path undone = start.path() / "slab_undone.kvta";
    ASSERT_TRUE(system->writeProject(undone.string(), true, 0)) << consoleText();

    // Read back by another process.
    EXPECT_EQ(readInChild(edited), named);
    EXPECT_EQ(readInChild(undone), original);
    (void)cut;
}

// The region's first panel made shorter by dragging its layout dimension to the left, then one
// of the panel's bar gaps made wider by dragging its dimension: each drag re-cuts or re-spaces
// by the length the dimension showed while it was held, each is one undo step, and Ctrl+Z takes
// each back.
TEST_F(SlabEditWindow, RegionAndPanelResizedByDraggingTheirDimensions)
{
    ASSERT_NO_FATAL_FAILURE(openSampleRegion());
    GUI_Main& main = GUI_Main::getSingleton();
    UndoStack& undo = UndoStack::getSingleton();
    const std::string original = describeSlabs(regionIndex, panelIndex);

    // Region: the first panel's dimension dragged about 300 mm shorter; the next panel takes the
    // difference, the joint stays.
    long first = 0, second = 0;
    std::shared_ptr<DimItem> layout = firstPanelDimension(first, second);
    ASSERT_NE(layout, nullptr);
    size_t records = undo.activeRecords().size();
    long shown = 0;
    std::string heldText;
    const auto regionCut = [&] { return shown != 0 && widthsAre(first + shown, second - shown); };
    ASSERT_TRUE(dragLabel(*layout->label, alongItem(*layout, -0.3f), shown, heldText, regionCut))
        << dragProblem << ", shown " << shown << "\n" << describeSlabs(regionIndex, panelIndex) << consoleText();
    EXPECT_NEAR(double(shown), -300.0, 30.0);
    EXPECT_EQ(heldText, std::to_string(first + shown));
    EXPECT_EQ(undo.activeRecords().size(), records + 1);
    ASSERT_TRUE(framesUntil([&] { return firstPanelSettled(); }, kWorkMs));
    frames(10);
    shoot("slab_drag_region.png");
    const std::string cut = describeSlabs(regionIndex, panelIndex);

    // The panel isolated in code as in the typing test (what a double click on it does): this
    // test is about the drags that follow.
    // (In code for the reason given at the typing test: the panel is not framed in the view yet.)
    main.selectObjects({panel}, true, nullptr, true, false);
    main.isolateSelection(nullptr, false);
    ASSERT_TRUE(framesUntil([&] { return !main.isolationStack.empty(); }, kInputMs));
    lookAt(*panel, 3.5f);
    ASSERT_TRUE(framesUntil([&] { return panelSettled(); }, kWorkMs));
    frames(10);

    // Bars: the gap from the first Z bar to the second dragged about 60 mm wider.
    const std::vector<long> bars = barPositions(panel->rzBars);
    ASSERT_GE(bars.size(), 3u);
    std::shared_ptr<DimItem> gap = itemAlongX(*panel->editDimensions, bars[0], bars[1]);
    ASSERT_NE(gap, nullptr) << cut;
    records = undo.activeRecords().size();
    const long wider = bars[1] - bars[0];
    shown = 0;
    const auto respaced = [&] {
        const auto now = barPositions(panel->rzBars);
        return shown != 0 && now.size() >= 2 && now[1] - now[0] == wider + shown && panelSettled();
    };
    ASSERT_TRUE(dragLabel(*gap->label, alongItem(*gap, 0.06f), shown, heldText, respaced))
        << dragProblem << ", shown " << shown << "\n" << describeSlabs(regionIndex, panelIndex) << consoleText();
    EXPECT_NEAR(double(shown), 60.0, 15.0);
    EXPECT_EQ(heldText, std::to_string(wider + shown));
    EXPECT_EQ(undo.activeRecords().size(), records + 1);
    frames(10);
    shoot("slab_drag_panel.png");

    // Ctrl+Z: the bars back, then the region's cut (steps that only take a selection back
    // change nothing of the slabs).
    for (const std::string* expected : {&cut, &original}) {
        bool reached = false;
        for (int i = 0; i < 4 && !reached; ++i) {
            const bool selection = dynamic_cast<const SelectionUndo*>(recordToUndo()) != nullptr;
            ASSERT_TRUE(undoByKeys()) << consoleText();
            reached = selection ? describeSlabs(regionIndex, panelIndex) == *expected
                                : framesUntil([&] { return describeSlabs(regionIndex, panelIndex) == *expected; },
                                              kWorkMs);
        }
        ASSERT_TRUE(reached) << "expected\n" << *expected << "now\n" << describeSlabs(regionIndex, panelIndex);
    }
}

}  // namespace
}  // namespace zel
