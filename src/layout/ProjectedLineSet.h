// The projected lines of a member for a drawing view, as the drawing-line geometry hands them
// on: 2D segments, and optionally 3D segments, arcs, circles and ellipses. Coordinates in metres;
// each set bit of a mask stands for one part of the projected member.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace zel {

struct ProjectedSegment2D {
    uint64_t mask = 0;
    float startX = 0, startY = 0;
    float endX = 0, endY = 0;
};

struct ProjectedSegment3D {
    float start[3] = {0, 0, 0};
    float end[3] = {0, 0, 0};
    uint64_t mask = 0;
};

struct ProjectedArc {
    float centre[3] = {0, 0, 0};
    float radius = 0;
    float startAngle = 0, endAngle = 0;
    uint64_t mask = 0;
};

struct ProjectedCircle {
    float centre[3] = {0, 0, 0};
    float radius = 0;
    uint64_t mask = 0;
};

struct ProjectedEllipse {
    float centre[3] = {0, 0, 0};
    float majorAxis[3] = {0, 0, 0};
    float ratio = 1;
    float startParam = 0, endParam = 0;
    uint64_t mask = 0;
};

struct ProjectedExtras {
    std::vector<ProjectedSegment3D> segments3D;
    std::vector<ProjectedArc> arcs;
    std::vector<ProjectedCircle> circles;
    std::vector<ProjectedEllipse> ellipses;
};

// Passed by value; both parts are shared with the producer.
struct ProjectedLineSet {
    std::shared_ptr<const std::vector<ProjectedSegment2D>> segments;
    std::shared_ptr<const ProjectedExtras> extras;  // may be null
};

}  // namespace zel
