// A whole column detail sheet through the sheet driver, saved as DXF and read back by ezdxf
// (column_sheet_readback.py): a clean audit, every entity on a declared layer, the captions, the
// key-slot dimensions, the table block's scale and the items at their areas; the file printed
// by LibreCAD where it is installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "../../column/bars/ColumnStackFixture.h"
#include "ScriptRows.h"
#include "SheetCheck.h"
#include "SheetReading.h"
#include "TestSupport.h"
#include "drawing/SheetViewFit.h"
#include "drawing/column/ColumnViewContext.h"
#include "catalogue/CableBoxProperty2.h"
#include "catalogue/PropertyLookups.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/dx_data.h"
#include "dxf/dx_ifaceBlock.h"
#include "dxfrw/DRW_Entities.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutSet_Column.h"
#include "layout/LayoutSet_Contents.h"
#include "layout/SheetElementLists.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "recognition/SearchResult.h"

namespace zel {
namespace {

using testing::ColumnStack;
using VORN::Vector3;

using Rows = std::multimap<std::string, std::vector<std::string>>;

Rows readWholeSheet(const std::string& path, std::string& raw)
{
    return testsupport::readScriptRows("tests/drawing/column/column_sheet_readback.py", path, raw);
}

// The layers of the column and wall drawings, the frame's and title block's, and the bar
// label texts'; nothing else.
const std::set<std::string> kSheetLayers{
    "PC-柱", "PC-纵筋", "PC-箍筋", "PC-拉筋", "PC-扭筋", "PC-构造筋", "PC-下部钢筋", "PC-吊点", "PC-吊环",
    "PC-通气孔", "PC-线盒", "PC-洞", "PC-背面预埋", "PC-轴线", "PC-dim1", "PC-符号", "PC-text", "PC-表格线",
    "PC-图名", "PC-图名下划线", "灌浆套筒", "键槽", "预埋件", "详细标注", "PC-附加钢筋", "PC-安装方向",
    "PC-方位指示", "PC-板", "0", "PC-图框", "PC-目录", "PC-textName", "PC-textNumber", "PC-textScale",
    "PC-标注文字"};

// A column of the stack with its bars, statistics and a floor extent of 40 x 20 m.
struct WorkedSheetColumn {
    ColumnStack stack;
    std::shared_ptr<Column2> column;
    LayoutManager manager;
    std::shared_ptr<LayoutSet_Column> layout;
    std::shared_ptr<LayoutSet_Contents> contents = std::make_shared<LayoutSet_Contents>();

    WorkedSheetColumn()
    {
        column = stack.column(0, 3, 4);
        column->setSixFlags(1);
        column->regenerate();
        column->groupedObjects = {column.get()};
        column->collectRebarStatistics();
        auto result = stack.search(0).createResult(2);
        result->recognisedOutline.push_back(Vector3(0, 0, 0));
        result->recognisedOutline.push_back(Vector3(40, 0, 20));
        layout = std::make_shared<LayoutSet_Column>("C", LayoutRect(0, 0.42f, 0.594f, 0), 30.0f);
        ColumnSheetElementSwitches = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    }

