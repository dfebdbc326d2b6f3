// Joins the recognised centre lines of walls and beams into a clean network: ends attach to
// outlines (columns, other members), are extended or trimmed to meet other lines with mitred
// cuts, or stay free; collinear pieces merge; crossing runs split at their crossings.
#pragma once

#include <memory>
#include <vector>

#include "geometry/PairCenterLine_DoublePrecission.h"
#include "geometry/Point2d.h"

namespace zel {

class SearchResult;

class LineNetwork {
public:
    using Line = PairCenterLine_DoublePrecission;

    LineNetwork() = default;
    LineNetwork(const LineNetwork&) = delete;
    LineNetwork& operator=(const LineNetwork&) = delete;
    // Deletes the lines the network created. Pointers that the caller's lines hold to them
    // (joins, merges) are cleared first, so no line is left pointing at a deleted one; a caller
    // that wants to keep the created lines takes them with releaseOwnedLines before.
    ~LineNetwork();

    // Takes every line except those shorter than a quarter of their width or than 0.05; the
    // outline lists are kept (not owned). The lines are changed in place by connectEnds.
    void setLines(const std::vector<Line*>& input, std::vector<std::shared_ptr<SearchResult>> outlinesA,
                  std::vector<std::shared_ptr<SearchResult>> outlinesB);
    // Attaches ends to outlines, merges and splits runs, joins ends and extends mutual joints.
    void connectEnds();
    // The first step of connectEnds for lines [begin, end): each line's ends take the outlines
    // they meet. A line's own start and end outlines are the only fields written, from fields
    // and outlines that no line's step writes, so ranges may run at once and a range may run
    // again with the same outcome.
    void attachEndsToOutlines(size_t begin, size_t end);
    // connectEnds after every line's ends took their outlines: merges, splits, joins, extends.
    void connectAttachedEnds();
    // Hands the lines created by splitting to the caller, who then owns them.
    std::vector<std::unique_ptr<Line>> releaseOwnedLines();

    std::vector<Line*> lines;
    std::vector<std::unique_ptr<Line>> ownedLines;
    std::vector<std::shared_ptr<SearchResult>> outlinesA;
    std::vector<std::shared_ptr<SearchResult>> outlinesB;

private:
    struct Chain {
        std::vector<Line*> lines;
        uint32_t code = 0;
        Point2d segStart, segEnd;
        int startAttachment = -1;
        int endAttachment = -1;
    };
    struct Recorded {
        Point2d a, b;
        Line* line;
    };

    SearchResult* findOutlineAt(const Point2d& p, const Point2d& d, double h, const SearchResult* excluded) const;
    static bool outlineHit(const SearchResult& outline, const Point2d& q, const Point2d& d, double r);
    static void extendToOutline(Line& line, const SearchResult& outline, bool atStart);
    static void extendToLine(Line& line, const Line& target, bool atStart);
    Line* findNearestLine(const Line& line, bool atStart, double reach) const;
    void mergeAndSplit();
    static void propagateChainCodes(std::vector<Chain>& chains, int shift);
    static bool chainBefore(const Chain& a, const Chain& b);
    void mergeChain(Chain& chain, std::vector<Recorded>& earlier);
    void extendAtMutualJoints();

    // Every line the caller handed in and the network took, for the clean-up at destruction.
    std::vector<Line*> inputLines_;
};

}  // namespace zel
