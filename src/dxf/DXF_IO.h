// The program's DXF document: the drawing that every drawing generator writes into, possibly from
// several worker threads at once, each into the blocks it opened. New documents get the program's
// tables and symbol blocks; saving completes the document (coded symbol blocks, handles, the
// viewport over the drawing's extents) and writes it through the DXF library.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "dxfrw/DRW_Base.h"
#include "recognition/DrawingSplitItem.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/Vector2.h"
#include "vorn/core/Vector3.h"

class DRW_Arc;
class DRW_Circle;
class DRW_DimAligned;
class DRW_Dimension;
class DRW_Ellipse;
class DRW_Entity;
class DRW_Hatch;
class DRW_Insert;
class DRW_Layer;
class DRW_Line;
class DRW_LWPolyline;
class DRW_MLine;
class DRW_MLineStyle;
class DRW_MText;
class DRW_Text;

namespace zel {

class BaseObject;
class LayoutSet_Base;
class LayoutSet_Contents;
class Shape3D;
class StrReferenceGraph;
class TextBatch;
class dx_data;
class dx_ifaceBlock;
class MultiLine;
class SingleLine;
struct ExportDxfParm;

// A 4 x 4 matrix of doubles, row-major; points are columns (p' = M p, divided by the fourth row).
struct Matrix4d {
    double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Matrix4d multiply(const Matrix4d& a, const Matrix4d& b);
    // The product entry by entry, kept to check multiply against.
    static Matrix4d multiplyFirstForm(const Matrix4d& a, const Matrix4d& b);
    static Matrix4d translation(double x, double y, double z);
    static Matrix4d scaling(double x, double y, double z);
    // The rotation of a unit quaternion (w, x, y, z).
    static Matrix4d fromQuaternion(double w, double x, double y, double z);
    DRW_Coord apply(const DRW_Coord& p) const;
    // The same with the fourth row always worked out and divided by, kept to check apply against.
    DRW_Coord applyFirstForm(const DRW_Coord& p) const;
    // Rotation (columns made orthonormal, proper), scale and shear of the upper 3 x 3.
    void decompose(Matrix4d& rotation, DRW_Coord& scale, DRW_Coord& shear) const;
    // The x scale decompose gives, alone.
    double scaleX() const;
};

// A point of a read drawing placed on the floor plane by the import: (row 1 . P', 0, row 3 . P')
// / (row 4 . P') with P' = (P + offset, 1), a fourth row of 0 taken as 1. The first form divides
// by the fourth row also where it is 1; kept to check the other against.
VORN::Vector3 placeImportedPoint(const Matrix4d& m, const DRW_Coord& p, const double offset[3]);
VORN::Vector3 placeImportedPointFirstForm(const Matrix4d& m, const DRW_Coord& p, const double offset[3]);

// Lines each layer's item of an import will hold at most: the model space's entities that may
// become a line, inserts expanded through a count per block (a block reached again while it is
// counted, or past the nesting limit, adds nothing); with layerFromInsert a top insert's lines
// count on its own layer. Bounds: entities the conversion drops still count. Keyed by the layer
// name's table entry (DRW_Name: one text object per name). The first form keys every count by
// the text and looks each line's layer up; kept to check the other against.
using ImportLayerLineCounts = std::unordered_map<const std::string*, size_t>;
ImportLayerLineCounts countImportLayerLines(const std::vector<DRW_Entity*>& modelSpace,
                                            const std::vector<dx_ifaceBlock*>& blocksByName, bool layerFromInsert);
std::map<std::string, size_t> countImportLayerLinesFirstForm(const std::vector<DRW_Entity*>& modelSpace,
                                                             const std::vector<dx_ifaceBlock*>& blocksByName,
                                                             bool layerFromInsert);

// Turns an entity drawn with extrusion (0, 0, -1) into the same drawing with extrusion (0, 0, 1)
// by the arbitrary-axis rule (object x is world -x, object z world -z): points mirrored, angles
// a -> pi - a, bulges negated, a text turned backwards, an insert's angle negated with its x and
// z scales. ARC, CIRCLE, INSERT, LWPOLYLINE, TEXT, 2D POLYLINE, SOLID, TRACE and HATCH.
void normaliseExtrusion(DRW_Entity* entity);

// The width factor that makes an axis number fit its bubble, from the share of ASCII letters and
// the length of the UTF-8 text; 0 for an empty text (such labels are skipped).
float axisLabelWidthFactor(std::string_view text);

// Checks that an entity holds finite numbers only in the fields the writer writes.
bool entityIsFinite(const DRW_Entity* entity);

// What a measure of a drawing finds (DXF_IO::accumulateExtents): the extents, the sum and count
// of the points walked, and the entities it left out. The document is its own tally; each thread
// of the save's measure fills one apart, merged into the document's afterwards.
struct ExtentsTally {
    double extentsMax[3] = {0, 0, 0};
    double extentsMin[3] = {0, 0, 0};
    double pointSum[3] = {0, 0, 0};
    uint64_t pointCount = 0;
    std::vector<DRW_Entity*> skippedEntities;
    // The same entities for the measure's look-up of each entity it meets.
    std::unordered_set<const DRW_Entity*> skippedLookup;
    // What the measure left out of a read drawing: entities beyond +-9e10, and entities with a
    // number no drawing has (not finite, a negative or immense radius), each counted once (the
    // ignore list also holds invisible entities and those off the drawing plane).
    size_t farAwayEntities = 0;
    size_t unsoundEntities = 0;
    // Set when the measure met an insert nested too deep (or a block inside itself); the
    // document's is cleared by measureDrawing.
    bool insertDepthExceeded = false;
};

class DXF_IO : public ExtentsTally {
public:
    // Ends, when it goes, the block it was made for on its thread unless the block was ended
    // before: a task that throws or returns early leaves no block open.
    class BlockScope {
    public:
        BlockScope() = default;
        BlockScope(DXF_IO* document, dx_ifaceBlock* block, DRW_Insert* insert)
            : document_(document), block_(block), insert_(insert) {}
        BlockScope(BlockScope&& other) noexcept { *this = std::move(other); }
        BlockScope& operator=(BlockScope&& other) noexcept;
        BlockScope(const BlockScope&) = delete;
        BlockScope& operator=(const BlockScope&) = delete;
        ~BlockScope() { end(); }

