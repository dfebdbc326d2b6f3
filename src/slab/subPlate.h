// A precast slab panel: one piece of a slab region (its Plate owner), with its outline and
// thickness (SimpleMesh), the edge flags its region gives it, optional settings of its own, its bar
// groups (children, found through the group fields) and the step flags that tell its regeneration
// which rebuild steps must run.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <vector>
#include <string>

#include "geometry/MultiLine.h"
#include "model/BaseObject.h"
#include "render/MeshArrays.h"
#include "model/Shape3D.h"
#include "slab/PanelRebarRow.h"
#include "slab/PanelUndoScope.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/Vector2.h"
#include <utility>

namespace zel {

class TextBatch;
class ArchiveWriter;
class LayoutSet_Contents;
class LayoutSet_SubPlate;
class ThreadTaskBase;
struct LayoutExportCopy;
struct RebarViewEntry;
class MoveableMesh;
class DXF_IO;
struct BarLabelRecord;
class DimProcessor;
struct ExportDxfParm;
struct HoleGroup;
struct PlanDimensionResult;
struct SlabSheetData;
struct IDData;
class Loader;
class Plate;
class RebarBatch;
class plateSetting;
struct BarLineOptions;
struct SubPlateRebarBatchClassify;

// How a bar end at the panel edge is finished (the part of an end property this panel fills).
struct BarEndTreatment {
    float shift = 0.0f;  // move along the bar beyond the edge point; negative stops short
    float valueA = 0.0f;
    float length = 0.0f;
    float valueB = 0.0f;
    int32_t type = 0;  // 0 nothing beyond, 1 support, defaultEndType(Beam), 256 stops short
};

// What lies beyond a panel edge along a bar.
struct EdgeNeighbourInfo {
    float edgeOffset = 0.0f;
    int32_t side = 0;       // 0 -X, 1 +X, 2 -Z, 3 +Z in the region frame
    int32_t situation = 0;  // 0 nothing, 1 support or region edge, 4 next panel, 0x10000000 column
    float distance = 0.0f;
};

struct ColumnHit {
    bool found = false;
    float distance = -1.0f;
};

// Anchorage length in bar diameters by steel grade (0-3), concrete grade (0-8) and, for seismic
// bars, seismic class index (0-2). The code's value stands in where the table has no entry
// (HRB400 and HRB500 with C20, below the code's minimum concrete grade).
float anchorageFactor(int32_t steelGrade, int32_t concreteGrade, bool seismic, int32_t seismicClass);

// Nearest hit t of the plan ray (origin, direction) with the edges of a closed vertex list, and
// whether the edge's end vertex marks a pass-through edge (0x400); t = -1 when none.
std::pair<float, bool> rayHitNearestEdge(const SingleLine::VertexList& vertices, const VORN::Vector2& origin,
                                         const VORN::Vector2& direction);
float rayHitNearestEdgeOfLine(const VORN::Vector2& origin, const VORN::Vector2& direction, const SingleLine& line);

// The crossings of the line from start to end with a loop of the outline, each moved by the
// shift of a shift-end edge (inwards when that stays inside the loop); true with two or more.
bool clipLineToOutline(const VORN::Vector3& start, const VORN::Vector3& end, const SingleLine& loop,
                       std::vector<VORN::Vector3>& out);

// One byte per rebuild step, in pipeline table order; all set by the constructor.
struct RegenerationFlags {
    uint8_t dimensionsDirty = 1;
    uint8_t userEdited = 1;
    uint8_t xBarsDirty = 1;
    uint8_t xBarsInitial = 1;
    uint8_t zBarsDirty = 1;
    uint8_t zBarsInitial = 1;
    uint8_t openingBarsDirty = 1;
    uint8_t openingBarsInitial = 1;
    uint8_t regionBarsDirty = 1;
    uint8_t columnBarsDirty = 1;
    uint8_t liftingBarsDirty = 1;
    uint8_t liftPointBarsDirty = 1;
    uint8_t trussesDirty = 1;
    uint8_t trussGapBarsDirty = 1;
    uint8_t barsUnderTrussDirty = 1;
    uint8_t barHeightsDirty = 1;
    uint8_t diametersDirty = 1;
    uint8_t edgeGeometryDirty = 1;
    uint8_t spacerPadsDirty = 1;
    uint8_t barEndRelayoutPending = 1;

    uint8_t* bytes() { return &dimensionsDirty; }
    const uint8_t* bytes() const { return &dimensionsDirty; }
    static constexpr size_t kCount = 20;
    // Whether a set flag makes the object manager collect the panel (userEdited and
    // spacerPadsDirty do not).
    static constexpr bool collected(size_t index) { return index != 1 && index != 18; }
    bool anyCollected() const
    {
        for (size_t i = 0; i < kCount; ++i)
            if (bytes()[i] && collected(i))
                return true;
        return false;
    }
    void setAll() { std::fill(bytes(), bytes() + kCount, uint8_t(1)); }
};
static_assert(sizeof(RegenerationFlags) == RegenerationFlags::kCount);

class DimItem;
class EventSponor;
class subPlate;

// What a live dimension of a panel edits when the user types a value into it: the panel's edit
// handler, its bar group (none for the outline handlers) and the item index (the bar, truss,
// outline line or outline vertex; for truss ends the truss plus 0x100 at the far end). The
// callable position items of the panel's dimensions hold one and call it with the change of
// length, the displacement of the moved end and the edited dimension.
struct DimEditBinding {
    enum class Handler : uint8_t {
        bottomBar,   // onBottomBarDimChanged
        zTruss,      // onZTrussDimChanged
        zTrussEnd,   // onZTrussEndDimChanged
        xTruss,      // onXTrussDimChanged
        xTrussEnd,   // onXTrussEndDimChanged
        pointBar,    // onPointBarDimChanged
        stiffener,   // onStiffenerDimChanged
        insertHole,  // onInsertHoleDimChanged
        holeEdge,    // onHoleEdgeDimChanged
        outlineEdge  // onOutlineEdgeDimChanged
    };
    Handler handler = Handler::bottomBar;
    RebarBatch* group = nullptr;
    int32_t index = 0;
    std::weak_ptr<BaseObject> panel;
    void operator()(float len, const VORN::Vector3& shift, EventSponor* sender) const;
};

// An opening's name text among the live dimensions: the processor's text item and the text.
struct EditDimLabel {
    size_t textIndex = 0;  // into the processor's bounds.texts
    std::string text;
};

// Where a panel lies in its region: its local transform.
struct PanelPlacement {
    VORN::Vector3 position{0.0f, 0.0f, 0.0f};
    VORN::Vector3 scale{1.0f, 1.0f, 1.0f};
    VORN::Quaternion orientation = VORN::Quaternion::IDENTITY;
};

class subPlate : public SimpleMesh {
public:
    static constexpr uint32_t kTypeFlag = 0x100000;

    subPlate();
    ~subPlate() override;

    const uint32_t& getTypeFlag() const override { return typeFlag_; }
    // A removed panel keeps its dirty bytes; a panel left without mesh data is kept (with a
    // console note) rather than removed outside an undo record.
    void updateCollisionData() override;
    void updateCollisionDataEx() override;
    // Sets the dirty bytes and the needs-refresh flag and tells the owning region that its
    // pieces must be rebuilt.
    void markRenderDataDirty() override;
    void copyFrom(BaseObject& source) override;
    bool mirrorGeometry() override;
    // Runs the rebuild steps of the slab type whose flags are set (see subPlateRegenerate.cpp).
    void regenerate() override;
    // Shows the label texts while the panel is live and shown in the hierarchy, then the base.
    void updateVisibility() override;

    // The settings in force: the panel's own, else its region's (its own, else the floor's,
    // else the project default). Never empty.
    virtual std::shared_ptr<plateSetting> effectivePlateSetting() const;
    // The owning slab region, when the owner link still holds one.
    std::shared_ptr<Plate> region() const;
    const MultiLine& activeOutline() const { return editedOutline.lines.empty() ? baseOutline : editedOutline; }
    // Clears the step flags from xBarsDirty through edgeGeometryDirty (sixteen bytes).
    void clearStepFlags();
    // Sets every step flag and regenerates the panel.
    void regenerateAll();
    // True when the panel's X axis is closer to world X than to world Z differs from whether the
    // region's first extent is at least its second.
    bool xAxisAlongShortSide() const;

