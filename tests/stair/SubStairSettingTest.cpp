/*
 * Checks the settings record of a single flight: its stream form across versions, its comparison
 * by groups, the limits its setters keep, the section it outlines and the values its accessors
 * answer. Expected streams come from a separate entry table encoded for a given version, so save
 * and load are held against bytes they did not produce themselves. Tests that need a stair around
 * the record fill in the steps of a FakeFlight first, then hand the flight from self() to the
 * record as its owner. The saved bytes also serve as a snapshot that shows whether a call changed
 * the record.
 */
#include "stair/subStairSetting.h"

#include <gtest/gtest.h>

#include <functional>

#include "FlightSettingBytes.h"
#include "HandBytes.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/RingRebarProperty.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "stair/Stair.h"
#include "stair/stairSetting.h"
#include "stair/subStairStair.h"

using namespace zel;
using zel::test::HandBytes;
using zel::test::Entry;
using zel::test::defaultEntries;
using zel::test::encode;

namespace {

// Turns the record into its byte stream, so that two records, or one record before and after a
// call, can be compared over everything that is saved instead of field by field.
std::string savedSubSetting(const subStairSetting& s)
{
    ArchiveWriter w;
    s.save(w);
    return w.bytes();
}

// A stair with one flight per step entry; the record under test names the flight `index`.
struct FakeFlight {
    // Declared before `stair`, because members are initialised in declaration order and the
    // reference below binds to the setting inside this object. The shared pointer also keeps that
    // setting alive while the test changes it.
    std::shared_ptr<Stair> owner = makeObject<Stair>();
    zel::stairSetting& stair = owner->setting;
    int index = 0;
    // Tops the stair up to one flight per step entry, then looks up the flight numbered `index`.
    // The steps have to be filled in beforehand: with an empty list no flight is added here.
    subStairStair* self()
    {
        std::vector<subStairStair*> have = owner->collectFlights(true);
        // Counting starts at the flights already present, so with two entries and one flight only
        // number 1 is added, and a repeated call adds nothing.
        for (int k = int(have.size()); k < int(stair.steps.size()); ++k)
            std::static_pointer_cast<subStairStair>(owner->createPart(1))->flightIndex = k;
        // The flights are collected again because `have` was taken before the missing ones were
        // created.
        for (subStairStair* f : owner->collectFlights(true))
            if (f->flightIndex == index) return f;
        return nullptr;
    }
};

// One flight of ten steps of 0.26 x 0.175.
void tenSteps(FakeFlight& f, int flights = 1)
{
    // The list and the flight count are set together, since self() goes by the list while the
    // record's checks also depend on the count.
    f.stair.steps.assign(size_t(flights), StepCompList{{0.26f, 0.175f, 10}});
    f.stair.flightCount = flights;
}

}  // namespace

TEST(SubStairSetting, NewRecordSavesTheDefaultsInTableOrder)
{
    EXPECT_EQ(savedSubSetting(subStairSetting()), encode(defaultEntries(), 516).bytes);
}

TEST(SubStairSetting, VersionThresholdsOfTheLaterEntries)
{
    // Every entry of the hand-written stream differs from the default, so each read shows.
    std::vector<Entry> changed = defaultEntries();
    // A flag is inverted and any other value raised by one: a thickness of 0.12 becomes 1.12, a
    // flag of 1 becomes 0. A field that still shows its default after loading was therefore not
    // read.
    for (Entry& e : changed) e.value = e.type == 'b' ? (e.value != 0 ? 0 : 1) : e.value + 1;
    struct Case {
        int version;
        bool keyHoles;  // # 68, 69
        bool landings;  // # 70, 71
        bool secondSet; // # 80-83
    } cases[] = {{445, false, false, false}, {446, true, false, false}, {463, true, false, false},
                 {464, true, true, false},   {503, true, true, false},  {504, true, true, true}};
    // The versions come in pairs on either side of a threshold: 445/446 for the key-hole flags,
    // 463/464 for the landing thicknesses, 503/504 for the second key-hole set.
    for (const Case& c : cases) {
        const std::string bytes = encode(changed, c.version, "DD_7").bytes;
        Loader loader(bytes);
        subStairSetting s;
        s.load(loader, c.version);
        EXPECT_FLOAT_EQ(s.mEditBoxStairThickness, 1.12f) << c.version;
        EXPECT_EQ(s.mRingTypeName, "DD_7");
        // The default is true and the changed stream holds false, so the flag turns false only
        // from version 446 on; before that the default stays.
        EXPECT_EQ(s.mSetTopKeyHole, !c.keyHoles) << c.version;
        EXPECT_EQ(s.mSetBottomKeyHole, !c.keyHoles) << c.version;
        EXPECT_FLOAT_EQ(s.mEditBoxPlatformDownThickness, c.landings ? 1.18f : 0.18f) << c.version;
        EXPECT_FLOAT_EQ(s.mEditBoxPlatformUperThickness, c.landings ? 1.18f : 0.18f) << c.version;
        EXPECT_EQ(s.mKeyHoleType_2, c.secondSet ? 1 : 0) << c.version;
        // The stream is used up exactly: a further read fails.
        int32_t more = 0;
        EXPECT_FALSE(loader.readInt(more)) << c.version;
    }
}

