// Fitting a straight bottom bar to a slab panel's outline: crossings, cuts at holes pulled back
// by the cover, 1:6 cranks around holes that do not cut the bar, end treatments of crossed edges,
// outermost bars and TC Z bars, and bent-up ends with their companion lines.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <sstream>

#include "PanelFixtures.h"
#include "TestSupport.h"
#include "floor/FloorLayer.h"
#include "slab/Plate.h"
#include "slab/plateSplitData.h"

using namespace zel;
using VORN::Vector3;

namespace {

void addHole(subPlate& panel, float x0, float z0, float x1, float z1, int kind)
{
    SingleLine loop;
    for (const Vector3& p : {Vector3(x0, 0, z0), Vector3(x1, 0, z0), Vector3(x1, 0, z1), Vector3(x0, 0, z1)})
        loop.vertices.emplace_back(p);
    loop.closed = true;
    loop.kind = kind;
    panel.baseOutline.lines.push_back(loop);
}

std::shared_ptr<subPlate> polygonPanel(const std::vector<Vector3>& points, const plateSetting& s = {})
{
    auto panel = testpanel::rectangle(1, 1, s);
    SingleLine& outer = panel->baseOutline.lines[0];
    outer.vertices.clear();
    for (const Vector3& p : points) {
        SingleLine::Vertex v(p);
        v.edgeFlags = 1;
        outer.vertices.push_back(v);
    }
    return panel;
}

// The runs (start, end along the bar axis) of the bar's lines; the across coordinate of every
// point must be 0 (straight lines on the base line).
std::vector<std::pair<float, float>> runs(const RebarData& bar, bool alongZ)
{
    std::vector<std::pair<float, float>> out;
    for (const auto& line : bar.shape.lines) {
        EXPECT_GE(line.vertices.size(), 2u);
        for (const auto& v : line.vertices)
            EXPECT_NEAR(alongZ ? v.x : v.z, 0.0f, 1e-5f);
        out.emplace_back(alongZ ? line.vertices.front().z : line.vertices.front().x,
                         alongZ ? line.vertices.back().z : line.vertices.back().x);
    }
    return out;
}

std::string text(const std::vector<std::pair<float, float>>& r)
{
    std::ostringstream o;
    for (const auto& [a, b] : r)
        o << "[" << a << ", " << b << "] ";
    return o.str();
}

std::shared_ptr<RebarData> fit(subPlate& panel, float across, bool alongZ, bool crank, bool applyHoles = true)
{
    RebarBatch*& field = alongZ ? panel.rzBars : panel.rxBars;
    if (!field)
        testpanel::group(panel, field);
    auto bar = field->addRebar(RebarKind::Plain);
    bar->setOffset(alongZ ? Vector3(across, 0, 7) : Vector3(7, 0, across));
    panel.buildBarLine(bar.get(), alongZ, crank, applyHoles, nullptr);
    return bar;
}

}  // namespace

