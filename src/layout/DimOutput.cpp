// What a DimProcessor laid out, written as DXF dimensions, texts and the view title, or as
// dimensions in the 3D view. Positions are offset and scaled to millimetres in double precision
// and handed to the document that way, so that a view far from the origin measures exactly.
#include <cmath>
#include <cstdio>

#include "dxf/DXF_IO.h"
#include "dxfrw/DRW_Entities.h"
#include "layout/DimBatch.h"
#include "layout/DimItem.h"
#include "layout/DimProcessor.h"
#include "render/TextElement.h"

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
    // The z of a view point is not passed in; the drawing z is the view offset's z alone.
    return {(x + double(offset.x)) * 1000.0, (y + double(offset.y)) * 1000.0, double(offset.z) * 1000.0};
}

DRW_Coord coord(const Point3d& p) { return DRW_Coord(p.x, p.y, p.z); }
// Single precision for calls that take a Vector3. Above 16,777,216 mm neighbouring floats lie 2 mm
// apart, which is why the emitters set the double coordinates again afterwards.
Vector3 single(const Point3d& p) { return Vector3(float(p.x), float(p.y), float(p.z)); }

// The end item of a row segment starting after `s` at item index i: the end of the repeated
// span when the item starts one.
size_t segmentEnd(const Row& row, size_t i)
{
    // The count sits on the item that ends the first of the equal segments. With i = 2 and a count
    // of 4 the span ends at item 5. Counts below 3, or spans that would run past the row, are
    // treated as a single segment. The row must not be empty.
    const int32_t n = row.items[i]->repeatCount;
    if (n >= 3 && i + size_t(n) - 1 <= row.items.size() - 1) return i + size_t(n) - 1;
    return i;
}

}  // namespace

std::string repeatedSpanText(float segmentMetres, int32_t decimals, int32_t count)
{
    const double L = double(segmentMetres) * 1000.0;
    char buf[64];
    if (decimals == 0 || std::llround(10 * L) % 10 == 0)
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(std::llround(L)));
    else {
        char format[16];
        // Builds the format at run time; 2 decimals give %.2f.
        std::snprintf(format, sizeof format, "%%.%df", int(decimals));
        std::snprintf(buf, sizeof buf, format, L);
    }
    return std::string(buf) + "x" + std::to_string(count);
}

// Walks the row segment by segment, taking a repeated span as one dimension from its first to its
// last item. Rows with fewer than two items have nothing to measure.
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
        // Advanced before the work starts, because the continue statements below would otherwise
        // repeat the same segment forever.
        i = endIndex + 1;

        auto at = [axis](double along, double across) {
            return axis == 0 ? std::pair<double, double>{along, across} : std::pair<double, double>{across, along};
        };
        // The text sits 0.92 text heights off the dimension line. Flipping changes the side, and
        // vertical rows change the sign once more, so their unflipped text lies towards smaller x.
        // With height 0.25 the distance is 0.23.
        double t = 0.92 * double(h);
        if (r->textFlipped) t = -t;
        if (axis == 1) t = -t;
        double tAlong = (double(s->coordinate) + double(e->coordinate)) / 2;
        double tAcross = line + t;
        // Of textShift just the sign counts, moving the text one height along the line. textOffset
        // is a multiple of the height across it.
        if (r->textShift != 0) tAlong += (r->textShift > 0 ? 1 : -1) * double(h);
        if (r->textOffset != 0) tAcross += double(r->textOffset) * double(h);
        const auto [ax, ay] = at(s->coordinate, s->extensionOrigin);
        const auto [bx, by] = at(e->coordinate, e->extensionOrigin);
        const auto [cx, cy] = at(s->coordinate, line);
        const auto [tx, ty] = at(tAlong, tAcross);
        // A and B are the measured points at their extension origins, C lies on the dimension line
        // and T is the text position.
        const Point3d A = toDrawing(ax, ay, context.viewOffset), B = toDrawing(bx, by, context.viewOffset);
        const Point3d C = toDrawing(cx, cy, context.viewOffset), T = toDrawing(tx, ty, context.viewOffset);

        std::string layer;
        if (p) {
            auto find = [&](uint32_t flags) -> std::string {
                // Keys in groupLayers must use the same mask; bits outside it do not affect the
                // layer. The start item is asked first, then the end item, then the context's
                // layer applies.
                auto it = p->groupLayers.find(flags & 0xffff00u);
                return it == p->groupLayers.end() ? std::string() : it->second;
            };
            layer = find(s->flags);
            if (layer.empty()) layer = find(e->flags);
        }
        if (layer.empty()) layer = context.layer;

        const double dx = B.x - A.x, dy = B.y - A.y;
        // Compares squared millimetres: a dimension whose points lie more than 1,000,000 mm, or 1
        // km, apart is left out.
        if (dx * dx + dy * dy > 1e12) continue;
        const bool userText = r->textFlipped || r->textShift != 0 || r->textOffset != 0;
        DRW_DimAligned* dim = context.document->addLinearDimension(single(C), single(T), single(A), single(B), layer,
                                                                   userText ? 1u : 0u, axis == 0 ? 0.0 : 90.0);
        if (!dim) continue;
        // The points again at full precision.
        dim->setDefPoint(coord(C));
        dim->setTextPoint(coord(T));
        dim->setDef1Point(coord(A));
        dim->setDef2Point(coord(B));
        context.entities.push_back(dim);
        DXF_IO::setDimScaleOverride(dim, double(context.inverseScale));
        if (p && p->linearFactor != 1.0f) DXF_IO::setDimLinearFactorOverride(dim, double(p->linearFactor));
        // The entity spans the whole run, but the text names one segment: the distance from s to
        // r, not to e, with the larger decimals of the two.
        if (repeated)
            dim->setText(repeatedSpanText(r->coordinate - s->coordinate, std::max(s->decimals, r->decimals),
                                          r->repeatCount));
    }
}

