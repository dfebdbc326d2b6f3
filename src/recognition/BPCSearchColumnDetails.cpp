// The column detail search of the custom built-in manager: column outlines of a detail drawing
// with the longitudinal bars and hoops drawn inside them.
#include "recognition/BPCSearch.h"

#include <cmath>

#include "geometry/MultiLine.h"
#include "geometry/PlaneClassification.h"
#include "geometry/cgal/SegmentArrangement.h"
#include "model/Shape3D.h"
#include "recognition/SearchResult.h"
#include "recognition/SegmentProcessor.h"
#include "recognition/StrReferenceGraph.h"

namespace zel {

namespace {

// Layer categories of a column detail drawing.
constexpr int32_t kDetailOutlineCategory = 10;
constexpr int32_t kDetailBarCategory = 11;
constexpr int32_t kDetailHoopCategory = 12;
// The outline lines are merged within 0.2 degrees and 1 mm and extended by 10 mm at both ends.
constexpr double kDetailMergeAngle = 0.0034906601;
constexpr double kDetailMergeDistance = 0.001;
constexpr double kDetailExtension = 0.01;
// Two chain ends meet when x and z each agree within this.
constexpr float kDetailVertexTolerance = 0.0001f;

bool sameDetailVertex(const SingleLine::Vertex& a, const SingleLine::Vertex& b)
{
    return std::fabs(a.x - b.x) <= kDetailVertexTolerance && std::fabs(a.z - b.z) <= kDetailVertexTolerance;
}

// q continues with r's vertices after r's first one (r's first vertex is q's last).
void appendChain(SingleLine& q, const SingleLine& r)
{
    q.vertices.insert(q.vertices.end(), r.vertices.begin() + 1, r.vertices.end());
}

// Tries the four ways q and r meet, in their order; r is reversed where the way needs it. True
// when q took r in.
bool joinChains(SingleLine& q, SingleLine& r)
{
    if (sameDetailVertex(q.vertices.front(), r.vertices.back())) {
        appendChain(r, q);
        q.vertices.swap(r.vertices);
        return true;
    }
    if (sameDetailVertex(q.vertices.front(), r.vertices.front())) {
        r.reverse();
        appendChain(r, q);
        q.vertices.swap(r.vertices);
        return true;
    }
    if (sameDetailVertex(q.vertices.back(), r.vertices.front())) {
        appendChain(q, r);
        return true;
    }
    if (sameDetailVertex(q.vertices.back(), r.vertices.back())) {
        r.reverse();
        appendChain(q, r);
        return true;
    }
    return false;
}

}  // namespace

bool BPCSearch::searchColumnDetails(const VORN::Vector3& minCorner, const VORN::Vector3& maxCorner)
{
    if (!drawing)
        return false;
    const std::vector<std::shared_ptr<BaseObject>>& outlines = drawing->entityCategory(kDetailOutlineCategory);
    const std::vector<std::shared_ptr<BaseObject>>& bars = drawing->entityCategory(kDetailBarCategory);
    if (outlines.empty() || bars.empty())
        return false;

    std::unique_ptr<SegmentProcessor> outlineSet =
        buildLineSet(outlines, kDetailMergeAngle, kDetailMergeDistance, kDetailExtension);
    ResultList& details = list(11);
    const size_t before = details.size();
    {
        cgal::SegmentArrangement arrangement;
        for (const SegmentProcessor::Segment* s : outlineSet->mergedLines)
            arrangement.insertSegment({s->x0, s->y0}, {s->x1, s->y1});
        const float box[4] = {minCorner.x, minCorner.z, maxCorner.x, maxCorner.z};
        collectRegionOutlines(arrangement, details, box);
    }
    // Only the outlines of this search take lines: a second search over the same object leaves
    // the details found before as they were.
    for (size_t i = before; i < details.size(); ++i)
        details[i]->kind = kResultColumnDetail;
    const std::vector<std::shared_ptr<BaseObject>>& hoops = drawing->entityCategory(kDetailHoopCategory);
    for (size_t i = before; i < details.size(); ++i) {
        assignDetailLines(details[i], bars, 1);
        assignDetailLines(details[i], hoops, 2);
    }
    return true;
}

void BPCSearch::assignDetailLines(const std::shared_ptr<SearchResult>& result,
                                  const std::vector<std::shared_ptr<BaseObject>>& entities, int target)
{
    if (!result)
        return;
    const VORN::FastArray<VORN::Vector3>& outline = result->outline();
    SingleLineList candidates;
    for (const auto& entity : entities) {
        const auto* shape = dynamic_cast<const Shape3D*>(entity.get());
        if (!shape || !shape->outline)
            continue;
        for (const SingleLine& line : shape->outline->lines) {
            if (line.vertices.size() < 2)
                continue;
            const SingleLine::Vertex& a = line.vertices.front();
            const SingleLine::Vertex& b = line.vertices.back();
            const VORN::Vector2 middle((a.x + b.x) * 0.5f, (a.z + b.z) * 0.5f);
            if (pointInPolygon2D(middle, outline, 1) != 1)
                continue;
            if (target == 2)
                result->hoopLines.push_back(line);
            else
                candidates.push_back(line);
        }
    }
    if (target != 1)
        return;

    std::vector<char> consumed(candidates.size(), 0);
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < candidates.size() && !joined; ++i) {
            if (consumed[i] || candidates[i].closed)
                continue;
            for (size_t j = i + 1; j < candidates.size(); ++j) {
                if (consumed[j] || candidates[j].closed)
                    continue;
                if (joinChains(candidates[i], candidates[j])) {
                    consumed[j] = 1;
                    joined = true;
                    break;
                }
            }
        }
    }
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (consumed[i])
            continue;
        SingleLine& chain = candidates[i];
        if (!chain.closed && sameDetailVertex(chain.vertices.front(), chain.vertices.back())) {
            chain.vertices.front().arcValue = chain.vertices.back().arcValue;
            chain.vertices.pop_back();
            chain.closed = true;
        }
        chain.markArcsStale();
        result->barChains.push_back(std::move(chain));
    }
}

}  // namespace zel
