#include "dialogs/GUI_LayoutWall.h"

namespace zel {

void GUI_LayoutWall::applyTextFrame(const LayoutRect& before, const LayoutRect& after, UndoBase*& group,
                                    LayoutSet_Base& set, int textFrame)
{
    applyTextFrameFromTable(before, after, group, set, textFrame);
}

}  // namespace zel
