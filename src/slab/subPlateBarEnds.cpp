// Bar ends at the panel edges: what lies beyond an edge (a neighbouring panel of the region, the
// region's own boundary or support) and how the end is finished (joint anchorage, support
// length, stop short).
#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <array>
#include <mutex>
#include <optional>

#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "foundation/SpinFirstLock.h"
#include "geometry/OutlineCleanup.h"
#include "geometry/PlaneClassification.h"
#include "geometry/RaySides.h"
#include "recognition/SearchResult.h"
#include "render/SceneNodePool.h"
#include "slab/LoopBoxBesideRay.h"
#include "slab/OutlineMemo.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"

namespace zel {

using VORN::Vector2;
using VORN::Vector3;

namespace {

// Anchorage lengths in bar diameters: rows by steel grade (HPB300, HRB335, HRB400, HRB500),
// columns by concrete grade C20 .. C60.
constexpr int kBasic[4][9] = {
    {39, 34, 30, 28, 25, 24, 23, 22, 21},
    {38, 33, 29, 27, 25, 23, 22, 21, 21},
    {0, 40, 35, 32, 29, 28, 27, 26, 25},
    {0, 48, 43, 39, 36, 34, 32, 31, 30},
};
// Seismic lengths: rows by steel grade and seismic class index (classes 1-2, 3, 4).
constexpr int kSeismic[4][3][9] = {
    {{45, 39, 35, 32, 29, 28, 26, 25, 24}, {41, 36, 32, 29, 26, 25, 24, 23, 22}, {39, 34, 30, 28, 25, 24, 23, 22, 21}},
    {{44, 38, 33, 31, 29, 26, 25, 24, 24}, {40, 35, 31, 28, 26, 24, 23, 22, 22}, {38, 33, 29, 27, 25, 23, 22, 21, 21}},
    {{0, 46, 40, 37, 33, 32, 31, 30, 29}, {0, 42, 37, 34, 30, 29, 28, 27, 26}, {0, 40, 35, 32, 29, 28, 27, 26, 25}},
    {{0, 55, 49, 45, 41, 39, 37, 36, 35}, {0, 50, 45, 41, 38, 36, 34, 33, 32}, {0, 48, 43, 39, 36, 34, 32, 31, 30}},
};
// lab = 0.14 fy / ft d with C20's ft = 1.10 N/mm2: HRB400 (fy 360) 46 d, HRB500 (fy 435) 55 d;
// the seismic lengths are these times 1.15, 1.05 and 1.00.
constexpr int kBelowMinimumGrade[2][4] = {{53, 48, 46, 46}, {64, 58, 55, 55}};

std::atomic<bool> belowMinimumNoted{false};

// Ray (o, d) against segment a-b in the plan: the ray parameter, or -1. Inlined into the loops
// over a loop's edges, which run for every bar end.
[[gnu::always_inline]] inline float raySegment(const Vector2& o, const Vector2& d, const Vector2& a, const Vector2& b)
{
    const Vector2 e = b - a;
    const float den = d.x * e.y - d.y * e.x;
    if (std::fabs(den) < 1e-12f)
        return -1.0f;
    const Vector2 w = a - o;
    const float t = (w.x * e.y - w.y * e.x) / den;
    const float s = (w.x * d.y - w.y * d.x) / den;
    if (t < -1e-5f || s < -1e-5f || s > 1.0f + 1e-5f)
        return -1.0f;
    return std::max(0.0f, t);
}

// Every hit of the ray with a closed point list, ascending.
std::vector<float> castAgainst(const std::vector<Vector2>& polygon, const Vector2& o, const Vector2& d)
{
    std::vector<float> hits;
    const size_t n = polygon.size();
    for (size_t i = 0, previous = n - 1; i < n; previous = i++) {
        const float t = raySegment(o, d, polygon[previous], polygon[i]);
        if (t >= 0)
            hits.push_back(t);
    }
    std::sort(hits.begin(), hits.end());
    return hits;
}

// The nearest hit of the ray with a closed point list (the first of castAgainst), or -1.
float nearestCast(const std::vector<Vector2>& polygon, const Vector2& o, const Vector2& d)
{
    float best = -1.0f;
    const size_t n = polygon.size();
    for (size_t i = 0, previous = n - 1; i < n; previous = i++) {
        const float t = raySegment(o, d, polygon[previous], polygon[i]);
        if (t >= 0 && (best < 0 || t < best))
            best = t;
    }
    return best;
}

// nearestCast, with the first hit in edge order, the closing edge first (-1 without one).
float nearestAndFirstCast(const std::vector<Vector2>& polygon, const Vector2& o, const Vector2& d, float& first)
{
    float best = -1.0f;
    first = -1.0f;
    const size_t n = polygon.size();
    for (size_t i = 0, previous = n - 1; i < n; previous = i++) {
        const float t = raySegment(o, d, polygon[previous], polygon[i]);
        if (t >= 0) {
            if (first < 0)
                first = t;
            if (best < 0 || t < best)
                best = t;
        }
    }
    return best;
}

Vector2 plan(const Vector3& v) { return Vector2(v.x, v.z); }

// Nearest hit of the ray with a closed outline (x, z), or -1.
float nearestHit(const VORN::FastArray<Vector3>& polygon, const Vector2& o, const Vector2& d, size_t* count = nullptr)
{
    // The hit list lives on with the thread so that its storage is reused from ray to ray.
    thread_local VORN::FastArray<float> hits;
    hits.clear();
    castRayAgainstPolygonXZSkippingBeside(o, d, polygon, hits);
    if (count)
        *count = hits.size();
    float best = -1.0f;
    for (float t : hits)
        if (best < 0 || t < best)
            best = t;
    return best;
}

// A panel's bar outline moved into its region's frame, with what it was moved for and its box.
struct PlacedLoop {
    const void* panel = nullptr;
    std::shared_ptr<const MultiLine> outline;
    // The panel's publication stamp the outline and placement were read under, when both were
    // published ones (see subPlate::PublishedShape).
    uint64_t stamp = 0;
    bool stamped = false;
    Vector3 position, scale;
    VORN::Quaternion orientation;
    std::vector<Vector2> loop;
    LoopBoxBesideRay box;

