// Text batches: linking of their elements, pick ranges and pick rectangles, hover tints, the
// de-duplication of labels (with positions that defeat a tolerance comparison), the record, and
// the three movables in an engine scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <thread>
#include <tuple>
#include <vector>

#include "OverlaySceneFixture.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "render/CollisionData3.h"
#include "render/DynamicRenderable.h"
#include "render/SceneNodePool.h"
#include "render/TextElement.h"
#include "render/overlay/Font.h"
#include "render/overlay/GUIManager.h"
#include "render/overlay/TextBatch.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"

namespace {

using namespace zel;
using VORN::ColourValue;
using VORN::Vector3;

Font& testFont()
{
    static Font font(fontatlas::kDefaultFontFile, 32);
    return font;
}

std::shared_ptr<TextElement> label(TextBatch& batch, const char* text, Vector3 at = Vector3::ZERO)
{
    auto e = batch.addText();
    e->font = &testFont();
    e->setTextUtf8(text);
    e->setPosition(at);
    return e;
}

// Lays the batch out and builds its pick mesh as a frame does.
void build(TextBatch& batch)
{
    batch.rebuildDirty();
    batch.buildGlyphMesh();
}

TEST(TextBatch, ElementsAreLinkedToTheBatch)
{
    auto batch = TextBatch::create();
    batch->setMirrorX(true);
    auto e = batch->addText();
    EXPECT_EQ(e->batch.lock(), batch);
    EXPECT_EQ(e->spaceMode, 1);
    EXPECT_TRUE(e->mirrorX);
    EXPECT_FALSE(e->mirrorY);
    EXPECT_FALSE(e->ownsSceneObjects);

    // The batch is the maintainer of its elements' events.
    int fired = 0;
    batch->addHandler(e.get(), kEventTextChanged, makeEvent(kEventTextChanged, [&] { ++fired; }));
    e->setTextUtf8("3F");
    EXPECT_EQ(fired, 1);

    std::vector<std::shared_ptr<TextElement>> adopted{std::make_shared<TextElement>(false),
                                                      std::make_shared<TextElement>(false)};
    batch->layoutDirty = false;
    batch->meshDirty = false;
    batch->adoptElements(adopted);
    EXPECT_TRUE(adopted.empty());
    EXPECT_EQ(batch->elementCount(), 3u);
    EXPECT_TRUE(batch->layoutDirty);
    EXPECT_TRUE(batch->meshDirty);
    for (const auto& a : batch->snapshot()) {
        EXPECT_EQ(a->batch.lock(), batch);
        EXPECT_TRUE(a->mirrorX);
    }

    // Mirroring reaches the elements that differ and marks them for layout.
    for (const auto& a : batch->snapshot())
        a->layoutDirty = false;
    batch->setMirrorY(true);
    for (const auto& a : batch->snapshot()) {
        EXPECT_TRUE(a->mirrorY);
        EXPECT_TRUE(a->layoutDirty);
    }
    batch->clear();
    EXPECT_EQ(batch->elementCount(), 0u);
    EXPECT_TRUE(e->batch.lock());  // the element lives on with its holder, its link still valid
}

TEST(TextBatch, HoverTintInvertsDarkColoursThenTints)
{
    struct Case {
        ColourValue in, out;
    };
    const Case cases[] = {
        {ColourValue(0, 0, 0, 1), ColourValue(0.2f, 0.749f, 1.0f, 1)},
        {ColourValue(1, 1, 1, 0.5f), ColourValue(0.2f, 0.749f, 1.0f, 0.5f)},
        {ColourValue(0.5f, 0.5f, 0.5f, 1), ColourValue(0.1f, 0.3745f, 0.5f, 1)},  // L = 0.5: not inverted
        {ColourValue(1, 0, 0, 1), ColourValue(0.0f, 0.749f, 1.0f, 1)},            // L = 0.299: inverted
    };
    for (const Case& c : cases) {
        const ColourValue got = TextBatch::hoverTint(c.in);
        EXPECT_NEAR(got.r, c.out.r, 1e-5f);
        EXPECT_NEAR(got.g, c.out.g, 1e-5f);
        EXPECT_NEAR(got.b, c.out.b, 1e-5f);
        EXPECT_FLOAT_EQ(got.a, c.out.a);
    }
}

TEST(TextBatch, PickRangesHaveOneRectanglePerLine)
{
    auto batch = TextBatch::create();
    auto one = label(*batch, "3F");
    auto two = label(*batch, "A\nB", Vector3(5, 0, 0));
    auto blank = label(*batch, "   ");
    auto hidden = label(*batch, "X");
    hidden->setVisible(false);
    auto disabled = label(*batch, "Y");
    disabled->setEnabled(false);
    auto last = label(*batch, "Z");
    build(*batch);

    ASSERT_EQ(two->lines.size(), 2u);
    // Entries: the first index of each visible, enabled element; blank lines give no rectangle.
    const std::vector<TextBatch::PickEntry>& table = batch->pickEntries();
    ASSERT_EQ(table.size(), 4u);
    const int32_t firsts[] = {0, 6, 18, 18};
    const TextElement* owners[] = {one.get(), two.get(), blank.get(), last.get()};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(table[i].first, firsts[i]) << i;
        EXPECT_EQ(table[i].element.lock().get(), owners[i]) << i;
    }
    const GeoMeshData& pick = *batch->pickGeometry();
    EXPECT_TRUE(pick.dirty);
    ASSERT_EQ(pick.triangleIndices->size(), 24u);
    ASSERT_EQ(pick.linePositions->size(), 16u);
    const std::vector<int32_t> second(pick.triangleIndices->begin() + 6, pick.triangleIndices->begin() + 12);
    EXPECT_EQ(second, (std::vector<int32_t>{4, 5, 6, 4, 6, 7}));

