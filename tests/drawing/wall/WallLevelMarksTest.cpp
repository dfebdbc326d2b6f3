// Level marks of the wall sheet: view extents merged per level, one pair of lines, symbols and
// texts per merged extent; read back by ezdxf.
#include <gtest/gtest.h>

#include <algorithm>

#include "WallTestWalls.h"
#include "dxf/DXF_IO.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"

using namespace zel;
using namespace zel::walltest;

namespace {

using Record = Wall_prefab3D::ViewExtentRecord;

struct MarkLines {
    std::vector<std::pair<double, double>> spans;  // (x0, x1) of the lines on "PC-轴线", in order
    std::vector<double> heights;
    std::vector<std::string> texts;
    std::vector<std::vector<std::string>> textRows;
    int symbols = 0;
    std::string raw;
};

MarkLines drawMarks(Wall_prefab3D& wall, const std::vector<Record>& records)
{
    wall.drawingCache.clear();
    for (const Record& r : records)
        wall.appendViewExtent(r);
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "marks.dxf").string();
    auto doc = std::make_shared<DXF_IO>();
    EXPECT_TRUE(doc->newDocument(path, false));
    wall.drawLevelMarks(doc);
    EXPECT_TRUE(doc->save());
    MarkLines out;
    const ReadBack back = readBackDxf(path, out.raw);
    EXPECT_EQ(back.count("audit"), 1u) << out.raw;
    if (back.count("audit")) {
        EXPECT_EQ(back.find("audit")->second.at(0), "0") << out.raw;
    }
    for (auto [it, end] = back.equal_range("line"); it != end; ++it)
        if (it->second[5] == "PC-轴线") {
            out.spans.emplace_back(std::stod(it->second[1]), std::stod(it->second[3]));
            out.heights.push_back(std::stod(it->second[2]));
        }
    for (auto [it, end] = back.equal_range("text"); it != end; ++it) {
        out.texts.push_back(it->second[1]);
        out.textRows.push_back(it->second);
    }
    for (auto [it, end] = back.equal_range("insert"); it != end; ++it)
        out.symbols += it->second[1] == "biaogao_1" && it->second[5] == "PC-符号";
    return out;
}

}  // namespace

TEST(WallLevelMarksTest, ViewsSideBySideShareTheirMarksUnlessALowerViewStandsBetween)
{
    ObjectManager manager;
    auto floor = manager.currentBuilding().addFloor(1);
    floor->storeyHeight = 3.0f;
    auto wall = windowWall(false);
    floor->addChild(wall);
    wall->drawingScaleB = 0.1f;

    // Front and back at one level: one pair spanning both plus 0.5 on each side.
    MarkLines m = drawMarks(*wall, {{8, 3, 14, 0, 1.6f}, {0, 3, 6, 0, 1.6f}});
    ASSERT_EQ(m.spans.size(), 2u) << m.raw;
    EXPECT_DOUBLE_EQ(m.spans[0].first, -500.0);
    EXPECT_DOUBLE_EQ(m.spans[0].second, 14500.0);
    EXPECT_EQ(m.symbols, 2);
    EXPECT_EQ(m.texts, (std::vector<std::string>{"H", "H+3.000"}));
    // The texts stand 4 x 60 x size left of the line end, 1.2 x 60 x size above their line.
    EXPECT_EQ(m.textRows[0][2], "14116.000");
    EXPECT_EQ(m.textRows[0][3], "115.200");
    EXPECT_EQ(m.textRows[1][3], "3115.200");
    EXPECT_EQ(m.textRows[0][4], "100.000");

    // A side view lower down, within 1.1 x the height below and overlapping: no merge over it.
    m = drawMarks(*wall, {{0, 3, 6, 0, 1.6f}, {8, 3, 14, 0, 1.6f}, {7, -1, 9, -3, 1.6f}});
    EXPECT_EQ(m.spans.size(), 6u);
    // Different levels stay apart; the higher view's marks come first.
    m = drawMarks(*wall, {{0, -5, 6, -8, 1.6f}, {0, 3, 6, 0, 1.6f}});
    ASSERT_EQ(m.heights.size(), 4u);
    EXPECT_GT(m.heights[0], m.heights[2]);
    // Different mark sizes are not merged either.
    m = drawMarks(*wall, {{0, 3, 6, 0, 1.6f}, {8, 3, 14, 0, 1.2f}});
    EXPECT_EQ(m.spans.size(), 4u);
    // No records: nothing.
    EXPECT_TRUE(drawMarks(*wall, {}).spans.empty());
}

TEST(WallLevelMarksTest, AWallOutsideAnyFloorKeepsAPlainTopMark)
{
    auto wall = windowWall(false);
    const MarkLines m = drawMarks(*wall, {{0, 3, 6, 0, 1.6f}});
    EXPECT_EQ(m.texts, (std::vector<std::string>{"H", "H+"}));
}
