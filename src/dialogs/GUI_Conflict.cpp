/*
 * Shows the conflicting pairs of recognised members as a tree and keeps that tree in step with the
 * main window's selection. rebuild() fills the tree from the floors' searches, recolour() and
 * syncTreeSelection() then derive colours and selection marks from it, and the event handlers end
 * in the same two steps or in the second alone. Pairs are settled through
 * SearchResult::resolveConflict, after which their entries are taken out of the tree. The updating
 * flag is shared by nearly all of this: handlers for clicks and selection changes return early
 * while it is set, so the panel does not react to its own changes.
 */
#include "dialogs/GUI_Conflict.h"

#include <CEGUI/CEGUI.h>

#include <any>
#include <cstdio>

#include "building/SelectionSet.h"
#include "dialogs/GUI_CustomBuildInManager.h"
#include "dialogs/GUI_ModelSetting.h"
#include "dialogs/GUI_SetPrefab.h"
#include "floor/FloorLayer.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "model/UndoStack.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "render/RenderPackage.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"
#include "ui/TreeView_Container.h"
#include "ui/TreeView_Item.h"
#include "vorn/core/Aabb.h"

namespace zel {

namespace {

// Colours are written as alpha, red, green, blue in hexadecimal, so the leading FF makes each of
// them opaque.
constexpr const char* kConflictRed = "FFFF0000";
constexpr const char* kConflictBlack = "FF000000";
constexpr const char* kConflictGrey = "FF8A8A8A";

// Gives -1 while there is no ObjectManager. As active() and setVisible() compare with 1, the panel
// then stays inactive and hidden.
int conflictPanelPhase()
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    return objects ? objects->services().workPhase() : -1;
}

// Reads the type tag that rebuild() puts first in the values. The pointer form of any_cast gives
// null instead of throwing when the stored type is not exactly int, so a pair entry, whose first
// value is a shared pointer, yields -1.
int conflictItemType(const TreeView_Item& item)
{
    if (item.values.empty())
        return -1;
    const int* type = std::any_cast<int>(&item.values.front());
    return type ? *type : -1;
}

// Only floor items keep an int as second value. A group has a single value and a pair entry has a
// pointer there, so both yield -1.
int conflictFloorIndex(const TreeView_Item& item)
{
    if (item.values.size() < 2)
        return -1;
    const int* index = std::any_cast<int>(&item.values[1]);
    return index ? *index : -1;
}

// Points at the list of the current building itself, not at a copy, so take it anew for each
// operation instead of storing it.
std::vector<std::shared_ptr<BaseObject>>* conflictFloors()
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    return objects ? &objects->currentBuilding().floors : nullptr;
}

// The floor of the current building the user sees: the first shown and not removed one.
int firstShownFloorIndex()
{
    const auto* floors = conflictFloors();
    if (!floors)
        return -1;
    for (size_t i = 0; i < floors->size(); ++i)
        if (const auto& f = (*floors)[i]; f && f->isDisplayed() && !f->isRemoved())
            return int(i);
    return -1;
}

// An item without a parent is left alone. Treat the item as gone after the call: anything still
// needed from it, such as its parent, has to be read before.
void removeFromParent(TreeView_Item* item)
{
    if (item && item->parent)
        item->parent->removeChild(item);
}

}  // namespace

