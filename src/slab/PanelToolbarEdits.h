// Batch edits of slab panels started from the slab tool bar: the bar-end correction of the
// panels' bottom and opening bars, and the re-centring of their cable boxes. Each runs over a
// list of selected objects, in which a slab region stands for its live panels, and records
// everything it changes into one undo group. Application thread only.
#pragma once

#include <memory>
#include <vector>

namespace zel {

class BaseObject;
class RebarBatch;
class UndoBase;
class subPlate;

// Moves each end of the group's bars that lies on the panel's outer outline (tolerance 1e-4)
// inwards along the bar by the cover of the panel's settings in force, giving the moved bars the
// settings' bend factor. True when any end moved; a null group moves nothing.
bool pullBarEndsOffOutline(subPlate& panel, RebarBatch* group);

// Bar-end correction: every distinct panel of the objects (ordered by identity) records its bar
// groups into group (made by the first record), then its bottom-bar groups, their companions and
// its opening-bar groups (in that order, all six always tried) lose the ends on the outline. A
// panel that changed gets its refresh flag. Returns the number of changed panels; with no panel
// nothing is recorded.
int correctPanelBarEnds(const std::vector<std::shared_ptr<BaseObject>>& objects, UndoBase*& group);

// Cable-box reset: for each panel of the objects in order, its outline is recorded into group,
// its cable boxes are re-centred on their centre points (subPlate::recentreBoxOpenings), it is
// marked for refresh and its collision data (its own and its children's) is rebuilt. Returns
// the number of panels visited.
int resetPanelCableBoxes(const std::vector<std::shared_ptr<BaseObject>>& objects, UndoBase*& group);

}  // namespace zel
