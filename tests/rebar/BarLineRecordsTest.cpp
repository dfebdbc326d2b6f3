#include "rebar/BarLineRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <set>

#include "model/ObjectFactory.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "runtime/ThreadPool.h"
#include "slab/subPlate.h"
#include "TrussSummaryReference.h"

using namespace zel;
using VORN::Vector3;

namespace {

SingleLine polyline(const std::vector<Vector3>& points, bool closed = false)
{
    SingleLine l;
    for (const auto& p : points) l.vertices.emplace_back(p);
    l.closed = closed;
    return l;
}

// A bar of one line made of segments that turn a right angle at each vertex (lengths in metres).
std::shared_ptr<RebarData> zigzagBar(const std::vector<float>& segments, float radius = 0.005f,
                                     BaseObject* owner = nullptr)
{
    auto bar = std::make_shared<RebarData>(owner);
    bar->assignRadius(radius);
    std::vector<Vector3> pts{Vector3(0, 0, 0)};
    for (size_t i = 0; i < segments.size(); ++i) {
        Vector3 p = pts.back();
        (i % 2 == 0 ? p.x : p.y) += segments[i];
        pts.push_back(p);
    }
    bar->editShape().lines.push_back(polyline(pts));
    return bar;
}

// Groups as sets of (bar index, line index) for comparison.
std::vector<std::vector<std::pair<int, int>>> indexed(const BarLineGroups& groups,
                                                      const std::vector<std::shared_ptr<RebarData>>& bars)
{
    std::vector<std::vector<std::pair<int, int>>> out;
    for (const auto& g : groups) {
        out.emplace_back();
        for (const auto& [bar, line] : g) {
            const auto it = std::find_if(bars.begin(), bars.end(), [&](const auto& b) { return b.get() == bar; });
            out.back().emplace_back(int(it - bars.begin()), line);
        }
    }
    return out;
}

using P = std::vector<std::pair<int, int>>;

}  // namespace

TEST(BarLineRecords, SignatureOfOpenAndClosedLines)
{
    const auto open = barLineSignature(0.005f, polyline({Vector3(0, 0, 0), Vector3(0.3f, 0, 0), Vector3(0.3f, 0.5f, 0)}));
    EXPECT_EQ(open, (std::vector<int32_t>{32010, 32800, 32300, 32500}));
    const auto closed = barLineSignature(
        0.004f, polyline({Vector3(0, 0, 0), Vector3(0.3f, 0, 0), Vector3(0.3f, 0.4f, 0)}, true));
    // Closing distance first, then the edges; the length includes the closing edge.
    EXPECT_EQ(closed, (std::vector<int32_t>{32008, 33200, 32500, 32300, 32400}));
}

TEST(BarLineRecords, GroupingCases)
{
    struct Case {
        const char* name;
        std::vector<std::vector<float>> bars;
        bool sameDirectionOnly;
        std::vector<P> expected;
    };
    const std::vector<Case> cases = {
        {"lengths 1 mm apart", {{1.0f}, {1.001f}}, false, {{{1, 0}}, {{0, 0}}}},
        {"segments 1 mm apart", {{0.3f, 0.5f}, {0.301f, 0.499f}}, false, {{{0, 0}, {1, 0}}}},
        {"segments 2 mm apart", {{0.3f, 0.5f}, {0.302f, 0.498f}}, false, {{{0, 0}}, {{1, 0}}}},
        {"reversed L", {{0.3f, 0.5f}, {0.5f, 0.3f}}, false, {{{0, 0}, {1, 0}}}},
        {"reversed L, one direction", {{0.3f, 0.5f}, {0.5f, 0.3f}}, true, {{{0, 0}}, {{1, 0}}}},
        // Each segment matches in one direction or the other, but no direction matches them all.
        {"mixed directions", {{0.1f, 0.2f, 0.3f, 0.4f}, {0.1f, 0.3f, 0.2f, 0.4f}}, false, {{{0, 0}}, {{1, 0}}}},
        {"reversed four", {{0.1f, 0.2f, 0.3f, 0.4f}, {0.4f, 0.3f, 0.2f, 0.1f}}, false, {{{0, 0}, {1, 0}}}},
        {"longest first", {{0.5f}, {0.8f}, {0.5f}, {0.6f}}, false, {{{1, 0}}, {{3, 0}}, {{0, 0}, {2, 0}}}},
    };
    for (const auto& c : cases) {
        std::vector<std::shared_ptr<RebarData>> bars;
        for (const auto& s : c.bars) bars.push_back(zigzagBar(s));
        EXPECT_EQ(indexed(collectRebarLineRecords(bars, nullptr, c.sameDirectionOnly, 0), bars), c.expected) << c.name;
    }
}

TEST(BarLineRecords, DiameterRemovedBarsAndEmptyList)
{
    EXPECT_TRUE(collectRebarLineRecords({}, nullptr, false, 0).empty());
    std::vector<std::shared_ptr<RebarData>> bars{zigzagBar({1.0f}, 0.005f), zigzagBar({1.0f}, 0.006f),
                                                 zigzagBar({1.0f}, 0.005f)};
    bars[2]->assignRemoved(true);
    EXPECT_EQ(indexed(collectRebarLineRecords(bars, nullptr, false, 0), bars), (std::vector<P>{{{0, 0}}, {{1, 0}}}));
    bars[1]->assignRemoved(true);
    bars[0]->assignRemoved(true);
    EXPECT_TRUE(collectRebarLineRecords(bars, nullptr, false, 0).empty());
}

