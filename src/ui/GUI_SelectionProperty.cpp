#include "ui/GUI_SelectionProperty.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>

#include "app/GraphicsSystem.h"
#include "building/SelectionSet.h"
#include "dialogs/GUI_BeamHeight.h"
#include "dialogs/GUI_BeamSetting.h"
#include "dialogs/GUI_ColumnSetting.h"
#include "dialogs/GUI_Partition_OrnamentType.h"
#include "dialogs/GUI_PartitionType.h"
#include "dialogs/GUI_PlatePointProperty.h"
#include "dialogs/GUI_PlateSettings.h"
#include "dialogs/GUI_PlateSplit.h"
#include "dialogs/GUI_PrefebProperty.h"
#include "dialogs/GUI_RebarAttribute.h"
#include "dialogs/GUI_RebarAttributeInfo.h"
#include "dialogs/GUI_RebarEdit.h"
#include "dialogs/GUI_RebarInfo.h"
#include "dialogs/GUI_Retaining_OrnamentType.h"
#include "dialogs/GUI_RoomType.h"
#include "dialogs/GUI_StairSetting.h"
#include "dialogs/GUI_WallSetting.h"
#include "foundation/LogBase.h"
#include "model/BaseObject.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "ui/GUI_Main.h"
#include "ui/GUI_Speciality.h"
#include "ui/ToolBarManager.h"
#include "ui/Widget_AutoScroll.h"
#include "wall/Wall2D.h"

