/*
 * Runs a dialog with two pages, one listing wall settings and one listing reference drawings,
 * where row i of a list stands for entry i of the matching vector in SubWallSettingManager.
 * Buttons reach pressButton by name and switch pages, import a drawing or arm a mode; a picked
 * point or a changed selection then completes that mode by writing to the selected walls or to the
 * drawing's layers. While a drawing is on view the remembered floor is hidden, and the stored
 * camera lets the model view return afterwards. Handlers test the shared updating flag so that
 * changes made by code are not taken for user input.
 */
#include "dialogs/GUI_SubWallSettingManager.h"

#include <CEGUI/CEGUI.h>

#include <filesystem>

#include "app/GraphicsSystem.h"
#include "foundation/LogBase.h"
#include "model/ObjectManager.h"
#include "os/MessageBox.h"
#include "recognition/StrReferenceGraph.h"
#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "ui/CeguiText.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"
#include "ui/Widget_AutoScroll.h"
#include "ui/Widget_Base.h"
#include "vorn/core/Aabb.h"
#include "vorn/core/Camera.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/SubWallSettingManager.h"
#include "wallpart/subwall_mainSetting.h"

namespace zel {

namespace {

void wallSettingPrompt(const char* text) { consolePrint(text, kConsoleHint, kConsoleBlack); }

const char* wallSettingExitMessage(int mode)
{
    // Idle and the two base point modes have no farewell text; leaveMode relies on the null answer
    // to print nothing for them.
    switch (mode) {
    case GUI_SubWallSettingManager::kLinkWalls: return "已退出链接墙模式";
    case GUI_SubWallSettingManager::kCableBoxLayers: return "已退出线盒层指定";
    case GUI_SubWallSettingManager::kEmbeddedPartLayers: return "已退出埋件层指定";
    case GUI_SubWallSettingManager::kHoleLayers: return "已退出孔洞层指定";
    default: return nullptr;
    }
}

// The layer category a layer mode fills.
int wallSettingCategory(int mode)
{
    // The -1 answer doubles as the test for a layer mode: handleSelection goes on to assign layers
    // when the category is 0 or more.
    switch (mode) {
    case GUI_SubWallSettingManager::kCableBoxLayers: return 5;
    case GUI_SubWallSettingManager::kEmbeddedPartLayers: return 3;
    case GUI_SubWallSettingManager::kHoleLayers: return 2;
    default: return -1;
    }
}

SubWallSettingManager* wallSettingStore() { return SubWallSettingManager::getSingletonPtr(); }

bool wallSettingShown(const BaseObject& object)
{
    // Both bits have to be set. Flags of 0x100 alone give 0x100 after the mask, which differs from
    // 0x101, so the object counts as hidden.
    return (object.displayFlags & 0x101) == 0x101;
}

void wallSettingClearSelection(UndoBase** group, bool notify)
{
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        main->clearSelection(group, notify, false);
}

void wallSettingInteraction(uint32_t word)
{
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        main->setInteractionMode(word);
}

VORN::Camera* wallSettingCamera()
{
    // Null when there is no main window or it has no current package; both camera methods then
    // leave their state untouched.
    GUI_Main* main = GUI_Main::getSingletonPtr();
    RenderPackage* package = main ? main->currentPackage() : nullptr;
    return package ? package->camera : nullptr;
}

}  // namespace

GUI_SubWallSettingManager::GUI_SubWallSettingManager()
{
    caption = kTitle;
    windowTitle = kTitle;
    // Without a layout this returns early and the row lists stay empty, a state that addRow and
    // fillRows answer by doing nothing.
    buildWindows();
    showSelectedDrawing(false);
}

GUI_SubWallSettingManager::~GUI_SubWallSettingManager()
{
    // The scroll widgets go while the windows they were attached to still exist, and the rows,
    // which hold plain window pointers, are emptied before the root is destroyed.
    propertyScroll.reset();
    drawingScroll.reset();
    rememberedModel.reset();
    propertyRows.clear();
    drawingRows.clear();
    destroyDialogRoot(*this);
}

void GUI_SubWallSettingManager::buildWindows()
{
    CEGUI::Window* root = takeDialogRoot(*this, kLayout, "WallSettingManager_frame");
    if (!root)
        return;
    // Takes the pixel part of the layout size; a relative part of the dimension would not be
    // counted.
    width = uint32_t(root->getWidth().d_offset);
    height = uint32_t(root->getHeight().d_offset);
    settingFrame = root->getChild("SettingFrame");
    drawingFrame = root->getChild("importWallDrawing");
    CEGUI::Window* managerFrame = settingFrame->getChild("ManagerFrame");
    const auto buttonSub = [this] {
        return CEGUI::Event::Subscriber(&GUI_SubWallSettingManager::onButtonClicked, this);
    };
    for (const char* name : {"BtnAddNewSetting", "BtnAppointSetting", "BtnImportManager"})
        managerFrame->getChild(name)->subscribeEvent(CEGUI::PushButton::EventClicked, buttonSub());
    for (const char* name : {"ButtonImport", "ButtonBasePoint", "ButtonBasePoint2", "ButtonBack", "ButtonEnter",
                             "ButtonLinkWall", "BtnCableBoxlayer", "BtnEmbedmentlayer", "BtnCapholeslayer"})
        drawingFrame->getChild(name)->subscribeEvent(CEGUI::PushButton::EventClicked, buttonSub());
    // List 0 is the property list and list 1 the drawing list, a numbering shared by the methods
    // that take a list argument.
    for (int list = 0; list < 2; ++list) {
        CEGUI::Window* listFrame = (list == 0 ? managerFrame : drawingFrame)->getChild("ListFrame");
        auto& scroll = list == 0 ? propertyScroll : drawingScroll;
        auto& rows = list == 0 ? propertyRows : drawingRows;
        // The layout carries one sample row per list. It is taken out of the list frame before the
        // scroll widget is attached there, then put back as that widget's child.
        CEGUI::Window* frame = listFrame->getChild("background");
        listFrame->removeChild(frame);
        scroll = std::make_unique<Widget_AutoScroll>();
        scroll->attachTo(listFrame);
        ListRow row;
        row.frame = frame;
        row.check = frame->getChild("rb");
        row.remove = row.check->getChild("deleteSetting");
        row.label = row.check->getChild("labelName");
        row.edit = row.check->getChild("editboxName");
        row.edit->setMouseInputPropagationEnabled(true);
        resetMaxSizeAndPropagateInput(frame);
        scroll->addChild(frame);
        subscribeRow(list, row);
        // The sample becomes row 0 and stays for the life of the dialog, since addRow copies its
        // sizes and positions from it.
        rows.push_back(row);
        scroll->layoutChildren();
    }
    settingFrame->setVisible(!drawingPage);
    drawingFrame->setVisible(drawingPage);
    drawingFrame->setAlwaysOnTop(drawingPage);
}

// ---- lists -----------------------------------------------------------------------------------------

void GUI_SubWallSettingManager::subscribeRow(int list, const ListRow& row)
{
    row.remove->subscribeEvent(CEGUI::PushButton::EventClicked,
                               CEGUI::Event::Subscriber(&GUI_SubWallSettingManager::onButtonClicked, this));
    row.check->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                              CEGUI::Event::Subscriber(list == 0 ? &GUI_SubWallSettingManager::onPropertyToggled
                                                                 : &GUI_SubWallSettingManager::onDrawingToggled,
                                                       this));
    // A name is committed on accepting the text or on leaving the box. One edit may raise both
    // events; the second merely stores the same text again.
    for (const CEGUI::String& event : {CEGUI::Editbox::EventTextAccepted, CEGUI::Window::EventDeactivated})
        row.edit->subscribeEvent(event, CEGUI::Event::Subscriber(&GUI_SubWallSettingManager::onNameEdited, this));
}

