// Section geometry of a projected view: lines (working storage of the tube stage), arcs,
// circles and ellipses, each tagged with the mask of its source (all bits = every source).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "vorn/core/Vector3.h"

namespace zel {

struct SectionData {
    struct Line {
        VORN::Vector3 start, end;
        uint64_t tag = ~uint64_t(0);
    };
    struct Arc {
        VORN::Vector3 centre = VORN::Vector3::ZERO;
        VORN::Vector3 normal = VORN::Vector3::UNIT_Z;
        float radius = 0;
        float startAngle = 0, endAngle = 0;  // radians counter-clockwise from +X
        uint64_t tag = ~uint64_t(0);
        uint8_t joined = 0;
    };
    struct Circle {
        VORN::Vector3 centre = VORN::Vector3::ZERO;
        float radius = 0;
        uint8_t flags[2] = {0, 0};
        uint64_t tag = ~uint64_t(0);
    };
    struct Ellipse {
        VORN::Vector3 centre = VORN::Vector3::ZERO;
        VORN::Vector3 majorAxis = VORN::Vector3::ZERO;
        float ratio = 0;  // minor over major
        float startParam = 0, endParam = 0;
        uint8_t flags = 0;
        uint64_t tag = ~uint64_t(0);
    };

    std::vector<Line> lines;
    std::vector<Arc> arcs;
    std::vector<Circle> circles;
    std::vector<Ellipse> ellipses;

    bool empty() const { return lines.empty() && arcs.empty() && circles.empty() && ellipses.empty(); }
    // Appends the other's four lists.
    void append(const SectionData& other);
    // z = 0 on every line end, centre and ellipse axis.
    void flatten();
    // Sorts every list, drops duplicates (keys on a 0.0002 grid) and joins the overlapping arcs of
    // one circle; afterwards every arc has 0 <= start < end.
    void finalise();
    // The same, each comparison of the sorts making both items' keys afresh as first written
    // (for comparisons: finalise makes every item's key once and sorts the keys).
    void finaliseComparingKeys();
    // finalise takes the form that compares keys made afresh on a thread that sets this (the
    // drawings' tests compare whole sheets drawn either way).
    static thread_local bool comparingKeysOnThisThread;
    // Drops the arcs and circles of radius 0 and the ellipses of ratio 0, keeping the order.
    void compact();
};

using SectionKey = std::array<uint64_t, 2>;
using SectionKey2 = std::array<uint64_t, 3>;

// A point's x and y quantised to 0.0002 (first word) and three extra values (second word, 0
// when all are 0).
SectionKey makeSectionKey(const VORN::Vector3& point, float a, float b, float c);
// The extra word, then the second point's word, then the first point's.
SectionKey2 makeSectionKey2(const VORN::Vector3& point1, const VORN::Vector3& point2, float a, float b, float c);

}  // namespace zel
