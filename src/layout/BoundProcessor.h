// Texts and boxes of one drawing view that must not overlap each other or the fixed geometry
// they describe. Each item is one or more axis-aligned boxes, an anchor and the rectangle the
// anchor may move in; arrange rasterises everything into an occupancy grid and moves each
// movable item, cell by cell, to a nearby place where it overlaps the others least.
//
// Drawing coordinates (x right, y up) in model units, single precision. A processor is used by
// one thread and shares nothing.
#pragma once

#include <algorithm>
#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vorn/core/UTFString.h"
#include "vorn/core/Vector2.h"

namespace zel {

class TextAdvanceTable;

class BoundProcessor {
public:
    // left, top, right, bottom (top >= bottom)
    struct Rect {
        float left = 0, top = 0, right = 0, bottom = 0;
        float width() const { return right - left; }
        float height() const { return top - bottom; }
        bool operator==(const Rect&) const = default;
        // Grows the rectangle to cover `r`; the first one taken is copied as it is.
        void unite(const Rect& r, bool& taken)
        {
            if (!taken) {
                *this = r;
                taken = true;
                return;
            }
            left = std::min(left, r.left);
            right = std::max(right, r.right);
            top = std::max(top, r.top);
            bottom = std::min(bottom, r.bottom);
        }
    };

    struct Run {
        int32_t row = 0, end = 0, start = 0;  // columns [start, end)
    };

    class BoundData {
    public:
        BoundData(const VORN::Vector2& position, const VORN::Vector2& allowedMin, const VORN::Vector2& allowedMax,
                  int32_t kind, int32_t weight);
        virtual ~BoundData() = default;
        virtual void noop() {}
        // Bounding and reach rectangles from the boxes.
        virtual void computeBox();

        // Overlap of the first box (of the whole item) with the other items in the current
        // grid: the weight of the others under it. All bits set when disabled or without boxes.
        uint32_t firstBoxOverlap() const;
        uint32_t overlapCount() const;
        VORN::Vector2 placed() const { return position + displacement; }

        VORN::Vector2 position;
        VORN::Vector2 displacement{0, 0};
        std::vector<Rect> boxes;
        Rect bounding;
        Rect reach;
        int32_t weight = 0;
        std::map<std::string, std::any> map;
        int32_t bestOffset[2] = {0, 0};
        uint32_t bestOverlap = ~0u;
        int32_t ownCount = 0;
        int32_t counter = 1;
        int32_t kind = 0;  // 5 text, 6 fixed obstacle
        VORN::Vector2 allowedMin, allowedMax;
        std::vector<Run> runs;
        std::vector<std::pair<int32_t, int32_t>> boxRuns;
        std::vector<int32_t> boxOwnCounts;
        int32_t allowedCells[4] = {-1, 0, -1, 0};  // x0, x1, y0, y1
        int32_t area = 0;
        BoundProcessor* owner = nullptr;
        uint8_t enabled = 1;

    protected:
        void computeReach();
    };

    class TextData : public BoundData {
    public:
        TextData(const VORN::Vector2& position, const VORN::Vector2& allowedMin, const VORN::Vector2& allowedMax,
                 const VORN::UTFString& text, float height, float widthFactor, int32_t alignment, float angle,
                 int32_t weight, bool square, const TextAdvanceTable* advances = nullptr);
        // Line boxes from the glyph advances, aligned, rotated and optionally squared.
        void computeBox() override;

        VORN::UTFString text;
        float angle = 0;  // radians, counter-clockwise
        int32_t alignment = 0;
        float height = 0;
        float widthFactor = 1;
        uint8_t square = 0;
        const TextAdvanceTable* advances = nullptr;  // the overlay font's when null
    };

    BoundProcessor() = default;
    ~BoundProcessor();
    BoundProcessor(const BoundProcessor&) = delete;
    BoundProcessor& operator=(const BoundProcessor&) = delete;

    // A movable item; the caller fills its boxes and calls computeBox.
    BoundData* addBox(const VORN::Vector2& position, const VORN::Vector2& allowedMin, const VORN::Vector2& allowedMax,
                      int32_t kind, int32_t weight);
    TextData* addText(const VORN::Vector2& position, const VORN::Vector2& allowedMin, const VORN::Vector2& allowedMax,
                      const VORN::UTFString& text, float height, float widthFactor, int32_t alignment, float angle,
                      int32_t weight, bool square);
    // An obstacle (kind 6, never moved) of one rectangle.
    BoundData* addFixedBox(const Rect& box, int32_t weight);
    // Places every enabled item in three passes; text height t sets the unit of the grid. Fewer
    // passes (0: only the grid) serve to measure a scene before placing.
    BoundProcessor& arrange(float textHeight, int passes = 3);

    // Grid cells under the item's runs (tests and the dimension layout read them).
    uint32_t cellSum(const std::vector<Run>& runs, size_t first, size_t end) const;

