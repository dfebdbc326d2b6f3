// The sheet-layout editor of column detail drawings: face and side elevations, top and bottom views, sections, hoop details, legend, the column table, the location plan and the axonometric view; the views of one group keep one size.
// Everything it shows and links comes from the kind's constant table (SheetKindTable).
#pragma once

#include "dialogs/GUI_LayoutBase.h"

namespace zel {

class GUI_LayoutColumn : public GUI_LayoutBase {
public:
    static constexpr int kMemberKind = 2;

    int getMemberKind() const override { return kMemberKind; }
    void createKindPanel() override;
    int getViewCount() const override;
    void applyViewFrame(const DrawAreaSet& area, UndoBase*& group, LayoutSet_Base& set, int view) override;
    bool onOptionToggled(const CEGUI::EventArgs& args) override;
    void labelViewFrames() override;
    void refreshOptions() override;
    void decorateViewFrame(LayoutRow& row, LayoutSet_Base& set, int view, float relWidth, float relHeight, float relX,
                           float relY) override;
};

}  // namespace zel
