/*
 * Cuts the selected slab regions into panels: evenly, by preset widths or by hand. A button press
 * goes to onSplitButton(), which splits a single region at once with undo, hands several regions
 * to worker tasks, or toggles the manual split. The manual split is a mode: it moves undo to the
 * second list, ghosts the rest of the floor and locks the settings panel, and finishManualSplit()
 * and leaveManualSplit() both put these back. The region in work is held only by the weak link
 * rememberedRegion, which is locked before use. Handlers of widget events return at once while
 * `updating` is set, so values written by the code are not taken for user input.
 */
#include "dialogs/GUI_PlateSplit.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "app/GraphicsSystem.h"
#include "building/SelectionSet.h"
#include "dialogs/GUI_BuildingList.h"
#include "dialogs/GUI_PlateSettings.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "model/ObjectManager.h"
#include "model/ObjectManagerServices.h"
#include "model/UndoStack.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "ui/CeguiText.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"
#include "ui/Widget_FoldWin.h"

namespace zel {

namespace {

void refreshBuildingList()
{
    // Left out while the list's own updating flag is set, so this call starts no refresh inside a
    // running one.
    if (GUI_Main* main = GUI_Main::getSingletonPtr(); main && main->buildingList && !main->buildingList->updating)
        main->buildingList->refresh();
}

// The region shown again, its highlight redrawn over the new panels when it is selected.
void showRegion(Plate& region)
{
    region.setVisible(true);
    const GUI_Main* main = GUI_Main::getSingletonPtr();
    if (!main)
        return;
    for (const auto& object : main->selection.objects)
        if (object.get() == &region) {
            region.setHighlighted(false);
            region.setHighlighted(true);
        }
}

}  // namespace

GUI_PlateSplit::GUI_PlateSplit()
{
    // Without the layout the constructor stops here, before anything is subscribed; window() and
    // refreshFromSelection() test content_ for this case.
    CEGUI::Window* top = loadLayoutTop(kLayout);
    if (!top)
        return;
    CEGUI::WindowManager* manager = CEGUI::WindowManager::getSingletonPtr();
    // The parts are taken out of the top window first, because destroying a CEGUI window also
    // destroys the children still attached to it.
    auto take = [top](const char* name) {
        CEGUI::Window* w = top->getChild(name);
        top->removeChild(w);
        return w;
    };
    content_ = take("PlateSplit");
    subWin1_ = take("PlateSplitSubWin1");
    subWin2_ = take("PlateSplitSubWin2");
    manager->destroyWindow(top);
    // A zero maximum size means no limit in CEGUI, so fitToSplitKind() is free to set the height.
    content_->setMaxSize(CEGUI::USize(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    // Both kinds of rows sit at the same place, 85 pixels down, so only one of the two windows may
    // be visible at a time. fitToSplitKind() counts on the same 85.
    for (CEGUI::Window* sub : {subWin1_, subWin2_}) {
        content_->addChild(sub);
        sub->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 85)));
    }
    subWin2_->setVisible(false);
    fold_ = std::make_unique<Widget_FoldWin>(u"板分割");
    // Needs the visibility set just above, since the height is taken from the sub window that is
    // visible.
    fitToSplitKind();
    fold_->addContent(content_);
    fold_->addToggleHandler([this] { setVisible(true); });
    CEGUI::Window* root = fold_->outer;
    root->setHorizontalAlignment(CEGUI::HA_LEFT);
    root->setVerticalAlignment(CEGUI::VA_TOP);
    root->setVisible(false);
    setRootWindow(root);
    for (const char* name : {"mButtonSplitAverage", "mButtonSplit", "ButtonManualSplit"})
        window(name)->subscribeEvent(CEGUI::PushButton::EventClicked,
                                     CEGUI::Event::Subscriber(&GUI_PlateSplit::onSplitButton, this));
    auto* type = static_cast<CEGUI::Combobox*>(window("mSplitType"));
    // The order of the two entries matters: onSplitTypeChanged() takes index 0 as the even split.
    type->addItem(new CEGUI::ListboxTextItem(utf8("均分"), 0));
    type->addItem(new CEGUI::ListboxTextItem(utf8("按照预设板宽切分"), 1));
    type->setReadOnly(true);
    type->setItemSelectState(size_t(0), true);
    type->subscribeEvent(CEGUI::Combobox::EventListSelectionAccepted,
                         CEGUI::Event::Subscriber(&GUI_PlateSplit::onSplitTypeChanged, this));
    // Digits or nothing can be typed, so no sign reaches the atoi() calls; an empty box reads as
    // 0, which each reader handles as "no value".
    for (const char* name : {"Split1", "Split2", "Split3", "Split4", "Split5", "mSplitAverageCount"})
        static_cast<CEGUI::Editbox*>(window(name))->setValidationString("[0-9]*");
    CEGUI::Window* count = window("mSplitAverageCount");
    count->subscribeEvent(CEGUI::Window::EventActivated,
                          CEGUI::Event::Subscriber(&GUI_Base::rememberActivatedText, static_cast<GUI_Base*>(this)));
    // Enter and loss of focus both commit the count. Coming one after the other they do no harm:
    // the second finds a value that is already accepted.
    count->subscribeEvent(CEGUI::Editbox::EventTextAccepted,
                          CEGUI::Event::Subscriber(&GUI_PlateSplit::onAverageCountEdited, this));
    count->subscribeEvent(CEGUI::Window::EventDeactivated,
                          CEGUI::Event::Subscriber(&GUI_PlateSplit::onAverageCountEdited, this));
    for (const char* name : {"RadiobuttonMulti0", "RadiobuttonMulti1"})
        window(name)->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                     CEGUI::Event::Subscriber(&GUI_PlateSplit::onSideChanged, this));
    GUI_Base::setVisible(false);
}

