#include "drawing/SheetViewFit.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "dxf/DXF_IO.h"
#include "dxf/dx_ifaceBlock.h"
#include "dxfrw/DRW_Entities.h"

namespace zel {

using VORN::Vector3;

SheetBox sheetBoxOf(const LayoutRect& rect, const Vector3& origin)
{
    const auto mm = [](float sheet, float at) { return (double(sheet) + double(at)) * 1000.0; };
    return {mm(rect.left, origin.x), mm(rect.bottom, origin.y), mm(rect.right, origin.x), mm(rect.top, origin.y)};
}

namespace {

// Views fitted to a standard scale are measured with texts as wide as LibreCAD prints them.
constexpr double kPrintedNarrowWidth = 1.0;

// The box of what the view's block holds, with a small allowance for what readers add around text
// and dimension anchors (extension lines, the glyphs' own overhang): a few hundredths of the
// view's size each way.
void measureView(DXF_IO& document, DrawnView& drawn, double narrowWidth = 0.7)
{
    double box[4];
    drawn.measured = drawn.insert && document.blockContentBox(drawn.block, box, narrowWidth);
    if (!drawn.measured)
        return;
    const double padX = 0.03 * (box[2] - box[0]), padY = 0.03 * (box[3] - box[1]);
    drawn.box = {box[0] - padX, box[1] - padY, box[2] + padX, box[3] + padY};
}

// Draws the view anew into its own block (emptied first); false, the view as it was, when the
// block cannot be emptied.
bool redrawView(DXF_IO& document, DrawnView& view, const std::function<void()>& draw)
{
    DXF_IO::BlockScope again = document.redrawBlock(view.block, view.insert);
    if (!again.block())
        return false;
    draw();
    again.end();
    measureView(document, view, kPrintedNarrowWidth);
    return true;
}

}  // namespace

DrawnView drawViewBlock(DXF_IO& document, const std::function<void()>& draw)
{
    DrawnView drawn;
    DXF_IO::BlockScope view = document.beginBlock({}, Vector3::ZERO, "0", true);
    draw();
    view.end();
    drawn.insert = view.insert();
    drawn.block = view.block();
    measureView(document, drawn);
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

const std::vector<float>& standardViewScales()
{
    static const std::vector<float> scales = {1,  2,  5,  10,  15,  20,  25,  30,  40,  50,  60,  75,
                                              100, 125, 150, 200, 250, 300, 400, 500, 750, 1000};
    return scales;
}

namespace {

// The first standard scale (1:n) at or above the sheet's scale whose shrink factor sheet / n is
// at most k; the largest one when none is. 0 for a sheet scale that is not positive.
float standardScaleFor(float sheetScale, double k)
{
    if (!(sheetScale > 0))
        return 0.0f;
    float chosen = sheetScale;
    for (float n : standardViewScales()) {
        if (n < sheetScale)
            continue;
        chosen = n;
        if (double(sheetScale) / double(n) <= k * (1 + 1e-9))
            break;
    }
    return chosen;
}

// The value an ACAD DSTYLE list of the dimension overrides group code 144 (DIMLFAC) with; 1 when
// it has none.
double linearFactorOf(const DRW_Dimension& dimension)
{
    const std::vector<DRW_Variant>& ext = dimension.extData();
    bool inStyle = false;
    for (size_t i = 0; i < ext.size(); ++i) {
        const DRW_Variant& v = ext[i];
        if (v.code == 1000 && v.type == DRW_Variant::STRING && v.sdata == "DSTYLE")
            inStyle = true;
        else if (v.code == 1001)
            inStyle = false;
        else if (inStyle && v.code == 1070 && v.type == DRW_Variant::INTEGER && v.idata == 144 &&
                 i + 1 < ext.size() && ext[i + 1].type == DRW_Variant::DOUBLE)
            return ext[i + 1].ddata;
    }
    return 1.0;
}

// The length a dimension measures between its points, in the units of its block: along its
// direction (rotated), between its points (aligned), the radius or the diameter; negative for
// other kinds (angles).
double measuredLength(const DRW_Dimension& d)
{
    const double dx = d.def2.x - d.def1.x, dy = d.def2.y - d.def1.y;
    switch (d.type & 7) {
    case 0: {
        const double a = d.angle * M_PI / 180.0;
        return std::abs(dx * std::cos(a) + dy * std::sin(a));
    }
    case 1:
        return std::hypot(dx, dy);
    case 3:
    case 4:
        return std::hypot(d.circlePoint.x - d.defPoint.x, d.circlePoint.y - d.defPoint.y);
    default:
        return -1.0;
    }
}

std::string lengthText(double value)
{
    // The program's dimension style prints whole millimetres.
    return std::to_string(std::lround(value));
}

bool isDimension(const DRW_Entity& e)
{
    switch (e.eType) {
    case DRW::DIMENSION:
    case DRW::DIMALIGNED:
    case DRW::DIMLINEAR:
    case DRW::DIMRADIAL:
    case DRW::DIMDIAMETRIC:
        return true;
    default:
        return false;
    }
}

// Where the scale of a view goes: centred under its title's underline, in the block's units, and
// its height; false for a view without a title.
struct ScaleNote {
    double x = 0, y = 0, height = 0;
};
bool scaleNoteOf(const dx_ifaceBlock& block, ScaleNote& note)
{
    const DRW_Line* underline = nullptr;
    double titleHeight = 0;
    for (const DRW_Entity* e : block.entities) {
        if (!e)
            continue;
        if (!underline && e->eType == DRW::LINE && e->layer == "PC-图名下划线")
            underline = static_cast<const DRW_Line*>(e);
        else if (titleHeight == 0 && e->eType == DRW::MTEXT && e->layer == "PC-图名")
            titleHeight = static_cast<const DRW_Text*>(e)->height;
    }
    if (!underline || !(titleHeight > 0))
        return false;
    note.height = 0.7 * titleHeight;
    note.x = (underline->basePoint.x + underline->secPoint.x) / 2;
    note.y = std::min(underline->basePoint.y, underline->secPoint.y) - 0.5 * note.height;
    return true;
}

// The view's box with its scale note under the title.
SheetBox boxWithNote(const DrawnView& view)
{
    SheetBox box = view.box;
    ScaleNote note;
    if (view.block && scaleNoteOf(*view.block, note)) {
        const double w = 0.5 * note.height * 6;
        box.left = std::min(box.left, note.x - w);
        box.right = std::max(box.right, note.x + w);
        box.bottom = std::min(box.bottom, note.y - 1.3 * note.height);
    }
    return box;
}

double fitFactor(const SheetBox& box, const SheetBox& target)
{
    double k = 1.0;
    if (box.width() > 0)
        k = std::min(k, target.width() / box.width());
    if (box.height() > 0)
        k = std::min(k, target.height() / box.height());
    return k;
}

}  // namespace

// Every dimension of the view's block reads the member's length although the block is inserted
// shrunk by k (and the view may have been drawn at a factor of its own): its linear factor
// (DIMLFAC) gives that length from what a reader measures, and the length is written as its text
// for readers that ignore the factor. Dimensions of a view at its sheet's scale and without a
// factor of their own are left as they are.
void keepDimensionLengths(dx_ifaceBlock& block, double k)
{
    for (DRW_Entity* e : block.entities) {
        if (!e || !isDimension(*e))
            continue;
        auto* d = static_cast<DRW_Dimension*>(e);
        const double factor = linearFactorOf(*d);
        if (std::abs(k - 1.0) < 1e-9 && std::abs(factor - 1.0) < 1e-9)
            continue;
        const double length = measuredLength(*d);
        if (std::abs(k - 1.0) >= 1e-9)
            DXF_IO::setDimLinearFactorOverride(d, factor / k);
        if (length < 0)
            continue;
        const int kind = d->type & 7;
        const std::string value = (kind == 4 ? "R" : kind == 3 ? "%%c" : "") + lengthText(length * factor);
        if (d->text.empty())
            d->text = value;
        else if (const size_t at = d->text.find("<>"); at != std::string::npos)
            d->text.replace(at, 2, value);
    }
}

void markScaledView(DXF_IO& document, const DrawnView& view, double k, float sheetScale)
{
    if (!view.insert || !view.block || !(k > 0) || !std::isfinite(k))
        return;
    keepDimensionLengths(*view.block, k);
    if (std::abs(k - 1.0) < 1e-9)
        return;
    ScaleNote note;
    if (!(sheetScale > 0) || !scaleNoteOf(*view.block, note))
        return;
    const double n = double(sheetScale) / k;
    const long rounded = std::lround(n);
    const std::string text = "1:" + (std::abs(n - double(rounded)) < 1e-6 ? std::to_string(rounded)
                                                                         : std::to_string(n).substr(0, 6));
    const DRW_Insert& insert = *view.insert;
    const VORN::Vector3 at(float(insert.basePoint.x + insert.xscale * note.x),
                           float(insert.basePoint.y + insert.yscale * note.y), 0.0f);
    if (DRW_Text* t = document.addText(text, at, float(note.height * insert.yscale), "PC-图名", 256, 1.0f)) {
        t->alignH = DRW_Text::HCenter;
        t->alignV = DRW_Text::VTop;
        t->secPoint = t->basePoint;
    }
}

void drawViewAtStandardScale(DXF_IO& document, const LayoutRect& area, const Vector3& origin, float sheetScale,
                             const std::function<void(float viewScale)>& draw, double slack)
{
    SheetBox outer = sheetBoxOf(area, origin);
    slack = std::isfinite(slack) ? std::max(slack, 0.0) : 0.0;
    outer = {outer.left - slack, outer.bottom - slack, outer.right + slack, outer.top + slack};
    DrawnView view = drawViewBlock(document, [&] { draw(sheetScale); });
    measureView(document, view, kPrintedNarrowWidth);
    if (!view.measured || !(sheetScale > 0) || outer.holds(view.box, 1.0)) {
        markScaledView(document, view, 1.0, sheetScale);
        return;
    }
    // Drawn again at each standard scale from the first whose shrink would fit, texts and
    // dimensions sized for it, until one fits with its scale written under its title.
    double k = fitFactor(boxWithNote(view), outer);
    float n = standardScaleFor(sheetScale, k);
    const float largest = standardViewScales().back();
    double lastMore = 0.0;
    for (;;) {
        if (!redrawView(document, view, [&] { draw(n); })) {
            // Kept as first drawn: shrunk to a standard scale, its texts with it.
            k = double(sheetScale) / double(standardScaleFor(sheetScale, k));
            break;
        }
        if (!view.measured)
            return;
        k = double(sheetScale) / double(n);
        const SheetBox box = boxWithNote(view);
        const SheetBox shrunk{0, 0, box.width() * k, box.height() * k};
        const double more = fitFactor(shrunk, {0, 0, outer.width() + 1.0, outer.height() + 1.0});
        if (more >= 1.0)
            break;
        // A view that a larger scale no longer makes smaller (its texts and dimension rows, which
        // keep their size on paper, fill the area) or that no drawing scale fits: shrunk as far
        // as it must.
        if (n >= largest || more <= lastMore * 1.02) {
            k *= more;
            break;
        }
        lastMore = more;
        n = std::max(standardScaleFor(sheetScale, k * std::min(more, 0.999)), n + 1.0f);
    }
    const SheetBox noted = boxWithNote(view);
    placeDrawnView(view, (noted.left + noted.right) / 2, (noted.bottom + noted.top) / 2,
                   (outer.left + outer.right) / 2, (outer.bottom + outer.top) / 2, k);
    markScaledView(document, view, k, sheetScale);
}

void drawViewInArea(DXF_IO& document, const LayoutRect& area, const LayoutRect& inner, const Vector3& origin,
                    const std::function<void()>& draw, float sheetScale)
{
    DrawnView view = drawViewBlock(document, draw);
    const SheetBox outer = sheetBoxOf(area, origin);
    if (!view.measured || outer.holds(view.box, 1.0))
        return;
    SheetBox target = sheetBoxOf(inner, origin);
    if (!(target.width() > 0 && target.height() > 0))
        target = outer;
    double k = fitFactor(sheetScale > 0 ? boxWithNote(view) : view.box, target);
    if (sheetScale > 0 && k < 1.0)
        k = double(sheetScale) / double(standardScaleFor(sheetScale, k));
    placeDrawnView(view, (view.box.left + view.box.right) / 2, (view.box.bottom + view.box.top) / 2,
                   (target.left + target.right) / 2, (target.bottom + target.top) / 2, k);
    if (sheetScale > 0)
        markScaledView(document, view, k, sheetScale);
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

LayoutRect sheetTableRoom(const LayoutSet_Base& layout, int tableArea, float marginUnit)
{
    const LayoutRect area = layout.getDrawArea(tableArea).rect;
    const LayoutRect& frame = layout.sheetRect;
    const float gap = 2.0f * (marginUnit > 0.0f && std::isfinite(marginUnit) ? marginUnit : 0.0025f) * layout.scale;
    LayoutRect room = area;
    // The built-in template: inner border from (25, 10) to (584, 410) mm of its 594 by 420, the
    // title block from 519 mm across.
    if (layout.frameName.rfind("default", 0) == 0) {
        const float s = (layout.frameName == "default_A3"   ? 0.7071f
                         : layout.frameName == "default_A1" ? 1.4142857f
                                                            : 1.0f) *
                        layout.scale * 0.001f;
        room = LayoutRect(frame.left + 25.0f * s, frame.bottom + 410.0f * s, frame.left + 519.0f * s - gap,
                          frame.bottom + 10.0f * s + gap);
    } else {
        room = LayoutRect(frame.left, frame.top, frame.right, frame.bottom);
    }
    const auto overlaps = [](float a0, float a1, float b0, float b1) { return a0 < b1 && b0 < a1; };
    // First the areas beside the table area bound the band's sides, then those over and under
    // the band its top and bottom.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < int(layout.drawAreas.size()); ++i) {
            const LayoutRect r = layout.drawAreas[size_t(i)].rect;
            if (i == tableArea || !(r.right > r.left) || !(r.top > r.bottom))
                continue;
            if (pass == 0 && overlaps(r.bottom, r.top, area.bottom, area.top)) {
                if (r.right <= area.left)
                    room.left = std::max(room.left, r.right + gap);
                else if (r.left >= area.right)
                    room.right = std::min(room.right, r.left - gap);
            } else if (pass == 1 && overlaps(r.left, r.right, room.left, room.right)) {
                if (r.bottom >= area.top)
                    room.top = std::min(room.top, r.bottom - gap);
                else if (r.top <= area.bottom)
                    room.bottom = std::max(room.bottom, r.top + gap);
            }
        }
    room.left = std::min(room.left, area.left);
    room.right = std::max(room.right, area.right);
    room.top = std::max(room.top, area.top);
    room.bottom = std::min(room.bottom, area.bottom);
    return room;
}

float faceMarkScale(float sheetScale)
{
    return sheetScale > 0.0f && sheetScale < 1e6f ? std::max(0.75f, 1.85f * sheetScale / 60.0f) : 0.75f;
}

}  // namespace zel
