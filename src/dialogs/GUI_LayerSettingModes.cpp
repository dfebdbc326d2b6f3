// The layer setting panel's pick modes and its click dispatch: layer assignment from the
// selection, template ranges and floor ranges from a box, floor base points, the marks, the
// import of drawings and component lists, and the start of recognition.
#include "dialogs/GUI_LayerSetting.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>

#include "app/GraphicsSystem.h"
#include "building/BuildingHelpers.h"
#include "building/FloorStacking.h"
#include "catalogue/PropertyLibrary.h"
#include "dialogs/GUI_CustomBuildInManager.h"
#include "dialogs/GUI_LayerSettingShared.h"
#include "dialogs/GUI_ParmtabPhase.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "model/CollisionManager3.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "render/RenderPackage.h"
#include "os/MessageBox.h"
#include "recognition/BPCSearch.h"
#include "recognition/StrReferenceGraph.h"
#include "reverse/ParmTabSearchProssor.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"
#include "model/Shape3D.h"
#include "ui/GUI_WinLayersPop.h"
#include "varkon/VarkonImport.h"
#include "vorn/core/Camera.h"
#include "vorn/core/Plane.h"

namespace zel {

namespace layersettingdetail {

// One row per mode, read by ModeEntry order: mode number, button name, whether the button sits in
// the detail frame, entity category, text category, range kind, two start messages, exit message.
// A -1 means the mode has no such target and a null message prints nothing. Mode 10 fills both
// entity category 7 and text category 0, while mode 14 fills text category 4 alone. Category
// numbers are independent of mode numbers, so a new row needs both chosen. Mode 22 has no row;
// pickRay handles it directly.
const std::vector<ModeEntry>& modeTable()
{
    static const char* const kHoleHint =
        "洞口边线需围合成封闭区域才能被识别(如边线位于不同的图层中，请将所有包含洞线的图层指定为洞层)";
    static const std::vector<ModeEntry> table = {
        {1, "ButtonColumn", false, 0, -1, -1, "开始指定柱层,ESC或右键退出", nullptr, "已退出柱层指定"},
        {2, "ButtonLiang", false, 1, -1, -1, "开始指定梁层,ESC或右键退出", nullptr, "已退出梁层指定"},
        {3, "ButtonPrefebWall", false, 8, -1, -1, "开始指定预制墙层,ESC或右键退出", nullptr, "已退出预制墙层指定"},
        {4, "ButtonSituWall", false, 4, -1, -1, "开始指定现浇墙层,ESC或右键退出", nullptr, "已退出现浇墙层指定"},
        {5, "ButtonHole", false, 2, -1, -1, "开始指定洞层,ESC或右键退出", kHoleHint, "已退出洞层指定"},
        {6, "ButtonUnClipRebarHolelayer", false, 3, -1, -1, "开始指定洞层（底筋保留）,ESC或右键退出", kHoleHint,
         "已退出洞层（底筋保留）指定"},
        {7, "ButtonCuttingLine", false, 9, -1, -1, "开始指定板切分线,ESC或右键退出", nullptr, "已退出板切分线指定"},
        {8, "ButtonCableBox", false, 5, -1, -1, "开始指定线盒层,（请先选择合适的线盒属性）,ESC或右键退出",
         "线盒边线需围合成封闭区域才能被识别", "已退出线盒层指定"},
        {9, "ButtonWaterStop", false, 6, -1, -1, nullptr, nullptr, nullptr},
        {10, "ButtonAxis", false, 7, 0, -1, "开始指定轴线及轴号层,ESC或右键退出", nullptr, "已退出轴线及轴号层指定"},
        {11, "BeamDimX", false, 13, 1, -1, "开始指定梁平法标注X方向层,ESC或右键退出", nullptr,
         "已退出X方向梁平法标注层指定"},
        {12, "BeamDimY", false, 14, 2, -1, "开始指定梁平法标注Y方向层,ESC或右键退出", nullptr,
         "已退出Y方向梁平法标注层指定"},
        {13, "ColumnName", false, 15, 3, -1, "开始指定柱名称层,ESC或右键退出", nullptr, "已退出柱名称层指定"},
        {14, "PlateName", false, -1, 4, -1, "开始指定板名称层,ESC或右键退出", nullptr, "已退出板名称层指定"},
        {15, "ButtonPlateOutLine", false, 17, -1, -1, "开始指定板轮廓线层,ESC或右键退出", nullptr, "已退出板轮廓线层指定"},
        {16, "BtnSubplateStiffeners", false, 18, -1, -1, "开始指定板上补强筋,ESC或右键退出", nullptr,
         "已退出板上补强筋层指定"},
        {17, "ButtonTk", true, 19, -1, -1, "开始指定图框层,ESC或右键退出", nullptr, nullptr},
        {18, "ButtonTabFrame", true, 20, -1, -1, "开始指定图参数表格框,ESC或右键退出", nullptr, nullptr},
        {19, "mBtnAsign_plateOutLine", true, 21, -1, -1, "开始指定板边线,ESC或右键退出", nullptr, nullptr},
        {20, "mBtnAsign_walking", true, 22, -1, -1, "开始指定桁架筋线,ESC或右键退出", nullptr, nullptr},
        {21, "mBtnAsign_rebar", true, 23, -1, -1, "开始指定引注线及文字,ESC或右键退出", nullptr, nullptr},
        {24, "ButtonRec_0", true, -1, -1, 0, nullptr, nullptr, nullptr},
        {25, "ButtonRec_1", true, -1, -1, 1, nullptr, nullptr, nullptr},
        {26, "ButtonRec_2", true, -1, -1, 2, nullptr, nullptr, nullptr},
        {27, "ButtonRec_3", true, -1, -1, 3, nullptr, nullptr, nullptr},
        {28, "ButtonRec_4", true, -1, -1, 4, nullptr, nullptr, nullptr},
        {29, "ButtonRec_5", true, -1, -1, 5, nullptr, nullptr, nullptr},
        {30, "ButtonRec_6", true, -1, -1, 6, nullptr, nullptr, nullptr},
    };
    return table;
}

// Linear search by mode number. The returned pointer stays valid for the whole run because the
// table is a constant static. Null comes back for 0 (no mode active) and for 22, so callers test
// it before use.
const ModeEntry* modeEntry(int mode)
{
    for (const ModeEntry& e : modeTable())
        if (e.mode == mode)
            return &e;
    return nullptr;
}

bool holdsEntities(const StrReferenceGraph* drawing)
{
    return drawing && !drawing->entityLayerMap.empty() && !drawing->entityLayerMap.begin()->second.empty();
}

// Looks the category up with find, so asking about a category that was never filled does not add
// an empty list to the map. A null drawing, a missing category and an empty list all answer false.
bool categoryHolds(const StrReferenceGraph* drawing, int category)
{
    if (!drawing)
        return false;
    const auto it = drawing->objectLists.find(category);
    return it != drawing->objectLists.end() && !it->second.empty();
}

bool textCategoryHolds(const StrReferenceGraph* drawing, int category)
{
    // The range check comes before the index because textCategories has a fixed number of slots
    // and table rows use -1 for "no text category"; such a value answers false instead of reading
    // outside the array.
    return drawing && category >= 0 && category < StrReferenceGraph::kTextCategoryCount &&
           !drawing->textCategories[size_t(category)].empty();
}

bool structureReadyForRecognition(const StrReferenceGraph* drawing)
{
    // Category 1 (the beam mode) is required, together with at least one of 0 (columns), 4
    // (cast-in-place walls) or 8 (prefabricated walls). Beams alone are not enough, and neither
    // are columns and walls without beams.
    return categoryHolds(drawing, 1) &&
           (categoryHolds(drawing, 0) || categoryHolds(drawing, 4) || categoryHolds(drawing, 8));
}

bool markShown(const StrReferenceGraph* drawing, const ModeEntry& entry)
{
    // A row with a range kind is judged by its range alone. For the other rows one filled target
    // is enough: the axis mode shows its mark when either the lines of category 7 or the texts of
    // category 0 are present.
    if (entry.rangeKind >= 0)
        return drawing && !drawing->ranges[size_t(entry.rangeKind)].empty();
    return (entry.entityCategory >= 0 && categoryHolds(drawing, entry.entityCategory)) ||
           (entry.textCategory >= 0 && textCategoryHolds(drawing, entry.textCategory));
}

std::string formatGeneral(double value)
{
    char text[32];
    // %g keeps six significant digits and drops trailing zeros, so 2.50 becomes "2.5" and 1234567
    // becomes "1.23457e+06". Values needing more digits cannot be read back exactly from this
    // text.
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Reads the leading integer of a text without throwing: blanks and a plus sign are stepped over
// first because from_chars accepts neither. Parsing stops at the first character that is no digit,
// so " +3000mm" gives 3000 and "2.7" gives 2. Empty or non-numeric text gives 0, which a caller
// cannot tell from a typed 0.
int integerValueOf(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    long long v = 0;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    if (first < last && *first == '+')
        ++first;
    const auto [ptr, ec] = std::from_chars(first, last, v);
    // Numbers too large even for long long saturate by sign here. Those that fit long long but not
    // int are clamped at the end, so 99999999999 becomes 2147483647 on that path.
    if (ec == std::errc::result_out_of_range)
        return (first < last && *first == '-') ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    if (ec != std::errc() || ptr == first)
        return 0;
    return int(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

CEGUI::Window* layerChild(CEGUI::Window* parent, const char* path)
{
    // CEGUI's getChild throws for a path that does not exist, so isChild is asked first and a
    // missing window becomes a null the caller can test.
    return parent && parent->isChild(path) ? parent->getChild(path) : nullptr;
}

void setEditValidation(CEGUI::Window* box, const char* pattern)
{
    // The cast yields null for a null window as well as for one that is no edit box, so both cases
    // are quietly ignored.
    if (auto* edit = dynamic_cast<CEGUI::Editbox*>(box))
        edit->setValidationString(pattern);
}

// Replaces the whole list of a combo box; each item's id is its index in the vector. A window that
// is not a combo box is left untouched, and an index outside the list, such as -1, fills the list
// without selecting anything.
void fillOptionCombo(CEGUI::Window* window, const std::vector<std::string>& items, int selected)
{
    auto* combo = dynamic_cast<CEGUI::Combobox*>(window);
    if (!combo)
        return;
    combo->resetList();
    for (size_t i = 0; i < items.size(); ++i) {
        // The cast to utf8 makes CEGUI decode the bytes as UTF-8; a plain char pointer would not
        // be decoded, and the Chinese entries would come out garbled. The combo box takes over the
        // item and deletes it when the list is reset.
        auto* item = new CEGUI::ListboxTextItem(reinterpret_cast<const CEGUI::utf8*>(items[i].c_str()), CEGUI::uint(i));
        item->setTextColours(CEGUI::Colour(0xFF000000));
        combo->addItem(item);
    }
    combo->setReadOnly(true);
    // The edit field's text is set explicitly along with the selection, so that the closed box
    // displays the chosen entry.
    if (selected >= 0 && size_t(selected) < combo->getItemCount()) {
        combo->setItemSelectState(size_t(selected), true);
        combo->setText(combo->getListboxItemFromIndex(size_t(selected))->getText());
    }
}

const std::vector<std::string>& concreteGrades()
{
    static const std::vector<std::string> v = {"C20", "C25", "C30", "C35", "C40", "C45", "C50", "C55", ">=C60", "不替用"};
    return v;
}

const std::vector<std::string>& rebarGrades()
{
    static const std::vector<std::string> v = {"HPB300", "HRB335", "HRB400", "HRB500", "不替用"};
    return v;
}

const std::vector<std::string>& standardTrussTypes()
{
    // The order carries meaning wherever an index is used: eight A entries from 70 to 140 in steps
    // of 10, then the same for B. B_90 is therefore index 8 + (90 - 70) / 10 = 10. Inserting an
    // entry in the middle shifts all later indices.
    static const std::vector<std::string> v = {"A_70", "A_80", "A_90", "A_100", "A_110", "A_120", "A_130", "A_140",
                                               "B_70", "B_80", "B_90", "B_100", "B_110", "B_120", "B_130", "B_140"};
    return v;
}

}  // namespace layersettingdetail

using namespace layersettingdetail;

namespace {

// Covers the modes that assign layers from a selection. Range modes 24 to 30 and floor range mode
// 22 fall outside, so the drawing stays fully shown while they are active.
bool isLayerAssignMode(int mode) { return mode >= 1 && mode <= 21; }

StrReferenceGraph* currentLayerDrawing()
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    return objects ? objects->currentReferenceGraph : nullptr;
}

// The plan rectangle of a box pick from the side planes of its frustum in a plan view: each side
// plane stands upright and bounds x or z.
bool planRectangleOfBox(const std::array<VORN::Plane, 6>& volume, StrReferenceGraph::Range& out)
{
    std::vector<float> xs, zs;
    for (const VORN::Plane& p : volume) {
        // Planes with a mostly vertical normal are the near and far ends of the box when looking
        // down; they say nothing about x or z.
        if (std::abs(p.normal.y) > 0.5f)
            continue;
        // An upright plane satisfies normal.x * x + d = 0, so it cuts the x axis at -d / normal.x.
        // With normals (1,0,0), d = -5 and (-1,0,0), d = 12 the bounds are x = 5 and x = 12. The
        // larger normal component decides the axis, and the 1e-6 limit keeps the division away
        // from zero.
        if (std::abs(p.normal.x) >= std::abs(p.normal.z) && std::abs(p.normal.x) > 1e-6f)
            xs.push_back(-p.d / p.normal.x);
        else if (std::abs(p.normal.z) > 1e-6f)
            zs.push_back(-p.d / p.normal.z);
    }
    // Two bounds are needed on each axis to close a rectangle. With fewer, the output is left
    // unwritten and the caller must not use it. Taking minimum and maximum afterwards makes the
    // order of the planes, and so the drag direction, irrelevant.
    if (xs.size() < 2 || zs.size() < 2)
        return false;
    out.min[0] = *std::min_element(xs.begin(), xs.end());
    out.max[0] = *std::max_element(xs.begin(), xs.end());
    out.min[2] = *std::min_element(zs.begin(), zs.end());
    out.max[2] = *std::max_element(zs.begin(), zs.end());
    out.min[1] = out.max[1] = 0.0f;
    return true;
}

os::MessageBoxAnswer askLayerPanel(const char* text, os::MessageBoxButtons buttons)
{
    return os::showMessageBox({text, "提示", buttons, os::MessageBoxIcon::Question});
}

}  // namespace

// Finds the button afresh on each call, below the detail frame or below the reference frame
// depending on the table row. Null means an unknown mode, a frame that is not there or no child of
// that name.
CEGUI::Window* GUI_LayerSetting::buttonOfMode(int mode) const
{
    const ModeEntry* entry = modeEntry(mode);
    if (!entry)
        return nullptr;
    if (entry->detailFrame)
        return detailFrame_ ? detailFrame_->getChildRecursive(entry->button) : nullptr;
    CEGUI::Window* reference = rootWindow() && rootWindow()->isChild("referenc_frame") ? rootWindow()->getChild("referenc_frame")
                                                                                      : nullptr;
    return reference ? reference->getChildRecursive(entry->button) : nullptr;
}

// Compares window identity rather than names, so a window elsewhere that shares a button's name
// does not match. The null test matters because buttonOfMode may itself return null, which would
// otherwise equal a null window. 0 means no mode, letting callers use the result as a condition.
int GUI_LayerSetting::modeOfButton(const CEGUI::Window* window) const
{
    for (const ModeEntry& entry : modeTable())
        if (window && buttonOfMode(entry.mode) == window)
            return entry.mode;
    return 0;
}

// Box and point picks are read in plan, and planRectangleOfBox depends on the box's side planes
// being upright, so the view is turned before such a pick begins. The -0.9999 limit tolerates a
// tilt of about 0.8 degrees for a unit direction.
void GUI_LayerSetting::turnViewToPlan()
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (!main)
        return;
    // A camera already looking straight down keeps its view.
    if (RenderPackage* package = main->currentPackage(); package && package->camera &&
                                                         package->camera->getDirection().y < -0.9999f)
        return;
    main->viewTop();
}

void GUI_LayerSetting::startMode(int mode)
{
    const ModeEntry* entry = modeEntry(mode);
    if (!entry)
        return;
    GUI_Main* main = GUI_Main::getSingletonPtr();
    // Range modes take a dragged box instead of a selection. They clear hover and highlight, reset
    // any capture in progress and switch the interaction mode, then return early: the current
    // selection stays and no start message is printed.
    if (entry->rangeKind >= 0) {
        turnViewToPlan();
        if (main) {
            main->clearHover();
            main->clearHighlightedObjects();
            if (CollisionManager3* collisions = CollisionManager3::getSingletonPtr())
                collisions->resetCapture();
            main->setInteractionMode(GUI_Main::kModePanelRect1);
        }
        assignMode = mode;
        return;
    }
    // Cable boxes and water stops need a property record to hand to what is assigned.
    if (mode == 8 || mode == 9) {
        const int kind = mode == 8 ? kPropertyCableBox : kPropertyWaterStop;
        // An empty library first gets one record under a unique name, so the manager opened below
        // has something to show and the assignment has something to use.
        PropertyLibrary& library = getPropertyLibrary(kind);
        if (library.size() == 0)
            library.getOrCreate(library.makeUniqueName(mode == 8 ? "XH" : "ZSJ"));
        if (main && main->customBuildInManager) {
            main->customBuildInManager->openKind(kind);
            main->customBuildInManager->setVisible(true);
        }
    }
    if (main) {
        UndoBase* group = nullptr;
        // The selection is emptied before the new mode number is stored. Anything the clearing
        // triggers therefore still sees the previous assignMode, and objects selected earlier are
        // not assigned to the new mode's category.
        main->clearSelection(&group, false, true);
    }
    assignMode = mode;
    if (entry->start)
        consolePrint(entry->start, kConsoleHint, kConsoleBlack);
    if (entry->start2)
        consolePrint(entry->start2, kConsoleHint, kConsoleBlack);
}

void GUI_LayerSetting::leaveMode()
{
    GUI_Base::leaveMode();
    // The exit message depends on assignMode, so it is looked up before the mode is reset. Rows
    // without an exit text leave silently.
    if (const ModeEntry* entry = modeEntry(assignMode); entry && entry->exit)
        consolePrint(entry->exit, kConsoleHint, kConsoleBlack);
    // Remembered before the reset because applyDisplayRule reads assignMode: it must already be 0
    // there for the hidden layers to come back. Swapping the two steps would hide the assigned
    // layers once more.
    const bool wasLayerMode = isLayerAssignMode(assignMode);
    assignMode = 0;
    // Only a pending point pick is cancelled here, since setPickState(0) also resets the
    // interaction mode and the capture.
    if (pickState != 0)
        setPickState(0);
    if (wasLayerMode)
        applyDisplayRule();
}

void GUI_LayerSetting::onUndoChanged(UndoBase* record)
{
    GUI_Base::onUndoChanged(record);
    // The marks follow the drawing's data even while the panel is hidden; only the display rule
    // below depends on visibility.
    updateAssignmentMarks();
    // In a layer mode the drawing hides what is assigned: an assignment undone or redone there
    // shows or hides its layer again, so that it can be picked once more.
    if (isVisible() && isLayerAssignMode(assignMode))
        applyDisplayRule();
}

// The single place that derives the drawing's visibility from the mode: in modes 1 to 21 layers
// already assigned are hidden, leaving what is still to be picked, and in every other state the
// whole drawing is shown. Because it runs after most actions, visibility set by hand lasts only
// until the next call.
void GUI_LayerSetting::applyDisplayRule()
{
    StrReferenceGraph* drawing = currentLayerDrawing();
    if (!drawing)
        return;
    if (isLayerAssignMode(assignMode))
        drawing->hideCategorised();
    else
        drawing->setVisible(true);
}

bool GUI_LayerSetting::onSelectionChanged(void* undoSlot)
{
    GUI_Base::onSelectionChanged(undoSlot);
    GUI_Main* main = GUI_Main::getSingletonPtr();
    StrReferenceGraph* drawing = currentLayerDrawing();
    // An empty selection ends here. That also stops the work if clearing the selection further
    // down reports back to this method.
    if (!isVisible() || !main || !drawing || GUI_Main::isSelectionEmpty(main->selection))
        return true;
    // The objects are read in place (the entity assignment reads them before its first edit);
    // the texts are taken before it.
    const SelectionSet& selection = main->selection;
    const std::vector<std::shared_ptr<TextBatch>> labels = selection.labels;
    UndoBase* localGroup = nullptr;
    // The caller may pass the address of its own undo group; the edits then join that group.
    // Otherwise a local one starts as null. Both assignments below receive the same reference, so
    // in mode 10 the axis lines and their texts share one group.
    UndoBase*& group = undoSlot ? *static_cast<UndoBase**>(undoSlot) : localGroup;
    bool assigned = false;
    if (const ModeEntry* entry = modeEntry(assignMode); entry && isLayerAssignMode(assignMode)) {
        if (entry->entityCategory >= 0) {
            drawing->assignLayersToCategory(selection.objects, entry->entityCategory, group);
            assigned = true;
        }
        if (entry->textCategory >= 0) {
            drawing->assignTextLayersToCategory(labels, entry->textCategory, group);
            assigned = true;
        }
        // Axis lines or their numbers have just changed, so the floor axes are taken from the
        // project again.
        if (assignMode == 10)
            refreshFloorAxesFromProject();
    }
    // The picked objects have served their purpose once assigned. Without an active layer mode
    // nothing was assigned, and the user's selection is kept.
    if (assigned) {
        updateTutorialFlags();
        main->clearSelection(nullptr, false, false);
    }
    updateCreateModelButton();
    updateAssignmentMarks();
    applyDisplayRule();
    return true;
}

bool GUI_LayerSetting::pickRay(const std::array<VORN::Plane, 6>& volume)
{
    const GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr();
    if (graphics && graphics->workPhase != 0)
        return false;
    StrReferenceGraph::Range rect;
    // A box that yields no rectangle changes nothing: neither a range nor a mark is touched.
    if (!planRectangleOfBox(volume, rect))
        return true;
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    // The range kind is the mode minus 24, matching the table's rangeKind column: mode 26 writes
    // range 2. The two must be changed together.
    if (assignMode >= 24 && assignMode <= 30) {
        if (StrReferenceGraph* drawing = currentLayerDrawing()) {
            UndoBase* group = nullptr;
            drawing->assignRange(rect, assignMode - 24, group);
        }
        updateAssignmentMarks();
        applyDisplayRule();
        return true;
    }
    if (assignMode == 22 && objects) {
        auto& floors = objects->currentBuilding().floors;
        // activeFloorIndex may be negative or outlive a removed floor, so it is checked against
        // the floor list and, separately, against floorRows before each use. A floor that is no
        // FloorLayer is skipped.
        if (activeFloorIndex >= 0 && size_t(activeFloorIndex) < floors.size())
            if (auto* floor = dynamic_cast<FloorLayer*>(floors[size_t(activeFloorIndex)].get())) {
                if (GUI_Main* main = GUI_Main::getSingletonPtr())
                    main->clearSelection(nullptr, false, false);
                floor->setReferenceRange(VORN::Vector3(rect.min[0], 0, rect.min[2]),
                                         VORN::Vector3(rect.max[0], 0, rect.max[2]), false);
                // The range keeps no undo record; the change counter still sees it.
                if (UndoStack* stack = UndoStack::getSingletonPtr())
                    stack->markChanged();
                if (size_t(activeFloorIndex) < floorRows.size() && floorRows[size_t(activeFloorIndex)].rangeImage)
                    floorRows[size_t(activeFloorIndex)].rangeImage->setVisible(true);
                refreshFloorAxesFromProject();
                updateCreateModelButton();
            }
        objects->updateFloorLabels();
    }
    return true;
}

// Takes the clicked point as the base point of the active floor. It acts only while pickState is 1
// and returns false on each path. The pick ends after one click, even if no floor was active.
bool GUI_LayerSetting::pickPoint(const VORN::Vector3& point)
{
    if (pickState != 1)
        return false;
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (objects) {
        auto& floors = objects->currentBuilding().floors;
        FloorLayer* picked = activeFloorIndex >= 0 && size_t(activeFloorIndex) < floors.size()
                                 ? dynamic_cast<FloorLayer*>(floors[size_t(activeFloorIndex)].get())
                                 : nullptr;
        if (picked) {
            picked->setBasePoint(point, false);
            if (picked->originMarker)
                picked->originMarker->setCustomColour({1.0f, 0.0f, 0.0f});
            // Confirmation is withdrawn from all floors, the picked one included. Other floors
            // that were confirmed also lose their row image and origin marker. If floor 0 was
            // confirmed and floor 2 is picked, row 0's image and marker disappear, all flags
            // become false, and row 2's image is shown below.
            for (size_t i = 0; i < floors.size(); ++i) {
                auto* floor = dynamic_cast<FloorLayer*>(floors[i].get());
                if (!floor)
                    continue;
                if (floor != picked && floor->basePointConfirmed) {
                    if (i < floorRows.size() && floorRows[i].basePointImage)
                        floorRows[i].basePointImage->setVisible(false);
                    if (floor->originMarker)
                        floor->originMarker->setVisible(false);
                }
                floor->basePointConfirmed = false;
            }
            picked->referenceBasePoint = point;
            if (size_t(activeFloorIndex) < floorRows.size() && floorRows[size_t(activeFloorIndex)].basePointImage)
                floorRows[size_t(activeFloorIndex)].basePointImage->setVisible(true);
            if (UndoStack* stack = UndoStack::getSingletonPtr())
                stack->markChanged();
        }
        objects->updateFloorLabels();
    }
    setPickState(0);
    updateCreateModelButton();
    return false;
}

// State 1 begins a point pick in plan view; state 0 ends it by returning the interaction mode to 0
// and dropping the capture. The state is stored first, so that the calls that follow already see
// the new value.
void GUI_LayerSetting::setPickState(int state)
{
    pickState = state;
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (state == 1) {
        turnViewToPlan();
        if (main) {
            main->clearHover();
            main->clearHighlightedObjects();
            main->setInteractionMode(GUI_Main::kModePointInput);
        }
    } else if (state == 0) {
        if (main)
            main->setInteractionMode(0);
        if (CollisionManager3* collisions = CollisionManager3::getSingletonPtr())
            collisions->resetCapture();
    }
    if (main)
        main->updateMouseCursor();
}

void GUI_LayerSetting::showAssignedLayers(int entityCategory, int textCategory)
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    StrReferenceGraph* drawing = currentLayerDrawing();
    if (!main || !main->winLayersPop || !drawing)
        return;
    // The popup receives pointers to the drawing's own lists, not copies, and null for a side the
    // mode does not have.
    GUI_WinLayersPop::EntityList* entities = entityCategory >= 0 ? &drawing->entityCategory(entityCategory) : nullptr;
    GUI_WinLayersPop::TextList* texts = textCategory >= 0 ? &drawing->textCategories[size_t(textCategory)] : nullptr;
    // Text-only modes are numbered from 100 so that they cannot collide with the entity categories
    // of the table: plate names, text category 4, open as 104. A mode with both, such as the axes,
    // opens under its entity category 7.
    main->winLayersPop->open(entityCategory >= 0 ? entityCategory : 100 + textCategory, entities, texts);
}

bool GUI_LayerSetting::onMarkClicked(const CEGUI::EventArgs& args)
{
    const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    if (!event || !event->window)
        return true;
    event->window->setVisible(false);
    // A mark is a child of its mode's button, so the parent window identifies the mode. Clicking
    // the mark of a range mode clears that range, while any other mark opens the list of assigned
    // layers.
    const int mode = modeOfButton(event->window->getParent());
    if (const ModeEntry* entry = modeEntry(mode)) {
        if (entry->rangeKind >= 0) {
            if (StrReferenceGraph* drawing = currentLayerDrawing()) {
                UndoBase* group = nullptr;
                drawing->clearRange(entry->rangeKind, group);
            }
        } else {
            showAssignedLayers(entry->entityCategory, entry->textCategory);
        }
    }
    updateAssignmentMarks();
    return true;
}

// ---- the click dispatch ---------------------------------------------------------------------------

bool GUI_LayerSetting::onButtonClicked(const CEGUI::EventArgs& args)
{
    const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    if (!event || !event->window)
        return true;
    CEGUI::Window* sender = event->window;
    const bool saved = updating;
    updating = true;
    // Puts the flag back on every way out. Several branches below return early, and a flag left at
    // true would stay raised after the click.
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{updating, saved};
    const std::string name = sender->getName().c_str();
    GUI_Main* main = GUI_Main::getSingletonPtr();
    ObjectManager* objects = ObjectManager::getSingletonPtr();

    // Buttons recognised by window identity go first, then the per-floor and per-axis rows, and
    // only then fixed names. The two row handlers do their work inside the condition, which is why
    // that branch has no body.
    if (const int mode = modeOfButton(sender)) {
        startMode(mode);
    } else if (handleFloorRowButton(sender) || handleAxisRowDelete(sender)) {
    } else if (name == "BtnCableBoxManager" || name == "BtnWaterStopManager" || name == "wkmgr") {
        if (main && main->customBuildInManager) {
            main->customBuildInManager->openKind(name == "wkmgr" ? 4 : name == "BtnCableBoxManager" ? 2 : 3);
            main->customBuildInManager->setVisible(true);
        }
    } else if (name == "BtConfirmMatch") {
        if (ParmTabSearchProssor* processor = firstFloorProcessor(false)) {
            processor->confirmMatch();
            if (main && main->parmtabPhase.built() && main->parmtabPhase->isVisible())
                main->parmtabPhase->refresh();
        }
    } else if (name == "BtnResetLayerSpecify") {
        StrReferenceGraph* drawing = currentLayerDrawing();
        // The question appears only if the drawing has entities. All marks are hidden directly
        // after the reset, since no assignment is left for them to show.
        if (drawing && !drawing->entityLayerMap.empty() &&
            askLayerPanel("是否复位所有指定图层？", os::MessageBoxButtons::OkCancel) == os::MessageBoxAnswer::Ok) {
            drawing->resetCategories();
            drawing->refreshDisplay();
            for (CEGUI::Window* mark : marks_)
                mark->setVisible(false);
        }
    } else if (name == "BtnHideSpecify") {
        if (StrReferenceGraph* drawing = currentLayerDrawing())
            drawing->hideCategorised();
        // Returns before the closing applyDisplayRule, which outside a layer mode would show the
        // hidden layers again at once.
        return true;
    } else if (name == "BtnShowAll") {
        if (StrReferenceGraph* drawing = currentLayerDrawing())
            drawing->setVisible(true);
        return true;
    } else if (name == "BtnImportDraft") {
        importDrawing();
    } else if (name == "BtnImportExcel") {
        importComponentList();
    } else if (name == "AddStandardLayer") {
        addStandardFloor();
        updating = false;
        updateTutorialFlags();
        updating = true;
    } else if (name == "ButtonSeach") {
        if (!objects)
            return true;
        // Results already on any floor: one question for the whole building.
        bool hasResults = false;
        // One non-empty result list on any floor is enough to ask. Result keys 10 to 12 are not
        // looked at, so lists stored only under those do not trigger the question.
        for (const auto& f : objects->currentBuilding().floors)
            if (const auto* floor = dynamic_cast<const FloorLayer*>(f.get()); floor && floor->search)
                for (int key : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 14, 15})
                    if (auto it = floor->search->results.find(key); it != floor->search->results.end() && !it->second.empty())
                        hasResults = true;
        if (hasResults && askLayerPanel("搜索数据已存在,您确定要覆盖吗?", os::MessageBoxButtons::YesNo) != os::MessageBoxAnswer::Yes) {
        } else {
            ParmTabSearchProssor* processor = firstFloorProcessor(false);
            // This second question concerns component type 0 with parameter sheets loaded but no
            // plate name texts (text category 4, filled by mode 14): matching would then rely on
            // outlines. Declining returns without starting recognition.
            if (processor && !processor->sheets.empty() && processor->params.componentType == 0 &&
                !textCategoryHolds(currentLayerDrawing(), 4) &&
                askLayerPanel("未指定板名称图层，反向建模数据将通过轮廓匹配，\n轮廓匹配将有较大的不精确性，后续需要手动匹配，\n是否继续?",
                         os::MessageBoxButtons::YesNo) != os::MessageBoxAnswer::Yes)
                return true;
            runRecognition();
        }
    } else if (name == "ButtonAddAxisX") {
        if (!addAxisRowX())
            consolePrint("可添加的轴线数量已达到上限！", kConsoleHint, kConsoleBlack);
    } else if (name == "ButtonAddAxisY") {
        addAxisRowY();
    } else if (name == "ButtonOK") {
        if (!applyAxisGrid())
            consolePrint("请先添加轴线和标准层！", kConsoleHint, kConsoleBlack);
    } else if (name == "ButtonPhaseDwg") {
        runDetailParseButton();
    } else if (name == "mBtnViewPhaseResoult") {
        if (main && main->parmtabPhase)
            main->parmtabPhase->setVisible(true);
    } else if (name == "mBtnCreateModel") {
        if (objects && !objects->building(0).floors.empty())
            if (ParmTabSearchProssor* processor = firstFloorProcessor(false))
                processor->createReverseModels(*objects->building(0).floors.front());
    }
    applyDisplayRule();
    // The flag is put back before the create button is updated, so that call runs with the value
    // from before the click; Restore then writes the same value once more.
    updating = saved;
    updateCreateModelButton();
    return true;
}

