// The main window's composition: construction of its windows, bars and dialogs, destruction,
// reset, release of model references, showing and hiding, undo and erase notifications.
#include "ui/GUI_Main.h"

#include <CEGUI/CEGUI.h>
#include <SDL2/SDL_video.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "app/GraphicsSystem.h"
#include "command/CommandManager.h"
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
#include "foundation/LogBase.h"
#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "model/CollisionManager3.h"
#include "model/ControlPoint2D.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "render/RenderManager.h"
#include "ui/CeguiText.h"
#include "ui/GUI_AutoCalWKType.h"
#include "ui/GUI_Console.h"
#include "ui/GUI_LayerManager.h"
#include "ui/GUI_PopupMenu.h"
#include "ui/GUI_Search.h"
#include "ui/GUI_SelectionProperty.h"
#include "ui/GUI_Speciality.h"
#include "ui/GUI_WinBreakPop.h"
#include "ui/GUI_WinLayersPop.h"
#include "ui/GUI_keyTips.h"
#include "ui/GUI_keyTips_rules.h"
#include "ui/LazyDialogPlace.h"
#include "ui/SideBarManager.h"
#include "ui/TabSystem.h"
#include "ui/ToolBarManager.h"
#include "ui/ToolBar_CableBoxReset.h"
#include "ui/ToolBar_Function.h"
#include "ui/Toolbar_FormatBrush.h"
#include "ui/Toolbar_Plate.h"
#include "ui/TreeView_Container.h"
#include "vorn/cegui/GuiSystem.h"

