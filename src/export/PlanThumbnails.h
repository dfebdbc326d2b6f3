// Small raster plans of the building's floors for uploads and workbooks: one sketch item per
// floor with the floor's plan lines fitted into its cell, rendered through the sketch images.
// Application thread only.
#pragma once

#include <vector>

namespace zel {

struct BuildingRecord;
struct ExportDxfParm;
struct SketchImageSet;
struct SketchItem;

// One item per floor (the options' floors when it names any, else the building's, in storey
// order), keyed by the floor's id and labelled with its storey text: the panel outlines and
// holes, the walls', beams' and columns' plan boxes, seen from above and fitted into a square
// cell of the cell width, perRow cells a row, gap apart across and down. A floor without plan
// lines still gets its cell. The alternate flag only picks the renderer's text height.
void buildFloorPlanItems(const BuildingRecord& building, std::vector<SketchItem>& items, float cellWidth, float gap,
                         int perRow, const ExportDxfParm* options, bool alternate);

// The plans of the current building rendered into the set: false, the set unchanged, without an
// active view or when its texture is narrower than the scale. The text height is 0.048 when the
// line-style flag the alternate flag chooses (the second with it, else the first) is set, else
// 0.06.
bool renderPlanThumbnail(SketchImageSet& set, const ExportDxfParm* options, bool alternate);

}  // namespace zel
