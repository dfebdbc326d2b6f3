#include "dialogs/GUI_AppointReference.h"

#include <CEGUI/CEGUI.h>

#include <cmath>
#include <optional>
#include <filesystem>

#include "app/GraphicsSystem.h"
#include "building/SelectionSet.h"
#include "catalogue/PropertyLibrary.h"
#include "dialogs/GUI_CustomBuildInManager.h"
#include "dialogs/GUI_LayerSetting.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "model/CollisionManager3.h"
#include "model/Mark_Area.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "os/MessageBox.h"
#include "recognition/EntityBoxIndex.h"
#include "recognition/Reference.h"
#include "recognition/StrReferenceGraph.h"
#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"
#include "ui/Widget_AutoScroll.h"
#include "vorn/cegui/GuiNames.h"
#include "vorn/core/Camera.h"
#include "vorn/core/Plane.h"

namespace zel {

namespace {

GUI_AppointReference* gLiveAppointReference = nullptr;

constexpr const char* kFloorRowHighlight = "AAC2D9F6";
constexpr const char* kFloorRowPlain = "00000000";
constexpr float kAppointTickTolerance = 0.001f;

std::vector<FloorLayer*> appointBuildingFloors()
{
    std::vector<FloorLayer*> out;
    if (ObjectManager* objects = ObjectManager::getSingletonPtr())
        for (const auto& floor : objects->currentBuilding().floors)
            if (auto* layer = dynamic_cast<FloorLayer*>(floor.get()))
                out.push_back(layer);
    return out;
}

int appointFloorIndexOf(const BaseObject* floor)
{
    if (!floor)
        return -1;
    const auto floors = appointBuildingFloors();
    for (size_t i = 0; i < floors.size(); ++i)
        if (floors[i] == floor)
            return int(i);
    return -1;
}

bool appointBasePointSet(const FloorLayer& floor) { return floor.basePointProvisional || floor.basePointConfirmed; }

// The point where the line of two planes meets the plane y = 0; false when the line runs (almost)
// parallel to it or the planes are parallel.
bool appointEdgeOnGround(const VORN::Plane& a, const VORN::Plane& b, VORN::Vector3& out)
{
    const VORN::Vector3 direction = a.normal.crossProduct(b.normal);
    const float length = direction.length();
    if (length < 1e-6f || std::abs(direction.y) < 1e-3f * length)
        return false;
    // With y = 0: a.nx x + a.nz z = -a.d and b.nx x + b.nz z = -b.d.
    const float det = a.normal.x * b.normal.z - a.normal.z * b.normal.x;
    if (std::abs(det) < 1e-9f)
        return false;
    out.x = (-a.d * b.normal.z + b.d * a.normal.z) / det;
    out.z = (-b.d * a.normal.x + a.d * b.normal.x) / det;
    out.y = 0;
    return std::isfinite(out.x) && std::isfinite(out.z);
}

void appointSetVisible(CEGUI::Window* window, bool show)
{
    if (window)
        window->setVisible(show);
}

void appointSetEnabled(CEGUI::Window* window, bool on)
{
    if (window)
        window->setEnabled(on);
}

CEGUI::Window* appointTickOf(CEGUI::Window* button)
{
    return button && button->isChild("SOk") ? button->getChild("SOk") : nullptr;
}

void appointCopyPlacement(CEGUI::Window* to, const CEGUI::Window* from)
{
    to->setSize(from->getSize());
    to->setPosition(from->getPosition());
    to->setHorizontalAlignment(from->getHorizontalAlignment());
    to->setVerticalAlignment(from->getVerticalAlignment());
}

CEGUI::Window* appointClone(CEGUI::Window* templ)
{
    static uint32_t serial = 0;
    CEGUI::Window* copy = templ->clone(true);
    copy->setName(templ->getName() + "_" + CEGUI::PropertyHelper<std::uint32_t>::toString(++serial));
    return copy;
}

}  // namespace

const std::array<GUI_AppointReference::CategoryButton, 6>& GUI_AppointReference::categoryButtons()
{
    static const std::array<CategoryButton, 6> table{{
        {"AppointCablebox", 5, 2, "开始指定线盒层,（请先选择合适的线盒属性）,ESC或右键退出"},
        {"AppointWaterstop", 6, 3, nullptr},
        {"AppointText", -1, 6, "开始指定文字层,ESC或右键退出"},
        {"AppointHole", 2, 4, "开始指定洞层,ESC或右键退出"},
        {"AppointUnclipRebarHole", 3, 5, "开始指定洞层（底筋保留）,ESC或右键退出"},
        {"mAppointSubplateStiffeners", 18, 7, nullptr},
    }};
    return table;
}

GUI_AppointReference::GUI_AppointReference(Windowless) : temporaryDrawing(std::make_unique<StrReferenceGraph>()) {}

GUI_AppointReference::GUI_AppointReference() : temporaryDrawing(std::make_unique<StrReferenceGraph>())
{
    caption = "指定参照图";
    windowTitle = caption;
    buildWindows();
    gLiveAppointReference = this;
}

GUI_AppointReference::~GUI_AppointReference()
{
    if (gLiveAppointReference == this)
        gLiveAppointReference = nullptr;
    managerScroll.reset();
    floorScroll.reset();
    temporaryReference.reset();
    if (temporaryDrawing && temporaryPending)
        temporaryDrawing->clear();
    temporaryDrawing.reset();
    floorRows.clear();
    referenceRows.clear();
    CEGUI::WindowManager* windows = CEGUI::WindowManager::getSingletonPtr();
    if (windows) {
        // The face that is not in the root would be left behind by the root's destruction.
        for (CEGUI::Window* face : {manager, assignment})
            if (face && rootWindow() && face->getParent() != rootWindow())
                windows->destroyWindow(face);
    }
    destroyDialogRoot(*this);
}

GUI_AppointReference& GUI_AppointReference::instance()
{
    if (gLiveAppointReference)
        return *gLiveAppointReference;
    // Kept for the whole run without windows: it must not hold a window of a GUI that may be
    // shut down and set up again meanwhile.
    static GUI_AppointReference* fallback = new GUI_AppointReference(Windowless{});
    return *fallback;
}

CEGUI::Window* GUI_AppointReference::child(const char* path) const
{
    CEGUI::Window* root = rootWindow();
    if (!root)
        return nullptr;
    for (CEGUI::Window* face : {assignment, manager})
        if (face && face->isChild(path))
            return face->getChild(path);
    return root->isChild(path) ? root->getChild(path) : nullptr;
}

void GUI_AppointReference::buildWindows()
{
    CEGUI::Window* top = loadLayoutTop(kLayout);
    if (!top)
        return;
    CEGUI::WindowManager& windows = CEGUI::WindowManager::getSingleton();
    CEGUI::Window* root = top->getChild("StaticImage");
    manager = top->getChild("ReferenceManager");
    assignment = top->getChild("AppointReference");
    top->removeChild(root);
    top->removeChild(manager);
    top->removeChild(assignment);
    windows.destroyWindow(top);
    root->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    for (CEGUI::Window* face : {manager, assignment}) {
        face->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
        face->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
    }
    width = uint32_t(root->getWidth().d_offset);
    height = uint32_t(root->getHeight().d_offset);
    root->setVisible(false);
    setRootWindow(root);
    root->addChild(manager);

    // Every subscription takes its own subscriber: a slot owns its functor.
    const auto onButtonSub = [this] { return CEGUI::Event::Subscriber(&GUI_AppointReference::onButton, this); };
    CEGUI::Window* managerLayer = manager->getChild("ManagerLayer");
    managerLayer->getChild("AddReference")->subscribeEvent(CEGUI::PushButton::EventClicked, onButtonSub());
    managerLayer->getChild("Exit")->subscribeEvent(CEGUI::PushButton::EventClicked, onButtonSub());

    CEGUI::Window* managerFloorLayer = manager->getChild("FloorLayer");
    originalRow = managerFloorLayer->getChild("OriginalLayer");
    baseCheck = originalRow->getChild("CheckboxMulti2");
    baseCheck->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                              CEGUI::Event::Subscriber(&GUI_AppointReference::onVisibility, this));
    originalRow->getChild("ButtonIconDelete")->setEnabled(false);
    managerFloorLayer->removeChild(originalRow);
    managerScroll = std::make_unique<Widget_AutoScroll>();
    managerScroll->attachTo(managerFloorLayer);
    if (managerScroll->outer)
        managerScroll->outer->setAlwaysOnTop(true);
    managerScroll->addChild(originalRow);

