// The wall's half turn in place: twice gives the same record, once keeps every bar, item and
// zone where it was in the building, and zones stay ordered intervals.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/ArchiveWriter.h"
#include "geometry/MultiLine.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;
using VORN::Vector3;

namespace {

// Coordinates on a 1/64 grid, so that L - (L - x) gives x back exactly.
std::shared_ptr<Wall_prefab3D> furnishedWall(const VORN::Quaternion& orientation = VORN::Quaternion::IDENTITY)
{
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {4.0f, 2.875f, 0.1875f};
    wall->setPosition({10.0f, 0.0f, 5.0f}, false, false);
    wall->setOrientation(orientation, false);
    wall->addOpening(wall->clampOpening({1.0f, 2.0f, 2.0f, 0.875f, 0}, -1));
    wall->layoutSegments(true);
    wall->spanListA = {{0.0f, 0.375f}, {3.5f, 4.0f}};
    wall->spanListB = {{0.5f, 1.25f}};
    wall->rectList = {Wall_prefab3D::Rect(0.25f, 2.0f, 0.75f, 0.5f)};
    wall->buildIns.push_back(std::make_shared<WallBuildIn_CableBox>(VORN::Vector2(0.625f, 1.5f), 1, "box"));
    wall->tubes.push_back(std::make_shared<WallBuildIn_FreeTube>(VORN::Vector2(0.5f, 1.0f), 1,
                                                                 VORN::Vector2(3.0f, 2.5f), 0, 0.02f));
    RebarBatch* added = wall->prepareBarGroup(wall->barGroupCV);
    auto bar = added->addRebar(RebarKind::Plain);
    MultiLine shape;
    shape.addPoint({0.0f, 0.0f, 0.03125f});
    shape.addPoint({0.5f, 1.0f, 0.03125f});
    bar->setShape(shape);
    bar->setOffset({0.75f, 0.25f, 0.0625f});
    return wall;
}

std::string recordOf(const Wall_prefab3D& wall)
{
    ArchiveWriter out;
    wall.save(out);
    return out.bytes();
}

Vector3 world(const Wall_prefab3D& wall, const Vector3& local)
{
    return wall.getPosition() + wall.getOrientation() * local;
}

void expectSame(const Vector3& a, const Vector3& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

}  // namespace

TEST(WallFlipTest, TwiceGivesTheSameRecord)
{
    // Orientations whose turned lengths are exact (the position sums then round nowhere).
    const VORN::Quaternion orientations[] = {
        VORN::Quaternion::IDENTITY,
        VORN::Quaternion(0, 0, 1, 0),
        VORN::Quaternion(0, 0, -1, 0),
        VORN::Quaternion(-1, 0, 0, 0),
    };
    for (const auto& q : orientations) {
        auto wall = furnishedWall(q);
        const auto before = recordOf(*wall);
        wall->flip();
        EXPECT_NE(recordOf(*wall), before);
        wall->flip();
        EXPECT_EQ(recordOf(*wall), before) << q.w << " " << q.y;
    }
    // Any turn comes back bit for bit; the position within rounding of the sums.
    for (float angle : {0.5f, 2.0f, -1.0f, 3.5f}) {
        auto wall = furnishedWall(VORN::Quaternion(VORN::Radian(angle), Vector3::UNIT_Y));
        const VORN::Quaternion q = wall->getOrientation();
        const Vector3 p = wall->getPosition();
        wall->flip();
        wall->flip();
        const VORN::Quaternion back = wall->getOrientation();
        EXPECT_TRUE(back.w == q.w && back.x == q.x && back.y == q.y && back.z == q.z) << angle;
        expectSame(wall->getPosition(), p, "position");
    }
}

TEST(WallFlipTest, OnceKeepsEverythingWhereItWas)
{
    auto wall = furnishedWall(VORN::Quaternion(VORN::Radian(0.5f), Vector3::UNIT_Y));
    const float L = wall->size.x, T = wall->size.z;
    RebarData* bar = wall->barGroupCV->rebars[0].get();
    const auto barPoint = [&](size_t i) {
        const auto& v = bar->shape.lines[0].vertices[i];
        return world(*wall, bar->offset + Vector3(v.x, v.y, v.z));
    };
    const auto itemPoint = [&](const WallBuildIn_base& item) {
        return world(*wall, {item.position.x, item.position.y, item.onFrontFace ? T / 2 : -T / 2});
    };
    const auto zoneEnds = [&](const Wall_prefab3D::Span& s) {
        return std::pair{world(*wall, {s.first, 0, 0}), world(*wall, {s.second, 0, 0})};
    };
    const Vector3 bar0 = barPoint(0), bar1 = barPoint(1);
    const Vector3 box = itemPoint(*wall->buildIns[0]), tube = itemPoint(*wall->tubes[0]);
    const auto zone = zoneEnds(wall->spanListB[0]);
    const Vector3 rectLeft = world(*wall, {wall->rectList[0].left, 0, 0});
    const Vector3 rectRight = world(*wall, {wall->rectList[0].right, 0, 0});

    wall->flip();
    expectSame(barPoint(0), bar0, "bar start");
    expectSame(barPoint(1), bar1, "bar end");
    expectSame(itemPoint(*wall->buildIns[0]), box, "cable box");
    expectSame(itemPoint(*wall->tubes[0]), tube, "tube start");
    // Zones stay ordered: (0.5, 1.25) becomes (2.75, 3.5), its ends swapped in the building.
    ASSERT_EQ(wall->spanListB.size(), 1u);
    EXPECT_LT(wall->spanListB[0].first, wall->spanListB[0].second);
    EXPECT_FLOAT_EQ(wall->spanListB[0].first, L - 1.25f);
    const auto after = zoneEnds(wall->spanListB[0]);
    expectSame(after.first, zone.second, "zone end");
    expectSame(after.second, zone.first, "zone start");
    EXPECT_LT(wall->spanListA[0].first, wall->spanListA[0].second);
    EXPECT_FLOAT_EQ(wall->spanListA[0].first, 0.0f);
    EXPECT_LT(wall->rectList[0].left, wall->rectList[0].right);
    expectSame(world(*wall, {wall->rectList[0].left, 0, 0}), rectRight, "rectangle left");
    expectSame(world(*wall, {wall->rectList[0].right, 0, 0}), rectLeft, "rectangle right");
    for (const auto& flag : wall->regenFlags)
        EXPECT_EQ(flag, 1);
}

TEST(WallFlipTest, WindowPlateWidthsSwapWhenInRange)
{
    struct Case {
        float left, right, wantLeft, wantRight;
    };
    const Case cases[] = {{0.1f, 0.15f, 0.15f, 0.1f}, {0.1f, 0.3f, 0.1f, 0.1f}};
    for (const Case& c : cases) {
        auto wall = makeObject<Wall_prefab3D>();
        wall->size = {3.0f, 2.9f, 0.2f};
        wall->mainSetting->windowPlateWidth_left = c.left;
        wall->mainSetting->windowPlateWidth_right = c.right;
        wall->mainSetting->haveWindowPlate = {1, 1, 1, 0};
        wall->flip();
        EXPECT_FLOAT_EQ(wall->mainSetting->windowPlateWidth_left, c.wantLeft);
        EXPECT_FLOAT_EQ(wall->mainSetting->windowPlateWidth_right, c.wantRight);
        EXPECT_EQ(wall->mainSetting->haveWindowPlate[2], 0);
        EXPECT_EQ(wall->mainSetting->haveWindowPlate[3], 1);
    }
}

TEST(WallFlipTest, AWallOfSizeZeroIsLeftAlone)
{
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = Vector3::ZERO;
    for (auto& flag : wall->regenFlags)
        flag = 0;
    wall->spanListB = {{0.5f, 1.2f}};
    wall->flip();
    EXPECT_FLOAT_EQ(wall->spanListB[0].first, 0.5f);
    for (const auto& flag : wall->regenFlags)
        EXPECT_EQ(flag, 0);
}
