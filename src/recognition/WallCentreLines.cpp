/*
 * Turns the outline and hole edges of wall sections into one pool of segments, reads the wall
 * thicknesses off the distances between parallel faces, then pairs faces at those thicknesses and
 * joins the pairs into a network. The thickness search must finish first, because the pairing
 * takes its list as input.
 */
#include "recognition/WallCentreLines.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "recognition/ElementSection.h"
#include "recognition/LineNetwork.h"
#include "recognition/SegmentProcessor.h"

namespace zel {

// The network exists from the start, so the early returns below still hand back a non-null one.
WallCentreLines::WallCentreLines() : network(std::make_unique<LineNetwork>()) {}
// Defined here because the header only forward-declares LineNetwork, and unique_ptr needs the
// complete type to delete it.
WallCentreLines::~WallCentreLines() = default;

std::unique_ptr<WallCentreLines> buildWallCentreLines(const std::vector<const ElementSection*>& sections)
{
    auto result = std::make_unique<WallCentreLines>();
    SegmentProcessor lines;
    const auto addLoop = [&lines](const VORN::FastArray<VORN::Vector2>& loop) {
        for (size_t i = 0, n = loop.size(); i < n; ++i) {
            const VORN::Vector2& p = loop[i];
            // Adding n before the modulo keeps the unsigned index from wrapping: for i = 0 and n =
            // 4 it gives 3, the closing edge.
            const VORN::Vector2& q = loop[(i + n - 1) % n];
            lines.addSegment(p.x, p.y, q.x, q.y, 0);
        }
    };
    for (const ElementSection* section : sections) {
        addLoop(section->outline);
        for (const auto& hole : section->holes)
            addLoop(hole);
    }
    lines.groupByDirection(0.008726535, 0.0005);

    // Thicknesses: distances of overlapping parallel faces, one per whole millimetre.
    std::vector<std::vector<SegmentProcessor::Segment*>> groups;
    for (const auto& g : lines.directionGroups)
        if (!g.empty()) {
            // Sorted as a copy, since directionGroups is used again for the pairing.
            auto members = g;
            std::stable_sort(members.begin(), members.end(), [](auto* a, auto* b) { return a->length > b->length; });
            groups.push_back(std::move(members));
        }
    std::stable_sort(groups.begin(), groups.end(), [](auto& a, auto& b) { return a[0]->length > b[0]->length; });
    std::set<int64_t> classes;
    const float low = 0.15f, high = 0.6f;
    for (auto& g : groups) {
        // With offsets ascending, d below cannot be negative.
        std::stable_sort(g.begin(), g.end(), [](auto* a, auto* b) { return a->offset < b->offset; });
        for (size_t j = 0; j < g.size(); ++j)
            for (size_t k = j + 1; k < g.size(); ++k) {
                const auto* a = g[j];
                const auto* b = g[k];
                const float overlap = float(std::min(a->along + a->length, b->along + b->length)) -
                                      float(std::max(a->along, b->along));
                if (!(overlap > 0.05f))
                    continue;
                const double d = b->offset - a->offset;
                if (!(d > double(low) && d < double(high) && d < std::min(a->length, b->length) - 0.05))
                    continue;
                // Distances 0.1996 and 0.2004 both round to 200, so only the one met first is
                // kept.
                const int64_t mm = std::llround(d * 1000.0);
                if (classes.insert(mm).second)
                    result->thicknesses.push_back(float(d));
            }
    }
    if (result->thicknesses.empty())
        return result;
    std::sort(result->thicknesses.begin(), result->thicknesses.end());

    // Every segment takes part in the pairing, not only merged heads.
    lines.mergedLines.clear();
    lines.mergedByDirection = lines.directionGroups;
    for (auto& s : lines.segments)
        lines.mergedLines.push_back(&s);
    lines.findParallelPairsByWidths(0.05f, result->thicknesses, 0.0005f, 0.0f);
    if (lines.pairs.empty())
        return result;

    // The network gets pointers into records, so the vector must not grow or shrink from here on.
    result->records = std::move(lines.pairs);
    std::vector<PairCenterLine_DoublePrecission*> input;
    input.reserve(result->records.size());
    for (auto& pair : result->records)
        input.push_back(&pair);
    result->network->setLines(input, {}, {});
    result->network->connectEnds();
    for (PairCenterLine_DoublePrecission* line : result->network->lines) {
        // Done after the ends are connected: a line from 0 to 3 along dir becomes 0.01 to 2.99.
        line->length -= 0.02;
        line->start = line->start + line->dir * 0.01;
    }
    return result;
}

}  // namespace zel
