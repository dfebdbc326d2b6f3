// The sheet-layout editor of beam detail drawings: front, top and side views, sections, legend, the beam table, the location plan and the axonometric view; the front and top views keep one size, and so do the two side views.
// Everything it shows and links comes from the kind's constant table (SheetKindTable).
#pragma once

#include "dialogs/GUI_LayoutBase.h"

namespace zel {

class GUI_LayoutBeam : public GUI_LayoutBase {
public:
    static constexpr int kMemberKind = 1;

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
