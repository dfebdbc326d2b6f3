// Whole beam sheets: two beams' sheets in one file (unique block names, the tables block scaled by
// the layout), read back by ezdxf and printed by LibreCAD on one page with ink; the beams unchanged;
// a beam's bars drawn into a floor plan with generated block names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "../../beam/BeamFixture.h"
#include "../../dxf/EzdxfDump.h"
#include "SheetCheck.h"
#include "SheetReading.h"
#include "TestSupport.h"
#include "WorkedBeam.h"
#include "beam/BeamSheetSnapshot.h"
#include "drawing/beam/BeamSheetDriver.h"
#include "drawing/beam/BeamSheetViews.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutSet_Beam.h"
#include "layout/LayoutSet_Contents.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"

namespace zel {
namespace {

using VORN::Vector3;
using test::beam::BeamFloor;
using test::beam::defineBeamType;

std::string liveBeamDigest(Beam2& beam)
{
    std::ostringstream out;
    for (const RebarBatch* group : beam.barSlots) {
        out << "|";
        if (group)
            for (const auto& bar : group->copyRebarList(true)) {
                out << bar.get() << ":" << bar->offset.x << "," << bar->offset.y << "," << bar->shape.lines.size();
                if (const auto* hoop = dynamic_cast<const RebarData_Hooping*>(bar.get()))
                    out << "t" << hoop->hoopType;
                out << ";";
            }
    }
    out << beam.drawingScale << "," << beam.drawingTextHeight << "," << beam.groupedObjects.size();
    return out.str();
}

// Dark pixels of the first page of a PDF at 20 dpi (pdftoppm's grey PGM).
size_t inkOnFirstPage(const std::filesystem::path& pdf, int& pages)
{
    std::string info;
    testsupport::runProgram({"/usr/bin/pdfinfo", pdf.string()}, &info);
    pages = 0;
    std::istringstream lines(info);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Pages:", 0) == 0)
            pages = std::stoi(line.substr(6));
    const std::filesystem::path stem = pdf.parent_path() / "page";
    testsupport::runProgram({"/usr/bin/pdftoppm", "-r", "20", "-gray", "-f", "1", "-l", "1", pdf.string(), stem.string()});
    for (const auto& entry : std::filesystem::directory_iterator(pdf.parent_path()))
        if (entry.path().extension() == ".pgm") {
            std::ifstream in(entry.path(), std::ios::binary);
            std::string magic;
            int w = 0, h = 0, max = 0;
            in >> magic >> w >> h >> max;
            in.get();
            size_t dark = 0;
            for (int i = 0; i < w * h; ++i)
                if (in.get() < 200)
                    ++dark;
            return dark;
        }
    return 0;
}

// LibreCAD prints the drawing on one page with ink (the test is skipped without LibreCAD).
void expectPrintedOnOnePageWithInk(const std::string& dxf, const std::filesystem::path& pdf)
{
    if (!std::filesystem::exists("/usr/bin/librecad"))
        GTEST_SKIP() << "LibreCAD is not installed";
    std::string out;
    ASSERT_EQ(testsupport::runProgram(
                  {"/usr/bin/env", "QT_QPA_PLATFORM=offscreen", "librecad", "dxf2pdf", "-a", "-o", pdf.string(), dxf},
                  &out),
              0)
        << out;
    int pages = 0;
    EXPECT_GT(inkOnFirstPage(pdf, pages), 100u);
    EXPECT_EQ(pages, 1);
}

// An A2 beam layout at 1:40 with a table factor of 1.5, and a document of the sheet templates.
struct SheetSetup {
    LayoutSet_Beam layout{"beam", LayoutRect{0, 0.42f, 0.594f, 0}, 40.0f};
    LayoutSet_Contents contents;
    LayoutManagerState numbering;
    testsupport::TempDir dir;
    DXF_IO doc;

