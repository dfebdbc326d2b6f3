/*
 * Computes where the centre lines of a wall group are cut into prefabricated pieces. The
 * computation classifies each line end against its joined partner and gathers corner ends into
 * junction nodes. Setbacks go first to nodes of three or more ends, then to the remaining ends,
 * together with joints on lines that others abut. Afterwards pairs that are too short are dropped
 * and those that are too long divided. All steps share splitMap, whose vectors must stay ascending
 * because neighbouring positions are read as pairs.
 */
#include "dialogs/WallSplitGroup.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include "dialogs/WallSplitParameters.h"
#include "geometry/PairCenterLine_DoublePrecission.h"
#include "recognition/ElementSection.h"
#include "recognition/LineNetwork.h"

namespace zel {

namespace {

using SplitLine = PairCenterLine_DoublePrecission;

// Corner is an end just past one of the partner's ends, Tee one that falls within the partner's
// length. Free covers an unjoined end and also a joined one that lies too far from its partner.
enum class SplitEndKind { Free, Corner, Tee };

struct SplitEnd {
    SplitEndKind kind = SplitEndKind::Free;
    SplitLine* partner = nullptr;
    int partnerCode = 0;  // 1: the corner lies at the partner's start, 2: at its end
    double along = 0;
};

// One end of the line against the line its network joined it to.
SplitEnd classifySplitEnd(const SplitLine& line, bool atEnd)
{
    SplitEnd result;
    // The partner is kept even when the kind stays Free; computeAutoSplits then still gives the
    // end a corner setback instead of the free-end one.
    result.partner = atEnd ? line.endJoin : line.startJoin;
    const SplitLine* p = result.partner;
    if (!p)
        return result;
    const Point2d q = atEnd ? line.end() : line.start;
    const Point2d d = q - p->start;
    // With dir of unit length, the cross product is the distance of q from the partner's axis and
    // the dot product its position measured from the partner's start.
    const double perp = std::fabs(p->dir.y * d.x - p->dir.x * d.y);
    const double along = p->dir.x * d.x + p->dir.y * d.y;
    result.along = along;
    if (perp > p->width / 2 + 0.001 || along < -line.width / 2 - 0.001 || along > p->length + line.width / 2 + 0.001)
        return result;
    if (along < 0) {
        result.kind = SplitEndKind::Corner;
        result.partnerCode = 1;
    } else if (along > p->length) {
        result.kind = SplitEndKind::Corner;
        result.partnerCode = 2;
    } else {
        result.kind = SplitEndKind::Tee;
    }
    return result;
}

using SplitNodeEntry = std::pair<SplitLine*, int>;
using SplitNode = std::vector<SplitNodeEntry>;

// The junction nodes of one computation, with the node of every registered end at hand (a plan
// has as many ends as nodes, so a scan per end would grow with their square).
struct SplitNodes {
    std::vector<SplitNode> nodes;
    std::map<SplitNodeEntry, size_t> nodeOf;