GUI_Conflict::GUI_Conflict()
{
    // Without a window manager tree_ stays null, which is why the other methods test it first.
    CEGUI::WindowManager* manager = CEGUI::WindowManager::getSingletonPtr();
    if (!manager)
        return;
    CEGUI::Window* root = manager->createWindow("DefaultWindow", "");
    root->setVisible(false);
    setRootWindow(root);
    tree_ = std::make_unique<TreeView_Container>();
    tree_->setMultiSelect(false);
    tree_->attachTo(root);
    // Runs on every selection change of the tree; onItemSelectionChanged() itself drops those that
    // arrive while updating is set.
    tree_->subscribeEvent(TreeView_Container::EventItemSelectionStateChanged,
                          [this](TreeView_Container&) { onItemSelectionChanged(); });
    if (CEGUI::Window* top = loadLayoutTop(kLayout)) {
        if (top->isChild("ConflictProc")) {
            buttonBar_ = top->getChild("ConflictProc");
            // The bar has to leave the loaded layout before that layout is destroyed below, since
            // destroying a CEGUI window takes its attached children with it.
            top->removeChild(buttonBar_);
            root->addChild(buttonBar_);
            buttonBar_->setHorizontalAlignment(CEGUI::HA_LEFT);
            buttonBar_->setVerticalAlignment(CEGUI::VA_BOTTOM);
            for (const char* name : {"ButtonDeleteObj", "ButtonIgnorAll", "ButtonSetNoConf"})
                if (buttonBar_->isChild(name))
                    buttonBar_->getChild(name)->subscribeEvent(
                        CEGUI::PushButton::EventClicked, CEGUI::Event::Subscriber(&GUI_Conflict::onButtonClicked, this));
        }
        manager->destroyWindow(top);
    }
}

GUI_Conflict::~GUI_Conflict()
{
    // The tree is attached to the root window, so it is released while that window still exists.
    tree_.reset();
    destroyDialogRoot(*this);
}

// Gives null when the bar or the button is absent. In onButtonClicked() such a button simply
// matches no clicked window.
CEGUI::Window* GUI_Conflict::button(const char* name) const
{
    return buttonBar_ && buttonBar_->isChild(name) ? buttonBar_->getChild(name) : nullptr;
}

// Both conditions matter: a panel still visible after the phase has changed must not touch the
// tree or the selection any more.
bool GUI_Conflict::active() const
{
    return isVisible() && conflictPanelPhase() == 1;
}

std::string GUI_Conflict::resultKindName(int32_t kind)
{
    switch (kind) {
    case kResultColumn: return "柱";
    case kResultWall: return "墙";
    case kResultBeam: return "梁";
    case kResultSlab: return "板";
    case kResultHole: return "洞";
    default: return "不明构件";
    }
}

std::string GUI_Conflict::conflictText(const SearchResult& first, const SearchResult& second)
{
    // A column with id 5 and a hole with id 9 give "柱(5)与洞(9)有冲突".
    return resultKindName(first.kind) + "(" + std::to_string(first.runtimeId) + ")与" + resultKindName(second.kind) +
           "(" + std::to_string(second.runtimeId) + ")有冲突";
}

// The results are borrowed from the shared pointers in the item's values, so they must be used
// before the item is removed from the tree. On false the two outputs are left as they were.
bool GUI_Conflict::entryPair(TreeView_Item& item, SearchResult*& first, SearchResult*& second)
{
    // Floor, group and pair entry are the three levels of the tree, so a path of length 3 means a
    // pair entry.
    if (item.path.size() != 3)
        return false;
    TreeView_Item* group = item.findAncestor(1);
    if (!group || conflictItemType(*group) != kConflictGroup || item.values.size() < 2)
        return false;
    const auto* a = std::any_cast<std::shared_ptr<SearchResult>>(&item.values[0]);
    const auto* b = std::any_cast<std::shared_ptr<SearchResult>>(&item.values[1]);
    if (!a || !b || !*a || !*b)
        return false;
    first = a->get();
    second = b->get();
    return true;
}