TEST(PanelBarLine, FittedBarsOfWorkedOutlines)
{
    struct Case {
        const char* what;
        std::function<void(subPlate&, plateSetting&)> prepare;
        float z;  // the X bar's position across the panel
        std::vector<std::pair<float, float>> expected;
    };
    const float c = plateSetting{}.coverThickness;
    const Case cases[] = {
        {"plain", [](subPlate&, plateSetting&) {}, 0.4f, {{0, 3}}},
        {"cutting hole, ends one cover from it",
         [](subPlate& p, plateSetting&) { addHole(p, 1.0f, 0.3f, 1.5f, 0.8f, 1); }, 0.5f,
         {{0, 1.0f - c}, {1.5f + c, 3}}},
        {"a hole that keeps bars never cuts", [](subPlate& p, plateSetting&) { addHole(p, 1.0f, 0.3f, 1.5f, 0.8f, 2); },
         0.5f, {{0, 3}}},
        {"holes are switched off", [](subPlate& p, plateSetting& s) {
             addHole(p, 1.0f, 0.3f, 1.5f, 0.8f, 1);
             s.barsAvoidHoles = false;
         }, 0.5f, {{0, 3}}},
        {"0.29 across is too small to cut", [](subPlate& p, plateSetting&) { addHole(p, 1.0f, 0.3f, 1.29f, 0.59f, 1); },
         0.45f, {{0, 3}}},
        {"0.31 across cuts", [](subPlate& p, plateSetting&) { addHole(p, 1.0f, 0.3f, 1.31f, 0.61f, 1); }, 0.45f,
         {{0, 1.0f - c}, {1.31f + c, 3}}},
        {"small hole near the edge cuts", [](subPlate& p, plateSetting&) { addHole(p, 1.0f, 0.02f, 1.1f, 0.12f, 1); },
         0.04f, {{0, 1.0f - c}, {1.1f + c, 3}}},
        {"unless the edge distance is not checked", [](subPlate& p, plateSetting& s) {
             addHole(p, 1.0f, 0.02f, 1.1f, 0.12f, 1);
             s.skipBarMinDistanceFromEdge = true;
         }, 0.04f, {{0, 3}}},
        {"cable box that cuts bottom bars", [](subPlate& p, plateSetting& s) {
             addHole(p, 2.0f, 0.5f, 2.1f, 0.6f, 3);
             s.cableMoveType = 2;
             s.cableBoxCutsBottomBars = true;
         }, 0.55f, {{0, 2.0f - c}, {2.1f + c, 3}}},
        {"cable box left alone", [](subPlate& p, plateSetting&) { addHole(p, 2.0f, 0.5f, 2.1f, 0.6f, 3); }, 0.55f,
         {{0, 3}}},
        {"water stop switched off", [](subPlate& p, plateSetting& s) {
             addHole(p, 1.0f, 0.3f, 1.5f, 0.8f, 4);
             s.barsAvoidWaterStops = false;
         }, 0.5f, {{0, 3}}},
        {"edge with a cut-back end", [](subPlate& p, plateSetting&) {
             auto& v = p.baseOutline.lines[0].vertices[2];  // ends the +X edge
             v.edgeFlags = 0x100;
             v.edgeValue = -0.03f;
         }, 0.4f, {{0, 2.97f}}},
        {"edge with a cut-back end and no shift of its own takes the cover", [](subPlate& p, plateSetting&) {
             p.baseOutline.lines[0].vertices[0].edgeFlags = 0x100;  // ends the -X edge
         }, 0.4f, {{c, 3}}},
        {"support and free edges (1 and 4)", [](subPlate& p, plateSetting&) {
             p.baseOutline.lines[0].vertices[2].edgeFlags = 4;
         }, 0.4f, {{0, 3}}},
    };
    for (const Case& k : cases) {
        plateSetting s;
        auto panel = testpanel::rectangle(3.0f, 1.2f);
        k.prepare(*panel, s);
        *panel->ownSetting = s;
        auto bar = fit(*panel, k.z, false, false);
        EXPECT_NEAR(bar->offset.x, 0.0f, 1e-6f) << k.what;
        EXPECT_NEAR(bar->offset.z, k.z, 1e-6f) << k.what;
        const auto got = runs(*bar, false);
        ASSERT_EQ(got.size(), k.expected.size()) << k.what << ": " << text(got);
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].first, k.expected[i].first, 1e-5f) << k.what << ": " << text(got);
            EXPECT_NEAR(got[i].second, k.expected[i].second, 1e-5f) << k.what << ": " << text(got);
        }
        EXPECT_EQ(bar->endPoints[0].type, 1) << k.what;
        EXPECT_EQ(bar->endPoints[1].type, 1) << k.what;
    }
}

