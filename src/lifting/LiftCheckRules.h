// What every lifting check shares: the settings it copies from the object manager, the result
// codes and template keys, the concrete strength tables, the lifting-pin rows, the sling-angle
// reduction, the cone capacity of an anchor group and the number formats of the records.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lifting/LiftText.h"

namespace zel {

class ObjectManager;

// ---- settings ---------------------------------------------------------------------------------

// The lifting-check settings as one check reads them (ObjectManager's fields of the same
// meaning). A check takes a copy before it computes, so its compute step is a pure function.
struct LiftCheckSettings {
    float liftCoefficientA = 1.2f;  // required capacity = weight x this
    float liftAngle = 90.0f;        // sling angle, degrees
    float liftLength = 600.0f;      // capacity of one truss lifting point, kg
    float concreteDensity = 2500.0f;  // kg/m3
    float steelDensity = 7850.0f;     // kg/m3
    bool includeBarWeight = false;
    float liftFactorB = 1.5f;  // dynamic factor
    float liftFactorC = 1.2f;  // demoulding factor
    float liftFactorD = 1.5f;  // mould adsorption factor
    float liftFactorE = 4.0f;  // concrete breakout safety factor
    float liftPercent = 75.0f;  // percentage of the design strength at demoulding
    int32_t liftCount = 3;      // lifting rings taken as carrying a slab panel

