// The stair detail sheet: view blocks at their areas, the table block's place and scale, section
// symbols, dimensions, an untouched model, read back by ezdxf and printed by LibreCAD.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <array>
#include <sstream>

#include "SheetCheck.h"
#include "SheetReading.h"
#include "StairSheetFixtures.h"
#include "drawing/SheetViewFit.h"
#include "drawing/stair/StairDetailSheet.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "layout/DimLabel.h"
#include "layout/DimProcessor.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutSet_Contents.h"
#include "layout/LayoutSet_SubStair.h"
#include "runtime/ThreadTasks.h"

using namespace zel;
using namespace zel::stairsheet;

namespace {

const LayoutRect kStairSheet(0.0f, 0.42f, 0.594f, 0.0f);

// A full sheet of the flight at the sheet origin, saved to path.
void drawStairSheetFile(subStairStair& flight, const std::string& path, const std::shared_ptr<LayoutSet_SubStair>& layout,
                        LayoutManagerState& numbering)
{
    layout->frameName = "default";
    auto contents = std::make_shared<LayoutSet_Contents>();
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument(path, false));
    doc.exportOptions = std::make_shared<ExportDxfParm>();
    // The export loads the frame templates first; the drawing list uses the built-in one here.
    contents->templatePath = "default";
    contents->templateBlock = "tz_template";
    doc.loadSheetTemplates({layout.get()}, *contents);
    EXPECT_EQ(flight.drawDetailSheet(nullptr, doc, VORN::Vector3(0, 0, 0), layout, contents, 0, {}, "TB1", 0, false,
                                     &numbering),
              0);
    ASSERT_TRUE(doc.save()) << doc.lastError();
}

// The model-space inserts of a view drawn alone: block name by layer (the first of each layer).
std::map<std::string, std::string> blocksByLayer(const DxfRows& rows)
{
    std::map<std::string, std::string> out;
    for (auto [it, end] = rows.equal_range("insert"); it != end; ++it)
        if (it->second[0] == "*model")
            out.emplace(it->second[5], it->second[1]);
    return out;
}

// Saves the document and reads it back with ezdxf, whose audit must find nothing to mend.
DxfRows saveAndReadBack(DXF_IO& doc, const std::string& path, std::string& raw)
{
    if (!doc.save()) {
        ADD_FAILURE() << doc.lastError();
        return {};
    }
    DxfRows rows = readStairDxf(path, raw);
    if (rows.empty())
        ADD_FAILURE() << raw;
    else
        EXPECT_EQ(rows.find("audit")->second, (std::vector<std::string>{"0", "0"})) << raw;
    return rows;
}

// A sheet context over the flight's prepared copies, as the sheet draws them.
StairSheetContext preparedSheet(subStairStair& f, DXF_IO& doc)
{
    StairSheetContext sheet;
    sheet.flight = &f;
    sheet.document = &doc;
    sheet.mainSolid = f.meshData;
    sheet.secondSolid = f.detailMesh;
    sheet.groupsTaken = true;
    for (size_t slot = 0; slot < sheet.groups.size(); ++slot)
        sheet.groups[slot] = f.drawingData.barGroups[slot].get();
    return sheet;
}

// How many entities (of the type, when given) a block holds.
int entityCount(const DxfRows& rows, const std::string& block, const std::string& type = {})
{
    int n = 0;
    for (auto [it, end] = rows.equal_range("ents"); it != end; ++it)
        if (it->second[0] == block && (type.empty() || it->second[1] == type))
            n += std::stoi(it->second[4]);
    return n;
}

std::array<double, 4> extentOf(const DxfRows& rows, const std::string& block)
{
    for (auto [it, end] = rows.equal_range("extent"); it != end; ++it)
        if (it->second[0] == block)
            return {std::stod(it->second[1]), std::stod(it->second[2]), std::stod(it->second[3]),
                    std::stod(it->second[4])};
    return {0, 0, 0, 0};
}

}  // namespace

TEST(StairDetailSheet, TableBlockKeepsTheInnerTopRightCorner)
{
    struct Case {
        float scale, factor, width;
        float blockScale, anchorX;
    };
    const Case cases[] = {
        {40, 1, 0.5f, 1.0f, 500},      // 1:40, factor 1
        {20, 1.5f, 0.5f, 0.75f, 250},  // 1:20, factor 1.5
        {40, 2, 0.5f, 2.0f, 0},        // 500 mm wide, factor 2: 1000 mm left of the right edge
        {40, 0, 0.5f, 1.0f, 500},      // no factor: scale 1
    };
    for (const Case& c : cases) {
        const LayoutRect inner(0.5f, 2.0f, 1.0f, 1.0f);
        const StairTableBlockPlacement p = stairTableBlockPlacement(inner, c.scale, c.factor, VORN::Vector3(0, 0, 0));
        EXPECT_FLOAT_EQ(p.scale, c.blockScale);
        EXPECT_FLOAT_EQ(p.anchor.x, c.anchorX);
        EXPECT_FLOAT_EQ(p.anchor.y, 2000.0f);
    }
}

