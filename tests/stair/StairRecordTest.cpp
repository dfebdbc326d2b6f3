// Records of the stair, its setting, landings and flights at every file version: hand-written
// bytes, save -> load -> save, and cut-off records.
#include <gtest/gtest.h>

#include <functional>

#include "FlightSettingBytes.h"
#include "HandBytes.h"
#include "LegacyBlockBytes.h"
#include "RecordingConsole.h"
#include "StairBytes.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "foundation/LogBase.h"
#include "stair/Stair.h"
#include "stair/subStairSetting.h"
#include "stair/subStairStair.h"
#include "stair/subStariPlatform.h"

using namespace zel;
using zel::test::HandBytes;

namespace {

std::string savedObject(const BaseObject& o)
{
    ArchiveWriter w;
    o.save(w);
    return w.bytes();
}

std::string savedSetting(const stairSetting& s)
{
    ArchiveWriter w;
    s.save(w);
    return w.bytes();
}

// A record has one format flag, at its very start. Each HandBytes begins with its own flag byte,
// so that byte of the nested part is dropped; left in, it would be read as a value and shift
// everything after it.
void append(HandBytes& h, const HandBytes& more) { h.bytes += more.bytes.substr(1); }

// Loaded objects save the ids they were read with (as a reopened project does).
void takeFileIds(BaseObject& o)
{
    // loadAndRoundTrip compares two saves byte by byte, so ids given out at run time must not
    // reach them. The recursion takes in children at every depth.
    o.runtimeId = o.fileId;
    for (const auto& c : o.getChildren())
        takeFileIds(*c);
}

// A setting record at the version: flip on, every value distinct from its default.
HandBytes settingRecord(int version)
{
    HandBytes h;
    h.b(true).f(0.01f).f(0.06f).f(3.0f).f(5.6f).f(2.9f).i(2).i(1).f(0.12f).f(0.016f);
    h.i(2).i(1).f(0.26f).f(0.15f).i(10).i(1).f(0.26f).f(0.15f).i(10);
    h.f(0.4f).f(0.41f).f(0.02f).f(-0.03f).f(0.3f);
    h.i(3);
    h.f(0.025f).f(0.031f).f(0.012f).f(0.021f);
    h.i(4).i(2).f(0.025f);
    if (version >= 460)
        h.f(0.05f);
    return h;
}

// Input for flightRecord. The offsets, shifts and sideExtension differ from what a flight holds
// when its record lacks them (0, 0 and 1), so a test can tell a value that was read from one left
// alone.
struct FlightValues {
    int index = 0;
    float offsets[4] = {0.01f, 0.02f, 0.03f, 0.04f};  // bottom shaft, bottom edge, top shaft, top edge
    float stepShift = 0.05f, bottomEnd = 0.06f, topEnd = 0.07f;
    int sideExtension = 3;
    int link = 0;
};

// The order changes with the version as well as the set of values: the index comes first below
// 278, after stepShift from 278 to 298, and between the offsets and stepShift from 299. Version
// 277 alone has the offsets behind the index.
void flightRecord(HandBytes& h, int v, const FlightValues& f)
{
    test::baseRecord(h, v, "subStairStair");
    if (v < 278) {
        h.i(f.index);
        if (v == 277)
            for (float o : f.offsets) h.f(o);
    } else {
        for (float o : f.offsets) h.f(o);
        if (v >= 299)
            h.i(f.index);
        h.f(f.stepShift);
        if (v >= 299)
            h.f(f.bottomEnd).f(f.topEnd);
        else
            h.i(f.index);
    }
    if (v >= 302)
        h.i(f.sideExtension);
    test::emptyGroups(h, v);
    if (v >= 405) {
        // Link 0 means the flight has its own setting, which follows at once. With another link
        // the record ends here.
        h.i(f.link);
        if (f.link == 0)
            append(h, test::encode(test::defaultEntries(), v));
    }
}

// A whole stair at the version: the settings block of that version, two landings stored
// top first, two flights, an edge hole (from 357) and no reverse models (from 389).
HandBytes stairRecord(int v)
{
    HandBytes h;
    test::baseRecord(h, v, "Stair");
    // The stair values have three layouts, split at 405 and 464. block404 is asked for two flights
    // so that its step table matches the two flight records below; the other layouts hold two
    // anyway.
    if (v >= 464)
        append(h, settingRecord(v));
    else if (v >= 405)
        append(h, test::block405(v));
    else
        append(h, test::block404(v, 2));
    float offsets[4] = {0.1f, -0.1f, 0, 0};
    h.i(2);
    h.s("[pf]");
    // Heights and indexes agree, so numbering by height, used below 299, gives the same result as
    // the stored indexes.
    test::landingRecord(h, v, 3.0f, 1, offsets);
    h.s("[pf]");
    test::landingRecord(h, v, 1.5f, 0, offsets);
    h.i(2);
    for (int k = 0; k < 2; ++k) {
        FlightValues f;
        f.index = k;
        h.s("[st]");
        flightRecord(h, v, f);
    }
    if (v > 356)
        h.i(1).f(-0.01f).f(0.5f).f(1.0f).f(1.2f);
    if (v > 388)
        h.i(0);
    return h;
}

// Loads, then checks that the save of what was read reads back and saves the same bytes.
template <class T>
std::shared_ptr<T> loadAndRoundTrip(const std::string& bytes, int version)
{
    auto object = makeObject<T>();
    Loader l(bytes);
    // EXPECT is used because the ASSERT macros work only in functions that return void; after a
    // failed load the function still runs to its end.
    EXPECT_TRUE(object->load(l, version)) << version;
    EXPECT_TRUE(l.atEnd()) << version << " stopped at " << l.position() << " of " << l.size();
    takeFileIds(*object);
    // The save uses the current layout whatever `version` was, so it cannot be compared with the
    // input. It is read back at kArchiveVersion and saved once more, and those two saves must
    // match.
    const std::string first = savedObject(*object);
    auto again = makeObject<T>();
    Loader l2(first);
    EXPECT_TRUE(again->load(l2, kArchiveVersion)) << version;
    EXPECT_TRUE(l2.atEnd()) << version;
    takeFileIds(*again);
    EXPECT_EQ(savedObject(*again), first) << version;
    return object;
}

}  // namespace

