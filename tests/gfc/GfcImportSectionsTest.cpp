// The GFC import's element sections: plan outlines of swept shapes, joined offset segments, bar
// texts, column drawing settings from bar layouts, storey heights and the grouping of sections.
#include "gfc/ElementKinds.h"
#include "gfc/GFC_IO_Import.h"

#include "catalogue/Column2D_Data.h"
#include "recognition/ElementSection.h"
#include "recognition/UniformSetting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>

namespace {

using namespace zel;
using GFCIO::Element;

void identityAxes(Element& e)
{
    e.xAxis = {1, 0, 0};
    e.yAxis = {0, 1, 0};
    e.zAxis = {0, 0, 1};
}

std::shared_ptr<Element::shapmesh_extrud> rectSweep(double x0, double x1, double y0, double y1,
                                                   std::vector<std::vector<GFCIO::Vec3>> paths)
{
    auto shape = std::make_shared<Element::shapmesh_extrud>();
    shape->profile = {{{x0, y0, 0, 0}, {x1, y0, 0, 0}, {x1, y1, 0, 0}, {x0, y1, 0, 0}}};
    shape->path = std::move(paths);
    return shape;
}

void expectPoints(const std::vector<VORN::Vector2>& got, const std::vector<VORN::Vector2>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-5) << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-5) << i;
    }
}

TEST(GfcShapeOutlines, ColumnFootprintAndBeamBand)
{
    GFCIO::Column column(nullptr);
    identityAxes(column);
    column.shape = rectSweep(-0.2, 0.2, -0.3, 0.3, {{{0, 1, 0}, {0, 4, 0}}});
    auto outlines = GFC_IO_Import::shapeOutlines(column, false, false);
    ASSERT_EQ(outlines.size(), 1u);
    expectPoints(outlines[0].outline, {{-0.2f, 0.3f}, {0.2f, 0.3f}, {0.2f, -0.3f}, {-0.2f, -0.3f}});
    EXPECT_FLOAT_EQ(outlines[0].bottom, 1.0f);
    EXPECT_FLOAT_EQ(outlines[0].height, 3.0f);
    EXPECT_EQ(outlines[0].width, 0.0f);  // a column's ends only on request
    outlines = GFC_IO_Import::shapeOutlines(column, false, true);
    EXPECT_FLOAT_EQ(outlines[0].width, 0.4f);
    EXPECT_FLOAT_EQ(outlines[0].end.y, 4.0f);

    GFCIO::Beam beam(nullptr);
    identityAxes(beam);
    beam.origin = {0, 0.5, 0};
    beam.shape = rectSweep(-0.15, 0.15, -0.6, 0, {{{0, 3, 0}, {6, 3, 0}}});
    outlines = GFC_IO_Import::shapeOutlines(beam, false, false);
    ASSERT_EQ(outlines.size(), 1u);
    expectPoints(outlines[0].outline, {{0, 0.15f}, {6, 0.15f}, {6, -0.15f}, {0, -0.15f}});
    EXPECT_FLOAT_EQ(outlines[0].bottom, 2.9f);
    EXPECT_FLOAT_EQ(outlines[0].height, 0.6f);
    EXPECT_FLOAT_EQ(outlines[0].width, 0.3f);
    EXPECT_FLOAT_EQ(outlines[0].start.y, 3.5f);  // ends moved by the origin

    // Another shape kind or no profile gives nothing.
    beam.shape = std::make_shared<Element::shapmesh_BrepBody>();
    EXPECT_TRUE(GFC_IO_Import::shapeOutlines(beam, true, true).empty());
}

TEST(GfcShapeOutlines, ArcProfileIsTessellated)
{
    GFCIO::Column column(nullptr);
    identityAxes(column);
    auto shape = std::make_shared<Element::shapmesh_extrud>();
    // A circle of radius 0.3 as four quarter arcs.
    shape->profile = {{{0.3, 0, 0.3, 0}, {0, 0.3, 0.3, 0}, {-0.3, 0, 0.3, 0}, {0, -0.3, 0.3, 0}}};
    shape->path = {{{0, 0, 0}, {0, 3, 0}}};
    column.shape = shape;
    const auto outlines = GFC_IO_Import::shapeOutlines(column, false, false);
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_GT(outlines[0].outline.size(), 8u);
    for (const VORN::Vector2& p : outlines[0].outline)
        EXPECT_NEAR(std::hypot(p.x, p.y), 0.3, 1e-4);
}

