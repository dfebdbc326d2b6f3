// Plan boxes of result outlines and a uniform grid over them, by which the link and conflict
// passes find the results near one another without looking at every pair.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zel {

// Plan box of an outline; `valid` is false for fewer than two points or a coordinate that is not
// finite (such outlines are always tested, as the overlap test decides them itself).
struct ResultPlanBox {
    float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
    bool valid = false;
};

// A uniform grid over a list of boxes: the entries whose boxes come within a margin of a box, in
// list order. The cell is the mean box size (0.5 to 100). A box over more than 64 cells and an
// invalid box are candidates of every query. When the occupied cells span a range of at most a
// few cells per box (boxes of one floor), the cells are one array of lists over that range;
// otherwise (boxes scattered over a large area) they are kept in a hash table by cell.
class ResultBoxGrid {
public:
    static constexpr float kMargin = 0.02f;

    explicit ResultBoxGrid(std::vector<ResultPlanBox> listBoxes) : boxes(std::move(listBoxes))
    {
        double extent = 0;
        size_t counted = 0;
        for (const ResultPlanBox& b : boxes)
            if (b.valid) {
                extent += double(b.maxX - b.minX) + double(b.maxZ - b.minZ);
                ++counted;
            }
        cell = counted ? float(std::clamp(extent / double(counted), 0.5, 100.0)) : 1.0f;
        // The cell range of each gridded box, and of all of them.
        std::vector<std::pair<size_t, std::array<long, 4>>> placed;
        placed.reserve(boxes.size());
        uint64_t placements = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            const ResultPlanBox& b = boxes[i];
            if (!b.valid) {
                always.push_back(i);
                continue;
            }
            const long x0 = key(b.minX - kMargin), x1 = key(b.maxX + kMargin);
            const long z0 = key(b.minZ - kMargin), z1 = key(b.maxZ + kMargin);
            if ((x1 - x0 + 1) * (z1 - z0 + 1) > 64) {
                always.push_back(i);
                continue;
            }
            if (placed.empty()) {
                lowX = x0, highX = x1, lowZ = z0, highZ = z1;
            } else {
                lowX = std::min(lowX, x0), highX = std::max(highX, x1);
                lowZ = std::min(lowZ, z0), highZ = std::max(highZ, z1);
            }
            placements += uint64_t((x1 - x0 + 1) * (z1 - z0 + 1));
            placed.push_back({i, {x0, x1, z0, z1}});
        }
        if (placed.empty())
            return;
        const uint64_t columns = uint64_t(highX - lowX) + 1, rows = uint64_t(highZ - lowZ) + 1;
        if (columns <= (uint64_t(1) << 31) / rows && columns * rows <= 4 * placements + 1024
            && placements < UINT32_MAX && boxes.size() < UINT32_MAX) {
            // Counted, then filled in list order: each cell's entries ascend.
            rowCount = long(rows);
            start.assign(size_t(columns * rows) + 1, 0);
            for (const auto& [i, r] : placed)
                for (long x = r[0]; x <= r[1]; ++x)
                    for (long z = r[2]; z <= r[3]; ++z)
                        ++start[cellIndex(x, z) + 1];
            for (size_t c = 1; c < start.size(); ++c)
                start[c] += start[c - 1];
            entries.resize(start.back());
            std::vector<uint32_t> next(start.begin(), start.end() - 1);
            for (const auto& [i, r] : placed)
                for (long x = r[0]; x <= r[1]; ++x)
                    for (long z = r[2]; z <= r[3]; ++z)
                        entries[next[cellIndex(x, z)]++] = uint32_t(i);
            dense = true;
            return;
        }
        for (const auto& [i, r] : placed)
            for (long x = r[0]; x <= r[1]; ++x)
                for (long z = r[2]; z <= r[3]; ++z)
                    cells[cellKey(x, z)].push_back(i);
    }

    // Indices of the entries whose box may meet the box, ascending, into a buffer kept by the
    // caller, so that a run of queries allocates once.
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
        if ((x1 - x0 + 1) * (z1 - z0 + 1) > 4096) {
            for (size_t i = 0; i < boxes.size(); ++i)
                if (boxes[i].valid && near(boxes[i], b))
                    out.push_back(i);
        } else if (dense) {
            // Only the cells inside the occupied range hold entries.
            for (long x = std::max(x0, lowX); x <= std::min(x1, highX); ++x)
                for (long z = std::max(z0, lowZ); z <= std::min(z1, highZ); ++z) {
                    const size_t c = cellIndex(x, z);
                    for (uint32_t k = start[c]; k < start[c + 1]; ++k)
                        if (near(boxes[entries[k]], b))
                            out.push_back(entries[k]);
                }
        } else {
            for (long x = x0; x <= x1; ++x)
                for (long z = z0; z <= z1; ++z)
                    if (const auto it = cells.find(cellKey(x, z)); it != cells.end())
                        for (size_t i : it->second)
                            if (near(boxes[i], b))
                                out.push_back(i);
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }

    // The box of entry i.
    const ResultPlanBox& box(size_t i) const { return boxes[i]; }

private:
    static bool near(const ResultPlanBox& a, const ResultPlanBox& b)
    {
        return !(a.minX > b.maxX + kMargin || b.minX > a.maxX + kMargin || a.minZ > b.maxZ + kMargin
                 || b.minZ > a.maxZ + kMargin);
    }
    // Cells of coordinates beyond any drawing (or no number) are clamped, so that keys and the
    // cell counts of a box stay within range.
    long key(float v) const
    {
        const double k = std::floor(double(v) / double(cell));
        return k > -1e9 ? (k < 1e9 ? long(k) : 1000000000L) : -1000000000L;
    }
    static long long cellKey(long x, long z) { return (static_cast<long long>(x) << 32) ^ (z & 0xFFFFFFFFLL); }
    size_t cellIndex(long x, long z) const { return size_t((x - lowX) * rowCount + (z - lowZ)); }

    float cell = 1.0f;
    std::vector<ResultPlanBox> boxes;
    std::vector<size_t> always;
    // The array of cells over [lowX, highX] x [lowZ, highZ], column by column: the entries of
    // cell c are entries[start[c] .. start[c + 1]).
    bool dense = false;
    long lowX = 0, highX = -1, lowZ = 0, highZ = -1, rowCount = 0;
    std::vector<uint32_t> start;
    std::vector<uint32_t> entries;
    std::unordered_map<long long, std::vector<size_t>> cells;
};

}  // namespace zel
