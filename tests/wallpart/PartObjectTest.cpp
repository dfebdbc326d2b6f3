// The wall-part object: size, segment index, elevation rectangle, dirty flags; weight-reduction
// blocks and their row layout; bar batches and the bar queries; undo of a part's state and of
// its blocks.
#include <gtest/gtest.h>

#include <random>

#include "WallPartFixture.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "model/ObjectRecordText.h"
#include "model/UndoStack.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"
#include "wallpart/WeightReduceLayout.h"
#include "wallpart/subwall_WeightReduce.h"
#include "wallpart/subwall_allMerged.h"
#include "wallpart/subwall_beam.h"
#include "wallpart/subwall_beamSetting2.h"
#include "wallpart/subwall_endpoint.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_flatHoopSetting.h"
#include "wallpart/subwall_link_bottom.h"
#include "wallpart/subwall_outside.h"
#include "wallpart/subwall_warm.h"
#include "wallpart/subwall_windowplate_Side.h"

using namespace zel;
using wallfixture::addPart;
using wallfixture::makeWall;

namespace {

// Saves the object into a fresh writer and returns the raw bytes, so two states can be compared as
// strings. The undo tests compare parts this way, so a field that save() does not write is
// invisible to them.
std::string recordOf(const BaseObject& o)
{
    ArchiveWriter w;
    o.save(w);
    return w.bytes();
}

// A straight bar from a to b in the batch.
void addBar(RebarBatch& batch, const VORN::Vector3& a, const VORN::Vector3& b, float radius, int32_t kind = 1)
{
    std::shared_ptr<RebarData> bar = batch.addRebar(kind);
    MultiLine line;
    line.addPoint(a);
    line.addPoint(b);
    line.closeCurrentLine(false);
    bar->setShape(line);
    bar->setRadius(radius);
}

}  // namespace

// A part starts out with barsDirty at 1, so the test clears the flags by hand before a step;
// otherwise a flag found set would prove nothing about the call just made.
TEST(PartObject, SizeAndDirtyFlags)
{
    auto wall = makeWall();
    auto part = addPart<subwall_flat>(*wall);
    part->barsDirty = 0;
    // The negative width is clamped to 0 instead of being stored or refused, while height and
    // thickness pass through unchanged.
    part->setSize(VORN::Vector3(-1, 2, 0.2f));
    EXPECT_EQ(part->size, VORN::Vector3(0, 2, 0.2f));
    EXPECT_EQ(part->barsDirty, 1);
    // setSize marks the owning wall as well as the part.
    EXPECT_EQ(wall->regenFlags[13], 1);
    part->barsDirty = 0;
    part->dirtyFlags[2] = 0;
    // The width 0 equals the clamped value stored above, not the -1 first asked for. Both flags
    // were cleared, so a setSize that did not compare with the stored size would set them again.
    part->setSize(VORN::Vector3(0, 2, 0.2f));
    EXPECT_EQ(part->barsDirty, 0) << "the same size marks nothing";
    EXPECT_EQ(part->dirtyFlags[2], 0);

    // This part has no wall, so there is no owner to notify. markBarsDirty must still set the
    // part's own two flags and must not depend on finding a wall.
    auto loose = makeObject<subwall_flat>();
    loose->barsDirty = 0;
    loose->markBarsDirty();
    EXPECT_EQ(loose->barsDirty, 1);
    EXPECT_EQ(loose->stageDirty4, 1);

    // The volume is the product of the three sizes: 2 x 3 x 0.2 = 1.2.
    part->setSize(VORN::Vector3(2, 3, 0.2f));
    EXPECT_NEAR(part->getVolume(), 1.2f, 1e-6f);
    part->setPosition(VORN::Vector3(1.2f, 0.3f, 0), false, false);
    part->setSize(VORN::Vector3(2.4f, 2.6f, 0.2f));
    // The rectangle is the position plus the size: left 1.2, right 1.2 + 2.4 = 3.6, bottom 0.3,
    // top 0.3 + 2.6 = 2.9. Heights grow upward, so top is the larger of the two.
    const ElevationRect r = part->getElevationRect();
    EXPECT_FLOAT_EQ(r.left, 1.2f);
    EXPECT_FLOAT_EQ(r.top, 2.9f);
    EXPECT_FLOAT_EQ(r.right, 3.6f);
    EXPECT_FLOAT_EQ(r.bottom, 0.3f);
}

