// An imported drawing is cut into pieces of bounded size: a file written by ezdxf with two
// sheets side by side, a layer of many small polylines over both and a text layer of 101 texts.
#include <gtest/gtest.h>

#include "RecordingConsole.h"
#include "TestSupport.h"
#include "dxf/DXF_IO.h"
#include "geometry/MultiLine.h"
#include "model/Shape3D.h"
#include "recognition/StrReferenceGraph.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"

namespace zel {
namespace {

// The script saves to the path given as its first argument. Each sheet is 20000 wide and the
// second starts at 30000, so no frame or square lies between x = 20000 and 30000. Odd indices land
// on the second sheet: square 1 of SQ starts at x = 250 + 30000 + 500 = 30750. In the two E
// layers, 1250 squares give exactly 5000 edges, and the extra two-point line brings one of them to
// 5001.
const char* const kTwoSheets = R"(
import sys, ezdxf
doc = ezdxf.new('R2010', setup=False)
msp = doc.modelspace()
for x0 in (0, 30000):
    msp.add_lwpolyline([(x0, 0), (x0 + 20000, 0), (x0 + 20000, 10000), (x0, 10000)], close=True, dxfattribs={'layer': 'FRAME'})
# 1400 closed squares of 4 edges, half on each sheet: 5600 edges on one layer.
for i in range(1400):
    x = (i % 70) * 250 + (30000 if i % 2 else 0) + 500
    y = (i // 70) * 250 + 500
    msp.add_lwpolyline([(x, y), (x + 200, y), (x + 200, y + 200), (x, y + 200)], close=True, dxfattribs={'layer': 'SQ'})
# 5001 and 5000 edges over both sheets: the first is split at the gap, the second stays whole.
for layer, extra in (('E5001', True), ('E5000', False)):
    for i in range(1250):
        x = (i % 60) * 300 + (30000 if i % 2 else 0) + 600
        y = (i // 60) * 300 + 400
        msp.add_lwpolyline([(x, y), (x + 100, y), (x + 100, y + 100), (x, y + 100)], close=True, dxfattribs={'layer': layer})
    if extra:
        msp.add_lwpolyline([(700, 9500), (5000, 9500)], dxfattribs={'layer': layer})
for i in range(101):
    msp.add_text('T%d' % i, dxfattribs={'layer': 'T101', 'height': 100, 'insert': ((30000 if i % 2 else 0) + 1000 + (i // 2) * 300, 9000)})
for i in range(100):
    msp.add_text('U%d' % i, dxfattribs={'layer': 'T100', 'height': 100, 'insert': (1000 + i * 300, 8000)})
doc.saveas(sys.argv[1])
)";

size_t edgeCountOf(const BaseObject& entity)
{
    size_t n = 0;
    for (const SingleLine& l : static_cast<const Shape3D&>(entity).outline->lines)
        n += l.closed ? l.vertices.size() : l.vertices.size() - 1;
    return n;
}

TEST(SplitImport, SheetsOfAnEzdxfFileSplitAtTheGap)
{
    testsupport::RecordingConsole console;
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "sheets.dxf").string();
    std::string out;
    // Asserted because the rest of the test needs the file; the script's output is shown on
    // failure.
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), "-c", kTwoSheets, path}, &out), 0) << out;
    DXF_IO doc;
    StrReferenceGraph drawing;
    ASSERT_TRUE(doc.importDrawing(false, drawing, &path));

    // The gap between the sheets lies at x = 25000 in the file.
    const double gap = (25000.0 - doc.pointSum[0]) / 1000.0;
    const auto& pieces = drawing.entityLayerMap["SQ"];
    ASSERT_GE(pieces.size(), 2u);
    size_t edges = 0;
    for (const auto& piece : pieces) {
        EXPECT_LE(edgeCountOf(*piece), 5000u);
        edges += edgeCountOf(*piece);
        // gap is in imported coordinates (the file's x less pointSum, divided by 1000), so
        // vertices compare with it directly. Exactly one flag must end up set: both mean the piece
        // spans the gap, neither that it has no vertices.
        bool left = false, right = false;
        for (const SingleLine& l : static_cast<Shape3D&>(*piece).outline->lines)
            for (const auto& v : l.vertices)
                (v.x < gap ? left : right) = true;
        EXPECT_NE(left, right) << "a piece reaches over the gap";
    }
    // The sum shows that cutting neither drops nor doubles an edge, which the limit per piece
    // would not reveal.
    EXPECT_EQ(edges, 5600u);

    for (const auto& [layer, whole] : {std::pair<std::string, bool>{"E5001", false}, {"E5000", true}}) {
        SCOPED_TRACE(layer);
        const auto& parts = drawing.entityLayerMap[layer];
        // An empty layer must stop here: zero pieces would satisfy the next check for E5001, which
        // only asks for a number other than one.
        ASSERT_FALSE(parts.empty());
        EXPECT_EQ(parts.size() == 1, whole);
        size_t total = 0;
        for (const auto& piece : parts) {
            total += edgeCountOf(*piece);
            // The single piece of E5000 holds squares of both sheets, so the side check below
            // would fail for it.
            if (whole)
                continue;
            bool left = false, right = false;
            for (const SingleLine& l : static_cast<Shape3D&>(*piece).outline->lines)
                for (const auto& v : l.vertices)
                    (v.x < gap ? left : right) = true;
            EXPECT_NE(left, right) << "a piece reaches over the gap";
        }
        EXPECT_EQ(total, whole ? 5000u : 5001u);
    }

    const auto& split = drawing.textLayerMap["T101"];
    // 101 texts are one more than a group may hold.
    ASSERT_GE(split.size(), 2u);
    size_t texts = 0;
    for (const auto& piece : split) {
        EXPECT_LE(piece->elementCount(), 100u);
        texts += piece->elementCount();
    }
    EXPECT_EQ(texts, 101u);
    // Extraction takes a text's place from its group's turn alone: the import makes every group
    // at the origin, and the pieces keep that.
    for (const auto& [layer, groups] : drawing.textLayerMap)
        for (const auto& group : groups)
            EXPECT_EQ(group->getPosition(), VORN::Vector3(0, 0, 0)) << layer;
    // These texts run from x = 1000 to 30700, past the gap, yet 100 of them still fit one group,
    // so position alone must not split a layer.
    ASSERT_EQ(drawing.textLayerMap["T100"].size(), 1u);
    EXPECT_EQ(drawing.textLayerMap["T100"][0]->elementCount(), 100u);
}

}  // namespace
}  // namespace zel
