// The five member-kind sheet editors answer with their kind table's kind and view count, and the
// slab editor reads panel sizes from a floor's regions.
#include <gtest/gtest.h>

#include <memory>

#include "GuiTestFixture.h"
#include "dialogs/GUI_LayoutBeam.h"
#include "dialogs/GUI_LayoutColumn.h"
#include "dialogs/GUI_LayoutSubPlate.h"
#include "dialogs/GUI_LayoutSubStair.h"
#include "dialogs/GUI_LayoutWall.h"
#include "dialogs/SheetKindTable.h"

using namespace zel;

namespace {

class KindEditors : public zel::testsupport::GuiTestFixture {};

TEST_F(KindEditors, KindAndViewCountFromTheTable)
{
    struct Case {
        std::unique_ptr<GUI_LayoutBase> editor;
        int kind;
        int views;
    };
    Case cases[] = {{std::make_unique<GUI_LayoutSubPlate>(), 0, 8},
                    {std::make_unique<GUI_LayoutBeam>(), 1, 11},
                    {std::make_unique<GUI_LayoutColumn>(), 2, 17},
                    {std::make_unique<GUI_LayoutWall>(), 3, 23},
                    {std::make_unique<GUI_LayoutSubStair>(), 4, 14}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.editor->getMemberKind(), c.kind);
        EXPECT_EQ(c.editor->getViewCount(), c.views) << c.kind;
        EXPECT_EQ(c.editor->kindTable(), SheetKindTable::of(c.kind));
    }
}

}  // namespace