TEST(SubStairSetting, ReservedEntriesAreSkippedAndWrittenFixed)
{
    // Entries 30, 36, 38 and 40 get values that differ from the table. Saving after the load must
    // give the default bytes again, which shows both that the odd values were dropped and that the
    // entries after them were still read from the right place.
    std::vector<Entry> entries = defaultEntries();
    entries[30].value = 7;
    entries[36].value = 7;
    entries[38].value = 1.5;
    entries[40].value = 1.5;
    const std::string bytes = encode(entries, 516).bytes;
    Loader loader(bytes);
    subStairSetting s;
    s.load(loader, 516);
    EXPECT_EQ(savedSubSetting(s), encode(defaultEntries(), 516).bytes);
}

TEST(SubStairSetting, ShortStreamRaisesLoaderError)
{
    const std::string bytes = encode(defaultEntries(), 516).bytes;
    // Cuts after the first byte, in the middle and one byte before the end; the last one shows
    // that even an incomplete final entry raises the error.
    for (size_t cut : {size_t(1), bytes.size() / 2, bytes.size() - 1}) {
        Loader loader(bytes.substr(0, cut));
        subStairSetting s;
        EXPECT_THROW(s.load(loader, 516), LoaderError) << cut;
    }
}

TEST(SubStairSetting, ComparisonGroups)
{
    // The order must match that of the `same` array below, because these values are used as
    // indexes into it.
    enum { Geo, Landing, Flight, KeyBars, Edge, Lift };
    struct Case {
        const char* what;
        std::function<void(subStairSetting&)> change;
        int group;
    } cases[] = {
        {"thickness", [](subStairSetting& s) { s.mEditBoxStairThickness += 0.001f; }, Geo},
        {"side lifting type", [](subStairSetting& s) { s.mSideLiftPointType = 1; }, Geo},
        {"second set depth", [](subStairSetting& s) { s.mEditBoxKeyHoleDepth1_2 = 0.07f; }, Geo},
        {"top hoop", [](subStairSetting& s) { s.mTopHooping_Space = 0.2f; }, Landing},
        {"bars avoid key holes", [](subStairSetting& s) { s.mSetRebarAvoidKeyHole = true; }, Landing},
        {"flight hoop", [](subStairSetting& s) { s.mFlightHooping_Radius = 0.005f; }, Flight},
        {"stair bars avoid", [](subStairSetting& s) { s.mStairRebarAvoidKeyHole = true; }, Flight},
        {"key hole bars", [](subStairSetting& s) { s.mKeyHoleRebar_Count = 3; }, KeyBars},
        {"edge bars flag", [](subStairSetting& s) { s.mCreateEdgeRebar = false; }, Edge},
        {"ring name", [](subStairSetting& s) { s.mRingTypeName = "x"; }, Lift},
        {"side flag", [](subStairSetting& s) { s.mCreateLiftPoint_Side = false; }, Geo},
    };
    for (const Case& c : cases) {
        subStairSetting a, b;
        c.change(b);
        const bool same[6] = {a.sameGeometry(b), a.sameLandingBars(b), a.sameFlightBars(b),
                              a.sameKeyHoleBars(b), a.sameEdgeBars(b), a.sameLifting(b)};
        for (int g = 0; g < 6; ++g) {
            // The side-lifting flag and type belong to two groups.
            const bool inLifting = g == Lift && std::string(c.what).rfind("side", 0) == 0;
            // A change must make its own group differ and leave the other five equal. The
            // exception is found by the text of `what` starting with "side", so renaming a case
            // can change what is expected of it.
            EXPECT_EQ(same[g], g != c.group && !inLifting) << c.what << " group " << g;
        }
    }
    subStairSetting a, b;
    // A difference of 0.00009 still counts as equal, while the 0.001 in the thickness case above
    // does not; the tolerance lies between the two.
    b.mEditBoxStairThickness += 0.00009f;
    EXPECT_TRUE(a.sameGeometry(b));
}

