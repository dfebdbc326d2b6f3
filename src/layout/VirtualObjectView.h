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
#include <utility>
#include <vector>

#include "geometry/MoveableMesh.h"
#include "model/BaseObject.h"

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

    static std::shared_ptr<VirtualObjectView> acquire(const std::shared_ptr<BaseObject>& target, int32_t shape);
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

    // Takes the view into use for target with the given shape; true when the shape changed.
    bool takeUp(const std::shared_ptr<BaseObject>& target, int32_t shape);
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

}  // namespace zel
