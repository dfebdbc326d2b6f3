// Dapped ends added to the beam body: the top part of each end face reaches further out.
#include <algorithm>
#include <cmath>

#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "geometry/MoveableMesh.h"
#include "geometry/PolygonData.h"

namespace zel {

using VORN::Vector3;

namespace {

int addPolygon(MoveableMesh& mesh, std::initializer_list<int> indices)
{
    PolygonData polygon;
    VORN::FastArray<int> loop;
    for (int i : indices)
        loop.push_back(i);
    polygon.loops.push_back(loop);
    mesh.polygons->push_back(polygon);
    return int(mesh.polygons->size()) - 1;
}

// Puts the position into every polygon edge it lies on (inside the edge), so that faces meeting
// there share the vertex.
void splitEdgesAt(MoveableMesh& mesh, int index, int skipPolygon)
{
    const auto& positions = *mesh.positions;
    const Vector3 p = positions[size_t(index)];
    for (size_t k = 0; k < mesh.polygons->size(); ++k) {
        if (int(k) == skipPolygon)
            continue;
        for (auto& loop : (*mesh.polygons)[k].loops)
            for (size_t i = 0; i < loop.size(); ++i) {
                const Vector3 a = positions[size_t(loop[i])], b = positions[size_t(loop[(i + 1) % loop.size()])];
                const Vector3 ab = b - a;
                const float len = ab.length();
                if (len < 1e-6f || loop[i] == index || loop[(i + 1) % loop.size()] == index)
                    continue;
                const float t = (p - a).dotProduct(ab) / (len * len);
                if (t <= 1e-4f || t >= 1 - 1e-4f || (a + ab * t - p).length() > 1e-5f)
                    continue;
                loop.insert(loop.begin() + long(i) + 1, index);
                ++i;
            }
    }
}

}  // namespace

void Beam2::buildSpecialEnds()
{
    if (!bodyMesh || !setting->UseSpecialEnd)
        return;
    const beamSetting2& s = *setting;
    const float H = height, e = H - s.EditBoxEndHeight;
    for (int end = 0; end < 2; ++end) {
        const float xf = end == 0 ? -length / 2 - s.mExtension_Into_Support_Length
                                  : length / 2 + s.mExtension_Into_Support_Length_right;
        const float out = end == 0 ? -s.EditBoxEndLength : s.EditBoxEndLength;
        const std::vector<int> faces = bodyMesh->findPolygonsOnPlane(Vector3(xf, H / 2, 0), Vector3::UNIT_X, 0.0f);
        if (faces.empty())
            continue;
        auto& positions = *bodyMesh->positions;
        // The face loop with its bottom edge A-B (the lowest vertex and the lower of its two
        // neighbours), A on the -z side.
        VORN::FastArray<int> loop = (*bodyMesh->polygons)[size_t(faces.front())].loops.front();
        const size_t n = loop.size();
        if (n < 3)
            continue;
        auto y = [&](size_t i) { return positions[size_t(loop[i % n])].y; };
        size_t a = 0;
        for (size_t i = 1; i < n; ++i)
            if (y(i) < y(a))
                a = i;
        size_t b = y((a + 1) % n) <= y((a + n - 1) % n) ? (a + 1) % n : (a + n - 1) % n;
        if (b == (a + n - 1) % n)
            std::swap(a, b);  // A is followed by B in the loop
        if (positions[size_t(loop[a])].z > positions[size_t(loop[b])].z) {
            std::reverse(loop.begin(), loop.end());
            a = n - 1 - a;
            b = n - 1 - b;
            std::swap(a, b);
        }
        const float c0 = positions[size_t(loop[a])].y;
        // Copies moved outwards (the nib's outer face), the bottom raised by e.
        const int copies = int(positions.size());
        for (size_t i = 0; i < n; ++i) {
            Vector3 p = positions[size_t(loop[i])];
            if (std::fabs(p.y - c0) <= 0.001f)
                p.y = c0 + e;
            p.x += out;
            positions.push_back(p);
        }
        const Vector3 A = positions[size_t(loop[a])], B = positions[size_t(loop[b])];
        const int I = int(positions.size());
        positions.push_back(Vector3(A.x, A.y + e, A.z));
        const int J = int(positions.size());
        positions.push_back(Vector3(B.x, B.y + e, B.z));
        std::vector<int> v(loop.begin(), loop.end());
        v[a] = I;
        v[b] = J;
        for (size_t j = 0; j < n; ++j) {
            const size_t k = (j + 1) % n;
            addPolygon(*bodyMesh, {copies + int(j), copies + int(k), v[k], v[j]});
        }
        const int firstNew = int(bodyMesh->polygons->size()) - int(n);
        (void)firstNew;
        splitEdgesAt(*bodyMesh, I, faces.front());
        splitEdgesAt(*bodyMesh, J, faces.front());
        // The face keeps its lower rectangle A, B, J, I.
        PolygonData& face = (*bodyMesh->polygons)[size_t(faces.front())];
        face.loops.assign(1, VORN::FastArray<int>());
        for (int idx : {loop[a], loop[b], J, I})
            face.loops.front().push_back(idx);
        PolygonData outer;
        VORN::FastArray<int> outerLoop;
        for (size_t i = 0; i < n; ++i)
            outerLoop.push_back(copies + int(i));
        outer.loops.push_back(outerLoop);
        bodyMesh->polygons->push_back(outer);
    }
}

}  // namespace zel
