// The wall's main settings record on disk: every stored layout from version 225 on, read from
// bytes written by hand from the field tables, the current layout written back, defaults and
// bounded setters.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "VarintFixture.h"
#include "catalogue/PropertyLookups.h"
#include "catalogue/RingRebarProperty.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;
using M = subwall_mainSetting;

namespace {

using MainPut = std::function<void(fixture::Bytes&, M&, fixture::Seq&)>;
// One stored value of the record. It is written when the file version is at least from; put draws
// a value and stores it both in the bytes and in the expected record, so the two cannot drift
// apart.
struct MainEntry {
    int from;
    MainPut put;
};

// Table entries of the main settings: MF a length, MI a whole number, MS a flag, MSA one flag of
// an array.
MainEntry MF(int from, float M::*field)
{
    // The value is drawn once and used twice. Drawing separately for the bytes and for the field
    // would advance the sequence and give two different numbers.
    return {from, [field](fixture::Bytes& b, M& m, fixture::Seq& s) {
                const float v = s.length();
                b.f(v);
                m.*field = v;
            }};
}
MainEntry MI(int from, int32_t M::*field)
{
    return {from, [field](fixture::Bytes& b, M& m, fixture::Seq& s) {
                const int32_t v = s.small();
                b.v(v);
                m.*field = v;
            }};
}
MainEntry MS(int from, uint8_t M::*field)
{
    return {from, [field](fixture::Bytes& b, M& m, fixture::Seq& s) {
                const uint8_t v = s.flag();
                b.v(v);
                m.*field = v;
            }};
}
MainEntry MSA(int from, std::array<uint8_t, 4> M::*field, size_t i)
{
    // The index is captured along with the array, since a pointer to member can name the array but
    // not one of its elements.
    return {from, [field, i](fixture::Bytes& b, M& m, fixture::Seq& s) {
                const uint8_t v = s.flag();
                b.v(v);
                (m.*field)[i] = v;
            }};
}

// The current layout (files from version 290), field by field with the version each appears in.
std::vector<MainEntry> currentLayout()
{
    // The order of this list is the byte order on disk, so an entry may not be moved even where
    // its version looks out of place. outSideCompentHalfSpace_right is such a case: it sits among
    // the oldest fields but is present from 303 on, and at 302 the next field follows directly.
    std::vector<MainEntry> e{MF(0, &M::mainComponentWidth), MF(0, &M::outsideComponentWidth), MF(0, &M::warmComponentWidth),
                         MF(0, &M::warmComponentLength_left), MF(0, &M::warmComponentLength_right),
                         MF(0, &M::outSideCompentHalfSpace_left), MF(303, &M::outSideCompentHalfSpace_right),
                         MF(0, &M::warmCompentHalfSpace_left), MF(0, &M::warmCompentHalfSpace_right),
                         MF(0, &M::onsiteHeight_upper_main), MF(0, &M::onsiteHeight_upper_outside),
                         MF(0, &M::onsiteHeight_bottom_main), MF(0, &M::keyStepWidth), MF(0, &M::keyInnerWidth),
                         MF(0, &M::outSideWall_mKeyPointHeight), MF(0, &M::windowPlateEndLen),
                         MF(0, &M::windowPlateBulgWidth), MF(0, &M::windowPlateHeight_bottom),
                         MF(0, &M::windowPlateHeight_top), MF(0, &M::windowPlateWidth_left),
                         MF(0, &M::windowPlateWidth_right), MF(0, &M::endPoinComponentMinLength),
                         MF(0, &M::beamComponmentMinHeight), MF(0, &M::beamComponmentMaxHeight),
                         MF(0, &M::minReinforcedLength), MF(0, &M::spareValue1), MF(0, &M::spareValue2),
                         MF(0, &M::spareValue3), MF(0, &M::protection_Layer_Thickness), MF(0, &M::pierceRadius),
                         MF(0, &M::pierceMarginWallTop), MF(0, &M::pierceMarginWallBottom),
                         MF(0, &M::pierceMarginWallGap), MF(0, &M::pierceMarginWallSpacing), MF(0, &M::hoistingMargin),
                         MF(0, &M::hoistingMarginLeft), MF(0, &M::hoistingMarginRight), MF(0, &M::weightReduceUpSpace),
                         MF(0, &M::weightReduceBottomSpace), MF(0, &M::weightReduceLeftSpace),
                         MF(0, &M::weightReduceDisEachpiece), MF(0, &M::weightReduceDisEachpiece_Vertical),
                         MI(0, &M::rebar_Intensity), MI(0, &M::anti_Earthquake_Level), MI(0, &M::concrete_Intensity),
                         MI(0, &M::wall_Hoisting_Type), MS(0, &M::haveOutsideComponent), MS(0, &M::haveWarmComponent)};
    // The four window-plate flags come first as a run, then the four side flags; the two arrays
    // are not interleaved.
    for (size_t i = 0; i < 4; ++i)
        e.push_back(MSA(0, &M::haveWindowPlate, i));
    for (size_t i = 0; i < 4; ++i)
        e.push_back(MSA(0, &M::sideSwitches, i));
    // Continues the byte order. A field missing at the tested version writes nothing and draws
    // nothing, so the expected record keeps its default there.
    for (MainEntry x : {MS(0, &M::createHoisting), MS(0, &M::createPierce_left), MI(0, &M::hoistingCount),
                    MI(0, &M::weightVerticalCount_max), MF(292, &M::bracePartMargin_left),
                    MF(292, &M::bracePartMargin_right), MF(292, &M::bracePartMargin_bottom), MF(292, &M::bracePartSpacing),
                    MF(292, &M::conPartMargin_x), MF(292, &M::conPartMargin_y), MF(292, &M::conPartSpacing),
                    MS(292, &M::createBracePart), MS(292, &M::createConPart), MI(292, &M::bracePartCount_x),
                    MI(292, &M::bracePartCount_y), MF(294, &M::keyHoleMargin_bottom), MF(294, &M::keyHoleMargin_top),
                    MF(294, &M::keyHoleMargin_left), MF(294, &M::keyHole_space), MF(294, &M::keyHole_size_y),
                    MF(294, &M::keyHole_depth), MF(294, &M::keyHole_EdgeAngle), MS(294, &M::createKeyHole_left),
                    MS(294, &M::createKeyHole_right), MI(306, &M::wallPrefabType), MF(306, &M::outsidePanelThickness),
                    MF(308, &M::extendLengthAtWelding), MS(309, &M::isTopFloorWall), MI(309, &M::topFloorWall_RbMsk),
                    MS(317, &M::auxiliarySwitch), MS(320, &M::createPierce_right),
                    MF(366, &M::outSidePanelHeightDifference), MS(376, &M::createSideKeyHole_OnlyInBeamHeight),
                    MF(376, &M::topKeyHoleMargin_left), MF(376, &M::topKeyHoleMargin_right),
                    MF(376, &M::topKeyHoleMargin_front), MF(376, &M::topKeyHole_space), MF(376, &M::topKeyHole_size_x),
                    MF(376, &M::topKeyHole_depth), MF(376, &M::topKeyHole_EdgeAngle), MS(376, &M::createKeyHole_Top),
                    MF(378, &M::fullHeightKeyHoleMargin_bottom), MF(378, &M::fullHeightKeyHoleMargin_top),
                    MF(378, &M::leftLinkBolt_Radius), MF(378, &M::leftLinkBolt_Length), MF(378, &M::leftLinkBolt_MarginTop),
                    MF(378, &M::leftLinkBolt_MarginBottom), MF(378, &M::leftLinkBolt_Space),
                    MF(378, &M::leftLinkBolt_InsideCon), MF(378, &M::rightLinkBolt_Radius),
                    MF(378, &M::rightLinkBolt_Length), MF(378, &M::rightLinkBolt_MarginTop),
                    MF(378, &M::rightLinkBolt_MarginBottom), MF(378, &M::rightLinkBolt_Space),
                    MF(378, &M::rightLinkBolt_InsideCon), MS(378, &M::createSideKeyHole_FullyHeight),
                    MS(378, &M::createLinkBolt_left), MS(378, &M::createLinkBolt_right), MS(382, &M::uniformWindowHeight),
                    MS(382, &M::createBeamWhenNoWindow), MF(397, &M::auxiliaryRadius),
                    MF(402, &M::onsiteHeight_bottom_outside), MS(429, &M::skipBend), MF(436, &M::walkDisLeftRight),
                    MF(436, &M::walkSpan), MF(436, &M::walkingDisTop), MF(436, &M::walkingDisBottom),
                    MF(436, &M::walkingWidth), MF(436, &M::walkingDiameterTop), MF(436, &M::walkingDiameterSide),
                    MF(436, &M::walkingDiameterBottom), MF(436, &M::cMKRadius), MF(436, &M::cMKDisToLR),
                    MF(436, &M::cMKSpanX), MF(436, &M::cMKMidLeftSpan), MF(436, &M::cMKDisToTop),
                    MF(436, &M::cMKDisToBottom), MF(436, &M::cMKSpanY)})
        e.push_back(x);
    // Sets no field, yet the reader has to consume it: without this entry, what follows in files
    // from 436 on would be off by one value.
    e.push_back({436, [](fixture::Bytes& b, M&, fixture::Seq&) { b.v(0); }});  // unused integer
    for (MainEntry x : {MF(436, &M::intersectEnhanceLen), MS(436, &M::cMKAutoSetMidLeftSpan), MS(436, &M::intersecteAddEnhance),
                    MS(436, &M::intersecteRebarBend), MS(443, &M::createPierce_top), MS(443, &M::createPierce_bottom),
                    MF(443, &M::pierceMarginWallSpacingY), MF(445, &M::bracePartDepth), MF(445, &M::bracePartRadius)})
        e.push_back(x);
    // The one string in the table, with a name such as RING-42 made from the sequence. It sits
    // between fields of 445 and 454, so its place matters as much as that of a number.
    e.push_back({454, [](fixture::Bytes& b, M& m, fixture::Seq& s) {
                     m.ringTypeName = "RING-" + std::to_string(s.next() % 1000);
                     b.s(m.ringTypeName);
                 }});
    for (MainEntry x : {MS(454, &M::setHoistingMargin), MF(461, &M::hoistingMarginLeftPercent),
                    MF(461, &M::hoistingMarginRightPercent), MS(461, &M::hoistingPosPercent),
                    MF(466, &M::rTopWallDirctionAnchorLen), MF(466, &M::aTopWallDirctionAnchorLen),
                    MI(466, &M::topWallDirctionAnchorType), MS(485, &M::mergeEdgeEndpoint),
                    MF(485, &M::mergeEdgeEndpointThreshold)})
        e.push_back(x);
    return e;
}

// Every stored field compared exactly (floats by bit pattern).
void expectSame(const M& a, const M& b, int version)
{
    // Comparing the bits is stricter than comparing the values: 0 and -0 count as different, and a
    // NaN would match itself.
    for (float M::*f : M::comparedFloats())
        EXPECT_EQ(std::bit_cast<uint32_t>(a.*f), std::bit_cast<uint32_t>(b.*f)) << "version " << version;
    for (uint8_t M::*s : M::comparedSwitches())
        EXPECT_EQ(a.*s, b.*s) << "version " << version;
    // The arrays are compared by themselves because the switch list holds pointers to single
    // bytes, which cannot point into an array.
    EXPECT_EQ(a.haveWindowPlate, b.haveWindowPlate);
    EXPECT_EQ(a.sideSwitches, b.sideSwitches);
    // The whole numbers are listed by hand here, unlike the floats and switches, whose lists come
    // from the class. A new integer field has to be added to this list or its loss goes unnoticed.
    for (int32_t M::*i : {&M::rebar_Intensity, &M::anti_Earthquake_Level, &M::concrete_Intensity, &M::wall_Hoisting_Type,
                          &M::hoistingCount, &M::weightVerticalCount_max, &M::bracePartCount_x, &M::bracePartCount_y,
                          &M::topWallDirctionAnchorType, &M::topFloorWall_RbMsk, &M::wallPrefabType})
        EXPECT_EQ(a.*i, b.*i) << "version " << version;
    EXPECT_EQ(a.ringTypeName, b.ringTypeName) << "version " << version;
    EXPECT_EQ(a.settingLabel, b.settingLabel);
}

// The ring name expected for files that store none. It depends on whether the hoisting type is 0,
// and is empty if no default ring is found.
std::string defaultRing(int32_t hoisting)
{
    auto ring = getDefaultRingRebarProperty(hoisting == 0);
    return ring ? ring->name : std::string();
}

}  // namespace

