// One detail sheet that a recognition run found in a floor's reference drawing (or that a
// component-list import made): where it lies, what its tables say, and the reverse model built
// from it. Owned by the floor's ParmTabSearchProssor through a raw pointer.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reverse/SearchParams.h"
#include "reverse/TabPhaseResoult.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/Vector2.h"
#include "vorn/core/Vector3.h"

namespace zel {

class ArchiveWriter;
class BaseObject;
class Loader;
class MultiLine;
class SegmentProcessor;
class SingleLine;
class StrReferenceGraph;

// Left, top, right, bottom (minX, maxZ, maxX, minZ) in drawing coordinates.
using SheetRect = std::array<float, 4>;

// One table cell (the sheet record names it DwgDraw_SingleSubPlate::tabItem).
struct tabItem {
    SheetRect rect{};
    // Row and column span in the grid of the cell's sub-table; -1 until the grid is built.
    int32_t firstRow = -1, lastRow = -1, firstColumn = -1, lastColumn = -1;
    bool transposed = false;  // the cell's table is read transposed
    uint64_t kinds = 0;       // cell-kind flags
    std::vector<textItem*> texts;                // owned by the table's texts
    std::vector<const SingleLine*> lines;        // inner lines of the table inside the cell
    std::vector<const SingleLine*> edgeLines;    // those of lines that are detached border lines
    bool claimed = false;  // holds another cell, or belongs to a header
    float width = 0;
};

// A table region of a sheet with its lines, texts and cells.
struct SheetTable {
    SheetRect rect{};
    std::vector<const SingleLine*> borderLines;
    std::vector<const SingleLine*> innerLines;
    // Border lines the grid step moved out of borderLines; each is also in innerLines.
    std::vector<const SingleLine*> detachedLines;
    std::vector<std::shared_ptr<textItem>> texts;
    std::vector<std::shared_ptr<tabItem>> cells;
    // Sub-tables, each a list of rows of cells.
    std::vector<std::vector<std::vector<tabItem*>>> rowBlocks;
    // The cells as they were when the table was cut out by its header.
    std::vector<std::shared_ptr<tabItem>> allCells;
    std::vector<SheetRect> regionRects;
    bool horizontalHead = false;
};

// A table head taken from the user's head ranges: rows of words, and whether it heads the columns
// (horizontal) or the rows of its table.
struct TableHeadTemplate {
    bool horizontal = true;
    std::vector<std::vector<std::string>> rows;
};
// Head kind (1 component, 2 rebar, 3 truss bar, 4 embedded part, 5 multi-component) to templates.
using TableHeadMap = std::map<int32_t, std::vector<TableHeadTemplate>>;

// One bar recognised in a drawing view.
struct rebarData2D {
    std::vector<std::array<float, 2>> points;
    std::vector<VORN::Vector3> points3D;
    float halfSpacing = 0;
    uint32_t startEnd = 1;  // 1 straight, 3 hook at 90 degrees, 4 hook at 45 degrees
    uint32_t endEnd = 1;
    float factor = 5.0f;
    std::array<float, 2> startPoint{}, endPoint{};
    float length1 = 0, length2 = 0;
    std::array<float, 2> startDir{}, endDir{};
    float rowUnitLength = 0;
    bool discarded = false;