    // A new document with the sheet template and a stand-in floor plan block.
    std::shared_ptr<DXF_IO> document(const std::string& path, bool withPlan = true)
    {
        auto doc = std::make_shared<DXF_IO>();
        doc->newDocument(path, false);
        doc->exportOptions = std::make_shared<ExportDxfParm>();
        doc->loadSheetTemplates({layout.get()}, *contents);
        if (withPlan) {
            doc->beginBlock("FloorPlan1", DRW_Coord(0, 0, 0), "0", false);
            doc->addLine(Vector3(0, 0, 0), Vector3(40000, 20000, 0), "PC-dim1", "BYLAYER", 256);
            doc->endBlock();
        }
        return doc;
    }
};

TEST(ColumnSheetDxf, SheetReadBackByEzdxfAndPrintedByLibreCad)
{
    WorkedSheetColumn s;
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "column-sheet.dxf").string();
    auto doc = s.document(path);
    const Vector3 origin(2, 1, 0);
    EXPECT_EQ(s.column->drawDetailSheet(nullptr, doc, origin, s.layout, s.contents, 0, {s.column.get()}, "FloorPlan1",
                                        0, false),
              0);
    EXPECT_EQ(doc->openBlockCount(), 0u);
    EXPECT_FLOAT_EQ(s.column->drawingScale, 30.0f);
    EXPECT_FLOAT_EQ(s.column->drawingUnit, 0.075f);
    EXPECT_FLOAT_EQ(s.column->drawingTextSize, 1.2f);
    ASSERT_TRUE(doc->save()) << doc->lastError();

    std::string raw;
    const Rows rows = readWholeSheet(path, raw);
    ASSERT_FALSE(rows.empty()) << raw;
    EXPECT_EQ(rows.find("audit")->second, (std::vector<std::string>{"0", "0"})) << raw;
    EXPECT_EQ(rows.count("badlayer"), 0u) << raw;
    EXPECT_GT(rows.count("uses"), 10u);
    for (auto [it, end] = rows.equal_range("uses"); it != end; ++it)
        EXPECT_TRUE(kSheetLayers.count(it->second.at(0))) << it->second.at(0);

    std::map<std::string, int> captions;
    for (auto [it, end] = rows.equal_range("caption"); it != end; ++it)
        ++captions[it->second.at(0)];
    EXPECT_EQ(captions["柱下键槽"], 1) << raw;
    EXPECT_EQ(captions["柱上键槽"], 1) << raw;
    for (const char* caption : {"轴测图", "俯视图", "仰视图", "1-1剖面", "2-2剖面", "正立面(B下)", "背立面(B上)",
                                "左立面(H左)", "右立面(H右)", "3-3剖面", "4-4剖面", "箍筋详图", "箍筋详图(套筒)",
                                "柱详图"})
        EXPECT_EQ(captions[caption], 1) << caption << raw;

    // Eight key-slot dimensions, each the run u = tan(pi/8) x 50 mm of one sloped wall.
    int slopes = 0;
    for (auto [it, end] = rows.equal_range("dimension"); it != end; ++it)
        if (it->second.at(1) == "0") {
            ++slopes;
            EXPECT_EQ(it->second.at(2), "20.711");
        }
    EXPECT_EQ(slopes, 8) << raw;

    int depthNotes = 0;
    for (auto [it, end] = rows.equal_range("text"); it != end; ++it)
        depthNotes += it->second.at(1) == "内凹50mm" ? 1 : 0;
    EXPECT_EQ(depthNotes, 2);

    // Model-space inserts by layer: the table block at area 16's inner edge scaled 30 / 30 x 1,
    // the legend at area 15's top-left corner, the location plan inserting the floor's block.
    const ColumnSheetPlacement place{s.layout.get(), origin, kDefaultTableTextHeight};
    std::map<std::string, std::vector<std::vector<std::string>>> modelInserts;
    std::map<std::string, std::string> insertLayerOfBlock;
    for (auto [it, end] = rows.equal_range("insert"); it != end; ++it) {
        const auto& f = it->second;
        if (f[0] == "*model")
            modelInserts[f[6]].push_back(f);
        insertLayerOfBlock[f[1]] = f[0];
    }
    // The table block is the one symbol-layer insert at the area's corner; the section marks of
    // the views share the layer.
    const Vector3 tableCorner = place.topLeft(LayoutSet_Column::Tables);
    int tableBlocks = 0;
    for (const auto& f : modelInserts["PC-符号"])
        if (std::fabs(std::stod(f[2]) - tableCorner.x) < 0.01 && std::fabs(std::stod(f[3]) - tableCorner.y) < 0.01) {
            ++tableBlocks;
            EXPECT_EQ(f[4], "1.000");
            EXPECT_EQ(f[5], "1.000");
            EXPECT_EQ(insertLayerOfBlock.count(f[1]), 1u);
        }
    EXPECT_EQ(tableBlocks, 1) << raw;
    // The legend at area 15's corner (the face marks of the top view share its layer).
    const Vector3 legendCorner = place.topLeft(LayoutSet_Column::Legend);
    std::string legendBlock;
    for (const auto& f : modelInserts["详细标注"])
        if (std::fabs(std::stod(f[2]) - legendCorner.x) < 0.01 && std::fabs(std::stod(f[3]) - legendCorner.y) < 0.01)
            legendBlock = f[1];
    ASSERT_FALSE(legendBlock.empty()) << raw;
    ASSERT_EQ(modelInserts["PC-方位指示"].size(), 1u) << raw;
    EXPECT_EQ(insertLayerOfBlock.count("FloorPlan1"), 1u);

