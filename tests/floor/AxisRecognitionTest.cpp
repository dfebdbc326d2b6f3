// Axis grids read from the project drawing's axis lines, bubbles and labels, and base points
// aligned on a crossing of axes that every floor shares.
#include <gtest/gtest.h>

#include <cmath>

#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "recognition/StrReferenceGraph.h"
#include "recognition/TextBatch.h"
#include "render/TextElement.h"

using namespace zel;
using VORN::Vector3;

namespace {

constexpr float kPi = 3.14159265358979f;

// A drawing item of category 7 holding the given lines.
std::shared_ptr<Shape3D> axisItem(StrReferenceGraph& drawing)
{
    auto item = makeObject<Shape3D>();
    drawing.objectLists[7].push_back(item);
    return item;
}

void addLine(Shape3D& item, std::initializer_list<Vector3> points, bool closed = false)
{
    for (const Vector3& p : points)
        item.outline->addPoint(p);
    item.outline->closeCurrentLine(closed);
}

void addCircle(Shape3D& item, Vector3 centre, float radius)
{
    for (int i = 0; i < 24; ++i) {
        const float a = 2 * kPi * float(i) / 24;
        item.outline->addPoint(centre + Vector3(radius * std::cos(a), 0, radius * std::sin(a)));
    }
    item.outline->closeCurrentLine(true);
}

// A label of the axis-label category whose bounds are centred on the point.
void addLabel(StrReferenceGraph& drawing, const std::string& text, Vector3 at, float height = 0.35f)
{
    auto group = TextBatch::create();
    auto element = group->addText();
    element->setText(VORN::UTFString(text));
    element->position = at;
    element->bounds = {-0.3f, -height / 2, 0.3f, height / 2};
    drawing.textCategories[0].push_back(group);
}

// An axis starting 1 outside the grid, with its bubble of radius 0.4 beyond that end and the
// label in it.
void addAxis(StrReferenceGraph& drawing, const std::string& label, bool constantX, float coordinate, Vector3 origin)
{
    auto item = axisItem(drawing);
    if (constantX) {
        const Vector3 bubble = origin + Vector3(coordinate, 0, -1.4f);
        addLine(*item, {origin + Vector3(coordinate, 0, -1), origin + Vector3(coordinate, 0, 20)});
        addCircle(*item, bubble, 0.4f);
        addLabel(drawing, label, bubble);
    } else {
        const Vector3 bubble = origin + Vector3(-1.4f, 0, coordinate);
        addLine(*item, {origin + Vector3(-1, 0, coordinate), origin + Vector3(30, 0, coordinate)});
        addCircle(*item, bubble, 0.4f);
        addLabel(drawing, label, bubble);
    }
}

struct ProjectFixture {
    ObjectManager manager;
    std::shared_ptr<StrReferenceGraph> drawing = std::make_shared<StrReferenceGraph>();
    ProjectFixture() { manager.referenceGraphs[0] = drawing; }

    std::shared_ptr<FloorLayer> addFloor(Vector3 rangeMin, Vector3 rangeMax, bool withRange = true)
    {
        auto floor = makeObject<FloorLayer>();
        floor->originMarker = makeObject<Shape3D>();
        floor->originMarker->setVisible(false);
        if (withRange)
            floor->setReferenceRange(rangeMin, rangeMax, false);
        manager.currentBuilding().floors.push_back(floor);
        return floor;
    }
};

}  // namespace

