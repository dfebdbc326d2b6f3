// The identification record of a slab panel for the numbering of identical panels: built as seen
// from two opposite corners and merged, so a panel and its copy turned by a half-turn in plan
// give equal records. Lengths are whole millimetres + 32000.
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <mutex>
#include <set>

#include "catalogue/ComponentNumbering.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "vorn/core/Math.h"
#include "vorn/core/Quaternion.h"

namespace zel {

using VORN::Vector3;

namespace {

uint32_t plain(int64_t v) { return uint32_t(int32_t(v)); }
int64_t nearest(double v) { return std::llround(v); }
uint32_t encode(double metres) { return plain(nearest(metres * 1000.0) + 32000); }

struct View {
    int32_t direction = 0;
    Vector3 corner{0, 0, 0};
    Vector3 operator()(const Vector3& p) const { return (direction == 0 ? p : -p) - corner; }
};

// Where the points of one loop seen from the corner start: at the lowest in X, then Z, where
// values within 0.4 mm of the best so far are compared on the other axis.
size_t outlineStart(const View& view, const SingleLine& line)
{
    float bx = FLT_MAX, bz = FLT_MAX;
    size_t best = 0, i = 0;
    for (const auto& v : line.vertices) {
        const Vector3 p = view(v.position());
        const float x = p.x, z = p.z;
        const float dx = x - bx, dz = z - bz;
        bool better;
        if (!(std::fabs(dx) <= 4e-4f) && !(std::fabs(dz) <= 4e-4f))
            better = x < bx;
        else if (std::fabs(dx) > std::fabs(dz))
            better = x < bx;
        else
            better = z < bz;
        if (better) {
            bx = x;
            bz = z;
            best = i;
        }
        ++i;
    }
    return best;
}

// The points of one loop seen from the corner, starting at its outlineStart.
std::vector<Vector3> collectOutlinePoints(const View& view, const SingleLine& line)
{
    std::vector<Vector3> points;
    points.reserve(line.vertices.size());
    for (const auto& v : line.vertices)
        points.push_back(view(v.position()));
    std::rotate(points.begin(), points.begin() + std::ptrdiff_t(outlineStart(view, line)), points.end());
    return points;
}

void appendPoints(std::vector<uint32_t>& list, const std::vector<Vector3>& points)
{
    for (const Vector3& p : points) {
        list.push_back(encode(p.x));
        list.push_back(encode(p.z));
    }
}

bool lessXZ(const Vector3& a, const Vector3& b)
{
    if (std::fabs(a.x - b.x) > 1e-5f)
        return a.x < b.x;
    return a.z < b.z;
}

void appendBarGroupKey(const View& view, const RebarBatch* group, std::vector<uint32_t>& lengths,
                       std::vector<uint32_t>& diameters, std::vector<uint32_t>& positions)
{
    if (!group)
        return;
    struct Key {
        uint32_t z, x, diameter, length;
    };
    std::vector<Key> keys;
    for (const auto& bar : group->copyRebarList(false)) {
        if (bar->kindFlag == RebarKind::Hoop || bar->kindFlag == RebarKind::Hoop2)
            continue;
        MultiLine shape;
        Vector3 offset;
        float radius;
        {
            std::lock_guard lock(bar->mutex);
            shape = bar->shape;
            offset = bar->offset;
            radius = bar->radius;
        }
        if (shape.lines.empty() || shape.lines.front().vertices.empty() || shape.lines.back().vertices.empty())
            continue;
        const Vector3 ref = view.direction == 0 ? shape.lines.front().vertices.front().position() + offset
                                                : -(shape.lines.back().vertices.back().position() + offset);
        const Vector3 p = ref - view.corner;
        double length = 0;
        for (SingleLine& line : shape.lines)
            length += line.getLength();
        keys.push_back({encode(p.z), encode(p.x), plain(nearest(double(radius) * 2000.0) + 32000), encode(length)});
    }
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        return a.x != b.x ? a.x < b.x : a.z < b.z;
    });
    for (const Key& k : keys) {
        lengths.push_back(k.length);
        diameters.push_back(k.diameter);
        positions.push_back(k.x);
        positions.push_back(k.z);
    }
}

}  // namespace

