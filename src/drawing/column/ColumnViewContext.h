// What the views of a column detail sheet share: the working record of one view, the face tag,
// the rectangle dimensions of the plan views, and the placement of the sheet's items at the
// areas of the column layout.
#pragma once

#include <memory>
#include <string>

#include "drawing/SheetViewFit.h"
#include "vorn/core/Vector2.h"
#include "vorn/core/Vector3.h"

namespace zel {

class Column2;
class DimProcessor;
class DXF_IO;
class LayoutSet_Base;

// Working record of one view: the column, the sheet's document and the view's anchor
// (millimetres). Lives for one view call; keeps nothing.
struct ColumnViewContext {
    Column2* column = nullptr;
    std::shared_ptr<DXF_IO> document;
    VORN::Vector3 anchor = VORN::Vector3::ZERO;

    // A letter in a box on "PC-dim1" at a view point (metres): the box is 1.8 text heights high
    // and as many of that wide as the letter has characters (code points).
    void drawFaceTag(const std::u16string& letter, const VORN::Vector3& point) const;
};

// Dimensions of a rectangle lo-hi (view metres) on the processor's outer rows: its two y
// positions on the left row and its two x positions on the bottom row, each side only when the
// rectangle reaches into the low half of the view box; a flat side (within 0.01) gives one span,
// every span at least 0.1 long. The plan views put them on level 20, the column detail on 4.
void addRectangleDims(DimProcessor& processor, const VORN::Vector2& lo, const VORN::Vector2& hi, int level = 20);

// Where the column sheet puts an item: the inner box of layout area `area` (margins in units of
// the table text height k) about the sheet origin (metres). A layout without that area counts
// as an area of zeros.
struct ColumnSheetPlacement {
    const LayoutSet_Base* layout = nullptr;
    VORN::Vector3 origin = VORN::Vector3::ZERO;
    float tableTextHeight = 0.0025f;

    // Inner box (left, top, right, bottom) of the area, metres from the sheet origin.
    void innerBox(int area, double& left, double& top, double& right, double& bottom) const;
    // The centre of the inner box, in millimetres, or in metres.
    VORN::Vector3 centre(int area) const;
    VORN::Vector3 centreMetres(int area) const;
    // The top-left corner of the inner box, in millimetres.
    VORN::Vector3 topLeft(int area) const;
};

// The direction marker block of the location plan for the world direction (x, z) of a
// column's local +Z axis: "mian_hach_0" (towards -z) to "mian_hach_3" (towards -x).
std::string locationMarkerBlock(float x, float z);

}  // namespace zel
