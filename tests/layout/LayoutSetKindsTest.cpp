// Default arrangements of the five layout kinds, scaling, paper names and the linked extents.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "layout/LayoutManager.h"
#include "layout/LayoutSet_Beam.h"
#include "layout/LayoutSet_Column.h"
#include "layout/LayoutSet_SubPlate.h"
#include "layout/LayoutSet_SubStair.h"
#include "layout/LayoutSet_WallOutFrame.h"

using namespace zel;

namespace {

// Pins down where each of the five layout kinds puts its drawing areas and title block, and how
// those rectangles respond to scaling, moving, turning and linked extents. The sets are built from
// a sheet at scale 1 plus a scale, and the constructor multiplies the sheet and everything derived
// from it. Later changes go through the set's own methods, and many tests keep a copy made
// beforehand to compare with. Two things come from outside the set: the table text height belongs
// to a LayoutManager, and the paper name is worked out from the sheet height and the scale.
const LayoutRect kKindsSheet(0.0f, 0.42f, 0.594f, 0.0f);
// Twice the width of the ordinary sheet at the same height, used for the wall kind, whose title
// block is repeated on the left half.
const LayoutRect kDoubleSheet(0.0f, 0.42f, 1.188f, 0.0f);
// Lengths are in metres, so this allows 0.02 mm of rounding.
constexpr float kTol = 2e-5f;

// left .. right by bottom .. top, as the tables list them.
void expectSpan(const LayoutRect& r, float left, float right, float bottom, float top, const char* what)
{
    // The span arguments come in another order than LayoutRect's constructor, which takes left,
    // top, right, bottom. Numbers cannot be carried from one to the other without reordering them.
    EXPECT_NEAR(r.left, left, kTol) << what;
    EXPECT_NEAR(r.right, right, kTol) << what;
    EXPECT_NEAR(r.bottom, bottom, kTol) << what;
    EXPECT_NEAR(r.top, top, kTol) << what;
}

// The case numbers are the ones getKind returns, so a loop counter can serve as the kind. Any
// number outside 0 to 3 gives a stair, and the wall gets the double sheet, so rectangles compare
// only within one kind.
std::shared_ptr<LayoutSet_Base> scaledKind(int kind, float scale)
{
    switch (kind) {
    case 0:
        return std::make_shared<LayoutSet_SubPlate>("p", kKindsSheet, scale);
    case 1:
        return std::make_shared<LayoutSet_Beam>("b", kKindsSheet, scale);
    case 2:
        return std::make_shared<LayoutSet_Column>("c", kKindsSheet, scale);
    case 3:
        return std::make_shared<LayoutSet_WallOutFrame>("w", kDoubleSheet, scale);
    default:
        return std::make_shared<LayoutSet_SubStair>("s", kKindsSheet, scale);
    }
}

}  // namespace

TEST(LayoutSetKinds, KindNumbersAndAreaCounts)
{
    // Indexed by kind: slab panel 8, beam 11, column 17, wall 23, stair 14. The valid area indices
    // of a kind run from 0 to one less than its count.
    const int counts[5] = {8, 11, 17, 23, 14};
    for (int kind = 0; kind < 5; ++kind) {
        const auto set = scaledKind(kind, 1.0f);
        EXPECT_EQ(set->getKind(), kind);
        EXPECT_EQ(set->drawAreas.size(), static_cast<size_t>(counts[kind])) << kind;
        EXPECT_EQ(set->scale, 1.0f);
        EXPECT_TRUE(set->optionFlag);
        EXPECT_FALSE(set->vertical);
        EXPECT_EQ(set->axonometricScale, 0.5f);
        EXPECT_EQ(set->numberArea.text, "B-10-");
        EXPECT_TRUE(set->frameName.empty());
    }
}

