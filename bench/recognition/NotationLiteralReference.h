// The notation channel's texts, labels, leader ties and beam matches in their first, literal
// form: every pair of texts, leaders and labels looked at, the numbers kept as they were. The
// benchmark of the channel measures against it and the channel's tests compare the library's
// results with it on random floors. Kept apart from the library so its changes leave it alone.
#pragma once

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "geometry/PlaneClassification.h"
#include "recognition/NotationLabels.h"
#include "recognition/SearchResult.h"
#include "recognition/SegmentProcessor.h"
#include "recognition/UniformSetting.h"

namespace zel::notation_reference {

// Added to a rounded position between -2147483647 and 2147483647, this gives 0 to 4294967294, so a
// signed step count fits an unsigned 32-bit half and keeps its order.
inline constexpr uint64_t kNotationKeyBias = (uint64_t(1) << 31) - 1;
inline constexpr uint32_t kAllNotationFlags = 0xFFFFFFFFu;

// A text without a notation counts as flags 0, which stackTexts takes as nothing to stack.
inline uint32_t notationTextFlags(const NotationText& t)
{
    return t.notation ? t.notation->flags : 0;
}

// Counts value in whole steps and shifts the count to unsigned, so that comparing keys compares
// positions. With step 0.5 the value 1.0 gives q = 2 and the key 2147483649, and -1.0 gives
// 2147483645. Positions that round to the same step get equal keys, which is why the sweeps over
// sorted texts need a margin.
inline uint32_t positionKeyHalf(double value, double step)
{
    double q = std::nearbyint(value / step);
    if (!std::isfinite(q))
        q = 0;  // drawings may carry anything; a key stays a number
    // The clamp comes before the cast because converting a double outside the range of int64_t is
    // undefined. Far positions collapse onto the first or last key.
    const double clamped = std::clamp(q, -2147483647.0, 2147483647.0);
    return uint32_t((int64_t(clamped) + int64_t(kNotationKeyBias)) & 0xFFFFFFFFu);
}

inline void sortByPositionKey(std::vector<std::shared_ptr<NotationText>>& texts)
{
    // Texts with equal keys keep the order they came in. Stacking and piece joining depend on the
    // order of the list, so an unstable sort could change the labels.
    std::stable_sort(texts.begin(), texts.end(),
                     [](const auto& a, const auto& b) { return a->positionKey < b->positionKey; });
}

// Exchanges the two halves, so a key ordered by along and then perp becomes one ordered by perp
// and then along. Applying it twice gives the first key back.
inline uint64_t swappedPositionKey(uint64_t key)
{
    return (key << 32) | (key >> 32);
}

inline std::vector<std::u16string> splitNotationLines(const std::u16string& text)
{
    // The list starts with one empty line, so even an empty text has a line and the caller may
    // divide by the count. A trailing break adds an empty last line: "a\n" gives "a" and "".
    std::vector<std::u16string> lines(1);
    for (char16_t c : text) {
        if (c == u'\n')
            lines.emplace_back();
        else
            lines.back().push_back(c);
    }
    return lines;
}

// One pass of stacking lines under the texts whose flags meet the mask; factor scales the
// alignment tolerance. order: +1 when the texts are sorted by ascending perp, -1 descending, 0
// to look at every later text; margin covers the key step of the sorting.
inline void stackTexts(const std::vector<std::shared_ptr<NotationText>>& texts, uint32_t mask, double factor,
                std::vector<std::shared_ptr<NotationLabel>>& labels, int order, double margin)
{
    // In descending order the far edge of a later text is its perp plus its own height, which the
    // sort does not order. The greatest height of the list stands in for it, so the early stop
    // below cannot pass over a taller text further on.
    double tallest = 0;
    for (const auto& t : texts)
        tallest = std::max(tallest, double(t->lines.size()) * t->lineHeight);
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::shared_ptr<NotationText>& e = texts[i];
        const uint32_t F = notationTextFlags(*e);
        // A label starts from a free text that has a flag of the mask. A text with no flags can
        // neither start a label nor join one.
        if (e->used || F == 0 || (F & mask) == 0)
            continue;
        auto label = std::make_shared<NotationLabel>();
        label->texts.push_back(e);
        e->used = true;
        labels.push_back(label);

        // The first walk gathers proposals without marking them used. cur moves to each text
        // taken, so the next one is measured from the lowest link of the chain, and cf collects
        // the flags met so far.
        const NotationText* cur = e.get();
        uint32_t cf = F;
        int align = 0;
        std::vector<std::shared_ptr<NotationText>> proposals;
        for (size_t j = i + 1; j < texts.size(); ++j) {
            const std::shared_ptr<NotationText>& r = texts[j];
            // A text is taken only within two line heights of cur across; the sorted order puts
            // every text after this one further away.
            const double curTop = cur->perp + double(cur->lines.size()) * cur->lineHeight;
            // The gap test below accepts at most 2 * A, and A is no larger than cur's line height,
            // so nothing beyond this bound could be taken. The margin covers texts whose rounded
            // keys put them slightly out of true order.
            if (order > 0 && r->perp - curTop > 2 * cur->lineHeight + margin)
                break;
            if (order < 0 && cur->perp - (r->perp + tallest) > 2 * cur->lineHeight + margin)
                break;
            const uint32_t R = notationTextFlags(*r);
            if (r->used || R == 0)
                continue;
            const bool unplaced = (R & UniformSetting::hasUnplacedBars) != 0;
            // Unplaced bars may still become top or bottom bars, so they are compatible until the
            // chain has bottom bars. Other content must not repeat a flag the chain already has.
            const bool compatible = unplaced ? (cf & UniformSetting::hasBottomBars) == 0 : (cf & R) == 0;
            if (!compatible)
                continue;
            const double u = std::min(cur->width, r->width);
            const double A = std::min(cur->lineHeight, r->lineHeight);
            const double B = A * factor;
            // One bit for each kind of alignment: 4 for equal starts, 2 for equal middles, 1 for
            // equal ends. The middle has half the tolerance of the edges.
            int C = 0;
            if (std::fabs(cur->along - r->along) <= B)
                C += 4;
            if (std::fabs((cur->along + cur->width / 2) - (r->along + r->width / 2)) <= B / 2)
                C += 2;
            if (std::fabs((cur->along + cur->width) - (r->along + r->width)) <= B)
                C += 1;
            // Keeps the alignments that the texts have in common. Starting from 7, a text aligned
            // at its start gives 7 & 4 = 4, and one aligned at its end after that gives 4 & 1 = 0.
            // At 0 the next text sets the value afresh.
            align = align == 0 ? C : (align & C);
            const auto [ga, gp] = cur->gapTo(*r);
            // The texts must overlap along by at least 80% of the narrower width and may overlap
            // across by at most half a line. A shared alignment allows a gap of two line heights,
            // otherwise one.
            if (ga <= -0.8 * u && gp >= -0.5 * A && gp <= (align != 0 ? 2 * A : A)) {
                cur = r.get();
                cf |= R;
                proposals.push_back(r);
            }
        }
        if (proposals.empty())
            continue;
        // g becomes the smallest gap in the chain, taken as the usual line spacing. It starts with
        // the gap from the first text, raised to 0 when the two overlap, and overlapping pairs
        // further on are left out of the minimum.
        double g = std::max(0.0, double(e->gapTo(*proposals.front()).second));
        for (size_t k = 1; k < proposals.size(); ++k) {
            const double gap = proposals[k - 1]->gapTo(*proposals[k]).second;
            if (gap > 0)
                g = std::min(g, gap);
        }
        const NotationText* ref = e.get();
        // The second walk accepts proposals against the spacing found. With line height 0.2 and
        // gaps 0.1 and 0.3, g is 0.1 and v is max(0.14, 0.2) = 0.2, so the text after the 0.3 gap
        // is refused. Refused texts stay unused for a later label, and ref moves on accepted texts
        // alone.
        for (const std::shared_ptr<NotationText>& r : proposals) {
            const double u = std::min(ref->width, r->width);
            const double v = std::max(0.7 * std::min(ref->lineHeight, r->lineHeight), 2 * g);
            const auto [ga, gp] = ref->gapTo(*r);
            if (!(ga <= -0.8 * u && gp >= -0.8 * v && gp <= v))
                continue;
            // Both flag sets are read again for each text, because the bar moves further down may
            // change texts already in the label.
            const uint32_t D = label->flags();
            const uint32_t R = notationTextFlags(*r);
            if (!(R & UniformSetting::hasUnplacedBars)) {
                if ((D & R) != 0)
                    continue;
            } else {
                if (D & UniformSetting::hasBottomBars)
                    continue;
                // A second set of bars settles which is which: unplaced bars already in the label
                // go to the top and those of the new text to the bottom. If the label has no bars
                // yet, the new text stays unplaced and matchLabelsToBeamsLiterally may place it by
                // its side of the beam.
                if (D & (UniformSetting::hasTopBars | UniformSetting::hasUnplacedBars)) {
                    for (const auto& t : label->texts)
                        if (t->notation && (t->notation->flags & UniformSetting::hasUnplacedBars))
                            t->notation->moveBarsToTop();
                    r->notation->moveBarsToBottom();
                }
            }
            label->texts.push_back(r);
            r->used = true;
            ref = r.get();
        }
    }
}

