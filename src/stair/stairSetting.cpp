/*
 * Keeps a stair's measurements and its table of step groups in agreement, and derives the flights'
 * lengths, section outlines and step profiles from them. The table is stored in the reverse of the
 * flight index, and the groups inside an entry run from the top down, so the readers turn both
 * round. Several setters store a value first, ask allOutlinesHold() whether each flight still has
 * an outline, and restore the old state if not. The outline takes thicknesses from the owner's
 * flights when there is an owner, so the outcome can depend on more than this record.
 */
#include "stair/stairSetting.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <utility>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/PlaneClassification.h"
#include "stair/Stair.h"
#include "stair/subStairSetting.h"
#include "stair/subStairStair.h"

namespace zel {

using VORN::Vector2;
using VORN::Vector3;

namespace {

// The difference is taken in double precision. NaN is near nothing, not even itself.
bool settingValuesNear(float a, float b) { return std::abs(double(a) - double(b)) <= 1e-4; }

// Compares entry by entry and group by group. The division into groups counts: two groups of 5
// equal steps differ from one group of 10.
bool sameTables(const std::vector<StepCompList>& a, const std::vector<StepCompList>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size())
            return false;
        for (size_t k = 0; k < a[i].size(); ++k)
            if (!settingValuesNear(a[i][k].width, b[i][k].width) || !settingValuesNear(a[i][k].height, b[i][k].height) ||
                a[i][k].count != b[i][k].count)
                return false;
    }
    return true;
}

// Sums count times width over the groups, the top step's width included; callers that need the run
// without it subtract it themselves.
float runOf(const StepCompList& groups)
{
    float run = 0;
    for (const StepComp& g : groups)
        run += float(g.count) * g.width;
    return run;
}

float riseOf(const StepCompList& groups)
{
    float rise = 0;
    for (const StepComp& g : groups)
        rise += float(g.count) * g.height;
    return rise;
}

}  // namespace

stairSetting::stairSetting(stairSetting&& other) noexcept
{
    *this = std::move(other);
}

stairSetting& stairSetting::operator=(stairSetting&& other) noexcept
{
    if (this == &other)
        return *this;
    // The table is taken out before the copy assignment below, so that it copies an empty vector
    // instead of all the steps. The other object ends with an empty table and keeps its remaining
    // values.
    std::vector<StepCompList> taken = std::move(other.steps);
    other.steps.clear();
    *this = static_cast<const stairSetting&>(other);
    steps = std::move(taken);
    return *this;
}

// Adds to the geometry the start side, the cover and the reinforcement grade, so a change of these
// alone makes two records differ while geometryEquals() still answers true.
bool stairSetting::equals(const stairSetting& o) const
{
    return flipStartFlight == o.flipStartFlight && geometryEquals(o) && settingValuesNear(coverThickness, o.coverThickness) &&
           rebarIntensity == o.rebarIntensity;
}

// Floats match within 0.0001, except cutFlightSpan, which is compared by its bits so that the
// smallest change counts.
bool stairSetting::geometryEquals(const stairSetting& o) const
{
    return settingValuesNear(height, o.height) && settingValuesNear(length, o.length) && settingValuesNear(width, o.width) &&
           flightCount == o.flightCount && reservedInt == o.reservedInt && settingValuesNear(shaftWidth, o.shaftWidth) &&
           settingValuesNear(shaftOffset, o.shaftOffset) && settingValuesNear(shaftGap, o.shaftGap) &&
           settingValuesNear(bottomPlatformLength, o.bottomPlatformLength) && settingValuesNear(topPlatformLength, o.topPlatformLength) &&
           settingValuesNear(bottomPlatformLengthRevise, o.bottomPlatformLengthRevise) &&
           settingValuesNear(topPlatformLengthRevise, o.topPlatformLengthRevise) && settingValuesNear(flightStartOffset, o.flightStartOffset) &&
           settingValuesNear(stairGapX, o.stairGapX) && settingValuesNear(platformSeatGap, o.platformSeatGap) &&
           settingValuesNear(stairGapZ, o.stairGapZ) && concreteIntensity == o.concreteIntensity &&
           cutFlightNum == o.cutFlightNum && std::bit_cast<uint32_t>(cutFlightSpan) ==
                                                 std::bit_cast<uint32_t>(o.cutFlightSpan) &&
           sameTables(steps, o.steps);
}

