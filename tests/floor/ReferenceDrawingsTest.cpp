// A floor's reference ranges, base point, appointed drawings, axis refresh, member clearing and
// wall lists.
#include <gtest/gtest.h>

#include "ReferenceFixtures.h"
#include "model/Mark_Area.h"
#include "model/ObjectFactory.h"
#include "model/ObjectManager.h"
#include "model/Wall.h"
#include "recognition/TextBatch.h"

using namespace reftest;

namespace {

// A bare object whose type flag the test chooses, so that code which sorts a floor's children by
// flag can be tried without building real beams or columns.
class Member : public BaseObject {
public:
    explicit Member(uint32_t flag) : flag_(flag) {}
    // The interface returns a reference, so the flag has to live in the object; a reference to a
    // temporary would dangle.
    const uint32_t& getTypeFlag() const override { return flag_; }
    void updateCollisionData() override {}
    void updateCollisionDataEx() override {}

private:
    uint32_t flag_;
};

}  // namespace

TEST(ReferenceDrawingsTest, RangeCornersInAnyOrderGiveOneBox)
{
    // The two calls below name opposite diagonals of the same box. Sorting each axis by itself
    // gives x 1 to 4, y 0 to 2 and z -3 to 5 for both.
    const VORN::Vector3 a(1, 0, 5), b(4, 2, -3);
    for (bool appointed : {false, true}) {
        auto one = makeFloor();
        auto two = makeFloor();
        one->setReferenceRange(a, b, appointed);
        two->setReferenceRange(VORN::Vector3(4, 0, 5), VORN::Vector3(1, 2, -3), appointed);
        for (FloorLayer* f : {one.get(), two.get()}) {
            // Each range has its own limits and its own marker, picked by the same flag, so both
            // passes make the same checks on different fields.
            const auto& lo = appointed ? f->appointedRangeMin : f->drawingRangeMin;
            const auto& hi = appointed ? f->appointedRangeMax : f->drawingRangeMax;
            EXPECT_EQ(lo, VORN::Vector3(1, 0, -3));
            EXPECT_EQ(hi, VORN::Vector3(4, 2, 5));
            auto& marker = appointed ? f->appointedRangeMarker : f->drawingRangeMarker;
            ASSERT_TRUE(marker);
            // The marker's corners are not the box's minimum and maximum: A pairs the smallest x
            // with the largest z, B the largest x with the smallest z, and both lie at y 0
            // although the box reaches y 2.
            EXPECT_EQ(marker->cornerA, VORN::Vector3(1, 0, 5));
            EXPECT_EQ(marker->cornerB, VORN::Vector3(4, 0, -3));
            EXPECT_EQ(marker->edgeDirection, VORN::Vector3::UNIT_Z);
            EXPECT_EQ(marker->optionMask & 0x5u, 0u);
            EXPECT_TRUE(f->hasChild(marker.get()));
        }
    }
}

TEST(ReferenceDrawingsTest, SecondRangeFirstMakesOnlyItsMarkerAndReusesIt)
{
    auto floor = makeFloor();
    floor->setReferenceRange({0, 0, 0}, {1, 0, 1}, true);
    // Setting the appointed range must not create the drawing range's marker as a side effect.
    EXPECT_FALSE(floor->drawingRangeMarker);
    auto marker = floor->appointedRangeMarker;
    ASSERT_TRUE(marker);
    floor->setReferenceRange({0, 0, 0}, {2, 0, 2}, true);
    EXPECT_EQ(floor->appointedRangeMarker, marker);
    // Corner B takes the largest x and the smallest z, so the range 0 to 2 gives (2, 0, 0) and not
    // (2, 0, 2).
    EXPECT_EQ(marker->cornerB, VORN::Vector3(2, 0, 0));
}

