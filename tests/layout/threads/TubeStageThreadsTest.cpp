// The tube stage keeps a ring frame table and a point buffer for each thread, and numbers its
// walks over a set's records from one counter: threads projecting seeded bar groups at once give
// what the former forms give for the same groups on one thread (the tube hiding test among them
// in its quad-first form).
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../ProjectionFixtures.h"
#include "../TubeStageSeeds.h"
#include "layout/TubeSilhouettes.h"

using namespace zel;
using namespace zel::tubetest;

namespace {

TEST(TubeStageThreads, EightThreadsProjectAsTheFormerFormOnOne)
{
    constexpr int kThreads = 8, kGroups = 6;
    const test::BoxMesh body({-0.5f, -0.4f, -0.3f}, {0.5f, 0.45f, 0.05f});
    struct Case {
        std::shared_ptr<RebarBatch> group;
        Matrix4 view;
        std::string former;
    };
    std::vector<Case> cases;
    const auto project = [&](const Case& c) {
        HiddenLineMesh mesh;
        std::string text = resultText(projectMeshView(mesh, *c.group, c.view, &body.points, &body.triangles, {}));
        std::map<int64_t, std::shared_ptr<std::vector<Vector2>>> output;
        SectionData sections;
        projectRebarView(mesh, body.points, body.polygons, c.view, {RebarViewEntry{0, 0, Matrix4::IDENTITY, c.group}},
                         output, sections, nullptr, nullptr);
        for (const auto& [tag, points] : output) {
            std::ostringstream out;
            out << "tag " << tag << '\n';
            for (const Vector2& p : *points)
                put(out, p);
            text += out.str();
        }
        return text + sectionsText(sections);
    };
    std::mt19937 random(2027);
    HiddenLineMesh::formerTubeStageOnThisThread = true;
    tubeQuadTestFirstOnThisThread = true;
    for (int i = 0; i < kThreads * kGroups; ++i) {
        Case c{seededGroup(random), seededView(random), {}};
        c.former = project(c);
        cases.push_back(std::move(c));
    }
    HiddenLineMesh::formerTubeStageOnThisThread = false;
    tubeQuadTestFirstOnThisThread = false;
    std::vector<std::vector<std::string>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round)
                for (int g = 0; g < kGroups; ++g)
                    got[size_t(t)].push_back(project(cases[size_t(t * kGroups + g)]));
        });
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        for (size_t k = 0; k < got[size_t(t)].size(); ++k)
            EXPECT_EQ(got[size_t(t)][k], cases[size_t(t * kGroups) + k % kGroups].former) << t << ' ' << k;
}

// The records of a set are marked with the number of the walk that takes them, numbers drawn
// from one counter by every thread: eight threads projecting the same seeded groups at once, cut
// at a host and not, give what the walk that sorted the records gives on one thread.
TEST(TubeStageThreads, EightThreadsMarkRecordsAsTheSortedWalkListsThem)
{
    constexpr int kThreads = 8, kGroups = 6;
    const test::BoxMesh host({-0.3f, -0.3f, -0.15f}, {0.4f, 0.35f, 0.1f});
    std::mt19937 random(2028);
    std::vector<std::shared_ptr<RebarBatch>> groups;
    std::vector<Matrix4> views;
    for (int g = 0; g < kGroups; ++g) {
        groups.push_back(seededGroup(random));
        views.push_back(seededView(random));
    }
    const auto project = [&](size_t g) {
        HiddenLineMesh mesh;
        return resultText(projectMeshView(mesh, *groups[g], views[g], &host.points, &host.triangles, {})) +
               resultText(projectMeshView(mesh, *groups[g], views[g], nullptr, nullptr, {}));
    };
    std::vector<std::string> sorted;
    HiddenLineMesh::sortedRecordWalkOnThisThread = true;
    for (size_t g = 0; g < kGroups; ++g)
        sorted.push_back(project(g));
    HiddenLineMesh::sortedRecordWalkOnThisThread = false;
    std::vector<std::vector<std::string>> got(kThreads);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round)
                for (size_t g = 0; g < kGroups; ++g)
                    got[t].push_back(project((g + t) % kGroups));
        });
    for (auto& thread : threads)
        thread.join();
    for (size_t t = 0; t < kThreads; ++t) {
        ASSERT_EQ(got[t].size(), size_t(3 * kGroups)) << t;
        for (size_t k = 0; k < got[t].size(); ++k)
            EXPECT_EQ(got[t][k], sorted[(k % kGroups + t) % kGroups]) << t << ' ' << k;
    }
}

}  // namespace
