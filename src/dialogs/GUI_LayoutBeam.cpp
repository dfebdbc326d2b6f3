/*
 * Lets the beam editor run on shared code: each hook for the kind panel, view frames, captions and
 * options passes straight to its table-driven helper, and decorateViewFrame adds nothing.
 */
#include "dialogs/GUI_LayoutBeam.h"

#include "dialogs/SheetKindTable.h"

namespace zel {

void GUI_LayoutBeam::createKindPanel() { createKindPanelFromTable(); }

// Kind 1 must have an entry in SheetKindTable, since the pointer is used directly.
int GUI_LayoutBeam::getViewCount() const { return SheetKindTable::of(kMemberKind)->viewCount; }

void GUI_LayoutBeam::applyViewFrame(const DrawAreaSet& area, UndoBase*& group, LayoutSet_Base& set, int view)
{
    applyViewFrameFromTable(area, group, set, view);
}

bool GUI_LayoutBeam::onOptionToggled(const CEGUI::EventArgs& args) { return optionToggledFromTable(args); }

void GUI_LayoutBeam::labelViewFrames() { labelViewFramesFromTable(); }

void GUI_LayoutBeam::refreshOptions() { refreshOptionsFromTable(); }

void GUI_LayoutBeam::decorateViewFrame(LayoutRow&, LayoutSet_Base&, int, float, float, float, float) {}

}  // namespace zel
