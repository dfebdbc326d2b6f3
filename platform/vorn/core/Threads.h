// Thread services of the engine layer.
#pragma once

#include <cstdint>

namespace VORN {
namespace Threads {

// The calling thread's 32-bit id (the kernel's thread id), stable for the thread's life.
uint32_t currentThreadId();

// Sleeps the calling thread for the given milliseconds.
void Sleep(uint32_t milliseconds);

}  // namespace Threads
}  // namespace VORN
