// The checks of LiftEagerOracle.h: the compute steps as they were, each quantity formatted where
// it is computed.
#include "LiftEagerOracle.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <string_view>

#include "foundation/RebarGrades.h"
#include "lifting/LiftingTables.h"

namespace zel::liftoracle {

// Works from geometry to loads, bending stress and lifting part, writing the report texts as it
// goes. An early return therefore leaves the later fields at whatever they held before the call,
// and the caller must look at the code before relying on them. Comparisons use the unrounded
// numbers, not the printed texts.
int32_t liftverify_beam::compute(const BeamLiftInput& in, const LiftCheckSettings& settings)
{
    component_name = in.name;
    // Half sizes in metres become full sizes in whole millimetres. Rounding comes before the
    // truncation below, so a float result such as 2999.9998 is reported as 3000 and not 2999.
    const float L = std::round(2.0f * in.halfX * 1000.0f);
    const float B = std::round(2.0f * in.halfZ * 1000.0f);
    const float H = std::round(2.0f * in.halfY * 1000.0f);
    length = liftTruncate(L);
    width = liftTruncate(B);
    height_total = liftTruncate(H);
    const float V = in.volume;
    Beam_volume = liftFixed(V, 3);
    const LiftConcrete concrete = liftConcreteOfGrade(in.concreteGrade);
    concret_intensity = concrete.text;

    // Density in kg/m3 divided by 100 gives the unit weight in kN/m3 with g taken as 10: 2500
    // becomes 25.
    const float gamma = settings.concreteDensity / 100.0f;
    concret_density = gamma;
    powerRatio = settings.liftFactorB;
    extractRatio = settings.liftFactorC;
    vacuumRatio = settings.liftFactorD;
    concrete_damage_safe = settings.liftFactorE;
    concert_intensityPecent = settings.liftPercent;
    lift_safe = 4.0f;
    // The reduced angle is measured from the vertical, so a sling at 60 degrees to the horizontal
    // is stored as 30.
    const float a = reduceLiftAngle(settings.liftAngle);
    verticalAnle = a;

    // The lifting parts: one check that the result list shows too.
    const LiftPartCheck part = liftPartCheck(in.capacities, in.weightKg.value_or(V * settings.concreteDensity), settings);

    // Members that cannot be checked keep the example values from here on.
    const size_t n = in.barX.size();
    // This test must stay ahead of the reads of capacities.front() and xs.front() below, which
    // need non-empty lists.
    if (n == 0 || in.capacities.empty() || !in.hasRingProperty)
        return kLiftNoLiftingParts;
    // One part gives no span and would make the divisor n - 1 zero further down. Two, three and
    // four parts go on.
    if (n == 1 || n >= 5)
        return kLiftPartCountUnsupported;
    // The input order of the parts is arbitrary, so a sorted copy is used; its front and back are
    // then the outermost parts, from which the spans are measured.
    std::vector<float> xs = in.barX;
    std::sort(xs.begin(), xs.end());
    const bool finiteInput = std::isfinite(V) && std::isfinite(gamma) && std::isfinite(in.capacities.front()) &&
                             std::all_of(xs.begin(), xs.end(), [](float x) { return std::isfinite(x); });
    // The negated comparisons also reject NaN, which a plain "L <= 0" would let through. Parts
    // that share one position are refused too, because the span between them would be zero.
    if (!finiteInput || !(L > 0.0f) || !(B > 0.0f) || !(H > 0.0f) || !(xs.back() > xs.front()))
        return kLiftComputationError;

    // The part check works in kN; the capacity shown in the report field is in N.
    const float P = part.partCapacityKN * 1000.0f;
    lift_type = in.ringType == 3 ? "吊钉" : "吊环";
    lift_type_standard = in.ringName;
    // Radius in metres times 2000 is the diameter in millimetres: 0.007 gives 14.
    lift_diameter = liftRound(in.firstBarRadius * 2000.0f);
    lift_design_carry_capacity = liftTruncate(P);
    lift_number = int32_t(n);

    const float xf = xs.front(), xl = xs.back();
    // Positions are measured from the middle of the beam. With L = 3000 and parts at -0.9 and 0.9,
    // the span is 1800 and both overhangs are 600. With more than two parts, L2 is the mean
    // spacing, since the distance between the outer parts is divided by n - 1.
    const float L2 = std::round((xl - xf) * 1000.0f / float(n - 1));
    const float L1 = std::round(xf * 1000.0f + L / 2.0f);
    const float L3 = std::round(L / 2.0f - xl * 1000.0f);

    const float Lm = L / 1000.0f, Bm = B / 1000.0f;
    const float G = gamma * V;
    beam_weight_1 = liftFixed(V, 3) + "*" + liftFixed(gamma, 3) + "=" + liftFixed(G, 3);
    // The first load case adds 1.5 per square metre of plan area to 1.2 times the weight, the
    // second is 1.5 times the weight. The second governs once G exceeds 5 * Lm * Bm: for 3 m by
    // 0.2 m that is 3 kN, and with G = 10 the cases give 12.9 and 15.
    const float Q1 = float(1.2 * double(G) + 1.5 * double(Lm) * double(Bm));
    Demodal_load_1 = "1.2*" + liftFixed(G, 3) + "+1.5*" + liftFixed(Lm, 2) + "*" + liftFixed(Bm, 2) + "=" +
                     liftFixed(Q1, 3);
    const float Q2 = float(1.5 * double(G));
    Demodal_load_2 = liftFixed(G, 3) + "*1.5=" + liftFixed(Q2, 3);
    lifting_load = Demodal_load_2;
    const float Qmax = std::max(Q1, Q2);
    max_load = liftFixed(Qmax, 3);

    L1_span_length = liftFixed(L1, 1);
    L2_span_length = liftFixed(L2, 1);
    L3_span_length = liftFixed(L3, 1);

    // The governing load is spread evenly over the full length, overhangs included, which is the
    // line load the moment formulas expect.
    const float q = Qmax / Lm;
    // The last argument selects the formulas with a middle support and is true for exactly three
    // parts. Lengths go in as metres so that the moments come out in kN m.
    const LiftSpanMoments moments = liftSpanMoments(q, L1 / 1000.0f, L2 / 1000.0f, L3 / 1000.0f, n == 3);
    line_load = liftFixed(q, 3);
    bending_moment = liftFixed(moments.mid, 3);
    bending_moment_seat = liftFixed(moments.seat, 3);
    bending_moment_max = liftFixed(moments.max, 3);

    // Section modulus of a rectangle with depth H, in m3. Moment over modulus is then kN/m2, and
    // the division by 1000 turns it into N/mm2: 0.97215 kN m on a 0.2 by 0.5 m section gives about
    // 0.117.
    const float W = (H / 1000.0f) * (H / 1000.0f) * (B / 1000.0f) / 6.0f;
    Resistance_moment_w = liftFixed(W, 3);
    const float sigma = moments.max / W / 1000.0f;
    tensile_stress_w = liftFixed(sigma, 3);

    // The limit is kept in double and unrounded. For C30 it is just under 1.5075 and prints as
    // 1.507, so a stress may look equal to the limit in the report and still be judged by the
    // digits that are not shown.
    const double allowed = 0.75 * double(concrete.ftk);
    Demodal_check_lose = liftFixed(allowed, 3);
    const bool concreteFails = double(sigma) > allowed;
    Compare_with_standard = concreteFails ? ">" : "<";
    pass_through_1 = std::string(concreteFails ? kLiftNotSatisfied : kLiftSatisfied);

    reciprocal_z = liftFixed(part.reciprocalCos, 3);
    lift_load_fd = liftFixed(part.partLoadKN, 3);
    lift_load_fd_max_beam = liftFixed(part.partCapacityKN, 3);
    // The verdict comes from the shared part check, so the report and the result list cannot
    // disagree about the same part.
    const bool partHolds = part.holds;
    Compare_size = partHolds ? ">" : "<";
    pass_through_2 = std::string(partHolds ? kLiftSatisfied : kLiftNotSatisfied);

    // The copies are taken after the values have reached their final form; moving them up would
    // copy stale text.
    Demodal_check_loseDisplay = Demodal_check_lose;
    tensile_stress_wDisplay = tensile_stress_w;
    lift_load_fd_max_beamDisplay = lift_load_fd_max_beam;
    lift_load_fdDisplay = lift_load_fd;

    // When both checks fail, the concrete stress is the one reported. The verdict texts themselves
    // are compared, so they must be written from the same constants.
    if (pass_through_1 != kLiftSatisfied)
        return kLiftConcreteTension;
    if (pass_through_2 != kLiftSatisfied)
        return kLiftLiftingPartFailed;
    return kLiftPassed;
}

// Runs four checks in turn: bending stress, pull-out of a single pin, the concrete cone around the
// pins, and the rings used for lifting. Pins and rings are separate sets here: pins carry the
// horizontal member out of its mould, rings come from their own list. Every check that is reached
// is written out before the result code is chosen, so one failure does not hide the others in the
// report.
int32_t liftverify_column::compute(const ColumnLiftInput& in, const LiftCheckSettings& settings)
{
    component_name = in.name;
    // The column's long axis is Y; X and Z span its cross-section. The field called length
    // therefore takes Y, and width takes X.
    const float X = std::round(2.0f * in.halfX * 1000.0f);
    const float Y = std::round(2.0f * in.halfY * 1000.0f);
    const float Z = std::round(2.0f * in.halfZ * 1000.0f);
    length = liftTruncate(Y);
    width = liftTruncate(X);
    height_total = liftTruncate(Z);
    const float V = in.volume;
    column_volume = liftFixed(V, 3);
    const LiftConcrete concrete = liftConcreteOfGrade(in.concreteGrade);
    concret_intensity = concrete.text;

    const float gamma = settings.concreteDensity / 100.0f;
    const float gammaC = settings.liftFactorE;
    concret_density = gamma;
    powerRatio = settings.liftFactorB;
    extractRatio = settings.liftFactorC;
    vacuumRatio = settings.liftFactorD;
    const float theta = reduceLiftAngle(settings.liftAngle);
    verticalAnle = theta;
    lift_safe = 4.0f;
    concrete_damage_safe = gammaC;
    concert_intensityPecent = settings.liftPercent;

    // A copy, because capacities may have to be added to it while the input stays constant.
    std::vector<float> capacities = in.capacities;
    // Rings of type 3 without given capacities are rated from the pin table by the nearest
    // diameter. Other ring types stay without capacities and are turned away by the ring test
    // below.
    if (capacities.empty() && in.hasRingProperty && in.ringType == 3)
        for (float radius : in.ringRadii)
            capacities.push_back(liftingPinCapacityKg(nearestLiftPinRow(std::round(radius * 2000.0f))));
    const LiftPartCheck part = liftPartCheck(capacities, in.weightKg.value_or(V * settings.concreteDensity), settings);

    // Members that cannot be checked stop before any quantity is computed.
    const bool finite = std::isfinite(V) && std::isfinite(gamma) && std::isfinite(in.pinLowerEndDistance) &&
                        std::isfinite(in.pinUpperEndDistance) && std::isfinite(in.pinEdgeDistance) &&
                        std::all_of(in.pins.begin(), in.pins.end(),
                                    [](const ColumnLiftInput::Pin& p) { return std::isfinite(p.y) && std::isfinite(p.radius); });
    // The factor gammaC divides the cone capacity later, so zero, negative and NaN values must
    // stop here.
    if (!finite || !(X > 0.0f) || !(Y > 0.0f) || !(Z > 0.0f) || !(gammaC > 0.0f))
        return kLiftComputationError;
    const size_t nRings = in.ringRadii.size();
    // A column without rings is allowed and continues with a default hook. Rings that lack a
    // property or a capacity are an error, because the part check would have nothing to rate.
    if (nRings > 0 && (!in.hasRingProperty || capacities.empty()))
        return kLiftNoLiftingParts;
    // Distances up to 0.1 mm count as not set.
    const bool endDistancesSet = in.pinUpperEndDistance > 0.0001f && in.pinLowerEndDistance > 0.0001f;
    const size_t nPins = in.pins.size();
    // A single pin has no neighbour to measure a spacing from, so it can only be placed through
    // the two end distances.
    if (nPins == 1 && !endDistancesSet)
        return kLiftPartCountUnsupported;

    const float pLift = part.partCapacityKN * 1000.0f;
    // Without rings the report shows a fixed bent hook, with zero capacity and zero pieces to mark
    // that nothing was rated.
    if (nRings == 0) {
        lift_type = "弯吊钩";
        lift_type_standard = "弯吊钩-1";
        lift_diameter = 6;
        lift_intensity = "HPB300";
        lift_design_carry_capacity = 0;
        lift_number = 0;
    } else {
        // The first ring stands for the whole set: its diameter is reported, and the list
        // contributes only its size.
        const float d = std::round(in.ringRadii.front() * 2000.0f);
        lift_type = in.ringType == 3 ? "吊钉" : "吊环";
        lift_design_carry_capacity = liftTruncate(pLift);
        lift_type_standard = in.ringName;
        lift_diameter = liftTruncate(d);
        lift_number = int32_t(nRings);
    }

    // Values for a column without pins: depth, rated load in kN and the three lengths in mm. The
    // calculation runs on with them, so the load, bending and pull-out texts are still filled.
    float hef = 130.0f, pPin = 39.0f, L1 = 600.0f, L2 = 1800.0f, L3 = 300.0f;
    if (nPins > 0) {
        lift_type_knockout = "吊钉";
        const float dp = std::round(in.pins.front().radius * 2000.0f);
        lift_diameter_knockout = liftTruncate(dp);
        // The lookup returns a row inside the table for odd diameters as well, so it may be used
        // as an index unchecked. Table depth is in metres, and the rated load times 10 gives kN.
        const int row = nearestLiftPinRow(dp);
        hef = LiftingPinTable[size_t(row)].heightTotal * 1000.0f;
        Effectively_buried_deep = liftTruncate(hef);
        pPin = LiftingPinTable[size_t(row)].ratedLoad * 10.0f;
        bearing_capacity_nsa2 = pPin;
        lift_type_standard_knockout = LiftingPinNames[size_t(row)].asUTF8();
        if (nPins > 1) {
            std::vector<float> ys;
            for (const ColumnLiftInput::Pin& p : in.pins)
                ys.push_back(p.y);
            std::sort(ys.begin(), ys.end());
            // Pin positions are measured from mid-length. With Y = 3000 and pins at -0.9 and 1.2
            // m, L1 is 600, L2 is 2100 and L3 is 300.
            L2 = std::round((ys.back() - ys.front()) * 1000.0f / float(nPins - 1));
            L1 = std::round(ys.front() * 1000.0f + Y * 0.5f);
            L3 = std::round(Y * 0.5f - ys.back() * 1000.0f);
        }
        // Set end distances override what the pin positions gave, and the span becomes the rest of
        // the length. This block has to follow the one above, or the positions would win.
        if (endDistancesSet) {
            L3 = std::round(in.pinUpperEndDistance * 1000.0f);
            L1 = std::round(in.pinLowerEndDistance * 1000.0f);
            L2 = Y - L1 - L3;
            arrange_L1 = liftTruncate(L1);
            arrange_L2 = liftTruncate(L2);
            arrange_L3 = liftTruncate(L3);
        }
    }
    // The moment formulas divide by the span, so zero, negative and NaN spans must not reach them.
    // Spans can turn negative here when the end distances together exceed the column length.
    if (!(L2 > 0.0f))
        return kLiftComputationError;

    const float G = gamma * V;
    // Same two load cases as for the beam, with the plan area Y by X of the lying column.
    const float F1 = float(1.2 * double(G) + 1.5 * double(Y / 1000.0f) * double(X / 1000.0f));
    const float F2 = float(1.5 * double(G));
    const float Fmax = F1 >= F2 ? F1 : F2;
    column_weight_1 = liftFixed(V, 3) + "*" + liftFixed(gamma, 3) + "=" + liftFixed(G, 3);
    Demodal_load_1 = "1.2*" + liftFixed(G, 3) + "+1.5*" + liftFixed(Y / 1000.0f, 3) + "*" + liftFixed(X / 1000.0f, 3) +
                     "=" + liftFixed(F1, 3);
    Demodal_load_2 = liftFixed(G, 3) + "*1.5=" + liftFixed(F2, 3);
    lifting_load = Demodal_load_2;
    max_load = liftFixed(Fmax, 3);

    const float q = Fmax / (Y / 1000.0f);
    const LiftSpanMoments m = liftSpanMoments(q, L1 / 1000.0f, L2 / 1000.0f, L3 / 1000.0f, nRings == 3);
    // The lying column bends over its depth Z, so Z enters squared and X is the breadth: 0.4 m by
    // 0.6 m gives 0.4 * 0.36 / 6 = 0.024 m3.
    const float W = (X / 1000.0f) * (Z / 1000.0f) * (Z / 1000.0f) / 6.0f;
    const float sigma = m.max / W / 1000.0f;
    L1_span_length = liftFixed(L1, 1);
    L2_span_length = liftFixed(L2, 1);
    L3_span_length = liftFixed(L3, 1);
    line_load = liftFixed(q, 3);
    bending_moment = liftFixed(m.mid, 3);
    bending_moment_seat = liftFixed(m.seat, 3);
    bending_moment_max = liftFixed(m.max, 3);
    Resistance_moment_w = liftFixed(W, 3);
    tensile_stress_w = liftFixed(sigma, 3);

    const double f = 0.75 * double(concrete.ftk);
    Demodal_check_lose = liftFixed(f, 3);
    const bool cracks = double(sigma) > f;
    Compare_with_standard = cracks ? ">" : "<";
    pass_through_1 = std::string(cracks ? kLiftNotSatisfied : kLiftSatisfied);

    // A sling inclined by theta from the vertical pulls 1 / cos(theta) times the vertical share: 2
    // at 60 degrees.
    const float k = std::fabs(1.0f / std::cos(theta * std::numbers::pi_v<float> / 180.0f));
    // The weight is shared by all pins. The lower bound of 1 avoids a division by zero when there
    // are none; the one default pin then carries the whole weight.
    const float u = k * G / float(std::max<size_t>(nPins, 1));
    reciprocal_z = liftFixed(k, 3);
    lift_load_fd = liftFixed(u, 3);
    check_pull_out = liftFixed(pPin, 3);
    // The test is strict: a pin loaded to exactly its rated value does not satisfy. The verdict
    // below is read back from this sign, so the two have to change together.
    Compare_with_fd = pPin > u ? ">" : "<";
    pass_through_2 = std::string(Compare_with_fd == ">" ? kLiftSatisfied : kLiftNotSatisfied);

    Effectively_buried_deep_x3 = liftFixed(3.0f * hef, 1);
    // Pins farther apart than three depths do not share a cone. With a depth of 130 the limit is
    // 390, and a spacing of exactly 390 still asks for the group check.
    const bool spaced = L2 > 3.0f * hef;
    Compare_with_3hef = spaced ? ">" : "<";
    whether_need = spaced ? "不需要" : "需要";

    // Stops only now, so that bending and pull-out are already in the report. The cone check below
    // needs a face to measure the width on.
    if (in.pinFaces == 0)
        return kLiftColumnNoPinFace;
    float w;
    // Picks the width of the face that carries the pins. With X = 400 and Z = 600, values 1 and 4
    // give 600, values 2 and 8 give 400, 15 and -1 take the larger 600, and other combinations the
    // smaller 400.
    switch (in.pinFaces) {
    case 1:
    case 4: w = Z; break;
    case 2:
    case 8: w = X; break;
    case 15:
    case -1: w = std::max(X, Z); break;
    default: w = std::min(X, Z); break;
    }
    const float c = in.pinEdgeDistance * 1000.0f;
    // Both pins keep the same distance c from their side edges: a 400 wide face with c = 100
    // leaves 200 between them. A negative rest means that the two edge distances do not fit on the
    // face; zero is still accepted.
    const float sAcross = w - 2.0f * c;
    if (sAcross < 0.0f)
        return kLiftDemouldEdgeSumTooLarge;
    const float eLow = in.pinLowerEndDistance * 1000.0f, eUp = in.pinUpperEndDistance * 1000.0f;
    // No test for a negative value is needed here: the cone function replaces a negative s2 with
    // s2Fallback, which is set to the width X.
    const float sAlong = Y - (eLow + eUp);

    // Direction 1 runs across the face, direction 2 along the column. The whole group has to be
    // filled before the call, and the factors, areas and forces are read from it only afterwards.
    // The call may also lower fcu, which touches the group's own copy and not the concrete record.
    AnchorGroupCone cone;
    cone.c1 = cone.c2 = c;
    cone.c3 = eLow;
    cone.c4 = eUp;
    cone.s1 = sAcross;
    cone.s2 = sAlong;
    cone.hef = hef;
    cone.fcu = concrete.fcu;
    cone.s2Fallback = X;
    cone.s_cr = 3.0f * hef;
    anchorGroupConeCapacity(cone);

    lift_step_D2 = liftFixed(sAcross, 1);
    const bool farAcross = sAcross > 3.0f * hef;
    Compare_with_3hef2 = farAcross ? ">" : "<";
    whether_need_2 = farAcross ? "不需要" : "需要";
    Effectively_buried_deep_x3Chu2 = liftFixed(1.5f * hef, 1);
    lift_edge_D2 = liftFixed(c, 1);
    // Here ">" means that the edge lies closer than 1.5 depths and cuts into the cone.
    Compare_with_3Chu2hef2 = 1.5f * hef > c ? ">" : "<";
    mark1 = liftFixed(cone.psi_s, 3);
    // The report shows the depth factor twice: first the raw sum, then the value used, which is
    // held at 1. For a depth of 130 these are 1.150 and 1.000.
    const double reRaw = double(hef / 200.0f) + 0.5;
    mark2 = liftFixed(reRaw, 3);
    Compare_with_one = reRaw >= 1.0 ? ">=" : "<";
    compare_ren = liftFixed(cone.psi_re, 3);
    mark3 = liftFixed(cone.psi_ec, 3);
    vertebral_area_NC = liftFixed(cone.A_c, 1);
    vertebral_area_NC0 = liftFixed(cone.A_c0, 1);
    norkc = liftFixed(cone.N0_Rkc / 1000.0f, 3);
    // The product is written out with rounded factors, while the result after "=" comes from the
    // full values. Multiplying the printed figures can therefore differ in the last digit.
    nrkc = liftFixed(cone.N0_Rkc / 1000.0f, 3) + "*" + liftFixed(cone.A_c / cone.A_c0, 3) + "*" +
           liftFixed(cone.psi_s, 3) + "*" + liftFixed(cone.psi_re, 3) + "*" + liftFixed(cone.psi_ec, 3) + "=" +
           liftFixed(cone.N_Rkc / 1000.0f, 3);
    // Design value: divided by the safety factor, then from N to kN. 93100 N with a factor of 1.5
    // gives 62.07.
    const float nRd = cone.N_Rkc / gammaC / 1000.0f;
    ratio_nrkc_concrete_damage_safe = liftFixed(nRd, 3);
    // The multiplier text is written only when several anchors share the cone; for two it reads
    // "*2 " and is placed behind the single load in the report.
    if (cone.g > 1)
        FD_MultiRatio = "*" + std::to_string(cone.g) + " ";
    // The cone capacity covers g anchors together, so it is compared with g times the load of one.
    // With u = 8 kN and two anchors the cone has to exceed 16 kN.
    const float Fg = float(cone.g) * u;
    lift_load_fd_N = liftFixed(Fg, 3);
    const bool coneHolds = nRd > Fg;
    Compare_with_fd_N = coneHolds ? ">" : "<";
    pass_through_3 = std::string(coneHolds ? kLiftSatisfied : kLiftNotSatisfied);

    const float P = part.partCapacityKN;
    lift_load_fd_2 = liftFixed(part.partLoadKN, 3);
    max_lift_power = liftFixed(P, 3);
    max_lift_power_rc = max_lift_power;
    Compare_with_fd2 = part.holds ? ">" : "<";
    pass_through_4 = std::string(Compare_with_fd2 == ">" ? kLiftSatisfied : kLiftNotSatisfied);

    // The second set of verdicts repeats the first for another place in the report, so it must be
    // copied after the fourth check has been decided.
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

    // The order sets which failure is named when several occur: stress, single pin, cone, then the
    // lifting rings.
    if (pass_through_1 != kLiftSatisfied)
        return kLiftConcreteTension;
    if (pass_through_2 != kLiftSatisfied)
        return kLiftDemouldPullOut;
    if (pass_through_3 != kLiftSatisfied)
        return kLiftDemouldCone;
    if (pass_through_4 != kLiftSatisfied)
        return kLiftLiftingPartFailed;
    return kLiftPassed;
}

namespace {

// A single NaN component would spoil the minimum, the maximum and the spacing search in the wall
// check, so each point is tested in full before use.
bool finiteWallPoint(const VORN::Vector3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

}  // namespace

// Treats the wall as a slab lying flat and bends a strip one metre wide over its height. The bolts
// carry this demoulding stage and feed the pull-out and cone checks, while the rings are checked
// separately for lifting. Lengths are held in mm, with Am and Bm as the same sizes in metres.
int32_t liftverify_wall::compute(const WallLiftInput& in, const LiftCheckSettings& settings)
{
    component_name = in.name;
    const float A = std::round(in.length * 1000.0f);
    const float B = std::round(in.height * 1000.0f);
    const float T = std::round(in.thickness * 1000.0f);
    const float Am = A / 1000.0f, Bm = B / 1000.0f;
    Wall_height = liftTruncate(B);
    wall_width = liftTruncate(A);
    wall_thick = liftTruncate(T);
    wall_area = liftFixed(Am * Bm, 3);
    const float V = in.volume;
    wall_volume = liftFixed(V, 3);
    // The weight is shown in tonnes, hence kg times 0.001.
    wall_weight = liftFixed(in.weightKg * 0.001f, 3);
    const LiftConcrete concrete = liftConcreteOfGrade(in.concreteGrade);
    concret_intensity = concrete.text;

    const float gamma = settings.concreteDensity / 100.0f;
    const float gammaC = settings.liftFactorE;
    concret_density = gamma;
    powerRatio = settings.liftFactorB;
    extractRatio = settings.liftFactorC;
    vacuumRatio = settings.liftFactorD;
    const float theta = reduceLiftAngle(settings.liftAngle);
    verticalAnle = theta;
    lift_safe = 4.0f;
    concrete_damage_safe = gammaC;
    concert_intensityPecent = settings.liftPercent;

    // Members that cannot be checked stop before any quantity is computed.
    const bool finite = std::isfinite(V) && std::isfinite(gamma) && std::isfinite(in.boltStartDistance) &&
                        std::isfinite(in.boltSpacing) && std::isfinite(in.boltEdgeDistanceA) &&
                        std::isfinite(in.boltEdgeDistanceB) &&
                        std::all_of(in.ringPoints.begin(), in.ringPoints.end(), finiteWallPoint) &&
                        std::all_of(in.boltOffsets.begin(), in.boltOffsets.end(), finiteWallPoint);
    // Sizes must be positive because the area and the section modulus are divisors below; the
    // negated form also catches NaN.
    if (!finite || !(A > 0.0f) || !(B > 0.0f) || !(T > 0.0f) || !(gammaC > 0.0f))
        return kLiftComputationError;
    const size_t nRings = in.ringPoints.size();
    // Here a weight of zero or less means "not known" and is replaced by volume times density.
    const LiftPartCheck part =
        liftPartCheck(in.capacities, in.weightKg > 0.0f ? in.weightKg : V * settings.concreteDensity, settings);
    if (nRings > 0 && (!in.hasRingProperty || in.capacities.empty()))
        return kLiftNoLiftingParts;
    const size_t nBolts = in.boltOffsets.size();
    // Both counts are used below, the vertical one for the remaining height and both for the cone
    // group, so bolts without a valid grid cannot be checked.
    if (nBolts > 0 && (in.boltsAcross < 1 || in.boltsUp < 1))
        return kLiftPartCountUnsupported;

    const float pLift = part.partCapacityKN * 1000.0f;
    // Without rings, a fixed 14 mm hook and a fixed 440 / 1320 / 440 arrangement are reported, and
    // the zero capacity and count show that nothing was rated.
    if (nRings == 0) {
        lift_type = "弯吊钩";
        lift_type_standard = "弯吊钩-2";
        lift_diameter = 14;
        lift_intensity = "HPB300";
        lift_design_carry_capacity = 0;
        lift_number = 0;
        arrange_B1 = 440;
        arrange_B2 = 1320;
        arrange_B3 = 440;
    } else {
        lift_type = in.ringType == 3 ? "吊钉" : "吊环";
        // A name shorter than two bytes is treated as missing and leaves the field as it was.
        if (in.ringName.size() >= 2)
            lift_type_standard = in.ringName;
        lift_diameter = liftRound(in.firstRingRadius * 2000.0f);
        lift_intensity = steelGradeNameOf(in.ringSteelGrade);
        lift_design_carry_capacity = liftTruncate(pLift);
        lift_number = int32_t(nRings);

        // The box around the ring points gives the direction in which the rings are lined up. Both
        // corners start at the first point, which exists because nRings is not zero here.
        VORN::Vector3 lo = in.ringPoints.front(), hi = lo;
        for (const VORN::Vector3& p : in.ringPoints) {
            lo.makeFloor(p);
            hi.makeCeil(p);
        }
        const float dx = hi.x - lo.x, dy = hi.y - lo.y, dz = hi.z - lo.z;
        // These are starting values. B2 keeps 1320 when no axis has the largest extent, for
        // example with a single ring, where all three extents are zero.
        float B1 = std::round(in.liftEdgeDistanceA * 1000.0f);
        float B3 = std::round(in.liftEdgeDistanceB * 1000.0f);
        float B2 = 1320.0f;
        // Takes the ring spacing from the extent on the chosen axis. When positions are set by
        // ratio, the end distances are worked out again from the member size on that axis: a ratio
        // of 0.2 on 3 m gives 600 mm.
        auto along = [&](float extent, float memberLength) {
            B2 = std::round(std::fabs(extent * 1000.0f));
            if (in.liftPositionByRatio) {
                B1 = std::round(memberLength * in.liftEdgeRatioA * 1000.0f);
                B3 = std::round(memberLength * in.liftEdgeRatioB * 1000.0f);
            }
        };
        // The comparisons pick the axis with the greatest extent. With extents 2.4, 0 and 0.1 the
        // first branch applies and B2 becomes 2400.
        const float other = dx > dy ? dx : dy;
        if (dx > dy && dx > dz)
            along(dx, in.length);
        else if (dx <= dy && dy > dz)
            along(dy, in.height);
        else if (dz > other)
            along(dz, in.thickness);
        arrange_B1 = liftTruncate(B1);
        arrange_B2 = liftTruncate(B2);
        arrange_B3 = liftTruncate(B3);
    }

    // Values for a wall without bolts, so that the demoulding checks can still run. sx is the
    // horizontal spacing; 2200 is also its upper limit when bolts exist.
    float hef = 115.0f, pBolt = 60.0f, H1 = 600.0f, H2 = 1780.0f, H3 = 600.0f, sx = 2200.0f;
    if (nBolts > 0) {
        lift_type_2 = "吊钉";
        const float db = std::round(in.firstBoltRadius * 2000.0f);
        lift_diameter_knockout = liftTruncate(db);
        const int row = nearestLiftPinRow(db);
        hef = LiftingPinTable[size_t(row)].heightTotal * 1000.0f;
        Effectively_buried_deep = liftTruncate(hef);
        pBolt = LiftingPinTable[size_t(row)].ratedLoad * 10.0f;
        bearing_capacity_nsa2 = pBolt;
        lift_type_standard_2 = LiftingPinNames[size_t(row)].asUTF8();
        H1 = std::round(in.boltStartDistance * 1000.0f);
        H2 = std::round(in.boltSpacing * 1000.0f);
        // Height left above the top bolt row: 2980 - 600 - 1 * 1780 = 600 with two rows.
        H3 = std::fabs(B - H1 - float(in.boltsUp - 1) * H2);
        // Searches all pairs for the smallest horizontal spacing, starting from the wall length.
        // Pairs at the same position are skipped, and a pair counts only if x is its largest
        // difference. Bolts above one another therefore do not pass for neighbours in a row.
        float nearest = Am;
        for (size_t i = 0; i < nBolts; ++i)
            for (size_t j = i + 1; j < nBolts; ++j) {
                const VORN::Vector3 d = in.boltOffsets[i] - in.boltOffsets[j];
                if (d.positionEquals(VORN::Vector3::ZERO, 0.001f))
                    continue;
                const float ax = std::fabs(d.x);
                if (ax > std::fabs(d.y) && ax > std::fabs(d.z) && ax < nearest && ax > 0.0001f)
                    nearest = ax;
            }
        // Brings the spacing to mm and limits it: 1.5 m gives 1500, 3 m gives 2200.
        sx = nearest * 1000.0f < 2200.0f ? nearest * 1000.0f : 2200.0f;
        arrange_H1 = liftTruncate(H1);
        arrange_H2 = liftTruncate(H2);
        arrange_H3 = liftTruncate(H3);
    }
    // Bolt rows at one height leave no span to bend: the row spacing check below names it.
    if (H2 == 0.0f)
        return kLiftDemouldEdgeSumTooLarge;

    const float G = gamma * V;
    const float F1 = float(1.2 * double(G) + 1.5 * double(Bm) * double(Am));
    const float F2 = float(1.5 * double(G));
    const float Fmax = F1 >= F2 ? F1 : F2;
    wall_weight_1 = liftFixed(V, 3) + "*" + liftFixed(gamma, 3) + "=" + liftFixed(G, 3);
    Demodal_load_1 = "1.2*" + liftFixed(G, 3) + "+1.5*" + liftFixed(Bm * A / 1000.0f, 3) + "=" + liftFixed(F1, 3);
    Demodal_load_2 = liftFixed(G, 3) + "*1.5=" + liftFixed(F2, 3);
    lifting_load = Demodal_load_2;
    max_load = liftFixed(Fmax, 3);

    // The load is spread over the whole face, in kN/m2. Taken on a strip one metre wide, the same
    // number is the line load in kN/m.
    const float q = (1.0f / (Am * Bm)) * Fmax;
    // The span runs up the wall between the bolt rows, H1 and H3 being the overhangs. The
    // two-support formulas are used whatever the number of rows.
    const LiftSpanMoments m = liftSpanMoments(q, H1 / 1000.0f, H2 / 1000.0f, H3 / 1000.0f, false);
    // Modulus of the one metre strip, which is why no width appears. It must match the strip
    // behind q: a 200 mm wall gives 0.04 / 6 = 0.00667 m3.
    const float W = (T / 1000.0f) * (T / 1000.0f) / 6.0f;
    const float sigma = m.max / W / 1000.0f;
    L1_span_length = liftFixed(H1, 1);
    L2_span_length = liftFixed(H2, 1);
    L3_span_length = liftFixed(H3, 1);
    line_load = liftFixed(q, 3);
    bending_moment = liftFixed(m.mid, 3);
    bending_moment_seat = liftFixed(m.seat, 3);
    bending_moment_max = liftFixed(m.max, 3);
    Resistance_moment_w = liftFixed(W, 3);
    tensile_stress_w = liftFixed(sigma, 3);

    const double f = 0.75 * double(concrete.ftk);
    Demodal_check_lose = liftFixed(f, 3);
    const bool cracks = double(sigma) > f;
    Compare_with_standard = cracks ? ">" : "<";
    pass_through_1 = std::string(cracks ? kLiftNotSatisfied : kLiftSatisfied);

    const float k = std::fabs(1.0f / std::cos(theta * std::numbers::pi_v<float> / 180.0f));
    const float u = k * G / float(std::max<size_t>(nBolts, 1));
    reciprocal_z = liftFixed(k, 3);
    lift_load_fd = liftFixed(u, 3);
    check_pull_out = liftFixed(pBolt, 3);
    // The boolean is kept, so the verdict does not depend on how the sign is printed.
    const bool boltHolds = pBolt > u;
    Compare_with_fd = boltHolds ? ">" : "<";
    pass_through_2 = std::string(boltHolds ? kLiftSatisfied : kLiftNotSatisfied);

    // A spacing of zero was dealt with before the loads; this catches the negative one. Bolts less
    // than 5 mm apart sideways are refused as well. By now the bending and pull-out texts are
    // filled.
    if (H2 < 0.0f || sx < 5.0f)
        return kLiftDemouldEdgeSumTooLarge;

    // Direction 1 runs along the wall with spacing sx, direction 2 up the wall with spacing H2.
    // The distances below and above the bolt rows, H1 and H3, serve as the edges c3 and c4.
    AnchorGroupCone cone;
    cone.c1 = in.boltEdgeDistanceA * 1000.0f;
    cone.c2 = in.boltEdgeDistanceB * 1000.0f;
    cone.c3 = H1;
    cone.c4 = H3;
    cone.s1 = sx;
    cone.s2 = H2;
    cone.hef = hef;
    cone.fcu = concrete.fcu;
    cone.s2Fallback = A;
    cone.s_cr = 3.0f * hef;
    // The group size comes from the bolt grid, unlike in the other members. Without bolts a grid
    // of two by two goes with the default spacings above.
    cone.count1 = nBolts > 0 ? in.boltsAcross : 2;
    cone.count2 = nBolts > 0 ? in.boltsUp : 2;
    anchorGroupConeCapacity(cone);

    // The closer of the two spacings decides whether cones can overlap. With a depth of 115 the
    // limit is 345.
    const float sMin = H2 <= sx ? H2 : sx;
    lift_length_S = liftFixed(sMin, 3);
    Effectively_buried_deep_x3 = liftFixed(3.0f * hef, 1);
    const bool spaced = sMin > 3.0f * hef;
    Compare_with_3hef2 = spaced ? ">" : "<";
    whether_need = spaced ? "不需要" : "需要";
    Effectively_buried_deep_x3chu2 = liftFixed(1.5f * hef, 1);
    lift_edge_D2_min = liftFixed(cone.c1, 1);
    Compare_with_3chu2hef2 = 1.5f * hef > cone.c1 ? ">" : "<";
    mark1 = liftFixed(cone.psi_s, 2);
    const double reRaw = double(hef / 200.0f) + 0.5;
    mark2 = liftFixed(reRaw, 2);
    Compare_with_one = reRaw >= 1.0 ? ">=" : "<";
    compare_ren = liftFixed(cone.psi_re, 2);
    mark3 = liftFixed(cone.psi_ec, 2);
    vertebral_area_NC = liftFixed(cone.A_c, 1);
    vertebral_area_NC0 = liftFixed(cone.A_c0, 1);
    norkc = liftFixed(cone.N0_Rkc / 1000.0f, 3);
    nrkc = liftFixed(cone.N0_Rkc / 1000.0f, 3) + "*" + liftFixed(cone.A_c / cone.A_c0, 3) + "*" +
           liftFixed(cone.psi_s, 3) + "*" + liftFixed(cone.psi_re, 3) + "*" + liftFixed(cone.psi_ec, 3) + "=" +
           liftFixed(cone.N_Rkc / 1000.0f, 3);
    const float nRd = cone.N_Rkc / gammaC / 1000.0f;
    // The value printed here is the one compared with the group load below: the cone capacity
    // after the safety factor, in kN.
    ratio_nrkc_concrete_damage_safe = liftFixed(nRd, 3);
    if (cone.g > 1)
        FD_MultiRatio = "*" + std::to_string(cone.g) + " ";
    const float Fg = float(cone.g) * u;
    lift_load_fd_N = liftFixed(Fg, 3);
    const bool coneHolds = nRd > Fg;
    Compare_with_fd_N = coneHolds ? ">" : "<";
    pass_through_3 = std::string(coneHolds ? kLiftSatisfied : kLiftNotSatisfied);

    // The report reads "f_l <sign> P", so the sign is "<" when the ring holds.
    const float P = pLift / 1000.0f;
    lift_load_fd_2 = liftFixed(part.partLoadKN, 3);
    // The spaced form puts a blank where a minus sign would stand, so 13 prints as " 13.000".
    max_lift_power = liftFixedSpaced(P, 3);
    // The verdict must come from this flag. Reading it back from the sign, as the column does,
    // would turn it round, because the sign here is written from the load's side.
    const bool ringHolds = part.holds;
    Compare_with_fd2 = ringHolds ? "<" : ">";
    pass_through_4 = std::string(ringHolds ? kLiftSatisfied : kLiftNotSatisfied);

    pass_through_5 = pass_through_1;
    // The field is spelled with a capital P, unlike its neighbours.
    Pass_through_6 = pass_through_2;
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

    if (pass_through_1 != kLiftSatisfied)
        return kLiftConcreteTension;
    if (pass_through_2 != kLiftSatisfied)
        return kLiftDemouldPullOut;
    if (pass_through_3 != kLiftSatisfied)
        return kLiftDemouldCone;
    if (pass_through_4 != kLiftSatisfied)
        return kLiftLiftingPartFailed;
    return kLiftPassed;
}

// Takes the flight's slope from its outline, then checks bending along the slope, the front pins,
// the cone around them and the side hooks. Distances are first measured horizontally and later
// divided by the cosine of the slope. Missing parts each have their own return code, so the result
// tells which set of points is absent.
int32_t liftverify_substair::compute(const StairLiftInput& in, const LiftCheckSettings& settings)
{
    component_name = in.name;
    // Outline points 0 to 4 are read by index below, so a shorter outline has to leave here.
    if (in.profile.size() < 7)
        return kLiftStairOutlineTooShort;
    // Two consecutive outline edges, from point 1 to 2 and from 2 to 3; the angle between them is
    // the slope of the flight.
    const VORN::Vector3 u1 = in.profile[2] - in.profile[1], u2 = in.profile[3] - in.profile[2];
    const float n1 = u1.length(), n2 = u2.length();
    const float x0 = in.profile[0].x, x4 = in.profile[4].x;
    // Both lengths are divisors in the angle, so coinciding points are refused here.
    if (!(n1 > 0.0f) || !(n2 > 0.0f) || !std::isfinite(n1) || !std::isfinite(n2) || !std::isfinite(x0) ||
        !std::isfinite(x4))
        return kLiftStairOutlineTooShort;

    // ---- 2-3: size and settings -----------------------------------------------------------------
    const float L = std::round(
        std::max(x4 - x0, x4 - x0 + (in.lowerEndA - in.lowerEndB) + (in.upperEndA - in.upperEndB)) * 1000.0f);
    const float B = std::round(in.flightWidth * 1000.0f);
    const float height = std::round(in.flightHeight * 1000.0f);
    // Sine from the cross product and cosine from the dot product, joined by atan2, which stays
    // accurate for small angles. Edges along (1, 0, 0) and (0.8, 0.6, 0) give 0.6 and 0.8, an
    // angle of 36.9 degrees.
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
    stairs_bias = liftFixed(alpha, 1);
    stairs_volume = liftFixed(V, 3);
    wall_thickness = liftFixed(tw, 3);
    // The flight is checked with its own stair's concrete.
    const LiftConcrete concrete = liftConcreteOfGrade(in.concreteGrade);
    concret_intensity = concrete.text;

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
    // A cosine of zero or less would mean a slope of 90 degrees or more; lengths and areas are
    // divided by it below.
    if (!(L > 0.0f) || !(B > 0.0f) || !(tw > 0.0f) || !(cosA > 0.0f) || !std::isfinite(V) || !(gammaC > 0.0f))
        return kLiftComputationError;

    // ---- 4-6: pins, their positions, hooks --------------------------------------------------------
    if (in.pinRadii.empty())
        return kLiftStairNoFrontPoints;
    lift_type = "吊钉";
    const float N = std::round(in.pinRadii.front() * 2000.0f);
    lift_diameter = liftTruncate(N);
    const int row = nearestLiftPinRow(N);
    const float hef = LiftingPinTable[size_t(row)].heightTotal * 1000.0f;
    Effectively_buried_deep = liftTruncate(hef);
    std::vector<float> pinCapacities;
    // A given list is used as it is, even an empty one. Only when there is no list are the pins
    // rated from the table, one by one by their nearest diameter.
    if (in.pinCapacities)
        pinCapacities = *in.pinCapacities;
    else
        for (float radius : in.pinRadii)
            pinCapacities.push_back(liftingPinCapacityKg(nearestLiftPinRow(std::round(radius * 2000.0f))));
    const LiftPartCheck part =
        liftPartCheck(pinCapacities, in.weightKg.value_or(in.volume * settings.concreteDensity), settings);
    // The capacity reported and compared is that of the shared part check, in kN, not the table
    // value of the first pin.
    const float pPin = part.partCapacityKN;
    bearing_capacity_nsa2 = pPin;
    lift_type_standard = LiftingPinNames[size_t(row)].asUTF8();

    if (in.liftPointXs.empty())
        return kLiftStairPointsMissing;
    // Must come before the search for the extremes, since NaN has no place in an ordering.
    if (!std::all_of(in.liftPointXs.begin(), in.liftPointXs.end(), [](float x) { return std::isfinite(x); }))
        return kLiftComputationError;
    const auto [minX, maxX] = std::minmax_element(in.liftPointXs.begin(), in.liftPointXs.end());
    // End distances are taken from outline points 0 and 4, and the span is what remains of the
    // length. A flight of 3000 with 600 at both ends leaves 1800.
    const float L1 = std::fabs((*minX - x0) * 1000.0f);
    const float L3 = std::fabs((*maxX - x4) * 1000.0f);
    const float L2 = L - L1 - L3;
    if (!(L2 > 0.0f))
        return kLiftComputationError;
    // The three lengths are rounded one by one, so their sum may miss L by a millimetre. For the
    // hook arrangement the middle part is therefore worked out again from L.
    const float a1 = std::round(L1), a2 = std::round(L2), a3 = std::round(L3);
    arrange_L1 = liftTruncate(a1);
    arrange_L2 = liftTruncate(a2);
    arrange_L3 = liftTruncate(a3);

    if (in.hookRadii.empty())
        return kLiftStairNoSidePoints;
    const size_t nHooks = in.hookRadii.size();
    const float dh = std::round(in.hookRadii.front() * 2000.0f);
    float pHook;
    // Library hooks bring their own type, name and size. Otherwise a plain ring is assumed and
    // rated from the first hook's diameter.
    if (in.hookFromLibrary) {
        // For type 3 the row is used as a table index further down, so it has to lie inside the
        // table.
        if (!in.hasHookProperty || (in.hookType == 3 && (in.hookRow < 0 || in.hookRow >= kLiftingPinCount)))
            return kLiftComputationError;
        if (in.hookName.size() < 2)
            return kLiftStairHookNameTooShort;
        lift_type_2 = in.hookName;
        lift_type_standard_2 = in.hookName + "-" + std::to_string(nHooks);
        if (in.hookType == 3) {
            // Rated load times 1000 times 10 gives N, the unit pHook has in all three branches.
            pHook = LiftingPinTable[size_t(in.hookRow)].ratedLoad * 1000.0f * 10.0f;
        } else {
            // The capacity grows with the square of the diameter: 14 mm gives about 20002 N.
            // Double precision is used up to the final conversion.
            const double d = double(in.hookRadius * 2000.0f);
            pHook = float(d * d * 0.785 * 13.0 * 10.0);
        }
    } else {
        lift_type_2 = "吊环";
        lift_type_standard_2 = "吊环-" + std::to_string(nHooks);
        // Also in N, and quadratic in the rounded diameter: 14 mm gives about 15700.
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
    // The arrangement is already written when this stops, so the report can show the lengths that
    // do not fit.
    if (middle < 0.0f)
        return kLiftComputationError;

    // ---- 7-9: loads, bending along the slope, concrete stress ---------------------------------------
    const float G = gamma * V;
    // Area of the sloping underside: plan area over the cosine. 1.2 m by 3 m at a cosine of 0.8
    // gives 4.5 m2. The first load case uses the same area.
    const float face = float(double(B / 1000.0f) * double(L / 1000.0f) / double(cosA));
    const float q1 = float(1.2 * double(G) + 1.5 * double(L / 1000.0f) * double(B / 1000.0f) / double(cosA));
    const float q2 = float(1.5 * double(G));
    // The lifting case equals the second demoulding case. It is kept as a value of its own because
    // the report prints it on a separate line.
    const float q3 = q2;
    float qMax = q1;
    if (q2 > qMax)
        qMax = q2;
    if (q3 > qMax)
        qMax = q3;
    stairs_weight_1 = liftFixed(V, 3) + "*" + liftFixed(gamma, 3) + "=" + liftFixed(G, 3);
    Demodal_load_1 = "1.2*" + liftFixed(G, 3) + "+1.5*" + liftFixed(face, 3) + "=" + liftFixed(q1, 3);
    Demodal_load_2 = liftFixed(G, 3) + "*1.5=" + liftFixed(q2, 3);
    lifting_load = liftFixed(G, 3) + "*1.5=" + liftFixed(q3, 3);
    max_load = liftFixed(qMax, 3);

    // Horizontal distances become lengths along the slope, in metres: 600 mm at a cosine of 0.8 is
    // 0.75 m.
    const float as = a1 / cosA / 1000.0f, ls = a2 / cosA / 1000.0f, a3s = a3 / cosA / 1000.0f;
    L1_chu_cos = liftFixed(as * 1000.0f, 1);
    L2_chu_cos = liftFixed(ls * 1000.0f, 1);
    L3_chu_cos = liftFixed(a3 / cosA, 1);
    // The load is spread over the sloping length, to match the spans measured along the slope.
    const float q = qMax / ((L / 1000.0f) / cosA);
    const LiftSpanMoments m = liftSpanMoments(q, as, ls, a3s, false);
    // The steps are left out of the section: only the waist thickness counts as depth, over the
    // full width of the flight.
    const float W = float(double(tw / 1000.0f) * double(tw / 1000.0f) * double(B / 1000.0f) / 6.0);
    const float sigma = m.max / W / 1000.0f;
    line_load = liftFixed(q, 3);
    bending_moment = liftFixed(m.mid, 3);
    bending_moment_seat = liftFixed(m.seat, 3);
    bending_moment_max = liftFixed(m.max, 3);
    Resistance_moment_w = liftFixed(W, 3);
    tensile_stress_w = liftFixed(sigma, 3);
    const double f = 0.75 * double(concrete.ftk);
    Demodal_check_lose = liftFixed(f, 3);
    const bool cracks = double(sigma) > f;
    Compare_with_standard = cracks ? ">" : "<";
    pass_through_1 = std::string(cracks ? kLiftNotSatisfied : kLiftSatisfied);

    // ---- 10-11: pins ---------------------------------------------------------------------------------
    const float k = std::fabs(1.0f / std::cos(theta * std::numbers::pi_v<float> / 180.0f));
    const float fd = part.partLoadKN;
    reciprocal_z = liftFixed(part.reciprocalCos, 3);
    lift_load_fd = liftFixed(fd, 3);
    check_pull_out = liftFixed(pPin, 3);
    const bool pinHolds = part.holds;
    Compare_with_fd = pinHolds ? ">" : "<";
    pass_through_2 = std::string(pinHolds ? kLiftSatisfied : kLiftNotSatisfied);

    const float e = in.pinEdgeDistance * 1000.0f;
    // Width between the two pin rows, with the same edge on both sides: 1200 - 2 * 200 = 800. A
    // negative value means that the edges overlap.
    const float Be = B - 2.0f * e;
    if (Be < 0.0f)
        return kLiftDemouldEdgeSumTooLarge;
    // Direction 1 follows the flight, with the rounded horizontal end distances as edges and a2 as
    // spacing. Direction 2 goes across it. As Be is not negative here, the fallback for s2 is not
    // called upon.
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
    // The smaller spacing and, below, the smaller edge distance are the ones shown against their
    // limits, since those decide first.
    const float sMin = a2 <= Be ? a2 : Be;
    lift_length_S = liftFixed(sMin, 1);
    Effectively_buried_deep_x3 = liftFixed(3.0f * hef, 1);
    const bool spaced = sMin > 3.0f * hef;
    Compare_with_3hef2 = spaced ? ">" : "<";
    whether_need = spaced ? "不需要" : "需要";
    whether_need_2 = "需要";
    Effectively_buried_deep_x3chu2 = liftFixed(1.5f * hef, 1);
    const float eMin = a1 <= e ? a1 : e;
    lift_edge_D2_min = liftFixed(eMin, 1);
    Compare_with_3chu2hef2 = 1.5f * hef > eMin ? ">" : "<";
    mark1 = liftFixed(cone.psi_s, 2);
    const double reRaw = double(hef / 200.0f) + 0.5;
    mark2 = liftFixed(reRaw, 3);
    Compare_with_one = reRaw > 1.0 ? ">" : "<";
    compare_ren = liftFixed(cone.psi_re, 2);
    mark3 = liftFixed(cone.psi_ec, 2);
    vertebral_area_NC = liftFixed(cone.A_c, 1);
    vertebral_area_NC0 = liftFixed(cone.A_c0, 1);
    norkc = liftFixed(cone.N0_Rkc / 1000.0f, 3);
    nrkc = liftFixed(cone.N_Rkc / 1000.0f, 3);
    const float nRd = cone.N_Rkc / gammaC / 1000.0f;
    ratio_nrkc_concrete_damage_safe = liftFixed(nRd, 3);
    if (cone.g > 1)
        FD_MultiRatio = "*" + std::to_string(cone.g) + " ";
    // fd already contains the sling factor and the share of one pin, so multiplying by g gives the
    // pull on the group.
    const float F = float(cone.g) * fd;
    lift_load_fd_N = liftFixed(F, 3);
    const bool coneHolds = nRd > F;
    Compare_with_fd_N = coneHolds ? ">" : "<";
    pass_through_3 = std::string(coneHolds ? kLiftSatisfied : kLiftNotSatisfied);

    // ---- 12-14: hooks, copies, result -----------------------------------------------------------------
    const float fd2 = k * G / float(liftPartsCarrying(nHooks));
    lift_load_fd_2 = liftFixed(fd2, 3);
    max_lift_power = liftFixed(pHook / 1000.0f, 3);
    // Written as a failure test, so a hook loaded to exactly its capacity still satisfies.
    const bool hookFails = fd2 > pHook / 1000.0f;
    Compare_with_fd2 = hookFails ? ">" : "<";
    pass_through_4 = std::string(hookFails ? kLiftNotSatisfied : kLiftSatisfied);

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

    // Pins and cone report codes of the stair's front points and hooks that of the side points, in
    // this order after the concrete stress.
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

namespace {

constexpr float kPlatePi = std::numbers::pi_v<float>;

// Grade texts of a slab's concrete grade index: the nine grades, then "未设置".
std::string plateConcreteGradeText(int32_t index)
{
    static constexpr std::array<const char*, 10> texts = {"C20", "C25", "C30", "C35", "C40",
                                                          "C45", "C50", "C55", ">=60", "未设置"};
    return index >= 0 && index < 10 ? texts[size_t(index)] : texts[9];
}

// Grades without an entry, such as ">=60" and "未设置", return nothing, and the caller then keeps its
// default ratio of the moduli.
std::optional<float> plateConcreteModulus(std::string_view grade)
{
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

// Matches the exact grade text. An empty result here has the same effect as a missing concrete
// modulus: the default ratio stays.
std::optional<float> plateSteelModulus(std::string_view grade)
{
    if (grade == "HPB300")
        return 210000.0f;
    if (grade == "HRB335" || grade == "HRB400" || grade == "HRB500")
        return 200000.0f;
    return std::nullopt;
}

// Yield strength in N/mm2. An unknown grade returns nothing, so the caller can choose a
// substitute: the bottom chord falls back to the top chord's value and the web to the bottom
// chord's.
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
    if (webGrade == "HPB300" || webGrade == "CPB550")
        return 15.0f;
    return 20.0f;
}

// Rounds halves away from zero and yields "0" for NaN, so the formula texts contain whole numbers.
std::string plateInt(float value)
{
    return std::to_string(liftRound(value));
}

std::string plateVerdict(bool holds)
{
    return std::string(holds ? kLiftSatisfied : kLiftNotSatisfied);
}

bool plateFinitePoint(const VORN::Vector3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

}  // namespace

// Checks a panel stiffened by truss bars. It finds the lifting rows, forms a composite section of
// concrete strip and steel, and then compares stresses, chord moments, web shear and lifting
// parts. The template key may be null. It is set to -1 first and gets its real value once the rows
// are known, so an earlier return leaves -1 for the caller to handle.
int32_t liftverify_plate::compute(const PlateLiftInput& in, const LiftCheckSettings& settings, int32_t* templateKey)
{
    if (templateKey)
        *templateKey = -1;

    // ---- 1-2: the panel --------------------------------------------------------------------------
    const bool finite = std::isfinite(in.volume) && std::isfinite(in.panelThickness) &&
                        std::all_of(in.outline.begin(), in.outline.end(), plateFinitePoint) &&
                        std::all_of(in.trussLiftPoints.begin(), in.trussLiftPoints.end(), plateFinitePoint) &&
                        std::all_of(in.ringOffsets.begin(), in.ringOffsets.end(), plateFinitePoint);
    float xmin = 0, xmax = 0, zmin = 0, zmax = 0;
    // Without an outline the extents stay zero, and the size test below then turns the panel away.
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
    const float extX = std::round((xmax - xmin) * 1000.0f);
    const float extZ = std::round((zmax - zmin) * 1000.0f);
    // The longer side is the length, and a square panel counts as running along x. This flag
    // steers the choice of axis in the rest of the method.
    const bool alongX = !(extX < extZ);
    const float L = alongX ? extX : extZ;
    const float B = alongX ? extZ : extX;
    const float V = in.volume;
    const float h = std::round(in.panelThickness * 1000.0f);
    const float gamma = settings.concreteDensity / 100.0f;

    component_name = in.name;
    volum_m3 = liftFixed(V, 3);
    wight_t = liftFixed(in.weightKg * 0.001f, 3);
    lengthh = liftTruncate(L);
    widthh = liftTruncate(B);
    height_prefab = liftTruncate(h);
    // Rounded from the sum of both thicknesses, not added up from two rounded values, which could
    // be a millimetre off.
    height_total = liftRound((in.toppingThickness + in.panelThickness) * 1000.0f);
    height_onsite = liftRound(in.toppingThickness * 1000.0f);
    concret_intensity = plateConcreteGradeText(in.concreteGrade);
    protectionThickness = liftRound(in.cover * 1000.0f);
    // The bar groups are exchanged together with the axes, so the texts for length and width bars
    // stay right for a panel lying along z.
    const PlateLiftInput::BarGroup& lengthGroup = alongX ? in.barsX : in.barsZ;
    const PlateLiftInput::BarGroup& widthGroup = alongX ? in.barsZ : in.barsX;
    const bool lengthBar = lengthGroup.exists && !lengthGroup.offsets.empty();
    const bool widthBar = widthGroup.exists && !widthGroup.offsets.empty();
    if (lengthBar) {
        rb_intensity_l = steelGradeNameOf(in.barGrade);
        rb_dimeter_l = liftRound(lengthGroup.firstRadius * 2000.0f);
        rb_space_l = liftRound((alongX ? in.barSpacingX : in.barSpacingZ) * 1000.0f);
    }
    if (widthBar) {
        rb_intensity_w = steelGradeNameOf(in.barGrade);
        rb_dimeter_w = liftRound(widthGroup.firstRadius * 2000.0f);
        rb_space_w = liftRound((alongX ? in.barSpacingZ : in.barSpacingX) * 1000.0f);
    }
    // Compares the heights of the two layers. At equal height the text says that the length bars
    // are on top; if either group is missing it names the width bars.
    rb_place_top = lengthBar && widthBar && !(widthGroup.offsets.front().y > lengthGroup.offsets.front().y)
                       ? "沿长度方向钢筋在上"
                       : "沿宽度方向钢筋在上";
    // The size, grade and bar texts above are filled even for a panel that fails here. The
    // conversions used for them return 0 for values that do not fit, so they can run before this
    // test.
    if (!finite || !(L > 0.0f) || !(B > 0.0f) || !(h > 0.0f))
        return kLiftComputationError;

    // ---- 3-5: truss bars and settings ----------------------------------------------------------
    if (!in.hasTrussGroup || in.trusses.empty())
        return kLiftNoTrussBars;
    // Each truss must be complete: the first one supplies the section sizes, and the reference
    // points of the others go into the sorting and spacing below, where NaN would break the order.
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
    // Centres at 100 and 28 mm with 4 mm radii give 104 - 24 = 80.
    const float H = std::round(((T.topFirst.y + T.topRadius) - (T.bottomFirst.y - T.bottomRadius)) * 1000.0f);
    wk_type = T.specName;
    // Preset text that stands until the truss rows have been measured, and remains if the method
    // returns before that.
    wk_spaces = "210, 600*3, 210";
    wk_height = liftTruncate(H);
    wk_width = liftRound(T.width * 1000.0f);
    wk_dimeter_top = liftTruncate(dTop);
    wk_dimeter_bottom = liftTruncate(dBot);
    wk_dimeter_kweb = liftTruncate(dWeb);
    wk_intensity_top = in.topChordGrade;
    wk_intensity_bottom = in.bottomChordGrade;
    wk_intensity_kwb = in.webGrade;

    // Preset hook data. Rings replace the diameter and, when it is known, the length; lifting
    // points on the truss replace all four values further down.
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
    // Lifting points on the truss take precedence; the rings are looked at only when there are
    // none.
    const std::vector<VORN::Vector3>& points = rings ? in.ringOffsets : in.trussLiftPoints;
    if (points.empty())
        return kLiftNoLiftingParts;
    const size_t nLift = points.size();
    whether_all_su = int64_t(nLift) == int64_t(settings.liftCount) ? "是" : "否";
    // Three of four or more parts carry the load; rings no more than the setting counts.
    size_t nCounted = liftPartsCarrying(nLift);
    // Six rings count as three, and a setting of 2 lowers that to two. A setting of zero or less
    // is ignored, and points on the truss are not limited by it.
    if (rings && settings.liftCount > 0)
        nCounted = std::min(nCounted, size_t(settings.liftCount));
    rings_number_weighted = int32_t(nCounted);
    float dRing = 8.0f;
    if (rings) {
        lift_choice = "吊钩";
        dRing = std::round(in.firstRingRadius * 2000.0f);
        lift_diameter = liftTruncate(dRing);
        lift_design_load_carrying_capacity = 65;
        lift_quantity = std::to_string(nLift);
        lift_quantity_weighted = std::to_string(nCounted);
        // A negative extent stands for an unknown one and keeps the preset length.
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
    const float spanX = std::fabs(minX - maxX), spanZ = std::fabs(minZ - maxZ);
    float rowX = spanX, rowZ = spanZ;
    // Finds the distance from the first row to the next one. Points within 50 mm of the first row
    // belong to it and are passed over. For x = 0, 0.02, 1.2 and 2.4 the spacing is 1.2 and the
    // extent 2.4.
    for (const VORN::Vector3& p : points) {
        const float dx = std::fabs(p.x - minX), dz = std::fabs(p.z - minZ);
        if (dx < rowX && dx > 0.05f)
            rowX = dx;
        if (dz < rowZ && dz > 0.05f)
            rowZ = dz;
    }
    const float alongExtent = alongX ? spanX : spanZ, alongSpacing = alongX ? rowX : rowZ;
    const float acrossExtent = alongX ? spanZ : spanX, acrossSpacing = alongX ? rowZ : rowX;
    // The edge distance assumes that the rows lie symmetrically: a length of 3600 with an extent
    // of 2400 leaves 600 at both ends.
    const float a = std::round((L - alongExtent * 1000.0f) * 0.5f);
    const float c = std::round((B - acrossExtent * 1000.0f) * 0.5f);
    const float sAcross = acrossSpacing * 1000.0f;
    // One row (extent 0) has no spacing: as many rows as there are is not 2 or 3.
    if (!(alongSpacing > 0.05f) || !(acrossSpacing > 0.05f))
        return kLiftPartCountUnsupported;
    // Counts gaps, not rows: 2.4 / 1.2 = 2 means three rows. Rounding absorbs small placing
    // errors. One or two gaps are accepted in either direction.
    const int32_t nAlong = liftRound(alongExtent / alongSpacing);
    const int32_t nAcross = liftRound(acrossExtent / acrossSpacing);
    if ((nAlong != 1 && nAlong != 2) || (nAcross != 1 && nAcross != 2))
        return kLiftPartCountUnsupported;
    const bool threeRows = nAlong == 2;
    // Adding 1 selects the ring version, which relies on its key directly following the one for
    // truss points.
    if (templateKey)
        *templateKey = (threeRows ? kLiftTemplatePlate6Points : kLiftTemplatePlate4Points) + (rings ? 1 : 0);
    if (!rings) {
        lift_type = "桁架加强筋";
        lift_intensity = steelGradeNameOf(in.barGrade);
        lift_length = liftRound(in.trussLiftBarLength * 1000.0f);
        // Single precision, so that a 0.0045 m radius reads as 9 mm.
        lift_diameter = liftTruncate(in.trussLiftBarRadius * 2000.0f);
        lift_quantity = std::to_string(nLift);
        lift_quantity_weighted = std::to_string(nCounted);
    }

    // ---- 8-13: truss rows, parallel bars, chord level, truss spacing and width -------------------
    auto across = [alongX](const VORN::Vector3& p) { return alongX ? p.z : p.x; };
    std::vector<VORN::Vector3> refs;
    float yChord = h;
    // One pass collects the reference points for the spacing and looks for the lowest underside of
    // the bottom chords.
    for (const PlateLiftInput::Truss& t : in.trusses) {
        refs.push_back(t.reference);
        for (float y : t.bottomVertexY)
            yChord = std::min(yChord, y - t.bottomRadius);
    }
    // Sorted across the panel, so that neighbours in the list are neighbours in place and the
    // first and last are nearest to the edges.
    std::stable_sort(refs.begin(), refs.end(),
                     [&](const VORN::Vector3& l, const VORN::Vector3& r) { return across(l) < across(r); });
    const float outlineMin = alongX ? zmin : xmin, outlineMax = alongX ? zmax : xmax;
    const size_t rows = refs.size();
    const float e1 = std::round(std::fabs((across(refs.front()) - outlineMin) * 1000.0f));
    const float pitch =
        rows > 1 ? std::round(std::fabs((across(refs.back()) - across(refs.front())) / float(rows - 1) * 1000.0f)) : 0.0f;
    const float e2 = std::round(std::fabs((across(refs.back()) - outlineMax) * 1000.0f));
    // Replaces the preset. Trusses at 210, 810, 1410 and 2010 in a 2220 wide panel give "210.0,
    // 600.0*3, 210.0"; the factor is the number of gaps.
    wk_spaces = liftFixed(e1, 1) + ", " + liftFixed(pitch, 1) + "*" + std::to_string(rows - 1) + ", " + liftFixed(e2, 1);

    float sPar = dRing;
    if (lengthGroup.exists) {
        std::vector<float> offsets;
        for (const VORN::Vector3& o : lengthGroup.offsets)
            offsets.push_back(across(o));
        std::sort(offsets.begin(), offsets.end());
        // Mean spacing over the sorted bars. A single bar has none, and the truss width stands in;
        // it is read here before wk_width is overwritten with the measured value.
        sPar = offsets.size() >= 2
                   ? std::round(std::fabs((offsets.front() - offsets.back()) / float(offsets.size() - 1)) * 1000.0f)
                   : float(wk_width);
    }
    const float cBar = 8.0f;
    // Distance from the panel's underside to the parallel bars, which lie directly below the
    // chord: an underside at 28 mm less the 8 mm bar leaves 20.
    const float dB = yChord * 1000.0f - cBar;

    // A single truss bar has no neighbour: the whole panel width is its spacing.
    float s = B;
    // The first gap replaces the panel width, and later ones can only make it smaller, so the
    // narrowest spacing governs.
    for (size_t i = 1; i < rows; ++i) {
        const float gap = std::fabs(across(refs[i]) - across(refs[i - 1])) * 1000.0f;
        s = i == 1 ? gap : std::min(s, gap);
    }
    // Width over both bottom chords: the distance of their centres plus one diameter.
    const float aG = std::fabs(across(T.bottomFirst) - across(T.secondBottomFirst)) * 1000.0f + dBot;
    wk_width = liftRound(aG);

    // ---- 14-19: the composite section --------------------------------------------------------------
    const double quarterPi = double(kPlatePi) / 4.0;
    const float At = float(quarterPi * double(dTop) * double(dTop));
    // The factor 2 stands for the two bottom chords. With 8 mm bars the areas are 50.3 for the top
    // chord and 100.5 for the pair.
    const float Ab = float(2.0 * quarterPi * double(dBot) * double(dBot));
    const float Aw = float(quarterPi * double(dWeb) * double(dWeb));
    rb_area_top = liftFixed(At, 1);
    rb_area_bottom = liftFixed(Ab, 1);
    rb_area_webmember = liftFixed(Aw, 1);

    // Height of the top chord's centre above the panel's underside; the neutral axis is worked out
    // from this level. 20 + 8 + 80 - 4 = 104.
    const float o = dB + cBar + H - 0.5f * dTop;
    const float dt = H - 0.5f * dTop - 4.0f;
    const float ds = H - 0.5f * dTop - 0.5f * dBot;
    distance_bottom = plateInt(dB) + "+" + plateInt(cBar) + "+" + plateInt(H) + "-0.5*" + plateInt(dTop) + "=" + plateInt(o);
    distance_parallel = plateInt(H) + "-0.5*" + plateInt(dTop) + "-0.5*8=" + plateInt(dt);
    rb_toptobottom_centreofform =
        plateInt(H) + "-0.5*" + plateInt(dTop) + "-0.5*" + plateInt(dBot) + "=" + plateInt(ds);

    const float b0 = aG - dBot;
    const float s0 = s - b0;
    // Width of slab that works with the truss on either side, smaller for wide spacings and short
    // panels. With s0 = 528 and L = 3600 it is (0.5 - 0.044) * 528 = 240.8, and with b0 = 72 the
    // strip is 553.5 wide.
    const float b1 = float((0.5 - 0.3 * double(s0) / double(L)) * double(s0));
    const float be = b1 + b0 + b1;
    width_bO = plateInt(aG) + "-" + plateInt(dBot) + "=" + plateInt(b0);
    width_SOL = plateInt(s) + "-" + plateInt(b0) + "=" + plateInt(s0);
    width_SOR = width_SOL;
    width_b1 = "(0.5-0.3*" + plateInt(s0) + "/" + plateInt(L) + ")*" + plateInt(s0) + "=" + liftFixed(b1, 1);
    width_b2 = width_b1;
    width_be = plateInt(b0) + "+" + plateInt(b1) + "+" + plateInt(b1) + "=" + plateInt(be);

    // Counts whole bars within the strip: 553.5 / 200 gives 2. A spacing of zero counts none,
    // which avoids the division.
    const int32_t nPar = sPar > 0.0f ? liftTruncate(be / sPar) : 0;
    const float Ap = kPlatePi / 4.0f * 8.0f * 8.0f * float(nPar);
    area_rb_Parallel = "0.25*Pi*8^2*" + std::to_string(nPar) + "=" + liftFixed(Ap, 1);

    float alphaE = 6.667f;
    const std::optional<float> Ec = plateConcreteModulus(concret_intensity);
    const std::optional<float> Es = plateSteelModulus(rb_intensity_l);
    // Both moduli must be known, or the ratio and its text keep their presets. HRB400 with C30
    // gives 200000 / 30000 = 6.667, the same as the preset ratio.
    if (Ec && Es) {
        alphaE = *Es / *Ec;
        rb_pcconcrete_modulusofelasticity = plateInt(*Es) + "/" + plateInt(*Ec) + "=" + liftFixed(alphaE, 3);
    }
    // Bars inside the concrete replace some of it and therefore count with the ratio less one. The
    // top chord lies above the slab and enters with the full ratio.
    const float alphaE1 = alphaE - 1.0f;
    // Centre of the transformed section, measured up from the panel's underside. The moments are
    // taken about the top chord's centre, so the chord adds to the area below the line but not to
    // the moments above it.
    const float x = o - ((Ap * dt + Ab * ds) * alphaE1 + (o - h / 2.0f) * be * h) /
                            ((Ap + Ab) * alphaE1 + be * h + alphaE * At);
    auto sq = [](double value) { return value * value; };
    // Own inertia of the slab strip plus the shifted parts of slab, top chord, bottom chords and
    // parallel bars. The bars' own inertia is left out. Squares are formed in double because
    // lengths in mm lead to large numbers.
    const float I = float(double(be * h * h * h * 0.0833333358f) + double(be * h) * sq(double(x) - double(h) / 2.0) +
                          double(alphaE * At) * sq(double(o) - double(x)) +
                          double(alphaE1) * (double(Ab) * sq(double(x) - (double(o) - double(ds))) +
                                             double(Ap) * sq(double(x) - (double(o) - double(dt)))));
    // Moduli at the slab's top face, its underside and the top chord. If the axis lies above the
    // slab, the first one is negative; the stress comparison below uses magnitudes for that
    // reason.
    const float Wc = I / (h - x);
    const float Wo = I / x;
    const float Wt = I / (o - x);
    // Strip of the same width without any steel, used for bending across the panel. The integer
    // field receives 0 when the value would not fit it.
    const double Wplain = double(h) * double(h) * double(be) / 6.0;
    Neutral_axis_distance = liftFixed(x, 1);
    moment_inertia = liftFixed(I, 1);
    Resistance_moment_wc = liftFixed(Wc, 1);
    Resistance_moment_wo = liftFixed(Wo, 1);
    Resistance_moment_wt = liftFixed(Wt, 1);
    Resistance_moment_w = std::isfinite(Wplain) && std::fabs(Wplain) < 2147483647.0 ? int32_t(Wplain) : 0;

    // ---- 20-23: loads and moments along the length ----------------------------------------------
    const float G = V * gamma;
    const float q1 = float(1.2 * double(G) + 1.5 * double(L / 1000.0f) * double(B / 1000.0f));
    const float q2 = float(1.5 * double(G));
    const float q3 = q2;
    float qMax = q1;
    if (q2 > qMax)
        qMax = q2;
    if (q3 > qMax)
        qMax = q3;
    Board_self = liftFixed(V, 3) + "*" + liftFixed(gamma, 2) + "=" + liftFixed(G, 2);
    Demodal_load1 = "1.2*" + liftFixed(G, 2) + "+1.5*" + liftFixed(L / 1000.0f, 2) + "*" + liftFixed(B / 1000.0f, 2) +
                    "=" + liftFixed(q1, 2);
    Demodal_load2 = liftFixed(G, 2) + "*1.5=" + liftFixed(q2, 2);
    Lifting_load = liftFixed(G, 2) + "*1.5=" + liftFixed(q3, 2);
    standard_load = liftFixed(qMax, 2);

    L1_suspension_centre_1 = L1_suspension_centre_2 = liftFixed(a, 1);
    // Three rows along the length: two spans between them.
    const float l2 = threeRows ? (L - 2.0f * a) * 0.5f : L - 2.0f * a;
    L2_suspension_centre_1 = L2_suspension_centre_2 = liftFixed(l2, 1);
    const float am = a * 0.001f, lm = l2 * 0.001f;

    // Load on the strip per metre of length. With 20 kN, a strip of 553.5 mm and a panel of 3600
    // by 2220 mm this is about 1.385 kN/m; the factor 1000 turns the mm in the divisor into
    // metres.
    const float q = float(double(qMax) * double(be) * 1000.0 / (double(B) * double(L)));
    line_load = liftFixed(qMax, 3) + "*" + liftFixed(be, 3) + "*10^3/(" + std::to_string(liftTruncate(L)) + "*" +
                std::to_string(liftTruncate(B)) + ")=" + liftFixed(q, 3);

    // One direction of the panel: rows of lifting points a (m) from the edges, spans l (m)
    // between them, two or three rows. The support moment is the one of larger magnitude, with
    // its sign, and the formula text it comes from.
    struct Direction {
        float mid = 0, seat = 0, shear = 0;
        std::string seatText;
    };
    // Used for both directions of the panel with the same line load, which it holds as a copy.
    // Moment, shear and formula text are chosen together, so the text printed belongs to the value
    // that governs.
    auto direction = [q](float a, float l, bool three) {
        Direction d;
        const float M0 = q * l * l / 8.0f;
        // Support moment from the overhang, negative because it stretches the upper side. For q =
        // 1.385 and a = 0.6 it is -0.249.
        const float overhang = -0.5f * q * a * a;
        const std::string overhangText = "-" + liftFixed(q, 3) + "*" + liftFixed(a, 3) + "^2/2=" + liftFixed(overhang, 3);
        d.seat = overhang;
        d.seatText = overhangText;
        if (!three) {
            // Span moment less the support moment: with a = 0.6 and l = 2.4 the bracket is 0.75,
            // and 0.997 becomes 0.748.
            d.mid = (1.0f - 4.0f * a * a / (l * l)) * M0;
            // Design shear of the web bars: at the supports, from the overhang or from the span.
            d.shear = std::max(std::fabs(q * a), std::fabs(q * l / 2.0f));
            return d;
        }
        // Largest moment in the outer part of two equal spans; without overhangs it reduces to 9 q
        // l^2 / 128.
        d.mid = float((28.0 * double(a) * double(a) - 9.0 * double(l) * double(l) -
                       35.0 * std::pow(double(a), 4.0) / std::pow(double(l), 2.0)) *
                      (-double(q) / 128.0));
        // Over the middle row: q a^2/4 - q l^2/8.
        const float inner = q * a * a / 4.0f - M0;
        // Compares magnitudes, as both moments are normally negative. For q = 1, a = 0.5 and l = 2
        // the middle row gives -0.4375 against -0.125 and governs.
        if (std::fabs(inner) > std::fabs(overhang)) {
            d.seat = inner;
            d.seatText = liftFixed(q, 3) + "*" + liftFixed(a, 3) + "^2/4-" + liftFixed(q, 3) + "*" + liftFixed(l, 3) +
                         "^2/8=" + liftFixed(inner, 3);
        }
        // The three candidates are the overhang, the inner side of the outer row and the middle
        // row. Without overhangs the last two are 3/8 and 5/8 of q l.
        d.shear = std::max({std::fabs(q * a), std::fabs(0.375f * q * l + 0.75f * q * a * a / l),
                            std::fabs(0.625f * q * l - 0.75f * q * a * a / l)});
        return d;
    };
    const Direction along = direction(am, lm, threeRows);
    float Mmid = along.mid;
    float Mseat = along.seat;
    float shear = along.shear;
    // The three-row report has fields of its own with the suffix _2. They are filled in addition
    // to the common ones, not in their place.
    if (threeRows) {
        bending_moment_mid_2 = bending_moment_mid_2Display = liftFixed(Mmid, 3);
        compare_with_0 = Mmid > 0.0f ? ">" : "<";
        bending_moment_seat_2 = along.seatText;
        shear_force_max_2 = shear_force_maXDisplay = liftFixed(shear, 3);
    }
    bending_moment_mid = bending_moment_miDDisplay = liftFixed(Mmid, 3);
    bending_moment_seat = along.seatText;
    bending_moment_seaTDisplay = liftFixed(Mseat, 3);
    if (!threeRows) {
        // Only picks the formula to print; the value was settled in the helper. The comparison has
        // to follow the same two candidates, or the text would not match its result.
        const bool overhangGoverns = std::fabs(q * am) >= std::fabs(q * lm / 2.0f);
        shear_force_max = overhangGoverns
                              ? liftFixed(q, 3) + "*" + liftFixed(am, 3) + "=" + liftFixed(shear, 3)
                              : liftFixed(q, 3) + "*" + liftFixed(lm, 3) + "/2=" + liftFixed(shear, 3);
        shear_force_maXDisplay = liftFixed(shear, 3);
    } else {
        shear_force_max = liftFixed(shear, 3);
    }

    // ---- 24-25: concrete stresses along and across ------------------------------------------------
    const double sigmaO = double(Mmid) / (double(Wo) / 1e6);
    // Moduli are in mm3, and dividing by 1e6 makes kN m over the result come out in N/mm2. The
    // support moment goes with the slab's top face, the mid-span moment with its underside.
    const double sigmaC = double(Mseat) / (double(Wc) / 1e6);
    tensile_stress_wo = tensile_stress_wo_2 = liftFixed(sigmaO, 3);
    tensile_stress_wc = tensile_stress_wc_2 = liftFixed(sigmaC, 3);
    // A grade text without a tensile strength falls back to 2.01, the C30 value.
    const double f = 0.75 * double(liftTensileStrength(concret_intensity).value_or(2.01f));
    Demodal_check_lose = liftFixed(f, 3);
    const float sigma = float(std::max(std::fabs(sigmaC), std::fabs(sigmaO)));
    // Negated on purpose: a NaN stress fails the comparison and so counts as exceeding the limit.
    const bool alongCracks = !(double(sigma) <= f);
    Compare_with_standard = alongCracks ? ">" : "<";
    Compare_the_ftk_results_1 = plateVerdict(!alongCracks);

    // Across the length: the panel's own rows across, at c from the sides and s_across apart.
    B1_Vertical_lifting_1 = B1_Vertical_lifting_2 = liftFixed(c, 1);
    B2_Vertical_lifting_1 = B2_Vertical_lifting_2 = liftFixed(sAcross, 1);
    // Across the panel the rows lie c from the sides. The trusses do not help in this direction,
    // so the stress below uses the plain strip.
    const Direction acrossPanel = direction(c / 1000.0f, sAcross / 1000.0f, nAcross == 2);
    const float MmidB = acrossPanel.mid;
    const float MseatB = acrossPanel.seat;
    bending_moment_mid_p = liftFixed(MmidB, 3);
    bending_moment_seat_p = acrossPanel.seatText;
    const float sigmaP = float(std::max(std::fabs(MmidB), std::fabs(MseatB)) / (Wplain / 1e6));
    tensile_stress_p = liftFixed(sigmaP, 3);
    const bool acrossCracks = !(double(sigmaP) <= f);
    Compare_with_standard2 = acrossCracks ? ">" : "<";
    Compare_the_ftk_results_2 = plateVerdict(!acrossCracks);

    // ---- 26: truss chords -------------------------------------------------------------------------
    const float fyt = plateSteelStrength(wk_intensity_top).value_or(400.0f);
    // The chain matters: an unknown web grade takes the bottom chord's strength, which may itself
    // come from the top chord.
    const float fyb = plateSteelStrength(wk_intensity_bottom).value_or(fyt);
    const float fyw = plateSteelStrength(wk_intensity_kwb).value_or(fyb);
    // The modulus belongs to a section counted as concrete, so the steel strength is divided by
    // the ratio of the moduli. 0.6666667 is the 1/1.5 of the printed formula, and 1e-6 turns N mm
    // into kN m.
    const float Mtop = Wt * fyt * 0.6666667f / alphaE * 1e-6f;
    bending_moment_top_rb = "1/1.5*" + liftFixed(Wt, 2) + "*" + liftFixed(fyt, 2) + "/" + liftFixed(alphaE, 3) +
                            "*10^-6=" + liftFixed(Mtop, 3);
    bending_moment_top_rBDisplay = liftFixed(Mtop, 3);
    // 212.9 is the product 2.129 * 100 spelled out in the text below, so number and text have to
    // change together. A strength of 400 leaves 187.1.
    const float sigmaCr = fyt - 212.9f;
    bending_moment_Allow_instability =
        plateInt(fyt) + "-" + liftFixed(2.129, 3) + "*" + liftFixed(100.0, 3) + "=" + liftFixed(sigmaCr, 3);
    ratio_rbandradius = liftFixed(100.0, 3);
    rb_top_radius = liftFixed(2.0, 3);
    // Chord force times its distance to the bottom chords: 50.27 * 187.1 * 72 * 1e-6 = 0.677 kN m.
    const float Mcr = At * sigmaCr * ds * 1e-6f;
    bending_moment_top_allow = liftFixed(At, 3) + "*" + liftFixed(sigmaCr, 3) + "*" + liftFixed(ds, 3) +
                               "*10^-6=" + liftFixed(Mcr, 3);
    bending_moment_top_alloWDisplay = liftFixed(Mcr, 3);
    // The parallel bars and the bottom chords share the tension, each with its own distance to the
    // top chord.
    const float Mbot = (Ap * fyb * dt + Ab * fyb * ds) * 0.6666667f * 1e-6f;
    bending_moment_bottom_rb = "1/1.5*(" + liftFixed(Ap, 3) + "*" + plateInt(fyb) + "*" + liftFixed(dt, 3) + "+" +
                               liftFixed(Ab, 3) + "*" + plateInt(fyb) + "*" + liftFixed(ds, 3) +
                               ")*10^-6=" + liftFixed(Mbot, 3);
    bending_moment_bottom_rBDisplay = liftFixed(Mbot, 3);

    // ---- 27: web bars -----------------------------------------------------------------------------
    const float theta1 = std::atan(2.0f * H / 200.0f);
    // Inclination of the web seen across the truss; theta1 is the one seen along it, over a base
    // of 200 mm. Both are in radians. With H = 80 and aG = 80 they are 63.4 and 38.7 degrees.
    const float theta2 = std::atan(2.0f * H / aG);
    const float dN = h - dB - cBar;
    // Sloping length of a web bar less the part held in the concrete, so just the free length can
    // buckle. 10000 is 100 squared, half of the 200 base. With aG and H of 80 and dN of 32 it is
    // 134.2 - 57.3 = 76.9.
    const float lw = std::sqrt(aG * aG / 4.0f + H * H + 10000.0f) - dN / (std::sin(theta2) * std::sin(theta1));
    // Radius of gyration of the web bar itself.
    const float iw = 0.25f * dWeb;
    // Slenderness with 0.7 of the free length: for a 6 mm bar, 0.7 * 76.9 / 1.5 = 35.9. The
    // permitted stress falls with it, from 300 to about 266.
    const float lambda = 0.7f * lw / iw;
    const float sigmaW = fyw - 0.948f * lambda;
    const float Nw = sigmaW * Aw;
    // Two inclined bars share the shear; 4/3 is the 2/1.5 of the printed formula. Both sines bring
    // the bar force to the vertical, and 1e-3 converts N to kN.
    const float Vallow = float(4.0 / 3.0 * double(Nw) * double(std::sin(theta1)) * double(std::sin(theta2)) * 1e-3);
    angle_1 = "arctan(2*" + plateInt(H) + "/200)=" + liftFixed(theta1 * 180.0f / kPlatePi, 3);
    angle_2 = "arctan(2*" + plateInt(H) + "/" + plateInt(aG) + ")=" + liftFixed(theta2 * 180.0f / kPlatePi, 3);
    tensile_stress_rb_mid = plateInt(fyw) + "-" + liftFixed(0.948, 3) + "*" + liftFixed(lambda, 3) + "=" +
                            liftFixed(sigmaW, 3);
    ratio_rb_mid = "0.7*" + liftFixed(lw, 3) + "/" + liftFixed(iw, 3) + "=" + liftFixed(lambda, 3);
    length_rb_lr = liftFixed(lw, 3);
    rb_mid_radius = "0.25ds=" + liftFixed(iw, 3);
    length_tr = plateInt(h) + "-" + plateInt(dB) + "-" + plateInt(cBar) + "=" + plateInt(dN);
    shear_force_N = liftFixed(sigmaW, 3) + "*" + liftFixed(Aw, 3) + "=" + liftFixed(Nw, 3);
    // The angles in this text are radians, while angle_1 and angle_2 show the same angles in
    // degrees.
    shear_force_mid_allow = "2/1.5*" + liftFixed(Nw, 3) + "*Sin(" + liftFixed(theta1, 3) + ")*Sin(" +
                            liftFixed(theta2, 3) + ")*10^-3=" + liftFixed(Vallow, 3);
    shear_force_mid_alloWDisplay = liftFixed(Vallow, 3);

    // ---- 28: truss verdicts (a NaN never satisfies) ------------------------------------------------
    Compare_the_results_1 = plateVerdict(std::fabs(Mtop) > std::fabs(Mseat));
    // Buckling of the top chord is set against the mid-span moment, which compresses it; its
    // yielding above was set against the support moment.
    Compare_the_results_2 = plateVerdict(std::fabs(Mcr) > std::fabs(Mmid));
    Compare_the_results_3 = plateVerdict(std::fabs(Mbot) > std::fabs(Mmid));
    // A very slender web bar makes the permitted stress negative. Without the first condition, its
    // magnitude could pass for capacity.
    Compare_the_results_4 = plateVerdict(Vallow > 0.0f && std::fabs(Vallow) > std::fabs(shear));

    // ---- 29: lifting parts -------------------------------------------------------------------------
    const float C = plateTrussPointCapacity(wk_intensity_kwb);
    // Capacity by rule in kN. A ring carries on two legs: 8 mm gives 50.27 * 2 * 65 / 1000 = 6.53.
    // A truss point takes a quarter of its grade's value, so 20 becomes 5.
    const float ruleKN = rings ? float(lift_diameter) * float(lift_diameter) * kPlatePi * 0.25f * 2.0f * 65.0f / 1000.0f
                               : C * 0.25f;
    const float ruleKg = ruleKN * 100.0f;
    const std::optional<std::vector<float>>& rated = rings ? in.ringCapacities : in.pointCapacities;
    std::vector<float> capacities;
    bool ruleGoverns = true;
    for (size_t i = 0; i < nLift; ++i) {
        // A rated value is taken if the list reaches this far. Otherwise a ring gets the rule
        // value and a truss point the number in settings.liftLength, read here as kilograms.
        float capacity = rated && i < rated->size() ? (*rated)[i] : (rings ? ruleKg : settings.liftLength);
        // An unusable rating counts as no capacity, so it can fail the check but not pass it.
        if (!std::isfinite(capacity))
            capacity = 0.0f;
        if (capacity < ruleKg)
            ruleGoverns = false;
        // The rule value is an upper limit. As soon as one part is rated below it, the formula
        // text no longer yields the capacity, and the flag makes the report print the bare number.
        capacities.push_back(std::min(capacity, ruleKg));
    }
    // The count is passed on, so the limit from the settings applies to the load share and the
    // capacity alike.
    const LiftPartCheck part = liftPartCheck(capacities, in.weightKg > 0.0f ? in.weightKg : V * settings.concreteDensity,
                                             settings, nCounted);
    reciprocal_z = liftFixed(part.reciprocalCos, 3);
    lift_load_fd = liftFixed(part.partLoadKN, 3);
    const float fdMax = part.partCapacityKN;
    if (!ruleGoverns)
        lift_load_fd_max = liftFixed(fdMax, 3);
    else if (rings)
        lift_load_fd_max = "0.25*PI*" + liftFixed(dRing, 1) + "^2*2*" + liftFixed(65.0, 3) + "/1000=" + liftFixed(fdMax, 3);
    else
        lift_load_fd_max = liftFixed(C, 3) + "/" + liftFixed(4.0, 3) + "=" + liftFixed(fdMax, 3);
    // For rings the field shows the permitted stress used in the formula, for truss points the
    // capacity in N.
    lift_design_load_carrying_capacity = rings ? 65 : liftRound(fdMax * 1000.0f);
    const bool partHolds = part.holds;
    // The sign is written from the load's side, so "<" goes with a part that holds.
    Compare_size = partHolds ? "<" : ">";
    Compare_the_results_5 = plateVerdict(partHolds);

    // ---- 30: result ----------------------------------------------------------------------------------
    const std::pair<const std::string*, int32_t> order[] = {
        {&Compare_the_results_1, kLiftTopChordYield},     {&Compare_the_results_2, kLiftTopChordBuckling},
        {&Compare_the_results_3, kLiftBottomChordYield},  {&Compare_the_results_4, kLiftWebBuckling},
        {&Compare_the_ftk_results_1, kLiftConcreteTension}, {&Compare_the_ftk_results_2, kLiftConcreteTension},
        {&Compare_the_results_5, kLiftLiftingPartFailed},
    };
    // Returns the code of the first verdict that is not satisfied: truss bars first, then the
    // concrete in both directions, then the lifting parts.
    for (const auto& [verdict, code] : order)
        if (*verdict != kLiftSatisfied)
            return code;
    return kLiftPassed;
}

}  // namespace zel::liftoracle
