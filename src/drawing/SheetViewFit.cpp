#include "drawing/SheetViewFit.h"

#include <algorithm>
#include <cmath>

#include "dxf/DXF_IO.h"
#include "dxfrw/DRW_Entities.h"

namespace zel {

using VORN::Vector3;

SheetBox sheetBoxOf(const LayoutRect& rect, const Vector3& origin)
{
    const auto mm = [](float sheet, float at) { return (double(sheet) + double(at)) * 1000.0; };
    return {mm(rect.left, origin.x), mm(rect.bottom, origin.y), mm(rect.right, origin.x), mm(rect.top, origin.y)};
}

DrawnView drawViewBlock(DXF_IO& document, const std::function<void()>& draw)
{
    DrawnView drawn;
    DXF_IO::BlockScope view = document.beginBlock({}, Vector3::ZERO, "0", true);
    draw();
    view.end();
    drawn.insert = view.insert();
    double box[4];
    if (!drawn.insert || !document.blockContentBox(view.block(), box))
        return drawn;
    // The measured box leaves out what readers add around dimension and text anchors (extension
    // lines, the glyphs' own overhang): a few hundredths of the view's size each way.
    const double padX = 0.03 * (box[2] - box[0]), padY = 0.03 * (box[3] - box[1]);
    drawn.box = {box[0] - padX, box[1] - padY, box[2] + padX, box[3] + padY};
    drawn.measured = true;
    return drawn;
}

void placeDrawnView(DrawnView& view, double x, double y, double toX, double toY, double k)
{
    if (!view.insert || !(k > 0) || !std::isfinite(k))
        return;
    view.insert->basePoint.x = toX - k * x;
    view.insert->basePoint.y = toY - k * y;
    view.insert->xscale = view.insert->yscale = view.insert->zscale = k;
    view.box = {toX + k * (view.box.left - x), toY + k * (view.box.bottom - y), toX + k * (view.box.right - x),
                toY + k * (view.box.top - y)};
}

void drawViewInArea(DXF_IO& document, const LayoutRect& area, const LayoutRect& inner, const Vector3& origin,
                    const std::function<void()>& draw)
{
    DrawnView view = drawViewBlock(document, draw);
    const SheetBox outer = sheetBoxOf(area, origin);
    if (!view.measured || outer.holds(view.box, 1.0))
        return;
    SheetBox target = sheetBoxOf(inner, origin);
    if (!(target.width() > 0 && target.height() > 0))
        target = outer;
    double k = 1.0;
    if (view.box.width() > 0)
        k = std::min(k, target.width() / view.box.width());
    if (view.box.height() > 0)
        k = std::min(k, target.height() / view.box.height());
    placeDrawnView(view, (view.box.left + view.box.right) / 2, (view.box.bottom + view.box.top) / 2,
                   (target.left + target.right) / 2, (target.bottom + target.top) / 2, k);
}

}  // namespace zel