TEST(LayoutSetKinds, BeamDefaultArrangement)
{
    LayoutSet_Beam beam("b", kKindsSheet, 1.0f);
    expectSpan(beam.drawAreas[LayoutSet_Beam::FrontView].rect, 0.0378f, 0.2772f, 0.3444f, 0.4074f, "front view");
    expectSpan(beam.drawAreas[LayoutSet_Beam::Tables].rect, 0.4167f, 0.4932f, 0.3003f, 0.4011f, "tables");
    // Laid out in steps of 0.0126 back from the right sheet edge and up from the bottom: 0.3672 to
    // 0.4932 across and 0.1134 to 0.189 up. Its right edge therefore lines up with that of the
    // tables.
    expectSpan(beam.drawAreas[LayoutSet_Beam::AxonometricView].rect, 0.594f - 18 * 0.0126f, 0.594f - 8 * 0.0126f,
               9 * 0.0126f, 15 * 0.0126f, "axonometric view");
    // Left, top, right and bottom margins are counted in table text heights, not in metres, which
    // is why they are so much larger than the rectangles.
    EXPECT_EQ(beam.drawAreas[LayoutSet_Beam::FrontView].margins, LayoutRect(3, 5, 3, 8));
    EXPECT_EQ(beam.drawAreas[LayoutSet_Beam::Legend].margins, LayoutRect(0, 0, 0, 0));
    for (const DrawAreaSet& area : beam.drawAreas)
        EXPECT_EQ(area.orientation, 0);
}

TEST(LayoutSetKinds, ColumnDefaultArrangement)
{
    LayoutSet_Column column("c", kKindsSheet, 1.0f);
    expectSpan(column.drawAreas[LayoutSet_Column::Section1].rect, 0.1848f, 0.2184f, 0.3612f, 0.3948f, "1-1");
    expectSpan(column.drawAreas[LayoutSet_Column::Tables].rect, 0.3924f, 0.4944f, 0.1848f, 0.3864f, "tables");
    expectSpan(column.drawAreas[LayoutSet_Column::LocationPlan].rect, 0.3924f, 0.4932f, 0.042f, 0.1428f, "location");
    // Fractions are allowed too: this area keeps a fifth of a text height free on each side.
    EXPECT_EQ(column.drawAreas[LayoutSet_Column::LocationPlan].margins, LayoutRect(0.2f, 0.2f, 0.2f, 0.2f));
}

TEST(LayoutSetKinds, SlabPanelDefaultArrangement)
{
    LayoutSet_SubPlate panel("p", kKindsSheet, 1.0f);
    const auto& a = panel.drawAreas;
    // This area, section 1-1 and the rebar plan share the span 0.042 to 0.284, a width of 0.242,
    // while section 2-2 shares this area's height of 0.1575. The orientation test builds its
    // expected width from these two numbers.
    expectSpan(a[LayoutSet_SubPlate::FormworkPlan].rect, 0.042f, 0.284f, 0.2415f, 0.399f, "formwork plan");
    expectSpan(a[LayoutSet_SubPlate::Section1].rect, 0.042f, 0.284f, 0.189f, 0.231f, "1-1");
    expectSpan(a[LayoutSet_SubPlate::RebarPlan].rect, 0.042f, 0.284f, 0.021f, 0.1785f, "rebar plan");
    expectSpan(a[LayoutSet_SubPlate::Section2].rect, 0.2945f, 0.3365f, 0.2415f, 0.399f, "2-2");
    expectSpan(a[LayoutSet_SubPlate::Tables].rect, 0.3575f, 0.4911f, 0.199f, 0.399f, "tables");
    expectSpan(a[LayoutSet_SubPlate::LocationSketch].rect, 0.377f, 0.4911f, 0.021f, 0.1025f, "sketch");
    expectSpan(a[LayoutSet_SubPlate::AxonometricView].rect, 0.4096f, 0.4911f, 0.113f, 0.1885f, "axonometric");
    expectSpan(a[LayoutSet_SubPlate::WaterElectricPlan].rect, 0.2945f, 0.3991f, 0.113f, 0.1885f, "water/electric");
    // Section 2-2 stands upright beside the plan, so it is the turned one, with its long side
    // running vertically.
    EXPECT_EQ(a[LayoutSet_SubPlate::Section2].orientation, 1);
    EXPECT_EQ(a[LayoutSet_SubPlate::FormworkPlan].margins, LayoutRect(9.8f, 5.2f, 7.5f, 15));
    EXPECT_EQ(a[LayoutSet_SubPlate::Section2].margins, LayoutRect(7.5f, 5.2f, 5, 15));
    EXPECT_EQ(panel.reserved, 0u);
}

