// Reverse models in the running program under a virtual X server, driven from the "Varkon" page of
// the ribbon: a complete slab sheet and an incomplete one are generated into the reverse-model
// building by a click on "data/createmodel" (the question of a second click answered OK), matched
// to the structural panel of the same name by "data/positionmatch" and a typed "a", and committed
// by "data/finishpositionmatch" with No for removing the positions. Screenshots rev_models_*.png
// lie in the working folder. Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <map>
#include <memory>
#include <string>

#include "../../app/gui/LayerPanelWindow.h"
#include "../../app/gui/ScreenPicture.h"
#include "command/CommandManager.h"
#include "command/Command_Base.h"
#include "dialogs/GUI_ParmtabPhase.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactory.h"
#include "model/ObjectManager.h"
#include "os/MessageBox.h"
#include "reverse/ParmTabSearchProssor.h"
#include "reverse/VirtualRevModel.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "ui/GUI_Main.h"
#include "ui/ToolBarManager.h"
#include "ui/ToolBar_Function.h"
#include "ui/ViewWindow.h"

namespace zel {
namespace {

class RevModelsWindow : public apptest::LayerPanelWindowTest {
protected:
    // A row of the ribbon's "Varkon" page clicked, the page shown first by its tab.
    void clickDataItem(const char* item)
    {
        ASSERT_TRUE(apptest::focusWindow(mainX));
        ToolBarManager* ribbon = ToolBarManager::instance();
        ASSERT_NE(ribbon, nullptr);
        CEGUI::Window* dataPage = ribbon->findWindow("data");
        ASSERT_NE(dataPage, nullptr);
        if (!dataPage->isEffectiveVisible())
            for (const auto& [tab, page] : ribbon->tabButtons())
                if (page == dataPage)
                    click(tab);
        ASSERT_TRUE(framesUntil([&] { return dataPage->isEffectiveVisible(); }, 10000));
        CEGUI::Window* button = main->mainMenu->control(item);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(framesUntil([&] { return button->isEffectiveVisible(); }, 10000)) << item;
        // Each click at another place of the button: two presses at one place are one double
        // click to the toolkit when few frames lie between them.
        const CEGUI::Rectf r = button->getUnclippedOuterRect().get();
        const float along = (clicks++ % 2 == 0) ? 0.3f : 0.7f;
        moveTo(int(r.left() + r.getWidth() * along), int(r.top() + r.getHeight() / 2));
        frames(2);
        apptest::xdotool({"mousedown", "1"});
        frames(2);
        apptest::xdotool({"mouseup", "1"});
        frames(3);
    }
    int clicks = 0;
    int closes = 0;
    void typeLine(const std::string& text)
    {
        // After a click at the end of the command line, where typing goes on.
        apptest::xdotool({"windowfocus", "--sync", mainX});
        const CEGUI::Rectf r = console.inputLine()->getUnclippedOuterRect().get();
        moveTo(int(r.right() - 20), int(r.top() + r.getHeight() / 2));
        frames(3);
        apptest::xdotool({"click", "1"});
        frames(5);
        apptest::xdotool({"type", "--delay", "40", text});
        frames(5);
        apptest::xdotool({"key", "Return"});
        frames(8);
    }
    // The parsing dialog, shown by the generation, closed by its title bar's close button in its
    // own window: the ribbon lies under it.
    void closeParsingDialog()
    {
        GUI_ParmtabPhase* dialog = main->parmtabPhase.get();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(framesUntil([&] { return dialog->isVisible(); }, 10000));
        const std::string dialogX = xWindow(GUI_ParmtabPhase::kTitle);
        ASSERT_FALSE(dialogX.empty());
        ASSERT_NE(dialog->viewWindow(), nullptr);
        CEGUI::Window* titleBar = dialog->viewWindow()->titleBar;
        ASSERT_TRUE(titleBar && titleBar->isChild("titlebar_close"));
        // As on the ribbon, each close at another place of the button.
        const CEGUI::Rectf r = titleBar->getChild("titlebar_close")->getUnclippedOuterRect().get();
        const std::map<std::string, int> g = geometryOf(dialogX);
        const float along = (closes++ % 2 == 0) ? 0.2f : 0.8f;
        apptest::xdotool({"mousemove", "--sync", std::to_string(g.at("X") + int(r.left() + r.getWidth() * along)),
                          std::to_string(g.at("Y") + int(r.top() + r.getHeight() / 2))});
        frames(3);
        apptest::xdotool({"mousedown", "1"});
        frames(3);
        apptest::xdotool({"mouseup", "1"});
        ASSERT_TRUE(framesUntil([&] { return !dialog->isVisible(); }, 10000));
        frames(10);
    }
    std::string activeKeyword() const
    {
        CommandManager* commands = CommandManager::getSingletonPtr();
        return commands && commands->activeCommand() ? commands->activeCommand()->keyword : std::string();
    }
};

SingleLine loop(float x0, float z0, float x1, float z1)
{
    SingleLine l;
    for (auto [x, z] : {std::pair{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}})
        l.addPoint(VORN::Vector3(x, 0, z), 0);
    l.closed = true;
    return l;
}

DwgDraw_SingleSubPlate* slabSheet(const std::string& number)
{
    DwgDraw_SingleSubPlate* s = newDrawingRecord();
    s->result = makeAttachedDataRecord();
    PlateInfo& p = *s->result->plate;
    p.number = number;
    p.length = 3.0f;
    p.width = 1.2f;
    p.thickness = 0.06f;
    s->result->trusses.push_back(std::make_shared<rebarInfo>());
    s->result->rebars.push_back(std::make_shared<rebarInfo>());
    SheetView v;
    v.kind = 1;
    v.clusterRect = {10, 1.2f, 13, 0};
    v.outline = std::make_shared<MultiLine>();
    v.outline->addLine(loop(10, 0, 13, 1.2f));
    v.trussBoxes = {{10.2f, 0.65f, 12.8f, 0.55f}};
    SheetMark bars;
    for (float z = 0.1f; z < 1.15f; z += 0.2f) {
        auto b = std::make_shared<rebarData2D>();
        b->points = {{10.02f, z}, {12.98f, z}};
        b->startPoint = {10.02f, z};
        b->endPoint = {12.98f, z};
        b->halfSpacing = 0.004f;
        bars.targets.push_back({b, {}, {}});
    }
    v.rebarMarks.push_back(bars);
    s->views.push_back(v);
    return s;
}

TEST_F(RevModelsWindow, GenerateMatchAndCommitFromTheVarkonPage)
{
    frames(5);
    ObjectManager& manager = ObjectManager::getSingleton();
    BuildingRecord& current = manager.currentBuilding();
    if (current.floors.empty())
        current.addFloor(1);
    frames(5);
    auto& floor = static_cast<FloorLayer&>(*current.floors.front());
    if (!floor.slabDrawingProcessor)
        floor.slabDrawingProcessor = std::make_shared<ParmTabSearchProssor>();
    ParmTabSearchProssor& proc = *floor.slabDrawingProcessor;

    // The structural panel YB1 at x 20..23, z 5..6.2, and the two sheets a parse would have
    // found, made here: a complete sheet of YB1 and one without views (no drawing is parsed).
    auto region = std::dynamic_pointer_cast<Plate>(makeObjectByType(Plate::kTypeFlag));
    floor.addChild(region);
    auto position = std::dynamic_pointer_cast<subPlate>(makeObjectByType(subPlate::kTypeFlag));
    region->addChild(position);
    MultiLine outline;
    outline.addLine(loop(20, 5, 23, 6.2f));
    position->setOutline(outline);
    setObjectName(*position, "YB1");

    DwgDraw_SingleSubPlate* sheet = slabSheet("YB1");
    proc.sheets.push_back(sheet);
    DwgDraw_SingleSubPlate* other = newDrawingRecord();
    other->result = makeAttachedDataRecord();
    other->result->plate->number = "YB9";
    other->result->plate->length = 2.0f;
    other->result->plate->width = 1.0f;
    proc.sheets.push_back(other);
    main->zoomExtents();
    frames(10);

    // Generated by the page's item; a second click asks first.
    ASSERT_NO_FATAL_FAILURE(clickDataItem("data/createmodel"));
    ASSERT_TRUE(framesUntil([&] { return sheet->revModel && other->revModel; }, 20000)) << consoleText();
    EXPECT_TRUE(boxes.asked.empty());
    ASSERT_NO_FATAL_FAILURE(closeParsingDialog());
    boxes.answers = {os::MessageBoxAnswer::Ok};
    ASSERT_NO_FATAL_FAILURE(clickDataItem("data/createmodel"));
    ASSERT_TRUE(framesUntil([&] { return boxes.asked.size() == 1; }, 20000)) << consoleText();
    EXPECT_EQ(boxes.asked[0].text, "将会清空未匹配位置的反向模型，是否继续？");
    EXPECT_TRUE(consoleHas("模型生成成功")) << consoleText();
    ASSERT_TRUE(sheet->revModel);
    ASSERT_EQ(sheet->revModel->getTypeFlag(), Plate::kTypeFlag);
    ASSERT_TRUE(other->revModel);
    EXPECT_EQ(other->revModel->getTypeFlag(), VirtualRevModel::kTypeFlag);
    const int64_t key = sheet->result->sheetKey;
    ASSERT_NO_FATAL_FAILURE(closeParsingDialog());

    // Matched by the page's matching item and a typed "a".
    ASSERT_NO_FATAL_FAILURE(clickDataItem("data/positionmatch"));
    ASSERT_TRUE(framesUntil([&] { return activeKeyword() == "RevModelMatch"; }, 20000)) << consoleText();
    apptest::shoot("rev_models_matching.png");
    typeLine("a");
    ASSERT_TRUE(framesUntil([&] { return activeKeyword().empty(); }, 20000)) << consoleText();
    EXPECT_TRUE(consoleHas("共匹配成功 1 个，匹配失败 1 个")) << consoleText();
    EXPECT_EQ(sheet->matchedObject, position);

    // Committed by the page's finishing item, the positions kept.
    boxes.answers = {os::MessageBoxAnswer::No};
    ASSERT_NO_FATAL_FAILURE(clickDataItem("data/finishpositionmatch"));
    ASSERT_TRUE(framesUntil([&] { return proc.sheets.empty(); }, 20000)) << consoleText();
    ASSERT_EQ(boxes.asked.size(), 2u);
    EXPECT_EQ(boxes.asked[1].text, "是否要删除已经匹配位置的参照模型？");
    frames(10);
    apptest::shoot("rev_models_committed.png");
    EXPECT_EQ(manager.buildings.size(), 1u);
    // The committed panel now stands in the structural region beside the position it replaced.
    bool committed = false;
    for (subPlate* panel : region->childrenOfType<subPlate>())
        committed = committed || (panel != position.get() && panel->uniqueId == key);
    EXPECT_TRUE(committed);
    EXPECT_FALSE(position->isRemoved());
    EXPECT_EQ(floor.childrenOfType<VirtualRevModel>().size(), 1u);  // the unmatched one
}

}  // namespace
}  // namespace zel
