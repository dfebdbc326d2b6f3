// Page 3 of the parsing dialog on CEGUI's null renderer: bars gathered into types by their formula
// shape (with and without the diameter), the type labels, splitting members off, the custom type
// and name, the formula editor with its results and statistics, the apply and restore of formula
// values, and the smart match against the formula library.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ParmtabDialogFixture.h"
#include "dialogs/ParmtabSketchImages.h"
#include "model/ObjectManager.h"
#include "reverse/FormulaStore.h"
#include "ui/DialogScopes.h"
#include "ui/TreeView_Container.h"
#include "ui/TreeView_Item.h"

namespace zel {
namespace {

using parmtabtest::isRed;
using parmtabtest::ParmtabDialog;
using parmtabtest::textOf;
using Segments = std::vector<rebarRebuildInfo::Segment>;

// The UTF-8 bytes of an em dash, which a result box shows when the chosen members disagree on its
// value.
const std::string kDash = "\xE2\x80\x94";

// Fixture of the page 3 tests: one sheet without bars and empty formula stores, so each test
// states every bar and library formula it depends on.
class ParmtabBarTypes : public ParmtabDialog {
protected:
    void SetUp() override
    {
        // The base set-up comes first because addSheet needs the processor it creates.
        ParmtabDialog::SetUp();
        // The stores are reached through a free function and are not members of the fixture, so
        // formulas left in them would change the match counts of another test. They are emptied
        // both here and in TearDown.
        for (int i = 0; i < kFormulaStoreCount; ++i)
            formulaStore(i).clear();
        sheet = addSheet("YB1");
        // addSheet puts in a rebar row of its own, which has no formula and would otherwise turn
        // up as an extra type.
        sheet->result->rebars.clear();
    }
    void TearDown() override
    {
        for (int i = 0; i < kFormulaStoreCount; ++i)
            formulaStore(i).clear();
        ParmtabDialog::TearDown();
    }
    // Adds a bar whose current values equal the drawing's saved ones, so a later difference comes
    // from the step under test. Each segment is a length in mm and a multiplier in hundredths:
    // {1000, 150} counts as 1500 mm. Without a sheet in the last argument the bar goes to YB1.
    std::shared_ptr<rebarInfo> addBar(const std::string& mark, int32_t diameter, Segments segments,
                                      std::vector<int32_t> codes, int32_t serial, DwgDraw_SingleSubPlate* into = nullptr)
    {
        auto row = std::make_shared<rebarInfo>();
        row->mark = mark;
        row->serial = serial;
        row->count = 2;
        // The diameter is in mm and the radius in metres, so the factor is 0.5 / 1000: 10 mm gives
        // 0.005 m.
        row->radius = row->savedRadius = float(diameter) * 0.0005f;
        row->savedLength = 1.5f;
        row->savedUnitWeight = 1.0f;
        row->unitLength = 1.5f;
        row->unitWeight = 1.0f;
        row->rebuild = std::make_shared<rebarRebuildInfo>();
        // Kind 2 is the one labelled 直筋 in the type list; tests needing another kind change it
        // afterwards.
        row->rebuild->kind = 2;
        row->rebuild->diameterMm = diameter;
        row->rebuild->segments = std::move(segments);
        row->rebuild->shapeCodes = std::move(codes);
        (into ? into : sheet)->result->rebars.push_back(row);
        return row;
    }
    // Page 3 shown: its toggle, as a click would select it.
    void showPage3()
    {
        dialog->setVisible(true);
        setToggleSelected(dialog->pageToggle(2), true);
        ASSERT_TRUE(dialog->page(2)->isVisible());
    }
    std::vector<std::string> typeLabels() const
    {
        std::vector<std::string> labels;
        for (const auto& item : dialog->barTypeList()->items)
            labels.push_back(item->text);
        return labels;
    }
    // The type index is not checked, so tests assert the number of types before asking for
    // members.
    std::vector<std::string> memberMarks(size_t type) const
    {
        std::vector<std::string> marks;
        for (const auto& member : dialog->barTypes()[type])
            marks.push_back(member.row->mark);
        return marks;
    }
    // Chooses the type, then exactly the members of these indexes, as clicks do.
    void choose(int type, std::vector<int> members)
    {
        // The type goes first because the member list shows the members of the chosen type. The
        // clear then drops whatever is selected there, so an empty index list leaves no member
        // chosen.
        dialog->barTypeList()->selectItem(type);
        TreeView_Container* list = dialog->barMemberList();
        list->clearSelection(false);
        for (int m : members)
            list->selectItem(m);
    }
    void typeInto(CEGUI::Window* w, const std::string& text)
    {
        ASSERT_NE(w, nullptr);
        // The cast to utf8 makes CEGUI decode the bytes as UTF-8; from a plain char pointer it
        // would take each byte as a character of its own.
        w->setText(CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(text.c_str())));
    }
    // Calls the dialog's button handler directly with the named button as the event's window, so
    // no mouse input or layout position is involved.
    void press(const char* name)
    {
        CEGUI::WindowEventArgs args(dialog->button(name));
        dialog->onPushButton(args);
    }
    // Index 0 is the frame that moves below the formula rows. Then come the multiple of the
    // diameter (1), the additional length (2), the computed length in mm (3) and its difference
    // from the drawing (4), the computed weight (5) and its difference (6).
    CEGUI::Window* result(int i) const { return dialog->formulaResult(i); }

