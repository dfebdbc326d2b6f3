// Template body of replaceOutlineVertices (included by PanelCutContext.h only).
#pragma once

#include <vector>

#include "geometry/PlaneClassification.h"
#include "geometry/SingleLine.h"

namespace zel {

// A vertex carries the attributes of the edge that ends at it, so edges are compared as
// predecessor and vertex on both rings. match is called for each pair of new and old edge, in x, z
// coordinates. Empty points leave the outline empty.
template <class Match, class Fallback>
void replaceOutlineVertices(SingleLine& outline, const VORN::FastArray<VORN::Vector3>& points, Match&& match,
                            Fallback&& fallback)
{
    const SingleLine::VertexList old = outline.vertices;
    const size_t n = old.size();
    const size_t m = points.size();
    SingleLine::VertexList fresh;
    fresh.reserve(m);
    for (size_t i = 0; i < m; ++i) {
        const VORN::Vector3& p = points[i];
        // Adding m before subtracting keeps the unsigned index from wrapping: with m = 4, vertex 0
        // follows vertex 3.
        const VORN::Vector3& q = points[(i + m - 1) % m];
        SingleLine::Vertex v(p, 0.0f);
        const VORN::Vector2 p2(p.x, p.z), q2(q.x, q.z);
        bool matched = false;
        for (size_t j = 0; j < n; ++j) {
            const SingleLine::Vertex& end = old[j];
            const SingleLine::Vertex& start = old[(j + n - 1) % n];
            const VORN::Vector2 a(start.x, start.z), b(end.x, end.z);
            if (match(p2, q2, a, b)) {
                v.edgeValue = end.edgeValue;
                v.edgeFlags = end.edgeFlags;
                matched = true;  // the last match wins
            }
        }
        if (!matched) fallback(p2, v);
        fresh.push_back(v);
    }
    outline.vertices = std::move(fresh);
    // The arc values were just replaced by 0, so arc data derived from the old vertices no longer
    // applies.
    outline.markArcsStale();
}

}  // namespace zel
