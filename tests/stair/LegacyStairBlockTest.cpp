#include "stair/LegacyStairBlock.h"

#include <gtest/gtest.h>

#include "HandBytes.h"
#include "foundation/Loader.h"

using namespace zel;
using zel::test::HandBytes;

namespace {

// A block of files up to 404, every value distinct; entries absent from the version are left out.
HandBytes block404(int version, int flights = 1)
{
    HandBytes h;
    h.b(true).f(2.9f).f(5.0f).f(2.5f).i(3).i(7).f(0.12f).f(0.02f);
    h.i(flights);
    for (int k = 0; k < flights; ++k) h.i(1).f(0.27f).f(0.16f).i(9);
    h.f(99);                   // dropped
    h.f(0.45f).f(0.2f).f(0.5f).f(0.21f);
    if (version >= 277) h.f(0.05f).f(-0.03f);
    if (version >= 278) h.f(0.7f);
    h.f(99).f(99).f(99);       // dropped
    h.f(0.04f).f(0.025f);
    h.i(99);
    for (int k = 0; k < 6; ++k) h.f(99);
    h.b(true);
    for (int k = 0; k < 4; ++k) h.f(99);
    h.i(99);
    for (int k = 0; k < 5; ++k) h.f(99);
    if (version >= 271) h.f(99).f(99).b(true);
    h.i(3).f(0.025f);          // bar grade, cover
    h.f(0.16f).f(0.07f).f(0.08f).f(0.005f).b(false);
    if (version < 279) h.i(99);
    h.f(0.007f);
    h.f(0.17f).f(0.071f).f(0.081f).f(0.0051f);
    if (version < 279) h.i(99);
    h.f(0.0071f);
    if (version >= 279) h.f(99).f(0.21f).f(99).f(0.22f);
    for (float v : {0.23f, 0.051f, 0.052f, 0.0041f, 0.16f, 0.036f, 0.037f, 0.0052f}) h.f(v);
    h.f(0.24f).f(0.0042f);
    h.i(4).f(0.0053f).f(0.29f).f(0.01f);
    h.f(0.008f).f(0.009f);
    h.i(2).f(0.25f).f(0.14f).f(0.0043f).f(0.055f);
    if (version >= 272) h.b(false);
    if (version >= 305) h.f(1.5f).f(0.06f).f(0.011f);
    if (version >= 314) h.i(99).b(true).f(99).f(99).f(99);
    if (version >= 315) h.i(1);
    if (version >= 355) h.s("a").s("b");
    if (version >= 386) h.i(5);
    return h;
}

}  // namespace

TEST(LegacyStairBlock, Block404ConvertsIntoStairAndFlightSettings)
{
    const std::string bytes = block404(404).bytes;
    Loader loader(bytes);
    LegacyStairRecord legacy;
    readLegacyStairBlock(legacy, loader, 404);
    int32_t more = 0;
    EXPECT_FALSE(loader.readInt(more));  // read exactly to the end

    const stairSetting st = legacyToStairSetting(legacy);
    EXPECT_EQ(st.mFlipStartFlight, 1);
    EXPECT_FLOAT_EQ(st.mEditBoxHeight, 2.9f);
    EXPECT_EQ(st.flightCount, 3);
    EXPECT_EQ(st.intValue, 7);
    ASSERT_EQ(st.flights.size(), 1u);
    EXPECT_EQ(st.flights[0], (StairFlightSteps{{0.27f, 0.16f, 9}}));
    EXPECT_FLOAT_EQ(st.mBottomPlatform_Length, 0.45f);
    EXPECT_FLOAT_EQ(st.mTopPlatform_Length, 0.5f);
    EXPECT_FLOAT_EQ(st.mBottomPlatform_LengthRevise, 0.05f);
    EXPECT_FLOAT_EQ(st.mTopPlatform_LengthRevise, -0.03f);
    EXPECT_FLOAT_EQ(st.value5, 0.7f);
    EXPECT_FLOAT_EQ(st.mEditBoxStairGap_X, 0.04f);
    EXPECT_FLOAT_EQ(st.mEditBoxStairGap_Z, 0.025f);
    EXPECT_EQ(st.mRebar_Intensity, 3);
    EXPECT_FLOAT_EQ(st.mCoverThinckness, 0.025f);
    EXPECT_FLOAT_EQ(st.value1, 1.5f);
    EXPECT_FLOAT_EQ(st.mFlightGap_Y, 0.011f);
    EXPECT_EQ(st.ComboboxConcreteIntensity, 5);
    EXPECT_EQ(st.ComboboxCutFlightNum, 1);  // not in this block: default

    const subStairSetting fl = legacyToFlightSetting(legacy);
    EXPECT_FLOAT_EQ(fl.mEditBoxPlatformDownThickness, 0.2f);
    EXPECT_FLOAT_EQ(fl.mEditBoxPlatformUperThickness, 0.21f);
    EXPECT_FLOAT_EQ(fl.mTopHooping_Space, 0.16f);
    EXPECT_FALSE(fl.topavoidlongi);
    EXPECT_FLOAT_EQ(fl.mTopLongitudinal_SpaceMax, 0.21f);
    EXPECT_FLOAT_EQ(fl.mBottomLongitudinal_SpaceMax, 0.22f);
    EXPECT_FLOAT_EQ(fl.mFlightLongitudinal_BottomRadius, 0.0052f);
    EXPECT_EQ(fl.mKeyHoleRebar_Count, 4);
    EXPECT_FLOAT_EQ(fl.mEdgeRebar_BottomRadius, 0.009f);
    EXPECT_EQ(fl.mLiftPoint_EachCount, 2);
    EXPECT_FLOAT_EQ(fl.mLiftPointRebar_EdgeSpace, 0.055f);
    EXPECT_FALSE(fl.mCreateLiftPoint_Side);
    EXPECT_EQ(fl.mSideLiftPointType, 1);
    // Everything the block does not carry keeps the flight defaults.
    EXPECT_FLOAT_EQ(fl.mEditBoxStairThickness, 0.12f);
    EXPECT_TRUE(fl.mRingTypeName.empty());
}

