#include "layout/VirtualObjectView.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "geometry/MultiLine.h"
#include "geometry/PolylineRenderBuffers.h"
#include "geometry/SingleLine.h"
#include "geometry/SweptMesh.h"
#include "model/ObjectRefresh.h"
#include "model/SceneNodePool.h"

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
        }
        if (view) {
            view->target = target;
            view->hidePending_ = 0;
            reshaped = view->shape != shape;
            view->shape = shape;
        }
    }
    if (!view) {
        view = makeObject<VirtualObjectView>();
        view->shape = shape;
        view->target = target;
    } else if (reshaped) {
        view->markRenderDataDirty();
    }
    {
        PoolGuard guard;
        Pool& p = pool();
        view->activeAt_ = int64_t(p.active.size());
        p.active.push_back(view);
    }
    queueObjectRefresh(view.get());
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
    // Display options and name of the source view.
    view->displayFlags = source->displayFlags;
    view->name = source->name;
    if (source->outline) view->setOutline(*source->outline);
    return view;
}

void VirtualObjectView::release(const std::shared_ptr<VirtualObjectView>& view)
{
    if (!view) return;
    {
        PoolGuard guard;
        if (view->activeAt_ < 0) return;
        Pool& p = pool();
        const size_t at = size_t(view->activeAt_);
        if (at + 1 != p.active.size()) {
            p.active[at] = std::move(p.active.back());
            p.active[at]->activeAt_ = int64_t(at);
        }
        p.active.pop_back();
        view->activeAt_ = -1;
        view->target.reset();
        view->hidePending_ = 1;
        view->colourResetPending_ = 1;
        p.free.push_back(view);
    }
    if (view->outline) {
        view->outline.reset();
        view->markRenderDataDirty();
    }
    if (onApplicationThread())
        view->applyReleaseReset();
    else
        queueObjectRefresh(view.get());
}

void VirtualObjectView::applyReleaseReset()
{
    if (hidePending_) {
        hidePending_ = 0;
        if (displayFlags & kVisible) setVisible(false);
    }
    if (colourResetPending_) {
        colourResetPending_ = 0;
        if ((displayFlags & 0xF) != 0) {
            displayFlags &= ~0xFu;
            applyColourClassRenderQueue();
        }
    }
}

void VirtualObjectView::setOutline(const MultiLine& value)
{
    if (!outline) outline = std::make_shared<MultiLine>();
    outline->assign(value);
    shape = kOutline;
    setScaleIfChanged(Vector3::UNIT_SCALE);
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
        setCollisionMeshEx(VORN::Aabb(), nullptr, nullptr, nullptr, nullptr);
        return;
    }
    const MoveableMesh& mesh = shape == kUnitBox ? boxTemplate() : cylinderTemplate();
    setCollisionMesh(mesh.getBounds(), mesh.positions, mesh.triangles, nullptr);
    setCollisionMeshEx(mesh.getBounds(), mesh.positions, mesh.polygonNormals, mesh.triangles, nullptr);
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
