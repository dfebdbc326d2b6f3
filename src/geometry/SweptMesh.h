// Sweeps of sections (MultiLine: outer outline, then holes) along path MultiLines into a
// MoveableMesh, with the section allowed to change at path vertices.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "vorn/core/Vector2.h"

namespace zel {

// Path vertex index (counted over all path lines in order) -> section in force from there on.
using SectionMap = std::map<int, MultiLine*>;

// Cap flags: bit 0 start cap, bit 1 end cap (open path lines only).
std::unique_ptr<MoveableMesh> buildExtrudedMesh(MultiLine* section, const MultiLine& path, int capFlags,
                                                bool updateNormals, int segmentsPerCircle);
std::unique_ptr<MoveableMesh> buildExtrudedMesh(const std::shared_ptr<MultiLine>& section, const MultiLine& path,
                                                int capFlags, bool updateNormals, int segmentsPerCircle);
// The 2-D loops an extrusion of the section sweeps (each line brought up to date and tessellated
// as the builders do it, turned by its orientation, collinear points removed), as bits: the line
// count, then each loop's point count and its points. An extruded mesh of the section depends on
// the section only through these values, so two sections of equal keys extrude (along the same
// path, with the same flags) into the same mesh to the bit.
std::vector<uint32_t> extrusionSectionKey(MultiLine& section, int segmentsPerCircle);
// Never null; empty when the map is.
std::unique_ptr<MoveableMesh> buildSweptMesh(const SectionMap& sections, const MultiLine& path, int capFlags,
                                             bool updateNormals, int segmentsPerCircle);
// Sweeps one path line with its own map (keys renumbered from its first vertex) into the mesh.
// Each new polygon gets its normal and triangles as its segment is built; normalsAfterAllSides
// gives them in one pass after every side is built (the first form, the same mesh to the bit:
// kept as the oracle of its test). Loops of equal size are joined point for point directly;
// equalLoopsThroughMatch reads that identity from matchLoopPoints (the first form, the same mesh).
// The merge of the new polygons gets their planes as they are finished; planesInMerge lets the
// merge read them itself afterwards (the first form, the same mesh).
void sweepPathLine(MoveableMesh& mesh, const SectionMap& sections, SingleLine pathLine, int capFlags,
                   int segmentsPerCircle, bool normalsAfterAllSides = false, bool equalLoopsThroughMatch = false,
                   bool planesInMerge = false);

// Which points of the larger loop S face each point of the smaller loop U (by angle about U's
// centroid, hull corners kept apart); identity for loops of equal size.
std::map<int, std::vector<int>> matchLoopPoints(const std::vector<VORN::Vector2>& u,
                                                const std::vector<VORN::Vector2>& s);

}  // namespace zel
