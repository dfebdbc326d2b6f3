// A precast beam of a floor: one straight prismatic member between two supports, placed from a
// recognised beam outline, with its settings record, its bar groups, built-in items and breaks.
// Beam2.cpp holds the object and its slots; Beam2Record.cpp the record; Beam2Undo.cpp the undo of
// setting changes; Beam2Placement.cpp placement and the step order; Beam2Anchorage.cpp the bar
// lengths at the supports; Beam2BuiltIns.cpp built-in items and markers; Beam2Identity.cpp the
// drawing-setting lookup and identification data; Beam2BottomSideBars.cpp, Beam2BarEnds.cpp,
// Beam2Hoops.cpp, Beam2SpecialEnds.cpp, Beam2Rings.cpp, Beam2Erection.cpp and Beam2Shroud.cpp the
// bar steps; Beam2Quantities.cpp the steel volume. The body mesh, resolvers, bar-group slots, labels, dimensions and settings
// application live in their own files (Beam2Body*.cpp, Beam2Resolvers.cpp, Beam2Slots.cpp, ...).
//
// The body meshes: `bodyMesh` is the full mesh of the beam (precast and cast-in-situ parts),
// `bodyMeshWithoutKeys` the copy taken before the shear keys are cut (the precast mesh), and
// `keyIndices`/`keyLoops` what the keys added (the indices beyond the precast mesh).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "model/Shape3D.h"
#include "rebar/RebarData.h"
#include "vorn/core/Aabb.h"
#include "vorn/core/Vector2.h"
#include "vorn/core/Vector3.h"

namespace zel {

class Beam2D_Data;
class BeamBuildInProperty;
class Column2;
class ConsolidatePlateBatch;
class DimBatch;
class DimItem;
class TextElement;
class MoveableMesh;
class RebarBatch;
class RebarData;
class RingRebarProperty;
class SearchResult;
class TextBatch;
class UndoBase;
class WallBuildIn_Mesh;
class WallBuildIn_base;
class beamSetting2;
class plateSetting;
struct IDData;

// One piece of the beam between breaks: x range and the step heights above the beam bottom.
struct BeamSpan {
    float startX = 0.0f;
    float startStep = 0.0f;
    float endX = 0.0f;
    float endStep = 0.0f;
};

// A break (notch) of the beam: centre x, depth, width and values that travel with it unchanged.
struct BeamBreak {
    float x = 0.0f;
    float depth = 0.0f;
    float width = 0.0f;
    std::vector<uint32_t> values;
};

// The bar-group slots of a beam in their fixed order. The first nine are stored in the record;
// the eight special-end groups and the built-in bars are rebuilt.
enum class BeamBarSlot : int {
    BottomBars,
    SideBars,
    Hoops,
    AdditionalHoops,
    ShroudWires,
    ErectionBars,
    AdditionalErectionBars,
    LiftingRings,
    HaunchBars,
    EndHoops,
    EndBottomHoops,
    EndUBars,
    EndUHangers,
    EndBottomUBars,
    EndBottomMesh,
    StripDistributionBars,
    StripMainBars,
    BuiltInBars,
};
inline constexpr int kBeamBarSlotCount = 18;
inline constexpr int kBeamStoredSlotCount = 9;
inline constexpr int kBeamSpecialEndSlotCount = 8;

// Record tag of a stored slot ("[bo]" ...), empty for the others.
const char* beamBarSlotTag(BeamBarSlot slot);
// Visibility bit of the slot's group in the display-option word, -1 when it has none.
int beamBarSlotVisibilityBit(BeamBarSlot slot);
// Whether the slot's bars count in the beam's weight.
bool beamBarSlotCountsInWeight(BeamBarSlot slot);
// The fixed colours of the beam's bar groups (index 0 to 9).
std::array<float, 3> beamBarColour(int index);

// Sixteen change flags of an undoable edit (one byte each, 0 or 1).
using BeamChangeFlags = std::array<uint8_t, 16>;

class Beam2 : public SimpleMesh {
public:
    static constexpr uint32_t kTypeFlag = 0x200;
    static constexpr float kAutomatic = -666666.0f;

    Beam2();
    ~Beam2() override;

