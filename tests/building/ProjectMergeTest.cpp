// The hand-over of a merged project between two building records: which members, results and
// drawing contents change floors, that each ends exactly one offset away from where it stood,
// and the slab settings a moved region keeps.
#include "building/ProjectMerge.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../model/PostLoadTestFakes.h"
#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactories.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "recognition/StrReferenceGraph.h"
#include "recognition/TextBatch.h"
#include "render/TextElement.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

using namespace zel;
using VORN::Vector3;

namespace {

// A member of any kind: only its type flag and position matter to the hand-over.
class MergeMember : public Shape3D {
public:
    explicit MergeMember(uint32_t flag) : flag_(flag) {}
    const uint32_t& getTypeFlag() const override { return flag_; }

private:
    uint32_t flag_;
};

std::shared_ptr<MergeMember> memberOf(FloorLayer& floor, uint32_t flag, const Vector3& at)
{
    auto m = makeObject<MergeMember>(flag);
    floor.addChild(m);
    m->setPosition(at, false, false);
    return m;
}

void square(VORN::FastArray<Vector3>& points, float x, float z)
{
    for (const Vector3& p : {Vector3(x, 0, z), Vector3(x + 1, 0, z), Vector3(x + 1, 0, z + 1), Vector3(x, 0, z + 1)})
        points.push_back(p);
}

void expectNear(const Vector3& actual, const Vector3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5) << what;
}

// Two buildings of two floors each: the current one (record 0) and a loaded project (record 1).
struct TwoBuildings {
    ObjectManager manager;
    std::shared_ptr<modeltest::RecordingServices> services = std::make_shared<modeltest::RecordingServices>();
    BuildingRecord* target = nullptr;
    BuildingRecord* source = nullptr;

    TwoBuildings()
    {
        manager.serviceOverride = services;
        manager.postLoadOverride = std::make_shared<PostLoadSteps>();
        target = &manager.currentBuilding();
        target->addFloor(1);
        target->addFloor(1);
        source = &manager.building(1);
        source->addFloor(1);
        source->addFloor(1);
    }
    FloorLayer& floorOf(BuildingRecord& b, int i) { return static_cast<FloorLayer&>(*b.floors[size_t(i)]); }
    FloorLayer& src(int i) { return floorOf(*source, i); }
    FloorLayer& dst(int i) { return floorOf(*target, i); }
    bool holds(FloorLayer& floor, const std::shared_ptr<BaseObject>& object)
    {
        return object->getOwner().lock().get() == &floor && !object->isRemoved();
    }
};

MergeKinds allKinds()
{
    MergeKinds k;
    k.plates = k.beams = k.columns = k.walls = k.stairs = k.referenceDrawing = k.referenceTexts = true;
    return k;
}

const Vector3 kOffset(3.5f, 0.0f, -2.25f);

}  // namespace

TEST(ProjectMerge, FloorChoiceAndOffset)
{
    struct Case {
        std::vector<int> choice;
        int sourceFloors;
        MergeChoiceCheck expected;
    } cases[] = {
        {{2, 2}, 2, MergeChoiceCheck::NoFloorChosen},     // both rows "未选择"
        {{}, 2, MergeChoiceCheck::NoFloorChosen},
        {{-1, 7}, 2, MergeChoiceCheck::NoFloorChosen},    // out of range counts as none
        {{1, 1}, 2, MergeChoiceCheck::FloorChosenTwice},
        {{0, 2, 0}, 2, MergeChoiceCheck::FloorChosenTwice},
        {{1, 2}, 2, MergeChoiceCheck::Ok},
        {{1, 0}, 2, MergeChoiceCheck::Ok},
    };
    for (const Case& c : cases)
        EXPECT_EQ(checkMergeChoice(c.choice, c.sourceFloors), c.expected) << c.choice.size();

    // Base points that differ only in height: the offset is the shift alone.
    expectNear(mergeOffset({1, 5, 2}, {1, -3, 2}, {40, 0, 0}), {40, 0, 0}, "height only");
    expectNear(mergeOffset({1, 0, 2}, {4, 7, -1}, {40, 0, 0}), {43, 0, -3}, "plan");
}

