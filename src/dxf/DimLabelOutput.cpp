// The labels a DimProcessor placed, written into the DXF document: leaders, crossing marks,
// circles and texts, in millimetres from the view offset.
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <vector>

#include "dxf/DXF_IO.h"
#include "dxf/PrintedTextWidth.h"
#include "dxfrw/DRW_Base.h"
#include "dxfrw/DRW_Entities.h"
#include "layout/DimLabel.h"
#include "layout/DimProcessor.h"
#include "recognition/SegmentProcessor.h"

namespace zel {

using VORN::Vector2;
using VORN::Vector3;

namespace {

float along(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float& along(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }

struct Overflow {
    float left = 0, right = 0, bottom = 0, top = 0;
};

// The leader from text point p to the label's points; returns p (moved by the overflows).
Vector2 addLeaderSegments(SegmentProcessor& segments, Vector2 p, const std::vector<Vector2>& points, float radius,
                          bool circled, const Overflow& overflow)
{
    if (points.empty()) return p;
    Vector2 target = points.front();
    if (points.size() > 1) {
        const Vector2 d = points.front() - points.back();
        const int c = std::fabs(d.x) >= std::fabs(d.y) ? 0 : 1;
        if (std::fabs(along(p, c) - along(points.front(), c)) <= 1.1920929e-7f) {
            target = (p - points.front()).length() <= (p - points.back()).length() ? points.front() : points.back();
        } else {
            float best = FLT_MAX;
            for (const Vector2& q : points) {
                const float dist = std::fabs(along(q, c) - along(p, c));
                if (dist < best || (dist == best && along(q, c) < along(target, c))) {
                    best = dist;
                    target = q;
                }
            }
        }
        segments.addSegment(points.back().x, points.back().y, points.front().x, points.front().y, 0);
    }
    const Vector2 d = target - p;
    const int k = std::fabs(d.x) >= std::fabs(d.y) ? 0 : 1;
    if (k == 0)
        p.x += d.x > 0 ? overflow.left : -overflow.right;
    else
        p.y += d.y > 0 ? overflow.bottom : -overflow.top;
    if (std::fabs(along(p, 1 - k) - along(target, 1 - k)) < 0.025f) along(p, 1 - k) = along(target, 1 - k);
    Vector2 s = p;
    if (circled) {
        const float dir = along(points.front(), k) >= along(p, k) ? 1.0f : -1.0f;
        along(s, k) += dir * radius;
    }
    Vector2 corner = s;
    along(corner, k) = along(target, k);
    segments.addSegment(s.x, s.y, corner.x, corner.y, 0);
    segments.addSegment(corner.x, corner.y, target.x, target.y, 0);
    return p;
}

DRW_Coord drawingPoint(const Vector2& p, const Vector3& offset)
{
    return DRW_Coord((double(p.x) + double(offset.x)) * 1000.0, (double(p.y) + double(offset.y)) * 1000.0,
                     double(offset.z) * 1000.0);
}

// A label's text box as a reader prints it (printedTextWidth), at its attachment point; drawing
// units. A circled label takes its circle's box.
std::array<double, 4> labelBox(const DRW_Coord& at, const std::u16string& text, double height, int attachment,
                               double circleRadius)
{
    const double w = printedTextWidth(text, height);
    if (circleRadius > 0) {
        const double r = std::max(circleRadius, w / 2);
        return {at.x - r, at.y - r, at.x + r, at.y + r};
    }
    const int column = (attachment - 1) % 3, row = (attachment - 1) / 3;
    const double left = at.x - w * column / 2.0, top = at.y + height * row / 2.0;
    return {left, top - height, left + w, top};
}

bool labelBoxesMeet(const std::array<double, 4>& a, const std::array<double, 4>& b, double gap)
{
    return a[0] < b[2] + gap && b[0] < a[2] + gap && a[1] < b[3] + gap && b[1] < a[3] + gap;
}

}  // namespace

void writeLabels(DimProcessor& processor, DXF_IO& document, const Vector3& viewOffset)
{
    processor.layoutRows();
    std::array<float, 4> e = processor.frameExtent;
    for (const auto& r : processor.rows[0]) {
        e[1] = std::max(e[1], r.line());
        e[3] = std::min(e[3], r.line());
    }
    for (const auto& r : processor.rows[1]) {
        e[0] = std::min(e[0], r.line());
        e[2] = std::max(e[2], r.line());
    }
    Overflow overflow;
    const auto& lim = processor.labelLimits;  // left, top, right, bottom
    if (lim[0] != 0 && lim[2] != 0) {
        overflow.left = std::min(e[0] - lim[0], 0.0f);
        overflow.right = std::max(e[2] - lim[2], 0.0f);
    }
    if (lim[1] != 0 && lim[3] != 0) {
        overflow.bottom = std::min(e[3] - lim[3], 0.0f);
        overflow.top = std::max(e[1] - lim[1], 0.0f);
    }
    const float hp = processor.textHeight, wf = processor.widthFactor;
    SegmentProcessor segments;
    struct Circle {
        Vector2 centre;
        float radius;
    };
    std::vector<Circle> circles;
    for (const DimLabelGroup& g : processor.labelGroups) {
        if (!g.mainBox) continue;
        const DimLabel& first = *g.members.front();
        const Vector2 mainPoint = g.mainBox->placed();
        Vector2 p = mainPoint;
        if (g.alternativeBox && g.alternativeBox->firstBoxOverlap() < g.mainBox->firstBoxOverlap())
            p = g.alternativeBox->placed();
        const int s = first.style;
        const int len = int(first.text.size());
        const int k = processor.labelCharCount != 0 ? processor.labelCharCount : len;
        const int k2 = k == 1 ? 2 : k;
        const float r = float(k2) * hp * wf * 0.6f;
        const float q = float(len) * hp * wf * 0.5f;
        std::vector<Vector2> crossings;
        if (g.lineGroup) {
            const int axis = first.axis;
            for (const DimLabel* m : g.members) {
                bool found = false;
                Vector2 hit;
                for (size_t i = 1; i < m->points.size() && !found; ++i) {
                    const Vector2 a = m->points[i - 1], b = m->points[i];
                    // The line through the main point perpendicular to the axis.
                    const float c = along(mainPoint, axis);
                    const float a0 = along(a, axis), b0 = along(b, axis);
                    if ((c - a0) * (c - b0) > 1e-5f && !(std::fabs(c - a0) <= 1e-5f || std::fabs(c - b0) <= 1e-5f)) continue;
                    if (std::fabs(b0 - a0) <= 1e-12f) continue;
                    const float u = (c - a0) / (b0 - a0);
                    hit = a + (b - a) * u;
                    found = true;
                }
                if (!found && !m->points.empty()) {
                    hit = m->centre;
                    along(hit, axis) = along(m->points.front(), axis);
                }
                crossings.push_back(hit);
            }
            std::stable_sort(crossings.begin(), crossings.end(), [axis](const Vector2& a, const Vector2& b) {
                return along(a, 1 - axis) < along(b, 1 - axis);
            });
        }
        // The leader from the text point p; returns where the text goes.
        const auto lead = [&](Vector2 from, SegmentProcessor& into) {
            if (g.lineGroup) {
                if (first.textOffset != Vector2(0, 0))
                    into.addSegment(from.x, from.y, from.x + first.textOffset.x, from.y + first.textOffset.y, 0);
                return addLeaderSegments(into, from, crossings, r, s == 0, overflow) + first.textOffset;
            }
            float m = 0;
            for (const Vector2& pt : first.points) m += pt.x;
            m /= float(std::max<size_t>(first.points.size(), 1));
            Vector2 elbow = from;
            if (s == 0) elbow.x += (m > from.x ? 1 : -1) * (hp + r);
            if (s == 3 && m > from.x + q / 2) elbow.x += q;
            if (s == 4 && m < from.x - q / 2) elbow.x -= q;
            const Vector2 at = addLeaderSegments(into, from, {elbow}, r, s == 0, overflow);
            Vector2 nearest = first.points.empty() ? elbow : first.points.front();
            for (const Vector2& pt : first.points)
                if ((pt - elbow).length() < (nearest - elbow).length()) nearest = pt;
            into.addSegment(elbow.x, elbow.y, nearest.x, nearest.y, 0);
            return at;
        };
        float H = first.height;
        if (processor.labelCharCount != 0 && processor.labelCharCount < len)
            H *= std::max(float(processor.labelCharCount) / float(len), 0.8f);
        const int attachment = (s == 2 || s == 4) ? 9 : s == 3 ? 7 : 5;
        const auto boxAt = [&](Vector2 textPoint) {
            if (s == 3 || s == 4) textPoint.y += 0.2f * hp;
            return labelBox(drawingPoint(textPoint, viewOffset), first.text, double(H) * 1000.0, attachment,
                            s == 0 ? double(r) * 1000.0 : 0.0);
        };
        const auto clear = [&](const std::array<double, 4>& box) {
            for (const auto& other : processor.writtenTextBoxes)
                if (labelBoxesMeet(box, other, 0.1 * double(H) * 1000.0)) return false;
            return true;
        };
        // A label whose text would print over a value text or a label already written moves off
        // it, up or down a text line at a time and then sideways, its leader following.
        {
            SegmentProcessor scratch;
            if (!clear(boxAt(lead(p, scratch)))) {
                const float step = 1.3f * std::max(H, hp);
                bool moved = false;
                for (int n = 1; n <= 4 && !moved; ++n)
                    for (const Vector2 d : {Vector2(0, step * float(n)), Vector2(0, -step * float(n)),
                                            Vector2(step * float(n), 0), Vector2(-step * float(n), 0)}) {
                        SegmentProcessor trial;
                        if (clear(boxAt(lead(p + d, trial)))) {
                            p = p + d;
                            moved = true;
                            break;
                        }
                    }
            }
        }
        Vector2 t = lead(p, segments);
        processor.writtenTextBoxes.push_back(boxAt(t));
        if (s == 0) circles.push_back({t, r});
        if (s == 3) segments.addSegment(t.x, t.y, t.x + q, t.y, 0);
        if (s == 4) segments.addSegment(t.x, t.y, t.x - q, t.y, 0);
        for (const Vector2& c : crossings) {
            const DRW_Coord at = drawingPoint(c, viewOffset);
            if (DRW_Insert* ins = document.addInsert(Vector3(float(at.x), float(at.y), float(at.z)), "PC-dim1", "tag_point",
                                                     1.0f, 0.0f, Vector3::UNIT_Z))
                ins->basePoint = at;
        }
        if (s == 3 || s == 4) t.y += 0.2f * hp;
        const DRW_Coord at = drawingPoint(t, viewOffset);
        const VORN::UTFString text(first.text.c_str(), first.text.size());
        for (DRW_MText* m : document.addMText(text.asUTF8(), Vector3(float(at.x), float(at.y), float(at.z)),
                                              hp * wf * float(len), H * 1000.0f, H * 1000.0f, "PC-标注文字", 0.0f, 256,
                                              attachment))
            m->basePoint = at;
    }
    segments.mergeCollinearSegments(0.008726535, 0.001);
    for (const auto* sgm : segments.mergedLines)
        document.addLine(drawingPoint(Vector2(float(sgm->x0), float(sgm->y0)), viewOffset),
                         drawingPoint(Vector2(float(sgm->x1), float(sgm->y1)), viewOffset), "PC-dim1", "BYLAYER", 256);
    for (const Circle& c : circles)
        document.addCircle(drawingPoint(c.centre, viewOffset), double(c.radius) * 1000.0, "PC-表格线", "BYLAYER", 256);
}

}  // namespace zel
