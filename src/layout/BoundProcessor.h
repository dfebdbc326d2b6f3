// A set of straight plan segments in the drawing plane (x, y), as taken from drawing items, with
// the merge of collinear pieces into one segment each.
#pragma once

#include <memory>
#include <vector>

#include "vorn/core/Vector2.h"

namespace zel {

class BaseObject;
class SingleLine;

class BoundProcessor {
public:
    struct Segment {
        VORN::Vector2 a, b;
        float length() const { return (b - a).length(); }
    };

    // Every edge of the line, the closing edge too when it is closed; arcs are taken as chords.
    // A model point (x, y, z) becomes the plan point (x, z). Zero-length edges are left out.
    void addLine(const SingleLine& line);
    // The lines of drawing items that carry outlines (shapes); other items give nothing.
    void addItems(const std::vector<std::shared_ptr<BaseObject>>& items);
    // Joins segments whose directions differ by at most angleTolerance (radians, either way
    // round), that lie on one line within distanceTolerance and overlap or meet within it, into
    // the segment spanning them; repeated until nothing joins.
    void mergeCollinear(float angleTolerance, float distanceTolerance);
    // Lengthens every segment by d at each end along its direction.
    void extendEnds(float d);

    std::vector<Segment> segments;
};

}  // namespace zel