// Builds the bytes and the expected record side by side for each version, loads the bytes and
// compares. Fields newer than the version must come out as defaults, apart from two that are
// derived from older ones.
TEST(MainSettingRecord, CurrentLayoutAtEveryVersionFromHandWrittenBytes)
{
    // Mostly the versions at which the layout gains fields, some with the version just before (302
    // and 303, 453 and 454), and 516 beyond the last change.
    for (int version : {290, 292, 294, 302, 303, 306, 308, 309, 317, 320, 366, 376, 377, 378, 382, 397, 402, 429, 436,
                        443, 445, 453, 454, 461, 466, 485, 516}) {
        // Gives each version its own repeatable values; the product wraps around in 32 bits, which
        // is well defined for unsigned numbers.
        fixture::Seq seq(uint32_t(version) * 2654435761u);
        M expected;
        fixture::Bytes b;
        b.v(77);
        // The second identifier is larger than 32 bits can hold, so a reader that took it for a
        // 32-bit number would show up here.
        if (version >= 258)
            b.v(123456789012LL);
        expected.settingLabel = "label " + std::to_string(version);
        b.s(expected.settingLabel);
        for (const MainEntry& e : currentLayout())
            if (version >= e.from)
                e.put(b, expected, seq);
        // Older files hold one flag for both sides, and the left one stands in for the right. This
        // has to come after the loop, which is where the left flag gets its value.
        if (version < 320)
            expected.createPierce_right = expected.createPierce_left;
        // Also after the loop, since the hoisting type that selects the ring is drawn there.
        if (version < 454)
            expected.ringTypeName = defaultRing(expected.wall_Hoisting_Type);
        // A marker behind the record: it reads back correctly only if load consumed exactly the
        // record's bytes, neither fewer nor more.
        b.s("next record");

        M read;
        Loader loader(b.data);
        read.load(loader, version);
        expectSame(expected, read, version);
        EXPECT_EQ(read.fileId, 77u);
        std::string next;
        loader.readStringOrThrow(next);
        EXPECT_EQ(next, "next record") << "version " << version;
    }
}

