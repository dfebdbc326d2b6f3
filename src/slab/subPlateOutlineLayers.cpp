// The outline a slab panel's solid is built from: the base outline cut back along the side lines
// of recognised beams that cross it (and notched at columns when panels stay out of them), and the
// outline layers of chamfered panels.
#include <algorithm>
#include <cmath>

#include "beam/Beam2.h"
#include "geometry/PlaneClassification.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel {

using VORN::Quaternion;
using VORN::Vector2;
using VORN::Vector3;

namespace {

Vector2 unit(const Vector2& v)
{
    const float l = std::sqrt(v.x * v.x + v.y * v.y);
    return l > 0 ? Vector2(v.x / l, v.y / l) : Vector2(0, 0);
}

// The plan points (beam frame: X along the beam from its origin, Z across it) of a beam's side
// line of that kind moved outwards by the distance, as point pairs: kind 0 the -Z side, 1 the +Z
// side; the haunch sides (3, 4) are empty while beams carry no haunch outline.
std::vector<Vector2> beamSideLinePoints(const Beam2& beam, int kind, float distance)
{
    if (beam.length <= 0 || (kind != 0 && kind != 1))
        return {};
    const float z = (kind == 0 ? -1.0f : 1.0f) * (beam.width / 2 + distance);
    return {Vector2(0, z), Vector2(beam.length, z)};
}

struct CutRecord {
    Vector2 p1, p2;
    bool live = true;
};

Vector2 xz(const SingleLine::Vertex& v) { return {v.x, v.z}; }

}  // namespace

