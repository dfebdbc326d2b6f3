// What a run shows when it has ended: the overlay of frames, tables, views, outlines, truss boxes
// and lifting points, of the bound bars with their hooks, and of the marks with their leaders,
// over the reference drawing; and the row snapshots with their serial numbers.
#include <cmath>

#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "model/ObjectFactories.h"
#include "model/ObjectRefresh.h"
#include "model/Shape3D.h"
#include "reverse/ParmTabSearchProssor.h"

namespace zel {

namespace {

void addClosed(MultiLine& lines, std::initializer_list<std::array<float, 2>> points, bool closed = true)
{
    SingleLine line;
    for (const auto& p : points)
        line.addPoint(VORN::Vector3(p[0], 0, p[1]), 0);
    line.closed = closed;
    lines.lines.push_back(std::move(line));
}

void addOverlayRect(MultiLine& lines, const SheetRect& r)
{
    addClosed(lines, {{r[0], r[3]}, {r[2], r[3]}, {r[2], r[1]}, {r[0], r[1]}});
}

std::array<float, 2> turned(const std::array<float, 2>& v, float degrees)
{
    const double a = double(degrees) * 3.14159265358979323846 / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    return {float(v[0] * c - v[1] * s), float(v[0] * s + v[1] * c)};
}

void prepareOverlay(std::shared_ptr<Shape3D>& shape, uint32_t colourClass)
{
    if (!shape) {
        shape = makeShape3D();
        shape->setOptionBits5(false);
        // The colour class picks the line width and the render group drawn after the reference
        // drawing, so that the overlay lies over lines it shares with the drawing.
        shape->lineStyle = int32_t((uint32_t(shape->lineStyle) & ~0xFu) | colourClass);
        shape->applyColourClassRenderQueue();
        shape->customColour = {0.5f, 0.0f, 0.0f};
        for (const auto& child : shape->children)
            if (child)
                child->customColour = shape->customColour;
        shape->colourFlags = 1;
    }
    shape->setVisible(true);
    if (!shape->outline)
        shape->outline = std::make_shared<MultiLine>();
    shape->outline->lines.clear();
}

}  // namespace

std::vector<std::array<float, 2>> overlayBarPolyline(const rebarData2D& bar)
{
    std::vector<std::array<float, 2>> out;
    if (bar.points.empty())
        return out;
    const float reach = 10 * bar.halfSpacing;
    if (bar.startEnd != 1) {
        const auto d = turned(bar.startDir, bar.startEnd == 4 ? 45.0f : 90.0f);
        out.push_back({bar.points.front()[0] + reach * d[0], bar.points.front()[1] + reach * d[1]});
    }
    out.insert(out.end(), bar.points.begin(), bar.points.end());
    if (bar.endEnd != 1) {
        const auto d = turned(bar.endDir, bar.endEnd == 4 ? -45.0f : -90.0f);
        out.push_back({bar.points.back()[0] - reach * d[0], bar.points.back()[1] - reach * d[1]});
    }
    return out;
}

void ParmTabSearchProssor::drawMark(const SheetMark& mark)
{
    MultiLine& marks = *markOverlay->outline;
    if (mark.text) {
        const textItem& t = *mark.text;
        const float hw = t.width / 2, hh = t.height / 2;
        addClosed(marks, {{t.x - hw, t.z - hh}, {t.x + hw, t.z - hh}, {t.x + hw, t.z + hh}, {t.x - hw, t.z + hh}});
        SingleLine leader;
        leader.addPoint(VORN::Vector3(t.x, 0, t.z), 0);
        for (const auto& polyline : mark.leaders)
            for (const auto& p : polyline)
                leader.addPoint(VORN::Vector3(p[0], 0, p[1]), 0);
        marks.lines.push_back(std::move(leader));
    }
    for (const MarkTarget& target : mark.targets) {
        if (!target.bar)
            continue;
        const float x = target.point[0], z = target.point[1];
        addClosed(marks, {{x - 0.01f, z - 0.01f}, {x + 0.01f, z + 0.01f}}, false);
        addClosed(marks, {{x + 0.01f, z - 0.01f}, {x - 0.01f, z + 0.01f}}, false);
        SingleLine bar;
        for (const auto& p : overlayBarPolyline(*target.bar))
            bar.addPoint(VORN::Vector3(p[0], 0, p[1]), 0);
        rebarOverlay->outline->lines.push_back(std::move(bar));
    }
}

void ParmTabSearchProssor::buildOverlay()
{
    prepareOverlay(frameOverlay, 7);
    prepareOverlay(rebarOverlay, 9);
    prepareOverlay(markOverlay, 6);
    MultiLine& frames = *frameOverlay->outline;
    for (const DwgDraw_SingleSubPlate* sheet : sheets) {
        addOverlayRect(frames, sheet->frameRect);
        if (sheet->nameRect[0] != 0 && sheet->nameRect[2] != 0)
            addOverlayRect(frames, sheet->nameRect);
        for (const SheetTable& table : sheet->tables)
            addOverlayRect(frames, table.rect);
        for (const SheetView& view : sheet->views)
            addOverlayRect(frames, view.clusterRect);
        for (const SheetView& view : sheet->views)
            if (view.outline)
                for (const SingleLine& line : view.outline->lines) {
                    SingleLine copy(line);
                    copy.closed = true;
                    frames.lines.push_back(std::move(copy));
                }
    }
    for (const DwgDraw_SingleSubPlate* sheet : sheets)
        for (const SheetView& view : sheet->views) {
            for (const SheetRect& box : view.trussBoxes)
                addOverlayRect(frames, box);
            for (const LiftingPoint& p : view.liftingPoints)
                addClosed(frames, {{p.x, p.z}, {p.x - 0.05f, p.z - 0.1f}, {p.x + 0.05f, p.z - 0.1f}});
            for (const SheetMark& m : view.rebarMarks)
                drawMark(m);
            for (const SheetMark& m : view.embedMarks)
                drawMark(m);
        }
    for (const auto& shape : {frameOverlay, rebarOverlay, markOverlay}) {
        shape->outline->notifyListeners();
        queueObjectRefresh(shape.get());
    }
}

void ParmTabSearchProssor::setOverlayVisible(bool visible)
{
    for (const auto& shape : {frameOverlay, rebarOverlay, markOverlay})
        if (shape)
            shape->setVisible(visible);
}

void ParmTabSearchProssor::takeRowSnapshots()
{
    int32_t serial = 0;
    for (DwgDraw_SingleSubPlate* sheet : sheets) {
        if (!sheet || !sheet->result)
            continue;
        for (const auto& row : sheet->result->rebars) {
            if (!row)
                continue;
            row->snapshot = rowSnapshotBlob(*row);
            row->serial = ++serial;
        }
    }
}

}  // namespace zel
