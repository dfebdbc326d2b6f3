#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <random>

#include "SearchLoadReference.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "render/LoadableIDObject.h"

namespace zel {
namespace {

using VORN::Vector3;

VORN::FastArray<Vector3> blockRect(float x0, float z0, float x1, float z1)
{
    return {Vector3(x0, 0, z0), Vector3(x1, 0, z0), Vector3(x1, 0, z1), Vector3(x0, 0, z1)};
}

// How the saved ids of a random block are numbered: as the results were made (close together,
// rising), spread over the whole range of ids (negative ones too), from a small range so that
// several results share an id (the first read keeps it), or close together in shuffled order.
enum class StoredIdForm { made, spread, shared, shuffled };

// A floor of random results in every list: overlapping outlines of the main kinds, some edited
// outlines, links between them, holes, cable boxes, water stops and outline items, names; with a
// form other than `made`, the ids are numbered anew and some links lead to results outside the
// block (their ids are stored, no record has them).
std::string randomBlock(std::mt19937& random, StoredIdForm form = StoredIdForm::made)
{
    std::uniform_real_distribution<float> at(0, 40), size(0.1f, 6);
    std::uniform_int_distribution<int> pick(0, 99);
    BPCSearch s;
    const int32_t kinds[] = {1, 2, 8, 3, 4, 5, 6, 7, 13, 14, 9};
    std::vector<std::shared_ptr<SearchResult>> made;
    const int count = 40 + pick(random) * 3;
    for (int i = 0; i < count; ++i) {
        const int32_t kind = kinds[size_t(pick(random)) % (pick(random) < 70 ? 5 : 11)];
        auto r = s.createResult(kind);
        if (!r)
            continue;
        const float x = at(random), z = at(random);
        r->recognisedOutline = blockRect(x, z, x + size(random), z + size(random));
        if (pick(random) < 15) {
            const float d = size(random) * 0.1f;
            r->editedOutline = blockRect(x - d, z, x + size(random), z + d + size(random));
        }
        if (pick(random) < 5)  // an outline of two points, or an empty one
            r->recognisedOutline.resize(size_t(pick(random) % 3));
        if (kind == 3 && pick(random) < 50)
            r->beamSettingName = "KL" + std::to_string(pick(random));
        if (kind == 1 && pick(random) < 50)
            r->columnSettingName = "KZ" + std::to_string(pick(random));
        r->subKind = pick(random) % 3;
        made.push_back(r);
    }
    for (size_t i = 0; i < made.size(); ++i) {
        for (int k = pick(random) % 4; k > 0; --k) {
            const auto& other = made[size_t(pick(random)) % made.size()];
            switch (other->kind) {
            case 5:
            case 6: made[i]->addHole(other); break;
            case 7: made[i]->addCableBox(other); break;
            case 13: made[i]->addWaterStop(other); break;
            case 14: made[i]->addOutlineItem(other); break;
            default:
                if (other != made[i])
                    made[i]->addLink(other);
            }
        }
    }
    // Links stored one way only (the reader adds the way back), repeated or to the result itself,
    // and results linked with many others.
    std::vector<std::shared_ptr<SearchResult>> linkable;
    for (const auto& r : made)
        if (r->kind != 5 && r->kind != 6 && r->kind != 7 && r->kind != 13 && r->kind != 14)
            linkable.push_back(r);
    if (!linkable.empty()) {
        const auto any = [&] { return linkable[size_t(pick(random)) % linkable.size()]; };
        for (int k = pick(random) % 20; k > 0; --k)
            any()->connections.push_back(any());
        if (pick(random) < 40) {
            const auto hub = any();
            for (int k = 10 + pick(random) % 40; k > 0; --k) {
                const auto other = any();
                (pick(random) < 50 ? hub : other)->connections.push_back(pick(random) < 50 ? other : hub);
            }
        }
    }
    std::vector<std::shared_ptr<SearchResult>> outside;
    if (form != StoredIdForm::made && !made.empty()) {
        std::vector<uint32_t> ids(made.size() + 8);
        std::uniform_int_distribution<uint32_t> anyId;
        for (size_t i = 0; i < ids.size(); ++i)
            switch (form) {
            case StoredIdForm::spread: ids[i] = anyId(random); break;
            case StoredIdForm::shared: ids[i] = 1000 + uint32_t(pick(random)) % uint32_t(made.size() / 2 + 1); break;
            default: ids[i] = 5000 + uint32_t(i) * uint32_t(1 + pick(random) % 3); break;
            }
        if (form == StoredIdForm::shuffled)
            std::shuffle(ids.begin(), ids.end(), random);
        for (size_t i = 0; i < made.size(); ++i)
            made[i]->runtimeId = ids[i];
        // Link targets without a record: ids inside and outside the range of the stored ones.
        for (size_t i = 0; i < 8; ++i) {
            auto stranger = std::make_shared<SearchResult>(int32_t(i % 2 ? kResultBeam : kResultHole));
            stranger->runtimeId = i < 4 ? ids[made.size() + i] : ids[i] + uint32_t(pick(random) % 7) - 3;
            outside.push_back(stranger);
        }
        for (int k = 0; k < 30; ++k) {
            const auto& from = made[size_t(pick(random)) % made.size()];
            const auto& to = outside[size_t(pick(random)) % outside.size()];
            if (to->kind == kResultHole)
                from->addHole(to);
            else
                from->connections.push_back(to);
        }
    }
    ArchiveWriter w;
    s.save(w);
    return w.bytes();
}

bool sameFloats(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool samePoints(const VORN::FastArray<Vector3>& a, const VORN::FastArray<Vector3>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!sameFloats(a[i].x, b[i].x) || !sameFloats(a[i].y, b[i].y) || !sameFloats(a[i].z, b[i].z))
            return false;
    return true;
}

// Each result of a search by its list and place, so that two loads can be compared link by link.
std::map<const SearchResult*, std::pair<int, size_t>> placesOf(const BPCSearch& s)
{
    std::map<const SearchResult*, std::pair<int, size_t>> out;
    for (int n = 1; n <= 11; ++n)
        for (size_t k = 0; k < s.list(n).size(); ++k)
            out[s.list(n)[k].get()] = {n, k};
    return out;
}

std::vector<std::pair<int, size_t>> linkPlaces(const SearchResult::LinkList& links,
                                               const std::map<const SearchResult*, std::pair<int, size_t>>& places)
{
    std::vector<std::pair<int, size_t>> out;
    for (const auto& link : links) {
        const auto target = link.lock();
        const auto it = places.find(target.get());
        out.push_back(it == places.end() ? std::pair<int, size_t>{-1, 0} : it->second);
    }
    return out;
}

void expectSameSearch(const BPCSearch& got, const BPCSearch& want)
{
    const auto gotPlaces = placesOf(got), wantPlaces = placesOf(want);
    EXPECT_EQ(got.changed, want.changed);
    for (int n = 1; n <= 11; ++n) {
        ASSERT_EQ(got.list(n).size(), want.list(n).size()) << "list " << n;
        for (size_t k = 0; k < got.list(n).size(); ++k) {
            SCOPED_TRACE(testing::Message() << "list " << n << " result " << k);
            const SearchResult& a = *got.list(n)[k];
            const SearchResult& b = *want.list(n)[k];
            EXPECT_EQ(a.fileId, b.fileId);
            EXPECT_EQ(a.uniqueId, b.uniqueId);
            EXPECT_EQ(a.kind, b.kind);
            EXPECT_EQ(a.prefab, b.prefab);
            EXPECT_EQ(a.prefabEnabled, b.prefabEnabled);
            EXPECT_EQ(a.notationConsistent, b.notationConsistent);
            EXPECT_EQ(a.locked, b.locked);
            EXPECT_TRUE(samePoints(a.splitLines, b.splitLines));
            EXPECT_TRUE(samePoints(a.centreLine, b.centreLine));
            EXPECT_TRUE(samePoints(a.barLines, b.barLines));
            EXPECT_EQ(a.pendingConnectionIds, b.pendingConnectionIds);
            EXPECT_EQ(a.pendingHoleIds, b.pendingHoleIds);
            EXPECT_EQ(a.pendingCableBoxIds, b.pendingCableBoxIds);
            EXPECT_EQ(a.pendingWaterStopIds, b.pendingWaterStopIds);
            EXPECT_EQ(a.pendingOutlineItemIds, b.pendingOutlineItemIds);
            EXPECT_EQ(a.cableBoxSetting, b.cableBoxSetting);
            EXPECT_EQ(a.rbSetting != nullptr, b.rbSetting != nullptr);
            EXPECT_EQ(a.commentSetting != nullptr, b.commentSetting != nullptr);
            EXPECT_EQ(a.pointPairs.size(), b.pointPairs.size());
            EXPECT_EQ(a.subKind, b.subKind);
            EXPECT_TRUE(samePoints(a.recognisedOutline, b.recognisedOutline));
            EXPECT_TRUE(samePoints(a.editedOutline, b.editedOutline));
            EXPECT_TRUE(samePoints(a.outline(), b.outline()));
            EXPECT_TRUE(samePoints(a.displayOutline, b.displayOutline));
            EXPECT_TRUE(sameFloats(a.outlineOffset, b.outlineOffset));
            EXPECT_TRUE(sameFloats(a.holeExtension, b.holeExtension));
            EXPECT_EQ(a.edgeState, b.edgeState);
            EXPECT_EQ(a.hidden, b.hidden);
            EXPECT_EQ(a.colourDirty, b.colourDirty);
            EXPECT_EQ(a.labelsDirty, b.labelsDirty);
            EXPECT_EQ(a.modelShapeDirty, b.modelShapeDirty);
            EXPECT_EQ(a.beamSettingName, b.beamSettingName);
            EXPECT_EQ(a.columnSettingName, b.columnSettingName);
            EXPECT_EQ(linkPlaces(a.connections, gotPlaces), linkPlaces(b.connections, wantPlaces));
            EXPECT_EQ(linkPlaces(a.holes, gotPlaces), linkPlaces(b.holes, wantPlaces));
            EXPECT_EQ(linkPlaces(a.cableBoxes, gotPlaces), linkPlaces(b.cableBoxes, wantPlaces));
            EXPECT_EQ(linkPlaces(a.waterStops, gotPlaces), linkPlaces(b.waterStops, wantPlaces));
            EXPECT_EQ(linkPlaces(a.outlineItems, gotPlaces), linkPlaces(b.outlineItems, wantPlaces));
            SearchResult::LinkList gotConflicts, wantConflicts;
            std::vector<bool> gotIgnored, wantIgnored;
            for (const auto& [link, ignored] : a.conflictList)
                gotConflicts.push_back(link), gotIgnored.push_back(ignored);
            for (const auto& [link, ignored] : b.conflictList)
                wantConflicts.push_back(link), wantIgnored.push_back(ignored);
            EXPECT_EQ(linkPlaces(gotConflicts, gotPlaces), linkPlaces(wantConflicts, wantPlaces));
            EXPECT_EQ(gotIgnored, wantIgnored);
        }
    }
}

// Reads the bytes with the records' reader and with the plain field-by-field reading: both fail
// with the loader's error at the same place, or both read the same results. Returns whether the
// records' reader failed.
bool readsAsTheFieldByFieldReading(const std::string& bytes, int32_t version)
{
    BPCSearch loaded, plain;
    Loader a(bytes), b(bytes);
    bool aFailed = false, bFailed = false;
    try {
        loaded.readRecords(a, version);
    } catch (const LoaderError&) {
        aFailed = true;
    }
    try {
        test::referenceReadRecords(plain, b, version);
    } catch (const LoaderError&) {
        bFailed = true;
    }
    EXPECT_EQ(aFailed, bFailed);
    if (aFailed != bFailed)
        return aFailed;
    EXPECT_EQ(a.position(), b.position());
    expectSameSearch(loaded, plain);
    return aFailed;
}

TEST(SearchBlockLoad, LoadingMatchesThePlainPassesAndSavesTheSameBytes)
{
    std::mt19937 random(14701);
    const StoredIdForm forms[] = {StoredIdForm::made, StoredIdForm::spread, StoredIdForm::shared, StoredIdForm::shuffled};
    for (int round = 0; round < 120; ++round) {
        SCOPED_TRACE(round);
        const std::string bytes = randomBlock(random, round < 60 ? StoredIdForm::made : forms[round % 4]);
        BPCSearch loaded, plain;
        const uint64_t before = BPCSearch::polygonTests;
        {
            Loader l(bytes);
            loaded.load(l, 516);
            EXPECT_TRUE(l.atEnd());
        }
        const uint64_t loadedTests = BPCSearch::polygonTests - before;
        {
            Loader l(bytes);
            test::referenceLoadBlock(plain, l, 516);
            EXPECT_TRUE(l.atEnd());
        }
        EXPECT_EQ(loadedTests, BPCSearch::polygonTests - before - loadedTests);
        expectSameSearch(loaded, plain);
        // Links made and dropped after loading meet the loaded lists as they meet lists linked one
        // by one.
        for (int k = 0; k < 40; ++k) {
            const int n = 1 + int(random() % 5), m = 1 + int(random() % 5);
            const size_t i = random(), j = random();
            const bool drop = random() % 4 == 0;
            for (BPCSearch* s : {&loaded, &plain}) {
                if (s->list(n).empty() || s->list(m).empty())
                    continue;
                const auto& a = s->list(n)[i % s->list(n).size()];
                const auto& b = s->list(m)[j % s->list(m).size()];
                if (drop)
                    a->disconnect(b.get());
                else if (a != b)
                    a->addLink(b);
            }
        }
        expectSameSearch(loaded, plain);
        // The running ids are the process's own: both take the ids of the file before saving.
        for (BPCSearch* s : {&loaded, &plain})
            for (int n = 1; n <= 11; ++n)
                for (const auto& r : s->list(n))
                    r->runtimeId = r->fileId;
        ArchiveWriter a, b;
        loaded.save(a);
        plain.save(b);
        EXPECT_TRUE(a.bytes() == b.bytes()) << "the re-saved blocks differ";
    }
}

// Cut-off and damaged blocks, and blocks read as the data versions of older files would read
// them, go through the records as the plain field-by-field reading goes: both fail with the
// loader's error at the same place, or both read the same results.
TEST(SearchBlockLoad, DamagedBlocksAndOlderVersionsReadAsTheFieldByFieldReading)
{
    std::mt19937 random(5261);
    const int32_t versions[] = {516, 437, 426, 425, 424, 418, 333, 321, 315, 313, 265, 220, 208, 195, 156, 140, 127, 100};
    size_t failed = 0, read = 0;
    const auto readBoth = [&](const std::string& bytes, int32_t version) {
        (readsAsTheFieldByFieldReading(bytes, version) ? failed : read) += 1;
    };
    for (int round = 0; round < 120; ++round) {
        SCOPED_TRACE(round);
        std::string bytes = randomBlock(random);
        const int32_t version = round % 8 == 0 ? 516 : versions[size_t(round) % std::size(versions)];
        switch (round % 4) {
        case 1: {  // cut off at every place of a stretch of the block
            const size_t from = size_t(random() % bytes.size());
            for (size_t cut = from; cut < bytes.size() && cut < from + 120; ++cut)
                readBoth(bytes.substr(0, cut), version);
            continue;
        }
        case 2:  // a few bytes changed, counts among them; or the stream's format flag
            if (round % 16 == 6) {
                bytes[0] = char(1);
                break;
            }
            for (int k = 0; k < 3; ++k)
                bytes[size_t(random() % bytes.size())] = char(random() % 256);
            break;
        case 3:  // a byte dropped
            bytes.erase(size_t(random() % bytes.size()), 1);
            break;
        default: break;
        }
        readBoth(bytes, version);
    }
    EXPECT_GT(failed, 100u);
    EXPECT_GE(read, 15u);
}

// Point lists of floats of one to eight bytes, with any bits in them: a float of more than six
// bytes (or one without an end) fails the read, and a list near the end of the block runs out
// of bytes; the rest of the record and the block follow in their stored form. The records read
// as the field-by-field reading reads them: both fail at the same place or both read the same
// points.
TEST(SearchBlockLoad, PointListsOfAnyBytesReadAsTheLoadersFloats)
{
    std::mt19937 random(31337);
    std::uniform_int_distribution<int> pick(0, 99);
    size_t failed = 0, read = 0;
    for (int round = 0; round < 4000; ++round) {
        SCOPED_TRACE(round);
        ArchiveWriter head;
        head.writeString("[BPCSearch]");
        head.writeInt(1);  // one column
        SearchResult column(kResultColumn);
        column.LoadableIDObject::save(head);
        head.writeInt(int32_t(kResultColumn));
        head.writeInt(0);
        const int points = 1 + pick(random) % 5;
        head.writeInt(points);
        std::string bytes = head.bytes();
        const int longer = pick(random) < 50 ? 0 : 1 + pick(random) % 4;  // percent of floats beyond 6 bytes
        // The block ends right behind the points (the last float of seven bytes in half of them),
        // is cut inside or soon after them, or goes on with the rest of the record.
        const int end = pick(random);
        for (int k = 0; k < 3 * points; ++k) {
            int length = pick(random) < longer ? 7 + pick(random) % 2 : 1 + pick(random) % 6;
            if (end < 8 && k + 1 == 3 * points && pick(random) < 50)
                length = 7;
            for (int b = 0; b < length; ++b)
                bytes.push_back(char((random() & 0x7F) | (b + 1 < length ? 0x80 : 0)));
        }
        ArchiveWriter tail;  // the rest of an empty record, then ten empty lists
        for (int k = 0; k < 4; ++k)
            tail.writeInt(0);
        tail.writeString("");
        tail.writeBool(true);
        tail.writeBool(true);
        for (int k = 0; k < 7; ++k)
            tail.writeInt(0);
        tail.writeString("");
        tail.writeString("");
        tail.writeBool(true);
        for (int k = 0; k < 3 + 10; ++k)
            tail.writeInt(0);
        if (end >= 16)
            bytes += tail.bytes().substr(1);
        else if (end >= 8)
            bytes.resize(bytes.size() - size_t(pick(random) % 12));
        (readsAsTheFieldByFieldReading(bytes, 516) ? failed : read) += 1;
    }
    // Both outcomes come up often.
    EXPECT_GT(failed, 800u);
    EXPECT_GT(read, 1500u);
}

// The running numbers a reading of the block takes: each result's, counted from the first number
// the reading could take, list by list; then how many numbers the reading took in all (the next
// object made shows it), whether it read the block or failed.
std::vector<uint32_t> runningNumbersOfReading(const std::string& bytes, int32_t version, bool plain)
{
    BPCSearch s;
    Loader l(bytes);
    const uint32_t before = nextRuntimeId();
    try {
        if (plain)
            test::referenceReadRecords(s, l, version);
        else
            s.readRecords(l, version);
    } catch (const LoaderError&) {
    }
    const uint32_t after = nextRuntimeId();
    std::vector<uint32_t> out;
    for (int n = 1; n <= 11; ++n)
        for (const auto& r : s.list(n))
            out.push_back(r->runtimeId - before);
    out.push_back(after - before);
    return out;
}

// The block reading takes the numbers of a list's results at once: the results get the numbers
// they got made one by one, in the same order, and the numbers of records a damaged block does
// not hold go back, so the objects made after the reading are numbered as before.
TEST(SearchBlockLoad, ResultsTakeTheRunningNumbersOfResultsMadeOneByOne)
{
    std::mt19937 random(8111);
    size_t damaged = 0;
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE(round);
        std::string bytes = randomBlock(random, round % 3 ? StoredIdForm::made : StoredIdForm::shuffled);
        switch (round % 3) {
        case 1:  // cut off
            bytes.resize(size_t(random() % bytes.size()));
            break;
        case 2:  // a few bytes changed: counts that run past the block among them
            for (int k = 0; k < 3; ++k)
                bytes[size_t(random() % bytes.size())] = char(random() % 256);
            break;
        default: break;
        }
        const auto got = runningNumbersOfReading(bytes, 516, false);
        const auto want = runningNumbersOfReading(bytes, 516, true);
        EXPECT_EQ(got, want);
        damaged += round % 3 != 0 ? 1 : 0;
    }
    EXPECT_GT(damaged, 90u);
}

// A run hands out the numbers as calls of nextRuntimeId would; what it does not hand out goes
// back unless a number was taken behind the run meanwhile.
TEST(SearchBlockLoad, RunsOfRunningNumbersHandOutWhatCallsWouldTake)
{
    struct Case {
        uint32_t count;      // numbers the run takes
        uint32_t handedOut;  // numbers asked of it
        bool takenBehind;    // a number taken by another object while the run lasts
    };
    const Case cases[] = {{0, 0, false}, {0, 3, false}, {5, 5, false}, {5, 2, false}, {5, 0, false},
                          {5, 8, false}, {5, 2, true},  {1, 1, true},  {4, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " " << c.handedOut << " " << c.takenBehind);
        const uint32_t first = nextRuntimeId() + 1;
        std::vector<uint32_t> got;
        uint32_t behind = 0;
        {
            RuntimeIdRun run(c.count);
            for (uint32_t i = 0; i < c.handedOut; ++i) {
                got.push_back(run.next());
                if (c.takenBehind && i == 0)
                    behind = nextRuntimeId();
            }
            if (c.takenBehind && c.handedOut == 0)
                behind = nextRuntimeId();
        }
        const uint32_t next = nextRuntimeId();
        // One by one: the run's numbers, then the one taken behind it, then those asked beyond
        // the run's count.
        std::vector<uint32_t> want;
        for (uint32_t i = 0; i < c.handedOut && i < c.count; ++i)
            want.push_back(first + i);
        uint32_t expected = first + c.count;
        if (c.takenBehind)
            EXPECT_EQ(behind, expected++);
        for (uint32_t i = c.count; i < c.handedOut; ++i)
            want.push_back(expected++);
        EXPECT_EQ(got, want);
        // What was not handed out went back, unless a number lies behind the run.
        EXPECT_EQ(next, c.takenBehind ? expected : first + c.handedOut);
    }
}


// A loaded result lives on its own: one dropped while the search lives is gone at once (weak
// links to it expire, its partners no longer list it), and one kept after the search and every
// other result are dropped still reads as it was read, is owned by its holder alone and links
// with results made later.
TEST(SearchBlockLoad, AResultKeptOutlivesTheOtherResultsOfItsLoadAndTheSearch)
{
    std::mt19937 random(9001);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        const std::string bytes = randomBlock(random);
        std::shared_ptr<SearchResult> kept;
        std::vector<std::weak_ptr<SearchResult>> others;
        int32_t kind = 0;
        uint32_t fileId = 0;
        VORN::FastArray<Vector3> outline;
        std::string beamName, columnName;
        std::vector<int32_t> connectionIds, holeIds;
        {
            BPCSearch s;
            Loader l(bytes);
            s.load(l, 516);
            int largest = 1;
            for (int n = 1; n <= 11; ++n)
                if (s.list(n).size() > s.list(largest).size())
                    largest = n;
            BPCSearch::ResultList& list = s.list(largest);
            ASSERT_GE(list.size(), 3u);
            kept = list[random() % list.size()];
            kind = kept->kind, fileId = kept->fileId;
            outline = kept->outline();
            beamName = kept->beamSettingName, columnName = kept->columnSettingName;
            connectionIds = kept->pendingConnectionIds, holeIds = kept->pendingHoleIds;
            // One of the list dropped early, a partner of another result where there is one.
            size_t early = 0;
            while (list[early] == kept)
                ++early;
            for (size_t i = 0; i < list.size(); ++i)
                if (list[i] != kept && !list[i]->connections.empty()) {
                    early = i;
                    break;
                }
            const std::weak_ptr<SearchResult> dropped = list[early];
            const SearchResult* droppedAt = list[early].get();
            const std::vector<std::shared_ptr<SearchResult>> partners = list[early]->linkedResults();
            list.erase(list.begin() + ptrdiff_t(early));
            EXPECT_TRUE(dropped.expired());
            for (const auto& p : partners)
                for (const auto& r : p->linkedResults())
                    EXPECT_NE(r.get(), droppedAt);
            for (int n = 1; n <= 11; ++n)
                for (const auto& r : s.list(n))
                    if (r != kept)
                        others.push_back(r);
        }
        for (const auto& other : others)
            EXPECT_TRUE(other.expired());
        EXPECT_EQ(kept.use_count(), 1);
        EXPECT_EQ(kept->shared_from_this(), kept);
        EXPECT_EQ(kept->kind, kind);
        EXPECT_EQ(kept->fileId, fileId);
        EXPECT_TRUE(samePoints(kept->outline(), outline));
        EXPECT_EQ(kept->beamSettingName, beamName);
        EXPECT_EQ(kept->columnSettingName, columnName);
        EXPECT_EQ(kept->pendingConnectionIds, connectionIds);
        EXPECT_EQ(kept->pendingHoleIds, holeIds);
        EXPECT_TRUE(kept->linkedResults().empty());
        auto later = std::make_shared<SearchResult>(nullptr, kResultBeam);
        kept->addLink(later);
        ASSERT_EQ(kept->linkedResults().size(), 1u);
        EXPECT_EQ(kept->linkedResults()[0], later);
        ASSERT_EQ(later->linkedResults().size(), 1u);
        EXPECT_EQ(later->linkedResults()[0], kept);
        const std::weak_ptr<SearchResult> last = kept;
        kept.reset();
        EXPECT_TRUE(last.expired());
        EXPECT_TRUE(later->linkedResults().empty());
    }
}

}  // namespace
}  // namespace zel
