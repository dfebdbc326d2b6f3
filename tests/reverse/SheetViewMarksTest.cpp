// Marks, slab thickness and lifting points of the drawing views.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "reverse/DwgDraw_SingleSubPlate.h"

namespace zel {
namespace {

struct MarkViewDrawing {
    std::vector<std::unique_ptr<SingleLine>> lines;
    std::vector<std::shared_ptr<textItem>> texts;

    const SingleLine* polyline(const std::vector<std::array<float, 2>>& points, bool closed = false)
    {
        auto l = std::make_unique<SingleLine>();
        for (const auto& p : points)
            l->addPoint(VORN::Vector3(p[0], 0, p[1]), 0);
        l->closed = closed;
        lines.push_back(std::move(l));
        return lines.back().get();
    }
    std::shared_ptr<textItem> text(const std::string& s)
    {
        auto t = std::make_shared<textItem>();
        t->text = s;
        texts.push_back(t);
        return t;
    }
};

TEST(SheetViewMarks, MarksOfBarAndCableBoxRows)
{
    MarkViewDrawing d;
    DwgDraw_SingleSubPlate sheet;
    sheet.result = makeAttachedDataRecord();
    for (const char* m : {"1", "2"}) {
        sheet.result->rebars.push_back(std::make_shared<rebarInfo>());
        sheet.result->rebars.back()->mark = m;
    }
    sheet.result->embeds1.push_back(std::make_shared<embedInfo>());
    sheet.result->embeds1.back()->name = "1";
    sheet.result->embeds3.push_back(std::make_shared<embedInfo>());
    sheet.result->embeds3.back()->name = "M1";
    sheet.views.resize(2);
    sheet.views[0].texts = {d.text("1"), d.text("M1"), d.text("3")};
    sheet.views[1].noteTexts = {d.text("2"), d.text("2 ")};
    sheet.collectMarks();
    // "1" is both; parts of the other embedded-part groups are no marks; equal texts only.
    ASSERT_EQ(sheet.views[0].rebarMarks.size(), 1u);
    EXPECT_EQ(sheet.views[0].rebarMarks[0].text->text, "1");
    ASSERT_EQ(sheet.views[0].embedMarks.size(), 1u);
    EXPECT_EQ(sheet.views[0].embedMarks[0].text->text, "1");
    ASSERT_EQ(sheet.views[1].rebarMarks.size(), 1u);
    EXPECT_TRUE(sheet.views[1].embedMarks.empty());
}

TEST(SheetViewMarks, ThicknessFromWideSections)
{
    struct Case {
        const char* what;
        float rectDepth;       // a closed rectangle of this depth, 0 none
        float pairSpacing;     // two 0.5-long parallel lines this far apart, 0 none
        float expected;        // the plate's thickness after the step (table value 0.13)
    };
    const Case cases[] = {
        {"rectangle", 0.06f, 0, 0.06f},
        {"parallel pair", 0, 0.07f, 0.07f},
        {"pair too far apart", 0, 0.12f, 0.13f},
        {"enlarged section", 0.3f, 0, 0.13f},
    };
    for (const Case& c : cases) {
        MarkViewDrawing d;
        DwgDraw_SingleSubPlate sheet;
        sheet.result = makeAttachedDataRecord();
        sheet.result->plate->thickness = 0.13f;
        SheetView& v = sheet.views.emplace_back();
        v.kind = 2;
        if (c.rectDepth > 0) {
            v.rect = {0, c.rectDepth, 3.0f, 0};
            v.outline = std::make_shared<MultiLine>();
            SingleLine ring;
            for (const auto& p : {std::array<float, 2>{0, 0}, {3, 0}, {3, c.rectDepth}, {0, c.rectDepth}})
                ring.addPoint(VORN::Vector3(p[0], 0, p[1]), 0);
            ring.closed = true;
            v.outline->addLine(ring);
        } else {
            v.rect = {0, 1.0f, 3.0f, 0};
            v.outlineLines = {d.polyline({{0, 0.2f}, {0.5f, 0.2f}}), d.polyline({{0, 0.2f + c.pairSpacing}, {0.5f, 0.2f + c.pairSpacing}})};
        }
        sheet.findThickness();
        EXPECT_NEAR(sheet.result->plate->thickness, c.expected, 1e-6) << c.what;
    }
    // Two wide sections: the later one wins.
    DwgDraw_SingleSubPlate sheet;
    sheet.result = makeAttachedDataRecord();
    MarkViewDrawing d;
    for (float spacing : {0.06f, 0.08f}) {
        SheetView& v = sheet.views.emplace_back();
        v.kind = 2;
        v.rect = {0, 1.0f, 3.0f, 0};
        v.outlineLines = {d.polyline({{0, 0.2f}, {0.5f, 0.2f}}), d.polyline({{0, 0.2f + spacing}, {0.5f, 0.2f + spacing}})};
    }
    sheet.findThickness();
    EXPECT_NEAR(sheet.result->plate->thickness, 0.08f, 1e-6);
}

TEST(SheetViewMarks, LiftingPointsOnTrussAxes)
{
    MarkViewDrawing d;
    DwgDraw_SingleSubPlate sheet;
    SheetView& v = sheet.views.emplace_back();
    v.kind = 0;
    // Two truss boxes along x at z 0.6 and 1.4.
    v.trussBoxes = {{0.1f, 0.64f, 3.5f, 0.56f}, {0.1f, 1.44f, 3.5f, 1.36f}};
    // On the first axis: a V with its apex at x 1.0, closed by a stroke through its free ends.
    v.otherLines = {d.polyline({{0.95f, 0.6f - 0.0866f}, {1.0f, 0.6f}}), d.polyline({{1.05f, 0.6f - 0.0866f}, {1.0f, 0.6f}}),
                    d.polyline({{0.95f, 0.6f - 0.0866f}, {1.05f, 0.6f - 0.0866f}})};
    // On the second axis: a V closed by a longer stroke (kept in the pool), a single stroke
    // crossing the axis (two ticks of opposite sides: no point), a long stroke (no tick).
    v.extraLines = {d.polyline({{2.45f, 1.4f - 0.0866f}, {2.5f, 1.4f}}), d.polyline({{2.55f, 1.4f - 0.0866f}, {2.5f, 1.4f}}),
                    d.polyline({{2.3f, 1.4f - 0.0866f}, {2.7f, 1.4f - 0.0866f}}),
                    d.polyline({{3.0f, 1.35f}, {3.0f, 1.45f}}), d.polyline({{0.5f, 1.2f}, {0.5f, 1.6f}})};
    sheet.findLiftingPoints();
    ASSERT_EQ(v.liftingPoints.size(), 2u);
    EXPECT_NEAR(v.liftingPoints[0].x, 1.0f, 1e-5);
    EXPECT_NEAR(v.liftingPoints[0].z, 0.6f, 1e-5);
    EXPECT_EQ(v.liftingPoints[0].boxIndex, 0);
    EXPECT_NEAR(v.liftingPoints[1].x, 2.5f, 1e-5);
    EXPECT_NEAR(v.liftingPoints[1].z, 1.4f, 1e-5);
    EXPECT_EQ(v.liftingPoints[1].boxIndex, 1);
    // Without a formwork plan nothing happens.
    v.kind = 1;
    v.liftingPoints.clear();
    sheet.findLiftingPoints();
    EXPECT_TRUE(v.liftingPoints.empty());
}

}  // namespace
}  // namespace zel
