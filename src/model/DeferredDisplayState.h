// A scope on one thread in which BaseObject::addChild leaves the display state of the children
// it places (query flags, visibility) to the scope's opener, who sets it over the whole tree
// at once afterwards. A floor being read places thousands of members and parts: each addChild
// walking up to the query root and down through the child's parts made reading a floor
// quadratic in its depth and took every lock on the way many times over.
#pragma once

#include <memory>
#include <vector>

namespace zel {

class BaseObject;

class DeferredDisplayState {
public:
    // The opener promises to run the updates over root's whole tree after the scope: children
    // that are in that tree when the scope closes are left to it; the others (moved elsewhere
    // meanwhile) get the updates addChild skipped when the scope closes. A scope left by an
    // exception gives every child its updates.
    explicit DeferredDisplayState(const BaseObject& root);
    ~DeferredDisplayState();
    DeferredDisplayState(const DeferredDisplayState&) = delete;
    DeferredDisplayState& operator=(const DeferredDisplayState&) = delete;

    // Called by addChild: true when a scope on this thread takes the child's updates.
    static bool defer(const std::shared_ptr<BaseObject>& child);

private:
    const BaseObject& root_;
    std::vector<std::shared_ptr<BaseObject>> children_;
    DeferredDisplayState* outer_;
    int uncaught_;
};

}  // namespace zel
