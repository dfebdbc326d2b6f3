// The column's in-scene label: when it is made, its information block and face markers, and
// that an unchanged column rewrites nothing.
#include <gtest/gtest.h>

#include "catalogue/Column2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "column/Column2.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "render/SceneNodePool.h"
#include "render/TextElement.h"
#include "render/overlay/OverlayEvents.h"
#include "render/overlay/TextBatch.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"

using namespace zel;

namespace {

class ColumnLabel : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = std::make_unique<VORN::Root>();
        scene = root->createSceneManager(VORN::ST_GENERIC, 1, VORN::INSTANCING_CULLING_SINGLETHREAD, "column");
        setModelScene(scene);
        manager = std::make_unique<ObjectManager>();
        manager->currentBuilding().addFloor(1);
        auto d = std::dynamic_pointer_cast<Column2D_Data>(getPropertyLibrary(kPropertyColumnSection).getOrCreate("KZ1"));
        d->size_x = 0.5f;
        d->size_y = 0.7f;
        d->autoSizeByPlane = false;
    }
    void TearDown() override
    {
        getPropertyLibrary(kPropertyColumnSection).clear();
        manager.reset();
        releaseDeferredSceneObjects();
        setModelScene(nullptr);
        clearSceneNodePool();
    }

    std::shared_ptr<Column2> shownColumn(int64_t number)
    {
        auto& floor = static_cast<FloorLayer&>(*manager->currentBuilding().floors[0]);
        if (!floor.search)
            floor.search = std::make_shared<BPCSearch>();
        auto result = floor.search->createResult(1);
        for (auto [x, z] : {std::pair{-0.35f, -0.25f}, {0.35f, -0.25f}, {0.35f, 0.25f}, {-0.35f, 0.25f}})
            result->recognisedOutline.push_back(VORN::Vector3(x, 0, z));
        result->columnSettingName = "KZ1";
        auto c = makeObject<Column2>();
        floor.addChild(c);
        c->linkReference(result);
        c->number = number;
        c->setDetailFlag(true);
        c->markRenderDataDirty();
        c->attachToScene();
        c->updateCollisionData();
        c->updateCollisionDataEx();
        return c;
    }

    std::unique_ptr<VORN::Root> root;
    VORN::SceneManager* scene = nullptr;
    std::unique_ptr<ObjectManager> manager;
};

TEST_F(ColumnLabel, InformationBlockAndFaceMarkers)
{
    auto c = shownColumn(12);
    ASSERT_TRUE(c->labelText);
    ASSERT_TRUE(c->labelText->sceneNode());
    EXPECT_EQ(c->labelText->sceneNode()->getParentSceneNode(), c->sceneNode());
    EXPECT_EQ(c->labelText->layerIndex, 21);
    EXPECT_EQ(c->labelDirty, 0);
    const auto e = c->labelText->snapshot();
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[4]->text.asUTF8(), "H左");
    EXPECT_EQ(e[5]->text.asUTF8(), "B下");
    EXPECT_TRUE(e[4]->visible && e[5]->visible);
    const std::string info = e[2]->text.asUTF8();
    EXPECT_EQ(info.rfind("KZ1(W=", 0), 0u) << info;
    // Name edits reach the column through the name text.
    EXPECT_EQ(c->labelText->findHandlers(e[0].get(), kEventEditCommitted).size(), 1u);
    EXPECT_EQ(c->labelText->findHandlers(e[1].get(), kEventEditCommitted).size(), 1u);

    struct Case {
        float volume;
        const char* printed;
    } cases[] = {{1.0f, "(W=2.5t)"}, {4.938f, "(W=12.3t)"}};
    for (const Case& k : cases) {
        c->volume = k.volume;
        c->labelDirty = 1;
        c->updateLabel();
        EXPECT_NE(e[2]->text.asUTF8().find(k.printed), std::string::npos) << e[2]->text.asUTF8();
    }

    // Once more without a change: none of the texts this step writes is touched (the name
    // texts belong to the shared name-label placement).
    for (const auto& element : e)
        element->layoutDirty = element->geometryDirty = false;
    c->labelDirty = 1;
    c->updateLabel();
    for (size_t k = 2; k < e.size(); ++k) {
        EXPECT_FALSE(e[k]->layoutDirty) << k;
        EXPECT_FALSE(e[k]->geometryDirty) << k;
    }
}

TEST_F(ColumnLabel, NoLabelWithoutNumberOrDetail)
{
    auto unnamed = shownColumn(-1);
    EXPECT_EQ(unnamed->labelDirty, 1);
    EXPECT_TRUE(!unnamed->labelText || unnamed->labelText->elementCount() == 0);

    auto c = shownColumn(3);
    ASSERT_TRUE(c->labelText);
    EXPECT_EQ(c->labelText->elementCount(), 6u);
    c->setDetailFlag(false);
    c->updateLabel();
    EXPECT_EQ(c->labelText->elementCount(), 0u);
}

// Refreshes of the label batch: placed once 1 mm above the top, moved only after a regeneration,
// and kept pending while the column has no scene node.
TEST_F(ColumnLabel, BatchPlacedAboveTheTopOncePerRegeneration)
{
    auto c = shownColumn(7);
    ASSERT_TRUE(c->labelText && c->labelText->sceneNode());
    EXPECT_EQ(c->labelText->sceneNode()->getParentSceneNode(), c->sceneNode());
    EXPECT_FLOAT_EQ(c->labelText->sceneNode()->getPosition().y, c->columnHeight() + 0.001f);
    EXPECT_EQ(c->labelTextDirty, 0);

    // A refresh without regeneration leaves the batch where it is.
    c->labelText->sceneNode()->setPosition(VORN::Vector3(0, 9, 0));
    c->placeLabel();
    EXPECT_FLOAT_EQ(c->labelText->sceneNode()->getPosition().y, 9.0f);

    // A higher storey and a regeneration: the next refresh moves it onto the new top.
    auto& floor = static_cast<FloorLayer&>(*manager->currentBuilding().floors[0]);
    const float before = c->columnHeight();
    floor.storeyHeight += 1.0f;
    c->markRenderDataDirty();
    c->requestRegeneration();
    c->regenerate();
    c->placeLabel();
    EXPECT_NE(c->columnHeight(), before);
    EXPECT_FLOAT_EQ(c->labelText->sceneNode()->getPosition().y, c->columnHeight() + 0.001f);
    EXPECT_EQ(c->labelTextDirty, 0);

    // No scene node yet: the batch is made but not placed, and stays pending.
    auto loose = makeObject<Column2>();
    loose->placeLabel();
    ASSERT_TRUE(loose->labelText);
    EXPECT_EQ(loose->labelTextDirty, 1);
    EXPECT_TRUE(!loose->labelText->sceneNode() || !loose->labelText->sceneNode()->getParentSceneNode());
}

}  // namespace
