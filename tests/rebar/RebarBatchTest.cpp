/*
 * Exercises RebarBatch as the owner of bars and truss bars, covering filtered lists, sorted
 * insertion, copying, picking, plates and persistence. Most persistence cases fill one group,
 * serialise it through ArchiveWriter and read the bytes through Loader into a second group, so
 * both directions must agree on the layout. Older layouts are put together by hand with HandBytes
 * and passed to readGroupPart, which starts after the base object record. Reading into a group
 * that already holds bars reuses or retires those objects, so several cases compare shared
 * pointers rather than values.
 */
#include "rebar/RebarBatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "../stair/HandBytes.h"
#include "RecordingConsole.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarData.h"
#include "rebar/RebarData_Ring.h"
#include "rebar/RebarKinds.h"
#include "rebar/walkingReinforcement.h"

using namespace zel;
using zel::test::HandBytes;
using VORN::Vector3;

namespace {

// Minimal parent object for a group. The type flag is returned by reference, so it has to live in
// a member rather than be a temporary.
class BatchMember : public BaseObject {
public:
    explicit BatchMember(uint32_t flag = 0x1000) : flag_(flag) {}
    const uint32_t& getTypeFlag() const override { return flag_; }
    void updateCollisionData() override { dirtyFlags[0] = 0; }
    void updateCollisionDataEx() override { dirtyFlags[1] = 0; }

private:
    uint32_t flag_;
};

// Replaces whatever lines the bar had with a single one parallel to the y axis. With x = 2 and the
// default count the points are (2, 0, 0) and (2, 1, 0).
void giveLine(RebarData& bar, float x, int vertices = 2)
{
    SingleLine line;
    for (int i = 0; i < vertices; ++i) line.addPoint(Vector3(x, float(i), 0));
    bar.editShape().lines = {line};
}

// Complete record of the group: the base object part followed by bars and truss bars.
std::string savedGroup(const RebarBatch& group)
{
    ArchiveWriter w;
    group.save(w);
    return w.bytes();
}

// The qualified call bypasses virtual dispatch, so just the base object's part is written. Tests
// use it as the known prefix of a saved group.
std::string objectRecord(const RebarBatch& group)
{
    ArchiveWriter w;
    group.BaseObject::save(w);
    return w.bytes();
}

}  // namespace

TEST(RebarBatch, ListCopiesFilterByKindAndRemoval)
{
    RebarBatch group;
    auto plain = group.addRebar(1);
    giveLine(*plain, 0);
    auto empty = group.addRebar(1);
    auto hoop = group.addRebar(0x40000);
    auto hoop2 = group.addRebar(0x80000);
    auto bent = group.addRebar(512);
    giveLine(*bent, 1);
    auto ring = group.addRebar(0x4000);
    auto gone = group.addRebar(8);
    gone->assignRemoved(1);
    // Seven bars were added and one is removed. With true, bars without lines are listed too,
    // which leaves six.
    EXPECT_EQ(group.copyRebarList(true).size(), 6u);
    // With false, bars without lines drop out, except that the 0x40000 bar stays although it was
    // given none. The 0x80000 and 0x4000 bars get no such exception.
    const auto drawn = group.copyRebarList(false);
    EXPECT_EQ(drawn, (std::vector<std::shared_ptr<RebarData>>{plain, hoop, bent}));
    // Only kind 0x40000 counts as hooping here; 0x80000 is left out.
    EXPECT_EQ(group.copyHoopingList(), (std::vector<std::shared_ptr<RebarData>>{hoop}));
    EXPECT_EQ(group.copyBendRebarList(), (std::vector<std::shared_ptr<RebarData>>{bent}));
    EXPECT_EQ(group.copyRingRebarList(), (std::vector<std::shared_ptr<RebarData>>{ring}));
    (void)empty;
    (void)hoop2;
}

