// The wall's automatic flip from the slab regions recognised beside it, and the notches cut at
// the beam ends recognised on it. The recognition results and the beams are built by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "beam/Beam2.h"
#include "recognition/SearchResult.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;
using VORN::Vector3;

namespace {

// A turned wall makes a mix-up of wall and world axes visible; with an unturned one both frames
// would share their directions.
const VORN::Quaternion kTurn(VORN::Radian(0.5f), Vector3::UNIT_Y);

std::shared_ptr<Wall_prefab3D> placedWall(const VORN::Quaternion& q = kTurn)
{
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {6.0f, 2.9f, 0.2f};
    wall->setPosition({10.0f, 0.0f, 5.0f}, false, false);
    wall->setOrientation(q, false);
    wall->layoutSegments(true);
    return wall;
}

// The local point is turned first and shifted afterwards; shifting first would turn the wall's
// position as well.
Vector3 notchWorldPoint(const Wall_prefab3D& wall, const Vector3& local)
{
    return wall.getPosition() + wall.getOrientation() * local;
}

// Gives the wall its own recognition result and returns it, so that a test can link regions or
// beams to it. Without this step autoFlip and cutBeamNotches have nothing to work from.
std::shared_ptr<SearchResult> resultOf(Wall_prefab3D& wall)
{
    auto own = std::make_shared<SearchResult>(8);
    wall.searchResult = own;
    return own;
}

// A square slab region of half size h around the world point.
std::shared_ptr<SearchResult> regionAround(const Vector3& at, float h, int32_t kind = 4)
{
    auto region = std::make_shared<SearchResult>(kind);
    // The corners go round the square in order, so the outline does not cross itself. The sides
    // follow the world axes, not the wall's.
    for (const auto& [dx, dz] : {std::pair{-h, -h}, {h, -h}, {h, h}, {-h, h}})
        region->recognisedOutline.push_back(Vector3(at.x + dx, 0.0f, at.z + dz));
    return region;
}

}  // namespace

