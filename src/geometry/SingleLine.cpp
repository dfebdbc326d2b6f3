// SingleLine: construction, copies, orientation, arc caches, tessellation and measures.
#include "geometry/SingleLine.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <thread>
#include <utility>

#include "geometry/ArcTessellation.h"
#include "geometry/PlainLineArea.h"
#include "geometry/RingTriangulation.h"

namespace zel {

using VORN::Quaternion;
using VORN::Vector3;

namespace {

const std::vector<Vector3> kNoPoints;

// Takes a try-lock byte by atomic exchange.
bool tryTake(std::atomic<uint8_t>& flag)
{
    return flag.exchange(1, std::memory_order_acquire) == 0;
}

void release(std::atomic<uint8_t>& flag)
{
    flag.store(0, std::memory_order_release);
}

// The number of pieces of an arc from its value as a float; 0 (no interior points) for anything
// that is not a finite count of at least one. Finite arcs never need more than a few dozen.
int arcPieceCount(float count)
{
    return count >= 1 && count <= 4096 ? int(count) : 0;
}

}  // namespace

SingleLine::ArcCacheLevels::Block::Block(const Block& other)
{
    // A reader may be filling a level of the source: wait for it, so no map is copied half made.
    while (!tryTake(other.busy))
        std::this_thread::yield();
    edges = other.edges;
    arcMode = other.arcMode;
    written = other.written;
    const uint8_t mask = other.filled.load(std::memory_order_acquire);
    const uint8_t sizedMask = other.sized.load(std::memory_order_acquire) & mask;
    for (int j = 0; j < kCacheLevels; ++j)
        if (mask & (1u << j)) {
            levels[j] = other.levels[j];
            if (sizedMask & (1u << j))
                sizes[j] = other.sizes[j];
        }
    filled.store(mask, std::memory_order_relaxed);
    sized.store(sizedMask, std::memory_order_relaxed);
    release(other.busy);
}

void SingleLine::ArcCacheLevels::Block::fill(int level)
{
    while (!tryTake(busy))
        std::this_thread::yield();
    const uint8_t bit = uint8_t(1u << level);
    if (!(filled.load(std::memory_order_acquire) & bit)) {
        ArcCache& cache = levels[level];
        for (const Edge& e : edges) {
            std::vector<Vector3>& out = cache[e.index];
            if (arcMode == 0) {
                std::vector<Vector3>* outs[1] = {&out};
                tessellateArcByRadiusLevels(e.S, e.D, e.N, e.c, e.value, &kLevelSegments[level], 1, outs);
            } else {
                tessellateArcByBulge(e.S, e.D, e.N, e.value, kLevelSegments[level], out);
            }
        }
        EntrySizes& flat = sizes[level];
        flat.clear();
        flat.reserve(cache.size());
        for (const auto& [i, points] : cache)
            flat.emplace_back(i, int32_t(points.size()));
        sized.fetch_or(bit, std::memory_order_release);
        filled.fetch_or(bit, std::memory_order_release);
    }
    release(busy);
}

SingleLine::ArcCacheLevels::ArcCacheLevels(const ArcCacheLevels& other)
    : block_(other.block_ ? std::make_unique<Block>(*other.block_) : nullptr)
{
}

SingleLine::ArcCacheLevels& SingleLine::ArcCacheLevels::operator=(const ArcCacheLevels& other)
{
    if (this != &other)
        block_ = other.block_ ? std::make_unique<Block>(*other.block_) : nullptr;
    return *this;
}

SingleLine::ArcCacheLevels::~ArcCacheLevels() = default;

const SingleLine::ArcCache& SingleLine::ArcCacheLevels::operator[](int level) const
{
    static const ArcCache kNone;
    if (!block_)
        return kNone;
    Block& block = *block_;
    if (!(block.filled.load(std::memory_order_acquire) & (1u << level)))
        block.fill(level);
    return block.levels[level];
}

const SingleLine::ArcCacheLevels::EntrySizes* SingleLine::ArcCacheLevels::entrySizes(int level) const
{
    if (!block_)
        return nullptr;
    (*this)[level];
    const Block& block = *block_;
    return (block.sized.load(std::memory_order_acquire) & (1u << level)) ? &block.sizes[level] : nullptr;
}

SingleLine::ArcCache& SingleLine::ArcCacheLevels::level(int level)
{
    if (!block_)
        block_ = std::make_unique<Block>();
    block_->written = true;
    block_->sized.fetch_and(uint8_t(~(1u << level)), std::memory_order_relaxed);
    block_->filled.fetch_or(uint8_t(1u << level), std::memory_order_release);
    return block_->levels[level];
}

void SingleLine::ArcCacheLevels::setEdges(std::vector<Edge> edges, uint8_t arcMode)
{
    if (!block_)
        block_ = std::make_unique<Block>();
    block_->edges = std::move(edges);
    block_->arcMode = arcMode;
}

const std::vector<SingleLine::ArcCacheLevels::Edge>* SingleLine::ArcCacheLevels::edgesFilledFrom(uint8_t& arcMode) const
{
    if (!block_ || block_->written)
        return nullptr;
    arcMode = block_->arcMode;
    return &block_->edges;
}

SingleLine::SingleLine() = default;

SingleLine::SingleLine(const SingleLine& other)
{
    copyFieldsFrom(other);
}

SingleLine& SingleLine::operator=(const SingleLine& other)
{
    if (this != &other)
        copyFieldsFrom(other);
    return *this;
}

// Each field taken over as it is made (the assignment's moveFieldsFrom writes them over the
// defaults): the same line, the same state left behind.
SingleLine::SingleLine(SingleLine&& other) noexcept
    : orientation(other.orientation),
      vertices(std::move(other.vertices)),
      closed(other.closed),
      isCircle(other.isCircle),
      arcCaches(std::move(other.arcCaches)),
      cacheStale(other.cacheStale.load(std::memory_order_acquire)),
      kind(other.kind),
      centre(other.centre),
      refName(std::move(other.refName)),
      refName2(std::move(other.refName2)),
      sweepRadius(other.sweepRadius),
      displayFlags(other.displayFlags),
      arcMode(other.arcMode),
      sketchId(other.sketchId),
      measuredLength(other.measuredLength)
{
    // what is left behind must rebuild before use
    other.cacheStale.store(true, std::memory_order_release);
    other.measuredLength = {};
}

SingleLine& SingleLine::operator=(SingleLine&& other) noexcept
{
    if (this != &other)
        moveFieldsFrom(other);
    return *this;
}

SingleLine::~SingleLine() = default;

void SingleLine::moveFieldsFrom(SingleLine& other) noexcept
{
    orientation = other.orientation;
    vertices = std::move(other.vertices);
    closed = other.closed;
    isCircle = other.isCircle;
    arcCaches = std::move(other.arcCaches);
    cacheStale.store(other.cacheStale.load(std::memory_order_acquire), std::memory_order_release);
    measuredLength = other.measuredLength;
    kind = other.kind;
    centre = other.centre;
    refName = std::move(other.refName);
    refName2 = std::move(other.refName2);
    sweepRadius = other.sweepRadius;
    displayFlags = other.displayFlags;
    arcMode = other.arcMode;
    sketchId = other.sketchId;
    // what is left behind must rebuild before use
    other.cacheStale.store(true, std::memory_order_release);
    other.measuredLength = {};
}

void SingleLine::copyFieldsFrom(const SingleLine& other)
{
    vertices = other.vertices;
    closed = other.closed;
    isCircle = other.isCircle;
    orientation = other.orientation;
    kind = other.kind;
    centre = other.centre;
    refName = other.refName;
    refName2 = other.refName2;
    sweepRadius = other.sweepRadius;
    displayFlags = other.displayFlags & 0x1FFu;
    arcMode = other.arcMode;
    sketchId = other.sketchId;
    // The source's caches are taken only when they are complete: hold its busy flag (waiting for
    // a build in progress) so the maps are not read while another thread publishes them.
    while (!tryTake(other.cacheBusy))
        std::this_thread::yield();
    const bool stale = other.cacheStale.load(std::memory_order_acquire);
    if (!stale) {
        arcCaches = other.arcCaches;
        measuredLength = other.measuredLength;  // same caches, same vertices
    } else {
        arcCaches.clear();
        measuredLength = {};
    }
    release(other.cacheBusy);
    cacheStale.store(stale, std::memory_order_release);
}

void SingleLine::swap(SingleLine& other)
{
    if (this == &other)
        return;
    std::swap(orientation, other.orientation);
    std::swap(vertices, other.vertices);
    std::swap(closed, other.closed);
    std::swap(isCircle, other.isCircle);
    std::swap(kind, other.kind);
    std::swap(centre, other.centre);
    std::swap(refName, other.refName);
    std::swap(refName2, other.refName2);
    std::swap(sweepRadius, other.sweepRadius);
    std::swap(displayFlags, other.displayFlags);
    std::swap(arcMode, other.arcMode);
    std::swap(sketchId, other.sketchId);
    bool swapped = false;
    if (tryTake(cacheBusy)) {
        if (tryTake(other.cacheBusy)) {
            arcCaches.swap(other.arcCaches);
            const bool mine = cacheStale.load(std::memory_order_relaxed);
            cacheStale.store(other.cacheStale.load(std::memory_order_relaxed), std::memory_order_relaxed);
            other.cacheStale.store(mine, std::memory_order_relaxed);
            std::swap(measuredLength, other.measuredLength);
            swapped = true;
            release(other.cacheBusy);
        }
        release(cacheBusy);
    }
    if (!swapped) {
        // The caches no longer match the swapped vertices.
        markArcsStale();
        other.markArcsStale();
    }
}

void SingleLine::addPoint(const Vector3& position, float arcValue)
{
    vertices.emplace_back(position, arcValue);
    // A new vertex can also change the plane normal of earlier arcs (found from later vertices).
    if (arcValue != 0)
        cacheStale.store(true, std::memory_order_release);
    else
        markArcsStale();
    updateOrientation();
}

bool SingleLine::sameFieldsAs(const SingleLine& other) const
{
    const auto bits = [](float v) { return std::bit_cast<uint32_t>(v); };
    const auto sameVector = [&](const VORN::Vector3& a, const VORN::Vector3& b) {
        return bits(a.x) == bits(b.x) && bits(a.y) == bits(b.y) && bits(a.z) == bits(b.z);
    };
    if (vertices.size() != other.vertices.size() || closed != other.closed || isCircle != other.isCircle ||
        kind != other.kind || displayFlags != other.displayFlags || arcMode != other.arcMode ||
        sketchId != other.sketchId || bits(sweepRadius) != bits(other.sweepRadius) ||
        !sameVector(centre, other.centre) || bits(orientation.w) != bits(other.orientation.w) ||
        bits(orientation.x) != bits(other.orientation.x) || bits(orientation.y) != bits(other.orientation.y) ||
        bits(orientation.z) != bits(other.orientation.z) || refName != other.refName || refName2 != other.refName2)
        return false;
    // A vertex is eleven 4-byte values without padding (see the size check below the class).
    return vertices.empty() || std::memcmp(vertices.data(), other.vertices.data(), vertices.size() * sizeof(Vertex)) == 0;
}

bool SingleLine::hasArcEdges() const
{
    return std::any_of(vertices.begin(), vertices.end(), [](const Vertex& v) { return v.arcValue != 0; });
}

void SingleLine::markArcsStale()
{
    if (!cacheStale.load(std::memory_order_acquire) && hasArcEdges())
        cacheStale.store(true, std::memory_order_release);
}

void SingleLine::updateOrientation()
{
    constexpr float tol = 1e-4f;
    bool xZero = true, yZero = true, zZero = true;
    for (const Vertex& v : vertices) {
        xZero = xZero && std::fabs(v.x) <= tol;
        yZero = yZero && std::fabs(v.y) <= tol;
        zZero = zZero && std::fabs(v.z) <= tol;
        if (!xZero && !yZero && !zZero)
            return;
    }
    // The two turns depend on constants only: worked out once.
    static const Quaternion yToZ = Vector3::UNIT_Y.getRotationTo(Vector3::UNIT_Z);
    static const Quaternion xToZ = Vector3::UNIT_X.getRotationTo(Vector3::UNIT_Z);
    const Quaternion& turn = yZero ? yToZ : xZero ? xToZ : Quaternion::IDENTITY;
    // Written only when it changes: a line whose owner brought it up to date under its lock is
    // then only read by the mesh builders, while other threads copy it under that lock.
    if (!(orientation == turn))
        orientation = turn;
}

void SingleLine::updateCentre()
{
    if (vertices.empty()) {
        centre = Vector3::ZERO;
        return;
    }
    float minX = FLT_MAX, maxX = -FLT_MAX, minZ = FLT_MAX, maxZ = -FLT_MAX;
    for (const Vertex& v : vertices) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minZ = std::min(minZ, v.z);
        maxZ = std::max(maxZ, v.z);
    }
    centre = Vector3((minX + maxX) / 2, 0, (minZ + maxZ) / 2);
}

