#include "layout/SegmentProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zel;

TEST(SegmentProcessorTest, NormaliseOrdersEndsAndClassifiesDirection)
{
    const struct {
        double x0, y0, x1, y1;
        double ex0, ey0, ex1, ey1;  // ends after normalising
        double dirX, dirY, cosine;
        int32_t cls;
    } cases[] = {
        {0, 0, 2, 0, 0, 0, 2, 0, 1, 0, 1, 20000},                  // +x stays
        {2, 0, 0, 0, 0, 0, 2, 0, 1, 0, 1, 20000},                  // -x is turned round
        {0, 0, 0, 3, 0, 0, 0, 3, 0, 1, 0, 10000},                  // +y stays
        {0, 3, 0, 0, 0, 0, 0, 3, 0, 1, 0, 10000},                  // -y is turned round
        {1, 1, 0, 0, 0, 0, 1, 1, M_SQRT1_2, M_SQRT1_2, M_SQRT1_2, 17071},
        {0, 0, 1, -1, 1, -1, 0, 0, -M_SQRT1_2, M_SQRT1_2, -M_SQRT1_2, 2929},
        // Just under one degree of slope counts as horizontal: -x with a slight rise turns round.
        {1, 0, 0, 0.0174, 0, 0.0174, 1, 0, 0.99984864, -0.017397, 0.99984864, 19998},
    };
    for (const auto& c : cases) {
        SegmentProcessor::Segment s;
        s.x0 = c.x0, s.y0 = c.y0, s.x1 = c.x1, s.y1 = c.y1;
        s.normalise();
        EXPECT_DOUBLE_EQ(s.x0, c.ex0);
        EXPECT_DOUBLE_EQ(s.y0, c.ey0);
        EXPECT_DOUBLE_EQ(s.x1, c.ex1);
        EXPECT_DOUBLE_EQ(s.y1, c.ey1);
        EXPECT_NEAR(s.dirX, c.dirX, 1e-6);
        EXPECT_NEAR(s.dirY, c.dirY, 1e-6);
        EXPECT_NEAR(s.classCosine, c.cosine, 1e-6);
        EXPECT_EQ(s.directionClass, c.cls) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
        EXPECT_NEAR(s.length, std::hypot(c.x1 - c.x0, c.y1 - c.y0), 1e-12);
    }
    // The class cosine of a nearly horizontal line snaps to exactly 1.
    SegmentProcessor::Segment s;
    s.x1 = 1;
    s.y1 = 2e-4;  // cosine 1 - 2e-8
    s.normalise();
    EXPECT_EQ(s.classCosine, 1);
    SegmentProcessor::Segment zero;
    zero.normalise();
    EXPECT_EQ(zero.length, 0);
    EXPECT_EQ(zero.directionClass, 10000);
}
