// The view pool and the scene-dimension edit flow with several threads at once: workers take
// views from the pool, build their pick meshes (the shared templates made once) and hand them
// back; the application thread edits dimension values and rebuilds the batch while workers read
// the item list and the items' vertices. Meant to run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "layout/DimBatch.h"
#include "layout/DimItem.h"
#include "layout/VirtualObjectView.h"
#include "render/CollisionData3.h"
#include "render/TextElement.h"

namespace {

using namespace zel;
using VORN::Vector3;

TEST(LayoutViewPoolThreads, WorkersAcquireBuildAndReleaseViews)
{
    auto owner = makeObject<DimBatch>();
    const size_t active = VirtualObjectView::activeCount();
    std::atomic<int> missingMesh{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&, t] {
            std::vector<std::shared_ptr<VirtualObjectView>> held;
            for (int i = 0; i < 150; ++i) {
                const int32_t shape = (i + t) % 2;
                auto view = VirtualObjectView::create(owner, shape, Vector3(0.2f, 0.4f, 0.2f), Vector3(float(i), 0, 0),
                                                      VORN::Quaternion::IDENTITY);
                view->dirtyFlags[0] = 1;
                view->updateCollisionData();
                const MoveableMesh* unit = shape == VirtualObjectView::kUnitBox ? VirtualObjectView::unitBoxTemplate()
                                                                                : VirtualObjectView::unitCylinderTemplate();
                if (!unit || !view->collisionMesh || view->collisionMesh->meshPositions != unit->positions)
                    ++missingMesh;
                if (view->getOwner().lock() != owner) ++missingMesh;
                held.push_back(std::move(view));
                if (held.size() > 8) {
                    VirtualObjectView::release(held.front());
                    held.erase(held.begin());
                }
            }
            for (auto& v : held) VirtualObjectView::release(v);
        });
    // The application thread asks about the pool meanwhile.
    std::thread reader([&] {
        while (!stop.load()) {
            (void)VirtualObjectView::activeCount();
            (void)VirtualObjectView::pooledCount();
        }
    });
    for (auto& w : workers) w.join();
    stop = true;
    reader.join();
    EXPECT_EQ(missingMesh.load(), 0);
    EXPECT_EQ(VirtualObjectView::activeCount(), active);
    // Every released view comes back once: as many distinct views as the pool holds.
    std::vector<std::shared_ptr<VirtualObjectView>> again;
    const size_t pooled = VirtualObjectView::pooledCount();
    for (size_t i = 0; i < pooled; ++i) again.push_back(VirtualObjectView::acquire(owner, 0));
    for (size_t i = 0; i < again.size(); ++i)
        for (size_t k = i + 1; k < again.size(); ++k) EXPECT_NE(again[i].get(), again[k].get());
    for (auto& v : again) VirtualObjectView::release(v);
}

// Takes every pooled view, so that what a test releases next is all the pool holds.
std::vector<std::shared_ptr<VirtualObjectView>> drainPool(const std::shared_ptr<BaseObject>& owner)
{
    std::vector<std::shared_ptr<VirtualObjectView>> drained;
    while (VirtualObjectView::pooledCount() > 0) drained.push_back(VirtualObjectView::acquire(owner, 0));
    return drained;
}

// Acquires count views into held; the distinct views among them.
std::set<VirtualObjectView*> acquireViews(size_t count, const std::shared_ptr<BaseObject>& owner,
                                          std::vector<std::shared_ptr<VirtualObjectView>>& held)
{
    std::set<VirtualObjectView*> distinct;
    for (size_t i = 0; i < count; ++i) {
        held.push_back(VirtualObjectView::acquire(owner, 0));
        distinct.insert(held.back().get());
    }
    return distinct;
}

void releaseAll(const std::vector<std::shared_ptr<VirtualObjectView>>& views)
{
    for (const auto& view : views) VirtualObjectView::release(view);
}

