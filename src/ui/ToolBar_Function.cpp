#include "ui/ToolBar_Function.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "app/GraphicsSystem.h"
#include "beam/Beam2.h"
#include "beam/BeamInstallOrder.h"
#include "command/CommandManager.h"
#include "dialogs/GUI_AnimationController.h"
#include "dialogs/GUI_AppointReference.h"
#include "dialogs/GUI_AutoSaveSet.h"
#include "dialogs/GUI_BendRebar.h"
#include "dialogs/GUI_ConflictListManager.h"
#include "dialogs/GUI_CreateNameID.h"
#include "dialogs/GUI_CreateStair.h"
#include "dialogs/GUI_CustomBuildInManager.h"
#include "dialogs/GUI_CustomRebar.h"
#include "dialogs/GUI_Export.h"
#include "dialogs/GUI_GfcImport.h"
#include "dialogs/GUI_LayoutManager.h"
#include "dialogs/GUI_LiftVerify.h"
#include "dialogs/GUI_Merge.h"
#include "dialogs/GUI_ParmtabPhase.h"
#include "dialogs/GUI_PlaneDesignTables.h"
#include "dialogs/GUI_RebarAvoid.h"
#include "dialogs/GUI_Statistics.h"
#include "dialogs/GUI_TutorialManager.h"
#include "dialogs/GUI_UpdateInfo.h"
#include "dialogs/GUI_SubWallSettingManager.h"
#include "dialogs/GUI_WallSplit.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "foundation/Settings.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "os/MessageBox.h"
#include "os/OpenUrl.h"
#include "recognition/StrReferenceGraph.h"
#include "render/DynamicRenderable.h"
#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "reverse/ParmTabSearchProssor.h"
#include "slab/Plate.h"
#include "ui/GUI_LayerManager.h"
#include "ui/GUI_Main.h"
#include "ui/StandInRoot.h"
#include "ui/GUI_keyTips.h"
#include "ui/SideBarManager.h"
#include "ui/ToolBarManager.h"
#include "vorn/core/Camera.h"

