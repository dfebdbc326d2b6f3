// A rectangular edge hole of a stair in plan (the stair's local X and Z), cut out of the landings
// and flights it meets; parts keep the same record in their own x and z.
#pragma once

namespace zel {

struct EdgeHole {
    float minX = 0;
    float maxZ = 0;
    float maxX = 0;
    float minZ = 0;
    bool operator==(const EdgeHole&) const = default;
};

}  // namespace zel