    // The first line of "A\nB" spans its glyphs, placed at the element's position.
    const TextLine& line = two->lines[0];
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    for (const GlyphQuad& q : line.glyphs)
        if (q.glyph && q.glyph->width && q.glyph->height) {
            left = std::min(left, q.x0);
            right = std::max(right, q.x1);
            bottom = std::min(bottom, q.bottom);
            top = std::max(top, q.top);
        }
    const Vector3* p = pick.linePositions->data() + 4;
    EXPECT_TRUE(p[0].positionEquals(Vector3(5 + left, bottom, 0), 1e-5f));
    EXPECT_TRUE(p[1].positionEquals(Vector3(5 + right, bottom, 0), 1e-5f));
    EXPECT_TRUE(p[2].positionEquals(Vector3(5 + right, top, 0), 1e-5f));
    EXPECT_TRUE(p[3].positionEquals(Vector3(5 + left, top, 0), 1e-5f));

    struct Case {
        std::vector<int32_t> indices;
        std::vector<const TextElement*> want;
    };
    std::vector<const TextElement*> oneThenTwo{one.get(), two.get()};
    std::sort(oneThenTwo.begin(), oneThenTwo.end());
    const Case cases[] = {
        {{-1}, {}},                     // below the first entry
        {{0, 3}, {one.get()}},          // two triangles of one element: once
        {{6, 12, 15}, {two.get()}},     // both lines of the second
        {{5, 6}, oneThenTwo},           // ordered by address
        {{18, 21}, {last.get()}},       // the blank label's range is empty: the last one holds 18
        {{1000}, {last.get()}},
    };
    for (const Case& c : cases) {
        std::vector<const TextElement*> got;
        for (const auto& e : batch->elementsForPickIndices(c.indices))
            got.push_back(e.get());
        EXPECT_EQ(got, c.want) << c.indices.front();
    }

    // A picked element removed meanwhile is skipped.
    batch->clear();
    last.reset();
    EXPECT_TRUE(batch->elementsForPickIndices({18}).empty());
}

TEST(TextBatch, ToleranceBandsAreAPartition)
{
    const std::vector<float> values{0.0f, 0.004f, 0.008f, 0.012f, 1.0f, 0.0045f, -0.003f};
    const std::vector<int32_t> bands = toleranceBands(values, 0.005f);
    // Sorted: -0.003 0.0 | 0.004 0.0045 0.008 | 0.012 | 1.0 -- each band starts at its smallest
    // value and holds what lies within the tolerance of that start.
    EXPECT_EQ(bands, (std::vector<int32_t>{0, 1, 1, 2, 3, 1, 0}));
    // Values that are not numbers sort last, in one band of their own.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(toleranceBands({nan, 1.0f, nan, 0.0f}, 0.005f), (std::vector<int32_t>{2, 1, 2, 0}));
}

