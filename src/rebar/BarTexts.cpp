/*
 * Turns a bar into hook texts for drawings and into two identities for one of its lines: exact
 * values and a 32-bit key. Lengths are rounded to whole millimetres before they are printed,
 * compared or hashed. Both identities take their segment lengths from the same helper, which reads
 * the shape under the bar's mutex, so the line is not changed halfway through by another holder of
 * that mutex.
 */
#include "rebar/BarTexts.h"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <mutex>

#include "foundation/NumberHelpers.h"
#include "foundation/RebarGrades.h"
#include "geometry/SingleLine.h"
#include "rebar/RebarData.h"
#include "vorn/core/MurmurHash3.h"

namespace zel {

namespace {

constexpr uint32_t kHashSeed = 982448743u;

// Six decimals like printf's "%f", whatever the locale.
std::string fixedSix(double v)
{
    // The largest double has 309 digits before the point; with sign, point and six decimals that
    // is 317 characters, so the buffer holds any finite value and the error code needs no test.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    return std::string(buf, res.ptr);
}

bool endHasHookForText(int32_t type) { return (type & 0x300) == 0 && (type & 0xFF) != 1; }

// A hook length of 0 means ten radii: a radius of 0.01 gives 0.1 and the text "100".
std::wstring hookLengthText(const RebarData& bar, const RebarData::EndPointProperty& end)
{
    // In whole millimetres, as the bar lists give every length.
    const float length = end.hookLength != 0 ? end.hookLength : 10.0f * bar.radius;
    // A non-finite length prints as 0, and the clamp below keeps the value inside int64_t, because
    // converting an out-of-range double is undefined.
    const double mm = std::isfinite(length) ? std::round(double(length) * 1000.0) : 0.0;
    const std::string text = std::to_string(int64_t(std::clamp(mm, -1e15, 1e15)));
    return std::wstring(text.begin(), text.end());
}

// Lowest byte first whatever the machine's byte order, so a key does not depend on the host:
// 0x01020304 becomes 04 03 02 01.
std::string textHashBytes(uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[size_t(i)] = char((v >> (8 * i)) & 0xFF);
    return s;
}

int32_t nearestInt(double v) { return int32_t(std::lround(v)); }

std::vector<float> segmentLengths(const RebarData& bar, int32_t lineIndex)
{
    SingleLine line;
    {
        std::lock_guard lock(bar.mutex);
        // Tested under the lock, together with the reading of the line; a negative index also
        // gives an empty list.
        if (lineIndex < 0 || size_t(lineIndex) >= bar.shape.lines.size()) return {};
        const SingleLine& source = bar.shape.lines[size_t(lineIndex)];
        if (!source.hasArcEdges()) {
            // A straight edge's length is the distance of its end vertices, with or without the
            // arc caches: such a line is measured in place instead of copied (the closing edge
            // first, as SingleLine::getSegmentLengths measures them).
            std::vector<float> out;
            const auto& vertices = source.vertices;
            const size_t n = vertices.size();
            if (n < 2) return out;
            out.reserve(n);
            if (source.closed) out.push_back(vertices[n - 1].position().distance(vertices[0].position()));
            for (size_t i = 1; i < n; ++i) out.push_back(vertices[i - 1].position().distance(vertices[i].position()));
            return out;
        }
        // A line with arcs is copied under the lock and measured after its release, so the
        // tessellation works on the copy and does not hold up other users of the bar.
        line = source;
    }
    std::vector<float> out;
    line.getSegmentLengths(out);
    return out;
}

}  // namespace

std::wstring hookDescription(const RebarData& bar)
{
    const auto& start = bar.endPoints[0];
    const auto& end = bar.endPoints[1];
    const bool atStart = endHasHookForText(start.type), atEnd = endHasHookForText(end.type);
    if (atStart && atEnd)
        return L"左侧弯钩(" + hookLengthText(bar, start) + L")\n右侧弯钩(" + hookLengthText(bar, end) + L")";
    if (atStart) return L"左侧弯钩(" + hookLengthText(bar, start) + L")";
    if (atEnd) return L"右侧弯钩(" + hookLengthText(bar, end) + L")";
    return L"无弯钩";
}

std::string& barShapeFirstName(RebarData& bar) { return bar.editShape().editLabel(1); }
std::string& barShapeSecondName(RebarData& bar) { return bar.editShape().editLabel(2); }

std::string steelGradeName(int32_t gradeIndex)
{
    // The bar grades only: the first four entries of the steel grade table.
    return gradeIndex < 4 ? steelGradeNameOf(gradeIndex) : std::string();
}

// Mixes in each field that operator== compares, so equal identities land in the same bucket. The
// order of the segments counts.
size_t BarLineIdentityHash::operator()(const BarLineIdentity& id) const
{
    size_t h = std::hash<std::string>()(id.grade);
    h = h * 1000003u ^ size_t(uint32_t(id.radiusMm));
    h = h * 1000003u ^ size_t(id.flag);
    for (int32_t s : id.segmentsMm) h = h * 1000003u ^ size_t(uint32_t(s));
    return h;
}

BarLineIdentity barLineIdentity(const RebarData& bar, int32_t gradeIndex, int32_t lineIndex, bool flag)
{
    BarLineIdentity id;
    id.radiusMm = nearestInt(double(bar.radius) * 1000.0);
    id.grade = steelGradeName(gradeIndex);
    id.flag = flag;
    for (float x : segmentLengths(bar, lineIndex)) id.segmentsMm.push_back(nearestInt(double(x) * 1000.0));
    std::vector<int32_t> reversed(id.segmentsMm.rbegin(), id.segmentsMm.rend());
    // Of the two reading directions the lexicographically smaller is kept: segments 300, 200, 100
    // become 100, 200, 300.
    if (reversed < id.segmentsMm) id.segmentsMm = std::move(reversed);
    return id;
}

uint32_t lineIdentityHash(const RebarData& bar, int32_t gradeIndex, int32_t lineIndex, bool flag)
{
    return lineIdentityHash(bar, gradeIndex, lineIndex, flag,
                            [](std::string_view bytes) { return VORN::murmurHash3(bytes, kHashSeed); });
}

uint32_t lineIdentityHash(const RebarData& bar, int32_t gradeIndex, int32_t lineIndex, bool flag,
                          const std::function<uint32_t(std::string_view)>& H)
{
    auto pair = [&](uint32_t a, uint32_t b) { return H(textHashBytes(a) + textHashBytes(b)); };
    uint32_t h = pair(H(textHashBytes(uint32_t(nearestInt(double(bar.radius) * 1000.0)))), H(steelGradeName(gradeIndex)));
    uint32_t A = 0, B = 0;
    for (float x : segmentLengths(bar, lineIndex)) {
        // The rounded length is hashed as text, so a segment of 0.3 enters as "300.000000";
        // changing the format changes the keys.
        const uint32_t t = H(fixedSix(double(nearestInt(double(x) * 1000.0))));
        A = pair(A, t);
        B = pair(t, B);
    }
    if (A < B) std::swap(A, B);
    h = pair(h, pair(A, B));
    return pair(h, H(flag ? "TRUE" : "FALSE"));
}

}  // namespace zel
