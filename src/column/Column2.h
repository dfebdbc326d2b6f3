// A precast column of a floor: one object per column and storey, its settings record, its bars
// and embedded parts in eleven child bar groups, the cable boxes built into it, its body mesh
// with the shear-key recesses, its in-scene label and the working data of its detail drawing.
// Column2.cpp holds the object, its slots and lookups; ColumnRecord.cpp the record and the
// built-in text; ColumnEdits.cpp the settings operations and undo; ColumnRegeneration.cpp the
// step driver, the bar groups, weight and capacities; ColumnBody.cpp the outline, sections,
// render data and identifier data; ColumnLabel.cpp the label; the bar steps are in the files
// their section below names.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/Shape3D.h"
#include "rebar/RebarGroupRecord.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/Vector2.h"
#include "vorn/core/Vector3.h"

namespace zel {

class Column2D_Data;
struct EmbeddedPartEntry;
class DimProcessor;
class DXF_IO;
class LayoutSet_Column;
class LayoutSet_Contents;
struct LabelLine;
struct RebarViewEntry;
class ThreadTaskBase;
class MoveableMesh;
class ColumnSetting2;
class RebarBatch;
class RebarData;
class TextBatch;
class TextElement;
class UndoBase;
class WallBuildIn_base;
class WallBuildIn_CableBox;
class WallBuildIn_Mesh;
struct BarPairRecord;
struct ColumnBarItem;
struct ColumnBarPositions;
struct ColumnBarEndTemplate;
struct ColumnVerticalBarContext;
struct IDData;

// Working record of the detail drawing; filled and read only by the drawing, never saved.
struct ColumnDrawingWork {
    std::vector<std::shared_ptr<void>> items;
    VORN::Aabb box = VORN::Aabb::BOX_ZERO;
    std::array<VORN::Vector3, 4> points{VORN::Vector3::ZERO, VORN::Vector3::ZERO, VORN::Vector3::ZERO,
                                        VORN::Vector3::ZERO};
    std::shared_ptr<void> firstHandle;
    std::shared_ptr<void> secondHandle;
};

// The eleven bar-group slots of a column in their fixed order.
enum class ColumnBarSlot : int {
    VerticalCornerBars,
    VerticalBSideBars,
    VerticalHSideBars,
    VerticalAddedBars,
    Hoops,
    AddedHoops,
    AirOutlets,
    LiftingRings,
    HoldingParts,
    Mj2Parts,
    Mj3Parts,
};
inline constexpr int kColumnBarSlotCount = 11;

// One bar-group slot of a column. It refers to a group the column owns through its child list
// without owning it, and names the group only while the group lives and is still a child of the
// owner it had when it was put in: a group taken out of the column, moved to another owner or
// dropped by a reload reads as an empty slot, never as a pointer to freed memory.
class ColumnGroupSlot {
public:
    ColumnGroupSlot() = default;
    // The group, or null when the slot is empty or its group has gone.
    RebarBatch* get() const;
    operator RebarBatch*() const { return get(); }
    RebarBatch* operator->() const { return get(); }
    RebarBatch& operator*() const { return *get(); }
    // Puts a group in (a child of its owner already); null empties the slot.
    ColumnGroupSlot& operator=(const std::shared_ptr<RebarBatch>& group);
    ColumnGroupSlot& operator=(std::nullptr_t);

private:
    std::weak_ptr<RebarBatch> group_;
    std::weak_ptr<BaseObject> owner_;
};

// What a slot is: its record tag, the kind of the bars the steps fill it with, its colour index,
// and its display rules.
struct ColumnBarSlotInfo {
    const char* tag;
    int32_t barKind;
    int colourIndex;
    int32_t layerIndex;
    bool layerOnEveryEnsure;    // layer 23 set on every ensure, not only at creation
    bool clearsOptionBits;      // option bits 0x1 and 0x4 cleared on every ensure
    bool countedInWeight;
};
const ColumnBarSlotInfo& columnBarSlotInfo(ColumnBarSlot slot);

// Colour of a column bar group from the column part colours (fractions of 255), indexes 0 to 9.
std::array<float, 3> columnBarColour(int index);

// The plan box of a hoop loop (points x, y, z, w) with the loop it belongs to; a loop of fewer
// than two points gives no box (no loop).
struct HoopLoopBox {
    float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
    const std::vector<std::array<float, 4>>* loop = nullptr;
};
HoopLoopBox hoopLoopPlanBox(const std::vector<std::array<float, 4>>& points);

// Which records an edit of a column keeps for undo; every caller sets all ten.
struct ColumnEditKinds {
    uint8_t whole = 1;
    uint8_t render = 1;
    uint8_t builtInItems = 1;
    uint8_t verticalBars[3] = {1, 1, 1};
    uint8_t hoopBars = 1;
    uint8_t ringBars = 1;
    uint8_t settings = 1;
    uint8_t section = 1;
};

class Column2 : public SimpleMesh {
public:
    static constexpr uint32_t kTypeFlag = 0x2000;
    static constexpr int32_t kCableBoxKind = 4;

