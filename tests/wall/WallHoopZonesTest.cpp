// Hoop densified zones laid from bars put into the parts' groups by hand, and the tie clean-up,
// whose grid of cells must remove exactly the ties the pairwise test removes.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "geometry/MultiLine.h"
#include "model/Shape3D.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"
#include "wall/WallHoopZones.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;

namespace {

std::shared_ptr<Wall_prefab3D> wallWithOneBody(float length)
{
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {length, 2.9f, 0.2f};
    wall->layoutSegments(true);
    for (auto& flag : wall->regenFlags)
        flag = 0;
    return wall;
}

subwall_flat* firstBody(const Wall_prefab3D& wall)
{
    const auto parts = wall.subWallsOfKind(subwall_base::kFlat);
    return parts.empty() ? nullptr : dynamic_cast<subwall_flat*>(parts.front());
}

RebarData* addBar(RebarBatch& group, std::initializer_list<VORN::Vector3> points, float radius,
                  const VORN::Vector3& offset = VORN::Vector3::ZERO)
{
    auto bar = group.addRebar(RebarKind::Plain);
    MultiLine shape;
    for (const auto& p : points)
        shape.addPoint(p);
    bar->setShape(shape);
    bar->setRadius(radius);
    bar->assignOffset(offset);
    return bar.get();
}

// Vertical bars at part-local x on both faces, horizontal bars at the heights along the part.
void fillBody(subwall_flat& body, const std::vector<float>& xs, const std::vector<float>& ys)
{
    RebarBatch* ve = body.ensureRebarBatch(body.ve, 0, true);
    RebarBatch* ho = body.ensureRebarBatch(body.ho, 3, true);
    for (float x : xs)
        for (float z : {-0.07f, 0.07f})
            addBar(*ve, {{x, 0, z}, {x, 2.5f, z}}, 0.006f);
    for (float y : ys)
        for (float z : {-0.06f, 0.06f})
            addBar(*ho, {{0.05f, y, z}, {body.size.x - 0.05f, y, z}}, 0.005f);
}

std::vector<RebarData*> liveHoops(const Wall_prefab3D& wall)
{
    std::vector<RebarData*> out;
    if (wall.barGroupE)
        for (const auto& bar : wall.barGroupE->rebars)
            if (bar && !bar->removed && bar->kindFlag == RebarKind::Hoop)
                out.push_back(bar.get());
    return out;
}

}  // namespace

