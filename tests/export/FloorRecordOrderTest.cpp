// The order of one floor's drawing records: members on the floor first, by numbering area (-1
// first) and the natural order of their names; members on other floors never less; records by
// their first members, records without members last; equal ones keep their order.
#include <gtest/gtest.h>

#include "../column/bars/ColumnStackFixture.h"
#include "export/DrawingExport.h"
#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "layout/baseExportDataSet.h"
#include "model/ObjectFactories.h"
#include "model/Shape3D.h"

using namespace zel;

namespace {

// A column numbering area over the plan rectangle (x0, z0)-(x1, z1).
std::shared_ptr<Shape3D> columnArea(float x0, float z0, float x1, float z1)
{
    auto shape = makeShape3D();
    if (!shape->outline)
        shape->outline = std::make_shared<MultiLine>();
    for (const auto& [x, z] : {std::pair{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}})
        shape->outline->addPoint({x, 0, z});
    shape->outline->closeCurrentLine(true);
    return shape;
}

baseExportDataSet record(std::initializer_list<std::shared_ptr<Column2>> members)
{
    baseExportDataSet set;
    for (const auto& m : members)
        set.members.push_back(m);
    return set;
}

}  // namespace

TEST(FloorRecordOrder, FloorAreaThenNaturalNames)
{
    zel::testing::ColumnStack stack(2);
    FloorLayer& floor = stack.floor(0);
    floor.numberingAreas[FloorLayer::kColumnAreas].push_back(columnArea(1, -1, 5, 1));
    const auto named = [](std::shared_ptr<Column2> c, const char* name) {
        c->name = name;
        c->verbatimName = 1;
        return c;
    };
    auto z10 = named(stack.column(0, 0, 0), "Z10");  // outside the area: index -1
    auto a1 = named(stack.column(0, 50, 0), "A1");   // outside too
    auto z9 = named(stack.column(0, 2, 0), "Z9");    // area 0
    auto z09 = named(stack.column(0, 4, 0), "Z09");  // area 0, the same number as Z9
    auto up = named(stack.column(1, 0, 0), "A0");    // on the other floor
    auto up2 = named(stack.column(1, 2, 0), "A00");
    ASSERT_EQ(floor.findNumberingAreaIndex(*z9), 0);
    ASSERT_EQ(floor.findNumberingAreaIndex(*z10), -1);

    const struct {
        Column2 *a, *b;
        bool less;
    } cases[] = {
        {a1.get(), z10.get(), true},  {z10.get(), a1.get(), false},  // both outside: names
        {z10.get(), z9.get(), true},  {z9.get(), z10.get(), false},  // area -1 before area 0
        {z9.get(), z09.get(), false}, {z09.get(), z9.get(), false},  // leading zeros: equivalent
        {z9.get(), up.get(), true},   {up.get(), z9.get(), false},   // the floor's own first
        {up.get(), up2.get(), false}, {up2.get(), up.get(), false},  // both elsewhere: never less
    };
    for (const auto& c : cases)
        EXPECT_EQ(memberOnFloorLess(&floor, c.a, c.b), c.less) << c.a->name << " " << c.b->name;

    baseExportDataSet none;
    EXPECT_TRUE(exportDataSetOnFloorLess(&floor, record({up}), none));
    EXPECT_FALSE(exportDataSetOnFloorLess(&floor, none, record({up})));

    DataSetList sets;
    sets.push_back(record({up2}));
    sets.push_back(record({up, z9}));
    sets.push_back(none);
    sets.push_back(record({z09}));
    sets.push_back(record({z10}));
    sets.push_back(record({a1}));
    sortExportDataSetsForFloor(sets, &floor);
    const auto firstName = [](const baseExportDataSet& s) {
        return s.members.empty() ? std::string("-") : s.members.front()->name;
    };
    std::vector<std::string> order;
    for (const auto& s : sets)
        order.push_back(firstName(s));
    // Z9's record (sorted inside first) stays ahead of Z09's, which the order holds equal.
    EXPECT_EQ(order, (std::vector<std::string>{"A1", "Z10", "Z9", "Z09", "A00", "-"}));
    ASSERT_EQ(sets[2].members.size(), 2u);
    EXPECT_EQ(sets[2].members[1].get(), up.get());
}