    int find(const SplitNodeEntry& entry) const
    {
        const auto it = nodeOf.find(entry);
        return it == nodeOf.end() ? -1 : int(it->second);
    }
    void add(const SplitNodeEntry& entry, size_t node)
    {
        nodes[node].push_back(entry);
        // emplace does not overwrite, so an entry that is already mapped keeps its node.
        nodeOf.emplace(entry, node);
    }
};

// The end joins the node of its corner partner, or a node of its own that the partner joins.
void registerLineEnd(SplitNodes& nodes, SplitLine* line, int code, SplitLine* partner, int partnerCode)
{
    const SplitNodeEntry own{line, code}, other{partner, partnerCode};
    int node = nodes.find(own);
    if (node < 0 && partner) {
        if (const int joined = nodes.find(other); joined >= 0) {
            // This is how a node grows past two ends: once A's end and B's start share a node, a
            // line C that names A's end as its corner lands there as well.
            nodes.add(own, size_t(joined));
            return;
        }
    }
    if (node < 0) {
        nodes.nodes.emplace_back();
        node = int(nodes.nodes.size()) - 1;
        nodes.add(own, size_t(node));
    }
    const SplitNode& used = nodes.nodes[size_t(node)];
    if (partner && std::find(used.begin(), used.end(), other) == used.end()) {
        // A partner already in an earlier node is listed here too; lookups find the earliest.
        if (nodes.find(other) < 0) {
            nodes.add(other, size_t(node));
        } else {
            nodes.nodes[size_t(node)].push_back(other);
            size_t& earliest = nodes.nodeOf[other];
            earliest = std::min(earliest, size_t(node));
        }
    }
}

// The length must not be negative, since std::clamp needs a lower bound no greater than the upper
// one.
float clampToLine(float x, const SplitLine& line)
{
    return std::clamp(x, 0.0f, float(line.length));
}

}  // namespace

// Defined here because the header only forward-declares ElementSection, and a vector of it can be
// destroyed or moved only where the type is complete.
GUI_WallSplit::WallGroup::WallGroup() = default;
GUI_WallSplit::WallGroup::~WallGroup() = default;
GUI_WallSplit::WallGroup::WallGroup(WallGroup&&) noexcept = default;
GUI_WallSplit::WallGroup& GUI_WallSplit::WallGroup::operator=(WallGroup&&) noexcept = default;

const std::vector<PairCenterLine_DoublePrecission*>& GUI_WallSplit::WallGroup::lineList() const
{
    // The function returns a reference, so the empty result has to outlive the call.
    static const std::vector<Line*> none;
    return lines ? lines->lines : none;
}

bool GUI_WallSplit::WallGroup::addSplitPoint(Line* line, float x)
{
    if (!line)
        return false;
    x = clampToLine(x, *line);
    std::vector<float>& positions = splitMap[line];
    // The neighbours of x are next - 1 and next, and a missing one counts as infinitely far. With
    // 1.0 stored, 1.04 is refused while 1.1 goes in behind it; inserting at next keeps the order.
    const auto next = std::upper_bound(positions.begin(), positions.end(), x);
    const float before = next == positions.begin() ? FLT_MAX : x - *(next - 1);
    const float after = next == positions.end() ? FLT_MAX : *next - x;
    if (!positions.empty() && (before <= 0.05f || after <= 0.05f))
        return false;
    positions.insert(next, x);
    return true;
}

void addJointGap(GUI_WallSplit::WallGroup& group, PairCenterLine_DoublePrecission* line, float a, float b,
                 float minWallLength)
{
    if (!line)
        return;
    a = clampToLine(a, *line);
    b = clampToLine(b, *line);
    const float gap = std::fabs(a - b);
    const float length = float(line->length);
    // Looked up with find, so that a refused joint leaves no empty entry in the map.
    const auto found = group.splitMap.find(line);
    if (found != group.splitMap.end() && !found->second.empty()) {
        const std::vector<float>& positions = found->second;
        const float m = (a + b) / 2;
        const auto next = std::upper_bound(positions.begin(), positions.end(), m);
        // With a neighbour on both sides a cancels out, leaving the stretch between them less the
        // joint. For 0.3 and 5.7 around a joint from 2.7 to 3.3 that is 5.4 - 0.6 = 4.8, so the
        // joint is accepted and the pieces become 0.3 to 2.7 and 3.3 to 5.7.
        const float left = next == positions.begin() ? m : a - *(next - 1);
        const float right = next == positions.end() ? length - m : *next - a;
        if (minWallLength - 0.0001f > left + right - gap)
            return;
    } else if (minWallLength - 0.0001f > length - gap) {
        return;
    }
    std::vector<float>& positions = group.splitMap[line];
    positions.push_back(a);
    positions.push_back(b);
    // The binary searches and the reading in pairs both rely on ascending order, which the two
    // appended positions may have broken.
    std::sort(positions.begin(), positions.end());
}

void GUI_WallSplit::WallGroup::computeAutoSplits(const WallSplitParameters& p)
{
    splitMap.clear();
    const std::vector<Line*>& list = lineList();
    std::map<const Line*, uint32_t> placed;  // 0x1: setback at the start placed, 0x2: at the end
    // The first setback tried at an end wins. Junctions run first, so the later pass over the
    // lines cannot override them. The flag is set even when addSplitPoint refuses the position.
    auto setback = [this, &placed](Line* line, bool atEnd, float s) {
        uint32_t& flags = placed[line];
        const uint32_t bit = atEnd ? 0x2u : 0x1u;
        if (flags & bit)
            return;
        addSplitPoint(line, atEnd ? float(line->length) - s : s);
        flags |= bit;
    };

    // Junctions: every end with the corner partner it meets.
    SplitNodes nodes;
    for (Line* line : list)
        for (const bool atEnd : {false, true}) {
            const SplitEnd end = classifySplitEnd(*line, atEnd);
            const bool corner = end.kind == SplitEndKind::Corner;
            // An end that is no corner is registered without a partner, yet other ends that name
            // it can still join its node.
            registerLineEnd(nodes, line, atEnd ? 2 : 1, corner ? end.partner : nullptr, corner ? end.partnerCode : 0);
        }
    for (const SplitNode& node : nodes.nodes) {
        // Nodes of one or two ends get their setbacks in the pass over the lines below.
        if (node.size() < 3)
            continue;
        std::vector<SplitNodeEntry> a{node[0]}, b;
        const Point2d firstDir = node[0].first->dir;
        for (size_t i = 1; i < node.size(); ++i) {
            // The absolute value makes opposite directions count as parallel; 0.99 allows a
            // deviation of about 8 degrees.
            const Point2d d = node[i].first->dir;
            (std::fabs(d.x * firstDir.x + d.y * firstDir.y) >= 0.99 ? a : b).push_back(node[i]);
        }
        // The smaller side counts as abutting. Where two collinear ends meet one crossing end, the
        // crossing end takes M3 and the collinear ones M1 and M2. On a tie the side of the first
        // entry is the abutting one.
        if (b.size() < a.size())
            std::swap(a, b);
        for (const SplitNodeEntry& e : a)
            setback(e.first, e.second == 2, p.middlepointLengthM3);
        for (size_t i = 0; i < b.size(); ++i)
            setback(b[i].first, b[i].second == 2, i == 0 ? p.middlepointLengthM1 : p.middlepointLengthM2);
    }

    for (Line* line : list) {
        float reserved = 0;
        for (const bool atEnd : {false, true}) {
            const SplitEnd end = classifySplitEnd(*line, atEnd);
            if (end.kind == SplitEndKind::Tee) {
                setback(line, atEnd, p.middlepointLengthM3);
                // The joint spans the abutting wall's width plus M1 before and M2 after it: at 3.0
                // with width 0.2 and the default lengths it runs from 2.7 to 3.3.
                const double half = line->width / 2;
                addJointGap(*this, end.partner, float(end.along - p.middlepointLengthM1 - half),
                            float(end.along + p.middlepointLengthM2 + half), p.minWallLength);
            } else if (end.partner) {
                const float s = std::fabs(line->dir.x) > std::fabs(line->dir.y) ? p.endpointLengthD1 : p.endpointLengthD3;
                setback(line, atEnd, s);
                reserved += s;
            } else {
                setback(line, atEnd, p.endpointLengthDE);
                reserved += p.endpointLengthDE;
            }
        }
        if (p.minWallLength - 0.0001f > float(line->length) - reserved)
            splitMap.erase(line);
    }

    // Pieces shorter than the shortest piece stay plain.
    for (auto& [line, positions] : splitMap)
        for (size_t i = 0; i + 1 < positions.size();) {
            if (p.minWallLength - 0.0001f > positions[i + 1] - positions[i])
                positions.erase(positions.begin() + std::ptrdiff_t(i), positions.begin() + std::ptrdiff_t(i + 2));
            else
                i += 2;
        }

    // Long pieces are divided into equal pieces with joints of C between them.
    const float lMax = p.maxWallLength, c = p.linkPointLength;
    for (auto& [line, positions] : splitMap)
        for (size_t i = 0; i + 1 < positions.size();) {
            const float p0 = positions[i];
            const float u = positions[i + 1] - p0;
            size_t pieces = 1;
            if (double(u) > double(lMax) + 0.0001 && u - c > 0.6f) {
                const int n = int(std::ceil(u / lMax));
                // The n - 1 joints come off before the division. A pair from 0.3 to 9.7 with lMax
                // 5 and c 0.4 gives n = 2 and piece = (9.4 - 0.4) / 2 = 4.5, so 4.8 and 5.2 are
                // inserted between its ends.
                const float piece = n >= 2 ? (u - float(n - 1) * c) / float(n) : 0.0f;
                if (n >= 2 && piece >= p.minWallLength - 0.0001f && piece <= lMax + 0.0001f) {
                    std::vector<float> inner;
                    for (int j = 1; j < n; ++j) {
                        inner.push_back(p0 + float(j) * piece + float(j - 1) * c);
                        inner.push_back(p0 + float(j) * piece + float(j) * c);
                    }
                    positions.insert(positions.begin() + std::ptrdiff_t(i + 1), inner.begin(), inner.end());
                    pieces = size_t(n);
                }
            }
            // Steps over the pairs just inserted as well. Indices are used throughout because the
            // insertion can move the vector's storage.
            i += 2 * pieces;
        }
}

}  // namespace zel
