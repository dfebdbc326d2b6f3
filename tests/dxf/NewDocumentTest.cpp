// A new drawing: its tables and symbol blocks, saved and read back by ezdxf.
#include <gtest/gtest.h>

#include <cmath>

#include "EzdxfDump.h"
#include "TestSupport.h"
#include "dxf/DXF_IO.h"
#include "dxf/dx_data.h"
#include "dxfrw/DRW_Entities.h"
#include "dxfrw/DRW_Objects.h"
#include "foundation/DrawingLayerTable.h"

namespace zel {
namespace {

// The bool parameter picks the form of the saved file: false for text, true for binary.
class SavedFreshDocument : public ::testing::TestWithParam<bool> {};

TEST_P(SavedFreshDocument, TablesAndSymbolBlocksReadBackByEzdxf)
{
    const bool binary = GetParam();
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "fresh.dxf").string();
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument(path, binary));
    ASSERT_TRUE(doc.save()) << doc.lastError();
    EXPECT_EQ(doc.nonFiniteValues(), 0);
    const test::EzdxfDump d = test::readWithEzdxf(path);
    // An empty dump would make every later lookup fail with little to go on, so the test stops
    // here and prints the raw output of the reader.
    ASSERT_FALSE(d.rows.empty()) << d.raw;
    EXPECT_EQ(d.first("audit.errors"), "0") << d.raw;
    EXPECT_EQ(d.first("audit.fixes"), "0") << d.raw;

    // Layers: the table's names and colours, DASHDOT2 on the axis layer only, then "0".
    for (int i = 0; i < kDeclaredDrawingLayerCount; ++i) {
        const std::string name(drawingLayerTable[size_t(i)]);
        const auto row = d.get("layer." + name);
        // Must be an ASSERT, because the next lines index row[0] and row[1].
        ASSERT_EQ(row.size(), 2u) << name;
        EXPECT_EQ(row[0], std::to_string(drawingLayerColours[size_t(i)])) << name;
        EXPECT_EQ(row[1], name == "PC-轴线" ? "DASHDOT2" : "CONTINUOUS") << name;
    }
    EXPECT_EQ(d.get("layer.0"), (std::vector<std::string>{"7", "CONTINUOUS"}));

    const std::pair<const char*, std::vector<std::string>> lineTypes[] = {
        {"DOT", {"2", "12.5"}}, {"DASHED", {"2", "37.5"}}, {"DASHDOT2", {"4", "50.0"}}, {"DIVDE2", {"6", "62.5"}}};
    for (const auto& [name, expected] : lineTypes)
        EXPECT_EQ(d.get(std::string("ltype.") + name), expected) << name;

    // Readers without Tssdeng.shx still find a Chinese big font, on "Standard" and on the style
    // the Chinese texts are written in.
    EXPECT_EQ(d.get("style.Standard"), (std::vector<std::string>{"Tssdeng.shx", "0.7", "gbcbig.shx"}));
    EXPECT_EQ(d.get("style.TK_Text"), (std::vector<std::string>{"STSONG.TTF", "0.7", ""}));
    EXPECT_EQ(d.get("style.wqy-microhei"), (std::vector<std::string>{"gbenor.shx", "0.7", "gbcbig.shx"}));

    const std::pair<const char*, const char*> jz[] = {
        {"dimasz", "25.0"}, {"dimexo", "62.5"}, {"dimdli", "0.0"}, {"dimexe", "25.0"}, {"dimdle", "25.0"},
        {"dimtxt", "62.5"}, {"dimcen", "0.0"},  {"dimgap", "25.0"}, {"dimtad", "1"},    {"dimtofl", "1"},
        {"dimtix", "1"},    {"dimclrt", "7"},   {"dimdec", "0"},    {"dimtmove", "2"},  {"dimscale", "1.0"},
        {"dimblk", "_ArchTick"}, {"dimtxsty", "Standard"}};
    // Numbers are compared as the text in the dump, so "25.0" and "1" are not interchangeable with
    // "25" and "1.0".
    for (const auto& [var, value] : jz)
        EXPECT_EQ(d.first(std::string("dimstyle.JZ_25.") + var), value) << var;
    // Standard keeps its own arrow size beside the 25.0 of JZ_25, which shows that the values of
    // one style do not spill into the other.
    EXPECT_EQ(d.first("dimstyle.Standard.dimasz"), "0.18");