inline bool sharedLeaderEnd(const PlanPoint& p, const PlanPoint& q)
{
    // Compares squared distances, so 4e-8 stands for a distance of 2e-4, the cell size
    // LeaderEndIndex relies on.
    const double dx = p[0] - q[0], dz = p[1] - q[1];
    return dx * dx + dz * dz <= 4e-8;
}

// Joins B to A when an end of B is one of A's ends, keeping the shared point between the pieces;
// false when they share no end.
inline bool joinLeader(std::vector<PlanPoint>& A, std::vector<PlanPoint> B)
{
    // B is turned until its last point is the shared one, then put before A without that point.
    // With A = p, q and B = p, r, B becomes r, p and A becomes r, p, q. B is a copy, so the
    // caller's points stay as they were. Neither list may be empty.
    if (sharedLeaderEnd(A.front(), B.front()) || sharedLeaderEnd(A.front(), B.back())) {
        if (sharedLeaderEnd(A.front(), B.front()))
            std::reverse(B.begin(), B.end());
        A.insert(A.begin(), B.begin(), B.end() - 1);
        return true;
    }
    // The mirrored case at the back of A: B must start with the shared point, which is then
    // dropped. A = p, q and B = r, q give p, q, r. When both ends of A could join, the front has
    // already won.
    if (sharedLeaderEnd(A.back(), B.front()) || sharedLeaderEnd(A.back(), B.back())) {
        if (sharedLeaderEnd(A.back(), B.back()))
            std::reverse(B.begin(), B.end());
        A.insert(A.end(), B.begin() + 1, B.end());
        return true;
    }
    return false;
}

// Ends of leaders by grid cell of the sharing distance (2e-4): the leaders that may share an end
// with a point lie in its cell or the eight around it. Entries of ends that moved stay; the
// lookup tests the leaders' present ends.
class LeaderEndIndex {
public:
    void add(const PlanPoint& p, size_t leader) { cells[key(p)].push_back(leader); }
    template <class F>
    void forNear(const PlanPoint& p, F visit) const
    {
        // visit receives the whole map and a key rather than a list, so a cell without entries
        // costs the caller one failed find.
        const auto [cx, cz] = cell(p);
        if (cx == kHuge) {
            visit(cells, kHugeKey);
            return;
        }
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dz = -1; dz <= 1; ++dz)
                visit(cells, pack(cx + dx, cz + dz));
        // Points in the common far cell are looked at too, since a point close to the limit may
        // have its partner on the other side of it.
        visit(cells, kHugeKey);
    }
    std::unordered_map<uint64_t, std::vector<size_t>> cells;

