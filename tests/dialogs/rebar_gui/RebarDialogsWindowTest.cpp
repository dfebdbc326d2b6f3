// The rebar dialogs in the running program under a virtual X server, with the sample project in
// the model phase: "plate/structreinforcement" opens the structural reinforcement dialog, "从板中
// 拾取" then a slab then "确定" fills the boxes from it, a spacing typed with the keyboard goes to
// two slabs with "应用至指定板" twice, and one undo step takes it back with the boxes; the hole
// and stiffener dialogs are hidden by a click of the slab tool bar; "data/mCustomRebar" opens the
// custom bar dialog and closing it writes the shape files; in its sample view a new shape's end is
// dragged with the pointer and a segment added with its plus sign, and after closing and opening
// again the shape is listed with its thumbnail; the hoops read back from their files are drawn in
// the sample when picked in the list, and every thumbnail stays inside its box. Screenshots rebar_dialogs_*.png lie in
// the working folder. Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../app/gui/InProcessWindow.h"
#include "../../app/gui/ScreenPicture.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "dialogs/GUI_CustomRebar.h"
#include "dialogs/GUI_HoleProperty.h"
#include "dialogs/GUI_StiffenerEdit.h"
#include "dialogs/GUI_StructReinforcement.h"
#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "model/Shape3D.h"
#include "render/overlay/TextBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"
#include "dxf/SketchImageSet.h"
#include "vorn/core/Image.h"
#include "ui/TreeView_Container.h"
#include "ui/TreeRowWindows.h"
#include "ui/TreeView_Item.h"
#include "model/ObjectManager.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "ui/GUI_Main.h"
#include "ui/ToolBarManager.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

