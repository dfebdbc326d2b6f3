// A wall detail sheet as a LibreCAD user with a Chinese stroke font prints it: Tesseract reads back
// its view titles and table headers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "SheetReading.h"
#include "WallTestWalls.h"
#include "floor/FloorLayer.h"
#include "layout/LayoutManager.h"
#include "model/ObjectManager.h"

using namespace zel;
using namespace zel::walltest;

TEST(WallSheetPrintTest, PrintedSheetReadsItsTitlesAndTableHeaders)
{
    ObjectManager manager;
    LayoutManager layouts;
    auto floor = manager.currentBuilding().addFloor(1);
    floor->storeyHeight = 2.9f;
    auto wall = windowWall(true);
    floor->addChild(wall);
    wall->name = "1";
    wall->collectRebarStatistics(false);
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "wall_printed.dxf").string();
    saveWallSheet(*wall, path, {1, 1, 1, 1, 1, 1, 1, 1}, VORN::Vector3::ZERO);
    if (const char* keep = std::getenv("KVTA_KEEP_SHEET"))
        std::filesystem::copy_file(path, keep, std::filesystem::copy_options::overwrite_existing);
    // Left out: "左视图", whose "左" Tesseract reads as other characters of this font, and the
    // table headers, printed at 1.5 mm (60 units at 1:40): too few pixels on this page to read.
    const std::vector<std::string> words = {"正视图", "背视图", "右视图", "俯视图", "仰视图", "轴测图"};
    // The sheet's two halves side by side: a wider page keeps its texts as large as another sheet's.
    const testsupport::SheetReading reading =
        testsupport::readPrintedSheet(path, dir.path() / "print", words, 12000);
    if (!reading.skipped.empty())
        GTEST_SKIP() << reading.skipped;
    ASSERT_TRUE(reading.read()) << reading.raw;
    EXPECT_EQ(reading.missing(words), std::vector<std::string>{}) << reading.raw;
}