void GUI_SubWallSettingManager::addRow(int list)
{
    auto& rows = list == 0 ? propertyRows : drawingRows;
    auto& scroll = list == 0 ? propertyScroll : drawingScroll;
    if (rows.empty() || !scroll)
        return;
    // The counter is shared by both lists, so frame names never repeat between them: the first row
    // added is wallSettingRow_1, wherever it goes. The child names can repeat because they are
    // looked up within their parent.
    static uint32_t serial = 0;
    // This reference points into rows, and the push_back at the end may move the vector's storage,
    // so templ must not be used after that call.
    const ListRow& templ = rows.front();
    CEGUI::WindowManager& windows = CEGUI::WindowManager::getSingleton();
    ListRow row;
    row.frame = windows.createWindow("centre/StaticImage", "wallSettingRow_" + CEGUI::PropertyHelper<std::uint32_t>::toString(++serial));
    row.frame->setProperty("FrameEnabled", "true");
    row.frame->setProperty("BackgroundEnabled", "false");
    row.frame->setProperty("FrameColours", "FF000000");
    row.frame->setSize(templ.frame->getSize());
    const auto place = [](CEGUI::Window* to, const CEGUI::Window* from) {
        to->setSize(from->getSize());
        to->setPosition(from->getPosition());
        to->setMouseInputPropagationEnabled(true);
    };
    row.check = windows.createWindow("centre/Checkbox", "rb");
    row.check->setProperty("ImageNormal", "centre/Checkbox_circle");
    row.check->setProperty("ImageSelected", "centre/Checkbox_full");
    place(row.check, templ.check);
    row.frame->addChild(row.check);
    row.remove = windows.createWindow("centre/ButtonIcon", "deleteSetting");
    row.remove->setProperty("Image", "centre/Exit");
    row.remove->setProperty("ImageHorzFormatting", "CentreAligned");
    row.remove->setProperty("ImageVertFormatting", "CentreAligned");
    place(row.remove, templ.remove);
    // Alignment changes what the copied position means: with right alignment a zero x puts the
    // button flush with the right edge. The label and the edit box get a zero y for the same
    // reason, to sit on the vertical centre.
    row.remove->setHorizontalAlignment(CEGUI::HA_RIGHT);
    row.remove->setXPosition(CEGUI::UDim(0, 0));
    row.label = windows.createWindow("centre/LabelBlack", "labelName");
    row.label->setText(utf8("名称："));
    row.label->setFont("Font_small");
    place(row.label, templ.label);
    row.label->setVerticalAlignment(CEGUI::VA_CENTRE);
    row.label->setYPosition(CEGUI::UDim(0, 0));
    row.edit = windows.createWindow("centre/Editbox", "editboxName");
    place(row.edit, templ.edit);
    row.edit->setVerticalAlignment(CEGUI::VA_CENTRE);
    row.edit->setYPosition(CEGUI::UDim(0, 0));
    for (CEGUI::Window* w : {row.remove, row.label, row.edit})
        row.check->addChild(w);
    resetMaxSizeAndPropagateInput(row.frame);
    scroll->addChild(row.frame);
    subscribeRow(list, row);
    rows.push_back(row);
}