class RebarDialogsWindow : public apptest::InProcessWindowTest {
protected:
    void SetUp() override
    {
        previous = fs::current_path();
        fs::current_path(start.path());
        setenv("XDG_DATA_HOME", (start.path() / "data").c_str(), 1);
        apptest::InProcessWindowTest::SetUp();
    }
    void TearDown() override
    {
        regions.clear();
        apptest::InProcessWindowTest::TearDown();
        if (!previous.empty())
            fs::current_path(previous);
    }
    void openSample()
    {
        ASSERT_NO_FATAL_FAILURE(openSampleProject(project));
        frames(30);
        if (system->workPhase != 2) {
            GUI_Main::getSingleton().switchPhase(2);
            frames(20);
        }
        BuildingRecord& building = ObjectManager::getSingleton().currentBuilding();
        ASSERT_FALSE(building.floors.empty());
        for (const auto& child : building.floors.front()->getChildren())
            if (auto region = std::dynamic_pointer_cast<Plate>(child);
                region && !region->isRemoved() && region->splitIntoPanels && !region->panels().empty())
                regions.push_back(region);
        ASSERT_GE(regions.size(), 2u);
        mainX = xWindow("KVTA-");
        ASSERT_FALSE(mainX.empty());
    }
    // A click on a window of the main window, or of a floating dialog's own window.
    void click(const CEGUI::Window* target, const std::string& x11 = {})
    {
        const std::map<std::string, int> g = geometryOf(x11.empty() ? mainX : x11);
        const CEGUI::Rectf r = target->getUnclippedOuterRect().get();
        const int x = g.at("X") + int(r.left() + r.getWidth() / 2);
        const int y = g.at("Y") + int(r.top() + r.getHeight() / 2);
        apptest::xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
        frames(2);
        apptest::xdotool({"mousedown", "1"});
        frames(2);
        apptest::xdotool({"mouseup", "1"});
        frames(5);
    }
    void typeInto(CEGUI::Window* box, const std::string& text, const std::string& x11)
    {
        click(box, x11);
        apptest::xdotool({"key", "End"});
        frames(2);
        for (size_t i = box->getText().length(); i > 0; --i)
            apptest::xdotool({"key", "BackSpace"});
        framesUntil([&] { return box->getText().empty(); }, 10000);
        apptest::xdotool({"type", "--delay", "40", text});
        framesUntil([&] { return std::string(box->getText().c_str()) == text; }, 10000);
        frames(3);
    }
    void shoot(const std::string& name)
    {
        testsupport::runProgram({"/usr/bin/import", "-window", "root", (previous / name).string()});
    }
    void select(const std::vector<std::shared_ptr<BaseObject>>& list)
    {
        // Prepared in code: the members are found by their data, often several at once across the
        // model; no single click or box in the view picks just those. The dialogs are what is driven.
        GUI_Main::getSingleton().selectObjects(list, true, nullptr, true, false);
        frames(10);
    }
    // Shows the slab tab and clicks one of its buttons.
    void clickSlabButton(const std::string& path)
    {
        ToolBarManager* bars = ToolBarManager::instance();
        ASSERT_NE(bars, nullptr);
        bars->selectTypeTab(0x80000);
        frames(5);
        CEGUI::Window* button = bars->findWindow(path);
        ASSERT_NE(button, nullptr) << path;
        ASSERT_TRUE(framesUntil([&] { return button->isEffectiveVisible(); }, 10000)) << path;
        press(button);
    }
    // A tool-bar button of the shown page, pressed as the overflow row would (the 1600 px screen
    // leaves the slab page's last buttons behind "»").
    void press(CEGUI::Window* button)
    {
        CEGUI::WindowEventArgs args(button);
        button->fireEvent(CEGUI::PushButton::EventClicked, args, CEGUI::PushButton::EventNamespace);
        frames(5);
    }
    // Shows the page of a main-menu path ("data/...") through its tab.
    void showPageOf(const std::string& path)
    {
        ToolBarManager* bars = ToolBarManager::instance();
        CEGUI::Window* page = bars->findWindow(path.substr(0, path.find('/')));
        ASSERT_NE(page, nullptr) << path;
        for (const auto& [tab, tabPage] : bars->tabButtons())
            if (tabPage == page)
                if (auto* toggle = dynamic_cast<CEGUI::ToggleButton*>(tab))
                    toggle->setSelected(true);
        ASSERT_TRUE(framesUntil([&] { return page->isEffectiveVisible(); }, 10000)) << path;
    }
    std::string text(GUI_StructReinforcement& d, int value) { return d.box(value)->getText().c_str(); }
    // Opens the custom bar dialog from its menu item; its own X window.
    std::string openCustomBars(GUI_CustomRebar& dialog)
    {
        ToolBarManager* bars = ToolBarManager::instance();
        EXPECT_NE(bars, nullptr);
        if (!bars)
            return {};
        showPageOf("data/mCustomRebar");
        CEGUI::Window* item = bars->findWindow("data/mCustomRebar");
        EXPECT_NE(item, nullptr);
        if (!item)
            return {};
        press(item);
        EXPECT_TRUE(framesUntil([&] { return dialog.isVisible(); }, 20000)) << consoleText();
        frames(20);
        return xWindow(GUI_CustomRebar::kTitle);
    }
    // Screen position of a local point of the sample bar.
    std::pair<int, int> samplePoint(GUI_CustomRebar& dialog, const std::string& x11, float x, float z)
    {
        const std::map<std::string, int> g = geometryOf(x11);
        const CEGUI::Rectf r = dialog.rootWindow()->getUnclippedOuterRect().get();
        const auto p = dialog.samplePixel(VORN::Vector3(x, 0, z));
        return {g.at("X") + int(std::lround(r.left() + dialog.sampleRect[0] + p[0])),
                g.at("Y") + int(std::lround(r.top() + dialog.sampleRect[1] + p[1]))};
    }
    void pointerTo(const std::pair<int, int>& p)
    {
        apptest::xdotool({"mousemove", "--sync", std::to_string(p.first), std::to_string(p.second)});
        frames(5);
    }

    fs::path previous;
    fs::path project = start.path() / "sample.kvtx";
    std::string mainX;
    std::vector<std::shared_ptr<Plate>> regions;
};

