// Tube records and their ring operations: frames, alignment, occluder quads, section geometry
// and the finishing of section data.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <sstream>
#include <string>

#include "layout/ProjectionData_Arc.h"
#include "layout/ProjectionSet.h"
#include "layout/SectionData.h"
#include "layout/TubeSilhouettes.h"
#include "vorn/core/Math.h"

using namespace zel;
using VORN::Vector3;

namespace {

void expectVector(const Vector3& got, const Vector3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(got.x, expected.x, tolerance);
    EXPECT_NEAR(got.y, expected.y, tolerance);
    EXPECT_NEAR(got.z, expected.z, tolerance);
}

ProjectionArcPtr ring(const Vector3& position, const Vector3& backward, const Vector3& forward, float radius,
                      uint8_t extraFlags = 0)
{
    auto r = std::make_shared<ProjectionData_Arc>();
    r->setFrame(Vector3::UNIT_Z, backward, forward, false);
    r->position = position;
    r->radius = radius;
    r->flags |= extraFlags;
    r->updateExtremePoints();
    return r;
}

}  // namespace

TEST(TubeRecords, NewRecordDefaultsAndClones)
{
    ProjectionData_Arc record;
    EXPECT_EQ(record.flags, ProjectionData_Arc::kDrawn);
    EXPECT_EQ(record.tag, ~uint64_t(0));
    EXPECT_EQ(record.faceOnMark, 0);
    record.edgeOnSilhouettePoint = std::make_shared<Vector3>(1, 2, 3);
    record.radius = 0.5f;
    const ProjectionArcPtr copy = cloneRing(record);
    EXPECT_EQ(copy->radius, 0.5f);
    EXPECT_EQ(copy->edgeOnSilhouettePoint, record.edgeOnSilhouettePoint);
}

TEST(RingFrames, StraightCornerAndFaceOn)
{
    // A straight run across the view.
    ProjectionData_Arc straight;
    straight.setFrame(Vector3::UNIT_Z, {-1, 0, 0}, {1, 0, 0}, false);
    expectVector(straight.normal, {-1, 0, 0});
    expectVector(straight.firstAxis, {0, 1, 0});
    expectVector(straight.secondAxis, {0, 0, 1});
    EXPECT_EQ(straight.mitreMatrix, nullptr);

    // A right-angle corner: mitred, stretched by 1.4142 along the bisector.
    ProjectionData_Arc corner;
    corner.setFrame({0, 0, 1}, {1, 0, 0}, {0, 1, 0}, false);
    expectVector(corner.normal, {0.7071f, -0.7071f, 0});
    // The first axis lies along the bisector in the view plane and carries the stretch.
    expectVector(corner.firstAxis, {-1, -1, 0});
    EXPECT_NEAR(corner.firstAxis.length(), 1.41421f, 1e-4f);
    EXPECT_NEAR(corner.secondAxis.length(), 1.0f, 1e-4f);

    // A ring facing along the depth axis: the face-on mark without fallback, axes kept.
    ProjectionData_Arc faceOn;
    faceOn.firstAxis = {0, 1, 0};
    faceOn.setFrame(Vector3::UNIT_Z, {0, 0, -1}, {0, 0, 1}, false);
    EXPECT_EQ(faceOn.faceOnMark, 1);
    expectVector(faceOn.firstAxis, {0, 1, 0});
    // With fallback a direction that is not along the depth axis is tried; here none exists.
    ProjectionData_Arc fallback;
    fallback.setFrame(Vector3::UNIT_Z, {0, 0, -1}, {0, 0, 1}, true);
    EXPECT_EQ(fallback.faceOnMark, 1);
}

TEST(RingFrames, AlignmentTurnsAReversedRing)
{
    RingChain chain{ring({0, 0, 0}, {-1, 0, 0}, {1, 0, 0}, 0.1f), ring({1, 0, 0}, {-1, 0, 0}, {1, 0, 0}, 0.1f)};
    chain[1]->firstAxis = -chain[1]->firstAxis;
    chain[1]->secondAxis = -chain[1]->secondAxis;
    chain[1]->updateExtremePoints();
    const Vector3 e0 = chain[1]->extremePoints[0];
    alignRingOrientations(chain);
    expectVector(chain[1]->firstAxis, chain[0]->firstAxis);
    expectVector(chain[1]->extremePoints[2], e0);
}

