// The undo stack and the record templates: one table of scripts with the expected list
// length, cursor, change counter and listener calls after every step.
#include <functional>
#include <sstream>

#include "ModelTestSupport.h"
#include "model/ObjectRecordText.h"
#include "model/UndoRecords.h"
#include "model/UndoStack.h"

using namespace zel;

namespace {

// A record that logs its applications and its destruction.
struct Logged : UndoBase {
    Logged(std::string n, std::vector<std::string>* l, bool isOpen = false) : name(std::move(n)), log(l)
    {
        open = isOpen ? 1 : 0;
    }
    // The destructor writes to the log as well, so a step shows which records the stack deleted.
    // The vector must therefore outlive each record.
    ~Logged() override { log->push_back("~" + name); }
    void apply(bool undo) override
    {
        applyChildren(undo);  // children first in both directions, then itself
        log->push_back((undo ? "u" : "r") + name);
    }
    std::string name;
    std::vector<std::string>* log;
};

struct Listener : undoListener {
    void onUndoApplied(UndoBase*) override { ++applied; }
    void onUndoListChanged() override { ++changed; }
    int applied = 0;
    int changed = 0;
};

// One operation and the state expected after it. The listener totals run on over the whole script,
// while the log holds the entries of this step alone. The counter goes up by one with an accepted
// push or a redo and down by one with an undo; records that are cut, cleared, popped or moved
// leave it as it is.
struct Step {
    std::string op;  // push NAME, pushopen NAME, undo, redo, commit, pop, clear, clear2, move2, second, main, fill N
    size_t length;
    size_t cursor;
    int counter;
    int applied;  // listener totals after the step
    int changed;
    std::string log;  // what the step logged, comma separated
};

struct Script {
    const char* name;
    std::vector<Step> steps;
};

std::string joined(const std::vector<std::string>& v)
{
    std::string s;
    for (const auto& x : v)
        s += (s.empty() ? "" : ",") + x;
    return s;
}

class UndoStackTest : public modeltest::SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        stack = std::make_unique<UndoStack>();
        stack->listener = &listener;
    }
    void TearDown() override
    {
        // Members die in reverse order, which would take the log and the listener before the
        // stack. Resetting here lets the records write their last entries while both still exist.
        stack.reset();
        SceneFixture::TearDown();
    }
    std::unique_ptr<UndoStack> stack;
    Listener listener;
    std::vector<std::string> log;
};

