/*
 * Queues straight segments, inserts them in batches into an exact CGAL arrangement, and reads back
 * the loops of the face round a query point. insertSegment just stores the ends; the next query,
 * prepareLocation or faceCount runs build, which moves the queue into the arrangement. locateFace
 * then asks the point location chosen in the constructor and turns the face's half-edge cycles
 * into rings of doubles. A kernel exception sets failed_, which nothing clears, so later queries
 * answer empty.
 */
#include "geometry/cgal/SegmentArrangement.h"

#include <CGAL/Arr_landmarks_point_location.h>
#include <CGAL/Arr_naive_point_location.h>
#include <CGAL/Arr_segment_traits_2.h>
#include <CGAL/Arr_walk_along_line_point_location.h>
#include <CGAL/Arrangement_2.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

namespace zel::cgal {

namespace {

using ArrKernel = CGAL::Exact_predicates_exact_constructions_kernel;
using ArrTraits = CGAL::Arr_segment_traits_2<ArrKernel>;
using Arrangement = CGAL::Arrangement_2<ArrTraits>;
using ArrSegment = ArrTraits::Curve_2;
using ArrPoint = ArrKernel::Point_2;
using LandmarkLocation = CGAL::Arr_landmarks_point_location<Arrangement>;
using WalkLocation = CGAL::Arr_walk_along_line_point_location<Arrangement>;
using NaiveLocation = CGAL::Arr_naive_point_location<Arrangement>;

bool finitePoint(const PointD& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// A coordinate of a kernel point as CGAL::to_double gives it for p.x() or p.y(), read from the
// point's own interval: the same three steps (an interval that is one double, one narrower than
// the relative precision of to_double, else the exact value first and its refined interval),
// without making a lazy number node per coordinate. Axis 0 is x, 1 is y.
double coordinateToDouble(const ArrPoint& p, int axis)
{
    const auto& approx = p.approx();
    const CGAL::Interval_nt<false>& interval = axis == 0 ? approx.x() : approx.y();
    double value;
    if (CGAL::fit_in_double(interval, value))
        return value;
    if (CGAL::has_smaller_relative_precision(interval, ArrKernel::FT::get_relative_precision_of_to_double()))
        return CGAL::to_double(interval);
    // Computing the exact point also narrows its stored interval, so the approximation has to be
    // fetched again; the one read above is the wide one.
    p.exact();
    const auto& refined = p.approx();
    return CGAL::to_double(axis == 0 ? refined.x() : refined.y());
}

// literal: each coordinate read through the kernel's lazy number (p.x(), p.y()), as first written.
RingD ringOfCcb(Arrangement::Ccb_halfedge_const_circulator first, bool literal)
{
    RingD ring;
    Arrangement::Ccb_halfedge_const_circulator c = first;
    // A circulator has no end position, so the body runs once before the test and stops on
    // returning to the first half-edge. A dangling edge is walked out and back, which puts its
    // base point into the ring twice.
    do {
        const ArrPoint& p = c->target()->point();
        if (literal)
            ring.push_back({CGAL::to_double(p.x()), CGAL::to_double(p.y())});
        else
            ring.push_back({coordinateToDouble(p, 0), coordinateToDouble(p, 1)});
    } while (++c != first);
    return ring;
}

}  // namespace

// The point locations refer to the arrangement and observe it, so they are declared after it:
// members are destroyed in reverse order, and they must go first. The strategy is set once, in the
// constructor, so at most one of the three is filled.
struct SegmentArrangement::Impl {
    Arrangement arrangement;
    Location strategy = Location::Landmarks;
    // Attached after the first build; they follow later insertions through the arrangement's
    // observers.
    std::optional<LandmarkLocation> landmarks;
    std::optional<WalkLocation> walk;
    std::optional<NaiveLocation> naive;

    void attachLocation()
    {
        switch (strategy) {
        case Location::Walk:
            if (!walk) walk.emplace(arrangement);
            break;
        case Location::Naive:
            if (!naive) naive.emplace(arrangement);
            break;
        case Location::Landmarks:
        default:
            if (!landmarks) landmarks.emplace(arrangement);
            break;
        }
    }

