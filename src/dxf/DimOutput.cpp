// What a DimProcessor laid out, written as DXF dimensions, texts and the view title. Positions
// are offset and scaled to millimetres in double precision and handed to the document that way,
// so that a view far from the origin measures exactly.
#include <array>
#include <cmath>

#include "dxf/DXF_IO.h"
#include "dxf/PrintedTextWidth.h"
#include "dxfrw/DRW_Entities.h"
#include "layout/DimProcessor.h"

namespace zel {

using VORN::Vector2;
using VORN::Vector3;
using Row = DimProcessor::Row;

namespace {

struct Point3d {
    double x = 0, y = 0, z = 0;
};

// (point + view offset) x 1000, in double.
Point3d toDrawing(double x, double y, const Vector3& offset)
{
    return {(x + double(offset.x)) * 1000.0, (y + double(offset.y)) * 1000.0, double(offset.z) * 1000.0};
}

DRW_Coord coord(const Point3d& p) { return DRW_Coord(p.x, p.y, p.z); }
Vector3 single(const Point3d& p) { return Vector3(float(p.x), float(p.y), float(p.z)); }

// A value text's box as a reader prints it, centred on its point: digits and the marks of a
// repeated span about 0.7 of a height wide each (LibreCAD's stroke font with its spacing), along
// the dimension line; drawing units.
std::array<double, 4> valueTextBox(double alongMid, double acrossMid, size_t characters, double h, int32_t axis)
{
    const double halfAlong = 0.35 * h * double(characters), halfAcross = 0.5 * h;
    return axis == 0 ? std::array<double, 4>{alongMid - halfAlong, acrossMid - halfAcross, alongMid + halfAlong,
                                             acrossMid + halfAcross}
                     : std::array<double, 4>{acrossMid - halfAcross, alongMid - halfAlong, acrossMid + halfAcross,
                                             alongMid + halfAlong};
}

bool boxesMeet(const std::array<double, 4>& a, const std::array<double, 4>& b, double gap)
{
    return a[0] < b[2] + gap && b[0] < a[2] + gap && a[1] < b[3] + gap && b[1] < a[3] + gap;
}

// The box a text item of the processor prints in (drawing units, printedTextWidth); false for a
// turned or multi-line text, which is left out.
bool printedItemBox(const BoundProcessor::TextData& t, const Vector3& viewOffset, std::array<double, 4>& box)
{
    if (t.angle != 0.0f || !(t.height > 0)) return false;
    const std::u16string& text = t.text.asWStr();
    if (text.find(u'\n') != std::u16string::npos) return false;
    const double h = double(t.height) * 1000.0;
    const double w = printedTextWidth(text, h) * double(t.widthFactor > 0 ? t.widthFactor : 1.0f);
    const Vector2 anchor = t.placed();
    const Point3d at = toDrawing(anchor.x, anchor.y, viewOffset);
    // Attachment as written: 1 top left, 3 top right, 7 bottom left, 9 bottom right, else middle.
    const int a = t.alignment == 1 ? 1 : t.alignment == 3 ? 3 : t.alignment == 2 ? 7 : t.alignment == 4 ? 9 : 5;
    const int column = (a - 1) % 3, row = (a - 1) / 3;
    const double left = at.x - w * column / 2.0, top = at.y + h * row / 2.0;
    box = {left, top - h, left + w, top};
    return true;
}

// Where a value text goes across its line, in metres: where the row's crowding steps put it, or,
// when it would print over a value text already written (short neighbouring segments whose
// numbers meet), staggered outward a text line at a time on its own side, then on the other side
// of the line, as a draughtsman moves such numbers; the first place clear of the others. tAcross
// is the place the steps gave, line the dimension line, side +1 or -1 the side of the line it
// is on.
double staggeredAcross(const DimEmitContext& context, const std::vector<std::array<double, 4>>& placed, int32_t axis,
                       double tAlong, double tAcross, double line, size_t characters, double h, bool& moved)
{
    moved = false;
    if (characters == 0 || !(h > 0)) return tAcross;
    const double side = tAcross >= line ? 1.0 : -1.0;
    const double near = std::abs(tAcross - line);
    auto clear = [&](double across) {
        const Point3d p = toDrawing(axis == 0 ? tAlong : across, axis == 0 ? across : tAlong, context.viewOffset);
        const std::array<double, 4> box =
            valueTextBox(axis == 0 ? p.x : p.y, axis == 0 ? p.y : p.x, characters, h * 1000.0, axis);
        for (const auto& other : placed)
            if (boxesMeet(box, other, 0.1 * h * 1000.0)) return false;
        return true;
    };
    if (clear(tAcross)) return tAcross;
    for (const double s : {side, -side})
        for (int level = 0; level < 4; ++level) {
            const double across = line + s * (std::max(near, 0.92 * h) + 1.2 * h * level);
            if (std::abs(across - tAcross) > 1e-9 && clear(across)) {
                moved = true;
                return across;
            }
        }
    return tAcross;
}

}  // namespace

void emitRowDimensions(DimEmitContext& context, int32_t axis, const Row& row, float h)
{
    if (row.items.size() < 2 || !context.document) return;
    DimProcessor* p = context.processor;
    const double line = double(row.position) + double(row.offset);
    size_t i = 1;
    while (i < row.items.size()) {
        const auto& s = row.items[i - 1];
        const auto& r = row.items[i];
        const size_t endIndex = segmentEnd(row, i);
        const auto& e = row.items[endIndex];
        const bool repeated = endIndex != i;
        i = endIndex + 1;

        auto at = [axis](double along, double across) {
            return axis == 0 ? std::pair<double, double>{along, across} : std::pair<double, double>{across, along};
        };
        double t = 0.92 * double(h);
        if (r->textFlipped) t = -t;
        if (axis == 1) t = -t;
        double tAlong = (double(s->coordinate) + double(e->coordinate)) / 2;
        double tAcross = line + t;
        if (r->textShift != 0) tAlong += (r->textShift > 0 ? 1 : -1) * double(h);
        if (r->textOffset != 0) tAcross += double(r->textOffset) * double(h);
        const float factor = p ? p->linearFactor : 1.0f;
        const std::string valueText =
            repeated ? repeatedSpanText(r->coordinate - s->coordinate, std::max(s->decimals, r->decimals), r->repeatCount)
                     : std::to_string(std::lround(std::abs(double(e->coordinate) - double(s->coordinate)) * 1000.0 *
                                                  double(factor)));
        bool staggered = false;
        std::vector<std::array<double, 4>>& placed = p ? p->writtenTextBoxes : context.placedTexts;
        tAcross = staggeredAcross(context, placed, axis, tAlong, tAcross, line, valueText.size(), double(h), staggered);
        const auto [ax, ay] = at(s->coordinate, s->extensionOrigin);
        const auto [bx, by] = at(e->coordinate, e->extensionOrigin);
        const auto [cx, cy] = at(s->coordinate, line);
        const auto [tx, ty] = at(tAlong, tAcross);
        const Point3d A = toDrawing(ax, ay, context.viewOffset), B = toDrawing(bx, by, context.viewOffset);
        const Point3d C = toDrawing(cx, cy, context.viewOffset), T = toDrawing(tx, ty, context.viewOffset);

        std::string layer;
        if (p) {
            auto find = [&](uint32_t flags) -> std::string {
                auto it = p->groupLayers.find(flags & 0xffff00u);
                return it == p->groupLayers.end() ? std::string() : it->second;
            };
            layer = find(s->flags);
            if (layer.empty()) layer = find(e->flags);
        }
        if (layer.empty()) layer = context.layer;

        const double dx = B.x - A.x, dy = B.y - A.y;
        if (dx * dx + dy * dy > 1e12) continue;
        const bool userText = r->textFlipped || r->textShift != 0 || r->textOffset != 0 || staggered;
        DRW_DimAligned* dim = context.document->addLinearDimension(single(C), single(T), single(A), single(B), layer,
                                                                   userText ? 1u : 0u, axis == 0 ? 0.0 : 90.0);
        if (!dim) continue;
        // The points again at full precision.
        dim->setDefPoint(coord(C));
        dim->setTextPoint(coord(T));
        dim->setDef1Point(coord(A));
        dim->setDef2Point(coord(B));
        context.entities.push_back(dim);
        placed.push_back(valueTextBox(axis == 0 ? T.x : T.y, axis == 0 ? T.y : T.x, valueText.size(),
                                                   double(h) * 1000.0, axis));
        DXF_IO::setDimScaleOverride(dim, double(context.inverseScale));
        if (p && p->linearFactor != 1.0f) DXF_IO::setDimLinearFactorOverride(dim, double(p->linearFactor));
        if (repeated) dim->setText(valueText);
    }
}

std::vector<DRW_DimAligned*> buildDimensionEntities(DimProcessor& processor, DXF_IO& document, const std::string& layer,
                                                    const Vector3& viewOffset)
{
    DimEmitContext context;
    context.document = &document;
    context.layer = layer;
    context.viewOffset = viewOffset;
    context.scale = 0.0625f / processor.textHeight;
    context.inverseScale = 1.0f / context.scale;
    context.processor = &processor;
    processor.layoutRows();
    // The view's texts keep their places beside what they name; the value texts keep clear of them.
    for (const BoundProcessor::TextData* t : processor.bounds.texts) {
        std::array<double, 4> box;
        if (printedItemBox(*t, viewOffset, box)) processor.writtenTextBoxes.push_back(box);
    }
    for (int32_t axis = 0; axis < 2; ++axis)
        for (const Row& row : processor.rows[size_t(axis)]) emitRowDimensions(context, axis, row, processor.textHeight);
    return context.entities;
}

std::vector<std::pair<DRW_MText*, DRW_Circle*>> writeTexts(DimProcessor& processor, DXF_IO& document,
                                                           const std::string& layer, const Vector3& viewOffset)
{
    processor.layoutRows();
    std::vector<std::pair<DRW_MText*, DRW_Circle*>> out;
    for (BoundProcessor::TextData* t : processor.bounds.texts) {
        const Vector2 anchor = t->placed();
        const Point3d at = toDrawing(anchor.x, anchor.y, viewOffset);
        int attachment = 5;
        switch (t->alignment) {
        case 1: attachment = 1; break;
        case 3: attachment = 3; break;
        case 2: attachment = 7; break;
        case 4: attachment = 9; break;
        default: break;
        }
        const auto written = document.addMText(t->text.asUTF8(), single(at), t->bounding.width() * 1000.0f,
                                               t->bounding.height() * 1000.0f, t->height * 1000.0f, layer,
                                               float(double(t->angle) * 180.0 / M_PI), 256, attachment);
        for (DRW_MText* m : written) {
            m->basePoint = coord(at);
            out.push_back({m, nullptr});
        }
        if (t->square && !out.empty()) {
            const auto& b = t->bounding;
            Point3d centre = attachment == 5 ? at
                                             : toDrawing((b.left + b.right) / 2, (b.top + b.bottom) / 2, viewOffset);
            centre.z = 0;
            const double radius = std::sqrt(double(b.width()) * b.width() + double(b.height()) * b.height()) / 2 * 1000.0;
            document.addCircle(coord(centre), radius, layer, "BYLAYER", 256);
        }
    }
    return out;
}

Vector2 writeViewTitle(DimProcessor& processor, DXF_IO& document, const Vector3& viewOffset, const std::string& title,
                       int32_t* titleHeight)
{
    const std::array<float, 4> e = processor.getExtent(true);
    const double c = 1.5 * double(processor.textHeight);
    const VORN::UTFString text(title);
    const double n = double(text.size()) + 3;
    const double x = (double(processor.memberExtent[0]) + double(processor.memberExtent[2])) / 2 + double(viewOffset.x);
    const double y = double(e[3]) - 3 * c + double(viewOffset.y);
    document.addLine(DRW_Coord((x - n * c / 2) * 1000.0, y * 1000.0, 0), DRW_Coord((x + n * c / 2) * 1000.0, y * 1000.0, 0),
                     "PC-图名下划线", "BYLAYER", 256);
    const Point3d at{x * 1000.0, (y + 0.7 * c) * 1000.0, 0};
    for (DRW_MText* m : document.addMText(title, single(at), float(n * c), float(c * 1000.0), float(c * 1000.0), "PC-图名",
                                          0.0f, 256, 5))
        m->basePoint = coord(at);
    if (titleHeight) *titleHeight = int32_t(c * 1000.0);
    return Vector2(e[2] - e[0], e[1] - e[3] + 0.5f);
}

}  // namespace zel