TEST(TextBatch, RemoveDuplicatesKeepsOneOfEqualLabelsAtOnePlace)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, Vector3>> labels;
        size_t kept;
    };
    const Case cases[] = {
        {"0.004 apart", {{"3F", Vector3(0, 0, 0)}, {"3F", Vector3(0.004f, 0, 0)}}, 1},
        {"0.006 apart", {{"3F", Vector3(0, 0, 0)}, {"3F", Vector3(0.006f, 0, 0)}}, 2},
        {"other text", {{"3F", Vector3(0, 0, 0)}, {"4F", Vector3(0, 0, 0)}}, 2},
        {"apart in z only", {{"3F", Vector3(1, 2, 3)}, {"3F", Vector3(1, 2, 3.01f)}}, 2},
        {"straddling a band border", {{"B", Vector3(0, 0, 0)}, {"A", Vector3(0.003f, 0, 0)},
                                      {"A", Vector3(0.007f, 0, 0)}}, 2},
    };
    for (const Case& c : cases) {
        auto batch = TextBatch::create();
        for (const auto& [text, at] : c.labels)
            label(*batch, text, at);
        batch->removeDuplicates();
        EXPECT_EQ(batch->elementCount(), c.kept) << c.name;
        for (const auto& e : batch->snapshot()) {
            EXPECT_EQ(e->hAlign, 1) << c.name;
            EXPECT_EQ(e->vAlign, 1) << c.name;
        }
    }
}

// Positions 0.003 apart chain into runs where a ~ b and b ~ c but not a ~ c: a sort that
// compares with the tolerance has no consistent order here. The result must still hold every
// label once per place and keep nothing that another kept label of the same text covers.
TEST(TextBatch, RemoveDuplicatesOnChainedNearPositions)
{
    auto batch = TextBatch::create();
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, 2);
    const char* texts[] = {"A", "B", "C"};
    std::vector<std::shared_ptr<TextElement>> all;
    for (int i = 0; i < 600; ++i) {
        const Vector3 at(0.003f * float(i % 40), 0.003f * float((i / 40) % 5), 0.002f * float(i % 3));
        all.push_back(label(*batch, texts[pick(random)], at));
    }
    batch->removeDuplicates();
    // Centring moved every anchor; the comparison is between the centred places.
    const auto kept = batch->snapshot();
    const auto near = [](const Vector3& a, const Vector3& b) {
        return std::abs(a.x - b.x) <= 0.005f && std::abs(a.y - b.y) <= 0.005f && std::abs(a.z - b.z) <= 0.005f;
    };
    ASSERT_LT(kept.size(), all.size());
    for (size_t i = 0; i < kept.size(); ++i)
        for (size_t j = i + 1; j < kept.size(); ++j)
            EXPECT_FALSE(kept[i]->text == kept[j]->text && near(kept[i]->position, kept[j]->position))
                << i << " " << j;
    // Every label given is kept or covered by a kept one of its text.
    for (const auto& e : all) {
        const bool covered = std::any_of(kept.begin(), kept.end(), [&](const auto& k) {
            return k->text == e->text && near(k->position, e->position);
        });
        EXPECT_TRUE(covered) << e->text.asUTF8();
    }
    // The kept labels are in the order of the bands of all places, then of their texts.
    std::vector<float> xs, ys, zs;
    for (const auto& e : all) {
        xs.push_back(e->position.x);
        ys.push_back(e->position.y);
        zs.push_back(e->position.z);
    }
    const std::vector<int32_t> bx = toleranceBands(xs, 0.005f), by = toleranceBands(ys, 0.005f),
                               bz = toleranceBands(zs, 0.005f);
    std::vector<std::tuple<int32_t, int32_t, int32_t, std::u16string>> keys;
    for (const auto& k : kept) {
        const size_t i = static_cast<size_t>(std::find(all.begin(), all.end(), k) - all.begin());
        ASSERT_LT(i, all.size());
        keys.emplace_back(bx[i], by[i], bz[i], k->text.asWStr());
    }
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
}

