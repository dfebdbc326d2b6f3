// Numbered events of overlay elements. A sponsor fires events, the maintainer it is linked to
// keeps each sponsor's handlers and calls them synchronously, on the firing thread.
//
// Handler records are shared: a dispatch holds its own references, so a handler may remove any
// handlers (its own included) while it runs; records removed during a dispatch are skipped and
// freed once the dispatch lets go of them.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "vorn/core/Any.h"
#include "vorn/core/LightweightMutex.h"
#include "vorn/core/Vector3.h"

namespace zel {

class EventSponor;

// Event numbers fired by the overlay.
enum OverlayEventType : int {
    kEventDestroyed = 1,       // the sponsor is going away
    kEventEditStarted = 2,
    kEventEditCommitted = 3,   // editing ended by commit after the text changed
    kEventTextChanged = 4,
    kEventTextInserted = 5,    // after kEventTextChanged
    kEventTextDeleted = 6,     // after kEventTextChanged
    kEventOptionPicked = 7,    // an option of the drop list was picked
    kEventMember = 8,          // registered by members; the overlay never fires it
};

class GUIEvent {
public:
    explicit GUIEvent(int type) : type_(type) {}
    virtual ~GUIEvent() = default;
    GUIEvent(const GUIEvent&) = delete;
    GUIEvent& operator=(const GUIEvent&) = delete;

    virtual void invoke(EventSponor* sponsor) = 0;
    virtual void setParam(const std::string& name, const VORN::Any& value) { params[name] = value; }

    int type() const { return type_; }
    // False once the record was removed from its maintainer.
    bool live() const { return live_.load(std::memory_order_acquire); }

    std::map<std::string, VORN::Any> params;

private:
    friend class EventMaintainer;
    int type_;
    std::atomic<bool> live_{true};
};

// A handler that calls a bound callable, with the sponsor when it takes one, else with nothing.
template <typename F>
class Event_BoundCallable : public GUIEvent {
public:
    Event_BoundCallable(int type, F callable) : GUIEvent(type), callable_(std::move(callable)) {}

    void invoke(EventSponor* sponsor) override
    {
        if constexpr (std::is_invocable_v<F&, EventSponor*>)
            callable_(sponsor);
        else
            callable_();
    }

private:
    F callable_;
};

// A handler of a dimension's value change: calls the bound callable with the change of length
// ("len", float), the displacement of the moved end ("dir", Vector3) and the firing sponsor.
template <typename F>
class Event_DimChanged : public GUIEvent {
public:
    Event_DimChanged(int type, F callable) : GUIEvent(type), callable_(std::move(callable)) {}

    void invoke(EventSponor* sponsor) override
    {
        float len = 0;
        VORN::Vector3 dir = VORN::Vector3::ZERO;
        if (auto it = params.find("len"); it != params.end())
            if (const float* v = it->second.template get<float>()) len = *v;
        if (auto it = params.find("dir"); it != params.end())
            if (const VORN::Vector3* v = it->second.template get<VORN::Vector3>()) dir = *v;
        callable_(len, dir, sponsor);
    }

private:
    F callable_;
};

template <typename F>
GUIEvent* makeDimChangedEvent(int type, F callable)
{
    return new Event_DimChanged<std::decay_t<F>>(type, std::move(callable));
}

template <typename F>
GUIEvent* makeEvent(int type, F callable)
{
    return new Event_BoundCallable<std::decay_t<F>>(type, std::move(callable));
}

class EventMaintainer {
public:
    EventMaintainer() = default;
    virtual ~EventMaintainer();
    EventMaintainer(const EventMaintainer&) = delete;
    EventMaintainer& operator=(const EventMaintainer&) = delete;

    // Takes ownership. The handler goes before the sponsor's handlers of the same number, so
    // handlers of one number run newest first.
    void addHandler(EventSponor* sponsor, int type, GUIEvent* handler);
    std::vector<std::shared_ptr<GUIEvent>> findHandlers(EventSponor* sponsor, int type) const;
    // Calls the sponsor's handlers of the number outside the lock, skipping those removed
    // meanwhile.
    void dispatch(EventSponor* sponsor, int type);
    void removeSponsor(EventSponor* sponsor);
    // Calls the sponsor's number-1 handlers, then forgets all its handlers.
    void releaseSponsor(EventSponor* sponsor);
    bool hasSponsor(EventSponor* sponsor) const;

private:
    using HandlerList = std::vector<std::shared_ptr<GUIEvent>>;
    static void retire(HandlerList& list);

    std::map<EventSponor*, HandlerList> handlers_;
    mutable VORN::LightweightMutex mutex_;
};

class EventSponor {
public:
    EventSponor() = default;
    virtual ~EventSponor();
    EventSponor(const EventSponor&) = delete;
    EventSponor& operator=(const EventSponor&) = delete;

    // Linking to a maintainer by either form always removes this sponsor's entry at the one it
    // was linked to before (unless it is the same maintainer).
    void setMaintainer(const std::shared_ptr<EventMaintainer>& maintainer);
    void setMaintainer(EventMaintainer* maintainer);
    void fireEvent(int type);
    void removeAllHandlers();
    // The maintainer in use: the weak link when alive, else the plain pointer. The strong
    // reference (null for a plain link) keeps a weakly linked maintainer alive while in use.
    EventMaintainer* maintainer(std::shared_ptr<EventMaintainer>& keepAlive) const;

private:
    void unlinkFrom(EventMaintainer* next);

    std::weak_ptr<EventMaintainer> maintainerLink_;
    EventMaintainer* maintainerPtr_ = nullptr;
};

}  // namespace zel
