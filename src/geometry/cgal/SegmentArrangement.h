// A planar arrangement of straight segments over the exact kernel: segments go in (their
// crossings are computed exactly), then the face that holds a point is read back as its loops.
// One arrangement belongs to one search call on one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/cgal/CgalTypes.h"

namespace zel::cgal {

class SegmentArrangement {
public:
    // How faceLoopsAt finds the face of a point. Landmarks and Walk answer alike; Naive scans
    // every edge and is kept only as the baseline of the benchmarks.
    enum class Location : int { Landmarks = 0, Walk = 1, Naive = 2 };

    explicit SegmentArrangement(Location strategy = Location::Landmarks);
    ~SegmentArrangement();
    SegmentArrangement(const SegmentArrangement&) = delete;
    SegmentArrangement& operator=(const SegmentArrangement&) = delete;

    // Adds the segment a-b. Equal ends are ignored; a coordinate that is not a finite number
    // makes the segment rejected (counted, nothing inserted). True when the segment was taken.
    bool insertSegment(const PointD& a, const PointD& b);
    // The four sides of the axis-parallel box spanned by p and q.
    void insertBox(const PointD& p, const PointD& q);

    // The loops of the face holding p: when p lies inside a bounded face (not on an edge or a
    // vertex), its outer boundary followed by the boundary of each hole, each loop the target
    // points of its half-edges; empty otherwise, when nothing was inserted, for a point that is
    // no finite number, and after the kernel failed.
    const std::vector<RingD>& faceLoopsAt(const PointD& p);
    const std::vector<RingD>& loops() const { return loops_; }
    // As faceLoopsAt, each coordinate read through the kernel's lazy numbers as first written:
    // the reference the coordinate reading of faceLoopsAt is checked against.
    const std::vector<RingD>& faceLoopsAtLiteral(const PointD& p);
    // Builds the arrangement of the segments inserted so far and attaches its point location,
    // work the next faceLoopsAt would otherwise do first: an arrangement can so be made on one
    // thread and handed to another that only locates points in it.
    void prepareLocation();
    // As faceLoopsAt, but a point of the unbounded face gives that face's hole loops (the outer
    // contours of the drawings), with no outer loop before them.
    const std::vector<RingD>& faceBoundaryAt(const PointD& p);
    // True when the last faceBoundaryAt found the unbounded face.
    bool lastFaceUnbounded() const { return lastUnbounded_; }

    // Drops the dangling edges a face loop walks out and back along (the loop goes V, T, V): the
    // tip and the repeated point go, until no such spike is left. Lines drawn past their corners
    // would otherwise leave their ends in the outline.
    static void removeAntennas(RingD& loop);

    uint64_t segmentCount() const { return segmentCount_; }
    uint64_t rejectedCount() const { return rejected_; }
    // Number of faces of the arrangement (unbounded one included) once built; for tests.
    uint64_t faceCount();
    // True once the kernel raised an error; the arrangement then answers with empty loops.
    bool failed() const { return failed_; }

private:
    struct Impl;
    void build();
    const std::vector<RingD>& locateFace(const PointD& p, bool withUnbounded, bool literal);

    std::unique_ptr<Impl> impl_;
    std::vector<RingD> loops_;
    std::vector<std::pair<PointD, PointD>> pending_;
    uint64_t segmentCount_ = 0;
    uint64_t rejected_ = 0;
    bool failed_ = false;
    bool lastUnbounded_ = false;
};

}  // namespace zel::cgal
