/*
 * Drives the column in which the user picks floors, edits the settings of the selected recognised
 * members and starts the 3D generation. The constructor takes the windows out of the layout;
 * afterwards each selection or model change runs updateEmbeddedPanels, which reads the main
 * window's selection, decides which of the slab, beam and column panels fit it and hosts them in
 * the scroll area. The floor tree is the source of the chosen floors, which the slab panel asks
 * for through a callback. The updating flag marks changes the panel makes itself, so that tree
 * events they cause are ignored. generateModel only starts the generation; update then polls until
 * it is over.
 */
#include "dialogs/GUI_ModelSetting.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>

#include "app/GraphicsSystem.h"
#include "dialogs/GUI_BeamSetting.h"
#include "dialogs/GUI_ColumnSetting.h"
#include "dialogs/GUI_Conflict.h"
#include "dialogs/GUI_CustomBuildInManager.h"
#include "dialogs/GUI_LayerSetting.h"
#include "dialogs/GUI_PlateSettings.h"
#include "dialogs/GUI_SetPrefab.h"
#include "dialogs/GUI_TutorialManager.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "model/ObjectManager.h"
#include "recognition/StrReferenceGraph.h"
#include "model/UndoStack.h"
#include "os/MessageBox.h"
#include "recognition/BPCSearch.h"
#include "recognition/BeamNotationSearch.h"
#include "recognition/SearchResult.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"
#include "ui/GUI_Speciality.h"
#include "ui/TreeView_Container.h"
#include "ui/Widget_AutoScroll.h"
#include "ui/Widget_FoldWin.h"

namespace zel {

namespace {

// The windows the model settings' scroll content holds, in order, once the slab, column and beam
// settings are attached to it (each panel's root, then its further fold windows); empty when a
// panel hangs on another owner, which attaching takes it from.
std::vector<const CEGUI::Window*> hostedWindows(GUI_Main& main, const GUI_Base* host)
{
    std::vector<const CEGUI::Window*> out;
    GUI_PlateSettings* plates = main.plateSettings.get();
    GUI_ColumnSetting* columns = main.columnSetting.get();
    GUI_BeamSetting* beams = main.beamSetting.get();
    // One panel with another owner is enough to give up: the empty result makes hostsInOrder
    // answer false, and the caller then attaches all panels again. A null panel is passed over and
    // adds no windows.
    for (const GUI_Base* panel : {static_cast<GUI_Base*>(plates), static_cast<GUI_Base*>(columns),
                                  static_cast<GUI_Base*>(beams)})
        if (panel && panel->owner() != host)
            return {};
    // Null windows and repeats are dropped. A window can be a child of the content only once, so a
    // repeated entry would make the counts differ and the comparison could not succeed.
    auto add = [&out](const CEGUI::Window* window) {
        if (window && std::find(out.begin(), out.end(), window) == out.end())
            out.push_back(window);
    };
    if (plates) {
        add(plates->rootWindow());
        for (int i = 0; i < GUI_PlateSettings::kFoldCount; ++i)
            if (const Widget_FoldWin* fold = plates->fold(i))
                add(fold->outer);
    }
    for (const GUI_AttachAbleFoldWin* panel : {static_cast<GUI_AttachAbleFoldWin*>(columns),
                                               static_cast<GUI_AttachAbleFoldWin*>(beams)})
        if (panel) {
            add(panel->rootWindow());
            // Index 0 is passed over because the root window added just before stands in that
            // place.
            for (size_t i = 1; i < panel->foldWindows().size(); ++i)
                if (const Widget_FoldWin* fold = panel->foldWindows()[i])
                    add(fold->outer);
        }
    return out;
}

bool hostsInOrder(const CEGUI::Window& content, const std::vector<const CEGUI::Window*>& windows)
{
    // An empty list means "not hosted", even if the content has no children either, so the panels
    // are attached again. The count is compared first, which also keeps the index below within the
    // child list.
    if (windows.empty() || content.getChildCount() != windows.size())
        return false;
    for (size_t i = 0; i < windows.size(); ++i)
        if (content.getChildAtIdx(i) != windows[i])
            return false;
    return true;
}

// Columns, walls, beams and slab regions: what a generation would overwrite.
constexpr uint32_t kModelledMemberFlags[] = {0x2000, 0x4000, 0x200, 0x80000};

// Looks at the direct children of the floor only and ignores removed ones. The type flag is
// compared for equality, not tested bit by bit: a child with flag 0x6000 would match neither
// 0x2000 nor 0x4000.
bool floorHoldsModelledMembers(const BaseObject& floor)
{
    for (const auto& c : floor.getChildren())
        if (c && !c->isRemoved())
            for (uint32_t flag : kModelledMemberFlags)
                if (c->getTypeFlag() == flag)
                    return true;
    return false;
}

// The height of the speciality panel's member list at the top of the column.
constexpr float kSpecialityListHeight = 150.0f;

// Both must hold: a group that is a prefab but has prefabEnabled off counts as not prefabricated,
// here and in the enabling of the panels.
bool groupIsPrefabricated(const SearchResult& group) { return group.isPrefab() && group.prefabEnabled; }

CEGUI::Window* modelChild(CEGUI::Window* parent, const char* path)
{
    // CEGUI's getChild throws for an unknown path, so isChild is asked first and a missing window
    // becomes null. A null parent is accepted too, which lets lookups be chained without a test.
    return parent && parent->isChild(path) ? parent->getChild(path) : nullptr;
}

}  // namespace

// The layout's top window is only a carrier: RootWin and the frame are taken out of it, the frame
// is put into RootWin, and the carrier is destroyed. If loading fails or one of the two is absent,
// frame_ and the root window stay null and the rest of the class works without windows.
GUI_ModelSetting::GUI_ModelSetting()
{
    CEGUI::Window* top = loadLayoutTop(kLayout);
    if (!top)
        return;
    CEGUI::Window* root = modelChild(top, "RootWin");
    frame_ = modelChild(top, "ModelSetting_frame");
    if (!root || !frame_) {
        // Destroying the carrier destroys its children as well, so a frame that was found is gone
        // after this call and the pointer has to be cleared.
        CEGUI::WindowManager::getSingleton().destroyWindow(top);
        frame_ = nullptr;
        return;
    }
    // Both windows must leave the carrier before it is destroyed, or they would be destroyed with
    // it.
    top->removeChild(root);
    top->removeChild(frame_);
    CEGUI::WindowManager::getSingleton().destroyWindow(top);
    const CEGUI::URect full(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0));
    root->setArea(full);
    frame_->setArea(full);
    root->addChild(frame_);
    setRootWindow(root);

