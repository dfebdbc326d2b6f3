// The beam body: haunch lines, stations and profiles, notches and spans, the size guard, and the
// swept mesh checked for closure and volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>

#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/PropertyLookups.h"
#include "geometry/MoveableMesh.h"
#include "geometry/PolygonData.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactory.h"
#include "recognition/SearchResult.h"

namespace zel {
namespace {

using VORN::Vector3;

struct BodyBeamFixture {
    std::shared_ptr<Beam2> beam = makeObject<Beam2>();
    std::shared_ptr<SearchResult> result = std::make_shared<SearchResult>(3);
    std::shared_ptr<Beam2D_Data> d;
    // A beam along x from 0 to `l`, `w` wide, drawn with a drawing setting 0.6 high.
    explicit BodyBeamFixture(float l = 6.0f, float w = 0.3f)
    {
        getPropertyLibrary(kPropertyBeamSection).clear();
        d = getOrCreateBeam2DData("KL9");
        d->width = w;
        d->height = 0.6f;
        d->heightOnsite_1 = 0.0f;
        result->beamSettingName = "KL9";
        for (Vector3 p : {Vector3(0, 0, -w / 2), Vector3(l, 0, -w / 2), Vector3(l, 0, w / 2), Vector3(0, 0, w / 2)})
            result->recognisedOutline.push_back(p);
        beam->linkReference(result);
        beam->setDetailFlag(1);
        beam->placeFromSearchResult();
        beam->setDetailFlag(1);
    }
    ~BodyBeamFixture() { getPropertyLibrary(kPropertyBeamSection).clear(); }
};

// Every directed triangle edge has its reverse exactly once: the surface is closed and its
// triangles agree in orientation.
bool closedAndConsistent(const MoveableMesh& m)
{
    std::map<std::pair<Vector3, Vector3>, int, bool (*)(const std::pair<Vector3, Vector3>&,
                                                      const std::pair<Vector3, Vector3>&)>
        edges([](const auto& a, const auto& b) {
            auto key = [](const std::pair<Vector3, Vector3>& e) {
                return std::array<long, 6>{std::lround(e.first.x * 1e4), std::lround(e.first.y * 1e4),
                                           std::lround(e.first.z * 1e4), std::lround(e.second.x * 1e4),
                                           std::lround(e.second.y * 1e4), std::lround(e.second.z * 1e4)};
            };
            return key(a) < key(b);
        });
    const auto& t = *m.triangles;
    const auto& p = *m.positions;
    if (t.size() == 0)
        return false;
    for (size_t i = 0; i + 2 < t.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            const Vector3 a = p[size_t(t[i + size_t(k)])], b = p[size_t(t[i + size_t((k + 1) % 3)])];
            if ((a - b).length() < 1e-6f)
                continue;
            ++edges[{a, b}];
        }
    for (const auto& [e, n] : edges) {
        const auto back = edges.find({e.second, e.first});
        if (n != 1 || back == edges.end() || back->second != 1)
            return false;
    }
    return true;
}

double meshVolume(const MoveableMesh& m)
{
    double v = 0;
    const auto& t = *m.triangles;
    const auto& p = *m.positions;
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        const Vector3 a = p[size_t(t[i])], b = p[size_t(t[i + 1])], c = p[size_t(t[i + 2])];
        v += double(a.dotProduct(b.crossProduct(c))) / 6.0;
    }
    return std::fabs(v);
}

TEST(BeamBody, HaunchLines)
{
    BodyBeamFixture f;
    auto& h = f.beam->setting->haunches;
    h[0].AxillData_Create = 1;  // start, upper horizontal: 0.6 long, 0.1 wide
    const auto line = f.beam->haunchLine(0, 0, 0);
    ASSERT_EQ(line.size(), 2u);
    EXPECT_NEAR(line[0].x, -3.0f, 1e-5f);
    EXPECT_NEAR(line[0].y, -0.1f - 0.15f, 1e-5f);
    EXPECT_NEAR(line[1].x, -2.4f, 1e-5f);
    EXPECT_NEAR(line[1].y, -0.15f, 1e-5f);
    // A vertical haunch at the same end suppresses both horizontal ones.
    h[2].AxillData_Create = 1;
    EXPECT_TRUE(f.beam->haunchLine(0, 0, 0).empty());
    EXPECT_EQ(f.beam->haunchLine(2, 0, 0).size(), 2u);
    // The end end's line runs in ascending x.
    h[5].AxillData_Create = 1;
    const auto right = f.beam->haunchLine(5, 0, 0);
    ASSERT_EQ(right.size(), 2u);
    EXPECT_LT(right[0].x, right[1].x);
}

TEST(BeamBody, StationsAndGroove)
{
    BodyBeamFixture f;
    auto& s = *f.beam->setting;
    // Two break points 0.0005 apart give one station.
    const std::array<std::vector<VORN::Vector2>, 3> left{
        std::vector<VORN::Vector2>{{-3.0f, -0.25f}, {-2.4f, -0.15f}}, {}, {}};
    const std::array<std::vector<VORN::Vector2>, 3> right{
        std::vector<VORN::Vector2>{{-2.3995f, -0.15f}, {3.0f, -0.25f}}, {}, {}};
    f.beam->profiles.clear();
    f.beam->sweepPath.reset();
    f.beam->addSpanProfiles(-3.0f, 3.0f, left, right, 0.0f);
    EXPECT_EQ(f.beam->profiles.size(), 3u);
    EXPECT_EQ(f.beam->sweepPath->lines.front().vertices.size(), 3u);
    // Groove 0.15 deep for a cast-in-place height of 0.05 (middle height 0.2).
    s.mOnsite_Height_Middle = 0.2f;
    f.beam->profiles.clear();
    f.beam->sweepPath.reset();
    f.beam->addSpanProfiles(-3.0f, 3.0f, {}, {}, 0.05f);
    const auto& v = f.beam->profiles.at(0)->lines.front().vertices;
    ASSERT_EQ(v.size(), 8u);
    EXPECT_NEAR(v[0].y - v[5].y, 0.15f, 1e-5f);
}

TEST(BeamBody, NotchesMakeSpansWithSteps)
{
    BodyBeamFixture f;
    auto& s = *f.beam->setting;
    f.beam->breaks = {{0.0f, 0.3f, 0.4f, {}}, {2.0f, s.mExpandDistanceAtBrakePoint_bottom + 0.05f, 0.2f, {}}};
    f.beam->derivedBreaks.clear();
    f.beam->computeSpans();
    ASSERT_EQ(f.beam->spans.size(), 3u);
    EXPECT_NEAR(f.beam->spans[0].startX, -3.01f, 1e-5f);
    EXPECT_NEAR(f.beam->spans[0].endX, -0.2f, 1e-5f);
    EXPECT_NEAR(f.beam->spans[1].startStep, 0.3f - s.mExpandDistanceAtBrakePoint_bottom, 1e-5f);
    EXPECT_NEAR(f.beam->spans[0].endStep, 0.3f - s.mExpandDistanceAtBrakePoint_bottom, 1e-5f);
    // A level exactly at clearance + tolerance makes no step.
    EXPECT_EQ(f.beam->spans[2].startStep, 0.0f);
    EXPECT_EQ(f.beam->gapTypeAt(0.0f), -1);  // lap gaps only with the seat option
    f.beam->cutLapGaps();
    EXPECT_TRUE(f.beam->gapTypes.empty());  // no body yet
    s.NotThrough = 1;
    f.beam->breaks[0].values = {std::bit_cast<uint32_t>(0.1f)};
    EXPECT_EQ(f.beam->gapTypeAt(0.0f), 1);
    f.beam->breaks[0].values.push_back(std::bit_cast<uint32_t>(-0.1f));
    EXPECT_EQ(f.beam->gapTypeAt(0.0f), 3);  // both sides of a beam wider than two laps
}

// Volume of one shear key of side margin m on the 0.3 x 0.6 test beam: a frustum 0.05 deep
// from the 0.28 high face rectangle to one shrunk by tan(pi/8) x 0.05 on every side.
double keyVolume(double m, double h = 0.34 - 0.06)
{
    const double inset = std::tan(3.14159265358979 / 8) * 0.05;
    const double w = 2 * (0.15 - m);
    auto area = [&](double s) { return (w - 2 * s) * (h - 2 * s); };
    return 0.05 / 6 * (area(0) + 4 * area(inset / 2) + area(inset));
}

// The 0.15 deep top groove of the test beam (cast-in-place height 0.05): top corners at
// z = ±0.1, bottom corners 0.15·tan(pi/8) further in.
constexpr double kGrooveDepth = 0.15, kGrooveTop = 0.1;
const double kGrooveBottom = kGrooveTop - kGrooveDepth * std::tan(3.14159265358979 / 8);
const double kGrooveVolume = 6.02 * (0.3 * 0.6 - kGrooveDepth * (kGrooveTop + kGrooveBottom));

// Section area of a seat pocket of the grooved test beam between z0 and z1: from the seat at
// 0.6 - 0.2 up to the top outline, which is piecewise linear over the groove corners.
double groovePocketArea(double z0, double z1)
{
    const double H = 0.6, s = 0.4;
    const std::vector<std::pair<double, double>> top = {{-0.15, H},
                                                        {-kGrooveTop, H},
                                                        {-kGrooveBottom, H - kGrooveDepth},
                                                        {kGrooveBottom, H - kGrooveDepth},
                                                        {kGrooveTop, H},
                                                        {0.15, H}};
    auto at = [&](double z) {
        for (size_t i = 0; i + 1 < top.size(); ++i)
            if (z >= top[i].first && z <= top[i + 1].first)
                return top[i].second +
                       (z - top[i].first) * (top[i + 1].second - top[i].second) / (top[i + 1].first - top[i].first);
        return H;
    };
    std::vector<double> zs{z0, z1};
    for (const auto& c : top)
        if (c.first > z0 && c.first < z1)
            zs.push_back(c.first);
    std::sort(zs.begin(), zs.end());
    double area = 0;
    for (size_t i = 0; i + 1 < zs.size(); ++i)
        area += (zs[i + 1] - zs[i]) * ((at(zs[i]) + at(zs[i + 1])) / 2 - s);
    return area;
}

TEST(BeamBody, ClosedBodiesWithTheirVolume)
{
    struct Case {
        const char* name;
        std::function<void(Beam2&)> set;
        double volume;  // without keys
        double keys;
    };
    const double plain = 6.02 * 0.3 * 0.6;
    const double outerKeys = 2 * keyVolume(0.06);
    const std::vector<Case> cases = {
        {"plain", [](Beam2&) {}, plain, outerKeys},
        {"vertical haunch", [](Beam2& b) { b.setting->haunches[2].AxillData_Create = 1; },
         plain + 0.5 * 0.1 * 0.6 * 0.3 + 0.01 * 0.1 * 0.3 * (1.0 + 0.01 / 0.6), outerKeys},
        {"groove", [](Beam2& b) { b.setting->mHeightOnsite_1 = 0.05f; },
         plain - 6.02 * 0.15 * (0.2 - 0.15 * std::tan(3.14159265 / 8)), outerKeys},
        // a notch 0.15 deep: a 0.14 bridge joins the spans and the inner keys stand on it
        {"notch", [](Beam2& b) { b.breaks = {{0.0f, 0.15f, 0.4f, {}}}; },
         (6.02 - 0.4) * 0.3 * 0.6 + 0.4 * 0.3 * 0.14, outerKeys + 2 * keyVolume(0.05, 0.34 - 0.06 - 0.14)},
        // a notch as deep as the key's top: no inner keys
        {"deep notch", [](Beam2& b) { b.breaks = {{0.0f, 0.3f, 0.4f, {}}}; },
         (6.02 - 0.4) * 0.3 * 0.6 + 0.4 * 0.3 * 0.29, outerKeys},
        // seat pockets: the gap is filled but for a pocket 0.06 into the +Z side (or both sides)
        // from 0.4 up; no keys on the inner faces
        {"pocket on +Z", [](Beam2& b) {
             b.setting->NotThrough = 1;
             b.breaks = {{0.0f, 0.3f, 0.4f, {std::bit_cast<uint32_t>(0.1f)}}};
         },
         6.02 * 0.3 * 0.6 - 0.4 * 0.06 * 0.2, outerKeys},
        {"pockets on both sides", [](Beam2& b) {
             b.setting->NotThrough = 1;
             b.breaks = {{0.0f, 0.3f, 0.4f, {}}};
         },
         6.02 * 0.3 * 0.6 - 2 * 0.4 * 0.06 * 0.2, outerKeys},
        // seat pockets fitted to the top groove; the gap keeps the groove between the pockets
        {"groove, pocket on +Z on the groove side", [](Beam2& b) {
             b.setting->mHeightOnsite_1 = 0.05f;
             b.setting->NotThrough = 1;
             b.breaks = {{0.0f, 0.3f, 0.4f, {std::bit_cast<uint32_t>(0.1f)}}};
         },
         kGrooveVolume - 0.4 * groovePocketArea(0.09, 0.15), outerKeys},
        {"groove, pocket on -Z on the groove side", [](Beam2& b) {
             b.setting->mHeightOnsite_1 = 0.05f;
             b.setting->NotThrough = 1;
             b.breaks = {{0.0f, 0.3f, 0.4f, {std::bit_cast<uint32_t>(-0.1f)}}};
         },
         kGrooveVolume - 0.4 * groovePocketArea(-0.15, -0.09), outerKeys},
        {"groove, pockets on both sides on the groove sides", [](Beam2& b) {
             b.setting->mHeightOnsite_1 = 0.05f;
             b.setting->NotThrough = 1;
             b.breaks = {{0.0f, 0.3f, 0.4f, {}}};
         },
         kGrooveVolume - 0.4 * (groovePocketArea(0.09, 0.15) + groovePocketArea(-0.15, -0.09)), outerKeys},
        {"groove, pocket on +Z to the groove bottom", [](Beam2& b) {
             b.setting->mHeightOnsite_1 = 0.05f;
             b.setting->NotThrough = 1;
             b.setting->EditBoxLapLength = 0.13f;
             b.breaks = {{0.0f, 0.3f, 0.4f, {std::bit_cast<uint32_t>(0.1f)}}};
         },
         kGrooveVolume - 0.4 * groovePocketArea(0.02, 0.15), outerKeys},
        {"groove, pocket on -Z to the groove bottom", [](Beam2& b) {
             b.setting->mHeightOnsite_1 = 0.05f;
             b.setting->NotThrough = 1;
             b.setting->EditBoxLapLength = 0.13f;
             b.breaks = {{0.0f, 0.3f, 0.4f, {std::bit_cast<uint32_t>(-0.1f)}}};
         },
         kGrooveVolume - 0.4 * groovePocketArea(-0.15, -0.02), outerKeys},
        {"groove, pockets on both sides to the groove bottom", [](Beam2& b) {
             b.setting->mHeightOnsite_1 = 0.05f;
             b.setting->NotThrough = 1;
             b.setting->EditBoxLapLength = 0.13f;
             b.breaks = {{0.0f, 0.3f, 0.4f, {}}};
         },
         kGrooveVolume - 0.4 * (groovePocketArea(0.02, 0.15) + groovePocketArea(-0.15, -0.02)), outerKeys},
        // the inner wall beyond the far groove-bottom corner, on the far groove side
        {"groove, pocket on +Z past the groove bottom", [](Beam2& b) {
             b.setting->mHeightOnsite_1 = 0.05f;
             b.setting->NotThrough = 1;
             b.setting->EditBoxLapLength = 0.2f;
             b.breaks = {{0.0f, 0.3f, 0.4f, {std::bit_cast<uint32_t>(0.1f)}}};
         },
         kGrooveVolume - 0.4 * groovePocketArea(-0.05, 0.15), outerKeys},
        {"groove, pocket on -Z past the groove bottom", [](Beam2& b) {
             b.setting->mHeightOnsite_1 = 0.05f;
             b.setting->NotThrough = 1;
             b.setting->EditBoxLapLength = 0.2f;
             b.breaks = {{0.0f, 0.3f, 0.4f, {std::bit_cast<uint32_t>(-0.1f)}}};
         },
         kGrooveVolume - 0.4 * groovePocketArea(-0.15, 0.05), outerKeys},
        // a pocket narrower than the groove margin: the whole groove runs on across the gap
        {"groove, pocket on +Z outside the groove", [](Beam2& b) {
             b.setting->mHeightOnsite_1 = 0.05f;
             b.setting->NotThrough = 1;
             b.setting->EditBoxLapLength = 0.04f;
             b.breaks = {{0.0f, 0.3f, 0.4f, {std::bit_cast<uint32_t>(0.1f)}}};
         },
         kGrooveVolume - 0.4 * groovePocketArea(0.11, 0.15), outerKeys},
        // a crossing beam: a seat through the whole width at 0.4, the groove ignored
        {"groove, crossing beam", [](Beam2& b) {
             b.setting->mHeightOnsite_1 = 0.05f;
             b.setting->NotThrough = 1;
             b.breaks = {{0.0f, 0.3f, 0.4f, {std::bit_cast<uint32_t>(0.3f)}}};
         },
         kGrooveVolume / 6.02 * (6.02 - 0.4) + 0.4 * 0.3 * 0.4, outerKeys},
        // inclined end faces at the gap: each leans back by tan(pi/24) per metre above the bridge
        {"inclined gap faces", [](Beam2& b) {
             b.breaks = {{0.0f, 0.15f, 0.4f, {}}};
             b.setting->mCreateAngleEdgeAtBreak = 1;
         },
         (6.02 - 0.4) * 0.3 * 0.6 + 0.4 * 0.3 * 0.14 - 2 * 0.3 * 0.46 * 0.46 / 2 * std::tan(3.14159265358979 / 24),
         -1.0},
        // a notch without a step (level at the clearance): the spans stay apart
        {"through gap", [](Beam2& b) { b.breaks = {{0.0f, 0.01f, 0.4f, {}}}; }, (6.02 - 0.4) * 0.3 * 0.6,
         outerKeys + 2 * keyVolume(0.05)},
        {"split keys", [](Beam2& b) { b.setting->mKeyType = 2; }, plain, -1.0},
        // dapped ends: 0.2 nibs over the top 0.2 at both ends, no keys on the outer faces
        {"dapped ends", [](Beam2& b) { b.setting->UseSpecialEnd = 1; }, plain + 2 * 0.2 * 0.2 * 0.3, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BodyBeamFixture f;
        c.set(*f.beam);
        f.beam->buildBodyMesh();
        ASSERT_TRUE(f.beam->bodyMesh);
        ASSERT_TRUE(f.beam->bodyMeshWithoutKeys);
        EXPECT_TRUE(closedAndConsistent(*f.beam->bodyMeshWithoutKeys));
        if (c.keys >= 0) {  // split keys: the face with two holes is checked by its volume only
            EXPECT_TRUE(closedAndConsistent(*f.beam->bodyMesh));
        }
        EXPECT_NEAR(meshVolume(*f.beam->bodyMeshWithoutKeys), c.volume, 2e-3);
        if (c.keys >= 0) {
            EXPECT_NEAR(meshVolume(*f.beam->bodyMesh), c.volume - c.keys, 2e-4);
        } else {
            EXPECT_LT(meshVolume(*f.beam->bodyMesh), c.volume - 1e-3);
        }
        EXPECT_EQ(f.beam->keyLoops.empty(), c.keys == 0.0);
    }
}

// A 0.07 deep groove (top corners at ±0.1, bottom corners at ±0.0710) and a +Z seat 0.06 deep:
// the pocket's inner wall at z = 0.09 meets the groove side 0.0241 below the top, and both end
// walls keep the groove's top corner.
TEST(BeamBody, SeatPocketMeetsTheGrooveSide)
{
    BodyBeamFixture f;
    f.beam->setting->mHeightOnsite_1 = 0.13f;
    f.beam->setting->NotThrough = 1;
    f.beam->breaks = {{0.0f, 0.3f, 0.4f, {std::bit_cast<uint32_t>(0.1f)}}};
    f.beam->buildBodyMesh();
    ASSERT_TRUE(f.beam->bodyMeshWithoutKeys);
    EXPECT_EQ(f.beam->gapTypes, std::vector<int32_t>{1});
    const MoveableMesh& m = *f.beam->bodyMeshWithoutKeys;
    EXPECT_TRUE(closedAndConsistent(m));
    for (float x : {-0.2f, 0.2f}) {
        SCOPED_TRACE(x);
        std::vector<int> inner, corner;
        for (size_t i = 0; i < m.positions->size(); ++i) {
            const Vector3 p = (*m.positions)[i];
            if (std::fabs(p.x - x) > 1e-5f)
                continue;
            if (std::fabs(p.z - 0.09f) < 1e-5f && std::fabs(p.y - (0.6f - 0.0241f)) < 1e-4f)
                inner.push_back(int(i));
            if (std::fabs(p.z - 0.1f) < 1e-5f && std::fabs(p.y - 0.6f) < 1e-5f)
                corner.push_back(int(i));
        }
        ASSERT_EQ(inner.size(), 1u);
        ASSERT_EQ(corner.size(), 1u);
        // the pocket's end wall runs from the inner top point over the groove's top corner
        bool wall = false;
        for (const PolygonData& polygon : *m.polygons)
            for (const auto& loop : polygon.loops) {
                const auto has = [&](int v) { return std::find(loop.begin(), loop.end(), v) != loop.end(); };
                wall = wall || (loop.size() == 5 && has(inner[0]) && has(corner[0]));
            }
        EXPECT_TRUE(wall);
    }
    const double area = 0.4 * (0.05 * 0.2 + 0.01 * (0.2 - 0.0241 / 2));
    EXPECT_NEAR(meshVolume(m), 6.02 * (0.18 - 0.07 * (0.2 - 0.07 * std::tan(3.14159265358979 / 8))) - area, 2e-5);
}

TEST(BeamBody, BigBeamShownSimplifiedKeepsItsDetailFlag)
{
    BodyBeamFixture f(6.0f, 1.2f);
    f.beam->buildBodyMesh();
    EXPECT_TRUE(f.beam->isPrecast());
    EXPECT_TRUE(f.beam->renderSimplified);
    EXPECT_FALSE(f.beam->bodyMeshWithoutKeys);
    ASSERT_TRUE(f.beam->bodyMesh);
}

}  // namespace
}  // namespace zel