// A record that is still open blocks the stack: a later push is refused and its record deleted at
// once, and undo does nothing until commitOpenRecords closes the open one. popOpenRecords deletes
// open records from the top without applying them.
TEST_F(UndoStackTest, Scripts)
{
    // In the tail case the cursor is at 1 after two undos of a, b, c; pushing d deletes b and c,
    // leaving a and d, and the counter goes 3, 2, 1, 2. In the move case s3 is undone, so it is
    // deleted along with b, the undone record of the main list, and s1 and s2 follow a. With 999
    // records on the main list and two moved, 1001 is one over the limit of 1000, and r0 goes. An
    // undo or redo with nothing left to apply calls no listener.
    const Script scripts[] = {
        {"push undo redo",
         {{"push a", 1, 1, 1, 0, 1, ""},
          {"push b", 2, 2, 2, 0, 2, ""},
          {"undo", 2, 1, 1, 1, 3, "ub"},
          {"undo", 2, 0, 0, 2, 4, "ua"},
          {"undo", 2, 0, 0, 2, 4, ""},
          {"redo", 2, 1, 1, 3, 5, "ra"},
          {"redo", 2, 2, 2, 4, 6, "rb"},
          {"redo", 2, 2, 2, 4, 6, ""}}},
        {"push cuts the redo tail",
         {{"push a", 1, 1, 1, 0, 1, ""},
          {"push b", 2, 2, 2, 0, 2, ""},
          {"push c", 3, 3, 3, 0, 3, ""},
          {"undo", 3, 2, 2, 1, 4, "uc"},
          {"undo", 3, 1, 1, 2, 5, "ub"},
          {"push d", 2, 2, 2, 2, 6, "~b,~c"}}},
        {"open record blocks and is committed",
         {{"push a", 1, 1, 1, 0, 1, ""},
          {"pushopen o", 2, 2, 2, 0, 2, ""},
          {"push x", 2, 2, 2, 0, 2, "~x"},
          {"undo", 2, 2, 2, 0, 2, ""},
          {"commit", 2, 2, 2, 0, 2, ""},
          {"undo", 2, 1, 1, 1, 3, "uo"},
          {"redo", 2, 2, 2, 2, 4, "ro"}}},
        {"open records are popped unapplied",
         {{"push a", 1, 1, 1, 0, 1, ""},
          {"pushopen o1", 2, 2, 2, 0, 2, ""},
          {"pop", 1, 1, 2, 0, 3, "~o1"},
          {"pop", 1, 1, 2, 0, 3, ""},
          {"undo", 1, 0, 1, 1, 4, "ua"}}},
        {"a group undoes its children last to first",
         {{"group g k1 k2", 1, 1, 1, 0, 1, ""},
          {"undo", 1, 0, 0, 1, 2, "uk2,uk1,ug"},
          {"redo", 1, 1, 1, 2, 3, "rk1,rk2,rg"}}},
        {"clear keeps the counter; second list apart",
         {{"push a", 1, 1, 1, 0, 1, ""},
          {"second", 0, 0, 1, 0, 2, ""},
          {"push s", 1, 1, 2, 0, 3, ""},
          {"clear", 1, 1, 2, 0, 4, "~a"},
          {"undo", 1, 0, 1, 1, 5, "us"},
          {"clear2", 0, 0, 1, 1, 6, "~s"},
          {"main", 0, 0, 1, 1, 7, ""}}},
        {"the second list's done records move onto the main list",
         {{"push a", 1, 1, 1, 0, 1, ""},
          {"push b", 2, 2, 2, 0, 2, ""},
          {"undo", 2, 1, 1, 1, 3, "ub"},
          {"second", 0, 0, 1, 1, 4, ""},
          {"push s1", 1, 1, 2, 1, 5, ""},
          {"push s2", 2, 2, 3, 1, 6, ""},
          {"push s3", 3, 3, 4, 1, 7, ""},
          {"undo", 3, 2, 3, 2, 8, "us3"},
          {"move2", 0, 0, 3, 2, 9, "~s3,~b"},
          {"main", 3, 3, 3, 2, 10, ""},
          {"undo", 3, 2, 2, 3, 11, "us2"},
          {"undo", 3, 1, 1, 4, 12, "us1"},
          {"undo", 3, 0, 0, 5, 13, "ua"}}},
        {"moving an empty second list keeps the main redo tail",
         {{"push a", 1, 1, 1, 0, 1, ""},
          {"undo", 1, 0, 0, 1, 2, "ua"},
          {"second", 0, 0, 0, 1, 3, ""},
          {"move2", 0, 0, 0, 1, 4, ""},
          {"main", 1, 0, 0, 1, 5, ""},
          {"redo", 1, 1, 1, 2, 6, "ra"}}},
        {"moved records beyond the limit drop the oldest",
         {{"fill 999", 999, 999, 999, 0, 999, ""},
          {"second", 0, 0, 999, 0, 1000, ""},
          {"push x", 1, 1, 1000, 0, 1001, ""},
          {"push y", 2, 2, 1001, 0, 1002, ""},
          {"move2", 0, 0, 1001, 0, 1003, "~r0"},
          {"main", 1000, 1000, 1001, 0, 1004, ""},
          {"undo", 1000, 999, 1000, 1, 1005, "uy"}}},
        {"the 1001st push drops the oldest",
         {{"fill 1000", 1000, 1000, 1000, 0, 1000, ""},
          {"push last", 1000, 1000, 1001, 0, 1001, "~r0"},
          {"undo", 1000, 999, 1000, 1, 1002, "ulast"}}},
    };
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        // The old stack goes before the new one is built, so the two never exist at the same time.
        // What its records log while dying is wiped by the clear at the first step.
        stack.reset();
        stack = std::make_unique<UndoStack>();
        stack->listener = &listener;
        listener = Listener();
        for (const Step& step : script.steps) {
            SCOPED_TRACE(step.op);
            log.clear();
            std::istringstream words(step.op);
            std::string op, name;
            words >> op >> name;
            if (op == "push")
                stack->push(new Logged(name, &log));
            else if (op == "pushopen")
                stack->push(new Logged(name, &log, true));
            else if (op == "group") {
                // The first call finds the slot empty and makes g the group; the later ones add k1
                // and k2 as its children. Only the head is pushed, and the children go with it. On
                // undo applyChildren runs k2, then k1, and g comes last.
                UndoBase* group = nullptr;
                UndoBase::group(group, new Logged(name, &log));
                for (std::string child; words >> child;)
                    UndoBase::group(group, new Logged(child, &log));
                stack->push(group);
            } else if (op == "fill") {
                for (int i = 0; i < std::stoi(name); ++i)
                    stack->push(new Logged("r" + std::to_string(i), &log));
            } else if (op == "undo")
                stack->undo();
            else if (op == "redo")
                stack->redo();
            else if (op == "commit")
                stack->commitOpenRecords();
            else if (op == "pop")
                stack->popOpenRecords();
            else if (op == "clear")
                stack->clear();
            else if (op == "clear2")
                stack->clearSecondList();
            else if (op == "move2")
                stack->moveSecondListToMain();
            else if (op == "second")
                stack->useSecondList();
            else if (op == "main")
                stack->useMainList();
            EXPECT_EQ(stack->activeRecords().size(), step.length);
            EXPECT_EQ(stack->cursorIndex(), step.cursor);
            EXPECT_EQ(stack->changeCounter, step.counter);
            EXPECT_EQ(listener.applied, step.applied);
            EXPECT_EQ(listener.changed, step.changed);
            EXPECT_EQ(joined(log), step.log);
        }
    }
}