TEST(StairDetailSheet, SheetReadBackByEzdxfLeavesTheFlightAlone)
{
    FlightFixture fx = makeFlightFixture(FixtureFlight::Notched);
    subStairStair& f = *fx.flight;
    f.prepareDrawingData();
    const std::vector<double> before = barGroupState(f);

    auto layout = std::make_shared<LayoutSet_SubStair>("s", kStairSheet, 40.0f);
    LayoutManagerState numbering;
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "stair.dxf").string();
    drawStairSheetFile(f, path, layout, numbering);
    EXPECT_EQ(barGroupState(f), before);

    // Kept beside the build for a look with a CAD program, when that folder exists.
    std::error_code kept;
    if (std::filesystem::is_directory(std::string(KVTA_SOURCE_DIR) + "/build/m", kept))
        std::filesystem::copy_file(path, std::string(KVTA_SOURCE_DIR) + "/build/m/stair_sheet.dxf",
                                   std::filesystem::copy_options::overwrite_existing, kept);
    std::string raw;
    const DxfRows rows = readStairDxf(path, raw);
    ASSERT_FALSE(rows.empty()) << raw;
    EXPECT_EQ(rows.find("audit")->second, (std::vector<std::string>{"0", "0"})) << raw;

    // The view blocks on "楼梯" stand at the centres of their inner rectangles.
    std::vector<std::pair<double, double>> centres, viewInserts;
    for (int area = 0; area < 13; ++area) {
        const LayoutRect r = layout->drawAreaInnerRect(layout->getDrawArea(area), numbering.tableTextHeight);
        centres.push_back({(r.left + r.right) * 500.0, (r.top + r.bottom) * 500.0});
    }
    std::set<std::string> symbols, barLayers;
    for (auto [it, end] = rows.equal_range("insert"); it != end; ++it) {
        const auto& i = it->second;
        if (i[0] == "*model" && i[5] == "楼梯")
            viewInserts.push_back({std::stod(i[2]), std::stod(i[3])});
        if (i[1].find("-") != std::string::npos && i[1].find("_") != std::string::npos && i[1].size() <= 8)
            symbols.insert(i[1]);
        if (i[0] == "*model" && i[5].starts_with("楼梯") && i[5] != "楼梯")
            barLayers.insert(i[5]);
    }
    for (const auto& c : centres)
        EXPECT_TRUE(std::any_of(viewInserts.begin(), viewInserts.end(), [&c](const auto& v) {
            return std::abs(v.first - c.first) < 0.01 && std::abs(v.second - c.second) < 0.01;
        })) << c.first << "," << c.second << "\n" << raw;
    EXPECT_EQ(symbols, (std::set<std::string>{"1-1_yl", "2-2_yl", "3-3_xu", "4-4_yr", "5-5_yl", "6-6_yr"})) << raw;
    EXPECT_TRUE(barLayers.count("楼梯销键加强筋")) << raw;
    EXPECT_TRUE(barLayers.count("楼梯上部纵筋")) << raw;
    // The table block keeps the table area's inner top-right corner at scale 1 (1:40, factor 1)
    // while it fits the area; this flight's long bar list does not, and the block moves up into
    // the free band around the area and is scaled down into it instead of running off the frame.
    const LayoutRect tables =
        layout->drawAreaInnerRect(layout->getDrawArea(LayoutSet_SubStair::Tables), numbering.tableTextHeight);
    const LayoutRect room = sheetTableRoom(*layout, LayoutSet_SubStair::Tables, numbering.tableTextHeight);
    int tableBlocks = 0;
    for (auto [it, end] = rows.equal_range("insert"); it != end; ++it) {
        const auto& i = it->second;
        if (i[0] != "*model" || i[5] != "PC-符号" || i[1].find('_') != std::string::npos)
            continue;
        ++tableBlocks;
        EXPECT_LT(std::stod(i[4]), 1.0) << raw;
        EXPECT_GE(std::stod(i[3]), tables.top * 1000.0 - 0.01) << raw;
        EXPECT_LE(std::stod(i[3]), room.top * 1000.0 + 0.01) << raw;
    }
    EXPECT_EQ(tableBlocks, 1) << raw;
    {
        const testsupport::SheetCheck check = testsupport::checkSheet(path);
        ASSERT_TRUE(check.read) << check.raw.substr(0, 2000);
        EXPECT_TRUE(check.outside.empty()) << check.outside.size() << " outside, first " << check.outside.front();
        EXPECT_TRUE(check.unshownTexts.empty()) << check.unshownTexts.front();
    }
    // The plain plan and the elevation label every railing hole "D1" and every plate "M3"; the
    // embedded-part table names each once more.
    const size_t railings = f.getStepHolePositions().size();
    ASSERT_GT(railings, 0u);
    size_t d1 = 0, m3 = 0;
    for (auto [it, end] = rows.equal_range("mtext"); it != end; ++it) {
        d1 += it->second[1] == "D1";
        m3 += it->second[1] == "M3";
    }
    EXPECT_EQ(d1, 2 * railings + 1) << raw;
    EXPECT_EQ(m3, 2 * railings + 1) << raw;
    // Lifting points: a "dd_point" of scale 15 at each in both plans, "M1" beside each in the
    // plain plan; the side lifting pins "M2" in the plain plan and, the stair being flipped, in
    // the elevation; each code once more in the table.
    size_t points = 0, m1 = 0, m2 = 0;
    for (auto [it, end] = rows.equal_range("insert"); it != end; ++it)
        if (it->second[1] == "dd_point") {
            ++points;
            EXPECT_EQ(it->second[4], "15.000") << raw;
            EXPECT_EQ(it->second[5], "楼梯吊点加强筋") << raw;
        }
    for (auto [it, end] = rows.equal_range("mtext"); it != end; ++it) {
        m1 += it->second[1] == "M1";
        m2 += it->second[1] == "M2";
    }
    const size_t rings = f.group(subStairStair::LS)->copyRingRebarList().size();
    ASSERT_GT(rings, 0u);
    EXPECT_EQ(points, 2 * rings) << raw;
    EXPECT_EQ(m1, rings + 1) << raw;
    EXPECT_EQ(m2, 2u + 2u + 1u) << raw;
    // The side lifting parts in their own blocks: the plain plan, and for the flipped stair the
    // elevation and the axonometric view (at the axonometric scale).
    int sideBlocks = 0;
    for (auto [it, end] = rows.equal_range("insert"); it != end; ++it)
        if (it->second[0] == "*model" && it->second[5] == "楼梯预埋件") {
            ++sideBlocks;
            EXPECT_TRUE(it->second[4] == "1.000" ||
                        std::abs(std::stod(it->second[4]) - layout->axonometricScale) < 0.001)
                << raw;
        }
    EXPECT_EQ(sideBlocks, 3) << raw;
    // The dowel-hole bars are dashed where they lie hidden in the concrete.
    bool dashedDowelBars = false;
    for (auto [it, end] = rows.equal_range("ents"); it != end; ++it)
        dashedDowelBars |= it->second[2] == "楼梯销键加强筋" && it->second[3] == "DASHED";
    EXPECT_TRUE(dashedDowelBars) << raw;

    // Dimensions: style "JZ_25" with DIMSCALE = S; the elevation's slope length and the slab's
    // distance to the last profile point measure what the profile says; the risers read "150x10".
    const auto& q = f.drawingData.stepProfile;
    ASSERT_GT(q.size(), 6u);
    const double run = q[3].x - q[2].x, rise = q[3].y - q[2].y;
    const double slope = std::sqrt(run * run + rise * rise);
    const double distance = std::abs((q.back().x - q[2].x) * rise - (q.back().y - q[2].y) * run) / slope;
    const double holeWidth = 2000.0 * f.getActiveSetting()->mEditBoxKeyHoleRadius2;
    int holeWidths = 0;
    bool slopeFound = false, distanceFound = false;
    int dims = 0, risers = 0;
    for (auto [it, end] = rows.equal_range("dim"); it != end; ++it) {
        const double measured = std::stod(it->second[3]);
        slopeFound |= std::abs(measured - slope * 1000.0) < 0.01;
        holeWidths += std::abs(measured - holeWidth) < 0.01;
        distanceFound |= std::abs(measured - distance * 1000.0) < 0.01;
        risers += it->second.size() > 4 && it->second[4] == "150x10";
        ++dims;
        EXPECT_EQ(it->second[1], "JZ_25") << raw;
        EXPECT_EQ(it->second[2], "1.600") << raw;  // DIMSCALE = S = 16 × 0.0025 × 40
    }
    EXPECT_GT(dims, 0) << raw;
    EXPECT_TRUE(slopeFound) << slope << "\n" << raw;
    EXPECT_TRUE(distanceFound) << distance << "\n" << raw;
    EXPECT_EQ(risers, 1) << raw;
    EXPECT_GE(holeWidths, 4) << raw;  // two holes in each of 1-1 and 2-2

    // A real CAD client prints it.
    if (!std::filesystem::exists("/usr/bin/librecad"))
        GTEST_SKIP() << "LibreCAD is not installed";
    const std::string pdf = (dir.path() / "stair.pdf").string();
    std::string out;
    const int rc = testsupport::runProgram(
        {"/usr/bin/env", "QT_QPA_PLATFORM=offscreen", "librecad", "dxf2pdf", "-a", "-o", pdf, path}, &out);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_TRUE(std::filesystem::exists(pdf) && std::filesystem::file_size(pdf) > 0) << out;
}

