// The opening-bar step of a slab panel: stiffener pairs at inner openings and notches, the bar
// beside a cable box that cuts a bottom bar, and the user-kept bars it leaves alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "model/ObjectFactory.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace {

using VORN::Vector3;
using zel::SingleLine;

// A corner of a test outline in plan; loopOf puts it at height 0.
struct Pt {
    float x, z;
    // Copied to the vertex's edgeFlags. Hole corners use 0 and the panel's outer corners 1, while
    // the three corners that end the notch's edges carry 0x100.
    int32_t flags;
};

// The loop is closed by its flag, so callers list each corner once and don't repeat the first
// point at the end.
SingleLine loopOf(const std::vector<Pt>& points, int32_t kind = 0)
{
    SingleLine line;
    for (const Pt& p : points) {
        SingleLine::Vertex v(Vector3(p.x, 0, p.z), 0);
        v.edgeFlags = p.flags;
        line.vertices.push_back(v);
    }
    line.closed = true;
    line.kind = kind;
    return line;
}

SingleLine squareHole(float x0, float z0, float size, int32_t kind)
{
    return loopOf({{x0, z0, 0}, {x0 + size, z0, 0}, {x0 + size, z0 + size, 0}, {x0, z0 + size, 0}}, kind);
}

// A 6 x 3 panel (optionally with a notch in its lower edge) with bottom bars along Z at `zBarsX`
// and along X at `xBarsZ`; every rebuild flag clear.
std::shared_ptr<zel::subPlate> panelWith(const zel::plateSetting& s, const zel::SingleLineList& inner,
                                         const std::vector<float>& zBarsX, const std::vector<float>& xBarsZ,
                                         bool notch = false)
{
    auto panel = zel::makeObject<zel::subPlate>();
    // The panel gets its own copy, so a test must finish changing its settings before it calls
    // panelWith.
    panel->ownSetting = std::make_shared<zel::plateSetting>(s);
    panel->baseOutline.clear();
    if (notch)
        panel->baseOutline.lines.push_back(loopOf({{0, 0, 1},
                                                   {2, 0, 1},
                                                   {2, 0.5f, 0x100},
                                                   {2.6f, 0.5f, 0x100},
                                                   {2.6f, 0, 0x100},
                                                   {6, 0, 1},
                                                   {6, 3, 1},
                                                   {0, 3, 1}}));
    else
        panel->baseOutline.lines.push_back(loopOf({{0, 0, 1}, {6, 0, 1}, {6, 3, 1}, {0, 3, 1}}));
    // The holes go in after the outer loop, which has to stay the first line of the outline.
    for (const auto& l : inner)
        panel->baseOutline.lines.push_back(l);
    // With all flags at zero, a step works only when the test raises its flag, as run() does.
    std::fill(panel->steps.bytes(), panel->steps.bytes() + zel::RegenerationFlags::kCount, uint8_t(0));
    // Makes an empty group and stores it in the given panel field. The field is a raw pointer and
    // the local shared_ptr ends with the lambda, so the group has to become a child of the panel
    // to stay alive.
    auto groupFor = [&](zel::RebarBatch*& field) {
        auto g = zel::makeObject<zel::RebarBatch>();
        panel->addChild(g);
        field = g.get();
        return g.get();
    };
    auto* rz = groupFor(panel->rzBars);
    for (float x : zBarsX) {
        auto r = rz->addRebar(zel::RebarKind::Plain);
        SingleLine line;
        line.vertices.emplace_back(Vector3(0, 0, 0));
        line.vertices.emplace_back(Vector3(0, 0, 3));
        r->editShape().lines = {line};
        // The shape starts at X 0 and the offset moves it into place: 2.3 gives a bar from (2.3,
        // 0, 0) to (2.3, 0, 3).
        r->assignOffset(Vector3(x, 0, 0));
        r->assignRadius(0.004f);
    }
    auto* rx = groupFor(panel->rxBars);
    for (float z : xBarsZ) {
        auto r = rx->addRebar(zel::RebarKind::Plain);
        SingleLine line;
        line.vertices.emplace_back(Vector3(0, 0, 0));
        line.vertices.emplace_back(Vector3(6, 0, 0));
        r->editShape().lines = {line};
        r->assignOffset(Vector3(0, 0, z));
        r->assignRadius(0.004f);
    }
    // The opening-bar groups exist but are empty, so tests can dereference them and any bar found
    // later was added by the test or the code it calls.
    groupFor(panel->cxBars);
    groupFor(panel->czBars);
    // Cleared last, after the children are added, so that a 1 seen after run() comes from the step
    // itself.
    panel->regenerateRequested = 0;
    return panel;
}

// A null group counts as 0, so a count of 0 alone doesn't tell a lacking group from an empty one.
size_t liveCount(const zel::RebarBatch* g) { return g ? g->copyRebarList(false).size() : 0; }

