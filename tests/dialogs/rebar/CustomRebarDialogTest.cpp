// The custom bar dialog inside the main window on the null renderer, over a temporary data home:
// the list, the diameter, bend-diameter and length boxes with their refusals, the switches, New,
// Copy, Delete, Rename, and the folder button, which writes the library and opens the folder.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CustomRebarFixture.h"
#include "TestSupport.h"
#include "dialogs/DialogHelpers.h"
#include "dialogs/GUI_CustomRebar.h"
#include "os/OpenFile.h"
#include "rebar/RebarData.h"
#include "ui/CeguiText.h"
#include "ui/DialogScopes.h"
#include "ui/TreeView_Container.h"
#include "ui/TreeView_Item.h"

namespace zel {
namespace {

// Works the dialog by putting text in its boxes, selecting rows and clicking buttons, then
// compares two places: the data in `shapes` and the text the window shows afterwards. A refused
// entry must leave the data alone and bring the old text back into the box. Each test starts from
// the eight defaults, so rows 0 to 5 are bars and rows 6 and 7 are stirrups. Tests that type
// select a row first, which fixes the shape the boxes write to.
class CustomRebarDialog : public customrebartest::CustomRebarFixture {
protected:
    // Two steps on the same window: the text goes in, then acceptEdit takes or refuses it. A
    // caller reads the box again with text() to see which happened.
    void type(const char* box, const std::string& text)
    {
        dialog->window(box)->setText(utf8(text));
        dialog->acceptEdit(dialog->window(box));
    }
    std::string text(const char* box) { return dialog->window(box)->getText().c_str(); }
};

// No row is selected here: a freshly shown dialog already fills its boxes from the first shape.
// Its radius of 0.004 m appears as a diameter of 8 mm.
TEST_F(CustomRebarDialog, ListsTheShapesAndShowsTheSelectedOne)
{
    EXPECT_EQ(dialog->caption, "自定义钢筋");
    ASSERT_EQ(dialog->list()->items.size(), 8u);
    EXPECT_EQ(dialog->list()->items[0]->text, "默认钢筋1");
    EXPECT_EQ(text("mCustomReabarDiameter"), "8");
    EXPECT_EQ(text("mCustomReabarFlatDiameter"), "5");
    EXPECT_EQ(text("mCustomReabarNewName"), "默认钢筋1");
    EXPECT_TRUE(isToggleSelected(dialog->window("mIncludeArc")));
}

TEST_F(CustomRebarDialog, DiameterAndBendDiameterBoxesRefuseOutOfRangeValues)
{
    select(0);
    // The box holds a diameter in millimetres, the bar a radius in metres: 12 / 2 / 1000 = 0.006.
    type("mCustomReabarDiameter", "12");
    EXPECT_FLOAT_EQ(dialog->shapes[0].templateBar->radius, 0.006f);
    for (const char* bad : {"0", "33", "abc"}) {
        type("mCustomReabarDiameter", bad);
        EXPECT_FLOAT_EQ(dialog->shapes[0].templateBar->radius, 0.006f) << bad;
        EXPECT_EQ(text("mCustomReabarDiameter"), "12") << bad;
    }
    // A fraction is shown with two decimals, a whole number with none. The 10 further down is out
    // of range, so both the box and the stored value stay at 4.
    type("mCustomReabarFlatDiameter", "2.5");
    EXPECT_EQ(text("mCustomReabarFlatDiameter"), "2.50");
    type("mCustomReabarFlatDiameter", "4");
    EXPECT_EQ(text("mCustomReabarFlatDiameter"), "4");
    type("mCustomReabarFlatDiameter", "10");
    EXPECT_EQ(text("mCustomReabarFlatDiameter"), "4");
    EXPECT_FLOAT_EQ(dialog->shapes[0].flatDiameter, 4.0f);
}

TEST_F(CustomRebarDialog, LengthBoxesTakeOneToNinetyNineThousandNineHundredNinetyNine)
{
    select(0);
    ASSERT_GE(dialog->lengthEditors.size(), 2u);
    CEGUI::Window* box = dialog->lengthEditors[1];
    EXPECT_EQ(std::string(box->getName().c_str()), "EditboxSample_1");
    struct Case {
        const char* typed;
        int32_t stored;
    };
    // The order of the cases matters, since they share one box: 250 is stored first, and the three
    // refused entries after it must all fall back to that 250. 99999 and 1 are the two ends that
    // are still accepted.
    for (const Case& c : {Case{"250", 250}, Case{"0", 250}, Case{"", 250}, Case{"100000", 250}, Case{"99999", 99999},
                          Case{"1", 1}}) {
        box->setText(c.typed);
        dialog->acceptEdit(box);
        EXPECT_EQ(dialog->shapes[0].segmentLengths[1], c.stored) << c.typed;
        EXPECT_EQ(std::string(box->getText().c_str()), std::to_string(c.stored)) << c.typed;
    }
}

TEST_F(CustomRebarDialog, StirrupsHideTheBendDiameterAndEditTheirHoop)
{
    select(6);
    EXPECT_FALSE(dialog->window("mCustomReabarFlatDiameter")->isVisible());
    EXPECT_FALSE(dialog->window("Label2")->isVisible());
    // For a stirrup the diameter goes to hoopBar, not to the template bar: 10 mm gives a radius of
    // 0.005.
    type("mCustomReabarDiameter", "10");
    EXPECT_FLOAT_EQ(dialog->shapes[6].hoopBar->radius, 0.005f);
    select(0);
    EXPECT_TRUE(dialog->window("mCustomReabarFlatDiameter")->isVisible());
}

TEST_F(CustomRebarDialog, NewCopyDeleteRenameAndTheCommonMark)
{
    dialog->list()->clearSelection(false);
    dialog->clickButton("mButtonCopy");
    ASSERT_EQ(dialog->shapes.size(), 9u);
    EXPECT_EQ(dialog->shapes.back().name, "钢筋1") << "copy without a selection makes a new shape";
    select(0);
    dialog->clickButton("mButtonCopy");
    // The number is appended to the whole source name, starting at 2: "默认钢筋1" plus "2" gives
    // "默认钢筋12". The copy sits directly after its source.
    EXPECT_EQ(dialog->shapes[1].name, "默认钢筋12");
    select(1);
    // Renaming a shape to the name it already has changes nothing.
    dialog->window("mCustomReabarNewName")->setText(utf8("默认钢筋12"));
    dialog->clickButton("mButtonRename");
    EXPECT_EQ(dialog->shapes[1].name, "默认钢筋12");
    dialog->window("mCustomReabarNewName")->setText(utf8("弯起筋"));
    dialog->clickButton("mButtonRename");
    EXPECT_EQ(dialog->shapes[1].name, "弯起筋");
    EXPECT_EQ(dialog->list()->items[1]->text, "弯起筋");
    setToggleSelected(dialog->window("mIsCommon"), true);
    dialog->toggleChanged(dialog->window("mIsCommon"));
    EXPECT_TRUE(dialog->shapes[1].isCommon);
    dialog->refreshShapeList();
    EXPECT_EQ(dialog->list()->items[1]->text, "弯起筋  (常用)");
    // Ten shapes exist by now: eight defaults, the new one and the copy. Row 0 is selected again
    // before each click so that Delete has a shape to act on.
    while (dialog->shapes.size() > 2) {
        select(0);
        dialog->clickButton("mButtonDel");
    }
    select(0);
    dialog->clickButton("mButtonDel");
    EXPECT_EQ(dialog->shapes.size(), 1u);
    select(0);
    dialog->clickButton("mButtonDel");
    EXPECT_EQ(dialog->shapes.size(), 1u) << "the last shape stays";
}

TEST_F(CustomRebarDialog, OpeningTheFolderWritesTheLibraryFirst)
{
    std::vector<std::string> opened;
    // The opener holds a reference to the local `opened`; the fixture's TearDown resets it, so no
    // later test calls into a dead vector.
    os::setFileOpener([&](const std::string& path) {
        opened.push_back(path);
        return true;
    });
    dialog->clickButton("mButtonOpenDir");
    EXPECT_FALSE(dialog->visible);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], dialog->shapeFolder);
    EXPECT_TRUE(std::filesystem::path(opened[0]).is_absolute());
    EXPECT_EQ(GUI_CustomRebar::listShapeFiles(dialog->shapeFolder).size(), 8u);
}

}  // namespace
}  // namespace zel
