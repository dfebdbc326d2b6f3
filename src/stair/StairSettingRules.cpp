/*
 * Turns edits in the stair settings panel into checked changes of a stair's or a flight's record.
 * A box's group and name lead to a row of a static table; the row's unit converts the typed
 * number, and its record kind tells which of the two float setters takes it. That setter tests the
 * range and whether the value differs, compares it with related fields where the row asks for it,
 * or hands it to a method of the record. Counts, list choices, switches and names have small
 * setters of their own, built on shared helpers that compare before they store.
 */
#include "stair/StairSettingRules.h"

#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

#include "stair/stairSetting.h"
#include "stair/subStairSetting.h"

namespace zel {

// What a rule checks beyond its plain range, or which record setter it calls.
enum class StairRuleSpecial : uint8_t {
    // The plain case: the row's range and the 0.0001 equality test decide alone.
    None,
    ShaftWidth,     // and x >= shaftGap - 0.0001, tested after the unchanged test
    ShaftOffset,    // -width/3 < x < width/3 in single precision
    ShaftGap,       // and x <= shaftWidth + 0.0001, tested after the unchanged test
    CutFlightSpan,  // unchanged by exact equality
    CoverSpacing,   // low bound: the owning stair's cover - 0.0001
    StairLength,    // x > longest flight plan length + 0.1
    // From here to the end the value goes straight to a method of the record, and the float
    // setters below do not read the row's bounds for it. The 10.0001 of the height, for example,
    // stands both in the table and in stairSetting::setTotalHeight(), and the latter decides. A
    // changed limit has to be made there too.
    TotalHeight,
    TopPlatform,
    BottomPlatform,
    TopRevise,
    BottomRevise,
    KeyHoleSpaceEdge,
    KeyHoleSpaceShaft,
    KeyHoleSpaceEnd,
    KeyHoleDepth,
    KeyHoleDepthB,
    Thickness,
    PlatformUpper,
    PlatformDown,
};

struct StairFloatRule {
    const char* group;  // "pouSetting3" for the second key holes, null for any other
    const char* input;
    StairRecordKind record;
    StairInputUnit unit;
    float stairSetting::* stairField;
    float subStairSetting::* flightField;
    double low;
    bool lowOpen;  // x > low (else x >= low)
    double high;
    bool highOpen;  // x < high (else x <= high)
    StairRuleSpecial special;
};

namespace {

using St = stairSetting;
using Fl = subStairSetting;
using Sp = StairRuleSpecial;
constexpr StairRecordKind kStairRec = StairRecordKind::Stair;
constexpr StairRecordKind kFlightRec = StairRecordKind::Flight;
constexpr StairInputUnit kStairMm = StairInputUnit::Millimetre;
constexpr StairInputUnit kStairDia = StairInputUnit::Diameter;
// Stands for no limit, in rows whose real bound depends on another field or is tested by a method
// of the record. Infinity itself is still refused, by stairRuleInRange().
constexpr double kUnbounded = 1e30;

// Builds a row for the stair's record, with a null group and a null flight field. Here special
// comes before unit, while flightRule() takes unit before special; both are scoped enums, so
// swapped arguments do not compile.
StairFloatRule stairRule(const char* input, float St::* field, double low, bool lowOpen, double high, bool highOpen,
                         Sp special = Sp::None, StairInputUnit unit = kStairMm)
{
    return {nullptr, input, kStairRec, unit, field, nullptr, low, lowOpen, high, highOpen, special};
}

// Builds a row for the flights' record. A null group makes the row match whatever group the caller
// names.
StairFloatRule flightRule(const char* input, float Fl::* field, double low, bool lowOpen, double high, bool highOpen,
                          StairInputUnit unit = kStairMm, Sp special = Sp::None, const char* group = nullptr)
{
    return {group, input, kFlightRec, unit, nullptr, field, low, lowOpen, high, highOpen, special};
}

// The table is built on the first call and is constant afterwards, so pointers into it stay valid
// and loading threads may share it. The lookup takes the first row that fits, which makes the
// order of rows with equal names part of the rules.
const std::vector<StairFloatRule>& stairFloatRules()
{
    static const std::vector<StairFloatRule> rules = [] {
        std::vector<StairFloatRule> t;
        // Table 1: the stair's record.
        t.push_back(stairRule("mEditBoxShaftWidth", &St::shaftWidth, 0, false, 0.5001, true, Sp::ShaftWidth));
        // These bounds are placeholders: the ShaftOffset case compares with a third of the stair's
        // width and does not read them.
        t.push_back(stairRule("mShaftOffset", &St::shaftOffset, -kUnbounded, true, kUnbounded, true, Sp::ShaftOffset));
        t.push_back(stairRule("mEditBoxShaftGap", &St::shaftGap, 0, false, kUnbounded, false, Sp::ShaftGap));
        t.push_back(stairRule("mEditBoxStairGap_X", &St::stairGapX, 0, true, 0.1001, true));
        t.push_back(stairRule("mEditBoxStairGap_Z", &St::stairGapZ, 0, true, 0.1001, true));
        t.push_back(stairRule("mTopPlatform_Length", &St::topPlatformLength, 0.1999, true, 2.0001, true, Sp::TopPlatform));
        t.push_back(stairRule("mBottomPlatform_Length", &St::bottomPlatformLength, 0.1999, true, 2.0001, true,
                              Sp::BottomPlatform));
        t.push_back(stairRule("mTopPlatform_LengthRevise", &St::topPlatformLengthRevise, -1.5001, true, 1.5001, true,
                              Sp::TopRevise));
        t.push_back(stairRule("mBottomPlatform_LengthRevise", &St::bottomPlatformLengthRevise, -1.5001, true, 1.5001,
                              true, Sp::BottomRevise));
        t.push_back(stairRule("cutFlightSpan", &St::cutFlightSpan, 0, false, 0.3, false, Sp::CutFlightSpan));
        t.push_back(stairRule("mCoverThinckness", &St::coverThickness, 0.0099, true, 0.0501, true));
        t.push_back(stairRule("mEditBoxHeight", &St::height, 0, true, 10.0001, false, Sp::TotalHeight));
        // Only the upper bound is used from this row. The lower one comes from the longest flight
        // at the time of the edit.
        t.push_back(stairRule("mEditBoxLength", &St::length, -kUnbounded, true, 15.0001, false, Sp::StairLength));
        t.push_back(stairRule("mEditBoxWidth", &St::width, 0, true, 6.0001, false));
        // The box and the field have different names here: mFlightGap_Y edits platformSeatGap.
        t.push_back(stairRule("mFlightGap_Y", &St::platformSeatGap, 0, true, 0.1001, true));
        // Table 2: the flights' record.
        t.push_back(flightRule("mEditBoxKeyHoleSpace_edge", &Fl::mEditBoxKeyHoleSpace_edge, 0.0799, true, 0.6001, true,
                               kStairMm, Sp::KeyHoleSpaceEdge));
        t.push_back(flightRule("mEditBoxKeyHoleSpace_shaft", &Fl::mEditBoxKeyHoleSpace_shaft, 0.0799, true, 0.6001, true,
                               kStairMm, Sp::KeyHoleSpaceShaft));
        t.push_back(flightRule("mEditBoxKeyHoleSpace_endpoint", &Fl::mEditBoxKeyHoleSpace_endpoint, 0.0799, true,
                               0.1501, true, kStairMm, Sp::KeyHoleSpaceEnd));
        t.push_back(flightRule("mEditBoxPlatformUperThickness", &Fl::mEditBoxPlatformUperThickness, 0.0999, true,
                               0.3501, true, kStairMm, Sp::PlatformUpper));
        t.push_back(flightRule("mEditBoxPlatformDownThickness", &Fl::mEditBoxPlatformDownThickness, 0.0999, true,
                               0.3501, true, kStairMm, Sp::PlatformDown));
        // The second key-hole group's boxes bear the first group's names.
        t.push_back(flightRule("mEditBoxKeyHoleRadius", &Fl::mEditBoxKeyHoleRadius_2, 0.0199, true, 0.0751, true,
                               kStairDia, Sp::None, "pouSetting3"));
        t.push_back(flightRule("mEditBoxKeyHoleRadius2", &Fl::mEditBoxKeyHoleRadius2_2, 0.0199, true, 0.0751, true,
                               kStairDia, Sp::None, "pouSetting3"));
        t.push_back(flightRule("mEditBoxKeyHoleDepth1", &Fl::mEditBoxKeyHoleDepth1_2, 0, true, kUnbounded, false,
                               kStairMm, Sp::KeyHoleDepthB, "pouSetting3"));
        // The names of the second group come again here without a group. These rows must stay
        // below the "pouSetting3" ones: a null group fits any request, so if they came first, an
        // edit in the second group would change the first group's field.
        t.push_back(flightRule("mEditBoxKeyHoleRadius", &Fl::mEditBoxKeyHoleRadius, 0.0199, true, 0.0751, true, kStairDia));
        t.push_back(flightRule("mEditBoxKeyHoleRadius2", &Fl::mEditBoxKeyHoleRadius2, 0.0199, true, 0.0751, true, kStairDia));
        t.push_back(flightRule("mEditBoxKeyHoleDepth1", &Fl::mEditBoxKeyHoleDepth1, 0, true, kUnbounded, false, kStairMm,
                               Sp::KeyHoleDepth));
        t.push_back(flightRule("mEditBoxStairThickness", &Fl::mEditBoxStairThickness, 0, true, 0.5, false, kStairMm,
                               Sp::Thickness));
        // Boxes with no check beyond their range. An open low bound of -0.0001 lets zero in, while
        // an open low bound of 0 keeps it out. Limits of Diameter rows apply to the radius: with a
        // high bound of 0.0201 a typed 40 gives 0.02 and passes, a typed 41 gives 0.0205 and is
        // refused.
        const std::tuple<const char*, float Fl::*, double, bool, double, bool, StairInputUnit> plain[] = {
            {"mEditBoxStepChamferUpper_W", &Fl::mEditBoxStepChamferUpper_W, -0.0001, true, 0.1001, true, kStairMm},
            {"mEditBoxStepChamferUpper_H", &Fl::mEditBoxStepChamferUpper_H, -0.0001, true, 0.0301, true, kStairMm},
            {"mEditBoxStepChamferDown_R", &Fl::mEditBoxStepChamferDown_R, -0.0001, true, 0.0501, true, kStairMm},
            {"mEditBoxNonSlipSpace_endpoint", &Fl::mEditBoxNonSlipSpace_endpoint, -0.0001, true, 0.0501, true, kStairMm},
            {"mEditBoxNonSlipSpace_each", &Fl::mEditBoxNonSlipSpace_each, -0.0001, true, 0.0401, true, kStairMm},
            {"mEditBoxNonSlipWidth1", &Fl::mEditBoxNonSlipWidth1, -0.0001, true, 0.0201, true, kStairMm},
            {"mEditBoxNonSlipWidth2", &Fl::mEditBoxNonSlipWidth2, -0.0001, true, 0.0201, true, kStairMm},
            {"mEditBoxNonSlipdepth", &Fl::mEditBoxNonSlipdepth, 0.0009, true, 0.0301, true, kStairMm},
            {"mNonSlipEdgeSpace", &Fl::mNonSlipEdgeSpace, 0, true, 0.1501, true, kStairMm},
            {"mNonSlipShaftSpace", &Fl::mNonSlipShaftSpace, 0, true, 0.1501, true, kStairMm},
            {"mTopHooping_EdgeSpace", &Fl::mTopHooping_EdgeSpace, -0.0001, true, 0.1001, true, kStairMm},
            {"mTopHooping_ShaftSpace", &Fl::mTopHooping_ShaftSpace, -0.0001, true, 0.1001, true, kStairMm},
            {"mTopHooping_Radius", &Fl::mTopHooping_Radius, 0, true, 0.0201, false, kStairDia},
            {"mTopHooping_Space", &Fl::mTopHooping_Space, 0.0999, true, 0.3001, true, kStairMm},
            {"mTopLongitudinal_Radius", &Fl::mTopLongitudinal_Radius, 0, true, 0.0201, false, kStairDia},
            {"mTopLongitudinal_SpaceMax", &Fl::mTopLongitudinal_SpaceMax, 0.0499, true, 0.5001, false, kStairMm},
            {"mBottomHooping_EdgeSpace", &Fl::mBottomHooping_EdgeSpace, -0.0001, true, 0.1001, true, kStairMm},
            {"mBottomHooping_ShaftSpace", &Fl::mBottomHooping_ShaftSpace, -0.0001, true, 0.1001, true, kStairMm},
            {"mBottomHooping_Radius", &Fl::mBottomHooping_Radius, 0, true, 0.0201, false, kStairDia},
            {"mBottomHooping_Space", &Fl::mBottomHooping_Space, 0.0999, true, 0.3001, true, kStairMm},
            {"mBottomLongitudinal_Radius", &Fl::mBottomLongitudinal_Radius, 0, true, 0.0201, false, kStairDia},
            {"mBottomLongitudinal_SpaceMax", &Fl::mBottomLongitudinal_SpaceMax, 0.0499, true, 0.5001, false, kStairMm},
            {"mFlightLongitudinal_TopRadius", &Fl::mFlightLongitudinal_TopRadius, 0, true, 0.0201, false, kStairDia},
            {"mFlightLongitudinal_TopSpace", &Fl::mFlightLongitudinal_TopSpace, 0.0999, true, 0.3001, true, kStairMm},
            {"mFlightHooping_Radius", &Fl::mFlightHooping_Radius, 0, true, 0.0201, false, kStairDia},
            {"mFlightHooping_Space", &Fl::mFlightHooping_Space, 0.0999, true, 0.3001, true, kStairMm},
            {"mFlightLongitudinal_BottomRadius", &Fl::mFlightLongitudinal_BottomRadius, 0, true, 0.0201, false, kStairDia},
            {"mFlightLongitudinal_BottomSpace", &Fl::mFlightLongitudinal_BottomSpace, 0.0999, true, 0.3001, true, kStairMm},
            {"mLiftPointRebar_Radius", &Fl::mLiftPointRebar_Radius, 0, true, 0.0201, false, kStairDia},
            {"mLiftPoint_EdgeSpace", &Fl::mLiftPoint_EdgeSpace, 0.0499, true, 0.3001, true, kStairMm},
            {"mLiftPoint_EachSpace", &Fl::mLiftPoint_EachSpace, 0.0499, true, 0.3001, true, kStairMm},
            {"mLiftPointRebar_EdgeSpace", &Fl::mLiftPointRebar_EdgeSpace, 0.0499, true, 0.1001, true, kStairMm},
            {"mEditBoxStepHoleEdgeSpace", &Fl::mEditBoxStepHoleEdgeSpace, -0.0001, true, 0.1501, true, kStairMm},
            {"mEditBoxStepHoleRadius", &Fl::mEditBoxStepHoleRadius, 0.0199, false, 0.07501, false, kStairDia},
            {"mEditBoxStepHoleRadius2", &Fl::mEditBoxStepHoleRadius2, 0.0199, false, 0.07501, false, kStairDia},
            {"mEditBoxStepHoleDepth1", &Fl::mEditBoxStepHoleDepth1, 0, true, 0.2001, false, kStairMm},
            {"mEdgeRebar_TopRadius", &Fl::mEdgeRebar_TopRadius, 0, true, 0.0201, false, kStairDia},
            {"mEdgeRebar_BottomRadius", &Fl::mEdgeRebar_BottomRadius, 0, true, 0.0201, false, kStairDia},
            {"mKeyHoleRebar_Radius", &Fl::mKeyHoleRebar_Radius, 0, true, 0.0201, false, kStairDia},
            {"mKeyHoleRebar_LenghtX", &Fl::mKeyHoleRebar_LenghtX, 0.1499, true, 0.5001, true, kStairMm},
            {"mKeyHoleRebar_LenghtZ", &Fl::mKeyHoleRebar_LenghtZ, -0.0001, true, 0.2001, true, kStairMm},
        };
        // Group stays null and special stays None, so these rows end in the common code at the
        // bottom of setFlightFloat().
        for (const auto& [input, field, low, lowOpen, high, highOpen, unit] : plain)
            t.push_back(flightRule(input, field, low, lowOpen, high, highOpen, unit));
        // The low bound of 0 is not used for these four: setFlightFloat() puts the stair's cover
        // less 0.0001 in its place. The high bound of 0.1001 does apply.
        for (const auto& [input, field] :
             {std::pair{"mFlightLongitudinal_TopEdgeSpace", &Fl::mFlightLongitudinal_TopEdgeSpace},
              std::pair{"mFlightLongitudinal_TopShaftSpace", &Fl::mFlightLongitudinal_TopShaftSpace},
              std::pair{"mFlightLongitudinal_BottomEdgeSpace", &Fl::mFlightLongitudinal_BottomEdgeSpace},
              std::pair{"mFlightLongitudinal_BottomShaftSpace", &Fl::mFlightLongitudinal_BottomShaftSpace}})
            t.push_back(flightRule(input, field, 0, false, 0.1001, false, kStairMm, Sp::CoverSpacing));
        return t;
    }();
    return rules;
}

// Tests a value against the row's limits, each open or closed as the row says. The low limit is a
// parameter because the cover spacings replace the row's own; other callers pass rule.low.
bool stairRuleInRange(const StairFloatRule& rule, double v, double low)
{
    // NaN and infinity are refused first, so a closed or very large bound cannot let them through.
    if (!std::isfinite(v))
        return false;
    // For the open bound 0.0999, 0.0999 itself fails and 0.1 passes; for a closed one such as
    // 0.0199 the bound itself passes.
    if (rule.lowOpen ? !(v > low) : !(v >= low))
        return false;
    return rule.highOpen ? v < rule.high : v <= rule.high;
}

// The engine's equality with a tolerance, in single precision.
bool stairValuesNear(float a, float b) { return std::fabs(a - b) <= 0.0001f; }

// Stores a value and answers whether the field changed. Ranges are the caller's task, which is why
// the setters below test n before they call this.
bool storeStairInt(int32_t& field, int32_t value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

// The same for a switch: setting it to the state it already has answers false.
bool storeStairFlag(bool& field, bool value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

}  // namespace

// Scans the table for the box's name. "mEditBoxKeyHoleRadius" in "pouSetting3" gives the row of
// mEditBoxKeyHoleRadius_2; under any other group that row is skipped and the later one, for
// mEditBoxKeyHoleRadius, is found. The pointer refers to the static table and must not be freed.
const StairFloatRule* findStairFloatRule(std::string_view group, std::string_view input)
{
    const bool second = group == "pouSetting3";
    for (const StairFloatRule& rule : stairFloatRules()) {
        if (input != rule.input)
            continue;
        // It is enough to test that a group is set, because "pouSetting3" is the one group name in
        // the table. A further group would need a real comparison here.
        if (rule.group && !second)
            continue;
        return &rule;
    }
    return nullptr;
}

// The header only declares StairFloatRule, so callers outside this file read a row's record and
// unit through these two functions.
StairRecordKind stairRuleRecord(const StairFloatRule& rule) { return rule.record; }
StairInputUnit stairRuleUnit(const StairFloatRule& rule) { return rule.unit; }

// A typed 260 in millimetres gives 0.26, a typed diameter of 12 gives the radius 0.006. Nothing is
// rounded or checked here; that is left to the setter that receives the result.
float stairInputValue(StairInputUnit unit, float typed)
{
    return unit == StairInputUnit::Diameter ? typed * 0.0005f : typed * 0.001f;
}

// Applies a stair row to the record. The cases either call the record's method, make a check
// against another field and store, or fall out of the switch to the common range test. On false
// the field keeps its old value.
bool setStairFloat(stairSetting& s, const StairFloatRule& rule, float x)
{
    // A flight row has no stairField, and going through a null member pointer would be undefined,
    // so such a row is refused here.
    if (rule.record != kStairRec || !rule.stairField)
        return false;
    // Widened to double because the bounds are doubles; the comparison then does not round the
    // bound to single precision.
    const double v = x;
    switch (rule.special) {
    case Sp::TotalHeight: return s.setTotalHeight(x);
    case Sp::TopPlatform: return s.setTopPlatformLength(x);
    case Sp::BottomPlatform: return s.setBottomPlatformLength(x);
    case Sp::TopRevise: return s.setTopPlatformLengthRevise(x);
    case Sp::BottomRevise: return s.setBottomPlatformLengthRevise(x);
    case Sp::ShaftOffset: {
        // With a width of 2.4 the offset must lie strictly between about -0.8 and 0.8. The negated
        // test also refuses NaN, and a width of zero leaves no value that passes.
        const float third = s.width / 3.0f;
        if (!(x > -third && x < third) || stairValuesNear(x, s.shaftOffset))
            return false;
        s.shaftOffset = x;
        return true;
    }
    case Sp::StairLength:
        // The longest flight counts with its positive revisions. If it measures 3.14, the length
        // must exceed 3.24 and may go up to 15.0001.
        if (!(x > s.maxFlightLength(false) + 0.1f) || v > rule.high || stairValuesNear(x, s.length))
            return false;
        s.length = x;
        return true;
    case Sp::CutFlightSpan:
        // Exact comparison, so even a change below 0.0001 is stored. This agrees with
        // geometryEquals(), which compares this field bit by bit.
        if (!stairRuleInRange(rule, v, rule.low) || x == s.cutFlightSpan)
            return false;
        s.cutFlightSpan = x;
        return true;
    case Sp::ShaftGap:
        // The gap may not exceed the shaft's width. With a width of 0.2 a gap of 0.2 passes and
        // 0.21 is refused, so to enlarge both the width has to be edited first.
        if (!stairRuleInRange(rule, v, rule.low) || stairValuesNear(x, s.shaftGap) || v > double(s.shaftWidth) + 0.0001)
            return false;
        s.shaftGap = x;
        return true;
    case Sp::ShaftWidth:
        // The counterpart of the gap's check: with a gap of 0.15 a width of 0.15 passes and 0.14
        // is refused. To reduce both, the gap has to be edited first.
        if (!stairRuleInRange(rule, v, rule.low) || stairValuesNear(x, s.shaftWidth) || v < double(s.shaftGap) - 0.0001)
            return false;
        s.shaftWidth = x;
        return true;
    default: break;
    }
    // Common path of the rows marked None, such as the width, the cover and the joint gaps.
    float& field = s.*rule.stairField;
    if (!stairRuleInRange(rule, v, rule.low) || stairValuesNear(x, field))
        return false;
    field = x;
    return true;
}

// Applies a flight row to the record, in the same way as setStairFloat(). The owner is read for
// the cover spacings alone, so for other rows it may be null.
bool setFlightFloat(subStairSetting& s, const StairFloatRule& rule, float x, const stairSetting* owner)
{
    // Refuses stair rows, whose flightField is null.
    if (rule.record != kFlightRec || !rule.flightField)
        return false;
    const double v = x;
    switch (rule.special) {
    case Sp::KeyHoleSpaceEdge: return s.setKeyHoleSpaceEdge(x);
    case Sp::KeyHoleSpaceShaft: return s.setKeyHoleSpaceShaft(x);
    case Sp::KeyHoleSpaceEnd: return s.setKeyHoleSpaceEnd(x);
    // The two key-hole groups have a depth method each, so an edit in one group must arrive with
    // the row of that group.
    case Sp::KeyHoleDepth: return s.setKeyHoleDepthFirst(x);
    case Sp::KeyHoleDepthB: return s.setKeyHoleDepthSecond(x);
    case Sp::Thickness: return s.setThickness(x);
    case Sp::PlatformUpper: return s.setUpperLandingThickness(x);
    case Sp::PlatformDown: return s.setLowerLandingThickness(x);
    case Sp::CoverSpacing: {
        // Without the owning stair there is no cover to check against: refused.
        if (!owner)
            return false;
        float& field = s.*rule.flightField;
        // With a cover of 0.015 the low bound is 0.0149: a spacing of 15 mm passes and 14 mm is
        // refused. The high bound still comes from the row.
        if (!stairRuleInRange(rule, v, double(owner->coverThickness) - 0.0001) || stairValuesNear(x, field))
            return false;
        field = x;
        return true;
    }
    default: break;
    }
    // Common path of the rows marked None: the row's range, then the equality test, then the
    // store.
    float& field = s.*rule.flightField;
    if (!stairRuleInRange(rule, v, rule.low) || stairValuesNear(x, field))
        return false;
    field = x;
    return true;
}

// A count outside its range is refused, not clamped: 6 leaves the old count in place and answers
// false. The && chain keeps storeStairInt() from running for such a value.
bool setStairNonSlipCount(subStairSetting& s, int32_t n) { return n >= 0 && n <= 5 && storeStairInt(s.mEditBoxNonSlipCount, n); }
bool setStairKeyHoleRebarCount(subStairSetting& s, int32_t n) { return n >= 0 && n <= 4 && storeStairInt(s.mKeyHoleRebar_Count, n); }
bool setStairLiftPointEachCount(subStairSetting& s, int32_t n) { return n >= 1 && n <= 3 && storeStairInt(s.mLiftPoint_EachCount, n); }
bool setStairStepHoleSpan(subStairSetting& s, int32_t n) { return n >= 0 && n <= 3 && storeStairInt(s.mStepHoleSpan, n); }

bool setStairConcreteGrade(stairSetting& s, int32_t position)
{
    // A position outside the list, such as -1, selects 2 instead of being refused. The answer is
    // still false if the record already holds 2.
    if (position < 0 || position > 8)
        position = 2;
    return storeStairInt(s.concreteIntensity, position);
}

bool setStairRebarGrade(stairSetting& s, int32_t position)
{
    // Same fallback as for the concrete, on a list of four positions.
    if (position < 0 || position > 3)
        position = 2;
    return storeStairInt(s.rebarIntensity, position);
}

// The record holds the number of pieces, not the list position: position 0 stores 1, position 2
// stores 3, and position 3 or -1 is refused.
bool setStairCutFlightNum(stairSetting& s, int32_t position)
{
    return position >= 0 && position < 3 && storeStairInt(s.cutFlightNum, position + 1);
}

// Unlike the option pairs below, a position other than 0 or 1 is refused and not turned into 1.
bool setStairStepHoleM3Type(subStairSetting& s, int32_t position)
{
    return position >= 0 && position <= 1 && storeStairInt(s.mStepHole_M3Type, position);
}

// Any type other than 0 counts as the second button, so the field receives 0 or 1 whatever number
// comes in.
bool setStairKeyHoleType(subStairSetting& s, int32_t type) { return storeStairInt(s.mKeyHoleType, type == 0 ? 0 : 1); }
bool setStairKeyHoleTypeB(subStairSetting& s, int32_t type) { return storeStairInt(s.mKeyHoleType_2, type == 0 ? 0 : 1); }
bool setStairSideLiftPointType(subStairSetting& s, int32_t type)
{
    return storeStairInt(s.mSideLiftPointType, type == 0 ? 0 : 1);
}
bool setStairStepHoleArrangeType(subStairSetting& s, int32_t type)
{
    return storeStairInt(s.mStepHoleArrangeType, type == 0 ? 0 : 1);
}

// The stair's record has a single switch here. For another name the && stops before the field is
// touched.
bool setStairSwitch(stairSetting& s, std::string_view input, bool on)
{
    return input == "mFlipStartFlight" && storeStairFlag(s.flipStartFlight, on);
}

// Finds the flag through a list of names and member pointers. A new check box needs a row in that
// list; without one its edits are answered with false and change nothing.
bool setFlightSwitch(subStairSetting& s, std::string_view input, bool on)
{
    const std::pair<const char*, bool Fl::*> switches[] = {
        {"mSeperateKeyHoleSetting", &Fl::mSeperateKeyHoleSetting},
        {"mSetRebarAvoidKeyHole", &Fl::mSetRebarAvoidKeyHole},
        {"mStairRebarAvoidKeyHole", &Fl::mStairRebarAvoidKeyHole},
        {"mSetSlip", &Fl::mSetSlip},
        {"mSetChamfer", &Fl::mSetChamfer},
        {"mSetTopKeyHole", &Fl::mSetTopKeyHole},
        {"mSetBottomKeyHole", &Fl::mSetBottomKeyHole},
        {"topavoidlongi", &Fl::topavoidlongi},
        {"mCreateLiftPoint_Side", &Fl::mCreateLiftPoint_Side},
        {"mIsCreateStepHole", &Fl::mIsCreateStepHole},
        {"mIsCreateStepHole_M3", &Fl::mIsCreateStepHole_M3},
        {"mCreateEdgeRebar", &Fl::mCreateEdgeRebar},
    };
    for (const auto& [name, field] : switches)
        if (input == name)
            return storeStairFlag(s.*field, on);
    return false;
}

// Picks the field by the box's name, then compares and copies the text. Any text is accepted, an
// empty one included; whether a ring of that name exists is not checked here.
bool setFlightRingName(subStairSetting& s, std::string_view input, const std::string& name)
{
    std::string* field = input == "mRingTypeName" ? &s.mRingTypeName
                         : input == "mSideRingTypeName" ? &s.mSideRingTypeName
                                                        : nullptr;
    if (!field || *field == name)
        return false;
    *field = name;
    return true;
}

}  // namespace zel