TEST(LayoutSetKinds, StairDefaultArrangement)
{
    LayoutSet_SubStair stair("s", kKindsSheet, 1.0f);
    const auto& a = stair.drawAreas;
    expectSpan(a[LayoutSet_SubStair::PlanView].rect, 0.063f, 0.15868f, 0.322875f, 0.3885f, "plan");
    expectSpan(a[LayoutSet_SubStair::Section1].rect, 0.32786f, 0.36766f, 0.34986f, 0.378f, "1-1");
    // As wide as the plan view: 0.49484 - 0.39916 and 0.15868 - 0.063 both give 0.09568.
    expectSpan(a[LayoutSet_SubStair::AxonometricView].rect, 0.39916f, 0.49484f, 0.3045f, 0.3885f, "axonometric");
    expectSpan(a[LayoutSet_SubStair::Tables].rect, 0.40966f, 0.50236f, 0.1218f, 0.252f, "tables");
    EXPECT_NEAR(layoutRectWidth(a[LayoutSet_SubStair::PlanView].rect), 0.09568f, kTol);
    EXPECT_NEAR(layoutRectHeight(a[LayoutSet_SubStair::PlanView].rect), 0.065625f, kTol);
}

TEST(LayoutSetKinds, WallDefaultArrangementAndTitleBlocks)
{
    LayoutSet_WallOutFrame wall("w", kDoubleSheet, 1.0f);
    const auto& a = wall.drawAreas;
    expectSpan(a[LayoutSet_WallOutFrame::MainView].rect, 0.10584f, 0.26964f, 0.21462f, 0.35322f, "main view");
    expectSpan(a[LayoutSet_WallOutFrame::MainRebarView].rect, 0.6318f, 0.7956f, 0.2625f, 0.4011f, "main with bars");
    expectSpan(a[LayoutSet_WallOutFrame::OuterLeafRebar].rect, 0.89892f, 1.06272f, 0.0252f, 0.1638f, "outer leaf");
    expectSpan(a[LayoutSet_WallOutFrame::RebarTable].rect, 0.98964f, 1.10964f, 0.3129f, 0.4011f, "rebar table");

    // The right half's title text, narrowed from its default place, and its copy on the left.
    const float W = 1.188f;
    // The title's default edges are fractions of the sheet width. On 1.188 they lie 0.15 and 0.02
    // from the right edge, so titleLeft is 1.038, titleRight is 1.168 and w is 0.13.
    const float titleLeft = 1.188f - 0.12626262f * W;
    const float titleRight = 1.188f - 0.016835017f * W;
    const float w = titleRight - titleLeft;
    // Narrowing keeps the right edge and gives up five eighths of the width from the left: 1.038 +
    // 0.08125 = 1.11925.
    EXPECT_NEAR(wall.titleArea.rect.left, titleLeft + 0.625f * w, kTol);
    EXPECT_NEAR(wall.titleArea.rect.right, titleRight, kTol);
    LayoutRect left = wall.titleArea.rect;
    // Half the sheet is 0.594, so the copy runs from about 0.52525 to 0.574. The comparison is
    // exact, hence the same subtraction on the finished rectangle instead of a fresh calculation
    // from fractions.
    left.left -= W / 2;
    left.right -= W / 2;
    EXPECT_EQ(a[LayoutSet_WallOutFrame::LeftTitle].rect, left);
    // The mould number takes over the horizontal edges of the scale box, so a change to the scale
    // box has to carry over to it.
    EXPECT_EQ(wall.mouldNumberArea.rect.left, wall.scaleArea.rect.left);
    EXPECT_EQ(wall.mouldNumberArea.rect.right, wall.scaleArea.rect.right);
    // The left copies are shifted in x only; their heights on the sheet equal those on the right.
    EXPECT_NEAR(a[LayoutSet_WallOutFrame::LeftMouldNumber].rect.top, wall.mouldNumberArea.rect.top, kTol);
    EXPECT_NEAR(a[LayoutSet_WallOutFrame::LeftScale].rect.left, wall.scaleArea.rect.left - W / 2, kTol);
}

