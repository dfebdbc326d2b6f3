// Views of a detail sheet kept inside their areas of the layout.
#pragma once

#include <functional>
#include <vector>

#include "layout/LayoutSet_Base.h"
#include "vorn/core/Vector3.h"

class DRW_Insert;

namespace zel {

class DXF_IO;
class dx_ifaceBlock;

// A box of the drawing, millimetres.
struct SheetBox {
    double left = 0, bottom = 0, right = 0, top = 0;
    double width() const { return right - left; }
    double height() const { return top - bottom; }
    bool holds(const SheetBox& other, double slack) const
    {
        return other.left >= left - slack && other.right <= right + slack && other.bottom >= bottom - slack &&
               other.top <= top + slack;
    }
};

// A sheet rectangle (metres from origin, metres) in millimetres of the drawing.
SheetBox sheetBoxOf(const LayoutRect& rect, const VORN::Vector3& origin);

// One view drawn into a block of its own, inserted at the sheet origin unchanged, and the box of
// what it drew (with a small allowance for what readers add around text and dimension anchors).
// measured is false when the view drew nothing with a position.
struct DrawnView {
    DRW_Insert* insert = nullptr;
    dx_ifaceBlock* block = nullptr;
    SheetBox box;
    bool measured = false;
};
DrawnView drawViewBlock(DXF_IO& document, const std::function<void()>& draw);

// Moves and scales a drawn view by its insert: the point (x, y) of the view goes to (toX, toY)
// and every length is multiplied by k (at most 1 for the views here).
void placeDrawnView(DrawnView& view, double x, double y, double toX, double toY, double k);

// Runs draw (which draws one view at its usual place) into a block of its own. When what it drew
// reaches out of area, the view is scaled down about its centre, to the first standard scale
// that fits inner, and that centre put on the centre of inner, so that it neither leaves the
// frame nor runs into its neighbours; it is marked with its scale (markScaledView). area and
// inner in sheet metres from origin (metres); the drawing in millimetres. An empty inner box fits
// into area itself.
void drawViewInArea(DXF_IO& document, const LayoutRect& area, const LayoutRect& inner, const VORN::Vector3& origin,
                    const std::function<void()>& draw, float sheetScale = 0.0f);

// The drawing scales a view may take (1:n): the sheet's own or the next standard one up.
const std::vector<float>& standardViewScales();

// A view shrunk by k on a sheet of scale sheetScale is drawn at 1:(sheetScale / k): the view
// says so under its title (when k is not 1), and each of its dimensions still reads the length it
// measures in the model, whether the reader applies the dimension's linear factor or recomputes
// the length from the points and prints it (the measured value is written as the text); so do
// the dimensions of a view drawn at a factor of its own at the sheet's scale.
void markScaledView(DXF_IO& document, const DrawnView& view, double k, float sheetScale);

// Runs draw (which draws one view at its usual place, texts and dimensions sized for the scale it
// is given) into a block of its own at the sheet's scale. When what it drew reaches out of area,
// it is drawn again at the next standard scale (1:30, 1:40, 1:50 ...) that fits, so that its
// texts keep their size on paper, the block is inserted shrunk by sheetScale / that scale with
// its centre on area's centre, and the view is marked with its scale (markScaledView). area in
// sheet metres from origin (metres), grown by slack (drawing units) on every side, the room it
// may take of the gaps to its neighbours; the drawing in millimetres.
void drawViewAtStandardScale(DXF_IO& document, const LayoutRect& area, const VORN::Vector3& origin, float sheetScale,
                             const std::function<void(float viewScale)>& draw, double slack = 0.0);

// A block already inserted (a table block at its anchor, at its scale) that reaches out of area
// is scaled down about its insertion point until it fits inner, and moved into inner when it still
// reaches out there. A block that lies inside area is left as it is.
void fitInsertedBlock(DXF_IO& document, DRW_Insert* insert, const dx_ifaceBlock* block, const LayoutRect& area,
                      const LayoutRect& inner, const VORN::Vector3& origin);

// Where a table block may spread when it does not fit its area (sheet metres from the sheet's
// origin, as the areas): the free band around the table area, from the nearest area on its left
// or right to the title block of the built-in frames, from under the nearest area above it to
// over the nearest one below it, or to the inner border. Never smaller than the table area.
// marginUnit is the table text height (metres), the gaps kept to the neighbours two of it.
LayoutRect sheetTableRoom(const LayoutSet_Base& layout, int tableArea, float marginUnit);

// The insert scale of the face marks ("mian_c_*", "mian_m_*", their letters 60 high) on a sheet of
// 1:sheetScale: 0.75, larger where that would print the letter under 1.85 mm.
float faceMarkScale(float sheetScale);

}  // namespace zel