void GUI_Conflict::rebuild()
{
    if (!tree_)
        return;
    restoreUpdatingFlag scope(updating);
    tree_->clear();
    auto* floors = conflictFloors();
    bool firstFloor = true;
    // Counts down so that the top floor comes first: with three floors n is 2, 1, 0 inside the
    // loop. An empty list is handled too, because the test comes before the decrement takes
    // effect.
    if (floors)
        for (size_t n = floors->size(); n-- > 0;) {
            const auto& object = (*floors)[n];
            // The type flag is what makes the static_cast below valid; other objects in the list
            // get no item.
            if (!object || object->getTypeFlag() != FloorLayer::kTypeFlag)
                continue;
            auto& floor = static_cast<FloorLayer&>(*object);
            BPCSearch* search = floor.search.get();
            bool conflicts = false;
            if (search) {
                // Loaded results are applied first, so that the questions about conflicts, pairs
                // and hidden results are asked afterwards.
                search->applySearchResultsAfterLoad();
                conflicts = search->hasOpenConflict();
                search->collectModelledBeamsAndSlabs();
            }
            TreeView_Item* item = tree_->addItem();
            item->setText("楼层" + floor.floorRangeText() + "(3D)");
            item->setTextColour(kConflictBlack);
            item->userData = int64_t(n);
            // The cast to int is needed: stored as the enum, the value would not be found by the
            // any_cast<int> in conflictItemType(). The tag must stay first and the floor index
            // second.
            item->values.emplace_back(int(search && search->allResultsHidden() ? kHiddenFloorItem : kFloorItem));
            item->values.emplace_back(int(n));
            item->showFoldArrow = false;
            if (conflicts) {
                const auto pairs = search->conflictPairs();
                TreeView_Item* group = item->addChild();
                char text[64];
                std::snprintf(text, sizeof text, "冲突信息%d", int(pairs.size()));
                group->setText(text);
                group->setTextColour(kConflictRed);
                group->userData = 0;
                group->values.emplace_back(int(kConflictGroup));
                for (const auto& [first, second] : pairs) {
                    TreeView_Item* entry = group->addChild();
                    entry->setText(conflictText(*first, *second));
                    entry->setTextColour(kConflictRed);
                    // Listing a pair leaves both members shown.
                    const auto firstModel = first->madeModel();
                    const auto secondModel = second->madeModel();
                    // These ids are what syncTreeSelection() compares with the selected objects;
                    // -1 stands for a member that has no model yet.
                    entry->userData = firstModel ? int64_t(firstModel->runtimeId) : -1;
                    entry->userData2 = secondModel ? int64_t(secondModel->runtimeId) : -1;
                    // Stored as shared pointers, so both results live at least as long as the
                    // entry, and as exactly the type entryPair() asks for.
                    entry->values.emplace_back(first);
                    entry->values.emplace_back(second);
                }
                // The top floor opens with its group, so that its pairs show at once.
                item->setExpanded(firstFloor, firstFloor);
            }
            // Cleared after the topmost floor even if it had no conflicts, so no lower floor is
            // opened in its place.
            firstFloor = false;
        }
    recolour();
    syncTreeSelection();
}

void GUI_Conflict::recolour()
{
    if (!tree_)
        return;
    for (const auto& item : tree_->items) {
        // The hidden tag counts only for a floor without children. A floor whose results are all
        // hidden but which still has a conflict group turns red, not grey.
        if (item->children.empty()) {
            item->setTextColour(conflictItemType(*item) == kHiddenFloorItem ? kConflictGrey : kConflictBlack);
            continue;
        }
        for (const auto& child : item->children)
            if (conflictItemType(*child) == kConflictGroup) {
                item->setTextColour(kConflictRed);
                break;
            }
    }
}

void GUI_Conflict::syncTreeSelection()
{
    if (!tree_)
        return;
    restoreUpdatingFlag scope(updating);
    tree_->clearSelection(true);
    GUI_Main* main = GUI_Main::getSingletonPtr();
    // Looks only at the first expanded floor and leaves the loop after it; entries of collapsed
    // floors are not marked.
    for (const auto& item : tree_->items) {
        if (!item->expanded)
            continue;
        if (main)
            for (const auto& object : main->selection.objects) {
                if (!object)
                    continue;
                // One selected member is enough to mark the entry, so selecting a beam marks every
                // listed pair of that floor it takes part in.
                for (const auto& group : item->children)
                    for (const auto& entry : group->children)
                        if (int64_t(object->runtimeId) == entry->userData ||
                            int64_t(object->runtimeId) == entry->userData2)
                            entry->selected = true;
            }
        break;
    }
    const int shown = firstShownFloorIndex();
    const int n = int(tree_->items.size());
    // The tree runs from top to bottom and the floor list the other way, so the position is
    // mirrored: with 4 items and shown floor 1 the item is 4 - 1 - 1 = 2. The range test covers a
    // tree that has fewer items than there are floors, such as an empty one.
    if (shown >= 0 && n - 1 - shown >= 0 && n - 1 - shown < n)
        tree_->items[size_t(n - 1 - shown)]->selected = true;
    // Refreshed last, when all selected marks are final.
    for (const auto& item : tree_->items)
        item->refresh();
}

