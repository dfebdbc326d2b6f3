// The formwork plan's contents brought into the reinforcement plan's frame: the offset between
// the two plans from their truss boxes, the embedded-part marks and lifting points moved across,
// the outline copied back, and every embedded-part mark bound to the nearest opening.
#include <algorithm>
#include <cmath>

#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"
#include "reverse/DwgDraw_SingleSubPlate.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/SceneNode.h"

namespace zel {

namespace {

std::array<float, 2> boxCentre(const SheetRect& b) { return {(b[0] + b[2]) / 2, (b[1] + b[3]) / 2}; }

void sortTrussBoxes(std::vector<SheetRect>& boxes)
{
    // Orders by centre x, then by z where the x values are within 0.01, so that boxes at the same
    // index in the two plans belong to the same girder.
    std::stable_sort(boxes.begin(), boxes.end(), [](const SheetRect& a, const SheetRect& b) {
        const auto ca = boxCentre(a), cb = boxCentre(b);
        if (std::fabs(ca[0] - cb[0]) > 0.01f)
            return ca[0] < cb[0];
        return ca[1] < cb[1];
    });
}

std::array<float, 2> anchorOf(const SheetMark& m)
{
    // The far end of the last leader is where the mark points; without a leader the text's centre
    // stands in for it.
    if (!m.leaders.empty() && !m.leaders.back().empty())
        return m.leaders.back().back();
    return m.text ? std::array<float, 2>{m.text->x, m.text->z} : std::array<float, 2>{0, 0};
}

// The offset that moves the element by (dx, 0, dz) in the world, in the element's own frame. The
// batch is held through a weak reference: a batch that is gone leaves the world offset.
VORN::Vector3 elementOffset(const TextElement& element, float dx, float dz)
{
    const VORN::Vector3 world(dx, 0, dz);
    const std::shared_ptr<TextBatch> batch = element.batch.lock();
    if (!batch)
        return world;
    // The scene node's full transform includes its parents, so it is preferred to the batch's own
    // matrix.
    const VORN::Matrix4 M = batch->sceneNode() ? batch->sceneNode()->_getFullTransform() : batch->getLocalMatrix();
    const VORN::Vector3 P = element.position;
    // The position goes to the world, is shifted there and comes back, and subtracting it leaves
    // the local offset. In a batch scaled by 2, a world shift of 10 becomes 5.
    return M.inverse() * (M * P + world) - P;
}

}  // namespace

// Runs after the views are classified and the marks and lifting points are found, since it moves
// those results. It changes nothing unless both plans show the same number of truss boxes, at
// least one.
void DwgDraw_SingleSubPlate::transferFormworkView()
{
    SheetView* F = nullptr;
    SheetView* R = nullptr;
    for (SheetView& v : views) {
        if (v.kind == 0 && !F)
            F = &v;
        if (v.kind == 1 && !R)
            R = &v;
    }
    if (!F || !R || F->trussBoxes.empty() || F->trussBoxes.size() != R->trussBoxes.size())
        return;
    sortTrussBoxes(F->trussBoxes);
    sortTrussBoxes(R->trussBoxes);
    const auto cf = boxCentre(F->trussBoxes.front()), cr = boxCentre(R->trussBoxes.front());
    // The offset leads from the formwork plan to the reinforcement plan: first boxes centred at
    // (2, 1) and (12, 1) give dx = 10 and dz = 0.
    const float dx = cr[0] - cf[0], dz = cr[1] - cf[1];

    if (R->outline) {
        auto copy = std::make_shared<MultiLine>();
        copy->assign(*R->outline);
        for (SingleLine& line : copy->lines) {
            // The outline travels the other way, so the offset is subtracted. The work is done on
            // a copy because the reinforcement plan keeps its own outline for the opening search
            // below.
            for (SingleLine::Vertex& v : line.vertices)
                v.x -= dx, v.z -= dz;
            // The vertices were moved directly, so data derived from the arcs has to be worked out
            // again.
            line.markArcsStale();
        }
        F->outline = std::move(copy);
    }

    for (const SheetMark& m : F->embedMarks) {
        // The two plans lie apart by the offset: a mark the reinforcement plan shows already sits
        // at the formwork anchor moved by it.
        auto anchor = anchorOf(m);
        anchor[0] += dx, anchor[1] += dz;
        const bool shown = !R->embedMarks.empty() &&
                           std::all_of(R->embedMarks.begin(), R->embedMarks.end(), [&](const SheetMark& r) {
                               const auto a = anchorOf(r);
                               return std::fabs(a[0] - anchor[0]) <= 0.02f && std::fabs(a[1] - anchor[1]) <= 0.02f &&
                                      r.text && m.text && r.text->text == m.text->text;
                           });
        if (shown)
            continue;
        R->embedMarks.push_back(m);
        SheetMark& copy = R->embedMarks.back();
        // The copied mark points to the same text item as the formwork mark, so moving the item is
        // seen through both.
        if (textItem* t = copy.text) {
            t->x += dx;
            t->z += dz;
            if (t->source) {
                const VORN::Vector3 offset = elementOffset(*t->source, dx, dz);
                // The flag is set together with the point, which holds the shift in the element's
                // frame and not a position.
                t->flag = true;
                t->point = {offset.x, offset.y, offset.z};
            }
        }
        // The last leader is the one that anchorOf and the opening search read.
        if (!copy.leaders.empty())
            for (auto& p : copy.leaders.back())
                p[0] += dx, p[1] += dz;
    }

    R->liftingPoints.insert(R->liftingPoints.end(), F->liftingPoints.begin(), F->liftingPoints.end());
    for (LiftingPoint& p : R->liftingPoints)
        p.x += dx, p.z += dz;

    if (!R->outline)
        return;
    struct Opening {
        int32_t index = 0;
        std::array<float, 2> centre{};
    };
    std::vector<Opening> openings;
    for (size_t i = 1; i < R->outline->lines.size(); ++i) {
        const SingleLine& line = R->outline->lines[i];
        if (line.vertices.empty())
            continue;
        float x0 = line.vertices[0].x, x1 = x0, z0 = line.vertices[0].z, z1 = z0;
        for (const SingleLine::Vertex& v : line.vertices) {
            x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
            z0 = std::min(z0, v.z), z1 = std::max(z1, v.z);
        }
        openings.push_back({int32_t(i), {(x0 + x1) / 2, (z0 + z1) / 2}});
    }
    for (SheetMark& s : R->embedMarks) {
        if (!s.text)
            continue;
        std::vector<std::array<float, 2>> anchors;
        // A text without a leader is measured from the corners and side middles of its box, so a
        // long text beside an opening is not judged by its distant centre.
        if (s.leaders.empty() || s.leaders.back().empty()) {
            const textItem& t = *s.text;
            const float x0 = t.x - t.width / 2, x1 = t.x + t.width / 2, z0 = t.z - t.height / 2, z1 = t.z + t.height / 2;
            anchors = {{x0, z0}, {x0, z1}, {x1, z1}, {x1, z0}, {t.x, z0}, {t.x, z1}, {x1, t.z}, {x0, t.z}};
        } else {
            anchors = {s.leaders.back().back()};
        }
        Opening* best = nullptr;
        float bestValue = 0;
        for (Opening& o : openings) {
            if (o.index == 0)
                continue;
            float value = 1000;
            for (const auto& a : anchors) {
                const float ddx = a[0] - o.centre[0], ddz = a[1] - o.centre[1];
                value = std::min(value, ddx * ddx + ddz * ddz);
            }
            // The value is a squared distance, and so is the limit it meets: a text height of 0.2
            // gives 0.5, a reach of about 0.71.
            if (value < 2 * s.text->height + 0.1f && (!best || value < bestValue)) {
                best = &o;
                bestValue = value;
            }
        }
        if (best) {
            s.openingIndex = best->index;
            // Takes the opening out of the search, so each one is bound to at most one mark and
            // earlier marks choose first.
            best->index = 0;
        }
    }
}

}  // namespace zel