    // ---- Object slots ---------------------------------------------------------------------------
    // Copies through the record; the copy gets a new id and number -1.
    void copyFrom(BaseObject& source) override;
    void regenerate() override;
    // No effect when unchanged; else dirties the render data and every generation step.
    void setDetailFlag(uint8_t value) override;
    std::vector<float> getLiftingCapacities() override;
    float getWeight() override;
    void setMarkedAndRefresh(bool value) override;
    void setRemoved(bool value, bool tellLink, bool record) override;
    const uint32_t& getTypeFlag() const override;
    void updateCollisionData() override;
    void updateCollisionDataEx() override;
    // Drops the body without a recognition result; while the render byte is set: placement
    // (prepareRender), then the body stages.
    void updateRenderData() override;
    void updateRenderDataNow() override { updateRenderData(); }
    bool onControlPointMoved(BaseObject* origin, BaseObject* child, const VORN::Vector3& old) override;
    bool onControlPointDeleted(BaseObject* origin, BaseObject* child, bool restored) override;
    HookAnswer applyControlPointEdit(BaseObject* a, BaseObject* b, BaseObject* child) override;
    HookAnswer queryControlPoint(BaseObject* object, BaseObject* child) override;
    uint32_t updateVisibilityMask(uint32_t viewMask, bool recurse) override;
    uint8_t isRenderDataDirty() const override { return dirtyFlags[2]; }
    void save(ArchiveWriter& writer) const override;
    // Every file version; raises LoaderError on a short or malformed read.
    bool load(Loader& loader, int32_t version) override;

    bool isPrecast() const { return layerColours != 0; }

    // ---- Record (Beam2Record.cpp) ---------------------------------------------------------------
    // The built-in list as its own text block: varint 0, varint 516, count, the items' records.
    std::string builtInsToText() const;
    // Raises LoaderError on a malformed text; sets dirtyBuiltIns and dirtyDimensions.
    void builtInsFromText(const std::string& text);
    // Reads one stored slot: tag (from 335), presence, the group's record. Raises LoaderError.
    void loadBarBatch(BeamBarSlot slot, Loader& loader, int32_t version);

    // ---- Bar-group slots (Beam2Slots.cpp) -------------------------------------------------------
    RebarBatch*& barSlot(BeamBarSlot slot) { return barSlots[static_cast<int>(slot)]; }
    RebarBatch* barSlot(BeamBarSlot slot) const { return barSlots[static_cast<int>(slot)]; }
    // Creates the slot's group when missing and applies its layer and colours; `clear` empties it.
    RebarBatch* ensureBarBatch(BeamBarSlot slot, bool clear);
    // The group ends with exactly n live bars of the kind (bars reused, surplus marked removed).
    void setBarCount(BeamBarSlot slot, int n, int32_t kind);
    // The bent bars of the group; reset when the count had to change.
    std::vector<std::shared_ptr<RebarData>> barsOfBatch(BeamBarSlot slot, int n, int32_t kind);
    // Sets the two end treatments of a longitudinal bar and reshapes its ends.
    void setLongitudinalBarEnds(RebarData& bar, const RebarData::EndPointProperty& startTemplate,
                                const RebarData::EndPointProperty& endTemplate, bool useFirstLengths, bool cutBoth,
                                bool seatedEnds);

    // ---- Resolved drawing values (Beam2Resolvers.cpp) -------------------------------------------
    // Each: the setting's value, or the drawing setting's value while the setting holds the
    // automatic mark; without a drawing setting the automatic mark (grades: 4).
    float resolveWidth();
    float resolveAutoDrawingValue();  // mHeight
    float resolveOffset_y();
    float resolveHeightOnsite_0();
    float resolveHeightOnsite_1();
    float resolveRebarRadius_Top();
    float resolveRebarRadius2_Top();
    float resolveRebarRadius_Bottom();
    float resolveRebarRadius_Bottom2();
    float resolveRebarRadius2_Bottom();
    float resolveRebarRadius2_Bottom2();
    float resolveRebarRadius_Twist();
    float resolveRebarRadius_Hoop();
    float resolveRebarSpace_Hoop();
    float resolveRebarSpaceDensty_Hoop();
    int32_t resolveRebarCount_Bottom();
    int32_t resolveRebarCount_Bottom2();
    int32_t resolveRebarCount2_Bottom();
    int32_t resolveRebarCount2_Bottom2();
    int32_t resolveRebarCount_Bottom_UnExtended();
    int32_t resolveRebarCount2_Bottom_UnExtended();
    int32_t resolveRebarCount_Twist();
    int32_t resolveRebarCount_HoopLimb();
    int32_t resolveRebarIntensity_Top();
    int32_t resolveRebarIntensity_Bottom();
    int32_t resolveRebarIntensity_Twist();
    int32_t resolveRebarIntensity_Hoop();
    int32_t resolveIsTwistMatchTwist();
    // The resolved torsion choice under its service name: -666666 without a drawing setting, else
    // 1 for torsion side bars and 0 for construction bars (web-height threshold applied).
    int32_t hasTorsionSideBars() { return resolveIsTwistMatchTwist(); }
    float resolveShroudRadius();
    // The lifting-ring record of the beam (the setting's ring name, else its fallbacks).
    std::shared_ptr<RingRebarProperty> ringProperty();
    // Stores what the resolvers assume for a plain beam without a drawing setting (height 0.6,
    // top offset 0) and the resolved ring name. Application thread only: creation, load and
    // settings application; everywhere else the resolvers are pure lookups.
    void storeAutoDefaults();

