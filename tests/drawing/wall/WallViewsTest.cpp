// The shared steps of the wall views and the axonometric view, on a regenerated wall: bar-group
// entries by structure type, face marks, opening outlines, extents; the axonometric view written
// as DXF, read back by ezdxf and printed by LibreCAD; drawing leaves the wall as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "WallTestWalls.h"
#include "drawing/wall/WallViewHelpers.h"
#include "dxf/DXF_IO.h"
#include "foundation/ArchiveWriter.h"
#include "geometry/MoveableMesh.h"
#include "layout/DimProcessor.h"
#include "layout/RebarViewProjection.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "vorn/core/Matrix4.h"
#include "wallpart/WallPartBarSlots.h"
#include "wallpart/subwall_WeightReduce.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;
using namespace zel::walltest;

namespace {

std::shared_ptr<Wall_prefab3D> preparedWall()
{
    auto wall = windowWall(true);
    wall->collectRebarStatistics(false);
    return wall;
}

// Every bar of the wall (offset and vertices), the statistics rows and the combined mesh size.
std::string modelDigest(const Wall_prefab3D& wall)
{
    ArchiveWriter out;
    wall.save(out);
    for (const auto& r : wall.statistics.barRows) {
        out.writeString(r.legendCode);
        out.writeInt(r.count);
    }
    out.writeInt(int64_t(wall.statistics.combinedMesh && wall.statistics.combinedMesh->positions
                             ? wall.statistics.combinedMesh->positions->size()
                             : 0));
    return std::string(out.bytes());
}

}  // namespace

TEST(WallViewsTest, AxonometricEntriesFollowTheStructureType)
{
    auto wall = preparedWall();
    struct Case {
        int32_t type;
        uint8_t topFloor;
        bool ties;
    };
    for (const Case c : {Case{0, 0, false}, Case{1, 0, true}, Case{2, 0, false}, Case{3, 0, true}, Case{0, 1, false}}) {
        wall->mainSetting->wallPrefabType = c.type;
        wall->mainSetting->isTopFloorWall = c.topFloor;
        std::shared_ptr<MoveableMesh> a, b;
        std::vector<RebarViewEntry> entries;
        std::vector<std::string> layers;
        wall->collectAxonometricGeometry(a, b, entries, layers);
        ASSERT_EQ(a, b);
        ASSERT_EQ(entries.size(), layers.size());
        EXPECT_GT(a->positions->size(), 0u);
        EXPECT_EQ(std::count(layers.begin(), layers.end(), "PC-拉筋") > 0, c.ties) << c.type;
        // Slot 6 of the edge members only while the second sleeve group is kept.
        const RebarBatch* second = barGroupInSlot(*wall->subWallsOfKind(subwall_base::kEndpoint).front(), 6);
        if (second) {
            const bool listed = std::any_of(entries.begin(), entries.end(),
                                            [&](const RebarViewEntry& e) { return e.batch.get() == second; });
            EXPECT_EQ(listed, c.topFloor == 0) << c.type;
        }
    }
}

TEST(WallViewsTest, FaceMarksOpeningsAndExtents)
{
    auto wall = preparedWall();
    auto doc = std::make_shared<DXF_IO>();
    ASSERT_TRUE(doc->newDocument("unused.dxf", false));

    EXPECT_EQ(faceMarkFamily("c"), "mian_c_");
    EXPECT_EQ(faceMarkFamily("M"), "mian_m_");
    EXPECT_EQ(faceMarkFamily("j"), "mian_j_");
    EXPECT_EQ(faceMarkFamily("x"), "mian_hach_");
    DimProcessor marks;
    drawFaceMarks({0, 2, 4, 0}, *doc, VORN::Vector3::ZERO, {"C", "M", "x", "J"}, {true, false, true, false}, 1.0f,
                  marks);
    ASSERT_EQ(marks.avoidByX.size(), 2u);
    // Left: a box 0.13 x 0.15 of the mark size 0.75, centred half its width left of the edge.
    EXPECT_NEAR(marks.avoidByX[0].coordinate, -0.75f * 0.13f / 2, 1e-6);

    // Front view: the opening straddles the view plane; moved wholly in front, it is skipped.
    DimProcessor front;
    wall->drawOpeningOutlines(VORN::Matrix4::IDENTITY, *doc, VORN::Vector3::ZERO, true, true, true, false, false,
                              front, true, true, true, true, false);
    size_t items = 0;
    for (const auto& side : front.outerItems)
        items += side.size();
    EXPECT_GT(items, 0u);
    VORN::Matrix4 ahead = VORN::Matrix4::IDENTITY;
    ahead.setTrans(VORN::Vector3(0, 0, 1));
    DimProcessor skipped;
    wall->drawOpeningOutlines(ahead, *doc, VORN::Vector3::ZERO, true, false, false, false, false, skipped, true, true,
                              true, true, false);
    for (const auto& side : skipped.outerItems)
        EXPECT_TRUE(side.empty());

    // Extents: the outline is the precast body, full height reaches the joints.
    DimProcessor extents;
    wall->setWallViewExtents(VORN::Matrix4::IDENTITY, extents, false, false, false, false);
    EXPECT_NEAR(extents.memberExtent[3], wall->mainSetting->onsiteHeight_bottom_main, 1e-6);
    wall->setWallViewExtents(VORN::Matrix4::IDENTITY, extents, true, false, false, false);
    EXPECT_NEAR(extents.memberExtent[3], 0.0f, 1e-6);
    EXPECT_NEAR(extents.memberExtent[1], 2.9f, 1e-6);
}

