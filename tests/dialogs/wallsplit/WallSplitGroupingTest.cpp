// The grouping of the wall split panel: clusters of touching wall sections, the thicknesses and
// centre lines found in a cluster, and outlines the union refuses kept as they are.
#include <gtest/gtest.h>

#include <cmath>

#include "dialogs/WallSplitGrouping.h"
#include "recognition/ElementSection.h"
#include "recognition/LineNetwork.h"

namespace zel {
namespace {

ElementSection wallRect(float x0, float y0, float x1, float y1)
{
    ElementSection s;
    for (const VORN::Vector2& p : {VORN::Vector2(x0, y0), VORN::Vector2(x1, y0), VORN::Vector2(x1, y1), VORN::Vector2(x0, y1)})
        s.outline.push_back(p);
    return s;
}

GUI_WallSplit::WallGroup groupOf(std::vector<ElementSection>& sections)
{
    SectionGroup cluster;
    for (ElementSection& s : sections)
        cluster.members.push_back(&s);
    GUI_WallSplit::WallGroup group;
    buildWallGroup(cluster, group);
    return group;
}

TEST(WallSplitGrouping, AnIsolatedWallGivesOneCentreLineMidwayBetweenItsLongFaces)
{
    std::vector<ElementSection> sections = {wallRect(0, 0, 3, 0.2f)};
    const GUI_WallSplit::WallGroup group = groupOf(sections);
    ASSERT_EQ(group.sections.size(), 1u);
    ASSERT_EQ(group.lineList().size(), 1u);
    const auto* line = group.lineList()[0];
    EXPECT_NEAR(line->width, 0.2, 1e-6);
    EXPECT_NEAR(line->start.y, 0.1, 1e-6);
    // Less the network's extensions, as the panel shows it: the whole wall.
    EXPECT_NEAR(line->length - line->startExtension - line->endExtension, 3.0, 1e-4);
}

TEST(WallSplitGrouping, ThicknessesFollowTheirRangeAndOverlapRules)
{
    struct Case {
        const char* name;
        std::vector<ElementSection> sections;
        size_t lines;
        float width;
    };
    std::vector<Case> cases;
    cases.push_back({"0.2 x 0.5: the end faces are too short for 0.5", {wallRect(0, 0, 0.5f, 0.2f)}, 1, 0.2f});
    cases.push_back({"0.15 apart", {wallRect(0, 0, 3, 0.15f)}, 0, 0});
    cases.push_back({"0.61 apart", {wallRect(0, 0, 3, 0.61f)}, 0, 0});
    cases.push_back({"0.599 apart", {wallRect(0, 0, 3, 0.599f)}, 1, 0.599f});
    cases.push_back({"faces overlapping by 0.05", {wallRect(0, 0, 3, 0.05f), wallRect(2.95f, 0.25f, 6, 0.3f)}, 0, 0});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GUI_WallSplit::WallGroup group = groupOf(c.sections);
        ASSERT_EQ(group.lineList().size(), c.lines);
        if (c.lines)
            EXPECT_NEAR(group.lineList()[0]->width, c.width, 1e-5);
    }
}

TEST(WallSplitGrouping, TwoThicknessesOfOneMillimetreCountOnce)
{
    // Two walls 0.2004 and 0.1996 thick in one cluster: only the first thickness met is listed,
    // so only its wall pairs (the other lies 0.0008 off, beyond the 0.0005 tolerance).
    std::vector<ElementSection> sections = {wallRect(0, 0, 3, 0.2004f), wallRect(0, 1, 3, 1.1996f)};
    const GUI_WallSplit::WallGroup group = groupOf(sections);
    ASSERT_EQ(group.lineList().size(), 1u);
    EXPECT_NEAR(group.lineList()[0]->width, 0.2, 0.0005);
}

TEST(WallSplitGrouping, ClustersTouchWithinAMillimetre)
{
    struct Case {
        float gap;
        size_t clusters;
    };
    for (const Case c : {Case{0.0005f, 1}, Case{0.002f, 2}}) {
        SCOPED_TRACE(c.gap);
        std::vector<ElementSection> sections = {wallRect(0, 0, 3, 0.2f), wallRect(3 + c.gap, 0, 6, 0.2f)};
        const auto work = makeWallSplitWork(std::move(sections), 7);
        EXPECT_EQ(work->clusters->size(), c.clusters);
        EXPECT_EQ(work->groups.size(), c.clusters);
        EXPECT_EQ(work->serial, 7u);
    }
}

TEST(WallSplitGrouping, ARefusedOutlineStaysAsItIsBeforeTheUnitedPolygons)
{
    ElementSection bowtie;
    for (const VORN::Vector2& p : {VORN::Vector2(0, 0), VORN::Vector2(1, 1), VORN::Vector2(1, 0), VORN::Vector2(0, 1)})
        bowtie.outline.push_back(p);
    std::vector<ElementSection> sections = {wallRect(0, 0, 3, 0.2f), bowtie, wallRect(2.8f, 0, 3, 3)};
    sections[0].pointPairs.push_back({{0, 0, 0}, {1, 0, 0}});
    sections[2].pointPairs.push_back({{2, 0, 0}, {3, 0, 0}});
    const GUI_WallSplit::WallGroup group = groupOf(sections);
    ASSERT_EQ(group.sections.size(), 2u);
    ASSERT_EQ(group.sections[0].outline.size(), 4u);
    EXPECT_EQ(group.sections[0].outline[1], VORN::Vector2(1, 1));  // the bowtie, unchanged
    EXPECT_GE(group.sections[1].outline.size(), 6u);  // the L of the two walls
    EXPECT_TRUE(group.sections[1].holes.empty());
    // The first section carries the segment records of the whole cluster.
    EXPECT_EQ(group.sections[0].pointPairs.size(), 2u);
    EXPECT_EQ(group.lineList().size(), 2u);
}

}  // namespace
}  // namespace zel