    std::vector<std::unique_ptr<BoundData>> items;
    std::vector<std::unique_ptr<BoundData>> fixedItems;
    std::vector<TextData*> texts;
    // Sum of the weights covering each cell; 16-bit cells with saturating addition, so the most
    // crowded spot never reads as free.
    std::vector<uint16_t> grid;
    std::vector<uint16_t> scratch;
    std::vector<uint32_t> prefix_;  // per row: columns + 1 running sums
    std::vector<uint8_t> rowDirty_;
    std::vector<uint64_t> rowCellsSummed_;  // per row: cells summed run by run since its running sums were made
    uint64_t columns = 0, rows = 0;
    float gridLeft = 0, gridTop = 0, gridRight = 0, gridBottom = 0;
    float cellSize = 0;
    float unitFactor = 1.0f;
    // Tests an offset by actually moving the item's runs in the grid and back, as the placement
    // is defined; the default measures the same overlap from row sums without touching the grid.
    bool literalSearch = false;
    // Keeps the row sums for every tried offset. By default a search that has summed more rows
    // than an eighth of the cells its item can reach switches to a summed-area table of that
    // window (the grid does not change during one search), which gives each box's sum from four
    // cells.
    bool rowSumsOnly = rowSumsOnlyOnThisThread;
    // The rowSumsOnly a processor made on the calling thread starts with (the drawings' tests
    // compare whole sheets drawn either way).
    static thread_local bool rowSumsOnlyOnThisThread;
    // Searches of arrange that switched to the window's table (tests read it).
    uint64_t windowSearches = 0;
    // Tests every offset as first written, each box's rectangle and the grid's and the window's
    // edges looked up again from its runs at every offset. By default a search takes the item's
    // box rectangles and the offsets that keep them in the grid and in the window once; the
    // overlaps, the steps and the placement are the same.
    bool formerOffsetTest = formerOffsetTestOnThisThread;
    static thread_local bool formerOffsetTestOnThisThread;
    // Makes a changed row's running sums at its first sum after the change, and zeroes the whole
    // window table before filling it and a grid made afresh before stamping it, as first
    // written. By default a changed row is summed over each run asked for until those runs have
    // covered as many cells as the row holds, and only then are its running sums made again; the
    // table's first row and column alone are zeroed, and a new grid is taken as it is allocated
    // (zeroed). The sums are the same.
    bool formerGridSums = formerGridSumsOnThisThread;
    static thread_local bool formerGridSumsOnThisThread;

    // One placement search of arrange: the item, the cell it started from (none when it overlapped
    // nothing and was left alone) and the cells it moved by.
    struct SearchStep {
        const BoundData* item = nullptr;
        bool searched = false, moved = false;
        int32_t cx = 0, cy = 0, dx = 0, dy = 0;
    };
    // When set, arrange appends every search to it in order; the placement is the same either way.
    std::vector<SearchStep>* searchLog = nullptr;

private:
    // Sum of grid row `row` over columns [start, end), from the row's running sums.
    uint32_t rowSum(int32_t row, int32_t start, int32_t end)
    {
        if (rowDirty_[size_t(row)]) return changedRowSum(row, start, end);
        const uint32_t* p = prefix_.data() + size_t(row) * (columns + 1);
        return p[end] - p[start];
    }
    // rowSum of a row changed since its running sums were made.
    uint32_t changedRowSum(int32_t row, int32_t start, int32_t end);
    // The cells of the grid one item's search can reach, and their summed-area table once built.
    struct SearchWindow {
        int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // columns [x0, x1), rows [y0, y1)
        uint64_t rowsSummed = 0;
        bool built = false;
        std::unique_ptr<uint32_t[]> table;  // (rows + 1) x (columns + 1), wrapping sums
        size_t capacity = 0;
    };
    void openWindow(const BoundData& item, int32_t left, int32_t right, int32_t down, int32_t up);
    void buildWindowTable();
    SearchWindow window_;
    void buildGrid();
    void rasterise(BoundData& item);
    void stamp(BoundData& item);
    void addRuns(const BoundData& item, int32_t dx, int32_t dy, int sign);
    void findFreeOffset(BoundData& item);
    // Overlap after moving the item by (dx, dy) cells; -1 or -2 when not allowed.
    int64_t tryOffset(BoundData& item, int32_t dx, int32_t dy, int32_t cx, int32_t cy);
    int64_t tryOffsetAsFirstWritten(BoundData& item, int32_t dx, int32_t dy, int32_t cx, int32_t cy);
    // One box's cells: rows [row0, row1], columns [col0, col1).
    struct BoxCells {
        int32_t row0 = 0, row1 = 0, col0 = 0, col1 = 0;
    };
    // The searched item's boxes that have cells, and the offsets (inclusive ranges) that keep
    // every one of them in the grid and in the search window; set by prepareBoxes.
    std::vector<BoxCells> boxCells_;
    int32_t gridDx_[2] = {0, 0}, gridDy_[2] = {0, 0}, windowDx_[2] = {0, 0}, windowDy_[2] = {0, 0};
    int32_t hullSpan_[2] = {0, 0};  // columns, rows of the boxes' hull
    void prepareBoxes(const BoundData& item);
};

}  // namespace zel