        void end();
        dx_ifaceBlock* block() const { return block_; }
        DRW_Insert* insert() const { return insert_; }

    private:
        DXF_IO* document_ = nullptr;
        dx_ifaceBlock* block_ = nullptr;
        DRW_Insert* insert_ = nullptr;
    };

    DXF_IO();
    virtual ~DXF_IO();
    DXF_IO(const DXF_IO&) = delete;
    DXF_IO& operator=(const DXF_IO&) = delete;

    // The rotation of +90 degrees about +X (engine +Y becomes +Z); one object for the program.
    static const VORN::Quaternion* zUpToYUpRotation();
    // The process-wide lock held by the readers of drawing files.
    static std::mutex& processLock();

    // ---- document ---------------------------------------------------------------------------
    // Fresh data with the program's tables and symbol blocks; the target file of save. Clears
    // what a previous drawing left that would point into it: block stacks, label blocks, the
    // names-table cursor and the contents-page flag. Recorded coded items stay.
    bool newDocument(const std::string& fileName, bool binary);
    // Completes the document and writes it; false without data or when the file cannot be
    // written (an existing file then stays as it was).
    bool save();
    // Threads the save formats the drawing's blocks on (the same bytes on any number); 1 writes
    // on the calling thread only.
    int saveWorkers = 1;
    // With saveWorkers above 1: the threads copy the blocks they formatted into a shared mapping
    // of the file (true) or the blocks are appended in order through the file's stream (false,
    // the faster: threads filling one file's mapping wait on each other for its pages); the same
    // bytes either way.
    bool saveMapped = false;
    // With saveWorkers above 1: the threads format blocks that hold dimensions too (true), or
    // such blocks are written on the calling thread in their turn (false); the same bytes.
    bool saveDimensionsApart = true;
    // The file's bytes written by a thread of their own while the save formats the next (true),
    // or on the saving thread (false); the same bytes.
    bool saveWriteBehind = true;
    // With saveWorkers above 1 and saveWriteBehind: the blocks formatted on the threads go to the
    // writing thread as they are (true), or are copied into the output's buffers first (false);
    // the same bytes.
    bool saveHandsPiecesWhole = true;
    // Threads the save's measure of the drawing's extents runs on while saveWorkers is 1: 0 (the
    // default) as many as the processors the program may run on, at most 8, once the drawing's
    // blocks hold kMeasureApartEntities entities (one thread below that); the same extents, counts
    // and skipped entities on any number. The first form, measureOnSaveWorkersOnly, measures on
    // saveWorkers threads alone.
    int saveMeasureWorkers = 0;
    bool measureOnSaveWorkersOnly = false;
    static constexpr size_t kMeasureApartEntities = 200000;
    // While saveWorkers is 1 and the measure runs on more than one thread: true (the default)
    // measures on threads of its own while the saving thread numbers the drawing's records, the
    // viewport set from the extents before anything is written; false, the first form, measures
    // first, then writes. The same extents, counts, skipped entities and bytes.
    bool saveMeasuresBesideNumbering = true;
    // While the save and its measure run on one thread: true (the default) normalises each block's
    // entities where the measure first walks into the block (measureNormalisingForSave); false,
    // the first form, normalises every block first, then measures. The same extents and bytes.
    bool saveNormalisesInMeasure = true;
    // true (the default): the writer takes the block records and the count of blocks from the
    // list of blocks the save made for its measure; false, the first form, walks the document's
    // list of blocks for them. The same bytes.
    bool saveTakesListedBlocks = true;
    // true (the default): the writer's state is freed on a thread of its own while the file is
    // synced and renamed; false, the first form, frees it on the saving thread after the rename.
    // The same bytes and result.
    bool saveFreesStateBeside = true;
    // With saveWorkers above 1: the threads format the model space's entities too, in pieces
    // written out in order (true, the default), or the saving thread writes them (false, the
    // first form); the same bytes.
    bool saveEntitiesApart = true;
    // true (the default): the writer draws each dimension's geometry from the dimension and one
    // copy of its style, into room made once; false, the first form, from copies of both. The
    // same bytes.
    bool saveDrawsDimensionsInPlace = true;
    // With saveDrawsDimensionsInPlace: true (the default) draws each dimension's geometry again
    // where it is written instead of keeping the records the writer's numbering drew; false keeps
    // them. The same bytes.
    bool saveDrawsDimensionsInOutput = true;
    const std::string& lastError() const { return error_; }

    // False while no drawing is open; the writers then create nothing.
    virtual bool hasDrawing() const;
    // Adds one record to the drawing's layer table.
    virtual void addLayer(const DRW_Layer& layer);