    DwgDraw_SingleSubPlate* sheet = nullptr;
};

TEST(ParmtabBarTypeLabels, NumberAndName)
{
    auto row = std::make_shared<rebarInfo>();
    row->rebuild = std::make_shared<rebarRebuildInfo>();
    // The name counts only for kind 1, where an empty one falls back to 自定义. Kind 3 keeps its own
    // label although it is given the name A1.
    struct Case {
        int32_t group, kind;
        const char* name;
        bool formula;
        const char* label;
    } cases[] = {
        {-1, 0, "", false, "1. 无简图，无法分类"},
        {0, 1, "A1", true, "1. A1"},
        {0, 1, "", true, "1. 自定义"},
        {0, 3, "A1", true, "1. 单端90度"},
        {0, 8, "", true, "1. 弯折封闭箍"},
    };
    for (const Case& c : cases) {
        row->rebuild->kind = c.kind;
        row->rebuild->name = c.name;
        // The copy shares the rebuild pointer with row. Resetting it below therefore takes the
        // formula from the copy alone, and row still has it for the next case.
        auto bar = std::make_shared<rebarInfo>(*row);
        if (!c.formula)
            bar->rebuild.reset();
        EXPECT_EQ(GUI_ParmtabPhase::barTypeLabel(0, {c.group, bar, nullptr}), c.label);
    }
    // Group -1 decides the label even though row still holds a formula of kind 8. The number is
    // the index plus one, so 11 reads 12.
    EXPECT_EQ(GUI_ParmtabPhase::barTypeLabel(11, {-1, row, nullptr}), "12. 无简图，无法分类");
}

TEST(ParmtabBarTypeKeys, DiameterMultipliersThenShapeCodes)
{
    rebarRebuildInfo f;
    f.diameterMm = 12;
    f.segments = {{1000, 100}, {150, 250}};
    f.shapeCodes = {120, 7};
    // Diameter and multipliers are scaled by 6 and the shape codes are not: 12 x 6 = 72, 100 x 6 =
    // 600, 250 x 6 = 1500, then 120 and 7. The lengths 1000 and 150 do not enter the key. The
    // scale lets one tolerance of 5 serve all entries: a single step of diameter or multiplier
    // becomes 6 and separates, while codes may drift by up to 5.
    EXPECT_EQ(GUI_ParmtabPhase::barGroupingKey(f, false), (std::vector<int32_t>{72, 600, 1500, 120, 7}));
    EXPECT_EQ(GUI_ParmtabPhase::barGroupingKey(f, true), (std::vector<int32_t>{600, 1500, 120, 7}));
}

TEST_F(ParmtabBarTypes, RegroupByShapeWithinTolerance)
{
    // A bar with no rebuild data at all, which puts it in the group without a sketch. Its serial 0
    // is the lowest, so that type is listed first.
    auto plain = std::make_shared<rebarInfo>();
    plain->mark = "0";
    plain->serial = 0;
    sheet->result->rebars.push_back(plain);
    // The reference bar, with the key {60, 600, 120}. Against it b has 66 in the first place, d
    // has 606 in the second and e has 126 in the third, each 6 away; c has 124, only 4 away.
    addBar("a", 10, {{1000, 100}}, {120}, 1);
    addBar("b", 11, {{1000, 100}}, {120}, 2);  // 1 mm more: another type
    addBar("c", 10, {{2000, 100}}, {124}, 3);  // codes within 5, lengths not compared: with a
    addBar("d", 10, {{1000, 101}}, {120}, 4);  // multiplier 1.01: another type
    addBar("e", 10, {{1000, 100}}, {126}, 5);  // code 6 away: another type
    DwgDraw_SingleSubPlate* second = addSheet("YB2");
    second->result->rebars.clear();
    addBar("f", 10, {{1000, 100}}, {120}, 6, second);
    showPage3();

    EXPECT_EQ(typeLabels(), (std::vector<std::string>{"1. 无简图，无法分类", "2. 直筋", "3. 直筋", "4. 直筋", "5. 直筋"}));
    ASSERT_EQ(dialog->barTypes().size(), 5u);
    EXPECT_EQ(memberMarks(0), (std::vector<std::string>{"0"}));
    // f lies on the second sheet and still joins a and c, so the grouping runs across all sheets
    // of the processor.
    EXPECT_EQ(memberMarks(1), (std::vector<std::string>{"a", "c", "f"}));
    EXPECT_EQ(memberMarks(2), (std::vector<std::string>{"b"}));
    EXPECT_EQ(memberMarks(3), (std::vector<std::string>{"d"}));
    EXPECT_EQ(memberMarks(4), (std::vector<std::string>{"e"}));
    EXPECT_EQ(dialog->barTypes()[0][0].group, -1);
    EXPECT_EQ(dialog->selectedBarType(), 0);
    // The number in brackets stands for the stored library formulas, none here, and not for the
    // four types that have a formula.
    EXPECT_EQ(textOf(dialog->button("mAutoMatchFormula")), "智能匹配公式 ( 0 )");

    // The members of the chosen type, by sheet number and mark.
    dialog->barTypeList()->selectItem(1);
    std::vector<std::string> members;
    for (const auto& item : dialog->barMemberList()->items)
        members.push_back(item->text);
    EXPECT_EQ(members, (std::vector<std::string>{"YB1 | a", "YB1 | c", "YB2 | f"}));
    EXPECT_TRUE(dialog->batchedFrame()->isVisible());

    // Without the diameter, b joins a; with every bar formed, the no-sketch type goes.
    sheet->result->rebars.erase(sheet->result->rebars.begin());
    setToggleSelected(dialog->ignoreDiameterToggle(), true);
    // Only b differed from a by its diameter. The multiplier of d and the code of e remain in the
    // key, so those two stay types of their own.
    ASSERT_EQ(dialog->barTypes().size(), 3u);
    EXPECT_EQ(memberMarks(0), (std::vector<std::string>{"a", "b", "c", "f"}));
    EXPECT_EQ(typeLabels().front(), "1. 直筋");
}

TEST_F(ParmtabBarTypes, SketchPicturesInTheTablesAndLists)
{
    testsupport::TempDir dir;
    auto a = addBar("a", 10, {{1000, 100}}, {120}, 1);
    a->sketchPng = parmtabtest::pilPng(dir, 60, 30, "black");
    // Its diameter and its code both differ from a's, which gives two types and so one list item
    // with a picture and one without.
    addBar("b", 12, {{1000, 100}}, {7}, 2);  // no picture
    dialog->setVisible(true);
    // Finds the picture cell of a row by its kind, so the test does not depend on the column
    // order; a row without such a cell gives null.
    const auto cellOf = [&](size_t row) {
        for (const auto& c : dialog->table(2).rows()[row].cells)
            if (c->kind == kTabCellImage)
                return c;
        return std::shared_ptr<Tab_ItemBase>();
    };
    // Showing the dialog is enough to fill this table; page 3 has not been opened yet.
    ASSERT_EQ(dialog->table(2).rows().size(), 2u);
    const auto sketch = cellOf(0);
    ASSERT_NE(sketch, nullptr);
    // rfind from position 0 returning 0 means "starts with". The digit in the prefix tells the
    // picture sets apart: 0 for this table, 1 for the type list and 2 for the member list.
    EXPECT_EQ(std::string(sketch->window->getProperty("Image").c_str()).rfind("GUI_ParmtabPhase_0_", 0), 0u);
    // The picture is 60 x 30, so its height is half its width; the row takes that share of the
    // column width and adds a quarter.
    EXPECT_EQ(sketch->height, int32_t(1.25f * 0.5f * float(GUI_ParmtabPhase::kSketchColumnWidth)));
    EXPECT_EQ(cellOf(1)->height, 22) << "no picture: the plain row height";

    showPage3();
    ASSERT_EQ(dialog->barTypeList()->items.size(), 2u);
    EXPECT_EQ(dialog->barTypeList()->items[0]->bigImage.rfind("GUI_ParmtabPhase_1_", 0), 0u);
    EXPECT_TRUE(dialog->barTypeList()->items[1]->bigImage.empty());
    EXPECT_EQ(dialog->barMemberList()->items[0]->bigImage.rfind("GUI_ParmtabPhase_2_", 0), 0u);
    // Only one of the two types has a picture, so one image of this set is in use.
    EXPECT_EQ(dialog->sketchImages().imagesInUse(1).size(), 1u);
    EXPECT_EQ(dialog->sketchImages().decodedCount(1), 0u) << "freed after the copy";
}

TEST_F(ParmtabBarTypes, TypesOrderedBySerialAndEmptyWithoutProcessor)
{
    // The bars are added in the order 9, 3, 5, so neither result below can come from the order of
    // insertion. The type of serial 3 comes first, and within the other type 5 precedes 9.
    addBar("late", 8, {{500, 100}}, {10}, 9);
    addBar("early", 12, {{500, 100}}, {10}, 3);
    addBar("mid", 8, {{500, 100}}, {10}, 5);
    showPage3();
    ASSERT_EQ(dialog->barTypes().size(), 2u);
    EXPECT_EQ(memberMarks(0), (std::vector<std::string>{"early"}));
    EXPECT_EQ(memberMarks(1), (std::vector<std::string>{"mid", "late"}));

    floor->slabDrawingProcessor.reset();
    // Dropping the processor does not notify the dialog, so the regroup is called by hand. With no
    // processor it has to empty the types and the list and hide the frame, not keep the old ones.
    dialog->regroupBarTypes();
    EXPECT_TRUE(dialog->barTypes().empty());
    EXPECT_TRUE(dialog->barTypeList()->items.empty());
    EXPECT_FALSE(dialog->batchedFrame()->isVisible());
}

TEST_F(ParmtabBarTypes, SplitMovesMembersAndMarksThem)
{
    auto a = addBar("a", 10, {{1000, 100}}, {120}, 1);
    auto b = addBar("b", 10, {{1000, 100}}, {120}, 2);
    auto c = addBar("c", 10, {{1000, 100}}, {120}, 3);
    // Already carries the code 370 that a split appends, and has another diameter, so it shows
    // what a split compares when it looks for a type to join.
    auto d = addBar("d", 12, {{1000, 100}}, {120, 370}, 4);
    showPage3();
    ASSERT_EQ(dialog->barTypes().size(), 2u);

    // Nothing selected: refused.
    choose(0, {});
    // A refused split returns false with a message and leaves the types as they were.
    EXPECT_FALSE(dialog->splitSelectedMembers());
    EXPECT_EQ(lastMessage(), "类型选择错误，无法分割");
    EXPECT_EQ(dialog->barTypes().size(), 2u);

    // b and c join d's type (equal shape codes after the marker), with new serials.
    choose(0, {1, 2});
    press("seperateType");
    // The split appends 370 to the codes of the chosen members. {120} becomes {120, 370}, which
    // equals d's codes, so b and c join d although they are 10 mm and d is 12 mm.
    EXPECT_EQ(b->rebuild->shapeCodes, (std::vector<int32_t>{120, 370}));
    EXPECT_EQ(c->rebuild->shapeCodes, (std::vector<int32_t>{120, 370}));
    EXPECT_EQ(a->rebuild->shapeCodes, (std::vector<int32_t>{120}));
    ASSERT_EQ(dialog->barTypes().size(), 2u);
    EXPECT_EQ(memberMarks(0), (std::vector<std::string>{"a"}));
    EXPECT_EQ(memberMarks(1), (std::vector<std::string>{"d", "b", "c"}));
    // The highest serial was 4, so the moved bars get 5 and 6 in the order of their selection.
    // That places them behind d.
    EXPECT_EQ(b->serial, 5);
    EXPECT_EQ(c->serial, 6);
    EXPECT_EQ(dialog->selectedBarType(), 0);
    EXPECT_FALSE(dialog->updating);

    // All of type 1 split again: a second marker, a new last type, the emptied type removed.
    choose(1, {0, 1, 2});
    EXPECT_TRUE(dialog->splitSelectedMembers());
    EXPECT_EQ(b->rebuild->shapeCodes, (std::vector<int32_t>{120, 370, 370}));
    ASSERT_EQ(dialog->barTypes().size(), 2u);
    // No other type has the codes {120, 370, 370}, so the three bars form a new type at the end.
    // Type 1 is left empty and removed, which keeps the count at two.
    EXPECT_EQ(memberMarks(1), (std::vector<std::string>{"d", "b", "c"}));
    EXPECT_EQ(dialog->selectedBarType(), 0);
    EXPECT_EQ(dialog->barTypeList()->items.size(), 2u);

    // The markers stay after a regroup, so the split bars stay apart.
    dialog->regroupBarTypes();
    // One more than after the split, because a regroup compares the diameter again: a, then d with
    // 12 mm, then b and c with 10 mm.
    EXPECT_EQ(dialog->barTypes().size(), 3u);
}

TEST_F(ParmtabBarTypes, CustomTypeAndName)
{
    auto a = addBar("a", 10, {{1000, 100}}, {120}, 1);
    auto b = addBar("b", 10, {{1000, 100}}, {120}, 2);
    showPage3();
    // Only a is selected, yet the kind and the name below must also reach b, since both belong to
    // the type and not to one member.
    choose(0, {0});
    auto* combo = dynamic_cast<CEGUI::Combobox*>(dialog->customTypeBox());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(textOf(combo), "直筋");
    // The name can be edited only for kind 1; these bars start with kind 2.
    EXPECT_TRUE(dialog->customTypeNameField()->isDisabled());

    // The item at index 1 gives kind 1. The state is set first because the handler, called by hand
    // below, reads the choice from the box.
    combo->setItemSelectState(size_t(1), true);
    CEGUI::WindowEventArgs args(combo);
    dialog->onComboChoice(args);
    EXPECT_EQ(a->rebuild->kind, 1);
    EXPECT_EQ(b->rebuild->kind, 1);
    EXPECT_FALSE(dialog->customTypeNameField()->isDisabled());
    EXPECT_EQ(typeLabels().front(), "1. 自定义");

    typeInto(dialog->customTypeNameField(), "A1");
    EXPECT_EQ(a->rebuild->name, "A1");
    EXPECT_EQ(b->rebuild->name, "A1");
    EXPECT_EQ(typeLabels().front(), "1. A1");
}

TEST_F(ParmtabBarTypes, FormulaEditorShowsTheCommonFormula)
{
    auto a = addBar("a", 10, {{1200, 100}, {150, 200}}, {120}, 1);
    a->rebuild->multiD = 5;
    a->rebuild->additionalLength = 40;
    a->savedLength = 1.5f;
    a->savedUnitWeight = 0.9f;
    auto b = addBar("b", 10, {{1200, 100}, {150, 200}}, {120}, 2);
    // 0.005 away from a's multiple, close enough to be shown as the common value 5.
    b->rebuild->multiD = 5.005f;
    b->rebuild->additionalLength = 40;
    b->savedLength = 1.5f;
    b->savedUnitWeight = 0.9f;
    showPage3();
    choose(0, {0, 1});

    // 40 + 10 x 5 + 1200 x 1 + 150 x 2 = 1590 mm.
    ASSERT_GE(dialog->formulaRowCount(), 2u);
    // In a formula row, index 0 is the plus sign, 2 the length and 3 the multiplier. The
    // multiplier is shown without needless decimals: 100 reads 1 and 200 reads 2.
    EXPECT_EQ(textOf(dialog->formulaRow(0)[2]), "1200");
    EXPECT_EQ(textOf(dialog->formulaRow(0)[3]), "1");
    EXPECT_EQ(textOf(dialog->formulaRow(1)[3]), "2");
    EXPECT_FALSE(dialog->formulaRow(0)[0]->isVisible()) << "the first row has no plus";
    EXPECT_TRUE(dialog->formulaRow(1)[0]->isVisible());
    EXPECT_EQ(textOf(dialog->diameterField()), "10");
    EXPECT_EQ(textOf(result(1)), "5");
    EXPECT_EQ(textOf(result(2)), "40");
    EXPECT_EQ(textOf(result(3)), "1590");
    // 1590 mm by the formula less the drawing's 1.5 m.
    EXPECT_EQ(textOf(result(4)), "90");
    EXPECT_TRUE(result(0)->isVisible());
    // Its weight: 1.59 m of 10 mm at 7850 kg/m3.
    const double w = 1.59 * 7850.0 * M_PI * 0.005 * 0.005;
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", w);
    EXPECT_EQ(textOf(result(5)), text);
    // The saved weight is a float, so the expected value subtracts 0.9f widened to double and
    // starts from the same number as the dialog.
    std::snprintf(text, sizeof text, "%.3f", w - double(0.9f));
    EXPECT_EQ(textOf(result(6)), text);

    // A multiple 0.02 away: mixed, and so is the new length.
    b->rebuild->multiD = 5.02f;
    // Changing the model does not refresh the editor; choosing the members again does. The lengths
    // differ by just 0.2 mm (10 x 5.02 = 50.2 against 50), but a mixed multiple alone makes the
    // computed length and weight mixed.
    choose(0, {0, 1});
    EXPECT_EQ(textOf(result(1)), kDash);
    EXPECT_TRUE(isRed(result(1)));
    EXPECT_EQ(textOf(result(3)), kDash);
    EXPECT_EQ(textOf(result(5)), kDash);

    // Differing lengths of the drawing: no difference shown.
    b->rebuild->multiD = 5;
    b->savedLength = 1.6f;
    choose(0, {0, 1});
    // The drawing's lengths play no part in the computed one, so 1590 stays while its difference
    // turns into a dash.
    EXPECT_EQ(textOf(result(3)), "1590");
    EXPECT_EQ(textOf(result(4)), kDash);
}

TEST_F(ParmtabBarTypes, FormulaRowsFollowTheSegmentCount)
{
    Segments nine;
    for (int i = 0; i < 9; ++i)
        nine.push_back({100 * (i + 1), 100});
    addBar("n", 10, nine, {1}, 1);
    // x3 and x4 share diameter and codes and differ only in the number of segments, which is
    // enough to make them two types.
    addBar("x3", 8, {{1, 100}, {2, 100}, {3, 100}}, {50}, 2);
    addBar("x4", 8, {{1, 100}, {2, 100}, {3, 100}, {4, 100}}, {50}, 3);
    showPage3();
    ASSERT_EQ(dialog->barTypes().size(), 3u);

    choose(0, {0});
    ASSERT_EQ(dialog->formulaRowCount(), 9u);
    const auto& first = dialog->formulaRow(0);
    const auto& ninth = dialog->formulaRow(8);
    const float step = first[2]->getPixelSize().d_height + 5.0f;
    // A column holds eight rows. The ninth starts again at the height of the first, 160 pixels to
    // the right, and the result frame stays below the eighth, so it never moves further down than
    // 8 steps.
    EXPECT_FLOAT_EQ(ninth[2]->getYPosition().d_offset, first[2]->getYPosition().d_offset);
    EXPECT_FLOAT_EQ(ninth[2]->getXPosition().d_offset, first[2]->getXPosition().d_offset + 160.0f);
    EXPECT_FLOAT_EQ(dialog->formulaRow(7)[2]->getYPosition().d_offset, first[2]->getYPosition().d_offset + 7 * step);
    EXPECT_FLOAT_EQ(result(0)->getYPosition().d_offset, first[2]->getYPosition().d_offset + 8 * step);
    EXPECT_TRUE(ninth[0]->isVisible());
    EXPECT_EQ(textOf(ninth[2]), "900");
    // 100 + 200 + ... + 900, which shows that the row in the second column is summed as well.
    EXPECT_EQ(textOf(result(3)), "4500");

    // Fewer segments: the rows beyond are hidden, the frame follows the first column.
    EXPECT_EQ(memberMarks(1), (std::vector<std::string>{"x3"}));
    choose(1, {0});
    EXPECT_TRUE(dialog->formulaRow(2)[2]->isVisible());
    // Rows once made are hidden and not destroyed, so those of the nine-segment bar can still be
    // asked for here.
    EXPECT_FALSE(dialog->formulaRow(3)[2]->isVisible());
    EXPECT_FALSE(dialog->formulaRow(8)[3]->isVisible());
    EXPECT_FLOAT_EQ(result(0)->getYPosition().d_offset, first[2]->getYPosition().d_offset + 3 * step);
    choose(2, {0});
    // Going from three segments to four has to show a row that the previous choice hid; 1 + 2 + 3
    // + 4 gives the 10 below.
    EXPECT_TRUE(dialog->formulaRow(3)[2]->isVisible());
    EXPECT_EQ(textOf(result(3)), "10");
}

TEST_F(ParmtabBarTypes, MixedSegmentCountsShowNoFormula)
{
    auto a = addBar("a", 8, {{1, 100}, {2, 100}, {3, 100}}, {50}, 1);
    auto b = addBar("b", 8, {{1, 100}, {2, 100}, {3, 100}}, {50}, 2);
    showPage3();
    // Added before the grouping, this segment would have put b into another type. Choosing members
    // does not regroup, so the two stay together.
    b->rebuild->segments.push_back({4, 100});  // after the grouping: one type, two shapes
    choose(0, {0, 1});
    EXPECT_FALSE(dialog->formulaRow(0)[2]->isVisible());
    EXPECT_FALSE(result(0)->isVisible());
    EXPECT_EQ(textOf(result(3)), kDash);
    EXPECT_EQ(textOf(result(5)), kDash);
    // One member alone shows its own formula.
    choose(0, {0});
    EXPECT_TRUE(result(0)->isVisible());
    EXPECT_EQ(textOf(result(3)), "6");
    (void)a;
}

TEST_F(ParmtabBarTypes, EditsReachEveryMemberOfTheType)
{
    auto a = addBar("a", 10, {{1000, 100}}, {120}, 1);
    auto b = addBar("b", 10, {{1000, 100}}, {120}, 2);
    showPage3();
    choose(0, {0});
    typeInto(dialog->formulaRow(0)[3], "1.5");
    // The box holds a factor and the segment stores hundredths: 1.5 becomes 150.
    EXPECT_EQ(a->rebuild->segments[0].multiplierX100, 150);
    EXPECT_EQ(b->rebuild->segments[0].multiplierX100, 150) << "not selected, same type";
    EXPECT_EQ(textOf(result(3)), "1500");
    typeInto(dialog->formulaRow(0)[2], "2000");
    // The typed length is used for the computed result but never written to the segment.
    EXPECT_EQ(a->rebuild->segments[0].lengthMm, 1000) << "lengths are the drawing's";
    typeInto(dialog->diameterField(), "12");
    EXPECT_EQ(b->rebuild->diameterMm, 12);
    typeInto(result(1), "6.25");
    EXPECT_FLOAT_EQ(b->rebuild->multiD, 6.25f);
    typeInto(result(2), "40");
    EXPECT_EQ(b->rebuild->additionalLength, 40);
    // 40 + round(12 x 6.25) + round(1.5 x 2000): the box reads 2000 now.
    EXPECT_EQ(textOf(result(3)), std::to_string(40 + 75 + 3000));

    // A multiplier of 1.02 keeps its decimals (it is read back for the length).
    typeInto(dialog->formulaRow(0)[3], "1.02");
    // Choosing again fills the length box from the segment, so the typed 2000 is gone and 1.02 x
    // 1000 = 1020 enters the sum. The diameter 12 and its multiple were stored and still give 75.
    choose(0, {0, 1});
    EXPECT_EQ(textOf(dialog->formulaRow(0)[3]), "1.02");
    EXPECT_EQ(textOf(result(1)), "6.25");
    EXPECT_EQ(textOf(result(3)), std::to_string(40 + 75 + 1020));
}

TEST_F(ParmtabBarTypes, WeightOfAMetreAndTheStatistics)
{
    auto a = addBar("a", 10, {{1000, 100}}, {120}, 1);
    a->count = 3;
    a->savedLength = 0.9f;
    a->savedUnitWeight = 0.5f;
    DwgDraw_SingleSubPlate* second = addSheet("YB2");
    second->result->rebars.clear();
    // On another sheet and in another type, so only the last statistics row may include it.
    auto b = addBar("b", 12, {{2000, 100}}, {10, 20}, 2, second);
    b->count = 1;
    b->savedLength = 2.0f;
    b->savedUnitWeight = 1.0f;
    showPage3();
    choose(0, {0});
    EXPECT_EQ(textOf(result(3)), "1000");
    EXPECT_EQ(textOf(result(5)), "0.617") << "GB/T 1499.2's nominal mass of 10 mm";

    // Density times cross-section times length times count. Bar a is 1 m long with 3 pieces, bar b
    // 2 m with one piece.
    const double wa = 7850.0 * M_PI * 0.005 * 0.005 * 1.0 * 3;
    const double wb = 7850.0 * M_PI * 0.006 * 0.006 * 2.0 * 1;
    auto fmt = [](const char* f, double v) {
        char t[48];
        std::snprintf(t, sizeof t, f, v);
        return std::string(t);
    };
    // Formula length and weight, then the drawing's, in metres and kilograms. For a the drawing
    // has 3 x 0.9 = 2.7 and 3 x 0.5 = 1.5; b adds 2.0 and 1.0. The first two rows hold a alone,
    // the third both bars.
    struct Row {
        double lf, wf, ld, wd;
    } expected[3] = {{3.0, wa, 2.7, 1.5}, {3.0, wa, 2.7, 1.5}, {5.0, wa + wb, 4.7, 2.5}};
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(textOf(dialog->statisticsCell(r, 0)), fmt("%.0f", expected[r].lf * 1000));
        EXPECT_EQ(textOf(dialog->statisticsCell(r, 1)), fmt("%.2f", expected[r].wf));
        // Columns 2 and 3 are formula minus drawing, with lengths in mm: (3.0 - 2.7) x 1000 = 300.
        EXPECT_EQ(textOf(dialog->statisticsCell(r, 2)), fmt("%.0f", (expected[r].lf - expected[r].ld) * 1000));
        EXPECT_EQ(textOf(dialog->statisticsCell(r, 3)), fmt("%.2f", expected[r].wf - expected[r].wd));
    }
    EXPECT_EQ(textOf(dialog->button("mSaveFormula")), "保存公式 ( 2 | 0 )");
}