void SingleLine::setKind(int32_t newKind)
{
    if (newKind == 3 && centre.x == 0 && centre.y == 0 && centre.z == 0)
        updateCentre();
    kind = newKind;
}

void SingleLine::getBounds(Vector3& max, Vector3& min) const
{
    max = Vector3(-FLT_MAX);
    min = Vector3(FLT_MAX);
    for (const Vertex& v : vertices) {
        max = Vector3(std::max(max.x, v.x), std::max(max.y, v.y), std::max(max.z, v.z));
        min = Vector3(std::min(min.x, v.x), std::min(min.y, v.y), std::min(min.z, v.z));
    }
}

// ---- arc caches ----------------------------------------------------------------------------------

void SingleLine::buildArcCaches()
{
    // Returns only once the caches are seen valid. The busy flag may be held by a builder or by
    // a thread that only reads the caches (a copy, a measure) and leaves them stale, so a thread
    // that finds it held waits and looks again rather than take the caches as built.
    while (cacheStale.load(std::memory_order_acquire)) {
        if (!tryTake(cacheBusy)) {
            std::this_thread::yield();
            continue;
        }
        if (cacheStale.load(std::memory_order_acquire)) {
            if (!cachesMatchArcEdges()) {
                // Built aside and published at once, so the maps are never seen half filled.
                ArcCacheLevels fresh;
                buildCachesInto(fresh);
                arcCaches.swap(fresh);
                measuredLength = {};
            }
            // Kept caches keep the length summed on them: it is read only for the vertex set it
            // was summed from.
            cacheStale.store(false, std::memory_order_release);
        }
        release(cacheBusy);
    }
}

