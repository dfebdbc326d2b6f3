// The wall command: two points of the centre line, typed or clicked, make one wall on the
// current floor; too short a wall is refused; a recognised beam under it goes with one undo.
#include "WallCommandFixture.h"

#include "beam/Beam2.h"
#include "commands/Command_Wall3D.h"
#include "floor/FloorLayer.h"

using namespace zel;
using walltest::V;

namespace {

// Derives from DrawTest rather than the wall fixture, so the floor starts without a wall and the
// counts below are what the command itself made.
class Wall3DTest : public drawtest::DrawTest {
protected:
    // Skips walls flagged as removed, so an undone wall does not count even if the floor still
    // lists it.
    std::vector<Wall_prefab3D*> walls() const
    {
        std::vector<Wall_prefab3D*> out;
        for (auto* w : floor->childrenOfType<Wall_prefab3D>())
            if (!w->isRemoved())
                out.push_back(w);
        return out;
    }
    size_t liveBeams() const
    {
        size_t n = 0;
        for (auto* b : floor->childrenOfType<Beam2>())
            n += b->isRemoved() ? 0 : 1;
        return n;
    }
};

}  // namespace

TEST_F(Wall3DTest, TypedAndClickedPointsMakeOneWall)
{
    struct Case {
        const char* name;
        std::vector<std::string> typed;  // after "w"
        V cursor;
        bool made;
        float length;
        float turnDegrees;
    };
    // Typed numbers are millimetres, lengths metres: 600 gives 0.6, while 500 is already refused.
    // A third coordinate is height and adds nothing to the plan length. A lone number is a
    // distance towards the cursor: from (1, 0, 0) with the cursor at (1, 0, -5) the wall runs 3 m
    // along -z.
    const Case cases[] = {
        {"0.6 m", {"0,0", "600,0"}, V(0, 0, 0), true, 0.6f, 0},
        {"0.5 m too short", {"0,0", "500,0"}, V(0, 0, 0), false, 0, 0},
        {"only height differs", {"0,0", "0,0,3000"}, V(0, 0, 0), false, 0, 0},
        {"3000 towards the cursor", {"1000,0", "3000"}, V(1, 0, -5), true, 3.0f, 90},
        {"-x is a half turn", {"0,0", "-2000,0"}, V(0, 0, 0), true, 2.0f, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshFloor();
        floor->storeyHeight = 2.8f;
        undo.clear();
        console.lines.clear();
        host.cursor = c.cursor;
        type("w");
        for (const auto& t : c.typed)
            type(t);
        EXPECT_FALSE(manager->hasActiveCommand());
        const auto made = walls();
        ASSERT_EQ(made.size(), c.made ? 1u : 0u);
        if (!c.made) {
            EXPECT_TRUE(printedLevel("墙体长度过短，无法生成", 3));
            EXPECT_EQ(undoCount(), 0u);
            // Unfiltered on purpose: a refusal must not leave even a removed wall among the
            // floor's children.
            EXPECT_TRUE(floor->childrenOfType<Wall_prefab3D>().empty());
            continue;
        }
        const Wall_prefab3D& w = *made[0];
        EXPECT_TRUE(printedLevel("添加墙体成功", 3));
        EXPECT_NEAR(w.length(), c.length, 1e-5f);
        EXPECT_NEAR(w.height(), 2.8f, 1e-6f);
        EXPECT_NEAR(w.thickness(), 0.2f, 1e-6f);
        // The base stands at -H in the floor's frame.
        EXPECT_NEAR(w.getPosition().y, -2.8f, 1e-6f);
        const V x = w.getOrientation() * V::UNIT_X;
        // A positive turn about +y carries +x towards -z, hence the negated z: an axis of (0, 0,
        // -1) gives atan2(1, 0), which is 90 degrees.
        const float turn = std::atan2(-x.z, x.x) * 180.0f / 3.14159265f;
        // A half turn can come out as +180 or -180, so only the size of the angle is compared.
        EXPECT_NEAR(std::fabs(turn), c.turnDegrees, 0.01f);
        EXPECT_EQ(undoCount(), 1u);
        undo.undo();
        EXPECT_TRUE(walls().empty());
        undo.redo();
        EXPECT_EQ(walls().size(), 1u);
    }
}

TEST_F(Wall3DTest, ClicksAndPreviewAndRefusalOutsideTheModelPhase)
{
    type("w");
    click(0, 0, 0);
    hover(2, 0, 0);
    ASSERT_FALSE(manager->previewPool.empty());
    EXPECT_TRUE(manager->previewPool[0]->displayFlags & BaseObject::kVisible);
    click(2, 0, 0);
    EXPECT_EQ(walls().size(), 1u);
    // The preview object stays in the pool after the second click and is only hidden.
    EXPECT_FALSE(manager->previewPool[0]->displayFlags & BaseObject::kVisible);
    // Outside the model phase the command refuses to start.
    host.phase = 1;
    console.lines.clear();
    type("w");
    EXPECT_TRUE(printedLevel("请切换到模型阶段，并确保在相应楼层的时候进行此操作。", 3));
    EXPECT_FALSE(manager->hasActiveCommand());
}

TEST_F(Wall3DTest, AWallOverARecognisedBeamDropsItAndUndoBringsItBack)
{
    // Two beams 0.3 m wide, centred on z = 0 and z = 3. The wall typed along z = 0 covers only the
    // first, so the live count must fall from 2 to 1, not to 0.
    addMember(3, 0, -0.15f, 4, 0.15f);
    addMember(3, 0, 2.85f, 4, 3.15f);
    ASSERT_EQ(liveBeams(), 2u);
    type("w");
    type("0,0");
    type("4000,0");
    ASSERT_EQ(walls().size(), 1u);
    EXPECT_EQ(liveBeams(), 1u);
    EXPECT_EQ(undoCount(), 1u);
    undo.undo();
    EXPECT_EQ(liveBeams(), 2u);
    EXPECT_TRUE(walls().empty());
    undo.redo();
    EXPECT_EQ(liveBeams(), 1u);
}