    // ---- Outline-derived data ----
    // Rebuilds `holes`: every run of outer-outline edges with a cut-back end (0x100; also
    // pass-through edges 0x400 when stiffenAtUnclippedHoles is on) becomes its bounding rectangle.
    void rebuildHoleRectangles();
    // Resize the water-stop (kind 4) and cable-box (kind 3) loops to their catalogue records.
    void resizeWaterStopLoops();
    void resizeCableBoxLoops();
    // Moves every cable-box loop (kind 3; line 0, the panel edge, is not visited) so that the
    // middle of its x and z extents lies on its centre point; a loop already there is left
    // alone. True when any loop moved (the panel's render data is then marked dirty).
    bool recentreBoxOpenings();
    // Gives every plain outer edge its end treatment from edgeSupportFlags: type 1 on a support,
    // 4 free; a treated edge with a shift end takes minus the cover as its shift.
    void classifyOutlineEdges();

    // ---- Truss paths around openings ----
    // Insert into a truss path along Z (X) the points where it meets the openings it crosses and
    // collect those openings in avoidLines; true when the path changed.
    bool avoidHolesAlongZ(std::vector<VORN::Vector3>& path);
    bool avoidHolesAlongX(std::vector<VORN::Vector3>& path);
    // The crossings of the truss line (trussSegment along Z, barSegment along X) with the outline
    // in force, probed sideways for the line with the least length inside; false when the line
    // meets no edge.
    bool findTrussLineAlongZ(std::vector<VORN::Vector3>& path);
    bool findTrussLineAlongX(std::vector<VORN::Vector3>& path);
    // Minimum and maximum x and z of a line's vertices; grown by the bar margins when asked.
    std::array<float, 4> lineExtent(const SingleLine& line, bool grow) const;
    // Start and end of the bar or X truss being laid, and of the truss being laid along Z.
    VORN::Vector3 barSegment[2];
    VORN::Vector3 trussSegment[2];
    SingleLineList avoidLines;

    // ---- Panel record, object operations and problem markers ----------------------------------
    // The record: mesh part, own settings, the openings flag (userEdited), the tagged groups
    // "[wk]" trusses, "[rx]" rxBars, "[rz]" rzBars, "[cx]" cxBars, "[cz]" czBars, "[hr]"
    // liftingBars, "[cc]" ccBars, the side flags (edgeSupportFlags), the flip flag (barShiftSide),
    // the two margins (marginStart, marginEnd), the axis flags (xBarsOffset,
    // zBarsOffset), the untagged edgeStiffenerBars, liftPointBars and regionBars, then "[rxc]"
    // rxcBars and "[rzc]" rzcBars. Optional groups are written only while they hold a listed bar.
    void save(ArchiveWriter& writer) const override;
    // Reads a record of any version. False when a plain integer (presence flag, count) cannot be
    // read; raises LoaderError when a tag, flag, settings flag or text cannot. A bar group that
    // cannot be read is emptied, the panel is listed for the after-load message and reading goes
    // on (bounded groups resume at the next tag). Own settings in the record are read and not
    // kept. Clears the step flags from xBarsDirty through edgeGeometryDirty, sets spacerPadsDirty.
    bool load(Loader& loader, int32_t version) override;
    // Lists the panel as one whose bar group could not be read: on its floor layer, else on the
    // project-level list.
    void reportBadRebarGroup();
    // Clips the explicit extent of every bar of the group (removed ones included) to the first
    // outline line: bars along X to their line z = const, bars along Z to x = const. A bar whose
    // line crosses the outline fewer than twice is left as it is.
    void clipExtraBars(RebarBatch* group, bool alongZ);
    // Sets the outline edge kinds from the four side flags (a support side 1, another side 4).
    void applySideFlags();
    // The live objects linked to the panel's truss bars (the lifting points placed on them).
    void trussLines(std::vector<BaseObject*>& out) const;

    std::vector<float> getLiftingCapacities() override;
    float getWeight() override;
    float getVolume() override;
    // Rebuilds the problem markers (keys 2, 4, 8, 64, 256, 512, 1024) and the warning colour.
    void refreshIfDirty() override;
    uint32_t updateVisibilityMask(uint32_t viewMask, bool recurse) override;
    // Regenerates the panel at once; a panel of slab type 0 or 1 left without bottom bars along X
    // or Z is dropped from its region, its outline becoming a leftover-area marker (kind 64) there.
    void regenerateOrDiscard();
    float liftPointStiffenerWeight() const;
    static float trussGroupWeight(const RebarBatch* group);
    // OR of the problem-marker keys present.
    uint32_t problemMask() const;
    // Indices (into the sorted positions) of the bars beside an inner gap that is not the
    // spacing (tolerance 0.001); the gaps to the first and the last bar are not judged.
    static std::vector<int32_t> findSpacingViolations(std::vector<float> positions, float spacing);
    // The three tint colours of the warning mask and the colour chosen for a mask.
    static Colour3 problemTint(uint32_t mask);

    // Values of old records, kept as read.
    int32_t legacyValueA = 0;
    int64_t legacyValueB = -1;
    std::string legacyText;
    bool legacyFlagD = false, legacyFlagE = false;

    // ---- Bar ends at the panel edges ----
    // The finish of a bar end at P (panel frame) pointing outwards along D.
    BarEndTreatment queryEdgeEndTreatment(const VORN::Vector3& P, const VORN::Vector3& D, float* extraLength = nullptr,
                                          int32_t* bentUp = nullptr) const;
    EdgeNeighbourInfo findNeighbourAcrossEdge(const VORN::Vector3& P, const VORN::Vector3& D) const;
    ColumnHit findColumnAhead(const VORN::Vector2& origin, const VORN::Vector2& direction, float maxDistance) const;
    // While one lives on a thread, the edge queries of its panel on that thread reuse what the
    // first of them gathered: the region and its settings, the placements, the region's panel
    // loops, the columns linked around the region and the panel's bar outline. Both ends of a
    // bar, and the bars of one bottom-bar pass, ask the same region, so a bar is fitted inside one
    // and so is such a pass; nothing the scope keeps may be moved or edited on this thread while
    // it lives (nor the bar outline published again). The panel's effective settings and bar
    // outline are the gathered ones then. An inner scope on the same thread leaves the outer one
    // in charge.
    class EdgeQueryScope {
    public:
        explicit EdgeQueryScope(const subPlate& panel);
        ~EdgeQueryScope();
        EdgeQueryScope(const EdgeQueryScope&) = delete;
        EdgeQueryScope& operator=(const EdgeQueryScope&) = delete;
        // The settings a scope of the panel on this thread gathered, or none.
        static std::shared_ptr<plateSetting> keptSetting(const subPlate& panel);
        // The bar outline a scope of the panel on this thread keeps (gathered at this first
        // ask), or null without one.
        static const std::shared_ptr<const MultiLine>* keptOutline(const subPlate& panel);
        // Whether scopes on this thread keep the bar outline (the default) or leave every ask to
        // read it afresh, as before scopes kept it.
        static void setOutlineKept(bool keep);

    private:
        bool active_ = false;
    };
    // The outline the panel's bars are laid in: the active outline, less the column footprints
    // when the settings exclude them. Computed on the application thread and published; other
    // threads read what was published last (the active outline until then).
    std::shared_ptr<const MultiLine> outlineWithoutColumns() const;
    // outlineWithoutColumns read afresh, past what an edge query scope keeps.
    std::shared_ptr<const MultiLine> freshOutlineWithoutColumns() const;
    // Computes and publishes outlineWithoutColumns (application thread).
    void publishOutlineWithoutColumns() const;
    // What publishOutlineWithoutColumns published last; null before the first publication.
    std::shared_ptr<const MultiLine> publishedOutlineWithoutColumns() const;
    // The panel's placement in its region as sibling panels read it (any thread): what the
    // application thread published with its last move or turn, and the transform itself while
    // the panel has never been moved or turned through setPosition or setOrientation. A move
    // publishes the placement it replaces first, under the lock, so that a worker never reads
    // the transform while it is written.
    PanelPlacement placement() const;
    // What a sibling's fitting reads of the panel, taken under one lock: the published outline
    // (null before the first publication), the placement as placement() gives it, and the stamp
    // they were published under.
    struct PublishedShape {
        std::shared_ptr<const MultiLine> outline;
        PanelPlacement placement;
        uint64_t stamp = 0;
        // Both the outline and the placement were published ones: while the panel's stamp stays
        // `stamp`, outlineWithoutColumns() and placement() give exactly these.
        bool stamped = false;
    };
    PublishedShape publishedShape() const;
    // placement(), with the stamp it was published under; 0 while it is the live transform.
    PanelPlacement stampedPlacement(uint64_t& stamp) const;
    // Taken anew from one process-wide count by every publication of the outline or the
    // placement (so that no two publications of any panels share one); readable without the lock.
    uint64_t publishedStamp() const { return publishedStamp_.load(std::memory_order_acquire); }
    // Moves and turns publish the new placement afterwards (application thread).
    void setPosition(const VORN::Vector3& position, bool moveLink, bool notify) override;
    void setOrientation(const VORN::Quaternion& orientation, bool notify) override;
    // Subtracts the footprints of the columns linked to the region's recognition record from
    // the first line of the outline (panel frame); unchanged without region, record or result.
    void cutColumnFootprints(MultiLine& outline) const;
    void updateRenderData() override;
    // Half the outer bar diameter plus the cover (the top cover with the flag).
    float barAxisDepth(bool topCover) const;

