// Scene dimensions: geometry, the label, typed values reaching the owner through event 8, and
// the batch's render arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "layout/DimBatch.h"
#include "layout/DimItem.h"
#include "model/ObjectRefresh.h"
#include "render/CollisionData3.h"
#include "render/TextElement.h"
#include "vorn/core/Node.h"

namespace {

using namespace zel;
using VORN::Vector3;

struct Heard {
    int calls = 0;
    float len = 0;
    Vector3 dir = Vector3::ZERO;
    EventSponor* sender = nullptr;
};

std::shared_ptr<DimItem> item(DimBatch& batch, Vector3 a, Vector3 b, float offset, Heard* heard = nullptr)
{
    auto it = batch.createDimItem();
    it->start = a;
    it->end = b;
    it->offset = offset;
    it->updateGeometry();
    if (heard)
        batch.addHandler(it.get(), DimItem::kDimChangedEvent,
                         makeDimChangedEvent(DimItem::kDimChangedEvent, [heard](float len, const Vector3& dir, EventSponor* s) {
                             ++heard->calls;
                             heard->len = len;
                             heard->dir = dir;
                             heard->sender = s;
                         }));
    return it;
}

void type(DimItem& it, const char* text)
{
    it.label->setTextUtf8(text);
    it.label->fireEvent(kEventEditCommitted);
}

TEST(DimBatchTest, GeometryAlongXAndZ)
{
    auto batch = makeObject<DimBatch>();
    struct Case {
        Vector3 a, b;
        float offset;
        bool alongZ;
        const char* text;
        float lineAt;  // z of the line along X, x of the line along Z
    } cases[] = {
        {{0, 0, 0}, {3.6f, 0, 0}, -0.2f, false, "3600", -0.2f},
        {{0, 0, 0}, {3.6f, 0, 0}, 0.2f, false, "3600", 0.2f},
        {{0, 0, 0}, {0, 0, 2}, 0.3f, true, "2000", 0.3f},
        {{1, 0, 0}, {0, 0, 1}, 0.5f, true, "1000", 0.5f},  // a tie measures along Z
    };
    for (const Case& c : cases) {
        auto it = item(*batch, c.a, c.b, c.offset);
        EXPECT_EQ(it->alongZ != 0, c.alongZ);
        EXPECT_EQ(it->lengthText, c.text);
        EXPECT_EQ(it->label->text.asUTF8(), c.text);
        const auto lines = it->lineVerticesCopy();
        EXPECT_NEAR(c.alongZ ? lines[0].x : lines[0].z, c.lineAt, 1e-6f);
        EXPECT_NEAR(c.alongZ ? lines[1].x : lines[1].z, c.lineAt, 1e-6f);
        // The dimension line runs past the extension lines by the overrun.
        const float overrun = defaultDimStyle().lineOvershoot;
        EXPECT_NEAR(lines[0].distance(lines[1]), it->length() + 2 * overrun, 1e-5f);
        // Ticks lean 45 degrees from the extension line, in the plan plane.
        const auto ticks = it->tickVerticesCopy();
        for (int t = 0; t < 2; ++t) {
            Vector3 tick = ticks[size_t(2 * t + 1)] - ticks[size_t(2 * t)];
            Vector3 extension = lines[size_t(2 + 2 * t + 1)] - lines[size_t(2 + 2 * t)];
            EXPECT_NEAR(tick.y, 0.0f, 1e-6f);
            EXPECT_NEAR(std::fabs(tick.normalisedCopy().dotProduct(extension.normalisedCopy())), std::sqrt(0.5f), 1e-5f);
            EXPECT_NEAR(tick.length(), 2 * defaultDimStyle().tickSize, 1e-5f);
        }
    }
}

TEST(DimBatchTest, TypedValueMovesTheEndAndReachesTheOwner)
{
    auto batch = makeObject<DimBatch>();
    Heard heard;
    auto it = item(*batch, {0, 0, 0}, {3.6f, 0, 0}, -0.2f, &heard);
    type(*it, "4000");
    EXPECT_EQ(heard.calls, 1);
    EXPECT_NEAR(heard.len, 0.4f, 1e-5f);
    EXPECT_NEAR(heard.dir.length(), 0.4f, 1e-5f);
    EXPECT_NEAR(heard.dir.x, 0.4f, 1e-5f);
    EXPECT_EQ(heard.sender, it.get());
    EXPECT_NEAR(it->end.x, 4.0f, 1e-5f);
    EXPECT_EQ(it->label->text.asUTF8(), "4000");
    // The same value again changes nothing.
    type(*it, "4000");
    EXPECT_EQ(heard.calls, 1);
    // Back to the length before the change.
    it->revertLength();
    EXPECT_NEAR(it->end.x, 3.6f, 1e-5f);
    EXPECT_EQ(it->label->text.asUTF8(), "3600");
    // An emptied label reads as 0: the moving end moves onto the fixed one.
    type(*it, "");
    EXPECT_EQ(heard.calls, 2);
    EXPECT_NEAR(it->end.x, 0.0f, 1e-5f);
    // The first point moves when the moving end says so.
    auto other = item(*batch, {0, 0, 0}, {0, 0, 2}, 0.3f, &heard);
    other->movingEnd = 1;
    type(*other, "2500");
    EXPECT_NEAR(other->start.z, -0.5f, 1e-5f);
    EXPECT_NEAR(heard.dir.z, -0.5f, 1e-5f);
}

TEST(DimBatchTest, OversizedAndZeroLengthEditsStayFinite)
{
    auto batch = makeObject<DimBatch>();
    Heard heard;
    // More than ten digits: refused, the label goes back, nothing fires.
    auto it = item(*batch, {0, 0, 0}, {3.6f, 0, 0}, -0.2f, &heard);
    type(*it, "99999999999");
    EXPECT_EQ(heard.calls, 0);
    EXPECT_EQ(it->label->text.asUTF8(), "3600");
    EXPECT_NEAR(it->end.x, 3.6f, 1e-6f);
    type(*it, "10000001");  // above 1e7 mm
    EXPECT_EQ(heard.calls, 0);
    type(*it, "10000000");
    EXPECT_EQ(heard.calls, 1);
    // A zero-length item moves along its own axis; no NaN reaches the owner.
    auto zero = item(*batch, {1, 0, 1}, {1, 0, 1}, 0.2f, &heard);
    type(*zero, "500");
    EXPECT_EQ(heard.calls, 2);
    EXPECT_TRUE(std::isfinite(heard.dir.x) && std::isfinite(heard.dir.z));
    EXPECT_NEAR(heard.dir.length(), 0.5f, 1e-5f);
    EXPECT_NEAR(zero->start.distance(zero->end), 0.5f, 1e-5f);
}

TEST(DimBatchTest, RenderArraysCollectEveryItemAndClearEmptiesThem)
{
    auto batch = makeObject<DimBatch>();
    auto a = item(*batch, {0, 0, 0}, {3, 0, 0}, 0.2f);
    auto b = item(*batch, {0, 0, 0}, {0, 0, 2}, 0.2f);
    batch->updateRenderData();
    ASSERT_TRUE(batch->lineVertices);
    ASSERT_EQ(batch->lineVertices->size(), 12u);
    ASSERT_EQ(batch->tickVertices->size(), 8u);
    const auto la = a->lineVerticesCopy(), lb = b->lineVerticesCopy();
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ((*batch->lineVertices)[i], la[i]);
        EXPECT_EQ((*batch->lineVertices)[6 + i], lb[i]);
        EXPECT_EQ((*batch->lineIndices)[i], int32_t(i));
    }
    EXPECT_EQ(batch->tickIndices->size(), 8u);
    // The pick mesh is the line list.
    batch->dirtyFlags[0] = 1;
    batch->updateCollisionData();
    ASSERT_TRUE(batch->collisionMesh);
    EXPECT_EQ(batch->collisionMesh->lineIndices, batch->lineIndices);
    EXPECT_EQ(batch->collisionMesh->linePositions, batch->lineVertices);
    EXPECT_FALSE(batch->noGeometry);
    batch->clear();
    EXPECT_TRUE(batch->items().empty());
    batch->dirtyFlags[0] = 1;
    batch->updateCollisionData();
    EXPECT_EQ(batch->lineVertices->size(), 0u);
    EXPECT_TRUE(batch->noGeometry);
    // A batch that is not held by a shared pointer cannot link its items.
    DimBatch loose;
    EXPECT_THROW(loose.createDimItem(), std::bad_weak_ptr);
}

