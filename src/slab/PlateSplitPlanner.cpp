/*
 * Divides slab regions into panels and stores the result as panel groups on one record per region.
 * For ordinary slabs the records are built, turned and sorted, their item boxes are cached, and up
 * to forty layouts at pitches falling by 5 mm are compared; the one with the fewest distinct panel
 * sizes wins. TC slabs instead combine standard widths span by span and may compare both
 * orientations of a record. Panels follow one another along local x, so a group's width is
 * measured along x and its length along z. Turning a record changes its local frame, so step
 * positions and item boxes must be computed after the last turn. The planning functions move the
 * records out, which leaves the planner spent.
 */
#include "slab/PlateSplitPlanner.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "geometry/IntervalLists.h"
#include "model/BaseObject.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"

namespace zel {

using VORN::Vector3;

namespace {

// The size key is refreshed here from the dimensions just set. Code that changes a group's width
// later has to call updateSizeKey again, or scoring compares an outdated size.
PanelGroup makeGroup(int32_t count, float length, float width, float joint)
{
    PanelGroup g;
    g.count = count;
    g.length = length;
    g.width = width;
    g.joint = joint;
    g.planned = true;
    g.updateSizeKey();
    return g;
}

// Whole millimetres let widths be looked up exactly in a set: 2.3996 m and 2.4001 m both become
// 2400.
int32_t millimetres(float metres) { return int32_t(std::lround(double(metres) * 1000.0)); }

void outlineRangeX(const plateSplitData& r, float& x0, float& x1)
{
    x0 = FLT_MAX;
    x1 = -FLT_MAX;
    for (const Vector3& p : r.localOutline) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
    }
    // An empty outline gives a range of 0 to 0 instead of the inverted start values, which would
    // overflow when subtracted.
    if (r.localOutline.empty())
        x0 = x1 = 0;
}

// Orders by extentZ, records within 0.001 of each other by extentX.
void sortByExtents(SplitRecords& records)
{
    std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
        if (std::fabs(a->extentZ - b->extentZ) > 0.001f)
            return a->extentZ < b->extentZ;
        return a->extentX < b->extentX;
    });
}

int32_t totalCount(const std::vector<PanelGroup>& groups)
{
    int32_t n = 0;
    for (const PanelGroup& g : groups)
        n += g.count;
    return n;
}

}  // namespace

// The added half millimetre keeps a value just under a step from losing a whole one: 2.3998 stays
// 2.4, while 2.398 drops to 2.395.
float roundDownTo5mm(float x) { return std::floor((x + 0.0005f) / 0.005f) * 0.005f; }

