// The object context menu of the main window: locking and unlocking members and the current
// floor, selecting the members of the same settings, and re-splitting slab regions.
#include "ui/GUI_Main.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "column/Column2.h"
#include "column/ColumnSetting2.h"
#include "dialogs/GUI_BuildingList.h"
#include "export/PanelRegeneration.h"
#include "floor/FloorLayer.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "model/UndoRecords.h"
#include "model/UndoStack.h"
#include "render/RenderManager.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "stair/Stair.h"
#include "stair/stairSetting.h"
#include "ui/GUI_PopupMenu.h"

namespace zel {

namespace {

constexpr uint32_t kMenuRegionType = 0x80000;
constexpr uint32_t kMenuPanelType = 0x100000;

bool isMemberKind(uint32_t type)
{
    return type == 0x40 || type == 0x100 || type == 0x200 || type == 0x2000 || type == 0x4000 || type == 0x8000 ||
           type == kMenuRegionType;
}

// The first floor of the current building that is shown and not removed.
FloorLayer* menuCurrentFloor()
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!objects)
        return nullptr;
    for (const auto& floor : objects->currentBuilding().floors) {
        auto* layer = dynamic_cast<FloorLayer*>(floor.get());
        if (layer && (layer->displayFlags & 0x101) == 0x101 && !layer->isRemoved())
            return layer;
    }
    return nullptr;
}

void pushOrAdd(UndoBase* record, UndoBase** group)
{
    if (!record)
        return;
    if (*group) {
        (*group)->addChild(record);
        return;
    }
    UndoStack* stack = UndoStack::getSingletonPtr();
    if (!stack) {
        delete record;
        return;
    }
    if (stack->push(record))
        *group = record;
}

// Whether a candidate of the floor has the same settings as the member m.
bool sameSettings(const BaseObject& m, const BaseObject& candidate)
{
    if (m.getTypeFlag() != candidate.getTypeFlag())
        return false;
    if (const auto* a = dynamic_cast<const Plate*>(&m)) {
        const auto* b = dynamic_cast<const Plate*>(&candidate);
        const auto sa = a->effectivePlateSetting();
        const auto sb = b ? b->effectivePlateSetting() : nullptr;
        return sa && sb && (sa == sb || *sa == *sb);
    }
    if (const auto* a = dynamic_cast<const Beam2*>(&m)) {
        const auto* b = dynamic_cast<const Beam2*>(&candidate);
        return b && a->setting && b->setting && (a->setting == b->setting || beamSetting2::sameValues(*a->setting, *b->setting));
    }
    if (const auto* a = dynamic_cast<const Column2*>(&m)) {
        const auto* b = dynamic_cast<const Column2*>(&candidate);
        return b && a->setting && b->setting && (a->setting == b->setting || a->setting->equals(*b->setting));
    }
    if (const auto* a = dynamic_cast<const Stair*>(&m)) {
        const auto* b = dynamic_cast<const Stair*>(&candidate);
        return b && a->getSetting().equals(b->getSetting());
    }
    return false;
}

}  // namespace

void GUI_Main::showObjectMenu(const std::shared_ptr<BaseObject>& clicked)
{
    if (!clicked)
        return;
    std::shared_ptr<BaseObject> object = clicked->getSelectionTarget();
    if (!object)
        object = clicked;
    GUI_PopupMenu* menu = GUI_PopupMenu::instance();
    CEGUI::Window* area = viewArea[0];
    if ((object->stateFlags & BaseObject::kLocked) != 0) {
        const std::vector<GUI_PopupMenu::Item> items = {
            {"toolbar/unlock_one_small", "解除锁定"},
            {"toolbar/unlock_all_small", "解除当前层所有锁定"},
            {"toolbar/lock_all_small", "锁定当前层"},
        };
        if (!menu)
            return;
        menu->callback = [this, object](const std::string&, int row) {
            UndoBase* group = nullptr;
            onLockedObjectMenu(object, &group, row);
        };
        menu->show(items, area, 180);
        return;
    }
    // A right click on an unselected object selects it alone; a selected one keeps the selection.
    if (!isSelectionEmpty(selection)) {
        const bool selected = std::any_of(selection.objects.begin(), selection.objects.end(),
                                          [&](const auto& o) { return o.get() == object.get(); });
        if (!selected)
            selectObjects({object}, true, nullptr, true, true);
    } else {
        selectObjects({object}, true, nullptr, false, true);
    }
    std::vector<GUI_PopupMenu::Item> items = {
        {"toolbar/lock_one_small", "锁定"},
        {"toolbar/unlock_all_small", "解除当前层所有锁定"},
        {"toolbar/lock_all_small", "锁定当前层"},
        {"", ""},
        {"", "全选相同设置的构件"},
    };
    const int generalRows = int(std::count_if(items.begin(), items.end(), [](const auto& i) { return !i.text.empty(); }));
    if (!menu)
        return;
    if (object->getTypeFlag() == kMenuRegionType) {
        for (const char* text : {"", "重新切分(局部最优)", "重新切分(全楼最优)", "重新切分(楼层最优)",
                                 "重新切分(按轮廓线/切分线)", "", "忽略有构件被自动删除"})
            items.push_back({"", text});
        menu->callback = [this, object, generalRows](const std::string&, int row) { onSlabMenu(generalRows, object, row); };
        menu->show(items, area, 210);
        return;
    }
    menu->callback = [this, object](const std::string&, int row) {
        UndoBase* group = nullptr;
        onObjectMenu(object, &group, row);
    };
    menu->show(items, area, 180);
}

