// The speciality panel's category table: every id and text in its position, the two lookups
// and their edge cases.
#include <gtest/gtest.h>

#include <set>

#include "ui/InterfaceVocabulary.h"

namespace zel {
namespace {

TEST(DisplayCategories, IdsRunFromZeroToFiftyFourWithoutThirtyFive)
{
    ASSERT_EQ(displayCategories.size(), 54u);
    for (size_t position = 0; position < displayCategories.size(); ++position)
        EXPECT_EQ(displayCategories[position].index, int32_t(position < 35 ? position : position + 1)) << position;
    // Every id finds its own record's text.
    for (const DisplayCategory& record : displayCategories)
        EXPECT_EQ(displayCategoryText(record.index).asUTF8(), record.name.asUTF8()) << record.index;
}

TEST(DisplayCategories, TextsOfIdsAndTheFallback)
{
    struct Case {
        int32_t id;
        const char* text;
    };
    const Case cases[] = {
        {35, "其他构件"}, {-2, "其他构件"}, {55, "其他构件"}, {54, "全部"},        {53, "其他构件"},
        {13, ""},         {2, "梁"},        {36, "墙 连梁"}, {45, "飘窗"},        {47, "飘窗"},
        {50, "预制楼梯--平台板"},           {51, "预制楼梯--梯段"},              {32, "承重内墙"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(displayCategoryText(c.id).asUTF8(), c.text) << c.id;
}

TEST(DisplayCategories, LookupWithinTheGroups)
{
    struct Case {
        int32_t value;
        int group;
        int32_t id;
    };
    const Case cases[] = {
        {0x200, 0, 2},   {0x40, 0, 12},   {0x800, 0, -2},  {-1, 0, 0},      // first group: type flags
        {3, 14, 15},     {12, 14, 26},    {-1, 14, 14},    {13, 14, -2},    // recognised kinds
        {0, 28, 29},     {3, 28, 32},     {4, 28, -2},                      // 2D wall types
        {1, 34, 36},     {0x1000, 34, 44}, {0x2000, 34, 45}, {0x40000, 34, 46},  // wall parts
        {-1, 34, 34},    {0x80000, 34, -2},
        {0, 49, 50},     {1, 49, 51},     {-1, 49, 52},    {2, 49, -2},     // stair parts
        {-2, 0, -2},     {1, 7, -2},                                        // no group there
    };
    for (const Case& c : cases)
        EXPECT_EQ(findDisplayCategory(c.value, c.group), c.id) << c.value << " in " << c.group;
}

}  // namespace
}  // namespace zel