// Rows are added when names outnumber them but never removed; surplus ones are hidden and reused
// later. With three rows and one name, rows 1 and 2 are hidden and row 0 gets the text.
void GUI_SubWallSettingManager::fillRows(int list, const std::vector<std::string>& names, bool editable)
{
    auto& rows = list == 0 ? propertyRows : drawingRows;
    if (rows.empty())
        return;
    restoreUpdatingFlag scope(updating);
    // Ends because buildWindows creates the scroll widget together with row 0, so addRow really
    // adds a row whenever the list is not empty. Code that drops the scroll widget has to clear
    // the rows too.
    while (rows.size() < names.size())
        addRow(list);
    for (size_t i = 0; i < rows.size(); ++i) {
        const bool used = i < names.size();
        rows[i].frame->setVisible(used);
        if (!used)
            continue;
        rows[i].edit->setText(utf8(names[i]));
        rows[i].edit->setEnabled(editable);
    }
    // Keeps an entry selected whenever there is one, which matters on the first fill, when later
    // steps look for a ticked row.
    if (selectedRow(list) < 0 && !names.empty())
        setToggleSelected(rows.front().check, true);
    if (auto& scroll = list == 0 ? propertyScroll : drawingScroll)
        scroll->layoutChildren();
}

void GUI_SubWallSettingManager::refreshPropertyList()
{
    // Callers may refresh both lists without checking the page; the list of the page not in view
    // is skipped and catches up at the first refresh after a page switch.
    if (drawingPage)
        return;
    std::vector<std::string> names;
    // A null entry still contributes an empty name. Skipping it would shift the later rows away
    // from their index in the store.
    if (SubWallSettingManager* store = wallSettingStore())
        for (const auto& setting : store->settings)
            names.push_back(setting ? setting->settingLabel : std::string());
    fillRows(0, names, true);
}

