// Every caption the user reads beside a control, on screens of 1280 x 720 and 1920 x 1080 (each
// test starts a virtual X server of that size for itself): every window of every layout file under
// resource/CEGUIdatafiles/layouts; the slab settings panel for a truss slab, a PK3 slab and a TC
// slab, with the main window around it; every page of the export dialog (opened from the ribbon
// and paged with the pointer); every other dialog of the main window, shown as the program shows
// it; the main window of the review phase; and that of the drawing phase with each modelling
// method. A caption that is a program identifier, a control that takes input with no caption beside
// it (or with only a side, "上", for a caption), a caption that is cut off, two shown controls over
// one another, a control a parent cuts short, and floor rows of the export dialog drawn as
// different kinds of box are faults; so are
// empty stretches of more than a row down the slab settings column and rows of the panel that
// reach past that column. The length boxes of the custom bar dialog's sample are the dimensions of
// the bar drawn there: each must stand beside a drawn stretch of the bar, inside the sample and
// clear of the others, which is then its caption. The walk keeps its data folder (the custom bar
// library) in its own start folder, so that it sees the library the program makes on a first run,
// whatever other runs left in the user's. Screenshots caption_walk_*.png lie in the working folder.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../AppProcess.h"
#include "CaptionCheck.h"
#include "ExportDialogWalk.h"
#include "InProcessWindow.h"
#include "ScreenPicture.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "ViewPixels.h"
#include "app/SampleProject.h"
#include "dialogs/GUI_AnimationController.h"
#include "dialogs/GUI_AppointReference.h"
#include "dialogs/GUI_AutoSaveSet.h"
#include "dialogs/GUI_BeamHeight.h"
#include "dialogs/GUI_BeamSetting.h"
#include "dialogs/GUI_BendRebar.h"
#include "dialogs/GUI_BuildingList.h"
#include "dialogs/GUI_ColumnSetting.h"
#include "dialogs/GUI_Conflict.h"
#include "dialogs/GUI_ConflictListManager.h"
#include "dialogs/GUI_CreateNameID.h"
#include "dialogs/GUI_CreateStair.h"
#include "dialogs/GUI_CustomBuildInManager.h"
#include "dialogs/GUI_CustomRebar.h"
#include "dialogs/GUI_DraftManage.h"
#include "dialogs/GUI_Export.h"
#include "dialogs/GUI_ExportNUBRA.h"
#include "dialogs/GUI_GfcImport.h"
#include "dialogs/GUI_HoleProperty.h"
#include "dialogs/GUI_LayerSetting.h"
#include "dialogs/GUI_LayoutManager.h"
#include "dialogs/GUI_LiftPos.h"
#include "dialogs/GUI_LiftVerify.h"
#include "dialogs/GUI_Merge.h"
#include "dialogs/GUI_ModelSetting.h"
#include "dialogs/GUI_ParmtabPhase.h"
#include "dialogs/GUI_PartitionType.h"
#include "dialogs/GUI_Partition_OrnamentType.h"
#include "dialogs/GUI_PlaneDesignTables.h"
#include "dialogs/GUI_PlatePointProperty.h"
#include "dialogs/GUI_PlateSettings.h"
#include "dialogs/GUI_PrefebProperty.h"
#include "dialogs/GUI_ProjectFile.h"
#include "dialogs/GUI_RebarAttribute.h"
#include "dialogs/GUI_RebarAttributeInfo.h"
#include "dialogs/GUI_RebarAvoid.h"
#include "dialogs/GUI_Retaining_OrnamentType.h"
#include "dialogs/GUI_RoomType.h"
#include "dialogs/GUI_SetPrefab.h"
#include "dialogs/GUI_StairSetting.h"
#include "dialogs/GUI_Statistics.h"
#include "dialogs/GUI_StiffenerEdit.h"
#include "dialogs/GUI_StructReinforcement.h"
#include "dialogs/GUI_SubWallSettingManager.h"
#include "dialogs/GUI_TutorialManager.h"
#include "dialogs/GUI_UpdateInfo.h"
#include "dialogs/GUI_WallSetting.h"
#include "dialogs/GUI_WallSplit.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "ui/GUI_AutoCalWKType.h"
#include "ui/GUI_LayerManager.h"
#include "ui/GUI_Main.h"
#include "ui/GUI_SelectionProperty.h"
#include "ui/Widget_AutoScroll.h"
#include "ui/GUI_Search.h"
#include "ui/GUI_Speciality.h"
#include "ui/GUI_WinBreakPop.h"
#include "ui/GUI_WinLayersPop.h"
#include "ui/GUI_keyTips.h"
#include "ui/GUI_keyTips_rules.h"
#include "ui/Widget_FoldWin.h"
#include "vorn/core/Ray.h"
#include "vorn/core/SceneNode.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