    // Attaches the location itself if prepareLocation has not done so. The result is a variant of
    // vertex, half-edge and face handles, depending on what p falls on.
    CGAL::Arr_point_location_result<Arrangement>::Type locate(const ArrPoint& p)
    {
        switch (strategy) {
        case Location::Walk:
            if (!walk) walk.emplace(arrangement);
            return walk->locate(p);
        case Location::Naive:
            if (!naive) naive.emplace(arrangement);
            return naive->locate(p);
        case Location::Landmarks:
        default:
            if (!landmarks) landmarks.emplace(arrangement);
            return landmarks->locate(p);
        }
    }
};

SegmentArrangement::SegmentArrangement(Location strategy) : impl_(std::make_unique<Impl>())
{
    impl_->strategy = strategy;
}

SegmentArrangement::~SegmentArrangement() = default;

bool SegmentArrangement::insertSegment(const PointD& a, const PointD& b)
{
    // Tested before equality, so a segment whose two ends are the same infinite point counts as
    // rejected and is not just ignored.
    if (!finitePoint(a) || !finitePoint(b)) {
        ++rejected_;
        return false;
    }
    if (a == b)
        return false;
    pending_.emplace_back(a, b);
    ++segmentCount_;
    return true;
}

// Queues the sides counter-clockwise from the sorted corners. For a box without width, (2, 0) to
// (2, 5), the horizontal sides have equal ends and are dropped, while both vertical ones are
// queued and overlap.
void SegmentArrangement::insertBox(const PointD& p, const PointD& q)
{
    const double x0 = std::fmin(p.x, q.x), x1 = std::fmax(p.x, q.x);
    const double y0 = std::fmin(p.y, q.y), y1 = std::fmax(p.y, q.y);
    insertSegment({x0, y0}, {x1, y0});
    insertSegment({x1, y0}, {x1, y1});
    insertSegment({x1, y1}, {x0, y1});
    insertSegment({x0, y1}, {x0, y0});
}

void SegmentArrangement::build()
{
    if (pending_.empty() || failed_)
        return;
    std::vector<ArrSegment> curves;
    curves.reserve(pending_.size());
    for (const auto& [a, b] : pending_)
        curves.emplace_back(ArrPoint(a.x, a.y), ArrPoint(b.x, b.y));
    // Emptied before the insertion, so a batch is handed over once even if it fails; later
    // segments form a new batch.
    pending_.clear();
    try {
        // One sweep over all new segments; attached point locations follow the change.
        CGAL::insert(impl_->arrangement, curves.begin(), curves.end());
    } catch (const std::exception&) {
        failed_ = true;
    }
}

void SegmentArrangement::prepareLocation()
{
    if (segmentCount_ == 0)
        return;
    build();
    if (failed_)
        return;
    try {
        impl_->attachLocation();
    } catch (const std::exception&) {
        failed_ = true;
    }
}

const std::vector<RingD>& SegmentArrangement::faceLoopsAt(const PointD& p)
{
    return locateFace(p, false, false);
}

const std::vector<RingD>& SegmentArrangement::faceLoopsAtLiteral(const PointD& p)
{
    return locateFace(p, false, true);
}

const std::vector<RingD>& SegmentArrangement::faceBoundaryAt(const PointD& p)
{
    return locateFace(p, true, false);
}

// The returned reference is to loops_, which the next query overwrites: a caller that needs two
// answers must copy the first.
const std::vector<RingD>& SegmentArrangement::locateFace(const PointD& p, bool withUnbounded, bool literal)
{
    loops_.clear();
    lastUnbounded_ = false;
    if (segmentCount_ == 0 || !finitePoint(p))
        return loops_;
    build();
    if (failed_)
        return loops_;
    try {
        const auto located = impl_->locate(ArrPoint(p.x, p.y));
        // Null when the point lies on an edge or a vertex, because the variant then holds another
        // kind of handle.
        const Arrangement::Face_const_handle* face = boost::get<Arrangement::Face_const_handle>(&located);
        if (!face || ((*face)->is_unbounded() && !withUnbounded))
            return loops_;
        // A faceLoopsAt query in the unbounded face has already returned, so the flag stays false
        // for it.
        lastUnbounded_ = (*face)->is_unbounded();
        if (!lastUnbounded_)
            loops_.push_back(ringOfCcb((*face)->outer_ccb(), literal));
        for (auto hole = (*face)->inner_ccbs_begin(); hole != (*face)->inner_ccbs_end(); ++hole)
            loops_.push_back(ringOfCcb(*hole, literal));
    } catch (const std::exception&) {
        failed_ = true;
        // Loops read before the error are dropped, so no outer boundary comes back with some of
        // its holes missing.
        loops_.clear();
    }
    return loops_;
}

void SegmentArrangement::removeAntennas(RingD& loop)
{
    bool removed = true;
    // A longer spike goes from its end inwards: A, B, T, S, T, B, C loses S and one T, then the
    // other T and one B. Each pass removes two points, so the loop ends.
    while (removed && loop.size() >= 3) {
        removed = false;
        const size_t n = loop.size();
        for (size_t i = 0; i < n; ++i) {
            const size_t prev = (i + n - 1) % n, next = (i + 1) % n;
            if (loop[prev] == loop[next]) {
                // Drop the tip and the second visit of the point it hangs from.
                const size_t first = std::max(i, next), second = std::min(i, next);
                // The higher index goes first so that the lower one stays valid. With the tip at 4
                // in a ring of five, next wraps to 0, and 4 is erased before 0.
                loop.erase(loop.begin() + std::ptrdiff_t(first));
                loop.erase(loop.begin() + std::ptrdiff_t(second));
                removed = true;
                break;
            }
        }
    }
}

// Inserts waiting segments first. An arrangement without segments still has its unbounded face and
// gives 1, so 0 means the kernel failed.
uint64_t SegmentArrangement::faceCount()
{
    build();
    return failed_ ? 0 : uint64_t(impl_->arrangement.number_of_faces());
}

}  // namespace zel::cgal