    static LiftCheckSettings from(const ObjectManager& manager);
    // The object manager's settings, or the defaults when there is none (tests, tools).
    static LiftCheckSettings current();
};

// ---- result codes -----------------------------------------------------------------------------

inline constexpr int32_t kLiftPassed = 1;
inline constexpr int32_t kLiftNoLiftingParts = 0x4;
inline constexpr int32_t kLiftPartCountUnsupported = 0x8;
inline constexpr int32_t kLiftNoTrussBars = 0x10;
inline constexpr int32_t kLiftDemouldEdgeSumTooLarge = 0x20;
inline constexpr int32_t kLiftColumnNoPinFace = 0x40;
inline constexpr int32_t kLiftStairNoFrontPoints = 0x100;
inline constexpr int32_t kLiftStairPointsMissing = 0x200;
inline constexpr int32_t kLiftComputationError = 0x400;
inline constexpr int32_t kLiftStairNoSidePoints = 0x800;
inline constexpr int32_t kLiftStairHookNameTooShort = 0x4000;  // no message of its own
inline constexpr int32_t kLiftWallBoltsTooClose = 0x8000;
inline constexpr int32_t kLiftStairOutlineTooShort = 0x10000;
inline constexpr int32_t kLiftStairFrontPullOut = 0x40000;
inline constexpr int32_t kLiftStairFrontCone = 0x80000;
inline constexpr int32_t kLiftStairSidePullOut = 0x100000;
inline constexpr int32_t kLiftTopChordYield = 0x200000;
inline constexpr int32_t kLiftTopChordBuckling = 0x400000;
inline constexpr int32_t kLiftBottomChordYield = 0x800000;
inline constexpr int32_t kLiftWebBuckling = 0x1000000;
inline constexpr int32_t kLiftConcreteTension = 0x2000000;
inline constexpr int32_t kLiftDemouldPullOut = 0x4000000;
inline constexpr int32_t kLiftDemouldCone = 0x8000000;
inline constexpr int32_t kLiftLiftingPartFailed = 0x10000000;
inline constexpr int32_t kLiftNothingSelected = int32_t(0x80000000u);

// Whether a code says that a computed verdict failed (the record is complete), as opposed to a
// member that could not be checked.
inline bool liftCodeIsFailedVerdict(int32_t code)
{
    return code >= kLiftStairFrontPullOut && code <= kLiftLiftingPartFailed;
}

// ---- template keys ----------------------------------------------------------------------------

enum LiftTemplateKey : int32_t {
    kLiftTemplatePlate4Points = 0,
    kLiftTemplatePlate4Rings = 1,
    kLiftTemplatePlate6Points = 2,
    kLiftTemplatePlate6Rings = 3,
    kLiftTemplateBeam = 4,
    kLiftTemplateColumn = 5,
    kLiftTemplateWall = 6,
    kLiftTemplateStairFlight = 7,
};
inline constexpr int32_t kLiftTemplateCount = 8;

// "4PlateLiftPoint.docx" ... "SubStairLift.docx"; empty for a key outside 0-7.
std::string liftTemplateFileName(int32_t key);

// ---- verdict and comparison texts -------------------------------------------------------------

inline constexpr char kLiftSatisfiedText[] = "满足";
inline constexpr char kLiftNotSatisfiedText[] = "不满足";
inline constexpr std::string_view kLiftSatisfied = kLiftSatisfiedText;
inline constexpr std::string_view kLiftNotSatisfied = kLiftNotSatisfiedText;
inline constexpr std::string_view kLiftUnsetGrade = "未设置";

// A verdict as a record text: "满足" or "不满足".
inline LiftText liftVerdictText(bool satisfied)
{
    return satisfied ? LiftText(kLiftSatisfiedText) : LiftText(kLiftNotSatisfiedText);
}

// The codes of the four verdicts a column or wall record keeps (concrete tension, demoulding
// pull-out and cone, lifting part) that are not "满足", in that order.
inline std::vector<int32_t> liftFourVerdictFailures(const LiftText& tension, const LiftText& pullOut,
                                                    const LiftText& cone, const LiftText& liftingPart)
{
    std::vector<int32_t> failed;
    const std::pair<const LiftText*, int32_t> verdicts[] = {{&tension, kLiftConcreteTension},
                                                            {&pullOut, kLiftDemouldPullOut},
                                                            {&cone, kLiftDemouldCone},
                                                            {&liftingPart, kLiftLiftingPartFailed}};
    for (const auto& [verdict, code] : verdicts)
        if (*verdict != kLiftSatisfied)
            failed.push_back(code);
    return failed;
}

// ---- concrete -----------------------------------------------------------------------------------

// Characteristic tensile strength f_tk (N/mm2) of a grade text "C15" ... "C80"; none for any
// other text (looked up exactly).
std::optional<float> liftTensileStrength(std::string_view grade);
// Cube strength f_cu (N/mm2) named by the grade text; none outside "C15" ... "C80".
std::optional<float> liftCubeStrength(std::string_view grade);

// The concrete of a member as the checks use it. A grade index outside 0-8 has no grade text:
// such a member is checked as C20 (f_tk 1.54, f_cu 20), shows "未设置" and `unset` is true.
struct LiftConcrete {
    std::string text;
    float ftk = 1.54f;
    float fcu = 20.0f;
    bool unset = false;
};
LiftConcrete liftConcreteOfGrade(int32_t gradeIndex);
// Prints the console note for a member checked with the C20 stand-in.
void noteUnsetLiftConcrete(const std::string& memberName);

// ---- lifting pins, sling angle ----------------------------------------------------------------

// Row 0-8 of the lifting-pin table whose diameter (radius x 2000) lies nearest to d (mm); the
// earlier row wins a tie; any d (also NaN) yields a row.
int nearestLiftPinRow(float diameterMm);

// The sling angle against the vertical, in degrees, from the sling angle a: 90 -> 0, 60 -> 30,
// 200 -> 70, -30 -> 60, 450 -> 0. A non-finite a gives 0.
float reduceLiftAngle(float a);

// ---- lifting parts sharing the load ------------------------------------------------------------

// How many of n lifting parts of one member are taken as carrying its load: a member hangs on
// three of four or more parts (the slings never share the load evenly), so n >= 4 counts 3;
// fewer count as they are, and none counts as one part.
size_t liftPartsCarrying(size_t n);
// The lifting capacity the parts give together: the sum of the liftPartsCarrying(n) smallest
// capacities (kg or N, as given).
float liftCarryingCapacity(const std::vector<float>& capacities);

// The check of a member's lifting parts, one computation that the result list and the report
// both show: the parts taken as carrying the member (the weakest of them) against the safety
// ratio times the member's weight. Capacities in kg; a part's capacity and load in kN at 10 N
// per kg, as the checks count lifting capacities.
struct LiftPartCheck {
    bool computed = false;          // false: the record never reached its lifting parts
    size_t parts = 0;               // lifting parts counted
    size_t carrying = 1;            // parts taken as carrying the member (at least one)
    std::vector<float> capacitiesKg;  // each part's capacity as checked
    float weightKg = 0;             // the member's weight
    float safetyRatio = 1.2f;
    float reciprocalCos = 1;        // 1 / cos of the sling angle from the vertical
    float verticalCapacityKg = 0;   // the carrying parts' capacity x cos
    float requiredKg = 0;           // safetyRatio x weight
    float partCapacityKN = 0;       // the mean capacity of a carrying part
    float partLoadKN = 0;           // safetyRatio x weight / carrying x 1/cos
    bool holds = false;             // vertical capacity above the required one (NaN never holds)
};
// The check over the parts' capacities (kg; a non-finite one carries nothing) and the member's
// weight (kg). `carrying` > 0 sets the parts taken as carrying (capped at the parts there are);
// 0 takes liftPartsCarrying. No parts: nothing carries, so it never holds unless nothing weighs.
LiftPartCheck liftPartCheck(const std::vector<float>& capacitiesKg, float weightKg, const LiftCheckSettings& settings,
                            size_t carrying = 0);

// ---- cone capacity ------------------------------------------------------------------------------

// Concrete cone breakout of an anchor group (mm, N/mm2, N). Inputs first, then what the
// calculation fills; fcu is reduced in place (x 0.95 for 45 <= f_cu <= 60).
struct AnchorGroupCone {
    float c1 = 0, c2 = 0;  // edge distances in direction 1
    float c3 = 0, c4 = 0;  // edge distances in direction 2
    float s1 = 0;          // spacing in direction 1
    float s2 = 0;          // spacing in direction 2 (negative: s2Fallback)
    float hef = 0;         // embedment depth
    float fcu = 0;
    float s2Fallback = 0;
    float s_cr = 0;  // critical spacing, 3 x hef
    int32_t count1 = 2, count2 = 2;

