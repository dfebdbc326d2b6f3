// Wall lines brought to a boundary picked on the screen: the marker's pose, the plane, the
// extension rules and the command's flow.
#include "DrawFixture.h"
#include "commands/BoundaryEdits.h"
#include "commands/Command_ExtendWall2d.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactories.h"
#include "model/Shape3D.h"
#include "wall/Wall2D.h"

using namespace zel;
using drawtest::DrawTest;
using drawtest::V;

namespace {

const V kDown(0, -1, 0);  // the plan view's direction

// The host of a view in which the edge from (4, 0, -5) to (4, 0, 5) lies under the mouse.
class EdgeHost : public cmdtest::RecordingHost {
public:
    bool edgeUnderCursor(V& a, V& b, V& ray) const override
    {
        if (!edgeShown)
            return false;
        a = V(4, 0, -5);
        b = V(4, 0, 5);
        ray = kDown;
        return true;
    }
    bool edgeShown = false;
};

class ExtendWallLinesTest : public DrawTest {
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        manager->clear();
        manager.reset();
        manager = std::make_unique<CommandManager>(&edgeHost);
        manager->hotkeyPath = (folder.path() / "resource" / "hotkey.txt").string();
        manager->registerCommands();
        edgeHost.phase = 4;
        host.phase = 4;
    }
    std::shared_ptr<Wall2D> wallLine(float x0, float z0, float x1, float z1)
    {
        auto line = floor->createWallLine(V(x0, 0, z0), V(x1, 0, z1), 2);
        line->thickness = 0.2f;
        return line;
    }
    std::vector<std::pair<V, V>> liveLines() const
    {
        std::vector<std::pair<V, V>> out;
        for (Wall2D* w : floor->childrenOfType<Wall2D>()) {
            const auto& v = w->outline->lines.front().vertices;
            out.emplace_back(v.front().position(), v.back().position());
        }
        return out;
    }
    static bool near(const V& a, const V& b) { return a.positionEquals(b, 1e-4f); }
    EdgeHost edgeHost;
};

}  // namespace

TEST_F(ExtendWallLinesTest, MarkerLiesOnThePickedSegmentAlongTheView)
{
    const auto pose = boundaryMarkerPose(V(0, 0, 0), V(4, 0, 0), kDown);
    ASSERT_TRUE(pose);
    EXPECT_TRUE(near(pose->position, V(4, 0, 0)));
    EXPECT_TRUE(near(pose->orientation * V(1, 0, 0), kDown));           // one metre along the view
    EXPECT_TRUE(near(pose->position + pose->orientation * V(0, 4, 0), V(0, 0, 0)));  // back to the start
    EXPECT_FLOAT_EQ(pose->scale.y, 4.0f);
    const auto plane = boundaryPlaneOf(*drawtest::boundaryMarkerOn(V(0, 0, 0), V(4, 0, 0)));
    ASSERT_TRUE(plane);
    EXPECT_NEAR(std::fabs(plane->normal.z), 1.0f, 1e-6f);  // the vertical plane through the line
}