void GUI_SubWallSettingManager::refreshDrawingList()
{
    if (!drawingPage)
        return;
    std::vector<std::string> names;
    // Shows the last path component, so plans/w1.dxf appears as w1.dxf. These rows are filled as
    // not editable because the text is derived from the path and has no label to write back to.
    if (SubWallSettingManager* store = wallSettingStore())
        for (const auto& drawing : store->referenceDrawings)
            names.push_back(drawing ? std::filesystem::path(drawing->sourcePath).filename().string() : std::string());
    fillRows(1, names, false);
}

// Gives the index of the first ticked row, or -1. The result can index the store's vector
// directly, though the entry found there may still be null.
int GUI_SubWallSettingManager::selectedRow(int list) const
{
    const auto& rows = list == 0 ? propertyRows : drawingRows;
    SubWallSettingManager* store = wallSettingStore();
    const size_t count = !store ? 0 : list == 0 ? store->settings.size() : store->referenceDrawings.size();
    // The search stops at the number of stored entries, so a tick left on a hidden surplus row
    // cannot yield an index past the end of the vector.
    for (size_t i = 0; i < rows.size() && i < count; ++i)
        if (isToggleSelected(rows[i].check))
            return int(i);
    return -1;
}

void GUI_SubWallSettingManager::selectPropertyRow(CEGUI::Window* check)
{
    // Changing the ticks raises the same event as a click; the guard keeps onRowToggled from
    // reacting halfway through.
    restoreUpdatingFlag scope(updating);
    for (const ListRow& row : propertyRows)
        setToggleSelected(row.check, row.check == check);
}

// ---- view ------------------------------------------------------------------------------------------

void GUI_SubWallSettingManager::rememberCamera()
{
    if (VORN::Camera* cam = wallSettingCamera()) {
        camera.position = cam->getPosition();
        camera.orientation = cam->getOrientation();
        camera.orthoHeight = cam->getOrthoWindowHeight();
        camera.orthoWidth = cam->getOrthoWindowWidth();
        camera.farClip = cam->getFarClipDistance();
        camera.nearClip = cam->getNearClipDistance();
    }
}

void GUI_SubWallSettingManager::restoreCamera()
{
    if (VORN::Camera* cam = wallSettingCamera()) {
        cam->setPosition(camera.position);
        cam->setOrientation(camera.orientation);
        cam->setOrthoWindowHeight(camera.orthoHeight);
        cam->setFarClipDistance(camera.farClip);
        cam->setNearClipDistance(camera.nearClip);
    }
}

// Switches between the selected drawing and the model. A request to show falls back to the hiding
// branch when no row is ticked or its entry is null, so the model view comes back instead of an
// empty scene.
bool GUI_SubWallSettingManager::showSelectedDrawing(bool show)
{
    // Cleared on every call, whether showing or hiding, so a caller that wants to keep a picked
    // point has to store it after this method returns.
    basePoint = VORN::Vector3::ZERO;
    SubWallSettingManager* store = wallSettingStore();
    const int row = selectedRow(1);
    if (show && store && row >= 0 && store->referenceDrawings[size_t(row)]) {
        StrReferenceGraph& drawing = *store->referenceDrawings[size_t(row)];
        if (rememberedModel)
            rememberedModel->setVisible(false);
        // The entities are brought to the origin without rotation before the bounding box is
        // taken; otherwise the camera would be framed on their former place.
        for (const auto& [layer, entities] : drawing.entityLayerMap)
            for (const auto& entity : entities)
                if (entity) {
                    entity->setOrientationAndNotify(VORN::Quaternion::IDENTITY);
                    entity->setPosition(VORN::Vector3::ZERO, false, false);
                }
        drawing.setVisible(true);
        GUI_Main* main = GUI_Main::getSingletonPtr();
        if (RenderPackage* package = main ? main->currentPackage() : nullptr) {
            const VORN::Aabb box = drawing.boundingBox();
            package->viewBox(box, VORN::Quaternion::IDENTITY);
            package->zoomToBox(box);
        }
    } else {
        if (store)
            for (const auto& drawing : store->referenceDrawings)
                if (drawing)
                    drawing->setVisible(false);
        // A hidden remembered model is the sign that a drawing had taken over the view. If the
        // model is already shown the camera is left alone, so repeated hide requests do not undo
        // the user's navigation.
        if (rememberedModel && !wallSettingShown(*rememberedModel)) {
            restoreCamera();
            rememberedModel->setVisible(true);
        }
    }
    requestRedraw();
    return true;
}

