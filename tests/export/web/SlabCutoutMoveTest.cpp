// The cut-out move check of slab panels: dominant axis, strict margins, and cut-out indices that
// name no cut-out.
#include <gtest/gtest.h>

#include <memory>

#include "../../support/RecordingConsole.h"
#include "geometry/MultiLine.h"
#include "slab/SlabCutoutMove.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

using namespace zel;

namespace {

void addLoop(MultiLine& lines, float x0, float z0, float x1, float z1)
{
    lines.addPoint({x0, 0, z0});
    lines.addPoint({x1, 0, z0});
    lines.addPoint({x1, 0, z1});
    lines.addPoint({x0, 0, z1});
    lines.closeCurrentLine(true);
}

}  // namespace

TEST(SlabCutoutMoveTest, MovesStayInsideTheOutlineAlongTheirDominantAxis)
{
    subPlate panel;
    panel.ownSetting = std::make_shared<plateSetting>();
    addLoop(panel.baseOutline, 0, 0, 3, 2);  // outline: x 0..3, z 0..2
    addLoop(panel.baseOutline, 1, 0.5f, 2, 1.5f);  // cut-out: x 1..2, z 0.5..1.5
    const float mX = panel.barAxisDepth(false);
    const auto d = panel.xBarDiameters();
    const float mZ = std::max(d[0], d[1]) / 2 + panel.ownSetting->coverThickness;
    ASSERT_GT(mX, 0.0f);
    ASSERT_GT(mZ, 0.0f);
    const float roomX = 1 - mX;    // from the cut-out to the outline, less the margin
    const float roomZ = 0.5f - mZ;

    struct Case {
        const char* what;
        int index;
        VORN::Vector3 move;
        bool allowed;
    };
    const Case cases[] = {
        {"small move along X", 1, {0.5f * roomX, 0, 0}, true},
        {"too far along X", 1, {roomX + 0.01f, 0, 0}, false},
        {"too far along -X", 1, {-(roomX + 0.01f), 0, 0}, false},
        {"exactly to the X margin", 1, {roomX, 0, 0}, false},
        {"small move along Z", 1, {0, 0, 0.5f * roomZ}, true},
        {"too far along Z", 1, {0, 0, roomZ + 0.01f}, false},
        {"exactly to the Z margin", 1, {0, 0, -roomZ}, false},
        // Diagonal: only the dominant axis counts, so a Z move past the edge passes with a
        // larger X.
        {"diagonal, X dominant", 1, {0.8f * roomX, 0, roomZ + 0.1f}, true},
        {"equal magnitudes test Z", 1, {roomZ + 0.01f, 0, roomZ + 0.01f}, false},
        {"Y is not looked at", 1, {0, 50, 0}, true},
        {"index 0 is the outline", 0, {0, 0, 0}, false},
        {"index past the end", 2, {0, 0, 0}, false},
        {"negative index", -1, {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        testsupport::RecordingConsole console;
        EXPECT_EQ(canMoveCutout(panel, c.index, c.move), c.allowed) << c.what;
        if (c.allowed) {
            EXPECT_TRUE(console.lines.empty()) << c.what;
        } else {
            ASSERT_EQ(console.lines.size(), 1u) << c.what;
            EXPECT_EQ(console.lines[0].text, "输入数据错误，无法将线盒或洞移出板的范围...");
            EXPECT_EQ(console.lines[0].level, 2);
            EXPECT_EQ(console.lines[0].colour, "FF000000");
        }
    }
}