// Gives each flight one group of equal steps. A height of 3.0 over 2 flights leaves 1.5 each: 10
// steps with a riser of 0.15. Custom groups are lost; only the step width of the first group
// survives.
void stairSetting::rebuildDefaultSteps()
{
    // Must be read before the table is cleared.
    const float going = !steps.empty() && !steps.front().empty() ? steps.front().front().width : 0.26f;
    steps.clear();
    const int n = flightCount;
    if (n <= 0)
        return;
    const float share = height / float(n);
    // At least one step: a flight lower than one 150 mm riser still gets a single step.
    const int32_t k = std::max<int32_t>(1, stepCountForHeight(share));
    const float riser = share / float(k);
    steps.assign(size_t(n), StepCompList{StepComp{going, riser, k}});
}

int32_t stairSetting::stepCountForHeight(float flightHeight)
{
    const double k = std::floor(double(flightHeight) / 0.15 + 1e-4);
    // Written as a negation so that NaN also ends here.
    if (!(k > 0))
        return 0;
    // Capped before the conversion, because a double too large for int32_t would make the cast
    // undefined.
    return k > double(kMaxFlightSteps) * 100 ? kMaxFlightSteps * 100 : int32_t(k);
}

// Like rebuildDefaultSteps(), but without the minimum of one step: a share too low for a riser
// gives a group with count 0 and riser 0. setFlightCount() rules that out before it calls this.
void stairSetting::resetFlights()
{
    const float going = !steps.empty() && !steps.front().empty() ? steps.front().front().width : 0.26f;
    steps.clear();
    if (flightCount <= 0)
        return;
    const float share = height / float(flightCount);
    const int32_t k = stepCountForHeight(share);
    const float riser = k > 0 ? share / float(k) : 0.0f;
    steps.assign(size_t(flightCount), StepCompList{StepComp{going, riser, k}});
}

bool stairSetting::setFlightCount(int32_t count)
{
    // Limited to 1..4 before the comparison, so asking for 7 when the stair has 4 flights counts
    // as no change.
    const int32_t limited = std::max<int32_t>(1, std::min<int32_t>(count, 4));
    if (limited == flightCount)
        return false;
    // Each flight needs at least one step: a height of 0.4 over 4 flights leaves 0.1 each, no
    // riser fits, and the count is refused with the record untouched.
    if (stepCountForHeight(height / float(limited)) < 1)
        return false;
    flightCount = limited;
    resetFlights();
    return true;
}

// In a table of 3 entries flight 0 reads entry 2 and flight 2 reads entry 0. The pointer goes into
// steps, so it is invalid once the table is changed; null means no such flight.
const StepCompList* stairSetting::flightSteps(int i) const
{
    if (i < 0 || size_t(i) >= steps.size())
        return nullptr;
    return &steps[steps.size() - 1 - size_t(i)];
}