// ---- modes -----------------------------------------------------------------------------------------

void GUI_SubWallSettingManager::enterMode(int newMode)
{
    // Modes exist only while the dialog is visible; a request made on a hidden dialog changes
    // nothing.
    if (!visible)
        return;
    switch (newMode) {
    case kIdle:
        mode = newMode;
        wallSettingInteraction(0);
        break;
    case kFrontBasePoint:
    case kBackBasePoint:
        mode = newMode;
        // The side chosen here outlives the base point step and is read when walls are linked.
        // ButtonBasePoint2 leads to kBackBasePoint, sets this to true, and the linked walls then
        // get autoHoleFlag false.
        backElevation = newMode == kBackBasePoint;
        wallSettingPrompt(backElevation ? "请选择墙参照图的一个点作为墙（背立面）的基点,ESC或右键退出"
                                        : "请选择墙参照图的一个点作为墙（正立面）的基点,ESC或右键退出");
        wallSettingInteraction(GUI_Main::kModePointInput);
        break;
    case kLinkWalls:
    case kCableBoxLayers:
    case kEmbeddedPartLayers:
    case kHoleLayers:
        mode = newMode;
        // Starts from an empty selection so that objects picked earlier are not taken for this
        // mode. Should the clearing be reported back, onSelectionChanged ignores an empty
        // selection.
        wallSettingClearSelection(nullptr, true);
        if (newMode == kLinkWalls) {
            wallSettingPrompt("请选择要链接的墙");
        } else if (newMode == kCableBoxLayers) {
            wallSettingPrompt("开始指定线盒层,（请先选择合适的线盒属性）,ESC或右键退出");
            wallSettingPrompt("线盒边线需围合成封闭区域才能被识别");
        } else if (newMode == kEmbeddedPartLayers) {
            wallSettingPrompt("开始指定埋件层,ESC或右键退出");
        } else {
            wallSettingPrompt("开始指定孔洞层,ESC或右键退出");
        }
        wallSettingInteraction(0);
        break;
    default: break;
    }
}

void GUI_SubWallSettingManager::leaveMode()
{
    if (!visible)
        return;
    // Assigning a setting is a flag of its own beside mode, so both can be active and both have to
    // be ended here.
    if (assigning) {
        wallSettingPrompt("已退出指定墙属性");
        assigning = false;
    }
    // Has to come before mode is reset, since the text is chosen by the mode being left.
    if (const char* message = wallSettingExitMessage(mode))
        wallSettingPrompt(message);
    showSelectedDrawing(false);
    if (visible) {
        mode = kIdle;
        wallSettingInteraction(0);
    }
}

void GUI_SubWallSettingManager::setVisible(bool show)
{
    // Must run before the base class hides the dialog, because leaveMode returns at once when
    // visible is false and the mode would stay armed.
    if (!show)
        leaveMode();
    GUI_Base::setVisible(show);
    if (show) {
        // The lists are filled before the drawing is shown, because filling ticks row 0 when
        // nothing is selected and the drawing is found through that tick.
        refreshPropertyList();
        refreshDrawingList();
    }
    showSelectedDrawing(show);
}

