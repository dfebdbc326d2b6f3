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
    EXPECT_EQ(text.content, nullptr);
    EXPECT_EQ(text.offsetY, 20.0f);
    auto content = DxfCell::initContentCell(nullptr, 4, 5, 1.0f, 2.0f);
    EXPECT_EQ(content->kind, DxfCell::ContentCell);
    EXPECT_TRUE(content->text.empty());
    EXPECT_EQ(content->columnSpan, 1);
    EXPECT_EQ(content->rowSpan, 1);
    EXPECT_EQ(content->alignment, 5);
    EXPECT_EQ(content->column, 4);
    EXPECT_EQ(content->row, 5);
    EXPECT_EQ(content->offsetX, 1.0f);
    DxfTable table;
    EXPECT_TRUE(table.cells.empty());
    EXPECT_EQ(table.origin.z, 0.0f);
    table.addColumnWidth(30);
    table.addRowHeight(8);
    table.setPosition(VORN::Vector3(1, 2, 3));
    EXPECT_EQ(table.columnWidths, std::vector<float>{30});
    EXPECT_EQ(table.rowHeights, std::vector<float>{8});
    EXPECT_EQ(table.origin.y, 2.0f);
    auto copy = DxfTable::makeCell(table.cells, text);
    ASSERT_EQ(table.cells.size(), 1u);
    EXPECT_NE(copy.get(), &text);
    EXPECT_EQ(copy->text, "HRB400");
    EXPECT_EQ(copy->row, 3);
}

}  // namespace
}  // namespace zel
