/*
 * Turns a member kind code into a newly built editor object, so callers work with the base classes
 * and need none of the concrete editor headers. Each call builds another object, and the caller
 * owns it.
 */
#include "dialogs/LayoutEditorFactory.h"

#include "dialogs/GUI_ContentsEdit.h"
#include "dialogs/GUI_LayoutBeam.h"
#include "dialogs/GUI_LayoutColumn.h"
#include "dialogs/GUI_LayoutSubPlate.h"
#include "dialogs/GUI_LayoutSubStair.h"
#include "dialogs/GUI_LayoutWall.h"

namespace zel {

std::unique_ptr<GUI_LayoutBase> makeSheetLayoutEditor(int kind)
{
    switch (kind) {
    case GUI_LayoutSubPlate::kMemberKind: return std::make_unique<GUI_LayoutSubPlate>();
    case GUI_LayoutBeam::kMemberKind: return std::make_unique<GUI_LayoutBeam>();
    case GUI_LayoutColumn::kMemberKind: return std::make_unique<GUI_LayoutColumn>();
    case GUI_LayoutWall::kMemberKind: return std::make_unique<GUI_LayoutWall>();
    case GUI_LayoutSubStair::kMemberKind: return std::make_unique<GUI_LayoutSubStair>();
    // An unknown kind gives a null pointer, so test the result before use.
    default: return nullptr;
    }
}

std::unique_ptr<GUI_Base> makeContentsEditor() { return std::make_unique<GUI_ContentsEdit>(); }

}  // namespace zel