// The rebuild appending to reserved arrays and taking the box in interleaved walks gives the
// arrays and box of the filled copy walked vertex by vertex (kept here as it was): random items,
// vertices set to both zeros, NaNs and the float limits.
TEST(DimBatchTest, RebuildMatchesTheFilledCopyBitForBit)
{
    std::mt19937 rng(63);
    const float specials[] = {0.0f, -0.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::max(),
                              -std::numeric_limits<float>::max(), 1e-30f, -2.5f};
    auto same = [](const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (int round = 0; round < 60; ++round) {
        auto batch = makeObject<DimBatch>();
        const size_t n = size_t(rng() % 9 == 0 ? 0 : 1 + rng() % 300);
        std::uniform_real_distribution<float> pos(-50, 50);
        for (size_t i = 0; i < n; ++i) {
            const Vector3 a(pos(rng), 0, pos(rng));
            const Vector3 b = rng() % 2 ? Vector3(pos(rng), 0, a.z) : Vector3(a.x, 0, pos(rng));
            auto it = item(*batch, a, b, 0.1f * float(rng() % 5));
            // Some vertices overwritten with special values (what the copy takes, bit for bit).
            for (auto* v : {&it->lineVertices[rng() % 6], &it->tickVertices[rng() % 4]})
                if (rng() % 3 == 0) (*v)[rng() % 3] = specials[rng() % 7];
            if (round % 5 == 0)
                for (auto& v : it->lineVertices) v.y = rng() % 2 ? 0.0f : -0.0f;
        }
        batch->dirtyFlags[2] = 1;
        batch->updateRenderData();

        const auto items = batch->items();
        Vector3Array lines(items.size() * 6), ticks(items.size() * 4);
        Vector3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
        for (size_t i = 0; i < items.size(); ++i) {
            items[i]->copyVertices(lines.data() + 6 * i, ticks.data() + 4 * i);
            for (int k = 0; k < 6; ++k) {
                lo.makeFloor(lines[6 * i + size_t(k)]);
                hi.makeCeil(lines[6 * i + size_t(k)]);
            }
        }
        ASSERT_EQ(batch->lineVertices->size(), lines.size());
        ASSERT_EQ(batch->tickVertices->size(), ticks.size());
        for (size_t i = 0; i < lines.size(); ++i) ASSERT_TRUE(same((*batch->lineVertices)[i], lines[i])) << i;
        for (size_t i = 0; i < ticks.size(); ++i) ASSERT_TRUE(same((*batch->tickVertices)[i], ticks[i])) << i;
        VORN::Aabb want;
        if (!items.empty()) want.setExtents(lo, hi);
        EXPECT_TRUE(same(batch->bounds.getMinimum(), want.getMinimum())) << "round " << round;
        EXPECT_TRUE(same(batch->bounds.getMaximum(), want.getMaximum())) << "round " << round;
    }
}

TEST(DimBatchTest, LabelsTurnToReadFromAboveAndMirror)
{
    auto batch = makeObject<DimBatch>();
    auto x = item(*batch, {0, 0, 0}, {3, 0, 0}, 0.2f);
    auto z = item(*batch, {0, 0, 0}, {0, 0, 2}, 0.2f);
    batch->orientLabels(VORN::Quaternion::IDENTITY);
    for (const auto& it : {x, z}) {
        const Vector3 up = it->textOrientation * Vector3::UNIT_Y;
        EXPECT_LE(up.x + up.z, 1e-6f);
        EXPECT_NEAR(it->label->position.distance(it->centre + it->textOrientation * it->textOffset), 0.0f, 1e-5f);
    }
    batch->setMirrored(true, false);
    EXPECT_TRUE(x->label->mirrorX);
    EXPECT_FALSE(x->label->mirrorY);
    EXPECT_TRUE(z->label->mirrorY);
    EXPECT_FALSE(z->label->mirrorX);
    batch->setMirrored(false, false);
    EXPECT_FALSE(z->label->mirrorY);
}

}  // namespace

