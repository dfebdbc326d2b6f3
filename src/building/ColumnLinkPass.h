// The pass that links the vertical bars of columns to the columns above, floor by floor from
// the last floor to the first, one worker task per column of a floor.
#pragma once

#include <memory>
#include <vector>

namespace zel {

class BaseObject;
class ThreadPool;

// Application thread. A pre-pass gives every column that waits for its link (and whose vertical
// bars are built) its vertical and added bar groups and the column above, each upper column to at most one lower column (a further
// claimant is linked to nothing, with a console note); then each floor's tasks run on the pool
// (inline without one) and the pass waits for them before the next floor. Returns the number of
// tasks run.
int runColumnLinkPass(const std::vector<std::shared_ptr<BaseObject>>& floors, ThreadPool* pool);

}  // namespace zel