    void takeBox() { box.take(loop); }
};

// Whether every point of the outline (x, z) lies farther than the ray tolerance on one side of
// the ray's line, worked out as castRayAgainstPolygonXZ works out the ends of each edge: the ray
// then hits none of its edges.
bool besideRayXZ(const VORN::FastArray<Vector3>& polygon, const Vector2& o, const Vector2& d)
{
    bool left = true, right = true;
    for (const Vector3& p : polygon) {
        const Vector2 v = Vector2(p.x, p.z) - o;
        const float c = v.x * d.y - v.y * d.x;
        left = left && c > kRayTolerance;
        right = right && c < -kRayTolerance;
        if (!left && !right)
            return false;
    }
    return true;
}

template <typename T>
bool sameBytes(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// What the edge queries of one panel gathered inside an EdgeQueryScope on this thread.
struct GatheredRegion {
    const subPlate* panel = nullptr;
    // The region and its settings.
    bool regionReady = false;
    std::shared_ptr<Plate> plate;
    std::shared_ptr<plateSetting> setting;
    // The region's recognised record, held for the scope: every end query reads it.
    bool recordReady = false;
    std::shared_ptr<SearchResult> record;
    // The region's panel loops: the own loop here, the others in the thread's list of them, both
    // valid while no other gathering on the thread has filled the lists again since.
    bool loopsReady = false;
    const Plate* loopsPlate = nullptr;
    uint64_t loopsGeneration = 0;
    const std::vector<Vector2>* ownLoop = nullptr;
    // The columns linked around the region's record, and the beams and walls that may hide them.
    bool columnsReady = false;
    const SearchResult* columnsRecord = nullptr;
    std::vector<std::shared_ptr<SearchResult>> blockers, candidates;
    // The panel's and the region's placements, and the two together: the thread's placement
    // memo holds them, which only the gathering of the scope's panel fills again.
    bool matricesReady = false;
    const VORN::Matrix4* panelMatrix = nullptr;
    const VORN::Matrix4* regionMatrix = nullptr;
    const VORN::Matrix4* toWorld = nullptr;
    // The panel's bar outline (outlineWithoutColumns), taken at the first ask: every bar of a
    // pass reads it.
    bool outlineReady = false;
    std::shared_ptr<const MultiLine> outline;
};

thread_local GatheredRegion gathered;
// Whether scopes on this thread keep the panel's bar outline (off: every ask reads it afresh).
thread_local bool scopesKeepOutline = true;
thread_local GatheredRegion* activeGathering = nullptr;
// Counts the fillings of the thread's loop lists.
thread_local uint64_t loopGeneration = 0;

GatheredRegion* gatheringFor(const subPlate& panel)
{
    return activeGathering && activeGathering->panel == &panel ? activeGathering : nullptr;
}

// The placements the matrices of this thread's last gathering were made for, with the matrices:
// the bars of a panel are mostly fitted one after another, each in a scope of its own.
struct PlacementMemo {
    bool valid = false;
    // The panel whose placement was published under `panelStamp` (0: not a published one).
    const subPlate* panel = nullptr;
    uint64_t panelStamp = 0;
    Vector3 panelPosition, panelScale, regionPosition, regionScale;
    VORN::Quaternion panelOrientation, regionOrientation;
    VORN::Matrix4 panelMatrix, regionMatrix, toWorld;
};
thread_local PlacementMemo placementMemo;

void gatherMatrices(const subPlate& panel, const Plate& plate, GatheredRegion& g)
{
    if (g.matricesReady)
        return;
    // The matrices are those getLocalMatrix makes of the placements, made again only for other
    // placements (compared bit for bit).
    // The panel's placement is not read again while it keeps the stamp it was read under.
    PlacementMemo& m = placementMemo;
    PanelPlacement placedPanel;
    uint64_t stamp = 0;
    if (m.valid && m.panel == &panel && m.panelStamp != 0 && m.panelStamp == panel.publishedStamp()) {
        placedPanel = {m.panelPosition, m.panelScale, m.panelOrientation};
        stamp = m.panelStamp;
    } else {
        placedPanel = panel.stampedPlacement(stamp);
    }
    const Vector3 panelPosition = placedPanel.position, panelScale = placedPanel.scale;
    const VORN::Quaternion panelOrientation = placedPanel.orientation;
    const Vector3 regionPosition = plate.getPosition(), regionScale = plate.getScale();
    const VORN::Quaternion regionOrientation = plate.getOrientation();
    if (!m.valid || !sameBytes(m.panelPosition, panelPosition) || !sameBytes(m.panelScale, panelScale) ||
        !sameBytes(m.panelOrientation, panelOrientation) || !sameBytes(m.regionPosition, regionPosition) ||
        !sameBytes(m.regionScale, regionScale) || !sameBytes(m.regionOrientation, regionOrientation)) {
        m.panelMatrix.makeTransform(panelPosition, panelScale, panelOrientation);
        m.regionMatrix.makeTransform(regionPosition, regionScale, regionOrientation);
        m.toWorld = m.regionMatrix * m.panelMatrix;
        m.panelPosition = panelPosition, m.panelScale = panelScale, m.panelOrientation = panelOrientation;
        m.regionPosition = regionPosition, m.regionScale = regionScale, m.regionOrientation = regionOrientation;
        m.valid = true;
    }
    m.panel = &panel;
    m.panelStamp = stamp;
    g.panelMatrix = &m.panelMatrix;
    g.regionMatrix = &m.regionMatrix;
    g.toWorld = &m.toWorld;
    g.matricesReady = true;
}

// The region's record: inside a scope the gathered one (taken at the first ask), else the
// region's present one.
const SearchResult* regionRecord(const Plate& plate, GatheredRegion* g)
{
    if (!g || !g->regionReady || g->plate.get() != &plate)
        return plate.getSearchResult();
    if (!g->recordReady) {
        g->record = plate.searchResult.lock();
        g->recordReady = true;
    }
    return g->record.get();
}

void gatherRegion(const subPlate& panel, GatheredRegion& g)
{
    if (g.regionReady)
        return;
    g.plate = panel.region();
    if (g.plate) {
        // The panel's effective settings, with the region just taken standing for the one
        // effectivePlateSetting would take again.
        auto own = std::atomic_load(&panel.ownSetting);
        g.setting = own ? std::move(own) : g.plate->effectivePlateSetting();
    }
    g.regionReady = true;
}

// Whether a link leads to the result the owner holds: the same control block, told by the
// owner order alone, without taking the link.
bool linksTo(const SearchResult::Link& link, const std::shared_ptr<SearchResult>& held)
{
    return !link.owner_before(held) && !held.owner_before(link);
}

// Whether the result is a column candidate: kind 1, at most five outline points, not elongated.
bool isColumnCandidate(const SearchResult& c)
{
    const auto& outline = c.outline();
    if (c.hidden || c.kind != 1 || outline.size() > 5 || outline.size() < 3)
        return false;
    float minX = FLT_MAX, maxX = -FLT_MAX, minZ = FLT_MAX, maxZ = -FLT_MAX;
    for (const Vector3& p : outline) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
    }
    const float a = maxX - minX, b = maxZ - minZ;
    const float shorter = std::min(a, b), longer = std::max(a, b);
    return shorter > 0 && longer / shorter < 3.5f;
}

// The columns (isColumnCandidate) linked to the beams and walls around the region, sorted by
// address without repeats, and those beams and walls, which may hide a column behind them. The
// beams and walls are taken first; a link of theirs that leads back to one of them (no column),
// to a column already taken (a repeat) or to the region's record, when its owner is given, is
// told by its owner and not taken again.
void collectColumnCandidates(const SearchResult& record, const std::shared_ptr<SearchResult>* recordOwner,
                             std::vector<std::shared_ptr<SearchResult>>& blockers,
                             std::vector<std::shared_ptr<SearchResult>>& candidates)
{
    blockers.clear();
    candidates.clear();
    for (const auto& link : record.connections) {
        auto r = link.lock();
        if (!r || r->hidden || (r->kind != 2 && r->kind != 3))
            continue;
        blockers.push_back(std::move(r));
    }
    const bool ownedRecord = recordOwner && recordOwner->get() == &record;
    for (size_t b = 0; b < blockers.size(); ++b) {
        for (const auto& linked : blockers[b]->connections) {
            if (ownedRecord && linksTo(linked, *recordOwner)) {
                if (isColumnCandidate(record))
                    candidates.push_back(*recordOwner);
                continue;
            }
            bool known = false;
            for (const auto& held : blockers)
                if (linksTo(linked, held)) {
                    known = true;
                    break;
                }
            for (size_t k = 0; !known && k < candidates.size(); ++k)
                known = linksTo(linked, candidates[k]);
            if (known)
                continue;
            auto c = linked.lock();
            if (c && isColumnCandidate(*c))
                candidates.push_back(std::move(c));
        }
    }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
}

}  // namespace

subPlate::EdgeQueryScope::EdgeQueryScope(const subPlate& panel)
{
    if (activeGathering)
        return;
    gathered.panel = &panel;
    activeGathering = &gathered;
    active_ = true;
    // The region and its settings at once: the panel's own reads of its settings inside the
    // scope are then the gathered ones too.
    gatherRegion(panel, gathered);
}

std::shared_ptr<plateSetting> subPlate::EdgeQueryScope::keptSetting(const subPlate& panel)
{
    const GatheredRegion* kept = gatheringFor(panel);
    return kept && kept->regionReady ? kept->setting : nullptr;
}

const std::shared_ptr<const MultiLine>* subPlate::EdgeQueryScope::keptOutline(const subPlate& panel)
{
    GatheredRegion* kept = gatheringFor(panel);
    if (!kept || !scopesKeepOutline)
        return nullptr;
    if (!kept->outlineReady) {
        kept->outline = panel.freshOutlineWithoutColumns();
        kept->outlineReady = true;
    }
    return &kept->outline;
}

void subPlate::EdgeQueryScope::setOutlineKept(bool keep) { scopesKeepOutline = keep; }

subPlate::EdgeQueryScope::~EdgeQueryScope()
{
    if (!active_)
        return;
    activeGathering = nullptr;
    // Emptied, so that the thread keeps nothing alive; the lists keep their storage.
    gathered.panel = nullptr;
    gathered.regionReady = gathered.loopsReady = gathered.columnsReady = gathered.matricesReady = false;
    gathered.recordReady = false;
    gathered.outlineReady = false;
    gathered.outline.reset();
    gathered.plate.reset();
    gathered.setting.reset();
    gathered.record.reset();
    gathered.loopsPlate = nullptr;
    gathered.ownLoop = nullptr;
    gathered.columnsRecord = nullptr;
    gathered.blockers.clear();
    gathered.candidates.clear();
}

float anchorageFactor(int32_t steel, int32_t concrete, bool seismic, int32_t seismicClass)
{
    if (steel < 0 || steel > 3 || concrete < 0 || concrete > 8)
        return 0.0f;
    const int cls = std::clamp(seismicClass, 0, 2);
    const int k = seismic ? kSeismic[steel][cls][concrete] : kBasic[steel][concrete];
    if (k != 0)
        return float(k);
    if (!belowMinimumNoted.exchange(true))
        consolePrint("HRB400、HRB500钢筋与C20混凝土的组合低于规范要求的最低混凝土强度等级，锚固长度按规范公式取值",
                     kConsoleHint, kConsoleBlack);
    return float(kBelowMinimumGrade[steel - 2][seismic ? cls : 3]);
}

std::pair<float, bool> rayHitNearestEdge(const SingleLine::VertexList& v, const Vector2& o, const Vector2& d)
{
    float best = -1.0f;
    bool pass = false;
    const size_t n = v.size();
    for (size_t i = 0, previous = n - 1; i < n; previous = i++) {
        const auto& a = v[previous];
        const auto& b = v[i];
        const float t = raySegment(o, d, Vector2(a.x, a.z), Vector2(b.x, b.z));
        if (t >= 0 && (best < 0 || t < best)) {
            best = t;
            pass = (b.edgeFlags & 0x400) != 0;
        }
    }
    return {best, pass};
}

float rayHitNearestEdgeOfLine(const Vector2& o, const Vector2& d, const SingleLine& line)
{
    float best = -1.0f;
    const auto& v = line.vertices;
    const size_t n = v.size();
    for (size_t i = line.closed ? 0 : 1; i < n; ++i) {
        const auto& a = v[(i + n - 1) % n];
        const auto& b = v[i];
        const float t = raySegment(o, d, Vector2(a.x, a.z), Vector2(b.x, b.z));
        if (t >= 0 && (best < 0 || t < best))
            best = t;
    }
    return best;
}

// ---- bar outline -------------------------------------------------------------------------------------

void subPlate::updateRenderData()
{
    if (!isRenderDataDirty())
        return;
    // Tessellated circles of the outlines (round holes, water stops) become exact circles first,
    // and the lines' orientations are brought up to date here, under the lock neighbours copy
    // the outline under, so that the mesh build below only reads them.
    {
        std::lock_guard<VORN::LightweightMutex> guard(lock);
        for (SingleLine& line : baseOutline.lines) {
            line.convertToCircle();
            line.updateOrientation();
        }
        for (auto& [key, profile] : profiles)
            if (profile && profile.get() != &baseOutline)
                for (SingleLine& line : profile->lines) {
                    line.convertToCircle();
                    line.updateOrientation();
                }
    }
    SimpleMesh::updateRenderData();
    // The outline may have changed: publish it again at once (application thread only; other
    // threads keep reading the last published one).
    if (onApplicationThread())
        publishOutlineWithoutColumns();
}

float subPlate::barAxisDepth(bool topCover) const
{
    const auto s = effectivePlateSetting();
    float half;
    if (s->edgeBarExtendType > 1) {
        const auto z = zBarDiameters();
        half = std::max(z[0], z[1]) / 2;
    } else if (s->edgeBarAsBottomBar) {
        const Vector3 axis = getOrientation() * Vector3::UNIT_X;
        half = (std::fabs(axis.x) > std::fabs(axis.z) ? s->bottomBarDiameterZ : s->bottomBarDiameterX) / 2;
    } else {
        half = s->edgeBarDiameter / 2;
    }
    // The top cover is the topping above the bars; without a record of its own the bottom cover
    // stands for it, so both sides take the same cover.
    (void)topCover;
    return half + s->coverThickness;
}

// ---- neighbours --------------------------------------------------------------------------------------

ColumnHit subPlate::findColumnAhead(const Vector2& O, const Vector2& w, float maxDistance) const
{
    ColumnHit out;
    out.distance = -1.0f;
    GatheredRegion* kept = gatheringFor(*this);
    std::shared_ptr<Plate> freshPlate;
    if (kept)
        gatherRegion(*this, *kept);
    else
        freshPlate = region();
    const Plate* plate = kept ? kept->plate.get() : freshPlate.get();
    const SearchResult* record = plate ? regionRecord(*plate, kept) : nullptr;
    if (!record)
        return out;
    // Outside a scope the lists live on with the thread so that their storage is reused; they
    // are emptied again before returning, so that they keep no result alive.
    thread_local std::vector<std::shared_ptr<SearchResult>> ownBlockers, ownCandidates;
    struct Emptied {
        bool active;
        ~Emptied()
        {
            if (active) {
                ownBlockers.clear();
                ownCandidates.clear();
            }
        }
    } emptied{kept == nullptr};
    if (!kept)
        collectColumnCandidates(*record, nullptr, ownBlockers, ownCandidates);
    else if (!kept->columnsReady || kept->columnsRecord != record) {
        collectColumnCandidates(*record, kept->recordReady ? &kept->record : nullptr, kept->blockers,
                                kept->candidates);
        kept->columnsReady = true;
        kept->columnsRecord = record;
    }
    const auto& blockers = kept ? kept->blockers : ownBlockers;
    const auto& candidates = kept ? kept->candidates : ownCandidates;

    float h = FLT_MAX;
    for (const auto& c : candidates) {
        // A column beside the ray's line gives no hit.
        if (besideRayXZ(c->recognisedOutline, O, w))
            continue;
        size_t count = 0;
        float nearest = nearestHit(c->recognisedOutline, O, w, &count);
        float m;
        if (count == 1) {
            // The origin lies inside the column: measure from a metre back.
            nearest = nearestHit(c->recognisedOutline, O - w, w, &count);
            if (count < 2)
                continue;
            m = nearest - 1.0f;
            if (!(m > 0 && m < h))
                continue;
        } else if (count >= 2) {
            m = nearest;
            if (!(m < h))
                continue;
        } else {
            continue;
        }
        out.found = true;
        h = m;
    }
    if (!out.found)
        return out;
    for (const auto& b : blockers) {
        if (pointInPolygon2D(O, b->recognisedOutline, 1) != 1) {
            const float t = nearestHit(b->recognisedOutline, O, w);
            if (t >= 0 && t < h) {
                out.found = false;
                break;
            }
        } else if (h > maxDistance + 0.0001f) {
            out.found = false;
            break;
        }
    }
    out.distance = h;
    return out;
}

namespace {

// The neighbour query of a panel of the region with the region's settings in hand.
EdgeNeighbourInfo neighbourAcrossEdge(const subPlate& self, Plate* plate, const plateSetting* s, const Vector3& P,
                                      const Vector3& D)
{
    EdgeNeighbourInfo info;
    const float g = s->productionWidthIndent;

    // Every panel's bar outline in the region frame. The moved loops live on with the thread: a
    // loop is moved again only when its panel, its published outline (which never changes once
    // published) or its placement differs from the one it was moved for.
    thread_local std::vector<PlacedLoop> placed;
    thread_local std::vector<const PlacedLoop*> otherLoops;
    GatheredRegion* kept = gatheringFor(self);
    const std::vector<Vector2>* ownLoop = nullptr;
    if (kept && kept->loopsReady && kept->loopsPlate == plate && kept->loopsGeneration == loopGeneration) {
        ownLoop = kept->ownLoop;
    } else {
        ++loopGeneration;
        otherLoops.clear();
        size_t slot = 0;
        // The live panels of the region in child order, as the region lists them, gathered without
        // copying the child list; the owner chain is tested once for the region, as the typed
        // child collectors test it.
        thread_local std::vector<const subPlate*> panels;
        panels.clear();
        // The region's child lock is taken as the queries of its other panels, on other workers,
        // let go of it (they hold it for this same short walk): tried first, then waited for.
        if (!plate->isRemoved()) {
            lockSpinningFirst(plate->childLock);
            std::lock_guard<VORN::LightweightMutex> lock(plate->childLock, std::adopt_lock);
            for (const auto& child : plate->children)
                if (BaseObject::isCollectedChild(child.get(), subPlate::kTypeFlag))
                    panels.push_back(static_cast<const subPlate*>(child.get()));
        }
        // Sized before any loop's address is taken: growing the list while it is filled would move
        // the loops the pointers below are left holding.
        if (placed.size() < panels.size())
            placed.resize(panels.size());
        for (const subPlate* panel : panels) {
            // A loop moved for the outline and placement the panel still has published (its
            // stamp unchanged) is taken as it is, without the panel's lock; such an outline has
            // lines (none other is kept).
            PlacedLoop* cached = slot < placed.size() ? &placed[slot] : nullptr;
            if (!(cached && cached->panel == panel && cached->stamped && cached->stamp == panel->publishedStamp())) {
                // A sibling's outline and placement as last published: the application thread
                // may move it now.
                subPlate::PublishedShape shape = panel->publishedShape();
                if (shape.outline->lines.empty())
                    continue;
                PlacedLoop& entry = placed[slot];
                const Vector3 position = shape.placement.position, scale = shape.placement.scale;
                const VORN::Quaternion orientation = shape.placement.orientation;
                if (entry.panel != panel || entry.outline != shape.outline || !sameBytes(entry.position, position) ||
                    !sameBytes(entry.scale, scale) || !sameBytes(entry.orientation, orientation)) {
                    VORN::Matrix4 m;
                    m.makeTransform(position, scale, orientation);
                    entry.loop.clear();
                    for (const auto& v : shape.outline->lines.front().vertices)
                        entry.loop.push_back(plan(m.transformAffine(Vector3(v.x, v.y, v.z))));
                    entry.takeBox();
                    entry.panel = panel;
                    entry.outline = std::move(shape.outline);
                    entry.position = position, entry.scale = scale, entry.orientation = orientation;
                }
                entry.stamp = shape.stamp;
                entry.stamped = shape.stamped;
            }
            PlacedLoop& entry = placed[slot++];
            if (panel == &self)
                ownLoop = &entry.loop;
            else
                otherLoops.push_back(&entry);
        }
        if (kept) {
            kept->loopsReady = true;
            kept->loopsPlate = plate;
            kept->loopsGeneration = loopGeneration;
            kept->ownLoop = ownLoop;
        }
    }
    static const std::vector<Vector2> noLoop;
    const std::vector<Vector2>& own = ownLoop ? *ownLoop : noLoop;
    const size_t otherCount = otherLoops.size();
    if (kept)
        gatherMatrices(self, *plate, *kept);
    std::optional<VORN::Matrix4> ownMatrix;
    const VORN::Matrix4& mine = kept ? *kept->panelMatrix : ownMatrix.emplace(self.getLocalMatrix());
    const Vector3 O3 = mine.transformAffine(P - D * 0.02f);
    Vector3 d3 = mine.transformDirectionAffine(D);
    Vector2 d(d3.x, d3.z);
    if (normaliseUnlessUnit(d) <= 0)
        return info;
    Vector2 O = plan(O3);

    const auto ownHits = [&](const Vector2& o, const Vector2& dir) { return nearestCast(own, o, dir); };
    // The own loop's nearest and first hits from the origin, kept while the origin stays.
    float ownFirst = -1.0f;
    float V = nearestAndFirstCast(own, O, d, ownFirst);
    const float ownNearest = V;
    bool originMoved = false;
    if (V < 0) {
        const float back = ownHits(O, -d);
        if (back < 0)
            return info;
        O = O - d * (back + 0.02f);
        V = 0.02f;
        originMoved = true;
    }
    float nearestOther = FLT_MAX;
    const RayLineTerms ray(O, d);
    for (size_t k = 0; k < otherCount; ++k) {
        // A loop beside the ray's line gives no hit.
        if (otherLoops[k]->box.besideRay(ray))
            continue;
        const float t = nearestCast(otherLoops[k]->loop, O, d);
        if (t >= 0 && t < nearestOther)
            nearestOther = t;
    }

    // The search point of the recognised data: the region-frame origin in the floor plan.
    std::optional<VORN::Matrix4> ownRegionMatrix;
    const VORN::Matrix4& regionMatrix = kept ? *kept->regionMatrix : ownRegionMatrix.emplace(plate->getLocalMatrix());
    Vector3 w3 = regionMatrix.transformDirectionAffine(Vector3(d.x, 0, d.y));
    Vector2 w(w3.x, w3.z);
    if (normaliseUnlessUnit(w) <= 0)
        w = d;
    const Vector2 S = plan(regionMatrix.transformAffine(O3)) - w * g;
    const int32_t mode = s->bottomBarExtendType;
    const SearchResult* record = regionRecord(*plate, kept);

    if (nearestOther == FLT_MAX || s->slabType == 2) {
        ColumnHit column;
        float X = 0.0f;
        if (mode == 1 || mode == 2) {
            column = self.findColumnAhead(S, w, V + g);
            if (column.found)
                X = column.distance - g;
        }
        // The own edge the ray leaves by, the closing edge first.
        float Y = 0.0f;
        if (!originMoved) {
            Y = ownFirst >= 0 ? ownFirst : 0.0f;
        } else {
            for (size_t i = 0, n = own.size(), previous = n - 1; i < n; previous = i++) {
                const float t = raySegment(O, d, own[previous], own[i]);
                if (t >= 0) {
                    Y = t;
                    break;
                }
            }
        }
        if (column.found && mode == 1 && std::fabs(X - Y) < g + 0.0001f) {
            // The column stands at the edge: measure to the region outline with its pockets closed.
            VORN::FastArray<Vector3> points;
            if (plate->splitData)
                for (const Vector3& p : plate->splitData->localOutline)
                    points.push_back(Vector3(p.x, 0, p.z));
            if (points.size() >= 3) {
                thread_local OutlineMemo closed;
                const float t = nearestHit(closed.get(points, 0.1f, [&] { return enclosingOutlineXZ(points, 0.1f); }), O, d);
                if (t >= 0) {
                    info.distance = t - Y;
                    info.situation = 1;
                }
            }
        } else if (record) {
            thread_local OutlineMemo offsets;
            const auto& boundary = offsets.get(record->outline(), g, [&] {
                SearchResult work;
                work.recognisedOutline = record->outline();
                work.setDisplayOffset(g);
                return work.displayOutline.empty() ? work.outline() : work.displayOutline;
            });
            const float hit = nearestHit(boundary, S, w);
            if (hit >= 0) {
                if (column.found && mode == 2) {
                    info.distance = std::fabs(Y - (X + g)) <= s->coverThickness ? -s->coverThickness
                                                                                 : X - Y - s->coverThickness;
                    info.situation = 0x10000000;
                } else {
                    info.distance = hit - g - Y;
                    info.situation = 1;
                }
            }
        } else {
            // No recognised outline: the region's own boundary beyond the edge.
            std::vector<Vector2> boundary;
            if (plate->splitData)
                for (const Vector3& p : plate->splitData->localOutline)
                    boundary.push_back(plan(p));
            const auto hits = castAgainst(boundary, O, d);
            if (!hits.empty()) {
                info.distance = std::max(0.0f, hits.back() - V);
                for (float t : hits)
                    if (t >= V - 1e-4f) {
                        info.distance = t - V;
                        break;
                    }
                info.situation = 1;
            }
        }
    } else {
        const float Y = nearestOther;
        const ColumnHit column = mode == 2 ? self.findColumnAhead(S, w, V + g) : ColumnHit{};
        if (column.found && Y >= column.distance - g) {
            info.distance = (column.distance - g) - V - s->coverThickness;
            info.situation = 0x10000000;
        } else {
            info.distance = Y - V;
            info.edgeOffset = (originMoved ? ownHits(O, d) : ownNearest) - V;
            info.situation = 4;
        }
    }
    info.side = std::fabs(d.x) > std::fabs(d.y) ? (d.x > 0 ? 1 : 0) : (d.y > 0 ? 3 : 2);
    return info;
}

}  // namespace

EdgeNeighbourInfo subPlate::findNeighbourAcrossEdge(const Vector3& P, const Vector3& D) const
{
    const auto plate = region();
    if (!plate)
        return EdgeNeighbourInfo{};
    const auto s = effectivePlateSetting();
    return neighbourAcrossEdge(*this, plate.get(), s.get(), P, D);
}

BarEndTreatment subPlate::queryEdgeEndTreatment(const Vector3& P, const Vector3& D, float* extraLength,
                                                int32_t* bentUp) const
{
    BarEndTreatment out;
    GatheredRegion* kept = gatheringFor(*this);
    std::shared_ptr<Plate> freshPlate;
    std::shared_ptr<plateSetting> freshSetting;
    if (kept) {
        gatherRegion(*this, *kept);
    } else {
        freshPlate = region();
        if (freshPlate)
            freshSetting = effectivePlateSetting();
    }
    const std::shared_ptr<Plate>& plate = kept ? kept->plate : freshPlate;
    if (!plate)
        return out;
    const std::shared_ptr<plateSetting>& S = kept ? kept->setting : freshSetting;
    const float g = S->productionWidthIndent;
    const bool alongX = std::fabs(D.x) > std::fabs(D.z);
    const EdgeNeighbourInfo N = neighbourAcrossEdge(*this, plate.get(), S.get(), P, D);

    // World plan point and direction, the side of the bar outline box facing D, and the search
    // point a little inside the edge.
    if (kept)
        gatherMatrices(*this, *plate, *kept);
    std::optional<VORN::Matrix4> ownToWorld;
    const VORN::Matrix4& toWorld =
        kept ? *kept->toWorld : ownToWorld.emplace(plate->getLocalMatrix() * getLocalMatrix());
    const Vector2 Pw = plan(toWorld.transformAffine(P));
    Vector3 w3 = toWorld.transformDirectionAffine(Vector3(D.x, 0, D.z));
    Vector2 w(w3.x, w3.z);
    if (normaliseUnlessUnit(w) <= 0)
        w = Vector2(D.x, D.z);
    const Vector2 A = Pw - w * (g + 0.02f);

    if (N.situation == 1) {
        float o = -1.0f;
        const SearchResult* record = regionRecord(*plate, kept);
        if (record) {
            const NeighbourHit along = findNeighbourResultAlongRay(*record, {3, 2, 8, 1}, A, w, false, false);
            const SearchResult* member = along.result;
            if (member && member->kind == 3) {
                const SearchResult::Box box = member->boundingBox();
                Vector2 axis = plan(box.second - box.first);
                if (axis.normalise() > 0) {
                    const float c = std::fabs(axis.dotProduct(w));
                    if (c < 0.7071f)
                        o = box.width * 0.5f / std::sqrt(1.0f - std::min(c * c, 1.0f));
                }
            } else if (member) {
                float minX = FLT_MAX, maxX = -FLT_MAX, minZ = FLT_MAX, maxZ = -FLT_MAX;
                if (const auto outline = outlineWithoutColumns(); !outline->lines.empty())
                    for (const auto& line : outline->lines) {
                        if (line.kind != 0)
                            continue;
                        for (const auto& v : line.vertices) {
                            minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
                            minZ = std::min(minZ, v.z), maxZ = std::max(maxZ, v.z);
                        }
                    }
                if (minX <= maxX) {
                    Vector3 c1, c2;
                    if (alongX) {
                        const float e = D.x > 0 ? maxX : minX;
                        c1 = Vector3(e, 0, minZ), c2 = Vector3(e, 0, maxZ);
                    } else {
                        const float e = D.z > 0 ? maxZ : minZ;
                        c1 = Vector3(minX, 0, e), c2 = Vector3(maxX, 0, e);
                    }
                    const NeighbourHit edge =
                        findNeighbourResultAlongEdge(*record, {member->kind}, plan(toWorld.transformAffine(c1)),
                                                     plan(toWorld.transformAffine(c2)), w, false);
                    const float t = along.width;
                    if (edge.result)
                        o = t > 0 ? 0.5f * std::min(t, edge.width) : 0.5f * edge.width;
                }
            }
        }
        bool addOffset = true;
        if (o <= 0) {
            o = plate->supportHalfWidths[size_t(std::clamp(N.side, 0, 3))];
            if (o < 0)
                o = 0, addOffset = false;
        }
        if (addOffset)
            o += S->halfBeamOffset;
        if (S->slabType == 1 && alongX && !S->prestressExtendToBase)
            o = S->prestressBarExtension;
        if (extraLength)
            *extraLength = o;
        out.shift = o + N.distance - g;
        out.type = 1;
    }
    int32_t situation = N.situation;
    bool stopped = false;
    if (S->jointMode == 0 && (situation == 1 || situation == 4)) {
        const bool spanBar = alongX ? !xAxisAlongShortSide() : xAxisAlongShortSide();
        if (spanBar) {
            bool keep = false;
            if (situation == 1 && (S->closeJointIntoBeam || S->closeJointIntoColumn)) {
                keep = S->closeJointIntoBeam;
                if (const auto outline = outlineWithoutColumns(); !outline->lines.empty()) {
                    // Whether the support ahead is a column: measured from just inside the edge.
                    const auto& loop = outline->lines.front().vertices;
                    Vector2 O2(P.x - (g + 0.02f) * D.x, P.z - (g + 0.02f) * D.z);
                    Vector2 dir(D.x, D.z);
                    auto [t, pass] = rayHitNearestEdge(loop, O2, dir);
                    if (t < 0) {
                        const auto back = rayHitNearestEdge(loop, O2, -dir);
                        if (back.first >= 0 && back.second) {
                            O2 = O2 - dir * (back.first + 0.02f);
                            t = 0.02f;
                        } else if (back.first >= 0) {
                            dir = -dir;
                            t = back.first;
                        }
                    }
                    std::vector<Vector2> points;
                    for (const auto& v : loop)
                        points.emplace_back(v.x, v.z);
                    const float nearest = nearestCast(points, O2, dir);
                    const float f = nearest < 0 ? 0.02f : nearest;
                    const ColumnHit column = findColumnAhead(A, w, t);
                    if (column.found && f >= column.distance - 0.0001f)
                        keep = S->closeJointIntoColumn;
                }
            }
            if (!keep) {
                out.shift = -S->coverThickness;
                out.type = 256;
                stopped = true;
            }
        }
    }
    if (!stopped) {
        if (situation == 0x10000000) {
            out.shift = std::min(N.distance, -S->coverThickness);
            out.type = 256;
        } else if (situation == 4) {
            out.type = S->defaultEndType;
            if (S->extendLengthByPourWidth) {
                out.shift = N.distance - S->pourWidthExtension;
            } else {
                const float k = anchorageFactor(S->steelGradeIndex, S->concreteGradeIndex, S->seismicBars,
                                                S->seismicClassIndex);
                const auto pair = alongX ? xBarDiameters() : zBarDiameters();
                const float R = std::max(pair[0], pair[1]);
                float m = k * R;
                if (out.type == 8)
                    m = S->flightBarCloseLength != 0 ? S->flightBarCloseLength : 10 * R;
                out.shift = N.distance;
                if (m <= N.distance - N.edgeOffset)
                    out.shift = (N.distance - N.edgeOffset - m) * 0.5f + m + N.edgeOffset;
            }
            if (out.type == 8) {
                out.valueA = S->flightBarHeight, out.length = S->flightBarAnchorLength, out.valueB = S->flightBarAngle;
            } else if (out.type == 9) {
                out.valueA = S->hoopBarHeight, out.valueB = S->hoopBarWidth;
            } else {
                out.length = S->defaultEndLength;
            }
        } else if (situation == 1) {
            if (S->bentBar16) {
                out.length = S->defaultEndLengthBeam;
                if (bentUp)
                    *bentUp = 1;
            } else {
                out.type = S->defaultEndTypeBeam;
                if (out.type == 8) {
                    out.valueA = S->flightBarHeight, out.length = S->flightBarAnchorLength;
                    out.valueB = S->flightBarAngle;
                } else if (out.type == 9) {
                    out.valueA = S->flightBarHeight, out.valueB = S->flightBarAngle;
                } else {
                    out.length = S->defaultEndLengthBeam;
                }
                if (S->extendOnlyToPrestressed) {
                    out.shift = -S->coverThickness;
                    out.type = 256;
                }
            }
        } else {
            out.type = 0;
        }
    }
    if (S->slabType == 1 && !alongX) {
        out.shift = -S->crossBarExtension;
        out.type = 256;
    }
    if (S->barExtendSnapHalf)
        out.shift = std::round(out.shift / 0.005f) * 0.005f;
    return out;
}

}  // namespace zel
