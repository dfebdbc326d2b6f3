// One undo record: its own effect (apply) and its child records, applied around it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace zel {

// The error of adding a record that already has a holder.
class InvalidStateException : public std::logic_error {
public:
    InvalidStateException(const char* description, const char* source)
        : std::logic_error(description), source_(source)
    {
    }
    const char* source() const { return source_; }

private:
    const char* source_;
};

class UndoBase {
public:
    UndoBase() = default;
    // Destroys the children, first to last.
    virtual ~UndoBase();
    UndoBase(const UndoBase&) = delete;
    UndoBase& operator=(const UndoBase&) = delete;

    // true: undo; false: redo.
    virtual void apply(bool undo) = 0;

    // Takes the child over; raises InvalidStateException when it already has a holder.
    void addChild(UndoBase* child);
    // Hands the child back to the caller (not destroyed); nothing when it is not a child.
    void removeChild(UndoBase* child);
    // Undo: last to first with apply(true); redo: first to last with apply(false).
    void applyChildren(bool undo);
    // The first record of an edit becomes the group, later ones its children; null is ignored.
    static void group(UndoBase*& slot, UndoBase* record);

    bool isOpen() const { return (open & 0xFF) != 0; }

    // A vector, not a deque: most records have no children, and an empty deque already holds a
    // map and a block of its own (some 600 bytes per record).
    std::vector<UndoBase*> children;
    int32_t open = 0;
    int32_t kind = 0;  // 0 modify, 1 create, 2 call
    uint8_t toggle = 0;
    uint8_t owned = 0;
};

}  // namespace zel