private:
    static constexpr int64_t kHuge = INT64_MAX;
    static constexpr uint64_t kHugeKey = ~uint64_t(0);
    static std::pair<int64_t, int64_t> cell(const PlanPoint& p)
    {
        const double x = p[0] / 2e-4, z = p[1] / 2e-4;
        // The comparisons are negated so that a NaN takes this branch as well. Converting such
        // values to int64_t would be undefined.
        if (!(std::fabs(x) < 1e15) || !(std::fabs(z) < 1e15))
            return {kHuge, kHuge};  // far out or not a number: one cell for all
        return {int64_t(std::floor(x)), int64_t(std::floor(z))};
    }
    // Different cells may fall on the same key, since the product wraps at 64 bits. That adds
    // candidates but no wrong joins, because chainLeaders tests the real ends of each one.
    static uint64_t pack(int64_t x, int64_t z) { return (uint64_t(x) * 0x9E3779B97F4A7C15ull) ^ uint64_t(z); }
    static uint64_t key(const PlanPoint& p)
    {
        const auto [x, z] = cell(p);
        return x == kHuge ? kHugeKey : pack(x, z);
    }
};

// Chains the leaders: each leader in turn takes every later leader that shares an end with it,
// in list order, and passes repeat until one joins nothing. The indexed way finds the next such
// leader through the end index instead of testing every later leader; both join the same.
inline std::vector<char> chainLeaders(std::vector<std::shared_ptr<NotationLeader>>& leaders, bool indexed)
{
    std::vector<char> absorbed(leaders.size(), 0);
    LeaderEndIndex index;
    if (indexed)
        for (size_t i = 0; i < leaders.size(); ++i) {
            index.add(leaders[i]->points.front(), i);
            index.add(leaders[i]->points.back(), i);
        }
    // One pass is not enough, since a leader may touch an earlier one only after it has grown.
    // With 0-1, 2-3 and 1-2 in this order, the first leader misses 2-3, takes 1-2 and becomes
    // 0-1-2, and takes 2-3 in the next pass.
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < leaders.size(); ++i) {
            if (absorbed[i])
                continue;
            std::vector<PlanPoint>& A = leaders[i]->points;
            if (!indexed) {
                for (size_t j = i + 1; j < leaders.size(); ++j)
                    if (!absorbed[j] && joinLeader(A, leaders[j]->points)) {
                        absorbed[j] = 1;
                        joined = true;
                    }
                continue;
            }
            // from moves only forward within a pass, as j does in the literal loop. Going back to
            // a leader already passed over would join in another order and could give other point
            // lists.
            for (size_t from = i + 1;;) {
                size_t next = SIZE_MAX;
                const auto visit = [&](const auto& cells, uint64_t key) {
                    const auto found = cells.find(key);
                    if (found == cells.end())
                        return;
                    for (size_t j : found->second) {
                        // Keeps the lowest index at or after from. This also drops the leader's
                        // own entries and makes repeated entries harmless.
                        if (j < from || j >= next || absorbed[j])
                            continue;
                        // The index may still list an end that is now inside a chain, so the
                        // present ends decide.
                        const auto& B = leaders[j]->points;
                        if (sharedLeaderEnd(A.front(), B.front()) || sharedLeaderEnd(A.front(), B.back()) ||
                            sharedLeaderEnd(A.back(), B.front()) || sharedLeaderEnd(A.back(), B.back()))
                            next = j;
                    }
                };
                index.forNear(A.front(), visit);
                index.forNear(A.back(), visit);
                if (next == SIZE_MAX)
                    break;
                // The result needs no check: next was chosen by the same four end comparisons that
                // joinLeader makes.
                joinLeader(A, leaders[next]->points);
                absorbed[next] = 1;
                joined = true;
                // The grown leader has a new end, which must be findable from now on. The end that
                // did not move is entered a second time, which costs a repeated test and nothing
                // else.
                index.add(A.front(), i);
                index.add(A.back(), i);
                from = next + 1;
            }
        }
    }
    return absorbed;
}

// Fills the channel with one text per line and with chained leaders, and empties what an earlier
// run left. The label and leader groups go together with the texts and leaders because
// leaderGroups holds plain pointers to objects that channel.leaders owns.
inline void collectNotationTextsLiterally(const std::vector<NotationTextSource>& sources,
                          const std::vector<std::array<double, 4>>& leaderSegments, const NotationTolerances& tol,
                          NotationChannel& channel, NotationScan scan)
{
    channel.texts.clear();
    channel.leaders.clear();
    channel.labelGroups.clear();
    channel.leaderGroups.clear();

    std::vector<std::shared_ptr<NotationText>> added;
    for (const NotationTextSource& source : sources) {
        auto text = std::make_shared<NotationText>();
        text->lines = splitNotationLines(source.text);
        text->position = {source.x, source.z};
        text->width = source.width;
        // The source height covers the whole block, so each line gets an equal share.
        text->lineHeight = source.height / double(text->lines.size());
        text->direction = {source.dirX, source.dirZ};
        channel.texts.push_back(text);
    }
    for (const auto& text : channel.texts) {
        const size_t c = text->lines.size();
        if (c <= 1)
            continue;
        // The step from one line to the next is the direction turned by a quarter, one line height
        // long. The source position belongs to the last line, so the first lies c - 1 steps back.
        // With direction (1, 0), three lines of height 0.2 and position (0, 1), the lines sit at z
        // = 0.6, 0.8 and 1.0.
        const double ox = -text->direction[1] * text->lineHeight;
        const double oz = text->direction[0] * text->lineHeight;
        const PlanPoint first{text->position[0] - double(c - 1) * ox, text->position[1] - double(c - 1) * oz};
        for (size_t i = 1; i < c; ++i) {
            auto line = std::make_shared<NotationText>();
            line->lines = {text->lines[i]};
            line->position = {first[0] + double(i) * ox, first[1] + double(i) * oz};
            line->direction = text->direction;
            line->width = text->width;
            line->lineHeight = text->lineHeight;
            // New lines wait in a separate list, because inserting into channel.texts here would
            // invalidate the loop running over it.
            added.push_back(line);
        }
        text->lines.resize(1);
        text->position = first;
    }
    channel.texts.insert(channel.texts.end(), added.begin(), added.end());
    for (const auto& text : channel.texts) {
        double x = std::clamp(text->direction[0], -1.0, 1.0);
        double z = std::clamp(text->direction[1], -1.0, 1.0);
        // Directions along the x axis, forwards or backwards, become exactly (1, 0), so such texts
        // share one frame without rounding noise. text->direction keeps the source's value.
        if (std::fabs(x - 1) <= 4e-8 || std::fabs(x + 1) <= 4e-8) {
            x = 1;
            z = 0;
        }
        text->unitDirection = {x, z};
    }

    // Leaders: the merged segments of the layer, chained where their ends meet.
    SegmentProcessor lines;
    for (const auto& s : leaderSegments)
        lines.addSegment(s[0], s[1], s[2], s[3], 0);
    lines.mergeCollinearSegments(tol.angle, tol.distance);
    std::vector<std::shared_ptr<NotationLeader>> leaders;
    for (const SegmentProcessor::Segment* s : lines.mergedLines) {
        // Written as a negated comparison so that a length that is not a number is dropped along
        // with the zero-length segments.
        if (!(std::hypot(s->x1 - s->x0, s->y1 - s->y0) > 4e-8))
            continue;
        auto leader = std::make_shared<NotationLeader>();
        leader->points = {PlanPoint{s->x0, s->y0}, PlanPoint{s->x1, s->y1}};
        leaders.push_back(leader);
    }
    const std::vector<char> absorbed = chainLeaders(leaders, scan == NotationScan::sweep);
    for (size_t i = 0; i < leaders.size(); ++i)
        if (!absorbed[i])
            channel.leaders.push_back(leaders[i]);
}