// Checks save without the help of load, so a mistake made alike in both cannot cancel out.
TEST(MainSettingRecord, WrittenRecordIsTheHandWrittenCurrentLayout)
{
    fixture::Seq seq(99);
    M expected;
    fixture::Bytes b;
    expected.settingLabel = "W-1";
    // The two identifiers are taken from the record itself, as save writes whatever this object
    // carries.
    b.v(expected.runtimeId).v(expected.uniqueId).s(expected.settingLabel);
    // No version check here: save writes the newest layout, so each entry takes part.
    for (const MainEntry& e : currentLayout())
        e.put(b, expected, seq);
    ArchiveWriter w;
    expected.save(w);
    EXPECT_EQ(w.bytes(), b.data);
}

// The table serves only to fill the fields and its bytes are thrown away; what is tested is that
// load and save agree with each other.
TEST(MainSettingRecord, SeededRoundTripKeepsEveryFieldBitExact)
{
    for (uint32_t seed : {1u, 7u, 12345u}) {
        fixture::Seq seq(seed);
        M original;
        fixture::Bytes ignored;
        for (const MainEntry& e : currentLayout())
            e.put(ignored, original, seq);
        original.settingLabel = "seed";
        ArchiveWriter w;
        original.save(w);
        M back;
        Loader loader(w.bytes());
        back.load(loader, 516);
        EXPECT_TRUE(loader.atEnd());
        // equals allows a small tolerance, so the bit-exact comparison after it is the stricter
        // check.
        EXPECT_TRUE(original.equals(back));
        expectSame(original, back, 516);
    }
}

