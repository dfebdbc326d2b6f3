// A flight's drawing data: view centre, sections, step profile and the numbered bar schedule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "StairSheetFixtures.h"
#include "rebar/RebarKinds.h"
#include "stair/StairDrawingData.h"
#include "stair/stairSetting.h"

using namespace zel;
using namespace zel::stairsheet;
using VORN::Vector3;

namespace {

// Adds one plain bar to the group, shaped as a single straight line along x from the origin, so
// length and radius are all that tells two such bars apart. The group keeps the bar, which is why
// callers may drop the returned pointer.
std::shared_ptr<RebarData> straightBar(RebarBatch& group, float length, float radius)
{
    std::shared_ptr<RebarData> bar = group.addRebar(RebarKind::Plain);
    MultiLine shape;
    SingleLine line;
    line.addPoint(Vector3(0, 0, 0));
    line.addPoint(Vector3(length, 0, 0));
    shape.addLine(line);
    bar->setShape(shape);
    bar->setRadius(radius);
    // Marks the hand-set line as current, so preparation finds no pending rebuild on this bar that
    // could replace its shape.
    bar->rebuildPending = false;
    return bar;
}

}  // namespace

TEST(StairDrawingData, ScheduleNumbersRunOverTheFamiliesInCodeOrder)
{
    FlightFixture fx = makeFlightFixture(FixtureFlight::Plain);
    subStairStair& f = *fx.flight;
    f.prepareDrawingData();
    const auto& schedule = f.drawingData.schedule;
    ASSERT_FALSE(schedule.empty());
    int32_t lastCode = 0;
    for (size_t i = 0; i < schedule.size(); ++i) {
        const RebarGroupRecord& e = schedule[i];
        EXPECT_EQ(e.legendCode, std::to_string(i + 1));
        // Equal codes are allowed because one family may fill several entries; a smaller code
        // after a larger one would mean the families were numbered out of order.
        EXPECT_GE(e.barClassCode, lastCode);
        lastCode = e.barClassCode;
        EXPECT_EQ(e.displayName, e.scheduleName);
        EXPECT_EQ(e.gradeIndex, f.getStairSetting()->rebarIntensity);
        // The bar knows the entry its line went into.
        ASSERT_TRUE(e.bar);
        // Must stop the test on failure, as the next check reads the list at this index. Line
        // index 0 already needs one element.
        ASSERT_GT(e.bar->auxListB.size(), size_t(e.lineIndex));
        // The mark on the bar is the zero-based schedule position, while the legend code is
        // one-based: the first entry reads "1" and its bar line stores 0.
        EXPECT_EQ(e.bar->auxListB[size_t(e.lineIndex)], int32_t(i));
        EXPECT_EQ(e.bar->barClassCode, e.barClassCode);
    }
    // Every line of every scheduled bar is counted once.
    size_t lines = 0;
    // The sum goes over lines, not bars, so a bar with two lines adds two. Slots without a group
    // are skipped.
    for (int slot : {subStairStair::FTLT, subStairStair::FTL, subStairStair::FTH, subStairStair::TPL,
                     subStairStair::TPH, subStairStair::KH, subStairStair::LP, subStairStair::ER})
        if (const RebarBatch* g = f.group(slot))
            for (const auto& bar : g->copyRebarList(true))
                lines += bar->shape.lines.size();
    int32_t counted = 0;
    for (const auto& e : schedule)
        counted += e.count;
    // Identical lines merge into one entry, so the sum of the counts has to match here, not the
    // number of entries.
    EXPECT_EQ(size_t(counted), lines);
    // A second preparation replaces the schedule instead of adding to it.
    const size_t n = schedule.size();
    f.prepareDrawingData();
    EXPECT_EQ(f.drawingData.schedule.size(), n);
}

