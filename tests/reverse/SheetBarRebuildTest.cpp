// Bar rows rebuilt from their sketches: label reading, the L bar, hooks in bar diameters, the
// two-sided stirrup, crossings split, labels without segment, truss rows, weights against the
// nominal masses of GB/T 1499.2 and rows of two alternating diameters.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/SingleLine.h"
#include "reverse/ParmTabSearchProssor.h"

namespace zel {
namespace {

struct Sketch {
    rebarInfo row;

    void polyline(std::vector<std::array<float, 2>> points, bool closed = false)
    {
        SingleLine l;
        for (const auto& p : points)
            l.addPoint(VORN::Vector3(p[0], p[1], 0), 0);
        l.closed = closed;
        row.sketchLines.push_back(l);
    }
    void label(const std::string& text, float x, float y, float size = 0.04f)
    {
        auto t = std::make_shared<textItem>();
        t->text = text, t->x = x, t->z = y, t->size = size, t->height = size;
        t->width = size * 0.7f * float(text.size());
        row.sketchTexts.push_back(t);
    }
};

TEST(SheetBarRebuild, SketchLabels)
{
    const std::pair<const char*, std::optional<int32_t>> cases[] = {
        {"1500", 1500}, {"10d", -10}, {"10D", -10}, {"10d5", 10}, {"L=1500", std::nullopt}, {" 2*300 ", 2},
        {"15.5", 15}, {"d", std::nullopt}, {"0", std::nullopt}, {"99999999999", std::nullopt}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(readSketchLabel(text), value) << text;
}

TEST(SheetBarRebuild, FormulasFromSketches)
{
    // An L bar: length from the labels, one segment per leg.
    {
        Sketch s;
        s.row.radius = 0.005f;
        s.row.count = 4;
        s.polyline({{0, 0}, {1.5f, 0}, {1.5f, 0.3f}});
        s.label("1500", 0.75f, 0.05f);
        s.label("300", 1.56f, 0.15f);
        ASSERT_TRUE(rebuildBarFromSketch(s.row, true));
        EXPECT_FLOAT_EQ(s.row.unitLength, 1.8f);
        EXPECT_FLOAT_EQ(s.row.totalLength, 7.2f);
        EXPECT_EQ(s.row.lengthSource, 1);
        ASSERT_TRUE(s.row.rebuild);
        EXPECT_EQ(s.row.rebuild->diameterMm, 10);
        EXPECT_EQ(s.row.rebuild->shapeCodes, (std::vector<int32_t>{0, 90}));
        ASSERT_EQ(s.row.rebuild->segments.size(), 2u);
        EXPECT_EQ(s.row.rebuild->segments[0].lengthMm, 1500);
        EXPECT_EQ(s.row.rebuild->segments[0].multiplierX100, 100);
        EXPECT_EQ(s.row.rebuild->segments[1].lengthMm, 300);
    }
    // A straight bar with a hook labelled in diameters; a label far from every segment.
    {
        Sketch s;
        s.row.radius = 0.004f;
        s.row.unitLength = 2.0f;  // the table's length stays
        s.polyline({{0, 0.2f}, {0, 0}, {2.0f, 0}});
        s.label("2000", 1.0f, 0.05f);
        s.label("10d", -0.06f, 0.1f);
        s.label("250", 5.0f, 5.0f);
        ASSERT_TRUE(rebuildBarFromSketch(s.row, true));
        EXPECT_FLOAT_EQ(s.row.unitLength, 2.0f);
        EXPECT_FLOAT_EQ(s.row.savedLength, 2.0f);
        EXPECT_FLOAT_EQ(s.row.rebuild->multiD, 10.0f);
        // Items with a value first, by x: the hook leg, the straight leg, the lone label.
        EXPECT_EQ(s.row.rebuild->shapeCodes, (std::vector<int32_t>{90, 0, 361}));
        ASSERT_EQ(s.row.rebuild->segments.size(), 2u);
        EXPECT_EQ(s.row.rebuild->segments[1].lengthMm, 250);
    }
    // A closed stirrup labelled on two sides: the other two repeat them.
    {
        Sketch s;
        s.row.radius = 0.003f;
        s.polyline({{0, 0}, {0.2f, 0}, {0.2f, 0.1f}, {0, 0.1f}}, true);
        s.label("200", 0.1f, -0.015f, 0.02f);
        s.label("100", -0.02f, 0.05f, 0.02f);
        ASSERT_TRUE(rebuildBarFromSketch(s.row, true));
        EXPECT_FLOAT_EQ(s.row.unitLength, 0.3f);
        ASSERT_EQ(s.row.rebuild->segments.size(), 2u);
        EXPECT_EQ(s.row.rebuild->segments[0].multiplierX100, 200);
        EXPECT_EQ(s.row.rebuild->segments[1].multiplierX100, 200);
        EXPECT_EQ(s.row.rebuild->shapeCodes.size(), 4u);
    }
    // Crossing at the middles splits both segments; at 5 % of their length it does not.
    for (const auto& [at, codes] : {std::pair{0.5f, 4u}, std::pair{0.05f, 2u}}) {
        Sketch s;
        s.row.radius = 0.004f;
        s.polyline({{0, 0}, {1, 0}});
        s.polyline({{at, -0.5f}, {at, 0.5f}});
        s.label("500", 0.8f, 0.03f);
        ASSERT_TRUE(rebuildBarFromSketch(s.row, true));
        EXPECT_EQ(s.row.rebuild->shapeCodes.size(), codes) << at;
    }
    // A truss row takes the length and keeps its formula.
    {
        Sketch s;
        s.row.kind = 3;
        auto old = std::make_shared<rebarRebuildInfo>();
        s.row.rebuild = old;
        s.polyline({{0, 0}, {2.7f, 0}});
        s.label("2700", 1.35f, 0.05f);
        EXPECT_FALSE(rebuildBarFromSketch(s.row, true));
        EXPECT_FLOAT_EQ(s.row.unitLength, 2.7f);
        EXPECT_EQ(s.row.rebuild, old);
    }
}

TEST(SheetBarRebuild, WeightsAndTwoDiameterRows)
{
    ParmTabSearchProssor p;
    auto* sheet = newDrawingRecord();
    sheet->result = makeAttachedDataRecord();
    p.sheets.push_back(sheet);
    // Nominal masses of GB/T 1499.2 in kg/m.
    const std::pair<int32_t, float> nominal[] = {{8, 0.395f}, {10, 0.617f}, {12, 0.888f}};
    for (const auto& [d, mass] : nominal) {
        auto r = std::make_shared<rebarInfo>();
        r->radius = float(d) * 0.0005f;
        r->unitLength = 1.0f;
        r->count = 1;
        sheet->result->rebars.push_back(r);
    }
    // "12Φ8@200": 200 is a spacing, the bars are all of 8 mm.
    auto spaced = std::make_shared<rebarInfo>();
    spaced->setSpecText("12\u0084" "8@200");
    spaced->unitLength = 2.0f;
    // Five bars alternating 10 and 8 mm.
    auto alternating = std::make_shared<rebarInfo>();
    alternating->setSpecText("\u0084" "10/8");
    alternating->count = 5;
    alternating->unitLength = 2.0f;
    sheet->result->rebars.push_back(spaced);
    sheet->result->rebars.push_back(alternating);
    p.rebuildBarsFromSketches();
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(sheet->result->rebars[i]->unitWeight, nominal[i].second, nominal[i].second * 0.005f)
            << nominal[i].first;
    EXPECT_EQ(spaced->count, 12);
    EXPECT_FLOAT_EQ(spaced->radius2, 0.1f);  // kept as read
    EXPECT_NEAR(spaced->unitWeight, 2.0f * 0.395f, 0.395f * 2.0f * 0.005f);
    const float k = 7850.0f * 3.14159265f;
    const float total = k * 2.0f * (3 * 0.005f * 0.005f + 2 * 0.004f * 0.004f);
    EXPECT_NEAR(alternating->totalWeight, total, total * 1e-5f);

    p.splitTwoDiameterRows();
    auto& rows = sheet->result->rebars;
    ASSERT_EQ(rows.size(), 6u);  // the spaced row is not split
    const rebarInfo& eight = *rows[4];
    const rebarInfo& ten = *rows[5];
    EXPECT_EQ(&ten, alternating.get());
    EXPECT_EQ(eight.count, 2);
    EXPECT_FLOAT_EQ(eight.radius, 0.004f);
    EXPECT_EQ(ten.count, 3);
    EXPECT_FLOAT_EQ(ten.radius, 0.005f);
    EXPECT_EQ(ten.radius2, 0.0f);
    EXPECT_NEAR(ten.unitWeight, k * 0.005f * 0.005f * 2.0f, 1e-4);
    EXPECT_NEAR(eight.totalWeight + ten.totalWeight, total, total * 1e-5f);
    EXPECT_NEAR(eight.unitWeight, k * 0.004f * 0.004f * 2.0f, 1e-4);
}

}  // namespace
}  // namespace zel
