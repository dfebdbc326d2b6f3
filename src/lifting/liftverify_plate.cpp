/*
 * Checks whether a slab panel with truss bars can be demoulded and lifted, and fills a record with
 * the figures, formula texts and verdicts behind the answer. compute runs in one pass: panel size,
 * first truss, rows of lifting points, composite section, loads and moments, then seven verdicts,
 * from which it picks one result code. Each stage uses values of the stages before it, and some
 * record fields are read back as inputs, so the order of the steps matters. An early return leaves
 * the later fields as they were. failedVerdicts reads only the verdict texts, so it has meaning
 * once compute has reached them.
 */
#include "lifting/liftverify_plate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <string_view>

#include "foundation/RebarGrades.h"

namespace zel {

namespace {

constexpr float kPlatePi = std::numbers::pi_v<float>;

// Grade texts of a slab's concrete grade index: the nine grades, then "未设置".
std::string plateConcreteGradeText(int32_t index)
{
    static constexpr std::array<const char*, 10> texts = {"C20", "C25", "C30", "C35", "C40",
                                                          "C45", "C50", "C55", ">=60", "未设置"};
    // An index outside the table, such as -1, reads as the last entry. Neither that entry nor
    // ">=60" has a modulus in plateConcreteModulus, so compute then keeps its default modulus
    // ratio.
    return index >= 0 && index < 10 ? texts[size_t(index)] : texts[9];
}

std::optional<float> plateConcreteModulus(std::string_view grade)
{
    // Elastic moduli in N/mm2, matched by exact grade text. A grade that is not listed gives no
    // value rather than a guess, and the caller decides what to use.
    static constexpr std::array<std::pair<std::string_view, float>, 8> table = {{{"C20", 25500},
                                                                                {"C25", 28000},
                                                                                {"C30", 30000},
                                                                                {"C35", 31500},
                                                                                {"C40", 32500},
                                                                                {"C45", 33500},
                                                                                {"C50", 34500},
                                                                                {"C55", 35500}}};
    for (const auto& [text, value] : table)
        if (text == grade)
            return value;
    return std::nullopt;
}

// Elastic modulus of the bars in N/mm2. Grades other than the four named give no value, which also
// leaves compute on its default ratio.
std::optional<float> plateSteelModulus(std::string_view grade)
{
    if (grade == "HPB300")
        return 210000.0f;
    if (grade == "HRB335" || grade == "HRB400" || grade == "HRB500")
        return 200000.0f;
    return std::nullopt;
}

// Strength in N/mm2 by exact grade text. With no match compute falls back chord by chord: the top
// chord to 400, the bottom chord to the top chord's value, the web bars to the bottom chord's.
std::optional<float> plateSteelStrength(std::string_view grade)
{
    if (grade == "HPB300")
        return 300.0f;
    if (grade == "HRB335")
        return 335.0f;
    if (grade == "HRB400" || grade == "HRBF400" || grade == "RRB400")
        return 400.0f;
    if (grade == "HRB500" || grade == "HRBF500")
        return 500.0f;
    return std::nullopt;
}

// Capacity (kN) of one truss lifting point by the web bar's grade.
float plateTrussPointCapacity(std::string_view webGrade)
{
    // Any other text, an empty one included, gets the higher value. compute grants a quarter of
    // this per lifting point: 3.75 kN for 15, 5 kN for 20.
    if (webGrade == "HPB300" || webGrade == "CPB550")
        return 15.0f;
    return 20.0f;
}

bool plateFinitePoint(const VORN::Vector3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

}  // namespace

// Fills the record from the input and returns kLiftPassed, an input error code, or the code of the
// first failed verdict. Lengths come in as metres and are worked in mm, moments in kNm, stresses
// in N/mm2. templateKey may be null.
int32_t liftverify_plate::compute(const PlateLiftInput& in, const LiftCheckSettings& settings, int32_t* templateKey)
{
    // Set before anything can return, so a caller sees -1 whenever the check stops before the rows
    // of lifting points are known.
    if (templateKey)
        *templateKey = -1;

    // ---- 1-2: the panel --------------------------------------------------------------------------
    const bool finite = std::isfinite(in.volume) && std::isfinite(in.panelThickness) &&
                        std::all_of(in.outline.begin(), in.outline.end(), plateFinitePoint) &&
                        std::all_of(in.trussLiftPoints.begin(), in.trussLiftPoints.end(), plateFinitePoint) &&
                        std::all_of(in.ringOffsets.begin(), in.ringOffsets.end(), plateFinitePoint);
    // With an empty outline the extents stay zero, and the size test further down turns that into
    // a computation error.
    float xmin = 0, xmax = 0, zmin = 0, zmax = 0;
    if (!in.outline.empty()) {
        xmin = xmax = in.outline.front().x;
        zmin = zmax = in.outline.front().z;
        for (const VORN::Vector3& v : in.outline) {
            xmin = std::min(xmin, v.x);
            xmax = std::max(xmax, v.x);
            zmin = std::min(zmin, v.z);
            zmax = std::max(zmax, v.z);
        }
    }
    // Extents are rounded to whole millimetres before they are compared, so a difference below a
    // millimetre does not decide which side is the length.
    const float extX = std::round((xmax - xmin) * 1000.0f);
    const float extZ = std::round((zmax - zmin) * 1000.0f);
    // The longer side becomes the length and a tie goes to x. With 1800 in x and 3000 in z, alongX
    // is false, L is 3000 and B is 1800. Everything called along or across below follows this
    // flag.
    const bool alongX = !(extX < extZ);
    const float L = alongX ? extX : extZ;
    const float B = alongX ? extZ : extX;
    const float V = in.volume;
    const float h = std::round(in.panelThickness * 1000.0f);
    // Turns kg/m3 into kN/m3 at 10 N per kg: 2500 becomes 25. The lifting part rule below uses the
    // same 100 kg per kN.
    const float gamma = settings.concreteDensity / 100.0f;

    component_name = in.name;
    volum_m3 = liftFixedText(V, 3);
    wight_t = liftFixedText(in.weightKg * 0.001f, 3);
    lengthh = liftTruncate(L);
    widthh = liftTruncate(B);
    height_prefab = liftTruncate(h);
    height_total = liftRound((in.toppingThickness + in.panelThickness) * 1000.0f);
    height_onsite = liftRound(in.toppingThickness * 1000.0f);
    concret_intensity = plateConcreteGradeText(in.concreteGrade);
    protectionThickness = liftRound(in.cover * 1000.0f);
    const PlateLiftInput::BarGroup& lengthGroup = alongX ? in.barsX : in.barsZ;
    const PlateLiftInput::BarGroup& widthGroup = alongX ? in.barsZ : in.barsX;
    // A group without offsets counts as absent. Its fields then keep their earlier values, and the
    // front() calls below are reached only when both lists have an element.
    const bool lengthBar = lengthGroup.exists && !lengthGroup.offsets.empty();
    const bool widthBar = widthGroup.exists && !widthGroup.offsets.empty();
    if (lengthBar) {
        rb_intensity_l = steelGradeNameOf(in.barGrade);
        // Radius in metres to diameter in millimetres: 0.004 gives 8.
        rb_dimeter_l = liftRound(lengthGroup.firstRadius * 2000.0f);
        rb_space_l = liftRound((alongX ? in.barSpacingX : in.barSpacingZ) * 1000.0f);
    }
    if (widthBar) {
        rb_intensity_w = steelGradeNameOf(in.barGrade);
        rb_dimeter_w = liftRound(widthGroup.firstRadius * 2000.0f);
        rb_space_w = liftRound((alongX ? in.barSpacingZ : in.barSpacingX) * 1000.0f);
    }
    rb_place_top = lengthBar && widthBar && !(widthGroup.offsets.front().y > lengthGroup.offsets.front().y)
                       ? "沿长度方向钢筋在上"
                       : "沿宽度方向钢筋在上";
    // Tested only after the panel fields are filled, so a rejected panel still shows its data. The
    // negated comparisons also catch NaN.
    if (!finite || !(L > 0.0f) || !(B > 0.0f) || !(h > 0.0f))
        return kLiftComputationError;

    // ---- 3-5: truss bars and settings ----------------------------------------------------------
    if (!in.hasTrussGroup || in.trusses.empty())
        return kLiftNoTrussBars;
    // One incomplete truss rejects the whole panel, because the row positions below use every
    // truss's reference point, although the section sizes come from the first truss alone.
    if (!std::all_of(in.trusses.begin(), in.trusses.end(), [](const PlateLiftInput::Truss& t) {
            return t.hasChords && plateFinitePoint(t.reference) && plateFinitePoint(t.topFirst) &&
                   plateFinitePoint(t.bottomFirst) && plateFinitePoint(t.secondBottomFirst);
        }))
        return kLiftNoTrussBars;
    const PlateLiftInput::Truss& T = in.trusses.front();
    const float dTop = std::round(T.topRadius * 2000.0f);
    const float dWeb = std::round(T.webRadius * 2000.0f);
    const float dBot = std::round(T.bottomRadius * 2000.0f);
    // Overall truss height, from the top of the top chord to the underside of the bottom chord.
    // Centres at 0.100 and 0.030 m with radii 0.005 and 0.004 give 0.105 - 0.026, so 79 mm.
    const float H = std::round(((T.topFirst.y + T.topRadius) - (T.bottomFirst.y - T.bottomRadius)) * 1000.0f);
    wk_type = T.specName;
    // Stands only if the check returns before the truss rows are measured; the measured spacing
    // replaces it.
    wk_spaces = "210, 600*3, 210";
    wk_height = liftTruncate(H);
    wk_width = liftRound(T.width * 1000.0f);
    wk_dimeter_top = liftTruncate(dTop);
    wk_dimeter_bottom = liftTruncate(dBot);
    wk_dimeter_kweb = liftTruncate(dWeb);
    wk_intensity_top = in.topChordGrade;
    wk_intensity_bottom = in.bottomChordGrade;
    wk_intensity_kwb = in.webGrade;

    // Hook values to start from. Rings replace the diameter and, when their extent is known, the
    // length; lifting points on the truss replace all four.
    lift_type = "直吊钩";
    lift_intensity = "HPB300";
    lift_length = 826;
    lift_diameter = 14;
    concret_density = gamma;
    powerRatio = settings.liftFactorB;
    extractRatio = settings.liftFactorC;
    vacuumRatio = settings.liftFactorD;
    concert_intensityPecent = settings.liftPercent;
    rings_number_weighted = settings.liftCount;
    const float v = reduceLiftAngle(settings.liftAngle);
    verticalAnle = v;

    // ---- 6-7: lifting points and their rows ----------------------------------------------------
    const bool rings = in.trussLiftPoints.empty();
    const std::vector<VORN::Vector3>& points = rings ? in.ringOffsets : in.trussLiftPoints;
    if (points.empty())
        return kLiftNoLiftingParts;
    const size_t nLift = points.size();
    whether_all_su = int64_t(nLift) == int64_t(settings.liftCount) ? "是" : "否";
    // Three of four or more parts carry the load; rings no more than the setting counts.
    size_t nCounted = liftPartsCarrying(nLift);
    // Four rings with a setting of 2 count as two, although three would carry. A setting of zero
    // or less puts no cap on them.
    if (rings && settings.liftCount > 0)
        nCounted = std::min(nCounted, size_t(settings.liftCount));
    rings_number_weighted = int32_t(nCounted);
    float dRing = 8.0f;
    if (rings) {
        lift_choice = "吊钩";
        dRing = std::round(in.firstRingRadius * 2000.0f);
        lift_diameter = liftTruncate(dRing);
        lift_design_load_carrying_capacity = 65;
        lift_quantity = LiftText::of("{i}", nLift);
        lift_quantity_weighted = LiftText::of("{i}", nCounted);
        // A negative extent means it is not known, and the starting length stays.
        if (in.firstRingExtent >= 0.0f)
            lift_length = liftRound(in.firstRingExtent * 1000.0f);
    }

    float minX = points.front().x, maxX = minX, minZ = points.front().z, maxZ = minZ;
    for (const VORN::Vector3& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
    }
    // The row spacing starts as the full span and shrinks to the nearest point more than 0.05 m
    // from the first row; points closer than that belong to the first row. With x at 0.6, 1.5 and
    // 2.4 the span is 1.8 and the spacing 0.9.
    const float spanX = std::fabs(minX - maxX), spanZ = std::fabs(minZ - maxZ);
    float rowX = spanX, rowZ = spanZ;
    for (const VORN::Vector3& p : points) {
        const float dx = std::fabs(p.x - minX), dz = std::fabs(p.z - minZ);
        if (dx < rowX && dx > 0.05f)
            rowX = dx;
        if (dz < rowZ && dz > 0.05f)
            rowZ = dz;
    }
    const float alongExtent = alongX ? spanX : spanZ, alongSpacing = alongX ? rowX : rowZ;
    const float acrossExtent = alongX ? spanZ : spanX, acrossSpacing = alongX ? rowZ : rowX;
    // Edge distance, taking the group of points as centred on the panel: a length of 3000 with an
    // extent of 1800 leaves 600 at each end.
    const float a = std::round((L - alongExtent * 1000.0f) * 0.5f);
    const float c = std::round((B - acrossExtent * 1000.0f) * 0.5f);
    const float sAcross = acrossSpacing * 1000.0f;
    // One row (extent 0) has no spacing: as many rows as there are is not 2 or 3.
    if (!(alongSpacing > 0.05f) || !(acrossSpacing > 0.05f))
        return kLiftPartCountUnsupported;
    // Counts the spacings, which is one less than the rows: 1.8 / 0.9 gives 2, so three rows. Only
    // two or three rows have moment formulas below, hence the test that follows.
    const int32_t nAlong = liftRound(alongExtent / alongSpacing);
    const int32_t nAcross = liftRound(acrossExtent / acrossSpacing);
    if ((nAlong != 1 && nAlong != 2) || (nAcross != 1 && nAcross != 2))
        return kLiftPartCountUnsupported;
    const bool threeRows = nAlong == 2;
    // The ring variant of a template is the key after the truss point variant. From here on the
    // check runs through to the verdicts, so each verdict result comes with a key.
    if (templateKey)
        *templateKey = (threeRows ? kLiftTemplatePlate6Points : kLiftTemplatePlate4Points) + (rings ? 1 : 0);
    if (!rings) {
        lift_type = "桁架加强筋";
        // The stiffening bars at the lifting points are bars of the panel, of its bar grade.
        lift_intensity = steelGradeNameOf(in.barGrade);
        lift_length = liftRound(in.trussLiftBarLength * 1000.0f);
        // Single precision, so that a 0.0045 m radius reads as 9 mm.
        lift_diameter = liftTruncate(in.trussLiftBarRadius * 2000.0f);
        lift_quantity = LiftText::of("{i}", nLift);
        lift_quantity_weighted = LiftText::of("{i}", nCounted);
    }

    // ---- 8-13: truss rows, parallel bars, chord level, truss spacing and width -------------------
    auto across = [alongX](const VORN::Vector3& p) { return alongX ? p.z : p.x; };
    std::vector<VORN::Vector3> refs;
    float yChord = h;
    // Collects the position of each truss and the lowest underside of the bottom chords over all
    // of them, in metres.
    for (const PlateLiftInput::Truss& t : in.trusses) {
        refs.push_back(t.reference);
        for (float y : t.bottomVertexY)
            yChord = std::min(yChord, y - t.bottomRadius);
    }
    // The trusses may come in any order. After sorting, front and back are the outermost rows and
    // neighbours in the list are neighbours in the panel, which the edge distances, the pitch and
    // the gap loop below depend on.
    std::stable_sort(refs.begin(), refs.end(),
                     [&](const VORN::Vector3& l, const VORN::Vector3& r) { return across(l) < across(r); });
    const float outlineMin = alongX ? zmin : xmin, outlineMax = alongX ? zmax : xmax;
    const size_t rows = refs.size();
    const float e1 = std::round(std::fabs((across(refs.front()) - outlineMin) * 1000.0f));
    // Mean distance between rows: references from -0.9 to 0.9 m in four rows give 1.8 / 3, so 600
    // mm. A single row has no pitch, and the test avoids dividing by zero.
    const float pitch =
        rows > 1 ? std::round(std::fabs((across(refs.back()) - across(refs.front())) / float(rows - 1) * 1000.0f)) : 0.0f;
    const float e2 = std::round(std::fabs((across(refs.back()) - outlineMax) * 1000.0f));
    wk_spaces = LiftText::of("{1}, {1}*{i}, {1}", e1, pitch, rows - 1, e2);

    float sPar = dRing;
    if (lengthGroup.exists) {
        std::vector<float> offsets;
        for (const VORN::Vector3& o : lengthGroup.offsets)
            offsets.push_back(across(o));
        std::sort(offsets.begin(), offsets.end());
        // Mean spacing of the bars along the length, taken from the outermost two: 11 bars over
        // 1.5 m give 150 mm. A single bar uses the truss width instead, which must be read here,
        // before wk_width is overwritten with the measured width.
        sPar = offsets.size() >= 2
                   ? std::round(std::fabs((offsets.front() - offsets.back()) / float(offsets.size() - 1)) * 1000.0f)
                   : float(wk_width);
    }
    // Fixed diameter in mm for the bars parallel to the truss. The 4.0 in dt, the 8.0 in Ap and
    // the 8 in two formula texts repeat it, so they must change together.
    const float cBar = 8.0f;
    const float dB = yChord * 1000.0f - cBar;

    // A single truss bar has no neighbour: the whole panel width is its spacing.
    float s = B;
    // The first gap replaces the panel width, and later ones can only reduce it, so the closest
    // pair of trusses sets the spacing.
    for (size_t i = 1; i < rows; ++i) {
        const float gap = std::fabs(across(refs[i]) - across(refs[i - 1])) * 1000.0f;
        s = i == 1 ? gap : std::min(s, gap);
    }
    // Outer width over the two bottom chords: the distance between centres plus one diameter, so
    // 72 + 8 = 80.
    const float aG = std::fabs(across(T.bottomFirst) - across(T.secondBottomFirst)) * 1000.0f + dBot;
    wk_width = liftRound(aG);

    // ---- 14-19: the composite section --------------------------------------------------------------
    const double quarterPi = double(kPlatePi) / 4.0;
    // At is one top chord, Ab both bottom chords together, Aw a single web bar. With 8 mm chords
    // At is 50.3 mm2 and Ab 100.5.
    const float At = float(quarterPi * double(dTop) * double(dTop));
    const float Ab = float(2.0 * quarterPi * double(dBot) * double(dBot));
    const float Aw = float(quarterPi * double(dWeb) * double(dWeb));
    rb_area_top = liftFixedText(At, 1);
    rb_area_bottom = liftFixedText(Ab, 1);
    rb_area_webmember = liftFixedText(Aw, 1);

    // Height of the top chord's centre above the panel's underside, whereas dt and ds below are
    // measured down from that centre. With dB 20, H 80 and 8 mm chords, o is 104 and both dt and
    // ds are 72.
    const float o = dB + cBar + H - 0.5f * dTop;
    const float dt = H - 0.5f * dTop - 4.0f;
    const float ds = H - 0.5f * dTop - 0.5f * dBot;
    distance_bottom = LiftText::of("{i}+{i}+{i}-0.5*{i}={i}", liftRound(dB), liftRound(cBar), liftRound(H), liftRound(dTop), liftRound(o));
    distance_parallel = LiftText::of("{i}-0.5*{i}-0.5*8={i}", liftRound(H), liftRound(dTop), liftRound(dt));
    rb_toptobottom_centreofform = LiftText::of("{i}-0.5*{i}-0.5*{i}={i}", liftRound(H), liftRound(dTop), liftRound(dBot), liftRound(ds));

    // Width of panel that works with one truss: the distance between the bottom chords plus a
    // share b1 of the clear gap on each side. With s 600, b0 72 and L 3000, s0 is 528, b1 is (0.5
    // - 0.0528) * 528 = 236.1 and be is 544.2.
    const float b0 = aG - dBot;
    const float s0 = s - b0;
    const float b1 = float((0.5 - 0.3 * double(s0) / double(L)) * double(s0));
    const float be = b1 + b0 + b1;
    width_bO = LiftText::of("{i}-{i}={i}", liftRound(aG), liftRound(dBot), liftRound(b0));
    width_SOL = LiftText::of("{i}-{i}={i}", liftRound(s), liftRound(b0), liftRound(s0));
    width_SOR = width_SOL;
    width_b1 = LiftText::of("(0.5-0.3*{i}/{i})*{i}={1}", liftRound(s0), liftRound(L), liftRound(s0), b1);
    width_b2 = width_b1;
    width_be = LiftText::of("{i}+{i}+{i}={i}", liftRound(b0), liftRound(b1), liftRound(b1), liftRound(be));

    // Only whole bars within the width count: 544.2 / 150 gives 3. A zero spacing gives no bars
    // instead of a division by zero.
    const int32_t nPar = sPar > 0.0f ? liftTruncate(be / sPar) : 0;
    const float Ap = kPlatePi / 4.0f * 8.0f * 8.0f * float(nPar);
    area_rb_Parallel = LiftText::of("0.25*Pi*8^2*{i}={1}", nPar, Ap);

    // Equals 200000 / 30000, the ratio the tables give for HRB400 in C30. It stays when either
    // grade has no modulus, and the formula text is then left as it was.
    float alphaE = 6.667f;
    const std::optional<float> Ec = plateConcreteModulus(concret_intensity);
    const std::optional<float> Es = plateSteelModulus(rb_intensity_l);
    if (Ec && Es) {
        alphaE = *Es / *Ec;
        rb_pcconcrete_modulusofelasticity = LiftText::of("{i}/{i}={3}", liftRound(*Es), liftRound(*Ec), alphaE);
    }
    // Bars inside the concrete count with one less than the ratio, because the concrete they
    // displace is already in be * h. The top chord lies above the slab and counts with the full
    // ratio.
    const float alphaE1 = alphaE - 1.0f;
    // Neutral axis height above the underside, found by taking area moments about the top chord's
    // centre and subtracting from o. Without any steel it reduces to h / 2.
    const float x = o - ((Ap * dt + Ab * ds) * alphaE1 + (o - h / 2.0f) * be * h) /
                            ((Ap + Ab) * alphaE1 + be * h + alphaE * At);
    auto sq = [](double value) { return value * value; };
    // Second moment of area about x: the slab's own be * h^3 / 12 plus area times distance squared
    // for the slab and each group of bars. The bars' own inertia is left out.
    const float I = float(double(be * h * h * h * 0.0833333358f) + double(be * h) * sq(double(x) - double(h) / 2.0) +
                          double(alphaE * At) * sq(double(o) - double(x)) +
                          double(alphaE1) * (double(Ab) * sq(double(x) - (double(o) - double(ds))) +
                                             double(Ap) * sq(double(x) - (double(o) - double(dt)))));
    // Section moduli at three levels: Wc at the slab's top face, Wo at its underside, Wt at the
    // top chord's centre. Wplain below is the bare concrete strip, used across the length.
    const float Wc = I / (h - x);
    const float Wo = I / x;
    const float Wt = I / (o - x);
    const double Wplain = double(h) * double(h) * double(be) / 6.0;
    Neutral_axis_distance = liftFixedText(x, 1);
    moment_inertia = liftFixedText(I, 1);
    Resistance_moment_wc = liftFixedText(Wc, 1);
    Resistance_moment_wo = liftFixedText(Wo, 1);
    Resistance_moment_wt = liftFixedText(Wt, 1);
    // Converting NaN or a value beyond int to int32_t is undefined in C++, so such a value is
    // stored as 0.
    Resistance_moment_w = std::isfinite(Wplain) && std::fabs(Wplain) < 2147483647.0 ? int32_t(Wplain) : 0;

    // ---- 20-23: loads and moments along the length ----------------------------------------------
    const float G = V * gamma;
    // Weight times 1.2 plus 1.5 kN for each square metre of panel. For 3 x 2 m with G 9 this is
    // 10.8 + 9 = 19.8 kN against 13.5 for q2. The weight-only load governs once G exceeds 5 kN/m2,
    // which at 25 kN/m3 is a solid panel thicker than 200 mm.
    const float q1 = float(1.2 * double(G) + 1.5 * double(L / 1000.0f) * double(B / 1000.0f));
    const float q2 = float(1.5 * double(G));
    const float q3 = q2;
    float qMax = q1;
    if (q2 > qMax)
        qMax = q2;
    if (q3 > qMax)
        qMax = q3;
    Board_self = LiftText::of("{3}*{2}={2}", V, gamma, G);
    Demodal_load1 = LiftText::of("1.2*{2}+1.5*{2}*{2}={2}", G, L / 1000.0f, B / 1000.0f, q1);
    Demodal_load2 = LiftText::of("{2}*1.5={2}", G, q2);
    Lifting_load = LiftText::of("{2}*1.5={2}", G, q3);
    standard_load = liftFixedText(qMax, 2);

    L1_suspension_centre_1 = L1_suspension_centre_2 = liftFixedText(a, 1);
    // Three rows along the length: two spans between them.
    const float l2 = threeRows ? (L - 2.0f * a) * 0.5f : L - 2.0f * a;
    L2_suspension_centre_1 = L2_suspension_centre_2 = liftFixedText(l2, 1);
    const float am = a * 0.001f, lm = l2 * 0.001f;

    // Spreads the governing load over the panel and takes the strip be wide, in kN/m: 19.8 * 544.2
    // * 1000 / (2000 * 3000) gives 1.796.
    const float q = float(double(qMax) * double(be) * 1000.0 / (double(B) * double(L)));
    line_load = LiftText::of("{3}*{3}*10^3/({i}*{i})={3}", qMax, be, liftTruncate(L), liftTruncate(B), q);

    // One direction of the panel: rows of lifting points a (m) from the edges, spans l (m)
    // between them, two or three rows. The support moment is the one of larger magnitude, with
    // its sign, and the formula text it comes from.
    struct Direction {
        // mid and seat keep their signs, negative meaning tension at the top; shear is a
        // magnitude.
        float mid = 0, seat = 0, shear = 0;
        LiftText seatText;
    };
    // Serves both directions of the panel with the same q, so it has to be defined after q is
    // known. Lengths are in metres, giving kNm and kN.
    auto direction = [q](float a, float l, bool three) {
        Direction d;
        const float M0 = q * l * l / 8.0f;
        const float overhang = -0.5f * q * a * a;
        d.seat = overhang;
        d.seatText = LiftText::of("-{3}*{3}^2/2={3}", q, a, overhang);
        if (!three) {
            // The simple span moment less the overhang's: q 1.8, a 0.6 and l 1.8 give 0.729 -
            // 0.324 = 0.405. It turns negative once the overhang is longer than half the span.
            d.mid = (1.0f - 4.0f * a * a / (l * l)) * M0;
            // Design shear of the web bars: at the supports, from the overhang or from the span.
            d.shear = std::max(std::fabs(q * a), std::fabs(q * l / 2.0f));
            return d;
        }
        d.mid = float((28.0 * double(a) * double(a) - 9.0 * double(l) * double(l) -
                       35.0 * std::pow(double(a), 4.0) / std::pow(double(l), 2.0)) *
                      (-double(q) / 128.0));
        // Over the middle row: q a^2/4 - q l^2/8.
        const float inner = q * a * a / 4.0f - M0;
        // With the same q, a and l, inner is 0.162 - 0.729 = -0.567 and replaces the overhang's
        // -0.324. Magnitudes are compared because inner can be positive when the overhang is long;
        // a tie keeps the overhang.
        if (std::fabs(inner) > std::fabs(overhang)) {
            d.seat = inner;
            d.seatText = LiftText::of("{3}*{3}^2/4-{3}*{3}^2/8={3}", q, a, q, l, inner);
        }
        // The largest of the overhang's shear, the span side of an outer row and the middle row,
        // where the support moments shift shear between the last two.
        d.shear = std::max({std::fabs(q * a), std::fabs(0.375f * q * l + 0.75f * q * a * a / l),
                            std::fabs(0.625f * q * l - 0.75f * q * a * a / l)});
        return d;
    };
    const Direction along = direction(am, lm, threeRows);
    float Mmid = along.mid;
    float Mseat = along.seat;
    float shear = along.shear;
    if (threeRows) {
        bending_moment_mid_2 = bending_moment_mid_2Display = liftFixedText(Mmid, 3);
        compare_with_0 = Mmid > 0.0f ? ">" : "<";
        bending_moment_seat_2 = along.seatText;
        shear_force_max_2 = shear_force_maXDisplay = liftFixedText(shear, 3);
    }
    bending_moment_mid = bending_moment_miDDisplay = liftFixedText(Mmid, 3);
    bending_moment_seat = along.seatText;
    bending_moment_seaTDisplay = liftFixedText(Mseat, 3);
    if (!threeRows) {
        // Repeats the choice made inside direction, so that the formula text shown belongs to the
        // value beside it.
        const bool overhangGoverns = std::fabs(q * am) >= std::fabs(q * lm / 2.0f);
        shear_force_max = overhangGoverns ? LiftText::of("{3}*{3}={3}", q, am, shear)
                                          : LiftText::of("{3}*{3}/2={3}", q, lm, shear);
        shear_force_maXDisplay = liftFixedText(shear, 3);
    } else {
        shear_force_max = liftFixedText(shear, 3);
    }

    // ---- 24-25: concrete stresses along and across ------------------------------------------------
    const double sigmaO = double(Mmid) / (double(Wo) / 1e6);
    // A modulus in mm3 divided by 1e6 turns kNm into N/mm2. The span moment is set against the
    // underside and the support moment against the slab's top face, the sides they pull on.
    const double sigmaC = double(Mseat) / (double(Wc) / 1e6);
    tensile_stress_wo = tensile_stress_wo_2 = liftFixedText(sigmaO, 3);
    tensile_stress_wc = tensile_stress_wc_2 = liftFixedText(sigmaC, 3);
    // The limit is three quarters of the tensile strength. A grade without one uses 2.01, which
    // gives 1.508 N/mm2.
    const double f = 0.75 * double(liftTensileStrength(concret_intensity).value_or(2.01f));
    Demodal_check_lose = liftFixedText(f, 3);
    const float sigma = float(std::max(std::fabs(sigmaC), std::fabs(sigmaO)));
    // Written as a negation so that a NaN stress counts as cracked; a stress equal to the limit
    // passes.
    const bool alongCracks = !(double(sigma) <= f);
    Compare_with_standard = alongCracks ? ">" : "<";
    Compare_the_ftk_results_1 = liftVerdictText(!alongCracks);

    // Across the length: the panel's own rows across, at c from the sides and s_across apart.
    B1_Vertical_lifting_1 = B1_Vertical_lifting_2 = liftFixedText(c, 1);
    B2_Vertical_lifting_1 = B2_Vertical_lifting_2 = liftFixedText(sAcross, 1);
    // Across the length the strip keeps the same width and line load, but its resistance is
    // Wplain, the concrete alone, since the truss does not run that way.
    const Direction acrossPanel = direction(c / 1000.0f, sAcross / 1000.0f, nAcross == 2);
    const float MmidB = acrossPanel.mid;
    const float MseatB = acrossPanel.seat;
    bending_moment_mid_p = liftFixedText(MmidB, 3);
    bending_moment_seat_p = acrossPanel.seatText;
    const float sigmaP = float(std::max(std::fabs(MmidB), std::fabs(MseatB)) / (Wplain / 1e6));
    tensile_stress_p = liftFixedText(sigmaP, 3);
    const bool acrossCracks = !(double(sigmaP) <= f);
    Compare_with_standard2 = acrossCracks ? ">" : "<";
    Compare_the_ftk_results_2 = liftVerdictText(!acrossCracks);

    // ---- 26: truss chords -------------------------------------------------------------------------
    const float fyt = plateSteelStrength(wk_intensity_top).value_or(400.0f);
    const float fyb = plateSteelStrength(wk_intensity_bottom).value_or(fyt);
    const float fyw = plateSteelStrength(wk_intensity_kwb).value_or(fyb);
    // Moment at which the top chord reaches its strength over 1.5. Wt belongs to a section
    // converted to concrete, so dividing by the modulus ratio brings it back to steel: 50000 * 400
    // / 1.5 / 6.667 is about 2.0 kNm.
    const float Mtop = Wt * fyt * 0.6666667f / alphaE * 1e-6f;
    bending_moment_top_rb = LiftText::of("1/1.5*{2}*{2}/{3}*10^-6={3}", Wt, fyt, alphaE, Mtop);
    bending_moment_top_rBDisplay = liftFixedText(Mtop, 3);
    // 212.9 is 2.129 times the fixed ratio of 100 that the texts below print, so the three must
    // change together. A strength of 400 leaves 187.1.
    const float sigmaCr = fyt - 212.9f;
    bending_moment_Allow_instability = LiftText::of("{i}-{3}*{3}={3}", liftRound(fyt), 2.129, 100.0, sigmaCr);
    ratio_rbandradius = liftFixedText(100.0, 3);
    rb_top_radius = liftFixedText(2.0, 3);
    // Chord force at the buckling stress times its lever arm to the bottom chords: 50.27 * 187.1 *
    // 72 is 0.677 kNm.
    const float Mcr = At * sigmaCr * ds * 1e-6f;
    bending_moment_top_allow = LiftText::of("{3}*{3}*{3}*10^-6={3}", At, sigmaCr, ds, Mcr);
    bending_moment_top_alloWDisplay = liftFixedText(Mcr, 3);
    // Parallel bars and bottom chords act together, each with its own lever arm to the top chord,
    // and both take the bottom chord's strength.
    const float Mbot = (Ap * fyb * dt + Ab * fyb * ds) * 0.6666667f * 1e-6f;
    bending_moment_bottom_rb = LiftText::of("1/1.5*({3}*{i}*{3}+{3}*{i}*{3})*10^-6={3}", Ap, liftRound(fyb), dt, Ab, liftRound(fyb), ds, Mbot);
    bending_moment_bottom_rBDisplay = liftFixedText(Mbot, 3);

    // ---- 27: web bars -----------------------------------------------------------------------------
    const float theta1 = std::atan(2.0f * H / 200.0f);
    // theta1 is the web bar's slope along the truss, rising H over 100 mm; theta2 is its slope
    // across, over half the width. H and aG of 80 give 38.7 and 63.4 degrees.
    const float theta2 = std::atan(2.0f * H / aG);
    const float dN = h - dB - cBar;
    // Free length of the web bar: the whole diagonal less the part cast into the slab. With H and
    // aG 80 and dN 32 that is 134.2 - 57.3 = 76.9 mm.
    const float lw = std::sqrt(aG * aG / 4.0f + H * H + 10000.0f) - dN / (std::sin(theta2) * std::sin(theta1));
    // Radius of gyration of the web bar itself.
    const float iw = 0.25f * dWeb;
    const float lambda = 0.7f * lw / iw;
    // The allowed stress falls with slenderness and becomes negative for a very slender bar,
    // beyond a lambda of about 316 at a strength of 300. Nw and Vallow then turn negative too.
    const float sigmaW = fyw - 0.948f * lambda;
    const float Nw = sigmaW * Aw;
    // 4/3 is the 2/1.5 of the formula text. The two sines take the vertical part of the inclined
    // bar's force.
    const float Vallow = float(4.0 / 3.0 * double(Nw) * double(std::sin(theta1)) * double(std::sin(theta2)) * 1e-3);
    angle_1 = LiftText::of("arctan(2*{i}/200)={3}", liftRound(H), theta1 * 180.0f / kPlatePi);
    angle_2 = LiftText::of("arctan(2*{i}/{i})={3}", liftRound(H), liftRound(aG), theta2 * 180.0f / kPlatePi);
    tensile_stress_rb_mid = LiftText::of("{i}-{3}*{3}={3}", liftRound(fyw), 0.948, lambda, sigmaW);
    ratio_rb_mid = LiftText::of("0.7*{3}/{3}={3}", lw, iw, lambda);
    length_rb_lr = liftFixedText(lw, 3);
    rb_mid_radius = LiftText::of("0.25ds={3}", iw);
    length_tr = LiftText::of("{i}-{i}-{i}={i}", liftRound(h), liftRound(dB), liftRound(cBar), liftRound(dN));
    shear_force_N = LiftText::of("{3}*{3}={3}", sigmaW, Aw, Nw);
    // The angles print in radians here, but in degrees in angle_1 and angle_2.
    shear_force_mid_allow = LiftText::of("2/1.5*{3}*Sin({3})*Sin({3})*10^-3={3}", Nw, theta1, theta2, Vallow);
    shear_force_mid_alloWDisplay = liftFixedText(Vallow, 3);

    // ---- 28: truss verdicts (a NaN never satisfies) ------------------------------------------------
    Compare_the_results_1 = liftVerdictText(std::fabs(Mtop) > std::fabs(Mseat));
    // The chord is compressed in the span and pulled over a support, so buckling is set against
    // the span moment and yield against the support moment. Signs differ, hence the magnitudes;
    // equality fails.
    Compare_the_results_2 = liftVerdictText(std::fabs(Mcr) > std::fabs(Mmid));
    Compare_the_results_3 = liftVerdictText(std::fabs(Mbot) > std::fabs(Mmid));
    // The sign is tested first because a negative Vallow of large magnitude would otherwise pass
    // the comparison.
    Compare_the_results_4 = liftVerdictText(Vallow > 0.0f && std::fabs(Vallow) > std::fabs(shear));

    // ---- 29: lifting parts -------------------------------------------------------------------------
    // Each part carries its rated capacity, the panel's own (a truss point's from the setting, a
    // ring's from its record), but no more than its rule grants: a truss point a quarter of what
    // its web bars carry by their grade, a ring 65 N/mm2 over the two legs of its bar. The result
    // list and the report show this one check.
    const float C = plateTrussPointCapacity(wk_intensity_kwb);
    // For a 14 mm ring the two legs have 307.9 mm2, which at 65 N/mm2 gives 20.0 kN.
    const float ruleKN = rings ? float(lift_diameter) * float(lift_diameter) * kPlatePi * 0.25f * 2.0f * 65.0f / 1000.0f
                               : C * 0.25f;
    const float ruleKg = ruleKN * 100.0f;
    const std::optional<std::vector<float>>& rated = rings ? in.ringCapacities : in.pointCapacities;
    std::vector<float> capacities;
    // Stays true while no part's capacity lies below the rule, and then the text may show the
    // rule's formula; otherwise only the resulting number is shown.
    bool ruleGoverns = true;
    for (size_t i = 0; i < nLift; ++i) {
        // A part without a rated value, also when the list is shorter than the parts, takes the
        // rule itself if it is a ring, or settings.liftLength, read here as a capacity in kg, if
        // it is a truss point.
        float capacity = rated && i < rated->size() ? (*rated)[i] : (rings ? ruleKg : settings.liftLength);
        // Must come before std::min, which would hand back a NaN given as its first argument.
        if (!std::isfinite(capacity))
            capacity = 0.0f;
        if (capacity < ruleKg)
            ruleGoverns = false;
        capacities.push_back(std::min(capacity, ruleKg));
    }
    // A weight that is zero, negative or NaN is replaced by volume times density, in kg.
    liftPart = liftPartCheck(capacities, in.weightKg > 0.0f ? in.weightKg : V * settings.concreteDensity, settings,
                             nCounted);
    reciprocal_z = liftFixedText(liftPart.reciprocalCos, 3);
    lift_load_fd = liftFixedText(liftPart.partLoadKN, 3);
    const float fdMax = liftPart.partCapacityKN;
    if (!ruleGoverns)
        lift_load_fd_max = liftFixedText(fdMax, 3);
    else if (rings)
        lift_load_fd_max = LiftText::of("0.25*PI*{1}^2*2*{3}/1000={3}", dRing, 65.0, fdMax);
    else
        lift_load_fd_max = LiftText::of("{3}/{3}={3}", C, 4.0, fdMax);
    // A ring shows the design stress of its bar; a truss point the force it is checked against, N.
    lift_design_load_carrying_capacity = rings ? 65 : liftRound(fdMax * 1000.0f);
    Compare_size = liftPart.holds ? "<" : ">";
    Compare_the_results_5 = liftVerdictText(liftPart.holds);

    // ---- 30: result ----------------------------------------------------------------------------------
    const std::pair<const LiftText*, int32_t> order[] = {
        {&Compare_the_results_1, kLiftTopChordYield},     {&Compare_the_results_2, kLiftTopChordBuckling},
        {&Compare_the_results_3, kLiftBottomChordYield},  {&Compare_the_results_4, kLiftWebBuckling},
        {&Compare_the_ftk_results_1, kLiftConcreteTension}, {&Compare_the_ftk_results_2, kLiftConcreteTension},
        {&Compare_the_results_5, kLiftLiftingPartFailed},
    };
    // When several verdicts fail, the table's order decides which code is returned. failedVerdicts
    // holds the same pairs in the same order, so its first entry matches this code; keep both
    // tables alike.
    for (const auto& [verdict, code] : order)
        if (*verdict != kLiftSatisfied)
            return code;
    return kLiftPassed;
}

// Lists the codes of all failed verdicts, where compute returns only the first; empty when all
// seven are satisfied.
std::vector<int32_t> liftverify_plate::failedVerdicts() const
{
    std::vector<int32_t> failed;
    const std::pair<const LiftText*, int32_t> verdicts[] = {
        {&Compare_the_results_1, kLiftTopChordYield},      {&Compare_the_results_2, kLiftTopChordBuckling},
        {&Compare_the_results_3, kLiftBottomChordYield},   {&Compare_the_results_4, kLiftWebBuckling},
        {&Compare_the_ftk_results_1, kLiftConcreteTension}, {&Compare_the_ftk_results_2, kLiftConcreteTension},
        {&Compare_the_results_5, kLiftLiftingPartFailed},
    };
    // Two verdicts share kLiftConcreteTension, one along and one across the panel, so a code
    // already in the list is not added again.
    for (const auto& [verdict, code] : verdicts)
        if (*verdict != kLiftSatisfied && std::find(failed.begin(), failed.end(), code) == failed.end())
            failed.push_back(code);
    return failed;
}

}  // namespace zel
