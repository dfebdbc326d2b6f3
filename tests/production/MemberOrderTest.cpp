// The order of the member blocks and the column layout of their embedded-part rows.
#include <gtest/gtest.h>

#include "../column/bars/ColumnStackFixture.h"
#include "ProductionTestSupport.h"
#include "floor/FloorLayer.h"
#include "production/MemberOrder.h"
#include "xl/Book.h"

using namespace zel;
using productiontest::cellText;
using productiontest::mergeAt;

TEST(ArrangeEmbeddedPartRows, RowsTakeTheBlockLayout)
{
    // Rows as the writers leave them: running number 0, code 2, name 3, size designation 4,
    // quantity 5, remark 6; the second row lacks a name and a remark; column 8 holds a mark.
    xl::Book book(xl::Book::Kind::Xlsx);
    xl::Sheet& sheet = *book.addSheet("s");
    xl::Format* f = book.addFormat();
    const struct {
        const char* code;
        const char* name;
        const char* spec;
        int count;
        const char* remark;
    } rows[] = {{"DH1", "吊钉", "2.5t", 4, "脱模"}, {"MJ1", "", "M16", 2, ""}, {"TF", "通气孔", "", 1, "φ50"}};
    for (int r = 0; r < 3; ++r) {
        sheet.writeNum(5 + r, 0, r, f);
        sheet.writeStr(5 + r, 2, rows[r].code, f);
        sheet.writeStr(5 + r, 3, rows[r].name, f);
        sheet.writeStr(5 + r, 4, rows[r].spec, f);
        sheet.writeNum(5 + r, 5, rows[r].count, f);
        sheet.writeStr(5 + r, 6, rows[r].remark, f);
        sheet.writeStr(5 + r, 8, "keep", f);
    }
    sheet.writeStr(4, 1, "KZ1", f);
    sheet.setMerge(5, 7, 1, 1);  // a name merged down the rows, as a writer may leave it
    sheet.writeStr(9, 2, "next block", f);

    arrangeEmbeddedPartRows(sheet, 5, 7);
    for (int r = 0; r < 3; ++r) {
        const int row = 5 + r;
        auto text = [](const char* s) { return *s ? std::string("s:") + s : std::string("-"); };
        EXPECT_EQ(cellText(sheet, row, 0), text(rows[r].code)) << row;
        EXPECT_EQ(cellText(sheet, row, 1), text(rows[r].name)) << row;
        EXPECT_EQ(cellText(sheet, row, 2), text(rows[r].spec)) << row;
        EXPECT_EQ(cellText(sheet, row, 3), "-") << row;
        EXPECT_EQ(cellText(sheet, row, 4), "n:" + std::to_string(rows[r].count)) << row;
        EXPECT_EQ(cellText(sheet, row, 5), text(rows[r].remark)) << row;
        EXPECT_EQ(cellText(sheet, row, 6), "-") << row;
        EXPECT_EQ(cellText(sheet, row, 8), "s:keep") << row;
        for (int c = 9; c <= 11; ++c)
            EXPECT_EQ(cellText(sheet, row, c), "-") << row << "," << c;
        EXPECT_EQ(mergeAt(sheet, row, 2), std::to_string(row) + "-" + std::to_string(row) + ",2-3");
        EXPECT_EQ(mergeAt(sheet, row, 5), std::to_string(row) + "-" + std::to_string(row) + ",5-7");
        EXPECT_EQ(mergeAt(sheet, row, 1), "-");  // the writer's name merge went
    }
    EXPECT_EQ(cellText(sheet, 4, 1), "s:KZ1");
    EXPECT_EQ(cellText(sheet, 9, 2), "s:next block");

    // A block without parts: last row one less than the first changes nothing.
    const int merges = sheet.mergeSize();
    arrangeEmbeddedPartRows(sheet, 9, 8);
    EXPECT_EQ(cellText(sheet, 9, 2), "s:next block");
    EXPECT_EQ(sheet.mergeSize(), merges);
}

TEST(MemberOrder, FloorThenAreaThenNaturalNames)
{
    zel::testing::ColumnStack stack(2);
    stack.floor(0).floorId = 3;
    stack.floor(1).floorId = 1;  // the lower id lists first, whatever the list order
    auto b10 = stack.column(0, 0, 0);
    b10->name = "B10";
    auto b9 = stack.column(0, 2, 0);
    b9->name = "B9";
    auto b09 = stack.column(0, 4, 0);
    b09->name = "B09";
    auto up = stack.column(1, 0, 0);
    up->name = "Z1";
    for (auto* c : {b10.get(), b9.get(), b09.get(), up.get()})
        c->verbatimName = 1;

    EXPECT_TRUE(memberOrderLess(b9.get(), b10.get()));
    EXPECT_FALSE(memberOrderLess(b10.get(), b9.get()));
    EXPECT_TRUE(memberOrderLess(up.get(), b9.get()));   // floor id 1 before 3
    EXPECT_FALSE(memberOrderLess(b9.get(), up.get()));
    // Equivalent names keep one fixed order either way round.
    EXPECT_NE(memberOrderLess(b9.get(), b09.get()), memberOrderLess(b09.get(), b9.get()));

    std::vector<MemberGroup> groups = {{b10.get()}, {b9.get(), up.get()}, {b09.get()}};
    sortMemberGroups(groups);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].front(), up.get());  // sorted inside first: the group now starts with Z1
    EXPECT_EQ(groups[0].back(), b9.get());
    EXPECT_EQ(groups[2].front(), b10.get());
    EXPECT_TRUE(groupOrderLess(groups[0], groups[1]));
}