    EXPECT_EQ(d.first("appid.KVTA"), "1");
    // The last figure is 13360.9 held in single precision: floats of that size step by 1/1024, and
    // the nearest step to 0.9 is 922/1024 = 0.900390625.
    EXPECT_EQ(d.get("vport.*ACTIVE"), (std::vector<std::string>{"0.0", "0.0", "13360.900390625"}));
    if (!binary) {
        EXPECT_EQ(d.first("comment"), "KVTA DXF file");
    }

    // The symbol blocks, in order, each based at the origin, with their entity counts.
    const std::pair<const char*, int> blocks[] = {
        {"_ArchTick", 1},     {"dd_point", 3},        {"mj_Lift", 26},       {"mj_Pierce", 3},
        {"mj_CircleHole", 1}, {"mj_RectHole", 4},     {"ap_rect", 6},        {"ap_screw", 14},
        {"link_bolt", 2},     {"mj_support", 8},      {"plate_direction", 3}, {"plate_liftpoint", 2},
        {"bbhfx_x", 1},       {"wkdirfx_x", 1},       {"mian_c_0", 2},       {"mian_c_1", 2},
        {"mian_c_2", 2},      {"mian_c_3", 2},        {"mian_m_0", 2},       {"mian_m_1", 2},
        {"mian_m_2", 2},      {"mian_m_3", 2},        {"mian_j_0", 2},       {"mian_j_1", 2},
        {"mian_j_2", 2},      {"mian_j_3", 2},        {"mian_hach_0", 2},    {"mian_hach_1", 2},
        {"mian_hach_2", 2},   {"mian_hach_3", 2},     {"biaogao_1", 1},      {"tag_point", 2},
        {"wbt_LinkHolder", 9}, {"wbt_PositionLimiter", 3}, {"liftRingSymbol", 6}, {"SleeveSymbol", 8},
        {"AnchorageHead", 10}, {"levelOneSleeve", 4}, {"prestressRbSymble", 5}};
    // Collects the names in table order while the rows are checked, so that the order can be
    // compared as a whole afterwards.
    std::vector<std::string> order;
    for (const auto& [name, count] : blocks) {
        order.emplace_back(name);
        EXPECT_EQ(d.get(std::string("block.") + name), (std::vector<std::string>{std::to_string(count), "0.0,0.0"}))
            << name;
    }
    // Comparing whole lists also catches an extra block or two swapped ones, which the lookups by
    // name above would pass.
    EXPECT_EQ(d.get("blockorder"), order);

    // Every hatch loop names the entity it was built from.
    const auto hatches = d.withPrefix("hatch.");
    // Without this the loop below would pass on a drawing that has no hatches.
    EXPECT_FALSE(hatches.empty());
    for (const auto& [key, row] : hatches) {
        ASSERT_EQ(row.size(), 2u) << key;
        EXPECT_EQ(row[0], "PolylinePath") << key;
        EXPECT_TRUE(row[1].find(":LWPOLYLINE") != std::string::npos || row[1].find(":CIRCLE") != std::string::npos)
            << key << " " << row[1];
    }
    if (!binary) {
        // $HANDSEED is the next free handle, so it has to lie above the highest one in use, or a
        // program that adds entities would give out a handle twice. std::stol reads base ten here,
        // so both rows must hold decimal numbers.
        EXPECT_GT(std::stol(d.first("header.$HANDSEED")), std::stol(d.first("handles.max")));
        // The header's dimension variables are the style's, for readers that size dimensions
        // from the header alone.
        EXPECT_EQ(d.first("header.$DIMSTYLE"), "JZ_25");
        EXPECT_EQ(d.first("header.$DIMTXT"), "62.5");
        EXPECT_EQ(d.first("header.$DIMASZ"), "25.0");
        EXPECT_EQ(d.first("header.$DIMSCALE"), "1.0");
        std::string out;
        // A second check from outside: the audit command of ezdxf runs on the same file, and both
        // its exit code and its closing message are tested.
        EXPECT_EQ(testsupport::runProgram({testsupport::debianPython(), "-m", "ezdxf", "audit", path}, &out), 0);
        EXPECT_NE(out.find("No errors found"), std::string::npos) << out;
    }
}

// Each value makes its own run of the whole test, so a fault in one form is reported apart from
// the other.
INSTANTIATE_TEST_SUITE_P(TextAndBinary, SavedFreshDocument, ::testing::Values(false, true));

