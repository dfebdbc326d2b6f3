// Floor-wide analyses: which slab panels touch and which recognised elements meet them, and the
// installation order of the floor's beams.
#include <gtest/gtest.h>

#include <cmath>

#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "vorn/core/Quaternion.h"

using namespace zel;

namespace {

std::shared_ptr<subPlate> squarePanel(float x0, float z0, float size)
{
    auto panel = makeObject<subPlate>();
    for (const auto& [x, z] : {std::pair{x0, z0}, {x0 + size, z0}, {x0 + size, z0 + size}, {x0, z0 + size}})
        panel->baseOutline.addPoint({x, 0, z});
    panel->baseOutline.closeCurrentLine(true);
    return panel;
}

// A beam: any member of the beam kind, placed and turned about the vertical.
class Beam : public BaseObject {
public:
    const uint32_t& getTypeFlag() const override
    {
        static const uint32_t flag = 0x200;
        return flag;
    }
    void updateCollisionData() override {}
    void updateCollisionDataEx() override {}
};

std::shared_ptr<BaseObject> beamAt(FloorLayer& floor, float x, float z, float degrees)
{
    auto beam = makeObject<Beam>();
    beam->setPosition({x, 0, z}, false, false);
    const float half = degrees * 3.14159265f / 360.0f;
    beam->setOrientation(VORN::Quaternion(std::cos(half), 0, std::sin(half), 0), false);
    floor.addChild(beam);
    return beam;
}

}  // namespace

TEST(FloorAnalysesTest, PanelsSharingAnEdgeListEachOther)
{
    auto floor = makeObject<FloorLayer>();
    auto region = makeObject<Plate>();
    floor->addChild(region);
    region->setPosition({10, 0, 0}, false, false);
    auto a = squarePanel(0, 0, 1);
    auto b = squarePanel(1.001f, 0, 1);  // a gap within the tolerance
    auto far = squarePanel(5, 5, 1);
    for (auto& p : {a, b, far}) {
        p->level = 2.5f;
        region->addChild(p);
    }
    floor->refreshPanelLinks();

    ASSERT_EQ(a->linkGroups.count(1), 1u);
    ASSERT_EQ(a->linkGroups[1].size(), 4u);
    // Kept in the panel's own frame: b's first corner lies 1.001 along x from a's origin.
    EXPECT_NEAR(a->linkGroups[1][0].x, 1.001f, 1e-5f);
    EXPECT_NEAR(a->linkGroups[1][0].y, 2.5f, 1e-5f);
    EXPECT_EQ(b->linkGroups[1].size(), 4u);
    EXPECT_EQ(far->linkGroups.count(1), 0u);
    EXPECT_TRUE(a->shapeRefresh);
}

TEST(FloorAnalysesTest, ASinglePanelLosesGroupOneAndKeepsGroup128)
{
    auto floor = makeObject<FloorLayer>();
    auto region = makeObject<Plate>();
    floor->addChild(region);
    auto panel = squarePanel(0, 0, 1);
    region->addChild(panel);
    panel->linkGroups[1] = {{9, 9, 9}};
    panel->linkGroups[128] = {{7, 7, 7}};
    floor->refreshPanelLinks();
    EXPECT_EQ(panel->linkGroups.count(1), 0u);
    ASSERT_EQ(panel->linkGroups.count(128), 1u);
    EXPECT_EQ(panel->linkGroups[128].size(), 1u);
}

TEST(FloorAnalysesTest, RecognisedElementsMeetingAVertexJoinGroup128)
{
    auto floor = makeObject<FloorLayer>();
    auto region = makeObject<Plate>();
    floor->addChild(region);
    auto a = squarePanel(0, 0, 1);
    auto b = squarePanel(1, 0, 1);
    region->addChild(a);
    region->addChild(b);
    auto regionResult = std::make_shared<SearchResult>(4);
    region->linkReference(regionResult);
    auto meeting = std::make_shared<SearchResult>(5);
    for (const VORN::Vector3& p : {VORN::Vector3(1.0005f, 0, 1.0f), VORN::Vector3(1.5f, 0, 1.5f)})
        meeting->recognisedOutline.push_back(p);
    auto apart = std::make_shared<SearchResult>(5);
    apart->recognisedOutline.push_back(VORN::Vector3(0.5f, 0, 0.5f));
    auto hidden = std::make_shared<SearchResult>(5);
    hidden->recognisedOutline.push_back(VORN::Vector3(0, 0, 0));
    hidden->hidden = true;
    for (auto& r : {meeting, apart, hidden})
        regionResult->holes.push_back(r);

    floor->refreshPanelLinks();
    // (1.0005, 1) meets the shared corner (1, 1) of both panels within 0.001.
    ASSERT_EQ(a->linkGroups.count(128), 1u);
    EXPECT_EQ(a->linkGroups[128].size(), 2u);
    EXPECT_EQ(b->linkGroups[128].size(), 2u);
}

TEST(FloorAnalysesTest, BeamsAlongOneDirectionAreNumberedLineByLine)
{
    auto floor = makeObject<FloorLayer>();
    // 0.2 lies within 0 +- 0.3 and widens the window to 0.5; 0.7 lies beyond it.
    auto a = beamAt(*floor, 0, 0, 0);
    auto b = beamAt(*floor, 4, 0.2f, 0);
    auto c = beamAt(*floor, 8, 0.1f, 0);
    auto d = beamAt(*floor, 0, 0.7f, 0);
    floor->computeBeamInstallOrder();
    EXPECT_EQ(a->auxCode, 100u);
    EXPECT_EQ(b->auxCode, 101u);
    EXPECT_EQ(c->auxCode, 100u);
    EXPECT_EQ(d->auxCode, 110u);
}

TEST(FloorAnalysesTest, DirectionGroupsAndSense)
{
    struct Case {
        float degrees;
        uint32_t expected;  // the second beam's number; the first gets 100
    } cases[] = {
        {0.5f, 101},   // within one degree: the same group and line
        {2.0f, 110},   // a group of its own, numbered after the first group's line
        {180.0f, 101}, // pointing the other way is the same direction
    };
    for (const Case& k : cases) {
        auto floor = makeObject<FloorLayer>();
        auto first = beamAt(*floor, 0, 0, 0);
        auto second = beamAt(*floor, 5, 0.05f, k.degrees);
        floor->computeBeamInstallOrder();
        EXPECT_EQ(first->auxCode, 100u) << k.degrees;
        EXPECT_EQ(second->auxCode, k.expected) << k.degrees;
    }
}

TEST(FloorAnalysesTest, QueuedFloorsAreLinkedByTheNextUpdate)
{
    ObjectManager manager;
    manager.reset();
    auto floor = manager.currentBuilding().addFloor(1);
    auto region = makeObject<Plate>();
    floor->addChild(region);
    auto a = squarePanel(0, 0, 1);
    auto b = squarePanel(1, 0, 1);
    region->addChild(a);
    region->addChild(b);
    manager.relinkFloors = {0, 5, -1};  // indices past the list are skipped
    manager.update(0.0);
    EXPECT_EQ(a->linkGroups[1].size(), 4u);
    EXPECT_TRUE(manager.relinkFloors.empty());
    manager.clear();
}
