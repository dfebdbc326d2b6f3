// The sheet-layout editor of stair flight detail drawings: plans, bottom views, sections, the axonometric view and the parameter table; the plan, bottom and section groups keep one size each.
// Everything it shows and links comes from the kind's constant table (SheetKindTable).
#pragma once

#include "dialogs/GUI_LayoutFromTable.h"

namespace zel {

class GUI_LayoutSubStair : public GUI_LayoutFromTable {
public:
    static constexpr int kMemberKind = 4;

    int getMemberKind() const override { return kMemberKind; }
};

}  // namespace zel