// ---- Setting record ------------------------------------------------------------------------------

TEST(StairSettingRecord, HandBytesReadAndSaveAgain)
{
    for (int version : {459, 460, 516}) {
        const HandBytes h = settingRecord(version);
        stairSetting s;
        Loader l(h.bytes);
        ASSERT_TRUE(s.load(l, version));
        EXPECT_TRUE(l.atEnd()) << version;
        EXPECT_TRUE(s.flipStartFlight);
        EXPECT_FLOAT_EQ(s.platformTopRaise, 0.01f);
        EXPECT_FLOAT_EQ(s.platformTopDrop, 0.06f);
        EXPECT_FLOAT_EQ(s.length, 5.6f);
        ASSERT_EQ(s.steps.size(), 2u);
        EXPECT_EQ(s.steps[1], (StepCompList{{0.26f, 0.15f, 10}}));
        EXPECT_FLOAT_EQ(s.topPlatformLengthRevise, -0.03f);
        EXPECT_FLOAT_EQ(s.flightStartOffset, 0.3f);
        EXPECT_EQ(s.rebarIntensity, 3);
        EXPECT_FLOAT_EQ(s.platformSeatGap, 0.012f);
        EXPECT_EQ(s.concreteIntensity, 4);
        EXPECT_EQ(s.cutFlightNum, 2);
        EXPECT_FLOAT_EQ(s.shaftOffset, version >= 460 ? 0.05f : 0.0f) << version;
        // A setting read at 459 saves one value more than its input had, the shaftOffset of 0, so
        // only versions from 460 can give back the same bytes.
        if (version >= 460) {
            EXPECT_EQ(savedSetting(s), h.bytes);
        }
    }
}

TEST(StairSettingRecord, DefaultsAndBoundedCounts)
{
    const stairSetting fresh;
    HandBytes h;
    h.b(false).f(0).f(0.05f).f(0).f(5.4f).f(3.0f).i(2).i(1).f(0.1f).f(0.015f).i(0);
    h.f(0.4f).f(0.4f).f(0).f(0).f(0).i(2).f(0.02f).f(0.03f).f(0.01f).f(0.02f).i(2).i(1).f(0.02f).f(0);
    // Pins the defaults as stored: the step table is empty although the flight count is 2, and the
    // last value is shaftOffset 0.
    EXPECT_EQ(savedSetting(fresh), h.bytes);
    // A step table count far beyond the bytes left is refused before anything is sized by it.
    HandBytes bad;
    bad.b(false).f(0).f(0.05f).f(0).f(5.4f).f(3.0f).i(2).i(1).f(0.1f).f(0.015f).i(1000000000);
    stairSetting s;
    Loader l(bad.bytes);
    EXPECT_THROW(s.load(l, 516), LoaderError);
}

