// A group of the wall split panel: the united sections of touching plain walls, their centre
// lines, and per centre line the split positions read in pairs (each pair one prefabricated
// piece, everything between plain wall), with the automatic computation of those positions.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "dialogs/GUI_WallSplit.h"

namespace zel {

class ElementSection;
class LineNetwork;
class PairCenterLine_DoublePrecission;
struct WallSplitParameters;

struct GUI_WallSplit::WallGroup {
    using Line = PairCenterLine_DoublePrecission;
    // Positions in metres from the line's start, ascending.
    using SplitMap = std::map<Line*, std::vector<float>>;

    WallGroup();
    ~WallGroup();
    WallGroup(WallGroup&&) noexcept;
    WallGroup& operator=(WallGroup&&) noexcept;

    std::vector<ElementSection> sections;
    std::shared_ptr<LineNetwork> lines;  // the centre lines, in line-index order
    SplitMap splitMap;

    const SplitMap& getSplitMap() const { return splitMap; }
    void setSplitMap(const SplitMap& map) { splitMap = map; }
    // The centre lines; empty without a network.
    const std::vector<Line*>& lineList() const;

    // Replaces the whole split map by the positions the parameters give: setbacks at free ends,
    // corners, abutting ends and junctions of three or more ends, joints on a line where another
    // abuts it, short pieces dropped and long ones divided. A long piece stays whole when no
    // division gives every piece a length between the shortest and the longest piece.
    void computeAutoSplits(const WallSplitParameters& parameters);
    // Inserts one position, clamped to the line (0 .. length); false, inserting nothing, when it
    // lies 0.05 or less from a position of the line.
    bool addSplitPoint(Line* line, float x);
};

// Offers the joint from a to b (clamped to the line) on the line: added as a pair of positions
// unless the plain stretch it leaves would be shorter than the minimum wall length.
void addJointGap(GUI_WallSplit::WallGroup& group, PairCenterLine_DoublePrecission* line, float a, float b,
                 float minWallLength);

}  // namespace zel