    title = assignment->getChild("StaticText")->getChild("LabelBlack");
    CEGUI::Window* floorLayer = assignment->getChild("FloorLayer");
    floorTemplate = floorLayer->getChild("TempLayer");
    floorTemplate->setVisible(false);
    areaTemplate = floorLayer->getChild("StaticImageArea");
    pointTemplate = floorLayer->getChild("StaticImageBasePoint");
    clearTemplate = floorLayer->getChild("pushButtonClear");
    for (CEGUI::Window* t : {areaTemplate, pointTemplate, clearTemplate})
        t->setVisible(false);
    floorScroll = std::make_unique<Widget_AutoScroll>();
    floorScroll->fillWidth = false;
    floorScroll->attachTo(floorLayer);
    if (floorScroll->outer)
        floorScroll->outer->setAlwaysOnTop(true);

    appointLayer = assignment->getChild("AppointLayer");
    const char* fixed[4] = {"AppointRange", "AppointPoint", "Determine", "Exit"};
    for (int i = 0; i < 4; ++i) {
        CEGUI::Window* w = appointLayer->getChild(fixed[i]);
        layoutPositions_[size_t(i * 2)] = w->getXPosition().d_offset;
        layoutPositions_[size_t(i * 2 + 1)] = w->getYPosition().d_offset;
    }
    const auto onPickSub = [this] { return CEGUI::Event::Subscriber(&GUI_AppointReference::onPick, this); };
    appointLayer->getChild("AppointRange")->subscribeEvent(CEGUI::PushButton::EventClicked, onPickSub());
    appointLayer->getChild("AppointPoint")->subscribeEvent(CEGUI::PushButton::EventClicked, onPickSub());
    appointLayer->getChild("Determine")->subscribeEvent(CEGUI::PushButton::EventClicked, onButtonSub());
    appointLayer->getChild("Exit")->subscribeEvent(CEGUI::PushButton::EventClicked, onButtonSub());
    const auto onTickSub = [this] { return CEGUI::Event::Subscriber(&GUI_AppointReference::onTickClicked, this); };
    for (const CategoryButton& b : categoryButtons()) {
        CEGUI::Window* button = appointLayer->getChild(b.name);
        button->subscribeEvent(CEGUI::PushButton::EventClicked, onButtonSub());
        appointTickOf(button)->subscribeEvent(CEGUI::PushButton::EventClicked, onTickSub());
    }
    for (const char* name : {"AppointRange", "AppointPoint"})
        appointTickOf(appointLayer->getChild(name))->subscribeEvent(CEGUI::PushButton::EventClicked, onTickSub());
    for (const char* name : {"AppointRange", "AppointPoint", "AppointCablebox", "AppointWaterstop", "AppointText",
                             "AppointHole", "AppointUnclipRebarHole", "mAppointSubplateStiffeners"})
        appointTickOf(appointLayer->getChild(name))->setVisible(false);
    for (const char* name : {"Determine", "AppointRange", "AppointPoint"})
        appointLayer->getChild(name)->setEnabled(false);
    selectedFloor = -1;
    importMode = -1;
    updateTicks();
}