namespace zel {

namespace {

using B = ToolBar_Function::Binding;

// What a row does (Row::action); value is the row's parameter.
enum MenuAction : int {
    kKeyword,       // the row's keyword
    kDialog,        // opens dialog `value`
    kSettingsKind,  // the built-in manager opened on kind `value`
    kNumbering,     // the numbering dialog on item `value`
    kArmMode,       // interaction mode `value`
    kZoomFit,
    kStandardView,  // 0 top, 1 front, 2 back, 3 left, 4 right
    kIsoView,       // 0 .. 3
    kLockSelected,
    kUnlockAll,
    kNewProject,
    kOpenProject,
    kSave,
    kSaveAs,
    kLayoutKind,  // layout chooser on kind `value`, then phase 3
    kReferenceManager,
    kOverlapCheck,
    kNeighbourhood,
    kCommunicate,
    kHelpPage,
    kAbout,
    kThumbnail,
    kTutorial,
    kAutoVerify,
    kBeamRebuild,
    kAutoLiftOrder,
    kSettingsThenKeyword,  // settings kind `value`, then the keyword
    kStartParmTab,
    kReverseModels,  // the first floor's processor: 0 generates the models, 1 finishes the matching
    kShowBit,       // display switch bit `value`
    kDisplayMode,   // view toggles: 0 wireframe, 1 model, 2 perspective
    kPhaseToggle,   // rebuildScene(value)
    kSharedToggle,  // shared bar toggles by path
    kColourList,
    kNothing,
    kPlaneDesign,   // work phase 4 and the rate calculators' window
};

// Dialogs a row opens (kDialog).
enum MenuDialog : int {
    kDlgExport, kDlgMerge, kDlgStatistics, kDlgAutoSave, kDlgGfc, kDlgBendRebar, kDlgCreateStair,
    kDlgLayerManager, kDlgConflictList, kDlgRebarAvoid, kDlgLiftVerify, kDlgUpdateInfo, kDlgKeyTips,
    kDlgWallSplit, kDlgCustomRebar, kDlgParmtab, kDlgAnimation, kDlgSubWallSetting,
};

constexpr int kFile = 1, kEditCommon = 2, kViewCommon = 3, kStair = 4, kFunction = 5, kHelp = 6, kBeam = 7,
              kColumn = 8, kWall = 9, kData = 10, kAnimation = 11;

GUI_Base* dialogOf(GUI_Main& main, int which)
{
    switch (which) {
    case kDlgExport: return main.exportDialog.get();
    case kDlgMerge: return main.merge.get();
    case kDlgStatistics: return main.statistics.get();
    case kDlgAutoSave: return main.autoSaveSet.get();
    case kDlgGfc: return main.gfcImport.get();
    case kDlgBendRebar: return main.bendRebar.get();
    case kDlgCreateStair: return main.createStair.get();
    case kDlgLayerManager: return main.layerManager.get();
    case kDlgConflictList: return main.conflictListManager.get();
    case kDlgRebarAvoid: return main.rebarAvoid.get();
    case kDlgLiftVerify: return main.liftVerify.get();
    case kDlgUpdateInfo: return main.updateInfo.get();
    case kDlgKeyTips: return main.keyTips.get();
    case kDlgWallSplit: return main.wallSplit.get();
    case kDlgSubWallSetting: return main.subWallSettingManager.get();
    case kDlgCustomRebar: return main.customRebar.get();
    case kDlgParmtab: return main.parmtabPhase.get();
    case kDlgAnimation: return main.animationController.get();
    default: return nullptr;
    }
}

std::vector<ToolBar_Function::Row> makeMenuTable()
{
    std::vector<ToolBar_Function::Row> t;
    auto cmd = [&](const char* path, int group, const char* keyword) {
        t.push_back({path, B::Command, group, keyword, 0, kKeyword});
    };
    auto act = [&](const char* path, int group, int action, int value = 0, const char* keyword = nullptr) {
        t.push_back({path, B::Command, group, keyword, value, action});
    };
    auto show = [&](const char* path, int bit) { t.push_back({path, B::Show, 0, nullptr, bit, kShowBit}); };

    // file
    act("file/new", kFile, kNewProject);
    act("file/open", kFile, kOpenProject);
    act("file/save", kFile, kSave);
    act("file/saveas", kFile, kSaveAs);
    act("file/export", kFile, kDialog, kDlgExport);
    act("file/merge", kFile, kDialog, kDlgMerge);
    act("file/count", kFile, kDialog, kDlgStatistics);
    cmd("file/undo", kFile, "undo");
    cmd("file/redo", kFile, "redo");
    cmd("file/search", kFile, "search");
    act("file/sysset", kFile, kDialog, kDlgAutoSave);
    act("file/Gfc1", kFile, kDialog, kDlgGfc);
    // edit and common
    cmd("edit/drawplate", kEditCommon, "DrawPlate");
    cmd("edit/drawbeam", kEditCommon, "DrawBeam");
    cmd("edit/drawcolumn", kEditCommon, "DrawColumn");
    act("edit/bendrebar", kEditCommon, kDialog, kDlgBendRebar);
    for (const char* page : {"edit", "common"}) {
        const bool edit = page[0] == 'e';
        cmd(edit ? "edit/move" : "common/move", kEditCommon, "move");
        cmd(edit ? "edit/copy" : "common/copy", kEditCommon, "copy");
        cmd(edit ? "edit/mirror" : "common/mirror", kEditCommon, "mirror");
        cmd(edit ? "edit/subline" : "common/subline", kEditCommon, "line");
        act(edit ? "edit/zoomfit" : "common/zoomfit", kEditCommon, kZoomFit);
        act(edit ? "edit/zoom" : "common/zoom", kEditCommon, kArmMode, 32);
        act(edit ? "edit/pan" : "common/pan", kEditCommon, kArmMode, 16);
        act(edit ? "edit/rotate" : "common/rotate", kEditCommon, kArmMode, 64);
    }
    cmd("edit/distance", kEditCommon, "dist");
    cmd("common/search", kEditCommon, "search");
    act("common/lockone", kEditCommon, kLockSelected);
    act("common/unlockall", kEditCommon, kUnlockAll);
    // view and common
    t.push_back({"view/wireframe", B::View, 0, nullptr, 0, kDisplayMode});
    t.push_back({"view/model", B::View, 0, nullptr, 1, kDisplayMode});
    t.push_back({"common/model", B::View, 0, nullptr, 1, kDisplayMode});
    t.push_back({"view/perspective", B::View, 0, nullptr, 2, kDisplayMode});
    t.push_back({"common/perspective", B::View, 0, nullptr, 2, kDisplayMode});
    act("view/top", kViewCommon, kStandardView, 0);
    act("common/top", kViewCommon, kStandardView, 0);
    act("view/front", kViewCommon, kStandardView, 1);
    act("common/front", kViewCommon, kStandardView, 1);
    act("view/back", kViewCommon, kStandardView, 2);
    act("view/left", kViewCommon, kStandardView, 3);
    act("view/right", kViewCommon, kStandardView, 4);
    act("view/southwest", kViewCommon, kIsoView, 0);
    act("view/southease", kViewCommon, kIsoView, 1);
    act("view/northwest", kViewCommon, kIsoView, 2);
    act("view/northease", kViewCommon, kIsoView, 3);
    // stair
    act("stair/mPouAddStari", kStair, kDialog, kDlgCreateStair);
    cmd("stair/mAddStari", kStair, "Stair");
    show("stair/mShow_Concrete", 4);
    show("stair/mShow_Concrete_frame", 10);
    show("stair/mShow_TopBottomRb", 5);
    show("stair/mShow_FlightRb", 6);
    show("stair/mShow_EdgeRb", 7);
    show("stair/mShow_KeyHoleRb", 8);
    show("stair/mShow_LiftPoint", 9);
    show("stair/mShow_Noslip", 11);
    show("stair/mShow_StepHole", 12);
    cmd("stair/stairbeamalign", kStair, "StairBeamAlign");
    cmd("stair/stairbottomalign", kStair, "StairBottomPlatformAlign");
    cmd("stair/stairtopalign", kStair, "StairTopPlatformAlign");
    cmd("stair/stairstepalign", kStair, "StairStepAlign");
    cmd("stair/stairshaft", kStair, "StairShaft");
    act("stair/plateresetid", kStair, kNumbering, 1);
    cmd("stair/edgehole", kStair, "StairEdgeHole");
    act("stair/ringsmanager", kStair, kSettingsKind, 5);
    // function
    t.push_back({"function/layersetting", B::Phase, 0, nullptr, 0, kPhaseToggle});
    t.push_back({"function/widgetsetting", B::Phase, 0, nullptr, 1, kPhaseToggle});
    t.push_back({"function/modelsetting", B::Phase, 0, nullptr, 2, kPhaseToggle});
    act("function/layoutplate", kFunction, kLayoutKind, 0);
    act("function/layoutbeam", kFunction, kLayoutKind, 1);
    act("function/layoutcolumn", kFunction, kLayoutKind, 2);
    act("function/layoutstair", kFunction, kLayoutKind, 4);
    act("function/layoutwall", kFunction, kLayoutKind, 3);
    act("function/contentmanager", kFunction, kLayoutKind, 5);
    act("function/layermanager", kFunction, kDialog, kDlgLayerManager);
    act("function/referencepicmgr", kFunction, kReferenceManager);
    cmd("function/basemapreimport", kFunction, "ReSearchCableBox");
    cmd("function/nameidmatch", kFunction, "NameIdMatch");
    act("function/buildingcrash", kFunction, kDialog, kDlgConflictList);
    cmd("function/liftdir", kFunction, "installdir");
    cmd("function/ColumnWallConvert", kFunction, "ColumnWallConvert");
    act("function/rebaravoid", kFunction, kDialog, kDlgRebarAvoid);
    act("function/liftVerify", kFunction, kDialog, kDlgLiftVerify);
    act("function/overlapcheck", kFunction, kOverlapCheck);
    act("function/mBtReCreateNearby", kFunction, kNeighbourhood);
    act("function/planedesign", kFunction, kPlaneDesign);
    // help
    cmd("help/hotkey", kHelp, "edithotkey");
    act("help/communicate", kHelp, kCommunicate);
    act("help/help", kHelp, kHelpPage);
    act("help/about", kHelp, kAbout);
    act("help/thumbnail", kHelp, kThumbnail);
    act("help/UpdateInfo", kHelp, kDialog, kDlgUpdateInfo);
    act("help/keytips", kHelp, kDialog, kDlgKeyTips);
    act("help/Tutorial", kHelp, kTutorial);
    act("help/autoverify", kHelp, kAutoVerify);
    // beam
    cmd("beam/drawbeam", kBeam, "DrawBeam");
    cmd("beam/extendbeam", kBeam, "ExtendBeam");
    cmd("beam/shearbeam", kBeam, "ShearBeam");
    cmd("beam/beammerge", kBeam, "CombineBeams");
    cmd("beam/beamcut", kBeam, "CutBeam");
    cmd("beam/beam_axill", kBeam, "Beam_AddAxill");
    cmd("beam/addbuilin", kBeam, "Beam_AddHole");
    cmd("beam/add_break", kBeam, "Beam_AddBreak");
    act("beam/bendrebar", kBeam, kDialog, kDlgBendRebar);
    act("beam/rebuild_rebar", kBeam, kBeamRebuild);
    act("beam/beamresetid", kBeam, kNumbering, 2);
    act("beam/rebaravoid", kBeam, kDialog, kDlgRebarAvoid);
    act("beam/beammgr", kBeam, kSettingsKind, 7);
    act("beam/ringsmanager", kBeam, kSettingsKind, 5);
    act("beam/buildinmanager", kBeam, kSettingsKind, 8);
    act("beam/mBtAutoPriolity", kBeam, kNothing);
    act("beam/mBtAutoLiftOrder", kBeam, kAutoLiftOrder);
    show("beam/mShow_vertical", 29);
    show("beam/mShow_Hoop", 30);
    show("beam/mShow_Shrouding", 31);
    show("beam/mShow_dim", 32);
    show("beam/mShow_Concrete", 33);
    show("beam/mShow_Embbed", 34);
    // column
    cmd("column/drawcolumn", kColumn, "DrawColumn");
    act("column/add_cablebox", kColumn, kSettingsThenKeyword, 2, "ColumnAddCable");
    act("column/bendrebar", kColumn, kDialog, kDlgBendRebar);
    act("column/columnmgr", kColumn, kSettingsKind, 6);
    act("column/ringsmanager", kColumn, kSettingsKind, 5);
    act("column/plateresetid", kColumn, kNumbering, 4);
    act("column/rebuild_rebar", kColumn, kNothing);
    show("column/mShow_vertical", 13);
    show("column/mShow_Hoop", 15);
    show("column/mShow_dim", 26);
    show("column/mShow_Concrete", 27);
    show("column/mShow_Embbed", 28);
    // wall
    cmd("wall/drawwall", kWall, "Wall3D");
    cmd("wall/addwalldoor", kWall, "Wall3D_AddDoor");
    cmd("wall/addwallhole", kWall, "Wall3D_AddBuildin");
    cmd("wall/flipinside", kWall, "Wall3D_Flip");
    cmd("wall/autoflip", kWall, "Wall3D_AutoFlip");
    cmd("wall/mBtWallAutobeambrake", kWall, "Wall3D_AutoBeamBrake");
    act("wall/wallrebuildrebar", kWall, kNothing);
    cmd("wall/AddOrDelCustomRb", kWall, "Wall3D_AddRebar");
    cmd("wall/mBtWallFlipBuildin", kWall, "Wall3D_FlipBuildIn");
    cmd("wall/mBtWallAddCableLink", kWall, "Wall3D_AddCableLink");
    cmd("wall/mBtWallTopCable", kWall, "Wall3D_TopCable");
    cmd("wall/mBtWallAddFreeTube", kWall, "Wall3D_AddFreeTube");
    act("wall/buildinmanager", kWall, kSettingsKind, 0);
    act("wall/mBtWallSplit", kWall, kDialog, kDlgWallSplit);
    act("wall/mBtWallSettingManager", kWall, kDialog, kDlgSubWallSetting);
    cmd("wall/mBtWall3D_AddFreeHole", kWall, "Wall3D_AddFreeHole");
    cmd("wall/mBtWall3D_AddEndPoint", kWall, "Wall3D_AddEndPoint");
    cmd("wall/mBtWall3D_AddHoopBrake", kWall, "Wall3D_AddHoopBrake");
    cmd("wall/mBtWall3D_AddDensityHoop", kWall, "Wall3D_AddDinesityHoop");
    act("wall/mBtSwitchTiledWall", kWall, kNothing);
    act("wall/plateresetid", kWall, kNumbering, 3);
    const std::pair<const char*, int> wallBits[] = {
        {"wall/mShow_WallRb_Vertical", 16}, {"wall/mShow_WallRb_Hoop", 17},   {"wall/mShow_WallRb_Shrouding", 18},
        {"wall/mShow_Wall_Outside", 19},    {"wall/mShow_Wall_Warm", 20},     {"wall/mShow_Wall_Inside", 21},
        {"wall/mShow_Wall_Winplate", 22},   {"wall/mShow_Wall_Concrete", 23}, {"wall/mShow_Wall_Dim", 24},
        {"wall/mShow_Wall_Embbed", 25},     {"wall/mShow_Wall_AutoInsideOutside", 35},
        {"wall/mShow_Wall_Walking", 41},    {"wall/mShow_Wall_PierceDim", 42}};
    for (const auto& [path, bit] : wallBits)
        show(path, bit);
    // data
    act("data/startparmtab", kData, kStartParmTab);
    act("data/mCustomRebar", kData, kDialog, kDlgCustomRebar);
    act("data/identifyexcel", kData, kNothing);
    act("data/exportexample", kData, kNothing);
    act("data/parmtabres", kData, kDialog, kDlgParmtab);
    act("data/createmodel", kData, kReverseModels, 0);
    cmd("data/positionmatch", kData, "RevModelMatch");
    act("data/finishpositionmatch", kData, kReverseModels, 1);
    // animation
    act("animation/assembAnimation", kAnimation, kDialog, kDlgAnimation);
    // shared bars
    for (const char* path : {"SharedWin_0/CheckboxLockHide", "SharedWin_0/CheckboxShowAll", "SharedWin_0/ReferencePicture",
                             "SharedWin_0/CheckboxShowCollide", "SharedWin_1/CheckboxShowHighlight",
                             "SharedWin_1/CheckboxShowMouseOn", "SharedWin_0/CheckboxOriginalColor"})
        t.push_back({path, B::Show, 0, nullptr, 0, kSharedToggle});
    t.push_back({"SharedWin_0/backgrouncolor", B::Colour, 0, nullptr, 0, kColourList});
    return t;
}

// Raises a dialog's updating flag for a scope and puts the former value back.
struct MenuBusy {
    explicit MenuBusy(bool& flag) : flag(flag), before(flag) { flag = true; }
    ~MenuBusy() { flag = before; }
    bool& flag;
    bool before;
};

CEGUI::Window* menuEventWindow(const CEGUI::EventArgs& args)
{
    const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    return event ? event->window : nullptr;
}

void giveKeyboardBack(CEGUI::Window* window)
{
    if (!window)
        return;
    window->deactivate();
    if (GUI_Main* main = GUI_Main::getSingletonPtr()) {
        if (CEGUI::Window* root = main->rootWindow())
            root->activate();
    } else if (CEGUI::Window* root = window->getGUIContext().getRootWindow()) {
        root->activate();
    }
}

void runKeyword(const char* keyword)
{
    if (GUI_Main* main = GUI_Main::getSingletonPtr(); main && main->runCommand) {
        main->runCommand(keyword);
        return;
    }
    if (CommandManager* commands = CommandManager::getSingletonPtr())
        commands->executeText(keyword);
}

bool isToggleSelected(CEGUI::Window* window)
{
    auto* toggle = dynamic_cast<CEGUI::ToggleButton*>(window);
    return toggle && toggle->isSelected();
}

// The first floor of the current building that is shown (display bits 0x1 and 0x100) and not
// removed.
FloorLayer* shownFloorLayer(ObjectManager& objects)
{
    for (const auto& floor : objects.currentBuilding().floors) {
        auto* layer = dynamic_cast<FloorLayer*>(floor.get());
        if (layer && (layer->displayFlags & 0x101) == 0x101 && !layer->isRemoved())
            return layer;
    }
    return nullptr;
}

// The address of the help page: the global setting "HelpUrl", or the maker's page.
std::string helpAddress()
{
    const std::string configured = getGlobalSettingValue("HelpUrl");
    return configured.empty() ? std::string(ToolBar_Function::kDefaultHelpAddress) : configured;
}

}  // namespace

bool& ToolBar_Function::ownColourSwitch()
{
    static bool on = false;
    return on;
}

const std::vector<ToolBar_Function::Row>& ToolBar_Function::table()
{
    static const std::vector<Row> rows = makeMenuTable();
    return rows;
}

ToolBar_Function::ToolBar_Function()
{
    makeStandInRoot(*this, "ToolBar_Function");
    ToolBarManager* bars = ToolBarManager::instance();
    if (!bars)
        return;
    for (const Row& row : table()) {
        CEGUI::Window* window = bars->findWindow(row.path);
        if (!window) {
            if (std::find(missing_.begin(), missing_.end(), row.path) == missing_.end()) {
                missing_.push_back(row.path);
                consolePrint(std::string("界面文件缺少按钮 ") + row.path, kConsoleError);
            }
            continue;
        }
        const bool first = controls_.emplace(row.path, window).second;
        rows_.emplace(window, &row);
        if (!first)
            continue;
        switch (row.binding) {
        case Binding::Command:
            window->subscribeEvent(CEGUI::PushButton::EventClicked,
                                   CEGUI::Event::Subscriber(&ToolBar_Function::onMenuClicked, this));
            break;
        case Binding::View:
        case Binding::Phase:
            window->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                   CEGUI::Event::Subscriber(&ToolBar_Function::onViewToggle, this));
            break;
        case Binding::Show:
            window->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                   CEGUI::Event::Subscriber(&ToolBar_Function::onShowToggle, this));
            break;
        case Binding::Colour:
            if (auto* box = dynamic_cast<CEGUI::Combobox*>(window)) {
                const char* names[] = {"白", "灰", "黑"};
                for (unsigned i = 0; i < 3; ++i) {
                    auto* item = new CEGUI::ListboxTextItem(
                        CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(names[i])), i);
                    item->setTextColours(CEGUI::Colour(0xFF000000));
                    box->addItem(item);
                }
                box->setReadOnly(true);
                box->subscribeEvent(CEGUI::Combobox::EventListSelectionAccepted,
                                    CEGUI::Event::Subscriber(&ToolBar_Function::onBackgroundColourAccepted, this));
                box->subscribeEvent(CEGUI::Combobox::EventDropListDisplayed, [box](const CEGUI::EventArgs&) {
                    box->setClippedByParent(false);
                    return true;
                });
                box->subscribeEvent(CEGUI::Combobox::EventDropListRemoved, [box](const CEGUI::EventArgs&) {
                    box->setClippedByParent(true);
                    box->getPushButton()->moveToFront();
                    return true;
                });
            }
            break;
        }
    }
    syncToggles();
}