TEST(StairDrawingData, IdenticalBarsShareAnEntryAndAbsentFamiliesTakeNoNumber)
{
    FlightFixture fx = makeFlightFixture(FixtureFlight::Plain);
    subStairStair& f = *fx.flight;
    // Empties the fixture's own bars so that the four bars added below are the whole schedule. One
    // family then loses its group entirely, which covers both an empty group and a null one.
    for (auto& g : f.groups)
        if (g)
            g->clear();
    f.groups[subStairStair::FTH].reset();
    RebarBatch& top = *f.group(subStairStair::FTLT);
    RebarBatch& bottom = *f.group(subStairStair::FTL);
    // The two top bars agree in length and radius and merge into one entry with count 2. The
    // bottom bars share a radius but measure 2.5 and 1.5, so they stay apart: three entries from
    // four bars.
    straightBar(top, 2.0f, 0.005f);
    straightBar(top, 2.0f, 0.005f);
    straightBar(bottom, 2.5f, 0.006f);
    straightBar(bottom, 1.5f, 0.006f);
    f.prepareDrawingData();
    const auto& schedule = f.drawingData.schedule;
    ASSERT_EQ(schedule.size(), 3u);
    EXPECT_EQ(schedule[0].legendCode, "1");
    EXPECT_EQ(schedule[0].scheduleName, "上部纵筋");
    EXPECT_EQ(schedule[0].count, 2);
    EXPECT_EQ(schedule[0].barClassCode, 39);
    // Both bottom entries get the same checks, so the test leaves open which of the two lengths
    // comes first.
    for (size_t i : {1u, 2u}) {
        EXPECT_EQ(schedule[i].legendCode, std::to_string(i + 1));
        EXPECT_EQ(schedule[i].scheduleName, "下部纵筋");
        EXPECT_EQ(schedule[i].count, 1);
    }
    // Numbers are compared as integers, not as texts.
    RebarGroupRecord nine, ten;
    nine.legendCode = "9";
    ten.legendCode = "10";
    // As text, "10" would sort before "9" because '1' is less than '9'.
    EXPECT_TRUE(compareScheduleNumbers(nine, ten));
    EXPECT_FALSE(compareScheduleNumbers(ten, nine));
}

TEST(StairDrawingData, CentreSectionsAndStepProfileFollowTheProfile)
{
    for (FixtureFlight kind : {FixtureFlight::Plain, FixtureFlight::Notched}) {
        FlightFixture fx = makeFlightFixture(kind);
        subStairStair& f = *fx.flight;
        // Set before preparation and not zero, so the shifted step point checked at the end
        // differs from the plain layout.
        f.stepShift = 0.01f;
        f.prepareDrawingData();
        const StairDrawingData& d = f.drawingData;
        const auto& v = f.profile->lines[0].vertices;
        const stairSetting& s = *f.getStairSetting();
        const double e12 = f.bottomOffsetShaft - f.bottomOffsetEdge, e34 = f.topOffsetShaft - f.topOffsetEdge;
        // Half the mean of two lengths, the profile's own and the one widened by the offset
        // differences. With v[0].x = 0, v[4].x = 3, e12 = 0.1 and e34 = 0.3 the lengths are 3 and
        // 3.4, giving 6.4 * 0.25 = 1.6.
        EXPECT_NEAR(d.centre.x, ((v[4].x - v[0].x) + ((v[4].x + e34) - (v[0].x - e12))) * 0.25, 1e-5);
        double rise = 0;
        for (const StepComp& g : *s.flightSteps(f.flightIndex))
            rise += g.count * g.height;
        const double r = f.getActiveSetting()->mEditBoxPlatformDownThickness;
        // Midpoint of the height range from -r to the total rise: r = 0.2 and rise = 1.8 give 1.0
        // - 0.2 = 0.8.
        EXPECT_NEAR(d.centre.y, (r + rise) * 0.5 - r, 1e-5);
        const double halfWidth = 0.5 * f.flightWidth();
        EXPECT_NEAR(d.centre.z, s.flipStartFlight ? -halfWidth : halfWidth, 1e-5);
        // The view shift along z must be negative exactly when the start flight is flipped,
        // matching the sign of the centre's z.
        EXPECT_EQ(std::signbit(d.viewShift[2]), s.flipStartFlight);
        ASSERT_EQ(d.sectionPoints.size(), 2u);
        EXPECT_LT(d.sectionPoints[0].x, d.sectionPoints[1].x);
        EXPECT_GE(d.sectionPoints[1].x, v[3].x);
        EXPECT_EQ(d.sectionPoints[0].z, d.centre.z);
        // The step profile is the stair's layout with the step shift on the steps.
        const std::vector<Vector3> layout = s.buildFlightProfile(f.flightIndex, true, f.getActiveSetting().get());
        ASSERT_EQ(d.stepProfile.size(), layout.size());
        // Point 6 is read below, so at least seven points are needed.
        ASSERT_GT(layout.size(), 6u);
        EXPECT_FLOAT_EQ(d.stepProfile[6].x, layout[6].x + 0.01f);
        // The first point moves by the lower edge offset alone; the step shift must not reach it.
        EXPECT_FLOAT_EQ(d.stepProfile[0].x, layout[0].x - f.bottomOffsetEdge);
    }
}

