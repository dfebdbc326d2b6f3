// The slab regions, beams and columns of a run against Shapely's polygonize over the same drawn
// lines: an independent reading of the bounded faces. Floors are drawn here or written by
// python3-ezdxf and read through the program's DXF import.
#include <gtest/gtest.h>

#include <string>

#include "RunFixtures.h"
#include "RunOnPool.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "dxf/DXF_IO.h"
#include "geometry/MultiLine.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"

using namespace runtest;
using zel::BPCSearch;

namespace {

// The ezdxf floor of grid_floor_fixture.py read through the DXF import, its layers put into
// their categories as the layer panel does.
bool importGridFloor(const testsupport::TempDir& dir, zel::StrReferenceGraph& drawing, int nx, int nz, int bx, int bz,
                     const std::vector<std::string>& options = {})
{
    const std::string dxf = (dir.path() / "floor.dxf").string();
    std::vector<std::string> argv = {testsupport::debianPython(),
                                     std::string(KVTA_SOURCE_DIR) + "/tests/recognition/run/grid_floor_fixture.py", dxf,
                                     std::to_string(nx), std::to_string(nz), std::to_string(bx), std::to_string(bz)};
    argv.insert(argv.end(), options.begin(), options.end());
    std::string listing;
    if (testsupport::runProgram(argv, &listing) != 0) {
        ADD_FAILURE() << listing;
        return false;
    }
    zel::DXF_IO doc;
    if (!doc.importDrawing(false, drawing, &dxf))
        return false;
    const std::pair<const char*, int32_t> layers[] = {
        {"COLU", kColumns}, {"BEAM", kBeams}, {"WALL", kWalls}, {"HOLE", kHoles}, {"BOX", kCableBoxes}};
    for (const auto& [layer, category] : layers)
        if (auto it = drawing.entityLayerMap.find(layer); it != drawing.entityLayerMap.end())
            drawing.entityCategory(category) = it->second;
    return true;
}

}  // namespace

TEST(ShapelyFaces, GridFloorFacesMatchPolygonize)
{
    PlanDrawing d;
    drawGridFloor(d, 3, 2, 6.0, 5.0);
    BPCSearch search(nullptr, &d.drawing);
    ASSERT_TRUE(search.run(nullptr));
    // 12 columns, 17 beams and 6 slab regions: every face of the drawing, each ours exactly.
    EXPECT_EQ(shapelyFaceCheck(d.drawing, search, {1, 4, 5}), "35 35 same\n");
}

// nx x nz floors written by ezdxf (millimetres) and read through the DXF import: (nx + 1)(nz + 1)
// columns, nx(nz + 1) + (nx + 1)nz beams each a bay less the column halves, nx nz slab regions of
// the bay less the beam halves and the column corners, every one a face of Shapely's polygonize.
TEST(ShapelyFaces, ImportedGridFloorsByConstruction)
{
    struct Case {
        int nx, nz, bx, bz;
    };
    for (const Case c : {Case{1, 1, 6000, 5000}, Case{3, 2, 6000, 5000}, Case{2, 3, 4200, 7500}, Case{4, 1, 3600, 3000}}) {
        SCOPED_TRACE(std::to_string(c.nx) + " x " + std::to_string(c.nz));
        testsupport::TempDir dir;
        zel::StrReferenceGraph drawing;
        ASSERT_TRUE(importGridFloor(dir, drawing, c.nx, c.nz, c.bx, c.bz));
        BPCSearch search(nullptr, &drawing);
        ASSERT_TRUE(search.run(nullptr));
        const double bx = c.bx / 1000.0, bz = c.bz / 1000.0;
        const size_t columns = size_t((c.nx + 1) * (c.nz + 1)), beams = size_t(c.nx * (c.nz + 1) + (c.nx + 1) * c.nz),
                     slabs = size_t(c.nx * c.nz);
        EXPECT_EQ(search.list(1).size(), columns);
        EXPECT_EQ(search.list(4).size(), beams);
        ASSERT_EQ(search.list(5).size(), slabs);
        for (const auto& column : search.list(1))
            EXPECT_NEAR(outlineArea(column->recognisedOutline), 0.25, 1e-4);
        for (const auto& beam : search.list(4)) {
            const double area = outlineArea(beam->recognisedOutline);
            EXPECT_TRUE(std::fabs(area - (bx - 0.5) * 0.3) < 1e-3 || std::fabs(area - (bz - 0.5) * 0.3) < 1e-3) << area;
        }
        for (const auto& slab : search.list(5))
            EXPECT_NEAR(outlineArea(slab->recognisedOutline), (bx - 0.3) * (bz - 0.3) - 4 * 0.1 * 0.1, 1e-3);
        EXPECT_EQ(shapelyFaceCheck(drawing, search, {1, 4, 5}),
                  std::to_string(columns + beams + slabs) + " " + std::to_string(columns + beams + slabs) + " same\n");
    }
}

// The 3 x 2 floor with walls in place of two edge beams, a hole and a cable box, read through the
// DXF import: 2 walls, 15 beams, 6 slab regions, the hole and the cable box in their bays; the
// pool gives the same lists in the same order.
TEST(ShapelyFaces, ImportedFloorWithWallsHoleAndCableBox)
{
    testsupport::TempDir dir;
    zel::StrReferenceGraph drawing;
    ASSERT_TRUE(importGridFloor(dir, drawing, 3, 2, 6000, 5000, {"--walls", "--hole", "--box"}));
    BPCSearch search(nullptr, &drawing);
    ASSERT_TRUE(search.run(nullptr));
    EXPECT_EQ(search.list(1).size(), 12u);
    ASSERT_EQ(search.list(2).size(), 2u);
    for (const auto& wall : search.list(2))
        EXPECT_NEAR(outlineArea(wall->recognisedOutline), 5.5 * 0.2, 1e-3);
    EXPECT_EQ(search.list(4).size(), 15u);
    ASSERT_EQ(search.list(5).size(), 6u);
    ASSERT_EQ(search.list(6).size(), 1u);
    EXPECT_NEAR(outlineArea(search.list(6)[0]->recognisedOutline), 0.6 * 0.5, 1e-4);
    ASSERT_EQ(search.list(8).size(), 1u);
    int holes = 0, boxes = 0;
    for (const auto& slab : search.list(5)) {
        holes += int(slab->holes.size());
        boxes += int(slab->cableBoxes.size());
    }
    EXPECT_EQ(holes, 1);
    EXPECT_EQ(boxes, 1);
    // Columns, walls, beams and slabs are faces of the drawn lines (the slab around the hole by
    // its outer ring); the hole and the box are the two faces more.
    EXPECT_EQ(shapelyFaceCheck(drawing, search, {1, 2, 4, 5}), "37 35 same\n");

    BPCSearch pooled(nullptr, &drawing);
    ASSERT_TRUE(runOnPool(pooled));
    EXPECT_EQ(digest(pooled), digest(search));
}