#include "model/ConsolidatePlateBatch.h"

namespace zel {
namespace {

size_t visiblePlates(const Beam2& b)
{
    size_t n = 0;
    if (b.consolidatePlates)
        for (const auto& p : b.consolidatePlates->records)
            n += p && !p->removed;
    return n;
}

TEST(BeamPlates, ZonesAndPlates)
{
    BodyBeamFixture f;
    f.beam->derivedBreaks.clear();
    f.beam->breaks = {{1.0f, 0.3f, 0.3f, {}}};
    auto zones = f.beam->consolidationZones();
    ASSERT_EQ(zones.size(), 1u);
    EXPECT_NEAR(zones[0].centre, 1.0f, 1e-5f);
    EXPECT_NEAR(zones[0].length, 0.8f, 1e-5f);
    f.beam->breaks = {{1.0f, 0.3f, 0.3f, {}}, {1.6f, 0.3f, 0.3f, {}}};
    zones = f.beam->consolidationZones();
    ASSERT_EQ(zones.size(), 1u);
    EXPECT_NEAR(zones[0].centre, 1.3f, 1e-5f);
    EXPECT_NEAR(zones[0].length, 1.4f, 1e-5f);
    f.beam->breaks = {{1.0f, 0.3f, 0.3f, {}}, {2.0f, 0.3f, 0.3f, {}}};
    EXPECT_EQ(f.beam->consolidationZones().size(), 2u);

    f.beam->updateConsolidatePlates();
    ASSERT_TRUE(f.beam->consolidatePlates);
    EXPECT_EQ(visiblePlates(*f.beam), 8u);
    const auto& first = *f.beam->consolidatePlates->records[0];
    EXPECT_NEAR(first.position.y, 0.15f, 1e-6f);
    EXPECT_NEAR(first.position.z, -0.15f, 1e-6f);
    EXPECT_EQ(first.sectionIndex, f.beam->setting->mConsolidatePlateType);
    // Removing a notch hides four plates; adding it back makes four new ones.
    f.beam->breaks.pop_back();
    f.beam->updateConsolidatePlates();
    EXPECT_EQ(visiblePlates(*f.beam), 4u);
    EXPECT_EQ(f.beam->consolidatePlates->records.size(), 8u);
    f.beam->breaks.push_back({2.0f, 0.3f, 0.3f, {}});
    f.beam->updateConsolidatePlates();
    EXPECT_EQ(visiblePlates(*f.beam), 8u);
    EXPECT_EQ(f.beam->consolidatePlates->records.size(), 12u);
    // Switched off: the list is emptied.
    f.beam->setting->mIsSetConsolidatePlate = 0;
    f.beam->updateConsolidatePlates();
    EXPECT_TRUE(f.beam->consolidatePlates->records.empty());
}

}  // namespace
}  // namespace zel