    // Starts a block on the calling thread's block stack; an empty name lets the document name it
    // from the time and a counter. With insert set, an INSERT of the block goes to the enclosing
    // block at insertPoint (drawing units) on the layer.
    virtual void beginBlock(std::string_view name, const DRW_Coord& insertPoint, std::string_view layer,
                            bool insert);
    [[nodiscard]] BlockScope beginBlock(std::string_view name, const VORN::Vector3& position, std::string_view layer,
                                        bool insertIt);
    // The name an unnamed block gets from the time and an id: both in lower-case hexadecimal
    // without leading zeros, one after the other ("6790f3a2" and "1c" give "6790f3a21c").
    static std::string generatedBlockName(uint32_t time, uint32_t id);
    // Pops the calling thread's block stack; no open block changes nothing.
    virtual void endBlock();
    // Blocks open on the calling thread.
    size_t openBlockCount();
    // Closes every block of the calling thread (a stage task at its start and end); returns how
    // many were open.
    size_t closeThreadBlocks();

    // ---- sheets drawn side by side on several threads ------------------------------------------
    // While a sheet's scope lives, the blocks the calling thread defines and the entities it adds
    // to model space are filed under the sheet's index; putSheetsInOrder then lists them as if the
    // sheets had been drawn one after another in index order, whichever thread delivered first.
    class SheetScope {
    public:
        SheetScope() = default;
        SheetScope(SheetScope&& other) noexcept : document_(std::exchange(other.document_, nullptr)) {}
        SheetScope& operator=(SheetScope&& other) noexcept
        {
            if (this != &other) {
                end();
                document_ = std::exchange(other.document_, nullptr);
            }
            return *this;
        }
        SheetScope(const SheetScope&) = delete;
        SheetScope& operator=(const SheetScope&) = delete;
        ~SheetScope() { end(); }
        void end();

    private:
        friend class DXF_IO;
        explicit SheetScope(DXF_IO* document) : document_(document) {}
        DXF_IO* document_ = nullptr;
    };
    // Files what the calling thread draws into this drawing under the sheet index until the scope
    // ends; one sheet per thread at a time.
    [[nodiscard]] SheetScope beginSheet(uint64_t index);
    // Puts the blocks and model-space entities filed under sheets in their sheets' order: first
    // what no sheet filed (the blocks defined before the sheets), in its own order, then sheet by
    // sheet in the order each sheet's thread made them. Once every sheet is drawn, before save.
    void putSheetsInOrder();
    // The contents-page flag of the sheet frames: true for the first contents row the drawing
    // gets, whose sheet inserts its page's template. Inside sheets' scopes the first is the
    // earliest sheet: true while no earlier sheet has claimed it; the template a later sheet
    // inserted meanwhile, noted here, is taken out by putSheetsInOrder.
    bool claimFirstContentsRow();
    void noteFirstContentsRowInsert(DRW_Entity* insert);
    // The names-table cursor of the sheet frames: the x of the next table of the row of sheets
    // (rows keyed by their y), moved one table on. Inside sheets' scopes the insert noted here is
    // placed again by putSheetsInOrder, where the tables drawn in the sheets' order put it.
    int nextNamesTableX(int row);
    void noteNamesTableInsert(int row, DRW_Insert* insert);
    static constexpr int kNamesTableStep = 2175;
    // Hands an entity over: to the calling thread's innermost block, or model space. Without data,
    // or with a non-finite number in a written field, the entity is deleted (and counted). Only
    // the thread that opened a block adds to it while it is open, so that append takes no lock;
    // model space takes the document mutex.
    void addEntity(DRW_Entity* entity);
    // The first block of that exact name, or null.
    dx_ifaceBlock* findBlock(std::string_view name);
    // The box (min x, min y, max x, max y, drawing units, the block's own coordinates) of what a
    // block holds, inserts walked through their blocks; texts measured from their height and
    // character count, as a reader without their fonts would lay them out. False when the block
    // holds nothing with a position. The block must be closed (the calling thread drew it).
    // narrowWidth: the width of a character other than an ideograph, in text heights (LibreCAD's
    // stroke font prints capitals and digits about a square wide with their spacing).
    bool blockContentBox(const dx_ifaceBlock* block, double box[4], double narrowWidth = 0.7);
    // Empties a closed block the calling thread drew and opens it again on the calling thread's
    // block stack, its insert kept, for the block to be drawn anew (a view drawn again at another
    // scale). Blocks it inserted stay defined. An empty scope, the block kept as it is, when it
    // holds an image (the document lists those apart) or is null.
    [[nodiscard]] BlockScope redrawBlock(dx_ifaceBlock* block, DRW_Insert* insert);
    // Copies of a template drawing's entities into a block of this document; the blocks they
    // insert are copied too, named with prefix before their own names, and listed in copied.
    static void copyTemplateEntities(const dx_data& source, const std::vector<DRW_Entity*>& entities,
                                     const std::string& prefix, dx_ifaceBlock& into,
                                     std::vector<dx_ifaceBlock*>& copied);