    // Turns the bar end for end; twice gives the same record back.
    void reverse();
    bool operator==(const rebarData2D&) const = default;
};

// A place on a mark's leader where a bar is marked.
struct MarkTarget {
    std::shared_ptr<rebarData2D> bar;  // null until a bar is attached
    std::array<float, 2> direction{};  // unit direction of the leader there
    std::array<float, 2> point{};
};

// A text of a view equal to the mark of a rebar row or the name of an embedded-part row.
struct SheetMark {
    textItem* text = nullptr;  // owned by the view's text lists
    std::vector<std::vector<std::array<float, 2>>> leaders;
    std::vector<MarkTarget> targets;
    int32_t openingIndex = 0;  // outline line of the opening an embedded part belongs to; 0 none
};

// A lifting point on a truss box of a plan view.
struct LiftingPoint {
    float x = 0, z = 0;
    int32_t boxIndex = 0;
};

// A drawing view of the component on a sheet (a plan or a section). The contents step fills the
// fields below; the view steps classify it and fill the rest.
struct SheetView {
    SheetRect clusterRect{};  // the box grown by everything assigned to the view
    SheetRect rect{};         // the box of the outline cluster before any assignment
    int32_t kind = 4;         // 4: not yet classified
    std::vector<const SingleLine*> outlineLines;
    std::vector<const SingleLine*> trussLines;
    std::vector<const SingleLine*> barLines;
    std::vector<const SingleLine*> extraLines;
    std::vector<const SingleLine*> otherLines;
    std::vector<std::shared_ptr<textItem>> noteTexts;
    std::vector<std::shared_ptr<textItem>> texts;
    // Written by the view steps.
    std::vector<SheetRect> trussBoxes;
    std::vector<LiftingPoint> liftingPoints;
    std::shared_ptr<MultiLine> outline;  // line 0 the slab's boundary, then the openings; may be null
    std::vector<std::shared_ptr<rebarData2D>> bars;
    std::vector<SheetMark> rebarMarks;
    std::vector<SheetMark> embedMarks;
};

// Tolerances of the outline step: angle of collinear pieces, their distance, and how far every
// merged line is lengthened at both ends.
struct OutlineTolerances {
    float angle = 0.008726535f;
    float mergeDistance = 0.001f;
    float extension = 0.005f;
};

// The slab outline of a view with its openings, or none (outline reset to null).
void findViewOutline(const OutlineTolerances& tolerances, SheetView& view);
// True when the view has no outline, or no edge of its boundary longer than 0.3 runs along an axis.
bool hasNoLongAxisEdge(const SheetView& view);
// One box per group of truss lines of the view, appended to trussBoxes.
void findTrussBoxes(SheetView& view);

// Joins the pieces of one bar among the view's bars (the joined ones are marked discarded).
void joinBarPieces(SheetView& view);
// The short strokes of a view's bar lines that no double line took, and how near an end they must
// lie: nearDistance = 2 x half spacing + 0.0004, farDistance = half spacing x 15 x 0.71.
struct BarEndClassifier {
    SegmentProcessor* processor = nullptr;
    float nearDistance = 0, farDistance = 0;
    std::vector<bool> used;  // strokes counted for an end already
};
// 0 plain end, 1 end strokes only (a 90-degree hook), 2 a far stroke only, 3 both (45 degrees).
int classifyBarEnd(BarEndClassifier& classifier, const std::array<float, 2>& end, const std::array<float, 2>& neighbour);

// ---- Mark leaders (SheetMarkLeaders.cpp) --------------------------------------------------------
// The merged straight lines of a view that leaders are made of; a used entry is removed.
struct LeaderPool {
    struct Entry {
        VORN::Vector2 p0, p1;
        bool removed = false;
    };
    LeaderPool() = default;
    explicit LeaderPool(const std::vector<const SingleLine*>& lines);
    std::vector<Entry> entries;
};
// A pool entry that may start a mark's leader: 1 horizontal line beside the text, 2 vertical
// line beside it, 3 oblique line ending near it; distance positive outside the text box.
struct LeaderCandidate {
    int32_t segment = -1;
    float distance = 0;
    int32_t kind = 0;
};
struct TargetCandidate {
    int32_t weight = 0;
    VORN::Vector2 direction, point;
    float deviation = 0;
};
// How the segment p0-p1 lies at the text (factors 0.6 and 0.4); an oblique segment's nearer end
// becomes p0.
std::optional<LeaderCandidate> classifySegmentAtText(float f1, float f2, const textItem& text, VORN::Vector2& p0,
                                                     VORN::Vector2& p1);
bool leaderCandidateBefore(const LeaderCandidate& a, const LeaderCandidate& b);
void findFirstLeaderSegment(LeaderPool& pool, std::vector<const SingleLine*>& lines, float& estimate, SheetMark& mark);
void findLeaderAcrossCircle(LeaderPool& pool, SheetMark& mark, float estimate);
void chainLeaderSegments(LeaderPool& pool, std::vector<std::array<float, 2>>& polyline);
void extendLeader(LeaderPool& pool, SheetMark& mark);
void findLeaderBranch(LeaderPool& pool, SheetMark& mark);
void addTargetCandidate(std::vector<TargetCandidate>& candidates, const VORN::Vector2& point, const VORN::Vector2& direction,
                        float deviation, int32_t weight);
void findLeaderTargets(SheetView& view, std::vector<const SingleLine*>& lines);

class DwgDraw_SingleSubPlate {
public:
    using textItem = zel::textItem;

    using tabItem = zel::tabItem;

    using rebarData2D = zel::rebarData2D;

    // A frame line of the cluster that produced the sheet.
    struct FrameLine {
        std::array<float, 2> a{}, b{};
        const SingleLine* line = nullptr;  // owned by the reference drawing
    };

    // Takes the next running id (safe on any thread); the caller attaches a result.
    DwgDraw_SingleSubPlate();
    ~DwgDraw_SingleSubPlate();
    DwgDraw_SingleSubPlate(const DwgDraw_SingleSubPlate&) = delete;
    DwgDraw_SingleSubPlate& operator=(const DwgDraw_SingleSubPlate&) = delete;

    // The sheet record of the archive. load raises LoaderError on short or broken bytes; a sheet
    // without result gets a fresh one first.
    void save(ArchiveWriter& writer) const;
    void load(Loader& loader, int32_t version);