TEST(SubStairSetting, SettersRefuseOutOfRangeAndUnchangedValues)
{
    struct Case {
        const char* what;
        bool (subStairSetting::*set)(float);
        float value;
        bool accepted;
    } cases[] = {
        {"depth at landing - 1 mm", &subStairSetting::setKeyHoleDepthFirst, 0.179f, true},
        {"depth within 1 mm", &subStairSetting::setKeyHoleDepthFirst, 0.1795f, false},
        {"depth zero", &subStairSetting::setKeyHoleDepthFirst, 0, false},
        {"depth same", &subStairSetting::setKeyHoleDepthFirst, 0.05005f, false},
        {"second depth", &subStairSetting::setKeyHoleDepthSecond, 0.1f, true},
        {"edge 0.08", &subStairSetting::setKeyHoleSpaceEdge, 0.08f, true},
        {"edge 0.0799", &subStairSetting::setKeyHoleSpaceEdge, 0.0799f, false},
        {"edge 0.6", &subStairSetting::setKeyHoleSpaceEdge, 0.6f, true},
        {"edge 0.61", &subStairSetting::setKeyHoleSpaceEdge, 0.61f, false},
        {"shaft 0.3", &subStairSetting::setKeyHoleSpaceShaft, 0.3f, true},
        {"end 0.15", &subStairSetting::setKeyHoleSpaceEnd, 0.15f, true},
        {"end 0.16", &subStairSetting::setKeyHoleSpaceEnd, 0.16f, false},
        {"lower 0.1", &subStairSetting::setLowerLandingThickness, 0.1f, true},
        {"lower 0.0999", &subStairSetting::setLowerLandingThickness, 0.0999f, false},
        {"upper 0.35", &subStairSetting::setUpperLandingThickness, 0.35f, true},
        {"upper 0.36", &subStairSetting::setUpperLandingThickness, 0.36f, false},
        {"thickness 0.15", &subStairSetting::setThickness, 0.15f, true},
        {"thickness 0.6", &subStairSetting::setThickness, 0.6f, false},
        {"thickness soffit misses", &subStairSetting::setThickness, 0.3f, false},
    };
    // With a landing of 0.18, a depth of 0.179 leaves the required 1 mm and is taken, while 0.1795
    // leaves half of that and is refused. The value 0.05005 is refused for another reason: it is
    // too close to the current 0.05 to count as a change.
    for (const Case& c : cases) {
        // A new flight and record for every case, so that an accepted value cannot shift the
        // limits or the "unchanged" test of the next one.
        FakeFlight flight;
        tenSteps(flight);
        subStairSetting s;
        s.owner = flight.self();
        const std::string before = savedSubSetting(s);
        EXPECT_EQ((s.*c.set)(c.value), c.accepted) << c.what;
        // The return value must agree with the effect: a refused value leaves the saved bytes as
        // they were, an accepted one alters them.
        EXPECT_EQ(savedSubSetting(s) == before, !c.accepted) << c.what;
    }
}

TEST(SubStairSetting, KeyHoleSpacingLowerBoundFollowsCoverAndBars)
{
    FakeFlight flight;
    tenSteps(flight);
    // Written through the reference into the stair's own setting, where the setter finds it via
    // the owner. The larger cover lifts the lower bound from the 0.08 of the previous test to 0.1,
    // and the two values tried lie on either side of it.
    flight.stair.coverThickness = 0.03f;
    subStairSetting s;
    s.owner = flight.self();
    // 2 x (0.03 + 0.005) + 0.03 = 0.1
    EXPECT_FALSE(s.setKeyHoleSpaceEdge(0.099f));
    EXPECT_TRUE(s.setKeyHoleSpaceEdge(0.101f));
}