    Column2();
    ~Column2() override;

    // ---- Object slots ----------------------------------------------------------------------------
    // Copies through the record (saved into a buffer, loaded back).
    void copyFrom(BaseObject& source) override;
    void regenerate() override;
    // The detail (prefabricated) byte; a change dirties the render data, the six generation
    // steps and the label.
    void setDetailFlag(uint8_t value) override;
    std::vector<float> getLiftingCapacities() override;
    float getWeight() override;
    std::string getName() const override;
    void setMarkedAndRefresh(bool value) override;
    const uint32_t& getTypeFlag() const override;
    int getKindParameter() const override { return 0; }
    void updateCollisionData() override;
    void updateCollisionDataEx() override;
    void updateRenderData() override;
    void updateRenderDataNow() override { updateRenderData(); }
    bool onControlPointMoved(BaseObject* origin, BaseObject* child, const VORN::Vector3& old) override;
    bool onControlPointRotated(BaseObject*, BaseObject*, const VORN::Quaternion&) override { return false; }
    bool onControlPointDeleted(BaseObject* origin, BaseObject* child, bool restored) override;
    HookAnswer applyControlPointEdit(BaseObject* a, BaseObject* b, BaseObject* child) override;
    HookAnswer queryControlPoint(BaseObject*, BaseObject*) override { return {false, 1}; }
    uint32_t updateVisibilityMask(uint32_t viewMask, bool recurse) override;
    uint8_t isRenderDataDirty() const override { return dirtyFlags[2]; }
    void save(ArchiveWriter& writer) const override;
    // Every file version; raises LoaderError on a short or malformed read.
    bool load(Loader& loader, int32_t version) override;

    // ---- Record --------------------------------------------------------------------------------
    void loadChildSlot(ColumnBarSlot slot, Loader& loader, int32_t version);
    // The old "[ap]" section, read into a group of anchor plates that is dropped afterwards.
    static void loadAnchorPlateSection(BaseObject& plates, Loader& loader, int32_t version);
    // Records of version 322 and below: everything after the base record is read and dropped;
    // the column keeps its defaults and loses its detail byte.
    bool loadOld(Loader& loader, int32_t version);
    static void setOldBarEnds(float bottomHeight, float columnHeight, RebarBatch* group);
    // Turns the six face fields of a square column by its orientation (records up to 330).
    void turnFaceMasksForSquarePlan();
    // Reads n built-in entries into `builtIns` (removed flags, reuse by kind, new cable boxes).
    void readBuiltInEntries(Loader& loader, int32_t version);
    std::string builtInsText() const;
    // Raises LoaderError on a malformed text (the list is left as far as it was read).
    void setBuiltInsText(const std::string& text);
    // The radius and height of the air outlet, read back from its stored pipe.
    void recoverAirOutletFromBars();

