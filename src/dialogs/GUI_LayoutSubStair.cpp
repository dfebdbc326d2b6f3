#include "dialogs/GUI_LayoutSubStair.h"

#include "dialogs/SheetKindTable.h"

namespace zel {

void GUI_LayoutSubStair::createKindPanel() { createKindPanelFromTable(); }

int GUI_LayoutSubStair::getViewCount() const { return SheetKindTable::of(kMemberKind)->viewCount; }

void GUI_LayoutSubStair::applyViewFrame(const DrawAreaSet& area, UndoBase*& group, LayoutSet_Base& set, int view)
{
    applyViewFrameFromTable(area, group, set, view);
}

bool GUI_LayoutSubStair::onOptionToggled(const CEGUI::EventArgs& args) { return optionToggledFromTable(args); }

void GUI_LayoutSubStair::labelViewFrames() { labelViewFramesFromTable(); }

void GUI_LayoutSubStair::refreshOptions() { refreshOptionsFromTable(); }

void GUI_LayoutSubStair::decorateViewFrame(LayoutRow&, LayoutSet_Base&, int, float, float, float, float) {}

}  // namespace zel
