// The engine's light mutex. It may be locked again by the thread that holds it.
#pragma once

#include <mutex>

namespace VORN {

class LightweightMutex {
public:
    void lock() { mutex_.lock(); }
    bool tryLock() { return mutex_.try_lock(); }
    void unlock() { mutex_.unlock(); }

    // Standard Lockable names, so that std::lock_guard and std::unique_lock work.
    bool try_lock() { return tryLock(); }

private:
    std::recursive_mutex mutex_;
};

}  // namespace VORN
