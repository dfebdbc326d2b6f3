// Tests of the main window's selection that the slab commands and the slab tool bar share.
#pragma once

namespace zel {

// True when the main window's selection is not empty and every selected object is a slab
// region (type flag 0x80000) or a slab panel (0x100000). False without a command host.
bool selectionHoldsOnlySlabs();

}  // namespace zel
