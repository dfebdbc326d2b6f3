/*
 * Checks a beam's demoulding and lifting in two stages: gather copies what is needed into plain
 * values, and compute turns those into the record's texts, numbers and a result code. Within
 * compute the lifting bars are set against the weight first; then body size and bar positions give
 * loads, span moments and a concrete stress compared with its limit. Later steps read what earlier
 * ones set, so the order matters. An early return leaves the remaining fields as they were.
 */
#include "lifting/liftverify_beam.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "catalogue/RingRebarProperty.h"
#include "floor/ObjectNames.h"
#include "geometry/MoveableMesh.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

namespace zel {

BeamLiftInput liftverify_beam::gather(Beam2& beam)
{
    BeamLiftInput in;
    in.name = makeQualifiedName(beam, false);
    // The built mesh gives the size when there is one, otherwise the stored local bounds; only
    // half extents are read, so the box centre plays no part.
    const VORN::Aabb box = beam.bodyMesh ? beam.bodyMesh->getBounds() : beam.localBounds;
    in.halfX = box.m_halfSize.x;
    in.halfY = box.m_halfSize.y;
    in.halfZ = box.m_halfSize.z;
    in.volume = beam.getVolume();
    // Without a setting hasRingProperty stays false, which compute answers with
    // kLiftNoLiftingParts.
    if (beam.setting) {
        in.concreteGrade = beam.setting->mConcrete_Intensity;
        if (const std::shared_ptr<RingRebarProperty> ring = beam.ringProperty()) {
            in.hasRingProperty = true;
            in.ringType = ring->type;
            in.ringName = ring->name;
        }
    }
    if (beam.liftingRings) {
        for (const std::shared_ptr<RebarData>& bar : beam.liftingRings->copyRebarList(true)) {
            if (in.barX.empty())
                in.firstBarRadius = bar->radius;
            in.barX.push_back(bar->offset.x);
        }
    }
    in.capacities = beam.getLiftingCapacities();
    in.weightKg = beam.getWeight();
    return in;
}

int32_t liftverify_beam::verify(Beam2& beam)
{
    const BeamLiftInput in = gather(beam);
    const int32_t code = compute(in, LiftCheckSettings::current());
    if (liftConcreteOfGrade(in.concreteGrade).unset)
        noteUnsetLiftConcrete(in.name);
    return code;
}

int32_t liftverify_beam::compute(const BeamLiftInput& in, const LiftCheckSettings& settings)
{
    component_name = in.name;
    // Half extents in metres become whole millimetres: 1.51 gives 3020. Rounding before the
    // integer conversion keeps float noise from costing a millimetre.
    const float L = std::round(2.0f * in.halfX * 1000.0f);
    const float B = std::round(2.0f * in.halfZ * 1000.0f);
    const float H = std::round(2.0f * in.halfY * 1000.0f);
    length = liftTruncate(L);
    width = liftTruncate(B);
    height_total = liftTruncate(H);
    const float V = in.volume;
    Beam_volume = liftFixedText(V, 3);
    const LiftConcrete concrete = liftConcreteOfGrade(in.concreteGrade);
    concret_intensity = concrete.text;

    // Density in kg/m3 becomes kN/m3 with g taken as 10: 2500 gives 25.
    const float gamma = settings.concreteDensity / 100.0f;
    concret_density = gamma;
    powerRatio = settings.liftFactorB;
    extractRatio = settings.liftFactorC;
    vacuumRatio = settings.liftFactorD;
    concrete_damage_safe = settings.liftFactorE;
    concert_intensityPecent = settings.liftPercent;
    lift_safe = 4.0f;
    const float a = reduceLiftAngle(settings.liftAngle);
    verticalAnle = a;

    // The lifting bars against the weight, as the result list shows them, also for a beam that
    // cannot be checked further.
    liftPart = liftPartCheck(in.capacities, in.weightKg.value_or(V * settings.concreteDensity), settings);

    // Members that cannot be checked keep the example values from here on.
    const size_t n = in.barX.size();
    if (n == 0 || in.capacities.empty() || !in.hasRingProperty)
        return kLiftNoLiftingParts;
    // Two to four bars go on, so n - 1 below is at least 1.
    if (n == 1 || n >= 5)
        return kLiftPartCountUnsupported;
    std::vector<float> xs = in.barX;
    std::sort(xs.begin(), xs.end());
    const bool finiteInput = std::isfinite(V) && std::isfinite(gamma) && std::isfinite(in.capacities.front()) &&
                             std::all_of(xs.begin(), xs.end(), [](float x) { return std::isfinite(x); });
    // Written as !(x > 0) so that NaN is rejected too; the last test refuses bars that all share
    // one position, which would leave no span.
    if (!finiteInput || !(L > 0.0f) || !(B > 0.0f) || !(H > 0.0f) || !(xs.back() > xs.front()))
        return kLiftComputationError;

    // A bar's capacity as checked, in N.
    const float P = liftPart.partCapacityKN * 1000.0f;
    lift_type = in.ringType == 3 ? "吊钉" : "吊环";
    lift_type_standard = in.ringName;
    lift_diameter = liftRound(in.firstBarRadius * 2000.0f);
    lift_design_carry_capacity = liftTruncate(P);
    lift_number = int32_t(n);

    const float xf = xs.front(), xl = xs.back();
    // Offsets count from the beam's middle, hence the L / 2. With L = 3020 and bars at -0.91 and
    // 0.91 m, L2 is 1820 and L1 and L3 are 600. With three or four bars L2 is the mean gap.
    const float L2 = std::round((xl - xf) * 1000.0f / float(n - 1));
    const float L1 = std::round(xf * 1000.0f + L / 2.0f);
    const float L3 = std::round(L / 2.0f - xl * 1000.0f);

    const float Lm = L / 1000.0f, Bm = B / 1000.0f;
    const float G = gamma * V;
    beam_weight_1 = LiftText::of("{3}*{3}={3}", V, gamma, G);
    // With V = 0.2409 and gamma = 25, G is 6.0225 kN; a beam of 3.02 x 0.2 m gives Q1 = 7.227 +
    // 0.906 = 8.133 against Q2 = 9.034, so Q2 governs. Q1 wins only when the area in m2 exceeds
    // 0.2 G.
    const float Q1 = float(1.2 * double(G) + 1.5 * double(Lm) * double(Bm));
    Demodal_load_1 = LiftText::of("1.2*{3}+1.5*{2}*{2}={3}", G, Lm, Bm, Q1);
    const float Q2 = float(1.5 * double(G));
    Demodal_load_2 = LiftText::of("{3}*1.5={3}", G, Q2);
    lifting_load = Demodal_load_2;
    const float Qmax = std::max(Q1, Q2);
    max_load = liftFixedText(Qmax, 3);

    L1_span_length = liftFixedText(L1, 1);
    L2_span_length = liftFixedText(L2, 1);
    L3_span_length = liftFixedText(L3, 1);

    const float q = Qmax / Lm;
    const LiftSpanMoments moments = liftSpanMoments(q, L1 / 1000.0f, L2 / 1000.0f, L3 / 1000.0f, n == 3);
    line_load = liftFixedText(q, 3);
    bending_moment = liftFixedText(moments.mid, 3);
    bending_moment_seat = liftFixedText(moments.seat, 3);
    bending_moment_max = liftFixedText(moments.max, 3);

    const float W = (H / 1000.0f) * (H / 1000.0f) * (B / 1000.0f) / 6.0f;
    Resistance_moment_w = liftFixedText(W, 3);
    // kNm over m3 is kN/m2; the last division makes it N/mm2 for the comparison with ftk.
    const float sigma = moments.max / W / 1000.0f;
    tensile_stress_w = liftFixedText(sigma, 3);

    const double allowed = 0.75 * double(concrete.ftk);
    Demodal_check_lose = liftFixedText(allowed, 3);
    // A stress equal to the limit passes.
    const bool concreteFails = double(sigma) > allowed;
    Compare_with_standard = concreteFails ? ">" : "<";
    pass_through_1 = liftVerdictText(!concreteFails);

    // The bars carry the safety ratio times the beam's weight, shared by the bars that carry.
    reciprocal_z = liftFixedText(liftPart.reciprocalCos, 3);
    lift_load_fd = liftFixedText(liftPart.partLoadKN, 3);
    lift_load_fd_max_beam = liftFixedText(liftPart.partCapacityKN, 3);
    Compare_size = liftPart.holds ? ">" : "<";
    pass_through_2 = liftVerdictText(liftPart.holds);

    Demodal_check_loseDisplay = Demodal_check_lose;
    tensile_stress_wDisplay = tensile_stress_w;
    lift_load_fd_max_beamDisplay = lift_load_fd_max_beam;
    lift_load_fdDisplay = lift_load_fd;

    // When both verdicts fail the concrete code is returned; failedVerdicts lists both.
    if (pass_through_1 != kLiftSatisfied)
        return kLiftConcreteTension;
    if (pass_through_2 != kLiftSatisfied)
        return kLiftLiftingPartFailed;
    return kLiftPassed;
}

// Call it after a compute that reached the verdicts: it reads their texts, and the codes of the
// early returns never appear in it.
std::vector<int32_t> liftverify_beam::failedVerdicts() const
{
    std::vector<int32_t> failed;
    if (pass_through_1 != kLiftSatisfied)
        failed.push_back(kLiftConcreteTension);
    if (pass_through_2 != kLiftSatisfied)
        failed.push_back(kLiftLiftingPartFailed);
    return failed;
}

}  // namespace zel
