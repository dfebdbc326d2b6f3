// Dapped ends added to the beam body: the top part of each end face reaches further out.
#include <algorithm>
#include <cmath>

#include "beam/Beam2.h"
#include "beam/Beam2Edits.h"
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
        splitBeamMeshEdgesAt(*bodyMesh, I, faces.front());
        splitBeamMeshEdgesAt(*bodyMesh, J, faces.front());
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
