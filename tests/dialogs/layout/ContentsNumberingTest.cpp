// The contents editor's numbering boxes: floor rows that follow the building's floors, the
// common row count that refuses 0, and the per-floor boxes.
#include <gtest/gtest.h>

#include "dialogs/ContentsNumbering.h"
#include "layout/LayoutManager.h"

using namespace zel;
using namespace zel::contentsnumbering;

namespace {

TEST(ContentsNumbering, ThreeFloorsGrowOneEntryLists)
{
    LayoutManager manager;
    manager.ensureRows(1);
    manager.floorFirstNumbers[0] = 7;
    manager.floorPrefixes[0] = "S-";
    const auto rows = floorRows(manager, 3);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(manager.floorFirstNumbers, (std::vector<int32_t>{7, 1, 1}));
    EXPECT_EQ(manager.floorPrefixes, (std::vector<std::string>{"S-", "B-10-", "B-10-"}));
    EXPECT_EQ(manager.floorRowCounts, (std::vector<int32_t>{21, 21, 21}));
    EXPECT_EQ(rows[0].firstNumber, "7");
    EXPECT_EQ(rows[1].caption, "第2层");
    EXPECT_EQ(rows[2].caption, "第3层");
    EXPECT_EQ(rows[2].prefix, "B-10-");
    EXPECT_EQ(rows[2].rowCount, "21");
}

TEST(ContentsNumbering, FloorsThatGoAwayComeBackWithTheirValues)
{
    LayoutManager manager;
    floorRows(manager, 5);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_TRUE(setFloor(manager, i, Box::FirstNumber, std::to_string(10 * (i + 1))));
    EXPECT_EQ(floorRows(manager, 2).size(), 2u);
    EXPECT_EQ(manager.floorFirstNumbers.size(), 5u);
    const auto back = floorRows(manager, 5);
    ASSERT_EQ(back.size(), 5u);
    EXPECT_EQ(back[4].firstNumber, "50");
    // No floors: no rows and the lists as they were.
    EXPECT_TRUE(floorRows(manager, 0).empty());
    EXPECT_EQ(manager.floorFirstNumbers.size(), 5u);
}

TEST(ContentsNumbering, CommonRowCountRefusesZero)
{
    LayoutManager manager;
    EXPECT_TRUE(setCommon(manager, Box::RowCount, "30"));
    EXPECT_EQ(manager.contentsRowCount, 30);
    for (const char* bad : {"0", "", "000"}) {
        EXPECT_FALSE(setCommon(manager, Box::RowCount, bad)) << bad;
        EXPECT_EQ(manager.contentsRowCount, 30) << bad;
    }
    EXPECT_TRUE(setCommon(manager, Box::FirstNumber, "12abc"));
    EXPECT_EQ(manager.firstDrawingNumber, 12);
    EXPECT_TRUE(setCommon(manager, Box::FirstSerial, ""));
    EXPECT_EQ(manager.firstCatalogueNumber, 0);
    EXPECT_TRUE(setCommon(manager, Box::Prefix, "C-"));
    EXPECT_EQ(manager.numberPrefix, "C-");
}

TEST(ContentsNumbering, FloorBoxesWriteOnlyExistingEntries)
{
    LayoutManager manager;
    floorRows(manager, 2);
    EXPECT_TRUE(setFloor(manager, 1, Box::Prefix, "F2-"));
    EXPECT_EQ(manager.floorPrefixes[1], "F2-");
    EXPECT_TRUE(setFloor(manager, 1, Box::FirstSerial, "5"));
    EXPECT_EQ(manager.floorFirstCatalogueNumbers[1], 5);
    EXPECT_FALSE(setFloor(manager, 2, Box::FirstNumber, "9"));
    EXPECT_FALSE(setFloor(manager, 0, Box::RowCount, "9"));
    EXPECT_EQ(leadingNumber("99999999999"), 2147483647);
    EXPECT_EQ(leadingNumber("-3"), 0);
}

}  // namespace