// ---- faces and rows --------------------------------------------------------------------------------

void GUI_AppointReference::showFace(bool managerFace)
{
    CEGUI::Window* root = rootWindow();
    if (!root || !manager || !assignment)
        return;
    CEGUI::Window* in = managerFace ? manager : assignment;
    CEGUI::Window* out = managerFace ? assignment : manager;
    if (out->getParent() == root)
        root->removeChild(out);
    if (in->getParent() != root)
        root->addChild(in);
}

void GUI_AppointReference::placeButtons(bool first)
{
    if (!appointLayer)
        return;
    const char* fixed[4] = {"AppointRange", "AppointPoint", "Determine", "Exit"};
    const float firstPositions[8] = {20, 55, 140, 55, 20, 135, 140, 135};
    for (int i = 0; i < 4; ++i) {
        const float* p = first ? &firstPositions[i * 2] : &layoutPositions_[size_t(i * 2)];
        appointLayer->getChild(fixed[i])->setPosition(
            CEGUI::UVector2(CEGUI::UDim(0, p[0]), CEGUI::UDim(0, p[1])));
    }
}

void GUI_AppointReference::setImportMode(bool first)
{
    if (!appointLayer)
        return;
    if (title)
        title->setText(reinterpret_cast<const CEGUI::utf8*>(first ? "指定参照图" : "底图二次导入"));
    for (const CategoryButton& b : categoryButtons())
        appointLayer->getChild(b.name)->setVisible(!first);
    for (const char* name : kOptionNames)
        appointLayer->getChild(name)->setVisible(!first);
    appointLayer->getChild("mLabelNotifyText")->setVisible(!first);
    placeButtons(first);
}

void GUI_AppointReference::addFloorRow(FloorLayer& floor)
{
    if (!floorTemplate || !floorScroll)
        return;
    CEGUI::WindowManager& windows = CEGUI::WindowManager::getSingleton();
    FloorRow r;
    r.row = windows.createWindow("centre/ButtonStatic");
    appointCopyPlacement(r.row, floorTemplate);
    const float rowHeight = floorTemplate->getPixelSize().d_height;
    r.row->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, rowHeight * float(floorRows.size()))));
    r.row->setMousePassThroughEnabled(false);
    r.row->setMouseInputPropagationEnabled(true);
    r.row->setAlwaysOnTop(true);
    r.label = windows.createWindow("centre/LabelBlack");
    appointCopyPlacement(r.label, floorTemplate->getChild("LabelBlack"));
    r.label->setProperty("HorzFormatting", floorTemplate->getChild("LabelBlack")->getProperty("HorzFormatting"));
    r.label->setText(reinterpret_cast<const CEGUI::utf8*>(("楼层" + floor.floorRangeText()).c_str()));
    r.label->setMousePassThroughEnabled(true);
    r.row->addChild(r.label);
    r.rangeImage = appointClone(areaTemplate);
    r.pointImage = appointClone(pointTemplate);
    r.clear = appointClone(clearTemplate);
    r.clear->setVisible(true);
    for (CEGUI::Window* w : {r.rangeImage, r.pointImage, r.clear})
        r.row->addChild(w);
    r.clear->subscribeEvent(CEGUI::PushButton::EventClicked,
                            CEGUI::Event::Subscriber(&GUI_AppointReference::onButton, this));
    VORN::subscribeGuiEvent(r.row, VORN::GuiEvents::CursorActivate,
                            CEGUI::Event::Subscriber(&GUI_AppointReference::onPick, this));
    floorRows.push_back(r);
    floorScroll->addChild(r.row);
    floorScroll->layoutChildren();
}

