#include "rebar/walkingReinforcement.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <thread>

#include "../stair/HandBytes.h"
#include "RecordingConsole.h"
#include "TestSupport.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "render/SceneNodePool.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "stair/LiftPoint.h"

using namespace zel;
using zel::test::HandBytes;
using VORN::Vector3;

namespace {


std::string savedTruss(const walkingReinforcement& t)
{
    ArchiveWriter w;
    t.save(w);
    return w.bytes();
}

void fill(walkingReinforcement& t)
{
    t.typeIndex = 9;
    t.reservedValue = 3;
    t.runLength = 0.5f;
    t.setPathPoints({{Vector3(0, 0.1f, 1), 0.1f}, {Vector3(0.5f, 0.1f, 1), 1.25f}});
    t.specName = "桁架";
    t.steelPipe = true;
    t.pipePitch = 0.15f;
    t.customSize = true;
    t.reservedFlag = true;
    t.mirrorFlags = 5;
    t.customWidth = 0.11f;
    t.topChordExtension = 0.02f;
    t.orientation = VORN::Quaternion(0.5f, 0.5f, 0.5f, 0.5f);
}

// A version 516 record with the given X and Z runs (all starting at the origin) and steel-pipe
// pitch.
std::string trussRecord(const std::vector<float>& xRuns, const std::vector<float>& zRuns, float pitch)
{
    HandBytes h;
    h.i(0).i(0).f(0).f(0).f(0).f(0).i(0);
    h.i(int32_t(xRuns.size()));
    for (float w : xRuns) h.f(0).f(0).f(0).f(w);
    h.i(0);
    for (int i = 0; i < 6; ++i) h.f(0);
    h.s("");
    h.i(int32_t(zRuns.size()));
    for (float w : zRuns) h.f(0).f(0).f(0).f(w);
    for (int i = 0; i < 9; ++i) h.f(0);
    h.b(true).f(0.07f).f(0.06f).f(pitch).f(0.028f).f(0.006f);
    h.b(false).b(false).i(0);
    for (float f : {0.15f, 0.15f, 0.004f, 0.003f, 0.004f, 0.0f}) h.f(f);
    h.f(0).f(0).f(0).f(1).b(false);
    return h.bytes;
}

std::vector<float> runLengths(const TrussPath& path)
{
    std::vector<float> lengths;
    for (const auto& entry : path) lengths.push_back(entry.second);
    return lengths;
}

// The most vertices the web bar of these runs can have: at most two per half pitch plus four per
// run.
size_t webVertexBound(const TrussPath& path, float pitch)
{
    double bound = 0;
    for (const auto& entry : path) bound += 2 * std::ceil((double(entry.second) + 0.001) / (double(pitch) / 2)) + 4;
    return size_t(bound);
}

size_t vertexCount(const RebarData& bar)
{
    size_t count = 0;
    for (const auto& line : bar.shape.lines) count += line.vertices.size();
    return count;
}

}  // namespace

TEST(TrussBar, PathSetterDropsShortRunsAndPlacesTheBar)
{
    walkingReinforcement t;
    t.setPathPoints({{Vector3(0, 0, 0), 0.04f}, {Vector3(1, 0, 2), 0.5f}, {Vector3(2, 0, 2), 0.049f}});
    ASSERT_EQ(t.pathX.size(), 2u);
    EXPECT_EQ(t.position, Vector3(1, 0, 2));
    EXPECT_EQ(t.startX, Vector3(1, 0, 2));
    EXPECT_TRUE(t.endX.positionEquals(Vector3(2.049f, 0, 2), 1e-6f));
    // Nothing survives: nothing changes.
    t.setPathPoints({{Vector3(5, 0, 0), 0.01f}});
    EXPECT_EQ(t.pathX.size(), 2u);
}

