// Coded symbol blocks, polar dimensions and bar legend codes.
#include <gtest/gtest.h>

#include <cmath>

#include "BlockCount.h"
#include "EzdxfDump.h"
#include "TestSupport.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/PolarDimensions.h"
#include "dxf/RebarLegend.h"
#include "dxf/dx_data.h"
#include "dxfrw/DRW_Entities.h"
#include "dxfrw/DRW_Objects.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "vorn/core/Matrix4.h"

namespace zel {
namespace {

using test::blocksNamed;
using VORN::Vector3;

// Each add call puts its own insert in the model space, while the definition is shared by the
// marks of the same number and direction. Four up marks and two left marks numbered 1 therefore
// give six inserts but one "1-1_xu" and one "1-1_yl". "1-1_xd" must be absent because no down mark
// was added.
TEST(CodedBlocks, SectionMarksOneDefinitionPerNumberAndKind)
{
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument("x.dxf", false));
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(doc.addSectionMarkUp(Vector3(float(i), 0, 0), "PC-符号", 1, 1.0f));
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(doc.addSectionMarkLeft(Vector3(0, float(i), 0), "PC-符号", 1, 1.0f));
    doc.defineCodedBlocks();
    EXPECT_EQ(blocksNamed(doc, "1-1_xu"), 1);
    EXPECT_EQ(blocksNamed(doc, "1-1_yl"), 1);
    EXPECT_EQ(blocksNamed(doc, "1-1_xd"), 0);
    int inserts = 0;
    for (DRW_Entity* e : doc.data->modelSpace->entities)
        inserts += e->eType == DRW::INSERT;
    EXPECT_EQ(inserts, 6);
    dx_ifaceBlock* up = doc.findBlock("1-1_xu");
    // This must stop the test on failure: the lines below index the entities, and the static_cast
    // of the third one relies on this order.
    ASSERT_EQ(up->entities.size(), 3u);  // hatch, bar, number
    EXPECT_EQ(up->entities[0]->eType, DRW::HATCH);
    EXPECT_EQ(up->entities[1]->eType, DRW::LWPOLYLINE);
    auto* text = static_cast<DRW_MText*>(up->entities[2]);
    EXPECT_EQ(text->text, "1");
    EXPECT_EQ(text->basePoint, DRW_Coord(0, 50, 0));
    // The number's place depends on the direction: 50 above the origin for the up mark, 45 to the
    // left of it for the left mark.
    auto* left = static_cast<DRW_MText*>(doc.findBlock("1-1_yl")->entities[2]);
    EXPECT_EQ(left->basePoint, DRW_Coord(-45, 0, 0));
}

// Marks are drawn with the per-code layer option on, then checked twice: as blocks and layers in
// the document after the save, and as rows that ezdxf reads from the file.
TEST(CodedBlocks, CableBoxesWaterStopsAndLegendMarkers)
{
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "coded.dxf").string();
    DXF_IO doc;
    doc.exportOptions = std::make_shared<ExportDxfParm>();
    doc.exportOptions->cableBoxAndWaterStopOwnLayers = true;
    ASSERT_TRUE(doc.newDocument(path, false));
    for (int code = -1; code <= 20; ++code)
        doc.addCableBoxMark(Vector3(float(code) * 200, 0, 0), "PC-线盒", code, 1.0f);
    // Code 3 was already used in the loop, on another layer name. The insert's layer is still
    // built from the name given in this call plus the code.
    DRW_Insert* second = doc.addCableBoxMark(Vector3(0, 500, 0), "PC-背面预埋", 3, 1.0f);
    EXPECT_EQ(second->layer, "PC-背面预埋3");
    // Code 0 adds no suffix, so the insert stays on the layer passed in.
    DRW_Insert* zero = doc.addCableBoxMark(Vector3(0, 700, 0), "PC-线盒", 0, 1.0f);
    EXPECT_EQ(zero->layer, "PC-线盒");
    doc.addWaterStopMark(Vector3(0, 1000, 0), 2, 1.0f);
    for (int code : {0, 2, 4, 5, 9, 12})
        doc.addPartLegendMark(Vector3(float(code) * 3000, 5000, 0), code, 0.05f);
    // The down and right marks have no expectations of their own here; they are covered by the
    // save and by ezdxf's audit of the file.
    doc.addSectionMarkDown(Vector3(0, -500, 0), "PC-符号", 2, 1.0f);
    doc.addSectionMarkRight(Vector3(0, -800, 0), "PC-符号", 3, 1.0f);
    // Unlike the test above, this one never calls defineCodedBlocks() itself, yet it looks the
    // definitions up once the save is done.
    ASSERT_TRUE(doc.save()) << doc.lastError();