// updateCollisionData fills the body mesh and clears barsDirty and dirtyFlags[0]; dirtyFlags[1]
// belongs to updateCollisionDataEx. The flags are what tells a later call that the work has been
// done.
TEST(PartObject, CollisionUpdatesBuildTheBodyOnceAndSkipRemovedParts)
{
    auto wall = makeWall();
    auto part = addPart<subwall_flat>(*wall);
    part->setSize(VORN::Vector3(1, 2, 0.2f));
    part->setDetailFlag(0);
    part->updateCollisionData();
    EXPECT_EQ(part->barsDirty, 0);
    EXPECT_EQ(part->dirtyFlags[0], 0);
    EXPECT_GT(part->bodyMesh->positions->size(), 0u);
    EXPECT_NEAR(part->bodyMesh->bounds.getSize().x, 1.0f, 1e-6f);
    part->updateCollisionDataEx();
    EXPECT_EQ(part->dirtyFlags[1], 0);
    // The removed part keeps the barsDirty value 1 it was created with, which shows that the
    // update left it alone.
    auto removed = addPart<subwall_flat>(*wall);
    removed->stateFlags |= BaseObject::kRemoved;
    removed->updateCollisionData();
    EXPECT_EQ(removed->barsDirty, 1);
}

// Body and edge parts get their place in the wall, counted from 0, while the other kinds give
// fixed negative codes. Code that uses the result as an index into the wall's segments has to rule
// out negative values first.
TEST(PartObject, SegmentIndexByKindAndWall)
{
    auto wall = makeWall();
    auto flatA = addPart<subwall_flat>(*wall);
    auto flatB = addPart<subwall_flat>(*wall);
    EXPECT_EQ(flatA->segmentIndex(), 0);
    EXPECT_EQ(flatB->segmentIndex(), 1);
    EXPECT_EQ(addPart<subwall_beam>(*wall, true)->segmentIndex(), -1);
    EXPECT_EQ(addPart<subwall_outside>(*wall, true)->segmentIndex(), -2);
    EXPECT_EQ(addPart<subwall_warm>(*wall, true)->segmentIndex(), -3);
    EXPECT_EQ(addPart<subwall_allMerged>(*wall, true)->segmentIndex(), -5);
    // The side plate shares -5 with the merged part, so the code alone does not tell these two
    // kinds apart.
    EXPECT_EQ(addPart<subwall_windowplate_Side>(*wall, true)->segmentIndex(), -5);
    // The kind is decided before the wall is looked up: a body part without a wall gives -4, but a
    // beam without a wall still gives -1.
    auto orphan = makeObject<subwall_flat>();
    EXPECT_EQ(orphan->segmentIndex(), -4);
    EXPECT_EQ(makeObject<subwall_beam>()->segmentIndex(), -1);
}

// With the detail flag at 0 the part must still leave regenerate() with barsDirty cleared, or it
// would stay marked for work that the call has already dealt with.
TEST(PartObject, RegenerateWithoutDetailClearsTheBarFlag)
{
    auto wall = makeWall();
    auto part = addPart<subwall_flat>(*wall);
    part->setDetailFlag(0);
    part->barsDirty = 1;
    part->regenerate();
    EXPECT_EQ(part->barsDirty, 0);
}