TEST_F(ParmtabBarTypes, ApplyAndRestoreFormulaValues)
{
    auto a = addBar("a", 10, {{1000, 100}}, {120}, 1);
    auto other = addBar("o", 12, {{2000, 100}}, {7, 8}, 2);
    showPage3();
    // Differs from the 0.005 of the formula's 10 mm, so the weight below reveals which radius was
    // used.
    a->radius = 0.004f;
    a->count = 2;
    choose(0, {0});

    // Neither value included: refused.
    setToggleSelected(dialog->includeLengthToggle(), false);
    setToggleSelected(dialog->includeWeightToggle(), false);
    EXPECT_FALSE(dialog->applyFormulas(false));
    EXPECT_EQ(lastMessage(), "请至少选择应用钢筋计算长度或应用钢筋计算重量，已取消...");

    // Weight only: the weight from the radius before the step, then the formula's radius.
    setToggleSelected(dialog->includeWeightToggle(), true);
    press("mApplyToRbdata_CurrentType");
    // The length stays at the drawing's 1.5 m because it was not included, while the weight below
    // is already that of the formula's 1.0 m.
    EXPECT_FLOAT_EQ(a->unitLength, 1.5f);
    EXPECT_NEAR(a->unitWeight, 7850.0 * M_PI * 0.004 * 0.004 * 1.0, 1e-5);
    EXPECT_NEAR(a->totalWeight, 2 * a->unitWeight, 1e-5);
    EXPECT_FLOAT_EQ(a->radius, 0.005f);
    EXPECT_FLOAT_EQ(other->unitWeight, 1.0f) << "another type";

    // All types with the length.
    setToggleSelected(dialog->includeLengthToggle(), true);
    setToggleSelected(dialog->includeWeightToggle(), false);
    press("mApplyToRbdata_All");
    // Both types change now: a takes 1000 mm, with a total of 2 x 1.0, and the other bar 2000 mm.
    EXPECT_FLOAT_EQ(a->unitLength, 1.0f);
    EXPECT_FLOAT_EQ(a->totalLength, 2.0f);
    EXPECT_FLOAT_EQ(other->unitLength, 2.0f);

    // Restore with the length only puts the drawing's radius back too.
    a->savedRadius = 0.0045f;
    press("mResetToRbdata_CurrentType");
    EXPECT_FLOAT_EQ(a->unitLength, 1.5f);
    EXPECT_FLOAT_EQ(a->totalLength, 3.0f);
    EXPECT_FLOAT_EQ(a->radius, 0.0045f);
    // Restoring the current type must not touch the other one, which keeps its formula length
    // until all are restored.
    EXPECT_FLOAT_EQ(other->unitLength, 2.0f);
    press("mResetToRbdata_All");
    EXPECT_FLOAT_EQ(other->unitLength, 1.5f);
    EXPECT_FALSE(dialog->updating);

    // No type: refused.
    floor->slabDrawingProcessor.reset();
    dialog->regroupBarTypes();
    EXPECT_FALSE(dialog->restoreDrawingValues(true));
    EXPECT_EQ(lastMessage(), "数据错误，无法完成操作，已取消...");
}

