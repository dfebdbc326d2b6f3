// The slab panel detail sheet end to end: the worked panel of each slab kind written as one sheet,
// read back by ezdxf (clean audit, inserts naming defined blocks, layers in the layer table, the
// view titles, the table block and its cells) and printed by LibreCAD; the switches, the text
// factor, missing areas, a panel without floor, the TC floor texts and an untouched model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "../../dxf/EzdxfDump.h"
#include "SheetCheck.h"
#include "SheetReading.h"
#include "TestSupport.h"
#include "WorkedPanel.h"
#include "drawing/slab/SlabSheetData.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "dxfrw/DRW_Entities.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutSet_Contents.h"
#include "layout/LayoutSet_SubPlate.h"
#include "layout/SheetElementLists.h"
#include "rebar/RebarBatch.h"
#include "recognition/StrReferenceGraph.h"
#include "slab/Plate.h"

namespace zel {
namespace {

using testsupport::darkPixels;
using slabtest::meshedWorkedPanel;
using slabtest::onFloor;
using slabtest::panelDigest;
using VORN::Vector2;
using VORN::Vector3;

constexpr const char* kPlanBlock = "FloorPlan-1";

// A floor whose reference drawing spans 12 x 8 m, so that the location plan has a box to fit.
void giveFloorExtent(FloorLayer& floor)
{
    floor.mainReferenceDrawing = std::make_shared<StrReferenceGraph>();
    auto marker = makeObject<Plate>();
    marker->localBounds = VORN::Aabb(Vector3(6, 0, 4), Vector3(6, 0.1f, 4));
    floor.mainReferenceDrawing->entityCategory(0).push_back(marker);
}

struct SheetOutput {
    test::EzdxfDump dump;
    std::string path;
};

struct SheetRequest {
    std::vector<BaseObject*> panels;
    bool definePlanBlock = true;
    std::array<SheetElementSwitch, 13> switches{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    float textFactor = 1.0f;
    size_t areaCount = LayoutSet_SubPlate::AreaCount;
    bool vertical = false;
    // The contents page as the export sets it up: the shipped template at the sheets' scale.
    bool shippedContents = false;
};

std::shared_ptr<LayoutSet_SubPlate> slabLayout(const SheetRequest& request)
{
    auto layout = std::make_shared<LayoutSet_SubPlate>("p", LayoutRect(0, 0.42f, 0.594f, 0), 25.0f);
    layout->frameName = "default_A2";  // the standard template; no template drawing to read
    layout->tableTextFactor = request.textFactor;
    if (request.vertical) {
        layout->vertical = true;
        layout->arrangeForOrientation();
    }
    layout->drawAreas.resize(std::min(layout->drawAreas.size(), request.areaCount));
    return layout;
}

SheetOutput drawSheet(const subPlate& panel, const testsupport::TempDir& dir, const SheetRequest& request,
                      const std::shared_ptr<LayoutSet_SubPlate>& layout)
{
    SheetOutput out;
    out.path = (dir.path() / "sheet.dxf").string();
    auto doc = std::make_shared<DXF_IO>();
    doc->exportOptions = std::make_shared<ExportDxfParm>();
    doc->exportOptions->exportComponentTable = true;
    EXPECT_TRUE(doc->newDocument(out.path, false));
    if (request.definePlanBlock) {
        doc->beginBlock(kPlanBlock, DRW_Coord(0, 0, 0), "0", false);
        doc->addLine(Vector3(0, 0, 0), Vector3(12000, 0, 0), "0", "BYLAYER", 256);
        doc->addLine(Vector3(12000, 0, 0), Vector3(12000, -8000, 0), "0", "BYLAYER", 256);
        doc->endBlock();
    }
    LayoutExportCopy copy;
    copy.switches.slab = request.switches;
    auto contents = std::make_shared<LayoutSet_Contents>();
    contents->templateBlock = "ContentsTemplate";
    if (request.shippedContents) {
        contents->templatePath = std::string(KVTA_SOURCE_DIR) + "/" + LayoutSet_Contents::kDefaultTemplatePath;
        contents->setScale(layout->scale);
    }
    doc->loadSheetTemplates({layout.get()}, *contents);  // as the export does before its sheets
    EXPECT_EQ(panel.drawDetailSheet(nullptr, doc, Vector3(0, 0, 0), layout, contents, 0, request.panels, kPlanBlock,
                                    0, false, 1, 1, &copy),
              0);
    EXPECT_EQ(doc->openBlockCount(), 0u);
    EXPECT_TRUE(doc->save()) << doc->lastError();
    out.dump = test::readWithEzdxf(out.path);
    return out;
}

std::vector<std::vector<std::string>> entities(const test::EzdxfDump& dump)
{
    std::vector<std::vector<std::string>> out;
    for (const auto& prefix : {std::string("model."), std::string("blockent.")})
        for (const auto& [key, f] : dump.withPrefix(prefix))
            out.push_back(f);
    return out;
}

std::set<std::string> textsOf(const test::EzdxfDump& dump)
{
    std::set<std::string> out;
    for (const auto& f : entities(dump))
        if (f[0] == "TEXT" || f[0] == "MTEXT")
            out.insert(f[5]);
    return out;
}

// Model-space inserts on a layer.
std::vector<std::vector<std::string>> modelInserts(const test::EzdxfDump& dump, const std::string& layer)
{
    std::vector<std::vector<std::string>> out;
    for (const auto& [key, f] : dump.withPrefix("model."))
        if (f[0] == "INSERT" && f[2] == layer)
            out.push_back(f);
    return out;
}

double coordinate(const std::string& point, int index)
{
    const size_t comma = point.find(',');
    return std::stod(index == 0 ? point.substr(0, comma) : point.substr(comma + 1));
}

TEST(SlabDetailSheet, WorkedPanelOfEachKindWrittenWholeAndReadBack)
{
    LayoutManager layouts;
    for (int32_t kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        auto panel = meshedWorkedPanel(kind);
        const auto floor = onFloor(panel, "YB1");
        giveFloorExtent(*floor);
        const std::string before = panelDigest(*panel);
        testsupport::TempDir dir;
        SheetRequest request;
        request.panels = {panel.get()};
        const auto layout = slabLayout(request);
        const SheetOutput out = drawSheet(*panel, dir, request, layout);
        const test::EzdxfDump& dump = out.dump;
        ASSERT_EQ(dump.first("audit.errors"), "0") << dump.raw.substr(0, 3000);
        EXPECT_EQ(dump.first("audit.fixes"), "0") << testing::PrintToString(dump.get("audit.fix"));
        EXPECT_EQ(panelDigest(*panel), before);

        for (const auto& f : entities(dump)) {
            EXPECT_FALSE(dump.get("layer." + f[2]).empty()) << f[0] << " on " << f[2];
            if (f[0] == "INSERT") {
                EXPECT_FALSE(dump.get("block." + f[5]).empty()) << f[5];
            }
        }
        const std::set<std::string> texts = textsOf(dump);
        for (const char* title : {kind == 2 ? "外形尺寸图" : "板模板图", "板配筋图", "1-1", "2-2", "轴测图", "水电预埋图"})
            EXPECT_TRUE(texts.count(title)) << title;
        for (const char* cell : {"底板参数表", "3000", "1200", "YB1", "86X86，高度100，接Φ4X20锁母", "方洞1"})
            EXPECT_TRUE(texts.count(cell)) << cell;
        EXPECT_EQ(texts.count("60+70"), kind == 2 ? 0u : 1u);  // a TC panel has no composite thickness

        // The tables: one block on "PC-符号" at the inner top-left corner of area 5, scaled 25 / 25.
        const auto tableInserts = modelInserts(dump, "PC-符号");
        ASSERT_FALSE(tableInserts.empty());
        const LayoutRect inner = layout->drawAreaInnerRect(layout->drawAreas[LayoutSet_SubPlate::Tables]);
        bool tableFound = false;
        for (const auto& f : tableInserts)
            if (std::fabs(coordinate(f[6], 0) - inner.left * 1000) < 0.5 &&
                std::fabs(coordinate(f[6], 1) - inner.top * 1000) < 0.5) {
                tableFound = true;
                EXPECT_NEAR(std::stod(f[7]), 1.0, 1e-9);
            }
        EXPECT_TRUE(tableFound);

        // The location plan: the floor's plan inside a block on "PC-方位指示".
        const auto location = modelInserts(dump, "PC-方位指示");
        ASSERT_EQ(location.size(), 1u);
        bool planInside = false;
        for (const auto& [key, f] : dump.withPrefix("blockent." + location[0][5] + "."))
            if (f[0] == "INSERT" && f[5] == kPlanBlock && f[2] == "PC-dim1")
                planInside = true;
        EXPECT_TRUE(planInside);

        // A PK3 panel shows its truss type.
        EXPECT_EQ(texts.count("桁架立面图"), kind == 1 ? 1u : 0u);
        EXPECT_EQ(texts.count("桁架剖面图"), kind == 1 ? 1u : 0u);

        // The TC panel names its storey and its count on the floor beside the tables.
        EXPECT_EQ(texts.count("所在楼层:第1层"), kind == 2 ? 1u : 0u);
        EXPECT_EQ(texts.count("构件数量:1"), kind == 2 ? 1u : 0u);

        if (kind != 0 || !std::filesystem::exists("/usr/bin/librecad"))
            continue;
        const std::string pdf = (dir.path() / "sheet.pdf").string();
        std::string log;
        ASSERT_EQ(testsupport::runProgram({"/usr/bin/env", "QT_QPA_PLATFORM=offscreen", "librecad", "dxf2pdf", "-a",
                                           "-o", pdf, out.path},
                                          &log),
                  0)
            << log;
        ASSERT_TRUE(std::filesystem::exists(pdf)) << log;
        if (std::filesystem::exists("/usr/bin/pdfinfo")) {
            ASSERT_EQ(testsupport::runProgram({"/usr/bin/pdfinfo", pdf}, &log), 0) << log;
            const size_t at = log.find("Pages:");
            ASSERT_NE(at, std::string::npos) << log;
            EXPECT_EQ(std::stoi(log.substr(at + 6)), 1) << log;
        }
        if (std::filesystem::exists("/usr/bin/pdftoppm")) {
            const std::string image = (dir.path() / "sheet").string();
            ASSERT_EQ(
                testsupport::runProgram({"/usr/bin/pdftoppm", "-r", "40", "-singlefile", "-gray", pdf, image}, &log),
                0)
                << log;
            EXPECT_GT(darkPixels(image + ".pgm"), 100u);
        }
    }
}

TEST(SlabDetailSheet, TwoIdenticalTcPanelsOnTheFloorCountTwo)
{
    LayoutManager layouts;
    auto panel = meshedWorkedPanel(2);
    const auto floor = onFloor(panel, "TB1");
    auto twin = meshedWorkedPanel(2);
    floor->addChild(pipeline::inRegion(twin));
    auto other = pipeline::rectangle(2.0f, 1.2f, *panel->ownSetting);  // another size: not counted
    floor->addChild(pipeline::inRegion(other));
    EXPECT_EQ(panel->identicalPanelsOnFloor(), 2);
    testsupport::TempDir dir;
    SheetRequest request;
    request.panels = {twin.get(), panel.get()};
    const SheetOutput out = drawSheet(*panel, dir, request, slabLayout(request));
    EXPECT_TRUE(textsOf(out.dump).count("构件数量:2")) << out.dump.raw.substr(0, 2000);
    // A panel without a floor counts itself.
    auto alone = meshedWorkedPanel(2);
    EXPECT_EQ(alone->identicalPanelsOnFloor(), 1);
}

TEST(SlabDetailSheet, EdgeCasesOfTheSheet)
{
    LayoutManager layouts;
    struct Case {
        const char* name;
        bool onFloor, planBlock, switchesOn;
        float textFactor;
        size_t areas;
        bool locationPlan;
        bool vertical = false;
    };
    const Case cases[] = {
        {"empty list, all on", true, true, true, 1.0f, 8, true},
        {"switches off", true, true, false, 1.0f, 8, false},
        {"no floor", false, true, true, 1.0f, 8, false},
        {"plan block missing", true, false, true, 1.0f, 8, false},
        {"text factor 2", true, true, true, 2.0f, 8, true},
        {"two areas only", true, true, true, 1.0f, 2, false},  // a zero area fits no plan
        {"vertical sheet", true, true, true, 1.0f, 8, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto panel = meshedWorkedPanel(0);
        std::shared_ptr<FloorLayer> floor;
        if (c.onFloor) {
            floor = onFloor(panel, "YB7");
            giveFloorExtent(*floor);
        }
        testsupport::TempDir dir;
        SheetRequest request;  // an empty panel list: the panel stands for itself
        request.definePlanBlock = c.planBlock;
        if (!c.switchesOn)
            request.switches.fill(0);
        request.textFactor = c.textFactor;
        request.areaCount = c.areas;
        request.vertical = c.vertical;
        const auto layout = slabLayout(request);
        const SheetOutput out = drawSheet(*panel, dir, request, layout);
        ASSERT_EQ(out.dump.first("audit.errors"), "0") << out.dump.raw.substr(0, 3000);
        EXPECT_EQ(modelInserts(out.dump, "PC-方位指示").size(), c.locationPlan ? 1u : 0u);
        const std::set<std::string> texts = textsOf(out.dump);
        // Views and tables are drawn whatever the switches.
        for (const char* title : {"板模板图", "板配筋图", "1-1", "2-2", "备注:"})
            EXPECT_TRUE(texts.count(title) || std::any_of(texts.begin(), texts.end(), [&](const std::string& t) {
                            return t.rfind(title, 0) == 0;
                        }))
                << title;
        EXPECT_EQ(texts.count("轴测图"), c.switchesOn ? 1u : 0u);
        EXPECT_EQ(texts.count("水电预埋图"), c.switchesOn ? 1u : 0u);
        if (c.onFloor && c.switchesOn) {
            EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                                    [](const std::string& t) { return t.find("YB7") != std::string::npos; }));
        }

        const auto tableInserts = modelInserts(out.dump, "PC-符号");
        const DrawAreaSet area = layout->getDrawArea(LayoutSet_SubPlate::Tables);
        const LayoutRect inner = layout->drawAreaInnerRect(area);
        const double expectX = (inner.right - (inner.right - inner.left) * c.textFactor) * 1000;
        bool found = false;
        for (const auto& f : tableInserts)
            if (std::fabs(coordinate(f[6], 0) - expectX) < 0.5 &&
                std::fabs(coordinate(f[6], 1) - inner.top * 1000) < 0.5) {
                found = true;
                EXPECT_NEAR(std::stod(f[7]), c.textFactor, 1e-6);
            }
        EXPECT_TRUE(found);
        if (c.areas < 8) {
            EXPECT_NEAR(expectX, 0.0, 1e-6);  // the missing area's view lands on the origin
            EXPECT_NEAR(inner.top, 0.0, 1e-6);
        }
    }
}

// Layers of the entities inside the block an insert names, nested blocks followed.
void collectBlockLayers(const test::EzdxfDump& dump, const std::string& block, std::set<std::string>& layers)
{
    for (const auto& [key, f] : dump.withPrefix("blockent." + block + ".")) {
        layers.insert(f[2]);
        if (f[0] == "INSERT")
            collectBlockLayers(dump, f[5], layers);
    }
}

TEST(SlabAxonometricView, ScaledThroughTheInsertTitleKeepsItsSize)
{
    LayoutManager layouts;
    struct Case {
        float axonometricScale;
        bool bars;
    };
    double titleHeights[3] = {0, 0, 0};
    int index = 0;
    for (const Case& c : {Case{0.5f, true}, Case{1.0f, true}, Case{0.5f, false}}) {
        SCOPED_TRACE(index);
        auto panel = c.bars ? meshedWorkedPanel(0) : pipeline::rectangle(3.0f, 1.2f);
        if (!c.bars) {
            panel->thickness = 0.06f;
            panel->baseOutline.lines.front().updateOrientation();
            panel->markRenderDataDirty();
            panel->rebuildMeshFromOutlines();
        }
        testsupport::TempDir dir;
        const std::string path = (dir.path() / "axonometric.dxf").string();
        DXF_IO doc;
        ASSERT_TRUE(doc.newDocument(path, false));
        SlabSheetData sheet;
        panel->drawAxonometricView(doc, false, 25.0f, c.axonometricScale, Vector3(1, 2, 0), sheet);
        EXPECT_EQ(doc.openBlockCount(), 0u);
        ASSERT_TRUE(doc.save()) << doc.lastError();
        const test::EzdxfDump dump = test::readWithEzdxf(path);
        ASSERT_EQ(dump.first("audit.errors"), "0") << dump.raw.substr(0, 2000);
        const auto inserts = modelInserts(dump, "PC-板");
        ASSERT_EQ(inserts.size(), 1u);
        EXPECT_NEAR(std::stod(inserts[0][7]), c.axonometricScale, 1e-6);
        EXPECT_NEAR(coordinate(inserts[0][6], 0), 1000, 1e-3);
        EXPECT_NEAR(coordinate(inserts[0][6], 1), 2000, 1e-3);
        std::set<std::string> layers;
        collectBlockLayers(dump, inserts[0][5], layers);
        EXPECT_TRUE(layers.count("PC-板"));
        EXPECT_EQ(layers.count("PC-X底筋"), c.bars ? 1u : 0u);
        EXPECT_EQ(layers.count("PC-桁架筋"), c.bars ? 1u : 0u);
        for (const auto& f : entities(dump)) {
            if ((f[0] == "MTEXT" || f[0] == "TEXT") && f[5] == "轴测图")
                titleHeights[index] = std::stod(f[7]);
        }
        EXPECT_GT(titleHeights[index], 0.0);
        ++index;
    }
    EXPECT_DOUBLE_EQ(titleHeights[0], titleHeights[1]);
}

TEST(SlabTrussViews, SampleTrussOfTwoPitchesInItsOwnGroup)
{
    LayoutManager layouts;
    auto panel = meshedWorkedPanel(1);
    panel->ownSetting->pipeTrussWaveLength = 0.2f;
    const std::string before = panelDigest(*panel);
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "trusses.dxf").string();
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument(path, false));
    panel->drawTrussViews(doc, Vector3(2, 1, 0), 25.0f);
    EXPECT_EQ(doc.openBlockCount(), 0u);
    ASSERT_TRUE(doc.save()) << doc.lastError();
    // The panel's truss group is as it was: no sample truss added, removed or not.
    EXPECT_EQ(panelDigest(*panel), before);
    EXPECT_EQ(panel->trusses->walkingRebars.size(), 2u);