TEST(MainSettingRecord, EveryCutOffPrefixRaises)
{
    M original;
    original.settingLabel = "cut";
    ArchiveWriter w;
    original.save(w);
    const std::string& bytes = w.bytes();
    // Cuts after each byte, within numbers and strings too. The full length is left out because
    // that one must load.
    for (size_t n = 1; n < bytes.size(); ++n) {
        M m;
        Loader loader(bytes.substr(0, n));
        EXPECT_THROW(m.load(loader, 516), LoaderError) << "prefix " << n;
    }
}

namespace {

// The older layout (225 to 289) with the values of the derivation example.
std::string oldLayout(int version, float a, float b, float c, float d, int32_t hoisting, int32_t switchValue)
{
    // a to d are the raw lengths from which the warm layer's measures are worked out before
    // version 234; from then on a, b, c and d are not written and the results are stored instead.
    fixture::Bytes x;
    x.v(5);
    if (version >= 258)
        x.v(0);
    // Versions 226 to 283 carry the settings of the part types in front of the wall's own. The
    // tests look at none of these values, but one miscounted entry would shift the label and the
    // numbers behind it.
    if (version >= 226 && version < 284) {
        for (int i = 0; i < 11; ++i)
            x.f(0.5f);  // beam: 11 floats, 6 lenient and 2 plain integers
        for (int i = 0; i < 8; ++i)
            x.v(3);
        for (int i = 0; i < 10; ++i)
            x.f(0.25f);  // body
        x.v(1).v(2);
        if (version >= 255)
            x.v(4);
        for (int i = 0; i < 8; ++i)
            x.f(0.125f);  // edge member
        x.v(8);
        for (int i = 0; i < 7; ++i)
            x.f(0.2f);  // flat
        if (version >= 255)
            x.v(0);
        // Six values before version 255, eight from then on.
        for (int i = 0; i < (version >= 255 ? 8 : 6); ++i)
            x.f(0.3f);  // link
        for (int i = 0; i < 6; ++i)
            x.f(0.4f);  // outer facing
    }
    x.s("old").f(0.08f);
    // b and c are read together with a, while d comes later: behind the main width in 230 to 233,
    // and in place of the main width block before 230.
    if (version < 234)
        x.f(a).f(b).f(c);
    x.f(0.15f).f(0.01f);
    if (version >= 230) {
        x.f(0.25f);
        if (version < 234)
            x.f(d);
        x.f(0.03f).f(0.04f).f(0.011f).f(0.036f);
    } else {
        x.f(d);
    }
    // Stored outright from 234 on: 0.31 is read as the left warm length and 0.022 as the right
    // warm half space, with nothing left to derive.
    if (version >= 234)
        x.f(0.31f).f(0.32f).f(0.012f).f(0.021f).f(0.022f);
    // Twenty rising values, 1 to 20, so that a shift by one place is visible: the last one must
    // arrive in hoistingMarginRight as 20.
    for (int i = 0; i < 20; ++i)
        x.f(1.0f + float(i));
    if (version >= 239)
        x.f(0.11f).f(0.12f).f(0.13f).f(0.14f);
    if (version >= 285)
        x.f(0.21f).v(5);
    x.v(1).v(2).v(3).v(hoisting);
    // Eleven switches share one value, which lets a test feed them something other than 0 or 1.
    for (int i = 0; i < 11; ++i)
        x.v(switchValue);
    x.v(4);
    // The last value is the pierce flag; its 0 has to reach the left and the right side alike.
    if (version >= 289)
        x.f(0.009f).f(0.16f).v(0);
    x.s("after");
    return x.data;
}

}  // namespace

