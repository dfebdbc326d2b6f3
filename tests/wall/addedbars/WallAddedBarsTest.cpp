// The bars a user adds to a wall: straight bar pairs placed from one click, the bar runs of the
// wall, the crossings that can take a shrouding wire and the wires made there. The parts' own
// bars are put into their groups by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/MultiLine.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_endpoint.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_flatHoopSetting.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;
using VORN::Vector3;

namespace {

constexpr float kTol = 1e-5f;

// A 6 m wall, 2.9 high and 0.2 thick; with the opening (2, 3) x (0.9, 2) its segments are body
// 0-1.55, end member 1.55-2, the opening over a lower link part 2-3, end member 3-3.45 and body
// 3.45-6, under a coupling beam from 2.0 up. Cover 0.02, bottom joint 0.02, top joint 0.14.
std::shared_ptr<Wall_prefab3D> wallOf(float length, bool opening, int32_t type = 0)
{
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {length, 2.9f, 0.2f};
    wall->mainSetting->wallPrefabType = type;
    if (opening)
        wall->addOpening(wall->clampOpening({2.0f, 2.0f, 3.0f, 0.9f, 0}, -1));
    wall->layoutSegments(true);
    return wall;
}

// A straight bar from a to b in the part's frame, in a group of the part made for the test.
void addPartBarOfKind(subwall_base& part, RebarBatch*& slot, const Vector3& a, const Vector3& b, float radius,
                int32_t kind = RebarKind::Plain)
{
    part.ensureRebarBatch(slot, 0, false);
    auto bar = slot->addRebar(kind);
    bar->setRadius(radius);
    MultiLine shape;
    shape.addPoint(a);
    shape.addPoint(b);
    bar->setShape(shape);
}

// Vertical bars at the given x on both faces (z -+0.05, radius 0.006) and horizontal bars at the
// given y on both faces (z -+0.062, radius 0.005), in wall coordinates.
struct PartBars {
    RebarBatch* vertical = nullptr;
    RebarBatch* horizontal = nullptr;
};

void addFaceBars(subwall_base& part, PartBars& bars, const std::vector<float>& xs, const std::vector<float>& ys,
                 bool bothFacesVertical = true)
{
    const Vector3 p = part.getPosition();
    const float top = part.size.y, length = part.size.x;
    for (float x : xs)
        for (float z : {-0.05f, 0.05f}) {
            const float depth = bothFacesVertical ? z : -0.05f;
            addPartBarOfKind(part, bars.vertical, {x - p.x, 0.1f, depth}, {x - p.x, top - 0.1f, depth}, 0.006f);
        }
    for (float y : ys)
        for (float z : {-0.062f, 0.062f})
            addPartBarOfKind(part, bars.horizontal, {0.05f, y - p.y, z}, {length - 0.05f, y - p.y, z}, 0.005f);
}

subwall_base* partOfSegment(const Wall_prefab3D& wall, size_t segment)
{
    return wall.segments.at(segment)->parts.at(0);
}

std::vector<std::shared_ptr<RebarData>> barsOf(const RebarBatch* group)
{
    return group ? group->copyRebarList(true) : std::vector<std::shared_ptr<RebarData>>{};
}

void expectColours(const RebarBatch& group, int r, int g, int b)
{
    EXPECT_NEAR(group.customColour[0], r / 255.0f, kTol);
    EXPECT_NEAR(group.customColour[1], g / 255.0f, kTol);
    EXPECT_NEAR(group.customColour[2], b / 255.0f, kTol);
    EXPECT_NEAR(group.secondCustomColour[0], 0.7f * r / 255.0f, kTol);
    EXPECT_NEAR(group.secondCustomColour[1], 0.7f * g / 255.0f, kTol);
    EXPECT_NEAR(group.secondCustomColour[2], 0.7f * b / 255.0f, kTol);
}

}  // namespace