// The parts stand in a row: left spans 0 to 1, the edge member 1 to 1.4, right 1.4 to 2.4, in
// segments 0, 1 and 2. neighbourFlatWalls goes by segment order and overlappingSubWallsOfKind by
// the spans, so the two can disagree about what is next to a part.
TEST(PartObject, NeighbourQueries)
{
    auto wall = makeWall();
    auto left = addPart<subwall_flat>(*wall);
    auto edge = addPart<subwall_endpoint>(*wall);
    auto right = addPart<subwall_flat>(*wall);
    left->setSize(VORN::Vector3(1, 2, 0.2f));
    edge->setPosition(VORN::Vector3(1, 0, 0), false, false);
    edge->setSize(VORN::Vector3(0.4f, 2, 0.2f));
    right->setPosition(VORN::Vector3(1.4f, 0, 0), false, false);
    right->setSize(VORN::Vector3(1, 2, 0.2f));
    // The pair is previous, then next. The body on the right would qualify too, yet second stays
    // null once first is found, so a null second does not mean that nothing stands there.
    const auto [prev, next] = edge->neighbourFlatWalls();
    EXPECT_EQ(prev, left.get());
    EXPECT_EQ(next, nullptr) << "the previous body is taken without looking at the next";
    // The segment's list takes a raw pointer, so this adds no ownership. The pop_back further down
    // has to undo it before the later checks, which expect one part in a segment again.
    wall->segments[0]->parts.push_back(edge.get());  // a segment of two parts does not count
    const auto [prev2, next2] = edge->neighbourFlatWalls();
    EXPECT_EQ(prev2, nullptr);
    EXPECT_EQ(next2, nullptr) << "the edge member now sits in segment 0";
    wall->segments[0]->parts.pop_back();
    EXPECT_EQ(left->neighbourFlatWalls().second, nullptr) << "segment 1 holds an edge member";
    EXPECT_EQ(right->neighbourFlatWalls().first, nullptr);
    // Touching within 0.001 is no overlap; a part under the edge member's span overlaps it.
    EXPECT_TRUE(edge->overlappingSubWallsOfKind(subwall_base::kFlat).empty());
    // The new part spans 1.2 to 1.7 and so shares 1.2 to 1.4 with the edge member. The left and
    // right bodies meet it just at 1.0 and 1.4 and stay out of the result, which leaves one entry.
    auto under = addPart<subwall_flat>(*wall);
    under->setPosition(VORN::Vector3(1.2f, 0, 0), false, false);
    under->setSize(VORN::Vector3(0.5f, 1, 0.2f));
    const auto overlapping = edge->overlappingSubWallsOfKind(subwall_base::kFlat);
    ASSERT_EQ(overlapping.size(), 1u);
    EXPECT_EQ(overlapping[0], under.get());
}

// prepareBars keeps the bars that already have the wanted kind, drops the others and adds what is
// missing. Here five plain and two bent bars become three bent ones: the two old ones in their old
// order, then one new bar.
TEST(PartObject, PrepareBarsReusesBarsOfTheKind)
{
    auto wall = makeWall();
    auto part = addPart<subwall_flat>(*wall);
    // A reference to the part's own pointer, so the batch made through slot is stored in part->ve.
    // With a plain copy the second call would not find the first batch.
    RebarBatch*& slot = part->ve;
    RebarBatch* batch = part->ensureRebarBatch(slot, 1, false);
    EXPECT_EQ(part->ensureRebarBatch(slot, 3, false), batch) << "never a second batch";
    for (int i = 0; i < 5; ++i)
        batch->addRebar(RebarKind::Plain);
    std::vector<std::shared_ptr<RebarData>> bent;
    for (int i = 0; i < 2; ++i)
        bent.push_back(batch->addRebar(RebarKind::Bend));
    part->prepareBars(slot, 2, 3, RebarKind::Bend);
    const auto live = batch->copyRebarList(true);
    ASSERT_EQ(live.size(), 3u);
    for (const auto& bar : live)
        EXPECT_EQ(bar->kindFlag, RebarKind::Bend);
    EXPECT_EQ(live[0], bent[0]);
    EXPECT_EQ(live[1], bent[1]);
    // A count of 0 empties the batch but does not delete it: the same batch pointer is still used
    // on the next line.
    part->prepareBars(slot, 2, 0, RebarKind::Bend);
    EXPECT_TRUE(batch->copyRebarList(true).empty());
}

// Asking twice for the same count must return the same bars in the same order, so what was set up
// on a bar is not lost by preparing again. A count of 0 must also leave no bars behind in the veb
// batch.
TEST(PartObject, PrepareBentBars)
{
    auto wall = makeWall();
    auto part = addPart<subwall_flat>(*wall);
    const auto four = prepareBentBars(*part, part->veb, 4);
    ASSERT_EQ(four.size(), 4u);
    const auto again = prepareBentBars(*part, part->veb, 4);
    EXPECT_EQ(again, four) << "the same bar objects";
    EXPECT_TRUE(prepareBentBars(*part, part->veb, 0).empty());
    EXPECT_TRUE(part->veb->copyRebarList(true).empty());
}

