/*
 * Turns parsed plan notation into the fields of a beam record and applies the naming rules for
 * such records. applyNotation goes through the notation's flags and hands each flagged bar group,
 * side bar or stirrup part to a helper, which converts millimetres to metres and writes straight
 * into the record. A value outside its range is skipped by itself, so the field keeps what it held
 * and the other fields are still written. Several notations can therefore be applied to one record
 * in turn, each overwriting only what it carries. The remaining functions copy values between
 * records and trim names.
 */
#include "recognition/BeamNotationSettings.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "catalogue/Beam2D_Data.h"
#include "recognition/UniformSetting.h"

namespace zel {

namespace {

bool inCountRange(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

// |a| + |b| without overflow, for the counts of bars not taken into the support.
int64_t absoluteSum(int32_t a, int32_t b) { return std::llabs(int64_t{a}) + std::llabs(int64_t{b}); }

// Halves the diameter and turns millimetres into metres in one factor: 25 gives 0.0125.
float radiusOf(int32_t diameter) { return static_cast<float>(diameter) * 0.0005f; }

// A radius written when 0 <= r < 0.0202 (0 < r with `positive`).
void setRadius(float& field, int32_t diameter, bool positive)
{
    const float r = radiusOf(diameter);
    // The limit sits just above 0.02 so that 40 mm passes despite float rounding, while 41 mm
    // (0.0205) is left out. Without `positive`, a diameter of 0 is written and clears the radius.
    if ((positive ? r > 0.0f : r >= 0.0f) && r < 0.0202f)
        field = r;
}

// Takes 64 bits so that a sum of two counts is compared with the range before it is narrowed.
void setCount(int32_t& field, int64_t value, int32_t low, int32_t high)
{
    if (value >= low && value <= high)
        field = static_cast<int32_t>(value);
}

// The fields of one side (top or bottom) of a Beam2D_Data.
struct BarSideFields {
    // References into the record, so a helper's writes reach it directly; the record must outlive
    // this object.
    int32_t& grade;
    float& radius1;       // first layer, main diameter
    float& radius1Plus;   // first layer, plus diameter
    float& radius2;       // second layer, main diameter
    float& radius2Plus;   // second layer, plus diameter
    int32_t& count1;
    int32_t& count1Plus;
    int32_t& count2;
    int32_t& count2Plus;
    int32_t& unextended1;
    int32_t& unextended2;
    bool firstPlusPositive;  // the bottom's first-layer plus radius must be positive too
};

// One of the three forms of a bar group: two rows, "n/m" rows of one size, or one row.
void applyBarGroup(BarSideFields f, const UniformSetting::BarGroup& g)
{
    // The lowest grade of the group wins. A 4 yields to any lower grade, and as the minimum it
    // leaves the record's grade alone.
    const int32_t grade = *std::min_element(g.grades.begin(), g.grades.end());
    if (grade != 4)
        f.grade = grade;
    const auto& v = g.values;
    // Row 1 main {0..3}, row 1 plus {4..7}, row 2 main {8..11}, row 2 plus {12..15}.
    if (v[8] != 0) {
        // Row 1 fills the second layer and row 2 the first: v[0] = 2 and v[8] = 4 give count2 = 2
        // and count1 = 4. The first layer needs at least 2 bars, the second may have 0.
        setRadius(f.radius2, v[1], false);
        setRadius(f.radius2Plus, v[5], false);
        setRadius(f.radius1, v[9], true);
        setRadius(f.radius1Plus, v[13], f.firstPlusPositive);
        setCount(f.count2, v[0], 0, 24);
        setCount(f.count2Plus, v[4], 0, 24);
        setCount(f.count1, v[8], 2, 24);
        setCount(f.count1Plus, v[12], 0, 24);
        setCount(f.unextended2, absoluteSum(v[6], v[2]), 0, 20);
        setCount(f.unextended1, absoluteSum(v[14], v[10]), 0, 20);
    } else if (v[4] == 0 && v[6] != 0) {
        // Here v[2] and v[6] are the bar counts of the two layers and v[1] is their common
        // diameter: v[1] = 25, v[2] = 2, v[6] = 4 give both radii 0.0125, count2 = 2 and count1 =
        // 4. The test for v[4] == 0 matters because with plus bars v[6] is a number of unextended
        // bars instead.
        setRadius(f.radius1, v[1], true);
        setRadius(f.radius2, v[1], false);
        setCount(f.count2, v[2], 0, 24);
        setCount(f.count1, v[6], 2, 24);
        setCount(f.unextended2, std::llabs(int64_t{v[3]}), 0, 20);
        setCount(f.unextended1, std::llabs(int64_t{v[7]}), 0, 20);
    } else {
        // A single row writes the first layer only; the second layer's fields keep their values.
        setRadius(f.radius1, v[1], true);
        setRadius(f.radius1Plus, v[5], f.firstPlusPositive);
        setCount(f.count1, v[0], 2, 24);
        setCount(f.count1Plus, v[4], 0, 24);
        setCount(f.unextended1, absoluteSum(v[6], v[2]), 0, 20);
    }
}

void applySideBars(Beam2D_Data& r, int32_t grade, int32_t count, int32_t diameter, bool torsion)
{
    if (grade != 4)
        r.rebarIntensity_Twist = grade;
    if (inCountRange(count, 1, 16))
        r.rebarCount_Twist = count;
    if (diameter != 0)
        setRadius(r.rebarRadius_Twist, diameter, true);
    // The record's own flag only: notation is applied on a search worker, to records no beam
    // object uses yet (setTorsionFlag would also reach the building's beams of the same name).
    r.isTwistMatchTwist = torsion;
}

bool isSpacingInRange(float s) { return s >= 0.0499f && s <= 0.6001f; }

// The order matters: the dense spacing and the hoop radius are written first, then read back below
// for the second zone.
void applyStirrups(Beam2D_Data& r, const UniformSetting& d)
{
    // The second stirrup zone takes what it lacks from the first.
    const int32_t grade2 = d.stirrupGrade2 == 4 ? d.stirrupGrade1 : d.stirrupGrade2;
    // Zero means not given here, as 4 does for a grade. Spacings 100 and 200 give 0.1 dense and
    // 0.2 normal; 100 alone gives 0.1 for both.
    const int32_t diameter2 = d.stirrupDiameter2 != 0 ? d.stirrupDiameter2 : d.stirrupDiameter1;
    const int32_t spacing2 = d.stirrupSpacing2 != 0 ? d.stirrupSpacing2 : d.stirrupSpacing1;
    const int32_t legs2 = d.stirrupLegs2 != 0 ? d.stirrupLegs2 : d.stirrupLegs1;
    const int32_t legs1 = d.stirrupLegs1;

    if (d.stirrupGrade1 != 4)
        r.rebarIntensity_Hoop = d.stirrupGrade1;
    if (d.stirrupDiameter1 != 0)
        setRadius(r.rebarRadius_Hoop, d.stirrupDiameter1, true);
    if (d.stirrupSpacing1 != 0) {
        const float s = static_cast<float>(d.stirrupSpacing1) * 0.001f;
        if (isSpacingInRange(s))
            r.rebarSpaceDensty_Hoop = s;
    }
    if ((legs1 != 0 && legs1 < 7) || (legs2 != 0 && legs2 < 7)) {
        // The record has one leg count for both zones, so the larger is used: 4 and 2 give 4. With
        // 4 and 8 the maximum is out of range and the old count stays.
        const int32_t n = std::max(legs1, legs2);
        if (inCountRange(n, 2, 6))
            r.rebarCount_HoopLimb = n;
    }
    // Falls back to the record's dense spacing, which may date from before this notation if it
    // brought none in range.
    float normal = r.rebarSpaceDensty_Hoop;
    if (grade2 != 4) {
        if (diameter2 != 0) {
            // One radius serves both zones, so the second can only raise it: diameters 10 and 8
            // keep 0.005.
            const float radius = std::max(radiusOf(diameter2), r.rebarRadius_Hoop);
            if (radius < 0.0202f)
                r.rebarRadius_Hoop = radius;
        }
        if (spacing2 != 0)
            normal = static_cast<float>(spacing2) * 0.001f;
    }
    if (isSpacingInRange(normal))
        r.rebarSpace_Hoop = normal;
}

bool isOpeningBracket16(char16_t c) { return c == u'(' || c == u'\uFF08'; }

}  // namespace

void applyNotation(Beam2D_Data& r, const UniformSetting& d, bool placeUnplaced)
{
    // Width and height are checked separately: 900 by 600 changes only the height. The odd limits
    // let the round values 100, 800 and 2500 mm through despite float rounding.
    if (d.flags & UniformSetting::hasSection) {
        const float width = static_cast<float>(d.width) * 0.001f;
        if (width > 0.0999f && width < 0.8001f)
            r.width = width;
        const float height = static_cast<float>(d.height) * 0.001f;
        if (height > 0.0999f && height < 2.5001f)
            r.height = height;
    }
    if (d.flags & UniformSetting::hasOnsiteHeights) {
        for (const auto& [value, field] : {std::pair{d.onsiteHeight0, &r.heightOnsite_0},
                                           std::pair{d.onsiteHeight1, &r.heightOnsite_1}}) {
            const float h = static_cast<float>(value) * 0.001f;
            if (h > -0.0001f && h < 2.5001f)
                *field = h;
        }
    }
    if (d.flags & UniformSetting::hasStirrups)
        applyStirrups(r, d);
    // Unplaced bars are kept in d.top just like top bars; without placeUnplaced they are not
    // written at all.
    if ((d.flags & UniformSetting::hasTopBars) || ((d.flags & UniformSetting::hasUnplacedBars) && placeUnplaced))
        applyBarGroup({r.rebarIntensity_Top, r.rebarRadius_Top, r.rebarRadius_Top2, r.rebarRadius2_Top,
                       r.rebarRadius2_Top2, r.rebarCount_Top, r.rebarCount_Top2, r.rebarCount2_Top, r.rebarCount2_Top2,
                       r.rebarCount_Top_UnExtended, r.rebarCount2_Top_UnExtended, false},
                      d.top);
    if (d.flags & UniformSetting::hasBottomBars)
        applyBarGroup({r.rebarIntensity_Bottom, r.rebarRadius_Bottom, r.rebarRadius_Bottom2, r.rebarRadius2_Bottom,
                       r.rebarRadius2_Bottom2, r.rebarCount_Bottom, r.rebarCount_Bottom2, r.rebarCount2_Bottom,
                       r.rebarCount2_Bottom2, r.rebarCount_Bottom_UnExtended, r.rebarCount2_Bottom_UnExtended, true},
                      d.bottom);
    if (d.flags & UniformSetting::hasTorsionBars)
        applySideBars(r, d.torsionGrade, d.torsionCount, d.torsionDiameter, true);
    // Side bars share their fields with torsion bars. When both flags are set, this later call
    // overwrites the values it has and clears the torsion flag.
    if (d.flags & UniformSetting::hasSideBars)
        applySideBars(r, d.sideGrade, d.sideCount, d.sideDiameter, false);
    // Used unscaled, unlike the lengths above, and may be negative.
    if ((d.flags & UniformSetting::hasLevelDifference) && d.levelDifference >= -0.8001f &&
        d.levelDifference <= 0.8001f)
        r.offset_y = d.levelDifference;
}

void copyRecognizedValues(Beam2D_Data& target, const Beam2D_Data& source)
{
    // The assignment below replaces the whole record, name included, so the name is set aside
    // first.
    std::string name = std::move(target.name);
    target = source;
    target.name = std::move(name);
}

std::string stripNumericSuffix(const std::string& text)
{
    size_t i = text.size();
    while (i > 0 && text[i - 1] >= '0' && text[i - 1] <= '9')
        --i;
    // Returns the text unchanged without trailing digits, when it is all digits, or when no "_"
    // precedes them. Only the last suffix goes: "KL1_2_3" gives "KL1_2".
    if (i == text.size() || i == 0 || text[i - 1] != '_')
        return text;
    return text.substr(0, i - 1);
}

std::u16string nameWithoutSpans(const std::u16string& name)
{
    size_t open = std::u16string::npos;
    // Searches from the end, so only the last bracket is cut: "A(1)(2)" gives "A(1)".
    for (size_t i = name.size(); i-- > 0;)
        if (isOpeningBracket16(name[i])) {
            open = i;
            break;
        }
    if (open == std::u16string::npos)
        return name;
    size_t end = open;
    // Doubled opening brackets go together, then the blanks before them.
    while (end > 0 && isOpeningBracket16(name[end - 1]))
        --end;
    while (end > 0 && (name[end - 1] == u' ' || name[end - 1] == u'\t' || name[end - 1] == u'\n'))
        --end;
    return end <= 1 ? name : name.substr(0, end);
}

}  // namespace zel