TEST(PanelBarLine, CrossingsAxisLineAndEdgesBarsPassThrough)
{
    // A U-shaped outline: a bar through the notch is cut in two; edges marked 0x400 let it pass.
    const std::vector<Vector3> u = {Vector3(0, 0, 0),     Vector3(3, 0, 0),   Vector3(3, 0, 1.2f),
                                    Vector3(2, 0, 1.2f),  Vector3(2, 0, 0.6f), Vector3(1, 0, 0.6f),
                                    Vector3(1, 0, 1.2f),  Vector3(0, 0, 1.2f)};
    auto panel = polygonPanel(u);
    auto bar = fit(*panel, 0.9f, false, false);
    auto got = runs(*bar, false);
    ASSERT_EQ(got.size(), 2u) << text(got);
    EXPECT_NEAR(got[0].second, 1.0f, 1e-5f);
    EXPECT_NEAR(got[1].first, 2.0f, 1e-5f);
    EXPECT_TRUE(bar->axisSet);
    EXPECT_NEAR(bar->axisStart.x, 0.0f, 1e-5f);
    EXPECT_NEAR(bar->axisEnd.x, 3.0f, 1e-5f);
    EXPECT_NEAR(bar->axisStart.z, 0.0f, 1e-6f);

    auto& vs = panel->baseOutline.lines[0].vertices;
    vs[4].edgeFlags = 0x400;
    vs[6].edgeFlags = 0x400;
    panel->publishOutlineWithoutColumns();  // the outline changed: publish it again
    bar = fit(*panel, 0.9f, false, false);
    got = runs(*bar, false);
    ASSERT_EQ(got.size(), 1u) << text(got);
    EXPECT_NEAR(got[0].first, 0.0f, 1e-5f);
    EXPECT_NEAR(got[0].second, 3.0f, 1e-5f);

    // A bar's own fixed end record stands in for the crossed edge's treatment.
    {
        auto rect = testpanel::rectangle(3.0f, 1.2f);
        testpanel::group(*rect, rect->rxBars);
        auto fixed = rect->rxBars->addRebar(RebarKind::Plain);
        auto record = std::make_shared<RebarData::EndPointProperty>();
        record->type = 0x100;
        record->extension = -0.05f;
        record->name = "fixed";
        fixed->setExtraEnd(1, record);
        fixed->setOffset(Vector3(0, 0, 0.6f));
        rect->buildBarLine(fixed.get(), false, false, true, nullptr);
        const auto r = runs(*fixed, false);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_NEAR(r[0].second, 2.95f, 1e-5f);
        EXPECT_EQ(fixed->endPoints[1].name, "fixed");
        EXPECT_EQ(fixed->endPoints[1].type, 1);
    }

    // Without holes or end treatments only the offset and the axis line are set.
    auto plain = panel->rxBars->addRebar(RebarKind::Plain);
    plain->setOffset(Vector3(2, 0, 0.3f));
    panel->buildBarLine(plain.get(), false, false, false, nullptr);
    EXPECT_TRUE(plain->shape.lines.empty());
    EXPECT_NEAR(plain->offset.x, 0.0f, 1e-6f);
    EXPECT_TRUE(plain->axisSet);

    // A base line that misses the outline keeps its old lines.
    auto outside = panel->rxBars->addRebar(RebarKind::Plain);
    SingleLine old;
    old.vertices.emplace_back(Vector3(0, 0, 0));
    old.vertices.emplace_back(Vector3(1, 0, 0));
    outside->editShape().lines = {old};
    outside->setOffset(Vector3(0, 0, 5));
    panel->buildBarLine(outside.get(), false, true, true, nullptr);
    ASSERT_EQ(outside->shape.lines.size(), 1u);
    EXPECT_FALSE(outside->axisSet);
}

TEST(PanelBarLine, OutermostBarsAndTcZBars)
{
    struct Case {
        const char* what;
        int32_t slabType, extendType, side;
        float start, end;
    };
    const Case cases[] = {
        {"inner bar", 0, 0, 0, 0, 1.2f},
        {"type 0, low side: end short", 0, 0, 1, 0, 1.175f},
        {"type 0, high side: start short", 0, 0, 2, 0.025f, 1.2f},
        {"type 1, low side: both short", 0, 1, 1, 0.025f, 1.175f},
        {"type 1, high side: both short", 0, 1, 2, 0.025f, 1.175f},
        {"type 2 keeps its ends", 0, 2, 1, 0, 1.2f},
        {"TC Z bars stop short by the TC extension", 2, 0, 1, 0.01f, 1.19f},
    };
    for (const Case& k : cases) {
        plateSetting s;
        s.slabType = k.slabType;
        s.edgeBarExtendType = k.extendType;
        auto panel = testpanel::rectangle(3.0f, 1.2f, s);
        panel->barSideIndex = k.side;
        auto bar = fit(*panel, 1.0f, true, false);
        const auto got = runs(*bar, true);
        ASSERT_EQ(got.size(), 1u) << k.what;
        EXPECT_NEAR(got[0].first, k.start, 1e-5f) << k.what;
        EXPECT_NEAR(got[0].second, k.end, 1e-5f) << k.what;
        EXPECT_EQ(bar->endPoints[0].type, 1) << k.what;
        EXPECT_EQ(bar->endPoints[1].type, 1) << k.what;
    }
}