namespace {

struct CountingListener : VORN::Node::Listener {
    int updated = 0, changed = 0, destroyed = 0;
    void nodeUpdated(const VORN::Node*) override { ++updated; }
    void nodeTransformChanged(const VORN::Node*) override { ++changed; }
    void nodeDestroyed(const VORN::Node*) override { ++destroyed; }
};

TEST(DimBatchTest, NodeListenerHearsChangesUpdatesAndTheEnd)
{
    CountingListener heard;
    {
        VORN::Node node(1, VORN::SCENE_DYNAMIC);
        node.setListener(&heard);
        node.setPosition(Vector3(1, 2, 3));
        EXPECT_EQ(heard.changed, 1);
        node._updateFromParent();
        EXPECT_EQ(heard.updated, 1);
    }
    EXPECT_EQ(heard.destroyed, 1);

    // A moved batch node turns its labels again on the next frame.
    auto batch = makeObject<DimBatch>();
    batch->dirtyFlags[1] = 0;
    batch->nodeUpdated(nullptr);
    EXPECT_EQ(batch->dirtyFlags[1], 0);
    batch->nodeTransformChanged(nullptr);
    batch->nodeUpdated(nullptr);
    EXPECT_EQ(batch->dirtyFlags[1], 1);
    EXPECT_EQ(batch->dirtyFlags[3], 1);
    EXPECT_TRUE(isInRefreshQueue(batch.get()));
    EXPECT_EQ(batch->nodeChanged, 0);
}

}  // namespace

