// The tables of a slab panel sheet: the worked panel's tables written, read back by ezdxf and
// compared with values worked out by hand; the lifting-ring remark per anchor row; the groups of
// equal openings; the names text of large groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../../dxf/EzdxfDump.h"
#include "../../slab/pipeline/PipelineFixtures.h"
#include "TestSupport.h"
#include "WorkedPanel.h"
#include "catalogue/RingRebarProperty.h"
#include "drawing/slab/HoleGroup.h"
#include "drawing/slab/SlabSheetData.h"
#include "drawing/slab/SlabSheetTables.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "floor/FloorLayer.h"
#include "model/ObjectFactory.h"

namespace zel {
namespace {

using VORN::Vector3;

using slabtest::circleLine;
using slabtest::onFloor;
using slabtest::rectangleLine;
using slabtest::workedPanel;

// The block the model-space insert names (the tables' block).
std::string tableBlock(const test::EzdxfDump& dump)
{
    // The first INSERT found wins, and f[5] of its record is taken as the block name. A dump
    // without an insert gives an empty name, so the text checks built on it find nothing rather
    // than crash.
    for (const auto& [key, f] : dump.withPrefix("model."))
        if (f[0] == "INSERT")
            return f[5];
    return {};
}

// The field returned depends on the kind: f[5], the text, for MTEXT, and f[2], the layer, for
// anything else. The outline check below relies on this when it looks for a layer name among the
// LWPOLYLINE results.
std::vector<std::string> mtextsOf(const test::EzdxfDump& dump, const std::string& kind = "MTEXT")
{
    std::vector<std::string> out;
    // The closing dot ends the block name, so a block whose name merely starts with the same
    // characters does not match.
    for (const auto& [key, f] : dump.withPrefix("blockent." + tableBlock(dump) + "."))
        if (f[0] == kind)
            out.push_back(kind == "MTEXT" ? f[5] : f[2]);
    return out;
}

// Compares whole entries: a value printed together with other characters in one cell is not found,
// so expected strings must be the complete cell text.
bool contains(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(SlabSheetTables, WorkedPanelReadBackByEzdxf)
{
    auto panel = workedPanel();
    const auto floor = onFloor(panel, "YB1");
    SlabSheetData sheet;
    sheet.statistics = panel->rebarStatistics(false, nullptr, false).rows;
    sheet.outlineBox = {0, 1.2f, 3.0f, 0};
    sheet.group = {panel.get()};

    testsupport::TempDir dir;
    const std::string path = (dir.path() / "tables.dxf").string();
    DXF_IO doc;
    doc.exportOptions = std::make_shared<ExportDxfParm>();
    doc.exportOptions->exportComponentTable = true;
    ASSERT_TRUE(doc.newDocument(path, false));
    VORN::Vector3 cursor(0, 0, 0);
    // The tables are drawn between beginBlock and endBlock because the read-back looks for them
    // inside a block, not loose in model space.
    doc.beginBlock({}, DRW_Coord(0, 0, 0), "PC-表格线", true);
    panel->drawSheetTables(doc, cursor, "B-10-1", sheet);
    doc.endBlock();
    ASSERT_TRUE(doc.save()) << doc.lastError();
    // The cursor is passed by reference and moved down as the tables are written. From its start
    // at 0 it must end more than one unit lower.
    EXPECT_LT(cursor.y, -1.0f);

    const test::EzdxfDump dump = test::readWithEzdxf(path);
    ASSERT_EQ(dump.first("audit.errors"), "0") << dump.raw;
    EXPECT_EQ(dump.first("audit.fixes"), "0") << dump.raw;
    const std::vector<std::string> texts = mtextsOf(dump);
    for (const char* title : {"底板参数表", "底板钢筋表", "桁架钢筋表", "预埋配件明细表", "构件数量统计表", "洞口"})
        EXPECT_TRUE(contains(texts, title)) << title;
    // Parameters worked by hand: 3000 x 1200, 60+70, (3.6 - 0.09 - 3 x 0.0074) m2 x 0.06 m.
    EXPECT_TRUE(contains(texts, "3000"));
    EXPECT_TRUE(contains(texts, "1200"));
    EXPECT_TRUE(contains(texts, "60+70"));
    // The full 3.0 x 1.2 m gives 3.6, less the 0.3 x 0.3 m opening and three 86 mm square boxes:
    // 3.487812 m2. Times 0.06 m that is 0.20927 m3, so the cell reads "0.209".
    const double area = 3.6 - 0.09 - 3 * 0.086 * 0.086;
    char volume[32];
    std::snprintf(volume, sizeof volume, "%.3f", area * 0.06);
    EXPECT_TRUE(contains(texts, volume)) << volume << "\n" << testing::PrintToString(texts);
    EXPECT_TRUE(contains(texts, "YB1"));
    // Bars: six 2960 mm X bars of 8 mm and four 1160 mm Z bars; weights within 0.5 % of the
    // unit mass of an 8 mm bar (0.395 kg/m).
    EXPECT_TRUE(contains(texts, "2960"));
    // Total lengths, count times bar length: 17760 mm and 4640 mm. Each bar is 40 mm shorter than
    // the panel side it runs along.
    EXPECT_TRUE(contains(texts, std::to_string(2960 * 6)));
    EXPECT_TRUE(contains(texts, std::to_string(1160 * 4)));
    // The literal is split before the 8 because a hex escape takes every hex digit that follows;
    // written as one literal, the 8 would become part of the last escape.
    const std::string grade8 = "\xee\x94\xb2" "8";  // U+E532, grade index 2
    EXPECT_TRUE(contains(texts, "6" + grade8));
    EXPECT_TRUE(contains(texts, "4" + grade8));
    bool xWeight = false;
    for (const std::string& t : texts)
        if (t.size() > 2 && t.find('.') != std::string::npos && std::isdigit(static_cast<unsigned char>(t[0]))) {
            // stod throws on text that does not start with a number, hence the test for a leading
            // digit. The cast there is needed because isdigit is undefined for the negative char
            // values that UTF-8 bytes can have.
            const double v = std::stod(t);
            // 0.395 x 2.96 x 6 is 7.015 kg, so a cell from about 6.980 to 7.050 passes.
            if (std::fabs(v - 0.395 * 2.96 * 6) <= 0.005 * 0.395 * 2.96 * 6)
                xWeight = true;
        }
    EXPECT_TRUE(xWeight);
    EXPECT_TRUE(contains(texts, "合计"));
    // Embedded parts: two types, in order of appearance, counts 2 and 1, the default remark.
    EXPECT_TRUE(contains(texts, "XH-A"));
    EXPECT_TRUE(contains(texts, "XH-B"));
    EXPECT_TRUE(contains(texts, "PVC线盒"));
    EXPECT_TRUE(contains(texts, "86X86，高度100，接Φ4X20锁母"));
    // The hole legend: one square opening.
    EXPECT_TRUE(contains(texts, "方洞1"));
    EXPECT_TRUE(contains(texts, "300 X 300"));
    EXPECT_TRUE(contains(texts, "备注:该构件制作数量，另须仔细核对各层结构平面图、建筑平面图以及预制构件布置平面图无误后才可下料生产。"));
    // The legend's outline on "PC-线盒", the larger side 75 units.
    EXPECT_TRUE(contains(mtextsOf(dump, "LWPOLYLINE"), "PC-线盒"));

    // A real CAD client prints it: one page with ink on it.
    if (!std::filesystem::exists("/usr/bin/librecad"))
        GTEST_SKIP() << "LibreCAD is not installed";
    // All checks of the tables' contents have run by now; only the printing depends on installed
    // programs. The offscreen Qt platform lets the program run without a display.
    const std::string pdf = (dir.path() / "tables.pdf").string();
    std::string out;
    ASSERT_EQ(testsupport::runProgram(
                  {"/usr/bin/env", "QT_QPA_PLATFORM=offscreen", "librecad", "dxf2pdf", "-a", "-o", pdf, path}, &out),
              0)
        << out;
    ASSERT_TRUE(std::filesystem::exists(pdf)) << out;
    if (std::filesystem::exists("/usr/bin/pdfinfo")) {
        ASSERT_EQ(testsupport::runProgram({"/usr/bin/pdfinfo", pdf}, &out), 0) << out;
        const size_t at = out.find("Pages:");
        ASSERT_NE(at, std::string::npos) << out;
        // 6 is the length of "Pages:"; stoi skips the blanks before the number.
        EXPECT_EQ(std::stoi(out.substr(at + 6)), 1) << out;
    }
    if (std::filesystem::exists("/usr/bin/pdftoppm")) {
        const std::string image = (dir.path() / "tables").string();
        ASSERT_EQ(testsupport::runProgram({"/usr/bin/pdftoppm", "-r", "40", "-singlefile", "-gray", pdf, image}, &out),
                  0)
            << out;
        // With -singlefile and -gray, pdftoppm writes one image named after the given root plus
        // ".pgm". A blank page would have too few dark pixels.
        EXPECT_GT(testsupport::darkPixels(image + ".pgm"), 100u);
    }
}

TEST(SlabSheetTables, SwitchesOffLeaveOnlyTheNote)
{
    auto panel = workedPanel();
    SlabSheetData sheet;
    sheet.group = {panel.get()};
    sheet.switches.fill(0);
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "note.dxf").string();
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument(path, false));
    VORN::Vector3 cursor(0, 5, 0);
    doc.beginBlock({}, DRW_Coord(0, 0, 0), "PC-表格线", true);
    panel->drawSheetTables(doc, cursor, "B-10-1", sheet);
    doc.endBlock();
    ASSERT_TRUE(doc.save());
    // The cursor started at 5 and ends at -0.125, so its final height is not an offset from the
    // starting one.
    EXPECT_FLOAT_EQ(cursor.y, -0.125f);
    const test::EzdxfDump dump = test::readWithEzdxf(path);
    const std::vector<std::string> texts = mtextsOf(dump);
    // Stops here on an empty list, since the next line reads the first entry.
    ASSERT_EQ(texts.size(), 1u) << dump.raw;
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(texts[0].rfind("备注:", 0), 0u);
}

TEST(SlabSheetTables, LiftingRingRemarkPerAnchorRow)
{
    struct Case {
        int type, row;
        float lengthL3, lengthL4;
        const char* expected;
    };
    // Type 3 reads H and the larger of a and c from the standard anchor table.
    const Case cases[] = {
        {3, 2, 0.05f, 0.05f, "H:210 R:11 D:14 B:50"},
        {3, 4, 0.05f, 0.05f, "H:300 R:15 D:14 B:50"},
        {3, 8, 0.05f, 0.06f, "H:700 R:33 D:14 B:50 , 60"},
        {1, 0, 0.05f, 0.05f, "H:110 R:40 D:14 B:50"},
    };
    for (const Case& c : cases) {
        RingRebarProperty record;
        record.type = c.type;
        record.anchorSize = c.row;
        record.rebarRadius = 0.007f;
        record.lengthL3 = c.lengthL3;
        record.lengthL4 = c.lengthL4;
        // D is the bar radius doubled in millimetres, 0.007 m giving 14. B is 50 when both lengths
        // are 0.05 m, and lists the two as "50 , 60" when they differ.
        EXPECT_EQ(liftingRingRemark(record), c.expected) << c.type << " " << c.row;
    }
    // A 10 mm bar: 0.005 x 2000 is 10, not 9.
    EXPECT_EQ(truncScaledDecimal(0.005f, 2000), 10);
    EXPECT_EQ(truncScaledDecimal(0.0295f, 2000), 59);
    // 0.0225 x 500 is 11.25, and the fraction is dropped.
    EXPECT_EQ(truncScaledDecimal(0.0225f, 500), 11);
}

TEST(SlabSheetTables, HoleGroupsByShapeAndSize)
{
    auto panel = pipeline::rectangle(3.0f, 1.2f);
    panel->baseOutline.lines.push_back(circleLine(0.5f, 0.5f, 0.15f));
    panel->baseOutline.lines.push_back(rectangleLine(1.0f, 0.2f, 1.6f, 0.6f, 2));
    panel->baseOutline.lines.push_back(circleLine(2.0f, 0.5f, 0.2f));
    panel->baseOutline.lines.push_back(circleLine(2.5f, 0.5f, 0.15f));
    SingleLine triangle;  // three vertices: not a hole for the legend
    for (const Vector3& p : {Vector3(0.1f, 0, 0.9f), Vector3(0.3f, 0, 0.9f), Vector3(0.2f, 0, 1.1f)})
        triangle.addPoint(p, 0);
    triangle.closed = true;
    triangle.kind = 1;
    panel->baseOutline.lines.push_back(triangle);

    std::vector<HoleGroup> groups;
    panel->collectHoleGroups(groups);
    // Five outlines were added: the two circles of radius 0.15 share a group and the triangle is
    // left out, which leaves three.
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].name, "圆洞1");
    EXPECT_EQ(groups[0].count, 2);
    EXPECT_NEAR(groups[0].halfSize.x * 2, 0.3f, 1e-6);
    EXPECT_EQ(groups[1].name, "方洞1");
    EXPECT_EQ(groups[1].count, 1);
    // Groups stand in order of first appearance, but numbers run per shape: the third group is the
    // second round one.
    EXPECT_EQ(groups[2].name, "圆洞2");
    // Moved to the origin, closed, circle flag kept.
    EXPECT_NEAR(groups[1].outline.vertices[0].x, -0.3f, 1e-6);
    // The rectangle's centre is (1.3, 0.4), so its first corner (1.0, 0.2) becomes (-0.3, -0.2).
    EXPECT_NEAR(groups[1].outline.vertices[0].z, -0.2f, 1e-6);
    EXPECT_TRUE(groups[2].outline.closed);
    EXPECT_TRUE(groups[2].outline.isCircle);
}