struct Screen {
    int width, height;
};

std::string joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += "  " + line + "\n";
    return all;
}

// A virtual X server of the given size, started for one test and ended with it.
class OwnScreen {
public:
    bool start(const Screen& screen, const fs::path& folder)
    {
        previous_ = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
        const fs::path out = folder / "xvfb.out";
        const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height) + "x24";
        server_ = startChild({"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", size, "-nolisten", "tcp"}, folder,
                             {}, out);
        // Xvfb writes the number of the display it took on a line of its own; the same file
        // takes its complaints about the displays it found taken.
        std::string number;
        const bool up = waitUntil(
            [&] {
                std::istringstream lines(testsupport::readFileBytes(out));
                for (std::string line; std::getline(lines, line);)
                    if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos &&
                        lines.good()) {
                        number = line;
                        return true;
                    }
                return false;
            },
            20000, 50);
        if (!up)
            return false;
        setenv("DISPLAY", (":" + number).c_str(), 1);
        return true;
    }
    ~OwnScreen()
    {
        killChild(server_);
        if (!previous_.empty())
            setenv("DISPLAY", previous_.c_str(), 1);
    }

private:
    Child server_;
    std::string previous_;
};

class CaptionWalk : public ExportDialogWalk<InProcessWindowTest> {
protected:
    explicit CaptionWalk(Screen size) : size_(size) {}
    const Screen& screenSize() const { return size_; }
    void walk();
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "No X display: run this test under xvfb-run";
        previous = fs::current_path();
        fs::current_path(start.path());
        // The dialogs read and write the user's data folder (the custom bar library): the walk
        // sees its own, as on a first run, not what the tests before it or beside it left there.
        if (const char* data = std::getenv("XDG_DATA_HOME"))
            previousDataHome = data;
        hadDataHome = std::getenv("XDG_DATA_HOME") != nullptr;
        setenv("XDG_DATA_HOME", (start.path() / "data").c_str(), 1);
        ASSERT_TRUE(screen.start(screenSize(), start.path())) << "Xvfb did not start";
        ExportDialogWalk<InProcessWindowTest>::SetUp();
    }
    void TearDown() override
    {
        ExportDialogWalk<InProcessWindowTest>::TearDown();
        if (hadDataHome)
            setenv("XDG_DATA_HOME", previousDataHome.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        if (!previous.empty())
            fs::current_path(previous);
    }
    std::string tag() const { return std::to_string(screenSize().width) + "x" + std::to_string(screenSize().height); }
    void shoot(const std::string& name)
    {
        testsupport::runProgram(
            {"/usr/bin/import", "-window", "root", (previous / ("caption_walk_" + name + "_" + tag() + ".png")).string()});
    }

    // The sample project opened in the modelling phase, the main window filling the screen.
    void openSample()
    {
        frames(5);
        mainX = xWindow("KVTA-");
        ASSERT_FALSE(mainX.empty());
        xdotool({"windowmove", mainX, "0", "0"});
        xdotool({"windowsize", mainX, std::to_string(screenSize().width), std::to_string(screenSize().height)});
        ASSERT_TRUE(framesUntil([&] { return geometryOf(mainX).at("WIDTH") == screenSize().width; }, 20000));
        std::string problem;
        ASSERT_TRUE(zel::makeSampleProject(*system,
                                           (fs::path(KVTA_SOURCE_DIR) / "resource/sample/KVTASample.gfc").string(),
                                           (start.path() / "sample.kvtx").string(), problem))
            << problem;
        system->startNewProject();
        ASSERT_TRUE(system->loadProject((start.path() / "sample.kvtx").string(), zel::kProjectOpen)) << consoleText();
        frames(30);
        if (system->workPhase != 2) {
            zel::GUI_Main::getSingleton().switchPhase(2);
            frames(20);
        }
        mainX = xWindow("KVTA-");
        ASSERT_FALSE(mainX.empty());
    }

    std::vector<std::shared_ptr<zel::Plate>> slabRegions()
    {
        std::vector<std::shared_ptr<zel::Plate>> regions;
        zel::BuildingRecord& building = zel::ObjectManager::getSingleton().currentBuilding();
        for (const auto& floor : building.floors)
            for (const auto& child : floor->getChildren())
                if (auto region = std::dynamic_pointer_cast<zel::Plate>(child);
                    region && !region->isRemoved() && region->splitIntoPanels && !region->panels().empty())
                    regions.push_back(region);
        return regions;
    }

    // The window pixel, where the 3D view itself takes a click, of the middle of the region's
    // outline; false when the view does not show it.
    bool pixelOfMiddle(const zel::Plate& region, int& px, int& py)
    {
        VORN::SceneNode* node = region.sceneNode();
        if (!node || !region.splitData || region.splitData->localOutline.empty())
            return false;
        float x0 = 1e30f, x1 = -1e30f, z0 = 1e30f, z1 = -1e30f;
        for (const auto& p : region.splitData->localOutline)
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), z0 = std::min(z0, p.z), z1 = std::max(z1, p.z);
        return apptest::viewPixelOfLocal(zel::GUI_Main::getSingleton(), *node,
                                         VORN::Vector3((x0 + x1) / 2, 0, (z0 + z1) / 2), px, py);
    }
    // A click of the pointer on the region in the 3D view, then frames until the slab settings
    // panel shows it.
    void selectByClick(const std::shared_ptr<zel::Plate>& region)
    {
        zel::GUI_Main& main = zel::GUI_Main::getSingleton();
        int px = 0, py = 0;
        ASSERT_TRUE(pixelOfMiddle(*region, px, py));
        const std::map<std::string, int> g = geometryOf(mainX);
        xdotool({"mousemove", "--sync", std::to_string(g.at("X") + px), std::to_string(g.at("Y") + py)});
        frames(3);
        xdotool({"mousedown", "1"});
        frames(2);
        xdotool({"mouseup", "1"});
        ASSERT_TRUE(framesUntil([&] {
            if (!main.plateSettings || !main.plateSettings->isVisible())
                return false;
            const auto shown = main.plateSettings->selectedSlabRegions();
            return shown.size() == 1 && shown.front() == region;
        })) << consoleText();
    }

    // Every window of the panel's shown folds, each inside the width of the selection property
    // column that holds them (left of its scroll bar), and the empty stretches down that column.
    void checkSlabPanel(const std::string& what, std::vector<std::string>& faults)
    {
        zel::GUI_Main& main = zel::GUI_Main::getSingleton();
        zel::GUI_PlateSettings& panel = *main.plateSettings;
        const zel::Widget_AutoScroll& column = *main.selectionProperty->column();
        float right = column.outer->getUnclippedOuterRect().get().right();
        if (column.scrollStrip && column.scrollStrip->isEffectiveVisible())
            right = std::min(right, column.scrollStrip->getUnclippedOuterRect().get().left());
        for (int i = 0; i < zel::GUI_PlateSettings::kFoldCount; ++i) {
            zel::Widget_FoldWin* fold = panel.fold(i);
            if (!fold->outer->isEffectiveVisible())
                continue;
            for (const std::string& f : captionFaults(fold->outer, true))
                faults.push_back(what + " fold " + std::to_string(i) + ": " + f);
            for (const std::string& f : pastRightEdge(fold->content, right))
                faults.push_back(what + " fold " + std::to_string(i) + ": " + f);
        }
        for (const std::string& f : emptyStretches(main.selectionProperty->column()->content, 40.0f))
            faults.push_back(what + ": " + f);
    }

    // The faults of a shown window tree: captions, and controls over one another or cut away.
    static void checkShown(CEGUI::Window* root, const std::string& what, std::vector<std::string>& faults)
    {
        for (const std::string& f : captionFaults(root, true))
            faults.push_back(what + ": " + f);
        for (const std::string& f : overlappingControls(root))
            faults.push_back(what + ": " + f);
        for (const std::string& f : clippedControls(root))
            faults.push_back(what + ": " + f);
    }

    // The custom bar dialog's length boxes, each the dimension of a stretch of the bar drawn in
    // its sample: once the sample is drawn, a shown box has drawn bar (black pixels of the dialog's
    // own window, outside every box) within a few pixels of its edge, lies wholly inside the sample
    // and over no other box. The "no caption beside it" faults of the boxes so captioned are taken
    // out of `shown`, the dialog's faults; the others stay, with the reason.
    void checkSampleLengthBoxes(zel::GUI_CustomRebar& dialog, std::vector<std::string>& shown,
                                std::vector<std::string>& faults);

    fs::path previous;
    OwnScreen screen;
    std::string mainX;
    std::string previousDataHome;
    bool hadDataHome = false;

