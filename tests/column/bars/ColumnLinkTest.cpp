/*
 * Lays the vertical bars of columns stacked on two or three storeys, links them and checks what
 * the link wrote: the top ends of the lower bars, the sleeves at the foot of the upper bars and
 * the lower column's added bars. The usual order is details and settings first, then verticalBars
 * on the columns, then runColumnLinkPass over the floors. The refused-crank test instead names the
 * upper column itself and calls runBarLinkTask. The link reads and edits both columns, so the bars
 * of both must be laid before it runs. barLinkDirty marks a column still to be linked and is zero
 * once the pass has done it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ColumnStackFixture.h"
#include "building/ColumnLinkPass.h"
#include "rebar/AnchorPlate.h"

namespace zel {
namespace {

using testing::barTop;
using testing::ColumnStack;
using testing::liveBars;

// Everything of a column's vertical and added bars that a link writes.
struct BarState {
    VORN::Vector3 offset;
    // Vertex positions in the bar's own coordinates; the offset is kept apart, so a link that
    // moved height from one to the other would show as a change.
    std::vector<std::vector<VORN::Vector3>> lines;
    int32_t topType = 0;
    // second holds two radii in one number: startPlateRadius plus a thousand times the sleeve's
    // barRadius. With both at 0.0125 it is 12.5125, so a change of either one shows.
    float radius = 0, second = 0;
    size_t extraPlates = 0;
    bool operator==(const BarState& o) const
    {
        // The counts are compared first because the loops below index o.lines with this bar's
        // indices.
        if (lines.size() != o.lines.size() || topType != o.topType || extraPlates != o.extraPlates) return false;
        if (!offset.positionEquals(o.offset, 1e-6f) || std::fabs(radius - o.radius) > 1e-7f
            || std::fabs(second - o.second) > 1e-7f)
            return false;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].size() != o.lines[i].size()) return false;
            for (size_t k = 0; k < lines[i].size(); ++k)
                if (!lines[i][k].positionEquals(o.lines[i][k], 1e-6f)) return false;
        }
        return true;
    }
};

// The groups are read in a fixed order and the bars in list order, so two snapshots compare bar by
// bar, and a bar added or lost by a link makes the vectors differ in length.
std::vector<BarState> snapshot(Column2& c)
{
    std::vector<BarState> out;
    for (RebarBatch* g : {c.verticalCornerBars, c.verticalBSideBars, c.verticalHSideBars, c.verticalAddedBars})
        for (const auto& bar : liveBars(g)) {
            BarState s;
            s.offset = bar->offset;
            for (const auto& line : bar->shape.lines) {
                s.lines.emplace_back();
                for (const auto& v : line.vertices) s.lines.back().push_back(v.position());
            }
            s.topType = bar->endPoints[1].type;
            s.radius = bar->radius;
            s.second = bar->startPlateRadius;
            s.extraPlates = bar->extraPlates.size();
            // A bar without a sleeve adds nothing here, so a sleeve gained or lost between two
            // snapshots also changes the sum.
            if (AnchorPlate* p = bar->getEndAnchorPlate(true)) s.second += p->barRadius * 1000;
            out.push_back(s);
        }
    return out;
}

// Three storeys, so that the middle column is the upper partner of one link and the lower partner
// of the next. It shares its detail with the top column; only the lowest column can differ.
struct LinkCase : ColumnStack {
    std::shared_ptr<Column2> lower, middle, upper;
    LinkCase(const std::string& lowerDetail, const std::string& upperDetail)
    {
        lower = column(0, 0, 0, lowerDetail);
        middle = column(1, 0, 0, upperDetail);
        upper = column(2, 0, 0, upperDetail);
    }
    void buildAll()
    {
        // The bars of all three columns are laid before the pass, because it leaves out a column
        // that still waits for its vertical bars.
        for (Column2* c : {upper.get(), middle.get(), lower.get()}) verticalBars(*c);
        runColumnLinkPass(manager.currentBuilding().floors, nullptr);
    }
};

// The level a lower bar must reach, measured from the upper column's own floor: the sleeve's level
// if the bar has one, else the foot of the bar, raised by the onsite height. The caller adds
// kStorey to bring it into the lower column's coordinates.
float upperFootLevel(Column2& upper, const RebarData& bar)
{
    AnchorPlate* sleeve = bar.getEndAnchorPlate(true);
    return (sleeve ? sleeve->getDimension20() : bar.offset.y) + upper.setting->onsiteHeightBottom();
}

// With the same section and bars on each storey there is no plan offset and no change of radius,
// so the link only has to lengthen the lower bars; it may neither bend them nor add any.
TEST(ColumnLink, IdenticalColumnsRunStraightIntoTheSleevesAbove)
{
    LinkCase s("Z600", "Z600");
    s.buildAll();
    EXPECT_EQ(s.lower->barLinkDirty, 0);
    EXPECT_EQ(s.middle->barLinkDirty, 0);
    const auto upperCorner = liveBars(s.middle->verticalCornerBars);
    for (const auto& bar : liveBars(s.lower->verticalCornerBars)) {
        EXPECT_EQ(bar->endPoints[1].type, 1);
        // One upper bar stands for all of them here: the corner bars are expected to start at the
        // same level.
        EXPECT_NEAR(barTop(*bar), ColumnStack::kStorey + upperFootLevel(*s.middle, *upperCorner.front()), 1e-4f);
        EXPECT_EQ(bar->shape.lines.front().vertices.size(), 2u);  // no crank
    }
    EXPECT_TRUE(liveBars(s.lower->verticalAddedBars).empty());
    // The top column of the stack links to nothing.
    EXPECT_TRUE(liveBars(s.upper->verticalAddedBars).empty());
}

// The link works on bars it may have changed before, so it must start from the same state each
// time and not add a second crank, sleeve change or set of added bars. Both values of mUseNewLink
// are run, as they treat unequal radii differently.
TEST(ColumnLink, LinkingTwiceChangesNothing)
{
    for (bool newLink : {false, true}) {
        SCOPED_TRACE(newLink);
        ColumnStack base;
        base.detail("Z400", 0.4f, 0.4f, 0.008f, 0.008f);
        auto lower = base.column(0, 0, 0);
        auto upper = base.column(1, 0, 0, "Z400");
        lower->setting->mUseNewLink = newLink;
        for (Column2* c : {upper.get(), lower.get()}) ColumnStack::verticalBars(*c);
        runColumnLinkPass(base.manager.currentBuilding().floors, nullptr);
        // The upper column is recorded too, since a link can change the sleeves and feet of its
        // bars.
        const auto lowerOnce = snapshot(*lower), upperOnce = snapshot(*upper);
        // The first pass cleared the flag; setting it again makes the second pass take the column
        // once more.
        lower->barLinkDirty = 1;
        runColumnLinkPass(base.manager.currentBuilding().floors, nullptr);
        EXPECT_TRUE(snapshot(*lower) == lowerOnce);
        EXPECT_TRUE(snapshot(*upper) == upperOnce);
    }
}

// The upper section is 0.1 further in on both axes, so a corner bar moves about 0.141 in plan and
// its crank rises about 0.85.
TEST(ColumnLink, SmallerSectionAboveCranksTheBarsWithErectionBars)
{
    ColumnStack s;
    s.detail("Z400", 0.4f, 0.4f, 0.011f, 0.01f);
    auto lower = s.column(0, 0, 0);
    auto upper = s.column(1, 0, 0, "Z400");
    for (Column2* c : {upper.get(), lower.get()}) ColumnStack::verticalBars(*c);
    runColumnLinkPass(s.manager.currentBuilding().floors, nullptr);
    int cranked = 0;
    for (const auto& bar : liveBars(lower->verticalCornerBars)) {
        const auto& v = bar->shape.lines.back().vertices;
        // A cranked line needs at least four vertices: the foot, the start and the end of the
        // crank, and the top. The checks below count from the back, where the last piece is the
        // straight one above the crank.
        ASSERT_GE(v.size(), 4u);
        const VORN::Vector3 top = v.back().position() + bar->offset;
        // The top reaches the partner's plan position 0.1 further in on both axes.
        EXPECT_NEAR(std::fabs(top.x), std::fabs(bar->offset.x) - 0.1f, 2e-3f);
        // The crank runs six times the offset.
        const float offset = std::hypot(top.x - bar->offset.x, top.z - bar->offset.z);
        EXPECT_NEAR(v[v.size() - 2].y - v[v.size() - 3].y, 6 * offset, 1e-3f);
        ++cranked;
    }
    // The count shows that the loop met all four corner bars; over an empty list its checks would
    // pass unseen.
    EXPECT_EQ(cranked, 4);
    const auto added = liveBars(lower->verticalAddedBars);
    EXPECT_FALSE(added.empty());
    for (const auto& bar : added) {
        EXPECT_FLOAT_EQ(bar->radius, lower->setting->erectionBarRadius());
        // Erection bars stay inside the lower column: they end one cover below its own top, not at
        // the next floor.
        EXPECT_NEAR(barTop(*bar), ColumnStack::kHeight - lower->setting->protectionLayerThickness(), 1e-4f);
    }
}

// With link type 2 and a 0.3 section above, the offset is too large for a crank. The lower bars
// are cut off below the next floor, and separate bars of the upper radius are set beside them to
// carry on into the upper column.
TEST(ColumnLink, LinkType2BeyondItsOffsetCutsAndAddsBars)
{
    ColumnStack s;
    s.detail("Z300", 0.3f, 0.3f, 0.011f, 0.01f);
    auto lower = s.column(0, 0, 0);
    auto upper = s.column(1, 0, 0, "Z300");
    lower->setting->mLinkTopAndBottomType = 2;
    for (Column2* c : {upper.get(), lower.get()}) ColumnStack::verticalBars(*c);
    runColumnLinkPass(s.manager.currentBuilding().floors, nullptr);
    // The cut level is one cover below the next floor, so the bars still pass the gap between the
    // column's top and that floor.
    const float K = ColumnStack::kStorey - lower->setting->protectionLayerThickness();
    for (const auto& bar : liveBars(lower->verticalCornerBars)) {
        EXPECT_EQ(bar->endPoints[1].type, 2048);
        EXPECT_NEAR(barTop(*bar), K, 1e-4f);
    }
    const auto added = liveBars(lower->verticalAddedBars);
    ASSERT_GE(added.size(), 4u);
    const auto& set = *lower->setting;
    const float D = 2 * 0.011f;
    // The factor counts bar diameters, so it is multiplied by D to give a length.
    const float F = static_cast<float>(RebarData::anchorageLengthFactor(set.concreteGrade(), 2, set.seismicGrade(), D));
    // The foot of an added bar is the lower of two levels: 1.2 anchorage lengths below the next
    // floor, or the larger of ten diameters and 0.2 below the column's top. For D = 0.022 that
    // second depth is 0.22.
    const float A = std::min(ColumnStack::kStorey - 1.2f * D * F, ColumnStack::kHeight - std::max(10 * D, 0.2f));
    // Added bars of other radii are passed over, so the flag is needed to prove that one of the
    // corner radius was there to check.
    bool found = false;
    for (const auto& bar : added)
        if (std::fabs(bar->radius - 0.011f) < 1e-6f) {
            found = true;
            EXPECT_NEAR(bar->offset.y, A, 1e-4f);
        }
    EXPECT_TRUE(found);
}

// When a crank would be too steep for the bar's length, the link must fall back to cutting the
// bars and leave a note. This may not depend on whether erection bars are wanted, so both settings
// are run.
TEST(ColumnLink, RefusedCrankTakesTheCutPathWithAHint)
{
    for (bool erectionBars : {true, false}) {
        SCOPED_TRACE(erectionBars);
        ColumnStack s;
        s.detail("Z400", 0.4f, 0.4f, 0.011f, 0.01f);
        auto lower = s.column(0, 0, 0);
        auto upper = s.column(1, 0, 0, "Z400");
        lower->setting->mCreateErecWhenBendTop = erectionBars;
        // A short storey: the 0.14 offset of the corner bars exceeds 1/12 of the bar.
        lower->thickness = 0.9f;
        // Even a bar as long as the whole 1.2 storey would allow an offset of only 0.1, less than
        // the 0.14 needed, so the crank is refused for certain.
        s.floor(0).storeyHeight = 1.2f;
        for (Column2* c : {upper.get(), lower.get()}) ColumnStack::verticalBars(*c);
        // The task is called without the pass, so the test itself has to name the upper column and
        // mark it as assigned.
        lower->linkUpperColumn = upper.get();
        lower->linkUpperAssigned = true;
        lower->runBarLinkTask();
        EXPECT_FALSE(lower->linkNotes.empty());
        for (const auto& bar : liveBars(lower->verticalCornerBars)) {
            EXPECT_EQ(bar->endPoints[1].type, 2048);
            EXPECT_EQ(bar->shape.lines.back().vertices.size(), 2u);
        }
        // Every cut corner bar has its added bar of the upper bar's radius.
        int added = 0;
        // The comparison counts as 0 or 1, so the sum is the number of added bars with the upper
        // corner radius.
        for (const auto& bar : liveBars(lower->verticalAddedBars)) added += std::fabs(bar->radius - 0.011f) < 1e-6f;
        EXPECT_GE(added, 4);
    }
}

// The sections are equal and only the radii differ, 0.0125 below and 0.01 above. Without
// mUseNewLink the upper sleeve grows to take the thicker bar; with it the sleeve stays and the
// lower bar changes to the thinner radius at a coupler.
TEST(ColumnLink, ThickerLowerBarEnlargesTheSleeveAboveOrGetsACoupler)
{
    for (bool newLink : {false, true}) {
        SCOPED_TRACE(newLink);
        ColumnStack s;
        s.detail("Z600T", 0.6f, 0.6f, 0.0125f, 0.0125f);
        s.detail("Z600N", 0.6f, 0.6f, 0.01f, 0.01f);
        auto lower = s.column(0, 0, 0, "Z600T");
        auto upper = s.column(1, 0, 0, "Z600N");
        lower->setting->mUseNewLink = newLink;
        for (Column2* c : {upper.get(), lower.get()}) ColumnStack::verticalBars(*c);
        // The same bars are read again after the pass, so the levels before it must be stored as
        // numbers.
        const auto upperBars = liveBars(upper->verticalCornerBars);
        const float footBefore = upperBars.front()->offset.y;
        const float topBefore = barTop(*upperBars.front());
        runColumnLinkPass(s.manager.currentBuilding().floors, nullptr);
        AnchorPlate* sleeve = upperBars.front()->getEndAnchorPlate(true);
        ASSERT_NE(sleeve, nullptr);
        if (!newLink) {
            EXPECT_FLOAT_EQ(sleeve->barRadius, 0.0125f);
            EXPECT_FLOAT_EQ(upperBars.front()->startPlateRadius, 0.0125f);
            EXPECT_NEAR(barTop(*upperBars.front()), topBefore, 1e-4f);  // the top stays
            // The larger sleeve may push the foot up while the top stays, so the upper bar becomes
            // shorter by that amount and is not moved as a whole.
            EXPECT_GE(upperBars.front()->offset.y, footBefore);
            for (const auto& bar : liveBars(lower->verticalCornerBars)) EXPECT_TRUE(bar->extraPlates.empty());
        } else {
            EXPECT_FLOAT_EQ(sleeve->barRadius, 0.01f);
            for (const auto& bar : liveBars(lower->verticalCornerBars)) {
                ASSERT_EQ(bar->extraPlates.size(), 1u);
                EXPECT_EQ(bar->extraPlates.front()->type, 3);
                EXPECT_NEAR(bar->extraPlates.front()->position.y, ColumnStack::kHeight - 1.0f, 1e-4f);
                // The bar is split in two lines at the coupler, 1.0 below the column's top, and
                // the upper line is swept with the upper bar's radius so that it fits the
                // unchanged sleeve.
                ASSERT_EQ(bar->shape.lines.size(), 2u);
                EXPECT_FLOAT_EQ(bar->shape.lines[1].sweepRadius, 0.01f);
            }
        }
    }
}

// The smaller section above would bring cranks and erection bars in a normal link, so an empty
// group here comes from the link type 0 or the top-column setting and not from the geometry.
TEST(ColumnLink, NoLinkTypeOrTopColumnLeavesNoAddedBars)
{
    for (int which : {0, 1}) {
        ColumnStack s;
        s.detail("Z400", 0.4f, 0.4f, 0.011f, 0.01f);
        auto lower = s.column(0, 0, 0);
        auto upper = s.column(1, 0, 0, "Z400");
        if (which == 0)
            lower->setting->mLinkTopAndBottomType = 0;
        else
            lower->setting->mIsTopColumn = true;
        for (Column2* c : {upper.get(), lower.get()}) ColumnStack::verticalBars(*c);
        lower->barLinkDirty = 1;
        runColumnLinkPass(s.manager.currentBuilding().floors, nullptr);
        EXPECT_TRUE(liveBars(lower->verticalAddedBars).empty());
    }
}

// The upper column stands 0.1 from both lower ones, so distance cannot decide between them and the
// first in the floor's order gets it. Giving it to both would tie two sets of bars to the same
// sleeves.
TEST(ColumnLinkPass, AnUpperColumnGoesToOneLowerColumnOnly)
{
    ColumnStack s;
    auto first = s.column(0, 0, 0);
    auto second = s.column(0, 0.2f, 0);
    auto upper = s.column(1, 0.1f, 0);
    for (Column2* c : {upper.get(), first.get(), second.get()}) ColumnStack::verticalBars(*c);
    // Three tasks: the upper column (nothing above it) and both lower columns.
    EXPECT_EQ(runColumnLinkPass(s.manager.currentBuilding().floors, nullptr), 3);
    // The first claimant cranks its bars over to the upper bars 0.1 away; the second keeps the
    // straight bars of step 1.
    for (const auto& bar : liveBars(first->verticalCornerBars)) EXPECT_GE(bar->shape.lines.back().vertices.size(), 4u);
    for (const auto& bar : liveBars(second->verticalCornerBars)) EXPECT_EQ(bar->shape.lines.back().vertices.size(), 2u);
    // The assignment holds for one pass only; if it stayed, the next pass would start with an old
    // partner.
    EXPECT_FALSE(first->linkUpperAssigned);
    EXPECT_EQ(first->barLinkDirty, 0);
    EXPECT_EQ(second->barLinkDirty, 0);
}

}  // namespace
}  // namespace zel

namespace zel {
namespace {

// A link needs finished vertical bars. The pass must skip such a column, count no task and keep
// its flag set, so that a later pass still links it.
TEST(ColumnLinkPass, ColumnsWaitingForTheirVerticalBarsAreLeftForLater)
{
    testing::ColumnStack s;
    auto lower = s.column(0, 0, 0);
    auto upper = s.column(1, 0, 0);
    lower->barLinkDirty = 1;
    lower->verticalBarsDirty = 1;
    EXPECT_EQ(runColumnLinkPass(s.manager.currentBuilding().floors, nullptr), 0);
    EXPECT_EQ(lower->barLinkDirty, 1);
    EXPECT_EQ(lower->verticalCornerBars, nullptr);  // nothing made for it yet
}

}  // namespace
}  // namespace zel

namespace zel {
namespace {

TEST(ColumnLink, TurnedColumnsOnRaisedFloorsPairInBuildingCoordinates)
{
    testing::ColumnStack s;
    s.detail("Z46", 0.4f, 0.6f, 0.011f, 0.01f);
    auto lower = s.column(0, 1.0f, 2.0f, "Z46");
    auto upper = s.column(1, 1.0f, 2.0f, "Z46");
    const VORN::Quaternion quarter(VORN::Radian(1.5707964f), VORN::Vector3::UNIT_Y);
    for (Column2* c : {lower.get(), upper.get()}) c->setOrientation(quarter, false);
    s.floor(1).setPosition(VORN::Vector3(0, 3.0f, 0), false, false);
    for (Column2* c : {upper.get(), lower.get()}) testing::ColumnStack::verticalBars(*c);
    // Both columns are turned by a quarter, which lays the 0.6 side along x and the 0.4 side along
    // z. That is why the limits below are 0.3 in x and 0.2 in z; positions left unturned would
    // break the second one.
    const auto pairs = Column2::pairStackedBars(upper.get(), lower.get());
    ASSERT_FALSE(pairs.empty());
    for (const BarPairRecord& p : pairs) {
        ASSERT_GT(p.r1, 0);
        ASSERT_GT(p.r2, 0);
        EXPECT_NEAR(p.x1, p.x2, 1e-5f);
        EXPECT_NEAR(p.z1, p.z2, 1e-5f);
        // Building coordinates: around the column's plan position, turned.
        EXPECT_LE(std::fabs(p.x1 - 1.0f), 0.3f);
        EXPECT_LE(std::fabs(p.z1 - 2.0f), 0.2f);
    }
    runColumnLinkPass(s.manager.currentBuilding().floors, nullptr);
    for (const auto& bar : testing::liveBars(lower->verticalCornerBars))
        EXPECT_EQ(bar->shape.lines.back().vertices.size(), 2u);  // straight: no crank
    EXPECT_TRUE(testing::liveBars(lower->verticalAddedBars).empty());
}

}  // namespace
}  // namespace zel
