// The reverse-modelling processor a floor owns: the detail sheets found in the floor's reference
// drawing (or made by a component-list import), the parameters of the last run, the truss codes,
// embedded-part names, table-head templates and keyword lists, and the processor's block of the
// floor record. Application thread only, except that a run's sheet task appends sheets.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "reverse/DwgDraw_SingleSubPlate.h"
#include "reverse/SearchParams.h"
#include "reverse/TabPhaseResoult.h"

namespace xl {
class Book;
class Sheet;
}  // namespace xl

namespace zel {

class ArchiveWriter;
class Loader;
class Shape3D;
class SingleLine;
class StrReferenceGraph;
class TabPhaseResoult;
class TextBatch;
class TextElement;
class ThreadTaskBase;
class FloorLayer;
struct LineRect;
struct TextPoint;

class BoundProcessor;
struct SketchImageSet;
struct ExportDxfParm;
class BaseObject;
class CreateUndo2;
class ObjectManager;
class UndoBase;
struct BuildingRecord;
struct PendingSheet;
struct PositionCandidate;
struct PanelFrames;
class plateSetting;
class subPlate;

// What reverse-model generation and commit need of the frame, installed by the window layer
// (unset in headless use): the scene's transforms brought up to date, the main viewport framing
// a box (centre, half sizes), the parsing dialog shown or hidden, and its refresh.
struct ReverseModelHooks {
    std::function<void()> updateAllTransforms;
    std::function<void(const VORN::Vector3&, const VORN::Vector3&)> zoomToBox;
    std::function<void(bool)> showParsingDialog;
    std::function<void()> refreshParsingDialog;
};
ReverseModelHooks& reverseModelHooks();

// The start storey a floor text such as "3F", "F3-5" or "-1" names (false, unchanged, for a
// text without digits or for 0).
bool startStoreyFromText(const std::string& text, int32_t& storey);
// The base level an elevation text such as "3.000~6.000", "3.000m" or "-0.050" names; a text
// that ends with its number (a bare "3.000") leaves it unchanged (false).
bool baseLevelFromText(const std::string& text, float& level);
// The represented kind of the reverse models of a component type (0 slab panel ... 4 flight).
uint32_t reverseModelKindOf(int32_t componentType);
// Whether a floor of the building holds a reference drawing layer, a recognition result of the
// kinds 1, 2, 3, 4 or 8, or a slab region, column, beam, wall or reverse model.
bool reverseBuildingHasContent(const BuildingRecord& building);
// A deep copy of a sheet's table results through the archive record (version 516), with the
// key; raises LoaderError when the bytes do not read back.
std::shared_ptr<TabPhaseResoult> copySheetResult(const TabPhaseResoult& source);
// Copies the lines whose first vertex lies in the box B and the texts standing in it (bounds
// included) from the source drawing into the target, moved into the slot; `shifted` gives texts
// that stand elsewhere for this copy (mark texts read from the formwork plan) their extra offset.
// Target layers join the categories of the source layers of the same names. The source is not
// changed.
// The drawing lines of a reference drawing (two vertices or more) in grid cells by their first
// vertex, with their order in the drawing's walk (layers by name, entities, lines).
struct DrawingLineIndex {
    struct Entry {
        float x = 0, z = 0;
        size_t order = 0;
        const std::string* layer = nullptr;
        const SingleLine* line = nullptr;
    };
    explicit DrawingLineIndex(const StrReferenceGraph& source);
    // The entries whose first vertex lies in the box (bounds included), in drawing order.
    void collect(const SheetRect& box, std::vector<const Entry*>& out) const;
    std::vector<Entry> entries;       // cell by cell, in drawing order within a cell
    std::vector<size_t> cellStarts;   // cell c holds entries [cellStarts[c], cellStarts[c + 1])
    // A grid of columns (x) by rows (z); cell c = row * columns + column.
    size_t columns = 1, rows = 1;
    float minX = 0, minZ = 0, cellWidth = 1, cellDepth = 1;
};
// With an index the lines are found through it (the same copies in the same order).
void copyDrawingRegion(const StrReferenceGraph& source, StrReferenceGraph& target, const SheetRect& B,
                       const SheetRect& slot, const std::map<const TextElement*, VORN::Vector3>& shifted,
                       const DrawingLineIndex* index = nullptr);
// A slab sheet that becomes a full slab region: thickness 0.01..0.2, truss and rebar rows, and a
// reinforcement plan with an outline, bar marks and truss boxes.
bool sheetQualifiesForSlabPanel(const DwgDraw_SingleSubPlate& sheet);
// The panel's turn about +Y (degrees) from the region's angle and the summed widths and heights
// of the truss boxes.
int32_t panelTurnFor(int32_t regionAngle, float widthSum, float heightSum);
// "图纸数量异常（<count>），已取消复制".
std::string copyRefusalText(int64_t count);

// One cell of the bar-sketch sheet: its texts, its lines (sheet coordinates after the layout),
// the size of its drawing, its offset in the sheet and its running number from 1.
struct SketchCell {
    std::shared_ptr<BoundProcessor> textBox;
    std::vector<std::shared_ptr<SingleLine>> lines;
    float width = 0, height = 0;
    std::array<float, 2> position{};
    int32_t index = 0;
};

// A row with its grouping key and the exact values the key was made from.
struct RowGroupKey {
    uint32_t key = 0;
    std::string exact;
    rebarInfo* row = nullptr;
};
// Appends the key of every row; the sketch labels enter in reading order (the rows keep theirs).
void hashRowsForGrouping(const std::vector<std::shared_ptr<rebarInfo>>& rows, std::vector<RowGroupKey>& out, bool isTruss);
// Sorts by key and numbers the groups from 1 into the rows' groupNo.
void assignGroupNumbers(std::vector<RowGroupKey>& pairs);
// The overlay polyline of a bar: its points, with a hook point of 10 half spacings before the
// first point (start kind 3: turned by 90 degrees, 4: by 45 degrees) and after the last.
std::vector<std::array<float, 2>> overlayBarPolyline(const rebarData2D& bar);

class ParmTabSearchProssor {
public:
    using Keyword = RowKeyword;
    using tabItem = zel::tabItem;