void GUI_Conflict::selectFloorItem(int floorIndex)
{
    if (!tree_)
        return;
    restoreUpdatingFlag scope(updating);
    tree_->clearSelection(false);
    for (const auto& item : tree_->items) {
        const int type = conflictItemType(*item);
        // Compares the stored floor index and not the position in the tree. The type is tested
        // too, so that the -1 of other items cannot match a floorIndex of -1.
        if ((type == kFloorItem || type == kHiddenFloorItem) && conflictFloorIndex(*item) == floorIndex)
            item->selected = true;
        item->refresh();
    }
}

// Turns a click in the tree into one of two actions. A selected but collapsed floor is opened and
// shown alone; otherwise the selected pair entries become the main selection. Both ways end in
// syncTreeSelection() and a zoom of the camera.
void GUI_Conflict::onItemSelectionChanged()
{
    if (updating || !active() || !tree_)
        return;
    GUI_Main* main = GUI_Main::getSingletonPtr();
    // While this manager is visible with that kind current, a click in the tree leaves the main
    // selection and the floors as they are.
    if (const GUI_CustomBuildInManager* library = main ? main->customBuildInManager.built() : nullptr;
        library && library->isVisible() && library->currentKind == 6)
        return;
    restoreUpdatingFlag scope(updating);
    if (main)
        main->clearSelection(nullptr, false, false);

    bool openFloor = false;
    for (const auto& item : tree_->items)
        openFloor = openFloor || (item->selected && !item->expanded);
    bool entryChosen = false;
    if (openFloor) {
        int shownIndex = -1;
        for (const auto& item : tree_->items) {
            // Everything but the clicked collapsed floor is folded: if floor A is open and B is
            // clicked, A closes and B opens, so one floor is open at a time.
            if (!item->selected || item->expanded) {
                item->setExpanded(false, false);
                continue;
            }
            item->setExpanded(true, true);
            shownIndex = conflictFloorIndex(*item);
        }
        // The index is still -1 when the item held no floor index; then no floor is hidden, since
        // the loop below would otherwise hide them all.
        if (auto* floors = conflictFloors(); floors && shownIndex >= 0) {
            for (size_t i = 0; i < floors->size(); ++i)
                if ((*floors)[i])
                    (*floors)[i]->setVisible(int(i) == shownIndex);
            if (ObjectManager* objects = ObjectManager::getSingletonPtr())
                objects->updateFloorLabels();
            if (main && main->modelSetting)
                main->modelSetting->selectFloor(shownIndex);
        }
        // The marks are dropped here and set again by syncTreeSelection(), which picks the floor
        // that is now shown.
        for (const auto& item : tree_->items)
            item->selected = false;
        tree_->clearSelection(true);
    } else {
        SelectionSet chosen;
        for (TreeView_Item* item : collectSelectedTreeItems(tree_->items)) {
            SearchResult *first = nullptr, *second = nullptr;
            if (!entryPair(*item, first, second))
                continue;
            // A member without a model adds nothing to the selection, but the entry still counts
            // as chosen for the zoom.
            for (SearchResult* r : {first, second})
                if (auto model = r->madeModel())
                    chosen.objects.push_back(model);
            entryChosen = true;
        }
        // With no entry chosen the set is empty, so the main selection becomes empty as well.
        if (main)
            main->setSelection(chosen, nullptr, false, false);
    }
    syncTreeSelection();
    if (main)
        if (RenderPackage* package = main->currentPackage(); package && package->camera) {
            // Asked for after the selection has been set. For chosen entries the half size is
            // tripled, for example from 2 to 6, so that the surroundings of the pair are in view.
            GUI_Main::ZoomBox box = main->getZoomBounds();
            if (entryChosen)
                box.halfSize *= 3.0f;
            package->zoomToBox(VORN::Aabb(box.centre, box.halfSize));
        }
}