TEST(LegacyStairBlock, OlderVersionsKeepInitialValues)
{
    for (int version : {270, 276, 278, 304, 354}) {
        const std::string bytes = block404(version).bytes;
        Loader loader(bytes);
        LegacyStairRecord legacy;
        readLegacyStairBlock(legacy, loader, version);
        int32_t more = 0;
        EXPECT_FALSE(loader.readInt(more)) << version;
        const stairSetting st = legacyToStairSetting(legacy);
        EXPECT_FLOAT_EQ(st.mBottomPlatform_LengthRevise, version >= 277 ? 0.05f : 0) << version;
        EXPECT_FLOAT_EQ(st.value5, version >= 278 ? 0.7f : 0) << version;
        EXPECT_FLOAT_EQ(st.mFlightGap_Y, version >= 305 ? 0.011f : 0.01f) << version;
        EXPECT_EQ(st.ComboboxConcreteIntensity, 2) << version;
        const subStairSetting fl = legacyToFlightSetting(legacy);
        EXPECT_FLOAT_EQ(fl.mTopLongitudinal_SpaceMax, version >= 279 ? 0.21f : 0.2f) << version;
        EXPECT_EQ(fl.mCreateLiftPoint_Side, version < 272) << version;
    }
}

TEST(LegacyStairBlock, ZeroFlightsAndDamagedCounts)
{
    const std::string bytes = block404(404, 0).bytes;
    Loader loader(bytes);
    LegacyStairRecord legacy;
    legacy.stair.flights.assign(2, {});
    readLegacyStairBlock(legacy, loader, 404);
    EXPECT_TRUE(legacy.stair.flights.empty());

    // A flight count far beyond the bytes left is refused before anything is sized by it.
    HandBytes bad;
    bad.b(true).f(2.9f).f(5.0f).f(2.5f).i(3).i(7).f(0.12f).f(0.02f).i(100000000);
    Loader badLoader(bad.bytes);
    LegacyStairRecord other;
    EXPECT_THROW(readLegacyStairBlock(other, badLoader, 404), LoaderError);

    const std::string whole = block404(404).bytes;
    Loader shortLoader(whole.substr(0, whole.size() - 1));
    EXPECT_THROW(readLegacyStairBlock(other, shortLoader, 404), LoaderError);
}

TEST(LegacyStairBlock, Block405ShaftOffsetFrom460)
{
    for (int version : {459, 460}) {
        HandBytes h;
        h.b(false).f(1.1f).f(0.07f).f(3.0f).f(5.5f).f(2.8f).i(2).i(1).f(0.11f).f(0.016f);
        h.i(2).i(1).f(0.26f).f(0.17f).i(8).i(2).f(0.26f).f(0.17f).i(4).f(0.3f).f(0.17f).i(1);
        h.f(0.41f).f(0.19f).f(0.42f).f(0.23f).f(0.01f).f(0.02f).f(0.3f);
        h.i(1).f(0.03f).f(0.031f).f(0.012f).f(0.021f).i(4).i(2).f(0.025f);
        if (version >= 460) h.f(0.05f);
        Loader loader(h.bytes);
        LegacyStairRecord legacy;
        readLegacyStairBlock405(legacy, loader, version);
        int32_t more = 0;
        EXPECT_FALSE(loader.readInt(more)) << version;
        const stairSetting st = legacyToStairSetting(legacy);
        ASSERT_EQ(st.flights.size(), 2u);
        EXPECT_EQ(st.flights[1].size(), 2u);
        EXPECT_FLOAT_EQ(st.value1, 1.1f);
        EXPECT_FLOAT_EQ(st.mEditBoxLength, 5.5f);
        EXPECT_EQ(st.mRebar_Intensity, 1);
        EXPECT_FLOAT_EQ(st.mEditBoxStairGap_X, 0.031f);
        EXPECT_FLOAT_EQ(st.mFlightGap_Y, 0.012f);
        EXPECT_EQ(st.ComboboxConcreteIntensity, 4);
        EXPECT_EQ(st.ComboboxCutFlightNum, 2);
        EXPECT_FLOAT_EQ(st.cutFlightSpan, 0.025f);
        EXPECT_FLOAT_EQ(st.mShaftOffset, version >= 460 ? 0.05f : 0) << version;
        const subStairSetting fl = legacyToFlightSetting(legacy);
        EXPECT_FLOAT_EQ(fl.mEditBoxPlatformDownThickness, 0.19f);
        EXPECT_FLOAT_EQ(fl.mEditBoxPlatformUperThickness, 0.23f);
    }
}

TEST(LegacyStairBlock, MoveTakesFlightsAndCopiesTheRest)
{
    stairSetting a;
    a.flights.assign(3, StairFlightSteps{{0.26f, 0.17f, 5}});
    a.mEditBoxWidth = 2.2f;
    stairSetting b(std::move(a));
    EXPECT_EQ(b.flights.size(), 3u);
    EXPECT_TRUE(a.flights.empty());
    EXPECT_FLOAT_EQ(a.mEditBoxWidth, 2.2f);
    EXPECT_FLOAT_EQ(b.mEditBoxWidth, 2.2f);
}
