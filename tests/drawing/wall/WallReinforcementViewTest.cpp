// The wall's front reinforcement view: the parts' bar groups on their layers with labels, and
// section marks numbered across the four cut lists; read back by ezdxf.
#include <gtest/gtest.h>

#include <set>

#include "WallTestWalls.h"
#include "dxf/DXF_IO.h"

using namespace zel;
using namespace zel::walltest;

// Draws the front reinforcement view of a windowed wall into a temporary DXF and checks it through
// the rows a readback script prints. The statistics are collected from the regenerated wall first,
// so the bar rows are real; the four cut lists are then overwritten so that the section numbers
// are known beforehand. Readback rows are read by position: the layer at 5, the text or block name
// at 1.
TEST(WallReinforcementViewTest, BarsOnTheirLayersAndSectionMarksNumberedAcrossTheLists)
{
    auto wall = windowWall(true);
    wall->collectRebarStatistics(false);
    wall->drawingScaleA = 40.0f;
    wall->drawingScaleB = 0.1f;
    wall->drawingScaleC = 1.6f;
    // Cut lists of 2, 0, 1 and 1 lines.
    auto& s = wall->statistics;
    // The numbers run 1 and 2 here, then 3 and 4 for the last two lists; the empty list between
    // them uses up no number.
    s.edgeDimLines = {{{0, 2.6f, 0}, {6, 2.6f, 0}}, {{0, 0.2f, 0}, {6, 0.2f, 0}}};
    s.solidDimLines.clear();
    s.barMarkLines = {BarMarkLine{1, {1.0f, 2.8f, 0.1f}, {1.0f, 0.02f, -0.1f}}};
    s.heightMarkLines = {{{2.6f, 0.02f, 0}, {2.6f, 0.9f, 0}}};

    testsupport::TempDir dir;
    const std::string path = (dir.path() / "reinforcement.dxf").string();
    auto doc = std::make_shared<DXF_IO>();
    ASSERT_TRUE(doc->newDocument(path, false));
    const VORN::Vector2 size = wall->drawFrontReinforcementView(doc, VORN::Vector3(0, 0, 0));
    ASSERT_TRUE(doc->save());
    std::string raw;
    const ReadBack back = readBackDxf(path, raw);
    ASSERT_FALSE(back.empty()) << raw;
    EXPECT_EQ(back.find("audit")->second.at(0), "0") << raw;
    EXPECT_GT(size.x, 6.0f);
    std::set<std::string> texts, lineLayers, marks;
    for (const char* key : {"mtext", "text"})
        for (auto [it, end] = back.equal_range(key); it != end; ++it)
            texts.insert(it->second[1]);
    for (auto [it, end] = back.equal_range("line"); it != end; ++it)
        lineLayers.insert(it->second[5]);
    // Only inserts placed directly in model space count; the set merges marks whose names agree up
    // to the first underscore.
    for (auto [it, end] = back.equal_range("insert"); it != end; ++it)
        if (it->second[0] == "*model" && it->second[5] == "PC-符号")
            marks.insert(it->second[1].substr(0, it->second[1].find('_')));
    EXPECT_TRUE(texts.count("正视配筋图"));
    for (const char* layer : {"PC-纵筋", "PC-箍筋", "PC-构造筋"})
        EXPECT_TRUE(lineLayers.count(layer)) << layer;
    EXPECT_EQ(marks, (std::set<std::string>{"1-1", "2-2", "3-3", "4-4"})) << raw.substr(0, 2000);
    // Labels carry the rows' legend codes.
    bool coded = false;
    // One collected row whose code appears among the texts is enough.
    for (const auto& row : s.barRows)
        coded |= texts.count(row.legendCode) > 0;
    EXPECT_TRUE(coded);
}
