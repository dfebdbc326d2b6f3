#include "dialogs/SettingsOptionLists.h"

#include <gtest/gtest.h>

#include "foundation/SharedNameTables.h"

namespace zel {
namespace {

TEST(SettingsOptionLists, EntriesByStoredPosition)
{
    struct Case {
        const VORN::UTFString& entry;
        const char* utf8;
    };
    const Case cases[] = {
        {SlabKindNames[2], "钢筋桁架固模楼承板(TC板)"},
        {SlabSeismicGradeNames[0], "一、二级"},
        {SlabSeismicGradeNames[2], "四级，非抗震"},
        {StiffenerDirectionNames[3], "垂直于子板桁架筋方向"},
        {SplitDirectionNames[0], "自动"},
        {ObliqueFractionNames[1], "1/2"},
        {SteelPipeGradeNames[3], "Q345"},
        {WebBarGradeNames[1], "CPB550"},
        {WallPrefabTypeNames[3], "桁架叠合墙"},
        {TieKindNames[1], "焊接"},
        {TieArrangementNames[2], "满布"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.entry.asUTF8(), c.utf8);
    // The slab panel offers three seismic grades, the wall panel four.
    EXPECT_EQ(SlabSeismicGradeNames.size(), 3u);
    EXPECT_EQ(SeismicGradeNames.size(), 4u);
}

TEST(SettingsOptionLists, ConcreteChoicesEndWithGreaterEqualSixty)
{
    EXPECT_EQ(ConcreteGradeNames[kConcreteGradeChoices - 1].asUTF8(), ">=60");
    EXPECT_EQ(SteelGradeNames[kBarGradeChoices - 1].asUTF8(), "HRB500");
}

TEST(SettingsOptionLists, TrussEdgeLabelsKeepTheirBlanks)
{
    EXPECT_EQ(TrussEdgeDistanceLabels[0].asWStr(), u"桁架筋距边最小值  X -");
    EXPECT_EQ(TrussEdgeDistanceLabels[1].asWStr(), u"桁架筋距边" + std::u16string(15, u' ') + u"X -");
}

}  // namespace
}  // namespace zel
