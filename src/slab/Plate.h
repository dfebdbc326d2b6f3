// A slab region: a plan area of a floor covered by precast panels (its subPlate children) and a
// cast-in-place topping. It keeps its split data (the outline in its own frame and the planned
// panel groups), lays its panels out from it, finds its settings in force and saves its panels
// with its record.
#pragma once

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "model/BaseObject.h"
#include "model/Shape3D.h"

namespace zel {

struct BarGridCache;
struct BarPositions;
class DimBatch;
class MultiLine;
class plateSetting;
class plateSplitData;
class subPlate;
class ArchiveWriter;
class Loader;
class SingleLine;
class UndoBase;
struct PanelUndoScope;

class Plate : public SimpleMesh {
public:
    static constexpr uint32_t kTypeFlag = 0x80000;
    static constexpr uint32_t kReverseModelTypeFlag = 0x40;  // the reverse-built models it holds

    Plate();
    ~Plate() override;

    const uint32_t& getTypeFlag() const override;
    void copyFrom(BaseObject& source) override;
    bool mirror(const VORN::Plane& plane) override;
    bool mirrorGeometry() override;
    void regenerate() override;
    // Storing a new value removes the panels.
    void setDetailFlag(uint8_t value) override;
    // With moveLink the split origin moves by the plan part of the move.
    void setPosition(const VORN::Vector3& position, bool moveLink, bool notify) override;
    void save(ArchiveWriter& writer) const override;
    // False for a short record; raises LoaderError for a damaged one.
    bool load(Loader& loader, int32_t version) override;
    // A deleted panel makes the rows' bar shift sides alternate again.
    bool onControlPointDeleted(BaseObject* origin, BaseObject* child, bool restored) override;

    // The settings in force: the region's own, else its floor layer's, else the project default.
    // Never empty.
    std::shared_ptr<plateSetting> effectivePlateSetting() const;
    // Gives the region settings of its own equal to the argument.
    void setOwnSetting(const plateSetting& setting);
    void setOwnSetting(const std::shared_ptr<plateSetting>& setting);
    // Removes the panels (kept for undo) and the region's own display geometry.
    void clearPanels();
    // Re-reads the split data's placement from the region after a transform.
    void reanchorSplitData();
    // Queues every child for its rebuild and marks the region itself dirty.
    void markChildrenDirty();
    // Applies the thickness of the settings in force to the region's height and, when asked, to
    // the panels.
    void applyThickness(bool moveRegion, bool updatePanels);

    // What the record stores for a region that has no split data yet: the split data its
    // reference gives, else (for a region holding panels or reverse models) its own frame; null
    // when there is nothing to keep.
    std::shared_ptr<const plateSplitData> standInSplitData() const;

    // The region's whole state as a text (undo, copy) and its restoration (read as version 516).
    std::string stateText() const;
    void setStateText(const std::string& text);

    // Lays the region out into panels from the split data; false when the data has no groups
    // and no derived lines (a recognition caller then removes the region).
    virtual bool layoutPanels(const std::shared_ptr<plateSplitData>& split, bool fromRecognition);
    bool layoutPanels(const plateSplitData& split, bool fromRecognition);
    // The re-layout of the region's edits.
    void relayout(const std::shared_ptr<plateSplitData>& split);

    // Half widths of the supporting members on the four sides of the region frame (-X, +X, -Z,
    // +Z), found along the sides of the reference's bounds: -1 without a live reference, 0 where
    // no beam, wall or column supports a side.
    void findSupportWidths();
    // Sorts the panels into rows by their plan rectangles in the region frame and alternates
    // their bar shift sides along each row, each row starting opposite to the one before.
    void assignBarShiftSides();

    // Each panel's bounds in the region frame: A gets its (min X, min Z) and (max X, min Z)
    // corners, sorted by X and all at one Z (the smallest panel top when top is set, else the
    // largest panel bottom); B gets a pair across it (at max X, or min X for a turned region).
    // True when the region is not turned (within 0.017 rad).
    bool splitPositions(std::vector<VORN::Vector3>& along, std::vector<VORN::Vector3>& across, bool top) const;
    // Rebuilds the panel-layout dimensions while splitDisplayDirty is set (the region on a floor).
    void updatePanelDimensions();
    // A typed change x of panel-layout dimension k (even: panel k / 2, odd: the joint after it)
    // re-cuts the strips from the panels now laid out and lays the region out again, recorded as
    // one undo step. Panels keep at least 0.3 m and joints stay at or above 0 (a larger change is
    // cut to fit); a region without split data or strips, or an index out of range, is left alone.
    void onLayoutDimensionEdited(int32_t index, float change);
    // A typed change of a split-line dimension moves the split point the dimension ends at; a
    // point moved outside the region's extent along the split axis is refused with a console
    // message and stays.
    void onSplitDimensionEdited(const class DimItem* item, const VORN::Vector3& change);

