// Labels of the overlay's visible text batches are picked through the scene trees like model
// objects; hidden batches are left out.
#include "QueryScene.h"
#include "fontatlas/SdfFont.h"
#include "render/TextElement.h"
#include "render/overlay/Font.h"
#include "render/overlay/GUIManager.h"
#include "render/overlay/TextBatch.h"

using namespace zel;
using namespace querytest;
using VORN::Ray;

namespace {

// The font is built on the first call and lives until the program ends, so a text element can hold
// a plain pointer to it however long its batch lives.
Font& labelFont()
{
    static Font font(fontatlas::kDefaultFontFile, 32);
    return font;
}

class TextBatchQueryTest : public modeltest::SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        pickQueryMask = 0xFFFFFFFFu;
        gui = std::make_unique<GUIManager>();
        gui->sceneManager = scene;
        manager = std::make_unique<CollisionManager3>();
        // The box reaches 100 units each way from the origin, so the object at y = -20 and the
        // labels at x = 1 and x = 30 all lie inside it.
        boxPlanes(manager->frustumPlanes, Vector3(-100, -100, -100), Vector3(100, 100, 100));
    }
    void TearDown() override
    {
        // The manager goes before the batches it has listed, and the batches before the GUIManager
        // that made them. The base fixture is torn down last.
        manager.reset();
        batches.clear();
        gui.reset();
        SceneFixture::TearDown();
    }
    std::shared_ptr<TextBatch> labelled(const char* text, const Vector3& at)
    {
        auto batch = gui->createBatch();
        auto e = batch->addText();
        e->font = &labelFont();
        e->setTextUtf8(text);
        e->setPosition(at);
        batch->createRenderables();
        batch->rebuildDirty();
        batch->buildGlyphMesh();
        batches.push_back(batch);
        return batch;
    }
    // Midpoint of the first and third outline points, taken as opposite corners. The batch needs
    // its pick geometry built first, as labelled() does.
    Vector3 labelCentre(TextBatch& batch)
    {
        const Vector3* corners = batch.pickGeometry()->linePositions->data();
        return (corners[0] + corners[2]) * 0.5f;
    }

    std::unique_ptr<GUIManager> gui;
    std::unique_ptr<CollisionManager3> manager;
    std::vector<std::shared_ptr<TextBatch>> batches;
};

TEST_F(TextBatchQueryTest, VisibleBatchesFollowTheObjectsInTheTree)
{
    // The line sits 20 units below the labels, so rays through the labels pass it by.
    auto object = meshProbe({{Vector3(-1, 0, 0), Vector3(1, 0, 0)}, {0, 1}, {}});
    runObjectRefreshPass(0.016f);
    place(*object, Vector3(0, -20, 0), Quaternion::IDENTITY, Vector3::UNIT_SCALE);
    auto shown = labelled("3F", Vector3(1, 0, 0));
    auto hidden = labelled("4F", Vector3(30, 0, 0));
    hidden->visible = false;

    manager->nextRebuildTime = 0;
    manager->update({}, 0.016f);  // no worker pool: the rebuild runs at once
    const CollisionObjectList& list = manager->currentObjectList();
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_EQ(list.items[0]->owner.lock(), object);
    // Objects are listed first and batches after them. The hidden batch gets no entry, which
    // leaves two items.
    EXPECT_EQ(list.items[1]->ownerBatch.lock(), shown);

    CollisionHitList hits;
    manager->pickObjects(hits, Ray(labelCentre(*shown) + Vector3(0, 0, 5), Vector3::NEGATIVE_UNIT_Z), true, 0.01f,
                         false);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].mesh->ownerBatch.lock(), shown);
    std::vector<int32_t> ids;
    // A label can be hit in several primitives, but their ids must lead back to its one text
    // element.
    for (const PrimitiveHit& h : hits[0].items)
        ids.push_back(static_cast<int32_t>(h.id));
    EXPECT_EQ(shown->elementsForPickIndices(ids).size(), 1u);

    hits.clear();
    manager->pickObjects(hits, Ray(labelCentre(*hidden) + Vector3(0, 0, 5), Vector3::NEGATIVE_UNIT_Z), true, 0.01f,
                         false);
    // The hidden batch still has its pick geometry, since labelCentre just read it, so the miss
    // comes from visibility alone.
    EXPECT_TRUE(hits.empty());
    // Shown again, it is found after the next rebuild.
    hidden->visible = true;
    manager->nextRebuildTime = 0;
    manager->update({}, 0.016f);
    manager->pickObjects(hits, Ray(labelCentre(*hidden) + Vector3(0, 0, 5), Vector3::NEGATIVE_UNIT_Z), true, 0.01f,
                         false);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].mesh->ownerBatch.lock(), hidden);
}

}  // namespace