namespace {

// Checks that every piece of the path is either on the base line, on a hole side, or a ramp of
// slope exactly 1:6; returns the number of ramps.
int checkRamps(const SingleLine& line, bool alongZ, const char* what)
{
    int ramps = 0;
    for (size_t i = 1; i < line.vertices.size(); ++i) {
        const auto& p = line.vertices[i - 1];
        const auto& q = line.vertices[i];
        const float along = alongZ ? q.z - p.z : q.x - p.x;
        const float across = alongZ ? q.x - p.x : q.z - p.z;
        EXPECT_GT(along, 0.0f) << what;
        if (std::fabs(across) > 1e-6f) {
            EXPECT_NEAR(std::fabs(along) / std::fabs(across), 6.0f, 1e-3f) << what << " piece " << i;
            ++ramps;
        }
    }
    return ramps;
}

}  // namespace

TEST(PanelBarLine, CranksAroundHolesAtOneInSix)
{
    const float c = plateSetting{}.coverThickness;
    // One small hole in the middle of a long X bar.
    {
        auto panel = testpanel::rectangle(3.0f, 1.2f);
        addHole(*panel, 1.4f, 0.5f, 1.6f, 0.7f, 1);
        const float w = panel->barAxisDepth(false);
        auto bar = fit(*panel, 0.55f, false, true);
        ASSERT_EQ(bar->shape.lines.size(), 1u);
        const auto& vs = bar->shape.lines[0].vertices;
        const float low = 0.5f - w - 0.55f;  // the nearer (lower) widened side, relative
        const float rise = 6 * std::fabs(low);
        const std::vector<std::pair<float, float>> expected = {
            {0, 0}, {1.4f - rise, 0}, {1.4f, low}, {1.6f, low}, {1.6f + rise, 0}, {3, 0}};
        ASSERT_EQ(vs.size(), expected.size());
        for (size_t i = 0; i < vs.size(); ++i) {
            EXPECT_NEAR(vs[i].x, expected[i].first, 1e-5f) << i;
            EXPECT_NEAR(vs[i].z, expected[i].second, 1e-5f) << i;
        }
        EXPECT_EQ(checkRamps(bar->shape.lines[0], false, "one hole"), 2);
        // Without cranks the bar runs straight through.
        auto straight = fit(*panel, 0.55f, false, false);
        EXPECT_EQ(straight->shape.lines[0].vertices.size(), 2u);
    }
    // Two close holes: no room for two ramps between them, the bar stays on the hole side.
    {
        auto panel = testpanel::rectangle(3.0f, 1.2f);
        addHole(*panel, 1.0f, 0.5f, 1.2f, 0.7f, 1);
        addHole(*panel, 1.3f, 0.5f, 1.5f, 0.7f, 1);
        auto bar = fit(*panel, 0.6f, false, true);
        ASSERT_EQ(bar->shape.lines.size(), 1u);
        const auto& line = bar->shape.lines[0];
        EXPECT_EQ(checkRamps(line, false, "close holes"), 2);
        for (const auto& v : line.vertices)
            if (v.x > 1.0f && v.x < 1.5f) {
                EXPECT_GT(std::fabs(v.z), 0.09f) << v.x;
            }
    }
    // Two holes far apart: the bar drops back to its base line between them.
    {
        auto panel = testpanel::rectangle(4.0f, 1.2f);
        addHole(*panel, 0.8f, 0.5f, 1.0f, 0.7f, 1);
        addHole(*panel, 2.8f, 0.5f, 3.0f, 0.7f, 1);
        auto bar = fit(*panel, 0.55f, false, true);
        ASSERT_EQ(bar->shape.lines.size(), 1u);
        EXPECT_EQ(checkRamps(bar->shape.lines[0], false, "far holes"), 4);
        int onBase = 0;
        for (const auto& v : bar->shape.lines[0].vertices)
            onBase += v.x > 1.0f && v.x < 2.8f && std::fabs(v.z) < 1e-6f;
        EXPECT_EQ(onBase, 2);
    }
    // A Z bar around a hole: the widening is half the larger X diameter plus the cover.
    {
        auto panel = testpanel::rectangle(3.0f, 3.0f);
        addHole(*panel, 1.0f, 1.4f, 1.2f, 1.6f, 1);
        auto bar = fit(*panel, 1.15f, true, true);
        ASSERT_EQ(bar->shape.lines.size(), 1u);
        EXPECT_EQ(checkRamps(bar->shape.lines[0], true, "Z bar"), 2);
        const auto d = panel->xBarDiameters();
        const float side = 1.2f + std::max(d[0], d[1]) / 2 + c - 1.15f;
        float most = 0;
        for (const auto& v : bar->shape.lines[0].vertices)
            most = std::max(most, v.x);
        EXPECT_NEAR(most, side, 1e-5f);
    }
}