TEST(WallAddedBarsTest, BarPairsEndAtOpeningsEndMembersAndTheBeam)
{
    struct Case {
        const char* name;
        float x, y;
        bool vertical;
        int32_t segment;
        float x0, y0, x1, y1;
        float zNear, zFar;  // the two bars' depths
    };
    // Bodies carry vertical bars at -+0.05 (r 0.006) and horizontal bars at -+0.062 (r 0.005); a
    // pair of radius 0.005 lies just inside the former, just outside the latter. Parts without
    // bars give the faces (-+0.1).
    const Case cases[] = {
        {"vertical in a body, up to the beam", 0.8f, 1.0f, true, 0, 0.8f, 0.04f, 0.8f, 2.0f, -0.039f, 0.039f},
        {"vertical in the far body", 5.0f, 2.5f, true, 4, 5.0f, 0.04f, 5.0f, 2.0f, -0.039f, 0.039f},
        {"vertical under an opening ends a cover below it", 2.5f, 0.5f, true, 2, 2.5f, 0.04f, 2.5f, 0.88f, -0.095f,
         0.095f},
        {"vertical above an opening starts a cover above it; below the beam too short", 2.5f, 2.3f, true, -1, 0, 0,
         0, 0, 0, 0},
        {"vertical in an end member", 1.7f, 1.0f, true, 1, 1.7f, 0.04f, 1.7f, 2.0f, -0.095f, 0.095f},
        {"horizontal in the first body ends at the end member's face", 0.8f, 1.0f, false, 0, 0.02f, 1.0f, 1.55f,
         1.0f, -0.072f, 0.072f},
        {"horizontal in the far body starts at the end member's face", 4.5f, 1.0f, false, 4, 3.45f, 1.0f, 5.98f,
         1.0f, -0.072f, 0.072f},
        {"horizontal in an end member beside the opening", 1.8f, 1.0f, false, 1, 1.57f, 1.0f, 1.98f, 1.0f, 0.095f,
         -0.095f},
        {"horizontal below the sill runs on to the next end member", 1.8f, 0.5f, false, 1, 1.57f, 0.5f, 3.0f, 0.5f,
         0.095f, -0.095f},
        {"horizontal through the sill part between the end members", 2.5f, 0.5f, false, 2, 2.0f, 0.5f, 3.0f, 0.5f,
         0.095f, -0.095f},
        {"horizontal in the opening hits no part", 2.5f, 1.5f, false, -1, 0, 0, 0, 0, 0, 0},
        {"beyond the wall", 6.5f, 1.0f, true, -1, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto wall = wallOf(6.0f, true);
        PartBars first, far;
        addFaceBars(*partOfSegment(*wall, 0), first, {0.5f}, {1.5f});
        addFaceBars(*partOfSegment(*wall, 4), far, {4.0f}, {1.5f});
        const float r = 0.005f;
        ASSERT_EQ(wall->addStraightBarPair({c.x, c.y}, c.vertical, r), c.segment);
        RebarBatch* group = c.vertical ? wall->barGroupCV : wall->barGroupCH;
        if (c.segment < 0) {
            EXPECT_TRUE(barsOf(group).empty());
            continue;
        }
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(c.vertical ? wall->barGroupCH : wall->barGroupCV, nullptr);
        const auto bars = barsOf(group);
        ASSERT_EQ(bars.size(), 2u);
        const float depths[2] = {c.zNear, c.zFar};
        for (size_t i = 0; i < 2; ++i) {
            const RebarData& bar = *bars[i];
            EXPECT_EQ(bar.kindFlag, RebarKind::Plain);
            EXPECT_FLOAT_EQ(bar.radius, r);
            ASSERT_EQ(bar.shape.lines.size(), 1u);
            const auto& v = bar.shape.lines[0].vertices;
            ASSERT_EQ(v.size(), 2u);
            EXPECT_NEAR(v[0].x, c.x0, kTol);
            EXPECT_NEAR(v[0].y, c.y0, kTol);
            EXPECT_NEAR(v[1].x, c.x1, kTol);
            EXPECT_NEAR(v[1].y, c.y1, kTol);
            EXPECT_NEAR(v[0].z, depths[i], kTol);
            EXPECT_NEAR(v[1].z, depths[i], kTol);
            EXPECT_EQ(v[0].arcValue, 0.0f);
            EXPECT_EQ(v[1].arcValue, 0.0f);
        }
    }
}

TEST(WallAddedBarsTest, WithoutBeamAVerticalPairEndsBelowTheTopJointAndTheBottomJoint)
{
    // Kept as the wall has always done it: the top end lies one bottom joint lower than the top
    // of the precast part less the cover.
    auto wall = wallOf(3.0f, false);
    ASSERT_EQ(wall->beamPart, nullptr);
    ASSERT_EQ(wall->addStraightBarPair({1.0f, 1.0f}, true, 0.006f), 0);
    for (const auto& bar : barsOf(wall->barGroupCV)) {
        const auto& v = bar->shape.lines[0].vertices;
        EXPECT_NEAR(v[0].y, 0.02f + 0.02f, kTol);
        EXPECT_NEAR(v[1].y, 2.9f - 0.14f - 0.02f - 0.02f, kTol);
    }
}

TEST(WallAddedBarsTest, AHorizontalPairShorterThanFiveCentimetresIsRefused)
{
    // End members 0.08 wide: a pair in the one left of the opening would run from its left face
    // plus the cover to the opening less the cover, 0.04.
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {6.0f, 2.9f, 0.2f};
    wall->mainSetting->endPoinComponentMinLength = 0.08f;
    wall->addOpening(wall->clampOpening({2.0f, 2.0f, 3.0f, 0.9f, 0}, -1));
    wall->layoutSegments(true);
    const subwall_base* member = partOfSegment(*wall, 1);
    ASSERT_EQ(member->kind, subwall_base::kEndpoint);
    ASSERT_NEAR(member->getElevationRect().left, 1.92f, kTol);
    EXPECT_EQ(wall->addStraightBarPair({1.95f, 1.0f}, false, 0.005f), -1);
    EXPECT_TRUE(barsOf(wall->barGroupCH).empty());
    // Below the sill it runs on to the next end member and is long enough.
    EXPECT_EQ(wall->addStraightBarPair({1.95f, 0.5f}, false, 0.005f), 1);
}

TEST(WallAddedBarsTest, GroupsAreMadeOnceWithTheirColours)
{
    auto wall = wallOf(6.0f, true);
    ASSERT_EQ(wall->addStraightBarPair({0.8f, 1.0f}, true, 0.006f), 0);
    RebarBatch* vertical = wall->barGroupCV;
    ASSERT_NE(vertical, nullptr);
    ASSERT_EQ(wall->addStraightBarPair({5.0f, 1.0f}, true, 0.006f), 4);
    EXPECT_EQ(wall->barGroupCV, vertical);
    EXPECT_EQ(barsOf(vertical).size(), 4u);
    expectColours(*vertical, 166, 76, 91);
    EXPECT_EQ(vertical->layerIndex, 19);
    ASSERT_EQ(wall->addStraightBarPair({0.8f, 1.0f}, false, 0.006f), 0);
    ASSERT_NE(wall->barGroupCH, nullptr);
    expectColours(*wall->barGroupCH, 172, 64, 167);
    std::vector<ShroudingData> one(1);
    one[0].first = {1.0f, 1.0f, -0.05f};
    one[0].second = {1.0f, 1.0f, 0.05f};
    wall->addShroudingWires(one);
    ASSERT_NE(wall->barGroupCS, nullptr);
    expectColours(*wall->barGroupCS, 89, 105, 97);
    EXPECT_EQ(wall->barGroupCS->layerIndex, 19);
    for (RebarBatch* group : {wall->barGroupCV, wall->barGroupCH, wall->barGroupCS})
        EXPECT_EQ(group->getOwner().lock().get(), wall.get());
}

TEST(WallAddedBarsTest, RunsComeFromTheBarsOfThePartsAndTheAddedGroupsMergedPerLine)
{
    auto wall = wallOf(3.0f, false);
    subwall_base& body = *partOfSegment(*wall, 0);
    const float py = body.getPosition().y;
    PartBars bars;
    addFaceBars(body, bars, {1.0f}, {1.0f});
    // A second horizontal bar on the line y = 1, overlapping the first along it, merges into it.
    RebarBatch* extra = nullptr;
    addPartBarOfKind(body, extra, {2.0f, 1.0f - py, 0.03f}, {2.9f, 1.0f - py, 0.03f}, 0.005f);
    // A tie across the thickness makes two runs at its two depths, which merge into one.
    RebarBatch* ties = nullptr;
    addPartBarOfKind(body, ties, {0.4f, 0.5f - py, -0.07f}, {0.45f, 0.5f - py, 0.07f}, 0.004f);
    // Shrouding wires make no runs.
    RebarBatch* wires = nullptr;
    body.ensureRebarBatch(wires, 0, false);
    auto wire = std::dynamic_pointer_cast<ShroudingWireRebarData>(wires->addRebar(RebarKind::ShroudingWire));
    wire->setWireParams({2.5f, 2.0f, -0.05f}, {2.5f, 2.0f, 0.05f}, 0.006f, 0.006f, 0, 0, 0, false, 0);
    wire->buildWireShape();
    // A bar without a shape in an added group makes no run.
    ASSERT_EQ(wall->addStraightBarPair({0.5f, 0.3f}, false, 0.005f), 0);
    wall->barGroupCH->clear();
    wall->barGroupCH->addRebar(RebarKind::Plain);
    // An added vertical pair at x = 2.2.
    ASSERT_EQ(wall->addStraightBarPair({2.2f, 1.0f}, true, 0.005f), 0);

    const auto runs = wall->collectShroudingRuns();
    const auto& [horizontal, vertical] = *runs;
    ASSERT_EQ(horizontal.size(), 2u);
    EXPECT_NEAR(horizontal[0].y0, 0.5f, kTol);
    EXPECT_NEAR(horizontal[0].z0, -0.07f, kTol);
    EXPECT_NEAR(horizontal[0].z1, 0.07f, kTol);
    EXPECT_NEAR(horizontal[1].y0, 1.0f, kTol);
    EXPECT_NEAR(horizontal[1].x0, 0.05f, kTol);
    EXPECT_NEAR(horizontal[1].x1, 2.95f, kTol);
    EXPECT_NEAR(horizontal[1].z0, -0.062f, kTol);
    EXPECT_NEAR(horizontal[1].z1, 0.062f, kTol);
    ASSERT_EQ(vertical.size(), 2u);
    EXPECT_NEAR(vertical[0].x0, 1.0f, kTol);
    EXPECT_NEAR(vertical[0].z0, -0.05f, kTol);
    EXPECT_NEAR(vertical[0].z1, 0.05f, kTol);
    EXPECT_NEAR(vertical[0].radius, 0.006f, kTol);
    EXPECT_NEAR(vertical[1].x0, 2.2f, kTol);
    // Just inside the body's vertical bars: -0.044 + 0.005 and 0.044 - 0.005.
    EXPECT_NEAR(vertical[1].z0, -0.039f, kTol);
    EXPECT_NEAR(vertical[1].z1, 0.039f, kTol);
}

TEST(WallAddedBarsTest, CandidatesAtCrossingsOfRunsOnBothFaces)
{
    auto wall = wallOf(3.0f, false);
    subwall_base& body = *partOfSegment(*wall, 0);
    PartBars bars;
    addFaceBars(body, bars, {1.0f, 2.2f}, {1.0f});
    const auto candidates = wall->shroudingCandidates();
    ASSERT_EQ(candidates->size(), 2u);
    struct Want {
        float x;
        int32_t side;
    };
    const Want wants[] = {{1.0f, 0}, {2.2f, 1}};  // the horizontal run's middle lies at 1.5
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const ShroudingData& c = (*candidates)[i];
        // The vertical bars (-+0.05, r 0.006) lie inside the horizontal ones (-+0.062, r 0.005).
        EXPECT_NEAR(c.first.x, wants[i].x, kTol);
        EXPECT_NEAR(c.first.y, 1.0f, kTol);
        EXPECT_NEAR(c.first.z, -0.05f, kTol);
        EXPECT_NEAR(c.second.x, wants[i].x, kTol);
        EXPECT_NEAR(c.second.y, 1.0f, kTol);
        EXPECT_NEAR(c.second.z, 0.05f, kTol);
        EXPECT_NEAR(c.radiusStart, 0.006f, kTol);
        EXPECT_NEAR(c.radiusEnd, 0.006f, kTol);
        EXPECT_NEAR(c.startOffset, 0.012f - 0.001f, kTol);
        EXPECT_NEAR(c.endOffset, 0.012f - 0.001f, kTol);
        EXPECT_EQ(c.turnCode, wants[i].side);
        EXPECT_EQ(c.equalRadii, 0);
        EXPECT_EQ(c.legLength, 0.0f);
        EXPECT_FLOAT_EQ(c.constant, 0.004f);
    }
}

