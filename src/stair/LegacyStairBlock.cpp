#include "stair/LegacyStairBlock.h"

#include "foundation/Loader.h"

namespace zel {

namespace {

struct In {
    Loader& loader;
    int32_t version;
    void f(float& v) { loader.readFloatOrThrow(v); }
    void i(int32_t& v) { loader.readIntOrThrow(v); }
    void b(bool& v) { loader.readBoolOrThrow(v); }
    void b(uint8_t& v)
    {
        bool x = false;
        loader.readBoolOrThrow(x);
        v = x ? 1 : 0;
    }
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
    void flights(std::vector<StairFlightSteps>& out)
    {
        int32_t n = 0;
        // A flight is at least its group count; a group at least three one-byte values.
        loader.readCountOrThrow(n, 1);
        std::vector<StairFlightSteps> list(static_cast<size_t>(n));
        for (StairFlightSteps& groups : list) {
            int32_t m = 0;
            loader.readCountOrThrow(m, 3);
            groups.resize(size_t(m));
            for (StairStepGroup& g : groups) {
                f(g.run);
                f(g.rise);
                i(g.count);
            }
        }
        out = std::move(list);
    }
};

}  // namespace

void readLegacyStairBlock(LegacyStairRecord& legacy, Loader& loader, int32_t version)
{
    In in{loader, version};
    stairSetting& st = legacy.stair;
    subStairSetting& fl = legacy.flight;
    in.b(st.mFlipStartFlight);
    in.f(st.mEditBoxHeight);
    in.f(st.mEditBoxLength);
    in.f(st.mEditBoxWidth);
    in.i(st.flightCount);
    in.i(st.intValue);
    in.f(st.mEditBoxShaftWidth);
    in.f(st.mEditBoxShaftGap);
    in.flights(st.flights);
    in.dropF();
    in.f(st.mBottomPlatform_Length);
    in.f(fl.mEditBoxPlatformDownThickness);
    in.f(st.mTopPlatform_Length);
    in.f(fl.mEditBoxPlatformUperThickness);
    if (version >= 277) {
        in.f(st.mBottomPlatform_LengthRevise);
        in.f(st.mTopPlatform_LengthRevise);
    }
    if (version >= 278) in.f(st.value5);
    in.dropF(3);
    in.f(st.mEditBoxStairGap_X);
    in.f(st.mEditBoxStairGap_Z);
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
    in.i(st.mRebar_Intensity);
    in.f(st.mCoverThinckness);
    in.f(fl.mTopHooping_Space);
    in.f(fl.mTopHooping_EdgeSpace);
    in.f(fl.mTopHooping_ShaftSpace);
    in.f(fl.mTopHooping_Radius);
    in.b(fl.topavoidlongi);
    if (version < 279) in.dropI();
    in.f(fl.mTopLongitudinal_Radius);
    in.f(fl.mBottomHooping_Space);
    in.f(fl.mBottomHooping_EdgeSpace);
    in.f(fl.mBottomHooping_ShaftSpace);
    in.f(fl.mBottomHooping_Radius);
    if (version < 279) in.dropI();
    in.f(fl.mBottomLongitudinal_Radius);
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
    if (version >= 305) {
        in.f(st.value1);
        in.f(st.value2);
        in.f(st.mFlightGap_Y);
    }
    if (version >= 314) {
        in.dropI();
        in.dropB();
        in.dropF(3);
    }
    if (version >= 315) in.i(fl.mSideLiftPointType);
    if (version >= 355) {
        in.dropS();
        in.dropS();
    }
    if (version >= 386) in.i(st.ComboboxConcreteIntensity);
}

void readLegacyStairBlock405(LegacyStairRecord& legacy, Loader& loader, int32_t version)
{
    In in{loader, version};
    stairSetting& st = legacy.stair;
    subStairSetting& fl = legacy.flight;
    in.b(st.mFlipStartFlight);
    in.f(st.value1);
    in.f(st.value2);
    in.f(st.mEditBoxHeight);
    in.f(st.mEditBoxLength);
    in.f(st.mEditBoxWidth);
    in.i(st.flightCount);
    in.i(st.intValue);
    in.f(st.mEditBoxShaftWidth);
    in.f(st.mEditBoxShaftGap);
    in.flights(st.flights);
    in.f(st.mBottomPlatform_Length);
    in.f(fl.mEditBoxPlatformDownThickness);
    in.f(st.mTopPlatform_Length);
    in.f(fl.mEditBoxPlatformUperThickness);
    in.f(st.mBottomPlatform_LengthRevise);
    in.f(st.mTopPlatform_LengthRevise);
    in.f(st.value5);
    in.i(st.mRebar_Intensity);
    in.f(st.mCoverThinckness);
    in.f(st.mEditBoxStairGap_X);
    in.f(st.mFlightGap_Y);
    in.f(st.mEditBoxStairGap_Z);
    in.i(st.ComboboxConcreteIntensity);
    in.i(st.ComboboxCutFlightNum);
    in.f(st.cutFlightSpan);
    if (version >= 460) in.f(st.mShaftOffset);
}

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
    s.mCreateEdgeRebar = l.mCreateEdgeRebar;
    return s;
}

}  // namespace zel
