// The wall detail sheet's driver: frame, legend, the tables, axonometric view and bar tables at
// their areas by the sheet switches; a wall without its detail flag draws nothing. Written as DXF,
// read back by ezdxf and printed by LibreCAD.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <set>

#include "WallTestWalls.h"
#include "dxf/DXF_IO.h"
#include "floor/FloorLayer.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutSet_Contents.h"
#include "layout/LayoutSet_WallOutFrame.h"
#include "layout/SheetElementLists.h"
#include "model/ObjectManager.h"

using namespace zel;
using namespace zel::walltest;

namespace {

struct SheetRun {
    ReadBack back;
    std::string raw;
};

SheetRun drawSheet(Wall_prefab3D& wall, const std::array<SheetElementSwitch, 8>& switches)
{
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "wall_sheet.dxf").string();
    saveWallSheet(wall, path, switches, VORN::Vector3(100, 0, 0));
    SheetRun run;
    run.back = readBackDxf(path, run.raw);
    const LibreCadPrint print = printWithLibreCad(path);
    if (print.available) {
        EXPECT_EQ(print.rc, 0) << print.out;
        EXPECT_EQ(print.pages, 1) << print.out;
    }
    return run;
}

// Level-mark and section-mark symbols, which stand in model space beside the sheet's blocks.
bool isMarkSymbol(const std::string& block)
{
    if (block == "biaogao_1")
        return true;
    for (const char* suffix : {"_xd", "_xu", "_yl", "_yr"})
        if (block.size() > 3 && block.compare(block.size() - 3, 3, suffix) == 0)
            return true;
    return false;
}

// Layers of the blocks inserted into model space, the mark symbols left out.
std::set<std::string> modelInsertLayers(const ReadBack& back)
{
    std::set<std::string> out;
    for (auto [it, end] = back.equal_range("insert"); it != end; ++it)
        if (it->second[0] == "*model" && !isMarkSymbol(it->second[1]))
            out.insert(it->second[5]);
    return out;
}

}  // namespace

TEST(WallDetailSheetTest, SwitchesChooseTheTablesAndTheAxonometricView)
{
    ObjectManager manager;
    LayoutManager layouts;
    auto floor = manager.currentBuilding().addFloor(1);
    floor->storeyHeight = 2.9f;
    auto wall = windowWall(true);
    floor->addChild(wall);
    wall->collectRebarStatistics(false);

    SheetRun all = drawSheet(*wall, {1, 1, 1, 1, 1, 1, 1, 1});
    ASSERT_FALSE(all.back.empty()) << all.raw;
    EXPECT_EQ(all.back.find("audit")->second.at(0), "0") << all.raw;
    const auto layers = modelInsertLayers(all.back);
    for (const char* layer : {"详细标注", "PC-表格线", "PC-板", "PC-符号"})
        EXPECT_TRUE(layers.count(layer)) << layer << "\n" << all.raw;
    // The front, back and two side views and the section view (one centre line) appended
    // their extents.
    EXPECT_EQ(wall->viewExtentRecords().size(), 5u);
    // The sheet sizes follow the layout's scale.
    EXPECT_FLOAT_EQ(wall->drawingScaleA, 40.0f);
    EXPECT_FLOAT_EQ(wall->drawingScaleB, 0.1f);
    EXPECT_FLOAT_EQ(wall->drawingScaleC, 1.6f);
    for (auto [it, end] = all.back.equal_range("insert"); it != end; ++it) {
        if (it->second[0] != "*model" || isMarkSymbol(it->second[1]))
            continue;
        if (it->second[5] == "PC-板") {
            EXPECT_EQ(it->second[4], "0.500");  // the axonometric view at the layout's scale
        }
        if (it->second[5] == "PC-符号") {
            // Bar tables at scale 40 and text scale 1, enlarged for their 60-unit texts to print
            // 1.875 mm high.
            EXPECT_EQ(it->second[4], "1.250");
        }
    }
    std::set<std::string> texts;
    // A note on two lines (the reader joins them with "|") reads as one text.
    for (auto [it, end] = all.back.equal_range("mtext"); it != end; ++it) {
        std::string text = it->second[1];
        text.erase(std::remove(text.begin(), text.end(), '|'), text.end());
        texts.insert(text);
    }
    for (const char* t : {"图例：", "粗糙面", "模板面", "装配方向/内面（正视图方向）", "总体参数表", "编号"})
        EXPECT_TRUE(texts.count(t)) << t;

    // Tables, positioning drawing, bar tables and axonometric view off.
    SheetRun few = drawSheet(*wall, {0, 0, 0, 1, 1, 1, 0, 1});
    const auto fewLayers = modelInsertLayers(few.back);
    EXPECT_FALSE(fewLayers.count("PC-板"));
    EXPECT_FALSE(fewLayers.count("PC-符号"));
    EXPECT_FALSE(fewLayers.count("PC-表格线"));
    EXPECT_TRUE(fewLayers.count("详细标注"));

    // A wall whose detail flag is off draws nothing at all.
    wall->setDetailFlag(0);
    SheetRun none = drawSheet(*wall, {1, 1, 1, 1, 1, 1, 1, 1});
    EXPECT_TRUE(modelInsertLayers(none.back).empty()) << none.raw;
    for (auto [it, end] = none.back.equal_range("line"); it != end; ++it)
        EXPECT_NE(it->second[0], "*model");
}

TEST(WallDetailSheetTest, TheGroupIsSortedByNumberAndAnEmptyGroupIsTheWallAlone)
{
    ObjectManager manager;
    LayoutManager layouts;
    auto floor = manager.currentBuilding().addFloor(1);
    auto wall = windowWall(false);
    auto other = windowWall(false);
    floor->addChild(wall);
    floor->addChild(other);
    wall->name = "12";
    other->name = "3";
    wall->collectRebarStatistics(false);
    auto layout = std::make_shared<LayoutSet_WallOutFrame>("w", LayoutRect(0, 0.594f, 1.682f, 0), 40.0f);
    auto contents = std::make_shared<LayoutSet_Contents>();
    auto doc = std::make_shared<DXF_IO>();
    ASSERT_TRUE(doc->newDocument("unused.dxf", false));

    wall->drawDetailSheet(nullptr, doc, VORN::Vector3::ZERO, layout, contents, 1, {wall.get(), other.get()}, "", 0,
                          false);
    EXPECT_EQ(wall->groupedObjects, (std::vector<BaseObject*>{other.get(), wall.get()}));
    wall->drawDetailSheet(nullptr, doc, VORN::Vector3::ZERO, layout, contents, 1, {}, "", 0, false);
    EXPECT_EQ(wall->groupedObjects, (std::vector<BaseObject*>{wall.get()}));
}