    // ---- Body, spans and lap gaps (Beam2Body*.cpp) ----------------------------------------------
    // The body stages of the render update (profiles, sweep, lap gaps, special ends, keys):
    // fills bodyMesh, bodyMeshWithoutKeys, keyIndices and keyLoops.
    void buildBodyMesh();
    // Profiles, path and plan outline; true for the detailed body (notches, spans, groove).
    bool buildSectionProfiles();
    void addSpanProfiles(float from, float to, const std::array<std::vector<VORN::Vector2>, 3>& left,
                         const std::array<std::vector<VORN::Vector2>, 3>& right, float castInPlace);
    // Rebuilds derivedBreaks (notches of the beams resting on this one) and lowerLappingBeam.
    void collectLappingBeams();
    // Wider than 1 m or an outline diagonal over 50 m: shown simplified, the detail flag kept.
    bool tooLargeForDetail() const;
    // Rebuilds `spans` from both break lists.
    void computeSpans();
    // -1 no lap gap at x, else 1 to 4.
    int gapTypeAt(float x) const;
    // Segment (x0, y0, x1, y1) of one haunch's inclined face; empty when the haunch is off.
    std::vector<VORN::Vector2> haunchLine(int index, float extension, float shrink) const;
    float castInPlaceHeight() const;
    void ensureLabelBatch();
    void updateLabels();
    // The plan notation (up to five lines) from the resolved values with colour markup; grade
    // symbols of the drawing font (the argument is accepted and ignored: markup is always made).
    std::string buildNotationText(bool colour = true);
    // The text with the drawing font's grade symbols (U+0082..U+0085) replaced by the scene
    // font's (U+E530..U+E533), for the in-scene labels.
    static std::string sceneGradeSymbols(const std::string& text);
    // Lap gaps: the span end faces facing a bridged gap are cut down to the bridge, which joins
    // them; fills gapTypes (one entry per gap).
    void cutLapGaps();
    // Dapped ends: the top part of both end faces reaches EditBoxEndLength further out.
    void buildSpecialEnds();
    // Hanging strips on the chosen sides with their distribution and longitudinal bars.
    void buildHangingStrips();
    // Adds one strip (side 0 = -Z, 1 = +Z) from x0 to x1 to the body.
    void addStripToBody(int side, float x0, float x1);
    // Cuts the shear keys into every span end face of bodyMesh (and inclines the faces at lap
    // gaps); what they add lies beyond bodyMeshWithoutKeys.
    void cutShearKeys();
    // The elevation (0) or plan (1) dimension batch, made as a child on first use.
    DimBatch* ensureDimBatch(int which);
    // ---- Notch editing through the dimensions (Beam2NotchEdits.cpp) ----
    // index of the user notch, change of length in metres, direction of the moved end, the
    // changed dimension (its points already moved); refused changes only rebuild the dimensions.
    void onNotchLevelDimChanged(int index, float delta, const VORN::Vector3& dir, const DimItem* item);
    void onNotchEdgeDimChanged(int index, float delta, const VORN::Vector3& dir, const DimItem* item);
    // Raises the steps a notch edit touches (side bars, hoops, hangers, dimensions, the body).
    void markNotchEdited();
    // ---- Consolidation plates (Beam2Plates.cpp) ----
    struct ConsolidationZone {
        float centre = 0, length = 0;
    };
    // Zones around the united notch ranges (each 0.5 longer; zones 0.05 apart or closer join).
    std::vector<ConsolidationZone> consolidationZones() const;
    // Four plates per zone on the side faces; surplus plates are hidden, not deleted.
    void updateConsolidatePlates();
    // Orange while a lapping beam stands lower or a lifting ring reaches below the bottom; the
    // custom colour is dropped otherwise. Nothing without a drawing setting.
    void updateWarningColour();
    // Makes the label batch hold 6 + (number of built-ins) elements.
    void ensureLabelElements();
    // End label text: installation number, then the start (or end) bar height in brackets.
    std::string endLabelText(bool atStart) const;
    // The notation label: drawing setting name, weight in tonnes, then the plan notation.
    std::string notationLabelText();
    void updateDimensions();
    // ---- Settings application (Beam2Settings.cpp) ----
    // What a new settings record changes against the present one, group by group.
    struct SettingChanges {
        bool section = false, shape = false, specialEnds = false, haunch = false, breaks = false;
        bool sideBreaks = false, cover = false, rowSpacing = false, bottomEnds = false;
        bool kindWithAutoBottom = false, bottomBars = false, bottomAnchor = false, sideBars = false;
        bool sideEnds = false, sideKind = false, sideAnchor = false, hangers = false, erection = false;
        bool ties = false, hoops = false, rings = false, ringType = false, plateType = false;
        bool coverDepth = false, sectionHeight = false;
        bool edgeRule = false;  // mAutoOnsiteHeight_Edge differs (the section test of the edge height)
    };
    static SettingChanges compareSettings(const beamSetting2& next, const beamSetting2& present);
    // The undo mask of a change (all bytes 0xFF for a section or shape change).
    static BeamChangeFlags changeMask(const SettingChanges& changes);
    // Cast-in-place edge height the record implies (the section test when the edge switch flips).
    float impliedEdgeHeight(const beamSetting2& next);
    // Applies a new settings record: nothing for an equal one; with `record` the undo entries go
    // into the group (created when empty); raises exactly the requests the change needs.
    void applyBeamSetting(const beamSetting2& value, UndoBase*& group, bool record);
    // The same in an undo group of its own.
    void applyBeamSetting(const std::shared_ptr<beamSetting2>& value, bool undo);
    // Switches the beam to another drawing setting by name, with undo.
    void assignNotationRecord(const std::string& name, UndoBase*& group);
    // Raises the regeneration of the beams, columns and walls around the beam (with undo records
    // when a group is given).
    void refreshAdjoiningMembers(UndoBase** group);
    // Refreshes the slab panels of the regions linked to the beam (haunch changes).
    void refreshHaunchPanels(UndoBase** group);