// Works in place on the texts left by collectNotationTextsLiterally: it joins pieces, rewrites
// directions and sets the used marks without clearing them at the start. It is therefore meant to
// run once on each freshly collected channel.
inline void buildNotationLabelsLiterally(NotationChannel& channel, const NotationTolerances& tol, bool beamMode,
                         const GradeAliasMap& barAliases, const GradeAliasMap& stirrupAliases, NotationScan scan)
{
    const bool sweep = scan == NotationScan::sweep;
    const double margin = 2 * tol.distance;
    channel.labelGroups.clear();
    // 1. Direction groups.
    std::vector<std::vector<std::shared_ptr<NotationText>>> groups;
    std::vector<char> grouped(channel.texts.size(), 0);
    for (size_t i = 0; i < channel.texts.size(); ++i) {
        if (grouped[i])
            continue;
        grouped[i] = 1;
        const double x = channel.texts[i]->unitDirection[0], y = channel.texts[i]->unitDirection[1];
        const double theta = std::acos(std::clamp(x, -1.0, 1.0));
        // The tolerance angle is turned into one allowance per component. For direction (1, 0) and
        // an angle of 0.05, du is about 0.00125 and dv about 0.05.
        const double du = std::fabs(std::cos(theta + tol.angle) - x);
        const double dv = std::fabs(std::sin(theta + tol.angle) - y);
        // The range grows with every text that joins while du and dv stay those of the first text,
        // so a group may spread further than one tolerance from where it began.
        double x0 = x, x1 = x, y0 = y, y1 = y;
        std::vector<std::shared_ptr<NotationText>> group{channel.texts[i]};
        for (size_t j = i + 1; j < channel.texts.size(); ++j) {
            if (grouped[j])
                continue;
            double t = channel.texts[j]->unitDirection[0], w = channel.texts[j]->unitDirection[1];
            const auto inside = [&](double a, double b) {
                return x0 - du < a && a < x1 + du && y0 - dv < b && b < y1 + dv;
            };
            if (!inside(t, w)) {
                // A text running the opposite way belongs to the same group. Its direction is
                // flipped for the range alone, and the text itself is not changed here.
                if (!inside(-t, -w))
                    continue;
                t = -t;
                w = -w;
            }
            x0 = std::min(x0, t);
            x1 = std::max(x1, t);
            y0 = std::min(y0, w);
            y1 = std::max(y1, w);
            grouped[j] = 1;
            group.push_back(channel.texts[j]);
        }
        groups.push_back(std::move(group));
    }

    for (auto& group : groups) {
        // 2. Frame of the widest text, keys along then perp.
        std::stable_sort(group.begin(), group.end(), [](const auto& a, const auto& b) { return a->width < b->width; });
        const PlanPoint frame = group.back()->unitDirection;
        const PlanPoint direction = group.back()->direction;
        const double c = frame[0], s = frame[1];
        for (const auto& t : group) {
            // Rotates the position into the group's frame: along runs with the text, perp across
            // it. With frame (0, 1), position (3, 5) gives along 5 and perp -3.
            t->along = t->position[0] * c + t->position[1] * s;
            t->perp = t->position[1] * c - t->position[0] * s;
            // The whole group takes the widest text's direction, so matchLabelsToBeamsLiterally
            // can read it from whichever text comes first. unitDirection stays each text's own.
            t->direction = direction;
            t->positionKey = (uint64_t(positionKeyHalf(t->along, tol.distance)) << 32) | positionKeyHalf(t->perp, tol.distance);
        }
        sortByPositionKey(group);

        // 3. Pieces of one line.
        for (size_t i = 0; i < group.size(); ++i) {
            NotationText& r = *group[i];
            if (r.used)
                continue;
            for (size_t j = i + 1; j < group.size(); ++j) {
                NotationText& s2 = *group[j];
                // Sorted along: a piece starting more than a line height after r's end, and every
                // piece after it, is too far to join.
                if (sweep && s2.along - (r.along + r.width) > r.lineHeight + margin)
                    break;
                if (s2.used)
                    continue;
                const double h = std::min(r.lineHeight, s2.lineHeight);
                const auto [ga, gp] = r.gapTo(s2);
                // For line height 0.2 a piece joins if it starts between 0.1 before and 0.2 after
                // the end of r and overlaps it across by at least 0.16. r grows with each piece,
                // so the next one is measured from the new end.
                if (-0.5 * h <= ga && ga <= h && gp <= -0.8 * h) {
                    r.lines.back() += u" " + s2.lines.back();
                    r.width = s2.along + s2.width - r.along;
                    s2.used = true;
                }
            }
        }
        // Joined pieces leave the group here but remain in channel.texts, still marked used.
        // Afterwards no text in the group is marked, so stacking can give the mark its own
        // meaning.
        std::erase_if(group, [](const auto& t) { return t->used; });

        // 4. Content.
        for (const auto& t : group) {
            // The notation is dereferenced without a test, so each text must carry one by now.
            // Parsing waits until the pieces are joined, since a piece alone may hold half an
            // entry.
            if (beamMode)
                parseNotationLine(t->lines.front(), barAliases, stirrupAliases, *t->notation);
            else
                t->notation->flags = UniformSetting::isColumnName;
        }

        // 5. Labels: perp first, then along.
        for (const auto& t : group)
            t->positionKey = swappedPositionKey(t->positionKey);
        sortByPositionKey(group);
        // Each direction group gets an entry, even if no label comes of it.
        // assignLeadersToGroupsLiterally adds its lists in the same order, and the two are later
        // paired by index.
        std::vector<std::shared_ptr<NotationLabel>>& labels = channel.labelGroups.emplace_back();
        if (beamMode) {
            stackTexts(group, UniformSetting::hasName, 0.5, labels, sweep ? 1 : 0, margin);
            // Names that found nothing on the ascending side are released, so that the next pass
            // can try them on the other side.
            std::erase_if(labels, [](const std::shared_ptr<NotationLabel>& l) {
                if (l->texts.size() > 1)
                    return false;
                for (const auto& t : l->texts)
                    t->used = false;
                return true;
            });
            // Inverting the perp half reverses that order and leaves along ascending: a half of 5
            // becomes 0xFFFFFFFA. stackTexts must then be told -1, or its early stop would test
            // the wrong side.
            for (const auto& t : group)
                t->positionKey = ((uint64_t(0xFFFFFFFFu) - (t->positionKey >> 32)) << 32) | (t->positionKey & 0xFFFFFFFFu);
            sortByPositionKey(group);
            stackTexts(group, UniformSetting::hasName, 0.5, labels, sweep ? -1 : 0, margin);
            // The pass before has used every text with a name, so this one stacks the nameless
            // rest, with four times the alignment tolerance.
            stackTexts(group, kAllNotationFlags, 2.0, labels, sweep ? -1 : 0, margin);
        } else {
            stackTexts(group, UniformSetting::isColumnName, 0.5, labels, sweep ? 1 : 0, margin);
        }
        // 6. Boxes.
        for (const auto& label : labels)
            label->updateBox();
    }
}

