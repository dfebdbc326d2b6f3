// The wall's sheet pieces are readers: after the statistics step on this thread, two export
// threads draw the tables, bar schedule, axonometric view, level marks and whole sheets of two
// walls into one document at the same time, and every wall's bars, rows and boxes stay as they
// were.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "../wall/WallTestWalls.h"
#include "drawing/EmbeddedPartEntry.h"
#include "drawing/wall/WallRebarTables.h"
#include "dxf/DXF_IO.h"
#include "floor/FloorLayer.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutSet_Contents.h"
#include "layout/LayoutSet_WallOutFrame.h"
#include "model/ObjectManager.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "vorn/core/Matrix4.h"

using namespace zel;
using namespace zel::walltest;


TEST(WallSheetThreads, TwoWallsDrawnOnTwoThreadsLeaveTheirModelsAlone)
{
    ObjectManager manager;
    auto floor = manager.currentBuilding().addFloor(1);
    floor->storeyHeight = 2.9f;
    std::shared_ptr<Wall_prefab3D> walls[2] = {windowWall(true), windowWall(true)};
    std::string before[2];
    for (int i = 0; i < 2; ++i) {
        floor->addChild(walls[i]);
        walls[i]->name = std::to_string(i + 1);
        walls[i]->groupedObjects = {walls[i].get()};
        walls[i]->collectRebarStatistics(false);
        walls[i]->appendViewExtent({0, 3, 6, 0, 1.6f});
        before[i] = wallDigest(*walls[i]);
    }

    LayoutManager layouts;
    auto layout = std::make_shared<LayoutSet_WallOutFrame>("w", LayoutRect(0, 0.594f, 1.682f, 0), 40.0f);
    auto contents = std::make_shared<LayoutSet_Contents>();
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "walls.dxf").string();
    auto doc = std::make_shared<DXF_IO>();
    ASSERT_TRUE(doc->newDocument(path, false));
    doc->loadSheetTemplates({layout.get()}, *contents);
    std::thread workers[2];
    for (int i = 0; i < 2; ++i)
        workers[i] = std::thread([&, i] {
            const float x = 30.0f * float(i);
            for (int round = 0; round < 3; ++round) {
                walls[i]->drawSheetTables(doc, VORN::Vector3(x, 0, 0));
                walls[i]->drawRebarTables(doc, VORN::Vector3(x + 5, 0, 0));
                walls[i]->drawAxonometricView(doc, 0.5f, VORN::Vector3(x - 5, 0, 0));
                walls[i]->drawLevelMarks(doc);
                (void)walls[i]->collectTrussBarRows();
                (void)walls[i]->collectEmbeddedPartList();
                // The whole sheet, twice on each wall's thread.
                walls[i]->drawDetailSheet(nullptr, doc, VORN::Vector3(x, -40, 0), layout, contents, i + 1,
                                          {walls[i].get()}, "", 0, false);
            }
        });
    for (auto& w : workers)
        w.join();
    ASSERT_TRUE(doc->save()) << doc->lastError();
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(wallDigest(*walls[i]), before[i]) << i;

    std::string raw;
    const ReadBack back = readBackDxf(path, raw);
    ASSERT_FALSE(back.empty()) << raw;
    EXPECT_EQ(back.find("audit")->second, (std::vector<std::string>{"0", "0"})) << raw.substr(0, 3000);
}

// A floor drawing asks a wall for its geometry and its bars while the wall's own sheet is drawn on
// another thread: the geometry request prepares the drawing data under the wall's drawing lock,
// so the two never interleave, and the wall stays as it was.
TEST(WallSheetThreads, FloorDrawingOfAWallBesideItsOwnSheet)
{
    ObjectManager manager;
    auto floor = manager.currentBuilding().addFloor(1);
    floor->storeyHeight = 2.9f;
    std::shared_ptr<Wall_prefab3D> wall = windowWall(true);
    floor->addChild(wall);
    wall->name = "1";
    wall->groupedObjects = {wall.get()};
    wall->collectRebarStatistics(false);
    const std::string before = wallDigest(*wall);

    LayoutManager layouts;
    auto layout = std::make_shared<LayoutSet_WallOutFrame>("w", LayoutRect(0, 0.594f, 1.682f, 0), 40.0f);
    auto contents = std::make_shared<LayoutSet_Contents>();
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "floor_and_sheet.dxf").string();
    auto doc = std::make_shared<DXF_IO>();
    ASSERT_TRUE(doc->newDocument(path, false));
    doc->loadSheetTemplates({layout.get()}, *contents);
    const VORN::Matrix4 top(1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1);
    std::thread sheet([&] {
        for (int round = 0; round < 2; ++round)
            wall->drawDetailSheet(nullptr, doc, VORN::Vector3(0, -40, 0), layout, contents, 1, {wall.get()}, "", 0,
                                  false);
    });
    std::thread plan([&] {
        for (int round = 0; round < 3; ++round) {
            wall->drawGeometryInFloorDrawing(nullptr, doc, VORN::Vector3(40000, 0, 0), top);
            wall->drawBarsInFloorDrawing(nullptr, doc, top, VORN::Vector3(40000, 10000, 0), false, nullptr, nullptr, 3);
        }
    });
    sheet.join();
    plan.join();
    ASSERT_TRUE(doc->save()) << doc->lastError();
    EXPECT_EQ(wallDigest(*wall), before);

    std::string raw;
    const ReadBack back = readBackDxf(path, raw);
    ASSERT_FALSE(back.empty()) << raw;
    EXPECT_EQ(back.find("audit")->second, (std::vector<std::string>{"0", "0"})) << raw.substr(0, 3000);
}