TEST(NewDocument, ReadsItsFieldsInMemory)
{
    DXF_IO doc;
    EXPECT_FALSE(doc.hasDrawing());
    // save() is not called in this test, so the path is only a name held by the document.
    ASSERT_TRUE(doc.newDocument("unused.dxf", false));
    const dx_data& data = *doc.data;
    std::string comment = data.header.comments;
    EXPECT_EQ(comment, "KVTA DXF file");
    std::string value;
    EXPECT_TRUE(data.header.getStr("$DWGCODEPAGE", &value));
    EXPECT_EQ(value, "ANSI_936");
    EXPECT_TRUE(data.header.getStr("$TEXTSTYLE", &value));
    EXPECT_EQ(value, "Standard");
    // An ASSERT because front() and back() on an empty list are undefined.
    ASSERT_EQ(data.dimStyles.size(), 2u);
    EXPECT_EQ(data.dimStyles.front().name, "Standard");
    EXPECT_EQ(data.dimStyles.back().name, "JZ_25");
    // The table's layers, the eleven names drawn without a colour, then "0" last.
    ASSERT_EQ(data.layers.size(), size_t(kDrawingLayerCount) + 2 + 1);
    EXPECT_EQ(data.layers.back().name, "0");
    EXPECT_EQ(data.blocks.front()->name, "_ArchTick");
    EXPECT_EQ(data.viewports.size(), 1u);
    EXPECT_EQ(data.viewports.front().grid, 1);
}

// Sets state that drawing leaves behind, calls newDocument again on the same object, and checks
// that neither the drawing nor the counters around it carry over.
TEST(NewDocument, SecondCallStartsClean)
{
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument("a.dxf", false));
    // A thread leaves a block open and a label defined, then the document is renewed.
    doc.beginBlock("left_open", DRW_Coord(0, 0, 0), "0", false);
    doc.defineLabelBlock("0", "A1");
    // Moved off its starting value on purpose: reading -1000 after the second call then proves a
    // reset and not just an untouched field.
    doc.namesTableX = 500;
    doc.contentsPageStarted = true;
    ASSERT_TRUE(doc.newDocument("b.dxf", true));
    EXPECT_EQ(doc.openBlockCount(), 0u);
    EXPECT_FALSE(doc.hasLabelBlock("A1"));
    EXPECT_EQ(doc.namesTableX, -1000);
    EXPECT_EQ(doc.namesTableY, 0);
    EXPECT_FALSE(doc.contentsPageStarted);
    EXPECT_EQ(doc.findBlock("left_open"), nullptr);
    // The first call passed false and "a.dxf", so this and the file name show that the second
    // call's arguments replace the first's.
    EXPECT_TRUE(doc.binary);
    EXPECT_EQ(doc.fileName, "b.dxf");
    // The new line goes to model space, not into the block of the old data.
    doc.addLine(VORN::Vector3(0, 0, 0), VORN::Vector3(1, 1, 0), "0", "BYLAYER", 256);
    // Exactly one entity: model space starts empty, and the line lands there. If the current block
    // still pointed at "left_open", the count would be 0.
    EXPECT_EQ(doc.data->modelSpace->entities.size(), 1u);
    EXPECT_EQ(doc.data->layers.back().name, "0");
    // Still two; tables appended to the old ones instead of replacing them would give four.
    EXPECT_EQ(doc.data->dimStyles.size(), 2u);
}

}  // namespace
}  // namespace zel

namespace zel {
namespace {

// Gives the corners of a polyline rounded to four decimals, so that points computed with sines and
// cosines can be compared exactly with whole numbers. The cast is unchecked: the caller must pass
// a DRW_LWPolyline.
std::vector<std::pair<double, double>> verticesOf(const DRW_Entity* e)
{
    std::vector<std::pair<double, double>> out;
    // A value such as 39.99999997 becomes 40, and -0.00001 becomes -0.0, which compares equal to
    // 0.
    for (const DRW_Vertex2D& v : static_cast<const DRW_LWPolyline*>(e)->vertlist)
        out.emplace_back(std::round(v.x * 1e4) / 1e4, std::round(v.y * 1e4) / 1e4);
    return out;
}

TEST(SymbolBlocks, GeometryOfTheTurnedAndMarkedSymbols)
{
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument("x.dxf", false));
    using V = std::vector<std::pair<double, double>>;