    // What a truss label of the sheets stands for: a standard truss type 0-15 (code), or the
    // truss-bar library entry named by text when text is not empty.
    struct TrussCode {
        int32_t code = 0;
        std::string text;  // bytes
    };
    using TrussLabelEntry = TrussCode;

    // A table-head template taken from the user's head ranges.
    using TableHead = TableHeadTemplate;

    ParmTabSearchProssor();
    ~ParmTabSearchProssor();
    ParmTabSearchProssor(const ParmTabSearchProssor&) = delete;
    ParmTabSearchProssor& operator=(const ParmTabSearchProssor&) = delete;

    // --- archive -------------------------------------------------------------------------------
    // The processor block of the floor record: sheets, truss codes, embedded-part names and the
    // keyword-list slots.
    void save(ArchiveWriter& writer) const;
    // Reads a block of a file of that version (keyword lists from 516 on) over what is held:
    // surplus sheets are deleted, missing ones made. Raises LoaderError on short or broken bytes;
    // what was read before stays.
    void load(Loader& loader, int32_t version);
    // What the sheet records have no room for: per sheet the id of the position its model is
    // matched to (0 for none) and the pose generation gave the model. False, and nothing
    // written, when no sheet has a model. Read by loadMatches into the sheets as they are, which
    // relinkModels then resolves; a list of another length, or a short one, is passed over whole.
    bool saveMatches(ArchiveWriter& writer) const;
    void loadMatches(Loader& loader);

    // --- operations ----------------------------------------------------------------------------
    // Puts every sheet's reverse model back where generation left it and drops position matches.
    void resetModels();
    // Frees every sheet record and empties the list.
    void clearDrawings();
    // The type choices of the truss-type list reach the parsed sheets' truss rows and their
    // truss bars (`applyTrussTypeLinks`).
    void confirmMatch() { applyTrussTypeLinks(); }
    // Rebuilds every truss and rebar row of every sheet from its sketch (length from the labels
    // when the table gave none, the bar formula from the labelled segments), then (with
    // recomputeWeight) fills the weights of rebar rows that have a length but no weight, from the
    // steel density (SheetBarRebuild.cpp).
    void rebuildBarsFromSketches();
    // Rows of two alternating diameters become one row per diameter (the smaller one inserted
    // before), the weights shared by count x radius squared.
    void splitTwoDiameterRows();

