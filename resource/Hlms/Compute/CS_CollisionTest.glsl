// Bar clash test: invocation i tests the two point ranges of task i and replaces the task by its
// result (edge indices + 1 of the first clashing segment pair and the contact point, all zero
// when nothing clashes). It repeats the program's CPU test operation for operation: every value
// is precise (no fused multiply-adds), products and sums in the same order, divisions as
// products with a reciprocal.
layout(local_size_x = threads_per_group_x, local_size_y = 1, local_size_z = 1) in;

struct ClashVertex {
    float x, y, z;
    uint code;
};

layout(std430, binding = 0) readonly buffer Vertices
{
    ClashVertex v[];
} points;

layout(std430, binding = 1) buffer Tasks
{
    uvec4 t[];
} tasks;

uniform uint max_InvocationIndex;

float radiusOf(uint code)
{
    precise float r = float(int(code) >> 16) * 0.0005;
    return r;
}

vec3 posOf(uint i)
{
    return vec3(points.v[i].x, points.v[i].y, points.v[i].z);
}

float dotp(vec3 a, vec3 b)
{
    precise float xy = a.x * b.x + a.y * b.y;
    precise float r = xy + a.z * b.z;
    return r;
}

vec3 crossp(vec3 a, vec3 b)
{
    precise float cx = a.y * b.z - a.z * b.y;
    precise float cy = a.z * b.x - a.x * b.z;
    precise float cz = a.x * b.y - a.y * b.x;
    return vec3(cx, cy, cz);
}

float lenp(vec3 a)
{
    precise float d = dotp(a, a);
    precise float r = sqrt(d);
    return r;
}

// Minimum, maximum and absolute value spelled out as the CPU has them (also for -0 and +0).
float mn(float a, float b) { return b < a ? b : a; }
float mx(float a, float b) { return a < b ? b : a; }
float ab(float a) { return a < 0.0 ? -a : a; }

float invp(float v)
{
    precise float r = v > 0.0 ? 1.0 / v : 0.0;
    return r;
}

vec3 mulp(vec3 a, float s)
{
    precise float x = a.x * s;
    precise float y = a.y * s;
    precise float z = a.z * s;
    return vec3(x, y, z);
}

vec3 addp(vec3 a, vec3 b)
{
    precise float x = a.x + b.x;
    precise float y = a.y + b.y;
    precise float z = a.z + b.z;
    return vec3(x, y, z);
}

vec3 subp(vec3 a, vec3 b)
{
    precise float x = a.x - b.x;
    precise float y = a.y - b.y;
    precise float z = a.z - b.z;
    return vec3(x, y, z);
}