    // The legend's block hangs below its corner.
    int legendBoxes = 0;
    for (auto [it, end] = rows.equal_range("bbox"); it != end; ++it) {
        const auto& f = it->second;
        if (f[0] != legendBlock)
            continue;
        ++legendBoxes;
        EXPECT_LE(std::stod(f[4]), 0.01);
        EXPECT_LT(std::stod(f[2]), -600 * 1.2);
    }
    EXPECT_EQ(legendBoxes, 1);

    // Every body outline (top, bottom, sections, column detail, elevations) is centred inside the
    // area it belongs to.
    std::map<std::string, std::array<double, 4>> blockBoxes;
    for (auto [it, end] = rows.equal_range("bbox"); it != end; ++it) {
        const auto& f = it->second;
        blockBoxes[f[0]] = {std::stod(f[1]), std::stod(f[2]), std::stod(f[3]), std::stod(f[4])};
    }
    const int outlineAreas[] = {LayoutSet_Column::TopView,    LayoutSet_Column::BottomView, LayoutSet_Column::Section1,
                                LayoutSet_Column::Section2,   LayoutSet_Column::ColumnDetail,
                                LayoutSet_Column::FaceBLower, LayoutSet_Column::FaceBUpper, LayoutSet_Column::FaceHLeft,
                                LayoutSet_Column::FaceHRight, LayoutSet_Column::Section3,   LayoutSet_Column::Section4};
    std::set<int> areasWithOutline;
    for (const auto& f : modelInserts["PC-柱"]) {
        const auto box = blockBoxes.find(f[1]);
        if (box == blockBoxes.end())
            continue;
        const double cx = std::stod(f[2]) + (box->second[0] + box->second[2]) / 2;
        const double cy = std::stod(f[3]) + (box->second[1] + box->second[3]) / 2;
        for (int area : outlineAreas) {
            double l, t, r, b;
            place.innerBox(area, l, t, r, b);
            if (cx > (l + origin.x) * 1000 && cx < (r + origin.x) * 1000 && cy > (b + origin.y) * 1000 &&
                cy < (t + origin.y) * 1000)
                areasWithOutline.insert(area);
        }
    }
    EXPECT_EQ(areasWithOutline.size(), std::size(outlineAreas)) << raw;

