// Overlay elements: alignment changes that keep the content in place, the screen and world
// transform, frame rectangles and the frame mesh, hit tests, own scene objects, children, and
// the element record with its old form and every truncation.
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <string>

#include "TextLayoutTestSupport.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "render/GUIElement.h"
#include "vorn/core/ManualObject.h"
#include "vorn/core/Math.h"
#include "vorn/core/SceneNode.h"

namespace {

using namespace zel;
using overlaytest::OverlayTest;
using VORN::ColourValue;
using VORN::Quaternion;
using VORN::Vector3;

// Clears both flags as if the element were up to date, so a flag seen later was set by the call
// under test.
void clean(GUIElement& e) { e.geometryDirty = e.layoutDirty = false; }

// The base supplies `host`, with the viewport aspect and, after withScene(), a scene.
class GUIElements : public OverlayTest {};

TEST_F(GUIElements, AlignmentMovesTheAnchorByTheLaidOutBounds)
{
    // Alignment shifts the anchor by the content's size. Without a layout there is no size, so the
    // whole call is ignored.
    GUIElement e;
    e.setAlignment(1, 1);  // never laid out: nothing, not even stored
    EXPECT_EQ(e.hAlign, 0);
    EXPECT_EQ(e.vAlign, 0);
    EXPECT_EQ(e.position, Vector3::ZERO);

    // `shift` is the expected move of the anchor. With content 4 wide and 2 high, value 1 moves it
    // by half, (2, -1), and value 2 by the full size, (4, -2). The unknown value 7 is stored and
    // marks the layout dirty but moves nothing.
    struct Case {
        int h, v;
        Vector3 shift;
    };
    // Content 4 wide and 2 high below the anchor.
    for (const Case& c : {Case{1, 1, {2, -1, 0}}, Case{2, 0, {4, 0, 0}}, Case{0, 2, {0, -2, 0}},
                          Case{2, 2, {4, -2, 0}}, Case{7, 0, {0, 0, 0}}}) {
        GUIElement a;
        // The order is left, bottom, right, top. Set by hand in place of a layout.
        a.bounds = {0, -2, 4, 0};
        a.setPosition({10, 20, 30});
        // setPosition has marked the element dirty, which would hide whether setAlignment does.
        clean(a);
        a.setAlignment(c.h, c.v);
        EXPECT_EQ(a.position, Vector3(10, 20, 30) + c.shift) << c.h << c.v;
        EXPECT_EQ(a.hAlign, c.h);
        EXPECT_EQ(a.vAlign, c.v);
        EXPECT_EQ(a.layoutDirty, c.h != 0 || c.v != 0);
    }

    // Turned a quarter about z: the shift turns with it.
    GUIElement r;
    // The unturned shift would be (2, -1). A quarter turn maps (x, y) to (-y, x), which gives (1,
    // 2).
    r.bounds = {0, -2, 4, 0};
    r.setOrientation(Quaternion(VORN::Radian(VORN::Math::HALF_PI), Vector3::UNIT_Z));
    r.setAlignment(1, 1);
    EXPECT_NEAR(r.position.x, 1.0f, 1e-5f);
    EXPECT_NEAR(r.position.y, 2.0f, 1e-5f);
    // Back to the start alignment returns the anchor.
    r.setAlignment(0, 0);
    // The shift is taken from the old alignment to the new one over the same bounds, so going back
    // cancels it exactly, up to rounding.
    EXPECT_NEAR(r.position.x, 0.0f, 1e-5f);
    EXPECT_NEAR(r.position.y, 0.0f, 1e-5f);
}

TEST_F(GUIElements, TransformScaleBySpaceAndAspect)
{
    struct Case {
        int spaceMode;
        bool keepAspect;
        float fixedAspect;
        bool child;
        Vector3 scale;
    };
    // The aspect is height over width, 0.5 here. A screen element that keeps its aspect is scaled
    // by 2 * 0.5 = 1 in x and by 2 in y. Otherwise the fixed aspect takes its place: 2 * 0.25 =
    // 0.5.
    host.aspect = 500.0f / 1000.0f;  // a viewport of 1000 x 500 pixels
    for (const Case& c : {Case{0, true, 1, false, {1.0f, 2, 1}}, Case{0, false, 1, false, {2, 2, 1}},
                          Case{0, false, 0.25f, false, {0.5f, 2, 1}}, Case{1, true, 1, false, {1, 1, 1}},
                          Case{0, true, 1, true, {1, 1, 1}}}) {
        GUIElement parent;
        GUIElement e;
        e.setSpaceMode(c.spaceMode);
        e.setKeepAspect(c.keepAspect);
        e.setFixedAspect(c.fixedAspect);
        // A child keeps scale 1 even in screen space. The parent's scale would otherwise count
        // twice.
        if (c.child)
            parent.addChild(&e);
        // A value none of the cases expects, so a scale that was not written shows up.
        e.scale = Vector3(9, 9, 9);
        e.updateTransform();
        EXPECT_EQ(e.scale, c.scale) << c.spaceMode << c.keepAspect << c.fixedAspect << c.child;
    }
}

TEST_F(GUIElements, SettersMarkDirtyOnlyOnChange)
{
    using Step = std::function<void(GUIElement&)>;
    // `same` passes what a new element already holds, so these values also pin down the starting
    // state. Only the position differs: it passes a move too small to count, 0.0009 against 0.0011
    // for the step that does.
    struct Case {
        const char* name;
        Step same, changed;
    };
    const Case cases[] = {
        {"frameWidth", [](GUIElement& e) { e.setFrameWidth(0.1f); }, [](GUIElement& e) { e.setFrameWidth(0.2f); }},
        {"margin", [](GUIElement& e) { e.setContentMargin(0.1f); }, [](GUIElement& e) { e.setContentMargin(0.3f); }},
        {"frameColour", [](GUIElement& e) { e.setFrameColour(ColourValue::White); },
         [](GUIElement& e) { e.setFrameColour(ColourValue::Red); }},
        {"textColour", [](GUIElement& e) { e.setTextColour(ColourValue::White); },
         [](GUIElement& e) { e.setTextColour(ColourValue::Black); }},
        {"space", [](GUIElement& e) { e.setSpaceMode(0); }, [](GUIElement& e) { e.setSpaceMode(1); }},
        {"hAlign", [](GUIElement& e) { e.setHAlign(0); }, [](GUIElement& e) { e.setHAlign(2); }},
        {"position", [](GUIElement& e) { e.setPosition({0.0009f, -0.0009f, 0}); },
         [](GUIElement& e) { e.setPosition({0.0011f, 0, 0}); }},
        {"framed", [](GUIElement& e) { e.setFramed(false); }, [](GUIElement& e) { e.setFramed(true); }},
        {"size", [](GUIElement& e) { e.setSize(1, 1); }, [](GUIElement& e) { e.setSize(3, 1); }},
        {"visible", [](GUIElement& e) { e.setVisible(true); }, [](GUIElement& e) { e.setVisible(false); }},
    };
    for (const Case& c : cases) {
        GUIElement e;
        // Both steps run on the same element, `same` first. It has to leave the flags clear for
        // `changed` to prove that it sets them.
        clean(e);
        c.same(e);
        EXPECT_FALSE(e.geometryDirty || e.layoutDirty) << c.name;
        c.changed(e);
        EXPECT_TRUE(e.geometryDirty && e.layoutDirty) << c.name;
    }
    GUIElement e;
    e.setPosition({0.0009f, 0, 0});
    EXPECT_EQ(e.position, Vector3::ZERO);  // within the tolerance: kept
    e.setSize(3, 2);
    // The size in use follows the setter at once, without waiting for a layout.
    EXPECT_EQ(e.currentSize, (std::array<float, 2>{3, 2}));
}

TEST_F(GUIElements, FrameRectanglesAroundTheContent)
{
    GUIElement e;
    // The fields are written directly, as collectFrameRects works from their current values and
    // needs neither a layout nor a scene.
    e.bounds = {0, -1, 4, 0};
    e.frameWidth = 0.1f;
    e.contentMargin = 0.2f;
    e.frameColour = ColourValue(1, 0, 0, 0.8f);
    e.backgroundColour = ColourValue(0, 0, 1, 1);
    // Multiplies the alpha of both colours: 0.8 becomes 0.4 for the frame and 1 becomes 0.5 for
    // the panel.
    e.effectiveOpacity = 0.5f;
    // Neither framed, nor editing, nor with a background: there is nothing to draw.
    EXPECT_TRUE(e.collectFrameRects().empty());

    e.framed = true;
    std::vector<FrameRect> r = e.collectFrameRects();
    ASSERT_EQ(r.size(), 4u);
    // Outer box: 0.3 around the content.
    const float L = -0.3f, T = 0.3f, R = 4.3f, B = -1.3f, w = 0.1f;
    // Top, bottom, left and right strip, each as left, top, right, bottom, unlike the order in
    // `bounds`. The side strips run only between the other two, from T - w to B + w. Overlapping
    // corners would blend a translucent frame colour twice.
    const float expected[4][4] = {{L, T, R, T - w}, {L, B + w, R, B}, {L, T - w, L + w, B + w}, {R - w, T - w, R, B + w}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(r[i].left, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(r[i].top, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(r[i].right, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(r[i].bottom, expected[i][3]) << i;
        EXPECT_EQ(r[i].colour, ColourValue(1, 0, 0, 0.4f)) << i;
    }
    // The panel comes after the strips, for a shown background or while editing.
    for (int mode = 0; mode < 2; ++mode) {
        // One condition at a time, so each is shown to bring the panel by itself.
        e.showBackground = mode == 0;
        e.editing = mode == 1;
        r = e.collectFrameRects();
        ASSERT_EQ(r.size(), 5u);
        // The panel fills the inside of the strips and so includes the margin: its left edge is
        // -0.3 + 0.1 = -0.2.
        EXPECT_FLOAT_EQ(r[4].left, L + w);
        EXPECT_FLOAT_EQ(r[4].top, T - w);
        EXPECT_FLOAT_EQ(r[4].right, R - w);
        EXPECT_FLOAT_EQ(r[4].bottom, B + w);
        EXPECT_EQ(r[4].colour, ColourValue(0, 0, 1, 0.5f));
    }
}

TEST_F(GUIElements, RayHitOnWorldElementsOnly)
{
    withScene();
    GUIElement e;
    e.setSpaceMode(1);
    e.bounds = {0, -1, 2, 0};
    e.setPosition({5, 0, 0});
    // Receives the hit point in the element's own coordinates, not in the world's.
    Vector3 at;

    // From the front and from behind (both faces count).
    auto hit = e.rayHit(VORN::Ray({6, -0.5f, 10}, {0, 0, -1}), at);
    // World x = 6 less the element's 5 gives local x = 1. The distance runs from z = 10 to the
    // plane at 0.
    EXPECT_TRUE(hit.first);
    EXPECT_NEAR(hit.second, 10.0f, 1e-5f);
    EXPECT_NEAR(at.x, 1.0f, 1e-5f);
    EXPECT_NEAR(at.y, -0.5f, 1e-5f);
    EXPECT_TRUE(e.rayHit(VORN::Ray({5.5f, -0.9f, -3}, {0, 0, 1}), at).first);
    // Beside the rectangle.
    EXPECT_FALSE(e.rayHit(VORN::Ray({7.5f, -0.5f, 10}, {0, 0, -1}), at).first);

    // Placed by a parent node: the node's transform comes first.
    VORN::SceneNode* node = host.scene->getRootSceneNode(VORN::SCENE_STATIC)->createChildSceneNode(VORN::SCENE_STATIC);
    // The node scales by 2 around its own origin, and the element's position is scaled too: local
    // (1, -0.5) lies at x = 2 * (5 + 1) = 12 and y = 2 * -0.5 = -1.
    node->setPosition(0, 0, -4);
    node->setScale(2, 2, 2);
    e.setParentNode(node);
    hit = e.rayHit(VORN::Ray({12, -1, 10}, {0, 0, -1}), at);  // local (1, -0.5)
    EXPECT_TRUE(hit.first);
    EXPECT_NEAR(at.x, 1.0f, 1e-5f);
    EXPECT_NEAR(at.y, -0.5f, 1e-5f);
    // Lets go of the node, which belongs to the scene and not to the element.
    e.setParentNode(nullptr);

    // Screen, disabled or hidden elements are never hit.
    struct Case {
        const char* name;
        std::function<void(GUIElement&)> change;
    };
    for (const Case& c : {Case{"screen", [](GUIElement& x) { x.setSpaceMode(0); }},
                          Case{"disabled", [](GUIElement& x) { x.setEnabled(false); }},
                          Case{"hidden", [](GUIElement& x) { x.setVisible(false); }}}) {
        GUIElement x;
        x.setSpaceMode(1);
        // The ray below meets this rectangle at (1, -0.5), so an unchanged world element would be
        // hit and each miss is due to its one change.
        x.bounds = {0, -1, 2, 0};
        c.change(x);
        hit = x.rayHit(VORN::Ray({1, -0.5f, 10}, {0, 0, -1}), at);
        EXPECT_FALSE(hit.first) << c.name;
        // A miss reports the distance -1, which no real hit can have.
        EXPECT_EQ(hit.second, -1.0f) << c.name;
    }
}

TEST_F(GUIElements, OwnSceneObjectsLiveWithTheElement)
{
    withScene();
    // Counts are compared with this start value, so manual objects the scene already holds do not
    // matter.
    const size_t manualBefore = host.scene->getNumMovableObjects(VORN::ManualObjectFactory::FACTORY_TYPE_NAME);
    VORN::SceneNode* node = nullptr;
    {
        // `true` asks for a node and two manual objects of its own. An element made without it has
        // none to draw with.
        auto e = std::make_shared<GUIElement>(true);
        ASSERT_NE(e->ownNode, nullptr);
        ASSERT_NE(e->contentObject, nullptr);
        ASSERT_NE(e->frameObject, nullptr);
        // Kept for the checks after the element is gone. The node is pooled rather than destroyed,
        // so the pointer stays good.
        node = e->ownNode;
        EXPECT_EQ(node->numAttachedObjects(), 2u);
        EXPECT_EQ(e->contentObject->getRenderQueueGroup(), 6);
        EXPECT_FALSE(e->frameObject->getVisible());  // hidden at creation
        EXPECT_TRUE(e->contentObject->getVisible());

        // The frame object shows while framed or with a background, and only while visible.
        e->setFramed(true);
        EXPECT_TRUE(e->frameObject->getVisible());
        e->setVisible(false);
        EXPECT_FALSE(e->frameObject->getVisible());
        EXPECT_FALSE(e->contentObject->getVisible());
        e->setVisible(true);
        e->setFramed(false);
        // With the frame just switched off, the background alone has to bring the object back.
        e->setShowBackground(true);
        EXPECT_TRUE(e->frameObject->getVisible());

        // The frame mesh: four strips and the panel, rebuilt in place while the count stays.
        e->setFramed(true);
        e->bounds = {0, -1, 3, 0};
        e->buildFrameMesh();
        ASSERT_EQ(e->frameObject->getNumSections(), 1u);
        const auto* section = e->frameObject->getSection(0);
        // Five rectangles of four vertices and two triangles each: 20 vertices and 30 indices.
        EXPECT_EQ(section->getVertices().size(), 20u);
        EXPECT_EQ(section->getIndices().size(), 30u);
        EXPECT_EQ(e->frameRectCount, 5);
        e->bounds = {0, -2, 3, 0};
        e->buildFrameMesh();
        // Still five rectangles, so the section is updated and not replaced.
        EXPECT_EQ(e->frameObject->getSection(0), section);
        // Vertex 4 is the first of the second rectangle, the bottom strip, on its upper edge. The
        // outer box ends 0.2 below the content, frame width plus margin at 0.1 each, and the strip
        // is 0.1 high: -2.2 + 0.1 = -2.1.
        EXPECT_FLOAT_EQ(section->getVertices()[4].position.y, -2.0f - 0.2f + 0.1f);
        e->setShowBackground(false);
        e->buildFrameMesh();
        // The count falls from five to four, so the mesh is made anew. The section is fetched
        // again, as the old pointer need not hold any more.
        EXPECT_EQ(e->frameObject->getSection(0)->getVertices().size(), 16u);

        e->setPosition({1, 2, 3});
        e->setSpaceMode(1);
        // The setters only store values. This call carries the position over to the element's own
        // node.
        e->updateTransform();
        EXPECT_EQ(node->getPosition(), Vector3(1, 2, 3));
        EXPECT_EQ(host.scene->getNumMovableObjects(VORN::ManualObjectFactory::FACTORY_TYPE_NAME), manualBefore + 2);
    }
    // Objects destroyed, node handed back to the pool.
    EXPECT_EQ(host.scene->getNumMovableObjects(VORN::ManualObjectFactory::FACTORY_TYPE_NAME), manualBefore);
    // The node goes back empty and without a parent, so its next user does not inherit anything
    // attached to it.
    EXPECT_EQ(node->numAttachedObjects(), 0u);
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(acquireSceneNode(), node);
}

TEST_F(GUIElements, ChildrenFollowDirtyFlagsAndOpacity)
{
    // Declared outside the block so that it outlives its parent.
    GUIElement child;
    {
        GUIElement parent;
        parent.addChild(&child);
        EXPECT_EQ(child.parentElement, &parent);
        parent.setOpacity(0.5f);
        child.setOpacity(0.5f);
        // The effective opacity is the product along the chain: 0.5 * 0.5 = 0.25.
        EXPECT_FLOAT_EQ(child.effectiveOpacity, 0.25f);
        clean(child);
        // The argument decides whether the layout is concerned. Without it the mark stays with the
        // parent, with it the children get both flags.
        parent.markDirty(false);
        EXPECT_FALSE(child.layoutDirty);
        parent.markDirty(true);
        EXPECT_TRUE(child.layoutDirty && child.geometryDirty);
        clean(child);
        parent.setSize(4, 4);  // a size change lays the children out again
        EXPECT_TRUE(child.layoutDirty);
        // The child is only marked for layout. It does not take over the parent's size.
        EXPECT_EQ(child.currentSize, (std::array<float, 2>{1, 1}));
    }
    // The parent went away: the child no longer points to it.
    EXPECT_EQ(child.parentElement, nullptr);
}

// --- element record --------------------------------------------------------------------------------

void fill(GUIElement& e)
{
    // Needs more than 32 bits, so a shortened id would not survive the round trip. The fields are
    // written directly, past the setters with their tolerances and side effects.
    e.uniqueId = 0x123456789AB;
    e.spaceMode = 1;
    e.position = {1.5f, -2.25f, 1e-30f};
    // Negative zero equals zero when compared as a number, which is why the comparison below looks
    // at the bits.
    e.scale = {2, 3, -0.0f};
    e.orientation = Quaternion(0.5f, -0.5f, 0.5f, -0.5f);
    e.frameWidth = 0.02f;
    e.contentMargin = 0.03f;
    e.framed = true;
    e.enabled = false;
    e.hAlign = 2;
    e.vAlign = 1;
    e.requestedSize = {5, 0.3f};
    e.frameColour = ColourValue(0.1f, 0.2f, 0.3f, 0.4f);
    e.backgroundColour = ColourValue(0.5f, 0.6f, 0.7f, 0.8f);
    e.textColour = ColourValue(0.9f, 1.0f, 0.0f, 0.25f);
    e.opacity = 0.75f;
    e.keepAspect = false;
    e.fixedAspect = 1.25f;
    // Uses the top bit, and the next value is negative, so the full width and the sign are both
    // put to the test.
    e.visibilityMask = 0xFFFFFFF0u;
    e.auxValue = -7;
}

// Leaves out the ids, as old records carry none, and the current size, which is not saved itself
// but set from the requested one on loading. The callers check these where they apply.
void expectSameRecordFields(const GUIElement& a, const GUIElement& b)
{
    EXPECT_EQ(a.spaceMode, b.spaceMode);
    EXPECT_EQ(std::bit_cast<uint32_t>(a.position.z), std::bit_cast<uint32_t>(b.position.z));
    EXPECT_EQ(a.position, b.position);
    EXPECT_EQ(std::bit_cast<uint32_t>(a.scale.z), std::bit_cast<uint32_t>(b.scale.z));
    EXPECT_EQ(a.scale, b.scale);
    EXPECT_EQ(a.orientation, b.orientation);
    EXPECT_EQ(a.frameWidth, b.frameWidth);
    EXPECT_EQ(a.contentMargin, b.contentMargin);
    EXPECT_EQ(a.framed, b.framed);
    EXPECT_EQ(a.enabled, b.enabled);
    EXPECT_EQ(a.hAlign, b.hAlign);
    EXPECT_EQ(a.vAlign, b.vAlign);
    EXPECT_EQ(a.requestedSize, b.requestedSize);
    EXPECT_EQ(a.frameColour, b.frameColour);
    EXPECT_EQ(a.backgroundColour, b.backgroundColour);
    EXPECT_EQ(a.textColour, b.textColour);
    EXPECT_EQ(a.opacity, b.opacity);
    EXPECT_EQ(a.keepAspect, b.keepAspect);
    EXPECT_EQ(a.fixedAspect, b.fixedAspect);
    EXPECT_EQ(a.visibilityMask, b.visibilityMask);
    EXPECT_EQ(a.auxValue, b.auxValue);
}

TEST_F(GUIElements, RecordRoundTripAndEveryTruncation)
{
    GUIElement e;
    fill(e);
    ArchiveWriter w;
    e.save(w);

    Loader loader(w.bytes());
    GUIElement back;
    back.load(loader, kArchiveVersion);
    // Loading must consume exactly what saving wrote, or the next object in an archive would start
    // at the wrong byte.
    EXPECT_TRUE(loader.atEnd());
    expectSameRecordFields(e, back);
    // The running id of the saved element comes back as the file id. The unique id is restored as
    // itself.
    EXPECT_EQ(back.fileId, e.runtimeId);
    EXPECT_EQ(back.uniqueId, e.uniqueId);
    EXPECT_EQ(back.currentSize, e.requestedSize);
    // The loaded scale gives way to the computed one at the next transform update.
    back.updateTransform();
    // For a world element that is 1 on each axis, whatever scale the record held.
    EXPECT_EQ(back.scale, Vector3::UNIT_SCALE);

    // Tries each shorter piece from one byte up to one byte less than the whole, so a field cut in
    // the middle is covered as well as one that is absent.
    for (size_t cut = 1; cut < w.bytes().size(); ++cut) {
        Loader shortLoader(w.bytes().substr(0, cut));
        // A new element for each cut, as a failed load may leave some fields already filled.
        GUIElement part;
        try {
            part.load(shortLoader, kArchiveVersion);
            // Records the failure and goes on, so one run lists each length that loaded without an
            // error.
            ADD_FAILURE() << "no error at " << cut;
        } catch (const LoaderError& error) {
            EXPECT_STREQ(error.what(), "Loader error");
        }
    }
}

TEST_F(GUIElements, OldRecordsHaveNoIdPart)
{
    GUIElement e;
    fill(e);
    ArchiveWriter full;
    e.save(full);
    // Without the id part: the running id (word) and the unique id (varint) dropped.
    ArchiveWriter idOnly;
    // Saving through the base reference writes only the id part, which shows how many bytes it
    // takes.
    static_cast<const LoadableIDObject&>(e).save(idOnly);
    // The first byte is common to both outputs and stays. The rest of the id part is skipped: if
    // it were 10 bytes long in all, bytes 1 to 9 would go and the record would continue from byte
    // 10.
    const std::string bytes = full.bytes().substr(0, 1) + full.bytes().substr(idOnly.bytes().size());

    Loader loader(bytes);
    GUIElement back;
    // The archive version passed here, not the data, tells load to expect the old form.
    back.load(loader, 370);
    EXPECT_TRUE(loader.atEnd());
    expectSameRecordFields(e, back);
    // The saved element had a unique id, so 0 shows that none was read from the bytes.
    EXPECT_EQ(back.uniqueId, 0);
}

}  // namespace