    // --- reverse models (RevModelGeneration.cpp, SheetCopies.cpp, RevModelPlacement.cpp,
    // RevModelCommit.cpp); application thread ------------------------------------------------
    // The whole generation: asks first when the reverse-model building holds anything (Cancel
    // changes nothing), then resets the matches, empties the undo history, clears the old
    // models of the reverse-model floor, makes one model per sheet, copies the models of copied
    // sheets, separates the keys, lays the models out in ten columns beyond the structural
    // model. False when nothing was generated (no sheets, no manager, Cancel).
    bool generateReverseModels();
    // Slot of every sheet without source sheet: the reinforcement plan's size or the component's,
    // at least 2 x 2, plus 0.5.
    void computeSlotSizes();
    // Every sheet without source sheet that has a reinforcement plan gets its own copy of the
    // plan's part of the reference drawing, laid into its slot (SheetDrawingCopies.cpp); the lines
    // are found through a grid index unless literalScan walks every line for every sheet.
    void buildSheetDrawings(bool literalScan = false);
    // The sheets' results go to their models (a region's first panel); a slab region also takes
    // the sheet drawing in its own frame on display layer 20.
    void attachSheetDrawings();
    // With slab sheets (component type 0): every qualifying sheet becomes a slab region of one
    // panel in the floor, with its outline, settings, truss bars and bottom bars
    // (SlabPanelsFromSheets.cpp). Sheets that do not qualify are left without model.
    void buildSlabPanels(FloorLayer& floor);
    // The bars of one panel of buildSlabPanels from the drawn bars along the panel's x and z (by
    // diameter key): spacings and diameters into the setting, the bottom and additional groups,
    // the shared bend multiple of 45-degree hooks and the end treatment of each edge.
    void buildPanelBars(subPlate& panel, plateSetting& setting, const PanelFrames& frames,
                        const std::map<int32_t, std::vector<rebarData2D*>>& alongX,
                        const std::map<int32_t, std::vector<rebarData2D*>>& alongZ);
    // A reverse model for every sheet without source sheet and without model, in the floor.
    void createReverseModels(BaseObject& floor);
    // Models into the grid of ten columns; the box of the grid (left 0, bottom 0).
    SheetRect layoutModels();
    // The models' poses become the poses that unmatching and the reset restore.
    void storeGeneratedPoses();
    // N - 1 copies of every sheet whose total count N is above 1 (each copy and the source then
    // count 1), laid out beyond the unmatched models. A sheet above kMaxCopiesPerSheet or a run
    // above kMaxCopiesPerRun copies is refused, as is a run whose records do not read back; then
    // nothing is copied. The number of copies, or -1 when refused.
    int32_t copySheetsByQuantity();
    static constexpr int32_t kMaxCopiesPerSheet = 1000;
    static constexpr int64_t kMaxCopiesPerRun = 20000;
    void layoutCopies(const std::vector<DwgDraw_SingleSubPlate*>& copies);
    // Every sheet gets a key; equal keys are separated in steps of 2^40 (models and panels take
    // the new key as id); each sheet's stored id takes its key.
    void makeSheetKeysUnique();
    // Places the model of the sheet that holds it (a panel stands for its region) on the
    // position. Refused, with a console note, when another sheet stands on that position. True
    // when the model was placed. No undo record.
    bool matchModel(BaseObject* model, BaseObject* position);
    // matchModel and one undo record of the match pushed.
    bool matchModelUndoable(BaseObject* model, BaseObject* position);
    // Takes the match of the sheet holding the model back: the model returns to its generated
    // pose, the position gets its option bits again.
    void unmatchModel(BaseObject* model);
    // The undo record of a match: undo unmatches, redo matches again.
    CreateUndo2* makeMatchUndo(BaseObject* model, BaseObject* position);
    // Moves the unmatched models along +z so that the lowest lies 8 beyond the largest member
    // position of the floor; the distance (0 when nothing moved).
    float shiftUnmatchedModels(BaseObject* floor);
    // The automatic matching over the floor's positions in three passes; every match one undo
    // record, the first offered to the stack and kept in group, the others its children.
    void matchPositions(UndoBase*& group, BaseObject* floor);
    std::vector<PositionCandidate> collectPositionCandidates(BaseObject& floor) const;
    std::vector<PendingSheet> collectPendingSheets() const;
    DwgDraw_SingleSubPlate* sheetOfModel(const BaseObject* model) const;
    // Whether a sheet other than `except` stands on the position.
    bool isMatchedPosition(const BaseObject* position, const DwgDraw_SingleSubPlate* except) const;
    // Asks whether the positions go, moves the matched models under their positions' owners and
    // the others (and models no sheet holds) to the first floor of the current building, then
    // discards the reverse-model building and the sheets.
    void commitReverseModels();
    // Empties the processor for another reference drawing.
    void clearSheets();
    // After a project was read: every sheet without model takes the model whose object id is its
    // stored id, its key from that id, and the model's pose as the pose that unmatching restores
    // (the generated pose where the file kept it); a model that was matched takes its position
    // again. The number linked.
    int32_t relinkModels(ObjectManager& manager);

    // --- recognition run (RecognitionRun.cpp) ---------------------------------------------------
    // The lists of one run (SheetGathering.h); shared by all its tasks.
    struct SLAndTextForThread;