void GUI_AppointReference::addReferenceRow(const StrReferenceGraph& drawing)
{
    if (!originalRow || !managerScroll)
        return;
    CEGUI::WindowManager& windows = CEGUI::WindowManager::getSingleton();
    ReferenceRow r;
    r.row = windows.createWindow("centre/ButtonStatic");
    appointCopyPlacement(r.row, originalRow);
    const float rowHeight = originalRow->getPixelSize().d_height;
    r.row->setPosition(
        CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, rowHeight * float(referenceRows.size() + 1))));
    r.label = windows.createWindow("centre/LabelBlack");
    CEGUI::Window* labelTemplate = originalRow->getChild("LabelBlack");
    appointCopyPlacement(r.label, labelTemplate);
    r.label->setProperty("HorzFormatting", labelTemplate->getProperty("HorzFormatting"));
    const std::string path = drawing.name.empty() ? drawing.sourcePath : drawing.name;
    r.label->setText(reinterpret_cast<const CEGUI::utf8*>(
        path.empty() ? "" : std::filesystem::path(path).stem().string().c_str()));
    r.check = windows.createWindow("centre/CheckboxMulti");
    appointCopyPlacement(r.check, baseCheck);
    r.check->setText(reinterpret_cast<const CEGUI::utf8*>("开关状态"));
    for (auto [property, value] : {std::pair{"ImageNormal", "centre/Checkbox_circle"},
                                   {"ImageSelected", "centre/Checkbox_full"},
                                   {"NormalSelectTextColour", "FF000000"},
                                   {"NormalTextColour", "FF000000"},
                                   {"HorzImage", "LeftAligned"}})
        if (r.check->isPropertyPresent(property))
            r.check->setProperty(property, value);
    r.check->setAlwaysOnTop(true);
    setToggleSelected(r.check, drawing.shown);
    r.check->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                            CEGUI::Event::Subscriber(&GUI_AppointReference::onVisibility, this));
    r.remove = windows.createWindow("centre/ButtonIcon");
    appointCopyPlacement(r.remove, originalRow->getChild("ButtonIconDelete"));
    if (r.remove->isPropertyPresent("Image"))
        r.remove->setProperty("Image", "centre/Exit");
    r.remove->subscribeEvent(CEGUI::PushButton::EventClicked,
                             CEGUI::Event::Subscriber(&GUI_AppointReference::onDelete, this));
    for (CEGUI::Window* w : {r.label, r.check, r.remove})
        r.row->addChild(w);
    referenceRows.push_back(r);
    managerScroll->addChild(r.row);
}

FloorLayer* GUI_AppointReference::managerFloor()
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!objects)
        return nullptr;
    if (auto* shown = dynamic_cast<FloorLayer*>(objects->currentBuilding().shownFloor()))
        return shown;
    const auto floors = appointBuildingFloors();
    if (floors.empty())
        return nullptr;
    selectedFloor = 0;
    return floors.front();
}

void GUI_AppointReference::rebuildRows(int which)
{
    CEGUI::WindowManager* windows = CEGUI::WindowManager::getSingletonPtr();
    if (which == 0) {
        for (FloorRow& r : floorRows) {
            if (floorScroll)
                floorScroll->removeChild(r.row);
            if (windows)
                windows->destroyWindow(r.row);
        }
        floorRows.clear();
        const auto floors = appointBuildingFloors();
        for (FloorLayer* floor : floors)
            addFloorRow(*floor);
        if (!floors.empty()) {
            selectedFloor = 0;
            highlightFloorRow(0);
        }
        return;
    }
    for (ReferenceRow& r : referenceRows) {
        if (managerScroll)
            managerScroll->removeChild(r.row);
        if (windows)
            windows->destroyWindow(r.row);
    }
    referenceRows.clear();
    FloorLayer* floor = managerFloor();
    if (!floor)
        return;
    if (floor->mainReferenceDrawing) {
        floor->mainReferenceDrawing->shown = baseCheck ? isToggleSelected(baseCheck) : floor->mainReferenceDrawing->shown;
        floor->mainReferenceDrawing->setVisible(floor->mainReferenceDrawing->shown);
    }
    for (const auto& drawing : floor->furtherReferenceDrawings)
        if (drawing) {
            addReferenceRow(*drawing);
            drawing->setVisible(drawing->shown);
        }
    if (managerScroll)
        managerScroll->layoutChildren();
}

void GUI_AppointReference::highlightFloorRow(int row)
{
    for (size_t i = 0; i < floorRows.size(); ++i)
        if (floorRows[i].row)
            floorRows[i].row->setProperty("BackgroundColours", int(i) == row ? kFloorRowHighlight : kFloorRowPlain);
}

void GUI_AppointReference::updateFloorRows()
{
    const auto floors = appointBuildingFloors();
    int complete = 0;
    for (size_t i = 0; i < floorRows.size() && i < floors.size(); ++i) {
        const bool range = bool(floors[i]->appointedRangeMarker);
        const bool point = appointBasePointSet(*floors[i]);
        appointSetVisible(floorRows[i].rangeImage, range);
        appointSetVisible(floorRows[i].pointImage, point);
        complete += range && point;
    }
    const GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr();
    const bool phaseFive = graphics && graphics->workPhase == 5;
    if (appointLayer)
        appointSetEnabled(appointLayer->getChild("Determine"),
                          complete > 0 && (phaseFive || (secondImport && hasAssignedLayers())));
}

bool GUI_AppointReference::categoryHasLayers(int category) const
{
    if (!temporaryDrawing)
        return false;
    if (category < 0)
        return !temporaryDrawing->textCategories[4].empty();
    const auto it = temporaryDrawing->objectLists.find(category);
    return it != temporaryDrawing->objectLists.end() && !it->second.empty();
}

bool GUI_AppointReference::hasAssignedLayers() const
{
    for (const CategoryButton& b : categoryButtons())
        if (categoryHasLayers(b.category))
            return true;
    return false;
}