TEST(GfcShapeOutlines, JoinOffsetSegments)
{
    // L-shaped wall path (0,0)-(10,0)-(10,10), half width 1: the plus side meets at its corner.
    expectPoints(joinOffsetSegments({{0, -1}, {10, -1}, {11, 0}, {11, 10}}), {{0, -1}, {11, -1}, {11, 10}});
    // Collinear segments keep the first segment's end.
    expectPoints(joinOffsetSegments({{0, 0}, {5, 0}, {5, 0}, {9, 0}}), {{0, 0}, {5, 0}, {9, 0}});
    expectPoints(joinOffsetSegments({{0, 0}, {5, 0}}), {{0, 0}, {5, 0}});
}

TEST(GfcImportBarText, GradeAndNumber)
{
    GFC_IO_Import importer;
    struct Case {
        std::u16string text;
        size_t from;
        int32_t grade, number;
        size_t length;
    } cases[] = {
        {u"C8", 0, 2, 8, 2},
        {u"C8/C10", 3, 2, 10, 3},
        {u"C8/A10", 0, 0, 10, 6},  // a lower grade key wins wherever it stands
        {u"HRB", 0, 1, -1, 3},     // grade letter without digits: number unchanged, rest of the text
        {u"8@200", 0, -1, -1, 0},  // no grade letter
    };
    for (const Case& c : cases) {
        int32_t grade = -1, number = -1;
        EXPECT_EQ(importer.readBarText(c.text, c.from, grade, number), c.length);
        EXPECT_EQ(grade, c.grade);
        EXPECT_EQ(number, c.number);
    }
}

TEST(GfcImportBarText, PlateBarSettings)
{
    GFC_IO_Import importer;
    struct Case {
        std::u16string x, y;
        int xSpacing;
        SearchResult::GfcRbSetting want;
    } cases[] = {
        {u"C8", u"C8", 200, {8, 0, 2, 200, 8, 0, 2, 200}},
        {u"C8/C10", u"C8/10", 150, {8, 10, 2, 150, 8, 0, 2, 200}},
        {u"A12", u"X", 100, {12, 0, 0, 100, 8, 0, 2, 200}},
    };
    for (const Case& c : cases) {
        GFCIO::Plate plate(nullptr);
        identityAxes(plate);
        plate.shape = rectSweep(0, 6, 0, 4, {{{0, 0, 0}, {0, 0.12, 0}}});
        GFCIO::PlateRbSetting x(nullptr), xWide(nullptr), y(nullptr), dot(nullptr);
        x.barSpec = c.x;
        x.barSpacing = c.xSpacing;
        x.lineEnd = {1000, 0};
        xWide.barSpec = u"C20";
        xWide.barSpacing = 250;  // the smaller spacing wins
        xWide.lineEnd = {1000, 10};
        y.barSpec = c.y;
        y.barSpacing = 200;
        y.lineEnd = {0, 1000};
        dot.barSpec = u"C25";
        dot.barSpacing = 10;  // no direction: skipped
        plate.rebarSettings = {&xWide, &x, &y, &dot};
        std::vector<ElementSection> out;
        importer.convertElement({}, plate, out);
        ASSERT_EQ(out.size(), 1u);
        ASSERT_TRUE(out[0].rbSetting);
        const auto& rb = *out[0].rbSetting;
        const int32_t got[8] = {rb.xDiameter, rb.xSecondDiameter, rb.xGrade, rb.xSpacing,
                                rb.yDiameter, rb.ySecondDiameter, rb.yGrade, rb.ySpacing};
        const int32_t want[8] = {c.want.xDiameter, c.want.xSecondDiameter, c.want.xGrade, c.want.xSpacing,
                                 c.want.yDiameter, c.want.ySecondDiameter, c.want.yGrade, c.want.ySpacing};
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(got[i], want[i]) << i;
        // Defaults of the comment setting: "ConcGradeID" 3 and "AseismaticLevel" 2.
        EXPECT_EQ(out[0].commentSetting->concreteGrade, 1);
        EXPECT_EQ(out[0].commentSetting->seismicLevel, 0);
        EXPECT_EQ(out[0].commentSetting->coverThickness, 25);
    }
}