    // Frames: the square alone for 20 and the negative code, with strokes before the frame.
    auto frame = [&doc](int code) {
        dx_ifaceBlock* b = doc.findBlock("B_XH" + std::to_string(code));
        EXPECT_TRUE(b) << code;
        return b ? static_cast<DRW_LWPolyline*>(b->entities.back()) : nullptr;
    };
    EXPECT_EQ(frame(20)->vertlist.size(), 5u);
    EXPECT_EQ(frame(-1)->vertlist.size(), 5u);
    EXPECT_EQ(frame(0)->vertlist.size(), 8u);
    EXPECT_EQ(frame(3)->vertlist.size(), 10u);
    // Colour 0 is BYBLOCK in DXF. Together with the ByBlock line type it lets the one shared
    // definition take its look from each insert, whichever layer that insert is on.
    EXPECT_EQ(frame(0)->lineType, "ByBlock");
    EXPECT_EQ(frame(0)->color, 0);
    // The frame is included in these counts, which leaves 2, 8 and 2 entities drawn before it.
    EXPECT_EQ(doc.findBlock("B_XH2")->entities.size(), 3u);
    EXPECT_EQ(doc.findBlock("B_XH17")->entities.size(), 9u);
    EXPECT_EQ(doc.findBlock("B_XH7")->entities.size(), 3u);

    // Per-kind layers: one per non-zero code at its first use, with colour 45.
    int layer3 = 0, layer0 = 0;
    // Matches are summed rather than searched for, so a second record of the same name would show
    // up as 2.
    for (const DRW_Layer& l : doc.data->layers) {
        layer3 += l.name == "PC-线盒3";
        layer0 += l.name == "PC-线盒0";
        if (l.name == "PC-线盒3") {
            EXPECT_EQ(l.color, 45);
        }
        if (l.name == "PC-止水节2") {
            EXPECT_EQ(l.color, 4);
        }
    }
    EXPECT_EQ(layer3, 1);
    EXPECT_EQ(layer0, 0);

    const test::EzdxfDump d = test::readWithEzdxf(path);
    ASSERT_EQ(d.first("audit.errors"), "0") << d.raw.substr(0, 2000);
    EXPECT_EQ(d.first("audit.fixes"), "0") << d.first("audit.fix");
    EXPECT_FALSE(d.get("layer.PC-线盒3").empty());
    EXPECT_TRUE(d.get("layer.PC-背面预埋3").empty());  // the code's layer was named by its first caller

    // The water stop: a circle and the arc through (0, 50) and (0, -50).
    const auto arc = d.get("blockent.B_ZSJ2.1");
    ASSERT_GE(arc.size(), 9u);
    EXPECT_EQ(arc[0], "ARC");
    // Field 5 holds the centre as "x,y", field 6 the radius, and fields 7 and 8 the start and end
    // angles in degrees. The centre's y is not read: the sine checks below take it as zero.
    const double cx = std::stod(arc[5].substr(0, arc[5].find(','))), r = std::stod(arc[6]);
    // DXF arcs run counterclockwise from start to end. Starting at (0, 50) and ending at (0, -50)
    // makes the arc pass on the left of its centre; with the ends swapped, the signs below would
    // not match.
    const double a0 = std::stod(arc[7]) * M_PI / 180, a1 = std::stod(arc[8]) * M_PI / 180;
    // The angles are single-precision values: the ends meet the points within a few thousandths.
    EXPECT_NEAR(cx + r * std::cos(a0), 0.0, 5e-3);
    EXPECT_NEAR(r * std::sin(a0), 50.0, 5e-3);
    EXPECT_NEAR(cx + r * std::cos(a1), 0.0, 5e-3);
    EXPECT_NEAR(r * std::sin(a1), -50.0, 5e-3);

    // Legend markers: colours by code mod 10; rings (two loops) from k = 5 on; 12 looks like 2.
    struct Legend {
        int code, colour, loops;
        const char* inner;
    };
    const Legend legends[] = {{0, 150, 1, "LWPOLYLINE"}, {2, 2, 1, "LWPOLYLINE"}, {4, 160, 1, "CIRCLE"},
                              {5, 221, 2, "LWPOLYLINE"}, {9, 6, 2, "CIRCLE"},     {12, 2, 1, "LWPOLYLINE"}};
    for (const Legend& l : legends) {
        SCOPED_TRACE(l.code);
        const auto hatch = d.get("blockent.B_CB" + std::to_string(l.code) + ".0");
        ASSERT_GE(hatch.size(), 7u);
        EXPECT_EQ(hatch[0], "HATCH");
        EXPECT_EQ(hatch[3], std::to_string(l.colour));
        EXPECT_EQ(hatch[7], std::to_string(l.loops));
        // Field 1 of the hatch row is its handle, which is also the key of its loop rows: ".0" is
        // the first loop and ".1" the second.
        const auto first = d.get("hatch." + hatch[1] + ".0");
        ASSERT_EQ(first.size(), 2u);
        EXPECT_NE(first[1].find(l.inner), std::string::npos) << first[1];
        if (l.loops == 2) {
            EXPECT_NE(d.get("hatch." + hatch[1] + ".1")[1].find("CIRCLE"), std::string::npos);
        }
    }
    // Entity 4 of both blocks is compared field by field, since 12 mod 10 is 2 and both codes
    // should draw the same shape.
    auto polygon12 = d.get("blockent.B_CB12.4"), polygon2 = d.get("blockent.B_CB2.4");
    ASSERT_GT(polygon2.size(), 2u);
    polygon12.erase(polygon12.begin() + 1);  // handles differ
    polygon2.erase(polygon2.begin() + 1);
    EXPECT_EQ(polygon12, polygon2);
}