    // ---- Split points placed by hand (the split editor) ----------------------------------------
    // The split axis: 0 X, 2 Z, the axis of the outline box's long side with splitAlongLongSide
    // and of its short side without; 0 without split data or outline.
    int32_t splitAxis() const;
    const std::vector<VORN::Vector3>& splitPointsValue() const { return splitPoints; }
    // Exchanges the split points with the list and rebuilds the handles and their dimensions.
    void setSplitPoints(const std::vector<VORN::Vector3>& points);
    // Pushes an undo record of the split points onto the undo stack.
    void recordSplitPointsUndo();
    void sortSplitPoints();
    // One red line across the region through each split point.
    void rebuildSplitHandles();
    void removeSplitHandles();
    // The chain of dimensions from the region's start over the split lines to its end.
    void rebuildSplitDimensions();
    void releaseSplitDimensions();
    // Drops the split points, their handles and dimensions and the editor's overall dimensions.
    void clearSplitEdit();
    // Shows the region's outline and overall dimensions for placing split lines (a region
    // without split data or scene node shows nothing).
    void beginSplitEdit();
    // Ends the split editor: cancel drops the split lines; otherwise the lines become the strips
    // (one undo step) and the region is laid out again. A cut that would leave a strip of no
    // length is refused with a console line and the region stays as it was (-1); otherwise 0.
    int32_t endSplitEdit(bool cancel);
    // What the strips of the split lines now placed would be, checked without changing anything:
    // 0 when every panel lies within the panel widths of the settings in force (its width being
    // the smaller of its two plan sizes), -1 when one would be narrower than the least panel
    // width, -2 when one would be wider than the greatest width of the joint mode.
    int32_t splitEditStatus() const;
    // Whether a split line through the point (region frame) keeps the panels beside it at least
    // the least panel width wide, next to the other split lines and to the region's ends, with a
    // joint of the least width centred on every line.
    bool acceptsSplitPoint(const VORN::Vector3& point) const;
    // Adds a split line through the point (region frame, its x brought to whole millimetres) with
    // an undo record of the split points and redraws the lines and their dimensions; false
    // (nothing changed) when the point is not accepted.
    bool addSplitPoint(const VORN::Vector3& point);
    // Lays the region out again from its own split data and shows the new panels marked.
    void applySplit();
    // Sets the later-pour joint width to the anchorage length of the bottom bars plus 0.02 and
    // applies it (recorded into group). False when the region has fewer than two panels, its joint
    // mode is not later-pour, or the joints already have that width.
    bool updateLaterPourWidth(UndoBase*& group);
    // When the region is selected in the main window its highlight is switched off and on, so
    // that new panels are shown highlighted too.
    void refreshSelection();
    // Clears the main window's selection into the undo group (the group is made when empty);
    // installed by the main window, absent without one.
    static inline bool (*clearSelectionHook)(UndoBase*& group) = nullptr;
    // Whether the object is in the main window's selection; absent without a main window.
    static inline bool (*isSelectedHook)(const BaseObject& object) = nullptr;

    // The live panels, in child order.
    std::vector<subPlate*> panels() const;

    // Where the asking panel's bottom bars go (alongZ: bars along the panel's Z axis): laid out
    // over all panels of the region at once when the bars cross the panel joints (so that bars
    // of neighbouring panels line up across later-pour joints), else over the panel alone; kept
    // off the panel edges by edgeZone when the settings ask, cut to the panel and put into its
    // frame. Empty for a spacing that is not a finite value above 1e-4.
    BarPositions layoutBarPositions(bool alongZ, const subPlate& panel, float spacing, float margin, float edgeZone,
                                    float barHalfWidth) const;
    // The region-wide row of bar positions last laid out (any thread; read and replaced as a whole
    // through std::atomic_load/atomic_store).
    mutable std::shared_ptr<const BarGridCache> barGridCache;

