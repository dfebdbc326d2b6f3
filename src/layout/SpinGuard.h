// Holds a one-byte spin lock for a scope (locks held for a few list operations only).
#pragma once

#include <atomic>
#include <cstdint>

namespace zel {

class SpinGuard {
public:
    explicit SpinGuard(std::atomic<uint8_t>& lock) : lock_(lock)
    {
        while (lock_.exchange(1, std::memory_order_acquire)) {
        }
    }
    ~SpinGuard() { lock_.store(0, std::memory_order_release); }
    SpinGuard(const SpinGuard&) = delete;
    SpinGuard& operator=(const SpinGuard&) = delete;

private:
    std::atomic<uint8_t>& lock_;
};

}  // namespace zel
