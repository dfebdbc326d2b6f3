// A digest of everything a column sheet must leave as it was: every bar of every group with its
// kind, removed flag, offset, radius, shape and line group numbers.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "GeometryDigest.h"
#include "column/Column2.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

namespace zel::testing {

inline std::string columnBarDigest(const Column2& column)
{
    testsupport::Digest d;
    for (int slot = 0; slot < kColumnBarSlotCount; ++slot) {
        const RebarBatch* group = column.barSlots[size_t(slot)];
        d.u64(group ? 1 : 0);
        if (!group)
            continue;
        std::vector<std::shared_ptr<RebarData>> bars;
        {
            std::lock_guard lock(group->mutex);
            bars = group->rebars;
        }
        d.u64(bars.size());
        for (const auto& bar : bars) {
            std::lock_guard lock(bar->mutex);
            d.u64(uint64_t(bar->kindFlag));
            d.u64(bar->removed ? 1 : 0);
            d.bytes(&bar->offset, sizeof bar->offset);
            d.bytes(&bar->radius, sizeof bar->radius);
            d.u64(bar->lineGroupNumbers.size());
            for (int32_t n : bar->lineGroupNumbers)
                d.u64(uint64_t(n));
            d.u64(bar->shape.lines.size());
            for (const auto& line : bar->shape.lines) {
                d.u64(line.vertices.size());
                for (const auto& v : line.vertices) {
                    const VORN::Vector3 p = v.position();
                    d.bytes(&p, sizeof p);
                }
            }
        }
    }
    return d.hex();
}

}  // namespace zel::testing
