// Pooled virtual object views: acquire and release, reuse with another shape, clones, owners
// and the shared pick-mesh templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include "layout/DimBatch.h"
#include "geometry/MultiLine.h"
#include "layout/VirtualObjectView.h"
#include "layout/VirtualObjectViewListPool.h"
#include "render/CollisionData3.h"

namespace {

using namespace zel;
using VORN::Quaternion;
using VORN::Vector3;

std::shared_ptr<BaseObject> target() { return makeObject<DimBatch>(); }

TEST(VirtualObjectViewTest, ReleaseTwiceLeavesOnePooledView)
{
    auto owner = target();
    auto view = VirtualObjectView::acquire(owner, VirtualObjectView::kUnitBox);
    EXPECT_EQ(view->getOwner().lock(), owner);
    EXPECT_EQ(view->getTypeFlag(), 0x4u);
    const size_t pooled = VirtualObjectView::pooledCount();
    VirtualObjectView::release(view);
    EXPECT_EQ(VirtualObjectView::pooledCount(), pooled + 1);
    EXPECT_TRUE(view->getOwner().expired());  // a pooled view has no target
    EXPECT_EQ(view->displayFlags & BaseObject::kVisible, 0u);
    VirtualObjectView::release(view);
    EXPECT_EQ(VirtualObjectView::pooledCount(), pooled + 1);
    VirtualObjectView::release(nullptr);
}

TEST(VirtualObjectViewTest, AcquireReusesAPooledViewWithAnotherShape)
{
    auto view = VirtualObjectView::acquire(target(), VirtualObjectView::kUnitBox);
    view->updateCollisionData();
    VirtualObjectView::release(view);
    VirtualObjectView* released = view.get();
    view.reset();
    auto owner = target();
    auto again = VirtualObjectView::acquire(owner, VirtualObjectView::kUnitCylinder);
    EXPECT_EQ(again.get(), released);
    EXPECT_EQ(again->shape, VirtualObjectView::kUnitCylinder);
    EXPECT_TRUE(again->isRenderDataDirty());
    again->dirtyFlags[0] = 1;
    again->updateCollisionData();
    ASSERT_NE(VirtualObjectView::unitCylinderTemplate(), nullptr);
    ASSERT_TRUE(again->collisionMesh);
    EXPECT_EQ(again->collisionMesh->meshPositions, VirtualObjectView::unitCylinderTemplate()->positions);
    // The cylinder is one unit across and one high about Y.
    const VORN::Aabb& box = VirtualObjectView::unitCylinderTemplate()->getBounds();
    EXPECT_NEAR(box.getMaximum().y - box.getMinimum().y, 1.0f, 1e-5f);
    EXPECT_NEAR(box.getMaximum().x - box.getMinimum().x, 1.0f, 1e-3f);
    VirtualObjectView::release(again);
}

TEST(VirtualObjectViewTest, BoxTemplateIsAUnitCube)
{
    auto view = VirtualObjectView::create(target(), VirtualObjectView::kUnitBox, {2, 3, 4}, {1, 2, 3}, Quaternion::IDENTITY);
    view->updateCollisionData();
    ASSERT_NE(VirtualObjectView::unitBoxTemplate(), nullptr);
    const VORN::Aabb& box = VirtualObjectView::unitBoxTemplate()->getBounds();
    EXPECT_LT(box.getMinimum().distance(Vector3(-0.5f, -0.5f, -0.5f)), 1e-6f);
    EXPECT_LT(box.getMaximum().distance(Vector3(0.5f, 0.5f, 0.5f)), 1e-6f);
    EXPECT_EQ(view->getScale(), Vector3(2, 3, 4));
    EXPECT_EQ(view->getPosition(), Vector3(1, 2, 3));
    EXPECT_NE(view->displayFlags & BaseObject::kVisible, 0u);
    VirtualObjectView::release(view);
}

TEST(VirtualObjectViewTest, CloneOfAViewWhoseTargetWentKeepsTheTransform)
{
    auto owner = target();
    const Quaternion turn(VORN::Radian(0.5f), Vector3::UNIT_Y);
    auto view = VirtualObjectView::create(owner, VirtualObjectView::kUnitBox, {1, 2, 1}, {4, 0, 1}, turn);
    view->name = "CP";
    owner.reset();
    auto copy = VirtualObjectView::clone(view);
    EXPECT_TRUE(copy->getOwner().expired());
    EXPECT_EQ(copy->getPosition(), Vector3(4, 0, 1));
    EXPECT_EQ(copy->getScale(), Vector3(1, 2, 1));
    EXPECT_EQ(copy->getOrientation(), turn);
    EXPECT_EQ(copy->name, "CP");
    EXPECT_NE(copy.get(), view.get());
    VirtualObjectView::release(view);
    VirtualObjectView::release(copy);
}

TEST(VirtualObjectViewTest, TagRunsExpandToOneTagPerElement)
{
    struct Case {
        std::vector<VirtualObjectView::TagRun> runs;
        size_t count;
        std::vector<int32_t> tags;
    };
    const Case cases[] = {
        {{}, 3, {0, 0, 0}},
        {{{0, 7}}, 3, {7, 7, 7}},
        {{{0, 4}, {2, 9}}, 5, {4, 4, 9, 9, 9}},
        {{{1, 5}}, 3, {0, 5, 5}},          // before the first run: 0
        {{{0, 1}, {6, 2}}, 4, {1, 1, 1, 1}},  // a run past the end tags nothing
    };
    for (const Case& c : cases) EXPECT_EQ(VirtualObjectView::expandTagRuns(c.runs, c.count), c.tags);
}

TEST(VirtualObjectViewTest, OutlineViewPickMeshCarriesTagsAndClonesCopyAttributes)
{
    MultiLine square;
    square.addPoint(Vector3(0, 0, 0));
    square.addPoint(Vector3(2, 0, 0));
    square.addPoint(Vector3(2, 0, 1));
    square.addPoint(Vector3(0, 0, 1));
    square.closeCurrentLine(true);
    auto view = VirtualObjectView::create(target(), VirtualObjectView::kUnitBox, {1, 1, 1}, {0, 0, 0},
                                          Quaternion::IDENTITY);
    view->setOutline(square, {{0, 3}, {1, 8}});
    view->dirtyFlags[0] = 1;
    view->updateCollisionData();
    ASSERT_TRUE(view->collisionMesh);
    ASSERT_TRUE(view->collisionMesh->lineIndices);
    const size_t triangles = view->collisionMesh->lineIndices->size() / 3;
    ASSERT_EQ(triangles, 2u);
    ASSERT_TRUE(view->collisionMesh->elementTags);
    ASSERT_EQ(view->collisionMesh->elementTags->size(), triangles);
    EXPECT_EQ((*view->collisionMesh->elementTags)[0], 3);
    EXPECT_EQ((*view->collisionMesh->elementTags)[1], 8);

    // A wall's outline view: colour class 5 and a custom colour, copied by clone with the
    // display options, the name and the tagged outline; the copy has no number.
    view->lineStyle = 5;
    view->colourFlags |= 0x1;
    view->customColour = {0.8f, 0.2f, 0.2f};
    view->name = "W1";
    view->number = 12;
    view->displayFlags |= BaseObject::kShowFaces;
    auto copy = VirtualObjectView::clone(view);
    EXPECT_EQ(copy->lineStyle, 5);
    EXPECT_EQ(copy->colourFlags, view->colourFlags);
    EXPECT_EQ(copy->customColour, view->customColour);
    EXPECT_EQ(copy->displayFlags, view->displayFlags);
    EXPECT_EQ(copy->name, "W1");
    EXPECT_EQ(copy->number, -1);
    EXPECT_EQ(copy->shape, VirtualObjectView::kOutline);
    EXPECT_EQ(copy->outlineTagRuns, view->outlineTagRuns);
    // Released, the view drops its outline and its tags and goes back to colour class 0, its
    // show switches kept for its next use.
    const uint32_t shown = view->displayFlags & ~BaseObject::kVisible;
    VirtualObjectView::release(view);
    EXPECT_FALSE(view->outline);
    EXPECT_TRUE(view->outlineTagRuns.empty());
    EXPECT_EQ(view->lineStyle & 0xF, 0);
    EXPECT_EQ(view->displayFlags & ~BaseObject::kVisible, shown);
    VirtualObjectView::release(copy);
}

TEST(VirtualObjectViewTest, ConcurrentAcquireAndReleaseKeepThePoolConsistent)
{
    auto owner = target();
    const size_t active = VirtualObjectView::activeCount();
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                auto v = VirtualObjectView::acquire(owner, i % 2);
                VirtualObjectView::release(v);
            }
        });
    for (auto& w : workers) w.join();
    EXPECT_EQ(VirtualObjectView::activeCount(), active);
}

