// Private to the stair: the parts a regeneration, load or copy may reuse. Each call owns its
// pools, so stairs of floors that load in parallel never share them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace zel {

class Stair;
class subStairStair;
class subStariPlatform;

struct StairReusePools {
    // What a flight keeps across a regeneration by its index.
    struct SavedFlight {
        int64_t number = -1;
        int32_t sideExtensionFlags = 1;
        float topEndOffset = 0;
        float bottomEndOffset = 0;
        float stepShift = 0;
        int32_t index = 0;
    };

    // From the end of the pool (the stair's first children come first), else a new part.
    std::shared_ptr<subStariPlatform> takeLanding(Stair& stair);
    // The same for a flight, which then gets the saved values of the first record of the index.
    std::shared_ptr<subStairStair> takeFlight(Stair& stair, int32_t index);

    std::vector<std::shared_ptr<subStariPlatform>> landings;
    std::vector<std::shared_ptr<subStairStair>> flights;
    std::vector<SavedFlight> params;
};

}  // namespace zel
