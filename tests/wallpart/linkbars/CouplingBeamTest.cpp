// The coupling beam: its worked examples as one table (stirrup height, bottom and top counts, end
// types and bend zones, automatic extensions, dense ends and stirrups beside holes), its path,
// volume and settings edit, mirroring, and cranks around the wall bodies' bars.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "LinkWalls.h"
#include "RecordingConsole.h"
#include "foundation/LogBase.h"
#include "geometry/IntervalLists.h"
#include "model/UndoBase.h"
#include "model/UndoStack.h"
#include "rebar/RebarKinds.h"
#include "wallpart/subwall_beamSetting2.h"

using namespace zel;
using namespace linkfixture;

namespace {

// A laid-out wall of the given type with one window, x from 2.0 to 3.0 and y from 0.9 to 2.0. The
// render data is updated as well, so tests start from a beam whose path is in place.
std::shared_ptr<Wall_prefab3D> windowWall(int type = 0)
{
    WallSpec spec;
    spec.type = type;
    spec.holes = {{2.0f, 3.0f, 0.9f, 2.0f}};
    auto wall = laidOutWall(spec);
    wall->beamPart->updateRenderData();
    return wall;
}

// The bar's first line before its end hooks were added.
const SingleLine& baseLine(const RebarData& bar) { return bar.baseLines.empty() ? bar.shape.lines[0] : bar.baseLines[0]; }
// Height of the bar's first base point in the beam's coordinates. The bar must have at least one
// line with a vertex.
float barY(const RebarData& bar) { return bar.offset.y + baseLine(bar).vertices[0].y; }
float barStartX(const RebarData& bar) { return bar.offset.x + baseLine(bar).vertices.front().x; }

// The routine shared by the beam and the extra band, on a non-load-bearing wall (no cranks).
subwall_beam::LongitudinalInput baseInput()
{
    // Bars may lie within z = -0.076 to 0.076, and they run 0.2 past both ends of the stretch from
    // 0 to 6. Each test changes only the fields it is about.
    subwall_beam::LongitudinalInput in;
    in.wallType = 2;
    in.zMin = -0.076f;
    in.zMax = 0.076f;
    in.left = -0.2f;
    in.right = 6.2f;
    in.top = 0.565f;
    in.bottom = 0.056f;
    in.rb = 0.008f;
    in.rt = 0.005f;
    in.bottomCount = 2;
    in.minPitch = 0.038f;
    in.layerSpacing = 0.08f;
    in.topCount = 2;
    in.topSpacing = 0.1f;
    in.bottomLeftLength = in.bottomRightLength = in.topLeftLength = in.topRightLength = 0.2f;
    return in;
}

// Shared pointers to the bars of the two batches, so a test can read them without going back to
// the beam.
struct Laid {
    std::vector<std::shared_ptr<RebarData>> bottom, top;
};

// Lays into the beam's own batches, which the next call fills afresh, so results are to be read
// before laying again. The top group is sorted by height: its front is a waist bar if there are
// any, otherwise one of the top pair. The stable sort keeps the laying order among bars of equal
// height.
Laid lay(subwall_beam& beam, const subwall_beam::LongitudinalInput& in)
{
    beam.layLongitudinalBars(in, beam.bottomBars, beam.topAndWaistBars);
    Laid out{live(beam.bottomBars), live(beam.topAndWaistBars)};
    std::stable_sort(out.top.begin(), out.top.end(), [](const auto& a, const auto& b) { return barY(*a) < barY(*b); });
    return out;
}

// Counts different values of one measure over the bars, rounded to 1e-4 so that float noise does
// not split a layer: 0.05600 and 0.05603 both become key 560. With barY it gives the number of
// layers.
size_t distinct(const std::vector<std::shared_ptr<RebarData>>& bars, float (*of)(const RebarData&))
{
    std::set<long> keys;
    for (const auto& b : bars)
        keys.insert(std::lround(double(of(*b)) * 1e4));
    return keys.size();
}

}  // namespace