TEST(LayoutSetKinds, DefaultTitleBlock)
{
    LayoutSet_Beam beam("b", kKindsSheet, 1.0f);
    // The title spans 0.519 to 0.584, and its height runs from 5 to 10 rows of 0.0092.
    expectSpan(beam.titleArea.rect, 0.594f - 0.075f, 0.594f - 0.01f, 0.046f, 0.092f, "title");
    EXPECT_NEAR(beam.titleArea.height, 0.0028f, 1e-7f);
    EXPECT_NEAR(beam.scaleArea.height, 0.0025f, 1e-7f);
    // Scale and number halve the title's width, meeting at 0.5515, and share the row that ends at
    // 0.028.
    expectSpan(beam.scaleArea.rect, 0.519f, 0.5515f, 0.028f - 0.0092f, 0.028f, "scale");
    expectSpan(beam.numberArea.rect, 0.5515f, 0.584f, 0.028f - 0.0092f, 0.028f, "number");
    // Three row heights wide and one high, starting one row above the top of the scale box: 0.519
    // to 0.5466 across, 0.0372 to 0.0464 up.
    expectSpan(beam.mouldNumberArea.rect, 0.519f, 0.519f + 3 * 0.0092f, 0.028f + 0.0092f, 0.028f + 2 * 0.0092f,
               "mould number");
}

TEST(LayoutSetKinds, ScaleFiveMultipliesEveryRectangleAndMargin)
{
    for (int kind = 0; kind < 5; ++kind) {
        const auto one = scaledKind(kind, 1.0f);
        // The sheet is passed in unscaled for both sets. The constructor enlarges it as well, so a
        // width of 0.594 becomes 2.97; a caller who multiplied the sheet beforehand would get the
        // scale applied twice.
        const auto five = scaledKind(kind, 5.0f);
        EXPECT_EQ(five->scale, 5.0f);
        for (size_t i = 0; i < one->drawAreas.size(); ++i) {
            const DrawAreaSet& a = one->drawAreas[i];
            const DrawAreaSet& b = five->drawAreas[i];
            EXPECT_NEAR(b.rect.left, 5 * a.rect.left, 1e-4f) << kind << " area " << i;
            EXPECT_NEAR(b.rect.top, 5 * a.rect.top, 1e-4f) << kind << " area " << i;
            EXPECT_NEAR(b.rect.right, 5 * a.rect.right, 1e-4f) << kind << " area " << i;
            EXPECT_NEAR(b.rect.bottom, 5 * a.rect.bottom, 1e-4f) << kind << " area " << i;
            // Margins grow with the scale although they are counts of text heights, while the
            // orientation below is a plain code and must stay as it is.
            EXPECT_NEAR(b.margins.left, 5 * a.margins.left, 1e-4f) << kind << " area " << i;
            EXPECT_NEAR(b.margins.bottom, 5 * a.margins.bottom, 1e-4f) << kind << " area " << i;
            EXPECT_EQ(b.orientation, a.orientation);
        }
        EXPECT_NEAR(five->sheetRect.right, 5 * one->sheetRect.right, 1e-4f);
        EXPECT_NEAR(five->titleArea.height, 5 * one->titleArea.height, 1e-6f);
        EXPECT_NEAR(five->numberArea.rect.left, 5 * one->numberArea.rect.left, 1e-4f);
    }
}

TEST(LayoutSetKinds, ScaleChangesAndTheirLimits)
{
    LayoutSet_Beam beam("b", kKindsSheet, 1.0f);
    // A full copy, so that the rejected scales can be compared area by area and not just by the
    // scale value.
    const LayoutSet_Beam before = beam;
    beam.setScale(0.0f);  // taken as 1: nothing changes
    EXPECT_EQ(beam.drawAreas, before.drawAreas);
    EXPECT_EQ(beam.scale, 1.0f);
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        // A value that is not finite is dropped whole: neither the scale nor any area may change,
        // since a NaN multiplied into the rectangles could not be scaled out again.
        beam.setScale(bad);
        EXPECT_EQ(beam.scale, 1.0f);
        EXPECT_EQ(beam.drawAreas, before.drawAreas);
    }
    // Added while the set is at scale 1, so the change to 4 multiplies its right edge from 0.3 to
    // 1.2 and its text height from 0.003 to 0.012.
    beam.extraTexts.push_back({"note", LayoutRect(0.1f, 0.2f, 0.3f, 0.1f), 0.003f});
    beam.setScale(4.0f);
    EXPECT_NEAR(beam.extraTexts[0].rect.right, 1.2f, 1e-6f);
    EXPECT_NEAR(beam.extraTexts[0].height, 0.012f, 1e-7f);
}