void GUI_AppointReference::updateTicks()
{
    if (!appointLayer)
        return;
    for (const CategoryButton& b : categoryButtons())
        appointSetVisible(appointTickOf(appointLayer->getChild(b.name)), categoryHasLayers(b.category));
    bool rangeTick = false, pointTick = false;
    if (temporaryReference) {
        const auto away = [](const VORN::Vector3& v) {
            return std::abs(v.x) > kAppointTickTolerance || std::abs(v.y) > kAppointTickTolerance ||
                   std::abs(v.z) > kAppointTickTolerance;
        };
        rangeTick = away(temporaryReference->rangeMin) && away(temporaryReference->rangeMax);
        pointTick = away(temporaryReference->basePoint);
    }
    appointSetVisible(appointTickOf(appointLayer->getChild("AppointRange")), rangeTick);
    appointSetVisible(appointTickOf(appointLayer->getChild("AppointPoint")), pointTick);
}

void GUI_AppointReference::dropTemporaryDrawing()
{
    if (!temporaryPending)
        return;
    if (temporaryDrawing)
        temporaryDrawing->clear();
    temporaryReference.reset();
    temporaryPending = false;
}

void GUI_AppointReference::restoreFloorOnly()
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!objects)
        return;
    // The view the panel was opened from: every floor, or the one shown then.
    const int index = rememberedAllFloors ? -1 : appointFloorIndexOf(rememberedFloor.get());
    objects->refreshObjects(index);
}

// ---- show and hide ---------------------------------------------------------------------------------

void GUI_AppointReference::setVisible(bool show)
{
    if (updating)
        return;
    restoreUpdatingFlag scope(updating);
    GUI_Main* main = GUI_Main::getSingletonPtr();
    UndoStack* undo = UndoStack::getSingletonPtr();
    RenderPackage* package = main ? main->currentPackage() : nullptr;
    VORN::Camera* cam = package ? package->camera : nullptr;
    if (show) {
        if (!visible) {
            if (!camera.saved && cam) {
                camera.position = cam->getPosition();
                camera.orientation = cam->getOrientation();
                camera.orthoHeight = cam->getOrthoWindowHeight();
                camera.orthoWidth = cam->getOrthoWindowWidth();
                camera.saved = true;
            }
            if (main)
                main->showViewOverlay(true);
            ObjectManager* objects = ObjectManager::getSingletonPtr();
            rememberedFloor.reset();
            rememberedAllFloors = false;
            if (objects) {
                int shown = 0;
                for (const auto& floor : objects->currentBuilding().floors)
                    shown += floor && floor->isShownInHierarchy() && !floor->isRemoved();
                rememberedAllFloors = shown > 1;
            }
            if (objects)
                if (BaseObject* shown = objects->currentBuilding().shownFloor())
                    for (const auto& floor : objects->currentBuilding().floors)
                        if (floor.get() == shown)
                            rememberedFloor = floor;
            if (main)
                rememberedInteraction = main->mode;
            if (undo)
                undo->useSecondList();
        }
        GUI_Base::setVisible(true);
        showFace(true);
        rebuildRows(1);
        dropTemporaryDrawing();
        updateTicks();
        return;
    }
    if (visible) {
        if (camera.saved) {
            camera.saved = false;
            if (cam) {
                cam->setPosition(camera.position);
                cam->setOrientation(camera.orientation);
                cam->setOrthoWindowHeight(camera.orthoHeight);
            }
            if (main)
                main->showViewOverlay(false);
            requestRedraw();
            restoreFloorOnly();
        }
        if (main)
            main->setInteractionMode(rememberedInteraction);
        if (undo) {
            undo->clearSecondList();
            undo->useMainList();
        }
    }
    GUI_Base::setVisible(false);
    selectedFloor = -1;
    highlightFloorRow(-1);
    if (appointLayer)
        for (const char* name : {"Determine", "AppointRange", "AppointPoint"})
            appointLayer->getChild(name)->setEnabled(false);
    dropTemporaryDrawing();
    updateTicks();
}

// ---- import ----------------------------------------------------------------------------------------

void GUI_AppointReference::startImport(bool second)
{
    bool read = false;
    if (importDrawing)
        read = importDrawing(*temporaryDrawing);
    else if (GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr())
        read = graphics->importReferenceDrawing(false, *temporaryDrawing, nullptr);
    if (read) {
        if (second) {
            GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr();
            const int phase = graphics ? graphics->workPhase : 0;
            if (phase != 5)
                returnPhase = phase;
            switchPhase(5);
            if (appointLayer) {
                appointSetEnabled(appointLayer->getChild("AppointCablebox"), true);
                appointSetEnabled(appointLayer->getChild("AppointWaterstop"), true);
            }
            secondImport = true;
            for (const char* name : {"AppointRange", "AppointPoint", "AppointCablebox", "AppointWaterstop",
                                     "AppointText", "AppointHole", "AppointUnclipRebarHole",
                                     "mAppointSubplateStiffeners"})
                if (appointLayer)
                    appointSetVisible(appointTickOf(appointLayer->getChild(name)), false);
        } else if (appointLayer) {
            appointSetEnabled(appointLayer->getChild("AppointCablebox"), false);
            appointSetEnabled(appointLayer->getChild("AppointWaterstop"), false);
        }
        if (appointLayer)
            appointSetEnabled(appointLayer->getChild("Determine"), !second);
        temporaryReference = std::make_shared<Reference>();
        temporaryReference->createBasePointMarker();
        temporaryDrawing->setVisible(true);
        if (appointLayer) {
            appointSetEnabled(appointLayer->getChild("AppointRange"), true);
            appointSetEnabled(appointLayer->getChild("AppointPoint"), true);
        }
        showFace(false);
        rebuildRows(0);
        flagsBeforeImport.clear();
        if (ObjectManager* objects = ObjectManager::getSingletonPtr())
            for (const auto& floor : objects->currentBuilding().floors)
                if (auto* layer = dynamic_cast<FloorLayer*>(floor.get())) {
                    flagsBeforeImport.push_back({floor, layer->basePointProvisional, layer->basePointConfirmed});
                    layer->basePointProvisional = false;
                    layer->basePointConfirmed = false;
                    layer->setVisible(false);
                }
        temporaryPending = true;
    }
    setImportMode(!second);
}

