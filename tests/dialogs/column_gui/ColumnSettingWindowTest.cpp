// The column settings panel in the running program under a virtual X server: two columns are
// clicked in the 3D view in work phase 2, the selection-properties panel shows the panel, the
// pointer clicks into the cover box and the keyboard types a cover and Return; the saved project
// holds the new cover in both columns, Ctrl+Z takes it back and the project saved again holds
// the old one. Screenshots of the panel for a concrete and a cavity-system column
// (column_setting_concrete.png, column_setting_cavity.png in the working folder). Run under
// xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../app/gui/InProcessWindow.h"
#include "../../app/gui/ScreenPicture.h"
#include "../../app/gui/ViewPixels.h"
#include "app/GraphicsSystem.h"
#include "building/ModelArchive.h"
#include "catalogue/PropertyLibrary.h"
#include "column/Column2.h"
#include "column/ColumnSetting2.h"
#include "dialogs/GUI_ColumnSetting.h"
#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "ui/GUI_Main.h"
#include "ui/GUI_SelectionProperty.h"
#include "ui/Widget_FoldWin.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

class ColumnSettingWindow : public apptest::InProcessWindowTest {
protected:
    void SetUp() override
    {
        previous = fs::current_path();
        fs::current_path(start.path());
        apptest::InProcessWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        getPropertyLibrary(kPropertyColumnSection).getOrCreate("Z1");
        floor = ObjectManager::getSingleton().currentBuilding().addFloor(1);
        floor->storeyHeight = 3.0f;
        if (!floor->search)
            floor->search = std::make_shared<BPCSearch>();
        a = column(0);
        b = column(2);
        frames(10);
        mainX = xWindow("KVTA-");
        ASSERT_FALSE(mainX.empty());
    }
    void TearDown() override
    {
        a.reset();
        b.reset();
        floor.reset();
        apptest::InProcessWindowTest::TearDown();
        getPropertyLibrary(kPropertyColumnSection).clear();
        if (!previous.empty())
            fs::current_path(previous);
    }

    std::shared_ptr<Column2> column(float x)
    {
        auto c = makeObject<Column2>();
        floor->addChild(c);
        c->setPosition(VORN::Vector3(x, 0, 0), false, false);
        MultiLine outline;
        SingleLine line;
        for (auto [px, pz] : {std::pair{-0.3f, -0.3f}, {0.3f, -0.3f}, {0.3f, 0.3f}, {-0.3f, 0.3f}})
            line.vertices.push_back(SingleLine::Vertex(VORN::Vector3(px, 0, pz)));
        line.closed = true;
        outline.lines.push_back(line);
        c->setOutline(outline);
        auto result = floor->search->createResult(1);
        result->columnSettingName = "Z1";
        // The column stands where its result's outline lies: apart, for the clicks to tell them.
        for (auto [px, pz] : {std::pair{-0.3f, -0.3f}, {0.3f, -0.3f}, {0.3f, 0.3f}, {-0.3f, 0.3f}})
            result->recognisedOutline.push_back(VORN::Vector3(x + px, 0, pz));
        c->linkReference(result);
        return c;
    }

    void click(const CEGUI::Window* target)
    {
        const std::map<std::string, int> g = geometryOf(mainX);
        const CEGUI::Rectf r = target->getUnclippedOuterRect().get();
        const int x = g.at("X") + int(r.left() + r.getWidth() / 2);
        const int y = g.at("Y") + int(r.top() + r.getHeight() / 2);
        apptest::xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
        frames(2);
        apptest::xdotool({"mousedown", "1"});
        frames(2);
        apptest::xdotool({"mouseup", "1"});
        frames(3);
    }
    void typeInto(CEGUI::Window* box, const std::string& text)
    {
        click(box);
        apptest::xdotool({"key", "End"});
        frames(2);
        for (size_t i = box->getText().length(); i > 0; --i)
            apptest::xdotool({"key", "BackSpace"});
        framesUntil([&] { return box->getText().empty(); }, 10000);
        apptest::xdotool({"type", "--delay", "40", text});
        framesUntil([&] { return std::string(box->getText().c_str()) == text; }, 10000);
        apptest::xdotool({"key", "Return"});
        frames(5);
    }
    // A click of the pointer on the column half way up in the 3D view, once the view finds
    // something there; frames until the selection holds the column.
    void clickColumn(const std::shared_ptr<Column2>& column)
    {
        GUI_Main& main = GUI_Main::getSingleton();
        int px = 0, py = 0;
        const VORN::Vector3 at = column->getPosition();
        ASSERT_TRUE(apptest::viewPixelOf(main, VORN::Vector3(at.x, at.y + 1.5f, at.z), px, py));
        clickViewPixelSelecting(mainX, px, py, column);
    }
    void selectByClicks(const std::vector<std::shared_ptr<Column2>>& columns)
    {
        for (const auto& c : columns)
            ASSERT_NO_FATAL_FAILURE(clickColumn(c));
        ASSERT_EQ(GUI_Main::getSingleton().selection.objects.size(), columns.size()) << consoleText();
    }
    fs::path previous;
    std::shared_ptr<FloorLayer> floor;
    std::shared_ptr<Column2> a, b;
    std::string mainX;
};

