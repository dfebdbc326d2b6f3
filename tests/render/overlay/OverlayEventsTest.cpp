// Overlay events: handler order, destruction notices, relinking, and handlers that change the
// registrations while they are being dispatched.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "render/overlay/OverlayEvents.h"

namespace {

using namespace zel;

// Handlers append to this list as they run, so comparing `calls` with an expected vector checks
// both which handlers ran and in what order.
struct Log {
    std::vector<std::string> calls;
    void add(const std::string& s) { calls.push_back(s); }
};

// The handler holds the log by reference and its name by copy. The log must therefore outlive
// every dispatch that can reach the handler, including the one a sponsor sets off when it is
// destroyed; the tests declare the log before the sponsor or reset the sponsor first.
GUIEvent* logging(Log& log, int type, std::string name)
{
    return makeEvent(type, [&log, name] { log.add(name); });
}

// A sponsor that was never linked must accept firing and clearing as no-ops and report a null
// maintainer.
TEST(OverlayEvents, FiringWithoutMaintainerDoesNothing)
{
    EventSponor s;
    s.fireEvent(kEventTextChanged);
    s.removeAllHandlers();
    std::shared_ptr<EventMaintainer> keep;
    EXPECT_EQ(s.maintainer(keep), nullptr);
}

TEST(OverlayEvents, HandlersOfOneNumberRunNewestFirstAndNumbersDoNotMix)
{
    EventMaintainer m;
    Log log;
    EventSponor s;
    s.setMaintainer(&m);
    m.addHandler(&s, kEventTextChanged, logging(log, kEventTextChanged, "4a"));
    m.addHandler(&s, kEventTextInserted, logging(log, kEventTextInserted, "5"));
    m.addHandler(&s, kEventEditStarted, logging(log, kEventEditStarted, "2"));
    // Registered last, with two other numbers in between, yet "4b" has to run before "4a".
    m.addHandler(&s, kEventTextChanged, logging(log, kEventTextChanged, "4b"));
    s.fireEvent(kEventTextChanged);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"4b", "4a"}));
    log.calls.clear();
    s.fireEvent(kEventTextInserted);
    // No handler has this number, so the log still holds only "5" from the line above.
    s.fireEvent(kEventMember);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"5"}));
    EXPECT_EQ(m.findHandlers(&s, kEventTextChanged).size(), 2u);
    EXPECT_TRUE(m.findHandlers(&s, kEventOptionPicked).empty());
}

TEST(OverlayEvents, HandlerGetsTheSponsorAndKeepsParameters)
{
    EventMaintainer m;
    EventSponor s;
    s.setMaintainer(&m);
    EventSponor* seen = nullptr;
    GUIEvent* h = makeEvent(kEventEditStarted, [&seen](EventSponor* who) { seen = who; });
    h->setParam("row", VORN::Any(3));
    // Setting a key again replaces its value: "row" goes from 3 to 4, and 4 is what is read back.
    // That read goes through the raw pointer after firing, so dispatch must leave the registered
    // event alive.
    h->setParam("row", VORN::Any(4));
    m.addHandler(&s, kEventEditStarted, h);
    s.fireEvent(kEventEditStarted);
    EXPECT_EQ(seen, &s);
    EXPECT_EQ(VORN::any_cast<int>(h->params.at("row")), 4);
}

TEST(OverlayEvents, DestroyingASponsorNotifiesOnceAndLeavesNoEntry)
{
    auto m = std::make_shared<EventMaintainer>();
    Log log;
    auto s = std::make_unique<EventSponor>();
    // After the reset this address serves only as a lookup key and is never dereferenced.
    EventSponor* raw = s.get();
    s->setMaintainer(m);
    m->addHandler(raw, kEventDestroyed, logging(log, kEventDestroyed, "gone"));
    m->addHandler(raw, kEventTextChanged, logging(log, kEventTextChanged, "4"));
    s.reset();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"gone"}));
    EXPECT_FALSE(m->hasSponsor(raw));
    // The sponsor is gone, so the maintainer is asked directly. The count staying at 1 shows that
    // "4" ran neither during destruction nor now.
    m->dispatch(raw, kEventTextChanged);
    EXPECT_EQ(log.calls.size(), 1u);
}

TEST(OverlayEvents, RemoveAllThenAddLeavesOnlyTheNewHandler)
{
    EventMaintainer m;
    Log log;
    EventSponor s;
    s.setMaintainer(&m);
    m.addHandler(&s, kEventOptionPicked, logging(log, kEventOptionPicked, "old"));
    // Clearing the handlers must not cut the link: the maintainer is not set again, yet the next
    // fire has to reach "new".
    s.removeAllHandlers();
    m.addHandler(&s, kEventOptionPicked, logging(log, kEventOptionPicked, "new"));
    s.fireEvent(kEventOptionPicked);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"new"}));
}

