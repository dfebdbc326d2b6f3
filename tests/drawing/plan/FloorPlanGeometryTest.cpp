// The floor plan geometry: the cable-box placement rule, the sections chosen by the option word,
// and a worked floor written as DXF and read back by ezdxf (audit, entities per layer, the
// cross-hatch and solid-fill recipes, symbol inserts, the legend) and printed by LibreCAD.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>
#include <sstream>

#include "PlanFacts.h"
#include "WorkedFloor.h"
#include "TestSupport.h"
#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "column/Column2.h"
#include "drawing/plan/FloorPlanGeometry.h"
#include "dxf/DXF_IO.h"
#include "dxf/dx_data.h"
#include "dxf/dx_ifaceBlock.h"
#include "dxfrw/DRW_Entities.h"
#include "drawing/column/ColumnPlanBars.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "floor/FloorLayer.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "layout/ViewMatrices.h"
#include "model/Shape3D.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "recognition/StrReferenceGraph.h"
#include "slab/Plate.h"
#include "wall/WallBuildIn_Mesh.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_allMerged.h"

namespace zel {
namespace {

namespace fs = std::filesystem;
using VORN::Vector3;

constexpr double kPi = std::numbers::pi;

// ---- placement of cable-box symbols ----------------------------------------------------------------

TEST(FloorPlanGeometry, CableBoxPlacementFollowsTheLongestEdge)
{
    struct Case {
        const char* what;
        std::vector<Vector3> points;  // plan metres
        float x, y, xScale, yScale, rotation;
    };
    const float h = float(kPi / 2);
    const Case cases[] = {
        {"a circle of two vertices stands unrotated", {{1, 1, 0}, {1.2f, 1, 0}}, 1100, 1000, 0.86f, 0.86f, 0},
        {"a box along +x", {{0, 0, 0}, {0.2f, 0, 0}, {0.2f, 0.1f, 0}, {0, 0.1f, 0}}, 100, 50, 2, 1, 0},
        // The edge into vertex 0 (from the last vertex) runs along +y.
        {"a box along +y", {{0.1f, 0.3f, 0}, {0, 0.3f, 0}, {0, 0, 0}, {0.1f, 0, 0}}, 50, 150, 3, 1, h},
        // Along -y: the edge into vertex 0 is as long as the one into vertex 2 and comes first.
        {"a box along -y", {{0, 0, 0}, {0.1f, 0, 0}, {0.1f, 0.3f, 0}, {0, 0.3f, 0}}, 50, 150, 3, 1, -h},
        // A square: the first of the equal edges wins (into vertex 0, along -y).
        {"a square takes the first longest edge", {{0, 0, 0}, {0.1f, 0, 0}, {0.1f, 0.1f, 0}, {0, 0.1f, 0}}, 50, 50, 1,
         1, -h},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CableBoxPlacement p = cableBoxPlacement(c.points);
        EXPECT_NEAR(p.insertion.x, c.x, 1e-3);
        EXPECT_NEAR(p.insertion.y, c.y, 1e-3);
        EXPECT_NEAR(p.xScale, c.xScale, 1e-4);
        EXPECT_NEAR(p.yScale, c.yScale, 1e-4);
        EXPECT_NEAR(p.rotation, c.rotation, 1e-5);
    }
}

using plantest::WorkedFloor;
using plantest::planView;


size_t modelSpaceCount(DXF_IO& document) { return document.data->modelSpace->entities.size(); }

TEST(FloorPlanGeometry, OptionsChooseTheSections)
{
    WorkedFloor f;
    const VORN::Matrix4 v = planView();
    struct Case {
        const char* what;
        uint64_t options;
        std::map<std::string, int> layers;  // entity count per layer, all of them
    };
    const Case cases[] = {
        {"no bits draw nothing", 0, {}},
        {"members alone, unhatched",
         kPlanMembers,
         {{"PC-预制墙", 1}, {"PC-梁", 4}, {"PC-柱", 4}, {"楼梯", 4}}},
        {"hand holes alone", kPlanHandHoles, {{"洞口", 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DXF_IO document;
        testsupport::TempDir dir;
        ASSERT_TRUE(document.newDocument((dir.path() / "p.dxf").string(), false));
        const size_t before = modelSpaceCount(document);
        drawPlanGeometry(nullptr, document, *f.floor, v, v, c.options);
        std::map<std::string, int> layers;
        const auto& all = document.data->modelSpace->entities;
        for (size_t i = before; i < all.size(); ++i)
            ++layers[all[i]->layer];
        EXPECT_EQ(layers, c.layers);
    }
}

TEST(FloorPlanGeometry, HolesNeedTheirBitEvenWhenPanelsAreDrawn)
{
    WorkedFloor f;
    const VORN::Matrix4 v = planView();
    for (uint64_t options : {kPlanReferenceAndPanels, kPlanReferenceAndPanels | kPlanHolesAndBoxes}) {
        DXF_IO document;
        testsupport::TempDir dir;
        ASSERT_TRUE(document.newDocument((dir.path() / "p.dxf").string(), false));
        drawPlanGeometry(nullptr, document, *f.floor, v, v, options);
        int holes = 0, panels = 0, boxes = 0;
        for (const DRW_Entity* e : document.data->modelSpace->entities) {
            holes += e->layer == "PC-洞";
            panels += e->layer == "PC-板";
            boxes += e->layer == "PC-线盒";
        }
        EXPECT_EQ(panels, 1);
        EXPECT_EQ(holes, options & kPlanHolesAndBoxes ? 1 : 0);
        EXPECT_EQ(boxes, options & kPlanHolesAndBoxes ? 5 + 3 + 4 : 0);  // five boxes, three legend symbols, four legend texts
    }
}

// Entities of the document's model space on the layer, in order.
std::vector<const DRW_Entity*> onLayer(DXF_IO& document, const std::string& layer)
{
    std::vector<const DRW_Entity*> out;
    for (const DRW_Entity* e : document.data->modelSpace->entities)
        if (e->layer == layer)
            out.push_back(e);
    return out;
}

TEST(FloorPlanGeometry, JointRegionsAreHatchedByTheirOuterLoopOnly)
{
    auto floor = makeObject<FloorLayer>();
    auto region = makeObject<Plate>();
    region->setPositionPlain({1, 0, 0});
    floor->addChild(region);
    // One piece between the panels with an island in it; the list is taken as built.
    MultiLine piece;
    piece.addLine(slabtest::rectangleLine(0, 1.2f, 3, 1.5f, 0));
    piece.addLine(slabtest::rectangleLine(1, 1.3f, 1.2f, 1.4f, 0));
    region->regionPieces = {piece};
    region->regionPiecesDirty = 0;

    DXF_IO document;
    testsupport::TempDir dir;
    ASSERT_TRUE(document.newDocument((dir.path() / "p.dxf").string(), false));
    drawPlanGeometry(nullptr, document, *floor, planView(), planView(), kPlanSlabJoints);
    const auto joints = onLayer(document, "PC-板缝");
    ASSERT_EQ(joints.size(), 2u);
    const auto* outer = static_cast<const DRW_LWPolyline*>(joints[0]);
    ASSERT_EQ(outer->vertlist.size(), 4u);
    EXPECT_TRUE(outer->flags & 1);
    EXPECT_NEAR(outer->vertlist[0].x, 1000, 1e-3);  // moved with the region
    EXPECT_NEAR(outer->vertlist[0].y, -1200, 1e-3);
    const auto hatches = onLayer(document, "PC-板");
    ASSERT_EQ(hatches.size(), 1u);
    const auto* hatch = static_cast<const DRW_Hatch*>(hatches[0]);
    ASSERT_EQ(hatch->patternLines.size(), 2u);
    EXPECT_EQ(hatch->patternLines[0].offsetY, kJointHatchSpacing);
    EXPECT_EQ(hatch->patternLines[0].offsetX, -180.0128060534575);
    ASSERT_EQ(hatch->looplist.size(), 1u);
    EXPECT_EQ(hatch->looplist[0]->objlist.front().get(), joints[0]);
}

TEST(FloorPlanGeometry, BeamHaunchesArePlacedWithTheirBeam)
{
    auto floor = makeObject<FloorLayer>();
    auto beam = makeObject<Beam2>();
    beam->setting = std::make_shared<beamSetting2>();
    beam->length = 4;
    beam->setting->haunches[0].AxillData_Create = 1;
    beam->setting->haunches[0].mAxillData_length = 0.5f;
    beam->setting->haunches[0].mAxillData_width = 0.2f;
    beam->setPositionPlain({2, 0, 6});
    floor->addChild(beam);
    DXF_IO document;
    testsupport::TempDir dir;
    ASSERT_TRUE(document.newDocument((dir.path() / "p.dxf").string(), false));
    drawPlanGeometry(nullptr, document, *floor, planView(), planView(), kPlanReferenceAndPanels);
    const auto lines = onLayer(document, "PC-梁加腋");
    ASSERT_EQ(lines.size(), 1u);
    const auto* line = static_cast<const DRW_Line*>(lines[0]);
    // The inclined face from the beam's start end, 0.2 m aside, to 0.5 m along its axis.
    EXPECT_NEAR(line->basePoint.x, 0, 1e-3);
    EXPECT_NEAR(line->basePoint.y, -5800, 1e-3);
    EXPECT_NEAR(line->secPoint.x, 500, 1e-3);
    EXPECT_NEAR(line->secPoint.y, -6000, 1e-3);
}

// One bar group in each of the column's bar slots given, each with one horizontal bar (seen from
// above a line of 0.5 m).
std::vector<std::shared_ptr<RebarBatch>> addBarGroups(Column2& column, const std::vector<int>& slots)
{
    std::vector<std::shared_ptr<RebarBatch>> groups;
    for (int slot : slots) {
        auto group = makeObject<RebarBatch>();
        column.addChild(group);
        column.barSlots[size_t(slot)] = group;
        auto bar = group->addRebar(RebarKind::Plain);
        MultiLine shape;
        shape.addPoint({0, 0.2f, 0});
        shape.addPoint({0.5f, 0.2f, 0});
        bar->setShape(shape);
        groups.push_back(group);
    }
    return groups;
}

// The inserts of blocks made by the column writers: their layers in order.
std::vector<std::string> insertLayers(DXF_IO& document)
{
    std::vector<std::string> layers;
    for (const DRW_Entity* e : document.data->modelSpace->entities)
        if (dynamic_cast<const DRW_Insert*>(e))
            layers.push_back(e->layer);
    return layers;
}

TEST(FloorPlanGeometry, ColumnBarsInPlanBlocks)
{
    const std::string v = "PC-纵筋", h = "PC-箍筋", r = "PC-吊环";
    struct Run {
        const char* what;
        std::vector<int> slots;  // bar slot numbers
        std::vector<std::string> occluded, longitudinal;
    };
    const Run runs[] = {
        {"corner bars only", {0}, {v}, {v}},
        {"longitudinal bars without hoops or rings", {0, 1, 2, 3}, {v, v, v, v}, {v, v, v}},
        {"every group", {0, 1, 2, 3, 4, 5, 7}, {v, v, v, v, h, h, r}, {v, v, v}},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.what);
        auto column = makeObject<Column2>();
        const auto keep = addBarGroups(*column, run.slots);
        testsupport::TempDir dir;
        auto document = std::make_shared<DXF_IO>();
        ASSERT_TRUE(document->newDocument((dir.path() / "c.dxf").string(), false));
        drawPlanBarsOccluded(nullptr, document, *column, planView(), Vector3::ZERO, false, nullptr, nullptr);
        EXPECT_EQ(insertLayers(*document), run.occluded);
        auto second = std::make_shared<DXF_IO>();
        ASSERT_TRUE(second->newDocument((dir.path() / "d.dxf").string(), false));
        drawPlanLongitudinalBars(nullptr, second, *column, planView(), Vector3::ZERO);
        EXPECT_EQ(insertLayers(*second), run.longitudinal);
    }
}

TEST(FloorPlanGeometry, SectionsDrawTheColumnsLongitudinalBars)
{
    auto floor = makeObject<FloorLayer>();
    auto column = makeObject<Column2>();
    floor->addChild(column);
    const auto keep = addBarGroups(*column, {0, 1, 4});
    testsupport::TempDir dir;
    const fs::path file = dir.path() / "s.dxf";
    DXF_IO document;
    ASSERT_TRUE(document.newDocument(file.string(), false));
    drawPlanGeometry(nullptr, document, *floor, planView(), planView(), kPlanSections);
    EXPECT_EQ(insertLayers(document), (std::vector<std::string>{"PC-纵筋", "PC-纵筋"}));
    ASSERT_TRUE(document.save());
    const plantest::PlanFacts facts = plantest::readPlan(file);
    EXPECT_TRUE(facts.auditClean) << facts.raw.substr(0, 2000);
    // Each block holds its bar's line; the hoops are no longitudinal bars.
    size_t lines = 0;
    for (const auto& e : facts.blocks)
        lines += e.size() >= 3 && e[1] == "LINE" && e[2] == "PC-纵筋";
    EXPECT_GE(lines, 2u);
}

// ---- read back by ezdxf -------------------------------------------------------------------------

using plantest::PlanFacts;
using plantest::readPlan;

double number(const std::string& text) { return std::stod(text); }

TEST(FloorPlanGeometry, WorkedFloorReadsBackClean)
{
    WorkedFloor f;
    testsupport::TempDir dir;
    const fs::path file = dir.path() / "plan.dxf";
    DXF_IO document;
    ASSERT_TRUE(document.newDocument(file.string(), false));
    const VORN::Matrix4 v = planView();
    const uint64_t all = kPlanReferenceAndPanels | kPlanFillColumns | kPlanFillWalls | kPlanHatchPanels | kPlanAxisNet |
                         kPlanMembers | kPlanHolesAndBoxes | kPlanHandHoles;
    const std::string before = slabtest::panelDigest(*f.panel);
    drawPlanGeometry(nullptr, document, *f.floor, v, v, all);
    EXPECT_EQ(slabtest::panelDigest(*f.panel), before);  // the plan only reads the floor
    ASSERT_TRUE(document.save()) << document.lastError();
    const PlanFacts facts = readPlan(file);
    ASSERT_TRUE(facts.auditClean) << facts.raw.substr(0, 3000);

    // Outlines: the panel, its hole, the recognised column (the hidden one is left out), cast wall
    // and beam, the reference beam line and the two axis lines, the wall body.
    EXPECT_EQ(facts.of("LWPOLYLINE", "PC-板").size(), 1u);
    EXPECT_EQ(facts.of("LWPOLYLINE", "PC-洞").size(), 1u);
    EXPECT_EQ(facts.of("LWPOLYLINE", "PC-柱").size(), 1u);
    EXPECT_EQ(facts.of("LWPOLYLINE", "PC-现浇墙").size(), 1u);
    EXPECT_EQ(facts.of("LWPOLYLINE", "PC-梁").size(), 2u);
    EXPECT_EQ(facts.of("LWPOLYLINE", "PC-轴线").size(), 2u);
    EXPECT_EQ(facts.of("LWPOLYLINE", "PC-预制墙").size(), 1u);
    EXPECT_EQ(facts.of("LINE", "PC-梁").size(), 4u);
    EXPECT_EQ(facts.of("LINE", "PC-柱").size(), 4u);
    EXPECT_EQ(facts.of("LINE", "洞口").size(), 4u);
    EXPECT_EQ(facts.of("LINE", "楼梯").size(), 4u);
    const auto axisLabels = facts.of("TEXT", "PC-轴号");
    ASSERT_EQ(axisLabels.size(), 1u);
    EXPECT_EQ(axisLabels[0][4], "A");
    for (const auto& p : facts.of("LWPOLYLINE", "PC-柱")) {
        EXPECT_EQ(p[0], "1");
        EXPECT_EQ(p[1], "4");
        EXPECT_NEAR(number(p[2]), 5000, 1e-3);
        EXPECT_NEAR(number(p[3]), 0, 1e-3);
    }

    // Solid fills of the column and the cast wall; the beam outline is never filled.
    const auto fills = facts.of("HATCH", "PC-填充");
    ASSERT_EQ(fills.size(), 2u);
    for (const auto& h : fills) {
        EXPECT_EQ(h[0], "SOLID");
        EXPECT_EQ(h[1], "1");
        EXPECT_EQ(h[4], "4");
    }
    // Cross-hatches of the panel and of the wall body: "ANSI37", two lines, the four seeds first.
    const auto hatches = facts.of("HATCH", "PC-板");
    ASSERT_EQ(hatches.size(), 2u);
    for (const auto& h : hatches) {
        EXPECT_EQ(h[0], "ANSI37");
        EXPECT_EQ(h[1], "0");
        EXPECT_EQ(h[2], "45.000000/0.000000,0.000000/-449.0128060534575,449.0128060534576/0;"
                        "135.000000/0.000000,0.000000/-449.0128060534575,-449.0128060534576/0");
        EXPECT_EQ(h[3].rfind("3014.637313062755,5895.338196841612;11557.68034859745,5895.338196841612;"
                             "3014.637313062755,1483.640646886098;11557.68034859745,1483.640646886098",
                             0),
                  0u)
            << h[3];
        EXPECT_EQ(h[4], "4");
        EXPECT_NEAR(number(h[5]), 2.470603739672716, 1e-12);
    }

    // Cable boxes: five in the plan, the legend's three rows (scale 5) at x -3000.
    const auto boxes = facts.of("INSERT", "PC-线盒");
    ASSERT_EQ(boxes.size(), 8u);
    std::vector<std::vector<std::string>> legend;
    for (const auto& b : boxes)
        if (number(b[1]) == -3000)
            legend.push_back(b);
    ASSERT_EQ(legend.size(), 3u);
    for (size_t i = 0; i < legend.size(); ++i) {
        EXPECT_EQ(legend[i][0], "B_XH0");  // no type of the library: index 0
        EXPECT_NEAR(number(legend[i][2]), 800.0 * double(i), 1e-6);
        EXPECT_NEAR(number(legend[i][3]), 5, 1e-9);
    }
    // The square boxes of the worked panel stand at 0.86; the tall one (along the panel's z, which
    // is the plan's -y) is turned by a quarter.
    int squares = 0, tall = 0;
    for (const auto& b : boxes) {
        if (number(b[1]) == -3000)
            continue;
        if (std::abs(number(b[3]) - 0.86) < 1e-4 && std::abs(number(b[4]) - 0.86) < 1e-4)
            ++squares;
        if (std::abs(number(b[3]) - 3.0) < 1e-4 && std::abs(std::abs(number(b[5])) - 90.0) < 1e-3)
            ++tall;
    }
    EXPECT_EQ(squares, 3);
    EXPECT_EQ(tall, 1);
    // Legend texts in byte order of the names, 800 apart, middle aligned, cable boxes first.
    const auto texts = facts.of("TEXT", "PC-线盒");
    ASSERT_EQ(texts.size(), 4u);
    const char* names[] = {"XH", "XH-A", "XH-B", "ZS-1"};
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i][4], names[i]);
        EXPECT_NEAR(number(texts[i][0]), -2500, 1e-6);
        EXPECT_NEAR(number(texts[i][1]), 800.0 * double(i), 1e-6);
        EXPECT_NEAR(number(texts[i][2]), 500, 1e-6);
        EXPECT_EQ(texts[i][3], "2");
    }
    // Water stop: the plan's and the legend's, scaled by its box over 0.1 m.
    const auto stops = facts.of("INSERT", "PC-止水节");
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_NEAR(number(stops[0][3]), 2.0, 1e-4);
    EXPECT_NEAR(number(stops[0][4]), 1.0, 1e-4);
    EXPECT_NEAR(number(stops[0][1]), 2100, 1e-2);
    EXPECT_NEAR(number(stops[0][2]), -550, 1e-2);
    EXPECT_NEAR(number(stops[1][2]), 2400, 1e-6);  // the fourth legend row

    // LibreCAD prints the plan with ink on the page.
    if (fs::exists("/usr/bin/librecad") && fs::exists("/usr/bin/pdftoppm")) {
        const std::string pdf = (dir.path() / "plan.pdf").string();
        std::string log;
        ASSERT_EQ(testsupport::runProgram(
                      {"/usr/bin/env", "QT_QPA_PLATFORM=offscreen", "librecad", "dxf2pdf", "-a", "-o", pdf, file.string()},
                      &log),
                  0)
            << log;
        ASSERT_TRUE(fs::exists(pdf)) << log;
        const std::string image = (dir.path() / "plan").string();
        ASSERT_EQ(testsupport::runProgram({"/usr/bin/pdftoppm", "-r", "40", "-singlefile", "-gray", pdf, image}, &log), 0)
            << log;
        EXPECT_GT(testsupport::darkPixels(image + ".pgm"), 100u);
    }
}

}  // namespace
}  // namespace zel