TEST(PartObject, BarZoneAndBarLines)
{
    auto wall = makeWall();
    auto part = addPart<subwall_flat>(*wall);
    part->setSize(VORN::Vector3(2, 2.6f, 0.2f));
    // Without bars the zone is inside out: it starts at half the thickness, 0.2 / 2 = 0.1, and
    // ends at -0.1. First being greater than second is how a caller can tell that there is no bar.
    EXPECT_EQ(part->getBarZone(0), std::make_pair(0.1f, -0.1f));
    RebarBatch* batch = part->ensureRebarBatch(part->ve, 1, false);
    addBar(*batch, VORN::Vector3(0.5f, 0, 0.05f), VORN::Vector3(0.5f, 2.5f, 0.05f), 0.006f);
    // The zone is the depth of the bar's axis less and plus its radius: 0.05 - 0.006 = 0.044 and
    // 0.05 + 0.006 = 0.056.
    const auto zone = part->getBarZone(0);
    EXPECT_NEAR(zone.first, 0.044f, 1e-6f);
    EXPECT_NEAR(zone.second, 0.056f, 1e-6f);

    // A tie across the thickness gives two records at its two depths that merge into one.
    RebarBatch* ties = part->ensureRebarBatch(part->sh, 5, false);
    // Both ends share x 0.2 and y 1, so seen from the front this tie is a point and its length
    // lies in the depth alone. It is listed with the upright lines, which is why h stays empty
    // below.
    addBar(*ties, VORN::Vector3(0.2f, 1, -0.07f), VORN::Vector3(0.2f, 1, 0.07f), 0.003f);
    std::vector<ProssableShroudingArea> h, v;
    part->collectBarLines(h, v);
    EXPECT_TRUE(h.empty());
    ASSERT_EQ(v.size(), 2u);
    // The two records are the upright bar at x 0.5 and the merged tie at x 0.2. The tie is picked
    // by its x, so the test does not depend on the order in which the batches are collected.
    const auto& tie = v[0].x0 < 0.3f ? v[0] : v[1];
    EXPECT_FLOAT_EQ(tie.z0, -0.07f);
    EXPECT_FLOAT_EQ(tie.z1, 0.07f);
}

// The merge sorts by a grid key: values closer than 0.001 that chain into long runs (where a
// tolerant comparison is no ordering at all) sort and merge without fault.
TEST(PartObject, BarLineMergeOrdersChainsOfNearValues)
{
    std::vector<ProssableShroudingArea> lines;
    // The fixed seed gives the same lines on each run, so a failure can be repeated.
    std::mt19937 rng(4);
    std::uniform_real_distribution<float> jitter(0.0f, 0.0009f);
    for (int i = 0; i < 5000; ++i) {
        ProssableShroudingArea a;
        // Steps of 0.0004 with up to 0.0009 of jitter spread the heights from 0 to about 0.0205.
        // Neighbours lie closer than 0.001 although the two ends are far apart, so "nearly equal"
        // is not transitive here and cannot serve as a sort order.
        a.y0 = a.y1 = float(i % 50) * 0.0004f + jitter(rng);
        a.x0 = float(i % 7);
        a.x1 = a.x0 + 1.5f;
        a.z0 = a.z1 = float(i % 3) * 0.01f;
        lines.push_back(a);
    }
    mergeBarLines(lines, true);
    for (size_t i = 1; i < lines.size(); ++i) {
        // Rebuilds the grid key from the height in thousandths, rounded: 0.0124 and 0.0118 both
        // give 12. It has to match the key used by the merge, or the order check would fail at
        // cell borders.
        const long long ka = std::llround(double(lines[i - 1].y0) * 1000.0), kb = std::llround(double(lines[i].y0) * 1000.0);
        EXPECT_LE(ka, kb);
        if (ka == kb) {
            EXPECT_GT(lines[i].x0, lines[i - 1].x1) << "overlapping runs on one grid line are merged";
        }
    }
    // Runs on one line: the kept record takes the depth range, its extent stays.
    std::vector<ProssableShroudingArea> run(2);
    // Heights 1 and 1.0004 both round to 1000 thousandths, and the second run starts at 1, inside
    // 0 to 2. The two merge although their depths, 0.01 and -0.02, differ.
    run[0] = {0, 1, 2, 1, 0.01f, 0.01f, 0.004f, {}};
    run[1] = {1, 1.0004f, 5, 1.0004f, -0.02f, -0.02f, 0.004f, {}};
    mergeBarLines(run, true);
    ASSERT_EQ(run.size(), 1u);
    EXPECT_FLOAT_EQ(run[0].x1, 2.0f);
    EXPECT_FLOAT_EQ(run[0].z0, -0.02f);
    EXPECT_FLOAT_EQ(run[0].z1, 0.01f);
}