// Builds the section without its steps, x along the run and y upwards, as six points from the
// origin round the underside to the upper landing's top edge. b and c are the lower and upper
// landing thicknesses, f that of the sloping slab. An empty result means the underside does not
// meet both landings, and the setters treat that as a refusal.
std::vector<Vector2> stairSetting::sectionOutline(int i, bool asBuilt, float b, float c, float f) const
{
    const StepCompList* groups = flightSteps(i);
    if (!groups || groups->empty())
        return {};
    float g = bottomPlatformLength;
    // Only negative revisions shorten the landing, and only when asBuilt is false: 0.4 with -0.1
    // starts the steps at 0.3.
    if (bottomPlatformLengthRevise < 0 && !asBuilt)
        g += bottomPlatformLengthRevise;
    const float m = g + runOf(*groups);
    const float R = riseOf(*groups);
    const float o = groups->front().width, t = groups->front().height;
    float u = topPlatformLength;
    if (topPlatformLengthRevise < 0 && !asBuilt)
        u += topPlatformLengthRevise;
    // The top step has no tread of its own, its width is part of the landing. Landings of 0.4 and
    // 10 steps of 0.26 give m = 3.0 and u = 0.4 + 3.0 - 0.26 = 3.14.
    u += m - o;
    // Direction from the foot of the first riser to the foot of the last. The normal n points
    // below the slope and is f long.
    const Vector2 s = Vector2(m - o - g, R - t).normalisedCopy();
    const Vector2 n = Vector2(s.y, -s.x).normalisedCopy() * f;
    // The underside is extended by 100 at both ends, so that the horizontal rays from the two
    // landings can reach it beyond the flight.
    const Vector2 p1(g + n.x - 100 * s.x, n.y - 100 * s.y);
    const Vector2 p2(m - o + n.x + 100 * s.x, R - t + n.y + 100 * s.y);
    const RayHit2D low = rayHitSegment2D(Vector2(0, -b), Vector2(1, 0), p1, p2, kRayTolerance);
    if (low.kind != 1)
        return {};
    const RayHit2D high = rayHitSegment2D(Vector2(u, R - c), Vector2(-1, 0), p1, p2, kRayTolerance);
    if (high.kind != 1)
        return {};
    // With the sizes above, risers of 0.15, landings of 0.18 and a slab of 0.12, the lower bend
    // lies near x = 0.328 and the upper one near 2.928.
    return {Vector2(0, 0), Vector2(0, -b), Vector2(low.t, -b), Vector2(u - high.t, R - c), Vector2(u, R - c),
            Vector2(u, R)};
}

std::vector<Vector2> stairSetting::buildFlightOutline(int i, bool asBuilt) const
{
    // Thicknesses used without an owner, or when none of its flights with this index has an active
    // setting.
    float b = 0.18f, c = 0.18f, f = 0.12f;
    if (owner) {
        // Child order is the reverse of the collector's.
        std::vector<subStairStair*> flights = owner->collectFlights(false);
        std::reverse(flights.begin(), flights.end());
        bool seatsTaken = false;
        for (subStairStair* flight : flights) {
            if (flight->flightIndex != i)
                continue;
            const std::shared_ptr<subStairSetting> s = flight->getActiveSetting();
            if (!s)
                continue;
            // When several children share the index, the landing thicknesses come from the first
            // of them, while the slab thickness below is taken again from each and ends with the
            // last.
            if (!seatsTaken) {
                b = s->mEditBoxPlatformDownThickness;
                c = s->mEditBoxPlatformUperThickness;
                seatsTaken = true;
            }
            if (flights.size() >= size_t(i) + 1)
                f = s->mEditBoxStairThickness;
        }
    }
    return sectionOutline(i, asBuilt, b, c, f);
}