TEST(ProjectMerge, KindsTable)
{
    MergeKinds none;
    MergeKinds walls;
    walls.walls = true;
    for (uint32_t flag : {0x2000u, 0x4000u, 0x8000u, 0x10000u, 0x200u, 0x80000u, 0x100u, 0x10u, 0x2u})
        EXPECT_FALSE(isMergedKind(flag, none)) << flag;
    for (uint32_t flag : {0x4000u, 0x8000u, 0x10000u})
        EXPECT_TRUE(isMergedKind(flag, walls)) << flag;
    for (uint32_t flag : {0x2000u, 0x200u, 0x80000u, 0x100u, 0x40000u, 0x100000u})
        EXPECT_FALSE(isMergedKind(flag, walls)) << flag;
    const MergeKinds all = allKinds();
    for (uint32_t flag : {0x2000u, 0x4000u, 0x8000u, 0x10000u, 0x200u, 0x80000u, 0x100u})
        EXPECT_TRUE(isMergedKind(flag, all)) << flag;
    EXPECT_FALSE(isMergedKind(0x40000, all));
}

// Every merged member ends one offset away, with or without a recognition result; results and
// their display models, their items (linked from two regions) and the drawing's entities and
// texts too. Source floor 1 feeds target floor 0; source floor 0 is not chosen.
TEST(ProjectMerge, EverythingMergedEndsOneOffsetAway)
{
    TwoBuildings m;
    FloorLayer& s = m.src(1);
    FloorLayer& t = m.dst(0);

    auto column = memberOf(s, 0x2000, {1, 0.2f, 1});          // no recognition result
    auto stair = memberOf(s, 0x100, {-4, 0.5f, 6});
    auto wall = memberOf(s, 0x8000, {2, 0, 9});
    auto beam = memberOf(s, 0x200, {5, 0.1f, -1});
    auto other = memberOf(s, 0x40000, {7, 0, 7});             // a kind that never moves
    auto unchosen = memberOf(m.src(0), 0x2000, {0, 0, 0});    // floor not chosen

    auto beamResult = s.search->createResult(kResultBeam);
    square(beamResult->recognisedOutline, 5, -1);
    beamResult->addLinkedObject(beam);
    beam->searchResult = beamResult;

    auto slabA = s.search->createResult(kResultSlab);
    auto slabB = s.search->createResult(kResultSlab);
    square(slabA->recognisedOutline, 0, 0);
    square(slabB->recognisedOutline, 1, 0);
    auto hole = s.search->createResult(kResultHole);
    square(hole->recognisedOutline, 0.9f, 0.4f);
    slabA->addHole(hole);
    slabB->addHole(hole);                                       // one item, two regions

    // Reference drawing: one entity, one text group placed off the origin and turned.
    s.mainReferenceDrawing = std::make_shared<StrReferenceGraph>();
    auto entity = makeShape3D();
    entity->outline = std::make_shared<MultiLine>();
    entity->outline->addPoint({10, 0, 10});
    entity->outline->addPoint({12, 0, 10});
    s.addChild(entity);
    s.mainReferenceDrawing->entityLayerMap["AXIS"].push_back(entity);
    auto group = TextBatch::create();
    group->setPosition({2, 0, 1});
    const VORN::Quaternion turn(VORN::Radian(float(M_PI / 2)), Vector3::UNIT_Y);
    group->setOrientation(turn);
    auto text = group->addText();
    text->setPosition({0.5f, 0, 0.25f});
    s.mainReferenceDrawing->textLayerMap["NOTE"].push_back(group);
    const Vector3 textWorld = group->getPosition() + turn * text->position;

    const int moved = handOverMergedFloors(*m.source, *m.target, {1, 2}, allKinds(), kOffset);
    EXPECT_EQ(moved, 4);

    expectNear(column->getPosition(), Vector3(1, 0.2f, 1) + kOffset, "column without result");
    expectNear(stair->getPosition(), Vector3(-4, 0.5f, 6) + kOffset, "stair");
    expectNear(wall->getPosition(), Vector3(2, 0, 9) + kOffset, "wall");
    expectNear(beam->getPosition(), Vector3(5, 0.1f, -1) + kOffset, "beam with result");
    for (const auto& member : {column, stair, wall, beam})
        EXPECT_TRUE(m.holds(t, member));
    EXPECT_TRUE(m.holds(s, other));
    expectNear(other->getPosition(), {7, 0, 7}, "unmerged kind");
    EXPECT_TRUE(m.holds(m.src(0), unchosen));

    // Results: handed over once, points moved once, items too.
    EXPECT_EQ(t.search->list(4).size(), 1u);
    EXPECT_EQ(t.search->list(5).size(), 2u);
    EXPECT_EQ(t.search->list(6).size(), 1u);
    EXPECT_TRUE(s.search->list(5).empty());
    EXPECT_EQ(beamResult->ownerFloor, &t);
    EXPECT_EQ(hole->ownerFloor, &t);
    expectNear(beamResult->recognisedOutline[0], Vector3(5, 0, -1) + kOffset, "beam outline");
    expectNear(slabB->recognisedOutline[0], Vector3(1, 0, 0) + kOffset, "slab outline");
    expectNear(hole->recognisedOutline[0], Vector3(0.9f, 0, 0.4f) + kOffset, "hole in two regions");
    ASSERT_TRUE(beamResult->model);
    EXPECT_EQ(beamResult->model->getOwner().lock().get(), &t);

    // Drawing: vertices and texts one offset away, in the target's layers of the same names.
    ASSERT_TRUE(t.mainReferenceDrawing);
    ASSERT_EQ(t.mainReferenceDrawing->entityLayerMap["AXIS"].size(), 1u);
    EXPECT_TRUE(m.holds(t, entity));
    const auto& v = entity->outline->lines[0].vertices[0];
    expectNear(Vector3(v.x, v.y, v.z), Vector3(10, 0, 10) + kOffset, "entity");
    ASSERT_EQ(t.mainReferenceDrawing->textLayerMap["NOTE"].size(), 1u);
    expectNear(group->getPosition() + turn * text->position, textWorld + kOffset, "text");
}

