// Setting all four dirty bytes of a model object, as a mark of changed data does.
#pragma once

#include "model/BaseObject.h"

namespace zel {

// Each byte is a flag on its own: a reader that finds it set rebuilds from the object's data, so
// a set must make the writes before it visible to a reader that sees it, which a release store
// does against the reader's load (every load of the bytes is sequentially consistent, so at least
// acquire). No reader orders a byte against another byte or another variable it stores itself,
// so the single total order of sequentially consistent stores (each a locked exchange on x86,
// four for every bar an edit marks) buys nothing here.
inline void setAllDirtyBytes(DirtyBytes& flags)
{
    for (auto& b : flags)
        b.store(1, std::memory_order_release);
}

// The former form of setAllDirtyBytes: the four bytes assigned with sequentially consistent
// stores.
inline void setAllDirtyBytesOrdered(DirtyBytes& flags) { flags = {1, 1, 1, 1}; }

}  // namespace zel