TEST_F(ParmtabBarTypes, DensityEditRecomputesAndIgnoresImplausibleValues)
{
    addBar("a", 10, {{1000, 100}}, {120}, 1);
    showPage3();
    setToggleSelected(dialog->includeWeightToggle(), true);
    choose(0, {0});
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    ASSERT_NE(objects, nullptr);
    typeInto(dialog->densityField(), "15700");
    EXPECT_FLOAT_EQ(objects->steelDensity, 15700.0f);
    // Twice the usual 7850, so twice the 0.617 kg of a metre of 10 mm.
    EXPECT_EQ(textOf(result(5)), "1.233");
    typeInto(dialog->densityField(), "300");
    // An implausible value leaves the last accepted density in place; it does not fall back to the
    // default.
    EXPECT_FLOAT_EQ(objects->steelDensity, 15700.0f);
    // The density lives in the ObjectManager singleton and not in the dialog, so it is put back by
    // hand.
    objects->steelDensity = 7850.0f;
}

// Library formulas of one shape and two diameters, and bars of that shape.
class ParmtabSmartMatch : public ParmtabBarTypes {
protected:
    // Stores a formula the way the library holds it: serialized, under a key made from the formula
    // and its radius. The name repeats the additional length, so a matched bar shows which formula
    // it received.
    static void addLibraryFormula(int store, int32_t diameter, Segments segments, std::vector<int32_t> codes,
                                  int32_t additional)
    {
        rebarRebuildInfo f;
        f.kind = 1;
        f.name = "L" + std::to_string(additional);
        f.multiD = 2.5f;
        f.additionalLength = additional;
        f.diameterMm = diameter;
        f.segments = std::move(segments);
        f.shapeCodes = std::move(codes);
        formulaStore(store)[formulaKey(f, float(diameter) * 0.0005f)] = makeStoredFormula(formulaBlob(f));
    }
};