ToolBar_Function::~ToolBar_Function() { destroyStandInRoot(*this); }

CEGUI::Window* ToolBar_Function::control(const std::string& path) const
{
    const auto found = controls_.find(path);
    return found == controls_.end() ? nullptr : found->second;
}

bool ToolBar_Function::pageVisible(const char* page) const
{
    ToolBarManager* bars = ToolBarManager::instance();
    CEGUI::Window* window = bars ? bars->findWindow(page) : nullptr;
    return window && window->isVisible();
}

void ToolBar_Function::raiseRedraw() { requestRedraw(); }

void ToolBar_Function::setToggle(const char* path, bool selected)
{
    if (auto* toggle = dynamic_cast<CEGUI::ToggleButton*>(control(path)))
        toggle->setSelected(selected);
}

void ToolBar_Function::refresh() { syncToggles(); }

void ToolBar_Function::syncToggles()
{
    MenuBusy busy(updating);
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (objects) {
        const uint64_t bits = objects->viewFlags;
        setToggle("SharedWin_0/CheckboxLockHide", (bits & 0x1) == 0);
        setToggle("SharedWin_0/CheckboxShowAll", objects->currentFloor == -1);
        setToggle("SharedWin_0/CheckboxShowCollide",
                  objects->clashMarkRenderable && objects->clashMarkRenderable->getVisible());
        setToggle("SharedWin_0/ReferencePicture", (bits & 0x4) != 0);
        setToggle("SharedWin_1/CheckboxShowHighlight", (bits & 0x8) != 0);
        setToggle("SharedWin_1/CheckboxShowMouseOn", (bits & 0x2) != 0);
        for (const Row& row : table())
            if (row.action == kShowBit)
                setToggle(row.path, (bits >> row.value) & 1u);
    }
    setToggle("SharedWin_0/CheckboxOriginalColor", ownColourSwitch());
    if (auto* box = dynamic_cast<CEGUI::Combobox*>(control("SharedWin_0/backgrouncolor"))) {
        const int index = GUI_Main::backgroundColourIndex();
        if (index >= 0 && size_t(index) < box->getItemCount())
            box->setItemSelectState(size_t(index), true);
    }
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (RenderPackage* package = main ? main->currentPackage() : nullptr) {
        const int32_t word = package->displayFlags;
        if ((word & 0x5) == 0) {
            setToggle("view/wireframe", true);
        } else if ((word & 0x3) == 0x3) {
            setToggle("view/model", true);
            setToggle("common/model", true);
        } else if ((word & 0x6) == 0x6) {
            setToggle("view/perspective", true);
            setToggle("common/perspective", true);
        }
    }
}

