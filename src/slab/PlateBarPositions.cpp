// Bottom-bar positions across the panels of a slab region: one grid over all panels when the bars
// cross the panel joints, so that the bars of neighbouring panels line up; the grid kept off the
// panel edges, cut to the asking panel and put into its frame.
#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <optional>

#include "slab/BarPositions.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel {

using VORN::Quaternion;
using VORN::Vector3;

namespace {

float roundTo5mm(float x) { return std::round(x * 200.0f) * 0.005f; }
float floorTo5mm(float x) { return std::floor((x + 0.0005f) / 0.005f) * 0.005f; }

// Shifts max(b - c) to the left and max(e - a) to the right that free the bar zones, from one
// forward walk over both sorted lists.
void overlapShifts(const IntervalList& blocked, const IntervalList& bars, float& left, float& right)
{
    size_t k = 0;
    for (const Interval& z : bars) {
        while (k < blocked.size() && blocked[k].max <= z.min)
            ++k;
        if (k == blocked.size())
            return;
        if (blocked[k].min < z.max) {
            left = std::max(left, z.max - blocked[k].min);
            right = std::max(right, blocked[k].max - z.min);
        }
    }
}

bool collidesShifted(const IntervalList& blocked, const IntervalList& bars, float shift)
{
    size_t k = 0;
    for (const Interval& z0 : bars) {
        const Interval z{z0.min + shift, z0.max + shift};
        while (k < blocked.size() && blocked[k].max <= z.min)
            ++k;
        if (k == blocked.size())
            return false;
        if (blocked[k].min < z.max)
            return true;
    }
    return false;
}

IntervalList shifted(const IntervalList& list, float by)
{
    IntervalList out = list;
    for (Interval& i : out)
        i.min += by, i.max += by;
    return out;
}

// q * v for a unit quaternion, written out with the same operations in the same order as the
// quaternion's own product (so the same bits), inline: the cut to a panel turns every point.
[[gnu::always_inline]] inline Vector3 gridTurned(const Quaternion& q, const Vector3& v)
{
    const Vector3 qvec(q.x, q.y, q.z);
    Vector3 uv = qvec.crossProduct(v);
    Vector3 uuv = qvec.crossProduct(uv);
    uv *= (2.0f * q.w);
    uuv *= 2.0f;
    return v + uv + uuv;
}

struct Frame {
    bool corrected = false;
    Quaternion correction = Quaternion::IDENTITY;
    Vector3 toRegion(const subPlate& panel, const Vector3& p) const
    {
        const PanelPlacement at = panel.placement();
        Vector3 r = gridTurned(at.orientation, p) + at.position;
        return corrected ? gridTurned(correction, r) : r;
    }
    Vector3 toPanel(const subPlate& panel, const Vector3& r) const
    {
        Vector3 p = corrected ? gridTurned(correction.UnitInverse(), r) : r;
        const PanelPlacement at = panel.placement();
        return gridTurned(at.orientation.UnitInverse(), p - at.position);
    }
    // The same with the panel's placement read once.
    Vector3 toRegion(const Quaternion& q, const Vector3& at, const Vector3& p) const
    {
        Vector3 r = gridTurned(q, p) + at;
        return corrected ? gridTurned(correction, r) : r;
    }
    Vector3 toPanel(const Quaternion& qInverse, const Vector3& at, const Vector3& r) const
    {
        Vector3 p = corrected ? gridTurned(correction.UnitInverse(), r) : r;
        return gridTurned(qInverse, p - at);
    }
};

// A row key written into a list (a row laid out afresh) or read against a kept one (a row that
// may be reused), word by word.
struct KeyWriter {
    std::vector<uint32_t>& key;
    static constexpr bool same = true;
    void put(uint32_t v) { key.push_back(v); }
};
struct KeyReader {
    const uint32_t* at;
    const uint32_t* end;
    bool same = true;
    void put(uint32_t v)
    {
        if (at == end || *at != v)
            same = false;
        else
            ++at;
    }
    bool matchedAll() const { return same && at == end; }
};

// One panel in a row key: identity, placement, the vertices of the loops that bound it (its
// outline) and the edge kinds of its outer loop.
template <class Key>
void appendPanelKey(Key& key, const subPlate& p, const MultiLine& outline)
{
    const auto put = [&key](float v) { key.put(std::bit_cast<uint32_t>(v)); };
    const auto address = reinterpret_cast<uintptr_t>(&p);
    key.put(static_cast<uint32_t>(address));
    key.put(static_cast<uint32_t>(static_cast<uint64_t>(address) >> 32));
    if (!key.same)
        return;
    const PanelPlacement placed = p.placement();
    const Vector3 at = placed.position;
    const Quaternion q = placed.orientation;
    for (float v : {at.x, at.y, at.z, q.w, q.x, q.y, q.z})
        put(v);
    const auto& lines = outline.lines;
    key.put(static_cast<uint32_t>(lines.size()));
    for (size_t li = 0; li < lines.size() && key.same; ++li) {
        const SingleLine& line = lines[li];
        key.put(static_cast<uint32_t>(line.kind));
        if (li != 0 && line.kind != 0)
            continue;
        key.put(static_cast<uint32_t>(line.vertices.size()));
        for (const auto& v : line.vertices) {
            put(v.x);
            put(v.z);
            if (li == 0)
                key.put(static_cast<uint32_t>(v.edgeFlags));
        }
    }
}

// Rows kept per region (the region-wide row and the rows of the panels laid out alone).
constexpr size_t kKeptRows = 32;

}  // namespace