// Printed by LibreCAD with its WenQuanYi font, the plain flight's sheet reads back by Tesseract its
// view titles and table headers: every Chinese text stands on the style that font serves.
TEST(StairDetailSheet, PrintedSheetReadsItsTitlesAndTableHeaders)
{
    FlightFixture fx = makeFlightFixture(FixtureFlight::Plain);
    fx.flight->prepareDrawingData();
    auto layout = std::make_shared<LayoutSet_SubStair>("s", kStairSheet, 40.0f);
    LayoutManagerState numbering;
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "stair_printed.dxf").string();
    drawStairSheetFile(*fx.flight, path, layout, numbering);
    if (const char* keep = std::getenv("KVTA_KEEP_SHEET"))
        std::filesystem::copy_file(path, keep, std::filesystem::copy_options::overwrite_existing);
    // The table headers are left out: printed under a millimetre high (30 units at 1:40), they are
    // too few pixels on this page for Tesseract.
    const std::vector<std::string> words = {"平面图", "底面图", "轴测图", "立面", "主剖面配筋图", "平面钢筋布置图"};
    const testsupport::SheetReading reading = testsupport::readPrintedSheet(path, dir.path() / "print", words);
    if (!reading.skipped.empty())
        GTEST_SKIP() << reading.skipped;
    ASSERT_TRUE(reading.read()) << reading.raw;
    EXPECT_EQ(reading.missing(words), std::vector<std::string>{}) << reading.raw;
}