TEST(BarLineRecords, SlabPanelSideSwitchIgnoresSegments)
{
    auto panel = std::make_shared<subPlate>();
    auto group = std::make_shared<RebarBatch>();
    panel->addChild(group);
    std::vector<std::shared_ptr<RebarData>> bars{zigzagBar({0.3f, 0.5f, 0.2f}, 0.005f, group.get()),
                                                 zigzagBar({0.6f, 0.2f, 0.2f}, 0.005f, group.get())};
    BarLineOptions options;
    options.ignoreSegments[1] = true;
    EXPECT_EQ(collectRebarLineRecords(bars, &options, false, 1).size(), 1u);
    EXPECT_EQ(collectRebarLineRecords(bars, &options, false, 0).size(), 2u);
    EXPECT_EQ(collectRebarLineRecords(bars, nullptr, false, 1).size(), 2u);

    // The switch belongs to slab panels only.
    auto otherGroup = std::make_shared<RebarBatch>();
    for (auto& b : bars) b->owner = otherGroup.get();
    EXPECT_EQ(collectRebarLineRecords(bars, &options, false, 1).size(), 2u);
}

// Brute-force reference written from the rule alone: greedy in order, a later line joins when its
// diameter and length are equal and every segment is within 1 mm in one single direction.
static std::vector<std::vector<int32_t>> oracleGroups(const std::vector<std::vector<int32_t>>& sig, bool sameDir)
{
    auto sameIn = [](const std::vector<int32_t>& a, std::vector<int32_t> b) {
        for (size_t k = 2; k < a.size(); ++k)
            if (std::abs(a[k] - b[k]) > 1) return false;
        return true;
    };
    std::vector<bool> taken(sig.size(), false);
    std::vector<std::vector<int32_t>> out;
    for (size_t q = 0; q < sig.size(); ++q) {
        if (taken[q]) continue;
        out.push_back({int32_t(q)});
        for (size_t r = q + 1; r < sig.size(); ++r) {
            if (taken[r] || sig[r].size() != sig[q].size() || sig[r][0] != sig[q][0] || sig[r][1] != sig[q][1])
                continue;
            std::vector<int32_t> rev = sig[r];
            std::reverse(rev.begin() + 2, rev.end());
            if (sameIn(sig[q], sig[r]) || (!sameDir && sameIn(sig[q], rev))) {
                out.back().push_back(int32_t(r));
                taken[r] = true;
            }
        }
    }
    return out;
}

TEST(BarLineRecords, BucketedGroupingMatchesBruteForceOnGeneratedLines)
{
    std::mt19937 rng(20261217);
    for (int round = 0; round < 200; ++round) {
        // Few distinct values, so equal lengths, near segments and reversed lines are common.
        std::vector<std::vector<int32_t>> sig;
        const int count = 1 + int(rng() % 60);
        for (int i = 0; i < count; ++i) {
            const int segments = 1 + int(rng() % 4);
            std::vector<int32_t> s{32008 + 2 * int32_t(rng() % 2), 33000 + int32_t(rng() % 2)};
            for (int k = 0; k < segments; ++k) s.push_back(32100 + int32_t(rng() % 4));
            if (rng() % 3 == 0 && !sig.empty()) {
                s = sig[rng() % sig.size()];
                std::reverse(s.begin() + 2, s.end());
            }
            sig.push_back(s);
        }
        for (bool sameDir : {false, true}) {
            const auto expected = oracleGroups(sig, sameDir);
            EXPECT_EQ(groupBarLineSignatures(sig, false, sameDir), expected) << round;
            EXPECT_EQ(groupBarLineSignaturesQuadratic(sig, false, sameDir), expected) << round;
        }
    }
}

// Thousands of lines of hundreds of lengths and segment sets, copies, reversed copies and
// segments a millimetre off among them: far more distinct shapes than a small list has, the
// groups still those of the plain pass.
TEST(BarLineRecords, ManyDistinctShapesGroupAsThePlainPass)
{
    std::mt19937 rng(147);
    for (int round = 0; round < 3; ++round) {
        std::vector<std::vector<int32_t>> sig;
        const int count = 1500 + int(rng() % 1500);
        for (int i = 0; i < count; ++i) {
            std::vector<int32_t> s;
            if (rng() % 3 == 0 && !sig.empty()) {
                s = sig[rng() % sig.size()];
                if (rng() % 2) std::reverse(s.begin() + 2, s.end());
                if (s.size() > 2 && rng() % 2) s[2 + rng() % (s.size() - 2)] += int32_t(rng() % 3) - 1;
            } else {
                s = {32008 + 2 * int32_t(rng() % 3), 32500 + int32_t(rng() % 400)};
                for (int k = 1 + int(rng() % 3); k > 0; --k) s.push_back(32100 + int32_t(rng() % 6));
            }
            sig.push_back(s);
        }
        for (bool sameDir : {false, true})
            EXPECT_EQ(groupBarLineSignatures(sig, false, sameDir), groupBarLineSignaturesQuadratic(sig, false, sameDir))
                << round;
    }
}

namespace {

// The grouping as it ran on copied lines: each live line copied, measured with getLength and
// signed, grouped by the plain pass, groups ordered stably by the length of their first line.
std::vector<P> groupsOnCopiedLines(const std::vector<std::shared_ptr<RebarData>>& bars, bool sameDir)
{
    std::vector<std::vector<int32_t>> sig;
    std::vector<std::pair<int, int>> pairs;
    std::vector<float> lengths;
    for (size_t b = 0; b < bars.size(); ++b) {
        if (bars[b]->removed) continue;
        SingleLineList lines = bars[b]->shape.lines;
        for (size_t i = 0; i < lines.size(); ++i) {
            lengths.push_back(lines[i].getLength());
            sig.push_back(barLineSignature(bars[b]->radius, lines[i]));
            pairs.emplace_back(int(b), int(i));
        }
    }
    auto groups = groupBarLineSignaturesQuadratic(sig, false, sameDir);
    std::stable_sort(groups.begin(), groups.end(),
                     [&](const auto& a, const auto& b) { return lengths[size_t(a.front())] > lengths[size_t(b.front())]; });
    std::vector<P> out;
    for (const auto& g : groups) {
        out.emplace_back();
        for (int32_t r : g) out.back().push_back(pairs[size_t(r)]);
    }
    return out;
}

}  // namespace