// A run kept by the setter survives a save and reload (the reader uses the same threshold).
TEST(TrussBar, RecordRoundTripKeepsEveryField)
{
    walkingReinforcement t;
    fill(t);
    ASSERT_EQ(t.pathX.size(), 2u);
    const std::string bytes = savedTruss(t);
    walkingReinforcement back;
    Loader l(bytes);
    ASSERT_TRUE(back.load(l, 516));
    EXPECT_TRUE(l.atEnd());
    ASSERT_EQ(back.pathX.size(), 2u);
    EXPECT_EQ(std::bit_cast<uint32_t>(back.pathX[0].second), std::bit_cast<uint32_t>(0.1f));
    EXPECT_EQ(back.typeIndex, 9);
    EXPECT_EQ(back.reservedValue, 3);
    EXPECT_EQ(back.specName, "桁架");
    EXPECT_TRUE(back.steelPipe);
    EXPECT_FLOAT_EQ(back.pipePitch, 0.15f);
    EXPECT_EQ(back.mirrorFlags, 5u);
    EXPECT_FLOAT_EQ(back.orientation.w, 0.5f);
    EXPECT_FALSE(back.removed);
    EXPECT_TRUE(back.dirty);
    EXPECT_EQ(savedTruss(back), bytes);
}

TEST(TrussBar, VersionThresholds)
{
    // 101: the first four fields only.
    HandBytes h101;
    h101.i(2).i(0).f(1.5f).f(1).f(2).f(3);
    walkingReinforcement a;
    Loader l101(h101.bytes);
    ASSERT_TRUE(a.load(l101, 101));
    EXPECT_TRUE(l101.atEnd());
    EXPECT_FLOAT_EQ(a.runLength, 1.5f);
    EXPECT_TRUE(a.removed);  // no path

    // 150: lifting points, the path, the ignored int of 112..173 and the obsolete list.
    HandBytes h150;
    h150.i(2).i(0).f(0).f(0).f(0).f(0);
    h150.i(0);                                   // no lifting points
    h150.i(1).f(0).f(0).f(0).f(0.1f);            // one run of 0.1
    h150.i(99);                                  // ignored
    h150.i(1).f(0).f(0).f(0).f(5);               // obsolete list, ignored
    walkingReinforcement b;
    Loader l150(h150.bytes);
    ASSERT_TRUE(b.load(l150, 150));
    EXPECT_TRUE(l150.atEnd());
    ASSERT_EQ(b.pathX.size(), 1u);
    EXPECT_FALSE(b.removed);

    // 422 keeps the steel-pipe defaults; 423 reads them.
    for (int32_t version : {422, 423}) {
        HandBytes h;
        h.i(0).i(0).f(0).f(0).f(0).f(0).i(0).i(1).f(0).f(0).f(0).f(1).i(0);
        for (int i = 0; i < 6; ++i) h.f(0);  // start and end
        h.s("");
        h.i(0);
        for (int i = 0; i < 9; ++i) h.f(0);  // startZ, endZ, positionZ
        if (version >= 423) h.b(true).f(0.08f).f(0.07f).f(0.3f).f(0.03f).f(0.007f);
        walkingReinforcement c;
        Loader l(h.bytes);
        ASSERT_TRUE(c.load(l, version));
        EXPECT_TRUE(l.atEnd());
        EXPECT_EQ(c.steelPipe, version >= 423);
        EXPECT_FLOAT_EQ(c.pipePitch, version >= 423 ? 0.3f : 0.2f);
    }
}

TEST(TrussBar, EveryCutFailsCleanly)
{
    walkingReinforcement s;
    fill(s);
    const std::string bytes = savedTruss(s);
    for (size_t cut = 1; cut < bytes.size(); ++cut) {
        walkingReinforcement t;
        Loader l(bytes.substr(0, cut));
        try {
            EXPECT_FALSE(t.load(l, 516)) << cut;
        } catch (const LoaderError& e) {
            EXPECT_STREQ(e.what(), "Loader error");
        }
    }
    // A huge count is refused before anything is allocated.
    HandBytes h;
    h.i(0).i(0).f(0).f(0).f(0).f(0).i(0).i(1 << 30);
    walkingReinforcement t;
    Loader l(h.bytes);
    EXPECT_THROW(t.load(l, 516), LoaderError);
}

