// Plain walls built from their recognition results: height from the storey and beams, plan
// extrusion, upright walls with openings cut through the polygon set, and a storey too low.
#include <gtest/gtest.h>

#include "floor/FloorLayer.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "model/Wall.h"
#include "recognition/SearchResult.h"
#include "ui/GUI_Console.h"

using namespace zel;
using VORN::Vector3;

namespace {

// One wall on one floor, tied to a recognition result that a test may still change, for example by
// adding openings, until it calls build.
struct WallFixture {
    std::shared_ptr<FloorLayer> floor = makeObject<FloorLayer>();
    std::shared_ptr<Wall> wall = makeObject<Wall>();
    std::shared_ptr<SearchResult> result = std::make_shared<SearchResult>(2);

    explicit WallFixture(std::initializer_list<Vector3> outline, float storeyHeight = 3.0f)
    {
        floor->storeyHeight = storeyHeight;
        floor->addChild(wall);
        for (const Vector3& p : outline) result->recognisedOutline.push_back(p);
        wall->linkReference(result);
    }
    // A point given in the coordinates of a wall running from (4, 0, 0) towards the origin.
    static Vector3 world(float x, float y) { return Vector3(4 - x, y, 0); }
    void build()
    {
        wall->markRenderDataDirty();
        wall->updateRenderData();
    }
};

// A wall 4 long along x and 0.2 wide, centred on z = 0.
const std::initializer_list<Vector3> kStraight{{0, 0, -0.1f}, {4, 0, -0.1f}, {4, 0, 0.1f}, {0, 0, 0.1f}};

}  // namespace

TEST(Wall, HeightIsStoreyLessDeepestBeam)
{
    // With a storey of 3.0 at least 0.6 is taken off: beams of 0 and 0.5 both leave 2.4, and only
    // the 0.8 beam lowers the wall further, to 2.2.
    struct Case {
        float beam;
        float height;
    } cases[] = {{0.0f, 2.4f}, {0.8f, 2.2f}, {0.5f, 2.4f}};
    for (const Case& c : cases) {
        Wall::linkedBeamDepth = [&](const SearchResult&) { return c.beam; };
        WallFixture f(kStraight);
        f.build();
        EXPECT_NEAR(f.wall->thickness, c.height, 1e-6) << c.beam;
        EXPECT_NEAR(f.wall->volume, 4 * 0.2f * c.height, 1e-4) << c.beam;
        EXPECT_NEAR(f.wall->getPosition().y, -3.0f, 1e-6);
    }
    // The hook is static and its lambda refers to this test's cases, so leaving it set would let
    // later walls call it after those are gone.
    Wall::linkedBeamDepth = nullptr;
}

TEST(Wall, OpeningsCutTheUprightOutline)
{
    // The door touches the base and so notches the boundary: 4 * 2.4 - 1 * 2.1 = 7.5 in one line.
    // The window lies inside, so the boundary keeps its 9.6 and the hole becomes a second line.
    struct Case {
        const char* name;
        Vector3 p1, p2;
        size_t lines;
    } cases[] = {
        {"door on the base: one notched line", WallFixture::world(1, 0), WallFixture::world(2, 2.1f), 1},
        {"window: outer line and hole", WallFixture::world(1, 0.9f), WallFixture::world(2, 2.1f), 2},
        {"window stored upper corner first", WallFixture::world(2, 2.1f), WallFixture::world(1, 0.9f), 2},
    };
    for (const Case& c : cases) {
        WallFixture f(kStraight);
        f.result->openings.push_back({c.p1, c.p2});
        f.build();
        ASSERT_EQ(f.wall->outline->lines.size(), c.lines) << c.name;
        // An upright wall uses its outline as the swept profile, the very same object, and the
        // sweep path carries it across the width.
        EXPECT_EQ(f.wall->profiles.at(0), f.wall->outline) << c.name;
        ASSERT_TRUE(f.wall->sweepPath) << c.name;
        EXPECT_NEAR(f.wall->outline->lines[0].getArea(), c.lines == 1 ? 4 * 2.4f - 2.1f : 4 * 2.4f, 1e-4) << c.name;
        // The volume is the outer boundary's area times the width (holes stay in).
        EXPECT_NEAR(f.wall->volume, f.wall->outline->lines[0].getArea() * 0.2f, 1e-4) << c.name;
        ASSERT_TRUE(f.wall->mesh) << c.name;
    }
}

TEST(Wall, CollinearPointIsRemovedAndLShapeIsExtrudedInPlan)
{
    // The point at x = 2 lies on a straight side. It is removed from the result itself, and the
    // remaining rectangle can then be built upright with its window.
    WallFixture five({{0, 0, -0.1f}, {2, 0, -0.1f}, {4, 0, -0.1f}, {4, 0, 0.1f}, {0, 0, 0.1f}});
    five.result->openings.push_back({WallFixture::world(1, 0.9f), WallFixture::world(2, 2.1f)});
    five.build();
    EXPECT_EQ(five.result->recognisedOutline.size(), 4u);
    EXPECT_EQ(five.wall->profiles.at(0), five.wall->outline);

    // Six corners are no plain rectangle, so the wall has no profiles even with an opening listed.
    // Its thickness is the height, 2.4, and its position is the corner with the smallest x and z.
    WallFixture l({{1, 0, 1}, {3, 0, 1}, {3, 0, 1.2f}, {1.2f, 0, 1.2f}, {1.2f, 0, 3}, {1, 0, 3}});
    l.result->openings.push_back({WallFixture::world(1, 0.9f), WallFixture::world(2, 2.1f)});
    l.build();
    EXPECT_TRUE(l.wall->profiles.empty());
    EXPECT_NEAR(l.wall->getPosition().x, 1.0f, 1e-6);
    EXPECT_NEAR(l.wall->getPosition().z, 1.0f, 1e-6);
    EXPECT_NEAR(l.wall->thickness, 2.4f, 1e-6);
}

TEST(Wall, NothingRebuiltWithoutResultOrWithAStoreyTooLow)
{
    GUI_Console console;
    WallFixture f(kStraight);
    f.build();
    // Holding the old mesh keeps it alive, so a new mesh could not pass the comparison by reusing
    // its address.
    const auto mesh = f.wall->mesh;
    ASSERT_TRUE(mesh);
    // 0.5 less the minimum deduction of 0.6 leaves no height. The console is emptied next so that
    // the single entry counted belongs to this build.
    f.floor->storeyHeight = 0.5f;
    console.clear();
    f.build();
    EXPECT_EQ(f.wall->mesh, mesh);
    EXPECT_NEAR(f.wall->thickness, 2.4f, 1e-6);
    EXPECT_EQ(f.wall->dirtyFlags[2], 0);
    EXPECT_EQ(console.entries().size(), 1u);

    // The storey is made high enough again so that the hidden result is the only reason left for
    // not building.
    f.floor->storeyHeight = 3.0f;
    f.result->hidden = true;
    f.build();
    EXPECT_EQ(f.wall->mesh, mesh);
    EXPECT_EQ(f.wall->dirtyFlags[2], 0);
}
