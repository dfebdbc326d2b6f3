/*
 * Checks a precast stair flight for lifting: gather turns the flight and its settings into plain
 * values, compute works through them and fills the record with the report's numbers, texts and
 * signs, and verify joins the two. Four verdicts are reached in turn: concrete tension from
 * bending along the slope, pull-out of the pins, the concrete cone of the pin group, and pull-out
 * of the side hooks. Missing or unusable input ends compute early with its own code, leaving the
 * later fields as they were. Once all four verdicts are written, the first failed one decides the
 * code, and failedVerdicts reads the same texts to list them all. Lengths arrive in metres and are
 * mostly handled in millimetres, while forces are compared in kilonewtons.
 */
#include "lifting/liftverify_substair.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "catalogue/PropertyLibrary.h"
#include "catalogue/RingRebarProperty.h"
#include "floor/ObjectNames.h"
#include "foundation/RebarGrades.h"
#include "geometry/MultiLine.h"
#include "lifting/LiftCheckRun.h"
#include "lifting/LiftingTables.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "stair/stairSetting.h"
#include "stair/subStairSetting.h"
#include "stair/subStairStair.h"

namespace zel {

namespace {

// The flight's side lifting record as the settings resolve it (the named record, else the first
// lifting pin of the library), without adding to the library: "DD_1" stands in with a new
// record's values when the library holds neither. `standIn` tells that the named one is missing.
RingRebarProperty stairHookRecord(const std::string& name, bool& standIn)
{
    standIn = false;
    // Returned by value, so the caller's changes to the record never reach the library.
    if (const auto found = getRingRebarProperty(name))
        return *found;
    standIn = true;
    // The cast skips records of other kinds, and type 3 selects the lifting pins; the first match
    // in snapshot order wins.
    for (const auto& record : getPropertyLibrary(kPropertyRingRebar).snapshot())
        if (const auto ring = std::dynamic_pointer_cast<RingRebarProperty>(record); ring && ring->type == 3)
            return *ring;
    return RingRebarProperty("DD_1");
}

}  // namespace

// Absent sources are tolerated here: a missing profile, setting or bar group leaves its fields at
// their defaults or empty, and compute decides which gaps end the check.
StairLiftInput liftverify_substair::gather(subStairStair& flight)
{
    StairLiftInput in;
    in.name = makeQualifiedName(flight, false);
    if (flight.profile && !flight.profile->lines.empty())
        for (const SingleLine::Vertex& v : flight.profile->lines.front().vertices)
            in.profile.emplace_back(v.x, v.y, v.z);
    in.lowerEndA = flight.bottomOffsetShaft;
    in.lowerEndB = flight.bottomOffsetEdge;
    in.upperEndA = flight.topOffsetShaft;
    in.upperEndB = flight.topOffsetEdge;
    in.flightWidth = flight.flightWidth();
    in.volume = flight.getVolume();
    if (const stairSetting* stair = flight.getStairSetting()) {
        in.concreteGrade = stair->concreteIntensity;
        in.steelGrade = stair->rebarIntensity;
        // Sums the step groups in double before narrowing: 10 steps of 0.15 m and 8 of 0.16 m give
        // 2.78 m. Without step groups the height is 0.
        double rise = 0;
        if (const StepCompList* steps = stair->flightSteps(flight.flightIndex))
            for (const StepComp& g : *steps)
                rise += double(g.count) * double(g.height);
        in.flightHeight = float(rise);
    }
    if (const std::shared_ptr<subStairSetting> own = flight.getActiveSetting()) {
        in.waistThickness = own->mEditBoxStairThickness;
        in.pinEdgeDistance = own->mLiftPoint_EdgeSpace;
        bool standIn = false;
        const RingRebarProperty hook = stairHookRecord(own->mSideRingTypeName, standIn);
        // The check goes on with the part that stands in; the console says which.
        if (standIn)
            printLiftCheckNote(in.name + "：吊装件" + own->mSideRingTypeName + "不存在，以" + hook.name + "代替验算");
        in.hookName = hook.name;
        in.hasHookProperty = true;
        in.hookType = hook.type;
        in.hookRow = hook.anchorSize;
        in.hookRadius = hook.rebarRadius;
    }
    // The flight's lifting items (anchors) are its pins; its side parts its hooks.
    if (const RebarBatch* pins = flight.group(subStairStair::LS))
        for (const std::shared_ptr<RebarData>& bar : pins->copyRebarList(false))
            in.pinRadii.push_back(bar->radius);
    if (const RebarBatch* hooks = flight.group(subStairStair::LSS))
        for (const std::shared_ptr<RebarData>& bar : hooks->copyRebarList(false))
            in.hookRadii.push_back(bar->radius);
    // Only x is kept, because compute measures the pins' distances from the x of profile points 0
    // and 4.
    for (const std::array<float, 5>& p : flight.getLiftPointPositions(false))
        in.liftPointXs.push_back(p[0]);
    in.pinCapacities = flight.getLiftingCapacities();
    in.weightKg = flight.getWeight();
    return in;
}

int32_t liftverify_substair::verify(subStairStair& flight)
{
    const StairLiftInput in = gather(flight);
    const int32_t code = compute(in, LiftCheckSettings::current());
    // The too-short outline is the one result returned before compute looks up the concrete, so a
    // note about its grade would not belong to that result.
    if (code != kLiftStairOutlineTooShort && liftConcreteOfGrade(in.concreteGrade).unset)
        noteUnsetLiftConcrete(in.name);
    return code;
}

// The order of the stages matters: liftPart is filled first because the pin stage reads it, and
// each early return comes before the values that would need the missing input. After such a return
// the record is only partly written.
int32_t liftverify_substair::compute(const StairLiftInput& in, const LiftCheckSettings& settings)
{
    component_name = in.name;
    // The lifting pins against the weight, as the result list shows them, also for a flight that
    // cannot be checked further.
    std::vector<float> pinCapacities;
    // Given capacities win, even an empty list. Otherwise each pin is rated by its own diameter: a
    // radius of 0.010 m becomes 20 mm, and the nearest table row supplies the capacity in
    // kilograms.
    if (in.pinCapacities) {
        pinCapacities = *in.pinCapacities;
    } else {
        for (float radius : in.pinRadii)
            pinCapacities.push_back(
                liftingPinCapacityKg(nearestLiftPinRow(std::round(radius * 2000.0f))));
    }
    // Without a given weight, volume times density stands in for it.
    liftPart = liftPartCheck(pinCapacities, in.weightKg.value_or(in.volume * settings.concreteDensity), settings);
    // Profile points 0 to 4 are read below, so this test also guards those indices.
    if (in.profile.size() < 7)
        return kLiftStairOutlineTooShort;
    const VORN::Vector3 u1 = in.profile[2] - in.profile[1], u2 = in.profile[3] - in.profile[2];
    const float n1 = u1.length(), n2 = u2.length();
    const float x0 = in.profile[0].x, x4 = in.profile[4].x;
    // Written as !(n > 0) so that NaN fails as well as zero; both lengths are divisors for the
    // slope angle.
    if (!(n1 > 0.0f) || !(n2 > 0.0f) || !std::isfinite(n1) || !std::isfinite(n2) || !std::isfinite(x0) ||
        !std::isfinite(x4))
        return kLiftStairOutlineTooShort;

    // ---- 2-3: size and settings -----------------------------------------------------------------
    const float L = std::round(
        std::max(x4 - x0, x4 - x0 + (in.lowerEndA - in.lowerEndB) + (in.upperEndA - in.upperEndB)) * 1000.0f);
    const float B = std::round(in.flightWidth * 1000.0f);
    const float height = std::round(in.flightHeight * 1000.0f);
    // The slope is the angle between two successive profile edges, from both sine and cosine, so
    // angles beyond 90 degrees stay distinct. Edges along (1,0,0) and (1,1,0) give 45 degrees.
    const float sinPart = u1.crossProduct(u2).length() / (n1 * n2);
    const float cosPart = u1.dotProduct(u2) / (n1 * n2);
    const float alpha = std::fabs(std::atan2(sinPart, cosPart) * 180.0f / std::numbers::pi_v<float>);
    const float alphaR = alpha / 180.0f * std::numbers::pi_v<float>;
    const float cosA = std::cos(alphaR);
    const float tw = std::round(in.waistThickness * 1000.0f);
    const float V = in.volume;
    stairs_length = liftTruncate(L);
    stairs_height = liftTruncate(height);
    stairs_width = liftTruncate(B);
    stairs_bias = liftFixedText(alpha, 1);
    stairs_volume = liftFixedText(V, 3);
    wall_thickness = liftFixedText(tw, 3);
    // The flight is checked with its own stair's concrete.
    const LiftConcrete concrete = liftConcreteOfGrade(in.concreteGrade);
    concret_intensity = concrete.text;

    // Turns kilograms per cubic metre into kilonewtons per cubic metre, taking 10 N per kilogram:
    // 2500 becomes 25.
    const float gamma = settings.concreteDensity / 100.0f;
    const float gammaC = settings.liftFactorE;
    concret_density = gamma;
    powerRatio = settings.liftFactorB;
    extractRatio = settings.liftFactorC;
    vacuumRatio = settings.liftFactorD;
    concrete_damage_safe = gammaC;
    concert_intensityPecent = settings.liftPercent;
    lift_safe = 4.0f;
    const float theta = reduceLiftAngle(settings.liftAngle);
    verticalAnle = theta;
    // These values are divisors further on. A cosine that is not positive, from a slope of 90
    // degrees or more, would turn the sloped lengths infinite or negative.
    if (!(L > 0.0f) || !(B > 0.0f) || !(tw > 0.0f) || !(cosA > 0.0f) || !std::isfinite(V) || !(gammaC > 0.0f))
        return kLiftComputationError;

    // ---- 4-6: pins, their positions, hooks --------------------------------------------------------
    if (in.pinRadii.empty())
        return kLiftStairNoFrontPoints;
    lift_type = "吊钉";
    // The first pin's diameter stands for all pins here, both for the table row and for the
    // embedment depth hef in millimetres.
    const float N = std::round(in.pinRadii.front() * 2000.0f);
    lift_diameter = liftTruncate(N);
    const int row = nearestLiftPinRow(N);
    const float hef = LiftingPinTable[size_t(row)].heightTotal * 1000.0f;
    Effectively_buried_deep = liftTruncate(hef);
    // A pin's capacity as checked: the flight's own rated capacity of its pins.
    const float pPin = liftPart.partCapacityKN;
    bearing_capacity_nsa2 = pPin;
    lift_type_standard = LiftingPinNames[size_t(row)].asUTF8();

    if (in.liftPointXs.empty())
        return kLiftStairPointsMissing;
    if (!std::all_of(in.liftPointXs.begin(), in.liftPointXs.end(), [](float x) { return std::isfinite(x); }))
        return kLiftComputationError;
    // Only the outermost pins count: L1 and L3 run from them to the profile's end points, and L2
    // is what remains of L. Any lengthening by the end offsets therefore falls into L2. Pins all
    // at one x leave almost nothing for L2.
    const auto [minX, maxX] = std::minmax_element(in.liftPointXs.begin(), in.liftPointXs.end());
    const float L1 = std::fabs((*minX - x0) * 1000.0f);
    const float L3 = std::fabs((*maxX - x4) * 1000.0f);
    const float L2 = L - L1 - L3;
    if (!(L2 > 0.0f))
        return kLiftComputationError;
    // Each length is rounded on its own, so their sum may miss L by a millimetre: with L = 3000
    // and both ends 600.4, they become 600, 1799 and 600. The B lengths below take the middle from
    // the rounded ends instead, giving 1800.
    const float a1 = std::round(L1), a2 = std::round(L2), a3 = std::round(L3);
    arrange_L1 = liftTruncate(a1);
    arrange_L2 = liftTruncate(a2);
    arrange_L3 = liftTruncate(a3);

    if (in.hookRadii.empty())
        return kLiftStairNoSidePoints;
    const size_t nHooks = in.hookRadii.size();
    const float dh = std::round(in.hookRadii.front() * 2000.0f);
    float pHook;
    if (in.hookFromLibrary) {
        // The row is tested only for type 3, the one case that indexes the pin table with it.
        if (!in.hasHookProperty || (in.hookType == 3 && (in.hookRow < 0 || in.hookRow >= kLiftingPinCount)))
            return kLiftComputationError;
        if (in.hookName.size() < 2)
            return kLiftStairHookNameTooShort;
        lift_type_2 = in.hookName;
        lift_type_standard_2 = in.hookName + "-" + std::to_string(nHooks);
        if (in.hookType == 3) {
            // pHook is in newtons in all three branches. A ratedLoad of 2.5 gives 25000 N, shown
            // and compared later as 25 kN.
            pHook = LiftingPinTable[size_t(in.hookRow)].ratedLoad * 1000.0f * 10.0f;
        } else {
            // Here the capacity grows with the square of the record's own diameter, not that of
            // the bars in the flight: 20 mm gives 400 * 0.785 * 13 * 10 = 40820 N.
            const double d = double(in.hookRadius * 2000.0f);
            pHook = float(d * d * 0.785 * 13.0 * 10.0);
        }
    } else {
        lift_type_2 = "吊环";
        lift_type_standard_2 = "吊环-" + std::to_string(nHooks);
        // Without the library the first hook bar's diameter is used: 20 mm gives 400 * 8.01 * 10 =
        // 32040 N.
        pHook = float(double(dh) * double(dh) * 8.01 * 10.0);
    }
    lift_diameter_knockout = liftTruncate(dh);
    lift_design_carry_capacity = pHook;
    lift_intensity = steelGradeNameOf(in.steelGrade);
    lift_number = int32_t(nHooks);
    const float middle = L - std::fabs(a1) - std::fabs(a3);
    arrange_B1 = liftRound(std::fabs(a1));
    arrange_B2 = liftRound(middle);
    arrange_B3 = liftRound(std::fabs(a3));
    if (middle < 0.0f)
        return kLiftComputationError;

    // ---- 7-9: loads, bending along the slope, concrete stress ---------------------------------------
    const float G = gamma * V;
    // The plan area over the cosine is the sloped surface: 1.2 m by 3.0 m at a cosine of 0.8 gives
    // 4.5 square metres.
    const float face = float(double(B / 1000.0f) * double(L / 1000.0f) / double(cosA));
    const float q1 = float(1.2 * double(G) + 1.5 * double(L / 1000.0f) * double(B / 1000.0f) / double(cosA));
    const float q2 = float(1.5 * double(G));
    const float q3 = q2;
    // The largest of the three loads governs. With a face of 4.5, G = 20 kN gives q1 = 30.75
    // against q2 = 30, so q1 governs; G = 30 kN gives 42.75 against 45, so q2 does.
    float qMax = q1;
    if (q2 > qMax)
        qMax = q2;
    if (q3 > qMax)
        qMax = q3;
    stairs_weight_1 = LiftText::of("{3}*{3}={3}", V, gamma, G);
    Demodal_load_1 = LiftText::of("1.2*{3}+1.5*{3}={3}", G, face, q1);
    Demodal_load_2 = LiftText::of("{3}*1.5={3}", G, q2);
    lifting_load = LiftText::of("{3}*1.5={3}", G, q3);
    max_load = liftFixedText(qMax, 3);

    // The plan distances are stretched onto the slope and turned into metres: 600 mm at a cosine
    // of 0.8 becomes 0.75 m.
    const float as = a1 / cosA / 1000.0f, ls = a2 / cosA / 1000.0f, a3s = a3 / cosA / 1000.0f;
    L1_chu_cos = liftFixedText(as * 1000.0f, 1);
    L2_chu_cos = liftFixedText(ls * 1000.0f, 1);
    L3_chu_cos = liftFixedText(a3 / cosA, 1);
    // The load is spread over the sloped length, matching the spans passed to liftSpanMoments:
    // 30.75 kN over 3.0 / 0.8 = 3.75 m is 8.2 kN/m.
    const float q = qMax / ((L / 1000.0f) / cosA);
    const LiftSpanMoments m = liftSpanMoments(q, as, ls, a3s, false);
    // Section modulus of a rectangle of waist thickness and full width, in cubic metres: 0.12 m by
    // 1.2 m gives 0.00288. Steps are not counted.
    const float W = float(double(tw / 1000.0f) * double(tw / 1000.0f) * double(B / 1000.0f) / 6.0);
    // Kilonewton metres over cubic metres give kilopascals; the division by 1000 makes them the
    // megapascals of ftk. A moment of 2.88 with W = 0.00288 gives 1.0.
    const float sigma = m.max / W / 1000.0f;
    line_load = liftFixedText(q, 3);
    bending_moment = liftFixedText(m.mid, 3);
    bending_moment_seat = liftFixedText(m.seat, 3);
    bending_moment_max = liftFixedText(m.max, 3);
    Resistance_moment_w = liftFixedText(W, 3);
    tensile_stress_w = liftFixedText(sigma, 3);
    const double f = 0.75 * double(concrete.ftk);
    Demodal_check_lose = liftFixedText(f, 3);
    // A stress exactly at the limit still passes, although the sign then reads "<".
    const bool cracks = double(sigma) > f;
    Compare_with_standard = cracks ? ">" : "<";
    pass_through_1 = liftVerdictText(!cracks);

    // ---- 10-11: pins ---------------------------------------------------------------------------------
    // The pins carry the safety ratio times the flight's weight, shared by the pins that carry;
    // the cone of the pin group below takes the same load per pin.
    const float k = std::fabs(1.0f / std::cos(theta * std::numbers::pi_v<float> / 180.0f));
    const float fd = liftPart.partLoadKN;
    reciprocal_z = liftFixedText(liftPart.reciprocalCos, 3);
    lift_load_fd = liftFixedText(fd, 3);
    check_pull_out = liftFixedText(pPin, 3);
    const bool pinHolds = liftPart.holds;
    Compare_with_fd = pinHolds ? ">" : "<";
    pass_through_2 = liftVerdictText(pinHolds);

    const float e = in.pinEdgeDistance * 1000.0f;
    // Spacing of the pins across the width, with the same edge distance on both sides: 1200 mm
    // with 200 mm edges leaves 800. Zero passes this test; only a negative spacing ends the check.
    const float Be = B - 2.0f * e;
    if (Be < 0.0f)
        return kLiftDemouldEdgeSumTooLarge;
    // The group is described in millimetres: end distances a1 and a3, side distances e, and
    // spacings a2 and Be. All inputs must be set before the call, since the factors, areas and
    // capacities reported below are read back from the same object.
    AnchorGroupCone cone;
    cone.c1 = a1;
    cone.c2 = a3;
    cone.c3 = cone.c4 = e;
    cone.s1 = a2;
    cone.s2 = Be;
    cone.hef = hef;
    cone.fcu = concrete.fcu;
    cone.s2Fallback = L;
    cone.s_cr = 3.0f * hef;
    anchorGroupConeCapacity(cone);
    const float sMin = a2 <= Be ? a2 : Be;
    lift_length_S = liftFixedText(sMin, 1);
    Effectively_buried_deep_x3 = liftFixedText(3.0f * hef, 1);
    const bool spaced = sMin > 3.0f * hef;
    Compare_with_3hef2 = spaced ? ">" : "<";
    whether_need = spaced ? LiftText("不需要") : LiftText("需要");
    whether_need_2 = "需要";
    Effectively_buried_deep_x3chu2 = liftFixedText(1.5f * hef, 1);
    const float eMin = a1 <= e ? a1 : e;
    lift_edge_D2_min = liftFixedText(eMin, 1);
    Compare_with_3chu2hef2 = 1.5f * hef > eMin ? ">" : "<";
    mark1 = liftFixedText(cone.psi_s, 2);
    // The value shown before any limit: hef = 100 mm gives exactly 1.0 and so the sign "<", while
    // 120 mm gives 1.1 and ">". The factor reported next to it is the cone's own psi_re.
    const double reRaw = double(hef / 200.0f) + 0.5;
    mark2 = liftFixedText(reRaw, 3);
    Compare_with_one = reRaw > 1.0 ? ">" : "<";
    compare_ren = liftFixedText(cone.psi_re, 2);
    mark3 = liftFixedText(cone.psi_ec, 2);
    vertebral_area_NC = liftFixedText(cone.A_c, 1);
    vertebral_area_NC0 = liftFixedText(cone.A_c0, 1);
    norkc = liftFixedText(cone.N0_Rkc / 1000.0f, 3);
    nrkc = liftFixedText(cone.N_Rkc / 1000.0f, 3);
    // The characteristic capacity in newtons becomes a design value in kilonewtons: 90000 N with a
    // ratio of 1.8 gives 50 kN.
    const float nRd = cone.N_Rkc / gammaC / 1000.0f;
    ratio_nrkc_concrete_damage_safe = liftFixedText(nRd, 3);
    if (cone.g > 1)
        FD_MultiRatio = LiftText::of("*{i} ", cone.g);
    // The cone belongs to g pins together, so it must resist g times the load of one pin. Equality
    // fails here, unlike in the hook check below.
    const float F = float(cone.g) * fd;
    lift_load_fd_N = liftFixedText(F, 3);
    const bool coneHolds = nRd > F;
    Compare_with_fd_N = coneHolds ? ">" : "<";
    pass_through_3 = liftVerdictText(coneHolds);

    // ---- 12-14: hooks, copies, result -----------------------------------------------------------------
    const float fd2 = k * G / float(liftPartsCarrying(nHooks));
    lift_load_fd_2 = liftFixedText(fd2, 3);
    max_lift_power = liftFixedText(pHook / 1000.0f, 3);
    const bool hookFails = fd2 > pHook / 1000.0f;
    Compare_with_fd2 = hookFails ? ">" : "<";
    pass_through_4 = liftVerdictText(!hookFails);

    // The copies must follow all four checks, since each takes the text as it stands at this
    // moment.
    pass_through_5 = pass_through_1;
    pass_through_6 = pass_through_2;
    pass_through_7 = pass_through_3;
    pass_through_8 = pass_through_4;
    Demodal_check_loseDisplay = Demodal_check_lose;
    tensile_stress_wDisplay = tensile_stress_w;
    check_pull_outDisplay = check_pull_out;
    lift_load_fdDisplay = lift_load_fd;
    ratio_nrkc_concrete_damage_safeDisplay = ratio_nrkc_concrete_damage_safe;
    lift_load_fd_NDisplay = lift_load_fd_N;
    max_lift_powerDisplay = max_lift_power;
    lift_load_fd_2Display = lift_load_fd_2;

    // The verdicts are tested only now, so the record holds every value even when the first one
    // fails. The order sets which code is returned when several fail.
    if (pass_through_1 != kLiftSatisfied)
        return kLiftConcreteTension;
    if (pass_through_2 != kLiftSatisfied)
        return kLiftStairFrontPullOut;
    if (pass_through_3 != kLiftSatisfied)
        return kLiftStairFrontCone;
    if (pass_through_4 != kLiftSatisfied)
        return kLiftStairSidePullOut;
    return kLiftPassed;
}

// Meaningful only after compute has run through to its verdicts, because it rereads their texts
// rather than checking again. The table keeps the order of compute's returns, so the first entry
// equals the code returned there; an empty list goes with kLiftPassed.
std::vector<int32_t> liftverify_substair::failedVerdicts() const
{
    std::vector<int32_t> failed;
    const std::pair<const LiftText*, int32_t> verdicts[] = {{&pass_through_1, kLiftConcreteTension},
                                                            {&pass_through_2, kLiftStairFrontPullOut},
                                                            {&pass_through_3, kLiftStairFrontCone},
                                                            {&pass_through_4, kLiftStairSidePullOut}};
    for (const auto& [verdict, code] : verdicts)
        if (*verdict != kLiftSatisfied)
            failed.push_back(code);
    return failed;
}

}  // namespace zel
