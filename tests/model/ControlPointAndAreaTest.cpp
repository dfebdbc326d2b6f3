// Control point sets and marked areas.
#include <cmath>

#include "ModelTestSupport.h"
#include "model/ControlPoint2D.h"
#include "model/Mark_Area.h"

using namespace zel;

// Checks what control point sets and marked areas compute for drawing. The fixture supplies a new
// scene per test, and objects are held in locals so that they die before that scene. Tests write
// item fields or corner points directly, call the set's or area's own update, and then read back
// codes, colours, bounds, renderables or the resulting frame.
class ControlPointAndAreaTest : public modeltest::SceneFixture {};

TEST_F(ControlPointAndAreaTest, PointCodesAndColours)
{
    // Only the low byte of size enters the code: 300 - 256 = 44, placed above the shape byte. With
    // 0x100 the item takes the highlight colour (0.2, 0.749, 1.0), unless its own colour is
    // already close to it; then the highlight is dimmed by 0.7, so green is 0.749 * 0.7 = 0.5243.
    // With 0x200 white is darkened to 0.7, while dark grey is brightened, 0.2 * 1.3 = 0.26.
    const struct {
        int size, shape;
        uint32_t flags;
        Colour3 colour;
        uint32_t code;
        VORN::Vector3 drawn;
    } cases[] = {
        {300, 130, 0x3000000, {1, 0, 0}, (44u << 8) | 0x80 | 2, {1, 0, 0}},
        {10, 1, 0x1000000, {1, 0, 0}, (10u << 8) | 1, {1, 0, 0}},
        {10, 1, 0x1000100, {0.2f, 0.75f, 1.0f}, (10u << 8) | 1, {0.14f, 0.5243f, 0.7f}},
        {10, 1, 0x1000100, {1, 0, 0}, (10u << 8) | 1, {0.2f, 0.749f, 1.0f}},
        {10, 1, 0x1000200, {1, 1, 1}, (10u << 8) | 1, {0.7f, 0.7f, 0.7f}},
        {10, 1, 0x1000200, {0.2f, 0.2f, 0.2f}, (10u << 8) | 1, {0.26f, 0.26f, 0.26f}},
    };
    auto set = makeObject<ControlPoint2D>();
    for (const auto& c : cases) {
        auto item = set->addItem();
        item->size = c.size;
        item->shape = c.shape;
        item->flags = c.flags;
        item->colour = c.colour;
        EXPECT_EQ(item->pointCode(), c.code);
        const VORN::Vector3 d = item->drawnColour();
        // The tolerance is tight enough to tell 0.5243 from 0.525, which scaling the item's own
        // green of 0.75 would give.
        EXPECT_NEAR(d.x, c.drawn.x, 1e-5f);
        EXPECT_NEAR(d.y, c.drawn.y, 1e-5f);
        EXPECT_NEAR(d.z, c.drawn.z, 1e-5f);
        EXPECT_EQ(item->owner, set.get());
    }
}

TEST_F(ControlPointAndAreaTest, HiddenSetShowsNothingAndStaysPending)
{
    auto set = makeObject<ControlPoint2D>();
    EXPECT_EQ(set->displayMode, 2);
    EXPECT_EQ(set->collisionEnabled, 0);
    auto a = set->addItem(), b = set->addItem();
    a->flags = b->flags = 0;
    set->updateCollisionData();
    EXPECT_TRUE(set->localBounds.isNull());
    // With no visible item there is no mesh to build, so the update leaves the pending mark set
    // and the bounds null.
    EXPECT_EQ(set->meshPending, 1);
    EXPECT_EQ(set->hiddenItems().size(), 2u);

    b->flags = ControlPointItem::kVisible;
    b->position = VORN::Vector3(1, 2, 3);
    set->markRenderDataDirty();
    set->updateCollisionData();
    EXPECT_EQ(set->meshPending, 0);
    ASSERT_NE(set->lineRenderable, nullptr);
    EXPECT_EQ(set->lineRenderable->geometryKind(), DynamicRenderable::GeometryKind::Points);
    // Two items exist but a is still hidden, so only b contributes a position.
    EXPECT_EQ(set->lineRenderable->positions()->size(), 1u);
    EXPECT_EQ(set->lineRenderable->datablock(), "layerdrdb_controlpoint1");
    EXPECT_EQ(set->getCollisionObject(), nullptr);  // no collision record for marker sets
}

TEST_F(ControlPointAndAreaTest, MarkAreaFrameFromCornersAndEdge)
{
    // Both directions of the same edge must give the same frame, so the face cannot flip with the
    // order in which the edge was drawn.
    for (VORN::Vector3 edge : {VORN::Vector3(1, 0, 0), VORN::Vector3(-1, 0, 0)}) {
        auto area = makeObject<Mark_Area>();
        area->setFrame(VORN::Vector3(0, 0, 0), VORN::Vector3(4, 0, 3), edge);
        // The centre of the corners is (2, 0, 1.5); the area is then lowered by 0.001 in y.
        EXPECT_EQ(area->getPosition(), VORN::Vector3(2, -0.001f, 1.5f));
        const VORN::Vector3 s = area->getScale();
        EXPECT_NEAR(s.x, 4, 1e-5f);
        // The extent along world z lands in the y scale, because the local z axis is turned to
        // point down.
        EXPECT_NEAR(s.y, 3, 1e-5f);
        EXPECT_EQ(s.z, 1);
        const VORN::Vector3 z = area->getOrientation() * VORN::Vector3::UNIT_Z;
        EXPECT_NEAR(z.x, 0, 1e-5f);
        EXPECT_NEAR(z.y, -1, 1e-5f);
        EXPECT_NEAR(z.z, 0, 1e-5f);
    }
}

TEST_F(ControlPointAndAreaTest, MarkAreasShareTheSquareAndDrawSeeThrough)
{
    auto a = makeObject<Mark_Area>(), b = makeObject<Mark_Area>();
    a->updateCollisionData();
    const Mark_Area::Square* square = Mark_Area::sharedSquare();
    ASSERT_NE(square, nullptr);
    b->updateCollisionData();
    // The square made during the first area's update is reused, so its address must not change
    // when a second area updates.
    EXPECT_EQ(Mark_Area::sharedSquare(), square);
    EXPECT_EQ(a->collisionMesh->linePositions, b->collisionMesh->linePositions);
    EXPECT_EQ(a->faceRenderable->datablock(), a->seeThroughFaceRenderable->datablock());
    EXPECT_EQ(a->faceRenderable->getRenderQueueGroup(), 3);
    EXPECT_EQ(a->customColour, (Colour3{0.5f, 0.8f, 0.5f}));
    EXPECT_EQ(a->colourFlags, 0x1u);
}