    // ---- entity writers ---------------------------------------------------------------------
    // Drawing units. Line type "BYLAYER" is not stored; colour 256 means BYLAYER. A line with a
    // coordinate beyond +-1e11 or not a number is dropped.
    virtual void addLine(const DRW_Coord& start, const DRW_Coord& end, std::string_view layer,
                         std::string_view lineType, int colour);
    DRW_Line* addLine(const VORN::Vector3& start, const VORN::Vector3& end, std::string_view layer,
                      std::string_view lineType, int colour);
    virtual void addCircle(const DRW_Coord& centre, double radius, std::string_view layer,
                           std::string_view lineType, int colour);
    DRW_Circle* addCircle(const VORN::Vector3& centre, float radius, std::string_view layer,
                          std::string_view lineType, int colour);
    virtual void addArc(const DRW_Coord& centre, double radius, double startAngle, double endAngle,
                        std::string_view layer, std::string_view lineType, int colour);
    DRW_Arc* addArc(const VORN::Vector3& centre, float radius, float startAngle, float endAngle,
                    std::string_view layer, std::string_view lineType, int colour);
    // An ELLIPSE with parameters 0 to 2 pi; the caller may set other ones on the returned record,
    // which the document owns. Null when no drawing is open.
    virtual DRW_Ellipse* addEllipse(const DRW_Coord& centre, const DRW_Coord& majorAxis, double ratio,
                                    std::string_view layer, std::string_view lineType);
    DRW_Text* addText(std::string_view text, const VORN::Vector3& position, float height, std::string_view layer,
                      int colour, float widthFactor);
    // A multi-line text: line feeds become paragraph codes; more than 50 lines are cut into several
    // MTEXTs stacked over the block height. Empty without a drawing.
    virtual std::vector<DRW_MText*> addMText(std::string_view text, const VORN::Vector3& position, float boxWidth,
                                             float blockHeight, float charHeight, std::string_view layer,
                                             float rotation, int colour, int attachment);
    // The first form of addMText: every text split into a list of lines and the lines joined
    // again for each MTEXT. Off: a text of at most 50 lines is written in one pass over it.
    bool textSplitIntoLines = false;
    // An open LWPOLYLINE through the points (z dropped) with a constant width.
    DRW_LWPolyline* addPolyline(const std::vector<VORN::Vector3>& points, std::string_view layer, float width,
                                std::string_view lineType, int colour);
    // A solid, associative HATCH without loops, completed at save; the caller appends one loop of
    // type 7 holding an LWPOLYLINE or CIRCLE added to the same block before.
    DRW_Hatch* addHatch(const VORN::Vector3& basePoint, std::string_view layer, std::string_view pattern);
    // Appends a type-7 loop holding the boundary entity (owned by its block) to the hatch.
    static void addHatchBoundary(DRW_Hatch* hatch, DRW_Entity* boundary);
    // An INSERT of the named block, x and y scaled by scale; rotation in radians. The normal is the
    // extrusion of a rotated insert only. An insert of a block open on the calling thread (the one
    // being defined or one enclosing it) is refused with a console error: null.
    virtual DRW_Insert* addInsert(const VORN::Vector3& position, std::string_view layer, std::string_view blockName,
                                  float scale, float rotation, const VORN::Vector3& normal);
    // A dimension in style "JZ_25": kind 0 or 1 rotated linear (angle in degrees, the text at a
    // user position for kind 1), kind 2 and above aligned. Groups 10, 11, 13 and 14 take the points
    // in argument order.
    virtual DRW_DimAligned* addLinearDimension(const VORN::Vector3& dimensionLinePoint,
                                               const VORN::Vector3& textPoint, const VORN::Vector3& firstOrigin,
                                               const VORN::Vector3& secondOrigin, std::string_view layer,
                                               unsigned kind, double angle);

    // Dimension-style overrides in the dimension's extended data (ACAD DSTYLE list): the overall
    // scale (DIMSCALE) and the linear measure factor (DIMLFAC). A value already overridden is
    // replaced. A null dimension is ignored.
    static void setDimScaleOverride(DRW_Dimension* dimension, double scale);
    static void setDimLinearFactorOverride(DRW_Dimension* dimension, double factor);

    // Model geometry in metres, written in millimetres. Segments: one LINE per point pair; the
    // result is the 2D extent of the points (unscaled), zero for fewer than two points.
    std::pair<VORN::Vector2, VORN::Vector2> addSegments(const std::shared_ptr<std::vector<VORN::Vector2>>& points,
                                                        std::string_view layer, std::string_view lineType);
    // An LWPOLYLINE (or a CIRCLE for a closed two-vertex full arc) of the line; planeSelector 1
    // takes z as the second coordinate. Null for fewer than two vertices or a suppressed circle.
    DRW_Entity* addSingleLine(const SingleLine& line, const VORN::Vector3& offset, std::string_view layer,
                              int planeSelector, float scale, bool suppressCircles);
    // addSingleLine of the line with every vertex moved by `move` first (x + move.x and so on, in
    // floats), without making the moved copy.
    DRW_Entity* addSingleLineMoved(const SingleLine& line, const VORN::Vector3& move, const VORN::Vector3& offset,
                                   std::string_view layer, int planeSelector, float scale, bool suppressCircles);
    std::vector<DRW_Entity*> addMultiLine(const MultiLine& lines, const VORN::Vector3& offset,
                                          std::string_view layer, float scale, bool suppressCircles);

    // ---- new drawing set-up -----------------------------------------------------------------
    void createTextStyles();
    void createLineTypes();
    void createDimensionBlock();
    // Declares the program's drawing layers in table order: the 81 layers of the layer table with
    // their colours ("PC-轴线" drawn "DASHDOT2", all others "CONTINUOUS"), then the layers that
    // entities use without the table giving them a colour, with colour 7 and "CONTINUOUS", so that
    // every layer an entity names has a record. Run once for each new drawing.
    void createLayers();

    // ---- symbol blocks ----------------------------------------------------------------------
    void createSymbolBlocks();
    void definePlateDirectionBlock(std::string_view name, std::string_view layer);
    void defineLiftPointBlock(std::string_view name, std::string_view layer);
    void defineDirectionArrowBlocks(std::string_view layer);
    // A circled text, once per distinct text; returns the block's name (the text made safe for a
    // symbol name, with a short hash of the text).
    std::string defineLabelBlock(std::string_view layer, std::string_view text);
    bool hasLabelBlock(std::string_view text);
    // The block name a label text gets.
    static std::string labelBlockName(std::string_view text);
    // Defines the block once per document.
    void defineFilledRectBlock(std::string_view name, std::string_view layer);