std::shared_ptr<MultiLine> subPlate::trimOutlineAtBeams() const
{
    const auto plate = region();
    const SearchResult* record = plate ? plate->getSearchResult() : nullptr;
    if (!record || baseOutline.lines.empty() || baseOutline.lines[0].vertices.size() < 3)
        return outline;
    const float g = plate->effectivePlateSetting()->productionWidthIndent;
    const float h = 2 * g;
    Vector3 panelPosition, panelScale;
    Quaternion panelOrientation;
    worldTransform(panelPosition, panelOrientation, panelScale);
    const Quaternion toPanel = panelOrientation.Inverse();
    std::vector<Vector2> points;
    for (const auto& linked : record->linkedResults()) {
        if (!linked || linked->kind != 3)
            continue;
        for (const auto& model : linked->liveModels()) {
            if (!model || model->getTypeFlag() != Beam2::kTypeFlag)
                continue;
            const auto* beam = static_cast<const Beam2*>(model.get());
            std::vector<Vector2> own;
            for (int i = 0; i < 2; ++i)
                for (int kind : {i, i + 3})
                    for (const Vector2& p : beamSideLinePoints(*beam, kind, -h))
                        own.push_back(p);
            if (own.empty())
                continue;
            Vector3 position, scale;
            Quaternion orientation;
            beam->worldTransform(position, orientation, scale);
            for (const Vector2& p : own) {
                const Vector3 world = position + orientation * (Vector3(p.x, 0, p.y) * scale);
                const Vector3 local = toPanel * (world - panelPosition);
                points.emplace_back(local.x, local.z);
            }
        }
    }
    if (points.empty())
        return outline;
    const auto& base = baseOutline.lines[0].vertices;
    std::vector<CutRecord> cuts;
    for (size_t i = 0; i + 1 < points.size(); i += 2) {
        const Vector2 d = unit(points[i + 1] - points[i]);
        CutRecord r{points[i] - d * h, points[i + 1] + d * h, true};
        for (size_t k = 0; k < base.size(); ++k) {
            const auto& prev = base[(k + base.size() - 1) % base.size()];
            if (classifySegmentPair2D(xz(prev), xz(base[k]), r.p1, r.p2) == 1) {
                cuts.push_back(r);
                break;
            }
        }
    }
    if (cuts.empty())
        return outline;
    auto copy = std::make_shared<MultiLine>(baseOutline);
    auto& V = copy->lines[0].vertices;
    size_t j = 0;
    while (j < V.size()) {
        const size_t reached = j;
        size_t at = j;
        int made = 0;
        for (CutRecord& r : cuts) {
            const size_t n = V.size();
            if (!r.live || at >= n)
                continue;
            const Vector2 prev = xz(V[(at + n - 1) % n]), cur = xz(V[at]);
            const Vector2 ed = unit(cur - prev);
            const Vector2 e0 = prev - ed * g, e1 = cur + ed * g;
            if (classifySegmentPair2D(e0, e1, r.p1, r.p2) != 1)
                continue;
            const Vector2 d = unit(r.p2 - r.p1);
            const Vector2 normal(-d.y, d.x);
            struct Candidate {
                Vector2 entry, exit;
                size_t exitIndex;
                float area = 100000;
            };
            Candidate best;
            bool first = true;
            for (float sign : {1.0f, -1.0f}) {
                const Vector2 c1 = r.p1 + normal * (g * sign) - d * (20 * g);
                const Vector2 c2 = r.p2 + normal * (g * sign) + d * (20 * g);
                Candidate c{{}, {}, at};
                const auto entry = segmentIntersection2D(c1, c2, e0, e1);
                if (entry.kind == 1) {
                    c.entry = entry.point;
                    for (size_t k = at; k < n; ++k) {
                        const size_t endIndex = (k + 1) % n;
                        const Vector2 a = xz(V[k]), b = xz(V[endIndex]);
                        const Vector2 fd = unit(b - a);
                        const auto exit = segmentIntersection2D(c1, c2, a - fd * g, b + fd * g);
                        if (exit.kind == 1) {
                            c.exit = exit.point;
                            c.exitIndex = endIndex;
                            break;
                        }
                    }
                }
                if (c.exitIndex != at) {
                    const size_t ahead = (c.exitIndex < at ? c.exitIndex + n : c.exitIndex) - at;
                    const Vector2 ref = ahead > n / 2 ? e0 : e1;
                    const Vector2 u = c.entry - ref, w = c.exit - ref;
                    c.area = std::fabs(u.x * w.y - u.y * w.x) / 2;
                }
                if (first || c.area < best.area)
                    best = c;
                first = false;
            }
            if (best.exitIndex == at)
                continue;
            r.live = false;
            ++made;
            const size_t Vi = best.exitIndex < at ? best.exitIndex + n : best.exitIndex;
            const auto setXZ = [](SingleLine::Vertex& v, const Vector2& p) { v.x = p.x, v.z = p.y; };
            if (Vi - at <= n / 2) {
                if (Vi == at + 1) {
                    V.insert(V.begin() + long(at + 1), V[best.exitIndex]);
                    setXZ(V[at], best.entry);
                    setXZ(V[at + 1], best.exit);
                } else {
                    // Vertices at+1 .. Vi-2 go; the old vertex Vi-1 takes the exit point.
                    setXZ(V[at], best.entry);
                    setXZ(V[(Vi - 1) % n], best.exit);
                    std::vector<size_t> gone;
                    for (size_t k = at + 1; k + 2 <= Vi; ++k)
                        gone.push_back(k % n);
                    std::sort(gone.rbegin(), gone.rend());
                    for (size_t k : gone) {
                        V.erase(V.begin() + long(k));
                        if (k < at)
                            --at;
                    }
                }
            } else {
                const long drop = long(at) + long(n) - long(Vi) - 2;
                for (long k = 0; k < drop && V.size() > at + 1; ++k)
                    V.pop_back();
                const SingleLine::Vertex exitVertex = V[std::min(best.exitIndex, V.size() - 1)];
                V.insert(V.begin() + long(at), exitVertex);
                setXZ(V[at == 0 ? V.size() - 1 : at - 1], best.exit);
                setXZ(V[at], best.entry);
                ++at;
                if (at >= V.size())
                    break;
            }
        }
        j = reached + size_t(made) + 1;
    }
    copy->lines[0].flattenAndRemoveCollinear(1);
    return copy;
}

std::shared_ptr<MultiLine> subPlate::computeEditedOutline() const
{
    const auto s = effectivePlateSetting();
    if (!s->notIntoColumn)
        return trimOutlineAtBeams();
    const auto plate = region();
    if (!plate || !plate->getSearchResult())
        return outline;
    auto cut = std::make_shared<MultiLine>();
    cut->assign(*trimOutlineAtBeams());
    cutColumnFootprints(*cut);
    return cut;
}