// Joins the outline and the steps into one closed contour: the outline ends at the upper landing's
// top edge, the steps follow from the top down, and the last point leads back to the origin.
// Without a flight setting, a default one supplies the chamfers.
std::vector<Vector3> stairSetting::buildFlightProfile(int i, bool simpleSteps, const subStairSetting* flight) const
{
    const StepCompList* groups = flightSteps(i);
    if (!groups || groups->empty())
        return {};
    const std::vector<Vector2> outline = buildFlightOutline(i, true);
    if (outline.empty())
        return {};
    const subStairSetting defaults;
    const subStairSetting& fs = flight ? *flight : defaults;
    float dR = 0, cW = 0, cH = 0;
    if (fs.mSetChamfer) {
        dR = fs.mEditBoxStepChamferDown_R;
        cW = fs.mEditBoxStepChamferUpper_W;
        cH = fs.mEditBoxStepChamferUpper_H;
    }
    std::vector<Vector3> out;
    // Sized for up to four points per step of the first group; further groups simply let the
    // vector grow.
    out.reserve(outline.size() + 4 * size_t(std::max(0, groups->front().count)) + 8);
    for (const Vector2& p : outline)
        out.emplace_back(p.x, p.y, 0.0f);
    std::vector<Vector3> stepPoints;
    float x = bottomPlatformLength, y = 0;
    // Backwards, because the lowest group is stored last. With a landing of 0.4 the first step
    // gives (0.4, 0) and (0.4, 0.15), the second (0.66, 0.15) and (0.66, 0.30).
    for (auto g = groups->rbegin(); g != groups->rend(); ++g) {
        for (int32_t k = 0; k < g->count; ++k) {
            if (dR == 0 || simpleSteps) {
                stepPoints.emplace_back(x, y, 0.0f);
            } else {
                stepPoints.emplace_back(x - dR, y, -dR);
                stepPoints.emplace_back(x, y + dR, 0.0f);
            }
            y += g->height;
            // The upper chamfer needs both its width and its height; with either at zero the edge
            // stays a single sharp point.
            if (cW == 0 || cH == 0 || simpleSteps) {
                stepPoints.emplace_back(x, y, 0.0f);
            } else {
                stepPoints.emplace_back(x, y - cH, 0.0f);
                stepPoints.emplace_back(x + cW, y, 0.0f);
            }
            x += g->width;
        }
    }
    // Collected from the bottom up, so they are reversed to continue from where the outline ends.
    out.insert(out.end(), stepPoints.rbegin(), stepPoints.rend());
    return out;
}

// Returns the front edge of step s, counted from 0 at the bottom, as x and top height, followed by
// its width and riser. A landing of 0.4 and steps of 0.26 by 0.15 give {0.92, 0.45, 0.26, 0.15}
// for s = 2.
std::array<float, 4> stairSetting::stepPosition(int i, int s) const
{
    const StepCompList* groups = flightSteps(i);
    if (!groups)
        return {0, 0, 0, 0};
    float x = bottomPlatformLength, y = 0;
    int64_t counted = 0;
    for (auto g = groups->rbegin(); g != groups->rend(); ++g) {
        // The >= leaves a step that falls on the border of two groups with the lower one.
        if (counted + g->count >= s) {
            const float k = float(s - counted);
            x += k * g->width;
            y += k * g->height;
            return {x, y + g->height, g->width, g->height};
        }
        x += float(g->count) * g->width;
        y += float(g->count) * g->height;
        counted += g->count;
    }
    // Past the last step: the end of the run, with zero sizes.
    return {x, y, 0, 0};
}

float stairSetting::flightLength(int i, bool withoutRevise) const
{
    const StepCompList* groups = flightSteps(i);
    if (!groups)
        return 0;
    const float top = groups->empty() ? 0.0f : groups->front().width;
    float l = bottomPlatformLength + (runOf(*groups) - top) + topPlatformLength;
    if (!withoutRevise) {
        if (topPlatformLengthRevise > 0)
            l += topPlatformLengthRevise;
        if (bottomPlatformLengthRevise > 0)
            l += bottomPlatformLengthRevise;
    }
    return l;
}

// Zero for an empty table. The panel's rule for the stair length builds its lower limit on this.
float stairSetting::maxFlightLength(bool withoutRevise) const
{
    float best = 0;
    for (int i = 0; i < int(steps.size()); ++i)
        best = std::max(best, flightLength(i, withoutRevise));
    return best;
}

// The highest index with a positive length, or 0 when there is none.
int32_t stairSetting::topFlightIndex() const
{
    int32_t top = 0;
    for (int i = 0; i < int(steps.size()); ++i)
        if (flightLength(i, false) > 0)
            top = i;
    return top;
}

// Must run after the new values are stored, since it rebuilds the outlines from the record. With
// an empty table no groups are found, so the answer is false.
bool stairSetting::allOutlinesHold() const
{
    if (steps.empty())
        return !buildFlightOutline(topFlightIndex(), false).empty();
    for (int i = 0; i < int(steps.size()); ++i)
        if (buildFlightOutline(i, false).empty())
            return false;
    return true;
}

