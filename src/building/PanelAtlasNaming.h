// Naming slab panels from their atlas codes, as the numbering dialog asks for it.
#pragma once

namespace zel {

// Names the slab panels of the current building from their atlas codes in one undo step: every
// panel with clear, else those named from the code before or without a name; their numbering
// prefix becomes "DBS".
void numberPanelsByAtlasCode(bool clear);

}  // namespace zel