    // ---- Settings operations and undo --------------------------------------------------------------
    void applySettingWithUndo(const ColumnSetting2& value, UndoBase*& group, int unused = 0);
    ColumnSetting2& assignSettings(const ColumnSetting2& value);
    const ColumnSetting2& getSetting() const { return *setting; }
    void assignDetailWithUndo(const std::string& detailName, UndoBase*& group);
    // The column setting a column without one gets when it becomes precast, so that its sheet has
    // bars: the library's record of this name, made with the default section and bars when the
    // library lacks it.
    static constexpr const char* kDefaultDetailName = "默认柱详图";
    // Assigns that setting (with undo) when the column has no setting of the library; true when
    // it did so.
    bool assignDefaultDetailWithUndo(UndoBase*& group);
    // Raises the six generation flags, of the stacked columns too when asked.
    void markStackDirty(bool includeStack);
    void markForRegeneration(bool includeStack) { markStackDirty(includeStack); }
    std::shared_ptr<Column2D_Data> findDrawingSetting() const;
    // True when the column holds a vertical bar or a hoop; a precast column without any is
    // named by the exports, which draw and list it bare.
    bool hasDetailBars() const;
    void autoDetectGroutFaces(bool alsoAirOutlet);
    bool probeFace(float sx, float sz, float tx, float tz, float vx, float vz) const;
    // The nearest live column of the floor above (or below) standing inside this outline.
    Column2* findAdjacentColumn(bool below);
    // The columns above (nearest first), then those below.
    std::vector<Column2*> collectStack();
    bool autoSelectGroutSleeve();
    void recordUndo(UndoBase*& group, const ColumnEditKinds& kinds);
    void requestRegeneration() { regenerationRequested = 1; }

    // ---- Regeneration and bar groups ------------------------------------------------------------
    ColumnGroupSlot& barSlot(ColumnBarSlot slot) { return barSlots[static_cast<int>(slot)]; }
    RebarBatch* barSlot(ColumnBarSlot slot) const { return barSlots[static_cast<int>(slot)]; }
    RebarBatch* ensureRebarBatch(ColumnBarSlot slot, bool clear);
    // Exactly `count` live bars of the kind in the slot's group; returns them in list order.
    std::vector<std::shared_ptr<RebarData>> ensureBarCount(ColumnBarSlot slot, int count, int32_t kind);
    // The concrete volume outside the bars' reach, for the building export.
    float barVolumeOutsideBody();

    // Bar steps (in the files of the section below). Each returns at once while its flag is
    // clear and clears it when it runs.
    void generateVerticalBars();          // verticalBarsDirty
    void routeGroutPipes();               // barEndPartsDirty
    void generateHoops();                 // hoopsDirty
    void placeLiftingRings();             // ringsDirty
    void placeAirOutletAndInserts();      // embeddedPartsDirty
    void runBarLinkTask();                // barLinkDirty, on a worker thread
    void refitBuiltInBoxes();             // builtInBoxesDirty
    void updateBoxControlPoints();