TEST(GfcImportBeamNotation, SectionAndLevelDifference)
{
    GFC_IO_Import importer;
    for (const auto& [elev, hasDifference] : std::vector<std::pair<double, bool>>{{-0.05, true}, {-0.6, false}}) {
        GFCIO::Beam beam(nullptr);
        identityAxes(beam);
        beam.name = u"KL1";
        beam.bottomBar = u"4C25";
        beam.startPtTopElev = elev;
        beam.shape = rectSweep(-0.15, 0.15, -0.6, 0, {{{0, 3, 0}, {6, 3, 0}}});
        std::vector<ElementSection> out;
        importer.convertElement({}, beam, out);
        ASSERT_EQ(out.size(), 1u);
        ASSERT_TRUE(out[0].notation);
        EXPECT_EQ(out[0].notation->width, 300);
        EXPECT_EQ(out[0].notation->height, 600);
        EXPECT_EQ((out[0].notation->flags & UniformSetting::hasLevelDifference) != 0, hasDifference);
        // With no top text the bottom text is read twice: as the through bars and as the bottom.
        const UniformSetting& n = *out[0].notation;
        EXPECT_NE(n.flags & UniformSetting::hasTopBars, 0u);
        EXPECT_NE(n.flags & UniformSetting::hasBottomBars, 0u);
        EXPECT_EQ(n.top.values[0], 4);
        EXPECT_EQ(n.top.values[1], 25);
        EXPECT_EQ(n.bottom.values[0], 4);
        EXPECT_EQ(n.bottom.values[1], 25);
    }
    GFCIO::Beam bare(nullptr);
    identityAxes(bare);
    bare.shape = rectSweep(-0.15, 0.15, -0.6, 0, {{{0, 3, 0}, {6, 3, 0}}});
    std::vector<ElementSection> out;
    importer.convertElement({}, bare, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FALSE(out[0].notation);
}

TEST(GfcImportStoreyHeight, MetresAndMillimetres)
{
    EXPECT_FLOAT_EQ(storeyHeightFromGfc(3), 3.0f);
    EXPECT_FLOAT_EQ(storeyHeightFromGfc(3.3), 3.3f);
    EXPECT_FLOAT_EQ(storeyHeightFromGfc(3000), 3.0f);
    EXPECT_FLOAT_EQ(storeyHeightFromGfc(4500), 4.5f);
    EXPECT_FLOAT_EQ(storeyHeightFromGfc(0), 3.0f);
    EXPECT_FLOAT_EQ(storeyHeightFromGfc(-2), 3.0f);
}

// --- column settings -----------------------------------------------------------------------------

ElementSection squareSection(float b, float h, const char16_t* name = u"KZ1")
{
    ElementSection s;
    s.outline = {{0, 0}, {b, 0}, {b, h}, {0, h}};
    s.name = name;
    return s;
}

// Bars on a rectangle (mm, centred), `perSide` positions along each side, corners included;
// `perCorner` bars at each corner, side by side.
std::vector<GFCIO::PointBar> ringBars(double b, double h, int alongB, int alongH, int perCorner = 1,
                                      const char* text = "1C25")
{
    std::vector<GFCIO::PointBar> bars;
    int id = 1;
    for (int r = 0; r < alongH; ++r)
        for (int c = 0; c < alongB; ++c) {
            if (r != 0 && r != alongH - 1 && c != 0 && c != alongB - 1)
                continue;
            const double x = -b / 2 + b * c / (alongB - 1), y = -h / 2 + h * r / (alongH - 1);
            const bool corner = (r == 0 || r == alongH - 1) && (c == 0 || c == alongB - 1);
            for (int k = 0; k < (corner ? perCorner : 1); ++k)
                bars.push_back({x + (c == 0 ? 30.0 : -30.0) * k, y, text, id++});
        }
    return bars;
}

TEST(GfcColumnSetting, TwelveBarsFourPerSide)
{
    GFC_IO_Import importer;
    GFCIO::Column column(nullptr);
    column.pointBars = ringBars(500, 500, 4, 4);
    ASSERT_EQ(column.pointBars.size(), 12u);
    column.lineBars = {{{1, 4, 9, 12}, "C10@100/200(4)"}};
    auto record = GFC_IO_Import::makeColumnSetting(importer, column, squareSection(0.6f, 0.6f));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->name, "KZ1");
    EXPECT_FLOAT_EQ(record->size_x, 0.6f);
    EXPECT_FLOAT_EQ(record->size_y, 0.6f);
    EXPECT_EQ(record->rbCount_BSide, 4);
    EXPECT_EQ(record->rbCount_HSide, 4);
    EXPECT_EQ(record->rbCountEachPosition_Conner, 1);
    EXPECT_EQ(record->rbCountEachPosition_BSide, 1);
    EXPECT_EQ(record->bars.size(), 12u);
    EXPECT_EQ(record->rebarIntensity_vertical, 2);
    EXPECT_FLOAT_EQ(record->hoopRadius, 0.005f);
    EXPECT_FLOAT_EQ(record->hoopSpace1, 0.1f);
    EXPECT_FLOAT_EQ(record->hoopSpace2, 0.2f);
    EXPECT_EQ(record->rebarIntensity_hoop, 2);

    // Without line bars the hoops keep their defaults and the hoop grade becomes 3.
    column.lineBars.clear();
    record = GFC_IO_Import::makeColumnSetting(importer, column, squareSection(0.6f, 0.6f));
    ASSERT_TRUE(record);
    EXPECT_FLOAT_EQ(record->hoopRadius, 0.004f);
    EXPECT_EQ(record->rebarIntensity_hoop, 3);
}