TEST(WeightReduceBlock, GradesOutlinesAndRecord)
{
    const std::pair<int, const char*> labels[] = {{0, "自定义"}, {1, "B5"}, {2, "B30"}, {3, "B45"}, {4, "B50"}};
    for (auto [grade, label] : labels) {
        subwall_WeightReduce b;
        b.grade = grade;
        EXPECT_EQ(b.gradeLabel(), label);
    }
    subwall_WeightReduce b5;
    b5.grade = 1;
    auto outline = b5.sectionOutline(true);
    ASSERT_EQ(outline->lines.size(), 1u);
    EXPECT_EQ(outline->lines[0].vertices.size(), 4u);
    subwall_WeightReduce b30;
    b30.grade = 2;
    // This grade has two contours, the first with eight corners and the second starting at (0.1,
    // 0.265), so code that reads the outline has to go through lines and not take the first alone.
    outline = b30.sectionOutline(true);
    ASSERT_EQ(outline->lines.size(), 2u);
    EXPECT_EQ(outline->lines[0].vertices.size(), 8u);
    EXPECT_FLOAT_EQ(outline->lines[1].vertices[0].x, 0.1f);
    EXPECT_FLOAT_EQ(outline->lines[1].vertices[0].y, 0.265f);
    subwall_WeightReduce custom;
    custom.grade = 0;
    custom.customSize = VORN::Vector3(0.08f, 0.6f, 0.2f);
    EXPECT_EQ(custom.sectionOutline(true)->lines.size(), 1u);
    auto mesh = custom.buildMesh(custom.customSize);
    ASSERT_TRUE(mesh);
    mesh->computeBounds();
    EXPECT_NEAR(mesh->bounds.getSize().z, 0.2f, 1e-5f);
    // A negative width gives a null mesh, so callers have to check the result before they use it.
    EXPECT_FALSE(custom.buildMesh(VORN::Vector3(-0.1f, 0.5f, 0.2f)));

    // Records: a standard grade writes no text; a custom one its label and its size after it.
    subwall_WeightReduce b45;
    b45.grade = 3;
    const std::string r45 = recordOf(b45);
    // The grade is the last thing a standard block writes, so the record ends in the byte 3. A
    // custom block goes on with more fields after it, and the reader decides by the grade whether
    // to expect them.
    EXPECT_EQ(r45.back(), char(3));
    const std::string rc = recordOf(custom);
    auto back = makeObject<subwall_WeightReduce>();
    Loader l(rc);
    EXPECT_TRUE(back->load(l, 516));
    EXPECT_EQ(back->customSize, custom.customSize);
    // A custom record that ends before its label raises.
    ArchiveWriter cut;
    // The qualified call writes just the object part of the record. Adding grade 0 then gives a
    // record that promises a label and a size but stops short of both.
    custom.BaseObject::save(cut);
    cut.writeInt(0);
    auto c2 = makeObject<subwall_WeightReduce>();
    Loader lc(cut.bytes());
    EXPECT_THROW(c2->load(lc, 516), LoaderError);
}

// Two blocks of the same grade must end up with the same mesh object, not equal copies. Changing
// the mesh through one block would therefore show in the other.
TEST(WeightReduceBlock, StandardBlocksShareOneMeshPerSlot)
{
    auto a = makeObject<subwall_WeightReduce>(), b = makeObject<subwall_WeightReduce>();
    a->updateRenderData();
    b->updateRenderData();
    ASSERT_TRUE(a->mesh);
    EXPECT_EQ(a->mesh, b->mesh);
    a->updateLevelOfDetail(0, 1000.0f, false);
    EXPECT_NE(a->detailLevel, 24);
    EXPECT_EQ(a->dirtyFlags[2], 1);
    // Grade 1 does not react to the change of detail level: the same call that marked the block of
    // the default grade leaves this one's flag at 0.
    auto b5 = makeObject<subwall_WeightReduce>();
    b5->grade = 1;
    b5->dirtyFlags[2] = 0;
    b5->updateLevelOfDetail(0, 1000.0f, false);
    EXPECT_EQ(b5->dirtyFlags[2], 0);
}