// Bars of several lines with arcs, closed and open, reversed and repeated, some removed, their
// caches valid or stale: the groups are those of the copied-line pass, and the live lines keep
// their caches as they were.
TEST(BarLineRecords, GroupsEqualThoseOfCopiedLinesOnGeneratedBars)
{
    std::mt19937 rng(92);
    auto pick = [&](std::initializer_list<float> values) { return *(values.begin() + rng() % values.size()); };
    for (int round = 0; round < 60; ++round) {
        std::vector<std::shared_ptr<RebarData>> bars;
        const int count = 1 + int(rng() % 40);
        for (int i = 0; i < count; ++i) {
            auto bar = std::make_shared<RebarData>(nullptr);
            bar->assignRadius(pick({0.005f, 0.006f}));
            if (rng() % 4 == 0 && !bars.empty()) {
                bar->editShape().lines = bars[rng() % bars.size()]->editShape().lines;
                if (rng() % 2 == 0) bar->editShape().lines.front().reverse();
            } else {
                const int lines = 1 + int(rng() % 3);
                for (int l = 0; l < lines; ++l) {
                    SingleLine line;
                    Vector3 p(pick({0.0f, 0.25f}), 0, 0);
                    const int points = 2 + int(rng() % 5);
                    for (int k = 0; k < points; ++k) {
                        (k % 2 == 0 ? p.x : p.y) += pick({0.2f, 0.3f, 0.301f});
                        line.addPoint(p, rng() % 3 == 0 ? pick({-0.05f, 0.05f, 0.2f}) : 0.0f);
                    }
                    line.closed = rng() % 4 == 0;
                    bar->editShape().lines.push_back(line);
                }
            }
            for (auto& line : bar->editShape().lines)
                if (rng() % 2 == 0) line.buildArcCaches();
            bar->assignRemoved(rng() % 10 == 0);
            bars.push_back(bar);
        }
        std::vector<bool> stale;
        for (const auto& bar : bars)
            for (const auto& line : bar->shape.lines) stale.push_back(line.cacheStale.load());
        for (bool sameDir : {false, true}) {
            const auto expected = groupsOnCopiedLines(bars, sameDir);
            EXPECT_EQ(indexed(collectRebarLineRecords(bars, nullptr, sameDir, 0), bars), expected) << round;
            BarLineIndexGroups byIndex = collectRebarLineIndexGroups(bars, nullptr, sameDir, 0);
            std::vector<P> asPairs;
            for (const auto& g : byIndex) asPairs.emplace_back(g.begin(), g.end());
            EXPECT_EQ(asPairs, expected) << round;
        }
        size_t k = 0;
        for (const auto& bar : bars)
            for (const auto& line : bar->shape.lines) EXPECT_EQ(line.cacheStale.load(), stale[k++]) << round;
    }
}

namespace {

std::shared_ptr<walkingReinforcement> truss(float length, int32_t type = 0, const std::string& girder = "A")
{
    auto t = std::make_shared<walkingReinforcement>();
    t->typeIndex = type;
    t->specName = girder;
    t->setPathPoints({{Vector3(0, 0, 0), length}});
    t->getChordShape();
    return t;
}

void shiftBottomStarts(walkingReinforcement& t, float first, float second)
{
    t.bars[2]->editShape().lines[0].vertices.front().x -= first;
    t.bars[4]->editShape().lines[0].vertices.front().x -= second;
}

}  // namespace

TEST(TrussSummary, GroupsByExactValuesLongestFirst)
{
    std::vector<std::shared_ptr<walkingReinforcement>> list{truss(1.0f), truss(2.0f), truss(1.0f), truss(1.0f, 3),
                                                            truss(1.0f, 0, "B"), truss(2.0f)};
    list[5]->removed = true;
    for (int pass = 0; pass < 2; ++pass) {
        // The second pass forces every hash to collide: grouping must not change.
        const auto groups = pass == 0 ? summarizeTrussBars(list)
                                      : summarizeTrussBars(list, [](std::string_view) { return 7u; });
        ASSERT_EQ(groups.size(), 4u) << pass;
        EXPECT_EQ(groups[0], (std::vector<TrussLinePair>{{list[1].get(), 0}})) << pass;
        std::set<std::set<walkingReinforcement*>> sets;
        for (size_t g = 1; g < groups.size(); ++g) {
            std::set<walkingReinforcement*> s;
            for (const auto& [t, line] : groups[g]) {
                EXPECT_EQ(line, 0);
                s.insert(t);
            }
            sets.insert(s);
        }
        EXPECT_EQ(sets, (std::set<std::set<walkingReinforcement*>>{
                            {list[0].get(), list[2].get()}, {list[3].get()}, {list[4].get()}}))
            << pass;
    }
    EXPECT_TRUE(summarizeTrussBars({}).empty());
}