TEST(GfcColumnSetting, TwoBarsPerCornerAndRotation)
{
    GFC_IO_Import importer;
    GFCIO::Column column(nullptr);
    column.pointBars = ringBars(500, 500, 4, 4, 2);
    auto record = GFC_IO_Import::makeColumnSetting(importer, column, squareSection(0.6f, 0.6f));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->rbCountEachPosition_Conner, 2);

    // 0.4 x 0.8, outline long in x: bars long in y stay, bars long in x are turned.
    column.pointBars = ringBars(300, 700, 3, 5);
    record = GFC_IO_Import::makeColumnSetting(importer, column, squareSection(0.8f, 0.4f));
    ASSERT_TRUE(record);
    EXPECT_FLOAT_EQ(record->size_x, 0.4f);
    EXPECT_FLOAT_EQ(record->size_y, 0.8f);
    EXPECT_EQ(record->rbCount_HSide, 5);
    column.pointBars = ringBars(700, 300, 5, 3);
    record = GFC_IO_Import::makeColumnSetting(importer, column, squareSection(0.8f, 0.4f));
    ASSERT_TRUE(record);
    EXPECT_FLOAT_EQ(record->size_x, 0.4f);
    EXPECT_FLOAT_EQ(record->size_y, 0.8f);
    EXPECT_EQ(record->rbCount_HSide, 5);
    EXPECT_EQ(record->rbCount_BSide, 3);
}

TEST(GfcColumnSetting, NoRecordForUnusableLayouts)
{
    GFC_IO_Import importer;
    GFCIO::Column column(nullptr);
    // Not a quadrilateral.
    column.pointBars = ringBars(500, 500, 4, 4);
    ElementSection triangle = squareSection(0.6f, 0.6f);
    triangle.outline = {{0, 0}, {1, 0}, {0, 1}};
    EXPECT_FALSE(GFC_IO_Import::makeColumnSetting(importer, column, triangle));
    // Four bars.
    column.pointBars.resize(4);
    EXPECT_FALSE(GFC_IO_Import::makeColumnSetting(importer, column, squareSection(0.6f, 0.6f)));
    // Five bars with no gap in y: nothing to divide by.
    column.pointBars.clear();
    for (int k = 0; k < 5; ++k)
        column.pointBars.push_back({-250.0 + 125 * k, 0, "C25", k + 1});
    EXPECT_FALSE(GFC_IO_Import::makeColumnSetting(importer, column, squareSection(0.6f, 0.6f)));
}

