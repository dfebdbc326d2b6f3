// The wall's half turn in place: twice gives the same record, once keeps every bar, item and
// zone where it was in the building, and zones stay ordered intervals.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/MultiLine.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"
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

Vector3 flipWorldPoint(const Wall_prefab3D& wall, const Vector3& local)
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
        return flipWorldPoint(*wall, bar->offset + Vector3(v.x, v.y, v.z));
    };
    const auto itemPoint = [&](const WallBuildIn_base& item) {
        return flipWorldPoint(*wall, {item.position.x, item.position.y, item.onFrontFace ? T / 2 : -T / 2});
    };
    const auto zoneEnds = [&](const Wall_prefab3D::Span& s) {
        return std::pair{flipWorldPoint(*wall, {s.first, 0, 0}), flipWorldPoint(*wall, {s.second, 0, 0})};
    };
    const Vector3 bar0 = barPoint(0), bar1 = barPoint(1);
    const Vector3 box = itemPoint(*wall->buildIns[0]), tube = itemPoint(*wall->tubes[0]);
    const auto zone = zoneEnds(wall->spanListB[0]);
    const Vector3 rectLeft = flipWorldPoint(*wall, {wall->rectList[0].left, 0, 0});
    const Vector3 rectRight = flipWorldPoint(*wall, {wall->rectList[0].right, 0, 0});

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
    expectSame(flipWorldPoint(*wall, {wall->rectList[0].left, 0, 0}), rectRight, "rectangle left");
    expectSame(flipWorldPoint(*wall, {wall->rectList[0].right, 0, 0}), rectLeft, "rectangle right");
    for (const auto& flag : wall->regenFlags)
        EXPECT_EQ(flag, 1);
}

TEST(WallFlipTest, OnceKeepsEveryGroupItemAndOutlineWhereItWas)
{
    auto wall = furnishedWall(VORN::Quaternion(VORN::Radian(2.0f), Vector3::UNIT_Y));
    const float T = wall->size.z;
    // A bar with an offset and a three-point shape in each added and zone group, a wire among them.
    for (RebarBatch** slot : {&wall->barGroupCH, &wall->barGroupCS, &wall->barGroupE, &wall->barGroupF}) {
        RebarBatch* group = wall->prepareBarGroup(*slot);
        auto bar = group->addRebar(RebarKind::Plain);
        MultiLine shape;
        shape.addPoint({0.25f, 0.125f, -0.03125f});
        shape.addPoint({1.5f, 0.5f, 0.0625f});
        shape.addPoint({1.5f, 2.0f, 0.0625f});
        bar->setShape(shape);
        bar->setOffset({1.125f, 0.375f, -0.0625f});
    }
    auto wire = std::dynamic_pointer_cast<ShroudingWireRebarData>(wall->barGroupCS->addRebar(RebarKind::ShroudingWire));
    wire->setWireParams({2.5f, 1.25f, -0.0625f}, {2.5f, 1.25f, 0.0625f}, 0.006f, 0.006f, 0, 0, 0, false, 0);
    wire->buildWireShape();
    auto limiter = makeWallBuildInPositionLimter();
    limiter->position = {3.25f, 0.5f};
    wall->derivedRecords.push_back(limiter);
    SingleLine outline;
    for (const auto& [x, y] : {std::pair{2.25f, 2.0f}, {2.75f, 2.0f}, {2.75f, 2.5f}, {2.25f, 2.5f}})
        outline.addPoint({x, y, 0.0f});
    outline.closed = true;
    wall->openingOutlines.push_back(outline);

    const auto barPoints = [&] {
        std::vector<Vector3> out;
        for (RebarBatch* group :
             {wall->barGroupCV, wall->barGroupCH, wall->barGroupCS, wall->barGroupE, wall->barGroupF})
            for (const auto& bar : group->copyRebarList(true))
                for (const auto& line : bar->shape.lines)
                    for (const auto& v : line.vertices)
                        out.push_back(flipWorldPoint(*wall, bar->offset + Vector3(v.x, v.y, v.z)));
        return out;
    };
    const auto facePoint = [&](const VORN::Vector2& at, uint8_t front) {
        return flipWorldPoint(*wall, {at.x, at.y, front ? T / 2 : -T / 2});
    };
    const auto tubeEnd = [&] {
        const auto& tube = static_cast<const WallBuildIn_FreeTube&>(*wall->tubes[0]);
        return facePoint(tube.end, tube.endOnFrontFace);
    };
    const auto outlinePoints = [&] {
        std::vector<Vector3> out;
        for (const auto& v : wall->openingOutlines[0].vertices)
            out.push_back(flipWorldPoint(*wall, {v.x, v.y, v.z}));
        return out;
    };
    const std::vector<Vector3> bars = barPoints(), outlineBefore = outlinePoints();
    const Vector3 end = tubeEnd();
    const Vector3 limiterAt = flipWorldPoint(*wall, {limiter->position.x, limiter->position.y, 0});
    ASSERT_GT(bars.size(), 10u);

    wall->flip();
    const std::vector<Vector3> barsAfter = barPoints();
    ASSERT_EQ(barsAfter.size(), bars.size());
    for (size_t i = 0; i < bars.size(); ++i)
        expectSame(barsAfter[i], bars[i], "bar vertex");
    expectSame(tubeEnd(), end, "tube end");
    expectSame(flipWorldPoint(*wall, {limiter->position.x, limiter->position.y, 0}), limiterAt, "position limiter");
    const std::vector<Vector3> outlineAfter = outlinePoints();
    ASSERT_EQ(outlineAfter.size(), outlineBefore.size());
    for (size_t i = 0; i < outlineBefore.size(); ++i)
        expectSame(outlineAfter[i], outlineBefore[i], "opening outline");
}

TEST(WallFlipTest, AFlippedShroudingWireLoadsWhereItWasFlippedTo)
{
    // A wire's shape is rebuilt from its stored end points on loading: they must have turned
    // with the wall, or the loaded wire would stick out of the other face.
    auto wall = furnishedWall();
    RebarBatch* group = wall->prepareBarGroup(wall->barGroupCS);
    auto wire = std::dynamic_pointer_cast<ShroudingWireRebarData>(group->addRebar(RebarKind::ShroudingWire));
    wire->setRadius(0.006f);
    wire->setWireParams({2.5f, 1.25f, -0.0625f}, {2.5f, 1.25f, 0.0625f}, 0.008f, 0.006f, 0.0078125f, 0.00390625f, 1,
                        false, 0);
    wire->buildWireShape();
    wall->flip();

    ArchiveWriter out;
    group->save(out);
    auto loaded = makeObject<RebarBatch>();
    Loader in(out.bytes());
    ASSERT_TRUE(loaded->load(in, 516));
    const auto bars = loaded->copyRebarList(true);
    ASSERT_EQ(bars.size(), 1u);
    const RebarData& back = *bars[0];
    ASSERT_EQ(back.shape.lines.size(), 1u);
    const auto& want = wire->shape.lines[0].vertices;
    const auto& got = back.shape.lines[0].vertices;
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        expectSame(back.offset + Vector3(got[i].x, got[i].y, got[i].z),
                   wire->offset + Vector3(want[i].x, want[i].y, want[i].z), "wire vertex");
    // The flipped wire runs from the inner face to the outer one, inside the thickness.
    for (const auto& v : got)
        EXPECT_LT(std::fabs(back.offset.z + v.z), wall->size.z / 2) << v.z;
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
