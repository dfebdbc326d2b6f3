#include "foundation/DeferredRelease.h"

namespace zel {

namespace {

// A scope hands its parked references over when this many have gathered, so that a collector
// waiting in releaseUntilClosed frees them while the workers go on.
constexpr size_t kBatch = 1024;

struct Parking {
    DeferredReleases* to = nullptr;
    std::vector<std::shared_ptr<const void>> parked;
};

thread_local Parking parking;

}  // namespace

void DeferredReleases::release()
{
    std::vector<std::vector<std::shared_ptr<const void>>> lists;
    {
        std::lock_guard lock(mutex_);
        lists.swap(lists_);
    }
    // The references drop here, on this thread, as `lists` goes.
}

void DeferredReleases::releaseUntilClosed(size_t scopes)
{
    for (;;) {
        std::vector<std::vector<std::shared_ptr<const void>>> lists;
        {
            std::unique_lock lock(mutex_);
            arrived_.wait(lock, [&] { return !lists_.empty() || closed_ >= scopes; });
            if (lists_.empty())
                return;
            lists.swap(lists_);
        }
    }
}

void DeferredReleases::take(std::vector<std::shared_ptr<const void>>&& parked, bool closing)
{
    {
        std::lock_guard lock(mutex_);
        if (!parked.empty())
            lists_.push_back(std::move(parked));
        if (closing)
            ++closed_;
    }
    arrived_.notify_one();
}

size_t DeferredReleases::pending() const
{
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const auto& list : lists_)
        n += list.size();
    return n;
}

DeferredReleaseScope::DeferredReleaseScope(DeferredReleases& to)
{
    if (!parking.to) {
        to_ = &to;
        parking.to = &to;
    }
}

DeferredReleaseScope::~DeferredReleaseScope()
{
    if (!to_)
        return;
    parking.to = nullptr;
    std::vector<std::shared_ptr<const void>> parked = std::move(parking.parked);
    parking.parked.clear();
    try {
        to_->take(std::move(parked), true);
    } catch (...) {
        // No room to hand them over: they drop here instead.
    }
}

void releaseLater(std::shared_ptr<const void> object)
{
    if (!object || !parking.to)
        return;
    parking.parked.push_back(std::move(object));
    if (parking.parked.size() >= kBatch) {
        std::vector<std::shared_ptr<const void>> batch = std::move(parking.parked);
        parking.parked.clear();
        parking.to->take(std::move(batch), false);
    }
}

}  // namespace zel