TEST_F(RebarDialogsWindow, StructuralReinforcementReadsAppliesAndUndoes)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    auto a = regions[0], b = regions[1];
    plateSetting own;
    own.setBottomBarSpacingX(0.18f);
    own.setBottomBarSpacingZ(0.16f);
    a->setOwnSetting(own);
    b->setOwnSetting(plateSetting());
    GUI_StructReinforcement& dialog = *GUI_Main::getSingleton().structReinforcement;
    ASSERT_NO_FATAL_FAILURE(clickSlabButton("plate/structreinforcement"));
    const bool shown = framesUntil([&] { return dialog.isVisible(); }, 20000);
    shoot("rebar_dialogs_struct_open.png");
    ASSERT_TRUE(shown) << dialog.visible << " " << consoleText();
    const std::string dialogX = xWindow(GUI_StructReinforcement::kTitle);
    ASSERT_FALSE(dialogX.empty());
    click(dialog.readButton, dialogX);
    EXPECT_TRUE(dialog.readPending);
    EXPECT_EQ(std::string(dialog.readButton->getText().c_str()), "确定");
    select({a});
    click(dialog.readButton, dialogX);
    const bool mainX = GUI_StructReinforcement::mainIsX(*a);
    EXPECT_EQ(text(dialog, GUI_StructReinforcement::kMainSpacing), mainX ? "180" : "160") << consoleText();
    shoot("rebar_dialogs_struct_read.png");
    typeInto(dialog.box(GUI_StructReinforcement::kMainSpacing), "150", dialogX);
    click(dialog.applyButton, dialogX);
    select({a, b});
    click(dialog.applyButton, dialogX);
    ASSERT_TRUE(framesUntil(
        [&] {
            const plateSetting& s = *b->effectivePlateSetting();
            return std::fabs((GUI_StructReinforcement::mainIsX(*b) ? s.bottomBarSpacingX : s.bottomBarSpacingZ) - 0.15f) <
                   1e-6f;
        },
        20000))
        << consoleText();
    const plateSetting& sa = *a->effectivePlateSetting();
    EXPECT_FLOAT_EQ(mainX ? sa.bottomBarSpacingX : sa.bottomBarSpacingZ, 0.15f);
    shoot("rebar_dialogs_struct_applied.png");
    pressKeys("ctrl+z");
    ASSERT_TRUE(framesUntil([&] { return a->effectivePlateSetting()->bottomBarSpacingX == 0.18f; }, 20000))
        << consoleText();
    EXPECT_FLOAT_EQ(b->effectivePlateSetting()->bottomBarSpacingX, 0.2f);
    EXPECT_EQ(text(dialog, GUI_StructReinforcement::kMainSpacing), "150");
}

TEST_F(RebarDialogsWindow, HoleAndStiffenerDialogsAreHiddenByTheSlabToolBar)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    GUI_Main& main = GUI_Main::getSingleton();
    main.holeProperty->setVisible(true);
    main.stiffenerEdit->setVisible(true);
    ASSERT_TRUE(framesUntil([&] { return main.holeProperty->isVisible() && main.stiffenerEdit->isVisible(); }, 20000));
    shoot("rebar_dialogs_hole_stiffener.png");
    ASSERT_NO_FATAL_FAILURE(clickSlabButton("plate/structreinforcement"));
    EXPECT_FALSE(main.holeProperty->visible);
    EXPECT_FALSE(main.stiffenerEdit->visible);
    main.structReinforcement->setVisible(false);
}

TEST_F(RebarDialogsWindow, CustomBarDialogOpensFromTheMenuAndClosingWritesTheShapes)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    GUI_Main& main = GUI_Main::getSingleton();
    GUI_CustomRebar& dialog = *main.customRebar;
    ToolBarManager* bars = ToolBarManager::instance();
    ASSERT_NE(bars, nullptr);
    ASSERT_NO_FATAL_FAILURE(showPageOf("data/mCustomRebar"));
    CEGUI::Window* item = bars->findWindow("data/mCustomRebar");
    ASSERT_NE(item, nullptr);
    press(item);
    ASSERT_TRUE(framesUntil([&] { return dialog.isVisible(); }, 20000)) << consoleText();
    frames(20);
    shoot("rebar_dialogs_custom_bar.png");
    EXPECT_EQ(dialog.shapes.size(), 8u);
    dialog.setVisible(false);
    frames(5);
    const auto files = GUI_CustomRebar::listShapeFiles(dialog.shapeFolder);
    EXPECT_EQ(files.size(), 8u);
}