    const test::EzdxfDump dump = test::readWithEzdxf(path);
    ASSERT_EQ(dump.first("audit.errors"), "0") << dump.raw.substr(0, 2000);
    const auto blocks = modelInserts(dump, "PC-桁架筋");
    ASSERT_EQ(blocks.size(), 2u);
    // The elevation 3 mm above the truss point, the section one pitch (200 mm) right and 30 x 25
    // mm higher.
    EXPECT_NEAR(coordinate(blocks[0][6], 0), 2000, 1e-3);
    EXPECT_NEAR(coordinate(blocks[0][6], 1), 1003, 1e-3);
    EXPECT_NEAR(coordinate(blocks[1][6], 0), 2200, 1e-3);
    EXPECT_NEAR(coordinate(blocks[1][6], 1), 1003 + 750, 1e-3);
    for (const auto& block : blocks)
        EXPECT_FALSE(dump.withPrefix("blockent." + block[5] + ".").empty());
    const std::set<std::string> texts = textsOf(dump);
    EXPECT_TRUE(texts.count("桁架立面图"));
    EXPECT_TRUE(texts.count("桁架剖面图"));
    // The elevation's dimensions (the web nodes one pitch apart) about the elevation, and the
    // section's own (its width below, the truss height on the left) about the section, 750 mm
    // higher: told apart by the height of their definition points.
    float pitch = 0, height = 0;
    const auto sample = panel->makeSampleTrussGroup(pitch, height);
    int elevationDims = 0, sectionDims = 0;
    std::vector<double> sectionSpansY;
    for (const auto& [key, f] : dump.withPrefix("model."))
        if (f[0] == "DIMENSION" && f[2] == "PC-dim1") {
            const bool section = coordinate(f[7], 1) >= 1003 + 450;
            (section ? sectionDims : elevationDims) += 1;
            if (section)
                sectionSpansY.push_back(std::fabs(coordinate(f[10], 1) - coordinate(f[9], 1)));
        }
    EXPECT_GT(elevationDims, 0);
    EXPECT_GT(sectionDims, 0) << dump.raw.substr(0, 3000);
    // The section's height dimension measures the truss height from the section's bottom.
    EXPECT_TRUE(std::any_of(sectionSpansY.begin(), sectionSpansY.end(),
                            [&](double dy) { return std::fabs(dy - 1000.0 * height) < 0.5; }))
        << height << " " << testing::PrintToString(sectionSpansY);

