// Every draw area of the beam, column, wall and stair layouts on the 594 x 420 sheet (1188 x 420
// for walls) at scale 1, transcribed from the area tables: rectangle and margins.
#include <gtest/gtest.h>

#include <vector>

#include "layout/LayoutSet_Beam.h"
#include "layout/LayoutSet_Column.h"
#include "layout/LayoutSet_SubStair.h"
#include "layout/LayoutSet_WallOutFrame.h"

using namespace zel;

namespace {

// Edges are listed bottom before top, while the LayoutRect constructor takes left, top, right,
// bottom, so the two orders must not be mixed when a row is added. The defaults on the last four
// members let a row with one common margin stop after five values.
struct AreaRow {
    float left, right, bottom, top;
    // Zero is a real margin, which is why the choice is made on the sign and not on whether the
    // value is set.
    float margin;  // the same on all four sides, or -1 for the rows that list four values
    float ml = 0, mt = 0, mr = 0, mb = 0;
};

// Rows are matched to draw areas by position, so they must stand in the set's stored order, not in
// their order on the sheet. The kind only labels failures.
void expectAreas(const LayoutSet_Base& set, const std::vector<AreaRow>& rows, const char* kind)
{
    // A differing count ends this helper before the loop could index past the shorter list. It
    // does not end the calling test, which goes on with its next statement.
    ASSERT_EQ(set.drawAreas.size(), rows.size()) << kind;
    for (size_t i = 0; i < rows.size(); ++i) {
        const AreaRow& r = rows[i];
        const DrawAreaSet& a = set.drawAreas[i];
        // The tolerance absorbs float rounding, since the row may reach the same edge through a
        // different sequence of operations.
        EXPECT_NEAR(a.rect.left, r.left, 2e-5f) << kind << " area " << i;
        EXPECT_NEAR(a.rect.right, r.right, 2e-5f) << kind << " area " << i;
        EXPECT_NEAR(a.rect.bottom, r.bottom, 2e-5f) << kind << " area " << i;
        EXPECT_NEAR(a.rect.top, r.top, 2e-5f) << kind << " area " << i;
        // A row starting -1, 3, 5, 3, 8 gives left 3, top 5, right 3, bottom 8.
        const LayoutRect m = r.margin >= 0 ? LayoutRect(r.margin, r.margin, r.margin, r.margin)
                                           : LayoutRect(r.ml, r.mt, r.mr, r.mb);
        EXPECT_EQ(a.margins, m) << kind << " area " << i;
        EXPECT_EQ(a.orientation, 0) << kind << " area " << i;
    }
}

// Sheet edges in metres, with y growing upwards: T is the larger value, and offsets from the top
// edge are subtracted.
constexpr float L = 0.0f, T = 0.42f, R = 0.594f, B = 0.0f;

}  // namespace

TEST(LayoutSetAreaTables, Beam)
{
    // The grid unit comes from the sheet height alone: 0.03 * 0.42 = 0.0126. The first row thus
    // spans 0.0378 to 0.2772 across and 0.3444 to 0.4074 up.
    const float u = 0.03f * (T - B);
    const std::vector<AreaRow> rows = {
        {L + 3 * u, L + 22 * u, T - 6 * u, T - u, -1, 3, 5, 3, 8},
        {L + 3 * u, L + 22 * u, T - 12.5f * u, T - 7.5f * u, -1, 3, 5, 3, 8},
        {L + 3 * u, L + 22 * u, T - 17.5f * u, T - 13.5f * u, -1, 3, 3, 3, 8},
        {L + 23.5f * u, L + 26 * u, T - 5 * u, T - u, 3},
        {L + 27 * u, L + 29.5f * u, T - 5 * u, T - u, 3},
        {L + 3 * u, L + 22 * u, T - 32.5f * u, T - 18.5f * u, 3},
        {L + 23 * u, L + 31 * u, T - 18 * u, T - 7 * u, 3},
        {L + 30.5f * u, L + 32.5f * u, T - 4 * u, T - 2 * u, 0},
        {R - 8 * u - 0.0765f, R - 8 * u, T - 9.5f * u, T - 1.5f * u, 0.2f},
        {R - 18 * u, R - 8 * u, B + 2 * u, B + 8 * u, 0.2f},
        {R - 18 * u, R - 8 * u, B + 9 * u, B + 15 * u, 0.2f},
    };
    expectAreas(LayoutSet_Beam("b", LayoutRect(L, T, R, B), 1.0f), rows, "beam");
}

