// Trusses of a slab panel: spacings on the 10 mm grid, truss margins in whole modules, truss paths
// around holes, the truss line searches, truss positions across a panel and on its bottom bars,
// the position rules and the four truss layouts.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "PanelFixtures.h"
#include "rebar/walkingReinforcement.h"
#include "slab/subPlateTrussLayout.h"

using namespace zel;
using VORN::Vector3;

namespace {

// Builds a closed loop at y = 0 with its corners in the order (x0, z0), (x1, z0), (x1, z1), (x0,
// z1). The kind is stored as given and matters to the truss code: a loop of kind 1 splits a truss
// placed through it, while kinds 3 and 4 leave it whole.
SingleLine rectangleLoop(float x0, float z0, float x1, float z1, int32_t kind)
{
    SingleLine line;
    for (const Vector3& p : {Vector3(x0, 0, z0), Vector3(x1, 0, z0), Vector3(x1, 0, z1), Vector3(x0, 0, z1)})
        line.vertices.emplace_back(p);
    line.closed = true;
    line.kind = kind;
    return line;
}

// Keeps the order the layout produced, so a comparison with a list of expected values also checks
// that the positions ascend. The blocked flags are dropped and have to be checked separately.
std::vector<float> positionsOf(const std::vector<TrussPosition>& list)
{
    std::vector<float> out;
    for (const TrussPosition& p : list)
        out.push_back(p.position);
    return out;
}

// ASSERT_EQ returns from this helper alone. It keeps the loop from indexing past the shorter list,
// but the calling test goes on after a size mismatch and must guard its own indexing. The default
// tolerance is 0.1 mm, as the lengths are in metres.
void expectTrussList(const std::vector<float>& got, const std::vector<float>& want, float tol = 1e-4f)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tol) << "index " << i;
}

