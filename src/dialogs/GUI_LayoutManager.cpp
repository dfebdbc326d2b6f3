/*
 * Switches the main view between the 3D model and a flat drawing sheet, and owns the editors that
 * work on that sheet. The constructor builds the editors and gathers their canvases under one host
 * window. setVisible then puts the camera aside, hides the shown floor and shows the editor that
 * currentKind selects. Editors call back through loadReferenceDrawing, which fills frameDrawing
 * from a file and moves its items to the sheet layer. leaveSheetView restores the view and resets
 * currentKind, so a kind has to be chosen again before the next show.
 */
#include "dialogs/GUI_LayoutManager.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <filesystem>

#include "app/GraphicsSystem.h"
#include "dialogs/GUI_ContentsEdit.h"
#include "dialogs/GUI_LayoutBase.h"
#include "dialogs/LayoutEditorFactory.h"
#include "dxf/DXF_IO.h"
#include "foundation/FileDialogs.h"
#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "render/overlay/TextBatch.h"
#include "ui/CeguiText.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"
#include "vorn/core/Camera.h"
#include "vorn/core/Viewport.h"

namespace zel {

namespace {

// enterSheetView later reads the mask to save from the package, so that field has to change
// together with the viewports. Either viewport may be absent.
void applyMask(RenderPackage& package, uint32_t mask)
{
    package.visibilityMask = mask;
    if (package.mainViewport)
        package.mainViewport->setVisibilityMask(mask);
    if (package.accumViewport)
        package.accumViewport->setVisibilityMask(mask);
}

}  // namespace

GUI_LayoutManager::GUI_LayoutManager()
{
    CEGUI::WindowManager* manager = CEGUI::WindowManager::getSingletonPtr();
    // Without a window manager or layout the object stays without windows and editors, which is
    // why the other methods test these pointers before use.
    if (!manager)
        return;
    CEGUI::Window* root = loadLayoutTop(kLayout);
    if (!root)
        return;
    // getChild throws for an unknown name, so isChild is asked first.
    for (const char* name : {"ContentEdit", "PicFrameEdit"})
        if (root->isChild(name))
            manager->destroyWindow(root->getChild(name));
    // The rest of the file's windows are the editors' templates: not shown here.
    for (size_t i = 0; i < root->getChildCount(); ++i)
        root->getChildAtIdx(i)->setVisible(false);
    root->setVisible(false);
    setRootWindow(root);

    sheetHost = manager->createWindow("centre/StaticImage");
    sheetHost->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
    sheetHost->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    sheetHost->setHorizontalAlignment(CEGUI::HA_LEFT);
    sheetHost->setVerticalAlignment(CEGUI::VA_TOP);
    // Mouse input that the host does not handle goes on to its parent, and the overlay below
    // passes it on in the same way.
    sheetHost->setMouseInputPropagationEnabled(true);
    sheetHost->setProperty("BackgroundEnabled", "true");
    // Colours are AARRGGBB: alpha 55 is 85 of 255, so the view shows through at about two thirds,
    // while the frame's alpha 00 makes it invisible.
    sheetHost->setProperty("BackgroundColours", "55F0FFF0");
    sheetHost->setProperty("FrameColours", "00000000");
    sheetHost->setVisible(false);
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (main && main->viewOverlay) {
        main->viewOverlay->setMouseInputPropagationEnabled(true);
        main->viewOverlay->addChild(sheetHost);
    }

    // Gets no parent here; stripWindow hands it out for placing, and the destructor destroys it.
    hintLabel = manager->createWindow("centre/LabelBlack");
    hintLabel->setVisible(false);
    hintLabel->setText(utf8(kHint));

    // Makes an editor a child of this manager and moves its canvas from its old parent into
    // sheetHost. The listener link is what brings loadReferenceDrawing and leaveEditor calls here;
    // only editors derived from the container class receive it.
    const auto adopt = [&](GUI_Base& editor, CEGUI::Window* canvas) {
        editor.attach(rootWindow(), this);
        if (auto* container = dynamic_cast<GUI_ChangingSelectionProperty_Container*>(&editor))
            container->changingSelectionListener = this;
        if (canvas) {
            if (canvas->getParent())
                canvas->getParent()->removeChild(canvas);
            sheetHost->addChild(canvas);
        }
    };
    // Slab panel, beam, column, stair flight, wall.
    for (int kind : {0, 1, 2, 4, 3}) {
        // A kind for which the factory returns nothing is skipped and its member stays null.
        std::unique_ptr<GUI_LayoutBase> editor = makeSheetLayoutEditor(kind);
        if (!editor)
            continue;
        // Must come before adopt, which is given sheetCanvas as initialise leaves it.
        editor->initialise();
        adopt(*editor, editor->sheetCanvas);
        switch (kind) {
        case 0: slabPanelEditor = std::move(editor); break;
        case 1: beamEditor = std::move(editor); break;
        case 2: columnEditor = std::move(editor); break;
        case 3: wallEditor = std::move(editor); break;
        // Kind 4, the stair flight, lands here.
        default: stairEditor = std::move(editor); break;
        }
    }
    // The contents editor's template overlay goes into the host like the sheets.
    contentsEditor = makeContentsEditor();
    if (contentsEditor) {
        auto* contents = dynamic_cast<GUI_ContentsEdit*>(contentsEditor.get());
        adopt(*contentsEditor, contents ? contents->contentsOverlay : nullptr);
    }
}

GUI_LayoutManager::~GUI_LayoutManager()
{
    // The editors leave the manager's child list before it goes.
    contentsEditor.reset();
    wallEditor.reset();
    stairEditor.reset();
    columnEditor.reset();
    beamEditor.reset();
    slabPanelEditor.reset();
    savedViewState.reset();
    // The windows go after the editors: the canvases hang below sheetHost, and destroying a CEGUI
    // window by default destroys its children too. If the window manager is already gone, there is
    // nothing left to destroy.
    if (CEGUI::WindowManager* manager = CEGUI::WindowManager::getSingletonPtr()) {
        for (CEGUI::Window* window : {sheetHost, hintLabel})
            if (window)
                manager->destroyWindow(window);
        destroyDialogRoot(*this);
    }
}

// Entries are null for editors that were not built, so callers test each one. The position is not
// the member kind: index 3 is the stair flight (kind 4) and index 4 the wall (kind 3).
std::array<GUI_Base*, 6> GUI_LayoutManager::editorsInOrder() const
{
    return {slabPanelEditor.get(), beamEditor.get(), columnEditor.get(),
            stairEditor.get(),     wallEditor.get(), contentsEditor.get()};
}

GUI_LayoutBase* GUI_LayoutManager::editorOfKind(int kind) const
{
    switch (kind) {
    case 0: return slabPanelEditor.get();
    case 1: return beamEditor.get();
    case 2: return columnEditor.get();
    case 3: return wallEditor.get();
    case 4: return stairEditor.get();
    default: return nullptr;
    }
}

// The contents editor is no GUI_LayoutBase, so editorOfKind cannot return it. kNone falls through
// to null, and then no editor is shown.
GUI_Base* GUI_LayoutManager::editorOfCurrentKind() const
{
    if (currentKind == kContents)
        return contentsEditor.get();
    return editorOfKind(currentKind);
}

// ---- show and hide ---------------------------------------------------------------------------------

void GUI_LayoutManager::setVisible(bool show)
{
    // A call that arrives while an update is running is dropped whole.
    if (updating)
        return;
    restoreUpdatingFlag scope(updating);
    GUI_Main* main = GUI_Main::getSingletonPtr();
    // Runs only on the change from hidden to shown. A repeated show, as when another kind is
    // chosen, skips it and so keeps the saved interaction mode and floor, but still switches
    // editors below.
    if (show && !visible) {
        enterSheetView();
        if (main)
            savedInteractionMode = static_cast<int32_t>(main->mode);
        if (hintLabel)
            hintLabel->setVisible(true);
        if (ObjectManager* objects = ObjectManager::getSingletonPtr()) {
            BuildingRecord& building = objects->currentBuilding();
            // shownFloor gives a plain pointer, so the loop looks up the owning shared pointer.
            // hiddenFloor can then watch the floor without keeping it alive, and a floor deleted
            // meanwhile is simply not shown again.
            if (BaseObject* floor = building.shownFloor()) {
                for (const auto& f : building.floors)
                    if (f.get() == floor)
                        hiddenFloor = f;
                floor->setVisible(false);
            }
        }
    } else if (!show && visible) {
        leaveSheetView();
        if (main)
            main->setInteractionMode(static_cast<uint32_t>(savedInteractionMode));
        if (hintLabel)
            hintLabel->setVisible(false);
    }
    // Kept because the lines below change visible; the last branch needs the old state to act only
    // on a real hide.
    const bool wasVisible = visible;
    if (show) {
        // Only the chosen editor is shown (below), not every child.
        visible = true;
        if (rootWindow())
            rootWindow()->setVisible(true);
    } else {
        GUI_Base::setVisible(false);
    }
    if (sheetHost)
        sheetHost->setVisible(show);
    if (show) {
        // Drops the previous drawing on each show, also when the panel was already open, before
        // the chosen editor appears.
        forgetFrameDrawing();
        GUI_Base* chosen = editorOfCurrentKind();
        // The others first: hiding an editor drops the undo list that the chosen one takes.
        for (GUI_Base* editor : editorsInOrder())
            if (editor && editor != chosen)
                editor->setVisible(false);
        if (chosen) {
            chosen->setVisible(true);
            chosen->attach(rootWindow(), this);
        }
    } else if (wasVisible) {
        for (GUI_Base* editor : editorsInOrder())
            if (editor && editor->visible)
                editor->setVisible(false);
    }
}

void GUI_LayoutManager::forgetFrameDrawing()
{
    // Hidden before the lists are cleared: the items can live on in the cache, and once the lists
    // are empty frameDrawing no longer reaches them to hide them.
    frameDrawing.setVisible(false);
    frameDrawing.entityLayerMap.clear();
    frameDrawing.textLayerMap.clear();
    frameDrawing.entityLayers.clear();
    frameDrawing.textLayers.clear();
    frameDrawing.objectLists.clear();
    for (auto& list : frameDrawing.textCategories)
        list.clear();
    for (auto& list : frameDrawing.ranges)
        list.clear();
    frameDrawing.sourcePath.clear();
    frameDrawing.name.clear();
    // Released last, so the source drawing outlives the lists that refer to its items.
    shownSource.reset();
}

void GUI_LayoutManager::onUndoChanged(UndoBase* record)
{
    // While hidden, the panel passes no undo changes on to its editors.
    if (!isVisible())
        return;
    restoreUpdatingFlag scope(updating);
    forEachChild([record](GUI_Base& child) { child.onUndoChanged(record); });
}

void GUI_LayoutManager::onResized(uint32_t w, uint32_t h)
{
    if (!isVisible())
        return;
    restoreUpdatingFlag scope(updating);
    GUI_Base::onResized(w, h);
}

void GUI_LayoutManager::leaveMode()
{
    cancelDrags();
    GUI_Base::leaveMode();
}

void GUI_LayoutManager::cancelDrags()
{
    // Frame dragging belongs to GUI_LayoutBase, so only kinds 0 to 4 are visited and the contents
    // editor is left out.
    for (int kind = 0; kind <= 4; ++kind)
        if (GUI_LayoutBase* editor = editorOfKind(kind))
            editor->cancelFrameDrag();
}

// ---- sheet view -----------------------------------------------------------------------------------

void GUI_LayoutManager::enterSheetView()
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    RenderPackage* package = main ? main->currentPackage() : nullptr;
    if (!package)
        return;
    // Saved once per sheet view. loadFrameDrawing calls this again while the sheet is shown, and a
    // second save would replace the model's camera and mask with those of the sheet.
    if (!cameraSaved && package->camera) {
        savedCamera.position = package->camera->getPosition();
        savedCamera.orientation = package->camera->getOrientation();
        savedCamera.orthoHeight = package->camera->getOrthoWindowHeight();
        savedCamera.fieldOfView = package->camera->getFOVy().valueRadians();
        savedCamera.visibilityMask = package->visibilityMask;
    }
    // The sheet layer alone, without lights.
    applyMask(*package, kSheetLayerMask);
    main->showViewOverlay(true);
    cameraSaved = true;
}