TEST_F(RebarDialogsWindow, CustomBarSampleIsDraggedExtendedSavedAndListedWithItsThumbnail)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    GUI_Main& main = GUI_Main::getSingleton();
    GUI_CustomRebar& dialog = *main.customRebar;
    std::string x11 = openCustomBars(dialog);
    ASSERT_FALSE(x11.empty());
    // The first shape with its two 45-degree bends, and a thumbnail in every row.
    ASSERT_EQ(dialog.selectedShapeIndex(), 0);
    ASSERT_EQ(dialog.annotationShape->outline->lines.size(), 2u);
    frames(20);
    shoot("rebar_dialogs_custom_bar_sample.png");
    ASSERT_EQ(dialog.list()->items.size(), dialog.shapes.size());
    for (const auto& item : dialog.list()->items) {
        EXPECT_FALSE(item->bigImage.empty()) << item->text;
        EXPECT_TRUE(CEGUI::ImageManager::getSingleton().isDefined(item->bigImage)) << item->text;
    }

    // A new straight shape; its end square dragged 0.3 to the right of and 0.1 above the start.
    CEGUI::Window* newButton = dialog.window("mButtonNew");
    ASSERT_NE(newButton, nullptr);
    click(newButton, x11);
    ASSERT_TRUE(framesUntil([&] { return dialog.shapes.size() == 9u && dialog.selectedShapeIndex() == 8; }, 20000));
    const std::string name = dialog.shapes[8].name;
    frames(10);
    pointerTo(samplePoint(dialog, x11, 0.5f, 0.0f));
    ASSERT_TRUE(framesUntil([&] { return (dialog.endMarkers[1]->stateFlags & BaseObject::kHighlighted) != 0; }, 10000));
    apptest::xdotool({"mousedown", "1"});
    ASSERT_TRUE(framesUntil([&] { return dialog.draggedEnd == 1; }, 10000));
    pointerTo(samplePoint(dialog, x11, -0.35f, -0.05f));
    pointerTo(samplePoint(dialog, x11, -0.2f, -0.1f));
    apptest::xdotool({"mouseup", "1"});
    ASSERT_TRUE(framesUntil([&] { return dialog.draggedEnd == -1; }, 10000));
    frames(5);
    {
        const auto& v = dialog.shapes[8].templateBar->getShape().lines.front().vertices;
        ASSERT_EQ(v.size(), 2u);
        const double a = 340.0 * 3.14159265358979 / 180.0;
        EXPECT_NEAR(v[1].x, -0.5 + std::cos(a) * 0.316, 0.02);
        EXPECT_NEAR(v[1].z, std::sin(a) * 0.316, 0.02);
    }
    // The end's plus sign adds a segment of 100 mm.
    {
        const auto& v = dialog.sampleBar()->getShape().lines.front().vertices;
        pointerTo(samplePoint(dialog, x11, v.back().x + 0.2f, v.back().z - 0.2f));
    }
    ASSERT_TRUE(framesUntil([&] { return (dialog.addMarkers[1]->stateFlags & BaseObject::kHighlighted) != 0; }, 10000));
    apptest::xdotool({"mousedown", "1"});
    frames(3);
    apptest::xdotool({"mouseup", "1"});
    ASSERT_TRUE(framesUntil([&] { return dialog.shapes[8].segmentLengths.size() == 2u; }, 10000));
    frames(20);
    shoot("rebar_dialogs_custom_bar_edited.png");
    EXPECT_EQ(dialog.shapes[8].segmentLengths, (std::vector<int32_t>{100, 100}));
    EXPECT_EQ(dialog.shapes[8].templateBar->getShape().lines.front().vertices.size(), 3u);
    EXPECT_EQ(dialog.annotationText->elementCount(), 1u);

    // Closing writes the file, which an independent reader takes; opening again lists the shape
    // with its bars and a thumbnail.
    dialog.setVisible(false);
    frames(5);
    const fs::path file = fs::path(dialog.shapeFolder) / (name + ".kvtacr");
    ASSERT_TRUE(fs::exists(file));
    std::string out;
    EXPECT_EQ(testsupport::runProgram({"/usr/bin/python3",
                                       (fs::path(KVTA_SOURCE_DIR) / "tests/dialogs/rebar_gui/read_custom_rebar_shape.py")
                                           .string(),
                                       file.string(), "100", "100"},
                                      &out),
              0)
        << out;
    EXPECT_NE(out.find("ok version=516"), std::string::npos) << out;
    x11 = openCustomBars(dialog);
    ASSERT_FALSE(x11.empty());
    int found = -1;
    for (size_t i = 0; i < dialog.shapes.size(); ++i)
        if (dialog.shapes[i].name == name)
            found = int(i);
    ASSERT_GE(found, 0);
    EXPECT_EQ(dialog.shapes[size_t(found)].templateBar->getShape().lines.front().vertices.size(), 3u);
    ASSERT_LT(size_t(found), dialog.list()->items.size());
    const TreeView_Item& row = *dialog.list()->items[size_t(found)];
    EXPECT_EQ(row.text, name);
    EXPECT_FALSE(row.bigImage.empty());
    EXPECT_TRUE(CEGUI::ImageManager::getSingleton().isDefined(row.bigImage));
    dialog.list()->selectItem(found);
    dialog.onShapeSelected();
    frames(20);
    shoot("rebar_dialogs_custom_bar_reopened.png");
    dialog.setVisible(false);
    frames(5);
}

