// A member's projected lines written into the DXF document group by group (see
// layout/GeometryBounds.h).
#include <algorithm>
#include <cstdint>
#include <vector>

#include "dxf/DXF_IO.h"
#include "dxfrw/DRW_Entities.h"
#include "layout/GeometryBounds.h"
#include "layout/SectionData.h"

namespace zel {

DrawingExtent mergeOverlappingBitMasks(ProjectionResult lineSet, DXF_IO& document, std::string_view layer,
                                       std::string_view lineType)
{
    static const std::vector<TaggedPoint> kNoPoints;
    static const SectionData kNoSections;
    const std::vector<TaggedPoint>& points = lineSet.segments ? *lineSet.segments : kNoPoints;
    const SectionData& extras = lineSet.sections ? *lineSet.sections : kNoSections;
    struct Segment {
        uint64_t mask;
        float startX, startY, endX, endY;
    };
    std::vector<Segment> segments;
    segments.reserve(points.size() / 2);
    for (size_t i = 0; i + 1 < points.size(); i += 2)
        segments.push_back({points[i].tag, points[i].point.x, points[i].point.y, points[i + 1].point.x,
                            points[i + 1].point.y});

    // 1-2. Groups: masks that share no bit with an earlier one, ascending, without repeats.
    std::vector<uint64_t> groups;
    auto collect = [&groups](uint64_t mask) {
        if (std::none_of(groups.begin(), groups.end(), [mask](uint64_t g) { return (g & mask) != 0; }))
            groups.push_back(mask);
    };
    for (const auto& s : segments) collect(s.mask);
    for (const auto& s : extras.lines) collect(s.tag);
    for (const auto& a : extras.arcs) collect(a.tag);
    for (const auto& c : extras.circles) collect(c.tag);
    for (const auto& e : extras.ellipses) collect(e.tag);
    std::sort(groups.begin(), groups.end());
    groups.erase(std::unique(groups.begin(), groups.end()), groups.end());

    DrawingExtent extent;
    constexpr int kByLayer = 256;
    for (uint64_t group : groups) {
        bool blockOpen = false;
        DRW_Coord base;
        // Opens the group's block at the first entity written, based at that entity's first point.
        auto enter = [&](double x, double y, double z) {
            if (blockOpen || !document.blockSwitch)
                return;
            base = DRW_Coord(x, y, z);
            document.beginBlock({}, DRW_Coord(x * 1000.0, y * 1000.0, z * 1000.0), layer, true);
            blockOpen = true;
        };
        auto local = [&](double x, double y, double z) {
            return DRW_Coord((x - base.x) * 1000.0, (y - base.y) * 1000.0, (z - base.z) * 1000.0);
        };

        for (const auto& s : segments) {
            if ((s.mask & group) == 0)
                continue;
            enter(s.startX, s.startY, 0.0);
            extent.minX = std::min({extent.minX, s.startX * 1000.0f, s.endX * 1000.0f});
            extent.minY = std::min({extent.minY, s.startY * 1000.0f, s.endY * 1000.0f});
            extent.maxX = std::max({extent.maxX, s.startX * 1000.0f, s.endX * 1000.0f});
            extent.maxY = std::max({extent.maxY, s.startY * 1000.0f, s.endY * 1000.0f});
            document.addLine(local(s.startX, s.startY, 0.0), local(s.endX, s.endY, 0.0), layer, lineType, kByLayer);
        }
        for (const auto& s : extras.lines) {
            if ((s.tag & group) == 0)
                continue;
            enter(s.start.x, s.start.y, s.start.z);
            document.addLine(local(s.start.x, s.start.y, s.start.z), local(s.end.x, s.end.y, s.end.z), layer,
                             lineType, kByLayer);
        }
        for (const auto& a : extras.arcs) {
            if ((a.tag & group) == 0)
                continue;
            enter(a.centre.x, a.centre.y, a.centre.z);
            document.addArc(local(a.centre.x, a.centre.y, a.centre.z), double(a.radius) * 1000.0, a.startAngle,
                            a.endAngle, layer, lineType, kByLayer);
        }
        for (const auto& c : extras.circles) {
            if ((c.tag & group) == 0)
                continue;
            enter(c.centre.x, c.centre.y, c.centre.z);
            document.addCircle(local(c.centre.x, c.centre.y, c.centre.z), double(c.radius) * 1000.0, layer,
                               lineType, kByLayer);
        }
        for (const auto& e : extras.ellipses) {
            if ((e.tag & group) == 0)
                continue;
            enter(e.centre.x, e.centre.y, e.centre.z);
            DRW_Coord axis(e.majorAxis.x * 1000.0, e.majorAxis.y * 1000.0, e.majorAxis.z * 1000.0);
            if (DRW_Ellipse* ellipse = document.addEllipse(local(e.centre.x, e.centre.y, e.centre.z), axis,
                                                           e.ratio, layer, lineType)) {
                ellipse->staparam = e.startParam;
                ellipse->endparam = e.endParam;
            }
        }
        if (blockOpen)
            document.endBlock();
    }
    return extent;
}

}  // namespace zel