    // The pixel offsets are recorded once, as the layout gives them. updateEmbeddedPanels adds the
    // height of the speciality list to these values and not to the current positions, so a frame
    // at 20 goes to 170 on each pass and does not creep downwards.
    for (const char* name : {"modelSetting_frame", "setting_frame", "clipWindow"})
        if (CEGUI::Window* w = modelChild(frame_, name))
            ownFrames_.emplace_back(w, w->getYPosition().d_offset);
    if (CEGUI::Window* clip = modelChild(frame_, "clipWindow")) {
        scroll_ = std::make_unique<Widget_AutoScroll>();
        scroll_->attachTo(clip);
    }
    // All three share one handler, which tells them apart by window name, the last part of the
    // path.
    for (const char* path : {"modelSetting_frame/BtnModel3D", "modelSetting_frame/BtnReturn",
                             "setting_frame/button_frame/selectAll"})
        if (CEGUI::Window* w = modelChild(frame_, path))
            w->subscribeEvent(CEGUI::PushButton::EventClicked, CEGUI::Event::Subscriber(&GUI_ModelSetting::onButtonClicked, this));
    // Without the place in the layout there is no tree, so tree_ can be null even when the windows
    // exist and has to be tested before use.
    if (CEGUI::Window* place = modelChild(frame_, "setting_frame/Layer_settings_frame/treeView")) {
        tree_ = std::make_unique<TreeView_Container>();
        tree_->setMultiSelect(true);
        tree_->attachTo(place);
        tree_->subscribeEvent(TreeView_Container::EventItemSelectionStateChanged,
                              [this](TreeView_Container&) { onTreeSelectionChanged(); });
    }
    if (GUI_TutorialManager* guide = GUI_TutorialManager::getSingletonPtr()) {
        guide->setStepTargets(0x2000d, {findWindow("selectAll"), modelChild(frame_, "setting_frame/Layer_settings_frame/treeView")});
        guide->setStepTargets(0x2000e, {findWindow("BtnModel3D")});
    }
    GUI_Base::setVisible(false);
}