// The versions lie on both sides of most layout changes, such as 229 and 230 or 233 and 234, so a
// limit that is off by one fails here.
TEST(MainSettingRecord, OlderLayoutsFromHandWrittenBytes)
{
    for (int version : {225, 226, 229, 230, 233, 234, 238, 239, 255, 258, 283, 284, 285, 289}) {
        M m;
        Loader loader(oldLayout(version, 0.5f, 0.01f, 0.03f, 0.0f, 3, 1));
        m.load(loader, version);
        std::string next;
        loader.readStringOrThrow(next);
        EXPECT_EQ(next, "after") << version;
        EXPECT_EQ(m.settingLabel, "old");
        EXPECT_FLOAT_EQ(m.warmComponentWidth, 0.08f);
        EXPECT_EQ(m.wall_Hoisting_Type, 1) << "stored 3 reads as 1";
        EXPECT_EQ(m.haveWarmComponent, 1);
        EXPECT_EQ(m.createHoisting, 1);
        EXPECT_EQ(m.hoistingCount, 4);
        EXPECT_FLOAT_EQ(m.hoistingMarginRight, 20.0f);
        if (version < 234) {
            // With a = 0.5, b = 0.01, c = 0.03 and d = 0 the left length is a - c = 0.47. As d is
            // zero, the right length is taken from a too, and both half spaces are c - b = 0.02.
            EXPECT_NEAR(m.warmComponentLength_left, 0.47f, 1e-6f) << version;
            EXPECT_NEAR(m.warmComponentLength_right, 0.47f, 1e-6f);
            EXPECT_NEAR(m.warmCompentHalfSpace_left, 0.02f, 1e-6f);
            EXPECT_NEAR(m.warmCompentHalfSpace_right, 0.02f, 1e-6f);
            EXPECT_FLOAT_EQ(m.outSideCompentHalfSpace_left, 0.01f);
        } else {
            EXPECT_FLOAT_EQ(m.warmComponentLength_left, 0.31f);
            EXPECT_FLOAT_EQ(m.warmCompentHalfSpace_right, 0.022f);
        }
        // A value that the version does not store yet must read as the fallback given on the
        // right, for example 0.2 for the main width before 230.
        EXPECT_FLOAT_EQ(m.mainComponentWidth, version >= 230 ? 0.25f : 0.2f);
        EXPECT_FLOAT_EQ(m.weightReduceUpSpace, version >= 239 ? 0.11f : 0.1f);
        EXPECT_EQ(m.weightVerticalCount_max, version >= 285 ? 5 : 3);
        EXPECT_FLOAT_EQ(m.pierceRadius, version >= 289 ? 0.009f : 0.0075f);
        if (version >= 289) {
            EXPECT_EQ(m.createPierce_left, 0);
            EXPECT_EQ(m.createPierce_right, 0);
        }
    }
}