TEST(SlabSheetTables, TenNamesGoToTheSeparateTable)
{
    std::vector<std::shared_ptr<subPlate>> panels;
    std::vector<std::shared_ptr<FloorLayer>> floors;
    std::vector<BaseObject*> group;
    for (int i = 0; i < 10; ++i) {
        panels.push_back(pipeline::rectangle(3.0f, 1.2f));
        floors.push_back(onFloor(panels.back(), "YB" + std::to_string(i + 1)));
        // The group holds raw pointers; the panels vector owns the objects and must outlive it.
        group.push_back(panels.back().get());
    }
    // Ten names with the last argument true are replaced by a one-line reference to the separate
    // table. With it false the names are listed, and YB10, the last one, shows that the list runs
    // to its end.
    const SlabNamesText ten = slabGroupNamesText(group, 0, 10, "B-10-7", true);
    EXPECT_EQ(ten.text, "详见表 B-10-7底板编号");
    EXPECT_EQ(ten.lines, 1);
    const SlabNamesText listed = slabGroupNamesText(group, 0, 10, "B-10-7", false);
    EXPECT_NE(listed.text.find("YB10"), std::string::npos);
    // The same group cut to nine names stays listed even with the argument true, which puts the
    // limit between nine and ten.
    const SlabNamesText nine = slabGroupNamesText(group, 0, 9, "B-10-7", true);
    EXPECT_NE(nine.text.find("YB9"), std::string::npos);
    EXPECT_EQ(nine.text.find("详见表"), std::string::npos);
}

}  // namespace
}  // namespace zel