// newDocument() is not called here. The add calls then have no insert to return and give null, but
// the code is still entered in its set.
TEST(CodedBlocks, RecordedWithoutDrawingData)
{
    DXF_IO doc;
    EXPECT_EQ(doc.addSectionMarkUp(Vector3(), "PC-符号", 4, 1.0f), nullptr);
    EXPECT_EQ(doc.addCableBoxMark(Vector3(), "PC-线盒", 5, 1.0f), nullptr);
    EXPECT_EQ(doc.sectionCodesXU.count(4), 1u);
    EXPECT_EQ(doc.cableBoxCodes.count(5), 1u);
    // The number is repeated around a hyphen. This is the stem that the direction suffix follows
    // in block names such as "1-1_xu".
    EXPECT_EQ(DXF_IO::sectionMarkName(12), "12-12");
}

// The five points make two rings: three points at about 1 m and one at 2 m. That gives two
// circles, and four lines, one for each point that has a direction. The four angular dimensions
// are three between neighbours on the first ring, including the closing one, and one on the ring
// with a single point.
TEST(PolarDimensions, RingsRadialLinesAndAngles)
{
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "polar.dxf").string();
    auto doc = std::make_shared<DXF_IO>();
    ASSERT_TRUE(doc->newDocument(path, false));
    PolarPointMap points;
    auto add = [&points](double x, double y) { points[polarPointKey(x, y)] = VORN::Vector2(float(x), float(y)); };
    add(1.0, 0.0);
    add(0.0, 1.0015);  // same ring (within 2 mm)
    add(-1.0, 0.0);
    add(0.0, 2.0);     // a ring of its own with a single point
    add(0.0, 0.0);     // the centre itself: no direction, skipped
    writePolarDimensions(doc, Vector3(100, 200, 0), Vector3(0, 0, 0), points, 2.0f, 1.0f, false);
    ASSERT_TRUE(doc->save()) << doc->lastError();
    // The point at the centre has zero length and so no angle of its own; it must not leave a bad
    // value or a dropped entity behind.
    EXPECT_EQ(doc->nonFiniteValues(), 0);
    EXPECT_EQ(doc->droppedEntities(), 0);
    int circles = 0, radial = 0, angular = 0, lines = 0;
    for (DRW_Entity* e : doc->data->modelSpace->entities) {
        circles += e->eType == DRW::CIRCLE;
        radial += e->eType == DRW::DIMRADIAL;
        angular += e->eType == DRW::DIMANGULAR;
        lines += e->eType == DRW::LINE;
    }
    EXPECT_EQ(circles, 2);
    EXPECT_EQ(radial, 3);
    EXPECT_EQ(angular, 4);
    EXPECT_EQ(lines, 4);

    const test::EzdxfDump d = test::readWithEzdxf(path);
    ASSERT_EQ(d.first("audit.errors"), "0") << d.raw.substr(0, 2000);
    EXPECT_EQ(d.first("audit.fixes"), "0") << d.first("audit.fix");
    // The angular dimensions of the first ring: neighbours 90 degrees apart and 180 (closing).
    std::vector<double> angles;
    for (const auto& [key, row] : d.withPrefix("model.")) {
        // The low three bits of a DXF dimension's type give its kind, 2 being angular; higher bits
        // are flags. A stored 34, for example, is 32 + 2 and still counts. The entity name is
        // tested first, so field 5 is parsed only for dimensions.
        if (row[0] != "DIMENSION" || (std::stoi(row[5]) & 7) != 2)
            continue;
        auto xy = [](const std::string& s) {
            // std::stod stops at the first character that is not part of the number, so a z after
            // a second comma does no harm.
            return std::pair<double, double>(std::stod(s.substr(0, s.find(','))), std::stod(s.substr(s.find(',') + 1)));
        };
        // defpoint: the second line's end (the centre); defpoint2: the first line's start (P);
        // defpoint4: the second line's start (Q).
        const auto c = xy(row[7]);
        const auto p = xy(row[9]);
        const auto q = xy(row[11]);
        const double a = std::atan2(p.second - c.second, p.first - c.first);
        const double b = std::atan2(q.second - c.second, q.first - c.first);
        // atan2 can give 180 or -180 degrees for the point at (-1, 0), depending on rounding.
        // Against 90, the latter differs by 270, which the fold below turns back into 90.
        double diff = std::fabs(a - b) * 180 / M_PI;
        if (diff > 180)
            diff = 360 - diff;
        // Rounding to whole degrees is what allows the exact comparison of doubles below.
        angles.push_back(std::round(diff));
    }
    std::sort(angles.begin(), angles.end());
    // The 0 comes from the ring with one point, whose dimension starts and ends at the same
    // direction.
    EXPECT_EQ(angles, (std::vector<double>{0, 90, 90, 180}));

    // With no points the last argument decides: false writes nothing, true still writes one radial
    // dimension.
    auto empty = std::make_shared<DXF_IO>();
    ASSERT_TRUE(empty->newDocument("x.dxf", false));
    writePolarDimensions(empty, Vector3(), Vector3(), {}, 1.0f, 1.0f, false);
    EXPECT_TRUE(empty->data->modelSpace->entities.empty());
    writePolarDimensions(empty, Vector3(), Vector3(), {}, 1.0f, 1.0f, true);
    ASSERT_EQ(empty->data->modelSpace->entities.size(), 1u);
    EXPECT_EQ(empty->data->modelSpace->entities[0]->eType, DRW::DIMRADIAL);
}