    // Application thread: starts a run over refGraph with these parameters and returns at once
    // (without a worker pool the whole run happens before it returns). The sheets are discarded
    // first; the result arrives through finishSearch. Refused (false, with a console message)
    // while a run is under way.
    bool startSearch(const SearchParams& params);
    // True from startSearch until finishSearch has run.
    bool isSearching() const { return searching_.load(); }
    // Stops a run: no further step of it starts, the steps under way are awaited, and its finish
    // does nothing (exit, or the processor going away).
    void cancelSearch();

    // Stage 1 of a run: one list of line boxes from the lines of the objects, kept when inside a
    // sheet range (when the drawing has any), sorted by minX within 0.01, then minZ. Returns 0.
    int gatherLineRects(ThreadTaskBase* task, const std::vector<const Shape3D*>& objects,
                        std::vector<LineRect>& out) const;
    // Stage 1: the world plan positions of the batches' elements, sorted like the lines.
    int gatherTextPoints(ThreadTaskBase* task, std::vector<const TextBatch*> batches,
                         std::vector<TextPoint>& out) const;
    // Stage 2 set-up: sheets from clusters of frame lines of at least 3.0 x 3.0, with their keys.
    void makeSheetsFromFrames(ThreadTaskBase* task, const std::shared_ptr<SLAndTextForThread>& gathered);
    // Stage 2 work: the tables, views, lines and texts of one sheet, then its table grids.
    int gatherSheetContents(ThreadTaskBase* task, DwgDraw_SingleSubPlate* sheet,
                            const std::shared_ptr<SLAndTextForThread>& lists);
    // Stage 3 set-up: the head templates, then one analysis per sheet.
    void analyseSheets(ThreadTaskBase* task);
    // Templates of a head kind from the tables under the ranges.
    void collectTableHeads(int32_t headKind, const std::vector<SheetRect>& ranges);
    // One template from the head cells of a table inside the range (appended to the kind's list).
    static void readHeadTemplate(std::vector<TableHead>& entry, const SheetRect& range,
                                 const std::vector<std::shared_ptr<tabItem>>& cells);
    // Stage 3 work: the per-sheet pipeline. Returns 0.
    int analyseSheet(ThreadTaskBase* task, DwgDraw_SingleSubPlate* sheet);
    // The completion step after the last sheet analysis (SheetCompletion.cpp): sheet numbers
    // from the naming ranges, truss codes, the concrete-grade override, the bar rebuild, the
    // reading order.
    void finalizeSheets(ThreadTaskBase* task);
    // Truss type codes from the truss rows' names and the names of the cable-box rows; heights
    // that cannot be read are listed on the console once.
    void refreshTrussCodes();
    // Naming rectangles from the naming ranges (carried over to sheets of similar size) and the
    // numbers of the sheets from the texts inside them (found through the texts sorted by x; with
    // literalScan every text is tested for every sheet, the plain form for comparisons).
    void nameSheetsFromRanges(bool literalScan = false);
    // Sheets in reading order (rows of frames from the top) and their slots laid out in rows.
    void orderSheets();
    // Group numbers of the rebar rows and, separately, the truss rows of all sheets: equal bars
    // (length, grade, diameter and sketch; truss size text or type) share a number
    // (SheetRowGroups.cpp).
    void numberIdenticalRows();
    // The truss rows take the codes and size texts linked to their names, and their truss
    // bars' weights.
    void applyTrussTypeLinks();
    // Application thread, once the run has ended: the message, the busy mark, the overlay and the
    // parsing dialog.
    void finishSearch(ThreadTaskBase* task, int cancelled, int result);
    // ---- What a run shows (SheetOverlay.cpp) ----------------------------------------------------
    // The three overlay shapes refilled: frames, names, tables, views, outlines, truss boxes and
    // lifting points; the bound bars with their hooks; the marks with their leaders.
    void buildOverlay();
    void drawMark(const SheetMark& mark);
    // Shows or hides the three overlay shapes (with the reference drawing).
    void setOverlayVisible(bool visible);
    // Every rebar row's snapshot blob and its serial number, 1, 2, 3 ... over all sheets.
    void takeRowSnapshots();
    // ---- Bar sketches (SheetSketches.cpp) ------------------------------------------------------
    // One cell per rebar row and per truss row with its own sketch, two generated cells (straight
    // bar, truss) for a truss row without; the rows keep the cell indexes. Cells of A x B laid
    // out in rows of `columns`.
    void buildRebarSketchSheet(std::vector<SketchCell>& out, float A, float B, int32_t columns);
    // The sketch pictures as PNG bytes in the rows (once per run: nothing while sketchRenderer is
    // set). The floor, or the overlays and the reference drawing, are hidden meanwhile and shown
    // again on every way out.
    void encodeSketchImages();
    // The position key of a sheet from its frame and the least left and bottom of all frames.
    static int64_t sheetKeyOf(const SheetRect& frame, float minLeft, float minBottom);