TEST_F(ParmtabSmartMatch, ExactPerDiameterThenFuzzyByShape)
{
    addLibraryFormula(1, 10, {{0, 150}, {0, 250}, {0, 350}}, {120, 60}, 10);
    // Same shape codes as the 10 mm formula, so only the diameter tells the two apart for an exact
    // match.
    addLibraryFormula(2, 12, {{0, 110}, {0, 120}, {0, 130}}, {120, 60}, 12);
    // One type of two diameters (the diameter is ignored in the grouping), one of 4 segments and
    // a diameter the library lacks, and bars without a formula.
    setToggleSelected(dialog->ignoreDiameterToggle(), true);
    auto a10 = addBar("a10", 10, {{100, 100}, {200, 100}, {300, 100}}, {120, 60}, 1);
    // Code 121 against the library's 120 still counts as exact, since codes match within the
    // tolerance.
    auto b10 = addBar("b10", 10, {{100, 100}, {200, 100}, {300, 100}}, {121, 60}, 2);
    auto a12 = addBar("a12", 12, {{100, 100}, {200, 100}, {300, 100}}, {120, 60}, 3);
    auto f16 = addBar("f16", 16, {{100, 100}, {200, 100}, {300, 100}, {400, 100}}, {120, 60}, 4);
    auto plain = std::make_shared<rebarInfo>();
    plain->serial = 9;
    sheet->result->rebars.push_back(plain);
    showPage3();
    ASSERT_EQ(dialog->barTypes().size(), 3u);
    EXPECT_EQ(textOf(dialog->button("mAutoMatchFormula")), "智能匹配公式 ( 2 )");

    press("mAutoMatchFormula");
    // The counts are bars, not types: a10, b10 and a12 are exact, f16 is fuzzy and the bar without
    // a formula remains. The three exact ones share a type, yet each takes the formula of its own
    // diameter.
    EXPECT_EQ(lastMessage(), "已精确匹配成功 3 个，模糊匹配成功 1 个，剩余 1 个未匹配成功 ");
    EXPECT_EQ(a10->rebuild->additionalLength, 10);
    EXPECT_EQ(b10->rebuild->additionalLength, 10);
    EXPECT_EQ(a12->rebuild->additionalLength, 12);
    EXPECT_EQ(a10->rebuild->name, "L10");
    EXPECT_EQ(a10->rebuild->kind, 1);
    EXPECT_FLOAT_EQ(a10->rebuild->multiD, 2.5f);
    // The bars had a multiplier of 100 everywhere and matched all the same, so multipliers are
    // copied from the library and not compared.
    EXPECT_EQ(a10->rebuild->segments[1].multiplierX100, 250);
    EXPECT_EQ(a10->rebuild->segments[1].lengthMm, 200) << "lengths stay";
    EXPECT_EQ(a12->rebuild->segments[2].multiplierX100, 130);
    EXPECT_EQ(a10->rebuild->diameterMm, 10);
    // The segment count is compared within the tolerance too: 3 library segments serve 4, the
    // fourth multiplier stays.
    EXPECT_EQ(f16->rebuild->additionalLength, 10);
    EXPECT_EQ(f16->rebuild->segments[0].multiplierX100, 150);
    EXPECT_EQ(f16->rebuild->segments[3].multiplierX100, 100);

    // Other diameters than the bars': every type by shape alone.
    formulaStore(1).clear();
    formulaStore(2).clear();
    // Moves f16 80 away from the other bars' first code, so each of the two new formulas fits one
    // shape only.
    f16->rebuild->shapeCodes = {200, 60};
    addLibraryFormula(0, 20, {{0, 150}, {0, 250}, {0, 350}}, {200, 60}, 20);
    // A value no library formula holds, so finding it again afterwards proves the fourth
    // multiplier was not written.
    f16->rebuild->segments[3].multiplierX100 = 190;
    addLibraryFormula(1, 18, {{0, 111}, {0, 222}, {0, 333}}, {120, 60}, 18);
    dialog->regroupBarTypes();
    const GUI_ParmtabPhase::MatchCounts counts = dialog->smartMatchFormulas();
    EXPECT_EQ(counts.exact, 0);
    // No bar has 18 or 20 mm, so all four bars with a formula are matched by shape. f16 gets the
    // formula with 20 and a10 the one with 18.
    EXPECT_EQ(counts.fuzzy, 4);
    EXPECT_EQ(counts.remaining, 1);
    EXPECT_EQ(f16->rebuild->additionalLength, 20);
    EXPECT_EQ(f16->rebuild->segments[3].multiplierX100, 190);
    EXPECT_EQ(f16->rebuild->segments[2].multiplierX100, 350);
    EXPECT_EQ(a10->rebuild->additionalLength, 18);
    EXPECT_EQ(a10->rebuild->segments[2].multiplierX100, 333);
}

TEST_F(ParmtabSmartMatch, EmptyOrBrokenLibraryMatchesNothing)
{
    addBar("a", 10, {{100, 100}}, {120}, 1);
    addBar("b", 12, {{100, 100}}, {120}, 2);
    // A blob of two bytes that yields no usable formula. The explicit length sets its size without
    // relying on a terminator. The match has to pass over it and still report both bars as
    // remaining.
    formulaStore(1)[42] = makeStoredFormula(std::string("\x01\x02", 2));
    showPage3();
    const GUI_ParmtabPhase::MatchCounts counts = dialog->smartMatchFormulas();
    EXPECT_EQ(counts.exact, 0);
    EXPECT_EQ(counts.fuzzy, 0);
    EXPECT_EQ(counts.remaining, 2);
    EXPECT_EQ(lastMessage(), "已精确匹配成功 0 个，模糊匹配成功 0 个，剩余 2 个未匹配成功 ");
}

}  // namespace
}  // namespace zel