TEST(TrussSummary, OrderOfEndOffsetsMatters)
{
    auto a = truss(1.0f), b = truss(1.0f), c = truss(1.0f);
    shiftBottomStarts(*a, 0.1f, 0.2f);
    shiftBottomStarts(*b, 0.2f, 0.1f);
    shiftBottomStarts(*c, 0.1f, 0.2f);
    ASSERT_EQ(a->segmentEndOffsets(0), (std::vector<int32_t>{100, 200, 0, 0}));
    for (int pass = 0; pass < 2; ++pass) {
        const auto groups = pass == 0 ? summarizeTrussBars({a, b, c})
                                      : summarizeTrussBars({a, b, c}, [](std::string_view) { return 1u; });
        ASSERT_EQ(groups.size(), 2u);
        const auto& ac = groups[0].size() == 2 ? groups[0] : groups[1];
        EXPECT_EQ(ac, (std::vector<TrussLinePair>{{a.get(), 0}, {c.get(), 0}}));
    }
}

// Lists naming truss bars repeatedly (rows counted n times) give the groups of the summary that
// measures every entry: random lengths (some equal within a millimetre), types, girders, shifted
// bottom chords, removed bars and null entries, with the real hash and an always colliding one.
TEST(TrussSummary, RepeatedBarsGiveTheGroupsOfMeasuringEveryEntry)
{
    std::mt19937 random(2024);
    const std::function<uint32_t(std::string_view)> hashes[] = {trussLineByteHash,
                                                                [](std::string_view) { return 5u; }};
    for (int trial = 0; trial < 80; ++trial) {
        std::vector<std::shared_ptr<walkingReinforcement>> distinct;
        for (int k = int(random() % 6) + 1; k > 0; --k) {
            auto t = truss(1.0f + 0.2f * float(random() % 4) + 0.0004f * float(random() % 3), int32_t(random() % 2),
                           random() % 2 ? "A" : "B");
            if (random() % 4 == 0)
                shiftBottomStarts(*t, 0.1f * float(random() % 2), 0.1f);
            t->removed = random() % 7 == 0;
            distinct.push_back(t);
        }
        std::vector<std::shared_ptr<walkingReinforcement>> list;
        for (int k = int(random() % 14); k > 0; --k)
            list.push_back(random() % 9 == 0 ? nullptr : distinct[random() % distinct.size()]);
        for (const auto& hash : hashes)
            EXPECT_EQ(summarizeTrussBars(list, hash), reference::summarizeTrussBarsEveryEntry(list, hash)) << trial;
    }
}

// Long random lists (many lines of few keys, types, girder names, shifted bottom chords, lengths
// equal within a millimetre, removed bars, null and repeated entries) give, with the real hash,
// an always colliding one and one colliding in three ways, the groups of sorting one record a line.
TEST(TrussSummary, DistinctKeyLookupGivesTheGroupsOfSortingEveryRecord)
{
    std::mt19937 random(147);
    const std::function<uint32_t(std::string_view)> hashes[] = {
        trussLineByteHash, [](std::string_view) { return 9u; },
        [](std::string_view b) { return uint32_t(b.size() % 3) * 0x80000001u + uint32_t(b.empty() ? 0 : b[0] & 1); }};
    for (int trial = 0; trial < 40; ++trial) {
        std::vector<std::shared_ptr<walkingReinforcement>> distinct;
        for (int k = int(random() % 40) + 1; k > 0; --k) {
            auto t = truss(1.0f + 0.2f * float(random() % 6) + 0.0004f * float(random() % 3), int32_t(random() % 3),
                           random() % 3 == 0 ? "B" : random() % 2 ? "A" : "C12");
            if (random() % 3 == 0)
                shiftBottomStarts(*t, 0.1f * float(random() % 3), 0.1f * float(random() % 2));
            t->removed = random() % 11 == 0;
            distinct.push_back(t);
        }
        std::vector<std::shared_ptr<walkingReinforcement>> list;
        for (int k = int(random() % 200); k > 0; --k)
            list.push_back(random() % 23 == 0 ? nullptr : distinct[random() % distinct.size()]);
        for (size_t h = 0; h < std::size(hashes); ++h)
            EXPECT_EQ(summarizeTrussBars(list, hashes[h]), reference::summarizeTrussBarsSortingRecords(list, hashes[h]))
                << trial << " hash " << h;
    }
}

// Lists of many distinct truss bars (bottom chords moved at either end), each named once or many
// times in scattered places (more bars than the read-ahead distances, with null and removed
// entries among them), give, with the real hash and an always colliding one, the groups of the
// summary through a map of the measured bars and lists of end offsets worked out as first written.
TEST(TrussSummary, FlatTableOfMeasuredBarsGivesTheGroupsOfTheMaps)
{
    std::mt19937 random(20270103);
    const std::function<uint32_t(std::string_view)> hashes[] = {trussLineByteHash,
                                                                [](std::string_view) { return 3u; }};
    for (int trial = 0; trial < 12; ++trial) {
        std::vector<std::shared_ptr<walkingReinforcement>> distinct;
        for (int k = int(random() % 300) + 20; k > 0; --k) {
            auto t = truss(1.0f + 0.1f * float(random() % 8) + 0.0004f * float(random() % 3), int32_t(random() % 2),
                           random() % 4 == 0 ? "B" : "A");
            if (random() % 3 == 0)
                shiftBottomStarts(*t, 0.1f * float(random() % 3), 0.1f * float(random() % 2));
            if (random() % 3 == 0) {
                // The bottom chords' ends moved too: the third and fourth offsets differ.
                t->bars[2]->editShape().lines[0].vertices.back().x += 0.1f * float(random() % 2);
                t->bars[4]->editShape().lines[0].vertices.back().x += 0.1f * float(random() % 3);
            }
            t->removed = random() % 13 == 0;
            distinct.push_back(t);
        }
        std::vector<std::shared_ptr<walkingReinforcement>> list;
        for (int k = int(random() % 900) + 1; k > 0; --k)
            list.push_back(random() % 31 == 0 ? nullptr : distinct[random() % distinct.size()]);
        // Also with the member bars fetched ahead, as the numbering of an export reads them.
        for (size_t h = 0; h < std::size(hashes); ++h)
            for (bool readAhead : {false, true})
                EXPECT_EQ(summarizeTrussBars(list, hashes[h], readAhead),
                          reference::summarizeTrussBarsThroughMaps(list, hashes[h]))
                    << trial << " hash " << h << " read ahead " << readAhead;
    }
}

