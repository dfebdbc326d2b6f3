#include "layout/VirtualObjectView.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "geometry/MultiLine.h"
#include "geometry/PolylineRenderBuffers.h"
#include "geometry/SingleLine.h"
#include "geometry/SweptMesh.h"
#include "model/CommonAttributes.h"
#include "model/ObjectRefresh.h"
#include "render/CollisionData3.h"
#include "render/SceneNodePool.h"

namespace zel {

using VORN::Quaternion;
using VORN::Vector3;

namespace {

struct Pool {
    std::vector<std::shared_ptr<VirtualObjectView>> free;
    std::vector<std::shared_ptr<VirtualObjectView>> active;
    std::atomic<uint8_t> lock{0};
};

Pool& pool()
{
    static Pool* p = new Pool;  // lives for the program: pooled views are never destroyed
    return *p;
}

class PoolGuard {
public:
    PoolGuard() : lock_(pool().lock)
    {
        while (lock_.exchange(1, std::memory_order_acquire)) {
        }
    }
    ~PoolGuard() { lock_.store(0, std::memory_order_release); }

private:
    std::atomic<uint8_t>& lock_;
};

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

std::shared_ptr<VirtualObjectView> VirtualObjectView::acquire(const std::shared_ptr<BaseObject>& target, int32_t shape)
{
    std::shared_ptr<VirtualObjectView> view;
    bool reshaped = false;
    {
        PoolGuard guard;
        Pool& p = pool();
        if (!p.free.empty()) {
            view = std::move(p.free.back());
            p.free.pop_back();
            view->target = target;
            view->hidePending_.store(0, std::memory_order_relaxed);
            reshaped = view->shape != shape;
            view->shape = shape;
            view->activeAt_ = int64_t(p.active.size());
            p.active.push_back(view);
        }
    }
    if (!view) {
        view = makeObject<VirtualObjectView>();
        view->shape = shape;
        view->target = target;
        PoolGuard guard;
        Pool& p = pool();
        view->activeAt_ = int64_t(p.active.size());
        p.active.push_back(view);
        // A new view goes on the refresh queue once, for its first pick mesh.
        queueObjectRefresh(view.get());
    } else if (reshaped) {
        // A reused view needs a refresh only when its mesh changes; otherwise its mesh and the
        // showing done by its owner (create) stand.
        view->markRenderDataDirty();
        queueObjectRefresh(view.get());
    }
    return view;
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

void VirtualObjectView::release(const std::shared_ptr<VirtualObjectView>& view)
{
    if (!view) return;
    // The list's own reference is moved out and later into the free list: no count changes on
    // the way (each is an atomic operation, the bulk of a release).
    std::shared_ptr<VirtualObjectView> held;
    {
        PoolGuard guard;
        if (view->activeAt_ < 0) return;
        Pool& p = pool();
        const size_t at = size_t(view->activeAt_);
        held = std::move(p.active[at]);
        if (at + 1 != p.active.size()) {
            p.active[at] = std::move(p.active.back());
            p.active[at]->activeAt_ = int64_t(at);
        }
        p.active.pop_back();
        view->activeAt_ = -1;
        view->target.reset();
    }
    // Between the two holds of the lock the view is in neither list: no other thread can take
    // it while it is being reset.
    if (view->outline) {
        view->outline.reset();
        view->outlineTagRuns.clear();
        view->markRenderDataDirty();
    }
    const bool here = onApplicationThread();
    if (here) {
        view->hideAndResetColourClass();
    } else {
        view->hidePending_.store(1, std::memory_order_relaxed);
        view->colourResetPending_.store(1, std::memory_order_relaxed);
    }
    {
        PoolGuard guard;
        pool().free.push_back(std::move(held));
    }
    if (!here) queueObjectRefresh(view.get());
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
        setCollisionMesh(box, outline->fillPoints, outline->fillIndices, nullptr);
        const size_t elements = outline->fillIndices ? outline->fillIndices->size() / 3 : 0;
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
    PoolGuard guard;
    return pool().free.size();
}

size_t VirtualObjectView::activeCount()
{
    PoolGuard guard;
    return pool().active.size();
}

const MoveableMesh* VirtualObjectView::unitBoxTemplate() { return boxMesh.get(); }
const MoveableMesh* VirtualObjectView::unitCylinderTemplate() { return cylinderMesh.get(); }

}  // namespace zel
