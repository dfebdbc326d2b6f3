// Shared objects a worker thread lets go of, kept to be freed later on the thread that waits for
// the workers. glibc returns a freed block to the arena it came from and takes that arena's lock
// to do so: blocks made on the application thread and dropped by many workers at once all queue
// on the application thread's arena. While a DeferredReleaseScope is open on a thread,
// releaseLater parks the reference there instead of dropping it; the scope hands what it parked
// to its DeferredReleases in batches and when it ends, and those drop them on the thread that
// releases them: as they come while it waits (releaseUntilClosed), or all at once (release, or
// when destroyed). An object parked this way lives longer, never shorter, than it would have:
// whoever still holds it keeps it as before. The lists the references come in are emptied where
// they are released and handed back to the scopes for their next references (recycleLists), or,
// handed over without a lock, stay the parking thread's own and are emptied for it where they
// are released (handOverWithoutLock).
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace zel {

class DeferredReleases {
public:
    DeferredReleases() = default;
    ~DeferredReleases() { release(); }
    DeferredReleases(const DeferredReleases&) = delete;
    DeferredReleases& operator=(const DeferredReleases&) = delete;

    // Drops every reference handed over so far, on the calling thread.
    void release();
    // Drops the references handed over as they come, on the calling thread, until `scopes`
    // scopes opened on this collector have ended; then drops what is left.
    void releaseUntilClosed(size_t scopes);
    // Takes references a scope parked (any thread); `closing` when the scope ends with them.
    // Returns an empty list for the scope's next references: with handOverWithoutLock one this
    // thread handed over before and that has been released since, with its room, while there is
    // one; else with recycleLists one released before, with its room, while there is one; else a
    // list without room.
    std::vector<std::shared_ptr<const void>> take(std::vector<std::shared_ptr<const void>>&& parked,
                                                  bool closing);
    // References handed over and not yet released.
    size_t pending() const;

    // Set: a list whose references were released is kept, emptied, for take to hand back, and the
    // list of lists keeps its room too. A worker parking for the collector then neither allocates
    // a list for each scope nor has the releasing thread free a block of the worker's own heap
    // arena (whose lock the worker would meet again in its next allocation). Clear: every list
    // goes with its references (the former form, the reference of the tests). Set, take also
    // spins briefly for the lock before it waits for it. Set it before the collector is shared.
    bool recycleLists = true;
    // Set: take never waits. The list handed over goes onto a lock-free chain that the releasing
    // thread takes whole; the lists (and the links they travel in) belong to the thread that
    // parked them, which finds them emptied and takes them again for its next references, so
    // neither side waits for the other or frees a block of the other's heap. recycleLists is then
    // of no account. Clear: the locked hand-over above. Set it before the collector is shared.
    bool handOverWithoutLock = true;

    // Set: the lock-free chain's lists are dropped looking a few references ahead (their objects'
    // first lines asked for before their turn). Clear: each list cleared at once, the former form.
    // Either way every list's references drop in its order.
    bool lookAhead = true;

    // A parking thread's list on its way to a collector (see DeferredRelease.cpp).
    struct Link;

private:
    using List = std::vector<std::shared_ptr<const void>>;
    // The releasing side of the lock-free hand-over: drops the references of every list on the
    // chain, in the order they came, and gives the links back to their threads. It takes mutex_
    // only to take the chain (which excludes pending's walk of it): call it without mutex_ held.
    void releaseChain();
    // Drops the list's references front to back and empties it.
    void dropInOrder(List& list) const;
    List takeWithoutLock(List&& parked, bool closing);
    // Emptied lists kept at most for take to hand back.
    static constexpr size_t kKeptLists = 512;
    // Keeps what it can of the released `lists` (emptied) for take; the rest goes with `lists`.
    void keepEmptied(std::vector<List>& lists);

    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<List> lists_;
    size_t closed_ = 0;
    std::vector<List> emptied_;
    // The room of an earlier lists_, kept for the next one.
    std::vector<List> listsRoom_;
    // Lists handed over without the lock, the latest first.
    std::atomic<Link*> chain_{nullptr};
    std::atomic<size_t> closedWithoutLock_{0};
};

// While one lives on a thread, releaseLater on that thread parks references for `to`; a scope
// opened inside another leaves the outer one in charge.
class DeferredReleaseScope {
public:
    explicit DeferredReleaseScope(DeferredReleases& to);
    ~DeferredReleaseScope();
    DeferredReleaseScope(const DeferredReleaseScope&) = delete;
    DeferredReleaseScope& operator=(const DeferredReleaseScope&) = delete;

private:
    DeferredReleases* to_ = nullptr;
};

// Parks the reference in this thread's open scope, or drops it at once when none is open.
void releaseLater(std::shared_ptr<const void> object);

}  // namespace zel
