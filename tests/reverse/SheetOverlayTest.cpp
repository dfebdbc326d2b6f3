// The overlay of a run (frames, naming rectangles, tables, views, outlines, truss boxes, lifting
// points, bound bars with hooks and marks) and the row serials.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "model/Shape3D.h"
#include "reverse/ParmTabSearchProssor.h"

namespace zel {
namespace {

TEST(SheetOverlay, HookPoints)
{
    rebarData2D bar;
    bar.points = {{0, 0}, {1, 0}};
    bar.startDir = bar.endDir = {1, 0};
    bar.halfSpacing = 0.004f;
    EXPECT_EQ(overlayBarPolyline(bar), bar.points);  // both ends straight
    bar.startEnd = 4;
    bar.endEnd = 3;
    const auto p = overlayBarPolyline(bar);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_NEAR(p[0][0], 0.04f * std::cos(0.785398f), 1e-6);
    EXPECT_NEAR(p[0][1], 0.04f * std::sin(0.785398f), 1e-6);
    // The end hook: the last point minus 10 half spacings along the end direction turned by -90.
    EXPECT_NEAR(p[3][0], 1.0f, 1e-6);
    EXPECT_NEAR(p[3][1], 0.04f, 1e-6);
}

TEST(SheetOverlay, ShapesOfTwoRunsAndSerials)
{
    ParmTabSearchProssor p;
    const auto addSheet = [&](float x, int rebarRows, bool named) {
        auto* s = newDrawingRecord();
        s->result = makeAttachedDataRecord();
        s->frameRect = {x, 5.94f, x + 8.4f, 0};
        if (named)
            s->nameRect = {x + 7, 0.6f, x + 8.2f, 0.2f};
        for (int i = 0; i < rebarRows; ++i)
            s->result->rebars.push_back(std::make_shared<rebarInfo>());
        s->result->trusses.push_back(std::make_shared<rebarInfo>());
        p.sheets.push_back(s);
        return s;
    };
    DwgDraw_SingleSubPlate* a = addSheet(0, 3, true);
    addSheet(9, 2, false);
    SheetView& v = a->views.emplace_back();
    v.kind = 1;
    v.clusterRect = {1, 3, 4, 1};
    v.trussBoxes = {{1.1f, 1.6f, 3.9f, 1.5f}};
    v.liftingPoints = {{2.0f, 1.55f, 0}};
    auto text = std::make_shared<textItem>();
    text->x = 1.0f, text->z = 0.5f, text->width = 0.05f, text->height = 0.07f;
    v.texts.push_back(text);
    auto bar = std::make_shared<rebarData2D>();
    bar->points = {{1.2f, 2.0f}, {3.8f, 2.0f}};
    v.rebarMarks.push_back(SheetMark{text.get(), {{{1.0f, 0.55f}, {1.5f, 0.55f}, {1.5f, 2.5f}}}, {{bar, {0, 1}, {1.5f, 2.0f}}}, 0});
    v.rebarMarks.push_back(SheetMark{text.get(), {}, {{nullptr, {0, 1}, {1.5f, 2.2f}}}, 0});
    p.buildOverlay();
    p.takeRowSnapshots();
    ASSERT_TRUE(p.frameOverlay && p.rebarOverlay && p.markOverlay);
    // Each shape draws in its colour class (line width and a render group after the reference
    // drawing's), and keeps the display switches of a fresh shape.
    const uint32_t freshDisplay = Shape3D().displayFlags;
    const std::pair<const Shape3D*, int32_t> classes[] = {
        {p.frameOverlay.get(), 7}, {p.rebarOverlay.get(), 9}, {p.markOverlay.get(), 6}};
    for (const auto& [shape, colourClass] : classes) {
        EXPECT_EQ(shape->lineStyle & 0xF, colourClass);
        EXPECT_EQ(shape->displayFlags, freshDisplay);
    }
    // Frames of both sheets, one naming rectangle, the view box, the truss box, the lifting point.
    EXPECT_EQ(p.frameOverlay->outline->lines.size(), 6u);
    EXPECT_EQ(p.frameOverlay->outline->lines.back().vertices.size(), 3u);
    ASSERT_EQ(p.rebarOverlay->outline->lines.size(), 1u);
    EXPECT_EQ(p.rebarOverlay->outline->lines[0].vertices.size(), 2u);
    // Two text boxes, two leaders, one cross of two strokes (the second target holds no bar).
    EXPECT_EQ(p.markOverlay->outline->lines.size(), 6u);
    EXPECT_EQ(p.markOverlay->outline->lines[1].vertices.size(), 4u);  // text centre and the leader
    std::vector<int32_t> serials;
    for (const auto* s : p.sheets) {
        for (const auto& r : s->result->rebars) {
            serials.push_back(r->serial);
            EXPECT_FALSE(r->snapshot.empty());
        }
        EXPECT_EQ(s->result->trusses[0]->serial, 0);
    }
    EXPECT_EQ(serials, (std::vector<int32_t>{1, 2, 3, 4, 5}));
    // A second run with one sheet: its overlay holds only that sheet, in the same shapes.
    const Shape3D* frames = p.frameOverlay.get();
    p.clearDrawings();
    addSheet(20, 1, false);
    p.buildOverlay();
    EXPECT_EQ(p.frameOverlay.get(), frames);
    EXPECT_EQ(p.frameOverlay->outline->lines.size(), 1u);
    EXPECT_TRUE(p.markOverlay->outline->lines.empty());
    p.setOverlayVisible(false);
    EXPECT_FALSE(p.frameOverlay->isDisplayed());
}

}  // namespace
}  // namespace zel
