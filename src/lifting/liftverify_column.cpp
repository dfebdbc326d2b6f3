/*
 * Checks a precast column for demoulding by its pins and lifting by its rings. gather reduces the
 * column to plain values with pin heights measured from the body's middle, and compute works on
 * those alone, filling the record as it goes. Four verdicts follow one another: concrete stress,
 * pin pull-out, concrete cone around the pins, and ring capacity. The spans and pin data chosen
 * early feed the first three, while the ring comparison is made at the start and only written out
 * at the end. An early return leaves the fields after it untouched.
 */
#include "lifting/liftverify_column.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "catalogue/RingRebarProperty.h"
#include "column/Column2.h"
#include "column/ColumnSetting2.h"
#include "floor/ObjectNames.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "lifting/LiftingTables.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

namespace zel {

namespace {

// The column's body box in its own frame: the section (x, z) from the outline, y from the
// bottom of the precast body (the on-site bottom height) to the column height.
struct ColumnLiftBody {
    float halfX = 0, halfY = 0, halfZ = 0;
    // Height of the body's middle in the column's frame; gather subtracts it from the pin heights.
    float centreY = 0;
};

// Without a usable outline the section stays zero, and compute then returns kLiftComputationError.
ColumnLiftBody columnLiftBody(const Column2& column)
{
    ColumnLiftBody body;
    const float bottom = column.setting ? column.setting->onsiteHeightBottom() : 0.0f;
    const float top = column.columnHeight();
    // A bottom above the top gives zero height rather than a negative one. With bottom 0.5 and top
    // 3.0, halfY is 1.25 and centreY 1.75.
    body.halfY = std::max(0.0f, (top - bottom) * 0.5f);
    body.centreY = (top + bottom) * 0.5f;
    if (column.outline && !column.outline->lines.empty() && !column.outline->lines.front().vertices.empty()) {
        // Infinite starting values let the first vertex set all four limits. Only the outline's
        // first line is measured.
        float minX = INFINITY, maxX = -INFINITY, minZ = INFINITY, maxZ = -INFINITY;
        for (const SingleLine::Vertex& v : column.outline->lines.front().vertices) {
            minX = std::min(minX, v.x);
            maxX = std::max(maxX, v.x);
            minZ = std::min(minZ, v.z);
            maxZ = std::max(maxZ, v.z);
        }
        body.halfX = (maxX - minX) * 0.5f;
        body.halfZ = (maxZ - minZ) * 0.5f;
    }
    return body;
}

}  // namespace

ColumnLiftInput liftverify_column::gather(Column2& column)
{
    ColumnLiftInput in;
    in.name = makeQualifiedName(column, false);
    const ColumnLiftBody body = columnLiftBody(column);
    in.halfX = body.halfX;
    in.halfY = body.halfY;
    in.halfZ = body.halfZ;
    in.volume = column.getVolume();
    if (ColumnSetting2* s = column.setting.get()) {
        in.concreteGrade = s->concreteGrade();
        in.pinLowerEndDistance = s->mj2MarginBottom();
        in.pinUpperEndDistance = s->mj2MarginTop();
        in.pinEdgeDistance = s->mj2MarginLeft();
        in.pinFaces = s->mj2FaceMask();
        // Stands as the name when there is no ring record; a record's own name replaces it below.
        in.ringName = *s->ringTypeName();
        if (const std::shared_ptr<RingRebarProperty> ring = s->ringProperty()) {
            in.hasRingProperty = true;
            in.ringType = ring->type;
            in.ringName = ring->name;
        }
    }
    if (column.liftingRings)
        for (const std::shared_ptr<RebarData>& bar : column.liftingRings->copyRebarList(true))
            in.ringRadii.push_back(bar->radius);
    if (column.mj2Parts) {
        for (const std::shared_ptr<RebarData>& bar : column.mj2Parts->copyRebarList(false)) {
            // A pin's height is its offset plus the height of its shape's first vertex, if it has
            // one. Taking off centreY makes it relative to the body's middle, as compute expects:
            // 0.8 in a body centred at 1.5 becomes -0.7.
            float y = bar->offset.y;
            const MultiLine& shape = bar->shape;
            if (!shape.lines.empty() && !shape.lines.front().vertices.empty())
                y += shape.lines.front().vertices.front().y;
            in.pins.push_back({bar->radius, y - body.centreY});
        }
    }
    in.capacities = column.getLiftingCapacities();
    in.weightKg = column.getWeight();
    return in;
}

int32_t liftverify_column::verify(Column2& column)
{
    const ColumnLiftInput in = gather(column);
    // compute sees only the gathered values and the settings, so the note about an unset concrete
    // grade is made here and does not change the code.
    const int32_t code = compute(in, LiftCheckSettings::current());
    if (liftConcreteOfGrade(in.concreteGrade).unset)
        noteUnsetLiftConcrete(in.name);
    return code;
}

int32_t liftverify_column::compute(const ColumnLiftInput& in, const LiftCheckSettings& settings)
{
    component_name = in.name;
    const float X = std::round(2.0f * in.halfX * 1000.0f);
    const float Y = std::round(2.0f * in.halfY * 1000.0f);
    const float Z = std::round(2.0f * in.halfZ * 1000.0f);
    // The column's height is reported as length, its X side as width and its Z side as
    // height_total; the section modulus below uses X and Z in the same roles.
    length = liftTruncate(Y);
    width = liftTruncate(X);
    height_total = liftTruncate(Z);
    const float V = in.volume;
    column_volume = liftFixedText(V, 3);
    const LiftConcrete concrete = liftConcreteOfGrade(in.concreteGrade);
    concret_intensity = concrete.text;

    // kg/m3 to kN/m3 with g taken as 10, so 2500 gives 25.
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

    // The lifting rings against the weight, as the result list shows them, also for a column
    // that cannot be checked further.
    // Rings of a lifting-pin record without capacities of their own carry the pin row's load.
    std::vector<float> capacities = in.capacities;
    // One entry is added per ring, in kg: a ring matched to row 2 of the pin table adds 4000. This
    // has to come before liftPartCheck, and the test for missing capacities below sees the filled
    // list as well.
    if (capacities.empty() && in.hasRingProperty && in.ringType == 3)
        for (float radius : in.ringRadii)
            capacities.push_back(liftingPinCapacityKg(nearestLiftPinRow(std::round(radius * 2000.0f))));
    liftPart = liftPartCheck(capacities, in.weightKg.value_or(V * settings.concreteDensity), settings);

    // Members that cannot be checked stop before any quantity is computed.
    const bool finite = std::isfinite(V) && std::isfinite(gamma) && std::isfinite(in.pinLowerEndDistance) &&
                        std::isfinite(in.pinUpperEndDistance) && std::isfinite(in.pinEdgeDistance) &&
                        std::all_of(in.pins.begin(), in.pins.end(),
                                    [](const ColumnLiftInput::Pin& p) { return std::isfinite(p.y) && std::isfinite(p.radius); });
    // The negated comparisons also reject NaN. gammaC must be positive because the cone capacity
    // is divided by it.
    if (!finite || !(X > 0.0f) || !(Y > 0.0f) || !(Z > 0.0f) || !(gammaC > 0.0f))
        return kLiftComputationError;
    const size_t nRings = in.ringRadii.size();
    // A column without rings goes on to the demoulding checks; one with rings but no ring record
    // or no capacity stops here.
    if (nRings > 0 && (!in.hasRingProperty || capacities.empty()))
        return kLiftNoLiftingParts;
    // Both distances must exceed 0.1 mm to count as set.
    const bool endDistancesSet = in.pinUpperEndDistance > 0.0001f && in.pinLowerEndDistance > 0.0001f;
    const size_t nPins = in.pins.size();
    // A single pin has no spacing to measure, so its spans can come only from the end distances.
    // No pins at all is accepted and uses the preset values below.
    if (nPins == 1 && !endDistancesSet)
        return kLiftPartCountUnsupported;

    // A ring's capacity as checked, in N: the column's own rated capacity of its rings. Without
    // rings there is nothing to lift by: no part, no capacity.
    const float pLift = liftPart.partCapacityKN * 1000.0f;
    // These are written out so that a column without rings reports a capacity and a count of zero.
    if (nRings == 0) {
        lift_type = "弯吊钩";
        lift_type_standard = "弯吊钩-1";
        lift_diameter = 6;
        lift_intensity = "HPB300";
        lift_design_carry_capacity = 0;
        lift_number = 0;
    } else {
        const float d = std::round(in.ringRadii.front() * 2000.0f);
        lift_type = in.ringType == 3 ? "吊钉" : "吊环";
        lift_design_carry_capacity = liftTruncate(pLift);
        lift_type_standard = in.ringName;
        lift_diameter = liftTruncate(d);
        lift_number = int32_t(nRings);
    }

    // Used as they stand when there are no pins; a single pin replaces all of them, since its end
    // distances are known to be set. hef and the spans are in mm, pPin in kN.
    float hef = 130.0f, pPin = 39.0f, L1 = 600.0f, L2 = 1800.0f, L3 = 300.0f;
    if (nPins > 0) {
        lift_type_knockout = "吊钉";
        const float dp = std::round(in.pins.front().radius * 2000.0f);
        lift_diameter_knockout = liftTruncate(dp);
        // The first pin stands for all of them. Its diameter in mm selects a table row, which
        // gives the embedment in mm and the capacity in kN at 10 kN per tonne: row 2 yields 210
        // and 40.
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
            // Mean gap between neighbouring pins, then the overhangs to the lower and upper ends.
            // With Y = 3000 and pins at -0.9 and 0.9 m, L2 is 1800 and L1 and L3 are 600.
            L2 = std::round((ys.back() - ys.front()) * 1000.0f / float(nPins - 1));
            L1 = std::round(ys.front() * 1000.0f + Y * 0.5f);
            L3 = std::round(Y * 0.5f - ys.back() * 1000.0f);
        }
        // Set end distances override the measured spans, and L2 becomes all that remains: Y = 3000
        // with 600 below and 300 above leaves 2100.
        if (endDistancesSet) {
            L3 = std::round(in.pinUpperEndDistance * 1000.0f);
            L1 = std::round(in.pinLowerEndDistance * 1000.0f);
            L2 = Y - L1 - L3;
            arrange_L1 = liftTruncate(L1);
            arrange_L2 = liftTruncate(L2);
            arrange_L3 = liftTruncate(L3);
        }
    }
    // Stops pins that share one height and end distances that use up the whole column, before any
    // load is computed.
    if (!(L2 > 0.0f))
        return kLiftComputationError;