TEST(TrussBar, GeometryChordsAndMirror)
{
    walkingReinforcement t;
    t.setPathPoints({{Vector3(0, 0, 0), 1.0f}});
    const auto& bars = t.getChordShape();
    ASSERT_TRUE(bars[0]);
    // Default type 0: height 0.07, chords of 8 mm, webs of 6 mm, width 0.08.
    EXPECT_FLOAT_EQ(bars[0]->radius, 0.004f);
    EXPECT_FLOAT_EQ(bars[1]->radius, 0.003f);
    const auto& top = bars[0]->shape.lines[0].vertices;
    EXPECT_NEAR(top.front().y, 0.07f - 0.008f, 1e-6f);
    EXPECT_NEAR(bars[2]->shape.lines[0].vertices[0].z, 0.004f - 0.04f, 1e-6f);
    EXPECT_NEAR(t.computeLength(-1), 1.0f, 1e-6f);
    EXPECT_FALSE(t.topContactPoints.empty());

    walkingReinforcement m;
    m.mirrorFlags = 4;
    m.setPathPoints({{Vector3(0, 0, 0), 1.0f}});
    EXPECT_NEAR(m.getChordShape()[2]->shape.lines[0].vertices[0].z, 0.04f - 0.004f, 1e-6f);

    walkingReinforcement pipe;
    pipe.steelPipe = true;
    pipe.setPathPoints({{Vector3(0, 0, 0), 1.0f}});
    EXPECT_TRUE(pipe.getChordShape()[2]->removed);
    EXPECT_TRUE(pipe.getChordShape()[4]->removed);
}

TEST(TrussBar, TrimmingTheEnds)
{
    walkingReinforcement t;
    t.setPathPoints({{Vector3(0, 0, 0), 1.0f}, {Vector3(1.5f, 0, 0), 1.0f}});
    t.getChordShape();
    t.trimEnd(0.2f, true, Vector3::UNIT_X);
    ASSERT_EQ(t.pathX.size(), 2u);
    EXPECT_NEAR(t.pathX[0].first.x, 0.2f, 1e-6f);
    EXPECT_NEAR(t.pathX[0].second, 0.8f, 1e-6f);
    t.trimEnd(0.3f, false, Vector3::UNIT_X);
    EXPECT_NEAR(t.pathX[1].second, 0.7f, 1e-6f);
    // Longer than the bar: nothing happens.
    t.trimEnd(10.0f, true, Vector3::UNIT_X);
    EXPECT_EQ(t.pathX.size(), 2u);
}

TEST(TrussBar, StandardDimensions)
{
    EXPECT_FLOAT_EQ(lookupWalkingHeight(3, nullptr, false), 0.10f);
    EXPECT_FLOAT_EQ(lookupWalkingHeight(15, nullptr, false), 0.14f);
    EXPECT_FLOAT_EQ(lookupWalkingHeight(20, nullptr, false), 0.07f);
    EXPECT_FLOAT_EQ(lookupWalkingChordDiameterA(9, nullptr, false), 0.01f);
    EXPECT_FLOAT_EQ(lookupWalkingChordDiameterA(1, nullptr, false), 0.008f);
    EXPECT_FLOAT_EQ(lookupWalkingChordDiameterB(1, nullptr, true), 0.006f);
    EXPECT_EQ(lookupWalkingWebGrade(nullptr), "HPB300");
    walkingReinforcement t;
    t.typeIndex = 8;
    EXPECT_EQ(t.getSpecificationName(), "B70");
}