    // The settings in force, field by field (the slab settings panel reads a selection through
    // these); each returns the stored value except the two TC-slab truss margins.
    float closeGapMin() const, liftPointMaxLength() const, trussMarginMin() const, trussMarginMax() const,
        bottomBarMarginZ() const, handRingTopMargin() const, handRingBottomMargin() const, columnBarDiameter() const,
        columnBarExtension() const, columnBarSkipDistance() const, flightBarHeight() const, flightBarAngle() const,
        flightBarAnchorLength() const, flightBarCloseLength() const, hoopBarHeight() const, hoopBarWidth() const,
        trussBottomBarRemoveDistance() const, subPanelLength() const, extraTrussBorderDistance() const,
        chamferLengthTop() const, chamferWidthBottom() const, chamferLengthBottom() const, pipeTrussMarginPos() const,
        pipeTrussMarginNeg() const, pipeTrussWaveLength() const, pipeWallThickness() const, pipeTrussEmbedDepth() const,
        crossBarSpacing3() const, trussBottomReduceThreshold() const, trussBottomReduceScaleThreshold() const,
        forceRectIgnoreEdgeLength() const, trussBottomExtensionLength() const;
    int32_t jointMode() const, trussTypeIndex() const, barLayering() const, cableMoveType() const,
        bottomBarExtendType() const, edgeBarExtendType() const, autoLengthMultiple() const, cableBoxMoveTrussType()
        const, cableEnhanceBarLengthType() const, liftOnSecond() const, stiffenerDirection() const, defaultEndType()
        const, defaultEndTypeBeam() const, obliqueMode() const, handRingLineCount() const, handRingRowCount() const,
        handRingLeftMarginPercent() const, handRingRightMarginPercent() const, midTrussLift() const, tooCloseBarAction()
        const, prestressBarCount() const, trussBottomExtensionType() const, trussEnhanceType() const, trussOption()
        const, trussPlacementMode() const;
    bool chamferOnPiece() const, extendOnlyToPrestressed() const, columnBars() const, keepBarsAwayFromEdge() const,
        bottomBarStartType() const, skipBarMinDistanceFromEdge() const, stiffenAtUnclippedHoles() const,
        trussAutoLength() const, twoWayTruss() const, extraRing() const, noLiftPoints() const, barsAvoidHoles() const,
        trussAvoidsHoles() const, barsAvoidWaterStops() const, trussAvoidsWaterStops() const,
        removeBottomBarsUnderTruss() const, removeDistanceIsHalfSpacing() const, keepBarsWhenTrussBroken() const,
        combineOblique() const, reverseElevation() const, trussAlongShortEdge() const, closeJointIntoBeam() const,
        closeJointIntoColumn() const, sizeSnapHalf() const, notIntoColumn() const, forceRectangle() const,
        barExtendSnapHalf() const, bentBar16() const, customStiffenerAutoExtend() const, edgeBarAsBottomBar() const,
        extendLengthByPourWidth() const, cableBoxRoundHalf() const, autoLiftPoints() const, autoHandRings() const,
        handRingsAlongLength() const, pipeTrussAlongShortSide() const, integralTrussLength() const, barInEveryTrough()
        const, prestressByCount() const, prestressExtendToBase() const, trussBottomReduce() const,
        trussBottomReduceScale() const, cableBoxCutsBottomBars() const, trussBottomExtension() const;
    float trussMarginPos() const, trussMarginNeg() const;
    const std::string& handRingTypeName() const;
    std::string trussSpecName() const;

    // Accessors of the settings panel that differ from the stored value for a TC slab.
    float trussMarginPosInForce() const;
    float trussMarginNegInForce() const;

    // A panel's identity remembered across a re-layout: the numbering's two flags, its name and
    // number, and its plan rectangle in the region frame (X range, then Z range).
    struct SavedPanelId {
        uint8_t verbatimName = 0;
        uint8_t autoNumbered = 0;
        std::string name;
        int64_t number = -1;
        float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    };
    // Remembers the identities of the panels (sorted by their rectangles) before a re-layout.
    void savePanelIds();
    // Gives the remembered identities to the panels now laid out, by overlapping rectangles.
    void restorePanelIds();
    std::vector<SavedPanelId> savedPanelIds;
    std::shared_ptr<plateSetting> ownSetting;
    std::shared_ptr<plateSplitData> splitData;
    DimBatch* panelDimensions = nullptr;
    std::vector<VORN::Vector3> splitPoints;
    // The split editor's display (children of the region, never saved).
    std::vector<std::shared_ptr<Shape3D>> splitHandles;
    std::shared_ptr<DimBatch> splitLineDimensions;
    std::shared_ptr<DimBatch> splitEditDimensions;
    std::shared_ptr<Shape3D> splitEditOutline;
    // Split-line dimension item -> index of the split line it ends at.
    std::map<const class DimItem*, int32_t> splitDimensionMap;
    bool splitAlongLongSide = true;
    int32_t splitIncomplete = 0;
    // Half widths of the supports on the -X, +X, -Z, +Z sides of the region frame; -1 none.
    std::array<float, 4> supportHalfWidths{-1.0f, -1.0f, -1.0f, -1.0f};
    uint8_t splitDisplayDirty = 1;
    // ---- Own outline, height, uncovered pieces and undo records ---------------------------------
    // While the render data are dirty: a region without panels takes its outline (and inner
    // loops of the linked openings) from its reference, then the region goes to its height and
    // the mesh is rebuilt.
    void updateRenderData() override;
    // The highest linked beam when bentBar16 is set, else the split origin lowered by the panel
    // and topping thicknesses; moves the region there when it is more than 0.001 away.
    VORN::Vector3 updateElevation();
    // Square metres of the reference outline not covered by the panels' outer loops; 0 for a
    // region not split into panels or without reference. The reference is not changed.
    float uncoveredArea() const;
    // Whether the settings' hand-ring name or the first ring of a panel's lifting groups is name.
    bool usesRingProperty(const std::string& name) const;

