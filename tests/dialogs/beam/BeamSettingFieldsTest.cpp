// The typed-number parser of the settings boxes, the field table of the beam settings panel (typed
// text to stored value or refusal), the bar-end and hoop codes, and the selection value queries.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <string>

#include "beam/beamSetting2.h"
#include "beam/beamSettingFields.h"
#include "dialogs/DialogNumbers.h"
#include "dialogs/GUI_BeamSetting.h"
#include "ui/SelectionValueQueries.h"

namespace zel {
namespace {

// The leading number and the whole-text check are tested apart because they can disagree: "2.5mm"
// yields 2.5 and "2,5" yields 2, where reading stops at the comma, yet neither counts as a number
// as a whole. Blanks around the number are accepted by both.
TEST(DialogNumbers, LeadingNumberInTheCLocale)
{
    struct Case {
        const char* text;
        // Empty where the text does not begin with a number; the words "inf" and "nan" belong here
        // too.
        std::optional<double> leading;
        bool whole;
    };
    const Case cases[] = {
        {"650", 650, true},     {" 2.5 ", 2.5, true},  {"2.5mm", 2.5, false}, {"-3", -3, true},
        {"+4", 4, true},        {".5", 0.5, true},     {"2,5", 2, false},     {"", std::nullopt, false},
        {"abc", std::nullopt, false}, {"inf", std::nullopt, false}, {"nan", std::nullopt, false},
        {"-", std::nullopt, false},   {"1e-400", 0.0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(leadingDialogNumber(c.text), c.leading) << c.text;
        EXPECT_EQ(isNumber(c.text), c.whole) << c.text;
    }
    // Thirty-one digits: a finite huge value, refused by the callers before any integer conversion.
    const auto huge = leadingDialogNumber("1000000000000000000000000000000");
    // An assertion that ends the test, since the next line dereferences the optional.
    ASSERT_TRUE(huge.has_value());
    EXPECT_GT(*huge, kDialogNumberLimit);
    // Overflow still returns a value, infinity, while the underflowing "1e-400" above returns 0.
    // Callers therefore need a limit check as well as a test for an empty result.
    EXPECT_TRUE(std::isinf(*leadingDialogNumber("1e400")));
}

// Types the text into the field of a fresh record as the edit handler converts it.
struct Typed {
    bool accepted;
    double stored;
};
// The record is taken by value, so a caller can preset a radius and pass the same record again and
// again without one typed value affecting the next.
Typed typeInto(const char* widget, double typed, beamSetting2 record = {})
{
    const BeamSettingField* field = findBeamSettingField(widget);
    EXPECT_NE(field, nullptr) << widget;
    // EXPECT_NE records a failure but does not stop, so this return keeps an unknown widget name
    // from being dereferenced.
    if (!field)
        return {false, 0};
    // Conversion from the typed unit comes before the range check, so the setter sees stored
    // units: 300 typed into mWidth reaches it as 0.3.
    const bool accepted = setBeamSettingField(record, *field, convertBeamFieldInput(field->input, typed));
    // Read back from the record whether or not the value was taken; after a refusal this is the
    // value the record came with.
    return {accepted, beamSettingFieldValue(record, *field)};
}

TEST(BeamSettingFields, TypedValuesAreStoredOrRefusedByTheirRanges)
{
    struct Case {
        const char* widget;
        double typed;
        bool accepted;
        double stored;  // checked when accepted
    };
    // The rows pin both the conversion and the limits. A bar size is typed as a diameter in
    // millimetres and stored as a radius in metres, so 40 becomes 0.02. mRebarCount_Top rounds,
    // 2.5 to 3, while mRingsCount truncates, 2.9 to 2. Angles are typed in degrees and stored in
    // radians, and a percentage of 20 is stored as 0.2.
    const Case cases[] = {
        {"mRebarRadius_Top", 40, true, 0.02},
        {"mRebarRadius_Top", 41, false, 0},
        {"mRebarRadius_Top", 0, false, 0},
        {"mRebarRadius_Top2", 0, true, 0},
        {"mWidth", 300, true, 0.3},
        {"mWidth", 800, true, 0.8},
        {"mWidth", 99, false, 0},
        {"mKeyHole_EdgeAngle", 9.995, true, 9.995 * 0.017453292},
        {"mKeyHole_EdgeAngle", 9.99, false, 0},
        {"mRebarAngle_AdditionalErection", 45, true, 0.7853982},
        {"mRebarCount_Top", 2.5, true, 3},
        {"mRebarCount_Top", 24, true, 24},
        {"mRebarCount_Top", 25, false, 0},
        {"mRebarCount_Top2", 0, true, 0},
        {"mRingsCount", 2.9, true, 2},
        {"mRingsCount", 5, false, 0},
        {"mRebarExtend_Bottom_Ratio", 1.2, true, 1.2},
        {"mRebarExtend_Twist_Ratio", 2.0002, false, 0},
        {"mRebarExtend_Construction_Ratio", 2.0002, false, 0},
        {"mRingMagrPecent_min", 20, true, 0.2},
        {"mExtension_Into_Support_Length", -600, true, -0.6},
        {"mOffset_y", -800, true, -0.8},
        {"EditBoxEndLength", 14, false, 0},
        {"EditBoxLapLength", 0.05, false, 0},
        // Bar counts above 100 are refused: 99999999 would lay 10^8 bars.
        {"EditBoxEndHoopNum", 100, true, 100},
        {"EditBoxEndHoopNum", 99999999, false, 0},
        {"EditBoxEndURebarNum", 101, false, 0},
        {"EditBoxEndBottomURebarNum", 101, false, 0},
        {"EditBoxEndMeshNum", 101, false, 0},
        {"mLineMainRebarNum", 101, false, 0},
        {"mLineMainRebarNum", 0, false, 0},
    };
    for (const Case& c : cases) {
        const Typed t = typeInto(c.widget, c.typed);
        EXPECT_EQ(t.accepted, c.accepted) << c.widget << " " << c.typed;
        // A refused row has no meaningful expected number, its 0 being only a filler, so the
        // stored value is compared for accepted rows alone.
        if (c.accepted) {
            EXPECT_NEAR(t.stored, c.stored, 1e-6) << c.widget << " " << c.typed;
        }
    }
}

TEST(BeamSettingFields, AnUnchangedValueIsRefusedAndARefusalChangesNothing)
{
    beamSetting2 record;
    const BeamSettingField& width = *findBeamSettingField("mWidth");
    // Called without convertBeamFieldInput, so these numbers are already metres.
    EXPECT_TRUE(setBeamSettingField(record, width, 0.3));
    // Only 0.00005 away from the stored 0.3, which counts as unchanged. The setter returns false
    // for this just as for the out-of-range 0.9 below, so false alone does not tell the two apart.
    EXPECT_FALSE(setBeamSettingField(record, width, 0.30005));
    EXPECT_FALSE(setBeamSettingField(record, width, 0.9));
    EXPECT_FLOAT_EQ(record.mWidth, 0.3f);
}

TEST(BeamSettingFields, RangesThatFollowAStoredRadius)
{
    beamSetting2 record;
    // A radius of 5 mm makes a span of 10 mm, one bar diameter, acceptable while 9.5 is not; the
    // offset is measured against the radius itself, so 5 passes and 4.8 fails.
    record.EditBoxEndHoopRadius = 0.005f;
    EXPECT_FALSE(typeInto("EditBoxEndHoopSpan", 9.5, record).accepted);
    EXPECT_TRUE(typeInto("EditBoxEndHoopSpan", 10, record).accepted);
    EXPECT_FALSE(typeInto("EditBoxEndHoopOffset", 4.8, record).accepted);
    EXPECT_TRUE(typeInto("EditBoxEndHoopOffset", 5, record).accepted);
    // The mesh span follows its own radius in the same way: 6 mm gives 12 accepted and 11.8
    // refused.
    record.EditBoxEndMeshRadius = 0.006f;
    EXPECT_FALSE(typeInto("EditBoxEndMeshSpan", 11.8, record).accepted);
    EXPECT_TRUE(typeInto("EditBoxEndMeshSpan", 12, record).accepted);
}

TEST(BeamSettingFields, HaunchValuesGoToTheChosenHaunch)
{
    beamSetting2 record;
    const BeamSettingField& length = *findBeamSettingField("mAxillData_length");
    ASSERT_TRUE(length.isHaunchValue());
    // The last argument picks the haunch, and only that block changes; haunch 0 keeps its initial
    // 0.6.
    EXPECT_TRUE(setBeamSettingField(record, length, 0.8, 4));
    EXPECT_FLOAT_EQ(record.haunches[4].mAxillData_length, 0.8f);
    EXPECT_FLOAT_EQ(record.haunches[0].mAxillData_length, 0.6f);
    // The value 0.8 was accepted for haunch 4, so it is the index that is refused here: a record
    // has haunches 0 to 5.
    EXPECT_FALSE(setBeamSettingField(record, length, 0.8, 6));
    const BeamSettingField& count = *findBeamSettingField("mAxillData_rbcount");
    EXPECT_TRUE(setBeamSettingField(record, count, convertBeamFieldInput(count.input, 3.9), 1));
    EXPECT_EQ(record.haunches[1].mAxillData_rbcount, 3);
    EXPECT_FALSE(setBeamSettingField(record, count, 101, 1));
}

TEST(BeamSettingFields, TheSideBarPagesShareTheirValuesAndSplitTheirBeams)
{
    const BeamSettingField& twist = *findBeamSettingField("mRebarExtend_Twist_left");
    const BeamSettingField& construction = *findBeamSettingField("mRebarExtend_Construction_left");
    // These are member pointers, so equality means both boxes write the same member of the record.
    // The target alone decides which beams receive a typed value.
    EXPECT_EQ(twist.real, construction.real);
    EXPECT_EQ(twist.target, BeamFieldTarget::Torsion);
    EXPECT_EQ(construction.target, BeamFieldTarget::Construction);
    EXPECT_EQ(findBeamSettingField("mHwThresholdValue")->target, BeamFieldTarget::All);
    EXPECT_EQ(findBeamSettingField("mRebarExtend_Bottom_left_D")->real, findBeamSettingField("mRebarExtend_Bottom_left")->real);
}

TEST(BeamSettingFields, EveryFieldIsANumberBoxOfThePanelOnce)
{
    // The check runs from field to box: each field must name a number box, and a second field
    // naming the same box makes the insert below report false.
    std::set<std::string> numberBoxes;
    for (const BeamSettingWidget& w : GUI_BeamSetting::widgetTable())
        if (w.kind == BeamWidgetKind::Number)
            numberBoxes.insert(w.name);
    std::set<std::string> seen;
    for (const BeamSettingField& f : beamSettingFields()) {
        EXPECT_TRUE(numberBoxes.count(f.widget)) << f.widget;
        EXPECT_TRUE(seen.insert(f.widget).second) << f.widget;
    }
}

TEST(BeamSettingCodes, EndAndHoopCodes)
{
    // The flag adds 0x800 to the option's code: option 2 is 3, and 0x800 + 3 = 2051. Decoding
    // drops the flag again, so 0x803 gives 2, and an unknown code such as 7 falls back to 0.
    EXPECT_EQ(encodeEndExtensionType(2, true), 2051);
    EXPECT_EQ(encodeEndExtensionType(2, false), 3);
    EXPECT_EQ(encodeEndExtensionType(0, true), 0x900);
    EXPECT_EQ(encodeEndExtensionType(-1, false), 4);
    const std::pair<int32_t, int> decoded[] = {{0x803, 2}, {1, 1}, {6, 3}, {0x804, 4}, {0x100, 0}, {7, 0}};
    for (const auto& [code, option] : decoded)
        EXPECT_EQ(decodeEndExtensionType(code), option) << code;
    EXPECT_EQ(encodeHoopType(3), 9);
    EXPECT_EQ(encodeHoopType(0), 6);
    // Decoding is not one-to-one: 4 and 7 both give option 1.
    EXPECT_EQ(decodeHoopType(4), 1);
    EXPECT_EQ(decodeHoopType(9), 3);
    EXPECT_EQ(decodeHoopType(7), 1);
}

TEST(SelectionValueQueries, CommonValue)
{
    const auto id = [](float v) { return v; };
    EXPECT_FALSE(commonValue(std::vector<float>{}, id).present);
    EXPECT_TRUE(commonValue(std::vector<float>{0.3f}, id).present);
    // Floats agree within a tolerance: a gap of 0.00005 passes, 0.0002 does not.
    EXPECT_TRUE(commonValue(std::vector<float>{0.3f, 0.30005f}, id).present);
    const auto mixed = commonValue(std::vector<float>{0.3f, 0.3002f}, id);
    EXPECT_FALSE(mixed.present);
    // The first member's value is returned even when the members differ.
    EXPECT_FLOAT_EQ(mixed.value, 0.3f);
    const auto text = [](const std::string& s) { return s; };
    // Text is compared exactly, so a trailing space is a difference.
    EXPECT_FALSE(commonValue(std::vector<std::string>{"KL1", "KL1 "}, text).present);
    EXPECT_TRUE(commonValue(std::vector<int>{3, 3}, [](int v) { return v; }).present);
    // The first value is taken as a whole number; later ones are compared with it exactly.
    EXPECT_TRUE(commonIntegerValue(std::vector<float>{2.5f, 2.0f}, id).present);
    EXPECT_EQ(commonIntegerValue(std::vector<float>{2.5f, 2.0f}, id).value, 2);
    // The same numbers in the other order disagree: the first gives 2, and 2.5 is not equal to it.
    // The result depends on selection order.
    EXPECT_FALSE(commonIntegerValue(std::vector<float>{2.0f, 2.5f}, id).present);
}

TEST(SelectionValueQueries, CommonValueWithAutoPairsEachMemberWithItsOwnReference)
{
    // A member storing this mark takes the value of its own reference.
    const float A = float(kAutomaticMark);
    struct Item {
        float stored, reference;
    };
    const auto stored = [](const Item& i) { return i.stored; };
    const auto reference = [](const Item& i) { return i.reference; };
    struct Case {
        std::vector<Item> items;
        bool inherited, present;
        float value;
    };
    // Inherited and present vary independently. Two automatic members with references 0.3 and 0.4
    // are inherited but not common, and a stored 0.3 equal to its reference still counts as
    // inherited. One member that departs from its reference, 0.25 against 0.3, clears the
    // inherited flag for the whole selection.
    const Case cases[] = {
        {{{A, 0.3f}, {A, 0.3f}}, true, true, 0.3f},
        {{{A, 0.3f}, {A, 0.4f}}, true, false, 0.3f},
        {{{0.3f, 0.3f}, {A, 0.3f}}, true, true, 0.3f},
        {{{0.25f, 0.3f}, {A, 0.3f}}, false, false, 0.25f},
        // Two beams of one plan notation, neither overriding: one value, inherited.
        {{{A, 0.35f}, {A, 0.35f}}, true, true, 0.35f},
        {{{0.4f, 0.35f}}, false, true, 0.4f},
    };
    for (const Case& c : cases) {
        const auto v = commonValueWithAuto(c.items, stored, reference);
        EXPECT_EQ(v.inherited, c.inherited);
        EXPECT_EQ(v.present, c.present);
        EXPECT_FLOAT_EQ(v.value, c.value);
    }
    EXPECT_FALSE(commonValueWithAuto(std::vector<Item>{}, stored, reference).present);
}

}  // namespace
}  // namespace zel
