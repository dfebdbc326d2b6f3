// Real bars from custom shapes: the hook form of the default bars, the polyline form with arcs
// whose straight parts keep the typed lengths, closed templates, the stirrup form, unit weights
// against the nominal masses of GB/T 1499.2, and the reverse-modelling row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "dialogs/GUI_CustomRebar.h"
#include "dxf/SketchImageSet.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"
#include "reverse/TabPhaseResoult.h"
#include "vorn/core/Image.h"

namespace zel {
namespace {

class CustomRebarBars : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("XDG_DATA_HOME", home.str().c_str(), 1);
        library = std::make_unique<GUI_CustomRebar>();
    }
    int indexOf(const std::string& name)
    {
        for (size_t i = 0; i < library->shapes.size(); ++i)
            if (library->shapes[i].name == name)
                return int(i);
        return -1;
    }
    // An ordinary shape from template points (x, z) and lengths.
    int addShape(const std::vector<std::pair<float, float>>& points, std::vector<int32_t> lengths, float D,
                 float radius = 0.004f)
    {
        const int i = library->insertShape(-1);
        CustomRebarShape& s = library->shapes[size_t(i)];
        s.templateBar->editShape().lines.clear();
        SingleLine line;
        for (auto [x, z] : points)
            line.vertices.push_back(SingleLine::Vertex(VORN::Vector3(x, 0, z)));
        s.templateBar->editShape().addLine(line);
        s.templateBar->assignRadius(radius);
        s.segmentLengths = std::move(lengths);
        s.flatDiameter = D;
        return i;
    }
    testsupport::TempDir home;
    std::unique_ptr<GUI_CustomRebar> library;
};

float straightLengthOf(const SingleLine& line)
{
    float sum = 0;
    const size_t edges = line.closed ? line.vertices.size() : line.vertices.size() - 1;
    for (size_t i = 0; i < edges; ++i) {
        const size_t j = (i + 1) % line.vertices.size();
        if (line.vertices[j].arcValue == 0)
            sum += (line.vertices[j].position() - line.vertices[i].position()).length();
    }
    return sum;
}

TEST_F(CustomRebarBars, DefaultBarsTakeTheHookForm)
{
    struct Case {
        const char* name;
        float main;
        int32_t startType, endType;
        float startLength, endLength;
    };
    for (const Case& c : {Case{"默认钢筋1", 0.3f, 4, 4, 0.1f, 0.1f}, Case{"默认钢筋4", 0.3f, 3, 3, 0.056f, 0.056f},
                          Case{"默认钢筋2", 0.3f, 4, 1, 0.1f, 0}, Case{"默认钢筋3", 0.3f, 1, 4, 0, 0.1f}}) {
        auto bar = library->buildRebar(indexOf(c.name));
        ASSERT_NE(bar, nullptr) << c.name;
        EXPECT_EQ(bar->owner, nullptr);
        EXPECT_FLOAT_EQ(bar->bendFactor, 6.0f) << c.name;
        EXPECT_EQ(bar->endPoints[0].type, c.startType) << c.name;
        EXPECT_EQ(bar->endPoints[1].type, c.endType) << c.name;
        if (c.startType != 1)
            EXPECT_NEAR(bar->endPoints[0].hookLength, c.startLength, 1e-6f) << c.name;
        if (c.endType != 1)
            EXPECT_NEAR(bar->endPoints[1].hookLength, c.endLength, 1e-6f) << c.name;
        // The base line is the main length along +x.
        const auto& base = bar->baseLines.empty() ? bar->shape.lines.front() : bar->baseLines.front();
        ASSERT_EQ(base.vertices.size(), 2u) << c.name;
        EXPECT_NEAR(base.vertices[1].x - base.vertices[0].x, c.main, 1e-6f) << c.name;
    }
}

TEST_F(CustomRebarBars, StirrupsAreHoopsOfTheTypedSizes)
{
    auto hoop = std::dynamic_pointer_cast<RebarData_Hooping>(library->buildRebar(indexOf("默认箍筋1")));
    ASSERT_NE(hoop, nullptr);
    EXPECT_EQ(hoop->kindFlag, RebarKind::Hoop);
    EXPECT_EQ(hoop->hoopType, 6);
    EXPECT_NEAR(hoop->hoopWidth, 0.292f, 1e-6f);
    EXPECT_NEAR(hoop->hoopHeight, 0.292f, 1e-6f);
    EXPECT_EQ(hoop->owner, nullptr) << "a temporary bar, not one more in the library group";
    const size_t before = library->libraryBatch->copyRebarList(true).size();
    for (int i = 0; i < 5; ++i)
        library->buildRebar(indexOf("默认箍筋2"));
    EXPECT_EQ(library->libraryBatch->copyRebarList(true).size(), before);
    EXPECT_EQ(std::dynamic_pointer_cast<RebarData_Hooping>(library->buildRebar(indexOf("默认箍筋2")))->hoopType, 4);
}