// Closest approach of p1-p0 and q1-q0 with radii rp, rq; true with the contact point on a hit.
bool segmentClearance(vec3 p1, vec3 p0, vec3 q1, vec3 q0, float rp, float rq, out vec3 contact)
{
    contact = vec3(0.0);
    precise vec3 u1 = subp(p0, p1);
    precise vec3 u2 = subp(q0, q1);
    precise float len1 = lenp(u1);
    precise float len2 = lenp(u2);
    u1 = mulp(u1, invp(len1));
    u2 = mulp(u2, invp(len2));
    precise vec3 n = crossp(u1, u2);
    precise float s = lenp(n);
    precise float rs = rp + rq;
    precise float k = rp * invp(rs);
    precise vec3 x1;
    precise vec3 x2;
    precise float limit = rs - 0.00001;
    if (s < 0.0104718) {
        precise float value[4];
        int tag[4];
        value[0] = dotp(subp(p1, q1), u2);
        value[1] = dotp(subp(p0, q1), u2);
        value[2] = -0.00001;
        value[3] = len2 + 0.00001;
        tag[0] = 0;
        tag[1] = 0;
        tag[2] = 1;
        tag[3] = 1;
        for (int i = 1; i < 4; ++i) {
            precise float v = value[i];
            int t = tag[i];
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
            return false;
        precise float h = (value[1] + value[2]) * 0.5;
        precise float a0 = dotp(subp(p1, q1), u2);
        precise float off = ab(a0 - h);
        x1 = addp(p1, mulp(u1, off));
        x2 = addp(q1, mulp(u2, h));
    } else {
        precise vec3 r = subp(p1, q1);
        precise float b = dotp(u1, u2);
        precise float c = dotp(u1, r);
        precise float f = dotp(u2, r);
        precise float bf = b * f;
        precise float num = bf - c;
        precise float tp = num * invp(s * s);
        precise float t1 = mn(mx(tp, 0.0), len1);
        precise float bt = b * t1;
        precise float t2 = bt + f;
        if (t2 < 0.0) {
            t2 = 0.0;
            precise float nc = 0.0 - c;
            t1 = mn(mx(nc, 0.0), len1);
        } else if (t2 > len2) {
            t2 = len2;
            precise float bl = b * len2;
            precise float blc = bl - c;
            t1 = mn(mx(blc, 0.0), len1);
        }
        bool in1 = t1 > 0.0 && t1 < len1;
        bool in2 = t2 > 0.0 && t2 < len2;
        x1 = addp(p1, mulp(u1, t1));
        x2 = addp(q1, mulp(u2, t2));
        if (!in1 && in2)
            limit = rp - 0.00001;
        else if (!in2 && in1)
            limit = rq - 0.00001;
    }
    precise vec3 d = subp(x2, x1);
    precise float dist = lenp(d);
    if (dist <= limit) {
        contact = addp(x1, mulp(d, k));
        return true;
    }
    return false;
}

struct RangeBox {
    vec3 lo;
    vec3 hi;
    bool isFlat;
};

RangeBox rangeBox(uint first, uint count, float c)
{
    RangeBox b;
    b.lo = vec3(uintBitsToFloat(0x7F800000u));
    b.hi = -b.lo;
    b.isFlat = false;
    precise float rmax = 0.0;
    for (uint i = first; i < first + count; ++i) {
        precise float r = radiusOf(points.v[i].code);
        if (r < 0.0)
            b.isFlat = true;
        rmax = mx(rmax, ab(r));
        vec3 p = posOf(i);
        b.lo = vec3(mn(b.lo.x, p.x), mn(b.lo.y, p.y), mn(b.lo.z, p.z));
        b.hi = vec3(mx(b.hi.x, p.x), mx(b.hi.y, p.y), mx(b.hi.z, p.z));
    }
    precise float g = rmax + c;
    b.lo = subp(b.lo, vec3(g));
    b.hi = addp(b.hi, vec3(g));
    return b;
}

bool boxesMeet(RangeBox a, RangeBox b)
{
    if (a.lo.x > b.hi.x || b.lo.x > a.hi.x || a.lo.z > b.hi.z || b.lo.z > a.hi.z)
        return false;
    if (a.isFlat || b.isFlat)
        return true;
    return !(a.lo.y > b.hi.y || b.lo.y > a.hi.y);
}

float segmentRadius(uint c0, uint c1)
{
    precise float r0 = radiusOf(c0);
    precise float r1 = radiusOf(c1);
    precise float r = r1 < 0.0 ? mn(r0, r1) : mx(r0, r1);
    return r;
}

float planDistance(vec3 a, vec3 b)
{
    precise float dx = a.x - b.x;
    precise float dz = a.z - b.z;
    precise float sq = dx * dx + dz * dz;
    precise float r = sqrt(sq);
    return r;
}

float heightAlong(vec3 e, vec3 s, vec3 p)
{
    precise float whole = planDistance(e, s);
    precise float part = planDistance(e, p) * invp(whole);
    precise float h = e.y + (s.y - e.y) * part;
    return h;
}

void main()
{
    uint id = gl_GlobalInvocationID.x;
    if (id >= max_InvocationIndex)
        return;
    uvec4 task = tasks.t[id];
    uint countA = task.x;
    uint firstA = task.y;
    uint countB = task.z & 0xFFFFFFu;
    uint firstB = task.w;
    uvec4 result = uvec4(0u);
    if (countA >= 2u && countB >= 2u) {
        precise float c = float(task.z >> 24) * 0.0005;
        if (boxesMeet(rangeBox(firstB, countB, c), rangeBox(firstA, countA, c))) {
            bool found = false;
            for (uint j = firstB; j + 1u < firstB + countB && !found; ++j) {
                uint eb = points.v[j + 1u].code & 0xFFFFu;
                if (eb == 0u)
                    continue;
                precise float rB = segmentRadius(points.v[j].code, points.v[j + 1u].code) + c;
                for (uint i = firstA; i + 1u < firstA + countA; ++i) {
                    uint ea = points.v[i + 1u].code & 0xFFFFu;
                    if (ea == 0u)
                        continue;
                    precise float rA = segmentRadius(points.v[i].code, points.v[i + 1u].code) + c;
                    vec3 b1 = posOf(j + 1u);
                    vec3 b0 = posOf(j);
                    vec3 a1 = posOf(i + 1u);
                    vec3 a0 = posOf(i);
                    bool flatB = rB < 0.0;
                    bool flatA = rA < 0.0;
                    precise float rb = rB;
                    precise float ra = rA;
                    if (flatB || flatA) {
                        b1.y = 0.0;
                        b0.y = 0.0;
                        a1.y = 0.0;
                        a0.y = 0.0;
                        rb = ab(rB);
                        ra = ab(rA);
                    }
                    vec3 p;
                    if (!segmentClearance(b1, b0, a1, a0, rb, ra, p))
                        continue;
                    if (flatB && !flatA)
                        p.y = heightAlong(posOf(i + 1u), posOf(i), p);
                    else if (flatA && !flatB)
                        p.y = heightAlong(posOf(j + 1u), posOf(j), p);
                    result = uvec4(((eb + 1u) & 0xFFFFu) | (((ea + 1u) & 0xFFFFu) << 16), floatBitsToUint(p.x), floatBitsToUint(p.y),
                                   floatBitsToUint(p.z));
                    found = true;
                    break;
                }
            }
        }
    }
    tasks.t[id] = result;
}