    // Every block a view inserts at its anchor lies inside the view's area widened by the view's
    // dimension rows (three rows of the widest spacing, 4.2 text heights of 75 each).
    const double widen = 3 * 4.2 * 75;
    for (int area = LayoutSet_Column::FaceBLower; area <= LayoutSet_Column::AxonometricView; ++area) {
        const Vector3 a = place.centre(area);
        const LayoutRect& rect = s.layout->drawAreas[size_t(area)].rect;
        int blocks = 0;
        for (const auto& [layer, inserts] : modelInserts)
            for (const auto& f : inserts) {
                const auto box = blockBoxes.find(f[1]);
                const double x = std::stod(f[2]), y = std::stod(f[3]);
                if (box == blockBoxes.end() || std::fabs(x - a.x) > 0.5 || std::fabs(y - a.y) > 0.5)
                    continue;
                ++blocks;
                const double sx = std::stod(f[4]), sy = std::stod(f[5]);
                EXPECT_GE(x + box->second[0] * sx, (rect.left + origin.x) * 1000 - widen) << area << " " << layer;
                EXPECT_LE(x + box->second[2] * sx, (rect.right + origin.x) * 1000 + widen) << area << " " << layer;
                EXPECT_GE(y + box->second[1] * sy, (rect.bottom + origin.y) * 1000 - widen) << area << " " << layer;
                EXPECT_LE(y + box->second[3] * sy, (rect.top + origin.y) * 1000 + widen) << area << " " << layer;
            }
        EXPECT_GT(blocks, 0) << "no block at the anchor of area " << area;
    }

    // Dimensions of the model space by their measured points (x2, y2, x3, y3), angle and the
    // point their line passes through.
    struct Dim {
        double x2, y2, x3, y3, angle, lineX, lineY;
    };
    std::vector<Dim> dims;
    for (auto [it, end] = rows.equal_range("dimension"); it != end; ++it) {
        const auto& f = it->second;
        if (f[0] == "*model" && f[1] == "PC-dim1")
            dims.push_back({std::stod(f[3]), std::stod(f[4]), std::stod(f[5]), std::stod(f[6]), std::stod(f[7]),
                            std::stod(f[8]), std::stod(f[9])});
    }

    // The grout sleeves of the bottom view are dimensioned at the bars' offsets: x along its
    // horizontal rows, z along its vertical ones (the view looks up, so view y is +z). Every
    // position of the rows besides the outline's edges is a sleeve bar's offset, and the
    // outermost offsets on both axes are there. The sleeves take the rows nearest the outline
    // (below it and left of it); the key slot's rectangle the rows beyond.
    {
        const Vector3 a = place.centre(LayoutSet_Column::BottomView);
        std::vector<const Dim*> inView;
        double nearestBelow = -1e9, nearestLeft = -1e9;
        for (const Dim& d : dims) {
            if (std::fabs(d.x2 - a.x) > 1000 || std::fabs(d.y2 - a.y) > 1000)
                continue;
            inView.push_back(&d);
            if (std::fabs(d.angle) < 1e-6)
                nearestBelow = std::max(nearestBelow, d.lineY);
            else if (std::fabs(d.angle - 90) < 1e-6)
                nearestLeft = std::max(nearestLeft, d.lineX);
        }
        std::vector<double> xs, ys;
        for (const Dim* d : inView) {
            if (std::fabs(d->angle) < 1e-6 && std::fabs(d->lineY - nearestBelow) < 0.6)
                xs.insert(xs.end(), {d->x2 - a.x, d->x3 - a.x});
            else if (std::fabs(d->angle - 90) < 1e-6 && std::fabs(d->lineX - nearestLeft) < 0.6)
                ys.insert(ys.end(), {d->y2 - a.y, d->y3 - a.y});
        }
        std::vector<double> sleeveX, sleeveZ;
        for (const RebarBatch* group : {s.column->verticalCornerBars, s.column->verticalBSideBars,
                                        s.column->verticalHSideBars})
            if (group)
                for (const auto& bar : group->copyRebarList(true))
                    if (bar->startPlate && !bar->startPlate->removed) {
                        sleeveX.push_back(bar->offset.x * 1000.0);
                        sleeveZ.push_back(bar->offset.z * 1000.0);
                    }
        ASSERT_FALSE(sleeveX.empty());
        auto has = [](const std::vector<double>& at, double v) {
            return std::any_of(at.begin(), at.end(), [v](double p) { return std::fabs(p - v) < 0.6; });
        };
        for (auto [positions, offsets] : {std::pair{&xs, &sleeveX}, std::pair{&ys, &sleeveZ}}) {
            ASSERT_FALSE(positions->empty());
            for (double p : *positions)
                if (std::fabs(p) < 299.5)
                    EXPECT_TRUE(has(*offsets, p)) << p;
            EXPECT_TRUE(has(*positions, *std::min_element(offsets->begin(), offsets->end())));
            EXPECT_TRUE(has(*positions, *std::max_element(offsets->begin(), offsets->end())));
        }
    }

