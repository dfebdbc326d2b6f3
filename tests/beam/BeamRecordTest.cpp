// The beam record at every file version: hand-written bytes, save -> load -> save, cut-off
// records, the rules for plain beams and old files, breaks sorted on loading, and the built-in
// text of undo.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "BeamBytes.h"
#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "model/ObjectFactory.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "wall/WallBuildIn_base.h"

using namespace zel;
using zel::test::HandBytes;
using namespace zel::test::beam;

namespace {

// Feeds Beam2::load with records put together by hand for many file versions, and checks which
// parts are read, which are marked for rebuilding and when a LoaderError is raised. The round
// trips save a loaded beam and compare bytes, which covers fields without a check of their own.
// Ids need care there: a loaded object keeps the stored id apart from its runtime id, so
// takeFileIds must run between loading and saving or the bytes would differ. Damaged records start
// from a valid one that is cut short or has one count replaced.
std::string saved(const BaseObject& o)
{
    ArchiveWriter w;
    o.save(w);
    return w.bytes();
}

// Copies the stored ids over the runtime ids through the whole tree of children. The built-in
// items are held in the beam's own list and are handled separately.
void takeFileIds(BaseObject& o)
{
    o.runtimeId = o.fileId;
    if (auto* beam = dynamic_cast<Beam2*>(&o))
        for (const auto& item : beam->builtIns)
            item->runtimeId = item->fileId;
    for (const auto& c : o.getChildren())
        takeFileIds(*c);
}

std::shared_ptr<Beam2> loadedBeam(const std::string& bytes, int version)
{
    auto beam = makeObject<Beam2>();
    Loader l(bytes);
    EXPECT_NO_THROW(beam->load(l, version)) << "version " << version << " at byte " << (bytes.size() - l.bytesLeft());
    // A record read without an error can still leave bytes over, which would shift everything that
    // follows it in a file, so the end is checked too.
    EXPECT_TRUE(l.atEnd()) << "version " << version << ": " << l.bytesLeft() << " bytes left";
    return beam;
}

// A group record of n bent bars (without the stream's leading flag).
std::string groupRecord(int n, float radius)
{
    auto group = makeObject<RebarBatch>();
    for (int k = 0; k < n; ++k) {
        auto bar = group->addRebar(RebarKind::Bend);
        bar->assignRadius(radius);
        // Spaces the bars 0.1 apart in z from -0.1: three bars lie at -0.1, 0 and 0.1.
        bar->assignOffset(VORN::Vector3(0, 0.05f, -0.1f + 0.1f * float(k)));
        bar->editShape().addPoint(VORN::Vector3(-2.8f, 0, 0));
        bar->editShape().addPoint(VORN::Vector3(2.8f, 0, 0));
        bar->editShape().currentLine = -1;
    }
    return saved(*group).substr(1);
}

// An absent group and an empty one both count as 0; a test that needs to tell them apart must
// check the pointer.
size_t liveBars(const RebarBatch* group) { return group ? group->copyRebarList(true).size() : 0; }

BeamRecordCase fullCase(int version)
{
    BeamRecordCase c;
    c.version = version;
    // Group records as today's groups write them; older files carry absent
    // groups (their group records are the bar code's own tests).
    if (version == 516)
        c.groups = {{"[bo]", groupRecord(3, 0.011f)}, {"[tw]", groupRecord(2, 0.008f)}, {"[axi]", groupRecord(1, 0.006f)}};
    c.items = {{"hole-a", 0.5f, 0.2f}, {"hole-b", -1.0f, 0.25f}};
    // Listed out of order on purpose of the sort check: 1.2 comes before -0.8, and loading has to
    // swap them.
    c.breaks = {{1.2f, 0.3f, 0.25f, {7, -3}}, {-0.8f, 0.2f, 0.3f, {}}};
    c.manualRings = true;
    c.order[0] = 12, c.order[1] = 3, c.order[2] = 4;
    return c;
}

}  // namespace

