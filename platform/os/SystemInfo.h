// Processor count, a monotonic millisecond tick count and sleeping.
#pragma once

#include <cstdint>

namespace os {

// Number of logical processors the system reports (at least 1).
unsigned processorCount();

// Milliseconds of a monotonic clock; 64 bits, so it never wraps while the program runs.
uint64_t tickCountMs();

// Sleeps the calling thread.
void sleepMs(uint32_t milliseconds);

}  // namespace os