    bool open(const std::string& file)
    {
        layout.frameName = "default";
        layout.tableTextFactor = 1.5f;
        contents.templatePath = std::string(KVTA_SOURCE_DIR) + "/" + LayoutSet_Contents::kDefaultTemplatePath;
        contents.templateBlock = "CONTENTS";
        doc.exportOptions = std::make_shared<ExportDxfParm>();
        if (!doc.newDocument(path(file), false))
            return false;
        doc.loadSheetTemplates({&layout}, contents);
        return true;
    }
    std::string path(const std::string& file) const { return (dir.path() / file).string(); }
    BeamSheetRequest request(const std::string& name, const std::string& planBlock) const
    {
        BeamSheetRequest r;
        r.layout = &layout;
        r.contents = &contents;
        r.numbering = &numbering;
        r.name = name;
        r.floorPlanBlockName = planBlock;
        return r;
    }
};

TEST(BeamSheetDriver, TwoSheetsInOneFileAuditCleanAndPrint)
{
    defineBeamType("B-test");
    BeamFloor f;
    auto first = f.beam(0, 0, 6, 0.3f);
    auto second = f.beam(0, 3, 6, 3.3f);
    first->regenerate();
    second->regenerate();
    const std::string before = liveBeamDigest(*first) + liveBeamDigest(*second);
    const BeamSheetSnapshot a = buildBeamSheetSnapshot(*first, {.drawing = true});
    const BeamSheetSnapshot b = buildBeamSheetSnapshot(*second, {.drawing = true});

    SheetSetup setup;
    ASSERT_TRUE(setup.open("beams.dxf"));
    DXF_IO& doc = setup.doc;
    const std::string path = setup.path("beams.dxf");
    const testsupport::TempDir& dir = setup.dir;
    BeamSheetRequest request = setup.request("KL1", "no-plan");
    ASSERT_TRUE(drawDetailSheet(a, doc, request));
    request.origin = Vector3(30, 0, 0);
    request.sheetIndex = 1;
    ASSERT_TRUE(drawDetailSheet(b, doc, request));
    EXPECT_EQ(doc.missingPlanBlockReports.load(), 2) << "both sheets met the missing plan block (told once)";
    EXPECT_EQ(doc.openBlockCount(), 0u);
    // A snapshot without drawing data, or of a beam that is not precast, draws no sheet.
    EXPECT_FALSE(drawDetailSheet(BeamSheetSnapshot{}, doc, request));
    BeamSheetSnapshot castInPlace = a;
    auto castData = std::make_shared<BeamSheetDrawingData>(*a.drawing);
    castData->precast = false;
    castInPlace.drawing = castData;
    EXPECT_FALSE(drawDetailSheet(castInPlace, doc, request));
    ASSERT_TRUE(doc.save()) << doc.lastError();
    EXPECT_EQ(liveBeamDigest(*first) + liveBeamDigest(*second), before);

    const test::EzdxfDump dump = test::readWithEzdxf(path);
    ASSERT_EQ(dump.first("audit.errors"), "0") << dump.raw.substr(0, 3000);
    EXPECT_EQ(dump.first("audit.fixes"), "0");
    std::map<std::string, int> titles;
    std::vector<std::vector<std::string>> tableBlocks;
    std::set<std::string> layers;
    for (const auto& prefix : {std::string("model."), std::string("blockent.")})
        for (const auto& [key, fields] : dump.withPrefix(prefix)) {
            layers.insert(fields[2]);
            if (fields[0] == "MTEXT" || fields[0] == "TEXT")
                ++titles[fields[5]];
            if (fields[0] == "INSERT") {
                EXPECT_FALSE(dump.get("block." + fields[5]).empty()) << fields[5];
            }
            // Cut marks share the layer; their blocks are named "n-n_xd" and so on.
            if (fields[0] == "INSERT" && fields[2] == "PC-符号" && prefix == "model." &&
                fields[5].find('_') == std::string::npos)
                tableBlocks.push_back(fields);
        }
    for (const std::string& layer : layers)
        EXPECT_FALSE(dump.get("layer." + layer).empty()) << layer;
    for (const char* title : {"俯视图", "正视图", "正视配筋图", "左视图", "右视图", "轴测图", "梁端键槽", "1-1剖面",
                              "钢筋明细表"})
        EXPECT_EQ(titles[title], 2) << title;
    // One tables block per sheet, each of its own name, scaled 40 / 40 x 1.5, or a little less
    // where the tables so large would run past the free band around their area.
    ASSERT_EQ(tableBlocks.size(), 2u);
    EXPECT_NE(tableBlocks[0][5], tableBlocks[1][5]);
    EXPECT_LE(std::stod(tableBlocks[0][7]), 1.5);
    EXPECT_GT(std::stod(tableBlocks[0][7]), 0.9);
    EXPECT_EQ(tableBlocks[0][8], tableBlocks[0][7]);
    EXPECT_TRUE(dump.get("block.PC-符号").empty()) << "no block takes the layer's name";

    expectPrintedOnOnePageWithInk(path, dir.path() / "beams.pdf");
}

// The worked beam's whole sheet through the driver, with the floor's plan block the export writes
// first, then the beam's bars in a floor plan in the same file: ezdxf audits it clean (and LibreCAD
// prints it on one page with ink), every
// insert names a defined block and every layer is defined, the titles and cut marks agree, the
// keyway dimensions measure the slope, the location plan hatches name their outlines, the bar
// blocks hold what the groups hold, and the beam is as it was.
TEST(BeamSheetDriver, WorkedBeamSheetAndPlanAuditCleanAndLeaveTheBeamAlone)
{
    BeamFloor f;
    auto beam = test::beam::workedSheetBeam(f);
    test::beam::makeHoopsKindSix(*beam);
    const std::string before = test::beam::sheetBeamDigest(*beam);
    EXPECT_EQ(test::beam::sheetBeamDigest(*beam), before) << "the digest is stable";
    const BeamSheetSnapshot snapshot = buildBeamSheetSnapshot(*beam, {.drawing = true});
    ASSERT_TRUE(snapshot.drawing);
    const BeamSheetDrawingData& data = *snapshot.drawing;
    EXPECT_EQ(snapshot.layerSections.size(), 4u);
    EXPECT_EQ(snapshot.crossSections.size(), 2u);
    ASSERT_TRUE(data.hasFloorBox);
    auto barCount = [&](BeamBarSlot slot) {
        const RebarBatch* g = data.group(int(slot));
        return g ? g->copyRebarList(false).size() : size_t(0);
    };
    EXPECT_GT(barCount(BeamBarSlot::LiftingRings), 0u);
    EXPECT_GT(barCount(BeamBarSlot::HaunchBars), 0u);
    EXPECT_GT(barCount(BeamBarSlot::SideBars), 0u);

    SheetSetup setup;
    ASSERT_TRUE(setup.open("worked.dxf"));
    DXF_IO& doc = setup.doc;
    const std::string path = setup.path("worked.dxf");
    {
        auto plan = doc.beginBlock("floor-plan", Vector3::ZERO, "0", false);
        doc.addLine(Vector3(0, 0, 0), Vector3(6000, 0, 0), "0", "BYLAYER", 256);
    }
    ASSERT_TRUE(drawDetailSheet(snapshot, doc, setup.request("KL-worked", "floor-plan")));
    VORN::Matrix4 down(VORN::Quaternion(VORN::Radian(1.5707964f), Vector3::UNIT_X));
    drawInPlan(snapshot, true, doc, down, Vector3(0, -60000, 0));
    EXPECT_EQ(doc.missingPlanBlockReports.load(), 0);
    EXPECT_EQ(doc.openBlockCount(), 0u);
    ASSERT_TRUE(doc.save()) << doc.lastError();
    EXPECT_EQ(test::beam::sheetBeamDigest(*beam), before) << "drawing leaves the beam as it was";

    const test::EzdxfDump dump = test::readWithEzdxf(path);
    ASSERT_EQ(dump.first("audit.errors"), "0") << dump.raw.substr(0, 3000);
    EXPECT_EQ(dump.first("audit.fixes"), "0");
    // The sheet stays inside its frame (the layer sections stacked down the sheet among it); the
    // plan bars far below are not the sheet's. Its Chinese texts are on a style readers can show.
    {
        const testsupport::SheetCheck check = testsupport::checkSheet(path);
        ASSERT_TRUE(check.read) << check.raw.substr(0, 2000);
        for (const auto& e : check.all)
            if (e.box.maxY > -50000) {
                bool inside = false;
                for (const auto& frame : check.frames)
                    inside = inside || e.box.inside(frame, 1.0);
                EXPECT_TRUE(inside) << e.type << " " << e.layer << " " << e.handle << " at " << e.box.minX << ","
                                    << e.box.minY;
            }
        EXPECT_TRUE(check.unshownTexts.empty()) << check.unshownTexts.front();
    }
    std::set<std::string> texts, layers, marks;
    for (const auto& prefix : {std::string("model."), std::string("blockent.")})
        for (const auto& [key, fields] : dump.withPrefix(prefix)) {
            layers.insert(fields[2]);
            if (fields[0] == "MTEXT" || fields[0] == "TEXT")
                texts.insert(fields[5]);
            if (fields[0] == "INSERT") {
                EXPECT_FALSE(dump.get("block." + fields[5]).empty()) << fields[5];
                if (fields[2] == "PC-符号" && fields[5].find('_') != std::string::npos)
                    marks.insert(fields[5].substr(0, fields[5].find('_')));
            }
        }
    for (const std::string& layer : layers)
        EXPECT_FALSE(dump.get("layer." + layer).empty()) << layer;
    for (const char* title : {"俯视图", "正视图", "正视配筋图", "左视图", "右视图", "拉膜孔布置图", "梁端键槽", "轴测图",
                              "总体参数表", "构件数量统计表", "钢筋明细表", "预埋件明细表"})
        EXPECT_TRUE(texts.count(title)) << title;
    // Four layer sections and two cross sections: cut marks and titles 1-1 to 6-6, nothing more.
    const size_t sections = snapshot.layerSections.size() + snapshot.crossSections.size();
    EXPECT_EQ(marks.size(), sections);
    for (size_t n = 1; n <= sections + 1; ++n) {
        EXPECT_EQ(marks.count(DXF_IO::sectionMarkName(int(n))), n <= sections ? 1u : 0u) << n;
        EXPECT_EQ(texts.count(beamSectionTitle(int(n))), n <= sections ? 1u : 0u) << n;
    }

    // The four keyway dimensions on layer "0" measure the slope width.
    std::string measured;
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(),
                                       std::string(KVTA_SOURCE_DIR) + "/tests/drawing/beam/dimension_measure.py", path},
                                      &measured),
              0)
        << measured;
    const double h = beamKeywaySlope(data.keyHoleDepth, data.keyHoleEdgeAngle);
    size_t keywayDims = 0;
    std::istringstream lines(measured);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("0\t", 0) == 0) {
            ++keywayDims;
            EXPECT_NEAR(std::stod(line.substr(line.rfind('\t') + 1)), h, 1e-3) << line;
        }
    EXPECT_EQ(keywayDims, 4u);

    // The location plan: the plan block at e, one hatched outline per member, each hatch naming it.
    size_t hatches = 0;
    for (const auto& [key, fields] : dump.withPrefix("blockent."))
        if (fields[0] == "HATCH" && fields[2] == "PC-方位指示") {
            ++hatches;
            EXPECT_EQ(fields[5], "SOLID");
            const auto boundary = dump.get("hatch." + fields[1] + ".0");
            ASSERT_FALSE(boundary.empty()) << fields[1];
            EXPECT_NE(boundary.back().find("LWPOLYLINE"), std::string::npos);
        }
    EXPECT_EQ(hatches, data.memberTransforms.size());

    // The tables block on "PC-符号" at layout scale / 40 x the table factor, or a little less
    // where the tables so large would run past the free band around their area.
    size_t tableInserts = 0;
    for (const auto& [key, fields] : dump.withPrefix("model."))
        if (fields[0] == "INSERT" && fields[2] == "PC-符号" && fields[5].find('_') == std::string::npos) {
            ++tableInserts;
            EXPECT_LE(std::stod(fields[7]), 1.5);
            EXPECT_GT(std::stod(fields[7]), 0.9);
            EXPECT_DOUBLE_EQ(std::stod(fields[8]), std::stod(fields[7]));
        }
    EXPECT_EQ(tableInserts, 1u);

    // Bar blocks against the bar counts. Blocks of each bar layer and their entities; in the
    // floor plan (inserted at y -60000) every group is one block of its own.
    std::map<std::string, size_t> sheetBlocks, planBlocks;
    std::map<std::string, size_t> entities;
    for (const auto& [key, fields] : dump.withPrefix("model."))
        if (fields[0] == "INSERT") {
            const bool inPlan = fields[6].find(",-60000.0") != std::string::npos;
            ++(inPlan ? planBlocks : sheetBlocks)[fields[2]];
        }
    for (const auto& [key, fields] : dump.withPrefix("blockent."))
        ++entities[fields[2]];
    // The plan's groups: bottom, side, hoops and additional hoops, rings, haunch bars.
    EXPECT_EQ(planBlocks["PC-下部钢筋"], 1u);
    EXPECT_EQ(planBlocks["PC-扭筋"], 1u);
    EXPECT_EQ(planBlocks["PC-吊环"], 1u);
    EXPECT_EQ(planBlocks["PC-附加钢筋"], 1u);
    EXPECT_EQ(planBlocks["预埋件"], 1u);
    EXPECT_GE(entities["PC-吊环"], barCount(BeamBarSlot::LiftingRings));
    EXPECT_GE(entities["PC-箍筋"], barCount(BeamBarSlot::Hoops));
    EXPECT_GE(entities["PC-扭筋"], barCount(BeamBarSlot::SideBars));
    EXPECT_GE(entities["PC-附加钢筋"], barCount(BeamBarSlot::HaunchBars));

    expectPrintedOnOnePageWithInk(path, setup.dir.path() / "worked.pdf");
}

