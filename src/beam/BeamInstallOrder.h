// Installation order of the precast beams of one floor. Beams meeting at a joint are set so that
// the bars protruding from one beam's end pass over the bars of the beams already in place: the
// beam whose protruding bars lie lower is set first. The joints form an order graph; beams that
// close a cycle in it are marked as conflicting. The object lives for one call.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "vorn/core/Vector2.h"

namespace zel {

class Beam2;
class BaseObject;
class RebarBatch;

class BeamInstallOrder {
public:
    // One beam of the order graph. Plan points are (x, z).
    struct Node {
        Beam2* beam = nullptr;
        int32_t number = 0;
        bool conflict = false;
        bool startBars = false, endBars = false;
        float bodyLow = 0, startLow = 0, endLow = 0;  // absolute heights, metres
        VORN::Vector2 startTip, endTip, bodyStart, bodyEnd;
        float width = 0;
        uint8_t endMarks = 0;  // 1 start, 2 end, while the chains are built
        // Source nodes this node was reached from during one raise (index, count); the plain
        // form's record.
        std::vector<std::pair<int32_t, int32_t>> visits;
    };
    // One entry of a joint chain: a node and its part (0 body, 1 start end, 2 end end).
    struct Item {
        int32_t node = 0;
        int32_t part = 0;
    };
    // What the bars of some groups reach beyond the body ends and how low they lie.
    struct BarExtents {
        float startExtension = 0, endExtension = 0;
        float startLow, endLow, bodyLow;
        BarExtents();
    };
    struct Result {
        int32_t largestNumber = 0;  // largest installation number (number + 1), 0 without nodes
        int32_t conflicts = 0;
    };

    // Orders the live beams of the floor and, when report is set, tells the console the result.
    static Result compute(BaseObject& floor, bool report);
    // The console text of a result over the given number of beams.
    static std::string reportText(size_t beams, const Result& result);

    // Orders the detailed beams and writes the installation outputs into them.
    Result build(const std::vector<Beam2*>& beams);
    // Orders nodes already filled in (beam may be null: nothing is written for it).
    Result buildFromNodes(std::vector<Node> nodes);

    // Adds one bar group's extents beyond the half length e of the body.
    static void measureBarExtents(const RebarBatch& group, float e, BarExtents& extents);
    // The part of s that r's start (first) and r's end (second) meet; -1 for none.
    static std::pair<int32_t, int32_t> relateBeamEnds(const Node& r, const Node& s);
    // 0 body, 1 beyond the body start, 2 beyond the body end.
    static int32_t beamPartAtPoint(const VORN::Vector2& point, const Node& node);

    // Lowers numbers so that sorted neighbours differ by at most 1 (0, 0, 3, 7 -> 0, 0, 1, 2).
    static void closeNumberGaps(std::vector<int32_t>& numbers);

    const std::vector<Node>& nodes() const { return nodes_; }
    const std::vector<std::vector<Item>>& chains() const { return chains_; }

    // The plain form, kept as the reference of the benchmark and the tests: every beam is related
    // to every other one and the raise finds a beam's chain places by scanning every chain. Else
    // only beams whose extents come near are related (a grid of their boxes) and the chain places
    // are indexed once per order; both give the same numbers.
    bool plainForm = false;

    // Raises the number of node n (reached through part k from node f) to v and passes the raise
    // down the chains that hold n.
    void raise(int32_t n, int32_t k, int32_t f, int32_t v);

private:
    float keyHeight(const Item& item) const;
    // For every node r, the other nodes that may relate to it, ascending: items[offsets[r]] up
    // to items[offsets[r + 1]].
    struct Candidates {
        std::vector<int32_t> offsets, items;
    };
    Candidates neighbourCandidates() const;
    Result order();

    std::vector<Node> nodes_;
    std::vector<std::vector<Item>> chains_;
    // Per node n, the chains holding it, with its first index there: occurrences_ from
    // occurrenceStart_[n] up to occurrenceStart_[n + 1].
    std::vector<int32_t> occurrenceStart_;
    std::vector<std::pair<int32_t, int32_t>> occurrences_;
    std::vector<int32_t> visited_;  // nodes with visit entries in the running raise
    // Sources of the running raise (plain form: the nodes' visit lists): per node the last entry
    // of its list in the log (-1 none), each entry (source, the entry before).
    std::vector<int32_t> visitHead_;
    std::vector<std::pair<int32_t, int32_t>> visitLog_;
};

}  // namespace zel
