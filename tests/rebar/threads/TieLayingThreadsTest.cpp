// Ties laid on groups of their own on several threads at once, as walls lay their link bars on the
// workers: each thread's wires are checked, laid again unchanged and laid with a changed tie,
// against the laying as first written on the same thread (run under ThreadSanitizer with the
// other threaded tests).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "../TieApplyReference.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarKinds.h"
#include "rebar/TieGrid.h"

using namespace zel;
using VORN::Vector3;

namespace {

bool sameLines(const RebarData& a, const RebarData& b)
{
    if (a.shape.lines.size() != b.shape.lines.size()) return false;
    for (size_t k = 0; k < a.shape.lines.size(); ++k) {
        const auto& p = a.shape.lines[k].vertices;
        const auto& q = b.shape.lines[k].vertices;
        if (p.size() != q.size() || std::memcmp(p.data(), q.data(), p.size() * sizeof(SingleLine::Vertex)) != 0)
            return false;
    }
    return std::memcmp(&a.offset, &b.offset, sizeof(Vector3)) == 0;
}

}  // namespace

TEST(TieLayingThreads, GroupsLaidSideBySideMatchTheFirstForm)
{
    constexpr int kThreads = 8;
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &mismatches] {
            auto mine = std::make_shared<RebarBatch>(), first = std::make_shared<RebarBatch>();
            std::vector<TieRecord> ties;
            for (int k = 0; k < 40; ++k) {
                TieRecord tie;
                tie.radius = 0.003f + 0.001f * float(k % 2);
                tie.start = Vector3(0.1f * float(k), 0.05f * float(t), -0.06f);
                tie.end = tie.start + Vector3(0, 0, 0.12f);
                tie.wrappedRadiusStart = tie.wrappedRadiusEnd = 0.006f;
                tie.turnCode = k % 4;
                ties.push_back(tie);
            }
            for (int generation = 0; generation < 3; ++generation) {
                if (generation == 2)
                    for (size_t k = 0; k < ties.size(); k += 3) ties[k].end.z += 0.02f;
                TieGridLayout a = barSpecDefaults(), b = barSpecDefaults();
                a.outputMode = b.outputMode = 4;
                a.ties[mine.get()] = ties;
                b.ties[first.get()] = ties;
                applyTies(a);
                tieApplyReference::applyTiesFirstForm(b);
                if (mine->rebars.size() != first->rebars.size()) {
                    ++mismatches[size_t(t)];
                    continue;
                }
                for (size_t i = 0; i < mine->rebars.size(); ++i)
                    if (!sameLines(*mine->rebars[i], *first->rebars[i])) ++mismatches[size_t(t)];
            }
        });
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[size_t(t)], 0) << "thread " << t;
}

// Grids of different sizes walked on several threads at once, as walls walk their tie grids on
// the workers (the row grouping keeps its sort buffer with the thread): each thread's ties are
// those of the walk as first written on the same thread, grid after grid.
TEST(TieLayingThreads, GridsWalkedSideBySideMatchTheLiteralWalk)
{
    constexpr int kThreads = 8;
    std::vector<int> mismatches(kThreads, 0), compared(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &mismatches, &compared] {
            auto group = std::make_shared<RebarBatch>();
            for (int round = 0; round < 30; ++round) {
                const int rows = 2 + (round * 7 + t) % 13, columns = 2 + (round * 5 + 3 * t) % 17;
                std::vector<std::shared_ptr<RebarData>> a, b;
                auto straight = [](const Vector3& p, const Vector3& q) {
                    auto bar = std::make_shared<RebarData>();
                    bar->assignRadius(0.005f);
                    SingleLine line;
                    line.vertices.emplace_back(p);
                    line.vertices.emplace_back(q);
                    bar->editShape().lines.push_back(line);
                    return bar;
                };
                // Rows listed from the far end, two bars to a column: the sort has work to do.
                for (int i = rows - 1; i >= 0; --i)
                    a.push_back(straight(Vector3(-0.1f, 0.2f * float(i), 0), Vector3(0.2f * float(columns), 0.2f * float(i), 0)));
                for (int j = columns - 1; j >= 0; --j)
                    for (const float z : {0.03f, 0.04f})
                        b.push_back(straight(Vector3(0.2f * float(j), -0.1f, z), Vector3(0.2f * float(j), 0.2f * float(rows), z)));
                TieGridLayout base = barSpecDefaults();
                appendBarBoxes(base, a, group.get(), 0.003f, 1, false);
                appendBarBoxes(base, b, group.get(), 0.003f, 1, true);
                base.forcedRows = {0, -1};
                base.rowPeriod = 1 + round % 3;
                base.columnPeriod = 1 + (round + t) % 3;
                base.alternateRows = round % 2;
                base.deferApply = true;
                TieGridLayout literal = base, walk = base;
                literal.literalWalk = true;
                const int32_t rowStart = round % 3, columnStart = (round + t) % 3;
                generateTies(literal, rowStart, columnStart, round % 2);
                generateTies(walk, rowStart, columnStart, round % 2);
                const auto& mine = walk.ties[group.get()];
                const auto& first = literal.ties[group.get()];
                if (mine.size() != first.size()) {
                    ++mismatches[size_t(t)];
                    continue;
                }
                for (size_t i = 0; i < mine.size(); ++i)
                    if (std::memcmp(&mine[i].start, &first[i].start, sizeof(Vector3)) != 0 ||
                        std::memcmp(&mine[i].end, &first[i].end, sizeof(Vector3)) != 0 ||
                        mine[i].turnCode != first[i].turnCode)
                        ++mismatches[size_t(t)];
                compared[size_t(t)] += int(mine.size());
            }
        });
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(mismatches[size_t(t)], 0) << "thread " << t;
        EXPECT_GT(compared[size_t(t)], 300) << "thread " << t;
    }
}