TEST(CouplingBeamTest, WorkedExamples)
{
    testsupport::RecordingConsole console;
    auto wall = windowWall();
    subwall_beam& beam = *wall->beamPart;
    subwall_mainSetting& m = *wall->mainSetting;
    // Cb is the step that keeps a bar clear of a bent end: 2 * 0.008 + 0.02 = 0.036, so a bar that
    // would start at -0.2 starts at -0.164.
    const float rb = 0.008f, Cb = 2 * rb + 0.02f;
    // One row of the table. The measure is a closure that runs only in the loop at the end, and
    // all rows work on the same beam one after the other, so a measure has to set the fields its
    // result depends on.
    struct Example {
        const char* name;
        std::function<double()> measure;
        double expected;
    };
    // The automatic height is beam height plus joint, less cover and stirrup radius at both ends:
    // 0.6 + 0.14 - 2 * (0.02 + 0.004) = 0.692. For height 1.5 the same sum is 1.592, above the
    // limit of 1.5001, so the stored value stays.
    auto stirrupHeight = [&](float height) {
        beam.setSize({beam.size.x, height, beam.size.z});
        m.onsiteHeight_upper_main = 0.14f;
        subwall_beamSetting2 s = *beam.setting;
        s.hoopingRebar_Radius = 0.004f;
        s.autoHoopingRebarHeight = 1;
        // The value to be found again when the automatic one is not taken over; it differs clearly
        // from 0.692, so the two outcomes cannot be confused.
        s.hoopingRebar_Height = 0.5f;
        s.shroudingRebar_Radius += 0.001f;  // makes the record differ
        UndoBase* group = nullptr;
        beam.applySetting(s, group);
        return double(beam.setting->hoopingRebar_Height);
    };
    // Starts from a new baseInput each time, so an edit made for one row does not carry over to
    // the next.
    auto layWith = [&](auto&& edit) {
        subwall_beam::LongitudinalInput in = baseInput();
        edit(in);
        return lay(beam, in);
    };
    // The anchorage length in bar diameters, asked for a diameter of 0.016, which is twice the
    // bottom radius set below. Taking it from the same routine ties the rows to the formula around
    // k, not to a fixed table value.
    const int k = RebarData::anchorageLengthFactor(m.concrete_Intensity, m.rebar_Intensity, m.anti_Earthquake_Level,
                                                   0.016f);
    // Sets the end types of the left end only and asks for that end's length. Straight ends get k
    // * d; a bend, or the 0x800 bit on either bar, reduces it to 0.4 * k * d. The minimum raises a
    // shorter result and is 0 where it must not interfere.
    auto extension = [&](int32_t bottomType, int32_t topType, float minimum) {
        beam.setting->autoBottomRebarExtendLength = 1;
        beam.setting->autoExtend_Ratio = 1.0f;
        beam.setting->bottomRebar_Radius = 0.008f;
        beam.setting->bottomRebar_ExtendType_left = bottomType;
        beam.setting->topRebar_ExtendType_left = topType;
        beam.setting->minExtendLength_WhenAuto = minimum;
        return double(beam.extensionLength(false, 0));
    };
    // Zones of 0.7 at both ends with spacing 0.1, and 0.2 between them. A span of 1.2 is shorter
    // than 2 * 0.7, so the zones meet and the dense spacing holds throughout; the expected count
    // is two less than distributeBarPositions returns for it. A span of 3.0 leaves a middle from
    // 0.7 to 2.3.
    auto dense = [&](float a, float b) {
        beam.setting->increaseDensityAtEndPoint = 1;
        beam.setting->densityIncreasedArea_Length = 0.7f;
        beam.setting->hoopingRebar_Spacing = 0.2f;
        beam.setting->hoopingRebar_DensityIncreasedArea_Spacing = 0.1f;
        return beam.stirrupPositions(a, b);
    };
    // Three stirrups 0.05 apart go beside each hole on a beam from 0 to 4. A segment that ends at
    // the beam's end gets them at the hole only, one between two holes at both ends: two holes
    // make 3 + 6 + 3 = 12. Overlapping holes have no segment between them, which leaves 3 + 3 = 6.
    auto beside = [&](std::vector<std::pair<float, float>> holes) {
        beam.setting->additionalHoop_count = 3;
        beam.setting->additionalHoop_space = 0.05f;
        return beam.additionalStirrupPositions(0.0f, 4.0f, holes);
    };
    const Example examples[] = {
        {"stirrup height from height 0.6, joint 0.14, radius 0.004, cover 0.02", [&] { return stirrupHeight(0.6f); },
         0.692},
        {"a stirrup height above 1.5001 keeps the stored one", [&] { return stirrupHeight(1.5f); }, 0.5},
        {"bottom count 1 lays two bars", [&] { return double(layWith([](auto& in) { in.bottomCount = 1; }).bottom.size()); },
         2},
        {"bottom count 1: one bar near each face",
         [&] {
             // With a single bar asked for, two are laid, each one radius inside its limit: z =
             // -0.068 and 0.068, hence 0.136 apart.
             const Laid l = layWith([](auto& in) { in.bottomCount = 1; });
             return double(std::fabs(l.bottom[1]->offset.z - l.bottom[0]->offset.z));
         },
         0.152 - 2 * 0.008},
        {"bottom count 3 that does not fit one layer keeps every bar",
         [&] {
             // The bar centres have 0.136 to share, so three bars come to a pitch of 0.068, below
             // the 0.1 asked for here. The count is kept all the same.
             return double(layWith([](auto& in) {
                               in.bottomCount = 3;
                               in.minPitch = 0.1f;
                           }).bottom.size());
         },
         3},
        {"bottom count 3 that does not fit: all in the first layer",
         [&] {
             return double(distinct(layWith([](auto& in) {
                                        in.bottomCount = 3;
                                        in.minPitch = 0.1f;
                                    }).bottom,
                                    barY));
         },
         1},
        {"bottom count 4 that does not fit one layer lays two layers",
         [&] {
             // Four bars in one layer would be about 0.045 apart. Unlike three, they are split
             // over two layers.
             return double(distinct(layWith([](auto& in) {
                                        in.bottomCount = 4;
                                        in.minPitch = 0.1f;
                                    }).bottom,
                                    barY));
         },
         2},
        {"top count 0 lays the top pair only",
         [&] { return double(layWith([](auto& in) { in.topCount = 0; }).top.size()); }, 2},
        {"top count 2 lays a waist pair and the top pair",
         [&] { return double(layWith([](auto& in) { in.topCount = 2; }).top.size()); }, 4},
        {"top count 2: waist pair midway between the top and the bottom layer",
         [&] { return double(barY(*layWith([](auto& in) { in.topCount = 2; }).top.front())); }, (0.565 + 0.056) / 2},
        {"bottom-left type 3: second layer starts 2 rb + 0.02 in",
         [&] {
             const Laid l = layWith([](auto& in) {
                 in.bottomCount = 4;
                 in.minPitch = 0.1f;
                 in.bottomLeftType = 3;
             });
             float upper = 1e9f;
             // The first layer lies at 0.056 and the layer spacing is 0.08, so a height of 0.1
             // separates the two. Without a second layer the start value 1e9 stays and the row
             // fails.
             for (const auto& b : l.bottom)
                 if (barY(*b) > 0.1f)
                     upper = barStartX(*b);
             return double(upper);
         },
         -0.2 + Cb},
        {"bottom-left type 3: end type on the bars' starts",
         [&] { return double(layWith([](auto& in) { in.bottomLeftType = 3; }).bottom[0]->endPoints[0].type); }, 3},
        {"bottom-left type 3: end length on the bars' starts",
         [&] { return double(layWith([](auto& in) { in.bottomLeftType = 3; }).bottom[0]->endPoints[0].hookLength); },
         0.2},
        {"bottom-left type 3: waist bars clear of the bend zone",
         [&] {
             // Lowering the top to 0.3 puts the waist pair at (0.3 + 0.056) / 2 = 0.178. The bent
             // end rises 0.2 from 0.056 to 0.256, so the pair has to start further in; at the
             // usual 0.3105 it would pass above the bend.
             const Laid l = layWith([](auto& in) {
                 in.bottomLeftType = 3;
                 in.topCount = 2;
                 in.top = 0.3f;  // the waist pair falls into the bend zone
             });
             return double(barStartX(*l.top.front()));
         },
         -0.2 + Cb},
        {"straight ends with no plate bit: no end treatment",
         [&] { return double(layWith([](auto&) {}).bottom[0]->endPoints[0].type); }, 1},
        {"automatic extension, straight ends: k d", [&] { return extension(1, 1, 0.0f); }, k * 0.016},
        {"automatic extension, straight ends, raised to the minimum", [&] { return extension(1, 1, 1.0f); }, 1.0},
        {"automatic extension, bent bottom end: 0.4 k d", [&] { return extension(3, 1, 0.0f); }, 0.4 * k * 0.016},
        {"automatic extension, plate bit on the top end: 0.4 k d",
         [&] { return extension(1, 1 | 0x800, 0.0f); }, 0.4 * k * 0.016},
        {"dense ends over a span shorter than twice the zone: all at the dense spacing",
         [&] { return double(dense(0.0f, 1.2f).size()); },
         double(distributeBarPositions(0.0f, 1.2f, 0.1f, 0, 0).size() - 2)},
        {"dense ends over a long span: zone, middle, zone",
         [&] {
             // The first gap lies in the end zone, so it shows the dense spacing and not the 0.2
             // of the middle.
             const auto p = dense(0.0f, 3.0f);
             return double(p[1] - p[0]);
         },
         0.1},
        {"a span with at most two positions: one stirrup", [&] { return double(dense(0.0f, 0.1f).size()); }, 1},
        {"a span with at most two positions: at its middle", [&] { return double(dense(0.0f, 0.1f).front()); }, 0.05},
        {"one hole: count on each side, none at the beam ends",
         [&] { return double(beside({{1.5f, 2.5f}}).size()); }, 6},
        {"one hole: the stirrups beside it",
         [&] {
             // On the left of the hole the stirrups stand at 1.45, 1.40 and 1.35, the first one
             // spacing away from its edge. The smallest position is therefore the third.
             const auto p = beside({{1.5f, 2.5f}});
             return double(*std::min_element(p.begin(), p.end()));
         },
         1.45 - 0.1},
        {"two holes: the middle segment gets them at both ends",
         [&] { return double(beside({{0.8f, 1.2f}, {2.5f, 3.0f}}).size()); }, 12},
        {"overlapping holes leave no segment between them",
         [&] { return double(beside({{1.0f, 2.0f}, {1.8f, 2.6f}}).size()); }, 6},
    };
    // The measures run here, in table order, on the state the rows before them left behind.
    for (const Example& e : examples)
        EXPECT_NEAR(e.measure(), e.expected, 1e-4) << e.name;
}

