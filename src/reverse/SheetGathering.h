// The lines and texts a recognition run copies out of the reference drawing, by layer category,
// and the grouping of line rectangles into clusters (sheets, tables, views, truss boxes).
//
// Entries are shared by the sheet tasks of a run: their rectangles and positions are fixed once
// gathering has ended, and an entry is taken by exactly one task through an atomic claim.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "reverse/DwgDraw_SingleSubPlate.h"
#include "reverse/ParmTabSearchProssor.h"
#include "vorn/core/Vector2.h"

namespace zel {

class SingleLine;
class TextElement;

// An atomic taken-mark of one shared entry. Copies take the value as it is (copies are made only
// while one thread owns the list: gathering, sorting, local lists of a task).
class EntryClaim {
public:
    EntryClaim() = default;
    EntryClaim(const EntryClaim& other) : taken_(other.taken()) {}
    EntryClaim& operator=(const EntryClaim& other)
    {
        taken_.store(other.taken(), std::memory_order_relaxed);
        return *this;
    }

    bool taken() const { return taken_.load(std::memory_order_acquire); }
    // True for the one caller that takes the entry; false when it was taken before.
    bool claim() const
    {
        bool expected = false;
        return taken_.compare_exchange_strong(expected, true, std::memory_order_acq_rel);
    }

private:
    mutable std::atomic<bool> taken_{false};
};

// One gathered drawing line: the box of its finest tessellation and the line (owned by the
// reference drawing).
struct LineRect {
    SheetRect rect{};  // minX, maxZ, maxX, minZ
    const SingleLine* line = nullptr;
    // The sheet (index into the run's sheets) that takes the entry; -1 none. Fixed by the frame
    // stage before the sheet tasks start.
    int32_t owner = -1;
    EntryClaim claim;

    float minX() const { return rect[0]; }
    float maxZ() const { return rect[1]; }
    float maxX() const { return rect[2]; }
    float minZ() const { return rect[3]; }
    bool claimed() const { return claim.taken(); }
};

// One gathered drawing text: its position in world plan coordinates and the element (owned by
// its text batch).
struct TextPoint {
    VORN::Vector2 pos;  // (x, z)
    TextElement* element = nullptr;
    int32_t owner = -1;
    EntryClaim claim;

    bool claimed() const { return element == nullptr || claim.taken(); }
};

// The eleven lists of one run. Each list is written by its own gathering task only; afterwards
// the entries are read by every task and only their claims change.
struct ParmTabSearchProssor::SLAndTextForThread {
    static constexpr int kLineLists = 8;

    std::vector<LineRect> frameSL;        // 0: category 19, sheet frames
    std::vector<LineRect> tableBorderSL;  // 1: category 20, table borders
    std::vector<LineRect> outlineSL;      // 2: category 21, component outlines
    std::vector<LineRect> trussSL;        // 3: category 22, truss bars
    std::vector<LineRect> cat24SL;        // 4: category 24
    std::vector<LineRect> nonFrameSL;     // 5: objects in neither 19 nor 20
    std::vector<LineRect> nonViewSL;      // 6: objects in none of 21 to 24
    std::vector<LineRect> bottomBarSL;    // 7: category 23, bottom bars
    std::vector<TextPoint> allTexts;      // 8: every text batch
    std::vector<TextPoint> plainTexts;    // 9: batches outside text category 5
    std::vector<TextPoint> leaderTexts;   // 10: batches of text category 5, leader notes

    // The line lists in the order above (0 .. 7).
    std::vector<LineRect>* lineList(int index);
    // Fixes the owner of every entry of every list: the first sheet, in list order, whose frame
    // holds the entry by the tests of the sheet-contents step. A run thus gives the same sheet
    // the same entries however its sheet tasks are scheduled. One pass over each list, the frames
    // found through a grid of cells about one frame in size.
    void assignOwners(const std::vector<DwgDraw_SingleSubPlate*>& sheets);

    // The entries each sheet takes, by list: [list][sheet] -> indices in list order (filled by
    // assignOwners; lines 0 .. 7, texts 0 .. 2 for lists 8 .. 10).
    std::vector<std::vector<std::vector<uint32_t>>> lineOwned, textOwned;
    // Entries visited by the owner pass and the sheet steps, and whether the sheet steps scan
    // whole lists instead (RunHooks; the owner pass is then not counted).
    std::atomic<int64_t> visited{0};
    bool scanWholeLists = false;
};

// ---- Clustering -------------------------------------------------------------------------------

struct RectCluster {
    SheetRect rect{};
    std::vector<const SingleLine*> lines;
};

// True when the rectangles touch within t (overlap and containment included).
bool rectsTouch(const SheetRect& a, const SheetRect& b, float t);
SheetRect rectUnion(const SheetRect& a, const SheetRect& b);

// Adds one entry to the clusters and claims it; true unless it lay inside the cluster it joined.
bool joinCluster(std::vector<RectCluster>& clusters, float t, const LineRect& item);
// Groups the unclaimed entries into the connected components of touching within t, in the order
// their first member was met, claiming every entry. dropSmall removes the clusters smaller in
// both directions than 15 % of the widest cluster's width.
std::vector<RectCluster> clusterLineRects(std::vector<LineRect>& items, float t, bool dropSmall);

// The box of the finest tessellation of the line (points as (x, z)); false for a line without
// vertices.
bool tessellatedBox(const SingleLine& line, SheetRect& out);
// The box of every line with vertices, in order.
std::vector<LineRect> lineRectsOf(const std::vector<const SingleLine*>& lines);

// Ascending minX (lines) or x (texts); values within 0.01 count as equal and are ordered by minZ
// or z. The tolerance is applied through bands (a strict weak order).
void sortLineRects(std::vector<LineRect>& items);
void sortTextPoints(std::vector<TextPoint>& items);

// ---- Sheet contents ----------------------------------------------------------------------------

// For each box in order, the unclaimed lines that reach into it grown by t (a point strictly
// inside, or an edge crossing or running along an edge of the grown box), repeated until a pass
// adds nothing; each accepted line grows its box and is claimed.
std::vector<std::vector<const SingleLine*>> assignLinesToBoxes(std::vector<SheetRect>& boxes,
                                                               std::vector<LineRect>& items, float t);
// For each box in order, the unclaimed texts with a non-blank text whose item box overlaps the
// box within t; each grows its box and is claimed.
std::vector<std::vector<std::shared_ptr<textItem>>> assignTextsToBoxes(std::vector<SheetRect>& boxes,
                                                                       std::vector<TextPoint>& texts, float t);
// Edges of the lines together (n vertices give n - 1 edges, n when closed).
size_t edgeCount(const std::vector<const SingleLine*>& lines);

}  // namespace zel
