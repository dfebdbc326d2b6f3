// Solids given as triangle lists or polygon soups, handed to CGAL: a point-in-solid query over
// separate triangles, and the intersection and differences of soups through corefinement.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "geometry/cgal/CgalTypes.h"

namespace zel::cgal {

using Point3D = std::array<double, 3>;

// Separate triangles, an AABB tree over them and a side-of-mesh query on that tree. Opaque
// outside this folder.
struct SolidQuery;

// corners: three points per triangle. Never null.
SolidQuery* createSolidQuery(const std::vector<Point3D>& corners);
// Deletes the query, then the tree, then the triangles. Null is allowed.
void destroySolidQuery(SolidQuery* query);
// Rays a point is given at most, the vertical one included: one that meets an edge or a vertex
// or runs in a face decides nothing, and the next is drawn at random (from this seed, as CGAL's
// side-of-mesh query draws them). A point no ray decides counts as outside.
inline constexpr int kSolidQueryRays = 64;
inline constexpr unsigned kSolidQuerySeed = 1340818006;

// 1 inside, 0 on the boundary, -1 outside. Safe to call from several threads on one query.
int classifyPoint(const SolidQuery& query, const Point3D& point);
// The same answer from CGAL's side-of-mesh query on the AABB tree alone (each query through the
// tree); classifyPoint takes most points without the tree. raysCast, when given, gets the rays
// cast (0 when the point needed none: no triangles, no finite point, or outside their box).
int classifyPointByTree(const SolidQuery& query, const Point3D& point, int* raysCast = nullptr);

struct Soup {
    std::vector<Point3D> points;
    std::vector<std::vector<size_t>> polygons;
};

// Repairs the soup when it is not a valid polygon mesh (duplicate points and polygons merged,
// pinched polygons split, degenerate polygons and isolated points removed).
void repairSoupIfNeeded(Soup& soup);

// A ∩ B by corefinement into `out` (vertex points in vertex order, faces with their own vertex
// order). Failed when a soup cannot be made a mesh, a mesh does not bound a volume, or the
// corefinement fails or throws; `why` then says what happened.
Status intersectSoups(Soup a, Soup b, Soup& out, std::string* why = nullptr);
// A minus B by corefinement, with the same failures as intersectSoups.
Status subtractSoups(Soup a, Soup b, Soup& out, std::string* why = nullptr);
// A minus each tool in turn, A made a mesh once and kept one between the cuts. A tool that is
// not a solid or whose difference fails is left out (its `cut` entry false; `why` says why) and
// the others still cut. InvalidInput when A is not a solid, Failed when the kernel throws (no
// cut then); otherwise Ok with the result in `out`. The soups are not changed (a soup that
// needs repair is repaired in a copy).
Status subtractSoupsInTurn(const Soup& a, const std::vector<Soup>& tools, Soup& out, std::vector<bool>& cut,
                           std::string* why = nullptr);

}  // namespace zel::cgal
