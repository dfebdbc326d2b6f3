// A set of straight 2D segments (model units; a plan point (x, z) is taken as (x, y)) that
// merges collinear pieces into longer lines, finds pairs of parallel lines a given distance
// apart (the two edges of a member drawn as a double line) and post-processes their centre
// lines: outline corners, cutting by regions, splitting at crossings.
//
// A processor lives on its caller's stack for one operation on one thread. Call order: add
// segments; optionally set `reference` and call centreSegments; mergeCollinearSegments (or only
// groupByDirection); optionally one pair search, cutPairsByRegions, splitPairsAtCrossings. The
// lists of pointers point into `segments`: nothing may be added after grouping.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "geometry/IntervalLists.h"
#include "geometry/PairCenterLine_DoublePrecission.h"
#include "vorn/core/Vector2.h"
#include "vorn/core/Vector3.h"

namespace zel {

class BaseObject;
class SearchResult;
class SingleLine;

class SegmentProcessor {
public:
    struct Segment {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        double dirX = 0, dirY = 0;
        double length = 0;
        double classCosine = 0;  // dirX, snapped to exactly 1 within 4e-8 of +-1
        double along = 0;        // start along the group direction
        double offset = 0;       // signed distance of the line from the origin across the group direction
        int32_t directionClass = 0;  // (classCosine + 1) x 10000, rounded: 0 .. 20000
        uint8_t visited = 0;
        uint64_t sortKey = 0;  // offset / tolerance (high half), along / tolerance (low half)
        const void* userRef1 = nullptr;
        const void* userRef2 = nullptr;
        int64_t index = 0;
        uint64_t userFlags = 0;  // a merged head: the OR of its members' flags

        // Unit direction and length; the ends are swapped so that a segment within about one
        // degree of the x axis points towards +x and any other towards +y.
        void normalise();
        // Signed angle of the normalised direction, in (-1 degree, 179 degrees].
        double signedAngle() const;
    };

    // The records merged into a head by the last merge (the head not included), in the order
    // they joined; empty for any other record, and for all after a grouping alone.
    std::span<Segment* const> membersOf(const Segment& s) const;

    // A merged or added line as two plan points.
    struct PlanSegment {
        VORN::Vector2 a, b;
        float length() const { return (b - a).length(); }
    };

    SegmentProcessor() = default;
    // The drawing lines of the objects (shapes), each object's render data brought up to date
    // first; every segment carries the line set's two attached references.
    explicit SegmentProcessor(const std::vector<std::shared_ptr<BaseObject>>& objects);
    SegmentProcessor(const SegmentProcessor&) = delete;
    SegmentProcessor& operator=(const SegmentProcessor&) = delete;

    // Index of the new segment, or -1 when its ends lie at most 2e-4 apart.
    int64_t addSegment(double x1, double y1, double x2, double y2, uint64_t flags);
    // Every edge of the line, arcs tessellated with 32 segments per full circle, (x, z) taken as
    // the plan point; the closing edge too when the line is closed.
    void addSingleLine(const SingleLine& line, const void* ref1 = nullptr, const void* ref2 = nullptr);
    // The lines of drawing items that carry outlines (shapes); other items give nothing.
    void addItems(const std::vector<std::shared_ptr<BaseObject>>& items);

    // Direction groups within angle tolerance a (radians); distance tolerance b quantises the
    // sort keys. Groups by the signed direction, so lines at +-theta near the x axis stay apart.
    void groupByDirection(double a, double b);
    // groupByDirection, then joins overlapping or touching collinear segments into heads.
    void mergeCollinearSegments(double a, double b);
    // Pairs of parallel merged lines between minDistance and maxDistance apart; quantum must be
    // the distance tolerance of the grouping.
    void findParallelPairs(float minLength, float minDistance, float maxDistance, float quantum,
                           float maxLengthDifference);
    // As findParallelPairs with a list of allowed distances (ascending) within tolerance.
    void findParallelPairsByWidths(float minLength, const std::vector<float>& widths, float tolerance,
                                   float maxLengthDifference);
    // Replaces the pairs by their pieces outside the regions (each a boundary and holes, points
    // used as (x, z)).
    void cutPairsByRegions(const std::vector<std::vector<std::vector<VORN::Vector3>>>& regions);
    // The pieces cutPairsByRegions keeps of pairs [from, to), in its order: ranges apart may be
    // cut on different threads (the pairs only read), their pieces joined in range order.
    std::vector<PairCenterLine_DoublePrecission> cutPairRange(
        const std::vector<std::vector<std::vector<VORN::Vector3>>>& regions, size_t from, size_t to) const;
    // Splits the pairs where they cross each other.
    void splitPairsAtCrossings();
    // Moves all segments so that the middle of their start points' box is the origin.
    void centreSegments();
    // Moves `point` along the ray from `from` through it to the nearest edge of the component's
    // outline (points used as (x, z)); only for components of kind 1 with at least 5 points.
    static void extendPointToOutline(Point2d& point, const Point2d& from, const SearchResult& component);

    // The plan-line variant of the reference-drawing readers: the added segments as plan
    // points, where any two whose directions differ by at most angleTolerance (either way round),
    // that lie on one line within distanceTolerance (both ends of one on the other's line) and
    // overlap or meet within it are joined into the segment spanning them, repeated until nothing
    // joins. The result is read with planSegments.
    void mergeCollinear(float angleTolerance, float distanceTolerance);
    // Lengthens every plan line (all segments before mergeCollinear) by d at each end.
    void extendEnds(float d);
    // The plan lines: the result of mergeCollinear, else every added segment.
    std::vector<PlanSegment> planSegments() const;

    std::vector<Segment*> mergedLines;
    std::vector<std::vector<Segment*>> mergedByDirection;
    std::vector<PairCenterLine_DoublePrecission> pairs;
    std::vector<Segment*> unpairedLines;
    const SegmentProcessor* reference = nullptr;
    std::vector<Segment> segments;
    std::vector<std::vector<Segment*>> directionGroups;
    double centre[2] = {0, 0};
    // The grouping and merge by comparison sorts, reading and writing the records as they go;
    // the default gives the same heads by radix sorts over a compact copy of what it reads.
    bool comparisonSorts = false;

private:
    // The default path's grouping state (compact copies of the records and what the merge
    // makes of them).
    struct Grouping;
    // The comparison-sorted grouping, reading and writing the records as it goes.
    void groupInPlace(double a, double b);
    // The default path's grouping on compact copies of the records (read once, in memory
    // order); the records are left as they are.
    void groupLines(double a, Grouping& grouping);
    // The merge of the direction groups on the copies (mergeCollinearSegments' second step,
    // default path); what the heads take is kept in `grouping`.
    void mergeGroupedSegments(double b, Grouping& grouping);
    // Writes every record once, in memory order: what the grouping and (when it ran) the merge
    // made of it.
    void writeRecords(double b, const Grouping& grouping);
    template <class DistanceTest>
    void pairSearch(float minLength, float quantum, int64_t maxSteps, float maxLengthDifference, float minDistance,
                    const DistanceTest& test);
    // The records are kept small (the grouping and merge stream through them): what only a head
    // or the pair search needs lives here, by record.
    // membersOf: the members of record i are memberList_[memberEnd_[i - 1], memberEnd_[i]).
    std::vector<Segment*> memberList_;
    std::vector<uint32_t> memberEnd_;
    // Along ranges of each record already used by a pair.
    std::vector<IntervalList> covered_;
    std::vector<PlanSegment> planLines_;
    bool planMerged_ = false;
};

}  // namespace zel