void SingleLine::buildArcCachesFirstForm()
{
    while (cacheStale.load(std::memory_order_acquire)) {
        if (!tryTake(cacheBusy)) {
            std::this_thread::yield();
            continue;
        }
        if (cacheStale.load(std::memory_order_acquire)) {
            ArcCacheLevels fresh;
            buildCachesInto(fresh);
            arcCaches.swap(fresh);
            measuredLength = {};
            cacheStale.store(false, std::memory_order_release);
        }
        release(cacheBusy);
    }
}

namespace {

// Calls edge(i, S, E, D, N, c) for every arc edge of the line that a build tessellates (the edge
// ending at vertex i, from S to E, unit chord D of length c, plane normal N), in vertex order.
template <class EdgeFn>
void forEachArcEdge(const SingleLine& line, EdgeFn&& edge)
{
    const auto& vertices = line.vertices;
    const bool closed = line.closed;
    const int n = int(vertices.size());
    if (n < 2)
        return;
    // The line's own plane normal, for edges with no vertex off their line.
    bool havePlaneNormal = false;
    Vector3 planeNormal;
    // Consecutive edges along one straight line find the same vertex off it, so a search resumes
    // where the previous one on that line stopped instead of walking the same vertices again: the
    // whole build stays linear in the vertex count even when every vertex lies on one line.
    int nextOff = -1;      // first vertex off the line of the last searched edge, after it (n: none)
    int prevOff = -1;      // the same before that edge's start vertex (-1: none)
    bool prevKnown = false;
    for (int i = 0; i < n; ++i) {
        const SingleLine::Vertex& ev = vertices[size_t(i)];
        if (ev.arcValue == 0 || (i == 0 && !closed))
            continue;
        const int si = i == 0 ? n - 1 : i - 1;
        const Vector3 S = vertices[size_t(si)].position();
        const Vector3 E = ev.position();
        const Vector3 chord = E - S;
        if (chord.x == 0 && chord.y == 0 && chord.z == 0)
            continue;
        const float c = chord.length();
        const Vector3 D = chord / c;
        // Plane normal from the first vertex off the chord's line: after the edge, then before it.
        Vector3 N;
        auto offLine = [&](int k) {
            const Vector3 w = (vertices[size_t(k)].position() - E).normalisedCopy();
            const Vector3 cr = D.crossProduct(w);
            if (cr.squaredLength() > 1e-6f) {
                N = cr.normalisedCopy();
                return true;
            }
            return false;
        };
        bool found = false;
        if (i == 0) {
            // The closing edge comes first and searches on its own.
            for (int k = 1; k < n && !found; ++k)
                found = offLine(k);
            for (int k = si - 1; k >= 0 && !found; --k)
                found = offLine(k);
        } else {
            // Every vertex from the previously searched edge up to this one lies on its line (they
            // all come before the first vertex found off it), and so does this edge.
            const bool sameLine = nextOff >= 0 && i < nextOff;
            if (!sameLine)
                prevKnown = false;
            int k = sameLine ? nextOff : i + 1;
            while (k < n && !offLine(k))
                ++k;
            nextOff = k;
            found = k < n;
            if (!found) {
                k = prevKnown ? prevOff : si - 1;
                while (k >= 0 && !offLine(k))
                    --k;
                prevOff = k;
                prevKnown = true;
                found = k >= 0;
            }
        }
        if (!found) {
            if (!havePlaneNormal) {
                planeNormal = line.orientation.Inverse() * Vector3::UNIT_Z;
                havePlaneNormal = true;
            }
            N = planeNormal;
        }
        edge(i, S, E, D, N, c);
    }
}

}  // namespace

