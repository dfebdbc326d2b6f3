// The set of straight plan segments that merges collinear pieces and pairs parallel lines. This
// version holds the segment record and its normalisation; the merging and pair search come with
// the drawing layout.
#pragma once

#include <cstdint>

namespace zel {

class SegmentProcessor {
public:
    struct Segment {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        double dirX = 0, dirY = 0;
        double length = 0;
        double classCosine = 0;  // dirX, snapped to exactly 1 within 4e-8 of +-1
        double along = 0;
        double offset = 0;
        int32_t directionClass = 0;  // (classCosine + 1) x 10000, rounded: 0 .. 20000

        // Unit direction and length; the ends are swapped so that a segment within about one
        // degree of the x axis points towards +x and any other towards +y.
        void normalise();
    };
};

}  // namespace zel
