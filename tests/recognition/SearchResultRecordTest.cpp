/*
 * Checks how a search result, and the block that holds lists of them, is read from and written to
 * a stream. The fixture writer lays down the bytes of a chosen data version, a Loader feeds them
 * to load, and an ArchiveWriter gives the bytes for round trips. A record loaded alone keeps its
 * partners as pending ids; the block tests let BPCSearch turn those ids into links between the
 * results it has read. Since save writes runtimeId as the stored id, tests that compare two saves
 * first set runtimeId back to the id that was read.
 */
#include <gtest/gtest.h>

#include "ResultFixtureWriter.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/propertyBase.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"

namespace zel {
namespace {

using test::FixtureBytes;
using test::FixtureRecord;

// The loader's stream starts with its format flag.
std::string recordStream(const std::string& body) { return std::string(1, '\0') + body; }

// Gives a braced list a type, since a bare one cannot be a branch of the conditional expressions
// below nor an operand of the comparison inside EXPECT_EQ.
std::vector<int32_t> idList(const std::vector<int32_t>& ids) { return ids; }

// The data versions at which the record's layout changes, with a neighbour of some.
constexpr int32_t versions[] = {100, 101, 108, 127, 134, 137, 140, 156, 195, 208, 220, 258, 265, 313, 315, 321,
                                328, 333, 418, 419, 420, 421, 422, 423, 424, 425, 426, 430, 437, 516};

// Loads one filled record at every version in the list and expects a field the layout does not yet
// have to keep its default. At 140, for instance, subKind is 3 and splitLines has 2 points, while
// centreLine is still empty and prefabEnabled still true.
TEST(SearchResultRecord, ReadsEveryLayoutOfTheDataVersions)
{
    // Just the id lists are set here. The other expected values, such as id 41 and kind 4, are the
    // fixture's own initial values, so a change to those must be carried into the checks below.
    FixtureRecord r;
    r.connections = {7, 8};
    r.holes = {9};
    r.cableBoxes = {10};
    r.waterStops = {11};
    r.outlineItems = {12, 13};
    for (int32_t v : versions) {
        SCOPED_TRACE(v);
        FixtureBytes bytes;
        test::writeFixtureRecord(bytes, r, v);
        Loader l(recordStream(bytes.bytes));
        SearchResult result(nullptr, 0);
        // Taken before the load: the stored id belongs in fileId, and the id given at construction
        // must survive.
        const uint32_t running = result.runtimeId;
        // A throw ends the whole test and not just this version, because the checks below would
        // otherwise read a half-filled result.
        ASSERT_NO_THROW(EXPECT_TRUE(result.load(l, v)));
        // The reader must use exactly the bytes the fixture wrote. A field read at the wrong
        // version can still leave plausible values, but it leaves bytes over or runs out of them.
        EXPECT_TRUE(l.atEnd()) << "left " << l.bytesLeft();

        EXPECT_EQ(result.fileId, 41u);
        EXPECT_EQ(result.runtimeId, running);
        // The number needs more than 32 bits, so a read that narrowed it would show.
        EXPECT_EQ(result.uniqueId, v >= 258 ? 9000000001 : 0);
        EXPECT_EQ(result.kind, 4);
        EXPECT_EQ(result.subKind, v >= 140 ? 3 : 0);
        ASSERT_EQ(result.recognisedOutline.size(), 4u);
        EXPECT_EQ(result.recognisedOutline[2], VORN::Vector3(4, 0, 3));
        ASSERT_EQ(result.editedOutline.size(), 1u);
        EXPECT_EQ(result.pendingConnectionIds, idList({7, 8}));
        EXPECT_EQ(result.pendingHoleIds, idList({9}));
        EXPECT_EQ(result.pendingCableBoxIds, v >= 108 ? idList({10}) : idList({}));
        EXPECT_EQ(result.prefab, v < 134);  // absent: the default, true
        EXPECT_EQ(result.prefabEnabled, v < 220);
        EXPECT_EQ(result.splitLines.size(), v >= 137 ? 2u : 0u);
        EXPECT_EQ(result.centreLine.size(), v >= 156 ? 2u : 0u);
        EXPECT_EQ(result.pendingWaterStopIds, v >= 265 ? idList({11}) : idList({}));
        EXPECT_EQ(result.pendingOutlineItemIds, v >= 313 ? idList({12, 13}) : idList({}));
        EXPECT_EQ(result.barLines.size(), v >= 315 ? 2u : 0u);
        EXPECT_EQ(result.columnSettingName, v >= 321 ? "KZ1" : "");
        EXPECT_EQ(result.beamSettingName, v >= 328 ? "KL2" : "");
        // Stored as false from 333 on; in older layouts the default, true, stays.
        EXPECT_EQ(result.notationConsistent, v < 333);
        // The list holds every version from 418 to 426, and these eight numbers must come out the
        // same through all of them. Below 418 the pointer stays null, which tells an absent
        // setting from one full of zeros.
        if (v >= 418) {
            ASSERT_TRUE(result.rbSetting);
            EXPECT_EQ(result.rbSetting->xDiameter, 10);
            EXPECT_EQ(result.rbSetting->xSecondDiameter, 6);
            EXPECT_EQ(result.rbSetting->xGrade, 3);
            EXPECT_EQ(result.rbSetting->xSpacing, 150);
            EXPECT_EQ(result.rbSetting->yDiameter, 12);
            EXPECT_EQ(result.rbSetting->ySecondDiameter, 0);
            EXPECT_EQ(result.rbSetting->yGrade, 1);
            EXPECT_EQ(result.rbSetting->ySpacing, 180);
        } else {
            EXPECT_FALSE(result.rbSetting);
        }
        if (v >= 424) {
            ASSERT_TRUE(result.commentSetting);
            EXPECT_EQ(result.commentSetting->coverThickness, 30);
            EXPECT_EQ(result.commentSetting->concreteGrade, 4);
            EXPECT_EQ(result.commentSetting->seismicLevel, 2);
            // The setting is there from 424 but its thickness from 437, so at 424 to 430 the
            // object exists with thickness 0.
            EXPECT_EQ(result.commentSetting->thickness, v >= 437 ? 120 : 0);
            EXPECT_FALSE(result.commentSetting->postCast);
        } else {
            EXPECT_FALSE(result.commentSetting);
        }
        if (v >= 426) {
            ASSERT_EQ(result.pointPairs.size(), 1u);
            EXPECT_EQ(result.pointPairs[0].first, VORN::Vector3(1, 0.5f, 2));
            EXPECT_EQ(result.pointPairs[0].second, VORN::Vector3(1, 2.5f, 2));
        } else {
            EXPECT_TRUE(result.pointPairs.empty());
        }
    }
}

// No part of a record is optional at its end: at every version, losing even the last byte must
// throw a LoaderError and not give a result with defaults in the lost fields.
TEST(SearchResultRecord, EveryCutOffPrefixIsALoaderError)
{
    FixtureRecord r;
    r.connections = {7};
    r.cableBoxes = {10};
    for (int32_t v : versions) {
        FixtureBytes bytes;
        test::writeFixtureRecord(bytes, r, v);
        // Stops one short of the full size, as the full record loads. A cut of 0 leaves the loader
        // nothing but its format flag.
        for (size_t cut = 0; cut < bytes.bytes.size(); ++cut) {
            Loader l(recordStream(bytes.bytes.substr(0, cut)));
            SearchResult result(nullptr, 0);
            EXPECT_THROW(result.load(l, v), LoaderError) << v << " cut at " << cut;
        }
    }
}

TEST(SearchResultRecord, DamagedCountsAreLoaderErrors)
{
    // A negative or huge count of a point list, an id list or the point pairs fails without
    // sizing anything by it.
    for (int64_t count : {int64_t(-1), int64_t(-2000000000), int64_t(2000000000), int64_t(0x7FFFFFFF)}) {
        for (int which : {0, 1, 2}) {
            SCOPED_TRACE(std::to_string(count) + " in list " + std::to_string(which));
            FixtureBytes b;
            b.v(41);
            b.v(0);  // unique id
            b.v(4);
            b.v(0);
            // List 0 puts the count where the length of the first outline is read; the others
            // reach the connection ids through two empty outlines.
            if (which == 0) {
                b.v(count);
            } else {
                b.points({});
                b.points({});
                b.v(count);  // connection ids
                if (which == 2)
                    b.v(1);
            }
            // Some bytes follow, so the stream does not simply end at the count. A count of -1 has
            // to be refused as such, and 2000000000 because 16 bytes cannot hold that many
            // entries.
            b.bytes += std::string(16, '\0');
            Loader l(recordStream(b.bytes));
            SearchResult result(nullptr, 0);
            EXPECT_THROW(result.load(l, 516), LoaderError);
        }
    }
}

TEST(SearchResultRecord, SaveLoadSaveIsIdenticalAndWritesTheCurrentLayout)
{
    auto a = std::make_shared<SearchResult>(nullptr, 4);
    auto b = std::make_shared<SearchResult>(nullptr, 3);
    auto hiddenBeam = std::make_shared<SearchResult>(nullptr, 3);
    // Linked below like the other beam, so leaving it out of the stored ids is the work of save.
    hiddenBeam->hidden = true;
    a->uniqueId = 77;
    a->subKind = 6;
    a->recognisedOutline = {VORN::Vector3(0, 0, 0), VORN::Vector3(4, 0, 0), VORN::Vector3(4, 0, 3)};
    a->editedOutline = {VORN::Vector3(0.1f, 0, 0.1f)};
    a->splitLines = {VORN::Vector3(1, 0, 0), VORN::Vector3(1, 0, 3)};
    a->barLines = {VORN::Vector3(-1.5f, 0, 2)};
    a->centreLine = {VORN::Vector3(0, 0, 1)};
    a->addLink(b);
    a->addLink(hiddenBeam);
    a->prefab = false;
    a->prefabEnabled = false;
    a->columnSettingName = "柱A";
    a->beamSettingName = "KL-1";
    a->notationConsistent = false;
    // Different numbers in the fields make a value read into another's place show: ySpacing must
    // come back as 8, the last of them.
    a->rbSetting = std::make_shared<SearchResult::GfcRbSetting>(SearchResult::GfcRbSetting{1, 2, 3, 4, 5, 6, 7, 8});
    // postCast is true here so that its loss can be seen: after the load it is false.
    a->commentSetting = std::make_shared<SearchResult::GfcCommentSetting>(SearchResult::GfcCommentSetting{20, 90, 3, 1, true});
    a->pointPairs = {{VORN::Vector3(1, 2, 3), VORN::Vector3(4, 5, 6)}};

    ArchiveWriter first;
    a->save(first);
    // The writer's bytes already begin with the format flag, so they go to the loader without
    // recordStream.
    Loader l(first.bytes());
    SearchResult back(nullptr, 0);
    ASSERT_TRUE(back.load(l, 516));
    EXPECT_TRUE(l.atEnd());
    EXPECT_EQ(back.fileId, a->runtimeId);
    EXPECT_EQ(back.uniqueId, 77);
    EXPECT_EQ(back.kind, 4);
    EXPECT_EQ(back.subKind, 6);
    EXPECT_EQ(back.pendingConnectionIds, idList({int32_t(b->runtimeId)}));  // the hidden beam is left out
    EXPECT_EQ(back.columnSettingName, "柱A");
    EXPECT_FALSE(back.prefab);
    EXPECT_FALSE(back.prefabEnabled);
    EXPECT_FALSE(back.notationConsistent);
    ASSERT_TRUE(back.rbSetting && back.commentSetting);
    EXPECT_EQ(back.rbSetting->ySpacing, 8);
    EXPECT_EQ(back.commentSetting->thickness, 90);
    EXPECT_FALSE(back.commentSetting->postCast);  // not part of the record

    // Saved again under the id it was read with, the record is the same bytes.
    back.runtimeId = a->runtimeId;
    // A lone record comes back with pending ids and no links, while save takes the ids from live
    // connections, so the partner is put back by hand. The hidden beam can stay away because the
    // first save did not write it either.
    back.connections = {b};
    ArchiveWriter second;
    back.save(second);
    EXPECT_EQ(second.bytes(), first.bytes());

    // The current layout equals the fixture writer's at 516.
    FixtureRecord r;
    // Brings the fixture to what a new result of kind 1 holds. Id 5 and the single outline point
    // are set on both sides, so a byte that differs means a different layout and not different
    // data.
    r.id = 5;
    r.uniqueId = 0;
    r.kind = 1;
    r.subKind = 0;
    r.recognised = {{1, 0, 1}};
    r.edited = {};
    r.splitLines = r.centreLine = r.barLines = {};
    r.prefab = r.prefabEnabled = true;
    r.columnSetting = r.beamSetting = "";
    r.notationConsistent = true;
    r.withBars = r.withProperties = false;
    r.legacyRecord = r.legacyName = false;
    r.withPointPair = false;
    FixtureBytes expected;
    // A round trip alone would miss a mistake made alike in save and load. Comparing save with the
    // fixture writer, which the first test compares with load, closes that gap.
    test::writeFixtureRecord(expected, r, 516);
    SearchResult column(nullptr, 1);
    column.runtimeId = 5;
    column.recognisedOutline = {VORN::Vector3(1, 0, 1)};
    ArchiveWriter current;
    column.save(current);
    EXPECT_EQ(current.bytes(), recordStream(expected.bytes));
}

TEST(SearchResultRecord, CableBoxSettingNamesComeFromTheLibrary)
{
    FixtureRecord r;
    r.kind = 7;
    r.cableBoxSetting = "盒-fixture";
    FixtureBytes bytes;
    test::writeFixtureRecord(bytes, r, 516);
    Loader l(recordStream(bytes.bytes));
    SearchResult box(nullptr, 0);
    box.load(l, 516);
    ASSERT_TRUE(box.cableBoxSetting);
    EXPECT_EQ(box.cableBoxSetting->name, "盒-fixture");
    // The record stores a name, and load must attach the library's own entry for it. The
    // comparison is of pointers, so a separate setting with an equal name would fail.
    EXPECT_EQ(getPropertyLibrary(kPropertyCableBox).find("盒-fixture"), box.cableBoxSetting);
}

// ---- The search block --------------------------------------------------------------------------

struct BlockResult {
    int list;  // list number
    FixtureRecord record;
};

// Builds the bytes of a whole search block: the tag, then for each list that exists at version v a
// count and that many records. Results may be passed in any mix of lists; within one list they
// keep the order given.
std::string blockBytes(const std::vector<BlockResult>& results, int32_t v)
{
    // The lists in their stored order, which is not numerical: 8 comes before 7, and 11 before 9.
    // The second number is the last version without the list, -1 meaning none. At 164, lists 7,
    // 11, 9 and 10 are left out and seven remain.
    const std::pair<int, int32_t> stored[] = {{1, -1}, {2, -1}, {3, 132}, {4, -1},  {5, -1},  {6, -1},
                                              {8, 107}, {7, 164}, {11, 164}, {9, 264}, {10, 312}};
    FixtureBytes b;
    b.s("[BPCSearch]");
    for (const auto& [list, above] : stored) {
        // A list unknown to the version writes nothing at all, not even a zero count, so a result
        // given for it would be lost without a sign. Callers add such results from the right
        // version on.
        if (v <= above)
            continue;
        int32_t count = 0;
        for (const BlockResult& r : results)
            count += r.list == list;
        // Written for an empty list too: the lists carry no number of their own in the block, so
        // their place in the order is what tells them apart.
        b.v(count);
        for (const BlockResult& r : results)
            if (r.list == list)
                test::writeFixtureRecord(b, r.record, v);
    }
    return b.bytes;
}

// A triangle set at x = id, so that results differ in shape as well as id: 20 gives (20, 0), (21,
// 0) and (21, 1) in plan. The caller picks a kind that belongs to the list the record will be
// stored in.
FixtureRecord plainRecord(int32_t id, int32_t kind)
{
    FixtureRecord r;
    r.id = id;
    r.kind = kind;
    r.recognised = {{float(id), 0, 0}, {float(id) + 1, 0, 0}, {float(id) + 1, 0, 1}};
    r.edited = {};
    r.withBars = r.withProperties = false;
    r.legacyRecord = r.legacyName = false;
    r.prefab = r.prefabEnabled = true;
    return r;
}

// The versions come in pairs around the steps of the table in blockBytes, the last without a list
// and the first with it.
TEST(SearchBlockRecord, ReadsTheListsAndLinksOfEveryLayout)
{
    // A slab (10) resting on a beam (20), with a hole (30), a cable box (40), a water stop (50)
    // and an outline item (60); a precast wall (70), a column detail (80) and a hole keeping its
    // bars (90) in the lists of later versions.
    for (int32_t v : {107, 108, 132, 133, 164, 165, 264, 265, 312, 313, 516}) {
        SCOPED_TRACE(v);
        std::vector<BlockResult> results;
        FixtureRecord slab = plainRecord(10, 4);
        // The slab names all its partners at every version, including those whose lists do not
        // exist yet. Its holes also lie in lists stored after its own, so ids can be resolved only
        // when the whole block has been read.
        slab.connections = {20};
        slab.holes = {30, 90};
        slab.cableBoxes = {40};
        slab.waterStops = {50};
        slab.outlineItems = {60};
        results.push_back({5, slab});
        results.push_back({4, plainRecord(20, 3)});
        results.push_back({6, plainRecord(30, 5)});
        // These conditions must agree with the table in blockBytes, or a result would be expected
        // below that was not written.
        if (v > 107)
            results.push_back({8, plainRecord(40, 7)});
        if (v > 264)
            results.push_back({9, plainRecord(50, 13)});
        if (v > 312)
            results.push_back({10, plainRecord(60, 14)});
        if (v > 132)
            results.push_back({3, plainRecord(70, 8)});
        if (v > 164) {
            results.push_back({11, plainRecord(80, 9)});
            results.push_back({7, plainRecord(90, 6)});
        }
        Loader l(recordStream(blockBytes(results, v)));
        BPCSearch search;
        ASSERT_NO_THROW(search.load(l, v));
        EXPECT_TRUE(l.atEnd());
        for (int list = 1; list <= 11; ++list) {
            size_t expected = 0;
            for (const BlockResult& r : results)
                expected += r.list == list;
            EXPECT_EQ(search.list(list).size(), expected) << "list " << list;
            // Kinds and list numbers are different scales: kind 3 belongs in list 4, kind 7 in
            // list 8 and kind 9 in list 11.
            for (const auto& r : search.list(list))
                EXPECT_EQ(BPCSearch::listOfKind(r->kind), list);
        }
        const auto& loadedSlab = search.list(5).at(0);
        const auto& beam = search.list(4).at(0);
        ASSERT_EQ(loadedSlab->linkedResults().size(), 1u);
        EXPECT_EQ(loadedSlab->linkedResults()[0], beam);
        ASSERT_EQ(beam->linkedResults().size(), 1u);  // connections are two-way
        EXPECT_EQ(beam->linkedResults()[0], loadedSlab);
        // Up to 164 the id 90 names no record and is dropped, leaving hole 30; from 165 both holes
        // are there.
        EXPECT_EQ(collectLiveResults(*loadedSlab).size(), v > 164 ? 2u : 1u);
        EXPECT_EQ(loadedSlab->liveCableBoxes().size(), v > 107 ? 1u : 0u);
        EXPECT_EQ(loadedSlab->liveWaterStops().size(), v > 264 ? 1u : 0u);
        EXPECT_EQ(loadedSlab->outlineItems.size(), v > 312 ? 1u : 0u);
    }
}

TEST(SearchBlockRecord, FirstRecordKeepsADuplicateIdAndUnknownIdsAreDropped)
{
    FixtureRecord beam = plainRecord(20, 3);
    beam.connections = {5, 99};  // 99 names no record
    // Both records carry id 5. List 1 is stored before list 2, so its record takes the id; the
    // later one stays in its list, but no link reaches it.
    std::vector<BlockResult> results{{1, plainRecord(5, 1)}, {2, plainRecord(5, 2)}, {4, beam}};
    Loader l(recordStream(blockBytes(results, 516)));
    BPCSearch search;
    search.load(l, 516);
    const auto& loadedBeam = search.list(4).at(0);
    ASSERT_EQ(loadedBeam->linkedResults().size(), 1u);
    EXPECT_EQ(loadedBeam->linkedResults()[0], search.list(1).at(0));
    EXPECT_TRUE(search.list(2).at(0)->linkedResults().empty());
}

// The ids of a result's live connections in their order.
std::vector<int64_t> connectionIds(const SearchResult& r)
{
    // Goes by fileId, the id as it was stored, so that expectations can be written with the ids of
    // the fixtures.
    std::vector<int64_t> ids;
    for (const auto& link : r.connections)
        if (auto other = link.lock())
            ids.push_back(other->fileId);
    return ids;
}

TEST(SearchBlockRecord, ConnectionsKeepTheirStoredOrderAndNoResultIsItsOwnPartner)
{
    // A slab stores its beams in the order 3, 1, 2 and itself; the beams store nothing (an old
    // file) or the slab. Links come back in the stored order, the ways back at the end.
    FixtureRecord slab = plainRecord(9, 4);
    slab.connections = {3, 1, 9, 2};
    FixtureRecord beam2 = plainRecord(2, 3);
    // Beam 2 is read before the slab. Linking both ways as each record is met would give the slab
    // 2, 3, 1, so the stored entries have to go in before the ways back.
    beam2.connections = {9};
    std::vector<BlockResult> results{{4, plainRecord(1, 3)}, {4, beam2}, {4, plainRecord(3, 3)}, {5, slab}};
    Loader l(recordStream(blockBytes(results, 516)));
    BPCSearch search;
    search.load(l, 516);
    const auto& loadedSlab = search.list(5).at(0);
    EXPECT_EQ(connectionIds(*loadedSlab), (std::vector<int64_t>{3, 1, 2}));
    // Beams 1 and 3 gain the slab as a way back; beam 2 has it stored on both sides and still
    // holds it once.
    for (const auto& beam : search.list(4))
        EXPECT_EQ(connectionIds(*beam), (std::vector<int64_t>{9}));
    // And so a save reads back to itself.
    for (const auto& list : {1, 2, 3, 4, 5})
        for (const auto& r : search.list(list))
            r->runtimeId = r->fileId;
    // Both blocks are saved under the stored ids, as the ids given at construction would make
    // equal blocks differ.
    ArchiveWriter first;
    search.save(first);
    BPCSearch back;
    Loader again(first.bytes());
    back.load(again, 516);
    for (const auto& list : {1, 2, 3, 4, 5})
        for (const auto& r : back.list(list))
            r->runtimeId = r->fileId;
    ArchiveWriter second;
    back.save(second);
    EXPECT_EQ(first.bytes(), second.bytes());
}

TEST(SearchBlockRecord, AnotherTagIsConsumedAndLeavesTheLists)
{
    BPCSearch search;
    search.createResult(1);
    FixtureBytes b;
    b.s("[Other]");
    b.v(3);
    Loader l(recordStream(b.bytes));
    ASSERT_NO_THROW(search.load(l, 516));
    // The one byte left is the number after the tag: load stops behind a tag that is not its own
    // and throws nothing.
    EXPECT_EQ(l.bytesLeft(), 1u);
    EXPECT_EQ(search.list(1).size(), 1u);
}

TEST(SearchBlockRecord, CutOffAndDamagedBlocksAreLoaderErrors)
{
    FixtureRecord slab = plainRecord(10, 4);
    slab.connections = {20};
    const std::string block = blockBytes({{5, slab}, {4, plainRecord(20, 3)}}, 516);
    // At 516 the block ends with the zero counts of empty lists, and a cut that loses just the
    // last of them must throw as well.
    for (size_t cut = 0; cut < block.size(); ++cut) {
        BPCSearch search;
        Loader l(recordStream(block.substr(0, cut)));
        EXPECT_THROW(search.load(l, 516), LoaderError) << cut;
    }
    // One million is an ordinary number, yet still far more records than the 32 bytes behind it
    // can hold.
    for (int64_t count : {int64_t(-1), int64_t(2000000000), int64_t(1000000)}) {
        FixtureBytes b;
        b.s("[BPCSearch]");
        b.v(count);
        b.bytes += std::string(32, '\0');
        BPCSearch search;
        Loader l(recordStream(b.bytes));
        EXPECT_THROW(search.load(l, 516), LoaderError) << count;
    }
}

TEST(SearchBlockRecord, SaveLoadSaveKeepsListsOrderAndLinksWithoutHiddenResults)
{
    BPCSearch search;
    auto column = search.createResult(1);
    column->recognisedOutline = {VORN::Vector3(0, 0, 0), VORN::Vector3(0.5f, 0, 0), VORN::Vector3(0.5f, 0, 0.5f),
                                 VORN::Vector3(0, 0, 0.5f)};
    auto beam = search.createResult(3);
    beam->recognisedOutline = {VORN::Vector3(0.5f, 0, 0), VORN::Vector3(6, 0, 0), VORN::Vector3(6, 0, 0.3f),
                               VORN::Vector3(0.5f, 0, 0.3f)};
    auto hiddenBeam = search.createResult(3);
    hiddenBeam->hidden = true;
    auto slab = search.createResult(4);
    slab->recognisedOutline = {VORN::Vector3(0, 0, 0.3f), VORN::Vector3(6, 0, 0.3f), VORN::Vector3(6, 0, 4),
                               VORN::Vector3(0, 0, 4)};
    auto hole = search.createResult(5);
    hole->recognisedOutline = {VORN::Vector3(2, 0, 2), VORN::Vector3(3, 0, 2), VORN::Vector3(3, 0, 3),
                               VORN::Vector3(2, 0, 3)};
    auto box = search.createResult(7);
    box->recognisedOutline = {VORN::Vector3(4, 0, 2), VORN::Vector3(4.2f, 0, 2), VORN::Vector3(4.2f, 0, 2.2f)};
    // The beam's connections become column, slab, hidden beam. The hidden one must vanish from its
    // list and from the links, leaving the column first and the slab second.
    column->addLink(beam);
    beam->addLink(slab);
    beam->addLink(hiddenBeam);
    slab->addHole(hole);
    slab->addCableBox(box);

    ArchiveWriter first;
    search.save(first);
    BPCSearch back;
    Loader l(first.bytes());
    back.load(l, 516);
    EXPECT_TRUE(l.atEnd());
    EXPECT_EQ(back.list(1).size(), 1u);
    EXPECT_EQ(back.list(4).size(), 1u);  // the hidden beam is not stored
    const auto& b = back.list(4)[0];
    ASSERT_EQ(b->linkedResults().size(), 2u);
    EXPECT_EQ(b->linkedResults()[0], back.list(1)[0]);
    EXPECT_EQ(b->linkedResults()[1], back.list(5)[0]);
    EXPECT_EQ(collectLiveResults(*back.list(5)[0]).size(), 1u);
    EXPECT_EQ(back.list(5)[0]->liveCableBoxes().size(), 1u);

    // Saved again with the ids it was read with, the block is the same bytes.
    for (const auto& [kind, list] : back.results)
        for (const auto& r : list)
            r->runtimeId = r->fileId;
    // The stored ids were the runtime ids of the first save, so writing them again makes the two
    // blocks comparable byte by byte.
    ArchiveWriter second;
    back.save(second);
    EXPECT_EQ(second.bytes(), first.bytes());
}

}  // namespace
}  // namespace zel