// Random acquires and releases on four threads, each holding views while it asks for more and
// handing some to another thread to release: no view is handed to two callers at once, each
// comes with the target and shape asked for, and once the threads have ended (their views
// handed back) every view is pooled once.
TEST(LayoutViewPoolThreads, RandomAcquiresAndReleasesOnSeveralThreadsHandEachViewToOneCaller)
{
    const size_t active = VirtualObjectView::activeCount();
    std::mutex heldLock;
    std::set<VirtualObjectView*> heldByCaller;
    std::vector<std::shared_ptr<VirtualObjectView>> handedOver;
    std::atomic<int> twice{0}, wrong{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&, t] {
            auto owner = makeObject<DimBatch>();
            std::mt19937 rng(unsigned(11 + t));
            std::vector<std::shared_ptr<VirtualObjectView>> held;
            const auto releaseOne = [&](std::shared_ptr<VirtualObjectView> view) {
                {
                    std::lock_guard<std::mutex> guard(heldLock);
                    heldByCaller.erase(view.get());
                }
                VirtualObjectView::release(view);
            };
            for (int step = 0; step < 3000; ++step) {
                const unsigned pick = rng() % 10;
                if (pick < 5 || held.empty()) {
                    const int32_t shape = int32_t(rng() % 2);
                    auto view = VirtualObjectView::acquire(owner, shape);
                    if (view->getOwner().lock() != owner || view->shape != shape) ++wrong;
                    {
                        std::lock_guard<std::mutex> guard(heldLock);
                        if (!heldByCaller.insert(view.get()).second) ++twice;
                    }
                    held.push_back(std::move(view));
                } else if (pick < 8) {
                    const size_t at = rng() % held.size();
                    auto view = held[at];
                    held.erase(held.begin() + std::ptrdiff_t(at));
                    if (view->getOwner().lock() != owner) ++wrong;
                    releaseOne(std::move(view));
                } else if (pick < 9) {
                    // Another thread releases it.
                    std::lock_guard<std::mutex> guard(heldLock);
                    handedOver.push_back(std::move(held.back()));
                    held.pop_back();
                } else {
                    std::shared_ptr<VirtualObjectView> view;
                    {
                        std::lock_guard<std::mutex> guard(heldLock);
                        if (handedOver.empty()) continue;
                        view = std::move(handedOver.back());
                        handedOver.pop_back();
                    }
                    releaseOne(std::move(view));
                }
            }
            for (auto& view : held) releaseOne(std::move(view));
        });
    for (auto& w : workers) w.join();
    for (auto& view : handedOver) {
        heldByCaller.erase(view.get());
        VirtualObjectView::release(view);
    }
    EXPECT_EQ(twice.load(), 0);
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_TRUE(heldByCaller.empty());
    EXPECT_EQ(VirtualObjectView::activeCount(), active);
    std::vector<std::shared_ptr<VirtualObjectView>> again;
    const size_t pooled = VirtualObjectView::pooledCount();
    EXPECT_EQ(acquireViews(pooled, nullptr, again).size(), pooled);
    EXPECT_EQ(VirtualObjectView::pooledCount(), 0u);
    releaseAll(again);
}

// Views released on a thread that then ends come back to the next acquires on another thread,
// whichever thread acquired them.
TEST(LayoutViewPoolThreads, ViewsReleasedOnAnEndedThreadComeBackElsewhere)
{
    auto owner = makeObject<DimBatch>();
    const auto drained = drainPool(owner);
    // Some acquired here, some on the worker; all released there, more than a thread keeps.
    std::vector<std::shared_ptr<VirtualObjectView>> views;
    for (int i = 0; i < 90; ++i) views.push_back(VirtualObjectView::acquire(owner, 1));
    std::thread worker([&] {
        for (int i = 0; i < 90; ++i) views.push_back(VirtualObjectView::acquire(owner, 0));
        for (auto& view : views) VirtualObjectView::release(view);
    });
    worker.join();
    ASSERT_EQ(VirtualObjectView::pooledCount(), views.size());
    std::set<VirtualObjectView*> released;
    for (const auto& view : views) {
        released.insert(view.get());
        EXPECT_TRUE(view->getOwner().expired());
    }
    std::vector<std::shared_ptr<VirtualObjectView>> taken;
    EXPECT_EQ(acquireViews(views.size(), owner, taken), released);
    releaseAll(taken);
    releaseAll(drained);
}

