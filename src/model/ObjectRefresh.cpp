#include "model/ObjectRefresh.h"

#include <algorithm>

#include "model/BaseObject.h"
#include "model/ObjectLists.h"
#include "model/SceneNodePool.h"
#include "render/CollisionData3.h"
#include "render/DynamicRenderable.h"
#include "render/RenderManager.h"
#include "vorn/core/SceneNode.h"

namespace zel {

// ---- Lists -----------------------------------------------------------------------------------

ObjectLists& ObjectLists::get()
{
    static ObjectLists lists;
    return lists;
}

void ObjectLists::append(int list, BaseObject* object)
{
    std::vector<BaseObject*>& v = listOf(list);
    object->listIndex_[list] = static_cast<int64_t>(v.size());
    v.push_back(object);
}

void ObjectLists::remove(int list, BaseObject* object)
{
    const int64_t at = object->listIndex_[list];
    if (at < 0)
        return;
    std::vector<BaseObject*>& v = listOf(list);
    // Swap with the last entry: constant time, so that destroying many objects stays linear.
    BaseObject* last = v.back();
    v[static_cast<size_t>(at)] = last;
    last->listIndex_[list] = at;
    v.pop_back();
    object->listIndex_[list] = -1;
    if (list == 2 && static_cast<size_t>(at) != v.size())
        allSorted = false;
}

BaseObject* ObjectLists::popBack(int list)
{
    std::vector<BaseObject*>& v = listOf(list);
    BaseObject* object = v.back();
    v.pop_back();
    object->listIndex_[list] = -1;
    return object;
}

void ObjectLists::sortAll()
{
    if (allSorted)
        return;
    std::sort(allObjects.begin(), allObjects.end(), [](const BaseObject* a, const BaseObject* b) {
        if (a->meshPending != b->meshPending)
            return a->meshPending < b->meshPending;
        return std::less<const BaseObject*>()(a, b);
    });
    for (size_t i = 0; i < allObjects.size(); ++i)
        allObjects[i]->listIndex_[2] = static_cast<int64_t>(i);
    allSorted = true;
}

void ObjectLists::registerObject(BaseObject* object)
{
    ObjectListsLock guard(*this);
    append(1, object);
    append(2, object);
    allSorted = false;
}

void ObjectLists::unregisterObject(BaseObject* object)
{
    ObjectListsLock guard(*this);
    if (object->listIndex_[0] >= 0)
        remove(0, object);
    else
        remove(1, object);
    remove(2, object);
    pendingSet.erase(object);
    if (checkMarkTarget == object)
        checkMarkTarget = nullptr;
}

bool ObjectLists::published(const BaseObject* object) { return object->published_; }
void ObjectLists::markPublished(BaseObject* object) { object->published_ = true; }
bool ObjectLists::listed(const BaseObject* object, int list) { return object->listIndex_[list] >= 0; }

void ObjectLists::clearAll()
{
    ObjectListsLock guard(*this);
    for (int l = 0; l < 3; ++l) {
        for (BaseObject* o : listOf(l))
            o->listIndex_[l] = -1;
        listOf(l).clear();
    }
    pendingSet.clear();
    deferred.clear();
    allSorted = true;
    deferredTotal = 0.0f;
    deferredThreshold = 0.0f;
}

void clearObjectLists() { ObjectLists::get().clearAll(); }

ObjectListSizes objectListSizes()
{
    ObjectLists& l = ObjectLists::get();
    ObjectListsLock guard(l);
    return {l.refreshQueue.size(), l.newObjects.size(), l.allObjects.size(), l.pendingSet.size(), l.deferred.size()};
}

namespace {
bool inList(const std::vector<BaseObject*>& v, const BaseObject* o)
{
    return std::find(v.begin(), v.end(), o) != v.end();
}
}  // namespace

bool isInNewObjects(const BaseObject* object)
{
    ObjectLists& l = ObjectLists::get();
    ObjectListsLock guard(l);
    return inList(l.newObjects, object);
}

bool isInAllObjects(const BaseObject* object)
{
    ObjectLists& l = ObjectLists::get();
    ObjectListsLock guard(l);
    return inList(l.allObjects, object);
}

bool isInRefreshQueue(const BaseObject* object)
{
    ObjectLists& l = ObjectLists::get();
    ObjectListsLock guard(l);
    return inList(l.refreshQueue, object);
}

void setCheckMarkDisplayTarget(BaseObject* object)
{
    ObjectLists& l = ObjectLists::get();
    ObjectListsLock guard(l);
    l.checkMarkTarget = object;
}

BaseObject* checkMarkDisplayTarget()
{
    ObjectLists& l = ObjectLists::get();
    ObjectListsLock guard(l);
    return l.checkMarkTarget;
}

// ---- BaseObject parts that use the lists --------------------------------------------------------

void BaseObject::publish()
{
    // An object made on a worker is still that task's to finish; it reaches the pass when the
    // application thread takes it over and queues it (queueObjectRefresh publishes it then).
    if (!onApplicationThread())
        return;
    ObjectLists& l = ObjectLists::get();
    ObjectListsLock guard(l);
    published_ = true;
}

void BaseObject::setMeshPending(bool value)
{
    ObjectLists& l = ObjectLists::get();
    ObjectListsLock guard(l);
    meshPending = value ? 1 : 0;
    l.allSorted = false;
    if (value)
        l.pendingSet.insert(this);
}

void queueObjectRefresh(BaseObject* object)
{
    if (!object)
        return;
    ObjectLists& l = ObjectLists::get();
    ObjectListsLock guard(l);
    // Whoever queues holds the object, so it is shared-owned by now.
    ObjectLists::markPublished(object);
    if (!ObjectLists::listed(object, 0)) {
        // An object still waiting in the new-objects list moves over, so that it sits in one
        // list at a time (the destructor looks in one of the two).
        l.remove(1, object);
        l.append(0, object);
    }
}

void queueRefreshRecursive(BaseObject* object)
{
    if (!object)
        return;
    queueObjectRefresh(object);
    for (const std::shared_ptr<BaseObject>& child : object->getChildren())
        queueRefreshRecursive(child.get());
}

std::vector<std::shared_ptr<BaseObject>> BaseObject::collectPickableObjects()
{
    std::vector<std::shared_ptr<BaseObject>> out;
    ObjectLists& l = ObjectLists::get();
    ObjectListsLock guard(l);
    l.sortAll();
    for (BaseObject* o : l.allObjects) {
        if (o->meshPending != 0)
            break;
        if (!o->published_ || !o->isDisplayed() || !o->isShownInHierarchy() || o->isRemoved())
            continue;
        if (auto shared = o->weak_from_this().lock())
            out.push_back(std::move(shared));
    }
    return out;
}

// ---- Refresh pass ---------------------------------------------------------------------------------

namespace {

// Takes up to `limit` objects from the back of a list into the work list. Objects whose last
// owner is already gone, or that are not shared-owned yet, cannot be locked: the first are
// about to be removed by their destructor, the second are still being made on another thread;
// both are left in the list for their destructor or a later pass.
void drain(ObjectLists& l, int list, size_t limit, std::vector<std::shared_ptr<BaseObject>>& work)
{
    std::vector<BaseObject*> keep;
    size_t taken = 0;
    std::vector<BaseObject*>& v = l.listOf(list);
    while (taken < limit && !v.empty()) {
        BaseObject* o = l.popBack(list);
        std::shared_ptr<BaseObject> shared = ObjectLists::published(o) ? o->weak_from_this().lock() : nullptr;
        if (!shared) {
            keep.push_back(o);
            continue;
        }
        if (o->isRemoved())
            continue;
        if (o->isCollisionDataDirty() || o->meshPending) {
            work.push_back(std::move(shared));
            ++taken;
        }
    }
    for (BaseObject* o : keep)
        l.append(list, o);
}

}  // namespace

void runObjectRefreshPass(float dt)
{
    static std::vector<std::shared_ptr<BaseObject>> work;
    static std::vector<std::shared_ptr<BaseObject>> retry;
    if (work.capacity() < 2000)
        work.reserve(2000);

    // Nodes and renderables of objects destroyed on worker threads.
    releaseDeferredSceneObjects();

    ObjectLists& l = ObjectLists::get();
    {
        ObjectListsLock guard(l);
        drain(l, 0, 600, work);
        drain(l, 1, 600, work);
        // Mesh-pending objects are retried through the deferred list below; the set only
        // records them for the pass.
        for (BaseObject* o : l.pendingSet)
            if (l.published(o))
                l.deferred.push_back(o->weak_from_this());
        l.pendingSet.clear();
    }

    std::vector<std::weak_ptr<BaseObject>> deferredNow;
    {
        ObjectListsLock guard(l);
        if (!l.deferred.empty()) {
            l.deferredTotal += dt;
            if (l.deferredTotal > l.deferredThreshold) {
                deferredNow.swap(l.deferred);
                l.deferredThreshold = l.deferredTotal + 1.0f;
            }
        }
    }
    for (const std::weak_ptr<BaseObject>& w : deferredNow)
        if (auto o = w.lock())
            work.push_back(std::move(o));

    if (retry.capacity() < 1000)
        retry.reserve(1000);
    for (const auto& o : work)
        o->refreshMark = 0;
    bool sceneChanged = false;
    for (const auto& o : work) {
        if (o->refreshMark)
            continue;
        o->refreshMark = 1;
        const uint8_t wasDirty = o->isCollisionDataDirty();
        o->updateCollisionData();
        o->updateCollisionDataEx();
        if (wasDirty && !o->isCollisionDataDirty() && !o->meshPending)
            sceneChanged = true;
        else if (o->meshPending)
            retry.push_back(o);
    }
    if (sceneChanged)
        requestRedraw();
    work.clear();
    if (!retry.empty()) {
        ObjectListsLock guard(l);
        l.deferred.reserve(l.deferred.size() + retry.size());
        for (const auto& o : retry)
            l.deferred.push_back(o);
    }
    retry.clear();
}

// ---- World bounds and collision record ---------------------------------------------------------------

namespace {

VORN::Aabb transformedLocalBounds(const BaseObject& o, const VORN::Quaternion& orientation,
                                  const VORN::Vector3& position, const VORN::Vector3& scale)
{
    VORN::Aabb out = VORN::Aabb::BOX_NULL;
    const VORN::Vector3 c = o.localBounds.getCenter();
    const VORN::Vector3 h = o.localBounds.getHalfSize();
    for (int i = 0; i < 8; ++i) {
        const VORN::Vector3 corner(c.x + ((i & 1) ? h.x : -h.x), c.y + ((i & 2) ? h.y : -h.y),
                                   c.z + ((i & 4) ? h.z : -h.z));
        out.merge(orientation * (corner * scale) + position);
    }
    return out;
}

}  // namespace

void BaseObject::accumulateWorldBounds(const BaseObject& object, VORN::Aabb& bounds, bool shownOnly,
                                       uint32_t typeMask)
{
    const bool skip = (shownOnly && (object.displayFlags & 0x101) != 0x101) ||
                      (typeMask & object.getTypeFlag()) == 0 || object.isRemoved();
    if (!skip) {
        VORN::Aabb box = VORN::Aabb::BOX_NULL;
        if (object.lineRenderable && object.lineRenderable->hasGeometry())
            box = object.lineRenderable->getWorldAabbUpdated();
        else if (object.faceRenderable && object.faceRenderable->hasGeometry())
            box = object.faceRenderable->getWorldAabbUpdated();
        else {
            const VORN::Vector3 h = object.localBounds.getHalfSize();
            if (h.x > 1e-4f && h.y > 1e-4f && h.z > 1e-4f) {
                VORN::Vector3 p, s;
                VORN::Quaternion q;
                object.worldTransform(p, q, s);
                box = transformedLocalBounds(object, q, p, s);
            }
        }
        if (!box.isNull() && !box.isInfinite())
            bounds.merge(box);
    }
    std::lock_guard<VORN::LightweightMutex> lock(object.childLock);
    for (const auto& child : object.children)
        accumulateWorldBounds(*child, bounds, shownOnly, typeMask);
}

std::shared_ptr<CollisionData3> BaseObject::getCollisionObject()
{
    if (!collisionEnabled || !node || !collisionMesh)
        return nullptr;
    VORN::Aabb world = VORN::Aabb::BOX_NULL;
    accumulateWorldBounds(*this, world, false, 0xFFFFFFFF);
    if (world.isNull() || world.isInfinite() || world == VORN::Aabb::BOX_ZERO)
        return nullptr;
    if (!collisionRecord) {
        auto record = makeCollisionData();
        record->owner = weak_from_this();
        if (record->owner.expired())
            throw std::bad_weak_ptr();
        collisionRecord = std::move(record);
    }
    CollisionData3& r = *collisionRecord;
    r.flags = ((isPickEnabled() && !isGhosted()) ? 1 : 0) + ((optionMask & 0x30) == 0x30 ? 2 : 0);
    r.queryMask = getMainVisibilityFlags() | getOverlayVisibilityFlags();
    r.bounds = world;
    r.sceneNode = node;
    GeoMeshData& mesh = *collisionMesh;
    if (mesh.dirty) {
        r.publishMesh(mesh);
        mesh.dirty = false;
    }
    return collisionRecord;
}

}  // namespace zel
