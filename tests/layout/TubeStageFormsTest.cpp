// Seeded bar groups (straight runs, bends, closed hoops, repeated bars) projected in seeded views,
// with and without a host mesh and a body hiding them, by the tube stage and the rebar view as
// they run and in their former, plainer forms: every segment, tag and section item is the same to
// the bit.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ProjectionFixtures.h"
#include "TubeStageSeeds.h"
#include "layout/HiddenLineMesh.h"
#include "layout/RebarViewProjection.h"

using namespace zel;
using VORN::Matrix4;
using VORN::Quaternion;
using VORN::Vector2;
using VORN::Vector3;
using namespace zel::tubetest;

namespace {

TEST(TubeStageForms, SeededGroupsProjectAsInTheFormerForm)
{
    const test::BoxMesh host({-0.3f, -0.3f, -0.15f}, {0.4f, 0.35f, 0.1f});
    int withSegments = 0;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        std::mt19937 random(seed);
        const auto group = seededGroup(random);
        const Matrix4 view = seededView(random);
        MeshViewOptions options;
        options.clipAtViewPlane = random() % 4 == 0;
        options.keepFront = random() % 2 == 0;
        if (random() % 4 == 0) {
            options.boxMin = Vector3(-0.6f, -0.6f, -0.6f);
            options.boxMax = Vector3(0.5f, 0.4f, 0.6f);
        }
        const bool withHost = seed % 2 == 0;
        std::string now, former;
        bothForms(
            [&] {
                HiddenLineMesh mesh;
                return resultText(projectMeshView(mesh, *group, view, withHost ? &host.points : nullptr,
                                                  withHost ? &host.triangles : nullptr, options));
            },
            now, former);
        ASSERT_EQ(now, former) << "seed " << seed;
        withSegments += now.rfind("segments 0\n", 0) != 0;
        bothForms(
            [&] {
                HiddenLineMesh mesh;
                return resultText(projectMeshViewWithFaces(mesh, *group, view, &host.points, &host.polygons, options));
            },
            now, former);
        ASSERT_EQ(now, former) << "faces, seed " << seed;
    }
    EXPECT_GT(withSegments, 40);  // the views drew something to compare
}

TEST(TubeStageForms, SeededRebarViewsHideAsInTheFormerForm)
{
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        std::mt19937 random(100 + seed);
        std::uniform_real_distribution<float> unit(-0.2f, 0.2f);
        const test::BoxMesh body({-0.5f + unit(random), -0.4f, -0.3f}, {0.5f, 0.45f + unit(random), 0.05f});
        std::vector<RebarViewEntry> entries;
        const int groups = 1 + int(random() % 3);
        for (int g = 0; g < groups; ++g)
            entries.push_back({0, 0, Matrix4::IDENTITY, seededGroup(random)});
        const Matrix4 view = seededView(random);
        std::string now, former;
        bothForms(
            [&] {
                HiddenLineMesh mesh;
                std::map<int64_t, std::shared_ptr<std::vector<Vector2>>> output;
                SectionData sections;
                projectRebarView(mesh, body.points, body.polygons, view, entries, output, sections, nullptr, nullptr);
                std::ostringstream text;
                for (const auto& [tag, points] : output) {
                    text << "tag " << tag << ' ' << points->size() << '\n';
                    for (const Vector2& p : *points)
                        put(text, p);
                    text << '\n';
                }
                return text.str() + sectionsText(sections);
            },
            now, former);
        ASSERT_EQ(now, former) << "seed " << seed;
        EXPECT_NE(now.find("tag -1 "), std::string::npos) << seed;
    }
}

// The view stage takes each record of a set once, marked with the walk that took it, where it
// sorted the occurrences before: the same records are moved, once each. Seeded groups through the
// plain stage, the stage cut at a host mesh (two walks over one set, the second after the cut
// made rings of its own), the host's faces and the rebar view hiding several groups.
TEST(TubeStageForms, MarkedRecordWalkProjectsAsTheSortedOne)
{
    const auto bothWalks = [](auto&& project, std::string& marked, std::string& sorted) {
        HiddenLineMesh::sortedRecordWalkOnThisThread = false;
        marked = project();
        HiddenLineMesh::sortedRecordWalkOnThisThread = true;
        sorted = project();
        HiddenLineMesh::sortedRecordWalkOnThisThread = false;
    };
    const test::BoxMesh host({-0.3f, -0.3f, -0.15f}, {0.4f, 0.35f, 0.1f});
    int cut = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(700 + seed);
        const auto group = seededGroup(random), other = seededGroup(random);
        const Matrix4 view = seededView(random);
        MeshViewOptions options;
        options.clipAtViewPlane = random() % 3 == 0;
        options.keepFront = random() % 2 == 0;
        std::string marked, sorted;
        for (const bool withHost : {false, true}) {
            bothWalks(
                [&] {
                    HiddenLineMesh mesh;
                    return resultText(projectMeshView(mesh, *group, view, withHost ? &host.points : nullptr,
                                                      withHost ? &host.triangles : nullptr, options));
                },
                marked, sorted);
            ASSERT_EQ(marked, sorted) << "seed " << seed << (withHost ? " host" : "");
        }
        HiddenLineMesh probe;
        cut += resultText(projectMeshView(probe, *group, view, &host.points, &host.triangles, options)) !=
               resultText(projectMeshView(probe, *group, view, nullptr, nullptr, options));
        bothWalks(
            [&] {
                HiddenLineMesh mesh;
                return resultText(projectMeshViewWithFaces(mesh, *group, view, &host.points, &host.polygons, options));
            },
            marked, sorted);
        ASSERT_EQ(marked, sorted) << "faces, seed " << seed;
        bothWalks(
            [&] {
                HiddenLineMesh mesh;
                std::map<int64_t, std::shared_ptr<std::vector<Vector2>>> output;
                SectionData sections;
                projectRebarView(mesh, host.points, host.polygons, view,
                                 {RebarViewEntry{1, 1, Matrix4::IDENTITY, group},
                                  RebarViewEntry{0, 0, Matrix4::IDENTITY, other}},
                                 output, sections, nullptr, nullptr);
                std::ostringstream text;
                for (const auto& [tag, points] : output) {
                    text << "tag " << tag << ' ' << points->size() << '\n';
                    for (const Vector2& p : *points)
                        put(text, p);
                }
                return text.str() + sectionsText(sections);
            },
            marked, sorted);
        ASSERT_EQ(marked, sorted) << "rebar view, seed " << seed;
    }
    EXPECT_GT(cut, 10);  // the host cut the tubes of many groups
}

}  // namespace
