#include "layout/VirtualObjectView.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <mutex>
#include <vector>

#include "geometry/MultiLine.h"
#include "geometry/PolylineRenderBuffers.h"
#include "geometry/SingleLine.h"
#include "geometry/SweptMesh.h"
#include "layout/SpinGuard.h"
#include "model/CommonAttributes.h"
#include "model/ObjectRefresh.h"
#include "render/CollisionData3.h"
#include "render/SceneNodePool.h"

namespace zel {

using VORN::Quaternion;
using VORN::Vector3;

// The shared part of the pool: below the threads' caches, the last released on top.
struct VirtualObjectView::Pool {
    std::vector<VirtualObjectView*> free;
    // Every view made, in order (the views own themselves, see self_).
    std::vector<VirtualObjectView*> made;
    std::vector<ThreadViews*> caches;
    std::atomic<uint8_t> lock{0};

    static Pool& shared()
    {
        static Pool* p = new Pool;  // lives for the program: views are never destroyed
        return *p;
    }

    // Holds the shared list's lock.
    class Guard : public SpinGuard {
    public:
        Guard() : SpinGuard(shared().lock) {}
    };

    // Hands the thread's cache to the shared list when the thread ends.
    struct CacheCloser {
        ~CacheCloser()
        {
            ThreadViews* cache = threadViews_;
            cacheClosed = true;
            threadViews_ = nullptr;
            if (!cache) return;
            {
                Guard guard;
                Pool& p = shared();
                p.free.insert(p.free.end(), cache->views, cache->views + cache->size);
                p.caches.erase(std::find(p.caches.begin(), p.caches.end(), cache));
            }
            delete cache;
        }
    };
    static thread_local CacheCloser cacheCloser;
    // Set once the thread's cache is handed back: later calls on the thread (from destructors
    // that run after) use the shared list directly.
    static constinit thread_local bool cacheClosed;

    // The thread's cache, made and listed on first use; null once the thread has handed it back.
    static ThreadViews* threadCache()
    {
        if (threadViews_ || cacheClosed) return threadViews_;
        (void)&cacheCloser;  // registers the hand-back at thread end
        auto* cache = new ThreadViews;
        {
            Guard guard;
            shared().caches.push_back(cache);
        }
        threadViews_ = cache;
        return cache;
    }

    // A pooled view, or null when none is free, for a thread whose cache is empty or gone
    // (acquire takes from a cache that has views inline): the cache is refilled from the top of
    // the shared list.
    static VirtualObjectView* takePooledView()
    {
        ThreadViews* cache = threadCache();
        assert(!cache || cache->size == 0);  // the refill below writes from the cache's bottom
        Guard guard;
        Pool& p = shared();
        if (p.free.empty()) return nullptr;
        if (!cache) {
            VirtualObjectView* view = p.free.back();
            p.free.pop_back();
            return view;
        }
        // The top of the shared list in order, the one to hand out now on top.
        const size_t moved = std::min<size_t>(ThreadViews::kBatch, p.free.size());
        std::copy(p.free.end() - std::ptrdiff_t(moved), p.free.end(), cache->views);
        p.free.resize(p.free.size() - moved);
        VirtualObjectView* view = cache->views[moved - 1];
        cache->setSize(uint32_t(moved - 1));
        return view;
    }

    // Puts a released view on top of the thread's cache; a full cache first moves its bottom
    // half to the top of the shared list, which keeps the order of the two together.
    static void poolView(VirtualObjectView* view)
    {
        ThreadViews* cache = threadViews_;
        if (cache && cache->size < ThreadViews::kCapacity) {
            cache->views[cache->size] = view;
            cache->setSize(cache->size + 1);
            return;
        }
        cache = threadCache();
        if (!cache) {
            Guard guard;
            shared().free.push_back(view);
            return;
        }
        if (cache->size == ThreadViews::kCapacity) {
            // Under the lock, so that the counts see each view once.
            Guard guard;
            Pool& p = shared();
            p.free.insert(p.free.end(), cache->views, cache->views + ThreadViews::kBatch);
            std::copy(cache->views + ThreadViews::kBatch, cache->views + cache->size, cache->views);
            cache->setSize(cache->size - ThreadViews::kBatch);
        }
        cache->views[cache->size] = view;
        cache->setSize(cache->size + 1);
    }

