/*
 * Checks how a floor assigns its members to numbering areas, and how such areas are added, copied
 * and undone. The first tests put outlines straight into the floor's per-kind lists, place members
 * through the helpers and compare lookups and groups with hand-worked positions. The edit tests
 * share a fixture with a manager, an undo stack and a log; the floor is handed none of them, yet
 * its edits show up there as pending flags, undo records and report lines. The last test feeds
 * generated copies to a Python script that decides the overlaps independently.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "../support/TestSupport.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactories.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "model/UndoStack.h"
#include "slab/subPlate.h"
#include "stair/Stair.h"
#include "stair/StairFlightPlacement.h"
#include "stair/subStairBase.h"
#include "wall/Wall_prefab3D.h"

using namespace zel;

namespace {

// Keeps printed messages instead of showing them. One print call appends to all three vectors, so
// the same index in lines, levels and colours belongs to one message.
class NumberingConsoleLog : public LogBase {
public:
    bool isVisible() const override { return true; }
    void show() override {}
    void hide() override {}
    void setProgress(float) override {}
    void print(const std::string& text, int level, const std::string& colour) override
    {
        lines.push_back(text);
        levels.push_back(level);
        colours.push_back(colour);
    }
    std::vector<std::string> lines;
    std::vector<int> levels;
    std::vector<std::string> colours;
};

// A member of a chosen kind placed by its own transform.
class PlacedMember : public BaseObject {
public:
    explicit PlacedMember(uint32_t flag) : flag_(flag) {}
    const uint32_t& getTypeFlag() const override { return flag_; }
    int getKindParameter() const override { return flag_ == 0x400 ? 1 : 0; }  // parts: flights
    void updateCollisionData() override {}
    void updateCollisionDataEx() override {}

private:
    uint32_t flag_;
};

// Flights of a stair are the stair's own parts.
std::shared_ptr<BaseObject> addMember(BaseObject& owner, uint32_t flag, VORN::Vector3 at)
{
    // The position is relative to the owner: a flight at (-45, 0, -45) in a stair at (50, 0, 50)
    // stands at (5, 0, 5) on the floor.
    std::shared_ptr<BaseObject> m;
    // Both conditions must hold. Another kind under a stair, such as 0x200000, becomes a
    // PlacedMember child like anything placed on a floor.
    if (auto* stair = dynamic_cast<Stair*>(&owner); stair && flag == 0x400) {
        // The stair creates the part itself, so no addChild follows in this branch.
        m = stair->createPart(1);
    } else {
        m = makeObject<PlacedMember>(flag);
        owner.addChild(m);
    }
    m->setPositionPlain(at);
    return m;
}

// A closed outline through the (x, z) points at height y.
std::shared_ptr<Shape3D> polygonShape(std::initializer_list<std::pair<float, float>> points, float y = 0.0f)
{
    auto shape = makeShape3D();
    // The outline has to exist before points are added, so one is made when the new shape comes
    // without it.
    if (!shape->outline)
        shape->outline = std::make_shared<MultiLine>();
    for (const auto& [x, z] : points)
        shape->outline->addPoint({x, y, z});
    // Closing supplies the last edge, so callers do not repeat the first point at the end of their
    // list.
    shape->outline->closeCurrentLine(true);
    return shape;
}

// Axis-parallel rectangle between two opposite corners. Its sides may differ, and y becomes the
// height of all four points.
std::shared_ptr<Shape3D> square(float x0, float z0, float x1, float z1, float y = 0.0f)
{
    return polygonShape({{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}}, y);
}

// Gives a real Stair without flights. Tests add those through addMember, because a stair is
// grouped by its flights and one without them appears in no group.
std::shared_ptr<Stair> addStair(BaseObject& owner, VORN::Vector3 at)
{
    auto stair = makeObject<Stair>();
    owner.addChild(stair);
    stair->setPositionPlain(at);
    return stair;
}

// The panel keeps its default place, so the outline points are read in the coordinates of the
// plate.
std::shared_ptr<subPlate> addPanel(BaseObject& plate, std::initializer_list<std::pair<float, float>> points)
{
    auto panel = makeObject<subPlate>();
    plate.addChild(panel);
    for (const auto& [x, z] : points)
        panel->baseOutline.addPoint({x, 0, z});
    panel->baseOutline.closeCurrentLine(true);
    return panel;
}

}  // namespace

TEST(NumberingAreaTest, MemberOnASharedBorderTakesTheFirstArea)
{
    auto floor = makeObject<FloorLayer>();
    auto& beams = floor->numberingAreas[FloorLayer::kBeamAreas];
    beams.push_back(square(0, 0, 10, 10));
    beams.push_back(square(10, 0, 20, 10));
    struct Case {
        VORN::Vector3 at;
        int index;
    };
    // The first area wins on the shared border x = 10. A small tolerance applies: 10.00003 still
    // belongs to area 0, while 20.001 is already outside area 1.
    const Case cases[] = {
        {{5, 0, 5}, 0},   {{15, 0, 5}, 1},    {{10, 0, 5}, 0},    {{10.00003f, 0, 5}, 0},
        {{20, 0, 10}, 1}, {{20.001f, 0, 5}, -1}, {{-1, 0, 5}, -1}, {{15, 7, 5}, 1},  // height ignored
    };
    for (const Case& c : cases) {
        auto beam = addMember(*floor, 0x200, c.at);
        EXPECT_EQ(floor->findNumberingAreaIndex(*beam), c.index) << c.at.x << "," << c.at.z;
        auto area = floor->numberingAreaOf(*beam);
        // The lookup gives a null pointer where the index is -1. The condition also keeps -1 from
        // being used as a subscript.
        EXPECT_EQ(area.get(), c.index < 0 ? nullptr : beams[size_t(c.index)].get());
    }
}

TEST(NumberingAreaTest, RemovedAreasNeverMatchButKeepTheirPlace)
{
    auto floor = makeObject<FloorLayer>();
    auto& columns = floor->numberingAreas[FloorLayer::kColumnAreas];
    // Two identical squares make the outline useless for telling them apart, so the index found
    // below depends on the removed state alone.
    columns.push_back(square(0, 0, 10, 10));
    columns.push_back(square(0, 0, 10, 10));
    columns.push_back(makeShape3D());  // an area without lines is passed over
    columns.front()->setRemoved(true, false, false);
    auto column = addMember(*floor, 0x2000, {5, 0, 5});
    // The index counts positions in the full list, removed areas included. The first live match
    // therefore has index 1, not 0.
    EXPECT_EQ(floor->findNumberingAreaIndex(*column), 1);
    // This list leaves out the removed area but keeps the one without lines: 3 stored, 2 returned.
    EXPECT_EQ(floor->numberingAreasOfKind(0x2000).size(), 2u);

    // The grouping keeps an empty group for the removed area; the last group holds the rest.
    auto outside = addMember(*floor, 0x2000, {50, 0, 5});
    auto undetailed = addMember(*floor, 0x2000, {5, 0, 5});
    // With detail flag 0 the column is missing from every group below, although it stands at the
    // same point as the first one.
    undetailed->setDetailFlag(0);
    const auto groups = floor->columnsByNumberingArea();
    // Three stored areas and one group for the rest make four.
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_TRUE(groups[0].empty());
    EXPECT_EQ(groups[1], std::vector<BaseObject*>{column.get()});
    EXPECT_TRUE(groups[2].empty());
    EXPECT_EQ(groups[3], std::vector<BaseObject*>{outside.get()});
}

TEST(NumberingAreaTest, KindsWithoutAListHaveNoArea)
{
    auto floor = makeObject<FloorLayer>();
    // Every list gets an area around the origin, so a missing result below can come from the kind
    // of the member and not from its position.
    for (auto& list : floor->numberingAreas)
        list.push_back(square(-100, -100, 100, 100));
    auto wallLine = addMember(*floor, 0x10000, {0, 0, 0});
    EXPECT_EQ(floor->findNumberingAreaIndex(*wallLine), -1);
    EXPECT_EQ(floor->numberingAreaOf(*wallLine), nullptr);
    EXPECT_TRUE(floor->numberingAreasOfKind(0x10000).empty());
    // Each kind reads its own list.
    const std::pair<uint32_t, int> kinds[] = {{0x80000, FloorLayer::kPanelAreas}, {0x100000, FloorLayer::kPanelAreas},
                                              {0x200, FloorLayer::kBeamAreas},      {0x100, FloorLayer::kStairAreas},
                                              {0x400, FloorLayer::kStairAreas},     {0x8000, FloorLayer::kWallAreas},
                                              {0x2000, FloorLayer::kColumnAreas}};
    for (const auto& [flag, kind] : kinds) {
        // Since each list holds exactly one area, comparing the first entry is enough to see which
        // list a kind reads. 0x80000 and 0x100000 share the panel list, 0x100 and 0x400 the stair
        // list.
        const auto areas = floor->numberingAreasOfKind(flag);
        ASSERT_EQ(areas.size(), 1u);
        EXPECT_EQ(areas[0], floor->numberingAreas[kind][0]) << std::hex << flag;
    }
    // A whole stair has no area of its own (its flights have).
    auto stair = addMember(*floor, 0x100, {0, 0, 0});
    // The kind 0x100 does read the stair list, as the loop has shown, and the member stands inside
    // that area. The lookup for a single member still gives nothing.
    EXPECT_EQ(floor->numberingAreaOf(*stair), nullptr);
}

TEST(NumberingAreaTest, ReferencePointsClimbTheOwnerChain)
{
    auto floor = makeObject<FloorLayer>();
    // If this offset were added, the panel would land near (113, 107) and match no area.
    floor->setPositionPlain({100, 0, 100});  // the floor's own place does not count
    auto& panels = floor->numberingAreas[FloorLayer::kPanelAreas];
    panels.push_back(square(0, 0, 10, 10));
    panels.push_back(square(10, 0, 20, 10));
    auto plate = addMember(*floor, 0x80000, {10, 0, 0});
    // A quarter turn about Y maps local (x, z) to (z, -x).
    plate->setOrientation(VORN::Quaternion(VORN::Radian(float(M_PI / 2)), VORN::Vector3::UNIT_Y), false);
    auto panel = addPanel(*plate, {{-8, 2}, {-6, 2}, {-6, 4}, {-8, 4}});  // centre (-7, 3) -> (13, 7)
    // The centre (-7, 3) turns to (3, 7), and the plate's position (10, 0) moves it to (13, 7).
    // Turning has to come before moving.
    const VORN::Vector3 p = floor->memberPointInFloor(*panel);
    EXPECT_NEAR(p.x, 13.0f, 1e-4f);
    EXPECT_NEAR(p.z, 7.0f, 1e-4f);
    // x = 13 lies between 10 and 20, which is the second panel area.
    EXPECT_EQ(floor->findNumberingAreaIndex(*panel), 1);

    // An owner chain that ends before the floor keeps what was carried so far.
    auto loose = makeObject<subPlate>();
    // The box of the two points runs from (1, 1) to (3, 5) with centre (2, 3). The panel's own
    // position adds 1 to x, giving (3, 3). An open line is enough for this.
    loose->baseOutline.addPoint({1, 0, 1});
    loose->baseOutline.addPoint({3, 0, 5});
    loose->setPositionPlain({1, 0, 0});
    const VORN::Vector3 q = floor->memberPointInFloor(*loose);
    EXPECT_FLOAT_EQ(q.x, 3.0f);
    EXPECT_FLOAT_EQ(q.z, 3.0f);
}

TEST(NumberingAreaTest, PanelCentreOutsideEveryAreaGoesToTheLastGroup)
{
    auto floor = makeObject<FloorLayer>();
    auto& panels = floor->numberingAreas[FloorLayer::kPanelAreas];
    panels.push_back(square(0, 0, 10, 10));
    panels.push_back(square(0, 10, 10, 20));
    panels.front()->setRemoved(true, false, false);  // groups follow the live areas
    // An L inside the second area, box centre (5, 15).
    auto inside = addMember(*floor, 0x80000, {});
    // The box spans x 0 to 10 and z 10 to 20. Its centre is not on the L itself, which shows that
    // the box decides and not the filled outline.
    addPanel(*inside, {{0, 10}, {10, 10}, {10, 12}, {2, 12}, {2, 20}, {0, 20}});
    // An L whose box centre (15, 15) lies outside both areas.
    auto lShape = addMember(*floor, 0x80000, {});
    // The box now spans x 0 to 30, so its centre has x = 15, beyond the area's edge at 10,
    // although part of the panel lies inside.
    addPanel(*lShape, {{0, 10}, {30, 10}, {30, 12}, {2, 12}, {2, 20}, {0, 20}});
    auto empty = addMember(*floor, 0x80000, {});  // no live panel: left out
    auto gone = addPanel(*empty, {{1, 11}, {2, 11}, {2, 12}});
    // The plate still has a child, but a removed panel does not count and the plate appears in
    // neither group.
    gone->setRemoved(true, false, false);
    const auto groups = floor->platesByNumberingArea();
    // One live area and the rest make two. The column groups, in contrast, keep an empty group for
    // a removed area, so an index into one result cannot be used for the other.
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0], std::vector<BaseObject*>{inside.get()});
    EXPECT_EQ(groups[1], std::vector<BaseObject*>{lShape.get()});
}

TEST(NumberingAreaTest, GroupsKeepTheChildOrderPerKind)
{
    auto floor = makeObject<FloorLayer>();
    floor->numberingAreas[FloorLayer::kBeamAreas].push_back(square(0, 0, 10, 10));
    floor->numberingAreas[FloorLayer::kWallAreas].push_back(square(0, 0, 10, 10));
    floor->numberingAreas[FloorLayer::kStairAreas].push_back(square(0, 0, 10, 10));
    // With x = 8, 12 and 1, the first and third beams are inside. Their group lists them in the
    // order they were added, not by position.
    auto b1 = addMember(*floor, 0x200, {8, 0, 1});
    auto b2 = addMember(*floor, 0x200, {12, 0, 1});
    auto b3 = addMember(*floor, 0x200, {1, 0, 1});
    // A wall is placed by the middle of its length.
    auto w1 = makeObject<Wall_prefab3D>();
    floor->addChild(w1);
    // The length runs along x, so the reference point is the origin plus 2: -1 becomes 1, inside,
    // and 9 becomes 11, outside. Using the origins would swap the two results.
    w1->size.x = 4.0f;
    w1->setPositionPlain({-1, 0, 1});
    auto w2 = makeObject<Wall_prefab3D>();
    floor->addChild(w2);
    w2->size.x = 4.0f;
    w2->setPositionPlain({9, 0, 1});
    auto s1 = addStair(*floor, {50, 0, 50});
    auto platform = addMember(*s1, 0x200000, {-45, 0, -45});  // not a flight
    auto f1 = addMember(*s1, 0x400, {-45, 0, -45});  // first flight decides: inside
    // This second flight stands at (50, 50), outside the area. The stair stays in the first group
    // because its first flight lies at (5, 5).
    addMember(*s1, 0x400, {0, 0, 0});
    addStair(*floor, {});  // no flights: left out
    auto s3 = addStair(*floor, {});
    addMember(*s3, 0x400, {30, 0, 30});
    // A flight with a placement record is placed by its plan point, not its origin.
    auto s4 = addStair(*floor, {});
    auto f4 = addMember(*s4, 0x400, {30, 0, 30});
    // The record is an offset from the flight's own place: (30 - 25, 30 - 28) = (5, 2), inside the
    // area. Its height of 7 plays no part.
    setFlightPlacement(*f4, std::make_shared<const VORN::Vector3>(-25.0f, 7.0f, -28.0f));
    const auto beams = floor->beamsByNumberingArea();
    ASSERT_EQ(beams.size(), 2u);
    EXPECT_EQ(beams[0], (std::vector<BaseObject*>{b1.get(), b3.get()}));
    EXPECT_EQ(beams[1], std::vector<BaseObject*>{b2.get()});
    const auto stairs = floor->stairsByNumberingArea();
    ASSERT_EQ(stairs.size(), 2u);
    // s1 comes in through its first flight and s4 through its placement record. The stair without
    // flights is in neither group.
    EXPECT_EQ(stairs[0], (std::vector<BaseObject*>{s1.get(), s4.get()}));
    EXPECT_EQ(stairs[1], std::vector<BaseObject*>{s3.get()});
    EXPECT_EQ(floor->numberingAreaOf(*f1), floor->numberingAreas[FloorLayer::kStairAreas][0]);
    (void)platform;
    const auto walls = floor->prefabWallsByNumberingArea();
    ASSERT_EQ(walls.size(), 2u);
    EXPECT_EQ(walls[0], std::vector<BaseObject*>{w1.get()});
    EXPECT_EQ(walls[1], std::vector<BaseObject*>{w2.get()});
}

TEST(NumberingAreaTest, MembersInAnAreaComeFromItsOwnKind)
{
    auto floor = makeObject<FloorLayer>();
    // The two areas have the same outline but sit in different lists, so the list that holds an
    // area must decide which kind of member is returned.
    auto beamArea = square(0, 0, 10, 10);
    auto stairArea = square(0, 0, 10, 10);
    floor->numberingAreas[FloorLayer::kBeamAreas].push_back(beamArea);
    floor->numberingAreas[FloorLayer::kStairAreas].push_back(stairArea);
    // The corner (10, 10) counts as inside, while the next beam at x = 11 does not.
    auto b1 = addMember(*floor, 0x200, {10, 0, 10});  // on the corner
    b1->setDetailFlag(0);                             // not needed here
    addMember(*floor, 0x200, {11, 0, 10});
    auto removed = addMember(*floor, 0x200, {1, 0, 1});
    removed->setRemoved(true, false, false);
    addMember(*floor, 0x2000, {1, 0, 1});
    auto stair = addStair(*floor, {});
    // For a stair area the result holds flights, not the stair that owns them. The grouping above
    // returns the stairs instead.
    auto flight = addMember(*stair, 0x400, {5, 0, 5});
    auto hidden = addMember(*stair, 0x400, {6, 0, 6});
    hidden->displayFlags &= ~BaseObject::kVisible;  // hidden flights are no flights here
    EXPECT_EQ(floor->membersInNumberingArea(*beamArea), std::vector<BaseObject*>{b1.get()});
    EXPECT_EQ(floor->membersInNumberingArea(*stairArea), std::vector<BaseObject*>{flight.get()});
    // This square covers the same members but is in none of the floor's lists, so no kind belongs
    // to it and the result is empty.
    auto stranger = square(0, 0, 10, 10);
    EXPECT_TRUE(floor->membersInNumberingArea(*stranger).empty());
}

// ---- edits ------------------------------------------------------------------------------------

namespace {

// The members exist before a test body runs, and the edits under test reach them without being
// passed any of them. Tests read the manager for pending flags, the stack for undo records and the
// log for reports.
struct EditFixture : testing::Test {
    ObjectManager manager;
    UndoStack stack;
    NumberingConsoleLog log;

    void SetUp() override
    {
        // All flags start at 0, so a 1 found later was set by the edit under test.
        manager.panelsPending = manager.beamsPending = manager.stairsPending = manager.prefabWallsPending =
            manager.columnsPending = 0;
    }
};

using NumberingAreaEditTest = EditFixture;

TEST_F(NumberingAreaEditTest, AddedAreaLiesAtHeightZeroAndIsUndoable)
{
    auto floor = makeObject<FloorLayer>();
    // Drawn at height 2.5, so that flattening to 0 can be told from a plain copy.
    auto drawn = square(0, 0, 4, 4, 2.5f);
    floor->addNameIDArea(0x80000, drawn.get());
    auto& list = floor->numberingAreas[FloorLayer::kPanelAreas];
    ASSERT_EQ(list.size(), 1u);
    auto* area = static_cast<Shape3D*>(list[0].get());
    // The floor keeps a shape of its own. Storing the caller's shape would also flatten the
    // drawing it came from.
    ASSERT_NE(area, drawn.get());
    ASSERT_EQ(area->outline->lines.size(), 1u);
    for (const auto& v : area->outline->lines[0].vertices)
        EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(drawn->outline->lines[0].vertices[0].y, 2.5f);  // the source keeps its height
    EXPECT_EQ(area->customColour, (Colour3{1, 0, 0}));
    EXPECT_NEAR(area->secondCustomColour[1], 10.0f / 255.0f, 1e-6f);
    EXPECT_EQ(manager.panelsPending, 1);
    EXPECT_EQ(stack.activeRecords().size(), 1u);

    // Cleared again so that the next check shows undo setting the flag by itself. Numbers have to
    // be worked out anew after an undo too.
    manager.panelsPending = 0;
    stack.undo();
    // Undo marks the shape as removed and does not destroy it. The raw pointer taken above is
    // still read here and after the redo.
    EXPECT_TRUE(area->isRemoved());
    // 0x100000 reads the same list as 0x80000, under which the area was added.
    EXPECT_TRUE(floor->numberingAreasOfKind(0x100000).empty());
    EXPECT_EQ(manager.panelsPending, 1);
    stack.redo();
    EXPECT_FALSE(area->isRemoved());
}

TEST_F(NumberingAreaEditTest, AddIgnoresMissingSourcesAndKindsWithoutAList)
{
    auto floor = makeObject<FloorLayer>();
    // First a valid kind with no source, then a valid source with a kind that has no list. Either
    // one must leave the lists and the stack untouched.
    floor->addNameIDArea(0x200, nullptr);
    auto drawn = square(0, 0, 4, 4);
    floor->addNameIDArea(0x10000, drawn.get());
    for (const auto& list : floor->numberingAreas)
        EXPECT_TRUE(list.empty());
    EXPECT_TRUE(stack.activeRecords().empty());
}

TEST_F(NumberingAreaEditTest, CopyLeavesOutAreasThatOverlapExistingOnes)
{
    auto source = makeObject<FloorLayer>();
    auto target = makeObject<FloorLayer>();
    // The existing area spans 0 to 10 both ways. The first source area shares the part from 5 to
    // 10 with it; the second meets it at x = 10 without common interior.
    target->numberingAreas[FloorLayer::kBeamAreas].push_back(square(0, 0, 10, 10));
    auto& from = source->numberingAreas[FloorLayer::kBeamAreas];
    from.push_back(square(5, 5, 15, 15));    // crosses the existing area
    from.push_back(square(10, 0, 20, 10));   // touches it along an edge only
    from.push_back(square(30, 0, 40, 10));   // apart
    from.push_back(square(2, 2, 3, 3, 1.0f));  // inside it
    from.back()->setRemoved(true, false, false);  // ... but removed: not copied, not counted
    target->copyNumberingAreas(0x200, *source);
    const auto areas = target->numberingAreasOfKind(0x200);
    // One existing area and two copies. The copies follow in source order, so index 1 is the copy
    // of the source area at index 1.
    ASSERT_EQ(areas.size(), 3u);
    EXPECT_NE(areas[1], from[1]);  // copies, not the source's shapes
    ASSERT_EQ(log.lines.size(), 1u);
    // The report names 1 overlapping area ignored and 2 copied. The removed fourth area is in
    // neither count, and the trailing space is part of the text.
    EXPECT_EQ(log.lines[0], "忽略了 1 个重叠的区域，复制了 2 个编号区域 ");
    EXPECT_EQ(log.levels[0], kConsoleHint);
    EXPECT_EQ(log.colours[0], "FF000000");
    EXPECT_EQ(manager.beamsPending, 1);
    EXPECT_EQ(manager.panelsPending, 0);

    // One undo step takes both copies away.
    ASSERT_EQ(stack.activeRecords().size(), 1u);
    // The record has to be closed once the copy is done. It covers both copies, so one undo goes
    // from 3 areas to 1 and one redo back to 3.
    EXPECT_FALSE(stack.activeRecords().back()->isOpen());
    stack.undo();
    EXPECT_EQ(target->numberingAreasOfKind(0x200).size(), 1u);
    stack.redo();
    EXPECT_EQ(target->numberingAreasOfKind(0x200).size(), 3u);
}

TEST_F(NumberingAreaEditTest, CopiesAreNotComparedWithEachOther)
{
    auto source = makeObject<FloorLayer>();
    auto target = makeObject<FloorLayer>();
    source->numberingAreas[FloorLayer::kWallAreas].push_back(square(0, 0, 10, 10, 0.5f));
    // The two source areas overlap each other between 5 and 10. The target had no areas before the
    // copy, so both are taken.
    source->numberingAreas[FloorLayer::kWallAreas].push_back(square(5, 5, 15, 15));
    target->copyNumberingAreas(0x8000, *source);
    const auto areas = target->numberingAreasOfKind(0x8000);
    // Comparing against areas copied a moment ago would leave 1 here.
    ASSERT_EQ(areas.size(), 2u);
    // Copied heights are taken as they are.
    EXPECT_EQ(static_cast<Shape3D&>(*areas[0]).outline->lines[0].vertices[0].y, 0.5f);
    // The 0.5 kept above differs from addNameIDArea, which sets the height to 0.
    EXPECT_EQ(log.lines.back(), "忽略了 0 个重叠的区域，复制了 2 个编号区域 ");
    EXPECT_EQ(manager.prefabWallsPending, 1);
}

TEST_F(NumberingAreaEditTest, CopyThatCopiesNothingLeavesNoUndoRecord)
{
    auto source = makeObject<FloorLayer>();
    auto target = makeObject<FloorLayer>();
    // A source without areas of the kind: nothing at all.
    target->copyNumberingAreas(0x2000, *source);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_TRUE(stack.activeRecords().empty());

    // Every area overlaps: the report says 0 copied and no record stays.
    target->numberingAreas[FloorLayer::kColumnAreas].push_back(square(0, 0, 10, 10));
    source->numberingAreas[FloorLayer::kColumnAreas].push_back(square(0, 0, 10, 10));
    // The first source area equals the existing one and the second lies wholly inside it. Both
    // count as overlaps even though no edges cross.
    source->numberingAreas[FloorLayer::kColumnAreas].push_back(square(1, 1, 2, 2));
    target->copyNumberingAreas(0x2000, *source);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "忽略了 2 个重叠的区域，复制了 0 个编号区域 ");
    EXPECT_TRUE(stack.activeRecords().empty());
    // Nothing was added, so the columns need no new numbers and the flag stays at 0.
    EXPECT_EQ(manager.columnsPending, 0);
    // The stack takes records again afterwards.
    target->addNameIDArea(0x2000, square(50, 50, 60, 60).get());
    EXPECT_EQ(stack.activeRecords().size(), 1u);
}

TEST(NumberingDirtyTest, EachKindSetsItsOwnFlag)
{
    // markNumberingDirty takes just the kind, so it has to find this manager by itself.
    ObjectManager manager;
    const std::pair<uint32_t, uint8_t ObjectManager::*> cases[] = {
        {0x80000, &ObjectManager::panelsPending},      {0x100000, &ObjectManager::panelsPending},
        {0x100, &ObjectManager::stairsPending},        {0x400, &ObjectManager::stairsPending},
        {0x8000, &ObjectManager::prefabWallsPending},  {0x2000, &ObjectManager::columnsPending},
        {0x200, &ObjectManager::beamsPending},
    };
    // Every flag is checked for every kind, so a mark that also sets a neighbouring flag is
    // noticed.
    uint8_t ObjectManager::*all[] = {&ObjectManager::panelsPending, &ObjectManager::stairsPending,
                                     &ObjectManager::prefabWallsPending, &ObjectManager::columnsPending,
                                     &ObjectManager::beamsPending};
    for (const auto& [flag, field] : cases) {
        // Cleared before each kind, since a flag left over from the previous one would look like a
        // wrong mark.
        for (auto f : all)
            manager.*f = 0;
        markNumberingDirty(flag);
        for (auto f : all)
            EXPECT_EQ(manager.*f, f == field ? 1 : 0) << std::hex << flag;
    }
    for (auto f : all)
        manager.*f = 0;
    // Kinds without a numbering list set no flag at all.
    markNumberingDirty(0x10000);
    markNumberingDirty(0x4000);
    for (auto f : all)
        EXPECT_EQ(manager.*f, 0);
}

// Which copied areas overlap an existing one, checked against Shapely on generated rectangles and
// triangles of a whole-metre grid (so touching is exact): an area is left out exactly when its
// interior meets the interior of an area the floor had before.
TEST_F(NumberingAreaEditTest, CopyDecisionsAgreeWithShapely)
{
    // The fixed seed repeats the same draws on every run with the same library, so a reported case
    // number can be looked at again.
    std::mt19937 random(515);
    std::uniform_int_distribution<int> coordinate(0, 12), size(1, 5), shape(0, 2);
    std::ostringstream input;
    // Draws x, z, width, height and then the form, in this order; changing it changes all later
    // cases. Form 0 out of 0 to 2 gives a right triangle, so about one polygon in three is a
    // triangle.
    auto polygon = [&](std::vector<std::pair<float, float>>& points) {
        const float x = float(coordinate(random)), z = float(coordinate(random));
        const float w = float(size(random)), h = float(size(random));
        if (shape(random) == 0)
            points = {{x, z}, {x + w, z}, {x, z + h}};
        else
            points = {{x, z}, {x + w, z}, {x + w, z + h}, {x, z + h}};
    };
    const int caseCount = 200;
    input << caseCount << "\n";
    for (int c = 0; c < caseCount; ++c) {
        auto source = makeObject<FloorLayer>();
        auto target = makeObject<FloorLayer>();
        // Two to four existing areas, depending on the case number, and four incoming ones: 200
        // cases test 800 copy decisions.
        std::vector<std::vector<std::pair<float, float>>> existing(2 + c % 3), incoming(4);
        // Writes the number of polygons, then a line for each with its point count and
        // coordinates. The script reads the same order, so both sides have to change together.
        auto write = [&](const std::vector<std::vector<std::pair<float, float>>>& list) {
            input << list.size() << "\n";
            for (const auto& points : list) {
                input << points.size();
                for (const auto& [x, z] : points)
                    input << " " << x << " " << z;
                input << "\n";
            }
        };
        auto shapeOf = [](const std::vector<std::pair<float, float>>& points) {
            auto s = makeShape3D();
            if (!s->outline)
                s->outline = std::make_shared<MultiLine>();
            for (const auto& [x, z] : points)
                s->outline->addPoint({x, 0, z});
            s->outline->closeCurrentLine(true);
            return s;
        };
        for (auto& points : existing) {
            polygon(points);
            target->numberingAreas[FloorLayer::kColumnAreas].push_back(shapeOf(points));
        }
        for (auto& points : incoming) {
            polygon(points);
            source->numberingAreas[FloorLayer::kColumnAreas].push_back(shapeOf(points));
        }
        target->copyNumberingAreas(0x2000, *source);
        // The copies follow the existing areas in source order: find which source areas came.
        const auto areas = target->numberingAreasOfKind(0x2000);
        // One entry per source area: 1 if it was copied, 0 if it was left out.
        std::vector<int> copied(incoming.size(), 0);
        size_t next = existing.size();
        // Walks the sources once while next points at the first copy not yet matched. With two
        // existing areas next starts at 2. A source that does not match keeps its 0, and next
        // stays for the following source.
        for (size_t i = 0; i < incoming.size() && next < areas.size(); ++i) {
            const auto& v = static_cast<Shape3D&>(*areas[next]).outline->lines[0].vertices;
            // Compares the number of points and the first two points, exactly. Whole-metre values
            // survive the copy unchanged, so no tolerance is needed.
            if (v.size() == incoming[i].size() && v[0].x == incoming[i][0].first && v[0].z == incoming[i][0].second &&
                v[1].x == incoming[i][1].first && v[1].z == incoming[i][1].second) {
                copied[i] = 1;
                ++next;
            }
        }
        // Every area added to the target must have been matched with a source. A copy in another
        // order or with changed points leaves next short of the end.
        EXPECT_EQ(next, areas.size()) << "case " << c;
        // The existing areas come from the generated points and not from the target's list, which
        // by now also holds the copies.
        write(existing);
        write(incoming);
        for (int k : copied)
            input << k << " ";
        input << "\n";
    }
    // Reads existing areas, incoming areas and copy marks for each case. An area must either
    // overlap or be copied, so equal values are a problem. The limit of 1e-9 on the common area
    // keeps mere touching from counting. A run in which nothing was ignored or nothing was copied
    // also fails, because it would prove nothing.
    const std::string script = R"PY(
import sys
from shapely.geometry import Polygon
tokens = sys.stdin.read().split()
pos = 0
def take():
    global pos
    pos += 1
    return tokens[pos - 1]
def polygons():
    out = []
    for _ in range(int(take())):
        n = int(take())
        out.append(Polygon([(float(take()), float(take())) for _ in range(n)]))
    return out
problems = []
ignored_total = copied_total = 0
for case in range(int(take())):
    existing = polygons()
    incoming = polygons()
    copied = [int(take()) for _ in incoming]
    for i, p in enumerate(incoming):
        overlaps = any(p.intersection(e).area > 1e-9 for e in existing)
        ignored_total += overlaps
        copied_total += not overlaps
        if overlaps == bool(copied[i]):
            hit = [e.wkt for e in existing if p.intersection(e).area > 1e-9]
            problems.append("case %d area %d: overlaps %s but copied %d: %s with %s" % (case, i, overlaps, copied[i], p.wkt, hit))
if ignored_total == 0 or copied_total == 0:
    problems.append("no variety: ignored %d copied %d" % (ignored_total, copied_total))
print("\n".join(problems) if problems else "OK")
)PY";
    std::string out;
    // The generated cases go to the script's standard input. A non-zero exit code, such as from a
    // missing Shapely, fails the test with the output as its message.
    const int rc = testsupport::runProgram({testsupport::debianPython(), "-c", script}, &out, input.str());
    ASSERT_EQ(rc, 0) << out;
    EXPECT_EQ(out, "OK\n");
}

}  // namespace
