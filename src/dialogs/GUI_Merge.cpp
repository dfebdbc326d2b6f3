/*
 * Drives a project merge as a small state machine kept in sourceBuilding, shiftPending and
 * alignmentStep. A click on the open button starts a countdown in update, openStep loads the other
 * project, and a second countdown leads to prepareAlignment, which lays that project beside the
 * current one. pickPoint then moves alignmentStep from 0 to 1 to 2, and executeMerge goes ahead
 * only at 2. The entry points that use the loaded record first call sourceStillListed, because the
 * object manager may have dropped it in the meantime. Row choices, kinds and button states are
 * also kept as plain members, so the logic works without windows.
 */
#include "dialogs/GUI_Merge.h"

#include <CEGUI/CEGUI.h>

#include <cstdio>

#include "app/GraphicsSystem.h"
#include "building/ModelArchive.h"
#include "command/CommandManager.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "os/FileDialog.h"
#include "os/MessageBox.h"
#include "recognition/StrReferenceGraph.h"
#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"
#include "ui/Widget_AutoScroll.h"
#include "vorn/core/Aabb.h"

namespace zel {

namespace {

constexpr const char* kMergeTitle = "项目合并";
constexpr const char* kMergeUndoQuestion = "此操作会清除所有的撤销记录并且无法撤销，是否继续？";
constexpr const char* kMergeAbandonQuestion = "没有完成合并，是否放弃合并？";
// The order is shared with chosenKinds and setChosenKinds, which address the boxes by index: 0 is
// plates, 5 the reference drawing, 6 its texts. Reordering the names here means changing both of
// them.
constexpr const char* kMergeCheckNames[7] = {"mMerg_plate", "mMerg_beam",   "mMerg_column",    "mMerg_wall",
                                             "mMerg_stair", "mMerg_refdwg", "mMerg_refdwgText"};
constexpr int kMergeEditingPhase = 2;
// Preview objects of the command registry: the rubber line and the base-point squares.
constexpr int kMergeSegmentPreview = 0;
constexpr int kMergeSquarePreview = 1;

// Tolerates a null window, so callers need no check when the dialog runs without a GUI. The cast
// to utf8 selects the CEGUI string constructor that decodes UTF-8; a plain char pointer would be
// taken byte by byte and garble the Chinese text.
void setMergeText(CEGUI::Window* window, const std::string& text)
{
    if (window)
        window->setText(reinterpret_cast<const CEGUI::utf8*>(text.c_str()));
}

// Blocks until the box is answered; any answer other than Yes counts as a refusal.
bool askMerge(const char* text)
{
    return os::showMessageBox({text, "确认", os::MessageBoxButtons::YesNo, os::MessageBoxIcon::Question}) ==
           os::MessageBoxAnswer::Yes;
}

// A window made like the template's part: same size, position and alignments.
CEGUI::Window* cloneMergePart(const char* type, const CEGUI::Window* from)
{
    CEGUI::Window* window = CEGUI::WindowManager::getSingleton().createWindow(type);
    window->setSize(from->getSize());
    window->setPosition(from->getPosition());
    window->setHorizontalAlignment(from->getHorizontalAlignment());
    window->setVerticalAlignment(from->getVerticalAlignment());
    return window;
}

// Null for an index past the end, for an empty slot and for a floor object that is not a
// FloorLayer, so one check by the caller covers all three.
FloorLayer* mergeFloorAt(const BuildingRecord& building, size_t i)
{
    return i < building.floors.size() ? dynamic_cast<FloorLayer*>(building.floors[i].get()) : nullptr;
}

}  // namespace

GUI_Merge::GUI_Merge()
{
    caption = kMergeTitle;
    windowTitle = kMergeTitle;
    // Everything is taken over unless the user unticks it (the layout's boxes start ticked).
    kinds_.plates = kinds_.beams = kinds_.columns = kinds_.walls = kinds_.stairs = true;
    kinds_.referenceDrawing = kinds_.referenceTexts = true;
    // Set before the layout is loaded, so the early return for a missing layout still leaves a
    // working loader. Without a graphics system the loading reports failure.
    loadMergeProject = [](const std::string& path) {
        GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr();
        return graphics && graphics->loadProject(path, kProjectMerge);
    };
    CEGUI::Window* root = loadDialogLayoutRoot(kLayout, "merge");
    if (!root)
        return;
    // Takes only the pixel part of the layout's size; a relative part would not be counted.
    width = uint32_t(root->getWidth().d_offset);
    height = uint32_t(root->getHeight().d_offset);
    setRootWindow(root);
    floorFrame_ = root->getChild("Floorlist_Frame");
    // The layout's single row serves twice: it becomes row 0, and addRow copies its look for each
    // further row. It therefore has to stay at the front of rows_.
    CEGUI::Window* templateRow = floorFrame_->getChild("eachfloor_backgroun");
    Row first;
    first.frame = templateRow;
    first.label = templateRow->getChild("desLayerName");
    first.combo = templateRow->getChild("srcLayerName");
    prepareCombo(first.combo);
    scroll_ = std::make_unique<Widget_AutoScroll>();
    scroll_->attachTo(floorFrame_);
    if (scroll_->outer)
        scroll_->outer->setAlwaysOnTop(true);
    // The row moves from the plain frame into the scroll list, where addRow later puts its copies
    // too. It stays hidden until refresh finds a floor for it.
    floorFrame_->removeChild(templateRow);
    templateRow->setVisible(false);
    scroll_->addChild(templateRow);
    rows_.push_back(first);
    for (int i = 0; i < 7; ++i)
        checks_[i] = root->getChild(kMergeCheckNames[i]);
    openButton_ = root->getChild("mOpenFile");
    pickAgainButton_ = root->getChild("mSelectAllMerged");
    mergeButton_ = root->getChild("mExcuteMegre");
    for (CEGUI::Window* button : {openButton_, pickAgainButton_, mergeButton_})
        button->subscribeEvent(CEGUI::PushButton::EventClicked, CEGUI::Event::Subscriber(&GUI_Merge::onButton, this));
}

// The scroll helper goes first, while the windows it was attached to still exist. The root is
// destroyed only if CEGUI's window manager is still alive, since at shutdown it may already be
// gone. Clearing the root pointer afterwards keeps the base class from being left with a destroyed
// window.
GUI_Merge::~GUI_Merge()
{
    scroll_.reset();
    rows_.clear();
    if (CEGUI::Window* root = rootWindow(); root && CEGUI::WindowManager::getSingletonPtr()) {
        detach();
        CEGUI::WindowManager::getSingleton().destroyWindow(root);
        setRootWindow(nullptr);
    }
}

// ---- rows ------------------------------------------------------------------------------------------

std::string GUI_Merge::floorRowText(const BaseObject& floor)
{
    const auto* layer = dynamic_cast<const FloorLayer*>(&floor);
    if (!layer)
        return std::string();
    char elevation[64];
    // Three decimals: an elevation of 3.6 is shown as 3.600.
    std::snprintf(elevation, sizeof elevation, "%0.3f", double(layer->topElevation()));
    return layer->floorRangeText() + "F  ( " + "标高 " + elevation + " 米 )";
}

// Called once per combobox, from the constructor for row 0 and from addRow for the others. A
// second call on the same box would subscribe the two drop list handlers again.
void GUI_Merge::prepareCombo(CEGUI::Window* combo)
{
    auto* box = dynamic_cast<CEGUI::Combobox*>(combo);
    if (!box)
        return;
    box->setReadOnly(true);
    // The wheel over a row still scrolls the list.
    box->setMouseInputPropagationEnabled(true);
    box->setMouseAutoRepeatEnabled(false);
    // The drop list may reach beyond the scroll list while it is open.
    box->subscribeEvent(CEGUI::Combobox::EventDropListDisplayed, [box](const CEGUI::EventArgs&) {
        box->setClippedByParent(false);
        return true;
    });
    box->subscribeEvent(CEGUI::Combobox::EventDropListRemoved, [box](const CEGUI::EventArgs&) {
        box->setClippedByParent(true);
        return true;
    });
}

// Makes windows only when row 0 has them; otherwise the row is plain state and the count still
// grows, which the loop in refresh relies on to end. The label and combobox become children of the
// new frame, so showing or hiding the frame covers them as well.
void GUI_Merge::addRow()
{
    Row row;
    if (!rows_.empty() && rows_.front().frame && CEGUI::WindowManager::getSingletonPtr()) {
        const Row& model = rows_.front();
        row.frame = cloneMergePart("centre/StaticImage", model.frame);
        row.label = cloneMergePart("centre/LabelMulti", model.label);
        row.combo = cloneMergePart("centre/Combobox_small", model.combo);
        for (const char* property : {"FrameColours", "BackgroundEnabled", "FrameEnabled"})
            row.frame->setProperty(property, model.frame->getProperty(property));
        prepareCombo(row.combo);
        row.frame->addChild(row.label);
        row.frame->addChild(row.combo);
        scroll_->addChild(row.frame);
    }
    rows_.push_back(row);
}

// Lists the source floors with their index as item ID, followed by the "none" entry, whose ID is
// the floor count. With 3 source floors the IDs are 0, 1, 2 and 3 for none. The row is put back to
// none, so an earlier choice in it is lost.
void GUI_Merge::fillCombo(Row& row, int sourceFloors)
{
    row.chosen = sourceFloors;
    row.comboText = kNotChosen;
    auto* box = dynamic_cast<CEGUI::Combobox*>(row.combo);
    if (!box)
        return;
    box->resetList();
    if (sourceBuilding)
        for (int i = 0; i < sourceFloors; ++i) {
            const auto& floor = sourceBuilding->floors[size_t(i)];
            // An empty floor slot still gets an entry, with blank text, so the position in the
            // list and the floor index stay equal.
            const std::string text = floor ? floorRowText(*floor) : std::string();
            // The list owns its items: CEGUI deletes them by default when they are removed or the
            // list is reset, so they are not freed here.
            auto* item = new CEGUI::ListboxTextItem(reinterpret_cast<const CEGUI::utf8*>(text.c_str()), CEGUI::uint(i));
            item->setTextColours(CEGUI::Colour(0, 0, 0, 1));
            box->addItem(item);
        }
    auto* none = new CEGUI::ListboxTextItem(reinterpret_cast<const CEGUI::utf8*>(kNotChosen), CEGUI::uint(sourceFloors));
    none->setTextColours(CEGUI::Colour(0, 0, 0, 1));
    box->addItem(none);
    // Selecting the item is what floorChoice reads; the edit text has to be set separately to
    // match it.
    box->setItemSelectState(none, true);
    box->setText(none->getText());
    box->setReadOnly(true);
}

// Rows are only ever added, one per floor of the current building; surplus rows are hidden and
// reused later. With a source loaded each shown row is refilled and falls back to none, so a call
// in the middle of choosing discards the user's choices. The updating flag makes onButton ignore
// clicks raised meanwhile.
void GUI_Merge::refresh()
{
    restoreUpdatingFlag scope(updating);
    // Runs first because it may clear sourceBuilding, on which the row contents and the button
    // states below depend.
    sourceStillListed();
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    const size_t floors = objects ? objects->currentBuilding().floors.size() : 0;
    while (rows_.size() < floors)
        addRow();
    const int sourceFloors = sourceBuilding ? int(sourceBuilding->floors.size()) : 0;
    for (size_t i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        row.shown = i < floors;
        if (row.frame)
            row.frame->setVisible(row.shown);
        // A shown row implies a floor index below the count, and so a non-null object manager,
        // which the lines below use unchecked.
        if (!row.shown)
            continue;
        const auto& floor = objects->currentBuilding().floors[i];
        row.labelText = floor ? floorRowText(*floor) : std::string();
        setMergeText(row.label, row.labelText);
        if (sourceBuilding) {
            fillCombo(row, sourceFloors);
        } else {
            row.chosen = 0;
            row.comboText = kNotChosen;
            if (auto* box = dynamic_cast<CEGUI::Combobox*>(row.combo)) {
                box->resetList();
                setMergeText(box, kNotChosen);
            }
        }
    }
    // Exactly one side is enabled: opening while nothing is loaded, merging and picking again once
    // a project is. A second project therefore cannot be opened by the button over a loaded one.
    openEnabled_ = sourceBuilding == nullptr;
    mergeEnabled_ = sourceBuilding != nullptr;
    if (openButton_)
        openButton_->setEnabled(openEnabled_);
    for (CEGUI::Window* button : {mergeButton_, pickAgainButton_})
        if (button)
            button->setEnabled(mergeEnabled_);
    if (scroll_)
        scroll_->layoutChildren();
}

// The combobox selection wins over the stored value, because a pick by the user changes only the
// combobox. With 3 source floors, a result of 0, 3, 1 means target floor 0 takes source floor 0,
// target floor 1 takes none and target floor 2 takes source floor 1.
std::vector<int> GUI_Merge::floorChoice() const
{
    std::vector<int> choice;
    for (const Row& row : rows_) {
        // refresh shows the first rows up to the floor count, so the first hidden row ends the
        // list.
        if (!row.shown)
            break;
        int chosen = row.chosen;
        if (auto* box = dynamic_cast<CEGUI::Combobox*>(row.combo))
            if (CEGUI::ListboxItem* item = box->getSelectedItem())
                chosen = int(item->getID());
        choice.push_back(chosen);
    }
    return choice;
}

// Sets the stored value and, if there is a combobox, the item with the same ID. Passing the
// source's floor count chooses none; a row outside the list is ignored.
void GUI_Merge::setFloorChoice(int row, int sourceFloor)
{
    if (row < 0 || size_t(row) >= rows_.size())
        return;
    Row& r = rows_[size_t(row)];
    r.chosen = sourceFloor;
    if (auto* box = dynamic_cast<CEGUI::Combobox*>(r.combo))
        for (size_t i = 0; i < box->getItemCount(); ++i)
            if (CEGUI::ListboxItem* item = box->getListboxItemFromIndex(i); item && int(item->getID()) == sourceFloor) {
                box->clearAllSelections();
                box->setItemSelectState(item, true);
                box->setText(item->getText());
            }
}

MergeKinds GUI_Merge::chosenKinds() const
{
    // The first box stands for the whole set: without it there are no windows and the stored kinds
    // apply. With windows the boxes are read each time, as ticking one does not update kinds_.
    if (!checks_[0])
        return kinds_;
    const auto ticked = [&](int i) {
        auto* box = dynamic_cast<CEGUI::ToggleButton*>(checks_[i]);
        return box && box->isSelected();
    };
    MergeKinds kinds;
    kinds.plates = ticked(0);
    kinds.beams = ticked(1);
    kinds.columns = ticked(2);
    kinds.walls = ticked(3);
    kinds.stairs = ticked(4);
    kinds.referenceDrawing = ticked(5);
    kinds.referenceTexts = ticked(6);
    return kinds;
}

void GUI_Merge::setChosenKinds(const MergeKinds& kinds)
{
    kinds_ = kinds;
    const bool values[7] = {kinds.plates, kinds.beams,           kinds.columns,       kinds.walls,
                            kinds.stairs, kinds.referenceDrawing, kinds.referenceTexts};
    for (int i = 0; i < 7; ++i)
        if (auto* box = dynamic_cast<CEGUI::ToggleButton*>(checks_[i]))
            box->setSelected(values[i]);
}

std::string GUI_Merge::rowLabel(int row) const
{
    return row >= 0 && size_t(row) < rows_.size() ? rows_[size_t(row)].labelText : std::string();
}

std::string GUI_Merge::rowComboText(int row) const
{
    if (row < 0 || size_t(row) >= rows_.size())
        return std::string();
    if (const CEGUI::Window* combo = rows_[size_t(row)].combo)
        return combo->getText().c_str();
    return rows_[size_t(row)].comboText;
}

bool GUI_Merge::rowShown(int row) const
{
    return row >= 0 && size_t(row) < rows_.size() && rows_[size_t(row)].shown;
}

bool GUI_Merge::openEnabled() const
{
    return openEnabled_;
}

bool GUI_Merge::mergeEnabled() const
{
    return mergeEnabled_;
}

// ---- buttons, frames and visibility -------------------------------------------------------------------

bool GUI_Merge::onButton(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    const CEGUI::Window* button = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    // Only starts a countdown: the second update after the click runs openStep, so the blocking
    // file dialog opens outside CEGUI's event handling.
    if (button == openButton_)
        framesToOpening = 2;
    else if (button == pickAgainButton_)
        prepareAlignment();
    else if (button == mergeButton_)
        executeMerge();
    return true;
}

void GUI_Merge::update(double seconds)
{
    GUI_Base::update(seconds);
    // A false result has already reset the merge state; what remains is to remove the previews,
    // leave point picking and refresh, which enables the open button again.
    if (!sourceStillListed()) {
        dropPreviews();
        resetMainInteraction(false);
        refresh();
    }
    if (alignmentStep == 1)
        if (GUI_Main* main = GUI_Main::getSingletonPtr())
            if (CommandManager* commands = commandManager())
                commands->showPreviewSegment(basePoint1, main->hitPoint, kMergeSegmentPreview, 6);
    // Testing shiftPending first stops the countdown if the user has already started the
    // preparation with the pick-again button. This block also stands before the opening one, so a
    // count set by openStep is first reduced in the next update.
    if (shiftPending && framesToPreparation > 0 && --framesToPreparation == 0)
        prepareAlignment();
    if (framesToOpening > 0 && --framesToOpening == 0)
        openStep();
}

void GUI_Merge::dropPreviews()
{
    if (CommandManager* commands = commandManager()) {
        commands->hidePreview(kMergeSegmentPreview);
        commands->hidePreview(kMergeSquarePreview);
    }
}

void GUI_Merge::resetMainInteraction(bool pointPicking)
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (!main)
        return;
    main->clearHover();
    main->setInteractionMode(pointPicking ? GUI_Main::kModePointInput : 0);
    main->updateMouseCursor();
}