// ---- Landing record --------------------------------------------------------------------------------

TEST(StairLandingRecord, Versions277To299)
{
    for (int v : {277, 298, 299, 516}) {
        HandBytes h;
        float offsets[4] = {0.1f, 0.2f, 0.3f, 0.4f};
        test::landingRecord(h, v, 1.5f, 2, offsets);
        auto landing = loadAndRoundTrip<subStariPlatform>(h.bytes, v);
        EXPECT_EQ(landing->platformSize, VORN::Vector3(2.0f, 0.1f, 3.0f)) << v;
        EXPECT_FLOAT_EQ(landing->bottomOffsetShaft, v >= 278 ? 0.1f : 0.0f) << v;
        EXPECT_FLOAT_EQ(landing->topOffsetEdge, v >= 278 ? 0.4f : 0.0f) << v;
        // Below 299 a landing has no stored index and keeps 0 when loaded alone. Numbering by
        // height needs all the landings and happens when a whole stair is loaded.
        EXPECT_EQ(landing->flightIndex, v >= 299 ? 2 : 0) << v;
        EXPECT_EQ(landing->getPosition().y, 1.5f);
        // A landing loaded alone stays marked dirty, while the StairRecord tests expect a whole
        // stair to come back unmarked.
        EXPECT_TRUE(landing->isRenderDataDirty());
    }
}

// ---- Flight record ----------------------------------------------------------------------------------

TEST(StairFlightRecord, EveryVersionStep)
{
    struct Expect {
        int v;
        bool offsets, shifts, sideExtension, ownSetting;
        uint8_t fiveFlags, liftFlag;
    };
    // Apart from 516 the versions come in neighbouring pairs, so a change shows between two rows:
    // 303 and 304 differ only in fiveFlags, 354 and 355 only in liftFlag.
    const Expect cases[] = {
        {271, false, false, false, false, 1, 1}, {272, false, false, false, false, 1, 1},
        {273, false, false, false, false, 1, 1}, {274, false, false, false, false, 1, 1},
        {277, true, false, false, false, 1, 1},  {278, true, false, false, false, 1, 1},
        {287, true, false, false, false, 1, 1},  {288, true, false, false, false, 1, 1},
        {298, true, false, false, false, 1, 1},  {299, true, true, false, false, 1, 1},
        {301, true, true, false, false, 1, 1},   {302, true, true, true, false, 1, 1},
        {303, true, true, true, false, 1, 1},    {304, true, true, true, false, 0, 1},
        {354, true, true, true, false, 0, 1},    {355, true, true, true, false, 0, 0},
        {404, true, true, true, false, 0, 0},    {405, true, true, true, true, 0, 0},
        {516, true, true, true, true, 0, 0},
    };
    for (const Expect& c : cases) {
        FlightValues values;
        values.index = 1;
        HandBytes h;
        flightRecord(h, c.v, values);
        auto f = loadAndRoundTrip<subStairStair>(h.bytes, c.v);
        EXPECT_EQ(f->flightIndex, 1) << c.v;
        EXPECT_FLOAT_EQ(f->bottomOffsetEdge, c.offsets ? 0.02f : 0.0f) << c.v;
        EXPECT_FLOAT_EQ(f->topOffsetEdge, c.offsets ? 0.04f : 0.0f) << c.v;
        EXPECT_FLOAT_EQ(f->stepShift, c.v >= 278 ? 0.05f : 0.0f) << c.v;
        EXPECT_FLOAT_EQ(f->bottomEndOffset, c.shifts ? 0.06f : 0.0f) << c.v;
        EXPECT_FLOAT_EQ(f->topEndOffset, c.shifts ? 0.07f : 0.0f) << c.v;
        EXPECT_EQ(f->sideExtensionFlags, c.sideExtension ? 3 : 1) << c.v;
        EXPECT_EQ(f->endBlockBarsDirty, c.fiveFlags) << c.v;
        EXPECT_EQ(f->edgeBarsDirty, c.fiveFlags) << c.v;
        EXPECT_EQ(f->liftPointBarsDirty, c.liftFlag) << c.v;
        EXPECT_EQ(f->settingLink, 0) << c.v;
        // A flight must end up with its own setting even below 405, where its record holds none,
        // and that setting must point back to this flight.
        ASSERT_TRUE(f->ownSetting) << c.v;
        EXPECT_EQ(f->ownSetting->owner, f.get()) << c.v;
        for (int slot = 0; slot < subStairStair::kGroupCount; ++slot)
            EXPECT_EQ(f->group(slot), nullptr) << c.v;
    }
}

