// A prefabricated wall in a floor's drawings, read back by ezdxf: the bars request's option bits
// (bar groups, grout sleeves), its ties by structure type, and the geometry request's block with
// the body and bars seen from above, prepared on demand, leaving the wall as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <filesystem>
#include <set>

#include "WallTestWalls.h"
#include "dxf/DXF_IO.h"
#include "rebar/RebarBatch.h"
#include "vorn/core/Matrix4.h"
#include "wallpart/WallPartBarSlots.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;
using namespace zel::walltest;

namespace {

// World metres seen from above: plan x = x, plan y = -z, depth = y (up).
VORN::Matrix4 topView()
{
    return VORN::Matrix4(1, 0, 0, 0,  //
                         0, 0, -1, 0,  //
                         0, 1, 0, 0,  //
                         0, 0, 0, 1);
}

// The layers of the model space's inserts of a drawing the bars request wrote.
std::multiset<std::string> floorBarLayers(Wall_prefab3D& wall, int options, const std::string& path, std::string& raw)
{
    auto doc = std::make_shared<DXF_IO>();
    EXPECT_TRUE(doc->newDocument(path, false));
    EXPECT_EQ(wall.drawBarsInFloorDrawing(nullptr, doc, topView(), VORN::Vector3(100, 200, 0), false, nullptr, nullptr,
                                          options),
              0);
    EXPECT_TRUE(doc->save()) << doc->lastError();
    const ReadBack back = readBackDxf(path, raw);
    EXPECT_FALSE(back.empty()) << raw;
    if (back.count("audit")) {
        EXPECT_EQ(back.find("audit")->second.at(0), "0") << raw;
    }
    std::multiset<std::string> layers;
    for (auto [it, end] = back.equal_range("insert"); it != end; ++it)
        if (it->second[0] == "*model") {
            layers.insert(it->second[5]);
            EXPECT_EQ(it->second[2], "100.000");
            EXPECT_EQ(it->second[3], "200.000");
        }
    return layers;
}

}  // namespace

TEST(WallFloorDrawingTest, OptionBitsChooseBarGroupsAndGroutSleeves)
{
    auto wall = windowWall(true);
    wall->mainSetting->wallPrefabType = 0;
    testsupport::TempDir dir;
    std::string raw;
    const auto bars = floorBarLayers(*wall, 1, (dir.path() / "bars.dxf").string(), raw);
    const auto sleeves = floorBarLayers(*wall, 2, (dir.path() / "sleeves.dxf").string(), raw);
    const auto both = floorBarLayers(*wall, 3, (dir.path() / "both.dxf").string(), raw);
    const auto none = floorBarLayers(*wall, 0, (dir.path() / "none.dxf").string(), raw);

    EXPECT_GT(bars.count("PC-纵筋"), 0u) << raw;
    EXPECT_GT(bars.count("PC-箍筋"), 0u);
    EXPECT_EQ(bars.count("灌浆套筒"), 0u);
    // Sleeves of the flat parts' second slot and the end members' fifth and sixth, when present.
    size_t sleeveGroups = 0;
    for (const subwall_base* part : wall->subWallsOfKind(subwall_base::kFlat))
        sleeveGroups += barGroupInSlot(*part, 2) != nullptr;
    for (const subwall_base* part : wall->subWallsOfKind(subwall_base::kEndpoint))
        sleeveGroups += (barGroupInSlot(*part, 5) != nullptr) + (barGroupInSlot(*part, 6) != nullptr);
    ASSERT_GT(sleeveGroups, 0u);
    EXPECT_EQ(sleeves.count("灌浆套筒"), sleeveGroups);
    EXPECT_EQ(sleeves.size(), sleeveGroups);
    EXPECT_EQ(both.size(), bars.size() + sleeves.size());
    EXPECT_TRUE(none.empty());
}

TEST(WallFloorDrawingTest, TiesOnlyForStructureTypeOneAndEmptyGroupsStillGetTheirBlock)
{
    auto wall = windowWall(true);
    testsupport::TempDir dir;
    std::string raw;
    // A tie group to show: the wall's own, emptied, so that its block is written with no bar.
    if (!wall->barGroupCS) {
        auto ties = makeObject<RebarBatch>();
        wall->addChild(ties);
        wall->barGroupCS = ties.get();
    }
    wall->barGroupCS->clear();
    ASSERT_TRUE(wall->barGroupCS->copyRebarList(true).empty());

    struct Case {
        int32_t type;
        bool ties;
    };
    for (const Case c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{3, false}}) {
        wall->mainSetting->wallPrefabType = c.type;
        const auto layers =
            floorBarLayers(*wall, 1, (dir.path() / ("t" + std::to_string(c.type) + ".dxf")).string(), raw);
        EXPECT_EQ(layers.count("PC-拉筋") > 0, c.ties) << "structure type " << c.type << "\n" << raw;
    }
}

TEST(WallFloorDrawingTest, GeometryRequestDrawsTheWallFromAboveInOneBlock)
{
    auto wall = windowWall(true);
    ASSERT_FALSE(wall->statistics.combinedMesh);  // the request prepares the drawing data itself
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "geometry.dxf").string();
    auto doc = std::make_shared<DXF_IO>();
    ASSERT_TRUE(doc->newDocument(path, false));
    EXPECT_EQ(wall->drawGeometryInFloorDrawing(nullptr, doc, VORN::Vector3(5000, 0, 0), topView()), 0);
    ASSERT_TRUE(doc->save()) << doc->lastError();
    EXPECT_TRUE(wall->statistics.combinedMesh);

    std::string raw;
    const ReadBack back = readBackDxf(path, raw);
    ASSERT_FALSE(back.empty()) << raw;
    EXPECT_EQ(back.find("audit")->second.at(0), "0") << raw;
    int inModel = 0;
    for (auto [it, end] = back.equal_range("insert"); it != end; ++it)
        if (it->second[0] == "*model") {
            ++inModel;
            EXPECT_EQ(it->second[5], "PC-预制墙");
            EXPECT_EQ(it->second[2], "5000.000");
        }
    EXPECT_EQ(inModel, 1) << raw;

    // The body seen from above spans the wall's length; the bars stand in its plan.
    float minX = FLT_MAX, maxX = -FLT_MAX;
    float barMinX = FLT_MAX, barMaxX = -FLT_MAX;
    std::set<std::string> layers;
    for (auto [it, end] = back.equal_range("line"); it != end; ++it) {
        const std::string& layer = it->second[5];
        layers.insert(layer);
        const float x0 = std::stof(it->second[1]), x1 = std::stof(it->second[3]);
        if (layer == "墙主体") {
            minX = std::min({minX, x0, x1});
            maxX = std::max({maxX, x0, x1});
        } else if (layer == "PC-纵筋") {
            barMinX = std::min({barMinX, x0, x1});
            barMaxX = std::max({barMaxX, x0, x1});
        }
    }
    ASSERT_TRUE(layers.count("墙主体")) << raw;
    ASSERT_TRUE(layers.count("PC-纵筋")) << raw;
    EXPECT_NEAR(maxX - minX, wall->size.x * 1000.0f, 5.0f);
    // Horizontal bars run out of both ends into the cast joints, as far on either side.
    EXPECT_GE(barMinX, minX - 500.0f);
    EXPECT_LE(barMaxX, maxX + 500.0f);
    EXPECT_NEAR(barMinX + barMaxX, minX + maxX, 2.0f);
}