bool GUI_Merge::sourceStillListed()
{
    if (!sourceBuilding)
        return true;
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (objects && objects->sharedBuilding(sourceBuilding.get()))
        return true;
    resetMergeState();
    return false;
}

// Returns to the state before a loading. It only lets go of the records; taking the source off the
// object manager's list is up to the caller and has to happen first, while the pointer is still
// there.
void GUI_Merge::resetMergeState()
{
    sourceBuilding.reset();
    targetBuilding.reset();
    basePoint1 = basePoint2 = shift = VORN::Vector3(0, 0, 0);
    shiftPending = true;
    alignmentStep = 0;
    framesToPreparation = 0;
}

// The early return keeps the undo lists from being switched twice. While shown, the dialog works
// on the second undo list; hiding either merges that list into the main one or, once the history
// was cleared for a merge, empties it, and then makes the main list current again.
void GUI_Merge::setVisible(bool show)
{
    if (show == visible)
        return;
    if (show) {
        GUI_Base::setVisible(true);
        historyClearedWhileShown_ = false;
        if (UndoStack* undo = UndoStack::getSingletonPtr())
            undo->useSecondList();
        refresh();
        return;
    }
    // Both tests are needed, since sourceStillListed is also true when nothing is loaded. The
    // question comes before any change, so answering No leaves dialog, project and undo lists as
    // they were.
    if (sourceStillListed() && sourceBuilding) {
        if (!askMerge(kMergeAbandonQuestion))
            return;
        if (ObjectManager* objects = ObjectManager::getSingletonPtr())
            objects->removeBuilding(sourceBuilding.get());
    }
    requestRedraw();
    GUI_Base::setVisible(false);
    if (UndoStack* undo = UndoStack::getSingletonPtr()) {
        // Has to be read before the flag is reset below.
        if (historyClearedWhileShown_)
            undo->clearSecondList();
        else
            undo->moveSecondListToMain();
        undo->useMainList();
    }
    historyClearedWhileShown_ = false;
    dropPreviews();
    resetMainInteraction(false);
    resetMergeState();
}

