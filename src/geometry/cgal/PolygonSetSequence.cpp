#include "geometry/cgal/PolygonSetSequence.h"

#include "geometry/cgal/PolygonSetClip.h"

namespace zel::cgal {

int runPolygonSet(const std::vector<SetStep>& steps, std::vector<PolygonWithHolesD>& out, std::vector<uint8_t>* applied)
{
    // A sequence of joins and subtractions is a clip sequence without intersections.
    std::vector<ClipStep> clipSteps;
    clipSteps.reserve(steps.size());
    for (const SetStep& step : steps)
        clipSteps.push_back({step.subtract ? ClipOp::Subtract : ClipOp::Join, step.ring});
    return runClipSteps(clipSteps, out, applied);
}

}  // namespace zel::cgal