    // ---- Placement and regeneration (Beam2Placement.cpp) ----------------------------------------
    // Places the beam from its recognition result and drawing setting. A degenerate outline or a
    // height that is not a number keeps the previous placement and makes the beam non-precast.
    void placeFromSearchResult();
    // Render preparation: placement, then the precast guard on width and outline size.
    void prepareRender();
    // The cast-in-situ height at the edge shown by the panel.
    float onsiteHeightAtEdge() const;
    // Depth of the slab beside the beam: panel plus topping of the beam's own slab settings (else
    // the project default), or of a linked slab region's settings when deeper.
    float adjoiningSlabDepth(const SearchResult& result) const;

    // ---- Undo of setting changes (Beam2Undo.cpp) ------------------------------------------------
    // Records, before an edit, the state of exactly what the flags name (see the flag table in
    // the .cpp); the first record becomes `group` when it is empty.
    void applySettingChanges(UndoBase*& group, const BeamChangeFlags& flags);
    // Records a beam whose section a neighbour's edit refreshes: its settings stay, everything
    // else is regenerated, so its state text and the requests raised again on undo and redo.
    void recordRefreshedNeighbour(UndoBase*& group);
    // Frame beam from the linked columns when mAutoCalIsKL is set; with undo when asked.
    bool autoDetectFrameBeam(UndoBase*& group, bool withUndo);