namespace {

using namespace zel;
using VORN::Vector3;

// Appending an item's vertices in block copies gives the arrays of the vertex-by-vertex append
// (kept as it was), bit for bit: random items with special values, appended to empty, short and
// reserved arrays, one item after another.
TEST(DimBatchTest, BlockAppendMatchesTheAppendVertexByVertex)
{
    std::mt19937 rng(71);
    const float specials[] = {0.0f, -0.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::max(),
                              -std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min(), 3.25f};
    std::uniform_real_distribution<float> pos(-80, 80);
    auto same = [](const Vector3Array& a, const Vector3Array& b) {
        return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Vector3)) == 0);
    };
    auto batch = makeObject<DimBatch>();
    for (int round = 0; round < 200; ++round) {
        Vector3Array lines, ticks;
        const size_t before = size_t(rng() % 4 == 0 ? 0 : rng() % 20);
        for (size_t i = 0; i < before; ++i) lines.push_back(Vector3(pos(rng), pos(rng), pos(rng)));
        for (size_t i = 0; i < before / 2; ++i) ticks.push_back(Vector3(pos(rng), pos(rng), pos(rng)));
        if (rng() % 2) {
            lines.reserve(lines.size() + 6 * size_t(rng() % 8));
            ticks.reserve(ticks.size() + 4 * size_t(rng() % 8));
        }
        Vector3Array oldLines = lines, oldTicks = ticks;
        const size_t items = size_t(rng() % 6);
        for (size_t k = 0; k < items; ++k) {
            auto it = batch->createDimItem();
            if (rng() % 3) {
                it->start = Vector3(pos(rng), 0, pos(rng));
                it->end = rng() % 2 ? Vector3(pos(rng), 0, it->start.z) : Vector3(it->start.x, 0, pos(rng));
                it->offset = 0.1f * float(rng() % 5);
                it->updateGeometry();
            }
            for (auto* v : {&it->lineVertices[rng() % 6], &it->tickVertices[rng() % 4]})
                if (rng() % 2) (*v)[rng() % 3] = specials[rng() % 7];
            it->appendVertices(lines, ticks);
            it->appendVerticesOneByOne(oldLines, oldTicks);
            ASSERT_TRUE(same(lines, oldLines)) << "round " << round << " item " << k;
            ASSERT_TRUE(same(ticks, oldTicks)) << "round " << round << " item " << k;
        }
        batch->clear();
    }
}

}  // namespace
