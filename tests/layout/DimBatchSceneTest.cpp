// A dimension batch in a scene: its labels listed with the overlay manager while it lives, and
// the tick renderable and the labels following the batch's visibility, layer and colour.
#include <gtest/gtest.h>

#include <memory>

#include "layout/DimBatch.h"
#include "layout/DimItem.h"
#include "model/ObjectRefresh.h"
#include "render/DynamicRenderable.h"
#include "render/SceneNodePool.h"
#include "render/overlay/GUIManager.h"
#include "render/overlay/TextBatch.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"

namespace {

using namespace zel;
using VORN::Vector3;

class DimBatchScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearObjectLists();
        root = std::make_unique<VORN::Root>();
        scene = root->createSceneManager(VORN::ST_GENERIC, 1, VORN::INSTANCING_CULLING_SINGLETHREAD, "model");
        setModelScene(scene);
    }
    void TearDown() override
    {
        releaseDeferredSceneObjects();
        clearObjectLists();
        setModelScene(nullptr);
        clearSceneNodePool();
    }
    std::unique_ptr<VORN::Root> root;
    VORN::SceneManager* scene = nullptr;
};

bool listed(const GUIManager& gui, const TextBatch* batch)
{
    for (const auto& b : gui.batchSnapshot())
        if (b.get() == batch) return true;
    return false;
}

std::shared_ptr<DimBatch> drawnBatch()
{
    auto batch = makeObject<DimBatch>();
    auto it = batch->createDimItem();
    it->start = Vector3(0, 0, 0);
    it->end = Vector3(3.6f, 0, 0);
    it->offset = 0.2f;
    it->updateGeometry();
    batch->dirtyFlags[0] = 1;
    batch->updateCollisionData();
    return batch;
}

TEST_F(DimBatchScene, LabelsAreListedWithTheOverlayManagerWhileTheBatchLives)
{
    GUIManager gui;
    std::weak_ptr<TextBatch> labels;
    {
        auto batch = drawnBatch();
        labels = batch->labels;
        EXPECT_TRUE(listed(gui, batch->labels.get()));
        // Attaching again lists it once.
        batch->attachToScene();
        int count = 0;
        for (const auto& b : gui.batchSnapshot()) count += b.get() == batch->labels.get();
        EXPECT_EQ(count, 1);
    }
    // The batch gone, the manager lets go of its labels too.
    EXPECT_TRUE(labels.expired());
    EXPECT_TRUE(gui.batchSnapshot().empty());
}

TEST_F(DimBatchScene, TicksAndLabelsFollowVisibilityLayerAndColour)
{
    auto batch = drawnBatch();
    ASSERT_NE(batch->tickRenderable, nullptr);
    ASSERT_NE(batch->lineRenderable, nullptr);
    DynamicRenderable* text = batch->labels->textRenderable();
    ASSERT_NE(text, nullptr);

    // Hidden: the ticks and the labels go with the lines.
    batch->setVisible(false);
    EXPECT_FALSE(batch->tickRenderable->getVisible());
    EXPECT_FALSE(batch->labels->visible);
    batch->setVisible(true);
    EXPECT_TRUE(batch->tickRenderable->getVisible());
    EXPECT_TRUE(batch->labels->visible);

    // Layer 3: the ticks take the lines' mask and material, the labels the same layer bit.
    batch->setLayerIndex(3);
    EXPECT_EQ(batch->tickRenderable->getVisibilityFlags() & 0xFFu, 1u << 2);
    EXPECT_EQ(batch->tickRenderable->getVisibilityFlags(), batch->lineRenderable->getVisibilityFlags());
    EXPECT_EQ(batch->tickRenderable->datablock(), batch->lineRenderable->datablock());
    EXPECT_EQ(text->getVisibilityFlags() & 0xFFu, 1u << 2);
    // Outside the view's mask the labels vanish with the lines.
    batch->updateVisibilityMask(0, false);
    EXPECT_EQ(text->getVisibilityFlags() & 0xFFu, 0u);
    EXPECT_EQ(batch->tickRenderable->getVisibilityFlags() & 0xFFu, 0u);
    batch->setVisibilityFlags(1u << 4);
    EXPECT_EQ(batch->tickRenderable->getVisibilityFlags(), 1u << 4);
    EXPECT_EQ(text->getVisibilityFlags() & 0xFFu, 1u << 2);  // the labels keep their own layer bit
    batch->setVisibilityFlags(0);
    EXPECT_EQ(text->getVisibilityFlags() & 0xFFu, 0u);

    // A custom colour reaches the ticks as well as the lines.
    batch->colourFlags |= 0x1;
    batch->customColour = {0.8f, 0.2f, 0.2f};
    batch->updateColours();
    EXPECT_EQ(batch->tickRenderable->colourSC(), batch->lineRenderable->colourSC());
    EXPECT_EQ(batch->tickRenderable->colourEC(), batch->lineRenderable->colourEC());
    EXPECT_FLOAT_EQ(batch->tickRenderable->colourSC()[0], 0.8f);
}

}  // namespace

namespace {

// Typed dimension texts: whole millimetres, or a signed change of the present length; anything
// else (and a result outside the accepted range) is -1, which puts the label back.
TEST(DimItemTypedText, WholeAndSignedMillimetres)
{
    struct Case {
        const char* text;
        int64_t current;
        int64_t expected;
    } cases[] = {
        {"6300", 6000, 6300}, {"+300", 6000, 6300}, {"-500", 6000, 5500}, {"", 6000, 0},
        {"+", 6000, -1},      {"-", 6000, -1},      {"3+4", 6000, -1},    {"--5", 6000, -1},
        {"-7000", 6000, -1}, {"+99999999", 6000, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zel::DimItem::typedMillimetres(c.text, c.current), c.expected) << c.text;
}

}  // namespace
