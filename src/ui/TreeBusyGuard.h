// Sets a tree view's busy flag for a scope and writes the value it had back when the scope ends
// (also on an exception), so that the tree's own window changes do not re-enter its handlers.
#pragma once

#include "ui/TreeView_Container.h"

namespace zel {

class TreeBusyGuard {
public:
    explicit TreeBusyGuard(TreeView_Container& container) : container_(container), saved_(container.busy)
    {
        container.busy = true;
    }
    ~TreeBusyGuard() { container_.busy = saved_; }
    TreeBusyGuard(const TreeBusyGuard&) = delete;
    TreeBusyGuard& operator=(const TreeBusyGuard&) = delete;

private:
    TreeView_Container& container_;
    bool saved_;
};

}  // namespace zel