// The examples of the row layout (g 0.05, s 0.1, b 0.2, H 2.8), as one table.
TEST(WeightReduceLayout, Examples)
{
    // x centres the row: for L 2.0, three lengths of 0.5 and two gaps of 0.05 make 1.6, and (2.0 -
    // 1.6) / 2 = 0.2. y is 1.135 for H 2.8, which leaves 0.53 between equal margins; for H 0.6
    // centring would give 0.035, so the bottom space 0.2 wins.
    struct Case {
        float L, H;
        int n;
        float length, x, y;
    } cases[] = {{3.0f, 2.8f, 5, 0.45f, 0.275f, 1.135f}, {2.0f, 2.8f, 3, 0.5f, 0.2f, 1.135f},
                 {1.2f, 2.8f, 1, 0.5f, 0.35f, 1.135f},   {0.6f, 2.8f, 1, 0.3f, 0.15f, 1.135f},
                 {0.34f, 2.8f, 0, 0.0f, 0.0f, 1.135f},   {2.0f, 0.6f, 3, 0.5f, 0.2f, 0.2f}};
    for (const Case& c : cases) {
        const WeightReduceRow row = layoutWeightReduceRow(c.L, c.H, 0.1f, 0.2f, 0.05f);
        EXPECT_FALSE(row.refused);
        ASSERT_EQ(int(row.lengths.size()), c.n) << c.L;
        for (float l : row.lengths)
            EXPECT_FLOAT_EQ(l, c.length) << c.L;
        // A row without blocks has no meaningful start, so x is left unchecked for L 0.34. Such a
        // row is not refused, though: being too narrow is a valid result, unlike damaged input.
        if (c.n > 0) {
            EXPECT_NEAR(row.x, c.x, 1e-5f) << c.L;
        }
        EXPECT_NEAR(row.y, c.y, 1e-5f) << c.L;
    }
}

// Gaps, spaces or lengths from a file that would never end the filling or ask for an
// unbounded row lay out nothing.
TEST(WeightReduceLayout, DamagedValuesLayOutNothing)
{
    // The columns are length, side space and gap. With a gap of -1.0 a block of 0.5 would move the
    // filling backwards, and a length of 1e9 at 0.55 for a block and its gap would ask for some
    // 1.8 billion blocks.
    const float bad[][3] = {{3.0f, 0.1f, -0.05f}, {3.0f, 0.1f, -1.0f}, {3.0f, 0.1f, NAN}, {1e9f, 0.1f, 0.05f},
                            {INFINITY, 0.1f, 0.05f}, {3.0f, NAN, 0.05f}};
    for (const auto& v : bad) {
        const WeightReduceRow row = layoutWeightReduceRow(v[0], 2.8f, v[1], 0.2f, v[2]);
        EXPECT_TRUE(row.refused) << v[0] << " " << v[2];
        EXPECT_TRUE(row.lengths.empty());
    }
    auto wall = makeWall();
    wall->mainSetting->weightReduceDisEachpiece = -0.05f;
    auto part = addPart<subwall_flat>(*wall);
    // The block is added before the size is set, because setSize lays out the blocks again. As the
    // layout is refused, the old block must stay; treating a refusal as an empty row would delete
    // it.
    auto kept = makeObject<subwall_WeightReduce>();
    part->addChild(kept);
    part->setSize(VORN::Vector3(3, 2.8f, 0.2f));
    ASSERT_EQ(part->weightReduceBlocks().size(), 1u);
    EXPECT_FLOAT_EQ(wall->mainSetting->weightReduceDisEachpiece, -0.05f) << "stored values stay as read";
}

TEST(WeightReduceLayout, PartReusesItsBlocks)
{
    auto wall = makeWall();
    wall->mainSetting->weightReduceDisEachpiece = 0.05f;
    wall->mainSetting->weightReduceBottomSpace = 0.2f;
    auto part = addPart<subwall_flat>(*wall);
    part->setSize(VORN::Vector3(1.2f, 2.8f, 0.2f));
    std::vector<std::shared_ptr<subwall_WeightReduce>> had;
    for (int i = 0; i < 2; ++i) {
        had.push_back(makeObject<subwall_WeightReduce>());
        part->addChild(had.back());
    }
    // Null means that no undo is recorded. The row for a width of 1.2 needs one block; the part
    // has two, and the last one is kept and moved to (1.2 - 0.5) / 2 = 0.35.
    part->layoutWeightReduceBlocks(nullptr);
    auto blocks = part->weightReduceBlocks();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0], had[1]);
    EXPECT_NEAR(blocks[0]->getPosition().x, 0.35f, 1e-5f);
    part->setSize(VORN::Vector3(2.0f, 2.8f, 0.2f));
    EXPECT_EQ(part->weightReduceBlocks().size(), 3u) << "laid out again with the size";
    // At 0.3 the part is too narrow for a block, so the row is empty and the existing blocks go.
    // Compare the refused layout above, which keeps them.
    part->setSize(VORN::Vector3(0.3f, 2.8f, 0.2f));
    EXPECT_TRUE(part->weightReduceBlocks().empty());
}