TEST(ProjectMerge, OnlyStairsTicked)
{
    TwoBuildings m;
    auto stair = memberOf(m.src(0), 0x100, {1, 0, 1});
    auto beam = memberOf(m.src(0), 0x200, {2, 0, 2});
    auto result = m.src(0).search->createResult(kResultBeam);
    square(result->recognisedOutline, 2, 2);
    MergeKinds stairs;
    stairs.stairs = true;
    EXPECT_EQ(handOverMergedFloors(*m.source, *m.target, {2, 0}, stairs, kOffset), 1);
    EXPECT_TRUE(m.holds(m.dst(1), stair));
    expectNear(stair->getPosition(), Vector3(1, 0, 1) + kOffset, "stair");
    EXPECT_TRUE(m.holds(m.src(0), beam));
    EXPECT_TRUE(m.dst(1).search->list(4).empty());
    expectNear(result->recognisedOutline[0], {2, 0, 2}, "result left behind");
}

// A region without settings of its own keeps the settings it had: a copy of its old floor's when
// the floors differ, none when they agree.
TEST(ProjectMerge, SlabSettingsOfMovedRegions)
{
    for (bool differ : {true, false}) {
        TwoBuildings m;
        m.src(0).ownSlabSettings = std::make_shared<plateSetting>();
        m.dst(0).ownSlabSettings = std::make_shared<plateSetting>();
        if (differ)
            m.src(0).ownSlabSettings->slabType = m.dst(0).ownSlabSettings->slabType + 1;
        auto plate = makeObject<Plate>();
        m.src(0).addChild(plate);
        auto withOwn = makeObject<Plate>();
        m.src(0).addChild(withOwn);
        plateSetting own;
        own.slabType = 7;
        withOwn->setOwnSetting(own);
        MergeKinds plates;
        plates.plates = true;
        EXPECT_EQ(handOverMergedFloors(*m.source, *m.target, {0, 2}, plates, kOffset), 2);
        EXPECT_EQ(bool(plate->ownSetting), differ);
        EXPECT_EQ(*plate->effectivePlateSetting(), *m.src(0).ownSlabSettings) << differ;
        EXPECT_EQ(withOwn->effectivePlateSetting()->slabType, 7);
    }
}