TEST(BeamSheetDriver, BarsInAFloorPlanUseGeneratedBlockNames)
{
    defineBeamType("B-test");
    BeamFloor f;
    auto first = f.beam(0, 0, 6, 0.3f);
    auto second = f.beam(0, 3, 6, 3.3f);
    first->regenerate();
    second->regenerate();
    const std::string before = liveBeamDigest(*first);
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "plan.dxf").string();
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument(path, false));
    // Looking down: model x to the right, model -z up.
    VORN::Matrix4 view(VORN::Quaternion(VORN::Radian(1.5707964f), Vector3::UNIT_X));
    for (auto& beam : {first, second})
        drawInPlan(buildBeamSheetSnapshot(*beam, {.drawing = true}), true, doc, view, Vector3::ZERO);
    EXPECT_EQ(liveBeamDigest(*first), before);
    ASSERT_TRUE(doc.save()) << doc.lastError();
    const test::EzdxfDump dump = test::readWithEzdxf(path);
    ASSERT_EQ(dump.first("audit.errors"), "0") << dump.raw.substr(0, 3000);
    EXPECT_EQ(dump.first("audit.fixes"), "0");
    std::map<std::string, int> insertsOnLayer;
    std::set<std::string> names;
    for (const auto& [key, fields] : dump.withPrefix("model."))
        if (fields[0] == "INSERT") {
            ++insertsOnLayer[fields[2]];
            EXPECT_TRUE(names.insert(fields[5]).second) << "block " << fields[5] << " inserted twice";
        }
    EXPECT_EQ(insertsOnLayer["PC-下部钢筋"], 2);
    EXPECT_GE(insertsOnLayer["PC-箍筋"], 2);
    for (const char* layer : {"PC-下部钢筋", "PC-箍筋", "预埋件"})
        EXPECT_TRUE(dump.get("block." + std::string(layer)).empty()) << layer;
}