    // ---- Regeneration steps (filled step by step by the slab code) ----
    // Each step tests its flag, clears it and works; the chain of a slab type runs them in order.
    void fillTrussGapBars();
    void layoutXBottomBars();
    void layoutZBottomBars();
    void layoutPrestressedTrusses();
    void layoutPrestressedZBars();
    void layoutOpeningBars();
    void layoutRegionBars();
    void layoutColumnBars();
    // The edges (start, end; panel frame) that no existing bar already follows on their inner
    // side within `skip`; `outline` decides which side is inside.
    static std::vector<std::pair<VORN::Vector3, VORN::Vector3>> filterCoveredEdges(
        const std::vector<std::pair<VORN::Vector3, VORN::Vector3>>& edges,
        const std::vector<std::shared_ptr<class RebarData>>& bars, float skip, const SingleLine& outline);
    void layoutTrusses();
    void removeBarsUnderTrusses();
    void layoutLiftingBars();
    void layoutLiftPointBars();
    void finishBarLayout();
    void setTcHeights();
    void layoutSpacerPads();
    // Rebuilds the name and parameter labels (elements 0 to 5 of labelBatch) when the
    // regeneration mark is set and the settings are grouped.
    void updateLabels();
    void updateDimensions();
    // Makes labelBatch hold the six fixed elements and one per box and sleeve opening.
    void ensureLabelElements();
    // Hangs labelBatch under the panel's node at the top of the finished slab.
    void placeLabelBatch();
    // The parameter label: weight, thicknesses, bottom bars and truss type.
    std::string parameterLabelText();
    // regionBars holds a bar with lines that is no hoop (the name label is then framed).
    bool hasRegionBars() const;
    // Fills the processor with the panel's live dimensions and writes them into editDimensions
    // (cleared when either bottom-bar group is empty), then the opening labels.
    void buildEditDimensions(class DimProcessor& processor);
    // The positions, spans and opening texts of the live dimensions and the processor's two
    // extents; the opening texts (boxes, then sleeves) go to labels. False when either
    // bottom-bar group is empty: then nothing was added.
    bool addEditDimensionItems(class DimProcessor& processor, std::vector<EditDimLabel>& labels);
    // Point dimensions of stiffener bars at their midpoints (every bar; the axis form only bars
    // parallel to X or Z), bound to onStiffenerDimChanged.
    void addStiffenerDims(class DimProcessor& processor, RebarBatch* group);
    void addAxisStiffenerDims(class DimProcessor& processor, RebarBatch* group);
    // Writes the opening texts into label elements 6 onwards and hides the rest.
    void writeOpeningLabels(const class DimProcessor& processor, const std::vector<EditDimLabel>& labels);
    // The processor settings of the live dimensions; side is viewSideFlag.
    void configureEditDimProcessor(class DimProcessor& processor, bool side) const;
    // Whether the panel's world X axis points to x + z < 0: the outer rows then lie on the
    // other side.
    bool viewSideFlag() const;
    // The live dimensions, a child of the panel (made by the first buildEditDimensions).
    std::shared_ptr<class DimBatch> editDimensions;
    // A typed change of a bottom-bar dimension (rxBars or rzBars, bar index): the bars between
    // the two end bars are moved and re-spaced at the group's spacing, with undo.
    void onBottomBarDimChanged(RebarBatch* group, int32_t index, float len, const VORN::Vector3& shift);
    // The marks of a typed edit: dimensions and user-edit steps, refresh, regeneration, queued.
    void markEditedForRegeneration();
    // The other typed bar edits. The item is the edited dimension (reverted when the edit is
    // refused; may be null); boundAtHighEnd tells that the dimension was bound through the
    // position at its upper end.
    // Moves bar `index` of a stiffener group (cxBars, czBars, edgeStiffenerBars, regionBars) by
    // the shift, refused when it would leave the panel; the edited group is recorded for undo.
    void onStiffenerDimChanged(RebarBatch* group, int32_t index, float len, const VORN::Vector3& shift,
                               class DimItem* item = nullptr);
    // Moves a truss along Z (index in trusses) across X; one moved outside the outline goes,
    // the X trusses are trimmed by the change.
    void onZTrussDimChanged(RebarBatch* group, int32_t index, float len, const VORN::Vector3& shift,
                            class DimItem* item = nullptr, bool boundAtHighEnd = false);
    // Moves a truss along X across Z (the middle gap moves both of its trusses by half).
    void onXTrussDimChanged(RebarBatch* group, int32_t index, float len, const VORN::Vector3& shift,
                            class DimItem* item = nullptr, bool boundAtHighEnd = false);
    // Trims truss index & 0xFF at its start, or its end with 0x100, by the change.
    void onZTrussEndDimChanged(RebarBatch* group, int32_t index, float len, const VORN::Vector3& shift,
                               class DimItem* item = nullptr, bool boundAtHighEnd = false);
    void onXTrussEndDimChanged(RebarBatch* group, int32_t index, float len, const VORN::Vector3& shift,
                               class DimItem* item = nullptr, bool boundAtHighEnd = false);
    // Moves bar `index` of liftingBars or liftPointBars by the shift (its own undo group); a move
    // that would take the bar off the panel is refused with a message and the item reverted.
    void onPointBarDimChanged(RebarBatch* group, int32_t index, float len, const VORN::Vector3& shift,
                              class DimItem* item = nullptr);
    // Typed edits of openings (index: outline line) and of the notches of the panel edge (index:
    // the vertex ending the edge); refused edits revert the item and print why.
    void onInsertHoleDimChanged(int32_t index, float len, const VORN::Vector3& shift, class DimItem* item = nullptr);
    void onHoleEdgeDimChanged(int32_t index, float len, const VORN::Vector3& shift, class DimItem* item);
    void onOutlineEdgeDimChanged(int32_t index, float len, const VORN::Vector3& shift, class DimItem* item);
    // Whether opening `index`, with the bars' room around it and moved by the shift, stays inside
    // the panel along the shift's axis; prints the refusal when not.
    bool canMoveOpening(int32_t index, const VORN::Vector3& shift);
    // The opening labels: a committed name becomes the opening's cable-box (sleeve) type; while
    // typing, the catalogue names containing the text are offered.
    void onBoxLabelCommitted(class TextElement* element);
    void onSleeveLabelCommitted(class TextElement* element);
    void onBoxLabelTyped(class TextElement* element, bool justStarted);
    void onSleeveLabelTyped(class TextElement* element, bool justStarted);
    // Outline lines (from 1) of that kind, in line order.
    std::vector<int32_t> openingLinesOfKind(int32_t kind);
    // The bars' room beside an opening across Z: half the larger X-bar diameter plus the cover.
    float openingMarginZ() const;
    // The marks of a typed opening edit: those of markEditedForRegeneration, and the render data.
    void markOpeningEdited();
    // Moves every vertex of outline line `index` by the plan part of the shift.
    void shiftOutlineLine(int32_t index, const VORN::Vector3& shift);
    void commitOpeningLabel(class TextElement* element, bool box);
    void offerOpeningNames(class TextElement* element, bool justStarted, bool box);
    // 1 while updateLabels rewrites the labels: the opening label handlers leave them alone.
    uint8_t labelUpdateGuard = 0;
    void updateBottomBarDiameters();
    void updateEdgeGeometry();
    // Re-evaluates the bar ends of the bottom, opening and region bar groups (slab type 0) and
    // asks for another pass when one changed.
    void reevaluateBarEnds();
    // The two diameters of the bottom bars along the panel's X and Z axes.
    std::array<float, 2> xBarDiameters() const;
    std::array<float, 2> zBarDiameters() const;
    // Calls recorded by the regeneration chain (for tests of its order); empty unless enabled.
    static inline std::atomic<bool> recordSteps{false};
    // Set: the lines and vertex lists the late steps build on a pool worker (gap bars, lifting
    // points and rings, truss member bars, truss end bars) take their storage from the worker's
    // list pool (ListPoolScope) instead of a heap block each. Clear: from the heap, the former form.
    static inline std::atomic<bool> poolStepLists{true};
    std::vector<std::string> stepLog;

