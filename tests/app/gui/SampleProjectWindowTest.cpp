// The start page's sample in a newcomer's first hour, with the pointer and keys through the
// virtual X server: the sample (written by kvta_make_sample, as ./run makes it), the floor and
// member tree beside the view, one click on a slab in the view, the save of the sample, and the
// question about unsaved work after a drawing was imported. The program's window system runs in
// this process (InProcessWindowTest), so that the model, the selection and the questions asked
// are seen directly; every step is a real click or key press. Label gui.
#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../AppProcess.h"
#include "SampleStartPageWindow.h"
#include "ScreenPicture.h"
#include "TestSupport.h"
#include "WindowSearch.h"
#include "app/WindowProjectFrontEnd.h"
#include "dialogs/GUI_BuildingList.h"
#include "dialogs/GUI_ProjectFile.h"
#include "floor/FloorLayer.h"
#include "foundation/RecentProjectList.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "render/RenderPackage.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "ui/GUI_Main.h"
#include "ui/ToolBar_Function.h"
#include "ui/TreeRowWindows.h"
#include "ui/TreeView_Container.h"
#include "ui/TreeView_Item.h"
#include "vorn/core/Camera.h"

namespace {

namespace fs = std::filesystem;
using namespace zel;

constexpr const char* kUnsavedQuestion = "项目有操作尚未保存，是否保存？";

class SampleProjectWindow : public apptest::SampleStartPageWindowTest {
protected:
    void SetUp() override
    {
        SampleStartPageWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        sample = start.path() / "resource" / GUI_ProjectFile::kSampleFile;
        sampleBytes = testsupport::readFileBytes(sample);
    }

    // A click on the ribbon's file tab, then frames until its page shows.
    void showFilePage()
    {
        ToolBarManager* ribbon = ToolBarManager::instance();
        ASSERT_NE(ribbon, nullptr);
        CEGUI::Window* filePage = ribbon->findWindow("file");
        for (const auto& [tab, page] : ribbon->tabButtons())
            if (page == filePage)
                ASSERT_NO_FATAL_FAILURE(clickIn(mainX, tab));
        ASSERT_TRUE(framesUntil([&] { return filePage->isEffectiveVisible(); }));
    }

    // The pointer's gesture at the middle of the row's frame: xdotool's click with a repeat count
    // (2: a double click).
    void clickRow(const TreeView_Item* row, int clicks)
    {
        ASSERT_TRUE(row && row->rowWindows);
        const std::map<std::string, int> g = geometryOf(mainX);
        const CEGUI::Rectf r = row->rowWindows->frame->getUnclippedOuterRect().get();
        apptest::xdotool({"mousemove", "--sync", std::to_string(g.at("X") + int(r.left() + r.getWidth() / 2)),
                          std::to_string(g.at("Y") + int(r.top() + r.getHeight() / 2))});
        frames(2);
        apptest::xdotool({"click", "--repeat", std::to_string(clicks), "--delay", "60", "1"});
        frames(5);
    }

    fs::path sample;
    std::string sampleBytes;
};

// The floor labels show their floor (the 3D label all floors), a member row selects its member and
// frames it; rebuilding the rows inside the click that caused it never reaches a row given up, so
// clicks, double clicks and drags over the rows keep the program running.
TEST_F(SampleProjectWindow, TreeLabelsShowFloorsAndMemberRowsSelectAndFrame)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    ASSERT_TRUE(main->buildingList && main->buildingList->visible);

    TreeView_Item* all = row("全部(3D)");
    ASSERT_NE(all, nullptr);
    ASSERT_NO_FATAL_FAILURE(clickIn(mainX, all->rowWindows->frame));
    ASSERT_TRUE(framesUntil([&] { return floorShown(0) && floorShown(1); }, 20000));
    frames(5);
    all = row("全部(3D)");
    ASSERT_NE(all, nullptr);
    EXPECT_TRUE(all->selected);

    // The top floor's label: that floor alone.
    TreeView_Item* top = row("2F (3D)");
    ASSERT_NE(top, nullptr);
    ASSERT_NO_FATAL_FAILURE(clickIn(mainX, top->rowWindows->frame));
    ASSERT_TRUE(framesUntil([&] { return floorShown(1) && !floorShown(0); }, 20000));
    frames(5);