TEST(CouplingBeamTest, BarsThatCannotKeepThePitchAreReported)
{
    testsupport::RecordingConsole console;
    auto wall = windowWall();
    subwall_beam::LongitudinalInput in = baseInput();
    in.bottomCount = 3;
    in.minPitch = 0.1f;
    lay(*wall->beamPart, in);
    // One notice for the whole layer, not one per bar. The console keeps counting over both calls,
    // so the same figure after the second lay means that it reported nothing.
    EXPECT_EQ(console.count(kConsoleNotice), 1);
    in.bottomCount = 3;
    // Three bars come to a pitch of 0.068, which is above 0.03, so this time the layer fits.
    in.minPitch = 0.03f;
    lay(*wall->beamPart, in);
    EXPECT_EQ(console.count(kConsoleNotice), 1);
}

TEST(CouplingBeamTest, StagesLayEveryGroupOnAWindowWall)
{
    for (int type : {0, 1, 2, 3}) {
        auto wall = windowWall(type);
        subwall_beam& beam = *wall->beamPart;
        beam.setting->createExtraBottomRebar = 1;
        // The switch was written straight into the record, without applySetting, so the bars have
        // to be marked by hand before they are generated.
        beam.markBarsDirty();
        generateAll(*wall);
        EXPECT_FALSE(shaped(beam.bottomBars).empty()) << type;
        EXPECT_FALSE(shaped(beam.topAndWaistBars).empty()) << type;
        EXPECT_FALSE(live(beam.stirrups).empty()) << type;
        EXPECT_FALSE(shaped(beam.extraBottomBars).empty()) << type;
        // The extra band lies below the beam, under the window's sill.
        for (const auto& bar : shaped(beam.extraBottomBars))
            EXPECT_LT(beam.getPosition().y + barY(*bar), 0.9f) << type;
        // Every stirrup stands on the beam's path and within its thickness.
        const SingleLine& piece = beam.outline->lines.front();
        // Stirrup offsets and path vertices share the beam's coordinates, so the ends of the
        // path's first line bound the offsets directly; 1e-4 allows for rounding.
        for (const auto& s : live(beam.stirrups)) {
            EXPECT_GE(s->offset.x, piece.vertices.front().x - 1e-4f) << type;
            EXPECT_LE(s->offset.x, piece.vertices.back().x + 1e-4f) << type;
        }
        // Regenerating without a change keeps the same bars.
        const size_t before = live(beam.stirrups).size();
        // Nothing was marked since the last run, so a stage that ran twice and added to its batch
        // would show up as a larger count.
        beam.generateRebars();
        EXPECT_EQ(live(beam.stirrups).size(), before) << type;
    }
}