TEST(AxisRecognitionTest, AxisLineAtABubbleRunsAlongXOrZ)
{
    struct Case {
        const char* name;
        std::vector<Vector3> line;
        float arc;
        int kind;
        float coordinate;
    };
    const Vector3 bubble(5, 0, -0.4f);
    const Case cases[] = {
        {"constant x from the bubble", {{5, 0, 0}, {5, 0, 12}}, 0, 1, 5},
        {"constant x towards the bubble", {{5, 0, 12}, {5, 0, 0.3f}}, 0, 1, 5},
        {"constant z", {{5.3f, 0, -0.4f}, {25, 0, -0.4f}}, 0, 2, -0.4f},
        {"slanted line touching the bubble", {{5, 0, 0}, {9, 0, 12}}, 0, 0, 0},
        {"slanted the other way", {{5.2f, 0, 0}, {1, 0, 12}}, 0, 0, 0},
        {"an arc is no axis", {{5, 0, 0}, {5, 0, 12}}, 0.5f, 0, 0},
        {"ends farther than the bubble size", {{5, 0, 0.5f}, {5, 0, 12}}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StrReferenceGraph drawing;
        auto item = axisItem(drawing);
        for (const Vector3& p : c.line)
            item->outline->addPoint(p, c.arc);
        item->outline->closeCurrentLine(false);
        const AxisLineHit hit = findAxisLineAtBubble(drawing, bubble, 0.8f);
        EXPECT_EQ(hit.kind, c.kind);
        if (c.kind != 0) {
            EXPECT_FLOAT_EQ(hit.coordinate, c.coordinate);
        }
    }
}

TEST(AxisRecognitionTest, FirstQualifyingLineWinsAndItemPositionsCount)
{
    StrReferenceGraph drawing;
    auto slanted = axisItem(drawing);
    addLine(*slanted, {{0, 0, 0}, {3, 0, 4}});
    auto moved = axisItem(drawing);
    addLine(*moved, {{0, 0, 0}, {0, 0, 10}});
    moved->setPosition(Vector3(7, 0, 1), false, false);
    auto later = axisItem(drawing);
    addLine(*later, {{7, 0, 1}, {17, 0, 1}});
    const AxisLineHit hit = findAxisLineAtBubble(drawing, Vector3(7, 0, 0.5f), 0.6f);
    EXPECT_EQ(hit.kind, 1);
    EXPECT_FLOAT_EQ(hit.coordinate, 7.0f);
}

TEST(AxisRecognitionTest, LabelsInBubblesFillTheGridsOfTheFloorInRange)
{
    ProjectFixture p;
    const Vector3 o(100, 0, 50);
    for (auto [label, x] : {std::pair{"1", 0.0f}, std::pair{"2", 6.0f}, std::pair{"3", 13.5f}})
        addAxis(*p.drawing, label, true, x, o);
    for (auto [label, z] : {std::pair{"A", 0.0f}, std::pair{"B", 7.2f}})
        addAxis(*p.drawing, label, false, z, o);
    // An axis of another floor's part of the drawing.
    addAxis(*p.drawing, "9", true, 4.0f, Vector3(300, 0, 50));
    // A label whose nearest circle lies farther than twice its size.
    addLabel(*p.drawing, "7", o + Vector3(3, 0, -3.4f));
    // A label far too small for the bubble beside it: the circle is more than 5 x its height.
    addLabel(*p.drawing, "8", o + Vector3(13.5f, 0, -1.3f), 0.1f);

    auto floor = p.addFloor(o - Vector3(5, 0, 5), o + Vector3(40, 0, 40));
    floor->axisGridX["old"] = 1.5f;
    EXPECT_EQ(floor->recogniseAxisLabels(), 0);
    const std::map<std::string, float> x{{"1", 100}, {"2", 106}, {"3", 113.5f}, {"old", 1.5f}};
    const std::map<std::string, float> y{{"A", 50}, {"B", 57.2f}};
    EXPECT_EQ(floor->axisGridX, x);
    EXPECT_EQ(floor->axisGridY, y);

    auto provisional = p.addFloor(o - Vector3(5, 0, 5), o + Vector3(40, 0, 40));
    provisional->basePointProvisional = true;
    provisional->recogniseAxisLabels();
    EXPECT_TRUE(provisional->axisGridX.empty());
    EXPECT_TRUE(provisional->axisGridY.empty());
}

TEST(AxisRecognitionTest, CommonLabelsKeepTheFirstGridsOrder)
{
    using Grid = std::map<std::string, float>;
    const Grid a{{"1", 0}, {"2", 1}, {"3", 2}, {"A", 3}};
    const Grid b{{"3", 0}, {"1", 9}, {"A", 1}};
    const Grid c{{"A", 0}, {"3", 0}, {"4", 0}};
    const Grid empty;
    struct Case {
        std::vector<const Grid*> grids;
        std::vector<std::string> labels;
    };
    for (const Case& k : {Case{{}, {}}, Case{{&a}, {"1", "2", "3", "A"}}, Case{{&a, &b}, {"1", "3", "A"}},
                          Case{{&a, &b, &c}, {"3", "A"}}, Case{{&a, &empty}, {}}})
        EXPECT_EQ(commonAxisLabels(k.grids), k.labels);
}

TEST(AxisRecognitionTest, BasePointsOnTheSharedCrossingOfSmallestXAndLargestZ)
{
    ProjectFixture p;
    std::vector<int> rowsShown;
    static std::vector<int>* rows = nullptr;
    rows = &rowsShown;
    FloorLayer::layerSettingRowCount = [] { return 3; };
    FloorLayer::showBasePointRow = [](int row) { rows->push_back(row); };

    auto unranged = p.addFloor({}, {}, false);
    auto first = p.addFloor({0, 0, 0}, {50, 0, 50});
    auto second = p.addFloor({100, 0, 0}, {150, 0, 50});
    auto third = p.addFloor({200, 0, 0}, {250, 0, 50});
    first->axisGridX = {{"1", 3}, {"2", 9}, {"0", 3}, {"3", 1}};
    first->axisGridY = {{"A", 4}, {"B", 10}, {"C", 12}};
    second->axisGridX = {{"0", 103}, {"1", 104}, {"2", 110}};
    second->axisGridY = {{"A", 5}, {"B", 11}};
    third->axisGridX = {{"0", 203.5f}, {"2", 209}};
    third->axisGridY = {{"B", 12}, {"A", 6}};
    unranged->basePoint = Vector3(1, 2, 3);

    second->alignBasePoints();
    // Common X labels 0 and 2: 0 has the smaller x in the first floor; common Y labels A and B:
    // B has the larger z.
    EXPECT_EQ(first->basePoint, Vector3(3, 0, 10));
    EXPECT_EQ(second->basePoint, Vector3(103, 0, 11));
    EXPECT_EQ(third->basePoint, Vector3(203.5f, 0, 12));
    for (const auto& f : {first, second, third}) {
        EXPECT_EQ(f->referenceBasePoint, f->basePoint);
        EXPECT_TRUE(f->basePointConfirmed);
        EXPECT_EQ(f->originMarker->getPosition(), f->basePoint);
        EXPECT_TRUE(f->originMarker->displayFlags & BaseObject::kVisible);
    }
    EXPECT_EQ(second->originMarker->customColour, (Colour3{0, 1, 0}));
    EXPECT_EQ(first->originMarker->customColour, (Colour3{1, 1, 1}));
    EXPECT_EQ(unranged->basePoint, Vector3(1, 2, 3));
    EXPECT_FALSE(unranged->basePointConfirmed);
    // Rows 1 and 2 of three; the floor at index 3 has no row.
    EXPECT_EQ(rowsShown, (std::vector<int>{1, 2}));

    // A floor without a common X label: the confirmed points are withdrawn.
    third->axisGridX = {{"7", 1}};
    first->alignBasePoints();
    for (const auto& f : {first, second, third}) {
        EXPECT_FALSE(f->basePointConfirmed);
        EXPECT_FALSE(f->originMarker->displayFlags & BaseObject::kVisible);
    }
    EXPECT_EQ(first->basePoint, Vector3(3, 0, 10));
    FloorLayer::layerSettingRowCount = nullptr;
    FloorLayer::showBasePointRow = nullptr;
}

TEST(AxisRecognitionTest, TheFirstFloorNeverShowsARowIndicator)
{
    ProjectFixture p;
    static int shown = 0;
    shown = 0;
    FloorLayer::layerSettingRowCount = [] { return 5; };
    FloorLayer::showBasePointRow = [](int) { ++shown; };
    auto only = p.addFloor({0, 0, 0}, {10, 0, 10});
    only->axisGridX = {{"1", 2}};
    only->axisGridY = {{"A", 3}};
    only->alignBasePoints();
    EXPECT_TRUE(only->basePointConfirmed);
    EXPECT_EQ(shown, 0);
    FloorLayer::layerSettingRowCount = nullptr;
    FloorLayer::showBasePointRow = nullptr;
}