// Two threads releasing the same views at once pool each of them once.
TEST(LayoutViewPoolThreads, ConcurrentReleasesOfOneViewPoolItOnce)
{
    auto owner = makeObject<DimBatch>();
    const auto drained = drainPool(owner);
    std::vector<std::shared_ptr<VirtualObjectView>> views;
    for (int i = 0; i < 200; ++i) views.push_back(VirtualObjectView::acquire(owner, i % 2));
    std::atomic<int> ready{0};
    std::vector<std::thread> releasers;
    for (int t = 0; t < 2; ++t)
        releasers.emplace_back([&] {
            ++ready;
            while (ready.load() < 2) {
            }
            releaseAll(views);
        });
    for (auto& r : releasers) r.join();
    EXPECT_EQ(VirtualObjectView::pooledCount(), views.size());
    std::vector<std::shared_ptr<VirtualObjectView>> taken;
    EXPECT_EQ(acquireViews(views.size(), owner, taken).size(), views.size());
    EXPECT_EQ(VirtualObjectView::pooledCount(), 0u);
    releaseAll(taken);
    releaseAll(drained);
}

TEST(LayoutViewPoolThreads, EditsAndRebuildsWhileWorkersReadTheItems)
{
    auto batch = makeObject<DimBatch>();
    std::vector<std::shared_ptr<DimItem>> items;
    for (int i = 0; i < 12; ++i) {
        auto it = batch->createDimItem();
        it->start = Vector3(0, 0, float(i));
        it->end = Vector3(3.6f, 0, float(i));
        it->offset = -0.2f;
        it->updateGeometry();
        items.push_back(it);
    }
    std::atomic<int> heard{0};
    for (const auto& it : items)
        batch->addHandler(it.get(), DimItem::kDimChangedEvent,
                          makeDimChangedEvent(DimItem::kDimChangedEvent,
                                              [&heard](float, const Vector3&, EventSponor*) { ++heard; }));

    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 2; ++t)
        readers.emplace_back([&] {
            while (!stop.load()) {
                for (const auto& it : batch->items()) {
                    std::array<Vector3, 6> lines;
                    std::array<Vector3, 4> ticks;
                    it->copyVertices(lines.data(), ticks.data());
                    // A dimension line is read whole: its two ends lie on one axis line.
                    const bool straight =
                        std::fabs(lines[0].z - lines[1].z) < 1e-4f || std::fabs(lines[0].x - lines[1].x) < 1e-4f;
                    if (!straight || !std::isfinite(lines[0].x)) ++bad;
                }
            }
        });
    // The application thread: typed values, reverts, a new item, and the per-frame rebuild.
    for (int round = 0; round < 60; ++round) {
        for (size_t i = 0; i < items.size(); ++i) {
            DimItem& it = *items[i];
            it.label->setTextUtf8(std::to_string(3000 + 100 * ((round + int(i)) % 9)).c_str());
            it.label->fireEvent(kEventEditCommitted);
            if (round % 7 == 3) it.revertLength();
        }
        if (round % 10 == 0) {
            auto extra = batch->createDimItem();
            extra->start = Vector3(0, 0, -1);
            extra->end = Vector3(0, 0, -1.0f - 0.1f * float(round));
            extra->updateGeometry();
        }
        batch->dirtyFlags[0] = 1;
        batch->updateCollisionData();
    }
    stop = true;
    for (auto& r : readers) r.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_GT(heard.load(), 0);
    ASSERT_TRUE(batch->lineVertices);
    EXPECT_EQ(batch->lineVertices->size(), batch->items().size() * 6);
}

}  // namespace