// Step 0 takes the point in the imported model, step 1 the one in the current model. At step 2
// further points are swallowed without effect: the result is still true but both base points stay,
// until prepareAlignment sets the step back to 0.
bool GUI_Merge::pickPoint(const VORN::Vector3& point)
{
    // Base points mean nothing before a project is loaded: other panels keep their points then.
    if (!visible || !sourceStillListed() || !sourceBuilding)
        return false;
    CommandManager* commands = commandManager();
    if (alignmentStep == 0) {
        consolePrint("请指定对位基点2（原模型中的定位基点）", kConsoleHint);
        basePoint1 = point;
        alignmentStep = 1;
        resetMainInteraction(true);
        if (commands)
            commands->showPreviewCrossedSquares({basePoint1}, VORN::Vector3::UNIT_Y, 0.5f);
    } else if (alignmentStep == 1) {
        consolePrint("请点击“确定合并”后完成合并", kConsoleHint);
        resetMainInteraction(false);
        basePoint2 = point;
        alignmentStep = 2;
        if (commands) {
            commands->hidePreview(kMergeSegmentPreview);
            commands->showPreviewCrossedSquares({basePoint1, basePoint2}, VORN::Vector3::UNIT_Y, 0.5f);
        }
    }
    return true;
}

// ---- the open step, the alignment and the merge ----------------------------------------------------------