    // ---- coded symbol blocks ----------------------------------------------------------------
    DRW_Insert* addSectionMarkUp(const VORN::Vector3& position, std::string_view layer, int number, float scale);
    DRW_Insert* addSectionMarkDown(const VORN::Vector3& position, std::string_view layer, int number, float scale);
    DRW_Insert* addSectionMarkLeft(const VORN::Vector3& position, std::string_view layer, int number, float scale);
    DRW_Insert* addSectionMarkRight(const VORN::Vector3& position, std::string_view layer, int number, float scale);
    DRW_Insert* addCableBoxMark(const VORN::Vector3& position, std::string_view baseLayer, int code, float scale);
    // On "PC-止水节" (or its per-kind layer).
    DRW_Insert* addWaterStopMark(const VORN::Vector3& position, int code, float scale);
    DRW_Insert* addPartLegendMark(const VORN::Vector3& position, int code, float scale);
    void defineCodedBlocks();
    static std::string sectionMarkName(int number);

    // ---- saving -----------------------------------------------------------------------------
    // The handles the writer will give (stored in the records); block-record handles by name.
    // Returns the next free handle.
    uint32_t predictHandles(dx_data& document, std::map<std::string, uint32_t>& blockRecordHandles);
    // Widens the extents by the entity (and what it inserts) placed by m. tally: where the
    // findings go instead of the document's own tally (the skipped entities the document already
    // holds are still passed over); the budget is the document's, read only.
    void accumulateExtents(const Matrix4d& m, DRW_Entity* entity, const std::vector<dx_ifaceBlock*>& blocksByName,
                           bool rangeCheck, bool report, ExtentsTally* tally = nullptr);
    // The save's measure of the model space (unbounded, no range check, nothing reported): on
    // `workers` threads, each a run of the model space's entities, the findings merged in the
    // order of the entities; the same extents, counts and skipped entities as one thread.
    void measureForSave(const std::vector<dx_ifaceBlock*>& blocksByName, int workers);
    // measureForSave on the calling thread, each block's entities normalised (normaliseExtrusion)
    // where the measure first walks into the block, the blocks it does not walk into after it:
    // the same extents, counts, skipped entities and entities as normalising every block first.
    void measureNormalisingForSave(const std::vector<dx_ifaceBlock*>& blocksByName);
    // The threads the save's measure runs on (saveMeasureWorkers).
    int measureWorkers() const;
    // Inserts nested deeper than this are not walked, nor a block inside itself.
    static constexpr int kMaxInsertDepth = 32;
    // The measure walks at most convertedVertexBudget points and inserts (the conversion's budget:
    // what it cannot convert is not worth measuring); set when it stopped there.
    // Only a read drawing's measure is bounded (the save path measures the program's own sheets).
    size_t measuredPoints = 0;
    bool measureBudgeted = false;
    bool measureCutShort = false;
    // true (the default): an unbounded measure without range checks takes the points of the
    // lines, lightweight polylines and texts of an inserted block in the insert's own loop;
    // false calls the measure for each of them. The same findings.
    bool measureChildrenDirectly = true;
    // true (the default): the save's measure keeps the walk of a block made only of lines, texts,
    // lightweight polylines and circles when it walks into it a second time, and takes that at
    // every insert of it after, the blocks looked up through the name each depth of inserts found last;
    // false walks the block's entities and looks the name up at each insert. The same findings.
    bool measureBlockWalksKept = true;
    // true (the default): the measure's loop over an inserted block places the points itself,
    // as Matrix4d::apply does, the transform looked at once for the block (and a kept walk of
    // finite points without testing each), and passes over the block's visible multiline texts,
    // hatches and dimensions itself; false hands each point to apply and each of those entities
    // to the measure's call. The same findings, bit for bit.
    bool measurePlacesInline = true;

    // ---- reading drawings -------------------------------------------------------------------
    // Measures a read drawing: mirrored entities normalised, entities off the drawing plane or
    // beyond +-9e10 put on the ignore list, then extentsMin/extentsMax and the centre of the
    // points (pointSum divided by pointCount). Blocks in any order.
    void measureDrawing(const std::vector<DRW_Entity*>& modelSpace, const std::vector<dx_ifaceBlock*>& blocks);
    // The drawing last read from a file (templates, reference drawings); null before.
    std::shared_ptr<dx_data> importData;

