/*
 * Checks the keyword classifier for table cells by comparing 64-bit masks: sample texts against
 * expected bits, the built-in table against the bits it may use, and a search through a caller's
 * own list.
 */
#include "reverse/CellKeywordTable.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace zel {
namespace {

// Bit n stands for number n, so {2, 3} gives 4 | 8 = 12 and an empty list gives 0. Numbers must
// stay within 0 to 63; the 64-bit one keeps shifts from 32 up defined.
uint64_t bits(std::initializer_list<int> list)
{
    uint64_t b = 0;
    for (int n : list)
        b |= uint64_t(1) << n;
    return b;
}

TEST(CellKeywordTable, ClassifiesCellTexts)
{
    struct Case {
        std::string text;
        uint64_t expected;
    };
    const Case cases[] = {
        {"", 0},
        {"配筋", 0},
        {"配筋表", bits({2})},
        {"钢筋强度", bits({18})},
        {"混凝土等级", bits({20})},
        {"砼强度", bits({20})},
        {"每层", bits({31})},
        {"/层", bits({31})},
        {"层数", bits({28})},
        {"桁架钢筋表", bits({2, 3, 24})},
        {"总件数", bits({10, 26, 36})},
        {"钢筋表", bits({2})},
        {"表钢筋", bits({2})},  // two words in any order
        {"合计", bits({6})},
        {"叠合厚", bits({33, 34})},
        {"桁架加强", bits({24, 35})},
        {"直径(mm)", bits({37})},
        {"线盒", bits({22})},
        {"TOTAL", 0},  // no Latin keywords, and matching is case-sensitive anyway
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(classifyCellText(c.text), c.expected);
    }
}

TEST(CellKeywordTable, UsesOnlyItsOwnBits)
{
    // Together with 39 to 63 below, this leaves 33 bits that records may set.
    uint64_t reserved = bits({0, 1, 7, 19, 21, 27});
    for (int n = 39; n < 64; ++n)
        reserved |= uint64_t(1) << n;
    for (const CellKeywordRecord& r : cellKeywordTable) {
        EXPECT_EQ(r.classBits & reserved, 0u);
        EXPECT_EQ(__builtin_popcountll(r.classBits), 1);
        EXPECT_FALSE(r.words[0].empty());
    }
    EXPECT_EQ(cellKeywordTable.front().words[0], "合计");
    EXPECT_EQ(cellKeywordTable.back().words[0], "/层");
}

TEST(CellKeywordTable, ASearchMayBringItsOwnList)
{
    // Bit 40 is reserved in the built-in table, so a hit can only come from this list.
    const CellKeywordRecord own[] = {{uint64_t(1) << 40, {"Länge", ""}}};
    EXPECT_EQ(classifyCellText("Länge", own), uint64_t(1) << 40);
    EXPECT_EQ(classifyCellText("长", own), 0u);
}

}  // namespace
}  // namespace zel