void ToolBar_Function::applyPhase(int32_t phase)
{
    auto enable = [this](const char* path, bool on) {
        if (CEGUI::Window* window = control(path))
            window->setEnabled(on);
    };
    static const char* const kDraw[] = {"edit/drawplate", "edit/drawbeam",  "beam/drawbeam",  "edit/drawcolumn",
                                        "column/drawcolumn", "edit/bendrebar", "beam/extendbeam", "beam/shearbeam"};
    const bool modelling = phase == 1 || phase == 2;
    for (const char* path : kDraw)
        enable(path, modelling);
    syncToggles();
    MenuBusy busy(updating);
    for (const char* path : {"edit/rotate", "common/rotate", "view/front", "view/back", "view/left", "view/right",
                             "view/southwest", "view/southease", "view/northwest", "view/northease", "common/front"})
        enable(path, phase == 2);
    for (size_t i = 0; i < 5; ++i)
        enable(kDraw[i], modelling);
    for (const char* path : {"stair/mPouAddStari", "stair/mAddStari", "stair/stairbeamalign", "stair/stairbottomalign",
                             "stair/stairtopalign", "stair/stairstepalign", "stair/stairshaft", "stair/plateresetid",
                             "stair/edgehole"})
        enable(path, phase == 2);
    setToggle("function/layersetting", phase == 0);
    setToggle("function/widgetsetting", phase == 1);
    setToggle("function/modelsetting", phase == 2);
}