    // 1F → 板 → "1YB-1": the panel selected, its floor shown and the view on it.
    TreeView_Item* first = row("1F (3D)");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->rowWindows->closedArrow, nullptr);
    ASSERT_NO_FATAL_FAILURE(clickIn(mainX, first->rowWindows->closedArrow));
    TreeView_Item* panels = row("板", first);
    ASSERT_NE(panels, nullptr);
    ASSERT_NE(panels->rowWindows->closedArrow, nullptr);
    ASSERT_NO_FATAL_FAILURE(clickIn(mainX, panels->rowWindows->closedArrow));
    TreeView_Item* one = row("1YB-1", panels);
    ASSERT_NE(one, nullptr);
    const int64_t member = one->userData;
    VORN::Camera* camera = system->viewPackage ? system->viewPackage->camera : nullptr;
    ASSERT_NE(camera, nullptr);
    const VORN::Vector3 before = camera->getPosition();
    ASSERT_NO_FATAL_FAILURE(clickIn(mainX, one->rowWindows->frame));
    ASSERT_TRUE(framesUntil(
        [&] {
            return main->selection.objects.size() == 1 &&
                   int64_t(reinterpret_cast<intptr_t>(main->selection.objects.front().get())) == member;
        },
        20000));
    EXPECT_EQ(main->selection.objects.front()->getTypeFlag(), subPlate::kTypeFlag);
    EXPECT_TRUE(floorShown(0));
    frames(5);
    EXPECT_FALSE(camera->getPosition() == before) << "the view frames the panel";

    // Every shown row (the member rows among them) clicked once and twice, and a drag from each
    // row to the one below; each found again by its text, since the clicks before may have
    // rebuilt the rows.
    // 1F and its panels unfolded, should a row have folded them.
    const auto unfold = [&] {
        for (const char* text : {"1F (3D)", "板"})
            for (const auto& i : tree().items) {
                const TreeView_Item* row = i->text == text ? i.get() : nullptr;
                for (const auto& c : i->children)
                    if (c->text == text && i->expanded)
                        row = c.get();
                if (row && row->rowWindows && row->rowWindows->closedArrow) {
                    clickIn(mainX, row->rowWindows->closedArrow);
                    frames(3);
                }
            }
    };
    unfold();
    std::vector<std::string> texts;
    const std::function<void(const TreeView_Item::ItemList&)> collect = [&](const TreeView_Item::ItemList& list) {
        for (const auto& i : list) {
            if (i->rowWindows)
                texts.push_back(i->text);
            collect(i->children);
        }
    };
    collect(tree().items);
    ASSERT_GE(texts.size(), 8u);
    const std::function<const TreeView_Item*(const TreeView_Item::ItemList&, const std::string&)> shown =
        [&](const TreeView_Item::ItemList& list, const std::string& text) -> const TreeView_Item* {
        for (const auto& i : list) {
            if (i->rowWindows && i->text == text)
                return i.get();
            if (const TreeView_Item* below = shown(i->children, text))
                return below;
        }
        return nullptr;
    };
    const std::map<std::string, int> g = geometryOf(mainX);
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        if (!shown(tree().items, text))
            unfold();
        if (const TreeView_Item* row = shown(tree().items, text))
            ASSERT_NO_FATAL_FAILURE(clickRow(row, 1));
        if (const TreeView_Item* row = shown(tree().items, text))
            ASSERT_NO_FATAL_FAILURE(clickRow(row, 2));
        if (const TreeView_Item* row = shown(tree().items, text)) {
            const CEGUI::Rectf r = row->rowWindows->frame->getUnclippedOuterRect().get();
            const int x = g.at("X") + int(r.left() + r.getWidth() / 2), y = g.at("Y") + int(r.top() + r.getHeight() / 2);
            apptest::xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
            frames(2);
            apptest::xdotool({"mousedown", "1"});
            frames(2);
            apptest::xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y + int(r.getHeight()) + 2)});
            frames(2);
            apptest::xdotool({"mouseup", "1"});
            frames(5);
        }
    }
    frames(10);
    EXPECT_FALSE(tree().items.empty());
}

