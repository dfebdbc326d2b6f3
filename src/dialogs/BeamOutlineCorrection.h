// Correcting a recognised beam group's outline to the width of its plan notation: the corrected
// rectangle for a base line (0 keeps the edge on the minus side, 1 the centre line, 2 the plus
// side), the neighbouring outlines whose edges touch a moved edge sliding onto its new place, and
// a slab outline cut by the corrected beam. Plan points are (x, 0, z).
#pragma once

#include <array>
#include <vector>

#include "vorn/core/Vector2.h"
#include "vorn/core/Vector3.h"

namespace zel {

struct BeamOutlineCorrection {
    std::vector<VORN::Vector3> corners;                  // four corners; empty: no correction
    std::vector<std::array<VORN::Vector2, 2>> movedEdges;  // recognised edges the correction moves
    std::vector<std::array<VORN::Vector2, 2>> newEdges;    // where they go, in the same order
    bool empty() const { return corners.empty(); }
};

// The corrected outline of a beam whose centre line runs from a to b with the recognised width;
// empty when the widths agree within 0.001 m, the plan width is 0.05 m or less, or the base line
// is not 0, 1 or 2. The plus side is +z for beams along x and +x for beams along z.
BeamOutlineCorrection correctBeamOutline(const VORN::Vector3& a, const VORN::Vector3& b, float recognisedWidth,
                                         float planWidth, int baseLine);

// Slides the two ends of every outline edge that touches a moved edge (within 0.001 m) along their
// neighbouring edges onto its new edge. True when a vertex moved.
bool followMovedEdges(std::vector<VORN::Vector3>& outline, const BeamOutlineCorrection& correction);

enum class SlabCutResult {
    Cut,       // out holds the remaining outline
    Covered,   // nothing remains
    Split,     // several pieces or a hole remain: the slab outline is left as it was
    Failed,    // the polygon operation failed
};
// The slab outline minus the corrected beam rectangle.
SlabCutResult cutSlabOutline(const std::vector<VORN::Vector3>& slab, const std::vector<VORN::Vector3>& rectangle,
                             std::vector<VORN::Vector3>& out);

}  // namespace zel
