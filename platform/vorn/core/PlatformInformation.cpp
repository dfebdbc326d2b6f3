/*
 * Reports the logical core count, substituting 1 when the library returns 0.
 */
#include "vorn/core/PlatformInformation.h"

#include <thread>

namespace VORN {

uint32_t PlatformInformation::getNumLogicalCores()
{
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1u : static_cast<uint32_t>(n);
}

}  // namespace VORN
