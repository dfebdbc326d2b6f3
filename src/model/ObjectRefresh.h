// The process-wide object lists (refresh queue, new objects, all objects, pending set,
// deferred retries) and the per-frame refresh pass that rebuilds collision and render data of
// a bounded number of objects.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace zel {

class BaseObject;

// Appends the object to the refresh queue unless it is there. While an ObjectRefreshBatch lives
// on the calling thread, an object owned by a shared pointer is queued when the batch ends.
void queueObjectRefresh(BaseObject* object);

// Gathers what queueObjectRefresh is asked on this thread while it lives, and queues it all
// under one taking of the lists' lock when it ends (objects gone by then are left out). The
// worker-pool waves run each job inside one, so that jobs regenerating many members do not all
// meet on that lock for every bar group they touch.
class ObjectRefreshBatch {
public:
    ObjectRefreshBatch();
    ~ObjectRefreshBatch();
    ObjectRefreshBatch(const ObjectRefreshBatch&) = delete;
    ObjectRefreshBatch& operator=(const ObjectRefreshBatch&) = delete;

    // False when the object is not owned by a shared pointer (then it is queued at once).
    bool add(BaseObject* object);

private:
    ObjectRefreshBatch* outer_;
    const BaseObject* last_ = nullptr;
    std::vector<std::weak_ptr<BaseObject>> objects_;
};
// The object and its descendants.
void queueRefreshRecursive(BaseObject* object);
// The object and its descendants appended to `out`, parents before children, each in child
// order: what queueRefreshRecursive queues, in its order. Only the tree's own child locks are
// taken, so a thread that alone holds a tree may gather it while others work on the lists.
void collectRefreshTree(BaseObject* object, std::vector<BaseObject*>& out);
// Queues a tree gathered by collectRefreshTree, in its order, under one taking of the locks;
// every object in it must still be alive.
void queueRefreshTree(const std::vector<BaseObject*>& tree);
// Rebuilds the collision data (updateCollisionDataEx, updateCollisionData) of the object and
// of its live descendants at once, parents before children.
void updateCollisionDataExRecursive(BaseObject* object);
void updateCollisionDataRecursive(BaseObject* object);
// The per-frame pass (application thread): at most 600 queued and 600 new objects; dt is the
// frame time in seconds, used to retry mesh-pending objects about once a second.
void runObjectRefreshPass(float dt);
// Empties every list (scene cleared).
void clearObjectLists();
// Every listed object forgets its scene objects (the scene is about to be destroyed); also what a
// dying object on a worker left for the next refresh pass is released first, while the scene
// still stands.
void forgetSceneObjectsOfListedObjects();

// Sizes of the lists, for diagnostics and tests.
struct ObjectListSizes {
    size_t refreshQueue = 0;
    size_t newObjects = 0;
    size_t allObjects = 0;
    size_t pendingSet = 0;
    size_t deferred = 0;
};
ObjectListSizes objectListSizes();
bool isInNewObjects(const BaseObject* object);
bool isInAllObjects(const BaseObject* object);
bool isInRefreshQueue(const BaseObject* object);

// The object whose check marks are on display (null: none); destroying it forgets it.
void setCheckMarkDisplayTarget(BaseObject* object);
BaseObject* checkMarkDisplayTarget();

}  // namespace zel
