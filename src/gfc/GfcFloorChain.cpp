// The chain of steps of one imported floor: walls, then column, wall and beam results with one
// beam search per beam line, then slab regions per plate, then the closing step. With a task the
// steps fan out on the worker pool; without one they run here in the same order.
#include "gfc/GFC_IO_Import.h"

#include <algorithm>
#include <cmath>

#include "floor/FloorLayer.h"
#include "foundation/Utf8Text.h"
#include "geometry/PlaneClassification.h"
#include "geometry/cgal/SegmentArrangement.h"
#include "recognition/BPCSearch.h"
#include "recognition/LineNetwork.h"
#include "recognition/SearchResult.h"
#include "recognition/SegmentProcessor.h"
#include "recognition/UniformSetting.h"
#include "runtime/ThreadTaskBase.h"

namespace zel {

namespace {

// Progress units handed to the child tasks of a stage, on the scale of kTaskProgressUnits.
constexpr int kStepShare = 20000;

// Does nothing without a task, so the stages can call it in both modes.
void addStepProgress(ThreadTaskBase* task, int units)
{
    if (task)
        task->addProgress(float(units) / float(kTaskProgressUnits), std::string());
}

// Bounding box in plan. An empty outline gives the default, a box of no size at the origin.
struct PlanBox {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
};

PlanBox boxOfOutline(const VORN::FastArray<VORN::Vector2>& outline)
{
    if (outline.size() == 0)
        return {};
    PlanBox b{outline[0].x, outline[0].y, outline[0].x, outline[0].y};
    for (const VORN::Vector2& p : outline) {
        b.minX = std::min(b.minX, p.x);
        b.minY = std::min(b.minY, p.y);
        b.maxX = std::max(b.maxX, p.x);
        b.maxY = std::max(b.maxY, p.y);
    }
    return b;
}

// A vector of length zero comes back unchanged, which avoids a division by zero. Callers then work
// with a zero direction.
VORN::Vector2 unitOf(const VORN::Vector2& v)
{
    const float len = v.length();
    return len > 0 ? v / len : v;
}

// The seeds of one plate: a point strictly inside the plate and outside everything found so far
// picks the arrangement face around it as a new slab region of the plate.
class PlateRegionSeeder {
public:
    // Keeps references and copies nothing, so the plate, its result slot, the search and the
    // arrangement must outlive the seeder. The plate outline must already be snapped, because
    // every seed is tested against it.
    PlateRegionSeeder(const ElementSection& plate, std::vector<std::shared_ptr<SearchResult>>& slot, BPCSearch& search,
                      cgal::SegmentArrangement& arrangement)
        : plate_(plate), slot_(slot), search_(search), arrangement_(arrangement)
    {
    }