    // ---- Anchorage and extension lengths (Beam2Anchorage.cpp) -----------------------------------
    float bottomBarExtensionLeft();
    float bottomBarExtensionRight();
    float sideBarExtensionLeft();
    float sideBarExtensionRight();
    float bottomBarEndLengthLeft();
    float bottomBarEndLengthRight();
    float sideBarEndLengthLeft();
    float sideBarEndLengthRight();
    float sideBarExtensionAtBreak();
    float haunchBarRadius(int block);
    float haunchBarExtension(int block);
    float haunchBarEndLength(int block);
    // Distance to the support found along the axis at one end; 0 when none.
    float endSupportMeasure(bool rightEnd) const;
    Column2* findEndColumn(bool rightEnd) const;
    float anchorageRoomInColumn(Column2* column, bool rightEnd, float stagger) const;

    // ---- Built-in items, markers and hand edits (Beam2BuiltIns.cpp) -----------------------------
    struct LocalBox {
        VORN::Vector3 min{0, 0, 0}, max{0, 0, 0};
    };
    LocalBox builtInLocalBox(const BeamBuildInProperty& property) const;
    LocalBox builtInBox(const WallBuildIn_base& item) const;
    bool tryAddBuiltIn(float x, float y, const std::string& propertyName, bool vertical);
    void rebuildBuiltInMarkers();
    // The markers now on the application thread, else at the next collision update there.
    void refreshBuiltInMarkers();
    uint8_t markersPending = 0;
    // Built-in dimension drag; `variant` 1 or 2 (opposite sense across the width).
    void onBuiltInDimensionDragged(int variant, int index, float distance, const VORN::Vector2& direction,
                                   float x0, float x1, float z0, float z1);
    void onRingDimensionDragged(int index, float distance, const VORN::Vector2& direction, float x0, float x1,
                                float z0, float z1);
    // True when renamed; a name no property bears leaves the item unchanged.
    bool onBuiltInNameEdited(int index, const std::string& text);
    std::vector<std::string> validateBuiltInNameInput(const std::string& text) const;
    // Handlers of a built-in's name label (Beam2Labels.cpp): a typed property name renames the
    // item, other text offers the matching names; starting an edit offers every name.
    void onBuiltInLabelEdited(int index, TextElement& label);
    void onBuiltInLabelHovered(int index, TextElement& label);
    struct PullMouldLayout {
        std::string propertyName;
        bool enabled = false;
        int32_t rowMask = 0;
        float mPullMouldDisXY = 0.1f;
        float mPullMouldDisTop = 0.1f;
        float mPullMouldDisBottom = 0.1f;
        float mPullMouldSpan = 0.5f;
        // With the thresholds on, a beam lower than `beamHeightThreshold` takes at most `count`
        // of the chosen rows (top, then bottom, then middle), and a last gap along a span shorter
        // than `spanThreshold` is closed by dropping the hole before the span's end.
        int32_t count = 2;
        bool useThresholds = false;
        float spanThreshold = 0.2f;
        float beamHeightThreshold = 0.8f;
    };
    void addPullMouldHoles(const PullMouldLayout& layout);
    std::vector<std::shared_ptr<WallBuildIn_base>> builtInsNamed(const std::string& name) const;
    // Index of the item whose marker this is, -1 when none.
    int builtInOfMarker(const BaseObject* marker) const;
    // Whether the built-in item is vertical (it passes through the height).
    static bool isVerticalBuiltIn(const WallBuildIn_base& item);

    // ---- Drawing setting and identification data (Beam2Identity.cpp) ----------------------------
    std::shared_ptr<Beam2D_Data> findDrawingSetting() const;
    // True when the beam holds a bottom bar, a side bar or a hoop; a precast beam without any is
    // named by the exports, which draw and list it bare.
    bool hasDetailBars() const;
    // The same record for reading at once: inside a display query scope the scope's own (kept
    // alive by the scope, no count taken), else findDrawingSetting's, held in keep.
    const Beam2D_Data* readDrawingSetting(std::shared_ptr<Beam2D_Data>& keep) const;
    bool hasDrawingSetting() const
    {
        std::shared_ptr<Beam2D_Data> keep;
        return readDrawingSetting(keep) != nullptr;
    }
    std::shared_ptr<IDData> makeIdData();
    std::shared_ptr<IDData> buildIdData(bool mirrored);
    // What the last identification record read of each bar, in its order, with the bar's change
    // count when it was read: values of the lines, radius and offset alone (biased millimetres
    // and placed points), so an entry whose count is the bar's current one holds what reading
    // the bar again gives. Not saved, not copied.
    struct IdBarFacts {
        // A hoop's lines whose extents are kept; a hoop of more lines is read afresh each time.
        static constexpr size_t kKeptExtents = 6;
        struct Entry {
            uint64_t count = 0;
            uint32_t length = 0, size = 0, vertices = 0;
            // Read as a hoop (extents) or as a bar of the bar lists (points).
            bool hoop = false;
            // Some line has a vertex (bars without are left out of the record's bar lists).
            bool shaped = false;
            // Hoops: the lines, whose extents along the beam are kept in extents when there are
            // at most kKeptExtents of them.
            uint32_t lines = 0;
            VORN::Vector3 first, last;
            std::array<uint32_t, kKeptExtents> extents{};
        };
        std::mutex mutex;
        std::vector<Entry> entries;
    };
    IdBarFacts idBarFacts;

