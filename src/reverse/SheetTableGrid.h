// The ruling and cells of the tables of a sheet: the border lines merged into horizontal and
// vertical rules, the rules connected to the table's edge, and one cell per frame of rules around
// a text or an inner line.
#pragma once

#include <utility>
#include <vector>

#include "reverse/DwgDraw_SingleSubPlate.h"

namespace zel {

// One rule of a table's grid. Horizontal rules run x0 <= x1, vertical ones z0 <= z1.
struct GridLine {
    float x0 = 0, z0 = 0, x1 = 0, z1 = 0;
    bool attached = false;  // connected, directly or through other rules, to the table's edge
    std::vector<GridLine*> links;  // rules whose end points touch this rule
};

// The connected rules of one table, each list sorted (horizontal by z0, vertical by x0).
struct TableRules {
    std::vector<GridLine*> horizontal, vertical;
};

// Half a degree: the angle tolerance of the rules.
inline constexpr float kGridAngleTolerance = 0.008726535f;

// The rule an end point p (x, z) meets among the perpendicular rules, sorted by their coordinate on
// the axis (0: x, the rules are vertical; 1: z, horizontal). (true, null) when p lies on the
// table's edge within b; (true, rule) for the first rule within a of p's coordinate (searched up
// to p's coordinate + 0.1) whose span holds p's other coordinate within a; (false, null) else.
std::pair<bool, GridLine*> findPerpendicularLine(float px, float pz, const std::vector<GridLine*>& rules, int axis,
                                                 const SheetRect& table, float a, float b);
// The cell framed by the nearest connected rules around (x, z): an existing cell of the table
// holding the point whose edges all lie within a of that frame, else a new one when the frame is
// closed on all four sides; null for a point outside the table.
tabItem* findOrMakeCell(float x, float z, SheetTable& table, const TableRules& rules, float a);
// The grid and cells of one table (angle: the angle tolerance of the rules).
void buildTableGrid(SheetTable& table, float angle, float a, float b);
// Cells by ascending minZ; within a of each other by ascending minX.
void sortCellsByRows(std::vector<std::shared_ptr<tabItem>>& cells, float a);

}  // namespace zel