void GUI_LayerSetting::runRecognition()
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!objects)
        return;
    if (GUI_Main* main = GUI_Main::getSingletonPtr()) {
        main->clearHighlightedObjects();
        main->clearSelection(nullptr, false, false);
    }
    // Earlier undo records are dropped before recognition starts, so nothing done before this
    // point can be undone afterwards.
    if (UndoStack* stack = UndoStack::getSingletonPtr())
        stack->clear();
    consolePrint("正在根据指定层识别图纸中的柱、梁、墙、洞和楼板......", kConsoleHint, kConsoleBlack);
    if (CEGUI::Window* button = findWindow("ButtonSeach"))
        button->setEnabled(false);
    objects->runRecognitionStage();
}

void GUI_LayerSetting::importDrawing()
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr();
    if (!objects || !graphics)
        return;
    // Method 2 loads into drawing slot 1, every other method into slot 0.
    const size_t slot = selectedMethod() == 2 ? 1 : 0;
    const bool ok = graphics->importProjectDrawing(slot, isToggleSelected(findWindow("mBlockInsertSetting")), nullptr);
    // Parameter sheets are cleared whether or not the import succeeded, and the panel is refreshed
    // in both cases; only the tutorial flags wait for success.
    if (ParmTabSearchProssor* processor = firstFloorProcessor(false))
        processor->clearSheets();
    const bool saved = updating;
    // The click dispatch calls this with updating raised. It is lowered so that refresh runs as it
    // would outside a click, then set back to the caller's value.
    updating = false;
    refresh();
    if (ok)
        updateTutorialFlags();
    updating = saved;
}

