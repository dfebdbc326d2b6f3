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
    Vector2 beamCentre;  // a point of the beam body, to tell which side of the cut goes
    bool live = true;
};

float cross(const Vector2& a, const Vector2& b) { return a.x * b.y - a.y * b.x; }

float polygonArea(const SingleLine::VertexList& v)
{
    double a = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const auto& p = v[i];
        const auto& q = v[(i + 1) % v.size()];
        a += double(p.x) * q.z - double(q.x) * p.z;
    }
    return float(std::fabs(a) / 2);
}

Vector2 layerVertexXz(const SingleLine::Vertex& v) { return {v.x, v.z}; }

// A crossing found on an edge lengthened by the clearance, kept on the edge itself, so that the
// cut outline never leaves the panel.
Vector2 ontoSegment(const Vector2& p, const Vector2& a, const Vector2& b)
{
    const Vector2 d = b - a;
    const float l2 = d.dotProduct(d);
    if (l2 <= 0)
        return a;
    const float t = std::clamp((p - a).dotProduct(d) / l2, 0.0f, 1.0f);
    return a + d * t;
}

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
    // Side lines as point pairs, each with a point of its beam's body.
    std::vector<Vector2> points, centres;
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
            const auto toLocal = [&](const Vector2& p) {
                const Vector3 world = position + orientation * (Vector3(p.x, 0, p.y) * scale);
                const Vector3 local = toPanel * (world - panelPosition);
                return Vector2(local.x, local.z);
            };
            const Vector2 centre = toLocal(Vector2(beam->length / 2, 0));
            for (const Vector2& p : own) {
                points.push_back(toLocal(p));
                centres.push_back(centre);
            }
        }
    }
    if (points.empty())
        return outline;
    const auto& base = baseOutline.lines[0].vertices;
    std::vector<CutRecord> cuts;
    for (size_t i = 0; i + 1 < points.size(); i += 2) {
        const Vector2 d = unit(points[i + 1] - points[i]);
        CutRecord r{points[i] - d * h, points[i + 1] + d * h, centres[i], true};
        for (size_t k = 0; k < base.size(); ++k) {
            const auto& prev = base[(k + base.size() - 1) % base.size()];
            if (classifySegmentPair2D(layerVertexXz(prev), layerVertexXz(base[k]), r.p1, r.p2) == 1) {
                cuts.push_back(r);
                break;
            }
        }
    }
    if (cuts.empty())
        return outline;
    auto copy = std::make_shared<MultiLine>(baseOutline);
    auto& V = copy->lines[0].vertices;
    // A record cuts the loop where its line crosses an edge: along the candidate line (the
    // record's line moved by the clearance to either side) that takes away less, removing the part
    // on the beam's side. Of all possible cuts the one keeping the largest part goes first (a beam
    // over a corner has both side lines across the panel: the far one must not leave the corner);
    // each record cuts at most once and the search runs again on the new loop.
    struct Cut {
        SingleLine::VertexList kept;
        float removed = 0, keptArea = 0;
    };
    const auto cutAt = [&](const CutRecord& r, size_t j, Cut& result) {
        const size_t n = V.size();
        const size_t before = (j + n - 1) % n;
        const Vector2 prev = layerVertexXz(V[before]), cur = layerVertexXz(V[j]);
        const Vector2 ed = unit(cur - prev);
        const Vector2 e0 = prev - ed * g, e1 = cur + ed * g;
        if (classifySegmentPair2D(e0, e1, r.p1, r.p2) != 1)
            return false;
        const Vector2 d = unit(r.p2 - r.p1);
        const Vector2 normal(-d.y, d.x);
        bool found = false;
        for (float sign : {1.0f, -1.0f}) {
            const Vector2 c1 = r.p1 + normal * (g * sign) - d * (20 * g);
            const Vector2 c2 = r.p2 + normal * (g * sign) + d * (20 * g);
            const auto entry = segmentIntersection2D(c1, c2, e0, e1);
            if (entry.kind != 1)
                continue;
            // The exit: of the other edges the candidate crosses, the one nearest the entry along
            // the candidate whose chord from the entry runs inside the loop (on a non-convex loop
            // the next crossing in vertex order need not be that one).
            size_t exitEnd = n;
            Vector2 exitPoint;
            float nearest = 0;
            const Vector2 along = unit(c2 - c1);
            for (size_t k = 0; k + 1 < n; ++k) {
                const size_t a = (j + k) % n, b = (j + k + 1) % n;
                const Vector2 pa = layerVertexXz(V[a]), pb = layerVertexXz(V[b]);
                const Vector2 fd = unit(pb - pa);
                const auto exit = segmentIntersection2D(c1, c2, pa - fd * g, pb + fd * g);
                if (exit.kind != 1)
                    continue;
                const float distance = std::fabs((exit.point - entry.point).dotProduct(along));
                if (distance < 1e-6f)
                    continue;
                const Vector2 mid = (exit.point + entry.point) * 0.5f;
                if (pointInSingleLine2D(Vector3(mid.x, 0, mid.y), copy->lines[0]) != 1)
                    continue;
                if (exitEnd == n || distance < nearest) {
                    exitEnd = b;
                    exitPoint = ontoSegment(exit.point, pa, pb);
                    nearest = distance;
                }
            }
            if (exitEnd == n)
                continue;
            SingleLine::Vertex entryVertex = V[j], exitVertex = V[exitEnd];
            const Vector2 entryPoint = ontoSegment(entry.point, prev, cur);
            entryVertex.x = entryPoint.x, entryVertex.z = entryPoint.y;
            exitVertex.x = exitPoint.x, exitVertex.z = exitPoint.y;
            // F: entry, vertices j .. exitEnd-1, exit; B: exit, vertices exitEnd .. j-1, entry.
            SingleLine::VertexList F{entryVertex}, B{exitVertex};
            for (size_t k = j; k != exitEnd; k = (k + 1) % n)
                F.push_back(V[k]);
            F.push_back(exitVertex);
            for (size_t k = exitEnd; k != j; k = (k + 1) % n)
                B.push_back(V[k]);
            B.push_back(entryVertex);
            const Vector2 line = c2 - c1;
            const bool forwardOnBeamSide = (cross(line, cur - c1) > 0) == (cross(line, r.beamCentre - c1) > 0);
            const float areaF = polygonArea(F), areaB = polygonArea(B);
            const float removed = forwardOnBeamSide ? areaF : areaB;
            if (!found || removed < result.removed) {
                found = true;
                result.removed = removed;
                result.keptArea = forwardOnBeamSide ? areaB : areaF;
                result.kept = forwardOnBeamSide ? std::move(B) : std::move(F);
            }
        }
        return found;
    };
    while (true) {
        CutRecord* chosen = nullptr;
        Cut best;
        for (CutRecord& r : cuts) {
            if (!r.live || V.size() < 3)
                continue;
            for (size_t j = 0; j < V.size(); ++j) {
                Cut c;
                if (cutAt(r, j, c)) {
                    if (!chosen || c.keptArea > best.keptArea) {
                        chosen = &r;
                        best = std::move(c);
                    }
                    break;  // the first edge the record's line crosses
                }
            }
        }
        if (!chosen)
            break;
        chosen->live = false;
        V = std::move(best.kept);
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
        if (!other || other->isRemoved())
            continue;
        // A sibling may be regenerating on a worker, which brings its outline up to date under
        // its lock: its outer loop is copied under that lock, its placement read as published.
        SingleLine::VertexList loop;
        {
            std::lock_guard<VORN::LightweightMutex> guard(other->lock);
            if (other->baseOutline.lines.empty())
                continue;
            loop = other->baseOutline.lines[0].vertices;
        }
        const PanelPlacement placed = other->placement();
        VORN::FastArray<Vector3> pts;
        float minX = 1e30f, maxX = -1e30f, minZ = 1e30f, maxZ = -1e30f;
        for (const auto& v : loop) {
            const Vector3 p = placed.position + placed.orientation * v.position();
            pts.push_back(p);
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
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
    {
        // Region tasks read the outline in force under the panel's lock.
        std::lock_guard<VORN::LightweightMutex> guard(lock);
        if (E == outline)
            editedOutline.lines.clear();
        else
            editedOutline = *E;
    }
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
