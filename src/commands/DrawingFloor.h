// What the drawing commands need of the floor they draw on: the current floor layer, and members
// made from a drawn outline with their creation recorded for undo.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vorn/core/FastArray.h"
#include "vorn/core/Vector3.h"

namespace zel {

class FloorLayer;
class SearchResult;
class BaseObject;
class UndoBase;

// The first floor layer of the current building that is shown and drawable and not removed;
// null when there is none.
FloorLayer* currentFloorLayer();
// Its position (index + 1) in the current building's floor list; 0 without a current floor.
int currentFloorNumber();

// The work phase allows the run (one of the phases) and a current floor exists; otherwise the
// refusal naming the phases is printed.
bool drawingPhaseAllows(const std::vector<int>& allowedPhases);

// A world outline in the floor's frame, at height 0: what its records hold.
VORN::FastArray<VORN::Vector3> outlineInFloor(const FloorLayer& floor, const std::vector<VORN::Vector3>& outline);

// Hides the command manager's preview object and puts its display style back to the plain 6.
void hidePreviewObject(int index);

// Records a plain wall's recognised outline for undo: a record showing the wall anew on undo and
// redo, then the outline itself (pushed as the group when the slot is empty, else added to it).
void recordWallOutlineUndo(const std::shared_ptr<BaseObject>& wall, UndoBase*& group);
// The end of the commands that work on selected walls: every object takes its highlight off and
// the main window's selection is cleared.
void releaseWallSelection(const std::vector<std::shared_ptr<BaseObject>>& objects);

struct DrawnMember {
    std::shared_ptr<SearchResult> record;
    std::shared_ptr<BaseObject> member;
};

// The floor makes the record of the kind from the world outline and, in the model phase, the
// member; the member's creation is added to the run's undo group next to the record's.
DrawnMember addDrawnOutline(FloorLayer& floor, const std::vector<VORN::Vector3>& outline, int32_t kind,
                            bool withOpenings, UndoBase*& group);

}  // namespace zel