TEST(WallHoopZonesTest, HoopsAtEveryLevelOfEachZone)
{
    auto wall = wallWithOneBody(4.0f);
    subwall_flat* body = firstBody(*wall);
    ASSERT_TRUE(body);
    const VORN::Vector3 p = body->getPosition();
    fillBody(*body, {0.2f, 0.4f, 0.6f, 2.2f, 2.4f}, {0.3f, 0.5f, 0.7f, 0.9f, 1.1f, 1.3f, 1.5f, 1.7f});
    // Zone one: x over the first three verticals, five levels (0.3 .. 1.1); zone two: the last
    // two verticals, three levels (1.3 .. 1.7).
    const float b = p.y;
    wall->rectList = {Wall_prefab3D::Rect(p.x + 0.1f, b + 1.15f, p.x + 0.7f, b + 0.25f),
                      Wall_prefab3D::Rect(p.x + 2.1f, b + 1.75f, p.x + 2.5f, b + 1.25f)};
    wall->regenFlags[13] = 1;
    wall->generateHoopZones();
    const auto hoops = liveHoops(*wall);
    ASSERT_EQ(hoops.size(), 8u);
    // First zone's hoops first, each 2 radii below its level.
    EXPECT_NEAR(hoops[0]->offset.y, b + 0.3f - 2 * 0.005f, 1e-5f);
    EXPECT_NEAR(hoops[4]->offset.y, b + 1.1f - 2 * 0.005f, 1e-5f);
    EXPECT_NEAR(hoops[5]->offset.y, b + 1.3f - 2 * 0.005f, 1e-5f);
    // Round the outer verticals: x from 0.2 - r to 0.6 + r, z from -0.07 - r to 0.07 + r.
    auto* hoop = static_cast<RebarData_Hooping*>(hoops[0]);
    EXPECT_NEAR(hoop->offset.x, p.x + 0.4f, 1e-5f);
    EXPECT_NEAR(hoop->offset.z, 0.0f, 1e-6f);
    EXPECT_NEAR(hoop->hoopHeight, 0.412f + 0.01f, 1e-5f);
    EXPECT_NEAR(hoop->hoopWidth, 0.152f + 0.01f, 1e-5f);
    EXPECT_EQ(hoop->hoopType, 4);
    EXPECT_FLOAT_EQ(hoop->bendRadius, 0.006f);
    // The built hoop spans the zone along the wall and the verticals across it.
    float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
    for (const auto& line : hoop->shape.lines)
        for (const auto& v : line.vertices)
            x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), z0 = std::min(z0, v.z), z1 = std::max(z1, v.z);
    ASSERT_LT(x0, x1);
    EXPECT_GT(x1 - x0, z1 - z0);
    EXPECT_NEAR(x1 - x0, hoop->hoopHeight, 0.05f);
    // Outlines drawn on the front face.
    ASSERT_TRUE(wall->shapeC && wall->shapeC->outline);
    EXPECT_EQ(wall->shapeC->outline->lines.size(), 2u);

    // Removing the zones removes every hoop and every outline.
    wall->rectList.clear();
    wall->regenFlags[13] = 1;
    wall->generateHoopZones();
    EXPECT_TRUE(liveHoops(*wall).empty());
    EXPECT_TRUE(wall->shapeC->outline->lines.empty());
}

TEST(WallHoopZonesTest, ZonesWithTooFewBarsGetNoHoops)
{
    auto wall = wallWithOneBody(4.0f);
    subwall_flat* body = firstBody(*wall);
    ASSERT_TRUE(body);
    const VORN::Vector3 p = body->getPosition();
    fillBody(*body, {0.2f, 0.4f, 1.5f}, {0.3f, 0.5f, 2.0f});
    wall->rectList = {
        // One vertical only.
        Wall_prefab3D::Rect(p.x + 1.4f, p.y + 0.6f, p.x + 1.6f, p.y + 0.2f),
        // One level only.
        Wall_prefab3D::Rect(p.x + 0.1f, p.y + 2.1f, p.x + 0.5f, p.y + 1.9f),
    };
    wall->regenFlags[13] = 1;
    wall->generateHoopZones();
    EXPECT_TRUE(liveHoops(*wall).empty());
    EXPECT_EQ(wall->shapeC->outline->lines.size(), 2u);
}

TEST(WallHoopZonesTest, TiesNearACrossingAreRemoved)
{
    auto wall = wallWithOneBody(4.0f);
    subwall_flat* body = firstBody(*wall);
    ASSERT_TRUE(body);
    RebarBatch* ho = body->ensureRebarBatch(body->ho, 3, true);
    RebarBatch* sh = body->ensureRebarBatch(body->sh, 6, true);
    // A hooked horizontal bar whose end crosses the thickness at part-local (1.0, 1.0).
    addBar(*ho, {{0.1f, 1.0f, -0.06f}, {1.0f, 1.0f, -0.06f}, {1.0f, 1.0f, 0.06f}}, 0.005f);
    struct Case {
        float dx;
        bool removed;
    };
    // Reach 0.003 + 0.05 = 0.053.
    const Case cases[] = {{0.03f, true}, {0.052f, true}, {0.054f, false}, {0.2f, false}};
    std::vector<RebarData*> ties;
    for (const Case& c : cases)
        ties.push_back(addBar(*sh, {{0, 0, -0.07f}, {0, 0, 0.07f}}, 0.003f, {1.0f + c.dx, 1.0f, 0}));
    wall->regenFlags[14] = 1;
    wall->removeClashingTies();
    for (size_t i = 0; i < ties.size(); ++i)
        EXPECT_EQ(ties[i]->removed, cases[i].removed) << cases[i].dx;
}