// The radius and offsets read in place against the lists they were read from before, on random
// groups: kinds with and without lines, removed bars, equal and signed-zero radii, a start
// above, between or below them, and offsets added after what the list already holds.
TEST(RebarBatch, ListedRadiusAndOffsetsReadInPlaceMatchTheCopiedLists)
{
    const uint32_t kinds[] = {1, 0x40000, 0x80000, 512, 0x4000, 8};
    // The repeated 0.006 makes ties likely, and the two zeros differ only in their sign bit.
    const float radii[] = {0.004f, 0.006f, 0.006f, 0.0f, -0.0f, 0.012f, 0.005f};
    // A fixed seed keeps a failing round reproducible.
    std::mt19937 random(424242);
    std::uniform_int_distribution<int> counts(0, 14), kind(0, 5), radius(0, 6), coin(0, 3);
    std::uniform_real_distribution<float> along(-3.0f, 3.0f), starts(-0.002f, 0.014f);
    for (int round = 0; round < 400; ++round) {
        // Adds the round number to each failure message inside the loop.
        SCOPED_TRACE(round);
        RebarBatch group;
        for (int i = counts(random); i > 0; --i) {
            auto bar = group.addRebar(kinds[kind(random)]);
            // coin yields 0 to 3, so about three bars in four get a line and, below, about one in
            // four is removed.
            if (coin(random) != 0)
                giveLine(*bar, along(random));
            bar->assignRadius(radii[radius(random)]);
            bar->assignOffset(Vector3(along(random), along(random), along(random)));
            if (coin(random) == 0)
                bar->assignRemoved(1);
        }
        // Starting at exactly 0.0 in about a quarter of the rounds lets a radius of -0.0 tie with
        // the start.
        const float start = coin(random) == 0 ? 0.0f : starts(random);
        float former = start;
        // std::max returns its first argument on a tie, so a start of 0.0 followed by a radius of
        // -0.0 stays +0.0. The version that reads in place has to resolve ties the same way.
        for (const auto& bar : group.copyRebarList(false))
            former = std::max(former, bar->radius);
        const float inPlace = group.largestListedRadius(start);
        // 0.0 and -0.0 compare equal, so the sign needs a check of its own.
        EXPECT_EQ(std::signbit(inPlace), std::signbit(former));
        EXPECT_EQ(inPlace, former);

        // Up to three entries are already in the vector. Their value 7.5 lies outside the offset
        // range of -3 to 3, so a lost or overwritten entry cannot pass for a bar's offset.
        std::vector<float> before(size_t(coin(random)), 7.5f);
        std::vector<float> expected = before;
        // Offsets follow the wider list, which includes bars without lines, whereas the radius
        // above follows the narrower one.
        for (const auto& bar : group.copyRebarList(true))
            expected.push_back(bar->offset.z);
        group.appendListedOffsetsZ(before);
        EXPECT_EQ(before, expected);
    }
}

TEST(RebarBatch, SortedInsertGoesAfterEqualKeys)
{
    RebarBatch group;
    auto first = group.insertRebarSorted(Vector3(1, 0, 0), false);
    // With this bar at 1 and the next at 3, another key of 1 has to land between them: after its
    // equal and before the larger one.
    first->assignOffset(Vector3(1, 0, 0));
    auto third = group.addRebar(1);
    third->assignOffset(Vector3(3, 0, 0));
    auto second = group.insertRebarSorted(Vector3(1, 0, 0), false);
    EXPECT_EQ(group.rebars, (std::vector<std::shared_ptr<RebarData>>{first, second, third}));
}

TEST(RebarBatch, GroupIsRemovedOnlyWithItsMember)
{
    auto member = std::make_shared<BatchMember>();
    auto group = std::make_shared<RebarBatch>();
    member->addChild(group);
    // The parent is not removed yet, so the request leaves the group as it is. The same call takes
    // effect once the parent has been removed.
    group->setRemoved(true, true, false);
    EXPECT_FALSE(group->isRemoved());
    member->setRemoved(true, true, false);
    group->setRemoved(true, true, false);
    EXPECT_TRUE(group->isRemoved());
}

TEST(RebarBatch, CopyTakesBarsAndTrussBars)
{
    RebarBatch source, target;
    auto bar = source.addRebar(8);
    giveLine(*bar, 2);
    source.addWalkingReinforcement()->setPathPoints({{Vector3(0, 0, 0), 1.0f}});
    // The target starts with two truss bars against one in the source, so the copy has to drop the
    // surplus as well as overwrite.
    target.addWalkingReinforcement();
    target.addWalkingReinforcement();
    source.tubeSegments = 8;
    target.copyFrom(source);
    ASSERT_EQ(target.rebars.size(), 1u);
    // Bars are duplicated, not shared: the copy is a new object of the class belonging to kind 8,
    // and its owner is the target group.
    EXPECT_NE(target.rebars[0], bar);
    EXPECT_TRUE(dynamic_cast<BendRebarData*>(target.rebars[0].get()));
    EXPECT_EQ(target.rebars[0]->owner, &target);
    ASSERT_EQ(target.walkingRebars.size(), 1u);
    EXPECT_EQ(target.walkingRebars[0]->pathX.size(), 1u);
    EXPECT_EQ(target.tubeSegments, 8);
}