// Returns axis-aligned boxes in the record's local frame, so they hold only for its current
// orientation. An expired source gives an empty list, as does one without visible items that have
// outlines.
std::vector<SplitItemBox> splitItemBoxes(const plateSplitData& record)
{
    std::vector<SplitItemBox> boxes;
    const auto source = record.source.lock();
    if (!source)
        return boxes;
    // The records of the three item lists; the outline items describe the slab itself.
    std::vector<std::shared_ptr<SearchResult>> items;
    for (const SearchResult::LinkList* list : {&source->holes, &source->waterStops, &source->cableBoxes})
        for (const auto& link : *list)
            if (auto item = link.lock())
                items.push_back(std::move(item));
    for (const auto& item : items) {
        if (!item || item->hidden || item->outline().empty())
            continue;
        SplitItemBox b{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
        for (const Vector3& p : item->outline()) {
            const Vector3 q = record.localPoint(p);
            b.x0 = std::min(b.x0, q.x);
            b.z0 = std::min(b.z0, q.z);
            b.x1 = std::max(b.x1, q.x);
            b.z1 = std::max(b.z1, q.z);
        }
        boxes.push_back(b);
    }
    return boxes;
}

// layoutCandidate runs once for each tried pitch, so the boxes are computed once beforehand. They
// are keyed by record address and go stale if a record is turned or replaced afterwards.
void PlateSplitPlanner::cacheItemBoxes()
{
    itemBoxes.clear();
    for (const auto& r : records)
        itemBoxes[r.get()] = splitItemBoxes(*r);
}

// Lays panels between from and to. Both a, the largest pitch, and b, the smallest one aimed for,
// include one joint J. If evenly spaced joints miss all items, one group of equal panels comes
// back, otherwise one group per panel. An empty result means the span could not be laid out, and
// the caller then drops the whole record's groups.
std::vector<PanelGroup> layoutSpan(float a, float b, float J, const plateSplitData& record,
                                   const std::set<int32_t>& usedWidths, float from, float to,
                                   const std::vector<SplitItemBox>* knownBoxes)
{
    std::vector<PanelGroup> out;
    const float L = to - from;
    // The comparisons are negated so that NaN is rejected along with zero and negative values.
    if (!(a > 0) || !(b > 0) || !(L > 0) || !std::isfinite(L))
        return out;
    // A pitch far below the span (broken settings) would ask for more panels than an int holds.
    constexpr float kMostPanels = 1e6f;
    if (!(L / a < kMostPanels))
        return out;
    // The span normally carries half a joint beyond each end, so it divides into whole pitches. A
    // 7 m region with J 0.1 gives L 7.1; with a 2.5 that is n 3, pitch 2.3667 and panels of
    // 2.2667, and three panels plus two joints make 7 m again.
    const int n = int(std::ceil(L / a));
    if (n <= 1) {
        out.push_back(makeGroup(1, record.extentZ, L - J, J));
        return out;
    }
    std::vector<SplitItemBox> found;
    if (!knownBoxes)
        found = splitItemBoxes(record);
    const std::vector<SplitItemBox>& boxes = knownBoxes ? *knownBoxes : found;
    const float h = L / float(n);
    // x below is the centre line of a joint. Half the joint plus 53 mm keeps the joint's edge at
    // least 53 mm away from an item's box.
    const float l = J / 2 + 0.053f;
    bool conflict = false;
    for (int k = 1; k < n && !conflict; ++k) {
        const float x = from + float(k) * h;
        for (const SplitItemBox& box : boxes)
            if (x > box.x0 - l && x < box.x1 + l) {
                conflict = true;
                break;
            }
    }
    if (!conflict) {
        out.push_back(makeGroup(n, record.extentZ, h - J, J));
        return out;
    }
    // Panels one by one, each joint moved before the item it would meet. A pitch below b (fixed
    // widths) could otherwise lay ever narrower panels: the run is bounded by ceil(L / b) + 1
    // panels and a panel without width gives the span up.
    if (!(L / b < kMostPanels))
        return {};
    const int bound = int(std::ceil(L / b)) + 1;
    float r = L, c = a;
    while (r > a) {
        if (int(out.size()) >= bound)
            return {};
        // Shortens this panel so that the last one still gets the minimum pitch. With r 2.6, a 2.5
        // and b 1.0, c becomes 1.6 and leaves 1.0.
        if (r - c < b)
            c = r - b;
        // v is the lowest start of the items this joint would meet, u the highest end of those
        // lying before it, and the distance between them is the room for moving the joint. An
        // infinity left in either one makes that room unlimited.
        float v = std::numeric_limits<float>::infinity(), u = -std::numeric_limits<float>::infinity();
        bool hit = false;
        for (const SplitItemBox& box : boxes) {
            const float lo = roundDownTo5mm(box.x0 - l), hi = roundDownTo5mm(box.x1 + l);
            const float x = from + c;
            if (x > lo && x < hi) {
                v = std::min(v, lo);
                hit = true;
            } else if (hi < v) {
                u = std::max(u, hi);
            }
        }
        // The joint retreats to the near side of the item. If the panel would then fall below the
        // minimum pitch, the even pitch h is used instead.
        if (hit) {
            c = v - from;
            if (c < b)
                c = h;
        }
        // Prefers the next smaller width already in use, to keep the number of sizes low. With J
        // 0.1, c 2.467 means a 2.367 panel; if 2.300 is in use, c becomes 2.4, provided the joint
        // has room to shift and the pitch stays at least b.
        if (!usedWidths.empty() && !usedWidths.count(millimetres(c - J))) {
            const auto below = usedWidths.lower_bound(millimetres(c - J));
            if (below != usedWidths.begin()) {
                const float D = float(*std::prev(below)) / 1000.0f;
                if (v - u > c - D && D + J >= b && D + J != 0)
                    c = D + J;
            }
        }
        if (!(c - J > 0) || !std::isfinite(c))
            return {};
        out.push_back(makeGroup(1, record.extentZ, c - J, J));
        r -= c;
        if (r <= a)
            break;
        from += c;
        c = a;
    }
    if (!(r - J > 0))
        return {};
    // What remains, now at most a, forms the last panel, so the run ends exactly at the span's
    // end.
    out.push_back(makeGroup(1, record.extentZ, r - J, J));
    return out;
}

// Returns the panel total and the number of distinct size keys. Existing groups add their sizes
// but not their counts, so a candidate that reuses a size already present scores lower, which is
// better. Null entries are ignored.
std::pair<int32_t, int32_t> scoreCandidate(const std::vector<std::vector<PanelGroup>>& candidate,
                                           const std::vector<const PanelGroup*>& existingGroups)
{
    std::vector<int32_t> keys;
    int32_t total = 0;
    for (const auto& groups : candidate)
        for (const PanelGroup& g : groups) {
            keys.push_back(g.sizeKey);
            total += g.count;
        }
    for (const PanelGroup* g : existingGroups)
        if (g)
            keys.push_back(g->sizeKey);
    std::sort(keys.begin(), keys.end());
    int32_t distinct = 0;
    for (size_t i = 0; i < keys.size(); ++i)
        if (i == 0 || keys[i] != keys[i - 1])
            ++distinct;
    return {total, distinct};
}

PlateSplitPlanner::PlateSplitPlanner(std::vector<std::shared_ptr<SearchResult>> sourceList,
                                     const plateSetting& setting)
    : sources(std::move(sourceList)), settings(setting)
{
    // The joint mode selects one of two complete sets of limits: W and M are the largest and
    // smallest panel width, J and K the smallest and largest joint.
    laterPour = settings.jointMode == 1;
    if (laterPour) {
        W = settings.maxPanelWidthLaterPour;
        M = settings.minPanelWidthLaterPour;
        J = settings.laterPourWidthMin;
        K = settings.laterPourWidthMax;
    } else {
        W = settings.maxPanelWidthClose;
        M = settings.minPanelWidthClose;
        J = settings.closeGapMin;
        K = settings.closeGapMax;
    }
}

// Rebuilds the records from the sources and settles their orientation. w and mp are the width
// limits used to decide on a turn. With upperLimit false, records are only filtered and oriented,
// and the caller has to compute the step positions itself.
void PlateSplitPlanner::makeRecords(float w, float mp, bool orient, const std::vector<const PanelGroup*>& existing,
                                    bool upperLimit)
{
    records.clear();
    for (const auto& source : sources) {
        if (!source || source->outline().empty())
            continue;
        float x0 = FLT_MAX, x1 = -FLT_MAX, z0 = FLT_MAX, z1 = -FLT_MAX;
        for (const Vector3& p : source->outline()) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            z0 = std::min(z0, p.z);
            z1 = std::max(z1, p.z);
        }
        const float ex = x1 - x0, ez = z1 - z0;
        // Skipped regions get no record, so positions in records don't correspond to positions in
        // sources.
        if (ex < 0.1f || ez < 0.1f)
            continue;
        if (upperLimit && (ex > 30.0f || ez > 30.0f))
            continue;
        records.push_back(std::make_shared<plateSplitData>(source));
    }
    if (orient)
        for (const auto& r : records)
            r->orientByDirectionSegments();
    if (!upperLimit)
        return;  // the TC planner turns its records itself
    const float maxLength = settings.maxPanelLength;
    const auto byZ = [](const auto& a, const auto& b) { return a->extentZ < b->extentZ; };
    if (laterPour) {
        std::stable_sort(records.begin(), records.end(), byZ);
        // A region shallower than one panel is turned so that a single panel covers it lengthwise.
        // With w 2.4, a region 6 m along x and 2 m along z gets one 6 m panel instead of several 2
        // m ones, if 6 m is within the maximum length. Direction marks fix the orientation and
        // prevent the turn.
        for (const auto& r : records)
            if (r->extentZ < w && r->extentX <= maxLength && (!orient || r->directionMarks.empty()))
                r->rotateQuarterTurn();
    }
    // Sorted again because the turns above change extentZ. The loop below compares a record only
    // with itself and those after it.
    std::stable_sort(records.begin(), records.end(), byZ);
    std::vector<const PanelGroup*> sortedExisting = existing;
    std::stable_sort(sortedExisting.begin(), sortedExisting.end(),
                     [](const PanelGroup* a, const PanelGroup* b) { return a->length < b->length; });
    for (size_t q = 0; q < records.size(); ++q) {
        plateSplitData& rq = *records[q];
        bool lengthInUse = false;
        for (size_t s = q; s < records.size() && !lengthInUse; ++s)
            lengthInUse = std::fabs(records[s]->extentZ - rq.extentX) <= 0.005f;
        for (const PanelGroup* g : sortedExisting)
            if (!lengthInUse && g && std::fabs(g->length - rq.extentX) <= 0.005f)
                lengthInUse = true;
        // Turning gives the record panels as long as its present extentX, which pays off when that
        // length occurs elsewhere. The new run must hold a full panel and a minimum one: with w
        // 2.4 and mp 1.0, a record of 6 by 4.2 qualifies because 4.2 is at least 3.4.
        if (lengthInUse && w < rq.extentZ && w < rq.extentX && rq.extentX <= maxLength && rq.extentZ >= w + mp &&
            (!orient || rq.directionMarks.empty()))
            rq.rotateQuarterTurn();
    }
    // Steps are positions along local x, so they are computed only once no more turns follow.
    for (const auto& r : records)
        r->computeStepPositions(laterPour ? J : 0.0f);
}

