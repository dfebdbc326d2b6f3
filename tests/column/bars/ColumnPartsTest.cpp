// The column steps after the vertical bars: grout pipes, hoops, lifting rings, air outlet and
// inserts, and the cable boxes on the faces.
#include <gtest/gtest.h>

#include <cmath>

#include "ColumnStackFixture.h"
#include "catalogue/CableBoxProperty2.h"
#include "catalogue/RingRebarProperty.h"
#include "layout/VirtualObjectView.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarData_Ring.h"
#include "geometry/MoveableMesh.h"
#include "geometry/SweptMesh.h"
#include "wall/WallBuildIn_Mesh.h"
#include "wall/WallBuildIn_base.h"

namespace zel {
namespace {

using testing::ColumnStack;
using testing::liveBars;

// The base ColumnStack is built first, so Z600 is already registered when the constructor asks for
// a column on floor 0. A test that needs another size registers its own detail and then replaces
// c.
struct Parts : ColumnStack {
    std::shared_ptr<Column2> c;
    explicit Parts(const std::string& detailName = "Z600") { c = fresh(0, detailName); }
    // A column whose bar steps are all still to run.
    std::shared_ptr<Column2> fresh(int floorIndex, const std::string& detailName)
    {
        auto made = column(floorIndex, 0, 0, detailName);
        // column() returns with its flags cleared, so the pending steps have to be marked after
        // it.
        made->verticalBarsDirty = made->barEndPartsDirty = 1;
        // 15 is 1 + 2 + 4 + 8, so all four faces may take grout pipes until a test narrows the
        // mask.
        made->setting->mGrountHoleDirMsk = 15;
        return made;
    }
    ~Parts()
    {
        // The property libraries outlive the test object. Without this a type such as CB86 would
        // still be registered when the next test runs in the same process. The base destructor
        // then clears the column sections.
        getPropertyLibrary(kPropertyCableBox).clear();
        getPropertyLibrary(kPropertyRingRebar).clear();
    }
};

// ---- lifting rings ----------------------------------------------------------------------------

struct PartRingCase {
    const char* what;
    int count;
    bool cavity;
    std::vector<std::pair<float, float>> positions;  // x, z
    // Number of rings whose orientation differs from identity.
    int turned;
};

TEST(ColumnRings, Table)
{
    // The expected places lie 0.1 inside the half sizes of the 0.8 by 0.5 detail: 0.4 - 0.1 = 0.3
    // along x and 0.25 - 0.1 = 0.15 along z. Rings are compared by index, so the long-axis pair
    // has to come before the short-axis pair.
    const PartRingCase cases[] = {
        {"two on the long axis", 2, false, {{-0.3f, 0}, {0.3f, 0}}, 0},
        {"one in the middle", 1, false, {{0, 0}}, 0},
        {"four: two turned on the short axis", 4, false, {{-0.3f, 0}, {0.3f, 0}, {0, -0.15f}, {0, 0.15f}}, 2},
        {"cavity column", 2, true, {}, 0},
    };
    for (const PartRingCase& k : cases) {
        SCOPED_TRACE(k.what);
        Parts p;
        // The detail must exist before fresh() refers to it by name. The constructor's own column
        // already stands at this plan point on floor 0, so the replacement goes on floor 1.
        p.detail("Z800", 0.8f, 0.5f, 0.011f, 0.01f);
        p.c = p.fresh(1, "Z800");
        p.c->setting->mRingsCount = k.count;
        p.c->setting->mColumnType = k.cavity ? 1 : 0;
        p.c->ringsDirty = 1;
        p.c->placeLiftingRings();
        const auto rings = liveBars(p.c->liftingRings);
        // A fatal check, because the loop below uses the ring index to read k.positions.
        ASSERT_EQ(rings.size(), k.positions.size());
        int turned = 0;
        for (size_t i = 0; i < rings.size(); ++i) {
            EXPECT_NEAR(rings[i]->offset.x, k.positions[i].first, 1e-5f);
            EXPECT_NEAR(rings[i]->offset.z, k.positions[i].second, 1e-5f);
            EXPECT_NEAR(rings[i]->offset.y, ColumnStack::kHeight, 1e-5f);
            auto* ring = dynamic_cast<RebarData_Ring*>(rings[i].get());
            ASSERT_NE(ring, nullptr);
            if (!(ring->ringOrientation == VORN::Quaternion::IDENTITY)) {
                ++turned;
                const VORN::Vector3 x = ring->ringOrientation * VORN::Vector3::UNIT_X;
                // The rotated unit x axis has length 1, so z = -1 leaves nothing for x and y. This
                // one component therefore proves a quarter turn about the vertical.
                EXPECT_NEAR(x.z, -1.0f, 1e-5f);
            }
        }
        EXPECT_EQ(turned, k.turned);
    }
}

TEST(ColumnRings, FourBackToTwoReusesTheFirstBars)
{
    Parts p;
    p.c->setting->mRingsCount = 4;
    p.c->ringsDirty = 1;
    p.c->placeLiftingRings();
    const auto four = liveBars(p.c->liftingRings);
    p.c->setting->mRingsCount = 2;
    // The count was written straight into the setting, so the step is marked pending by hand
    // before it runs again.
    p.c->ringsDirty = 1;
    p.c->placeLiftingRings();
    const auto two = liveBars(p.c->liftingRings);
    ASSERT_EQ(two.size(), 2u);
    // Shared pointers compare by address: the two remaining rings must be the same objects as the
    // first two of the four, not equal new ones.
    EXPECT_EQ(two[0], four[0]);
    EXPECT_EQ(two[1], four[1]);
}

// ---- air outlet and inserts -------------------------------------------------------------------

TEST(ColumnInserts, Mj2OnTwoFacesAtTwoHeights)
{
    Parts p;
    // 5 is 1 + 4, the two x faces. Two faces, two heights and two places across the face (z =
    // -0.15 and 0.15) give the 8 inserts expected below.
    p.c->setting->mMJ_MJ2Msk = 5;
    p.c->setting->mCreate_MJ_Holding = false;
    p.c->setting->mCreate_MJ_MJ3 = false;
    p.c->embeddedPartsDirty = 1;
    p.c->placeAirOutletAndInserts();
    const auto mj2 = liveBars(p.c->mj2Parts);
    ASSERT_EQ(mj2.size(), 8u);
    for (const auto& bar : mj2) {
        const auto& v = bar->shape.lines.front().vertices;
        ASSERT_EQ(v.size(), 2u);
        // The first vertex is the outer end, 0.1 mm proud of the face at 0.3. The second lies
        // inside the column by the insert depth. Absolute values let one check serve both the -x
        // and the +x face.
        EXPECT_NEAR(std::fabs(v[0].x), 0.3001f, 1e-6f);
        EXPECT_NEAR(std::fabs(v[0].z), 0.15f, 1e-6f);
        EXPECT_NEAR(std::fabs(v[0].x) - std::fabs(v[1].x), p.c->setting->mj2Depth(), 1e-6f);
        EXPECT_FLOAT_EQ(bar->radius, p.c->setting->mj2Radius());
    }
    EXPECT_TRUE(liveBars(p.c->holdingParts).empty());
    EXPECT_TRUE(liveBars(p.c->mj3Parts).empty());
    // A mask never derived (-1) places the family on every face.
    p.c->setting->mMJ_MJ2Msk = -1;
    p.c->embeddedPartsDirty = 1;
    p.c->placeAirOutletAndInserts();
    // Four faces with four inserts each. The 8 from the first run must not be counted on top, or
    // the result would be 24.
    EXPECT_EQ(liveBars(p.c->mj2Parts).size(), 16u);
}

TEST(ColumnInserts, AirOutletRisesFromTheKeyRecessAndLeavesThroughItsFace)
{
    struct Case {
        const char* what;
        int direction;
        float keyDepth;
        VORN::Vector3 exit;  // end vertex, before the offset
        float start;
    };
    // The outlet leaves at 0.02 + 0.55 = 0.57. A recess of 0.05 makes it start at 0.02 + 0.05 =
    // 0.07. A recess of 0.5 would start it at 0.52, just 0.05 below the exit, and there the start
    // falls back to 0.
    const float b0 = 0.02f, height = 0.55f;
    // Direction 6 holds bits 2 and 4, yet one outlet is expected, on the +z face of bit 2. Bit 1
    // is the -x face and bit 8 the -z face.
    const Case cases[] = {
        {"-x face", 1, 0.05f, {-0.3001f, b0 + height, 0}, b0 + 0.05f},
        {"bits 2 and 4: +z first", 6, 0.05f, {0, b0 + height, 0.3001f}, b0 + 0.05f},
        {"recess too deep to fit: from the origin", 8, 0.5f, {0, b0 + height, -0.3001f}, 0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Parts p;
        p.c->setting->mAirOutletDir = k.direction;
        p.c->setting->mKeyHole_Depth_Bottom = k.keyDepth;
        p.c->embeddedPartsDirty = 1;
        p.c->placeAirOutletAndInserts();
        const auto outlets = liveBars(p.c->airOutlets);
        ASSERT_EQ(outlets.size(), 1u);
        const auto& v = outlets[0]->shape.lines.front().vertices;
        // Rising inside the column and then turning out through a face takes at least three
        // points: start, bend and exit.
        ASSERT_GE(v.size(), 3u);
        EXPECT_NEAR(v.front().y, k.start, 1e-5f);
        EXPECT_TRUE(v.back().position().positionEquals(k.exit, 1e-4f));
        EXPECT_FLOAT_EQ(outlets[0]->radius, p.c->setting->airOutletRadius());
    }
    // A cavity column gets no air outlet, even with the step pending and the other settings left
    // as they are.
    Parts cavity;
    cavity.c->setting->mColumnType = 1;
    cavity.c->embeddedPartsDirty = 1;
    cavity.c->placeAirOutletAndInserts();
    EXPECT_TRUE(liveBars(cavity.c->airOutlets).empty());
}

TEST(ColumnInserts, AirOutletStepsAsideOfTheBarInItsWay)
{
    Parts p;
    auto detail = getColumn2DData("Z600");
    // The count includes the two corner bars, so 3 leaves one bar between them, in the middle of
    // the side. The record is shared by name, so the column sees the change once relayout() has
    // run.
    detail->setHSideCount(3);  // a middle h-side bar at z = 0 on both x faces
    detail->relayout();
    p.c->setting->mAirOutletDir = 1;
    p.c->setting->mAirOutletHeight = 1.5f;  // above the sleeves: the bar itself is in the way
    p.c->embeddedPartsDirty = 1;
    p.c->placeAirOutletAndInserts();
    const auto outlets = liveBars(p.c->airOutlets);
    ASSERT_EQ(outlets.size(), 1u);
    const float r = p.c->setting->airOutletRadius(), barRadius = detail->rbRadius_HSide;
    // The outlet moves along +z until 0.02 is clear between the two surfaces: bar radius, gap,
    // then outlet radius. With the fixture's side bars of 0.01 that is 0.03 + r.
    EXPECT_NEAR(outlets[0]->offset.z, barRadius + 0.02f + r, 1e-5f);
}

// ---- hoops ---------------------------------------------------------------------------------------

TEST(ColumnHoops, LevelsSplitBetweenTheSleeveZoneAndAbove)
{
    Parts p;
    // The vertical bar step is still pending and is not run here, while the checks below read
    // sleeves from the corner bars. The test thus relies on generateHoops() to bring those bars up
    // first.
    p.c->hoopsDirty = 1;
    p.c->generateHoops();
    const auto above = liveBars(p.c->hoops), zone = liveBars(p.c->addedHoops);
    EXPECT_FALSE(above.empty());
    EXPECT_FALSE(zone.empty());
    // The highest sleeve end is the dividing line: a level exactly on it belongs to the sleeve
    // zone. Were no sleeve found, this would stay 0 and the zone check would fail for a hoop at
    // any height above 0.
    float sleeveTop = 0;
    for (const auto& bar : liveBars(p.c->verticalCornerBars))
        if (AnchorPlate* s = bar->getEndAnchorPlate(true)) sleeveTop = std::max(sleeveTop, s->getDimension16() + s->position.y);
    for (const auto& bar : zone) EXPECT_LE(bar->offset.y, sleeveTop);
    for (const auto& bar : above) EXPECT_GT(bar->offset.y, sleeveTop);
    EXPECT_EQ(p.c->hoopShapeCount, static_cast<int32_t>(getColumn2DData("Z600")->hoops.size()));
    const auto detail = getColumn2DData("Z600");
    const ColumnSetting2& s = *p.c->setting;
    // The same level rule is worked out again from the settings. As the two batches must add up to
    // its size, a level may be neither lost nor placed in both.
    const auto levels = hoopLevels(s.onsiteHeightBottom() + s.hoopMarginBottom(), ColumnStack::kHeight - s.hoopMarginTop(),
                                   detail->hoopSpace1, detail->hoopSpace2, s.hoopDenseLengthBottom(),
                                   s.hoopDenseLengthTop());
    EXPECT_EQ(above.size() + zone.size(), levels.size());
    for (const auto& bar : above) {
        EXPECT_FLOAT_EQ(bar->radius, detail->hoopRadius);
        // One bar stands for a whole level: each loop of the detail is a separate line in its
        // shape.
        EXPECT_EQ(bar->shape.lines.size(), static_cast<size_t>(p.c->hoopShapeCount));
    }
    // The sleeve-zone loops pass around the sleeves: wider than the loops above.
    VORN::Vector3 maxA, minA, maxZ, minZ;
    // getBounds() takes the maximum first and the minimum second; swapped arguments would turn
    // both widths negative.
    above.front()->shape.lines.front().getBounds(maxA, minA);
    zone.front()->shape.lines.front().getBounds(maxZ, minZ);
    EXPECT_GT(maxZ.x - minZ.x, maxA.x - minA.x);
}

TEST(ColumnHoops, CavityColumnHasNoSleeveZoneLoops)
{
    Parts p;
    p.c->setting->mColumnType = 1;
    p.c->hoopsDirty = 1;
    p.c->generateHoops();
    // Zero loop shapes for the sleeve zone is the expected result for a cavity column, while the
    // ordinary hoops are still made.
    EXPECT_EQ(p.c->sleeveZoneHoopShapeCount, 0);
    EXPECT_GT(p.c->hoopShapeCount, 0);
}

// ---- grout pipes ---------------------------------------------------------------------------------

TEST(ColumnGrout, EverySleeveGetsPipesToAnAllowedFace)
{
    for (int mask : {15, 8, 0}) {
        SCOPED_TRACE(mask);
        Parts p;
        p.c->setting->mGrountHoleDirMsk = mask;
        // The pipes start from the sleeves on the vertical bars, so the bars have to exist before
        // routing.
        ColumnStack::verticalBars(*p.c);
        // Raised again so that the routing step is pending whatever state the bar step left the
        // flag in.
        p.c->barEndPartsDirty = 1;
        p.c->routeGroutPipes();
        EXPECT_EQ(p.c->barEndPartsDirty, 0);
        int routed = 0;
        for (RebarBatch* g : {p.c->verticalCornerBars, p.c->verticalBSideBars, p.c->verticalHSideBars})
            for (const auto& plate : g->collectAnchorPlatesOfType(true)) {
                // Plates without a far pipe are not counted. With mask 0 this has to be the case
                // for all of them, since routed must stay 0.
                if (!plate->farPipe) continue;
                ++routed;
                const auto& v = plate->farPipe->shape.lines.front().vertices;
                // Pipe vertices are relative to the pipe's offset, so the offset is added to
                // compare the end with the column faces.
                const VORN::Vector3 end = v.back().position() + plate->farPipe->offset;
                // The pipe end should stand 0.3 mm proud of the face at 0.3. The tolerance of 1 mm
                // still tells an end at the face from one left inside the column.
                const bool onX = std::fabs(std::fabs(end.x) - 0.3003f) < 1e-3f;
                const bool onZ = std::fabs(std::fabs(end.z) - 0.3003f) < 1e-3f;
                EXPECT_TRUE(onX || onZ);
                if (mask == 8) {
                    EXPECT_TRUE(onZ && end.z < 0);
                }
            }
        if (mask == 0) {
            EXPECT_EQ(routed, 0);
        } else {
            EXPECT_GT(routed, 0);
        }
    }
}

// ---- cable boxes ---------------------------------------------------------------------------------

struct BoxCase {
    const char* what;
    VORN::Vector3 point;
    bool allowed;
};

TEST(ColumnBoxes, PlaceTestTable)
{
    Parts p;
    // Half of 0.4 and 0.6 puts the faces at x = ±0.2 and z = ±0.3, although column() sets a square
    // outline of half size 0.3. The table therefore checks that the faces follow the detail.
    p.detail("Z46", 0.4f, 0.6f, 0.011f, 0.01f);
    p.c = p.fresh(1, "Z46");
    getPropertyLibrary(kPropertyCableBox).getOrCreate("CB86");
    // The pairs bracket the edge distance a box centre needs. On the x face 0.3 - 0.255 = 0.045
    // passes and 0.3 - 0.257 = 0.043 fails; on the z face 0.2 - 0.155 and 0.2 - 0.157 give the
    // same two values. At the bottom 0.045 passes and 0.0435 fails.
    const BoxCase cases[] = {
        {"x face, inside", {-0.2f, 1.0f, 0.255f}, true},
        {"x face, past the edge", {-0.2f, 1.0f, 0.257f}, false},
        {"z face, inside", {0.155f, 1.0f, 0.3f}, true},
        {"z face, past the edge", {0.157f, 1.0f, -0.3f}, false},
        {"too low", {0.2f, 0.0435f, 0.0f}, false},
        {"just high enough", {0.2f, 0.045f, 0.0f}, true},
        {"too high", {0.2f, ColumnStack::kHeight - 0.0435f, 0.0f}, false},
        {"on no face", {0.0f, 1.0f, 0.0f}, false},
    };
    for (const BoxCase& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(p.c->canPlaceBox(k.point, "CB86", nullptr), k.allowed);
    }
    // The table ran on a column without boxes, so it tested face, edge and height alone. From here
    // on a neighbour counts too: centres 0.0865 apart are refused and 0.088 apart accepted.
    p.c->addCableBox({-0.2f, 1.0f, 0.0f}, "CB86");
    EXPECT_FALSE(p.c->canPlaceBox({-0.2f, 1.0f, 0.0865f}, "CB86", nullptr));
    EXPECT_TRUE(p.c->canPlaceBox({-0.2f, 1.0f, 0.088f}, "CB86", nullptr));
    EXPECT_TRUE(p.c->canPlaceBox({0.2f, 1.0f, 0.0f}, "CB86", nullptr));  // another face
    EXPECT_TRUE(p.c->canPlaceBox({-0.2f, 1.0f, 0.0f}, "CB86", p.c->builtIns.front().get()));  // itself
}

TEST(ColumnBoxes, MoveStaysOnTheFaceAndDeleteComesBackOnUndo)
{
    Parts p;
    getPropertyLibrary(kPropertyCableBox).getOrCreate("CB86");
    p.c->addCableBox({-0.3f, 1.0f, 0.0f}, "CB86");
    p.c->addCableBox({-0.3f, 1.5f, 0.0f}, "CB86");
    // Closes the two additions as a step of their own, so that the undo at the end does not take
    // the boxes away again.
    p.undo.commitOpenRecords();
    auto first = std::make_shared<VirtualObjectView>();
    auto second = std::make_shared<VirtualObjectView>();
    // Control points belong to boxes by index: the first view drives builtIns[0]. The list is
    // filled with bare pointers, so the two shared pointers above must live as long as the column
    // uses it.
    p.c->builtInControlPoints = {first.get(), second.get()};
    // A move across the face normal is dropped.
    first->setPosition(VORN::Vector3(0.05f, 0.1f, 0.02f), false, false);
    EXPECT_TRUE(p.c->onControlPointMoved(first.get(), nullptr, VORN::Vector3::ZERO));
    auto* box = dynamic_cast<WallBuildIn_CableBox*>(p.c->builtIns[0].get());
    // A box position is measured in its face, so x here runs along the face. On the -x face the
    // 0.05 across is lost, the 0.02 along z becomes position.x, and the height becomes 1.0 + 0.1 =
    // 1.1.
    EXPECT_NEAR(box->position.x, 0.02f, 1e-6f);
    EXPECT_NEAR(box->position.y, 1.1f, 1e-6f);
    // A move onto the other box is refused.
    first->setPosition(VORN::Vector3(0, 0.45f, 0), false, false);
    EXPECT_FALSE(p.c->onControlPointMoved(first.get(), nullptr, VORN::Vector3::ZERO));
    EXPECT_NEAR(box->position.y, 1.1f, 1e-6f);

    auto kept = p.c->builtIns[1];
    EXPECT_TRUE(p.c->onControlPointDeleted(first.get(), nullptr, false));
    ASSERT_EQ(p.c->builtIns.size(), 1u);
    EXPECT_EQ(p.c->builtIns[0], kept);
    // The control point goes together with its box; otherwise the remaining indices would no
    // longer pair up.
    EXPECT_EQ(p.c->builtInControlPoints.size(), 1u);
    // Closes the records of the deletion, so that undo() has a finished step to take back.
    p.undo.commitOpenRecords();
    p.undo.undo();
    ASSERT_EQ(p.c->builtIns.size(), 2u);
    // Being back in the list is not enough: the restored box must also have lost its removed mark.
    for (const auto& item : p.c->builtIns) EXPECT_EQ(item->removed, 0);
    EXPECT_TRUE(p.c->canPlaceBox({-0.3f, 0.5f, 0.0f}, "CB86", nullptr));
}

TEST(ColumnBarVolume, OnlyThePartsAboveTheBodyCount)
{
    Parts p;
    ColumnStack::verticalBars(*p.c);
    // Hoops inside the body, their arc points already tessellated at their own level.
    p.c->hoopsDirty = 1;
    p.c->generateHoops();
    ASSERT_FALSE(liveBars(p.c->hoops).empty());
    for (RebarBatch* g : {p.c->hoops, p.c->addedHoops})
        for (const auto& bar : liveBars(g))
            for (SingleLine& line : bar->editShape().lines) line.buildArcCaches();
    const float b0 = p.c->setting->onsiteHeightBottom();
    MultiLine section = testing::squareOutline(0.3f);
    MultiLine path;
    path.addPoint(VORN::Vector3(0, b0, 0));
    path.addPoint(VORN::Vector3(0, ColumnStack::kHeight, 0));
    // buildExtrudedMesh() returns a bare pointer, and the shared pointer takes ownership of it.
    // The body runs from b0 up to 2.4 with the 0.6 square section.
    p.c->mesh = std::shared_ptr<MoveableMesh>(buildExtrudedMesh(&section, path, 3, true, 24));
    double expected = 0;
    for (RebarBatch* g : {p.c->verticalCornerBars, p.c->verticalBSideBars, p.c->verticalHSideBars})
        for (const auto& bar : liveBars(g))
            expected += (testing::barTop(*bar) - ColumnStack::kHeight) * M_PI * bar->radius * bar->radius;
    EXPECT_GT(expected, 0);
    EXPECT_NEAR(p.c->barVolumeOutsideBody(), expected, expected * 1e-3);
}

TEST(ColumnBoxes, RefitDrawsTheBoxesThroughTheMeshChild)
{
    Parts p;
    auto type = std::dynamic_pointer_cast<CableBoxProperty2>(getPropertyLibrary(kPropertyCableBox).getOrCreate("CB86"));
    p.c->addCableBox({0.1f, 1.0f, 0.3f}, "CB86");
    p.c->addCableBox({-0.3f, 1.0f, 0.0f}, "CB86");
    p.c->embeddedPartsDirty = 1;
    // This step also refits the cable boxes, which is why their dirty flag must be 0 afterwards.
    p.c->placeAirOutletAndInserts();
    ASSERT_NE(p.c->builtInBoxMesh, nullptr);
    EXPECT_EQ(p.c->builtInBoxesDirty, 0);
    EXPECT_EQ(p.c->builtInBoxMesh->items.size(), 2u);
    // The items are just a list until this call turns them into a mesh, so bounds can be read only
    // after it.
    p.c->builtInBoxMesh->updateRenderData();
    ASSERT_NE(p.c->builtInBoxMesh->mesh, nullptr);
    const VORN::Aabb& box = p.c->builtInBoxMesh->mesh->getBounds();
    // The +z box sticks out 0.4 mm and reaches its depth into the column.
    EXPECT_NEAR(box.getMaximum().z, 0.3004f, 1e-5f);
    // The factor 0.0005 halves the length and turns millimetres into metres, giving the upper edge
    // of a box centred at height 1.0.
    EXPECT_NEAR(box.getMaximum().y, 1.0f + type->length * 0.0005f, 1e-5f);
    EXPECT_NEAR(box.getMinimum().x, -0.3004f, 1e-5f);
    // A second refit rebuilds the item list instead of adding to it.
    p.c->refitBuiltInBoxes();
    EXPECT_EQ(p.c->builtInBoxMesh->items.size(), 2u);
}

}  // namespace
}  // namespace zel

namespace zel {
namespace {

TEST(ColumnRegeneration, OneRegenerationBuildsEveryBarStep)
{
    testing::ColumnStack s;
    auto c = s.column(0, 2.0f, 1.0f);
    SearchResult* result = c->getSearchResult();
    ASSERT_NE(result, nullptr);
    // The recognised outline is in plan coordinates: the column centre (2.0, 1.0) plus and minus
    // 0.3, which matches the 0.6 by 0.6 detail.
    for (auto [x, z] : {std::pair{1.7f, 0.7f}, {2.3f, 0.7f}, {2.3f, 1.3f}, {1.7f, 1.3f}})
        result->recognisedOutline.push_back(VORN::Vector3(x, 0, z));
    c->setDetailFlag(0);
    c->setDetailFlag(1);
    // The link flag is left out on purpose of the list: column() cleared it, so finding it set
    // after regenerate() shows that the new bars asked for linking.
    c->verticalBarsDirty = c->barEndPartsDirty = c->hoopsDirty = c->ringsDirty = c->embeddedPartsDirty = 1;
    c->markRenderDataDirty();
    c->regenerate();
    EXPECT_EQ(testing::liveBars(c->verticalCornerBars).size(), 4u);
    EXPECT_FALSE(testing::liveBars(c->hoops).empty());
    EXPECT_EQ(testing::liveBars(c->liftingRings).size(), 2u);
    EXPECT_FALSE(testing::liveBars(c->mj3Parts).empty());
    EXPECT_EQ(testing::liveBars(c->airOutlets).size(), 1u);
    EXPECT_EQ(c->barLinkDirty, 1);  // waits for the link pass
    for (uint8_t flag : {c->verticalBarsDirty, c->barEndPartsDirty, c->hoopsDirty, c->ringsDirty, c->embeddedPartsDirty})
        EXPECT_EQ(flag, 0);
    // The rings stand on the body top that the outline step set.
    EXPECT_NEAR(testing::liveBars(c->liftingRings).front()->offset.y, c->columnHeight(), 1e-6f);
}

}  // namespace
}  // namespace zel

namespace zel {
namespace {

TEST(WallBuildInMesh, OwnerGoneClearsTheItems)
{
    auto mesh = makeWallBuildInMesh();
    {
        // The owner lives only in this block, while the outer pointer keeps the mesh alive. The
        // mesh must cope with a parent that has disappeared.
        auto owner = makeObject<Column2>();
        owner->addChild(mesh);
        mesh->items.push_back(makeCableBox(0, 1, 0));
    }
    mesh->renderDirty = 1;
    mesh->updateRenderData();
    EXPECT_TRUE(mesh->items.empty());
    EXPECT_EQ(mesh->mesh, nullptr);
    // The flag is cleared even though nothing was built, so the orphaned mesh does not stay
    // pending.
    EXPECT_EQ(mesh->renderDirty, 0);
    EXPECT_EQ(mesh->getTypeFlag(), 0x10000000u);
}

}  // namespace
}  // namespace zel
