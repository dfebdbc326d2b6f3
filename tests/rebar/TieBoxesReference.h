// The boxes of a tie grid's bars as first written (each bar's lines copied under its lock, then
// measured): the reference the randomized test of appendBarBoxes compares with.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"
#include "rebar/TieGrid.h"

namespace zel::tieBoxesReference {

using VORN::Vector3;

inline Vector3 lowest(const Vector3& a, const Vector3& b)
{
    return Vector3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}
inline Vector3 highest(const Vector3& a, const Vector3& b)
{
    return Vector3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

inline void appendBarBoxesFirstForm(TieGridLayout& layout, const std::vector<std::shared_ptr<RebarData>>& bars,
                                    RebarBatch* targetGroup, float tieRadius, int32_t groupCode, bool secondList,
                                    const std::optional<VORN::Matrix4>& transform = std::nullopt)
{
    auto& out = secondList ? layout.boxesB : layout.boxesA;
    auto record = [&](TieGridBox box, const RebarData& bar) {
        if (transform) {
            const Vector3 a = transform->transformAffine(box.boxMin), b = transform->transformAffine(box.boxMax);
            box.boxMin = lowest(a, b);
            box.boxMax = highest(a, b);
        }
        box.groupCode = groupCode;
        box.barRadius = bar.radius;
        box.tieRadius = tieRadius;
        box.targetGroup = targetGroup;
        box.side = secondList ? 1 : 0;
        out.push_back(box);
    };
    for (const auto& bar : bars) {
        if (!bar) continue;
        if (bar->kindFlag == RebarKind::Hoop) {
            const auto* hoop = dynamic_cast<const RebarData_Hooping*>(bar.get());
            if (!hoop || hoop->hoopType == 12) continue;
            const Vector3 up = hoop->hoopUp * (hoop->hoopHeight * 0.5f);
            const Vector3 across = hoop->hoopNormal.crossProduct(hoop->hoopUp) * (hoop->hoopWidth * 0.5f);
            const Vector3 c = hoop->offset;
            TieGridBox box;
            box.boxMin = box.boxMax = c + up + across;
            for (const Vector3& p : {c + up - across, c - up + across, c - up - across}) {
                box.boxMin = lowest(box.boxMin, p);
                box.boxMax = highest(box.boxMax, p);
            }
            record(box, *bar);
            continue;
        }
        SingleLineList lines;
        {
            std::lock_guard lock(bar->mutex);
            lines = bar->baseLines.empty() ? bar->shape.lines : bar->baseLines;
        }
        for (const SingleLine& line : lines) {
            if (line.vertices.empty()) continue;
            TieGridBox box;
            box.boxMin = box.boxMax = line.vertices.front().position();
            for (const auto& v : line.vertices) {
                box.boxMin = lowest(box.boxMin, v.position());
                box.boxMax = highest(box.boxMax, v.position());
            }
            box.boxMin += bar->offset;
            box.boxMax += bar->offset;
            Vector3 d = box.boxMax - box.boxMin;
            d[size_t(layout.normalAxis)] = 0;
            if (d.length() <= 0) continue;
            d.normalise();
            const bool zeroU = std::fabs(d[size_t(layout.axisU)]) <= 5e-4f;
            const bool zeroV = std::fabs(d[size_t(layout.axisV)]) <= 5e-4f;
            if (zeroU == zeroV) continue;
            record(box, *bar);
        }
    }
}

}  // namespace zel::tieBoxesReference
