#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>

#include "../geometry/ShapelyOracle.h"
#include "EdgeHoleCutReference.h"
#include "OutlineStepReference.h"
#include "recognition/SearchResult.h"

namespace zel {
namespace {

using VORN::FastArray;
using VORN::Vector2;
using VORN::Vector3;

FastArray<Vector3> outlineLoop(const std::vector<std::pair<float, float>>& pts)
{
    FastArray<Vector3> out;
    for (const auto& [x, z] : pts)
        out.push_back(Vector3(x, 0, z));
    return out;
}

FastArray<Vector3> outlineRect(float x0, float z0, float x1, float z1)
{
    return outlineLoop({{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}});
}

double areaXZ(const FastArray<Vector3>& o)
{
    double a = 0;
    for (size_t i = 0; i < o.size(); ++i)
        a += double(o[i].x) * o[(i + 1) % o.size()].z - double(o[(i + 1) % o.size()].x) * o[i].z;
    return a / 2;
}

std::string ringText(const FastArray<Vector3>& o)
{
    std::string s;
    for (const Vector3& p : o) {
        test::putNumber(s, p.x);
        test::putNumber(s, p.z);
    }
    return s;
}

TEST(SearchResultOutline, OffsetsAgreeWithShapelyMitredBuffers)
{
    // Shapely: area and vertices of the mitred buffer of each counter-clockwise outline (rows: d,
    // then x z ...). A negative distance shrinks such an outline, a positive one grows it.
    struct Case {
        FastArray<Vector3> outline;
        float d;
    };
    const std::vector<Case> cases = {
        {outlineRect(0, 0, 4, 3), -0.0005f},
        {outlineRect(0, 0, 4, 3), 0.25f},
        {outlineRect(0, 0, 4, 3), -1.0f},
        {outlineLoop({{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}}), -0.2f},  // L shape
        {outlineLoop({{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}}), 0.1f},
        {outlineLoop({{0, 0}, {6, 0}, {6, 4}, {4, 4}, {4, 2}, {2, 2}, {2, 4}, {0, 4}}), -0.3f},  // U shape
        {outlineLoop({{0, 0}, {3, 0}, {4, 2}, {2, 4}, {-1, 2}}), -0.4f},  // convex pentagon
        {outlineLoop({{0, 0}, {3, 0}, {4, 2}, {2, 4}, {-1, 2}}), 0.3f},
    };
    std::string input;
    for (const Case& c : cases) {
        test::putNumber(input, c.d);
        input += ringText(c.outline) + "\n";
    }
    const auto expected = test::runShapely(
        "from shapely.geometry import Polygon\n"
        "for r in rows:\n"
        "    d = r[0]; pts = list(zip(r[1::2], r[2::2]))\n"
        "    g = Polygon(pts).buffer(d, join_style=2)\n"
        "    c = list(g.exterior.coords)[:-1]\n"
        "    print(g.area, ' '.join('%r %r' % p for p in c))\n",
        input);
    ASSERT_EQ(expected.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        SearchResult r(nullptr, 4);
        r.recognisedOutline = cases[i].outline;
        r.setOutlineOffset(cases[i].d);
        ASSERT_GE(r.editedOutline.size(), 3u);
        EXPECT_NEAR(std::fabs(areaXZ(r.editedOutline)), expected[i][0], 1e-4);
        // Every vertex of Shapely's ring is one of ours (float points).
        for (size_t k = 1; k + 1 < expected[i].size(); k += 2) {
            const bool found = std::any_of(r.editedOutline.begin(), r.editedOutline.end(), [&](const Vector3& p) {
                return std::fabs(p.x - expected[i][k]) < 1e-5 && std::fabs(p.z - expected[i][k + 1]) < 1e-5;
            });
            EXPECT_TRUE(found) << expected[i][k] << " " << expected[i][k + 1];
        }
        EXPECT_EQ(r.editedOutline.size(), (expected[i].size() - 1) / 2);
    }
}

TEST(SearchResultOutline, OffsetRunsOnceAndKeepsTheOldValueWhenNothingIsLeft)
{
    SearchResult r(nullptr, 4);
    r.recognisedOutline = outlineRect(0, 0, 1, 1);
    r.setOutlineOffset(-0.1f);
    EXPECT_EQ(r.outlineOffset, -0.1f);
    r.editedOutline.clear();
    r.setOutlineOffset(-0.1f);  // the same distance: nothing is computed
    EXPECT_TRUE(r.editedOutline.empty());
    r.setOutlineOffset(-0.6f);  // the square vanishes
    EXPECT_EQ(r.outlineOffset, -0.1f);
    EXPECT_TRUE(r.editedOutline.empty());

    // A crossing outline takes the same path and never reaches the skeleton.
    SearchResult bow(nullptr, 4);
    bow.recognisedOutline = outlineLoop({{0, 0}, {1, 1}, {1, 0}, {0, 1}});
    bow.setOutlineOffset(-0.1f);
    EXPECT_EQ(bow.outlineOffset, FLT_MAX);
    EXPECT_TRUE(bow.editedOutline.empty());

    // An outline with a coordinate that is no number (a damaged file) is neither offset nor cut.
    auto damaged = std::make_shared<SearchResult>(nullptr, 4);
    damaged->recognisedOutline = outlineRect(0, 0, 4, 3);
    damaged->recognisedOutline[2].x = std::numeric_limits<float>::quiet_NaN();
    auto hole = std::make_shared<SearchResult>(nullptr, 5);
    hole->recognisedOutline = outlineRect(1, 2, 2, 3);
    hole->edgeState = 2;
    damaged->addHole(hole);
    damaged->setOutlineOffset(-0.1f);
    EXPECT_EQ(damaged->outlineOffset, FLT_MAX);
    damaged->cutEdgeHoles();
    EXPECT_TRUE(damaged->editedOutline.empty());
}

struct SlabWithHoles {
    std::shared_ptr<SearchResult> slab = std::make_shared<SearchResult>(nullptr, 4);
    std::shared_ptr<SearchResult> hole(const FastArray<Vector3>& outline)
    {
        auto h = std::make_shared<SearchResult>(nullptr, 5);
        h->recognisedOutline = outline;
        slab->addHole(h);
        return h;
    }
};

TEST(SearchResultOutline, EdgeHolesAreClassifiedReshapedAndCut)
{
    SlabWithHoles s;
    s.slab->recognisedOutline = outlineRect(0, 0, 4, 3);
    auto edge = s.hole(outlineRect(1, 2, 2, 3));           // two corners on the top edge
    auto corner = s.hole(outlineRect(3.5f, 2.5f, 4, 3));   // covers the slab's corner
    auto touching = s.hole(outlineRect(0.2f, 0, 1, 0.2f));  // two corners on the bottom edge
    auto inside = s.hole(outlineRect(2.5f, 0.5f, 3, 1));
    auto oneCorner = s.hole(outlineLoop({{0.5f, 1.5f}, {1.0f, 1.0f}, {1.5f, 1.5f}, {1.0f, 2.0f}}));
    oneCorner->recognisedOutline[0] = Vector3(0.0f, 0, 1.5f);  // one corner on the left edge
    const float x = 0.05f;
    s.slab->extendEdgeHoles(x);
    EXPECT_EQ(edge->edgeState, 2);
    EXPECT_EQ(corner->edgeState, 2);
    EXPECT_EQ(touching->edgeState, 2);
    EXPECT_EQ(inside->edgeState, 0);
    EXPECT_EQ(oneCorner->edgeState, 1);
    EXPECT_TRUE(oneCorner->editedOutline.empty());
    EXPECT_NEAR(areaXZ(edge->editedOutline), 1.0 * (1.0 + x), 1e-5);  // reaches x past the edge
    EXPECT_NEAR(areaXZ(corner->editedOutline), (0.5 + x) * (0.5 + x), 1e-5);

    s.slab->cutEdgeHoles();
    // The slab minus the three edge holes, as Shapely and Boost.Geometry's difference see it.
    std::string input = ringText(s.slab->recognisedOutline) + "\n";
    for (const auto& h : {edge, corner, touching})
        input += ringText(h->outline()) + "\n";
    const auto expected = test::runShapely(
        "g = Polygon(list(zip(rows[0][0::2], rows[0][1::2])))\n"
        "for r in rows[1:]:\n"
        "    g = g.difference(Polygon(list(zip(r[0::2], r[1::2]))))\n"
        "print(g.area, len(g.exterior.coords) - 1)\n",
        input);
    ASSERT_EQ(expected.size(), 1u);
    EXPECT_NEAR(std::fabs(areaXZ(s.slab->editedOutline)), expected[0][0], 1e-4);
    EXPECT_NEAR(std::fabs(areaXZ(s.slab->editedOutline)), 12.0 - 1.0 - 0.25 - 0.8 * 0.2, 1e-4);
    EXPECT_EQ(double(s.slab->editedOutline.size()), expected[0][1]);
    // Points of the notch: inside the hole no longer lies in the slab.
    EXPECT_FALSE(s.slab->containsPoint(Vector2(1.5f, 2.5f)));
    EXPECT_TRUE(s.slab->containsPoint(Vector2(1.5f, 1.5f)));
}

TEST(SearchResultOutline, AHoleWithoutInsideCornersIsSkippedAndTheNextIsStillReshaped)
{
    SlabWithHoles s;
    s.slab->recognisedOutline = outlineRect(0, 0, 4, 3);
    auto across = s.hole(outlineRect(-1, 1, 5, 1.5f));  // every corner outside: no run of inside corners
    auto edge = s.hole(outlineRect(1, 2, 2, 3));
    s.slab->extendEdgeHoles(0.05f);
    EXPECT_EQ(across->edgeState, 2);
    EXPECT_TRUE(across->editedOutline.empty());
    EXPECT_EQ(edge->edgeState, 2);
    EXPECT_FALSE(edge->editedOutline.empty());  // later holes are reshaped all the same
}

TEST(SearchResultOutline, WallPointsInsideItsHolesAreOutside)
{
    auto wall = std::make_shared<SearchResult>(nullptr, 2);
    wall->recognisedOutline = outlineRect(0, 0, 6, 0.2f);
    auto opening = std::make_shared<SearchResult>(nullptr, 5);
    opening->recognisedOutline = outlineRect(1, 0.05f, 2, 0.15f);
    wall->addHole(opening);
    SlabWithHoles s;
    s.slab->recognisedOutline = wall->recognisedOutline;
    s.slab->addHole(opening);
    s.slab->extendEdgeHoles(0.01f);
    EXPECT_EQ(opening->edgeState, 0);
    EXPECT_FALSE(wall->containsPoint(Vector2(1.5f, 0.1f)));
    EXPECT_TRUE(wall->containsPoint(Vector2(3, 0.1f)));
    EXPECT_TRUE(s.slab->containsPoint(Vector2(1.5f, 0.1f)));  // other kinds ignore holes
}

TEST(SearchResultOutline, ResetUsesTheProjectDefaultWithoutAFloor)
{
    SlabWithHoles s;
    s.slab->recognisedOutline = outlineRect(0, 0, 4, 3);
    auto edge = s.hole(outlineRect(1, 2, 2, 3));
    s.slab->resetOutline();
    EXPECT_FLOAT_EQ(s.slab->holeExtension, 0.01f + 0.00001f);
    EXPECT_NEAR(areaXZ(edge->editedOutline), 1.0 * (1.0 + 0.01001), 1e-5);
    EXPECT_NEAR(std::fabs(areaXZ(s.slab->editedOutline)), 11.0, 1e-4);
    EXPECT_EQ(s.slab->outlineOffset, FLT_MAX);
}

TEST(SearchResultOutline, AxisOfABeamOutline)
{
    SearchResult beam(nullptr, 3);
    beam.recognisedOutline = outlineRect(0, 0, 6, 0.3f);
    const auto axis = beam.outlineAxis();
    EXPECT_NEAR(axis.width, 0.3f, 1e-6);
    EXPECT_NEAR(std::fabs(axis.end.x - axis.start.x), 6.0f, 1e-5);
    EXPECT_NEAR(axis.end.z, 0.15f, 1e-6);
    EXPECT_NEAR(axis.start.z, 0.15f, 1e-6);
    SearchResult empty(nullptr, 3);
    EXPECT_EQ(empty.outlineAxis().width, 0.0f);
}

TEST(SearchResultOutline, EdgeHoleCutsEqualTheFormerCutOnRandomSlabs)
{
    // Slabs with no hole, inner holes only, edge holes (reshaped or as placed), hidden, dropped,
    // degenerate and not-a-number holes, edited outlines and outlines too short to cut.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> at(-1, 5), size(0.1f, 3);
    std::uniform_int_distribution<int> pick(0, 99);
    std::vector<std::shared_ptr<SearchResult>> dropped;
    for (int n = 0; n < 400; ++n) {
        SCOPED_TRACE(n);
        // The same slab twice: one cut by the library, one by the former form.
        std::shared_ptr<SearchResult> slabs[2];
        std::vector<std::shared_ptr<SearchResult>> kept;
        const uint32_t seed = uint32_t(random());
        for (auto& slab : slabs) {
            std::mt19937 r(seed);
            slab = std::make_shared<SearchResult>(nullptr, 4);
            slab->recognisedOutline = outlineRect(0, 0, 4 + size(r), 3 + size(r));
            if (pick(r) < 20)
                slab->editedOutline = outlineRect(0.1f, 0.1f, 3, 2.5f);
            if (pick(r) < 5)
                slab->recognisedOutline.resize(size_t(pick(r) % 3));
            for (int h = pick(r) % 5; h > 0; --h) {
                auto hole = std::make_shared<SearchResult>(nullptr, 5);
                const float x = at(r), z = at(r);
                hole->recognisedOutline = outlineRect(x, z, x + size(r), z + size(r));
                hole->edgeState = pick(r) % 3;
                hole->hidden = pick(r) < 10;
                if (pick(r) < 5)
                    hole->recognisedOutline.resize(2);
                if (pick(r) < 5)
                    hole->recognisedOutline[0].x = std::numeric_limits<float>::quiet_NaN();
                slab->addHole(hole);
                (pick(r) < 10 ? dropped : kept).push_back(hole);
            }
            dropped.clear();  // a link whose hole is gone
            slab->modelShapeDirty = false;
        }
        slabs[0]->cutEdgeHoles();
        edge_hole_reference::cutEdgeHoles(*slabs[1]);
        const auto& got = slabs[0]->editedOutline;
        const auto& want = slabs[1]->editedOutline;
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(got[i].x == want[i].x && got[i].y == want[i].y && got[i].z == want[i].z) << i;
        EXPECT_EQ(slabs[0]->modelShapeDirty, slabs[1]->modelShapeDirty);
    }
}

// The corners of holes classed by a rectangle slab's box where it answers give every hole the
// state and the reshaped outline the full point test gives it, and the same kept classes: on
// slabs along the axes (exact, rounded out of true, turned the other way, small, far from the
// origin where the box gives no answer) with corners at about the test's tolerance from a side.
TEST(SearchResultOutline, EdgeHoleCornersClassedByTheBoxAsByThePointTest)
{
    std::mt19937 random(66);
    std::uniform_real_distribution<float> unit(0, 1);
    std::uniform_int_distribution<int> pick(0, 99);
    const float offsets[] = {0.0f, 0.0005f, 0.001f, 0.00104f, 0.0011f, 0.0012f, 0.002f, 0.05f, 0.4f};
    const float origins[] = {0.0f, -20.0f, 120.0f, 250.0f, 300.0f};
    size_t onSide = 0, inside = 0, edgeHoles = 0;
    for (int n = 0; n < 600; ++n) {
        SCOPED_TRACE(n);
        const uint32_t seed = uint32_t(random());
        std::shared_ptr<SearchResult> slabs[2];
        std::vector<std::shared_ptr<SearchResult>> holes[2];
        std::vector<int8_t> stores[2];
        for (int form = 0; form < 2; ++form) {
            std::mt19937 r(seed);
            std::uniform_real_distribution<float> u(0, 1);
            auto& slab = slabs[form];
            slab = std::make_shared<SearchResult>(nullptr, 4);
            const float scale = pick(r) < 20 ? 0.05f : 1.0f;
            const float x0 = origins[size_t(pick(r)) % 5] + u(r), z0 = origins[size_t(pick(r)) % 5] + u(r);
            const float x1 = x0 + scale * (2 + 4 * u(r)), z1 = z0 + scale * (2 + 3 * u(r));
            slab->recognisedOutline = outlineRect(x0, z0, x1, z1);
            if (pick(r) < 30)  // rounded out of true
                slab->recognisedOutline[2].x += 1e-4f * scale * (u(r) - 0.5f);
            if (pick(r) < 30)
                std::reverse(slab->recognisedOutline.begin(), slab->recognisedOutline.end());
            for (int h = 1 + pick(r) % 4; h > 0; --h) {
                auto hole = std::make_shared<SearchResult>(nullptr, 5);
                const float w = scale * (0.1f + u(r)), d = scale * (0.1f + u(r));
                float hx = x0 + (x1 - x0 - w) * u(r), hz = z0 + (z1 - z0 - d) * u(r);
                // Against a side, at about the tolerance inside or outside it.
                const float off = offsets[size_t(pick(r)) % 9] * (pick(r) < 50 ? 1.0f : -1.0f);
                switch (pick(r) % 5) {
                case 0: hx = x0 + off; break;
                case 1: hx = x1 - w - off; break;
                case 2: hz = z0 + off; break;
                case 3: hz = z1 - d - off; break;
                default: break;
                }
                hole->recognisedOutline = outlineRect(hx, hz, hx + w, hz + d);
                slab->addHole(hole);
                holes[form].push_back(hole);
            }
            SearchResult::HoleCornerClasses kept{&stores[form], 0, false};
            if (form == 1) {
                const SearchResult::PlainCornerTests plain;
                slab->extendEdgeHoles(0.05f, &kept);
            } else {
                slab->extendEdgeHoles(0.05f, &kept);
            }
        }
        ASSERT_EQ(stores[0], stores[1]);
        for (int8_t c : stores[1]) {
            onSide += c == 0;
            inside += c == 1;
        }
        for (size_t h = 0; h < holes[0].size(); ++h) {
            const SearchResult& a = *holes[0][h];
            const SearchResult& b = *holes[1][h];
            EXPECT_EQ(a.edgeState, b.edgeState) << h;
            edgeHoles += b.edgeState == 2;
            ASSERT_EQ(a.editedOutline.size(), b.editedOutline.size()) << h;
            for (size_t i = 0; i < a.editedOutline.size(); ++i)
                EXPECT_TRUE(a.editedOutline[i].x == b.editedOutline[i].x && a.editedOutline[i].z == b.editedOutline[i].z)
                    << h << " " << i;
        }
    }
    // Corners on a side, inside it and edge holes all come up often.
    EXPECT_GT(onSide, 150u);
    EXPECT_GT(inside, 2000u);
    EXPECT_GT(edgeHoles, 150u);
}


// A random slab with its holes, the same for the same seed: rectangles along the axes, convex
// outlines of many corners, outlines with a reflex corner (the skeleton's offset), outlines of
// two points, with a repeated point or a coordinate that is not a number, either way round;
// holes inside, across a side or a corner, outside, hidden, of no points or of many corners.
struct RandomSlab {
    std::shared_ptr<SearchResult> slab;
    std::vector<std::shared_ptr<SearchResult>> holes;
};

RandomSlab randomSlab(uint32_t seed)
{
    std::mt19937 r(seed);
    std::uniform_real_distribution<float> u(0, 1);
    std::uniform_int_distribution<int> pick(0, 99);
    RandomSlab out;
    out.slab = std::make_shared<SearchResult>(nullptr, 4);
    const float x0 = 10 * u(r), z0 = 10 * u(r), w = 1 + 5 * u(r), d = 1 + 4 * u(r);
    FastArray<Vector3>& outline = out.slab->recognisedOutline;
    switch (pick(r) % 6) {
    case 0:
    case 1: outline = outlineRect(x0, z0, x0 + w, z0 + d); break;
    case 2: {  // convex, 5 to 24 corners
        const int n = 5 + pick(r) % 20;
        for (int i = 0; i < n; ++i) {
            const float a = 6.2831853f * float(i) / float(n);
            outline.push_back(Vector3(x0 + w * std::cos(a), 0, z0 + d * std::sin(a)));
        }
        break;
    }
    case 3:  // an L: one reflex corner
        outline = outlineLoop({{x0, z0}, {x0 + w, z0}, {x0 + w, z0 + d / 2}, {x0 + w / 2, z0 + d / 2},
                               {x0 + w / 2, z0 + d}, {x0, z0 + d}});
        break;
    case 4:  // a rectangle with a repeated corner
        outline = outlineLoop({{x0, z0}, {x0 + w, z0}, {x0 + w, z0}, {x0 + w, z0 + d}, {x0, z0 + d}});
        break;
    default:
        outline = outlineRect(x0, z0, x0 + w, z0 + d);
        if (pick(r) < 50)
            outline.resize(size_t(pick(r) % 3));
        else
            outline[size_t(pick(r) % 4)].z = std::numeric_limits<float>::quiet_NaN();
        break;
    }
    if (pick(r) < 40)
        std::reverse(outline.begin(), outline.end());
    for (int h = pick(r) % 6; h > 0; --h) {
        auto hole = std::make_shared<SearchResult>(nullptr, 5);
        const float hw = 0.1f + u(r) * w / 2, hd = 0.1f + u(r) * d / 2;
        // Inside, or around a side or a corner of the slab's box.
        float hx = x0 + (w - hw) * u(r), hz = z0 + (d - hd) * u(r);
        switch (pick(r) % 4) {
        case 0: hx = x0 - hw / 2; break;
        case 1: hz = z0 + d - hd / 2; break;
        case 2: hx = x0 + w - hw / 2, hz = z0 - hd / 2; break;
        default: break;
        }
        if (pick(r) < 10) {  // many corners
            const int n = 17 + pick(r) % 20;
            for (int i = 0; i < n; ++i) {
                const float a = 6.2831853f * float(i) / float(n);
                hole->recognisedOutline.push_back(Vector3(hx + hw * std::cos(a), 0, hz + hd * std::sin(a)));
            }
        } else {
            hole->recognisedOutline = outlineRect(hx, hz, hx + hw, hz + hd);
        }
        if (pick(r) < 5)
            hole->recognisedOutline.clear();
        if (pick(r) < 5)
            hole->recognisedOutline = outlineRect(x0 + w + 1, z0, x0 + w + 2, z0 + 1);  // outside
        hole->hidden = pick(r) < 8;
        out.slab->addHole(hole);
        out.holes.push_back(hole);
    }
    return out;
}

bool sameOutline(const FastArray<Vector3>& a, const FastArray<Vector3>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(Vector3)) != 0)
            return false;
    return true;
}