TEST(StairFlightRecord, GroupsSettingLinkAndForeignTags)
{
    // A flight with two groups and a shared setting saves and reads back the same.
    auto stair = makeObject<Stair>();
    auto f = std::static_pointer_cast<subStairStair>(stair->createPart(1));
    f->ensureGroup(subStairStair::FTL);
    f->ensureGroup(subStairStair::LSS);
    f->settingLink = 2;
    const std::string bytes = savedObject(*f);
    auto back = loadAndRoundTrip<subStairStair>(bytes, kArchiveVersion);
    EXPECT_TRUE(back->group(subStairStair::FTL));
    EXPECT_TRUE(back->group(subStairStair::LSS));
    EXPECT_FALSE(back->group(subStairStair::TPL));
    EXPECT_EQ(back->settingLink, 2);

    // A block whose tag is not the expected one is consumed without its flag.
    HandBytes h;
    test::baseRecord(h, 516, "subStairStair");
    h.f(0).f(0).f(0).f(0).i(0).f(0).f(0).f(0).i(1);
    // No 0 follows this tag, unlike the others. If the loader took a flag here, it would eat the
    // length of the text [TPH] and every later read would be out of step; reaching the exact end
    // shows that it does not.
    h.s("[XX]");  // in place of [TPL]
    for (const char* tag : {"[TPH]", "[FTL]", "[FTLT]", "[FTH]", "[KH]", "[ER]", "[LP]", "[LS]", "[LSS]"})
        h.s(tag).i(0);
    // Nothing follows link 1, so the loader must not look for setting values here or it would run
    // past the end.
    h.i(1);
    auto odd = makeObject<subStairStair>();
    Loader l(h.bytes);
    EXPECT_TRUE(odd->load(l, 516));
    EXPECT_TRUE(l.atEnd());
}

TEST(StairFlightRecord, EmptyStoredEdgeGroupMeansEdgeBarsOff)
{
    auto stair = makeObject<Stair>();
    auto f = std::static_pointer_cast<subStairStair>(stair->createPart(1));
    f->ownSetting->mCreateEdgeRebar = false;
    // The group is stored but empty. Reading it back must leave the switch off, so an empty group
    // and an absent one mean different things to the loader.
    f->ensureGroup(subStairStair::ER);
    auto back = loadAndRoundTrip<subStairStair>(savedObject(*f), kArchiveVersion);
    EXPECT_FALSE(back->ownSetting->mCreateEdgeRebar);
    // Without a stored edge group the switch keeps its default.
    auto plain = std::static_pointer_cast<subStairStair>(stair->createPart(1));
    EXPECT_TRUE(loadAndRoundTrip<subStairStair>(savedObject(*plain), kArchiveVersion)->ownSetting->mCreateEdgeRebar);
}

// ---- Stair record --------------------------------------------------------------------------------------

TEST(StairRecord, EveryVersionStep)
{
    for (int v : {298, 299, 356, 357, 388, 389, 404, 405, 463, 464, 516}) {
        const HandBytes h = stairRecord(v);
        auto stair = loadAndRoundTrip<Stair>(h.bytes, v);
        EXPECT_EQ(stair->setting.owner, stair.get());
        EXPECT_FALSE(stair->isRenderDataDirty()) << v;
        // Landings read top first; before 299 they are numbered by height instead.
        const auto landings = stair->collectPlatforms(false);
        ASSERT_EQ(landings.size(), 2u) << v;
        EXPECT_EQ(landings[0]->getPosition().y, 3.0f) << v;
        EXPECT_EQ(landings[0]->flightIndex, 1) << v;
        EXPECT_EQ(landings[1]->flightIndex, 0) << v;
        const auto flights = stair->collectFlights(true);
        ASSERT_EQ(flights.size(), 2u) << v;
        EXPECT_EQ(stair->getEdgeHoles().size(), v > 356 ? 1u : 0u) << v;
        for (subStairStair* f : flights) {
            ASSERT_TRUE(f->ownSetting) << v;
            EXPECT_EQ(f->ownSetting->owner, f) << v;
        }
        const subStairSetting& own = *flights[0]->ownSetting;
        if (v <= 404) {
            // Stair values and the flight settings both come from the old block.
            EXPECT_TRUE(stair->setting.flipStartFlight);
            EXPECT_FLOAT_EQ(stair->setting.height, 2.9f);
            EXPECT_FLOAT_EQ(own.mEditBoxPlatformDownThickness, 0.2f) << v;
            EXPECT_FLOAT_EQ(own.mEditBoxPlatformUperThickness, 0.21f) << v;
            EXPECT_FLOAT_EQ(own.mFlightLongitudinal_TopSpace, 0.23f) << v;
        } else if (v <= 463) {
            // From 405 to 463 the flight record carries its own setting, yet the landing
            // thicknesses are expected from the stair's block: 0.19 and 0.23. From 464 the stair
            // values hold no thickness and the flight has 0.18.
            EXPECT_FLOAT_EQ(stair->setting.length, 5.5f);
            EXPECT_FLOAT_EQ(stair->setting.shaftOffset, v >= 460 ? 0.05f : 0.0f);
            EXPECT_FLOAT_EQ(own.mEditBoxPlatformDownThickness, 0.19f) << v;
            EXPECT_FLOAT_EQ(own.mEditBoxPlatformUperThickness, 0.23f) << v;
        } else {
            EXPECT_FLOAT_EQ(stair->setting.length, 5.6f);
            EXPECT_FLOAT_EQ(own.mEditBoxPlatformDownThickness, 0.18f) << v;
        }
    }
}