    // ---- reference drawings -------------------------------------------------------------------
    // Reads a DXF (or DXF-in-DWG) file into the floor's reference drawing: measured, centred,
    // converted into layer-wise polylines and texts on the floor plane (x -> x / 1000,
    // y -> -z / 1000), layer colours applied, layer names decoded. Without a path the user picks
    // the file ("PathImportDXF" keeps its folder). The drawing is converted into a fresh one and
    // swapped in only when the file was read, so a file that cannot be read leaves the floor's
    // drawing as it was. False when cancelled, for a path without a file name, a real DWG file
    // (refused with a message asking for DXF) or a failed read.
    bool importDrawing(bool layerFromInsert, StrReferenceGraph& drawing, const std::string* path);
    // importDrawing without its guard against exceptions.
    bool importDrawingGuarded(bool layerFromInsert, StrReferenceGraph& drawing, const std::string* path);
    // One entity of the read drawing into the reference drawing (inserts expanded, at most
    // kMaxInsertDepth deep and without cycles: an insert past either is skipped and the rest
    // converted; within the budget below).
    void convertEntity(const Matrix4d& transform, const double offset[3], DRW_Entity* entity,
                       StrReferenceGraph& drawing, const std::vector<dx_ifaceBlock*>& blocks,
                       const std::vector<DRW_MLineStyle*>& styles, const DRW_Insert* topInsert);
    void convertMLine(const Matrix4d& transform, const double offset[3], DRW_MLine* line, StrReferenceGraph& drawing,
                      const std::vector<dx_ifaceBlock*>& blocks, const std::vector<DRW_MLineStyle*>& styles,
                      const DRW_Insert* topInsert);
    // What one import may convert, in vertices: every vertex of a line counts one, every text
    // kTextBudgetShare, every insert expanded one; checked before the room is taken. Shared by the
    // measure, which counts every point and insert it walks.
    static const size_t kConvertedVertexBudget;
    static const size_t kTextBudgetShare;
    size_t convertedVertexBudget = kConvertedVertexBudget;
    uint8_t importTexts = 0;      // texts are converted
    uint8_t unreadableTexts = 0;  // a text could not be decoded
    // Node orientation of text batches (x, -z, y axes) and the turn of positions into it.
    VORN::Quaternion importRotations[2] = {VORN::Quaternion::IDENTITY, VORN::Quaternion::IDENTITY};
    // Conversion state of one import: vertices made, and whether a limit cut it short.
    size_t convertedVertices = 0;
    bool conversionCutShort = false;
    // Entities of the last import's drawing that no floor drawing shows, by kind ("SPLINE",
    // "HATCH", ...), each counted once however often its block is inserted.
    std::map<std::string, size_t> kindsNotDrawn;
    // Converted lines are built aside and moved into their item's list: the first form, kept to
    // check the build in place against. Off: each line is built where it stays.
    bool linesBuiltAside = false;
    // The first form of the layer lists: every entity looks its layer up in the drawing, each list
    // grows as its lines come and the split measures every line again. Off: each layer's item and
    // text batch is kept at hand by the layer name's table entry, a layer's list takes room at once for the lines counted for it before the
    // conversion, each line is measured for the split as it is made, and the split takes those
    // boxes for its bands and cuts.
    bool layersLookedUpEachEntity = false;
    // The first form of the drawing's measure: the second pass, which leaves out what the first
    // found too far away, runs also when the first left nothing out (and so sums the same points
    // in the same order again). Off: it runs only when the first pass left something out.
    bool extentsMeasuredTwice = false;
    // The first form of laying the lines on the floor plane: after the conversion every line is
    // walked again, its vertices' y set to 0 and a line with arcs oriented. Off: the conversion
    // places every vertex at y = 0 and orients a line with arcs when it has built it.
    bool linesFlattenedAfterwards = false;

    // ---- sheet templates --------------------------------------------------------------------
    // One block per distinct template of the layouts and the contents layout: the built-in title
    // block once for every name beginning with "default", else the template file as an
    // external reference. A file that cannot be read still gets an empty block of its name, so
    // that sheets inserting it stay valid, and a console error naming the file.
    void loadSheetTemplates(const std::vector<const LayoutSet_Base*>& layouts, const LayoutSet_Contents& contents);
    // The two blocks of one template drawing: "<name>_file" (an external reference to the path
    // with the extension ".dwg") and "<name>" inserting it, based on the drawing's lower-left
    // corner. False, defining nothing, when the file cannot be read or holds nothing measurable.
    bool loadSheetTemplate(const std::string& path, const std::string& blockName);
    // The built-in A2 title block "tz_template" (sheet millimetres).
    void drawTitleBlockTemplate();
    // A rectangle as an open LWPOLYLINE of five points whose last point runs half the line width
    // past the first corner, so that a wide outline closes without a notch.
    DRW_LWPolyline* addFrameRect(float left, float top, float width, float height, std::string_view layer,
                                 float lineWidth);

    // ---- floor plans ------------------------------------------------------------------------
    // The object's outline, every vertex transformed, as LWPOLYLINEs on the layer.
    void addOutline(const Shape3D& object, std::string_view layer, const VORN::Matrix4& transform, int option);
    // The axis numbers of the holder: in their bubbles (inserts of "__AXIS") when one of the axis
    // objects' circles is near, else as plain texts.
    void addAxisLabels(TextBatch& holder, const VORN::Matrix4& transform,
                       std::vector<std::shared_ptr<BaseObject>> axisObjects);

    // Entities dropped for a non-finite number since the document was made.
    int droppedEntities() const { return dropped_.load(); }
    // Non-finite numbers the last save met (0 for every sound document).
    int nonFiniteValues() const { return nonFiniteWritten_; }

