// What drawings, checks, exports and commands ask a flight: seat lengths, shifts, key holes,
// lifting points, railing holes, end-block boxes and the identity record. Everything is read
// from the stored (edge-side) profile in the flight's frame.
#include <algorithm>
#include <cmath>

#include "catalogue/ComponentNumbering.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "layout/HiddenLineMesh.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "stair/Stair.h"
#include "stair/subStairSetting.h"
#include "stair/subStairStair.h"

namespace zel {

using VORN::Vector2;
using VORN::Vector3;

namespace {

// A non-null result guarantees vertices 0 to 5, so callers may index those without a further
// check. Anything beyond needs its own size test, as getTopBlockBox does for vertices 6 and 7.
const SingleLine::VertexList* profileVertices(const MultiLine* profile)
{
    if (!profile || profile->lines.empty() || profile->lines[0].vertices.size() < 6)
        return nullptr;
    return &profile->lines[0].vertices;
}

// Millimetres offset to stay positive in 16 bits; halves away from zero.
uint32_t mm(double value)
{
    // Input is in metres: 1.25 becomes 1250 + 32000 = 33250 and -0.5 becomes 31500. Nothing is
    // clamped, so the 16-bit range holds only from -32.000 to 33.535 m, and a lower value wraps
    // round in the unsigned cast.
    return uint32_t(int64_t(std::llround(value * 1000.0)) + 32000);
}

}  // namespace

// ---- Seats and shifts ---------------------------------------------------------------------------

namespace {

struct Seats {
    float bottom = 0, top = 0;  // the shorter undersides of the two sides
};

// Leaves out untouched when it returns false. A true result also proves that the profile passed
// profileVertices, which canMoveNearerEnd relies on.
bool shorterSeats(const subStairStair& f, Seats& out)
{
    const auto* v = profileVertices(f.profile.get());
    if (!f.getStair() || !v)
        return false;
    const float bottom = (*v)[2].x - (*v)[1].x, top = (*v)[4].x - (*v)[3].x;
    // The profile gives the edge side, so the shaft side is shorter by the offset difference only
    // when its offset is smaller. With an edge seat of 0.20, an edge offset of 0.05 and a shaft
    // offset of 0.02, the result is 0.20 - 0.03 = 0.17.
    out.bottom = f.bottomOffsetShaft < f.bottomOffsetEdge ? bottom - (f.bottomOffsetEdge - f.bottomOffsetShaft) : bottom;
    out.top = f.topOffsetShaft < f.topOffsetEdge ? top - (f.topOffsetEdge - f.topOffsetShaft) : top;
    return true;
}

}  // namespace

bool subStairStair::canShiftSteps(float x) const
{
    Seats seats;
    if (!shorterSeats(*this, seats))
        return false;
    if (x > 0 && seats.top - x < 0.1f)
        return false;
    if (x < 0 && seats.bottom + x < 0.1f)
        return false;
    return true;
}

// Measures the shorter of the two sides. stepShift is added here and subtracted in
// getTopPlatformLength, so shifting the steps trades length between the platforms and leaves their
// sum alone.
float subStairStair::getBottomPlatformLength() const
{
    const stairSetting* s = getStairSetting();
    if (!s)
        return 0;
    return std::min(s->bottomPlatformLength + bottomOffsetShaft, s->bottomPlatformLength + bottomOffsetEdge) +
           stepShift;
}

float subStairStair::getTopPlatformLength() const
{
    const stairSetting* s = getStairSetting();
    if (!s)
        return 0;
    return std::min(s->topPlatformLength + topOffsetShaft, s->topPlatformLength + topOffsetEdge) - stepShift;
}

namespace {

// With step chamfers on and a non-zero lower radius, the foot is read from the last vertex but
// one; otherwise, or without an active setting, from the last.
float riserFootX(const subStairStair& f, const SingleLine::VertexList& v)
{
    const std::shared_ptr<subStairSetting> s = f.getActiveSetting();
    const bool fillet = s && s->mSetChamfer && s->mEditBoxStepChamferDown_R != 0;
    return fillet ? v[v.size() - 2].x : v.back().x;
}

}  // namespace

// Returns 1 to bring the first riser to the point, 2 to bring the last riser there, and 0 when
// neither shift is allowed or data is missing. The caller gets the choice only; no shift is
// applied here.
int subStairStair::pickRiserToAlign(const Vector3& point) const
{
    const auto* v = profileVertices(profile.get());
    const stairSetting* s = getStairSetting();
    const StepCompList* groups = s ? s->flightSteps(flightIndex) : nullptr;
    if (!v || !groups || groups->empty())
        return 0;
    const float a = point.x - riserFootX(*this, *v);
    float sum = 0;
    for (const StepComp& g : *groups)
        sum += float(g.count) * g.width;
    // The first and last risers lie one tread less apart than the number of steps: one group of 10
    // steps at 0.26 gives 2.60 - 0.26 = 2.34.
    sum -= groups->front().width;
    // Both a and a - sum are candidate shifts, and the smaller is tried first with the other as
    // fallback. For sum = 2.34 and a = 2.40, the last riser needs only 0.06, so 2 is preferred. On
    // a tie the first riser goes first.
    if (std::abs(a) > std::abs(a - sum))
        return canShiftSteps(a - sum) ? 2 : canShiftSteps(a) ? 1 : 0;
    return canShiftSteps(a) ? 1 : canShiftSteps(a - sum) ? 2 : 0;
}

bool subStairStair::canMoveNearerEnd(const Vector3& point) const
{
    Seats seats;
    if (!shorterSeats(*this, seats))
        return false;
    // The dereference needs no null test because shorterSeats has just succeeded on the same
    // profile.
    const auto& v = *profileVertices(profile.get());
    const float a = point.x;
    // Moving the top end outwards lengthens its seat, while moving the bottom end in the same +x
    // direction shortens its seat, hence the opposite signs. A point midway between the ends
    // counts as the bottom end.
    if (std::abs(a - v[0].x) > std::abs(a - v[5].x))
        return seats.top + (a - v[5].x) >= 0.1f;
    return seats.bottom - (a - v[0].x) >= 0.1f;
}

// ---- Positions -------------------------------------------------------------------------------------

std::vector<Vector3> subStairStair::getKeyHolePositions(bool unmirrored) const
{
    const auto* v = profileVertices(profile.get());
    const stairSetting* st = getStairSetting();
    const std::shared_ptr<subStairSetting> s = getActiveSetting();
    if (!v || !st || !s)
        return {};
    const float e = s->mEditBoxKeyHoleSpace_endpoint, w = flightWidth();
    // The order matters to the loops below: entries 0 and 1 are the bottom end, 2 and 3 the top
    // end, each pair with the edge side before the shaft side.
    std::vector<Vector3> out{{(*v)[0].x + e, (*v)[0].y, s->mEditBoxKeyHoleSpace_edge},
                             {(*v)[0].x + e, (*v)[0].y, w - s->mEditBoxKeyHoleSpace_shaft},
                             {(*v)[5].x - e, (*v)[5].y, s->mEditBoxKeyHoleSpace_edge},
                             {(*v)[5].x - e, (*v)[5].y, w - s->mEditBoxKeyHoleSpace_shaft}};
    // The stored profile has square ends, so a hole follows the slanted end only when the two side
    // offsets differ by more than 0.1 mm.
    if (std::abs(bottomOffsetEdge - bottomOffsetShaft) > 1e-4f)
        for (int k : {0, 1})
            out[size_t(k)].x += bottomEndSkewAt(out[size_t(k)].z);
    if (std::abs(topOffsetEdge - topOffsetShaft) > 1e-4f)
        for (int k : {2, 3})
            out[size_t(k)].x += topEndSkewAt(out[size_t(k)].z);
    // Mirroring must come last, because the skew functions above are given z measured from the
    // edge in the unmirrored flight.
    if (!unmirrored && st->flipStartFlight)
        for (Vector3& p : out)
            p.z = -p.z;
    return out;
}

// Both outputs stay as the caller passed them when the profile or stair is missing, so initialise
// them first. The box is unmirrored, with z from 0 to the flight width.
void subStairStair::getBottomBlockBox(Vector3& lower, Vector3& upper) const
{
    const auto* v = profileVertices(profile.get());
    if (!v || !getStair())
        return;
    lower = Vector3((*v)[0].x, (*v)[1].y, 0);
    // The block ends at whichever comes first, the foot of the first riser or the point where the
    // sloping underside starts.
    upper = Vector3(std::min(riserFootX(*this, *v), (*v)[2].x), (*v)[0].y, flightWidth());
}

void subStairStair::getTopBlockBox(Vector3& lower, Vector3& upper) const
{
    // The top block reaches back to vertex 6 (7 with a two-point nosing).
    const auto* v = profileVertices(profile.get());
    // profileVertices vouches for six vertices only, and vertex 6 is read below.
    if (!v || v->size() < 7 || !getStair())
        return;
    const std::shared_ptr<subStairSetting> s = getActiveSetting();
    // Both chamfer dimensions must be non-zero for the nosing to count as two points; the size
    // test keeps vertex 7 in range.
    const bool twoPointNosing = s && s->mSetChamfer && s->mEditBoxStepChamferUpper_W != 0 &&
                                s->mEditBoxStepChamferUpper_H != 0 && v->size() > 7;
    lower = Vector3(twoPointNosing ? (*v)[7].x : (*v)[6].x, (*v)[4].y, 0);
    upper = Vector3((*v)[4].x, (*v)[5].y, flightWidth());
}

// Averages the edge and shaft sides, so that skewed ends give one start and one length for placing
// points by fraction of the run. Outputs are set only on success.
bool subStairStair::meanRun(double& bottom, double& run) const
{
    const auto* v = profileVertices(profile.get());
    if (!v || !getStair())
        return false;
    const double v0 = (*v)[0].x, v4 = (*v)[4].x;
    // The shaft side starts at v0 minus the offset difference. With v0 = 0, a shaft offset of 0.10
    // and an edge offset of 0, the two starts are 0 and -0.10 and the mean is -0.05.
    bottom = (v0 + (v0 - (double(bottomOffsetShaft) - bottomOffsetEdge))) / 2;
    run = ((double(topOffsetShaft) - topOffsetEdge) + 2 * v4) / 2 - bottom;
    return true;
}

int subStairStair::stepCount() const
{
    const stairSetting* s = getStairSetting();
    const StepCompList* groups = s ? s->flightSteps(flightIndex) : nullptr;
    int n = 0;
    // A negative group count adds nothing instead of cancelling steps of other groups.
    if (groups)
        for (const StepComp& g : *groups)
            n += std::max(0, g.count);
    return n;
}

subStairStair::StepPoint subStairStair::stepPoint(int s) const
{
    StepPoint p;
    const stairSetting* st = getStairSetting();
    if (!st)
        return p;
    const std::array<float, 4> q = st->stepPosition(flightIndex, s);
    // The setting knows nothing of the flight's own shift here, so it is added before the middle
    // is taken: 0.52 + 0.03 + 0.26 / 2 = 0.68.
    const double x = double(q[0]) + stepShift;
    p.middle = x + double(q[2]) / 2;
    p.y = q[1];
    p.going = q[2];
    p.riser = q[3];
    return p;
}

// The order of from and to sets the direction, and the direction sets the comparison: upwards it
// returns the first step at or beyond the threshold, downwards the first at or before it. With
// bottom 0, run 3.0 and treads of 0.26 starting at 0, searching up from 1 for 0.2 skips step 1
// (0.13) and returns step 2 (0.65 / 3.0 = 0.217). Returns -1 when none fits.
int subStairStair::findStep(int from, int to, double threshold) const
{
    double bottom = 0, run = 0;
    // A zero run would make the division below meaningless.
    if (!meanRun(bottom, run) || run == 0)
        return -1;
    const int step = from <= to ? 1 : -1;
    // Bounded by the flight's own steps: a short run never passes the threshold.
    for (int s = from; step > 0 ? s <= to : s >= to; s += step) {
        const double relative = (stepPoint(s).middle - bottom) / run;
        if (step > 0 ? relative >= threshold : relative <= threshold)
            return s;
    }
    return -1;
}

// Gives four records of x, y, z, going and riser: the lower step at both sides, then the upper
// step. The result is empty for a run of 0.2 m or less, or when either step is not found.
std::vector<std::array<float, 5>> subStairStair::getLiftPointPositions(bool unmirrored) const
{
    double bottom = 0, run = 0;
    const std::shared_ptr<subStairSetting> s = getActiveSetting();
    if (!meanRun(bottom, run) || run <= 0.2 || !s)
        return {};
    const int n = stepCount();
    // The searches aim at 20 % and 80 % of the run. getSideLiftPointFrame and getStepHolePositions
    // repeat them with the same limits, so a change here has to be made there too.
    const int a = findStep(1, n - 1, 0.2);
    const int b = findStep(n - 3, 1, 0.8);
    if (a < 0 || b < 0)
        return {};
    const float w = flightWidth();
    const float z1 = s->mLiftPoint_EdgeSpace, z2 = w - s->mLiftPoint_EdgeSpace;
    const float sign = !unmirrored && getStairSetting()->flipStartFlight ? -1.0f : 1.0f;
    std::vector<std::array<float, 5>> out;
    for (int step : {a, b}) {
        const StepPoint p = stepPoint(step);
        for (float z : {z1, z2})
            out.push_back({float(p.middle), p.y, sign * z, p.going, p.riser});
    }
    return out;
}

// The four entries are the lower point, the upper point, the unit direction of the underside and
// its perpendicular. Entries that cannot be found stay zero, and on a short run all four do.
std::array<Vector2, 4> subStairStair::getSideLiftPointFrame() const
{
    std::array<Vector2, 4> out{Vector2::ZERO, Vector2::ZERO, Vector2::ZERO, Vector2::ZERO};
    double bottom = 0, run = 0;
    if (!meanRun(bottom, run) || run <= 0.2)
        return out;
    const auto& v = *profileVertices(profile.get());
    const Vector2 v2(v[2].x, v[2].y), v3(v[3].x, v[3].y);
    const Vector2 d = (v3 - v2).normalisedCopy();
    const float c = std::cos(float(M_PI / 2)), s = std::sin(float(M_PI / 2));
    // A quarter turn, giving (-d.y, d.x): a slope of (0.8, 0.6) yields (-0.6, 0.8), which points
    // up from the underside into the flight.
    const Vector2 p(d.x * c - d.y * s, d.x * s + d.y * c);
    // The reference line runs parallel to the underside, 0.08 m above it.
    const Vector2 origin = v2 + p * 0.08f;
    auto onReference = [&](int step) {
        const StepPoint q = stepPoint(step);
        const Vector2 top(float(q.middle), q.y);
        // A nearly vertical direction would make the division by d.x blow up, so the tread point
        // is used instead.
        if (std::abs(d.x) > 4e-5f) {
            // Finds the spot on the reference line directly below the tread middle. With v2 at the
            // origin and d = (0.8, 0.6), the line starts at (-0.048, 0.064); a tread middle at x =
            // 0.752 gives t = 1 and y = 0.664.
            const float t = (top.x - origin.x) / d.x;
            const Vector2 meet = origin + d * t;
            // A spot before the start of the line or above the tread is rejected in favour of the
            // tread point.
            if (t >= 0 && meet.y <= top.y)
                return meet;
        }
        return top;
    };
    const int n = stepCount();
    const int a = findStep(1, n - 1, 0.2);
    const int b = findStep(n - 3, 1, 0.8);
    if (a >= 0)
        out[0] = onReference(a);
    if (b >= 0)
        out[1] = onReference(b);
    out[2] = d;
    out[3] = p;
    return out;
}

std::vector<std::array<float, 4>> subStairStair::getStepHolePositions() const
{
    double bottom = 0, run = 0;
    const std::shared_ptr<subStairSetting> s = getActiveSetting();
    // This test comes before the arrangement type is looked at, so a run of 0.2 m or less gets no
    // holes in either arrangement.
    if (!meanRun(bottom, run) || run <= 0.2 || !s)
        return {};
    const int n = stepCount();
    auto record = [&](int step) {
        const StepPoint p = stepPoint(step);
        return std::array<float, 4>{float(p.middle), p.y, p.going, p.riser};
    };
    std::vector<std::array<float, 4>> out;
    if (s->mStepHoleArrangeType != 0) {
        if (n <= 0)
            return out;
        out.push_back(record(0));
        // A flight with one step would otherwise list that step twice.
        if (n - 1 != 0)
            out.push_back(record(n - 1));
        // The span counts the steps left free between holes, and the floor of 1 keeps the loop
        // advancing for a negative span. With 10 steps and a span of 2, k is 3 and the records are
        // steps 0, 9, 3 and 6, in that order.
        const int k = std::max(1, s->mStepHoleSpan + 1);
        for (int step = k; step < n - 1; step += k)
            out.push_back(record(step));
        return out;
    }
    // Arrangement 0 puts the holes on the steps next to those chosen for lifting: lift steps 2 and
    // 8 give holes on 1, 3, 7 and 9.
    const int lower = findStep(1, n - 1, 0.2);
    const int upper = findStep(n - 3, 1, 0.8);
    if (lower < 0 || upper < 0)
        return out;
    for (int step : {lower - 1, lower + 1, upper - 1, upper + 1})
        out.push_back(record(step));
    return out;
}

// ---- Identity ----------------------------------------------------------------------------------------

std::shared_ptr<IDData> subStairStair::getIdData() const
{
    IDData built;
    built.typeFlag = kTypeFlag;
    const stairSetting* st = getStairSetting();
    const auto* v = profileVertices(profile.get());
    const std::shared_ptr<subStairSetting> s = getActiveSetting();
    // Without a setting, profile or active sub-setting the lists stay empty, and the record still
    // carries its type flag.
    if (st && v && s) {
        const bool even = flightIndex % 2 == 0;
        const double v0 = (*v)[0].x, v4 = (*v)[4].x;
        // Entries carry no labels, so their position alone tells what they mean. Inserting or
        // reordering values changes the record of an unchanged flight.
        std::vector<uint32_t>& first = built.lists[0];
        // Mean of the edge and shaft lengths, the same value as run in meanRun. An edge length of
        // 3.00 with shaft differences of 0.10 at the top and 0.05 at the bottom gives a shaft
        // length of 3.15, a mean of 3.075 and an entry of 35075.
        first.push_back(mm(((v4 - v0) + ((double(topOffsetShaft) - topOffsetEdge) + v4 -
                                          (v0 - (double(bottomOffsetShaft) - bottomOffsetEdge)))) *
                           0.5));
        first.push_back(mm(flightWidth()));
        double rise = 0;
        if (const StepCompList* groups = st->flightSteps(flightIndex))
            for (const StepComp& g : *groups)
                rise += double(g.count) * g.height;
        first.push_back(mm(rise));
        // stepShift enters the two seats with opposite signs, so flights that differ only in their
        // shift still get different records.
        const double bottomSeat = double(st->bottomPlatformLength) + stepShift - bottomEndOffset;
        const double topSeat = double(st->topPlatformLength) - stepShift + topEndOffset;
        first.push_back(mm((even ? bottomOffsetEdge : topOffsetEdge) + bottomSeat));
        first.push_back(mm((even ? bottomOffsetShaft : topOffsetShaft) + bottomSeat));
        first.push_back(mm(s->mEditBoxPlatformDownThickness));
        first.push_back(mm((even ? topOffsetEdge : bottomOffsetEdge) + topSeat));
        first.push_back(mm((even ? topOffsetShaft : bottomOffsetShaft) + topSeat));
        first.push_back(mm(s->mEditBoxPlatformUperThickness));

        std::vector<uint32_t>& second = built.lists[1];
        second.push_back(uint32_t(sideExtensionFlags));
        second.push_back(settingLink == 0 ? 1 : 0);
        second.push_back(st->flipStartFlight ? 1 : 0);
        if (const StepCompList* groups = st->flightSteps(flightIndex))
            for (const StepComp& g : *groups) {
                second.push_back(mm(g.width));
                second.push_back(mm(g.height));
            }

        // What else makes a different product: railing holes and plates, key-hole form,
        // chamfers, grooves, side recesses and the grades, in a list of its own.
        std::vector<uint32_t>& extra = built.lists[2];
        for (bool b : {s->mIsCreateStepHole, s->mIsCreateStepHole_M3, s->mSetTopKeyHole, s->mSetBottomKeyHole,
                       s->mSeperateKeyHoleSetting, s->mSetChamfer, s->mSetSlip, s->mCreateLiftPoint_Side})
            extra.push_back(b ? 1 : 0);
        for (int32_t i : {s->mStepHoleArrangeType, s->mStepHoleSpan, s->mStepHole_M3Type, s->mKeyHoleType,
                          s->mKeyHoleType_2, s->mEditBoxNonSlipCount, s->mSideLiftPointType, st->concreteIntensity,
                          st->rebarIntensity})
            extra.push_back(uint32_t(i));
        for (float f : {s->mEditBoxStepHoleEdgeSpace, s->mEditBoxStepHoleRadius, s->mEditBoxStepHoleRadius2,
                        s->mEditBoxStepHoleDepth1, s->mEditBoxKeyHoleSpace_edge, s->mEditBoxKeyHoleSpace_shaft,
                        s->mEditBoxKeyHoleSpace_endpoint, s->mEditBoxKeyHoleRadius, s->mEditBoxKeyHoleRadius2,
                        s->mEditBoxKeyHoleDepth1, s->mEditBoxKeyHoleRadius_2, s->mEditBoxKeyHoleRadius2_2,
                        s->mEditBoxKeyHoleDepth1_2, s->mEditBoxStepChamferUpper_W, s->mEditBoxStepChamferUpper_H,
                        s->mEditBoxStepChamferDown_R, s->mEditBoxNonSlipSpace_endpoint, s->mEditBoxNonSlipSpace_each,
                        s->mEditBoxNonSlipWidth1, s->mEditBoxNonSlipWidth2, s->mEditBoxNonSlipdepth,
                        s->mNonSlipEdgeSpace, s->mNonSlipShaftSpace})
            extra.push_back(mm(f));

        // The fixed slot order makes the bar order repeatable. Lists 7, 8 and 9 run in parallel,
        // with one length, one diameter and three start coordinates per bar.
        for (int slot : {TPL, TPH, FTL, FTLT, FTH, KH, ER, LS, LSS}) {
            const RebarBatch* g = group(slot);
            if (!g)
                continue;
            for (const std::shared_ptr<RebarData>& bar : g->copyRebarList(false)) {
                const SingleLine* line = nullptr;
                for (const SingleLine& l : bar->shape.lines)
                    if (!l.vertices.empty()) {
                        line = &l;
                        break;
                    }
                // A bar without vertices has no start point, so it is skipped before anything is
                // pushed and the three lists stay in step.
                if (!line)
                    continue;
                double length = 0;
                // Each line is copied, so measuring it leaves the bar's own shape alone.
                for (SingleLine l : bar->shape.lines)
                    length += l.getLength();
                built.lists[7].push_back(mm(length));
                built.lists[8].push_back(mm(double(bar->radius) * 2));
                const SingleLine::Vertex& p = bar->shape.lines.front().vertices.empty()
                                                  ? line->vertices.front()
                                                  : bar->shape.lines.front().vertices.front();
                built.lists[9].push_back(mm(double(bar->offset.x) + p.x));
                built.lists[9].push_back(mm(double(bar->offset.y) + p.y));
                built.lists[9].push_back(mm(double(bar->offset.z) + p.z));
            }
        }
    }
    auto merged = std::make_shared<IDData>();
    mergeIDData(*merged, built, built);
    // Set again after the merge, so the returned record has the flag whatever the merge writes
    // there.
    merged->typeFlag = kTypeFlag;
    return merged;
}

// Sums length times circular section over the bars of all groups, in cubic metres. Without mesh
// positions and triangles it returns 0, even if there are bars.
float subStairStair::getSteelVolume() const
{
    if (!meshData || !meshData->positions || !meshData->triangles)
        return 0.0f;
    HiddenLineMesh solid;
    solid.setMesh(meshData->positions.get(), meshData->triangles.get());
    double volume = 0;
    for (const std::shared_ptr<RebarBatch>& g : groups) {
        if (!g)
            continue;
        for (const std::shared_ptr<RebarData>& bar : g->copyRebarList(true)) {
            MultiLine outside, inside;
            solid.splitLinesAtMesh(bar->getShape(), outside, inside);
            // Pieces on both sides of the mesh surface count, so steel projecting from the
            // concrete is included.
            for (MultiLine* pieces : {&outside, &inside})
                for (SingleLine& line : pieces->lines) {
                    // A line with no sweep radius of its own takes the bar's radius. A 2 m piece
                    // at 0.006 adds about 0.000226.
                    const double r = line.sweepRadius < 1e-4f ? bar->radius : line.sweepRadius;
                    volume += double(line.getLength()) * M_PI * r * r;
                }
        }
    }
    return float(volume);
}

}  // namespace zel
