/*
 * Thin stateless wrappers over sysconf and the C++ clock and thread libraries.
 */
#include "os/SystemInfo.h"

#include <chrono>
#include <thread>

#include <unistd.h>

namespace os {

unsigned processorCount()
{
    const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf gives -1 on failure, so anything not positive counts as one processor.
    return n > 0 ? static_cast<unsigned>(n) : 1u;
}

uint64_t tickCountMs()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void sleepMs(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace os