void expectSameSlab(const RandomSlab& got, const RandomSlab& want)
{
    const SearchResult& a = *got.slab;
    const SearchResult& b = *want.slab;
    EXPECT_TRUE(sameOutline(a.editedOutline, b.editedOutline));
    EXPECT_TRUE(std::memcmp(&a.outlineOffset, &b.outlineOffset, sizeof(float)) == 0);
    EXPECT_TRUE(std::memcmp(&a.holeExtension, &b.holeExtension, sizeof(float)) == 0);
    EXPECT_EQ(a.modelShapeDirty, b.modelShapeDirty);
    ASSERT_EQ(got.holes.size(), want.holes.size());
    for (size_t h = 0; h < got.holes.size(); ++h) {
        EXPECT_EQ(got.holes[h]->edgeState, want.holes[h]->edgeState) << h;
        EXPECT_TRUE(sameOutline(got.holes[h]->editedOutline, want.holes[h]->editedOutline)) << h;
        EXPECT_EQ(got.holes[h]->modelShapeDirty, want.holes[h]->modelShapeDirty) << h;
    }
}

// The offset and reset steps and the edge-hole reshaping give what their former forms give, on
// runs of random slabs as the pass after loading takes them (each step of a slab reading back
// the corner classes its first step took into a store the slabs share) and on single steps:
// offsets of other distances, the same distance again, steps without a store, the full point
// test for every corner.
TEST(SearchResultOutline, OutlineStepsEqualTheFormerSteps)
{
    std::mt19937 random(4242);
    std::uniform_int_distribution<int> pick(0, 99);
    const float distances[] = {-0.0005f, 0.0005f, -0.05f, 0.2f, -0.3f, 0.0f};
    size_t edgeHoles = 0, offsets = 0;
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE(round);
        const bool plain = round % 5 == 4;
        std::optional<SearchResult::PlainCornerTests> plainCorners;
        if (plain)
            plainCorners.emplace();
        std::vector<RandomSlab> slabs[2];
        std::vector<int8_t> stores[2];
        const int count = 1 + pick(random) % 8;
        for (int k = 0; k < count; ++k) {
            const uint32_t seed = uint32_t(random());
            for (auto& form : slabs)
                form.push_back(randomSlab(seed));
        }
        std::vector<SearchResult::HoleCornerClasses> kept[2];
        for (int form = 0; form < 2; ++form)
            kept[form].assign(size_t(count), {&stores[form], 0, false});
        if (round % 2 == 0) {
            // As after loading: every slab offset, then every slab reset.
            for (int k = 0; k < count; ++k) {
                slabs[0][k].slab->setOutlineOffset(-0.0005f, &kept[0][k]);
                outline_step_reference::setOutlineOffset(*slabs[1][k].slab, -0.0005f, &kept[1][k]);
                expectSameSlab(slabs[0][k], slabs[1][k]);
                offsets += !slabs[1][k].slab->editedOutline.empty();
            }
            ASSERT_EQ(stores[0], stores[1]);
            for (int k = 0; k < count; ++k) {
                slabs[0][k].slab->resetOutline(&kept[0][k]);
                outline_step_reference::resetOutline(*slabs[1][k].slab, &kept[1][k]);
                expectSameSlab(slabs[0][k], slabs[1][k]);
                for (const auto& hole : slabs[1][k].holes)
                    edgeHoles += hole->edgeState == 2;
            }
            continue;
        }
        // Single steps in any order, with or without a store.
        for (int step = 0; step < 12; ++step) {
            const size_t k = size_t(pick(random) % count);
            const bool withStore = pick(random) < 50;
            SearchResult::HoleCornerClasses* a = withStore ? &kept[0][k] : nullptr;
            SearchResult::HoleCornerClasses* b = withStore ? &kept[1][k] : nullptr;
            const float d = distances[size_t(pick(random)) % std::size(distances)];
            switch (pick(random) % 3) {
            case 0:
                slabs[0][k].slab->setOutlineOffset(d, a);
                outline_step_reference::setOutlineOffset(*slabs[1][k].slab, d, b);
                break;
            case 1:
                slabs[0][k].slab->resetOutline(a);
                outline_step_reference::resetOutline(*slabs[1][k].slab, b);
                break;
            default:
                slabs[0][k].slab->extendEdgeHoles(d + 0.01f, a);
                outline_step_reference::extendEdgeHoles(*slabs[1][k].slab, d + 0.01f, b);
                break;
            }
            expectSameSlab(slabs[0][k], slabs[1][k]);
            ASSERT_EQ(stores[0], stores[1]);
        }
    }
    // The runs reshape and cut edge holes and offset most outlines.
    EXPECT_GT(edgeHoles, 100u);
    EXPECT_GT(offsets, 200u);
}

}  // namespace
}  // namespace zel
