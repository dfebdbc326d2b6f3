// The grid over result boxes in its first form: every cell kept in a hash table by its key,
// whatever the spread of the boxes. The grid's tests compare its candidates with these.
#pragma once

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "recognition/ResultBoxGrid.h"

namespace zel::box_grid_reference {

// Finds which stored boxes lie near a queried one. The constructor files each box under every cell
// it touches, and candidates gathers the cells under the query, then tests each box found there.
// Nothing changes after construction.
class HashedBoxGrid {
public:
    static constexpr float kMargin = 0.02f;

    explicit HashedBoxGrid(std::vector<ResultPlanBox> listBoxes) : boxes(std::move(listBoxes))
    {
        double extent = 0;
        size_t counted = 0;
        for (const ResultPlanBox& b : boxes)
            if (b.valid) {
                extent += double(b.maxX - b.minX) + double(b.maxZ - b.minZ);
                ++counted;
            }
        // The cell size is the mean of width plus depth: boxes of 4 x 2 and 3 x 1 give (6 + 4) / 2
        // = 5. It must be set before the loop below, since key divides by it.
        cell = counted ? float(std::clamp(extent / double(counted), 0.5, 100.0)) : 1.0f;
        for (size_t i = 0; i < boxes.size(); ++i) {
            const ResultPlanBox& b = boxes[i];
            if (!b.valid) {
                always.push_back(i);
                continue;
            }
            const long x0 = key(b.minX - kMargin), x1 = key(b.maxX + kMargin);
            const long z0 = key(b.minZ - kMargin), z1 = key(b.maxZ + kMargin);
            // A box over more than 64 cells would fill the table with copies of its index, so it
            // is listed once and offered to every query; 8 x 8 cells still go into the table.
            if ((x1 - x0 + 1) * (z1 - z0 + 1) > 64) {
                always.push_back(i);
                continue;
            }
            for (long x = x0; x <= x1; ++x)
                for (long z = z0; z <= z1; ++z)
                    cells[cellKey(x, z)].push_back(i);
        }
    }

    // Writes ascending indices without repeats. An invalid query gets every box, and those in
    // always are returned without a distance test, however far away.
    void candidates(const ResultPlanBox& b, std::vector<size_t>& out) const
    {
        out.clear();
        if (!b.valid) {
            out.resize(boxes.size());
            for (size_t i = 0; i < out.size(); ++i)
                out[i] = i;
            return;
        }
        out.assign(always.begin(), always.end());
        const long x0 = key(b.minX - kMargin), x1 = key(b.maxX + kMargin);
        const long z0 = key(b.minZ - kMargin), z1 = key(b.maxZ + kMargin);
        // Beyond 4096 cells it is cheaper to test every box than to look up each cell.
        if ((x1 - x0 + 1) * (z1 - z0 + 1) > 4096) {
            for (size_t i = 0; i < boxes.size(); ++i)
                if (boxes[i].valid && near(boxes[i], b))
                    out.push_back(i);
        } else {
            for (long x = x0; x <= x1; ++x)
                for (long z = z0; z <= z1; ++z)
                    if (const auto it = cells.find(cellKey(x, z)); it != cells.end())
                        for (size_t i : it->second)
                            if (near(boxes[i], b))
                                out.push_back(i);
        }
        // A box can be found through several cells, or through both always and the full scan, so
        // repeats are removed here.
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }

private:
    static bool near(const ResultPlanBox& a, const ResultPlanBox& b)
    {
        // Boxes up to 0.02 apart still count as near: with one ending at 1.00, a start at 1.015
        // passes and one at 1.03 doesn't.
        return !(a.minX > b.maxX + kMargin || b.minX > a.maxX + kMargin || a.minZ > b.maxZ + kMargin
                 || b.minZ > a.maxZ + kMargin);
    }
    long key(float v) const
    {
        // floor keeps cells equally wide across zero, and the limits keep the conversion to long
        // in range.
        const double k = std::floor(double(v) / double(cell));
        return k > -1e9 ? (k < 1e9 ? long(k) : 1000000000L) : -1000000000L;
    }
    // Without the mask, the sign bits of a negative z would spill into the half that holds x.
    static long long cellKey(long x, long z) { return (static_cast<long long>(x) << 32) ^ (z & 0xFFFFFFFFLL); }

    float cell = 1.0f;
    std::vector<ResultPlanBox> boxes;
    std::vector<size_t> always;
    std::unordered_map<long long, std::vector<size_t>> cells;
};

}  // namespace zel::box_grid_reference