TEST_F(CustomRebarBars, PolylineFormKeepsTheTypedStraightPartsAndAddsArcs)
{
    struct Case {
        std::vector<std::pair<float, float>> points;
        std::vector<int32_t> lengths;
        float D;
        int arcs;
    };
    // A 45-degree bend (interior 135), a right angle without bend diameter, four segments.
    for (const Case& c : {Case{{{0, 0}, {1, 0}, {2, 1}}, {300, 200}, 5, 1}, Case{{{0, 0}, {1, 0}, {1, 1}}, {300, 200}, 0, 1},
                          Case{{{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}}, {100, 200, 300, 400}, 5, 3}}) {
        const int i = addShape(c.points, c.lengths, c.D);
        auto bar = library->buildRebar(i);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->endPoints[0].type, 1);
        const SingleLine& line = bar->shape.lines.front();
        int arcs = 0;
        for (const auto& v : line.vertices)
            arcs += v.arcValue != 0 ? 1 : 0;
        EXPECT_EQ(arcs, c.arcs);
        float typed = 0;
        for (int32_t mm : c.lengths)
            typed += float(mm) / 1000.0f;
        EXPECT_NEAR(straightLengthOf(line), typed, 1e-4f);
        // Arcs of radius a over the turned angles: the whole length is the straight parts plus a·θ.
        const float a = (c.D + 1) * 0.004f;
        const float turned = c.arcs == 1 && c.D == 5 ? 0.7853982f : 1.5707963f * float(c.arcs);
        SingleLine copy = line;
        EXPECT_NEAR(copy.getLength(), typed + a * turned, 0.002f);
    }
}