TEST(LayoutSetKinds, PaperNames)
{
    // Short sides of ISO 216 / GB/T 50001 sheets (mm) and the name each gets; a lengthened sheet
    // keeps its short side and so its name.
    struct Case {
        // Goes in as the sheet's top above a bottom of 0, so the sheet's height is what picks the
        // name.
        float shortSide;
        float longSide;
        const char* name;
    };
    const Case cases[] = {
        {0.210f, 0.297f, "A4"}, {0.297f, 0.420f, "A3"}, {0.297f, 0.630f, "A3"},  {0.420f, 0.594f, "A2"},
        {0.420f, 0.743f, "A2"}, {0.594f, 0.841f, "A1"}, {0.594f, 1.051f, "A1"},  {0.841f, 1.189f, "A0"},
        {0.841f, 1.486f, "A0"}, {0.900f, 1.300f, "A0+"},
    };
    for (float scale : {1.0f, 2.0f, 25.0f}) {
        for (const Case& c : cases) {
            // Built at scale 1 and then rescaled, so that sheet and scale grow together and the
            // name must hold. At 25 a height of 0.42 becomes 10.5 and still has to read as A2.
            LayoutSet_Beam beam("b", LayoutRect(0, c.shortSide, c.longSide, 0), 1.0f);
            beam.setScale(scale);
            EXPECT_EQ(beam.getPaperName(), c.name) << c.shortSide << " at " << scale;
        }
    }
    // Each threshold +- 0.1 mm.
    const struct {
        // Each limit lies 1 mm above a standard short side, for example 0.211 for the 0.210 of A4,
        // which leaves room for rounding before the next name applies.
        float threshold;
        const char* below;
        const char* above;
    } thresholds[] = {{0.211f, "A4", "A3"}, {0.298f, "A3", "A2"}, {0.421f, "A2", "A1"},
                      {0.595f, "A1", "A0"}, {0.842f, "A0", "A0+"}};
    for (float scale : {1.0f, 2.0f, 25.0f}) {
        for (const auto& t : thresholds) {
            // The long side is fixed at 2.0, longer than any of the heights, so that only the
            // height varies between the two sets.
            LayoutSet_Beam below("b", LayoutRect(0, t.threshold - 0.0001f, 2.0f, 0), 1.0f);
            LayoutSet_Beam above("b", LayoutRect(0, t.threshold + 0.0001f, 2.0f, 0), 1.0f);
            below.setScale(scale);
            above.setScale(scale);
            EXPECT_EQ(below.getPaperName(), t.below) << t.threshold << " at " << scale;
            EXPECT_EQ(above.getPaperName(), t.above) << t.threshold << " at " << scale;
        }
    }
    EXPECT_EQ(LayoutSet_Beam("b", kKindsSheet, 1.0f).getPaperName(), "A2");
    EXPECT_EQ(LayoutSet_Beam("b", kKindsSheet, 2.0f).getPaperName(), "A2");  // sheet scaled with it
    LayoutSet_Beam doubled("b", kKindsSheet, 1.0f);
    // Assigning the field bypasses setScale and leaves the rectangles alone. The height of 0.42 is
    // then divided by 2 and read as 0.21, which is A4.
    doubled.scale = 2.0f;  // the same sheet read at scale 2
    EXPECT_EQ(doubled.getPaperName(), "A4");
    LayoutSet_Beam big("b", LayoutRect(0, 0.84f, 1.188f, 0), 1.0f);
    // Likewise 0.84 at scale 2 counts as 0.42, hence A2.
    big.scale = 2.0f;
    EXPECT_EQ(big.getPaperName(), "A2");
    // A height exactly on a limit already belongs to the larger paper.
    EXPECT_EQ(LayoutSet_Beam("b", LayoutRect(0, 0.211f, 0.3f, 0), 1.0f).getPaperName(), "A3");
}

