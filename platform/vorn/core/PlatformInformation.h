// Facts about the machine the engine runs on.
#pragma once

#include <cstdint>

namespace VORN {

class PlatformInformation {
public:
    // Logical processor cores, at least 1.
    static uint32_t getNumLogicalCores();
};

}  // namespace VORN