    const float G = gamma * V;
    // A column 3 m high with a 0.4 x 0.4 m section has V = 0.48, so G = 12 kN at gamma 25. F1 is
    // 14.4 + 1.8 = 16.2 and F2 is 18, so F2 governs and q is 6 kN/m.
    const float F1 = float(1.2 * double(G) + 1.5 * double(Y / 1000.0f) * double(X / 1000.0f));
    const float F2 = float(1.5 * double(G));
    const float Fmax = F1 >= F2 ? F1 : F2;
    column_weight_1 = LiftText::of("{3}*{3}={3}", V, gamma, G);
    Demodal_load_1 = LiftText::of("1.2*{3}+1.5*{3}*{3}={3}", G, Y / 1000.0f, X / 1000.0f, F1);
    Demodal_load_2 = LiftText::of("{3}*1.5={3}", G, F2);
    lifting_load = Demodal_load_2;
    max_load = liftFixedText(Fmax, 3);

    const float q = Fmax / (Y / 1000.0f);
    const LiftSpanMoments m = liftSpanMoments(q, L1 / 1000.0f, L2 / 1000.0f, L3 / 1000.0f, nRings == 3);
    const float W = (X / 1000.0f) * (Z / 1000.0f) * (Z / 1000.0f) / 6.0f;
    // kNm over m3 gives kN/m2; dividing by 1000 gives N/mm2 for the comparison with ftk.
    const float sigma = m.max / W / 1000.0f;
    L1_span_length = liftFixedText(L1, 1);
    L2_span_length = liftFixedText(L2, 1);
    L3_span_length = liftFixedText(L3, 1);
    line_load = liftFixedText(q, 3);
    bending_moment = liftFixedText(m.mid, 3);
    bending_moment_seat = liftFixedText(m.seat, 3);
    bending_moment_max = liftFixedText(m.max, 3);
    Resistance_moment_w = liftFixedText(W, 3);
    tensile_stress_w = liftFixedText(sigma, 3);