// Writes one entry per record in record order, leaving it empty where a span cannot be laid out.
// Widths used by earlier records are offered to later ones, so the order of the records affects
// the result.
void PlateSplitPlanner::layoutCandidate(float pitch, float minimumPitch, float /*maximumLength*/, float j, float k,
                                        bool orient, std::vector<std::vector<PanelGroup>>& out) const
{
    out.clear();
    std::set<int32_t> used;
    for (const auto& recordPtr : records) {
        const plateSplitData& rec = *recordPtr;
        std::vector<PanelGroup> groups;
        float x0, x1;
        outlineRangeX(rec, x0, x1);
        const auto cached = itemBoxes.find(&rec);
        const std::vector<SplitItemBox>* boxes = cached != itemBoxes.end() ? &cached->second : nullptr;
        if (orient && !rec.directionMarks.empty()) {
            std::vector<float> marks;
            // Marks within 11 mm of an end are dropped and near duplicates merged below, because
            // they would only produce sliver spans.
            for (const Vector3& m : rec.directionMarks)
                if (m.x > x0 + 0.011f && m.x < x1 - 0.011f)
                    marks.push_back(m.x);
            std::sort(marks.begin(), marks.end());
            marks.erase(std::unique(marks.begin(), marks.end(), [](float a, float b) { return std::fabs(a - b) <= 0.0001f; }),
                        marks.end());
            std::vector<std::pair<float, float>> spans;
            for (size_t i = 0; i < marks.size(); ++i) {
                const float c = marks[i];
                const float p = i == 0 ? x0 : marks[i - 1];
                const float pp = i < 2 ? p - j : marks[i - 2];
                const float n = i + 1 == marks.size() ? x1 : marks[i + 1];
                // Two marks no further apart than k are taken as the edges of one joint, so no
                // panel lies between them. A mark with more room on its far side is a joint's
                // centre line, and the panel stops j/2 short of it. For an outline from 0 to 5
                // with marks at 2.4 and 2.5 and k 0.1, the spans are 0 to 2.4 and 2.5 to 5.
                if (c - p > k + 0.0005f)
                    spans.emplace_back(p + (p - pp > k + 0.0005f ? j / 2 : 0.0f), c - (n - c >= k + 0.0005f ? j / 2 : 0.0f));
            }
            if (!marks.empty()) {
                const float c = marks.back();
                const float pp = marks.size() >= 2 ? marks[marks.size() - 2] : c - k - 1.0f;
                if (x1 - c > k - 0.0005f)
                    spans.emplace_back(c + (c - pp > k + 0.0005f ? j / 2 : 0.0f), x1);
            }
            if (!spans.empty()) {
                // If the first panel starts past the outline's edge, a group of zero width carries
                // the gap as its joint, so adding up widths and joints still gives the right
                // positions.
                if (spans.front().first > x0 + 0.001f)
                    groups.push_back(makeGroup(1, rec.extentZ, 0.0f, spans.front().first - x0));
                for (size_t i = 0; i < spans.size(); ++i) {
                    const float joint = i + 1 < spans.size() ? spans[i + 1].first - spans[i].second : j;
                    groups.push_back(makeGroup(1, rec.extentZ, spans[i].second - spans[i].first, joint));
                }
            }
        } else {
            // Half a joint is added at each end so that every panel, the outer ones included,
            // takes up its width plus one full joint.
            const float from = x0 - j / 2, to = x1 + j / 2;
            // A region no wider than one panel is divided only at its steps. Each step is the
            // centre line of a joint, so the panels on both sides give up j/2.
            if (rec.extentX <= W + 0.0005f) {
                if (rec.stepPositions.empty()) {
                    groups.push_back(makeGroup(1, rec.extentZ, rec.extentX, j));
                } else {
                    float prev = from;
                    for (float s : rec.stepPositions) {
                        groups.push_back(makeGroup(1, rec.extentZ, s - prev - j, j));
                        prev = s;
                    }
                    groups.push_back(makeGroup(1, rec.extentZ, to - prev - j, j));
                }
            } else {
                bool failed = false;
                if (rec.stepPositions.empty()) {
                    // An empty list here can only mean failure, since a span that succeeds yields
                    // at least one group.
                    groups = layoutSpan(pitch, minimumPitch, j, rec, used, from, to, boxes);
                    failed = groups.empty();
                } else {
                    float prev = from;
                    for (size_t i = 0; i <= rec.stepPositions.size() && !failed; ++i) {
                        // Each stretch between steps is laid out on its own, which forces a joint
                        // onto every step. The last stretch runs to the far end.
                        const float end = i < rec.stepPositions.size() ? rec.stepPositions[i] : to;
                        std::vector<PanelGroup> piece = layoutSpan(pitch, minimumPitch, j, rec, used, prev, end, boxes);
                        failed = piece.empty();
                        groups.insert(groups.end(), piece.begin(), piece.end());
                        prev = end;
                    }
                }
                if (failed)
                    groups.clear();  // a span that cannot be laid out leaves the record without groups
                // The total is taken before groups are split below. Splitting moves panels between
                // groups without changing their number, so n stays valid.
                const int32_t n = totalCount(groups);
                if (!groups.empty() && rec.presetPieceOutlines.empty() && n > 1) {
                    const float g0 = groups.front().joint;
                    std::vector<float> widths;
                    float sum = 0;
                    for (const PanelGroup& g : groups) {
                        float w2 = roundDownTo5mm(g.width);
                        const int32_t wm = millimetres(g.width);
                        const auto below = used.lower_bound(wm);
                        if (!used.count(wm) && below != used.begin()) {
                            const float u = float(*std::prev(below)) / 1000.0f;
                            // A smaller used width is taken if the joints can absorb the
                            // difference. With n 3, k 0.1 and joints of 0.05, each panel may lose
                            // 0.1 / 3 = 0.033, so 2.42 may become 2.4. Zero is excluded because
                            // the zero-width groups of marked records also enter the set.
                            if (u != 0 && (float(n - 1) * k - g0 * float(n - 1)) / float(n) >= g.width - u)
                                w2 = u;
                        }
                        widths.push_back(w2);
                        sum += float(g.count) * w2;
                    }
                    // If the reused widths would open the joints beyond k, all groups return to
                    // their own widths rounded down to 5 mm.
                    if ((rec.extentX - sum) / float(n - 1) > k + 0.0005f) {
                        sum = 0;
                        for (size_t i = 0; i < groups.size(); ++i) {
                            widths[i] = roundDownTo5mm(groups[i].width);
                            sum += float(groups[i].count) * widths[i];
                        }
                    }
                    // Whatever the rounded widths leave over is shared equally by the joints.
                    // Three panels of 2.2667 in 7 m become 2.265 each, and the remaining 0.205
                    // gives two joints of 0.1025.
                    const float joint = (rec.extentX - sum) / float(n - 1);
                    for (size_t i = 0; i < groups.size(); ++i) {
                        groups[i].width = widths[i];
                        groups[i].joint = joint;
                        groups[i].updateSizeKey();
                    }
                    // Moves one panel of the front group to the end of the run. It gets a group of
                    // its own, so the width correction below can change it alone.
                    if (groups.front().count > 1 && groups.size() > 1) {
                        --groups.front().count;
                        PanelGroup moved = groups.front();
                        moved.count = 1;
                        groups.push_back(moved);
                    }
                }
                if (!groups.empty()) {
                    const float old = groups.front().joint;
                    float clamped = old;
                    if (old < j)
                        clamped = j;
                    else if (old > k)
                        clamped = k;
                    // The joint is held between j and k, and the last panel takes up the
                    // difference. With joints of 0.1025 and k 0.1, it grows by 2 x 0.0025 to 2.27,
                    // and the run still measures 7 m.
                    if (clamped != old) {
                        for (PanelGroup& g : groups)
                            g.joint = clamped;
                        if (n > 1) {
                            // Splits off a single panel first, since widening the whole group
                            // would add the correction once per panel.
                            if (groups.back().count > 1) {
                                --groups.back().count;
                                PanelGroup last = groups.back();
                                last.count = 1;
                                groups.push_back(last);
                            }
                            groups.back().width += float(n - 1) * (old - clamped);
                            groups.back().updateSizeKey();
                        }
                    }
                }
            }
        }
        // Added only when the record is finished, so spans within one record don't steer each
        // other through this set.
        for (const PanelGroup& g : groups)
            used.insert(millimetres(g.width));
        out.push_back(std::move(groups));
    }
}

