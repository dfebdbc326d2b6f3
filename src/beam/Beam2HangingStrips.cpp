// Hanging strips: a rectangular strip along the bottom of a side face of the beam, with its
// distribution bars (U shapes across it) and its longitudinal bars.
#include <algorithm>
#include <cmath>

#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "catalogue/Beam2D_Data.h"
#include "geometry/MoveableMesh.h"
#include "geometry/PolygonData.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

namespace zel {

using VORN::Vector3;

// Returns ascending x positions: the first at x0 + offset, then steps of spacing, then one at x1 -
// offset. For 0 to 1, offset 0.05, spacing 0.2 and a small radius, floor(0.9 / 0.2) = 4 gives
// 0.05, 0.25, 0.45, 0.65 and the closing 0.95.
std::vector<float> hangingStripBarPositions(float x0, float x1, float offset, float spacing, float radius)
{
    std::vector<float> out;
    // Spacing at or below zero, or not a number, lays nothing.
    if (!(spacing > 0) || !std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(offset))
        return out;
    const double count = std::floor((double(x1) - x0 - 2.0 * offset) / spacing);
    // The range is checked before the cast, as converting an oversized double to int is undefined.
    // A count outside it becomes 0, which leaves the end positions.
    const int m = count > 0 && count < 1e6 ? int(count) : 0;
    if (x0 + offset > x1)
        return out;
    out.push_back(x0 + offset);
    for (int j = 1; j < m; ++j)
        out.push_back(x0 + offset + float(j) * spacing);
    // The closing bar is left out if it would coincide with the last one or if that one already
    // lies within a bar diameter of x1.
    if (out.back() <= x1 - 2 * radius && x1 - offset > out.back() + 1e-6f)
        out.push_back(x1 - offset);
    return out;
}

// Reshapes the side face at z = -width / 2 for side 0, or +width / 2 otherwise, and adds the strip
// as a box from x0 to x1. Without a body mesh it does nothing, while the caller still lays the
// bars.
void Beam2::addStripToBody(int side, float x0, float x1)
{
    if (!bodyMesh)
        return;
    const float f = side == 0 ? -1.0f : 1.0f, e = width / 2, d = setting->mLineWidth, g = setting->mLineHeight;
    auto& positions = *bodyMesh->positions;
    for (PolygonData& polygon : *bodyMesh->polygons) {
        // Picks polygons by their stored normal and the z of their first vertex, so normals must
        // be up to date.
        if (std::fabs(polygon.normal.z) < 0.999f || polygon.loops.empty() || polygon.loops[0].empty() ||
            std::fabs(positions[size_t(polygon.loops[0][0])].z - f * e) > 0.001f)
            continue;
        for (auto& loop : polygon.loops)
            for (int& v : loop)
                if (positions[size_t(v)].y < 0.001f) {
                    // The face gets a new vertex at the strip's top instead of moving the old one,
                    // because neighbouring faces may share that index and must keep their bottom
                    // edge.
                    const Vector3 p = positions[size_t(v)];
                    v = int(positions.size());
                    positions.push_back(Vector3(p.x, g, p.z));
                }
    }
    // Has to be read after the loop above, which appends vertices too. Indices q to q + 3 belong
    // to x0 and q + 4 to q + 7 to x1, in the same order.
    const int q = int(positions.size());
    for (float x : {x0, x1}) {
        positions.push_back(Vector3(x, g, f * e));
        positions.push_back(Vector3(x, 0, f * e));
        positions.push_back(Vector3(x, 0, f * (e + d)));
        positions.push_back(Vector3(x, g, f * (e + d)));
    }
    auto quad = [&](int a, int b, int c, int dd) {
        PolygonData polygon;
        VORN::FastArray<int> loop;
        for (int v : {q + a, q + b, q + c, q + dd})
            loop.push_back(v);
        polygon.loops.push_back(loop);
        bodyMesh->polygons->push_back(polygon);
    };
    // Five quads: underside, outer face, top and the two ends. The side towards the body gets
    // none.
    quad(2, 1, 5, 6);
    quad(2, 3, 7, 6);
    quad(0, 3, 7, 4);
    quad(0, 1, 2, 3);
    quad(4, 5, 6, 7);
}

void Beam2::buildHangingStrips()
{
    // Clearing comes before the settings are tested, so switching the strips off also removes
    // their bars.
    for (BeamBarSlot slot : {BeamBarSlot::StripDistributionBars, BeamBarSlot::StripMainBars})
        if (RebarBatch* group = barSlot(slot))
            group->clear();
    const beamSetting2& s = *setting;
    const auto drawing = findDrawingSetting();
    if (!s.mLineSet || !(s.mLineLeft || s.mLineRight) || !drawing)
        return;
    // Segments: the whole body, broken at gaps without a bridge.
    std::vector<float> ends{-length / 2 - s.mExtension_Into_Support_Length, length / 2 + s.mExtension_Into_Support_Length_right};
    for (size_t k = 1; k < spans.size(); ++k)
        if (spans[k].startStep <= 0) {
            // Inserting before the last element keeps the list in start and end pairs: -3.2, 3.2
            // with a gap from -0.1 to 0.1 becomes -3.2, -0.1, 0.1, 3.2.
            ends.insert(ends.end() - 1, spans[k - 1].endX);
            ends.insert(ends.end() - 1, spans[k].startX);
        }
    const float W = width, d = s.mLineWidth, c = s.mProtection_Layer_Thickness, r = s.mLineDistributeDiameter;
    const float k = drawing->rebarRadius_Hoop;
    // h and g are the z of the two legs of the U. A leg lies in the strip on a side that has one,
    // otherwise inside the body's side face. With W 0.3, d 0.1, c 0.025 and r 0.004 the right
    // strip gives h = 0.221.
    const float h = s.mLineRight ? W / 2 + d - c - r : W / 2 - c - k + r;
    const float g = s.mLineLeft ? -d - W / 2 + c + r : c - W / 2 + k + r;
    // Distance by which the U's corners are cut back: legs stop at R = S - n and the cross run
    // starts n further in.
    const float n = 3.5f * r;
    const float stripHeight = s.mLineHeight;
    const float S = stripHeight - c - r, R = S - n;
    const float rm = s.mLineMainRebarDiameter;
    const int p = std::clamp(s.mLineMainRebarNum, 0, 1000);
    // Bars are collected over all segments first, since fill sets each slot's count once.
    struct Bar {
        SingleLine::VertexList points;
        float radius;
    };
    std::vector<Bar> distribution, longitudinal;
    for (size_t j = 0; j + 1 < ends.size(); j += 2) {
        const float x0 = ends[j], x1 = ends[j + 1];
        if (s.mLineRight)
            addStripToBody(1, x0, x1);
        if (s.mLineLeft)
            addStripToBody(0, x0, x1);
        for (float x : hangingStripBarPositions(x0, x1, s.mLineDistributeOffset, s.mLineDistributeSpan, r)) {
            Bar bar;
            bar.radius = r;
            bar.points = {SingleLine::Vertex(Vector3(x, c, g)), SingleLine::Vertex(Vector3(x, R, g)),
                          SingleLine::Vertex(Vector3(x, S, g + n), -n), SingleLine::Vertex(Vector3(x, S, h - n)),
                          SingleLine::Vertex(Vector3(x, R, h), -n), SingleLine::Vertex(Vector3(x, c, h))};
            distribution.push_back(bar);
        }
        // Places the longitudinal bars directly under the cross run: its axis S less r and rm.
        const float y = stripHeight - c - 2 * r - rm;
        for (int i = 0; i < p; ++i) {
            if (s.mLineLeft) {
                // Spreads p bars evenly from the leg's corner to just inside the body's face. With
                // g -0.221, n 0.014, W 0.3, c 0.025, rm 0.01 and p 3 they lie at -0.207, -0.1685
                // and -0.13. A single bar stays at g + n.
                const float t = (c - W / 2 - rm / 2 - g - n) / float(p > 1 ? p - 1 : 1);
                const float z = g + n + float(i) * t;
                longitudinal.push_back({{SingleLine::Vertex(Vector3(x0, y, z)), SingleLine::Vertex(Vector3(x1, y, z))}, rm});
            }
            if (s.mLineRight) {
                const float t = (h - n - (W / 2 - c + rm / 2)) / float(p > 1 ? p - 1 : 1);
                const float z = h - n - float(i) * t;
                longitudinal.push_back({{SingleLine::Vertex(Vector3(x0, y, z)), SingleLine::Vertex(Vector3(x1, y, z))}, rm});
            }
        }
    }
    auto fill = [this](BeamBarSlot slot, const std::vector<Bar>& bars) {
        // Sets the count before copying the list, so that the copy holds the bars to be filled.
        setBarCount(slot, int(bars.size()), RebarKind::Plain);
        const auto live = barSlot(slot)->copyRebarList(true);
        for (size_t i = 0; i < bars.size() && i < live.size(); ++i) {
            SingleLine line;
            line.vertices.assign(bars[i].points.begin(), bars[i].points.end());
            MultiLine shape;
            shape.addLine(line);
            live[i]->setShape(shape);
            live[i]->setRadius(bars[i].radius);
            live[i]->rebuildPending = true;
            live[i]->markOwnerDirty();
        }
    };
    fill(BeamBarSlot::StripDistributionBars, distribution);
    fill(BeamBarSlot::StripMainBars, longitudinal);
}

}  // namespace zel
