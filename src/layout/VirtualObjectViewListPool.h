// The view pool in its first form: one free list and one list of views in use, moved between
// under one spin lock, each view's place in the list in use kept in the view. An instance keeps
// lists of its own, apart from the process-wide pool of VirtualObjectView::acquire; it is the
// reference that pool is checked against.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace zel {

class BaseObject;
class VirtualObjectView;

class VirtualObjectViewListPool {
public:
    VirtualObjectViewListPool();
    ~VirtualObjectViewListPool();
    VirtualObjectViewListPool(const VirtualObjectViewListPool&) = delete;
    VirtualObjectViewListPool& operator=(const VirtualObjectViewListPool&) = delete;

    // As VirtualObjectView::acquire and release, on this pool's lists.
    std::shared_ptr<VirtualObjectView> acquire(const std::shared_ptr<BaseObject>& target, int32_t shape);
    void release(const std::shared_ptr<VirtualObjectView>& view);
    size_t pooledCount();
    size_t activeCount();

private:
    std::vector<std::shared_ptr<VirtualObjectView>> free_;
    std::vector<std::shared_ptr<VirtualObjectView>> active_;
    std::atomic<uint8_t> lock_{0};
};

}  // namespace zel