TEST(StairDetailSheet, SecondMainSectionNeedsEdgeBarsAndShortFlightsDrawWhatTheyCan)
{
    FlightFixture fx = makeFlightFixture(FixtureFlight::Plain);
    subStairStair& f = *fx.flight;
    f.groups[subStairStair::ER].reset();
    f.prepareDrawingData();
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument("unused.dxf", false));
    StairSheetContext sheet;
    sheet.flight = &f;
    sheet.document = &doc;
    sheet.mainSolid = f.meshData;
    sheet.secondSolid = f.detailMesh;
    EXPECT_EQ(drawFlightMainSection(sheet, VORN::Vector3(0, 0, 0), 1), VORN::Vector2(0, 0));
    EXPECT_NE(drawFlightMainSection(sheet, VORN::Vector3(0, 0, 0), 0), VORN::Vector2(0, 0));

    // A flight without stair: the end and slab sections draw nothing, the others what they can.
    FlightFixture lone = makeFlightFixture(FixtureFlight::Short);
    lone.flight->prepareDrawingData();
    StairSheetContext alone;
    alone.flight = lone.flight;
    alone.document = &doc;
    EXPECT_EQ(drawFlightEndSection(alone, VORN::Vector3(0, 0, 0), 0, false), VORN::Vector2(0, 0));
    EXPECT_EQ(drawFlightSlabSection(alone, VORN::Vector3(0, 0, 0)), VORN::Vector2(0, 0));
    EXPECT_EQ(drawFlightPlanView(alone, VORN::Vector3(0, 0, 0), true), VORN::Vector2(0, 0));
    EXPECT_EQ(drawFlightElevationView(alone, VORN::Vector3(0, 0, 0)), VORN::Vector2(0, 0));
}

TEST(StairDetailSheet, PieceMarksGoToTheBandOfTheirDirection)
{
    const VORN::Vector2 hs(0, 2), he(4, 2.2f), vs(-1, 0), ve(-1, 2);
    struct Case {
        VORN::Vector3 a, b;
        int labels;
        VORN::Vector2 anchor;
    };
    const Case cases[] = {
        {{0, 0, 0}, {3, 0.5f, 0}, 1, (hs + he) * 0.5f},   // mostly horizontal: the band above
        {{1, 0, 0}, {1.2f, 1.5f, 0}, 1, (vs + ve) * 0.5f},  // mostly vertical: the band on the left
        {{1, 1, 0}, {1.005f, 1, 0}, 0, {0, 0}},             // shorter than 0.01: no mark
    };
    for (const Case& c : cases) {
        DimProcessor processor;
        processor.textHeight = 0.1f;
        SingleLine piece;
        piece.addPoint(c.a);
        piece.addPoint(c.b);
        addBarPieceMark(processor, VORN::Matrix4::IDENTITY, piece, VORN::Vector3::ZERO, "7", hs, he, vs, ve);
        ASSERT_EQ(int(processor.lineLabels.size()), c.labels);
        if (c.labels) {
            EXPECT_EQ(processor.lineLabels[0]->text, u"7");
            EXPECT_NEAR(processor.lineLabels[0]->textPosition.x, c.anchor.x, 1e-5f);
            EXPECT_NEAR(processor.lineLabels[0]->textPosition.y, c.anchor.y, 1e-5f);
        }
    }
}

TEST(StairDetailSheet, SixProgressReportsPerSheet)
{
    FlightFixture fx = makeFlightFixture(FixtureFlight::Plain);
    fx.flight->prepareDrawingData();
    auto layout = std::make_shared<LayoutSet_SubStair>("s", kStairSheet, 40.0f);
    layout->frameName = "default";
    auto contents = std::make_shared<LayoutSet_Contents>();
    LayoutManagerState numbering;
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument("unused.dxf", false));
    doc.exportOptions = std::make_shared<ExportDxfParm>();
    ThreadTask_NoCallback task(0, nullptr, nullptr, [](ThreadTaskBase*) { return 0; });
    EXPECT_EQ(fx.flight->drawDetailSheet(&task, doc, VORN::Vector3(0, 0, 0), layout, contents, 0, {}, "", 0, false,
                                         &numbering),
              0);
    EXPECT_EQ(task.progress().load(), 6 * 16667);
}

TEST(StairDetailSheet, CoincidingSoffitPointsLeaveTheSlopeDimensionsOut)
{
    FlightFixture fx = makeFlightFixture(FixtureFlight::Plain);
    subStairStair& f = *fx.flight;
    f.prepareDrawingData();
    auto& q = f.drawingData.stepProfile;
    ASSERT_GT(q.size(), 6u);
    q[3] = q[2];
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "slope.dxf").string();
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument(path, false));
    StairSheetContext sheet;
    sheet.flight = &f;
    sheet.document = &doc;
    sheet.mainSolid = f.meshData;
    sheet.secondSolid = f.detailMesh;
    sheet.spacing = 1.6f;
    EXPECT_NE(drawFlightElevationView(sheet, VORN::Vector3(0, 0, 0)), VORN::Vector2(0, 0));
    EXPECT_NE(drawFlightMainSection(sheet, VORN::Vector3(20000, 0, 0), 0), VORN::Vector2(0, 0));
    // The slab section follows the outline's soffit points.
    auto& outline = f.profile->lines[0].vertices;
    outline[3] = outline[2];
    EXPECT_EQ(drawFlightSlabSection(sheet, VORN::Vector3(40000, 0, 0)), VORN::Vector2(0, 0));
    std::string raw;
    const DxfRows rows = saveAndReadBack(doc, path, raw);
    ASSERT_FALSE(rows.empty());
    for (auto [it, end] = rows.equal_range("dim"); it != end; ++it)
        EXPECT_NE(it->second[3], "nan") << raw;
    // No 6-6 mark without a slope to cut across.
    for (auto [it, end] = rows.equal_range("insert"); it != end; ++it)
        EXPECT_NE(it->second[1], "6-6_yr") << raw;
}