bool GUI_SubWallSettingManager::pickPoint(const VORN::Vector3& point)
{
    if (mode != kFrontBasePoint && mode != kBackBasePoint)
        return false;
    // Brings the model back so that walls can be picked next. It also zeroes basePoint, which is
    // why the point is stored on the line after it.
    showSelectedDrawing(false);
    // Height is dropped: a pick at (1.2, 3, 4.5) is kept as (1.2, 0, 4.5).
    basePoint = VORN::Vector3(point.x, 0, point.z);
    if (visible) {
        mode = kLinkWalls;
        wallSettingClearSelection(nullptr, true);
        wallSettingPrompt("请选择要链接的墙");
        wallSettingInteraction(0);
    }
    return false;
}

// ---- selection -------------------------------------------------------------------------------------

bool GUI_SubWallSettingManager::onSelectionChanged(void* undoSlot)
{
    if (!visible)
        return false;
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (!main)
        return false;
    UndoBase* localGroup = nullptr;
    // Binding a reference to the caller's slot lets a group opened further down reach the caller.
    // Without a slot a local pointer takes its place.
    UndoBase*& group = undoSlot ? *static_cast<UndoBase**>(undoSlot) : localGroup;
    if (main->selection.objects.empty())
        return true;
    // A copy, because handleSelection clears the main selection while it still works with these
    // objects.
    const auto objects = main->selection.objects;
    return handleSelection(objects, group);
}

bool GUI_SubWallSettingManager::handleSelection(const std::vector<std::shared_ptr<BaseObject>>& objects,
                                                UndoBase*& group)
{
    restoreUpdatingFlag scope(updating);
    SubWallSettingManager* store = wallSettingStore();
    bool handled = false;
    bool changed = false;
    // Not exclusive with the mode handling below: one selection can hand out a setting and also
    // serve the current mode.
    if (assigning) {
        const int row = selectedRow(0);
        if (row >= 0 && store) {
            // Counts walls, not selected objects: three walls and two slabs are reported as 3.
            int count = 0;
            for (const auto& object : objects)
                if (object && object->getTypeFlag() == Wall_prefab3D::kTypeFlag) {
                    static_cast<Wall_prefab3D&>(*object).mainSetting = store->settings[size_t(row)];
                    ++count;
                }
            handled = true;
            wallSettingPrompt(("已成功设置" + std::to_string(count) + "墙属性").c_str());
        } else {
            wallSettingPrompt("请先创建新的墙属性");
        }
    }
    if (mode == kLinkWalls) {
        const int row = selectedRow(1);
        int count = 0;
        for (const auto& object : objects)
            if (object && object->getTypeFlag() == Wall_prefab3D::kTypeFlag) {
                ++count;
                if (row >= 0 && store) {
                    auto& wall = static_cast<Wall_prefab3D&>(*object);
                    wall.referenceDrawing = store->referenceDrawings[size_t(row)];
                    wall.autoHoleFlag = !backElevation;
                    wall.auxVector = basePoint;
                }
            }
        wallSettingPrompt(("已经将参照图链接到  " + std::to_string(count) + " 个墙").c_str());
        // Saves the view on the model now, before the drawing is shown again at the end and moves
        // the camera; a later hide returns to this place.
        rememberCamera();
        changed = true;
    } else if (const int category = wallSettingCategory(mode); category >= 0) {
        const int row = selectedRow(1);
        // Leaves before the clean-up below, so the selection stays as it was and the mode remains
        // active.
        if (row < 0 || !store || !store->referenceDrawings[size_t(row)])
            return false;
        store->referenceDrawings[size_t(row)]->assignLayersToCategory(objects, category, group);
        changed = true;
    }
    // Passes the same group as the layer assignment, so the cleared selection and the assignment
    // can share one undo step.
    if (changed || handled)
        wallSettingClearSelection(&group, false);
    // Assigning lasts for one selection, even when there was no setting to hand out, whereas a
    // mode on its own stays active for further selections.
    if (assigning)
        leaveMode();
    if (mode == kLinkWalls)
        showSelectedDrawing(true);
    return true;
}

// ---- buttons ---------------------------------------------------------------------------------------