TEST(TrussBar, WebBarsFollowTheRunLength)
{
    // 1.0 m is five pitches of 0.2: the web starts at B0 and ends at B1 of the last pitch with a bend.
    walkingReinforcement whole;
    whole.setPathPoints({{Vector3(0, 0, 0), 1.0f}});
    const auto& web = whole.getChordShape()[1]->shape.lines[0].vertices;
    ASSERT_GE(web.size(), 4u);
    EXPECT_NEAR(web.front().x, 0.0f, 1e-6f);
    EXPECT_NEAR(web.back().x, 1.0f, 1e-5f);
    EXPECT_NE(web.back().arcValue, 0.0f);
    EXPECT_EQ(whole.topContactPoints.size(), 10u);  // five upper bends on each side

    // 1.05 m: centred, from the run's start to its end.
    walkingReinforcement odd;
    odd.setPathPoints({{Vector3(0, 0, 0), 1.05f}});
    const auto& centred = odd.getChordShape()[1]->shape.lines[0].vertices;
    EXPECT_NEAR(centred.front().x, 0.0f, 1e-6f);
    EXPECT_NEAR(centred.back().x, 1.05f, 1e-5f);

    // Shorter than one pitch: one straight diagonal up to the top height at the run's end.
    walkingReinforcement shortRun;
    shortRun.setPathPoints({{Vector3(0, 0, 0), 0.08f}});
    const auto& diagonal = shortRun.getChordShape()[1]->shape.lines[0].vertices;
    ASSERT_EQ(diagonal.size(), 2u);
    EXPECT_NEAR(diagonal[1].x, 0.08f, 1e-6f);
    EXPECT_NEAR(diagonal[1].y, 0.07f - 0.008f, 1e-6f);
}

TEST(TrussBar, LengthTextAndEndOffsets)
{
    walkingReinforcement t;
    t.setPathPoints({{Vector3(0, 0, 0), 2.4f}});
    t.getChordShape();
    EXPECT_EQ(t.lengthCompositionText(0), "2400");
    EXPECT_EQ(t.computeLength(1), 0.0f);
    // Bottom chords sticking out: 30 mm at the start, 20 at the end on both sides.
    for (int slot : {2, 4}) {
        auto& v = t.bars[size_t(slot)]->editShape().lines[0].vertices;
        v.front().x -= 0.03f;
        v.back().x += 0.02f;
    }
    EXPECT_EQ(t.lengthCompositionText(0), "30+2400+20");
    t.bars[4]->editShape().lines[0].vertices.front().x += 0.02f;
    t.bars[4]->editShape().lines[0].vertices.back().x -= 0.02f;
    EXPECT_EQ(t.lengthCompositionText(0), "30+2400+20\\P10+2400+0");
}

TEST(TrussBar, SteelPipeWeightAndRemovalOfAllRuns)
{
    walkingReinforcement t;
    t.steelPipe = true;
    t.tubeWallThickness = 0.02f;  // thicker than the tube's radius: only the webs weigh
    t.setPathPoints({{Vector3(0, 0, 0), 1.0f}});
    const float webs = t.getChordShape()[1]->computeWeight(-1) + t.bars[3]->computeWeight(-1);
    EXPECT_NEAR(t.computeWeight(-1), webs, 1e-6f);
    t.removeSegments({0});
    EXPECT_TRUE(t.removed);
    EXPECT_EQ(t.pathX.size(), 1u);
}

// A rebuild on a worker leaves the model objects alone: the lifting point that is now off the bar
// is flagged by the group's refresh on the application thread.
TEST(TrussBar, WorkersHandLiftingPointsBack)
{
    setModelScene(nullptr);  // this thread is the application thread
    RebarBatch group;
    auto truss = group.addWalkingReinforcement();
    truss->setPathPoints({{Vector3(0, 0, 0), 1.0f}});
    auto lift = std::make_shared<LiftPoint>();
    lift->setPosition(Vector3(0.5f, 0, 0), false, false);
    truss->addLink(lift);
    truss->getChordShape();
    EXPECT_FALSE(lift->isRemoved());

    lift->setPosition(Vector3(5, 0, 0), false, false);
    truss->markDirty();
    std::thread worker([&] { truss->getChordShape(); });
    worker.join();
    EXPECT_FALSE(lift->isRemoved());
    group.updateCollisionData();
    EXPECT_TRUE(lift->isRemoved());
}

