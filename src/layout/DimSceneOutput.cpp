// What a DimProcessor laid out, as dimensions in the 3D view, and the row-segment rules its DXF
// output shares (dxf/DimOutput.cpp).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "layout/DimBatch.h"
#include "layout/DimItem.h"
#include "layout/DimProcessor.h"
#include "render/TextElement.h"

namespace zel {

using VORN::Vector3;
using Row = DimProcessor::Row;

size_t segmentEnd(const Row& row, size_t i)
{
    const int32_t n = row.items[i]->repeatCount;
    if (n >= 3 && i + size_t(n) - 1 <= row.items.size() - 1) return i + size_t(n) - 1;
    return i;
}

std::string repeatedSpanText(float segmentMetres, int32_t decimals, int32_t count)
{
    const double L = double(segmentMetres) * 1000.0;
    char buf[64];
    if (decimals == 0 || std::llround(10 * L) % 10 == 0)
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(std::llround(L)));
    else {
        char format[16];
        std::snprintf(format, sizeof format, "%%.%df", int(decimals));
        std::snprintf(buf, sizeof buf, format, L);
    }
    return std::string(buf) + "x" + std::to_string(count);
}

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
            continue;
        }
        if (item->label) item->label->setTextUtf8("");
        item->updateGeometry();
        bool attached = false;
        const bool firstHalf = endIndex * 2 < n;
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
