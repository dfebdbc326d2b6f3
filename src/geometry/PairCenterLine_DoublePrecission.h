// The centre line of two parallel drawn lines (a wall, beam or bar drawn double), as the pair
// search produces it and the line network joins it up. Plan coordinates in double precision.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/Point2d.h"

namespace zel {

class SearchResult;

class PairCenterLine_DoublePrecission {
public:
    Point2d end() const { return start + dir * length; }
    // normal = (dir.y, -dir.x)
    void setDirection(const Point2d& unitDir)
    {
        dir = unitDir;
        normal = {unitDir.y, -unitDir.x};
    }
    // Appends the four outline corners: start and end on the +normal side, then end and start on
    // the other side, each shifted along dir by the slopes times half the width.
    void cornerPoints(std::vector<Point2d>& out) const
    {
        const double m = width * startSlope / 2, n = width * endSlope / 2;
        const Point2d side = normal * (width / 2);
        out.push_back(start + side + dir * m);
        out.push_back(start + side + dir * (length + n));
        out.push_back(start - side + dir * (length - n));
        out.push_back(start - side - dir * m);
    }

    Point2d start;
    double width = 0;   // distance between the two drawn lines
    double length = 0;  // along dir; the end is start + length x dir
    double startExtension = 0;
    double endExtension = 0;
    Point2d dir;
    Point2d normal;
    // Mitre of the end cut: the side at +normal x width/2 moves along dir by width/2 x slope,
    // the other side by -width/2 x slope (0 = square end).
    double startSlope = 0;
    double endSlope = 0;
    double axisPos = 0;  // position of start along the common axis of its direction group
    double offset = 0;   // across the direction
    uint32_t dirGroup = 0;
    // Packed offset key interval: lines whose intervals overlap lie on one line.
    uint64_t keyMin = 0;
    uint64_t keyMax = 0;

    // Filled by the recognition code and the line network; not owned.
    PairCenterLine_DoublePrecission* mergedInto = nullptr;
    uint8_t removed = 0;
    SearchResult* startOutline = nullptr;
    SearchResult* endOutline = nullptr;
    PairCenterLine_DoublePrecission* startJoin = nullptr;
    PairCenterLine_DoublePrecission* endJoin = nullptr;
    int32_t clusterRank = 0;
    // The record the line was made from (a GFC beam section), kept by copies and splits; not owned.
    const void* source = nullptr;
};

}  // namespace zel
