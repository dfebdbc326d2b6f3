/*
 * Keeps a per-thread chain of open scopes, linked through outer_: defer files a child in the
 * innermost one, and the destructor unlinks its scope before settling the children collected
 * there.
 */
#include "model/DeferredDisplayState.h"

#include <exception>

#include "model/BaseObject.h"

namespace zel {

namespace {
thread_local DeferredDisplayState* innermost = nullptr;

bool inTreeOf(const BaseObject& object, const BaseObject& root)
{
    // Owner links are weak, so holder keeps each ancestor alive while o points at it.
    std::shared_ptr<BaseObject> holder;
    for (const BaseObject* o = &object; o;) {
        if (o == &root)
            return true;
        holder = o->owner.lock();
        o = holder.get();
    }
    return false;
}
}  // namespace

DeferredDisplayState::DeferredDisplayState(const BaseObject& root)
    : root_(root), outer_(innermost), uncaught_(std::uncaught_exceptions())
{
    innermost = this;
}

DeferredDisplayState::~DeferredDisplayState()
{
    // Unlinked first, so a defer call made during the updates below cannot grow the vector being
    // walked.
    innermost = outer_;
    // Left by an exception, the opener's updates will not come: every child gets its own.
    const bool unwinding = std::uncaught_exceptions() > uncaught_;
    for (const auto& child : children_)
        if (unwinding || !inTreeOf(*child, root_)) {
            child->updateQueryFlags(false);
            child->updateVisibility();
        }
}

bool DeferredDisplayState::defer(const std::shared_ptr<BaseObject>& child)
{
    if (!innermost)
        return false;
    innermost->children_.push_back(child);
    return true;
}

}  // namespace zel
