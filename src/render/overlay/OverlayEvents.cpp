/*
 * Stores handlers per sponsor in a maintainer and calls them when the sponsor fires a number. Each
 * sponsor's list is sorted by event number and guarded by the maintainer's mutex; dispatch() walks
 * a copy of the matching records. A sponsor reaches its maintainer through a weak or a plain link,
 * and firing without one does nothing.
 */
#include "render/overlay/OverlayEvents.h"

#include <algorithm>
#include <mutex>

namespace zel {

EventMaintainer::~EventMaintainer()
{
    std::lock_guard lock(mutex_);
    for (auto& [sponsor, list] : handlers_)
        retire(list);
    handlers_.clear();
}

void EventMaintainer::retire(HandlerList& list)
{
    // A dispatch may still hold copies of these records; clearing the flag makes it skip those it
    // has not reached yet.
    for (auto& h : list)
        h->live_.store(false, std::memory_order_release);
    list.clear();
}

void EventMaintainer::addHandler(EventSponor* sponsor, int type, GUIEvent* handler)
{
    if (!handler)
        return;
    std::shared_ptr<GUIEvent> owned(handler);
    // The number given at registration replaces the record's own, so the sort order and
    // findHandlers() agree on it.
    owned->type_ = type;
    std::lock_guard lock(mutex_);
    HandlerList& list = handlers_[sponsor];
    // Finds the first record whose number is not smaller. With numbers 1, 4, 7 in the list, a new
    // 4 lands between the 1 and the old 4.
    const auto at = std::lower_bound(list.begin(), list.end(), type,
                                     [](const std::shared_ptr<GUIEvent>& h, int t) { return h->type() < t; });
    list.insert(at, std::move(owned));
}

std::vector<std::shared_ptr<GUIEvent>> EventMaintainer::findHandlers(EventSponor* sponsor, int type) const
{
    HandlerList found;
    std::lock_guard lock(mutex_);
    // A lookup that creates no entry, so asking about an unknown sponsor does not make
    // hasSponsor() true.
    const auto it = handlers_.find(sponsor);
    if (it == handlers_.end())
        return found;
    for (const auto& h : it->second)
        if (h->type() == type)
            found.push_back(h);
    return found;
}

void EventMaintainer::dispatch(EventSponor* sponsor, int type)
{
    for (const auto& h : findHandlers(sponsor, type))
        if (h->live())
            h->invoke(sponsor);
}

void EventMaintainer::removeSponsor(EventSponor* sponsor)
{
    std::lock_guard lock(mutex_);
    const auto it = handlers_.find(sponsor);
    if (it == handlers_.end())
        return;
    retire(it->second);
    handlers_.erase(it);
}

void EventMaintainer::releaseSponsor(EventSponor* sponsor)
{
    std::lock_guard lock(mutex_);
    const auto it = handlers_.find(sponsor);
    if (it == handlers_.end())
        return;
    // Taken out of the map first: a handler that removes or adds registrations of this sponsor
    // works on a fresh entry, which is dropped below as well.
    HandlerList list = std::move(it->second);
    handlers_.erase(it);
    for (const auto& h : list)
        if (h->type() == kEventDestroyed && h->live())
            h->invoke(sponsor);
    retire(list);
    removeSponsor(sponsor);
}

bool EventMaintainer::hasSponsor(EventSponor* sponsor) const
{
    std::lock_guard lock(mutex_);
    return handlers_.count(sponsor) != 0;
}

// Derived destructors have already run here, so handlers of kEventDestroyed may not use the
// derived part of the sponsor they are given.
EventSponor::~EventSponor()
{
    std::shared_ptr<EventMaintainer> keep;
    if (EventMaintainer* m = maintainer(keep))
        m->releaseSponsor(this);
}

EventMaintainer* EventSponor::maintainer(std::shared_ptr<EventMaintainer>& keepAlive) const
{
    keepAlive = maintainerLink_.lock();
    if (keepAlive)
        return keepAlive.get();
    // The shared form of setMaintainer() leaves this pointer null, so once a weakly linked
    // maintainer has died the sponsor simply has none.
    return maintainerPtr_;
}

void EventSponor::unlinkFrom(EventMaintainer* next)
{
    std::shared_ptr<EventMaintainer> keep;
    EventMaintainer* old = maintainer(keep);
    // Relinking to the same maintainer, even by the other form, keeps the handlers registered
    // there.
    if (old && old != next)
        old->removeSponsor(this);
    maintainerLink_.reset();
    maintainerPtr_ = nullptr;
}

void EventSponor::setMaintainer(const std::shared_ptr<EventMaintainer>& maintainer)
{
    unlinkFrom(maintainer.get());
    maintainerLink_ = maintainer;
}

// Nothing tracks the lifetime behind a plain pointer: the maintainer must outlive the sponsor or
// be unlinked first.
void EventSponor::setMaintainer(EventMaintainer* maintainer)
{
    unlinkFrom(maintainer);
    maintainerPtr_ = maintainer;
}

void EventSponor::fireEvent(int type)
{
    std::shared_ptr<EventMaintainer> keep;
    if (EventMaintainer* m = maintainer(keep))
        m->dispatch(this, type);
}

void EventSponor::removeAllHandlers()
{
    std::shared_ptr<EventMaintainer> keep;
    if (EventMaintainer* m = maintainer(keep))
        m->removeSponsor(this);
}

}  // namespace zel
