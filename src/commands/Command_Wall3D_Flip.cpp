// The selection commands on whole walls: flips by hand and by position, and the beam notches.
#include "commands/Command_Wall3D_Flip.h"

#include <memory>
#include <string>

#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "command/CommandInput.h"
#include "commands/Command_Wall3D_AutoBeamBrake.h"
#include "commands/Command_Wall3D_AutoFlip.h"
#include "foundation/LogBase.h"
#include "model/UndoRecords.h"
#include "wall/Wall_prefab3D.h"

namespace zel {

namespace {

// Clears the main window's selection as part of the edit. The selection is not model state, so
// the group only marks the change; an edit without records leaves no step.
void clearSelectionAfterWallEdit()
{
    if (CommandHost* host = commandHost())
        host->clearSelection(true);
}

// A wall's flip as it re-runs on undo and redo (a flip undoes itself); the left/right flip puts
// the placement back after it.
void runWallFlip(Wall_prefab3D& wall, bool leftRight)
{
    // Both values are copied before flip() because the left/right case writes them back
    // afterwards; the inside/out case leaves the placement as flip() sets it.
    const VORN::Vector3 position = wall.getPosition();
    const VORN::Quaternion orientation = wall.getOrientation();
    wall.flip();
    if (leftRight) {
        wall.setPosition(position, false, false);
        wall.setOrientationAndNotify(orientation);
    }
}

// Whether the text is a clearance: whole millimetres from 0 to 500.
bool takeClearance(const std::string& text, int32_t& value)
{
    // The emptiness test comes before values[0] is read, and value is written only on success, so
    // a refused entry leaves the caller's clearance as it was. Only the first number of the list
    // counts: 500 passes, 501 does not.
    const IntegerList list = parseIntegerList(text);
    if (!list.valid || list.values.empty() || list.values[0] < 0 || list.values[0] > 500)
        return false;
    value = list.values[0];
    return true;
}

}  // namespace

// ---- Flip by hand --------------------------------------------------------------------------------

Command_Wall3D_Flip::Command_Wall3D_Flip()
{
    keyword = "Wall3D_Flip";
    title = "翻转墙体内外/左右";
    prompts = {"请选择要翻转 内外/左右 的墙体  ", "请选择翻转方向 [内外( N ) / 左右( L )] ： < N >  "};
    acceptKinds = 0x9000;
    refusalText = "非墙体";
}

// The letters are compared in lower case, and blank text counts as an answer; onInput repeats the
// same test before it acts.
bool Command_Wall3D_Flip::acceptsInput(const std::string& text)
{
    return stepPosition() == 1 && (text.empty() || text == "n" || text == "l");
}

void Command_Wall3D_Flip::onInput(const std::string& text)
{
    const int position = stepPosition();
    if (position <= 0) {
        Command_ObjectRelevant::onInput(text);
        return;
    }
    // Only "l" gives the left/right flip; blank text and "n" both turn the walls inside out, the
    // default that the prompt shows.
    if (position == 1 && (text.empty() || text == "n" || text == "l"))
        flipWalls(text == "l");
}

// Works in two passes: first one record per selected wall goes into the group, then the walls are
// flipped through the same runWallFlip that the records re-run. Sharing that function keeps undo
// and redo in line with the first run.
void Command_Wall3D_Flip::flipWalls(bool leftRight)
{
    UndoBase* group = nullptr;
    for (const auto& wall : selectedWalls) {
        // The record's lambda holds this shared pointer, so the wall lives as long as the record
        // does, even once it has left the selection. The create flag is true only while group is
        // still null.
        std::shared_ptr<Wall_prefab3D> keep = wall;
        UndoBase::group(group, FillValueUndo2::create([keep, leftRight] { runWallFlip(*keep, leftRight); }, group == nullptr));
    }
    for (const auto& wall : selectedWalls)
        runWallFlip(*wall, leftRight);
    clearSelectionAfterWallEdit();
    consolePrint(" 已翻转  " + std::to_string(selectedWalls.size()) + (leftRight ? "  个墙体的左右" : "  个墙体的内外"),
                 kConsoleHint, kConsoleBlack);
    nextStep();
}

// ---- Flip by position ----------------------------------------------------------------------------

Command_Wall3D_AutoFlip::Command_Wall3D_AutoFlip()
{
    keyword = "Wall3D_AutoFlip";
    title = "自动根据位置翻转墙体内外";
    prompts = {"请选择要根据位置自动翻转内外的墙体  ", "空格翻转，ESC退出  "};
    acceptKinds = 0x9000;
    refusalText = "非墙体";
}

bool Command_Wall3D_AutoFlip::acceptsInput(const std::string& text)
{
    return stepPosition() == 1 && text.empty();
}

void Command_Wall3D_AutoFlip::onInput(const std::string& text)
{
    const int position = stepPosition();
    if (position <= 0) {
        Command_ObjectRelevant::onInput(text);
        return;
    }
    if (position != 1 || !text.empty())
        return;
    UndoBase* group = nullptr;
    int flipped = 0;
    for (const auto& wall : selectedWalls) {
        // A wall that autoFlip() leaves alone gets no record and is not counted. With five walls
        // selected and two turned, two records are made and the message reports 5 and 2.
        if (!wall->autoFlip())
            continue;
        std::shared_ptr<Wall_prefab3D> keep = wall;
        // The record calls the plain flip(), not autoFlip(): undo has to turn the wall back
        // whatever the position test would say at that moment.
        UndoBase::group(group, FillValueUndo2::create([keep] { keep->flip(); }, group == nullptr));
        ++flipped;
    }
    clearSelectionAfterWallEdit();
    consolePrint(" 共处理了  " + std::to_string(selectedWalls.size()) + "  个墙体，翻转了其中的 " +
                     std::to_string(flipped) + "  个",
                 kConsoleHint, kConsoleBlack);
    nextStep();
}

// ---- Beam notches --------------------------------------------------------------------------------

Command_Wall3D_AutoBeamBrake::Command_Wall3D_AutoBeamBrake()
{
    keyword = "Wall3D_AutoBeamBrake";
    title = "自动添加梁部位的缺口";
    // The later entries stay blank because prompt() builds those texts itself, with the current
    // clearances in them.
    prompts = {"请选择要添加梁缺的墙体  ", "", "", ""};
    acceptKinds = 0x9000;
    refusalText = "非墙体";
}

std::string Command_Wall3D_AutoBeamBrake::prompt()
{
    switch (stepPosition()) {
    case 1:
        return "空格自动添加 （ 当前预留槽口宽" + std::to_string(sideClearance) + " ，深 " + std::to_string(depthClearance) +
               " )，或者 [ 更改槽口每边预留宽度( W ) / 更改槽口深度预留( H ) ]  ";
    case 2: return "（ 当前预留宽 " + std::to_string(sideClearance) + " ) ： ";
    case 3: return "（ 当前预留深 " + std::to_string(depthClearance) + " ) ： ";
    default: return Command_ObjectRelevant::prompt();
    }
}

bool Command_Wall3D_AutoBeamBrake::acceptsInput(const std::string& text)
{
    const int position = stepPosition();
    if (position == 1)
        return text.empty() || text == "w" || text == "h";
    // Checks only that the text holds a number; the range is left to takeClearance. So 600 gets
    // through here, but onInput reports it as invalid and the step stays.
    if (position == 2 || position == 3) {
        const IntegerList list = parseIntegerList(text);
        return list.valid && !list.values.empty();
    }
    return false;
}

void Command_Wall3D_AutoBeamBrake::onClick()
{
    Command_ObjectRelevant::onClick();
}

void Command_Wall3D_AutoBeamBrake::prepareStep()
{
    if (CommandHost* host = commandHost())
        host->restoreIdleState();
}

void Command_Wall3D_AutoBeamBrake::onInput(const std::string& text)
{
    const int position = stepPosition();
    if (position <= 0) {
        Command_ObjectRelevant::onInput(text);
        return;
    }
    if (position == 1) {
        if (text == "w") {
            nextStep();
        } else if (text == "h") {
            // nextStep() moves on from the index set here, so advancing by one first passes over
            // the width step: from 1 the step becomes 2, then 3.
            step = nextStepIndex();
            nextStep();
        } else if (text.empty()) {
            cutNotches();
        }
        return;
    }
    if (position == 2 || position == 3) {
        // A reference to the member, so takeClearance stores straight into the clearance that
        // belongs to the step.
        int32_t& value = position == 2 ? sideClearance : depthClearance;
        if (!text.empty() && !takeClearance(text, value)) {
            reportInvalidInput();
            return;
        }
        // From 0, nextStep() lands on step 1 again, so both clearances can be changed in any
        // order, repeatedly, before blank text starts the cut.
        step = 0;
        nextStep();
    }
}

void Command_Wall3D_AutoBeamBrake::cutNotches()
{
    UndoBase* group = nullptr;
    // The clearances are held in whole millimetres and the cut takes metres: 20 becomes 0.02.
    const float side = float(sideClearance) * 0.001f, depth = float(depthClearance) * 0.001f;
    for (const auto& wall : selectedWalls) {
        std::shared_ptr<Wall_prefab3D> keep = wall;
        // A wall's three records join the group before its cut below. The first two re-run its
        // refresh calls; the third carries the notch list through the wall's getter and setter.
        UndoBase::group(group, FillValueUndo2::create([keep] { keep->raiseRegenerationFlag(); }, group == nullptr));
        UndoBase::group(group, FillValueUndo2::create([keep] { keep->markPartsDirty(); }, false));
        UndoBase::group(group, ModifyUndo2<SingleLineList>::create(
                                   [keep] { return keep->beamNotches(); },
                                   [keep](const SingleLineList& v) { keep->setBeamNotches(v); }, {}, nullptr,
                                   false));
        wall->cutBeamNotches(side, depth);
    }
    // The emptied selection comes back with the notches on undo.
    if (CommandHost* host = commandHost())
        host->clearSelectionInGroup(group);
    consolePrint(" 共处理了  " + std::to_string(selectedWalls.size()) + "  个墙体", kConsoleHint, kConsoleBlack);
    // Ends the command outright, where the two flip commands call nextStep() instead.
    end(true);
}

}  // namespace zel