GUI_ModelSetting::~GUI_ModelSetting()
{
    // Set for good, so that selection events raised while the tree is torn down return at the top
    // of onTreeSelectionChanged. The tree and the scroll area go before the root window that holds
    // their windows.
    updating = true;
    tree_.reset();
    scroll_.reset();
    if (CEGUI::Window* root = rootWindow()) {
        // The embedded panels keep their own windows: take them out before the tree goes.
        if (GUI_Main* main = GUI_Main::getSingletonPtr())
            for (GUI_Base* panel : {static_cast<GUI_Base*>(main->speciality.get()), static_cast<GUI_Base*>(main->plateSettings.built()),
                                    static_cast<GUI_Base*>(main->columnSetting.built()), static_cast<GUI_Base*>(main->beamSetting.built())})
                if (panel && panel->owner() == this)
                    panel->detach();
        // The root is taken from its owner first, then destroyed, and the stored pointer is
        // cleared last so that the base class is not left holding a destroyed window.
        detach();
        CEGUI::WindowManager::getSingleton().destroyWindow(root);
        setRootWindow(nullptr);
    }
}

CEGUI::Window* GUI_ModelSetting::findWindow(const char* name) const
{
    return frame_ ? frame_->getChildRecursive(name) : nullptr;
}

bool GUI_ModelSetting::active() const
{
    // Both conditions are needed: the panel can still be visible at the moment the work phase
    // changes, and the callbacks below must do nothing then.
    const GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr();
    return isVisible() && graphics && graphics->workPhase == 1;
}

bool GUI_ModelSetting::click(CEGUI::Window* window)
{
    if (!window)
        return false;
    // Sends the same event a real press would, so the subscribed handler runs before this returns.
    // True says that there was a window, not that a handler reacted.
    CEGUI::WindowEventArgs args(window);
    window->fireEvent(CEGUI::PushButton::EventClicked, args, CEGUI::PushButton::EventNamespace);
    return true;
}

// ---- GUI_Base ----------------------------------------------------------------------------------------

void GUI_ModelSetting::leaveMode()
{
    if (!active())
        return;
    updateEmbeddedPanels();
    GUI_Base::leaveMode();
}

void GUI_ModelSetting::onUndoChanged(UndoBase* record)
{
    (void)record;
    // The record is not looked at: the whole tree is rebuilt, which also puts the selection back
    // on the first floor.
    fillFloorTree();
}

void GUI_ModelSetting::handleId(uint32_t id)
{
    if (id == 0 && scroll_)
        scroll_->layoutChildren();
}

void GUI_ModelSetting::onModelChanged(void* argument)
{
    if (!active())
        return;
    // The embedded panels are matched to the selection before the base class passes the change on,
    // so its children are the ones that fit the current state.
    updateEmbeddedPanels();
    GUI_Base::onModelChanged(argument);
}

void GUI_ModelSetting::onResized(uint32_t width, uint32_t height)
{
    (void)width, (void)height;
    if (scroll_)
        scroll_->layoutChildren();
}

void GUI_ModelSetting::setVisible(bool show)
{
    const GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr();
    // A request to show in another phase reaches the base class as a request to hide.
    const bool inPhase = graphics && graphics->workPhase == 1;
    GUI_Base::setVisible(show && inPhase);
    if (show && inPhase) {
        // The tree is filled before the panels are updated, because the slab settings take their
        // floors from its selection.
        fillFloorTree();
        updateEmbeddedPanels();
    }
}

bool GUI_ModelSetting::onSelectionChanged(void* undoSlot)
{
    // The result is false on both paths; what the base class returns is dropped.
    if (!active())
        return false;
    updateEmbeddedPanels();
    GUI_Base::onSelectionChanged(undoSlot);
    return false;
}

// ---- the floor tree ----------------------------------------------------------------------------------

void GUI_ModelSetting::fillFloorTree()
{
    // A refill asked for while the panel is changing itself is skipped, for instance from within
    // onButtonClicked, which holds the flag for its whole run.
    if (updating || !tree_)
        return;
    // Clearing the tree and selecting an item raise selection events. With the flag held they
    // reach neither the slab settings nor the clash panel.
    restoreUpdatingFlag scope(updating);
    tree_->clear();
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!objects)
        return;
    const auto& floors = objects->currentBuilding().floors;
    if (floors.empty())
        return;
    for (const auto& object : floors) {
        TreeView_Item* item = tree_->addItem();
        // An entry that is not a FloorLayer still gets an item, with the bare text "F". Leaving it
        // out would shift the later items, and a tree index is used directly as an index into the
        // floor list.
        const auto* floor = dynamic_cast<const FloorLayer*>(object.get());
        const std::string text = (floor ? floor->floorRangeText() : std::string()) + "F";
        if (item->text != text) {
            item->setText(text);
            item->refresh();
        }
        item->setTextColour("FF000000");
    }
    tree_->selectItem(0);
}