    EXPECT_FLOAT_EQ(pitch, 0.2f);
    EXPECT_GT(height, 0.0f);
    ASSERT_EQ(sample->walkingRebars.size(), 1u);
    ASSERT_EQ(sample->walkingRebars[0]->pathX.size(), 1u);
    EXPECT_FLOAT_EQ(sample->walkingRebars[0]->pathX[0].second, 0.4f);
    EXPECT_TRUE(sample->walkingRebars[0]->steelPipe);

    // The sample takes the panel's truss mode: layerings 0 and 3 as they are; 1 and 2 only for a
    // panel across its region's split axis, which this panel without a region is not.
    for (const auto& [layering, mode] : std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {3, 3}, {1, 0}, {2, 0}}) {
        panel->ownSetting->barLayering = layering;
        const auto group = panel->makeSampleTrussGroup(pitch, height);
        ASSERT_EQ(group->walkingRebars.size(), 1u);
        EXPECT_EQ(group->walkingRebars[0]->reservedValue, mode) << layering;
        EXPECT_EQ(panel->bottomLayerMode(), mode) << layering;
    }
}

TEST(SlabEmbeddedPartsView, PartsMarksNamesAndTheEmptyView)
{
    LayoutManager layouts;
    struct Case {
        const char* name;
        bool parts;
        int32_t holeMode;
    };
    for (const Case& c : {Case{"worked panel, centre marks", true, 1}, Case{"worked panel, extents", true, 0},
                          Case{"no parts", false, 1}}) {
        SCOPED_TRACE(c.name);
        auto panel = c.parts ? meshedWorkedPanel(0) : pipeline::rectangle(3.0f, 1.2f);
        if (c.parts) {
            // Cable boxes turned by 30 degrees both ways, long side 0.12 m, short side 0.06 m, no name.
            for (const auto& [a, centre] : {std::pair{std::numbers::pi_v<float> / 6, Vector3(0.8f, 0, 0.8f)},
                                            std::pair{-std::numbers::pi_v<float> / 6, Vector3(2.0f, 0, 0.6f)}}) {
                SingleLine turned;
                const Vector3 u(std::cos(a), 0, std::sin(a)), v(-std::sin(a), 0, std::cos(a));
                for (const Vector3& p : {centre - u * 0.06f - v * 0.03f, centre + u * 0.06f - v * 0.03f,
                                         centre + u * 0.06f + v * 0.03f, centre - u * 0.06f + v * 0.03f})
                    turned.addPoint(p, 0);
                turned.closed = true;
                turned.kind = 3;
                panel->baseOutline.lines.push_back(turned);
            }
            // A circular opening of 0.2 m: centre marks, its radius and its group's name.
            panel->baseOutline.lines.push_back(slabtest::circleLine(1.0f, 0.3f, 0.1f));
        } else {
            panel->thickness = 0.06f;
            panel->baseOutline.lines.front().updateOrientation();
            panel->markRenderDataDirty();
            panel->rebuildMeshFromOutlines();
        }
        testsupport::TempDir dir;
        const std::string path = (dir.path() / "parts.dxf").string();
        auto doc = std::make_shared<DXF_IO>();
        ASSERT_TRUE(doc->newDocument(path, false));
        const Vector2 size = panel->drawEmbeddedPartsView(doc, false, c.holeMode, 1, 25.0f, 0.5f, Vector3(3, 4, 0));
        EXPECT_GT(size.x, 0.0f);
        EXPECT_EQ(doc->openBlockCount(), 0u);
        ASSERT_TRUE(doc->save()) << doc->lastError();
        const test::EzdxfDump dump = test::readWithEzdxf(path);
        ASSERT_EQ(dump.first("audit.errors"), "0") << dump.raw.substr(0, 2000);
        EXPECT_EQ(dump.first("audit.fixes"), "0") << testing::PrintToString(dump.get("audit.fix"));
        const std::set<std::string> texts = textsOf(dump);
        EXPECT_TRUE(texts.count("水电预埋图"));
        EXPECT_EQ(texts.count("无水电预埋"), c.parts ? 0u : 1u);
        if (!c.parts)
            continue;
        for (const char* name : {"XH-A", "XH-B", "XH", "方洞1", "圆洞1"})
            EXPECT_TRUE(texts.count(name)) << name;
        // The cable-box marks: the turned ones at -30 and +30 degrees in the view (looking down, +Z of the
        // model runs down the sheet; the square symbol reads the same half a turn on), 10 x its
        // sides at the view's scale.
        std::vector<std::vector<std::string>> marks;
        for (const auto& f : entities(dump))
            if (f[0] == "INSERT" && f[2].rfind("PC-线盒", 0) == 0)
                marks.push_back(f);
        ASSERT_EQ(marks.size(), 5u);
        for (double angle : {-30.0, 30.0}) {
            bool turnedFound = false;
            for (const auto& f : marks)
                if (std::fabs(std::remainder(std::stod(f[9]) - angle, 180.0)) < 0.01) {
                    turnedFound = true;
                    EXPECT_NEAR(std::stod(f[7]), 10 * 0.12 * 0.5, 1e-4);
                    EXPECT_NEAR(std::stod(f[8]), 10 * 0.06 * 0.5, 1e-4);
                }
            EXPECT_TRUE(turnedFound) << angle;
        }
        size_t dimensions = 0, radial = 0;
        for (const auto& f : entities(dump)) {
            dimensions += f[0] == "DIMENSION";
            radial += f[0] == "DIMENSION" && (std::stoi(f[5]) & 7) == 4;
        }
        EXPECT_GT(dimensions, 0u);
        EXPECT_EQ(radial, 1u);  // the circular opening's radius
    }
    // Without mesh data nothing is drawn.
    auto bare = pipeline::rectangle(3.0f, 1.2f);
    bare->mesh.reset();
    auto doc = std::make_shared<DXF_IO>();
    testsupport::TempDir dir;
    ASSERT_TRUE(doc->newDocument((dir.path() / "none.dxf").string(), false));
    EXPECT_EQ(bare->drawEmbeddedPartsView(doc, false, 1, 1, 25.0f, 0.5f, Vector3::ZERO), Vector2(0, 0));
}