    std::shared_ptr<plateSetting> ownSetting;
    // The panel's 3D label texts (layer 13), made with the panel.
    std::shared_ptr<TextBatch> labelBatch;
    RegenerationFlags steps;
    // One byte per panel edge (-X, +X, -Z, +Z sides of the panel frame); set by the region's
    // layout: 1 the edge lies on the region outline (a support), 0 a joint to another panel.
    std::array<uint8_t, 4> edgeSupportFlags{};
    // At which end the X bottom-bar end offset is doubled; set by the region's layout.
    bool barShiftSide = false;
    // Closed hole rectangles derived from the outline edges.
    SingleLineList holes;
    float trussStartMargin = 0.0f, trussEndMargin = 0.0f;
    uint8_t xBarsOffset = 0, zBarsOffset = 0;
    uint8_t directionSetByUser = 0;
    // Set while regenerate runs; a second caller waits on regenerateLock until the first is done.
    std::atomic<uint8_t> regenerating{0};
    std::mutex regenerateLock;
    // Read and replaced as a whole (any thread) under the panel's own outline lock, shared by
    // readers: readers of one panel do not wait on one another, and readers of different panels
    // never meet, as they did on the shared lock table of std::atomic_load.
    mutable std::shared_ptr<const MultiLine> columnFreeOutline;
    mutable std::shared_mutex columnFreeOutlineLock;
    // The placement last published by a move or a turn (see placement()); under the same lock.
    std::optional<PanelPlacement> publishedPlacement;
    // See publishedStamp(); written under the same lock, after what it stamps.
    mutable std::atomic<uint64_t> publishedStamp_{0};
    // Takes a new stamp (called with the lock held exclusively, after the change).
    void stampPublication() const;

    // Bar groups by role: children of the panel, found through these fields; null until the
    // step that fills them first runs.
    RebarBatch* rxBars = nullptr;
    RebarBatch* rzBars = nullptr;
    RebarBatch* cxBars = nullptr;
    RebarBatch* czBars = nullptr;
    RebarBatch* trussAuxBars = nullptr;
    RebarBatch* rxcBars = nullptr;
    RebarBatch* rzcBars = nullptr;
    RebarBatch* regionBars = nullptr;
    RebarBatch* trusses = nullptr;
    RebarBatch* edgeStiffenerBars = nullptr;
    RebarBatch* liftingBars = nullptr;
    RebarBatch* liftPointBars = nullptr;
    RebarBatch* ccBars = nullptr;
    // Kind of the outline edge that ends at that vertex: the vertex's whole edge word (1 and 4 for
    // the side kinds, 256 and 1024 for edges cut by openings).
    static int32_t edgeKind(const SingleLine::Vertex& v) { return v.edgeFlags; }

    // Distance along the direction (in XZ) to the first crossing with the outline; 0 when none.
    virtual float outlineDistance(const VORN::Vector3& point, const VORN::Vector3& direction) const;
    // Length by which a bar end at that point, pointing that way, reaches into the support.
    virtual float supportQuery(const VORN::Vector3& point, const VORN::Vector3& direction) const
    {
        (void)point, (void)direction;
        return 0;
    }
    // Whether an object of the panel's floor lies on the ray within the distance; point and
    // direction are world XZ (x, z).
    virtual bool findObstacleAlong(const VORN::Vector2& point, const VORN::Vector2& direction, float distance) const
    {
        (void)point, (void)direction, (void)distance;
        return false;
    }
    // Creates the group of one of the panel's group fields on first use (layer 12, query flags
    // by role, the region-bar colours) and adds it as a child; a filled field stays as it is.
    void ensureBarGroup(RebarBatch*& field);
    // Moves the tips of the group's bars that lie on the outer outline edge inwards along the bar
    // by the cover (tips whose end is a plain hook or bend of type 3, 4 or 6 stay) and gives the
    // moved bars the bend factor; true when any bar changed.
    bool pullBarTipsFromEdges(float bendFactor, RebarBatch* group);
    // The outer loop has four vertices and equal opposite sides (within 0.001).
    bool isRectangle() const;
    // The outline spans at least `length` across (the settings' sub-panel length when negative)
    // and touches its bounding box.
    bool isFullWidth(float length) const;
    bool touchesBoundingBox() const;
    // ---- Undo record, lifting-point texts, identity key, main direction, schedule rows --------
    // Appends to the edit's undo group the records that put back (and forward again) the parts of
    // the panel the scope names, and the records that ask for the rebuild that follows; undo and
    // redo also set clashPending. An empty group slot takes the first record, which is pushed
    // onto the undo stack at once. Returns the last record handled (null when none was made).
    class UndoBase* recordStateUndo(class UndoBase*& group, const PanelUndoScope& scope);
    // The short form for an edit of one of the panel's bar groups (the scope follows the group).
    void recordBarGroupUndo(class UndoBase*& group, const RebarBatch* barGroup);
    // A bar group's state: its record after a leading 0, loaded back at the project version.
    static std::string barGroupStateText(const RebarBatch& group);
    static void restoreBarGroupState(RebarBatch& group, const std::string& text);
    // The lifting points on the truss bars as text: flag 0, list count, then per truss bar of
    // `trusses` the count and the positions of its live lifting points. Restoring parses the
    // whole text first (a damaged text raises LoaderError and changes nothing), then replaces
    // the panel's lifting points.
    std::string trussLiftPointText() const;
    void restoreTrussLiftPoints(const std::string& text);
    // The same layout for the live objects of linkedObjects (one list): restored as lifting
    // rings of kind 1 linked to the panel.
    std::string linkedObjectsText() const;
    void restoreLinkedObjects(const std::string& text);
    // Objects linked to the panel (its lifting rings); guarded by childLock.
    std::vector<std::weak_ptr<BaseObject>> linkedObjects;
    // The live, not removed entries of linkedObjects, in list order.
    std::vector<BaseObject*> liveLinkedObjects() const;

    // ---- Lifting rings and points placed by hand -----------------------------------------------
    // A candidate position shown while a placement command runs: its marker (a child of the
    // panel) and whether it was used.
    struct LiftCandidate {
        std::shared_ptr<bool> used;
        std::shared_ptr<Shape3D> preview;
    };
    // [0] lifting-point candidates, [1] ring candidates ([2] unused).
    std::array<std::vector<LiftCandidate>, 3> liftRingLists;
    // Ring candidates between neighbouring truss bars along X, at the lifting windows' nodes of
    // the longest one; none without two such trusses.
    void showRingCandidates();
    void clearRingCandidates();
    // A ring bar at each ring candidate whose footprint holds the plan point and where no ring
    // stands yet (within 0.001).
    void addLiftRingAt(class UndoBase*& undoGroup, const VORN::Vector3& point);
    // Lifting-point candidates on every node of the truss bars along X that has no lifting point.
    void showLiftPointCandidates();
    void clearLiftPointCandidates();
    // A lifting point at the first unused candidate whose footprint holds the point, linked to
    // the truss bar that has its node.
    void addLiftPointAt(class UndoBase*& undoGroup, const VORN::Vector3& point);
    // The lifting points on the truss bars, truss by truss; none when the settings place no
    // lifting points and no hand rings.
    std::vector<BaseObject*> trussLiftPoints() const;
    // Live lifting points on the truss bars of `trusses` (truss bars along X).
    int32_t trussLiftPointCount() const;

    // Identification record for numbering: the merged record of the panel seen from two
    // opposite corners; outlineOnly leaves out openings, trusses, bars and the hand-ring value.
    std::shared_ptr<IDData> makeIdData(bool outlineOnly) const;
    std::shared_ptr<IDData> makeIdHalf(int32_t direction, const VORN::Vector3& max, const VORN::Vector3& min,
                                       bool outlineOnly) const;
    // The first three merged lists of makeIdData(false) one after another (size and thickness,
    // outline and chamfer loops, openings), as the building file's record carries them: both
    // corners read in one pass over the outline in place, under one lock.
    std::vector<uint32_t> outlineIdentityLists() const;
    // The same with the thickness of the setting in force given by the caller.
    std::vector<uint32_t> outlineIdentityLists(float panelThickness) const;
    // Made after loading for a panel that has no identity group yet.
    std::shared_ptr<IDData> identityData;

