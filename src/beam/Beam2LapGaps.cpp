// Lap gaps in the beam body: the two span end faces facing a gap are cut down to the bridge
// height and joined by the bridge under the gap, or, with seats, keep only the end walls of the
// seat pockets cut into the top of one or both sides (following the top groove where the section
// has one) and are joined by the body filling the rest of the gap.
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
    // Copies of the top corners (groove corners) that the gap's top follows across, from the
    // pocket's inner top point towards the far side (types 1 and 3: towards -Z, type 2: towards
    // +Z).
    std::vector<int> groove;
};

// Height of the face's top outline (the loop from the -Z top corner to the +Z top corner,
// ascending z) at z.
float topHeightAt(const std::vector<Vector3>& chain, float z)
{
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        const Vector3 &a = chain[i], &b = chain[i + 1];
        if (z < a.z || z > b.z)
            continue;
        if (b.z - a.z <= 0)
            return std::max(a.y, b.y);
        // measured from the lower end of the edge, as the groove sides are described
        const Vector3& low = a.y <= b.y ? a : b;
        const Vector3& high = a.y <= b.y ? b : a;
        return low.y + std::fabs(z - low.z) * (high.y - low.y) / std::fabs(high.z - low.z);
    }
    return chain.empty() ? 0.0f : chain.back().y;
}

// A face normalised for the pocket cut: its loop runs A, B, B⁺, (top corners, ascending z), A⁻
// with A the bottom corner on the +Z side. False when the face has no such shape.
struct PocketFace {
    size_t k = 0;                // loop index of A
    std::vector<int> top;        // loop vertices from B⁺ to A⁻
};

bool normalisePocketFace(MoveableMesh& mesh, int faceIndex, PocketFace& out)
{
    PolygonData& face = (*mesh.polygons)[size_t(faceIndex)];
    if (face.loops.size() != 1 || face.loops.front().size() < 4)
        return false;
    auto& loop = face.loops.front();
    const size_t n = loop.size();
    const auto& positions = *mesh.positions;
    size_t k = lowestVertexIndex(mesh, face);
    if (positions[size_t(loop[k])].z < positions[size_t(loop[(k + 1) % n])].z) {
        std::reverse(loop.begin(), loop.end());
        k = lowestVertexIndex(mesh, face);
    }
    out.k = k;
    out.top.clear();
    for (size_t i = 2; i < n; ++i)
        out.top.push_back(loop[(k + i) % n]);
    for (size_t i = 0; i + 1 < out.top.size(); ++i)
        if (positions[size_t(out.top[i + 1])].z <= positions[size_t(out.top[i])].z)
            return false;
    return true;
}