TEST_F(UndoStackTest, OwnedRecordsCannotJoinAGroup)
{
    auto* pushed = new Logged("p", &log);
    // From here the stack owns the record, so a group must refuse it; with two owners it could be
    // deleted twice.
    stack->push(pushed);
    Logged parent("q", &log);
    try {
        parent.addChild(pushed);
        FAIL();
    } catch (const InvalidStateException& e) {
        EXPECT_STREQ(e.what(), "This child undo have already at main undo list or have parent");
        EXPECT_STREQ(e.source(), "UndoBase::addChild");
    }
    EXPECT_TRUE(parent.children.empty());
    Logged stranger("s", &log);
    parent.removeChild(&stranger);  // not a child: nothing happens
    UndoBase* slot = nullptr;
    UndoBase::group(slot, nullptr);
    EXPECT_EQ(slot, nullptr);
}

// A dialog whose second list takes only its own records: what others push while it is open stays
// on the main list and survives the dialog's close; undo acts on the dialog's records.
TEST_F(UndoStackTest, SecondListForOwnRecordsLeavesOthersOnTheMainList)
{
    stack->push(new Logged("before", &log));
    // With true, a push goes to the second list just while a SecondListRecords object is alive.
    stack->useSecondList(true);
    {
        UndoStack::SecondListRecords own(stack.get());
        stack->push(new Logged("point", &log));
    }
    // The guard's scope has ended, so this one goes to the main list although the second is in
    // use.
    stack->push(new Logged("command", &log));
    EXPECT_EQ(stack->activeRecords().size(), 1u) << "the dialog's list holds its own record only";
    stack->undo();
    EXPECT_EQ(joined(log), "upoint");
    stack->clearSecondList();
    stack->useMainList();
    EXPECT_EQ(stack->activeRecords().size(), 2u);
    log.clear();
    stack->undo();
    EXPECT_EQ(joined(log), "ucommand");

    // Opened plainly, every record goes to the second list, as before.
    stack->useSecondList();
    stack->push(new Logged("other", &log));
    EXPECT_EQ(stack->activeRecords().size(), 1u);
    stack->useMainList();
}

