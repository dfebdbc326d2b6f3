#include "foundation/NumberHelpers.h"

#include <gtest/gtest.h>

#include "foundation/DxfTable.h"

namespace zel {
namespace {

TEST(RoundToDecimals, TableValues)
{
    struct Case {
        float x;
        int n;
        float expected;
    };
    const Case cases[] = {
        {1.5f, 0, 2.0f},      {2.5f, 0, 3.0f},      {-2.5f, 0, -3.0f},   {0.125f, 2, 0.13f},
        {2.345f, 2, 2.34f},  // 100 x 2.35f is 234.99998f: the float step takes the unit back
        {-2.345f, 2, -2.34f}, {7.0f, -1, 0.0f},     {1.44f, 1, 1.4f},    {0.0f, 3, 0.0f},
        {123.456f, 1, 123.5f}, {1e30f, 0, 1e30f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(roundToDecimals(c.x, c.n), c.expected) << c.x << " " << c.n;
}

TEST(IsNumberToken, Characters)
{
    EXPECT_FALSE(isNumberToken(""));
    EXPECT_TRUE(isNumberToken("12.5"));
    EXPECT_TRUE(isNumberToken("-3"));
    EXPECT_TRUE(isNumberToken("+.-"));  // only the characters are checked
    EXPECT_FALSE(isNumberToken("1e5"));
    EXPECT_FALSE(isNumberToken("1 2"));
}

TEST(DxfTable, CellsAndLists)
{
    DxfCell text("HRB400", 2, 3, 1, 1, 5, 0.0f, 20.0f);
    EXPECT_EQ(text.kind, DxfCell::TextCell);
    EXPECT_FALSE(text.content);
    EXPECT_EQ(text.value2, 20.0f);
    auto content = DxfCell::initContentCell(std::make_shared<DxfCellContent>(), 4, 5, 1.0f, 2.0f);
    EXPECT_EQ(content->kind, DxfCell::ContentCell);
    EXPECT_TRUE(content->text.empty());
    EXPECT_EQ(content->columnSpan, 1);
    EXPECT_EQ(content->rowSpan, 1);
    EXPECT_EQ(content->alignment, 5);
    EXPECT_EQ(content->column, 4);
    EXPECT_EQ(content->row, 5);
    DxfTable table;
    EXPECT_TRUE(table.cells.empty());
    EXPECT_EQ(table.position[2], 0.0f);
    table.addColumnWidth(30);
    table.addRowHeight(8);
    const float p[3] = {1, 2, 3};
    table.setPosition(p);
    EXPECT_EQ(table.columnWidths, std::vector<float>{30});
    EXPECT_EQ(table.rowHeights, std::vector<float>{8});
    EXPECT_EQ(table.position[1], 2.0f);
}

}  // namespace
}  // namespace zel
