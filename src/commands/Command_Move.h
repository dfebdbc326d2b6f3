// The command "move" (移动): moves the selection (whole objects, bars and truss bars picked inside
// a bar group, picked lines, and the control points of panel outlines and bar vertices) by the
// displacement from a base point to a target point. The selection follows the cursor while the
// target is looked for; everything it can touch is recorded before anything moves, so one undo
// step takes the whole move back, and cancelling puts everything back exactly.
//
// It is the base of the copy and merge commands, which reuse recordMoveUndo, moveBy and
// applyDisplacement.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "command/Command_ObjectRelevant.h"
#include "commands/EditUndoRun.h"
#include "foundation/PooledList.h"
#include "vorn/core/Vector3.h"

namespace zel {

class Beam2;
class Column2;
class RebarData;
class SingleLine;
class Shape3D;
class UndoBase;
class Wall_prefab3D;
class subPlate;
class walkingReinforcement;

class Command_Move : public Command_ObjectRelevant {
public:
    using BarMap = SelectionSet::BarParts;
    using TrussMap = SelectionSet::TrussParts;
    using LineMap = SelectionSet::LineParts;
    using ObjectList = std::vector<std::shared_ptr<BaseObject>>;
    using OutlinePoints = std::map<std::shared_ptr<subPlate>, std::vector<int32_t>>;
    using BarPoints = std::map<std::shared_ptr<BaseObject>, std::vector<int32_t>>;

    Command_Move();
    ~Command_Move() override;

    void onClick() override;
    void onInput(const std::string& text) override;
    void prepareStep() override;
    void cancel() override;
    void end(bool completed) override;
    bool acceptsInput(const std::string& text) override;
    void onMouseMove() override;
    void nextStep() override;

    // Records what the selection's move can change (one open group on the undo stack).
    virtual void recordMoveUndo();
    // Moves the selection to the total displacement from its start.
    virtual void moveBy(const VORN::Vector3& displacement, bool commit);

    // Moves the given groups (any may be null) by the increment from appliedDisplacement to the
    // total displacement; with commit the expensive refreshes are requested.
    void applyDisplacement(BarMap* bars, TrussMap* trusses, LineMap* lines, ObjectList* objects,
                           OutlinePoints* outlinePoints, BarPoints* barPoints, ObjectList* pointObjects,
                           const VORN::Vector3& displacement, bool commit);
    // Drops what moves with a selected owner anyway, so nothing moves twice.
    void normaliseSelection();
    // The walls, beams and columns hosting selected item views and the walls whose end handles
    // are selected.
    void collectViewHosts();
    void recordViewHostUndo(EditUndoRun& run, bool pushAllowed);
    // The selection counts as empty when its objects, maps and edited element are.
    bool selectionEmpty() const;

    VORN::Vector3 targetPoint{0, 0, 0};
    VORN::Vector3 basePoint{0, 0, 0};
    VORN::Vector3 appliedDisplacement{0, 0, 0};
    bool undoRecorded = false;
    std::set<Wall_prefab3D*> viewHostWalls;
    std::set<Beam2*> viewHostBeams;
    // Columns whose cable-box views move, and walls whose end handles move: kept whole in the
    // undo group and refreshed at the end.
    std::set<Column2*> viewHostColumns;
    std::set<Wall_prefab3D*> handleHostWalls;

protected:
    // The point of a typed text at steps 1 and 2, or false after the invalid-input message.
    bool readPoint(const std::string& text, VORN::Vector3& point);
    // Takes the run back after a failure: positions restored through the group when it can,
    // open records removed, the command ended.
    void abandonRun();

    EditUndoRun run;
};

// The vertices of a bar as the move and its undo see them: its base lines when it has any, else
// its shape lines.
PooledList<SingleLine>& movableBarLines(RebarData& bar);

}  // namespace zel