TEST(CouplingBeamTest, TiesFollowTheSwitchAndTheStirrupTop)
{
    auto wall = windowWall(0);
    subwall_beam& beam = *wall->beamPart;
    beam.markBarsDirty();
    generateAll(*wall);
    // A pull type asks for straight tie bars, none for shrouding wires.
    for (int32_t pull : {1, 0}) {
        // No mark follows the edit: the ties have to follow the setting on the next generateRebars
        // alone. Going from 1 to 0 also shows that ties of the earlier kind do not stay in the
        // batch.
        beam.setting->shroudingPullType = pull;
        beam.generateRebars();
        EXPECT_FALSE(live(beam.tieBars).empty()) << pull;
        for (const auto& tie : live(beam.tieBars))
            EXPECT_EQ(tie->kindFlag, pull ? RebarKind::Plain : RebarKind::ShroudingWire);
    }
    // Switching the ties off has to empty the batch, not just stop new ones from being added.
    beam.setting->createShroudingRebar = 0;
    beam.generateRebars();
    EXPECT_TRUE(live(beam.tieBars).empty());
}

TEST(CouplingBeamTest, PathVolumeAndSettingsEdit)
{
    auto wall = windowWall();
    subwall_beam& beam = *wall->beamPart;
    auto path = std::make_shared<MultiLine>();
    path->addPoint({0.5f, 0, 0});
    path->addPoint({3.5f, 0, 0});
    path->closeCurrentLine(false);
    beam.setOutline(path);
    // The length is set to twice the path's on purpose. The volume goes by the path, 3.0 * 0.5 *
    // 0.2 = 0.3; taken from the size it would be 0.6.
    beam.setSize({6.0f, 0.5f, 0.2f});
    EXPECT_NEAR(beam.getVolume(), 0.3f, 1e-5f);
    // A path moved by less than 0.001 changes nothing and dirties nothing.
    beam.barsDirty = beam.stageDirty2 = 0;
    // The flags are cleared by hand after setOutline and setSize, so a mark found below can only
    // come from the second path.
    beam.dirtyFlags[2] = 0;
    auto near = std::make_shared<MultiLine>();
    near->addPoint({0.5005f, 0, 0});
    near->addPoint({3.5f, 0.0004f, 0});
    near->closeCurrentLine(false);
    beam.setOutline(near);
    EXPECT_EQ(beam.barsDirty, 0);
    EXPECT_EQ(beam.dirtyFlags[2], 0);
    // The first path stays in place as a whole: its start is still 0.5, not the 0.5005 of the near
    // one.
    EXPECT_FLOAT_EQ(beam.outline->lines[0].vertices[0].x, 0.5f);
    // A record equal within 4e-4 is no edit.
    subwall_beamSetting2 same = *beam.setting;
    // A change of 0.0001 in one field lies within the tolerance, so the call returns false and
    // leaves the undo group null.
    same.bottomRebar_Radius += 0.0001f;
    UndoBase* group = nullptr;
    EXPECT_FALSE(beam.applySetting(same, group));
    EXPECT_EQ(group, nullptr);
    // Without a wall nothing is edited.
    auto orphan = makeObject<subwall_beam>();
    subwall_beamSetting2 other = *orphan->setting;
    other.bottomRebar_Count = 4;
    EXPECT_FALSE(orphan->applySetting(other, group));
    // A beam outside a wall has no path laid out and reports a volume of 0.
    EXPECT_EQ(orphan->getVolume(), 0.0f);
}

