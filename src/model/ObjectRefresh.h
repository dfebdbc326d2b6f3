// The process-wide object lists (refresh queue, new objects, all objects, pending set,
// deferred retries) and the per-frame refresh pass that rebuilds collision and render data of
// a bounded number of objects.
#pragma once

#include <cstddef>

namespace zel {

class BaseObject;

// Appends the object to the refresh queue unless it is there.
void queueObjectRefresh(BaseObject* object);
// The object and its descendants.
void queueRefreshRecursive(BaseObject* object);
// The per-frame pass (application thread): at most 600 queued and 600 new objects; dt is the
// frame time in seconds, used to retry mesh-pending objects about once a second.
void runObjectRefreshPass(float dt);
// Empties every list (scene cleared).
void clearObjectLists();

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
