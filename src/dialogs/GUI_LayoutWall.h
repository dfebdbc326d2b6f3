// The sheet-layout editor of prefabricated wall detail drawings: elevations, sections, the two tables, the reinforcement views and the four title caption views, which move with the text frames of the title block.
// Everything it shows and links comes from the kind's constant table (SheetKindTable).
#pragma once

#include "dialogs/GUI_LayoutFromTable.h"

namespace zel {

class GUI_LayoutWall : public GUI_LayoutFromTable {
public:
    static constexpr int kMemberKind = 3;

    int getMemberKind() const override { return kMemberKind; }
    // Text frames 0-2 carry their caption views (12-14) with them; text frame 3 moves no view.
    void applyTextFrame(const LayoutRect& before, const LayoutRect& after, UndoBase*& group, LayoutSet_Base& set,
                        int textFrame) override;
};

}  // namespace zel
