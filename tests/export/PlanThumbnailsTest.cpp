// The floors' plan items (one cell a floor, the plan fitted inside it, rows of the given count,
// the options' floors) and their render into grey pictures, one a floor, read by python3-pil.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "../drawing/plan/WorkedFloor.h"
#include "TestSupport.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/RebarSketch.h"
#include "dxf/SketchImageSet.h"
#include "export/PlanThumbnails.h"
#include "layout/BoundProcessor.h"
#include "model/ObjectManager.h"
#include "vorn/core/Image.h"

namespace zel {
namespace {

struct TwoFloors {
    plantest::WorkedFloor lower, upper;
    BuildingRecord building;
    TwoFloors()
    {
        lower.floor->floorId = 3;
        upper.floor->floorId = 7;
        building.floors = {lower.floor, upper.floor};
    }
};

TEST(PlanThumbnails, OneCellAFloorWithThePlanInside)
{
    TwoFloors b;
    struct Case {
        int perRow;
        float secondX, secondY;
    };
    for (const Case& c : {Case{1, 0.0f, -1.2f}, Case{2, 1.2f, 0.0f}}) {
        SCOPED_TRACE(c.perRow);
        std::vector<SketchItem> items;
        buildFloorPlanItems(b.building, items, 1.0f, 0.2f, c.perRow, nullptr, false);
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].key, 3);
        EXPECT_EQ(items[1].key, 7);
        EXPECT_FLOAT_EQ(items[1].x, c.secondX);
        EXPECT_FLOAT_EQ(items[1].y, c.secondY);
        for (const SketchItem& item : items) {
            EXPECT_FLOAT_EQ(item.width, 1.0f);
            EXPECT_FLOAT_EQ(item.height, 1.0f);
            // The panel outline, its opening, the wall, the beam and the column.
            EXPECT_EQ(item.lines.size(), 5u);
            float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
            for (const auto& line : item.lines)
                for (const auto& v : line->vertices) {
                    minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
                    minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
                }
            EXPECT_GE(minX, item.x - 1e-5f);
            EXPECT_LE(maxX, item.x + item.width + 1e-5f);
            EXPECT_LE(maxY, item.y + 1e-5f);
            EXPECT_GE(minY, item.y - item.height - 1e-5f);
            // The plan fills the cell less its margins (0.05 each side) and the label band
            // (0.15) in one direction: here the depth, the floor being deeper than wide.
            EXPECT_LT(maxX - minX, 0.9f);
            EXPECT_NEAR(maxY - minY, 0.75f, 1e-4);
            ASSERT_NE(item.content, nullptr);
            ASSERT_EQ(item.content->items.size(), 1u);
        }
    }
    // The options' floors, when named, are the ones drawn.
    ExportDxfParm options;
    options.floors = {b.upper.floor.get()};
    std::vector<SketchItem> items;
    buildFloorPlanItems(b.building, items, 1.0f, 0.2f, 4, &options, false);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].key, 7);
}

TEST(PlanThumbnails, RenderGivesAGreyPictureAFloor)
{
    ObjectManager manager;
    TwoFloors b;
    manager.currentBuilding().floors = b.building.floors;
    const auto previousView = sketchViewportSource;
    int viewWidth = 1000;
    sketchViewportSource = [&](int& width, int& height) {
        width = viewWidth;
        height = 800;
        return true;
    };
    ExportDxfParm options;
    options.presetSwitch2 = true;
    SketchImageSet set;
    ASSERT_TRUE(renderPlanThumbnail(set, &options, true));
    EXPECT_FLOAT_EQ(sketchTextHeight.load(), 0.048f);  // the second flag, chosen by the alternate flag
    ASSERT_EQ(set.images.size(), 2u);
    float width = 0, height = 0;
    const std::string png = encodeCachedSketchPng(set, 7, width, height);
    EXPECT_EQ(width, 250.0f);
    EXPECT_EQ(height, 250.0f);
    testsupport::TempDir dir;
    const std::string file = (dir.path() / "7.png").string();
    std::ofstream(file, std::ios::binary) << png;
    std::string out;
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), "-c",
                                       "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
                                       "print(im.mode, im.size, min(im.getdata()) < 128, max(im.getdata()))",
                                       file},
                                      &out),
              0)
        << out;
    EXPECT_EQ(out, "L (250, 250) True 255\n");
    // The first flag alone does not shrink the texts of the alternate render.
    options.presetSwitch1 = true;
    options.presetSwitch2 = false;
    ASSERT_TRUE(renderPlanThumbnail(set, &options, true));
    EXPECT_FLOAT_EQ(sketchTextHeight.load(), 0.06f);
    // A view narrower than the scale: nothing rendered, the set unchanged.
    viewWidth = 100;
    SketchImageSet untouched;
    EXPECT_FALSE(renderPlanThumbnail(untouched, &options, false));
    EXPECT_TRUE(untouched.images.empty() && untouched.pageImages.empty());
    sketchViewportSource = previousView;
}

}  // namespace
}  // namespace zel