TEST(BeamRecordTest, HandWrittenRecordsAtTheVersionThresholds)
{
    // Mostly pairs on either side of a version at which the record changes, such as 354 and 355
    // for the built-in items or 419 and 420 for the breaks. A new threshold needs its own pair
    // here.
    for (int v : {327, 328, 331, 332, 334, 335, 341, 342, 345, 346, 354, 355, 389, 390, 419, 420, 431, 432, 458,
                  459, 516}) {
        SCOPED_TRACE(v);
        const BeamRecordCase c = fullCase(v);
        const auto beam = loadedBeam(beamRecord(c), v);
        // Before 328 the stored size is not taken over: the beam comes out plain with length 0,
        // although the case describes a precast one.
        if (v < 328) {
            EXPECT_FALSE(beam->isPrecast());
            EXPECT_EQ(beam->length, 0.0f);
            continue;
        }
        EXPECT_TRUE(beam->isPrecast());
        EXPECT_FLOAT_EQ(beam->length, 5.6f);
        EXPECT_FLOAT_EQ(beam->width, 0.3f);
        if (v < 335) {
            // The bar part of older files is rebuilt.
            EXPECT_TRUE(beam->dirtyBottomBars && beam->dirtyHoops && beam->dirtyRings && beam->dirtyHaunchBars);
            EXPECT_EQ(beam->bottomBars, nullptr);
            continue;
        }
        EXPECT_EQ(liveBars(beam->bottomBars), v == 516 ? 3u : 0u);
        EXPECT_EQ(liveBars(beam->sideBars), v == 516 ? 2u : 0u);
        EXPECT_EQ(beam->hoops, nullptr);  // stored absent
        EXPECT_EQ(liveBars(beam->haunchBars), v == 516 ? 1u : 0u);
        // The stored groups are used as they are; the unsaved ones are rebuilt.
        EXPECT_FALSE(beam->dirtyBottomBars || beam->dirtySideBars || beam->dirtyHoops || beam->dirtyRings);
        EXPECT_TRUE(beam->dirtySpecialEnds && beam->dirtyBuiltIns && beam->dirtyDimensions);
        EXPECT_EQ(beam->builtIns.size(), v >= 355 ? 2u : 0u);
        if (v >= 355) {
            EXPECT_EQ(beam->builtIns[1]->name, "hole-b");
            // Built-in items keep their stored order, unlike breaks: -1.0 stays behind 0.5.
            EXPECT_FLOAT_EQ(beam->builtIns[1]->position.x, -1.0f);
        }
        EXPECT_EQ(beam->breaks.size(), v >= 420 ? 2u : 0u);
        if (v >= 420) {
            EXPECT_FLOAT_EQ(beam->breaks[0].x, -0.8f);  // sorted by x
            // The break at 1.2 is now second. Its value -3 comes back as the unsigned number with
            // the same 32 bits, 4294967293.
            EXPECT_EQ(beam->breaks[1].values, (std::vector<uint32_t>{7u, uint32_t(-3)}));
        }
        EXPECT_EQ(beam->manualRingLayout, v >= 432);
        EXPECT_EQ(beam->installOrder[0], v >= 459 ? 12 : 0);
    }
}

TEST(BeamRecordTest, TodaysRecordIsWrittenAsByHandAndReadBackUnchanged)
{
    BeamRecordCase c = fullCase(516);
    // Loading sorts the breaks and saving writes them in that order, so the expected bytes must be
    // sorted as well.
    std::sort(c.breaks.begin(), c.breaks.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
    const std::string bytes = beamRecord(c);
    const auto beam = loadedBeam(bytes, 516);
    takeFileIds(*beam);
    EXPECT_EQ(saved(*beam), bytes);
    const auto again = loadedBeam(saved(*beam), 516);
    takeFileIds(*again);
    EXPECT_EQ(saved(*again), bytes);
}

// A break read with a place that is no number cannot be ordered by it: such breaks go after the
// others, in the order read, so every reading gives the same list and a saved beam reads back as
// it was saved.
TEST(BeamRecordTest, BreaksWhosePlaceIsNoNumberGoLastAndReadingAgainKeepsTheOrder)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Comparing with NaN by "<" gives no valid order for std::sort, so these lists put NaN at the
    // start, inside and repeatedly. The last one also mixes many equal zeros with 1e-45f, the
    // smallest positive float.
    const std::vector<std::vector<float>> cases = {
        {0.5f, nan, 0.2f, 1.0f},
        {nan, 1.0f, 0.5f},
        {0.0f, 0.0f, nan, 1e-45f, 0.0f, nan, -2.0f, 0.0f, 3.0f, nan, 0.0f, 0.0f, 1e-45f, 0.0f, 0.0f, 0.0f, 2.0f},
    };
    for (const auto& places : cases) {
        SCOPED_TRACE(::testing::PrintToString(places));
        BeamRecordCase c = fullCase(516);
        c.breaks.clear();
        for (size_t k = 0; k < places.size(); ++k)
            c.breaks.push_back({places[k], 0.1f, float(k + 1), {}});  // the width tells the breaks apart
        const auto beam = loadedBeam(beamRecord(c), 516);
        ASSERT_EQ(beam->breaks.size(), places.size());
        std::vector<float> numbers, notNumbers;
        // Works out the expected split by width. For 0.5, NaN, 0.2, 1.0 the NaN break has width 2
        // and firstNaN is 4 - 1 = 3, so the loaded places must be 0.2, 0.5, 1.0, NaN.
        for (size_t k = 0; k < places.size(); ++k)
            (std::isnan(places[k]) ? notNumbers : numbers).push_back(float(k + 1));
        const size_t firstNaN = beam->breaks.size() - notNumbers.size();
        for (size_t k = 0; k < beam->breaks.size(); ++k)
            EXPECT_EQ(std::isnan(beam->breaks[k].x), k >= firstNaN) << "break " << k;
        for (size_t k = 1; k < firstNaN; ++k)
            EXPECT_LE(beam->breaks[k - 1].x, beam->breaks[k].x) << "break " << k;
        for (size_t k = 0; k < notNumbers.size(); ++k)
            EXPECT_EQ(beam->breaks[firstNaN + k].width, notNumbers[k]);
        takeFileIds(*beam);
        const std::string once = saved(*beam);
        const auto again = loadedBeam(once, 516);
        takeFileIds(*again);
        // Comparing bytes also works for the NaN places, which never equal each other as floats.
        EXPECT_EQ(saved(*again), once);
    }
}