// Feeds the value 2, which must read as off. Treating any nonzero value as on would fail here,
// although the test above, with its value 1, would still pass.
TEST(MainSettingRecord, OldLayoutSwitchesAreTrueOnlyForOne)
{
    M m;
    Loader loader(oldLayout(283, 0, 0, 0, 0, 0, 2));
    m.load(loader, 283);
    EXPECT_EQ(m.haveOutsideComponent, 0);
    EXPECT_EQ(m.createHoisting, 0);
    EXPECT_EQ(m.wall_Hoisting_Type, 0);
}

// d is 0.7 here and not zero, so the right length comes from d: 0.7 - 0.05 = 0.65. The left stays
// a - c = 0.6 - 0.05 = 0.55, and the half space is c - b = 0.05 - 0.02 = 0.03.
TEST(MainSettingRecord, OldLayoutDerivationUsesAWhenDIsZero)
{
    M m;
    Loader loader(oldLayout(229, 0.6f, 0.02f, 0.05f, 0.7f, 0, 1));
    m.load(loader, 229);
    EXPECT_NEAR(m.warmComponentLength_left, 0.55f, 1e-6f);
    EXPECT_NEAR(m.warmComponentLength_right, 0.65f, 1e-6f);
    EXPECT_NEAR(m.warmCompentHalfSpace_left, 0.03f, 1e-6f);
}

// The label takes no part in the comparison, while the ring name and the flags do. Lengths that
// differ by 0.0003 still count as equal, those 0.0005 apart do not.
TEST(MainSettingRecord, ComparisonToleranceAndLabel)
{
    M a, b;
    b.settingLabel = "other";
    EXPECT_TRUE(a.equals(b));
    b.mainComponentWidth += 0.0003f;
    EXPECT_TRUE(a.equals(b));
    // Set afresh from a, because adding to b again would give a difference of 0.0008 and say
    // nothing about 0.0005.
    b.mainComponentWidth = a.mainComponentWidth + 0.0005f;
    EXPECT_FALSE(a.equals(b));
    M c;
    c.ringTypeName = "X";
    EXPECT_FALSE(a.equals(c));
    M d;
    // Changing the last element shows that the comparison runs to the end of the array.
    d.sideSwitches[3] = 1;
    EXPECT_FALSE(a.equals(d));
    // The counted runs: 86 floats, then 20; 35 switch bytes with the window-plate arrays.
    EXPECT_EQ(M::comparedFloats().size(), 106u);
    // Asks for 28 entries in the list: one of them is not part of the run and the two arrays add
    // four flags each, so 28 - 1 + 8 = 35.
    EXPECT_EQ(M::comparedSwitches().size() - 1 + 8, 35u);
}