TEST(LayoutSetKinds, TableTextFactorFollowsTheManager)
{
    // The set is never given this manager, yet takes the text height from it, so the manager has
    // to be alive and its height set before the set is constructed. A height of 0.005 gives a
    // factor of 2.
    LayoutManager manager;
    manager.tableTextHeight = 0.005f;
    EXPECT_EQ(LayoutSet_Column("c", kKindsSheet, 1.0f).tableTextFactor, 2.0f);
    // Inner boxes count margins in the manager's table text height.
    LayoutSet_Beam beam("b", kKindsSheet, 1.0f);
    // With margins of 3, 5, 3 and 8 at a text height of 0.005, the left edge moves in by 0.015,
    // the top by 0.025 and the bottom by 0.04.
    const LayoutRect inner = beam.drawAreaInnerRect(beam.drawAreas[0]);
    EXPECT_NEAR(inner.left, 0.0378f + 0.015f, kTol);
    EXPECT_NEAR(inner.top, 0.4074f - 0.025f, kTol);
    EXPECT_NEAR(inner.bottom, 0.3444f + 0.04f, kTol);
}

TEST(LayoutSetKinds, ExceedsFirstAreaSwapsForVerticalSets)
{
    LayoutSet_Beam beam("b", kKindsSheet, 1.0f);
    // The limit is the box left after the margins, so the test sizes are taken from it and not
    // from the area's own rectangle.
    const LayoutRect inner = beam.drawAreaInnerRect(beam.drawAreas[0]);
    const float w = layoutRectWidth(inner);
    const float h = layoutRectHeight(inner);
    EXPECT_FALSE(beam.exceedsFirstArea(w * 0.99f, h * 0.99f));
    EXPECT_TRUE(beam.exceedsFirstArea(w * 1.01f, h * 0.5f));
    EXPECT_TRUE(beam.exceedsFirstArea(w * 0.5f, h * 1.01f));
    beam.vertical = true;
    // A vertical set holds the first size against the height and the second against the width. The
    // box is wider than it is high, so a size that fitted before is now too wide.
    EXPECT_TRUE(beam.exceedsFirstArea(w * 0.99f, h * 0.99f));
    // 0.99 of the height passes against the height, and half the height passes against the larger
    // width.
    EXPECT_FALSE(beam.exceedsFirstArea(h * 0.99f, h * 0.5f));
}

TEST(LayoutSetKinds, MoveToOrigin)
{
    // An ordinary sheet of 0.594 by 0.42 whose lower left corner lies at (1, 2), so everything
    // placed on it should move by -1 and -2.
    LayoutSet_Beam beam("b", LayoutRect(1.0f, 2.42f, 1.594f, 2.0f), 1.0f);
    const LayoutSet_Beam before = beam;
    beam.extraTexts.push_back({"x", LayoutRect(1.1f, 2.2f, 1.2f, 2.1f), 0.003f});
    beam.moveToOrigin();
    EXPECT_NEAR(beam.sheetRect.left, 0.0f, 1e-6f);
    EXPECT_NEAR(beam.sheetRect.bottom, 0.0f, 1e-6f);
    EXPECT_NEAR(beam.drawAreas[0].rect.left, before.drawAreas[0].rect.left - 1.0f, 1e-5f);
    EXPECT_NEAR(beam.drawAreas[0].rect.top, before.drawAreas[0].rect.top - 2.0f, 1e-5f);
    // Margins are not positions, so a move must not touch them.
    EXPECT_EQ(beam.drawAreas[0].margins, before.drawAreas[0].margins);
    EXPECT_NEAR(beam.titleArea.rect.bottom, before.titleArea.rect.bottom - 2.0f, 1e-5f);
    // Extra texts travel with the sheet: 1.1 - 1 = 0.1. Left out of the move, they would end up
    // off the page.
    EXPECT_NEAR(beam.extraTexts[0].rect.left, 0.1f, 1e-5f);
}

TEST(LayoutSetKinds, DrawAreaAccessIgnoresBadIndices)
{
    LayoutSet_Column column("c", kKindsSheet, 1.0f);
    // A column has areas 0 to 16. Reading outside that range yields a default area, and writing
    // outside it is silently dropped, so a caller gets no sign that an index was wrong.
    EXPECT_EQ(column.getDrawArea(-1), DrawAreaSet{});
    EXPECT_EQ(column.getDrawArea(17), DrawAreaSet{});
    const auto before = column.drawAreas;
    DrawAreaSet area;
    // Makes the area differ from a default one, so a write that landed anywhere would show in the
    // comparison.
    area.orientation = 3;
    column.setDrawArea(area, 17);
    column.setDrawArea(area, -1);
    EXPECT_EQ(column.drawAreas, before);
    // The last valid index, which proves that the range check does not stop one too early.
    column.setDrawArea(area, 16);
    EXPECT_EQ(column.getDrawArea(16), area);
}