// The part's blocks as first read: the owner chain walked part by part, then a copy of the child
// list filtered.
std::vector<std::shared_ptr<subwall_WeightReduce>> blocksAsFirstRead(const subwall_base& part)
{
    std::vector<std::shared_ptr<subwall_WeightReduce>> out;
    // Climbs from the part through its owners; one removed object on the way gives an empty list.
    // The locked owner is released after a step, so the chain relies on the caller holding the
    // wall.
    for (const BaseObject* o = &part; o;) {
        if (o->isRemoved())
            return out;
        std::shared_ptr<BaseObject> up = o->owner.lock();
        o = up.get();
    }
    for (const auto& child : part.getChildren())
        if (child && child->getTypeFlag() == subwall_WeightReduce::kTypeFlag && !(child->stateFlags & BaseObject::kRemoved))
            out.push_back(std::static_pointer_cast<subwall_WeightReduce>(child));
    return out;
}

// Seeded walls of parts holding blocks (some flagged removed) among their bar groups, with parts
// and walls flagged removed now and then: the part lists the blocks the first reading listed, in
// the same order, and the states made of them agree.
TEST(WeightReduceLayout, BlocksMatchTheFirstReadingOnRandomParts)
{
    // The fixed seed makes a failing round repeatable; the round number in the messages tells
    // which one it was.
    std::mt19937 random(20270103);
    for (int round = 0; round < 60; ++round) {
        auto wall = makeWall();
        std::vector<std::shared_ptr<subwall_base>> parts;
        for (int p = 0, n = 1 + int(random() % 4); p < n; ++p) {
            std::shared_ptr<subwall_base> part;
            if (random() % 2)
                part = addPart<subwall_flat>(*wall);
            else
                part = addPart<subwall_endpoint>(*wall);
            for (int c = 0, m = int(random() % 7); c < m; ++c) {
                std::shared_ptr<BaseObject> child;
                if (random() % 3)
                    child = makeObject<subwall_WeightReduce>();
                else
                    child = makeObject<RebarBatch>();
                part->addChild(child);
                // Distinct positions along x make the states distinguishable, so a wrong order
                // shows up in the comparison below and not just a wrong count.
                child->setPositionPlain(VORN::Vector3(0.1f * float(c), 0.2f, 0));
                if (random() % 4 == 0)
                    child->stateFlags |= BaseObject::kRemoved;
            }
            if (random() % 6 == 0)
                part->stateFlags |= BaseObject::kRemoved;
            parts.push_back(part);
        }
        // A removed wall hides the blocks of its parts too, even where neither part nor block has
        // the flag.
        if (random() % 8 == 0)
            wall->stateFlags |= BaseObject::kRemoved;
        for (const auto& part : parts) {
            const auto expected = blocksAsFirstRead(*part);
            EXPECT_EQ(part->weightReduceBlocks(), expected) << "round " << round;
            const std::vector<WeightReduceBlockState> states = part->weightReduceBlockStates();
            // Has to stop the test on a mismatch, because the loop below uses the same index for
            // both lists.
            ASSERT_EQ(states.size(), expected.size()) << "round " << round;
            for (size_t i = 0; i < states.size(); ++i)
                EXPECT_EQ(states[i].position, expected[i]->getPosition()) << "round " << round;
        }
    }
}