TEST(GfcColumnSetting, BarsInOneColumnEndInBoundedTime)
{
    // Eight bars sharing one x: the gap search could never count two x gaps.
    GFC_IO_Import importer;
    GFCIO::Column column(nullptr);
    for (int k = 0; k < 8; ++k)
        column.pointBars.push_back({0, -250.0 + 70 * k, "C25", k + 1});
    auto run = std::async(std::launch::async, [&] {
        return GFC_IO_Import::makeColumnSetting(importer, column, squareSection(0.6f, 0.6f)) != nullptr;
    });
    ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the gap search does not end";
    EXPECT_FALSE(run.get());
}

// --- sections -------------------------------------------------------------------------------------

ElementSection box(float x0, float y0, float x1, float y1)
{
    ElementSection s;
    s.outline = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    return s;
}

// The groups as the members' places in the section list.
std::vector<std::vector<size_t>> indicesOf(const std::vector<SectionGroup>& groups,
                                           const std::vector<ElementSection>& sections)
{
    std::vector<std::vector<size_t>> out;
    for (const SectionGroup& g : groups) {
        auto& ids = out.emplace_back();
        for (const ElementSection* m : g.members)
            ids.push_back(size_t(m - sections.data()));
    }
    return out;
}

std::vector<std::vector<size_t>> groupIndices(std::vector<ElementSection>& sections)
{
    return indicesOf(*groupSectionsByBounds(sections), sections);
}

std::vector<std::vector<size_t>> literalGroupIndices(std::vector<ElementSection>& sections)
{
    return indicesOf(*groupSectionsByBoundsLiteral(sections), sections);
}

// Floats in [0, 1) from a fixed linear congruential stream: the same cases on every run.
struct UniformStream {
    uint32_t state;
    float operator()()
    {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    }
};

// On each of `rounds` section lists that fill(round, next) makes, the indexed grouping gives the
// literal scan's groups with the same member order.
template <class Fill>
void expectGroupingMatchesLiteralScan(uint32_t seed, int rounds, Fill fill)
{
    UniformStream next{seed};
    for (int round = 0; round < rounds; ++round) {
        std::vector<ElementSection> sections = fill(round, next);
        ASSERT_EQ(groupIndices(sections), literalGroupIndices(sections)) << round;
    }
}

TEST(GfcSectionGroups, GroupsByTouchingExtents)
{
    using G = std::vector<std::vector<size_t>>;
    std::vector<ElementSection> row{box(0, 0, 1, 1), box(1, 0, 2, 1), box(2, 0, 3, 1)};
    EXPECT_EQ(groupIndices(row), (G{{0, 1, 2}}));
    std::vector<ElementSection> near{box(0, 0, 1, 1), box(1.0005f, 0, 2, 1)};
    EXPECT_EQ(groupIndices(near), (G{{0, 1}}));
    std::vector<ElementSection> apart{box(0, 0, 1, 1), box(1.002f, 0, 2, 1)};
    EXPECT_EQ(groupIndices(apart), (G{{0}, {1}}));
    // A and C far apart, B touching both: B joins A first, C meets the grown box.
    std::vector<ElementSection> bridge{box(0, 0, 1, 1), box(5, 0, 6, 1), box(0.5f, 0, 5.5f, 1)};
    EXPECT_EQ(groupIndices(bridge), (G{{0, 2, 1}}));
    std::vector<ElementSection> none;
    EXPECT_TRUE(groupIndices(none).empty());
    // A section without points sits at the origin.
    std::vector<ElementSection> origin{box(3, 3, 4, 4), ElementSection(), box(-1, -1, 0, 0)};
    EXPECT_EQ(groupIndices(origin), (G{{0}, {1, 2}}));
}