namespace {

// Tries the pitches from largest to smallest and hands the records over with the winning groups.
// Sorting comes first because each layout is matched to the records by index.
SplitRecords runPlanner(PlateSplitPlanner& planner, float startPitch, float minimumPitch, bool orient,
                        const std::vector<const PanelGroup*>& existing)
{
    sortByExtents(planner.records);
    planner.cacheItemBoxes();
    std::vector<std::vector<PanelGroup>> best, candidate;
    int32_t bestDistinct = std::numeric_limits<int32_t>::max();
    float pitch = startPitch;
    for (int i = 0; i < 40; ++i) {
        if (i > 0)
            pitch -= 0.005f;
        // Pitches below the minimum (fixed-width panels) cannot lay out a run.
        if (pitch < minimumPitch)
            continue;
        planner.layoutCandidate(pitch, minimumPitch, planner.settings.maxPanelLength, planner.J, planner.K, orient,
                                candidate);
        const int32_t distinct = scoreCandidate(candidate, existing).second;
        // Only the number of distinct sizes decides. The strict comparison lets the earlier,
        // larger pitch win a tie.
        if (distinct < bestDistinct) {
            bestDistinct = distinct;
            best = candidate;
        }
    }
    // If no pitch reaches the minimum, best stays empty and every record ends up without groups.
    for (size_t i = 0; i < planner.records.size(); ++i)
        planner.records[i]->panelGroups = i < best.size() ? best[i] : std::vector<PanelGroup>{};
    // The placeholder catalogue records are made here, on the planning thread, before any task
    // cuts outlines from the records.
    for (const auto& r : planner.records)
        r->assignMissedItemRecords();
    return std::move(planner.records);
}

}  // namespace

