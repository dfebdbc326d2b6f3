// Steps every body view of the column sheet shares (private to drawing/column): the view
// matrix in the column's frame, the outline block, key-slot outlines, the closing output, and
// detached copies of bar groups for drawing a group with another bar list.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "vorn/core/Matrix4.h"
#include "vorn/core/Vector2.h"
#include "vorn/core/Vector3.h"

namespace zel {

class Column2;
class DimProcessor;
class DXF_IO;
class RebarBatch;
class RebarData;
struct ViewProjectionContext;

// View matrix of a kind with the camera at a column-frame point, shifted by the sheet offset.
VORN::Matrix4 columnViewMatrix(const Column2& column, int kind, const VORN::Vector3& camera);

// The body's mesh edges projected through the view into a block on "PC-柱" at the anchor
// (millimetres); the extent (min x, min y, max x, max y) of the outline, view metres.
std::array<float, 4> drawColumnOutline(const Column2& column, DXF_IO& document, const VORN::Matrix4& view,
                                       const VORN::Vector3& anchor);

// The outline of a key slot from its face triangles (three vertices each): every triangle edge
// that no coplanar neighbour shares, each once, in a block on "键槽". False, with nothing
// written, for an empty list; extent as for the outline.
bool drawKeySlotOutline(const std::vector<VORN::Vector3>& triangles, DXF_IO& document, const VORN::Matrix4& view,
                        const VORN::Vector3& anchor, std::array<float, 4>& extent, const char* lineType = "BYLAYER");

// Dimensions, texts and labels on "PC-dim1", then the caption under them; the caption's size.
VORN::Vector2 closeColumnView(DimProcessor& processor, DXF_IO& document, const VORN::Vector3& anchor,
                              const std::string& caption);

// A group of its own holding the given bars (the shared group is never changed), placed in the
// column's frame, so that it is drawn with the column-frame view matrix. Null for no bars.
std::shared_ptr<RebarBatch> detachedGroup(const std::vector<std::shared_ptr<RebarData>>& bars);
// A detached copy of the group with all its bars; null without a group.
std::shared_ptr<RebarBatch> detachedGroup(const RebarBatch* group);

// The body mesh of the sheet (drawing bounds' body) as the occluder of bar views.
std::shared_ptr<ViewProjectionContext> bodyOccluder(const Column2& column);

}  // namespace zel