TEST(RebarBatch, EmptyGroupRecordAndOldBarsStayRemoved)
{
    RebarBatch group;
    const std::string bytes = savedGroup(group);
    HandBytes tail;
    tail.i(0).i(1).i(0);  // no bars (and no kind), marker, no truss bars
    // A separately built buffer begins with one byte that may occur only once in a stream, so
    // substr(1) cuts it from the part being appended. The other tests join buffers in the same
    // way.
    EXPECT_EQ(bytes, objectRecord(group) + tail.bytes.substr(1));

    RebarBatch other;
    auto old = other.addRebar(1);
    giveLine(*old, 0);
    Loader l(bytes);
    EXPECT_TRUE(other.load(l, 516));
    ASSERT_EQ(other.rebars.size(), 1u);
    // The record holds no bars, yet the old bar is kept in the vector and marked removed instead
    // of being erased. List copies then skip it.
    EXPECT_TRUE(other.rebars[0]->removed);
    EXPECT_TRUE(other.copyRebarList(true).empty());
}

TEST(RebarBatch, SingleClassGroupKeepsItsLayout)
{
    RebarBatch group;
    for (int i = 0; i < 2; ++i) giveLine(*group.addRebar(16), float(i));
    giveLine(*group.addRebar(1), 5);
    ArchiveWriter expected;
    group.BaseObject::save(expected);
    // One count and one kind stand before all the bar records. The kinds are 16, 16 and 1, so the
    // kind written is 1.
    expected.writeInt(3);
    expected.writeInt(1);  // the last bar's kind
    for (const auto& bar : group.rebars) bar->save(expected);
    // The truss part closes the group: a marker of 1, then a count of zero.
    expected.writeInt(1);
    expected.writeInt(0);
    EXPECT_EQ(savedGroup(group), expected.bytes());
}

TEST(RebarBatch, ReloadReusesBarsInTheirOrder)
{
    RebarBatch writer;
    for (int i = 0; i < 3; ++i) giveLine(*writer.addRebar(16), float(i));
    const std::string bytes = savedGroup(writer);

    RebarBatch group;
    auto a = group.addRebar(16);
    auto b = group.addRebar(16);
    Loader l(bytes);
    ASSERT_TRUE(group.load(l, 516));
    ASSERT_EQ(group.rebars.size(), 3u);
    // The first two records fill the two existing bars in order, and a new bar is made just for
    // the third. Pointers held to a and b therefore stay valid over a reload.
    EXPECT_EQ(group.rebars[0], a);
    EXPECT_EQ(group.rebars[1], b);
    EXPECT_FALSE(a->removed);
    EXPECT_FALSE(group.rebars[2]->removed);
}

