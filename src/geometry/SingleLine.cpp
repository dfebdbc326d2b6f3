// SingleLine: construction, copies, orientation, arc caches, tessellation and measures.
#include "geometry/SingleLine.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <thread>
#include <utility>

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

}  // namespace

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

SingleLine::~SingleLine() = default;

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
    while (!tryTake(const_cast<std::atomic<uint8_t>&>(other.cacheBusy)))
        std::this_thread::yield();
    const bool stale = other.cacheStale.load(std::memory_order_acquire);
    if (!stale) {
        for (int j = 0; j < kCacheLevels; ++j)
            arcCaches[j] = other.arcCaches[j];
    } else {
        for (auto& cache : arcCaches)
            cache.clear();
    }
    release(const_cast<std::atomic<uint8_t>&>(other.cacheBusy));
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
            for (int j = 0; j < kCacheLevels; ++j)
                arcCaches[j].swap(other.arcCaches[j]);
            const bool mine = cacheStale.load(std::memory_order_relaxed);
            cacheStale.store(other.cacheStale.load(std::memory_order_relaxed), std::memory_order_relaxed);
            other.cacheStale.store(mine, std::memory_order_relaxed);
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
    if (arcValue != 0)
        cacheStale.store(true, std::memory_order_release);
    updateOrientation();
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
    if (yZero)
        orientation = Vector3::UNIT_Y.getRotationTo(Vector3::UNIT_Z);
    else if (xZero)
        orientation = Vector3::UNIT_X.getRotationTo(Vector3::UNIT_Z);
    else
        orientation = Quaternion::IDENTITY;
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

}  // namespace zel