// One click on a slab in the view selects it, also when the pointer came to it within the frame
// of the click (the hover is looked for at the press when no frame looked for it there).
TEST_F(SampleProjectWindow, OneClickOnASlabSelectsIt)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    ASSERT_TRUE(main->selection.objects.empty());
    // A spot deep inside the slabs' dark red in the view (left of the side panels).
    const std::map<std::string, int> g = geometryOf(mainX);
    const apptest::Picture shot = apptest::shoot("sample_project_slab_before.png");
    ASSERT_GT(shot.width, 0);
    auto red = [&](int x, int y) {
        const unsigned char* c = shot.at(x, y);
        return c[0] >= 100 && c[0] <= 170 && c[1] < 40 && c[2] < 40;
    };
    int px = -1, py = -1;
    const int x0 = g.at("X") + 150, x1 = g.at("X") + g.at("WIDTH") - 300;
    const int y0 = g.at("Y") + 100, y1 = g.at("Y") + g.at("HEIGHT") - 100;
    for (int y = y0; y < y1 && px < 0; y += 3)
        for (int x = x0; x < x1 && px < 0; x += 3) {
            bool inside = true;
            for (int dy = -8; dy <= 8 && inside; dy += 2)
                for (int dx = -8; dx <= 8 && inside; dx += 2)
                    inside = red(x + dx, y + dy);
            if (inside) {
                px = x;
                py = y;
            }
        }
    ASSERT_GE(px, 0) << "no slab in the view (sample_project_slab_before.png)";
    // The move and the click come before the next frame, as on a busy machine.
    apptest::xdotool({"mousemove", std::to_string(px), std::to_string(py), "click", "1"});
    EXPECT_TRUE(framesUntil([&] { return !main->selection.objects.empty(); }, 5000)) << consoleText();
    ASSERT_EQ(main->selection.objects.size(), 1u);
    const uint32_t type = main->selection.objects.front()->getTypeFlag();
    EXPECT_TRUE(type == Plate::kTypeFlag || type == subPlate::kTypeFlag) << std::hex << type;
    apptest::shoot("sample_project_slab_selected.png");

    // A second click at the same place, the pointer resting: the same member stays selected.
    const BaseObject* selected = main->selection.objects.front().get();
    apptest::xdotool({"click", "1"});
    frames(10);
    ASSERT_EQ(main->selection.objects.size(), 1u);
    EXPECT_EQ(main->selection.objects.front().get(), selected);
}

// The sample opens as a new, unnamed project: the title says so, the recent list does not hold it
// and its first save asks for a name; nothing is saved into the resource folder, where a name in
// it is refused.
TEST_F(SampleProjectWindow, TheSampleOpensAsANewProjectAndIsNeverSavedOver)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    EXPECT_TRUE(system->projectPath.empty()) << system->projectPath;
    EXPECT_FALSE(apptest::findWindow(apptest::kNewProjectTitle, 10000).empty());
    if (const RecentProjectList* recent = RecentProjectList::getSingletonPtr())
        for (const auto& entry : recent->entries())
            EXPECT_NE(entry.fileName, GUI_ProjectFile::kSampleFile);
    ASSERT_FALSE(UndoStack::getSingleton().hasUnsavedChanges());

    // "保存" on the ribbon's file page: the file dialog asks for a name; a name in the resource
    // folder is refused, one elsewhere is written.
    const fs::path mine = start.path() / "mine.kvtx";
    ASSERT_NO_FATAL_FAILURE(showFilePage());
    const size_t dialogs = files.asked.size();
    files.answers = {std::vector<std::string>{(start.path() / "resource" / "copy.kvtx").string()}};
    ASSERT_NO_FATAL_FAILURE(clickIn(mainX, main->mainMenu->control("file/save")));
    ASSERT_TRUE(framesUntil([&] { return files.asked.size() == dialogs + 1; }, 20000)) << consoleText() << files.asked.size();
    frames(5);
    EXPECT_FALSE(fs::exists(start.path() / "resource" / "copy.kvtx"));
    EXPECT_TRUE(consoleHas("不能保存到此处")) << consoleText();
    files.answers = {std::vector<std::string>{mine.string()}};
    ASSERT_NO_FATAL_FAILURE(clickIn(mainX, main->mainMenu->control("file/save")));
    ASSERT_TRUE(framesUntil([&] { return fs::exists(mine); }, 60000)) << consoleText();
    EXPECT_EQ(files.asked.size(), dialogs + 2);
    EXPECT_EQ(system->projectPath, mine.string());
    EXPECT_EQ(testsupport::readFileBytes(sample), sampleBytes) << "the sample was written over";
}

