// The bytes a save writes: a mixed drawing (every entity kind the document writes, nested named
// blocks, symbol and coded blocks, texts that need cleaning) saved as text and binary, in the
// program's version and in a code-page version, must equal the recorded files in
// tests/data/dxf. Changes to how the document and the library store and format records must
// leave these bytes as they are.
//
// KVTA_RECORD_DXF_BYTES=<folder> writes the files there instead of comparing (for recording them
// again after a deliberate change of the output).
#include <gtest/gtest.h>

#include <cstdlib>

#include "TestSupport.h"
#include "dxf/DXF_IO.h"
#include "dxf/dx_data.h"
#include "dxfrw/DRW_Entities.h"

namespace zel {
namespace {

using VORN::Vector3;

// Has to draw the same thing at each call, since the recorded files are compared byte by byte.
// Even a changed order of two calls here alters the output and requires new recordings.
void drawMixed(DXF_IO& doc)
{
    {
        auto sheet = doc.beginBlock("sheet_a", Vector3(1000, 2000, 0), "PC-图框", true);
        // Opened inside the still open sheet_a, so the two are nested. At the closing brace they
        // end in reverse order, the inner one first, and what follows goes to model space.
        auto view = doc.beginBlock("view_a", Vector3(100, 100, 0), "0", true);
        doc.addLine(Vector3(0, 0, 0), Vector3(1234.5f, 678.25f, 0), "PC-板", "BYLAYER", 256);
        // Very small, very large and negative values with a z of 7, so that the number formatting
        // shows in the recorded bytes.
        doc.addLine(Vector3(-1e-3f, 3e7f, 0), Vector3(0.1f, -2.5e-5f, 7), "PC-板", "DASHED", 3);
        doc.addCircle(Vector3(10, 20, 0), 25.0f, "PC-洞", "BYLAYER", 256);
        doc.addArc(Vector3(10, 20, 0), 40.0f, 0.25f, 4.5f, "PC-洞", "BYLAYER", 1);
        doc.addEllipse(DRW_Coord(5, 50, 0), DRW_Coord(30, 0, 0), 0.5, "PC-洞", "BYLAYER");
        doc.addText("YB1-12 板", Vector3(1, 10, 0), 60, "PC-text", 256, 0.7f);
        // Line breaks inside a single-line text: in a text DXF a value takes exactly one line, so
        // a raw break would shift every group after it.
        doc.addText("CR\r\nLF\nNUL", Vector3(1, 30, 0), 60, "PC-text", 5, 1.0f);
        // Holds two bytes that cannot occur in UTF-8 and a three-byte character cut after its
        // second byte. The zero byte is appended as a string of length 1, because a literal
        // converted to std::string would end there and "tail" would be lost.
        doc.addText(std::string("bad \xff\xfe utf8 \xe4\xb8 end") + std::string(1, '\0') + "tail",
                    Vector3(1, 40, 0), 60, "PC-text", 256, 1.0f);
        doc.addMText("KB-12\n2C8@200\n第三行", Vector3(2, 20, 0), 500, 200, 60, "PC-标注文字", 0.5f, 256, 5);
        DRW_LWPolyline* box = doc.addPolyline({Vector3(0, 0, 0), Vector3(100, 0, 0), Vector3(100, 80, 0)},
                                              "PC-填充", 0, "BYLAYER", 256);
        box->flags |= 1;
        DXF_IO::addHatchBoundary(doc.addHatch(Vector3(), "PC-填充", "SOLID"), box);
        DRW_LWPolyline* wide =
            doc.addPolyline({Vector3(0, 0, 0), Vector3(1.0f / 3, 2, 0), Vector3(5, 1e-7f, 0)}, "PC-板", 2.5f, "DASHED", 2);
        // A bulge is the tangent of a quarter of the arc's angle: tan(22.5 degrees) = 0.41421356,
        // so the segment from the second vertex to the third is a quarter circle. The minus sign
        // makes it run clockwise.
        wide->vertlist[1].bulge = -0.41421356237;
        doc.addInsert(Vector3(300, 300, 0), "PC-吊点", "mj_Lift", 50, 0, Vector3(0, 0, 1));
        doc.addInsert(Vector3(400, 300, 0), "PC-安装方向", "plate_direction", 1, 0.7f, Vector3(0, 0, 1));
        doc.addInsert(Vector3(500, 300, 0), "0", "mj_Lift", 2, 1.0f, Vector3(0, 0, -1));
        DRW_DimAligned* dim = doc.addLinearDimension(Vector3(0, 500, 0), Vector3(50, 520, 0), Vector3(0, 450, 0),
                                                     Vector3(1200, 450, 0), "PC-dim1", 0, 0);
        // The overrides are put on the first dimension alone; the second one is written with its
        // style's values, so both forms are in the recording.
        DXF_IO::setDimScaleOverride(dim, 20.0);
        DXF_IO::setDimLinearFactorOverride(dim, 0.5);
        doc.addLinearDimension(Vector3(0, 600, 0), Vector3(50, 620, 0), Vector3(0, 550, 0), Vector3(700, 900, 0),
                               "PC-dim1", 2, 0);
        doc.addSectionMarkUp(Vector3(0, 700, 0), "PC-符号", 2, 1.0f);
        doc.addSectionMarkLeft(Vector3(0, 800, 0), "PC-符号", 3, 1.0f);
        doc.addCableBoxMark(Vector3(0, 900, 0), "PC-线盒", 7, 1.0f);
        doc.addWaterStopMark(Vector3(0, 1000, 0), 1, 1.0f);
        doc.addPartLegendMark(Vector3(0, 1100, 0), 12, 0.05f);
        // The name returned is the one to insert. It need not equal the label's text.
        const std::string label = doc.defineLabelBlock("PC-符号", "K<1>");
        doc.addInsert(Vector3(0, 1200, 0), "PC-符号", label, 1, 0, Vector3(0, 0, 1));
    }
    doc.addLine(Vector3(-5000, -5000, 0), Vector3(60000, 40000, 0), "0", "BYLAYER", 7);
    DRW_Circle* mirrored = doc.addCircle(Vector3(5000, 0, 0), 1000.0f, "0", "BYLAYER", 256);
    mirrored->setExtPoint(DRW_Coord(0, 0, -1));
    doc.addMText("model", Vector3(7, 7, 0), 0, 0, 2.5f, "PC-标注文字", 0, 1, 1);
}

// The file name serves twice: for the file written now and for the recording it is compared with.
struct BytesCase {
    const char* file;
    int version;  // DRW::Version
    bool binary;
};

TEST(SavedBytes, MixedDrawingKeepsItsBytes)
{
    // From AC1021 on, text in a DXF file is UTF-8; AC1015 uses a code page, so the Chinese texts
    // and layer names take another route to the file.
    const BytesCase cases[] = {
        {"mixed_2007.dxf", DRW::AC1021, false},
        {"mixed_2007_binary.dxf", DRW::AC1021, true},
        {"mixed_2000.dxf", DRW::AC1015, false},
    };
    const char* record = std::getenv("KVTA_RECORD_DXF_BYTES");
    testsupport::TempDir dir;
    for (const BytesCase& c : cases) {
        SCOPED_TRACE(c.file);
        const auto written = (record ? std::filesystem::path(record) : dir.path()) / c.file;
        DXF_IO doc;
        ASSERT_TRUE(doc.newDocument(written.string(), c.binary));
        // Set after newDocument and before the drawing is made, so that drawing and saving both
        // see the version of the case.
        doc.version = c.version;
        drawMixed(doc);
        ASSERT_TRUE(doc.save()) << doc.lastError();
        EXPECT_EQ(doc.nonFiniteValues(), 0);
        // When recording, the save must still succeed and hold finite numbers, but there is
        // nothing to compare with.
        if (record)
            continue;
        const std::string expected = testsupport::readFileBytes(testsupport::dataDir() / "dxf" / c.file);
        const std::string actual = testsupport::readFileBytes(written);
        // Without this, an empty recording would accept an empty save.
        ASSERT_FALSE(expected.empty());
        if (actual != expected) {
            size_t at = 0;
            // Stops at the first differing byte, or at the shorter length when one file is the
            // beginning of the other.
            while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
                ++at;
            // Shows up to 80 bytes of both files, starting 40 before the difference: for byte 100
            // that is 60 to 139, for byte 10 it is 0 to 79. The failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << "first difference at byte " << at << " of " << expected.size() << ": expected \""
                          << expected.substr(at > 40 ? at - 40 : 0, 80) << "\", written \""
                          << actual.substr(at > 40 ? at - 40 : 0, 80) << "\"";
        }
    }
}

}  // namespace
}  // namespace zel
