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

void fitInsertedBlock(DXF_IO& document, DRW_Insert* insert, const dx_ifaceBlock* block, const LayoutRect& area,
                      const LayoutRect& inner, const Vector3& origin)
{
    double local[4];
    if (!insert || !block || !document.blockContentBox(block, local) || insert->angle != 0.0 ||
        !(insert->xscale > 0) || !(insert->yscale > 0))
        return;
    const double x0 = insert->basePoint.x, y0 = insert->basePoint.y;
    const auto world = [&](double sx, double sy) {
        return SheetBox{x0 + sx * local[0], y0 + sy * local[1], x0 + sx * local[2], y0 + sy * local[3]};
    };
    SheetBox box = world(insert->xscale, insert->yscale);
    const SheetBox outer = sheetBoxOf(area, origin);
    if (outer.holds(box, 1.0))
        return;
    SheetBox target = sheetBoxOf(inner, origin);
    if (!(target.width() > 0 && target.height() > 0))
        target = outer;
    double k = 1.0;
    if (box.width() > 0)
        k = std::min(k, target.width() / box.width());
    if (box.height() > 0)
        k = std::min(k, target.height() / box.height());
    if (!(k > 0) || !std::isfinite(k))
        return;
    insert->xscale *= k;
    insert->yscale *= k;
    insert->zscale *= k;
    box = world(insert->xscale, insert->yscale);
    double dx = 0, dy = 0;
    if (box.left < target.left)
        dx = target.left - box.left;
    else if (box.right > target.right)
        dx = target.right - box.right;
    if (box.bottom < target.bottom)
        dy = target.bottom - box.bottom;
    else if (box.top > target.top)
        dy = target.top - box.top;
    insert->basePoint.x += dx;
    insert->basePoint.y += dy;
}

}  // namespace zel
