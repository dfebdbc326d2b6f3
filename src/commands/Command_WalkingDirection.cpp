/*
 * Turns the selected slab panels to a walking direction given by a captured line, a typed angle or
 * a quarter turn. Step 0 is left to the base class; at step 1 onClick and onInput build the turn
 * as a function and pass it to turnPanels. That method takes the panels from collectPanels,
 * records their old state, applies the turn and pushes one undo step for those that really moved.
 * The command then goes to its next step, even if no panel turned.
 */
#include "commands/Command_WalkingDirection.h"

#include <cmath>

#include "command/CommandHost.h"
#include "command/CommandInput.h"
#include "command/CommandManager.h"
#include "foundation/LogBase.h"
#include "model/UndoRecords.h"
#include "model/UndoStack.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "vorn/core/Quaternion.h"

namespace zel {

namespace {

// Set by prepareStep for step 1, where onClick reads the captured line.
constexpr uint32_t kWalkingEdgeMode = 0x200000;

bool isTcPanel(const subPlate& panel)
{
    return panel.effectivePlateSetting()->slabType == 2;
}

// Every part of the panel.
PanelUndoScope wholePanelScope()
{
    // Sets the flags bytewise, which relies on PanelUndoScope consisting of one-byte flags with
    // placement as the first; a wider member would get 1 in each of its bytes.
    PanelUndoScope scope;
    uint8_t* bytes = &scope.placement;
    for (size_t i = 0; i < sizeof(PanelUndoScope); ++i)
        bytes[i] = 1;
    return scope;
}

}  // namespace

// Lists the panels in selection order, taking a plate's child panels in its place and leaving out
// slab type 2. A panel selected together with its plate is listed once; otherwise a quarter turn
// would reach it twice and make 180 degrees.
std::vector<subPlate*> Command_WalkingDirection::collectPanels() const
{
    std::vector<subPlate*> panels;
    std::set<subPlate*> seen;
    auto add = [&](subPlate* panel) {
        if (panel && !isTcPanel(*panel) && seen.insert(panel).second)
            panels.push_back(panel);
    };
    for (const auto& object : selectionCopy.objects) {
        if (!object)
            continue;
        if (object->getTypeFlag() == subPlate::kTypeFlag)
            add(static_cast<subPlate*>(object.get()));
        else if (object->getTypeFlag() == Plate::kTypeFlag)
            for (subPlate* panel : object->childrenOfType<subPlate>())
                add(panel);
    }
    return panels;
}

int Command_WalkingDirection::turnPanels(const std::function<void(subPlate&)>& turn)
{
    const std::vector<subPlate*> panels = collectPanels();
    if (panels.empty()) {
        consolePrint(" 没有选中板或已切分子板，无法旋转桁架筋。", kConsoleHint, kConsoleBlack);
        return 0;
    }
    // The records are made before the turn (they keep the old state) and kept only for the
    // panels that turned; a panel may refuse the direction.
    UndoBase* group = FillValueUndo2::create([] {}, false);
    int changed = 0;
    for (subPlate* panel : panels) {
        // The callbacks share ownership of the panel, so it lives at least as long as its undo
        // record.
        auto self = std::static_pointer_cast<subPlate>(panel->shared_from_this());
        UndoBase* record = FillValueUndo2::create(
            [self] {
                self->needsRefresh = 1;
                self->markRenderDataDirty();
            },
            false);
        // A second pointer, so that record still names this panel's own root record even if the
        // call changes slot.
        UndoBase* slot = record;
        panel->recordStateUndo(slot, wholePanelScope());
        record->addChild(ModifyUndo2<VORN::Quaternion>::create(
            [self] { return self->getOrientation(); },
            [self](const VORN::Quaternion& q) { self->setOrientationAndNotify(q); }, VORN::Quaternion::IDENTITY,
            nullptr, false));
        // The orientation decides whether the panel turned: if it is equal afterwards, the record
        // is dropped and the panel is not counted.
        const VORN::Quaternion before = panel->getOrientation();
        turn(*panel);
        if (panel->getOrientation() == before) {
            delete record;
            continue;
        }
        group->addChild(record);
        ++changed;
    }
    if (changed == 0) {
        delete group;
        return 0;
    }
    consolePrint(" 成功旋转 " + std::to_string(changed) + " 个已切分子板。", kConsoleHint, kConsoleBlack);
    // The turns are already done, so the group goes in as an applied edit. Without an undo stack
    // the turns remain and the group is deleted here.
    if (UndoStack* stack = UndoStack::getSingletonPtr())
        stack->pushAppliedEdit(group);
    else
        delete group;
    return changed;
}

void Command_WalkingDirection::onInput(const std::string& text)
{
    if (stepPosition() <= 0) {
        Command_ObjectRelevant::onInput(text);
        return;
    }
    if (stepPosition() != 1)
        return;
    if (text == "f") {
        turnPanels([](subPlate& panel) { panel.turnWalkingDirection90(); });
        nextStep();
        return;
    }
    const CoordinateList numbers = parseCoordinateList(text, !text.empty() && text.front() == '@');
    if (!numbers.valid || numbers.values.empty()) {
        reportInvalidInput();
        return;
    }
    // The reader takes millimetres: back to the typed degrees.
    const float degrees = numbers.values.front() * 1000.0f;
    // Typing 90 is read as 0.09, becomes 90 degrees again and gives the direction (0, 0, -1),
    // apart from rounding; 0 gives (1, 0, 0). Further numbers in the input are ignored.
    const float a = degrees * float(M_PI) / 180.0f;
    const VORN::Vector3 direction(std::cos(a), 0, -std::sin(a));
    turnPanels([&direction](subPlate& panel) { panel.setWalkingDirection(direction); });
    nextStep();
}

void Command_WalkingDirection::onClick()
{
    if (stepPosition() <= 0) {
        Command_ObjectRelevant::onClick();
        return;
    }
    if (stepPosition() != 1)
        return;
    CommandHost* host = commandHost();
    VORN::Vector3 a, b;
    uint32_t kind = 0;
    // Without a captured line the click has no effect and the step stays open.
    if (!host || !host->capturedLine(a, b, kind))
        return;
    // Not normalised: its length is that of the captured line, and its sense runs from the first
    // end to the second.
    const VORN::Vector3 direction = b - a;
    turnPanels([&direction](subPlate& panel) { panel.setWalkingDirection(direction); });
    nextStep();
}

bool Command_WalkingDirection::acceptsInput(const std::string& text)
{
    if (stepPosition() != 1)
        return false;
    if (text == "f")
        return true;
    // The same reading as in onInput, so a text accepted here is not refused there as invalid.
    const CoordinateList numbers = parseCoordinateList(text, !text.empty() && text.front() == '@');
    return numbers.valid && !numbers.values.empty();
}

void Command_WalkingDirection::prepareStep()
{
    if (stepPosition() != 1) {
        Command_ObjectRelevant::prepareStep();
        return;
    }
    if (CommandHost* host = commandHost()) {
        // Replaces the base preparation at this step; the capture list is emptied so that entries
        // from before do not carry over into the line picking.
        host->setInteractionMode(kWalkingEdgeMode);
        host->clearCaptureList();
    }
}

}  // namespace zel
