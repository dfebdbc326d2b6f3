// The sheet-layout editor of beam detail drawings: front, top and side views, sections, legend, the beam table, the location plan and the axonometric view; the front and top views keep one size, and so do the two side views.
// Everything it shows and links comes from the kind's constant table (SheetKindTable).
#pragma once

#include "dialogs/GUI_LayoutFromTable.h"

namespace zel {

class GUI_LayoutBeam : public GUI_LayoutFromTable {
public:
    static constexpr int kMemberKind = 1;

    int getMemberKind() const override { return kMemberKind; }
};

}  // namespace zel