namespace zel {

namespace {

constexpr uint32_t kPropRegion = 0x80000, kPropPanel = 0x100000, kPropBarGroup = 0x2;

// Raises a panel's updating flag for a scope and puts the former value back.
struct PropertyBusy {
    explicit PropertyBusy(bool& flag) : flag(flag), before(flag) { flag = true; }
    ~PropertyBusy() { flag = before; }
    bool& flag;
    bool before;
};

int propertyPhase()
{
    const GraphicsSystem* system = GraphicsSystem::getSingletonPtr();
    return system ? system->workPhase : 0;
}

// The slab settings in force for a region or a panel.
std::shared_ptr<plateSetting> slabSettingsOf(const BaseObject& object)
{
    if (const auto* region = dynamic_cast<const Plate*>(&object))
        return region->effectivePlateSetting();
    if (const auto* panel = dynamic_cast<const subPlate*>(&object))
        return panel->effectivePlateSetting();
    return nullptr;
}

void showPanel(GUI_Base* panel, bool show)
{
    if (panel)
        panel->setVisible(show);
}

}  // namespace

SelectionPanelFlags SelectionPanelFlags::of(const SelectionSet& selection,
                                            const std::vector<std::vector<std::shared_ptr<BaseObject>>>& isolation)
{
    SelectionPanelFlags f;
    const auto& objects = selection.objects;
    if (!objects.empty()) {
        f.allSlabs = f.allBeams = f.allColumns = f.allStairs = f.allWalls = true;
        f.allSlabType2 = true;
    }
    for (const auto& object : objects) {
        if (!object)
            continue;
        const uint32_t type = object->getTypeFlag();
        f.allSlabs = f.allSlabs && (type == kPropRegion || type == kPropPanel);
        f.allBeams = f.allBeams && type == 0x200;
        f.allColumns = f.allColumns && type == 0x2000;
        f.allStairs = f.allStairs && (type == 0x100 || type == 0x400);
        f.allWalls = f.allWalls && (type == 0x1000 || type == 0x4000 || type == 0x8000);
        // The prefabricated flag is the object's detail byte (non-prefabricated members are drawn
        // greyed).
        f.allPrefabricated = f.allPrefabricated && object->layerColours != 0;
        if (f.allSlabs && f.allSlabType2) {
            const auto setting = slabSettingsOf(*object);
            f.allSlabType2 = setting && setting->slabType == 2;
        }
    }
    f.allSlabType2 = f.allSlabType2 && f.allSlabs;
    f.singlePanel = objects.size() == 1 && objects.front() && objects.front()->getTypeFlag() == kPropPanel;
    const bool singleGroupIsolated = !isolation.empty() && isolation.back().size() == 1 && isolation.back().front() &&
                                     isolation.back().front()->getTypeFlag() == kPropBarGroup;
    if (singleGroupIsolated) {
        const auto& group = isolation.back().front();
        auto owner = group->getOwner().lock();
        if (auto* panel = dynamic_cast<subPlate*>(owner.get())) {
            f.isolatedBarGroup = true;
            f.bottomBars = group.get() == static_cast<BaseObject*>(panel->rxBars) ||
                           group.get() == static_cast<BaseObject*>(panel->rzBars);
            if (group.get() == static_cast<BaseObject*>(panel->trusses))
                f.isolatedBarGroup = false;
        }
    }
    // Bars picked one by one inside an opened slab panel are chosen bars as well: their
    // properties show as when their group alone is open.
    bool barsOfOpenedPanel = false;
    if (!isolation.empty())
        for (const auto& [bar, lines] : selection.rebarParts) {
            const std::shared_ptr<BaseObject> panel = bar && bar->owner ? bar->owner->getOwner().lock() : nullptr;
            barsOfOpenedPanel = barsOfOpenedPanel ||
                                (panel && panel->getTypeFlag() == kPropPanel &&
                                 std::any_of(isolation.back().begin(), isolation.back().end(),
                                             [&](const auto& o) { return o.get() == panel.get(); }));
        }
    f.barsChosen = (singleGroupIsolated || barsOfOpenedPanel) && !selection.rebarParts.empty();
    f.barInfo = (objects.size() == 1 && objects.front() && objects.front()->getTypeFlag() == kPropBarGroup) || f.barsChosen;
    return f;
}

GUI_SelectionProperty::GUI_SelectionProperty()
{
    CEGUI::WindowManager* manager = CEGUI::WindowManager::getSingletonPtr();
    if (!manager)
        return;
    CEGUI::Window* root = nullptr;
    try {
        root = manager->loadLayoutFromFile(kLayout);
    } catch (const CEGUI::Exception& error) {
        consolePrint(std::string("无法读取界面文件 ") + kLayout + ": " + error.getMessage().c_str(), kConsoleError);
        return;
    }
    // The slab split, speciality and bar panels load their own windows: the copies here would
    // lie, unseen but shown, under the speciality row at the top of the column.
    for (const char* name : {"PlateSplit", "PlateSplitSubWin1", "PlateSplitSubWin2", "Speciality", "RebarEdit", "RebarInfo"})
        if (root->isChild(name))
            manager->destroyWindow(root->getChild(name));
    root->setHorizontalAlignment(CEGUI::HA_LEFT);
    root->setVerticalAlignment(CEGUI::VA_TOP);
    root->setVisible(false);
    setRootWindow(root);
    column_ = std::make_unique<Widget_AutoScroll>();
    column_->attachTo(root);
    if (column_->outer)
        column_->outer->setAlwaysOnTop(true);
    plateSplit_ = std::make_unique<GUI_PlateSplit>();
    rebarEdit_ = std::make_unique<GUI_RebarEdit>();
    rebarInfo_ = std::make_unique<GUI_RebarInfo>();
    for (GUI_Base* panel : {static_cast<GUI_Base*>(plateSplit_.get()), static_cast<GUI_Base*>(rebarEdit_.get()),
                            static_cast<GUI_Base*>(rebarInfo_.get())})
        intoColumn(panel);
}

GUI_SelectionProperty::~GUI_SelectionProperty()
{
    plateSplit_.reset();
    rebarEdit_.reset();
    rebarInfo_.reset();
    column_.reset();
    if (CEGUI::Window* root = rootWindow(); root && CEGUI::WindowManager::getSingletonPtr()) {
        detach();
        CEGUI::WindowManager::getSingleton().destroyWindow(root);
        setRootWindow(nullptr);
    }
}

bool GUI_SelectionProperty::activePhase() const
{
    const int phase = propertyPhase();
    return phase == 2 || phase == 4;
}

void GUI_SelectionProperty::intoColumn(GUI_Base* panel)
{
    if (!panel || !panel->rootWindow() || !column_ || !column_->content)
        return;
    if (panel->rootWindow()->getParent() != column_->content || panel->owner() != this)
        panel->attach(column_->content, this);
}

void GUI_SelectionProperty::placeMemberPanel(GUI_Base* panel)
{
    if (!memberPanelsPlaced_ || !panel)
        return;
    if (auto* slabs = dynamic_cast<GUI_PlateSettings*>(panel))
        slabs->changingSelectionListener = this;
    intoColumn(panel);
    showPanel(panel, false);
    panel->disable();
}

void GUI_SelectionProperty::setVisible(bool show)
{
    // Phase 1 shows the speciality strip alone (the rebuild places it; the column stays empty).
    const int phase = propertyPhase();
    GUI_Base::setVisible(show && (activePhase() || phase == 1));
    if (visible)
        refresh();
}

void GUI_SelectionProperty::leaveMode()
{
    if (!visible || !activePhase())
        return;
    PropertyBusy busy(updating);
    forEachChild([](GUI_Base& child) { child.leaveMode(); });
    refresh();
}

void GUI_SelectionProperty::onUndoChanged(UndoBase* record)
{
    if (!visible || !activePhase())
        return;
    PropertyBusy busy(updating);
    refresh();
    forEachChild([record](GUI_Base& child) { child.onUndoChanged(record); });
}

void GUI_SelectionProperty::handleId(uint32_t id)
{
    if (id == 0 && column_)
        column_->layoutChildren();
}

void GUI_SelectionProperty::onModelChanged(void* argument)
{
    if (propertyPhase() != 2)
        return;
    PropertyBusy busy(updating);
    refresh();
    forEachChild([argument](GUI_Base& child) { child.onModelChanged(argument); });
}

void GUI_SelectionProperty::onResized(uint32_t width, uint32_t height)
{
    if (!visible || !activePhase())
        return;
    PropertyBusy busy(updating);
    refresh();
    GUI_Base::onResized(width, height);
}

bool GUI_SelectionProperty::onSelectionChanged(void* undoSlot)
{
    if (!visible || !activePhase())
        return false;
    PropertyBusy busy(updating);
    refresh();
    forEachChild([undoSlot](GUI_Base& child) { child.onSelectionChanged(undoSlot); });
    return false;
}

bool GUI_SelectionProperty::onDisplayStateChanged()
{
    if (propertyPhase() != 2)
        return false;
    PropertyBusy busy(updating);
    refresh();
    forEachChild([](GUI_Base& child) { child.onDisplayStateChanged(); });
    return false;
}

void GUI_SelectionProperty::refresh()
{
    CEGUI::Window* root = rootWindow();
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (!visible || !(activePhase() || propertyPhase() == 1) || !root || !column_ || !main)
        return;
    const int phase = propertyPhase();
    // The member panels are built the first time one is shown; one not built yet is hidden.
    GUI_Base* memberPanels[] = {main->plateSettings.built(), main->beamSetting.built(), main->columnSetting.built(),
                                main->stairSetting.built(), main->wallSetting.built()};
    GUI_Base* designPanels[] = {main->beamHeight.get(), main->prefebProperty.get(), main->roomType.get(),
                                main->partitionType.get(), main->retainingOrnamentType.get(),
                                main->partitionOrnamentType.get()};
    // 1. Everything in the column hidden.
    for (GUI_Base* panel : {static_cast<GUI_Base*>(plateSplit_.get()), static_cast<GUI_Base*>(rebarEdit_.get()),
                            static_cast<GUI_Base*>(rebarInfo_.get()),
                            static_cast<GUI_Base*>(main->platePointProperty.get())})
        showPanel(panel, false);
    for (GUI_Base* panel : memberPanels)
        if (panel && panel->owner() == this)
            showPanel(panel, false);
    for (GUI_Base* panel : designPanels)
        if (panel && panel->owner() == this)
            showPanel(panel, false);
    // 2, 3. The speciality strip fixed at the top, the column below it.
    root->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    root->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
    const float P = root->getPixelSize().d_height;
    float b = 0;
    if (GUI_Speciality* speciality = main->speciality.get(); speciality && speciality->rootWindow()) {
        if (speciality->owner() != this || speciality->rootWindow()->getParent() != root)
            speciality->attach(root, this);
        CEGUI::Window* strip = speciality->rootWindow();
        b = strip->getPixelSize().d_height;
        strip->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
        strip->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(0, b)));
        speciality->setVisible(true);
    }
    if (CEGUI::Window* outer = column_->outer) {
        outer->setVisible(true);
        outer->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, b)));
        outer->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(0, P - b)));
    }
    ToolBarManager* bars = ToolBarManager::instance();
    auto showMember = [&](GUI_Base* panel, bool show, uint32_t tab) {
        if (!panel)
            return;
        intoColumn(panel);
        showPanel(panel, show);
        if (show) {
            panel->enable();
            panel->refresh();
            if (bars)
                bars->selectTypeTab(tab);
        } else {
            panel->disable();
        }
    };
    if (phase == 1) {
        // Only the strip.
    } else if (phase == 2) {
        memberPanelsPlaced_ = true;
        SelectionPanelFlags f = SelectionPanelFlags::of(main->selection, main->isolationStack);
        if (GUI_PlatePointProperty* points = main->platePointProperty.get()) {
            intoColumn(points);
            points->enable();
            showPanel(points, f.singlePanel);
            // The edge list follows the selected panel (an undo may have replaced its outline).
            points->rebuildEdgeList(f.singlePanel);
        }
        showPanel(rebarEdit_.get(), f.isolatedBarGroup);
        showPanel(rebarInfo_.get(), f.barInfo);
        if (GUI_RebarAttribute* attributes = main->rebarAttribute.get()) {
            // Bottom bars: only the rows of kinds 0x1 and 0x4, never the general row.
            for (const GUI_RebarAttribute::Row& row : attributes->rows)
                if (row.window)
                    row.window->setEnabled(!f.bottomBars || (row.flags & 0x5u) != 0);
            if (attributes->generalRow)
                attributes->generalRow->setEnabled(!f.bottomBars);
            if (!f.isolatedBarGroup)
                showPanel(attributes, false);
        }
        if (GUI_Base* info = main->rebarAttributeInfo.get(); info && !f.barInfo)
            showPanel(info, false);
        else if (info && info->visible)
            info->setVisible(true);
        plateSplit_->enable();
        showPanel(plateSplit_.get(), f.allSlabs && f.allPrefabricated && !f.allSlabType2);
        auto member = [](const auto& panel, bool show) { return show ? panel.get() : panel.built(); };
        GUI_PlateSettings* slabs = member(main->plateSettings, f.allSlabs);
        if (slabs)
            slabs->changingSelectionListener = this;
        showMember(slabs, f.allSlabs, 0x80000);
        showMember(member(main->beamSetting, f.allBeams), f.allBeams, 0x200);
        showMember(member(main->columnSetting, f.allColumns), f.allColumns, 0x2000);
        showMember(member(main->stairSetting, f.allStairs), f.allStairs, 0x100);
        showMember(member(main->wallSetting, f.allWalls), f.allWalls, 0x8000);
    } else {
        const auto& objects = main->selection.objects;
        const bool any = !objects.empty();
        auto every = [&](auto test) {
            for (const auto& o : objects)
                if (!o || !test(*o))
                    return false;
            return any;
        };
        auto wallOfKind = [](int kind) {
            return [kind](const BaseObject& o) {
                const auto* wall = dynamic_cast<const Wall2D*>(&o);
                return wall && wall->wallKind == kind;
            };
        };
        const bool rooms = every([](const BaseObject& o) {
            const SearchResult* record = o.getSearchResult();
            return record && record->kind == 4;
        });
        const bool outerWalls = every(wallOfKind(0));
        const bool innerWalls = every(wallOfKind(2));
        const bool shown[] = {true, any, rooms, outerWalls, outerWalls, innerWalls};
        for (size_t i = 0; i < std::size(designPanels); ++i)
            if (designPanels[i]) {
                intoColumn(designPanels[i]);
                showPanel(designPanels[i], shown[i]);
            }
    }
    if (column_->content)
        column_->content->setZOrderingEnabled(false);
    column_->layoutChildren();
}

}  // namespace zel
