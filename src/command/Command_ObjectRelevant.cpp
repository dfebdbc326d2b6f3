/*
 * Turns the main window's selection into sorted sets that a derived command can work on. Starting
 * the command or clicking at the selection step copies the selection and runs filterSelection,
 * which drops refused objects, hands the rest back and files what remains by owner, by class and
 * by control point. The filed sets stay valid until the next filtering or the end of the run,
 * which empties them. recordRefreshUndo reads them afterwards, so it has to be called before end.
 */
#include "command/Command_ObjectRelevant.h"

#include <algorithm>
#include <any>
#include <functional>
#include <string>

#include "beam/Beam2.h"
#include "column/Column2.h"
#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "foundation/LogBase.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "model/UndoRecords.h"
#include "model/UndoStack.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_mainSetting.h"

namespace zel {

namespace {

constexpr uint32_t kWallPartFlag = 0x1000;
constexpr uint32_t kFloorLayerFlag = 0x10;

// A bound value of a control point: an object (shared or weak pointer) or a whole number.
std::shared_ptr<BaseObject> boundObject(const BaseObject& proxy, const char* key)
{
    // any_cast on a pointer matches the stored type exactly and gives null otherwise. A
    // shared_ptr<subPlate> is therefore not found by the shared_ptr<BaseObject> test and needs its
    // own. An expired weak pointer, a missing key and any other type all come out as null.
    auto found = proxy.properties.find(key);
    if (found == proxy.properties.end())
        return nullptr;
    if (const auto* shared = std::any_cast<std::shared_ptr<BaseObject>>(&found->second))
        return *shared;
    if (const auto* weak = std::any_cast<std::weak_ptr<BaseObject>>(&found->second))
        return weak->lock();
    if (const auto* panel = std::any_cast<std::shared_ptr<subPlate>>(&found->second))
        return *panel;
    return nullptr;
}

// Accepts both integer widths, narrowing the 64-bit one. On false the caller's value is left as it
// was.
bool boundIndex(const BaseObject& proxy, const char* key, int32_t& value)
{
    auto found = proxy.properties.find(key);
    if (found == proxy.properties.end())
        return false;
    if (const auto* i = std::any_cast<int32_t>(&found->second)) {
        value = *i;
        return true;
    }
    if (const auto* l = std::any_cast<int64_t>(&found->second)) {
        value = static_cast<int32_t>(*l);
        return true;
    }
    return false;
}

std::shared_ptr<subPlate> asPanel(const std::shared_ptr<BaseObject>& object)
{
    // The flag says which class to look for; the class itself is checked, since other objects
    // (proxies, stand-ins) may carry a member's flag.
    if (object && object->getTypeFlag() == subPlate::kTypeFlag)
        return std::dynamic_pointer_cast<subPlate>(object);
    return nullptr;
}

// The owner of an object when the object counts as a part of it (live owner, flag set).
std::shared_ptr<BaseObject> partOwner(const BaseObject& object)
{
    if (!object.layerColours)
        return nullptr;
    return object.getOwner().lock();
}

}  // namespace

Command_ObjectRelevant::Command_ObjectRelevant() = default;
Command_ObjectRelevant::~Command_ObjectRelevant() = default;

void Command_ObjectRelevant::copyMainSelection()
{
    CommandHost* host = commandHost();
    SelectionSet* main = host ? host->selection() : nullptr;
    // Assigned by value, so the filtering below works on this command's own set; without a main
    // selection the previous copy is replaced by an empty one.
    selectionCopy = main ? *main : SelectionSet();
}

void Command_ObjectRelevant::onInput(const std::string& text)
{
    if (step == -1) {
        copyMainSelection();
        CommandHost* host = commandHost();
        // With no object selected, a single open group stands in as the selection and is shown as
        // selected in the main window too. Two or more open groups are ambiguous and are not used.
        if (selectionCopy.objects.empty() && host) {
            const auto group = host->openedGroup();
            if (group.size() == 1 && group.front()) {
                selectionCopy.objects.push_back(group.front());
                host->setSelection(selectionCopy);
            }
        }
        filterSelection();
        // The first call goes from idle to the selection step, the second passes that step when
        // the filtered copy still holds something. The test of step between them is needed because
        // nextStep may already have ended the run, and another call would start it again.
        nextStep();
        if (step != -1 && !selectionCopyEmpty())
            nextStep();
        return;
    }
    if (stepPosition() != 0)
        return;
    // Typed text is refused at this step even when something is selected; only an empty line
    // confirms.
    if (selectionCopyEmpty() || !text.empty()) {
        consolePrint("没有选择物体，请重新选择", kConsoleHint, kConsoleBlack);
        return;
    }
    nextStep();
}

bool Command_ObjectRelevant::selectionCopyEmpty() const
{
    return selectionCopy.objects.empty() && selectionCopy.labels.empty() && !selectionCopy.focusedElement
           && selectionCopy.rebarParts.empty() && selectionCopy.trussParts.empty()
           && selectionCopy.outlineLines.empty();
}

void Command_ObjectRelevant::onClick()
{
    if (stepPosition() != 0)
        return;
    // Each click starts again from the main window's current selection, so objects dropped from it
    // there also leave the copy. The step does not advance here; the confirming line in onInput
    // does that.
    copyMainSelection();
    filterSelection();
}

void Command_ObjectRelevant::prepareStep()
{
    if (stepPosition() != 0)
        return;
    if (CommandManager* manager = commandManager())
        manager->busy = false;
    if (CommandHost* host = commandHost())
        host->restoreIdleState();
}

void Command_ObjectRelevant::end(bool completed)
{
    // The base goes first, so that listeners told of the end can still read the selection and the
    // filed sets. Clearing afterwards lets go of the shared pointers, which would otherwise keep
    // the objects alive while the command is idle.
    Command_Base::end(completed);
    selectionCopy.clear();
    clearFiledSelection();
}

// Run at the end and before each filing, since filing only adds: without it a second click would
// pile its results on those of the first.
void Command_ObjectRelevant::clearFiledSelection()
{
    plainObjects.clear();
    outlineControlPoints.clear();
    barControlPoints.clear();
    controlPointObjects.clear();
    ownerPlates.clear();
    ownerPanels.clear();
    selectedPanels.clear();
    selectedWalls.clear();
    selectedBeams.clear();
    selectedColumns.clear();
}

void Command_ObjectRelevant::filterSelection()
{
    int removed = 0;
    // -1 accepts every kind. Otherwise the accepted kinds are kept first and the refused ones
    // taken out after, so a refusal wins where both settings apply.
    if (acceptKinds == -1) {
        if (refuseKinds != 0)
            removed += selectionCopy.removeKinds(refuseKinds);
    } else {
        removed += selectionCopy.keepKinds(acceptKinds);
        if (refuseKinds != 0)
            removed += selectionCopy.removeKinds(refuseKinds);
    }
    // The two keep flags act only when a kind filter is configured; with acceptKinds -1 and
    // refuseKinds 0 they have no effect.
    if (acceptKinds != -1 || refuseKinds != 0) {
        if (keepOperableOnly) {
            const auto before = selectionCopy.objects.size();
            // Null entries stay in the list here, which is why the loops further down test for
            // them.
            std::erase_if(selectionCopy.objects,
                          [](const auto& o) { return o && !BaseObject::ownerAllowsOperation(*o); });
            removed += static_cast<int>(before - selectionCopy.objects.size());
        }
        if (keepOwnedOnly)
            removed += selectionCopy.removeOwnerless();
    }
    removed += removeUnsupported();
    CommandHost* host = commandHost();
    // Nothing removed: the main window already holds exactly this selection.
    if (host && removed > 0)
        host->setSelection(selectionCopy);
    // Comes after the hand-back and is not added to removed, so the refusal message does not count
    // these objects.
    selectionCopy.dropViewedObjects();
    clearFiledSelection();

    const auto& objects = selectionCopy.objects;
    // First pass: the plates and panels that own a selected part, which recordRefreshUndo later
    // marks for refreshing. The sets hold an owner once, however many of its parts are selected.
    for (const auto& object : objects) {
        if (!object || object->isRemoved())
            continue;
        auto owner = partOwner(*object);
        if (!owner)
            continue;
        // Checked by class as well as by flag: only a real plate is marked for redrawing.
        if (auto plate = owner->getTypeFlag() == Plate::kTypeFlag ? std::dynamic_pointer_cast<Plate>(owner) : nullptr)
            ownerPlates.insert(plate);
        else if (auto panel = asPanel(owner))
            ownerPanels.insert(panel);
    }
    // Bars and trusses selected one by one are not in objects, so their panel is reached in two
    // steps: from the bar to its group, then from the group to the group's owner.
    for (const auto& [bar, parts] : selectionCopy.rebarParts) {
        if (!bar || bar->removed || !bar->owner)
            continue;
        if (auto panel = asPanel(bar->owner->getOwner().lock()))
            ownerPanels.insert(panel);
    }
    for (const auto& [truss, parts] : selectionCopy.trussParts) {
        if (!truss || truss->removed || !truss->owner)
            continue;
        if (auto panel = asPanel(truss->owner->getOwner().lock()))
            ownerPanels.insert(panel);
    }
    // Second pass: the selected members by class. A selected wall part stands for its wall and a
    // selected plate for its panels that are not removed, so a derived command need not look at
    // the parts itself.
    for (const auto& object : objects) {
        if (!object || object->isRemoved() || !partOwner(*object))
            continue;
        const uint32_t flag = object->getTypeFlag();
        std::shared_ptr<Wall_prefab3D> wall;
        if (flag == Beam2::kTypeFlag) {
            if (auto beam = std::dynamic_pointer_cast<Beam2>(object))
                selectedBeams.insert(beam);
        } else if (flag == Column2::kTypeFlag) {
            if (auto column = std::dynamic_pointer_cast<Column2>(object))
                selectedColumns.insert(column);
        } else if (flag == Wall_prefab3D::kTypeFlag) {
            wall = std::dynamic_pointer_cast<Wall_prefab3D>(object);
        } else if (flag == kWallPartFlag) {
            auto owner = object->getOwner().lock();
            if (owner && owner->getTypeFlag() == Wall_prefab3D::kTypeFlag)
                wall = std::dynamic_pointer_cast<Wall_prefab3D>(owner);
        } else if (flag == Plate::kTypeFlag) {
            for (const auto& child : object->getChildren())
                if (auto panel = asPanel(child); panel && !panel->isRemoved())
                    selectedPanels.insert(panel);
        } else if (auto panel = asPanel(object)) {
            selectedPanels.insert(panel);
        }
        if (wall) {
            // The wall's kind code is the wall type of its main settings record.
            const int32_t kind = wall->mainSetting ? wall->mainSetting->wallPrefabType : 0;
            // The count goes by selected object, not by wall: a refused wall selected together
            // with two of its parts adds 3 to removed, while an accepted one is inserted once.
            if (std::find(refusedWallKinds.begin(), refusedWallKinds.end(), kind) != refusedWallKinds.end())
                ++removed;
            else
                selectedWalls.insert(wall);
        }
    }
    // Third pass: control points apart from everything else. A control point goes to
    // controlPointObjects even when its bound object or index is missing, but only a complete
    // binding adds an index for its panel or bar group.
    for (const auto& object : objects) {
        if (!object)
            continue;
        if (host && host->isOutlineControlPoint(object.get())) {
            controlPointObjects.push_back(object);
            auto panel = asPanel(boundObject(*object, "SP"));
            int32_t line = 0;
            if (panel && boundIndex(*object, "SLI", line)) {
                outlineControlPoints[panel].push_back(line);
                ownerPanels.insert(panel);
            }
        } else if (host && host->isBarControlPoint(object.get())) {
            controlPointObjects.push_back(object);
            auto group = boundObject(*object, "RBB");
            int32_t vertex = 0;
            if (group && boundIndex(*object, "PoI", vertex)) {
                barControlPoints[group].push_back(vertex);
                if (auto panel = asPanel(group->getOwner().lock()))
                    ownerPanels.insert(panel);
            }
        } else {
            plainObjects.push_back(object);
        }
    }
    // Bar groups edited through their selected bars (a box over a building selects tens of
    // thousands of bars of a few thousand groups: sorted once, then searched).
    std::vector<const BaseObject*> editedThroughParts;
    editedThroughParts.reserve(selectionCopy.rebarParts.size() + selectionCopy.trussParts.size());
    for (const auto& [bar, parts] : selectionCopy.rebarParts)
        if (bar && bar->owner)
            editedThroughParts.push_back(bar->owner);
    for (const auto& [truss, parts] : selectionCopy.trussParts)
        if (truss && truss->owner)
            editedThroughParts.push_back(truss->owner);
    if (!editedThroughParts.empty()) {
        // std::less gives a total order even for pointers to unrelated objects, which a plain <
        // does not promise. The search below has to use the same order as this sort.
        std::sort(editedThroughParts.begin(), editedThroughParts.end(), std::less<const BaseObject*>());
        editedThroughParts.erase(std::unique(editedThroughParts.begin(), editedThroughParts.end()),
                                 editedThroughParts.end());
        // A group whose single bars are selected is worked on through rebarParts or trussParts;
        // left in plainObjects as well, it would be handled a second time as a whole.
        std::erase_if(plainObjects, [&](const auto& o) {
            return std::binary_search(editedThroughParts.begin(), editedThroughParts.end(),
                                      static_cast<const BaseObject*>(o.get()), std::less<const BaseObject*>());
        });
    }
    // Indices are left ascending and without repeats, e.g. {5, 2, 5} becomes {2, 5}, so a derived
    // command meets a vertex once per group.
    for (auto& [group, indices] : barControlPoints) {
        std::sort(indices.begin(), indices.end());
        indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    }
    if (removed > 0)
        consolePrint(" 已剔除其中的 " + std::to_string(removed) + "  个" + refusalText, kConsoleHint, kConsoleBlack);
}

// Makes one record per refresh call and hangs them all on one group. With one owner plate and two
// owner panels that is 1 + 2 * 4 = 9 records, before those for floor shapes and control points.
// With nothing filed it makes none, leaves group alone and answers false.
bool Command_ObjectRelevant::recordRefreshUndo(UndoBase*& group, bool markFirstOpen)
{
    bool made = false;
    auto place = [&](FillValueUndo2::Call call) {
        // Only the first record made can be open, whether it is pushed on the stack or joins a
        // group passed in by the caller.
        const bool open = markFirstOpen && !made;
        FillValueUndo2* record = FillValueUndo2::createWithValue(std::move(call), open, false);
        if (!group) {
            // The first record that the stack takes becomes the group and later ones become its
            // children. While no push succeeds group stays null, and the next record tries the
            // stack again.
            if (UndoStack* stack = UndoStack::getSingletonPtr(); stack && stack->push(record))
                group = record;
        } else {
            group->addChild(record);
        }
        made = true;
    };
    // The shared pointer is captured by value, so the plate lives at least as long as the record
    // that may touch it.
    for (const auto& plate : ownerPlates)
        place([plate] { plate->splitDisplayDirty = 1; });
    for (const auto& panel : ownerPanels) {
        place([panel] {
            panel->steps.dimensionsDirty = 1;
            panel->needsRefresh = 1;
        });
        place([panel] { queueObjectUpdate(*panel); });
        place([panel] { panel->steps.edgeGeometryDirty = 1; });
        place([panel] { panel->labelDirty = 1; });
    }
    for (const auto& object : plainObjects) {
        if (!object || object->getTypeFlag() != Shape3D::kTypeFlag)
            continue;
        auto owner = object->getOwner().lock();
        if (!owner || owner->getTypeFlag() != kFloorLayerFlag)
            continue;
        if (ObjectManager* objects = ObjectManager::getSingletonPtr()) {
            // The refresh is asked for at once and also recorded. The recorded call looks the
            // manager up again when it runs, as it may be gone by then.
            objects->requestFloorShapeRefresh();
            place([] {
                if (ObjectManager* m = ObjectManager::getSingletonPtr())
                    m->requestFloorShapeRefresh();
            });
        }
        // One request covers all floor shapes, so the first one found is enough.
        break;
    }
    // Control points need one rebuild however many were selected, so a single record serves them
    // all.
    if (!outlineControlPoints.empty())
        place([] {
            if (CommandHost* host = commandHost())
                host->requestControlPointRebuild();
        });
    if (!barControlPoints.empty())
        place([] {
            if (CommandHost* host = commandHost())
                host->requestBarControlPointRebuild();
        });
    return made;
}

}  // namespace zel