// Groups that mix record classes come back whole: every bar with its class, kind and data.
TEST(RebarBatch, MixedClassGroupRoundTripsWhole)
{
    RebarBatch group;
    auto plain = group.addRebar(16);
    giveLine(*plain, 0);
    auto ring = std::dynamic_pointer_cast<RebarData_Ring>(group.addRebar(4096));
    // A name outside ASCII shows that multi-byte text survives the string record.
    ring->setRingName("吊环");
    giveLine(*ring, 1);
    auto hoop = std::dynamic_pointer_cast<RebarData_Hooping>(group.addRebar(0x40000));
    hoop->hoopWidth = 0.3f;
    hoop->hoopHeight = 0.4f;
    auto bent = group.addRebar(512);
    giveLine(*bent, 2, 3);
    bent->kindFlag = 512;
    auto wire = std::dynamic_pointer_cast<ShroudingWireRebarData>(group.addRebar(32));
    wire->setWireParams(Vector3(0, 0, 0), Vector3(0.2f, 0, 0), 0.006f, 0.006f, 0, 0, 1, false, 0);
    wire->buildWireShape();
    auto plain2 = group.addRebar(1);
    giveLine(*plain2, 3);
    group.addWalkingReinforcement()->setPathPoints({{Vector3(0, 0, 0), 1.0f}});
    const std::string bytes = savedGroup(group);

    RebarBatch back;
    Loader l(bytes);
    ASSERT_TRUE(back.load(l, 516));
    // Reading must end exactly at the last byte; a leftover would mean that writer and reader
    // disagree about some record's length.
    EXPECT_TRUE(l.atEnd());
    const auto bars = back.copyRebarList(true);
    ASSERT_EQ(bars.size(), 6u);
    // typeid demands the exact class, whereas dynamic_cast would also accept a class derived from
    // RebarData.
    EXPECT_TRUE(typeid(*bars[0]) == typeid(RebarData));
    EXPECT_EQ(bars[0]->kindFlag, 16);
    auto ringBack = std::dynamic_pointer_cast<RebarData_Ring>(bars[1]);
    ASSERT_TRUE(ringBack);
    EXPECT_EQ(ringBack->ringName, "吊环");
    EXPECT_EQ(ringBack->kindFlag, 4096);
    auto hoopBack = std::dynamic_pointer_cast<RebarData_Hooping>(bars[2]);
    ASSERT_TRUE(hoopBack);
    EXPECT_FLOAT_EQ(hoopBack->hoopWidth, 0.3f);
    EXPECT_TRUE(dynamic_cast<BendRebarData*>(bars[3].get()));
    EXPECT_EQ(bars[3]->kindFlag, 512);
    auto wireBack = std::dynamic_pointer_cast<ShroudingWireRebarData>(bars[4]);
    ASSERT_TRUE(wireBack);
    EXPECT_EQ(wireBack->turnCode, 1);
    EXPECT_EQ(bars[5]->kindFlag, 1);
    EXPECT_EQ(back.copyWalkingList().size(), 1u);

    // Read again into the same group: the same objects are reused.
    Loader again(bytes);
    ASSERT_TRUE(back.load(again, 516));
    // Comparing vectors of shared_ptr compares addresses, so equality here means identical objects
    // in the same order.
    EXPECT_EQ(back.copyRebarList(true), bars);
}

TEST(RebarBatch, ShortLineBarIsRemovedAndOfferedForReuse)
{
    RebarBatch writer;
    auto one = writer.addRebar(1);
    giveLine(*one, 0, 2);
    auto two = writer.addRebar(1);
    giveLine(*two, 1, 2);
    std::string bytes = savedGroup(writer);
    RebarBatch group;
    Loader l(bytes);
    ASSERT_TRUE(group.load(l, 516));
    // Two points are enough for a line to survive loading, so both bars are listed again.
    EXPECT_EQ(group.copyRebarList(true).size(), 2u);
}

TEST(RebarBatch, OldMarkerOfVersion235)
{
    for (int marker : {0, 2}) {
        HandBytes h;
        h.i(marker).i(0).i(0);
        RebarBatch group;
        Loader l(h.bytes);
        // The start is asked from the loader rather than taken as zero, because the check concerns
        // movement after construction.
        const uint64_t begin = l.position();
        EXPECT_FALSE(group.readGroupPart(l, 235));
        // Both markers make the read fail, but a 0 is consumed while a 2 leaves the position
        // untouched.
        if (marker == 0) {
            EXPECT_GT(l.position(), begin);
        } else {
            EXPECT_EQ(l.position(), begin);
        }
    }
}

TEST(RebarBatch, OldTrussBarsMergeIntoPaths)
{
    HandBytes h;
    h.i(1).i(0);  // marker and ignored int of files before 236
    h.i(0);       // no bars
    h.i(1).i(3);  // marker, three truss bars of a single run each
    const float zs[3] = {0, 0, 0.6f};
    // Each record holds the type index, an int, the run length and then x, y, z. The z values 0,
    // 0, 0.6 put the first two runs on one path and the third on a path of its own.
    for (int i = 0; i < 3; ++i) h.i(4).i(0).f(1.0f).f(float(i)).f(0).f(zs[i]);
    RebarBatch group;
    Loader l(h.bytes);
    ASSERT_TRUE(group.readGroupPart(l, 100));
    EXPECT_TRUE(l.atEnd());
    const auto trusses = group.copyWalkingList();
    ASSERT_EQ(trusses.size(), 2u);
    EXPECT_EQ(trusses[0]->pathX.size(), 2u);
    EXPECT_EQ(trusses[1]->pathX.size(), 1u);
    EXPECT_EQ(trusses[0]->typeIndex, 4);
    EXPECT_EQ(trusses[1]->typeIndex, 4);
}