// With three floors the indices 0 to 2 are accepted; -1 and 3 leave the selection as it was. The
// flag silences the tree's own events, so the slab settings are refreshed by hand at the end and
// the clash panel does not move along.
void GUI_ModelSetting::selectFloor(int index)
{
    restoreUpdatingFlag scope(updating);
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!tree_ || !objects || index < 0 || size_t(index) >= objects->currentBuilding().floors.size())
        return;
    tree_->clearSelection(false);
    tree_->selectItem(index);
    refreshSlabPanel();
}

void GUI_ModelSetting::onTreeSelectionChanged()
{
    if (updating)
        return;
    refreshSlabPanel();
    // The clash panel follows the first chosen floor.
    GUI_Main* main = GUI_Main::getSingletonPtr();
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (main && main->conflict && objects && tree_) {
        // The index is checked against the present floor list, because the tree may have been
        // filled when the building had more floors.
        const std::vector<int> chosen = tree_->getSelectedIndices();
        if (!chosen.empty() && size_t(chosen.front()) < objects->currentBuilding().floors.size())
            main->conflict->selectFloorItem(chosen.front());
    }
}

void GUI_ModelSetting::refreshSlabPanel()
{
    if (GUI_Main* main = GUI_Main::getSingletonPtr(); main && main->plateSettings)
        main->plateSettings->refresh();
}

// ---- buttons and embedded panels ---------------------------------------------------------------------

bool GUI_ModelSetting::onButtonClicked(const CEGUI::EventArgs& args)
{
    const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    if (!event || !event->window)
        return true;
    // Held for the whole handler: "selectAll" changes many items, and without the flag each of
    // their events would refresh the slab settings. They are refreshed once after it instead.
    restoreUpdatingFlag scope(updating);
    const std::string name = event->window->getName().c_str();
    if (name == "BtnModel3D") {
        generateModel();
    } else if (name == "BtnReturn") {
        if (GUI_Main* main = GUI_Main::getSingletonPtr())
            main->switchPhase(0);
        if (ObjectManager* objects = ObjectManager::getSingletonPtr())
            objects->rebuildScene(0);
    } else if (name == "selectAll") {
        if (tree_)
            tree_->selectAll();
        refreshSlabPanel();
    }
    return true;
}

