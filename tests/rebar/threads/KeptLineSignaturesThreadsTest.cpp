// The line groupings of the statistics keep each bar's line signatures with the bar and sign the
// lines again only when the bar's change count moved. Between rounds random bars are edited
// through their counted writers (a vertex moved, an arc bent, a line added or dropped, the
// radius, the removed flag, lines copied from another bar); each round four threads group the
// same lists at once (the kept signatures filled under the bars' locks, read without them once signed), and every
// grouping must equal the one of the lines signed afresh (collectRebarLineIndexGroups), with the
// lengths measureLength gives. Run again under ThreadSanitizer by ./test.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "rebar/BarLineRecords.h"
#include "rebar/RebarData.h"

namespace zel {
namespace {

using VORN::Vector3;

SingleLine randomLine(std::mt19937& rng, float z)
{
    SingleLine line;
    Vector3 p(0, 0, z);
    const int points = 2 + int(rng() % 5);
    for (int k = 0; k < points; ++k) {
        (k % 2 == 0 ? p.x : p.y) += 0.2f + 0.1f * float(rng() % 3);
        line.addPoint(p, rng() % 6 == 0 ? 0.05f : 0.0f);
    }
    line.closed = rng() % 4 == 0;
    return line;
}

// One edit through the bar's counted writers.
void editBar(RebarData& bar, const RebarData& other, std::mt19937& rng)
{
    switch (rng() % 7) {
    case 0:
        if (!bar.shape.lines.empty() && !bar.shape.lines.front().vertices.empty()) {
            SingleLine& line = bar.editShape().lines.front();
            line.vertices.back().x += 0.1f;
            line.markArcsStale();
        }
        break;
    case 1:
        if (!bar.shape.lines.empty() && !bar.shape.lines.back().vertices.empty()) {
            SingleLine& line = bar.editShape().lines.back();
            line.vertices.front().arcValue = line.vertices.front().arcValue != 0 ? 0.0f : 0.08f;
            line.markArcsStale();
        }
        break;
    case 2: bar.editShape().lines.push_back(randomLine(rng, 0.3f)); break;
    case 3:
        if (!bar.shape.lines.empty())
            bar.editShape().lines.pop_back();
        break;
    case 4: bar.assignRadius(bar.radius == 0.004f ? 0.006f : 0.004f); break;
    case 5: bar.assignRemoved(!bar.removed); break;
    default: bar.editShape().lines = other.shape.lines; break;
    }
}

TEST(KeptLineSignaturesThreads, GroupingsAfterEditsEqualTheLinesSignedAfresh)
{
    std::mt19937 rng(2049);
    std::vector<std::shared_ptr<RebarData>> bars;
    for (int i = 0; i < 160; ++i) {
        auto bar = std::make_shared<RebarData>(nullptr);
        bar->assignRadius(rng() % 2 == 0 ? 0.004f : 0.006f);
        if (i > 0 && rng() % 3 == 0) {
            bar->editShape().lines = bars.back()->shape.lines;  // some lines alike
        } else {
            for (int l = 1 + int(rng() % 2); l > 0; --l)
                bar->editShape().lines.push_back(randomLine(rng, 0.1f * float(i % 9)));
        }
        bars.push_back(bar);
    }
    std::vector<RebarData*> byAddress;
    for (const auto& bar : bars)
        byAddress.push_back(bar.get());

    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        if (round > 0)
            for (int e = 0; e < 20; ++e)
                editBar(*bars[rng() % bars.size()], *bars[rng() % bars.size()], rng);

        const BarLineIndexGroups expected = collectRebarLineIndexGroups(bars, nullptr, false, 0);
        std::vector<BarLineGroupBuffers> got(4);
        {
            std::vector<std::jthread> readers;
            for (auto& buffers : got)
                readers.emplace_back([&byAddress, &buffers] { groupBarLinesInto(byAddress, false, buffers); });
        }
        for (const BarLineGroupBuffers& g : got) {
            ASSERT_EQ(g.groupSizes.size(), expected.size());
            for (size_t k = 0; k < expected.size(); ++k) {
                ASSERT_EQ(size_t(g.groupSizes[k]), expected[k].size()) << "group " << k;
                const auto [bar, line] = g.lines[size_t(g.groupFirst[k])];
                EXPECT_EQ(bar, expected[k].front().first) << "group " << k;
                EXPECT_EQ(line, expected[k].front().second) << "group " << k;
                const float length = bars[size_t(bar)]->shape.lines[size_t(line)].measureLength();
                EXPECT_EQ(std::bit_cast<uint32_t>(g.lengths[size_t(g.groupFirst[k])]), std::bit_cast<uint32_t>(length))
                    << "group " << k;
            }
            for (size_t i = 0; i < g.lines.size(); ++i) {
                const auto [bar, line] = g.lines[i];
                const auto& members = expected[size_t(g.groupOf[i])];
                EXPECT_NE(std::find(members.begin(), members.end(), BarLineIndexPair(bar, line)), members.end())
                    << "line " << i;
            }
        }
    }
}

// Every result of a grouping: its lines, groups, openers, hashes and lengths (bit for bit).
void expectSameGrouping(const BarLineGroupBuffers& got, const BarLineGroupBuffers& want, const std::string& what)
{
    EXPECT_EQ(got.lines, want.lines) << what;
    EXPECT_EQ(got.groupOf, want.groupOf) << what;
    EXPECT_EQ(got.groupSizes, want.groupSizes) << what;
    EXPECT_EQ(got.groupFirst, want.groupFirst) << what;
    EXPECT_EQ(got.hashes, want.hashes) << what;
    EXPECT_EQ(got.entries, want.entries) << what;
    ASSERT_EQ(got.lengths.size(), want.lengths.size()) << what;
    for (size_t i = 0; i < got.lengths.size(); ++i)
        ASSERT_EQ(std::bit_cast<uint32_t>(got.lengths[i]), std::bit_cast<uint32_t>(want.lengths[i])) << what << " line " << i;
}

// The bars signed at their count are read without their lock: between rounds some bars are
// edited (their kept signatures stale) and the others left; each round four threads group
// overlapping lists of the same bars at once, in turn without and with the locks, and every
// grouping must equal the one of the locked form over the same list.
TEST(KeptLineSignaturesThreads, ReadsWithoutTheLockEqualTheLockedForm)
{
    std::mt19937 rng(3301);
    std::vector<std::shared_ptr<RebarData>> bars;
    for (int i = 0; i < 120; ++i) {
        auto bar = std::make_shared<RebarData>(nullptr);
        bar->assignRadius(rng() % 2 == 0 ? 0.004f : 0.006f);
        if (i > 0 && rng() % 3 == 0) {
            bar->editShape().lines = bars.back()->shape.lines;
        } else {
            for (int l = 1 + int(rng() % 2); l > 0; --l)
                bar->editShape().lines.push_back(randomLine(rng, 0.1f * float(i % 7)));
        }
        bars.push_back(bar);
    }
    // Lists of a few bars as a beam's categories list them, some bars in two lists, a null now
    // and then.
    std::vector<std::vector<RebarData*>> lists(24);
    for (auto& list : lists)
        for (int k = 2 + int(rng() % 10); k > 0; --k)
            list.push_back(rng() % 17 == 0 ? nullptr : bars[rng() % bars.size()].get());

    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        if (round > 0)
            for (int e = int(rng() % 12); e > 0; --e)
                editBar(*bars[rng() % bars.size()], *bars[rng() % bars.size()], rng);
        std::vector<std::vector<BarLineGroupBuffers>> got(4, std::vector<BarLineGroupBuffers>(lists.size()));
        {
            std::vector<std::jthread> readers;
            for (size_t t = 0; t < got.size(); ++t)
                readers.emplace_back([&lists, &out = got[t], t] {
                    for (size_t k = 0; k < lists.size(); ++k) {
                        const size_t at = (k + 5 * t) % lists.size();
                        if ((k + t) % 2 == 0)
                            groupBarLinesInto(lists[at], false, out[at]);
                        else
                            groupBarLinesIntoLocked(lists[at], false, out[at]);
                    }
                });
        }
        for (size_t k = 0; k < lists.size(); ++k) {
            BarLineGroupBuffers want;
            groupBarLinesIntoLocked(lists[k], false, want);
            for (size_t t = 0; t < got.size(); ++t)
                expectSameGrouping(got[t][k], want, "list " + std::to_string(k) + " thread " + std::to_string(t));
            // Fresh signatures of the same bars (the kept ones are not what is checked here).
            std::vector<std::shared_ptr<RebarData>> owned;
            for (RebarData* bar : lists[k])
                for (const auto& b : bars)
                    if (b.get() == bar) owned.push_back(b);
            const BarLineIndexGroups fresh = collectRebarLineIndexGroups(owned, nullptr, false, 0);
            ASSERT_EQ(want.groupSizes.size(), fresh.size()) << "list " << k;
        }
    }
}

}  // namespace
}  // namespace zel