TEST(SubStairSetting, FlightSectionOutline)
{
    FakeFlight flight;
    tenSteps(flight);
    subStairSetting s;
    s.owner = flight.self();
    const auto outline = s.flightSectionOutline(0);
    // An assertion that ends the test, since the lines below index up to point 5.
    ASSERT_EQ(outline.size(), 6u);
    // m = 0.4 + (0.4 + 2.6 - 0.26), f + s' = 1.75, h = 1.75 - 0.18
    EXPECT_EQ(outline[0], VORN::Vector2(0, 0));
    EXPECT_NEAR(outline[1].y, -0.18f, 1e-6f);
    EXPECT_NEAR(outline[4].x, 3.14f, 1e-5f);
    EXPECT_NEAR(outline[4].y, 1.57f, 1e-5f);
    EXPECT_NEAR(outline[5].y, 1.75f, 1e-5f);
    // The soffit points lie one thickness below the pitch line through (b, 0) and (d - e, s').
    const VORN::Vector2 u = VORN::Vector2(2.34f, 1.575f).normalisedCopy();
    for (const VORN::Vector2& p : {outline[2], outline[3]}) {
        const VORN::Vector2 rel = p - VORN::Vector2(0.4f, 0);
        EXPECT_NEAR(u.crossProduct(rel), -0.12f, 1e-5f);
    }
    // An index past the last flight, a negative index and a record without an owner all give an
    // empty outline.
    EXPECT_TRUE(s.flightSectionOutline(1).empty());
    EXPECT_TRUE(s.flightSectionOutline(-1).empty());
    EXPECT_TRUE(subStairSetting().flightSectionOutline(0).empty());
}

TEST(SubStairSetting, LandingCheckUsesTheLongerNeighbour)
{
    // Flights are numbered from the end of the list: flight 1 is list entry 0. Flight 0 is short
    // and steep, flight 1 long and flat.
    FakeFlight flight;
    flight.stair.steps = {StepCompList{{0.3f, 0.15f, 10}}, StepCompList{{0.2f, 0.2f, 10}}};
    flight.stair.flightCount = 3;
    flight.index = 0;
    subStairSetting s;
    s.owner = flight.self();
    // Ten steps contribute nine goings between the two 0.4 ends: 9 x 0.2 = 1.8 for flight 0 and 9
    // x 0.3 = 2.7 for flight 1.
    EXPECT_NEAR(s.flightPlanLength(0), 0.4f + 1.8f + 0.4f, 1e-5f);
    EXPECT_NEAR(s.flightPlanLength(1), 0.4f + 2.7f + 0.4f, 1e-5f);
    // A thick soffit that flight 0 takes but flight 1 does not: the upper landing of flight 0
    // is checked on the longer flight 1 and refused.
    s.mEditBoxStairThickness = 0.25f;
    // Both outlines are confirmed first, so that the refusal below can be put down to flight 1 and
    // not to flight 0.
    ASSERT_FALSE(s.flightSectionOutline(0).empty());
    ASSERT_TRUE(s.flightSectionOutline(1).empty());
    EXPECT_FALSE(s.setUpperLandingThickness(0.2f));
    EXPECT_FLOAT_EQ(s.mEditBoxPlatformUperThickness, 0.18f);
    // Flight 0 has no flight below it: its lower landing is checked on itself.
    EXPECT_TRUE(s.setLowerLandingThickness(0.2f));
    // When the stair counts only one flight, index 1 is past its end and flight 0 is tested.
    flight.stair.flightCount = 1;
    // The same 0.2 now counts as a change because the refused call left 0.18 in place.
    EXPECT_TRUE(s.setUpperLandingThickness(0.2f));
}

