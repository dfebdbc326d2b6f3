// The geometry of a floor plan: reference lines and axis net, recognised outlines, beam
// haunches, slab panels with their holes, cable boxes and water stops with a legend, the
// prefabricated walls, beams, columns and stairs, slab joints and wall hand holes. The plan
// option word chooses the sections; every plan kind of the export, the assembly plans and the
// key plans are drawn by the same routine.
//
// Plan coordinates: a point goes through the matrix that fits its source (the view matrix for
// world geometry, the floor matrix for the floor's own reference data), its z is dropped and x
// and y are written in millimetres.
#pragma once

#include <cstdint>
#include <vector>

#include "vorn/core/Matrix4.h"
#include "vorn/core/Vector3.h"

class DRW_Entity;

namespace zel {

class DXF_IO;
class FloorLayer;
class ThreadTaskBase;

// Bits of the plan option word that choose the geometry sections.
inline constexpr uint64_t kPlanReferenceAndPanels = 0x10;  // reference lines, outlines, haunches, panels
inline constexpr uint64_t kPlanFillColumns = 0x100;        // solid fill of recognised columns
inline constexpr uint64_t kPlanFillWalls = 0x200;          // fill of cast walls, hatch of precast walls
inline constexpr uint64_t kPlanHatchPanels = 0x400;        // cross-hatch of every slab panel
inline constexpr uint64_t kPlanAxisNet = 0x800;            // axis lines and their labels
inline constexpr uint64_t kPlanMembers = 0x1000;           // walls, beams, columns and stairs
inline constexpr uint64_t kPlanSlabJoints = 0x2000;        // joints between the panels
inline constexpr uint64_t kPlanHolesAndBoxes = 0x4000;     // holes, cable boxes, water stops, legend
inline constexpr uint64_t kPlanHandHoles = 0x8000;         // hand holes of the precast walls
inline constexpr uint64_t kPlanSections = 1ull << 42;      // plan sections: the columns' longitudinal bars

// Pattern line offset of the plan cross-hatch: panels and walls, and slab joints.
inline constexpr double kPanelHatchSpacing = 449.0128060534576;
inline constexpr double kJointHatchSpacing = 180.0128060534576;

// Where and how a cable-box symbol (drawn for a 0.1 m square) is inserted.
struct CableBoxPlacement {
    VORN::Vector3 insertion = VORN::Vector3::ZERO;  // millimetres
    float xScale = 0.86f, yScale = 0.86f;
    float rotation = 0.0f;  // radians
};

// The placement of a cable box from its outline in plan metres: the centre of its box; fewer
// than four vertices (a circle) stand unrotated at 0.86; otherwise the longest edge (the first on
// a tie) gives the rotation and the box of the turned outline the scales.
CableBoxPlacement cableBoxPlacement(const std::vector<VORN::Vector3>& planPoints);

// The plan cross-hatch ("ANSI37" on "PC-板", two pattern lines at 45 and 135 degrees, `spacing`
// apart) bounded by one closed polyline or circle of the same block. Null without a drawing.
DRW_Entity* addPlanCrossHatch(DXF_IO& document, DRW_Entity* boundary, double spacing);
// A "SOLID" fill on "PC-填充" bounded by the closed polyline; its elevation is that of `last`.
DRW_Entity* addPlanSolidFill(DXF_IO& document, DRW_Entity* boundary, const VORN::Vector3& last);

// Writes the chosen sections of the floor's plan into the calling thread's current block (or
// model space). The floor and its members are only read. The section writers run at once, on the
// calling thread, whether or not a task is given.
void drawPlanGeometry(ThreadTaskBase* task, DXF_IO& document, const FloorLayer& floor, const VORN::Matrix4& view,
                      const VORN::Matrix4& floorMatrix, uint64_t options);

}  // namespace zel
