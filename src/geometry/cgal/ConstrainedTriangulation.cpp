#include "geometry/cgal/ConstrainedTriangulation.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <cmath>
#include <exception>
#include <utility>

namespace zel::cgal {

namespace {

using CdtKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Vb = CGAL::Triangulation_vertex_base_with_info_2<int64_t, CdtKernel>;
using Fbi = CGAL::Triangulation_face_base_with_info_2<int, CdtKernel>;
using Fb = CGAL::Constrained_triangulation_face_base_2<CdtKernel, Fbi>;
using Tds = CGAL::Triangulation_data_structure_2<Vb, Fb>;
// No intersection tag: crossing constraints throw, and the caller falls back.
using CDT = CGAL::Constrained_Delaunay_triangulation_2<CdtKernel, Tds, CGAL::No_constraint_intersection_tag>;

// Nesting depth of every face: 0 outside, one more across each constraint. Flood fill from the
// infinite face, then from each unvisited face across a constrained edge of a visited one.
void markDepths(CDT& cdt)
{
    for (auto f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f) f->info() = -1;
    std::vector<CDT::Face_handle> stack;
    std::vector<CDT::Edge> border;
    const auto flood = [&](CDT::Face_handle start, int depth) {
        if (start->info() != -1) return;
        start->info() = depth;
        stack.push_back(start);
        while (!stack.empty()) {
            const CDT::Face_handle fh = stack.back();
            stack.pop_back();
            for (int i = 0; i < 3; ++i) {
                const CDT::Face_handle n = fh->neighbor(i);
                if (n->info() != -1) continue;
                if (cdt.is_constrained(CDT::Edge(fh, i))) {
                    border.push_back(CDT::Edge(fh, i));
                } else {
                    n->info() = depth;
                    stack.push_back(n);
                }
            }
        }
    };
    flood(cdt.infinite_face(), 0);
    for (size_t k = 0; k < border.size(); ++k) {
        const CDT::Edge e = border[k];
        const CDT::Face_handle n = e.first->neighbor(e.second);
        if (n->info() == -1) flood(n, e.first->info() + 1);
    }
}

}  // namespace

bool constrainedTriangulation(const std::vector<std::vector<std::array<double, 2>>>& rings,
                              std::vector<uint32_t>& out)
{
    out.clear();
    try {
        // Ring by ring, each point followed by the edge to it: the edge is then mostly one of
        // the triangulation's already, where the rings' points inserted first would make
        // most edges of a jagged outline cut through many triangles.
        CDT cdt;
        int64_t index = 0;
        for (const auto& ring : rings) {
            // A ring of one or two points would be a constraint with the same face on both sides.
            if (ring.size() < 3) return false;
            CDT::Vertex_handle first, previous;
            for (const auto& p : ring) {
                if (!std::isfinite(p[0]) || !std::isfinite(p[1])) return false;
                const CDT::Vertex_handle v =
                    cdt.insert(CdtKernel::Point_2(p[0], p[1]),
                               previous != CDT::Vertex_handle() ? previous->face() : CDT::Face_handle());
                // A point met twice (a ring touching itself or another) would lose an index.
                if (cdt.number_of_vertices() != size_t(index) + 1) return false;
                v->info() = index++;
                if (previous != CDT::Vertex_handle()) cdt.insert_constraint(previous, v);
                else first = v;
                previous = v;
            }
            cdt.insert_constraint(previous, first);
        }
        // Constraints through other points split there; new points mean rings that cross.
        if (cdt.number_of_vertices() != size_t(index)) return false;
        markDepths(cdt);
        out.reserve(3 * size_t(cdt.number_of_faces()));
        for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
            if (f->info() % 2 != 1) continue;
            for (int i = 0; i < 3; ++i) out.push_back(uint32_t(f->vertex(i)->info()));
        }
    } catch (const std::exception&) {
        out.clear();
        return false;
    }
    return true;
}

}  // namespace zel::cgal