void GUI_AppointReference::switchPhase(int phase)
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (!main)
        return;
    // The phase change shows or hides this panel: that must not be taken for a change of its own
    // windows.
    const bool saved = updating;
    updating = false;
    main->switchPhase(phase);
    updating = saved;
}

// ---- picks -----------------------------------------------------------------------------------------

void GUI_AppointReference::resetMainInteraction(bool pointCapture)
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (!main)
        return;
    main->clearHighlightedObjects();
    main->clearHover();
    if (pointCapture)
        main->setInteractionMode(0);
    if (CollisionManager3* collisions = CollisionManager3::getSingletonPtr())
        collisions->resetCapture();
    main->updateMouseCursor();
}

bool GUI_AppointReference::rangeOfVolume(const std::array<VORN::Plane, 6>& volume, VORN::Vector3& min,
                                         VORN::Vector3& max)
{
    VORN::Vector3 a, b;
    if (!appointEdgeOnGround(volume[VORN::FRUSTUM_PLANE_LEFT], volume[VORN::FRUSTUM_PLANE_TOP], a) ||
        !appointEdgeOnGround(volume[VORN::FRUSTUM_PLANE_RIGHT], volume[VORN::FRUSTUM_PLANE_BOTTOM], b))
        return false;
    min = VORN::Vector3(std::min(a.x, b.x), 0, std::min(a.z, b.z));
    max = VORN::Vector3(std::max(a.x, b.x), 0, std::max(a.z, b.z));
    return true;
}

bool GUI_AppointReference::pickRay(const std::array<VORN::Plane, 6>& volume)
{
    if (updating)
        return false;
    const GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr();
    if (!graphics || graphics->workPhase != 5 || !temporaryReference)
        return false;
    restoreUpdatingFlag scope(updating);
    VORN::Vector3 min, max;
    if (!rangeOfVolume(volume, min, max))
        return true;
    const auto floors = appointBuildingFloors();
    if (selectedFloor >= 0 && size_t(selectedFloor) < floors.size())
        floors[size_t(selectedFloor)]->setReferenceRange(min, max, true);
    for (FloorLayer* floor : floors)
        if (floor->appointedRangeMarker) {
            floor->appointedRangeMarker->setVisible(true);
            floor->setVisible(true);
        }
    if (ObjectManager* objects = ObjectManager::getSingletonPtr())
        objects->updateFloorLabels();
    updateFloorRows();
    updateTicks();
    return true;
}

bool GUI_AppointReference::pickPoint(const VORN::Vector3& point)
{
    if (updating)
        return false;
    const GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr();
    if (!graphics || graphics->workPhase != 5 || !temporaryReference)
        return false;
    restoreUpdatingFlag scope(updating);
    const VORN::Vector3 base(point.x, 0, point.z);
    const auto floors = appointBuildingFloors();
    if (selectedFloor >= 0 && size_t(selectedFloor) < floors.size())
        // A provisional point: the floor's marker shows it red.
        floors[size_t(selectedFloor)]->setReferenceBasePoint(base, false);
    updateFloorRows();
    resetMainInteraction(true);
    updateTicks();
    return true;
}

// ---- determine -------------------------------------------------------------------------------------

bool GUI_AppointReference::applyAssignment()
{
    if (selectedFloor < 0 || !temporaryReference)
        return false;
    int done = 0;
    Options options;
    if (secondImport && appointLayer) {
        bool* fields[6] = {&options.includeInsideHole, &options.includeEdgeHole,    &options.reRangeCableBox,
                           &options.reRangeWalking,    &options.reRangeBottomRebar, &options.reRangeStiffenersRebar};
        for (int i = 0; i < 6; ++i)
            *fields[i] = isToggleSelected(appointLayer->getChild(kOptionNames[i]));
    }
    std::optional<EntityBoxIndex> boxes;
    for (FloorLayer* floor : appointBuildingFloors()) {
        if (!floor->appointedRangeMarker || !appointBasePointSet(*floor))
            continue;
        temporaryReference->setRange(floor->appointedRangeMin, floor->appointedRangeMax);
        temporaryReference->rangeSet = true;
        temporaryReference->basePoint = floor->basePoint;
        if (temporaryReference->basePointMarker) {
            temporaryReference->basePointMarker->setPosition(floor->basePoint, false, true);
            temporaryReference->basePointMarker->setVisible(true);
        }
        StrReferenceGraph part;
        if (!temporaryReference->rangeUsable())
            continue;
        // The import names the drawing after its file.
        part.name = temporaryDrawing->name.empty() ? temporaryDrawing->sourcePath : temporaryDrawing->name;
        part.sourcePath = part.name;
        // The drawing stays as it is through every floor: its entities' boxes, taken once, decide
        // most entities without a test of their vertices.
        if (!boxes)
            boxes.emplace(*temporaryDrawing);
        part.mergeEntities(*temporaryDrawing, temporaryReference->basePoint, temporaryReference->rangeMin,
                           temporaryReference->rangeMax, true, &*boxes);
        part.mergeTexts(*temporaryDrawing, temporaryReference->basePoint, temporaryReference->rangeMin,
                        temporaryReference->rangeMax);
        if (secondImport && replaceBaseDrawing)
            replaceBaseDrawing(*floor, part, options);
        else if (secondImport)
            applyToFloors({floor}, part, options);
        else
            floor->addAppointedReference(part);
        ++done;
    }
    if (done > 0) {
        temporaryDrawing->setVisible(false);
        temporaryReference.reset();
        flagsBeforeImport.clear();
        leaveSecondImport();
        return true;
    }
    consolePrint(kNoRangeMessage, kConsoleError, kConsoleBlack);
    return false;
}