private:
    Screen size_;
};

void CaptionWalk::checkSampleLengthBoxes(zel::GUI_CustomRebar& dialog, std::vector<std::string>& shown,
                                         std::vector<std::string>& faults)
{
    CEGUI::Window* area = dialog.window("mArea");
    ASSERT_NE(area, nullptr);
    std::vector<CEGUI::Window*> boxes;
    for (CEGUI::Window* box : dialog.lengthEditors)
        if (box->isEffectiveVisible())
            boxes.push_back(box);
    if (boxes.empty())
        return;
    const std::string dialogX = xWindow(dialog.windowTitle);
    ASSERT_FALSE(dialogX.empty());
    // Pixels of the dialog's window are those of its GUI context.
    const CEGUI::Rectf a = area->getUnclippedOuterRect().get();
    constexpr float kClear = 2.0f, kBeside = 14.0f;
    const auto insideABox = [&](float x, float y) {
        for (CEGUI::Window* box : boxes) {
            const CEGUI::Rectf r = box->getUnclippedOuterRect().get();
            if (x >= r.left() - kClear && x <= r.right() + kClear && y >= r.top() - kClear && y <= r.bottom() + kClear)
                return true;
        }
        return false;
    };
    const auto drawnBeside = [&](const Picture& picture, const CEGUI::Rectf& r) {
        for (int y = int(r.top() - kBeside); y <= int(r.bottom() + kBeside); ++y)
            for (int x = int(r.left() - kBeside); x <= int(r.right() + kBeside); ++x) {
                if (x < int(a.left()) || y < int(a.top()) || x >= int(a.right()) || y >= int(a.bottom()) || x < 0 ||
                    y < 0 || x >= picture.width || y >= picture.height || insideABox(float(x), float(y)))
                    continue;
                const unsigned char* p = picture.at(x, y);
                if (p[0] < 48 && p[1] < 48 && p[2] < 48)
                    return true;
            }
        return false;
    };
    // The sample is drawn by its own view a frame or more after the dialog shows.
    std::vector<bool> beside(boxes.size(), false);
    framesUntil(
        [&] {
            const Picture picture = pictureOfWindow(dialogX);
            if (picture.width == 0)
                return false;
            bool all = true;
            for (size_t k = 0; k < boxes.size(); ++k) {
                beside[k] = drawnBeside(picture, boxes[k]->getUnclippedOuterRect().get());
                all = all && beside[k];
            }
            return all;
        },
        20000);
    for (size_t k = 0; k < boxes.size(); ++k) {
        const CEGUI::Rectf r = boxes[k]->getUnclippedOuterRect().get();
        const std::string where = captiondetail::pathOf(boxes[k], dialog.rootWindow()) + " (" + boxes[k]->getType().c_str() + ")";
        bool sound = beside[k];
        if (!beside[k])
            faults.push_back("customRebar: " + where + ": beside no drawn stretch of the sample bar");
        if (r.left() < a.left() || r.top() < a.top() || r.right() > a.right() || r.bottom() > a.bottom()) {
            faults.push_back("customRebar: " + where + ": reaches out of the sample");
            sound = false;
        }
        for (size_t j = 0; j < k; ++j) {
            const CEGUI::Rectf q = boxes[j]->getUnclippedOuterRect().get();
            if (captiondetail::overlap(r.left(), r.right(), q.left(), q.right()) > 0 &&
                captiondetail::overlap(r.top(), r.bottom(), q.top(), q.bottom()) > 0) {
                faults.push_back("customRebar: " + where + ": over the length box " + boxes[j]->getName().c_str());
                sound = false;
            }
        }
        if (sound)
            std::erase(shown, "customRebar: " + where + ": no caption beside it");
    }
}

