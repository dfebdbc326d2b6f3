// Shear keys: trapezoidal recesses cut into every span end face of the body (one key, or two
// split by a gap), and the inclined end faces at lap gaps.
#include <cmath>

#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "geometry/MoveableMesh.h"
#include "geometry/PolygonData.h"

namespace zel {

using VORN::Vector3;

namespace {

// One end face to cut: the mesh and polygon index to edit, and the rotation about (xf, h) that
// tilts a key to match an inclined face. Sine 0 and cosine 1 mean no tilt. The mesh is borrowed
// and must be set before emitKey, which dereferences it unchecked.
struct KeyFace {
    MoveableMesh* mesh = nullptr;
    int polygon = -1;
    float sine = 0, cosine = 1;
    float xf = 0, h = 0;
    bool incline = false;
};

// Corners 0 to 3 of p are the mouth (two top, then two bottom) and 4 to 7 the back in the same
// order, so corner i + 4 lies behind corner i. The walls below depend on that pairing.
void emitKey(const KeyFace& f, std::array<Vector3, 8> p)
{
    if (f.incline) {
        // The rotation below shortens heights by the cosine, so they are stretched first. With a
        // cosine of 0.5, k is 1: a mouth top at 0.4 goes to 0.8 and, for h = 0, rotates back to
        // 0.4. Back corners shift by as much as their mouth corners, which keeps the inset.
        const float k = 1.0f / std::fabs(f.cosine) - 1.0f;
        const float top = p[0].y, bottom = p[2].y;
        for (int i : {0, 1, 4, 5})
            p[size_t(i)].y += k * top;
        for (int i : {2, 3, 6, 7})
            p[size_t(i)].y += k * bottom;
        for (Vector3& q : p) {
            const float x = q.x - f.xf, y = q.y - f.h;
            q.x = x * f.cosine - y * f.sine + f.xf;
            q.y = x * f.sine + y * f.cosine + f.h;
        }
    }
    auto& positions = *f.mesh->positions;
    const int b = int(positions.size());
    for (const Vector3& q : p)
        positions.push_back(q);
    // The mouth becomes a further loop of the face, a hole in it. The reference is last used
    // before the walls are pushed to the same list, as growth may move the elements.
    PolygonData& face = (*f.mesh->polygons)[size_t(f.polygon)];
    VORN::FastArray<int> hole;
    for (int i = 0; i < 4; ++i)
        hole.push_back(b + i);
    face.loops.push_back(hole);
    for (int j = 0; j < 4; ++j) {
        // The previous corner, wrapping round: j = 0 pairs with 3 and gives the quad b + 3, b + 7,
        // b + 4, b.
        const int i = j == 0 ? 3 : j - 1;
        PolygonData wall;
        VORN::FastArray<int> loop;
        for (int v : {b + i, b + i + 4, b + j + 4, b + j})
            loop.push_back(v);
        wall.loops.push_back(loop);
        f.mesh->polygons->push_back(wall);
    }
    PolygonData back;
    VORN::FastArray<int> loop;
    for (int v : {b + 4, b + 5, b + 6, b + 7})
        loop.push_back(v);
    back.loops.push_back(loop);
    f.mesh->polygons->push_back(back);
}

}  // namespace

void Beam2::cutShearKeys()
{
    if (!bodyMesh || !findDrawingSetting())
        return;
    const beamSetting2& s = *setting;
    const float H = height;
    const float w2 = resolveWidth() / 2;
    const float c = resolveOffset_y() - getPosition().y - H;
    // Only the part of mOnsite_Height_Middle above c lowers the key. With H = 0.6, a middle height
    // of 0.15, c = 0.05 and a top margin of 0.1, top is 0.6 - 0.1 - 0.1 = 0.4.
    const float top = H - std::max(0.0f, s.mOnsite_Height_Middle - c) - s.mKeyHole_Margin_Top;
    const float bottom = s.mKeyHole_Margin_Bottom;
    const float depth = s.mKeyHole_Depth;
    const float inset = std::tan(s.mKeyHole_EdgeAngle) * depth;
    const float margins[3] = {
        s.mKeyHole_Margin_Left + (s.mCreateChamfering_Left ? std::max(0.0f, s.mExtension_Into_Support_Length) : 0.0f),
        s.mKeyHole_Margin_Left,
        s.mKeyHole_Margin_Left +
            (s.mCreateChamfering_Right ? std::max(0.0f, s.mExtension_Into_Support_Length_right) : 0.0f)};
    auto templateOf = [&](float m, bool& isVoid) {
        // The back is smaller than the mouth by inset on each side. A key whose back would be less
        // than 0.001 high or wide is void and its end is skipped.
        isVoid = bottom + inset + 0.001f > top - inset || w2 - m - inset < m - w2 + inset + 0.001f;
        return std::array<Vector3, 8>{Vector3(0, top, m - w2),
                                      Vector3(0, top, w2 - m),
                                      Vector3(0, bottom, w2 - m),
                                      Vector3(0, bottom, m - w2),
                                      Vector3(depth, top - inset, m - w2 + inset),
                                      Vector3(depth, top - inset, w2 - m - inset),
                                      Vector3(depth, bottom + inset, w2 - m - inset),
                                      Vector3(depth, bottom + inset, m - w2 + inset)};
    };
    for (size_t k = 0; k < spans.size(); ++k)
        for (int side = 0; side < 2; ++side) {
            const bool atStart = side == 0;
            const float xf = atStart ? spans[k].startX : spans[k].endX;
            const float h = atStart ? spans[k].startStep : spans[k].endStep;
            const std::vector<int> faces = bodyMesh->findPolygonsOnPlane(Vector3(xf, 0, 0), Vector3::UNIT_X, 0.0f);
            if (faces.empty())
                continue;
            const bool outer = (atStart && k == 0) || (!atStart && k + 1 == spans.size());
            const int variant = (atStart && k == 0) ? 0 : (!atStart && k + 1 == spans.size()) ? 2 : 1;
            bool isVoid = false;
            std::array<Vector3, 8> key = templateOf(margins[variant], isVoid);
            if (isVoid)
                continue;
            // The template is cut toward +x, so it is mirrored at a span's end to keep the recess
            // inside the span.
            for (Vector3& q : key)
                q.x = (atStart ? q.x : -q.x) + xf;
            KeyFace f;
            f.mesh = bodyMesh.get();
            f.xf = xf;
            f.h = h;
            f.incline = s.mCreateAngleEdgeAtBreak && !outer;
            if (f.incline) {
                f.cosine = std::cos(s.mBreak_EdgeAngle);
                // Opposite signs make both faces at a gap lean back into their own spans above h
                // for a positive angle.
                f.sine = std::sin(s.mBreak_EdgeAngle) * (atStart ? -1.0f : 1.0f);
            }
            const bool noKey = !outer && s.NotThrough;
            std::vector<int> targets;
            if (faces.size() > 1 && noKey)
                targets = faces;
            else if (!(outer && s.UseSpecialEnd))
                targets = {faces.front()};
            for (int polygon : targets) {
                f.polygon = polygon;
                // The face is sheared before its key is added: the key's corners are tilted in
                // emitKey, and shearing afterwards would move them a second time. Heights stay as
                // they are; at 45 degrees a point 0.2 above h moves 0.2 along x.
                if (f.incline)
                    for (auto& loop : (*bodyMesh->polygons)[size_t(polygon)].loops)
                        for (int v : loop) {
                            Vector3& q = (*bodyMesh->positions)[size_t(v)];
                            q.x = (q.x - xf) * f.cosine - (q.y - h) * f.sine / std::fabs(f.cosine) + xf;
                        }
                if (noKey)
                    continue;
                std::array<Vector3, 8> p = key;
                // A step lifts only the bottom corners; the top keeps its level.
                if (h != 0)
                    for (int i : {2, 3, 6, 7})
                        p[size_t(i)].y += h;
                // A bridge reaching the key's top leaves no room: an inverted key is no key.
                if (p[6].y + 0.001f > p[5].y)
                    continue;
                const float u = p[0].y - p[2].y;
                float q = s.mKeyHole_Space;
                if (s.mKeyType == 1 || (s.mKeyType == 0 && 10 * depth + 0.0005f >= u))
                    q = 0;
                if (q != 0 && q < p[4].y - p[6].y) {
                    // Each half is (u + q) / 2 shorter than the whole. For u = 0.5 and q = 0.1, v
                    // is 0.3, which leaves two mouths 0.2 high with 0.1 between them.
                    const float v = (u + q) / 2;
                    std::array<Vector3, 8> upper = p, lower = p;
                    for (int i : {2, 3, 6, 7})
                        upper[size_t(i)].y += v;
                    for (int i : {0, 1, 4, 5})
                        lower[size_t(i)].y -= v;
                    emitKey(f, upper);
                    emitKey(f, lower);
                } else {
                    emitKey(f, p);
                }
            }
        }
}

}  // namespace zel