GUI_PlateSplit::~GUI_PlateSplit()
{
    // The undo stack outlives the tab: it must not go on recording into the second list.
    if (manualSplitActive)
        if (UndoStack* undo = UndoStack::getSingletonPtr()) {
            // Cleared before switching back, so no step of the unfinished manual split stays in
            // the second list.
            undo->clearSecondList();
            undo->useMainList();
        }
    manualSplitActive = false;
    rememberedRegion.reset();
    destroyFoldDialog(*this, fold_, content_);
}

// Looks in the content window, then in the two sub windows, and returns the first match; null
// without a layout or for an unknown name. isChild() is asked first because getChild() throws for
// a name it does not find.
CEGUI::Window* GUI_PlateSplit::window(const std::string& name) const
{
    if (!content_)
        return nullptr;
    for (CEGUI::Window* parent : {content_, subWin1_, subWin2_})
        if (parent->isChild(name))
            return parent->getChild(name);
    return nullptr;
}

// The manual split survives this call as long as the GUI is still in the split mode and the region
// is alive; it ends only when one of these no longer holds.
void GUI_PlateSplit::leaveMode()
{
    if (manualSplitActive) {
        const GUI_Main* main = GUI_Main::getSingletonPtr();
        const auto region = rememberedRegion.lock();
        if (!main || main->mode != GUI_Main::kModeSlabSplit || !region || region->isRemoved()) {
            restoreUpdatingFlag scope(updating);
            leaveManualSplit();
        }
    }
    GUI_Base::leaveMode();
}

void GUI_PlateSplit::reset()
{
    leaveManualSplit();
    GUI_Base::reset();
}

void GUI_PlateSplit::releaseModelReferences()
{
    // Must come before the link is dropped: leaveManualSplit() finds the region through
    // rememberedRegion and could not end its split edit afterwards.
    leaveManualSplit();
    rememberedRegion.reset();
    GUI_Base::releaseModelReferences();
}

// Ends a manual split whose conditions are gone. Stricter than leaveMode(): the work phase must
// still be 2 and the region must still be among the selected objects, so selecting another region
// instead ends the split.
void GUI_PlateSplit::checkManualSplit()
{
    if (!manualSplitActive)
        return;
    const GUI_Main* main = GUI_Main::getSingletonPtr();
    const auto region = rememberedRegion.lock();
    bool keep = main && region && !region->isRemoved() && main->mode == GUI_Main::kModeSlabSplit &&
                currentWorkPhase() == 2;
    if (keep) {
        keep = false;
        for (const auto& object : main->selection.objects)
            keep = keep || object == region;
    }
    if (!keep) {
        restoreUpdatingFlag scope(updating);
        leaveManualSplit();
    }
}

