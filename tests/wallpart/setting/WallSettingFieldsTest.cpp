// The bounded field setters of the wall settings panel: ranges with their open and closed ends,
// kind-dependent rows, the special rules of the main setting, the kind presets, the typed-text
// conversions, and that a refused value leaves the record's bytes as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "foundation/ArchiveWriter.h"
#include "wallpart/WallSettingFields.h"
#include "wallpart/subwall_beamSetting2.h"
#include "wallpart/subwall_endpointSetting2.h"
#include "wallpart/subwall_flatHoopSetting.h"
#include "wallpart/subwall_flatSetting2.h"
#include "wallpart/subwall_linkSetting2.h"
#include "wallpart/subwall_mainSetting.h"
#include "wallpart/subwall_outsideSetting2.h"

using namespace zel;

namespace {

// Serialises the record through its own save, so two records can be compared without naming their
// fields. The comparison sees what save writes, which makes it a check on the whole saved record
// and not just on the field under test.
template <class R>
std::string bytesOf(const R& record)
{
    ArchiveWriter w;
    record.save(w);
    return std::string(w.bytes());
}

// The typed text through the row's conversion and setter on a default record whose main leaf
// (for main settings) is the default; a refusal must leave the bytes untouched.
template <class R>
bool typeInto(const WallSettingFieldTable<R>& table, std::string_view field, std::string_view text, int kind = 0)
{
    // The kind takes part in the lookup because one field can have different rows, with different
    // ranges, for different kinds.
    const FloatFieldSpec<R>* row = table.floatField(field, kind);
    // ASSERT_NE works only in functions returning void, so a missing row is recorded as a failure
    // here and the early return below keeps it from being dereferenced.
    EXPECT_NE(row, nullptr) << field;
    if (!row)
        return false;
    // A new record per call keeps cases independent of each other. It also means a typed value
    // equal to the field's default is refused as unchanged, even when it lies inside the range.
    R record;
    const std::string before = bytesOf(record);
    // The conversion itself can refuse, for example when the number does not fit a float. The
    // setter is then never called, and the result counts as a refusal like any other.
    const std::optional<float> value = convertTypedFloat(text, row->conversion);
    const bool taken = value && row->set(record, *value);
    if (!taken)
        EXPECT_EQ(bytesOf(record), before) << field << " " << text;
    return taken;
}

// Hands the setter a stored value directly, without the typed-text conversion. This reaches values
// that a typed whole number would step over, and also NaN and infinity. Only the setter's answer
// is returned; the bytes are not compared here.
template <class R>
bool setRaw(const WallSettingFieldTable<R>& table, std::string_view field, float value, int kind = 0)
{
    const FloatFieldSpec<R>* row = table.floatField(field, kind);
    EXPECT_NE(row, nullptr) << field;
    R record;
    return row && row->set(record, value);
}

}  // namespace

