/*
 * Pins the part colour tables and the corner order of the unit square. Each sampled colour must be
 * a byte triple multiplied by the rounded float 1/255, and the x of one beam colour is checked
 * exactly, down to the last bit. The table sizes are fixed too, so an added or dropped entry shows
 * up here.
 */
#include <gtest/gtest.h>

#include "beam/BeamPartColours.h"
#include "column/ColumnPartColours.h"
#include "commands/UnitSquareCorners.h"
#include "wall/WallPartColours.h"

namespace zel {
namespace {

TEST(PartColours, ComponentsAreBytesTimesTheFloatInverseOf255)
{
    // One unit in the last place above the exactly rounded 199/255.
    EXPECT_EQ(BeamPartColours[1].x, 199.0f * (1.0f / 255.0f));
    EXPECT_EQ(BeamPartColours[1].x, std::nextafter(float(199.0 / 255.0), 1.0f));
    EXPECT_EQ(BeamPartColours.size(), 10u);
    EXPECT_EQ(ColumnPartColours.size(), 10u);
    EXPECT_EQ(WallPartColours.size(), 12u);
    struct Case {
        VORN::Vector3 colour;
        int r, g, b;
    };
    const Case cases[] = {
        {BeamPartColours[0], 86, 86, 86},     {BeamPartColours[7], 86, 86, 86},   {BeamPartColours[5], 36, 36, 36},
        {BeamPartColours[9], 36, 36, 36},     {BeamPartColours[2], 100, 216, 155}, {ColumnPartColours[2], 33, 194, 46},
        {ColumnPartColours[4], 180, 100, 180}, {ColumnPartColours[9], 87, 183, 81}, {WallPartColours[1], 166, 76, 91},
        {WallPartColours[8], 107, 138, 189},  {WallPartColours[11], 50, 98, 150}, {WallPartColours[3], 0, 143, 205},
    };
    // The inverse is rounded first and the product again, so c.r / 255.0f, rounded once, is no
    // substitute: for 199 it gives the next lower float.
    const float k = 1.0f / 255.0f;
    for (const Case& c : cases)
        EXPECT_EQ(c.colour, VORN::Vector3(float(c.r) * k, float(c.g) * k, float(c.b) * k));
}

TEST(UnitSquareCorners, OutlineOrder)
{
    // Neighbours differ in one coordinate, so the four in turn walk round the edge; a row by row
    // order would cut across the diagonal.
    EXPECT_EQ(UnitSquareCorners[0], VORN::Vector3(0, 0, 0));
    EXPECT_EQ(UnitSquareCorners[1], VORN::Vector3(1, 0, 0));
    EXPECT_EQ(UnitSquareCorners[2], VORN::Vector3(1, 1, 0));
    EXPECT_EQ(UnitSquareCorners[3], VORN::Vector3(0, 1, 0));
}

}  // namespace
}  // namespace zel