    // ---- Tables (SheetTableGrid.cpp) -------------------------------------------------------------
    // Cells of every table from its rules and texts (a: line distance, b: distance of a rule's end
    // from the table's edge); with head ranges, small tables drawn inside an oversized cell are cut
    // out as tables of their own. Then the cell texts are cleaned, joined and the cells ordered.
    void buildTableGrids(const std::vector<SheetRect>& headRects, float a, float b);
    // Finds the head templates in the tables, splits a table holding several heads into one
    // table per head, cuts off cells after an empty ruled stretch of more than maxEmpty text
    // heights, and arranges the cells of every table into rows (gaps filled with empty cells).
    void findTableHeads(const TableHeadMap& heads, int32_t maxEmpty);
    // Classifies the cells of every table, turns key-value blocks into rows, cuts the rows into
    // sub-tables at their header rows and gives every cell its row and column span.
    void buildSubTables(const TableHeadMap& heads);
    // Header rows and their inheritance, then every data row into the result (component, bar and
    // embedded-part records); completes the component and bar records and chooses the sheet's
    // own component record.
    void parseSheetTables();
    // ---- Views (SheetViews.cpp) -------------------------------------------------------------------
    // Kinds of the views (formwork plan, reinforcement plan, sections), with the truss boxes of the
    // two plans; with more than four views those without a long axis-parallel edge are dropped.
    void classifyViews();
    // Texts of the views equal to a rebar row's mark or a cable-box row's name (SheetViewMarks.cpp).
    void collectMarks();
    // The slab thickness shown by the wide sections (0.02 .. 0.2 m; otherwise the table's value).
    void findThickness();
    // Lifting points drawn as V symbols on the truss axes of the formwork plan.
    void findLiftingPoints();
    // Bars of the reinforcement plan from the double lines of its bar layer (SheetBars.cpp).
    void findBars();
    // Leaders of the marks of every view, the places they mark, and the bars bound to the rebar
    // rows through them (SheetMarkLeaders.cpp).
    void traceMarkLeaders();
    // The bars of the reinforcement plan that a bar mark's targets pick, with the row's radius.
    void assignMarkedBars();
    // Embedded-part marks and lifting points of the formwork plan moved into the reinforcement
    // plan, the outline copied back, embedded-part marks bound to openings (SheetViewTransfer.cpp).
    void transferFormworkView();
    // ---- Completion (SheetCompletion.cpp) ---------------------------------------------------------
    // Everything the reverse model needs was read: thickness range of a slab panel, sizes, the
    // component record, rebar rows, truss rows and embedded-part counts.
    bool isComplete() const;
    // "3120*2400*(60+70)" for a slab panel, "3120*2400*200" for other components (millimetres).
    std::string sizeText(const PlateInfo* p) const;

    // ---- Copies (SheetCopies.cpp) -------------------------------------------------------------
    // The frame and name rectangles, the source link, a deep copy of the result (decoded into a
    // temporary first; raises LoaderError when it does not read back), then the model.
    static void copyFromSheet(DwgDraw_SingleSubPlate& copy, DwgDraw_SingleSubPlate& source);
    // The slot, the generated pose, a copy of the sheet drawing and of the live reverse model
    // (same id, same owner). Nothing when the source has no live model.
    static void copyModelFromSheet(DwgDraw_SingleSubPlate& copy, DwgDraw_SingleSubPlate& source);

    int32_t runningId = 0;
    int32_t storedId = 0;
    uint64_t uniqueId = 0;
    std::shared_ptr<TabPhaseResoult> result;
    std::shared_ptr<BaseObject> revModel;
    std::shared_ptr<StrReferenceGraph> sheetGraph;
    std::shared_ptr<BaseObject> matchedObject;
    uint64_t flags = 0;
    uint64_t flags2 = 0;
    SheetRect frameRect{};
    SheetRect slotRect{};
    SheetRect nameRect{};
    // A naming range gave the sheet its naming rectangle in this run (a rectangle may lie on the
    // drawing's axes, so its edges cannot tell). Not stored.
    bool nameRectSet = false;
    VORN::Vector3 revModelPosition;
    VORN::Quaternion revModelOrientation = VORN::Quaternion::IDENTITY;
    // As a project file gave them, until relinkModels takes them: the id of the matched position
    // and whether the generated pose above was read.
    int32_t storedMatchId = 0;
    bool storedPoseRead = false;
    DwgDraw_SingleSubPlate* sourceSheet = nullptr;  // not owned
    std::vector<SheetTable> tables;
    std::vector<SheetView> views;
    std::vector<FrameLine> frameLines;
    const std::vector<SearchParams::KeywordRule>* keywordRules = nullptr;  // the run's links, not owned
    int32_t rebarGradeOverride = 4;
};

// A new sheet record with the next running id, no result and the identity orientation.
DwgDraw_SingleSubPlate* newDrawingRecord();

}  // namespace zel
