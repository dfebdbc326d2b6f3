// Lines and texts given to the view boxes of a sheet: a line reaching into the box grown by t, one
// running along its edge, one touching it only at an end; boxes growing pass by pass and served in
// order; texts by the overlap of their boxes.
#include <gtest/gtest.h>

#include "geometry/SingleLine.h"
#include "render/TextElement.h"
#include "reverse/SheetGathering.h"

namespace zel {
namespace {

struct PlanLines {
    std::vector<std::unique_ptr<SingleLine>> owned;
    std::vector<LineRect> items;

    const SingleLine* add(float x0, float z0, float x1, float z1)
    {
        auto l = std::make_unique<SingleLine>();
        l->addPoint(VORN::Vector3(x0, 0, z0), 0);
        l->addPoint(VORN::Vector3(x1, 0, z1), 0);
        LineRect e;
        tessellatedBox(*l, e.rect);
        e.line = l.get();
        items.push_back(e);
        owned.push_back(std::move(l));
        return owned.back().get();
    }
};

TEST(SheetViewAssign, LinesReachingIntoTheGrownBox)
{
    struct Case {
        const char* what;
        float x0, z0, x1, z1;
        bool taken;
    };
    const std::vector<Case> cases = {
        {"an end strictly inside the grown box", 1.02f, 0.5f, 1.5f, 0.5f, true},
        {"only an end on the grown box's edge", 1.05f, 0.5f, 2.0f, 0.5f, false},
        {"along the grown box's edge", 1.05f, -0.2f, 1.05f, 0.4f, true},
        {"crossing the box", -1.0f, 0.5f, 2.0f, 0.5f, true},
        {"beyond t", 1.2f, 0.5f, 2.0f, 0.5f, false},
    };
    for (const Case& c : cases) {
        PlanLines lines;
        const SingleLine* line = lines.add(c.x0, c.z0, c.x1, c.z1);
        std::vector<SheetRect> boxes = {{0, 1, 1, 0}};
        const auto out = assignLinesToBoxes(boxes, lines.items, 0.05f);
        EXPECT_EQ(out[0] == std::vector<const SingleLine*>{line}, c.taken) << c.what;
        EXPECT_EQ(lines.items[0].claimed(), c.taken) << c.what;
    }
}

TEST(SheetViewAssign, BoxesGrowAndAreServedInOrder)
{
    PlanLines lines;
    // Met first, but it reaches only the box grown by the second line: taken in the next pass.
    const SingleLine* far = lines.add(1.54f, 0.2f, 2.0f, 0.2f);
    const SingleLine* near = lines.add(1.02f, 0.5f, 1.5f, 0.5f);
    // Reaches both boxes: goes to the first.
    const SingleLine* both = lines.add(-0.5f, 3.0f, 0.5f, 3.0f);
    std::vector<SheetRect> boxes = {{-1, 3.02f, 1, 0}, {-1, 4, 1, 2.98f}};
    const auto out = assignLinesToBoxes(boxes, lines.items, 0.05f);
    EXPECT_EQ(out[0], (std::vector<const SingleLine*>{near, both, far}));
    EXPECT_TRUE(out[1].empty());
    EXPECT_FLOAT_EQ(boxes[0][2], 2.0f);
}

TEST(SheetViewAssign, TextsByTheOverlapOfTheirBoxes)
{
    std::vector<std::unique_ptr<TextElement>> elements;
    std::vector<TextPoint> texts;
    const auto add = [&](float x, float z, const char* s) {
        auto e = std::make_unique<TextElement>();
        e->setTextUtf8(s);
        e->bounds = {-0.1f, -0.05f, 0.1f, 0.05f};
        e->fontSize = 0.1f;
        TextPoint p;
        p.pos = VORN::Vector2(x, z);
        p.element = e.get();
        texts.push_back(p);
        elements.push_back(std::move(e));
    };
    add(1.14f, 0.5f, "near");    // box from 1.04: overlaps the box grown by 0.05
    add(1.16f, 0.5f, "edge");    // box from 1.06 after the first one grew the box: taken then
    add(1.5f, 0.5f, "   ");      // blank: never taken
    add(3.0f, 0.5f, "far");
    std::vector<SheetRect> boxes = {{0, 1, 1, 0}};
    const auto out = assignTextsToBoxes(boxes, texts, 0.05f);
    ASSERT_EQ(out[0].size(), 2u);
    EXPECT_EQ(out[0][0]->text, "near");
    EXPECT_EQ(out[0][1]->text, "edge");
    EXPECT_FALSE(texts[2].claimed());
    EXPECT_FALSE(texts[3].claimed());
}

}  // namespace
}  // namespace zel