void GUI_AppointReference::applyToFloors(const std::vector<FloorLayer*>& floors, const StrReferenceGraph& drawing,
                                         const Options& o)
{
    applyConfirmed = false;
    for (FloorLayer* floor : floors)
        if (floor)
            floor->reassignReferenceLayers(drawing, o.includeInsideHole, o.includeEdgeHole, o.reRangeCableBox,
                                           o.reRangeWalking, o.reRangeBottomRebar, o.reRangeStiffenersRebar);
}

void GUI_AppointReference::leaveSecondImport()
{
    if (!secondImport)
        return;
    switchPhase(returnPhase);
    if (appointLayer)
        for (const char* name : {"AppointRange", "AppointPoint", "AppointCablebox", "AppointWaterstop", "AppointText",
                                 "AppointHole", "AppointUnclipRebarHole", "mAppointSubplateStiffeners"})
            appointSetVisible(appointTickOf(appointLayer->getChild(name)), false);
    secondImport = false;
    importMode = -1;
    dropTemporaryDrawing();
}

void GUI_AppointReference::clearFloorRow(int row)
{
    const auto floors = appointBuildingFloors();
    if (row < 0 || size_t(row) >= floors.size())
        return;
    FloorLayer* floor = floors[size_t(row)];
    if (floor->appointedRangeMarker) {
        floor->removeChild(floor->appointedRangeMarker.get(), false);
        floor->appointedRangeMarker.reset();
    }
    floor->basePointProvisional = false;
    floor->basePointConfirmed = false;
    if (floor->originMarker)
        floor->originMarker->setVisible(false);
    updateFloorRows();
}

void GUI_AppointReference::deleteReference(int row)
{
    FloorLayer* floor = managerFloor();
    if (!floor) {
        selectedFloor = -1;
        return;
    }
    os::MessageBoxRequest request;
    request.text = kDeleteQuestion;
    request.caption = "确认";
    request.buttons = os::MessageBoxButtons::YesNo;
    request.icon = os::MessageBoxIcon::Question;
    if (os::showMessageBox(request) != os::MessageBoxAnswer::Yes)
        return;
    if (UndoStack* undo = UndoStack::getSingletonPtr())
        undo->clear();
    floor->removeAppointedReference(row);
    rebuildRows(1);
}

// ---- handlers --------------------------------------------------------------------------------------

void GUI_AppointReference::pressButton(const char* name)
{
    if (updating)
        return;
    const std::string n = name;
    if (n == "AddReference") {
        {
            restoreUpdatingFlag scope(updating);
            startImport(false);
        }
        setImportMode(true);
        temporaryPending = true;
        return;
    }
    restoreUpdatingFlag scope(updating);
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (n == "ManagerExit") {
        switchPhase(returnPhase);
    } else if (n == "Determine") {
        temporaryPending = false;
        if (!applyAssignment())
            return;
        for (const char* b : {"Determine", "AppointRange", "AppointPoint"})
            appointSetEnabled(appointLayer ? appointLayer->getChild(b) : nullptr, false);
        showFace(true);
        for (FloorLayer* floor : appointBuildingFloors())
            floor->setVisible(false);
        restoreFloorOnly();
        rebuildRows(1);
        dropTemporaryDrawing();
    } else if (n == "AssignmentExit") {
        if (secondImport) {
            leaveSecondImport();
            return;
        }
        // The import cleared the floors' base-point flags: an assignment left unapplied gives
        // them back.
        for (const BasePointFlags& f : flagsBeforeImport)
            if (auto floor = std::dynamic_pointer_cast<FloorLayer>(f.floor.lock())) {
                floor->basePointProvisional = f.provisional;
                floor->basePointConfirmed = f.confirmed;
            }
        flagsBeforeImport.clear();
        showFace(true);
        rebuildRows(1);
        restoreFloorOnly();
        dropTemporaryDrawing();
    } else {
        for (const CategoryButton& b : categoryButtons()) {
            if (n != b.name)
                continue;
            if (b.mode == 2 || b.mode == 3) {
                const int kind = b.mode == 2 ? kPropertyCableBox : kPropertyWaterStop;
                PropertyLibrary& library = getPropertyLibrary(kind);
                if (library.size() == 0)
                    library.getOrCreate(library.makeUniqueName(b.mode == 2 ? "XH" : "ZSJ"));
                if (main && main->customBuildInManager) {
                    main->customBuildInManager->openKind(kind);
                    main->customBuildInManager->setVisible(true);
                }
                if (main)
                    main->clearSelection(nullptr, false, false);
                importMode = b.mode;
                if (b.mode == 2) {
                    consolePrint(b.prompt, kConsoleHint, kConsoleBlack);
                    consolePrint("线盒边线需围合成封闭区域才能被识别", kConsoleHint, kConsoleBlack);
                }
            } else if (importMode != b.mode) {
                if (main && main->customBuildInManager)
                    main->customBuildInManager->setVisible(false);
                if (main)
                    main->clearSelection(nullptr, false, false);
                importMode = b.mode;
                if (b.prompt)
                    consolePrint(b.prompt, kConsoleHint, kConsoleBlack);
            }
            updateTicks();
            return;
        }
    }
}

