#include "foundation/DeferredRelease.h"

#include <chrono>

#include "foundation/SpinFirstLock.h"

namespace zel {

namespace {

// A scope hands its parked references over when this many have gathered, so that a collector
// waiting in releaseUntilClosed frees them while the workers go on.
constexpr size_t kBatch = 1024;

// Where a link is: its thread's to fill again, on a collector's chain, or on a chain after its
// thread has ended (the releasing thread then deletes it).
enum : int { kLinkFree = 0, kLinkHandedOver = 1, kLinkOrphaned = 2 };

// How long releaseUntilClosed sleeps at most between two looks at a chain nobody woke it for.
constexpr auto kChainPollInterval = std::chrono::microseconds(200);

// Links a thread keeps: past this, the free ones without room are deleted before a new one is made.
constexpr size_t kKeptLinks = 512;

}  // namespace

struct DeferredReleases::Link {
    List list;
    Link* next = nullptr;
    std::atomic<int> state{kLinkFree};
};

namespace {

struct Parking {
    DeferredReleases* to = nullptr;
    std::vector<std::shared_ptr<const void>> parked;
    // The links this thread hands its lists over in.
    std::vector<DeferredReleases::Link*> links;

    Parking() = default;
    Parking(const Parking&) = delete;
    Parking& operator=(const Parking&) = delete;
    ~Parking()
    {
        // A link still on a chain is left to the thread that releases it.
        for (DeferredReleases::Link* link : links) {
            int expected = kLinkHandedOver;
            if (!link->state.compare_exchange_strong(expected, kLinkOrphaned, std::memory_order_acq_rel,
                                                     std::memory_order_acquire))
                delete link;
        }
    }

    // A free link without room for `parked` to move into, made when there is none.
    DeferredReleases::Link* freeLink()
    {
        for (DeferredReleases::Link* link : links)
            if (link->state.load(std::memory_order_acquire) == kLinkFree && link->list.capacity() == 0)
                return link;
        if (links.size() >= kKeptLinks)
            std::erase_if(links, [](DeferredReleases::Link* link) {
                if (link->state.load(std::memory_order_acquire) != kLinkFree)
                    return false;
                delete link;
                return true;
            });
        links.reserve(links.size() + 1);
        links.push_back(new DeferredReleases::Link);
        return links.back();
    }
};

thread_local Parking parking;

}  // namespace

void DeferredReleases::dropInOrder(List& list) const
{
    if (!lookAhead) {
        list.clear();
        return;
    }
    // The objects were last touched on the threads that parked them: asking for the first lines
    // of those a few places on (and of the counts made in one block with them, just before) lets
    // their loads overlap the drops before them. The order of the drops stays the list's.
    constexpr size_t kAhead = 8;
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n)
            if (const auto* next = static_cast<const char*>(list[i + kAhead].get())) {
                __builtin_prefetch(next - 16);
                __builtin_prefetch(next + 48);
            }
        list[i].reset();
    }
    list.clear();
}

void DeferredReleases::releaseChain()
{
    Link* head = nullptr;
    {
        // Excludes pending's walk of the chain; the references drop outside the lock.
        std::lock_guard lock(mutex_);
        head = chain_.exchange(nullptr, std::memory_order_acquire);
    }
    // The chain holds the latest first: the lists are released in the order they came.
    Link* first = nullptr;
    while (head) {
        Link* next = head->next;
        head->next = first;
        first = head;
        head = next;
    }
    while (first) {
        Link* next = first->next;
        dropInOrder(first->list);  // the references drop here, on this thread
        // From here the link is its thread's again (or, its thread gone, this one's to delete).
        if (first->state.exchange(kLinkFree, std::memory_order_acq_rel) == kLinkOrphaned)
            delete first;
        first = next;
    }
}

DeferredReleases::List DeferredReleases::takeWithoutLock(List&& parked, bool closing)
{
    if (!parked.empty()) {
        Link* link = parking.freeLink();
        link->list = std::move(parked);
        link->state.store(kLinkHandedOver, std::memory_order_relaxed);
        link->next = chain_.load(std::memory_order_relaxed);
        while (!chain_.compare_exchange_weak(link->next, link, std::memory_order_release, std::memory_order_relaxed)) {
        }
    }
    List next;
    for (Link* link : parking.links)
        if (link->state.load(std::memory_order_acquire) == kLinkFree && link->list.capacity() != 0) {
            next.swap(link->list);
            break;
        }
    arrived_.notify_one();
    // The last touch of the collector: once its scopes are all counted closed it may go.
    if (closing)
        closedWithoutLock_.fetch_add(1, std::memory_order_release);
    return next;
}

void DeferredReleases::release()
{
    if (handOverWithoutLock) {
        releaseChain();
        return;
    }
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
    if (handOverWithoutLock) {
        for (;;) {
            // Read first: every list a scope handed over before it was counted closed is on the
            // chain by then.
            const bool allClosed = closedWithoutLock_.load(std::memory_order_acquire) >= scopes;
            releaseChain();
            if (allClosed)
                return;
            std::unique_lock lock(mutex_);
            // A hand-over does not take the lock to wake this thread, so a wake-up can come
            // between the look and the wait: the wait is short.
            arrived_.wait_for(lock, kChainPollInterval, [&] {
                return chain_.load(std::memory_order_acquire) != nullptr ||
                       closedWithoutLock_.load(std::memory_order_acquire) >= scopes;
            });
        }
    }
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
    if (handOverWithoutLock)
        return takeWithoutLock(std::move(parked), closing);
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
    for (const Link* link = chain_.load(std::memory_order_acquire); link; link = link->next)
        n += link->list.size();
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