bool GUI_Conflict::onButtonClicked(const CEGUI::EventArgs& args)
{
    if (updating || !tree_)
        return true;
    restoreUpdatingFlag scope(updating);
    const CEGUI::Window* clicked = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    // The tree is not changed here. The erase reaches onObjectsErasing() by way of
    // onModelChanging(), and neither tests updating, so they still work while this guard is held.
    if (clicked == button("ButtonDeleteObj")) {
        if (GUI_Main* main = GUI_Main::getSingletonPtr())
            main->eraseSelection();
        return true;
    }
    // One variable for the whole click: every pair settled below is passed the same group.
    UndoBase* group = nullptr;
    if (clicked == button("ButtonIgnorAll")) {
        // All three loops run backwards because removing a child shifts those after it; the
        // indices still to come stay right.
        for (size_t f = tree_->items.size(); f-- > 0;) {
            TreeView_Item* floorItem = tree_->items[f].get();
            for (size_t g = floorItem->children.size(); g-- > 0;) {
                TreeView_Item* groupItem = floorItem->children[g].get();
                if (conflictItemType(*groupItem) != kConflictGroup)
                    continue;
                for (size_t e = groupItem->children.size(); e-- > 0;) {
                    SearchResult *first = nullptr, *second = nullptr;
                    // Settled before the entry is removed, as both pointers come from the entry's
                    // values. An entry without a valid pair is removed without being settled.
                    if (entryPair(*groupItem->children[e], first, second))
                        first->resolveConflict(second, group);
                    groupItem->removeChildAt(int(e));
                }
                floorItem->removeChildAt(int(g));
            }
        }
    } else if (clicked == button("ButtonSetNoConf")) {
        for (TreeView_Item* item : collectSelectedTreeItems(tree_->items)) {
            SearchResult *first = nullptr, *second = nullptr;
            if (!entryPair(*item, first, second))
                continue;
            first->resolveConflict(second, group);
            // The parent is read before the removal, after which the item is not used again.
            TreeView_Item* groupItem = item->parent;
            groupItem->removeChild(item);
            // An empty group is dropped so that recolour() finds the floor without children and
            // takes the red away.
            if (groupItem->children.empty())
                removeFromParent(groupItem);
        }
    } else {
        return true;
    }
    recolour();
    syncTreeSelection();
    return true;
}