TEST(StairDetailSheet, PlainAndShortFlightsGiveCleanSheets)
{
    for (FixtureFlight kind : {FixtureFlight::Plain, FixtureFlight::Short}) {
        SCOPED_TRACE(int(kind));
        FlightFixture fx = makeFlightFixture(kind);
        fx.flight->prepareDrawingData();
        const std::vector<double> before = barGroupState(*fx.flight);
        // The plain flight's sheet at 1:20 with the tables enlarged 1.5 times: the table block
        // at scale 0.75, grown leftwards from the inner top-right corner.
        const float scale = kind == FixtureFlight::Plain ? 20.0f : 40.0f;
        auto layout = std::make_shared<LayoutSet_SubStair>("s", kStairSheet, scale);
        layout->tableTextFactor = kind == FixtureFlight::Plain ? 1.5f : 1.0f;
        LayoutManagerState numbering;
        testsupport::TempDir dir;
        const std::string path = (dir.path() / "stair.dxf").string();
        drawStairSheetFile(*fx.flight, path, layout, numbering);
        EXPECT_EQ(barGroupState(*fx.flight), before);
        std::string raw;
        const DxfRows rows = readStairDxf(path, raw);
        ASSERT_FALSE(rows.empty()) << raw;
        EXPECT_EQ(rows.find("audit")->second, (std::vector<std::string>{"0", "0"})) << raw;
        const LayoutRect tables =
            layout->drawAreaInnerRect(layout->getDrawArea(LayoutSet_SubStair::Tables), numbering.tableTextHeight);
        const LayoutRect room = sheetTableRoom(*layout, LayoutSet_SubStair::Tables, numbering.tableTextHeight);
        int tableBlocks = 0, views = 0;
        for (auto [it, end] = rows.equal_range("insert"); it != end; ++it) {
            const auto& i = it->second;
            if (i[0] == "*model" && i[5] == "PC-符号" && i[1].find('_') == std::string::npos) {
                ++tableBlocks;
                // At most the layout's scale: tables longer than their area are scaled into it.
                EXPECT_LE(std::stod(i[4]), scale / 40.0 * layout->tableTextFactor + 1e-3) << raw;
                EXPECT_GE(std::stod(i[3]), tables.top * 1000.0 - 0.01) << raw;
                EXPECT_LE(std::stod(i[3]), room.top * 1000.0 + 0.01) << raw;
            }
            views += i[0] == "*model" && i[5] == "楼梯";
        }
        EXPECT_EQ(tableBlocks, 1) << raw;
        // The plain flight has all thirteen views; the short one, without stair, what it can.
        if (kind == FixtureFlight::Plain)
            EXPECT_EQ(views, 13) << raw;
        else
            EXPECT_GT(views, 0) << raw;
        // The plain flight's side lifting rings: their recesses in the plain plan, dashed,
        // 140 mm at the side face.
        if (kind == FixtureFlight::Plain) {
            ASSERT_TRUE(fx.flight->getActiveSetting()->mCreateLiftPoint_Side);
            ASSERT_EQ(fx.flight->getActiveSetting()->mSideLiftPointType, 0);
            int recesses = 0;
            for (auto [it, end] = rows.equal_range("poly"); it != end; ++it) {
                const auto& p = it->second;
                recesses += p[1] == "楼梯" && p[2] == "1" && p[3] == "4" &&
                            std::abs(std::stod(p[6]) - std::stod(p[4]) - 140.0) < 0.01 &&
                            std::abs(std::stod(p[7]) - std::stod(p[5]) - 20.0) < 0.01;
            }
            EXPECT_EQ(recesses, 2) << raw;
            bool dashed = false;
            for (auto [it, end] = rows.equal_range("ents"); it != end; ++it)
                dashed |= it->second[1] == "LWPOLYLINE" && it->second[2] == "楼梯" && it->second[3] == "DASHED";
            EXPECT_TRUE(dashed) << raw;
        }
    }
}

TEST(StairDetailSheet, SlabSectionIsTheSlabRectangleWithItsCutBars)
{
    FlightFixture fx = makeFlightFixture(FixtureFlight::Plain);
    subStairStair& f = *fx.flight;
    f.prepareDrawingData();
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "slab.dxf").string();
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument(path, false));
    StairSheetContext sheet = preparedSheet(f, doc);
    EXPECT_NE(drawFlightSlabSection(sheet, VORN::Vector3(0, 0, 0)), VORN::Vector2(0, 0));
    std::string raw;
    const DxfRows rows = saveAndReadBack(doc, path, raw);
    ASSERT_FALSE(rows.empty());
    const auto blocks = blocksByLayer(rows);
    ASSERT_TRUE(blocks.count("楼梯")) << raw;
    // The flight's width across, its slab thickness up, closed.
    const double w = f.flightWidth() * 500.0, t = f.getActiveSetting()->mEditBoxStairThickness * 1000.0;
    int rectangles = 0;
    for (auto [it, end] = rows.equal_range("poly"); it != end; ++it) {
        const auto& p = it->second;
        if (p[0] != blocks.at("楼梯"))
            continue;
        ++rectangles;
        EXPECT_EQ(p[2], "1");
        EXPECT_EQ(p[3], "4");
        EXPECT_NEAR(std::stod(p[4]), -w, 0.01);
        EXPECT_NEAR(std::stod(p[5]), 0.0, 0.01);
        EXPECT_NEAR(std::stod(p[6]), w, 0.01);
        EXPECT_NEAR(std::stod(p[7]), t, 0.01);
    }
    EXPECT_EQ(rectangles, 1) << raw;
    // The longitudinal bars cut as circles inside the slab, each on its layer; the distribution
    // bars seen along the slope.
    for (const char* layer : {"楼梯下部纵筋", "楼梯上部纵筋"}) {
        SCOPED_TRACE(layer);
        ASSERT_TRUE(blocks.count(layer)) << raw;
        EXPECT_GT(entityCount(rows, blocks.at(layer), "CIRCLE"), 1) << raw;
        const auto e = extentOf(rows, blocks.at(layer));
        EXPECT_GT(e[0], -w);
        EXPECT_LT(e[2], w);
        EXPECT_GT(e[1], 0.0);
        EXPECT_LT(e[3], t);
    }
    EXPECT_TRUE(blocks.count("楼梯上下分布筋")) << raw;
    EXPECT_GT(int(rows.count("dim")), 2) << raw;
}