TEST(WallHoopZonesTest, GridRemovesExactlyWhatThePairwiseTestRemoves)
{
    std::mt19937 random(35);
    std::uniform_real_distribution<float> x(0.0f, 6.0f), y(0.0f, 2.9f), r(0.003f, 0.008f);
    std::vector<std::shared_ptr<RebarData>> bars;
    std::vector<TieCandidate> ties;
    for (int i = 0; i < 300; ++i) {
        bars.push_back(std::make_shared<RebarData>());
        bars.back()->assignRadius(r(random));
        ties.push_back({x(random), y(random), bars.back().get()});
    }
    // Ties on a cell border and at exact reach, and a tie with a radius from a damaged file.
    bars.push_back(std::make_shared<RebarData>());
    bars.back()->assignRadius(0.005f);
    ties.push_back({0.055f, 0.055f, bars.back().get()});
    bars.push_back(std::make_shared<RebarData>());
    bars.back()->assignRadius(std::numeric_limits<float>::infinity());
    ties.push_back({3.0f, 1.0f, bars.back().get()});
    std::vector<VORN::Vector2> points;
    for (int i = 0; i < 3000; ++i)
        points.emplace_back(x(random), y(random));
    points.emplace_back(0.0f, 0.0f);
    points.emplace_back(std::nanf(""), 1.0f);
    const std::vector<bool> grid = tiesToRemove(ties, points);
    const std::vector<bool> pairwise = tiesToRemovePairwise(ties, points);
    EXPECT_EQ(grid, pairwise);
    EXPECT_TRUE(grid.back());
}

// The same on other layouts: ties beyond the points, far-apart clusters (the grid then takes larger
// cells), points at exactly a tie's reach along an axis, and ties without a position.
TEST(WallHoopZonesTest, GridMatchesThePairwiseTestOnOtherLayouts)
{
    struct Layout {
        const char* name;
        float span;     // points and ties lie in [0, span] x [0, span / 2]
        float tieBeyond;  // ties reach this far outside the points' box
        int ties, points;
    };
    const Layout layouts[] = {
        {"ties beyond the points", 6.0f, 1.0f, 200, 2000},
        {"sparse, far apart", 20000.0f, 0.0f, 50, 400},
        {"dense", 1.0f, 0.1f, 300, 3000},
        {"one tie", 3.0f, 0.0f, 1, 500},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> px(0.0f, l.span), py(0.0f, l.span / 2);
        std::uniform_real_distribution<float> tx(-l.tieBeyond, l.span + l.tieBeyond),
            ty(-l.tieBeyond, l.span / 2 + l.tieBeyond), r(0.003f, 0.008f);
        std::vector<std::shared_ptr<RebarData>> bars;
        std::vector<TieCandidate> ties;
        for (int i = 0; i < l.ties; ++i) {
            bars.push_back(std::make_shared<RebarData>());
            bars.back()->assignRadius(r(random));
            ties.push_back({tx(random), ty(random), bars.back().get()});
        }
        std::vector<VORN::Vector2> points;
        for (int i = 0; i < l.points; ++i)
            points.emplace_back(px(random), py(random));
        // points at exactly the reach of the first tie, and just inside it, along both axes
        const float reach = ties[0].bar->radius + 0.05f;
        points.emplace_back(ties[0].x + reach, ties[0].y);
        points.emplace_back(ties[0].x, ties[0].y - std::nextafter(reach, 0.0f));
        bars.push_back(std::make_shared<RebarData>());
        bars.back()->assignRadius(0.004f);
        ties.push_back({std::nanf(""), 1.0f, bars.back().get()});
        const std::vector<bool> grid = tiesToRemove(ties, points);
        EXPECT_EQ(grid, tiesToRemovePairwise(ties, points));
        EXPECT_TRUE(grid[0]);
        EXPECT_FALSE(grid.back());
    }
}