void GUI_Conflict::onObjectsErasing(void* undoGroup)
{
    if (!active() || !tree_)
        return;
    restoreUpdatingFlag scope(updating);
    UndoBase* localGroup = nullptr;
    // The argument is the address of the caller's group pointer. Binding a reference to it lets
    // the pairs settled here go into the caller's undo group; without an argument the local one
    // takes its place.
    UndoBase*& group = undoGroup ? *static_cast<UndoBase**>(undoGroup) : localGroup;
    GUI_Main* main = GUI_Main::getSingletonPtr();
    // Compares by object identity and not by id; a result without a model counts as not selected.
    auto isSelected = [main](const std::shared_ptr<Shape3D>& model) {
        if (!main || !model)
            return false;
        for (const auto& object : main->selection.objects)
            if (object.get() == model.get())
                return true;
        return false;
    };
    for (TreeView_Item* item : collectSelectedTreeItems(tree_->items)) {
        if (item->path.size() != 3)
            continue;
        TreeView_Item* groupItem = item->findAncestor(1);
        if (!groupItem)
            continue;
        SearchResult *first = nullptr, *second = nullptr;
        if (entryPair(*item, first, second)) {
            const bool firstGoes = isSelected(first->model);
            const bool secondGoes = isSelected(second->model);
            // Settles a pair only when exactly one member goes. If the beam is erased and the wall
            // stays, the wall is marked for a new colour and shape. If both go or both stay
            // nothing is settled, yet the entry leaves the tree all the same.
            if (firstGoes != secondGoes) {
                first->resolveConflict(second, group);
                (firstGoes ? second : first)->markColourDirty();
                (firstGoes ? second : first)->modelShapeDirty = true;
            }
        }
        groupItem->removeChild(item);
        if (groupItem->children.empty()) {
            // The floor is fetched first, because the group cannot be asked for its parent once it
            // is removed.
            TreeView_Item* floorItem = groupItem->parent;
            removeFromParent(groupItem);
            if (floorItem && floorItem->children.empty()) {
                floorItem->selected = false;
                floorItem->setExpanded(false, false);
            }
        }
    }
    recolour();
    syncTreeSelection();
    // The children get the argument as it came, so a null stays null for them.
    forEachChild([undoGroup](GUI_Base& child) { child.onModelChanging(undoGroup); });
}

void GUI_Conflict::refresh()
{
    if (!isVisible())
        return;
    restoreUpdatingFlag scope(updating);
    rebuild();
    GUI_Base::refresh();
}

void GUI_Conflict::leaveMode()
{
    if (!active())
        return;
    restoreUpdatingFlag scope(updating);
    syncTreeSelection();
    GUI_Base::leaveMode();
}

void GUI_Conflict::onUndoChanged(UndoBase* record)
{
    if (!active())
        return;
    restoreUpdatingFlag scope(updating);
    // The whole tree is built again, since an undo step can bring back pairs whose entries were
    // removed.
    refresh();
    GUI_Base::onUndoChanged(record);
}

void GUI_Conflict::onModelChanging(void* argument)
{
    if (active())
        onObjectsErasing(argument);
}

bool GUI_Conflict::onSelectionChanged(void* undoSlot)
{
    // Changes made by the panel itself are skipped here; the method that made them syncs the tree
    // at its end. The result is false in every case.
    if (!active() || updating)
        return false;
    restoreUpdatingFlag scope(updating);
    syncTreeSelection();
    GUI_Base::onSelectionChanged(undoSlot);
    return false;
}

void GUI_Conflict::setVisible(bool show)
{
    // A request to show outside phase 1 hides the panel instead.
    if (!show || conflictPanelPhase() != 1) {
        GUI_Base::setVisible(false);
        return;
    }
    GUI_Base::setVisible(true);
    CEGUI::Window* root = rootWindow();
    // Without a parent there is no area to fit into, so only the contents are brought up to date.
    if (!root || !root->getParent())
        return refresh();
    const CEGUI::Sizef area = root->getParent()->getPixelSize();
    float prefabHeight = 0.0f;
    if (GUI_Main* main = GUI_Main::getSingletonPtr(); main && main->setPrefab && main->setPrefab->rootWindow())
        prefabHeight = main->setPrefab->rootWindow()->getPixelSize().d_height;
    root->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    root->setSize(CEGUI::USize(CEGUI::UDim(0, area.d_width), CEGUI::UDim(0, area.d_height - prefabHeight)));
    const float barHeight = buttonBar_ ? buttonBar_->getPixelSize().d_height : 0.0f;
    if (tree_ && tree_->root) {
        tree_->root->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
        // With a parent 900 high, a prefabrication panel of 200 and a bar of 40, the root is 700
        // high and the tree 900 - 200 - 40 - 5 = 655, which leaves 5 pixels above the bar.
        tree_->root->setSize(
            CEGUI::USize(CEGUI::UDim(0, area.d_width), CEGUI::UDim(0, area.d_height - prefabHeight - barHeight - 5)));
    }
    refresh();
}

}  // namespace zel