TEST(PanelBarLine, ShapelyFittedSegmentsStayInsideAndCutEndsKeepTheCover)
{
    // Seeded panels with a few holes each; every straight bar segment must lie inside the outline
    // less the widened cutting rectangles, and every cut end must lie one cover from such a
    // rectangle. Shapely is the independent judge.
    std::mt19937 rng(31);
    std::uniform_real_distribution<float> U(0, 1);
    std::ostringstream input;
    input.precision(9);
    const float c = plateSetting{}.coverThickness;
    for (int n = 0; n < 40; ++n) {
        const float L = 2.0f + 3.0f * U(rng), W = 0.6f + 1.8f * U(rng);
        auto panel = testpanel::rectangle(L, W);
        const float w = panel->barAxisDepth(false);
        std::vector<std::array<float, 4>> cuts;
        for (int h = 0; h < 3; ++h) {
            const float sx = 0.35f + 0.3f * U(rng), sz = 0.35f + 0.2f * U(rng);
            const float x0 = 0.1f + (L - sx - 0.2f) * U(rng), z0 = 0.1f + (W - sz - 0.2f) * U(rng);
            bool apart = z0 + sz <= W - 0.05f;
            for (const auto& r : cuts)  // widened rectangles at least 0.1 apart
                apart = apart && (x0 > r[2] + 0.1f || x0 + sx < r[0] - 0.1f || z0 - w > r[3] + 0.1f ||
                                  z0 + sz + w < r[1] - 0.1f);
            if (!apart)
                continue;
            addHole(*panel, x0, z0, x0 + sx, z0 + sz, 1);
            cuts.push_back({x0, z0 - w, x0 + sx, z0 + sz + w});
        }
        for (float z = 0.05f; z < W; z += 0.13f) {
            auto bar = fit(*panel, z, false, false);
            for (const auto& line : bar->shape.lines) {
                input << L << ' ' << W << ' ' << cuts.size();
                for (const auto& r : cuts)
                    input << ' ' << r[0] << ' ' << r[1] << ' ' << r[2] << ' ' << r[3];
                input << ' ' << line.vertices.front().x << ' ' << z << ' ' << line.vertices.back().x << ' ' << z << '\n';
            }
        }
    }
    const std::string script =
        "import sys\n"
        "from shapely.geometry import box, LineString, Point\n"
        "from shapely.ops import unary_union\n"
        "bad = 0\n"
        "ends = 0\n"
        "for line in sys.stdin.read().splitlines():\n"
        "    v = [float(x) for x in line.split()]\n"
        "    L, W, n = v[0], v[1], int(v[2])\n"
        "    rects = [box(*v[3 + 4 * i: 7 + 4 * i]) for i in range(n)]\n"
        "    x0, z0, x1, z1 = v[3 + 4 * n:]\n"
        "    area = box(0, 0, L, W)\n"
        "    if rects: area = area.difference(unary_union(rects))\n"
        "    seg = LineString([(x0, z0), (x1, z1)])\n"
        "    if not area.buffer(1e-5).contains(seg): bad += 1; print('outside', line)\n"
        "    for p in (Point(x0, z0), Point(x1, z1)):\n"
        "        if rects and 1e-5 < min(r.distance(p) for r in rects) < 0.05:\n"
        "            d = min(r.distance(p) for r in rects)\n"
        "            ends += 1\n"
        "            if abs(d - " + std::to_string(c) + ") > 1e-5: bad += 1; print('cover', d, line)\n"
        "print('bad', bad, 'cut', 'ends' if ends > 20 else 'few')\n";
    std::string out;
    const int rc = testsupport::runProgram({"/usr/bin/python3", "-c", script}, &out, input.str());
    ASSERT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("bad 0 cut ends\n"), std::string::npos) << out;
}

