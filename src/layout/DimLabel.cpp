/*
 * Builds text labels for drawn lines and leader anchors, then turns them into label groups with
 * one or two text boxes each, registered in processor.bounds. The make functions fill a plain
 * DimLabel and shorten its text range. groupLineLabels drops near-identical line labels, merges
 * close ones with the same text and appends the result to labelGroups; placeLeaderLabels does the
 * like for anchors, split by the side their text lies on. Both finish through groupBox and
 * buildTextBoxes. Groups point at labels held in lineLabels and leaderLabels, so those lists must
 * outlive the groups and be filled before the grouping calls.
 */
#include "layout/DimLabel.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <map>

#include "geometry/PlaneClassification.h"
#include "geometry/SingleLine.h"
#include "layout/DimProcessor.h"

namespace zel {

using VORN::Vector2;
using VORN::Vector3;

namespace {

// Pulls both ends of the range inwards along the line that joins them. At most a quarter of the
// length goes, so the ends cannot cross: length 0.2 becomes 0.15, length 1 becomes 0.9.
void shortenRange(DimLabel& label)
{
    Vector2 d = label.rangeHigh - label.rangeLow;
    const float len = d.length();
    // Two equal ends give no direction, and the division would yield NaN.
    if (len > 0) {
        d = d / len;
        const float cut = std::min(len / 8, 0.05f);
        label.rangeLow = label.rangeLow + d * cut;
        label.rangeHigh = label.rangeHigh - d * cut;
    }
}

// A null alternative leaves hasAlternative at 0, and buildTextBoxes then makes no second box.
void setAlternative(DimLabel& label, const DimLabelAlternative* alternative)
{
    if (!alternative) return;
    label.altPosition = alternative->position;
    label.altRangeLow = alternative->rangeLow;
    label.altRangeHigh = alternative->rangeHigh;
    label.hasAlternative = 1;
}

// Axis 0 picks x and every other value y, so code that passes 1 - axis first has to rule out the
// leader axis 2.
float along(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float& along(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }

}  // namespace

// The order of steps matters: bounds from the points, then the box shrunk, the axis read from the
// shrunk box, and last the range clamped into it. The clamp needs both the final box and the axis.
DimLabel makeLineLabel(const SingleLine& line, const Vector2& textPosition, const Vector2& rangeLow,
                       const Vector2& rangeHigh, const std::u16string& text, float height, float widthFactor,
                       int32_t style, const Vector2& textOffset, const DimLabelAlternative* alternative)
{
    DimLabel label;
    label.textPosition = textPosition;
    label.rangeLow = rangeLow;
    label.rangeHigh = rangeHigh;
    label.text = text;
    label.height = height;
    label.widthFactor = widthFactor;
    label.style = style;
    label.textOffset = textOffset;
    label.mergeable = 1;
    label.axis = 2;
    // The line comes in const, so the arc caches are built on a local copy.
    SingleLine copy = line;
    copy.buildArcCaches();
    const std::vector<Vector3> points = copy.getTessellatedPoints(-1);
    float box[4] = {FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
    label.depthMin = FLT_MAX;
    label.depthMax = -FLT_MAX;
    for (const Vector3& p : points) {
        label.points.emplace_back(p.x, p.y);
        box[0] = std::min(box[0], p.x);
        box[1] = std::min(box[1], p.y);
        box[2] = std::max(box[2], p.x);
        box[3] = std::max(box[3], p.y);
        label.depthMin = std::min(label.depthMin, p.z);
        label.depthMax = std::max(label.depthMax, p.z);
    }
    // Without points the box and depths would keep their inverted FLT_MAX start values and upset
    // the later overlap tests.
    if (points.empty()) {
        std::fill(box, box + 4, 0.0f);
        label.depthMin = label.depthMax = 0;
    }
    std::copy(box, box + 4, label.box);
    label.centre = Vector2((box[0] + box[2]) / 2, (box[1] + box[3]) / 2);
    shortenRange(label);
    // Shrink the box at both ends of its diagonal.
    Vector2 diag(box[2] - box[0], box[3] - box[1]);
    const float dl = diag.length();
    if (dl > 0) {
        const Vector2 u = diag / dl;
        // A diagonal of 0.1 or less loses half at each end, so the box closes up to its middle. A
        // line from (0, 0) to (1, 0) gets 0.05 to 0.95 in x and stays at 0 in y. Boxes of lines
        // that merely touch end to end therefore do not overlap along the axis in groupLineLabels.
        const float cut = std::min(dl / 2, 0.05f);
        label.box[0] += u.x * cut;
        label.box[1] += u.y * cut;
        label.box[2] -= u.x * cut;
        label.box[3] -= u.y * cut;
    }
    setAlternative(label, alternative);
    const Vector2 shrunk(label.box[2] - label.box[0], label.box[3] - label.box[1]);
    // The longer side gives the direction; a tie, such as a box without extent, counts as
    // horizontal.
    label.axis = std::fabs(shrunk.y) > std::fabs(shrunk.x) ? 1 : 0;
    const int a = label.axis;
    const float bLo = std::min(label.box[a], label.box[a + 2]), bHi = std::max(label.box[a], label.box[a + 2]);
    float rLo = std::min(along(label.rangeLow, a), along(label.rangeHigh, a));
    float rHi = std::max(along(label.rangeLow, a), along(label.rangeHigh, a));
    // With a box of 0.05 to 0.95 and a range passed in as 0 to 2, shortening yields 0.05 to 1.95
    // and this clamp 0.05 to 0.95. The coordinate across the line is not clamped, so the text can
    // sit beside the line.
    rLo = std::max(bLo, rLo);
    rHi = std::min(bHi, rHi);
    along(label.rangeLow, a) = rLo;
    along(label.rangeHigh, a) = rHi;
    return label;
}

// An anchor is one point, so box and depth range have no extent and the range is not clamped to
// the box as it is for a line. mergeable keeps its default of 1, which lets placeLeaderLabels join
// leaders with the same text.
DimLabel makeLeaderLabel(const Vector3& anchor, const Vector2& textPosition, const Vector2& rangeLow,
                         const Vector2& rangeHigh, const std::u16string& text, float height, float widthFactor,
                         int32_t style, const Vector2& textOffset, const DimLabelAlternative* alternative)
{
    DimLabel label;
    label.points = {Vector2(anchor.x, anchor.y)};
    label.centre = Vector2(anchor.x, anchor.y);
    label.box[0] = label.box[2] = anchor.x;
    label.box[1] = label.box[3] = anchor.y;
    label.depthMin = label.depthMax = anchor.z;
    label.textPosition = textPosition;
    label.rangeLow = rangeLow;
    label.rangeHigh = rangeHigh;
    label.text = text;
    label.height = height;
    label.widthFactor = widthFactor;
    label.style = style;
    label.textOffset = textOffset;
    label.axis = 2;
    shortenRange(label);
    setAlternative(label, alternative);
    return label;
}

// ---- DimProcessor: labels -----------------------------------------------------------------------------

DimLabel& DimProcessor::addLineLabel(const DimLabel& label)
{
    // Each label is held through its own pointer, so the returned reference and the member
    // pointers taken by groupLineLabels stay valid when the list grows.
    lineLabels.push_back(std::make_unique<DimLabel>(label));
    return *lineLabels.back();
}

namespace {

// Tests two rectangles given by opposite corners in either order. They must meet in both x and y,
// with a tolerance of 0.001: spans 0 to 1 and 1.0005 to 2 still count as overlapping.
bool rangesOverlap(const Vector2& aLo, const Vector2& aHi, const Vector2& bLo, const Vector2& bHi)
{
    for (int k = 0; k < 2; ++k) {
        const float a0 = std::min(along(aLo, k), along(aHi, k)), a1 = std::max(along(aLo, k), along(aHi, k));
        const float b0 = std::min(along(bLo, k), along(bHi, k)), b1 = std::max(along(bLo, k), along(bHi, k));
        if (a0 > b1 + 0.001f || b0 > a1 + 0.001f) return false;
    }
    return true;
}

// Text boxes of a group: the main box and, with an alternative, the second one.
void buildTextBoxes(DimLabelGroup& group, DimProcessor& processor, int32_t charCount)
{
    // Text, height, style and axis are taken from the first member, so the group must not be
    // empty.
    const DimLabel& first = *group.members.front();
    const float h = first.height;
    float w = first.widthFactor;
    // With a character count set, the factor is scaled so that the whole text takes the width of
    // that many characters: a count of 3 for a text of 4 turns 0.6 into 0.45. The cap of 0.7 below
    // applies either way.
    if (charCount != 0 && !first.text.empty()) w = float(charCount) / float(first.text.size()) * w;
    w = std::min(w, 0.7f);
    const VORN::UTFString text(first.text.c_str(), first.text.size());
    // The probe is used just to measure: its bounding rectangle gives the text size from which the
    // boxes are built.
    BoundProcessor::TextData probe(group.textPosition, group.rangeLow, group.rangeHigh, text, h, w, 0, 0, 3,
                                   first.style == 0);
    BoundProcessor::Rect r = probe.bounding;
    const float hw = r.width() / 2, hh = r.height() / 2;
    // Pads each side by one percent of the half size. y runs upwards, so top rises and bottom
    // falls.
    r.left -= 0.01f * hw;
    r.right += 0.01f * hw;
    r.top += 0.01f * hh;
    r.bottom -= 0.01f * hh;
    const Vector2 centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // A circled label takes a square whose half side is the larger unpadded half size: 0.4 by 0.2
    // becomes 0.4 by 0.4 around the same centre.
    if (first.style == 0) {
        const float half = std::max(hw, hh);
        r = {centre.x - half, centre.y + half, centre.x + half, centre.y - half};
    }
    Vector2 offset = first.textOffset;
    if (first.style == 1) offset.x += hw;
    if (first.style == 2) offset.x -= hw;
    if (first.style == 3) offset += Vector2(hw, 1.7f * hh);
    if (first.style == 4) offset += Vector2(-hw, 1.7f * hh);
    // The rectangle relative to the text position, moved by the offset.
    const BoundProcessor::Rect rel{r.left - group.textPosition.x + offset.x, r.top - group.textPosition.y + offset.y,
                                   r.right - group.textPosition.x + offset.x, r.bottom - group.textPosition.y + offset.y};
    // One relative rectangle serves both boxes. It is added to the position that the BoundData
    // reports after addBox, not to the one that was asked for.
    auto placed = [](const BoundProcessor::Rect& q, const Vector2& at) {
        return BoundProcessor::Rect{q.left + at.x, q.top + at.y, q.right + at.x, q.bottom + at.y};
    };
    auto* main = processor.bounds.addBox(group.textPosition, group.rangeLow, group.rangeHigh, 4, 3);
    main->boxes.push_back(placed(rel, main->position));
    const int axis = first.axis;
    if (group.lineGroup && axis < 2) {
        // Adds the strip for the leader that crosses the member lines. It spans the member centres
        // across the axis, widened at both ends by twice the range's extent in that direction. For
        // horizontal lines at y 1 and 2 and a range 0.25 high it runs from 0.5 to 2.5; with height
        // 0.2 it is 0.06 wide.
        float lo = FLT_MAX, hi = -FLT_MAX;
        for (const DimLabel* m : group.members) {
            lo = std::min(lo, along(m->centre, 1 - axis));
            hi = std::max(hi, along(m->centre, 1 - axis));
        }
        const float across = std::fabs(along(group.rangeHigh, 1 - axis) - along(group.rangeLow, 1 - axis));
        lo -= 2 * across;
        hi += 2 * across;
        const float p = along(main->position, axis);
        main->boxes.push_back(axis == 0 ? BoundProcessor::Rect{p - 0.15f * h, hi, p + 0.15f * h, lo}
                                        : BoundProcessor::Rect{lo, p + 0.15f * h, hi, p - 0.15f * h});
    } else if (!group.lineGroup && first.style == 0) {
        // A circled leader label reserves a flat bar through its position, six text heights wide
        // and 0.3 high.
        const Vector2 p = main->position;
        main->boxes.push_back({p.x - 3 * h, p.y + 0.15f * h, p.x + 3 * h, p.y - 0.15f * h});
    }
    main->computeBox();
    group.mainBox = main;
    if (group.hasAlternative) {
        Vector2 lo = group.altRangeLow, hi = group.altRangeHigh;
        Vector2 at = group.altPosition;
        if (group.lineGroup && axis < 2) {
            // Keeps the alternative within four text heights of the lowest member centre across
            // the axis: with that centre at 1 and height 0.2, between 0.2 and 1.8.
            float low = FLT_MAX;
            for (const DimLabel* m : group.members) low = std::min(low, along(m->centre, 1 - axis));
            along(lo, 1 - axis) = std::max(along(lo, 1 - axis), low - 4 * h);
            along(hi, 1 - axis) = std::min(along(hi, 1 - axis), low + 4 * h);
        }
        // std::clamp is undefined when its lower bound exceeds the upper one, hence the min and
        // max of the two ends.
        at.x = std::clamp(at.x, std::min(lo.x, hi.x), std::max(lo.x, hi.x));
        at.y = std::clamp(at.y, std::min(lo.y, hi.y), std::max(lo.y, hi.y));
        auto* alt = processor.bounds.addBox(at, lo, hi, 4, 3);
        alt->boxes.push_back(placed(rel, alt->position));
        if (group.lineGroup && axis < 2) {
            // A strip 0.02 thick runs along the axis from the alternative position to the farthest
            // member centre. That centre may lie on either side of the position, so the ends are
            // sorted.
            float far = -FLT_MAX;
            for (const DimLabel* m : group.members) far = std::max(far, along(m->centre, axis));
            const Vector2 p = alt->position;
            alt->boxes.push_back(axis == 0 ? BoundProcessor::Rect{std::min(p.x, far), p.y + 0.01f, std::max(p.x, far), p.y - 0.01f}
                                           : BoundProcessor::Rect{p.x - 0.01f, std::max(p.y, far), p.x + 0.01f, std::min(p.y, far)});
        } else if (!group.lineGroup && first.style == 0) {
            const Vector2 p = alt->position;
            alt->boxes.push_back({p.x - 3 * h, p.y + 0.15f * h, p.x + 3 * h, p.y - 0.15f * h});
        }
        alt->computeBox();
        group.alternativeBox = alt;
    }
}

// Unites the boxes of the members. With no members the box would stay inverted, so callers add at
// least one first.
void groupBox(DimLabelGroup& g)
{
    g.box[0] = g.box[1] = FLT_MAX;
    g.box[2] = g.box[3] = -FLT_MAX;
    for (const DimLabel* m : g.members) {
        g.box[0] = std::min(g.box[0], m->box[0]);
        g.box[1] = std::min(g.box[1], m->box[1]);
        g.box[2] = std::max(g.box[2], m->box[2]);
        g.box[3] = std::max(g.box[3], m->box[3]);
    }
}

}  // namespace

// Works in four passes: drop duplicates, gather labels of equal text with overlapping ranges,
// merge groups whose lines lie close together, then create the text boxes. labelGroups is appended
// to and not cleared, so a second call would add the groups again.
void DimProcessor::groupLineLabels()
{
    if (lineLabels.empty()) return;
    std::vector<const DimLabel*> order;
    for (const auto& l : lineLabels) order.push_back(l.get());
    // The smallest depthMax comes first, so among duplicates that label is the one kept.
    std::stable_sort(order.begin(), order.end(), [](const DimLabel* a, const DimLabel* b) { return a->depthMax < b->depthMax; });
    // A horizontal line has a box without height, so overlap and extent are both near zero there
    // and must count as a full match. If just one of them is near zero, nothing matches.
    auto ratio = [](float overlap, float extent) {
        const bool o = overlap < 0.001f, e = extent < 0.001f;
        if (o && e) return 1.0f;
        if (o || e) return 0.0f;
        return overlap / extent;
    };
    std::vector<const DimLabel*> kept;
    for (const DimLabel* l : order) {
        bool duplicate = false;
        for (const DimLabel* k : kept) {
            if (k->text != l->text) continue;
            // Negative values are gaps between the boxes; gaps up to 0.001 still pass as touching.
            const float ow = std::min(k->box[2], l->box[2]) - std::max(k->box[0], l->box[0]);
            const float oh = std::min(k->box[3], l->box[3]) - std::max(k->box[1], l->box[1]);
            if (ow < -0.001f || oh < -0.001f) continue;
            const float rs[4] = {ratio(ow, k->box[2] - k->box[0]), ratio(oh, k->box[3] - k->box[1]),
                                 ratio(ow, l->box[2] - l->box[0]), ratio(oh, l->box[3] - l->box[1])};
            // Measuring against both boxes keeps a short line lying on a long one: 0 to 1 and 0 to
            // 0.5 give 1 for the short box but 0.5 for the long one. Spans 0 to 1 and 0.05 to 1
            // give 0.95 and 1, a duplicate.
            if (std::all_of(rs, rs + 4, [](float r) { return r > 0.8f && r <= 1.0f; })) {
                duplicate = true;
                break;
            }
        }
        if (!duplicate) kept.push_back(l);
    }
    // Puts mergeable labels of one axis and text next to each other, as the run search below
    // compares neighbours. Ties keep their depth order because the sort is stable.
    std::stable_sort(kept.begin(), kept.end(), [](const DimLabel* a, const DimLabel* b) {
        if (a->axis != b->axis) return a->axis < b->axis;
        if (a->mergeable != b->mergeable) return a->mergeable > b->mergeable;
        if (a->mergeable) return a->text < b->text;
        return false;
    });
    std::vector<DimLabelGroup> groups;
    size_t i = 0;
    while (i < kept.size()) {
        size_t j = i + 1;
        while (j < kept.size() && kept[j]->text == kept[i]->text) ++j;
        std::vector<uint8_t> taken(j - i, 0);
        // Greedy: the first label not yet taken opens a group and collects later ones from the
        // run. It also supplies the text position and the alternative.
        for (size_t a = i; a < j; ++a) {
            if (taken[a - i]) continue;
            taken[a - i] = 1;
            DimLabelGroup g;
            g.members.push_back(kept[a]);
            g.textPosition = kept[a]->textPosition;
            g.rangeLow = kept[a]->rangeLow;
            g.rangeHigh = kept[a]->rangeHigh;
            g.hasAlternative = kept[a]->hasAlternative;
            g.altPosition = kept[a]->altPosition;
            g.altRangeLow = kept[a]->altRangeLow;
            g.altRangeHigh = kept[a]->altRangeHigh;
            g.lineGroup = 1;
            for (size_t b = a + 1; b < j; ++b) {
                if (taken[b - i]) continue;
                // Compares with the range as narrowed so far. After 0 to 1 and 0.4 to 2 have met
                // in 0.4 to 1, a label with 0 to 0.3 no longer fits and opens its own group.
                if (!rangesOverlap(g.rangeLow, g.rangeHigh, kept[b]->rangeLow, kept[b]->rangeHigh)) continue;
                taken[b - i] = 1;
                g.members.push_back(kept[b]);
                // Cuts the group range down to the part shared with the new member, so the text
                // stays within reach of both.
                for (int k = 0; k < 2; ++k) {
                    along(g.rangeLow, k) = std::max(std::min(along(g.rangeLow, k), along(g.rangeHigh, k)),
                                                    std::min(along(kept[b]->rangeLow, k), along(kept[b]->rangeHigh, k)));
                    along(g.rangeHigh, k) = std::min(std::max(along(g.rangeLow, k), along(g.rangeHigh, k)),
                                                     std::max(along(kept[b]->rangeLow, k), along(kept[b]->rangeHigh, k)));
                }
            }
            groups.push_back(std::move(g));
        }
        i = j;
    }
    for (DimLabelGroup& g : groups) groupBox(g);
    std::vector<DimLabelGroup> finals;
    for (size_t a = 0; a < groups.size(); ++a) {
        if (!groups[a].valid) continue;
        DimLabelGroup final = groups[a];
        const int axis = final.members.front()->axis;
        // The box of the opening group, fixed while others are absorbed, so merging does not
        // chain. With horizontal lines at y 0, 0.25 and 0.5, the second joins the first but the
        // third does not, as its gap to the first is 0.5.
        const float own[4] = {groups[a].box[0], groups[a].box[1], groups[a].box[2], groups[a].box[3]};
        for (size_t b = a + 1; b < groups.size(); ++b) {
            DimLabelGroup& g = groups[b];
            if (!g.valid || g.members.front()->text != final.members.front()->text || g.members.front()->axis != axis)
                continue;
            const int k = axis == 1 ? 1 : 0;
            const bool overlapAlong = g.box[k] <= own[k + 2] && own[k] <= g.box[k + 2];
            // The distance between the two boxes across the axis; it is negative when they overlap
            // there.
            const float gap = std::max(g.box[1 - k], own[1 - k]) - std::min(g.box[3 - k], own[3 - k]);
            if (!overlapAlong || !(gap < 0.3f)) continue;
            // An absorbed group hands over its members alone; text position and ranges stay those
            // of the opening group. Clearing valid keeps it from opening a result of its own.
            final.members.insert(final.members.end(), g.members.begin(), g.members.end());
            g.valid = 0;
        }
        groupBox(final);
        // Trims the alternative range to the merged box, separately in x and y. Where the two do
        // not meet, that coordinate keeps its old range.
        if (final.hasAlternative)
            for (int k = 0; k < 2; ++k) {
                const float lo = std::max(std::min(along(final.altRangeLow, k), along(final.altRangeHigh, k)), final.box[k]);
                const float hi = std::min(std::max(along(final.altRangeLow, k), along(final.altRangeHigh, k)), final.box[k + 2]);
                if (lo <= hi) {
                    along(final.altRangeLow, k) = lo;
                    along(final.altRangeHigh, k) = hi;
                }
            }
        finals.push_back(std::move(final));
    }
    // Text boxes are made at the end, so that absorbed groups leave none behind in bounds.
    for (DimLabelGroup& g : finals) {
        buildTextBoxes(g, *this, labelCharCount);
        labelGroups.push_back(std::move(g));
    }
}

// Thins out leaders on one anchor, sorts the rest by side, joins equal texts on a side and spreads
// the alternative positions. Every label needs at least one point, since the key reads the first.
void DimProcessor::placeLeaderLabels()
{
    if (leaderLabels.empty()) return;
    // One label per anchor millimetre: keyed on the pair of rounded signed 64-bit millimetres.
    std::vector<DimLabel*> order;
    for (auto& l : leaderLabels) order.push_back(l.get());
    auto key = [](const DimLabel* l) {
        return std::pair<int64_t, int64_t>{std::llround(double(l->points.front().x) * 1000.0),
                                           std::llround(double(l->points.front().y) * 1000.0)};
    };
    // Unlike line labels, the greatest depthMax comes first here and wins. Labels with equal keys
    // end up adjacent, so comparing with the last one kept is enough.
    std::stable_sort(order.begin(), order.end(), [&](const DimLabel* a, const DimLabel* b) {
        const auto ka = key(a), kb = key(b);
        if (ka != kb) return ka < kb;
        return a->depthMax > b->depthMax;
    });
    std::vector<DimLabel*> unique;
    for (DimLabel* l : order)
        if (unique.empty() || key(unique.back()) != key(l)) unique.push_back(l);

    // Points start as a copy of the label's. Emptying them marks an entry as merged into another.
    struct Entry {
        DimLabel* label;
        std::vector<Vector2> points;
        Vector2 centroid;
    };
    std::array<std::vector<Entry>, 4> sides;  // left, right, top, bottom
    for (DimLabel* l : unique) {
        Vector2 c(0, 0);
        for (const Vector2& p : l->points) c += p;
        c = c / float(l->points.size());
        const Vector2 d = l->textPosition - c;
        // The larger component of the vector from anchor to text decides: (-0.3, 0.1) goes left.
        // Equal components go to top or bottom, and a zero vector to bottom.
        int side = std::fabs(d.x) > std::fabs(d.y) ? (d.x <= 0 ? 0 : 1) : (d.y > 0 ? 2 : 3);
        sides[size_t(side)].push_back({l, l->points, c});
    }
    for (size_t s = 0; s < 4; ++s) {
        auto& list = sides[s];
        std::stable_sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) {
            if (a.label->axis != b.label->axis) return a.label->axis < b.label->axis;
            if (a.label->mergeable != b.label->mergeable) return a.label->mergeable > b.label->mergeable;
            return a.label->text < b.label->text;
        });
        for (size_t i = 0; i < list.size();) {
            size_t j = i + 1;
            // A label that is not mergeable forms a run of one and keeps its own entry.
            if (list[i].label->mergeable)
                while (j < list.size() && list[j].label->mergeable && list[j].label->text == list[i].label->text) ++j;
            for (size_t k = i + 1; k < j; ++k) {
                list[i].points.insert(list[i].points.end(), list[k].points.begin(), list[k].points.end());
                list[k].points.clear();
            }
            i = j;
        }
        list.erase(std::remove_if(list.begin(), list.end(), [](const Entry& e) { return e.points.empty(); }), list.end());
        for (Entry& e : list) {
            Vector2 c(0, 0);
            for (const Vector2& p : e.points) c += p;
            e.centroid = c / float(e.points.size());
            // Writes the joined anchors back to the stored label, so the surviving label lists
            // them all.
            e.label->points = e.points;
        }
        const int k = s < 2 ? 1 : 0;  // left/right spread along y, top/bottom along x
        if (list.size() >= 2) {
            // The spreading runs from the lowest to the highest centroid, so the entries must be
            // in that order. A single label skips this and keeps its own alternative position.
            std::stable_sort(list.begin(), list.end(), [k](const Entry& a, const Entry& b) { return along(a.centroid, k) < along(b.centroid, k); });
            const float ck = along(list.back().centroid, k);
            float c = along(list.front().centroid, k);
            const size_t n = list.size();
            for (size_t i = 0; i < n; ++i) {
                DimLabel* l = list[i].label;
                // Divides the remaining way to the last centroid evenly. For three labels with
                // outer centroids 0 and 4 the steps are 4/4, 3/3 and 2/2, which gives 1, 2 and 3.
                c = c + (ck - c) / float(n + 1 - i);
                const float lo = std::min(along(l->rangeLow, k), along(l->rangeHigh, k));
                const float hi = std::max(along(l->rangeLow, k), along(l->rangeHigh, k));
                // Raising c to the low limit carries over to the labels that follow, while the
                // high limit affects just the stored value. The result matters for labels with an
                // alternative, as buildTextBoxes ignores altPosition otherwise.
                if (c < lo) c = lo;
                along(l->altPosition, k) = std::min(c, hi);
            }
        }
        for (Entry& e : list) {
            DimLabelGroup g;
            g.members.push_back(e.label);
            g.textPosition = e.label->textPosition;
            g.rangeLow = e.label->rangeLow;
            g.rangeHigh = e.label->rangeHigh;
            g.hasAlternative = e.label->hasAlternative;
            g.altPosition = e.label->altPosition;
            g.altRangeLow = e.label->altRangeLow;
            g.altRangeHigh = e.label->altRangeHigh;
            // Zero makes buildTextBoxes choose the bar for circled leaders instead of the strips
            // for lines.
            g.lineGroup = 0;
            groupBox(g);
            buildTextBoxes(g, *this, labelCharCount);
            labelGroups.push_back(std::move(g));
        }
    }
}

}  // namespace zel