std::vector<Wall_prefab3D*> GUI_SubWallSettingManager::wallsLinking(const StrReferenceGraph& drawing)
{
    // Searches the floors of every building, not just the current one, and compares by identity,
    // so two imports of the same file count as different drawings. The plain pointers returned do
    // not keep the walls alive.
    std::vector<Wall_prefab3D*> out;
    if (ObjectManager* objects = ObjectManager::getSingletonPtr())
        for (const auto& building : objects->buildings)
            if (building)
                for (const auto& floor : building->floors)
                    if (floor)
                        for (Wall_prefab3D* wall : floor->childrenOfType<Wall_prefab3D>())
                            if (wall->referenceDrawing.get() == &drawing)
                                out.push_back(wall);
    return out;
}

void GUI_SubWallSettingManager::removeDrawing(int row)
{
    SubWallSettingManager* store = wallSettingStore();
    if (!store || row < 0 || size_t(row) >= store->referenceDrawings.size())
        return;
    std::vector<Wall_prefab3D*> linked;
    if (const auto& drawing = store->referenceDrawings[size_t(row)])
        linked = wallsLinking(*drawing);
    // Asks only when walls would lose their link; an unlinked drawing or a null entry is removed
    // without a question. Any answer other than Yes leaves walls and store unchanged.
    if (!linked.empty()) {
        os::MessageBoxRequest request;
        request.text = "该墙参照图已链接到 " + std::to_string(linked.size()) +
                       " 个墙，删除后这些墙将取消链接，是否继续？";
        request.caption = "确认";
        request.buttons = os::MessageBoxButtons::YesNo;
        request.icon = os::MessageBoxIcon::Question;
        if (os::showMessageBox(request) != os::MessageBoxAnswer::Yes)
            return;
        // The walls share ownership of the drawing, so without this they would keep it alive and
        // linked after it has left the store.
        for (Wall_prefab3D* wall : linked)
            wall->referenceDrawing.reset();
    }
    store->removeReferenceGraph(row);
    // Ticks belong to row positions. Removing row 0 of three while it is ticked shows the drawing
    // that used to be second; if no ticked row has an entry left, the model returns.
    showSelectedDrawing(true);
}

void GUI_SubWallSettingManager::pressButton(const std::string& name)
{
    // Held for the whole press, so that list and toggle changes made by a branch do not come back
    // through the row handlers.
    restoreUpdatingFlag scope(updating);
    SubWallSettingManager* store = wallSettingStore();
    const bool haveDrawing = store && !store->hasNoDrawings();
    if (name == "BtnAppointSetting") {
        wallSettingPrompt("开始指定墙属性,ESC或右键退出");
        assigning = true;
    } else if (name == "BtnImportManager" || name == "ButtonBack") {
        // The two buttons share a branch: the name decides the page, and both frames are then set
        // from drawingPage so that exactly one is visible and on top.
        drawingPage = name == "BtnImportManager";
        if (settingFrame && drawingFrame) {
            settingFrame->setVisible(!drawingPage);
            settingFrame->setAlwaysOnTop(!drawingPage);
            drawingFrame->setVisible(drawingPage);
            drawingFrame->setAlwaysOnTop(drawingPage);
        }
    } else if (name == "ButtonImport") {
        auto drawing = std::make_shared<StrReferenceGraph>();
        bool read = false;
        // A callable set in importDrawing takes precedence over the graphics system; with neither
        // available, read stays false and the new drawing is simply dropped.
        if (importDrawing)
            read = importDrawing(*drawing);
        else if (GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr())
            read = graphics->importReferenceDrawing(false, *drawing, nullptr);
        if (read && store) {
            drawing->setVisible(false);
            store->referenceDrawings.push_back(drawing);
            refreshDrawingList();
            // Forgets the floor from an earlier import first, so that nothing outdated is hidden
            // or shown when no floor qualifies. The first floor of the current building that is
            // shown and lacks the 0x10 state bit is then taken.
            rememberedModel.reset();
            if (ObjectManager* objects = ObjectManager::getSingletonPtr())
                for (const auto& floor : objects->currentBuilding().floors)
                    if (floor && wallSettingShown(*floor) && !(floor->stateFlags & 0x10)) {
                        rememberedModel = floor;
                        break;
                    }
            // Has to precede showSelectedDrawing, which moves the camera to the drawing; saving
            // afterwards would lose the model view.
            rememberCamera();
            showSelectedDrawing(true);
        }
    } else if (name == "ButtonBasePoint" || name == "ButtonBasePoint2") {
        if (haveDrawing) {
            showSelectedDrawing(true);
            if (visible)
                enterMode(name == "ButtonBasePoint" ? kFrontBasePoint : kBackBasePoint);
        }
    } else if (name == "ButtonEnter") {
        // Rebuilds the walls of the current building whether or not they were linked in this
        // session, then closes the dialog, which also ends the active mode.
        if (ObjectManager* objects = ObjectManager::getSingletonPtr())
            for (const auto& floor : objects->currentBuilding().floors)
                if (floor)
                    for (Wall_prefab3D* wall : floor->childrenOfType<Wall_prefab3D>())
                        wall->buildFromWallDrawing();
        setVisible(false);
    } else if (name == "BtnCableBoxlayer" || name == "BtnEmbedmentlayer" || name == "BtnCapholeslayer") {
        if (haveDrawing) {
            showSelectedDrawing(true);
            if (visible)
                enterMode(name == "BtnCableBoxlayer"    ? kCableBoxLayers
                          : name == "BtnEmbedmentlayer" ? kEmbeddedPartLayers
                                                        : kHoleLayers);
        }
    }
    // Runs after every button, even after closing; since each refresh checks the page, one of the
    // two does the work.
    refreshPropertyList();
    refreshDrawingList();
}