    // The left dimension rows of the elevations: 3.5 text heights off the outline in the front
    // elevation, 2.5 in the other three.
    const std::pair<int, double> leftRows[] = {{LayoutSet_Column::FaceBLower, 3.5},
                                               {LayoutSet_Column::FaceBUpper, 2.5},
                                               {LayoutSet_Column::FaceHLeft, 2.5},
                                               {LayoutSet_Column::FaceHRight, 2.5}};
    for (const auto& [area, spacing] : leftRows) {
        const Vector3 a = place.centre(area);
        const double edge = a.x - 300;  // the outline's left edge
        double nearest = -1e9;
        for (const Dim& d : dims)
            if (std::fabs(d.angle - 90) < 1e-6 && std::fabs(d.x2 - edge) < 0.6 && std::fabs(d.y2 - a.y) < 3000)
                nearest = std::max(nearest, d.lineX);
        EXPECT_NEAR(edge - nearest, spacing * 75, 0.6) << area;
    }

    // A real CAD client prints it.
    if (!std::filesystem::exists("/usr/bin/librecad"))
        GTEST_SKIP() << "LibreCAD is not installed";
    const std::string pdf = (dir.path() / "column-sheet.pdf").string();
    std::string out;
    const int rc = testsupport::runProgram(
        {"/usr/bin/env", "QT_QPA_PLATFORM=offscreen", "librecad", "dxf2pdf", "-a", "-o", pdf, path}, &out);
    EXPECT_EQ(rc, 0) << out;
    ASSERT_TRUE(std::filesystem::exists(pdf)) << out;
    EXPECT_GT(std::filesystem::file_size(pdf), 1000u) << out;
    // One page, with ink on it.
    std::string info;
    ASSERT_EQ(testsupport::runProgram({"/usr/bin/pdfinfo", pdf}, &info), 0) << info;
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
    const std::string grey = (dir.path() / "column-sheet").string();
    ASSERT_EQ(testsupport::runProgram({"/usr/bin/pdftoppm", "-r", "20", "-gray", "-singlefile", pdf, grey}, &out), 0)
        << out;
    EXPECT_GT(testsupport::darkPixels(grey + ".pgm"), 100u);
    if (const char* keep = std::getenv("KVTA_KEEP_SHEET"))
        std::filesystem::copy_file(path, keep, std::filesystem::copy_options::overwrite_existing);
}

// As the export prints it (the built-in frame, the shipped contents page at the sheet's scale):
// every entity inside a frame, the section marks beside the views they cut, the key-slot details
// inside the frame, every Chinese text on a style readers can show.
TEST(ColumnSheetDxf, EveryEntityInsideItsFrame)
{
    WorkedSheetColumn s;
    s.layout->frameName = "default_A2";
    s.contents->templatePath = std::string(KVTA_SOURCE_DIR) + "/" + LayoutSet_Contents::kDefaultTemplatePath;
    s.contents->templateBlock = "CONTENTS";
    s.contents->setScale(s.layout->scale);
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "column-sheet.dxf").string();
    auto doc = s.document(path);
    ASSERT_EQ(s.column->drawDetailSheet(nullptr, doc, Vector3(0, 0, 0), s.layout, s.contents, 0, {s.column.get()},
                                        "FloorPlan1", 0, false),
              0);
    ASSERT_TRUE(doc->save()) << doc->lastError();
    const testsupport::SheetCheck check = testsupport::checkSheet(path);
    ASSERT_TRUE(check.read) << check.raw.substr(0, 2000);
    EXPECT_EQ(check.frames.size(), 2u);
    EXPECT_TRUE(check.outside.empty()) << check.outside.size() << " outside, first " << check.outside.front();
    EXPECT_TRUE(check.unshownTexts.empty()) << check.unshownTexts.front();
    std::set<std::string> texts;
    for (const std::string& styled : check.chineseTexts)
        texts.insert(styled.substr(styled.find('\t') + 1));
    for (const char* title : {"柱下键槽", "柱上键槽", "轴测图", "俯视图"})
        EXPECT_TRUE(texts.count(title)) << title;
}