bool GUI_LayoutManager::leaveSheetView()
{
    // Makes a second call harmless: the flag is cleared at once, so the view is restored once for
    // each time it was entered.
    if (!cameraSaved)
        return false;
    cameraSaved = false;
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (RenderPackage* package = main ? main->currentPackage() : nullptr) {
        if (package->camera) {
            package->camera->setPosition(savedCamera.position);
            package->camera->setOrientation(savedCamera.orientation);
            package->camera->setOrthoWindowHeight(savedCamera.orthoHeight);
            package->camera->setFOVy(VORN::Radian(savedCamera.fieldOfView));
        }
        applyMask(*package, savedCamera.visibilityMask);
    }
    if (main)
        main->showViewOverlay(false);
    requestRedraw();
    currentKind = kNone;
    // Only hidden here; its lists stay filled until forgetFrameDrawing runs, as it does at the
    // next show.
    frameDrawing.setVisible(false);
    // Leaving the phase by any road brings the floor back.
    if (const auto floor = hiddenFloor.lock(); floor && !floor->isRemoved())
        floor->setVisible(true);
    hiddenFloor.reset();
    return true;
}

// A null path asks the user for a file. The failure returns all come before forgetFrameDrawing, so
// a cancelled dialog or an unreadable file leaves the drawing on show untouched.
bool GUI_LayoutManager::loadFrameDrawing(const std::string* path, bool doubled)
{
    GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr();
    std::string chosen;
    if (path) {
        chosen = *path;
    } else {
        // The same question the reference drawing import asks, here so that the layout learns
        // the drawing's path.
        const std::string filter = std::string("*.DXF | *.DWG") + '\0' + "*.DXF;*.DWG" + '\0' + '\0';
        const std::string folder = getSettingValue(currentUserName(), "PathImportDXF");
        // The filter is a label and a pattern, each ended by a NUL, plus a closing NUL. The NULs
        // are added as characters because a literal turned into a string would stop at the first
        // one. With no remembered folder the dialog gets null.
        if (!showFileDialog(filter, chosen, false, folder.empty() ? nullptr : folder.c_str()) || chosen.empty())
            return false;
        // Only a file picked in the dialog changes the remembered folder; a path given by the
        // caller does not.
        setCurrentUserSettingValue("PathImportDXF", std::filesystem::path(chosen).parent_path().string());
    }
    // Read through the cache: a layout's drawing is shown again at every row click. A doubled
    // sheet (walls) gets a copy of its own, since the copy beside it is added to its lines.
    std::shared_ptr<StrReferenceGraph> source;
    if (doubled) {
        source = std::make_shared<StrReferenceGraph>();
        DXF_IO reader;
        if (!reader.importDrawing(false, *source, &chosen))
            return false;
        source->duplicateSideBySide();
    } else {
        source = drawingCache.load(chosen).drawing;
    }
    if (!source)
        return false;
    // The local source keeps the drawing alive while shownSource is dropped, even when the same
    // cached drawing is loaded again. Its items were hidden by this call, hence setVisible(true)
    // further down.
    forgetFrameDrawing();
    frameDrawing.append(*source);
    frameDrawing.sourcePath = chosen;
    frameDrawing.name = chosen;
    shownSource = source;
    // The angle is -90 degrees: about X it turns a view along -Z into one along -Y. Without a
    // camera the drawing is still loaded, just not framed.
    if (graphics && graphics->viewPackage && graphics->viewPackage->camera) {
        // Straight down on the drawing, as every reference drawing import looks at it.
        graphics->viewPackage->camera->setOrientation(
            VORN::Quaternion(VORN::Radian(-1.5707963267948966f), VORN::Vector3::UNIT_X));
        const VORN::Aabb box = frameDrawing.boundingBox();
        // A drawing without extent has a null box and leaves the zoom as it is.
        if (!box.isNull())
            graphics->viewPackage->zoomToBox(box);
    }
    frameDrawing.setVisible(true);
    enterSheetView();
    // The viewports now show only the sheet layer's bit, so items and texts left on another layer
    // would not appear.
    for (auto& [layer, items] : frameDrawing.entityLayerMap)
        for (const auto& item : items)
            if (item)
                item->setLayerIndex(kSheetLayer);
    for (auto& [layer, batches] : frameDrawing.textLayerMap)
        for (const auto& batch : batches)
            if (batch)
                batch->setLayerIndex(kSheetLayer);
    requestRedraw();
    return true;
}

StrReferenceGraph* GUI_LayoutManager::loadReferenceDrawing(const std::string* path, bool doubled)
{
    // The result points to the manager's own member: the caller must not delete it, and the next
    // load replaces its contents.
    return loadFrameDrawing(path, doubled) ? &frameDrawing : nullptr;
}

void GUI_LayoutManager::leaveEditor()
{
    // Only asks for the phase change and hides nothing itself; returnPhase is 3 until it is set
    // otherwise.
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        main->switchPhase(returnPhase);
}

}  // namespace zel