TEST(StairRecord, OldLandingsAreNumberedByHeight)
{
    // Stored top first with index 1 then 0: before 299 the indexes come from the heights.
    HandBytes h;
    test::baseRecord(h, 298, "Stair");
    append(h, test::block404(298, 1));
    float offsets[4] = {0, 0, 0, 0};
    h.i(3);
    // The heights are stored neither rising nor falling, so counting in stored order, from either
    // end, would give wrong indexes. Sorted from the lowest, 0.5 gets 0, 1.5 gets 1 and 3.0 gets
    // 2.
    for (float y : {3.0f, 0.5f, 1.5f}) {
        h.s("[pf]");
        test::landingRecord(h, 298, y, 0, offsets);
    }
    h.i(0);
    auto stair = makeObject<Stair>();
    Loader l(h.bytes);
    ASSERT_TRUE(stair->load(l, 298));
    for (subStariPlatform* landing : stair->collectPlatforms(false))
        EXPECT_EQ(landing->flightIndex, landing->getPosition().y == 0.5f ? 0 : landing->getPosition().y == 1.5f ? 1 : 2);
}

TEST(StairRecord, CutOffRecordsFail)
{
    for (int v : {298, 404, 463, 516}) {
        const std::string bytes = stairRecord(v).bytes;
        // The reverse-model count is the last value: a record cut just before it ends quietly.
        const size_t quietCut = v > 388 ? bytes.size() - 1 : std::string::npos;
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            auto stair = makeObject<Stair>();
            // Built outside the try block: the constructor must accept even the empty input of cut
            // 0 and leave the failure to load.
            Loader l(bytes.substr(0, cut));
            if (cut == quietCut) {
                EXPECT_FALSE(stair->load(l, v)) << v << " at " << cut;
                continue;
            }
            try {
                stair->load(l, v);
                // Getting here is a failure even if load returned false. Apart from the quiet cut,
                // a short record has to throw.
                ADD_FAILURE() << v << ": a record cut at " << cut << " of " << bytes.size() << " loaded";
            } catch (const LoaderError& e) {
                EXPECT_STREQ(e.what(), "Loader error");
            }
        }
    }
}

TEST(StairRecord, ReverseModelsFailTheLoadUntilTheyCanBeRead)
{
    std::string bytes = stairRecord(516).bytes;
    // The last byte is the reverse-model count, 0 in a single byte, so it can be overwritten in
    // place with 1. The tag of one model is then added without the format flag that HandBytes puts
    // first.
    bytes.back() = char(1);
    bytes += HandBytes().s("[svr]").bytes.substr(1);
    auto stair = makeObject<Stair>();
    Loader l(bytes);
    EXPECT_THROW(stair->load(l, 516), LoaderError);
}

