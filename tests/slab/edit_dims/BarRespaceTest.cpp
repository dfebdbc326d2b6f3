// Re-spacing of bottom bars when one bar's dimension is typed.
#include <gtest/gtest.h>

#include <vector>

#include "slab/subPlate.h"

namespace zel {
namespace {

struct RespaceCase {
    const char* name;
    std::vector<float> positions;
    size_t k;
    float t, spacing;
    std::vector<float> expected;
};

TEST(BottomBarRespace, Cases)
{
    const std::vector<RespaceCase> cases = {
        // Bars 0-3 move, bar 4 stays, no room for a new bar before it.
        {"first bar of five", {0, 0.2f, 0.4f, 0.6f, 0.8f}, 0, 0.05f, 0.2f, {0.05f, 0.25f, 0.45f, 0.65f, 0.8f}},
        // The gap left towards the last bar is filled at the spacing.
        {"first bar fills towards end", {0, 0.2f, 0.4f}, 0, -0.1f, 0.2f, {-0.1f, 0.1f, 0.3f, 0.4f}},
        {"no fill at spacing 0", {0, 0.2f, 0.4f}, 0, -0.1f, 0.0f, {-0.1f, 0.1f, 0.4f}},
        // A middle bar whose gap to its inner neighbour exceeds the spacing gets one bar.
        {"middle bar inserts one", {0, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.2f}, 2, -0.1f, 0.2f,
         {0, 0.2f, 0.3f, 0.5f, 0.6f, 0.8f, 1.0f, 1.2f}},
        {"middle bar of upper half", {0, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.2f}, 4, 0.1f, 0.2f,
         {0, 0.2f, 0.4f, 0.6f, 0.7f, 0.9f, 1.0f, 1.2f}},
        // The last bar moves the inner bars with it and fills back towards the first.
        {"last bar", {0, 0.2f, 0.4f, 0.6f}, 3, 0.1f, 0.2f, {0, 0.1f, 0.3f, 0.5f, 0.7f}},
        // A bar pushed onto the end bar is dropped.
        {"second bar onto last", {0, 0.2f, 0.4f}, 1, 0.25f, 0.0f, {0, 0.4f}},
    };
    for (const RespaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> got = respaceBottomBarPositions(c.positions, c.k, c.t, c.spacing);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.expected[i], 1e-4f) << i;
    }
}

TEST(BottomBarRespace, DegenerateInputsKeepPositions)
{
    EXPECT_EQ(respaceBottomBarPositions({0.5f}, 0, 0.1f, 0.2f), std::vector<float>{0.5f});
    EXPECT_EQ(respaceBottomBarPositions({0, 1}, 5, 0.1f, 0.2f), (std::vector<float>{0, 1}));
}

}  // namespace
}  // namespace zel