    // Turns the panel's frame so that its X axis follows the plan direction (see
    // subPlateMainDirection.cpp); a quarter turn of the current X axis.
    void setWalkingDirection(const VORN::Vector3& direction);
    void turnWalkingDirection90();
    // Writes the preset of slab type 0 or 1 into the settings in force (others: nothing).
    void applySlabTypePreset(int32_t preset);
    // Copies the prestressing values of the settings in force into the bottom-bar fields of
    // the panel's orientation.
    void applyPrestressValues();

    // Bar-schedule rows and drawing orientation, built from the panel's present bars into a
    // value the caller owns (any thread; one call per panel at a time).
    PanelRebarStatistics rebarStatistics(bool quarterTurn, const PanelDrawingChoice* layout, bool side) const;
    // Only the bar-schedule rows of rebarStatistics, without the drawing orientation and label
    // anchors (which the rows do not depend on). Any thread.
    std::vector<PanelRebarRow> rebarStatisticsRows(const PanelDrawingChoice* layout, bool side) const;
    // The same with the panel's settings in force already read (effectivePlateSetting's).
    std::vector<PanelRebarRow> rebarStatisticsRows(const PanelDrawingChoice* layout, bool side,
                                                   const plateSetting& inForce) const;
    // Only the drawing orientation of rebarStatistics (angle, axis, quarter turn and half-turn
    // flip); the label anchors stay at their defaults. Any thread.
    PanelDrawingFrame drawingOrientation(bool quarterTurn, const PanelDrawingChoice* layout) const;
    // Application thread: the same, kept in statisticsRows and the drawing members below.
    void collectRebarStatistics(bool quarterTurn, const PanelDrawingChoice* layout, bool side);
    // The x (z with alongZ) of the longest free line across the outer boundary, clear of holes.
    float findLabelLine(bool alongZ) const;
    // Bar count, diameter and length of the hand-ring reinforcement (none until rings are laid).
    virtual HandRingBarSummary handRingBarSummary() const { return liftingRingSummary(); }
    std::vector<PanelRebarRow> statisticsRows;
    // A member under the panel changed its bearing (subPlateSupport.cpp): true when the panel
    // rests on a support along any edge, so its bars must be laid out again.
    bool supportChanged() const;
    // Lays the panel's bars out again (bottom bars and what follows them).
    void relayBars();

    // Regeneration requests of the floor, bar avoidance, clash check and post-load code: they set
    // the step flags of the steps they invalidate (and the request bytes these callers read).
    void requestBarRefresh();
    // The panel shape changed: dimensions and edge geometry.
    void requestShapeRefresh();
    // The outline was edited: every outline-derived step (bottom, opening and region bars,
    // edge geometry, dimensions, bar ends) and the user-edited mark.
    void requestOutlineRefresh();
    // Bottom bars laid out anew (with the gap bars, the removal under trusses and bar heights).
    void requestBottomBarRelayout();
    // Trusses laid out anew (with the X bars beside and under them and bar heights).
    void requestTrussRelayout();
    // Stiffener bars along the edges and at the openings laid out anew.
    void requestStiffenerRelayout();
    // The region's stiffener lines changed: the stiffener bars and the opening bars.
    void requestStiffenerLines();

    // The base outline is SimpleMesh's outline; the edited outline replaces it when it has lines.
    MultiLine& baseOutline;
    MultiLine editedOutline;
    // Height given to the outline's points in floor coordinates.
    float level = 0.0f;
    bool barRefresh = false, bottomBarRefresh = false, shapeRefresh = false;

    // ---- Outline edits of a second reference import --------------------------------------------
    // The panel's outline shape: line 0 the panel edge, further lines cut-outs by line kind (1 hole
    // cutting bars, 2 hole keeping bars, 3 cable box, 4 water stop).
    MultiLine& outlineShape() { return baseOutline; }
    const MultiLine& outlineShape() const { return baseOutline; }
    void requestOpeningsRefresh();
    void requestSecondOpeningsRefresh() { secondOpeningsChanged = true; }
    // Rebuilds the edge-derived data (the edges cut by openings) from the outline's edge flags.
    void rebuildEdgeData();
    // Outline vertices whose edge is cut by an opening (flags 256 or 1024), in vertex order.
    std::vector<int32_t> openingCutEdges;
    bool openingsChanged = false, secondOpeningsChanged = false, outlineRefresh = false;
    bool bottomBarRequests[3] = {false, false, false};
    bool trussRequests[2] = {false, false};
    bool stiffenerRelayout = false, stiffenerLineRequest = false;
    std::shared_ptr<RebarBatch> stiffenerBarGroup;

    // ---- Code text and numbering state ---------------------------------------------------------
    // The code text of the panel's number without its first three characters (the prefix the
    // floor supplies); the name is set to the code text, marked as named from the atlas code (not
    // taken from the drawing) and as renumbered, and the regeneration mark set.
    void resetCodeText();
    std::string codeText;
    // A further name shown in parentheses in the panel's plan label when not empty; nothing in
    // the project file holds it.
    std::string secondName;
    uint8_t regenerateRequested = 0;

    // ---- Geometry queries -------------------------------------------------------------------------
    // (first, second) diameter of the bottom bars along the panel's X ("[rx]") and Z ("[rz]")
    // axes and their spacings, by slab type and by which plan axis the panel's X axis follows.
    std::pair<float, float> barGroupXDiameters() const;
    std::pair<float, float> barGroupZDiameters() const;
    float barGroupXSpacing() const;
    float barGroupZSpacing() const;
    float edgeBarDiameterInForce() const;
    // Does the panel's X axis follow plan X while its region's split record is not longer than
    // wide, or the other way round?
    bool crossesRegionSplitAxis() const;
    // Layer-order mode in force, 0..3.
    int32_t bottomLayerMode() const;
    // Centre heights (edge bar, larger diameter, smaller diameter) of the bottom-bar layers
    // about the reference height h.
    std::array<float, 3> barGroupXLayerHeights(float h) const;
    std::array<float, 3> barGroupZLayerHeights(float h) const;
    float extraBarHeightZ(float h) const;
    float extraBarHeightX(float h) const;
    float ccBarHeightAlongX(float h) const;
    float ccBarHeightAlongZ(float h) const;
    // (length, width) of the base outline in whole millimetres; (0, 0) without vertices.
    std::pair<int32_t, int32_t> sizeInMillimetres() const;

    // ---- Plan drawing ---------------------------------------------------------------------------
    // True for a TC panel (slab type 2) whose width across (the Z extent of its base outline)
    // is none of the enabled standard widths (0.6, 0.9 and 1.2 m) within 4e-4.
    bool isNonStandardWidth() const;
    // The module joint lines of a TC panel as point pairs (the +Z crossing first) in the panel
    // frame, appended to `out`: the panel length divided into the standard module lengths, the
    // last module of full length where possible, longer modules first. With addMeshFaces each
    // joint also becomes a vertical face of the panel mesh. Nothing for other slab types.
    virtual void tcModuleJointLines(std::vector<VORN::Vector3>& out, bool addMeshFaces) const;

    // ---- Placing cable boxes and water stops -----------------------------------------------------
    // Adds a cable box (width along X, depth along Z) centred on the point; refused with a
    // console error when its clearance frame does not lie inside the boundary.
    void placeCableBox(class UndoBase*& undoGroup, const VORN::Vector3& centre, const std::string& typeName,
                       float width, float depth);
    // Adds a water stop of that diameter: a circle line inside the panel or a notch in the
    // boundary. Refused with a console error when it lies outside or would cut the panel in two;
    // ignored when its centre is closer to an edge than half its size.
    void placeWaterStop(class UndoBase*& undoGroup, const VORN::Vector3& centre, const std::string& typeName,
                        float size);
    // Start and end index of the run of polygon points lying on the boundary points (squared
    // distance below the threshold); -1 for one not found.
    static std::pair<int32_t, int32_t> findNotchSpan(float threshold, const std::vector<VORN::Vector3>& polygon,
                                                     const std::vector<VORN::Vector3>& boundary);
    // Places a hole (shape 0 polygon, 1 circle): a polygon touching an edge is first pushed out
    // to cut that edge cleanly; refused with a console error when it leaves the panel, a circle
    // comes within the cover of an edge, a hole lies too close to a truss (slab type 1) or the
    // hole would cut the panel in two.
    void placeHole(class UndoBase*& undoGroup, const SingleLine& holeLine, int32_t kindFlag, int32_t shape);
    // Trimming bars around an opening's extent in the two additional groups.
    void addOpeningBars(float minX, float maxX, float minZ, float maxZ);
    // Half the larger diameter of the bars along X (along Z; the edge-bar diameter in force
    // instead while the edge-bar mode is at most 1) plus the cover, or plus the cable boxes'
    // second cover with `alt`.
    float barClearanceX(bool alt = false) const;
    float barClearanceZ(bool alt = false) const;
    // Half the truss width of the settings' truss type plus the cover.
    float trussClearance() const;
    // Re-places the bottom bars (and the trusses with the switch) that pass through the extent
    // (minimum X, maximum X, minimum Z, maximum Z) widened by their clearances.
    void updateBottomBarGroups(float minX, float maxX, float minZ, float maxZ, bool trussesToo);