// The positions of a row before they are cut to a panel, with what the cut needs.
struct BarGridRow {
    std::vector<float> positions;
    float firstGapMax = 0, lastGapMax = 0, margin = 0;
    Vector3 base;
};

// The rows last laid out, each with the settings and the key it was laid out for; a snapshot
// that is replaced as a whole.
struct BarGridCache {
    struct Entry {
        std::shared_ptr<plateSetting> settings;
        std::vector<uint32_t> key;
        BarGridRow row;
    };
    std::vector<std::shared_ptr<const Entry>> entries;
};

namespace {

}  // namespace

std::pair<IntervalShift, IntervalShift> shiftIntervalsTest(const IntervalList& blocked, const IntervalList& bars)
{
    float left = 0, right = 0;
    overlapShifts(blocked, bars, left, right);
    IntervalShift l, r;
    if (left != 0) {
        left = roundTo5mm(left);
        l.shift = -left;
        l.collides = left != 0 && collidesShifted(blocked, bars, -left);
    }
    if (right != 0) {
        right = roundTo5mm(right);
        r.shift = right;
        r.collides = right != 0 && collidesShifted(blocked, bars, right);
    }
    return {l, r};
}

BarPositions Plate::layoutBarPositions(bool alongZ, const subPlate& panel, float spacing, float margin,
                                       float edgeZone, float barHalfWidth) const
{
    BarPositions out;
    // Bars that run along the region's Z axis stay within their panel: laid out over it alone.
    const Vector3 d = gridTurned(panel.placement().orientation, alongZ ? Vector3::UNIT_Z : Vector3::UNIT_X);
    const bool panelCase = std::fabs(d.z) > std::fabs(d.x);
    // The live panels in child order (read under the child lock without copying the list; a
    // child is removed with its region, so the region is asked once). Laid out over the panel
    // alone, only whether there is one counts.
    thread_local std::vector<subPlate*> all;
    all.clear();
    if (!isRemoved()) {
        std::lock_guard<VORN::LightweightMutex> guard(childLock);
        for (const auto& child : children)
            if (child && child->getTypeFlag() == subPlate::kTypeFlag && !(child->stateFlags & kRemoved)) {
                all.push_back(static_cast<subPlate*>(child.get()));
                if (panelCase)
                    break;
            }
    }
    if (all.empty()) {
        out.acrossJoints = true;
        return out;
    }
    if (!std::isfinite(spacing) || !std::isfinite(margin) || spacing <= 1e-4f)
        return out;
    // The outlines as they stand, each read or copied under its panel's lock: the application
    // thread may edit a sibling's outline while this panel is laid out on a worker. Slot 0 is the
    // asking panel's, slot i + 1 that of all[i] (copied only when a row is laid out afresh).
    thread_local std::vector<MultiLine> outlines;
    if (outlines.size() < all.size() + 1)
        outlines.resize(all.size() + 1);
    const auto lockOf = [](const subPlate& p) -> VORN::LightweightMutex& {
        return const_cast<VORN::LightweightMutex&>(p.lock);
    };
    const auto copyOutline = [&lockOf](const subPlate& p, MultiLine& into) {
        std::lock_guard<VORN::LightweightMutex> guard(lockOf(p));
        into = p.activeOutline();
    };
    copyOutline(panel, outlines[0]);
    const MultiLine& panelOutline = outlines[0];
    const auto S = effectivePlateSetting();
    float m = 0, lastGapMin = 0;
    if (!panelCase && S->jointMode != 0 && all.size() > 1) {
        m = 0.02f, lastGapMin = 0.02f;
        out.acrossJoints = true;
    }

    // The tilt correction measured on the first panel (used across the joints).
    Frame frame;
    if (!panelCase) {
        const Vector3 u = gridTurned(all.front()->placement().orientation, Vector3::UNIT_X);
        const float ax = std::fabs(u.x), az = std::fabs(u.z);
        if ((ax > az && az > 1e-5f) || (ax < az && ax > 1e-5f)) {
            const Vector3 target = ax > az ? Vector3(u.x > 0 ? 1.0f : -1.0f, 0, 0) : Vector3(0, 0, u.z > 0 ? 1.0f : -1.0f);
            frame.corrected = true;
            frame.correction = Vector3(u.x, 0, u.z).normalisedCopy().getRotationTo(target, Vector3::UNIT_Y);
        }
    }
    const int axis = panelCase ? (alongZ ? 0 : 2) : 2;  // 0 x, 2 z

    // The positions over the whole row (steps before the cut to the panel).
    const auto computeRow = [&]() -> std::optional<BarGridRow> {
        const auto zoneHalf = [edgeZone](const SingleLine::Vertex& v) { return v.edgeFlags == 0x400 ? 0.005f : edgeZone; };
        IntervalList blocked;
        Vector3 base;
        float A, h, f, g, start;
        int n;
        if (panelCase) {
            const auto& loops = panelOutline.lines;
            if (!loops.empty()) {
                const auto& vs = loops[0].vertices;
                for (size_t i = 0; i < vs.size(); ++i) {
                    const auto& p = vs[(i + vs.size() - 1) % vs.size()];
                    const auto& q = vs[i];
                    const float dk = axis == 0 ? q.x - p.x : q.z - p.z;
                    if (std::fabs(dk) <= 0.0005f) {
                        const float v = axis == 0 ? q.x : q.z;
                        blocked.push_back({v - zoneHalf(q), v + zoneHalf(q)});
                    }
                }
            }
            Vector3 hi, lo;
            panelOutline.getBounds(hi, lo);
            if (hi.x < lo.x)
                return std::nullopt;
            base = lo;
            const float lok = axis == 0 ? lo.x : lo.z, hik = axis == 0 ? hi.x : hi.z;
            A = hik - lok - 2 * margin;
            n = static_cast<int>(std::floor((A + spacing - 0.001f) / spacing));
            h = (A - (n - 2) * spacing) / 2;
            f = g = spacing;
            start = lok + margin;
            m = 0, lastGapMin = 0;
            out.acrossJoints = false;
        } else {
            Vector3 aMin(FLT_MAX, FLT_MAX, FLT_MAX), aMax(-FLT_MAX, -FLT_MAX, -FLT_MAX);
            for (size_t i = 0; i < all.size(); ++i) {
                const subPlate* p = all[i];
                Vector3 hi, lo;
                outlines[i + 1].getBounds(hi, lo);
                if (hi.x < lo.x)
                    continue;
                for (const Vector3& c : {Vector3(hi.x, 0, hi.z), Vector3(lo.x, 0, hi.z), Vector3(lo.x, 0, lo.z),
                                         Vector3(hi.x, 0, lo.z)}) {
                    const Vector3 r = frame.toRegion(*p, c);
                    aMin.makeFloor(r);
                    aMax.makeCeil(r);
                }
            }

            for (size_t i = 0; i < all.size(); ++i) {
                const subPlate* p = all[i];
                const auto& loops = outlines[i + 1].lines;
                if (loops.empty())
                    continue;
                const auto& vs = loops[0].vertices;
                for (size_t i = 0; i < vs.size(); ++i) {
                    const auto& pv = vs[(i + vs.size() - 1) % vs.size()];
                    const auto& qv = vs[i];
                    const Vector3 a = frame.toRegion(*p, pv.position()), b = frame.toRegion(*p, qv.position());
                    if (std::fabs(a.z - b.z) <= 0.0005f)
                        blocked.push_back({b.z - zoneHalf(qv), b.z + zoneHalf(qv)});
                }
            }
            if (aMax.x < aMin.x)
                return std::nullopt;
            base = aMin;
            A = aMax.z - aMin.z - 2 * margin;
            const int nBase = static_cast<int>(std::floor((A + spacing - 0.001f) / spacing));
            const float hBase = (A - (nBase - 2) * spacing) / 2;
            const bool e23 = S->edgeBarExtendType == 2 || S->edgeBarExtendType == 3;
            g = e23 ? spacing + m / 2 : (spacing + 0.1f) / 2;
            f = e23 ? spacing - m / 2 : (spacing + 0.1f) / 2;
            if (2 * hBase > g + f + 0.0001f) {
                n = nBase + 1;
                h = (A - (nBase - 1) * spacing) / 2;
            } else {
                n = nBase;
                h = hBase;
            }
            start = aMin.z + margin;
            if (e23 && m + margin > 0.05f)
                margin -= m;
        }

        float M = roundTo5mm(std::min(g, h));
        if (S->bottomBarStartType) {
            if (S->edgeBarExtendType == 2)
                M = std::min(f, M);
        } else if (S->edgeBarExtendType != 0 && S->edgeBarExtendType != 1) {
            M = spacing - m / 2;
            if (std::fabs(d.x) > std::fabs(d.z)) {
                if (S->edgeBarExtendType == 2)
                    f = spacing + m / 2;
                else if (S->edgeBarExtendType == 3)
                    f = spacing + 1.5f * m;
                g = M;
            }
        }

        std::vector<float> positions;
        IntervalList barZones;
        if (n > 0) {
            positions.push_back(start);
            positions.push_back(start + M);
            for (int i = 0; i < n - 2; ++i) {
                const float p = positions.back() + spacing;
                positions.push_back(p);
                barZones.push_back({p - barHalfWidth, p + barHalfWidth});
            }
            const float last = positions.back() + 2 * h - M;
            if (last > positions.back() + lastGapMin + 0.0001f)
                positions.push_back(last);
            else
                positions.back() = last;
        }
        const float firstGapMax = g + 0.001f, lastGapMax = f + 0.001f;

        // Keep the bars off the panel edges.
        if (S->keepBarsAwayFromEdge && !positions.empty() && !barZones.empty()) {
            std::sort(blocked.begin(), blocked.end(), [](const Interval& l, const Interval& r) { return l.min < r.min; });
            blocked = mergeIntervals(blocked, 0.0f);
            const auto [l, r] = shiftIntervalsTest(blocked, barZones);
            if (l.shift != 0 || r.shift != 0) {
                std::vector<IntervalShift> candidates{l, r};
                if (l.collides && r.collides) {
                    for (const IntervalShift& from : {l, r}) {
                        const auto [l2, r2] = shiftIntervalsTest(blocked, shifted(barZones, from.shift));
                        candidates.push_back({l2.collides, l2.shift + from.shift});
                        candidates.push_back({r2.collides, r2.shift + from.shift});
                    }
                }
                std::stable_sort(candidates.begin(), candidates.end(), [](const IntervalShift& x, const IntervalShift& y) {
                    if (x.collides != y.collides)
                        return !x.collides;
                    return std::fabs(x.shift) < std::fabs(y.shift);
                });
                const IntervalShift& best = candidates.front();
                const size_t k = positions.size();
                if (!best.collides && best.shift != 0 && k >= 3 && positions[1] - positions[0] > 0.05f &&
                    positions[k - 1] - positions[k - 2] > 0.05f) {
                    for (size_t i = 1; i + 1 < k; ++i)
                        positions[i] += best.shift;
                    const float lastGap = positions[k - 1] - positions[k - 2];
                    if (lastGap > lastGapMax)
                        positions.insert(positions.end() - 1, positions[k - 2] + floorTo5mm(lastGap / 2));
                    const float firstGap = positions[1] - positions[0];
                    if (firstGap > firstGapMax)
                        positions.insert(positions.begin() + 1, positions[0] + floorTo5mm(firstGap / 2));
                }
            }
        }

        return BarGridRow{std::move(positions), firstGapMax, lastGapMax, margin, base};
    };
    // A row depends on the arguments, the settings read and the panels it is laid out over (all
    // of them across the joints, the asking one alone otherwise): reused while they are the same.
    // The key is read against each kept row's straight from the sibling panels' outlines (each
    // under its lock); only a row laid out afresh copies them and writes its key from the copies.
    const auto emitKey = [&](auto& key, bool fromCopies) {
        const auto put = [&key](float v) { key.put(std::bit_cast<uint32_t>(v)); };
        for (float v : {spacing, margin, edgeZone, barHalfWidth})
            put(v);
        key.put((panelCase ? 1u : 0u) | (alongZ ? 2u : 0u) | (std::fabs(d.x) > std::fabs(d.z) ? 4u : 0u) |
                (S->bottomBarStartType ? 8u : 0u) | (S->keepBarsAwayFromEdge ? 16u : 0u) |
                (frame.corrected ? 32u : 0u));
        key.put(static_cast<uint32_t>(S->jointMode));
        key.put(static_cast<uint32_t>(S->edgeBarExtendType));
        if (panelCase) {
            appendPanelKey(key, panel, panelOutline);
            return;
        }
        key.put(static_cast<uint32_t>(all.size()));
        for (float v : {frame.correction.w, frame.correction.x, frame.correction.y, frame.correction.z})
            put(v);
        for (size_t i = 0; i < all.size() && key.same; ++i) {
            if (fromCopies) {
                appendPanelKey(key, *all[i], outlines[i + 1]);
            } else {
                std::lock_guard<VORN::LightweightMutex> guard(lockOf(*all[i]));
                appendPanelKey(key, *all[i], all[i]->activeOutline());
            }
        }
    };
    const std::shared_ptr<const BarGridCache> snapshot = std::atomic_load(&barGridCache);
    std::shared_ptr<const BarGridCache::Entry> cached;
    if (snapshot)
        for (const auto& entry : snapshot->entries)
            if (entry->settings == S) {
                KeyReader reader{entry->key.data(), entry->key.data() + entry->key.size()};
                emitKey(reader, false);
                if (reader.matchedAll()) {
                    cached = entry;
                    break;
                }
            }
    std::optional<BarGridRow> computed;
    if (!cached) {
        if (!panelCase)
            for (size_t i = 0; i < all.size(); ++i)
                copyOutline(*all[i], outlines[i + 1]);
        thread_local std::vector<uint32_t> key;
        key.clear();
        KeyWriter writer{key};
        emitKey(writer, true);
        computed = computeRow();
        if (!computed)
            return out;
        auto entry = std::make_shared<BarGridCache::Entry>();
        entry->settings = S;
        entry->key = key;
        entry->row = *computed;
        auto next = std::make_shared<BarGridCache>();
        if (snapshot) {
            const size_t keep = std::min(snapshot->entries.size(), kKeptRows - 1);
            next->entries.assign(snapshot->entries.end() - static_cast<std::ptrdiff_t>(keep), snapshot->entries.end());
        }
        next->entries.push_back(std::move(entry));
        std::atomic_store(&barGridCache, std::shared_ptr<const BarGridCache>(std::move(next)));
    }
    const BarGridRow& row = cached ? cached->row : *computed;
    // Working lists kept per thread (their room is reused from call to call).
    thread_local std::vector<float> positions, kept;
    positions.assign(row.positions.begin(), row.positions.end());
    const float firstGapMax = row.firstGapMax, lastGapMax = row.lastGapMax;
    margin = row.margin;
    const Vector3 base = row.base;

    // Cut to the asking panel.
    const PanelPlacement placedPanel = panel.placement();
    const Quaternion placedQ = placedPanel.orientation, placedQInverse = placedQ.UnitInverse();
    const Vector3 placedAt = placedPanel.position;
    float lo, hi;
    {
        Vector3 pHi, pLo;
        panelOutline.getBounds(pHi, pLo);
        if (panelCase) {
            lo = axis == 0 ? pLo.x : pLo.z;
            hi = axis == 0 ? pHi.x : pHi.z;
        } else {
            lo = FLT_MAX, hi = -FLT_MAX;
            for (const Vector3& c : {Vector3(pHi.x, 0, pHi.z), Vector3(pLo.x, 0, pHi.z), Vector3(pLo.x, 0, pLo.z),
                                     Vector3(pHi.x, 0, pLo.z)}) {
                const float z = frame.toRegion(placedQ, placedAt, c).z;
                lo = std::min(lo, z), hi = std::max(hi, z);
            }
        }
    }
    kept.clear();
    {
        size_t first = positions.size(), last = 0;
        for (size_t i = 0; i < positions.size(); ++i)
            if (positions[i] > lo + margin - 0.0005f && positions[i] < hi - margin + 0.0005f) {
                first = std::min(first, i);
                last = i;
            }
        if (first == positions.size() || last - first + 1 < 3) {
            kept = positions;
        } else {
            const float headRoom = positions[first] - lo;
            if (headRoom < margin) {
                positions[first] = lo + margin;
            } else if (headRoom > margin + 0.0005f && headRoom > 0.0505f && first > 0) {
                --first;
                positions[first] = lo + margin;
            }
            const float tailRoom = hi - positions[last];
            if (tailRoom < margin) {
                positions[last] = hi - margin;
            } else if (tailRoom > margin + 0.0005f && tailRoom > 0.0505f && first != positions.size() - 1 &&
                       last + 1 < positions.size()) {
                ++last;
                positions[last] = hi - margin;
            }
            kept.assign(positions.begin() + static_cast<std::ptrdiff_t>(first),
                        positions.begin() + static_cast<std::ptrdiff_t>(last) + 1);
            if (kept.size() >= 2) {
                const float firstGap = kept[1] - kept[0];
                if (firstGap > firstGapMax)
                    kept.insert(kept.begin() + 1, kept[0] + roundTo5mm(firstGap / 2));
                const size_t k = kept.size();
                const float lastGap = kept[k - 1] - kept[k - 2];
                if (lastGap > lastGapMax)
                    kept.insert(kept.end() - 1, kept[k - 1] - roundTo5mm(lastGap / 2));
            }
        }
    }

    // Bars too close at the ends move to the middle of their neighbours.
    if (S->tooCloseBarAction == 2 && kept.size() > 2) {
        const float R = S->minValidBarDistance + 0.0001f;
        const size_t k = kept.size();
        if (std::fabs(kept[k - 1] - kept[k - 2]) < R)
            kept[k - 2] = (kept[k - 3] + kept[k - 1]) / 2;
        if (std::fabs(kept[1] - kept[0]) < R)
            kept[1] = (kept[0] + kept[2]) / 2;
    }

    out.points.reserve(kept.size());
    for (float p : kept) {
        Vector3 q = base;
        (axis == 0 ? q.x : q.z) = p;
        out.points.push_back(q);
    }
    if (!panelCase) {
        for (Vector3& q : out.points)
            q = frame.toPanel(placedQInverse, placedAt, q);
        if (out.points.size() >= 2) {
            const Vector3& a = out.points.front();
            const Vector3& b = out.points.back();
            if (a.x > b.x + 0.1f || a.z > b.z + 0.1f)
                std::reverse(out.points.begin(), out.points.end());
        }
    }
    return out;
}

}  // namespace zel