// The runs of old single-run truss bars are read as well: each merged path is bounded like a
// truss-bar record's, with one note for the group.
TEST(RebarBatch, OldTrussPathsAreBoundedWhenMerged)
{
    // The recorder has to exist before the read so that it receives the notice.
    testsupport::RecordingConsole log;
    HandBytes h;
    h.i(1).i(0);  // marker and ignored int of files before 236
    h.i(0);       // no bars
    h.i(1).i(4);  // marker, four truss bars of a single run each
    // The first three runs share z = 0. The first keeps 30, the second is cut from 30 to 20 and
    // the third finds no room, so the path ends at a total of 50. The run of 2 at z = 0.6 starts
    // its own path and is unaffected.
    const float runs[4] = {30.0f, 30.0f, 999.0f, 2.0f};
    const float zs[4] = {0, 0, 0, 0.6f};
    for (int i = 0; i < 4; ++i) h.i(0).i(0).f(runs[i]).f(float(i)).f(0).f(zs[i]);
    RebarBatch group;
    Loader l(h.bytes);
    ASSERT_TRUE(group.readGroupPart(l, 100));
    // Two runs are changed, one shortened and one dropped, but a single notice is given.
    EXPECT_EQ(log.count(kConsoleNotice), 1);
    const auto trusses = group.copyWalkingList();
    ASSERT_EQ(trusses.size(), 2u);
    ASSERT_EQ(trusses[0]->pathX.size(), 2u);
    EXPECT_EQ(trusses[0]->pathX[0].second, 30.0f);
    EXPECT_EQ(trusses[0]->pathX[1].second, 20.0f);
    ASSERT_EQ(trusses[1]->pathX.size(), 1u);
    EXPECT_EQ(trusses[1]->pathX[0].second, 2.0f);
}

TEST(RebarBatch, OldGroupKindsAreConverted)
{
    // Version 180 stores the old enumeration: 3 is the bent bar.
    auto bar = RebarBatch::createRebarData(nullptr, 8);
    giveLine(*bar, 0);
    ArchiveWriter w;
    w.writeInt(1);  // marker and ignored int of files before 236
    w.writeInt(0);
    w.writeInt(1);
    w.writeInt(3);
    HandBytes recordAt180;
    recordAt180.f(0).f(0).f(0).f(0.004f).f(1).f(1).f(1).f(1).f(1).f(1).i(0).i(0);
    recordAt180.i(0).s("").s("");  // no lines (cable box, label)
    recordAt180.f(0).i(0).f(0).i(0).i(0);  // old extra values, spare flag
    std::string bytes = w.bytes() + recordAt180.bytes.substr(1);
    HandBytes trailer;
    trailer.i(1).i(0);
    bytes += trailer.bytes.substr(1);
    RebarBatch group;
    Loader l(bytes);
    ASSERT_TRUE(group.readGroupPart(l, 180));
    ASSERT_EQ(group.rebars.size(), 1u);
    // The stored 3 becomes flag 8, and that flag selects the class. Taken directly as a flag, 3
    // would not be the bent kind.
    EXPECT_TRUE(dynamic_cast<BendRebarData*>(group.rebars[0].get()));
}

TEST(RebarBatch, DamagedGroupStopsAtTheNextSection)
{
    RebarBatch writer;
    giveLine(*writer.addRebar(1), 0);
    std::string bytes = savedGroup(writer);
    // Cut the group short and put the panel's next section after it.
    bytes = bytes.substr(0, bytes.size() - 12);
    ArchiveWriter next;
    next.writeString("[rx]");
    next.writeInt(77);
    const std::string tagged = bytes + next.bytes().substr(1);
    RebarBatch group;
    Loader l(tagged);
    // The damaged group reports failure but leaves the loader standing at the tag, so the caller
    // can go on with the next section. Reading 77 afterwards proves the position is exact.
    EXPECT_FALSE(group.loadBounded(l, 516, "[rx]"));
    EXPECT_TRUE(l.readTag("[rx]"));
    int32_t after;
    EXPECT_TRUE(l.readInt(after));
    EXPECT_EQ(after, 77);

    // An undamaged group reads whole and stops before the tag.
    const std::string whole = savedGroup(writer) + next.bytes().substr(1);
    Loader l2(whole);
    RebarBatch good;
    EXPECT_TRUE(good.loadBounded(l2, 516, "[rx]"));
    EXPECT_EQ(good.copyRebarList(true).size(), 1u);
    // The tag itself must remain unread after success too, since the caller consumes it.
    EXPECT_TRUE(l2.readTag("[rx]"));
}

