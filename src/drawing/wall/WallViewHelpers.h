// Drawing steps every view of the wall sheet is built from: a part's outline or cut in a block of
// its own, the bar-group entries of a rebar view and the face marks at the sides of a view.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "vorn/core/Vector3.h"

namespace VORN {
class Matrix4;
}

namespace zel {

class BaseObject;
class DXF_IO;
class DimProcessor;
class RebarBatch;
class subwall_base;
struct RebarViewEntry;
struct WallStatistics;

// The part's mesh edges (or, with hiddenLineOutline, its visible polygon outline) through the view
// in an anonymous block at the origin (drawing units); cutOption drops what lies behind (outline)
// or in front of (edges) the view plane. Nothing for a null part or one without mesh.
void drawPartOutlineBlock(const VORN::Matrix4& view, DXF_IO& document, const std::string& layer,
                          const VORN::Vector3& origin, const subwall_base* part, int useOwnLists,
                          bool hiddenLineOutline, bool cutOption);
// The part's cut by the view plane in an anonymous block at the origin (drawing units), kept
// within the box of the two world corners when both are given.
void drawPartSectionBlock(const VORN::Matrix4& view, DXF_IO& document, const std::string& layer,
                          const VORN::Vector3& origin, const subwall_base* part, const VORN::Vector3* boxCornerA,
                          const VORN::Vector3* boxCornerB);
// One bar-group entry of a rebar view and its layer; nothing for a missing group.
void addRebarViewEntry(std::vector<RebarViewEntry>& entries, std::vector<std::string>& layers, RebarBatch* group,
                       const VORN::Matrix4& matrix, uint8_t option1, uint8_t option2, const std::string& layer);
// The face-mark block family of a face code: "C"/"c" rough, "M"/"m" formwork, "J"/"j" assembly,
// anything else hatched.
std::string faceMarkFamily(const std::string& code);
// Face marks at the middle of the switched sides (left, top, right, bottom) of the rectangle
// (left, top, right, bottom, view metres), each with an avoid box in the processor.
void drawFaceMarks(const std::array<float, 4>& rect, DXF_IO& document, const VORN::Vector3& origin,
                   const std::array<std::string, 4>& codes, const std::array<bool, 4>& sides, float size,
                   DimProcessor& processor);

// Outer dimension items at the view image of a wall point, spanning the processor's drawing
// extent (keep-clear 0.02, level 4): left its y on the low side, top its x on the high side,
// right its y on the high side, bottom its x on the low side.
void addOuterDimsAtPoint(const VORN::Matrix4& view, DimProcessor& processor, bool left, bool top, bool right,
                         bool bottom, const VORN::Vector3& point);
// addOuterDimsAtPoint at both corners of the outer leaf, then at both of the insulation, for the
// layers the wall has.
void addLayerOuterDims(const VORN::Matrix4& view, DimProcessor& processor, bool left, bool top, bool right,
                       bool bottom, const WallStatistics& statistics);

class Wall_prefab3D;

// The wall's transform in the world, and the view of world-placed objects (bar groups) for a view
// matrix of the wall's frame.
VORN::Matrix4 wallWorldMatrix(const BaseObject& object);
VORN::Matrix4 worldViewOf(const Wall_prefab3D& wall, const VORN::Matrix4& view);
// The lifting parts seen from a side or in a section: the group dashed on "PC-吊点" and, for
// lifting loops, one arc under the first one. Nothing with hoisting off or without the group.
void drawLiftingPartsSide(const Wall_prefab3D& wall, const VORN::Matrix4& view, DXF_IO& document,
                          const VORN::Vector3& origin);
// The dashed embedded-item lines (tube lines, display word 64) on "预埋件", drawn from copies of
// the selected bars, so that the item group's list is never changed.
void drawBuiltInItemLines(const Wall_prefab3D& wall, const VORN::Matrix4& view, DXF_IO& document,
                          const VORN::Vector3& origin);

}  // namespace zel