// A handler that clears all registrations of its sponsor while later handlers are still queued
// in the same dispatch: those are skipped, not called after being freed (ASan checks the rest).
TEST(OverlayEvents, HandlerRemovingHandlersDuringDispatchIsSafe)
{
    EventMaintainer m;
    Log log;
    EventSponor s;
    s.setMaintainer(&m);
    // Registered first, so under newest-first order it is still waiting when the other handler
    // clears the registrations.
    m.addHandler(&s, kEventTextChanged, logging(log, kEventTextChanged, "later"));
    m.addHandler(&s, kEventTextChanged, makeEvent(kEventTextChanged, [&](EventSponor* who) {
                     log.add("first");
                     who->removeAllHandlers();
                     // A handler added during a dispatch waits for the next one: the first fire
                     // logs only "first", the second only "added".
                     m.addHandler(who, kEventTextChanged, logging(log, kEventTextChanged, "added"));
                 }));
    s.fireEvent(kEventTextChanged);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"first"}));
    log.calls.clear();
    s.fireEvent(kEventTextChanged);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"added"}));
}

TEST(OverlayEvents, DestroyHandlerMayUnregisterWithoutHarm)
{
    EventMaintainer m;
    Log log;
    auto s = std::make_unique<EventSponor>();
    s->setMaintainer(&m);
    EventSponor* raw = s.get();
    m.addHandler(raw, kEventDestroyed, logging(log, kEventDestroyed, "second"));
    m.addHandler(raw, kEventDestroyed, makeEvent(kEventDestroyed, [&](EventSponor* who) {
                     log.add("first");
                     // Unlike clearing during an ordinary dispatch, removing the sponsor from its
                     // own destruction notice does not stop the notices still queued: "second"
                     // runs as well.
                     m.removeSponsor(who);
                     // This registers for a sponsor that is already being destroyed. The entry
                     // must not survive, or the maintainer would keep a key to a dead object.
                     m.addHandler(who, kEventTextChanged, logging(log, kEventTextChanged, "x"));
                 }));
    s.reset();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(m.hasSponsor(raw));
}

// Relinking by either form leaves the sponsor's handlers only at the new maintainer.
TEST(OverlayEvents, RelinkingAlwaysRemovesTheOldEntry)
{
    struct Case {
        const char* name;
        bool firstWeak, secondWeak;
    };
    for (const Case c : {Case{"weak to weak", true, true}, Case{"plain to plain", false, false},
                         Case{"weak to plain", true, false}, Case{"plain to weak", false, true}}) {
        SCOPED_TRACE(c.name);
        // Both maintainers are declared before the sponsor, so they outlive it; a plain link does
        // not keep its target alive.
        auto a = std::make_shared<EventMaintainer>();
        auto b = std::make_shared<EventMaintainer>();
        Log log;
        EventSponor s;
        // Passing the shared pointer picks the weak form, passing `get()` the plain one.
        auto link = [&s](const std::shared_ptr<EventMaintainer>& m, bool weak) {
            if (weak)
                s.setMaintainer(m);
            else
                s.setMaintainer(m.get());
        };
        link(a, c.firstWeak);
        a->addHandler(&s, kEventTextChanged, logging(log, kEventTextChanged, "a"));
        link(b, c.secondWeak);
        EXPECT_FALSE(a->hasSponsor(&s));
        b->addHandler(&s, kEventTextChanged, logging(log, kEventTextChanged, "b"));
        s.fireEvent(kEventTextChanged);
        EXPECT_EQ(log.calls, (std::vector<std::string>{"b"}));
        // Relinking to the same maintainer keeps the entry.
        link(b, c.secondWeak);
        EXPECT_TRUE(b->hasSponsor(&s));
        // Linking to null detaches the sponsor and drops its entry at the old maintainer too.
        s.setMaintainer(static_cast<EventMaintainer*>(nullptr));
        EXPECT_FALSE(b->hasSponsor(&s));
    }
}

TEST(OverlayEvents, ExpiredWeakMaintainerIsIgnored)
{
    EventSponor s;
    {
        auto m = std::make_shared<EventMaintainer>();
        s.setMaintainer(m);
        // The link does not own the maintainer, which dies at the end of this block while the
        // sponsor lives on. Running the handler after that would fail the test.
        m->addHandler(&s, kEventTextChanged, makeEvent(kEventTextChanged, [] { FAIL(); }));
    }
    s.fireEvent(kEventTextChanged);
    std::shared_ptr<EventMaintainer> keep;
    EXPECT_EQ(s.maintainer(keep), nullptr);
}

}  // namespace
