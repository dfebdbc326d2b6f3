// The grouping of a grid's boxes into rows as first written (each row's list grown box by box):
// the reference the randomized test of groupTieGridRows compares with.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "rebar/TieGrid.h"

namespace zel::tieRowsReference {

inline std::vector<TieGridRow> groupTieGridRowsFirstForm(std::vector<TieGridBox> boxes, int32_t primaryAxis,
                                                         int32_t secondaryAxis, bool merge)
{
    constexpr float kRowTolerance = 0.0005f;
    const size_t P = size_t(primaryAxis), S = size_t(secondaryAxis);
    std::stable_sort(boxes.begin(), boxes.end(), [&](const TieGridBox& a, const TieGridBox& b) {
        if (std::fabs(a.boxMin[P] - b.boxMin[P]) > kRowTolerance) return a.boxMin[P] < b.boxMin[P];
        return a.boxMin[S] < b.boxMin[S];
    });
    std::vector<TieGridRow> rows;
    for (const TieGridBox& box : boxes) {
        if (rows.empty() || std::fabs(box.boxMin[P] - rows.back().front().boxMin[P]) > kRowTolerance) rows.emplace_back();
        rows.back().push_back(box);
    }
    if (merge && rows.size() >= 2) {
        for (size_t r = 0; r + 1 < rows.size(); ++r) {
            const float mid = (rows[r].front().boxMin[P] + rows[r + 1].front().boxMin[P]) * 0.5f;
            for (TieGridBox& box : rows[r]) box.boxMin[P] = box.boxMax[P] = mid;
        }
        rows.pop_back();
    }
    return rows;
}

}  // namespace zel::tieRowsReference