namespace {

// A slab panel that records where the truss bar asks for obstacles and can report one.
struct ProbePanel : subPlate {
    bool findObstacleAlong(const VORN::Vector2& point, const VORN::Vector2& direction, float distance) const override
    {
        queries.push_back({point, direction, distance});
        return obstacle;
    }
    struct Query {
        VORN::Vector2 point, direction;
        float distance;
    };
    mutable std::vector<Query> queries;
    bool obstacle = false;
};

// A 2 m x 1 m panel from x = -0.1 with every edge of kind 1, held by a region, with a group
// holding one truss bar; chords extend by the fixed length 0.05.
struct PanelFixture {
    std::shared_ptr<subPlate> region = std::make_shared<subPlate>();
    std::shared_ptr<ProbePanel> panel = std::make_shared<ProbePanel>();
    std::shared_ptr<RebarBatch> group = makeObject<RebarBatch>();
    std::shared_ptr<walkingReinforcement> truss;

    PanelFixture()
    {
        SingleLine edge;
        for (auto [x, z] : {std::pair{-0.1f, -0.5f}, {1.9f, -0.5f}, {1.9f, 0.5f}, {-0.1f, 0.5f}}) {
            SingleLine::Vertex v(Vector3(x, 0, z));
            v.edgeFlags = 1;
            edge.vertices.push_back(v);
        }
        panel->baseOutline.lines.push_back(edge);
        panel->ownSetting = std::make_shared<plateSetting>();
        panel->ownSetting->trussBottomExtension = true;
        panel->ownSetting->trussBottomExtensionType = 1;
        panel->ownSetting->trussBottomExtensionLength = 0.05f;
        region->addChild(panel);
        panel->addChild(group);
        truss = group->addWalkingReinforcement();
    }
    float chordStart() { return truss->getChordShape()[2]->shape.lines[0].vertices.front().x; }
};

}  // namespace

TEST(TrussBar, BottomChordsExtendIntoTheSupportAtFreeEnds)
{
    PanelFixture f;
    auto& panel = f.panel;
    auto& truss = f.truss;
    truss->setPathPoints({{Vector3(0, 0, 0), 1.0f}, {Vector3(1.2f, 0, 0), 0.6f}});
    const auto& bars = truss->getChordShape();
    // The first run starts 0.1 from the edge: 0.1 + 0.05 beyond its start; the last run ends
    // 0.1 before the edge: 0.1 + 0.05 beyond its end. Inner ends stay.
    EXPECT_NEAR(bars[2]->shape.lines[0].vertices.front().x, -0.15f, 1e-5f);
    EXPECT_NEAR(bars[2]->shape.lines[0].vertices.back().x, 1.0f, 1e-5f);
    EXPECT_NEAR(bars[4]->shape.lines[1].vertices.back().x, 1.95f, 1e-5f);
    EXPECT_NEAR(bars[0]->shape.lines[0].vertices.front().x, 0.0f, 1e-6f);

    // The start edge (the one ending at vertex 0) of any other kind keeps the chord where it is,
    // cut edges (256, 1024) and kinds whose low byte is 1 included.
    for (const int32_t kind : {2, 4, 256, 257, 1024, 0x201}) {
        panel->baseOutline.lines[0].vertices[0].edgeFlags = kind;
        truss->markDirty();
        EXPECT_NEAR(f.chordStart(), 0.0f, 1e-6f) << kind;
    }
    panel->baseOutline.lines[0].vertices[0].edgeFlags = 1;
    truss->markDirty();
    EXPECT_NEAR(f.chordStart(), -0.15f, 1e-5f);
}