// Printed by LibreCAD with its WenQuanYi font, the column sheet reads back by Tesseract its view
// titles and table headers: every Chinese text stands on the style that font serves.
TEST(ColumnSheetDxf, PrintedSheetReadsItsTitlesAndTableHeaders)
{
    WorkedSheetColumn s;
    s.layout->frameName = "default_A2";
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "column-printed.dxf").string();
    auto doc = s.document(path);
    ASSERT_EQ(s.column->drawDetailSheet(nullptr, doc, Vector3(0, 0, 0), s.layout, s.contents, 0, {s.column.get()},
                                        "FloorPlan1", 0, false),
              0);
    ASSERT_TRUE(doc->save()) << doc->lastError();
    if (const char* keep = std::getenv("KVTA_KEEP_SHEET"))
        std::filesystem::copy_file(path, keep, std::filesystem::copy_options::overwrite_existing);
    // Left out: the key-slot titles, "箍筋详图" and "预埋件明细表", whose "槽", "箍" and "表" Tesseract
    // reads as other characters of this font, and "钢筋明细表", of which it reads nothing in its cell.
    const std::vector<std::string> words = {"轴测图", "俯视图", "仰视图", "柱详图", "总体参数表", "构件数量统计表"};
    const testsupport::SheetReading reading = testsupport::readPrintedSheet(path, dir.path() / "print", words);
    if (!reading.skipped.empty())
        GTEST_SKIP() << reading.skipped;
    ASSERT_TRUE(reading.read()) << reading.raw;
    EXPECT_EQ(reading.missing(words), std::vector<std::string>{}) << reading.raw;
}

TEST(ColumnSheetDxf, FixtureColumnsAuditClean)
{
    // Rectangular with cable boxes on every face, circular, and hollow (type 1) without the
    // vertical bar flag: each sheet is a valid drawing on declared layers with every caption.
    enum Fixture { WithBoxes, Circular, Hollow };
    for (Fixture fixture : {WithBoxes, Circular, Hollow}) {
        WorkedSheetColumn s;
        Column2& c = *s.column;
        if (fixture == WithBoxes) {
            getOrCreateCableBoxProperty("XH");
            for (const Vector3& p : {Vector3(0, 1.2f, 0.3f), Vector3(0, 1.2f, -0.3f), Vector3(0.3f, 1.2f, 0),
                                     Vector3(-0.3f, 1.2f, 0)})
                c.addCableBox(p, "XH");
            EXPECT_EQ(c.groupBoxesByFace().size(), 4u);
        } else {
            auto section = c.findDrawingSetting();
            ASSERT_TRUE(section);
            if (fixture == Circular)
                section->isCycle = true;
            else
                c.setting->mColumnType = 1;
            c.setSixFlags(1);
            c.regenerate();
            c.collectRebarStatistics();
        }
        testsupport::TempDir dir;
        const std::string path = (dir.path() / "fixture.dxf").string();
        auto doc = s.document(path);
        c.drawDetailSheet(nullptr, doc, Vector3::ZERO, s.layout, s.contents, 0, {&c}, "FloorPlan1", 0, false);
        EXPECT_EQ(doc->droppedEntities(), 0) << fixture;
        ASSERT_TRUE(doc->save()) << doc->lastError();
        std::string raw;
        const Rows rows = readWholeSheet(path, raw);
        ASSERT_FALSE(rows.empty()) << raw;
        EXPECT_EQ(rows.find("audit")->second, (std::vector<std::string>{"0", "0"})) << fixture << raw;
        EXPECT_EQ(rows.count("badlayer"), 0u) << fixture;
        for (auto [it, end] = rows.equal_range("uses"); it != end; ++it)
            EXPECT_TRUE(kSheetLayers.count(it->second.at(0))) << fixture << " " << it->second.at(0);
        std::map<std::string, int> captions;
        for (auto [it, end] = rows.equal_range("caption"); it != end; ++it)
            ++captions[it->second.at(0)];
        for (const char* caption : {"俯视图", "仰视图", "1-1剖面", "正立面(B下)", "3-3剖面", "4-4剖面", "柱详图", "轴测图",
                                    "柱下键槽", "柱上键槽"})
            EXPECT_EQ(captions[caption], 1) << fixture << " " << caption;
        EXPECT_EQ(captions["2-2剖面"], fixture == Hollow ? 0 : 1) << fixture;
        getPropertyLibrary(kPropertyCableBox).clear();
    }
}

