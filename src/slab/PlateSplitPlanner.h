// The split planner: cuts many recognised slab outlines into panel groups at once, trying 40
// maximum panel widths on a 5 mm grid and keeping the plan with the fewest distinct panel sizes
// over all slabs together. Runs on the calling thread; the records it returns are handed on by
// shared pointer only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "slab/plateSplitData.h"

namespace zel {

class SearchResult;
class plateSetting;

using SplitRecords = std::vector<std::shared_ptr<plateSplitData>>;

// The ordinary planner (TC slabs go to the TC planner).
SplitRecords planSlabSplits(const std::vector<std::shared_ptr<SearchResult>>& sources, const plateSetting& settings);
// The same, with direction handling switched by `orient` and the groups of regions already split
// counted in the scoring.
SplitRecords planSlabSplitsWithExisting(const std::vector<std::shared_ptr<SearchResult>>& sources,
                                        const plateSetting& settings, bool orient,
                                        const std::vector<const PanelGroup*>& existingGroups);

// Local box (x0, z0, x1, z1) of an item linked to a record's source.
struct SplitItemBox {
    float x0, z0, x1, z1;
};
// The boxes of the live, visible items linked to the record's source, in its local frame.
std::vector<SplitItemBox> splitItemBoxes(const plateSplitData& record);

// Lays panels of pitch a (minimum pitch b) from `from` to `to`, moving joints off the items
// linked to the record's source (their boxes given, or found when null). Empty when the span
// cannot be laid out.
std::vector<PanelGroup> layoutSpan(float a, float b, float J, const plateSplitData& record,
                                   const std::set<int32_t>& usedWidths, float from, float to,
                                   const std::vector<SplitItemBox>* boxes = nullptr);

// (sum of the counts, number of distinct size keys) of the groups, the existing ones included.
std::pair<int32_t, int32_t> scoreCandidate(const std::vector<std::vector<PanelGroup>>& candidate,
                                           const std::vector<const PanelGroup*>& existingGroups = {});

// floor((x + 0.0005) / 0.005) * 0.005: down to whole 5 mm after adding half a millimetre.
float roundDownTo5mm(float x);

class PlateSplitPlanner {
public:
    PlateSplitPlanner(std::vector<std::shared_ptr<SearchResult>> sources, const plateSetting& settings);

    // The records of the outlines whose plan extents lie within [0.1, 30] (TC: only the lower
    // limit), oriented, turned where their panels get a length already used, with step positions.
    void makeRecords(float w, float minimumPitch, bool orient, const std::vector<const PanelGroup*>& existing,
                     bool upperLimit = true);
    // One candidate plan: per record (in `records` order) its groups.
    void layoutCandidate(float pitch, float minimumPitch, float maximumLength, float J, float K, bool orient,
                         std::vector<std::vector<PanelGroup>>& out) const;
    // The TC planner over the standard widths.
    void planTcRecords(const std::vector<float>& standardWidths, float J, float K, float maximumLength,
                       float remainderLimit, bool orient);

    // Finds the item boxes of every record once its frame is final.
    void cacheItemBoxes();

    SplitRecords records;
    std::map<const plateSplitData*, std::vector<SplitItemBox>> itemBoxes;
    std::vector<std::shared_ptr<SearchResult>> sources;
    const plateSetting& settings;
    // Maximum and minimum panel width and joint limits of the joint mode.
    float W = 0, M = 0, J = 0, K = 0;
    bool laterPour = true;
};

// One TC span: the best sequence of standard widths between two positions.
class TcSpanPlanner {
public:
    struct Result {
        std::vector<float> widths;
        float joint = 0;
        float score = 0;  // width of the last panel; 0 when the joints absorbed the leftover
    };
    TcSpanPlanner(std::vector<float> standardWidths, float J, float K, float remainderLimit)
        : widths(std::move(standardWidths)), J(J), K(K), R(remainderLimit) {}
    Result bestSequence(float start, float end) const;

    std::vector<float> widths;
    float J, K, R;
};

// Lays a TC record out span by span between its step positions; returns the total score and
// fills one (widths, joint) entry per span with the span's start.
struct TcSpanLayout {
    float start = 0, end = 0;
    TcSpanPlanner::Result result;
};
float layoutTcRecord(const plateSplitData& record, const TcSpanPlanner& planner, std::vector<TcSpanLayout>& spans);

}  // namespace zel