// The obstacle query gets world points and directions: the panel turned a quarter about Y
// (local x -> world -z, local z -> world x) at (1, 0, 2) in a region at (10, 0, 20).
TEST(TrussBar, ObstacleProbesAskInWorldCoordinates)
{
    PanelFixture f;
    f.region->setPosition(Vector3(10, 0, 20), false, false);
    f.panel->setPosition(Vector3(1, 0, 2), false, false);
    f.panel->setOrientation(VORN::Quaternion(VORN::Radian(VORN::Math::HALF_PI), Vector3::UNIT_Y), false);
    f.truss->setPathPoints({{Vector3(0.5f, 0, 0.1f), 1.0f}});
    const float hw = lookupWalkingWidth(0, nullptr, false) / 2, rB = lookupWalkingChordDiameterB(0, nullptr, false) / 2;
    f.truss->getChordShape();
    f.panel->queries.clear();
    f.truss->markDirty();
    f.truss->getChordShape();
    // Local probes (0.5, 0, 0.1 + rB -+ hw), both ends: start along -X, end along +X.
    ASSERT_EQ(f.panel->queries.size(), 4u);
    const float localZ[2] = {0.1f + rB - hw, 0.1f + rB + hw};
    for (size_t i = 0; i < 4; ++i) {
        const auto& q = f.panel->queries[i];
        const bool atStart = i < 2;
        // World x = 10 + 1 + local z, world z = 20 + 2 - local x.
        EXPECT_NEAR(q.point.x, 11 + localZ[i % 2], 1e-5f) << i;
        EXPECT_NEAR(q.point.y, 22 - 0.5f, 1e-5f) << i;
        EXPECT_NEAR(q.direction.x, 0, 1e-6f) << i;
        EXPECT_NEAR(q.direction.y, atStart ? 1.0f : -1.0f, 1e-6f) << i;
        EXPECT_FLOAT_EQ(q.distance, 1000) << i;
    }
    EXPECT_NEAR(f.chordStart(), 0.5f - 0.6f - 0.05f, 1e-5f);

    // An obstacle on the ray keeps both ends where they are.
    f.panel->obstacle = true;
    f.truss->markDirty();
    EXPECT_NEAR(f.chordStart(), 0.5f, 1e-5f);
    EXPECT_NEAR(f.truss->getChordShape()[2]->shape.lines[0].vertices.back().x, 1.5f, 1e-5f);
}

// A panel whose region is gone is no panel: no probes, no extension.
TEST(TrussBar, PanelWithoutRegionDoesNotExtend)
{
    PanelFixture f;
    f.region.reset();
    f.truss->setPathPoints({{Vector3(0, 0, 0), 1.0f}});
    EXPECT_NEAR(f.chordStart(), 0.0f, 1e-6f);
    EXPECT_TRUE(f.panel->queries.empty());
}

// The standard truss types: heights by type (the B types repeat the A heights), top chords of
// 10 mm for the B types and 8 mm for the A types, bottom chords 8 mm, webs 6 mm, width 0.08.
TEST(TrussBar, StandardTypeTable)
{
    const float heights[8] = {0.07f, 0.08f, 0.09f, 0.10f, 0.11f, 0.12f, 0.13f, 0.14f};
    for (int32_t type = 0; type < 16; ++type) {
        EXPECT_FLOAT_EQ(lookupWalkingHeight(type, nullptr, false), heights[type % 8]) << type;
        EXPECT_FLOAT_EQ(lookupWalkingHeight(type, nullptr, true), 0.07f);
        EXPECT_FLOAT_EQ(lookupWalkingChordDiameterA(type, nullptr, false), type >= 8 ? 0.01f : 0.008f);
        EXPECT_FLOAT_EQ(lookupWalkingChordDiameterB(type, nullptr, false), 0.008f);
        EXPECT_FLOAT_EQ(lookupWalkingWebDiameter(type, nullptr, false), 0.006f);
        EXPECT_FLOAT_EQ(lookupWalkingWidth(type, nullptr, false), 0.08f);
        walkingReinforcement t;
        t.typeIndex = type;
        EXPECT_EQ(t.getSpecificationName(), std::string(type < 8 ? "A" : "B") + std::to_string(70 + 10 * (type % 8)));
    }
    EXPECT_FLOAT_EQ(lookupWalkingChordDiameterA(3, nullptr, true), 0.028f);
    EXPECT_FLOAT_EQ(lookupWalkingWidth(3, nullptr, true), 0.06f);
    EXPECT_EQ(lookupWalkingChordGradeA(nullptr), "HRB400");
}