// Slab type 2 takes the TC path, which works from standard widths and needs no pitch search.
// Otherwise J is added to the width limits because layoutSpan expects pitches.
SplitRecords planSlabSplits(const std::vector<std::shared_ptr<SearchResult>>& sources, const plateSetting& settings)
{
    PlateSplitPlanner planner(sources, settings);
    if (settings.slabType == 2) {
        planner.planTcRecords(settings.tcModuleWidthList(), planner.J, planner.K, settings.maxPanelLength, 0.3f, true);
        for (const auto& r : planner.records)
            r->assignMissedItemRecords();
        return std::move(planner.records);
    }
    planner.makeRecords(planner.W, planner.M + planner.J, true, {});
    return runPlanner(planner, planner.W + planner.J, planner.M + planner.J, true, {});
}

SplitRecords planSlabSplitsWithExisting(const std::vector<std::shared_ptr<SearchResult>>& sources,
                                        const plateSetting& settings, bool orient,
                                        const std::vector<const PanelGroup*>& existingGroups)
{
    PlateSplitPlanner planner(sources, settings);
    if (planner.laterPour) {
        planner.makeRecords(planner.W, planner.M + planner.J, orient, existingGroups);
        return runPlanner(planner, planner.W + planner.J, planner.M + planner.J, orient, existingGroups);
    }
    // Here W and M are themselves used as pitches, so the joint comes out of the panel: with W 2.4
    // and J 0.01, layoutSpan cuts panels of at most 2.39, where the branch above allows 2.4.
    planner.makeRecords(planner.W - planner.J, planner.M, orient, existingGroups);
    return runPlanner(planner, planner.W, planner.M, orient, existingGroups);
}