// Compared with the sine or cosine between two directions, this allows a turn of about 3 degrees.
inline constexpr double kNotationAngle = 0.05234;

// Bounds on the gaps between a leader piece and a label box, where a negative gap is an overlap.
// endAxis selects the direction in which the leader's end must lie within endDistance of the box
// edge.
struct LeaderLimits {
    double alongLow, alongHigh, perpLow, perpHigh, endDistance;
    int endAxis;  // 0 along, 1 perp
    double lineHeight;
};

// endFlag says that the leader meets the label with its last point instead of its first, so the
// caller has to reverse it.
struct LeaderHit {
    bool endFlag = false;
    double alongGap = 0;
};

inline bool leaderRunsAlongAxis(const PlanPoint& a, const PlanPoint& b, const PlanPoint& axis)
{
    const double da = b[0] - a[0], dp = b[1] - a[1];
    const double len = std::hypot(da, dp);
    if (!(len > 0))
        return false;
    // The dot product of two unit directions is near 0 when they are square to each other, so this
    // accepts pieces crossing the axis. For axis (1, 0), a piece from (0, 0) to (0, 1) gives 0 and
    // passes, while one to (1, 0) gives 1 and fails.
    return std::fabs((da * axis[0] + dp * axis[1]) / len) < kNotationAngle;
}

inline std::optional<LeaderHit> segmentMeetsLabel(const PlanPoint& S, const PlanPoint& T, bool bothEnds,
                                           const NotationLabel& label, const LeaderLimits& lim)
{
    const double a0 = label.alongMin(), a1 = label.alongMax(), p0 = label.perpMin(), p1 = label.perpMax();
    // Larger start minus smaller end: positive is the distance between the ranges, negative their
    // overlap. A label from 2 to 5 and a piece from 4 to 7 give 4 - 5 = -1.
    double alongGap = std::max(a0, std::min(S[0], T[0])) - std::min(a1, std::max(S[0], T[0]));
    const double perpGap = std::max(p0, std::min(S[1], T[1])) - std::min(p1, std::max(S[1], T[1]));
    if (!(alongGap >= lim.alongLow && alongGap <= lim.alongHigh && perpGap >= lim.perpLow && perpGap <= lim.perpHigh))
        return std::nullopt;
    const int k = lim.endAxis;
    const double lo = k == 0 ? a0 : p0, hi = k == 0 ? a1 : p1;
    // Signed distance of S from the box edge on its own side, positive outside and negative once
    // past the edge. With a box from 2 to 5, S = 1 and T = 9, E is 1 and H below is 4.
    const double E = S[k] <= T[k] ? lo - S[k] : S[k] - hi;
    double used = E;
    bool endFlag = false;
    if (bothEnds) {
        const double H = T[k] <= S[k] ? lo - T[k] : T[k] - hi;
        const double tol = 0.4 * lim.lineHeight;
        // An end close to an edge decides by plain distance. Otherwise the nearer of two outside
        // ends wins, an end past the edge wins over an outside one, and of two ends past their
        // edges the less deep one wins.
        if (std::fabs(E) <= tol || std::fabs(H) <= tol) {
            endFlag = std::fabs(H) < std::fabs(E);
        } else if (E > 0 && H > 0) {
            endFlag = H < E;
        } else if ((H < 0 && 0 < E) || (E < 0 && H < 0 && E < H)) {
            endFlag = true;
        }
        if (endFlag)
            used = H;
    }
    if (!(std::fabs(used) <= lim.endDistance))
        return std::nullopt;
    // For overlapping ranges the gap becomes the distance to the nearest matching edge, with a
    // minus sign. A leader standing at 2.1 under a label from 2 to 5 gives -0.1, so the caller,
    // which ranks by absolute value, prefers labels whose edge is near.
    if (alongGap <= 0)
        alongGap = -std::min(std::fabs(a1 - std::max(S[0], T[0])), std::fabs(std::min(S[0], T[0]) - a0));
    return LeaderHit{endFlag, alongGap};
}