TEST(ColumnSheetDxf, TableBlockFollowsTheScaleAndTheTableTextFactor)
{
    // The table block starts where its right edge would stand at area 16's inner right edge
    // (at factor 2 one inner width further left), scaled by scale / 30 x the table text factor;
    // tables widened to hold their texts spread to the right, up to the title block, and are
    // scaled down a little into that room where they are wider still.
    WorkedSheetColumn s;
    struct Case {
        float scale, factor;
    };
    const Vector3 origin(1, 2, 0);
    for (const Case c : {Case{30, 1}, Case{50, 1}, Case{30, 2}, Case{50, 2}}) {
        s.layout = std::make_shared<LayoutSet_Column>("C", LayoutRect(0, 0.42f, 0.594f, 0), c.scale);
        s.layout->tableTextFactor = c.factor;
        auto doc = s.document("unused.dxf");
        s.column->drawDetailSheet(nullptr, doc, origin, s.layout, s.contents, 0, {}, "FloorPlan1", 0, false);
        const ColumnSheetPlacement place{s.layout.get(), origin, kDefaultTableTextHeight};
        double l, t, r, b;
        place.innerBox(LayoutSet_Column::Tables, l, t, r, b);
        const double x = (r + origin.x - (r - l) * c.factor) * 1000, y = (t + origin.y) * 1000;
        const LayoutRect room = sheetTableRoom(*s.layout, LayoutSet_Column::Tables, kDefaultTableTextHeight);
        int found = 0;
        for (DRW_Entity* e : doc->data->modelSpace->entities) {
            auto* insert = dynamic_cast<DRW_Insert*>(e);
            if (!insert || insert->layer.str() != "PC-符号" || insert->name.find('_') != std::string::npos)
                continue;
            ++found;
            const double k = c.scale / 30.0 * c.factor;
            EXPECT_LE(insert->xscale, k + 1e-6) << c.scale << " " << c.factor;
            EXPECT_GE(insert->xscale, 0.8 * k) << c.scale << " " << c.factor;
            EXPECT_DOUBLE_EQ(insert->yscale, insert->xscale);
            EXPECT_GE(insert->basePoint.x, x - 0.01) << c.scale << " " << c.factor;
            EXPECT_LE(insert->basePoint.x, x + (r - l) * 1000.0 * 0.1) << c.scale << " " << c.factor;
            // Its top where the area's is, or higher up in the free band when it is that long.
            EXPECT_GE(insert->basePoint.y, y - 0.01) << c.scale << " " << c.factor;
            EXPECT_LE(insert->basePoint.y, (room.top + origin.y) * 1000.0 + 0.01) << c.scale << " " << c.factor;
            const dx_ifaceBlock* block = doc->findBlock(insert->name);
            ASSERT_NE(block, nullptr);
            EXPECT_FALSE(block->entities.empty());
        }
        EXPECT_EQ(found, 1) << c.scale << " " << c.factor;
    }
}