// Undo: a change recorded with recordStateUndo, undone, gives the record from before; redone,
// the record from after. For every kind.
TEST(PartUndo, StateUndoGivesTheRecordsBeforeAndAfter)
{
    // The stack is not passed to recordStateUndo, yet undo() below takes back what that call
    // recorded, so it has to exist before the first recording.
    UndoStack stack;
    // A cavity wall: its generated bars carry no anchor devices, whose records hold the run-time
    // number of the device and so differ from one load to the next.
    auto wall = makeWall(1);
    // The changes write the fields directly, without setSize and its marks. Two of them reach into
    // a separate settings object, which shows that the undo covers the settings as well as the
    // part's own fields.
    std::vector<std::pair<std::shared_ptr<subwall_base>, std::function<void(subwall_base&)>>> cases{
        {addPart<subwall_flat>(*wall),
         [](subwall_base& p) { static_cast<subwall_flat&>(p).hoopSetting->hoopSpaceBottom12 = 0.12f; }},
        {addPart<subwall_endpoint>(*wall), [](subwall_base& p) { p.size.x = 0.6f; }},
        {addPart<subwall_beam>(*wall, true),
         [](subwall_base& p) { static_cast<subwall_beam&>(p).setting->hoopingRebar_Spacing = 0.15f; }},
        {addPart<subwall_link_bottom>(*wall), [](subwall_base& p) { p.size.y = 0.8f; }},
        {addPart<subwall_outside>(*wall, true), [](subwall_base& p) { p.size.z = 0.07f; }},
        {addPart<subwall_warm>(*wall, true), [](subwall_base& p) { p.size.z = 0.09f; }},
        {addPart<subwall_windowplate_Side>(*wall, true), [](subwall_base& p) { p.size.x = 0.3f; }}};
    for (auto& [part, change] : cases) {
        part->setSize(VORN::Vector3(1, 2, 0.2f));
        part->regenerate();  // state texts are taken of regenerated parts
        const std::string before = recordOf(*part);
        UndoBase* group = nullptr;
        // Has to come before the change, since it captures the state to go back to. It also
        // creates the group, which is passed in as null.
        part->recordStateUndo(group);
        ASSERT_NE(group, nullptr);
        change(*part);
        const std::string after = recordOf(*part);
        // Guards the test itself: if the changed field were not part of the record, undo and redo
        // would appear to work without doing anything.
        ASSERT_NE(before, after);
        stack.undo();
        EXPECT_EQ(recordOf(*part), before) << part->kind;
        stack.redo();
        EXPECT_EQ(recordOf(*part), after) << part->kind;
    }
}

TEST(PartUndo, BlockUndoRestoresTheRow)
{
    UndoStack stack;
    auto wall = makeWall();
    wall->mainSetting->weightReduceDisEachpiece = 0.05f;
    auto part = addPart<subwall_flat>(*wall);
    part->setSize(VORN::Vector3(1.2f, 2.8f, 0.2f));
    part->layoutWeightReduceBlocks(nullptr);
    ASSERT_EQ(part->weightReduceBlocks().size(), 1u);
    const auto before = part->weightReduceBlockStates();
    // Writes the width directly because setSize would lay out the blocks itself, without the undo
    // group that the next call is given.
    part->size.x = 2.0f;
    UndoBase* group = nullptr;
    part->layoutWeightReduceBlocks(&group);
    ASSERT_EQ(part->weightReduceBlocks().size(), 3u);
    const auto after = part->weightReduceBlockStates();
    stack.undo();
    EXPECT_EQ(part->weightReduceBlockStates(), before);
    stack.redo();
    EXPECT_EQ(part->weightReduceBlockStates(), after);
    // A group of its own makes the clearing a separate step, so the single undo below brings back
    // the three blocks and does not also take back the layout before it.
    UndoBase* clearGroup = nullptr;
    part->clearWeightReduceBlocks(clearGroup);
    EXPECT_TRUE(part->weightReduceBlocks().empty());
    stack.undo();
    EXPECT_EQ(part->weightReduceBlockStates(), after);
}

TEST(PartUndo, StateTextStartsWithTheFlagAndBarsSurviveRegeneration)
{
    auto wall = makeWall();
    auto part = addPart<subwall_flat>(*wall);
    EXPECT_EQ(part->stateText().front(), '\0');
    RebarBatch* batch = part->prepareBars(part->ve, 1, 4, RebarKind::Plain);
    const auto bars = batch->copyRebarList(true);
    // Marking the part dirty makes regenerate() do real work. Asking for the same count and kind
    // afterwards must still find the four bars from before, as the same objects.
    part->markBarsDirty();
    part->regenerate();
    part->prepareBars(part->ve, 1, 4, RebarKind::Plain);
    EXPECT_EQ(batch->copyRebarList(true), bars) << "the bar objects are kept";
}
