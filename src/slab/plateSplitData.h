// The split record of a slab region: the region outline in a local frame whose X axis is the
// direction in which panels lie side by side and whose Z axis is the direction each panel spans,
// the derived marks the split planner reads, and the planned panel groups. Shared between the
// planner, the region that is laid out from it (and keeps it) and the panel queries.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vorn/core/Quaternion.h"
#include "vorn/core/Vector3.h"

namespace zel {

class ArchiveWriter;
class Loader;
class MultiLine;
class SearchResult;
class plateSetting;
class Plate;

// One run of identical panels of the plan.
struct PanelGroup {
    int32_t count = 0;     // panels in the run
    float length = 0.0f;   // span along local Z
    float width = 0.0f;    // width along local X
    float joint = 0.0f;    // gap that follows each panel of the run
    int32_t sizeKey = 0;   // see makeSizeKey
    bool planned = true;   // set on every group this code makes

    // (smaller x 10000 + larger) x 5 of the two sizes on the 5 mm grid (whole millimetres).
    static int32_t makeSizeKey(float width, float length);
    void updateSizeKey() { sizeKey = makeSizeKey(width, length); }
};

class plateSplitData {
public:
    plateSplitData() = default;
    // Built from a recognised outline: origin at its smallest x and z, X along the dominant edge
    // direction, local outline and extents filled, a half turn normalised away.
    explicit plateSplitData(const std::shared_ptr<SearchResult>& result);

    // Recomputes localOutline, extentX and extentZ from the source outline.
    void updateLocalOutline();
    // Turns the frame by 180 degrees about Y when its angle is 179 degrees or more.
    void normaliseHalfTurn();
    // Re-reads the outline from the source (after the region moved or turned): the local
    // outline and the derived containers.
    void updatePointsFromReference();
    void updateDerivedLines();
    // Turns the frame and all points a quarter turn about Y and exchanges the extents; returns
    // the rotation applied.
    VORN::Quaternion rotateQuarterTurn();

    // Cuts the local outline into rows of panel outlines by the planned groups (panels side by
    // side along X, each followed by its joint). Resets the region's splitIncomplete at its start
    // and sets it to 1 when the groups leave part of the outline uncovered or run past it.
    bool buildPanelOutlines(std::vector<std::vector<MultiLine>>& rows, const plateSetting& setting, bool relayout,
                            float ignoredEdgeLength, Plate* region) const;

    // Sum of the planned panel counts.
    int32_t plannedPanelCount() const;

    float extentX = 0.0f;
    float extentZ = 0.0f;
    // Held weakly: a record whose result is gone fails its build instead of keeping it alive.
    std::weak_ptr<SearchResult> source;
    VORN::Quaternion toLocal = VORN::Quaternion::IDENTITY;
    VORN::Quaternion toWorld = VORN::Quaternion::IDENTITY;
    std::vector<VORN::Vector3> localOutline;
    std::vector<VORN::Vector3> directionMarks;
    std::vector<std::vector<VORN::Vector3>> presetPieceOutlines;
    VORN::Vector3 origin = VORN::Vector3::ZERO;
    std::vector<PanelGroup> panelGroups;
    std::vector<float> stepPositions;

    // Older name of the source link, kept for the callers that use it.
    std::weak_ptr<SearchResult>& reference = source;

    plateSplitData(const plateSplitData& other) { *this = other; }
    plateSplitData& operator=(const plateSplitData& other);
};

}  // namespace zel