    // ---- Bar steps -----------------------------------------------------------------------------
    // Each returns at once while its flag is clear and clears it when it runs.
    void generateBottomBars();             // dirtyBottomBars
    void generateSideBars();               // dirtySideBars
    void splitSideBarsAtBreaks();          // dirtySideBarBreaks
    void generateHoops();                  // dirtyHoops
    void generateSpecialEnd();             // dirtySpecialEnds
    void generateShroudWires();            // dirtyShroud
    void generateLiftingRings();           // dirtyRings
    void generateErectionBars();           // dirtyErectionBars
    void generateAdditionalErectionBars(); // dirtyAdditionalErectionBars
    void generateHaunchBars();             // dirtyHaunchBars
    void generateBuiltIns();               // dirtyBuiltIns
    void checkBentBars();                  // bentBarCheckPending
    // After a bar end of the beam was bent aside or given a new treatment (and on its undo and
    // redo): the next regeneration checks the bent bars again. Not stored.
    void raiseBentBarCheckFlag();
    int sideBarCount();
    // Appends the additional-hoop positions of one span.
    void addBreakHoops(float x0, float x1, bool isFirst, bool isLast, std::vector<float>& out);
    // Bar positions and end treatments (Beam2BarEnds.cpp).
    std::vector<VORN::Vector3> computeBottomBarPositions();
    std::vector<VORN::Vector3> computeSideBarPositions();
    void applyBottomBarPositions();
    void applySideBarPositions();
    void applyBottomBarEnds(int arg);
    void applySideBarEnds(int arg);
    // Empties a bar group (all its bars marked removed) by the rule of the steps.
    void emptyBarSlot(BeamBarSlot slot, int32_t kind);

    // ---- Quantities ----------------------------------------------------------------------------
    // Volume of the steel inside the full mesh, over all eighteen groups.
    float steelVolume();
    // The largest height a hanging line may have: the beam height less 0.05 m, lowered by the
    // lap of a beam that does not run through and by the step heights of its spans.
    float maxLineHeight() const;
    float maxHangingLineHeight() const { return maxLineHeight(); }

    // ---- Members -------------------------------------------------------------------------------
    float precastHeight = 0.0f;
    float length = 0.0f;
    float width = 0.0f;
    float drawingScale = 40.0f;
    float drawingTextHeight = 0.1f;
    float drawingRowSpacing = 1.6f;
    std::vector<BeamSpan> spans;
    std::vector<int32_t> spanBoundaryKinds;
    std::vector<BeamBreak> derivedBreaks;
    std::vector<BeamBreak> breaks;

    // Child slots, owned through the child list.
    std::array<RebarBatch*, kBeamBarSlotCount> barSlots{};
    RebarBatch*& bottomBars = barSlots[0];
    RebarBatch*& sideBars = barSlots[1];
    RebarBatch*& hoops = barSlots[2];
    RebarBatch*& additionalHoops = barSlots[3];
    RebarBatch*& shroudWires = barSlots[4];
    RebarBatch*& erectionBars = barSlots[5];
    RebarBatch*& additionalErectionBars = barSlots[6];
    RebarBatch*& liftingRings = barSlots[7];
    RebarBatch*& haunchBars = barSlots[8];
    std::span<RebarBatch*, kBeamSpecialEndSlotCount> specialEndGroups{barSlots.data() + 9, kBeamSpecialEndSlotCount};
    RebarBatch*& builtInBars = barSlots[17];