void SingleLine::buildCachesInto(ArcCacheLevels& caches) const
{
    std::vector<ArcCacheLevels::Edge> edges;
    forEachArcEdge(*this, [&](int i, const Vector3& S, const Vector3& E, const Vector3& D, const Vector3& N, float c) {
        edges.push_back({i, S, arcMode == 0 ? D : E, N, c, vertices[size_t(i)].arcValue});
    });
    if (!edges.empty())
        caches.setEdges(std::move(edges), arcMode);
}

bool SingleLine::cachesMatchArcEdges() const
{
    uint8_t keptMode = 0;
    const std::vector<ArcCacheLevels::Edge>* kept = arcCaches.edgesFilledFrom(keptMode);
    if (!kept || keptMode != arcMode)
        return false;
    // Bit patterns, so that a zero's sign or a NaN's payload that changed counts as a change.
    const auto same = [](float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); };
    const auto sameVector = [&](const Vector3& a, const Vector3& b) {
        return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z);
    };
    size_t k = 0;
    bool match = true;
    forEachArcEdge(*this, [&](int i, const Vector3& S, const Vector3& E, const Vector3& D, const Vector3& N, float c) {
        if (!match)
            return;
        if (k >= kept->size()) {
            match = false;
            return;
        }
        const ArcCacheLevels::Edge& e = (*kept)[k++];
        match = e.index == i && sameVector(e.S, S) && sameVector(e.D, arcMode == 0 ? D : E) && sameVector(e.N, N) &&
                same(e.c, c) && same(e.value, vertices[size_t(i)].arcValue);
    });
    return match && k == kept->size();
}

void SingleLine::buildEveryLevelInto(ArcCacheLevels& caches) const
{
    forEachArcEdge(*this, [&](int i, const Vector3& S, const Vector3& E, const Vector3& D, const Vector3& N, float c) {
        const float value = vertices[size_t(i)].arcValue;
        if (arcMode == 0) {
            // Every level's entry first, in level order, then all levels from one frame.
            std::vector<Vector3>* outs[kCacheLevels];
            for (int j = 0; j < kCacheLevels; ++j)
                outs[j] = &caches.level(j)[i];
            tessellateArcByRadiusLevels(S, D, N, c, value, kLevelSegments, kCacheLevels, outs);
            return;
        }
        for (int j = 0; j < kCacheLevels; ++j)
            tessellateArcByBulge(S, E, N, value, kLevelSegments[j], caches.level(j)[i]);
    });
}

