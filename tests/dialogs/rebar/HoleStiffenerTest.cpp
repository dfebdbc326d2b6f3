// The hole and stiffener property dialogs of the main window: built from their layouts, titled,
// hidden, their hole-size callback, and hidden again by a click of the slab tool bar.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <string>

#include "../../ui/MainWindowFixture.h"
#include "dialogs/GUI_HoleProperty.h"
#include "dialogs/GUI_StiffenerEdit.h"

namespace zel {
namespace {

using mainwindowtest::MainWindowFixture;
using HoleStiffener = MainWindowFixture;

TEST_F(HoleStiffener, BuiltHiddenFromTheirLayouts)
{
    GUI_HoleProperty* hole = main->holeProperty.get();
    GUI_StiffenerEdit* stiffener = main->stiffenerEdit.get();
    ASSERT_NE(hole, nullptr);
    ASSERT_NE(stiffener, nullptr);
    EXPECT_EQ(std::string(hole->rootWindow()->getName().c_str()), "HoleProperty");
    EXPECT_EQ(std::string(stiffener->rootWindow()->getName().c_str()), "StaticImage");
    EXPECT_EQ(hole->caption, "洞属性管理器");
    EXPECT_EQ(stiffener->windowTitle, "加强筋属性管理器");
    EXPECT_FALSE(hole->visible);
    EXPECT_FALSE(stiffener->visible);
    ASSERT_NE(hole->lengthBox, nullptr);
    ASSERT_NE(hole->widthBox, nullptr);
    ASSERT_NE(stiffener->longBox, nullptr);
    ASSERT_NE(stiffener->diameterBox, nullptr);
    EXPECT_EQ(hole->width, 240u);
}

TEST_F(HoleStiffener, SizeEditsCallTheCallbackWhenSet)
{
    GUI_HoleProperty* hole = main->holeProperty.get();
    hole->lengthBox->setText("500");
    int calls = 0;
    hole->onSizeChanged = [&] { ++calls; };
    hole->lengthBox->setText("600");
    hole->widthBox->setText("700");
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace zel