void GUI_Merge::openStep()
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!objects)
        return;
    // Nothing is given up before the user has chosen a file and agreed to lose the undo history.
    if (objects->services().workPhase() != kMergeEditingPhase) {
        consolePrint("模型编辑 阶段进行合并......", kConsoleError);
        return;
    }
    os::FileDialogRequest request;
    request.kind = os::FileDialogRequest::Kind::Open;
    request.title = kMergeTitle;
    request.filters = {{"KVTX Project(*.kvtx)", "*.kvtx"}};
    const auto chosen = os::runFileDialog(request);
    if (!chosen || chosen->empty() || chosen->front().empty()) {
        refresh();
        return;
    }
    if (!askMerge(kMergeUndoQuestion)) {
        refresh();
        return;
    }
    // Set before loading, so it holds even if the loading fails: the history is gone either way,
    // and hiding the dialog must then empty the second list instead of moving it over.
    historyClearedWhileShown_ = true;
    if (UndoStack* undo = UndoStack::getSingletonPtr()) {
        undo->clear();
        undo->clearSecondList();
    }
    const bool loaded = loadMergeProject && loadMergeProject(chosen->front());
    // The record the merge read the file into: building record 1 may be the reverse-model
    // building of an unfinished reverse modelling.
    const std::shared_ptr<BuildingRecord> merged = loaded ? objects->listedMergedBuilding() : nullptr;
    // Accepts only a record that is not the current building and has floors, as prepareAlignment
    // needs a first floor to show. Otherwise the dialog stays without a source and the open button
    // stays enabled.
    if (merged && merged.get() != &objects->currentBuilding() && !merged->floors.empty()) {
        sourceBuilding = merged;
        // Remembers the building that was current at loading time, so the merge goes there even if
        // another one becomes current. It is held weakly, and executeMerge does nothing once it is
        // gone.
        targetBuilding = objects->sharedBuilding(&objects->currentBuilding());
        for (const auto& floor : sourceBuilding->floors) {
            if (!floor)
                continue;
            // All imported floors start hidden, reference drawings included; prepareAlignment
            // shows just the first one to pick base point 1 on.
            floor->setVisible(false);
            if (auto* layer = dynamic_cast<FloorLayer*>(floor.get()); layer && layer->mainReferenceDrawing)
                layer->mainReferenceDrawing->setVisible(false);
        }
        shiftPending = true;
        framesToPreparation = 6;
    }
    refresh();
}