TEST(GfcSectionGroups, IndexedGroupingMatchesTheLiteralScan)
{
    // Random walls, crossing boxes, boxes within the tolerance and boxes that only meet a grown
    // group: both give the same groups with the same member order.
    expectGroupingMatchesLiteralScan(12345, 60, [](int round, UniformStream& next) {
        std::vector<ElementSection> sections;
        const int n = 5 + round * 3;
        for (int i = 0; i < n; ++i) {
            const float x = next() * 40, y = next() * 40;
            const bool alongX = next() < 0.5f;
            const float len = 0.5f + next() * 8, thick = 0.2f;
            if (i % 17 == 3)
                sections.push_back(ElementSection());  // no points: at the origin
            else
                sections.push_back(alongX ? box(x, y, x + len, y + thick) : box(x, y, x + thick, y + len));
        }
        return sections;
    });
}

TEST(GfcSectionGroups, IndexedGroupingMatchesTheLiteralScanWhenBoxesCoverManyCells)
{
    // Large squares among specks: the grid's cells follow the mean box size, so each square
    // covers some hundred cells and the grid grows its table of cells while it is filled.
    expectGroupingMatchesLiteralScan(777, 40, [](int round, UniformStream& next) {
        std::vector<ElementSection> sections;
        const int n = 8 + round * 4;
        for (int i = 0; i < n; ++i) {
            const float x = next() * 150, y = next() * 150;
            const float size = i % 8 ? 0.01f + 0.02f * next() : 20.0f + 10.0f * next();
            sections.push_back(box(x, y, x + size, y + size));
        }
        return sections;
    });
}

TEST(GfcSectionGroups, ApplyToResult)
{
    ElementSection s;
    s.outline = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}};  // a point in the middle of a side
    s.holes.push_back({{0.2f, 0.2f}, {0.4f, 0.2f}, {0.4f, 0.4f}});
    s.commentSetting = std::make_shared<SearchResult::GfcCommentSetting>();
    s.pointPairs.push_back({VORN::Vector3(0, 0, 0), VORN::Vector3(1, 1, 1)});
    SearchResult result(nullptr, kResultWall);
    result.labelsDirty = false;
    s.applyToResult(result);
    EXPECT_EQ(result.recognisedOutline.size(), 4u);
    EXPECT_EQ(result.recognisedOutline[1].x, 2.0f);
    EXPECT_EQ(result.recognisedOutline[1].y, 0.0f);
    EXPECT_EQ(result.commentSetting, s.commentSetting);
    EXPECT_EQ(result.pointPairs.size(), 1u);
    EXPECT_TRUE(result.holes.empty());  // no owner floor: no hole results
    EXPECT_FALSE(result.labelsDirty);   // no settings name: label unchanged
    s.settingsName = "KZ1_1";
    s.applyToResult(result);
    EXPECT_EQ(result.columnSettingName, "KZ1_1");
    EXPECT_TRUE(result.labelsDirty);
}

}  // namespace

namespace {

TEST(GfcImportWallOpenings, OnlyChildrenAcrossTheWallAreOpenings)
{
    GFC_IO_Import importer;
    GFCIO::Wall wall(nullptr);
    identityAxes(wall);
    // A 0.2 wall along x from 0 to 6, 3 high, its bottom at 0.
    wall.shape = rectSweep(-0.1, 0.1, 0, 3, {{{0, 0, 0}, {6, 0, 0}}});
    // A door placed at x = 2 and swept across the wall in its own frame (profile 0.9 wide, 2.1
    // high from 0), and one swept along the wall.
    GFCIO::Element across(nullptr), along(nullptr);
    identityAxes(across);
    identityAxes(along);
    across.origin = {2, 0, 0};
    across.shape = rectSweep(-0.45, 0.45, 0, 2.1, {{{0, 0, -0.1}, {0, 0, 0.1}}});
    along.origin = {3.5, 0, 0};
    along.shape = rectSweep(-0.45, 0.45, 0, 2.1, {{{-0.5, 0, 0}, {0.5, 0, 0}}});
    wall.children = {&across, &along};
    std::vector<ElementSection> out;
    importer.convertElement({}, wall, out);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].pointPairs.size(), 1u);
    const auto& [a, b] = out[0].pointPairs[0];
    EXPECT_NEAR(std::min(a.x, b.x), 2 - 0.45f, 1e-4);
    EXPECT_NEAR(std::max(a.x, b.x), 2 + 0.45f, 1e-4);
    EXPECT_NEAR(b.y - a.y, 2.1f, 1e-4);
}

}  // namespace