TEST(CouplingBeamTest, MirrorTurnsBarsAlongTheLength)
{
    auto wall = windowWall(2);
    subwall_beam& beam = *wall->beamPart;
    beam.markBarsDirty();
    beam.generateRebars();
    const float L = beam.size.x;
    const auto bottom = shaped(beam.bottomBars);
    const auto stirrups = live(beam.stirrups);
    ASSERT_FALSE(bottom.empty());
    ASSERT_FALSE(stirrups.empty());
    // The start values are copied before mirroring, because the bars are changed in place and the
    // shared pointers above would show only the new ones.
    const float x0 = bottom[0]->shape.lines[0].vertices[0].x, s0 = stirrups[0]->offset.x;
    beam.mirrorRebars();
    // A point at x goes to L - x. Longitudinal bars are turned in the vertices of their shape,
    // stirrups through their offset, so each kind is checked where its position is kept.
    EXPECT_NEAR(bottom[0]->shape.lines[0].vertices[0].x, L - x0, 1e-5f);
    EXPECT_NEAR(stirrups[0]->offset.x, L - s0, 1e-5f);
}

// Bars crossing the wall bodies' vertical bars leave their line at a slope of 1 in 6.
TEST(CouplingBeamTest, CranksAroundBodyBarsAtOneInSix)
{
    WallSpec spec;
    spec.type = 0;
    spec.holes = {{2.0f, 3.0f, 0.9f, 2.0f}};
    spec.length = 7.0f;
    auto wall = laidOutWall(spec);
    subwall_beam& beam = *wall->beamPart;
    beam.setting->basePointAtHoleForBottomRebarExtendLength = 0;
    beam.updateRenderData();
    beam.markBarsDirty();
    beam.generateRebars();
    // Counts the slopes that were really compared; without it the test would also pass on bars
    // that have no crank at all.
    int sloped = 0;
    for (RebarBatch* g : {beam.bottomBars, beam.topAndWaistBars})
        for (const auto& bar : shaped(g)) {
            const auto& v = baseLine(*bar).vertices;
            const float middle = (v.front().x + v.back().x) / 2;
            for (size_t i = 0; i + 1 < v.size(); ++i) {
                const float dx = std::fabs(v[i + 1].x - v[i].x), dz = std::fabs(v[i + 1].z - v[i].z);
                // Skips straight stretches and steps square to the bar, and keeps the division
                // below from meeting a dx near 0.
                if (dz < 1e-5f || dx < 1e-5f)
                    continue;
                // A crank whose return would pass the bar's middle comes back at the middle.
                const bool atMiddle = std::fabs(v[i].x - middle) < 1e-4f || std::fabs(v[i + 1].x - middle) < 1e-4f;
                // A return forced to the middle has less run than its sideways step needs and is
                // steeper, so the ratio holds only away from it. Elsewhere a step of 0.02 in z
                // takes 0.12 along the bar.
                if (!atMiddle) {
                    EXPECT_NEAR(dz / dx, 1.0f / 6.0f, 1e-3f);
                    ++sloped;
                }
            }
        }
    EXPECT_GT(sloped, 0);
}