#include "catalogue/BeamBuildInProperty.h"
#include "catalogue/PropertyLibrary.h"
#include "layout/DimBatch.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"
#include "wall/WallBuildIn_base.h"

namespace zel {
namespace {

TEST(BeamDimensions, NotchDimensionsAndPlainBeams)
{
    BodyBeamFixture f;
    f.beam->breaks = {{0.0f, 0.3f, 0.4f, {}}};
    f.beam->buildBodyMesh();
    f.beam->dirtyDimensions = 1;
    f.beam->updateDimensions();
    EXPECT_EQ(f.beam->dirtyDimensions, 0);
    ASSERT_TRUE(f.beam->dimensionBatches[0] && f.beam->dimensionBatches[1]);
    const size_t withLevels = f.beam->dimensionBatches[0]->items().size();
    EXPECT_GT(withLevels, 0u);
    // With seats the notch keeps only its edge dimensions.
    f.beam->setting->NotThrough = 1;
    f.beam->dirtyDimensions = 1;
    f.beam->updateDimensions();
    EXPECT_LT(f.beam->dimensionBatches[0]->items().size(), withLevels);
    // A plain beam shows none and leaves empty batches behind.
    f.beam->setDetailFlag(0);
    f.beam->dirtyDimensions = 1;
    f.beam->updateDimensions();
    EXPECT_TRUE(f.beam->dimensionBatches[0]->items().empty());
    EXPECT_TRUE(f.beam->dimensionBatches[1]->items().empty());
}

TEST(BeamDimensions, BuiltInsGetDimensionsAndNameLabels)
{
    BodyBeamFixture f;
    auto property = std::dynamic_pointer_cast<BeamBuildInProperty>(
        getPropertyLibrary(kPropertyBeamBuildIn).getOrCreate("dim-socket"));
    ASSERT_TRUE(property);
    property->type = 0;
    property->halfSize_x = property->halfSize_y = 0.03f;
    f.beam->buildBodyMesh();
    f.beam->dirtyDimensions = 1;
    f.beam->updateDimensions();
    const size_t plain = f.beam->dimensionBatches[0]->items().size();
    ASSERT_TRUE(f.beam->tryAddBuiltIn(0.5f, 0.2f, "dim-socket", false));
    // An item whose property is gone gets neither dimensions nor a name.
    f.beam->builtIns.push_back(std::make_shared<WallBuildIn_base>(VORN::Vector2(-0.5f, 0.2f), 1, "no-such-part"));
    f.beam->dirtyDimensions = 1;
    f.beam->updateDimensions();
    EXPECT_GT(f.beam->dimensionBatches[0]->items().size(), plain);
    ASSERT_TRUE(f.beam->labelSet);
    const auto labels = f.beam->labelSet->snapshot();
    ASSERT_GE(labels.size(), 7u);
    EXPECT_EQ(labels[6]->text.asUTF8(), "dim-socket");
    EXPECT_TRUE(labels[6]->visible);
    EXPECT_NEAR(labels[6]->position.z, f.beam->width / 2 + 0.001f, 1e-5f);
    EXPECT_FALSE(labels.size() > 7 && labels[7]->visible);
    EXPECT_EQ(f.beam->labelEditGuard, 0);
}

}  // namespace
}  // namespace zel