TEST(LayoutSetKinds, SlabPanelOrientation)
{
    LayoutSet_SubPlate panel("p", kKindsSheet, 1.0f);
    const LayoutSet_SubPlate constructed = panel;
    // Setting the flag moves nothing by itself; arrangeForOrientation has to follow for the areas
    // to match it.
    panel.vertical = true;
    panel.arrangeForOrientation();
    // A reference into the panel, so the checks after the second arrangement read the new values
    // without fetching the areas again.
    const auto& a = panel.drawAreas;
    const float h = 0.1575f;
    // The height stays at 0.1575 and the width is chosen to turn the proportions round: 0.1575 *
    // 0.1575 / 0.242 is about 0.1025, and 0.021 is added, giving 0.1235.
    const float width = h * h / 0.242f + 0.021f;
    EXPECT_NEAR(layoutRectWidth(a[LayoutSet_SubPlate::FormworkPlan].rect), width, kTol);
    EXPECT_NEAR(width, 0.1235f, 1e-3f);
    // The plan becomes about 0.1185 narrower, and the areas to its right close up by that amount.
    // Section 2-2, for instance, moves its left edge from 0.2945 to about 0.176.
    const float shift = 0.242f - width;
    for (int i : {LayoutSet_SubPlate::Section2, LayoutSet_SubPlate::Tables, LayoutSet_SubPlate::LocationSketch,
                  LayoutSet_SubPlate::AxonometricView, LayoutSet_SubPlate::WaterElectricPlan})
        EXPECT_NEAR(a[i].rect.left, constructed.drawAreas[i].rect.left - shift, kTol) << i;
    // The plan and section 2-2 switch to a second set of margins when vertical, while the tables
    // keep theirs.
    EXPECT_EQ(a[LayoutSet_SubPlate::FormworkPlan].margins, LayoutRect(8.2f, 7.5f, 13, 10));
    EXPECT_EQ(a[LayoutSet_SubPlate::Section2].margins, LayoutRect(7.5f, 7.5f, 5, 10));
    EXPECT_EQ(a[LayoutSet_SubPlate::Tables].margins, constructed.drawAreas[LayoutSet_SubPlate::Tables].margins);

    // Turning back must restore the constructed arrangement, so repeated turning does not let the
    // areas drift across the sheet.
    panel.vertical = false;
    panel.arrangeForOrientation();
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].margins, constructed.drawAreas[i].margins) << i;
        EXPECT_NEAR(a[i].rect.left, constructed.drawAreas[i].rect.left, 1e-6f) << i;
        EXPECT_NEAR(a[i].rect.bottom, constructed.drawAreas[i].rect.bottom, 1e-6f) << i;
        EXPECT_EQ(a[i].orientation, constructed.drawAreas[i].orientation) << i;
    }
}

TEST(LayoutSetKinds, SlabPanelOrientationAtScaleFive)
{
    LayoutSet_SubPlate panel("p", kKindsSheet, 5.0f);
    const LayoutSet_SubPlate constructed = panel;
    panel.vertical = true;
    panel.arrangeForOrientation();
    // The vertical margins have to be multiplied by the current scale when they are put in, here
    // to 41, 37.5, 65 and 50. Otherwise a scaled panel would fall back to the margins of scale 1.
    EXPECT_EQ(panel.drawAreas[0].margins, LayoutRect(8.2f * 5, 7.5f * 5, 13 * 5, 10 * 5));
    panel.vertical = false;
    panel.arrangeForOrientation();
    for (size_t i = 0; i < panel.drawAreas.size(); ++i) {
        EXPECT_NEAR(panel.drawAreas[i].rect.right, constructed.drawAreas[i].rect.right, 1e-5f) << i;
        EXPECT_NEAR(panel.drawAreas[i].margins.left, constructed.drawAreas[i].margins.left, 1e-5f) << i;
    }
}

