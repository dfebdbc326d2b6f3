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