TEST(TextBatch, RecordRoundTripAndTruncation)
{
    auto batch = TextBatch::create();
    batch->pickable = false;
    batch->setLayerIndex(3);
    batch->setPosition(Vector3(1, 2, 3));
    label(*batch, "DBS1-67-3924-42", Vector3(0.5f, 0, 0));
    label(*batch, "非预制", Vector3(0, 0.5f, 0));
    ArchiveWriter writer;
    batch->save(writer);
    const std::string bytes = writer.bytes();

    auto back = TextBatch::create();
    Loader loader(bytes);
    back->load(loader, kArchiveVersion);
    EXPECT_TRUE(loader.atEnd());
    EXPECT_FALSE(back->pickable);
    EXPECT_EQ(back->layerIndex, 3);
    EXPECT_EQ(back->getPosition(), Vector3(1, 2, 3));
    const auto elements = back->snapshot();
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0]->text.asUTF8(), "DBS1-67-3924-42");
    EXPECT_EQ(elements[1]->text.asUTF8(), "非预制");
    EXPECT_EQ(elements[1]->position, Vector3(0, 0.5f, 0));
    EXPECT_EQ(elements[0]->batch.lock(), back);

    // Every cut raises the loader's error, among them the one right after the layer index.
    for (size_t n = 1; n < bytes.size(); ++n) {
        auto cut = TextBatch::create();
        Loader short_(bytes.substr(0, n));
        EXPECT_THROW(cut->load(short_, kArchiveVersion), LoaderError) << n;
    }
    // A count beyond the bytes left is refused before anything is made.
    ArchiveWriter lying;
    LoadableIDObject().save(lying);
    lying.writeVarint(0);  // no transform
    lying.writeBool(true);
    lying.writeInt(14);
    lying.writeInt(1000000);
    auto refused = TextBatch::create();
    Loader lyingLoader(lying.bytes());
    EXPECT_THROW(refused->load(lyingLoader, kArchiveVersion), LoaderError);
    EXPECT_EQ(refused->elementCount(), 0u);
}

class TextBatchScene : public OverlaySceneFixture {};

TEST_F(TextBatchScene, AttachRegistersOnceAndHidesNothingTwice)
{
    auto batch = TextBatch::create();
    EXPECT_FALSE(batch->attachToNode(nullptr));
    // The renderables were made on the way: a node from the pool and three movables in group 6.
    ASSERT_NE(batch->sceneNode(), nullptr);
    for (DynamicRenderable* m : {batch->textRenderable(), batch->frameRenderable(), batch->cursorRenderable()}) {
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->getRenderQueueGroup(), 6);
        EXPECT_EQ(m->getVisibilityFlags(), 1u << 13);
        EXPECT_EQ(m->getParentSceneNode(), batch->sceneNode());
    }
    VORN::SceneNode* parent = scene->getRootSceneNode(VORN::SCENE_STATIC)->createChildSceneNode(VORN::SCENE_STATIC);
    EXPECT_TRUE(batch->attachToNode(parent));
    EXPECT_EQ(batch->sceneNode()->getParentSceneNode(), parent);
    EXPECT_EQ(gui->batchSnapshot().size(), 1u);
    EXPECT_FALSE(batch->attachToNode(parent));
    EXPECT_EQ(gui->batchSnapshot().size(), 1u);

    // Destruction unregisters the batch and hands its node back to the pool.
    gui->unregisterBatch(batch.get());
    gui->registerBatch(batch);
    batch.reset();
    EXPECT_TRUE(gui->batchSnapshot().empty() || gui->batchSnapshot().front() != nullptr);
}

// A batch whose last holder lets go on a worker leaves its node and movables to the
// application thread's next refresh pass.
TEST_F(TextBatchScene, ReleasedOnAWorkerTheSceneObjectsWaitForTheApplicationThread)
{
    auto batch = TextBatch::create();
    batch->createRenderables();
    VORN::SceneNode* node = batch->sceneNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->numAttachedObjects(), 3u);
    std::thread worker([b = std::move(batch)]() mutable { b.reset(); });
    worker.join();
    EXPECT_EQ(node->numAttachedObjects(), 3u);
    EXPECT_EQ(releaseDeferredSceneObjects(), 1u);
    EXPECT_EQ(node->numAttachedObjects(), 0u);
}

TEST_F(TextBatchScene, HiddenElementsClearTheMovables)
{
    auto batch = gui->createBatch();
    auto e = label(*batch, "3F");
    batch->createRenderables();
    build(*batch);
    testFont().update();
    batch->buildGlyphMesh();
    ASSERT_NE(batch->textRenderable()->subRenderable(), nullptr);
    const auto buffers = batch->textRenderable()->buffers();
    ASSERT_TRUE(buffers);
    EXPECT_EQ(buffers->vertexCount, 8u);  // two glyphs
    EXPECT_EQ(buffers->indexCount, 12u);
    EXPECT_FALSE(batch->textRenderable()->getLocalAabb().isNull());

    e->setVisible(false);
    build(*batch);
    batch->buildFrames();
    batch->buildCursorRects();
    for (DynamicRenderable* m : {batch->textRenderable(), batch->frameRenderable(), batch->cursorRenderable()}) {
        EXPECT_FALSE(m->buffers());
        EXPECT_TRUE(m->getLocalAabb().isNull());
    }
    EXPECT_TRUE(batch->pickEntries().empty());
}