TEST_F(UndoStackTest, BusyStackNeitherUndoesNorRedoes)
{
    stack->push(new Logged("a", &log));
    stack->busy = true;
    stack->undo();
    EXPECT_EQ(stack->cursorIndex(), 1u);
    stack->busy = false;
    // Undone with the stack free, so that there is something to redo; otherwise the check on redo
    // would pass without testing the flag.
    stack->undo();
    stack->busy = true;
    stack->redo();
    EXPECT_EQ(stack->cursorIndex(), 0u);
}

TEST_F(UndoStackTest, UndoingPastTheSaveCountsAsUnchanged)
{
    stack->push(new Logged("a", &log));
    stack->push(new Logged("b", &log));
    stack->markSaved();
    EXPECT_FALSE(stack->hasUnsavedChanges());
    // The counter drops to 1 with the save at 2. Changes count as unsaved when the counter is
    // above the saved one, so this reports none.
    stack->undo();
    EXPECT_LT(stack->changeCounter, stack->savedCounter);
    EXPECT_FALSE(stack->hasUnsavedChanges());
    stack->redo();
    stack->redo();
    EXPECT_FALSE(stack->hasUnsavedChanges());
    stack->push(new Logged("c", &log));
    EXPECT_TRUE(stack->hasUnsavedChanges());
}

// An edit without a record is a change the close question sees, and the lists stay as they were.
TEST_F(UndoStackTest, ChangeMarkCountsWithoutRecording)
{
    stack->push(new Logged("a", &log));
    stack->markSaved();
    const int changedBefore = listener.changed;
    stack->markChanged();
    EXPECT_TRUE(stack->hasUnsavedChanges());
    EXPECT_EQ(stack->activeRecords().size(), 1u);
    EXPECT_EQ(stack->cursorIndex(), 1u);
    EXPECT_EQ(listener.changed, changedBefore + 1);
    stack->markSaved();
    EXPECT_FALSE(stack->hasUnsavedChanges());
}

// A getter or setter that throws leaves the cursor where it was, so the history never runs
// ahead of or behind the model; the failure is reported on the console.
TEST_F(UndoStackTest, ThrowingRecordsLeaveTheCursorWhereItWas)
{
    bool failGet = false, failSet = false;
    int value = 1;
    // create calls the getter at once and stores 1, so the record has to be made before the edit.
    // The last argument pushes it on the stack.
    auto* record = ModifyUndo2<int>::create(
        [&] {
            if (failGet)
                throw std::runtime_error("getter failed");
            return value;
        },
        [&](const int& v) {
            if (failSet)
                throw std::runtime_error("setter failed");
            value = v;
        },
        0, nullptr, true);
    ASSERT_NE(record, nullptr);
    value = 2;  // the edit
    failSet = true;
    // Undo reads the current value, then calls the setter; the throw is caught inside, and cursor,
    // counter and listener stay untouched.
    stack->undo();
    EXPECT_EQ(stack->cursorIndex(), 1u);
    EXPECT_EQ(stack->changeCounter, 1);
    EXPECT_EQ(listener.applied, 0);
    EXPECT_EQ(value, 2);
    failSet = false;
    // The same record still works: the failed try did not replace the stored 1 with the current 2.
    stack->undo();
    EXPECT_EQ(value, 1);
    EXPECT_EQ(stack->cursorIndex(), 0u);
    failGet = true;
    stack->redo();
    EXPECT_EQ(stack->cursorIndex(), 0u);
    EXPECT_EQ(stack->changeCounter, 0);
    failGet = false;
    stack->redo();
    EXPECT_EQ(value, 2);
    EXPECT_EQ(stack->cursorIndex(), 1u);
}