TEST_F(ExtendWallLinesTest, EdgesWithoutAPlaneAreRefused)
{
    struct Case {
        const char* name;
        V a, b;
    };
    const Case cases[] = {
        {"no length", V(1, 0, 1), V(1, 0, 1)},
        {"along the view ray", V(1, 0, 1), V(1, -3, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(boundaryMarkerPose(c.a, c.b, kDown));
    }
    // A reference whose first three points lie on one line has no plane: one hint, no change.
    auto reference = makeShape3D();
    for (const V& p : {V(0, 0, 0), V(1, 0, 0), V(2, 0, 0)})
        reference->outline->addPoint(p);
    EXPECT_FALSE(boundaryPlaneOf(*reference));
    auto line = wallLine(0, 1, 2, 1);
    extendWallLinesToPlane(*reference, {line});
    EXPECT_TRUE(printed("边界线无效，请重新选择边界"));
    EXPECT_EQ(liveLines().size(), 1u);
    EXPECT_EQ(undoCount(), 0u);
}

TEST_F(ExtendWallLinesTest, LinesAreExtendedUpToThePlane)
{
    const auto marker = drawtest::boundaryMarkerOn(V(4, 0, -5), V(4, 0, 5));  // the plane x = 4
    auto toward = wallLine(0, 1, 2, 1);     // its end at x = 2 moves to x = 4
    auto crossing = wallLine(3, 2, 5, 2);   // crosses the plane: left alone
    auto backward = wallLine(3, 3, 1, 3);   // its start at x = 3 moves
    extendWallLinesToPlane(*marker, {toward, crossing, backward});
    const auto lines = liveLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(toward->isRemoved());
    EXPECT_TRUE(backward->isRemoved());
    EXPECT_FALSE(crossing->isRemoved());
    bool extended = false, turned = false;
    for (const auto& [s, e] : lines) {
        extended = extended || (near(s, V(0, 0, 1)) && near(e, V(4, 0, 1)));
        turned = turned || (near(s, V(4, 0, 3)) && near(e, V(1, 0, 3)));
    }
    EXPECT_TRUE(extended);
    EXPECT_TRUE(turned);
    // One undo step takes both new lines back and brings both old ones again.
    EXPECT_EQ(undoCount(), 1u);
    undo.undo();
    EXPECT_FALSE(toward->isRemoved());
    EXPECT_FALSE(backward->isRemoved());
    EXPECT_EQ(liveLines().size(), 3u);
    for (const auto& [s, e] : liveLines())
        EXPECT_FALSE(near(e, V(4, 0, 1)) || near(s, V(4, 0, 3)));
}

TEST_F(ExtendWallLinesTest, ALineThatWouldPassTenMetresStopsTheWalk)
{
    const auto marker = drawtest::boundaryMarkerOn(V(4, 0, -5), V(4, 0, 5));
    auto first = wallLine(0, 1, 2, 1);
    // Nearly parallel to the plane: its extension would run far beyond 10 m.
    auto steep = wallLine(3.97f, 0, 3.98f, 4.0f);
    auto after = wallLine(0, 4, 2, 4);
    extendWallLinesToPlane(*marker, {first, steep, after});
    EXPECT_TRUE(first->isRemoved());
    EXPECT_FALSE(steep->isRemoved());
    EXPECT_FALSE(after->isRemoved());
    // What was done before the stop is one undo step like any other.
    ASSERT_EQ(undoCount(), 1u);
    undo.undo();
    EXPECT_FALSE(first->isRemoved());
    EXPECT_EQ(liveLines().size(), 3u);
}

TEST_F(ExtendWallLinesTest, ALineOfMoreThanTwoPointsStopsTheWalkAndWhatWasDoneIsUndone)
{
    const auto marker = drawtest::boundaryMarkerOn(V(4, 0, -5), V(4, 0, 5));
    auto first = wallLine(0, 1, 2, 1);
    auto bent = wallLine(0, 2, 2, 2);
    bent->outline->lines.front().vertices.push_back(bent->outline->lines.front().vertices.back());
    auto after = wallLine(0, 4, 2, 4);
    extendWallLinesToPlane(*marker, {first, bent, after});
    EXPECT_TRUE(first->isRemoved());
    EXPECT_FALSE(bent->isRemoved());
    EXPECT_FALSE(after->isRemoved());
    ASSERT_EQ(undoCount(), 1u);
    undo.undo();
    EXPECT_FALSE(first->isRemoved());
}

TEST_F(ExtendWallLinesTest, CommandPicksTheBoundaryThenExtendsEachSelection)
{
    edgeHost.phase = 2;
    type("etw");
    EXPECT_TRUE(printed("请切换至方案阶段使用该命令！"));
    EXPECT_FALSE(manager->hasActiveCommand());
    edgeHost.phase = 4;
    type("ExtendWall2d");
    auto& command = *dynamic_cast<Command_ExtendWall2d*>(manager->findCommand("ExtendWall2d"));
    EXPECT_EQ(command.step, 0);
    EXPECT_EQ(edgeHost.mode, 0x200000u);
    manager->onClick();  // no edge under the mouse: nothing
    EXPECT_EQ(command.step, 0);
    edgeHost.edgeShown = true;
    manager->onClick();
    EXPECT_EQ(command.step, 1);
    EXPECT_EQ(edgeHost.mode, 0u);  // the lines are picked in plain selection
    ASSERT_TRUE(command.boundaryMarker);
    for (float z : {1.0f, 2.0f}) {
        edgeHost.mainSelection.objects = {wallLine(0, z, 2, z)};
        manager->onClick();
        EXPECT_TRUE(edgeHost.mainSelection.objects.empty());
        EXPECT_EQ(command.step, 1);
    }
    EXPECT_EQ(undoCount(), 2u);
    manager->cancelAll();
    EXPECT_FALSE(command.boundaryMarker);
    EXPECT_FALSE(manager->hasActiveCommand());
}