TEST(ReferenceDrawingsTest, AppointedDrawingsComeAndGo)
{
    auto floor = makeFloor();
    StrReferenceGraph first, second;
    auto a = item(rect(0, 0, 1, 1)), b = item(rect(1, 1, 2, 2)), c = item(rect(3, 3, 4, 4));
    first.entityLayerMap["L1"] = {a, b};
    second.entityLayerMap["L2"] = {c};
    auto label = zel::TextBatch::create();
    second.textLayerMap["T"] = {label};
    floor->addAppointedReference(first);
    floor->addAppointedReference(second);
    ASSERT_EQ(floor->furtherReferenceDrawings.size(), 2u);
    EXPECT_FLOAT_EQ(floor->furtherReferenceDrawings[1]->fadeFactor, 0.8f);
    // The copy shares the items.
    EXPECT_EQ(floor->furtherReferenceDrawings[0]->entityLayerMap["L1"][1], b);
    EXPECT_TRUE(floor->hasChild(a.get()) && floor->hasChild(b.get()) && floor->hasChild(c.get()));

    // Rows close up after a removal: the drawing with L2 moves from index 1 to index 0. The
    // removed drawing's items leave the floor with it, while those of the other drawing stay.
    floor->removeAppointedReference(0);
    ASSERT_EQ(floor->furtherReferenceDrawings.size(), 1u);
    EXPECT_EQ(floor->furtherReferenceDrawings[0]->entityLayerMap.count("L2"), 1u);
    EXPECT_FALSE(floor->hasChild(a.get()) || floor->hasChild(b.get()));
    // The test's own pointer keeps the item alive, so its removed state can still be read after
    // the floor has let it go.
    EXPECT_TRUE(a->isRemoved());
    EXPECT_TRUE(floor->hasChild(c.get()));
    // A row past the list changes nothing.
    floor->removeAppointedReference(5);
    floor->removeAppointedReference(-1);
    EXPECT_EQ(floor->furtherReferenceDrawings.size(), 1u);
}

TEST(ReferenceDrawingsTest, BasePointColoursAndShowsTheMarker)
{
    auto floor = makeFloor();
    floor->originMarker = zel::makeObject<Shape3D>();
    floor->addChild(floor->originMarker);
    floor->originMarker->setVisible(false);
    floor->setReferenceBasePoint({2, 0, 3}, true);
    // The second argument picks both the colour and the state: true gives (0, 1, 0) and confirmed,
    // false gives (1, 0, 0) and provisional. The two state flags must not be set together.
    EXPECT_EQ(floor->originMarker->customColour, (zel::Colour3{0, 1, 0}));
    EXPECT_TRUE(floor->basePointConfirmed);
    EXPECT_FALSE(floor->basePointProvisional);
    EXPECT_EQ(floor->originMarker->getPosition(), VORN::Vector3(2, 0, 3));
    floor->setReferenceBasePoint({0, 0, 0}, false);
    EXPECT_EQ(floor->originMarker->customColour, (zel::Colour3{1, 0, 0}));
    EXPECT_TRUE(floor->basePointProvisional);
}

TEST(ReferenceDrawingsTest, ClearingMembersKeepsLockedMembersAndOtherChildren)
{
    auto floor = makeFloor();
    // Holding the members here lets their flags be read after the floor has dropped them.
    std::vector<std::shared_ptr<Member>> members;
    // The first eight flags are the kinds that get cleared; 0x1 and 0x40000 stand for other
    // children, which stay.
    for (uint32_t flag : {0x40u, 0x100u, 0x200u, 0x2000u, 0x4000u, 0x8000u, 0x10000u, 0x80000u, 0x1u, 0x40000u}) {
        members.push_back(zel::makeObject<Member>(flag));
        floor->addChild(members.back());
    }
    // It has the same flag, 0x200, as a member that is cleared, so the lock bit alone makes the
    // difference.
    auto lockedBeam = zel::makeObject<Member>(0x200u);
    lockedBeam->stateFlags |= BaseObject::kLocked;
    floor->addChild(lockedBeam);
    FloorLayer::clearMembers(*floor);
    for (const auto& m : members) {
        const bool member = m->getTypeFlag() != 0x1u && m->getTypeFlag() != 0x40000u;
        EXPECT_EQ(floor->hasChild(m.get()), !member) << std::hex << m->getTypeFlag();
    }
    EXPECT_TRUE(floor->hasChild(lockedBeam.get()));
}