namespace zel {

namespace {

constexpr const char* kLayoutFile = "main_ui_v2.layout";
constexpr float kSideBarWidth = 32.0f;  // the side bar's width in its layout
constexpr const char* kCompatibilityText = "运行于兼容模式，可能是因为集成显卡，或显卡型号不受支持";

// The program-wide pointer to the popup menu the main window made.
std::unique_ptr<GUI_PopupMenu>& popupMenu()
{
    static std::unique_ptr<GUI_PopupMenu> menu;
    return menu;
}

// Whether the main window is shown (program-wide).
bool& mainWindowShown()
{
    static bool shown = false;
    return shown;
}

// The program's first show of the main window maximises it once.
bool& firstShowOfRun()
{
    static bool first = true;
    return first;
}

CEGUI::URect pixels(float x, float y, float w, float h)
{
    return CEGUI::URect(CEGUI::UDim(0, x), CEGUI::UDim(0, y), CEGUI::UDim(0, x + w), CEGUI::UDim(0, y + h));
}

void makePassive(CEGUI::Window* window)
{
    window->setMousePassThroughEnabled(true);
    window->setRiseOnClickEnabled(false);
    window->setZOrderingEnabled(false);
}

// The four work areas of the layout, or plain windows of the same names when it cannot be read
// (an installation without the layout still shows the view and the console).
CEGUI::Window* loadAreas(CEGUI::Window*& up, CEGUI::Window*& down, CEGUI::Window*& left, CEGUI::Window*& right)
{
    CEGUI::WindowManager& manager = CEGUI::WindowManager::getSingleton();
    CEGUI::Window* layout = nullptr;
    try {
        layout = manager.loadLayoutFromFile(kLayoutFile);
    } catch (const CEGUI::Exception&) {
        layout = nullptr;
    }
    auto take = [&](const char* name) -> CEGUI::Window* {
        CEGUI::Window* area = nullptr;
        if (layout && layout->isChild(name)) {
            area = layout->getChild(name);
            layout->removeChild(area);
        } else {
            area = manager.createWindow("DefaultWindow", name);
        }
        area->setRiseOnClickEnabled(false);
        area->setAlwaysOnTop(true);
        return area;
    };
    up = take("uiarea_up");
    down = take("uiarea_down");
    left = take("uiarea_left");
    right = take("uiarea_right");
    if (!layout) {
        down->setVerticalAlignment(CEGUI::VA_BOTTOM);
        right->setHorizontalAlignment(CEGUI::HA_RIGHT);
        up->setArea(pixels(0, 0, 1280, 0));
    }
    if (!down->isChild("consol_root")) {
        CEGUI::Window* consoleRoot = manager.createWindow("DefaultWindow", "consol_root");
        consoleRoot->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
        down->addChild(consoleRoot);
    }
    if (layout)
        manager.destroyWindow(layout);
    return down->getChild("consol_root");
}

}  // namespace

bool GUI_Main::compatibilityMode = false;
int64_t GUI_Main::counterAtLastSave = 0;

GUI_Main::GUI_Main(CEGUI::Window* parent, GUI_Console* console) : console_(console)
{
    // Undo and redo reach the registered panels through this window (marks, lists, trees).
    if (UndoStack* stack = UndoStack::getSingletonPtr(); stack && !stack->listener)
        stack->listener = this;
    // 1. Tree views pooled under an earlier GUI belong to its window manager.
    TreeView_Container::releaseWindowPools();
    CEGUI::WindowManager& manager = CEGUI::WindowManager::getSingleton();

    // 2. The popup menu.
    popupMenu() = std::make_unique<GUI_PopupMenu>();

    // 3, 4. The root window over the whole main window.
    CEGUI::Window* root = manager.createWindow("DefaultWindow", "");
    root->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
    root->setMousePassThroughEnabled(true);
    root->setAlwaysOnTop(false);
    root->setRiseOnClickEnabled(false);
    root->setZOrderingEnabled(false);
    setRootWindow(root);
    root->subscribeEvent(CEGUI::Window::EventCharacterKey, CEGUI::Event::Subscriber(&GUI_Main::onCharacterKey, this));
    root->subscribeEvent(CEGUI::String("SemanticEvent"), CEGUI::Event::Subscriber(&GUI_Main::onRootSemantic, this));
    if (parent) {
        parent->addChild(root);
        root->moveToBack();
    }

    // 5. The four work areas.
    CEGUI::Window* consoleRoot = loadAreas(areaUp, areaDown, areaLeft, areaRight);
    for (CEGUI::Window* area : {areaUp, areaDown, areaLeft, areaRight})
        root->addChild(area);
    areaLeft->setVisible(false);

    // 6. The view areas and the selection rectangle.
    for (CEGUI::Window*& area : viewArea) {
        area = manager.createWindow("DefaultWindow", "");
        area->subscribeEvent(CEGUI::Window::EventMouseEntersArea, CEGUI::Event::Subscriber(&GUI_Main::onAreaHover, this));
        area->subscribeEvent(CEGUI::Window::EventMouseLeavesArea, CEGUI::Event::Subscriber(&GUI_Main::onAreaHover, this));
    }
    selectionRectangle = manager.createWindow("centre/Static", "");
    selectionRectangle->setMinSize(CEGUI::USize(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    selectionRectangle->setProperty("BackgroundColours", "4F00FF00");
    selectionRectangle->setAlpha(0.4f);
    selectionRectangle->setMousePassThroughEnabled(true);
    selectionRectangle->setVisible(false);

    // 7. The main viewport, whose package is the first the render manager made.
    root->addChild(viewArea[0]);
    viewArea[0]->moveToBack();
    viewports.emplace_back();
    makeViewport(viewports.back(), viewArea[0]);
    setCurrentViewport(0);
    ViewPortStruct& main = viewports.front();
    main.imageWindow->setRiseOnClickEnabled(false);
    if (main.package)
        main.package->visibilityMask = 0xEFFFFFFFu;

    // 8. The frame-rate label and the view overlay on the main viewport.
    fpsLabel = manager.createWindow("centre/LabelBlack", "FPS");
    fpsLabel->setArea(pixels(10, 5, 300, 50));
    makePassive(fpsLabel);
    fpsLabel->deactivate();
    main.imageWindow->addChild(fpsLabel);
    viewOverlay = manager.createWindow("DefaultWindow", "");
    viewOverlay->setArea(pixels(0, 0, 300, 300));
    viewOverlay->setMaxSize(CEGUI::USize(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    makePassive(viewOverlay);
    viewOverlay->deactivate();
    viewOverlay->setVisible(false);
    main.imageWindow->addChild(viewOverlay);

    // 9. The side bar.
    sideBar = new SideBarManager();
    sideBar->build(viewArea[0]);
    sideBar->layoutButtons();

    // 10. The tool bar pages.
    toolBarManager = new ToolBarManager();
    toolBarManager->loadPages();
    toolBarManager->buildTabs();
    toolBarManager->attachHost(areaUp);
    toolBarManager->relayout(nullptr);
    registeredPanels.push_back(toolBarManager);

    // 11. The bars, in the upper area with the pages.
    mainMenu = new ToolBar_Function();
    mainMenu->attach(areaUp, nullptr);
    mainMenu->setVisible(true);
    formatBrushBar = new Toolbar_FormatBrush();
    formatBrushBar->attach(areaUp, nullptr);
    formatBrushBar->setVisible(true);
    registeredPanels.push_back(formatBrushBar);
    plateBar = new Toolbar_Plate();
    plateBar->attach(areaUp, nullptr);
    plateBar->setVisible(true);
    registeredPanels.push_back(plateBar);
    // The bar binds the reset button itself (one subscription) and disables it.
    cableBoxResetBar = new ToolBar_CableBoxReset(toolBarManager->findWindow("plate/cablebox_reset"));
    cableBoxResetBar->attach(areaUp, nullptr);
    cableBoxResetBar->setVisible(true);
    registeredPanels.push_back(cableBoxResetBar);

    // 12. The console in its strip.
    if (console_)
        console_->attach(consoleRoot, nullptr);

    // 13. The dialogs: docked, made children and registered as each needs.
    auto make = [this](auto& field, CEGUI::Window* dock, bool child, bool registered) {
        using T = typename std::remove_reference_t<decltype(field)>::element_type;
        field = std::make_unique<T>();
        if (dock)
            field->attach(dock, this);
        else if (child && std::find(children_.begin(), children_.end(), field.get()) == children_.end())
            children_.push_back(field.get());
        if (registered)
            registeredPanels.push_back(field.get());
    };
    // A member panel built on first use joins the selection-properties column as the column
    // placed the member panels it did not show.
    auto placedMember = [this](auto& field) {
        using T = typename std::remove_reference_t<decltype(field)>::element_type;
        field.setFactory([this] {
            auto panel = std::make_unique<T>();
            if (selectionProperty)
                selectionProperty->placeMemberPanel(panel.get());
            return panel;
        });
    };
    // A dialog built on first use: its places in the lists are held for it now.
    auto makeLater = [this](auto& field, bool child, bool registered) {
        using T = typename std::remove_reference_t<decltype(field)>::element_type;
        field.setFactory([] { return std::make_unique<T>(); });
        if (!child && !registered)
            return;
        auto* lazy = &field;
        auto built = [lazy]() -> GUI_Base* { return lazy->built(); };
        GUI_Base* place = lazyPlaces_.emplace_back(std::make_unique<LazyDialogPlace>(built)).get();
        if (child)
            children_.push_back(place);
        if (registered)
            registeredPanels.push_back(place);
    };
    make(tutorialManager, nullptr, false, false);
    make(exportDialog, nullptr, false, true);
    exportDialog->loadExportParameters();
    make(statistics, nullptr, true, false);
    make(draftManage, nullptr, true, false);
    // The statistics dialog hands its grouping settings to the drawing management list.
    statistics->draftManage = draftManage.get();
    make(layerSetting, areaRight, true, true);
    make(modelSetting, areaRight, true, true);
    make(platePointProperty, nullptr, false, true);
    make(rebarAttribute, nullptr, false, true);
    make(rebarAttributeInfo, nullptr, false, true);
    make(rebarAvoid, nullptr, false, true);
    make(layoutManager, areaRight, true, true);
    if (CEGUI::Window* strip = layoutManager->stripWindow()) {
        strip->setArea(pixels(0, 0, 800, 50));
        strip->setHorizontalAlignment(CEGUI::HA_CENTRE);
        makePassive(strip);
        strip->deactivate();
        main.imageWindow->addChild(strip);
    }
    make(appointReference, areaRight, true, true);
    makeLater(exportNubra, false, true);
    makeLater(plateSettings, true, false);
    placedMember(plateSettings);
    makeLater(liftPos, true, false);
    buildingList = std::make_unique<GUI_BuildingList>();
    if (CEGUI::Window* old = buildingList->rootWindow()) {
        buildingList->setRootWindow(nullptr);
        manager.destroyWindow(old);
    }
    buildingList->setRootWindow(manager.createWindow("DefaultWindow", ""));
    buildingList->buildContents();
    buildingList->attach(areaLeft, this);
    registeredPanels.push_back(buildingList.get());
    make(setPrefab, areaLeft, true, true);
    make(speciality, nullptr, false, true);
    make(conflict, areaLeft, true, true);
    make(selectionProperty, areaRight, true, true);
    make(holeProperty, nullptr, false, true);
    make(stiffenerEdit, nullptr, false, true);
    make(prefebProperty, nullptr, false, true);
    makeLater(planeDesignTables, false, true);
    // Saving and opening a project hand the rate calculators' choices over, building the dialog
    // first when need be; the dialog, once built, installs its own hooks in their place (these
    // read nothing of themselves after the build, which replaces them).
    if (ObjectManager* objects = ObjectManager::getSingletonPtr()) {
        objects->collectRateCalculatorRecords = [] {
            if (GUI_Main* main = GUI_Main::getSingletonPtr())
                if (GUI_PlaneDesignTables* tables = main->planeDesignTables.get())
                    tables->storeRecords();
        };
        objects->applyRateCalculatorRecords = [] {
            if (GUI_Main* main = GUI_Main::getSingletonPtr())
                if (GUI_PlaneDesignTables* tables = main->planeDesignTables.get())
                    tables->applyRecords();
        };
    }
    make(roomType, nullptr, false, true);
    make(partitionType, nullptr, false, true);
    make(retainingOrnamentType, nullptr, false, true);
    make(partitionOrnamentType, nullptr, false, true);
    make(beamHeight, nullptr, false, true);
    makeLater(beamSetting, true, false);
    placedMember(beamSetting);
    makeLater(structReinforcement, false, true);
    make(search, nullptr, true, true);
    make(updateInfo, nullptr, true, true);
    makeLater(createNameID, false, true);
    makeLater(columnSetting, false, true);
    placedMember(columnSetting);
    make(layerManager, nullptr, true, false);
    projectFile = std::make_unique<GUI_ProjectFile>();
    projectFile->attach(main.imageWindow, nullptr);
    registeredPanels.push_back(projectFile.get());
    make(conflictListManager, nullptr, true, false);
    // The clash list panel's distance edits show in the avoidance dialog too.
    conflictListManager->showInAvoidDialog = [this](int millimetres) {
        if (rebarAvoid)
            rebarAvoid->showAvoidDistance(millimetres);
    };
    make(subWallSettingManager, nullptr, false, true);
    make(autoSaveSet, nullptr, true, true);
    autoSaveSet->bindPolicy({&alwaysAutoSave, &autoSaveInterval, &autoSaveThreshold});
    makeLater(stairSetting, true, false);
    placedMember(stairSetting);
    makeLater(wallSetting, true, false);
    // A layout without one of the panel's windows leaves the program without the panel, not
    // without its main window.
    wallSetting.setFactory([this]() -> std::unique_ptr<GUI_WallSetting> {
        std::unique_ptr<GUI_WallSetting> panel;
        try {
            panel = std::make_unique<GUI_WallSetting>();
        } catch (const std::exception& error) {
            consolePrint(std::string("墙设置面板无法建立：") + error.what(), kConsoleError);
            return nullptr;
        }
        if (selectionProperty)
            selectionProperty->placeMemberPanel(panel.get());
        return panel;
    });
    makeLater(customBuildInManager, true, true);
    make(createStair, nullptr, true, true);
    make(merge, nullptr, true, true);
    make(bendRebar, nullptr, true, true);
    make(keyTips, nullptr, false, false);
    makeLater(keyTipsRules, false, false);
    makeLater(liftVerify, false, false);
    makeLater(parmtabPhase, false, false);
    makeLater(gfcImport, false, false);
    makeLater(winLayersPop, false, false);
    makeLater(winBreakPop, false, false);
    makeLater(customRebar, false, false);
    makeLater(autoCalWKType, false, false);
    make(wallSplit, nullptr, false, true);
    makeLater(animationController, false, false);
    registeredPanels.push_back(draftManage.get());

    // 14. Cursor images and the compatibility notice.
    CEGUI::ImageManager& images = CEGUI::ImageManager::getSingleton();
    const char* cursorNames[] = {"Icon/alt_pressed",    "Icon/ctrl_pressed",   "toolbar/format",
                                 "Icon/mouseIcon_zoom", "Icon/mouseIcon_pan", "Icon/mouseIcon_rotate"};
    for (size_t i = 0; i < cursorImages_.size(); ++i)
        cursorImages_[i] = images.isDefined(cursorNames[i]) ? &images.get(cursorNames[i]) : nullptr;
    compatibilityNotice = manager.createWindow("centre/Label", "");
    compatibilityNotice->setProperty("HorzFormatting", "RightAligned");
    compatibilityNotice->setProperty("NormalTextColour", "FF800000");
    // Left of the side bar's column of view buttons, which runs down the view's right edge to
    // its bottom: under it the notice's end would lie below the last button.
    compatibilityNotice->setArea(pixels(-5 - kSideBarWidth, -5, 395, 20));
    compatibilityNotice->setHorizontalAlignment(CEGUI::HA_RIGHT);
    compatibilityNotice->setVerticalAlignment(CEGUI::VA_BOTTOM);
    compatibilityNotice->setText(utf8(kCompatibilityText));
    compatibilityNotice->setMousePassThroughEnabled(true);
    compatibilityNotice->setAlwaysOnTop(true);
    compatibilityNotice->setVisible(compatibilityMode);
    noticeShown_ = compatibilityMode;
    viewArea[0]->addChild(compatibilityNotice);

    // The work areas start laid out for the GUI's display size.
    layoutAreas();
    layoutViewports();
    setVisible(false);
}

GUI_Main::~GUI_Main()
{
    if (UndoStack* stack = UndoStack::getSingletonPtr(); stack && stack->listener == this)
        stack->listener = nullptr;
    releaseModelReferences();
    popupMenu().reset();
    delete sideBar;
    sideBar = nullptr;
    delete toolBarManager;
    toolBarManager = nullptr;
    delete mainMenu;
    mainMenu = nullptr;
    delete formatBrushBar;
    formatBrushBar = nullptr;
    delete plateBar;
    plateBar = nullptr;
    delete cableBoxResetBar;
    cableBoxResetBar = nullptr;
    TreeView_Container::releaseWindowPools();
    registeredPanels.clear();
    children_.clear();
    lazyPlaces_.clear();

    // The dialogs go last to first; each takes its own windows with it.
    animationController.reset();
    wallSplit.reset();
    autoCalWKType.reset();
    customRebar.reset();
    winBreakPop.reset();
    winLayersPop.reset();
    gfcImport.reset();
    tutorialManager.reset();
    parmtabPhase.reset();
    liftVerify.reset();
    keyTipsRules.reset();
    keyTips.reset();
    bendRebar.reset();
    merge.reset();
    createStair.reset();
    customBuildInManager.reset();
    exportDialog.reset();
    wallSetting.reset();
    stairSetting.reset();
    updateInfo.reset();
    projectFile.reset();
    layerManager.reset();
    createNameID.reset();
    beamHeight.reset();
    retainingOrnamentType.reset();
    partitionOrnamentType.reset();
    partitionType.reset();
    roomType.reset();
    search.reset();
    autoSaveSet.reset();
    subWallSettingManager.reset();
    conflictListManager.reset();
    columnSetting.reset();
    structReinforcement.reset();
    beamSetting.reset();
    exportNubra.reset();
    // The dialog takes its hooks with it; unbuilt, the hooks that stood in for it go the same way.
    if (!planeDesignTables.built())
        if (ObjectManager* objects = ObjectManager::getSingletonPtr()) {
            objects->collectRateCalculatorRecords = nullptr;
            objects->applyRateCalculatorRecords = nullptr;
        }
    planeDesignTables.reset();
    prefebProperty.reset();
    appointReference.reset();
    stiffenerEdit.reset();
    holeProperty.reset();
    rebarAvoid.reset();
    rebarAttributeInfo.reset();
    rebarAttribute.reset();
    layoutManager.reset();
    platePointProperty.reset();
    selectionProperty.reset();
    conflict.reset();
    speciality.reset();
    setPrefab.reset();
    buildingList.reset();
    modelSetting.reset();
    liftPos.reset();
    plateSettings.reset();
    layerSetting.reset();
    draftManage.reset();
    statistics.reset();
    // The tables of the dialogs have given their windows back: the free lists go before CEGUI.
    TabSystem::releaseWindowPools();

    // The viewports: images and packages go with the window. A project change may have deleted
    // the packages already (with the rest of the old scene): only those still listed are ours.
    RenderManager* render = RenderManager::getSingletonPtr();
    for (ViewPortStruct& viewport : viewports) {
        const bool listed = render && std::find(render->packages.begin(), render->packages.end(), viewport.package) !=
                                          render->packages.end();
        if (GraphicsSystem* system = GraphicsSystem::getSingletonPtr())
            if (system->viewPackage == viewport.package)
                system->viewPackage = nullptr;
        if (listed) {
            std::erase(viewport.package->listeners, static_cast<RenderListenre*>(&viewport));
            delete viewport.package;
        }
        viewport.package = nullptr;
        if (VORN::GuiSystem* gui = VORN::GuiSystem::getSingletonPtr())
            gui->removeEngineTexture(viewport.imageName);
    }
    if (console_)
        console_->attach(nullptr, nullptr);
    if (CEGUI::Window* root = rootWindow()) {
        setRootWindow(nullptr);
        if (CEGUI::Window* parent = root->getParent())
            parent->removeChild(root);
        CEGUI::WindowManager::getSingleton().destroyWindow(root);
    }
    if (viewArea[1] && !viewArea[1]->getParent())
        CEGUI::WindowManager::getSingleton().destroyWindow(viewArea[1]);
    if (selectionRectangle && !selectionRectangle->getParent())
        CEGUI::WindowManager::getSingleton().destroyWindow(selectionRectangle);
    mainWindowShown() = false;
}

std::vector<GUI_Base*> GUI_Main::distinctPanels() const
{
    std::vector<GUI_Base*> panels;
    for (const auto* list : {&registeredPanels, &children_})
        for (GUI_Base* panel : *list)
            if (panel && panel != this && std::find(panels.begin(), panels.end(), panel) == panels.end())
                panels.push_back(panel);
    return panels;
}

bool GUI_Main::commandActive() const
{
    if (commandBusy)
        return commandBusy();
    CommandManager* commands = CommandManager::getSingletonPtr();
    return commands && commands->hasActiveCommand();
}

void GUI_Main::leaveInteraction()
{
    if (selectionRectangle)
        selectionRectangle->setVisible(false);
    CollisionManager3* collisions = CollisionManager3::getSingletonPtr();
    if (collisions)
        collisions->clearHighlights();
    isolationLocked = false;
    if (CommandManager* commands = CommandManager::getSingletonPtr())
        commands->busy = false;
    previousMode = mode;
    clearHover();
    mode = 0;
    if (collisions)
        collisions->resetCapture();
    updateMouseCursor();
}

void GUI_Main::beginPanelInteraction(uint32_t newMode)
{
    if (selectionRectangle)
        selectionRectangle->setVisible(false);
    CollisionManager3* collisions = CollisionManager3::getSingletonPtr();
    if (collisions) {
        collisions->clearHighlights();
        if (collisions->captureMarker)
            collisions->captureMarker->flags &= ~ControlPointItem::kVisible;
    }
    isolationLocked = false;
    if (CommandManager* commands = CommandManager::getSingletonPtr())
        commands->busy = false;
    previousMode = mode;
    clearHover();
    mode = newMode;
    if (collisions && newMode != kModePointInput)
        collisions->resetCapture();
    updateMouseCursor();
}

void GUI_Main::reset()
{
    autoSaveElapsed = 0;
    alwaysAutoSave = false;
    autoSaveInterval = 300;
    autoSaveThreshold = 30;
    loadAutoSavePolicy();
    setCurrentViewport(0);
    leaveInteraction();
    for (GUI_Base* panel : distinctPanels())
        panel->reset();
    forEachChild([](GUI_Base& child) { child.reset(); });
}

void GUI_Main::releaseModelReferences()
{
    TreeView_Container::s_instances.clear();
    forEachChild([](GUI_Base& child) { child.releaseModelReferences(); });
    const std::vector<GUI_Base*> panels = distinctPanels();
    for (GUI_Base* panel : panels)
        panel->reset();
    for (GUI_Base* panel : panels)
        panel->releaseModelReferences();
    clearSelection(nullptr, false, false);
    selection.clear();
    isolationStack.clear();
}

void GUI_Main::setVisible(bool show)
{
    visible_ = show;
    visible = show;
    CEGUI::Window* root = rootWindow();
    AppWindow* app = AppWindow::getSingletonPtr();
    if (show) {
        setDialogsHidden(false);
        const std::string index = getSettingValue(currentUserName(), "BackgroundCoulorIndex");
        if (!index.empty())
            setBackgroundColourIndex(std::atoi(index.c_str()));
        if (app && app->mainSdlWindow() && firstShowOfRun()) {
            SDL_Window* window = app->mainSdlWindow();
            if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED)) {
                SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
                SDL_MaximizeWindow(window);
            }
        }
        firstShowOfRun() = false;
        if (root) {
            root->setVisible(true);
            root->activate();
        }
        if (app) {
            auto addOnce = [](auto& list, auto* item) {
                if (std::find(list.begin(), list.end(), item) == list.end())
                    list.push_back(item);
            };
            addOnce(app->mainWindowEventListeners, static_cast<WindowEventListener*>(this));
            addOnce(app->mainKeyboardListeners, static_cast<KeyboardListener*>(this));
            addOnce(app->mainUserEventListeners, static_cast<UserEventListener*>(this));
            addOnce(app->mainMouseListeners, static_cast<MouseListener*>(this));
        }
        layoutWindow(0, 0);
        leaveInteraction();
        loadAutoSavePolicy();
    } else {
        if (root)
            root->setVisible(false);
        if (app) {
            std::erase(app->mainWindowEventListeners, static_cast<WindowEventListener*>(this));
            std::erase(app->mainKeyboardListeners, static_cast<KeyboardListener*>(this));
            std::erase(app->mainUserEventListeners, static_cast<UserEventListener*>(this));
            std::erase(app->mainMouseListeners, static_cast<MouseListener*>(this));
        }
    }
    mainWindowShown() = show;
}

void GUI_Main::showSearchPanel()
{
    if (!search)
        return;
    search->setVisible(true);
    if (CEGUI::Window* root = search->rootWindow())
        root->activate();
}

bool GUI_Main::searchPanelVisible() const { return search && search->visible; }

void GUI_Main::onUndoApplied(UndoBase* record)
{
    for (GUI_Base* panel : std::vector<GUI_Base*>(registeredPanels))
        panel->onUndoChanged(record);
}

void GUI_Main::onUndoListChanged()
{
    // Members drawn, erased or changed by a command each leave a record: the tree follows them
    // without the user's 刷新. The request only sets a flag; one rebuild follows on the next frame.
    if (GUI_BuildingList* list = buildingList.get())
        list->requestRefresh();
}

void GUI_Main::eraseSelection(void* argument)
{
    if (commandActive() || isSelectionEmpty(selection))
        return;
    // The panels file their own records (the speciality strip's held list) in an undo group
    // slot; the Delete key gives none, so the slot is this run's, and once the erase has pushed
    // its group the panels' records join it: one undo step brings back both.
    UndoBase* ownSlot = nullptr;
    auto** slot = argument ? static_cast<UndoBase**>(argument) : &ownSlot;
    UndoStack* stack = UndoStack::getSingletonPtr();
    const UndoBase* newestBefore = stack && !stack->activeRecords().empty() ? stack->activeRecords().back() : nullptr;
    const std::vector<GUI_Base*> panels = registeredPanels;
    for (GUI_Base* panel : panels)
        panel->onModelChanging(slot);
    if (runCommand)
        runCommand("erase");
    else if (CommandManager* commands = CommandManager::getSingletonPtr())
        commands->executeText("erase");
    if (!*slot && stack && !stack->activeRecords().empty() && stack->activeRecords().back() != newestBefore &&
        !stack->activeRecords().back()->isOpen())
        *slot = stack->activeRecords().back();
    for (GUI_Base* panel : panels)
        panel->onModelChanged(slot);
}

std::array<float, 4> GUI_Main::backgroundColourAt(int index)
{
    static const std::array<std::array<float, 4>, 3> table{
        {{1.0f, 1.0f, 1.0f, 1.0f}, {2.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}};
    return table[size_t(std::clamp(index, 0, 2))];
}

std::array<float, 4> GUI_Main::backgroundColour() { return backgroundColourAt(backgroundColourIndex()); }

void GUI_Main::clearHitList()
{
    if (hitList)
        hitList->clear();
}

}  // namespace zel