// Random acquires and releases (twice, of null, of views in the middle of the list in use)
// against a model of the two lists as the pool kept them when each move between them copied
// the reference: the same views come back, the counts agree, and the pool holds exactly one
// reference to every view it lists.
TEST(VirtualObjectViewTest, RandomAcquireAndReleaseMatchTheListModel)
{
    auto owner = target();
    // Start from an empty free list, so the model knows every pooled view.
    std::vector<std::shared_ptr<VirtualObjectView>> drained;
    while (VirtualObjectView::pooledCount() > 0) drained.push_back(VirtualObjectView::acquire(owner, 0));
    const size_t activeBase = VirtualObjectView::activeCount();

    std::vector<VirtualObjectView*> modelFree;
    std::vector<std::shared_ptr<VirtualObjectView>> inUse, released;
    std::mt19937 rng(63);
    for (int step = 0; step < 4000; ++step) {
        const unsigned pick = rng() % 10;
        if (pick < 5 || inUse.empty()) {
            auto view = VirtualObjectView::acquire(owner, int32_t(rng() % 2));
            if (!modelFree.empty()) {
                EXPECT_EQ(view.get(), modelFree.back()) << "step " << step;
                modelFree.pop_back();
            }
            EXPECT_EQ(view->getOwner().lock(), owner);
            released.erase(std::remove(released.begin(), released.end(), view), released.end());
            inUse.push_back(std::move(view));
        } else if (pick < 9) {
            const size_t at = rng() % inUse.size();
            auto view = inUse[at];
            inUse.erase(inUse.begin() + std::ptrdiff_t(at));
            VirtualObjectView::release(view);
            modelFree.push_back(view.get());
            EXPECT_TRUE(view->getOwner().expired());
            released.push_back(std::move(view));
        } else if (!released.empty()) {
            // A second release of a pooled view, and one of null, change nothing.
            VirtualObjectView::release(released[rng() % released.size()]);
            VirtualObjectView::release(nullptr);
        }
        ASSERT_EQ(VirtualObjectView::pooledCount(), modelFree.size()) << "step " << step;
        ASSERT_EQ(VirtualObjectView::activeCount(), activeBase + inUse.size()) << "step " << step;
    }
    // One reference here and one in the pool's list.
    for (const auto& view : inUse) EXPECT_EQ(view.use_count(), 2);
    for (const auto& view : released) EXPECT_EQ(view.use_count(), 2);
    for (auto& view : inUse) VirtualObjectView::release(view);
    for (auto& view : drained) VirtualObjectView::release(view);
    EXPECT_EQ(VirtualObjectView::activeCount(), activeBase - drained.size());
}

