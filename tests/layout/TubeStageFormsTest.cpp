// Seeded bar groups (straight runs, bends, closed hoops, truss bars) projected in seeded views,
// with and without a host mesh and a body hiding them, by the tube stage and the rebar view as
// they run and in their former, plainer forms: every segment, tag and section item is the same to
// the bit.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "ProjectionFixtures.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "layout/HiddenLineMesh.h"
#include "layout/RebarViewProjection.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"

using namespace zel;
using VORN::Matrix4;
using VORN::Quaternion;
using VORN::Vector2;
using VORN::Vector3;

namespace {

// The bits of a float, so that two results compare exactly (a -0 against 0 included).
uint32_t bits(float f)
{
    uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

void put(std::ostringstream& out, const Vector3& v) { out << bits(v.x) << ' ' << bits(v.y) << ' ' << bits(v.z) << ' '; }
void put(std::ostringstream& out, const Vector2& v) { out << bits(v.x) << ' ' << bits(v.y) << ' '; }

std::string sectionsText(const SectionData& s)
{
    std::ostringstream out;
    out << "lines " << s.lines.size() << '\n';
    for (const auto& l : s.lines) {
        put(out, l.start);
        put(out, l.end);
        out << l.tag << '\n';
    }
    out << "arcs " << s.arcs.size() << '\n';
    for (const auto& a : s.arcs) {
        put(out, a.centre);
        put(out, a.normal);
        out << bits(a.radius) << ' ' << bits(a.startAngle) << ' ' << bits(a.endAngle) << ' ' << a.tag << ' '
            << int(a.joined) << '\n';
    }
    out << "circles " << s.circles.size() << '\n';
    for (const auto& c : s.circles) {
        put(out, c.centre);
        out << bits(c.radius) << ' ' << int(c.flags[0]) << ' ' << int(c.flags[1]) << ' ' << c.tag << '\n';
    }
    out << "ellipses " << s.ellipses.size() << '\n';
    for (const auto& e : s.ellipses) {
        put(out, e.centre);
        put(out, e.majorAxis);
        out << bits(e.ratio) << ' ' << bits(e.startParam) << ' ' << bits(e.endParam) << ' ' << int(e.flags) << ' '
            << e.tag << '\n';
    }
    return out.str();
}

std::string resultText(const ProjectionResult& r)
{
    std::ostringstream out;
    out << "segments " << r.segments->size() << '\n';
    for (const TaggedPoint& p : *r.segments) {
        put(out, p.point);
        out << p.tag << '\n';
    }
    return out.str() + (r.sections ? sectionsText(*r.sections) : std::string("no sections\n"));
}

// A seeded bar: a polyline of 2 to 6 vertices turning in seeded planes, some corners bent, a few
// closed (a hoop), the whole group sharing one offset step so that bars repeat along it.
void addSeededBar(RebarBatch& batch, std::mt19937& random, const Vector3& offset)
{
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f), length(0.05f, 0.8f);
    auto bar = batch.addRebar(RebarKind::Plain);
    SingleLine line;
    Vector3 p(unit(random) * 0.5f, unit(random) * 0.5f, unit(random) * 0.2f);
    const int count = 2 + int(random() % 5);
    const bool axisAligned = random() % 2 == 0;
    for (int k = 0; k < count; ++k) {
        const float arc = k > 0 && random() % 3 == 0 ? (random() % 2 ? 1.0f : -1.0f) * length(random) : 0.0f;
        line.addPoint(p, arc);
        Vector3 d = axisAligned ? Vector3(k % 3 == 0, k % 3 == 1, k % 3 == 2) * (random() % 2 ? 1.0f : -1.0f)
                                : Vector3(unit(random), unit(random), unit(random));
        if (d.isZeroLength())
            d = Vector3::UNIT_X;
        p += d.normalisedCopy() * length(random);
    }
    line.closed = count >= 4 && random() % 4 == 0;
    if (random() % 5 == 0)
        line.sweepRadius = 0.003f + 0.01f * float(random() % 3);
    bar->getShape().lines.push_back(line);
    bar->radius = 0.004f + 0.002f * float(random() % 4);
    bar->offset = offset;
}

std::shared_ptr<RebarBatch> seededGroup(std::mt19937& random)
{
    auto batch = std::make_shared<RebarBatch>();
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    batch->MultiThreadSceneNodePack::setPosition(Vector3(unit(random), unit(random), unit(random)));
    if (random() % 2)
        batch->MultiThreadSceneNodePack::setOrientation(
            Quaternion(VORN::Radian(unit(random) * 3.0f), Vector3(unit(random), 1.0f, unit(random)).normalisedCopy()));
    const Vector3 step(0.1f * float(random() % 3), 0.0f, 0.15f);
    const int bars = 1 + int(random() % 6);
    for (int i = 0; i < bars; ++i) {
        // Bars of one kind repeat along the step, as the bars of a slab group do.
        std::mt19937 same(random() % 3 == 0 ? 11u : uint32_t(random()));
        addSeededBar(*batch, same, step * float(i));
    }
    return batch;
}

Matrix4 seededView(std::mt19937& random)
{
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    Matrix4 view;
    const Quaternion turn = random() % 3 == 0 ? Quaternion::IDENTITY
                                              : Quaternion(VORN::Radian(unit(random) * 3.1f),
                                                           Vector3(unit(random), unit(random), 1.0f).normalisedCopy());
    view.makeTransform(Vector3(unit(random) * 0.3f, unit(random) * 0.3f, unit(random) * 0.3f), Vector3(1, 1, 1), turn);
    return view;
}

// Runs the projection once as it runs and once in its former form, on this thread.
template <class F>
void bothForms(F&& project, std::string& now, std::string& former)
{
    HiddenLineMesh::formerTubeStageOnThisThread = false;
    now = project();
    HiddenLineMesh::formerTubeStageOnThisThread = true;
    former = project();
    HiddenLineMesh::formerTubeStageOnThisThread = false;
}

TEST(TubeStageForms, SeededGroupsProjectAsInTheFormerForm)
{
    const test::BoxMesh host({-0.3f, -0.3f, -0.15f}, {0.4f, 0.35f, 0.1f});
    int compared = 0, withSegments = 0;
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
        ++compared;
        bothForms(
            [&] {
                HiddenLineMesh mesh;
                return resultText(projectMeshViewWithFaces(mesh, *group, view, &host.points, &host.polygons, options));
            },
            now, former);
        ASSERT_EQ(now, former) << "faces, seed " << seed;
    }
    EXPECT_EQ(compared, 60);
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

}  // namespace
