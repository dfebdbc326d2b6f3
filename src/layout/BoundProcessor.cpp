#include "layout/BoundProcessor.h"

#include <cmath>

#include "geometry/MultiLine.h"
#include "geometry/Shape3D.h"
#include "model/BaseObject.h"

namespace zel {

using VORN::Vector2;

void BoundProcessor::addLine(const SingleLine& line)
{
    const auto& v = line.vertices;
    const size_t n = v.size();
    if (n < 2) return;
    auto add = [&](const SingleLine::Vertex& p, const SingleLine::Vertex& q) {
        const Vector2 a(p.x, p.z), b(q.x, q.z);
        if ((b - a).squaredLength() > 0) segments.push_back({a, b});
    };
    for (size_t i = 1; i < n; ++i)
        add(v[i - 1], v[i]);
    if (line.closed && n > 2) add(v[n - 1], v[0]);
}

void BoundProcessor::addItems(const std::vector<std::shared_ptr<BaseObject>>& items)
{
    for (const auto& item : items) {
        const auto* shape = dynamic_cast<const Shape3D*>(item.get());
        if (!shape || !shape->outline) continue;
        for (const SingleLine& line : shape->outline->lines)
            addLine(line);
    }
}

namespace {

// Joins b into a when they are collinear and touch or overlap; true when joined.
bool tryJoin(BoundProcessor::Segment& a, const BoundProcessor::Segment& b, float cosTolerance, float distance)
{
    const Vector2 da = a.b - a.a, db = b.b - b.a;
    const float la = da.length(), lb = db.length();
    if (la <= 0 || lb <= 0) return false;
    const Vector2 u = da / la;
    if (std::fabs(u.dotProduct(db / lb)) < cosTolerance) return false;
    // Both ends of b within the distance of a's line.
    auto off = [&](const Vector2& p) { return std::fabs(u.crossProduct(p - a.a)); };
    if (off(b.a) > distance || off(b.b) > distance) return false;
    const float s0 = 0, s1 = la;
    float t0 = u.dotProduct(b.a - a.a), t1 = u.dotProduct(b.b - a.a);
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > s1 + distance || t1 < s0 - distance) return false;
    const float lo = std::min(s0, t0), hi = std::max(s1, t1);
    const Vector2 origin = a.a;
    a.a = origin + u * lo;
    a.b = origin + u * hi;
    return true;
}

}  // namespace

void BoundProcessor::mergeCollinear(float angleTolerance, float distanceTolerance)
{
    const float cosTolerance = std::cos(angleTolerance);
    bool joined = true;
    while (joined) {
        joined = false;
        for (size_t i = 0; i < segments.size(); ++i)
            for (size_t j = i + 1; j < segments.size();) {
                if (tryJoin(segments[i], segments[j], cosTolerance, distanceTolerance)) {
                    segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(j));
                    joined = true;
                } else {
                    ++j;
                }
            }
    }
}

void BoundProcessor::extendEnds(float d)
{
    for (Segment& s : segments) {
        Vector2 u = s.b - s.a;
        const float l = u.length();
        if (l <= 0) continue;
        u = u / l;
        s.a = s.a - u * d;
        s.b = s.b + u * d;
    }
}

}  // namespace zel
