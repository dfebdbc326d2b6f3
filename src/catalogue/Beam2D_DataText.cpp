// Beam section settings: annotation text and comparison.
#include <charconv>
#include <cmath>

#include "catalogue/Beam2D_Data.h"
#include "foundation/RebarGrades.h"

namespace zel {

namespace {

constexpr const char* kNormal = "[colour='ff000000']";
constexpr const char* kWarn = "[colour='ffed0e0e']";

// Metres of radius to whole millimetres of diameter, hence the factor 2000. Rounding matters
// because 0.011f is slightly below 0.011: the product is just under 22 and plain truncation would
// give 21.
int64_t diameterMm(float radius)
{
    return std::lround(static_cast<double>(radius) * 2000.0);
}

int64_t lengthMm(float metres)
{
    return std::lround(static_cast<double>(metres) * 1000.0);
}

std::string text(int64_t v)
{
    return std::to_string(v);
}

// One layer of bars in up to two diameters: count1 bars of d1 and count2 bars of d2, diameters in
// millimetres. unextended belongs to the layer as a whole, not to one of the diameters.
struct Row {
    int64_t count1, count2;
    int64_t d1, d2;
    int64_t unextended;
};

// Writes one layer, merging equal diameters into a single term. Different diameters are joined by
// a plus, and the unextended bars are charged to the second diameter first: with S as the symbol,
// {2, 2, 25, 22, 3} gives 2S25(-1)+2S22(-2).
std::string rowText(Row row, const std::string& symbol)
{
    std::string out;
    int64_t u = row.unextended;
    if (row.d1 == row.d2) {
        out += text(row.count1 + row.count2) + symbol + text(row.d1);
    } else {
        out += text(row.count1) + symbol + text(row.d1);
        if (row.count2 != 0) {
            // e is the part of the unextended bars that exceeds the second diameter's count. Once
            // it is printed, u is cut to count2 so that the closing suffix does not count those
            // bars again. With count2 = 2 and one unextended bar, e is -1 and the whole mark
            // follows the second term.
            const int64_t e = u - row.count2;
            if (e > 0) {
                out += "(-" + text(e) + ")";
                u = row.count2;
            }
            out += "+" + text(row.count2) + symbol + text(row.d2);
        }
    }
    if (u != 0)
        out += "(-" + text(u) + ")";
    return out;
}

// One group (top or bottom): row 1 and row 2, each with two diameters.
std::string groupText(Row row1, Row row2, const std::string& symbol)
{
    const int64_t a = row1.count1, b = row1.count2, c = row2.count1, d = row2.count2;
    const bool sameDiameters = row1.d1 == row1.d2 && row1.d1 == row2.d1 && row1.d1 == row2.d2;
    std::string out;
    // The short form needs one diameter for the whole group. The test on the counts is separate
    // because unused radii default to 0: a plain row of 4 bars of 22 has differing diameters on
    // paper, yet must still come out as 4S22.
    if ((b == 0 && c == 0 && d == 0) || sameDiameters) {
        out += text(a + b + c + d) + symbol + text(row1.d1);
        // After the total, row 2 is printed ahead of row 1: 4 bars in row 1 and 2 in row 2, all of
        // 22, give 6S22 2/4, or 6S22 2(-2)/4 when both bars of row 2 are unextended.
        if (c + d != 0) {
            out += " " + text(c + d);
            if (row2.unextended != 0)
                out += "(-" + text(row2.unextended) + ")";
            out += "/" + text(a + b);
            if (row1.unextended != 0)
                out += "(-" + text(row1.unextended) + ")";
        } else if (row1.unextended != 0) {
            out += "(-" + text(row1.unextended) + ")";
        }
    } else if (c != 0 || b != 0) {
        // Mixed diameters have no common total, so each row writes its own terms, again row 2
        // first: 2 bars of 20 over a row of 2 of 25 and 2 of 22 give 2S20/2S25+2S22.
        if (c != 0)
            out += rowText(row2, symbol) + "/";
        out += rowText(row1, symbol);
    }
    return out;
}

// The tolerance is absolute, 0.4 mm for values in metres, so radii of 4 mm and 5 mm stay distinct.
// A NaN compares false and therefore matches nothing, not even itself.
bool near(float a, float b)
{
    return std::fabs(a - b) <= 4e-4f;
}

}  // namespace

std::string Beam2D_Data::annotationText(bool colour, bool sizeLine) const
{
    std::string out;
    auto tag = [&](bool warn) {
        if (colour)
            out += warn ? kWarn : kNormal;
    };
    tag(width <= 0.0f || height <= 0.0f);
    if (sizeLine) {
        out += width <= 0.0f ? std::string("???") : text(lengthMm(width));
        out += "*";
        const bool split = heightOnsite_0 > 0.0f && heightOnsite_1 > 0.0f;
        if (height > 0.0f || split) {
            // Gives the height a tag of its own, so that the red of a missing width does not carry
            // over to it.
            tag(false);
            // The total is printed only when it differs from the sum of the two parts by more than
            // 1 mm. A height of 0.6 with parts 0.35 and 0.25 shows just (350+250); with parts 0.35
            // and 0.2 it shows 600 and then (350+200) in red. Without parts the sum is 0 and 600
            // stands alone.
            if (std::fabs(height - (heightOnsite_0 + heightOnsite_1)) > 0.001f) {
                out += text(lengthMm(height));
                tag(true);
            }
            if (split)
                out += "(" + text(lengthMm(heightOnsite_0)) + "+" + text(lengthMm(heightOnsite_1)) + ")";
        } else {
            out += "???";
        }
        out += "\n";
    }

    // Grade 4, the default of all four grade fields, is the undefined one that turns the segment
    // red.
    tag(rebarIntensity_Hoop == 4);
    const int64_t dense = lengthMm(rebarSpaceDensty_Hoop);
    const int64_t normal = lengthMm(rebarSpace_Hoop);
    out += rebarGradeSymbolCad(rebarIntensity_Hoop) + text(diameterMm(rebarRadius_Hoop)) + "@" + text(dense);
    // The default spacings, radius and limb count give S8@100 / 200(2) with S as the symbol; equal
    // spacings shorten this to S8@100(2).
    if (dense != normal)
        out += " / " + text(normal);
    if (rebarCount_HoopLimb != 0)
        out += "(" + text(rebarCount_HoopLimb) + ")";
    out += "\n";

    tag(rebarIntensity_Top == 4);
    out += groupText({rebarCount_Top, rebarCount_Top2, diameterMm(rebarRadius_Top), diameterMm(rebarRadius_Top2),
                      rebarCount_Top_UnExtended},
                     {rebarCount2_Top, rebarCount2_Top2, diameterMm(rebarRadius2_Top), diameterMm(rebarRadius2_Top2),
                      rebarCount2_Top_UnExtended},
                     rebarGradeSymbolCad(rebarIntensity_Top));
    // Tagged before the separator, which therefore takes the colour of the bottom bars.
    tag(rebarIntensity_Bottom == 4);
    out += " ; ";
    out += groupText({rebarCount_Bottom, rebarCount_Bottom2, diameterMm(rebarRadius_Bottom),
                      diameterMm(rebarRadius_Bottom2), rebarCount_Bottom_UnExtended},
                     {rebarCount2_Bottom, rebarCount2_Bottom2, diameterMm(rebarRadius2_Bottom),
                      diameterMm(rebarRadius2_Bottom2), rebarCount2_Bottom_UnExtended},
                     rebarGradeSymbolCad(rebarIntensity_Bottom));
    out += "\n";

    if (rebarCount_Twist != 0) {
        tag(rebarIntensity_Twist == 4);
        // The side-bar diameter is truncated, not rounded.
        const auto twist = static_cast<int64_t>(static_cast<double>(rebarRadius_Twist) * 2000.0);
        out += std::string(isTwistMatchTwist ? "N" : "G") + text(rebarCount_Twist) + rebarGradeSymbolCad(rebarIntensity_Twist)
             + text(twist) + "\n";
    }
    if (offset_y != 0.0f) {
        tag(false);
        char buffer[32];
        // Unlike the other lengths, the offset is printed in metres with three decimals, and only
        // the plus sign has to be added by hand: 0.05 gives (+0.050) and -0.05 gives (-0.050).
        // to_chars writes no terminating zero, so the string has to be bounded by result.ptr.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(offset_y),
                                          std::chars_format::fixed, 3);
        out += "(";
        if (offset_y > 0.0f)
            out += "+";
        out += std::string(buffer, result.ptr) + ")";
    }
    return out;
}

