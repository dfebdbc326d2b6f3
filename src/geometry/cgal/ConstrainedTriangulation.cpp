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

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Vb = CGAL::Triangulation_vertex_base_with_info_2<int64_t, K>;
using Fbi = CGAL::Triangulation_face_base_with_info_2<int, K>;
using Fb = CGAL::Constrained_triangulation_face_base_2<K, Fbi>;
using Tds = CGAL::Triangulation_data_structure_2<Vb, Fb>;
// No intersection tag: crossing constraints throw, and the caller falls back.
using CDT = CGAL::Constrained_Delaunay_triangulation_2<K, Tds, CGAL::No_constraint_intersection_tag>;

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
        // All points at once (CGAL sorts them along a space-filling curve), each with its
        // index; the constraints follow between the vertices found again by index.
        std::vector<std::pair<K::Point_2, int64_t>> points;
        for (const auto& ring : rings)
            for (const auto& p : ring) {
                if (!std::isfinite(p[0]) || !std::isfinite(p[1])) return false;
                points.emplace_back(K::Point_2(p[0], p[1]), int64_t(points.size()));
            }
        CDT cdt;
        cdt.insert(points.begin(), points.end());
        // A point met twice (a ring touching itself or another) would lose its second index.
        if (cdt.number_of_vertices() != points.size()) return false;
        std::vector<CDT::Vertex_handle> byIndex(points.size());
        for (auto v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v)
            byIndex[size_t(v->info())] = v;
        size_t first = 0;
        for (const auto& ring : rings) {
            const size_t n = ring.size();
            for (size_t k = 0; k < n && n > 1; ++k)
                cdt.insert_constraint(byIndex[first + k], byIndex[first + (k + 1) % n]);
            first += n;
        }
        // Constraints through other points split there; new points mean rings that cross.
        if (cdt.number_of_vertices() != points.size()) return false;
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