std::shared_ptr<IDData> subPlate::makeIdHalf(int32_t direction, const Vector3& max, const Vector3& min,
                                             bool outlineOnly) const
{
    const std::shared_ptr<plateSetting> inForce = effectivePlateSetting();
    const plateSetting& S = *inForce;
    auto record = std::make_shared<IDData>();
    record->typeFlag = kTypeFlag;
    record->kind = S.jointMode != 0 ? 1 : 0;
    auto& L = record->lists;

    L[0] = {encode(max.x - min.x), encode(max.z - min.z), encode(S.panelThickness)};
    View view{direction, direction == 0 ? min : -max};

    SingleLineList loops;
    SingleLineList mapLoops;
    {
        auto* self = const_cast<subPlate*>(this);
        std::lock_guard<VORN::LightweightMutex> guard(self->lock);
        loops = activeOutline().lines;
        std::set<const MultiLine*> met{outline.get()};
        for (const auto& [key, profile] : profiles) {
            (void)key;
            if (!profile || !met.insert(profile.get()).second || profile->lines.empty())
                continue;
            mapLoops.push_back(profile->lines.front());
        }
    }
    if (!loops.empty())
        appendPoints(L[1], collectOutlinePoints(view, loops.front()));
    for (const SingleLine& loop : mapLoops)
        appendPoints(L[1], collectOutlinePoints(view, loop));

    if (!outlineOnly) {
        std::vector<std::vector<Vector3>> openings;
        for (size_t i = 1; i < loops.size(); ++i) {
            if (loops[i].vertices.empty())
                continue;
            std::vector<Vector3> points;
            for (const auto& v : loops[i].vertices)
                points.push_back(view(v.position()));
            size_t start = 0;
            for (size_t k = 1; k < points.size(); ++k)
                if (lessXZ(points[k], points[start]))
                    start = k;
            std::rotate(points.begin(), points.begin() + std::ptrdiff_t(start), points.end());
            openings.push_back(std::move(points));
        }
        std::stable_sort(openings.begin(), openings.end(),
                         [](const auto& a, const auto& b) { return lessXZ(a.front(), b.front()); });
        for (const auto& loop : openings)
            appendPoints(L[2], loop);

        if (trusses) {
            L[4].push_back(plain(S.trussTypeIndex));
            struct Key {
                uint32_t y, z, x, length;
            };
            std::vector<Key> keys;
            for (const auto& truss : trusses->copyWalkingList()) {
                if (!truss)
                    continue;
                const TrussPath& path = truss->alongZ ? truss->pathZ : truss->pathX;
                Vector3 r = path.empty() ? truss->getPosition() : path.front().first;
                const float length = truss->computeLength(-1);
                // A half-turn in plan leaves heights as they are: the height is taken above the
                // outline's lowest point from either corner.
                const float height = r.y - min.y;
                if (direction == 1)
                    r = Vector3(-(r.x + length), -r.y, -r.z);
                r = r - view.corner;
                r.y = height;
                keys.push_back({encode(r.y), encode(r.z), encode(r.x), encode(length)});
            }
            std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
                return a.x != b.x ? a.x < b.x : a.z < b.z;
            });
            for (const Key& k : keys) {
                L[3].push_back(k.length);
                L[6].push_back(k.x);
                L[6].push_back(k.z);
                L[5].push_back(k.y);
            }
        }
        appendBarGroupKey(view, rxBars, L[7], L[8], L[9]);
        appendBarGroupKey(view, rzBars, L[7], L[8], L[9]);
        appendBarGroupKey(view, rxcBars, L[10], L[11], L[12]);
        appendBarGroupKey(view, rzcBars, L[10], L[11], L[12]);
        for (const RebarBatch* group : {cxBars, czBars, trusses, ccBars, edgeStiffenerBars, regionBars})
            appendBarGroupKey(view, group, L[13], L[14], L[15]);
    }

    L[16].push_back(encode(S.panelThickness));
    L[16].push_back(encode(S.toppingThickness));
    const auto& e = edgeSupportFlags;
    L[18].push_back((e[0] == 0 && e[1] == 0) || (e[2] == 0 && e[3] == 0) ? 2u : 1u);
    const auto near = [](float a, float b) { return std::fabs(a - b) <= 2e-4f; };
    const int d = near(S.bottomBarDiameterX, 0.01f) ? 1 : 0;
    const int eX = near(barGroupXSpacing(), 0.15f) ? 1 : 0;
    const int f = near(barGroupZSpacing(), 0.15f) ? 1 : 0;
    L[18].push_back(plain(10 * (1 + 2 * d + eX) + 1 + f));
    {
        Vector3 position, scale;
        VORN::Quaternion orientation;
        worldTransform(position, orientation, scale);
        VORN::Degree angle;
        Vector3 axis;
        orientation.ToAngleAxis(angle, axis);
        L[18].push_back(plain((int64_t(angle.valueDegrees()) + 3600) % 360));
    }
    if (!outlineOnly)
        L[16].push_back(S.createHandRings ? 0u : plain(nearest(double(S.stiffenerRadius) * 2000.0)));
    const int64_t A = orientationMarkAngle;
    L[17].push_back(plain(((direction == 0 ? A : A + 180) + 3600) % 360));
    return record;
}

std::vector<uint32_t> subPlate::outlineIdentityLists() const
{
    return outlineIdentityLists(effectivePlateSetting()->panelThickness);
}

