/*
 * Builds small plate batches in memory, runs their update, load and flag calls, and compares the
 * public results with values worked out from the plates themselves. Expected array sizes come from
 * the profile of each live plate, so the display test follows the profile data instead of fixed
 * totals. The reload tests write one batch to bytes and read them into another that already holds
 * plates, where the old ones stay in the list but are marked removed. The remaining tests follow
 * values from the batch to its child bar group.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/MultiLine.h"
#include "rebar/AnchorPlate.h"
#include "rebar/AnchorPlateBatch.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"

using namespace zel;
using VORN::Quaternion;
using VORN::Vector3;

namespace {

// Lines without vertices are left out of the line total, since they add no entries to the display
// arrays.
struct ProfileCount {
    size_t vertices = 0, lines = 0;
};

// A plate without a shape record counts as zero vertices and zero lines.
ProfileCount countOf(AnchorPlate& plate)
{
    ProfileCount c;
    const MultiLine* profile = plate.getShapeRecord();
    if (!profile) return c;
    for (const SingleLine& line : profile->lines) {
        c.vertices += line.vertices.size();
        c.lines += line.vertices.empty() ? 0 : 1;
    }
    return c;
}

// The catalogue index is derived from the radius and type, so the call must be given the same two
// values that are stored on the plate.
std::shared_ptr<AnchorPlate> plateAt(AnchorPlateBatch& group, int32_t type, float barRadius, const Vector3& at)
{
    auto plate = group.addAnchorPlate();
    plate->type = type;
    plate->barRadius = barRadius;
    plate->catalogueIndex = AnchorPlate::catalogueIndexFor(barRadius, type);
    plate->position = at;
    return plate;
}

// Compares the whole flag for equality, so a bar whose flag holds further bits is not counted.
size_t liveBarsOfKind(RebarBatch& group, int32_t kind)
{
    size_t n = 0;
    for (const auto& bar : group.copyRebarList(true)) n += bar->kindFlag == kind ? 1 : 0;
    return n;
}

}  // namespace

TEST(AnchorPlateBatchTest, DisplayArraysFollowTheProfilesOfTheLivePlates)
{
    auto group = makeAnchorPlateBatch();
    auto a = plateAt(*group, 0, 0.008f, Vector3(1, 2, 3));
    // The removed plate stands between the two live ones, so b's indices come out wrong if it
    // still takes up space in the arrays.
    auto gone = plateAt(*group, 4, 0.008f, Vector3(9, 9, 9));
    auto b = plateAt(*group, 4, 0.008f, Vector3(-1, 0, 0));
    b->orientation = Quaternion(std::sqrt(0.5f), 0, 0, std::sqrt(0.5f));  // a quarter turn about z
    b->clashEntries.push_back(ClashEntry{});
    gone->removed = true;
    const ProfileCount ca = countOf(*a), cb = countOf(*b);
    ASSERT_GT(ca.vertices, 1u);
    ASSERT_GT(cb.vertices, 1u);

    group->markRenderDataDirty();
    group->updateCollisionData();
    const BarDisplayArrays& d = group->display;
    const size_t n = ca.vertices + cb.vertices, k = ca.lines + cb.lines;
    EXPECT_EQ(d.positions->size(), n);
    EXPECT_EQ(d.frames->size(), n);
    EXPECT_EQ(d.runs->size(), n);
    // A line of 5 vertices gives 10 segment indices, 8 pick indices, which leave out the closing
    // pair, and 2 end indices.
    EXPECT_EQ(d.segmentIndices->size(), 2 * n);
    EXPECT_EQ(d.pickIndices->size(), 2 * n - 2 * k);
    EXPECT_EQ(d.endIndices->size(), 2 * k);

    // One run per vertex: its radius is the vertex's value; clashing plates take 4096.
    size_t r = 0;
    // The order a, b must match the order in which the plates were added, because r runs on across
    // both.
    for (auto* plate : {a.get(), b.get()})
        for (const SingleLine& line : plate->getShapeRecord()->lines)
            for (const auto& v : line.vertices) {
                SCOPED_TRACE(r);
                EXPECT_EQ((*d.runs)[r], (BarRunRecord{v.arcValue, plate == b.get() ? 4096 : 256, 1}));
                // The rotation comes first and the position is added afterwards; the other order
                // would turn the position too.
                const Vector3 expected = plate->orientation * v.position() + plate->position;
                EXPECT_LT(((*d.positions)[r] - expected).length(), 1e-6f);
                ++r;
            }
    // Profile lines end with (last, last) among the segments; their ends are listed.
    const auto& seg = *d.segmentIndices;
    const auto& ends = *d.endIndices;
    EXPECT_EQ(ends[0], 0);
    // Indices count through the whole vertex array, so b's last vertex is n - 1 and not
    // cb.vertices - 1.
    EXPECT_EQ(seg[2 * ca.vertices - 2], int32_t(ca.vertices) - 1);
    EXPECT_EQ(seg[2 * ca.vertices - 1], int32_t(ca.vertices) - 1);
    EXPECT_EQ(ends.back(), int32_t(n) - 1);

    // Each plate's segments start where the index map says.
    ASSERT_EQ(group->plateLineIndex.size(), 2u);
    EXPECT_EQ(group->plateLineIndex.begin()->second.lock(), a);
    // The key counts entries of the pick array, not of the segment array: if a has one line of 5
    // vertices, b starts at 8, not 10.
    EXPECT_EQ(group->plateLineIndex.rbegin()->first, int32_t(2 * (ca.vertices - ca.lines)));
    EXPECT_EQ(group->plateLineIndex.rbegin()->second.lock(), b);

    EXPECT_GE(group->maxBarRadius, std::max(a->getOuterRadius(), b->getOuterRadius()));
    EXPECT_GE(group->maxBarRadius, 0.005f);
    EXPECT_FALSE(group->displayBounds.isNull());
    for (const Vector3& p : *d.positions) EXPECT_TRUE(group->displayBounds.contains(p));

    // Clean group: nothing is rebuilt, the arrays stay the same objects.
    const auto before = d.positions;
    group->updateCollisionData();
    // Compares the pointers, not the contents, so an array replaced by an equal one fails here.
    EXPECT_EQ(group->display.positions, before);
}

TEST(AnchorPlateBatchTest, AGroupWithoutLivePlatesHasEmptyArrays)
{
    auto group = makeAnchorPlateBatch();
    plateAt(*group, 0, 0.008f, Vector3::ZERO)->removed = true;
    group->markRenderDataDirty();
    group->updateRenderData();
    EXPECT_TRUE(group->display.empty());
    EXPECT_TRUE(group->plateLineIndex.empty());
    EXPECT_TRUE(group->displayBounds.isNull());
}

TEST(AnchorPlateBatchTest, LayerIndexIsClampedAndReachesTheNewChildGroup)
{
    // The stored range is 0 to 29: 35 comes down to 29, -3 goes up to 0 and 12 stays.
    for (const auto& [given, stored] : {std::pair{35, 29}, {-3, 0}, {12, 12}}) {
        auto group = makeAnchorPlateBatch();
        group->setLayerIndex(given);
        EXPECT_EQ(group->layerIndex, stored);
        ASSERT_NE(group->rebarBatch, nullptr);
        EXPECT_EQ(group->rebarBatch->layerIndex, stored);
    }
}

TEST(AnchorPlateBatchTest, ReloadKeepsOldPlatesRemovedBeforeTheNewOnes)
{
    auto source = makeAnchorPlateBatch();
    for (int i = 0; i < 3; ++i) plateAt(*source, 4, 0.008f, Vector3(float(i), 0, 0));
    ArchiveWriter w;
    source->save(w);

    auto group = makeAnchorPlateBatch();
    auto old1 = plateAt(*group, 4, 0.008f, Vector3::ZERO);
    auto old2 = plateAt(*group, 4, 0.008f, Vector3::ZERO);
    Loader l(w.bytes());
    EXPECT_TRUE(group->load(l, 516));
    // Two old plates plus three loaded ones; the old objects keep the front places.
    ASSERT_EQ(group->plates.size(), 5u);
    EXPECT_EQ(group->plates[0], old1);
    EXPECT_EQ(group->plates[1], old2);
    EXPECT_TRUE(old1->removed);
    EXPECT_TRUE(old2->removed);
    ASSERT_EQ(group->copyPlateList().size(), 3u);
    EXPECT_EQ(group->copyPlateList()[2]->position, Vector3(2, 0, 0));
    // Two plain bars for each of the three loaded plates; bars still counted for old1 or old2
    // would raise the number.
    EXPECT_EQ(liveBarsOfKind(*group->rebarBatch, RebarKind::Plain), 6u);

    // The reloaded plates are drawn, the removed ones are not.
    group->updateRenderData();
    EXPECT_EQ(group->plateLineIndex.size(), 3u);
}

TEST(AnchorPlateBatchTest, VeryOldRecordsHoldNoPlates)
{
    auto group = makeAnchorPlateBatch();
    auto old = plateAt(*group, 0, 0.008f, Vector3::ZERO);
    Loader l(std::string{});
    // With version 150 the load succeeds without adding a plate, yet it still marks the plates
    // held before as removed.
    EXPECT_TRUE(group->load(l, 150));
    EXPECT_TRUE(old->removed);
    EXPECT_TRUE(group->copyPlateList().empty());
}

TEST(AnchorPlateBatchTest, TheBatchIsTheQueryRootOfItsBars)
{
    auto group = makeAnchorPlateBatch();
    EXPECT_EQ(group->baseQueryMask, 0xC8000000u);
    EXPECT_EQ(group->layerIndex, 9);
    EXPECT_EQ(group->displayMode, 1);
    EXPECT_EQ(group->shared_from_this(), group);

    // A pick on the bars of a plate answers with the batch's flags, not the bars' own.
    group->addAnchorPlate();
    ASSERT_NE(group->rebarBatch, nullptr);
    RebarBatch& bars = *group->rebarBatch;
    bars.baseQueryMask = 0x48000010u;
    EXPECT_EQ(bars.findQueryRoot(), group.get());
    // Bit 0x10 is set in the bars' own mask but not in the batch's, so its absence here shows
    // which mask was used.
    EXPECT_EQ(bars.computeQueryFlags(), 0x08000000u);
    group->updateQueryFlags(true);
    EXPECT_EQ(bars.queryMask, 0x08000000u);
}
