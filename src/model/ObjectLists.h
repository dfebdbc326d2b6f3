// Private to the object model: the lists behind ObjectRefresh.h and their spin lock.
#pragma once

#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace zel {

class BaseObject;

struct ObjectLists {
    std::atomic<bool> spin{false};
    std::vector<BaseObject*> refreshQueue;
    std::vector<BaseObject*> newObjects;
    std::vector<BaseObject*> allObjects;
    bool allSorted = true;
    std::set<BaseObject*> pendingSet;  // ordered by address
    std::vector<std::weak_ptr<BaseObject>> deferred;
    BaseObject* checkMarkTarget = nullptr;
    // Frame time gathered while something is deferred, and when deferred objects come back.
    float deferredTotal = 0.0f;
    float deferredThreshold = 0.0f;

    void lock()
    {
        while (spin.exchange(true, std::memory_order_acquire)) {
            while (spin.load(std::memory_order_relaxed))
                std::this_thread::yield();
        }
    }
    void unlock() { spin.store(false, std::memory_order_release); }

    // Objects with meshPending 0 first, then by address.
    void sortAll();
    void registerObject(BaseObject* object);
    void unregisterObject(BaseObject* object);
    // List 0 refresh queue, 1 new objects, 2 all objects.
    void append(int list, BaseObject* object);
    void remove(int list, BaseObject* object);
    BaseObject* popBack(int list);
    std::vector<BaseObject*>& listOf(int list) { return list == 0 ? refreshQueue : list == 1 ? newObjects : allObjects; }
    void clearAll();
    static bool published(const BaseObject* object);
    static void markPublished(BaseObject* object);
    static bool listed(const BaseObject* object, int list);

    static ObjectLists& get();
};

struct ObjectListsLock {
    ObjectLists& lists;
    explicit ObjectListsLock(ObjectLists& l) : lists(l) { lists.lock(); }
    ~ObjectListsLock() { lists.unlock(); }
    ObjectListsLock(const ObjectListsLock&) = delete;
    ObjectListsLock& operator=(const ObjectListsLock&) = delete;
};

}  // namespace zel