    // Steel plates of the special ends (a child, never stored).
    ConsolidatePlateBatch* specialEndPlates = nullptr;
    // Embedded items of the built-ins (a child, never stored).
    WallBuildIn_Mesh* builtInMesh = nullptr;
    std::vector<std::shared_ptr<WallBuildIn_base>> builtIns;
    std::vector<std::shared_ptr<BaseObject>> builtInMarkers;
    std::shared_ptr<beamSetting2> setting;
    bool manualRingLayout = false;
    std::array<int32_t, 3> installOrder{0, 0, 0};

    uint8_t dirtyBottomBars = 1;
    uint8_t dirtySideBars = 1;
    uint8_t dirtySideBarBreaks = 1;
    uint8_t dirtyHoops = 1;
    uint8_t dirtySpecialEnds = 1;
    uint8_t dirtyShroud = 1;
    uint8_t dirtyRings = 1;
    uint8_t dirtyErectionBars = 1;
    uint8_t dirtyAdditionalErectionBars = 1;
    uint8_t dirtyHaunchBars = 1;
    uint8_t dirtyBuiltIns = 1;
    uint8_t dirtyDimensions = 1;
    uint8_t dirtyCollisionShape = 1;
    uint8_t dirtyBreakLayout = 1;
    uint8_t bentBarCheckPending = 0;   // raised by raiseBentBarCheckFlag, never stored
    // The annotation step's byte is BaseObject::labelDirty.

    bool renamingBuiltIn = false;
    std::shared_ptr<TextBatch> labelSet;
    std::array<std::shared_ptr<DimBatch>, 2> dimensionBatches{};
    std::shared_ptr<MoveableMesh> bodyMesh;
    std::shared_ptr<MoveableMesh> bodyMeshWithoutKeys;
    std::vector<uint32_t> keyIndices;
    std::vector<uint32_t> keyLoops;
    uint8_t lowerLappingBeam = 0;      // a lapping beam stands more than 0.001 lower
    std::vector<int32_t> gapTypes;     // one per gap between spans, from the last body
    float notchStepTolerance = 0.05f;  // 10 for a through beam
    bool renderSimplified = false;     // the last body was simplified by the size guard
    uint8_t labelAttachPending = 0;    // the label batch waits for the scene node
    ConsolidatePlateBatch* consolidatePlates = nullptr;  // child, made on first use
    uint8_t labelEditGuard = 0;        // label handlers ignore the changes of the label step

    // Sets every generation flag (bar steps, built-ins, dimensions and the label).
    void markAllStepsDirty();
    // Steps that ran in the last regenerate, by their flag order (for tests and diagnostics).
    uint32_t lastStepsRun = 0;

    // ---- Floor-layer data ----
    std::shared_ptr<plateSetting> slabSetting;  // optional, the beam's own slab settings
    float height = 0.6f;  // section height of the last placement
    int32_t level = 0;

};

// Positions of the strip distribution bars of a segment: from x0 + offset at the spacing, the
// last at x1 - offset when it leaves room; a spacing at or below zero lays nothing.
std::vector<float> hangingStripBarPositions(float x0, float x1, float offset, float spacing, float radius);

// Grows a box by the extent of a bar group's live bars (hoops by their four corners).
struct BeamDimExtent {
    VORN::Aabb box;
    bool any = false;
    void addBatch(const RebarBatch* group);
};
// One extent dimension per bar (hoops) or bar line of the group, in the X-Y plane.
void addBarBatchExtentDims(class DimProcessor& processor, const RebarBatch* group, bool sideFirst, bool sideLast,
                           int32_t endSelector);

// The undo step of a notch edit: a record that raises the dimension step, with the beam's whole
// record (from before the edit) as its child. Null when the stack refused it.
struct BeamNotchUndo {
    // Pushed at once; an open record blocks further pushes until the stack's open records are
    // committed or popped.
    static UndoBase* record(Beam2& beam, bool open = false);
};

// Adds the undo record of a bar group's state (its record as text) to the running group; nothing
// for a missing group.
void pushRebarGroupSnapshotUndo(UndoBase*& group, RebarBatch* batch);

// Drops the anchor-plate links of every live bar of the group.
void clearBarEndPlates(RebarBatch* group);

}  // namespace zel