// A beam whose path the wall has not laid out yet (as after reading a file) asks for it before it
// lays its bars, instead of emptying them.
TEST(CouplingBeamTest, BarsAskTheWallForAMissingPath)
{
    auto wall = windowWall(0);
    subwall_beam& beam = *wall->beamPart;
    // Dropping the path puts the beam in the state it has before the wall lays it out. The mark is
    // needed too, as the bars must be laid again for the path to be asked for.
    beam.outline.reset();
    beam.markBarsDirty();
    beam.generateRebars();
    ASSERT_TRUE(beam.outline && !beam.outline->lines.empty());
    EXPECT_FALSE(shaped(beam.bottomBars).empty());
    EXPECT_FALSE(live(beam.stirrups).empty());
}

// The extra band below a window lies inside the vertical bars of the link parts it passes.
TEST(CouplingBeamTest, ExtraBandStaysInsideTheLinkBars)
{
    WallSpec spec;
    spec.holes = {{2.0f, 3.0f, 0.9f, 1.8f}};
    auto wall = laidOutWall(spec);
    subwall_beam& beam = *wall->beamPart;
    beam.setting->createExtraBottomRebar = 1;
    beam.markBarsDirty();
    generateAll(*wall);
    // Becomes the smallest distance from the wall's middle plane to the inner surface of a link
    // bar: |z| less the radius, over all link parts. A bar at z = 0.07 with radius 0.005 gives
    // 0.065.
    float inner = 1e9f;
    for (subwall_link_base* link : linkParts(*wall)) {
        // The mark makes updateVerticalBars lay the bars now, whatever generateAll left behind.
        link->stageDirty2 = 1;
        link->updateVerticalBars();
        for (const auto& bar : shaped(link->verticalBars))
            for (const SingleLine& line : bar->shape.lines)
                inner = std::min(inner, std::fabs(line.vertices[0].z + bar->offset.z) - bar->radius);
    }
    // Makes sure that at least one link bar was measured; with the start value still in place the
    // limit below would hold for any band.
    ASSERT_LT(inner, 1e9f);
    const auto band = shaped(beam.extraBottomBars);
    ASSERT_FALSE(band.empty());
    // The band's outer surface is compared with that limit: for 0.065, a band bar of radius 0.004
    // may lie at most 0.061 from the middle plane.
    for (const auto& bar : band)
        EXPECT_LE(std::fabs(bar->offset.z) + bar->radius, inner + 1e-5f);
}
