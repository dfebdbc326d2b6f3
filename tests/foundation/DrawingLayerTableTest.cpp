/*
 * Checks the drawing layer table for duplicate names and spot-checks names and colours by
 * position.
 */
#include "foundation/DrawingLayerTable.h"

#include <gtest/gtest.h>

#include <set>

namespace zel {
namespace {

TEST(DrawingLayerTable, NamesAreUniqueAndPositionsAsDeclared)
{
    // The set drops duplicates, so a repeated name would make it smaller than the table.
    std::set<std::string_view> names(drawingLayerTable.begin(), drawingLayerTable.end());
    EXPECT_EQ(names.size(), drawingLayerTable.size());
    EXPECT_EQ(names.count(kLayerNonBearingWall), 0u);
    EXPECT_EQ(names.count(kLayerAxisNumber), 0u);
    struct Case {
        int position;  // 1-based, as declared
        std::string_view name;
        int colour;
    };
    const Case cases[] = {{1, "PC-非标板", 3},  {5, "桁架墙-桁架", 185}, {20, "PC-dim1", 3},
                          {24, "PC-dim5", 3},    {37, "PC-轴线", 9},      {42, "PC-吊环", 190},
                          {77, "预埋件", 200},   {79, "qrencode", 15},    {81, "楼梯上部纵筋", 153}};
    for (const Case& c : cases) {
        // Position 1 is index 0: the row for position 77 reads index 76 in both arrays, which must
        // therefore keep the same order.
        EXPECT_EQ(drawingLayerTable[size_t(c.position - 1)], c.name);
        EXPECT_EQ(drawingLayerColours[size_t(c.position - 1)], c.colour);
    }
    EXPECT_EQ(drawingLayerTable[81], "楼梯下部纵筋");
    EXPECT_EQ(drawingLayerTable[89], "键槽");
}

}  // namespace
}  // namespace zel