    // ---- fields -----------------------------------------------------------------------------
    std::shared_ptr<ExportDxfParm> exportOptions;
    std::vector<std::string> labelBlockNames;
    std::shared_ptr<dx_data> data;
    // Open blocks per thread (keyed by a token of the thread), innermost last.
    std::map<uint64_t, std::vector<dx_ifaceBlock*>> blockStacks;
    // The first form of the check that an insert does not name a block open on its thread: the
    // thread's stack looked up under the document mutex for every insert made inside a block. Off:
    // the thread reads its own stack through its cached pointer, without the lock.
    bool openBlocksCheckedLocked = false;
    std::string fileName;
    int version = 7;
    bool binary = false;
    // The hatches addHatch made outside a thread's open block (the others are in their blocks'
    // lists); the save completes both.
    std::vector<DRW_Hatch*> hatches;
    // The first form of the hatches' registration: every hatch in the list above, under the
    // document mutex. Off: a hatch drawn into the thread's open block goes to that block's list,
    // without the lock.
    bool hatchesRegisteredLocked = false;
    // The first form of the records' storage: every record the writers make allocated on its own.
    // Off: a record drawn into the calling thread's open block is made in that block's storage
    // (dx_ifaceBlock::entityRoom); records for model space and those handed over by addEntity
    // are allocated on their own as before.
    bool entitiesAllocatedEach = false;
    // The first form of blockContentBox's block lookup: every call sorts a copy of the document's
    // blocks by name. Off: an insert's block is looked up in an index of the first block of each
    // name kept beside the document (see blockLookupsLocked), which takes in the blocks appended
    // since it was last brought up to date; a list whose front changed or that got shorter is
    // indexed anew (the writers only append).
    bool blockBoxesSortEach = false;
    // The first form of findBlock: the document's block list scanned. Off: the name index above.
    bool findBlockScans = false;
    // The first form of the look-ups through the name index: every one under the document mutex,
    // the index brought up to date there. Off: the index takes in each block as it is opened (the
    // mutex held already), and a look-up reads the first blocks it holds without the mutex; a name
    // not among them is looked up under the mutex as before. The same answers.
    bool blockLookupsLocked = false;
    // The first form of closing a block: the thread's stack found and shortened under the document
    // mutex. Off: a block closed inside another of the thread's blocks leaves the thread's own
    // stack, read through its cached pointer, without the lock (the mutex is taken only when the
    // stack is left empty and goes from the map).
    bool blockEndsLocked = false;
    // The first form of opening and closing a block: a block's insert into model space stored
    // under the document mutex apart from the block's listing, and the nodes of the block list and
    // of the thread's stack made and freed while the mutex is held. Off: one hold lists both, the
    // nodes made before it and freed after it.
    bool blockOpensLockedApart = false;
    // The first form of an unnamed block's name: its counter value and the time taken under the
    // document mutex. Off: taken without it (the counter is shared safely on its own).
    bool generatedNamesLocked = false;
    std::set<int32_t> sectionCodesXU, sectionCodesXD, sectionCodesYL, sectionCodesYR;
    std::set<int32_t> cableBoxCodes, waterStopCodes, legendMarkCodes;
    std::set<std::string> cableBoxLayers, waterStopLayers;
    std::mutex mutex;
    int namesTableY = 0;
    int namesTableX = -1000;
    bool contentsPageStarted = false;
    // Location plans that found no plan block since the drawing was made (the first one reports).
    std::atomic<int> missingPlanBlockReports{0};

    // While on, grouped line output puts each group into a block of its own.
    bool blockSwitch = false;

private:
    // The entities of a block normalised for the measure that walks it next.
    void normaliseBlockForMeasure(const dx_ifaceBlock& block);
    // Set during measureNormalisingForSave: by place in the list of blocks by name, whether the
    // block was normalised.
    std::vector<char>* normaliseOnEntry_ = nullptr;
    // How far the name index below has taken in the document's list: `count` blocks from its
    // front, the last of them `last`; the blocks appended since are taken in on the next update.
    struct BlockNameIndex {
        const void* data = nullptr;
        uint64_t epoch = 0;
        size_t count = 0;
        const dx_ifaceBlock* front = nullptr;
        std::list<dx_ifaceBlock*>::const_iterator last;  // the last block taken in
    };
    BlockNameIndex blockNameIndex_;
    // The first block of that name, through the index brought up to date; the mutex held.
    dx_ifaceBlock* indexedBlockLocked(std::string_view name);
    // The index brought up to date with the document's list; the mutex held. A block the calling
    // thread is opening (opening) is published as its own, the others as closed.
    void updateBlockNameIndexLocked(const dx_ifaceBlock* opening = nullptr);
    // The index emptied (the list reordered, or new data); the mutex held, nobody drawing.
    void resetBlockNameIndexLocked();
    // The name index: the first block of each name (in document order) of the blocks taken in,
    // by open addressing on the hash of the name. A slot is filled only while the mutex is held
    // and never changed after, stored with release and read with acquire, so that look-ups may
    // read it without the mutex. A block still open on the thread that made it (maker: that
    // thread's token) is an answer without the mutex for that thread alone; the maker marks it
    // closed (maker 0, a release) under the mutex when its last open block closes, after which
    // every thread sees what it holds. Tables outgrown or dropped with the index, and the
    // entries, stay allocated while the document lives, since a reader may still be probing them.
    struct PublishedBlock {
        dx_ifaceBlock* block = nullptr;
        size_t hash = 0;  // of the block's name
        std::atomic<uint64_t> maker{0};
    };
    struct PublishedBlocks {
        explicit PublishedBlocks(size_t capacity);
        size_t mask = 0;
        size_t used = 0;
        const dx_ifaceBlock* front = nullptr;  // the list's front block when the table was made
        std::unique_ptr<std::atomic<PublishedBlock*>[]> slots;
    };
    std::atomic<PublishedBlocks*> publishedBlocks_{nullptr};
    std::vector<std::unique_ptr<PublishedBlocks>> publishedTables_;
    std::deque<PublishedBlock> publishedEntries_;
    // Adds a block the index took in as the first of its name; the mutex held.
    void publishBlockLocked(dx_ifaceBlock* block, uint64_t maker, size_t hash);
    // The published entry of that name, or null.
    PublishedBlock* publishedEntry(std::string_view name) const;
    static PublishedBlock* publishedEntry(const PublishedBlocks* table, std::string_view name, size_t hash);
    // The first block of that name among those published and closed or the calling thread's own,
    // or null (then ask the index).
    dx_ifaceBlock* publishedBlock(std::string_view name) const;
    // Marks the blocks the calling thread published while its blocks were open as closed; the
    // mutex held, the thread's last open block closed.
    void closePublishedLocked();
    // A published block drawn anew on the calling thread: its own again until closed; the mutex held.
    void reopenPublishedLocked(const dx_ifaceBlock* block);