TEST(StairRecord, OutOfRangeCountsAreClamped)
{
    HandBytes h;
    test::baseRecord(h, 516, "Stair");
    HandBytes s;
    // Height 40 and 50 flights here, then 100000 steps in a group and cut flight 9 below. The load
    // corrects them to 10, 4, 100 and 3 instead of failing.
    s.b(false).f(0).f(0.05f).f(40.0f).f(5.4f).f(3.0f).i(50).i(1).f(0.1f).f(0.015f);
    s.i(1).i(1).f(0.26f).f(0.15f).i(100000);
    s.f(0.4f).f(0.4f).f(0).f(0).f(0).i(2).f(0.02f).f(0.03f).f(0.01f).f(0.02f).i(2).i(9).f(0.02f).f(0);
    append(h, s);
    h.i(0).i(0).i(0).i(0);
    auto stair = makeObject<Stair>();
    Loader l(h.bytes);
    ASSERT_TRUE(stair->load(l, 516));
    EXPECT_EQ(stair->setting.flightCount, 4);
    EXPECT_EQ(stair->setting.cutFlightNum, 3);
    EXPECT_EQ(stair->setting.steps[0][0].count, 100);
    EXPECT_FLOAT_EQ(stair->setting.height, 10.0f);
    // A part count beyond the bytes left is refused.
    HandBytes big;
    test::baseRecord(big, 516, "Stair");
    append(big, settingRecord(516));
    // This is the landing count, the first value behind the setting. Unlike the values above it is
    // refused, not clamped.
    big.i(1 << 30);
    auto other = makeObject<Stair>();
    Loader l2(big.bytes);
    EXPECT_THROW(other->load(l2, 516), LoaderError);
}

TEST(StairRecord, FlightsBeyondTheStepLimitKeepTheirLowestSteps)
{
    // Groups are stored top first: the bottom group is the last one.
    struct Case {
        std::vector<StepComp> stored, kept;
    };
    // 150 groups of one step, each with its own width (0.26, 0.261 and so on), so the check shows
    // which ones were kept. With a limit of 100 the first 50 go and the kept list starts at width
    // 0.31.
    std::vector<StepComp> ones, lastOnes;
    for (int k = 0; k < 150; ++k)
        ones.push_back({0.26f + 0.001f * float(k), 0.15f, 1});
    lastOnes.assign(ones.end() - stairSetting::kMaxFlightSteps, ones.end());
    // In the first case 100 + 100 + 30 makes 230 steps. Counted from the end, 30 and then 70 of
    // the middle group fill the limit of 100, and the first group goes. The third case holds
    // exactly 100 and stays unchanged.
    const std::vector<Case> cases = {
        {{{0.26f, 0.15f, 100}, {0.3f, 0.16f, 100}, {0.28f, 0.17f, 30}}, {{0.3f, 0.16f, 70}, {0.28f, 0.17f, 30}}},
        {ones, lastOnes},
        {{{0.26f, 0.15f, 60}, {0.3f, 0.16f, 40}}, {{0.26f, 0.15f, 60}, {0.3f, 0.16f, 40}}},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        HandBytes h;
        test::baseRecord(h, 516, "Stair");
        HandBytes s;
        s.b(false).f(0).f(0.05f).f(3.0f).f(5.4f).f(3.0f).i(1).i(1).f(0.1f).f(0.015f);
        s.i(1).i(int32_t(cases[c].stored.size()));
        for (const StepComp& g : cases[c].stored)
            s.f(g.width).f(g.height).i(g.count);
        s.f(0.4f).f(0.4f).f(0).f(0).f(0).i(2).f(0.02f).f(0.03f).f(0.01f).f(0.02f).i(2).i(1).f(0.02f).f(0);
        append(h, s);
        h.i(0).i(0).i(0).i(0);
        // Made before the load so that it can record the notice, and new for each case so that
        // counts do not add up.
        testsupport::RecordingConsole console;
        auto stair = makeObject<Stair>();
        Loader l(h.bytes);
        ASSERT_TRUE(stair->load(l, 516)) << c;
        ASSERT_EQ(stair->setting.steps.size(), 1u);
        const StepCompList& kept = stair->setting.steps[0];
        ASSERT_EQ(kept.size(), cases[c].kept.size()) << c;
        for (size_t k = 0; k < kept.size(); ++k) {
            EXPECT_EQ(kept[k].count, cases[c].kept[k].count) << c << " group " << k;
            EXPECT_FLOAT_EQ(kept[k].width, cases[c].kept[k].width) << c << " group " << k;
        }
        // A shortened flight gives one notice however many groups were dropped: case 1 loses 50
        // groups and still gives one. Case 2 is not shortened and gives none.
        EXPECT_EQ(console.count(kConsoleNotice), c < 2 ? 1 : 0) << c;
    }
}