TEST_F(UndoStackTest, ModifyRecordStoresTheGettersValueNotTheSeed)
{
    int value = 5;
    // The seed 99 never shows up, because the getter's value takes its place on creation. make
    // does not push, so the test owns the record and deletes it.
    auto* record = ModifyUndo2<int>::make([&] { return value; }, [&](const int& v) { value = v; }, 99);
    EXPECT_EQ(record->storedValue(), 5);
    value = 6;
    // Applying swaps the stored and the current value: 5 goes into value and 6 into the record.
    // Redo is the same swap the other way.
    record->apply(true);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(record->storedValue(), 6);
    record->apply(false);
    EXPECT_EQ(value, 6);
    delete record;
}

TEST_F(UndoStackTest, OpenTopRefusesCreatorsThatPush)
{
    stack->push(new Logged("o", &log, true));
    int value = 0;
    // An open record on top blocks the push, so a creator told to push gives back null and callers
    // have to check for it.
    EXPECT_EQ(ModifyUndo2<int>::create([&] { return value; }, [&](const int& v) { value = v; }, 0, nullptr, true),
              nullptr);
    auto* kept = ModifyUndo2<int>::create([&] { return value; }, [&](const int& v) { value = v; }, 0, nullptr, false);
    ASSERT_NE(kept, nullptr);
    delete kept;
    EXPECT_EQ(FillValueUndo2::create([] {}, true), nullptr);
}

TEST_F(UndoStackTest, CallRecordRunsAfterItsChildrenBothWays)
{
    std::vector<std::string> order;
    int a = 0, b = 0;
    UndoBase* group = nullptr;
    // This record becomes the head of the group and is already on the stack; that is allowed for a
    // head, while addChild refuses such a record as a child. The value records below come from
    // make, which does not push.
    UndoBase::group(group, FillValueUndo2::create([&] { order.push_back("regenerate"); }, true));
    ASSERT_NE(group, nullptr);
    UndoBase::group(group, ModifyUndo2<int>::make([&] { order.push_back("get a"); return a; },
                                                  [&](const int& v) { order.push_back("set a"); a = v; }, 0));
    UndoBase::group(group, ModifyUndo2<int>::make([&] { order.push_back("get b"); return b; },
                                                  [&](const int& v) { order.push_back("set b"); b = v; }, 0));
    a = b = 1;
    order.clear();
    stack->undo();
    // Each value record reads before it writes. The head runs after its children both ways, so the
    // regenerate call finds a and b already set.
    EXPECT_EQ(order, (std::vector<std::string>{"get b", "set b", "get a", "set a", "regenerate"}));
    EXPECT_EQ(a + b, 0);
    order.clear();
    stack->redo();
    EXPECT_EQ(order, (std::vector<std::string>{"get a", "set a", "get b", "set b", "regenerate"}));
    EXPECT_EQ(a + b, 2);
}

TEST_F(UndoStackTest, StateTextRecordRestoresAnObjectItKeepsAlive)
{
    auto o = modeltest::probe();
    o->name = "before";
    const std::string beforeState = saveObjectToString(*o);
    std::weak_ptr<BaseObject> watch = o;
    // The getter captures the shared pointer by value and so keeps the object alive; the setter's
    // raw pointer relies on that. Capturing it raw in both would leave the record pointing at a
    // deleted object after o.reset().
    auto* record = ModifyUndo2<std::string>::create(
        [o] { return saveObjectToString(*o); }, [p = o.get()](const std::string& t) { loadObjectFromString(*p, t); },
        "seed", nullptr, true);
    ASSERT_NE(record, nullptr);
    o->name = "after";
    const std::string afterState = saveObjectToString(*o);
    o.reset();
    ASSERT_FALSE(watch.expired());  // held by the record
    stack->undo();
    EXPECT_EQ(watch.lock()->name, "before");
    stack->redo();
    EXPECT_EQ(watch.lock()->name, "after");
    EXPECT_EQ(saveObjectToString(*watch.lock()), afterState);
    // After undo and redo the two swaps cancel out: the record again holds the old text, ready for
    // the next undo, and the seed is gone.
    EXPECT_EQ(record->storedValue(), beforeState);
}

}  // namespace
