// The two record templates through which edits are recorded: ModifyUndo2 remembers one value
// of an object through a bound getter and setter (applying swaps it with the object's current
// value, so one record serves undo and redo); FillValueUndo2 runs one bound call after its
// children in both directions (as a rule the target's regenerate member).
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "model/UndoBase.h"
#include "model/UndoStack.h"

namespace zel {

// Pushes the record when asked; null when the stack refused it (it is destroyed then).
template <class R>
R* pushIfAsked(R* record, bool push)
{
    if (!push)
        return record;
    UndoStack* stack = UndoStack::getSingletonPtr();
    if (!stack) {
        delete record;
        return nullptr;
    }
    return stack->push(record) ? record : nullptr;
}

template <class T>
class ModifyUndo2 : public UndoBase {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;

    // The stored value is the getter's value now; the initial value only seeds the member.
    // The reserved argument is not used.
    static ModifyUndo2* create(Getter getter, Setter setter, T initial, void* /*reserved*/, bool push)
    {
        return pushIfAsked(make(std::move(getter), std::move(setter), std::move(initial)), push);
    }
    static ModifyUndo2* make(Getter getter, Setter setter, T initial)
    {
        auto* record = new ModifyUndo2(std::move(getter), std::move(setter), std::move(initial));
        record->kind = 0;
        record->value = record->getter();
        record->open = 0;
        return record;
    }
    // Bound to members of a shared target: the getter's holder keeps it alive.
    template <class C, class G, class S>
    static ModifyUndo2* create(const std::shared_ptr<C>& target, G getterMember, S setterMember, bool push)
    {
        C* plain = target.get();
        return create([target, getterMember] { return T(((*target).*getterMember)()); },
                      [plain, setterMember](const T& v) { (plain->*setterMember)(v); }, T(), nullptr, push);
    }

    void apply(bool undo) override
    {
        if (undo)
            applyChildren(true);
        T current = getter();
        setter(value);
        value = std::move(current);
        if (!undo)
            applyChildren(false);
    }

    const T& storedValue() const { return value; }

private:
    ModifyUndo2(Getter g, Setter s, T initial) : getter(std::move(g)), setter(std::move(s)), value(std::move(initial)) {}

    Getter getter;
    Setter setter;
    T value;
};

class FillValueUndo2 : public UndoBase {
public:
    using Call = std::function<void()>;

    static FillValueUndo2* createWithValue(Call call, bool open, bool push)
    {
        auto* record = new FillValueUndo2(std::move(call));
        record->kind = 2;
        record->open = open ? 1 : 0;
        return pushIfAsked(record, push);
    }
    static FillValueUndo2* create(Call call, bool push) { return createWithValue(std::move(call), false, push); }
    static FillValueUndo2* createForBeam(Call call, bool push) { return createWithValue(std::move(call), false, push); }
    // A member without arguments of a shared target (kept alive by the record).
    template <class C, class M>
    static FillValueUndo2* create(const std::shared_ptr<C>& target, M member, bool push)
    {
        return create([target, member] { ((*target).*member)(); }, push);
    }

    void apply(bool undo) override
    {
        applyChildren(undo);
        call();
    }

private:
    explicit FillValueUndo2(Call c) : call(std::move(c)) {}
    Call call;
};

}  // namespace zel
