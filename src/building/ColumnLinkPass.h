// The pass that links the vertical bars of columns to the columns above, from the last floor of
// the building to the first.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace zel {

class BaseObject;
class Column2;
class ThreadPool;

// Application thread. A pre-pass gives every column that waits for its link (and whose vertical
// bars are built) its vertical and added bar groups and the column above, each upper column to at
// most one lower column (a further claimant is linked to nothing, with a console note). A link
// writes only its column's bars and those of the column above, so a link needs only the earlier
// links of those two columns done: the links run on the pool as they become ready (inline
// without one, from the last floor down), and the pass waits for all of them; then the notes of
// the floors in that order. With a pool the pre-pass goes on floor by floor on the application
// thread while the links of the floors already prepared run. The bars come out as the
// floor-by-floor form leaves them. Returns the number of links run.
int runColumnLinkPass(const std::vector<std::shared_ptr<BaseObject>>& floors, ThreadPool* pool);

// The same pass with the whole pre-pass done before the first link starts.
int runColumnLinkPassPreparedFirst(const std::vector<std::shared_ptr<BaseObject>>& floors, ThreadPool* pool);

// The same pass floor by floor: each floor's links as tasks of one group, waited for before the
// next floor.
int runColumnLinkPassByFloors(const std::vector<std::shared_ptr<BaseObject>>& floors, ThreadPool* pool);

// The links of the floors (last floor first, each in child order, upper columns assigned) in that
// order, each with the links that wait for it (-1: none) and the number it waits for: a link
// waits for the last earlier link that writes its own column or its upper column.
struct ColumnLinkGraph {
    std::vector<Column2*> links;
    std::vector<std::array<int32_t, 2>> next;
    std::vector<int32_t> waitsFor;
};
ColumnLinkGraph columnLinkGraph(const std::vector<std::vector<Column2*>>& perFloor);

// The graph's waits one link at a time: add takes the links in the graph's order (upper columns
// assigned) and gives the earlier links the new one waits for (-1: none; never the same twice).
class ColumnLinkOrder {
public:
    explicit ColumnLinkOrder(size_t links);
    std::array<int32_t, 2> add(const Column2* link);

private:
    std::unordered_map<const Column2*, int32_t> lastWriter_;
    int32_t count_ = 0;
};

}  // namespace zel