    // ---- Bar positions, vertical bars, link to the column above, grout pipes, hoops, rings,
    // inserts and built-in boxes (ColumnBarPositions.cpp, ColumnBars.cpp, ColumnLink.cpp,
    // ColumnGrout.cpp, ColumnHoops.cpp, ColumnRings.cpp, ColumnInserts.cpp, ColumnBoxes.cpp) ----
    // Plan positions of the section's bars on the grid shared with the column below; the out
    // radii are the larger of both columns' section radii. Empty without a column detail.
    static ColumnBarPositions computeBarPositions(Column2& column, float& cornerRadius, float& bSideRadius,
                                                  float& hSideRadius);
    // The bar positions in building coordinates, layer by layer (corner, b-side, h-side).
    static std::vector<std::vector<ColumnBarItem>> worldBarPositions(Column2& column, const Column2D_Data& detail);
    static std::vector<BarPairRecord> pairStackedBars(Column2* upper, Column2* lower);
    std::vector<std::shared_ptr<RebarData>> prepareVerticalBarGroup(ColumnBarSlot slot, int count);
    void placeVerticalBarGroup(const ColumnVerticalBarContext& context, const std::string& sleeveName, float radius,
                               float secondRadius, const ColumnBarEndTemplate& bottomTemplate,
                               const std::vector<std::vector<VORN::Vector2>>& points,
                               const std::vector<std::shared_ptr<RebarData>>& bars);
    // Appends the group's bars to the face lists (-x, +z, +x, -z) of the enabled faces.
    void sortTopBarsByFace(RebarBatch* group, int32_t faceMask, std::array<std::vector<RebarData*>, 4>& faces);
    struct BendRecord {
        float level = 0, radius = 0, maxX = 0, maxZ = 0, minX = 0, minZ = 0;
    };
    void bendTopBar(RebarData& bar, float dx, float dz, std::vector<BendRecord>& records);
    void shortenBarsUnderBends(RebarBatch* group, const std::vector<BendRecord>& records);
    // Second radius of every live bar of the group back to 0 (one notification when any changed).
    static void clearSecondRadius(RebarBatch* group);
    struct LinkContext;
    void linkBarsToUpperColumn(LinkContext& context, RebarBatch* group);
    // Anchorage start of an added bar of diameter D: min(storey - 1.2 D laE, H - max(10 D, 0.2)).
    float anchorageStart(const LinkContext& context, float diameter) const;
    // Splits the bar at `level` and joins the upper part (radius `upperRadius`) by a coupler.
    void splitWithCoupler(RebarData& bar, float level, float upperRadius, float lowerRadius);
    // Set by the object manager's link pre-pass: the column above this one, given to at most one
    // column below; the link task then works on it instead of searching.
    Column2* linkUpperColumn = nullptr;
    bool linkUpperAssigned = false;
    // Console notes of the link task, printed on the application thread after the pass.
    std::vector<std::string> linkNotes;
    // The vertical bars as step 1 places them, without bends or links (also the link task's
    // clean start).
    void placeVerticalBars(const Column2D_Data& detail);
    // One insert family: `perFace` inserts per face of the mask and height, `sideMargin` from the
    // face edges, reaching `depth` into the concrete.
    void placeFaceInserts(ColumnBarSlot slot, int32_t perFace, int32_t mask, float sideMargin,
                          const std::vector<float>& heights, float radius, float depth);
    int32_t faceOfPoint(const VORN::Vector3& local) const;
    VORN::Vector2 pointToFaceCoordinates(const VORN::Vector3& local) const;
    bool faceCoordinatesToPoint(float u, float v, int32_t face, VORN::Vector3& out) const;
    std::pair<VORN::Vector3, VORN::Vector3> boxExtent(const VORN::Vector3& facePoint, const std::string& boxName,
                                                      int32_t face) const;
    bool canPlaceBox(const VORN::Vector3& local, const std::string& boxName, const WallBuildIn_base* moving) const;
    void addCableBox(const VORN::Vector3& local, const std::string& boxName);
    std::map<int32_t, std::vector<WallBuildIn_CableBox*>> groupBoxesByFace() const;
    // Index of a box's control point (the box being a cable box), -1 when none.
    int controlPointIndex(const BaseObject* point) const;
    void releaseBoxControlPoint(BaseObject* view);
    // A control-point view at a local centre and size; a box the column made is drawn orange.
    BaseObject* placeBoxControlPoint(const VORN::Vector3& centre, const VORN::Vector3& size, bool builtByColumn);

    // ---- Outline, body and identifier data -----------------------------------------------------
    void buildOutline();
    static void addSectionOutline(MultiLine& outline, float hx, float hz, bool circular);
    std::shared_ptr<IDData> makeIdData(int orientationIndex);
    std::shared_ptr<IDData> getIdData();
    // Storey height of the owning floor (3.0 without one) less the top cast-in-place height.
    float columnHeightFromFloor() const;
    // The cast-in-place height at the top that the automatic choice gives: the deepest beam the
    // column's group links to (0.6 m without a floor or a group).
    float autoTopOnsiteHeight() const;
    // True when the last outline build found fewer than four outline vertices (the column is
    // shown simplified; its detail byte is kept).
    bool isSimplified() const { return simplifiedOutline; }