void GUI_ModelSetting::updateEmbeddedPanels()
{
    if (!active())
        return;
    GUI_Main* main = GUI_Main::getSingletonPtr();
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!main || !frame_)
        return;
    if (main->speciality) {
        main->speciality->attach(frame_, this);
        if (CEGUI::Window* r = main->speciality->rootWindow())
            r->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
        main->speciality->setVisible(true);
        // The speciality panel's list heads the column; this panel's frames follow below it and
        // in front of the rest of its (full-size) root.
        const CEGUI::Window* top = main->speciality->rootWindow();
        // The frames move down by the list height, but never by more than the panel's own height:
        // a root 600 pixels high gives 150, one of 100 gives 100, and no root gives 0.
        const float below = top ? std::min(top->getPixelSize().d_height, kSpecialityListHeight) : 0.0f;
        for (auto& [w, y] : ownFrames_) {
            w->setYPosition(CEGUI::UDim(0, y + below));
            w->moveToFront();
        }
    }
    if (CEGUI::Window* cutting = findWindow("CuttingLine")) {
        // The cutting line can be used only when the graph has a list under key 9 that is not
        // empty; a missing graph, key or entry disables it.
        const StrReferenceGraph* structure = objects ? objects->referenceGraphs[0].get() : nullptr;
        bool holds = false;
        if (structure)
            if (auto it = structure->objectLists.find(9); it != structure->objectLists.end())
                holds = !it->second.empty();
        cutting->setEnabled(holds);
    }
    frame_->setVisible(true);
    CEGUI::Window* content = scroll_ ? scroll_->content : nullptr;
    // Hosting the panels again (emptying the scroll and attaching each) gives the content the
    // windows in the order hostedWindows lists them. When it holds just those already, only this
    // panel's child list changes as attaching changes it (the slab settings go to its end; the
    // column and beam settings, whose roots the emptying took out, stay where they are):
    // re-parenting every fold window lays the whole column out again on every selection change.
    const bool hosted = content && hostsInOrder(*content, hostedWindows(*main, this));

    const auto& selected = main->selection.objects;
    // All three start as fitting when anything is selected, and each group strikes out the panels
    // of the other kinds. Two groups of kind 4 leave only the slabs; kinds 4 and 3 together strike
    // out everything. An object without a group strikes out nothing.
    bool s = !selected.empty(), b = s, c = s;
    for (const auto& object : selected)
        if (const SearchResult* group = object ? object->getSearchResult() : nullptr) {
            if (group->kind == 4) {
                b = c = false;
            } else if (group->kind == 3) {
                s = c = false;
            } else if (group->kind == 1) {
                s = b = false;
            } else {
                s = b = c = false;
            }
        }
    // One group of the fitting kind that is not prefabricated is enough to set its flag, which
    // later disables the panel while leaving it visible.
    bool ns = false, nb = false, nc = false;
    for (const auto& object : selected)
        if (const SearchResult* group = object ? object->getSearchResult() : nullptr) {
            if (s && group->kind == 4 && !groupIsPrefabricated(*group))
                ns = true;
            if (b && group->kind == 3 && !groupIsPrefabricated(*group))
                nb = true;
            if (c && group->kind == 1 && !groupIsPrefabricated(*group))
                nc = true;
        }
    if (hosted) {
        if (GUI_Base* plates = main->plateSettings.built()) {
            children_.erase(std::remove(children_.begin(), children_.end(), plates), children_.end());
            children_.push_back(plates);
        }
        for (GUI_Base* panel : {static_cast<GUI_Base*>(main->columnSetting.built()),
                                static_cast<GUI_Base*>(main->beamSetting.built())})
            if (panel && std::find(children_.begin(), children_.end(), panel) == children_.end())
                children_.push_back(panel);
    } else if (scroll_) {
        // The old children go first, then the panels are attached in the order slabs, columns,
        // beams. hostedWindows lists them in that order, so changing one means changing the other.
        scroll_->removeAllChildren();
        scroll_->layoutChildren();
    }
    // The slab settings stay shown as they are when they would show the slabs again exactly as
    // they do (their refresh would write nothing): hiding, showing and refreshing them lays out
    // all ten folds again for nothing.
    bool slabsAsShown = false;
    if (main->plateSettings) {
        GUI_PlateSettings& plates = *main->plateSettings;
        if (!hosted)
            plates.attach(content, this);
        plates.changingSelectionListener = this;
        // The tree is asked at the time of the call, so the slab settings see the current rows and
        // not a copy taken here.
        plates.selectedFloorRows = [this] { return tree_ ? tree_->getSelectedIndices() : std::vector<int>{}; };
        // Only a panel that was neither hosted again nor hidden can be left as it is; in each
        // other case it goes through hiding, showing and refreshing.
        if (hosted && s && plates.visible) {
            plates.slabTypeList = {0, 1, 2};  // as showing them again sets it
            slabsAsShown = plates.showsCurrentSettings();
        }
        if (!slabsAsShown)
            plates.setVisible(false);
    }
    for (GUI_Base* panel : {static_cast<GUI_Base*>(main->columnSetting.get()), static_cast<GUI_Base*>(main->beamSetting.get())})
        if (panel) {
            if (!hosted)
                panel->attach(content, this);
            panel->setVisible(false);
        }

    showsSlabs = s;
    showsBeams = b;
    showsColumns = c;
    if (main->plateSettings) {
        // The state is kept right after the refresh and before the prefabrication test below
        // narrows the root's enabling. Restoring it on a later pass lets that test start from the
        // panel's own decision; otherwise a root disabled for one group would stay disabled for
        // the next, prefabricated one.
        if (slabsAsShown) {
            main->plateSettings->restoreRefreshedRootState();
        } else {
            main->plateSettings->setVisible(s);
            main->plateSettings->refresh();
            main->plateSettings->keepRefreshedState();
        }
        // After the refresh, which enables the panel by what it shows: a group that is not
        // prefabricated keeps the slab settings out of reach.
        if (CEGUI::Window* r = main->plateSettings->rootWindow())
            r->setEnabled(s && !ns && !r->isDisabled());
    }
    // Enabling comes last, so it overrules whatever the refresh set. A hidden panel is not
    // refreshed and ends up disabled.
    auto host = [](GUI_Base* panel, bool shown, bool enabled) {
        if (!panel)
            return;
        panel->setVisible(shown);
        if (shown)
            panel->refresh();
        if (CEGUI::Window* r = panel->rootWindow())
            r->setEnabled(shown && enabled);
    };
    host(main->beamSetting.get(), b, !nb);
    host(main->columnSetting.get(), c, !nc);

    if (GUI_SetPrefab* prefab = main->setPrefab.get()) {
        // This holds the other dialog's flag, not this panel's, so that it can tell the choice set
        // here from one made by the user.
        restoreUpdatingFlag prefabScope(prefab->updating);
        if (selected.empty()) {
            prefab->setPrefabChoice(3);
        } else {
            // The first object's value is the reference for all groups. With p = 1, groups that
            // are all prefabricated give choice 1, while one that is not compares 0 with 1 and
            // gives 2. With p = 0 and no prefabricated group the choice is 0.
            const int p = selected.front() ? selected.front()->layerColours : 0;
            bool mixed = false;
            for (const auto& object : selected)
                if (const SearchResult* group = object ? object->getSearchResult() : nullptr)
                    mixed = mixed || int(groupIsPrefabricated(*group)) != p;
            prefab->setPrefabChoice(mixed ? 2 : p == 1 ? 1 : 0);
        }
    }
    // Laid out at the very end, when the visibility of each panel is settled.
    if (scroll_)
        scroll_->layoutChildren();
}

