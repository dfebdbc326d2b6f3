// Shifting cable boxes off the bottom bars of a slab panel during regeneration: the grid, the
// nearer side, the shift limit and the panel bounds.
#include <gtest/gtest.h>

#include <cmath>

#include "PanelFixtures.h"

using namespace zel;
using VORN::Vector3;

namespace {

// A 0.1 x 0.1 cable box line centred on (x, z).
void addCableBox(subPlate& panel, float x, float z)
{
    // The loop is appended to baseOutline, where the fixture has already put the boundary as
    // lines[0], so the first box added becomes lines[1], the index boxCentre reads.
    SingleLine line;
    for (const Vector3& p : {Vector3(x - 0.05f, 0, z - 0.05f), Vector3(x - 0.05f, 0, z + 0.05f),
                             Vector3(x + 0.05f, 0, z + 0.05f), Vector3(x + 0.05f, 0, z - 0.05f)})
        line.vertices.push_back(SingleLine::Vertex(p, 0));
    line.closed = true;
    line.setKind(3);
    panel.baseOutline.lines.push_back(line);
}

// Takes the middle of the bounds of lines[1], so a box must have been added before the call; with
// several boxes it still reports the first.
std::pair<float, float> boxCentre(const subPlate& panel)
{
    Vector3 max, min;
    panel.baseOutline.lines[1].getBounds(max, min);
    return {(min.x + max.x) / 2, (min.z + max.z) / 2};
}

}  // namespace

TEST(PanelCableBoxShift, AvoidanceOnKeepsBoxesOnTheGridOnly)
{
    struct Case {
        const char* what;
        bool grid;
        float x, z;
    };
    // The grid step is 0.005: 0.1234 lies between 0.120 and 0.125 and ends at 0.125, and 0.5678
    // lies between 0.565 and 0.570 and ends at 0.57. The panel has no bars, so rounding is the
    // only thing that can move the box.
    const Case cases[] = {
        {"grid off: no box moves", false, 0.1234f, 0.5678f},
        {"grid on: the centre goes up to the 5 mm grid", true, 0.125f, 0.57f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plateSetting s;
        s.cableMoveType = 1;
        s.cableBoxMoveTrussType = 1;
        s.cableBoxRoundHalf = c.grid;
        auto panel = testpanel::rectangle(3.0f, 1.2f, s);
        addCableBox(*panel, 0.1234f, 0.5678f);
        panel->steps.edgeGeometryDirty = 1;
        // The return value tells whether a box moved, while the dirty flag is cleared in both
        // cases, also when nothing moved.
        EXPECT_EQ(panel->shiftCableBoxesOffBars(), c.grid);
        EXPECT_EQ(panel->steps.edgeGeometryDirty, 0);
        const auto [x, z] = boxCentre(*panel);
        EXPECT_NEAR(x, c.x, 2e-6f);
        EXPECT_NEAR(z, c.z, 2e-6f);
    }
}

TEST(PanelCableBoxShift, BoxMovesOffAnXBarToTheNearerSide)
{
    // Box 0.1 x 0.1 at (1.5, 0.6); the clearance frame reaches 0.004 + 0.015 beyond it in Z.
    struct Case {
        const char* what;
        float barZ, boxZ, limit;
        bool moved;
        float z;
    };
    // The frame's half width is 0.05 + 0.019 = 0.069. Bar at 0.6: the centre needs 0.669, which
    // the grid takes to 0.67; that shift is over a limit of 0.03. Bar at 0.62: down needs 0.551,
    // so 0.55, nearer than 0.69 upwards. Bar at 1.07: up gives 1.14, whose frame ends at 1.209,
    // past the width of 1.2.
    const Case cases[] = {
        {"bar through the middle: up, onto the grid", 0.6f, 0.6f, 0.3f, true, 0.67f},
        {"bar above the middle: down", 0.62f, 0.6f, 0.3f, true, 0.55f},
        {"shift beyond the limit: the box stays", 0.6f, 0.6f, 0.03f, false, 0.6f},
        {"the frame would leave the panel: the box stays", 1.07f, 1.12f, 0.3f, false, 1.12f},
        {"bar clear of the frame", 0.4f, 0.6f, 0.3f, false, 0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plateSetting s;
        s.cableBoxValidMoveDistance = c.limit;
        auto panel = testpanel::rectangle(3.0f, 1.2f, s);
        auto& rx = testpanel::group(*panel, panel->rxBars);
        testpanel::bar(rx, Vector3(0, 0, c.barZ), Vector3(3, 0, c.barZ), 0.004f);
        addCableBox(*panel, 1.5f, c.boxZ);
        panel->steps.edgeGeometryDirty = 1;
        EXPECT_EQ(panel->shiftCableBoxesOffBars(), c.moved);
        const auto [x, z] = boxCentre(*panel);
        // A bar along X pushes the box in Z alone, so x has to stay as it was.
        EXPECT_NEAR(x, 1.5f, 1e-5f);
        EXPECT_NEAR(z, c.z, 1e-5f);
    }
}

TEST(PanelCableBoxShift, ZBarsMoveTheBoxAlongXAndTheStepNeedsItsFlag)
{
    auto panel = testpanel::rectangle(3.0f, 1.2f);
    auto& rz = testpanel::group(*panel, panel->rzBars);
    testpanel::bar(rz, Vector3(1.47f, 0, 0), Vector3(1.47f, 0, 1.2f), 0.004f);
    addCableBox(*panel, 1.5f, 0.6f);
    panel->steps.edgeGeometryDirty = 0;
    // Without the flag the step returns at once with false. The same panel is used for the second
    // call, which therefore still starts from a box at 1.5.
    EXPECT_FALSE(panel->shiftCableBoxesOffBars());
    panel->steps.edgeGeometryDirty = 1;
    EXPECT_TRUE(panel->shiftCableBoxesOffBars());
    const auto [x, z] = boxCentre(*panel);
    // Frame half width 0.05 + 0.019: clear of the bar at 1.47 towards +X, on the grid.
    EXPECT_NEAR(x, 1.54f, 1e-5f);
    EXPECT_NEAR(z, 0.6f, 1e-5f);
}

TEST(PanelCableBoxShift, RegenerationShiftsBoxesAndSetsRadii)
{
    plateSetting s;
    s.bottomBarDiameterX = 0.010f;
    auto panel = testpanel::rectangle(3.0f, 1.2f, s);
    auto& rx = testpanel::group(*panel, panel->rxBars);
    testpanel::bar(rx, Vector3(0, 0, 0.6f), Vector3(3, 0, 0.6f), 0.004f);
    addCableBox(*panel, 1.5f, 0.6f);
    // Every step flag is cleared first, so regenerate() runs with just the two flags set below.
    std::fill(panel->steps.bytes(), panel->steps.bytes() + RegenerationFlags::kCount, uint8_t(0));
    panel->steps.diametersDirty = 1;
    panel->steps.edgeGeometryDirty = 1;
    panel->regenerate();
    // The bar was made with 0.004 and takes half of the 0.010 setting. The radius needs its own
    // check, because 0.004 would put the box at 0.669 and the grid would take that to 0.67 as
    // well.
    EXPECT_FLOAT_EQ(rx.rebars.front()->radius, 0.005f);
    EXPECT_EQ(panel->steps.edgeGeometryDirty, 0);
    // Clear of the bar: half the box 0.05 plus 0.005 + 0.015 above it, a grid line already.
    EXPECT_NEAR(boxCentre(*panel).second, 0.67f, 1e-5f);
}