// Raises the one flag that layoutOpeningBars needs; without it the step returns with nothing done.
void run(zel::subPlate& panel)
{
    panel.steps.openingBarsDirty = 1;
    panel.layoutOpeningBars();
}

struct OpeningCase {
    const char* name;
    float holeSize;  // side of a square hole at (2.2, 1.2); 0: none
    int32_t holeKind;
    bool notch;
    int32_t slabType;
    // Decides the outcome for holes of kind 2: the two cases with such a hole differ in this value
    // alone.
    bool stiffenUnclipped;
    bool expectX, expectZ;  // bars along X (cxBars), along Z (czBars)
};

class OpeningBars : public ::testing::TestWithParam<OpeningCase> {};

TEST_P(OpeningBars, StiffenersFollowTheOpeningSize)
{
    const OpeningCase& c = GetParam();
    zel::plateSetting s;
    s.slabType = c.slabType;
    s.stiffenAtUnclippedHoles = c.stiffenUnclipped;
    zel::SingleLineList inner;
    if (c.holeSize > 0)
        inner.push_back(squareHole(2.2f, 1.2f, c.holeSize, c.holeKind));
    // Bottom bars through the hole and through the notch, both ways.
    auto panel = panelWith(s, inner, {2.3f, 2.4f}, {0.3f, 1.3f}, c.notch);
    run(*panel);
    // Just the presence of bars is compared, not their number, so the cases don't depend on how
    // many bars make up a stiffener pair.
    EXPECT_EQ(liveCount(panel->cxBars) > 0, c.expectX);
    EXPECT_EQ(liveCount(panel->czBars) > 0, c.expectZ);
    EXPECT_EQ(panel->steps.openingBarsDirty, 0);
    EXPECT_EQ(panel->steps.openingBarsInitial, 0);
    // Expected in every case, even with no opening: once the step has run, the bar heights are due
    // again.
    EXPECT_EQ(panel->steps.barHeightsDirty, 1);
    // New bars carry their whole position in the shape, so their offset must be zero. Where no
    // bars are expected the loop has nothing to check.
    for (const auto* g : {panel->cxBars, panel->czBars})
        for (const auto& bar : g->copyRebarList(false))
            EXPECT_EQ(bar->offset, Vector3::ZERO);
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpeningBars,
    ::testing::Values(OpeningCase{"LargeHole", 0.5f, 0, false, 0, false, true, true},
                      OpeningCase{"SmallHole", 0.1f, 0, false, 0, false, false, false},
                      OpeningCase{"UnclippedHoleSkipped", 0.5f, 2, false, 0, false, false, false},
                      OpeningCase{"UnclippedHoleTaken", 0.5f, 2, false, 0, true, true, true},
                      OpeningCase{"CableBoxSkippedWithoutCutting", 0.5f, 3, false, 0, false, false, false},
                      OpeningCase{"Notch", 0, 0, true, 0, false, true, true},
                      OpeningCase{"NotchSlabType2", 0, 0, true, 2, false, false, false},
                      OpeningCase{"NoOpening", 0, 0, false, 0, false, false, false}),
    [](const ::testing::TestParamInfo<OpeningCase>& i) { return std::string(i.param.name); });

// The hole is the one that gets bars in the LargeHole case, so the empty groups here are due to
// the clear flag and not to the size.
TEST(OpeningBarsStep, DoesNothingWhenItsFlagIsClear)
{
    auto panel = panelWith({}, {squareHole(2.2f, 1.2f, 0.5f, 0)}, {2.3f}, {1.3f});
    panel->layoutOpeningBars();
    EXPECT_EQ(liveCount(panel->cxBars), 0u);
    EXPECT_EQ(liveCount(panel->czBars), 0u);
    EXPECT_EQ(panel->steps.barHeightsDirty, 0);
}

TEST(OpeningBarsStep, NotchBarsAreAddedOnceForAllItsEdges)
{
    // Two edges of the notch (its sides) take part; the stiffeners of its rectangle come once.
    auto panel = panelWith({}, {}, {2.3f, 2.4f}, {0.3f}, true);
    run(*panel);
    // An identical panel on which the stiffeners are added by one direct call; equal counts then
    // show that the step didn't repeat them for the second side.
    auto reference = panelWith({}, {}, {2.3f, 2.4f}, {0.3f}, true);
    const zel::plateSetting s;
    // Half a stiffener plus the cover, by which the notch rectangle is widened on each side.
    const float b = s.stiffenerDiameter * 0.5f + s.coverThickness;
    // The minimum size grows by 2b just as the box does, so b cancels out and the notch's own 0.6
    // by 0.5 is what is measured against clipHoleSizeMin. The sum is done in double because the
    // small allowances could be lost in float rounding.
    const float L = float(2.0 * double(b) + double(s.clipHoleSizeMin) - 0.000001 - 0.0005);
    reference->addStiffenersOnBox(2 - b, 2.6f + b, -b, 0.5f + b, L, true);
    // Without this check two empty groups would also compare as equal.
    EXPECT_GT(liveCount(reference->czBars), 0u);
    EXPECT_EQ(liveCount(panel->czBars), liveCount(reference->czBars));
    EXPECT_EQ(liveCount(panel->cxBars), liveCount(reference->cxBars));
}