std::vector<DRW_DimAligned*> buildDimensionEntities(DimProcessor& processor, DXF_IO& document, const std::string& layer,
                                                    const Vector3& viewOffset)
{
    DimEmitContext context;
    context.document = &document;
    context.layer = layer;
    context.viewOffset = viewOffset;
    // A text height of 0.25 gives scale 0.25 and inverse 4. The height must not be zero.
    context.scale = 0.0625f / processor.textHeight;
    context.inverseScale = 1.0f / context.scale;
    context.processor = &processor;
    // The rows are read right after this, so the layout has to run first.
    processor.layoutRows();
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
        // DXF attachment points count from 1 at top left to 9 at bottom right. Alignments 1 to 4
        // map to the four corners, everything else to the middle, 5.
        int attachment = 5;
        switch (t->alignment) {
        case 1: attachment = 1; break;
        case 3: attachment = 3; break;
        case 2: attachment = 7; break;
        case 4: attachment = 9; break;
        default: break;
        }
        // Sizes go out in millimetres and the angle is turned from radians into degrees.
        const auto written = document.addMText(t->text.asUTF8(), single(at), t->bounding.width() * 1000.0f,
                                               t->bounding.height() * 1000.0f, t->height * 1000.0f, layer,
                                               float(double(t->angle) * 180.0 / M_PI), 256, attachment);
        for (DRW_MText* m : written) {
            m->basePoint = coord(at);
            out.push_back({m, nullptr});
        }
        if (t->square && !out.empty()) {
            const auto& b = t->bounding;
            // With attachment 5 the anchor already is the middle; for a corner the middle comes
            // from the bounding rectangle.
            Point3d centre = attachment == 5 ? at
                                             : toDrawing((b.left + b.right) / 2, (b.top + b.bottom) / 2, viewOffset);
            centre.z = 0;
            // Half the diagonal, so the circle passes through the corners of the text: 0.3 by 0.4
            // gives a radius of 250 mm.
            const double radius = std::sqrt(double(b.width()) * b.width() + double(b.height()) * b.height()) / 2 * 1000.0;
            document.addCircle(coord(centre), radius, layer, "BYLAYER", 256);
        }
    }
    return out;
}

// Places an underlined title below the view and returns the extent's width and its height plus
// 0.5. With text height 0.2 and five characters, c is 0.3 and n is 8, so the underline is 2.4 long
// and lies 0.9 below the extent.
Vector2 writeViewTitle(DimProcessor& processor, DXF_IO& document, const Vector3& viewOffset, const std::string& title,
                       int32_t* titleHeight)
{
    const std::array<float, 4> e = processor.getExtent(true);
    const double c = 1.5 * double(processor.textHeight);
    const VORN::UTFString text(title);
    const double n = double(text.size()) + 3;
    // Centred on the members rather than on the full extent, so dimensions on one side do not pull
    // the title over.
    const double x = (double(processor.memberExtent[0]) + double(processor.memberExtent[2])) / 2 + double(viewOffset.x);
    const double y = double(e[3]) - 3 * c + double(viewOffset.y);
    document.addLine(DRW_Coord((x - n * c / 2) * 1000.0, y * 1000.0, 0), DRW_Coord((x + n * c / 2) * 1000.0, y * 1000.0, 0),
                     "PC-图名下划线", "BYLAYER", 256);
    const Point3d at{x * 1000.0, (y + 0.7 * c) * 1000.0, 0};
    for (DRW_MText* m : document.addMText(title, single(at), float(n * c), float(c * 1000.0), float(c * 1000.0), "PC-图名",
                                          0.0f, 256, 5))
        m->basePoint = coord(at);
    // Whole millimetres with the fraction cut off; callers may pass null.
    if (titleHeight) *titleHeight = int32_t(c * 1000.0);
    return Vector2(e[2] - e[0], e[1] - e[3] + 0.5f);
}