    // Views in the shared list and in every thread's cache; the caller holds the lock.
    static size_t pooledCountLocked()
    {
        const Pool& p = shared();
        size_t n = p.free.size();
        for (const ThreadViews* cache : p.caches) n += cache->sharedSize.load(std::memory_order_relaxed);
        return n;
    }
};

constinit thread_local VirtualObjectView::ThreadViews* VirtualObjectView::threadViews_ = nullptr;
thread_local VirtualObjectView::Pool::CacheCloser VirtualObjectView::Pool::cacheCloser;
constinit thread_local bool VirtualObjectView::Pool::cacheClosed = false;

namespace {

std::once_flag boxOnce, cylinderOnce;
std::unique_ptr<MoveableMesh> boxMesh, cylinderMesh;

std::unique_ptr<MoveableMesh> sweepUnit(const std::vector<std::pair<Vector3, float>>& outline)
{
    MultiLine section;
    for (const auto& [p, arc] : outline) section.addPoint(p, arc);
    section.closeCurrentLine(true);
    MultiLine path;
    path.addPoint(Vector3(0, -0.5f, 0));
    path.addPoint(Vector3(0, 0.5f, 0));
    path.closeCurrentLine(false);
    auto mesh = buildExtrudedMesh(&section, path, 3, true, 32);
    if (mesh) mesh->updatePolygonNormals();
    return mesh;
}

const MoveableMesh& boxTemplate()
{
    std::call_once(boxOnce, [] {
        boxMesh = sweepUnit({{Vector3(-0.5f, 0, -0.5f), 0}, {Vector3(0.5f, 0, -0.5f), 0}, {Vector3(0.5f, 0, 0.5f), 0},
                             {Vector3(-0.5f, 0, 0.5f), 0}});
    });
    return *boxMesh;
}

const MoveableMesh& cylinderTemplate()
{
    std::call_once(cylinderOnce, [] {
        cylinderMesh = sweepUnit({{Vector3(-0.5f, 0, 0), -0.5f}, {Vector3(0, 0, -0.5f), -0.5f},
                                  {Vector3(0.5f, 0, 0), -0.5f}, {Vector3(0, 0, 0.5f), -0.5f}});
    });
    return *cylinderMesh;
}

}  // namespace

VirtualObjectView::VirtualObjectView() = default;
VirtualObjectView::~VirtualObjectView() = default;

const uint32_t& VirtualObjectView::getTypeFlag() const
{
    static const uint32_t flag = kTypeFlag;
    return flag;
}

std::shared_ptr<VirtualObjectView> VirtualObjectView::acquireFromShared(const std::shared_ptr<BaseObject>& target,
                                                                        int32_t shape)
{
    if (VirtualObjectView* view = Pool::takePooledView()) return handOut(view, target, shape);
    auto view = makeObject<VirtualObjectView>();
    view->shape = shape;
    view->target = target;
    view->self_ = view;
    view->inUse_.store(1, std::memory_order_release);
    {
        Pool::Guard guard;
        Pool::shared().made.push_back(view.get());
    }
    view->queueAfterTakeUp(true, false);
    return view;
}

void VirtualObjectView::queueReshaped() { queueAfterTakeUp(false, true); }

void VirtualObjectView::queueAfterTakeUp(bool fresh, bool reshaped)
{
    if (fresh) {
        // A new view goes on the refresh queue once, for its first pick mesh.
        queueObjectRefresh(this);
    } else if (reshaped) {
        // A reused view needs a refresh only when its mesh changes; otherwise its mesh and the
        // showing done by its owner (create) stand.
        markRenderDataDirty();
        queueObjectRefresh(this);
    }
}

std::shared_ptr<VirtualObjectView> VirtualObjectView::create(const std::shared_ptr<BaseObject>& target, int32_t shape,
                                                             const Vector3& scale, const Vector3& position,
                                                             const Quaternion& orientation)
{
    auto view = acquire(target, shape);
    view->setPosition(position, false, false);
    view->setScaleIfChanged(scale);
    view->setOrientation(orientation, false);
    view->setVisible(true);
    view->setOptionBits5(true);
    return view;
}

std::shared_ptr<VirtualObjectView> VirtualObjectView::clone(const std::shared_ptr<VirtualObjectView>& source)
{
    if (!source) return nullptr;
    auto view = create(source->target.lock(), source->shape, source->getScale(), source->getPosition(),
                       source->getOrientation());
    // Colours, display options and name of the source view.
    copyCommonAttributes(*view, *source);
    if (source->outline) view->setOutline(*source->outline, source->outlineTagRuns);
    return view;
}

void VirtualObjectView::finishRelease(VirtualObjectView* v)
{
    const bool here = v->resetForPool();
    Pool::poolView(v);
    if (!here) queueObjectRefresh(v);
}

bool VirtualObjectView::resetForPool()
{
    if (outline) {
        outline.reset();
        outlineTagRuns.clear();
        markRenderDataDirty();
    }
    const bool here = onApplicationThread();
    if (here) {
        hideAndResetColourClass();
    } else {
        hidePending_.store(1, std::memory_order_relaxed);
        colourResetPending_.store(1, std::memory_order_relaxed);
    }
    return here;
}

void VirtualObjectView::applyReleaseReset()
{
    // A plain look first: the flags are rarely set.
    if (hidePending_.load(std::memory_order_relaxed) && hidePending_.exchange(0)) {
        if (displayFlags & kVisible) setVisible(false);
    }
    if (colourResetPending_.load(std::memory_order_relaxed) && colourResetPending_.exchange(0)) resetColourClass();
}

void VirtualObjectView::hideAndResetColourClass()
{
    hidePending_.store(0, std::memory_order_relaxed);
    colourResetPending_.store(0, std::memory_order_relaxed);
    if (displayFlags & kVisible) setVisible(false);
    resetColourClass();
}

void VirtualObjectView::resetColourClass()
{
    // The colour class is the low four bits of the line style (the display word's low bits are
    // the show switches, which a reused view must keep).
    if ((lineStyle & 0xF) != 0) {
        lineStyle &= ~0xF;
        applyColourClassRenderQueue();
    }
}

void VirtualObjectView::setOutline(const MultiLine& value, std::vector<TagRun> tagRuns)
{
    outlineTagRuns = std::move(tagRuns);
    if (!outline) outline = std::make_shared<MultiLine>();
    outline->assign(value);
    shape = kOutline;
    setScaleIfChanged(Vector3::UNIT_SCALE);
    markRenderDataDirty();
}

void VirtualObjectView::setMode(int32_t value)
{
    if (shape == value) return;
    shape = value;
    markRenderDataDirty();
}

void VirtualObjectView::setRemoved(bool value, bool tellLink, bool /*record*/)
{
    setVisible(value);
    if (!tellLink) return;
    for (auto owner = target.lock(); owner; owner = owner->getOwner().lock())
        if (owner->onControlPointDeleted(owner.get(), this, !value)) break;
}

void VirtualObjectView::updateCollisionData()
{
    if (onApplicationThread()) applyReleaseReset();
    if (!dirtyFlags[0] || isRemoved()) return;
    dirtyFlags[0] = 0;
    if (shape == kOutline && outline) {
        // The outline's own fill, within its bounds.
        const VORN::Aabb box = buildFillBuffers(*outline);
        const MultiLine::RenderBuffers& buffers = outline->buffers();
        setCollisionMesh(box, buffers.fillPoints, buffers.fillIndices, nullptr);
        const size_t elements = buffers.fillIndices ? buffers.fillIndices->size() / 3 : 0;
        const std::vector<int32_t> tags = expandTagRuns(outlineTagRuns, elements);
        collisionMesh->elementTags = std::make_shared<IndexArray>(tags.size());
        for (size_t i = 0; i < tags.size(); ++i) (*collisionMesh->elementTags)[i] = tags[i];
        setCollisionMeshEx(VORN::Aabb(), nullptr, nullptr, nullptr, nullptr);
        return;
    }
    const MoveableMesh& mesh = shape == kUnitBox ? boxTemplate() : cylinderTemplate();
    if (collisionMesh) collisionMesh->elementTags.reset();
    setCollisionMesh(mesh.getBounds(), mesh.positions, mesh.triangles, nullptr);
    setCollisionMeshEx(mesh.getBounds(), mesh.positions, mesh.polygonNormals, mesh.triangles, nullptr);
}

std::vector<int32_t> VirtualObjectView::expandTagRuns(const std::vector<TagRun>& runs, size_t count)
{
    std::vector<int32_t> tags(count, 0);
    for (size_t r = 0; r < runs.size(); ++r) {
        const size_t from = size_t(std::max(runs[r].first, 0));
        const size_t to = r + 1 < runs.size() ? size_t(std::max(runs[r + 1].first, 0)) : count;
        for (size_t i = from; i < std::min(to, count); ++i) tags[i] = runs[r].second;
    }
    return tags;
}

size_t VirtualObjectView::pooledCount()
{
    Pool::Guard guard;
    return Pool::pooledCountLocked();
}

size_t VirtualObjectView::activeCount()
{
    Pool::Guard guard;
    // Read while other threads acquire and release, the caches' sizes may count a view that
    // moved from one thread to another twice.
    const size_t pooled = Pool::pooledCountLocked(), made = Pool::shared().made.size();
    return made > pooled ? made - pooled : 0;
}

const MoveableMesh* VirtualObjectView::unitBoxTemplate() { return boxMesh.get(); }
const MoveableMesh* VirtualObjectView::unitCylinderTemplate() { return cylinderMesh.get(); }

}  // namespace zel