// ---- manual split --------------------------------------------------------------------------------

void GUI_PlateSplit::startManualSplit(const std::shared_ptr<Plate>& region)
{
    // The region is not stored here: finishing and leaving find it through rememberedRegion, which
    // onSplitButton() sets before it calls this.
    GUI_Main* main = GUI_Main::getSingletonPtr();
    const auto floor = region ? region->getOwner().lock() : nullptr;
    if (!main || !floor || manualSplitActive)
        return;
    // From here on undo works on the second list, which both ways out clear, so the steps made
    // inside the manual split stay out of the main list.
    if (UndoStack* undo = UndoStack::getSingletonPtr())
        undo->useSecondList();
    main->slabBeingSplit = region;
    window("ButtonManualSplit")->setText(utf8("确定"));
    consolePrint(kManualStartText, kConsoleHint, kConsoleBlack);
    // The rest of the floor is drawn ghosted; the region itself shows its split preview, its
    // panels are hidden behind it.
    ghosted_.clear();
    hiddenPanels_.clear();
    // Only objects displayed now are ghosted and noted, so the way back touches just these.
    for (const auto& child : floor->getChildren())
        if (child && child != region && !child->isRemoved() && child->isDisplayed()) {
            child->setGhosted(true, true);
            ghosted_.push_back(child);
        }
    region->beginSplitEdit();
    // Panels that were hidden before are not noted and therefore stay hidden after the split. The
    // links are weak because panels may be gone by then.
    for (subPlate* panel : region->panels())
        if (panel->isDisplayed()) {
            panel->setVisible(false);
            hiddenPanels_.push_back(panel->weak_from_this());
        }
    // Comes before manualSplitActive is set: leaveMode() and checkManualSplit() leave the split
    // alone while the flag is false, so the mode change cannot end the split being started.
    main->setInteractionMode(GUI_Main::kModeSlabSplit);
    manualSplitActive = true;
    if (main->plateSettings) {
        main->plateSettings->manualSplitLock = true;
        main->plateSettings->enableGroups(false);
    }
    refreshFromSelection();
}

// Returns 0 when no split is active or the region is gone, -1 or -2 when the division is refused,
// and otherwise the result of endSplitEdit(false).
int32_t GUI_PlateSplit::finishManualSplit()
{
    const auto region = rememberedRegion.lock();
    if (!manualSplitActive)
        return 0;
    if (!region || region->isRemoved()) {
        leaveManualSplit();
        return 0;
    }
    const int32_t status = region->splitEditStatus();
    // -1 stands for too narrow and -2 for too wide. Nothing has been changed yet at this point, so
    // the mode goes on and the user can correct the division and confirm again.
    if (status == -1 || status == -2) {
        consolePrint(status == -1 ? kTooNarrowText : kTooWideText, kConsoleError, kConsoleBlack);
        return status;
    }
    // Off before the selection changes below, which would otherwise end the mode once more.
    manualSplitActive = false;
    if (UndoStack* undo = UndoStack::getSingletonPtr()) {
        undo->clearSecondList();
        undo->useMainList();
    }
    window("ButtonManualSplit")->setText(utf8("手动切分"));
    consolePrint(kManualFinishText, kConsoleHint, kConsoleBlack);
    // The main undo list is in use again by now, so whatever this call may record does not land in
    // the list just cleared.
    const int32_t laid = region->endSplitEdit(false);
    refreshBuildingList();
    region->setVisible(true);
    restoreAfterManualSplit();
    if (GUI_Main* main = GUI_Main::getSingletonPtr()) {
        main->slabBeingSplit.reset();
        main->setInteractionMode(0);
        main->clearSelection(nullptr, true, false);
        SelectionSet set;
        set.objects.push_back(region);
        main->setSelection(set, nullptr, true, false);
    }
    refreshFromSelection();
    return laid;
}