inline std::optional<LeaderHit> leaderMeetsLabel(const NotationLabel& label, const NotationLeader& leader,
                                          const LeaderLimits& lim)
{
    const auto& f = leader.framePoints;
    if (f.size() < 2 || label.texts.empty())
        return std::nullopt;
    // A leader already linked to a result has been turned so that its back lies there, and its
    // front alone may reach a label. Without a link either end may, so results must be linked
    // before labels.
    if (f.size() == 2)
        return segmentMeetsLabel(f[0], f[1], leader.beam.expired(), label, lim);
    if (auto hit = segmentMeetsLabel(f[0], f[1], false, label, lim))
        return hit;
    // The last piece is passed from its outer end inwards, so S is again the free end, and the hit
    // is marked as belonging to the back.
    if (auto hit = segmentMeetsLabel(f[f.size() - 1], f[f.size() - 2], false, label, lim)) {
        hit->endFlag = true;
        return hit;
    }
    return std::nullopt;
}

inline bool labelHasNamedText(const NotationLabel& label)
{
    return std::any_of(label.texts.begin(), label.texts.end(), [](const auto& t) {
        return t->notation && (t->notation->flags & UniformSetting::hasName);
    });
}

inline void tieLeaderToLabel(NotationLeader& leader, NotationLabel& label)
{
    // Both sides are plain pointers and own nothing. They also serve as marks: a tied leader or
    // label is skipped when further ties are made.
    leader.label = &label;
    label.leader = &leader;
}

// The outline a leader end is tested against: column outlines moved inwards by 0.05.
inline VORN::FastArray<VORN::Vector3> leaderTestOutline(const SearchResult& result, bool columnMode)
{
    if (!columnMode)
        return result.outline();
    // The offset is set on a temporary result that carries the same outlines, so the caller's
    // result keeps its own offset.
    SearchResult probe(nullptr, result.kind);
    probe.recognisedOutline = result.recognisedOutline;
    probe.editedOutline = result.editedOutline;
    probe.setOutlineOffset(-0.05f);
    return probe.outline();
}

inline int classifyLeaderEnd(const PlanPoint& p, const VORN::FastArray<VORN::Vector3>& outline)
{
    return pointInPolygon2D(VORN::Vector2(float(p[0]), float(p[1])), outline, 1);
}

inline void assignLeadersToGroupsLiterally(NotationChannel& channel, const PlanPoint& axis)
{
    channel.leaderGroups.clear();
    for (const auto& leader : channel.leaders)
        leader->given = false;
    for (const auto& labels : channel.labelGroups) {
        // The list is added before the checks, so a group without labels still gets an empty one
        // and the indices stay in step with labelGroups.
        std::vector<NotationLeader*>& list = channel.leaderGroups.emplace_back();
        if (labels.empty() || labels.front()->texts.empty())
            continue;
        const PlanPoint frame = labels.front()->texts.front()->unitDirection;
        const double c = frame[0], s = frame[1];
        for (const auto& leader : channel.leaders) {
            if (leader->given)
                continue;
            // Free leaders are turned into each group's frame in turn. Once a group takes a leader
            // its frame points stay in that frame, which leaderMeetsLabel needs to compare them
            // with the label boxes.
            leader->framePoints.clear();
            for (const PlanPoint& p : leader->points)
                leader->framePoints.push_back({p[0] * c + p[1] * s, p[1] * c - p[0] * s});
        }
        for (const auto& leader : channel.leaders) {
            if (leader->given || leader->framePoints.size() < 2)
                continue;
            const auto& f = leader->framePoints;
            bool passes = leaderRunsAlongAxis(f[0], f[1], axis);
            if (!passes && f.size() >= 3)
                passes = leaderRunsAlongAxis(f[f.size() - 2], f[f.size() - 1], axis);
            // The first group that fits keeps the leader. Since given is set, a later group can
            // neither list it again nor overwrite its frame points.
            if (passes) {
                list.push_back(leader.get());
                leader->given = true;
            }
        }
    }
}

// Every end tested against every outline.
inline void linkLeaderToResultLiterally(const std::vector<NotationLeader*>& leaders,
                                        const std::vector<std::shared_ptr<SearchResult>>& results, bool columnMode)
{
    std::vector<VORN::FastArray<VORN::Vector3>> outlines;
    outlines.reserve(results.size());
    // Hidden or absent results get an empty outline to keep the list parallel to results. The
    // outlines are built once here instead of once per leader.
    for (const auto& r : results)
        outlines.push_back(r && !r->hidden ? leaderTestOutline(*r, columnMode) : VORN::FastArray<VORN::Vector3>());
    for (NotationLeader* leader : leaders) {
        if (!leader || leader->points.size() < 2)
            continue;
        for (size_t i = 0; i < results.size(); ++i) {
            if (!results[i] || results[i]->hidden || outlines[i].size() < 3)
                continue;
            const int e = classifyLeaderEnd(leader->points.front(), outlines[i]);
            const int f = classifyLeaderEnd(leader->points.back(), outlines[i]);
            // Exactly one end must lie in the result: 1 is inside, and an end at 0 counts if the
            // other is at -1. If that end is the front, the leader is reversed, so afterwards its
            // back is at the result and its front is free for a label. The first matching result
            // wins.
            if (e == 1 || (e == 0 && f == -1)) {
                if (e == f)
                    continue;  // both ends inside: the next result
                leader->reverse();
            } else if (!(f == 1 || (f == 0 && e == -1))) {
                continue;
            }
            leader->beam = results[i];
            break;
        }
    }
}

inline void linkLeadersToResultsLiterally(NotationChannel& channel,
                                          const std::vector<std::shared_ptr<SearchResult>>& results, bool columnMode)
{
    // All links are cleared before new ones are made, since a leader that matches nothing this
    // time would otherwise keep the result of an earlier run.
    for (const auto& group : channel.leaderGroups)
        for (NotationLeader* leader : group)
            leader->beam.reset();
    for (const auto& group : channel.leaderGroups)
        linkLeaderToResultLiterally(group, results, columnMode);
}