// ---- handlers --------------------------------------------------------------------------------------

bool ToolBar_Function::onMenuClicked(const CEGUI::EventArgs& args)
{
    CEGUI::Window* window = menuEventWindow(args);
    if (!window)
        return true;
    GUI_Main* main = GUI_Main::getSingletonPtr();
    const bool viewReady = main && main->currentPackage();
    const auto groupOpen = [&](int group) {
        switch (group) {
        case kFile: return pageVisible("file");
        case kEditCommon: return pageVisible("edit") || pageVisible("common");
        case kViewCommon: return (pageVisible("view") || pageVisible("common")) && viewReady;
        case kStair: return pageVisible("stair");
        case kFunction: return pageVisible("function");
        case kHelp: return pageVisible("help");
        case kBeam: return pageVisible("beam");
        case kColumn: return pageVisible("column");
        case kWall: return pageVisible("wall");
        case kData: return pageVisible("data");
        case kAnimation: return true;
        default: return false;
        }
    };
    const auto range = rows_.equal_range(window);
    for (int group = kFile; group <= kAnimation; ++group) {
        if (!groupOpen(group))
            continue;
        if (group == kFunction && main && main->layoutManager) {
            const GraphicsSystem* system = GraphicsSystem::getSingletonPtr();
            main->layoutManager->returnPhase = system ? system->workPhase : 0;
        }
        const Row* hit = nullptr;
        for (auto it = range.first; it != range.second; ++it)
            if (it->second->group == group && it->second->binding == Binding::Command)
                hit = it->second;
        if (hit) {
            act(*hit, window);
            break;
        }
    }
    giveKeyboardBack(window);
    return true;
}

