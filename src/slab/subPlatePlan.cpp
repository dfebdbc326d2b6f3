// What the floor plan drawing asks of a slab panel: its width class and its joint lines.
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

#include <cfloat>
#include <cmath>

namespace zel {

bool subPlate::isNonStandardWidth() const
{
    const auto s = effectivePlateSetting();
    if (s->slabType != 2)
        return false;
    float minZ = FLT_MAX, maxZ = -FLT_MAX;
    if (!baseOutline.lines.empty())
        for (const SingleLine::Vertex& v : baseOutline.lines.front().vertices) {
            minZ = std::min(minZ, v.z);
            maxZ = std::max(maxZ, v.z);
        }
    if (minZ > maxZ)
        return true;  // no outline: no standard width either
    const float width = maxZ - minZ;
    // Only the standard widths the settings enable count; with none enabled every width is odd.
    for (float standard : s->tcModuleWidthList())
        if (std::fabs(width - standard) <= 4e-4f)
            return false;
    return true;
}

void subPlate::tcModuleJointLines(std::vector<VORN::Vector3>& out, bool /*addMeshFaces*/) const
{
    out.insert(out.end(), moduleJointPoints.begin(), moduleJointPoints.end());
}

}  // namespace zel