// ---- TC slabs ----------------------------------------------------------------------------------

TcSpanPlanner::Result TcSpanPlanner::bestSequence(float start, float end) const
{
    // Picks the sequence of widths for one span. The score is the width of the recomputed last
    // panel, and planTcRecords compares these scores to choose an orientation.
    std::vector<float> pitches;
    for (float w : widths)
        pitches.push_back(w + J);
    Result none;
    // Without standard widths the whole span becomes one panel.
    if (pitches.empty()) {
        none.widths.push_back(end - start);
        none.joint = J;
        none.score = end - start;
        return none;
    }
    const float smallest = *std::min_element(pitches.begin(), pitches.end());
    // The start is moved back by J so that each distance between neighbouring positions is one
    // width plus one joint, the first panel included.
    const auto sequences = combineStandardLengths(start - J, end, pitches, 0.0f);

    // Widths of a sequence with the given joint; the last one recomputed from the span.
    const auto build = [&](const std::vector<float>& positions, float joint) {
        Result r;
        r.joint = joint;
        for (size_t i = 1; i < positions.size(); ++i)
            r.widths.push_back(positions[i] - positions[i - 1] - J);
        float others = 0;
        for (size_t i = 0; i + 1 < r.widths.size(); ++i)
            others += r.widths[i];
        // The last width closes the span, so it takes up whatever a widened joint adds or removes.
        // At 0.1 mm or less the panel is dropped.
        const float last = (end - start) - float(r.widths.size() - 1) * joint - others;
        r.widths.pop_back();
        if (last > 0.0001f) {
            r.widths.push_back(last);
            r.score = last;
        }
        return r;
    };
    const float e = J + 0.0299f;
    // A sequence with a small leftover comes first, then the one with fewer panels, then the one
    // with the wider panel at the first difference, so 2.4, 1.8 beats 1.8, 2.4. Equal sequences
    // return false, which keeps the one found first.
    const auto better = [&](const Result& a, const Result& b) {  // is a better than b?
        const bool aLow = a.score < e, bLow = b.score < e;
        if (aLow != bLow)
            return aLow;
        if (a.widths.size() != b.widths.size())
            return a.widths.size() < b.widths.size();
        for (size_t i = 0; i < a.widths.size(); ++i)
            if (std::fabs(a.widths[i] - b.widths[i]) > 0.0001f)
                return a.widths[i] > b.widths[i];
        return false;
    };
    bool found = false;
    Result best;
    const std::vector<float>* smallestLast = nullptr;
    float smallestLastPiece = FLT_MAX;
    for (const auto& positions : sequences) {
        if (positions.size() < 2)
            continue;
        const float piece = positions.back() - positions[positions.size() - 2];
        // Noted before any sequence is rejected, so there is a fallback if none qualifies. The
        // pointer refers into sequences, which must stay unchanged until the function returns.
        if (piece < smallestLastPiece) {
            smallestLastPiece = piece;
            smallestLast = &positions;
        }
        float joint = J;
        // A last piece too short for a standard panel is spread over the joints if it is at most J
        // + R; a longer one rules the sequence out. With J 0.01, a piece of 0.3 and five
        // positions, each joint becomes 0.11 before the cap at K.
        if (piece < smallest - 0.0001f) {
            if (piece > J + R + 0.0001f || positions.size() <= 2)
                continue;
            joint = J + piece / float(positions.size() - 2);
        }
        joint = std::min(joint, K);
        Result r = build(positions, joint);
        if (!found || better(r, best)) {
            best = std::move(r);
            found = true;
        }
    }
    if (!found) {
        if (smallestLast)
            return build(*smallestLast, J);
        none.widths.push_back(end - start);
        none.joint = J;
        none.score = end - start;
        return none;
    }
    return best;
}