// Dark pixels of the picture within a rectangle of the dialog's window (its GUI pixels).
int darkPixels(const apptest::Picture& picture, float left, float top, float right, float bottom)
{
    int n = 0;
    for (int y = std::max(0, int(std::ceil(top))); y < std::min(picture.height, int(bottom)); ++y)
        for (int x = std::max(0, int(std::ceil(left))); x < std::min(picture.width, int(right)); ++x) {
            const unsigned char* p = picture.at(x, y);
            n += p[0] < 100 && p[1] < 100 && p[2] < 100;
        }
    return n;
}

// Width over height of the box around the pixels darker than 128 (0 for none), of a rectangle of
// the picture or of a whole grey image.
float drawnAspect(const apptest::Picture& picture, float left, float top, float right, float bottom)
{
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    for (int y = std::max(0, int(std::ceil(top))); y < std::min(picture.height, int(bottom)); ++y)
        for (int x = std::max(0, int(std::ceil(left))); x < std::min(picture.width, int(right)); ++x) {
            const unsigned char* p = picture.at(x, y);
            if (p[0] < 128 && p[1] < 128 && p[2] < 128) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        }
    return x1 < 0 ? 0.0f : float(x1 - x0 + 1) / float(y1 - y0 + 1);
}
float drawnAspect(const VORN::Image& image)
{
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    for (int y = 0; y < int(image.getHeight()); ++y)
        for (int x = 0; x < int(image.getWidth()); ++x)
            if (image.getData()[size_t(y) * image.getRowSpan() + size_t(x)] < 128) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    return x1 < 0 ? 0.0f : float(x1 - x0 + 1) / float(y1 - y0 + 1);
}

