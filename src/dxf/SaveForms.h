// The first forms of steps of DXF_IO::save, kept to compare with.
#pragma once

#include <vector>

namespace zel {

class dx_ifaceBlock;

// On: a save on several threads seeds every block's hatches on the saving thread before it
// normalises the blocks (the first form). Off, the default: the threads that normalise a block's
// entities seed its hatches, and the block list is walked once. Process-wide; the same bytes.
void setSaveSeedsHatchesInTurn(bool on);
bool saveSeedsHatchesInTurn();

// On, the default: a save on several threads lists the document's blocks on the saving thread
// while half of its threads normalise the blocks listed so far (and take their names' keys),
// then sorts them by name as sortBlocksByName does. Off (the first form): the list is copied whole first,
// its blocks normalised after, and the copy sorted with std::stable_sort by the names themselves.
// Process-wide; the same bytes.
void setSaveListsBlocksInRuns(bool on);
bool saveListsBlocksInRuns();

// On, the default: a save on several threads sorts the blocks by name and measures the drawing's
// extents on threads of its own, one fewer than it saves on, while the writer's threads number the
// records (the numbering's stretches on one thread leave the other processors free); the viewport
// is set from the extents before anything is written. Off (the first form): the blocks are sorted
// on the saving thread and measured on the save's threads first, then the writer numbers and
// writes. Process-wide; the same extents, counts, skipped entities and bytes.
void setSaveMeasuresBesideWorkers(bool on);
bool saveMeasuresBesideWorkers();

// The blocks in the order std::stable_sort by name gives them (equal names in the order they
// had), sorted by keys made of their names' first bytes, the names themselves compared only
// where those are equal.
void sortBlocksByName(std::vector<dx_ifaceBlock*>& blocks);

}  // namespace zel