    const double f = 0.75 * double(concrete.ftk);
    Demodal_check_lose = liftFixedText(f, 3);
    // A stress equal to the limit passes, unlike the pin and cone checks below, where the capacity
    // must be strictly greater than the load.
    const bool cracks = double(sigma) > f;
    Compare_with_standard = cracks ? ">" : "<";
    pass_through_1 = liftVerdictText(!cracks);

    // Sling angle factor: 1 for a vertical pull, 2 at 60 degrees.
    const float k = std::fabs(1.0f / std::cos(theta * std::numbers::pi_v<float> / 180.0f));
    // Load per pin in kN. The lower bound of 1 avoids dividing by zero without pins; G = 12 on two
    // pins at angle 0 gives 6.
    const float u = k * G / float(std::max<size_t>(nPins, 1));
    reciprocal_z = liftFixedText(k, 3);
    lift_load_fd = liftFixedText(u, 3);
    check_pull_out = liftFixedText(pPin, 3);
    Compare_with_fd = pPin > u ? ">" : "<";
    pass_through_2 = liftVerdictText(Compare_with_fd == ">");

    Effectively_buried_deep_x3 = liftFixedText(3.0f * hef, 1);
    // Pins more than three embedment depths apart get "不需要". For hef = 210 the limit is 630 mm,
    // and a spacing of exactly 630 still gets "需要". These texts do not affect the result code.
    const bool spaced = L2 > 3.0f * hef;
    Compare_with_3hef = spaced ? ">" : "<";
    whether_need = spaced ? LiftText("不需要") : LiftText("需要");