// Lays out each stretch between steps separately and returns the sum of their scores, so two
// orientations of one record can be compared by a single number.
float layoutTcRecord(const plateSplitData& record, const TcSpanPlanner& planner, std::vector<TcSpanLayout>& spans)
{
    spans.clear();
    float x0, x1;
    outlineRangeX(record, x0, x1);
    float prev = x0, total = 0;
    for (size_t i = 0; i <= record.stepPositions.size(); ++i) {
        const float end = i < record.stepPositions.size() ? record.stepPositions[i] : x1;
        TcSpanLayout span;
        span.start = prev;
        span.end = end;
        span.result = planner.bestSequence(prev, end);
        total += span.result.score;
        spans.push_back(std::move(span));
        prev = end;
    }
    // Reordering the first span's widths leaves their sum unchanged. The narrowest panel goes to
    // the outer end and the widest to the first step.
    if (spans.size() > 1)
        std::sort(spans.front().result.widths.begin(), spans.front().result.widths.end());
    return total;
}

void PlateSplitPlanner::planTcRecords(const std::vector<float>& standardWidths, float j, float k, float Lm, float R,
                                      bool orient)
{
    makeRecords(W, M + j, orient, {}, false);
    const TcSpanPlanner spanPlanner(standardWidths, j, k, R);
    const float limit = Lm + 0.00001f;
    for (const auto& recordPtr : records) {
        plateSplitData& rec = *recordPtr;
        // Records with direction marks keep their orientation and get no groups in this loop.
        if (orient && !rec.directionMarks.empty())
            continue;
        const float ex = rec.extentX, ez = rec.extentZ;
        rec.panelGroups.clear();
        // Neither orientation would bring the panel length within the limit, so the region stays
        // one undivided panel.
        if (ex > limit && ez > limit) {
            rec.panelGroups.push_back(makeGroup(1, rec.extentZ, rec.extentX, j));
            continue;
        }
        int32_t rule = 0;
        if (const auto source = rec.source.lock())
            if (auto* region = dynamic_cast<Plate*>(source->modelObject))
                rule = region->effectivePlateSetting()->tcSplitDirection;
        bool longRun = ex > limit;
        bool turn = false;
        // Rule 1 puts the longer side along the run and rule 2 the shorter one. Rule 0, also used
        // when the source has no region, turns only to bring the panel length within the limit: 8
        // by 14 with a limit of 12 becomes a 14 m run of 8 m panels.
        if (rule == 1)
            turn = ex < ez;
        else if (rule == 2)
            turn = ez < ex;
        else if (rule == 0)
            turn = ex <= limit && limit < ez;
        if (turn) {
            rec.rotateQuarterTurn();
            // After the turn the run is the former z extent, so the flag is derived from ez.
            longRun = ez > limit;
        }
        rec.computeStepPositions(j);
        std::vector<TcSpanLayout> spans, turned;
        const float score = layoutTcRecord(rec, spanPlanner, spans);
        // Turning a run longer than the limit would give panels of that length, so the other
        // orientation is tried only for shorter runs.
        if (!longRun) {
            rec.rotateQuarterTurn();
            rec.computeStepPositions(j);
            const float turnedScore = layoutTcRecord(rec, spanPlanner, turned);
            const bool firstZero = score == 0, turnedZero = turnedScore == 0;
            if (turnedZero && !firstZero) {
                spans = std::move(turned);
            } else if (firstZero == turnedZero && ex < ez) {
                spans = std::move(turned);
            } else {
                // The first layout wins, so the record is turned once more and its steps
                // recomputed; otherwise the groups would describe a different orientation from the
                // record's.
                rec.rotateQuarterTurn();
                rec.computeStepPositions(j);
            }
        }
        float total = 0;
        for (size_t s = 0; s < spans.size(); ++s) {
            const auto& result = spans[s].result;
            total += result.score;
            for (size_t i = 0; i < result.widths.size(); ++i) {
                float joint = result.joint;
                // The last panel of a span gets the joint that reaches the next span's start.
                // Widths of 2.4 and 2.4 with a joint of 0.02 end at 4.82; if the next span starts
                // at 4.9, this joint is 0.08.
                if (i + 1 == result.widths.size() && s + 1 < spans.size()) {
                    float endOfPanel = spans[s].start;
                    for (size_t q = 0; q <= i; ++q)
                        endOfPanel += result.widths[q] + (q < i ? result.joint : 0.0f);
                    joint = spans[s + 1].start - endOfPanel;
                }
                rec.panelGroups.push_back(makeGroup(1, rec.extentZ, result.widths[i], joint));
            }
        }
        // A leftover panel goes where the outline runs obliquely.
        if (total != 0 && rec.panelGroups.size() >= 2) {
            float x0, x1;
            outlineRangeX(rec, x0, x1);
            const float lastWidth = rec.panelGroups.back().width;
            float start = x0;
            const size_t n = rec.localOutline.size();
            // Each group holds one panel here, so adding width and joint is enough to advance the
            // start. Only the first match is swapped.
            for (size_t g = 0; g + 1 < rec.panelGroups.size(); ++g) {
                const float width = rec.panelGroups[g].width;
                bool oblique = false;
                for (size_t i = 0; i < n && !oblique; ++i) {
                    const float a = rec.localOutline[i].x, b = rec.localOutline[(i + 1) % n].x;
                    const auto inside = [&](float x) { return x > start - 0.0001f && x < start + width; };
                    const auto insideLast = [&](float x) {
                        return x > start - 0.0001f && x < start + lastWidth + 0.0001f;
                    };
                    // Counts an edge only if both its ends lie within this panel, they differ by
                    // more than 5 mm in x, and at least one would also lie within the leftover
                    // panel placed here.
                    oblique = inside(a) && inside(b) && std::fabs(a - b) > 0.005f && (insideLast(a) || insideLast(b));
                }
                if (oblique) {
                    std::swap(rec.panelGroups[g], rec.panelGroups.back());
                    break;
                }
                start += width + rec.panelGroups[g].joint;
            }
        }
    }
}

}  // namespace zel