// Lists long enough to be measured ahead on threads (truss bars up to date measured there, those
// still to be rebuilt here, null, removed and repeated entries scattered) give the groups of the
// summary through the maps.
TEST(TrussSummary, LongListsMeasuredAheadGiveTheGroupsOfTheMaps)
{
    // The runs on threads go to the program's worker pool.
    const auto pool = std::make_unique<ThreadPool>(4);
    std::mt19937 random(19391);
    const std::function<uint32_t(std::string_view)> hashes[] = {trussLineByteHash,
                                                                [](std::string_view) { return 3u; }};
    for (int trial = 0; trial < 3; ++trial) {
        std::vector<std::shared_ptr<walkingReinforcement>> distinct;
        for (int k = 0; k < 600; ++k) {
            auto t = truss(1.0f + 0.1f * float(random() % 8) + 0.0004f * float(random() % 3), int32_t(random() % 2),
                           random() % 4 == 0 ? "B" : "A");
            if (random() % 3 == 0)
                shiftBottomStarts(*t, 0.1f * float(random() % 3), 0.1f * float(random() % 2));
            else if (random() % 5 == 0)
                t->dirty = true;  // rebuilt when first met
            t->removed = random() % 13 == 0;
            distinct.push_back(t);
        }
        std::vector<std::shared_ptr<walkingReinforcement>> list;
        for (int k = 0; k < 4000; ++k)
            list.push_back(random() % 31 == 0 ? nullptr : distinct[random() % distinct.size()]);
        for (const auto& t : distinct)
            if (t->dirty) list.push_back(t);
        for (size_t h = 0; h < std::size(hashes); ++h) {
            // The reference rebuilds the same bars as it meets them: both start from the same marks.
            std::vector<bool> dirty;
            for (const auto& t : distinct) dirty.push_back(t->dirty.load());
            const auto got = summarizeTrussBars(list, hashes[h], true);
            for (size_t k = 0; k < distinct.size(); ++k) distinct[k]->dirty = bool(dirty[k]);
            EXPECT_EQ(got, reference::summarizeTrussBarsThroughMaps(list, hashes[h])) << trial << " hash " << h;
        }
    }
}

TEST(TrussSummary, GroupSummarizesItsOwnTrussBars)
{
    RebarBatch group;
    auto a = group.addWalkingReinforcement();
    auto b = group.addWalkingReinforcement();
    a->setPathPoints({{Vector3(0, 0, 0), 1.0f}});
    b->setPathPoints({{Vector3(0, 0, 0.5f), 1.0f}});
    const auto groups = group.summarizeOwnTrussBars();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].size(), 2u);
}

// The truss key hash against its first form (each part's bytes put in a string, each chain step
// hashing the two hashes' bytes): random types, length entries, names and offset lists, with the
// summary's hash and with a byte hash that weighs every byte by its place.
TEST(TrussSummary, KeyHashEqualsTheChainOfByteStringsOnRandomKeys)
{
    const auto bytesOf = [](uint32_t v) {
        std::string s(4, '\0');
        for (int i = 0; i < 4; ++i) s[size_t(i)] = char((v >> (8 * i)) & 0xFF);
        return s;
    };
    const auto firstForm = [&](const std::function<uint32_t(std::string_view)>& H, int32_t type, int32_t length,
                               const std::string& name, const std::vector<int32_t>& offsets) {
        const auto C = [&](uint32_t h, uint32_t x) { return H(bytesOf(h) + bytesOf(x)); };
        uint32_t h = 0;
        h = C(h, H(bytesOf(uint32_t(type))));
        h = C(h, H(bytesOf(uint32_t(length))));
        h = C(h, H(name));
        for (int32_t v : offsets) h = C(h, H(std::to_string(v)));
        return h;
    };
    const std::function<uint32_t(std::string_view)> hashes[] = {
        trussLineByteHash,
        [](std::string_view s) {
            uint32_t h = uint32_t(s.size());
            for (size_t i = 0; i < s.size(); ++i) h = h * 131u + uint32_t(uint8_t(s[i])) * uint32_t(i + 7);
            return h;
        },
    };
    std::mt19937 rng(5150);
    const char* names[] = {"", "HRB400", "桁架筋A80", "TR-1\t2", "x"};
    for (int round = 0; round < 2000; ++round) {
        const int32_t type = int32_t(rng()) >> int(rng() % 31);
        const int32_t length = 32000 + int32_t(rng() % 20000) - (round % 7 == 0 ? 40000 : 0);
        std::string name = names[rng() % std::size(names)];
        if (rng() % 3 == 0) name += std::to_string(rng());
        std::vector<int32_t> offsets(rng() % 6);
        for (int32_t& v : offsets) v = round % 5 == 0 ? int32_t(rng()) : int32_t(rng() % 2001) - 1000;
        for (const auto& H : hashes)
            EXPECT_EQ(trussKeyHash(type, length, name, offsets, H), firstForm(H, type, length, name, offsets)) << round;
    }
}

