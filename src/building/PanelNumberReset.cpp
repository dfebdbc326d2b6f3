// Resetting the code texts and names of slab panels from their numbers, as one undoable edit
// of the whole building.
#include <functional>

#include "building/NumberingState.h"
#include "building/PanelAtlasNaming.h"
#include "catalogue/ComponentNumbering.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "model/ObjectManager.h"
#include "model/UndoRecords.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"

namespace zel {

void subPlate::resetCodeText()
{
    codeText = formatPanelCode(uint64_t(number), false);
    if (codeText.size() > 3)
        codeText.erase(0, 3);
    // The flags the numbering dialog reads and the project keeps: matched name off, named from
    // the atlas code on.
    verbatimName = 0;
    setObjectName(*this, codeText);
    regenerateRequested = 1;
    autoNumbered = 1;
    setNumberChanged(*this, true);
}

namespace {

// Records over one value of a panel: made as a child of the record before it.
template <class T>
UndoBase* chainRecord(UndoBase* previous, std::function<T()> getter, std::function<void(const T&)> setter)
{
    UndoBase* record = ModifyUndo2<T>::create(std::move(getter), std::move(setter), T(), nullptr, false);
    previous->addChild(record);
    return record;
}

}  // namespace

void resetSlabPanelNumbering(int all)
{
    ObjectManager* manager = ObjectManager::getSingletonPtr();
    if (!manager)
        return;
    UndoBase* last = ModifyUndo2<int32_t>::create([manager] { return manager->numberingMode; },
                                                  [manager](const int32_t& v) { manager->numberingMode = v; }, 0,
                                                  nullptr, true);
    for (const auto& object : manager->currentBuilding().floors) {
        if (!object || object->getTypeFlag() != FloorLayer::kTypeFlag)
            continue;
        auto& floor = static_cast<FloorLayer&>(*object);
        for (Plate* region : floor.childrenOfType<Plate>()) {
            if (region->isRemoved())
                continue;
            for (subPlate* raw : region->childrenOfType<subPlate>()) {
                if (raw->isRemoved())
                    continue;
                const std::shared_ptr<subPlate> panel = std::static_pointer_cast<subPlate>(raw->shared_from_this());
                // A refused first record leaves nothing to hang the panel records on: the reset
                // then runs without them rather than leaking records nobody owns.
                if (last) {
                    // The stored number is what undo puts back: a code-text name reads as no
                    // number (-2), which would wipe the panel's number on undo.
                    last = chainRecord<int64_t>(
                        last, [panel] { return panel->number; },
                        [panel](const int64_t& v) {
                            if (v != panel->number)
                                panel->regenerateRequested = 1;
                            panel->number = v;
                        });
                    last = chainRecord<std::string>(
                        last, [panel] { return panel->name; }, [panel](const std::string& v) { setObjectName(*panel, v); });
                    last = chainRecord<bool>(
                        last, [panel] { return panel->autoNumbered != 0; },
                        [panel](const bool& v) { panel->autoNumbered = v ? 1 : 0; });
                    last = chainRecord<bool>(
                        last, [panel] { return panel->verbatimName != 0; },
                        [panel](const bool& v) { panel->verbatimName = v ? 1 : 0; });
                }
                if (all != 0 || panel->autoNumbered || panel->name.empty()) {
                    panel->resetCodeText();
                    floor.setNumberingPrefix(*panel, "DBS");
                }
            }
        }
    }
}

void numberPanelsByAtlasCode(bool clear)
{
    resetSlabPanelNumbering(clear ? 1 : 0);
}

}  // namespace zel