bool ToolBar_Function::settleUnsavedChanges(const std::function<bool()>& save)
{
    UndoStack* undo = UndoStack::getSingletonPtr();
    if (!undo || !undo->hasUnsavedChanges())
        return true;
    os::MessageBoxRequest request;
    request.text = "项目有操作尚未保存，是否保存？";
    request.caption = "问题";
    request.buttons = os::MessageBoxButtons::YesNoCancel;
    request.icon = os::MessageBoxIcon::Question;
    switch (os::showMessageBox(request)) {
    case os::MessageBoxAnswer::No: return true;
    // Going on after a failed or cancelled save would drop the edits the user asked to keep.
    case os::MessageBoxAnswer::Yes: return save && save();
    default: return false;
    }
}

void ToolBar_Function::act(const Row& row, CEGUI::Window*)
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    GraphicsSystem* system = GraphicsSystem::getSingletonPtr();
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    auto open = [](GUI_Base* dialog) {
        if (dialog)
            dialog->setVisible(true);
    };
    auto settingsKind = [&](int kind) {
        if (main && main->customBuildInManager) {
            main->customBuildInManager->openKind(kind);
            main->customBuildInManager->setVisible(true);
        }
    };
    auto saveProject = [system] { return system && system->saveProject(); };
    switch (row.action) {
    case kKeyword: runKeyword(row.keyword); break;
    case kDialog:
        if (main)
            open(dialogOf(*main, row.value));
        break;
    case kSettingsKind: settingsKind(row.value); break;
    case kSettingsThenKeyword:
        settingsKind(row.value);
        runKeyword(row.keyword);
        break;
    case kNumbering:
        if (main && main->createNameID) {
            {
                MenuBusy busy(main->createNameID->updating);
                main->createNameID->memberKind = row.value;
            }
            main->createNameID->setVisible(true);
        }
        break;
    case kArmMode:
        if (main)
            main->setInteractionMode(uint32_t(row.value));
        break;
    case kZoomFit:
        if (main)
            main->zoomExtents();
        break;
    case kStandardView:
        if (main) {
            switch (row.value) {
            case 0: main->viewTop(); break;
            case 1: main->viewFront(); break;
            case 2: main->viewBack(); break;
            case 3: main->viewLeft(); break;
            default: main->viewRight(); break;
            }
        }
        break;
    case kIsoView:
        if (RenderPackage* package = main ? main->currentPackage() : nullptr; package && package->camera) {
            const GUI_Main::ZoomBox bounds = main->getZoomBounds();
            const VORN::Quaternion turns[] = {isoViewYawMinus45(), isoViewYawPlus45(), isoViewYawMinus135(),
                                              isoViewYawPlus135()};
            package->camera->setOrientation(VORN::Quaternion::IDENTITY * turns[row.value & 3]);
            package->zoomToBox(VORN::Aabb(bounds.centre, bounds.halfSize));
        }
        break;
    case kLockSelected:
        if (main)
            main->lockSelectedMembers();
        break;
    case kUnlockAll:
        if (FloorLayer* floor = objects ? shownFloorLayer(*objects) : nullptr) {
            UndoBase* group = nullptr;
            floor->setMembersLocked(false, group, true);
        }
        break;
    case kNewProject:
        if (!settleUnsavedChanges(saveProject))
            break;
        if (system) {
            system->pendingAction = 14;
            system->pendingFlag = true;
        }
        if (main)
            main->switchPhase(0);
        break;
    case kOpenProject:
        if (settleUnsavedChanges(saveProject) && system)
            system->openProjectDialog();
        break;
    case kSave:
        if (system)
            system->saveProject();
        break;
    case kSaveAs:
        if (system)
            system->saveProjectAs();
        break;
    case kLayoutKind:
        if (main && main->layoutManager) {
            main->layoutManager->currentKind = row.value;
            if (system)
                main->layoutManager->savedViewState = std::make_unique<ViewState>(system->saveViewState());
        }
        if (main)
            main->switchPhase(3);
        break;
    case kReferenceManager:
        if (main) {
            std::vector<std::shared_ptr<BaseObject>> held;
            if (objects)
                held = objects->currentBuilding().floors;
            // The manager's "退出" goes back to the phase the user came from.
            if (main->appointReference && system && system->workPhase != 5)
                main->appointReference->returnPhase = system->workPhase;
            main->switchPhase(5);
        }
        break;
    case kOverlapCheck:
        if (objects)
            objects->checkPanelOverlaps();
        break;
    case kNeighbourhood:
        if (objects)
            rebuildNeighbourhood(*objects);
        break;
    case kPlaneDesign:
        if (objects)
            objects->rebuildScene(4);
        if (main)
            open(main->planeDesignTables.get());
        break;
    case kCommunicate: {
        os::MessageBoxRequest request;
        request.text = "欢迎加入用户技术交流群，群号请向软件供应商索取。";
        request.caption = "技术交流群";
        request.icon = os::MessageBoxIcon::Information;
        os::showMessageBox(request);
        break;
    }
    case kHelpPage: {
        const std::string address = helpAddress();
        // Only a web address goes to the browser: the setting is outside input.
        if (!os::isOpenableUrl(address) || !os::openUrl(address))
            consolePrint("帮助网址无效：" + address, kConsoleError);
        break;
    }
    case kAbout: {
        char version[64];
        std::snprintf(version, sizeof version, "V.%.2f_%d", 2.6, 1);
        os::MessageBoxRequest request;
        request.text = std::string("装配式深化设计软件\n") + version;
        request.caption = "关于";
        request.icon = os::MessageBoxIcon::Information;
        os::showMessageBox(request);
        break;
    }
    case kThumbnail:
        if (main)
            main->registerThumbnailHandler();
        break;
    case kTutorial:
        if (main && main->tutorialManager) {
            main->tutorialManager->openedFromMenu = true;
            main->tutorialManager->setActive(true);
            main->tutorialManager->setVisible(true);
            main->tutorialManager->updateSteps();
        }
        break;
    case kAutoVerify:
        if (system)
            system->startAutoVerify();
        break;
    case kBeamRebuild:
        if (main) {
            const SelectionSet copy = main->selection;
            for (const auto& object : copy.objects)
                if (auto* beam = dynamic_cast<Beam2*>(object.get()); beam && beam->getTypeFlag() == 0x200) {
                    UndoBase* group = nullptr;
                    BeamChangeFlags all;
                    all.fill(0xFF);
                    beam->applySettingChanges(group, all);
                }
        }
        break;
    case kAutoLiftOrder:
        if (objects)
            orderShownFloorBeams(*objects);
        break;
    case kStartParmTab:
        if (objects)
            objects->rebuildScene(0);
        break;
    case kReverseModels:
        // The processor the first floor of the structural building holds; without it nothing.
        if (objects && !objects->buildings.empty() && !objects->buildings.front()->floors.empty())
            if (auto* floor = dynamic_cast<FloorLayer*>(objects->buildings.front()->floors.front().get());
                floor && floor->slabDrawingProcessor) {
                if (row.value == 0)
                    floor->slabDrawingProcessor->generateReverseModels();
                else
                    floor->slabDrawingProcessor->commitReverseModels();
            }
        break;
    default: break;
    }
}

