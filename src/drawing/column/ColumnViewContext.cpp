// The shared helpers of the column sheet's views: processor set-up, label guides, face tags, the
// cage line, rectangle dimensions and the placement of items at the layout's areas.
#include "drawing/column/ColumnViewContext.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "catalogue/Column2D_Data.h"
#include "column/Column2.h"
#include "column/ColumnSetting2.h"
#include "dxf/BarViews.h"
#include "dxf/DXF_IO.h"
#include "layout/DimProcessor.h"
#include "layout/LayoutSet_Base.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/UTFString.h"

namespace zel {

using VORN::Vector2;
using VORN::Vector3;

// ---- view helpers -------------------------------------------------------------------------------

void Column2::setupViewDimensions(const VORN::Matrix4& view, DimProcessor& processor,
                                  const std::array<float, 4>& extent) const
{
    processor.textHeight = drawingUnit;
    processor.widthFactor = 0.85f;
    processor.labelCharCount = 2;
    processor.rowSpacing[4] = 3.0f;
    // Two opposite corners of the drawing bounds are carried into the view. The view may flip an
    // axis, so min and max sort them again into left, top, right, bottom; this bounds the body as
    // long as the view maps axes onto axes.
    const Vector3 c = drawingBounds.getCenter(), e = drawingBounds.getHalfSize();
    const Vector3 a = view * (c - e), b = view * (c + e);
    processor.frameExtent = {std::min(a.x, b.x), std::max(a.y, b.y), std::max(a.x, b.x), std::min(a.y, b.y)};
    // Entries 1 and 3 trade places: an extent given as min x, min y, max x, max y takes the order
    // of frameExtent. The label limits are a copy, so they must follow this line.
    processor.memberExtent = {extent[0], extent[3], extent[2], extent[1]};
    processor.labelLimits = processor.memberExtent;
}

// Derives the label bands and lines from the frame and the row spacings, so frameExtent and
// rowSpacing must be set before the call. New guides are appended; entries already in the two
// lists stay.
void Column2::addLabelGuides(const DimProcessor& processor, std::vector<LabelLine>& bands,
                             std::vector<LabelLine>& lines, bool bothSides) const
{
    const float t = drawingUnit;
    const auto& box = processor.frameExtent;  // min x, max y, max x, min y
    const float x0 = box[0], y1 = box[1], x1 = box[2], y0 = box[3];
    const auto& spacing = processor.rowSpacing;  // left, right, bottom, top
    const float bandLeft = bothSides ? x0 - 3 * t : x0, bandRight = bothSides ? x1 + 3 * t : x1;
    // The band starts two text heights beyond the top dimension rows: with a spacing of 3 it
    // covers 5 to 6.5 text heights above the frame.
    const float above = y1 + (spacing[3] + 2) * t;
    bands.push_back(LabelLine{Vector2(bandLeft, above), Vector2(bandRight, above + 1.5f * t)});
    const float right = x1 + (spacing[1] + 2.8f) * t;
    lines.push_back(LabelLine{Vector2(right, y0), Vector2(right, y1)});
    if (!bothSides)
        return;
    const float below = y0 - (spacing[2] + 2) * t;
    bands.push_back(LabelLine{Vector2(bandLeft, below - 1.5f * t), Vector2(bandRight, below)});
    const float left = x0 - (spacing[0] + 2.8f) * t;
    lines.push_back(LabelLine{Vector2(left, y0), Vector2(left, y1)});
}

// Draws nothing unless the column type is 1 and a drawing section is found.
void Column2::drawCageLine(DXF_IO& document, const Vector3& anchor) const
{
    if (!setting || setting->mColumnType != 1)
        return;
    const std::shared_ptr<Column2D_Data> section = findDrawingSetting();
    if (!section)
        return;
    const float cover = setting->mOutSideThickness;
    float x = section->size_x / 2 - cover;
    float y = (section->isCycle ? section->size_x : section->size_y) / 2 - cover;
    // 0.7071 is 1/√2, which puts the corner of a square on a circle of the given radius. A section
    // of 0.6 x 0.8 with cover 0.02 has half sizes 0.28 and 0.38; scaled and cut to the smaller,
    // both become about 0.198.
    if (section->isCycle || setting->mCavityHoleType == 1) {
        x *= 0.70710677f;
        y *= 0.70710677f;
        x = y = std::min(x, y);
    }
    // Section offsets are metres and the anchor is millimetres, so each point is scaled before the
    // anchor is added.
    const std::vector<Vector3> points{Vector3(-x, -y, 0) * 1000.0f + anchor,
                                      Vector3(-x + 0.1f, y - 0.1f, 0) * 1000.0f + anchor,
                                      Vector3(x, y, 0) * 1000.0f + anchor};
    document.addPolyline(points, "PC-柱", 0.0f, "BYLAYER", 256);
}

// The box and its text are centred on the point, which is scaled to millimetres before the anchor
// is added. With a drawing unit of 0.0025 the text is 2.5 high and a single letter gets a box of
// 4.5 x 4.5.
void ColumnViewContext::drawFaceTag(const std::u16string& letter, const Vector3& point) const
{
    if (!document || !column)
        return;
    const float n = float(VORN::UTFString(letter).length_Characters());
    const float t = column->drawingUnit * 1000.0f, s = 1.8f * t;
    const Vector3 p = point * 1000.0f + anchor;
    const float w = n * s / 2, h = s / 2;
    // The first corner is repeated at the end to close the outline.
    const std::vector<Vector3> corners{p + Vector3(-w, -h, 0), p + Vector3(w, -h, 0), p + Vector3(w, h, 0),
                                       p + Vector3(-w, h, 0), p + Vector3(-w, -h, 0)};
    document->addPolyline(corners, "PC-dim1", 0.0f, "BYLAYER", 256);
    document->addMText(VORN::UTFString(letter).asUTF8(), p, n * s, s, t, "PC-dim1", 0.0f, 256, 5);
}

void addRectangleDims(DimProcessor& processor, const Vector2& lo, const Vector2& hi, int level)
{
    const auto& box = processor.frameExtent;  // min x, max y, max x, min y
    const float cx = (box[0] + box[2]) / 2, cy = (box[1] + box[3]) / 2;
    // Short sides are stretched from their low end: x from 0.2 to 0.25 is dimensioned as 0.2 to
    // 0.3.
    const float xe = std::max(lo.x + 0.1f, hi.x), ye = std::max(lo.y + 0.1f, hi.y);
    // The small tolerance keeps a rectangle that starts exactly on the centre line. On a flat side
    // the span at the low edge is dropped and the one at the high edge remains.
    if (lo.x < cx + 0.0001f) {
        if (std::fabs(hi.y - lo.y) > 0.01f)
            processor.addOuterDim(0, Vector2(lo.x, lo.y), Vector2(xe, lo.y), 0.02f, uint32_t(level), 0);
        processor.addOuterDim(0, Vector2(lo.x, hi.y), Vector2(xe, hi.y), 0.02f, uint32_t(level), 0);
    }
    if (lo.y < cy + 0.0001f) {
        if (std::fabs(hi.x - lo.x) > 0.01f)
            processor.addOuterDim(0, Vector2(lo.x, lo.y), Vector2(lo.x, ye), 0.02f, uint32_t(level), 0);
        processor.addOuterDim(0, Vector2(hi.x, lo.y), Vector2(hi.x, ye), 0.02f, uint32_t(level), 0);
    }
}

// ---- placement on the sheet ----------------------------------------------------------------------

void ColumnSheetPlacement::innerBox(int area, double& left, double& top, double& right, double& bottom) const
{
    // Zeros are written before the check, so an absent area leaves defined values and the
    // placement methods then return the sheet origin.
    left = top = right = bottom = 0;
    if (!layout || area < 0 || size_t(area) >= layout->drawAreas.size())
        return;
    const DrawAreaSet& a = layout->drawAreas[size_t(area)];
    // Margins count in text heights: a margin of 4 at 0.0025 moves the edge inwards by 0.01 m. Y
    // grows upwards, so the top margin is subtracted and the bottom one added.
    const double k = tableTextHeight;
    left = double(a.rect.left) + double(a.margins.left) * k;
    right = double(a.rect.right) - double(a.margins.right) * k;
    top = double(a.rect.top) - double(a.margins.top) * k;
    bottom = double(a.rect.bottom) + double(a.margins.bottom) * k;
}

Vector3 ColumnSheetPlacement::centreMetres(int area) const
{
    double l, t, r, b;
    innerBox(area, l, t, r, b);
    return Vector3(float((l + r) / 2 + origin.x), float((t + b) / 2 + origin.y), origin.z);
}

// The sum and the scaling run in double and are narrowed to float last, which avoids rounding in
// between.
Vector3 ColumnSheetPlacement::centre(int area) const
{
    double l, t, r, b;
    innerBox(area, l, t, r, b);
    return Vector3(float(((l + r) / 2 + origin.x) * 1000.0), float(((t + b) / 2 + origin.y) * 1000.0),
                   origin.z * 1000.0f);
}

Vector3 ColumnSheetPlacement::topLeft(int area) const
{
    double l, t, r, b;
    innerBox(area, l, t, r, b);
    return Vector3(float((l + origin.x) * 1000.0), float((t + origin.y) * 1000.0), origin.z * 1000.0f);
}

// The larger component picks the axis and its sign the side: (0.3, -0.9) gives "mian_hach_0".
// Equal magnitudes fall through to x, so (0, 0) gives "mian_hach_1".
std::string locationMarkerBlock(float x, float z)
{
    if (std::fabs(z) > std::fabs(x))
        return z < 0 ? "mian_hach_0" : "mian_hach_2";
    return x >= 0 ? "mian_hach_1" : "mian_hach_3";
}

}  // namespace zel