TEST(SubStairSetting, LiftingItemNames)
{
    PropertyLibrary& rings = getPropertyLibrary(kPropertyRingRebar);
    rings.clear();
    subStairSetting s;
    // With an empty library and no usable name, a record DD_1 is created, given type 3, and its
    // name stored back in the setting.
    auto main = s.liftingItemProperty();
    ASSERT_TRUE(main);
    EXPECT_EQ(s.mRingTypeName, "DD_1");
    EXPECT_EQ(main->type, 3);

    // Without this the side call could find the DD_1 made above, and its type would no longer be
    // that of a new record.
    rings.clear();
    auto side = s.sideLiftingItemProperty();
    ASSERT_TRUE(side);
    EXPECT_EQ(s.mSideRingTypeName, "DD_1");
    EXPECT_EQ(side->type, 0);  // the side variant leaves a new record's type alone

    rings.clear();
    auto loop = std::dynamic_pointer_cast<RingRebarProperty>(rings.getOrCreate("R0"));
    auto anchor = std::dynamic_pointer_cast<RingRebarProperty>(rings.getOrCreate("A3"));
    anchor->type = 3;
    // An unknown name falls back to the existing record of type 3, although R0 was added earlier,
    // and the setting takes over its name. A name that does exist is honoured whatever its type,
    // as R0 shows next.
    s.mRingTypeName = "missing";
    EXPECT_EQ(s.liftingItemProperty(), anchor);
    EXPECT_EQ(s.mRingTypeName, "A3");
    s.mRingTypeName = "R0";
    EXPECT_EQ(s.liftingItemProperty(), loop);
    // Leaves the library empty, so the records made here do not reach tests that run later.
    rings.clear();
}

TEST(SubStairSetting, PanelAccessorsFollowTheirSwitches)
{
    subStairSetting s;
    // The two sets are given different values, so an answer shows which set it came from. The
    // second set keeps its values while the switch is off and answers with them once it is on.
    s.mKeyHoleType = 0;
    s.mKeyHoleType_2 = 1;
    s.mEditBoxKeyHoleRadius_2 = 0.02f;
    s.mEditBoxKeyHoleRadius2_2 = 0.04f;
    s.mEditBoxKeyHoleDepth1_2 = 0.06f;
    // Shared key-hole set: the second set's accessors answer the first set's values.
    EXPECT_EQ(s.getKeyHoleType2(), 0);
    EXPECT_EQ(s.getKeyHoleRadiusB(), 0.025f);
    EXPECT_EQ(s.getKeyHoleRadius2B(), 0.03f);
    EXPECT_EQ(s.getKeyHoleDepth1B(), 0.05f);
    s.mSeperateKeyHoleSetting = true;
    EXPECT_EQ(s.getKeyHoleType2(), 1);
    EXPECT_EQ(s.getKeyHoleRadiusB(), 0.02f);
    EXPECT_EQ(s.getKeyHoleRadius2B(), 0.04f);
    EXPECT_EQ(s.getKeyHoleDepth1B(), 0.06f);
    EXPECT_EQ(s.getSeparateKeyHoleSetting(), 1);
    // Chamfers, fillet and grooves read 0 while switched off.
    EXPECT_EQ(s.getStepChamferUpperW(), 0.01f);
    EXPECT_EQ(s.getStepChamferDownR(), 0.01f);
    EXPECT_EQ(s.getNonSlipCount(), 2);
    // One switch covers both the upper and the lower chamfer; the groove count hangs on the other.
    s.mSetChamfer = false;
    s.mSetSlip = false;
    EXPECT_EQ(s.getStepChamferUpperW(), 0.0f);
    EXPECT_EQ(s.getStepChamferUpperH(), 0.0f);
    EXPECT_EQ(s.getStepChamferDownR(), 0.0f);
    EXPECT_EQ(s.getNonSlipCount(), 0);
    // Plain ones.
    EXPECT_EQ(s.getSetTopKeyHole(), 1);
    EXPECT_EQ(s.getIsCreateStepHoleM3(), 0);
    EXPECT_EQ(s.getKeyHoleRebarCount(), 2);
    EXPECT_EQ(s.getCreateEdgeRebar(), 1);
    EXPECT_EQ(s.getEdgeRebarTopRadius(), 0.007f);
    EXPECT_EQ(s.getLiftPointRebarEdgeSpace(), 0.05f);
    EXPECT_EQ(s.getFlightLongitudinalTopShaftSpace(), 0.05f);
}
