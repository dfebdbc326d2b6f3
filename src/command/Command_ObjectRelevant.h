// The base of the commands that work on the selected objects: its first step takes a copy of the
// main window's selection, drops what the command cannot work on (telling how many), hands the
// cleaned selection back and sorts the rest into the kinds the derived command works on.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "building/SelectionSet.h"
#include "command/Command_Base.h"

namespace zel {

class BaseObject;
class Beam2;
class Column2;
class Plate;
class UndoBase;
class Wall_prefab3D;
class subPlate;

class Command_ObjectRelevant : public Command_Base {
public:
    Command_ObjectRelevant();
    ~Command_ObjectRelevant() override;

    // At the selection step only: copies the main window's selection again and filters it.
    void onClick() override;
    // At the start: copies and filters the selection and passes the selection step when anything
    // is left; at the selection step an empty line goes on when something is selected.
    void onInput(const std::string& text) override;
    // At the selection step: the main window in plain selection.
    void prepareStep() override;
    void end(bool completed) override;

    // The selection copy is empty when its objects, labels, edited element and its bar, truss and
    // line maps are.
    bool selectionCopyEmpty() const;
    // Filters selectionCopy by the configured kinds, hands it to the main window and sorts it.
    void filterSelection();
    // Adds the refresh records of the owners and control points to group (pushing the first one
    // when group is empty); true when any was made.
    bool recordRefreshUndo(UndoBase*& group, bool markFirstOpen);

    int32_t acceptKinds = -1;
    int32_t refuseKinds = 0;
    bool keepOperableOnly = false;
    bool keepOwnedOnly = false;
    std::string refusalText = "无法操作的物体";
    SelectionSet selectionCopy;
    std::vector<std::shared_ptr<BaseObject>> plainObjects;
    std::map<std::shared_ptr<subPlate>, std::vector<int32_t>> outlineControlPoints;
    std::map<std::shared_ptr<BaseObject>, std::vector<int32_t>> barControlPoints;
    std::vector<std::shared_ptr<BaseObject>> controlPointObjects;
    std::set<std::shared_ptr<Plate>> ownerPlates;
    std::set<std::shared_ptr<subPlate>> ownerPanels;
    std::set<std::shared_ptr<subPlate>> selectedPanels;
    std::set<std::shared_ptr<Wall_prefab3D>> selectedWalls;
    std::set<std::shared_ptr<Beam2>> selectedBeams;
    std::set<std::shared_ptr<Column2>> selectedColumns;
    std::vector<int32_t> refusedWallKinds;

protected:
    // Drops objects the derived command cannot work on beyond the configured kinds; answers how
    // many went (they count in the refusal message).
    virtual int removeUnsupported() { return 0; }
    void clearFiledSelection();
    // The selection copy from the main window (empty without one).
    void copyMainSelection();
};

}  // namespace zel