// The 3D counterpart of emitRowDimensions: the same walk over segments, but each becomes a DimItem
// that may be tied to a movable row item.
void emitRowDimItems(DimProcessor& processor, DimBatch& batch, int32_t axis, const Row& row, float planeHeight,
                     std::vector<std::shared_ptr<DimItem>>& out)
{
    const size_t n = row.items.size();
    if (n < 2) return;
    const float line = row.line();
    size_t i = 1;
    size_t segmentIndex = 0;
    while (i < n) {
        const auto& s = row.items[i - 1];
        const auto& r = row.items[i];
        const size_t endIndex = segmentEnd(row, i);
        const auto& e = row.items[endIndex];
        const bool repeated = endIndex != i;
        const bool firstSegment = segmentIndex == 0;
        const bool lastSegment = endIndex == n - 1;
        i = endIndex + 1;
        ++segmentIndex;

        auto point = [&](const DimProcessor::DimPositionItem& it) {
            // The view plane lies flat at planeHeight in y, so the second view coordinate becomes
            // z.
            Vector3 p(0, planeHeight, 0);
            if (axis == 0) {
                p.x = it.coordinate;
                p.z = it.extensionOrigin;
            } else {
                p.z = it.coordinate;
                p.x = it.extensionOrigin;
            }
            return p;
        };
        Vector3 a = point(*s), b = point(*e);
        // Signed distance from the start item's extension origin to the dimension line.
        float offset = line - s->extensionOrigin;
        if (processor.mirrorX) {
            a.x = -a.x;
            b.x = -b.x;
            if (axis == 1) offset = -offset;
        }
        if (processor.mirrorY) {
            a.z = -a.z;
            b.z = -b.z;
            if (axis == 0) offset = -offset;
        }
        auto item = batch.createDimItem();
        out.push_back(item);
        item->textBelow = r->textFlipped;
        item->start = a;
        item->end = b;
        item->offset = offset;
        item->updateGeometry();
        if (repeated) {
            item->customText = VORN::UTFString(
                repeatedSpanText(r->coordinate - s->coordinate, std::max(s->decimals, r->decimals), r->repeatCount));
            item->updateGeometry();
            if (item->label) item->label->setEnabled(false);
            // A repeated span shows its own text and is not attached to any row item, since one
            // edit could not stand for several segments.
            continue;
        }
        if (item->label) item->label->setTextUtf8("");
        item->updateGeometry();
        bool attached = false;
        const bool firstHalf = endIndex * 2 < n;
        // The outer segments prefer their end item and fall back to the start item. Inner ones try
        // a single item: the end in the first half of the row, the start in the second. With six
        // items, segments ending at 2 use the end item and those ending at 3 or 4 the start item.
        if (firstSegment || lastSegment) {
            if (e->movableAsSegmentEnd()) {
                e->attachToDimItem(item);
                item->movingEnd = 0;
                attached = true;
            } else if (s->movableAsSegmentStart()) {
                s->attachToDimItem(item);
                item->movingEnd = 1;
                attached = true;
            }
        } else if (firstHalf) {
            if (e->movableAsSegmentEnd()) {
                e->attachToDimItem(item);
                item->movingEnd = 0;
                attached = true;
            }
        } else if (s->movableAsSegmentStart()) {
            s->attachToDimItem(item);
            item->movingEnd = 1;
            attached = true;
        }
        // Without a movable item the dimension stays in the list, but its label is switched off.
        if (!attached && item->label) item->label->setEnabled(false);
    }
}

std::vector<std::shared_ptr<DimItem>> createDimItems(DimProcessor& processor, DimBatch& batch, float planeHeight)
{
    processor.layoutRows();
    std::vector<std::shared_ptr<DimItem>> out;
    for (const Row& row : processor.rows[0]) emitRowDimItems(processor, batch, 0, row, planeHeight, out);
    for (const Row& row : processor.rows[1]) {
        emitRowDimItems(processor, batch, 1, row, planeHeight, out);
        // The bits add up along the row: if the first item is movable just as an end and the
        // second just as a start, they receive 2 and then 3.
        int32_t w = 0;
        for (const auto& it : row.items) {
            if (it->movableAsSegmentEnd()) w |= 2;
            if (it->movableAsSegmentStart()) w |= 1;
            it->setDragBits(w);
        }
    }
    return out;
}

}  // namespace zel
