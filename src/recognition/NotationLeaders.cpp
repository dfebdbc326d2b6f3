// Leaders of the notation layers tied to beams, columns and labels, and labels without leader
// matched to the beams they lie beside.
#include "recognition/NotationLabels.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>

#include "geometry/PlaneClassification.h"
#include "recognition/SearchResult.h"
#include "recognition/UniformSetting.h"

namespace zel {

namespace {

constexpr double kNotationAngle = 0.05234;

struct LeaderLimits {
    double alongLow, alongHigh, perpLow, perpHigh, endDistance;
    int endAxis;  // 0 along, 1 perp
    double lineHeight;
};

struct LeaderHit {
    bool endFlag = false;
    double alongGap = 0;
};

bool leaderRunsAlongAxis(const PlanPoint& a, const PlanPoint& b, const PlanPoint& axis)
{
    const double da = b[0] - a[0], dp = b[1] - a[1];
    const double len = std::hypot(da, dp);
    if (!(len > 0))
        return false;
    return std::fabs((da * axis[0] + dp * axis[1]) / len) < kNotationAngle;
}

std::optional<LeaderHit> segmentMeetsLabel(const PlanPoint& S, const PlanPoint& T, bool bothEnds,
                                           const NotationLabel& label, const LeaderLimits& lim)
{
    const double a0 = label.alongMin(), a1 = label.alongMax(), p0 = label.perpMin(), p1 = label.perpMax();
    double alongGap = std::max(a0, std::min(S[0], T[0])) - std::min(a1, std::max(S[0], T[0]));
    const double perpGap = std::max(p0, std::min(S[1], T[1])) - std::min(p1, std::max(S[1], T[1]));
    if (!(alongGap >= lim.alongLow && alongGap <= lim.alongHigh && perpGap >= lim.perpLow && perpGap <= lim.perpHigh))
        return std::nullopt;
    const int k = lim.endAxis;
    const double lo = k == 0 ? a0 : p0, hi = k == 0 ? a1 : p1;
    const double E = S[k] <= T[k] ? lo - S[k] : S[k] - hi;
    double used = E;
    bool endFlag = false;
    if (bothEnds) {
        const double H = T[k] <= S[k] ? lo - T[k] : T[k] - hi;
        const double tol = 0.4 * lim.lineHeight;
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
    if (alongGap <= 0)
        alongGap = -std::min(std::fabs(a1 - std::max(S[0], T[0])), std::fabs(std::min(S[0], T[0]) - a0));
    return LeaderHit{endFlag, alongGap};
}

std::optional<LeaderHit> leaderMeetsLabel(const NotationLabel& label, const NotationLeader& leader,
                                          const LeaderLimits& lim)
{
    const auto& f = leader.framePoints;
    if (f.size() < 2 || label.texts.empty())
        return std::nullopt;
    if (f.size() == 2)
        return segmentMeetsLabel(f[0], f[1], leader.beam.expired(), label, lim);
    if (auto hit = segmentMeetsLabel(f[0], f[1], false, label, lim))
        return hit;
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
    SearchResult probe(nullptr, result.kind);
    probe.recognisedOutline = result.recognisedOutline;
    probe.editedOutline = result.editedOutline;
    probe.setOutlineOffset(-0.05f);
    return probe.outline();
}

int classifyLeaderEnd(const PlanPoint& p, const VORN::FastArray<VORN::Vector3>& outline)
{
    return pointInPolygon2D(VORN::Vector2(float(p[0]), float(p[1])), outline, 1);
}

}  // namespace

void assignLeadersToGroups(NotationChannel& channel, const PlanPoint& axis)
{
    channel.leaderGroups.clear();
    for (const auto& leader : channel.leaders)
        leader->given = false;
    for (const auto& labels : channel.labelGroups) {
        std::vector<NotationLeader*>& list = channel.leaderGroups.emplace_back();
        if (labels.empty() || labels.front()->texts.empty())
            continue;
        const PlanPoint frame = labels.front()->texts.front()->unitDirection;
        const double c = frame[0], s = frame[1];
        for (const auto& leader : channel.leaders) {
            if (leader->given)
                continue;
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
            if (passes) {
                list.push_back(leader.get());
                leader->given = true;
            }
        }
    }
}

void linkLeaderToResult(const std::vector<NotationLeader*>& leaders,
                        const std::vector<std::shared_ptr<SearchResult>>& results, bool columnMode)
{
    std::vector<VORN::FastArray<VORN::Vector3>> outlines;
    outlines.reserve(results.size());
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

void linkLeadersToResults(NotationChannel& channel, const std::vector<std::shared_ptr<SearchResult>>& results,
                          bool columnMode)
{
    for (const auto& group : channel.leaderGroups)
        for (NotationLeader* leader : group)
            leader->beam.reset();
    for (const auto& group : channel.leaderGroups)
        linkLeaderToResult(group, results, columnMode);
}

void linkLeadersToLabels(NotationChannel& channel, bool beamMode)
{
    for (size_t g = 0; g < channel.leaderGroups.size() && g < channel.labelGroups.size(); ++g) {
        for (NotationLeader* leader : channel.leaderGroups[g]) {
            if (leader->label)
                continue;
            struct Candidate {
                bool endFlag;
                NotationLabel* label;
                double gap;
                bool named;
            };
            std::vector<Candidate> candidates;
            for (const auto& label : channel.labelGroups[g]) {
                if (label->leader || label->texts.empty())
                    continue;
                const double lh = label->texts.front()->lineHeight;
                const double hp = double(label->perpMax()) - double(label->perpMin());
                const LeaderLimits lim = beamMode ? LeaderLimits{0, 2 * lh, -DBL_MAX, -0.6 * hp, 0.8, 1, lh}
                                                  : LeaderLimits{-DBL_MAX, -0.6 * lh, 0, 2 * hp, 0.8, 0, lh};
                if (auto hit = leaderMeetsLabel(*label, *leader, lim))
                    candidates.push_back({hit->endFlag, label.get(), std::fabs(hit->alongGap), labelHasNamedText(*label)});
            }
            if (candidates.empty())
                continue;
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

void linkFreeLeadersToColumnLabels(NotationChannel& channel)
{
    for (const auto& leader : channel.leaders) {
        if (leader->given || leader->framePoints.size() < 2)
            continue;
        for (const auto& labels : channel.labelGroups)
            for (const auto& label : labels) {
                if (label->texts.empty())
                    continue;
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

void splitLeaderLabels(NotationChannel& channel)
{
    for (auto& labels : channel.labelGroups) {
        const size_t count = labels.size();
        for (size_t i = 0; i < count; ++i) {
            NotationLabel& label = *labels[i];
            if (!label.leader || label.texts.empty())
                continue;
            const uint32_t flags = label.flags();
            if ((flags & UniformSetting::hasName) && (flags & UniformSetting::hasStirrups))
                continue;
            auto rest = std::make_shared<NotationLabel>();
            std::vector<std::shared_ptr<NotationText>> kept;
            for (const auto& t : label.texts)
                (t->notation && (t->notation->flags & UniformSetting::hasName) ? kept : rest->texts).push_back(t);
            if (rest->texts.empty())
                continue;
            label.texts = std::move(kept);
            label.updateBox();
            rest->updateBox();
            labels.push_back(rest);
        }
    }
}

void matchLabelsToBeams(NotationChannel& channel, const std::vector<std::shared_ptr<SearchResult>>& beams)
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
            if (label->leader || label->texts.empty())
                continue;
            const PlanPoint u = label->texts.front()->unitDirection;
            const double c = u[0], s = u[1], lh = label->texts.front()->lineHeight;
            const double G = Sz * c - Sx * s, Ge = Ez * c - Ex * s;
            if (!(std::fabs(G - Ge) < 0.03))
                continue;
            const double sa = Sx * c + Sz * s, ea = Ex * c + Ez * s;
            const double lo = std::min(sa, ea), hi = std::max(sa, ea);
            const double I = std::max(double(label->alongMin()), lo) - std::min(double(label->alongMax()), hi);
            const double H = std::max(G - label->perpMax(), label->perpMin() - G);
            const double labelWidth = double(label->alongMax()) - double(label->alongMin());
            if (I <= -0.3 * std::min(v, labelWidth) && H <= 2 * lh + 0.5 * axis.width)
                candidates.push_back({label.get(), I, H, G > (double(label->perpMin()) + label->perpMax()) / 2});
        }
        constexpr uint32_t kBars =
            UniformSetting::hasTopBars | UniformSetting::hasBottomBars | UniformSetting::hasUnplacedBars;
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

}  // namespace zel