std::vector<float> coversIn(const std::vector<std::shared_ptr<BaseObject>>& objects)
{
    std::vector<float> out;
    for (const auto& o : objects)
        if (auto c = std::dynamic_pointer_cast<Column2>(o))
            out.push_back(c->setting->mProtection_layer_thickness);
    return out;
}

TEST_F(ColumnSettingWindow, ATypedCoverChangesBothColumnsAndUndoTakesItBack)
{
    GUI_Main& main = GUI_Main::getSingleton();
    // The model phase is set in code as the fixture's project is made in it; the panel, not the
    // phase switch, is what this test drives.
    main.switchPhase(2);
    frames(10);
    ASSERT_NO_FATAL_FAILURE(selectByClicks({a, b}));
    GUI_ColumnSetting& panel = *main.columnSetting;
    ASSERT_TRUE(framesUntil([&] { return panel.isVisible(); }, 20000)) << consoleText();
    frames(10);
    CEGUI::Window* cover = panel.widget("mProtection_layer_thickness");
    ASSERT_NE(cover, nullptr);
    ASSERT_TRUE(cover->isEffectiveVisible());
    EXPECT_EQ(std::string(cover->getText().c_str()), "20");
    apptest::shoot((previous / "column_setting_concrete.png").string());

    UndoStack& undo = UndoStack::getSingleton();
    const size_t steps = undo.activeRecords().size();
    typeInto(cover, "35");
    ASSERT_TRUE(framesUntil([&] {
        return a->setting->mProtection_layer_thickness == 0.035f && b->setting->mProtection_layer_thickness == 0.035f;
    }, 10000)) << consoleText();
    EXPECT_EQ(undo.activeRecords().size(), steps + 1);

    // Saved and read back: both columns hold the new cover.
    const fs::path changed = start.path() / "changed.kvtx";
    ASSERT_TRUE(system->writeProject(changed.string(), true, 0)) << consoleText();
    // Ctrl+Z takes the step back; saved again, the file holds the old cover.
    apptest::xdotool({"windowfocus", "--sync", mainX});
    apptest::xdotool({"key", "--clearmodifiers", "ctrl+z"});
    ASSERT_TRUE(framesUntil([&] {
        return a->setting->mProtection_layer_thickness == 0.02f && b->setting->mProtection_layer_thickness == 0.02f;
    }, 10000)) << consoleText();
    const fs::path restored = start.path() / "restored.kvtx";
    ASSERT_TRUE(system->writeProject(restored.string(), true, 0)) << consoleText();

    a.reset();
    b.reset();
    floor.reset();
    for (const auto& [file, expected] : {std::pair{changed, 0.035f}, std::pair{restored, 0.02f}}) {
        system->startNewProject();
        frames(5);
        ASSERT_TRUE(system->loadProject(file.string(), kProjectOpen)) << consoleText();
        frames(10);
        std::vector<float> covers;
        for (const auto& f : ObjectManager::getSingleton().currentBuilding().floors)
            if (f)
                for (float c : coversIn(f->children))
                    covers.push_back(c);
        ASSERT_EQ(covers.size(), 2u) << file;
        for (float c : covers)
            EXPECT_FLOAT_EQ(c, expected) << file;
    }
}

TEST_F(ColumnSettingWindow, CavityColumnPages)
{
    GUI_Main& main = GUI_Main::getSingleton();
    // The model phase is set in code as the fixture's project is made in it; the panel, not the
    // phase switch, is what this test drives.
    main.switchPhase(2);
    frames(10);
    a->setting->mColumnType = 1;
    ASSERT_NO_FATAL_FAILURE(selectByClicks({a}));
    GUI_ColumnSetting& panel = *main.columnSetting;
    ASSERT_TRUE(framesUntil([&] { return panel.isVisible(); }, 20000)) << consoleText();
    frames(10);
    EXPECT_TRUE(panel.page("mCavitySetting")->isEffectiveVisible());
    EXPECT_EQ(panel.page("mKeyHoleSetting")->getParent(), nullptr);
    EXPECT_EQ(std::string(panel.widget("mColumnType")->getText().c_str()), "空腔体系柱");
    apptest::shoot((previous / "column_setting_cavity.png").string());
}

}  // namespace
}  // namespace zel
