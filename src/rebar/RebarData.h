// One bar record of a bar group. This version holds what selections read: the removed flag and
// the group that holds the record.
#pragma once

#include <cstdint>

namespace zel {

class RebarBatch;

class RebarData {
public:
    virtual ~RebarData() = default;

    uint8_t removed = 0;           // taken out of its group but kept for undo
    RebarBatch* group = nullptr;   // the group holding the record; not owned
};

}  // namespace zel