TEST(WallAutoFlipTest, FlipsOnlyWhenTheSlabsLieOnTheOuterSideAlone)
{
    struct Case {
        const char* name;
        std::vector<Vector3> regionsAt;  // local points the regions are centred on
        int32_t kind;
        bool hidden;
        bool flips;
    };
    // Region centres lie this far from the wall's centre line, which is 0.1 beyond the face.
    // Positive z is the inner side, negative z the outer one.
    const float T = 0.2f;
    // The side is probed at separate points along the wall. A region of half size 0.05 reaches at
    // most about 0.07 along it, so one at 3.0 or 5.0 meets a sample while one at 3.5 falls between
    // two. Only results of kind 4 that are not hidden count.
    const Case cases[] = {
        {"no linked region", {}, 4, false, false},
        {"regions on both sides", {{3.0f, 0, T}, {3.0f, 0, -T}}, 4, false, false},
        {"a region on the inner side only", {{3.0f, 0, T}}, 4, false, false},
        {"a region on the outer side only", {{3.0f, 0, -T}}, 4, false, true},
        {"a region met only by the last outer sample", {{5.0f, 0, -T}}, 4, false, true},
        {"a region between two samples", {{3.5f, 0, -T}}, 4, false, false},
        {"an outer result of another kind", {{3.0f, 0, -T}}, 3, false, false},
        {"a hidden outer region", {{3.0f, 0, -T}}, 4, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto wall = placedWall();
        auto own = resultOf(*wall);
        // Holds the regions until the case is over, so they are alive when autoFlip follows the
        // links, whatever the links themselves own.
        std::vector<std::shared_ptr<SearchResult>> keep;
        for (const Vector3& local : c.regionsAt) {
            keep.push_back(regionAround(notchWorldPoint(*wall, local), 0.05f, c.kind));
            keep.back()->hidden = c.hidden;
            own->addLink(keep.back());
        }
        // Taken before the flip, because the wall's origin moves to its former far end: the wall
        // turns round but stays on the same ground.
        const Vector3 end = notchWorldPoint(*wall, {6.0f, 0, 0});
        const VORN::Quaternion before = wall->getOrientation();
        EXPECT_EQ(wall->autoFlip(), c.flips);
        if (c.flips) {
            EXPECT_NEAR(wall->getPosition().x, end.x, 1e-4f);
            EXPECT_NEAR(wall->getPosition().z, end.z, 1e-4f);
            // The region now lies on the inner side.
            EXPECT_FALSE(wall->autoFlip());
        } else {
            // Compared component by component without tolerance: a wall that is not flipped must
            // not have its orientation recomputed, even with a result that is nearly equal.
            const VORN::Quaternion after = wall->getOrientation();
            EXPECT_TRUE(after.w == before.w && after.x == before.x && after.y == before.y && after.z == before.z);
        }
    }
}

TEST(WallAutoFlipTest, NothingWithoutARecognitionResult)
{
    auto wall = placedWall();
    const Vector3 p = wall->getPosition();
    EXPECT_FALSE(wall->autoFlip());
    // The tolerance is zero, so the position must be exactly the old one.
    EXPECT_TRUE(wall->getPosition().positionEquals(p, 0.0f));
}

namespace {

// A recognised beam of the width from the point `from` (wall frame, on the wall's base) running
// at `degrees` to the wall in plan for 4 m, with a beam object at the height.
struct RecognisedBeam {
    std::shared_ptr<SearchResult> result;
    // Null when the case asks for no model. The struct holds the beam so that it lives as long as
    // the test uses the result.
    std::shared_ptr<Beam2> beam;
};

RecognisedBeam beamResult(const Wall_prefab3D& wall, const Vector3& from, float degrees, float width, float height,
                          bool withModel = true)
{
    // Both directions are built in the wall frame and then turned with the wall. At 90 degrees the
    // beam runs along local z and its width lies along local x.
    const float a = degrees * float(M_PI) / 180.0f;
    const Vector3 along = wall.getOrientation() * Vector3(std::cos(a), 0, std::sin(a));
    const Vector3 across = wall.getOrientation() * Vector3(-std::sin(a), 0, std::cos(a));
    const Vector3 start = notchWorldPoint(wall, from), end = start + along * 4.0f;
    RecognisedBeam out;
    out.result = std::make_shared<SearchResult>(3);
    // The outline is flat at y 0, so it carries no height; that can only come from the linked beam
    // object.
    for (const Vector3& corner : {start - across * (width / 2), end - across * (width / 2),
                                  end + across * (width / 2), start + across * (width / 2)})
        out.result->recognisedOutline.push_back(Vector3(corner.x, 0.0f, corner.z));
    if (withModel) {
        out.beam = makeObject<Beam2>();
        // The beam object stands at the far end of the outline, away from the wall, so its plan
        // position cannot stand in for the beam end on the wall.
        out.beam->setPosition({end.x, height, end.z}, false, false);
        out.result->addLinkedObject(out.beam);
    }
    return out;
}

// The box (left, right, bottom, top) of each free opening of the wall.
std::vector<std::array<float, 4>> openingBoxes(const Wall_prefab3D& wall)
{
    std::vector<std::array<float, 4>> out;
    for (const SingleLine& line : wall.openingOutlines) {
        // Starts with the limits inverted, so the first vertex replaces all four.
        std::array<float, 4> box{FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX};
        for (const auto& v : line.vertices) {
            box[0] = std::min(box[0], v.x);
            box[1] = std::max(box[1], v.x);
            box[2] = std::min(box[2], v.y);
            box[3] = std::max(box[3], v.y);
        }
        // Checked here so that every notch read by a test is also known to go through the wall.
        EXPECT_EQ(line.kind, Wall_prefab3D::kThroughFace);
        out.push_back(box);
    }
    return out;
}

}  // namespace

TEST(WallBeamNotchTest, ANotchAtEveryBeamEndRestingOnTheWall)
{
    struct Case {
        const char* name;
        Vector3 from;  // the beam end on the wall side, wall frame
        float degrees;
        bool withModel;
        bool notched;
        bool square = false;  // the wall unturned, so the end lies at its place to the bit
    };
    // The cases close in on each limit. The angle limit lies between 20 and 21 degrees, the wall's
    // two ends are themselves excluded while 0.001 inside counts, and across the wall an end at
    // 0.1 counts but one at 0.102 does not.
    const Case cases[] = {
        {"square to the wall", {3.0f, 0, 0}, 90.0f, true, true},
        {"at 21 degrees", {3.0f, 0, 0}, 21.0f, true, true},
        {"at 20 degrees runs along the wall", {3.0f, 0, 0}, 20.0f, true, false},
        {"along the wall", {1.0f, 0, 0}, 0.0f, true, false},
        {"from the other side", {3.0f, 0, 0}, 270.0f, true, true},
        {"ending exactly at the wall's start", {0.0f, 0, 0}, 90.0f, true, false, true},
        {"ending exactly at the wall's end", {6.0f, 0, 0}, 90.0f, true, false, true},
        {"ending just after the wall's start", {0.001f, 0, 0}, 90.0f, true, true, true},
        {"ending beyond the wall's face", {3.0f, 0, 0.102f}, 90.0f, true, false},
        {"ending just within the face", {3.0f, 0, 0.1f}, 90.0f, true, true},
        {"without a beam object", {3.0f, 0, 0}, 90.0f, false, false},
    };
    const float width = 0.25f, beamHeight = 2.6f, depth = 0.05f, widening = 0.01f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto wall = c.square ? placedWall(VORN::Quaternion::IDENTITY) : placedWall();
        auto own = resultOf(*wall);
        const RecognisedBeam beam = beamResult(*wall, c.from, c.degrees, width, beamHeight, c.withModel);
        own->addLink(beam.result);
        wall->cutBeamNotches(widening, depth);
        const auto boxes = openingBoxes(*wall);
        if (!c.notched) {
            EXPECT_TRUE(boxes.empty());
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        // A beam at 270 degrees has a negative sine, so the absolute value keeps the width
        // positive.
        const float s = std::fabs(std::sin(c.degrees * float(M_PI) / 180.0f));
        // A slanted beam covers more of the wall's length than its own width. At 90 degrees the
        // half width is 0.125 + 0.01 = 0.135, so the notch runs from 2.865 to 3.135; at 21 degrees
        // it is about 0.349 + 0.01 = 0.359. The widening is added on each side, after the slant.
        const float half = width / s * 0.5f + widening;
        EXPECT_NEAR(boxes[0][0], c.from.x - half, 1e-4f);
        EXPECT_NEAR(boxes[0][1], c.from.x + half, 1e-4f);
        // The bottom lies the depth below the beam's height, 2.6 - 0.05 = 2.55.
        EXPECT_NEAR(boxes[0][2], beamHeight - depth, 1e-4f);
        // The top comes to 3.74, above the 2.9 high wall, so the notch is open upwards.
        EXPECT_NEAR(boxes[0][3], 2.9f - 0.14f - 0.02f + 1.0f, 1e-4f);
    }
}

TEST(WallBeamNotchTest, SeveralBeamsAndRemovedBeams)
{
    auto wall = placedWall(VORN::Quaternion::IDENTITY);
    auto own = resultOf(*wall);
    const RecognisedBeam first = beamResult(*wall, {1.0f, 0, 0}, 90.0f, 0.2f, 2.6f);
    const RecognisedBeam second = beamResult(*wall, {4.0f, 0, 0}, 90.0f, 0.3f, 2.5f);
    const RecognisedBeam gone = beamResult(*wall, {5.5f, 0, 0}, 90.0f, 0.2f, 2.6f);
    // The removed beam stays linked and would otherwise cut a notch from 5.4 to 5.6; only its
    // removed state keeps it out.
    gone.beam->setRemoved(true, false, false);
    for (const auto* b : {&first, &second, &gone})
        own->addLink(b->result);
    // With no widening and no depth the boxes show the bare beams: 1.0 with width 0.2 gives 0.9 to
    // 1.1, and 4.0 with width 0.3 gives 3.85 to 4.15.
    wall->cutBeamNotches(0.0f, 0.0f);
    auto boxes = openingBoxes(*wall);
    // Arrays compare by their first element, so this sorts by left edge and the checks do not
    // depend on the order of cutting.
    std::sort(boxes.begin(), boxes.end());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NEAR(boxes[0][0], 0.9f, 1e-4f);
    EXPECT_NEAR(boxes[0][1], 1.1f, 1e-4f);
    EXPECT_NEAR(boxes[0][2], 2.6f, 1e-4f);
    EXPECT_NEAR(boxes[1][0], 3.85f, 1e-4f);
    EXPECT_NEAR(boxes[1][1], 4.15f, 1e-4f);
    EXPECT_NEAR(boxes[1][2], 2.5f, 1e-4f);
}

TEST(WallBeamNotchTest, NothingWithoutARecognitionResult)
{
    auto wall = placedWall();
    wall->cutBeamNotches(0.01f, 0.05f);
    EXPECT_TRUE(wall->openingOutlines.empty());
}
