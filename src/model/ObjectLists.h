// Private to the object model: the lists behind ObjectRefresh.h and their locks.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace zel {

class BaseObject;

struct ObjectListsSpin {
    std::atomic<bool> spin{false};
    void lock()
    {
        while (spin.exchange(true, std::memory_order_acquire)) {
            while (spin.load(std::memory_order_relaxed))
                std::this_thread::yield();
        }
    }
    void unlock() { spin.store(false, std::memory_order_release); }
};

// Every object is listed from construction to destruction, and floors are read on several
// threads at once, each making thousands of objects: the new-objects and all-objects lists are
// split into shards, one picked per making thread, so that threads making or dropping objects
// do not meet on one lock. The refresh queue and the rest stay single, behind the main lock.
struct ObjectListsShard {
    alignas(64) ObjectListsSpin spin;
    std::vector<BaseObject*> newObjects;
    std::vector<BaseObject*> allObjects;
};

struct ObjectLists {
    static constexpr size_t kShards = 16;

    ObjectListsSpin spin;  // the main lock
    std::vector<BaseObject*> refreshQueue;
    std::set<BaseObject*> pendingSet;  // ordered by address
    std::vector<std::weak_ptr<BaseObject>> deferred;
    std::atomic<BaseObject*> checkMarkTarget{nullptr};
    // Frame time gathered while something is deferred, and when deferred objects come back.
    float deferredTotal = 0.0f;
    float deferredThreshold = 0.0f;
    std::array<ObjectListsShard, kShards> shards;

    // Lock order: the main lock first, then shards in ascending order.
    void lock() { spin.lock(); }
    void unlock() { spin.unlock(); }
    void lockShards()
    {
        for (auto& s : shards)
            s.spin.lock();
    }
    void unlockShards()
    {
        for (auto& s : shards)
            s.spin.unlock();
    }

    void registerObject(BaseObject* object);
    void unregisterObject(BaseObject* object);
    // List 0 refresh queue (main lock), 1 new objects, 2 all objects (the object's shard lock).
    void append(int list, BaseObject* object);
    void remove(int list, BaseObject* object);
    BaseObject* popBack(std::vector<BaseObject*>& v, int list);
    std::vector<BaseObject*>& listOf(int list, const BaseObject* object);
    ObjectListsShard& shardOf(const BaseObject* object);
    // Every listed object (all shards' all-objects lists); the caller holds every shard lock.
    template <class F>
    void forEachObject(F&& f)
    {
        for (auto& s : shards)
            for (BaseObject* o : s.allObjects)
                f(o);
    }
    void clearAll();
    static bool published(const BaseObject* object);
    static void markPublished(BaseObject* object);
    static bool listed(const BaseObject* object, int list);
    // Asks for the cache lines of the object's list marks ahead of a write to them.
    static void prefetchMarks(const BaseObject* object);
    // Asks for the marks of the entry `fromBack` places before the end of the new-objects list
    // the object sits in: the entry a removal from that list moves after as many removals more.
    void prefetchNewObjectFromBack(const BaseObject* object, size_t fromBack);
    // Marks cleared when an object leaves the refresh queue or the pending set for good.
    static void clearQueueMark(BaseObject* object);
    static void clearPendingMark(BaseObject* object);

    static ObjectLists& get();
};

struct ObjectListsLock {
    ObjectLists& lists;
    explicit ObjectListsLock(ObjectLists& l) : lists(l) { lists.lock(); }
    ~ObjectListsLock() { lists.unlock(); }
    ObjectListsLock(const ObjectListsLock&) = delete;
    ObjectListsLock& operator=(const ObjectListsLock&) = delete;
};

// Every shard, after the main lock when that is needed too.
struct ObjectListsShardsLock {
    ObjectLists& lists;
    explicit ObjectListsShardsLock(ObjectLists& l) : lists(l) { lists.lockShards(); }
    ~ObjectListsShardsLock() { lists.unlockShards(); }
    ObjectListsShardsLock(const ObjectListsShardsLock&) = delete;
    ObjectListsShardsLock& operator=(const ObjectListsShardsLock&) = delete;
};

// The shard of one object.
struct ObjectListsShardLock {
    ObjectListsShard& shard;
    ObjectListsShardLock(ObjectLists& l, const BaseObject* object) : shard(l.shardOf(object)) { shard.spin.lock(); }
    ~ObjectListsShardLock() { shard.spin.unlock(); }
    ObjectListsShardLock(const ObjectListsShardLock&) = delete;
    ObjectListsShardLock& operator=(const ObjectListsShardLock&) = delete;
};

}  // namespace zel
