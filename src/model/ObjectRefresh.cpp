#include "model/ObjectRefresh.h"

#include <algorithm>
#include <bit>

#include "model/BaseObject.h"
#include "model/ObjectLists.h"
#include "model/ObjectManager.h"
#include "render/CollisionData3.h"
#include "render/DynamicRenderable.h"
#include "render/RenderManager.h"
#include "render/SceneNodePool.h"
#include "vorn/core/FastArrayBlocks.h"
#include "vorn/core/SceneNode.h"

namespace zel {

// ---- Lists -----------------------------------------------------------------------------------

ObjectLists& ObjectLists::get()
{
    static ObjectLists lists;
    return lists;
}

namespace {

// The shard of the calling thread. A thread claims a shard no other living thread holds and
// gives it back when it ends, so that threads working at the same time (floor readers, pool
// workers, the application thread) each have their own; past 16 threads they share in turn.
std::atomic<uint32_t> claimedShards{0};
std::atomic<unsigned> sharedShardTurn{0};

struct ShardClaim {
    uint8_t index = 0;
    bool owned = false;
    ShardClaim()
    {
        uint32_t used = claimedShards.load(std::memory_order_relaxed);
        while (used != (1u << ObjectLists::kShards) - 1) {
            const auto free = uint8_t(std::countr_one(used));
            if (claimedShards.compare_exchange_weak(used, used | (1u << free), std::memory_order_relaxed)) {
                index = free;
                owned = true;
                return;
            }
        }
        index = uint8_t(sharedShardTurn.fetch_add(1, std::memory_order_relaxed) % ObjectLists::kShards);
    }
    ~ShardClaim()
    {
        if (owned)
            claimedShards.fetch_and(~(1u << index), std::memory_order_relaxed);
    }
};

uint8_t callingThreadShard()
{
    thread_local const ShardClaim claim;
    return claim.index;
}

}  // namespace

ObjectListsShard& ObjectLists::shardOf(const BaseObject* object) { return shards[object->listShard_]; }

std::vector<BaseObject*>& ObjectLists::listOf(int list, const BaseObject* object)
{
    if (list == 0)
        return refreshQueue;
    ObjectListsShard& s = shardOf(object);
    return list == 1 ? s.newObjects : s.allObjects;
}

void ObjectLists::append(int list, BaseObject* object)
{
    std::vector<BaseObject*>& v = listOf(list, object);
    object->listIndex_[list] = static_cast<int64_t>(v.size());
    v.push_back(object);
    if (list == 0)
        object->inRefreshQueue_.store(true, std::memory_order_release);
}

void ObjectLists::remove(int list, BaseObject* object)
{
    const int64_t at = object->listIndex_[list];
    if (at < 0)
        return;
    std::vector<BaseObject*>& v = listOf(list, object);
    // Swap with the last entry: constant time, so that destroying many objects stays linear.
    BaseObject* last = v.back();
    v[static_cast<size_t>(at)] = last;
    last->listIndex_[list] = at;
    v.pop_back();
    object->listIndex_[list] = -1;
    if (list == 0)
        clearQueueMark(object);
}

// Takes the last entry off; the refresh-queue mark stays until the caller either puts the
// object back or lets it go (a dying object then still finds it must wait for the main lock).
BaseObject* ObjectLists::popBack(std::vector<BaseObject*>& v, int list)
{
    BaseObject* object = v.back();
    v.pop_back();
    object->listIndex_[list] = -1;
    return object;
}

void ObjectLists::registerObject(BaseObject* object)
{
    object->listShard_ = callingThreadShard();
    ObjectListsShardLock guard(*this, object);
    append(1, object);
    append(2, object);
}

void ObjectLists::unregisterObject(BaseObject* object)
{
    // Nobody else holds a dying object, so its marks change only under the locks below: taking
    // the main lock only when a mark says so keeps objects dying on workers off that lock.
    bool queued = false;
    if (object->inRefreshQueue_.load(std::memory_order_acquire) ||
        object->inPendingSet_.load(std::memory_order_acquire)) {
        ObjectListsLock guard(*this);
        if (object->listIndex_[0] >= 0) {
            remove(0, object);
            queued = true;
        }
        object->inRefreshQueue_.store(false, std::memory_order_relaxed);
        pendingSet.erase(object);
        object->inPendingSet_.store(false, std::memory_order_relaxed);
    }
    {
        ObjectListsShardLock guard(*this, object);
        if (!queued)
            remove(1, object);
        remove(2, object);
    }
    // Looked at before it is changed: a compare-exchange would take the shared word's cache line
    // from every thread dropping objects, even when it names another object.
    BaseObject* expected = object;
    if (checkMarkTarget.load(std::memory_order_relaxed) == object)
        checkMarkTarget.compare_exchange_strong(expected, nullptr);
}

bool ObjectLists::published(const BaseObject* object) { return object->published_.load(std::memory_order_acquire); }
void ObjectLists::markPublished(BaseObject* object) { object->published_.store(true, std::memory_order_release); }
bool ObjectLists::listed(const BaseObject* object, int list) { return object->listIndex_[list] >= 0; }
void ObjectLists::prefetchMarks(const BaseObject* object)
{
    // The marks may sit across a cache-line boundary: both ends are asked for.
    __builtin_prefetch(&object->published_, 1);
    __builtin_prefetch(&object->inPendingSet_, 1);
}
void ObjectLists::prefetchNewObjectFromBack(const BaseObject* object, size_t fromBack)
{
    const std::vector<BaseObject*>& v = shardOf(object).newObjects;
    if (v.size() > fromBack)
        __builtin_prefetch(&v[v.size() - 1 - fromBack]->listIndex_[1], 1);
}
// Release: what the lock holder did with the object comes before its destructor, which may
// read the mark without the lock.
void ObjectLists::clearQueueMark(BaseObject* object) { object->inRefreshQueue_.store(false, std::memory_order_release); }
void ObjectLists::clearPendingMark(BaseObject* object) { object->inPendingSet_.store(false, std::memory_order_release); }

void ObjectLists::clearAll()
{
    ObjectListsLock guard(*this);
    ObjectListsShardsLock shardsGuard(*this);
    for (BaseObject* o : refreshQueue) {
        o->listIndex_[0] = -1;
        clearQueueMark(o);
    }
    refreshQueue.clear();
    for (auto& s : shards) {
        for (BaseObject* o : s.newObjects)
            o->listIndex_[1] = -1;
        for (BaseObject* o : s.allObjects)
            o->listIndex_[2] = -1;
        s.newObjects.clear();
        s.allObjects.clear();
    }
    for (BaseObject* o : pendingSet)
        clearPendingMark(o);
    pendingSet.clear();
    deferred.clear();
    deferredTotal = 0.0f;
    deferredThreshold = 0.0f;
}

void clearObjectLists() { ObjectLists::get().clearAll(); }

void forgetSceneObjectsOfListedObjects()
{
    releaseDeferredSceneObjects();
    ObjectLists& l = ObjectLists::get();
    ObjectListsShardsLock shardsGuard(l);
    l.forEachObject([](BaseObject* o) { o->forgetSceneObjects(); });
}

ObjectListSizes objectListSizes()
{
    ObjectLists& l = ObjectLists::get();
    ObjectListsLock guard(l);
    ObjectListsShardsLock shardsGuard(l);
    ObjectListSizes sizes{l.refreshQueue.size(), 0, 0, l.pendingSet.size(), l.deferred.size()};
    for (const auto& s : l.shards) {
        sizes.newObjects += s.newObjects.size();
        sizes.allObjects += s.allObjects.size();
    }
    return sizes;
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
    ObjectListsShardsLock guard(l);
    return std::any_of(l.shards.begin(), l.shards.end(), [&](const auto& s) { return inList(s.newObjects, object); });
}

bool isInAllObjects(const BaseObject* object)
{
    ObjectLists& l = ObjectLists::get();
    ObjectListsShardsLock guard(l);
    return std::any_of(l.shards.begin(), l.shards.end(), [&](const auto& s) { return inList(s.allObjects, object); });
}

bool isInRefreshQueue(const BaseObject* object)
{
    ObjectLists& l = ObjectLists::get();
    ObjectListsLock guard(l);
    return inList(l.refreshQueue, object);
}

void setCheckMarkDisplayTarget(BaseObject* object) { ObjectLists::get().checkMarkTarget.store(object); }

BaseObject* checkMarkDisplayTarget() { return ObjectLists::get().checkMarkTarget.load(); }

// ---- BaseObject parts that use the lists --------------------------------------------------------

void BaseObject::publish()
{
    // An object made on a worker is still that task's to finish; it reaches the pass when the
    // application thread takes it over and queues it (queueObjectRefresh publishes it then).
    if (!onApplicationThread())
        return;
    // Release: the pass that sees the mark also sees the finished shared ownership.
    published_.store(true, std::memory_order_release);
}

void BaseObject::setMeshPending(bool value)
{
    // Clearing a clear mark changes nothing: the lists' lock is not taken for it. The mark is
    // only written under that lock, by the thread refreshing the object.
    if (!value && meshPending == 0 && !renderFirstFormsEnabled())
        return;
    ObjectLists& l = ObjectLists::get();
    ObjectListsLock guard(l);
    meshPending = value ? 1 : 0;
    if (value) {
        l.pendingSet.insert(this);
        inPendingSet_.store(true, std::memory_order_release);
    }
}

namespace {
// Queues one object; the caller holds the main lock and the object's shard lock.
void queueLocked(ObjectLists& l, BaseObject* object)
{
    // Whoever queues holds the object, so it is shared-owned by now.
    ObjectLists::markPublished(object);
    if (!ObjectLists::listed(object, 0)) {
        // An object still waiting in the new-objects list moves over, so that it sits in one
        // list at a time (the destructor looks in one of the two).
        l.remove(1, object);
        l.append(0, object);
    }
}

// The object and its descendants, parents before children, each in child order.
void collectTree(BaseObject* object, std::vector<BaseObject*>& out)
{
    out.push_back(object);
    std::lock_guard<VORN::LightweightMutex> lock(object->childLock);
    for (const std::shared_ptr<BaseObject>& child : object->children)
        if (child)
            collectTree(child.get(), out);
}
}  // namespace

namespace {
thread_local ObjectRefreshBatch* tRefreshBatch = nullptr;

// Queues one object; the caller holds the main lock. One already queued is only marked published.
void queueUnderMainLock(ObjectLists& l, BaseObject* object)
{
    if (ObjectLists::listed(object, 0)) {
        ObjectLists::markPublished(object);
        return;
    }
    ObjectListsShardLock shardGuard(l, object);
    queueLocked(l, object);
}
}  // namespace

ObjectRefreshBatch::ObjectRefreshBatch() : outer_(tRefreshBatch)
{
    tRefreshBatch = this;
}

bool ObjectRefreshBatch::add(BaseObject* object)
{
    if (object == last_)
        return true;
    std::weak_ptr<BaseObject> weak = object->weak_from_this();
    if (weak.expired())
        return false;
    objects_.push_back(std::move(weak));
    last_ = object;
    return true;
}

ObjectRefreshBatch::~ObjectRefreshBatch()
{
    tRefreshBatch = outer_;
    if (objects_.empty())
        return;
    // Held until the locks are given back: a last owner let go here would take them again.
    std::vector<std::shared_ptr<BaseObject>> alive;
    alive.reserve(objects_.size());
    for (const auto& weak : objects_)
        if (std::shared_ptr<BaseObject> object = weak.lock())
            alive.push_back(std::move(object));
    ObjectLists& l = ObjectLists::get();
    ObjectListsLock guard(l);
    for (const auto& object : alive)
        queueUnderMainLock(l, object.get());
}

void queueObjectRefresh(BaseObject* object)
{
    if (!object)
        return;
    if (tRefreshBatch && tRefreshBatch->add(object))
        return;
    ObjectLists& l = ObjectLists::get();
    ObjectListsLock guard(l);
    queueUnderMainLock(l, object);
}

void queueRefreshRecursive(BaseObject* object)
{
    if (!object)
        return;
    // A whole floor is queued at once when a project is opened: the tree is gathered first and
    // queued under one taking of the main lock and of the shard locks, not one per object.
    std::vector<BaseObject*> tree;
    collectTree(object, tree);
    queueRefreshTree(tree);
}

void collectRefreshTree(BaseObject* object, std::vector<BaseObject*>& out)
{
    if (object)
        collectTree(object, out);
}

void queueRefreshTree(const std::vector<BaseObject*>& tree)
{
    if (tree.empty())
        return;
    ObjectLists& l = ObjectLists::get();
    ObjectListsLock guard(l);
    ObjectListsShardsLock shardsGuard(l);
    // The objects were made on other threads and are mostly out of this one's cache: their
    // marks are asked for a few objects ahead, so that the misses overlap. So are the marks of
    // the new objects each removal moves: a tree's objects share one making thread's list, whose
    // last entries are moved in turn, from the back.
    constexpr size_t kAhead = 8;
    const size_t n = tree.size();
    for (size_t i = 0; i < std::min(n, kAhead); ++i)
        ObjectLists::prefetchMarks(tree[i]);
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n)
            ObjectLists::prefetchMarks(tree[i + kAhead]);
        l.prefetchNewObjectFromBack(tree[i], kAhead);
        queueLocked(l, tree[i]);
    }
}