// A drawing imported into the open project is unsaved work: "打开" asks to save it first.
TEST_F(SampleProjectWindow, AnImportedDrawingIsAskedAboutBeforeAnotherProjectOpens)
{
    const fs::path dxf = start.path() / "job_plan.dxf";
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(),
                                       std::string(KVTA_SOURCE_DIR) + "/tests/data/job/job_plan.py", dxf.string()}),
              0);
    ASSERT_FALSE(UndoStack::getSingleton().hasUnsavedChanges());
    ASSERT_NE(importThroughPanel(dxf.string(), "BEAM"), nullptr) << consoleText();
    EXPECT_TRUE(UndoStack::getSingleton().hasUnsavedChanges());

    ASSERT_NO_FATAL_FAILURE(showFilePage());
    const size_t asked = boxes.asked.size();
    const size_t dialogs = files.asked.size();
    boxes.answers = {os::MessageBoxAnswer::Cancel};
    ASSERT_NO_FATAL_FAILURE(clickIn(mainX, main->mainMenu->control("file/open")));
    ASSERT_TRUE(framesUntil([&] { return boxes.asked.size() > asked; }, 10000)) << consoleText();
    EXPECT_EQ(boxes.asked.back().text, kUnsavedQuestion);
    // Cancelled: no open dialog, and the drawing stays.
    frames(5);
    EXPECT_EQ(files.asked.size(), dialogs);
    EXPECT_TRUE(UndoStack::getSingleton().hasUnsavedChanges());
}

// An edit box of the right-hand panel had the keys when the user went to another program; back in
// the window they start a new project ("新建"), which rebuilds the panels and their boxes. Typed
// keys then reach the command line, and the program goes on.
TEST_F(SampleProjectWindow, KeysTypedAfterANewProjectReachTheCommandLine)
{
    TreeView_Item* slabs = nullptr;
    ASSERT_NO_FATAL_FAILURE(openSampleAtKind("板", slabs));
    ASSERT_NO_FATAL_FAILURE(clickRow(slabs->children.front().get(), 1));
    ASSERT_TRUE(framesUntil([&] { return main->selection.objects.size() == 1; }, 20000)) << consoleText();

    // A shown edit box of the right-hand panel, wholly inside the window.
    CEGUI::Window* panel = main->rootWindow()->getChildRecursive("uiarea_right");
    ASSERT_NE(panel, nullptr);
    const float windowHeight = main->rootWindow()->getPixelSize().d_height;
    CEGUI::Window* box = nullptr;
    const std::function<void(CEGUI::Window*)> find = [&](CEGUI::Window* w) {
        if (box || !w->isEffectiveVisible())
            return;
        const CEGUI::Rectf r = w->getUnclippedOuterRect().get();
        if (dynamic_cast<CEGUI::Editbox*>(w) && !w->isEffectiveDisabled() && w->getName() != "__auto_editbox__" &&
            r.bottom() < windowHeight)
            box = w;
        for (size_t i = 0; i < w->getChildCount(); ++i)
            find(w->getChildAtIdx(i));
    };
    find(panel);
    ASSERT_NE(box, nullptr) << "the panel shows no edit box";
    ASSERT_NO_FATAL_FAILURE(clickIn(mainX, box));
    ASSERT_TRUE(framesUntil([&] { return box->isActive(); }, 10000));

    // The keyboard goes to another window of the screen (the root window: no window manager here).
    const std::string info = apptest::capture({"/usr/bin/xwininfo", "-root"});
    const size_t at = info.find("Window id: ");
    ASSERT_NE(at, std::string::npos) << info;
    const std::string screenRoot = info.substr(at + 11, info.find(' ', at + 11) - at - 11);
    apptest::xdotool({"windowfocus", "--sync", screenRoot});
    ASSERT_TRUE(framesUntil([&] { return !box->isActive(); }, 10000));

    // "新建", a click while the keyboard is elsewhere; the new project's panels stand anew.
    ASSERT_NO_FATAL_FAILURE(clickRibbon("file", "new"));
    ObjectManager& objects = ObjectManager::getSingleton();
    ASSERT_TRUE(framesUntil([&] {
        main = GUI_Main::getSingletonPtr();
        return objects.currentBuilding().floors.empty() && main && main->layerSetting && main->layerSetting->visible;
    }, 30000)) << consoleText();
    mainX = xWindow("KVTA-");
    ASSERT_FALSE(mainX.empty());
    frames(10);

    // The keyboard back in the window: a typed command stands on the command line.
    apptest::xdotool({"windowfocus", "--sync", mainX});
    frames(2);
    apptest::xdotool({"type", "--delay", "20", "DrawColumn"});
    const auto typed = [&] {
        const std::string line = console.inputLine()->getText().c_str();
        return line.size() >= 10 && line.compare(line.size() - 10, 10, "DrawColumn") == 0;
    };
    EXPECT_TRUE(framesUntil(typed, 20000)) << "the command line holds: " << console.inputLine()->getText().c_str();
    EXPECT_TRUE(console.inputLine()->isActive());
    apptest::xdotool({"key", "Return"});
    EXPECT_TRUE(framesUntil([&] { return !typed(); }, 20000)) << console.inputLine()->getText().c_str();
}

}  // namespace