    // ---- Bar and truss placement ----------------------------------------------------------------
    // (Re)places one bottom bar through the point; an empty bar makes a new one, a user-placed
    // bar stays. The partner bar takes the same offset and, as the bar's companion, the lines of
    // its bent-up ends.
    void placeBarLine(const std::shared_ptr<class RebarData>& bar, const VORN::Vector3& point, bool alongZ, bool reset,
                      const std::shared_ptr<class RebarData>& partner);
    // A new bottom bar of the Z ("[rz]") or X ("[rx]") group through the point.
    std::shared_ptr<class RebarData> addBarLine(const VORN::Vector3& point, bool alongZ);
    // Re-places the bars of the group whose across position lies in [low, high].
    void relayBarsInRange(RebarBatch* group, bool alongZ, float low, float high);
    // (Re)places one truss bar through the point; an empty truss makes a new one.
    void placeTrussBar(const std::shared_ptr<class walkingReinforcement>& truss, const VORN::Vector3& point);
    // Every live truss bar placed again through its reference point.
    void relayAllTrusses();
    // Regeneration step (bar-diameter flag): bar radii from the settings.
    void applyBottomBarDiameters();
    // Set for bars whose position was given by the user; such bars are never re-placed.
    static bool isUserPlaced(const class RebarData& bar);
    // The placement line of the bottom bar being laid, and whether that bar is the first (1) or
    // last (2) of the Z group.
    VORN::Vector3& placementStart = barSegment[0];
    VORN::Vector3& placementEnd = barSegment[1];
    int32_t placementEdge = 0;
    // The line of the truss bar being laid, and the working cut points of the truss builder.
    VORN::Vector3& trussLineStart = trussSegment[0];
    VORN::Vector3& trussLineEnd = trussSegment[1];
    std::vector<VORN::Vector3> trussCutPoints;
    float marginStart = 0.0f, marginEnd = 0.0f;
    // The builders the placement calls (laying the bar or truss along its placement line).
    void buildBarLine(class RebarData* bar, bool alongZ, bool avoid, class RebarData* partner);
    void buildTrussAlongZ(class walkingReinforcement& truss, const std::vector<float>& positions);
    void buildTrussAlongX(class walkingReinforcement& truss, const std::vector<float>& positions);
    // Truss positions across the layout from `start` over `size`.
    std::vector<float> trussPositionsZ(float start, float size) const;
    std::vector<float> trussPositionsX(float start, float size) const;
    std::vector<float> trussPositionsAvoidingZ(float start, float size) const;
    std::vector<float> trussPositionsAvoidingX(float start, float size) const;
    // The two edge distances of the bottom-bar layout over `size` (whole millimetres), a given
    // margin (not -1) kept.
    std::pair<float, float> edgeMargins(float size, float startMargin, float endMargin) const;
    // The outline has openings or items and the settings ask bars (trusses) to avoid them.
    bool barsAvoidOpenings() const;
    bool trussesAvoidOpenings() const;
    // Cut limits of trusses along X.
    bool hasTrussCuts() const;
    std::vector<float> trussCutPositions() const;
    // Recomputes the panel's edge runs after the boundary changed.
    void refreshOutlineEdges();

    // ---- Shifting cable boxes off bars ------------------------------------------------------------
    // Regeneration step (edge-geometry flag): moves each cable box by the smallest admissible
    // amount so that its clearance frame meets no bar or truss line, and keeps box centres on the
    // 5 mm grid when asked; true when a box moved.
    bool shiftCableBoxesOffBars();
    // A working bar line: the line moved by its bar's offset, with the bar's radius.
    struct BarLine {
        VORN::Vector3 a, b;
        float radius = 0;
        int32_t line = 0;  // segments of one bar line share the number
    };
    // Appends the segments of the group's bars and truss bars (chords and webs).
    void collectBarLines(const RebarBatch* group, std::vector<BarLine>& lines) const;
    // Shifts that move a frame clear of the lines: conflict flag and the shifts towards +X, -X,
    // +Z and -Z (the negative ones as negative numbers).
    struct BoxShift {
        bool conflict = false;
        float plusX = 0, minusX = 0, plusZ = 0, minusZ = 0;
    };
    static BoxShift findBoxShift(const std::array<float, 4>& frame, const std::vector<BarLine>& lines, float centreX,
                                 float centreZ, bool grid);
    static BoxShift resolveBoxShift(const std::array<float, 4>& frame, const std::vector<BarLine>& lines,
                                    const VORN::Vector2& centre, bool grid, float limit);

    // ---- Gap bars, lifting rings and points, final bar heights, truss end bars -------------------
    // Z positions of the X bottom bars to insert into wide gaps beside the truss bars.
    std::vector<float> trussGapBarPositions() const;
    // Reinforcement count, bar diameter and bar length of the panel's shown rings; zeros when
    // there are none or their ring record gives no length.
    HandRingBarSummary liftingRingSummary() const;
    // The ring position with its Z moved out of the windows around the truss bars (ring record
    // width W); X and Y unchanged.
    VORN::Vector3 snapRingPosition(float ringWidth, const VORN::Vector3& position) const;
    // Rebuilds the short bars that continue the truss chords into supported edges (plain bars of
    // the truss group).
    void layoutTrussEndBars();
    // Distance along the plan ray to the first crossing with the outer loop, in edge order; 0 when
    // none.
    float firstOutlineHit(const VORN::Vector3& point, const VORN::Vector3& direction) const;

    // ---- Layer heights and embedded steel -------------------------------------------------------
    // (lower, upper) reference heights of the two bottom-bar layers stacked on the cover.
    std::pair<float, float> layerReferenceHeights() const;
    // Centre height of the trusses over the layer heights.
    float trussHeight(const std::pair<float, float>& heights) const;
    // Steel volume (m3) of every bar group of the panel.
    float embeddedSteelVolume() const;

    // ---- Default anchorage dimensions ------------------------------------------------------------
    // Fills the zero height and length values of the type 8 and 9 ends of the bottom, additional
    // and region bars (slab type 0); true when an end changed. A settings concrete class without
    // an anchorage column leaves the ends as they are and prints a console hint.
    bool fillAnchorageDefaults();

    // ---- Classification into counted rows -------------------------------------------------------
    // Four lists: [0] bar rows (kinds 1-8), [1] truss rows (kind 9), [2] item rows (water stops,
    // then cable boxes), [3] empty. Rows hold shared bars and truss bars and copies of the truss
    // pieces, so a snapshot taken on the application thread stays valid for an export task.
    std::array<std::vector<std::shared_ptr<SubPlateRebarBatchClassify>>, 4> classifyRebarBatches(
        const BarLineOptions* options) const;
    void classifyGroupBars(const RebarBatch* group, int32_t kind, const BarLineOptions* options,
                           std::vector<std::shared_ptr<SubPlateRebarBatchClassify>>& rows) const;
    void classifyTrusses(std::vector<std::shared_ptr<SubPlateRebarBatchClassify>>& rows) const;
    void classifyOutlineItems(int32_t lineKind, bool waterStopName, int32_t rowKind,
                              std::vector<std::shared_ptr<SubPlateRebarBatchClassify>>& rows) const;

    // ---- Bar groups by statistics kind ---------------------------------------------------------
    // Kinds 1 and 2: the X and Z bottom bars (index 0) and their companion groups (index 1); 3 and
    // 5 the opening bars along X and Z, 4 the truss auxiliary bars, 6 the edge stiffeners, 7 the
    // region bars, 8 the column bars. Null when absent.
    RebarBatch* statisticsGroup(int32_t kind, int32_t index = 0) const;
    // The lifting-ring reinforcement group ("吊环加强筋") and the reinforcement group after it.
    RebarBatch* liftingRingGroup() const { return liftingBars; }
    RebarBatch* liftingRingFollowGroup() const { return liftPointBars; }