    // ---- Label ---------------------------------------------------------------------------------
    void updateLabel();
    void ensureLabelBatch();
    void placeLabel();

    // ---- Bar statistics (drawing/column/ColumnRebarStatistics.cpp) ------------------------------
    // Groups the bars into identical lines, numbers and names the groups (rebarGroupRecords, in
    // legend-code order), writes each bar's class code and line group numbers, and rebuilds the
    // drawing bounds and the body mesh. Application thread (or the busy state), before any export
    // task reads the column: it writes into the bars, and the tasks only read.
    void collectRebarStatistics();
    // The sheet's tables (parameters and floor counts, bar schedule, embedded parts) stacked
    // downward from the anchor (drawing units of the open block), each in a block of its own, as
    // the column sheet switches 0 to 2 ask. Reads the records of collectRebarStatistics; changes
    // nothing of the column (drawing/column/ColumnSheetTables.cpp).
    // charHeight above 0: every table text at that height, the tables widened to hold them.
    void drawSheetTables(DXF_IO& document, const VORN::Vector3& anchor, float charHeight = 0.0f);
    // The building file's embedded-part entries (codes 301 to 305) in the order of the part
    // table; reads the column only (drawing/column/ColumnWorkbookRows.cpp).
    std::vector<EmbeddedPartEntry> listEmbeddedParts() const;

    // ---- Detail sheet (drawing/column/ColumnSheet*.cpp, ColumnView*.cpp) ------------------------
    // One sheet for the group of same-number columns: frame and title block, legend, the views,
    // details and tables each at its area of the column layout. Takes the column's lock for the
    // whole sheet; the sheet sizes and groupedObjects are written under it. Returns 0.
    int drawDetailSheet(ThreadTaskBase* task, const std::shared_ptr<DXF_IO>& document, const VORN::Vector3& origin,
                        const std::shared_ptr<LayoutSet_Column>& layout,
                        const std::shared_ptr<LayoutSet_Contents>& contents, int drawingIndex,
                        const std::vector<BaseObject*>& group, const std::string& planBlock, int contentsSection,
                        bool repeated);
    // Shared set-up of a view's processor: text height, width factor, character count, the fifth
    // row spacing, the view box from the drawing bounds and the label frame from the outline
    // extent (min x, min y, max x, max y; view metres).
    void setupViewDimensions(const VORN::Matrix4& view, DimProcessor& processor,
                             const std::array<float, 4>& extent) const;
    // One label band above and one guide line right of the view box; with bothSides also one
    // below and one left. Call after the row spacings are set.
    void addLabelGuides(const DimProcessor& processor, std::vector<LabelLine>& bands, std::vector<LabelLine>& lines,
                        bool bothSides) const;
    // The diagonal cage line of a hollow (type 1) column section; nothing for other columns.
    void drawCageLine(DXF_IO& document, const VORN::Vector3& anchor) const;
    // The views; anchors in millimetres unless said otherwise. Each returns the size of the view
    // with its dimension rows and caption (view metres), or (0, 0) when nothing was drawn.
    VORN::Vector2 drawLegend(DXF_IO& document, const VORN::Vector3& anchor);
    VORN::Vector2 drawTopView(DXF_IO& document, const VORN::Vector3& anchor);
    VORN::Vector2 drawBottomView(DXF_IO& document, const VORN::Vector3& anchor);
    VORN::Vector2 drawSectionView(DXF_IO& document, const VORN::Vector3& anchor, int sectionNumber);
    VORN::Vector2 drawHoopDetail(DXF_IO& document, const VORN::Vector3& anchor, int kind);
    VORN::Vector2 drawColumnDetail(DXF_IO& document, const VORN::Vector3& anchor);
    VORN::Vector2 drawElevationView(DXF_IO& document, const VORN::Vector3& anchor, int viewNumber);
    // Anchor in metres; scale of the inserted block.
    VORN::Vector2 drawAxonometricView(DXF_IO& document, float scale, const VORN::Vector3& anchor);
    // What the axonometric view draws: the concrete mesh (as shape and as the hiding mesh), and
    // every bar and part group the column has with the layer it goes on. Lists cleared first.
    void collectAxonometricGroups(std::shared_ptr<MoveableMesh>& shape, std::shared_ptr<MoveableMesh>& hiding,
                                  std::vector<RebarViewEntry>& groups, std::vector<std::string>& layers) const;
    // Anchors in metres. A slot whose edge angle lies outside [0, pi/2) draws nothing.
    // viewScale: the scale (1:n) the detail is drawn for, its texts sized for it; 0 for the sheet's.
    VORN::Vector2 drawBottomKeySlotDetail(DXF_IO& document, const VORN::Vector3& anchor, float viewScale = 0.0f);
    VORN::Vector2 drawTopKeySlotDetail(DXF_IO& document, const VORN::Vector3& anchor, float viewScale = 0.0f);
    // The floor's key plan (an existing block of the document) with a direction marker at every
    // column of groupedObjects; nothing without the floor, its extent or the block.
    void drawLocationPlan(DXF_IO& document, const VORN::Vector3& anchor, const std::string& planBlock);