namespace {

// Moves the sides of the loop that face a neighbouring panel along the region's X axis inwards
// by the distance; 1 when nothing was done (later-pour joints, chamfers not on the pieces).
int insetTowardsNeighbours(const subPlate& panel, SingleLine& line, float distance)
{
    const auto plate = panel.region();
    if (!plate)
        return 1;
    const auto rs = plate->effectivePlateSetting();
    if (rs->jointMode == 1 || !rs->chamferOnPiece)
        return 1;
    // Neighbour directions: rays from the centre of this panel's box along the region's +X and
    // -X meeting another panel's outline.
    std::vector<Vector3> directions;
    std::vector<VORN::FastArray<Vector3>> others;
    Vector2 centre(0, 0);
    for (subPlate* other : plate->childrenOfType<subPlate>()) {
        if (!other || other->isRemoved() || other->baseOutline.lines.empty())
            continue;
        VORN::FastArray<Vector3> pts;
        float minX = 1e30f, maxX = -1e30f, minZ = 1e30f, maxZ = -1e30f;
        for (const auto& v : other->baseOutline.lines[0].vertices) {
            const Vector3 p = other->getPosition() + other->getOrientation() * v.position();
            pts.push_back(p);
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
        }
        if (other == &panel)
            centre = Vector2((minX + maxX) / 2, (minZ + maxZ) / 2);
        else
            others.push_back(std::move(pts));
    }
    for (const Vector2& dir : {Vector2(1, 0), Vector2(-1, 0)})
        for (const auto& pts : others) {
            VORN::FastArray<float> hits;
            if (castRayAgainstPolygonXZ(centre, dir, pts, hits, 0)) {
                directions.emplace_back(dir.x, 0, dir.y);
                break;
            }
        }
    const Quaternion q = panel.getOrientation();
    float a = 1e30f, b = -1e30f;
    for (auto& v : line.vertices) {
        v.setPosition(q * v.position());
        a = std::min(a, v.x), b = std::max(b, v.x);
    }
    for (const Vector3& d : directions)
        for (auto& v : line.vertices) {
            if (std::fabs(d.x - 1) <= 0.01f && std::fabs(v.x - b) <= 0.01f)
                v.x -= distance;
            else if (std::fabs(d.x + 1) <= 0.01f && std::fabs(v.x - a) <= 0.01f)
                v.x += distance;
        }
    const Quaternion back = q.Inverse();
    for (auto& v : line.vertices)
        v.setPosition(back * v.position());
    return 0;
}

std::shared_ptr<MultiLine> chamferedCopy(const subPlate& panel, const MultiLine& E, float width)
{
    auto copy = std::make_shared<MultiLine>(E);
    if (copy->lines.empty())
        return copy;
    if (insetTowardsNeighbours(panel, copy->lines[0], width) == 1)
        copy->lines[0].offsetOutline(-width);
    return copy;
}

}  // namespace

void subPlate::updateOutlineLayers(bool markDirty)
{
    const std::shared_ptr<MultiLine> E = computeEditedOutline();
    if (E == outline)
        editedOutline.lines.clear();
    else
        editedOutline = *E;
    const auto s = effectivePlateSetting();
    const auto dirty = [&] {
        needsRefresh = 1;
        if (markDirty)
            markRenderDataDirty();
    };
    if (s->chamferTop || s->chamferBottom) {
        if (!sweepPath)
            sweepPath = std::make_shared<MultiLine>();
        profiles.clear();
        sweepPath->clear();
        const auto height = [&](float y) { sweepPath->addPoint(Vector3(0, y, 0)); };
        std::shared_ptr<MultiLine> B;
        if (!s->chamferBottom) {
            profiles[0] = E;
            height(0);
        } else {
            B = chamferedCopy(*this, *E, s->chamferWidthBottom);
            profiles[0] = B;
            height(0);
            profiles[1] = E;
            height(s->chamferLengthBottom);
        }
        if (s->chamferTop) {
            const std::shared_ptr<MultiLine> T =
                B && std::fabs(s->chamferWidthBottom - s->chamferWidthTop) <= 0.001f
                    ? B
                    : chamferedCopy(*this, *E, s->chamferWidthTop);
            profiles[int(profiles.size())] = E;
            height(thickness - s->chamferLengthTop);
            profiles[int(profiles.size())] = T;
            height(thickness);
        } else {
            profiles[int(profiles.size())] = E;
            if (!(s->chamferBottom && std::fabs(thickness - s->chamferLengthBottom) <= 0.0005f))
                height(thickness);
        }
        dirty();
    } else if (E != outline) {
        if (!sweepPath)
            sweepPath = std::make_shared<MultiLine>();
        profiles.clear();
        sweepPath->clear();
        profiles[0] = E;
        sweepPath->addPoint(Vector3(0, 0, 0));
        sweepPath->addPoint(Vector3(0, thickness, 0));
    } else if (!profiles.empty()) {
        profiles.clear();
        dirty();
    }
}

}  // namespace zel
