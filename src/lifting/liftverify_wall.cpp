/*
 * Gathers a prefabricated wall's lifting data, runs the lifting check on it and fills the report
 * record. gather copies what the check needs into a plain WallLiftInput, compute works on that
 * input and the settings alone, and verify joins the two. compute goes through bending of the
 * wall, pull-out of a bolt, the concrete cone of the bolt group and the lifting rings, writing
 * each result as text beside its verdict. The verdict texts are also state: the final result code
 * and failedVerdicts are both read back from them. An early return therefore leaves the
 * constructed example values in all fields not yet reached.
 */
#include "lifting/liftverify_wall.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "catalogue/RingRebarProperty.h"
#include "floor/ObjectNames.h"
#include "foundation/RebarGrades.h"
#include "geometry/MultiLine.h"
#include "lifting/LiftingTables.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_mainSetting.h"

namespace zel {

WallLiftInput liftverify_wall::gather(Wall_prefab3D& wall)
{
    WallLiftInput in;
    in.name = makeQualifiedName(wall, false);
    in.volume = wall.getVolume();
    in.weightKg = wall.getWeight();
    // Without settings the precast size stays 0, which compute turns into kLiftComputationError;
    // the other inputs keep their WallLiftInput defaults.
    if (const subwall_mainSetting* m = wall.mainSetting.get()) {
        const VORN::Vector3 size = wall.precastSize();
        in.length = size.x;
        in.height = size.y;
        in.thickness = size.z;
        in.concreteGrade = m->concrete_Intensity;
        in.ringName = m->ringTypeName;
        // A name that finds no record leaves hasRingProperty false, and compute then refuses a
        // wall that has rings.
        if (const std::shared_ptr<RingRebarProperty> ring = getRingRebarProperty(m->ringTypeName)) {
            in.hasRingProperty = true;
            in.ringType = ring->type;
        }
        // The wall keeps no steel grade of its own for the rings: plain round bars.
        in.ringSteelGrade = 0;
        in.liftEdgeDistanceA = m->hoistingMarginLeft;
        in.liftEdgeDistanceB = m->hoistingMarginRight;
        in.liftEdgeRatioA = m->hoistingMarginLeftPercent;
        in.liftEdgeRatioB = m->hoistingMarginRightPercent;
        in.liftPositionByRatio = m->hoistingPosPercent != 0;
        // The brace anchors are the embedded bolts the wall is lifted out of the mould by.
        in.boltEdgeDistanceA = m->bracePartMargin_left;
        in.boltEdgeDistanceB = m->bracePartMargin_right;
        in.boltStartDistance = m->bracePartMargin_bottom;
        in.boltSpacing = m->bracePartSpacing;
        in.boltsAcross = m->bracePartCount_x;
        in.boltsUp = m->bracePartCount_y;
    }
    if (wall.barGroupA) {
        for (const std::shared_ptr<RebarData>& bar : wall.barGroupA->copyRebarList(true)) {
            VORN::Vector3 p = bar->offset;
            const MultiLine& shape = bar->shape;
            // A bar without shape vertices is still counted as a ring, placed at its bare offset.
            if (!shape.lines.empty() && !shape.lines.front().vertices.empty()) {
                const SingleLine::Vertex& v = shape.lines.front().vertices.front();
                p += VORN::Vector3(v.x, v.y, v.z);
            }
            // Tested before the push, so the radius is that of the first bar; it alone gives the
            // reported ring diameter.
            if (in.ringPoints.empty())
                in.firstRingRadius = bar->radius;
            in.ringPoints.push_back(p);
        }
    }
    if (wall.barGroupB) {
        for (const std::shared_ptr<RebarData>& bar : wall.barGroupB->copyRebarList(true)) {
            if (in.boltOffsets.empty())
                in.firstBoltRadius = bar->radius;
            // The offset alone is enough for bolts, since compute uses only the differences
            // between them.
            in.boltOffsets.push_back(bar->offset);
        }
    }
    in.capacities = wall.getLiftingCapacities();
    return in;
}

// The unset concrete grade is noted after the check and does not change the returned code.
int32_t liftverify_wall::verify(Wall_prefab3D& wall)
{
    const WallLiftInput in = gather(wall);
    const int32_t code = compute(in, LiftCheckSettings::current());
    if (liftConcreteOfGrade(in.concreteGrade).unset)
        noteUnsetLiftConcrete(in.name);
    return code;
}

namespace {

bool finiteWallPoint(const VORN::Vector3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

}  // namespace

// Lengths come in as metres and are worked in millimetres for the report, forces in kN, stresses
// in N/mm2. The order matters: liftPart is filled before the first return so that the result list
// has it even for a wall that is refused.
int32_t liftverify_wall::compute(const WallLiftInput& in, const LiftCheckSettings& settings)
{
    component_name = in.name;
    // Sizes are rounded to whole millimetres first and Am and Bm come from the rounded values, so
    // the area agrees with the printed sizes: 2.9804 m becomes 2980 mm and then 2.98 m.
    const float A = std::round(in.length * 1000.0f);
    const float B = std::round(in.height * 1000.0f);
    const float T = std::round(in.thickness * 1000.0f);
    const float Am = A / 1000.0f, Bm = B / 1000.0f;
    Wall_height = liftTruncate(B);
    wall_width = liftTruncate(A);
    wall_thick = liftTruncate(T);
    wall_area = liftFixedText(Am * Bm, 3);
    const float V = in.volume;
    wall_volume = liftFixedText(V, 3);
    wall_weight = liftFixedText(in.weightKg * 0.001f, 3);
    const LiftConcrete concrete = liftConcreteOfGrade(in.concreteGrade);
    concret_intensity = concrete.text;

    // Turns kg/m3 into kN/m3 with 10 kN per tonne: 2500 becomes 25.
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

    // The lifting rings against the weight, as the result list shows them, also for a wall that
    // cannot be checked further (a weight not given is the concrete's).
    liftPart = liftPartCheck(in.capacities, in.weightKg > 0.0f ? in.weightKg : V * settings.concreteDensity, settings);

    // Members that cannot be checked stop before any quantity is computed.
    const bool finite = std::isfinite(V) && std::isfinite(gamma) && std::isfinite(in.boltStartDistance) &&
                        std::isfinite(in.boltSpacing) && std::isfinite(in.boltEdgeDistanceA) &&
                        std::isfinite(in.boltEdgeDistanceB) &&
                        std::all_of(in.ringPoints.begin(), in.ringPoints.end(), finiteWallPoint) &&
                        std::all_of(in.boltOffsets.begin(), in.boltOffsets.end(), finiteWallPoint);
    // The negated comparisons reject NaN as well as zero and negative sizes. A positive gammaC is
    // also what allows the division by it in the cone check.
    if (!finite || !(A > 0.0f) || !(B > 0.0f) || !(T > 0.0f) || !(gammaC > 0.0f))
        return kLiftComputationError;
    const size_t nRings = in.ringPoints.size();
    if (nRings > 0 && (!in.hasRingProperty || in.capacities.empty()))
        return kLiftNoLiftingParts;
    const size_t nBolts = in.boltOffsets.size();
    if (nBolts > 0 && (in.boltsAcross < 1 || in.boltsUp < 1))
        return kLiftPartCountUnsupported;

    // A ring's capacity as checked, in N: the wall's own rated capacity of its rings. Without
    // rings there is nothing to lift by: no part, no capacity.
    const float pLift = liftPart.partCapacityKN * 1000.0f;
    // Fixed texts describe the part here, but count and capacity are set to 0. The ring verdict
    // still comes from liftPart further down.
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
        // A shorter name keeps the example text of the record.
        if (in.ringName.size() >= 2)
            lift_type_standard = in.ringName;
        // Radius in metres to diameter in millimetres: 0.007 gives 14.
        lift_diameter = liftRound(in.firstRingRadius * 2000.0f);
        lift_intensity = steelGradeNameOf(in.ringSteelGrade);
        lift_design_carry_capacity = liftTruncate(pLift);
        lift_number = int32_t(nRings);

        // The box around all ring points shows which way the rings are spread; its longest side
        // becomes the distance B2.
        VORN::Vector3 lo = in.ringPoints.front(), hi = lo;
        for (const VORN::Vector3& p : in.ringPoints) {
            lo.makeFloor(p);
            hi.makeCeil(p);
        }
        const float dx = hi.x - lo.x, dy = hi.y - lo.y, dz = hi.z - lo.z;
        float B1 = std::round(in.liftEdgeDistanceA * 1000.0f);
        float B3 = std::round(in.liftEdgeDistanceB * 1000.0f);
        float B2 = 1320.0f;
        // Sets B2 from the spread and, when positions are given by ratio, replaces both edge
        // distances by shares of the member's size in that direction: 2.2 m at 0.15 gives 330 mm.
        auto along = [&](float extent, float memberLength) {
            B2 = std::round(std::fabs(extent * 1000.0f));
            if (in.liftPositionByRatio) {
                B1 = std::round(memberLength * in.liftEdgeRatioA * 1000.0f);
                B3 = std::round(memberLength * in.liftEdgeRatioB * 1000.0f);
            }
        };
        // Equal spreads in x and y count as y. A single ring has no spread, matches no branch and
        // keeps B2 at 1320 and the edge distances as entered.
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

    // These stand in for a wall without bolts, and the bending, pull-out and cone checks below
    // then run on them.
    float hef = 115.0f, pBolt = 60.0f, H1 = 600.0f, H2 = 1780.0f, H3 = 600.0f, sx = 2200.0f;
    if (nBolts > 0) {
        lift_type_2 = "吊钉";
        const float db = std::round(in.firstBoltRadius * 2000.0f);
        lift_diameter_knockout = liftTruncate(db);
        // The bolt has no catalogue row of its own: the row nearest to its diameter supplies
        // embedment depth, rated load and name.
        const int row = nearestLiftPinRow(db);
        hef = LiftingPinTable[size_t(row)].heightTotal * 1000.0f;
        Effectively_buried_deep = liftTruncate(hef);
        // The factor 10 brings the rated load to kN, the unit of the bolt load u it is compared
        // with.
        pBolt = LiftingPinTable[size_t(row)].ratedLoad * 10.0f;
        bearing_capacity_nsa2 = pBolt;
        lift_type_standard_2 = LiftingPinNames[size_t(row)].asUTF8();
        H1 = std::round(in.boltStartDistance * 1000.0f);
        H2 = std::round(in.boltSpacing * 1000.0f);
        // What remains of the height above the top row: 2980 - 600 - 1 * 1780 = 600 for two rows.
        H3 = std::fabs(B - H1 - float(in.boltsUp - 1) * H2);
        // Searches all bolt pairs for the smallest spacing across the wall. Pairs lying mainly
        // along y or z are skipped, as are coinciding bolts. Starting from the wall width means a
        // single column gets that width, and the result is capped at 2200 mm.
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
        sx = nearest * 1000.0f < 2200.0f ? nearest * 1000.0f : 2200.0f;
        arrange_H1 = liftTruncate(H1);
        arrange_H2 = liftTruncate(H2);
        arrange_H3 = liftTruncate(H3);
    }
    // Bolt rows at one height leave no span to bend: the row spacing check below names it.
    if (H2 == 0.0f)
        return kLiftDemouldEdgeSumTooLarge;

    const float G = gamma * V;
    // F1 is 1.2 times the weight plus 1.5 kN per square metre of wall face, F2 is 1.5 times the
    // weight, and the larger one governs. At 25 kN/m3 a solid wall 0.2 m thick weighs 5 kN/m2 and
    // both give 7.5 kN/m2; a thinner wall is governed by F1, a thicker one by F2.
    const float F1 = float(1.2 * double(G) + 1.5 * double(Bm) * double(Am));
    const float F2 = float(1.5 * double(G));
    const float Fmax = F1 >= F2 ? F1 : F2;
    wall_weight_1 = LiftText::of("{3}*{3}={3}", V, gamma, G);
    Demodal_load_1 = LiftText::of("1.2*{3}+1.5*{3}={3}", G, Bm * A / 1000.0f, F1);
    Demodal_load_2 = LiftText::of("{3}*1.5={3}", G, F2);
    lifting_load = Demodal_load_2;
    max_load = liftFixedText(Fmax, 3);

    const float q = (1.0f / (Am * Bm)) * Fmax;
    // The wall is taken as a strip 1 m wide over the height, with the bolt rows as supports: H1
    // and H3 are the end lengths, H2 the span between.
    const LiftSpanMoments m = liftSpanMoments(q, H1 / 1000.0f, H2 / 1000.0f, H3 / 1000.0f, false);
    // Section modulus of the 1 m strip, t * t / 6: 0.2 m gives 0.00667 m3. Dividing a moment of 10
    // kNm by it and by 1000 gives 1.5 N/mm2.
    const float W = (T / 1000.0f) * (T / 1000.0f) / 6.0f;
    const float sigma = m.max / W / 1000.0f;
    L1_span_length = liftFixedText(H1, 1);
    L2_span_length = liftFixedText(H2, 1);
    L3_span_length = liftFixedText(H3, 1);
    line_load = liftFixedText(q, 3);
    bending_moment = liftFixedText(m.mid, 3);
    bending_moment_seat = liftFixedText(m.seat, 3);
    bending_moment_max = liftFixedText(m.max, 3);
    Resistance_moment_w = liftFixedText(W, 3);
    tensile_stress_w = liftFixedText(sigma, 3);

    const double f = 0.75 * double(concrete.ftk);
    Demodal_check_lose = liftFixedText(f, 3);
    // Compared on the unrounded numbers. A stress equal to the limit passes, whereas equality
    // fails the pull-out and cone checks.
    const bool cracks = double(sigma) > f;
    Compare_with_standard = cracks ? ">" : "<";
    pass_through_1 = liftVerdictText(!cracks);

    // Slope factor of the lifting force: 1 at 0 degrees, 2 at 60.
    const float k = std::fabs(1.0f / std::cos(theta * std::numbers::pi_v<float> / 180.0f));
    // Each bolt takes an equal share: 32.78 kN on four bolts at 0 degrees is 8.195 kN. The minimum
    // of 1 avoids dividing by zero when there are no bolts.
    const float u = k * G / float(std::max<size_t>(nBolts, 1));
    reciprocal_z = liftFixedText(k, 3);
    lift_load_fd = liftFixedText(u, 3);
    check_pull_out = liftFixedText(pBolt, 3);
    const bool boltHolds = pBolt > u;
    Compare_with_fd = boltHolds ? ">" : "<";
    pass_through_2 = liftVerdictText(boltHolds);

    // Stops before the cone calculation, which needs real spacings; the stress and pull-out
    // verdicts are already written by then.
    if (H2 < 0.0f || sx < 5.0f)
        return kLiftDemouldEdgeSumTooLarge;

    // Geometry goes in as millimetres: c1 and c2 are the side edges, c3 and c4 the ends below and
    // above the bolt rows. The call fills the factors, areas and resistances read below, so all
    // inputs must be set before it.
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
    cone.count1 = nBolts > 0 ? in.boltsAcross : 2;
    cone.count2 = nBolts > 0 ? in.boltsUp : 2;
    anchorGroupConeCapacity(cone);

    const float sMin = H2 <= sx ? H2 : sx;
    lift_length_S = liftFixedText(sMin, 3);
    Effectively_buried_deep_x3 = liftFixedText(3.0f * hef, 1);
    // The smaller of the two spacings decides: with a depth of 115 the limit is 345 mm, so 1400
    // needs no reduction.
    const bool spaced = sMin > 3.0f * hef;
    Compare_with_3hef2 = spaced ? ">" : "<";
    whether_need = spaced ? LiftText("不需要") : LiftText("需要");
    Effectively_buried_deep_x3chu2 = liftFixedText(1.5f * hef, 1);
    lift_edge_D2_min = liftFixedText(cone.c1, 1);
    Compare_with_3chu2hef2 = 1.5f * hef > cone.c1 ? ">" : "<";
    mark1 = liftFixedText(cone.psi_s, 2);
    // mark2 and the sign show this value as it stands, 115 / 200 + 0.5 = 1.075, while compare_ren
    // shows the factor the cone calculation used.
    const double reRaw = double(hef / 200.0f) + 0.5;
    mark2 = liftFixedText(reRaw, 2);
    Compare_with_one = reRaw >= 1.0 ? LiftText(">=") : LiftText("<");
    compare_ren = liftFixedText(cone.psi_re, 2);
    mark3 = liftFixedText(cone.psi_ec, 2);
    vertebral_area_NC = liftFixedText(cone.A_c, 1);
    vertebral_area_NC0 = liftFixedText(cone.A_c0, 1);
    norkc = liftFixedText(cone.N0_Rkc / 1000.0f, 3);
    nrkc = LiftText::of("{3}*{3}*{3}*{3}*{3}={3}", cone.N0_Rkc / 1000.0f, cone.A_c / cone.A_c0, cone.psi_s, cone.psi_re, cone.psi_ec, cone.N_Rkc / 1000.0f);
    // From N to kN, and reduced by the safety factor of the concrete.
    const float nRd = cone.N_Rkc / gammaC / 1000.0f;
    ratio_nrkc_concrete_damage_safe = liftFixedText(nRd, 3);
    // The printed multiplier matches the one applied to u in Fg; for a factor of 1 the text is
    // left out.
    if (cone.g > 1)
        FD_MultiRatio = LiftText::of("*{i} ", cone.g);
    const float Fg = float(cone.g) * u;
    lift_load_fd_N = liftFixedText(Fg, 3);
    const bool coneHolds = nRd > Fg;
    Compare_with_fd_N = coneHolds ? ">" : "<";
    pass_through_3 = liftVerdictText(coneHolds);

    // The report reads "f_l <sign> P", so the sign is "<" when the ring holds.
    // The rings carry the safety ratio times the wall's weight, shared by the rings that carry.
    const float P = pLift / 1000.0f;
    lift_load_fd_2 = liftFixedText(liftPart.partLoadKN, 3);
    max_lift_power = liftFixedSpacedText(P, 3);
    Compare_with_fd2 = liftPart.holds ? "<" : ">";
    pass_through_4 = liftVerdictText(liftPart.holds);

    // These copies repeat the results elsewhere in the report, so they must come after the last
    // verdict and value is set.
    pass_through_5 = pass_through_1;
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

    // The first failure in this order gives the code; later ones show only in their texts and in
    // failedVerdicts.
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

// Reads the verdict texts, so it describes the wall only once compute has run through to its
// verdict returns; before that the texts may still be example values.
std::vector<int32_t> liftverify_wall::failedVerdicts() const
{
    return liftFourVerdictFailures(pass_through_1, pass_through_2, pass_through_3, pass_through_4);
}

}  // namespace zel