void GUI_LayerSetting::importComponentList()
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!objects)
        return;
    ParmTabSearchProssor* processor = firstFloorProcessor(true);
    if (!processor)
        return;
    // A failed or cancelled import leaves the change counter, the result window and the panel as
    // they were.
    if (importExcelComponentLists(*processor, *this)) {
        // The lists read are the project's now: closing asks to save them.
        if (UndoStack* undo = UndoStack::getSingletonPtr())
            undo->markChanged();
        if (GUI_Main* main = GUI_Main::getSingletonPtr(); main && main->parmtabPhase)
            main->parmtabPhase->setVisible(true);
        const bool saved = updating;
        updating = false;
        refresh();
        updating = saved;
    }
}

void GUI_LayerSetting::runDetailParseButton()
{
    SearchParams params;
    const bool started = startDetailParse(params);
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    // A refused parse leaves the slots alone: the structure drawing and its assignments stay
    // where they are.
    if (!started || !objects || objects->currentReferenceGraph != objects->referenceGraphs[0].get())
        return;
    // The swap exchanges the owners only; both drawings stay alive and raw pointers to them remain
    // valid. The drawing from slot 0 now sits in slot 1 and stays current if it holds entities,
    // otherwise the one now in slot 0 becomes current. In the first case a second click finds the
    // current drawing outside slot 0 and does not swap back.
    std::swap(objects->referenceGraphs[0], objects->referenceGraphs[1]);
    StrReferenceGraph* moved = objects->referenceGraphs[1].get();
    objects->currentReferenceGraph = holdsEntities(moved) ? moved : objects->referenceGraphs[0].get();
}

}  // namespace zel