TEST(WallAddedBarsTest, TheRunWithTheLargerFirstDepthGivesTheFirstRadius)
{
    // Only horizontal bars in the body; an added vertical pair lies at the faces less its radius
    // (-+0.095), outside the horizontal bars (-+0.062).
    auto wall = wallOf(3.0f, false);
    PartBars bars;
    addFaceBars(*partOfSegment(*wall, 0), bars, {}, {1.0f});
    ASSERT_EQ(wall->addStraightBarPair({1.5f, 1.0f}, true, 0.005f), 0);
    const auto candidates = wall->shroudingCandidates();
    ASSERT_EQ(candidates->size(), 1u);
    const ShroudingData& c = candidates->front();
    EXPECT_NEAR(c.first.z, -0.062f, kTol);
    EXPECT_NEAR(c.second.z, 0.062f, kTol);
    EXPECT_NEAR(c.startOffset, (-0.062f + 0.095f) + (0.005f - 0.005f), kTol);
    EXPECT_NEAR(c.endOffset, (0.095f - 0.062f) + (0.005f - 0.005f), kTol);
    // The crossing lies exactly at the middle of the horizontal run: not right of it.
    EXPECT_EQ(c.turnCode, 0);
}

TEST(WallAddedBarsTest, CrossingsWithoutDepthOrNearAWireGiveNoCandidate)
{
    struct Case {
        const char* name;
        bool bothFaces;
        std::vector<float> wireXs;  // wires of the added group at y = 1
        bool partWire;              // a wire of the body at (1, 1)
        std::vector<float> want;
    };
    const Case cases[] = {
        {"bars of one face only", false, {}, false, {}},
        {"a wire 0.005 away", true, {1.005f}, false, {2.2f}},
        {"a wire 0.02 away", true, {1.02f}, false, {1.0f, 2.2f}},
        {"a wire of the body", true, {}, true, {2.2f}},
        {"wires on both crossings", true, {1.0f, 2.2f}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto wall = wallOf(3.0f, false);
        subwall_base& body = *partOfSegment(*wall, 0);
        PartBars bars;
        addFaceBars(body, bars, {1.0f, 2.2f}, {1.0f}, c.bothFaces);
        std::vector<ShroudingData> wires;
        for (float x : c.wireXs) {
            ShroudingData w;
            w.first = {x, 1.0f, -0.05f};
            w.second = {x, 1.0f, 0.05f};
            wires.push_back(w);
        }
        if (!wires.empty())
            wall->addShroudingWires(wires);
        if (c.partWire) {
            RebarBatch* slot = nullptr;
            body.ensureRebarBatch(slot, 0, false);
            auto wire = std::dynamic_pointer_cast<ShroudingWireRebarData>(slot->addRebar(RebarKind::ShroudingWire));
            const Vector3 p = body.getPosition();
            wire->setWireParams(Vector3(1.0f, 1.0f, -0.05f) - p, Vector3(1.0f, 1.0f, 0.05f) - p, 0.006f, 0.006f, 0,
                                0, 0, false, 0);
            wire->buildWireShape();
        }
        const auto candidates = wall->shroudingCandidates();
        ASSERT_EQ(candidates->size(), c.want.size());
        for (size_t i = 0; i < c.want.size(); ++i)
            EXPECT_NEAR((*candidates)[i].first.x, c.want[i], kTol);
    }
}

TEST(WallAddedBarsTest, WiresAreMadeFromTheCandidatesAndCloseTheirCrossings)
{
    struct Case {
        const char* name;
        int32_t type;  // 2: a wall of end members only
        uint8_t flag;
        bool sameHitch;
    };
    const Case cases[] = {
        {"body without the same-hitch rule", 0, 0, false},
        {"body with the same-hitch rule", 0, 1, true},
        {"end member with the same-hitch rule", 2, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto wall = wallOf(3.0f, false, c.type);
        subwall_base& part = *partOfSegment(*wall, 0);
        if (auto* flat = dynamic_cast<subwall_flat*>(&part)) {
            ASSERT_TRUE(flat->hoopSetting);
            flat->hoopSetting->wallShroud_forceSameHitchRadius = c.flag;
        } else {
            auto* member = dynamic_cast<subwall_endpoint*>(&part);
            ASSERT_TRUE(member && member->hoopSetting);
            member->hoopSetting->wallShroud_forceSameHitchRadius = c.flag;
        }
        PartBars bars;
        addFaceBars(part, bars, {1.0f, 2.2f}, {1.0f});
        auto candidates = wall->shroudingCandidates();
        ASSERT_EQ(candidates->size(), 2u);
        for (ShroudingData& entry : *candidates)
            entry.constant = 0.012f * 0.5f;  // the command's diameter x 0.5
        wall->addShroudingWires(*candidates);
        const auto made = barsOf(wall->barGroupCS);
        ASSERT_EQ(made.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            const auto* wire = dynamic_cast<const ShroudingWireRebarData*>(made[i].get());
            ASSERT_NE(wire, nullptr);
            const ShroudingData& from = (*candidates)[i];
            EXPECT_EQ(wire->kindFlag, RebarKind::ShroudingWire);
            EXPECT_FLOAT_EQ(wire->radius, 0.006f);
            EXPECT_TRUE(wire->wireStart.positionEquals(from.first, 1e-6f));
            EXPECT_TRUE(wire->wireEnd.positionEquals(from.second, 1e-6f));
            EXPECT_FLOAT_EQ(wire->wrappedRadiusStart, from.radiusStart);
            EXPECT_FLOAT_EQ(wire->wrappedRadiusEnd, from.radiusEnd);
            EXPECT_FLOAT_EQ(wire->startOffset, from.startOffset);
            EXPECT_FLOAT_EQ(wire->endOffset, from.endOffset);
            EXPECT_EQ(wire->turnCode, from.turnCode);
            EXPECT_EQ(wire->equalRadii, c.sameHitch);
            EXPECT_FALSE(wire->shape.lines.empty());
            EXPECT_TRUE(wire->offset.positionEquals(from.first, 1e-6f));
        }
        EXPECT_TRUE(wall->shroudingCandidates()->empty());
    }
}
