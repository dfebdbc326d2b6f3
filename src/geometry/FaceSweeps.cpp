#include "geometry/FaceSweeps.h"

#include <cmath>

#include "geometry/MultiLine.h"
#include "geometry/SweptMesh.h"
#include "geometry/cgal/PolygonSetSequence.h"

namespace zel {

using VORN::FastArray;
using VORN::Quaternion;
using VORN::Vector3;

int FacePointCache::find(double x, double y) const
{
    for (const Entry& e : entries)
        if (std::fabs(e.x - x) <= 1e-4 && std::fabs(e.y - y) <= 1e-4) return e.index;
    return -1;
}

cgal::PolygonWithHolesD toPolygonWithHoles(const PolygonData& polygon, const MoveableMesh& mesh, const Quaternion& q,
                                           FacePointCache& cache)
{
    cgal::PolygonWithHolesD out;
    for (size_t l = 0; l < polygon.loops.size(); ++l) {
        cgal::RingD ring;
        for (int i : polygon.loops[l]) {
            const Vector3 r = q * (*mesh.positions)[size_t(i)];
            ring.push_back({double(r.x), double(r.y)});
            cache.entries.push_back({double(r.x), double(r.y), i});
        }
        if (l == 0)
            out.outer = std::move(ring);
        else
            out.holes.push_back(std::move(ring));
    }
    return out;
}

namespace {

bool singleOpenPath(const std::map<int, MultiLine*>& sections, const MultiLine& path)
{
    return !sections.empty() && path.lines.size() == 1 && path.lines[0].vertices.size() >= 2;
}

}  // namespace

bool MoveableMesh::attachSweepAsHoles(const std::map<int, MultiLine*>& sections, const MultiLine& path)
{
    if (!singleOpenPath(sections, path)) return false;
    const auto& v = path.lines[0].vertices;
    const Vector3 v0 = v.front().position(), v1 = v[1].position();
    const Vector3 vn = v.back().position(), vm = v[v.size() - 2].position();
    const int startFace = findPolygonContainingPoint(v0, (v1 - v0).normalisedCopy(), 0);
    const int endFace = findPolygonContainingPoint(vn, (vm - vn).normalisedCopy(), 0);
    std::unique_ptr<MoveableMesh> sweep = buildSweptMesh(sections, path, 3, false, 12);
    if (sweep->positions->empty()) return false;
    const int base = int(positions->size());
    for (PolygonData& poly : *sweep->polygons)
        for (FastArray<int>& loop : poly.loops)
            for (int& i : loop) i += base;
    positions->append(sweep->positions->begin(), sweep->positions->end());
    FastArray<PolygonData>& sp = *sweep->polygons;
    for (size_t k = 0; k < sp.size(); ++k) {
        const int face = k == 0 ? startFace : k == 1 ? endFace : -1;
        if (k < 2 && face >= 0 && !sp[k].loops.empty())
            (*polygons)[size_t(face)].loops.push_back(sp[k].loops[0]);
        else
            polygons->push_back(sp[k]);
    }
    return true;
}

namespace {

// The sweep of a face cut: the face the path starts on (its first section's first point moved
// onto the path's start) and the sweep, its loops counted from the mesh's position count. Null
// when there is no such face or no sweep.
std::unique_ptr<MoveableMesh> sweepOnFace(const MoveableMesh& mesh, const std::map<int, MultiLine*>& sections,
                                          const MultiLine& path, int& face, Vector3& direction)
{
    if (!singleOpenPath(sections, path)) return nullptr;
    const auto& v = path.lines[0].vertices;
    const MultiLine* firstSection = sections.begin()->second;
    if (!firstSection || firstSection->lines.empty() || firstSection->lines[0].vertices.empty()) return nullptr;
    direction = (v[1].position() - v[0].position()).normalisedCopy();
    const Vector3 probe = v[0].position() + firstSection->lines[0].vertices[0].position();
    face = mesh.findPolygonContainingPoint(probe, direction, 0);
    if (face < 0) return nullptr;
    std::unique_ptr<MoveableMesh> sweep = buildSweptMesh(sections, path, 3, false, 12);
    if (sweep->positions->empty() || sweep->polygons->empty()) return nullptr;
    const int base = int(mesh.positions->size());
    for (PolygonData& poly : *sweep->polygons)
        for (FastArray<int>& loop : poly.loops)
            for (int& i : loop) i += base;
    return sweep;
}

// The face (its outer loop, its holes) less the sweep's start cap (whose holes leave the face
// standing inside them), in the face's plane turned by q; the mesh holds the sweep's positions.
bool cutFace(const MoveableMesh& mesh, int face, const PolygonData& cap, const Quaternion& q, FacePointCache& cache,
             std::vector<cgal::PolygonWithHolesD>& regions)
{
    const cgal::PolygonWithHolesD faceShape = toPolygonWithHoles((*mesh.polygons)[size_t(face)], mesh, q, cache);
    const cgal::PolygonWithHolesD capShape = toPolygonWithHoles(cap, mesh, q, cache);
    std::vector<cgal::SetStep> steps;
    steps.push_back({false, faceShape.outer});
    for (const cgal::RingD& hole : faceShape.holes) steps.push_back({true, hole});
    steps.push_back({true, capShape.outer});
    for (const cgal::RingD& hole : capShape.holes) steps.push_back({false, hole});
    return cgal::runPolygonSet(steps, regions) == 0;
}

// The regions take the face's place (the first in the face, the others as new polygons after
// it), the rest of the sweep is added, and the mesh is welded and its coplanar faces merged.
void fuseRegions(MoveableMesh& mesh, int f, const std::vector<cgal::PolygonWithHolesD>& regions, const Quaternion& q,
                 FacePointCache& cache, const FastArray<PolygonData>& sp)
{
    const Quaternion qi = q.Inverse();
    const float h = (q * (*mesh.positions)[size_t((*mesh.polygons)[size_t(f)].loops[0][0])]).z;
    const auto convert = [&](const cgal::RingD& ring) {
        FastArray<int> loop;
        for (const cgal::PointD& p : ring) {
            int index = cache.find(p.x, p.y);
            if (index < 0) {
                index = int(mesh.positions->size());
                mesh.positions->push_back(qi * Vector3(float(p.x), float(p.y), h));
                cache.entries.push_back({p.x, p.y, index});
            }
            loop.push_back(index);
        }
        return loop;
    };
    for (size_t r = 0; r < regions.size(); ++r) {
        std::vector<FastArray<int>> loops;
        loops.push_back(convert(regions[r].outer));
        for (const cgal::RingD& hole : regions[r].holes) loops.push_back(convert(hole));
        if (r == 0) {
            (*mesh.polygons)[size_t(f)].loops = std::move(loops);
        } else {
            PolygonData extra;
            extra.loops = std::move(loops);
            mesh.polygons->push_back(std::move(extra));
        }
    }
    if (regions.empty()) (*mesh.polygons)[size_t(f)].loops.clear();
    for (size_t k = 1; k < sp.size(); ++k) mesh.polygons->push_back(sp[k]);
    mesh.weldVertices();
    mesh.removeUnusedVertices();
    mesh.mergeCoplanarPolygons(0, uint32_t(-1));
}

}  // namespace

bool MoveableMesh::sweepIntoFace(const std::map<int, MultiLine*>& sections, const MultiLine& path)
{
    int f = -1;
    Vector3 direction;
    const std::unique_ptr<MoveableMesh> sweep = sweepOnFace(*this, sections, path, f, direction);
    if (!sweep) return false;
    // The cut is made first; a failed cut takes the sweep's positions off again and leaves the
    // mesh as it was. The rest works on this mesh as it would on a copy of it.
    const size_t base = positions->size();
    positions->append(sweep->positions->begin(), sweep->positions->end());
    const Quaternion q = direction.getRotationTo(Vector3::UNIT_Z);
    FacePointCache cache;
    std::vector<cgal::PolygonWithHolesD> regions;
    if (!cutFace(*this, f, (*sweep->polygons)[0], q, cache, regions)) {
        positions->resize(base);
        return false;
    }
    for (const Vector3& p : *sweep->positions) bounds.merge(p);
    fuseRegions(*this, f, regions, q, cache, *sweep->polygons);
    return true;
}

bool MoveableMesh::sweepIntoFaceThroughCopy(const std::map<int, MultiLine*>& sections, const MultiLine& path)
{
    int f = -1;
    Vector3 direction;
    const std::unique_ptr<MoveableMesh> sweep = sweepOnFace(*this, sections, path, f, direction);
    if (!sweep) return false;
    // Cut first, on the side: a failed cut must leave the mesh as it was.
    MoveableMesh work;
    work.assign(*this);
    work.positions->append(sweep->positions->begin(), sweep->positions->end());
    for (const Vector3& p : *sweep->positions) work.bounds.merge(p);
    const Quaternion q = direction.getRotationTo(Vector3::UNIT_Z);
    FacePointCache cache;
    std::vector<cgal::PolygonWithHolesD> regions;
    if (!cutFace(work, f, (*sweep->polygons)[0], q, cache, regions)) return false;
    fuseRegions(work, f, regions, q, cache, *sweep->polygons);
    assign(work);
    return true;
}

}  // namespace zel
