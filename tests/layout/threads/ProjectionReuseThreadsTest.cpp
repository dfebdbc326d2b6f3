// Kept projections belong to the thread whose view is drawn: eight threads, each drawing views of
// seeded groups within scopes of their own (every group projected twice in its scope, some groups
// shared by all threads), give what every projection made afresh gives on one thread.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../ProjectionFixtures.h"
#include "../TubeStageSeeds.h"
#include "layout/ProjectionReuseScope.h"

using namespace zel;
using namespace zel::tubetest;

namespace {

TEST(ProjectionReuseThreads, EightThreadsKeepTheirOwnProjections)
{
    constexpr int kThreads = 8, kGroups = 5;
    std::mt19937 random(4042);
    std::vector<std::shared_ptr<RebarBatch>> groups;
    std::vector<Matrix4> views;
    for (int i = 0; i < kGroups; ++i) {
        groups.push_back(seededGroup(random));
        views.push_back(seededView(random));
    }
    const auto project = [](RebarBatch& group, const Matrix4& view) {
        HiddenLineMesh mesh;
        return resultText(projectMeshView(mesh, group, view, nullptr, nullptr, {}));
    };
    // Thread t draws group g through view (g + t) % kGroups.
    std::vector<std::vector<std::string>> expected(kThreads);
    ProjectionReuseScope::offOnThisThread = true;
    for (int t = 0; t < kThreads; ++t)
        for (int g = 0; g < kGroups; ++g)
            expected[size_t(t)].push_back(project(*groups[size_t(g)], views[size_t((g + t) % kGroups)]));
    ProjectionReuseScope::offOnThisThread = false;
    std::vector<std::vector<std::string>> got(kThreads);
    std::vector<size_t> reused(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                ProjectionReuseScope scope;
                for (int pass = 0; pass < 2; ++pass)
                    for (int g = 0; g < kGroups; ++g)
                        got[size_t(t)].push_back(project(*groups[size_t(g)], views[size_t((g + t) % kGroups)]));
                reused[size_t(t)] += scope.reused;
            }
        });
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(reused[size_t(t)], size_t(3 * kGroups)) << t;
        ASSERT_EQ(got[size_t(t)].size(), size_t(6 * kGroups)) << t;
        for (size_t k = 0; k < got[size_t(t)].size(); ++k)
            EXPECT_EQ(got[size_t(t)][k], expected[size_t(t)][k % kGroups]) << t << ' ' << k;
    }
}

}  // namespace