    // ---- Members -------------------------------------------------------------------------------
    // Derived by collectRebarStatistics; valid until the bars change.
    std::vector<RebarGroupRecord> rebarGroupRecords;
    VORN::Aabb barBounds = VORN::Aabb::BOX_ZERO;
    VORN::Aabb drawingBounds = VORN::Aabb::BOX_ZERO;
    VORN::Vector3 drawingOrigin = VORN::Vector3::ZERO;
    VORN::Vector3 drawingOffset = VORN::Vector3::ZERO;
    std::shared_ptr<MoveableMesh> bodyMesh;
    // What bodyMesh was last extruded from (extrusionSectionKey of the outline, then the bottom
    // and top heights as bits) and the mesh built then: collectRebarStatistics keeps that mesh
    // while both still agree, since an extrusion of equal inputs is the same mesh to the bit.
    std::vector<uint32_t> bodyMeshInputs;
    std::weak_ptr<MoveableMesh> bodyMeshBuilt;
    // What the bar statistics of the last run read, each taken before that run read the bars: per
    // bar class its group (null when the class is not listed), the group's change count and the
    // class code; the grades; the concrete bounds (as bits); and where the records were left.
    // A run that finds all of it the same keeps the records, bounds and the bars' class codes
    // and line group numbers of that run.
    struct RebarStatisticsKey {
        std::array<const RebarBatch*, 8> groups{};
        std::array<uint64_t, 8> counts{};
        std::array<int32_t, 8> codes{};
        std::array<int32_t, 3> grades{};
        std::array<uint32_t, 6> concreteBox{};
        const RebarGroupRecord* records = nullptr;
        size_t recordCount = 0;
        bool operator==(const RebarStatisticsKey&) const = default;
    };
    RebarStatisticsKey rebarStatisticsKey;
    bool rebarStatisticsKept = false;
    ColumnDrawingWork drawingWork;
    std::vector<BaseObject*> builtInControlPoints;  // owned through the child list
    float drawingScale = 30.0f;
    float drawingUnit = 0.075f;
    float drawingTextSize = 1.2f;
    std::vector<std::shared_ptr<WallBuildIn_base>> builtIns;
    std::shared_ptr<TextBatch> labelText;
    uint8_t labelTextDirty = 1;

