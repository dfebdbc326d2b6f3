/*
 * Links reverse models to structural members, with the link itself kept in the processor's sheets:
 * revModel is the model and matchedObject its partner. The first onInput() runs start(), which
 * checks the data, prepares the reverse building and greys the structural members. After that the
 * command stays at its pick step, where applyOption() handles the letters and onClick() handles
 * picks that the base class leaves in plainObjects. Unlinking always builds the undo records first
 * and changes the links second. end() takes back what start() switched, guided by the flags greyed
 * and drawingPickingOff.
 */
#include "commands/Command_RevModelPositionMatch.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "beam/Beam2.h"
#include "building/SelectionSet.h"
#include "column/Column2.h"
#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "drawing/MemberFloorOrder.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "model/CreateUndo2.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "model/Wall.h"
#include "reverse/DwgDraw_SingleSubPlate.h"
#include "reverse/ParmTabSearchProssor.h"
#include "reverse/RevModelPlacement.h"
#include "reverse/VirtualRevModel.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "stair/Stair.h"
#include "wall/Wall_prefab3D.h"

namespace zel {

namespace {

const char* const kRevMatchPrompt =
    "请同时选择一个反向建模构件（也可通过识别结果列表选择）和一个位置参照构件，或者 [ A(自动匹配) / E(全部重置) / "
    "D(取消匹配)] ，ESC退出 ： ";
const char* const kRevUnmatchPrompt =
    "请选择一个要取消匹配的构件（也可通过识别结果列表选择），或者 [ A(自动匹配) / E(全部重置) / D(取消匹配)] "
    "，ESC退出 ： ";
const char* const kRevNoCurrentFloor = "没有当前楼层，请切换至想要操作的楼层";

// The member kinds of a floor that the matching greys while it runs.
bool isGreyedMemberKind(uint32_t flag)
{
    switch (flag) {
    case Plate::kTypeFlag: case Wall_prefab3D::kTypeFlag: case Wall::kTypeFlag: case Beam2::kTypeFlag:
    case Column2::kTypeFlag: case Stair::kTypeFlag: case VirtualRevModel::kTypeFlag:
        return true;
    default:
        return false;
    }
}

// Writes both colours to the object and its whole subtree; whether they are displayed is switched
// separately by the caller through the colour flags.
void giveColoursRecursive(BaseObject& object, const Colour3& first, const Colour3& second)
{
    object.customColour = first;
    object.secondCustomColour = second;
    for (const auto& child : object.getChildren())
        if (child)
            giveColoursRecursive(*child, first, second);
}

// Greys (or shows again) every member of every floor of the structural building.
void greyStructuralMembers(bool grey)
{
    ObjectManager* manager = ObjectManager::getSingletonPtr();
    if (!manager)
        return;
    for (const auto& floor : manager->building(0).floors) {
        if (!floor)
            continue;
        // Only direct children of a floor are tested for their kind; deeper parts such as panels
        // are reached through the recursion from their parent.
        for (const auto& member : floor->getChildren()) {
            if (!member || !isGreyedMemberKind(member->getTypeFlag()))
                continue;
            if (grey) {
                giveColoursRecursive(*member, {0.35f, 0.35f, 0.35f}, {0.7f, 0.7f, 0.7f});
                member->addColourFlags(0x1, true);
            } else {
                // Showing a member again only removes the flag; the grey values stay stored in its
                // custom colours.
                member->removeColourFlags(0x1, true);
            }
        }
    }
}

// Whether the structural building holds a member of the kind the reverse models stand for.
bool hasForwardModelOfKind(int32_t kind)
{
    ObjectManager* manager = ObjectManager::getSingletonPtr();
    if (!manager)
        return false;
    for (const auto& floor : manager->building(0).floors) {
        if (!floor)
            continue;
        // The kind is the processor's componentType. An unknown value finds nothing on any floor,
        // so start() then refuses to run.
        switch (kind) {
        case 0:
            // A slab region counts only when it holds at least one panel; an empty region is no
            // reference to match against.
            for (Plate* region : floor->childrenOfType<Plate>())
                if (!region->childrenOfType<subPlate>().empty())
                    return true;
            break;
        case 1:
            if (!floor->childrenOfType<Wall_prefab3D>().empty())
                return true;
            break;
        case 2:
            if (!floor->childrenOfType<Beam2>().empty())
                return true;
            break;
        case 3:
            if (!floor->childrenOfType<Column2>().empty())
                return true;
            break;
        case 4:
            if (!floor->childrenOfType<Stair>().empty())
                return true;
            break;
        default: break;
        }
    }
    return false;
}

// The selection kinds of the reverse models of a kind; the reverse-model views always count.
int32_t matchSelectionKinds(int32_t kind)
{
    int32_t kinds = 0;
    switch (kind) {
    case 0: kinds = int32_t(Plate::kTypeFlag | subPlate::kTypeFlag); break;
    case 1: kinds = int32_t(Wall_prefab3D::kTypeFlag); break;
    case 2: kinds = int32_t(Beam2::kTypeFlag); break;
    case 3: kinds = int32_t(Column2::kTypeFlag); break;
    case 4: kinds = int32_t(Stair::kTypeFlag | 0x400); break;
    default: break;
    }
    return kinds | int32_t(VirtualRevModel::kTypeFlag);
}

BaseObject* currentFloorOf(int building)
{
    ObjectManager* manager = ObjectManager::getSingletonPtr();
    return manager ? manager->building(building).shownFloor() : nullptr;
}

bool isPresentModel(const DwgDraw_SingleSubPlate& sheet) { return sheet.revModel && !sheet.revModel->isRemoved(); }

// Every present, unlinked reverse model moves onto the floor.
void gatherUnlinkedModels(ParmTabSearchProssor& processor, BaseObject& floor)
{
    for (DwgDraw_SingleSubPlate* sheet : processor.sheets) {
        // Linked models stay where they are, and removed ones are not brought back onto a floor.
        if (!isPresentModel(*sheet) || sheet->matchedObject)
            continue;
        // The local shared pointer holds the model while it has no owner, between removeChild()
        // and addChild().
        const std::shared_ptr<BaseObject> model = sheet->revModel;
        const std::shared_ptr<BaseObject> owner = model->getOwner().lock();
        // Models already on the floor are skipped, so the function can be called again without
        // effect, as happens at the start and after "e".
        if (owner.get() == &floor)
            continue;
        if (owner)
            owner->removeChild(model.get(), true);
        floor.addChild(model);
    }
}

// The reverse model a picked object stands for: a panel stands for its region.
BaseObject* reverseModelOf(const ParmTabSearchProssor& processor, BaseObject* object)
{
    if (!object)
        return nullptr;
    // The object itself is tried first and its owning region second, so a sheet that refers
    // directly to a panel wins. Null means that the object belongs to no sheet, as with an
    // ordinary structural member.
    if (processor.sheetOfModel(object))
        return object;
    if (object->getTypeFlag() == subPlate::kTypeFlag) {
        BaseObject* region = object->getOwner().lock().get();
        if (region && processor.sheetOfModel(region))
            return region;
    }
    return nullptr;
}

// The record that takes back an unlink: undo links the model to the position again, redo
// unlinks it.
CreateUndo2* makeUnmatchUndo(ParmTabSearchProssor& processor, BaseObject& model, BaseObject& position)
{
    // The record keeps the model alive but refers to the position only weakly: if the structural
    // member is gone by the time of the undo, the link is not restored. It must be made while the
    // link still exists, because the caller takes the position from matchedObject.
    std::shared_ptr<BaseObject> heldModel = model.shared_from_this();
    std::weak_ptr<BaseObject> heldPosition = position.weak_from_this();
    ParmTabSearchProssor* self = &processor;
    return CreateUndo2::make(
        heldModel,
        [self, heldModel, heldPosition] {
            if (std::shared_ptr<BaseObject> p = heldPosition.lock())
                self->matchModel(heldModel.get(), p.get());
        },
        [self, heldModel] { self->unmatchModel(heldModel.get()); });
}

// The records of one unlink step, the first as the group, onto the undo stack.
void pushUnlinkGroup(UndoBase* group)
{
    // A null group means that nothing was linked, and then no empty step reaches the undo stack.
    // Otherwise the stack takes the group over, or it is deleted here when there is no stack.
    if (!group)
        return;
    if (UndoStack* stack = UndoStack::getSingletonPtr())
        stack->push(group);
    else
        delete group;
}

// The models' match marks for the time of an unlink pick (shown) or after the command (shown).
void showMatchMarks(ParmTabSearchProssor& processor, bool pickingUnlinks)
{
    for (DwgDraw_SingleSubPlate* sheet : processor.sheets) {
        if (!sheet->revModel)
            continue;
        // The two modes are exact opposites. For a linked model, picking unlinks gives flag 10000
        // off and the option bits on; after the command the flag is on and the bits are off. The
        // flag is set only on kinds that reverseModelMarksMatch() accepts, the option bits on
        // every model.
        const bool linked = sheet->matchedObject != nullptr;
        if (reverseModelMarksMatch(sheet->revModel->getTypeFlag()))
            sheet->revModel->setFlag10000Recursive(pickingUnlinks ? !linked : linked, true);
    }
    for (DwgDraw_SingleSubPlate* sheet : processor.sheets)
        if (sheet->revModel)
            sheet->revModel->setOptionBits5(pickingUnlinks ? sheet->matchedObject != nullptr
                                                           : sheet->matchedObject == nullptr);
}

}  // namespace

ParmTabSearchProssor* reverseModelProcessor()
{
    ObjectManager* manager = ObjectManager::getSingletonPtr();
    if (!manager || manager->buildings.empty() || manager->buildings.front()->floors.empty())
        return nullptr;
    // The cast gives null when the first floor is not a FloorLayer, and the callers treat that
    // like a missing processor.
    auto* floor = dynamic_cast<FloorLayer*>(manager->buildings.front()->floors.front().get());
    return floor ? floor->slabDrawingProcessor.get() : nullptr;
}

Command_RevModelPositionMatch::Command_RevModelPositionMatch()
{
    keyword = "RevModelMatch";
    title = "反向模型对位";
    prompts = {kRevMatchPrompt, " "};
    // Nothing can be picked until start() knows the component type and sets the accepted kinds.
    acceptKinds = 0;
    refusalText = "无法匹配的物体";
}

bool Command_RevModelPositionMatch::acceptsInput(const std::string& text)
{
    return stepPosition() == 0 && (text == "e" || text == "a" || text == "d");
}

std::string Command_RevModelPositionMatch::prompt()
{
    // The option "d" changes the mode but not the step, so the prompt has to be chosen here and
    // not from the prompts list.
    if (stepPosition() == 0 && unmatchMode)
        return kRevUnmatchPrompt;
    return Command_ObjectRelevant::prompt();
}

void Command_RevModelPositionMatch::onInput(const std::string& text)
{
    // The first input starts the command; later input is an option, and empty text at the pick
    // step does nothing.
    if (step == -1) {
        start(text);
        return;
    }
    if (stepPosition() == 0 && !text.empty())
        applyOption(text);
}

// Runs the checks in order and cancels at the first that fails. The greying comes after all of
// them, so a refused start leaves the members' colours and the match marks alone.
void Command_RevModelPositionMatch::start(const std::string& text)
{
    ObjectManager* manager = ObjectManager::getSingletonPtr();
    ParmTabSearchProssor* processor = reverseModelProcessor();
    if (!processor || processor->sheets.empty()) {
        consolePrint("没有找到详图解析数据，请先解析", kConsoleHint, kConsoleBlack);
        cancel();
        return;
    }
    // Sheets read with a project find their models again by their ids.
    if (manager && std::any_of(processor->sheets.begin(), processor->sheets.end(),
                               [](const DwgDraw_SingleSubPlate* s) { return s->revModel == nullptr; }))
        processor->relinkModels(*manager);
    // Tested after the relinking, so it refuses only when not one sheet has a model even then.
    if (std::none_of(processor->sheets.begin(), processor->sheets.end(),
                     [](const DwgDraw_SingleSubPlate* s) { return s->revModel != nullptr; })) {
        consolePrint("没有找到反向模型数据，请先创建反向模型", kConsoleHint, kConsoleBlack);
        cancel();
        return;
    }
    const int32_t kind = processor->params.componentType;
    acceptKinds = matchSelectionKinds(kind);
    // Only models are picked while the command runs; the drawing's entities again at its end.
    if (CommandHost* host = commandHost()) {
        host->setPickTargets(false, true);
        // Remembered at once, because the checks below can still cancel and end() has to know that
        // picking was changed.
        drawingPickingOff = true;
    }
    if (!hasForwardModelOfKind(kind)) {
        consolePrint("没有找到参照模型，请先导入平面位置图，按普通方法创建正向模型（可用默认参数）", kConsoleHint,
                     kConsoleBlack);
        cancel();
        return;
    }
    // The reverse-model building has a floor for every floor number of the structural one.
    BuildingRecord& structural = manager->building(0);
    // The manager cannot be null from here on, since hasForwardModelOfKind() returns false without
    // one.
    BuildingRecord& reverse = manager->building(1);
    for (const auto& object : structural.floors) {
        const auto* floor = dynamic_cast<const FloorLayer*>(object.get());
        if (!floor)
            continue;
        const int32_t n = floor->floorId;
        // The size is read anew for each structural floor. With two reverse floors and structural
        // ids 0, 1 and 2, the ids 0 and 1 add nothing and id 2 adds the third floor.
        if (n < 0 || n >= int32_t(reverse.floors.size()))
            reverse.addFloor(floor->storeyCount);
    }
    // Both buildings need a shown floor: the structural one is the reference for the shift, the
    // reverse one receives the unlinked models.
    BaseObject* current = structural.shownFloor();
    BaseObject* reverseCurrent = reverse.shownFloor();
    if (!current || !reverseCurrent) {
        consolePrint(kRevNoCurrentFloor, kConsoleError, kConsoleBlack);
        cancel();
        return;
    }
    processor->shiftUnmatchedModels(current);
    gatherUnlinkedModels(*processor, *reverseCurrent);
    reverseCurrent->setVisible(true);
    greyStructuralMembers(true);
    greyed = true;
    if (CommandHost* host = commandHost())
        host->clearSelection(false);
    // The base class starts last, when the accepted kinds are set and the old selection is
    // cleared.
    Command_ObjectRelevant::onInput(text);
}

void Command_RevModelPositionMatch::applyOption(const std::string& text)
{
    BaseObject* current = currentFloorOf(0);
    if (!current) {
        consolePrint(kRevNoCurrentFloor, kConsoleError, kConsoleBlack);
        cancel();
        return;
    }
    ParmTabSearchProssor* processor = reverseModelProcessor();
    if (!processor) {
        cancel();
        return;
    }
    CommandHost* host = commandHost();
    if (text == "a") {
        UndoBase* group = nullptr;
        processor->matchPositions(group, current);
        // "a" and "e" finish the command through cancel() even when they succeed; only "d" keeps
        // it running.
        cancel();
    } else if (text == "e") {
        // All records are collected before the first unlink, because each needs the matchedObject
        // that unmatchModel() takes away. They form one group, so a single undo brings every link
        // back.
        UndoBase* group = nullptr;
        for (DwgDraw_SingleSubPlate* sheet : processor->sheets)
            if (sheet->revModel && sheet->matchedObject)
                UndoBase::group(group, makeUnmatchUndo(*processor, *sheet->revModel, *sheet->matchedObject));
        pushUnlinkGroup(group);
        for (DwgDraw_SingleSubPlate* sheet : processor->sheets)
            if (sheet->revModel)
                processor->unmatchModel(sheet->revModel.get());
        // The models just unlinked now count as unlinked too, so they are brought onto the shown
        // reverse floor and can be seen there.
        if (BaseObject* reverseCurrent = currentFloorOf(1)) {
            gatherUnlinkedModels(*processor, *reverseCurrent);
            reverseCurrent->setVisible(true);
        }
        cancel();
    } else if (text == "d") {
        if (host)
            host->clearSelection(false);
        // Objects picked before "d" are dropped; otherwise the next click would unlink them along
        // with the new pick.
        plainObjects.clear();
        showMatchMarks(*processor, true);
        unmatchMode = 1;
    }
}

void Command_RevModelPositionMatch::onClick()
{
    if (stepPosition() != 0)
        return;
    // The base class handles the click first; everything below reads the resulting picks from
    // plainObjects.
    Command_ObjectRelevant::onClick();
    ParmTabSearchProssor* processor = reverseModelProcessor();
    if (!processor) {
        cancel();
        return;
    }
    CommandHost* host = commandHost();
    if (unmatchMode) {
        UndoBase* group = nullptr;
        // First pass, records only: a picked panel is replaced by its region, and picks without a
        // link add no record.
        for (const auto& object : plainObjects) {
            BaseObject* model = reverseModelOf(*processor, object.get());
            DwgDraw_SingleSubPlate* sheet = model ? processor->sheetOfModel(model) : nullptr;
            if (sheet && sheet->matchedObject)
                UndoBase::group(group, makeUnmatchUndo(*processor, *model, *sheet->matchedObject));
        }
        pushUnlinkGroup(group);
        // Second pass, the unlinking itself. A pick that leads to no sheet is handed over as it
        // is.
        for (const auto& object : plainObjects) {
            BaseObject* model = reverseModelOf(*processor, object.get());
            processor->unmatchModel(model ? model : object.get());
        }
        if (host)
            host->clearSelection(true);
        plainObjects.clear();
        return;
    }
    ObjectManager* manager = ObjectManager::getSingletonPtr();
    // Stays null with fewer than two buildings; then no pick counts as a reverse model and a pair
    // is refused.
    const BuildingRecord* reverseBuilding = manager && manager->buildings.size() > 1 ? manager->buildings[1].get() : nullptr;
    // The side is decided by the building that owns the floor and not by the type, because a
    // reverse model can have the same type as a structural member.
    const auto onReverseFloor = [reverseBuilding](const BaseObject& object) {
        const FloorLayer* floor = owningFloorLayer(object);
        return reverseBuilding && floor && floor->building == reverseBuilding;
    };
    // The order of the two picks does not matter. If both come from the same side, for example two
    // structural members, model stays null and the pair is refused. Three or more picks fall
    // through both branches and change nothing.
    if (plainObjects.size() == 2) {
        BaseObject* model = nullptr;
        BaseObject* position = nullptr;
        for (const auto& object : plainObjects) {
            if (!object)
                continue;
            if (onReverseFloor(*object)) {
                if (!model)
                    model = object.get();
            } else if (!position) {
                position = object.get();
            }
        }
        if (model && position) {
            processor->matchModelUndoable(model, position);
            if (host)
                host->clearSelection(true);
        } else {
            consolePrint("请只选取一个反向模型，一个普通模型", kConsoleError, kConsoleBlack);
            // The first pick is held here before the selection is cleared and then selected again,
            // so the user only has to pick the missing partner.
            const std::shared_ptr<BaseObject> first = plainObjects.front();
            if (host) {
                host->clearSelection(true);
                SelectionSet again;
                again.objects.push_back(first);
                host->setSelection(again);
                host->refreshPanels();
            }
        }
    } else if (plainObjects.size() == 1 && plainObjects.front()) {
        // With one pick the hint asks for the other side: an ordinary member after a reverse
        // model, and the reverse.
        const bool reverseModel = reverseModelOf(*processor, plainObjects.front().get()) != nullptr;
        consolePrint(reverseModel ? "请选择要对位的普通模型" : "请选择要对位的反向模型", kConsoleHint, kConsoleBlack);
    }
}

void Command_RevModelPositionMatch::end(bool completed)
{
    // Without greying the start was refused, so there are no colours or marks to take back.
    if (greyed) {
        greyStructuralMembers(false);
        if (ParmTabSearchProssor* processor = reverseModelProcessor())
            showMatchMarks(*processor, false);
    }
    greyed = false;
    unmatchMode = 0;
    Command_ObjectRelevant::end(completed);
    // Drawing entities become pickable again only if start() had switched them off.
    if (drawingPickingOff)
        if (CommandHost* host = commandHost())
            host->setPickTargets(true, true);
    drawingPickingOff = false;
}

}  // namespace zel
