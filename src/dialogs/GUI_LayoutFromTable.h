// A sheet-layout editor whose kind panel, view frames, links and options all come from its kind's
// constant table (SheetKindTable): the editors of the member kinds derive from it and add only
// what their kind draws besides.
#pragma once

#include "dialogs/GUI_LayoutBase.h"

namespace zel {

class GUI_LayoutFromTable : public GUI_LayoutBase {
public:
    void createKindPanel() override;
    int getViewCount() const override;
    void applyViewFrame(const DrawAreaSet& area, UndoBase*& group, LayoutSet_Base& set, int view) override;
    bool onOptionToggled(const CEGUI::EventArgs& args) override;
    void labelViewFrames() override;
    void refreshOptions() override;
    // Nothing besides the table's frames.
    void decorateViewFrame(LayoutRow& row, LayoutSet_Base& set, int view, float relWidth, float relHeight, float relX,
                           float relY) override;
};

}  // namespace zel