TEST(WallSettingFields, FloatRangesOfTheMainSetting)
{
    struct Case {
        const char* field;
        const char* typed;
        int kind;
        bool taken;
    };
    // Most cases sit in pairs just inside and just outside one end of a range, in typed units:
    // "35" is stored as 0.035. A false can also mean an unchanged value, so when a default
    // changes, check the cases that type that same value.
    const Case cases[] = {
        {"outsideComponentWidth", "35", 0, true},
        {"outsideComponentWidth", "201", 0, false},
        {"outsideComponentWidth", "34", 0, false},
        {"pierceRadius", "0", 0, false},  // open low end
        {"pierceRadius", "40", 0, true},
        {"pierceRadius", "41", 0, false},
        {"keyHoleEdgeAngle", "5", 0, true},
        {"keyHoleEdgeAngle", "30", 0, true},
        {"keyHoleEdgeAngle", "4.9", 0, false},
        {"keyHoleEdgeAngle", "30.1", 0, false},
        {"topKeyHoleEdgeAngle", "16", 0, false},
        {"topKeyHoleEdgeAngle", "15", 0, true},
        {"onsiteHeightTop", "150", 0, true},
        {"onsiteHeightTop", "500", 0, true},
        {"onsiteHeightTop", "150", 3, true},
        {"onsiteHeightTop", "500", 3, false},
        {"onsiteHeightBottom", "600", 0, true},
        {"onsiteHeightBottom", "300", 3, false},
        {"protectionLayerThickness", "15", 0, true},
        {"protectionLayerThickness", "41", 0, false},
        {"keyHoleMarginBottom", "10000", 0, true},  // at most 10 m
        {"keyHoleMarginBottom", "10001", 0, false},
        {"topKeyHoleMarginRight", "99999999", 0, false},
        {"hoistingMarginLeftRatio", "15", 0, false},  // the stored 0.15
        {"hoistingMarginLeftRatio", "16", 0, true},
        {"hoistingMarginLeftRatio", "31", 0, false},
        {"topWallAnchorLengthFactor", "50", 0, true},
        {"topWallAnchorLengthFactor", "50.01", 0, false},
        {"cmkRadius", "9", 0, false},
        {"cmkRadius", "12", 0, true},
        {"weldingExtendLength", "0", 0, true},  // closed low end at 0 (default 0.005)
        {"mainComponentWidth", "", 0, false},   // no number reads as 0
        {"mainComponentWidth", "abc", 0, false},
        {"warmComponentLengthLeft", "-500", 0, true},
        {"warmComponentLengthLeft", "-501", 0, false},
        // A 39-digit number is out of float range and never stored.
        {"mainComponentWidth", "999999999999999999999999999999999999999", 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(typeInto(mainSettingFields(), c.field, c.typed, c.kind), c.taken) << c.field << " " << c.typed;
}

TEST(WallSettingFields, RangeEndsAreTheGivenConstantsAndAnUnchangedValueIsRefused)
{
    // The ends are slightly wider than the round figures: 0.0349 passes although 0.034 (typed
    // "34") does not, and 0.2001 passes while 0.2002 does not. A typed 35 or 200 therefore
    // survives float rounding in the conversion.
    EXPECT_TRUE(setRaw(mainSettingFields(), "outsideComponentWidth", 0.0349f));
    EXPECT_TRUE(setRaw(mainSettingFields(), "outsideComponentWidth", 0.2001f));
    EXPECT_FALSE(setRaw(mainSettingFields(), "outsideComponentWidth", 0.2002f));
    EXPECT_FALSE(setRaw(mainSettingFields(), "outsideComponentWidth", INFINITY));
    // Every ordered comparison with NaN is false, so a test written only as "below low or above
    // high" would let it through. The setter must refuse it all the same.
    EXPECT_FALSE(setRaw(mainSettingFields(), "outsideComponentWidth", NAN));
    EXPECT_FALSE(setRaw(mainSettingFields(), "cmkRadius", 0.005f));  // open low end
    EXPECT_TRUE(setRaw(mainSettingFields(), "cmkRadius", 0.0051f));

    subwall_mainSetting m;
    const FloatFieldSpec<subwall_mainSetting>* row = mainSettingFields().floatField("mainComponentWidth");
    ASSERT_NE(row, nullptr);
    // A true result means the record changed, so writing the current value back has to report
    // false.
    EXPECT_FALSE(row->set(m, m.mainComponentWidth));
    // The comparison has a tolerance: a step of 0.00009 still counts as the same value, while
    // 0.0002 counts as a change. The refused step leaves the width alone, so the next line
    // measures from the same starting width.
    EXPECT_FALSE(row->set(m, m.mainComponentWidth + 0.00009f));
    EXPECT_TRUE(row->set(m, m.mainComponentWidth + 0.0002f));
}

// Each line works on its own default record, so their order does not matter. An expected true also
// relies on the record's default differing from the typed value; changing a default to one of
// these numbers turns that line into a refusal.
TEST(WallSettingFields, PartRecordRanges)
{
    // Kind-dependent hoop rows.
    EXPECT_TRUE(typeInto(hoopSettingFields(), "hoopBottomMargin", "18", 0));
    // The same field has another range for kind 3: 18 and 180 are both taken for kind 0 and both
    // refused here.
    EXPECT_FALSE(typeInto(hoopSettingFields(), "hoopBottomMargin", "18", 3));
    EXPECT_TRUE(typeInto(hoopSettingFields(), "hoopBottomMargin", "180", 0));
    EXPECT_FALSE(typeInto(hoopSettingFields(), "hoopBottomMargin", "180", 3));
    // These two rows go the other way round: 120 is refused for kinds 0, 1 and 2 and taken for
    // kind 3. The lookup has to find a row for each of the kinds, or typeInto reports a failure.
    for (int kind : {0, 1, 2}) {
        EXPECT_FALSE(typeInto(hoopSettingFields(), "hoopTopMargin", "120", kind));
        EXPECT_FALSE(typeInto(hoopSettingFields(), "bandBarMargin", "120", kind));
    }
    EXPECT_TRUE(typeInto(hoopSettingFields(), "hoopTopMargin", "120", 3));
    EXPECT_TRUE(typeInto(hoopSettingFields(), "bandBarMargin", "120", 3));
    // Open low ends.
    EXPECT_FALSE(typeInto(hoopSettingFields(), "edgeBarSpacingY", "49"));
    EXPECT_TRUE(typeInto(hoopSettingFields(), "edgeBarSpacingY", "50"));
    EXPECT_TRUE(typeInto(hoopSettingFields(), "extraAnchorMargin", "25"));
    EXPECT_FALSE(typeInto(hoopSettingFields(), "extraAnchorMargin", "24"));
    EXPECT_TRUE(typeInto(hoopSettingFields(), "flatRadiusValueA", "1"));
    EXPECT_FALSE(typeInto(hoopSettingFields(), "flatRadiusValueA", "0"));
    // Both 2 and 10 belong to the range, and the neighbours 1 and 11 do not.
    EXPECT_TRUE(typeInto(hoopSettingFields(), "flatRadiusValueR", "2"));
    EXPECT_TRUE(typeInto(hoopSettingFields(), "flatRadiusValueR", "10"));
    EXPECT_FALSE(typeInto(hoopSettingFields(), "flatRadiusValueR", "1"));
    EXPECT_FALSE(typeInto(hoopSettingFields(), "flatRadiusValueR", "11"));
    // Beam, end point, link, outside and flat rows.
    EXPECT_TRUE(typeInto(wallBeamSettingFields(), "extendLengthLeft", "-1000"));
    // Negative lengths are valid down to a limit: -1000 is taken and -1100 is not.
    EXPECT_FALSE(typeInto(wallBeamSettingFields(), "extendLengthLeft", "-1100"));
    EXPECT_TRUE(typeInto(wallBeamSettingFields(), "customWindowHeight", "300"));
    EXPECT_TRUE(typeInto(wallBeamSettingFields(), "customWindowHeight", "5800"));
    EXPECT_FALSE(typeInto(wallBeamSettingFields(), "customWindowHeight", "5900"));
    EXPECT_FALSE(typeInto(wallBeamSettingFields(), "topBarEndLengthLeft", "0"));
    EXPECT_TRUE(typeInto(endpointSettingFields(), "edgeBarIntoBeam", "-100"));
    EXPECT_FALSE(typeInto(endpointSettingFields(), "edgeBarIntoBeam", "-110"));
    EXPECT_TRUE(typeInto(endpointSettingFields(), "verticalBarMarginSide", "15"));
    EXPECT_FALSE(typeInto(linkSettingFields(), "conBarHoleDistance", "110"));
    EXPECT_TRUE(typeInto(outsideSettingFields(), "conBarLength", "300"));
    EXPECT_FALSE(typeInto(outsideSettingFields(), "conBarLength", "1600"));
    // Zero is an accepted length here, unlike for topBarEndLengthLeft above.
    EXPECT_TRUE(typeInto(flatSettingFields(), "verticalBarExtendLengthBold", "0"));
}

TEST(WallSettingFields, WholeNumberFields)
{
    struct Case {
        const char* field;
        const char* typed;
        bool taken;
    };
    // Runs the typed text through both steps, conversion and setter, on a new record for each
    // call. A refusal by either step gives false, so the table below does not tell which of them
    // refused.
    auto beamCount = [](const char* field, const char* typed) {
        const IntFieldSpec<subwall_beamSetting2>* row = wallBeamSettingFields().intField(field);
        EXPECT_NE(row, nullptr);
        subwall_beamSetting2 beam;
        // Starts from 5 because no accepted case below ends up as 5; otherwise a valid count would
        // be refused as unchanged.
        beam.*(row->member) = 5;
        const std::optional<int32_t> n = convertTypedInt(typed, row->conversion);
        return n && row->set(beam, *n);
    };
    // 4294967298 is 2^32 + 2, which would wrap to the valid count 2 in 32 bits, so it must be
    // refused before any narrowing. 8.9 is cut to 8 and still fits, whereas 9 is over the end.
    const Case beam[] = {{"bottomBarCount", "2", true},          {"bottomBarCount", "8", true},
                         {"bottomBarCount", "1", false},         {"bottomBarCount", "9", false},
                         {"bottomBarCount", "8.9", true},        {"bottomBarCount", "-3", false},
                         {"bottomBarCount", "4294967298", false}, {"bottomBarCount", "", false},
                         {"bottomBarCount", "2.99999999", true},  // read as the float 3, then cut: 3
                         {"additionalHoopCount", "0", true},     {"additionalHoopCount", "10", true},
                         {"additionalHoopCount", "11", false},   {"twistBarCount", "7", false}};
    for (const Case& c : beam)
        EXPECT_EQ(beamCount(c.field, c.typed), c.taken) << c.field << " " << c.typed;

    auto mainCount = [](const char* field, const char* typed) {
        const IntFieldSpec<subwall_mainSetting>* row = mainSettingFields().intField(field);
        EXPECT_NE(row, nullptr);
        subwall_mainSetting m;
        // The start value 4 is what makes "4.4" a refusal: it rounds to 4, which is in range but
        // already stored.
        m.*(row->member) = 4;
        const std::optional<int32_t> n = convertTypedInt(typed, row->conversion);
        return n && row->set(m, *n);
    };
    const Case main[] = {{"hoistingCount", "1", false},  {"hoistingCount", "7", false},
                         {"hoistingCount", "2", true},   {"hoistingCount", "6", true},
                         // rounded, halves away from zero: 4.5 is 5, 4.4 the current 4
                         {"hoistingCount", "4.5", true}, {"hoistingCount", "4.4", false},
                         {"weightReduceVerticalCountMax", "0", true}, {"bracePartCountX", "6", false}};
    for (const Case& c : main)
        EXPECT_EQ(mainCount(c.field, c.typed), c.taken) << c.field << " " << c.typed;

    // The density bar counts take 0 to 10.
    const IntFieldSpec<subwall_flatHoopSetting>* density = hoopSettingFields().intField("increaseDensityBarCountLeft");
    // Here the test body returns void, so ASSERT_NE can stop it before the row is used.
    ASSERT_NE(density, nullptr);
    subwall_flatHoopSetting hoop;
    // The setter is called without a conversion, on one shared record. The two refusals are for
    // range, since the record holds 10 by then.
    EXPECT_TRUE(density->set(hoop, 0));
    EXPECT_TRUE(density->set(hoop, 10));
    EXPECT_FALSE(density->set(hoop, 11));
    EXPECT_FALSE(density->set(hoop, -1));
}

TEST(WallSettingFields, ListBackedIntegersTakeOnlyTheirEntries)
{
    struct Case {
        const char* field;
        int32_t count;
    };
    // The limits come from the list sizes themselves, so a list that grows moves its own cases
    // with it. Valid entries are indices from 0 to count - 1, and count itself is already one too
    // far.
    for (const Case& c : {Case{"rebarGrade", kSteelGradeCount}, Case{"seismicGrade", kSeismicGradeCount},
                          Case{"concreteGrade", kConcreteGradeCount}}) {
        const IntFieldSpec<subwall_mainSetting>* row = mainSettingFields().intField(c.field);
        ASSERT_NE(row, nullptr) << c.field;
        subwall_mainSetting m;
        // The start must differ from the first value that should be accepted, count - 1. That
        // holds for a list of any length but two. Setting 0 afterwards is then a change as well.
        m.*(row->member) = 1;
        EXPECT_FALSE(row->set(m, -1)) << c.field;
        EXPECT_FALSE(row->set(m, c.count)) << c.field;
        EXPECT_TRUE(row->set(m, c.count - 1)) << c.field;
        EXPECT_TRUE(row->set(m, 0)) << c.field;
    }
    subwall_flatHoopSetting hoop;
    const IntFieldSpec<subwall_flatHoopSetting>* pull = hoopSettingFields().intField("pullType");
    ASSERT_NE(pull, nullptr);
    EXPECT_FALSE(pull->set(hoop, -1));
    // Two entries, 0 and 1, so 2 is the first index past the end.
    EXPECT_FALSE(pull->set(hoop, 2));
    EXPECT_TRUE(pull->set(hoop, 0));

    subwall_mainSetting m;
    // Kinds run from 0 to 3. The default record already has kind 0, so all three calls are
    // refused, and the check at the end shows that none of them wrote the kind.
    EXPECT_FALSE(setWallKind(m, -1));
    EXPECT_FALSE(setWallKind(m, 4));
    EXPECT_FALSE(setWallKind(m, 0));  // unchanged: no preset
    EXPECT_EQ(m.wallPrefabType, 0);
}

TEST(WallSettingFields, SpecialRulesOfTheMainSetting)
{
    struct MinLength {
        int kind;
        float value;
        bool taken;
    };
    // The lower limit follows the kind: 0.3 is too short for kind 0 but fine for kind 2, which in
    // turn refuses 0.19. Kind 7 is none of the known kinds; it takes even 0.05, yet the upper end
    // still holds and refuses 0.6002.
    for (const MinLength& c : {MinLength{0, 0.3f, false}, MinLength{2, 0.3f, true}, MinLength{1, 0.3999f, true},
                               MinLength{3, 0.39f, false}, MinLength{7, 0.05f, true}, MinLength{7, 0.6002f, false},
                               MinLength{2, 0.19f, false}}) {
        subwall_mainSetting m;
        // Assigned directly because setWallKind would refuse kind 7 and would also apply the
        // preset, which writes the very length under test.
        m.wallPrefabType = c.kind;
        EXPECT_EQ(setEndpointMinLength(m, c.value), c.taken) << c.kind << " " << c.value;
    }

    subwall_mainSetting m;
    m.mainComponentWidth = 0.2f;
    EXPECT_TRUE(setHoistingMargin(m, -0.05f));
    // Refused for its value, and it must leave -0.05 stored, or the next line would not be a
    // repeat.
    EXPECT_FALSE(setHoistingMargin(m, -0.07f));
    EXPECT_FALSE(setHoistingMargin(m, -0.05f));  // unchanged
    EXPECT_FALSE(setHoistingMargin(m, NAN));

    subwall_mainSetting brace;
    brace.bracePartMargin_bottom = 0.55f;
    brace.bracePartSpacing = 1.39f;
    brace.bracePartCount_y = 2;
    EXPECT_FALSE(setBracePartCountY(brace, 3, 2.8f));  // 0.55 + 2.78 - 0.1 = 3.23 > 2.8
    // The same 3.23 fits under 3.3. Without the 0.1 deduction the sum would be 3.33 and the count
    // would be refused, so this case pins the allowance.
    EXPECT_TRUE(setBracePartCountY(brace, 3, 3.3f));
    // With 100 of height the height rule cannot be the reason, so 5 and 0 fail on the count's own
    // range. The accepted calls below show that 4 and 1 are its ends.
    EXPECT_FALSE(setBracePartCountY(brace, 5, 100.0f));
    EXPECT_FALSE(setBracePartCountY(brace, 0, 100.0f));
    EXPECT_TRUE(setBracePartCountY(brace, 4, 0.0f));  // no height: no height rule
    // A NaN height is treated like no height, and the count still has to differ from the 4 just
    // stored.
    EXPECT_TRUE(setBracePartCountY(brace, 1, NAN));
}

// The kind presets as the landed defaults apply them, row by row.
TEST(WallSettingFields, WallKindPresets)
{
    // The values a record must hold after the switch to that kind. The member sideKeys stands for
    // four fields, the left and right key holes and link bolts, and flagB is compared with
    // auxiliarySwitch.
    struct Preset {
        int kind;
        float cover, panel, bottomJoint, minLength;
        int hoisting;
        uint8_t sideKeys, flagB;
        float pierceBottom, pierceGap, pierceSpacingY, braceSide, braceBottom, braceSpacing;
    };
    // Kinds 1 and 3 differ in this table only in bottomJoint, 0.05 against 0.07. Kind 2 is the one
    // with its own pierce and brace distances; the other three share theirs.
    const Preset presets[] = {
        {0, 0.02f, 0.1f, 0.02f, 0.45f, 0, 0, 0, 0.15f, 0.15f, 0.3f, 0.3f, 0.55f, 1.39f},
        {1, 0.015f, 0.05f, 0.05f, 0.4f, 1, 0, 0, 0.15f, 0.15f, 0.3f, 0.3f, 0.55f, 1.39f},
        {2, 0.025f, 0.1f, 0.02f, 0.2f, 0, 1, 1, 0.17f, 0.1f, 0.5f, 0.4f, 0.7f, 1.6f},
        {3, 0.015f, 0.05f, 0.07f, 0.4f, 1, 0, 0, 0.15f, 0.15f, 0.3f, 0.3f, 0.55f, 1.39f},
    };
    for (const Preset& p : presets) {
        subwall_mainSetting m;
        // Setting the current kind is refused and applies no preset, so each row starts from a
        // different kind.
        m.wallPrefabType = p.kind == 0 ? 1 : 0;
        // These three fields are seeded with values that a preset must visibly overwrite or leave.
        // The window plates end as 0 for kinds 1 and 3 and stay 1 otherwise, and the top key hole
        // is cleared by every kind.
        m.haveWindowPlate.fill(1);
        m.createKeyHole_Top = 1;
        m.onsiteHeight_upper_main = 0.3f;
        ASSERT_TRUE(setWallKind(m, p.kind));
        EXPECT_EQ(m.wallPrefabType, p.kind);
        EXPECT_FLOAT_EQ(m.protection_Layer_Thickness, p.cover);
        EXPECT_FLOAT_EQ(m.outsidePanelThickness, p.panel);
        EXPECT_FLOAT_EQ(m.onsiteHeight_bottom_main, p.bottomJoint);
        // Kind 3 alone writes the upper joint; for the others the seeded 0.3 has to survive.
        EXPECT_FLOAT_EQ(m.onsiteHeight_upper_main, p.kind == 3 ? 0.12f : 0.3f);
        EXPECT_FLOAT_EQ(m.endPoinComponentMinLength, p.minLength);
        EXPECT_EQ(m.wall_Hoisting_Type, p.hoisting);
        EXPECT_EQ(m.createKeyHole_left, p.sideKeys);
        EXPECT_EQ(m.createKeyHole_right, p.sideKeys);
        EXPECT_EQ(m.createLinkBolt_left, p.sideKeys);
        EXPECT_EQ(m.createLinkBolt_right, p.sideKeys);
        EXPECT_EQ(m.createKeyHole_Top, 0);
        EXPECT_EQ(m.auxiliarySwitch, p.flagB);
        EXPECT_EQ(m.haveWindowPlate[0], (p.kind == 1 || p.kind == 3) ? 0 : 1);
        EXPECT_FLOAT_EQ(m.pierceMarginWallTop, 0.15f);
        EXPECT_FLOAT_EQ(m.pierceMarginWallBottom, p.pierceBottom);
        EXPECT_FLOAT_EQ(m.pierceMarginWallGap, p.pierceGap);
        EXPECT_FLOAT_EQ(m.pierceMarginWallSpacingY, p.pierceSpacingY);
        EXPECT_FLOAT_EQ(m.bracePartMargin_left, p.braceSide);
        EXPECT_FLOAT_EQ(m.bracePartMargin_right, p.braceSide);
        EXPECT_FLOAT_EQ(m.bracePartMargin_bottom, p.braceBottom);
        EXPECT_FLOAT_EQ(m.bracePartSpacing, p.braceSpacing);
    }
}

TEST(WallSettingFields, FlagsCompareTheLowByte)
{
    const FlagFieldSpec<subwall_mainSetting>* row = mainSettingFields().flagField("skipBend");
    ASSERT_NE(row, nullptr);
    subwall_mainSetting m;
    m.skipBend = 0;
    EXPECT_FALSE(row->set(m, 0x100));  // low byte 0: unchanged
    EXPECT_TRUE(row->set(m, 1));
    // The low byte of 0x101 is 1, equal to the stored flag, so the higher bits do not make it a
    // change.
    EXPECT_FALSE(row->set(m, 0x101));
    EXPECT_EQ(m.skipBend, 1);
}

TEST(WallSettingFields, TypedTextConversions)
{
    // Parsing stops at the first character that cannot continue the number. Text without any
    // digits gives 0 and not an empty result, which leaves its refusal to the field's range.
    EXPECT_EQ(parseTypedNumber("12abc"), 12.0f);
    EXPECT_EQ(parseTypedNumber(""), 0.0f);
    EXPECT_EQ(parseTypedNumber("-"), 0.0f);
    EXPECT_EQ(parseTypedNumber("-7.5"), -7.5f);
    // Thirty-nine nines are about 1e39, above the largest float of about 3.4e38, so the result is
    // empty and not infinity.
    EXPECT_FALSE(parseTypedNumber(std::string(39, '9')).has_value());
    // The expected values repeat the float arithmetic because the comparison is exact. For a bar
    // the typed number is a diameter and half of it is stored: 16 gives 0.008.
    EXPECT_EQ(convertTypedFloat("35", TypedConversion::Millimetre), 35.0f * 0.001f);
    EXPECT_EQ(convertTypedFloat("16", TypedConversion::BarDiameter), 16.0f * 0.0005f);
    EXPECT_EQ(convertTypedFloat("45", TypedConversion::Degree), 45.0f * 0.017453292f);
    // Multiplying by 0.001 and then by 1000 can round differently from the plain 12, so both steps
    // and their order matter to an exact comparison.
    EXPECT_EQ(convertTypedFloat("12", TypedConversion::AnchorFactor), (12.0f * 0.001f) * 1000.0f);
    EXPECT_EQ(convertTypedInt("2.5", TypedConversion::WholeRounded), 3);
    EXPECT_EQ(convertTypedInt("-2.5", TypedConversion::WholeRounded), -3);
    EXPECT_EQ(convertTypedInt("2.9", TypedConversion::WholeTruncated), 2);
    // Unlike the float parser above, a whole-number conversion gives no value when the text holds
    // no number.
    EXPECT_FALSE(convertTypedInt("x", TypedConversion::WholeTruncated).has_value());
    // 3000000000 exceeds the int32 maximum of 2147483647. The next case, a 401-digit number, does
    // not even fit a double.
    EXPECT_FALSE(convertTypedInt("3000000000", TypedConversion::WholeRounded).has_value());
    EXPECT_FALSE(convertTypedInt("1" + std::string(400, '0'), TypedConversion::WholeTruncated).has_value());
    EXPECT_EQ(convertTypedInt("2.99999999", TypedConversion::WholeTruncated), 3);
    EXPECT_EQ(roundTypedNumber(-0.5f), -1);
    EXPECT_FALSE(roundTypedNumber(3e9f).has_value());
}

// Every row names a field and a control, fields are unique per record and scope, and every
// row's range is not empty.
TEST(WallSettingFields, TablesAreWellFormed)
{
    // A generic lambda, since each table is typed on a different record.
    auto check = [](const auto& table, const char* record) {
        std::set<std::string> seen;
        for (const auto& row : table.floats) {
            EXPECT_FALSE(row.field.empty()) << record;
            EXPECT_FALSE(row.control.empty()) << record << " " << row.field;
            // Floats need low strictly below high, because with an open end equal limits would
            // leave no value. For whole numbers equal limits still allow one, hence the weaker
            // check further down.
            EXPECT_LT(row.low, row.high) << record << " " << row.field;
            // The scope is part of the key, so one control may have several rows as long as they
            // serve different scopes. The set drops repeats, and a size below the row count
            // therefore reveals a double binding.
            seen.insert(std::string(row.control) + "#" + std::to_string(int(row.scope)));
        }
        for (const auto& row : table.ints)
            EXPECT_LE(row.low, row.high) << record << " " << row.field;
        EXPECT_EQ(seen.size(), table.floats.size()) << record << ": a control is bound twice";
    };
    check(mainSettingFields(), "main");
    check(hoopSettingFields(), "hoop");
    check(flatSettingFields(), "flat");
    check(endpointSettingFields(), "endpoint");
    check(wallBeamSettingFields(), "beam");
    check(linkSettingFields(), "link");
    check(outsideSettingFields(), "outside");
}

// A number box edits one field of one record: no box name is bound in two records.
TEST(WallSettingFields, EveryNumberBoxBelongsToOneRecord)
{
    // A multiset keeps repeated names, which is how a box bound in two tables shows up as a count
    // of 2.
    std::multiset<std::string> boxes;
    auto collect = [&boxes](const auto& table) {
        // Names are first made unique within the table, since kind-dependent rows may share a box.
        // Only repeats across tables reach the multiset.
        std::set<std::string> own;
        for (const auto& row : table.floats)
            own.insert(std::string(row.control));
        for (const auto& row : table.ints)
            if (row.conversion != TypedConversion::Entry)
                own.insert(std::string(row.control));
        boxes.insert(own.begin(), own.end());
    };
    // Each table is collected exactly once; a second call for the same one would make its boxes
    // look shared. A new settings table needs a line here and in the test above.
    collect(mainSettingFields());
    collect(hoopSettingFields());
    collect(flatSettingFields());
    collect(endpointSettingFields());
    collect(wallBeamSettingFields());
    collect(linkSettingFields());
    collect(outsideSettingFields());
    for (const std::string& box : boxes)
        EXPECT_EQ(boxes.count(box), 1u) << box;
}
