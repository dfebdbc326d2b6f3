// The cut of meshes by the rising section box's top: a box cut halfway gives its four sides as
// four merged lines, placed by the object's transform; the animation draws it at the box top.
#include <gtest/gtest.h>

#include <cmath>

#include "building/AssemblingAnimation.h"
#include "column/Column2.h"
#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "render/CollisionData3.h"
#include "render/SectionOutline.h"

using namespace zel;
using VORN::Vector3;

namespace {

// A unit cube from (0, 0, 0) to (1, 1, 1), two triangles per face.
const std::vector<Vector3> kCube{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1},
                                 {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}};
const std::vector<int32_t> kCubeFaces{0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                      1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};

double totalLength(const std::vector<Segment3>& s)
{
    double sum = 0;
    for (const auto& [a, b] : s)
        sum += a.distance(b);
    return sum;
}

class FixedView : public AnimationView {
public:
    RenderPackage* package() override { return nullptr; }
    int shownFloorIndex() override { return -1; }
    void showFloor(int) override {}
    void setSectionBox(bool, const Vector3&, const Vector3&) override {}
};

}  // namespace

TEST(SectionOutlineTest, HalfwayCutOfABoxIsItsFourSides)
{
    std::vector<Segment3> cut;
    cutMeshAtHeight(kCube.data(), kCube.size(), kCubeFaces.data(), kCubeFaces.size(), Vector3(10, 0, 0),
                    Vector3(2, 1, 1), VORN::Quaternion::IDENTITY, 0.5f, cut);
    EXPECT_EQ(cut.size(), 8u);  // two triangles per side face
    const auto merged = mergeCollinearSegments(cut, 0.008726535f, 0.001f);
    ASSERT_EQ(merged.size(), 4u);
    EXPECT_NEAR(totalLength(merged), 2 * 2 + 2 * 1, 1e-5);
    for (const auto& [a, b] : merged) {
        EXPECT_FLOAT_EQ(a.y, 0.5f);
        EXPECT_GE(std::min(a.x, b.x), 10.0f - 1e-5f);
        EXPECT_LE(std::max(a.x, b.x), 12.0f + 1e-5f);
    }
    // Above or below the box nothing is cut; broken indices are skipped.
    cut.clear();
    cutMeshAtHeight(kCube.data(), kCube.size(), kCubeFaces.data(), kCubeFaces.size(), Vector3::ZERO,
                    Vector3::UNIT_SCALE, VORN::Quaternion::IDENTITY, 1.5f, cut);
    const std::vector<int32_t> broken{0, 5, 99};
    cutMeshAtHeight(kCube.data(), kCube.size(), broken.data(), broken.size(), Vector3::ZERO, Vector3::UNIT_SCALE,
                    VORN::Quaternion::IDENTITY, 0.5f, cut);
    EXPECT_TRUE(cut.empty());
}

TEST(SectionOutlineTest, MergingKeepsApartWhatIsNotOneLine)
{
    const std::vector<Segment3> pieces{
        {{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {2, 0, 0}},       // touching: one line
        {{3, 0, 0}, {4, 0, 0}},                                // same line, apart
        {{0, 0, 0.01f}, {1, 0, 0.01f}},                        // parallel, 1 cm off
        {{0, 0, 0}, {1, 0, 0.1f}},                             // turned by about 6 degrees
        {{5, 0, 5}, {5, 0, 5}},                                // a point
    };
    const auto merged = mergeCollinearSegments(pieces, 0.008726535f, 0.001f);
    EXPECT_EQ(merged.size(), 4u);
    EXPECT_NEAR(totalLength(merged), 2 + 1 + 1 + std::sqrt(1.01), 1e-5);
}

TEST(SectionOutlineTest, AnimationDrawsTheCutAtTheRisingTop)
{
    BuildingRecord record;
    auto floor = makeObject<FloorLayer>();
    record.floors.push_back(floor);
    auto column = makeObject<Column2>();
    floor->addChild(column);
    column->layerColours = 0;  // cast in place: revealed by the box
    column->localBounds = VORN::Aabb::newFromExtents(Vector3(0, 0, 0), Vector3(1, 1, 1));
    column->setScaleIfChanged(Vector3(1, 3, 1));
    auto mesh = std::make_shared<GeoMeshData>();
    mesh->meshPositions = std::make_shared<Vector3Array>();
    for (const auto& p : kCube)
        mesh->meshPositions->push_back(p);
    mesh->triangleIndices = std::make_shared<IndexArray>();
    for (int32_t i : kCubeFaces)
        mesh->triangleIndices->push_back(i);
    column->collisionMesh = mesh;

    AssemblingAnimation a;
    a.setView(std::make_shared<FixedView>());
    a.buildFrom(record);
    ASSERT_EQ(a.sectionTracks.size(), 1u);
    a.play();
    a.time = 1.0f;  // halfway through the 2 s rise: u = 0.5 ^ 0.5
    a.advance(0.0f, false);
    ASSERT_TRUE(a.sectionOutline());
    auto* outline = static_cast<Shape3D*>(a.sectionOutline().get());
    EXPECT_TRUE(outline->isDisplayed());
    const float top = 3.0f * std::sqrt(0.5f);
    EXPECT_NEAR(outline->getPosition().y, top, 1e-4f);
    EXPECT_EQ(outline->outline->lines.size(), 4u);
    a.time = 2.5f;
    a.advance(0.0f, false);
    EXPECT_FALSE(outline->isDisplayed());
}
