#include "beam/BeamInstallOrder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "beam/Beam2.h"
#include "geometry/PlaneClassification.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "ui/LogBase.h"
#include "vorn/core/Quaternion.h"

namespace zel {

using VORN::Vector2;
using VORN::Vector3;

namespace {

constexpr float kLargest = std::numeric_limits<float>::max();

Vector2 plan(const Vector3& p) { return Vector2(p.x, p.z); }

// Height of a group's placement: its scene node, else its stored transform, else 0.
float groupHeight(const RebarBatch& group)
{
    Vector3 position, scale;
    VORN::Quaternion orientation;
    group.worldTransform(position, orientation, scale);
    return position.y;
}

}  // namespace

BeamInstallOrder::BarExtents::BarExtents() : startLow(kLargest), endLow(kLargest), bodyLow(kLargest) {}

void BeamInstallOrder::measureBarExtents(const RebarBatch& group, float e, BarExtents& x)
{
    const float p = groupHeight(group);
    for (const auto& bar : group.copyRebarList(true)) {
        if (!bar)
            continue;
        const float o = bar->offset.y;
        for (const SingleLine& line : bar->shape.lines) {
            bool touchesBody = false;
            for (const auto& v : line.vertices) {
                const float h = o + v.y + p;
                if (v.x < -e) {
                    x.startExtension = std::max(x.startExtension, -e - v.x);
                    x.startLow = std::min(x.startLow, h);
                } else if (v.x > e) {
                    x.endExtension = std::max(x.endExtension, v.x - e);
                    x.endLow = std::min(x.endLow, h);
                } else {
                    x.bodyLow = std::min(x.bodyLow, h);
                    touchesBody = true;
                }
            }
            if (!touchesBody)
                for (const auto& v : line.vertices)
                    x.bodyLow = std::min(x.bodyLow, o + v.y + p);
        }
    }
}

int32_t BeamInstallOrder::beamPartAtPoint(const Vector2& q, const Node& node)
{
    Vector2 d = q - node.startTip;
    if (d.length() <= 0.3f)
        d = q - node.endTip;
    d.normalise();
    const bool alongX = std::fabs(d.x) > std::fabs(d.y);
    const float g = alongX ? node.bodyStart.x : node.bodyStart.y;
    const float h = alongX ? node.bodyEnd.x : node.bodyEnd.y;
    const float v = alongX ? q.x : q.y;
    if ((v > g && v < h) || (v < g && v > h))
        return 0;
    if ((g <= h && v <= g) || (g > h && v >= g))
        return 1;
    return 2;
}

std::pair<int32_t, int32_t> BeamInstallOrder::relateBeamEnds(const Node& r, const Node& s)
{
    const Vector2 A = r.startTip, D = r.endTip, C = s.startTip, B = s.endTip;
    Vector2 u = D - A, w = B - C;
    const float sLength = w.length();
    u.normalise();
    if (sLength > 0)
        w = w / sLength;
    int32_t meetEnd = -1, m = -1;
    if (std::fabs(w.y * u.x - w.x * u.y) < 0.001f) {
        auto place = [&](const Vector2& P, float& distance) {
            const float a = (P - C).dotProduct(w), b = (B - P).dotProduct(w);
            if (sLength > 0.00004f && a >= 0 && b >= 0) {
                const Vector2 foot = C + w * a;
                distance = (P - foot).length();
                return true;
            }
            distance = a < 0 ? (P - C).length() : (P - B).length();
            return false;
        };
        const float t = (r.width + s.width) / 2;
        float dA = 0, dD = 0;
        const bool alongA = place(A, dA), alongD = place(D, dD);
        if (alongA && dA < t) {
            m = (A - C).squaredLength() < (A - B).squaredLength() ? 1 : 2;
            meetEnd = 1;
        }
        if (alongD && dD < t) {
            m = (D - C).squaredLength() < (D - B).squaredLength() ? 1 : 2;
            meetEnd = 2;
        }
    } else {
        const float er = s.width / 2 - 0.02f, es = r.width / 2 - 0.02f;
        const SegmentIntersection2D x = segmentIntersection2D(A - u * er, D + u * er, C - w * es, B + w * es);
        if (x.kind != 1)
            return {-1, -1};
        meetEnd = beamPartAtPoint(x.point, r);
        m = beamPartAtPoint(x.point, s);
    }
    std::pair<int32_t, int32_t> out{-1, -1};
    if (meetEnd == 1 && r.startBars)
        out.first = m;
    if (meetEnd == 2 && r.endBars)
        out.second = m;
    return out;
}

float BeamInstallOrder::keyHeight(const Item& item) const
{
    const Node& n = nodes_[size_t(item.node)];
    return item.part == 0 ? n.bodyLow : item.part == 1 ? n.startLow : n.endLow;
}

void BeamInstallOrder::raise(int32_t n, int32_t k, int32_t f, int32_t v)
{
    Node& node = nodes_[size_t(n)];
    if ((k == 1 && !node.startBars) || (k == 2 && !node.endBars))
        return;
    auto seen = std::find_if(node.visits.begin(), node.visits.end(), [f](const auto& e) { return e.first == f; });
    if (seen == node.visits.end()) {
        if (node.visits.empty())
            visited_.push_back(n);
        seen = node.visits.insert(node.visits.end(), {f, 0});
    }
    if (seen->second >= 1)
        return;
    seen->second = 1;
    if (node.number >= v)
        return;
    node.number = v;
    if (plainForm) {
        for (const auto& chain : chains_) {
            int32_t i = -1;
            for (int32_t at = 0; at < int32_t(chain.size()) && i < 0; ++at)
                if (chain[size_t(at)].node == n)
                    i = at;
            if (i < 0)
                continue;
            for (int32_t j = int32_t(chain.size()) - 1; j > i; --j)
                raise(chain[size_t(j)].node, chain[size_t(j)].part, n, v + (j - i));
        }
        return;
    }
    for (const auto& [c, i] : occurrences_[size_t(n)]) {
        const auto& chain = chains_[size_t(c)];
        for (int32_t j = int32_t(chain.size()) - 1; j > i; --j)
            raise(chain[size_t(j)].node, chain[size_t(j)].part, n, v + (j - i));
    }
}

BeamInstallOrder::Result BeamInstallOrder::build(const std::vector<Beam2*>& beams)
{
    std::vector<Node> nodes;
    for (Beam2* beam : beams) {
        if (!beam || !beam->isPrecast())
            continue;
        const float e = beam->length / 2;
        BarExtents x;
        const RebarBatch* groups[] = {beam->barSlot(BeamBarSlot::BottomBars), beam->barSlot(BeamBarSlot::EndHoops),
                                      beam->barSlot(BeamBarSlot::EndBottomHoops),
                                      beam->barSlot(BeamBarSlot::EndUHangers),
                                      beam->barSlot(BeamBarSlot::EndBottomMesh)};
        for (const RebarBatch* group : groups)
            if (group)
                measureBarExtents(*group, e, x);
        Vector3 position, scale;
        VORN::Quaternion q;
        beam->worldTransform(position, q, scale);
        Node n;
        n.beam = beam;
        n.width = beam->width;
        n.startBars = x.startExtension != 0;
        n.endBars = x.endExtension != 0;
        n.startLow = x.startLow + position.y;
        n.endLow = x.endLow + position.y;
        n.bodyLow = x.bodyLow + position.y;
        n.startTip = plan(position + q * Vector3(-e - x.startExtension, 0, 0));
        n.endTip = plan(position + q * Vector3(e + x.endExtension, 0, 0));
        n.bodyStart = plan(position + q * Vector3(-e, 0, 0));
        n.bodyEnd = plan(position + q * Vector3(e, 0, 0));
        nodes.push_back(std::move(n));
    }
    return buildFromNodes(std::move(nodes));
}

BeamInstallOrder::Result BeamInstallOrder::buildFromNodes(std::vector<Node> nodes)
{
    nodes_ = std::move(nodes);
    chains_.clear();
    for (Node& n : nodes_) {
        n.number = 0;
        n.conflict = false;
        n.endMarks = 0;
        n.visits.clear();
    }
    return order();
}

std::vector<std::vector<int32_t>> BeamInstallOrder::neighbourCandidates() const
{
    const int32_t count = int32_t(nodes_.size());
    std::vector<std::vector<int32_t>> out(static_cast<size_t>(count));
    if (plainForm) {
        for (int32_t r = 0; r < count; ++r)
            for (int32_t s = 0; s < count; ++s)
                if (s != r)
                    out[size_t(r)].push_back(s);
        return out;
    }
    // Two beams relate only where one's end lies within the other's box grown by the larger
    // width: a grid of those boxes gives the candidates.
    float margin = 0.0f;
    for (const Node& n : nodes_)
        margin = std::max(margin, n.width);
    margin += 0.01f;
    struct Box {
        float x0, z0, x1, z1;
    };
    std::vector<Box> boxes;
    for (const Node& n : nodes_) {
        Box b{kLargest, kLargest, -kLargest, -kLargest};
        for (const Vector2& p : {n.startTip, n.endTip, n.bodyStart, n.bodyEnd}) {
            b.x0 = std::min(b.x0, p.x);
            b.z0 = std::min(b.z0, p.y);
            b.x1 = std::max(b.x1, p.x);
            b.z1 = std::max(b.z1, p.y);
        }
        boxes.push_back(b);
    }
    // A grid of cells as large as the largest box: every box is listed in the cells its grown
    // extent touches (at most four), and a beam's candidates are those listed in its own cells.
    std::vector<int32_t> spread;
    float cell = 1.0f;
    auto usable = [](const Box& b) {
        return std::isfinite(b.x0) && std::isfinite(b.x1) && std::isfinite(b.z0) && std::isfinite(b.z1) &&
               b.x1 - b.x0 < 1e5f && b.z1 - b.z0 < 1e5f && std::fabs(b.x0) < 1e7f && std::fabs(b.z0) < 1e7f;
    };
    for (int32_t s = 0; s < count; ++s) {
        const Box& b = boxes[size_t(s)];
        if (usable(b))
            cell = std::max({cell, b.x1 - b.x0 + 2 * margin, b.z1 - b.z0 + 2 * margin});
        else
            spread.push_back(s);
    }
    auto cellOf = [cell](float v) { return int64_t(std::floor(v / cell)); };
    auto key = [](int64_t i, int64_t j) { return uint64_t(i) * 0x9E3779B97F4A7C15ull ^ uint64_t(j); };
    std::vector<std::pair<uint64_t, int32_t>> listed;
    for (int32_t s = 0; s < count; ++s) {
        const Box& b = boxes[size_t(s)];
        if (!usable(b))
            continue;
        for (int64_t i = cellOf(b.x0 - margin); i <= cellOf(b.x1 + margin); ++i)
            for (int64_t j = cellOf(b.z0 - margin); j <= cellOf(b.z1 + margin); ++j)
                listed.push_back({key(i, j), s});
    }
    std::sort(listed.begin(), listed.end());
    for (int32_t r = 0; r < count; ++r) {
        std::vector<int32_t>& list = out[size_t(r)];
        const Box& b = boxes[size_t(r)];
        if (!usable(b)) {
            for (int32_t s = 0; s < count; ++s)
                if (s != r)
                    list.push_back(s);
            continue;
        }
        for (int64_t i = cellOf(b.x0); i <= cellOf(b.x1); ++i)
            for (int64_t j = cellOf(b.z0); j <= cellOf(b.z1); ++j) {
                const uint64_t k = key(i, j);
                auto it = std::lower_bound(listed.begin(), listed.end(), std::pair<uint64_t, int32_t>{k, INT32_MIN});
                for (; it != listed.end() && it->first == k; ++it) {
                    const Box& o = boxes[size_t(it->second)];
                    if (it->second != r && o.x1 + margin >= b.x0 && o.x0 - margin <= b.x1 &&
                        o.z0 - margin <= b.z1 && o.z1 + margin >= b.z0)
                        list.push_back(it->second);
                }
            }
        for (int32_t s : spread)
            if (s != r)
                list.push_back(s);
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    return out;
}

BeamInstallOrder::Result BeamInstallOrder::order()
{
    const int32_t count = int32_t(nodes_.size());
    const std::vector<std::vector<int32_t>> candidates = neighbourCandidates();
    // Chains of the joints, one per beam end that is not in a chain yet.
    for (int32_t r = 0; r < count; ++r) {
        Node& nr = nodes_[size_t(r)];
        if ((nr.endMarks & 3) == 3)
            continue;
        const bool startOpen = !(nr.endMarks & 1), endOpen = !(nr.endMarks & 2);
        std::vector<Item> startChain, endChain;
        if (startOpen)
            startChain.push_back({r, 1});
        if (endOpen)
            endChain.push_back({r, 2});
        for (int32_t s : candidates[size_t(r)]) {
            Node& ns = nodes_[size_t(s)];
            const auto [a, b] = relateBeamEnds(nr, ns);
            if (startOpen && a != -1 && !(ns.endMarks & a)) {
                startChain.push_back({s, a});
                ns.endMarks |= uint8_t(a);
            }
            if (endOpen && b != -1 && !(ns.endMarks & b)) {
                endChain.push_back({s, b});
                ns.endMarks |= uint8_t(b);
            }
        }
        nr.endMarks |= 3;
        if (!startChain.empty())
            chains_.push_back(std::move(startChain));
        if (!endChain.empty())
            chains_.push_back(std::move(endChain));
    }
    for (auto& chain : chains_)
        std::stable_sort(chain.begin(), chain.end(),
                         [this](const Item& a, const Item& b) { return keyHeight(a) < keyHeight(b); });
    std::stable_sort(chains_.begin(), chains_.end(), [this](const auto& a, const auto& b) {
        return keyHeight(a.front()) < keyHeight(b.front());
    });
    occurrences_.assign(size_t(count), {});
    for (int32_t c = 0; c < int32_t(chains_.size()); ++c) {
        const auto& chain = chains_[size_t(c)];
        for (int32_t i = 0; i < int32_t(chain.size()); ++i) {
            auto& occ = occurrences_[size_t(chain[size_t(i)].node)];
            if (occ.empty() || occ.back().first != c)
                occ.push_back({c, i});
        }
    }
    for (Node& n : nodes_)
        n.endMarks = 0;

    // Numbering along the chains.
    for (const auto& chain : chains_) {
        const int32_t e0 = nodes_[size_t(chain.front().node)].number;
        for (int32_t j = int32_t(chain.size()) - 1; j >= 1; --j) {
            if (plainForm) {
                for (Node& n : nodes_)
                    n.visits.clear();
            } else {
                for (int32_t n : visited_)
                    nodes_[size_t(n)].visits.clear();
            }
            visited_.clear();
            const Item& item = chain[size_t(j)];
            raise(item.node, item.part, item.node, e0 + j);
        }
    }
    // Beams that close a cycle.
    for (const auto& chain : chains_)
        for (size_t i = 0; i < chain.size(); ++i)
            for (size_t j = i + 1; j < chain.size(); ++j)
                if (nodes_[size_t(chain[j].node)].number <= nodes_[size_t(chain[i].node)].number) {
                    nodes_[size_t(chain[i].node)].conflict = true;
                    break;
                }
    // Close the gaps between the numbers.
    std::vector<int32_t> numbers;
    for (const Node& n : nodes_)
        numbers.push_back(n.number);
    closeNumberGaps(numbers);
    for (size_t i = 0; i < nodes_.size(); ++i)
        nodes_[i].number = numbers[i];

    Result result;
    float floorLow = kLargest;
    for (const Node& n : nodes_)
        floorLow = std::min({floorLow, n.bodyLow, n.startLow, n.endLow});
    for (const Node& n : nodes_) {
        result.largestNumber = std::max(result.largestNumber, n.number + 1);
        if (n.conflict)
            ++result.conflicts;
        if (!n.beam)
            continue;
        // An end without protruding bars has no low point: it stores 0 and its label shows nothing.
        auto height = [floorLow](bool bars, float low) {
            if (!bars || !std::isfinite(low) || low >= kLargest || floorLow >= kLargest)
                return int32_t(0);
            return int32_t(std::lround(double(low - floorLow) * 1000.0));
        };
        n.beam->installOrder = {(n.number + 1) * 4 + (n.conflict ? 1 : 0), height(n.startBars, n.startLow),
                                height(n.endBars, n.endLow)};
        n.beam->labelDirty = 1;
    }
    return result;
}

void BeamInstallOrder::closeNumberGaps(std::vector<int32_t>& numbers)
{
    std::vector<size_t> byNumber(numbers.size());
    for (size_t i = 0; i < numbers.size(); ++i)
        byNumber[i] = i;
    std::stable_sort(byNumber.begin(), byNumber.end(), [&](size_t a, size_t b) { return numbers[a] < numbers[b]; });
    int32_t p = 0;
    for (size_t k = 0; k < byNumber.size(); ++k) {
        const int32_t number = numbers[byNumber[k]];
        if (number - p > 1) {
            const int32_t drop = number - p - 1;
            for (size_t l = k; l < byNumber.size(); ++l)
                numbers[byNumber[l]] -= drop;
        }
        p = numbers[byNumber[k]];
    }
}

std::string BeamInstallOrder::reportText(size_t beams, const Result& r)
{
    return "当前层共 " + std::to_string(beams) + " 个梁，最大安装序号 " + std::to_string(r.largestNumber) +
           "，可能有 " + std::to_string(r.conflicts) + " 个循环冲突(紫色文字背景)";
}

BeamInstallOrder::Result BeamInstallOrder::compute(BaseObject& floor, bool report)
{
    std::vector<Beam2*> beams;
    for (Beam2* beam : floor.childrenOfType<Beam2>())
        if (!beam->isRemoved())
            beams.push_back(beam);
    BeamInstallOrder order;
    const Result result = order.build(beams);
    if (report)
        consolePrint(reportText(order.nodes().size(), result), kConsoleHint, kConsoleBlack);
    return result;
}

}  // namespace zel