void updateCollisionDataExRecursive(BaseObject* object)
{
    if (!object)
        return;
    object->updateCollisionDataEx();
    for (const auto& child : object->getChildren())
        if (child && !child->isRemoved())
            updateCollisionDataExRecursive(child.get());
}

void updateCollisionDataRecursive(BaseObject* object)
{
    if (!object)
        return;
    object->updateCollisionData();
    for (const auto& child : object->getChildren())
        if (child && !child->isRemoved())
            updateCollisionDataRecursive(child.get());
}

std::vector<std::shared_ptr<BaseObject>> BaseObject::collectPickableObjects()
{
    std::vector<std::shared_ptr<BaseObject>> out;
    ObjectLists& l = ObjectLists::get();
    ObjectListsLock guard(l);
    ObjectListsShardsLock shardsGuard(l);
    // Objects with a finished mesh, by address.
    std::vector<BaseObject*> ready;
    l.forEachObject([&](BaseObject* o) {
        if (o->meshPending == 0)
            ready.push_back(o);
    });
    std::sort(ready.begin(), ready.end(), std::less<const BaseObject*>());
    for (BaseObject* o : ready) {
        if (!ObjectLists::published(o) || !o->isDisplayed() || !o->isShownInHierarchy() || o->isRemoved())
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
// both are left in the list for their destructor or a later pass. The caller holds the main
// lock, and every shard lock for the new-objects list; objects locked here but not taken go to
// `untaken`, to be let go after the locks (the last owner may have dropped them meanwhile, and
// their destructor takes the same locks).
void drainList(ObjectLists& l, std::vector<BaseObject*>& v, int list, size_t& taken, size_t limit,
               std::vector<std::shared_ptr<BaseObject>>& work, std::vector<std::shared_ptr<BaseObject>>& untaken)
{
    std::vector<BaseObject*> keep;
    while (taken < limit && !v.empty()) {
        BaseObject* o = l.popBack(v, list);
        std::shared_ptr<BaseObject> shared = ObjectLists::published(o) ? o->weak_from_this().lock() : nullptr;
        if (!shared) {
            keep.push_back(o);
            continue;
        }
        if (list == 0)
            ObjectLists::clearQueueMark(o);
        if (!o->isRemoved() && (o->isCollisionDataDirty() || o->meshPending)) {
            work.push_back(std::move(shared));
            ++taken;
        } else {
            untaken.push_back(std::move(shared));
        }
    }
    for (BaseObject* o : keep)
        l.append(list, o);
}

void drain(ObjectLists& l, int list, size_t limit, std::vector<std::shared_ptr<BaseObject>>& work,
           std::vector<std::shared_ptr<BaseObject>>& untaken)
{
    size_t taken = 0;
    if (list == 0) {
        drainList(l, l.refreshQueue, 0, taken, limit, work, untaken);
        return;
    }
    for (auto& s : l.shards)
        drainList(l, s.newObjects, 1, taken, limit, work, untaken);
}

}  // namespace

void runObjectRefreshPass(float dt)
{
    static std::vector<std::shared_ptr<BaseObject>> work;
    static std::vector<std::shared_ptr<BaseObject>> retry;
    if (work.capacity() < 2000)
        work.reserve(2000);

    // The arrays the objects' geometry fills come from blocks this thread kept.
    VORN::KeptArrayBlocks keptBlocks;

    // Nodes and renderables of objects destroyed on worker threads.
    releaseDeferredSceneObjects();

    ObjectLists& l = ObjectLists::get();
    std::vector<std::shared_ptr<BaseObject>> untaken;
    {
        ObjectListsLock guard(l);
        drain(l, 0, 600, work, untaken);
        {
            ObjectListsShardsLock shardsGuard(l);
            drain(l, 1, 600, work, untaken);
        }
        // Mesh-pending objects are retried through the deferred list below; the set only
        // records them for the pass.
        for (BaseObject* o : l.pendingSet) {
            if (l.published(o))
                l.deferred.push_back(o->weak_from_this());
            ObjectLists::clearPendingMark(o);
        }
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
    // Columns whose vertical bars were rebuilt link them to the columns above, on the workers.
    if (ObjectManager* manager = ObjectManager::getSingletonPtr())
        if (manager->runColumnLinkPasses())
            sceneChanged = true;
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
        // Away from the application thread the box is computed without updating the nodes and
        // the renderable, which other tasks read at the same time.
        const bool update = onApplicationThread();
        DynamicRenderable* shown = nullptr;
        if (object.lineRenderable && object.lineRenderable->hasGeometry())
            shown = object.lineRenderable;
        else if (object.faceRenderable && object.faceRenderable->hasGeometry())
            shown = object.faceRenderable;
        if (shown)
            box = update ? shown->getWorldAabbUpdated() : shown->computeWorldAabb();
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
    r.flags = collisionPickFlags();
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
