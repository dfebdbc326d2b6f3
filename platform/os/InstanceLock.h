// One running instance per start folder: a lock file held with flock from the first probe until
// the process ends (or release()), so no second instance can slip in between probe and take.
#pragma once

#include <cstdint>
#include <string>

namespace os {

class InstanceLock {
public:
    enum class Result {
        Acquired,  // this process holds the lock now
        Busy,      // another process held it for the whole wait
        Error,     // the lock file cannot be opened
    };

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Tries to take the lock on path (created when missing) for up to waitMs milliseconds. A lock
    // left by a process that died is free again: the kernel drops flock locks with their holder.
    Result acquire(const std::string& path, uint32_t waitMs);
    void release();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace os