bool GUI_AppointReference::onButton(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    CEGUI::Window* sender = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    for (size_t i = 0; i < floorRows.size(); ++i)
        if (floorRows[i].clear == sender) {
            restoreUpdatingFlag scope(updating);
            clearFloorRow(int(i));
            return true;
        }
    std::string name = sender->getName().c_str();
    if (name == "Exit")
        name = sender->getParent() == appointLayer ? "AssignmentExit" : "ManagerExit";
    pressButton(name.c_str());
    return true;
}

bool GUI_AppointReference::onPick(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    CEGUI::Window* sender = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    for (size_t i = 0; i < floorRows.size(); ++i)
        if (floorRows[i].row == sender) {
            selectedFloor = int(i);
            highlightFloorRow(int(i));
            return true;
        }
    const std::string name = sender->getName().c_str();
    if (name != "AppointRange" && name != "AppointPoint")
        return true;
    GUI_LayerSetting::turnViewToPlan();
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (!main)
        return true;
    resetMainInteraction(false);
    if (name == "AppointRange") {
        main->setInteractionMode(GUI_Main::kModePanelRect1);
        if (CollisionManager3* collisions = CollisionManager3::getSingletonPtr())
            collisions->resetCapture();
    } else {
        main->setInteractionMode(GUI_Main::kModePointInput);
    }
    main->updateMouseCursor();
    return true;
}

bool GUI_AppointReference::onDelete(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    CEGUI::Window* sender = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    for (size_t i = 0; i < referenceRows.size(); ++i)
        if (referenceRows[i].remove == sender) {
            deleteReference(int(i));
            break;
        }
    return true;
}

bool GUI_AppointReference::onVisibility(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    CEGUI::Window* sender = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    FloorLayer* floor = managerFloor();
    if (!floor)
        return true;
    const bool on = isToggleSelected(sender);
    if (sender == baseCheck) {
        if (floor->mainReferenceDrawing) {
            floor->mainReferenceDrawing->shown = on;
            floor->mainReferenceDrawing->setVisible(on);
        }
        return true;
    }
    for (size_t i = 0; i < referenceRows.size(); ++i)
        if (referenceRows[i].check == sender && i < floor->furtherReferenceDrawings.size())
            if (const auto& drawing = floor->furtherReferenceDrawings[i]) {
                drawing->shown = on;
                drawing->setVisible(on);
            }
    return true;
}

bool GUI_AppointReference::onTickClicked(const CEGUI::EventArgs& args)
{
    CEGUI::Window* sender = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    CEGUI::Window* button = sender->getParent();
    for (const CategoryButton& b : categoryButtons()) {
        if (!button || button->getName() != b.name)
            continue;
        sender->setVisible(false);
        UndoBase* group = nullptr;
        if (b.category < 0)
            temporaryDrawing->textCategories[4].clear();
        else
            temporaryDrawing->clearCategory(b.category, group);
        return true;
    }
    return true;
}

bool GUI_AppointReference::onSelectionChanged(void* undoSlot)
{
    if (!visible || !secondImport || updating)
        return false;
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (!main)
        return false;
    restoreUpdatingFlag scope(updating);
    const auto objects = main->selection.objects;
    const auto texts = main->selection.labels;
    if (objects.empty() && texts.empty())
        return false;
    UndoBase* localGroup = nullptr;
    UndoBase*& group = undoSlot ? *static_cast<UndoBase**>(undoSlot) : localGroup;
    assignSelection(objects, texts, group);
    main->clearSelection(&group, false, true);
    updateTicks();
    return true;
}

void GUI_AppointReference::assignSelection(const std::vector<std::shared_ptr<BaseObject>>& objects,
                                           const std::vector<std::shared_ptr<TextBatch>>& texts, UndoBase*& group)
{
    for (const CategoryButton& b : categoryButtons())
        if (b.mode == importMode) {
            if (b.category < 0)
                temporaryDrawing->assignTextLayersToCategory(texts, 4, group);
            else
                temporaryDrawing->assignLayersToCategory(objects, b.category, group);
        }
    if (hasAssignedLayers() && appointLayer)
        appointLayer->getChild("Determine")->setEnabled(true);
    updateTicks();
}

void GUI_AppointReference::onUndoChanged(UndoBase* record)
{
    (void)record;
    if (updating)
        return;
    restoreUpdatingFlag scope(updating);
    updateTicks();
    updateFloorRows();
}

}  // namespace zel