#include "rebar/RebarBatch.h"

namespace zel {
namespace {

TEST(BeamStrips, DistributionBarPositions)
{
    const auto p = hangingStripBarPositions(0.0f, 1.05f, 0.2f, 0.2f, 0.003f);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_NEAR(p[0], 0.2f, 1e-6f);
    EXPECT_NEAR(p[2], 0.6f, 1e-6f);
    EXPECT_NEAR(p[3], 0.85f, 1e-6f);
    // A spacing of nothing or not a number lays nothing.
    EXPECT_TRUE(hangingStripBarPositions(0.0f, 1.05f, 0.2f, 0.0f, 0.003f).empty());
    EXPECT_TRUE(hangingStripBarPositions(0.0f, 1.05f, 0.2f, std::nanf(""), 0.003f).empty());
    EXPECT_TRUE(hangingStripBarPositions(0.0f, 1.05f, 0.2f, -0.1f, 0.003f).empty());
}

TEST(BeamStrips, StripsAddTheirVolumeAndBars)
{
    BodyBeamFixture f;
    auto& s = *f.beam->setting;
    s.mLineSet = 1;
    s.mLineLeft = s.mLineRight = 1;
    s.mLineMainRebarNum = 2;
    f.beam->buildBodyMesh();
    ASSERT_TRUE(f.beam->bodyMeshWithoutKeys);
    EXPECT_NEAR(meshVolume(*f.beam->bodyMeshWithoutKeys), 6.02 * 0.3 * 0.6 + 2 * 6.02 * 0.1 * 0.1, 2e-3);
    ASSERT_TRUE(f.beam->barSlot(BeamBarSlot::StripDistributionBars));
    const auto bars = f.beam->barSlot(BeamBarSlot::StripDistributionBars)->copyRebarList(true);
    EXPECT_EQ(bars.size(), hangingStripBarPositions(-3.01f, 3.01f, 0.2f, 0.2f, 0.003f).size());
    EXPECT_EQ(f.beam->barSlot(BeamBarSlot::StripMainBars)->copyRebarList(true).size(), 4u);
    // Switched off: the strip groups are emptied.
    s.mLineSet = 0;
    f.beam->buildBodyMesh();
    EXPECT_TRUE(f.beam->barSlot(BeamBarSlot::StripDistributionBars)->copyRebarList(true).empty());
}

}  // namespace
}  // namespace zel