// Ends the mode without confirming the division: the region gets endSplitEdit(true), where
// finishing passes false. Callers need no check of their own, as it returns at once when no split
// is active. With the region gone only the region's steps are skipped; undo list, settings lock
// and mode are still put back.
void GUI_PlateSplit::leaveManualSplit()
{
    if (!manualSplitActive)
        return;
    // Drops first, so that a selection or mode change below that leads back here returns at once.
    manualSplitActive = false;
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (main)
        main->clearSelection(nullptr, false, false);
    if (content_)
        window("ButtonManualSplit")->setText(utf8("手动切分"));
    consolePrint(kManualLeftText, kConsoleHint, kConsoleBlack);
    if (const auto region = rememberedRegion.lock()) {
        region->endSplitEdit(true);
        region->setVisible(true);
        region->setGhosted(false, true);
    }
    restoreAfterManualSplit();
    // The reverse of the order in finishManualSplit(): the split edit ended while the second list
    // was still in use, so anything recorded by that is cleared with it.
    if (UndoStack* undo = UndoStack::getSingletonPtr()) {
        undo->clearSecondList();
        undo->useMainList();
    }
    if (main) {
        main->slabBeingSplit.reset();
        // When another mode has already taken over, it is kept.
        if (main->mode == GUI_Main::kModeSlabSplit)
            main->setInteractionMode(0);
    }
    refreshFromSelection();
}

void GUI_PlateSplit::restoreAfterManualSplit()
{
    // Panels replaced while the split was confirmed fail the lock or the removed test and are not
    // shown again.
    for (const auto& weak : hiddenPanels_)
        if (const auto panel = weak.lock(); panel && !panel->isRemoved())
            panel->setVisible(true);
    for (const auto& weak : ghosted_)
        if (const auto object = weak.lock())
            object->setGhosted(false, true);
    hiddenPanels_.clear();
    ghosted_.clear();
    if (GUI_Main* main = GUI_Main::getSingletonPtr(); main && main->plateSettings) {
        // The lock goes first, since the groups stay disabled through fills while it is set.
        main->plateSettings->manualSplitLock = false;
        main->plateSettings->enableGroups(true);
    }
}

bool GUI_PlateSplit::onSelectionChanged(void* undoSlot)
{
    if (!isVisible() || currentWorkPhase() != 2)
        return false;
    {
        restoreUpdatingFlag scope(updating);
        refreshFromSelection();
    }
    GUI_Base::onSelectionChanged(undoSlot);
    return false;
}

void GUI_PlateSplit::refreshFromSelection()
{
    const GUI_Main* main = GUI_Main::getSingletonPtr();
    if (!main || !content_)
        return;
    restoreUpdatingFlag scope(updating);
    // Side 0 is the long side and 1 the other. A negative side switches both buttons off and marks
    // the side undetermined; splitAlongLongSide then keeps its last value, and onSplitButton()
    // asks for a choice before it splits.
    auto choose = [this](int side) {
        setToggleSelected(window("RadiobuttonMulti0"), side == 0);
        setToggleSelected(window("RadiobuttonMulti1"), side == 1);
        splitSideUndetermined = side < 0;
        if (side >= 0)
            splitAlongLongSide = side == 0;
    };
    const auto& objects = main->selection.objects;
    window("ButtonManualSplit")->setVisible(objects.size() == 1);
    if (objects.size() == 1) {
        // With one object selected, each refresh goes back to the long side; the overlap states
        // below are read only for a multiple selection.
        choose(0);
        return;
    }
    // While a batch split rebuilds the regions on the workers they are not read.
    if (batchRunning)
        return;
    // The side is preset only when the regions agree. States {1} give side 0 and {-1} give side 1,
    // while {1, -1} or any set with a 0 leave it undetermined. A selection without slab regions
    // gives an empty set and so side 0.
    std::set<int32_t> states;
    for (const auto& object : objects)
        if (const auto* region = dynamic_cast<const Plate*>(object.get()))
            states.insert(region->panelRowOverlap());
    if (!states.count(-1) && !states.count(0))
        choose(0);
    else if (!states.count(1) && !states.count(0))
        choose(1);
    else
        choose(-1);
}