// The entities of a printed sheet, each inside the frame and inside the view area its centre lies
// in, or the half of the gap round it (the areas stand a fortieth of the sheet's height apart): a
// view too big for its area is drawn at a smaller scale or moved, so that no two views, their
// dimension rows and texts among them, reach into each other.
void expectEveryViewInsideItsArea(const std::string& path, const LayoutSet_SubPlate& layout)
{
    const testsupport::SheetCheck check = testsupport::checkSheet(path);
    ASSERT_TRUE(check.read) << check.raw.substr(0, 3000);
    EXPECT_EQ(check.frames.size(), 2u);  // the sheet's and the contents page's
    EXPECT_TRUE(check.outside.empty()) << check.outside.size() << " outside, first " << check.outside.front();
    EXPECT_TRUE(check.unshownTexts.empty()) << check.unshownTexts.front();
    EXPECT_FALSE(check.chineseTexts.empty());
    std::vector<testsupport::SheetBox> areas;
    const double half = 0.5 * 0.025 * double(layout.sheetRect.top - layout.sheetRect.bottom) * 1000.0;
    for (const DrawAreaSet& a : layout.drawAreas)
        areas.push_back({a.rect.left * 1000.0 - half, a.rect.bottom * 1000.0 - half, a.rect.right * 1000.0 + half,
                         a.rect.top * 1000.0 + half});
    int misplaced = 0;
    for (const auto& e : check.all) {
        const double cx = (e.box.minX + e.box.maxX) / 2, cy = (e.box.minY + e.box.maxY) / 2;
        for (size_t i = 0; i < areas.size(); ++i) {
            const auto& a = areas[i];
            if (cx < a.minX || cx > a.maxX || cy < a.minY || cy > a.maxY)
                continue;
            if (!e.box.inside(a, 1.0) && misplaced++ < 12)
                ADD_FAILURE() << e.type << " " << e.layer << " " << e.handle << " of area " << i << " reaches out: "
                              << e.box.minX << "," << e.box.minY << " - " << e.box.maxX << "," << e.box.maxY;
            break;
        }
    }
    EXPECT_EQ(misplaced, 0);
}

