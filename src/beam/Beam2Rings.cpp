// Lifting rings on top of a beam: two end rings in a band measured from the beam ends, optional
// intermediate rings, all clear of the breaks where other beams frame in, on a 5 mm grid, and the
// user's own positions when the rings were dragged.
#include <algorithm>
#include <cmath>

#include "beam/Beam2.h"
#include "beam/Beam2BarSteps.h"
#include "beam/beamSetting2.h"
#include "catalogue/RingRebarProperty.h"
#include "model/ObjectRefresh.h"
#include "rebar/RebarData_Ring.h"

namespace zel {

namespace {

float snapDown(float q) { return std::floor((q + 0.0005f) / 0.005f) * 0.005f; }
float snapUp(float q) { return std::ceil((q - 0.0005f) / 0.005f) * 0.005f; }
float snap(float q) { return q >= 0 ? snapDown(q) : snapUp(q); }

}  // namespace

void Beam2::generateLiftingRings()
{
    if (!dirtyRings)
        return;
    dirtyRings = 0;
    std::vector<float> manual;
    if (manualRingLayout)
        for (const auto& bar : liveBarsOfKind(liftingRings, RebarKind::Ring2))
            manual.push_back(bar->offset.x);
    if (!isPrecast() || !findDrawingSetting() || spans.empty()) {
        emptyBarSlot(BeamBarSlot::LiftingRings, RebarKind::Ring2);
        return;
    }
    const beamSetting2& s = *setting;
    const std::shared_ptr<RingRebarProperty> property = ringProperty();
    const LiftingAnchorRow* row = property && property->type == 3 ? liftingAnchorRow(property->anchorSize) : nullptr;
    float d = 0, g = 0, e = 0;
    if (property && property->type == 3) {
        // Catalogue columns: candidate sizes (head and foot radius), height, clearance at breaks.
        g = row ? row->c[5] : 0.0f;
        e = row ? std::max(row->c[0], row->c[2]) : 0.0f;
    } else if (property) {
        d = property->heightTotal - property->heightH1;
        g = property->lengthL3 + s.mRingMagr_brake_min;
        e = property->ringDiameterD1 * 0.5f;
    }
    const float k = s.mCreateAngleEdgeAtBreak ? std::tan(s.mBreak_EdgeAngle) : 0.0f;
    const float hp = precastHeight;
    const float f = length + s.mExtension_Into_Support_Length + s.mExtension_Into_Support_Length_right;
    auto clearStart = [&](const BeamSpan& span) { return (hp - span.startStep - d) * k + g; };
    auto clearEnd = [&](const BeamSpan& span) { return (hp - span.endStep - d) * k + g; };
    auto usableStart = [&](const BeamSpan& span) { return span.startX + clearStart(span); };
    auto usableEnd = [&](const BeamSpan& span) { return span.endX - clearEnd(span); };
    auto inUsable = [&](const BeamSpan& span, float x, float tolerance = 0.0f) {
        return x >= usableStart(span) - tolerance && x <= usableEnd(span) + tolerance;
    };
    float aMin, aMax;
    if (s.mUseRingMagrPecent) {
        aMin = f * s.mRingMagrPecent_min - f / 2;
        aMax = f * s.mRingMagrPecent_max - f / 2;
    } else {
        aMin = s.mRingMagr_min - f / 2;
        aMax = s.mRingMagr_max - f / 2;
    }
    float first = aMin;
    {
        bool found = false;
        for (const BeamSpan& span : spans)
            if (inUsable(span, aMin)) {
                first = aMin, found = true;
                break;
            }
        if (!found)
            for (const BeamSpan& span : spans)
                if (inUsable(span, aMax)) {
                    first = usableStart(span);
                    break;
                }
    }
    float last = -aMin;
    {
        bool found = false;
        for (auto span = spans.rbegin(); span != spans.rend(); ++span)
            if (inUsable(*span, -aMin)) {
                last = -aMin, found = true;
                break;
            }
        if (!found)
            for (auto span = spans.rbegin(); span != spans.rend(); ++span)
                if (inUsable(*span, -aMax)) {
                    last = usableEnd(*span);
                    break;
                }
    }
    first = snap(first);
    last = snap(last);
    std::vector<float> positions{first, last};
    const int n = boundedCount(s.mRingsCount);
    auto longEnough = [&](const BeamSpan& span) {
        return span.endX - span.startX >= clearStart(span) + clearEnd(span) - 0.00004f;
    };
    for (int m = 1; m + 1 < n; ++m) {
        const float p = aMin + float(m) * (-2 * aMin) / float(n - 1);
        const auto found = std::lower_bound(spans.begin(), spans.end(), p,
                                            [](const BeamSpan& span, float x) { return span.endX < x; });
        if (found != spans.end() && inUsable(*found, p, 0.00004f)) {
            float q = snapDown(p);
            if (found->startX > q - clearStart(*found) + 0.00004f)
                q += 0.05f;
            if (found->endX >= clearEnd(*found) + q - 0.00004f) {
                positions.push_back(q + 0.05f);
                continue;
            }
        }
        float a = -f, b = f;
        if (found != spans.end()) {
            const size_t index = size_t(found - spans.begin());
            for (size_t i = index + 1; i-- > 0;) {
                const BeamSpan& span = spans[i];
                if (i == index && !(p > usableStart(span)))
                    continue;
                if (longEnough(span)) {
                    a = usableEnd(span);
                    break;
                }
            }
            for (size_t i = index; i < spans.size(); ++i) {
                const BeamSpan& span = spans[i];
                if (i == index && p > usableEnd(span))
                    continue;
                if (longEnough(span)) {
                    b = usableStart(span);
                    break;
                }
            }
        }
        const float q = b - p > p - a ? snapDown(a) : snapUp(b);
        if (q > first && q < last)
            positions.push_back(q);
    }
    std::sort(positions.begin(), positions.end());
    std::vector<float> kept;
    for (float x : positions)
        if (kept.empty() || x - kept.back() >= 2 * e)
            kept.push_back(x);
    if (!manual.empty() && manual.size() == kept.size())
        kept = manual;
    setBarCount(BeamBarSlot::LiftingRings, int(kept.size()), RebarKind::Ring2);
    const auto bars = liveBarsOfKind(liftingRings, RebarKind::Ring2);
    for (size_t i = 0; i < kept.size() && i < bars.size(); ++i) {
        bars[i]->setOffset(VORN::Vector3(kept[i], hp, 0));
        if (auto* ring = dynamic_cast<RebarData_Ring*>(bars[i].get()); ring && property)
            ring->setRingName(property->name);
        bars[i]->rebuildPending = true;
    }
    queueObjectRefresh(liftingRings);
}

}  // namespace zel