bool ToolBar_Function::onShowToggle(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    MenuBusy busy(updating);
    CEGUI::Window* window = menuEventWindow(args);
    if (!window)
        return true;
    const bool s = isToggleSelected(window);
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    GUI_Main* main = GUI_Main::getSingletonPtr();
    auto is = [&](const char* path) { return control(path) == window; };
    if (is("SharedWin_0/CheckboxLockHide")) {
        runKeyword("ViewSwitchHide");
        setToggle("SharedWin_0/CheckboxLockHide", objects && (objects->viewFlags & 0x1) == 0);
    } else if (is("SharedWin_0/CheckboxShowAll")) {
        runKeyword("ViewSwitchDetail");
        setToggle("SharedWin_0/CheckboxShowAll", objects && objects->currentFloor == -1);
    } else if (is("SharedWin_0/ReferencePicture")) {
        runKeyword("ViewSwitchRef");
        setToggle("SharedWin_0/ReferencePicture", objects && (objects->viewFlags & 0x4) != 0);
    } else if (is("SharedWin_0/CheckboxShowCollide")) {
        if (objects) {
            if (s) {
                objects->refreshClashMarks();
            } else if (objects->clashMarkRenderable) {
                objects->clashMarkRenderable->setVisible(false);
                raiseRedraw();
            }
        }
    } else if (is("SharedWin_1/CheckboxShowHighlight")) {
        if (objects) {
            objects->viewFlags = s ? objects->viewFlags | 0x8 : objects->viewFlags & ~uint64_t(0x8);
            raiseRedraw();
        }
        if (main) {
            const SelectionSet copy = main->selection;
            for (const auto& object : copy.objects)
                if (object) {
                    object->setHighlighted(false);
                    object->setHighlighted(true);
                }
        }
    } else if (is("SharedWin_1/CheckboxShowMouseOn")) {
        if (objects) {
            objects->viewFlags = s ? objects->viewFlags | 0x2 : objects->viewFlags & ~uint64_t(0x2);
            raiseRedraw();
        }
        if (main)
            main->clearHover();
    } else if (is("SharedWin_0/CheckboxOriginalColor")) {
        if (ownColourSwitch() != s) {
            ownColourSwitch() = s;
            raiseRedraw();
        }
    } else if (objects) {
        for (const char* page : {"stair", "wall", "beam", "column"}) {
            if (!pageVisible(page))
                continue;
            const size_t length = std::char_traits<char>::length(page);
            const auto range = rows_.equal_range(window);
            bool done = false;
            for (auto it = range.first; it != range.second; ++it) {
                const Row& row = *it->second;
                if (row.action != kShowBit || std::string(row.path).compare(0, length + 1, std::string(page) + "/") != 0)
                    continue;
                const uint64_t bit = uint64_t(1) << row.value;
                objects->viewFlags = s ? objects->viewFlags | bit : objects->viewFlags & ~bit;
                raiseRedraw();
                done = true;
            }
            if (done)
                break;
        }
    }
    giveKeyboardBack(window);
    return true;
}