void tessellateArcByRadius(const Vector3& S, const Vector3& D, const Vector3& N, float c, float value,
                           int levelSegments, std::vector<Vector3>& out)
{
    std::vector<Vector3>* outs[1] = {&out};
    tessellateArcByRadiusLevels(S, D, N, c, value, &levelSegments, 1, outs);
}

void tessellateArcByRadiusLevels(const Vector3& S, const Vector3& D, const Vector3& N, float c, float value,
                                 const int* levelSegments, int levels, std::vector<Vector3>* const* outs)
{
    // A value that is not a finite number draws no arc: the edge stays straight.
    if (!std::isfinite(value))
        return;
    const Vector3 Y = N.crossProduct(D);
    const Quaternion F(D, Y, N);
    float r = std::fabs(value);
    if (c > 2 * r)
        r = c / 2;
    const float h = std::asin(std::min(1.0f, (c / 2) / r));
    const float a0 = value < 0 ? -(h + VORN::Math::HALF_PI) : h + VORN::Math::HALF_PI;
    bool centred = false;
    Vector3 C;
    for (int j = 0; j < levels; ++j) {
        const int n = arcPieceCount(std::ceil(float(std::max(levelSegments[j], 6)) * h / VORN::Math::PI));
        if (n <= 0)
            continue;
        float step = 2 * h / float(n);
        if (value < 0)
            step = -step;
        if (!centred) {
            C = S - F * Vector3(r * std::cos(a0), r * std::sin(a0), 0);
            centred = true;
        }
        std::vector<Vector3>& out = *outs[j];
        out.reserve(out.size() + size_t(n - 1));
        for (int k = 1; k < n; ++k) {
            const float a = a0 - float(k) * step;
            out.push_back(C + F * Vector3(r * std::cos(a), r * std::sin(a), 0));
        }
    }
}

void tessellateArcByBulge(const Vector3& S, const Vector3& E, const Vector3& N, float b, int levelSegments,
                          std::vector<Vector3>& out)
{
    if (!std::isfinite(b))
        return;
    const float q = std::atan(std::fabs(b));
    const int n = arcPieceCount(std::ceil(float(levelSegments) * 2 * q / VORN::Math::PI));
    if (n <= 0)
        return;
    const Vector3 chord = E - S;
    const float c = chord.length();
    if (c == 0)
        return;
    const Vector3 D = chord / c;
    const Vector3 Y = N.crossProduct(D).normalisedCopy();
    const Quaternion F(D, Y, N);
    const Quaternion Finv = F.Inverse();
    const Vector3 s = Finv * S;
    const Vector3 e = Finv * E;
    const float half = c / 2;
    const float R = half / std::sin(2 * q);
    const float u = std::sqrt(std::max(0.0f, R * R - half * half));
    const float mx = (s.x + e.x) / 2;
    float step = 4 * q / float(n);
    const bool flipped = (b > 0 && (N.x > 0.9f || N.y > 0.9f || N.z > 0.9f)) ||
                         (b < 0 && (N.x < -0.9f || N.y < -0.9f || N.z < -0.9f));
    float cy;
    if (flipped) {
        step = -step;
        cy = std::fabs(b) < 1 ? s.y - u : s.y + u;
    } else {
        cy = std::fabs(b) > 1 ? s.y - u : s.y + u;
    }
    float dx = s.x - mx;
    float dy = s.y - cy;
    const float cs = std::cos(step), sn = std::sin(step);
    out.reserve(out.size() + size_t(n - 1));
    for (int k = 1; k < n; ++k) {
        const float ndx = cs * dx - sn * dy;
        const float ndy = sn * dx + cs * dy;
        dx = ndx;
        dy = ndy;
        out.push_back(F * Vector3(mx + dx, cy + dy, s.z));
    }
}

int SingleLine::cacheLevelFor(int segmentCount)
{
    if (segmentCount >= 24) return 0;
    if (segmentCount >= 20) return 1;
    if (segmentCount >= 16) return 2;
    if (segmentCount >= 12) return 3;
    if (segmentCount >= 8) return 4;
    return 5;
}

const std::vector<Vector3>& SingleLine::getArcPoints(int i, int segmentCount) const
{
    if (segmentCount < 0) {
        if (i < 0 || size_t(i) >= vertices.size())
            return kNoPoints;
        segmentCount = vertices[size_t(i)].segmentsPerCircle;
    }
    const ArcCache& cache = arcCaches[cacheLevelFor(segmentCount)];
    auto it = cache.find(i);
    return it == cache.end() ? kNoPoints : it->second;
}

int SingleLine::getTessellatedPointCount(int segmentCount) const
{
    int count = int(vertices.size());
    if (segmentCount < 0) {
        for (size_t i = 0; i < vertices.size(); ++i)
            if (vertices[i].arcValue != 0 && (i > 0 || closed))
                count += int(getArcPoints(int(i), segmentCount).size());
        return count;
    }
    // A line whose caches kept no arc edge has no entries at any level.
    if (arcCaches.empty())
        return count;
    // One level for every vertex: the entries of its cache, each for the arc vertex it names,
    // rather than one search per vertex; read from the flat list of their sizes where the fill
    // kept one (the same entries in the same order), not node by node through the map.
    const int level = cacheLevelFor(segmentCount);
    if (const ArcCacheLevels::EntrySizes* sizes = arcCaches.entrySizes(level)) {
        const size_t n = vertices.size();
        for (const auto& [i, points] : *sizes)
            if (i >= 0 && size_t(i) < n && vertices[size_t(i)].arcValue != 0 && (i > 0 || closed))
                count += points;
        return count;
    }
    for (const auto& [i, points] : arcCaches[level])
        if (i >= 0 && size_t(i) < vertices.size() && vertices[size_t(i)].arcValue != 0 && (i > 0 || closed))
            count += int(points.size());
    return count;
}

