// The wall's positioning drawing: the fit of the floor into 3.5 x 2.5 m (also for floors without
// extent in one direction), the filled body, insulation and outer leaf, the face mark by the
// wall's direction, the key plan inserted at the fit, and a missing key plan block refused with
// one message per document. Read back by ezdxf.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <sstream>

#include "PlanFacts.h"
#include "RecordingConsole.h"
#include "TestSupport.h"
#include "drawing/plan/FloorPlanDrawing.h"
#include "drawing/wall/WallPositioningView.h"
#include "dxf/DXF_IO.h"
#include "dxf/dx_data.h"
#include "dxf/dx_ifaceBlock.h"
#include "dxfrw/DRW_Entities.h"
#include "floor/FloorLayer.h"
#include "recognition/StrReferenceGraph.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_outside.h"
#include "wallpart/subwall_warm.h"

namespace zel {
namespace {

namespace fs = std::filesystem;
using VORN::Vector3;

TEST(WallPositioningView, PlanScaleFitsTheFloorIntoTheBox)
{
    const float nan = std::nanf("");
    struct Case {
        Vector3 half;
        float scale;
    };
    const Case cases[] = {
        {{17.5f, 0, 5}, 0.1f},      // 35 x 10 m: the x limit governs
        {{5, 0, 12.5f}, 0.1f},      // 10 x 25 m: the z limit governs
        {{0, 0, 5}, 0.25f},         // no x extent: z alone
        {{7, 0, 0}, 0.25f},         // no z extent: x alone
        {{0, 0, 0}, 0.0f},          // none: no plan
        {{nan, 0, nan}, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(positioningPlanScale(c.half), c.scale) << c.half.x << " " << c.half.z;
}

// A shape with a box of its own standing for the floor's reference drawing.
class Marker : public BaseObject {
public:
    const uint32_t& getTypeFlag() const override { return flag_; }
    void updateCollisionData() override {}
    void updateCollisionDataEx() override {}

private:
    uint32_t flag_ = 0x1;
};

struct WallFloor {
    std::shared_ptr<FloorLayer> floor = makeObject<FloorLayer>();
    std::shared_ptr<Wall_prefab3D> wall = makeObject<Wall_prefab3D>();
    explicit WallFloor(const Vector3& half)
    {
        auto marker = makeObject<Marker>();
        // A box needs some height to count; the floor's box runs from the origin.
        marker->localBounds = VORN::Aabb(Vector3::ZERO, Vector3(half.x, 0.1f, half.z));
        marker->setPositionPlain(Vector3(half.x, 0.1f, half.z));
        floor->mainReferenceDrawing->objectLists[0].push_back(marker);
        wall->size = {4, 2.9f, 0.3f};
        wall->setPositionPlain({10, 0, 4});
        floor->addChild(wall);
        auto warm = makeObject<subwall_warm>();
        warm->size = {4, 2.9f, 0.05f};
        warm->setPositionPlain({0, 0, 0.1f});
        wall->addChild(warm);
        wall->insulationPart = warm.get();
        auto leaf = makeObject<subwall_outside>();
        leaf->size = {4, 2.9f, 0.06f};
        leaf->setPositionPlain({0, 0, 0.2f});
        wall->addChild(leaf);
        wall->outerLeafPart = leaf.get();
    }
};

struct Entities {
    std::vector<std::vector<std::string>> lines;
    bool auditClean = false;
    size_t count(const std::string& where, const std::string& type, const std::string& layer) const
    {
        size_t n = 0;
        for (const auto& l : lines)
            n += l.size() >= 4 && l[0] == where && l[1] == type && l[2] == layer;
        return n;
    }
    const std::vector<std::string>* find(const std::string& type, const std::string& name) const
    {
        for (const auto& l : lines)
            if (l.size() >= 4 && l[1] == type && l[3] == name)
                return &l;
        return nullptr;
    }
};

// The entities of the drawing: "model" or "block" (the unnamed blocks of the sheet) first, then
// the plan reader's fields.
Entities readBack(const fs::path& file)
{
    const plantest::PlanFacts facts = plantest::readPlan(file);
    Entities out;
    out.auditClean = facts.auditClean;
    for (const auto& e : facts.entities) {
        out.lines.push_back({"model"});
        out.lines.back().insert(out.lines.back().end(), e.begin(), e.end());
    }
    for (const auto& e : facts.blocks)
        if (e[0].rfind("FloorPlan-", 0) != 0 && e[0].rfind("mian_", 0) != 0) {
            out.lines.push_back({"block"});
            out.lines.back().insert(out.lines.back().end(), e.begin() + 1, e.end());
        }
    return out;
}

TEST(WallPositioningView, SandwichWallInItsFloorPlan)
{
    testsupport::RecordingConsole console;
    WallFloor f({17.5f, 0, 5});  // a 35 x 10 m floor: scale 0.1
    testsupport::TempDir dir;
    const fs::path file = dir.path() / "wall.dxf";
    auto document = std::make_shared<DXF_IO>();
    ASSERT_TRUE(document->newDocument(file.string(), false));
    const std::string plan = exportFloorBlock(*document, *f.floor, 0x1410);
    f.wall->drawPositioningView(document, Vector3(2, 1, 0), plan);
    ASSERT_TRUE(document->save()) << document->lastError();
    const Entities e = readBack(file);
    ASSERT_TRUE(e.auditClean);
    // The plan's block at the sheet point less the floor's minimum corner (the origin here).
    const auto* at = e.find("INSERT", plan);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ((*at)[2], "PC-dim1");
    EXPECT_NEAR(std::stod((*at)[6]), 0.1, 1e-6);  // scale
    // Three filled rectangles: body, insulation and outer leaf.
    EXPECT_EQ(e.count("block", "LWPOLYLINE", "PC-方位指示"), 3u);
    EXPECT_EQ(e.count("block", "HATCH", "PC-方位指示"), 3u);
    // The body rectangle: x from 10 to 14 m, z 4 +- 0.15 m, at a tenth, in millimetres.
    bool body = false;
    for (const auto& l : e.lines)
        if (l[0] == "block" && l[1] == "LWPOLYLINE")
            body |= std::abs(std::stod(l[5]) - 1000) < 1e-2 && std::abs(std::stod(l[6]) + 385) < 1e-2;
    EXPECT_TRUE(body);
    // The wall's front faces +z.
    EXPECT_NE(e.find("INSERT", "mian_hach_2"), nullptr);
    EXPECT_EQ(console.count(kConsoleError), 0);
}

TEST(WallPositioningView, FaceMarkFollowsTheWallsDirection)
{
    struct Case {
        float turn;  // about +Y, radians
        const char* block;
    };
    const Case cases[] = {{0, "mian_hach_2"}, {float(std::numbers::pi), "mian_hach_0"},
                          {float(std::numbers::pi / 2), "mian_hach_1"}, {-float(std::numbers::pi / 2), "mian_hach_3"}};
    for (const Case& c : cases) {
        WallFloor f({5, 0, 12.5f});
        f.wall->setOrientation(VORN::Quaternion(VORN::Radian(c.turn), Vector3::UNIT_Y), false);
        DXF_IO document;
        testsupport::TempDir dir;
        ASSERT_TRUE(document.newDocument((dir.path() / "w.dxf").string(), false));
        drawWallPlanMarks(*f.wall, document, 0.1f);
        std::string marks;
        for (const DRW_Entity* entity : document.data->modelSpace->entities)
            if (const auto* insert = dynamic_cast<const DRW_Insert*>(entity))
                marks += insert->name;
        EXPECT_EQ(marks, c.block) << c.turn;
    }
}

TEST(WallPositioningView, NoPlanWithoutBlockOrExtent)
{
    testsupport::RecordingConsole console;
    testsupport::TempDir dir;
    // A block the document lacks: no insert at all, one message for the whole document.
    {
        WallFloor f({17.5f, 0, 5});
        auto document = std::make_shared<DXF_IO>();
        ASSERT_TRUE(document->newDocument((dir.path() / "a.dxf").string(), false));
        const size_t before = document->data->modelSpace->entities.size();
        f.wall->drawPositioningView(document, Vector3(0, 0, 0), "FloorPlan-7");
        f.wall->drawPositioningView(document, Vector3(5, 0, 0), "FloorPlan-7");
        EXPECT_EQ(document->data->modelSpace->entities.size(), before);
        EXPECT_EQ(console.count(kConsoleError), 1);
        ASSERT_TRUE(document->save());
    }
    // A floor of no extent at all draws nothing and says nothing.
    {
        WallFloor f({0, 0, 0});
        auto document = std::make_shared<DXF_IO>();
        ASSERT_TRUE(document->newDocument((dir.path() / "b.dxf").string(), false));
        const std::string plan = exportFloorBlock(*document, *f.floor, 0x1410);
        const size_t before = document->data->modelSpace->entities.size();
        f.wall->drawPositioningView(document, Vector3(0, 0, 0), plan);
        EXPECT_EQ(document->data->modelSpace->entities.size(), before);
        EXPECT_EQ(console.count(kConsoleError), 1);
    }
}

}  // namespace
}  // namespace zel