    // The inputs of the region pieces, copied from the model on the application thread.
    struct PiecesInput {
        std::vector<VORN::Vector3> reference;  // plan points of the reference outline
        VORN::Vector3 position = VORN::Vector3::ZERO;
        VORN::Quaternion orientation = VORN::Quaternion::IDENTITY;
        std::vector<std::vector<VORN::Vector3>> panels;  // outer loops in the region frame
        float indent = 0.01f;                             // productionWidthIndent
    };
    PiecesInput piecesInput() const;
    // The parts of the reference outline that no panel covers, in the region frame: per piece
    // its outer loop (its two longest edges lengthened by the indent at both ends) and its holes;
    // loops under 0.025 m2 are dropped. Empty without reference points.
    static std::vector<MultiLine> buildRegionPieces(const PiecesInput& input);
    // A copy of the region pieces, safe from any thread. On the application thread a dirty list
    // is rebuilt first (the dirty flag is cleared before the rebuild, so a change during it is
    // kept); worker threads get the list as last built.
    std::vector<MultiLine> computeRegionPieces();

    // Undo records of a region edit. Both need the region held by a shared pointer
    // (std::bad_weak_ptr otherwise). With an empty group the first record is pushed onto the
    // undo stack and becomes the group; later records become its children.
    void recordStateUndo(UndoBase*& group);
    static void recordUndo(const std::shared_ptr<Plate>& region, UndoBase*& group, const PanelUndoScope& scope);
    // The settings in force (never null) and their replacement: a differing value is stored with
    // groupIndex -1 in the region's own settings (a region without them first gets a copy of the
    // record in force, which its floor or the project shares) and every panel is marked dirty.
    plateSetting& settingInForce() const;
    void assignSettingInForce(const plateSetting& value);
    void markSplitDisplayDirty() { splitDisplayDirty = 1; }
    // Puts a changed settings record into force, rebuilding only what the changed fields touch,
    // everything recorded into group (pushed when the group is empty). True when the caller must
    // lay the region out into panels again (slab type, joint mode or production indent changed);
    // false when the work is done, or nothing was to do (equal settings: nothing is recorded). A
    // region not split into panels only takes the panel sizes, into the record in force.
    bool applySetting(const std::shared_ptr<plateSetting>& setting, UndoBase*& group);
    // Lays the region's panels out again from its split data.
    void applySplitData();
    // After the region moved or turned: its world orientation, the inverse and its position go
    // into the split data, whose local outline and extents are recomputed.
    void updateSplitFrame();

    // ---- Re-splitting into strips (the slab split tab) ------------------------------------------
    // The split frame is first turned so that its X axis runs along the side that splitAlongLongSide
    // names; the strips then follow each other along X. n equal strips (nothing for n < 1), their
    // widths on the 5 mm grid when the joint may vary; or the module widths that leave the least
    // remainder (oddOnly: rows of an odd count). Both lay the panels out again; onWorker leaves the
    // floor's relinking to the caller (a task touches only its region).
    void splitEvenly(int32_t count, bool onWorker = false);
    void splitByModules(const std::vector<float>& moduleWidths, bool oddOnly, bool onWorker = false);
    // 0 with fewer than two panels; 1 when the panels' extents along the divided side overlap,
    // else -1.
    int32_t panelRowOverlap() const;

    // The pieces as last built, read and written under the mutex; panels set the dirty flag
    // whenever they change.
    std::vector<MultiLine> regionPieces;
    mutable std::mutex regionPiecesMutex;
    std::atomic<uint8_t> regionPiecesDirty{1};
    // The detail flag: set when the region is split into precast panels.
    uint8_t& splitIntoPanels = layerColours;
};

// Lengthens the longest edge of a closed loop (the first of equal ones; the edge ending at
// vertex skip is passed over, -1 none) by indent at both ends; returns the vertex that ends it,
// -1 for a loop of fewer than two vertices.
int32_t extendLongestEdge(SingleLine& loop, float indent, int32_t skip);
// Quaternions of the region record: x, y, z, w as archive floats. The reader gives false as soon
// as one of the four values is missing.
void writeQuaternion(ArchiveWriter& writer, const VORN::Quaternion& q);
bool readQuaternion(Loader& loader, VORN::Quaternion& q);

}  // namespace zel