// A diameter typed into "mCustomReabarDiameter" and taken by Return: the edited bar takes it and
// the sample draws the thicker bar at once, without the shape being picked again.
TEST_F(RebarDialogsWindow, CustomBarSampleRedrawsWithANewDiameterAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    GUI_CustomRebar& dialog = *GUI_Main::getSingleton().customRebar;
    const std::string x11 = openCustomBars(dialog);
    ASSERT_FALSE(x11.empty());
    ASSERT_EQ(dialog.selectedShapeIndex(), 0);
    ASSERT_EQ(dialog.shapes[0].stirrupKind, 0);
    CEGUI::Window* area = dialog.window("mArea");
    CEGUI::Window* box = dialog.window("mCustomReabarDiameter");
    ASSERT_TRUE(area && box);
    const CEGUI::Rectf a = area->getUnclippedOuterRect().get();
    const auto sampleDark = [&] {
        const apptest::Picture picture = apptest::pictureOfWindow(x11);
        return picture.width > 0 ? darkPixels(picture, a.left() + 10, a.top() + 10, a.right() - 10, a.bottom() - 10) : -1;
    };
    frames(10);
    const int before = sampleDark();
    ASSERT_GT(before, 0) << "the sample shows no bar";
    const long diameter = std::lround(dialog.shapes[0].templateBar->radius * 2000.0f);
    ASSERT_LT(diameter, 25);

    ASSERT_NO_FATAL_FAILURE(typeInto(box, "32", x11));
    apptest::xdotool({"key", "Return"});
    ASSERT_TRUE(framesUntil([&] { return std::lround(dialog.shapes[0].templateBar->radius * 2000.0f) == 32; }, 10000))
        << box->getText().c_str();
    int after = before;
    const bool redrawn = framesUntil(
        [&] {
            after = sampleDark();
            return after > before + before / 4;
        },
        10000);
    shoot("rebar_dialogs_custom_bar_diameter.png");
    EXPECT_TRUE(redrawn) << "the sample still draws the old diameter " << diameter << ": " << before << " dark pixels, then "
                         << after;
    EXPECT_EQ(std::string(box->getText().c_str()), "32");
    EXPECT_EQ(std::lround(dialog.sampleBar()->radius * 2000.0f), 32);
    dialog.setVisible(false);
    frames(5);
}

