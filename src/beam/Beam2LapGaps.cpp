// Lap gaps in the beam body: the two span end faces facing a gap are cut down to the bridge
// height and joined by the bridge under the gap.
#include <algorithm>
#include <bit>
#include <cmath>

#include "beam/Beam2.h"
#include "beam/Beam2Edits.h"
#include "beam/beamSetting2.h"
#include "geometry/MoveableMesh.h"
#include "geometry/PolygonData.h"

namespace zel {

using VORN::Vector3;

namespace {

// Index in the outer loop of the lowest vertex (the first of the lowest edge).
size_t lowestVertexIndex(const MoveableMesh& mesh, const PolygonData& face)
{
    const auto& loop = face.loops.front();
    const auto& p = *mesh.positions;
    size_t k = 0;
    for (size_t i = 1; i < loop.size(); ++i)
        if (p[size_t(loop[i])].y < p[size_t(loop[k])].y)
            k = i;
    const size_t before = (k + loop.size() - 1) % loop.size();
    if (std::fabs(p[size_t(loop[before])].y - p[size_t(loop[k])].y) <= 1e-4f)
        k = before;
    return k;
}

// Puts v between a and b in the first loop of another polygon that has them adjacent.
void insertVertexOnSharedEdge(MoveableMesh& mesh, int a, int b, int v, int skip)
{
    for (size_t k = 0; k < mesh.polygons->size(); ++k) {
        if (int(k) == skip)
            continue;
        for (auto& loop : (*mesh.polygons)[k].loops)
            for (size_t i = 0; i < loop.size(); ++i) {
                const int x = loop[i], y = loop[(i + 1) % loop.size()];
                if ((x == a && y == b) || (x == b && y == a)) {
                    loop.insert(loop.begin() + long(i) + 1, v);
                    return;
                }
            }
    }
}

struct GapFace {
    int A = -1, B = -1, A2 = -1, B2 = -1;
    int E = -1, F = -1, S = -1, Ep = -1, Fp = -1, Em = -1, Fm = -1;
};

// Seat pockets in a rectangular end face (types 1, 2, 3): the face keeps the pocket end walls.
// False (the face unchanged) for a face that is not a plain rectangle, such as one with the top
// groove.
bool reshapePocketFace(MoveableMesh& mesh, int faceIndex, float s, float H, float W, float zw, int type, GapFace& out)
{
    auto& loop = (*mesh.polygons)[size_t(faceIndex)].loops.front();
    if (loop.size() != 4)
        return false;
    auto& positions = *mesh.positions;
    size_t k = lowestVertexIndex(mesh, (*mesh.polygons)[size_t(faceIndex)]);
    if (positions[size_t(loop[k])].z < positions[size_t(loop[(k + 1) % 4])].z) {
        std::reverse(loop.begin(), loop.end());
        k = lowestVertexIndex(mesh, (*mesh.polygons)[size_t(faceIndex)]);
    }
    out.A = loop[k];
    out.B = loop[(k + 1) % 4];
    const int bTop = loop[(k + 2) % 4], aTop = loop[(k + 3) % 4];
    const float x = positions[size_t(out.A)].x;
    auto add = [&](const Vector3& p) {
        positions.push_back(p);
        return int(positions.size()) - 1;
    };
    const Vector3 A = positions[size_t(out.A)], B = positions[size_t(out.B)];
    out.A2 = add(type == 2 ? A + Vector3(0, H, 0) : A + Vector3(0, s, 0));
    out.B2 = add(type == 1 ? B + Vector3(0, H, 0) : B + Vector3(0, s, 0));
    std::vector<int> made{out.A2, out.B2};
    VORN::FastArray<int> faceLoop, further;
    if (type == 1) {
        out.E = add(Vector3(x, H, zw));
        out.F = add(Vector3(x, s, zw));
        out.S = add(Vector3(x, s, -W / 2));
        for (int v : {out.A2, out.F, out.E, aTop})
            faceLoop.push_back(v);
        made.insert(made.end(), {out.E, out.S});
    } else if (type == 2) {
        out.E = add(Vector3(x, H, -zw));
        out.F = add(Vector3(x, s, -zw));
        out.S = add(Vector3(x, s, W / 2));
        for (int v : {out.F, out.B2, bTop, out.E})
            faceLoop.push_back(v);
        made.insert(made.end(), {out.E, out.S});
    } else {
        out.Fp = add(Vector3(x, s, zw));
        out.Fm = add(Vector3(x, s, -zw));
        out.Ep = add(Vector3(x, H, zw));
        out.Em = add(Vector3(x, H, -zw));
        for (int v : {out.A2, out.Fp, out.Ep, aTop})
            faceLoop.push_back(v);
        for (int v : {out.Fm, out.B2, bTop, out.Em})
            further.push_back(v);
        made.insert(made.end(), {out.Ep, out.Em});
    }
    (*mesh.polygons)[size_t(faceIndex)].loops.assign(1, faceLoop);
    if (!further.empty()) {
        PolygonData polygon;
        polygon.loops.push_back(further);
        mesh.polygons->push_back(polygon);
    }
    for (int v : made)
        splitBeamMeshEdgesAt(mesh, v, faceIndex);
    return true;
}

// Lowers the face's bottom corners to the bridge height s; the side faces share the new corners.
GapFace reshapeThroughFace(MoveableMesh& mesh, int faceIndex, float s)
{
    GapFace out;
    PolygonData& face = (*mesh.polygons)[size_t(faceIndex)];
    auto& loop = face.loops.front();
    const size_t n = loop.size();
    if (n < 4)
        return out;
    auto& positions = *mesh.positions;
    size_t k = lowestVertexIndex(mesh, face);
    if (positions[size_t(loop[k])].z < positions[size_t(loop[(k + 1) % n])].z) {
        std::reverse(loop.begin(), loop.end());
        k = lowestVertexIndex(mesh, face);
    }
    const size_t kb = (k + 1) % n;
    out.A = loop[k];
    out.B = loop[kb];
    const int aTop = loop[(k + n - 1) % n], bTop = loop[(kb + 1) % n];
    out.A2 = int(positions.size());
    positions.push_back(positions[size_t(out.A)] + Vector3(0, s, 0));
    out.B2 = int(positions.size());
    positions.push_back(positions[size_t(out.B)] + Vector3(0, s, 0));
    insertVertexOnSharedEdge(mesh, out.A, aTop, out.A2, faceIndex);
    insertVertexOnSharedEdge(mesh, out.B, bTop, out.B2, faceIndex);
    auto& faceLoop = (*mesh.polygons)[size_t(faceIndex)].loops.front();
    faceLoop[k] = out.A2;
    faceLoop[kb] = out.B2;
    return out;
}

void appendQuad(MoveableMesh& mesh, int a, int b, int c, int d)
{
    PolygonData polygon;
    VORN::FastArray<int> loop;
    for (int v : {a, b, c, d})
        loop.push_back(v);
    polygon.loops.push_back(loop);
    mesh.polygons->push_back(polygon);
}

}  // namespace

void splitBeamMeshEdgesAt(MoveableMesh& mesh, int index, int skipPolygon)
{
    const auto& positions = *mesh.positions;
    const Vector3 p = positions[size_t(index)];
    for (size_t k = 0; k < mesh.polygons->size(); ++k) {
        if (int(k) == skipPolygon)
            continue;
        for (auto& loop : (*mesh.polygons)[k].loops)
            for (size_t i = 0; i < loop.size(); ++i) {
                const int ia = loop[i], ib = loop[(i + 1) % loop.size()];
                const Vector3 a = positions[size_t(ia)], b = positions[size_t(ib)];
                const Vector3 ab = b - a;
                const float len = ab.length();
                if (len < 1e-6f || ia == index || ib == index)
                    continue;
                const float t = (p - a).dotProduct(ab) / (len * len);
                if (t <= 1e-4f || t >= 1 - 1e-4f || (a + ab * t - p).length() > 1e-5f)
                    continue;
                loop.insert(loop.begin() + long(i) + 1, index);
                ++i;
            }
    }
}

void Beam2::cutLapGaps()
{
    gapTypes.clear();
    if (!bodyMesh || spans.size() < 2)
        return;
    const beamSetting2& s = *setting;
    struct Gap {
        int type;
        float step;
        int face1, face2;
    };
    std::vector<Gap> gaps;
    for (size_t k = 1; k < spans.size(); ++k) {
        const BeamSpan& q = spans[k - 1];
        const BeamSpan& p = spans[k];
        int recorded = 0;
        if (p.startStep > 0 || s.NotThrough) {
            const auto f1 = bodyMesh->findPolygonsOnPlane(Vector3(q.endX, 0, 0), Vector3::UNIT_X, 0.0f);
            const auto f2 = bodyMesh->findPolygonsOnPlane(Vector3(p.startX, 0, 0), Vector3::UNIT_X, 0.0f);
            if (f1.size() == 1 && f2.size() == 1) {
                std::vector<float> sides;
                for (const auto* list : {&derivedBreaks, &breaks})
                    for (const BeamBreak& n : *list)
                        if (n.x > q.endX && n.x < p.startX)
                            for (uint32_t v : n.values)
                                sides.push_back(std::bit_cast<float>(v));
                std::sort(sides.begin(), sides.end());
                int type = 3;
                if (!sides.empty()) {
                    if (std::fabs(sides.back() - width) <= 1.1920929e-7f) {
                        type = 4;
                    } else {
                        type = 0;
                        for (float v : sides)
                            type |= v > 0 ? 1 : 2;
                        if (type == 3 && width <= 2 * s.EditBoxLapLength + 0.1f)
                            type = 4;
                    }
                }
                gaps.push_back({type, p.startStep, f1.front(), f2.front()});
                if (s.NotThrough && !sides.empty())
                    recorded = type;
            }
        }
        gapTypes.push_back(recorded);
    }
    for (const Gap& g : gaps) {
        const bool through = !s.NotThrough || g.type == 4;
        const float step = s.NotThrough ? height - s.EditBoxLapHeight : g.step;
        if (!through) {
            const float zw = width / 2 - s.EditBoxLapLength;
            GapFace a, b;
            // Faces fitted to the top groove are left whole (the pocket is not cut there).
            const PolygonData& first = (*bodyMesh->polygons)[size_t(g.face1)];
            const PolygonData& second = (*bodyMesh->polygons)[size_t(g.face2)];
            if (first.loops.empty() || second.loops.empty() || first.loops.front().size() != 4 ||
                second.loops.front().size() != 4)
                continue;
            if (!reshapePocketFace(*bodyMesh, g.face1, step, height, width, zw, g.type, a) ||
                !reshapePocketFace(*bodyMesh, g.face2, step, height, width, zw, g.type, b))
                continue;
            auto join = [&](int GapFace::* x, int GapFace::* y) { appendQuad(*bodyMesh, a.*x, a.*y, b.*y, b.*x); };
            join(&GapFace::A, &GapFace::B);
            if (g.type == 1) {
                join(&GapFace::A2, &GapFace::F);
                join(&GapFace::E, &GapFace::F);
                join(&GapFace::E, &GapFace::B2);
                join(&GapFace::S, &GapFace::B2);
                join(&GapFace::S, &GapFace::B);
                join(&GapFace::A2, &GapFace::A);
            } else if (g.type == 2) {
                join(&GapFace::A2, &GapFace::E);
                join(&GapFace::E, &GapFace::F);
                join(&GapFace::B2, &GapFace::F);
                join(&GapFace::A, &GapFace::S);
                join(&GapFace::A2, &GapFace::S);
                join(&GapFace::B2, &GapFace::B);
            } else {
                join(&GapFace::A2, &GapFace::A);
                join(&GapFace::A2, &GapFace::Fp);
                join(&GapFace::Ep, &GapFace::Fp);
                join(&GapFace::Ep, &GapFace::Em);
                join(&GapFace::Fm, &GapFace::Em);
                join(&GapFace::Fm, &GapFace::B2);
                join(&GapFace::B, &GapFace::B2);
            }
            continue;
        }
        const GapFace a = reshapeThroughFace(*bodyMesh, g.face1, step);
        const GapFace b = reshapeThroughFace(*bodyMesh, g.face2, step);
        if (a.A < 0 || b.A < 0)
            continue;
        appendQuad(*bodyMesh, a.A, a.B, b.B, b.A);      // bottom under the gap
        appendQuad(*bodyMesh, a.A2, a.B2, b.B2, b.A2);  // bridge top
        appendQuad(*bodyMesh, a.B2, a.B, b.B, b.B2);    // -Z side
        appendQuad(*bodyMesh, a.A, a.A2, b.A2, b.A);    // +Z side
    }
}

}  // namespace zel