    // Returned only after the stress and pull-out texts are filled; the cone and ring verdicts are
    // not reached.
    if (in.pinFaces == 0)
        return kLiftColumnNoPinFace;
    float w;
    // Picks the section side along which the pins are spread: Z for 1 or 4, X for 2 or 8, the
    // larger side for 15 or -1, and the smaller for other values such as 3.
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
    // Distance left between pins set in by c from both edges. With w = 400, c = 100 leaves 200, c
    // = 200 leaves 0 and is still accepted, and c = 210 gives -20 and stops.
    const float sAcross = w - 2.0f * c;
    if (sAcross < 0.0f)
        return kLiftDemouldEdgeSumTooLarge;
    const float eLow = in.pinLowerEndDistance * 1000.0f, eUp = in.pinUpperEndDistance * 1000.0f;
    const float sAlong = Y - (eLow + eUp);

    // Inputs must all be set before the call; the factors, areas, capacities and group size g read
    // below are taken from the same object afterwards. c1 and c2 are the edge distances across, c3
    // and c4 those along the column.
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

    lift_step_D2 = liftFixedText(sAcross, 1);
    const bool farAcross = sAcross > 3.0f * hef;
    Compare_with_3hef2 = farAcross ? ">" : "<";
    whether_need_2 = farAcross ? LiftText("不需要") : LiftText("需要");
    Effectively_buried_deep_x3Chu2 = liftFixedText(1.5f * hef, 1);
    lift_edge_D2 = liftFixedText(c, 1);
    // Here ">" means the edge is nearer than 1.5 hef: for hef = 210 and c = 100, 315 exceeds 100.
    Compare_with_3Chu2hef2 = 1.5f * hef > c ? ">" : "<";
    mark1 = liftFixedText(cone.psi_s, 3);
    // Reaches 1 at hef = 100. The shortest pin in the table, 120 mm, gives 1.1, so the sign is
    // ">=" for every table row; compare_ren shows the factor the cone calculation itself holds.
    const double reRaw = double(hef / 200.0f) + 0.5;
    mark2 = liftFixedText(reRaw, 3);
    Compare_with_one = reRaw >= 1.0 ? LiftText(">=") : LiftText("<");
    compare_ren = liftFixedText(cone.psi_re, 3);
    mark3 = liftFixedText(cone.psi_ec, 3);
    vertebral_area_NC = liftFixedText(cone.A_c, 1);
    vertebral_area_NC0 = liftFixedText(cone.A_c0, 1);
    norkc = liftFixedText(cone.N0_Rkc / 1000.0f, 3);
    nrkc = LiftText::of("{3}*{3}*{3}*{3}*{3}={3}", cone.N0_Rkc / 1000.0f, cone.A_c / cone.A_c0, cone.psi_s, cone.psi_re, cone.psi_ec, cone.N_Rkc / 1000.0f);
    // Design capacity in kN, the unit of Fg.
    const float nRd = cone.N_Rkc / gammaC / 1000.0f;
    ratio_nrkc_concrete_damage_safe = liftFixedText(nRd, 3);
    if (cone.g > 1)
        FD_MultiRatio = LiftText::of("*{i} ", cone.g);
    // The cone carries the load of all g pins in the group: two pins at 6 kN each ask for 12.
    const float Fg = float(cone.g) * u;
    lift_load_fd_N = liftFixedText(Fg, 3);
    const bool coneHolds = nRd > Fg;
    Compare_with_fd_N = coneHolds ? ">" : "<";
    pass_through_3 = liftVerdictText(coneHolds);

    // The rings carry the safety ratio times the column's weight, shared by the rings that carry.
    const float P = liftPart.partCapacityKN;
    lift_load_fd_2 = liftFixedText(liftPart.partLoadKN, 3);
    max_lift_power = liftFixedText(P, 3);
    max_lift_power_rc = max_lift_power;
    Compare_with_fd2 = liftPart.holds ? ">" : "<";
    pass_through_4 = liftVerdictText(liftPart.holds);

    // Verdicts 5 to 8 and the Display fields repeat values set above, so these copies must stay
    // after the last of them.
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

    // With several failures the first in this order decides the code; failedVerdicts gives the
    // others.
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

// Reads the verdict texts held in the record, so it is meaningful after a compute that got as far
// as the fourth verdict.
std::vector<int32_t> liftverify_column::failedVerdicts() const
{
    return liftFourVerdictFailures(pass_through_1, pass_through_2, pass_through_3, pass_through_4);
}

}  // namespace zel
