/*
 * Checks that an anchor plate batch keeps its plates and their bars in step when plates are added
 * and when the batch is loaded over existing content. Saved bytes of one batch are loaded into
 * another, and live plates and bars are counted after each load. Replaced plates stay in the
 * batch's list, marked as removed, so live counts come from the copied lists.
 */
#include "rebar/AnchorPlateBatch.h"

#include <gtest/gtest.h>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

using namespace zel;
using VORN::Vector3;

namespace {

std::string saved(const AnchorPlateBatch& group)
{
    ArchiveWriter w;
    group.save(w);
    return w.bytes();
}

// A batch without a bar batch counts as having no bars.
size_t liveBars(const AnchorPlateBatch& group)
{
    return group.rebarBatch ? group.rebarBatch->copyRebarList(true).size() : 0;
}

}  // namespace

TEST(AnchorPlateBatchTest, EveryPlateBringsTwoBars)
{
    auto group = makeAnchorPlateBatch();
    group->addAnchorPlate();
    group->addAnchorPlate();
    EXPECT_EQ(liveBars(*group), 4u);
    // Layer indices are clamped to 0 through 29: 35 becomes 29 and -3 becomes 0.
    group->setLayerIndex(35);
    EXPECT_EQ(group->layerIndex, 29);
    group->setLayerIndex(-3);
    EXPECT_EQ(group->layerIndex, 0);
}

// Reloading (as an undo of a whole-object change does) keeps two bars per live plate instead of
// adding two more for every plate on every reload.
TEST(AnchorPlateBatchTest, ReloadDoesNotPileUpBars)
{
    auto source = makeAnchorPlateBatch();
    for (int i = 0; i < 3; ++i) source->addAnchorPlate()->position = Vector3(float(i), 0, 0);
    const std::string bytes = saved(*source);

    auto group = makeAnchorPlateBatch();
    group->addAnchorPlate();
    group->addAnchorPlate();
    for (int round = 0; round < 3; ++round) {
        Loader l(bytes);
        ASSERT_TRUE(group->load(l, 516));
        EXPECT_EQ(group->copyPlateList().size(), 3u);
        EXPECT_EQ(liveBars(*group), 6u);
    }
    EXPECT_TRUE(group->plates[0]->removed);
    EXPECT_TRUE(group->plates[1]->removed);
    EXPECT_FLOAT_EQ(group->copyPlateList()[2]->position.x, 2.0f);
}

TEST(AnchorPlateBatchTest, OldRecords)
{
    auto group = makeAnchorPlateBatch();
    group->addAnchorPlate();
    // A single zero byte read as version 150 holds no plates. The load succeeds and empties the
    // live list, while the earlier plate keeps its slot.
    Loader empty(std::string(1, '\0'));
    EXPECT_TRUE(group->load(empty, 150));
    EXPECT_TRUE(group->copyPlateList().empty());
    EXPECT_EQ(group->plates.size(), 1u);
}