TEST(SlabDetailSheet, LongPanelKeepsEveryViewInsideItsAreaOfTheFrame)
{
    LayoutManager layouts;
    for (const auto& [kind, vertical] : {std::pair{0, false}, {1, false}, {2, false}, {0, true}, {2, true}}) {
        SCOPED_TRACE(testing::Message() << "kind " << kind << (vertical ? " vertical" : ""));
        auto panel = slabtest::meshedPlainPanel(4.75f, 1.7f, kind);
        const auto floor = onFloor(panel, "YB2");
        giveFloorExtent(*floor);
        testsupport::TempDir dir;
        SheetRequest request;
        request.panels = {panel.get()};
        request.vertical = vertical;
        request.shippedContents = true;
        const auto layout = slabLayout(request);
        const SheetOutput out = drawSheet(*panel, dir, request, layout);
        ASSERT_EQ(out.dump.first("audit.errors"), "0");
        expectEveryViewInsideItsArea(out.path, *layout);
        const std::set<std::string> texts = textsOf(out.dump);
        for (const char* title : {kind == 2 ? "外形尺寸图" : "板模板图", "板配筋图", "1-1", "2-2"})
            EXPECT_TRUE(texts.count(title)) << title;
    }
}

// Printed by LibreCAD with its WenQuanYi font, the sheet's view titles and table headers are
// read back by Tesseract: every Chinese text stands on the style that font serves. The font comes
// from a font folder of the test's, and from scripts/librecad-font --configure run once for the
// printing user's home: a user of the stock LibreCAD, printing with nothing but those settings.
TEST(SlabDetailSheet, PrintedSheetReadsItsTitlesAndTableHeaders)
{
    LayoutManager layouts;
    auto panel = slabtest::meshedPlainPanel(3.2f, 1.2f, 0);
    const auto floor = onFloor(panel, "YB2");
    giveFloorExtent(*floor);
    testsupport::TempDir dir;
    SheetRequest request;
    request.panels = {panel.get()};
    request.shippedContents = true;
    const SheetOutput out = drawSheet(*panel, dir, request, slabLayout(request));
    const std::vector<std::string> words = {"板模板图", "板配筋图", "水电预埋图", "构件数量统计表", "图纸目录"};
    for (const auto& [font, folder] : {std::pair{testsupport::SheetFont::TestFolder, "print"},
                                       std::pair{testsupport::SheetFont::LibreCadFontTool, "print-tool"}}) {
        SCOPED_TRACE(folder);
        const testsupport::SheetReading reading =
            testsupport::readPrintedSheet(out.path, dir.path() / folder, words, 8000, font);
        if (!reading.skipped.empty())
            GTEST_SKIP() << reading.skipped;
        ASSERT_TRUE(reading.read()) << reading.raw;
        EXPECT_EQ(reading.missing(words), std::vector<std::string>{}) << reading.raw;
    }
}

}  // namespace
}  // namespace zel