// The labels of one group ordered by the start of their along range, for the leaders that look
// for a label: a leader's tested points reach a label only when its along range comes within
// two line heights of theirs (in both modes the along gap of a hit is at most 2 * line height),
// so only the labels starting from (lowest point - 2 * line height - widest label) to
// (highest point + 2 * line height) are tried, in their group order. Labels whose box or line
// height is not finite are always tried.
class LeaderLabelIndex {
public:
    explicit LeaderLabelIndex(const std::vector<std::shared_ptr<NotationLabel>>& labels)
    {
        for (size_t i = 0; i < labels.size(); ++i) {
            const NotationLabel& l = *labels[i];
            const double lh = l.texts.empty() ? 0.0 : l.texts.front()->lineHeight;
            const double a0 = l.alongMin(), a1 = l.alongMax();
            // A NaN would break the ordering that std::sort and the binary search need, and an
            // infinite width would make the search range useless.
            if (!std::isfinite(a0) || !std::isfinite(a1) || !std::isfinite(lh) || !std::isfinite(double(l.perpMin())) ||
                !std::isfinite(double(l.perpMax()))) {
                alwaysTried.push_back(i);
                continue;
            }
            byStart.push_back({a0, i});
            widest = std::max(widest, a1 - a0);
            reach = std::max(reach, 2 * std::fabs(lh));
        }
        std::sort(byStart.begin(), byStart.end());
    }

    // Positions (in group order) of the labels the leader's points may reach; all labels when
    // the points are not finite.
    void candidates(const NotationLeader& leader, size_t labelCount, std::vector<size_t>& out) const
    {
        out.clear();
        double lo = DBL_MAX, hi = -DBL_MAX;
        const auto& f = leader.framePoints;
        const auto take = [&](const PlanPoint& p) {
            lo = std::min(lo, p[0]);
            hi = std::max(hi, p[0]);
        };
        // leaderMeetsLabel tests the first and last pieces alone, so these four points bound all
        // it can reach. For a two-point leader they are the same two points taken twice.
        if (f.size() >= 2) {
            take(f[0]);
            take(f[1]);
            take(f[f.size() - 1]);
            take(f[f.size() - 2]);
        }
        if (!std::isfinite(lo) || !std::isfinite(hi) || f.size() < 2) {
            for (size_t i = 0; i < labelCount; ++i)
                out.push_back(i);
            return;
        }
        // The small relative term keeps rounding from cutting off a label exactly at the limit.
        // Ignoring it, a leader at along 10 with widest 3 and reach 0.6 tries labels starting from
        // 6.4 to 10.6; one starting at 6.4 ends at 9.4 at most.
        const double margin = reach + 1e-6 * (std::fabs(lo) + std::fabs(hi) + 1);
        const double from = lo - margin - widest, to = hi + margin;
        auto it = std::lower_bound(byStart.begin(), byStart.end(), std::pair<double, size_t>{from, 0});
        for (; it != byStart.end() && it->first <= to; ++it)
            out.push_back(it->second);
        out.insert(out.end(), alwaysTried.begin(), alwaysTried.end());
        // Back to group order, because the caller takes the first of equally good labels and must
        // choose the same one with and without the index.
        std::sort(out.begin(), out.end());
    }

private:
    std::vector<std::pair<double, size_t>> byStart;
    std::vector<size_t> alwaysTried;
    double widest = 0, reach = 0;
};

inline void linkLeadersToLabelsLiterally(NotationChannel& channel, bool beamMode, NotationScan scan)
{
    std::vector<size_t> tried;
    // List g of leaders goes with list g of labels. Leaders are served in list order, and a label
    // taken by one is no longer offered to the next.
    for (size_t g = 0; g < channel.leaderGroups.size() && g < channel.labelGroups.size(); ++g) {
        const auto& labels = channel.labelGroups[g];
        std::optional<LeaderLabelIndex> index;
        if (scan == NotationScan::sweep)
            index.emplace(labels);
        for (NotationLeader* leader : channel.leaderGroups[g]) {
            if (leader->label)
                continue;
            struct Candidate {
                bool endFlag;
                NotationLabel* label;
                double gap;
                bool named;
            };
            if (index) {
                index->candidates(*leader, labels.size(), tried);
            } else {
                tried.resize(labels.size());
                for (size_t i = 0; i < labels.size(); ++i)
                    tried[i] = i;
            }
            std::vector<Candidate> candidates;
            for (const size_t i : tried) {
                const auto& label = labels[i];
                if (label->leader || label->texts.empty())
                    continue;
                const double lh = label->texts.front()->lineHeight;
                const double hp = double(label->perpMax()) - double(label->perpMin());
                // In beam mode the leader stands beside the label: up to two line heights away
                // along, overlapping at least 0.6 of its height across. Otherwise it runs past the
                // label across: overlapping at least 0.6 line heights along, at most two label
                // heights away.
                const LeaderLimits lim = beamMode ? LeaderLimits{0, 2 * lh, -DBL_MAX, -0.6 * hp, 0.8, 1, lh}
                                                  : LeaderLimits{-DBL_MAX, -0.6 * lh, 0, 2 * hp, 0.8, 0, lh};
                if (auto hit = leaderMeetsLabel(*label, *leader, lim))
                    candidates.push_back({hit->endFlag, label.get(), std::fabs(hit->alongGap), labelHasNamedText(*label)});
            }
            if (candidates.empty())
                continue;
            // Labels with a name come before those without, whatever the gap: a named one at 0.5
            // beats a nameless one at 0.1. The gap decides within each kind, and the first in
            // order wins a tie.
            const auto best = std::min_element(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
                if (a.named != b.named)
                    return a.named;
                return a.gap < b.gap;
            });
            tieLeaderToLabel(*leader, *best->label);
            if (best->endFlag)
                leader->reverse();
        }
    }
}