std::vector<Vector3> SingleLine::getTessellatedPoints(int segmentCount) const
{
    std::vector<Vector3> points;
    points.reserve(size_t(getTessellatedPointCount(segmentCount)));
    for (size_t i = 0; i < vertices.size(); ++i) {
        if (vertices[i].arcValue != 0 && (i > 0 || closed)) {
            const auto& arc = getArcPoints(int(i), segmentCount);
            points.insert(points.end(), arc.begin(), arc.end());
        }
        points.push_back(vertices[i].position());
    }
    return points;
}

int SingleLine::edgeOfTessellatedSegment(int k, int segmentCount) const
{
    const int n = int(vertices.size());
    int running = 0;
    for (int v = 0; v < n; ++v) {
        if (vertices[size_t(v)].arcValue != 0 && (v > 0 || closed))
            running += int(getArcPoints(v, segmentCount).size());
        running += 1;
        if (running > k + 1)
            return std::max(v - 1, 0);
    }
    return n - 1;
}

std::vector<int> SingleLine::edgesOfTessellatedSegments(int count, int segmentCount) const
{
    // The running count of edgeOfTessellatedSegment only grows along the vertices, so the vertex
    // it stops at only moves forward as k grows.
    const int n = int(vertices.size());
    std::vector<int> edges;
    edges.reserve(size_t(std::max(count, 0)));
    int v = 0, running = 0;
    bool counted = false;  // running includes vertex v
    for (int k = 0; k < count; ++k) {
        int found = n - 1;
        while (v < n) {
            if (!counted) {
                if (vertices[size_t(v)].arcValue != 0 && (v > 0 || closed))
                    running += int(getArcPoints(v, segmentCount).size());
                running += 1;
                counted = true;
            }
            if (running > k + 1) {
                found = std::max(v - 1, 0);
                break;
            }
            ++v;
            counted = false;
        }
        edges.push_back(found);
    }
    return edges;
}

// ---- measures ------------------------------------------------------------------------------------

// Length of the edge ending at vertex i; arcs along their level-0 points.
namespace {

// Length of the edge ending at vertex i along the given interior arc points (none: straight),
// arc edges scaled by the arc length factor when asked; pieces receives every piece.
float measureEdgeAlong(const SingleLine& line, const std::vector<Vector3>& arc, int i, bool scaled,
                       std::vector<float>* pieces)
{
    const auto& vertices = line.vertices;
    const int n = int(vertices.size());
    const int si = i == 0 ? n - 1 : i - 1;
    const Vector3 S = vertices[size_t(si)].position();
    const Vector3 E = vertices[size_t(i)].position();
    if (vertices[size_t(i)].arcValue == 0) {
        const float d = S.distance(E);
        if (pieces) pieces->push_back(d);
        return d;
    }
    float sum = 0;
    Vector3 prev = S;
    for (const Vector3& p : arc) {
        const float d = prev.distance(p);
        if (pieces) pieces->push_back(d);
        sum += d;
        prev = p;
    }
    const float d = prev.distance(E);
    if (pieces) pieces->push_back(d);
    sum += d;
    return scaled ? sum * SingleLine::kArcLengthFactor : sum;
}

// The sum of the scaled edge lengths (the closing edge first), arcs along the level-0 points of
// the given map, which is walked once in key order.
float sumEdgeLengths(const SingleLine& line, const SingleLine::ArcCache& level0)
{
    static_assert(SingleLine::kLevelSegments[0] == 24, "edges are measured along the level-0 points");
    const int n = int(line.vertices.size());
    if (n < 2)
        return 0;
    auto next = level0.begin();
    auto edge = [&](int i) {
        if (line.vertices[size_t(i)].arcValue == 0)
            return measureEdgeAlong(line, kNoPoints, i, true, nullptr);
        while (next != level0.end() && next->first < i)
            ++next;
        const bool found = next != level0.end() && next->first == i;
        return measureEdgeAlong(line, found ? next->second : kNoPoints, i, true, nullptr);
    };
    float total = 0;
    if (line.closed)
        total += edge(0);
    for (int i = 1; i < n; ++i)
        total += edge(i);
    return total;
}

// A key of everything a length is summed from besides the caches: the vertex count, closed,
// and each vertex's position and arc value (bit patterns, so -0 and NaN payloads count).
// Each of the four values of a vertex is mixed into a lane of its own, so that the lanes' multiply
// chains run side by side; the lanes are folded together at the end.
uint64_t vertexKeyOf(const SingleLine& line)
{
    const uint64_t seed = 0x9E3779B97F4A7C15ull ^ (uint64_t(line.vertices.size()) << 1) ^ uint64_t(line.closed);
    uint64_t lanes[4] = {seed, seed ^ 0x243F6A8885A308D3ull, seed ^ 0x13198A2E03707344ull, seed ^ 0xA4093822299F31D0ull};
    auto mix = [](uint64_t& h, uint64_t bits) {
        h ^= bits;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
    };
    // Two vertices per round: each lane takes one value of each, so that the four chains run
    // side by side over half as many rounds.
    const size_t n = line.vertices.size();
    size_t i = 0;
    for (; i + 1 < n; i += 2) {
        const auto& a = line.vertices[i];
        const auto& b = line.vertices[i + 1];
        mix(lanes[0], uint64_t(std::bit_cast<uint32_t>(a.x)) | uint64_t(std::bit_cast<uint32_t>(b.x)) << 32);
        mix(lanes[1], uint64_t(std::bit_cast<uint32_t>(a.y)) | uint64_t(std::bit_cast<uint32_t>(b.y)) << 32);
        mix(lanes[2], uint64_t(std::bit_cast<uint32_t>(a.z)) | uint64_t(std::bit_cast<uint32_t>(b.z)) << 32);
        mix(lanes[3], uint64_t(std::bit_cast<uint32_t>(a.arcValue)) | uint64_t(std::bit_cast<uint32_t>(b.arcValue)) << 32);
    }
    if (i < n) {
        const auto& v = line.vertices[i];
        mix(lanes[0], std::bit_cast<uint32_t>(v.x));
        mix(lanes[1], std::bit_cast<uint32_t>(v.y));
        mix(lanes[2], std::bit_cast<uint32_t>(v.z));
        mix(lanes[3], std::bit_cast<uint32_t>(v.arcValue));
    }
    uint64_t h = lanes[0];
    for (int k = 1; k < 4; ++k) {
        mix(h, lanes[k]);
        h ^= h >> 32;
    }
    return h;
}

}  // namespace

