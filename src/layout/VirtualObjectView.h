// A light scene object standing in the 3D view for part of another model object (its target):
// a unit box or cylinder scaled by its node at a control point of a beam or column, or a flat
// shape from an outline on a wall. It is picked like a model object and asking for its owner
// yields the target; it is never saved. Released views wait in a process-wide pool and are
// reused, the last released first; views are never destroyed.
//
// Each thread keeps a few released views of its own in front of the shared free list, so most
// acquires and releases take no lock; the shared list's spin lock is taken when a thread's
// views run out or overflow, and a thread that ends hands its views to the shared list. On one
// thread the views come back in the same order as from a single list. Hiding a released view,
// resetting its colour class and refreshing it run on the application thread (a release from
// a worker leaves them to the view's next refresh there). The unit templates are built once.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "geometry/MoveableMesh.h"
#include "model/BaseObject.h"
#include "render/SceneNodePool.h"

namespace zel {

class MultiLine;

class VirtualObjectView : public BaseObject {
public:
    static constexpr uint32_t kTypeFlag = 0x4;
    // A run of element tags: from its start element on, up to the next run's start.
    using TagRun = std::pair<int32_t, int32_t>;
    enum Shape : int32_t { kUnitBox = 0, kUnitCylinder = 1, kOutline = 2 };

    VirtualObjectView();
    ~VirtualObjectView() override;

    // A view for target showing shape: the last released view of this thread (inline), else one
    // from the shared list or a new one.
    [[gnu::always_inline]] static std::shared_ptr<VirtualObjectView> acquire(const std::shared_ptr<BaseObject>& target,
                                                                             int32_t shape)
    {
        return takeOrMake(target, shape);
    }
    // The same for a target of a class derived from BaseObject, linked without a converted copy
    // of its pointer.
    template <class T>
        requires(std::is_base_of_v<BaseObject, T> && !std::is_same_v<T, BaseObject>)
    [[gnu::always_inline]] static std::shared_ptr<VirtualObjectView> acquire(const std::shared_ptr<T>& target,
                                                                             int32_t shape)
    {
        return takeOrMake(target, shape);
    }
    static std::shared_ptr<VirtualObjectView> create(const std::shared_ptr<BaseObject>& target, int32_t shape,
                                                     const VORN::Vector3& scale, const VORN::Vector3& position,
                                                     const VORN::Quaternion& orientation);
    static std::shared_ptr<VirtualObjectView> clone(const std::shared_ptr<VirtualObjectView>& view);
    // Back to the pool; null views and views not in use are ignored.
    static void release(const std::shared_ptr<VirtualObjectView>& view);
    // The shape the view shows (box, cylinder or outline); a change marks the render data dirty.
    int32_t mode() const { return shape; }
    void setMode(int32_t value);
    // Shape 2 with its own copy of the outline, at unit scale; tagRuns tags the elements
    // (triangles) of the outline's fill.
    void setOutline(const MultiLine& value, std::vector<TagRun> tagRuns = {});
    // One tag per element: each run's tag repeated up to the next run's start, the last up to
    // count (0 before the first run).
    static std::vector<int32_t> expandTagRuns(const std::vector<TagRun>& runs, size_t count);

    const uint32_t& getTypeFlag() const override;
    void setRemoved(bool value, bool tellLink, bool record) override;
    // The pick mesh: the outline's fill, else the shared unit box or cylinder.
    void updateCollisionData() override;
    void updateCollisionDataEx() override { updateCollisionData(); }
    std::weak_ptr<BaseObject> getOwner() const override { return target; }

    // Views pooled (in the shared list and the threads' own) and views in use (tests and
    // diagnostics); exact while no other thread acquires or releases.
    static size_t pooledCount();
    static size_t activeCount();
    // The shared templates; null until built.
    static const MoveableMesh* unitBoxTemplate();
    static const MoveableMesh* unitCylinderTemplate();

    // What an acquire and a release read and write, with the pool's own state in between,
    // fills one cache line of the view (besides its display flags and reference count).
    alignas(64) int32_t shape = kUnitBox;

private:
    // 1 while in use: release takes the view back only from 1, so a view is pooled once however
    // many threads release it.
    std::atomic<uint8_t> inUse_{0};
    // Set on release, taken by the reset on the application thread (or cleared by a reuse).
    std::atomic<uint8_t> hidePending_{0};
    std::atomic<uint8_t> colourResetPending_{0};
    // The pool's one reference to the view, handed out as a copy on each acquire.
    std::shared_ptr<VirtualObjectView> self_;

public:
    std::weak_ptr<BaseObject> target;
    std::shared_ptr<MultiLine> outline;
    std::vector<TagRun> outlineTagRuns;
    uint64_t reserved[2] = {0, 0};

private:
    friend class VirtualObjectViewListPool;

