// Bringing the end of a bar nearer to the mouse up to a boundary plane.
#include <gtest/gtest.h>

#include "commands/BoundaryEdits.h"

using namespace zel;
using V = VORN::Vector3;

TEST(BarEndFitTest, EndNearerTheMouseIsCutOrLengthened)
{
    // The boundary: the plane x = 2.
    const BoundaryPlane plane{V(2, 0, 0), V(1, 0, 0)};
    struct Case {
        const char* name;
        V start, end;
        float mouseX;
        int32_t startType, endType;
        bool hit;
        BarEndFit want;
    };
    const Case cases[] = {
        {"crossing bar cut at its end", V(0, 0, 0), V(3, 0, 0), 2.9f, 1, 1, true, {false, 256, -1}},
        {"crossing bar cut at its start", V(3, 0, 0), V(0, 0, 0), 2.9f, 1, 1, true, {true, 256, -1}},
        {"bar on one side lengthened", V(0, 0, 0), V(1.5f, 0, 0), 1.4f, 1, 1, true, {false, 1, 0.5f}},
        {"end on the plane", V(0, 0, 0), V(2, 0, 0), 1.9f, 1, 1, true, {false, 512, 0}},
        {"other type kept (low byte)", V(0, 0, 0), V(1.5f, 0, 0), 1.4f, 1, 0x1004, true, {false, 4, 0.5f}},
        {"bent type 0x200 becomes a cut", V(0, 0, 0), V(3, 0, 0), 2.9f, 1, 0x204, true, {false, 256, -1}},
        {"parallel to the plane", V(0, 0, 0), V(0, 0, 3), 0, 1, 1, false, {}},
        // A boundary picked along the bar: its plane is the bar's own but for rounding, and would
        // send the end kilometres away.
        {"along the plane but for rounding", V(0, 0, 0), V(3e-7f, 0, 3), 0, 1, 1, false, {}},
        {"along the plane within a thousandth", V(0, 0, 0), V(1e-3f, 0, 3), 0, 1, 1, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const V mouse(c.mouseX, 10, c.end.z > 0 ? 2.9f : 0);
        const auto fit = fitBarEndToPlane(plane, mouse, V(0, -1, 0), c.start, c.end, c.start, c.end, c.startType,
                                          c.endType);
        ASSERT_EQ(fit.has_value(), c.hit);
        if (!fit)
            continue;
        EXPECT_EQ(fit->atStart, c.want.atStart);
        EXPECT_EQ(fit->type, c.want.type);
        EXPECT_NEAR(fit->length, c.want.length, 1e-5f);
    }
}