TEST_F(RebarDialogsWindow, CustomBarHoopsReadBackAreDrawnAndThumbnailsStayInTheirBoxes)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    GUI_CustomRebar& dialog = *GUI_Main::getSingleton().customRebar;
    std::string x11 = openCustomBars(dialog);
    ASSERT_FALSE(x11.empty());
    // Closing writes the eight shapes; opening again reads them in the byte order of their names,
    // which puts the two hoops first.
    dialog.setVisible(false);
    frames(5);
    x11 = openCustomBars(dialog);
    ASSERT_FALSE(x11.empty());
    ASSERT_EQ(dialog.shapes.size(), 8u);
    ASSERT_EQ(dialog.shapes[0].stirrupKind, 1);
    ASSERT_EQ(dialog.shapes[1].stirrupKind, 2);
    CEGUI::Window* area = dialog.window("mArea");
    ASSERT_NE(area, nullptr);

    // Picking each hoop in the list draws its outline: dark pixels along every long straight
    // stretch of the bar, well inside the grey sample.
    for (int entry : {1, 0}) {
        ASSERT_LT(size_t(entry), dialog.list()->items.size());
        const TreeRowWindows* row = dialog.list()->items[size_t(entry)]->rowWindows;
        ASSERT_TRUE(row && row->frame) << entry;
        click(row->frame, x11);
        ASSERT_TRUE(framesUntil([&] { return dialog.selectedShapeIndex() == entry; }, 10000)) << entry;
        // Two points on each side of the hoop's outline (its sizes, about the sample's centre), a
        // quarter from its corners, clear of the length boxes.
        const auto* hoop = dynamic_cast<const RebarData_Hooping*>(dialog.shapes[size_t(entry)].hoopBar.get());
        ASSERT_NE(hoop, nullptr);
        ASSERT_GT(hoop->hoopWidth, 0.5f);
        ASSERT_GT(hoop->hoopHeight, 0.5f);
        const VORN::Vector3 lo(-hoop->hoopWidth / 2, 0, -hoop->hoopHeight / 2), hi(hoop->hoopWidth / 2, 0, hoop->hoopHeight / 2);
        const CEGUI::Rectf a = area->getUnclippedOuterRect().get();
        std::vector<std::pair<float, float>> stretches;  // in the dialog's pixels
        for (float f : {0.25f, 0.75f})
            for (const VORN::Vector3& p :
                 {VORN::Vector3(lo.x + (hi.x - lo.x) * f, 0, lo.z), VORN::Vector3(lo.x + (hi.x - lo.x) * f, 0, hi.z),
                  VORN::Vector3(lo.x, 0, lo.z + (hi.z - lo.z) * f), VORN::Vector3(hi.x, 0, lo.z + (hi.z - lo.z) * f)}) {
                const auto m = dialog.samplePixel(p);
                stretches.push_back({a.left() + m[0], a.top() + m[1]});
            }
        apptest::Picture picture;
        const bool drawn = framesUntil(
            [&] {
                picture = apptest::pictureOfWindow(x11);
                if (picture.width == 0 || stretches.empty())
                    return false;
                for (const auto& [x, y] : stretches)
                    if (darkPixels(picture, x - 4, y - 4, x + 5, y + 5) == 0)
                        return false;
                return true;
            },
            10000);
        shoot("rebar_dialogs_custom_bar_hoop" + std::to_string(entry) + ".png");
        EXPECT_TRUE(drawn) << dialog.shapes[size_t(entry)].name << ": the sample shows no bar along its stretches";
        for (const auto& [x, y] : stretches) {
            EXPECT_GT(x, a.left() + 10);
            EXPECT_LT(x, a.right() - 10);
            EXPECT_GT(y, a.top() + 10);
            EXPECT_LT(y, a.bottom() - 10);
        }
    }

    // Every thumbnail the list shows wholly has drawn pixels inside its box and none on the ring
    // of pixels just inside its frame (two pixels wide): nothing of the sketch reaches the box's
    // edge and is cut there.
    const apptest::Picture picture = apptest::pictureOfWindow(x11);
    ASSERT_GT(picture.width, 0);
    const CEGUI::Rectf list = dialog.list()->itemArea->getUnclippedOuterRect().get();
    constexpr float kFrame = 2, kBand = 1;
    int boxes = 0;
    for (const auto& item : dialog.list()->items) {
        if (!item->rowWindows || !item->rowWindows->bigImage || !item->rowWindows->bigImage->isEffectiveVisible())
            continue;
        const CEGUI::Rectf r = item->rowWindows->bigImage->getUnclippedOuterRect().get();
        if (r.top() < list.top() || r.bottom() > list.bottom())
            continue;
        ++boxes;
        const float l = r.left() + kFrame, t = r.top() + kFrame, rt = r.right() - kFrame, b = r.bottom() - kFrame;
        EXPECT_GT(darkPixels(picture, l + kBand, t + kBand, rt - kBand, b - kBand), 10) << item->text;
        const int inBand = darkPixels(picture, l, t, rt, t + kBand) + darkPixels(picture, l, b - kBand, rt, b) +
                           darkPixels(picture, l, t, l + kBand, b) + darkPixels(picture, rt - kBand, t, rt, b);
        EXPECT_EQ(inBand, 0) << item->text << ": the thumbnail reaches its box's edge";
        // Scaled evenly: the drawing keeps the proportions of the shape's sketch.
        const size_t i = size_t(&item - &dialog.list()->items.front());
        ASSERT_TRUE(dialog.thumbnailImages && dialog.thumbnailImages->images.count(int32_t(i))) << item->text;
        const float want = drawnAspect(*dialog.thumbnailImages->images.at(int32_t(i)));
        const float got = drawnAspect(picture, l, t, rt, b);
        EXPECT_GT(got, want * 0.8f) << item->text << ": the thumbnail is stretched";
        EXPECT_LT(got, want * 1.25f) << item->text << ": the thumbnail is squeezed";
        // The box lies inside its row.
        const CEGUI::Rectf frame = item->rowWindows->frame->getUnclippedOuterRect().get();
        EXPECT_LE(r.right(), frame.right()) << item->text;
    }
    EXPECT_GE(boxes, 3);
    dialog.setVisible(false);
    frames(5);
}

}  // namespace
}  // namespace zel