bool Beam2D_Data::sameParameters(const Beam2D_Data& o) const
{
    // Name and madeBySearch take no part in the comparison, so two differently named records can
    // be equal. A new reinforcement field has to be added to one of these groups, or records
    // differing only in it will pass as the same.
    const bool lengths = near(width, o.width) && near(height, o.height) && near(offset_y, o.offset_y)
        && near(heightOnsite_0, o.heightOnsite_0) && near(heightOnsite_1, o.heightOnsite_1)
        && near(rebarRadius_Top, o.rebarRadius_Top) && near(rebarRadius_Top2, o.rebarRadius_Top2)
        && near(rebarRadius2_Top, o.rebarRadius2_Top) && near(rebarRadius2_Top2, o.rebarRadius2_Top2)
        && near(rebarRadius_Bottom, o.rebarRadius_Bottom) && near(rebarRadius_Bottom2, o.rebarRadius_Bottom2)
        && near(rebarRadius2_Bottom, o.rebarRadius2_Bottom) && near(rebarRadius2_Bottom2, o.rebarRadius2_Bottom2)
        && near(rebarRadius_Twist, o.rebarRadius_Twist) && near(rebarRadius_Hoop, o.rebarRadius_Hoop)
        && near(rebarSpace_Hoop, o.rebarSpace_Hoop) && near(rebarSpaceDensty_Hoop, o.rebarSpaceDensty_Hoop);
    const bool counts = rebarCount_Top == o.rebarCount_Top && rebarCount_Top2 == o.rebarCount_Top2
        && rebarCount2_Top == o.rebarCount2_Top && rebarCount2_Top2 == o.rebarCount2_Top2
        && rebarCount_Top_UnExtended == o.rebarCount_Top_UnExtended
        && rebarCount2_Top_UnExtended == o.rebarCount2_Top_UnExtended && rebarCount_Bottom == o.rebarCount_Bottom
        && rebarCount_Bottom2 == o.rebarCount_Bottom2 && rebarCount2_Bottom == o.rebarCount2_Bottom
        && rebarCount2_Bottom2 == o.rebarCount2_Bottom2 && rebarCount_Bottom_UnExtended == o.rebarCount_Bottom_UnExtended
        && rebarCount2_Bottom_UnExtended == o.rebarCount2_Bottom_UnExtended && rebarCount_Twist == o.rebarCount_Twist
        && rebarCount_HoopLimb == o.rebarCount_HoopLimb;
    const bool grades = rebarIntensity_Top == o.rebarIntensity_Top && rebarIntensity_Bottom == o.rebarIntensity_Bottom
        && rebarIntensity_Twist == o.rebarIntensity_Twist && rebarIntensity_Hoop == o.rebarIntensity_Hoop;
    return lengths && counts && grades && isTwistMatchTwist == o.isTwistMatchTwist;
}

}  // namespace zel
