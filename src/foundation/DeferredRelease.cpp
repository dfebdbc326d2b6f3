#include "foundation/DeferredRelease.h"

#include "foundation/SpinFirstLock.h"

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
    std::vector<List> lists;
    {
        std::lock_guard lock(mutex_);
        lists.swap(lists_);
        if (recycleLists)
            lists_.swap(listsRoom_);
    }
    if (!recycleLists)
        return;  // the references drop here, on this thread, as `lists` goes
    for (List& list : lists)
        list.clear();  // the references drop here, on this thread
    keepEmptied(lists);
}

void DeferredReleases::keepEmptied(std::vector<List>& lists)
{
    {
        std::lock_guard lock(mutex_);
        if (emptied_.capacity() < kKeptLists)
            emptied_.reserve(kKeptLists);
        for (List& list : lists) {
            if (emptied_.size() >= kKeptLists)
                break;
            if (list.capacity() != 0)
                emptied_.push_back(std::move(list));
        }
    }
    // What was not kept goes here, outside the lock: a list made on a worker is given back to the
    // worker's heap arena, whose lock this may wait for.
    for (List& list : lists)
        List().swap(list);
    std::lock_guard lock(mutex_);
    if (listsRoom_.capacity() < lists.capacity()) {
        lists.clear();
        lists.swap(listsRoom_);
    }
}

void DeferredReleases::releaseUntilClosed(size_t scopes)
{
    for (;;) {
        std::vector<List> lists;
        {
            std::unique_lock lock(mutex_);
            arrived_.wait(lock, [&] { return !lists_.empty() || closed_ >= scopes; });
            if (lists_.empty())
                return;
            lists.swap(lists_);
            if (recycleLists)
                lists_.swap(listsRoom_);
        }
        if (recycleLists) {
            for (List& list : lists)
                list.clear();
            keepEmptied(lists);
        }
    }
}

std::vector<std::shared_ptr<const void>> DeferredReleases::take(std::vector<std::shared_ptr<const void>>&& parked,
                                                                bool closing)
{
    List next;
    {
        if (recycleLists)
            lockSpinningFirst(mutex_);
        else
            mutex_.lock();
        std::lock_guard lock(mutex_, std::adopt_lock);
        if (!parked.empty())
            lists_.push_back(std::move(parked));
        if (closing)
            ++closed_;
        if (!emptied_.empty()) {
            next.swap(emptied_.back());
            emptied_.pop_back();
        }
    }
    arrived_.notify_one();
    return next;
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
        // The list handed back takes this thread's next references.
        parking.parked = to_->take(std::move(parked), true);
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
        parking.parked = parking.to->take(std::move(batch), false);
    }
}

}  // namespace zel
