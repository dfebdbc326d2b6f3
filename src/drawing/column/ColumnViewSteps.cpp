// Steps every body view of the column sheet shares.
#include "drawing/column/ColumnViewSteps.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "column/Column2.h"
#include "dxf/DXF_IO.h"
#include "dxf/ObjectViews.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "layout/DimProcessor.h"
#include "layout/HiddenLineMesh.h"
#include "layout/LineProjection.h"
#include "layout/ViewMatrices.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

namespace zel {

using VORN::Matrix4;
using VORN::Vector2;
using VORN::Vector3;

namespace {

// Collects the segments in one block and flattens the two corners that addSegments returns into
// min x, min y, max x, max y, the order callers hand on as the extent. The block is ended after
// the last segment is added, so the whole list lands inside it.
std::array<float, 4> writeSegmentsBlock(DXF_IO& document, const SharedSegment2DList& segments,
                                        const Vector3& anchor, const char* layer, const char* lineType = "BYLAYER")
{
    DXF_IO::BlockScope block = document.beginBlock({}, anchor, layer, true);
    const auto [lo, hi] = document.addSegments(segments, layer, lineType);
    block.end();
    return {lo.x, lo.y, hi.x, hi.y};
}

}  // namespace

Matrix4 columnViewMatrix(const Column2& column, int kind, const Vector3& camera)
{
    // The x offset is negated while z is taken as it is: a drawing offset of x 2 and z 3 shifts
    // the view by (-2, 3).
    return makeViewMatrix(viewRotationForKind(kind), camera,
                          Vector2(-column.drawingOffset.x, column.drawingOffset.z), 0.0f, true);
}

std::array<float, 4> drawColumnOutline(const Column2& column, DXF_IO& document, const Matrix4& view,
                                       const Vector3& anchor)
{
    MultiLine edges;
    // Without a body, edges or positions the edge list stays empty, and the block is still
    // written.
    if (const MoveableMesh* body = column.bodyMesh.get(); body && body->edges && body->positions) {
        const auto& e = *body->edges;
        const auto& p = *body->positions;
        // Edges are index pairs into the positions. An odd index at the end is ignored, so five
        // indices give two edges.
        for (size_t i = 0; i + 1 < e.size(); i += 2) {
            // A pair pointing outside the positions is skipped alone; the other edges are still
            // drawn.
            if (e[i] < 0 || e[i + 1] < 0 || size_t(e[i]) >= p.size() || size_t(e[i + 1]) >= p.size())
                continue;
            SingleLine line;
            line.vertices.push_back(SingleLine::Vertex(p[size_t(e[i])]));
            line.vertices.push_back(SingleLine::Vertex(p[size_t(e[i + 1])]));
            edges.lines.push_back(std::move(line));
        }
    }
    HiddenLineMesh nothingHidden;
    nothingHidden.setMesh(nullptr, nullptr);
    return writeSegmentsBlock(document, projectMultiLine(nothingHidden, edges, view, false), anchor, "PC-柱");
}

bool drawKeySlotOutline(const std::vector<Vector3>& triangles, DXF_IO& document, const Matrix4& view,
                        const Vector3& anchor, std::array<float, 4>& extent, const char* lineType)
{
    // Returning here leaves extent untouched, so a caller may read it only after true.
    if (triangles.size() < 3)
        return false;
    // Edges by their rounded end points; an edge between two coplanar triangles is a diagonal.
    auto key = [](const Vector3& p) {
        // Rounding to 1e-5 lets corners that differ by float noise count as one: 1.000001 and
        // 1.000004 both become 100000.
        return std::array<long, 3>{std::lround(p.x * 1e5), std::lround(p.y * 1e5), std::lround(p.z * 1e5)};
    };
    struct EdgeUse {
        Vector3 a, b;
        std::vector<Vector3> normals;
    };
    std::map<std::pair<std::array<long, 3>, std::array<long, 3>>, EdgeUse> uses;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const Vector3* v = &triangles[t];
        Vector3 n = (v[1] - v[0]).crossProduct(v[2] - v[0]);
        // A triangle without area has no normal to compare, so its edges are not counted at all.
        if (n.squaredLength() <= 0)
            continue;
        n.normalise();
        for (int i = 0; i < 3; ++i) {
            Vector3 a = v[i], b = v[(i + 1) % 3];
            auto ka = key(a), kb = key(b);
            // Neighbouring triangles usually run along their common edge in opposite directions.
            // Ordering the ends by key makes both land in one map entry; the points are swapped
            // with the keys to stay matched.
            if (kb < ka)
                std::swap(ka, kb), std::swap(a, b);
            EdgeUse& use = uses[{ka, kb}];
            use.a = a, use.b = b;
            use.normals.push_back(n);
        }
    }
    MultiLine edges;
    for (const auto& [k, use] : uses) {
        bool diagonal = false;
        // The absolute value makes normals of opposite winding count as coplanar too. The two
        // halves of a flat rectangle give a dot product of 1, so their diagonal is dropped; faces
        // meeting at a right angle give 0 and keep their edge. An edge used once has no pair to
        // compare and stays.
        for (size_t i = 0; i < use.normals.size() && !diagonal; ++i)
            for (size_t j = i + 1; j < use.normals.size() && !diagonal; ++j)
                diagonal = std::fabs(use.normals[i].dotProduct(use.normals[j])) > 0.9999f;
        if (diagonal)
            continue;
        SingleLine line;
        line.vertices.push_back(SingleLine::Vertex(use.a));
        line.vertices.push_back(SingleLine::Vertex(use.b));
        edges.lines.push_back(std::move(line));
    }
    // Reached when every triangle was degenerate or every edge was dropped; no block has been
    // opened yet.
    if (edges.lines.empty())
        return false;
    HiddenLineMesh nothingHidden;
    extent = writeSegmentsBlock(document, projectMultiLine(nothingHidden, edges, view, false), anchor, "键槽",
                                lineType);
    return true;
}

Vector2 closeColumnView(DimProcessor& processor, DXF_IO& document, const Vector3& anchor, const std::string& caption)
{
    // The anchor comes in millimetres and the writers below take metres: 2500 becomes 2.5. All of
    // them get this same offset, which keeps dimensions, texts, labels and caption together.
    const Vector3 offset = anchor / 1000.0f;
    buildDimensionEntities(processor, document, "PC-dim1", offset);
    writeTexts(processor, document, "PC-dim1", offset);
    writeLabels(processor, document, offset);
    return writeViewTitle(processor, document, offset, caption);
}

std::shared_ptr<RebarBatch> detachedGroup(const std::vector<std::shared_ptr<RebarData>>& bars)
{
    if (bars.empty())
        return nullptr;
    auto group = std::make_shared<RebarBatch>();
    // The list is new but its entries are shared pointers, so a change made to a bar itself also
    // shows wherever else that bar is held.
    group->editRebars() = bars;
    return group;
}

std::shared_ptr<RebarBatch> detachedGroup(const RebarBatch* group)
{
    // A group whose list is empty also gives null, through the other overload.
    return group ? detachedGroup(group->copyRebarList(true)) : nullptr;
}

std::shared_ptr<ViewProjectionContext> bodyOccluder(const Column2& column)
{
    auto context = std::make_shared<ViewProjectionContext>();
    if (const MoveableMesh* body = column.bodyMesh.get()) {
        // The context borrows plain pointers into the column's body mesh, so that mesh must
        // outlive it. Without a body the context is still returned, with nothing set here to hide
        // behind.
        context->hidingPoints = body->positions.get();
        context->hidingIndices = body->triangles.get();
    }
    return context;
}

}  // namespace zel