TEST(LayoutSetAreaTables, Column)
{
    // Here 25 units make up the height, so u = 0.0168. The first area runs from 0.042 to 0.1764
    // above the bottom edge.
    const float u = 0.04f * (T - B);
    const std::vector<AreaRow> rows = {
        {L + 7 * u, L + 9 * u, B + 2.5f * u, B + 10.5f * u, 3},
        {L + 3 * u, L + 5 * u, T - 3.5f * u, T - 1.5f * u, 3},
        {L + 7 * u, L + 9 * u, T - 3.5f * u, T - 1.5f * u, 3},
        {L + 11 * u, L + 13 * u, T - 3.5f * u, T - 1.5f * u, 3},
        {L + 15 * u, L + 17 * u, T - 3.5f * u, T - 1.5f * u, 3},
        {L + 3 * u, L + 5 * u, T - 8.5f * u, T - 6.5f * u, 3},
        {L + 7 * u, L + 9 * u, T - 8.5f * u, T - 6.5f * u, 3},
        {L + 11 * u, L + 13 * u, T - 8.5f * u, T - 6.5f * u, 3},
        {L + 15 * u, L + 17 * u, B + 2.5f * u, B + 10.5f * u, 3},
        {L + 3 * u, L + 5 * u, B + 2.5f * u, B + 10.5f * u, 3},
        {L + 11 * u, L + 13 * u, B + 2.5f * u, B + 10.5f * u, 3},
        {L + 15 * u, L + 17 * u, T - 13.5f * u, T - 5.5f * u, 3},
        {L + 19 * u, L + 21 * u, T - 13.5f * u, T - 5.5f * u, 3},
        {L + 19 * u, L + 21 * u, B + 2.5f * u, B + 10.5f * u, 3},
        {R - 12 * u, R - 6 * u, B + 2.5f * u, B + 8.5f * u, 0.2f},
        {L + 19 * u, L + 21 * u, T - 3.5f * u, T - 1.5f * u, 0},
        {R - 12 * u, R - 12 * u + 0.102f, T - 14 * u, T - 2 * u, 0.2f},
    };
    expectAreas(LayoutSet_Column("c", LayoutRect(L, T, R, B), 1.0f), rows, "column");
}

TEST(LayoutSetAreaTables, Stair)
{
    const float W = R - L, H = T - B;
    const float u = 0.025f * H;
    // g is a column width, 0.4 of what remains after the narrow column s and 30 units: 0.4 *
    // (0.5542 - 0.315) = 0.0957. m is the height of four equal rows with five gaps of 3u: (0.42 -
    // 0.1575) / 4 = 0.0656.
    const float g = 0.4f * (0.933f * W - 30 * u), m = (H - 15 * u) / 4, s = 0.067f * W, t = 0.067f * H;
    // Column edges accumulate from left to right, so a change to one width or gap moves every
    // later edge.
    const float x0 = L + 6 * u, x1 = x0 + g, x2 = x1 + 4 * u, x3 = x2 + g, x4 = x3 + 3 * u, x5 = x4 + s;
    // Each row lies 3u + m = 0.0971 below the one above. The fourth is measured from the bottom
    // edge instead, and still ends 3u under the third because the rows and gaps fill the height
    // exactly.
    const float r1b = T - 3 * u - m, r1t = T - 3 * u, r2b = T - 6 * u - 2 * m, r2t = T - 6 * u - m;
    const float r3b = T - 9 * u - 3 * m, r3t = T - 9 * u - 2 * m, r4b = B + 3 * u, r4t = B + 3 * u + m;
    const std::vector<AreaRow> rows = {
        {x0, x1, r1b, r1t, 3},
        {x0, x1, r2b, r2t, 3},
        {x2, x3, r1b, r1t, 3},
        {x2, x3, r2b, r2t, 3},
        {x4, x5, T - 4 * u - t, T - 4 * u, 3},
        {x4, x5, T - 8 * u - 2 * t, T - 8 * u - t, 3},
        {x0, x1, r3b, r3t, 3},
        {x4, x5, T - 12 * u - 3 * t, T - 12 * u - 2 * t, 3},
        {x4, x5, T - 16 * u - 4 * t, T - 16 * u - 3 * t, 3},
        {x4, x5, T - 20 * u - 5 * t, T - 20 * u - 4 * t, 3},
        {x0, x1, r4b, r4t, 3},
        {x2, x3, r3b, r3t, 3},
        {x5 + 3 * u, x5 + 3 * u + g, T - 11 * u, T - 3 * u, 3},
        {x5 + 4 * u, x5 + 4 * u + 0.0927f, T - 28.4f * u, T - 16 * u, 0.2f},
    };
    expectAreas(LayoutSet_SubStair("s", LayoutRect(L, T, R, B), 1.0f), rows, "stair");
}