    // ---- Bar fitting and the detail drawing ------------------------------------------------------
    // Extra lengths reported for bar ends: X start, X end, Z start, Z end.
    std::array<std::vector<float>, 4> endExtraLengths;
    // 0 for an inner bar, 1 or 2 for the outermost bar on the lower or upper side of its layer.
    int32_t barSideIndex = 0;
    // Bar label placement of the detail drawing.
    VORN::Vector3 barLabelAnchor{0, 0, 0}, barLabelAnchorInDrawing{0, 0, 0}, barLabelOffset{0, 0, 0};
    // The drawing is turned by a half-turn (also read by the production export).
    bool drawingFlipped = false;
    VORN::Matrix4 drawingFlipTransform = VORN::Matrix4::IDENTITY;
    // Angle of the panel in its drawing (radians) and the axis of its world orientation.
    float drawingAngle = 0.0f;
    VORN::Vector3 worldRotationAxis{0, 1, 0};
    VORN::Matrix4 quarterTurnTransform = VORN::Matrix4::IDENTITY;

    // ---- Detail sheet (defined with the slab sheet, src/drawing/slab) --------------------------
    // One complete detail sheet of the group of identical panels this panel is the first of, at
    // the sheet origin (sheet metres): frame, both plan views, sections 1-1 and 2-2, the tables in
    // a block scaled scale / 25 x the text factor, the floor texts of a TC panel and the location
    // plan, each at its area of the layout. Runs on an export worker: the panel and the model are
    // only read; the statistics and the group list are the sheet's own. The switches and the
    // table text height come from the export's copy when given, else from the program's. Returns 0.
    int drawDetailSheet(ThreadTaskBase* task, const std::shared_ptr<DXF_IO>& document, const VORN::Vector3& origin,
                        const std::shared_ptr<LayoutSet_SubPlate>& layout,
                        const std::shared_ptr<LayoutSet_Contents>& contents, int sheetNumber,
                        const std::vector<BaseObject*>& panels, const std::string& planBlock, int floorIndex,
                        bool duplicate, int32_t holeDimOption, int32_t panelDimOption,
                        const LayoutExportCopy* exportCopy = nullptr) const;
    // The axonometric view "轴测图" centred at the point (sheet metres): body and bar groups in a
    // block scaled by the axonometric scale (the panel turned by the sheet's quarter turn when
    // vertical), the title at the layout's text size. Returns the title's placement value.
    VORN::Vector2 drawAxonometricView(DXF_IO& document, bool vertical, float layoutScale, float axonometricScale,
                                      const VORN::Vector3& centre, const SlabSheetData& sheet) const;
    // What the axonometric view shows: the body mesh (also the hiding mesh) and the bar groups
    // present, each with its layer. Lists cleared first.
    void collectAxonometricContent(std::shared_ptr<MoveableMesh>& body, std::shared_ptr<MoveableMesh>& occluder,
                                   std::vector<RebarViewEntry>& content, std::vector<std::string>& layers) const;
    // The truss views of a PK3 panel: the elevation "桁架立面图" of a sample truss of two pitches
    // at the truss point (sheet metres) and its cross-section "桁架剖面图" one pitch to the right.
    // The sample lives in a group of its own. Returns the section's title placement value.
    VORN::Vector2 drawTrussViews(DXF_IO& document, const VORN::Vector3& trussPoint, float scale) const;
    // A detached group holding the sample truss of the settings in force (one straight run of two
    // pitches from the origin along +X); its pitch and height.
    std::shared_ptr<RebarBatch> makeSampleTrussGroup(float& pitch, float& height) const;
    // The view "水电预埋图" at the view centre (sheet metres), drawn at partsScale: outline and
    // openings, cable boxes and water stops as coded marks turned and sized to their outlines,
    // their positions and names (a circular opening also its radius), the title. (0, 0) and
    // nothing drawn without mesh data.
    VORN::Vector2 drawEmbeddedPartsView(const std::shared_ptr<DXF_IO>& document, bool rotate, int32_t holeMode, int32_t circleHoleMode,
                                        float scale, float partsScale, const VORN::Vector3& viewCentre) const;
    // How many panels of the panel's floor are identical to it (itself included; 1 without a
    // floor), by their outline identity.
    int32_t identicalPanelsOnFloor() const;
    // The panel in the location plan of a sheet, at plan scale G: its outline, a marker circle at
    // the box centre or the corner the export options choose, the outline filled around the
    // circle and the installation-direction symbol. Nothing for an outline without vertices.
    void drawLocationMark(DXF_IO& document, float planScale) const;
    // The truss bars (with trusses) and bar groups (with bars) projected through the view, each
    // group in an unnamed block inserted at the insertion point (millimetres) on its layer; the
    // lifting-ring groups always. With a clip outline and hole list (view space), the lines are
    // cut at their edges and only the pieces inside the outline and outside every hole are kept.
    // With hiding arrays (both or neither; the panel's frame) the lines behind that body are removed.
    void drawBarGroupViews(DXF_IO& document, const VORN::Matrix4& view, const VORN::Vector3& insertion, bool trusses,
                           bool bars, const SingleLine* clipOutline, const SingleLineList* clipHoles,
                           const Vector3Array* hidingPoints = nullptr, const IndexArray* hidingIndices = nullptr) const;
    // The sheet's tables stacked top-down from the cursor (sheet metres, moved below the last
    // table) in the calling thread's open block; the data are the sheet's own, prepared before.
    void drawSheetTables(DXF_IO& document, VORN::Vector3& cursor, const std::string& drawingNumber,
                         const SlabSheetData& sheet) const;
    // Groups of equal openings (kinds 1 and 2, more than three vertices) of the base outline.
    void collectHoleGroups(std::vector<HoleGroup>& out) const;
    // One plan view of the panel's detail sheet at the view centre (sheet metres): the outline
    // view (outlineView) or the reinforcement view, with built-in items, trusses, bars, lifting
    // points, direction symbol, dimensions, title and (outline view) section marks. The outline
    // box of the view goes into the sheet's data. Nothing for a panel without mesh data.
    void drawPlanViews(const std::shared_ptr<DXF_IO>& document, const VORN::Vector3& viewCentre, int32_t reserved,
                       float scale, bool rotate, int32_t holeMode, bool outlineView, int32_t dimStyle,
                       bool extendDims, SlabSheetData& sheet) const;
    // Section 1-1 (kind 2) or 2-2 (kind 4) of the panel's detail sheet at the centre (sheet
    // metres): the cut of the body, bars and trusses, outline dimensions, face marks and title.
    // Nothing for a panel without mesh data.
    void drawSections(const std::shared_ptr<DXF_IO>& document, const VORN::Vector3& centre, int32_t kind,
                      int32_t reserved, float scale, bool vertical, bool extendDims) const;
    // The trusses and bar groups of a section, each in its own unnamed block at the centre (sheet
    // metres) on its layer; the trusses along the section show only the one at trussIndex (-1:
    // all), and the groups that cross it (by trussesAlong) are drawn with their base lines.
    void drawSectionBars(DXF_IO& doc, const VORN::Matrix4& view, const VORN::Vector3& centre, bool trussesAlong,
                         int32_t trussIndex) const;
    // Dimensions, centre marks, avoid boxes and texts of a plan view (the outline view with
    // outlineView, else the reinforcement view) registered in the processor; the view outlines
    // (active outline mapped into the view) and the lifting points (outline view) appended.
    PlanDimensionResult layoutPlanDimensions(const VORN::Matrix4& view, bool outlineView,
                                             const VORN::Vector3& viewCentre, const std::shared_ptr<DXF_IO>& document,
                                             DimProcessor& processor,
                                             std::vector<std::shared_ptr<MultiLine>>& outlines,
                                             std::vector<VORN::Vector3>& liftPoints, bool rotate, int32_t holeMode,
                                             int32_t dimStyle, int32_t circleHoleMode) const;
    // One further bar group of the reinforcement view: each live bar's span on the outer rows on
    // the side away from the reference centre; its mapped shape appended. Returns the next group
    // id (groupId + 256, also for a group without bars).
    int32_t dimensionBarGroup(const RebarBatch* group, const VORN::Matrix4& view, DimProcessor& processor,
                              const VORN::Vector2& reference, int32_t groupId,
                              std::vector<std::shared_ptr<MultiLine>>& barShapes) const;
    // Labels of the reinforcement view: the bands above and left of the view set up in the
    // processor, a line label per bar there; the records of the groups labelled (cleared first).
    std::vector<BarLabelRecord>& drawBarLabels(std::vector<BarLabelRecord>& out, const VORN::Matrix4& view,
                                               DimProcessor& processor, bool rotate,
                                               const ExportDxfParm* options) const;
    // Volume (m3) of the active outline times the thickness: openings not subtracted with
    // includeHoles, else all of them or, with onlyLargeHoles, those at least 0.3 m wide in X or Z.
    float getVolume(bool includeHoles, bool onlyLargeHoles);
    // Weight (kg) of that volume and of the bars, as getWeight.
    float getWeight(bool includeHoles, bool onlyLargeHoles);
    // getWeight with the volume getVolume gave already (a caller writing both measures the
    // outline once): the concrete of that volume, the truss bars and the bars.
    float weightOfVolume(float volume);
    // The same with the truss bars' weight trussGroupWeight(trusses) gave already.
    float weightOfVolume(float volume, float trussWeight);
    // Spacer pads of a TC panel (slab type 2): the live entries of its spacer group; 0 otherwise.
    int32_t tcPieceCount() const;
    // The split lines between the pieces of a TC panel as point pairs across the outline, ascending
    // along the panel; empty for other slab types.
    std::vector<std::pair<VORN::Vector3, VORN::Vector3>> pieceSplitLines() const;

