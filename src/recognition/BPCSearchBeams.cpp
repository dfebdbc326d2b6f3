// The beam search along one centre-line pair.
#include "recognition/BPCSearch.h"

#include <vector>

#include "geometry/OutlineCleanup.h"
#include "geometry/PairCenterLine_DoublePrecission.h"
#include "geometry/cgal/SegmentArrangement.h"
#include "recognition/SearchResult.h"

namespace zel {

namespace {

// The edges of the outline, each lengthened by 0.01 at both ends, the closing edge first.
void insertLengthenedEdges(cgal::SegmentArrangement& arrangement, const VORN::FastArray<VORN::Vector3>& outline)
{
    const size_t n = outline.size();
    // An outline of fewer than two points adds nothing. The overshoot lets edges still cross where
    // corners fall slightly short of each other, so that a face can close there.
    for (size_t i = 0; i < n && n > 1; ++i) {
        const Point2d a{outline[(i + n - 1) % n].x, outline[(i + n - 1) % n].z};
        const Point2d b{outline[i].x, outline[i].z};
        const Point2d u = (b - a).unit();
        const Point2d p = a - u * 0.01, q = b + u * 0.01;
        arrangement.insertSegment({p.x, p.y}, {q.x, q.y});
    }
}

// Corners 0 to 1 and 3 to 2 run along the pair, so only the sides parallel to its direction go in.
// The short ends stay open and put no line across the beam.
void insertLongSides(cgal::SegmentArrangement& arrangement, const PairCenterLine_DoublePrecission& pair)
{
    std::vector<Point2d> c;
    pair.cornerPoints(c);
    arrangement.insertSegment({c[0].x, c[0].y}, {c[1].x, c[1].y});
    arrangement.insertSegment({c[2].x, c[2].y}, {c[3].x, c[3].y});
}

}  // namespace

SearchResult* BPCSearch::findContainer(const VORN::Vector2& point, bool skipLocked) const
{
    // List order decides when outlines overlap: a hit in list 1 wins over one in list 5.
    for (int number = 1; number <= 5; ++number)
        for (const auto& r : list(number))
            if (r && !(skipLocked && r->locked) && r->containsPoint(point))
                return r.get();
    return nullptr;
}

bool BPCSearch::beamPairSearched(const PairCenterLine_DoublePrecission* pair) const
{
    if (!pair || pair->mergedInto)
        return false;
    std::vector<Point2d> c;
    pair->cornerPoints(c);
    // Probes sit on the long sides, moved in from the corners: for a length of 5 the shift is 0.1
    // * 5 + 0.01 = 0.51.
    const Point2d o = pair->dir * (0.1 * pair->length + 0.01);
    const Point2d probes[4] = {c[0] + o, c[1] - o, c[3] + o, c[2] - o};
    // One uncovered probe is enough to search the pair. Locked results are skipped, so a beam
    // under a locked one is still searched.
    for (const Point2d& p : probes)
        if (!findContainer(VORN::Vector2(float(p.x), float(p.y)), true))
            return true;
    return false;
}

int BPCSearch::searchBeamAlongPair(ThreadTaskBase*, PairCenterLine_DoublePrecission* pair, PairEntry& out) const
{
    // The return value is 0 either way; a skipped pair is recognised by its entry, which stays
    // untouched.
    if (!beamPairSearched(pair))
        return 0;
    std::vector<Point2d> c;
    pair->cornerPoints(c);

    cgal::SegmentArrangement arrangement(fewProbesByWalk ? cgal::SegmentArrangement::Location::Walk
                                                         : cgal::SegmentArrangement::Location::Landmarks);
    arrangement.insertSegment({c[0].x, c[0].y}, {c[1].x, c[1].y});
    arrangement.insertSegment({c[2].x, c[2].y}, {c[3].x, c[3].y});
    // The supports' edges close the face at the beam's ends, since the pair's own short ends are
    // not inserted.
    for (const SearchResult* support : {pair->startOutline, pair->endOutline}) {
        if (!support)
            continue;
        insertLengthenedEdges(arrangement, support->outline());
        if (support->kind == kResultWall)
            for (const SearchResult* hole : collectLiveResults(*support))
                insertLengthenedEdges(arrangement, hole->outline());
    }
    for (const PairCenterLine_DoublePrecission* neighbour : {pair->startJoin, pair->endJoin})
        if (neighbour)
            insertLongSides(arrangement, *neighbour);
    const Point2d middle = pair->start + pair->dir * (0.5 * pair->length);
    std::vector<cgal::RingD> loops = arrangement.faceLoopsAt({middle.x, middle.y});
    // Overshooting edges leave dangling stubs in the face boundary, which must go before it
    // becomes an outline.
    if (!loops.empty())
        cgal::SegmentArrangement::removeAntennas(loops[0]);

    auto beam = std::make_shared<SearchResult>(floor, kResultBeam);
    out = {pair, beam};
    // Applied after the lines were inserted, so it shapes only the fallback rectangle and the
    // centre line: a length of 5 gives 4.98.
    const Point2d pull = pair->dir * 0.01;
    c[1] = c[1] - pull;
    c[2] = c[2] - pull;
    c[0] = c[0] + pull;
    c[3] = c[3] + pull;
    if (!loops.empty()) {
        for (const cgal::PointD& p : loops[0])
            beam->recognisedOutline.push_back(VORN::Vector3(float(p.x), 0.0f, float(p.y)));
        removeCollinearPointsXZ(beam->recognisedOutline);
    } else {
        for (const Point2d& p : c)
            beam->recognisedOutline.push_back(VORN::Vector3(float(p.x), 0.0f, float(p.y)));
    }
    const Point2d far = (c[1] + c[2]) * 0.5, near = (c[3] + c[0]) * 0.5;
    // The centre line is stored from the pair's end back to its start.
    beam->centreLine.push_back(VORN::Vector3(float(far.x), 0.0f, float(far.y)));
    beam->centreLine.push_back(VORN::Vector3(float(near.x), 0.0f, float(near.y)));
    return 0;
}

}  // namespace zel
