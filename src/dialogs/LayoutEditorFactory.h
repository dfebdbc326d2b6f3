// Makes the editors the layout manager owns: the sheet-layout editor of a member kind (0 slab
// panel, 1 beam, 2 column, 3 wall, 4 stair flight) and the contents editor.
#pragma once

#include <memory>

namespace zel {

class GUI_Base;
class GUI_LayoutBase;

// The editor of a kind 0-4, constructed but not yet initialised; none for other kinds.
std::unique_ptr<GUI_LayoutBase> makeSheetLayoutEditor(int kind);
// The contents editor; none while the program has none.
std::unique_ptr<GUI_Base> makeContentsEditor();

}  // namespace zel