bool stairSetting::setTotalHeight(float h)
{
    const double v = h;
    if (v <= 0 || v > 10.0001 || settingValuesNear(h, height))
        return false;
    const float oldHeight = height;
    // The rebuild replaces the whole table, so height and table have to be saved and restored
    // together.
    std::vector<StepCompList> oldSteps = steps;
    height = h;
    rebuildDefaultSteps();
    if (!allOutlinesHold()) {
        height = oldHeight;
        steps = std::move(oldSteps);
        return false;
    }
    return true;
}

// Replaces the table and derives the height from it. The limits apply to the sum over all entries:
// two entries of 10 steps of 0.26 by 0.15 give a rise of 3.0 and a run of 5.2.
bool stairSetting::setSteps(const std::vector<StepCompList>& table)
{
    if (table.empty() || table.front().empty() || sameTables(table, steps))
        return false;
    double rise = 0, run = 0;
    for (const StepCompList& entry : table)
        for (const StepComp& g : entry) {
            rise += double(g.count) * double(g.height);
            run += double(g.count) * double(g.width);
        }
    if (rise <= 0 || rise > 8.0001 || run <= 0 || run > 16.0001)
        return false;
    std::vector<StepCompList> oldSteps = std::move(steps);
    steps = table;
    if (!allOutlinesHold()) {
        steps = std::move(oldSteps);
        return false;
    }
    // Can wait until the check has passed, because the outlines take their rise from the steps and
    // not from height.
    height = float(rise);
    return true;
}

namespace {

// Stores the value, keeps the record only when every outline can still be built.
template <class Check>
bool validatedStore(stairSetting& s, float& field, float x, Check&& holds)
{
    // The check reads the field through the record, so the new value has to be in place before it
    // runs.
    const float old = field;
    field = x;
    if (!holds()) {
        field = old;
        return false;
    }
    return true;
}

}  // namespace

bool stairSetting::setTopPlatformLength(float x)
{
    const double v = x;
    if (v <= 0.1999 || v >= 2.0001 || settingValuesNear(x, topPlatformLength))
        return false;
    return validatedStore(*this, topPlatformLength, x, [this] { return allOutlinesHold(); });
}

bool stairSetting::setBottomPlatformLength(float x)
{
    const double v = x;
    if (!(v > 0.1999 && v < 2.0001) || settingValuesNear(x, bottomPlatformLength))
        return false;
    bottomPlatformLength = x;
    return true;
}

// A positive value leaves the outline as it is and lengthens flightLength(); a negative one
// shortens the landing in the outline, and that is where the check can fail.
bool stairSetting::setBottomPlatformLengthRevise(float x)
{
    if (std::abs(double(x)) >= 1.5001 || settingValuesNear(x, bottomPlatformLengthRevise))
        return false;
    return validatedStore(*this, bottomPlatformLengthRevise, x, [this] { return allOutlinesHold(); });
}

bool stairSetting::setTopPlatformLengthRevise(float x)
{
    if (std::abs(double(x)) >= 1.5001 || settingValuesNear(x, topPlatformLengthRevise))
        return false;
    return validatedStore(*this, topPlatformLengthRevise, x, [this] { return allOutlinesHold(); });
}

// Brings the counts, the height and the step groups within limits by correcting them instead of
// refusing, and answers whether anything changed. It does not rebuild the steps to match a
// corrected height.
bool stairSetting::clampToEditorRanges()
{
    bool changed = false;
    auto clampInt = [&](int32_t& v, int32_t lo, int32_t hi) {
        const int32_t c = std::clamp(v, lo, hi);
        changed |= c != v;
        v = c;
    };
    clampInt(flightCount, 1, 4);
    clampInt(cutFlightNum, 1, 3);
    // The negated comparison also catches NaN, which becomes 0 like a negative height; larger
    // values become 10.
    if (!(height <= 10.0001f) || height < 0) {
        height = std::isnan(height) || height < 0 ? 0.0f : 10.0f;
        changed = true;
    }
    for (StepCompList& entry : steps) {
        // 64 bits, so that the sum of many groups cannot overflow.
        int64_t total = 0;
        for (StepComp& g : entry) {
            clampInt(g.count, 0, 100);
            total += g.count;
        }
        if (total <= kMaxFlightSteps)
            continue;
        // Groups are stored top first: keep the lowest steps, from the last group upwards.
        int64_t left = kMaxFlightSteps;
        size_t k = entry.size();
        while (k > 0 && left > 0) {
            --k;
            entry[k].count = int32_t(std::min<int64_t>(entry[k].count, left));
            left -= entry[k].count;
        }
        // k is now the topmost group that still received steps; the groups before it are dropped.
        // The group at k may have been cut to what was left.
        entry.erase(entry.begin(), entry.begin() + std::ptrdiff_t(k));
        changed = true;
    }
    return changed;
}

