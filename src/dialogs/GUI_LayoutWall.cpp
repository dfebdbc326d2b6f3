#include "dialogs/GUI_LayoutWall.h"

#include "dialogs/SheetKindTable.h"

namespace zel {

void GUI_LayoutWall::createKindPanel() { createKindPanelFromTable(); }

int GUI_LayoutWall::getViewCount() const { return SheetKindTable::of(kMemberKind)->viewCount; }

void GUI_LayoutWall::applyViewFrame(const DrawAreaSet& area, UndoBase*& group, LayoutSet_Base& set, int view)
{
    applyViewFrameFromTable(area, group, set, view);
}

void GUI_LayoutWall::applyTextFrame(const LayoutRect& before, const LayoutRect& after, UndoBase*& group, LayoutSet_Base& set,
                            int textFrame)
{
    applyTextFrameFromTable(before, after, group, set, textFrame);
}

bool GUI_LayoutWall::onOptionToggled(const CEGUI::EventArgs& args) { return optionToggledFromTable(args); }

void GUI_LayoutWall::labelViewFrames() { labelViewFramesFromTable(); }

void GUI_LayoutWall::refreshOptions() { refreshOptionsFromTable(); }

void GUI_LayoutWall::decorateViewFrame(LayoutRow&, LayoutSet_Base&, int, float, float, float, float) {}

}  // namespace zel