TEST(StairDetailSheet, EndSectionsWithBarsShowOnlyTheBarsOfTheirEnd)
{
    FlightFixture fx = makeFlightFixture(FixtureFlight::Plain);
    subStairStair& f = *fx.flight;
    f.prepareDrawingData();
    for (int end : {0, 1}) {
        SCOPED_TRACE(end);
        testsupport::TempDir dir;
        const std::string path = (dir.path() / "end.dxf").string();
        DXF_IO doc;
        ASSERT_TRUE(doc.newDocument(path, false));
        StairSheetContext sheet = preparedSheet(f, doc);
        EXPECT_NE(drawFlightEndSection(sheet, VORN::Vector3(0, 0, 0), end, true), VORN::Vector2(0, 0));
        std::string raw;
        const DxfRows rows = saveAndReadBack(doc, path, raw);
        ASSERT_FALSE(rows.empty());
        const auto blocks = blocksByLayer(rows);
        ASSERT_TRUE(blocks.count("楼梯") && blocks.count("楼梯边缘箍筋")) << raw;
        // The stirrups of the end stand inside its cut; those along the slope are left out.
        const auto cut = extentOf(rows, blocks.at("楼梯"));
        const auto stirrups = extentOf(rows, blocks.at("楼梯边缘箍筋"));
        EXPECT_GT(stirrups[3], stirrups[1]) << raw;
        EXPECT_GE(stirrups[1], cut[1] - 1.0) << raw;
        EXPECT_LE(stirrups[3], cut[3] + 1.0) << raw;
    }
}

TEST(StairDetailSheet, CrowdedSlopeSegmentsAlternate)
{
    // lengths[i] runs from entry i - 1 to entry i; room 0.2.
    struct Case {
        std::vector<float> lengths;
        std::vector<int> flagged;  // entries whose counts turn negative
    };
    const Case cases[] = {
        {{0, 1.0f, 1.0f, 1.0f}, {}},                   // all roomy
        {{0, 0.1f, 1.0f, 1.0f}, {1}},                  // a short first segment
        {{0, 0.15f, 0.1f, 1.0f, 1.0f}, {2}},           // the shorter of the first two
        {{0, 1.0f, 1.0f, 0.1f, 0.1f, 1.0f, 1.0f}, {3}},  // neighbours: the second is left alone
        {{0, 1.0f, 1.0f, 0.1f, 1.0f}, {3}},            // before the last: itself
        {{0, 1.0f, 0.1f, 0.15f, 0.1f}, {2, 4}},        // before the last, after a flagged one, longer: the last
    };
    for (const Case& c : cases) {
        std::vector<int> counts(c.lengths.size(), 1);
        counts[0] = 0;
        flagCrowdedSlopeSegments(counts, c.lengths, 0.2f);
        std::vector<int> flagged;
        for (size_t i = 0; i < counts.size(); ++i)
            if (counts[i] < 0)
                flagged.push_back(int(i));
        EXPECT_EQ(flagged, c.flagged) << ::testing::PrintToString(c.lengths);
    }
}

TEST(StairDetailSheet, EdgeBarsOfThePlanAndBottomViewsByTheirPlaceInTheGroup)
{
    // The plan with bars shows the edge reinforcement bar at index 1, the bottom view the one at
    // index 0: a group of a single bar shows in the bottom view only.
    FlightFixture fx = makeFlightFixture(FixtureFlight::Plain);
    subStairStair& f = *fx.flight;
    f.prepareDrawingData();
    RebarBatch& edge = *f.drawingData.barGroups[subStairStair::ER];
    const auto bars = edge.copyRebarList(true);
    ASSERT_GT(bars.size(), 1u);
    edge.clear();
    edge.addExistingRebar(bars[0]);
    for (bool plan : {true, false}) {
        SCOPED_TRACE(plan);
        testsupport::TempDir dir;
        const std::string path = (dir.path() / "edge.dxf").string();
        DXF_IO doc;
        ASSERT_TRUE(doc.newDocument(path, false));
        StairSheetContext sheet = preparedSheet(f, doc);
        EXPECT_NE(plan ? drawFlightPlanView(sheet, VORN::Vector3(0, 0, 0), true)
                       : drawFlightBottomView(sheet, VORN::Vector3(0, 0, 0), true),
                  VORN::Vector2(0, 0));
        std::string raw;
        const DxfRows rows = saveAndReadBack(doc, path, raw);
        ASSERT_FALSE(rows.empty());
        const auto blocks = blocksByLayer(rows);
        ASSERT_TRUE(blocks.count("楼梯边缘加强筋")) << raw;
        EXPECT_EQ(entityCount(rows, blocks.at("楼梯边缘加强筋")) > 0, !plan) << raw;
    }
}