// Writes the values without names, so load() has to read them in exactly this order. A field can
// only be added together with a version test there, as for shaftOffset.
void stairSetting::save(ArchiveWriter& w) const
{
    w.writeBool(flipStartFlight);
    for (float f : {platformTopRaise, platformTopDrop, height, length, width})
        w.writeFloat(f);
    w.writeInt(flightCount);
    w.writeInt(reservedInt);
    w.writeFloat(shaftWidth);
    w.writeFloat(shaftGap);
    w.writeInt(int32_t(steps.size()));
    for (const StepCompList& entry : steps) {
        w.writeInt(int32_t(entry.size()));
        for (const StepComp& g : entry) {
            w.writeFloat(g.width);
            w.writeFloat(g.height);
            w.writeInt(g.count);
        }
    }
    for (float f : {bottomPlatformLength, topPlatformLength, bottomPlatformLengthRevise, topPlatformLengthRevise,
                    flightStartOffset})
        w.writeFloat(f);
    w.writeInt(rebarIntensity);
    for (float f : {coverThickness, stairGapX, platformSeatGap, stairGapZ})
        w.writeFloat(f);
    w.writeInt(concreteIntensity);
    w.writeInt(cutFlightNum);
    w.writeFloat(cutFlightSpan);
    w.writeFloat(shaftOffset);
}

// Reads in the order of save() and does not limit the values; clampToEditorRanges() is a separate
// step. The fields are filled one by one, so a read that throws leaves the earlier ones already
// replaced.
bool stairSetting::load(Loader& l, int32_t version)
{
    l.readBoolOrThrow(flipStartFlight);
    for (float* f : {&platformTopRaise, &platformTopDrop, &height, &length, &width})
        l.readFloatOrThrow(*f);
    l.readIntOrThrow(flightCount);
    l.readIntOrThrow(reservedInt);
    l.readFloatOrThrow(shaftWidth);
    l.readFloatOrThrow(shaftGap);
    int32_t n = 0;
    // An entry is at least its group count; a group at least three one-byte values.
    l.readCountOrThrow(n, 1);
    // Read into a local table, so that steps keeps its old content if a read throws halfway.
    std::vector<StepCompList> table(static_cast<size_t>(n));
    for (StepCompList& entry : table) {
        int32_t m = 0;
        l.readCountOrThrow(m, 3);
        entry.resize(size_t(m));
        for (StepComp& g : entry) {
            l.readFloatOrThrow(g.width);
            l.readFloatOrThrow(g.height);
            l.readIntOrThrow(g.count);
        }
    }
    steps = std::move(table);
    for (float* f : {&bottomPlatformLength, &topPlatformLength, &bottomPlatformLengthRevise,
                     &topPlatformLengthRevise, &flightStartOffset})
        l.readFloatOrThrow(*f);
    l.readIntOrThrow(rebarIntensity);
    for (float* f : {&coverThickness, &stairGapX, &platformSeatGap, &stairGapZ})
        l.readFloatOrThrow(*f);
    l.readIntOrThrow(concreteIntensity);
    l.readIntOrThrow(cutFlightNum);
    l.readFloatOrThrow(cutFlightSpan);
    // Data below version 460 is read without this value, and the field keeps what it held before
    // the call.
    if (version >= 460)
        l.readFloatOrThrow(shaftOffset);
    return true;
}

}  // namespace zel