// What a caller can see of a view the pool hands out or takes back.
void expectSameViewState(const VirtualObjectView& view, const VirtualObjectView& reference, int step)
{
    EXPECT_EQ(view.getOwner().lock(), reference.getOwner().lock()) << "step " << step;
    EXPECT_EQ(view.shape, reference.shape) << "step " << step;
    EXPECT_EQ(view.displayFlags, reference.displayFlags) << "step " << step;
    EXPECT_EQ(view.lineStyle, reference.lineStyle) << "step " << step;
    EXPECT_EQ(bool(view.outline), bool(reference.outline)) << "step " << step;
    EXPECT_EQ(view.outlineTagRuns, reference.outlineTagRuns) << "step " << step;
    EXPECT_EQ(view.isRenderDataDirty(), reference.isRenderDataDirty()) << "step " << step;
}

// Random acquires (of every shape, for several targets, one of them passed as its own class)
// and releases (of views anywhere in use, twice, of null, of views the caller still holds after
// the pool handed them out again), with outlines, colour classes and showing set in between, on
// the pool and on the list pool it replaced: the pool makes a new view exactly when the list
// pool does, hands out the views in the same order, and each pair of views looks the same to
// the caller after every step.
TEST(VirtualObjectViewTest, RandomAcquireAndReleaseMatchTheListPool)
{
    MultiLine square;
    square.addPoint(Vector3(0, 0, 0));
    square.addPoint(Vector3(1, 0, 0));
    square.addPoint(Vector3(1, 0, 1));
    square.closeCurrentLine(true);
    const std::shared_ptr<DimBatch> batch = makeObject<DimBatch>();
    const std::shared_ptr<BaseObject> owners[] = {target(), target(), nullptr, batch};
    for (unsigned seed : {1u, 7u, 64u}) {
        std::vector<std::shared_ptr<VirtualObjectView>> drained;
        while (VirtualObjectView::pooledCount() > 0) drained.push_back(VirtualObjectView::acquire(owners[0], 0));
        const size_t activeBase = VirtualObjectView::activeCount();
        VirtualObjectViewListPool reference;
        // Each view of the pool with its counterpart in the list pool.
        std::map<VirtualObjectView*, VirtualObjectView*> counterpart;
        using Pair = std::pair<std::shared_ptr<VirtualObjectView>, std::shared_ptr<VirtualObjectView>>;
        std::vector<Pair> inUse, released;
        std::mt19937 rng(seed);
        // Long runs of acquires or of releases empty the pool and fill it past a thread's share.
        const int runs[] = {1, 3, 40, 100};
        for (int step = 0; step < 3000;) {
            const unsigned pick = rng() % 10;
            const int run = runs[rng() % 4];
            for (int k = 0; k < run && step < 3000; ++k, ++step) {
                if (pick < 4 || inUse.empty()) {
                    const size_t pickedOwner = rng() % 4;
                    const auto& owner = owners[pickedOwner];
                    const int32_t shape = int32_t(rng() % 3);
                    const size_t made = VirtualObjectView::activeCount() + VirtualObjectView::pooledCount();
                    const size_t referenceMade = reference.activeCount() + reference.pooledCount();
                    // The batch as a DimBatch pointer takes the overload for derived classes.
                    auto view = pickedOwner == 3 ? VirtualObjectView::acquire(batch, shape)
                                                 : VirtualObjectView::acquire(owner, shape);
                    auto expected = reference.acquire(owner, shape);
                    const bool fresh = VirtualObjectView::activeCount() + VirtualObjectView::pooledCount() > made;
                    ASSERT_EQ(fresh, reference.activeCount() + reference.pooledCount() > referenceMade) << "step " << step;
                    if (fresh) {
                        ASSERT_EQ(counterpart.count(view.get()), 0u) << "step " << step;
                        counterpart[view.get()] = expected.get();
                    } else {
                        ASSERT_EQ(counterpart.at(view.get()), expected.get()) << "step " << step;
                    }
                    expectSameViewState(*view, *expected, step);
                    if (rng() % 4 == 0) {
                        view->setOutline(square, {{0, 2}});
                        expected->setOutline(square, {{0, 2}});
                    }
                    if (rng() % 3 == 0) {
                        view->setVisible(true);
                        expected->setVisible(true);
                    }
                    if (rng() % 3 == 0) {
                        view->lineStyle = expected->lineStyle = int32_t(rng() % 40);
                    }
                    inUse.emplace_back(std::move(view), std::move(expected));
                } else if (pick < 8) {
                    const size_t at = rng() % inUse.size();
                    Pair pair = inUse[at];
                    inUse.erase(inUse.begin() + std::ptrdiff_t(at));
                    VirtualObjectView::release(pair.first);
                    reference.release(pair.second);
                    expectSameViewState(*pair.first, *pair.second, step);
                    released.push_back(std::move(pair));
                } else if (!released.empty()) {
                    // A second release: of a view still pooled it changes nothing; of one the
                    // pool has handed out again (held here from its earlier use) it takes it
                    // back as in the list pool.
                    const size_t at = rng() % released.size();
                    const Pair pair = released[at];
                    VirtualObjectView::release(pair.first);
                    reference.release(pair.second);
                    VirtualObjectView::release(nullptr);
                    reference.release(nullptr);
                    expectSameViewState(*pair.first, *pair.second, step);
                    for (size_t i = 0; i < inUse.size(); ++i)
                        if (inUse[i].first == pair.first) {
                            inUse.erase(inUse.begin() + std::ptrdiff_t(i));
                            break;
                        }
                }
                ASSERT_EQ(VirtualObjectView::pooledCount(), reference.pooledCount()) << "step " << step;
                ASSERT_EQ(VirtualObjectView::activeCount() - activeBase, reference.activeCount()) << "step " << step;
            }
        }
        for (const Pair& pair : inUse) EXPECT_EQ(pair.first.use_count(), pair.second.use_count());
        for (Pair& pair : inUse) {
            VirtualObjectView::release(pair.first);
            reference.release(pair.second);
        }
        for (auto& view : drained) VirtualObjectView::release(view);
    }
}

}  // namespace