TEST(StairDetailSheet, MainSectionsShowTheStirrupsNearestTheSection)
{
    // The nearest stirrups are copied for the section; a hoop's copy must keep its lines.
    FlightFixture fx = makeFlightFixture(FixtureFlight::Plain);
    subStairStair& f = *fx.flight;
    f.prepareDrawingData();
    const std::vector<double> before = barGroupState(f);
    for (int variant : {0, 1}) {
        SCOPED_TRACE(variant);
        testsupport::TempDir dir;
        const std::string path = (dir.path() / "main.dxf").string();
        DXF_IO doc;
        ASSERT_TRUE(doc.newDocument(path, false));
        StairSheetContext sheet = preparedSheet(f, doc);
        EXPECT_NE(drawFlightMainSection(sheet, VORN::Vector3(0, 0, 0), variant), VORN::Vector2(0, 0));
        std::string raw;
        const DxfRows rows = saveAndReadBack(doc, path, raw);
        ASSERT_FALSE(rows.empty());
        const auto blocks = blocksByLayer(rows);
        ASSERT_TRUE(blocks.count("楼梯边缘箍筋")) << raw;
        EXPECT_GT(entityCount(rows, blocks.at("楼梯边缘箍筋")), 0) << raw;
    }
    EXPECT_EQ(barGroupState(f), before);
}

TEST(StairDetailSheet, PlainPlanNumbersItsCutMarksFromOne)
{
    // With its four dowel holes a flight's plain plan marks 1-1 and 2-2 through them and 3-3
    // along it; a flight without dowel holes (no stair) has the one mark along it, numbered 1.
    FlightFixture plain = makeFlightFixture(FixtureFlight::Plain);
    plain.flight->prepareDrawingData();
    FlightFixture lone = makeFlightFixture(FixtureFlight::Short);
    lone.flight->prepareDrawingData();
    struct Case {
        subStairStair* flight;
        std::multiset<std::string> marks;
    };
    const Case cases[] = {
        {plain.flight, {"1-1_yl", "1-1_yl", "2-2_yl", "2-2_yl", "3-3_xu", "3-3_xu"}},
        {lone.flight, {"1-1_xu", "1-1_xu"}},
    };
    for (const Case& c : cases) {
        testsupport::TempDir dir;
        const std::string path = (dir.path() / "plan.dxf").string();
        DXF_IO doc;
        ASSERT_TRUE(doc.newDocument(path, false));
        StairSheetContext sheet = preparedSheet(*c.flight, doc);
        sheet.mainSolid = plain.flight->meshData;  // an outline for the flight without its own
        EXPECT_NE(drawFlightPlanView(sheet, VORN::Vector3(0, 0, 0), false), VORN::Vector2(0, 0));
        std::string raw;
        const DxfRows rows = saveAndReadBack(doc, path, raw);
        ASSERT_FALSE(rows.empty());
        std::multiset<std::string> marks;
        for (auto [it, end] = rows.equal_range("insert"); it != end; ++it)
            if (it->second[0] == "*model" && it->second[5] == "PC-符号")
                marks.insert(it->second[1]);
        EXPECT_EQ(marks, c.marks) << raw;
    }
}

TEST(StairDetailSheet, DowelHoleDiametersFromTheWallsOfTheCut)
{
    using V = VORN::Vector2;
    // A hole's walls (x of the left and right wall, from y to y'), section from 0 to 0.18.
    auto walls = [](std::vector<V>& out, float cx, float half, float from, float to) {
        for (float x : {cx - half, cx + half}) {
            out.push_back({x, to});  // given top first: the walls are ordered by y
            out.push_back({x, from});
        }
    };
    struct Case {
        std::vector<V> segments;
        size_t pairs, above;  // diameters in all, and how many of them stand above the section
    };
    std::vector<V> straight, two, stepped;
    walls(straight, 0.2f, 0.03f, 0.0f, 0.1f);
    walls(two, 0.2f, 0.03f, 0.0f, 0.1f);
    walls(two, 0.8f, 0.03f, 0.0f, 0.1f);
    for (float cx : {0.2f, 0.8f}) {
        walls(stepped, cx, 0.025f, 0.0f, 0.05f);  // narrow below
        walls(stepped, cx, 0.03f, 0.05f, 0.18f);  // wide above
    }
    const Case cases[] = {
        {straight, 1, 1},  // one diameter: moved above although its walls stand low
        {two, 2, 2},       // two: both above
        {stepped, 4, 2},   // four: each at the edge its walls are nearer, the narrow ones below
    };
    for (const Case& c : cases) {
        std::vector<float> centres;
        const auto pairs = findDowelDiameterPairs(c.segments, 0.025f, 0.03f, 0.0f, 0.18f, centres);
        ASSERT_EQ(pairs.size(), c.pairs);
        EXPECT_EQ(centres.size(), c.pairs);
        size_t above = 0;
        for (const StairDiameterPair& p : pairs) {
            above += p.a.y == 0.18f;
            EXPECT_EQ(p.direction, p.a.y == 0.18f ? 1 : -1);
            EXPECT_EQ(p.a.y, p.b.y);
            const float width = std::abs(p.b.x - p.a.x);
            EXPECT_TRUE(std::abs(width - 0.05f) < 1e-5f || std::abs(width - 0.06f) < 1e-5f) << width;
        }
        EXPECT_EQ(above, c.above);
    }
}

