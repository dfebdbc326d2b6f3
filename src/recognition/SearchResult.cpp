#include "recognition/SearchResult.h"

#include <atomic>
#include <cmath>
#include <limits>

#include "model/BaseObject.h"
#include "model/Wall.h"
#include "recognition/BPCSearch.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/Plane.h"
#include "vorn/core/Quaternion.h"

namespace zel {

namespace {
std::atomic<uint32_t> searchResultIdCounter{0};

template <class F>
void forEachPoint(SearchResult& r, F&& f)
{
    for (VORN::Vector3& p : r.recognisedOutline)
        f(p);
    for (VORN::Vector3& p : r.editedOutline)
        f(p);
    for (auto& [a, b] : r.openings) {
        f(a);
        f(b);
    }
    for (VORN::Vector3& p : r.directionSegments)
        f(p);
}
}  // namespace

SearchResult::SearchResult() : id(searchResultIdCounter.fetch_add(1, std::memory_order_relaxed) + 1) {}

SearchResult::SearchResult(int32_t kind_) : SearchResult() { kind = kind_; }

void SearchResult::copyFrom(const SearchResult& source)
{
    kind = source.kind;
    locked = source.locked;
    hidden = source.hidden;
    excluded = source.excluded;
    recognisedOutline = source.recognisedOutline;
    editedOutline = source.editedOutline;
    openings = source.openings;
    name = source.name;
    directionSegments = source.directionSegments;
    linkMode = source.linkMode;
}

void SearchResult::moveBy(const VORN::Vector3& offset, BaseObject* mover)
{
    const VORN::Vector3 flat(offset.x, 0.0f, offset.z);
    forEachPoint(*this, [&](VORN::Vector3& p) { p += flat; });
    if (modelObject && modelObject != mover)
        modelObject->setPosition(modelObject->getPosition() + flat, false, false);
}

void SearchResult::rotateAbout(const VORN::Vector3& centre, const VORN::Quaternion& rotation, BaseObject* mover)
{
    forEachPoint(*this, [&](VORN::Vector3& p) { p = rotation * (p - centre) + centre; });
    if (modelObject && modelObject != mover)
        modelObject->rotateAbout(centre, rotation, false, false);
}

void SearchResult::mirror(const VORN::Matrix4& reflection)
{
    forEachPoint(*this, [&](VORN::Vector3& p) { p = reflection * p; });
}

void SearchResult::setHidden(bool value)
{
    // The drawing-side markers that follow this flag come with the recognition code.
    hidden = value;
}

const VORN::FastArray<VORN::Vector3>& SearchResult::outline() const
{
    return editedOutline.empty() ? recognisedOutline : editedOutline;
}

void SearchResult::addLinkedObject(const std::shared_ptr<BaseObject>& object)
{
    for (const std::weak_ptr<BaseObject>& link : links)
        if (link.lock() == object)
            return;
    links.push_back(object);
}

std::vector<std::shared_ptr<BaseObject>> SearchResult::linkedObjects() const
{
    std::vector<std::shared_ptr<BaseObject>> out;
    for (const std::weak_ptr<BaseObject>& link : links)
        if (auto object = link.lock())
            out.push_back(std::move(object));
    return out;
}

// ---- Recognised member data ----------------------------------------------------------------

std::vector<std::shared_ptr<SearchResult>> SearchResult::linkedResults() const
{
    std::vector<std::shared_ptr<SearchResult>> out;
    for (const auto& link : resultLinks)
        if (auto other = link.lock(); other && !other->hidden)
            out.push_back(std::move(other));
    return out;
}

void SearchResult::linkResult(const std::shared_ptr<SearchResult>& other)
{
    if (!other)
        return;
    for (const auto& link : resultLinks)
        if (link.lock() == other)
            return;
    resultLinks.push_back(other);
}

std::vector<std::shared_ptr<BaseObject>> SearchResult::liveModels() const
{
    std::vector<std::shared_ptr<BaseObject>> out;
    for (auto& object : linkedObjects())
        if (!object->isRemoved())
            out.push_back(std::move(object));
    return out;
}

std::shared_ptr<BaseObject> SearchResult::findBeamModel() const
{
    for (auto& object : linkedObjects())
        if (object->getTypeFlag() == 0x200)
            return object;
    return nullptr;
}

SearchResult::Box SearchResult::boundingBox() const
{
    const WallBox b = wallBoundingBox(recognisedOutline);
    return Box{b.width, b.first, b.second};
}

void SearchResult::setColumnTypeName(const std::string& value)
{
    if (value == columnTypeName)
        return;
    columnTypeName = value;
    labelChanged = true;
}

std::shared_ptr<SearchResult> SearchResult::findNeighbourResultAlongRay(const BPCSearch& search,
                                                                        const VORN::Vector2& from,
                                                                        const VORN::Vector2& direction,
                                                                        int32_t wanted, float* distance) const
{
    if (distance)
        *distance = -1.0f;
    const auto list = search.results.find(wanted);
    if (list == search.results.end())
        return nullptr;
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    if (!(length > 1e-9f))
        return nullptr;
    const VORN::Vector2 d(direction.x / length, direction.y / length);
    std::shared_ptr<SearchResult> nearest;
    float best = std::numeric_limits<float>::max();
    for (const auto& candidate : list->second) {
        if (!candidate || candidate.get() == this || candidate->hidden)
            continue;
        const VORN::FastArray<VORN::Vector3>& ring = candidate->outline();
        const size_t n = ring.size();
        for (size_t i = 0; n >= 2 && i < n; ++i) {
            // Ray from + t d against the edge a + u (b - a), t > 0 and u in [0, 1].
            const VORN::Vector3& a3 = ring[i];
            const VORN::Vector3& b3 = ring[(i + 1) % n];
            const float ex = b3.x - a3.x, ez = b3.z - a3.z;
            const float denominator = d.x * ez - d.y * ex;
            if (std::fabs(denominator) < 1e-12f)
                continue;
            const float wx = a3.x - from.x, wz = a3.z - from.y;
            const float t = (wx * ez - wz * ex) / denominator;
            const float u = (wx * d.y - wz * d.x) / denominator;
            if (t > 0 && u >= 0 && u <= 1 && t < best)
                best = t, nearest = candidate;
        }
    }
    if (nearest && distance)
        *distance = best;
    return nearest;
}

SearchResult::EdgeNeighbour SearchResult::findNeighbourResultAlongEdge(const BPCSearch& search, int32_t kind,
                                                                       const VORN::Vector2& first,
                                                                       const VORN::Vector2& second,
                                                                       const VORN::Vector2& direction) const
{
    EdgeNeighbour out;
    for (const VORN::Vector2& from : {first, second}) {
        float t = -1.0f;
        auto hit = findNeighbourResultAlongRay(search, from, direction, kind, &t);
        if (hit && (!out.result || t < out.distance)) {
            out.result = std::move(hit);
            out.distance = t;
        }
    }
    if (out.result)
        out.width = out.result->boundingBox().width;
    return out;
}

}  // namespace zel