bool GUI_PlateSplit::onSplitTypeChanged(const CEGUI::EventArgs& args)
{
    if (updating || eventWindowOf(args) != window("mSplitType"))
        return true;
    const auto* type = static_cast<CEGUI::Combobox*>(window("mSplitType"));
    const CEGUI::ListboxItem* chosen = type->getSelectedItem();
    // No chosen entry counts as the even split.
    const bool even = !chosen || type->getItemIndex(chosen) == 0;
    subWin1_->setVisible(even);
    subWin2_->setVisible(!even);
    // The order matters: the height depends on which sub window is visible, and the fold can take
    // up the new height only after it is set.
    fitToSplitKind();
    fold_->relayout();
    if (GUI_Base* host = owner())
        host->handleId(0);
    return true;
}

void GUI_PlateSplit::fitToSplitKind()
{
    // The rows of the kind not chosen take no room: the tab ends below the chosen kind's rows.
    const CEGUI::Window* shown = subWin2_->isVisible() ? subWin2_ : subWin1_;
    // Only the pixel part of the sub window's height counts: 120 pixels of rows give 85 + 120 =
    // 205. isVisible() is the window's own flag, so this also works while the tab is hidden.
    content_->setHeight(CEGUI::UDim(0, 85 + shown->getHeight().d_offset));
}

bool GUI_PlateSplit::onAverageCountEdited(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    auto* box = static_cast<CEGUI::Editbox*>(window("mSplitAverageCount"));
    (void)args;
    box->setSelection(0, 0);
    // Counts from 1 to 6 are taken. For "4" averageCount becomes 4; for "8", "0" or an empty box
    // the last good count is written back.
    const int v = std::atoi(box->getText().c_str());
    if (v <= 0 || v > 6)
        box->setText(utf8(std::to_string(averageCount)));
    else
        averageCount = v;
    return true;
}

bool GUI_PlateSplit::onSideChanged(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    CEGUI::Window* button = eventWindowOf(args);
    const bool longSide = button == window("RadiobuttonMulti0");
    splitAlongLongSide = longSide;
    splitSideUndetermined = false;
    // The button being switched off raises this event too; only the one switched on writes to the
    // region.
    if (isToggleSelected(button))
        if (auto region = rememberedRegion.lock()) {
            region->splitAlongLongSide = longSide;
            region->markSplitDisplayDirty();
        }
    return true;
}

// The filled boxes divided by 1000, in ascending order. Boxes reading "2400", "", "1200", "0",
// "1200" give 1.2, 1.2, 2.4: empty and zero ones drop out, duplicates stay. An empty result makes
// the callers refuse the split.
std::vector<float> GUI_PlateSplit::presetWidths() const
{
    std::vector<float> widths;
    for (int i = 1; i <= 5; ++i) {
        const int v = std::atoi(window("Split" + std::to_string(i))->getText().c_str());
        if (v != 0)
            widths.push_back(float(v) / 1000.0f);
    }
    std::sort(widths.begin(), widths.end());
    return widths;
}

bool GUI_PlateSplit::onSplitButton(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    GUI_Main* main = GUI_Main::getSingletonPtr();
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!main || !objects || main->selection.objects.empty())
        return true;
    // The first selected object must be a slab region, even for a batch; otherwise the press does
    // nothing.
    auto first = std::dynamic_pointer_cast<Plate>(main->selection.objects.front());
    if (!first)
        return true;
    rememberedRegion = first;
    CEGUI::Window* button = eventWindowOf(args);
    const bool evenly = button == window("mButtonSplitAverage");
    const bool manual = button == window("ButtonManualSplit");
    // Not asked during a manual split, so an undetermined side cannot keep the user from finishing
    // it.
    if (!manualSplitActive && splitSideUndetermined) {
        objects->services().messageBox("提示", kChooseSideText);
        refreshFromSelection();
        return true;
    }
    if (main->selection.objects.size() == 1) {
        if (manual) {
            first->splitAlongLongSide = splitAlongLongSide;
            // One button both starts and finishes the manual split; its text is switched along
            // with the mode.
            if (manualSplitActive)
                finishManualSplit();
            else
                startManualSplit(first);
            return true;
        }
        splitOne(first, evenly);
    } else if (!manual) {
        splitMany(evenly);
    }
    refreshFromSelection();
    return true;
}

