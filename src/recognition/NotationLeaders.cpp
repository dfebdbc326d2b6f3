// Leaders of the notation layers tied to beams, columns and labels, and labels without leader
// matched to the beams they lie beside.
#include "recognition/NotationLabels.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <optional>

#include "geometry/PlaneClassification.h"
#include "recognition/SearchResult.h"
#include "recognition/UniformSetting.h"

namespace zel {

namespace {

// Turns a channel's leaders and labels into ties to beams and columns. The steps build on each
// other through state kept in the channel: leaders get a group and frame points first, then a beam
// or column, then a label. Linking to labels reads the beam tie to decide which leader ends may
// count, so results must be linked before labels. Splitting needs the leader ties, proximity
// matching takes only labels without a leader, and the extension along spans starts from labels
// whose leader reached a beam. Label groups and leader groups correspond by index.
constexpr double kNotationAngle = 0.05234;

// What a label must satisfy to be met by a leader piece: allowed ranges of the gap along and
// across the text, where negative gaps are overlaps, and how far the leader's end may lie from the
// label's side. The line height only scales the tolerance used to choose between two ends.
struct LeaderLimits {
    double alongLow, alongHigh, perpLow, perpHigh, endDistance;
    int endAxis;  // 0 along, 1 perp
    double lineHeight;
};

// A met label: `endFlag` says that the other end than the one offered first points at it, so the
// caller must turn the leader; `alongGap` ranks rival labels by its absolute value.
struct LeaderHit {
    bool endFlag = false;
    double alongGap = 0;
};

// True when the piece is close to perpendicular to `axis`: the cosine between them must stay below
// 0.05234, about 3 degrees off a right angle. With axis (1, 0), a piece from (0, 0) to (0.1, 2)
// gives 0.1 / 2.0025 = 0.0499 and passes, while one to (0.11, 2) gives 0.0549 and fails. The sign
// is dropped, so the order of the points does not matter.
bool leaderRunsAlongAxis(const PlanPoint& a, const PlanPoint& b, const PlanPoint& axis)
{
    const double da = b[0] - a[0], dp = b[1] - a[1];
    const double len = std::hypot(da, dp);
    // Written as a negation so that a length that is not a number is refused together with zero,
    // before the division.
    if (!(len > 0))
        return false;
    return std::fabs((da * axis[0] + dp * axis[1]) / len) < kNotationAngle;
}

// Tests one end piece of a leader, S being the end and T its neighbour, against the label's box in
// the group frame. With `bothEnds`, T may be the pointing end as well, which suits a leader of a
// single piece not yet tied to a beam or column.
std::optional<LeaderHit> segmentMeetsLabel(const PlanPoint& S, const PlanPoint& T, bool bothEnds,
                                           const NotationLabel& label, const LeaderLimits& lim)
{
    const double a0 = label.alongMin(), a1 = label.alongMax(), p0 = label.perpMin(), p1 = label.perpMax();
    // Gap between two ranges: the larger start minus the smaller end. Ranges 0..2 and 3..5 give 3
    // - 2 = 1, and 0..2 and 1..4 give 1 - 2 = -1, an overlap of 1.
    double alongGap = std::max(a0, std::min(S[0], T[0])) - std::min(a1, std::max(S[0], T[0]));
    const double perpGap = std::max(p0, std::min(S[1], T[1])) - std::min(p1, std::max(S[1], T[1]));
    if (!(alongGap >= lim.alongLow && alongGap <= lim.alongHigh && perpGap >= lim.perpLow && perpGap <= lim.perpHigh))
        return std::nullopt;
    const int k = lim.endAxis;
    const double lo = k == 0 ? a0 : p0, hi = k == 0 ? a1 : p1;
    // How far S sticks out past the box side it faces away from T; negative when it stops short of
    // that side. For a box across from 0 to 0.3, S at 0.05 and T at 2, E is 0 - 0.05 = -0.05 and H
    // below is 2 - 0.3 = 1.7, so S is the end at the label.
    const double E = S[k] <= T[k] ? lo - S[k] : S[k] - hi;
    double used = E;
    bool endFlag = false;
    if (bothEnds) {
        const double H = T[k] <= S[k] ? lo - T[k] : T[k] - hi;
        const double tol = 0.4 * lim.lineHeight;
        // Choice of end: if either lies within 0.4 line heights of its side, the nearer one wins.
        // Otherwise, of two ends sticking out the lesser overshoot wins, an end stopping short
        // beats one sticking out, and of two stopping short the one closer to its side wins. Where
        // nothing favours T, S stays chosen.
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
    // The chosen end must be near its side in both directions, so a leader that merely passes
    // through the label with its ends far away is no hit.
    if (!(std::fabs(used) <= lim.endDistance))
        return std::nullopt;
    // Overlapping ranges are ranked by how closely their ends agree instead of by the overlap. A
    // label 0..2 and a leader 1..4 have end differences 2 and 1, so the gap becomes -1 and counts
    // as 1 for the caller.
    if (alongGap <= 0)
        alongGap = -std::min(std::fabs(a1 - std::max(S[0], T[0])), std::fabs(std::min(S[0], T[0]) - a0));
    return LeaderHit{endFlag, alongGap};
}

// Only end pieces can point at a label; the middle pieces of a bent leader are not tested.
std::optional<LeaderHit> leaderMeetsLabel(const NotationLabel& label, const NotationLeader& leader,
                                          const LeaderLimits& lim)
{
    const auto& f = leader.framePoints;
    if (f.size() < 2 || label.texts.empty())
        return std::nullopt;
    // A single piece tied to a live beam has already been turned so that its last point lies in
    // the beam, which leaves only its first point free to point at a label. Without such a tie
    // both ends are open.
    if (f.size() == 2)
        return segmentMeetsLabel(f[0], f[1], leader.beam.expired(), label, lim);
    if (auto hit = segmentMeetsLabel(f[0], f[1], false, label, lim))
        return hit;
    // The last piece is handed over back to front, so that the leader's last point is the end
    // tested. The flag is set by hand because that call looks at one end only.
    if (auto hit = segmentMeetsLabel(f[f.size() - 1], f[f.size() - 2], false, label, lim)) {
        hit->endFlag = true;
        return hit;
    }
    return std::nullopt;
}

bool labelHasNamedText(const NotationLabel& label)
{
    return std::any_of(label.texts.begin(), label.texts.end(), [](const auto& t) {
        return t->notation && (t->notation->flags & UniformSetting::hasName);
    });
}

// Both pointers are raw and own nothing; the channel's lists keep the leader and the label alive.
// The label's side of the tie is what later steps use to skip labels already served.
void tieLeaderToLabel(NotationLeader& leader, NotationLabel& label)
{
    leader.label = &label;
    label.leader = &leader;
}

// The outline a leader end is tested against: column outlines moved inwards by 0.05.
VORN::FastArray<VORN::Vector3> leaderTestOutline(const SearchResult& result, bool columnMode)
{
    if (!columnMode)
        return result.outline();
    // The offset is set on a temporary result carrying copies of both outlines, so the drawing's
    // own result keeps its offset.
    SearchResult probe(nullptr, result.kind);
    probe.recognisedOutline = result.recognisedOutline;
    probe.editedOutline = result.editedOutline;
    probe.setOutlineOffset(-0.05f);
    return probe.outline();
}

// The plan's z goes in as the polygon test's second coordinate. The callers read 1 as inside and
// -1 as outside, with 0 as a weaker answer that counts only when the other end is outside.
int classifyLeaderEnd(const PlanPoint& p, const VORN::FastArray<VORN::Vector3>& outline)
{
    return pointInPolygon2D(VORN::Vector2(float(p[0]), float(p[1])), outline, 1);
}

}  // namespace

// Groups are served in order, and a leader taken by one is closed to the later ones. The `given`
// marks and the leader lists are rebuilt here, so a repeated call starts afresh.
void assignLeadersToGroups(NotationChannel& channel, const PlanPoint& axis)
{
    channel.leaderGroups.clear();
    for (const auto& leader : channel.leaders)
        leader->given = false;
    for (const auto& labels : channel.labelGroups) {
        // The list is added before the group is checked, so a group without usable labels still
        // gets an empty one. Otherwise the indexes of leader groups and label groups would drift
        // apart and linkLeadersToLabels would pair the wrong ones.
        std::vector<NotationLeader*>& list = channel.leaderGroups.emplace_back();
        if (labels.empty() || labels.front()->texts.empty())
            continue;
        const PlanPoint frame = labels.front()->texts.front()->unitDirection;
        const double c = frame[0], s = frame[1];
        // Frame points are renewed only for leaders still free. A taken leader therefore keeps the
        // points in the frame of the group that took it, the frame in which its labels' boxes are
        // measured.
        for (const auto& leader : channel.leaders) {
            if (leader->given)
                continue;
            leader->framePoints.clear();
            leader->framePoints.reserve(leader->points.size());
            // Rotation into the group frame: the dot product with the direction is the along
            // value, the cross product the perp value. For direction (0, 1) the plan point (3, 5)
            // becomes along 5, perp -3.
            for (const PlanPoint& p : leader->points)
                leader->framePoints.push_back({p[0] * c + p[1] * s, p[1] * c - p[0] * s});
        }
        for (const auto& leader : channel.leaders) {
            if (leader->given || leader->framePoints.size() < 2)
                continue;
            const auto& f = leader->framePoints;
            bool passes = leaderRunsAlongAxis(f[0], f[1], axis);
            // A bent leader may start in another direction and only finish in the required one, so
            // its last piece gets a chance too.
            if (!passes && f.size() >= 3)
                passes = leaderRunsAlongAxis(f[f.size() - 2], f[f.size() - 1], axis);
            if (passes) {
                list.push_back(leader.get());
                leader->given = true;
            }
        }
    }
}

// Results are tried in list order and the first match ends the search for that leader, so the
// order of `results` decides between overlapping outlines. A leader without a match keeps its
// present tie, which is why linkLeadersToResults clears the ties beforehand.
void linkLeaderToResult(const std::vector<NotationLeader*>& leaders,
                        const std::vector<std::shared_ptr<SearchResult>>& results, bool columnMode)
{
    // The outlines are fetched once for all leaders. A null or hidden result gets an empty
    // outline, which keeps this list and the boxes at the same indexes as `results`.
    std::vector<VORN::FastArray<VORN::Vector3>> outlines;
    outlines.reserve(results.size());
    for (const auto& r : results)
        outlines.push_back(r && !r->hidden ? leaderTestOutline(*r, columnMode) : VORN::FastArray<VORN::Vector3>());
    // The point test answers "outside" for a point beyond the outline's box grown by its
    // tolerance: the boxes are taken once here, as the test takes them, and an end beyond its
    // box is not tested.
    struct OutlineBox {
        float minX, maxX, minZ, maxZ;
    };
    std::vector<OutlineBox> boxes(outlines.size(), OutlineBox{0, 0, 0, 0});
    for (size_t i = 0; i < outlines.size(); ++i) {
        const auto& o = outlines[i];
        if (o.empty())
            continue;
        OutlineBox& b = boxes[i];
        b = {o[0].x, o[0].x, o[0].z, o[0].z};
        for (size_t k = 1; k < o.size(); ++k) {
            b.minX = std::min(b.minX, o[k].x);
            b.maxX = std::max(b.maxX, o[k].x);
            b.minZ = std::min(b.minZ, o[k].z);
            b.maxZ = std::max(b.maxZ, o[k].z);
        }
    }
    const auto classify = [&](const PlanPoint& p, size_t i) {
        const float x = float(p[0]), z = float(p[1]);
        const OutlineBox& b = boxes[i];
        if (x < b.minX - kPointTolerance || x > b.maxX + kPointTolerance || z < b.minZ - kPointTolerance ||
            z > b.maxZ + kPointTolerance)
            return -1;
        return classifyLeaderEnd(p, outlines[i]);
    };
    for (NotationLeader* leader : leaders) {
        if (!leader || leader->points.size() < 2)
            continue;
        for (size_t i = 0; i < results.size(); ++i) {
            if (!results[i] || results[i]->hidden || outlines[i].size() < 3)
                continue;
            const int e = classify(leader->points.front(), i);
            const int f = classify(leader->points.back(), i);
            // The front end is the one in the result when it is inside, or undecided with the back
            // end outside; the leader is then turned. Front 1 and back -1 turns it, front -1 and
            // back 1 ties it as it lies, while 0 and 0 or -1 and -1 move on to the next result.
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

// Only leaders that a group has taken are touched. Those left over keep their state and are looked
// after by linkFreeLeadersToColumnLabels.
void linkLeadersToResults(NotationChannel& channel, const std::vector<std::shared_ptr<SearchResult>>& results,
                          bool columnMode)
{
    for (const auto& group : channel.leaderGroups)
        for (NotationLeader* leader : group)
            leader->beam.reset();
    for (const auto& group : channel.leaderGroups)
        linkLeaderToResult(group, results, columnMode);
}

namespace {

// The labels of one group ordered by the start of their along range, for the leaders that look
// for a label: a leader's tested points reach a label only when its along range comes within
// two line heights of theirs (in both modes the along gap of a hit is at most 2 * line height),
// so only the labels starting from (lowest point - 2 * line height - widest label) to
// (highest point + 2 * line height) are tried, in their group order. Labels whose box or line
// height is not finite are always tried.
class LeaderLabelIndex {
public:
    // The entries refer to labels by position, so the group must neither be reordered nor lose
    // labels while the index is used. Labels tied in the meantime stay in it, and the caller skips
    // them.
    explicit LeaderLabelIndex(const std::vector<std::shared_ptr<NotationLabel>>& labels)
    {
        for (size_t i = 0; i < labels.size(); ++i) {
            const NotationLabel& l = *labels[i];
            const double lh = l.texts.empty() ? 0.0 : l.texts.front()->lineHeight;
            const double a0 = l.alongMin(), a1 = l.alongMax();
            if (!std::isfinite(a0) || !std::isfinite(a1) || !std::isfinite(lh) || !std::isfinite(double(l.perpMin())) ||
                !std::isfinite(double(l.perpMax()))) {
                // A start that is not a number would break the ordering that the sort and the
                // binary search depend on, so such labels are kept out of the sorted list.
                alwaysTried.push_back(i);
                continue;
            }
            byStart.push_back({a0, i, l.perpMin(), l.perpMax()});
            // The search is by start only. The greatest width tells how far before a leader a
            // label may start and still come near it.
            widest = std::max(widest, a1 - a0);
            reach = std::max(reach, 2 * std::fabs(lh));
        }
        std::sort(byStart.begin(), byStart.end());
    }

    // Positions (in group order) of the labels the leader's points may reach; all labels when
    // the points are not finite. With `across` (beam notation, where a tested piece of the
    // leader meets a label only where their perp ranges overlap) a label of an ordered perp
    // range wholly beside the range of the tested points is passed over.
    void candidates(const NotationLeader& leader, size_t labelCount, bool across, std::vector<size_t>& out) const
    {
        out.clear();
        // Inverted limits, so that the first point taken sets both ends of each range.
        double lo = DBL_MAX, hi = -DBL_MAX, perpLo = DBL_MAX, perpHi = -DBL_MAX;
        const auto& f = leader.framePoints;
        const auto take = [&](const PlanPoint& p) {
            lo = std::min(lo, p[0]);
            hi = std::max(hi, p[0]);
            perpLo = std::min(perpLo, p[1]);
            perpHi = std::max(perpHi, p[1]);
            across = across && !std::isnan(p[1]);  // a point not a number: no perp range
        };
        // The same four places that leaderMeetsLabel tests; with two or three points some are
        // taken twice, which changes nothing. Bends further inside a leader cannot widen the
        // search.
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
        // The small relative addition keeps rounding from cutting off a label exactly at the
        // limit; the full test decides about the extra ones.
        const double margin = reach + 1e-6 * (std::fabs(lo) + std::fabs(hi) + 1);
        // With points from 10 to 12 along, a widest label of 3 and a line height of 0.3 (reach
        // 0.6), labels starting from about 6.4 to 12.6 are tried. One starting at 6.4 with width 3
        // ends at 9.4, just 0.6 short of the leader.
        const double from = lo - margin - widest, to = hi + margin;
        // Place 0 sorts before any other place at the same start, so no entry starting exactly at
        // `from` is lost.
        auto it = std::lower_bound(byStart.begin(), byStart.end(), Entry{from, 0, 0, 0});
        // The across check trusts only ordered boxes: a box whose perp maximum lies below its
        // minimum has a negative height, which turns the required overlap into an allowed gap, so
        // it must stay in.
        for (; it != byStart.end() && it->alongMin <= to; ++it)
            if (!across || !(it->perpMax >= it->perpMin) || !(it->perpMin > perpHi || it->perpMax < perpLo))
                out.push_back(it->place);
        out.insert(out.end(), alwaysTried.begin(), alwaysTried.end());
        // Back to group order, because equally good labels are decided by which comes first.
        // Without it the sweep could choose another label than the literal scan.
        std::sort(out.begin(), out.end());
    }

private:
    struct Entry {
        double alongMin;
        size_t place;  // in the group
        double perpMin, perpMax;
        // The place settles equal starts, so the order of the entries is fully determined.
        bool operator<(const Entry& o) const
        {
            return alongMin < o.alongMin || (alongMin == o.alongMin && place < o.place);
        }
    };
    std::vector<Entry> byStart;
    std::vector<size_t> alwaysTried;
    double widest = 0, reach = 0;
};

}  // namespace

// A leader takes at most one label here and a label already holding a leader is passed over, so
// earlier leaders in a group choose first. Leaders that have a label from before are left alone.
void linkLeadersToLabels(NotationChannel& channel, bool beamMode, NotationScan scan)
{
    struct Candidate {
        bool endFlag;
        NotationLabel* label;
        double gap;
        bool named;
    };
    std::vector<size_t> tried;
    std::vector<Candidate> candidates;  // one buffer for every leader
    for (size_t g = 0; g < channel.leaderGroups.size() && g < channel.labelGroups.size(); ++g) {
        const auto& labels = channel.labelGroups[g];
        std::optional<LeaderLabelIndex> index;
        // The index only narrows the labels to try; each of them still goes through the same full
        // test as in the literal scan.
        if (scan == NotationScan::sweep)
            index.emplace(labels);
        for (NotationLeader* leader : channel.leaderGroups[g]) {
            if (leader->label)
                continue;
            if (index) {
                index->candidates(*leader, labels.size(), beamMode, tried);
            } else {
                tried.resize(labels.size());
                for (size_t i = 0; i < labels.size(); ++i)
                    tried[i] = i;
            }
            candidates.clear();
            for (const size_t i : tried) {
                const auto& label = labels[i];
                if (label->leader || label->texts.empty())
                    continue;
                const double lh = label->texts.front()->lineHeight;
                const double hp = double(label->perpMax()) - double(label->perpMin());
                // In beam mode the leader stands beside the text: a gap along of 0 to 2 line
                // heights, an overlap across of at least 0.6 of the box height, its end measured
                // across. For line height and box height 0.3 that means a gap up to 0.6 and an
                // overlap from 0.18. Otherwise it runs above or below the text: an overlap along
                // of at least 0.6 line heights, a gap across up to 2 box heights, its end measured
                // along.
                const LeaderLimits lim = beamMode ? LeaderLimits{0, 2 * lh, -DBL_MAX, -0.6 * hp, 0.8, 1, lh}
                                                  : LeaderLimits{-DBL_MAX, -0.6 * lh, 0, 2 * hp, 0.8, 0, lh};
                if (auto hit = leaderMeetsLabel(*label, *leader, lim))
                    candidates.push_back({hit->endFlag, label.get(), std::fabs(hit->alongGap), labelHasNamedText(*label)});
            }
            if (candidates.empty())
                continue;
            // A label with a name beats one without at whatever distance: named at gap 0.5 wins
            // over unnamed at 0.1. Gaps decide only within the same kind, and the first of equal
            // labels stays.
            const auto best = std::min_element(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
                if (a.named != b.named)
                    return a.named;
                return a.gap < b.gap;
            });
            tieLeaderToLabel(*leader, *best->label);
            // Turned so that the first point is the one at the label.
            if (best->endFlag)
                leader->reverse();
        }
    }
}

// Works on the leaders assignLeadersToGroups left free, using the frame points it stored in them.
// No direction is required here, only an end in or near the label's box.
void linkFreeLeadersToColumnLabels(NotationChannel& channel)
{
    for (const auto& leader : channel.leaders) {
        if (leader->given || leader->framePoints.size() < 2)
            continue;
        for (const auto& labels : channel.labelGroups)
            for (const auto& label : labels) {
                if (label->texts.empty())
                    continue;
                // The box grows by 0.8 line heights on each side. With a line height of 0.5, a box
                // from 2 to 4 along accepts ends from 1.6 to 4.4.
                const double m = 0.8 * label->texts.front()->lineHeight;
                const auto inside = [&](const PlanPoint& p) {
                    return p[0] >= label->alongMin() - m && p[0] <= label->alongMax() + m &&
                           p[1] >= label->perpMin() - m && p[1] <= label->perpMax() + m;
                };
                if (inside(leader->framePoints.front())) {
                    tieLeaderToLabel(*leader, *label);
                } else if (inside(leader->framePoints.back())) {
                    leader->reverse();
                    tieLeaderToLabel(*leader, *label);
                }
            }
    }
}

// The split-off label has no leader, which opens it to matchLabelsToBeams; that step must
// therefore come after this one.
void splitLeaderLabels(NotationChannel& channel)
{
    for (auto& labels : channel.labelGroups) {
        // Taken before the loop because new labels are appended to the same list and need no
        // visit. The append may move the list's pointers but not the labels they point to, so the
        // reference `label` stays valid.
        const size_t count = labels.size();
        for (size_t i = 0; i < count; ++i) {
            NotationLabel& label = *labels[i];
            if (!label.leader || label.texts.empty())
                continue;
            // Name and stirrups together make a complete block, even when they stand in different
            // texts, and such a block is left whole.
            const uint32_t flags = label.flags();
            if ((flags & UniformSetting::hasName) && (flags & UniformSetting::hasStirrups))
                continue;
            auto rest = std::make_shared<NotationLabel>();
            std::vector<std::shared_ptr<NotationText>> kept;
            for (const auto& t : label.texts)
                (t->notation && (t->notation->flags & UniformSetting::hasName) ? kept : rest->texts).push_back(t);
            if (rest->texts.empty())
                continue;
            // Both lists keep the order of the texts. The boxes must be renewed on both sides,
            // since the later steps place labels by their box alone.
            label.texts = std::move(kept);
            label.updateBox();
            rest->updateBox();
            labels.push_back(rest);
        }
    }
}

namespace {

// The labels of one group a beam may take (no leader, texts), by the frame of their first text
// and, within one frame, ordered by the low end of their perp range: a label lies beside a beam
// only within (2 line heights + half the beam's width) across, so only the labels whose perp
// range comes that near the beam's line are tried, in their group order. Labels whose box or
// line height is not finite are always tried.
class BeamLabelIndex {
public:
    struct Entry {
        double perpMin;
        size_t place;  // in the group
        double alongMin, alongMax;
        bool operator<(const Entry& o) const
        {
            return perpMin < o.perpMin || (perpMin == o.perpMin && place < o.place);
        }
    };
    // Labels sharing one direction, with the extents that bound how far from a beam's line the
    // search must look.
    struct Frame {
        double c, s;
        std::vector<Entry> byLow;  // by perp min, then place
        std::vector<size_t> alwaysTried;
        double tallest = 0, reach = 0;  // largest perp range and 2 * line height
    };

    // Labels with a leader or without texts are left out. The leader ties must thus be final
    // before the index is built.
    explicit BeamLabelIndex(const std::vector<std::shared_ptr<NotationLabel>>& labels)
    {
        for (size_t i = 0; i < labels.size(); ++i) {
            const NotationLabel& l = *labels[i];
            if (l.leader || l.texts.empty())
                continue;
            const PlanPoint u = l.texts.front()->unitDirection;
            auto frame = std::find_if(frames.begin(), frames.end(), [&](const Frame& f) {
                // Directions are compared bit for bit, not within a tolerance: labels of one frame
                // then share exactly the same projected beam values, and grouping them cannot
                // shift a result.
                return std::memcmp(&f.c, &u[0], sizeof(double)) == 0 && std::memcmp(&f.s, &u[1], sizeof(double)) == 0;
            });
            if (frame == frames.end()) {
                frames.push_back(Frame{u[0], u[1], {}, {}, 0, 0});
                frame = frames.end() - 1;
            }
            const double lh = l.texts.front()->lineHeight, p0 = l.perpMin(), p1 = l.perpMax();
            // Only the values used for ordering and reach are checked here. An along range that is
            // not a number is harmless, as the comparisons in `apart` are then false and the label
            // stays a candidate.
            if (!std::isfinite(lh) || !std::isfinite(p0) || !std::isfinite(p1)) {
                frame->alwaysTried.push_back(i);
                continue;
            }
            frame->byLow.push_back({p0, i, l.alongMin(), l.alongMax()});
            frame->tallest = std::max(frame->tallest, p1 - p0);
            frame->reach = std::max(frame->reach, 2 * std::fabs(lh));
        }
        for (Frame& f : frames)
            std::sort(f.byLow.begin(), f.byLow.end());
    }

    // Places (in group order) of the labels of the frame that may lie beside a beam whose line
    // is at `line` across, of the given width, and runs from `lo` to `hi` along; all of the
    // frame's labels when not finite. A label needs to overlap the beam along (a box of a width
    // of zero or more is passed over when it lies wholly before lo or after hi).
    void candidates(const Frame& f, double line, double width, double lo, double hi, std::vector<size_t>& out) const
    {
        // The greatest distance the final test in matchLabelsToBeams can accept, taken with the
        // largest line height of the frame.
        const double reach = f.reach + 0.5 * std::fabs(width);
        const auto apart = [&](const Entry& e) {
            return e.alongMax >= e.alongMin && (e.alongMin > hi || e.alongMax < lo);
        };
        if (!std::isfinite(line) || !std::isfinite(reach)) {
            for (const auto& entry : f.byLow)
                if (!apart(entry))
                    out.push_back(entry.place);
        } else {
            const double slack = 1e-6 * (std::fabs(line) + reach + f.tallest + 1);
            // The list is ordered by the low side, so the lower limit also goes back by the
            // tallest label. For a line at 10, width 0.4, line height 0.3 and tallest label 0.5,
            // the reach is 0.8 and low sides from about 8.7 to 10.8 are tried; a label from 8.7 to
            // 9.2 is just 0.8 away.
            const double from = line - reach - f.tallest - slack, to = line + reach + slack;
            auto it = std::lower_bound(f.byLow.begin(), f.byLow.end(), Entry{from, 0, 0, 0});
            for (; it != f.byLow.end() && it->perpMin <= to; ++it)
                if (!apart(*it))
                    out.push_back(it->place);
        }
        // Left unsorted on purpose, since the caller gathers several frames into one list and
        // sorts that.
        out.insert(out.end(), f.alwaysTried.begin(), f.alwaysTried.end());
    }

    std::vector<Frame> frames;
};

}  // namespace

// Earlier proximity ties are dropped first. Each beam then picks the first label group nearly
// parallel to it, gathers the labels lying beside it, places their bars according to the side they
// lie on, and takes those whose flags do not clash with labels it already has.
void matchLabelsToBeams(NotationChannel& channel, const std::vector<std::shared_ptr<SearchResult>>& beams)
{
    for (auto& labels : channel.labelGroups)
        for (const auto& label : labels)
            label->beam.reset();
    // Filled when the first beam needs a group, so groups without a matching beam cost nothing.
    std::vector<std::optional<BeamLabelIndex>> indexes(channel.labelGroups.size());
    // What the test of a label beside a beam reads of it, taken once per group: nothing of it
    // changes while the beams take their labels.
    struct LabelView {
        bool skipped;  // with a leader, or without texts
        size_t frame;  // of the index: the frame of the label's first text
        double lineHeight;
        float alongMin, alongMax, perpMin, perpMax;
    };
    // A beam's line in the frames of a group: the labels of one frame share its direction bit for
    // bit, so their tests take these once per beam and frame.
    struct FrameLine {
        double G, Ge, lo, hi;
    };
    std::vector<FrameLine> frameLines;
    std::vector<std::vector<LabelView>> views(channel.labelGroups.size());
    std::vector<size_t> tried;
    struct Candidate {
        NotationLabel* label;
        double I, H;
        bool side;
    };
    std::vector<Candidate> candidates;  // one buffer for every beam
    for (const auto& beam : beams) {
        if (!beam || beam->hidden)
            continue;
        const SearchResult::outlineAxisResult axis = beam->outlineAxis();
        const double Sx = axis.start.x, Sz = axis.start.z, Ex = axis.end.x, Ez = axis.end.z;
        const double v = std::hypot(Sx - Ex, Sz - Ez);
        // A beam whose axis has no length has no direction to compare and would divide by zero
        // below.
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
            // The cross product of the two directions, in effect the sine of the angle between
            // them. Its sign is dropped, so a beam drawn from right to left matches the same
            // group.
            if (std::fabs(m * d[0] - t * d[1]) <= kNotationAngle) {
                group = &labels;
                break;
            }
        }
        if (!group)
            continue;
        candidates.clear();
        const size_t groupIndex = size_t(group - channel.labelGroups.data());
        std::optional<BeamLabelIndex>& index = indexes[groupIndex];
        std::vector<LabelView>& view = views[groupIndex];
        if (!index) {
            index.emplace(*group);
            view.reserve(group->size());
            for (const auto& label : *group) {
                // An entry is added even for a label that is passed over, so that positions in the
                // group can be used directly in this list.
                LabelView& w = view.emplace_back(LabelView{true, 0, 0, 0, 0, 0, 0});
                if (label->leader || label->texts.empty())
                    continue;
                const NotationText& first = *label->texts.front();
                const PlanPoint& u = first.unitDirection;
                const auto& frames = index->frames;
                const auto frame = std::find_if(frames.begin(), frames.end(), [&](const BeamLabelIndex::Frame& f) {
                    return std::memcmp(&f.c, &u[0], sizeof(double)) == 0 && std::memcmp(&f.s, &u[1], sizeof(double)) == 0;
                });
                // The search always finds a frame, because the index made one for each label that
                // passes the same two conditions.
                w = {false, size_t(frame - frames.begin()), first.lineHeight, label->alongMin(), label->alongMax(),
                     label->perpMin(), label->perpMax()};
            }
        }
        tried.clear();
        frameLines.clear();
        for (const BeamLabelIndex::Frame& f : index->frames) {
            // The perp values of the beam's start and end in this frame, and below them the along
            // values. An axis running exactly with the text has G equal to Ge.
            const double G = Sz * f.c - Sx * f.s, Ge = Ez * f.c - Ex * f.s;
            const double sa = Sx * f.c + Sz * f.s, ea = Ex * f.c + Ez * f.s;
            // Added for every frame, including those the beam is not level in, because the labels
            // refer to their frame by index.
            frameLines.push_back({G, Ge, std::min(sa, ea), std::max(sa, ea)});
            // The beam may drift across by less than 0.03 over its whole length. A beam 6 long
            // turned by 0.3 degrees drifts 6 * 0.00524 = 0.031 and finds no labels in this frame.
            if (std::fabs(G - Ge) < 0.03)
                index->candidates(f, G, axis.width, std::min(sa, ea), std::max(sa, ea), tried);
        }
        // Merges the places of several frames into group order, which decides between candidates
        // that compare equal later.
        std::sort(tried.begin(), tried.end());
        for (const size_t i : tried) {
            const LabelView& w = view[i];
            if (w.skipped)
                continue;
            const double lh = w.lineHeight;
            const FrameLine& line = frameLines[w.frame];
            const double G = line.G, Ge = line.Ge;
            if (!(std::fabs(G - Ge) < 0.03))
                continue;
            const double lo = line.lo, hi = line.hi;
            const double I = std::max(double(w.alongMin), lo) - std::min(double(w.alongMax), hi);
            // Distance across from the beam's axis to the box; negative when the axis runs through
            // it.
            const double H = std::max(G - w.perpMax, w.perpMin - G);
            const double labelWidth = double(w.alongMax) - double(w.alongMin);
            // The overlap must reach 30 % of the shorter of beam and label: beside a beam 6 long,
            // a label 2 wide needs 0.6. Across, half the beam's width is allowed on top of 2 line
            // heights because the distance is measured from its axis. `side` is true when the axis
            // has a greater perp value than the middle of the box.
            if (I <= -0.3 * std::min(v, labelWidth) && H <= 2 * lh + 0.5 * axis.width)
                candidates.push_back({(*group)[i].get(), I, H, G > (double(w.perpMin) + w.perpMax) / 2});
        }
        constexpr uint32_t kBars =
            UniformSetting::hasTopBars | UniformSetting::hasBottomBars | UniformSetting::hasUnplacedBars;
        // Runs for every candidate, also those refused below, and before the flags are collected:
        // the clash test has to see the bars on the side where they were placed.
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
            // Overlaps of 2.00 and 1.95 count as equal and the nearer label goes first; 2.00
            // against 1.80 is decided by the overlap.
            if (std::fabs(a.I - b.I) <= 0.08)
                return a.H < b.H;
            return a.I < b.I;
        };
        // A standard sort may not be given such a comparison. This loop stays within the list
        // whatever the comparison answers.
        for (size_t i = 1; i < candidates.size(); ++i)
            for (size_t j = i; j > 0 && before(candidates[j], candidates[j - 1]); --j)
                std::swap(candidates[j], candidates[j - 1]);
        uint32_t chosenFlags = 0;
        for (const Candidate& c : candidates) {
            const uint32_t flags = c.label->flags();
            // A shared flag means that a better candidate has already supplied that part. The
            // label is then not tied to this beam, and bars it holds for just one side lose their
            // side.
            if (flags & chosenFlags) {
                for (const auto& text : c.label->texts) {
                    UniformSetting* n = text->notation.get();
                    if (!n)
                        continue;
                    const bool top = n->flags & UniformSetting::hasTopBars;
                    const bool bottom = n->flags & UniformSetting::hasBottomBars;
                    // With bars on both sides, or on neither, there is no single group to release.
                    if (top == bottom)
                        continue;
                    if (bottom) {
                        // Unplaced bars are held in `top`, so bottom bars move there before their
                        // own place is emptied.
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

// Looks at most two links away and compares only positions along the direction; the distance
// across does not count. `direction` and `alongMid` must use the same scale, which the caller
// ensures by passing a unit vector.
bool supportBeyond(const PlanPoint& direction, const SearchResult& beam, double alongMid)
{
    const auto isSupport = [](const SearchResult& r) {
        return !r.hidden && (r.kind == kResultColumn || r.kind == kResultWall || r.kind == kResultPrecastWall);
    };
    const auto beyond = [&](const SearchResult& r) {
        const auto& o = r.outline();
        if (o.empty())
            return false;
        float x0 = o[0].x, x1 = o[0].x, z0 = o[0].z, z1 = o[0].z;
        for (const auto& p : o) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            z0 = std::min(z0, p.z);
            z1 = std::max(z1, p.z);
        }
        // For a box from 4 to 6 in x and direction (1, 0) the centre projects to 5: beyond a
        // middle at 3, but not beyond one at 5, as the comparison is strict.
        const double cx = (double(x0) + x1) / 2, cz = (double(z0) + z1) / 2;
        return cx * direction[0] + cz * direction[1] > alongMid;
    };
    for (const auto& linked : beam.linkedResults()) {
        if (!linked)
            continue;
        if (isSupport(*linked) && beyond(*linked))
            return true;
        // Only beams are followed further, so a support that hangs on another support is not
        // found.
        if (linked->kind == kResultBeam)
            for (const auto& further : linked->linkedResults())
                if (further && isSupport(*further) && beyond(*further))
                    return true;
    }
    return false;
}

namespace {

// A beam with its place in the group frame. `along` and `perp` are those of the middle of its
// axis, and the labels are borrowed from the channel.
struct Span {
    std::shared_ptr<SearchResult> beam;
    std::vector<NotationLabel*> labels;
    double width = 0, length = 0, along = 0, perp = 0;
};

// By perp; spans within 1.6 widths (of the one placed) across by along. No strict weak
// ordering: an insertion sort places each span.
void sortSpans(std::vector<Span>& spans)
{
    const auto before = [](const Span& a, const Span& b) {
        // Spans of one line may differ slightly across, so near ones are ordered by their place
        // along it: at a width of 0.3, a difference of up to 0.48 counts as the same line.
        if (std::fabs(a.perp - b.perp) <= 1.6 * a.width)
            return a.along < b.along;
        return a.perp < b.perp;
    };
    for (size_t i = 1; i < spans.size(); ++i)
        for (size_t j = i; j > 0 && before(spans[j], spans[j - 1]); --j)
            std::swap(spans[j], spans[j - 1]);
}

// Only the first text is looked at; a name further down in the label does not count here.
NotationText* namedFirstText(const NotationLabel& label)
{
    if (label.texts.empty() || !label.texts.front()->notation)
        return nullptr;
    NotationText* t = label.texts.front().get();
    return (t->notation->flags & UniformSetting::hasName) ? t : nullptr;
}

// The named first text with the largest span count among the span's labels, or null when no
// label's first text is named with a count of at least `minimum`.
NotationText* namedWithSpans(const Span& span, int32_t minimum)
{
    // Labels are tried in the order they joined the span, and the first whose count reaches
    // `minimum` is returned.
    for (NotationLabel* label : span.labels)
        if (NotationText* t = namedFirstText(*label); t && t->notation->spanCount >= minimum)
            return t;
    return nullptr;
}

}  // namespace

// For each group, spans that have labels through leaders are separated from parallel beams without
// any. Both are sorted into lines, and along each line the unlabelled spans look for a labelled
// one to take from. Span counts in the shared notation are lowered on the way, so a repeated call
// would start from the lowered values.
void extendLabelsAlongSpans(NotationChannel& channel, const std::vector<std::shared_ptr<SearchResult>>& beams)
{
    for (const auto& group : channel.labelGroups) {
        if (group.empty() || group.front()->texts.empty())
            continue;
        PlanPoint d = group.front()->texts.front()->direction;
        const double dl = std::hypot(d[0], d[1]);
        if (!(dl > 0))
            continue;
        d = {d[0] / dl, d[1] / dl};
        const double c = d[0], s = d[1];

        std::vector<Span> labelled, unlabelled;
        for (const auto& label : group) {
            // Labels tied to a beam by proximity alone have no leader and do not start an
            // extension.
            if (!label->leader)
                continue;
            // The tie is weak: the beam may be gone, or hidden since it was linked.
            const std::shared_ptr<SearchResult> beam = label->leader->beam.lock();
            if (!beam || beam->hidden)
                continue;
            // Several labels can lead to one beam; they are collected in one span so that the beam
            // counts once in the line.
            auto it = std::find_if(labelled.begin(), labelled.end(), [&](const Span& sp) { return sp.beam == beam; });
            if (it == labelled.end()) {
                labelled.push_back(Span{beam, {}, 0, 0, 0, 0});
                it = labelled.end() - 1;
            }
            it->labels.push_back(label.get());
        }
        const auto measure = [&](Span& sp) {
            const SearchResult::outlineAxisResult axis = sp.beam->outlineAxis();
            sp.width = axis.width;
            sp.length = std::hypot(double(axis.start.x) - axis.end.x, double(axis.start.z) - axis.end.z);
            const double mx = (double(axis.start.x) + axis.end.x) / 2, mz = (double(axis.start.z) + axis.end.z) / 2;
            sp.along = mx * c + mz * s;
            sp.perp = mz * c - mx * s;
        };
        for (Span& sp : labelled)
            measure(sp);
        for (const auto& beam : beams) {
            if (!beam || beam->hidden)
                continue;
            if (std::any_of(labelled.begin(), labelled.end(), [&](const Span& sp) { return sp.beam == beam; }))
                continue;
            const SearchResult::outlineAxisResult axis = beam->outlineAxis();
            const double ax = double(axis.start.x) - axis.end.x, az = double(axis.start.z) - axis.end.z;
            const double al = std::hypot(ax, az);
            // Accepts beams within about 3 degrees of the text direction, pointing either way, and
            // drops those whose axis has no length.
            if (!(al > 0) || std::fabs(c * az / al - s * ax / al) > 0.05234)
                continue;
            Span sp{beam, {}, 0, 0, 0, 0};
            measure(sp);
            unlabelled.push_back(std::move(sp));
        }
        // The loop below relies on this order: spans of one line must stand side by side, and the
        // next entry must be the next span along.
        sortSpans(labelled);
        sortSpans(unlabelled);

        // Points into `unlabelled`, which is no longer changed after sorting, so the pointers hold
        // until the ties are written at the end.
        struct Taken {
            Span* span;
            std::vector<NotationLabel*> labels;
        };
        std::vector<Taken> takenSpans;
        size_t next = 0;
        while (next < unlabelled.size()) {
            const Span& r = unlabelled[next];
            size_t end = next;
            // Extends the line while a span's perp value, less 1.6 of its widths, does not pass
            // that of the first span. With the first at 5.0 and widths of 0.3, spans up to 5.48
            // belong to the line.
            while (end < unlabelled.size() && !(unlabelled[end].perp - 1.6 * unlabelled[end].width > r.perp))
                ++end;
            std::vector<Span*> lineLabelled;
            for (Span& h : labelled)
                if (h.perp + 1.6 * h.width > r.perp && !(h.perp - 1.6 * h.width > r.perp))
                    lineLabelled.push_back(&h);
            const size_t first = next;
            // Moves on by at least one span, so the loop ends even if the first span failed its
            // own test.
            next = std::max(end, next + 1);
            if (lineLabelled.empty())
                continue;
            // Sorting by line may have left these ordered by small differences across; the
            // neighbour search below needs them purely by along.
            std::stable_sort(lineLabelled.begin(), lineLabelled.end(),
                             [](const Span* a, const Span* b) { return a->along < b->along; });
            // Summed before the loop lowers any count of this line, as the final check compares it
            // with the number of decrements.
            int total = 0;
            for (const Span* h : lineLabelled)
                for (NotationLabel* label : h->labels)
                    if (const NotationText* t = namedFirstText(*label))
                        total += t->notation->spanCount;
            int decrements = 0, taken = 0, mismatches = 0;
            const size_t lineEnd = next;
            for (size_t k = first; k < lineEnd; ++k) {
                Span& R = unlabelled[k];
                // The nearest labelled span clearly before R, or the first one if none is. With
                // labelled spans at 2, 10 and 20, width 0.3, and R at 14, `lo` is the one at 10
                // (10.48 <= 14) and `hi` below the one at 20 (19.52 > 14).
                size_t lo = 0;
                for (size_t i = 0; i < lineLabelled.size(); ++i)
                    if (lineLabelled[i]->along + 1.6 * lineLabelled[i]->width <= R.along)
                        lo = i;
                size_t hi = lineLabelled.size() - 1;
                for (size_t i = 0; i < lineLabelled.size(); ++i)
                    if (lineLabelled[i]->along - 1.6 * lineLabelled[i]->width > R.along) {
                        hi = i;
                        break;
                    }
                if (hi < lo)
                    std::swap(lo, hi);
                // A beam of clearly different width is not a continuation of the block. It is
                // counted so that the consistency check does not expect it to take labels.
                if (std::fabs(lineLabelled[lo]->width - R.width) > 0.11) {
                    ++mismatches;
                    continue;
                }
                for (size_t i = lo; i <= hi; ++i) {
                    Span& H = *lineLabelled[i];
                    // The distance between the middles when the two spans just touch. Lengths 4
                    // and 6 give 5, so middles more than 4.9 and less than 5.9 apart are
                    // neighbours: a small overlap or a gap as wide as a support is allowed.
                    const double half = (R.length + H.length) / 2;
                    const auto inRange = [&](double v) { return v > half - 0.1 && v < half + 0.9; };
                    bool takes = false;
                    // R directly before H, or in the next branch directly after it, with no
                    // support found beyond the earlier one: both belong to one span, so the label
                    // is shared without lowering its count.
                    if (inRange(H.along - R.along) && !supportBeyond(d, *R.beam, R.along) && namedWithSpans(H, 1)) {
                        takes = true;
                    } else if (inRange(R.along - H.along) && !supportBeyond(d, *H.beam, H.along) &&
                               namedWithSpans(H, 1)) {
                        takes = true;
                    } else if (NotationText* named = namedWithSpans(H, 2)) {
                        bool continues = false;
                        // Checks whether R runs on without support into the next unlabelled span.
                        // Then both are pieces of one span, and the lowering is left to the later
                        // piece so that the span is not counted twice.
                        if (!supportBeyond(d, *R.beam, R.along) && k + 1 < lineEnd) {
                            const Span& after = unlabelled[k + 1];
                            const double halfNext = (R.length + after.length) / 2;
                            const double gap = after.along - R.along;
                            continues = gap > halfNext - 0.1 && gap < halfNext + 0.9;
                        }
                        if (!continues) {
                            // The change is seen by the spans that follow. A count of 3 serves two
                            // further spans, falling to 2 and then 1, after which this branch no
                            // longer applies.
                            --named->notation->spanCount;
                            ++decrements;
                        }
                        takes = true;
                    }
                    if (takes) {
                        ++taken;
                        // The first labelled span that fits ends the search, so a span takes
                        // labels from one neighbour only.
                        takenSpans.push_back({&R, H.labels});
                        break;
                    }
                }
            }
            const int unlabelledCount = int(lineEnd - first);
            // Each labelled span accounts for one count and each decrement for another, and every
            // span of fitting width must have taken a label. One labelled beam with count 3 and
            // two spans that each lowered it gives 3 = 1 + 2 and 2 = 2 - 0. A line where nothing
            // was taken passes as consistent.
            const bool consistent =
                taken == 0 || (total == int(lineLabelled.size()) + decrements && taken == unlabelledCount - mismatches);
            for (size_t k = first; k < lineEnd; ++k)
                unlabelled[k].beam->notationConsistent = consistent;
            for (Span* h : lineLabelled)
                h->beam->notationConsistent = consistent;
        }
        // The spans are recorded on the leader, beside the beam it points at, so one label can
        // serve several beams without being copied.
        for (const Taken& t : takenSpans)
            for (NotationLabel* label : t.labels)
                if (label->leader)
                    label->leader->beams.push_back(t.span->beam);
    }
}

}  // namespace zel