void CaptionWalk::walk()
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    zel::GUI_Main& main = zel::GUI_Main::getSingleton();
    std::vector<std::string> faults;

    // 1. The layout files as written, each loaded into the running window's GUI.
    CEGUI::Window* top = main.rootWindow();
    ASSERT_NE(top, nullptr);
    while (top->getParent())
        top = top->getParent();
    std::vector<fs::path> layouts;
    for (const auto& entry : fs::directory_iterator(fs::path(KVTA_SOURCE_DIR) / "resource/CEGUIdatafiles/layouts"))
        if (entry.path().extension() == ".layout")
            layouts.push_back(entry.path());
    std::sort(layouts.begin(), layouts.end());
    ASSERT_GT(layouts.size(), 20u);
    for (const fs::path& file : layouts) {
        CEGUI::Window* loaded = nullptr;
        try {
            loaded = CEGUI::WindowManager::getSingleton().loadLayoutFromFile(file.filename().string());
        } catch (const CEGUI::Exception& e) {
            ADD_FAILURE() << file.filename() << ": " << e.getMessage().c_str();
            continue;
        }
        loaded->setVisible(false);
        top->addChild(loaded);
        for (const std::string& f : captionFaults(loaded, false))
            faults.push_back(file.filename().string() + ": " + f);
        top->removeChild(loaded);
        CEGUI::WindowManager::getSingleton().destroyWindow(loaded);
    }
    frames(2);

    // 2. The slab settings panel for each slab type.
    const auto regions = slabRegions();
    ASSERT_FALSE(regions.empty());
    for (int type : {0, 1, 2}) {
        zel::plateSetting setting;
        setting.setSlabType(type);
        regions.front()->setOwnSetting(setting);
        ASSERT_NO_FATAL_FAILURE(selectByClick(regions.front()));
        frames(10);
        shoot("slab_type" + std::to_string(type));
        checkSlabPanel("slab settings panel (slab type " + std::to_string(type) + ")", faults);
        // The main window around it: ribbon, side bar, floor list and the other property tabs.
        checkShown(main.rootWindow(), "main window (slab type " + std::to_string(type) + " selected)", faults);
    }
    xdotool({"key", "Escape"});
    frames(10);

    // 3. Every page of the export dialog, opened from the ribbon and paged with the pointer.
    ASSERT_NO_FATAL_FAILURE(openDialogFromTheRibbon(mainX));
    zel::GUI_Export& exportDialog = *main.exportDialog;
    for (size_t kind = 0; kind < exportDialog.kindButtons.size(); ++kind) {
        clickIn(dialogX, exportDialog.kindButtons[kind]);
        ASSERT_TRUE(framesUntil([&] { return exportDialog.pages[kind]->isEffectiveVisible(); }, 10000)) << kind;
        frames(5);
        shoot("export_page" + std::to_string(kind));
        checkShown(exportDialog.rootWindow(), "export dialog, page " + std::to_string(kind), faults);
    }
    // Each floor of the list can be ticked on its own: every row is the same kind of box.
    ASSERT_GE(exportDialog.floorRows.size(), 2u);
    for (const auto& row : exportDialog.floorRows)
        for (const char* look : {"ImageNormal", "ImageSelected"})
            if (row.checkBox->getProperty(look) != exportDialog.floorRows.front().checkBox->getProperty(look))
                faults.push_back(std::string("export dialog: the floor row ") + row.checkBox->getText().c_str() +
                                 " is drawn with " + row.checkBox->getProperty(look).c_str() + " where the first row has " +
                                 exportDialog.floorRows.front().checkBox->getProperty(look).c_str());
    exportDialog.setVisible(false);
    frames(5);

    // 4. The other dialogs of the main window, each shown as the program shows it.
    const std::vector<std::pair<const char*, std::function<zel::GUI_Base*()>>> dialogs = {
        {"statistics", [&]() -> zel::GUI_Base* { return main.statistics.get(); }},
        {"draftManage", [&]() -> zel::GUI_Base* { return main.draftManage.get(); }},
        {"layerSetting", [&]() -> zel::GUI_Base* { return main.layerSetting.get(); }},
        {"liftPos", [&]() -> zel::GUI_Base* { return main.liftPos.get(); }},
        {"modelSetting", [&]() -> zel::GUI_Base* { return main.modelSetting.get(); }},
        {"buildingList", [&]() -> zel::GUI_Base* { return main.buildingList.get(); }},
        {"setPrefab", [&]() -> zel::GUI_Base* { return main.setPrefab.get(); }},
        {"speciality", [&]() -> zel::GUI_Base* { return main.speciality.get(); }},
        {"conflict", [&]() -> zel::GUI_Base* { return main.conflict.get(); }},
        {"platePointProperty", [&]() -> zel::GUI_Base* { return main.platePointProperty.get(); }},
        {"layoutManager", [&]() -> zel::GUI_Base* { return main.layoutManager.get(); }},
        {"rebarAttribute", [&]() -> zel::GUI_Base* { return main.rebarAttribute.get(); }},
        {"rebarAttributeInfo", [&]() -> zel::GUI_Base* { return main.rebarAttributeInfo.get(); }},
        {"rebarAvoid", [&]() -> zel::GUI_Base* { return main.rebarAvoid.get(); }},
        {"holeProperty", [&]() -> zel::GUI_Base* { return main.holeProperty.get(); }},
        {"stiffenerEdit", [&]() -> zel::GUI_Base* { return main.stiffenerEdit.get(); }},
        {"appointReference", [&]() -> zel::GUI_Base* { return main.appointReference.get(); }},
        {"prefebProperty", [&]() -> zel::GUI_Base* { return main.prefebProperty.get(); }},
        {"planeDesignTables", [&]() -> zel::GUI_Base* { return main.planeDesignTables.get(); }},
        {"exportNubra", [&]() -> zel::GUI_Base* { return main.exportNubra.get(); }},
        {"beamSetting", [&]() -> zel::GUI_Base* { return main.beamSetting.get(); }},
        {"structReinforcement", [&]() -> zel::GUI_Base* { return main.structReinforcement.get(); }},
        {"columnSetting", [&]() -> zel::GUI_Base* { return main.columnSetting.get(); }},
        {"conflictListManager", [&]() -> zel::GUI_Base* { return main.conflictListManager.get(); }},
        {"subWallSettingManager", [&]() -> zel::GUI_Base* { return main.subWallSettingManager.get(); }},
        {"autoSaveSet", [&]() -> zel::GUI_Base* { return main.autoSaveSet.get(); }},
        {"roomType", [&]() -> zel::GUI_Base* { return main.roomType.get(); }},
        {"partitionType", [&]() -> zel::GUI_Base* { return main.partitionType.get(); }},
        {"partitionOrnamentType", [&]() -> zel::GUI_Base* { return main.partitionOrnamentType.get(); }},
        {"retainingOrnamentType", [&]() -> zel::GUI_Base* { return main.retainingOrnamentType.get(); }},
        {"beamHeight", [&]() -> zel::GUI_Base* { return main.beamHeight.get(); }},
        {"createNameID", [&]() -> zel::GUI_Base* { return main.createNameID.get(); }},
        {"layerManager", [&]() -> zel::GUI_Base* { return main.layerManager.get(); }},
        {"stairSetting", [&]() -> zel::GUI_Base* { return main.stairSetting.get(); }},
        {"wallSetting", [&]() -> zel::GUI_Base* { return main.wallSetting.get(); }},
        {"customBuildInManager", [&]() -> zel::GUI_Base* { return main.customBuildInManager.get(); }},
        {"createStair", [&]() -> zel::GUI_Base* { return main.createStair.get(); }},
        {"merge", [&]() -> zel::GUI_Base* { return main.merge.get(); }},
        {"bendRebar", [&]() -> zel::GUI_Base* { return main.bendRebar.get(); }},
        {"liftVerify", [&]() -> zel::GUI_Base* { return main.liftVerify.get(); }},
        {"parmtabPhase", [&]() -> zel::GUI_Base* { return main.parmtabPhase.get(); }},
        {"tutorialManager", [&]() -> zel::GUI_Base* { return main.tutorialManager.get(); }},
        {"gfcImport", [&]() -> zel::GUI_Base* { return main.gfcImport.get(); }},
        {"customRebar", [&]() -> zel::GUI_Base* { return main.customRebar.get(); }},
        {"wallSplit", [&]() -> zel::GUI_Base* { return main.wallSplit.get(); }},
        {"animationController", [&]() -> zel::GUI_Base* { return main.animationController.get(); }},
        {"search", [&]() -> zel::GUI_Base* { return main.search.get(); }},
        {"projectFile", [&]() -> zel::GUI_Base* { return main.projectFile.get(); }},
        {"updateInfo", [&]() -> zel::GUI_Base* { return main.updateInfo.get(); }},
        {"keyTips", [&]() -> zel::GUI_Base* { return main.keyTips.get(); }},
        {"keyTipsRules", [&]() -> zel::GUI_Base* { return main.keyTipsRules.get(); }},
        {"winLayersPop", [&]() -> zel::GUI_Base* { return main.winLayersPop.get(); }},
        {"winBreakPop", [&]() -> zel::GUI_Base* { return main.winBreakPop.get(); }},
        {"autoCalWKType", [&]() -> zel::GUI_Base* { return main.autoCalWKType.get(); }},
    };
    for (const auto& [name, get] : dialogs) {
        zel::GUI_Base* dialog = get();
        if (!dialog || !dialog->rootWindow())
            continue;
        dialog->setVisible(true);
        frames(5);
        // The panels of the review phase (walked below) and those a host shows stay hidden here;
        // their layout files were walked above.
        if (dialog->rootWindow()->isEffectiveVisible()) {
            std::vector<std::string> shown;
            checkShown(dialog->rootWindow(), name, shown);
            if (dialog == main.customRebar.get()) {
                ASSERT_NO_FATAL_FAILURE(checkSampleLengthBoxes(*main.customRebar, shown, faults));
            }
            faults.insert(faults.end(), shown.begin(), shown.end());
        }
        dialog->setVisible(false);
        frames(3);
    }

    // 5. The review phase's window: the model and layer settings panels beside the floor tree.
    main.switchPhase(1);
    frames(20);
    shoot("phase1");
    checkShown(main.rootWindow(), "main window in the review phase", faults);

    // 6. The drawing phase's window, its layer setting panel showing each modelling method in
    // turn, chosen by the pointer.
    main.switchPhase(0);
    frames(20);
    ASSERT_TRUE(main.layerSetting);
    for (int method : {0, 2, 1}) {
        CEGUI::Window* choice = main.layerSetting->findWindow(("ModelType_" + std::to_string(method)).c_str());
        ASSERT_NE(choice, nullptr);
        ASSERT_TRUE(framesUntil([&] { return choice->isEffectiveVisible(); }, 10000)) << method;
        clickIn(mainX, choice);
        ASSERT_TRUE(framesUntil([&] { return main.layerSetting->selectedMethod() == method; }, 10000)) << method;
        frames(5);
        shoot("phase0_method" + std::to_string(method));
        checkShown(main.rootWindow(), "main window in the drawing phase (method " + std::to_string(method) + ")", faults);
    }

    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << joined(faults);
}

class CaptionWalkOn1280x720 : public CaptionWalk {
protected:
    CaptionWalkOn1280x720() : CaptionWalk({1280, 720}) {}
};
class CaptionWalkOn1920x1080 : public CaptionWalk {
protected:
    CaptionWalkOn1920x1080() : CaptionWalk({1920, 1080}) {}
};

TEST_F(CaptionWalkOn1280x720, EveryControlOfEveryLayoutAndDialogHasAWordedCaption) { walk(); }
TEST_F(CaptionWalkOn1920x1080, EveryControlOfEveryLayoutAndDialogHasAWordedCaption) { walk(); }

}  // namespace
}  // namespace apptest
