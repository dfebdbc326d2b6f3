// The reinforcement views of the member sheets: bars as projected lines grouped by bar group,
// bar positions on the view's outer dimension rows (bar extents, bar sections, anchor plates), and
// bar labels (the legend code at a label line, the diameter of an end anchor plate, section marks
// at the ends of a span). Dimensions and labels are only registered in the view's DimProcessor,
// which lays them out and writes them later.
//
// Geometry goes through the view matrix (model metres to view space, the section plane of a cut
// view at z = 0) and, for a bar group, through the group's world placement. Bars are read from
// copies of the group's list; nothing of the group changes.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dxf/ObjectViews.h"
#include "geometry/PolygonData.h"
#include "layout/RebarViewProjection.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/Vector2.h"
#include "vorn/core/Vector3.h"

namespace zel {

class DimProcessor;
class DXF_IO;
class RebarBatch;
class RebarData;

// One label line of a view, (x0, y0)-(x1, y1) in view space.
struct LabelLine {
    VORN::Vector2 start{0, 0}, end{0, 0};
    VORN::Vector2 middle() const { return (start + end) * 0.5f; }
};
using LabelLines = std::vector<LabelLine>;

// The bars of a rebar view: the member body that hides them and the bar groups, each group's
// position in the list its group key.
struct RebarViewSource {
    const Vector3Array* bodyPoints = nullptr;
    const VORN::FastArray<PolygonData>* bodyPolygons = nullptr;
    std::vector<RebarViewEntry> entries;
};

// 2D extent in millimetres: min x, min y, max x, max y.
using ViewExtent = std::array<float, 4>;

// Writes the bars of the source, one unnamed block per group key at viewOrigin (millimetres):
// key k on layers[k], keys beyond the list (and the body, key -1) on defaultLayer when
// includeUnlisted is set, otherwise not at all. A section arc, circle or ellipse whose key has no
// segment group is filed under key -1. Returns the extent of the segments written.
ViewExtent drawRebarView(const VORN::Matrix4& view, DXF_IO& document, const VORN::Vector3& viewOrigin,
                         const RebarViewSource& source, ViewProjectionContext& hiding,
                         const std::string& defaultLayer, const std::vector<std::string>& layers,
                         bool includeUnlisted);

// The group's placement in the world (its scene node, else its stored placement).
VORN::Matrix4 barGroupWorldMatrix(const RebarBatch& batch);

// The points where the piece (vertices + offset, through the matrix into view space) crosses the
// plane z = 0: an edge whose ends lie on opposite sides or touch it gives one point, for an arc
// edge the end nearer the plane, else the linear crossing.
std::vector<VORN::Vector3> pieceSectionPoints(const SingleLine& piece, const VORN::Vector3& offset,
                                              const VORN::Matrix4& matrix);

// Bar extents (per piece with perPiece) on the outer rows through DimProcessor::addExtentDims.
// The clip box is in model space; a piece is used when it touches it.
void addRebarBatchDims(const VORN::Matrix4& view, DimProcessor& processor, const RebarBatch& batch, bool left,
                       bool top, bool right, bool bottom, const ViewClipBox& clip, int32_t mode, bool perPiece,
                       bool bothEnds, uint32_t kind);
// The same for one bar (its group gives the placement).
void addRebarDims(const VORN::Matrix4& view, DimProcessor& processor, const RebarBatch& batch, const RebarData& bar,
                  bool left, bool top, bool right, bool bottom, const ViewClipBox& clip, int32_t mode, bool perPiece,
                  bool bothEnds, uint32_t kind);
// Positions where the bars cross the section plane; the clip box is in the group's own space.
void addRebarSectionDims(const VORN::Matrix4& view, DimProcessor& processor, const RebarBatch& batch, bool left,
                         bool top, bool right, bool bottom, const ViewClipBox& clip, int32_t mode, bool bothEnds);
// Positions of the group's anchor plates; the clip box is in the group's own space.
void addAnchorPlateDims(const VORN::Matrix4& view, DimProcessor& processor, const RebarBatch& batch, bool left,
                        bool top, bool right, bool bottom, const ViewClipBox& clip);

// A line label with the legend code per bar piece; the clip box is in model space.
void addRebarBatchLabels(const VORN::Matrix4& view, DimProcessor& processor, const RebarBatch& batch,
                         const LabelLines& horizontal, const LabelLines& vertical, bool useSecondLine,
                         float textSize, int32_t labelOption, const ViewClipBox& clip, bool withAvoidBoxes);
void addRebarBatchLabelsWithBoxes(const VORN::Matrix4& view, DimProcessor& processor, const RebarBatch& batch,
                                  const LabelLines& horizontal, const LabelLines& vertical, bool useSecondLine,
                                  float textSize, int32_t labelOption, const ViewClipBox& clip);
// The label of one piece given in view space (c, box, diagonal rules of the line labels); false
// when the piece gets none.
bool addRebarPieceLabel(DimProcessor& processor, const std::vector<VORN::Vector3>& viewPoints,
                        const std::u16string& text, float barRadius, const LabelLines& horizontal,
                        const LabelLines& vertical, bool useSecondLine, float textSize, int32_t labelOption,
                        bool withAvoidBoxes);
// A leader label with the legend code per bar section.
void addRebarSectionLabels(const VORN::Matrix4& view, DimProcessor& processor, const RebarBatch& batch,
                           const LabelLines& horizontal, const LabelLines& vertical, float textSize);

// What the labels of one view share.
struct BarLabelContext {
    VORN::Matrix4 view = VORN::Matrix4::IDENTITY;
    DimProcessor* processor = nullptr;
    LabelLines horizontal, vertical;
    float textHeight = 0.0025f;  // model metres
    int32_t labelOption = 0;
    ViewClipBox clip;
};

// The nearest label line to a view point as the section labels choose it: the list whose line
// ends come nearest across (horizontal lines by y, vertical ones by x; ties go to the horizontal
// ones), the first line at that distance. Null when both lists are empty.
const LabelLine* nearestLabelLine(const VORN::Vector2& point, const LabelLines& horizontal, const LabelLines& vertical,
                                  bool& isVertical);

// "D" and the diameter in millimetres of the anchor plate at one end of the bar (the end by
// default; atStart for the start), at a 45-degree leader from the plate; the plate's position goes
// through the context's view (which includes the group's placement where it has one). Nothing
// without a plate or without label lines.
void addAnchorPlateDiameterLabel(BarLabelContext& context, const RebarData& bar, bool atStart = false);

// Avoid boxes and the two section marks at the ends of the span p1-p2 (model space); marks on
// "PC-符号" at (point + viewOffset) x 1000, "_yl" marks for a vertical span, "_xd" otherwise.
void addSpanSectionMarks(const VORN::Matrix4& view, DimProcessor& processor, DXF_IO& document,
                         const VORN::Vector3& viewOffset, const VORN::Vector3& p1, const VORN::Vector3& p2, int number,
                         float size, float scale);

// Names the member sheets of other pieces use for the same helpers.
inline void addRebarCrossingDims(const VORN::Matrix4& view, DimProcessor& processor, const RebarBatch& batch,
                                 bool left, bool top, bool right, bool bottom, const ViewClipBox& clip, int32_t mode,
                                 bool bothEnds)
{
    addRebarSectionDims(view, processor, batch, left, top, right, bottom, clip, mode, bothEnds);
}
inline void addRebarPierceDims(const VORN::Matrix4& view, DimProcessor& processor, const RebarBatch& batch, bool left,
                               bool top, bool right, bool bottom, const ViewClipBox& clip, int32_t mode, bool bothEnds)
{
    addRebarSectionDims(view, processor, batch, left, top, right, bottom, clip, mode, bothEnds);
}
inline void drawSectionCutMarks(const VORN::Matrix4& view, DimProcessor& processor, DXF_IO& document,
                                const VORN::Vector3& viewOffset, const VORN::Vector3& p1, const VORN::Vector3& p2,
                                int number, float size, float scale)
{
    addSpanSectionMarks(view, processor, document, viewOffset, p1, p2, number, size, scale);
}
inline void addBarDiameterLabel(BarLabelContext& context, const RebarData& bar, bool atStart = false)
{
    addAnchorPlateDiameterLabel(context, bar, atStart);
}

}  // namespace zel