// Seat pockets in an end face (types 1, 2, 3): the face keeps the pocket end walls, whose top
// follows the face's top outline (the top groove where the section has one). The pocket's inner
// wall stands at z = zw (type 1, +Z side), at z = -zw (type 2) or at both (type 3); its top
// point lies on the top outline, and the outline's corners beyond the inner wall are copied for
// the gap's top to follow.
void reshapePocketFace(MoveableMesh& mesh, int faceIndex, const PocketFace& shape, float s, float H, float W,
                       float zw, int type, GapFace& out)
{
    auto& positions = *mesh.positions;
    const auto& loop = (*mesh.polygons)[size_t(faceIndex)].loops.front();
    const size_t n = loop.size();
    out.A = loop[shape.k];
    out.B = loop[(shape.k + 1) % n];
    const int bTop = shape.top.front(), aTop = shape.top.back();
    std::vector<Vector3> chain;
    for (int v : shape.top)
        chain.push_back(positions[size_t(v)]);
    const std::vector<int> corners(shape.top.begin() + 1, shape.top.end() - 1);
    const float x = positions[size_t(out.A)].x;
    constexpr float same = 1e-6f;
    auto add = [&](const Vector3& p) {
        positions.push_back(p);
        return int(positions.size()) - 1;
    };
    auto zOf = [&](int v) { return positions[size_t(v)].z; };
    const Vector3 A = positions[size_t(out.A)], B = positions[size_t(out.B)];
    out.A2 = add(type == 2 ? A + Vector3(0, H, 0) : A + Vector3(0, s, 0));
    out.B2 = add(type == 1 ? B + Vector3(0, H, 0) : B + Vector3(0, s, 0));
    std::vector<int> made{out.A2, out.B2};
    VORN::FastArray<int> faceLoop, further;
    auto push = [](VORN::FastArray<int>& l, std::initializer_list<int> vs) {
        for (int v : vs)
            l.push_back(v);
    };
    std::vector<int> grooveFrom;  // the corners the gap's top follows, in the order of `groove`
    if (type == 1) {
        out.E = add(Vector3(x, topHeightAt(chain, zw), zw));
        out.F = add(Vector3(x, s, zw));
        out.S = add(Vector3(x, s, -W / 2));
        push(faceLoop, {out.A2, out.F, out.E});
        for (int c : corners)
            if (zOf(c) > zw + same)
                faceLoop.push_back(c);
        faceLoop.push_back(aTop);
        for (auto it = corners.rbegin(); it != corners.rend(); ++it)
            if (zOf(*it) < zw - same)
                grooveFrom.push_back(*it);
        made.insert(made.end(), {out.E, out.S});
    } else if (type == 2) {
        out.E = add(Vector3(x, topHeightAt(chain, -zw), -zw));
        out.F = add(Vector3(x, s, -zw));
        out.S = add(Vector3(x, s, W / 2));
        push(faceLoop, {out.F, out.B2, bTop});
        for (int c : corners)
            if (zOf(c) < -zw - same)
                faceLoop.push_back(c);
        faceLoop.push_back(out.E);
        for (int c : corners)
            if (zOf(c) > -zw + same)
                grooveFrom.push_back(c);
        made.insert(made.end(), {out.E, out.S});
    } else {
        out.Fp = add(Vector3(x, s, zw));
        out.Fm = add(Vector3(x, s, -zw));
        out.Ep = add(Vector3(x, topHeightAt(chain, zw), zw));
        out.Em = add(Vector3(x, topHeightAt(chain, -zw), -zw));
        push(faceLoop, {out.A2, out.Fp, out.Ep});
        for (int c : corners)
            if (zOf(c) > zw + same)
                faceLoop.push_back(c);
        faceLoop.push_back(aTop);
        push(further, {out.Fm, out.B2, bTop});
        for (int c : corners)
            if (zOf(c) < -zw - same)
                further.push_back(c);
        further.push_back(out.Em);
        for (auto it = corners.rbegin(); it != corners.rend(); ++it)
            if (zOf(*it) < zw - same && zOf(*it) > -zw + same)
                grooveFrom.push_back(*it);
        made.insert(made.end(), {out.Ep, out.Em});
    }
    for (int c : grooveFrom)
        out.groove.push_back(add(positions[size_t(c)]));
    (*mesh.polygons)[size_t(faceIndex)].loops.assign(1, faceLoop);
    if (!further.empty()) {
        PolygonData polygon;
        polygon.loops.push_back(further);
        mesh.polygons->push_back(polygon);
    }
    for (int v : made)
        splitBeamMeshEdgesAt(mesh, v, faceIndex);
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
    const float zw = width / 2 - s.EditBoxLapLength;
    for (const Gap& g : gaps) {
        bool through = !s.NotThrough || g.type == 4;
        const float step = s.NotThrough ? height - s.EditBoxLapHeight : g.step;
        // A pocket reaching over the far side (or two pockets meeting) takes the whole width.
        if (!through && (g.type == 3 ? zw <= 1e-5f : zw <= -width / 2 + 1e-5f))
            through = true;
        if (!through) {
            // Both faces must show the same outline; otherwise (and for a pocket of no width)
            // they are left whole.
            PocketFace first, second;
            if (!(zw < width / 2 - 1e-5f) || !normalisePocketFace(*bodyMesh, g.face1, first) ||
                !normalisePocketFace(*bodyMesh, g.face2, second) || first.top.size() != second.top.size())
                continue;
            GapFace a, b;
            reshapePocketFace(*bodyMesh, g.face1, first, step, height, width, zw, g.type, a);
            reshapePocketFace(*bodyMesh, g.face2, second, step, height, width, zw, g.type, b);
            if (a.groove.size() != b.groove.size())
                continue;  // not reached with equal outlines
            auto join = [&](int x1, int y1, int x2, int y2) { appendQuad(*bodyMesh, x1, y1, y2, x2); };
            auto pair = [&](int GapFace::* x, int GapFace::* y) { join(a.*x, a.*y, b.*x, b.*y); };
            // The gap's top from `from` over the copied corners to `to`.
            auto topAcross = [&](int GapFace::* from, int GapFace::* to) {
                int x1 = a.*from, x2 = b.*from;
                for (size_t i = 0; i < a.groove.size(); ++i) {
                    join(x1, a.groove[i], x2, b.groove[i]);
                    x1 = a.groove[i];
                    x2 = b.groove[i];
                }
                join(x1, a.*to, x2, b.*to);
            };
            const bool fitted = !a.groove.empty();
            pair(&GapFace::A, &GapFace::B);  // bottom under the gap
            if (g.type == 1) {
                pair(&GapFace::A2, &GapFace::F);
                pair(&GapFace::E, &GapFace::F);
                if (!fitted)
                    pair(&GapFace::E, &GapFace::B2);
                pair(&GapFace::S, &GapFace::B2);
                pair(&GapFace::S, &GapFace::B);
                pair(&GapFace::A2, &GapFace::A);
                if (fitted)
                    topAcross(&GapFace::E, &GapFace::B2);
            } else if (g.type == 2) {
                if (!fitted)
                    pair(&GapFace::A2, &GapFace::E);
                pair(&GapFace::E, &GapFace::F);
                pair(&GapFace::B2, &GapFace::F);
                pair(&GapFace::A, &GapFace::S);
                pair(&GapFace::A2, &GapFace::S);
                pair(&GapFace::B2, &GapFace::B);
                if (fitted) {
                    // from the +Z top corner down to the pocket's inner top point
                    std::reverse(a.groove.begin(), a.groove.end());
                    std::reverse(b.groove.begin(), b.groove.end());
                    topAcross(&GapFace::A2, &GapFace::E);
                }
            } else {
                pair(&GapFace::A2, &GapFace::A);
                pair(&GapFace::A2, &GapFace::Fp);
                pair(&GapFace::Ep, &GapFace::Fp);
                topAcross(&GapFace::Ep, &GapFace::Em);
                pair(&GapFace::Fm, &GapFace::Em);
                pair(&GapFace::Fm, &GapFace::B2);
                pair(&GapFace::B, &GapFace::B2);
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