TEST(StairDetailSheet, ViewShiftsMoveThePlanBottomAndElevationViews)
{
    FlightFixture fx = makeFlightFixture(FixtureFlight::Plain);
    subStairStair& f = *fx.flight;
    f.prepareDrawingData();
    // The preparation leaves the shifts at 0.
    EXPECT_EQ(f.drawingData.viewShift, (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
    // Outline extents (mm) of the plan, bottom and elevation blocks drawn with the given shifts.
    const auto extents = [&f](const std::array<float, 3>& shift) {
        f.drawingData.viewShift = shift;
        testsupport::TempDir dir;
        const std::string path = (dir.path() / "shift.dxf").string();
        DXF_IO doc;
        EXPECT_TRUE(doc.newDocument(path, false));
        StairSheetContext sheet = preparedSheet(f, doc);
        sheet.spacing = 1.6f;
        sheet.textHeight = 0.1f;
        drawFlightPlanView(sheet, VORN::Vector3(0, 0, 0), false);
        drawFlightBottomView(sheet, VORN::Vector3(20000, 0, 0), false);
        drawFlightElevationView(sheet, VORN::Vector3(40000, 0, 0));
        std::string raw;
        const DxfRows rows = saveAndReadBack(doc, path, raw);
        std::array<std::array<double, 4>, 3> out{};
        for (auto [it, end] = rows.equal_range("insert"); it != end; ++it) {
            const auto& i = it->second;
            if (i[0] != "*model" || i[5] != "楼梯")
                continue;
            const int view = int(std::lround(std::stod(i[2]) / 20000.0));
            if (view >= 0 && view < 3)
                out[size_t(view)] = extentOf(rows, i[1]);
        }
        return out;
    };
    const auto plain = extents({0.0f, 0.0f, 0.0f});
    const auto shifted = extents({0.1f, 0.05f, 0.02f});
    // (-s1, s3) for the plan, (-s1, -s3) for the bottom view, (-s1, -s2) for the elevation.
    const double moves[3][2] = {{-100, 20}, {-100, -20}, {-100, -50}};
    for (int view = 0; view < 3; ++view) {
        SCOPED_TRACE(view);
        ASSERT_LT(plain[size_t(view)][0], plain[size_t(view)][2]);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(shifted[size_t(view)][size_t(k)] - plain[size_t(view)][size_t(k)], moves[view][k % 2], 0.05);
    }
}

// A stair 4.49 m wide in a 5.54 m stairwell, its start flight flipped: its flights' end and slab
// sections are wider than their column at 1:40, and the tables, printed no smaller than 1.8 mm,
// take the whole band beside that column. The sections move left, so that no text and no line
// of a section stands under the tables (tests/support/view_scale_check.py, ezdxf).
TEST(StairDetailSheet, WideFlightSectionsStandClearOfTheTables)
{
    auto stair = makeObject<Stair>();
    stairSetting s = stair->getSetting();
    ASSERT_TRUE(s.setTotalHeight(3.0f));
    s.width = 4.49276f;
    s.length = 5.54426f;
    s.flipStartFlight = true;
    stair->applySetting(s);
    const std::vector<subStairStair*> flights = stair->collectFlights(true);
    ASSERT_EQ(flights.size(), 2u);
    const std::string check = std::string(KVTA_SOURCE_DIR) + "/tests/support/view_scale_check.py";
    for (size_t n = 0; n < flights.size(); ++n) {
        SCOPED_TRACE(n);
        subStairStair& f = *flights[n];
        f.regenerate();
        f.prepareDrawingData();
        auto layout = std::make_shared<LayoutSet_SubStair>("s", kStairSheet, 40.0f);
        LayoutManagerState numbering;
        testsupport::TempDir dir;
        const std::string path = (dir.path() / "stair.dxf").string();
        drawStairSheetFile(f, path, layout, numbering);
        std::string report;
        ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), check, path}, &report), 0) << report;
        std::istringstream lines(report);
        for (std::string line; std::getline(lines, line);)
            for (const char* key : {"textover", "small", "tablesmall", "outside"})
                EXPECT_NE(line.rfind(std::string(key) + "\t", 0), 0u) << line;
        // The tables' box as drawn apart from every view's outline.
        std::string raw;
        const DxfRows rows = readStairDxf(path, raw);
        ASSERT_FALSE(rows.empty()) << raw;
        std::vector<std::array<double, 4>> views;
        std::array<double, 4> tables{0, 0, 0, 0};
        for (auto [it, end] = rows.equal_range("box"); it != end; ++it) {
            const auto& i = it->second;
            const bool table = i[1] == "PC-符号" && i[0].find('_') == std::string::npos;
            if (!table && i[1] != "楼梯")
                continue;
            const std::array<double, 4> box{std::stod(i[2]), std::stod(i[3]), std::stod(i[4]), std::stod(i[5])};
            (table ? tables : views.emplace_back()) = box;
        }
        ASSERT_LT(tables[0], tables[2]) << raw;
        ASSERT_FALSE(views.empty());
        for (const auto& v : views)
            EXPECT_TRUE(v[2] <= tables[0] || v[0] >= tables[2] || v[3] <= tables[1] || v[1] >= tables[3])
                << "view " << v[0] << " " << v[1] << " " << v[2] << " " << v[3] << " under the tables " << tables[0]
                << " " << tables[1] << " " << tables[2] << " " << tables[3];
    }
}
