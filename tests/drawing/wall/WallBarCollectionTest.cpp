// The wall's bar collection: parts a section line cuts, bar boxes, view extents and the bar
// groups by class code, on walls laid out by the real wall code.
#include <gtest/gtest.h>

#include <cmath>

#include "WallTestWalls.h"
#include "geometry/MultiLine.h"
#include "layout/DimProcessor.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "vorn/core/Matrix4.h"
#include "wallpart/WallPartBarSlots.h"
#include "wallpart/subwall_beam.h"
#include "wallpart/subwall_link_base.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;
using namespace zel::walltest;

namespace {

subwall_base* firstOfKind(Wall_prefab3D& wall, int32_t kind)
{
    auto parts = wall.subWallsOfKind(kind);
    return parts.empty() ? nullptr : parts.front();
}

// One straight bar from a to b (part frame) in the part's slot.
void addBar(subwall_base& part, int slot, const VORN::Vector3& a, const VORN::Vector3& b)
{
    RebarBatch* group = barGroupInSlot(part, slot);
    ASSERT_NE(group, nullptr);
    auto bar = group->addRebar(RebarKind::Plain);
    MultiLine shape;
    shape.addPoint(a);
    shape.addPoint(b);
    bar->setShape(shape);
}

}  // namespace

TEST(WallBarCollectionTest, CutsFollowTheSegmentsWithStrictEdgesAndAMillimetreOfOverlap)
{
    auto wall = windowWall(false);  // no bars: only the concrete rectangles count
    ASSERT_NE(wall->beamPart, nullptr);
    const float beamY = wall->beamPart->getPosition().y;
    struct Case {
        const char* name;
        VORN::Vector2 start, end;
        bool horizontal;
        std::vector<int32_t> kinds;
    };
    const Case cases[] = {
        {"through the window", {-1, 1.5f}, {7, 1.5f}, true, {16, 32, 32, 16}},
        {"under the window", {-1, 0.5f}, {7, 0.5f}, true, {16, 32, 512, 32, 16}},
        {"at the window sill: the part below ends exactly there", {-1, 0.9f}, {7, 0.9f}, true, {16, 32, 32, 16}},
        {"through the beam", {-1, beamY + 0.1f}, {7, beamY + 0.1f}, true, {1, 16, 32, 32, 16}},
        {"ending 0.5 mm into the edge member", {-1, 1.5f}, {1.5505f, 1.5f}, true, {16}},
        {"ending 2 mm into the edge member", {-1, 1.5f}, {1.552f, 1.5f}, true, {16, 32}},
        {"vertical through the window", {2.5f, -1}, {2.5f, 4}, false, {1, 512}},
        {"vertical on the wall's start edge", {0.0f, -1}, {0.0f, 4}, false, {}},
        {"vertical just inside the start", {0.01f, -1}, {0.01f, 4}, false, {1, 16}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kindsOf(wall->partsAtCut(c.start, c.end, c.horizontal)), c.kinds) << c.name;
}

TEST(WallBarCollectionTest, BarsReachingAcrossTheLineCutTheirPart)
{
    auto wall = windowWall(false);
    subwall_beam* beam = wall->beamPart;
    ASSERT_NE(beam, nullptr);
    const float bottom = beam->getPosition().y;
    const std::vector<int32_t> withoutBeam{16, 32, 32, 16}, withBeam{1, 16, 32, 32, 16};
    EXPECT_EQ(kindsOf(wall->partsAtCut({-1, bottom - 0.05f}, {7, bottom - 0.05f}, true)), withoutBeam);
    // A hook of the beam hanging 0.1 below its concrete, through the line.
    beam->ensureRebarBatch(beam->bottomBars, 0, false);
    addBar(*beam, 1, {0.5f, 0.3f, 0}, {0.5f, -0.1f, 0});
    EXPECT_EQ(kindsOf(wall->partsAtCut({-1, bottom - 0.05f}, {7, bottom - 0.05f}, true)), withBeam);
    // Its box: the bar, moved by the part's place in the wall.
    const Wall_prefab3D::RebarBox box = wall->partsRebarBox({beam}, false);
    const VORN::Vector3 at = beam->getPosition();
    EXPECT_NEAR(box.min.x, at.x + 0.5f, 1e-5);
    EXPECT_NEAR(box.min.y, at.y - 0.1f, 1e-5);
    EXPECT_NEAR(box.max.y, at.y + 0.3f, 1e-5);
    // Parts whose kinds box no bars (the wall below the window) are cut by their concrete only.
    subwall_base* below = firstOfKind(*wall, subwall_base::kLinkBottom);
    below->ensureRebarBatch(static_cast<subwall_link_base*>(below)->verticalBars, 0, false);
    addBar(*below, 1, {0.5f, 0.1f, 0}, {0.5f, below->size.y + 0.1f, 0});
    EXPECT_TRUE(wall->partsRebarBox({below}, false).isEmpty());
}

TEST(WallBarCollectionTest, EmptyBoxesStayEmptyAndUniteToNothing)
{
    auto wall = windowWall(false);
    const Wall_prefab3D::RebarBox box = wall->partsRebarBox(wall->subWallsOfKind(16), true);
    EXPECT_TRUE(box.isEmpty());
    EXPECT_EQ(box.min.x, 3.4028235e38f);
    EXPECT_EQ(box.max.z, -3.4028235e38f);
    Wall_prefab3D::RebarBox other;
    other.add({1, 2, 3});
    other.unite(box);
    EXPECT_EQ(other.min, VORN::Vector3(1, 2, 3));
    EXPECT_EQ(other.max, VORN::Vector3(1, 2, 3));
}

TEST(WallBarCollectionTest, ClassificationVisitsTheSlotsOfEachKindInOrder)
{
    auto wall = windowWall(true);
    subwall_base* flat = firstOfKind(*wall, subwall_base::kFlat);
    subwall_base* member = firstOfKind(*wall, subwall_base::kEndpoint);
    ASSERT_TRUE(flat && member);
    // Panel slots 4 and 5 both file under 21, in slot order.
    auto classes = wall->classifyRebarBatches({flat});
    ASSERT_EQ(classes[21].size(), 2u);
    EXPECT_EQ(classes[21][0].get(), barGroupInSlot(*flat, 4));
    EXPECT_EQ(classes[21][1].get(), barGroupInSlot(*flat, 5));
    EXPECT_EQ(classes[11].front().get(), barGroupInSlot(*flat, 1));

    // Edge member: slot 6 under 12 unless the wall omits its second sleeve group.
    classes = wall->classifyRebarBatches({member});
    EXPECT_EQ(classes[12].size(), 2u);
    EXPECT_EQ(classes[20].front().get(), barGroupInSlot(*member, 8));
    wall->mainSetting->isTopFloorWall = 1;
    classes = wall->classifyRebarBatches({member});
    EXPECT_EQ(classes[12].size(), 1u);
    wall->mainSetting->isTopFloorWall = 0;

    // Structure type 2 leaves the edge members' hoops out of the box but not out of the codes.
    Wall_prefab3D::RebarBox hoopsOnly;
    const VORN::Matrix4 at = member->getLocalMatrix();
    for (int slot : {8, 9, 10}) {
        RebarBatch* g = barGroupInSlot(*member, slot);
        if (g && !g->copyRebarList(true).empty())
            for (const auto& bar : g->copyRebarList(true))
                for (const auto& line : bar->shape.lines)
                    for (const auto& v : line.vertices)
                        hoopsOnly.add(at.transformAffine(g->getLocalMatrix().transformAffine(v.position() + bar->offset)));
    }
    ASSERT_FALSE(hoopsOnly.isEmpty());
    const Wall_prefab3D::RebarBox withHoops = wall->partsRebarBox({member}, false);
    wall->mainSetting->wallPrefabType = 2;
    const Wall_prefab3D::RebarBox withoutHoops = wall->partsRebarBox({member}, false);
    EXPECT_EQ(wall->classifyRebarBatches({member}).count(21), 1u);
    EXPECT_LE(withHoops.min.z, hoopsOnly.min.z);
    EXPECT_GT(withoutHoops.min.z, hoopsOnly.min.z - 1e-6f);  // the hoops reached further out
    EXPECT_LT(withHoops.min.z, withoutHoops.min.z);
}

TEST(WallBarCollectionTest, ViewExtentsCoverWindowPlatesAndNeverHoldEmptyBoxes)
{
    auto wall = windowWall(false);
    wall->mainSetting->haveOutsideComponent = 1;
    wall->mainSetting->haveWarmComponent = 1;
    subwall_base* flat = firstOfKind(*wall, subwall_base::kFlat);
    subwall_base* plate = wall->wallPartFactory(subwall_base::kWindowPlateBottom);
    ASSERT_TRUE(flat && plate);
    plate->setSize({1.0f, 0.1f, 0.2f});
    plate->setPosition({2.0f, 0.8f, 0.0f}, false, false);

    // Seen from the end (+x): view x is the wall's -z, view y its y.
    VORN::Matrix4 endView = VORN::Matrix4::IDENTITY;
    endView[0][0] = 0;
    endView[0][2] = -1;
    endView[2][0] = 1;
    endView[2][2] = 0;
    DimProcessor processor;
    wall->setViewExtents(endView, processor, {flat, plate}, false);
    // The plate reaches 0.1 + 0.67 + 0.06 + 0.07 beyond the -z face (view x = -wall z).
    EXPECT_NEAR(processor.frameExtent[2], 0.1f + 0.67f + 0.06f + 0.07f, 1e-5);
    EXPECT_NEAR(processor.frameExtent[0], -0.1f, 1e-5);
    EXPECT_NEAR(processor.memberExtent[2], 0.9f, 1e-5);  // not clipped before the statistics step

    wall->statistics.overallMin = {0, 0, -0.5f};
    wall->statistics.overallMax = {6, 2.9f, 0.1f};
    wall->setViewExtents(endView, processor, {flat, plate}, false);
    EXPECT_NEAR(processor.memberExtent[2], 0.5f, 1e-5);   // outline clipped in depth
    EXPECT_NEAR(processor.frameExtent[2], 0.9f, 1e-5);    // the drawing extent is not

    // No parts: a zero box at the wall's centre, nothing non-finite.
    wall->setViewExtents(VORN::Matrix4::IDENTITY, processor, {}, false);
    for (float v : processor.frameExtent)
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(processor.frameExtent, (std::array<float, 4>{3.0f, 1.45f, 3.0f, 1.45f}));
    EXPECT_EQ(processor.memberExtent, processor.frameExtent);
    wall->removeChild(plate, true);
}

TEST(WallBarCollectionTest, BoxesKeptByTheStatisticsStepGiveTheSameCutsAndBoxes)
{
    auto wall = windowWall(true);
    wall->collectRebarStatistics(false);
    ASSERT_FALSE(wall->statistics.partBarBoxes.empty());
    std::vector<std::pair<std::vector<subwall_base*>, std::pair<VORN::Vector3, VORN::Vector3>>> kept;
    const auto cuts = [] {
        std::vector<std::tuple<VORN::Vector2, VORN::Vector2, bool>> out;
        for (float y : {0.05f, 0.5f, 0.9f, 1.5f, 2.05f, 2.5f, 2.85f})
            out.push_back({{-1, y}, {7, y}, true});
        for (float x : {0.0f, 0.3f, 1.56f, 2.5f, 3.0f, 5.9f})
            out.push_back({{x, -1}, {x, 4}, false});
        return out;
    }();
    for (const auto& [a, b, h] : cuts) {
        auto parts = wall->partsAtCut(a, b, h);
        const auto box = wall->partsRebarBox(parts, true);
        kept.push_back({parts, {box.min, box.max}});
    }
    wall->statistics.partBarBoxes.clear();
    for (size_t i = 0; i < cuts.size(); ++i) {
        const auto& [a, b, h] = cuts[i];
        auto parts = wall->partsAtCut(a, b, h);
        EXPECT_EQ(parts, kept[i].first) << i;
        const auto box = wall->partsRebarBox(parts, true);
        EXPECT_EQ(box.min, kept[i].second.first) << i;
        EXPECT_EQ(box.max, kept[i].second.second) << i;
    }
}
