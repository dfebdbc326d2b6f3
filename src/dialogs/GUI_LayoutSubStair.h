// The sheet-layout editor of stair flight detail drawings: plans, bottom views, sections, the axonometric view and the parameter table; the plan, bottom and section groups keep one size each.
// Everything it shows and links comes from the kind's constant table (SheetKindTable).
#pragma once

#include "dialogs/GUI_LayoutBase.h"

namespace zel {

class GUI_LayoutSubStair : public GUI_LayoutBase {
public:
    static constexpr int kMemberKind = 4;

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