// Lists of every size from none to a few hundred signatures, with few and with many distinct
// buckets: the tables start small for short lists and still give the plain pass's groups.
TEST(BarLineRecords, ListsOfEverySizeGroupAsThePlainPass)
{
    std::mt19937 rng(4477);
    for (int count = 0; count <= 320; count += 1 + count / 16) {
        for (int spread : {2, 40, 4000}) {
            std::vector<std::vector<int32_t>> sig;
            for (int i = 0; i < count; ++i) {
                std::vector<int32_t> s;
                if (rng() % 4 == 0 && !sig.empty()) {
                    s = sig[rng() % sig.size()];
                    if (rng() % 2) std::reverse(s.begin() + 2, s.end());
                } else if (rng() % 20 == 0) {
                    s = {32008};  // a line without a length
                } else {
                    s = {32008 + 2 * int32_t(rng() % 2), 32500 + int32_t(rng() % uint32_t(spread))};
                    for (int k = int(rng() % 3); k > 0; --k) s.push_back(32100 + int32_t(rng() % 3));
                }
                sig.push_back(s);
            }
            for (bool sameDir : {false, true})
                EXPECT_EQ(groupBarLineSignatures(sig, false, sameDir), groupBarLineSignaturesQuadratic(sig, false, sameDir))
                    << count << ", " << spread;
        }
    }
}

namespace {

// The numbering's groups as they were found before the lines were signed as they are read: each
// live line measured in place and signed into a list of its own, the lists grouped by the plain
// pass, groups stably by the length of their first line, longest first.
BarLineGroupIndex groupIndexOfSignedLists(const std::vector<std::shared_ptr<RebarData>>& bars, bool sameDir)
{
    std::vector<std::vector<int32_t>> sig;
    std::vector<float> lengths;
    BarLineGroupIndex out;
    for (size_t b = 0; b < bars.size(); ++b) {
        if (!bars[b] || bars[b]->removed) continue;
        for (size_t i = 0; i < bars[b]->shape.lines.size(); ++i) {
            const SingleLine& line = bars[b]->shape.lines[i];
            lengths.push_back(line.measureLength());
            sig.push_back(barLineSignature(bars[b]->radius, line));
            out.lines.emplace_back(int32_t(b), int32_t(i));
        }
    }
    auto groups = groupBarLineSignaturesQuadratic(sig, false, sameDir);
    std::stable_sort(groups.begin(), groups.end(),
                     [&](const auto& a, const auto& b) { return lengths[size_t(a.front())] > lengths[size_t(b.front())]; });
    out.groupOf.assign(sig.size(), -1);
    for (size_t g = 0; g < groups.size(); ++g) {
        out.groupSizes.push_back(int32_t(groups[g].size()));
        for (int32_t r : groups[g]) out.groupOf[size_t(r)] = int32_t(g);
    }
    return out;
}

}  // namespace

// Lists of bars with many distinct shapes (closed and open lines, arcs with caches valid or
// stale, lines of one or no vertex, lines longer than the signing buffer, copies read from the
// other end, segments a millimetre off, removed and missing bars): the lines signed as they are
// read and looked up by hash give the groups of the signed lists, also when the hash is cut down
// so that many or all signatures share one, and when runs of a few bars are read on threads.
TEST(BarLineRecords, LinesSignedAsTheyAreReadGroupAsTheSignedLists)
{
    // The runs on threads go to the program's worker pool.
    const auto pool = std::make_unique<ThreadPool>(4);
    std::mt19937 rng(517);
    // One set of buffers for every round, as the column statistics keep theirs.
    BarLineGroupBuffers kept;
    auto pick = [&](std::initializer_list<float> values) { return *(values.begin() + rng() % values.size()); };
    for (int round = 0; round < 40; ++round) {
        std::vector<std::shared_ptr<RebarData>> bars;
        const int count = 1 + int(rng() % 400);
        for (int i = 0; i < count; ++i) {
            if (rng() % 50 == 0) {
                bars.push_back(nullptr);
                continue;
            }
            auto bar = std::make_shared<RebarData>(nullptr);
            bar->assignRadius(pick({0.004f, 0.005f, 0.006f}));
            if (rng() % 4 == 0 && !bars.empty() && bars.back()) {
                bar->editShape().lines = bars.back()->editShape().lines;
                if (rng() % 2 == 0) bar->editShape().lines.front().reverse();
            } else {
                const int lines = 1 + int(rng() % 3);
                for (int l = 0; l < lines; ++l) {
                    SingleLine line;
                    Vector3 p(0, 0, 0.1f * float(i));
                    const int kind = int(rng() % 20);
                    const int points = kind == 0 ? int(rng() % 2) : kind == 1 ? 130 + int(rng() % 20) : 2 + int(rng() % 5);
                    for (int k = 0; k < points; ++k) {
                        (k % 2 == 0 ? p.x : p.y) += pick({0.2f, 0.3f, 0.301f, 0.302f, 0.5f});
                        line.addPoint(p, rng() % 6 == 0 ? pick({-0.05f, 0.05f}) : 0.0f);
                    }
                    line.closed = rng() % 4 == 0;
                    if (rng() % 2 == 0) line.buildArcCaches();
                    bar->editShape().lines.push_back(line);
                }
            }
            bar->assignRemoved(rng() % 12 == 0);
            bars.push_back(bar);
        }
        for (bool sameDir : {false, true}) {
            const BarLineGroupIndex expected = groupIndexOfSignedLists(bars, sameDir);
            // Read on the calling thread, and on threads in runs of a few bars (the runs' classes
            // put together in the bars' order).
            constexpr std::pair<int, size_t> kReaders[] = {{1, 0}, {3, 1}, {3, 7}, {2, 64}};
            for (uint64_t mask : {~uint64_t(0), uint64_t(0x3) << 40, uint64_t(0)})
                for (const auto& [readers, run] : kReaders) {
                    const BarLineGroupIndex got = indexRebarLineGroups(bars, nullptr, sameDir, 0, mask, readers, run);
                    EXPECT_EQ(got.lines, expected.lines) << round << " mask " << mask << " run " << run;
                    EXPECT_EQ(got.groupOf, expected.groupOf) << round << " mask " << mask << " run " << run;
                    EXPECT_EQ(got.groupSizes, expected.groupSizes) << round << " mask " << mask << " run " << run;
                    ASSERT_EQ(got.lineAddresses.size(), got.lines.size()) << round;
                    for (size_t i = 0; i < got.lines.size(); ++i)
                        EXPECT_EQ(got.lineAddresses[i],
                                  &bars[size_t(got.lines[i].first)]->shape.lines[size_t(got.lines[i].second)])
                            << round << " run " << run;
                }
            std::vector<RebarData*> byAddress;
            for (const auto& bar : bars) byAddress.push_back(bar.get());
            for (uint64_t mask : {~uint64_t(0), uint64_t(0x3) << 40, uint64_t(0)}) {
                groupBarLinesInto(byAddress, sameDir, kept, mask);
                EXPECT_EQ(kept.lines, expected.lines) << round << " mask " << mask;
                EXPECT_EQ(kept.groupOf, expected.groupOf) << round << " mask " << mask;
                EXPECT_EQ(kept.groupSizes, expected.groupSizes) << round << " mask " << mask;
                ASSERT_EQ(kept.groupFirst.size(), expected.groupSizes.size()) << round;
                for (size_t g = 0; g < kept.groupFirst.size(); ++g)
                    EXPECT_EQ(expected.groupOf[size_t(kept.groupFirst[g])], int32_t(g)) << round;
                for (size_t i = 0; i < expected.groupOf.size(); ++i)
                    EXPECT_GE(int32_t(i), kept.groupFirst[size_t(expected.groupOf[i])]) << round;
            }
            BarLineGroups groups = collectRebarLineRecords(bars, nullptr, sameDir, 0);
            ASSERT_EQ(groups.size(), expected.groupSizes.size()) << round;
            for (size_t g = 0; g < groups.size(); ++g)
                EXPECT_EQ(int32_t(groups[g].size()), expected.groupSizes[g]) << round;
        }
    }
}