namespace {

// Adds the loop's points from `start` on, round to the one before it, two values a point, into
// `out` from `at` on: the values seen from corner 0 in the low halves, those seen from corner 1
// in the high halves (as mergeIDData puts the two views together). Returns the end.
size_t addLoopValues(const View& view, const SingleLine& line, size_t start, uint32_t* out, size_t at)
{
    const size_t n = line.vertices.size();
    for (size_t k = 0, i = start; k < n; ++k, i = i + 1 == n ? 0 : i + 1) {
        const Vector3 p = view(line.vertices[i].position());
        const uint32_t x = encode(p.x), z = encode(p.z);
        out[at++] |= view.direction == 0 ? x & 0xFFFFu : x << 16;
        out[at++] |= view.direction == 0 ? z & 0xFFFFu : z << 16;
    }
    return at;
}

}  // namespace

std::vector<uint32_t> subPlate::outlineIdentityLists(float panelThickness) const
{
    auto* self = const_cast<subPlate*>(this);
    std::lock_guard<VORN::LightweightMutex> guard(self->lock);
    const MultiLine& active = activeOutline();
    Vector3 max, min;
    active.getBounds(max, min);
    // The first loop of each chamfer profile, each profile once, the outline's own left out
    // (a profile is met before when it is the outline or an earlier profile).
    auto eachMapLoop = [this](auto&& use) {
        for (auto it = profiles.begin(); it != profiles.end(); ++it) {
            const MultiLine* p = it->second.get();
            if (!p || p == outline.get() || p->lines.empty())
                continue;
            bool metBefore = false;
            for (auto earlier = profiles.begin(); earlier != it && !metBefore; ++earlier)
                metBefore = earlier->second.get() == p;
            if (!metBefore)
                use(p->lines.front());
        }
    };
    const SingleLineList& loops = active.lines;
    // Both corners give lists of the same lengths: the three values of size and thickness, then
    // two values a point.
    size_t outlinePoints = loops.empty() ? 0 : loops.front().vertices.size();
    eachMapLoop([&](const SingleLine& loop) { outlinePoints += loop.vertices.size(); });
    size_t openingPoints = 0, openingCount = 0;
    for (size_t i = 1; i < loops.size(); ++i) {
        openingPoints += loops[i].vertices.size();
        openingCount += loops[i].vertices.empty() ? 0 : 1;
    }
    std::vector<uint32_t> out(3 + 2 * outlinePoints + 2 * openingPoints, 0u);
    const uint32_t sizeValues[3] = {encode(max.x - min.x), encode(max.z - min.z), encode(panelThickness)};
    for (size_t i = 0; i < 3; ++i)
        out[i] = (sizeValues[i] << 16) | (sizeValues[i] & 0xFFFFu);
    // The openings as one corner sees them: each starts at its lowest point (X, then Z), and they
    // are ordered by it, stably.
    struct Opening {
        const SingleLine* line;
        size_t start;
        Vector3 first;
    };
    std::array<Opening, 8> fewOpenings;
    std::vector<Opening> moreOpenings;
    Opening* openings = fewOpenings.data();
    if (openingCount > fewOpenings.size()) {
        moreOpenings.resize(openingCount);
        openings = moreOpenings.data();
    }
    for (int32_t direction = 0; direction < 2; ++direction) {
        const View view{direction, direction == 0 ? min : -max};
        size_t at = 3;
        if (!loops.empty())
            at = addLoopValues(view, loops.front(), outlineStart(view, loops.front()), out.data(), at);
        eachMapLoop([&](const SingleLine& loop) { at = addLoopValues(view, loop, outlineStart(view, loop), out.data(), at); });
        size_t count = 0;
        for (size_t i = 1; i < loops.size(); ++i) {
            const auto& vertices = loops[i].vertices;
            if (vertices.empty())
                continue;
            size_t start = 0;
            Vector3 first = view(vertices[0].position());
            for (size_t k = 1; k < vertices.size(); ++k) {
                const Vector3 p = view(vertices[k].position());
                if (lessXZ(p, first)) {
                    start = k;
                    first = p;
                }
            }
            openings[count++] = {&loops[i], start, first};
        }
        // The comparison has a tolerance, so the order is the one this stable sort gives (as the
        // numbering's record sorts); the sort takes a buffer, so a single opening is left as is.
        if (count > 1)
            std::stable_sort(openings, openings + count,
                             [](const Opening& a, const Opening& b) { return lessXZ(a.first, b.first); });
        for (size_t i = 0; i < count; ++i)
            at = addLoopValues(view, *openings[i].line, openings[i].start, out.data(), at);
    }
    return out;
}

std::shared_ptr<IDData> subPlate::makeIdData(bool outlineOnly) const
{
    Vector3 max, min;
    {
        auto* self = const_cast<subPlate*>(this);
        std::lock_guard<VORN::LightweightMutex> guard(self->lock);
        activeOutline().getBounds(max, min);
    }
    const auto half0 = makeIdHalf(0, max, min, outlineOnly);
    const auto half1 = makeIdHalf(1, max, min, outlineOnly);
    auto merged = std::make_shared<IDData>();
    mergeIDData(*merged, *half0, *half1);
    return merged;
}

}  // namespace zel
