/*
 * Reads the older combined stair block into a LegacyStairRecord and splits that record into
 * today's stair and flight settings. Values carry no tags in the stream, so the order of the read
 * calls is the format itself, and one call too many or too few shifts everything after it. The
 * caller picks the reader by file version, and both readers work through the same small wrapper.
 * Values with no place in the record are still read and thrown away to keep the position right.
 * The two conversion functions run after a reader and touch no stream.
 */
#include "stair/LegacyStairBlock.h"

#include "foundation/Loader.h"

namespace zel {

namespace {

// Short names for the loader's throwing reads, so that a reader is one line per stored value. The
// drop calls consume a value of the given type without keeping it; the type must match the stored
// one, as it decides how much is read.
struct In {
    Loader& loader;
    int32_t version;
    void f(float& v) { loader.readFloatOrThrow(v); }
    void i(int32_t& v) { loader.readIntOrThrow(v); }
    void b(bool& v) { loader.readBoolOrThrow(v); }
    // Flags kept as a byte are stored as bools, so they pass through a bool and end up as exactly
    // 0 or 1.
    void b(uint8_t& v)
    {
        bool x = false;
        loader.readBoolOrThrow(x);
        v = x ? 1 : 0;
    }
    // Reads n floats in a row; zero or a negative n reads nothing.
    void dropF(int n = 1)
    {
        for (float x = 0; n-- > 0;) loader.readFloatOrThrow(x);
    }
    void dropI()
    {
        int32_t x = 0;
        loader.readIntOrThrow(x);
    }
    void dropB()
    {
        bool x = false;
        loader.readBoolOrThrow(x);
    }
    void dropS()
    {
        std::string x;
        loader.readStringOrThrow(x);
    }
    // Layout: flight count, then for each flight a group count followed by width, height and count
    // of each group. A stream of 2, 1, (0.26, 0.15, 10), 0 gives two flights, the second without
    // groups.
    void steps(std::vector<StepCompList>& out)
    {
        int32_t n = 0;
        // A flight is at least its group count; a group at least three one-byte values.
        loader.readCountOrThrow(n, 1);
        std::vector<StepCompList> list(static_cast<size_t>(n));
        for (StepCompList& groups : list) {
            int32_t m = 0;
            loader.readCountOrThrow(m, 3);
            groups.resize(size_t(m));
            for (StepComp& g : groups) {
                f(g.width);
                f(g.height);
                i(g.count);
            }
        }
        // Stored only once everything has been read, so an exception halfway leaves the target
        // list as it was.
        out = std::move(list);
    }
};

}  // namespace

// Each version test marks values that exist only in some files; a field whose test fails keeps the
// value the record came with. Tests must stay at their place in the sequence, since they decide
// where the following values begin.
void readLegacyStairBlock(LegacyStairRecord& legacy, Loader& loader, int32_t version)
{
    In in{loader, version};
    stairSetting& st = legacy.stair;
    subStairSetting& fl = legacy.flight;
    in.b(st.flipStartFlight);
    in.f(st.height);
    in.f(st.length);
    in.f(st.width);
    in.i(st.flightCount);
    in.i(st.reservedInt);
    in.f(st.shaftWidth);
    in.f(st.shaftGap);
    in.steps(st.steps);
    // Unkept value between the steps and the platform lengths; the thicknesses that follow belong
    // to the flight record although they sit among stair values.
    in.dropF();
    in.f(st.bottomPlatformLength);
    in.f(fl.mEditBoxPlatformDownThickness);
    in.f(st.topPlatformLength);
    in.f(fl.mEditBoxPlatformUperThickness);
    if (version >= 277) {
        in.f(st.bottomPlatformLengthRevise);
        in.f(st.topPlatformLengthRevise);
    }
    if (version >= 278) in.f(st.flightStartOffset);
    // From here to the rebar intensity mostly unkept values pass by, in runs whose types and
    // lengths must stay as they are; only the two stair gaps among them are stored.
    in.dropF(3);
    in.f(st.stairGapX);
    in.f(st.stairGapZ);
    in.dropI();
    in.dropF(6);
    in.dropB();
    in.dropF(4);
    in.dropI();
    in.dropF(5);
    if (version >= 271) {
        in.dropF(2);
        in.dropB();
    }
    in.i(st.rebarIntensity);
    in.f(st.coverThickness);
    in.f(fl.mTopHooping_Space);
    in.f(fl.mTopHooping_EdgeSpace);
    in.f(fl.mTopHooping_ShaftSpace);
    in.f(fl.mTopHooping_Radius);
    in.b(fl.topavoidlongi);
    // Files before 279 hold an integer here and another before the bottom longitudinal radius. A
    // 278 file therefore reads two integers that a 279 file lacks, and the 279 file has four
    // floats further down instead.
    if (version < 279) in.dropI();
    in.f(fl.mTopLongitudinal_Radius);
    in.f(fl.mBottomHooping_Space);
    in.f(fl.mBottomHooping_EdgeSpace);
    in.f(fl.mBottomHooping_ShaftSpace);
    in.f(fl.mBottomHooping_Radius);
    if (version < 279) in.dropI();
    in.f(fl.mBottomLongitudinal_Radius);
    // Only the second and fourth of these floats are kept, as the largest spacings; older files
    // leave both spacings at their initial values.
    if (version >= 279) {
        in.dropF();
        in.f(fl.mTopLongitudinal_SpaceMax);
        in.dropF();
        in.f(fl.mBottomLongitudinal_SpaceMax);
    }
    in.f(fl.mFlightLongitudinal_TopSpace);
    in.f(fl.mFlightLongitudinal_TopEdgeSpace);
    in.f(fl.mFlightLongitudinal_TopShaftSpace);
    in.f(fl.mFlightLongitudinal_TopRadius);
    in.f(fl.mFlightLongitudinal_BottomSpace);
    in.f(fl.mFlightLongitudinal_BottomEdgeSpace);
    in.f(fl.mFlightLongitudinal_BottomShaftSpace);
    in.f(fl.mFlightLongitudinal_BottomRadius);
    in.f(fl.mFlightHooping_Space);
    in.f(fl.mFlightHooping_Radius);
    in.i(fl.mKeyHoleRebar_Count);
    in.f(fl.mKeyHoleRebar_Radius);
    in.f(fl.mKeyHoleRebar_LenghtX);
    in.f(fl.mKeyHoleRebar_LenghtZ);
    in.f(fl.mEdgeRebar_TopRadius);
    in.f(fl.mEdgeRebar_BottomRadius);
    in.i(fl.mLiftPoint_EachCount);
    in.f(fl.mLiftPoint_EdgeSpace);
    in.f(fl.mLiftPoint_EachSpace);
    in.f(fl.mLiftPointRebar_Radius);
    in.f(fl.mLiftPointRebar_EdgeSpace);
    if (version >= 272) in.b(fl.mCreateLiftPoint_Side);
    // The three platform values come at the end here, while the 405 layout has raise and drop near
    // its start and the seat gap between the two stair gaps.
    if (version >= 305) {
        in.f(st.platformTopRaise);
        in.f(st.platformTopDrop);
        in.f(st.platformSeatGap);
    }
    if (version >= 314) {
        in.dropI();
        in.dropB();
        in.dropF(3);
    }
    if (version >= 315) in.i(fl.mSideLiftPointType);
    // Two strings are passed over so that the concrete intensity after them is read from the right
    // place.
    if (version >= 355) {
        in.dropS();
        in.dropS();
    }
    if (version >= 386) in.i(st.concreteIntensity);
}

// Same record, different order, and nearly all values are unconditional. Of the flight settings
// only the two platform thicknesses are read, so the others reach the conversion with their
// initial values.
void readLegacyStairBlock405(LegacyStairRecord& legacy, Loader& loader, int32_t version)
{
    In in{loader, version};
    stairSetting& st = legacy.stair;
    subStairSetting& fl = legacy.flight;
    in.b(st.flipStartFlight);
    in.f(st.platformTopRaise);
    in.f(st.platformTopDrop);
    in.f(st.height);
    in.f(st.length);
    in.f(st.width);
    in.i(st.flightCount);
    in.i(st.reservedInt);
    in.f(st.shaftWidth);
    in.f(st.shaftGap);
    in.steps(st.steps);
    in.f(st.bottomPlatformLength);
    in.f(fl.mEditBoxPlatformDownThickness);
    in.f(st.topPlatformLength);
    in.f(fl.mEditBoxPlatformUperThickness);
    in.f(st.bottomPlatformLengthRevise);
    in.f(st.topPlatformLengthRevise);
    in.f(st.flightStartOffset);
    in.i(st.rebarIntensity);
    in.f(st.coverThickness);
    in.f(st.stairGapX);
    in.f(st.platformSeatGap);
    in.f(st.stairGapZ);
    in.i(st.concreteIntensity);
    in.i(st.cutFlightNum);
    in.f(st.cutFlightSpan);
    // The last value of the block, so files before 460 simply end one float earlier and keep the
    // initial offset.
    if (version >= 460) in.f(st.shaftOffset);
}

// The whole stair part is copied in one assignment, so a member added to stairSetting needs no
// line here, unlike in the flight conversion below.
stairSetting legacyToStairSetting(const LegacyStairRecord& legacy)
{
    // Every member of the stair record is one the blocks carry.
    stairSetting out(legacy.stair.owner);
    out = legacy.stair;
    return out;
}

subStairSetting legacyToFlightSetting(const LegacyStairRecord& legacy)
{
    const subStairSetting& l = legacy.flight;
    // Starts from a default flight setting and copies named members only. A member not listed,
    // such as mRingTypeName, keeps its default, so a newly read flight value needs its own line
    // here or it is lost.
    subStairSetting s;
    s.mTopHooping_Space = l.mTopHooping_Space;
    s.mTopHooping_EdgeSpace = l.mTopHooping_EdgeSpace;
    s.mTopHooping_ShaftSpace = l.mTopHooping_ShaftSpace;
    s.mTopHooping_Radius = l.mTopHooping_Radius;
    s.topavoidlongi = l.topavoidlongi;
    s.mTopLongitudinal_Radius = l.mTopLongitudinal_Radius;
    s.mBottomHooping_Space = l.mBottomHooping_Space;
    s.mBottomHooping_EdgeSpace = l.mBottomHooping_EdgeSpace;
    s.mBottomHooping_ShaftSpace = l.mBottomHooping_ShaftSpace;
    s.mBottomHooping_Radius = l.mBottomHooping_Radius;
    s.mBottomLongitudinal_Radius = l.mBottomLongitudinal_Radius;
    s.mTopLongitudinal_SpaceMax = l.mTopLongitudinal_SpaceMax;
    s.mBottomLongitudinal_SpaceMax = l.mBottomLongitudinal_SpaceMax;
    s.mFlightLongitudinal_TopSpace = l.mFlightLongitudinal_TopSpace;
    s.mFlightLongitudinal_TopEdgeSpace = l.mFlightLongitudinal_TopEdgeSpace;
    s.mFlightLongitudinal_TopShaftSpace = l.mFlightLongitudinal_TopShaftSpace;
    s.mFlightLongitudinal_TopRadius = l.mFlightLongitudinal_TopRadius;
    s.mFlightLongitudinal_BottomSpace = l.mFlightLongitudinal_BottomSpace;
    s.mFlightLongitudinal_BottomEdgeSpace = l.mFlightLongitudinal_BottomEdgeSpace;
    s.mFlightLongitudinal_BottomShaftSpace = l.mFlightLongitudinal_BottomShaftSpace;
    s.mFlightLongitudinal_BottomRadius = l.mFlightLongitudinal_BottomRadius;
    s.mFlightHooping_Space = l.mFlightHooping_Space;
    s.mFlightHooping_Radius = l.mFlightHooping_Radius;
    s.mKeyHoleRebar_Count = l.mKeyHoleRebar_Count;
    s.mKeyHoleRebar_Radius = l.mKeyHoleRebar_Radius;
    s.mKeyHoleRebar_LenghtX = l.mKeyHoleRebar_LenghtX;
    s.mKeyHoleRebar_LenghtZ = l.mKeyHoleRebar_LenghtZ;
    s.mEdgeRebar_TopRadius = l.mEdgeRebar_TopRadius;
    s.mEdgeRebar_BottomRadius = l.mEdgeRebar_BottomRadius;
    s.mLiftPoint_EachCount = l.mLiftPoint_EachCount;
    s.mLiftPoint_EdgeSpace = l.mLiftPoint_EdgeSpace;
    s.mLiftPoint_EachSpace = l.mLiftPoint_EachSpace;
    s.mLiftPointRebar_Radius = l.mLiftPointRebar_Radius;
    s.mLiftPointRebar_EdgeSpace = l.mLiftPointRebar_EdgeSpace;
    s.mCreateLiftPoint_Side = l.mCreateLiftPoint_Side;
    s.mSideLiftPointType = l.mSideLiftPointType;
    s.mEditBoxPlatformDownThickness = l.mEditBoxPlatformDownThickness;
    s.mEditBoxPlatformUperThickness = l.mEditBoxPlatformUperThickness;
    // Neither reader fills this flag; it passes on whatever the record was created with.
    s.mCreateEdgeRebar = l.mCreateEdgeRebar;
    return s;
}

}  // namespace zel
