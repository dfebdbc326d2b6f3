// A bar's shape sketched into a schedule cell: one line of the shape turned into its own plane,
// shrunk so that bends and short legs fit, its long straight legs stretched to fill the cell,
// centred, with every leg's length on the vertex where the leg ends (first extra value).
#pragma once

#include <memory>
#include <vector>

#include "geometry/IntervalLists.h"
#include "vorn/core/Vector3.h"

namespace zel {

class RebarData;
class SingleLine;

// Box of a cell: left, top, right, bottom (top > bottom).
struct SketchBox {
    float left = 0, top = 0, right = 0, bottom = 0;
    float width() const { return right - left; }
    float height() const { return top - bottom; }
};

// One fitting pass over a sketch line: the line's extent range on each axis, the minimum span
// given to the legs before and after the markers, and whether long oblique legs stay rigid.
class RebarSketchFitter {
public:
    RebarSketchFitter(const SingleLine& line, float cellWidth, bool rigidOblique);

    // Uniform scale for one axis (0 x, 1 y) so that the rigid parts and marker spans fit.
    float scaleFor(const SingleLine& line, float available, int axis, const VORN::Vector3* marker1,
                   const VORN::Vector3* marker2) const;
    // Maps the line's coordinates on one axis (and the marker points) piecewise linearly.
    void stretch(SingleLine& line, float available, int axis, std::vector<VORN::Vector3>& markers,
                 const VORN::Vector3* marker1, const VORN::Vector3* marker2) const;

    static constexpr float kGap = 0.025f;

private:
    struct Record {
        float factor;
        Interval range;
    };
    IntervalList rigidIntervals(const SingleLine& line, int axis) const;
    // Rigid records, marker spans and the free parts left (marker spans only on axis 0).
    void layout(const SingleLine& line, int axis, const VORN::Vector3* marker1, const VORN::Vector3* marker2,
                std::vector<Record>& records, IntervalList& freeParts) const;

    Interval range_[2];
    float minSpan_ = 0;
    bool rigidOblique_ = false;
};

// Makes every arc tangent to its two legs again.
void refitSketchArcs(SingleLine& line);

// The sketch line of line `lineIndex` of the bar's shape in the box; `markers` (exactly two model
// points, else emptied) comes back mapped like the line; ringRadius gets the radius of a ring-like
// bar (0 otherwise). Empty when the bar, the line or its vertices are missing.
std::vector<std::shared_ptr<SingleLine>> buildRebarSketchLines(RebarData* bar, int lineIndex, const SketchBox& box,
                                                               std::vector<VORN::Vector3>& markers, bool outerLengths,
                                                               float& ringRadius, bool rigidOblique);

// The schedule's entry: the sketch lines of the bar's first line and its bend radius.
std::vector<std::shared_ptr<SingleLine>> makeRebarSketchGeometry(RebarData* bar, const SketchBox& box,
                                                                 bool outerLengths, float& ringRadius);

}  // namespace zel
