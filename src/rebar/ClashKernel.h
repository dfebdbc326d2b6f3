// The flat records of the bar clash check and the test of one task. The same records are the
// input and output layouts of the compute program "CS_CollisionTest", which repeats clashTestTask
// operation for operation (same order, no fused multiply-adds, divisions as products with a
// reciprocal), so the CPU and the GPU give bit-identical results.
#pragma once

#include <cmath>
#include <cstdint>

namespace zel {

// One point of an item: world position and a code word (bits 16-31 the signed radius code in
// units of 0.5 mm, negative for flat items tested in plan; bits 0-15 the edge index, 0 where a
// new line starts).
struct ClashVertex {
    float x = 0, y = 0, z = 0;
    uint32_t code = 0;
};
static_assert(sizeof(ClashVertex) == 16);

// Two point ranges to test; the top byte of countAndClearance is the extra clearance in mm.
struct ClashTask {
    uint32_t countA = 0;
    uint32_t firstA = 0;
    uint32_t countAndClearance = 0;
    uint32_t firstB = 0;

    uint32_t countB() const { return countAndClearance & 0xFFFFFFu; }
    uint32_t clearance() const { return countAndClearance >> 24; }
};
static_assert(sizeof(ClashTask) == 16);

// Result of a task: edge indices + 1 of the first clashing segments (0: no clash) and the point.
struct ClashResult {
    uint16_t edgeB = 0;
    uint16_t edgeA = 0;
    float x = 0, y = 0, z = 0;
};
static_assert(sizeof(ClashResult) == 16);

inline int32_t clashRadiusCode(float radius)
{
    return static_cast<int32_t>(std::lround(radius * 2000.0f));
}

inline uint32_t makeClashCode(int32_t radiusCode, uint32_t edge)
{
    return (static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(radiusCode))) << 16) | (edge & 0xFFFFu);
}

inline float clashRadius(uint32_t code)
{
    return static_cast<float>(static_cast<int16_t>(code >> 16)) * 0.0005f;
}

inline uint32_t clashEdge(uint32_t code) { return code & 0xFFFFu; }