    // ---- Clash check ----------------------------------------------------------------------------
    // Set by edits of the panel's bars; the clash checks take the panel's slab region and clear it.
    uint8_t clashPending = 0;

    // ---- Truss layouts, truss paths and margins, outline layers, stiffeners ---------------------
    // Truss margins (start, end) over a run of that length (rounded to whole millimetres in
    // place) so that the truss length comes out in whole modules; a negative margin takes the
    // settings' default.
    std::pair<float, float> autoTrussMargins(float& length, float startMargin = -1, float endMargin = -1) const;
    // (start, end) with the end margin rounded so that the truss length ends on the module.
    std::pair<float, float> roundTrussEndMargin(float& length, float startMargin) const;
    // Room kept at the panel ends for the trusses across them (two-way trusses), else 0.
    float endTrussAllowance() const;
    // Sets a truss path from the crossings of its line through `point` with the outline.
    void layoutTrussPathAlongZ(class walkingReinforcement& truss, const VORN::Vector3& point,
                               std::vector<VORN::Vector3> crossings) const;
    void layoutTrussPathAlongX(class walkingReinforcement& truss, const VORN::Vector3& point,
                               std::vector<VORN::Vector3> crossings) const;
    // Trusses crossing a newly trimmed outline: stores the outline in force; true when a truss
    // crosses its boundary.
    bool refreshEditedOutlineForTrusses();
    // Truss positions (z) across the width b from start.z; fills the hole zones [lo, hi).
    void layoutTrussPositions(float b, const VORN::Vector3& start, std::vector<std::pair<float, float>>& holeZones,
                              std::vector<struct TrussPosition>& out) const;
    // Trusses on the X bottom bars between start.z and end.z; true when the layout conflicts with
    // the outline or the hole zones (the output is then not used).
    bool layoutTrussesOnBars(float length, const VORN::Vector3& start, const VORN::Vector3& end,
                             const std::vector<std::pair<float, float>>& holeZones,
                             std::vector<struct TrussPosition>& out) const;
    void layoutTrussesByRule();
    void layoutTcTrusses();
    bool wantsEndTrusses() const;
    // X of the two trusses across the panel ends.
    std::pair<float, float> trussEndPair() const;
    // Allowed ranges (relative to the lower Z edge) of the rule-based layout.
    std::vector<std::pair<float, float>> trussBarRanges(float width) const;
    std::vector<std::pair<float, float>> trussHoleRanges(float width) const;
    // The outline the panel solid is built from: the base outline cut back at recognised beams
    // (and notched at columns when panels stay out of them); the base outline itself when
    // nothing changes.
    std::shared_ptr<MultiLine> computeEditedOutline() const;
    std::shared_ptr<MultiLine> trimOutlineAtBeams() const;
    // Stores the edited outline and writes the chamfer layers (profiles by layer, heights in
    // sweepPath); marks the render data dirty when asked.
    void updateOutlineLayers(bool markDirty);
    // Stiffeners and cable-box bars.
    void addStiffenerThroughPoint(const VORN::Vector3& P, const VORN::Vector3& Q, bool alongZ, int noExtension = -1,
                                  float diameter = -1);
    void buildStiffenerBar(std::vector<struct OutlineCrossing> crossings, VORN::Vector3 P, VORN::Vector3 Q, bool alongZ,
                           bool noExtension, float diameter);
    void addStiffenerPairs(VORN::Vector3 C1, VORN::Vector3 C2, VORN::Vector3 C3, VORN::Vector3 C4, bool alongZ);
    void addOpeningStiffeners(float x0, float x1, float z0, float z1);
    void addCableBoxBar(const VORN::Vector3& P, const VORN::Vector3& Q, bool alongZ);
    // Opening bars: removes the bars of a group that are not user-kept; stiffener pairs along X
    // and Z of a box when its sides reach minSize (beyond it with strict); the bars beside a cable
    // box (its loop, and its box widened by the cover) where a bottom bar passes through it.
    void keepFlaggedBars(RebarBatch* group);
    void addStiffenersOnBox(float minX, float maxX, float minZ, float maxZ, float minSize, bool strict);
    void addCableBoxBars(const SingleLine& box, float minX, float maxX, float minZ, float maxZ);
    void buildCableBoxBar(float extension, std::vector<struct OutlineCrossing> crossings, VORN::Vector3 P,
                          VORN::Vector3 Q, bool alongZ, bool noExtension);
    void addFreeStiffener(const VORN::Vector3& worldP, const VORN::Vector3& worldQ, float diameter);
    // A stiffener beside a picked straight panel edge (type flag 0x100000) or a side of a round
    // hole's bounding square (world points), at the first position one spacing or more inside
    // that is clear of the bars there; refused with a console hint otherwise. The extension flag
    // and diameter are handed to addStiffenerThroughPoint.
    void addStiffenerAlongEdge(const VORN::Vector3& worldP1, const VORN::Vector3& worldP2, uint32_t pickedType,
                               int extension, float diameter);
    void refitOpeningBarLines(bool alongZ);
    // ---- Bottom bars: fitting to the outline and the layouts of the slab types ---------------------
    // Lays the bar along the panel's X (Z) axis at its offset over the outline its bars are laid
    // in (outlineWithoutColumns): from where its base line enters the outer loop to where it
    // leaves it, cut at holes that cut bars (cut ends one cover from the hole rectangle widened by
    // the bar clearance), led around the other holes with ramps of slope 1:6 when
    // crankAroundHoles is set, and finished by the end treatments of the crossed edges, the rules
    // for outermost bars (barSideIndex) and the panel edges; without applyHoles and
    // crankAroundHoles only the offset and the bar's axis points are set. Ends the panel edge
    // bends up get a rise of bentBarHeight over six times that run and a straight companion line.
    void buildBarLine(class RebarData* bar, bool alongZ, bool crankAroundHoles, bool applyHoles,
                      class RebarData* companion);
    // While one lives on a thread, buildBarLine there tests every point against the outer loop
    // with the full point-in-line test, also where the loop is a rectangle whose box answers.
    class PlainBarPointTests {
    public:
        PlainBarPointTests();
        ~PlainBarPointTests();
        PlainBarPointTests(const PlainBarPointTests&) = delete;
        PlainBarPointTests& operator=(const PlainBarPointTests&) = delete;
        static bool active();

    private:
        bool previous_;
    };
    // The TC bottom bars along X and Z of a panel of standard width (slab type 2).
    void layoutTcXBars();
    void layoutTcZBars();
    // The spacer pads of a TC panel; a child made on first use, not saved.
    class ConsolidatePlateBatch* spacerPads = nullptr;
    // Set once the panel has printed its note about an unusable bar spacing.
    std::atomic<bool> badSpacingNoted{false};

private:
    uint32_t typeFlag_ = kTypeFlag;
};

// The bottom-bar positions after bar k of the sorted positions p moved by t, the bars between
// the two end bars re-spaced at the given spacing (none added when it is 0).
std::vector<float> respaceBottomBarPositions(std::vector<float> p, size_t k, float t, float spacing);
// The 20 background colours of the parameter label, by the settings' group index modulo 20.
const std::array<std::array<uint8_t, 3>, 20>& panelLabelPalette();
// The parameter label text of a panel of the given settings and weight (kg); extentX and extentZ
// (m) are written instead of the bars for a slab type 2 panel of non-standard width.
std::string slabParameterLabelText(const plateSetting& s, float weightKg, bool nonStandardWidth, float extentX,
                                   float extentZ);

// Puts the object into the object manager's queue of objects to regroup and renumber in the next
// frame (once); any thread.
void queueObjectUpdate(BaseObject& object);

// Keeps only the user-placed bars of the group (swapped in under the group's mutex); used before
// the automatic additional bars are laid out again. Nothing happens without a group.
void purgeAutoPlacedBars(RebarBatch* group);

}  // namespace zel