inline void matchLabelsToBeamsLiterally(NotationChannel& channel, const std::vector<std::shared_ptr<SearchResult>>& beams)
{
    for (auto& labels : channel.labelGroups)
        for (const auto& label : labels)
            label->beam.reset();
    for (const auto& beam : beams) {
        if (!beam || beam->hidden)
            continue;
        const SearchResult::outlineAxisResult axis = beam->outlineAxis();
        const double Sx = axis.start.x, Sz = axis.start.z, Ex = axis.end.x, Ez = axis.end.z;
        const double v = std::hypot(Sx - Ex, Sz - Ez);
        // A beam without length has no direction, and the division below needs v above zero.
        if (!(v > 0))
            continue;
        const double t = (Sx - Ex) / v, m = (Sz - Ez) / v;
        const std::vector<std::shared_ptr<NotationLabel>>* group = nullptr;
        for (const auto& labels : channel.labelGroups) {
            if (labels.empty() || labels.front()->texts.empty()) {
                group = &labels;
                break;
            }
            const PlanPoint d = labels.front()->texts.front()->direction;
            // The cross product is the sine of the angle between beam and text, so opposite
            // directions match as well. A beam along x has t = -1 or 1 and m = 0, which gives 0
            // for texts along x and 1 for texts along z.
            if (std::fabs(m * d[0] - t * d[1]) <= kNotationAngle) {
                group = &labels;
                break;
            }
        }
        if (!group)
            continue;
        struct Candidate {
            NotationLabel* label;
            double I, H;
            bool side;
        };
        std::vector<Candidate> candidates;
        for (const auto& label : *group) {
            // Labels tied to a leader are left out, so leaders have to be linked before this step.
            if (label->leader || label->texts.empty())
                continue;
            const PlanPoint u = label->texts.front()->unitDirection;
            const double c = u[0], s = u[1], lh = label->texts.front()->lineHeight;
            // The beam's two ends measured across the label's frame. They must agree within 0.03,
            // which makes the beam parallel to the text over its whole length, a stricter test
            // than the angle above.
            const double G = Sz * c - Sx * s, Ge = Ez * c - Ex * s;
            if (!(std::fabs(G - Ge) < 0.03))
                continue;
            const double sa = Sx * c + Sz * s, ea = Ex * c + Ez * s;
            const double lo = std::min(sa, ea), hi = std::max(sa, ea);
            const double I = std::max(double(label->alongMin()), lo) - std::min(double(label->alongMax()), hi);
            // Distance from the axis to the label box, negative when the axis runs through it. A
            // label from 1.0 to 1.2 and an axis at 1.5 give max(0.3, -0.5) = 0.3.
            const double H = std::max(G - label->perpMax(), label->perpMin() - G);
            const double labelWidth = double(label->alongMax()) - double(label->alongMin());
            // The label must share at least 30% of the shorter length with the beam. Half the
            // beam's width is added to the distance because H is measured from its axis and not
            // its edge.
            if (I <= -0.3 * std::min(v, labelWidth) && H <= 2 * lh + 0.5 * axis.width)
                candidates.push_back({label.get(), I, H, G > (double(label->perpMin()) + label->perpMax()) / 2});
        }
        constexpr uint32_t kBars =
            UniformSetting::hasTopBars | UniformSetting::hasBottomBars | UniformSetting::hasUnplacedBars;
        // Bars are placed before any label is chosen, so the flag comparison below sees them as
        // top or bottom. A label on the lower perp side of the axis gives top bars.
        for (const Candidate& c : candidates)
            for (const auto& text : c.label->texts)
                if (text->notation && (text->notation->flags & kBars)) {
                    if (c.side)
                        text->notation->moveBarsToTop();
                    else
                        text->notation->moveBarsToBottom();
                }
        // More overlap first; overlaps within 0.08 by distance. The order is no strict weak
        // ordering, so an insertion sort places each candidate.
        const auto before = [](const Candidate& a, const Candidate& b) {
            // Overlaps of -2.0 and -1.95 count as equal, so the smaller H goes first; -2.0 and
            // -1.0 do not, and -2.0 goes first.
            if (std::fabs(a.I - b.I) <= 0.08)
                return a.H < b.H;
            return a.I < b.I;
        };
        for (size_t i = 1; i < candidates.size(); ++i)
            for (size_t j = i; j > 0 && before(candidates[j], candidates[j - 1]); --j)
                std::swap(candidates[j], candidates[j - 1]);
        uint32_t chosenFlags = 0;
        for (const Candidate& c : candidates) {
            const uint32_t flags = c.label->flags();
            // A label that repeats content the beam already has is not linked. Its bars go back to
            // unplaced, since their side was decided by this beam, and a text with both or neither
            // kind is left alone.
            if (flags & chosenFlags) {
                for (const auto& text : c.label->texts) {
                    UniformSetting* n = text->notation.get();
                    if (!n)
                        continue;
                    const bool top = n->flags & UniformSetting::hasTopBars;
                    const bool bottom = n->flags & UniformSetting::hasBottomBars;
                    if (top == bottom)
                        continue;
                    if (bottom) {
                        // Unplaced bars are kept in the top slot, so bottom bars move there and
                        // the bottom slot is emptied.
                        n->top = n->bottom;
                        n->bottom = UniformSetting::BarGroup();
                    }
                    n->flags = (n->flags & ~(UniformSetting::hasTopBars | UniformSetting::hasBottomBars)) |
                               UniformSetting::hasUnplacedBars;
                }
                continue;
            }
            chosenFlags |= flags;
            c.label->beam = beam;
        }
    }
}

// The channel as the beam search runs it, in the literal form.
inline void runBeamChannelLiterally(const std::vector<NotationTextSource>& texts,
                                    const std::vector<std::array<double, 4>>& segments,
                                    const NotationTolerances& tol,
                                    const std::vector<std::shared_ptr<SearchResult>>& beams, NotationChannel& channel)
{
    // The order matters: labels need the split texts, leader groups need the labels' frames,
    // linking to beams decides which leader end is free, and matching leaves out labels that
    // already have a leader. The axis (1, 0) is in the group's frame, so it selects leaders square
    // to the text.
    collectNotationTextsLiterally(texts, segments, tol, channel, NotationScan::literal);
    buildNotationLabelsLiterally(channel, tol, true, {}, {}, NotationScan::literal);
    assignLeadersToGroupsLiterally(channel, {1, 0});
    linkLeadersToResultsLiterally(channel, beams, false);
    linkLeadersToLabelsLiterally(channel, true, NotationScan::literal);
    splitLeaderLabels(channel);
    matchLabelsToBeamsLiterally(channel, beams);
    extendLabelsAlongSpans(channel, beams);
}

}  // namespace zel::notation_reference
