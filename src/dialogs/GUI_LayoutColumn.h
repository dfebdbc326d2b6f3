// The sheet-layout editor of column detail drawings: face and side elevations, top and bottom views, sections, hoop details, legend, the column table, the location plan and the axonometric view; the views of one group keep one size.
// Everything it shows and links comes from the kind's constant table (SheetKindTable).
#pragma once

#include "dialogs/GUI_LayoutFromTable.h"

namespace zel {

class GUI_LayoutColumn : public GUI_LayoutFromTable {
public:
    static constexpr int kMemberKind = 2;

    int getMemberKind() const override { return kMemberKind; }
};

}  // namespace zel