namespace {

plateSetting laterPour()
{
    plateSetting s;
    s.minPanelWidthLaterPour = 0.3f;
    s.sizeSnapHalf = false;
    return s;
}

// A region of two panels side by side along X with a joint between them.
struct TwoPanels {
    std::shared_ptr<FloorLayer> floor = makeObject<FloorLayer>();
    std::shared_ptr<Plate> region = makeObject<Plate>();
    explicit TwoPanels(const plateSetting& s, float joint = 0.02f)
    {
        floor->addChild(region);
        region->setOwnSetting(s);
        auto d = std::make_shared<plateSplitData>();
        const float length = 2.4f + joint + 2.4f;
        d->extentX = length;
        d->extentZ = 2.0f;
        d->localOutline = {Vector3(0, 0, 0), Vector3(length, 0, 0), Vector3(length, 0, 2), Vector3(0, 0, 2)};
        PanelGroup a;
        a.count = 1, a.width = 2.4f, a.length = 2.0f, a.joint = joint;
        PanelGroup b = a;
        b.joint = 0;
        d->panelGroups = {a, b};
        EXPECT_TRUE(region->layoutPanels(d, false));
    }
    subPlate& first() { return *region->panels().at(0); }
};

}  // namespace

TEST(PanelBarLine, BentUpEndsRiseAtOneInSixWithACompanionLine)
{
    plateSetting s = laterPour();
    s.bentBar16 = true;
    TwoPanels r(s);
    r.region->supportHalfWidths = {0.1f, 0.1f, 0.15f, 0.15f};
    subPlate& panel = r.first();
    // Which end of an X bar meets the region boundary (the -X edge in the region frame).
    const BarEndTreatment back = panel.queryEdgeEndTreatment(Vector3(0, 0, 1), Vector3::NEGATIVE_UNIT_X);
    ASSERT_GT(back.shift, 0.0f);
    if (!panel.rxBars)
        testpanel::group(panel, panel.rxBars);
    if (!panel.rxcBars)
        testpanel::group(panel, panel.rxcBars);
    auto bar = panel.rxBars->addRebar(RebarKind::Plain);
    auto companion = panel.rxcBars->addRebar(RebarKind::Plain);
    bar->setOffset(Vector3(0, 0, 1));
    panel.buildBarLine(bar.get(), false, false, true, companion.get());
    ASSERT_FALSE(bar->shape.lines.empty());
    const auto& vs = bar->shape.lines.front().vertices;
    ASSERT_GE(vs.size(), 3u);
    const float h = s.bentBarHeight;
    // The first vertex is h above the bar; the bend runs down to the bar at slope 1:6.
    EXPECT_NEAR(vs[0].y - vs[1].y, h, 1e-5f);
    EXPECT_NEAR(vs[1].x - vs[0].x, 6 * h, 1e-5f);
    EXPECT_FLOAT_EQ(bar->endPoints[0].extension, 0.0f);
    EXPECT_EQ(bar->barExtensionMark, 1);
    // The companion line starts at the foot of the bend and runs the straight length.
    ASSERT_FALSE(companion->shape.lines.empty());
    const auto& cl = companion->shape.lines.front().vertices;
    ASSERT_EQ(cl.size(), 2u);
    EXPECT_NEAR(cl[0].x, vs[1].x, 1e-5f);
    EXPECT_NEAR(cl[1].x - cl[0].x, s.bentBarStraightLength, 1e-5f);
    EXPECT_NEAR(companion->radius, s.bentBarRadius, 1e-7f);
    EXPECT_FALSE(panel.endExtraLengths[0].empty());
}