TEST(TubeOccluders, QuadBetweenTwoRingsAndDepthParallelSegments)
{
    ProjectionSet set;
    auto a = ring({0, 0, -1}, {-1, 0, 0}, {1, 0, 0}, 0.1f);
    auto b = ring({2, 0, -1}, {-1, 0, 0}, {1, 0, 0}, 0.1f);
    addTubeOccluder(*a, *b, set.occluders);
    ASSERT_EQ(set.occluders.size(), 4u);
    expectVector(set.occluders[0], {0, 0.1f, -1});
    expectVector(set.occluders[1], {2, 0.1f, -1});
    expectVector(set.occluders[2], {2, -0.1f, -1});
    expectVector(set.occluders[3], {0, -0.1f, -1});
    EXPECT_TRUE(isPointHiddenByTubes({1, 0, -2}, 0.0001f, set.occluders));
    EXPECT_FALSE(isPointHiddenByTubes({1, 0, 0}, 0.0001f, set.occluders));
    EXPECT_FALSE(isPointHiddenByTubes({1, 0.5f, -2}, 0.0001f, set.occluders));
    // A segment along the depth axis adds no quad.
    auto c = ring({0, 0, 0}, {0, 0, -1}, {0, 0, 1}, 0.1f);
    auto d = ring({0, 0, 1}, {0, 0, -1}, {0, 0, 1}, 0.1f);
    std::vector<Vector3> buffer;
    addTubeOccluder(*c, *d, buffer);
    EXPECT_TRUE(buffer.empty());
}

// A ring whose plane runs nearly along the segment (a tube turning almost back on itself there)
// meets the side rays far away: the side points stay on the segment instead of running off
// thousands of metres.
TEST(TubeOccluders, RingPlaneAlongTheSegmentKeepsTheSidePointsOnIt)
{
    auto a = ring({0, 0, -1}, {-1, 0, 0}, {1, 0, 0}, 0.01f);
    auto b = ring({0.5f, 0, -1}, {-1, 0, 0}, {1, 0, 0}, 0.01f);
    b->normal = Vector3(0.0001f, 1, 0).normalisedCopy();
    std::vector<Vector3> buffer;
    addTubeOccluder(*a, *b, buffer);
    ASSERT_EQ(buffer.size(), 4u);
    for (const Vector3& p : buffer) {
        EXPECT_GE(p.x, -0.5f) << p.x << "," << p.y;
        EXPECT_LE(p.x, 1.0f) << p.x << "," << p.y;
    }
}

// Occluder buffers of seeded tubes and of loose quads (skewed, with a corner repeated, seen
// edge-on, tilted steeply) and points on and about every quad: its corners, edge midpoints and
// centre, each moved a tolerance's step either way across, at depths about the one a hiding quad
// must stand in front by. The depth-first test answers as the quad-first one, for each quad alone
// and for the whole buffer.
TEST(TubeOccluders, DepthFirstHidingAnswersAsTheQuadTestFirst)
{
    std::mt19937 random(71);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f), radius(0.002f, 0.05f);
    size_t hidden = 0, shown = 0;
    const auto compare = [&](const Vector3& p, float minDepth, const std::vector<Vector3>& buffer) {
        const bool now = isPointHiddenByTubes(p, minDepth, buffer);
        ASSERT_EQ(now, isPointHiddenByTubesQuadTestFirst(p, minDepth, buffer))
            << p.x << " " << p.y << " " << p.z << " depth " << minDepth << " quads " << buffer.size() / 4;
        ++(now ? hidden : shown);
    };
    for (int round = 0; round < 40; ++round) {
        std::vector<Vector3> buffer;
        std::vector<ProjectionArcPtr> chain;
        Vector3 at(unit(random), unit(random), unit(random));
        for (int i = 0, n = 2 + int(random() % 5); i < n; ++i) {
            const Vector3 step(unit(random), unit(random), 0.5f * unit(random));
            chain.push_back(ring(at, -step, step, radius(random)));
            at += step * 0.3f;
        }
        for (size_t i = 1; i < chain.size(); ++i)
            addTubeOccluder(*chain[i - 1], *chain[i], buffer);
        const Vector3 a(unit(random), unit(random), unit(random)), b(unit(random), unit(random), unit(random));
        const Vector3 c(unit(random), unit(random), unit(random)), d(unit(random), unit(random), unit(random));
        const Vector3 lineStep(unit(random), unit(random), 0);
        for (const std::vector<Vector3>& loose : std::vector<std::vector<Vector3>>{
                 {a, b, c, d},                                              // skewed
                 {a, a, c, d},                                              // a corner repeated
                 {a, a + lineStep, a + lineStep * 2.0f, a + lineStep * 3.0f},  // edge-on
                 {a, Vector3(b.x, b.y, a.z + 40.0f), Vector3(c.x, c.y, a.z - 40.0f), d}})  // steep
            buffer.insert(buffer.end(), loose.begin(), loose.end());
        for (size_t k = 0; k + 3 < buffer.size(); k += 4) {
            const std::vector<Vector3> alone(buffer.begin() + std::ptrdiff_t(k), buffer.begin() + std::ptrdiff_t(k + 4));
            std::vector<VORN::Vector2> spots;
            for (size_t j = 0; j < 4; ++j) {
                spots.push_back(alone[j].xy());
                spots.push_back(((alone[j] + alone[(j + 1) % 4]) * 0.5f).xy());
            }
            spots.push_back(((alone[0] + alone[1] + alone[2] + alone[3]) * 0.25f).xy());
            const Vector3 n = (alone[1] - alone[0]).crossProduct(alone[2] - alone[0]);
            for (const VORN::Vector2& spot : spots)
                for (float dx : {-2e-6f, -1e-6f, 0.0f, 1e-6f, 2e-6f})
                    for (float dy : {-1e-6f, 0.0f, 1e-6f}) {
                        const VORN::Vector2 xy(spot.x + dx, spot.y + dy);
                        for (float minDepth : {0.0001f, 0.01f}) {
                            // Where the quad's plane stands over the spot, less the depth it must
                            // stand in front by.
                            const float plane = n.z != 0 ? alone[0].z - (n.x * (xy.x - alone[0].x) +
                                                                         n.y * (xy.y - alone[0].y)) / n.z
                                                         : alone[0].z;
                            for (float dz : {-1e-3f, -1e-7f, 0.0f, 1e-7f, 1e-3f}) {
                                const Vector3 p(xy.x, xy.y, plane - minDepth - 1e-6f + dz);
                                compare(p, minDepth, alone);
                                compare(p, minDepth, buffer);
                            }
                        }
                    }
        }
    }
    // Both answers are reached often.
    EXPECT_GT(hidden, 1000u);
    EXPECT_GT(shown, 1000u);
}

