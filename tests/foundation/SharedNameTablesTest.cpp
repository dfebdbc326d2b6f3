#include "foundation/SharedNameTables.h"

#include <gtest/gtest.h>

#include <string>

namespace zel {
namespace {

TEST(SharedNameTables, SizesAndTrailingEmptyEntries)
{
    EXPECT_EQ(ComponentKindNames.size(), 5u);
    EXPECT_EQ(ConcreteGradeNames.size(), 10u);
    EXPECT_EQ(SteelGradeNames.size(), 10u);
    EXPECT_EQ(TrussTypeNames.size(), 16u);
    EXPECT_EQ(SteelSectionNames.size(), 29u);
    EXPECT_EQ(WallKindNames.size(), 5u);
    EXPECT_EQ(SeismicGradeNames.size(), 4u);
    // Code 9 of the steel grades and code 28 of the sections are empty texts, not missing.
    EXPECT_TRUE(SteelGradeNames[9].empty());
    EXPECT_TRUE(SteelSectionNames[28].empty());
}

TEST(SharedNameTables, EntriesByCode)
{
    struct Case {
        const VORN::UTFString& entry;
        const char* utf8;
    };
    const Case cases[] = {
        {ComponentKindNames[0], "叠合板"},
        {ComponentKindNames[4], "楼梯"},
        {ConcreteGradeNames[8], ">=60"},
        {ConcreteGradeNames[9], "未设置"},
        {SteelGradeNames[0], "HPB300"},
        {SteelGradeNames[3], "HRB500"},
        {SteelGradeNames[4], "Φ(未定义)"},
        {SteelGradeNames[8], "Q345"},
        {TrussTypeNames[0], "A_70"},
        {TrussTypeNames[8], "B_70"},
        {BarKindNames[0], "普通钢筋"},
        {BarKindNames[3], "桁架筋"},
        {BarShapeKindNames[1], "自定义"},
        {BarShapeKindNames[8], "弯折封闭箍"},
        {TrussTypeNames[15], "B_140"},
        {SteelSectionNames[0], "槽钢 8#"},
        {SteelSectionNames[14], "槽钢 C25B#"},
        {SteelSectionNames[15], "角钢 L50*3"},
        {SteelSectionNames[27], "角钢 L125*14"},
        {WallKindNames[1], "承外"},
        {WallKindNames[4], "未知"},
        {SeismicGradeNames[3], "四级，非抗震"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.entry.asUTF8(), c.utf8);
}

TEST(SharedNameTables, FullWidthCommaAndLiteralSpellings)
{
    // U+FF0C, not an ASCII comma; ">=" with no blank.
    EXPECT_NE(SeismicGradeNames[3].asWStr().find(u'\uFF0C'), std::u16string::npos);
    EXPECT_EQ(ConcreteGradeNames[8].asWStr(), u">=60");
}

TEST(SharedNameTables, ColourTextsKeepTheirCase)
{
    EXPECT_EQ(ColourTextBlack, "ff000000");
    EXPECT_EQ(ColourTextRed, "ffed0e0e");
    EXPECT_EQ(ColourTextDarkRed, "ffce2020");
    EXPECT_EQ(ColourTextLightGrey, "ffE6E6E6");
    EXPECT_EQ(ColourTextCyan, "ff13cefc");
    EXPECT_EQ(ColourTextBlue, "ff0a7aea");
    EXPECT_EQ(TabItemImagePrefix, "tab_itm_img_");
}

}  // namespace
}  // namespace zel