    std::pair<DRW_Insert*, dx_ifaceBlock*> openBlock(std::string_view name, const DRW_Coord& position,
                                                     std::string_view layer, bool insertIt);
    void endScopedBlock(dx_ifaceBlock* block);
    // The calling thread's block stack for closing a block without the mutex (null: the first
    // form, or no stack cached for this drawing).
    std::vector<dx_ifaceBlock*>* threadStackUnlocked();
    // Whether a block of that name is open on the calling thread.
    bool insertsOpenBlock(std::string_view name);
    // addEntity, telling whether the entity was kept (false: it was deleted, or destroyed in its
    // block's storage).
    bool store(DRW_Entity* entity);
    // A new record for the writers, made where store will list it: in the storage of the calling
    // thread's innermost open block, or on its own (model space, the first form).
    template <class Record>
    Record* newRecord();
    // The record of addSingleLine for count vertices given by vertexAt(i) and the line's other fields.
    template <class VertexAt>
    DRW_Entity* singleLineRecord(const SingleLine& line, size_t count, const VertexAt& vertexAt,
                                 const VORN::Vector3& offset, std::string_view layer, int planeSelector, float scale,
                                 bool suppressCircles);
    DRW_Line* lineRecord(const DRW_Coord& start, const DRW_Coord& end, std::string_view layer,
                         std::string_view lineType, int colour);
    DRW_Circle* circleRecord(const DRW_Coord& centre, double radius, std::string_view layer,
                             std::string_view lineType, int colour);
    DRW_Arc* arcRecord(const DRW_Coord& centre, double radius, double startAngle, double endAngle,
                       std::string_view layer, std::string_view lineType, int colour);
    DRW_Insert* sectionMark(std::set<int32_t>& codes, const char* suffix, const VORN::Vector3& position,
                            std::string_view layer, int number, float scale);
    void addSolidBar(float a, float b, std::string_view layer);
    void defineFaceMarkBlocks(std::string_view layer, std::string_view letter, const char* const names[4]);

    // The calling thread's block stack (null: none) and innermost block, cached per thread for this
    // document's current drawing.
    void rememberStack(const std::vector<dx_ifaceBlock*>* stack);
    static uint64_t nextEpoch();

    // Where each block and model-space entity made inside a sheet's scope goes: its sheet, then
    // the order of its making. Kept under the mutex.
    struct SheetPlace {
        uint64_t sheet;
        uint64_t sequence;
        bool operator<(const SheetPlace& other) const
        {
            return sheet != other.sheet ? sheet < other.sheet : sequence < other.sequence;
        }
    };
    std::unordered_map<const void*, SheetPlace> sheetPlaces_;
    uint64_t sheetSequence_ = 0;
    // The earliest sheet that claimed the first contents row, and the page templates the sheets
    // inserted as the first; the names tables' inserts with their sheets' places and rows.
    uint64_t firstRowSheet_ = UINT64_MAX;
    std::vector<std::pair<uint64_t, DRW_Entity*>> firstRowInserts_;
    struct NamesTable {
        SheetPlace place;
        int row;
        DRW_Insert* insert;
    };
    std::vector<NamesTable> namesTables_;
    // Whether the calling thread draws a sheet of this drawing.
    bool inThreadSheet() const;
    // Files the item under the calling thread's sheet, if it draws one; the mutex held.
    void fileUnderSheetLocked(const void* item);
    // A block shared by sheets (defined once by whichever needs it first) that the calling
    // thread's sheet finds defined: it goes with the earliest sheet that uses it, where that sheet
    // would have defined it.
    void shareBlockWithSheet(std::string_view name);

    std::mutex labelMutex_;  // test-and-define of label blocks and once-only blocks
    std::mutex axisMutex_;   // lookup and creation of the axis bubble block
    // Blocks being expanded by the conversion, innermost last (cycle check).
    std::vector<const dx_ifaceBlock*> convertStack_;
    // Lines each layer's item will hold at most, counted before the conversion (inserts expanded
    // through a count per block), and the items and text batches made for the layers so far, all
    // by the layer name's table entry (one text object per name); the item of the layer
    // converted last also at hand. The items and batches are those of itemsDrawing_. Each item's
    // lines are measured for the split as they are made (in an import's conversion that builds
    // them in place and on the floor plane): measuredLines_ holds them by outline.
    void countLayerLines(bool layerFromInsert, const std::vector<dx_ifaceBlock*>& blocks);
    struct LayerItem {
        Shape3D* item = nullptr;
        std::vector<drawingsplit::SplitItem>* measured = nullptr;  // null: not measured
    };
    ImportLayerLineCounts layerLineCounts_;
    std::unordered_map<const std::string*, LayerItem> layerItems_;
    std::unordered_map<const std::string*, TextBatch*> layerBatches_;
    drawingsplit::MeasuredLines measuredLines_;
    const StrReferenceGraph* itemsDrawing_ = nullptr;
    const std::string* lastItemLayer_ = nullptr;
    LayerItem lastItem_;
    // Identifies the drawing for the threads' cached innermost blocks; new for every drawing.
    std::atomic<uint64_t> epoch_{0};
    std::atomic<int> dropped_{0};
    int nonFiniteWritten_ = 0;
    std::string error_;
};

}  // namespace zel