TEST(PanelBarLine, ShapelyCrankedPathsKeepClearOfHoles)
{
    // Seeded panels with holes that cut bars and small holes the bars are led around: every
    // fitted path stays inside the outline less the widened cutting rectangles, keeps at least
    // the bar clearance from every small hole (less what the ramp, which meets the widened side
    // right at the hole's corner, cuts off: the clearance times cos of the 1:6 slope), and its
    // ramps run at 1:6. A bar within the half-millimetre tolerance of a widened side passes it.
    std::mt19937 rng(131);
    std::uniform_real_distribution<float> U(0, 1);
    std::ostringstream input;
    input.precision(9);
    int cranked = 0;
    for (int n = 0; n < 40; ++n) {
        const float L = 2.5f + 3.0f * U(rng), W = 1.2f + 1.2f * U(rng);
        auto panel = testpanel::rectangle(L, W);
        const float w = panel->barAxisDepth(false);
        std::vector<std::array<float, 5>> holes;  // x0, z0, x1, z1, cuts
        for (int h = 0; h < 8 && holes.size() < 4; ++h) {
            const bool cuts = h % 2 == 0;
            const float sx = cuts ? 0.4f : 0.12f + 0.1f * U(rng), sz = cuts ? 0.4f : 0.12f + 0.1f * U(rng);
            const float x0 = 0.2f + (L - sx - 0.4f) * U(rng), z0 = 0.3f + (W - sz - 0.6f) * U(rng);
            bool apart = true;
            for (const auto& r : holes)
                apart = apart && (x0 > r[2] + 0.8f || x0 + sx < r[0] - 0.8f);
            if (!apart)
                continue;
            addHole(*panel, x0, z0, x0 + sx, z0 + sz, 1);
            holes.push_back({x0, z0, x0 + sx, z0 + sz, cuts ? 1.0f : 0.0f});
        }
        for (float z = 0.05f; z < W; z += 0.07f) {
            auto bar = fit(*panel, z, false, true);
            for (const auto& line : bar->shape.lines) {
                cranked += line.vertices.size() > 2;
                checkRamps(line, false, "seeded");
                input << L << ' ' << W << ' ' << w << ' ' << holes.size();
                for (const auto& r : holes)
                    input << ' ' << r[0] << ' ' << r[1] << ' ' << r[2] << ' ' << r[3] << ' ' << r[4];
                input << ' ' << line.vertices.size();
                for (const auto& v : line.vertices)
                    input << ' ' << v.x << ' ' << v.z + z;
                input << '\n';
            }
        }
    }
    EXPECT_GT(cranked, 20);
    const std::string script =
        "import sys\n"
        "from shapely.geometry import box, LineString\n"
        "from shapely.ops import unary_union\n"
        "bad = 0\n"
        "for line in sys.stdin.read().splitlines():\n"
        "    v = [float(x) for x in line.split()]\n"
        "    L, W, w, n = v[0], v[1], v[2], int(v[3])\n"
        "    holes = [v[4 + 5 * i: 9 + 5 * i] for i in range(n)]\n"
        "    k = 4 + 5 * n\n"
        "    m = int(v[k])\n"
        "    pts = [(v[k + 1 + 2 * i], v[k + 2 + 2 * i]) for i in range(m)]\n"
        "    path = LineString(pts)\n"
        "    area = box(0, 0, L, W)\n"
        "    cuts = [box(h[0], h[1] - w, h[2], h[3] + w) for h in holes if h[4] > 0]\n"
        "    if cuts: area = area.difference(unary_union(cuts))\n"
        "    if not area.buffer(6e-4).contains(path): bad += 1; print('outside', line)\n"
        "    for h in holes:\n"
        "        if h[4] == 0 and path.distance(box(h[0], h[1], h[2], h[3])) < w * 6 / 37 ** 0.5 - 1e-5:\n"
        "            bad += 1; print('near', path.distance(box(h[0], h[1], h[2], h[3])), line)\n"
        "print('bad', bad)\n";
    std::string out;
    const int rc = testsupport::runProgram({"/usr/bin/python3", "-c", script}, &out, input.str());
    ASSERT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("bad 0\n"), std::string::npos) << out;
}
