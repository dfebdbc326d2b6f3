/*
 * Exercises the plan geometry of a floor: the lines drawn for slab panels, the rectangle of a wall
 * part, the content and display bounds, and the wall gallery. The helpers build panels and boxes
 * at known places, so expected points follow from adding the plate position, the panel position
 * and the outline point. Panel lines are tested first against hand-worked coordinates and then
 * against a second collector on random floors. Collecting appends to the lists it is given, so the
 * order of entries and the running hole numbers matter.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "floor/FloorLayer.h"
#include "floor/PanelPlanLines.h"
#include "model/ObjectManager.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "recognition/StrReferenceGraph.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "wall/Wall_prefab3D.h"

using namespace zel;

namespace {

// Minimal object whose kind is chosen by the caller. The collision updates are empty, so the
// bounds set by a test stay as they are.
class Thing : public BaseObject {
public:
    explicit Thing(uint32_t flag = 0x1) : flag_(flag) {}
    const uint32_t& getTypeFlag() const override { return flag_; }
    void updateCollisionData() override {}
    void updateCollisionDataEx() override {}

private:
    uint32_t flag_;
};

// Corners run from (x0, z0) round to (x0, z1). Tests rely on this order: vertices[0] is the near
// corner and vertices[2] the far one.
SingleLine rectangleLine(float x0, float z0, float x1, float z1, int kind = 0)
{
    SingleLine line;
    line.addPoint({x0, 0, z0});
    line.addPoint({x1, 0, z0});
    line.addPoint({x1, 0, z1});
    line.addPoint({x0, 0, z1});
    line.closed = true;
    line.kind = kind;
    return line;
}

// The length runs along x and the width along z. The slab type sits in a setting owned by this
// panel, so panels of one plate can differ.
std::shared_ptr<subPlate> addPanel(BaseObject& plate, float width, int slabType, VORN::Vector3 at, float length = 3)
{
    auto panel = makeObject<subPlate>();
    plate.addChild(panel);
    panel->baseOutline.addLine(rectangleLine(0, 0, length, width));
    panel->ownSetting = std::make_shared<plateSetting>();
    panel->ownSetting->slabType = slabType;
    panel->setPositionPlain(at);
    return panel;
}

// A shape with a box of its own, so that its world bounds are known without renderables.
std::shared_ptr<Thing> boxed(VORN::Vector3 centre, VORN::Vector3 half, uint32_t flag = 0x1)
{
    auto t = makeObject<Thing>(flag);
    t->localBounds = VORN::Aabb(VORN::Vector3::ZERO, half);
    // The box is centred on the object, so a centre of 2 with a half size of 1 covers 1 to 3.
    t->setPositionPlain(centre);
    return t;
}

// Compares x and z with a tolerance of 0.1 mm; the height is not looked at.
void expectPoint(const VORN::Vector3& p, float x, float z)
{
    EXPECT_NEAR(p.x, x, 1e-4f);
    EXPECT_NEAR(p.z, z, 1e-4f);
}

}  // namespace

TEST(PlanGeometryTest, PanelLinesGoToTheirListsInWorldCoordinates)
{
    auto floor = makeObject<FloorLayer>();
    auto plate = makeObject<Plate>();
    floor->addChild(plate);
    plate->setPositionPlain({10, 0, 0});

    // A standard panel with a hole, a cable box without a code and a water stop with one.
    auto a = addPanel(*plate, 1.0f, 0, {0, 0, 5});
    a->baseOutline.addLine(rectangleLine(1, 0.2f, 1.5f, 0.4f, 1));
    SingleLine box = rectangleLine(2, 0.2f, 2.2f, 0.4f, 3);
    a->baseOutline.addLine(box);
    SingleLine stop = rectangleLine(0.1f, 0.1f, 0.3f, 0.3f, 4);
    // A water stop takes its code from refName2, a cable box from refName. Both are set here, so a
    // mix-up would show as the wrong code.
    stop.refName = "ignored";
    stop.refName2 = "ZS9";
    a->baseOutline.addLine(stop);
    a->baseOutline.addLine(rectangleLine(0, 0, 1, 1, 7));  // other kinds are not drawn

    // A TC panel of non-standard width, 5.4 m long (modules 3.0 and 2.4, a joint at 3.0): joint
    // line and outline to the other list, its hole filed after the standard entries.
    auto b = addPanel(*plate, 0.75f, 2, {0, 0, 10}, 5.4f);
    b->baseOutline.addLine(rectangleLine(0.5f, 0.2f, 0.7f, 0.4f, 2));
    SingleLine cable = rectangleLine(2, 0.2f, 2.2f, 0.4f, 3);
    cable.refName = "XH2";
    b->baseOutline.addLine(cable);

    // A standard TC panel: its joint line comes before its outline in the standard list.
    auto c = addPanel(*plate, 0.6f, 2, {0, 0, 20}, 5.4f);

    // A panel whose edited outline is in force.
    auto d = addPanel(*plate, 1.2f, 0, {0, 0, 30});
    // The edited outline is 2 m long against 3 m for the base outline, so the far corner tells
    // which one was drawn.
    d->editedOutline.addLine(rectangleLine(0, 0, 2, 1.2f));

    // Neither a removed panel nor one without any outline may add an entry or shift the running
    // numbers.
    addPanel(*plate, 1.0f, 0, {})->setRemoved(true, false, false);
    auto empty = makeObject<subPlate>();
    plate->addChild(empty);

    PanelPlanLines out;
    floor->collectPanelDrawingLines(out);

    ASSERT_EQ(out.standardOutlines.size(), 4u);  // a, c's joint, c, d
    // The plate adds 10 to x and the panel 5 to z, so the far corner (3, 1) becomes (13, 6).
    expectPoint(out.standardOutlines[0].vertices[2].position(), 13, 6);
    ASSERT_EQ(out.standardOutlines[1].vertices.size(), 2u);
    // The joint lies at 10 + 3.0 = 13 and crosses the width from 20.6 back to 20.
    expectPoint(out.standardOutlines[1].vertices[0].position(), 13, 20.6f);
    expectPoint(out.standardOutlines[1].vertices[1].position(), 13, 20);
    expectPoint(out.standardOutlines[2].vertices[2].position(), 15.4f, 20.6f);
    // 10 + 2 = 12 and 30 + 1.2 = 31.2: the edited outline was used. The base outline would give x
    // = 13.
    expectPoint(out.standardOutlines[3].vertices[2].position(), 12, 31.2f);

    ASSERT_EQ(out.nonStandardOutlines.size(), 2u);  // b's joint, b
    expectPoint(out.nonStandardOutlines[0].vertices[0].position(), 13, 10.75f);
    expectPoint(out.nonStandardOutlines[0].vertices[1].position(), 13, 10);
    expectPoint(out.nonStandardOutlines[1].vertices[2].position(), 15.4f, 10.75f);

    ASSERT_EQ(out.holes.size(), 2u);
    // Holes are filed under the position of their panel's outline. Panel a is entry 0 of the
    // standard list.
    ASSERT_EQ(out.holes.at(0).size(), 1u);
    expectPoint(out.holes.at(0)[0].vertices[0].position(), 11, 5.2f);
    // One running number: four standard entries, then b's outline as the second non-standard one.
    ASSERT_EQ(out.holes.at(5).size(), 1u);
    // Key 5 is 4 standard entries plus index 1 in the other list, as index 0 there is the joint.
    // The standard count must be final before such a key is formed.
    expectPoint(out.holes.at(5)[0].vertices[0].position(), 10.5f, 10.2f);

    ASSERT_EQ(out.cableBoxLines.size(), 2u);
    // A box without a name gets the plain code XH.
    EXPECT_EQ(out.cableBoxLines[0].code, "XH");
    EXPECT_EQ(out.cableBoxLines[1].code, "XH2");
    expectPoint(out.cableBoxLines[1].line.vertices[0].position(), 12, 10.2f);
    ASSERT_EQ(out.waterStopLines.size(), 1u);
    EXPECT_EQ(out.waterStopLines[0].code, "ZS9");
}

namespace {

void expectSameLine(const SingleLine& a, const SingleLine& b, const std::string& where)
{
    ASSERT_EQ(a.vertices.size(), b.vertices.size()) << where;
    // Compares the vertices byte for byte, with no tolerance: both collectors must do the same
    // arithmetic. The size check above has to pass first, since the length is taken from the first
    // line.
    EXPECT_EQ(std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(SingleLine::Vertex)), 0)
        << where;
    EXPECT_EQ(a.closed, b.closed) << where;
    EXPECT_EQ(a.kind, b.kind) << where;
    EXPECT_EQ(a.refName, b.refName) << where;
    EXPECT_EQ(a.refName2, b.refName2) << where;
    EXPECT_EQ(a.displayFlags, b.displayFlags) << where;
    EXPECT_EQ(a.arcMode, b.arcMode) << where;
}

void expectSameLists(const SingleLineList& a, const SingleLineList& b, const std::string& where)
{
    ASSERT_EQ(a.size(), b.size()) << where;
    for (size_t i = 0; i < a.size(); ++i)
        expectSameLine(a[i], b[i], where + " " + std::to_string(i));
}

}  // namespace

TEST(PlanGeometryTest, CollectionMatchesTheListsGrownLineByLine)
{
    std::mt19937 random(106);
    std::uniform_real_distribution<float> unit(0, 1);
    std::uniform_int_distribution<int> pick(0, 7);
    // The list mixes standard widths with others, and 1.2005 lies just past the tolerance around
    // 1.2.
    const float widths[] = {0.6f, 0.75f, 1.2f, 1.2005f, 0.9f};
    for (int round = 0; round < 25; ++round) {
        auto floor = makeObject<FloorLayer>();
        const int plates = 1 + round % 3;
        for (int p = 0; p < plates; ++p) {
            auto plate = makeObject<Plate>();
            floor->addChild(plate);
            plate->setPositionPlain({unit(random) * 20, 0, unit(random) * 20});
            // Gives 0 to 21 panels in steps of three, so plates without panels occur too.
            const int count = pick(random) * 3;
            for (int k = 0; k < count; ++k) {
                auto panel = addPanel(*plate, widths[pick(random) % 5], pick(random) % 3 == 0 ? 0 : 2,
                                      {unit(random) * 9, 0, unit(random) * 9}, 2.4f + unit(random) * 4);
                if (pick(random) == 0)
                    panel->editedOutline.addLine(rectangleLine(0, 0, 2, unit(random) + 0.3f));
                if (pick(random) == 1)
                    panel->baseOutline.lines.front().vertices.clear();  // an outline with no points
                const int extra = pick(random);
                for (int e = 0; e < extra; ++e) {
                    SingleLine line = rectangleLine(unit(random), unit(random), 1 + unit(random), 1 + unit(random),
                                                    pick(random) % 6);
                    if (pick(random) < 3)
                        line.refName = "XH" + std::to_string(pick(random));
                    if (pick(random) < 3)
                        line.refName2 = "ZS" + std::to_string(pick(random));
                    // Set before the vertices may be cleared below. In the other order this would
                    // index an empty vector.
                    line.vertices[0].arcValue = pick(random) == 0 ? 0.25f : 0.0f;
                    if (pick(random) == 0)
                        line.vertices.clear();
                    // A line is added just where an outline already exists, so an extra line
                    // cannot become the first line and be taken for the outline.
                    MultiLine& target = pick(random) < 2 ? panel->editedOutline : panel->baseOutline;
                    if (!target.lines.empty())
                        target.addLine(line);
                }
                if (pick(random) == 2)
                    panel->setRemoved(true, false, false);
            }
        }
        // Collected twice into the same lists: the second run appends to what is there.
        PanelPlanLines fast, former;
        for (int twice = 0; twice < 2; ++twice) {
            // The first lists come from the collector in use, the second from the one that grows
            // them line by line. Both see the same floor and must agree in content and order.
            floor->collectPanelDrawingLines(fast);
            collectPanelDrawingLinesGrowing(*floor, former);
        }
        const std::string where = "round " + std::to_string(round);
        expectSameLists(fast.standardOutlines, former.standardOutlines, where + " standard");
        expectSameLists(fast.nonStandardOutlines, former.nonStandardOutlines, where + " non-standard");
        // The sizes must agree before the loop, which advances both iterators but tests the end of
        // the first alone.
        ASSERT_EQ(fast.holes.size(), former.holes.size()) << where;
        for (auto f = fast.holes.begin(), g = former.holes.begin(); f != fast.holes.end(); ++f, ++g) {
            ASSERT_EQ(f->first, g->first) << where;
            expectSameLists(f->second, g->second, where + " holes " + std::to_string(f->first));
        }
        for (const auto& [a, b] : {std::pair{&fast.cableBoxLines, &former.cableBoxLines},
                                   std::pair{&fast.waterStopLines, &former.waterStopLines}}) {
            ASSERT_EQ(a->size(), b->size()) << where;
            for (size_t i = 0; i < a->size(); ++i) {
                EXPECT_EQ((*a)[i].code, (*b)[i].code) << where;
                expectSameLine((*a)[i].line, (*b)[i].line, where + " marks " + std::to_string(i));
            }
        }
    }
}

TEST(PlanGeometryTest, NonStandardWidthNeedsSlabTypeTwo)
{
    auto plate = makeObject<Plate>();
    // Standard widths have a tolerance: 1.2003 still passes as 1.2, while 1.2005 does not. For
    // slab types 0 and 1 even 0.75 is not reported.
    const std::tuple<float, int, bool> cases[] = {
        {0.6f, 2, false},  {0.9f, 2, false},    {1.2f, 2, false},     {1.2003f, 2, false},
        {1.2005f, 2, true}, {0.75f, 2, true},  {0.75f, 0, false},    {0.75f, 1, false},
    };
    for (const auto& [width, type, expected] : cases) {
        auto panel = addPanel(*plate, width, type, {});
        EXPECT_EQ(panel->isNonStandardWidth(), expected) << width << " type " << type;
    }
}

TEST(PlanGeometryTest, PartRectangleFollowsItsWall)
{
    auto wall = makeObject<Wall_prefab3D>();
    wall->setPositionPlain({5, 0, 5});
    // A quarter turn about Y: local (x, z) lies at (z, -x) from the wall's origin.
    wall->setOrientation(VORN::Quaternion(VORN::Radian(float(M_PI / 2)), VORN::Vector3::UNIT_Y), false);
    auto part = makeObject<Thing>(0x1000);
    wall->addChild(part);
    part->setPositionPlain({1, 0, 0});
    std::vector<std::vector<VORN::Vector3>> out;
    // In wall coordinates the part covers x 1 to 3 and z -0.1 to 0.1, so it starts at its origin
    // and is centred on its thickness. The local corner (1, 0.1) becomes (5 + 0.1, 5 - 1) = (5.1,
    // 4).
    FloorLayer::partPlanRectangle(out, *part, 2.0f, 0.2f);
    ASSERT_EQ(out.size(), 1u);
    // Four corners and the first one repeated, so the rectangle can be drawn as an open line.
    ASSERT_EQ(out[0].size(), 5u);
    const float expected[5][2] = {{5.1f, 4}, {5.1f, 2}, {4.9f, 2}, {4.9f, 4}, {5.1f, 4}};
    for (int i = 0; i < 5; ++i)
        expectPoint(out[0][size_t(i)], expected[i][0], expected[i][1]);

    auto orphan = makeObject<Thing>(0x1000);
    FloorLayer::partPlanRectangle(out, *orphan, 2.0f, 0.2f);
    // A part without a wall adds nothing, and the rectangle collected before stays.
    EXPECT_EQ(out.size(), 1u);
}

TEST(PlanGeometryTest, ContentBoundsFallBackStepByStep)
{
    // Nothing at all: the inverted box of the float range.
    auto bare = makeObject<FloorLayer>();
    VORN::Aabb box = bare->contentBounds();
    EXPECT_TRUE(box.isNull());
    // With the minimum at the largest float and the maximum at the smallest, the first point
    // merged in would set both.
    EXPECT_EQ(box.getMinimum().x, FLT_MAX);
    EXPECT_EQ(box.getMaximum().z, -FLT_MAX);

    // Recognised outlines only.
    auto recognised = makeObject<FloorLayer>();
    // The points are (1, -1), (4, -4) and (6, -6). The bounds end at 4 and -4, so the result of
    // kind 6 is not counted.
    for (int kind : {1, 4, 6}) {
        auto r = recognised->search->createResult(kind);
        r->recognisedOutline.push_back({float(kind), 0, -float(kind)});
        r->editedOutline.push_back({100, 0, 100});  // edited outlines do not count
    }
    box = recognised->contentBounds();
    EXPECT_FLOAT_EQ(box.getMinimum().x, 1);
    EXPECT_FLOAT_EQ(box.getMaximum().x, 4);
    EXPECT_FLOAT_EQ(box.getMinimum().z, -4);

    // A drawing with entities only in the slab split category: every layer counts.
    auto drawn = makeObject<FloorLayer>();
    ASSERT_TRUE(drawn->mainReferenceDrawing);
    auto split = boxed({2, 0, 2}, {1, 1, 1});
    drawn->mainReferenceDrawing->objectLists[9].push_back(split);
    // The entity goes into its category list and also into the layer map, as the fallback looks at
    // the layers.
    drawn->mainReferenceDrawing->entityLayerMap["板切分线"].push_back(split);
    box = drawn->contentBounds();
    EXPECT_FLOAT_EQ(box.getMinimum().x, 1);
    EXPECT_FLOAT_EQ(box.getMaximum().z, 3);

    // Entities in the member and axis categories win; dimension batches never count.
    auto column = boxed({10, 0, 10}, {0.5f, 0.5f, 0.5f});
    drawn->mainReferenceDrawing->objectLists[0].push_back(column);
    drawn->mainReferenceDrawing->objectLists[7].push_back(boxed({100, 0, 100}, {1, 1, 1}, 0x200000));
    box = drawn->contentBounds();
    // 10 - 0.5 = 9.5. The split entity, which reaches down to 1, no longer counts once a main
    // category has content.
    EXPECT_FLOAT_EQ(box.getMinimum().x, 9.5f);
    EXPECT_FLOAT_EQ(box.getMaximum().x, 10.5f);
}

TEST(PlanGeometryTest, DisplayBoundsFollowTheWorkPhase)
{
    ObjectManager manager;
    int32_t phase = 1;
    // Captures phase by reference, so the later assignment changes what the floor sees without
    // setting the callback again.
    manager.workPhase = [&phase] { return phase; };
    auto floor = makeObject<FloorLayer>();
    auto r = floor->search->createResult(3);
    r->recognisedOutline.push_back({-7, 0, -7});
    floor->addChild(boxed({2, 0, 2}, {1, 1, 1}));

    // With bit 0x100 cleared the box is null, even though the floor has content.
    floor->displayFlags &= ~0x100u;
    EXPECT_TRUE(floor->displayBounds().isNull());
    floor->displayFlags |= 0x101u;
    // In phase 1 the recognised outline is included; in phase 3 the box is just that of the child,
    // 1 to 3.
    EXPECT_FLOAT_EQ(floor->displayBounds().getMinimum().x, -7);
    phase = 3;
    VORN::Aabb box = floor->displayBounds();
    EXPECT_FLOAT_EQ(box.getMinimum().x, 1);
    EXPECT_FLOAT_EQ(box.getMaximum().x, 3);
}

TEST(PlanGeometryTest, WallGalleryLaysOutRowsOfElevenAndGoesBack)
{
    auto floor = makeObject<FloorLayer>();
    std::vector<std::shared_ptr<Wall_prefab3D>> walls;
    // Added out of name order; W2 sorts before W10.
    for (int n : {12, 3, 1, 10, 2, 4, 5, 6, 7, 8, 9, 11}) {
        auto wall = makeObject<Wall_prefab3D>();
        floor->addChild(wall);
        wall->name = "W" + std::to_string(n);
        wall->size.x = 3.0f;
        // W5 alone is taller than the rest, so the height of the second row depends on finding the
        // tallest wall and not the first or last.
        wall->size.y = n == 5 ? 3.5f : 2.8f;
        wall->setPositionPlain({float(n) * 7, 0, -float(n)});
        wall->setOrientation(VORN::Quaternion(VORN::Radian(0.3f * float(n)), VORN::Vector3::UNIT_Y), false);
        walls.push_back(wall);
    }
    auto byName = [&](int n) {
        for (auto& w : walls)
            if (w->name == "W" + std::to_string(n))
                return w;
        return std::shared_ptr<Wall_prefab3D>();
    };
    floor->toggleWallGallery();
    for (int n = 1; n <= 11; ++n) {
        auto w = byName(n);
        EXPECT_EQ(w->galleryLaidOut, 1);
        // Each wall takes its length of 3 m and a gap of 2 m, so W1 stands at 0, W2 at 5 and W11
        // at 50.
        EXPECT_FLOAT_EQ(w->getPosition().x, float(n - 1) * 5.0f) << n;
        EXPECT_FLOAT_EQ(w->getPosition().y, 0.0f);
        EXPECT_TRUE(w->getOrientation() == VORN::Quaternion::IDENTITY);
    }
    // The second row starts 2 m above the tallest wall of the first.
    EXPECT_FLOAT_EQ(byName(12)->getPosition().x, 0.0f);
    // 3.5 for W5 plus the gap of 2 gives 5.5. Eleven walls fill a row, so W12 starts the next one
    // at x = 0.
    EXPECT_FLOAT_EQ(byName(12)->getPosition().y, 5.5f);

    // A wall added meanwhile is laid out by the second toggle while the others go back.
    auto late = makeObject<Wall_prefab3D>();
    floor->addChild(late);
    late->name = "W0";
    late->size.x = 4.0f;
    late->setPositionPlain({-3, 0, -3});
    floor->toggleWallGallery();
    // The state is kept per wall, so one toggle can lay out the new wall and send the twelve
    // others back.
    EXPECT_EQ(late->galleryLaidOut, 1);
    // It starts at 0 because the walls going back take no place in the row.
    EXPECT_FLOAT_EQ(late->getPosition().x, 0.0f);
    for (int n = 1; n <= 12; ++n) {
        auto w = byName(n);
        EXPECT_EQ(w->galleryLaidOut, 0);
        EXPECT_FLOAT_EQ(w->getPosition().x, float(n) * 7) << n;
        EXPECT_FLOAT_EQ(w->getPosition().z, -float(n));
        const VORN::Quaternion q(VORN::Radian(0.3f * float(n)), VORN::Vector3::UNIT_Y);
        EXPECT_NEAR(w->getOrientation().w, q.w, 1e-6f);
        EXPECT_NEAR(w->getOrientation().y, q.y, 1e-6f);
        // The saved place is cleared once it has been used.
        EXPECT_TRUE(w->galleryPosition == VORN::Vector3::ZERO);
    }
    // The late wall now returns to the x = -3 it had before its own layout.
    floor->toggleWallGallery();
    EXPECT_EQ(late->galleryLaidOut, 0);
    EXPECT_FLOAT_EQ(late->getPosition().x, -3.0f);
}
