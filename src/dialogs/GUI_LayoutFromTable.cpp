/*
 * Default behaviour of the table-driven sheet editors: each override hands its work to the
 * matching FromTable helper, so a derived editor replaces only the hooks where its kind differs.
 */
#include "dialogs/GUI_LayoutFromTable.h"

#include "dialogs/SheetKindTable.h"

namespace zel {

void GUI_LayoutFromTable::createKindPanel() { createKindPanelFromTable(); }

int GUI_LayoutFromTable::getViewCount() const
{
    // getMemberKind is virtual, so the derived class picks the table; a kind without one has 0
    // views.
    const SheetKindTable* table = SheetKindTable::of(getMemberKind());
    return table ? table->viewCount : 0;
}

void GUI_LayoutFromTable::applyViewFrame(const DrawAreaSet& area, UndoBase*& group, LayoutSet_Base& set, int view)
{
    applyViewFrameFromTable(area, group, set, view);
}

bool GUI_LayoutFromTable::onOptionToggled(const CEGUI::EventArgs& args) { return optionToggledFromTable(args); }

void GUI_LayoutFromTable::labelViewFrames() { labelViewFramesFromTable(); }

void GUI_LayoutFromTable::refreshOptions() { refreshOptionsFromTable(); }

void GUI_LayoutFromTable::decorateViewFrame(LayoutRow&, LayoutSet_Base&, int, float, float, float, float) {}

}  // namespace zel