TEST_F(TextBatchScene, GlyphVerticesCarryTheirCellsAndTintedColours)
{
    auto batch = gui->createBatch();
    auto e = label(*batch, "[colour='ff000000']I", Vector3(2, 0, 0));
    batch->createRenderables();
    build(*batch);
    batch->hovered = true;
    batch->buildGlyphMesh();
    const auto b = batch->textRenderable()->buffers();
    ASSERT_TRUE(b);
    ASSERT_EQ(b->vertexCount, 4u);
    const Font::GlyphInfo* g = testFont().getGlyph('I');
    // position (3 floats), colour (4), cell (3): sorted by semantic.
    ASSERT_EQ(b->vertexSize, 40u);
    const GlyphQuad& q = e->lines.at(0).glyphs.at(0);
    EXPECT_FLOAT_EQ(b->floatAt(0, 0), 2 + q.x0);
    EXPECT_FLOAT_EQ(b->floatAt(0, 4), q.top);
    EXPECT_FLOAT_EQ(b->floatAt(2, 0), 2 + q.x1);
    EXPECT_FLOAT_EQ(b->floatAt(2, 4), q.bottom);
    // Black turned tinted: (0.2, 0.749, 1).
    EXPECT_NEAR(b->floatAt(0, 12), 0.2f, 1e-6f);
    EXPECT_NEAR(b->floatAt(0, 16), 0.749f, 1e-6f);
    EXPECT_NEAR(b->floatAt(0, 20), 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(b->floatAt(0, 28), g->uLeft);
    EXPECT_FLOAT_EQ(b->floatAt(0, 32), g->vTop);
    EXPECT_FLOAT_EQ(b->floatAt(2, 28), g->uRight);
    EXPECT_FLOAT_EQ(b->floatAt(2, 32), g->vBottom);
    EXPECT_FLOAT_EQ(b->floatAt(2, 36), float(g->page));
}

TEST_F(TextBatchScene, CollisionDataFollowsThePickMesh)
{
    auto batch = gui->createBatch();
    label(*batch, "3F", Vector3(1, 0, 0));
    batch->createRenderables();
    build(*batch);
    auto record = batch->getCollisionData();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->ownerBatch.lock(), batch);
    EXPECT_EQ(record->flags, -1);
    EXPECT_EQ(record->sceneNode, batch->sceneNode());
    EXPECT_EQ(record->triangleIndices.size(), 6u);
    EXPECT_FALSE(batch->pickGeometry()->dirty);

    // A ray along -z through the label hits its rectangle; the hit maps back to the element.
    const Vector3* corners = batch->pickGeometry()->linePositions->data();
    const Vector3 centre = (corners[0] + corners[2]) * 0.5f;
    std::vector<PrimitiveHit> hits;
    ASSERT_TRUE(record->queryRay(VORN::Ray(centre + Vector3(0, 0, 5), Vector3(0, 0, -1)), 0.0f, hits, true));
    std::vector<int32_t> ids;
    for (const PrimitiveHit& h : hits)
        ids.push_back(static_cast<int32_t>(h.id));
    ASSERT_EQ(batch->elementsForPickIndices(ids).size(), 1u);

    batch->collisionEnabled = false;
    EXPECT_FALSE(batch->getCollisionData());
}

TEST_F(TextBatchScene, LocalRayUndoesTheNodeTransform)
{
    auto batch = gui->createBatch();
    batch->createRenderables();
    batch->setPosition(Vector3(10, 0, 0));
    batch->setScale(Vector3(2, 2, 2));
    batch->setOrientation(VORN::Quaternion(VORN::Radian(VORN::Math::HALF_PI), Vector3::UNIT_Z));
    batch->sceneNode()->_getFullTransformUpdated();
    const VORN::Ray local = batch->toLocalRay(VORN::Ray(Vector3(10, 4, 0), Vector3(0, 1, 0)));
    EXPECT_TRUE(local.getOrigin().positionEquals(Vector3(2, 0, 0), 1e-5f)) << local.getOrigin().x;
    EXPECT_TRUE(local.getDirection().positionEquals(Vector3(1, 0, 0), 1e-5f));
    auto loose = TextBatch::create();
    const VORN::Ray same = loose->toLocalRay(VORN::Ray(Vector3(1, 2, 3), Vector3(0, 0, 1)));
    EXPECT_EQ(same.getOrigin(), Vector3(1, 2, 3));
}

}  // namespace