TEST(BeamRecordTest, PlainBeamHasNoBarPartAndDropsItsGroupsOnLoading)
{
    BeamRecordCase c;
    c.precast = false;
    const std::string bytes = beamRecord(c);
    auto beam = makeObject<Beam2>();
    beam->setDetailFlag(0);
    // Gives the beam bars before loading, so the test shows that a plain record removes what was
    // there and does not merely add nothing.
    beam->setBarCount(BeamBarSlot::BottomBars, 4, RebarKind::Bend);
    Loader l(bytes);
    ASSERT_TRUE(beam->load(l, 516));
    EXPECT_TRUE(l.atEnd());
    EXPECT_EQ(liveBars(beam->bottomBars), 0u);
    EXPECT_EQ(beam->labelSet, nullptr);
    takeFileIds(*beam);
    EXPECT_EQ(saved(*beam), bytes);
}

TEST(BeamRecordTest, EveryCutOffRecordRaisesTheLoaderError)
{
    for (int v : {330, 340, 345, 420, 516}) {
        const std::string bytes = beamRecord(fullCase(v));
        // Tries every proper prefix from one byte up, so a cut can fall inside any field. Each try
        // gets a fresh beam, so a half-finished load cannot affect the next one.
        for (size_t n = 1; n < bytes.size(); ++n) {
            auto beam = makeObject<Beam2>();
            Loader l(bytes.substr(0, n));
            EXPECT_THROW(beam->load(l, v), LoaderError) << "version " << v << ", " << n << " of " << bytes.size();
        }
    }
}

TEST(BeamRecordTest, CountsBeyondTheBytesLeftAreRefused)
{
    BeamRecordCase c = fullCase(516);
    c.items.clear();
    c.breaks.clear();
    std::string bytes = beamRecord(c);
    // The built-in count sits after the nine groups: claim a million items in a short record.
    HandBytes tail;
    tail.v(1000000);
    const std::string empty = HandBytes().v(0).bytes.substr(1);
    // With items and breaks empty, the record ends in six single bytes: the two counts, the ring
    // flag and the install values 12, 3 and 4. Six back from the end is therefore the item count,
    // which the check below confirms. Larger install values could take more bytes and move it.
    const size_t at = bytes.size() - (1 + 1 + 1 + 3 * 1);  // items 0, breaks 0, ring flag, three values
    ASSERT_EQ(bytes.substr(at, 1), empty);
    bytes.replace(at, 1, tail.bytes.substr(1));
    auto beam = makeObject<Beam2>();
    Loader l(bytes);
    // The huge count has to be refused against the few bytes left.
    EXPECT_THROW(beam->load(l, 516), LoaderError);
}

TEST(BeamRecordTest, BuiltInTextRoundTrip)
{
    auto beam = makeObject<Beam2>();
    beam->builtIns.push_back(std::make_shared<WallBuildIn_base>(VORN::Vector2(0.4f, 0.2f), uint8_t(1), "hole"));
    // This flag is what makes the item count as vertical, so the check on the copy shows that it
    // survives the text.
    beam->builtIns.back()->reservedFlag = 1;
    const std::string text = beam->builtInsToText();
    auto other = makeObject<Beam2>();
    // Cleared so that the flags found set later must come from builtInsFromText.
    other->dirtyBuiltIns = other->dirtyDimensions = 0;
    other->builtInsFromText(text);
    ASSERT_EQ(other->builtIns.size(), 1u);
    EXPECT_EQ(other->builtIns[0]->name, "hole");
    EXPECT_TRUE(Beam2::isVerticalBuiltIn(*other->builtIns[0]));
    EXPECT_TRUE(other->dirtyBuiltIns && other->dirtyDimensions);
    EXPECT_THROW(other->builtInsFromText(text.substr(0, text.size() - 2)), LoaderError);
}

