// The box of what a block holds, as sheet code measures a drawn view before fitting it into its
// area: nested inserts with their scale and turn, texts by their anchor and size, symbols whose
// blocks are only made at save.
#include <gtest/gtest.h>

#include <cmath>

#include "dxf/DXF_IO.h"
#include "dxf/dx_ifaceBlock.h"
#include "dxfrw/DRW_Entities.h"

namespace zel {
namespace {

using VORN::Vector3;

TEST(BlockContentBox, NestedInsertsTextsAndSymbolsMadeAtSave)
{
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument("unused.dxf", false));
    {
        DXF_IO::BlockScope inner = doc.beginBlock("square", Vector3(0, 0, 0), "0", false);
        doc.addLine(Vector3(0, 0, 0), Vector3(100, 0, 0), "0", "BYLAYER", 256);
        doc.addLine(Vector3(100, 0, 0), Vector3(100, 100, 0), "0", "BYLAYER", 256);
    }
    DXF_IO::BlockScope view = doc.beginBlock({}, Vector3(0, 0, 0), "0", true);
    doc.addLine(Vector3(-50, -20, 0), Vector3(10, 0, 0), "0", "BYLAYER", 256);
    // Twice the square, a quarter turn: it covers x -200..0, y 1000..1200.
    DRW_Insert* square = doc.addInsert(Vector3(0, 1000, 0), "0", "square", 2.0f, 0.0f, Vector3(0, 0, 1));
    ASSERT_NE(square, nullptr);
    square->angle = std::acos(-1.0) / 2;
    // Three characters 100 high at width factor 1, left at x 500: up to x 710 (0.7 each).
    doc.addText("ABC", Vector3(500, 0, 0), 100, "0", 256, 1.0f);
    // A symbol without a block yet: a square of 65 around it.
    doc.addInsert(Vector3(-400, 0, 0), "0", "1-1_yl", 1.0f, 0.0f, Vector3(0, 0, 1));
    view.end();

    double box[4];
    ASSERT_TRUE(doc.blockContentBox(view.block(), box));
    EXPECT_NEAR(box[0], -465, 1e-6);
    EXPECT_NEAR(box[1], -65, 1e-6);
    EXPECT_NEAR(box[2], 710, 1e-6);
    EXPECT_NEAR(box[3], 1200, 1e-6);

    DXF_IO::BlockScope empty = doc.beginBlock({}, Vector3(0, 0, 0), "0", false);
    empty.end();
    EXPECT_FALSE(doc.blockContentBox(empty.block(), box));
}

}  // namespace
}  // namespace zel