namespace {

// A random bar line: straight, L, U or closed, with an arc edge now and then, or of many segments
// (more than a kept entry holds), on lengths that repeat.
SingleLine randomKeptLine(std::mt19937& rng)
{
    SingleLine line;
    const int kind = int(rng() % 10);
    const int points = kind == 0 ? 9 + int(rng() % 4) : kind < 4 ? 2 : 3 + int(rng() % 3);
    Vector3 p(0, 0, 0);
    for (int k = 0; k < points; ++k) {
        line.addPoint(p, rng() % 12 == 0 ? 0.05f : 0.0f);
        (k % 2 == 0 ? p.x : p.y) += 0.2f + 0.1f * float(rng() % 4);
    }
    line.closed = points == 4 && rng() % 2 == 0;
    return line;
}

std::shared_ptr<RebarData> randomKeptBar(RebarBatch& group, std::mt19937& rng)
{
    auto bar = group.addRebar(RebarKind::Plain);
    bar->assignRadius(rng() % 2 ? 0.004f : 0.005f);
    for (int k = rng() % 8 == 0 ? 2 : 1; k > 0; --k) bar->editShape().lines.push_back(randomKeptLine(rng));
    return bar;
}

// One change between two readings of a list: through the bar writers (a vertex moved, the
// radius, the removed flag, the lines replaced by one line or by two), or of the list (a bar
// replaced by a new one, two swapped, one named twice, the list cut short or made longer).
void changeKeptList(std::vector<std::shared_ptr<RebarData>>& bars, RebarBatch& group, std::mt19937& rng)
{
    const size_t b = rng() % bars.size();
    RebarData& bar = *bars[b];
    switch (rng() % 10) {
    case 0:
        if (!bar.shape.lines.empty()) bar.editShape().lines.front().vertices.back().x += 0.1f;
        break;
    case 1:
        bar.assignRadius(bar.radius == 0.004f ? 0.005f : 0.004f);
        break;
    case 2:
        bar.assignRemoved(!bar.removed);
        break;
    case 3:
        bar.editShape().lines = {randomKeptLine(rng)};
        break;
    case 4:
        bar.editShape().lines = {randomKeptLine(rng), randomKeptLine(rng)};
        break;
    case 5:
        bars[b] = randomKeptBar(group, rng);
        break;
    case 6:
        std::swap(bars[b], bars[rng() % bars.size()]);
        break;
    case 7:
        bars[b] = bars[rng() % bars.size()];
        break;
    case 8:
        if (bars.size() > 2) bars.resize(bars.size() - 1 - rng() % 2);
        break;
    default:
        bars.push_back(randomKeptBar(group, rng));
    }
}

}  // namespace