void GUI_Main::onLockedObjectMenu(const std::shared_ptr<BaseObject>& object, UndoBase** undoGroup, int row)
{
    if (!object)
        return;
    switch (row) {
    case 0: {
        std::weak_ptr<BaseObject> weak = object;
        pushOrAdd(ModifyUndo2<bool>::make(
                      [weak] {
                          auto o = weak.lock();
                          return o && (o->stateFlags & BaseObject::kLocked) != 0;
                      },
                      [weak](const bool& value) {
                          if (auto o = weak.lock())
                              o->setFlag10000Recursive(value, true);
                      },
                      true),
                  undoGroup);
        object->setFlag10000Recursive(false, true);
        break;
    }
    case 1:
    case 2:
        if (FloorLayer* floor = menuCurrentFloor())
            floor->setMembersLocked(row == 2, *undoGroup, true);
        break;
    default:
        return;
    }
    requestRedraw();
}

bool GUI_Main::onObjectMenu(const std::shared_ptr<BaseObject>& object, UndoBase** undoGroup, int row)
{
    switch (row) {
    case 0:
        lockSelectedMembers();
        return true;
    case 1:
    case 2:
        if (FloorLayer* floor = menuCurrentFloor())
            floor->setMembersLocked(row == 2, *undoGroup, true);
        setSelection(SelectionSet(), nullptr, true, false);
        requestRedraw();
        return true;
    case 3: {
        std::shared_ptr<BaseObject> member = object;
        while (member && !isMemberKind(member->getTypeFlag()))
            member = member->getOwner().lock();
        if (!member)
            return true;
        SelectionSet next;
        if (FloorLayer* floor = menuCurrentFloor())
            for (const auto& child : floor->getChildren())
                if (child && !child->isRemoved() && sameSettings(*member, *child))
                    next.objects.push_back(child);
        setSelection(next, nullptr, true, true);
        return true;
    }
    default:
        return false;
    }
}

void GUI_Main::onSlabMenu(int generalRows, const std::shared_ptr<BaseObject>& object, int row)
{
    UndoBase* group = nullptr;
    if (onObjectMenu(object, &group, row))
        return;
    const int strategy = row - generalRows;
    auto clicked = std::dynamic_pointer_cast<Plate>(object);
    if (!clicked)
        return;
    std::vector<std::shared_ptr<Plate>> regions{clicked};
    for (const auto& selected : selection.objects)
        if (selected && selected->getTypeFlag() == kMenuRegionType)
            if (auto region = std::dynamic_pointer_cast<Plate>(selected);
                region && std::find(regions.begin(), regions.end(), region) == regions.end())
                regions.push_back(region);

    if (strategy >= 0 && strategy <= 3) {
        for (const auto& region : regions) {
            std::weak_ptr<Plate> weak = region;
            pushOrAdd(ModifyUndo2<std::string>::make(
                          [weak] {
                              auto r = weak.lock();
                              return r ? r->stateText() : std::string();
                          },
                          [weak](const std::string& text) {
                              if (auto r = weak.lock(); r && !text.empty()) {
                                  r->setStateText(text);
                                  r->markRenderDataDirty();
                              }
                          },
                          region->stateText()),
                      &group);
        }
        ObjectManager* objects = ObjectManager::getSingletonPtr();
        const int answer = objects ? regeneratePanelsBySetting(objects->currentBuilding(), regions, strategy)
                                   : kNothingToRegenerate;
        if (answer == kPanelsRegenerated) {
            if (buildingList)
                buildingList->refresh();
            clearSelection(&group, true, false);
        } else if (group) {
            // Nothing was re-split: the snapshots go back at once and stay as a redo step.
            if (UndoStack* stack = UndoStack::getSingletonPtr())
                stack->undo();
        }
        for (const auto& region : regions)
            region->markChildrenDirty();
        requestRedraw();
        return;
    }
    if (strategy == 4) {
        for (const auto& region : regions) {
            std::weak_ptr<Plate> weak = region;
            pushOrAdd(ModifyUndo2<std::map<int32_t, std::vector<VORN::Vector3>>>::make(
                          [weak] {
                              auto r = weak.lock();
                              return r ? r->linkGroups : std::map<int32_t, std::vector<VORN::Vector3>>();
                          },
                          [weak](const std::map<int32_t, std::vector<VORN::Vector3>>& value) {
                              if (auto r = weak.lock())
                                  r->linkGroups = value;
                          },
                          region->linkGroups),
                      &group);
            const auto panels = region->childrenOfType<subPlate>();
            for (subPlate* panel : panels) {
                std::weak_ptr<BaseObject> weakPanel = panel->shared_from_this();
                pushOrAdd(FillValueUndo2::create(
                              [weakPanel] {
                                  if (auto p = weakPanel.lock())
                                      p->needsRefresh = 1;
                              },
                              false),
                          &group);
                panel->needsRefresh = 1;
            }
            region->removeLinkGroup(64);
            for (subPlate* panel : panels)
                panel->needsRefresh = 1;
        }
        requestRedraw();
    }
}

}  // namespace zel