TEST(WallViewsTest, AxonometricViewReadBackByEzdxfAndPrintedByLibreCad)
{
    auto wall = preparedWall();
    wall->drawingScaleB = 0.1f;
    const std::string before = modelDigest(*wall);

    testsupport::TempDir dir;
    const std::string path = (dir.path() / "wall_axonometric.dxf").string();
    auto doc = std::make_shared<DXF_IO>();
    ASSERT_TRUE(doc->newDocument(path, false));
    const VORN::Vector2 size = wall->drawAxonometricView(doc, 0.5f, VORN::Vector3(10, 5, 0));
    ASSERT_TRUE(doc->save()) << doc->lastError();
    EXPECT_EQ(modelDigest(*wall), before);
    EXPECT_TRUE(std::isfinite(size.x) && std::isfinite(size.y));
    EXPECT_GT(size.x, 2.0f);   // the 6 m wall at half scale, seen obliquely
    EXPECT_LT(size.x, 6.0f);

    std::string raw;
    const ReadBack back = readBackDxf(path, raw);
    ASSERT_FALSE(back.empty()) << raw;
    EXPECT_EQ(back.find("audit")->second.at(0), "0") << raw;
    std::string block;
    for (auto [it, end] = back.equal_range("insert"); it != end; ++it)
        if (it->second[0] == "*model" && it->second[5] == "PC-板") {
            block = it->second[1];
            EXPECT_EQ(it->second[2], "10000.000");
            EXPECT_EQ(it->second[3], "5000.000");
            EXPECT_EQ(it->second[4], "0.500");
        }
    ASSERT_FALSE(block.empty()) << raw;
    // The nested group blocks carry the body and the bars on their layers.
    std::set<std::string> layers;
    for (auto [it, end] = back.equal_range("line"); it != end; ++it)
        layers.insert(it->second[5]);
    EXPECT_TRUE(layers.count("墙主体"));
    EXPECT_TRUE(layers.count("PC-纵筋"));
    EXPECT_TRUE(layers.count("PC-箍筋"));
    bool caption = false;
    for (const char* key : {"mtext", "text"})
        for (auto [it, end] = back.equal_range(key); it != end; ++it)
            caption |= it->second[1] == "轴测图";
    EXPECT_TRUE(caption) << raw;

    const LibreCadPrint print = printWithLibreCad(path);
    if (!print.available)
        GTEST_SKIP() << "LibreCAD is not installed";
    EXPECT_EQ(print.rc, 0) << print.out;
    EXPECT_EQ(print.pages, 1) << print.out;
    EXPECT_GT(print.ink, 0.0);
}

TEST(WallViewsTest, WeightReductionBlocksFaceOnKeepTheirOutlinesEdgeOnOneRectanglePerPosition)
{
    auto wall = windowWall(false);
    subwall_base* flat = wall->subWallsOfKind(subwall_base::kFlat).back();
    for (float x : {0.5f, 1.2f}) {
        auto block = makeObject<subwall_WeightReduce>();
        flat->addChild(block);
        block->setPosition(VORN::Vector3(x, 1.0f, 0.0f), false, false);
    }
    ASSERT_EQ(flat->weightReduceBlocks().size(), 2u);
    auto doc = std::make_shared<DXF_IO>();
    ASSERT_TRUE(doc->newDocument("unused.dxf", false));

    DimProcessor front;
    front.frameExtent = front.memberExtent = {0, 2.9f, 6, 0};
    wall->drawWeightReductionBlocks(VORN::Matrix4::IDENTITY, *doc, "减重块", VORN::Vector3::ZERO, false, front, false);
    size_t frontItems = 0;
    for (const auto& side : front.outerItems)
        frontItems += side.size();
    EXPECT_GT(frontItems, 0u);

    // Seen from the end the two blocks stand behind each other: one rectangle, 0.1 wide.
    VORN::Matrix4 endView = VORN::Matrix4::IDENTITY;
    endView[0][0] = 0;
    endView[0][2] = -1;
    endView[2][0] = 1;
    endView[2][2] = 0;
    DimProcessor side;
    side.frameExtent = side.memberExtent = {-0.1f, 2.9f, 0.1f, 0};
    wall->drawWeightReductionBlocks(endView, *doc, "减重块", VORN::Vector3::ZERO, false, side, true);
    std::set<float> positions;
    for (const auto& row : side.outerItems)
        for (const auto& item : row)
            positions.insert(std::round(item->coordinate * 1000.0f));
    // One rectangle: its two x edges 0.1 apart around the blocks' depth, its bottom and top.
    EXPECT_EQ(positions.size(), 4u);
    EXPECT_TRUE(positions.count(-50.0f) && positions.count(50.0f));
    // With nearPlaneOnly, blocks more than 0.2 from the view plane are left out.
    VORN::Matrix4 far = VORN::Matrix4::IDENTITY;
    far.setTrans(VORN::Vector3(0, 0, 5));
    DimProcessor none;
    none.frameExtent = none.memberExtent = {0, 2.9f, 6, 0};
    wall->drawWeightReductionBlocks(far, *doc, "减重块", VORN::Vector3::ZERO, true, none, false);
    for (const auto& row : none.outerItems)
        EXPECT_TRUE(row.empty());
}