// Readings of a changing list with its signatures kept from one reading to the next, on the
// calling thread and on threads in runs of a few bars, with the hash cut down so that signatures
// share one: the lines, groups and addresses of reading the list afresh. One table follows each
// way of reading the list (its lines then mostly take their classes from the reading before), and
// one is read every way in turn (the runs differ from one reading to the next).
TEST(BarLineRecords, KeptSignaturesGiveTheGroupsOfAFreshReading)
{
    const auto pool = std::make_unique<ThreadPool>(4);
    std::mt19937 rng(20270104u);
    constexpr std::pair<int, size_t> kReaders[] = {{1, 0}, {3, 7}, {2, 64}};
    size_t changes = 0, kept = 0;
    for (int list = 0; list < 12; ++list) {
        auto group = makeObject<RebarBatch>();
        std::vector<std::shared_ptr<RebarData>> bars;
        for (int i = 1 + int(rng() % 300); i > 0; --i) {
            // Runs of equal bars, as a group's bars mostly are.
            if (!bars.empty() && rng() % 3 == 0) {
                auto bar = group->addRebar(RebarKind::Plain);
                bar->assignRadius(bars.back()->radius);
                bar->editShape().lines = bars.back()->shape.lines;
                bars.push_back(bar);
            } else {
                bars.push_back(randomKeptBar(*group, rng));
            }
        }
        const uint64_t mask = list % 3 == 0 ? ~uint64_t(0) : list % 3 == 1 ? uint64_t(0x3) << 40 : uint64_t(0);
        KeptBarLineSignatures byWay[std::size(kReaders)], everyWay;
        for (int reading = 0; reading < 8; ++reading) {
            for (size_t w = 0; w < std::size(kReaders); ++w) {
                const auto [readers, run] = kReaders[w];
                SCOPED_TRACE("list " + std::to_string(list) + ", reading " + std::to_string(reading) + ", readers " +
                             std::to_string(readers) + ", run " + std::to_string(run));
                const BarLineGroupIndex expected = indexRebarLineGroups(bars, nullptr, false, 0, mask, readers, run);
                for (KeptBarLineSignatures* table : {&byWay[w], &everyWay}) {
                    const BarLineGroupIndex got =
                        indexRebarLineGroups(bars, nullptr, false, 0, mask, readers, run, table);
                    EXPECT_EQ(got.lines, expected.lines);
                    EXPECT_EQ(got.groupOf, expected.groupOf);
                    EXPECT_EQ(got.groupSizes, expected.groupSizes);
                    EXPECT_EQ(got.lineAddresses, expected.lineAddresses);
                }
            }
            for (const auto& entry : byWay[0].entries) kept += size_t(entry.changeCount != 0);
            for (int k = int(1 + rng() % 4); k > 0; --k, ++changes) changeKeptList(bars, *group, rng);
        }
    }
    // The lists changed often, and most bars were kept.
    EXPECT_GT(changes, 150u);
    EXPECT_GT(kept, 5000u);
}

// A list of distinct straight bars, every one kept, read with one table in runs cut one way and
// then another (a run's classes are numbered from its own first line): the groups of a fresh
// reading every time.
TEST(BarLineRecords, KeptSignaturesReadInOtherRunsGiveTheGroupsOfAFreshReading)
{
    const auto pool = std::make_unique<ThreadPool>(4);
    auto group = makeObject<RebarBatch>();
    std::vector<std::shared_ptr<RebarData>> bars;
    for (int i = 0; i < 40; ++i) {
        auto bar = group->addRebar(RebarKind::Plain);
        SingleLine line;
        line.addPoint(Vector3(0, 0, 0));
        line.addPoint(Vector3(1.0f + 0.01f * float(i), 0, 0));
        bar->editShape().lines = {line};
        bars.push_back(bar);
    }
    KeptBarLineSignatures kept;
    constexpr std::pair<int, size_t> kWays[] = {{1, 0}, {3, 7}, {1, 0}, {2, 5}, {3, 7}, {3, 7}, {1, 0}, {1, 0}};
    for (const auto& [readers, run] : kWays) {
        const BarLineGroupIndex expected = indexRebarLineGroups(bars, nullptr, false, 0, ~uint64_t(0), readers, run);
        const BarLineGroupIndex got = indexRebarLineGroups(bars, nullptr, false, 0, ~uint64_t(0), readers, run, &kept);
        EXPECT_EQ(got.groupOf, expected.groupOf) << readers << " readers, run " << run;
        EXPECT_EQ(got.groupSizes, expected.groupSizes) << readers << " readers, run " << run;
        EXPECT_EQ(got.lineAddresses, expected.lineAddresses) << readers << " readers, run " << run;
    }
}

// A table read for a list, then for another list (its first two bars the same, the first
// changed, a removed bar where the third was), then for the first list again: the third bar's
// entry is from the first reading, whose classes no longer stand, and the groups are those of a
// fresh reading.
TEST(BarLineRecords, KeptSignaturesOfAnOlderReadingGiveTheGroupsOfAFreshReading)
{
    auto group = makeObject<RebarBatch>();
    auto straightBar = [&](float length) {
        auto bar = group->addRebar(RebarKind::Plain);
        SingleLine line;
        line.addPoint(Vector3(0, 0, 0));
        line.addPoint(Vector3(length, 0, 0));
        bar->editShape().lines = {line};
        return bar;
    };
    const std::vector<std::shared_ptr<RebarData>> first = {straightBar(1.0f), straightBar(2.0f), straightBar(1.0f),
                                                           straightBar(2.0f)};
    std::vector<std::shared_ptr<RebarData>> other = first;
    other[2] = straightBar(4.0f);
    other[2]->assignRemoved(true);
    KeptBarLineSignatures kept;
    auto read = [&](const std::vector<std::shared_ptr<RebarData>>& bars) {
        const BarLineGroupIndex expected = indexRebarLineGroups(bars, nullptr, false, 0, ~uint64_t(0), 1, 0);
        const BarLineGroupIndex got = indexRebarLineGroups(bars, nullptr, false, 0, ~uint64_t(0), 1, 0, &kept);
        EXPECT_EQ(got.groupOf, expected.groupOf) << bars.size() << " bars";
        EXPECT_EQ(got.groupSizes, expected.groupSizes) << bars.size() << " bars";
    };
    read(first);
    first[0]->editShape().lines.front().vertices.back().x = 3.0f;
    read(other);
    read(first);
}
