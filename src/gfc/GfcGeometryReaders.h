// Readers of GFC geometry entities into plain coordinates: vectors, placements, section
// profiles, 2D lines and B-rep faces and edges. Everything stays in file units (mm, Z up).
#pragma once

#include "gfc/Element.h"
#include "gfc/GfcClasses.h"

#include <array>
#include <optional>
#include <vector>

namespace zel {

struct GfcVectorRead {
    bool valid = false;
    double x = 0, y = 0, z = 0;
};

// Valid when the number names a vector; absent components read as 0.
GfcVectorRead readVector3d(int number);
GfcVectorRead readVector2d(int number);
// The unit X, Y and Z axes of the coordinate entity; the third from the other two when one is
// missing; none with fewer than two.
std::optional<std::array<GFCIO::Vec3, 3>> readAxes(const gfc::classes::x3::GfcCoordinates3d& coordinates);
// The element's origin and axes from the coordinate entity; true when either was set.
bool readPlacement(const gfc::classes::x3::GfcCoordinates3d* coordinates, GFCIO::Element& element);
// The section's profile; true for arbitrary polygons and rectangles (a circle fills the profile
// but counts as not read).
bool readSection(const gfc::classes::x3::GfcSection* section,
                 std::vector<std::vector<GFCIO::ProfileVertex>>& profile);
// A 2D line's end points as (x, y, 0); false for other curves.
bool readLine2d(const gfc::classes::x3::GfcCurve2d* curve, std::vector<GFCIO::Vec3>& points);
// One loop per readable planar face, placed on its plane; true when a loop was added.
bool readBrepFaces(const gfc::classes::x3::GfcBrepBody& body, std::vector<std::vector<GFCIO::Vec3>>& faces);
// Start and end of every edge whose curve is a 3D line.
void readBrepEdges(const gfc::classes::x3::GfcBrepBody& body, std::vector<GFCIO::Vec3>& edges);

}  // namespace zel
