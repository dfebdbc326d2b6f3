/*
 * Stores, compares and guards the settings of one flight. A single ordered field list drives both
 * loading and saving, while separate comparisons for geometry and for each group of bars tell
 * which part of a record has changed. The setters refuse values that are out of range or
 * practically unchanged; those for thicknesses also store the value on trial, build the section
 * outline with it and put the old value back if no outline results. Stair-wide sizes are reached
 * through the owner flight, and lifting items are looked up by name in the ring rebar library,
 * with a fallback that rewrites the name.
 */
#include "stair/subStairSetting.h"

#include <cmath>

#include "catalogue/PropertyLibrary.h"
#include "catalogue/RingRebarProperty.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "stair/Stair.h"
#include "stair/stairSetting.h"
#include "stair/subStairStair.h"
#include "vorn/core/Vector3.h"

namespace zel {

using VORN::Vector2;

namespace {

// Reading side of storedFields. An entry tagged with a later version than the record's is not read
// and its member keeps the value it had. A short read raises in the middle of the list, so the
// entries before it have already been replaced by then.
struct Reader {
    Loader& loader;
    int32_t version;
    bool present(int32_t since) const { return since == 0 || version >= since; }
    void f(float& v, int32_t since = 0) { if (present(since)) loader.readFloatOrThrow(v); }
    void i(int32_t& v, int32_t since = 0) { if (present(since)) loader.readIntOrThrow(v); }
    void b(bool& v, int32_t since = 0) { if (present(since)) loader.readBoolOrThrow(v); }
    void s(std::string& v, int32_t since = 0) { if (present(since)) loader.readStringOrThrow(v); }
    // The argument matters only to the writer; here the value is read to move past it and then
    // dropped.
    void reservedInt(int32_t) { int32_t skip = 0; loader.readIntOrThrow(skip); }
    void reservedFloat(float) { float skip = 0; loader.readFloatOrThrow(skip); }
};

// Writing side of storedFields, with the same method names as Reader so that one list serves both.
// It ignores the version tags and writes every entry, so the saved record has the full layout and
// must be read back with a version of at least the highest tag, 504.
struct Writer {
    ArchiveWriter& writer;
    void f(float v, int32_t = 0) { writer.writeFloat(v); }
    void i(int32_t v, int32_t = 0) { writer.writeInt(v); }
    void b(bool v, int32_t = 0) { writer.writeBool(v); }
    void s(const std::string& v, int32_t = 0) { writer.writeString(v); }
    void reservedInt(int32_t v) { writer.writeInt(v); }
    void reservedFloat(float v) { writer.writeFloat(v); }
};

// Every stored entry in order; Io gets each member (const for writing).
template <class S, class Io>
void storedFields(S& s, Io& io)
{
    // The order of these calls is the stored layout. Moving, removing or inserting an untagged
    // entry shifts all that follow and makes existing records unreadable; a new entry belongs at
    // the end with the version that introduces it. Members carry no names in the record, so only
    // their position tells them apart.
    io.f(s.mEditBoxStairThickness);
    io.f(s.mEditBoxStepChamferUpper_W);
    io.f(s.mEditBoxStepChamferUpper_H);
    io.f(s.mEditBoxStepChamferDown_R);
    io.i(s.mKeyHoleType);
    io.f(s.mEditBoxKeyHoleSpace_edge);
    io.f(s.mEditBoxKeyHoleSpace_shaft);
    io.f(s.mEditBoxKeyHoleSpace_endpoint);
    io.f(s.mEditBoxKeyHoleRadius);
    io.f(s.mEditBoxKeyHoleRadius2);
    io.f(s.mEditBoxKeyHoleDepth1);
    io.b(s.mIsCreateStepHole);
    io.f(s.mEditBoxStepHoleEdgeSpace);
    io.f(s.mEditBoxStepHoleRadius);
    io.f(s.mEditBoxStepHoleRadius2);
    io.f(s.mEditBoxStepHoleDepth1);
    io.i(s.mEditBoxNonSlipCount);
    io.f(s.mEditBoxNonSlipSpace_endpoint);
    io.f(s.mEditBoxNonSlipSpace_each);
    io.f(s.mEditBoxNonSlipWidth1);
    io.f(s.mEditBoxNonSlipWidth2);
    io.f(s.mEditBoxNonSlipdepth);
    io.f(s.mNonSlipEdgeSpace);
    io.f(s.mNonSlipShaftSpace);
    io.b(s.mIsCreateStepHole_M3);
    io.f(s.mTopHooping_Space);
    io.f(s.mTopHooping_EdgeSpace);
    io.f(s.mTopHooping_ShaftSpace);
    io.f(s.mTopHooping_Radius);
    io.b(s.topavoidlongi);
    // Holds a place in the layout without a member behind it: 3 is written, and whatever is read
    // is discarded. It has to stay, or the entries after it would be read from the wrong position.
    io.reservedInt(3);
    io.f(s.mTopLongitudinal_Radius);
    io.f(s.mBottomHooping_Space);
    io.f(s.mBottomHooping_EdgeSpace);
    io.f(s.mBottomHooping_ShaftSpace);
    io.f(s.mBottomHooping_Radius);
    io.reservedInt(3);
    io.f(s.mBottomLongitudinal_Radius);
    // This placeholder and the next one keep their places as floats, written as 0 and skipped on
    // reading.
    io.reservedFloat(0);
    io.f(s.mTopLongitudinal_SpaceMax);
    io.reservedFloat(0);
    io.f(s.mBottomLongitudinal_SpaceMax);
    io.f(s.mFlightLongitudinal_TopSpace);
    io.f(s.mFlightLongitudinal_TopEdgeSpace);
    io.f(s.mFlightLongitudinal_TopShaftSpace);
    io.f(s.mFlightLongitudinal_TopRadius);
    io.f(s.mFlightLongitudinal_BottomSpace);
    io.f(s.mFlightLongitudinal_BottomEdgeSpace);
    io.f(s.mFlightLongitudinal_BottomShaftSpace);
    io.f(s.mFlightLongitudinal_BottomRadius);
    io.f(s.mFlightHooping_Space);
    io.f(s.mFlightHooping_Radius);
    io.i(s.mKeyHoleRebar_Count);
    io.f(s.mKeyHoleRebar_Radius);
    io.f(s.mKeyHoleRebar_LenghtX);
    io.f(s.mKeyHoleRebar_LenghtZ);
    io.f(s.mEdgeRebar_TopRadius);
    io.f(s.mEdgeRebar_BottomRadius);
    io.i(s.mLiftPoint_EachCount);
    io.f(s.mLiftPoint_EdgeSpace);
    io.f(s.mLiftPoint_EachSpace);
    io.f(s.mLiftPointRebar_Radius);
    io.f(s.mLiftPointRebar_EdgeSpace);
    io.b(s.mCreateLiftPoint_Side);
    io.i(s.mSideLiftPointType);
    io.s(s.mRingTypeName);
    io.s(s.mSideRingTypeName);
    // From here on each entry carries the first version that has it, and the tags never fall. A
    // record of version 470 therefore supplies everything up to mStepHole_M3Type (465) and leaves
    // the members from mSetRebarAvoidKeyHole (482) onwards unchanged.
    io.b(s.mSetTopKeyHole, 446);
    io.b(s.mSetBottomKeyHole, 446);
    io.f(s.mEditBoxPlatformDownThickness, 464);
    io.f(s.mEditBoxPlatformUperThickness, 464);
    io.i(s.mStepHoleArrangeType, 465);
    io.i(s.mStepHoleSpan, 465);
    io.i(s.mStepHole_M3Type, 465);
    io.b(s.mSetRebarAvoidKeyHole, 482);
    io.b(s.mStairRebarAvoidKeyHole, 482);
    io.b(s.mSetSlip, 500);
    io.b(s.mSetChamfer, 500);
    io.b(s.mSeperateKeyHoleSetting, 503);
    io.f(s.mEditBoxKeyHoleRadius_2, 504);
    io.f(s.mEditBoxKeyHoleRadius2_2, 504);
    io.f(s.mEditBoxKeyHoleDepth1_2, 504);
    io.i(s.mKeyHoleType_2, 504);
}

// Shared by the comparisons and the setters, so a change that a setter ignores also counts as
// equal in a comparison: 0.12 and 0.12005 are the same, 0.12 and 0.1202 are not. NaN is near
// nothing, not even itself.
bool editValuesNear(float a, float b) { return std::fabs(a - b) <= 0.0001f; }

// Compares the listed members of two records: floats within 0.0001, the rest exactly.
struct Same {
    // Once false it stays false, and the remaining comparisons are skipped by the short circuit.
    bool ok = true;
    void f(float a, float b) { ok = ok && editValuesNear(a, b); }
    template <class T>
    void x(const T& a, const T& b) { ok = ok && a == b; }
};

}  // namespace

void subStairSetting::load(Loader& loader, int32_t version)
{
    // Values are taken as stored; the ranges that the setters enforce are not applied here.
    Reader r{loader, version};
    storedFields(*this, r);
}

void subStairSetting::save(ArchiveWriter& writer) const
{
    Writer w{writer};
    storedFields(*this, w);
}

// Covers the members that shape the concrete, including the side lifting choice, which sameLifting
// compares as well; a change there makes both report a difference. A new member has to be added to
// the comparison it belongs to, or its changes go unnoticed.
bool subStairSetting::sameGeometry(const subStairSetting& o) const
{
    Same c;
    c.f(mEditBoxStairThickness, o.mEditBoxStairThickness);
    c.f(mEditBoxStepChamferUpper_W, o.mEditBoxStepChamferUpper_W);
    c.f(mEditBoxStepChamferUpper_H, o.mEditBoxStepChamferUpper_H);
    c.f(mEditBoxStepChamferDown_R, o.mEditBoxStepChamferDown_R);
    c.x(mKeyHoleType, o.mKeyHoleType);
    c.f(mEditBoxKeyHoleSpace_edge, o.mEditBoxKeyHoleSpace_edge);
    c.f(mEditBoxKeyHoleSpace_shaft, o.mEditBoxKeyHoleSpace_shaft);
    c.f(mEditBoxKeyHoleSpace_endpoint, o.mEditBoxKeyHoleSpace_endpoint);
    c.f(mEditBoxKeyHoleRadius, o.mEditBoxKeyHoleRadius);
    c.f(mEditBoxKeyHoleRadius2, o.mEditBoxKeyHoleRadius2);
    c.f(mEditBoxKeyHoleDepth1, o.mEditBoxKeyHoleDepth1);
    c.x(mIsCreateStepHole, o.mIsCreateStepHole);
    c.f(mEditBoxStepHoleEdgeSpace, o.mEditBoxStepHoleEdgeSpace);
    c.f(mEditBoxStepHoleRadius, o.mEditBoxStepHoleRadius);
    c.f(mEditBoxStepHoleRadius2, o.mEditBoxStepHoleRadius2);
    c.f(mEditBoxStepHoleDepth1, o.mEditBoxStepHoleDepth1);
    c.x(mEditBoxNonSlipCount, o.mEditBoxNonSlipCount);
    c.f(mEditBoxNonSlipSpace_endpoint, o.mEditBoxNonSlipSpace_endpoint);
    c.f(mEditBoxNonSlipSpace_each, o.mEditBoxNonSlipSpace_each);
    c.f(mEditBoxNonSlipWidth1, o.mEditBoxNonSlipWidth1);
    c.f(mEditBoxNonSlipWidth2, o.mEditBoxNonSlipWidth2);
    c.f(mEditBoxNonSlipdepth, o.mEditBoxNonSlipdepth);
    c.f(mNonSlipEdgeSpace, o.mNonSlipEdgeSpace);
    c.f(mNonSlipShaftSpace, o.mNonSlipShaftSpace);
    c.x(mIsCreateStepHole_M3, o.mIsCreateStepHole_M3);
    c.x(mCreateLiftPoint_Side, o.mCreateLiftPoint_Side);
    c.x(mSideLiftPointType, o.mSideLiftPointType);
    c.x(mSetTopKeyHole, o.mSetTopKeyHole);
    c.x(mSetBottomKeyHole, o.mSetBottomKeyHole);
    c.f(mEditBoxPlatformDownThickness, o.mEditBoxPlatformDownThickness);
    c.f(mEditBoxPlatformUperThickness, o.mEditBoxPlatformUperThickness);
    c.x(mStepHoleArrangeType, o.mStepHoleArrangeType);
    c.x(mStepHoleSpan, o.mStepHoleSpan);
    c.x(mStepHole_M3Type, o.mStepHole_M3Type);
    c.x(mSetSlip, o.mSetSlip);
    c.x(mSetChamfer, o.mSetChamfer);
    c.x(mSeperateKeyHoleSetting, o.mSeperateKeyHoleSetting);
    c.f(mEditBoxKeyHoleRadius_2, o.mEditBoxKeyHoleRadius_2);
    c.f(mEditBoxKeyHoleRadius2_2, o.mEditBoxKeyHoleRadius2_2);
    c.f(mEditBoxKeyHoleDepth1_2, o.mEditBoxKeyHoleDepth1_2);
    c.x(mKeyHoleType_2, o.mKeyHoleType_2);
    return c.ok;
}

// Bars of the landings, with the flag that makes them avoid the key holes. The flag of the same
// purpose for the flight bars is compared in sameFlightBars. Reserved entries of the stored layout
// take no part.
bool subStairSetting::sameLandingBars(const subStairSetting& o) const
{
    Same c;
    c.f(mTopHooping_Space, o.mTopHooping_Space);
    c.f(mTopHooping_EdgeSpace, o.mTopHooping_EdgeSpace);
    c.f(mTopHooping_ShaftSpace, o.mTopHooping_ShaftSpace);
    c.f(mTopHooping_Radius, o.mTopHooping_Radius);
    c.x(topavoidlongi, o.topavoidlongi);
    c.f(mTopLongitudinal_Radius, o.mTopLongitudinal_Radius);
    c.f(mBottomHooping_Space, o.mBottomHooping_Space);
    c.f(mBottomHooping_EdgeSpace, o.mBottomHooping_EdgeSpace);
    c.f(mBottomHooping_ShaftSpace, o.mBottomHooping_ShaftSpace);
    c.f(mBottomHooping_Radius, o.mBottomHooping_Radius);
    c.f(mBottomLongitudinal_Radius, o.mBottomLongitudinal_Radius);
    c.f(mTopLongitudinal_SpaceMax, o.mTopLongitudinal_SpaceMax);
    c.f(mBottomLongitudinal_SpaceMax, o.mBottomLongitudinal_SpaceMax);
    c.x(mSetRebarAvoidKeyHole, o.mSetRebarAvoidKeyHole);
    return c.ok;
}

bool subStairSetting::sameFlightBars(const subStairSetting& o) const
{
    Same c;
    c.f(mFlightLongitudinal_TopSpace, o.mFlightLongitudinal_TopSpace);
    c.f(mFlightLongitudinal_TopEdgeSpace, o.mFlightLongitudinal_TopEdgeSpace);
    c.f(mFlightLongitudinal_TopShaftSpace, o.mFlightLongitudinal_TopShaftSpace);
    c.f(mFlightLongitudinal_TopRadius, o.mFlightLongitudinal_TopRadius);
    c.f(mFlightLongitudinal_BottomSpace, o.mFlightLongitudinal_BottomSpace);
    c.f(mFlightLongitudinal_BottomEdgeSpace, o.mFlightLongitudinal_BottomEdgeSpace);
    c.f(mFlightLongitudinal_BottomShaftSpace, o.mFlightLongitudinal_BottomShaftSpace);
    c.f(mFlightLongitudinal_BottomRadius, o.mFlightLongitudinal_BottomRadius);
    c.f(mFlightHooping_Space, o.mFlightHooping_Space);
    c.f(mFlightHooping_Radius, o.mFlightHooping_Radius);
    c.x(mStairRebarAvoidKeyHole, o.mStairRebarAvoidKeyHole);
    return c.ok;
}

bool subStairSetting::sameKeyHoleBars(const subStairSetting& o) const
{
    Same c;
    c.x(mKeyHoleRebar_Count, o.mKeyHoleRebar_Count);
    c.f(mKeyHoleRebar_Radius, o.mKeyHoleRebar_Radius);
    c.f(mKeyHoleRebar_LenghtX, o.mKeyHoleRebar_LenghtX);
    c.f(mKeyHoleRebar_LenghtZ, o.mKeyHoleRebar_LenghtZ);
    return c.ok;
}

bool subStairSetting::sameEdgeBars(const subStairSetting& o) const
{
    Same c;
    c.f(mEdgeRebar_TopRadius, o.mEdgeRebar_TopRadius);
    c.f(mEdgeRebar_BottomRadius, o.mEdgeRebar_BottomRadius);
    c.x(mCreateEdgeRebar, o.mCreateEdgeRebar);
    return c.ok;
}

// Item names are compared as text. Since liftingItemProperty and sideLiftingItemProperty may
// rewrite a name, two records that were equal can differ after one of them has been resolved.
bool subStairSetting::sameLifting(const subStairSetting& o) const
{
    Same c;
    c.x(mLiftPoint_EachCount, o.mLiftPoint_EachCount);
    c.f(mLiftPoint_EdgeSpace, o.mLiftPoint_EdgeSpace);
    c.f(mLiftPoint_EachSpace, o.mLiftPoint_EachSpace);
    c.f(mLiftPointRebar_Radius, o.mLiftPointRebar_Radius);
    c.f(mLiftPointRebar_EdgeSpace, o.mLiftPointRebar_EdgeSpace);
    c.x(mCreateLiftPoint_Side, o.mCreateLiftPoint_Side);
    c.x(mSideLiftPointType, o.mSideLiftPointType);
    c.x(mRingTypeName, o.mRingTypeName);
    c.x(mSideRingTypeName, o.mSideRingTypeName);
    return c.ok;
}

// Inside the class the name stairSetting means this method, so the type has to be written with its
// namespace. The result is null without an owner flight or when that flight has no stair.
const zel::stairSetting* subStairSetting::stairSetting() const
{
    return owner ? owner->getStairSetting() : nullptr;
}

float subStairSetting::flightPlanLength(int k) const
{
    const zel::stairSetting* st = stairSetting();
    if (!st || k < 0 || size_t(k) >= st->steps.size()) return 0;
    // Flight 0 is the bottom one, but the table starts with the top flight, so the index is
    // mirrored: with three flights, k = 0 reads entry 2.
    const StepCompList& groups = st->steps[st->steps.size() - size_t(k) - 1];
    float runs = 0;
    for (const StepComp& g : groups) runs += float(g.count) * g.width;
    // The goings number one less than the steps, and the one left out is that of the top group.
    // Ten steps of 0.26 with landings of 0.4 at both ends give 2.6 - 0.26 + 0.8 = 3.14.
    if (!groups.empty()) runs -= groups.front().width;
    float length = st->bottomPlatformLength + runs + st->topPlatformLength;
    // Only positive corrections lengthen the flight; negative ones are ignored here.
    if (st->topPlatformLengthRevise > 0) length += st->topPlatformLengthRevise;
    if (st->bottomPlatformLengthRevise > 0) length += st->bottomPlatformLengthRevise;
    return length;
}

// Takes the thicknesses from this record and not from the stair's flights, so a value that a
// setter has just stored on trial is the one tested. Empty without a stair, which makes the
// thickness setters refuse any value then.
std::vector<Vector2> subStairSetting::flightSectionOutline(int i) const
{
    const zel::stairSetting* st = stairSetting();
    if (!st)
        return {};
    // The stair's outline with this record's seat and slab thicknesses.
    return st->sectionOutline(i, false, mEditBoxPlatformDownThickness, mEditBoxPlatformUperThickness,
                              mEditBoxStairThickness);
}

bool subStairSetting::setThickness(float x)
{
    // The range is negated as a whole so that NaN, for which both comparisons are false, is
    // refused too.
    if (!(x > 0 && x <= 0.5f) || editValuesNear(x, mEditBoxStairThickness)) return false;
    const float old = mEditBoxStairThickness;
    // Stored before the check because flightSectionOutline reads the member.
    mEditBoxStairThickness = x;
    // The outline is tested on the highest flight with a positive plan length, not on the owner's
    // own flight: with three step lists the order is 2, 1, 0. Index 0 remains when none qualifies.
    int index = 0;
    if (const zel::stairSetting* st = stairSetting())
        for (int k = int(st->steps.size()) - 1; k >= 0; --k)
            if (flightPlanLength(k) > 0) {
                index = k;
                break;
            }
    if (flightSectionOutline(index).empty()) {
        mEditBoxStairThickness = old;
        return false;
    }
    return true;
}

bool subStairSetting::setKeyHoleDepthFirst(float x)
{
    // The depth must stay at least 0.001 below both seat thicknesses, so the thinner one decides:
    // with seats of 0.18 and 0.15 the limit is 0.149.
    if (!(x > 0 && x <= mEditBoxPlatformDownThickness - 0.001f && x <= mEditBoxPlatformUperThickness - 0.001f) ||
        editValuesNear(x, mEditBoxKeyHoleDepth1))
        return false;
    mEditBoxKeyHoleDepth1 = x;
    return true;
}

bool subStairSetting::setKeyHoleDepthSecond(float x)
{
    // The limits are those of the first depth, but the value is compared with the second one; the
    // two depths do not restrict each other.
    if (!(x > 0 && x <= mEditBoxPlatformDownThickness - 0.001f && x <= mEditBoxPlatformUperThickness - 0.001f) ||
        editValuesNear(x, mEditBoxKeyHoleDepth1_2))
        return false;
    mEditBoxKeyHoleDepth1_2 = x;
    return true;
}

namespace {

float keyHoleSpaceFloor(const subStairSetting& s)
{
    const zel::stairSetting* st = s.stairSetting();
    const float cover = st ? st->coverThickness : zel::stairSetting().coverThickness;
    return 2 * (cover + s.mKeyHoleRebar_Radius) + s.mEditBoxKeyHoleRadius2;
}

}  // namespace

bool subStairSetting::setKeyHoleSpaceEdge(float x)
{
    // The nominal range 0.08 to 0.6 is opened by 0.0001 at each end so that rounding does not
    // refuse the end values themselves. The floor is not widened and takes over when it lies above
    // 0.08.
    if (!(x > 0.0799f && x < 0.6001f && x >= keyHoleSpaceFloor(*this)) || editValuesNear(x, mEditBoxKeyHoleSpace_edge)) return false;
    mEditBoxKeyHoleSpace_edge = x;
    return true;
}

bool subStairSetting::setKeyHoleSpaceShaft(float x)
{
    if (!(x > 0.0799f && x < 0.6001f && x >= keyHoleSpaceFloor(*this)) || editValuesNear(x, mEditBoxKeyHoleSpace_shaft)) return false;
    mEditBoxKeyHoleSpace_shaft = x;
    return true;
}

bool subStairSetting::setKeyHoleSpaceEnd(float x)
{
    // The upper end is much lower here than for the edge and shaft spaces. Cover 0.04, bar radius
    // 0.01 and hole radius 0.06 put the floor at 0.16, and then no value is accepted.
    if (!(x > 0.0799f && x < 0.1501f && x >= keyHoleSpaceFloor(*this)) || editValuesNear(x, mEditBoxKeyHoleSpace_endpoint))
        return false;
    mEditBoxKeyHoleSpace_endpoint = x;
    return true;
}

namespace {

// Asks the flights the stair collects, not its step table, so an index that has a step list but no
// flight part counts as absent.
bool stairHasFlight(const subStairStair& flight, int index)
{
    const std::shared_ptr<Stair> stair = flight.getStair();
    if (!stair)
        return false;
    for (const subStairStair* f : stair->collectFlights(false))
        if (f->flightIndex == index)
            return true;
    return false;
}

}  // namespace

// Checks a trial landing thickness on the flight most affected: the owner's own, or the neighbour
// at that end if it exists and is longer in plan. For flight 1 of length 3.14 and a lower
// neighbour of 3.4, flight 0 is tested. The bottom flight has no lower neighbour and the top one
// no upper, so they test themselves.
bool subStairSetting::landingOutlineHolds(bool lower) const
{
    const int i = owner ? owner->flightIndex : 0;
    int tested = i;
    const zel::stairSetting* st = stairSetting();
    if (owner && st) {
        const int other = lower ? i - 1 : i + 1;
        const bool exists = lower ? (i != 0 && stairHasFlight(*owner, other))
                                  : (other != st->flightCount && stairHasFlight(*owner, other));
        // Strictly longer, so with equal lengths the owner's own flight is tested.
        if (exists && flightPlanLength(other) > flightPlanLength(i)) tested = other;
    }
    return !flightSectionOutline(tested).empty();
}

bool subStairSetting::setLowerLandingThickness(float x)
{
    if (!(x > 0.0999f && x < 0.3501f) || editValuesNear(x, mEditBoxPlatformDownThickness)) return false;
    const float old = mEditBoxPlatformDownThickness;
    mEditBoxPlatformDownThickness = x;
    if (!landingOutlineHolds(true)) {
        // Putting the old value back keeps the promise that false means nothing has changed.
        mEditBoxPlatformDownThickness = old;
        return false;
    }
    return true;
}

bool subStairSetting::setUpperLandingThickness(float x)
{
    if (!(x > 0.0999f && x < 0.3501f) || editValuesNear(x, mEditBoxPlatformUperThickness)) return false;
    const float old = mEditBoxPlatformUperThickness;
    mEditBoxPlatformUperThickness = x;
    // False selects the neighbour above; the lower setter passes true for the one below.
    if (!landingOutlineHolds(false)) {
        mEditBoxPlatformUperThickness = old;
        return false;
    }
    return true;
}

namespace {

// Finds the lifting item for a name and falls back in steps: the name itself, the first library
// record of type 3, for the main item an existing "DD_1" of whatever type, and last a "DD_1"
// fetched or created. The side item skips the third step and passes 0 instead of 3 to the last.
std::shared_ptr<RingRebarProperty> resolveLiftingItem(std::string& name, bool main)
{
    if (auto found = getRingRebarProperty(name)) return found;
    PropertyLibrary& library = getPropertyLibrary(kPropertyRingRebar);
    std::shared_ptr<RingRebarProperty> chosen;
    for (const auto& record : library.snapshot()) {
        // Records of another class give null and are passed over; among several matches the order
        // of the snapshot decides.
        auto ring = std::dynamic_pointer_cast<RingRebarProperty>(record);
        if (ring && ring->type == 3) {
            chosen = ring;
            break;
        }
    }
    if (!chosen && main) chosen = getRingRebarProperty("DD_1");
    if (!chosen) chosen = getOrCreateRingRebarProperty("DD_1", main ? 3 : 0);
    // The name is rewritten to the item actually used, so the record then saves and compares with
    // that name. If nothing was obtained it stays as it was.
    if (chosen) name = chosen->name;
    return chosen;
}

}  // namespace

// Not const because resolving may change mRingTypeName; it can also add a record to the library.
std::shared_ptr<RingRebarProperty> subStairSetting::liftingItemProperty()
{
    return resolveLiftingItem(mRingTypeName, true);
}

// Works on mSideRingTypeName alone, so the side item can differ from the main one.
std::shared_ptr<RingRebarProperty> subStairSetting::sideLiftingItemProperty()
{
    return resolveLiftingItem(mSideRingTypeName, false);
}

}  // namespace zel
