/*
 * Checks the label text built from a bar's position, shape kind and custom name, and spot-checks
 * entries of the room kind name table.
 */
#include "recognition/RecognitionNameLists.h"

#include <gtest/gtest.h>

namespace zel {
namespace {

TEST(RecognitionNameLists, ShapeLabels)
{
    struct Case {
        int position;
        int32_t kind;
        const char16_t* custom;
        const char* label;
    };
    // With kind 1 an empty custom name falls back to 自定义, giving "1. 自定义"; with kind 2 the given
    // U形 is ignored for 直筋.
    const Case cases[] = {
        {1, 1, u"", "1. 自定义"},
        {2, 1, u"U形", "2. U形"},
        {3, 2, u"U形", "3. 直筋"},  // only kind 1 shows the custom name
        {12, kRebarShapeNoSketch, u"", "12. 无简图，无法分类"},
        {4, 8, u"", "4. 弯折封闭箍"},
        {5, 0, u"", "5. 未分类"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(recognisedBarLabel(c.position, c.kind, VORN::UTFString(c.custom)).asUTF8(), c.label);
}

TEST(RecognitionNameLists, RoomKinds)
{
    EXPECT_EQ(slabRoomKindNames[0].asUTF8(), "普通楼板");
    EXPECT_EQ(slabRoomKindNames[7].asUTF8(), "楼梯间");
    // Full-width parentheses.
    EXPECT_EQ(slabRoomKindNames[2].asWStr(), u"集成卫生间\uFF08干式\uFF09");
}

}  // namespace
}  // namespace zel