// Reached from the countdown after a loading and from the pick-again button. Each call restarts
// the picking at step 0, but the displacement is done only while shiftPending is set, so picking
// again does not push the floors further away.
void GUI_Merge::prepareAlignment()
{
    if (!sourceStillListed() || !sourceBuilding || sourceBuilding->floors.empty())
        return;
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (objects)
        objects->refreshObjects(0);
    if (FloorLayer* first = mergeFloorAt(*sourceBuilding, 0)) {
        first->setVisible(true);
        if (first->mainReferenceDrawing)
            first->mainReferenceDrawing->setVisible(true);
    }
    // Starts as a null box and stays null if the target is gone or contributes no bounds, which is
    // handled as the empty case below.
    VORN::Aabb box = VORN::Aabb::BOX_NULL;
    if (const std::shared_ptr<BuildingRecord> target = targetBuilding.lock())
        for (const auto& floor : target->floors)
            if (floor)
                BaseObject::accumulateWorldBounds(*floor, box, true, ~uint32_t(0x200000));
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (shiftPending) {
        shiftPending = false;
        basePoint1 = basePoint2 = VORN::Vector3(0, 0, 0);
        // An empty current model gives no width: the imported floors stay where they are.
        const bool empty = box.isNull() || box.isInfinite();
        // Moves the imported floors along x by the current model's width. For a model from x = 0
        // to 40 the shift is 40, so a project starting at 0 then starts at 40.
        shift = empty ? VORN::Vector3(0, 0, 0) : VORN::Vector3(box.getSize().x, 0, 0);
        if (!empty && main)
            if (RenderPackage* package = main->currentPackage()) {
                // The view box is centred on the model's right edge. With x from 0 to 40 the
                // centre is 20 + 20 = 40 and the half size 20 * 2.2 = 44, giving -4 to 84: both
                // models side by side with a small margin, if they are about equally wide.
                const VORN::Vector3 centre = box.getCenter() + VORN::Vector3(box.getHalfSize().x, 0, 0);
                package->zoomToBox(VORN::Aabb(centre, box.getHalfSize() * 2.2f));
            }
        for (const auto& floor : sourceBuilding->floors)
            if (floor)
                floor->setPosition(floor->getPosition() + shift, false, false);
    }
    if (main)
        main->clearSelection(nullptr, false, false);
    // Running commands are cancelled before the main window is switched to point input, so the
    // next point is meant for pickPoint.
    if (CommandManager* commands = commandManager())
        commands->cancelAll();
    dropPreviews();
    resetMainInteraction(true);
    alignmentStep = 0;
    consolePrint("请指定对位基点1（新导入模型中的定位点）", kConsoleHint);
}