TEST(ColumnSheetDxf, GroupNamesSwitchesAndInactiveColumns)
{
    WorkedSheetColumn s;
    auto upper = s.stack.column(1, 3, 4);

    // An empty group lists the column itself; a group is sorted lower floor first.
    for (const std::vector<BaseObject*>& group :
         {std::vector<BaseObject*>{}, std::vector<BaseObject*>{upper.get(), s.column.get()}}) {
        auto doc = s.document("unused.dxf");
        s.column->drawDetailSheet(nullptr, doc, Vector3::ZERO, s.layout, s.contents, 0, group, "FloorPlan1", 0, false);
        ASSERT_FALSE(s.column->groupedObjects.empty());
        EXPECT_EQ(s.column->groupedObjects.front(), s.column.get());
        EXPECT_EQ(s.column->groupedObjects.size(), group.empty() ? 1u : 2u);
    }

    // Switches 3 and 4 off: no location plan, the key slots are still drawn; a missing plan
    // block gives no plan either.
    auto countInserts = [](DXF_IO& doc, const std::string& layer) {
        int n = 0;
        for (DRW_Entity* e : doc.data->modelSpace->entities)
            if (auto* i = dynamic_cast<DRW_Insert*>(e))
                n += i->layer.str() == layer ? 1 : 0;
        return n;
    };
    ColumnSheetElementSwitches[3] = ColumnSheetElementSwitches[4] = 0;
    {
        auto doc = s.document("unused.dxf");
        s.column->drawDetailSheet(nullptr, doc, Vector3::ZERO, s.layout, s.contents, 0, {}, "FloorPlan1", 0, false);
        EXPECT_EQ(countInserts(*doc, "PC-方位指示"), 0);
        EXPECT_EQ(countInserts(*doc, "0"), 2);  // the two key-slot blocks
    }
    ColumnSheetElementSwitches = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    {
        auto doc = s.document("unused.dxf", false);
        s.column->drawDetailSheet(nullptr, doc, Vector3::ZERO, s.layout, s.contents, 0, {}, "FloorPlan1", 0, false);
        EXPECT_EQ(countInserts(*doc, "PC-方位指示"), 0);
    }

    // A layout with fewer areas than the sheet's items still gives a whole sheet, the missing
    // areas' items at the origin.
    {
        auto shortLayout = std::make_shared<LayoutSet_Column>(*s.layout);
        shortLayout->drawAreas.resize(5);
        auto doc = s.document("unused.dxf");
        EXPECT_EQ(s.column->drawDetailSheet(nullptr, doc, Vector3::ZERO, shortLayout, s.contents, 0, {}, "FloorPlan1",
                                            0, false),
                  0);
        EXPECT_EQ(doc->openBlockCount(), 0u);
        EXPECT_EQ(doc->droppedEntities(), 0);
    }

    // A removed column draws nothing and keeps its sizes.
    s.column->drawingScale = 50;
    s.column->stateFlags |= BaseObject::kRemoved;
    auto doc = s.document("unused.dxf");
    const size_t before = doc->data->modelSpace->entities.size();
    EXPECT_EQ(s.column->drawDetailSheet(nullptr, doc, Vector3::ZERO, s.layout, s.contents, 0, {}, "FloorPlan1", 0,
                                        false),
              0);
    EXPECT_EQ(doc->data->modelSpace->entities.size(), before);
    EXPECT_FLOAT_EQ(s.column->drawingScale, 50.0f);
    s.column->stateFlags &= ~BaseObject::kRemoved;
}

}  // namespace
}  // namespace zel
