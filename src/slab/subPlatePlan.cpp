// What the floor plan drawing asks of a slab panel: its width class and its joint lines.
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "geometry/IntervalLists.h"
#include "geometry/MoveableMesh.h"
#include "geometry/PlaneClassification.h"
#include "model/ConsolidatePlateBatch.h"

#include <algorithm>

#include <cfloat>
#include <cmath>

namespace zel {

// Answers questions about a panel of slab type 2 from its outline, with width measured along Z and
// length along X. The joint lines come from choosing one division of the length and casting rays
// from mid-width to the outline, which yields a flat list of point pairs. The split lines are
// those same pairs, regrouped and sorted, while the piece count is read from the spacer pad
// records instead. Other slab types get false, zero or an empty result.
bool subPlate::isNonStandardWidth() const
{
    const auto s = effectivePlateSetting();
    if (s->slabType != 2)
        return false;
    // The range starts inverted, so it stays inverted when there are no vertices, which the test
    // after the loop relies on.
    float minZ = FLT_MAX, maxZ = -FLT_MAX;
    if (!baseOutline.lines.empty())
        for (const SingleLine::Vertex& v : baseOutline.lines.front().vertices) {
            minZ = std::min(minZ, v.z);
            maxZ = std::max(maxZ, v.z);
        }
    if (minZ > maxZ)
        return true;  // no outline: no standard width either
    // A width matches within 4e-4: against a standard of 2.4, 2.4003 passes and 2.4006 does not.
    const float width = maxZ - minZ;
    // Only the standard widths the settings enable count; with none enabled every width is odd.
    for (float standard : s->tcModuleWidthList())
        if (std::fabs(width - standard) <= 4e-4f)
            return false;
    return true;
}

// Appends to out without clearing it, two points per joint with the higher Z first and y at 0.
// With addMeshFaces it also changes the mesh, although the method is const.
void subPlate::tcModuleJointLines(std::vector<VORN::Vector3>& out, bool addMeshFaces) const
{
    const auto s = effectivePlateSetting();
    if (!s || s->slabType != 2)
        return;
    const MultiLine& active = activeOutline();
    if (active.lines.empty() || active.lines.front().vertices.size() < 2)
        return;
    const SingleLine& loop = active.lines.front();
    float minX = FLT_MAX, maxX = -FLT_MAX, minZ = FLT_MAX, maxZ = -FLT_MAX;
    for (const SingleLine::Vertex& v : loop.vertices) {
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
        minZ = std::min(minZ, v.z), maxZ = std::max(maxZ, v.z);
    }
    const std::vector<float> modules = s->tcModuleLengthList();
    if (modules.empty())
        return;
    const auto candidates = combineStandardLengths(minX, maxX, modules, s->tcMinPanelLength);
    if (candidates.empty())
        return;
    // A division's last piece fits when it is no shorter than the smallest module. With a smallest
    // module of 2, positions 0, 3, 6, 7 fail and 0, 2, 4, 7 pass.
    const float m = *std::min_element(modules.begin(), modules.end());
    const auto lastFits = [&](const std::vector<float>& c) {
        return c.size() >= 2 && c[c.size() - 1] - c[c.size() - 2] >= m - 0.0001f;
    };
    // Preference runs in order: a fitting last piece, then fewer positions, then the larger value
    // at the first position that differs. A full tie keeps the earlier candidate.
    const std::vector<float>* best = &candidates.front();
    for (size_t i = 1; i < candidates.size(); ++i) {
        const std::vector<float>& r = candidates[i];
        const std::vector<float>& e = *best;
        if (lastFits(r) != lastFits(e)) {
            if (lastFits(r))
                best = &r;
        } else if (r.size() == e.size()) {
            for (size_t k = 0; k < r.size(); ++k)
                if (std::fabs(r[k] - e[k]) > 0.0001f) {
                    if (r[k] > e[k])
                        best = &r;
                    break;
                }
        } else if (r.size() < e.size()) {
            best = &r;
        }
    }
    const float c = (minZ + maxZ) / 2;
    const size_t first = out.size();
    const size_t n = loop.vertices.size();
    // The first and last positions are skipped, so 0, 3, 6 gives a single joint at 3.
    for (size_t i = 1; i + 1 < best->size(); ++i) {
        const VORN::Vector2 origin((*best)[i], c);
        bool hitUp = false, hitDown = false;
        VORN::Vector2 up, down;
        for (size_t k = 0; k < n; ++k) {
            // For k = 0 this wraps to the last vertex, so the closing edge is tested too.
            const auto& pv = loop.vertices[(k + n - 1) % n];
            const auto& qv = loop.vertices[k];
            const VORN::Vector2 p(pv.x, pv.z), q(qv.x, qv.z);
            const RayHit2D a = rayHitSegment2D(origin, VORN::Vector2(0, 1), p, q, 1e-5f);
            if (a.kind == 1) {
                up = origin + VORN::Vector2(0, a.t);
                hitUp = true;
            }
            const RayHit2D b = rayHitSegment2D(origin, VORN::Vector2(0, -1), p, q, 1e-5f);
            if (b.kind == 1) {
                down = origin + VORN::Vector2(0, -b.t);
                hitDown = true;
            }
            // Both ends are added together or not at all, which keeps out in pairs for the loops
            // that step by two.
            if (hitUp && hitDown) {
                out.emplace_back(up.x, 0, up.y);
                out.emplace_back(down.x, 0, down.y);
                break;
            }
        }
    }
    // Starting at first leaves out points the caller already had in the list.
    if (addMeshFaces && out.size() > first && mesh) {
        // One vertical face through the panel thickness per joint line.
        for (size_t k = first; k + 1 < out.size(); k += 2) {
            const VORN::Vector3 A = out[k], B = out[k + 1];
            // Taken before the four vertices are added: with 8 positions present, the face uses
            // indices 8 to 11.
            const int base = int(mesh->positions->size());
            mesh->positions->push_back(A);
            mesh->positions->push_back(B);
            mesh->positions->push_back(VORN::Vector3(B.x, thickness, B.z));
            mesh->positions->push_back(VORN::Vector3(A.x, thickness, A.z));
            PolygonData face;
            VORN::FastArray<int> indices;
            for (int i = 0; i < 4; ++i)
                indices.push_back(base + i);
            face.loops.push_back(indices);
            mesh->polygons->push_back(face);
        }
    }
}

int32_t subPlate::tcPieceCount() const
{
    if (!spacerPads || effectivePlateSetting()->slabType != 2)
        return 0;
    return int32_t(spacerPads->collectLiveRecords().size());
}

std::vector<std::pair<VORN::Vector3, VORN::Vector3>> subPlate::pieceSplitLines() const
{
    std::vector<VORN::Vector3> points;
    // Passing false leaves the mesh untouched, so asking for split lines adds no faces.
    tcModuleJointLines(points, false);
    std::vector<std::pair<VORN::Vector3, VORN::Vector3>> out;
    for (size_t i = 0; i + 1 < points.size(); i += 2)
        out.emplace_back(points[i], points[i + 1]);
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first.x < b.first.x; });
    return out;
}

}  // namespace zel