// The web bar builders called on their own: a whole number of half pitches starts at the foot
// and ends at the next foot with a bend; the top contact points go to the truss bar given.
TEST(TrussBar, WebBarBuildersAppendToTheLineAndTheTrussBar)
{
    walkingReinforcement truss;
    WebBarParams params;
    params.w = 0.4f, params.pitch = 0.2f, params.wholeHalfPitches = true, params.truss = &truss;
    params.hw = 0.04f, params.rA = 0.004f, params.rW = 0.003f, params.rB = 0.004f, params.Hc = 0.062f;
    const Vector3 B0(0, -0.001f, -0.03f), T(0.1f, 0.062f, -0.007f), B1(0.2f, -0.001f, -0.03f);
    SingleLine line;
    walkingReinforcement::buildWebBar(params, B0, T, B1, line, (T - B0).length() / 15);
    ASSERT_FALSE(line.vertices.empty());
    EXPECT_TRUE(line.vertices.front().position().positionEquals(B0, 1e-6f));
    EXPECT_TRUE(line.vertices.back().position().positionEquals(B1 + Vector3(0.2f, 0, 0), 1e-5f));
    EXPECT_LT(line.vertices.back().arcValue, 0);
    EXPECT_EQ(truss.topContactPoints.size(), 2u);  // one per upper bend

    // Along Z the half pitch is 0.1 and the run goes along Z.
    SingleLine zLine;
    const Vector3 Z0(-0.03f, -0.001f, 0), ZT(-0.007f, 0.062f, 0.1f), Z1(-0.03f, -0.001f, 0.2f);
    walkingReinforcement::buildWebBarAlongZ(params, Z0, ZT, Z1, zLine, (ZT - Z0).length() / 15);
    ASSERT_FALSE(zLine.vertices.empty());
    EXPECT_TRUE(zLine.vertices.back().position().positionEquals(Z1 + Vector3(0, 0, 0.2f), 1e-5f));
    EXPECT_EQ(truss.topContactPoints.size(), 4u);
}

struct BoundCase {
    const char* name;
    std::vector<float> xRuns, zRuns;
    float pitch;
    std::vector<float> xKept, zKept;
    float pitchKept;
    bool noted;
};

class TrussBarBounds : public ::testing::TestWithParam<BoundCase> {};

// What no panel can hold is cut when read: the runs together to kMaxTrussPathLength (X runs
// first), the pitch up to kMinTrussPitch, with one note; what was read saves and reads back the
// same without a further note.
TEST_P(TrussBarBounds, ReadingCutsPathsAndPitch)
{
    const BoundCase& c = GetParam();
    testsupport::RecordingConsole log;
    walkingReinforcement t;
    Loader l(trussRecord(c.xRuns, c.zRuns, c.pitch));
    ASSERT_TRUE(t.load(l, 516));
    EXPECT_TRUE(l.atEnd());
    EXPECT_EQ(log.count(kConsoleNotice), c.noted ? 1 : 0);
    EXPECT_EQ(runLengths(t.pathX), c.xKept);
    EXPECT_EQ(runLengths(t.pathZ), c.zKept);
    EXPECT_FLOAT_EQ(t.pipePitch, c.pitchKept);

    const std::string bytes = savedTruss(t);
    walkingReinforcement back;
    Loader again(bytes);
    ASSERT_TRUE(back.load(again, 516));
    EXPECT_EQ(savedTruss(back), bytes);
    EXPECT_EQ(log.count(kConsoleNotice), c.noted ? 1 : 0);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Records, TrussBarBounds,
    ::testing::Values(
        BoundCase{"RealPanel", {3.0f, 6.0f}, {}, 0.2f, {3.0f, 6.0f}, {}, 0.2f, false},
        BoundCase{"Kilometre", {999.9f}, {}, 0.2f, {50.0f}, {}, 0.2f, true},
        BoundCase{"ManyRuns", {30.0f, 30.0f, 30.0f}, {}, 0.2f, {30.0f, 20.0f}, {}, 0.2f, true},
        BoundCase{"XThenZ", {40.0f}, {20.0f, 5.0f}, 0.2f, {40.0f}, {10.0f}, 0.2f, true},
        BoundCase{"AlmostNothingLeft", {49.98f, 1.0f}, {}, 0.2f, {49.98f}, {}, 0.2f, true},
        BoundCase{"ShortZRunsGoAsInTheSetter", {}, {0.01f, 2.0f}, 0.2f, {}, {2.0f}, 0.2f, false},
        BoundCase{"InfiniteRun", {kInf}, {}, 0.2f, {50.0f}, {}, 0.2f, true},
        BoundCase{"RunWithoutLength", {kNaN, 2.0f}, {}, 0.2f, {2.0f}, {}, 0.2f, true},
        BoundCase{"MillimetrePitch", {2.0f}, {}, 0.0011f, {2.0f}, {}, kMinTrussPitch, true},
        BoundCase{"PitchWithoutValue", {2.0f}, {}, kNaN, {2.0f}, {}, kMinTrussPitch, true},
        BoundCase{"NegativePitch", {2.0f}, {}, -0.2f, {2.0f}, {}, kMinTrussPitch, true}),
    [](const ::testing::TestParamInfo<BoundCase>& p) { return std::string(p.param.name); });

