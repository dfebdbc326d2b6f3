// TC module joint lines of a slab panel and the outline layers of chamfered panels.
#include <gtest/gtest.h>

#include <cmath>

#include "PanelFixtures.h"
#include "geometry/MoveableMesh.h"
#include "slab/Plate.h"

using namespace zel;
using VORN::Vector3;

namespace {

// Shoelace area in x and z, the same for either vertex order; it takes the edges as straight.
float loopArea(const SingleLine& line)
{
    double a = 0;
    const auto& v = line.vertices;
    for (size_t i = 0; i < v.size(); ++i) {
        const auto& p = v[i];
        const auto& q = v[(i + 1) % v.size()];
        a += double(p.x) * q.z - double(q.x) * p.z;
    }
    return float(std::fabs(a) / 2);
}

}  // namespace

TEST(TcModuleJoints, JointLinesByModuleLayout)
{
    struct Case {
        const char* what;
        int slabType;
        int modules;  // bits: 1 = 2.4, 2 = 3.0
        float length;
        std::vector<float> joints;
    };
    // With both module lengths allowed, 5.4 can be filled as 3.0 + 2.4 or 2.4 + 3.0, and the joint
    // at 3.0 shows that the longer module comes first. 4.8 is 2.4 twice, with one joint at 2.4. A
    // length of 3.0 is a single module and has no joint.
    const Case cases[] = {
        {"composite slab: none", 0, 3, 5.4f, {}},
        {"PK3 slab: none", 1, 3, 5.4f, {}},
        {"one module long: no joint", 2, 3, 3.0f, {}},
        {"5.4 m: 3.0 + 2.4 beats 2.4 + 3.0", 2, 3, 5.4f, {3.0f}},
        {"4.8 m of 2.4 modules", 2, 1, 4.8f, {2.4f}},
        {"no module length: none", 2, 0, 5.4f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plateSetting s;
        s.slabType = c.slabType;
        s.tcModuleLengths = c.modules;
        auto panel = testpanel::rectangle(c.length, 0.6f, s);
        std::vector<Vector3> out;
        // With false the call only collects the points, so no mesh is set up here; the next test
        // passes true and needs one.
        panel->tcModuleJointLines(out, false);
        // Each joint gives two points, one on either long side, and the loop below indexes them in
        // pairs.
        ASSERT_EQ(out.size(), 2 * c.joints.size());
        for (size_t i = 0; i < c.joints.size(); ++i) {
            // The +Z crossing first.
            EXPECT_NEAR(out[2 * i].x, c.joints[i], 1e-4f);
            EXPECT_NEAR(out[2 * i].z, 0.6f, 1e-5f);
            EXPECT_NEAR(out[2 * i + 1].x, c.joints[i], 1e-4f);
            EXPECT_NEAR(out[2 * i + 1].z, 0.0f, 1e-5f);
        }
    }
}

TEST(TcModuleJoints, JointFacesInTheMesh)
{
    plateSetting s;
    s.slabType = 2;
    auto panel = testpanel::rectangle(5.4f, 0.6f, s);
    // A new mesh starts without polygons, so the single polygon expected below can only be the
    // joint's face.
    panel->mesh = std::make_shared<MoveableMesh>();
    const size_t before = panel->mesh->positions->size();
    std::vector<Vector3> out;
    panel->tcModuleJointLines(out, true);
    ASSERT_EQ(out.size(), 2u);
    ASSERT_EQ(panel->mesh->positions->size(), before + 4);
    ASSERT_EQ(panel->mesh->polygons->size(), 1u);
    // The third of the four new positions is expected at the top of the panel on the z = 0 side,
    // so this check depends on the order in which the face's corners are appended.
    const auto& top = (*panel->mesh->positions)[before + 2];
    EXPECT_NEAR(top.y, panel->thickness, 1e-6f);
    EXPECT_NEAR(top.z, 0.0f, 1e-6f);
    EXPECT_EQ((*panel->mesh->polygons)[0].loops.front().size(), 4u);
}

TEST(OutlineLayers, ChamferLayersAndHeights)
{
    struct Case {
        const char* what;
        bool top, bottom;
        float widthTop, widthBottom, lengthBottom;
        std::vector<float> heights;
        std::vector<bool> inset;  // per layer: the chamfered outline
    };
    // For a thickness of 0.06 a bottom chamfer of 0.02 breaks the height at 0.02 and a top chamfer
    // of 0.02 at 0.06 - 0.02 = 0.04. When the bottom chamfer takes the whole 0.06 the two upper
    // heights fall together and one is dropped, yet three layers are still expected.
    const Case cases[] = {
        {"bottom chamfer only", false, true, 0.02f, 0.02f, 0.02f, {0, 0.02f, 0.06f}, {true, false, false}},
        {"bottom chamfer through the whole thickness", false, true, 0.02f, 0.02f, 0.06f, {0, 0.06f},
         {true, false, false}},
        {"top chamfer only", true, false, 0.02f, 0.02f, 0.02f, {0, 0.04f, 0.06f}, {false, false, true}},
        {"both chamfers", true, true, 0.02f, 0.02f, 0.02f, {0, 0.02f, 0.04f, 0.06f}, {true, false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plateSetting s;
        s.chamferTop = c.top;
        s.chamferBottom = c.bottom;
        s.chamferWidthTop = c.widthTop;
        s.chamferWidthBottom = c.widthBottom;
        s.chamferLengthBottom = c.lengthBottom;
        s.chamferLengthTop = 0.02f;
        auto panel = testpanel::rectangle(3.0f, 1.2f, s);
        // Set before the layers are updated, because the top of the path and the start of the top
        // chamfer are measured from it.
        panel->thickness = 0.06f;
        panel->updateOutlineLayers(false);
        EXPECT_TRUE(panel->editedOutline.lines.empty());
        ASSERT_TRUE(panel->sweepPath);
        ASSERT_EQ(panel->sweepPath->lines.size(), 1u);
        // The sweep path is a single line whose vertices carry the layer heights in y.
        const auto& heights = panel->sweepPath->lines[0].vertices;
        ASSERT_EQ(heights.size(), c.heights.size());
        for (size_t i = 0; i < heights.size(); ++i)
            EXPECT_NEAR(heights[i].y, c.heights[i], 1e-6f);
        ASSERT_EQ(panel->profiles.size(), c.inset.size());
        // An inset layer loses 0.02 on each of its four sides: 2.96 x 1.16 = 3.4336 against 3.6
        // for the full outline.
        for (size_t i = 0; i < c.inset.size(); ++i) {
            // Later-pour joints: the whole loop offset inwards by the chamfer width.
            const float want = c.inset[i] ? (3.0f - 0.04f) * (1.2f - 0.04f) : 3.0f * 1.2f;
            EXPECT_NEAR(loopArea(panel->profiles.at(int(i))->lines[0]), want, 1e-4f) << i;
        }
        if (c.top && c.bottom) {
            // Compares the pointers, so two separate outlines of equal shape would fail; both
            // chamfer widths are 0.02 in this case.
            EXPECT_EQ(panel->profiles.at(0), panel->profiles.at(3));  // the bottom inset reused
        }
    }
}

TEST(OutlineLayers, PlainPanelClearsItsLayers)
{
    auto panel = testpanel::rectangle(3.0f, 1.2f);
    // Puts in a leftover layer, so that the empty map below shows the update removed it.
    panel->profiles[0] = panel->outline;
    panel->updateOutlineLayers(false);
    EXPECT_TRUE(panel->editedOutline.lines.empty());
    EXPECT_TRUE(panel->profiles.empty());
    // With nothing to trim, both calls return the pointer held in outline and not a new object.
    EXPECT_EQ(panel->computeEditedOutline(), panel->outline);
    EXPECT_EQ(panel->trimOutlineAtBeams(), panel->outline);
}

TEST(OutlineLayers, CloseJointChamferOnlyTowardsNeighbours)
{
    for (const int jointMode : {0, 1}) {
        SCOPED_TRACE(jointMode);
        plateSetting s;
        s.chamferBottom = true;
        s.chamferOnPiece = true;
        s.jointMode = jointMode;
        auto plate = makeObject<Plate>();
        plate->setOwnSetting(std::make_shared<plateSetting>(s));
        auto a = testpanel::rectangle(3.0f, 1.2f, s);
        auto b = testpanel::rectangle(3.0f, 1.2f, s);
        plate->addChild(a);
        plate->addChild(b);
        // Puts b's left edge on a's right edge at x = 3.0. Both panels are children of one plate,
        // which is what makes b a neighbour of a.
        b->setPositionPlain(Vector3(3.0f, 0, 0));
        a->updateOutlineLayers(false);
        // Layer 0 is the bottom inset. The chamfer width is not set in this test, so the areas
        // below rest on its default being 0.02: 2.98 x 1.2 = 3.576 with one side inset, 2.96 x
        // 1.16 = 3.4336 with all four.
        const float area = loopArea(a->profiles.at(0)->lines[0]);
        if (jointMode == 0) {
            EXPECT_NEAR(area, (3.0f - 0.02f) * 1.2f, 1e-4f);  // only the side at the neighbour
        } else {
            EXPECT_NEAR(area, (3.0f - 0.04f) * (1.2f - 0.04f), 1e-4f);  // later pour: all round
        }
    }
}