TEST(OpeningBarsStep, CableBoxCuttingABottomBarGetsABarBesideIt)
{
    zel::plateSetting s;
    // The cable-box bar is tested with both this move type and the cutting switch set.
    s.cableMoveType = 2;
    s.cableBoxCutsBottomBars = true;
    // A box too small for stiffener pairs; a Z bottom bar passes through it.
    auto panel = panelWith(s, {squareHole(2.2f, 1.2f, 0.2f, 3)}, {2.3f}, {});
    run(*panel);
    EXPECT_EQ(liveCount(panel->cxBars), 0u);
    EXPECT_GT(liveCount(panel->czBars), 0u);
    // Adding the cable-box bar also asks for another regeneration of the panel; the second panel
    // below, which gets no such bar, must leave the mark at 0.
    EXPECT_EQ(panel->regenerateRequested, 1);
    // The bar lies inside the box, on the side away from its centre (the bar is left of it).
    for (const auto& bar : panel->czBars->copyRebarList(false))
        for (const auto& v : bar->shape.lines.front().vertices) {
            // Offset and vertex are added, so the check holds whichever of the two carries the
            // position. The box covers X 2.2 to 2.4.
            EXPECT_GT(bar->offset.x + v.x, 2.2f);
            EXPECT_LT(bar->offset.x + v.x, 2.4f);
        }

    // No bottom bar through the box: no cable-box bar, and the mark stays as it was.
    auto clear = panelWith(s, {squareHole(2.2f, 1.2f, 0.2f, 3)}, {1.0f}, {});
    run(*clear);
    EXPECT_EQ(liveCount(clear->czBars), 0u);
    EXPECT_EQ(liveCount(clear->cxBars), 0u);
    EXPECT_EQ(clear->regenerateRequested, 0);
}

TEST(OpeningBarsStep, AnOpeningExactlyAtTheMinimumSizeGetsBarsANotchDoesNot)
{
    const float minX = 2.0f, maxX = 2.3415f;
    // Subtracting the same floats gives exactly the extent of the box. A literal 0.3415f could
    // differ in the last bit, and the test would no longer sit on the limit.
    const float size = maxX - minX;  // the box's own X extent, as the step measures it
    auto hole = panelWith({}, {}, {2.1f}, {});
    // The last argument marks a notch. An opening is accepted when its extent equals the minimum,
    // a notch has to exceed it. The Z extent is just 0.1, so the X extent alone is enough to bring
    // the bars along Z.
    hole->addStiffenersOnBox(minX, maxX, 1.0f, 1.1f, size, false);
    EXPECT_GT(liveCount(hole->czBars), 0u);
    EXPECT_EQ(liveCount(hole->cxBars), 0u);
    auto notch = panelWith({}, {}, {2.1f}, {});
    notch->addStiffenersOnBox(minX, maxX, 1.0f, 1.1f, size, true);
    EXPECT_EQ(liveCount(notch->czBars), 0u);
    EXPECT_EQ(liveCount(notch->cxBars), 0u);
}

TEST(OpeningBarsStep, UserKeptBarsSurviveWithTheirOffsets)
{
    // A 0.1 hole is too small for stiffeners, so the bars left after the step are exactly those it
    // kept.
    auto panel = panelWith({}, {squareHole(2.2f, 1.2f, 0.1f, 0)}, {2.3f}, {1.3f});
    auto addBar = [](zel::RebarBatch* g, const Vector3& offset, bool kept) {
        auto r = g->addRebar(zel::RebarKind::Plain);
        SingleLine line;
        line.vertices.emplace_back(Vector3(0, 0, 0));
        line.vertices.emplace_back(Vector3(1, 0, 0));
        r->editShape().lines = {line};
        r->assignOffset(offset);
        // The mark that separates the two kinds of bar: with it a bar outlives the step, without
        // it the step removes the bar.
        r->auxFlag = kept;
        return r;
    };
    auto kept = addBar(panel->cxBars, Vector3(1, 0, 2), true);
    addBar(panel->cxBars, Vector3(1, 0, 1), false);
    auto keptZ = addBar(panel->czBars, Vector3(3, 0, 1), true);
    run(*panel);
    ASSERT_EQ(liveCount(panel->cxBars), 1u);
    // Compares pointers: the bar must be the same object, not an equal one built anew.
    EXPECT_EQ(panel->cxBars->copyRebarList(false).front(), kept);
    EXPECT_EQ(kept->offset, Vector3(1, 0, 2));
    ASSERT_EQ(liveCount(panel->czBars), 1u);
    EXPECT_EQ(keptZ->offset, Vector3(3, 0, 1));
}

}  // namespace