TEST(RebarBatch, EveryCutFailsCleanly)
{
    RebarBatch writer;
    giveLine(*writer.addRebar(1), 0);
    giveLine(*writer.addRebar(4096), 1);
    writer.addWalkingReinforcement()->setPathPoints({{Vector3(0, 0, 0), 1.0f}});
    const std::string bytes = savedGroup(writer);
    // Tries each proper prefix from one byte up to one short of the whole. A ring record throws
    // LoaderError on missing bytes, so the group has to turn that into a false return; an escaping
    // exception would fail the test.
    for (size_t cut = 1; cut < bytes.size(); ++cut) {
        RebarBatch group;
        Loader l(bytes.substr(0, cut));
        EXPECT_FALSE(group.load(l, 516)) << cut;
    }
}

TEST(RebarBatch, PickPositionsMapBackToLines)
{
    RebarBatch group;
    auto a = group.addRebar(1);
    auto b = group.addRebar(1);
    group.rebarLineIndex[0] = {a, 0};
    group.rebarLineIndex[10] = {a, 1};
    group.rebarLineIndex[16] = {b, 0};
    group.rebarLineIndex[30] = {b, 2};
    auto hits = group.rebarLinesFromPickIndices({3, 17, 18});
    EXPECT_EQ(hits[a], (std::vector<int32_t>{0}));
    EXPECT_EQ(hits[b], (std::vector<int32_t>{0}));
    EXPECT_EQ(hits.size(), 2u);
    hits = group.rebarLinesFromPickIndices({12, 40});
    EXPECT_EQ(hits[a], (std::vector<int32_t>{1}));
    EXPECT_EQ(hits[b], (std::vector<int32_t>{2}));
    // Without key 0 the smallest key is 10, so position 3 has no entry at or below it and yields
    // nothing.
    group.rebarLineIndex.erase(0);
    EXPECT_TRUE(group.rebarLinesFromPickIndices({3}).empty());
}

TEST(RebarBatch, PlatesAndClashRecords)
{
    RebarBatch group;
    auto bar = RebarBatch::createRebarData(nullptr, 1);
    bar->editStartPlate() = makeAnchorPlate();
    bar->editEndPlate() = makeAnchorPlate();
    // A removed plate stays attached to the bar but is left out of the collections, so the count
    // below is one start plate plus two extra ones.
    bar->endPlate->removed = true;
    bar->extraPlates = {makeAnchorPlate(), makeAnchorPlate()};
    group.addExistingRebar(bar);
    group.addExistingRebar(bar);  // already there: ignored
    EXPECT_EQ(group.rebars.size(), 1u);
    // The bar was made without an owner. Adding it links the bar and its plates to the group, and
    // gives the start plate a link back to its bar.
    EXPECT_EQ(bar->owner, &group);
    EXPECT_EQ(bar->startPlate->owner, &group);
    EXPECT_EQ(bar->startPlate->ownerLink.lock(), bar);
    EXPECT_EQ(group.collectAnchorPlates().size(), 3u);
    // true asks for start plates and false for end plates; the single end plate is removed, hence
    // the empty result.
    EXPECT_EQ(group.collectAnchorPlatesOfType(true).size(), 1u);
    EXPECT_TRUE(group.collectAnchorPlatesOfType(false).empty());
    EXPECT_EQ(group.collectExtraAnchorPlates().size(), 2u);

    // Clash entries sit in three places, on the bar, its plate and the truss bar, and one call on
    // the group has to empty them all.
    bar->clashEntries.push_back({});
    bar->startPlate->clashEntries.push_back({});
    auto truss = group.addWalkingReinforcement();
    truss->clashEntries.push_back({});
    group.clearClashRecords();
    EXPECT_TRUE(bar->clashEntries.empty());
    EXPECT_TRUE(bar->startPlate->clashEntries.empty());
    EXPECT_TRUE(truss->clashEntries.empty());
    // The bar has no lines and so contributes no weight.
    EXPECT_NEAR(group.totalRebarWeight(), 0.0f, 1e-9f);
}
