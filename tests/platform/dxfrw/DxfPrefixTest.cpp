// Every prefix of a complete DXF file, text or binary, is a reader error: a file cut short at any
// byte is refused with a message, never read as if it were whole, and never crashes or hangs.
// Fixtures: a small drawing of varied kinds written by our writer (text and binary with 16-bit
// group codes), and R12 drawings written by ezdxf (text in code page 936, binary with one-byte
// group codes).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "RecordingReceiver.h"
#include "TestSupport.h"
#include "WriterDocument.h"
#include "dxfrw/DxfReader.h"
#include "dxfrw/dxfRW.h"

using dxfwritetest::WriterDocument;

namespace {

// A drawing with a bit of everything the reader has its own code for.
void fillSmallDrawing(WriterDocument& doc) {
    doc.header.addStr("$ACADVER", "AC1021", 1);
    doc.header.addStr("$DWGCODEPAGE", "ANSI_936", 3);
    doc.header.comments = "KVTA DXF file";
    // Entities refer to table entries by name, so this layer and the text style below must keep
    // the exact names that the line and the text use later. The names and texts with Chinese
    // characters take several bytes per character, so some prefixes end in the middle of one.
    DRW_Layer layer;
    layer.name = "PC-轴线";
    layer.color = 3;
    doc.layers.push_back(layer);
    DRW_Textstyle style;
    style.name = "TK_Text";
    style.font = "STSONG.TTF";
    doc.textStyles.push_back(style);
    DRW_Dimstyle dimstyle;
    dimstyle.name = "Standard";
    doc.dimStyles.push_back(dimstyle);

    auto& block = doc.addBlock("SYM", DRW_Coord(1, 2, 0));
    auto attdef = std::make_shared<DRW_Attrib>();
    attdef->tag = "NO";
    attdef->text = "1";
    attdef->height = 2.0;
    block.record.attdefs.push_back(attdef);
    auto circle = std::make_unique<DRW_Circle>();
    circle->basePoint = DRW_Coord(5, 5);
    circle->radious = 2.5;
    doc.add(std::move(circle), true);

    auto line = std::make_unique<DRW_Line>();
    line->basePoint = DRW_Coord(1, 2, 0);
    line->secPoint = DRW_Coord(3, 4.5, 1.25);
    line->layer = "PC-轴线";
    doc.add(std::move(line));
    auto arc = std::make_unique<DRW_Arc>();
    arc->basePoint = DRW_Coord(20, 10);
    arc->radious = 4;
    arc->staangle = 0.5;
    arc->endangle = 2.5;
    doc.add(std::move(arc));
    auto text = std::make_unique<DRW_Text>();
    text->text = "梁KL1 300x600";
    text->height = 2.5;
    text->style = "TK_Text";
    doc.add(std::move(text));
    auto mtext = std::make_unique<DRW_MText>();
    // Holds a real line break, which cannot stand raw inside a value of a text DXF file, where
    // each value is one line.
    mtext->text = "第一行\n第二行";
    mtext->height = 60;
    mtext->widthscale = 300;
    doc.add(std::move(mtext));
    auto lw = std::make_unique<DRW_LWPolyline>();
    lw->addVertex(DRW_Vertex2D(0, 0, 0.5));
    lw->addVertex(DRW_Vertex2D(10, 0, 0));
    lw->addVertex(DRW_Vertex2D(10, 10, 0));
    lw->flags = 1;
    doc.add(std::move(lw));
    auto poly = std::make_unique<DRW_Polyline>();
    poly->addVertex(DRW_Vertex(0, 0, 0, 0));
    poly->addVertex(DRW_Vertex(10, 0, 0, 0.5));
    doc.add(std::move(poly));
    auto spline = std::make_unique<DRW_Spline>();
    spline->degree = 3;
    spline->controllist = {DRW_Coord(0, 0), DRW_Coord(1, 2), DRW_Coord(3, 2), DRW_Coord(4, 0)};
    // A cubic spline with four control points needs 4 + 3 + 1 = 8 knots; repeating each end value
    // four times makes the curve start and end on its outer control points.
    spline->knotslist = {0, 0, 0, 0, 1, 1, 1, 1};
    doc.add(std::move(spline));
    auto insert = std::make_unique<DRW_Insert>();
    insert->name = "SYM";
    insert->basePoint = DRW_Coord(50, 60);
    // A copy of the definition, not the shared pointer itself: setting its text to "12" leaves the
    // block's own attribute at "1".
    auto value = std::make_shared<DRW_Attrib>(*attdef);
    value->text = "12";
    insert->attlist.push_back(value);
    doc.add(std::move(insert));
    auto hatch = std::make_unique<DRW_Hatch>();
    // The two edges close a half disc: the line runs from (100,100) to (110,100), and the arc
    // about (105,100) with radius 5 ends at pi, back at (100,100). The seed point (105,101) lies
    // inside it.
    auto edges = std::make_shared<DRW_HatchLoop>(1);
    auto e1 = std::make_shared<DRW_Line>();
    e1->basePoint = DRW_Coord(100, 100);
    e1->secPoint = DRW_Coord(110, 100);
    auto e2 = std::make_shared<DRW_Arc>();
    e2->basePoint = DRW_Coord(105, 100);
    e2->radious = 5;
    e2->endangle = M_PI;
    edges->objlist = {e1, e2};
    edges->update();
    hatch->appendLoop(edges);
    hatch->seedlist.push_back(DRW_Coord(105, 101));
    doc.add(std::move(hatch));
    auto dim = std::make_unique<DRW_DimLinear>();
    dim->setDef1Point(DRW_Coord(0, 0));
    dim->setDef2Point(DRW_Coord(1000, 0));
    dim->setDefPoint(DRW_Coord(0, 500));
    dim->setTextPoint(DRW_Coord(500, 500));
    doc.add(std::move(dim));
}

// Uses EXPECT because gtest's ASSERT macros cannot return from a function with a result; after a
// failed write the test goes on with whatever bytes the file holds.
std::string writeSmallDrawing(const testsupport::TempDir& dir, bool binary) {
    WriterDocument doc;
    fillSmallDrawing(doc);
    const auto path = dir.path() / (binary ? "small.bin.dxf" : "small.dxf");
    dxfRW writer(path.string().c_str());
    doc.writer = &writer;
    EXPECT_TRUE(writer.write(&doc, DRW::AC1021, binary)) << writer.lastError();
    return testsupport::readFileBytes(path);
}

// `form` goes to the script as an argument and also into the file name. A failed script yields an
// empty string, which stops the caller at its first assertion.
std::string ezdxfFixture(const testsupport::TempDir& dir, const char* form) {
    const auto path = dir.path() / (std::string("r12-") + form + ".dxf");
    const std::string script = std::string(KVTA_SOURCE_DIR) + "/tests/platform/dxfrw/ezdxf_fixture.py";
    std::string out;
    const int rc = testsupport::runProgram({testsupport::debianPython(), script, "small", form, path.string()},
                                           &out);
    EXPECT_EQ(rc, 0) << out;
    return rc == 0 ? testsupport::readFileBytes(path) : std::string();
}

// The length from which on a prefix holds the whole end marker: up to "EOF" (its line end may be
// missing) in text files, up to its terminating NUL in binary ones.
size_t completeFrom(const std::string& file, bool binary) {
    if (binary)
        return file.size();
    // Searches from the end, since the same three letters may occur earlier in the data. With the
    // marker at offset 1000 the result is 1003, so the longest prefix tested has 1002 bytes and
    // ends in "EO".
    const size_t eof = file.rfind("EOF");
    return eof == std::string::npos ? file.size() : eof + 3;
}

void expectEveryPrefixRefused(const std::string& file, bool binary) {
    ASSERT_FALSE(file.empty());
    const size_t complete = completeFrom(file, binary);
    dxfRW owner("");
    {
        // The whole file must read first and give entities; otherwise a reader that refused
        // everything would pass the loop below.
        RecordingReceiver whole;
        std::string error;
        ASSERT_TRUE(dxfrw::readDxf(file, whole, owner, &error)) << error;
        ASSERT_FALSE(whole.entities.empty());
    }
    size_t accepted = 0;
    // Starts with the empty input. Each prefix is parsed from its beginning, so the time grows
    // with the square of the file size and fixtures have to stay small.
    for (size_t n = 0; n < complete; ++n) {
        RecordingReceiver receiver;
        std::string error;
        // The view copies nothing and has no terminator at its end: the file's remaining bytes
        // follow directly in memory, so the reader must go by the length alone.
        const bool ok = dxfrw::readDxf(std::string_view(file).substr(0, n), receiver, owner, &error);
        // A refusal without a message counts as a failure too. The sixth failure ends the loop,
        // which keeps the log short when many prefixes go wrong.
        if (ok || error.empty()) {
            ++accepted;
            ADD_FAILURE() << "prefix of " << n << " of " << file.size() << " bytes read without an error";
            if (accepted > 5)
                return;
        }
    }
}

// gtest builds a new fixture object for each test, so each one writes into its own directory.
class DxfPrefixTest : public ::testing::Test {
protected:
    testsupport::TempDir dir_;
};

TEST_F(DxfPrefixTest, EveryPrefixOfOurTextFileIsAnError) {
    expectEveryPrefixRefused(writeSmallDrawing(dir_, false), false);
}

TEST_F(DxfPrefixTest, EveryPrefixOfOurBinaryFileIsAnError) {
    expectEveryPrefixRefused(writeSmallDrawing(dir_, true), true);
}

TEST_F(DxfPrefixTest, EveryPrefixOfAnEzdxfTextFileIsAnError) {
    expectEveryPrefixRefused(ezdxfFixture(dir_, "text"), false);
}

// The form and the flag must agree. For a binary file of 1000 bytes ending in "EOF" and a NUL,
// true tests prefixes up to 999 bytes, the last lacking just the NUL; false would stop at 998.
TEST_F(DxfPrefixTest, EveryPrefixOfAnEzdxfBinaryFileIsAnError) {
    expectEveryPrefixRefused(ezdxfFixture(dir_, "binary"), true);
}

}  // namespace