// Live trusses along X of the panel, sorted by z: (z, start x, length) of the first run.
std::vector<std::array<float, 3>> xTrusses(const subPlate& panel)
{
    // A panel without a truss group gives an empty list, so callers can compare counts without a
    // null check. A truss split by a hole is represented by its first run alone.
    std::vector<std::array<float, 3>> out;
    if (!panel.trusses)
        return out;
    for (const auto& t : panel.trusses->copyWalkingList())
        if (!t->alongZ && !t->pathX.empty())
            out.push_back({t->pathX.front().first.z, t->pathX.front().first.x, t->pathX.front().second});
    // std::array compares element by element, so z decides the order first, then the start x, then
    // the length.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(TrussSpacings, SplitOnTheTenMillimetreGrid)
{
    struct Case {
        float span;
        int n;
        bool askRemainder;
        float g, h;
        int remainder;
    };
    // The n spacings are made of g and one or two of h. With n = 3, 3.004 is 2 x 1.0 + 1.004; with
    // n = 5, 3.12 is 4 x 0.62 + 0.64. From n = 4 on, even counts carry h twice: 2.1 is 2 x 0.52 +
    // 2 x 0.53 and 3.1 is 4 x 0.51 + 2 x 0.53. With n = 1 both values are the whole span, and with
    // n = 0 both are zero.
    const Case cases[] = {
        {3.0f, 0, false, 0, 0, 0},
        {1.234f, 1, false, 1.234f, 1.234f, 0},
        {1.205f, 2, false, 0.6f, 0.605f, 0},
        {1.2f, 2, false, 0.6f, 0.6f, 0},
        {3.004f, 3, false, 1.0f, 1.004f, 0},
        {3.005f, 3, true, 1.0f, 1.0f, 5},  // the odd millimetre is handed out
        {2.0f, 3, false, 0.66f, 0.6f, 0},  // the special spacing is capped at 0.6
        {2.0f, 4, false, 0.5f, 0.5f, 0},
        {2.1f, 4, false, 0.52f, 0.53f, 0},
        {3.1f, 5, false, 0.62f, 0.62f, 0},
        {3.12f, 5, false, 0.62f, 0.64f, 0},
        {3.1f, 6, false, 0.51f, 0.53f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.span << " / " << c.n);
        // Starts at zero because the cases that pass no pointer still compare it with 0. When it
        // is asked for, 3.005 over 3 gives 1.0 three times and 5 mm here, instead of a larger h.
        int32_t remainder = 0;
        const auto [g, h] = splitSpanIntoSpacings(c.span, c.n, c.askRemainder ? &remainder : nullptr);
        EXPECT_NEAR(g, c.g, 1e-5f);
        EXPECT_NEAR(h, c.h, 1e-5f);
        EXPECT_EQ(remainder, c.remainder);
    }
}

TEST(TrussMargins, AutomaticMarginsGiveWholeModules)
{
    struct Case {
        const char* what;
        int slabType;
        float length, start, end;  // given margins (-1: the settings')
        float wantStart, wantEnd;
    };
    // The smallest margins come off first, the rest drops to a whole module, and what is left over
    // is shared by the two ends. For 3.033 the run is 2.8 and 0.233 remains, split into 0.115 and
    // 0.118, so the odd 3 mm land at the end. The TC panel works in 100 mm modules: 2.95 gives a
    // 2.9 run and 0.025 at each end.
    const Case cases[] = {
        {"3.0 m: the 2.9 m run drops to 2.8", 0, 3.0f, -1, -1, 0.1f, 0.1f},
        {"3.1 m: 3.0 m truss", 0, 3.1f, -1, -1, 0.05f, 0.05f},
        {"3.03 m", 0, 3.03f, -1, -1, 0.115f, 0.115f},
        {"3.033 m: odd leftover shared in 5 mm steps", 0, 3.033f, -1, -1, 0.115f, 0.118f},
        {"larger end margin given", 0, 3.003f, 0.05f, 0.1f, 0.1f, 0.103f},
        {"TC panel: no end margin", 2, 2.95f, -1, -1, 0.025f, 0.025f},
        {"PK3: modules of the wave length", 1, 3.03f, -1, -1, 0.115f, 0.115f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plateSetting s;
        s.slabType = c.slabType;
        auto panel = testpanel::rectangle(c.length, 1.2f, s);
        float length = c.length;
        const auto [a, b] = panel->autoTrussMargins(length, c.start, c.end);
        EXPECT_NEAR(a, c.wantStart, 1e-5f);
        EXPECT_NEAR(b, c.wantEnd, 1e-5f);
    }
    // Any length: the truss run is a whole number of 200 mm modules and the margins never shrink.
    auto panel = testpanel::rectangle(3.0f, 1.2f);
    // The fixed seed repeats the same lengths on every run with a given standard library, so a
    // failing length can be reproduced.
    std::mt19937 random(31);
    std::uniform_int_distribution<int> millimetres(400, 9000);
    for (int i = 0; i < 300; ++i) {
        // L stays untouched for the checks, while the separate variable length is the one handed
        // to the call.
        const float L = float(millimetres(random)) / 1000.0f;
        float length = L;
        const auto [a, b] = panel->autoTrussMargins(length, -1, -1);
        // Rounded to whole millimetres before the modulo: a run that comes out as 2799.9999
        // through float error would otherwise be cut to 2799 and fail. For L = 3.033 the margins
        // add up to 0.233 and the run is 2800.
        const long run = std::lround((double(L) - a - b) * 1000.0);
        EXPECT_EQ(run % 200, 0) << L;
        EXPECT_GE(a, 0.05f - 1e-6f) << L;
        EXPECT_GE(b, 0.05f - 1e-6f) << L;
    }
}

TEST(TrussMargins, EndMarginRoundedToTheModule)
{
    auto panel = testpanel::rectangle(3.0f, 1.2f);
    struct Case {
        float length, start, end;
    };
    // The start margin stays as given and the end takes the whole leftover. For 3.05 with 0.05 at
    // the start, a 3.0 run would fit only with no margin at the end, so the run drops to 2.8 and
    // the end gets 0.2.
    for (const Case& c : {Case{3.0f, 0.1f, 0.1f}, Case{3.0f, 0.05f, 0.15f}, Case{3.05f, 0.05f, 0.2f}}) {
        float length = c.length;
        const auto [a, b] = panel->roundTrussEndMargin(length, c.start);
        EXPECT_FLOAT_EQ(a, c.start);
        EXPECT_NEAR(b, c.end, 1e-5f) << c.length;
    }
}

TEST(TrussPaths, PiecesBesideAHoleAlongX)
{
    plateSetting s;
    // With automatic length off, the two margins below apply as they are and runs need not be
    // whole modules, which is why lengths such as 0.88 are expected.
    s.trussAutoLength = false;
    s.trussMarginNeg = 0.07f;
    s.trussMarginPos = 0.08f;
    struct Case {
        const char* what;
        std::vector<std::array<float, 2>> holes;  // x ranges of holes across the panel's middle
        std::vector<std::array<float, 2>> runs;   // (start, length)
    };
    // A run starts at the start margin or 0.05 past a hole, and stops 0.05 before the next hole or
    // at the end margin. With the hole from 1.0 to 1.4 that is 0.07 to 0.95 and 1.45 to 2.92.
    // Between the holes ending at 1.2 and starting at 1.35 only 1.25 to 1.30 would remain, and
    // that 0.05 piece is dropped.
    const Case cases[] = {
        {"no hole: margins of the settings", {}, {{0.07f, 3.0f - 0.15f}}},
        {"one hole: 0.05 at the hole", {{1.0f, 1.4f}}, {{0.07f, 0.88f}, {1.45f, 1.47f}}},
        {"a short piece between two holes is dropped", {{1.0f, 1.2f}, {1.35f, 1.6f}}, {{0.07f, 0.88f}, {1.65f, 1.27f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto panel = testpanel::rectangle(3.0f, 1.2f, s);
        // The far outline crossing at x = 3 comes before those of the holes, so the list is out of
        // order once a hole is added. The runs must come back in ascending x all the same.
        std::vector<Vector3> crossings{Vector3(0, 0, 0.6f), Vector3(3, 0, 0.6f)};
        for (const auto& h : c.holes) {
            panel->baseOutline.lines.push_back(rectangleLoop(h[0], 0.3f, h[1], 0.9f, 1));
            crossings.emplace_back(h[0], 0, 0.6f);
            crossings.emplace_back(h[1], 0, 0.6f);
        }
        walkingReinforcement truss;
        panel->layoutTrussPathAlongX(truss, Vector3(0, 0, 0.6f), crossings);
        ASSERT_EQ(truss.pathX.size(), c.runs.size());
        for (size_t i = 0; i < c.runs.size(); ++i) {
            EXPECT_NEAR(truss.pathX[i].first.x, c.runs[i][0], 1e-5f);
            EXPECT_NEAR(truss.pathX[i].first.z, 0.6f, 1e-6f);
            EXPECT_NEAR(truss.pathX[i].second, c.runs[i][1], 1e-5f);
        }
    }
}

TEST(TrussPaths, PiecesBesideAHoleAlongZ)
{
    plateSetting s;
    s.trussAutoLength = false;
    s.trussMarginNeg = 0.07f;
    s.trussMarginPos = 0.08f;
    auto panel = testpanel::rectangle(3.0f, 3.0f, s);
    // Along Z the hole is given through the panel's holes list, whereas the test along X adds it
    // to the base outline.
    panel->holes.push_back(rectangleLoop(1.3f, 1.0f, 1.7f, 1.4f, 1));
    walkingReinforcement truss;
    // Four crossings out of order, two on the outline and two on the hole. The expected runs are
    // 0.07 to 0.95 and 1.45 to 2.92, the same rule as along X.
    const std::vector<Vector3> crossings{Vector3(1.5f, 0, 3), Vector3(1.5f, 0, 1.0f), Vector3(1.5f, 0, 0),
                                         Vector3(1.5f, 0, 1.4f)};
    panel->layoutTrussPathAlongZ(truss, Vector3(1.5f, 0, 0), crossings);
    ASSERT_EQ(truss.pathZ.size(), 2u);
    EXPECT_NEAR(truss.pathZ[0].first.z, 0.07f, 1e-5f);
    EXPECT_NEAR(truss.pathZ[0].second, 1.0f - 0.07f - 0.05f, 1e-5f);
    EXPECT_NEAR(truss.pathZ[1].first.z, 1.45f, 1e-5f);
    EXPECT_NEAR(truss.pathZ[1].second, 1.6f - 0.05f - 0.08f, 1e-5f);
    EXPECT_NEAR(truss.pathZ[1].first.x, 1.5f, 1e-6f);

    // A panel narrower than a sub-panel gets no path this way.
    auto narrow = testpanel::rectangle(3.0f, 1.2f, s);
    walkingReinforcement other;
    narrow->layoutTrussPathAlongZ(other, Vector3(1.5f, 0, 0), {Vector3(1.5f, 0, 0), Vector3(1.5f, 0, 1.2f)});
    EXPECT_TRUE(other.pathZ.empty());
}

TEST(TrussLineSearch, LeastLengthInsideWins)
{
    // A notch from the +Z edge between x = 0.95 and 1.0, 0.5 deep: the probe line at x = 0.97 runs
    // only 2.5 inside and wins; its crossings are moved back onto x = 1.
    auto panel = testpanel::rectangle(3.0f, 3.0f);
    auto& v = panel->baseOutline.lines[0].vertices;
    // The new points go in before the fourth corner, in falling x, so that they follow the loop
    // along the z = 3 edge. At another index or in the reverse order the outline would cross
    // itself.
    v.insert(v.begin() + 3, {SingleLine::Vertex(Vector3(1.0f, 0, 3)), SingleLine::Vertex(Vector3(1.0f, 0, 2.5f)),
                             SingleLine::Vertex(Vector3(0.95f, 0, 2.5f)), SingleLine::Vertex(Vector3(0.95f, 0, 3))});
    // The segment is the input of the search and spans the full depth at x = 1.0, which is exactly
    // on one side of the notch.
    panel->trussSegment[0] = Vector3(1.0f, 0, 0);
    panel->trussSegment[1] = Vector3(1.0f, 0, 3);
    std::vector<Vector3> found;
    ASSERT_TRUE(panel->findTrussLineAlongZ(found));
    ASSERT_EQ(found.size(), 2u);
    // Sorted by z here so that the checks do not depend on the order in which the search returns
    // the two crossings.
    std::sort(found.begin(), found.end(), [](const Vector3& a, const Vector3& b) { return a.z < b.z; });
    EXPECT_NEAR(found[0].x, 1.0f, 1e-6f);
    EXPECT_NEAR(found[0].z, 0.0f, 1e-5f);
    // The far end is the bottom of the notch at 2.5 and not the panel edge at 3, which shows that
    // the probe line inside the notch was the one chosen.
    EXPECT_NEAR(found[1].z, 2.5f, 1e-5f);

    // A line that reaches no edge finds nothing.
    panel->trussSegment[0] = Vector3(2.0f, 0, 0.5f);
    panel->trussSegment[1] = Vector3(2.0f, 0, 2.0f);
    // Emptied so that the check below sees what the second search leaves, not the two points of
    // the first.
    found.clear();
    EXPECT_FALSE(panel->findTrussLineAlongZ(found));
    EXPECT_TRUE(found.empty());
}

TEST(TrussPositions, AcrossThePanelWidth)
{
    struct Case {
        const char* what;
        // startZ is added to each result: the positions are z coordinates along the panel and not
        // distances from its edge, so 0.3 becomes 10.3 for a start at 10.
        float width, startZ;
        std::vector<float> bars;  // X bottom bars (z), radius 0.004
        std::vector<float> want;
        std::vector<bool> blocked;
        float marginMax = 0.3f;
    };
    // Without bars the layouts are symmetric and at most 0.6 apart: 2.4 is 0.3 + 3 x 0.6 + 0.3,
    // and 0.8 is 0.2 + 0.4 + 0.2. In the first two-truss case with a bar, the ends go to 0.29 and
    // 0.91; their distance of 0.62 exceeds 0.6, so a truss at 0.6 is added.
    const Case cases[] = {
        {"0.5 m: one truss in the middle", 0.5f, 0, {}, {0.25f}, {false}},
        {"0.8 m: edge distance 0.2", 0.8f, 0, {}, {0.2f, 0.6f}, {false, false}},
        {"1.2 m: edge distance 0.3", 1.2f, 0, {}, {0.3f, 0.9f}, {false, false}},
        {"1.2 m from z = 10", 1.2f, 10, {}, {10.3f, 10.9f}, {false, false}},
        {"2.4 m: four", 2.4f, 0, {}, {0.3f, 0.9f, 1.5f, 2.1f}, {false, false, false, false}},
        {"a bar 40 mm beside the single truss moves it 10 mm up", 0.5f, 0, {0.21f}, {0.26f}, {false}},
        {"six trusses keep their places and flags", 3.6f, 0, {0.86f},
         {0.3f, 0.9f, 1.5f, 2.1f, 2.7f, 3.3f}, {false, true, false, false, false, false}},
        // At the largest edge distance the ends move outwards; the span then needs a third truss.
        {"two trusses, the first blocked: ends apart and one more", 1.2f, 0, {0.27f}, {0.29f, 0.6f, 0.91f},
         {false, false, false}},
        {"three trusses, the first blocked: ends apart, middle kept on the grid", 1.5f, 0, {0.27f},
         {0.29f, 0.75f, 1.21f}, {false, false, false}, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plateSetting s;
        s.trussMarginMax = c.marginMax;
        auto panel = testpanel::rectangle(3.0f, c.width, s);
        if (!c.bars.empty()) {
            // Each bar's line is drawn at z = 0 and its offset carries it to the wanted z. The
            // layout has to take the offset into account to find the bar at 0.21 or 0.86.
            auto& rx = testpanel::group(*panel, panel->rxBars);
            for (float z : c.bars)
                testpanel::bar(rx, Vector3(0, 0, 0), Vector3(3, 0, 0), 0.004f)->assignOffset(Vector3(0, 0, z));
        }
        std::vector<std::pair<float, float>> zones;
        std::vector<TrussPosition> out;
        panel->layoutTrussPositions(c.width, Vector3(0, 0, c.startZ), zones, out);
        expectTrussList(positionsOf(out), c.want);
        // Bounded by both sizes because a mismatch reported by the list helper does not end this
        // test.
        for (size_t i = 0; i < out.size() && i < c.blocked.size(); ++i)
            EXPECT_EQ(out[i].blocked, c.blocked[i]) << i;
    }
}

TEST(TrussPositions, HoleZonesAndTheirClearance)
{
    auto panel = testpanel::rectangle(3.0f, 1.2f);
    // The hole covers z = 0.25 to 0.45, so the truss that a plain 1.2 m panel gets at 0.3 would
    // run through it and has to move.
    panel->baseOutline.lines.push_back(rectangleLoop(1.0f, 0.25f, 1.3f, 0.45f, 1));
    std::vector<std::pair<float, float>> zones;
    std::vector<TrussPosition> out;
    panel->layoutTrussPositions(1.2f, Vector3(0, 0, 0), zones, out);
    ASSERT_EQ(zones.size(), 1u);
    const auto d = panel->xBarDiameters();
    // With 8 mm bars, for example, t is 0.004 + 0.015 = 0.019. The further 0.04 of clearance then
    // makes the zone run from 0.191 to 0.509.
    const float t = std::max(d[0], d[1]) / 2 + 0.015f;  // half the larger X bar diameter plus the cover
    EXPECT_NEAR(zones[0].first, 0.25f - t - 0.04f, 1e-5f);
    EXPECT_NEAR(zones[0].second, 0.45f + t + 0.04f, 1e-5f);
    // The zone is half open: a truss exactly on its upper limit is allowed, one on its lower limit
    // is not.
    for (const TrussPosition& p : out)
        EXPECT_FALSE(p.position >= zones[0].first && p.position < zones[0].second) << p.position;
}

TEST(TrussPositions, OnTheBottomBars)
{
    struct Case {
        const char* what;
        float width;
        std::vector<float> bars;
        bool conflict;
        std::vector<float> want;
    };
    std::vector<float> tenBars;
    for (int i = 0; i < 10; ++i)
        tenBars.push_back(0.1f + 0.2f * float(i));
    // Trusses sit on bars and mirror about the middle: of the ten bars at 0.1 to 1.9, those at
    // 0.3, 0.7, 1.3 and 1.7 are taken, with gaps of 0.4, 0.6 and 0.4. Two bars give an empty list.
    const Case cases[] = {
        {"narrow panel: one truss in the middle", 0.6f, {0.1f, 0.3f, 0.5f}, false, {0.3f}},
        {"fewer than three bars: no layout", 1.2f, {0.3f, 0.9f}, false, {}},
        {"ten bars, 0.2 apart", 2.0f, tenBars, false, {0.3f, 0.7f, 1.3f, 1.7f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto panel = testpanel::rectangle(3.0f, c.width);
        auto& rx = testpanel::group(*panel, panel->rxBars);
        for (float z : c.bars)
            testpanel::bar(rx, Vector3(0, 0, 0), Vector3(3, 0, 0), 0.004f)->assignOffset(Vector3(0, 0, z));
        std::vector<TrussPosition> out;
        // The return value reports conflicts only. Too few bars leave the list empty and still
        // return false, so a caller has to check the list as well.
        const bool conflict =
            panel->layoutTrussesOnBars(3.0f, Vector3(0, 0, 0), Vector3(0, 0, c.width), {}, out);
        EXPECT_EQ(conflict, c.conflict);
        expectTrussList(positionsOf(out), c.want);
    }

    // A truss whose band crosses a notch of the outline conflicts, so does one in a hole zone.
    auto panel = testpanel::rectangle(3.0f, 2.0f);
    auto& rx = testpanel::group(*panel, panel->rxBars);
    for (float z : tenBars)
        testpanel::bar(rx, Vector3(0, 0, 0), Vector3(3, 0, 0), 0.004f)->assignOffset(Vector3(0, 0, z));
    std::vector<TrussPosition> out;
    // The zone 0.65 to 0.75 contains the truss at 0.7 from the ten-bar layout, and that one hit is
    // enough for a conflict.
    EXPECT_TRUE(panel->layoutTrussesOnBars(3.0f, Vector3(0, 0, 0), Vector3(0, 0, 2.0f), {{0.65f, 0.75f}}, out));
    auto& v = panel->baseOutline.lines[0].vertices;
    // The notch is cut from the z = 0 edge between x = 1.0 and 1.2 and is 0.32 deep, just past the
    // truss at 0.3. Its points follow the first corner in rising x to keep the loop in order.
    v.insert(v.begin() + 1, {SingleLine::Vertex(Vector3(1.0f, 0, 0)), SingleLine::Vertex(Vector3(1.0f, 0, 0.32f)),
                             SingleLine::Vertex(Vector3(1.2f, 0, 0.32f)), SingleLine::Vertex(Vector3(1.2f, 0, 0))});
    out.clear();
    EXPECT_TRUE(panel->layoutTrussesOnBars(3.0f, Vector3(0, 0, 0), Vector3(0, 0, 2.0f), {}, out));
}

TEST(TrussRules, EvenSpacing)
{
    struct Case {
        float width, margin;
        std::vector<float> want;
    };
    // The span between the two margins is divided into as few spacings of at most 0.6 as possible.
    // For 3.0 it is 2.4, exactly four of them. For 3.01 it is 2.41 and needs five, and 0.482 is
    // not on the 5 mm grid, so three spacings of 0.48 and two of 0.485 make up the sum.
    const Case cases[] = {
        {1.2f, 0.3f, {0.3f, 0.9f}},
        {1.6f, 0.3f, {0.3f, 0.8f, 1.3f}},
        {3.0f, 0.3f, {0.3f, 0.9f, 1.5f, 2.1f, 2.7f}},
        {3.01f, 0.3f, {0.3f, 0.78f, 1.265f, 1.75f, 2.23f, 2.71f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        expectTrussList(trussRuleEvenSpacing(c.width, c.margin), c.want);
    }
}

TEST(TrussRules, WithRanges)
{
    // The whole width allowed: symmetric ends at the largest margin, the middle truss settles on
    // the 5 mm grid.
    expectTrussList(trussRuleWithRanges(1.8f, {{0.0f, 1.8f}}, 0.15f, 0.3f, false), {0.3f, 0.9f, 1.5f});
    // The ranges at the two ends do not overlap once mirrored: the free rules take one end from
    // each side, the fixed-end rule mirrors the first.
    const std::vector<std::pair<float, float>> R{{0.2f, 0.25f}, {0.9f, 0.93f}};
    // Mirrored in the 1.2 m width, the second range becomes 0.27 to 0.3 and misses 0.2 to 0.25.
    // The first truss then takes 0.25 and the last 0.9, which is 0.3 from its edge. They are 0.65
    // apart, more than 0.6, so a middle truss goes in at 0.575.
    expectTrussList(trussRuleWithRanges(1.2f, R, 0.15f, 0.3f, false), {0.25f, 0.575f, 0.9f});
    // With the fixed end the last truss is 1.2 - 0.25 = 0.95, even though this lies outside the
    // range 0.9 to 0.93, and the middle follows to 0.6.
    expectTrussList(trussRuleWithRanges(1.2f, R, 0.15f, 0.3f, true), {0.25f, 0.6f, 0.95f});
    // Narrow: one in the middle.
    expectTrussList(trussRuleWithRanges(0.5f, R, 0.15f, 0.3f, false), {0.25f});
}

TEST(TrussLayouts, TcPanelsByWidth)
{
    plateSetting s;
    s.slabType = 2;
    struct Case {
        float length, width;
        std::vector<float> z;
        float run;
    };
    // The count does not simply grow with the width: 0.9 gets two trusses, 0.95 a single one in
    // its middle and 0.05 none. The 2.95 m length drops to a 2.9 run.
    const Case cases[] = {
        {3.0f, 0.6f, {0.3f}, 3.0f},
        {3.0f, 0.9f, {0.3f, 0.6f}, 3.0f},
        {3.0f, 1.2f, {0.3f, 0.9f}, 3.0f},
        {2.95f, 0.95f, {0.475f}, 2.9f},
        {3.0f, 0.05f, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " x " << c.width);
        auto panel = testpanel::rectangle(c.length, c.width, s);
        panel->steps.trussesDirty = 1;
        // Cleared by hand so that the last check can tell whether the layout itself raised it.
        panel->steps.barHeightsDirty = 0;
        panel->layoutTrusses();
        // The step counts as done even when the panel is too narrow for a truss; otherwise it
        // would stay pending.
        EXPECT_EQ(panel->steps.trussesDirty, 0);
        const auto t = xTrusses(*panel);
        ASSERT_EQ(t.size(), c.z.size());
        for (size_t i = 0; i < t.size(); ++i) {
            EXPECT_NEAR(t[i][0], c.z[i], 1e-5f);
            // The runs start right at the panel's edge, so with a length of 2.95 the 50 mm left
            // over lie at the far end.
            EXPECT_NEAR(t[i][1], 0.0f, 1e-5f);
            // std::remainder measures to the nearest multiple, so a run a hair under 2.9 gives a
            // tiny negative value. std::fmod would give nearly 0.1 there and fail the check on the
            // module.
            EXPECT_NEAR(t[i][2], c.run, 1e-5f);
            // Always whole 100 mm modules.
            EXPECT_NEAR(std::remainder(t[i][2], 0.1f), 0.0f, 1e-5f);
        }
        // Bar heights need another pass only when trusses were laid; an empty layout leaves the
        // flag alone.
        EXPECT_EQ(panel->steps.barHeightsDirty, c.z.empty() ? 0 : 1);
    }
}

TEST(TrussLayouts, PrestressedPanelsByWidth)
{
    plateSetting s;
    s.slabType = 1;
    struct Case {
        float width;
        std::vector<float> z;
    };
    // These positions are symmetric too, but with larger edge distances than the standard layout:
    // 0.35 + 0.5 + 0.35 for 1.2, and 0.4 + 0.5 + 0.6 + 0.5 + 0.4 for 2.4.
    for (const Case& c : {Case{1.2f, {0.35f, 0.85f}}, Case{1.8f, {0.4f, 0.9f, 1.4f}},
                          Case{2.4f, {0.4f, 0.9f, 1.5f, 2.0f}}}) {
        SCOPED_TRACE(c.width);
        auto panel = testpanel::rectangle(3.0f, c.width, s);
        panel->steps.trussesDirty = 1;
        panel->layoutPrestressedTrusses();
        const auto t = xTrusses(*panel);
        ASSERT_EQ(t.size(), c.z.size());
        for (size_t i = 0; i < t.size(); ++i) {
            EXPECT_NEAR(t[i][0], c.z[i], 1e-5f);
            // Integral lengths: margins of the 200 mm wave.
            EXPECT_NEAR(t[i][1], 0.1f, 1e-5f);
            EXPECT_NEAR(t[i][2], 2.8f, 1e-5f);
        }
        // Goes through the whole group, whatever the direction of the truss, as the steel pipe is
        // expected on every one of them.
        for (const auto& truss : panel->trusses->copyWalkingList())
            EXPECT_TRUE(truss->steelPipe);
    }
}

TEST(TrussLayouts, StandardAndRuleBasedLayouts)
{
    struct Case {
        const char* what;
        int option;
        float width;
        std::vector<float> z;
    };
    // At 1.6 m the ends at 0.3 and 1.3 are 1.0 apart, which needs two spacings of 0.5 and so a
    // third truss. At 1.2 m both options give the same result.
    const Case cases[] = {
        {"standard, 1.2 m", 0, 1.2f, {0.3f, 0.9f}},
        {"standard, 2.4 m", 0, 2.4f, {0.3f, 0.9f, 1.5f, 2.1f}},
        {"rule-based even spacing, 1.2 m", 1, 1.2f, {0.3f, 0.9f}},
        {"rule-based even spacing, 1.6 m", 1, 1.6f, {0.3f, 0.8f, 1.3f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plateSetting s;
        s.trussOption = c.option;
        auto panel = testpanel::rectangle(3.0f, c.width, s);
        panel->steps.trussesDirty = 1;
        panel->layoutTrusses();
        const auto t = xTrusses(*panel);
        ASSERT_EQ(t.size(), c.z.size());
        for (size_t i = 0; i < t.size(); ++i) {
            EXPECT_NEAR(t[i][0], c.z[i], 1e-5f);
            EXPECT_NEAR(t[i][1], 0.1f, 1e-5f);
            EXPECT_NEAR(t[i][2], 2.8f, 1e-5f);
        }
        // The start margin is kept on the panel as well as in the paths. The layout also marks the
        // bars under the trusses and the lifting bars for renewal, since both steps have to follow
        // the new trusses.
        EXPECT_NEAR(panel->trussStartMargin, 0.1f, 1e-5f);
        EXPECT_EQ(panel->steps.barsUnderTrussDirty, 1);
        EXPECT_EQ(panel->steps.liftingBarsDirty, 1);
    }
}

TEST(TrussLayouts, EndTrussesOnlyWithTwoWayTrusses)
{
    for (const bool twoWay : {false, true}) {
        SCOPED_TRACE(twoWay);
        plateSetting s;
        s.twoWayTruss = twoWay;
        // 3 m in both directions, because a panel only 1.2 m wide gets no path along Z and the
        // two-way case would then have nothing to check.
        auto panel = testpanel::rectangle(3.0f, 3.0f, s);
        panel->steps.trussesDirty = 1;
        panel->layoutTrusses();
        std::vector<float> ends;
        for (const auto& t : panel->trusses->copyWalkingList())
            if (t->alongZ) {
                // Must stop the test before front() is called, which is undefined on an empty
                // path.
                ASSERT_FALSE(t->pathZ.empty());
                ends.push_back(t->pathZ.front().first.x);
                EXPECT_NEAR(t->pathZ.front().first.z, panel->trussStartMargin, 1e-5f);
            }
        std::sort(ends.begin(), ends.end());
        if (!twoWay) {
            EXPECT_TRUE(ends.empty());
            continue;
        }
        // The end trusses keep half their own width plus the extra border distance from the edge,
        // so that the side of the truss and not its axis observes that distance. The second one
        // mirrors the first in the 3 m length.
        const float g = lookupWalkingWidth(s.trussTypeIndex, nullptr, false) / 2 + s.extraTrussBorderDistance;
        expectTrussList(ends, {g, 3.0f - g});
    }
}

TEST(TrussLayouts, TrussesCrossingATrimmedOutline)
{
    auto panel = testpanel::rectangle(3.0f, 1.2f);
    EXPECT_FALSE(panel->refreshEditedOutlineForTrusses());  // no truss group
    panel->steps.trussesDirty = 1;
    panel->layoutTrusses();
    // The fresh trusses run from 0.1 to 2.9 inside a 3 m outline, so there is nothing to trim and
    // the edited outline stays empty.
    EXPECT_FALSE(panel->refreshEditedOutlineForTrusses());
    EXPECT_TRUE(panel->editedOutline.lines.empty());
    // The outline cut back at x = 2.5 under trusses that run to 2.9.
    auto& v = panel->baseOutline.lines[0].vertices;
    // Moves both corners of the far edge. The trusses are not laid again, so they now reach 0.4
    // past the outline, and this is what the call has to detect.
    v[1].x = 2.5f, v[2].x = 2.5f;
    EXPECT_TRUE(panel->refreshEditedOutlineForTrusses());
}

TEST(TrussPositions, SpacingAndEdgeDistanceOverSeededWidths)
{
    // Truss spacing at most 600 mm and edge distance at most 300 mm, both within the 10 mm grid
    // (the capped special spacing leaves its odd millimetres at the last edge), over seeded widths
    // without holes (a hole may move a truss inwards or two apart).
    std::mt19937 random(606);
    // Widths in whole millimetres, both limits included, so most of them are off the 10 mm grid.
    std::uniform_int_distribution<int> widthMm(300, 3000);
    for (int i = 0; i < 400; ++i) {
        const float b = float(widthMm(random)) / 1000.0f;
        auto panel = testpanel::rectangle(3.0f, b);
        std::vector<std::pair<float, float>> zones;
        std::vector<TrussPosition> out;
        panel->layoutTrussPositions(b, Vector3(0, 0, 0), zones, out);
        SCOPED_TRACE(testing::Message() << "width " << b);
        // Ends the test on an empty list, since front() and back() below need at least one truss.
        ASSERT_FALSE(out.empty());
        // Written as k + 1 < size because size - 1 would wrap round to a huge number for an empty
        // list. With a single truss the loop does not run.
        for (size_t k = 0; k + 1 < out.size(); ++k)
            EXPECT_LE(out[k + 1].position - out[k].position, 0.6f + 0.01f + 1e-4f) << k;
        if (b >= 0.6f) {
            EXPECT_LE(out.front().position, 0.3f + 0.01f + 1e-4f);
            EXPECT_GE(out.back().position, b - 0.3f - 0.01f - 1e-4f);
        }
    }
}

TEST(TrussLayouts, RegenerationLaysTrussesForEverySlabType)
{
    for (int32_t type : {0, 1, 2}) {
        SCOPED_TRACE(type);
        plateSetting s;
        s.slabType = type;
        auto panel = testpanel::rectangle(3.0f, 1.2f, s);
        // Runs the whole chain of steps instead of calling one layout directly, so it also covers
        // the choice of layout by slab type. Only the presence of trusses and the cleared flag are
        // checked, as the positions belong to the tests above.
        panel->regenerate();
        ASSERT_TRUE(panel->trusses);
        EXPECT_FALSE(xTrusses(*panel).empty());
        EXPECT_EQ(panel->steps.trussesDirty, 0);
    }
}

TEST(TrussLayouts, PlacedTrussSplitsAtHolesOnly)
{
    plateSetting s;
    s.trussAutoLength = false;
    struct Case {
        const char* what;
        int32_t kind;
        size_t runs;
    };
    for (const Case& c : {Case{"hole", 1, 2}, Case{"cable box", 3, 1}, Case{"water stop", 4, 1}}) {
        SCOPED_TRACE(c.what);
        auto panel = testpanel::rectangle(3.0f, 1.2f, s);
        panel->baseOutline.lines.push_back(rectangleLoop(1.2f, 0.4f, 1.6f, 0.8f, c.kind));
        // The truss is placed at z = 0.6 and its line passes through the loop, which spans z = 0.4
        // to 0.8. The loop's kind alone therefore decides whether the path is split.
        panel->placeTrussBar(nullptr, Vector3(0.5f, 0, 0.6f));
        const auto trusses = panel->trusses->copyWalkingList();
        // A split truss is still one entry in the group; the hole shows as two runs in its path.
        ASSERT_EQ(trusses.size(), 1u);
        EXPECT_EQ(trusses[0]->pathX.size(), c.runs);
    }
}

TEST(TrussLayouts, RuleBasedEndsWithinTheBarRanges)
{
    // Ranges of 40 mm about the X bottom bars: the end pair takes the highest 5 mm point of the
    // ranges at the first truss, mirrored.
    for (const int mode : {1, 3}) {
        SCOPED_TRACE(mode);
        plateSetting s;
        s.trussOption = 1;
        s.trussPlacementMode = mode;
        auto panel = testpanel::rectangle(3.0f, 1.8f, s);
        auto& rx = testpanel::group(*panel, panel->rxBars);
        for (float z : {0.25f, 0.85f, 1.55f})
            testpanel::bar(rx, Vector3(0, 0, 0), Vector3(3, 0, 0), 0.004f)->assignOffset(Vector3(0, 0, z));
        // Each range is the bar's z less and plus 0.04, so the bar at 0.25 gives 0.21 to 0.29.
        const auto ranges = panel->trussBarRanges(1.8f);
        ASSERT_EQ(ranges.size(), 3u);
        EXPECT_NEAR(ranges[0].first, 0.21f, 1e-5f);
        EXPECT_NEAR(ranges[0].second, 0.29f, 1e-5f);
        panel->steps.trussesDirty = 1;
        panel->layoutTrusses();
        const auto t = xTrusses(*panel);
        // The number of trusses between the ends is left open; two are needed for front and back
        // to be different trusses.
        ASSERT_GE(t.size(), 2u);
        // The largest edge distance of 0.3 is outside the first range, so the truss stops at 0.29.
        // Its mirror is 1.8 - 0.29 = 1.51, the lower limit of the range about the bar at 1.55.
        EXPECT_NEAR(t.front()[0], 0.29f, 1e-4f);
        EXPECT_NEAR(t.back()[0], 1.51f, 1e-4f);
    }
}
