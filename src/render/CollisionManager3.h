// The scene query service as far as the overlay uses it now: owners whose pick meshes changed
// ask it to rebuild its scene trees early. Picking itself builds on this.
#pragma once

#include <atomic>
#include <cstdint>

#include "vorn/core/Singleton.h"

namespace zel {

class CollisionManager3 : public VORN::Singleton<CollisionManager3> {
public:
    CollisionManager3() = default;

    // Set when a text batch or bar group rebuilt its pick mesh; the rebuild job clears it.
    std::atomic<uint8_t> rebuildRequested{1};
};

}  // namespace zel
