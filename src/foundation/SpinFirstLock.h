// Taking a lock that is held elsewhere for a few moves at a time: the thread tries again a short
// while before it waits. Waiting costs it a sleep and a wake-up (a long one when its processor has
// gone idle meanwhile), and the holder a call into the system to wake it.
#pragma once

namespace zel {

inline constexpr int kLockTriesBeforeWaiting = 200;

// Locks `mutex` (any Lockable: try_lock, lock) as lock() does, trying first.
template <class Mutex>
void lockSpinningFirst(Mutex& mutex)
{
    for (int i = 0; i < kLockTriesBeforeWaiting; ++i) {
        if (mutex.try_lock())
            return;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    mutex.lock();
}

}  // namespace zel