void GUI_PlateSplit::splitOne(const std::shared_ptr<Plate>& region, bool evenly)
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    ObjectManager& objects = ObjectManager::getSingleton();
    region->splitAlongLongSide = splitAlongLongSide;
    UndoBase* group = nullptr;
    if (evenly) {
        // Taken before the split, so that undo gets the state the region had. The same group goes
        // on to the two selection calls, which ties the new selection to this undo step.
        region->recordStateUndo(group);
        region->splitEvenly(averageCount);
        showRegion(*region);
        refreshBuildingList();
        main->clearSelection(&group, true, false);
        SelectionSet set;
        set.objects.push_back(region);
        main->setSelection(set, &group, true, false);
        return;
    }
    const std::vector<float> widths = presetWidths();
    // Tested before the undo record is made, so a refused split leaves none behind.
    if (widths.empty()) {
        objects.services().messageBox("错误", kBadWidthsText);
        return;
    }
    region->recordStateUndo(group);
    region->splitByModules(widths, isToggleSelected(window("mOddNum")));
    showRegion(*region);
    refreshBuildingList();
}

void GUI_PlateSplit::splitMany(bool evenly)
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    ObjectManager& objects = ObjectManager::getSingleton();
    // The answer matters because a batch cannot be undone: no region's state is recorded, and the
    // report at the end clears both undo lists.
    if (!objects.services().askYesNo("请确认", kConfirmText))
        return;
    std::vector<float> widths;
    if (!evenly) {
        widths = presetWidths();
        if (widths.empty()) {
            objects.services().messageBox("错误", kBadWidthsText);
            return;
        }
    }
    // The choices are read from the widgets here and copied into the tasks, so the workers do not
    // touch the GUI.
    const bool longSide = isToggleSelected(window("RadiobuttonMulti0"));
    const bool odd = isToggleSelected(window("mOddNum"));
    const int32_t count = averageCount;
    // The regions split here are precast, live slab regions; each task writes its region alone.
    std::vector<std::shared_ptr<Plate>> regions;
    std::set<int32_t> floors;
    for (const auto& object : main->selection.objects) {
        auto region = std::dynamic_pointer_cast<Plate>(object);
        // Other objects, removed regions and those with splitIntoPanels 0 are passed over but stay
        // in the selection that is restored at the end.
        if (!region || region->isRemoved() || region->splitIntoPanels == 0)
            continue;
        region->splitAlongLongSide = longSide;
        regions.push_back(region);
    }
    objects.beginLoad();
    // Keeps refreshFromSelection() from reading the regions while tasks rebuild them, as in the
    // refresh that onSplitButton() makes right after this method returns.
    batchRunning = true;
    std::vector<std::function<void()>> jobs;
    for (const auto& region : regions)
        jobs.push_back([region, evenly, count, widths, odd] {
            if (evenly)
                region->splitEvenly(count, true);
            else
                region->splitByModules(widths, odd, true);
        });
    SelectionSet kept = main->selection;
    // The selection and the regions' floors are taken up when the last task has finished, on
    // this thread: until then the tasks still rebuild the regions.
    objects.services().runGroupThenReport(std::move(jobs), [this, regions, kept] {
        // Fetched anew, and tested, because the report may run long after the split was started.
        ObjectManager* manager = ObjectManager::getSingletonPtr();
        for (const auto& region : regions)
            if (const auto floor = std::dynamic_pointer_cast<FloorLayer>(region->getOwner().lock()); floor && manager)
                manager->relinkFloors.insert(floor->floorId);
        // Cleared before the selection is set again, so a refresh that this sets off can read the
        // finished regions.
        batchRunning = false;
        if (UndoStack* undo = UndoStack::getSingletonPtr()) {
            undo->clear();
            undo->clearSecondList();
        }
        if (GUI_Main* m = GUI_Main::getSingletonPtr())
            m->setSelection(kept, nullptr, true, false);
        if (manager)
            manager->finishPlateReload();
        refreshBuildingList();
    });
}

}  // namespace zel