TEST(ReferenceDrawingsTest, WallsByDetailFlag)
{
    auto floor = makeFloor();
    auto plain = zel::makeObject<zel::Wall>();      // detail flag as constructed
    auto cleared = zel::makeObject<zel::Wall>();
    cleared->setDetailFlag(0);
    auto removed = zel::makeObject<zel::Wall>();
    for (const auto& w : {plain, cleared, removed}) floor->addChild(w);
    // This wall still has the detail flag it was constructed with, so it would be listed beside
    // `plain` if removal were not checked. It has to be a child first, or its absence would prove
    // nothing.
    removed->setRemoved(true, false, false);
    EXPECT_EQ(floor->detailedWalls(), std::vector<zel::Wall*>{plain.get()});
    EXPECT_EQ(floor->undetailedWalls(), std::vector<zel::Wall*>{cleared.get()});
}

TEST(ReferenceDrawingsTest, AxesRefreshNeedsLinesAndLabels)
{
    // The refresh takes no arguments and reaches the drawing and the floors through the manager,
    // so one has to exist before the call.
    zel::ObjectManager manager;
    auto project = std::make_shared<StrReferenceGraph>();
    manager.referenceGraphs[0] = project;
    auto& building = manager.currentBuilding();
    auto withMarker = makeFloor();
    withMarker->setReferenceRange({0, 0, 0}, {10, 0, 10}, false);
    auto without = makeFloor();
    building.floors = {withMarker, without};
    // With the range set to 0 to 10 in x and z, the line at x 1 lies inside and the one at x 20
    // outside.
    auto axis = item({{1, 0}, {1, 8}}, false);
    auto farAxis = item({{20, 0}, {20, 8}}, false);
    project->objectLists[7] = {axis, farAxis};

    // Cleared first, so that a set flag can come from the refresh alone. Lines without labels must
    // leave both the list and the flag as they were.
    withMarker->axisDimensionsDirty = false;
    zel::refreshFloorAxesFromProject();  // axis lines but no labels
    EXPECT_TRUE(withMarker->axisLinesInRange.empty());
    EXPECT_FALSE(withMarker->axisDimensionsDirty);

    // One batch in text category 0 is enough, even without any text in it.
    project->textCategories[0].push_back(zel::TextBatch::create());
    zel::refreshFloorAxesFromProject();
    EXPECT_EQ(withMarker->axisLinesInRange, std::vector<std::shared_ptr<BaseObject>>{axis});
    EXPECT_TRUE(withMarker->axisDimensionsDirty);
    // A floor that never had a range set takes no axes at all, not all of them.
    EXPECT_TRUE(without->axisLinesInRange.empty());
}

TEST(ReferenceDrawingsTest, ClearingTheManagerLetsTheReferenceDrawingsItemsGo)
{
    ObjectManager objects;
    StrReferenceGraph& drawing = *objects.referenceGraphs[0];
    auto entity = std::make_shared<Member>(0x1);
    auto texts = TextBatch::create();
    // Each item is filed twice, by layer and by category. Clearing just one of the two would keep
    // it alive and fail the expiry checks below.
    drawing.entityLayerMap["图框"].push_back(entity);
    drawing.textLayerMap["文字"].push_back(texts);
    drawing.entityCategory(19).push_back(entity);
    drawing.textCategories[5].push_back(texts);
    // The weak pointers are taken before the test drops its own references; otherwise those
    // references would keep the items from expiring whatever the manager did.
    const std::weak_ptr<BaseObject> entityLeft = entity;
    const std::weak_ptr<TextBatch> textsLeft = texts;
    entity.reset();
    texts.reset();
    objects.clear();
    // The graph stays the same object, empty; nothing holds the items any more.
    EXPECT_EQ(objects.currentReferenceGraph, &drawing);
    EXPECT_TRUE(drawing.entityLayerMap.empty());
    EXPECT_TRUE(drawing.textLayerMap.empty());
    EXPECT_TRUE(drawing.textCategories[5].empty());
    EXPECT_TRUE(entityLeft.expired());
    EXPECT_TRUE(textsLeft.expired());
}