    // A thread's own released views, the last released on top; only its thread touches them.
    // Reached inline by acquire and release, so that taking a view from it and putting one back
    // cost no call.
    struct ThreadViews {
        static constexpr uint32_t kCapacity = 64;
        // Views moved to or from the shared list at once when the cache overflows or runs out.
        static constexpr uint32_t kBatch = 32;
        VirtualObjectView* views[kCapacity];
        uint32_t size = 0;
        // size, for the counts read on other threads.
        std::atomic<uint32_t> sharedSize{0};

        void setSize(uint32_t value)
        {
            size = value;
            sharedSize.store(value, std::memory_order_relaxed);
        }
    };
    // The shared list, the threads' caches and what acquire and release do beyond their inline
    // part (VirtualObjectView.cpp).
    struct Pool;
    // Trivially constructed and destroyed, so reaching it costs no initialisation check; made by
    // the first release or acquire on a thread that finds none.
    static constinit thread_local ThreadViews* threadViews_;

    // The parts of acquire and release that are not inline: a view from the shared list or a
    // new one; and a release that has an outline to drop, showing or a colour class to reset,
    // runs off the application thread or finds this thread's cache full or missing.
    static std::shared_ptr<VirtualObjectView> acquireFromShared(const std::shared_ptr<BaseObject>& target,
                                                                int32_t shape);
    static void finishRelease(VirtualObjectView* view);
    // The refresh a reused view whose shape changed needs for its new mesh.
    void queueReshaped();

    // Takes the view into use for target with the given shape; true when the shape changed.
    template <class T>
    bool takeUp(const std::shared_ptr<T>& target, int32_t shape);
    template <class T>
    static std::shared_ptr<VirtualObjectView> takeOrMake(const std::shared_ptr<T>& target, int32_t shape);
    // Hands out a view taken from the pool's lists for target with the given shape.
    template <class T>
    static std::shared_ptr<VirtualObjectView> handOut(VirtualObjectView* view, const std::shared_ptr<T>& target,
                                                      int32_t shape);
    // Queues the refresh a view taken up needs: a new one for its first pick mesh, a reused one
    // whose shape changed for its new mesh.
    void queueAfterTakeUp(bool fresh, bool reshaped);
    // Drops the outline and hides the view and resets its colour class (at once on the
    // application thread, else marked for its next refresh there); the target is already
    // cleared. True on the application thread.
    bool resetForPool();
    // Hiding and colour reset of a released view, on the application thread.
    void applyReleaseReset();
    // The same, done at once by a release on the application thread.
    void hideAndResetColourClass();
    void resetColourClass();

    // Place in a list pool's list of views in use (swap-removed on release), -1 while pooled.
    int64_t activeAt_ = -1;
};

template <class T>
[[gnu::always_inline]] inline std::shared_ptr<VirtualObjectView> VirtualObjectView::takeOrMake(
    const std::shared_ptr<T>& owner, int32_t value)
{
    ThreadViews* cache = threadViews_;
    if (!cache || cache->size == 0) [[unlikely]]
        return acquireFromShared(owner, value);
    VirtualObjectView* view = cache->views[cache->size - 1];
    cache->setSize(cache->size - 1);
    return handOut(view, owner, value);
}

template <class T>
inline std::shared_ptr<VirtualObjectView> VirtualObjectView::handOut(VirtualObjectView* view,
                                                                     const std::shared_ptr<T>& owner, int32_t value)
{
    // Taken from the lists, the view is this thread's alone until it is marked in use.
    const bool reshaped = view->takeUp(owner, value);
    view->inUse_.store(1, std::memory_order_release);
    if (reshaped) view->queueReshaped();
    return view->self_;
}

template <class T>
inline bool VirtualObjectView::takeUp(const std::shared_ptr<T>& owner, int32_t value)
{
    target = owner;
    hidePending_.store(0, std::memory_order_relaxed);
    const bool reshaped = shape != value;
    shape = value;
    return reshaped;
}

inline void VirtualObjectView::release(const std::shared_ptr<VirtualObjectView>& view)
{
    VirtualObjectView* v = view.get();
    if (!v) return;
    // Only the release that finds the view in use takes it back; until it is pooled again the
    // view is in no list, so no other thread can take it while it is being reset.
    if (!v->inUse_.exchange(0, std::memory_order_acq_rel)) return;
    v->target.reset();
    ThreadViews* cache = threadViews_;
    // Inline: a view with nothing to reset beyond its pending marks, released on the
    // application thread into a cache with room; the rest as resetForPool and the pool's lists.
    if (v->outline || (v->displayFlags & kVisible) || (v->lineStyle & 0xF) || !cache ||
        cache->size == ThreadViews::kCapacity || !onApplicationThread()) [[unlikely]] {
        finishRelease(v);
        return;
    }
    v->hidePending_.store(0, std::memory_order_relaxed);
    v->colourResetPending_.store(0, std::memory_order_relaxed);
    cache->views[cache->size] = v;
    cache->setSize(cache->size + 1);
}

}  // namespace zel
