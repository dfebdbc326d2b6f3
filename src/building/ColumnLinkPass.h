// The pass that links the vertical bars of columns to the columns above, from the last floor of
// the building to the first.
#pragma once

#include <memory>
#include <vector>

namespace zel {

class BaseObject;
class Column2;
class ThreadPool;

// Application thread. A pre-pass gives every column that waits for its link (and whose vertical
// bars are built) its vertical and added bar groups and the column above, each upper column to at
// most one lower column (a further claimant is linked to nothing, with a console note). A link
// writes only its column's bars and those of the column above, so the links of one stack of
// columns form a chain: each chain runs as one task on the pool (inline without one), its links
// from the last floor down, and the pass waits for all of them; then the notes of the floors in
// that order. The bars come out as the floor-by-floor form leaves them. Returns the number of
// links run.
int runColumnLinkPass(const std::vector<std::shared_ptr<BaseObject>>& floors, ThreadPool* pool);

// The same pass floor by floor: each floor's links as tasks of one group, waited for before the
// next floor.
int runColumnLinkPassByFloors(const std::vector<std::shared_ptr<BaseObject>>& floors, ThreadPool* pool);

// The links of the floors (last floor first, each in child order, upper columns assigned) split
// into chains of links that write a common column, each in the floors' order; longest first.
std::vector<std::vector<Column2*>> columnLinkChains(const std::vector<std::vector<Column2*>>& perFloor);

}  // namespace zel