// All checks come before the handover, so a refusal leaves both buildings unchanged and the user
// can correct the choice and try again.
void GUI_Merge::executeMerge()
{
    // This local pointer keeps the target alive to the end of the method, even after
    // resetMergeState has cleared the weak one.
    const std::shared_ptr<BuildingRecord> target = targetBuilding.lock();
    if (!sourceStillListed() || !sourceBuilding || !target || sourceBuilding == target)
        return;
    if (alignmentStep != 2) {
        consolePrint("请先指定对位关系", kConsoleError);
        return;
    }
    const std::vector<int> choice = floorChoice();
    switch (checkMergeChoice(choice, int(sourceBuilding->floors.size()))) {
    case MergeChoiceCheck::NoFloorChosen: consolePrint("请至少选定一个楼层", kConsoleError); return;
    case MergeChoiceCheck::FloorChosenTwice: consolePrint("请确每个楼层最多只能使用一次", kConsoleError); return;
    case MergeChoiceCheck::Ok: break;
    }
    // The shift goes in along with the points because base point 1 was picked on floors already
    // moved aside by it.
    handOverMergedFloors(*sourceBuilding, *target, choice, chosenKinds(),
                         mergeOffset(basePoint1, basePoint2, shift));
    if (ObjectManager* objects = ObjectManager::getSingletonPtr())
        objects->removeBuilding(sourceBuilding.get());
    // Released before setVisible(false), which would otherwise ask whether to abandon the merge
    // just completed.
    sourceBuilding.reset();
    requestRedraw();
    // A floor is shown again only when both bits of 0x101 are set: flags of 0x101 or 0x103 show
    // it, 0x100 or 0x001 alone hide it.
    for (const auto& floor : target->floors)
        if (floor)
            floor->setVisible((floor->displayFlags & 0x101u) == 0x101u);
    resetMergeState();
    setVisible(false);
}

}  // namespace zel