// The kept fuzz seed: a steel-pipe truss bar of a flat custom section (every web vertex on one
// line) with a run of almost a kilometre and a pitch of 1.1 mm, millions of web vertices as
// stored. Read as the fuzz target reads it, it is bounded and weighs a few thousand vertices.
TEST(TrussBar, KilometreSeedIsBoundedWhenRead)
{
    const std::string input =
        testsupport::readFileBytes(std::string(KVTA_SOURCE_DIR) + "/fuzz/seeds/bar_records/truss_1km_516");
    ASSERT_GT(input.size(), 3u);
    const int32_t version = int32_t((uint8_t(input[0]) | uint8_t(input[1]) << 8) % 600);
    ASSERT_EQ(version, 516);
    ASSERT_EQ(uint8_t(input[2]) % 8, 6);

    testsupport::RecordingConsole log;
    walkingReinforcement t;
    Loader l(input.substr(3));
    ASSERT_TRUE(t.load(l, version));
    EXPECT_EQ(log.count(kConsoleNotice), 1);
    ASSERT_EQ(runLengths(t.pathX), std::vector<float>{kMaxTrussPathLength});
    EXPECT_EQ(t.pipePitch, kMinTrussPitch);
    EXPECT_TRUE(t.steelPipe);
    EXPECT_TRUE(t.customSize);

    EXPECT_TRUE(std::isfinite(t.computeWeight(-1)));
    const auto& bars = t.getChordShape();
    for (int slot : {1, 3}) {
        const size_t count = vertexCount(*bars[size_t(slot)]);
        EXPECT_LE(count, webVertexBound(t.pathX, t.pipePitch)) << slot;
        EXPECT_LE(count, 4100u) << slot;
        EXPECT_GT(count, 3000u) << slot;  // still the zig-zag, not a straight stand-in
        for (auto& line : bars[size_t(slot)]->editShape().lines) EXPECT_TRUE(std::isfinite(line.getLength()));
    }
}

// Whatever a file holds, a web bar stays within the bound: the longest path of the shortest runs
// at the smallest pitch.
TEST(TrussBar, WebVertexCountIsBoundedForAnyRecord)
{
    std::vector<float> runs(1100, kMinTrussRunLength);
    walkingReinforcement t;
    Loader l(trussRecord(runs, {}, 0.0011f));
    ASSERT_TRUE(t.load(l, 516));
    EXPECT_LE(t.pathX.size(), size_t(kMaxTrussPathLength / kMinTrussRunLength) + 1);
    t.computeWeight(-1);
    const size_t bound = webVertexBound(t.pathX, t.pipePitch);
    EXPECT_LE(bound, 8200u);
    for (int slot : {1, 3}) EXPECT_LE(vertexCount(*t.getChordShape()[size_t(slot)]), bound) << slot;
}