    // What the run needs of the frame, installed by the window layer (tests install their own):
    // the busy mark of the graphics system, the console's progress bar, and what is shown when a
    // run has ended (layer settings refreshed, parsing dialog shown).
    struct RunHooks {
        std::function<void(bool)> setBusy;
        std::function<void(float)> showProgress;
        std::function<void(ParmTabSearchProssor&)> onFinished;
        // Called on the sheet's worker after its analysis (diagnostics); an exception it raises
        // counts as a failed sheet.
        std::function<void(const DwgDraw_SingleSubPlate&)> sheetAnalysed;
        // The sheet steps scan the whole of every shared list instead of the stretch that can lie
        // in the frame (the plain form, for comparisons).
        bool scanWholeLists = false;
    };
    static RunHooks& runHooks();

    // --- Varkon workbooks ------------------------------------------------------------------------
    // The flat component list basePath + "_bom计算书.xlsx"; true when saved.
    bool writeBomCalculationBook(const std::string& basePath) const;
    // Asks for a folder, sorts the sheets by their main number (natural order) and writes
    // "Varkon数据导出详表.xlsx" there; variant 10 first writes the three companion workbooks.
    // Returns the folder (forward slashes), or empty when cancelled or anything failed.
    std::string exportVarkonDetail(int32_t variant);
    // The sheet readers of the first component-list import form: each joins what its sheet says
    // into importedResults by number|floor, rebuilds the sheet list from it with every component
    // of that kind (0..4) and sets its bit of importFlags. Always true.
    bool importComponentSheet(const xl::Book& book, const xl::Sheet& sheet, int32_t kindIndex);
    bool importRebarSheet(const xl::Book& book, const xl::Sheet& sheet, int32_t kindIndex);
    bool importEmbeddedPartSheet(const xl::Book& book, const xl::Sheet& sheet, int32_t kindIndex);
    // Frees the sheet records and makes one per entry of importedResults, in key order, each
    // result taking that component kind; matched models are put back first.
    void rebuildSheetsFromImported(int32_t kindIndex);

    // --- data ----------------------------------------------------------------------------------
    std::vector<DwgDraw_SingleSubPlate*> sheets;  // owned
    std::map<std::string, TrussCode> trussCodes;
    // The label map under the name the layer settings' truss-type list uses.
    std::map<std::string, TrussLabelEntry>& trussLabelMap() { return trussCodes; }
    std::set<std::string> embedNames;
    StrReferenceGraph* refGraph = nullptr;  // not owned
    std::shared_ptr<void> sketchRenderer;
    std::shared_ptr<Shape3D> frameOverlay, rebarOverlay, markOverlay;
    std::map<int32_t, std::vector<TableHead>> tableHeads;
    SearchParams params;
    // Sheets whose analysis failed in the last run (their tables keep what was read).
    int32_t failedSheets = 0;
    // Shared-list entries the sheet steps of the last run looked at.
    int64_t visitedEntries = 0;
    // Per slot a keyword list, or none.
    std::vector<std::unique_ptr<std::vector<Keyword>>> keywordLists;
    // Component key (number|floor) to the result a component workbook gave it.
    std::map<std::string, std::shared_ptr<TabPhaseResoult>> importedResults;
    // What the last import read: 1 base information, 2 rebars, 4 embedded parts, 8 combined
    // sheet. Not stored.
    int32_t importFlags = 0;

private:
    struct RunState;
    std::atomic<bool> searching_{false};
    std::shared_ptr<RunState> run_;
};

// Renders every cell of the processor's sketch sheet into a picture of cellPixels x cellPixels / 5
// (lines only) under the cell's index. False for a cell size below 8 pixels.
bool renderRebarSketches(SketchImageSet& target, ParmTabSearchProssor& processor, int32_t cellPixels);
// The sheet's sketch cells (cell 1.0, gap 0.2, the active view's width div the scale a row) drawn
// through the sketch renderer with their labels, each cell's picture under its index. False, the
// set unchanged, without an active view or when its texture is narrower than the scale. The
// text height is 0.048 with the first line-style flag of the options, else 0.06.
bool renderSheetThumbnail(SketchImageSet& set, ParmTabSearchProssor& sheet, const ExportDxfParm* options);

}  // namespace zel