TEST_F(CustomRebarBars, AClosedTemplateGetsAnArcAtEveryCorner)
{
    const int i = addShape({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, {200, 200, 200, 200}, 3);
    auto bar = library->buildRebar(i);
    const SingleLine& line = bar->shape.lines.front();
    EXPECT_TRUE(line.closed);
    int arcs = 0;
    for (const auto& v : line.vertices)
        arcs += v.arcValue != 0 ? 1 : 0;
    EXPECT_EQ(arcs, 4);
}

TEST_F(CustomRebarBars, UnitWeightsMatchTheNominalMasses)
{
    struct Case {
        float radius;
        float kilogramsPerMetre;
    };
    for (const Case& c : {Case{0.004f, 0.395f}, Case{0.006f, 0.888f}}) {
        const int i = addShape({{0, 0}, {1, 0}}, {1000}, 0, c.radius);
        auto bar = library->buildRebar(i);
        EXPECT_NEAR(bar->computeWeight(-1), c.kilogramsPerMetre, c.kilogramsPerMetre * 0.005f);
    }
}

TEST_F(CustomRebarBars, RowsTakeTheSelectedOrTheNamedShape)
{
    auto row = std::make_shared<rebarInfo>();
    row->count = 3;
    library->selectionHistory = {indexOf("默认钢筋1")};
    library->fillRebarInfo(row, "");
    EXPECT_FLOAT_EQ(row->radius, 0.004f);
    EXPECT_GT(row->unitLength, 0.3f);
    EXPECT_NEAR(row->totalLength, 3 * row->unitLength, 1e-5f);
    EXPECT_NEAR(row->totalWeight, 3 * row->unitWeight, 1e-5f);
    auto untouched = std::make_shared<rebarInfo>();
    library->fillRebarInfo(untouched, "没有这个");
    EXPECT_EQ(untouched->unitLength, 0);
}

// Drawn (dark) pixels of a grey thumbnail: their count and bounding box.
struct DrawnPixels {
    int count = 0, left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
DrawnPixels drawnPixels(const VORN::Image& image)
{
    DrawnPixels d;
    for (uint32_t y = 0; y < image.getHeight(); ++y)
        for (uint32_t x = 0; x < image.getWidth(); ++x)
            if (image.getData()[y * image.getRowSpan() + x] < 128) {
                ++d.count;
                d.left = std::min(d.left, int(x));
                d.right = std::max(d.right, int(x));
                d.top = std::min(d.top, int(y));
                d.bottom = std::max(d.bottom, int(y));
            }
    return d;
}

// Three to a row on one page, each thumbnail is cut out at its own cell: it shows what the shape
// drawn alone shows, and nothing of its neighbours.
TEST_F(CustomRebarBars, EachThumbnailShowsItsOwnShapeOnly)
{
    const auto previousView = sketchViewportSource;
    sketchViewportSource = [](int& width, int& height) {
        width = 1000;
        height = 800;
        return true;
    };
    const std::vector<CustomRebarShape> all = library->shapes;
    ASSERT_EQ(all.size(), 8u);
    const auto images = library->makeShapeImages(0.5f, 0.15f);
    ASSERT_EQ(images.size(), all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        library->shapes = {all[i]};
        const auto alone = library->makeShapeImages(0.5f, 0.15f);
        ASSERT_TRUE(images[i] && alone.size() == 1 && alone[0]) << all[i].name;
        const DrawnPixels a = drawnPixels(*images[i]), b = drawnPixels(*alone[0]);
        EXPECT_GT(b.count, 0) << all[i].name;
        EXPECT_NEAR(a.count, b.count, b.count / 10 + 2) << all[i].name;
        for (auto [got, want] : {std::pair{a.left, b.left}, {a.top, b.top}, {a.right, b.right}, {a.bottom, b.bottom}})
            EXPECT_NEAR(got, want, 2) << all[i].name;
    }
    library->shapes = all;
    sketchViewportSource = previousView;
}

// A sketch image fitted into a list box: evenly scaled (never up), centred, its drawn pixels
// inside the margins, and a one-pixel line still black after the scaling.
TEST_F(CustomRebarBars, ThumbnailsFitTheirBoxWithAMargin)
{
    struct Case {
        uint32_t width, height;  // of the sketch image, a frame drawn one pixel inside its edge
        int boxWidth, boxHeight, margin;
        int drawnWidth, drawnHeight;  // expected, within a pixel
    };
    for (const Case& c : {Case{125, 153, 196, 40, 3, 26, 34},   // taller than wide: the height decides
                          Case{400, 40, 196, 40, 3, 190, 18},   // wider than the box: the width decides
                          Case{30, 12, 196, 40, 3, 28, 10}}) {  // smaller: kept at its size
        VORN::Image sketch;
        sketch.create(c.width, c.height, VORN::PF_L8);
        for (uint32_t y = 0; y < c.height; ++y)
            for (uint32_t x = 0; x < c.width; ++x) {
                const bool inside = x >= 1 && y >= 1 && x <= c.width - 2 && y <= c.height - 2;
                const bool edge = inside && (x == 1 || y == 1 || x == c.width - 2 || y == c.height - 2);
                sketch.getData()[y * sketch.getRowSpan() + x] = edge ? 0 : 255;
            }
        const auto fitted = GUI_CustomRebar::fitThumbnail(sketch, c.boxWidth, c.boxHeight, c.margin);
        ASSERT_NE(fitted, nullptr);
        ASSERT_EQ(fitted->getWidth(), uint32_t(c.boxWidth));
        ASSERT_EQ(fitted->getHeight(), uint32_t(c.boxHeight));
        const DrawnPixels d = drawnPixels(*fitted);
        EXPECT_GE(d.left, c.margin) << c.width;
        EXPECT_GE(d.top, c.margin) << c.width;
        EXPECT_LT(d.right, c.boxWidth - c.margin) << c.width;
        EXPECT_LT(d.bottom, c.boxHeight - c.margin) << c.width;
        EXPECT_NEAR(d.right - d.left + 1, c.drawnWidth, 1) << c.width;
        EXPECT_NEAR(d.bottom - d.top + 1, c.drawnHeight, 1) << c.width;
        // Centred.
        EXPECT_NEAR(d.left, c.boxWidth - 1 - d.right, 1) << c.width;
        EXPECT_NEAR(d.top, c.boxHeight - 1 - d.bottom, 1) << c.width;
        // The frame's four sides survive whole: every row of the drawn part is black at both ends.
        for (int y = d.top; y <= d.bottom; ++y) {
            EXPECT_EQ(fitted->getData()[size_t(y) * fitted->getRowSpan() + size_t(d.left)], 0) << c.width << " " << y;
            EXPECT_EQ(fitted->getData()[size_t(y) * fitted->getRowSpan() + size_t(d.right)], 0) << c.width << " " << y;
        }
    }
    // Nothing to fit into, or not a grey picture.
    VORN::Image grey, colour;
    grey.create(10, 10, VORN::PF_L8);
    colour.create(10, 10, VORN::PF_R8G8B8);
    EXPECT_EQ(GUI_CustomRebar::fitThumbnail(grey, 6, 40, 3), nullptr);
    EXPECT_EQ(GUI_CustomRebar::fitThumbnail(colour, 196, 40, 3), nullptr);
}

}  // namespace
}  // namespace zel