bool GUI_ModelSetting::generateModel()
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!objects)
        return false;
    BuildingRecord& building = objects->currentBuilding();
    // The first floor with such members settles the matter, so the question is asked once at most.
    // A "no" returns before anything has been changed.
    for (const auto& floor : building.floors)
        if (floor && floorHoldsModelledMembers(*floor)) {
            if (os::showMessageBox({"模型数据已存在,您确定要覆盖吗?", "提示", os::MessageBoxButtons::YesNo,
                                    os::MessageBoxIcon::Question}) != os::MessageBoxAnswer::Yes)
                return false;
            break;
        }
    bool conflicts = false;
    for (const auto& object : building.floors)
        if (auto* floor = dynamic_cast<FloorLayer*>(object.get()); floor && floor->search) {
            // The results are applied on each floor that has a search, even after a conflict was
            // found. A refusal further down therefore leaves them applied.
            floor->search->applySearchResultsAfterLoad();
            conflicts = floor->search->hasOpenConflict() || conflicts;
        }
    if (conflicts) {
        os::showMessageBox({"请处理所有冲突后才能生成3D模型!", "提示", os::MessageBoxButtons::Ok, os::MessageBoxIcon::None});
        return false;
    }
    // A notation search run again since its results were settled (showing the prefabrication
    // panel runs it) names its beams after records the library does not hold yet: they go in
    // now, or the members would be built without their beam settings.
    std::vector<BeamNotationSearch*> notations;
    for (const auto& object : building.floors)
        if (auto* floor = dynamic_cast<FloorLayer*>(object.get()); floor && floor->search)
            notations.push_back(floor->beamNotation.get());
    storePendingBeamSettings(notations, false);
    if (GUI_Main* main = GUI_Main::getSingletonPtr()) {
        if (main->customBuildInManager)
            main->customBuildInManager->setVisible(false);
        main->clearHighlightedObjects();
        main->clearSelection(nullptr, false, false);
    }
    // Steps recorded before the generation can no longer be undone after it.
    if (UndoStack* stack = UndoStack::getSingletonPtr())
        stack->clear();
    consolePrint("正在生成3D模型，并根据楼板的形状自动分布钢筋、桁架筋......", kConsoleHint, kConsoleBlack);
    if (CEGUI::Window* button = findWindow("BtnModel3D"))
        button->setEnabled(false);
    // Set before the stage starts. The update call after it covers a stage that is already over on
    // return: the button is then released at once and not at the next update.
    generationRunning_ = true;
    objects->runModelGenerationStage(&building);
    update(0);
    return true;
}

void GUI_ModelSetting::update(double seconds)
{
    GUI_Base::update(seconds);
    const ObjectManager* objects = ObjectManager::getSingletonPtr();
    // Without an ObjectManager the generation counts as finished, so the button cannot stay
    // disabled.
    if (!generationRunning_ || (objects && objects->busy))
        return;
    // Cleared first, so the release below runs once for each generation.
    generationRunning_ = false;
    if (CEGUI::Window* button = findWindow("BtnModel3D"))
        button->setEnabled(true);
    if (GUI_Main* main = GUI_Main::getSingletonPtr(); main && main->layerSetting)
        main->layerSetting->updateCreateModelButton();
}

}  // namespace zel