// Printed by LibreCAD with its WenQuanYi font, the worked beam's sheet reads back by Tesseract its
// view titles and table headers: every Chinese text stands on the style that font serves.
TEST(BeamSheetDriver, PrintedSheetReadsItsTitlesAndTableHeaders)
{
    BeamFloor f;
    auto beam = test::beam::workedSheetBeam(f);
    const BeamSheetSnapshot snapshot = buildBeamSheetSnapshot(*beam, {.drawing = true});
    ASSERT_TRUE(snapshot.drawing);
    SheetSetup setup;
    ASSERT_TRUE(setup.open("printed.dxf"));
    ASSERT_TRUE(drawDetailSheet(snapshot, setup.doc, setup.request("KL-printed", "")));
    ASSERT_TRUE(setup.doc.save()) << setup.doc.lastError();
    if (const char* keep = std::getenv("KVTA_KEEP_SHEET"))
        std::filesystem::copy_file(setup.path("printed.dxf"), keep, std::filesystem::copy_options::overwrite_existing);
    // "钢筋明细表" is left out: Tesseract reads this font's "筋" and "表" as other characters.
    const std::vector<std::string> words = {"俯视图", "正视图", "左视图", "右视图", "轴测图", "总体参数表", "预埋件明细表"};
    const testsupport::SheetReading reading =
        testsupport::readPrintedSheet(setup.path("printed.dxf"), setup.dir.path() / "print", words);
    if (!reading.skipped.empty())
        GTEST_SKIP() << reading.skipped;
    ASSERT_TRUE(reading.read()) << reading.raw;
    EXPECT_EQ(reading.missing(words), std::vector<std::string>{}) << reading.raw;
}

}  // namespace
}  // namespace zel
