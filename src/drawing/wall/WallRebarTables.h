// The wall sheet's bar schedule (one row per bar code with a shape sketch, drawn cell by cell on
// a cursor) and its truss-bar table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vorn/core/Vector3.h"

namespace zel {

class DXF_IO;
class Wall_prefab3D;
class walkingReinforcement;

// One row of the truss-bar table.
struct TrussBarRow {
    int32_t count = 0;
    std::string spec;  // "A80", "14-80", "A80-1"
    float length = 0;  // metres, one truss bar
    float chordRadius = 0;
    const walkingReinforcement* truss = nullptr;  // the row's first truss bar
    double weight = 0;                             // kilograms, one truss bar (all its bars)
};

// The cursor the bar schedule is drawn with (metres, relative to the schedule's block).
struct RebarTableCursor {
    VORN::Vector3 position = VORN::Vector3::ZERO;
    VORN::Vector3 anchor = VORN::Vector3::ZERO;
    DXF_IO* document = nullptr;
    float columnStartX = 0;

    // The seven heading cells at the cursor (each with all four borders), then back to the
    // column's start and 0.3 down.
    void writeHeader();
};

// Rows of a bar schedule column before the next column starts, and the step to the left
// between columns (wider than the table, so that columns stand apart).
inline constexpr int kRebarRowsPerColumn = 46;
inline constexpr float kRebarColumnStep = 4.4f;
// The schedule's width (metres of its block) and how much larger than the rest of the schedule
// its bar sketches are drawn, so that their lengths print as high as the cells' texts.
inline constexpr float kRebarScheduleWidth = 4.0f;
inline constexpr float kRebarSketchScale = 1.2f;
// The lowest character height of a schedule text (block units) before it takes a second line.
inline constexpr float kRebarTextMinimum = 58.0f;

// The bar schedule and the truss-bar table of a wall in the calling thread's open block, at the
// anchor (metres). A schedule column is continued in a new column to its left under a repeated
// heading after kRebarRowsPerColumn rows, or before a row would reach below lowestY (metres of
// the block, the anchor's y included); the first row of a column always stands.
void drawWallRebarTables(const Wall_prefab3D& wall, DXF_IO& document, const VORN::Vector3& anchor, float lowestY);

// "A" for an 8 mm chord, "B" 10, "E" 12, else the diameter ("14", "14.5") and "-"; then the
// truss height in millimetres.
std::string trussSpecText(float chordRadius, int64_t trussHeightMm);

}  // namespace zel
