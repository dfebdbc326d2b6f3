// Views of a detail sheet kept inside their areas of the layout.
#pragma once

#include <functional>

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
    SheetBox box;
    bool measured = false;
};
DrawnView drawViewBlock(DXF_IO& document, const std::function<void()>& draw);

// Moves and scales a drawn view by its insert: the point (x, y) of the view goes to (toX, toY)
// and every length is multiplied by k (at most 1 for the views here).
void placeDrawnView(DrawnView& view, double x, double y, double toX, double toY, double k);

// Runs draw (which draws one view at its usual place) into a block of its own. When what it drew
// reaches out of area, the view is scaled down about its centre and that centre put on the
// centre of inner, so that it neither leaves the frame nor runs into its neighbours. area and
// inner in sheet metres from origin (metres); the drawing in millimetres. An empty inner box fits
// into area itself.
void drawViewInArea(DXF_IO& document, const LayoutRect& area, const LayoutRect& inner, const VORN::Vector3& origin,
                    const std::function<void()>& draw);

// A block already inserted (a table block at its anchor, at its scale) that reaches out of area
// is scaled down about its insertion point until it fits inner, and moved into inner when it still
// reaches out there. A block that lies inside area is left as it is.
void fitInsertedBlock(DXF_IO& document, DRW_Insert* insert, const dx_ifaceBlock* block, const LayoutRect& area,
                      const LayoutRect& inner, const VORN::Vector3& origin);

}  // namespace zel