    // The tests run before the arrangement is asked, so a point that falls on something known
    // creates nothing. The slot is checked separately because its regions go into the search's
    // list 5 in finishSlabRegions, after the plates are done. A new region takes over the comment
    // and reinforcement settings of the plate. Callers may try as many points as they like, since
    // a second seed in the same region is turned down.
    bool trySeed(const Point2d& point)
    {
        const VORN::Vector2 p(float(point.x), float(point.y));
        if (classifyPointToPolygon2D(p, plate_.outline) != 1)
            return false;
        for (const auto& r : slot_)
            if (r->containsPoint(p))
                return false;
        if (search_.findContainer(p, false))
            return false;  // inside a column, wall, beam or region already found
        auto r = search_.findOrCreateSlabAt(point, arrangement_, false);
        if (!r || r->kind != kResultSlab)
            return false;
        r->commentSetting = plate_.commentSetting;
        r->rbSetting = plate_.rbSetting;
        r->setPrefab(false);
        slot_.push_back(std::move(r));
        return true;
    }

private:
    const ElementSection& plate_;
    std::vector<std::shared_ptr<SearchResult>>& slot_;
    BPCSearch& search_;
    cgal::SegmentArrangement& arrangement_;
};

}  // namespace

// Moves plate edges that run alongside a beam, just off its face, onto that face. Without this a
// thin strip could remain between plate and beam. The outline is changed in place, so later edges
// and later beams see corners that were already moved.
void snapPlateEdges(VORN::FastArray<VORN::Vector2>& outline, const std::vector<BPCSearch::PairEntry>& beams)
{
    const size_t n = outline.size();
    // Each edge needs the corner before and the corner after it, so at least three points are
    // required.
    if (n < 3)
        return;
    const PlanBox box = boxOfOutline(outline);
    for (size_t i = 0; i < n; ++i) {
        // The edge runs from g to p. Both are references into the outline, and writing to them
        // moves the corners. The points gp and next are the far ends of the two neighbouring
        // edges.
        VORN::Vector2& p = outline[i];
        VORN::Vector2& g = outline[(i + n - 1) % n];
        const VORN::Vector2& next = outline[(i + 1) % n];
        const VORN::Vector2& gp = outline[(i + n - 2) % n];
        const VORN::Vector2 e = unitOf(p - g);
        for (const auto& [line, result] : beams) {
            if (!line)
                continue;
            const VORN::Vector2 d(float(line->dir.x), float(line->dir.y));
            // The cross product of two unit vectors is the sine of the angle between them, so
            // beams running either way along the edge pass.
            if (std::fabs(d.y * e.x - d.x * e.y) > 0.001f)
                continue;
            const float w = float(line->width), L = float(line->length);
            const VORN::Vector2 s(float(line->start.x), float(line->start.y));
            // The centre line is lengthened by four widths at both ends, so an edge that reaches
            // past the end of the beam, into a column for instance, can still match.
            const VORN::Vector2 a = s - d * (4 * w), b = s + d * (L + 4 * w);
            const float lo = -2 * w;
            // Quick rejection of beams more than two widths away from the plate's box. As lo is
            // negative, subtracting it widens the box.
            if (std::min(a.x, b.x) > box.maxX - lo || std::max(a.x, b.x) < box.minX + lo ||
                std::min(a.y, b.y) > box.maxY - lo || std::max(a.y, b.y) < box.minY + lo)
                continue;
            if ((b - a).length() <= 4e-5f)
                continue;
            const VORN::Vector2 u = unitOf(b - a);
            const VORN::Vector2 m = (g + p) * 0.5f;
            // The middle of the edge must lie beside the lengthened line, not beyond one of its
            // ends.
            if ((m - a).dotProduct(u) < 0 || (b - m).dotProduct(u) < 0)
                continue;
            const float dist = std::fabs((m - a).crossProduct(u));
            // Takes edges outside the beam's side face, which is at w / 2, but less than a full
            // width from the centre line. An edge already on the face is left alone.
            if (!(w / 2 < dist && dist < w))
                continue;
            const VORN::Vector2 r1 = unitOf(p - next), r2 = unitOf(g - gp);
            // Both corners slide along their neighbouring edges, so the directions of those edges
            // do not change. Both rays must hit before either corner moves, otherwise the edge
            // would be tilted.
            const RayHit2D h1 = rayHitSegment2D(next, r1, a, b, 1e-5f);
            const RayHit2D h2 = rayHitSegment2D(gp, r2, a, b, 1e-5f);
            if (h1.kind != 1 || h2.kind != 1)
                continue;
            // Stops half a width short of the centre line, measured along the neighbouring edge.
            // With w = 0.3, the next corner at 0, p at 5.0 and the centre line at 5.2, the
            // distance 0.2 lies between 0.15 and 0.3 and p moves to 5.05.
            p = next + r1 * (h1.t - w / 2);
            g = gp + r2 * (h2.t - w / 2);
        }
    }
}

// Prepares one output slot per group of walls, so that a group can be worked on without touching
// another's results. The slots hang on resource, where runBeamLineStage picks them up.
void GFC_IO_Import::runWallStage(ThreadTaskBase* task, const std::shared_ptr<ThreadRunResource>& resource)
{
    GfcFloorRecord& record = floors[size_t(resource->floorIndex)];
    const auto groups = groupSectionsByBounds(record.wallSections);
    auto out = std::make_shared<std::vector<std::vector<ElementSection>>>(groups->size());
    resource->wallGroupSections = out;
    resource->droppedWalls = std::make_shared<std::vector<std::vector<std::u16string>>>(groups->size());
    auto self = resource->importer;
    if (task) {
        // The lambdas hold self, resource, groups and out by value, because this function can
        // return before the children have run. The next stage is given as the follow-up of the
        // children and again to submitChildrenOrRun.
        for (size_t i = 0; i < groups->size(); ++i)
            task->addStageTask([self, resource, i, groups, out](ThreadTaskBase* child) {
                return self->runWallGroupTask(child, resource, i, groups, out);
            },
                               [self, resource](ThreadTaskBase* parent) { self->runBeamLineStage(parent, resource); });
        task->setShare(kStepShare);
        task->submitChildrenOrRun([self, resource](ThreadTaskBase* t) { self->runBeamLineStage(t, resource); });
        return;
    }
    for (size_t i = 0; i < groups->size(); ++i)
        runWallGroupTask(nullptr, resource, i, groups, out);
    runBeamLineStage(nullptr, resource);
}

// Expects wallGroupSections from the wall stage. It turns columns and walls into results, cuts the
// beam centre lines against them, links the lines into a network and starts one search per line.
void GFC_IO_Import::runBeamLineStage(ThreadTaskBase* task, const std::shared_ptr<ThreadRunResource>& resource)
{
    GfcFloorRecord& record = floors[size_t(resource->floorIndex)];
    BPCSearch& search = *resource->floor->search;

    size_t made = 0;
    for (const auto& slot : *resource->wallGroupSections)
        made += slot.size();
    // The slots are joined in group order, so the order of the walls does not depend on which task
    // finished first. If no group produced a section, the walls of the record stay as they were.
    if (made > 0) {
        record.wallSections.clear();
        record.wallSections.reserve(made);
        for (auto& slot : *resource->wallGroupSections)
            for (ElementSection& s : slot)
                record.wallSections.push_back(std::move(s));
    }
    resource->wallGroupSections.reset();

    std::vector<std::shared_ptr<SearchResult>> columnResults, wallResults;
    // Results are made before the beam lines, because their outlines serve as obstacles for the
    // cut and as supports in the network.
    for (const ElementSection& s : record.columnSections)
        if (auto r = search.createResult(kResultColumn)) {
            r->setPrefab(false);
            s.applyToResult(*r);
            columnResults.push_back(r);
        }
    for (const ElementSection& s : record.wallSections)
        if (auto r = search.createResult(kResultWall)) {
            r->setPrefab(false);
            s.applyToResult(*r);
            wallResults.push_back(r);
        }

    // Beam lines: one per beam longer than 0.1, cut where it runs inside a column or wall and
    // split where beams cross.
    auto lineSet = std::make_shared<SegmentProcessor>();
    for (const ElementSection& beam : record.beamSections) {
        SegmentProcessor::Segment seg;
        // The plan uses the x and z of the 3D points, so z plays the part of y from here on.
        seg.x0 = beam.start.x;
        seg.y0 = beam.start.z;
        seg.x1 = beam.end.x;
        seg.y1 = beam.end.z;
        seg.normalise();
        // Written as a negated comparison, so a length that is not a number is skipped too.
        if (!(seg.length > double(0.1f)))
            continue;
        PairCenterLine_DoublePrecission line;
        line.start = {seg.x0, seg.y0};
        line.width = beam.width;
        line.length = seg.length;
        // The normal is the direction turned a quarter clockwise: (1, 0) gives (0, -1), up to
        // rounding.
        const float h = float(M_PI / 2);
        const double ch = std::cos(double(h)), sh = std::sin(double(h));
        line.dir = {seg.dirX, seg.dirY};
        line.normal = {ch * seg.dirX + sh * seg.dirY, ch * seg.dirY - sh * seg.dirX};
        const double c = seg.classCosine;
        // Position along the line's direction and signed distance of the line from the origin.
        line.axisPos = seg.x0 * c + seg.y0 * seg.dirY;
        line.offset = seg.y0 * c - seg.x0 * seg.dirY;
        line.dirGroup = uint32_t(seg.directionClass);
        // The distance in whole millimetres goes into the upper 32 bits, with a window of 2 to
        // either side. An offset of 1.234 gives m = 1234 and the upper halves 2147484879 and
        // 2147484883. The added constant lifts negative distances above zero, so the unsigned keys
        // sort in the same order as the offsets.
        const int64_t m = std::llround(line.offset * 1000.0);
        line.keyMin = uint64_t(m + 2147483647 - 2) << 32;
        line.keyMax = uint64_t(m + 2147483647 + 2) << 32;
        // Points into record.beamSections and is read again in runSlabRegionStage, so that list
        // must not be resized or reordered until then.
        line.source = &beam;
        lineSet->pairs.push_back(line);
    }
    // One entry per obstacle, with the outer outline first and, for walls, the outlines of the
    // holes after it.
    std::vector<std::vector<std::vector<VORN::Vector3>>> obstacles;
    const auto regionOf = [](const SearchResult& r) {
        return std::vector<VORN::Vector3>(r.recognisedOutline.begin(), r.recognisedOutline.end());
    };
    for (const auto& r : columnResults)
        obstacles.push_back({regionOf(*r)});
    for (const auto& r : wallResults) {
        auto& region = obstacles.emplace_back();
        region.push_back(regionOf(*r));
        for (SearchResult* hole : collectLiveResults(*r))
            region.push_back(regionOf(*hole));
    }
    lineSet->cutPairsByRegions(obstacles);
    lineSet->splitPairsAtCrossings();
    resource->beamLineSet = lineSet;

    auto network = std::make_shared<LineNetwork>();
    std::vector<PairCenterLine_DoublePrecission*> lines;
    lines.reserve(lineSet->pairs.size());
    // Pointers to the elements of pairs are taken only after cutting and splitting. Adding lines
    // later could move the elements and leave the network with stale pointers, and resource keeps
    // the set alive for the following stages.
    for (auto& l : lineSet->pairs)
        lines.push_back(&l);
    network->setLines(lines, columnResults, wallResults);
    network->connectEnds();
    resource->beamNetwork = network;

    addStepProgress(task, kStepShare);
    // Sized before the searches start, so each has its own entry and the list does not grow while
    // they run.
    search.pairResults.assign(network->lines.size(), BPCSearch::PairEntry{nullptr, nullptr});
    auto self = resource->importer;
    if (task) {
        BPCSearch* s = &search;
        for (size_t i = 0; i < network->lines.size(); ++i)
            task->addStageTask([s, network, i](ThreadTaskBase* child) {
                return s->searchBeamAlongPair(child, network->lines[i], s->pairResults[i]);
            },
                               [self, resource](ThreadTaskBase* parent) { self->runSlabRegionStage(parent, resource); });
        task->setShare(kStepShare);
        task->submitChildrenOrRun([self, resource](ThreadTaskBase* t) { self->runSlabRegionStage(t, resource); });
        return;
    }
    for (size_t i = 0; i < network->lines.size(); ++i)
        search.searchBeamAlongPair(nullptr, network->lines[i], search.pairResults[i]);
    runSlabRegionStage(nullptr, resource);
}

// Runs once all beam searches have ended. It collects the beams, builds the support lines that all
// plates share, and then handles the plates one by one or as child tasks.
void GFC_IO_Import::runSlabRegionStage(ThreadTaskBase* task, const std::shared_ptr<ThreadRunResource>& resource)
{
    GfcFloorRecord& record = floors[size_t(resource->floorIndex)];
    BPCSearch& search = *resource->floor->search;

    // Beam results: the searches that found a beam, in line order.
    auto& entries = search.pairResults;
    // A search without a result leaves an entry with an empty half. Removing these keeps the rest
    // in line order, and the loops below can use both halves unchecked.
    entries.erase(std::remove_if(entries.begin(), entries.end(), [](const BPCSearch::PairEntry& e) {
                      return !e.first || !e.second;
                  }),
                  entries.end());
    BPCSearch::ResultList newBeams;
    for (auto& [line, result] : entries) {
        // The source pointer leads back to the imported beam, whose settings pass to the result.
        // Pieces cut from one beam therefore all get the same settings.
        if (const auto* beam = static_cast<const ElementSection*>(line->source)) {
            result->commentSetting = beam->commentSetting;
            if (beam->notation)
                result->setBeamSettingName(beam->notation->name.asUTF8());
        }
        result->setPrefab(false);
        newBeams.push_back(result);
    }
    auto& beams = search.list(4);
    BPCSearch::appendDistinctResults(newBeams, beams, beams.size());
    addStepProgress(task, 10000);

    // One slot per plate for regions and one for holes, so the plate tasks do not write to a
    // common list.
    auto plateResults = std::make_shared<ResultSlots>(record.plateSections.size());
    auto holeResults = std::make_shared<ResultSlots>(record.plateSections.size());

    // Support lines: the outlines of beams, columns and walls (with the walls' holes).
    auto support = std::make_shared<SegmentProcessor>();
    // Adds the closed ring edge by edge. For i = 0 the previous point is the last one, which gives
    // the closing edge.
    const auto addOutline = [&support](const VORN::FastArray<VORN::Vector3>& outline) {
        for (size_t i = 0, n = outline.size(); i < n; ++i) {
            const VORN::Vector3& p = outline[i];
            const VORN::Vector3& q = outline[(i + n - 1) % n];
            support->addSegment(p.x, p.z, q.x, q.z, 0);
        }
    };
    for (int listNumber : {4, 1, 2})
        for (const auto& r : search.list(listNumber)) {
            addOutline(r->outline());
            if (listNumber == 2)
                for (SearchResult* hole : collectLiveResults(*r))
                    addOutline(hole->outline());
        }
    // Merging comes first, so that the extension applies to the ends of the merged lines. The
    // small extra length helps lines that stop just short of each other to meet, since a face of
    // the arrangement needs a closed border.
    support->mergeCollinear(0.0034906601f, 0.0004f);
    support->extendEnds(0.001f);
    resource->supportLineSet = support;

    auto self = resource->importer;
    if (task) {
        for (size_t i = 0; i < record.plateSections.size(); ++i)
            task->addStageTask([self, resource, i, plateResults, holeResults](ThreadTaskBase* child) {
                return self->runPlateRegionTask(child, resource, i, plateResults, holeResults);
            },
                               [self, resource, plateResults, holeResults](ThreadTaskBase* parent) {
                                   self->finishSlabRegions(parent, resource, plateResults, holeResults);
                               });
        task->setShare(kStepShare);
        task->submitChildrenOrRun([self, resource, plateResults, holeResults](ThreadTaskBase* t) {
            self->finishSlabRegions(t, resource, plateResults, holeResults);
        });
        return;
    }
    for (size_t i = 0; i < record.plateSections.size(); ++i)
        runPlateRegionTask(nullptr, resource, i, plateResults, holeResults);
    finishSlabRegions(nullptr, resource, plateResults, holeResults);
}

// Finds the slab regions of one plate and attaches its holes. It writes to its own plate outline
// and its own two slots, while the support lines and pairResults are shared with the other plates
// and are only read.
int GFC_IO_Import::runPlateRegionTask(ThreadTaskBase*, const std::shared_ptr<ThreadRunResource>& resource,
                                      size_t plateIndex, const std::shared_ptr<ResultSlots>& plateResults,
                                      const std::shared_ptr<ResultSlots>& holeResults)
{
    ElementSection& plate = floors[size_t(resource->floorIndex)].plateSections[plateIndex];
    BPCSearch& search = *resource->floor->search;
    auto& slot = (*plateResults)[plateIndex];
    auto& holeSlot = (*holeResults)[plateIndex];
    const PlanBox box = boxOfOutline(plate.outline);

    cgal::SegmentArrangement arrangement;
    for (const auto& seg : resource->supportLineSet->planSegments()) {
        const float sx0 = std::min(seg.a.x, seg.b.x), sx1 = std::max(seg.a.x, seg.b.x);
        const float sy0 = std::min(seg.a.y, seg.b.y), sy1 = std::max(seg.a.y, seg.b.y);
        // Leaves out support lines whose box does not touch the plate's box, which keeps the
        // arrangement small.
        if (box.minX > sx1 || sx0 > box.maxX || box.minY > sy1 || sy0 > box.maxY)
            continue;
        arrangement.insertSegment({seg.a.x, seg.a.y}, {seg.b.x, seg.b.y});
    }
    // Snapping has to come before the plate edges are inserted, so that the arrangement and the
    // inside test of the seeder use the same outline.
    snapPlateEdges(plate.outline, search.pairResults);
    for (size_t i = 0, n = plate.outline.size(); i < n; ++i) {
        const VORN::Vector2& p = plate.outline[i];
        const VORN::Vector2& q = plate.outline[(i + n - 1) % n];
        arrangement.insertSegment({p.x, p.y}, {q.x, q.y});
    }

    PlateRegionSeeder seeder(plate, slot, search, arrangement);
    for (const auto& [line, result] : search.pairResults) {
        if (!line)
            continue;
        const Point2d s = line->start, d = line->dir, nrm = line->normal;
        const double L = line->length, w = line->width;
        // Seeds lie on both sides near the two ends of each beam line, one width from the centre
        // and thus half a width outside the face. With a length of 6 and a width of 0.3 they sit
        // at 0.6 and 5.4 along the line, 0.3 to either side.
        for (double t : {0.1, 0.9}) {
            const Point2d q = s + d * (t * L) + nrm * w;
            seeder.trySeed(q);
            seeder.trySeed(q - nrm * (2 * w));
        }
    }
    // Fallback for a plate where no beam seed worked, for example one without beams: the seeds
    // then follow the plate's own edges.
    if (slot.empty()) {
        for (size_t i = 0, n = plate.outline.size(); i < n; ++i) {
            const VORN::Vector2 p = plate.outline[i], g = plate.outline[(i + n - 1) % n];
            const VORN::Vector2 e = unitOf(p - g);
            const float len = (p - g).length();
            const VORN::Vector2 m = (g + p) * 0.5f;
            VORN::Vector2 o = VORN::Vector2(-e.y, e.x) * 0.3f;
            VORN::Vector2 q = m + o;
            // The inner side depends on the direction in which the outline runs, so both are
            // tried. Flipping o as well keeps the later seeds on the side that was found, and an
            // edge with neither side inside is skipped.
            if (classifyPointToPolygon2D(q, plate.outline) != 1) {
                q = m - o;
                o = -o;
                if (classifyPointToPolygon2D(q, plate.outline) != 1)
                    continue;
            }
            seeder.trySeed({q.x, q.y});
            // Four more seeds at 20, 40, 60 and 80 percent of the edge: 1, 2, 3 and 4 on an edge
            // of length 5.
            q = g + o + e * (0.2f * len);
            for (int k = 0; k < 4; ++k) {
                seeder.trySeed({q.x, q.y});
                q = q + e * (0.2f * len);
            }
        }
    }

    // A hole belongs to each region that contains the centre of its bounding box, and is kept in
    // the hole slot even if none does. Hole outlines are not part of the arrangement, so they do
    // not divide a region.
    for (const ElementSection& hole : plate.children) {
        const PlanBox hb = boxOfOutline(hole.outline);
        const VORN::Vector2 c((hb.minX + hb.maxX) / 2, (hb.minY + hb.maxY) / 2);
        auto h = std::make_shared<SearchResult>(resource->floor.get(), kResultHole);
        for (const VORN::Vector2& p : hole.outline)
            h->recognisedOutline.push_back(VORN::Vector3(p.x, 0.0f, p.y));
        holeSlot.push_back(h);
        for (const auto& region : slot)
            if (region->containsPoint(c))
                region->addHole(h);
    }
    return 0;
}

// Closing step, to be run after all plates are done. Slots are appended in plate order, so the
// lists come out the same whichever task finished first.
void GFC_IO_Import::finishSlabRegions(ThreadTaskBase* task, const std::shared_ptr<ThreadRunResource>& resource,
                                      const std::shared_ptr<ResultSlots>& plateResults,
                                      const std::shared_ptr<ResultSlots>& holeResults)
{
    const GfcFloorRecord& record = floors[size_t(resource->floorIndex)];
    BPCSearch& search = *resource->floor->search;
    auto& regions = search.list(5);
    auto& holes = search.list(6);
    for (const auto& slot : *plateResults)
        regions.insert(regions.end(), slot.begin(), slot.end());
    for (const auto& slot : *holeResults)
        holes.insert(holes.end(), slot.begin(), slot.end());

    SegmentProcessor joints;
    for (const ElementSection& joint : record.plateJointSections) {
        VORN::Vector2 d(joint.end.x - joint.start.x, joint.end.z - joint.start.z);
        const float len = d.length();
        // A long joint is described by its axis and gives two lines, half the width to either
        // side: a width of 0.2 puts them at 0.1 left and right. A shorter one uses its outline
        // edges instead. Dividing by the length in this branch alone also rules out a division by
        // zero.
        if (len > 0.5f) {
            d = d / len;
            const VORN::Vector2 o = VORN::Vector2(-d.y, d.x) * (joint.width / 2);
            const VORN::Vector2 a(joint.start.x, joint.start.z), b(joint.end.x, joint.end.z);
            joints.addSegment((a + o).x, (a + o).y, (b + o).x, (b + o).y, 0);
            joints.addSegment((a - o).x, (a - o).y, (b - o).x, (b - o).y, 0);
        } else {
            for (size_t i = 0, n = joint.outline.size(); i < n; ++i) {
                const VORN::Vector2& p = joint.outline[i];
                const VORN::Vector2& q = joint.outline[(i + n - 1) % n];
                joints.addSegment(p.x, p.y, q.x, q.y, 0);
            }
        }
    }
    joints.mergeCollinearSegments(0.0034906601, 0.0004);
    for (const auto& r : regions)
        if (!r->locked)
            BPCSearch::collectSplitLines(*r, joints, true);

    // The plate steps read pairResults for snapping and seeding, so it can be emptied here and not
    // earlier.
    search.pairResults.clear();
    search.rebuildLinks();
    addStepProgress(task, 10001);
}

}  // namespace zel
