/*
 * Turns settings, capacities, grades and geometry into the numbers and texts of the lifting
 * checks. A check copies the settings first; liftPartCheck then works from that copy, reducing the
 * sling angle and summing the weakest parts. The strength lookups share one grade table, and
 * liftConcreteOfGrade falls back to C20 values. Results are returned by value, except that
 * anchorGroupConeCapacity also writes into the group it is given.
 */
#include "lifting/LiftCheckRules.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>

#include "foundation/LogBase.h"
#include "foundation/RebarGrades.h"
#include "lifting/LiftingTables.h"
#include "model/ObjectManager.h"

namespace zel {

LiftCheckSettings LiftCheckSettings::from(const ObjectManager& manager)
{
    LiftCheckSettings s;
    s.liftCoefficientA = manager.liftCoefficientA;
    s.liftAngle = manager.liftAngle;
    s.liftLength = manager.liftLength;
    s.concreteDensity = manager.concreteDensity;
    s.steelDensity = manager.steelDensity;
    s.includeBarWeight = manager.includeBarWeight != 0;
    s.liftFactorB = manager.liftFactorB;
    s.liftFactorC = manager.liftFactorC;
    s.liftFactorD = manager.liftFactorD;
    s.liftFactorE = manager.liftFactorE;
    s.liftPercent = manager.liftPercent;
    s.liftCount = manager.liftCount;
    return s;
}

LiftCheckSettings LiftCheckSettings::current()
{
    const ObjectManager* manager = ObjectManager::getSingletonPtr();
    return manager ? from(*manager) : LiftCheckSettings{};
}

size_t liftPartsCarrying(size_t n)
{
    return n >= 4 ? 3 : std::max<size_t>(n, 1);
}

float liftCarryingCapacity(const std::vector<float>& capacities)
{
    if (capacities.empty())
        return 0.0f;
    std::vector<float> sorted = capacities;
    // A capacity that is not a number carries nothing.
    for (float& c : sorted)
        if (!std::isfinite(c))
            c = 0.0f;
    // Zeroing comes first because a NaN breaks the ordering std::sort relies on. The zeros then
    // take up carrying places: {500, NaN, 400, 600} gives 0 + 400 + 500 = 900.
    std::sort(sorted.begin(), sorted.end());
    float sum = 0.0f;
    const size_t counted = std::min(liftPartsCarrying(sorted.size()), sorted.size());
    for (size_t i = 0; i < counted; ++i)
        sum += sorted[i];
    return sum;
}

// Four parts of 1000 kg, a weight of 2000 kg, ratio 1.2 and sling angle 60: theta is 30, the
// vertical capacity 3000 x 0.866 = 2598 kg against 2400 kg required, so it holds. Each carrying
// part has 10 kN against 24 x 1.155 / 3 = 9.24 kN.
LiftPartCheck liftPartCheck(const std::vector<float>& capacitiesKg, float weightKg, const LiftCheckSettings& settings,
                            size_t carrying)
{
    LiftPartCheck c;
    c.computed = true;
    c.parts = capacitiesKg.size();
    c.capacitiesKg = capacitiesKg;
    for (float& capacity : c.capacitiesKg)
        if (!std::isfinite(capacity))
            capacity = 0.0f;
    // At least 1 even without parts, because the per-part values below divide by it.
    c.carrying = carrying > 0 ? std::min(carrying, std::max<size_t>(c.parts, 1)) : liftPartsCarrying(c.parts);
    c.weightKg = weightKg;
    c.safetyRatio = settings.liftCoefficientA;
    const float theta = reduceLiftAngle(settings.liftAngle);
    const float cosTheta = std::cos(theta * std::numbers::pi_v<float> / 180.0f);
    // A sling angle of 0 reduces to 90 degrees, where the rounded cosine is tiny and can be
    // negative; fabs keeps the factor positive.
    c.reciprocalCos = std::fabs(1.0f / cosTheta);
    // The weakest parts carry: the sum of the `carrying` smallest capacities.
    std::vector<float> sorted = c.capacitiesKg;
    std::sort(sorted.begin(), sorted.end());
    float sum = 0.0f;
    for (size_t i = 0; i < std::min(c.carrying, sorted.size()); ++i)
        sum += sorted[i];
    c.verticalCapacityKg = sum * std::fabs(cosTheta);
    c.requiredKg = c.safetyRatio * weightKg;
    c.partCapacityKN = sum / float(c.carrying) / 100.0f;
    c.partLoadKN = c.requiredKg / 100.0f * c.reciprocalCos / float(c.carrying);
    // Strictly greater: a capacity that just equals the requirement does not hold.
    c.holds = c.verticalCapacityKg > c.requiredKg;
    return c;
}

std::string liftTemplateFileName(int32_t key)
{
    // The order follows LiftTemplateKey, whose values index this array.
    static constexpr std::array<const char*, kLiftTemplateCount> names = {
        "4PlateLiftPoint.docx", "4PlateLiftRing.docx", "6PlateLiftPoint.docx", "6PlateLiftRing.docx",
        "BeamLift.docx",        "ColumnLift.docx",     "WallLift.docx",        "SubStairLift.docx"};
    return key >= 0 && key < kLiftTemplateCount ? names[size_t(key)] : std::string();
}

namespace {

struct GradeStrength {
    std::string_view text;
    float ftk;
    float fcu;
};
// GB 50010 Table 4.1.3-2 (f_tk) and the cube strengths the grade names.
constexpr std::array<GradeStrength, 14> kLiftGradeStrengths = {{
    {"C15", 1.27f, 15.0f}, {"C20", 1.54f, 20.0f}, {"C25", 1.78f, 25.0f}, {"C30", 2.01f, 30.0f},
    {"C35", 2.20f, 35.0f}, {"C40", 2.39f, 40.0f}, {"C45", 2.51f, 45.0f}, {"C50", 2.64f, 50.0f},
    {"C55", 2.74f, 55.0f}, {"C60", 2.85f, 60.0f}, {"C65", 2.93f, 65.0f}, {"C70", 2.99f, 70.0f},
    {"C75", 3.05f, 75.0f}, {"C80", 3.11f, 80.0f},
}};

// Exact, case-sensitive match. The result points into the constant table, so it stays valid.
const GradeStrength* findLiftGrade(std::string_view grade)
{
    for (const GradeStrength& g : kLiftGradeStrengths)
        if (g.text == grade)
            return &g;
    return nullptr;
}

}  // namespace

std::optional<float> liftTensileStrength(std::string_view grade)
{
    const GradeStrength* g = findLiftGrade(grade);
    return g ? std::optional<float>(g->ftk) : std::nullopt;
}

std::optional<float> liftCubeStrength(std::string_view grade)
{
    const GradeStrength* g = findLiftGrade(grade);
    return g ? std::optional<float>(g->fcu) : std::nullopt;
}

LiftConcrete liftConcreteOfGrade(int32_t gradeIndex)
{
    LiftConcrete c;
    c.text = concreteGradeName(gradeIndex);
    const GradeStrength* g = findLiftGrade(c.text);
    // ftk and fcu keep the struct's defaults, which equal the C20 row; only the text and the flag
    // change.
    if (!g) {
        // Without a grade the member is checked as the weakest grade the settings offer.
        c.text = std::string(kLiftUnsetGrade);
        c.unset = true;
        return c;
    }
    c.ftk = g->ftk;
    c.fcu = g->fcu;
    return c;
}

void noteUnsetLiftConcrete(const std::string& memberName)
{
    consolePrint("构件 " + escapeConsoleMarkup(memberName) + " 未设置混凝土等级，吊装验算按 C20 计算", kConsoleHint);
}

int nearestLiftPinRow(float diameterMm)
{
    int row = 0;
    float best = std::fabs(10.0f - diameterMm);
    for (int i = 0; i < kLiftingPinCount; ++i) {
        // Single precision, so that a 0.009 m radius reads as 18 mm.
        const float rowDiameter = LiftingPinTable[size_t(i)].radiusMain * 2000.0f;
        const float distance = std::fabs(rowDiameter - diameterMm);
        if (distance < best) {
            best = distance;
            row = i;
        }
    }
    return row;
}

// Once wrapped below 360, two quadrants are mirrored and two are not: 45 gives 90 - 45 = 45 and
// 210 gives 30, then 60, while 120 and 300 both give 30 directly. Exactly 90, 180 and 270 take the
// second path and give 0.
float reduceLiftAngle(float a)
{
    if (!std::isfinite(a))
        return 0.0f;
    // fmod is exact, so this equals subtracting or adding 360 step by step.
    a = std::fmod(a, 360.0f);
    if (a < 0.0f)
        a += 360.0f;
    // Adding 360 to a tiny negative remainder can round to exactly 360, which must become 0.
    if (a >= 360.0f)
        a -= 360.0f;
    if (a < 90.0f || (a > 180.0f && a < 270.0f)) {
        while (a > 90.0f)
            a -= 90.0f;
        return 90.0f - a;
    }
    while (a >= 90.0f)
        a -= 90.0f;
    return a;
}

// With hef 100, s_cr 300, fcu 25 and 2 x 2 anchors at spacings 200 and edges 150, A_c is (200 +
// 150 + 150)^2 = 250000 over A_c0 = 90000, N0_Rkc is 9.8 x 5 x 1000 = 49000 N, the factors are 1
// and N_Rkc is about 136111 N.
float anchorGroupConeCapacity(AnchorGroupCone& k)
{
    // This changes the caller's input, so fcu must be filled anew before each call: 50 becomes
    // 47.5, then 45.125.
    if (k.fcu >= 45.0f && k.fcu <= 60.0f)
        k.fcu = float(double(k.fcu) * 0.95);
    k.psi_ucr = 1.4f;
    k.c_cr = float(1.5 * double(k.hef));
    k.A_c0 = k.s_cr * k.s_cr;
    if (k.s2 < 0.0f)
        k.s2 = k.s2Fallback;

    // Cleared ahead of the early return, so a reused group keeps no earlier capacity.
    k.A_c = 0.0f;
    k.g = 0;
    k.N0_Rkc = 0.0f;
    k.N_Rkc = 0.0f;
    k.psi_ec = 1.0f;
    k.psi_s = 1.0f;
    k.psi_re = 1.0f;
    const bool finite = std::isfinite(k.c1) && std::isfinite(k.c2) && std::isfinite(k.c3) && std::isfinite(k.c4) &&
                        std::isfinite(k.s1) && std::isfinite(k.s2) && std::isfinite(k.hef) && std::isfinite(k.fcu) &&
                        std::isfinite(k.s_cr);
    if (!finite || !(k.hef > 0.0f) || !(k.s_cr > 0.0f) || k.fcu < 0.0f) {
        k.psi_ucr = 1.0f;
        return 0.0f;
    }

    const double h = double(k.s_cr) / 2.0;
    auto m = [h](float x) { return double(x) > h ? float(h) : x; };
    const float n1 = float(k.count1), n2 = float(k.count2);
    // Both spacings exceed s_cr, so the cones do not overlap: one anchor is taken alone, with the
    // nearer edge per direction.
    if (k.s1 > k.s_cr && k.s2 > k.s_cr) {
        k.A_c = (m(std::min(k.c1, k.c2)) + m(k.c_cr)) * (m(std::min(k.c3, k.c4)) + m(k.c_cr));
        k.g = 1;
    } else if (k.s1 < k.s_cr && k.s2 < k.s_cr) {
        k.A_c = ((n1 - 1.0f) * k.s1 + m(k.c1) + m(k.c2)) * ((n2 - 1.0f) * k.s2 + m(k.c3) + m(k.c4));
        k.g = k.count1 * k.count2;
    } else if (k.s1 < k.s2 && k.s1 <= k.s_cr && k.s_cr <= k.s2) {
        k.A_c = ((n1 - 1.0f) * k.s1 + m(k.c1) + m(k.c2)) * (m(k.c3) + m(k.c4));
        k.g = k.count1;
    } else {
        // The remaining cases, including both spacings equal to s_cr, count a row along direction
        // 2.
        k.A_c = (m(k.c1) + m(k.c2)) * ((n2 - 1.0f) * k.s2 + m(k.c3) + m(k.c4));
        k.g = k.count2;
    }

    const float root = 9.8f * std::sqrt(k.fcu);
    k.N0_Rkc = float(double(root) * std::pow(double(k.hef), 1.5));
    k.psi_ec = 1.0f;
    k.psi_ucr = 1.0f;
    const float cMin = std::min(std::min(k.c1, k.c2), std::min(k.c3, k.c4));
    // Edge factor between 0.7 and 1: a nearest edge of half c_cr gives 0.85.
    double psiS = 0.7 + 0.3 * double(cMin) / double(k.c_cr);
    psiS = psiS > 1.0 ? 1.0 : (psiS < 0.7 ? 0.7 : psiS);
    k.psi_s = float(psiS);
    // Shallow embedment lowers the capacity: 60 mm gives 0.8, 100 mm or more gives 1.
    double psiRe = double(k.hef / 200.0f) + 0.5;
    psiRe = psiRe > 1.0 ? 1.0 : (psiRe < 0.5 ? 0.5 : psiRe);
    k.psi_re = float(psiRe);
    k.N_Rkc = k.A_c * k.N0_Rkc / k.A_c0 * k.psi_s * k.psi_re * k.psi_ec * k.psi_ucr;
    return k.N_Rkc;
}

// With q 10, l1 = l3 = 1 and l2 = 4, m0 is 20. Two supports give mid 15, seat -5 and max 15; three
// give mid 9.23, seat 17.5 and max 17.5. l2 must not be 0: the equal-overhang and three-support
// formulas divide by it.
LiftSpanMoments liftSpanMoments(float q, float l1, float l2, float l3, bool threeSupports)
{
    LiftSpanMoments m;
    const float m0 = q * l2 * l2 * 0.125f;
    if (!threeSupports) {
        if (l1 == l3) {
            m.mid = (1.0f - l1 * l1 * 4.0f / (l2 * l2)) * m0;
            m.seat = q * -0.5f * l1 * l1;
        } else {
            // The span between the points carries the mean of the two end moments.
            m.mid = m0 - q * (l1 * l1 + l3 * l3) * 0.25f;
            const float longer = std::max(l1, l3);
            m.seat = q * -0.5f * longer * longer;
        }
    } else {
        const float a = std::min(l1, l3);
        const float bracket = 28.0f * a * a - 9.0f * l2 * l2;
        m.mid = float((double(bracket) - 35.0 * std::pow(double(a), 4.0) / std::pow(double(l2), 2.0)) *
                      (-double(q) / 128.0));
        const float longer = std::max(l1, l3);
        // Middle support by the three-moment equation: q (l1^2 + l3^2)/8 - q l2^2/8.
        const float middle = l1 == l3 ? q * l1 * l1 * 0.25f - m0 : q * (l1 * l1 + l3 * l3) * 0.125f - m0;
        // A magnitude here, whereas the two-support branches leave seat negative for a positive q.
        m.seat = std::max(std::fabs(middle), std::fabs(q * -0.5f * longer * longer));
    }
    m.max = std::fabs(m.seat) > std::fabs(m.mid) ? std::fabs(m.seat) : std::fabs(m.mid);
    return m;
}

namespace {

std::string liftCharsFixed(double value, int decimals, bool spaced)
{
    // Holds the largest double: a sign, 309 digits, a point and 20 decimals.
    char buffer[400];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                         std::clamp(decimals, 0, 20));
    std::string text = ec == std::errc() ? std::string(buffer, end) : std::string("0");
    // The sign is taken from the value, not the rounded text: -0.0001 at 3 decimals gives "-0.000"
    // without a blank.
    if (spaced && !std::signbit(value))
        text.insert(text.begin(), ' ');
    return text;
}

}  // namespace

std::string liftFixed(double value, int decimals)
{
    return liftCharsFixed(value, decimals, false);
}

std::string liftFixedSpaced(double value, int decimals)
{
    return liftCharsFixed(value, decimals, true);
}

// A larger value switches to the exponent form: 1234567 gives "1.23457e+06".
std::string liftStreamReal(float value)
{
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, double(value), std::chars_format::general, 6);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

}  // namespace zel