    float psi_re = 0, psi_ec = 0, psi_ucr = 0, psi_s = 0;
    float c_cr = 0, A_c0 = 0, N0_Rkc = 0, N_Rkc = 0, A_c = 0;
    int32_t g = 0;  // anchors sharing the projected area
};
// Fills the outputs and returns N_Rkc. A degenerate group (hef or s_cr not above 0, or a
// non-finite input) gives N_Rkc 0 and never divides by zero.
float anchorGroupConeCapacity(AnchorGroupCone& cone);

// ---- bending of a member hanging from its lifting points ----------------------------------------

// Moments (kN m) of a member under the line load q (kN/m) on lifting points spaced l2 (m) with
// overhangs l1 before the first and l3 after the last. Two supports (also four, taken with the
// spacing of neighbours): support -q l^2/2 of the longer overhang, span q l2^2/8 - q (l1^2 +
// l3^2)/4. Three supports: the three-moment equation over the middle point and 35 a^4/l2^2 in the
// span formula (exact: 36), with a the shorter overhang. Equal overhangs give exactly the
// one-overhang formulas. max is the larger magnitude of span and support.
struct LiftSpanMoments {
    float mid = 0;
    float seat = 0;
    float max = 0;
};
LiftSpanMoments liftSpanMoments(float q, float l1, float l2, float l3, bool threeSupports);

// ---- number formats ---------------------------------------------------------------------------

// printf's "%.Nf" of the value (locale-independent): liftFixed(1.5066, 3) -> "1.507".
std::string liftFixed(double value, int decimals);
// printf's "% .Nf": a blank before a value that is not negative (" 13.000").
std::string liftFixedSpaced(double value, int decimals);
// The stream form of a real (six significant digits, shortest of fixed and exponent):
// 25 -> "25", 1.5 -> "1.5", 0.00001 -> "1e-05".
std::string liftStreamReal(float value);
// printf's "%d" after a truncating float-to-int conversion, made safe: a non-finite value or one
// outside the int range gives 0. Inline: the checks call it for every size they show.
inline int32_t liftTruncate(float value)
{
    if (!std::isfinite(value) || value >= 2147483648.0f || value < -2147483648.0f)
        return 0;
    return int32_t(value);
}
// round(x) with halves away from zero, as an int; 0 for a non-finite or out-of-range value.
inline int32_t liftRound(float value)
{
    return liftTruncate(std::round(value));
}

}  // namespace zel