TEST(TubeSections, StraightTubeSilhouettesAndEndEllipses)
{
    // A straight tube along x at depth -1: two silhouette lines; its end caps seen edge-on as lines.
    ProjectionSet set;
    set.chains.push_back({ring({0, 0, -1}, {-1, 0, 0}, {1, 0, 0}, 0.1f, ProjectionData_Arc::kEndCap),
                          ring({2, 0, -1}, {-1, 0, 0}, {1, 0, 0}, 0.1f, ProjectionData_Arc::kEndCap)});
    set.setTag(4);
    SegmentsByTag segments;
    SectionData section;
    buildSilhouettesAndSections(set, segments, section);
    ASSERT_EQ(segments.size(), 1u);
    const std::vector<Vector3>& lines = segments.at(4);
    // Two silhouettes plus the two cap lines across the tube.
    ASSERT_EQ(lines.size(), 8u);
    expectVector(lines[0], {0, 0.1f, -1});
    expectVector(lines[1], {2, 0.1f, -1});
    EXPECT_TRUE(section.lines.empty());

    // A ring whose normal makes 60 degrees with the view axis: an ellipse of ratio cos 60 and
    // major axis r.
    const float phi = VORN::Math::PI / 3;
    const Vector3 axis(std::sin(phi), 0, std::cos(phi));
    ProjectionSet tilted;
    tilted.chains.push_back({ring({0, 0, 0}, -axis, axis, 0.2f, ProjectionData_Arc::kEndCap)});
    SegmentsByTag segments2;
    SectionData section2;
    buildSilhouettesAndSections(tilted, segments2, section2);
    ASSERT_EQ(section2.ellipses.size(), 1u);
    EXPECT_NEAR(section2.ellipses[0].ratio, 0.5f, 1e-4f);
    EXPECT_NEAR(section2.ellipses[0].majorAxis.xy().length(), 0.2f, 1e-4f);
    EXPECT_NEAR(section2.ellipses[0].endParam - section2.ellipses[0].startParam, 2 * VORN::Math::PI, 1e-5f);

    // A ring facing the viewer with nothing in front: a full circle of its radius.
    ProjectionSet facing;
    facing.chains.push_back({ring({1, 1, 0}, {0, 0, -1}, {0, 0, 1}, 0.3f, ProjectionData_Arc::kEndCap)});
    SegmentsByTag segments3;
    SectionData section3;
    buildSilhouettesAndSections(facing, segments3, section3);
    ASSERT_EQ(section3.circles.size(), 1u);
    EXPECT_NEAR(section3.circles[0].radius, 0.3f, 1e-6f);
}

