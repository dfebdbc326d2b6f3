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

// Angle of a rotation in degrees, negated when its axis points down.
float signedAngleDegrees(const VORN::Quaternion& q);

// One run of identical panels of the plan.
struct PanelGroup {
    int32_t count = 0;     // panels in the run
    float length = 0.0f;   // span along local Z
    float width = 0.0f;    // width along local X
    float joint = 0.0f;    // gap that follows each panel of the run
    int32_t sizeKey = 0;   // see makeSizeKey
    bool planned = true;   // set on every group this code makes

    // Largest size (metres, either sign) a group may have; a record holding a larger one, or a
    // size that is not a number, is damaged.
    static constexpr float kMaxSize = 200.0f;

    // (smaller x 10000 + larger) x 5 of the two sizes on the 5 mm grid (whole millimetres).
    // Sizes beyond kMaxSize count as kMaxSize (of their sign) and a NaN as 0, so the key always
    // fits: makeSizeKey(1e30f, 1.2f) == makeSizeKey(200.0f, 1.2f).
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
    // Recomputes presetPieceOutlines (the live, visible pieces linked to the source) and
    // directionMarks (midpoints of the direction segments running along local Z).
    void updateMarksAndPieces();
    // Turns the frame so that local Z runs along the source's longest direction segment (when it
    // has one), then recomputes the outline, marks and pieces and normalises a half turn.
    void orientByDirectionSegments();
    // Re-reads the outline from the source (after the region moved or turned): the local
    // outline and the derived containers.
    void updatePointsFromReference();
    void updateDerivedLines();
    // Turns the frame and all points a quarter turn about Y and exchanges the extents; returns
    // the rotation applied.
    VORN::Quaternion rotateQuarterTurn();
    // Forced cut positions along local X: wherever the outline steps by 0.599 m or more across Z
    // over runs of at least joint + 0.599 m.
    void computeStepPositions(float joint);

    // The panel outlines of the record, one list per output group (first line = boundary,
    // further lines = holes with their item kinds): strips cut by the planned groups, or the
    // pieces the recognition drew when there are any (and ignorePresetPieces is false), less the
    // items linked to the source. s > 0 fits a rectangle into an oblique slab first. Clears the
    // region's splitIncomplete and sets it when a piece was dropped as too small. True when the
    // record has preset pieces or direction marks; false also when nothing was done.
    // cutPanels, when given, receives the number of panels the cut lays out: for strips, the
    // panels of positive width that start before the end of the outline (a zero-width group, the
    // leading cast-in-place strip, and groups planned past the outline make none); otherwise the
    // planned count.
    bool cutPanelOutlines(std::vector<std::vector<MultiLine>>& groups, const plateSetting& setting,
                          bool ignorePresetPieces, float s, Plate* region, int32_t* cutPanels = nullptr) const;
    // Gives the cable boxes and water stops linked to the source that carry no catalogue record
    // the "Missed" placeholder. Called on the application thread before outlines are cut
    // elsewhere.
    void assignMissedItemRecords() const;

    // Sum of the planned panel counts.
    int32_t plannedPanelCount() const;
    // A plan point (its height ignored) in the local frame, on the ground plane.
    VORN::Vector3 localPoint(const VORN::Vector3& p) const;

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
