/*
 * Binds the column editor to the shared table-driven helpers: panel, frames, captions and option
 * events pass through unchanged, and no extra decoration is drawn on a view frame.
 */
#include "dialogs/GUI_LayoutColumn.h"

#include "dialogs/SheetKindTable.h"

namespace zel {

void GUI_LayoutColumn::createKindPanel() { createKindPanelFromTable(); }

// Reads the entry of kind 2, which must exist because the result is dereferenced directly.
int GUI_LayoutColumn::getViewCount() const { return SheetKindTable::of(kMemberKind)->viewCount; }

void GUI_LayoutColumn::applyViewFrame(const DrawAreaSet& area, UndoBase*& group, LayoutSet_Base& set, int view)
{
    applyViewFrameFromTable(area, group, set, view);
}

bool GUI_LayoutColumn::onOptionToggled(const CEGUI::EventArgs& args) { return optionToggledFromTable(args); }

void GUI_LayoutColumn::labelViewFrames() { labelViewFramesFromTable(); }

void GUI_LayoutColumn::refreshOptions() { refreshOptionsFromTable(); }

void GUI_LayoutColumn::decorateViewFrame(LayoutRow&, LayoutSet_Base&, int, float, float, float, float) {}

}  // namespace zel