float SingleLine::measureEdge(int i, bool scaled, std::vector<float>* pieces) const
{
    return measureEdgeAlong(*this, vertices[size_t(i)].arcValue == 0 ? kNoPoints : getArcPoints(i, 24), i, scaled,
                            pieces);
}

float SingleLine::getLength()
{
    buildArcCaches();
    // Straight edges are summed at once; arc edges walk their level-0 points, so their sum is
    // kept beside the caches per vertex set, as measureLength keeps it.
    if (!hasArcEdges())
        return lengthOnCaches();
    while (!tryTake(cacheBusy))
        std::this_thread::yield();
    float total;
    if (!cacheStale.load(std::memory_order_acquire)) {
        const uint64_t key = vertexKeyOf(*this);
        if (!measuredLength.valid || measuredLength.vertexKey != key)
            measuredLength = {key, sumEdgeLengths(*this, arcCaches[0]), true};
        total = measuredLength.value;
    } else {
        // Marked stale again since the build: summed on the caches in place.
        total = sumEdgeLengths(*this, arcCaches[0]);
    }
    release(cacheBusy);
    return total;
}

float SingleLine::lengthOnCaches() const { return sumEdgeLengths(*this, arcCaches[0]); }

float SingleLine::measureLength() const
{
    // Straight edges never read the caches, and the caches' block is not looked at either: a
    // builder on another thread may be publishing a new one.
    static const ArcCache kNoArcs;
    if (!hasArcEdges())
        return sumEdgeLengths(*this, kNoArcs);
    // Valid caches are read under the busy flag, as a copy would take them.
    while (!tryTake(cacheBusy))
        std::this_thread::yield();
    if (!cacheStale.load(std::memory_order_acquire)) {
        // Kept per vertex set, so vertices changed without marking the caches stale are
        // measured again on the caches, as getLength would.
        const uint64_t key = vertexKeyOf(*this);
        if (!measuredLength.valid || measuredLength.vertexKey != key)
            measuredLength = {key, sumEdgeLengths(*this, arcCaches[0]), true};
        const float total = measuredLength.value;
        release(cacheBusy);
        return total;
    }
    release(cacheBusy);
    // Stale caches: the points a build would publish, built aside from the vertices.
    ArcCacheLevels fresh;
    buildCachesInto(fresh);
    return sumEdgeLengths(*this, fresh[0]);
}

void SingleLine::getEdgeLengths(std::vector<float>& out)
{
    buildArcCaches();
    const int n = int(vertices.size());
    if (n < 2)
        return;
    if (closed)
        out.push_back(measureEdge(0, true, nullptr));
    for (int i = 1; i < n; ++i)
        out.push_back(measureEdge(i, true, nullptr));
}

void SingleLine::getSegmentLengths(std::vector<float>& out)
{
    buildArcCaches();
    const int n = int(vertices.size());
    if (n < 2)
        return;
    if (closed)
        measureEdge(0, false, &out);
    for (int i = 1; i < n; ++i)
        measureEdge(i, false, &out);
}

