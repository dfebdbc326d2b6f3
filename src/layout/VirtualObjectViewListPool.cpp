#include "layout/VirtualObjectViewListPool.h"

#include "layout/SpinGuard.h"
#include "layout/VirtualObjectView.h"
#include "model/ObjectRefresh.h"

namespace zel {

VirtualObjectViewListPool::VirtualObjectViewListPool() = default;
VirtualObjectViewListPool::~VirtualObjectViewListPool() = default;

std::shared_ptr<VirtualObjectView> VirtualObjectViewListPool::acquire(const std::shared_ptr<BaseObject>& target,
                                                                      int32_t shape)
{
    std::shared_ptr<VirtualObjectView> view;
    bool reshaped = false;
    {
        SpinGuard guard(lock_);
        if (!free_.empty()) {
            view = std::move(free_.back());
            free_.pop_back();
            reshaped = view->takeUp(target, shape);
            view->activeAt_ = int64_t(active_.size());
            active_.push_back(view);
        }
    }
    const bool fresh = !view;
    if (fresh) {
        view = makeObject<VirtualObjectView>();
        view->shape = shape;
        view->target = target;
        SpinGuard guard(lock_);
        view->activeAt_ = int64_t(active_.size());
        active_.push_back(view);
    }
    view->queueAfterTakeUp(fresh, reshaped);
    return view;
}

void VirtualObjectViewListPool::release(const std::shared_ptr<VirtualObjectView>& view)
{
    if (!view) return;
    // The list's own reference is moved out and later into the free list: no count changes on
    // the way.
    std::shared_ptr<VirtualObjectView> held;
    {
        SpinGuard guard(lock_);
        if (view->activeAt_ < 0) return;
        const size_t at = size_t(view->activeAt_);
        held = std::move(active_[at]);
        if (at + 1 != active_.size()) {
            active_[at] = std::move(active_.back());
            active_[at]->activeAt_ = int64_t(at);
        }
        active_.pop_back();
        view->activeAt_ = -1;
        view->target.reset();
    }
    // Between the two holds of the lock the view is in neither list: no other thread can take
    // it while it is being reset.
    const bool here = view->resetForPool();
    {
        SpinGuard guard(lock_);
        free_.push_back(std::move(held));
    }
    if (!here) queueObjectRefresh(view.get());
}

size_t VirtualObjectViewListPool::pooledCount()
{
    SpinGuard guard(lock_);
    return free_.size();
}

size_t VirtualObjectViewListPool::activeCount()
{
    SpinGuard guard(lock_);
    return active_.size();
}

}  // namespace zel