    dx_ifaceBlock* plate = doc.findBlock("plate_direction");
    ASSERT_TRUE(plate);
    // The indexes 0 to 2 used below rely on this count and on the order circle, outline, fill.
    ASSERT_EQ(plate->entities.size(), 3u);
    EXPECT_EQ(static_cast<DRW_Circle*>(plate->entities[0])->radious, 120.0);
    EXPECT_EQ(plate->entities[0]->layer, "PC-安装方向");
    EXPECT_EQ(verticesOf(plate->entities[1]),
              (V{{4, 0}, {40, 0}, {0, 120}, {-40, 0}, {-4, 0}, {-4, -120}, {4, -120}, {4, 0}}));
    // Bit 1 is the closed flag of a polyline. It is clear here because the outline closes by
    // repeating its first point (4, 0) at the end.
    EXPECT_EQ(static_cast<DRW_LWPolyline*>(plate->entities[1])->flags & 1, 0);
    auto* fill = static_cast<DRW_Hatch*>(plate->entities[2]);
    ASSERT_EQ(fill->looplist.size(), 1u);
    // Compares addresses, not shapes: the loop must refer to the very outline that stands in the
    // block, not to an equal copy.
    EXPECT_EQ(fill->looplist[0]->objlist[0].get(), plate->entities[1]);

    EXPECT_EQ(verticesOf(doc.findBlock("bbhfx_x")->entities[0]),
              (V{{32, -200}, {32, 80}, {80, 80}, {0, 200}, {-80, 80}, {-32, 80}, {-32, -200}, {32, -200}}));
    // Each row is the one before it turned a quarter clockwise, (x, y) to (y, -x): (-75, 130)
    // becomes (130, 75), then (75, -130), then (-130, -75). The letter positions below follow the
    // same turn.
    const V faces[4] = {{{-75, 130}, {75, 130}, {0, 0}},
                        {{130, 75}, {130, -75}, {0, 0}},
                        {{75, -130}, {-75, -130}, {0, 0}},
                        {{-130, -75}, {-130, 75}, {0, 0}}};
    const double letters[4][2] = {{0, 86}, {86, 0}, {0, -86}, {-86, 0}};
    for (int k = 0; k < 4; ++k) {
        dx_ifaceBlock* c = doc.findBlock("mian_c_" + std::to_string(k));
        ASSERT_TRUE(c);
        EXPECT_EQ(verticesOf(c->entities[0]), faces[k]) << k;
        // Unlike the arrows, the triangles list three points without repeating the first, so the
        // closed flag has to supply the third side.
        EXPECT_EQ(static_cast<DRW_LWPolyline*>(c->entities[0])->flags & 1, 1);
        auto* letter = static_cast<DRW_MText*>(c->entities[1]);
        EXPECT_EQ(letter->text, "C");
        EXPECT_EQ(letter->basePoint, DRW_Coord(letters[k][0], letters[k][1], 0));
        EXPECT_EQ(letter->height, 60.0);
        EXPECT_EQ(doc.findBlock("mian_hach_" + std::to_string(k))->entities[1]->eType, DRW::HATCH);
    }
    // Line type BYBLOCK and colour 0, which is BYBLOCK in DXF, make the entities take the look of
    // the insert that places them. One entity with a fixed colour would stand out in every
    // placement.
    for (DRW_Entity* e : doc.findBlock("wbt_LinkHolder")->entities) {
        EXPECT_EQ(e->lineType, "BYBLOCK");
        EXPECT_EQ(e->color, 0);
    }
    auto* arc = static_cast<DRW_Arc*>(doc.findBlock("liftRingSymbol")->entities[0]);
    EXPECT_EQ(arc->basePoint, DRW_Coord(500, 700, 0));
    // Angles of an arc are in radians here, so this is a half turn; the comparison is made in
    // single precision, which allows for rounding in the last bits.
    EXPECT_FLOAT_EQ(float(arc->endangle), float(M_PI));
    auto* tag = doc.findBlock("tag_point");
    EXPECT_EQ(static_cast<DRW_Circle*>(tag->entities[0])->radious, 12.0);
    EXPECT_EQ(tag->entities[1]->eType, DRW::HATCH);
    auto* lift = doc.findBlock("plate_liftpoint");
    const auto tri = verticesOf(lift->entities[0]);
    // Guards the reads of tri[1] below.
    ASSERT_EQ(tri.size(), 3u);
    // A point 115 from the origin, 65 degrees below the negative x axis: about (-48.60, -104.23).
    // The tolerance of 1e-4 covers the rounding in verticesOf, which moves a value by at most
    // 0.00005.
    EXPECT_NEAR(tri[1].first, -115 * std::cos(65 * M_PI / 180), 1e-4);
    EXPECT_NEAR(tri[1].second, -115 * std::sin(65 * M_PI / 180), 1e-4);
    EXPECT_EQ(lift->entities[0]->layer, "PC-吊点");
}

}  // namespace
}  // namespace zel