namespace clashkernel {

struct V3 {
    float x, y, z;
};

inline V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 add(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 mul(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float dot(V3 a, V3 b)
{
    const float xy = a.x * b.x + a.y * b.y;
    return xy + a.z * b.z;
}
inline V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float len(V3 a) { return std::sqrt(dot(a, a)); }
inline float inv(float v) { return v > 0.0f ? 1.0f / v : 0.0f; }
// Minimum and maximum spelled out, so both sides pick the same operand (also for -0 and +0).
inline float mn(float a, float b) { return b < a ? b : a; }
inline float mx(float a, float b) { return a < b ? b : a; }
inline float ab(float a) { return a < 0.0f ? -a : a; }

struct SegmentHit {
    bool hit = false;
    V3 contact{0, 0, 0};
};

// Closest approach of the bar axes p1-p0 and q1-q0 with radii rp and rq. Segments count as
// parallel below a sine of 0.0104718, then the middle of their overlap is used. A hit is a
// distance of at most rp + rq - 0.00001 (rp alone when the closest point is an end of p and
// inside q, rq alone in the opposite case). The contact point divides the closest points as rp
// to rq.
inline SegmentHit segmentClearance(V3 p1, V3 p0, V3 q1, V3 q0, float rp, float rq)
{
    SegmentHit out;
    V3 u1 = sub(p0, p1);
    V3 u2 = sub(q0, q1);
    const float len1 = len(u1);
    const float len2 = len(u2);
    u1 = mul(u1, inv(len1));
    u2 = mul(u2, inv(len2));
    const V3 n = cross(u1, u2);
    const float s = len(n);
    const float k = rp * inv(rp + rq);
    V3 x1, x2;
    float limit = rp + rq - 0.00001f;
    if (s < 0.0104718f) {
        float value[4] = {dot(sub(p1, q1), u2), dot(sub(p0, q1), u2), -0.00001f, len2 + 0.00001f};
        int tag[4] = {0, 0, 1, 1};
        // Stable insertion sort: equal values keep their order.
        for (int i = 1; i < 4; ++i) {
            const float v = value[i];
            const int t = tag[i];
            int j = i - 1;
            while (j >= 0 && v < value[j]) {
                value[j + 1] = value[j];
                tag[j + 1] = tag[j];
                --j;
            }
            value[j + 1] = v;
            tag[j + 1] = t;
        }
        if (tag[0] == tag[1])
            return out;
        const float h = (value[1] + value[2]) * 0.5f;
        const float a0 = dot(sub(p1, q1), u2);
        x1 = add(p1, mul(u1, ab(a0 - h)));
        x2 = add(q1, mul(u2, h));
    } else {
        // Closest points of the segments: the lines' closest parameter on p clamped, then the
        // one on q for it, clamped, and p again when q was clamped.
        const V3 r = sub(p1, q1);
        const float b = dot(u1, u2);
        const float c = dot(u1, r);
        const float f = dot(u2, r);
        const float tp = (b * f - c) * inv(s * s);
        float t1 = mn(mx(tp, 0.0f), len1);
        float t2 = b * t1 + f;
        if (t2 < 0.0f) {
            t2 = 0.0f;
            t1 = mn(mx(0.0f - c, 0.0f), len1);
        } else if (t2 > len2) {
            t2 = len2;
            t1 = mn(mx(b * len2 - c, 0.0f), len1);
        }
        const bool in1 = t1 > 0.0f && t1 < len1;
        const bool in2 = t2 > 0.0f && t2 < len2;
        x1 = add(p1, mul(u1, t1));
        x2 = add(q1, mul(u2, t2));
        if (!in1 && in2)
            limit = rp - 0.00001f;
        else if (!in2 && in1)
            limit = rq - 0.00001f;
    }
    const float dist = len(sub(x2, x1));
    if (dist <= limit) {
        out.hit = true;
        out.contact = add(x1, mul(sub(x2, x1), k));
    }
    return out;
}

struct RangeBox {
    V3 lo, hi;
    bool flat;
};

inline RangeBox rangeBox(const ClashVertex* v, uint32_t first, uint32_t count, float c)
{
    RangeBox b{{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}, false};
    float rmax = 0.0f;
    for (uint32_t i = first; i < first + count; ++i) {
        const float r = clashRadius(v[i].code);
        if (r < 0.0f)
            b.flat = true;
        rmax = mx(rmax, ab(r));
        b.lo = {mn(b.lo.x, v[i].x), mn(b.lo.y, v[i].y), mn(b.lo.z, v[i].z)};
        b.hi = {mx(b.hi.x, v[i].x), mx(b.hi.y, v[i].y), mx(b.hi.z, v[i].z)};
    }
    const float g = rmax + c;
    b.lo = {b.lo.x - g, b.lo.y - g, b.lo.z - g};
    b.hi = {b.hi.x + g, b.hi.y + g, b.hi.z + g};
    return b;
}

inline bool boxesMeet(const RangeBox& a, const RangeBox& b)
{
    if (a.lo.x > b.hi.x || b.lo.x > a.hi.x || a.lo.z > b.hi.z || b.lo.z > a.hi.z)
        return false;
    // A flat range is tested in plan only, so height never separates it.
    if (a.flat || b.flat)
        return true;
    return !(a.lo.y > b.hi.y || b.lo.y > a.hi.y);
}

inline V3 pos(const ClashVertex& v) { return {v.x, v.y, v.z}; }

// Segment radius: the larger point radius, the more negative one when the end point is flat.
inline float segmentRadius(uint32_t c0, uint32_t c1)
{
    const float r0 = clashRadius(c0);
    const float r1 = clashRadius(c1);
    return r1 < 0.0f ? mn(r0, r1) : mx(r0, r1);
}

inline float planDistance(V3 a, V3 b)
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Height at the plan point along the segment start-end (heights before flattening).
inline float heightAlong(V3 end, V3 start, V3 p)
{
    const float whole = planDistance(end, start);
    return end.y + (start.y - end.y) * (planDistance(end, p) * inv(whole));
}

}  // namespace clashkernel

// The first clashing segment pair of the two ranges (segments of B outside, of A inside).
// boxesChecked: the caller has already found the two range boxes meeting, with the same test.
inline ClashResult clashTestTask(const ClashVertex* v, const ClashTask& task, bool boxesChecked = false)
{
    using namespace clashkernel;
    ClashResult result;
    const uint32_t countA = task.countA;
    const uint32_t countB = task.countB();
    if (countA < 2 || countB < 2)
        return result;
    const float c = static_cast<float>(task.clearance()) * 0.0005f;
    if (!boxesChecked && !boxesMeet(rangeBox(v, task.firstB, countB, c), rangeBox(v, task.firstA, countA, c)))
        return result;
    for (uint32_t j = task.firstB; j + 1 < task.firstB + countB; ++j) {
        const uint32_t eb = clashEdge(v[j + 1].code);
        if (eb == 0)
            continue;
        const float rB = segmentRadius(v[j].code, v[j + 1].code) + c;
        for (uint32_t i = task.firstA; i + 1 < task.firstA + countA; ++i) {
            const uint32_t ea = clashEdge(v[i + 1].code);
            if (ea == 0)
                continue;
            const float rA = segmentRadius(v[i].code, v[i + 1].code) + c;
            V3 b1 = pos(v[j + 1]), b0 = pos(v[j]), a1 = pos(v[i + 1]), a0 = pos(v[i]);
            const bool flatB = rB < 0.0f;
            const bool flatA = rA < 0.0f;
            float rb = rB, ra = rA;
            if (flatB || flatA) {
                b1.y = b0.y = a1.y = a0.y = 0.0f;
                rb = ab(rB);
                ra = ab(rA);
            }
            const SegmentHit hit = segmentClearance(b1, b0, a1, a0, rb, ra);
            if (!hit.hit)
                continue;
            V3 p = hit.contact;
            if (flatB && !flatA)
                p.y = heightAlong(pos(v[i + 1]), pos(v[i]), p);
            else if (flatA && !flatB)
                p.y = heightAlong(pos(v[j + 1]), pos(v[j]), p);
            result.edgeB = static_cast<uint16_t>(eb + 1);
            result.edgeA = static_cast<uint16_t>(ea + 1);
            result.x = p.x;
            result.y = p.y;
            result.z = p.z;
            return result;
        }
    }
    return result;
}

}  // namespace zel