bool GUI_SubWallSettingManager::onButtonClicked(const CEGUI::EventArgs& args)
{
    const CEGUI::Window* window = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    // The delete buttons are recognised by window pointer because rows share the name
    // deleteSetting, which pressButton could not tell apart. Rows are hidden rather than
    // destroyed, so the clicked window survives its own handler.
    for (size_t i = 0; i < drawingRows.size(); ++i)
        if (drawingRows[i].remove == window) {
            {
                restoreUpdatingFlag scope(updating);
                removeDrawing(int(i));
            }
            refreshPropertyList();
            refreshDrawingList();
            return true;
        }
    for (const ListRow& row : propertyRows)
        if (row.remove == window)
            return true;
    pressButton(window->getName().c_str());
    return true;
}

bool GUI_SubWallSettingManager::onRowToggled(int list, const CEGUI::EventArgs& args)
{
    // Setting a tick below raises this event again for the other boxes; without the guard the
    // calls would feed each other.
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    CEGUI::Window* check = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    // Makes the check boxes act as a radio group: ticking one clears the rest, and unticking the
    // current one ticks it again, so a click cannot leave the list without a selection.
    if (isToggleSelected(check)) {
        for (const ListRow& row : list == 0 ? propertyRows : drawingRows)
            if (row.check != check)
                setToggleSelected(row.check, false);
    } else {
        setToggleSelected(check, true);
    }
    return true;
}

bool GUI_SubWallSettingManager::onPropertyToggled(const CEGUI::EventArgs& args) { return onRowToggled(0, args); }

bool GUI_SubWallSettingManager::onDrawingToggled(const CEGUI::EventArgs& args) { return onRowToggled(1, args); }

bool GUI_SubWallSettingManager::onNameEdited(const CEGUI::EventArgs& args)
{
    // Text and enabled state are also changed by fillRows; events from there must not be stored as
    // names.
    if (updating)
        return true;
    const CEGUI::Window* edit = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    SubWallSettingManager* store = wallSettingStore();
    for (size_t i = 0; i < propertyRows.size(); ++i)
        if (propertyRows[i].edit == edit && store && i < store->settings.size() && store->settings[i]) {
            // Renaming also selects the row, so a setting assigned next is the one just edited.
            selectPropertyRow(propertyRows[i].check);
            store->settings[i]->settingLabel = edit->getText().c_str();
            break;
        }
    // Rewrites the boxes from the store. Text typed into a row with no setting behind it is not
    // kept.
    refreshPropertyList();
    return true;
}

}  // namespace zel
