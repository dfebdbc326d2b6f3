// Mark leaders: the first leader segment by kind, the leader chained along the distribution
// line, dots as targets (a straight tick is not enough), and bars bound to the rebar rows.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/SingleLine.h"
#include "reverse/DwgDraw_SingleSubPlate.h"

namespace zel {
namespace {

struct LeaderDrawing {
    std::vector<std::unique_ptr<SingleLine>> lines;

    const SingleLine* line(std::vector<std::array<float, 3>> points)
    {
        auto l = std::make_unique<SingleLine>();
        for (const auto& p : points)
            l->addPoint(VORN::Vector3(p[0], 0, p[1]), p[2]);
        lines.push_back(std::move(l));
        return lines.back().get();
    }
    const SingleLine* segment(float x0, float z0, float x1, float z1) { return line({{x0, z0, 0}, {x1, z1, 0}}); }
    // A dot: a small circle of two arc edges around (x, z).
    const SingleLine* dot(float x, float z) { return line({{x - 0.003f, z, 0}, {x + 0.003f, z, 0.003f}}); }
};

std::shared_ptr<textItem> markText(const std::string& s, float x, float z)
{
    auto t = std::make_shared<textItem>();
    t->text = s, t->x = x, t->z = z, t->width = 0.05f, t->height = 0.07f, t->size = 0.07f;
    return t;
}

std::shared_ptr<rebarData2D> barAt(float z, float halfSpacing)
{
    auto b = std::make_shared<rebarData2D>();
    b->points = {{0.2f, z}, {3.4f, z}};
    b->startDir = b->endDir = {1, 0};
    b->halfSpacing = halfSpacing;
    return b;
}

TEST(SheetMarkLeaders, FirstSegmentByKind)
{
    const auto text = markText("1", 1.0f, 0.5f);
    // A horizontal line beside the text towards larger z, a vertical line right beside it.
    VORN::Vector2 h0(0.97f, 0.55f), h1(1.4f, 0.55f), v0(1.03f, 0.48f), v1(1.03f, 0.9f);
    const auto h = classifySegmentAtText(0.6f, 0.4f, *text, h0, h1);
    const auto v = classifySegmentAtText(0.6f, 0.4f, *text, v0, v1);
    ASSERT_TRUE(h && v);
    EXPECT_EQ(h->kind, 1);
    EXPECT_EQ(v->kind, 2);
    EXPECT_TRUE(leaderCandidateBefore(*h, *v));
    // The same horizontal line above the text is no leader of kind 1.
    VORN::Vector2 a0(0.97f, 0.45f), a1(1.4f, 0.45f);
    const auto above = classifySegmentAtText(0.6f, 0.4f, *text, a0, a1);
    EXPECT_TRUE(!above || above->kind != 1);
    // Equal kinds: nearly equal distances on both sides of the box edge, the outside one first.
    EXPECT_TRUE(leaderCandidateBefore({0, 0.03f, 2}, {1, -0.02f, 2}));
    EXPECT_TRUE(leaderCandidateBefore({0, 0.01f, 3}, {1, 0.2f, 3}));
}

TEST(SheetMarkLeaders, LeaderTargetsAndBoundBars)
{
    LeaderDrawing d;
    DwgDraw_SingleSubPlate sheet;
    sheet.result = makeAttachedDataRecord();
    for (const auto& [mark, radius, kind] : {std::tuple{"1", 0.004f, 0}, std::tuple{"2", 0.004f, 2}}) {
        auto row = std::make_shared<rebarInfo>();
        row->mark = mark, row->radius = radius, row->unitLength = 3.3f, row->kind = kind;
        sheet.result->rebars.push_back(row);
    }
    SheetView& view = sheet.views.emplace_back();
    view.kind = 1;
    const auto t1 = markText("1", 1.0f, 0.5f);
    const auto t2 = markText("2", 2.6f, 0.5f);
    view.texts = {t1, t2};
    view.rebarMarks = {SheetMark{t1.get(), {}, {}, 0}, SheetMark{t2.get(), {}, {}, 0}};
    // Leader of "1": under the text, then down the distribution line at x 1.5 with dots at the
    // bars at z 0.8 and 1.2 and a straight tick at z 1.0.
    view.otherLines = {d.segment(0.97f, 0.545f, 1.5f, 0.545f), d.segment(1.5f, 0.545f, 1.5f, 1.5f),
                       d.dot(1.5f, 0.8f), d.dot(1.5f, 1.2f), d.segment(1.495f, 1.005f, 1.505f, 0.995f),
                       // Leader of "2" (a row with a truss-reinforcement cell) with a dot at z 0.8.
                       d.segment(2.57f, 0.545f, 3.0f, 0.545f), d.segment(3.0f, 0.545f, 3.0f, 1.0f), d.dot(3.0f, 0.8f)};
    const auto first = barAt(0.8f, 0.004f);
    const auto second = barAt(0.803f, 0.0045f);  // passes for the same target, later in the list
    const auto thick = barAt(1.2f, 0.0065f);     // a 13 mm bar under the dot of an 8 mm row
    const auto other = barAt(1.2f, 0.0042f);
    view.bars = {first, second, thick, other};
    sheet.traceMarkLeaders();

    const SheetMark& m1 = view.rebarMarks[0];
    ASSERT_EQ(m1.leaders.size(), 1u);
    ASSERT_EQ(m1.leaders[0].size(), 3u);
    EXPECT_NEAR(m1.leaders[0].front()[0], 0.97f, 1e-5);
    EXPECT_NEAR(m1.leaders[0].back()[1], 1.5f, 1e-5);
    ASSERT_EQ(m1.targets.size(), 2u);  // the tick weighs 1 and marks nothing
    EXPECT_NEAR(m1.targets[0].point[1], 0.8f, 1e-5);
    EXPECT_NEAR(m1.targets[1].point[1], 1.2f, 1e-5);
    // The later bar took the target; the earlier one stays a bar of the view.
    EXPECT_EQ(m1.targets[0].bar, second);
    EXPECT_FLOAT_EQ(second->halfSpacing, 0.004f);
    EXPECT_FLOAT_EQ(second->rowUnitLength, 3.3f);
    EXPECT_EQ(m1.targets[1].bar, other);
    // Row "2" binds nothing.
    ASSERT_EQ(view.rebarMarks[1].targets.size(), 1u);
    EXPECT_FALSE(view.rebarMarks[1].targets[0].bar);
    ASSERT_EQ(view.bars.size(), 2u);
    EXPECT_EQ(view.bars[0], thick);
    EXPECT_EQ(view.bars[1], first);
}

// A mark in a drawn circle (two half arcs, closed, as a circle is imported) whose text sits a
// little off the circle's centre: the circle gives the size, and the leader leaving the circle on
// the far side is found across it. Measured by the nearest line start instead (the circle's first
// vertex, 0.06 from the text), the search radius missed the leader 0.1 away.
TEST(SheetMarkLeaders, MarkInACircle)
{
    LeaderDrawing d;
    DwgDraw_SingleSubPlate sheet;
    sheet.result = makeAttachedDataRecord();
    auto row = std::make_shared<rebarInfo>();
    row->mark = "3", row->radius = 0.004f, row->unitLength = 3.3f;
    sheet.result->rebars.push_back(row);
    SheetView& view = sheet.views.emplace_back();
    view.kind = 1;
    const auto t = markText("3", 1.0f, 0.5f);
    view.texts = {t};
    view.rebarMarks = {SheetMark{t.get(), {}, {}, 0}};
    auto circle = std::make_unique<SingleLine>();
    circle->addPoint(VORN::Vector3(0.94f, 0, 0.5f), 1.0f);
    circle->addPoint(VORN::Vector3(1.10f, 0, 0.5f), 1.0f);
    circle->closed = true;
    d.lines.push_back(std::move(circle));
    view.otherLines = {d.lines.back().get(), d.segment(1.10f, 0.5f, 1.6f, 0.5f), d.segment(1.6f, 0.5f, 1.6f, 1.5f),
                       d.dot(1.6f, 1.2f)};
    const auto bar = barAt(1.2f, 0.004f);
    view.bars = {bar};
    sheet.traceMarkLeaders();
    const SheetMark& m = view.rebarMarks[0];
    ASSERT_EQ(m.leaders.size(), 1u);
    ASSERT_GE(m.leaders[0].size(), 2u);
    EXPECT_NEAR(m.leaders[0].front()[0], 1.10f, 1e-5);  // the leader starts on the circle
    ASSERT_EQ(m.targets.size(), 1u);
    EXPECT_EQ(m.targets[0].bar, bar);
}

}  // namespace
}  // namespace zel