    // Child slots, owned through the child list. The bar groups in slot order, with the box
    // mesh between the rings and the holding parts.
    std::array<ColumnGroupSlot, kColumnBarSlotCount> barSlots{};
    ColumnGroupSlot& verticalCornerBars = barSlots[0];
    ColumnGroupSlot& verticalBSideBars = barSlots[1];
    ColumnGroupSlot& verticalHSideBars = barSlots[2];
    ColumnGroupSlot& verticalAddedBars = barSlots[3];
    ColumnGroupSlot& hoops = barSlots[4];
    ColumnGroupSlot& addedHoops = barSlots[5];
    ColumnGroupSlot& airOutlets = barSlots[6];
    ColumnGroupSlot& liftingRings = barSlots[7];
    WallBuildIn_Mesh* builtInBoxMesh = nullptr;
    ColumnGroupSlot& holdingParts = barSlots[8];
    ColumnGroupSlot& mj2Parts = barSlots[9];
    ColumnGroupSlot& mj3Parts = barSlots[10];

    int32_t hoopShapeCount = 0;
    int32_t sleeveZoneHoopShapeCount = 0;
    std::shared_ptr<ColumnSetting2> setting;

    uint8_t verticalBarsDirty = 1;
    uint8_t barLinkDirty = 1;
    uint8_t barEndPartsDirty = 1;
    uint8_t hoopsDirty = 1;
    uint8_t ringsDirty = 1;
    uint8_t embeddedPartsDirty = 1;
    uint8_t regenerationRequested = 1;
    uint8_t builtInBoxesDirty = 1;

    std::vector<VORN::Vector3> bottomKeyHoleVertices;
    std::vector<uint32_t> bottomKeyHoleIndices;
    std::vector<VORN::Vector3> topKeyHoleVertices;
    std::vector<uint32_t> topKeyHoleIndices;
    std::vector<std::shared_ptr<void>> drawingList;

    // Column height: the top of the prefabricated body above the origin (the mesh thickness).
    float columnHeight() const { return thickness; }
    // Guard of the label step: the element edit handlers ignore changes while it is 1.
    uint8_t labelGuard = 0;

    // The six generation flags from verticalBarsDirty to embeddedPartsDirty at once.
    void setSixFlags(uint8_t value);

private:
    bool simplifiedOutline = false;
};

// Face bits of a column plan: the -x, +z, +x and -z faces.
inline constexpr int32_t kColumnFaceMinusX = 1, kColumnFacePlusZ = 2, kColumnFacePlusX = 4, kColumnFaceMinusZ = 8;

// The undo record of a column's whole state (its record as text), pushed when asked; null when
// the stack refused it.
UndoBase* createColumnStateRecord(Column2& column, bool push);

// A new cable box at face coordinates (u, v) with an empty name.
std::shared_ptr<WallBuildIn_CableBox> makeCableBox(float u, float v, uint8_t constructionFlag);
std::shared_ptr<WallBuildIn_CableBox> makeCableBoxCopy(const WallBuildIn_CableBox& box);

// A batch of column edits that neither adds, removes nor moves a column (one settings gesture over
// many columns): while it lives, findAdjacentColumn on this thread takes the columns of a floor and
// their positions from a list made once per floor, instead of collecting the floor's children for
// every column it is asked about. Scopes nest; the inner one starts empty.
class ColumnNeighbourScope {
public:
    ColumnNeighbourScope();
    ~ColumnNeighbourScope();
    ColumnNeighbourScope(const ColumnNeighbourScope&) = delete;
    ColumnNeighbourScope& operator=(const ColumnNeighbourScope&) = delete;

    struct FloorColumns {
        std::vector<Column2*> columns;
        std::vector<VORN::Vector3> positions;  // of columns, index for index
        // The indices of the columns with a finite x, in rising x (equal x in list order): the
        // nearest-column search walks out from a point's x and stops where x alone is too far.
        std::vector<uint32_t> byX;
    };
    // The columns of the floor (its typed children) with their positions, listed on the first ask;
    // null outside a scope.
    static const FloorColumns* columnsOf(const BaseObject& floor);

private:
    std::map<const BaseObject*, FloorColumns> floors_;
    ColumnNeighbourScope* previous_;
};

}  // namespace zel