TEST(StairDrawingData, SectionTwoStaysRightOfTheSeatCornerAndShortFlightsPrepareSafely)
{
    FlightFixture fx = makeFlightFixture(FixtureFlight::Plain);
    subStairStair& f = *fx.flight;
    // Vertex 3 moved up to the upper end: the section would lie left of it.
    auto& v = f.profile->lines[0].vertices;
    // Edits the flight's own profile through the reference. With v[5].x = 3.0 the corner lands at
    // 2.99, and the section is then expected 0.01 to its right, at 3.0.
    v[3].x = v[5].x - 0.01f;
    f.prepareDrawingData();
    ASSERT_EQ(f.drawingData.sectionPoints.size(), 2u);
    EXPECT_FLOAT_EQ(f.drawingData.sectionPoints[1].x, v[3].x + 0.01f);

    FlightFixture lone = makeFlightFixture(FixtureFlight::Short);
    lone.flight->prepareDrawingData();
    // A short flight yields no bars and no steps, yet both section points are still present and
    // the centre's z stays exactly zero.
    EXPECT_TRUE(lone.flight->drawingData.schedule.empty());
    EXPECT_TRUE(lone.flight->drawingData.stepProfile.empty());
    EXPECT_EQ(lone.flight->drawingData.sectionPoints.size(), 2u);
    EXPECT_EQ(lone.flight->drawingData.centre.z, 0.0f);
}

TEST(StairDrawingData, PendingHoopsAreRebuiltOnPreparation)
{
    FlightFixture fx = makeFlightFixture(FixtureFlight::Plain);
    subStairStair& f = *fx.flight;
    // The list is a copy but its bars are shared with the group, so a flag set through it is seen
    // by the preparation.
    const auto hoops = f.group(subStairStair::TPH)->copyHoopingList();
    ASSERT_FALSE(hoops.empty());
    hoops.front()->rebuildPending = true;
    f.prepareDrawingData();
    EXPECT_FALSE(hoops.front()->rebuildPending);
}

TEST(StairDrawingData, SheetCopiesCarryTheLinesAndMarksTheFlightShows)
{
    // Hoops and rings copy only the values they are built from; the sheet's copies must still
    // hold the lines and schedule marks of the flight's bars, and nothing waits for a rebuild.
    FlightFixture fx = makeFlightFixture(FixtureFlight::Notched);
    subStairStair& f = *fx.flight;
    f.prepareDrawingData();
    for (int slot : {int(subStairStair::TPH), int(subStairStair::FTH), int(subStairStair::LS)}) {
        SCOPED_TRACE(slot);
        // Read after preparation, when the schedule marks are already on the flight's bars.
        const auto originals = f.group(slot)->copyRebarList(true);
        ASSERT_TRUE(f.drawingData.barGroups[size_t(slot)]);
        const auto copies = f.drawingData.barGroups[size_t(slot)]->copyRebarList(true);
        ASSERT_EQ(copies.size(), originals.size());
        // Without this, two empty lists would pass the loop with nothing compared.
        ASSERT_FALSE(copies.empty());
        for (size_t i = 0; i < copies.size(); ++i) {
            // Compares pointers: each copy must be an object of its own, so changing the sheet's
            // bar leaves the flight's bar alone.
            EXPECT_NE(copies[i], originals[i]);
            EXPECT_FALSE(copies[i]->rebuildPending);
            ASSERT_EQ(copies[i]->shape.lines.size(), originals[i]->shape.lines.size());
            EXPECT_FALSE(copies[i]->shape.lines.empty());
            EXPECT_EQ(copies[i]->auxListB, originals[i]->auxListB);
        }
    }
}