TEST(SectionData, FinaliseJoinsArcsAndDropsDuplicates)
{
    constexpr float pi = VORN::Math::PI;
    struct Case {
        const char* name;
        std::vector<std::pair<float, float>> arcs;
        std::vector<std::pair<float, float>> expected;
    };
    for (const Case& c : {Case{"overlap", {{0, pi / 2}, {pi / 4, pi}}, {{0, pi}}},
                          Case{"across 2 pi", {{3 * pi / 2, 2 * pi}, {0, pi / 4}}, {{3 * pi / 2, 9 * pi / 4}}},
                          Case{"negative start", {{-pi / 2, pi / 2}}, {{3 * pi / 2, 5 * pi / 2}}},
                          Case{"apart", {{0, 0.5f}, {1, 1.5f}}, {{0, 0.5f}, {1, 1.5f}}}}) {
        SCOPED_TRACE(c.name);
        SectionData data;
        for (auto [s, e] : c.arcs) {
            SectionData::Arc arc;
            arc.centre = {1, 2, 0};
            arc.radius = 0.5f;
            arc.startAngle = s;
            arc.endAngle = e;
            data.arcs.push_back(arc);
        }
        data.finalise();
        ASSERT_EQ(data.arcs.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_NEAR(data.arcs[i].startAngle, c.expected[i].first, 1e-5f);
            EXPECT_NEAR(data.arcs[i].endAngle, c.expected[i].second, 1e-5f);
        }
    }
    SectionData circles;
    for (float dx : {0.0f, 0.00005f}) {
        SectionData::Circle circle;
        circle.centre = {1 + dx, 1, 0};
        circle.radius = 0.01f;
        circles.circles.push_back(circle);
    }
    SectionData::Circle other;
    other.centre = {2, 1, 0};
    other.radius = 0.01f;
    circles.circles.push_back(other);
    circles.finalise();
    EXPECT_EQ(circles.circles.size(), 2u);
    EXPECT_EQ(makeSectionKey({1, 1, 0}, 0, 0, 0), makeSectionKey({1.00005f, 1, 0}, 0, 0, 0));
    EXPECT_NE(makeSectionKey({1, 1, 0}, 0.5f, 0, 0), makeSectionKey({1, 1, 0}, 0, 0, 0));
}

namespace {

// Every field of every item, bit for bit.
std::string sectionBits(const SectionData& s)
{
    std::ostringstream out;
    const auto put = [&](float v) { out << std::bit_cast<uint32_t>(v) << ' '; };
    const auto putVector = [&](const Vector3& v) { put(v.x), put(v.y), put(v.z); };
    for (const auto& l : s.lines)
        putVector(l.start), putVector(l.end), out << l.tag << '\n';
    for (const auto& a : s.arcs)
        putVector(a.centre), putVector(a.normal), put(a.radius), put(a.startAngle), put(a.endAngle),
            out << a.tag << ' ' << int(a.joined) << '\n';
    for (const auto& c : s.circles)
        putVector(c.centre), put(c.radius), out << int(c.flags[0]) << ' ' << int(c.flags[1]) << ' ' << c.tag << '\n';
    for (const auto& e : s.ellipses)
        putVector(e.centre), putVector(e.majorAxis), put(e.ratio), put(e.startParam), put(e.endParam),
            out << int(e.flags) << ' ' << e.tag << '\n';
    return out.str();
}

}  // namespace

// Seeded section items on a coarse grid, so that many share their keys and tie in the sorts
// (each with a tag of its own, so the one kept shows), arcs of one circle overlapping: the
// finish that makes each key once gives what the sorts comparing keys made afresh give.
TEST(TubeSections, FinishWithKeysMadeOnceAsWithKeysComparedAfresh)
{
    size_t dropped = 0;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        std::mt19937 random(seed);
        const auto grid = [&](int steps) { return float(int(random() % uint32_t(steps))) * 0.0002f; };
        const auto point = [&] { return Vector3(grid(6), grid(6), grid(3) - 0.0002f); };
        const auto angle = [&] { return float(int(random() % 17) - 8) * 0.5f; };
        SectionData data;
        uint64_t tag = 0;
        const int n = 1 + int(random() % 40);
        for (int i = 0; i < n; ++i) {
            SectionData::Line line;
            line.start = point();
            line.end = point();
            line.tag = ++tag;
            data.lines.push_back(line);
            SectionData::Arc arc;
            arc.centre = point();
            arc.radius = 0.01f + grid(2);
            arc.startAngle = angle();
            arc.endAngle = angle();
            arc.tag = ++tag;
            data.arcs.push_back(arc);
            SectionData::Circle circle;
            circle.centre = point();
            circle.radius = grid(3);
            circle.flags[0] = uint8_t(random() % 2);
            circle.tag = ++tag;
            data.circles.push_back(circle);
            SectionData::Ellipse ellipse;
            ellipse.centre = point();
            ellipse.majorAxis = point();
            ellipse.ratio = grid(2);
            ellipse.startParam = angle();
            ellipse.endParam = angle();
            ellipse.tag = ++tag;
            data.ellipses.push_back(ellipse);
        }
        SectionData former = data;
        former.finaliseComparingKeys();
        data.finalise();
        ASSERT_EQ(sectionBits(data), sectionBits(former)) << "seed " << seed;
        dropped += 4 * size_t(n) - data.lines.size() - data.arcs.size() - data.circles.size() - data.ellipses.size();
    }
    EXPECT_GT(dropped, 500u);  // repeats and joined arcs were there to drop
}