TEST(LayoutSetAreaTables, Wall)
{
    const float R2 = 1.188f;
    // Doubling the sheet width leaves u at 0.0126, as it depends on height only. M, the middle at
    // 0.594, is the origin for the right half's areas.
    const float u = 0.03f * (T - B), M = (L + R2) / 2;
    // Built before the rows because four of them are derived from its text areas.
    LayoutSet_WallOutFrame wall("w", LayoutRect(L, T, R2, B), 1.0f);
    // Moves a text rectangle left by half the sheet width, 0.594, keeping its height. Draw areas
    // 12 to 15 are thereby checked relative to the wall's own text areas, and the checks at the
    // end pin several of those edges to absolute places.
    const auto shifted = [&](const LayoutRect& r, float margin) {
        return AreaRow{r.left - (R2 - L) / 2, r.right - (R2 - L) / 2, r.bottom, r.top, margin};
    };
    const std::vector<AreaRow> rows = {
        {L + 8.4f * u, L + 21.4f * u, T - 16.3f * u, T - 5.3f * u, 3},
        {L + 3 * u, L + 5.8f * u, T - 16.3f * u, T - 5.3f * u, 3},
        {L + 8.4f * u, L + 21.4f * u, T - 4.8f * u, T - 2 * u, 3},
        {L + 8.4f * u, L + 21.4f * u, T - 19.4f * u, T - 17.8f * u, 3},
        {L + 24 * u, L + 26.8f * u, T - 16.3f * u, T - 5.3f * u, 3},
        {L + 27.4f * u, L + 31.4f * u, T - 16.3f * u, T - 5.3f * u, 3},
        {L + 8.4f * u, L + 21.4f * u, T - 31.9f * u, T - 20.9f * u, 3},
        {L + 24 * u, L + 37 * u, T - 31.9f * u, T - 20.9f * u, 3},
        {L + 31.9f * u, L + 39.4f * u, T - 20.4f * u, T - 16.9f * u, 3},
        {L + 24 * u, L + 31.5f * u, T - 20.4f * u, T - 16.9f * u, 0.2f},
        {L + 34 * u, L + 40.4f * u, T - 4.8f * u, T - 2 * u, 0.2f},
        {L + 2.5f * u, L + 6 * u, T - 4 * u, T - 1.6f * u, 0.2f},
        shifted(wall.titleArea.rect, 0.2f),
        shifted(wall.scaleArea.rect, 0.2f),
        shifted(wall.numberArea.rect, 0.2f),
        shifted(wall.mouldNumberArea.rect, 0.2f),
        {M + 3 * u, M + 16 * u, T - 12.5f * u, T - 1.5f * u, 3},
        {M + 3 * u, M + 16 * u, T - 16.7f * u, T - 13.7f * u, 3},
        {M + 3 * u, M + 16 * u, T - 24.7f * u, T - 21.7f * u, 3},
        {M + 16.8f * u, M + 20.8f * u, T - 12.5f * u, T - 1.5f * u, 3},
        {M + 16.8f * u, M + 20.8f * u, T - 24.7f * u, T - 13.7f * u, 3},
        {M + 24.2f * u, M + 37.2f * u, B + 2 * u, B + 13 * u, 3},
        {M + 31.4f * u, M + 31.4f * u + 0.12f, T - 8.5f * u, T - 1.5f * u, 0.2f},
    };
    expectAreas(wall, rows, "wall");

    // The narrowed title texts of the right half, from their default places.
    const float W = R2 - L, H = T - B;
    // The default title spans 1.038 to 1.168, so half is 0.065.
    const float tl = R2 - 0.12626262f * W, tr = R2 - 0.016835017f * W;
    const float half = 0.5f * (tr - tl);
    // The title keeps the right 3/8 of its default width, starting at 1.038 + 0.08125 = 1.11925.
    EXPECT_NEAR(wall.titleArea.rect.left, tl + 0.625f * (tr - tl), 2e-5f);
    EXPECT_NEAR(wall.scaleArea.rect.left, tl + 1.125f * half, 2e-5f);
    // The scale text ends at 1.143625, exactly where the number text begins.
    EXPECT_NEAR(wall.scaleArea.rect.right, tl + half + 0.625f * half, 2e-5f);
    EXPECT_NEAR(wall.numberArea.rect.left, tr - half + 0.625f * half, 2e-5f);
    EXPECT_NEAR(wall.numberArea.rect.right, tr + 0.125f * half, 2e-5f);
    EXPECT_NEAR(wall.numberArea.rect.top, B + 0.06666667f * H, 2e-5f);
}