// On a fresh record, choosing type 0 returns false and type 2 returns true. The setter also
// applies the type's defaults, here the key holes, link bolts and cover.
TEST(MainSettingRecord, WallTypeDefaults)
{
    M m;
    EXPECT_FALSE(m.setWallPrefabType(0));
    EXPECT_TRUE(m.setWallPrefabType(2));
    EXPECT_EQ(m.createKeyHole_left, 1);
    EXPECT_EQ(m.createKeyHole_right, 1);
    EXPECT_EQ(m.createLinkBolt_left, 1);
    EXPECT_EQ(m.createLinkBolt_right, 1);
    EXPECT_FLOAT_EQ(m.protection_Layer_Thickness, 0.025f);
    M t3;
    t3.applyWallTypeDefaults(3);
    EXPECT_FLOAT_EQ(t3.onsiteHeight_upper_main, 0.12f);
    EXPECT_FLOAT_EQ(t3.onsiteHeight_bottom_main, 0.07f);
    M other;
    other.applyWallTypeDefaults(7);
    // A type without defaults of its own leaves the record equal to a fresh one.
    EXPECT_TRUE(other.equals(M()));
}

// Concrete cover of walls by environment class (GB 50010 Table 8.2.1: 15, 20, 25 mm): each wall
// type's default lies on that table.
TEST(MainSettingRecord, CoverPerWallTypeMatchesTheCodeTable)
{
    // In metres, like the record's other lengths.
    const float table[] = {0.015f, 0.020f, 0.025f};
    const struct {
        int type;
        float cover;
    } cases[] = {{0, 0.020f}, {1, 0.015f}, {2, 0.025f}, {3, 0.015f}};
    for (const auto& c : cases) {
        // A fresh record for each type, so that a cover set by the previous type cannot hide one
        // that is not set.
        M m;
        m.applyWallTypeDefaults(c.type);
        EXPECT_FLOAT_EQ(m.protection_Layer_Thickness, c.cover) << c.type;
        // The search compares exactly, whereas the check before it accepts a few units in the last
        // place; the default therefore has to be one of the three table values itself.
        EXPECT_NE(std::find(std::begin(table), std::end(table), m.protection_Layer_Thickness), std::end(table));
    }
}

// A setter returns whether it took the value, and a refused value must leave the record as it was.
TEST(MainSettingRecord, BoundedSetters)
{
    struct Case {
        bool (M::*setter)(float);
        float value;
        bool taken;
    };
    // 0.12 is taken for the main width, 0.1198 and 0.5002 are not. 0.20005 lies between them and
    // is still refused: it is just 0.00005 away from 0.2, the width that a record without a stored
    // one reads as. Negative values can be valid too, as -0.5 for the left warm length shows.
    const Case cases[] = {{&M::setMainComponentWidth, 0.12f, true},
                          {&M::setMainComponentWidth, 0.1198f, false},
                          {&M::setMainComponentWidth, 0.5002f, false},
                          {&M::setMainComponentWidth, 0.20005f, false},
                          {&M::setWarmComponentLengthLeft, -0.5f, true},
                          {&M::setWarmComponentLengthRight, 0.6f, false},
                          {&M::setOnsiteHeightUpper, 1.0f, true},
                          {&M::setOutsideKeyPointHeight, 0.6f, false},
                          {&M::setWindowPlateWidthLeft, 0.05f, true},
                          {&M::setWindowPlateWidthRight, 0.3f, false},
                          {&M::setOutsidePanelHeightDifference, 0.1f, true}};
    for (const Case& c : cases) {
        M m;
        const M before = m;
        EXPECT_EQ((m.*c.setter)(c.value), c.taken) << c.value;
        if (!c.taken) {
            EXPECT_TRUE(m.equals(before));
        }
    }
    M m;
    // The first call changes the flag, the second finds it already set and returns false. Index 4
    // is past the four elements and is refused as well.
    EXPECT_TRUE(m.setHaveWindowPlate(2, true));
    EXPECT_FALSE(m.setHaveWindowPlate(2, true));
    EXPECT_FALSE(m.setHaveWindowPlate(4, true));
    EXPECT_TRUE(m.setRingTypeName("R"));
    // Setting the same name again is no change, so the setter returns false.
    EXPECT_FALSE(m.setRingTypeName("R"));
}