TEST(LayoutSetKinds, LinkedExtents)
{
    LayoutSet_SubPlate panel("p", kKindsSheet, 1.0f);
    // Holds the top edge and moves the bottom. Area 3 belongs to this group because it is as high
    // as the plan.
    panel.setPlanWidth(0.1f);
    for (int i : {0, 1, 3})
        EXPECT_NEAR(panel.drawAreas[i].rect.bottom, panel.drawAreas[i].rect.top - 0.1f, 1e-6f) << i;
    // Holds the left edge and moves the right.
    panel.setPlanLength(0.2f);
    for (int i : {0, 1, 2})
        EXPECT_NEAR(panel.drawAreas[i].rect.right, panel.drawAreas[i].rect.left + 0.2f, 1e-6f) << i;
    EXPECT_NEAR(panel.drawAreas[3].rect.right, 0.3365f, kTol);  // section 2-2 not in the length group

    LayoutSet_SubStair stair("s", kKindsSheet, 1.0f);
    const LayoutSet_SubStair before = stair;
    stair.setSectionWidth(0.05f);
    for (int i : {4, 5, 7, 8, 9}) {
        EXPECT_NEAR(stair.drawAreas[i].rect.bottom, stair.drawAreas[i].rect.top - 0.05f, 1e-6f) << i;
        // Compared exactly, since the top is the fixed edge and must not be recalculated.
        EXPECT_EQ(stair.drawAreas[i].rect.top, before.drawAreas[i].rect.top);
    }
    stair.setPlanViewLength(0.1f);
    // The areas of this group share the left edge 0.063, so one number serves for all of them.
    for (int i : {0, 1, 6, 10})
        EXPECT_NEAR(stair.drawAreas[i].rect.right, 0.063f + 0.1f, 1e-6f) << i;
    // Area 2 belongs to neither of the two groups set so far; the next call is the one that
    // changes its height.
    EXPECT_EQ(stair.drawAreas[2].rect, before.drawAreas[2].rect);
    stair.setBottomViewWidth(0.03f);
    for (int i : {2, 3, 11})
        EXPECT_NEAR(layoutRectHeight(stair.drawAreas[i].rect), 0.03f, 1e-6f) << i;

    LayoutSet_WallOutFrame wall("w", kDoubleSheet, 1.0f);
    const LayoutSet_WallOutFrame wallBefore = wall;
    wall.setFrontViewHeight(0.1f);
    // Areas 0, 6 and 7 are in both the height and the length group, so each setter may change only
    // its own direction.
    for (int i : {1, 0, 4, 5, 6, 7})
        EXPECT_NEAR(wall.drawAreas[i].rect.bottom, wall.drawAreas[i].rect.top - 0.1f, 1e-6f) << i;
    // These follow the front view's length but not its height, so they are still untouched here.
    for (int i : {2, 3})
        EXPECT_EQ(wall.drawAreas[i].rect, wallBefore.drawAreas[i].rect) << i;
    wall.setFrontViewLength(0.2f);
    for (int i : {2, 0, 3, 6, 7})
        EXPECT_NEAR(layoutRectWidth(wall.drawAreas[i].rect), 0.2f, 1e-6f) << i;
    wall.setOuterViewLength(0.3f);
    // Areas 16 and 21 take both the outer length and the outer height, while the others in the two
    // lists take just one.
    for (int i : {16, 17, 18, 21})
        EXPECT_NEAR(layoutRectWidth(wall.drawAreas[i].rect), 0.3f, 1e-6f) << i;
    wall.setOuterViewHeight(0.05f);
    for (int i : {16, 19, 20, 21})
        EXPECT_NEAR(layoutRectHeight(wall.drawAreas[i].rect), 0.05f, 1e-6f) << i;

    // A turned area takes a length as its height.
    DrawAreaSet turned = stair.drawAreas[0];
    // The area is changed as a copy and written back with setDrawArea. The same setter that moved
    // its right edge above now holds the top and moves the bottom by 0.07.
    turned.orientation = 1;
    stair.setDrawArea(turned, 0);
    stair.setPlanViewLength(0.07f);
    EXPECT_NEAR(stair.drawAreas[0].rect.bottom, stair.drawAreas[0].rect.top - 0.07f, 1e-6f);
}