bool ToolBar_Function::onViewToggle(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    MenuBusy busy(updating);
    CEGUI::Window* window = menuEventWindow(args);
    if (!window)
        return true;
    const bool s = isToggleSelected(window);
    GUI_Main* main = GUI_Main::getSingletonPtr();
    RenderPackage* package = main ? main->currentPackage() : nullptr;
    auto is = [&](const char* path) { return control(path) == window; };
    if (package && (pageVisible("view") || pageVisible("common"))) {
        int32_t& word = package->displayFlags;
        auto step = [&](int32_t set, int32_t clear) {
            word = (word | set) & ~clear;
            raiseRedraw();
        };
        if (is("view/wireframe")) {
            if (s) {
                step(0x2, 0);
                step(0, 0x1);
                step(0, 0x4);
            }
        } else if (is("view/model") || is("common/model")) {
            if (s) {
                step(0x2, 0);
                step(0x1, 0x4);
            }
            setToggle("view/model", s);
            setToggle("common/model", s);
        } else if (is("view/perspective") || is("common/perspective")) {
            if (s) {
                step(0x2, 0);
                step(0x4, 0x1);
            }
            setToggle("view/perspective", s);
            setToggle("common/perspective", s);
        }
        if (main->sideBar)
            main->sideBar->refresh();
    }
    if (s && pageVisible("function")) {
        ObjectManager* objects = ObjectManager::getSingletonPtr();
        const auto range = rows_.equal_range(window);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second->action == kPhaseToggle && objects)
                objects->rebuildScene(it->second->value);
    }
    giveKeyboardBack(window);
    return true;
}

bool ToolBar_Function::onBackgroundColourAccepted(const CEGUI::EventArgs& args)
{
    auto* box = dynamic_cast<CEGUI::Combobox*>(menuEventWindow(args));
    if (!box || updating)
        return true;
    CEGUI::ListboxItem* item = box->getSelectedItem();
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (item && main)
        main->setBackgroundColourIndex(int(item->getID()));
    if (ObjectManager* objects = ObjectManager::getSingletonPtr())
        if (objects->referenceGraphs[0])
            objects->referenceGraphs[0]->refreshDisplay();
    giveKeyboardBack(box);
    return true;
}

bool ToolBar_Function::orderShownFloorBeams(ObjectManager& objects)
{
    BaseObject* floor = objects.currentBuilding().shownFloor();
    if (!floor)
        return false;
    BeamInstallOrder::compute(*floor, true);
    return true;
}

void ToolBar_Function::rebuildNeighbourhood(ObjectManager& objects)
{
    BuildingRecord& building = objects.currentBuilding();
    float widest = 0.0f;
    for (const auto& floor : building.floors)
        if (floor)
            for (const auto& beam : floor->childrenOfType<Beam2>())
                widest = std::max(widest, beam->width);
    if (widest != 0.0f) {
        consolePrint("周边关系重建完成，最大梁宽修正为 " + std::to_string(std::lround(widest * 1000.0f)), kConsoleHint);
        building.beamPairWidth = std::max(std::min(widest, 1.0f), 0.05f);
    }
    for (const auto& floor : building.floors)
        if (floor)
            for (const auto& plate : floor->childrenOfType<Plate>())
                plate->findSupportWidths();
}

}  // namespace zel
