// Values shown in the widgets of the real "centre" look: texts, colours, selections and the
// enabled state for missing, changed, emphasised and inapplicable values.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "GuiTestFixture.h"
#include "ui/FieldValueDisplay.h"

namespace zel {
namespace {

using testsupport::ceguiText;

// Expected wherever a value is missing, and also where a combo box index is out of range.
const std::string kDash = "\xE2\x80\x94";

std::string text(const CEGUI::Window* w) { return w->getText().c_str(); }
// Copies the result into a std::string, since getProperty returns a temporary whose c_str() ends
// with the statement.
std::string prop(const CEGUI::Window* w, const char* name) { return w->getProperty(name).c_str(); }

// The property as CEGUI writes a colour rectangle back: all four corners the same colour.
std::string rect(const std::string& argb)
{
    // CEGUI writes the hex digits in upper case while the tables below mix cases, so both sides
    // compare equal only after this step: "ff0a7aea" gives "tl:FF0A7AEA tr:FF0A7AEA" and so on.
    // The cast to unsigned char is needed because toupper is undefined for negative values.
    std::string upper;
    for (char c : argb)
        upper += char(std::toupper(static_cast<unsigned char>(c)));
    return "tl:" + upper + " tr:" + upper + " bl:" + upper + " br:" + upper;
}

TEST(FieldValueText, FloatTexts)
{
    struct Case {
        OptionalValue<float> value;
        float scale;
        int precision;
        std::string text;
    };
    // Precision 0 follows the scale: 2.25 at scale 1 gives three decimals, at scale 1000 the whole
    // number 2250. Precision -1 gives whole numbers with halves rounded away from zero, so -2.5
    // becomes "-3". A positive precision is not a plain count of decimals, as 2.04 at 2 is
    // expected as "2". The last two rows cover large results: 3e9 no longer fits 32 bits but is
    // written in full, and 3e33 stops at the largest signed 64-bit integer.
    const Case cases[] = {
        {{true, 2.25f}, 1, 0, "2.250"},  {{true, 2.25f}, 1000, 0, "2250"}, {{true, 2.25f}, 1, 2, "2.25"},
        {{true, 2.04f}, 1, 2, "2"},      {{true, 2.25f}, 1, -1, "2"},      {{true, -2.5f}, 1, -1, "-3"},
        {{true, 1.5f}, 10, 0, "15"},     {{false, 2.25f}, 1, 0, kDash},    {{true, 1.26f}, 1, 1, "1.3"},
        {{true, 3e6f}, 1000, 0, "3000000000"},  {{true, 3e30f}, 1000, 0, "9223372036854775807"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(optionalFloatText(c.value, c.scale, c.precision), c.text)
            << c.value.value << " " << c.scale << " " << c.precision;
}

using FieldValueWidgets = testsupport::GuiTestFixture;

TEST_F(FieldValueWidgets, EditBoxesShowTheStateInTheirColours)
{
    // One box serves all rows without a reset, so each write has to replace the text and both
    // colours left by the row before, and enable the box again after a disabled row.
    CEGUI::Window* box = make("centre/Editbox", 10, 10, 100, 24);
    struct Case {
        // Held as a function so that the write happens in the loop, right before its checks, and
        // not while the table is built.
        std::function<void()> write;
        std::string text, normal, selected;
        bool enabled;
    };
    // The braces differ by kind of value. Optional is {present, value}; tracked is {changed,
    // value, present}; gated is {state, value, present}. So {false, 1.5f, true} is a tracked value
    // that is there but unchanged and shows "1.500", while {true, 1.5f, false} is missing and
    // shows the dash although it is flagged as changed.
    const std::vector<Case> cases = {
        {[&] { setOptionalFloatText(box, {true, 2.25f}, 1, 0); }, "2.250", "ff000000", "ffE6E6E6", true},
        {[&] { setOptionalFloatText(box, {false, 0}, 1, 0); }, kDash, "ffed0e0e", "ffce2020", true},
        {[&] { setTrackedFloatText(box, {true, 1.5f, true}, 1000); }, "1500", "ff0a7aea", "ff13cefc", true},
        {[&] { setTrackedFloatText(box, {false, 1.5f, true}, 1); }, "1.500", "ff000000", "ff000000", true},
        {[&] { setTrackedFloatText(box, {true, 1.5f, false}, 1); }, kDash, "ffed0e0e", "ffce2020", true},
        {[&] { setOptionalIntText(box, {true, 42}); }, "42", "ff000000", "ffE6E6E6", true},
        {[&] { setTrackedIntText(box, {true, 7, true}); }, "7", "ff0a7aea", "ff0a7aea", true},
        {[&] { setOptionalStringText(box, {true, "墙1"}); }, "墙1", "ff000000", "ffE6E6E6", true},
        {[&] { setOptionalStringText(box, {false, "x"}); }, kDash, "ffed0e0e", "ffce2020", true},
        // Gated: state 0 disables; a missing value keeps red even in state 2.
        {[&] { setGatedFloatText(box, {0, 0, false}, 1, 0); }, kDash, "ffed0e0e", "ffce2020", false},
        {[&] { setGatedFloatText(box, {0, 2.5f, true}, 1, 0); }, "2.500", "ff000000", "ff000000", false},
        {[&] { setGatedFloatText(box, {2, 0, false}, 1, 0); }, kDash, "ffed0e0e", "ffce2020", true},
        {[&] { setGatedFloatText(box, {2, 2.5f, true}, 1, 0); }, "2.500", "ff0a7aea", "ff13cefc", true},
        {[&] { setGatedIntText(box, {1, 5, true}); }, "5", "ff000000", "ffE6E6E6", true},
        {[&] { setGatedIntText(box, {2, 5, true}); }, "5", "ff0a7aea", "ff13cefc", true},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        cases[i].write();
        EXPECT_EQ(text(box), cases[i].text) << i;
        EXPECT_EQ(prop(box, "NormalTextColour"), rect(cases[i].normal)) << i;
        EXPECT_EQ(prop(box, "SelectedTextColour"), rect(cases[i].selected)) << i;
        EXPECT_EQ(!box->isDisabled(), cases[i].enabled) << i;
    }
}

TEST_F(FieldValueWidgets, CheckBoxesAndToggleButtons)
{
    CEGUI::Window* check = make("centre/Checkbox", 10, 10, 100, 20);
    // The cast is unchecked, so pass only windows derived from ToggleButton, as check boxes and
    // radio buttons are.
    auto selected = [](CEGUI::Window* w) { return static_cast<CEGUI::ToggleButton*>(w)->isSelected(); };
    setOptionalCheck(check, {true, true});
    EXPECT_TRUE(selected(check));
    EXPECT_EQ(prop(check, "NormalTextColour"), rect("ff000000"));
    // The value is true but not present: absence wins and the earlier tick is cleared.
    setOptionalCheck(check, {false, true});
    EXPECT_FALSE(selected(check));
    EXPECT_EQ(prop(check, "NormalTextColour"), rect("ffed0e0e"));
    EXPECT_EQ(prop(check, "HoverTextColour"), rect("ffce2020"));
    setGatedCheck(check, {2, true, true});
    EXPECT_TRUE(selected(check));
    EXPECT_EQ(prop(check, "HoverTextColour"), rect("ff13cefc"));
    setGatedCheck(check, {0, false, true});
    EXPECT_TRUE(check->isDisabled());

    CEGUI::Window* b0 = make("centre/RadioButton", 10, 40, 60, 20);
    CEGUI::Window* b1 = make("centre/RadioButton", 80, 40, 60, 20);
    CEGUI::Window* b2 = make("centre/RadioButton", 150, 40, 60, 20);
    // The middle number is the index of the button to select: 0 for b0, 1 for b1.
    setTrackedTogglePair(b0, b1, {true, 1, true});
    EXPECT_FALSE(selected(b0));
    EXPECT_TRUE(selected(b1));
    EXPECT_EQ(prop(b0, "NormalTextColour"), rect("ff0a7aea"));
    // Index 5 names neither button, so b1, selected just above, must be released as well.
    setTrackedTogglePair(b0, b1, {false, 5, true});
    EXPECT_FALSE(selected(b0) || selected(b1));
    setTrackedTogglePair(b0, b1, {false, 0, false});
    EXPECT_EQ(prop(b1, "NormalTextColour"), rect("ffed0e0e"));

    std::vector<CEGUI::Window*> group{b0, b1, b2};
    setOptionalRadioGroup(group, {true, 2});
    EXPECT_TRUE(selected(b2));
    EXPECT_FALSE(selected(b0));
    // With three buttons the valid indices are 0 to 2; 3 is one past the end and must deselect b2
    // without selecting another.
    setOptionalRadioGroup(group, {true, 3});
    EXPECT_FALSE(selected(b0) || selected(b1) || selected(b2));
    // State 0 still shows which button is chosen; it disables the whole group and puts back the
    // plain colour after the missing-value colour b1 was given above.
    setGatedRadioGroup(group, {0, 1, true});
    EXPECT_TRUE(selected(b1));
    for (CEGUI::Window* b : group) {
        EXPECT_TRUE(b->isDisabled());
        EXPECT_EQ(prop(b, "NormalTextColour"), rect("ff000000"));
    }
}

TEST_F(FieldValueWidgets, AChosenToggleDrawsItsLabelInTheColoursOfItsSource)
{
    CEGUI::Window* check = make("centre/Checkbox", 10, 10, 100, 20);
    setGatedCheck(check, {2, true, true});
    // A selected toggle takes its label colour from separate "Select" properties, so setting
    // NormalTextColour alone would leave a ticked box in its old colour.
    EXPECT_EQ(prop(check, "NormalSelectTextColour"), rect("ff0a7aea"));
    EXPECT_EQ(prop(check, "HoverSelectTextColour"), rect("ff13cefc"));
    // Going from state 2 to 1 on the same ticked box must bring the plain colour back.
    setGatedCheck(check, {1, true, true});
    EXPECT_EQ(prop(check, "NormalSelectTextColour"), rect("ff000000"));

    CEGUI::Window* b0 = make("centre/RadioButton", 10, 40, 60, 20);
    CEGUI::Window* b1 = make("centre/RadioButton", 80, 40, 60, 20);
    std::vector<CEGUI::Window*> group{b0, b1};
    setGatedRadioGroup(group, {2, 1, true});
    ASSERT_TRUE(static_cast<CEGUI::ToggleButton*>(b1)->isSelected());
    // Holds for the unselected b0 too, so a button already has the right colour when it is chosen
    // later.
    for (CEGUI::Window* b : group)
        EXPECT_EQ(prop(b, "NormalSelectTextColour"), prop(b, "NormalTextColour"));
    EXPECT_EQ(prop(b1, "NormalSelectTextColour"), rect("ff0a7aea"));
}

TEST_F(FieldValueWidgets, ComboBoxes)
{
    auto* combo = static_cast<CEGUI::Combobox*>(make("centre/Combobox", 10, 10, 150, 120));
    // The combo box takes ownership: CEGUI deletes list items with their list by default, so
    // nothing is freed here.
    for (const char* item : {"C30", "C35", "C40"})
        combo->addItem(new CEGUI::ListboxTextItem(item));
    // Indices count from 0, so 1 is "C35"; the edit field's text has to follow the selected item.
    setTrackedComboIndex(combo, {true, 1, true});
    EXPECT_EQ(combo->getSelectedItem(), combo->getListboxItemFromIndex(1));
    EXPECT_EQ(text(combo), "C35");
    EXPECT_EQ(prop(combo, "NormalEditTextColour"), rect("ff0a7aea"));
    // Out of range: the dash, in the colours of a present value.
    setTrackedComboIndex(combo, {false, 9, true});
    EXPECT_EQ(combo->getSelectedItem(), nullptr);
    EXPECT_EQ(text(combo), kDash);
    EXPECT_EQ(prop(combo, "NormalEditTextColour"), rect("ff000000"));
    setOptionalComboIndex(combo, {false, 0});
    EXPECT_EQ(text(combo), kDash);
    EXPECT_EQ(prop(combo, "NormalEditTextColour"), rect("ffed0e0e"));
    EXPECT_EQ(prop(combo, "SelectedEditTextColour"), rect("ffce2020"));
    // A present value after a missing one: the text and the colours must both recover from the
    // dash.
    setGatedComboIndex(combo, {2, 2, true});
    EXPECT_EQ(text(combo), "C40");
    EXPECT_EQ(prop(combo, "SelectedEditTextColour"), rect("ff13cefc"));
    setGatedComboIndex(combo, {0, 0, true});
    EXPECT_TRUE(combo->isDisabled());
    // Differs from the edit box, which expects ff000000 as the selected-text colour for a present
    // value in state 0.
    EXPECT_EQ(prop(combo, "SelectedEditTextColour"), rect("ffE6E6E6"));
    // Text that matches no list item is still shown, and the item selected by the previous call is
    // dropped so that text and selection do not disagree.
    setOptionalComboText(combo, {true, "自定义"});
    EXPECT_EQ(text(combo), "自定义");
    EXPECT_EQ(combo->getSelectedItem(), nullptr);
    setOptionalComboText(combo, {false, ""});
    EXPECT_EQ(text(combo), kDash);
}

TEST_F(FieldValueWidgets, LabelTextColourReachesWhatTheLabelDraws)
{
    CEGUI::Window* label = make("centre/Label", 10, 10, 100, 20);
    // Written under one property name and read back under another: the check fails if the look
    // stops passing NormalTextColour on to TextColours. The single ARGB value comes back as four
    // equal corners.
    label->setProperty("NormalTextColour", "FF800000");
    EXPECT_EQ(prop(label, "TextColours"), rect("FF800000"));
}

}  // namespace
}  // namespace zel
