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

#include "../beam/BeamFixture.h"
#include "../dxf/EzdxfDump.h"
#include "TestSupport.h"
#include "beam/BeamSheetSnapshot.h"
#include "drawing/beam/BeamSheetDriver.h"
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

// Fingerprint of a live beam, compared before and after drawing. Each bar goes in by address as
// well as by offset and line count, so a bar swapped for an equal copy also changes the string.
// For the same reason, two digests can be compared only within one run. The scale, text height and
// group size at the end cover drawing state held on the beam itself.
std::string liveBeamDigest(Beam2& beam)
{
    std::ostringstream out;
    for (const RebarBatch* group : beam.barSlots) {
        // The separator is written for empty slots too, so a bar that moves from one slot to the
        // next changes the string.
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
    // The six characters of "Pages:" are cut off and stoi skips the blanks that follow, so "Pages:
    // 1" gives 1. Without such a line the count stays 0.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Pages:", 0) == 0)
            pages = std::stoi(line.substr(6));
    const std::filesystem::path stem = pdf.parent_path() / "page";
    testsupport::runProgram({"/usr/bin/pdftoppm", "-r", "20", "-gray", "-f", "1", "-l", "1", pdf.string(), stem.string()});
    // pdftoppm adds a page number to the stem, so the image is found by its extension. The first
    // .pgm met is taken, which relies on the PDF's directory holding no other.
    for (const auto& entry : std::filesystem::directory_iterator(pdf.parent_path()))
        if (entry.path().extension() == ".pgm") {
            std::ifstream in(entry.path(), std::ios::binary);
            std::string magic;
            int w = 0, h = 0, max = 0;
            in >> magic >> w >> h >> max;
            // One whitespace byte separates the header from the pixels, and the stream stops in
            // front of it after reading max. If it were left there, it would count as the first
            // pixel and shift all the others.
            in.get();
            size_t dark = 0;
            for (int i = 0; i < w * h; ++i)
                if (in.get() < 200)
                    ++dark;
            return dark;
        }
    // With no image written the ink is 0, which fails the caller's lower bound.
    return 0;
}

// Draws both sheets from snapshots into one document, tries two snapshots that must be refused,
// then checks the saved file through ezdxf and, where LibreCAD is installed, its printout.
TEST(BeamSheetDriver, TwoSheetsInOneFileAuditCleanAndPrint)
{
    defineBeamType("B-test");
    BeamFloor f;
    auto first = f.beam(0, 0, 6, 0.3f);
    auto second = f.beam(0, 3, 6, 3.3f);
    first->regenerate();
    second->regenerate();
    // Taken after regenerate, which may change the bars, and before the snapshots are built, so
    // the later comparison covers both the snapshot step and the drawing.
    const std::string before = liveBeamDigest(*first) + liveBeamDigest(*second);
    const BeamSheetSnapshot a = buildBeamSheetSnapshot(*first, {.drawing = true});
    const BeamSheetSnapshot b = buildBeamSheetSnapshot(*second, {.drawing = true});

    // An A2 sheet at 1:40.
    LayoutSet_Beam layout("beam", LayoutRect{0, 0.42f, 0.594f, 0}, 40.0f);
    layout.frameName = "default";
    // A factor other than 1 makes the scaling visible in the file: it has to come back as the x
    // and y scale of each tables insert.
    layout.tableTextFactor = 1.5f;
    LayoutSet_Contents contents;
    contents.templatePath = std::string(KVTA_SOURCE_DIR) + "/" + LayoutSet_Contents::kDefaultTemplatePath;
    contents.templateBlock = "CONTENTS";
    LayoutManagerState numbering;

    testsupport::TempDir dir;
    const std::string path = (dir.path() / "beams.dxf").string();
    DXF_IO doc;
    doc.exportOptions = std::make_shared<ExportDxfParm>();
    ASSERT_TRUE(doc.newDocument(path, false));
    doc.loadSheetTemplates({&layout}, contents);
    BeamSheetRequest request;
    request.layout = &layout;
    request.contents = &contents;
    request.numbering = &numbering;
    request.name = "KL1";
    // No block of this name is defined, so each sheet meets the missing plan block. That is
    // reported, yet drawDetailSheet still returns true.
    request.floorPlanBlockName = "no-plan";
    ASSERT_TRUE(drawDetailSheet(a, doc, request));
    // The request is reused, so layout, contents and the numbering state are shared by both
    // sheets. Only the origin and the sheet index differ.
    request.origin = Vector3(30, 0, 0);
    request.sheetIndex = 1;
    ASSERT_TRUE(drawDetailSheet(b, doc, request));
    EXPECT_EQ(doc.missingPlanBlockReports.load(), 2) << "both sheets met the missing plan block (told once)";
    // Blocks opened while drawing must all be closed again by the time the sheets return.
    EXPECT_EQ(doc.openBlockCount(), 0u);
    // A snapshot without drawing data, or of a beam that is not precast, draws no sheet.
    EXPECT_FALSE(drawDetailSheet(BeamSheetSnapshot{}, doc, request));
    // The copied snapshot still points to the same drawing data as a. The data is therefore cloned
    // before the flag is cleared, and a stays precast. All else is that of a drawable beam, so the
    // refusal can come only from the flag.
    BeamSheetSnapshot castInPlace = a;
    auto castData = std::make_shared<BeamSheetDrawingData>(*a.drawing);
    castData->precast = false;
    castInPlace.drawing = castData;
    EXPECT_FALSE(drawDetailSheet(castInPlace, doc, request));
    // Saving comes after the refused calls, so a title drawn by one of them would raise the counts
    // of 2 checked below.
    ASSERT_TRUE(doc.save()) << doc.lastError();
    EXPECT_EQ(liveBeamDigest(*first) + liveBeamDigest(*second), before);

    const test::EzdxfDump dump = test::readWithEzdxf(path);
    ASSERT_EQ(dump.first("audit.errors"), "0") << dump.raw.substr(0, 3000);
    EXPECT_EQ(dump.first("audit.fixes"), "0");
    std::map<std::string, int> titles;
    std::vector<std::vector<std::string>> tableBlocks;
    std::set<std::string> layers;
    // Views are placed as blocks, so their texts and layers are found among the block entities as
    // well as in model space. In the fields read here, 0 is the entity type, 2 the layer, 5 the
    // text or the inserted block's name, and 7 and 8 an insert's scales.
    for (const auto& prefix : {std::string("model."), std::string("blockent.")})
        for (const auto& [key, fields] : dump.withPrefix(prefix)) {
            layers.insert(fields[2]);
            if (fields[0] == "MTEXT" || fields[0] == "TEXT")
                ++titles[fields[5]];
            if (fields[0] == "INSERT")
                EXPECT_FALSE(dump.get("block." + fields[5]).empty()) << fields[5];
            // Cut marks share the layer; their blocks are named "n-n_xd" and so on.
            if (fields[0] == "INSERT" && fields[2] == "PC-符号" && prefix == "model." &&
                fields[5].find('_') == std::string::npos)
                tableBlocks.push_back(fields);
        }
    // Each layer an entity uses must also be defined in the layer table.
    for (const std::string& layer : layers)
        EXPECT_FALSE(dump.get("layer." + layer).empty()) << layer;
    // Two of each title means one per sheet. A title that was never drawn reads as 0 from the map
    // and fails here by name.
    for (const char* title : {"俯视图", "正视图", "正视配筋图", "左视图", "右视图", "轴测图", "梁端键槽", "1-1剖面",
                              "钢筋明细表"})
        EXPECT_EQ(titles[title], 2) << title;
    // One tables block per sheet, each of its own name, scaled 40 / 40 x 1.5.
    ASSERT_EQ(tableBlocks.size(), 2u);
    // With a shared name, both inserts would show the same tables.
    EXPECT_NE(tableBlocks[0][5], tableBlocks[1][5]);
    EXPECT_EQ(tableBlocks[0][7], "1.5");
    EXPECT_EQ(tableBlocks[0][8], "1.5");
    EXPECT_TRUE(dump.get("block.PC-符号").empty()) << "no block takes the layer's name";

    // Printing comes last because the skip leaves the test at once; by then the checks on the file
    // itself have run.
    if (!std::filesystem::exists("/usr/bin/librecad"))
        GTEST_SKIP() << "LibreCAD is not installed";
    const std::filesystem::path pdf = dir.path() / "beams.pdf";
    std::string out;
    // The offscreen platform lets Qt run without a display, and -a fits the drawing to the page,
    // which is why one page is expected below.
    ASSERT_EQ(testsupport::runProgram({"/usr/bin/env", "QT_QPA_PLATFORM=offscreen", "librecad", "dxf2pdf", "-a", "-o",
                                       pdf.string(), path},
                                      &out),
              0)
        << out;
    int pages = 0;
    // The call also fills pages, so it has to come before the page count is checked.
    EXPECT_GT(inkOnFirstPage(pdf, pages), 100u);
    EXPECT_EQ(pages, 1);
}

// Draws the bars of two beams into one plan without any sheet or layout. Both beams use the same
// layers, so block names derived from a layer would clash at the second beam.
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
    // Under this view a point at model z = 3 lands at y = -3 in the plan.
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
            // insert().second is false for a name already in the set, so each insert in model
            // space must have a block of its own.
            EXPECT_TRUE(names.insert(fields[5]).second) << "block " << fields[5] << " inserted twice";
        }
    // One insert of bottom bars per beam is exact. For the stirrups only a lower bound is set, two
    // for both beams together.
    EXPECT_EQ(insertsOnLayer["PC-下部钢筋"], 2);
    EXPECT_GE(insertsOnLayer["PC-箍筋"], 2);
    for (const char* layer : {"PC-下部钢筋", "PC-箍筋", "预埋件"})
        EXPECT_TRUE(dump.get("block." + std::string(layer)).empty()) << layer;
}

}  // namespace
}  // namespace zel
