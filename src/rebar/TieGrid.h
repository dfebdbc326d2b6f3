// The tie-grid generator: beams, prefabricated walls and wall parts place tie bars or shrouding
// wires at the crossings of two layers of bars. The runs of the first layer are grouped into
// rows, those of the second into columns; a walk over the grid picks crossings by periods,
// anchors, forced and pattern indices, and the ties found replace the generated bars of their
// target groups.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "vorn/core/Matrix4.h"
#include "vorn/core/Vector3.h"

namespace zel {

class AnchorPlate;
class RebarBatch;
class RebarData;

// One bar run or anchor plate taken into the grid.
struct TieGridBox {
    VORN::Vector3 boxMin = VORN::Vector3::ZERO, boxMax = VORN::Vector3::ZERO;
    int32_t groupCode = 1;  // 0: the row or column through this box is always tied
    int32_t side = 0;       // bars: 1 second list, 0 first; plates: 1
    float barRadius = 0;
    float tieRadius = 0;
    bool plateFlag = false;
    bool isPlate = false;
    RebarBatch* targetGroup = nullptr;  // receives the ties made at this box; none for plates
};
using TieGridRow = std::vector<TieGridBox>;

// The rows of a grid in one list: the boxes of every row one after another, row r from
// start[r] up to start[r + 1].
struct TieGridRows {
    std::vector<TieGridBox> boxes;
    std::vector<size_t> start;

    size_t size() const { return start.empty() ? 0 : start.size() - 1; }
    bool empty() const { return size() == 0; }
    std::span<const TieGridBox> operator[](size_t r) const
    {
        return {boxes.data() + start[r], boxes.data() + start[r + 1]};
    }
    void clear()
    {
        boxes.clear();
        start.clear();
    }
};

// One placed tie.
struct TieRecord {
    float radius = 0;
    VORN::Vector3 start = VORN::Vector3::ZERO, end = VORN::Vector3::ZERO;
    float wrappedRadiusStart = 0, wrappedRadiusEnd = 0;
    float startOffset = 0, endOffset = 0;
    int32_t turnCode = 0;
    RebarBatch* targetGroup = nullptr;
};

// Layout of one tie grid; the member initialisers are its defaults.
struct TieGridLayout {
    int32_t defaultTurn = 4;
    int32_t reservedA = 2;
    int32_t axisU = 0, axisV = 1, normalAxis = 2;
    int32_t endFlagsA = 3, endFlagsB = 3;  // bit 1 low end, bit 2 high end kept clear
    int32_t anchorRow = 0, anchorColumn = 0;
    int32_t reservedB = 0, reservedC = 0;
    float spacingTolerance = 0.015f;
    int32_t rowPeriod = 2, columnPeriod = 2;
    int32_t alternateRows = 0;
    float rowGap = 0, columnGap = 0;
    std::set<int32_t> forcedRows, forcedColumns, patternRows, patternColumns;  // negative: from the end
    std::vector<TieGridBox> boxesA, boxesB;
    TieGridRows rowsA, rowsB;  // of the last walk
    bool equalRadii = false;
    int32_t outputMode = 4;  // 4 shrouding wires, else straight tie bars
    float tieExtension = 0;
    bool mergeRowsA = false, mergeRowsB = false;
    // Set: generateTies only fills `ties`; the caller lays them (applyTies) when it has gathered
    // the ties of several grids.
    bool deferApply = false;
    // Set: the walk works out every column's flags again for each row and keeps the walked
    // crossings in an ordered set, as first written (the same ties; kept to check against).
    bool literalWalk = false;

    // Ties of the last generation per target group (groups of the boxes without ties are listed
    // with none).
    std::map<RebarBatch*, std::vector<TieRecord>> ties;
};

TieGridLayout barSpecDefaults();

// Boxes of the bars' runs along axisU or axisV (hoops: their outline's box; hoop type 12 and
// sloping runs give none) to boxesB (secondList) or boxesA.
void appendBarBoxes(TieGridLayout& layout, const std::vector<std::shared_ptr<RebarData>>& bars,
                    RebarBatch* targetGroup, float tieRadius, int32_t groupCode, bool secondList,
                    const std::optional<VORN::Matrix4>& transform = std::nullopt);
// Boxes of the plates of types 1 to 3 to boxesB.
void appendPlateBoxes(TieGridLayout& layout, const std::vector<std::shared_ptr<AnchorPlate>>& plates,
                      float tieRadius, int32_t groupCode, bool plateFlag,
                      const std::optional<VORN::Matrix4>& transform = std::nullopt);
void clearTieGrid(TieGridLayout& layout);

// Groups boxes into rows along the primary axis (0.0005 apart at most), merging neighbouring
// rows when asked. Exposed for tests.
std::vector<TieGridRow> groupTieGridRows(const std::vector<TieGridBox>& boxes, int32_t primaryAxis,
                                         int32_t secondaryAxis, bool merge);
// The same rows into one list (its storage reused).
void groupTieGridRows(const std::vector<TieGridBox>& boxes, int32_t primaryAxis, int32_t secondaryAxis, bool merge,
                      TieGridRows& rows);

// Builds the rows and columns, walks the grid and places the ties into layout.ties, then applies
// them to the target groups. rowStart/columnStart: 1 from the first, other non-zero from the last,
// 0 two passes from both ends; bit 0 of value ties the first and last rows throughout.
void generateTies(TieGridLayout& layout, int32_t rowStart, int32_t columnStart, int32_t value);

// Makes the target groups hold exactly one live generated bar per tie (kind 32 for shrouding
// wires, else 1), reusing and restoring bars before creating new ones and flagging the rest
// removed.
void applyTies(const TieGridLayout& layout);

}  // namespace zel