TEST(PolarDimensions, BarPositionsByMillimetreCell)
{
    auto group = std::make_shared<RebarBatch>();
    // The expected position is the first point of the bar's line moved by its offset: (0.1, 0.2)
    // plus (1, 0) gives (1.1, 0.2).
    auto addBar = [&group](float x, float y) {
        auto bar = group->addRebar(RebarKind::Plain);
        SingleLine line;
        line.addPoint(Vector3(0.1f, 0.2f, 0));
        line.addPoint(Vector3(0.1f, 0.9f, 0));
        bar->getShape().lines.push_back(line);
        bar->assignOffset(Vector3(x, y, 0));
    };
    addBar(1.0f, 0.0f);
    addBar(1.0002f, 0.0f);  // the same millimetre cell: replaces the first
    addBar(2.0f, 0.0f);
    PolarPointMap points;
    collectBarPositions(VORN::Matrix4::IDENTITY, group.get(), points);
    ASSERT_EQ(points.size(), 2u);
    // The key made from 1.1 finds the bar at 1.1002, as both fall in one cell. The stored x tells
    // which bar was kept: the later one.
    const auto it = points.find(polarPointKey(1.1, 0.2));
    ASSERT_NE(it, points.end());
    EXPECT_FLOAT_EQ(it->second.x, 1.1002f);
    // A null batch neither adds to the map nor clears what earlier calls collected.
    collectBarPositions(VORN::Matrix4::IDENTITY, nullptr, points);
    EXPECT_EQ(points.size(), 2u);
}

TEST(RebarLegend, CodesAndScheduleNames)
{
    struct Code {
        int kind, index;
        const char* text;
    };
    // The index is zero-based and the printed number is one higher: kind 76 with index 4 gives
    // "SPM5". The kind chooses the text before the number, which may be empty as for 30, 74 and 5.
    // Kind 56 gives a fixed word without a number.
    const Code codes[] = {{11, 0, "2Zb1"}, {76, 4, "SPM5"}, {56, 7, "通气孔"}, {30, 2, "3"},
                          {74, 2, "3"},    {5, 2, "3"},     {47, 1, "Za2"},  {53, 0, "1G1"}};
    for (const Code& c : codes)
        EXPECT_EQ(rebarLegendCode(c.kind, c.index).asUTF8(), c.text) << c.kind;
    struct Name {
        int kind;
        bool plain;
        const char* text;
    };
    // The flag selects a different wording for kinds such as 22 and 33. Kinds 10 and 77 give an
    // empty name when it is set.
    const Name names[] = {{22, false, "边缘构件/砼墙套筒处箍筋"}, {22, true, "砼墙套筒箍筋"}, {33, false, "外饰面墙水平筋"},
                          {33, true, "外墙水平筋"}, {14, false, "连梁底部纵筋"}, {10, true, ""}, {77, true, ""},
                          {53, true, "箍筋"}, {54, false, "箍筋"}};
    for (const Name& n : names)
        EXPECT_EQ(rebarScheduleName(n.kind, n.plain).asUTF8(), n.text) << n.kind;
}

}  // namespace
}  // namespace zel
