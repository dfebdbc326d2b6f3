// Bars of the reinforcement plan from double lines: accepted spacings, pieces joined across a
// gap, storage direction, span across the outline, and end strokes.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "reverse/DwgDraw_SingleSubPlate.h"

namespace zel {
namespace {

struct BarDrawing {
    std::vector<std::unique_ptr<SingleLine>> lines;
    std::vector<const SingleLine*> refs;

    void line(float x0, float z0, float x1, float z1)
    {
        auto l = std::make_unique<SingleLine>();
        l->addPoint(VORN::Vector3(x0, 0, z0), 0);
        l->addPoint(VORN::Vector3(x1, 0, z1), 0);
        refs.push_back(l.get());
        lines.push_back(std::move(l));
    }
    // A horizontal double line from x0 to x1 (drawn in that order) around z.
    void horizontal(float x0, float x1, float z, float spacing)
    {
        line(x0, z - spacing / 2, x1, z - spacing / 2);
        line(x0, z + spacing / 2, x1, z + spacing / 2);
    }
};

void fillSheet(DwgDraw_SingleSubPlate& sheet)
{
    sheet.result = makeAttachedDataRecord();
    for (float r : {0.004f, 0.005f}) {
        sheet.result->rebars.push_back(std::make_shared<rebarInfo>());
        sheet.result->rebars.back()->radius = r;
    }
    SheetView& v = sheet.views.emplace_back();
    v.kind = 1;
    v.rect = {0, 2.0f, 3.6f, 0};
    v.outline = std::make_shared<MultiLine>();
    SingleLine ring;
    for (const auto& p : {std::array<float, 2>{0, 0}, {3.6f, 0}, {3.6f, 2.0f}, {0, 2.0f}})
        ring.addPoint(VORN::Vector3(p[0], 0, p[1]), 0);
    ring.closed = true;
    v.outline->addLine(ring);
}

TEST(SheetBars, DoubleLinesIntoBars)
{
    BarDrawing d;
    // An 8 mm bar drawn right to left in two pieces with a gap of 6 mm.
    d.horizontal(3.5f, 1.506f, 0.5f, 0.008f);
    d.horizontal(1.5f, 0.1f, 0.5f, 0.008f);
    // A 10 mm bar upwards, three end strokes at its top end, two at its bottom end.
    d.line(1.995f, 0.1f, 1.995f, 1.9f);
    d.line(2.005f, 0.1f, 2.005f, 1.9f);
    d.line(1.995f, 1.9f, 2.005f, 1.9f);
    d.line(1.997f, 1.894f, 2.003f, 1.898f);
    d.line(2.003f, 1.892f, 1.998f, 1.897f);
    d.line(1.995f, 0.1f, 2.005f, 0.1f);
    d.line(1.997f, 0.102f, 2.003f, 0.106f);
    // Lines 14 mm apart are no bar; a bar outside the slab has no span.
    d.horizontal(0.2f, 3.4f, 1.2f, 0.014f);
    d.horizontal(0.2f, 3.4f, 2.5f, 0.008f);
    DwgDraw_SingleSubPlate sheet;
    fillSheet(sheet);
    sheet.views[0].barLines = d.refs;
    sheet.findBars();
    const std::vector<std::shared_ptr<rebarData2D>>& bars = sheet.views[0].bars;
    ASSERT_EQ(bars.size(), 2u);
    const rebarData2D* h = nullptr;
    const rebarData2D* v = nullptr;
    for (const auto& b : bars)
        (std::fabs(b->points.front()[1] - 0.5f) < 1e-4f ? h : v) = b.get();
    ASSERT_TRUE(h && v);
    // One bar from left to right across the gap, spanning the slab.
    ASSERT_EQ(h->points.size(), 2u);
    EXPECT_NEAR(h->points[0][0], 0.1f, 1e-5);
    EXPECT_NEAR(h->points[1][0], 3.5f, 1e-5);
    EXPECT_NEAR(h->halfSpacing, 0.004f, 1e-6);
    EXPECT_NEAR(h->startPoint[0], 0.0f, 1e-4);
    EXPECT_NEAR(h->endPoint[0], 3.6f, 1e-4);
    EXPECT_NEAR(h->startPoint[1], 0.5f, 1e-5);
    EXPECT_EQ(h->startEnd, 1u);
    EXPECT_EQ(h->endEnd, 1u);
    // The upward bar: three strokes at its top make a hook there, moved out by the half spacing.
    ASSERT_EQ(v->points.size(), 2u);
    EXPECT_NEAR(v->halfSpacing, 0.005f, 1e-6);
    EXPECT_NEAR(v->points[0][1], 0.1f, 1e-5);
    EXPECT_NEAR(v->points[1][1], 1.905f, 1e-5);
    EXPECT_EQ(v->startEnd, 1u);
    EXPECT_EQ(v->endEnd, 3u);
    EXPECT_NEAR(v->startPoint[1], 0.0f, 1e-4);
    EXPECT_NEAR(v->endPoint[1], 2.0f, 1e-4);
}

TEST(SheetBars, JoinsOnlyStraightOrSlightlyBentPieces)
{
    // Two pieces meeting at a corner of 20 degrees stay apart; at 5 degrees they meet at the
    // crossing of their lines.
    for (const auto& [degrees, joined] : {std::pair{20.0, false}, std::pair{5.0, true}}) {
        SheetView view;
        const float a = float(degrees * 3.14159265358979 / 180);
        auto p = std::make_shared<rebarData2D>();
        p->points = {{0, 0}, {1, 0}};
        p->startDir = p->endDir = {1, 0};
        p->halfSpacing = 0.004f;
        auto q = std::make_shared<rebarData2D>();
        const std::array<float, 2> d{std::cos(a), std::sin(a)};
        q->points = {{1.004f, 0}, {1.004f + d[0], d[1]}};
        q->startDir = q->endDir = d;
        q->halfSpacing = 0.004f;
        view.bars = {p, q};
        joinBarPieces(view);
        EXPECT_EQ(q->discarded, joined) << degrees;
        if (joined) {
            ASSERT_EQ(p->points.size(), 3u);
            EXPECT_NEAR(p->points[1][0], 1.004f, 1e-4);
            EXPECT_NEAR(p->points[1][1], 0.0f, 1e-4);
        }
    }
}

}  // namespace
}  // namespace zel
