#include "rebar/BarGroupDisplay.h"

#include <algorithm>
#include <cmath>

#include "geometry/SingleLine.h"
#include "geometry/SweepFrames.h"
#include "rebar/AnchorPlate.h"
#include "render/DynamicRenderable.h"

namespace zel {

using VORN::Aabb;
using VORN::Matrix3;
using VORN::Vector3;

void BarDisplayArrays::renew()
{
    positions = std::make_shared<Vector3Array>();
    frames = std::make_shared<VORN::FastArray<Matrix3>>();
    runs = std::make_shared<VORN::FastArray<BarRunRecord>>();
    segmentIndices = std::make_shared<IndexArray>();
    pickIndices = std::make_shared<IndexArray>();
    endIndices = std::make_shared<IndexArray>();
}

int32_t tubeSegmentsFor(float radius, float distance)
{
    const float q = radius / distance;
    if (!(q > 0.0f)) return 26;  // zero, negative, undefined
    if (q <= 0.01f) return 6;
    if (q <= 0.025f) return 8;
    if (q <= 0.04f) return 12;
    if (q <= 0.06f) return 16;
    if (q <= 0.09f) return 20;
    if (q <= 0.13f) return 24;
    return 26;
}

int32_t tubeTessellationWord(int32_t sides)
{
    int32_t sum = 0;
    for (int32_t k = 6; k < sides; ++k) sum += k;
    return int32_t((uint32_t(sides & 0xFF) << 24) | (uint32_t(sum & 0xFFFF) << 8));
}

namespace {

void pushPair(IndexArray& list, int32_t a, int32_t b)
{
    list.push_back(a);
    list.push_back(b);
}

// Frames of a tube along the points, one per point, scaled by the per-point radii. A line of a
// single point gets a plain frame of its radius so the arrays stay in step.
bool tubeFrames(const std::vector<Vector3>& points, bool closed, const std::vector<float>& radii,
                std::vector<Matrix3>& frames)
{
    const auto [ok, folded] = computeSweepFrames(points, closed, frames, &radii);
    if (!ok) {
        frames.assign(points.size(), Matrix3());
        for (size_t i = 0; i < points.size(); ++i) frames[i] = Matrix3() * radii[i];
    }
    return ok && folded;
}

void extentOf(const std::vector<Vector3>& points, Vector3& lo, Vector3& hi)
{
    lo = hi = points.front();
    for (const Vector3& p : points) {
        lo.makeFloor(p);
        hi.makeCeil(p);
    }
}

}  // namespace

bool appendTubeLine(BarDisplayArrays& arrays, const SingleLine& line, float r, const Vector3& offset, Aabb& box)
{
    if (line.vertices.empty()) return false;
    const_cast<SingleLine&>(line).buildArcCaches();
    const std::vector<Vector3> points = line.getTessellatedPoints(-1);
    std::vector<Matrix3> frames;
    const bool folded = tubeFrames(points, line.closed, std::vector<float>(points.size(), r), frames);
    for (const Matrix3& f : frames) arrays.frames->push_back(f);

    const auto first = int32_t(arrays.positions->size());
    for (size_t i = 0; i < points.size(); ++i) {
        arrays.positions->push_back(points[i] + offset);
        if (i > 0) {
            const int32_t cur = first + int32_t(i);
            pushPair(*arrays.segmentIndices, cur - 1, cur);
            pushPair(*arrays.pickIndices, cur - 1, cur);
        }
    }
    const int32_t last = first + int32_t(points.size()) - 1;
    if (line.closed) {
        pushPair(*arrays.segmentIndices, last, first);
        pushPair(*arrays.pickIndices, last, first);
    } else {
        pushPair(*arrays.segmentIndices, last, last);
        pushPair(*arrays.endIndices, first, last);
    }
    Vector3 lo, hi;
    extentOf(points, lo, hi);
    const Vector3 half = (hi - lo) * 0.5f + Vector3(r, r, r);
    box.merge(Aabb((lo + hi) * 0.5f + offset, half));
    return folded;
}

void appendPlateProfile(BarDisplayArrays& arrays, AnchorPlate* plate, float& maxRadius, Aabb& box)
{
    if (!plate || plate->removed) return;
    const MultiLine* profile = plate->getShapeRecord();
    if (!profile) return;
    const float outer = plate->getOuterRadius();
    maxRadius = std::max({maxRadius, outer, 0.005f});
    Matrix3 turn;
    plate->orientation.ToRotationMatrix(turn);
    bool any = false;
    Vector3 lo, hi;
    for (const SingleLine& line : profile->lines) {
        if (line.vertices.empty()) continue;
        std::vector<Vector3> points;
        std::vector<float> radii;
        for (const auto& v : line.vertices) {
            points.push_back(v.position());
            radii.push_back(v.arcValue);
        }
        std::vector<Matrix3> frames;
        tubeFrames(points, line.closed, radii, frames);
        for (const Matrix3& f : frames) arrays.frames->push_back(turn * f);
        const auto first = int32_t(arrays.positions->size());
        for (size_t i = 0; i < points.size(); ++i) {
            const Vector3 p = plate->orientation * points[i] + plate->position;
            if (!any) lo = hi = p;
            any = true;
            lo.makeFloor(p);
            hi.makeCeil(p);
            arrays.positions->push_back(p);
            if (i > 0) {
                const int32_t cur = first + int32_t(i);
                pushPair(*arrays.segmentIndices, cur - 1, cur);
                pushPair(*arrays.pickIndices, cur - 1, cur);
            }
        }
        const int32_t last = first + int32_t(points.size()) - 1;
        pushPair(*arrays.segmentIndices, last, last);
        pushPair(*arrays.endIndices, first, last);
    }
    if (any) {
        const Vector3 grow(outer, outer, outer);
        box.merge(Aabb::newFromExtents(lo - grow, hi + grow));
    }
}

bool setTubesOn(DynamicRenderable& renderable, const BarDisplayArrays& arrays, int32_t tessellationWord,
                const Aabb& box, bool firstPair)
{
    if (arrays.empty() || !arrays.frames || arrays.frames->size() < arrays.positions->size()) {
        renderable.clearGeometry();
        return false;
    }
    std::vector<BarFrame> frames(arrays.frames->size());
    for (size_t i = 0; i < frames.size(); ++i) {
        const Matrix3& m = (*arrays.frames)[i];
        const Vector3 u = m * Vector3::UNIT_X, v = m * Vector3::UNIT_Y, w = m * Vector3::UNIT_Z;
        frames[i] = BarFrame{{u.x, u.y, u.z, v.x, v.y, v.z, w.x, w.y, w.z}};
    }
    std::vector<BarRun> runs;
    runs.reserve(arrays.runs->size());
    for (const BarRunRecord& r : *arrays.runs) runs.push_back({r.pointCount, r.style, 0});
    // The renderer builds its caps from the joints; the (last, last) pairs that close open runs
    // would only give it empty segments.
    const IndexArray& source = firstPair ? *arrays.segmentIndices : *arrays.pickIndices;
    IndexArray segments;
    segments.reserve(source.size());
    for (size_t k = 0; k + 1 < source.size(); k += 2)
        if (source[k] != source[k + 1]) pushPair(segments, source[k], source[k + 1]);
    return renderable.setBarTubes(*arrays.positions, frames, runs, segments, *arrays.endIndices,
                                  uint32_t(tessellationWord), box, 1);
}

}  // namespace zel
