// The X bottom bars around the truss bars of a slab panel: bars put back into gaps wider than the
// spacing beside a truss bar, and bars dropped where a truss bar's bottom chord takes their place.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "slab/subPlateBarSteps.h"

namespace zel {

using VORN::Vector3;

namespace {

// How far from a truss bar a bottom bar still counts as lying beside or under it.
float searchDistance(const plateSetting& s, float spacing)
{
    return (s.removeDistanceIsHalfSpacing ? spacing * 0.5f : s.trussBottomBarRemoveDistance) + 0.0001f;
}

// The chord shape the truss bar lies along: its top chord, present once it has geometry.
const MultiLine* chordShape(walkingReinforcement& truss)
{
    const auto& bars = truss.getChordShape();
    if (!bars[0] || bars[0]->shape.lines.empty())
        return nullptr;
    return &bars[0]->shape;
}

// X of the last vertex of the last line less X of the first vertex of the first line.
float extentAlongX(const MultiLine& shape)
{
    if (shape.lines.empty() || shape.lines.front().vertices.empty() || shape.lines.back().vertices.empty())
        return 0.0f;
    return shape.lines.back().vertices.back().x - shape.lines.front().vertices.front().x;
}

float totalLength(const MultiLine& shape)
{
    float sum = 0;
    for (SingleLine line : shape.lines)
        sum += line.getLength();
    return sum;
}

// Span of the truss bar's runs in force along its axis: start of the first run to the end of the
// last.
float runSpan(const walkingReinforcement& truss)
{
    const TrussPath& path = truss.alongZ ? truss.pathZ : truss.pathX;
    if (path.empty())
        return 0.0f;
    const auto along = [&](const Vector3& v) { return truss.alongZ ? v.z : v.x; };
    return along(path.back().first) + path.back().second - along(path.front().first);
}

}  // namespace

std::vector<float> subPlate::trussGapBarPositions() const
{
    std::vector<float> result;
    if (!rxBars || !trusses)
        return result;
    std::vector<float> offsets;
    rxBars->appendListedOffsetsZ(offsets);
    std::sort(offsets.begin(), offsets.end());
    const size_t n = offsets.size();
    const float s = barGroupXSpacing();
    const float d = searchDistance(*effectivePlateSetting(), s);
    for (const auto& truss : trusses->copyWalkingList()) {
        const float b = truss->getPosition().z;
        const auto above = std::upper_bound(offsets.begin(), offsets.end(), b);
        if (above == offsets.end() || above == offsets.begin())
            continue;
        const size_t loIndex = size_t(above - offsets.begin()) - 1;
        const float lo = offsets[loIndex], hi = *above;
        const float gap = std::fabs(hi - lo);
        if (gap <= s + 0.001f)
            continue;
        float l = lo + gap / 2;
        if (gap > s + 0.02f)
            l = int64_t(loIndex) > int64_t(n / 2) - 1 ? lo + s : hi - s;
        if (std::fabs(b - l) <= d)
            result.push_back(l);
    }
    return result;
}

void subPlate::fillTrussGapBars()
{
    traceStep(*this, "fillTrussGapBars");
    if (!steps.trussGapBarsDirty)
        return;
    steps.trussGapBarsDirty = 0;
    if (steps.xBarsDirty)
        return;  // the X bars are laid afresh anyway
    const StepListPool lists;
    steps.barsUnderTrussDirty = 1;
    // The bars put back ask one region: one gathering serves all their fittings.
    const EdgeQueryScope scope(*this);
    const float bendFactor = effectivePlateSetting()->bendRadiusFactor;
    for (const float z : trussGapBarPositions()) {
        {
            std::lock_guard<VORN::LightweightMutex> guard(rxBars->mutex);
            if (rxBars->rebars.empty())
                continue;
        }
        const Vector3 point(0, 0, z);
        auto bar = rxBars->insertRebarSorted(point, true);
        if (!bar)
            continue;
        bar->assignOffset(point);
        placeBarLine(bar, point, false, true, nullptr);
        bar->bendFactor = bendFactor;
        bar->rebuildPending = true;
        bar->markOwnerDirty();
        steps.diametersDirty = 1;
    }
}

void subPlate::removeBarsUnderTrusses()
{
    traceStep(*this, "removeBarsUnderTrusses");
    if (!steps.barsUnderTrussDirty || steps.xBarsDirty || steps.trussesDirty)
        return;
    steps.barsUnderTrussDirty = 0;
    const auto setting = effectivePlateSetting();
    const plateSetting& S = *setting;
    if (!S.removeBottomBarsUnderTruss || !rxBars || !trusses)
        return;
    {
        std::lock_guard<VORN::LightweightMutex> guard(rxBars->mutex);
        std::ranges::stable_sort(rxBars->editRebars(),
                         [](const std::shared_ptr<RebarData>& a, const std::shared_ptr<RebarData>& b) {
                             return a->offset.z < b->offset.z;
                         });
    }
    const std::vector<std::shared_ptr<RebarData>> A = rxBars->copyRebarList(true);
    const std::vector<std::shared_ptr<RebarData>> C =
        rxcBars ? rxcBars->copyRebarList(true) : std::vector<std::shared_ptr<RebarData>>{};
    const float s = barGroupXSpacing();
    const float d = searchDistance(S, s);
    const auto trussList = trusses->copyWalkingList();
    // The first bar at or beyond z (A ascends by Z); A.size() when none.
    const auto firstFrom = [&](float z) {
        size_t i = 0;
        while (i < A.size() && A[i]->offset.z < z)
            ++i;
        return i;
    };

    float g = 0.0f, h = 1000.0f;
    if (S.trussBottomReduceScale) {
        for (const auto& truss : trussList) {
            if (truss->alongZ)
                continue;
            const MultiLine* chord = chordShape(*truss);
            if (!chord)
                continue;
            const float t = extentAlongX(*chord);
            g = std::max(g, t);
            const size_t i = firstFrom(truss->getPosition().z - d);
            if (i < A.size() && t != 0)
                h = std::min(h, extentAlongX(A[i]->shape) / t);
        }
    }

    std::vector<size_t> recorded;
    for (const auto& truss : trussList) {
        const MultiLine* chord = chordShape(*truss);
        if (!chord || (S.keepBarsWhenTrussBroken && chord->lines.size() > 1))
            continue;
        const float D = truss->getPosition().z;
        const size_t ri = firstFrom(D - d);
        if (ri >= A.size())
            continue;
        const RebarData& r = *A[ri];
        const float J = std::fabs(D - r.offset.z);
        if (r.shape.lines.empty() || r.shape.lines.front().vertices.empty() || r.shape.lines.back().vertices.empty())
            continue;
        if (S.trussBottomReduce) {
            const float barStart = r.offset.x + r.shape.lines.front().vertices.front().x;
            const float barEnd = r.offset.x + r.shape.lines.back().vertices.back().x;
            const float trussStart = truss->getPosition().x;
            const float trussEnd = trussStart + truss->computeLength(-1);
            const float barLow = std::min(barStart, barEnd), barHigh = std::max(barStart, barEnd);
            if (barHigh < trussStart || trussEnd < barLow)
                continue;
            if (totalLength(r.shape) - truss->computeLength(-1) + 0.0005f >= S.trussBottomReduceThreshold)
                continue;
        }
        const float v = ri + 1 < A.size() ? std::fabs(D - A[ri + 1]->offset.z) : 10000.0f;
        size_t q;
        if (J <= d && v <= d)
            q = (A.front()->offset.z + A.back()->offset.z) / 2 > r.offset.z ? ri + 1 : ri;
        else if (J <= d)
            q = ri;
        else if (v <= d)
            q = ri + 1;
        else
            continue;
        if (q == 0 || q + 1 >= A.size())
            continue;  // the outermost bars always stay
        if (A[q + 1]->offset.z - A[q - 1]->offset.z > 2 * s + 0.041f)
            continue;
        if (S.trussBottomReduceScale) {
            const float L = totalLength(A[q]->shape);
            const float E = runSpan(*truss);
            if (!((S.trussBottomReduceScaleThreshold + 1) * ((h - 1) * g) > L - E))
                continue;
        }
        recorded.push_back(q);
    }

    // Of two recorded neighbours the one nearer the middle of the list stays.
    std::sort(recorded.begin(), recorded.end());
    std::vector<uint8_t> valid(recorded.size(), 1);
    for (size_t k = 1; k < recorded.size(); ++k) {
        if (!valid[k] || !valid[k - 1] || recorded[k] - recorded[k - 1] > 1)
            continue;
        if (recorded[k] > A.size() / 2)
            valid[k - 1] = 0;
        else
            valid[k] = 0;
    }
    for (size_t k = 0; k < recorded.size(); ++k) {
        if (!valid[k])
            continue;
        A[recorded[k]]->setRemoved(true, false);
        if (A.size() == C.size())
            C[recorded[k]]->setRemoved(true, false);
    }
    rxBars->markRenderDataDirty();
    if (rxcBars)
        rxcBars->markRenderDataDirty();
}

}  // namespace zel