namespace {

// The area of a ring as a line's area is measured: each point turned by the orientation (unless
// it is the identity), coordinates within 1e-5 of zero taken as zero, the ring triangulated and
// the triangles' areas summed in order. addPoints(add) hands every point of the ring to add in
// order. Ring and triangles are the thread's own, kept from ring to ring.
template <class AddPoints>
float triangulatedRingArea(const Quaternion& orientation, AddPoints&& addPoints)
{
    const bool rotate = !(orientation == Quaternion::IDENTITY);
    thread_local std::vector<earcut::Ring> rings(1);
    thread_local std::vector<uint32_t> tris;
    earcut::Ring& ring = rings.front();
    ring.clear();
    auto add = [&](Vector3 p) {
        if (rotate)
            p = orientation * p;
        float x = std::fabs(p.x) < 1e-5f ? 0.0f : p.x;
        float y = std::fabs(p.y) < 1e-5f ? 0.0f : p.y;
        ring.push_back({double(x), double(y)});
    };
    addPoints(add);
    // A ring of a few points is mostly clipped whole in the clipper's first pass: its triangles
    // are then found in place, without the clipper's lists.
    uint32_t few[3 * (kSmallRingPoints - 2)];
    size_t corners = 0;
    const uint32_t* corner = few;
    if (!smallRingTriangles(ring, few, corners)) {
        triangulateRingsInto(rings, tris);
        corner = tris.data();
        corners = tris.size();
    }
    float area = 0;
    for (size_t k = 0; k + 2 < corners; k += 3) {
        const float xa = float(ring[corner[k]][0]), ya = float(ring[corner[k]][1]);
        const float xb = float(ring[corner[k + 1]][0]), yb = float(ring[corner[k + 1]][1]);
        const float xc = float(ring[corner[k + 2]][0]), yc = float(ring[corner[k + 2]][1]);
        area += std::fabs((yc - ya) * (xb - xa) - (yb - ya) * (xc - xa)) / 2;
    }
    // A very large outline's lists are not kept for the thread.
    if (ring.capacity() > (size_t(1) << 16)) {
        earcut::Ring().swap(ring);
        std::vector<uint32_t>().swap(tris);
    }
    return area;
}

}  // namespace

float SingleLine::getArea()
{
    if (!closed)
        return 0;
    buildArcCaches();
    // (Nothing below measures another line's area while the ring is filled.)
    return triangulatedRingArea(orientation, [&](auto& add) {
        for (size_t i = 0; i < vertices.size(); ++i) {
            if (vertices[i].arcValue != 0)
                for (const Vector3& p : getArcPoints(int(i), 24))
                    add(p);
            add(vertices[i].position());
        }
    });
}

float closedAreaOfPlainPoints(const Vector3* points, size_t count)
{
    if (count == 0)
        return 0;
    // The orientation addPoint leaves: worked out again after each point from the coordinates
    // zero at every point so far, kept once no coordinate is zero at all of them.
    constexpr float tol = 1e-4f;
    bool xZero = true, yZero = true, zZero = true;
    const Quaternion* turn = &Quaternion::IDENTITY;
    static const Quaternion yToZ = Vector3::UNIT_Y.getRotationTo(Vector3::UNIT_Z);
    static const Quaternion xToZ = Vector3::UNIT_X.getRotationTo(Vector3::UNIT_Z);
    for (size_t i = 0; i < count && (xZero || yZero || zZero); ++i) {
        xZero = xZero && std::fabs(points[i].x) <= tol;
        yZero = yZero && std::fabs(points[i].y) <= tol;
        zZero = zZero && std::fabs(points[i].z) <= tol;
        if (xZero || yZero || zZero)
            turn = yZero ? &yToZ : xZero ? &xToZ : &Quaternion::IDENTITY;
    }
    return triangulatedRingArea(*turn, [&](auto& add) {
        for (size_t i = 0; i < count; ++i)
            add(points[i]);
    });
}

void SingleLine::reverse()
{
    std::reverse(vertices.begin(), vertices.end());
    const size_t n = vertices.size();
    if (n > 1) {
        // Each arc value belongs to the edge ending at its vertex: after the reversal that edge
        // ends at the following vertex.
        const float last = vertices[n - 1].arcValue;
        for (size_t i = n - 1; i > 0; --i)
            vertices[i].arcValue = vertices[i - 1].arcValue;
        vertices[0].arcValue = last;
        // A bulge's side is taken against a fixed normal and the chord direction, which the
        // reversal turns round: negate it to keep the arc where it was. (A radius's side is taken
        // against a normal found along the line, which turns round with it.)
        if (arcMode != 0)
            for (Vertex& v : vertices)
                v.arcValue = -v.arcValue;
    }
    markArcsStale();
}

// ---- free helpers --------------------------------------------------------------------------------

int arcSegmentsForRatio(float reference, float radius)
{
    const float q = radius / reference;
    if (!(q > 0)) return 26;
    if (q <= 0.01f) return 6;
    if (q <= 0.025f) return 8;
    if (q <= 0.04f) return 12;
    if (q <= 0.06f) return 16;
    if (q <= 0.09f) return 20;
    if (q <= 0.13f) return 24;
    return 26;
}

float signedAngle(const Vector3& u, const Vector3& w, const Vector3& ref)
{
    const Vector3 c = u.crossProduct(w);
    const Vector3 n = c.normalisedCopy();
    const float denom = std::sqrt(u.squaredLength() * w.squaredLength());
    if (!(denom > 0))
        return 0;
    float angle = std::atan2(c.length() / denom, u.dotProduct(w) / denom);
    if (ref.squaredLength() > 1e-4f && ref.dotProduct(n) < 0)
        angle = -angle;
    return angle;
}

}  // namespace zel
