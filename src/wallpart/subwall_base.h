// The base of every wall part of a prefabricated wall: a child object of its wall with a kind
// number, a size and a concrete body mesh, and the wall-part operations through which the wall
// drives regeneration, bar generation, bar collection and undo. The part's frame has its origin
// at the part's lower starting corner on the wall's middle plane: x along the wall, y up, z
// across the thickness (the body spans z from -size.z/2 to +size.z/2).
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <memory>
#include <utility>
#include <vector>

#include "model/BaseObject.h"
#include "vorn/core/Vector3.h"
#include "wallpart/ElevationRect.h"

namespace zel {

class MoveableMesh;
class RebarBatch;
class UndoBase;
class Wall_prefab3D;
class subwall_WeightReduce;
struct WallPartSettingsState;

class AnchorPlateBatch;

// One bar line in the wall's elevation (collectBarLines): its box corners (x0 <= x1, y0 <= y1),
// the depth range across the thickness at which the line occurs and the bar radius.
struct ProssableShroudingArea {
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    float z0 = 0.0f, z1 = 0.0f;
    float radius = 0.0f;
    std::weak_ptr<BaseObject> link;  // left empty
};

// Adds the line of a bar's box (corners lo and hi in the wall frame, bar radius radius) to the
// horizontal lines when the box is longer along x, else to the vertical ones; a box deeper than
// 1 mm across the thickness gives a line at each of its two depths.
void addBarLine(const VORN::Vector3& lo, const VORN::Vector3& hi, float radius,
                std::vector<ProssableShroudingArea>& horizontal, std::vector<ProssableShroudingArea>& vertical);

// A tie bar of a part in the wall frame (collectShroudingWires): the wire box's two corners, the
// wire's layout values and the constant 0.004. The wall's wire candidates use the same record:
// the wire's start and end, its radii and offsets at the two bar runs, the side (turnCode) and
// the new wire's radius (constant).
struct ShroudingData {
    VORN::Vector3 first = VORN::Vector3::ZERO, second = VORN::Vector3::ZERO;
    float radiusStart = 0.0f, radiusEnd = 0.0f, startOffset = 0.0f, endOffset = 0.0f, legLength = 0.0f;
    int32_t turnCode = 0;
    uint8_t equalRadii = 0;
    float constant = 0.004f;
};

// A weight-reduction block as undo keeps it.
struct WeightReduceBlockState {
    int32_t kind = 0;
    VORN::Vector3 position = VORN::Vector3::ZERO;
    std::string name;
    bool operator==(const WeightReduceBlockState&) const = default;
};

// How a part's edit is kept for undo: its whole record as bytes, or the settings its bars follow
// from (see WallPartSettingsState), in a record of their own or, as they were kept before (to
// check the first), in the general modify record through a bound getter and setter.
enum class PartUndoForm { Bytes, Settings, SettingsThroughGetterAndSetter };

// The colour of the bar colour table (components 0..1); index outside the table gives index 0.
std::array<float, 3> wallPartBarColour(int index);

class RebarData;
class subwall_base;

// The slot's live bent bars made ready for n bars (colour 2), each reset; none for n = 0 (the
// slot's bars are then all removed).
std::vector<std::shared_ptr<RebarData>> prepareBentBars(subwall_base& part, RebarBatch*& slot, int32_t count);
// The slot's group made ready for exactly `count` live bars of the kind, each cleared for a new
// layout; an unusable count empties the group.
std::vector<std::shared_ptr<RebarData>> freshBars(subwall_base& part, RebarBatch*& slot, int colour, size_t count,
                                                  int32_t barKind);

// Marks every tie of the group removed and forgets where it lay, so that the ties a tie layout
// revives come out as new ones would (a bar's offset and a wire's ends ignore moves under 0.1 mm
// and 1 mm, which would keep a reused tie where an earlier layout put it).
void retireTies(RebarBatch* group);

// Merges bar lines per line: sorted by the cross coordinate quantised to a 0.001 grid, then by
// the start along the line; a line starting within the current one's extent on the same grid
// line joins it (the depth range widens, the extent stays).
void mergeBarLines(std::vector<ProssableShroudingArea>& lines, bool horizontal);

class subwall_base : public BaseObject {
public:
    static constexpr uint32_t kTypeFlag = 0x1000;
    // Kind numbers.
    static constexpr int32_t kBase = 0, kBeam = 1, kOutside = 2, kWarm = 4, kAllMerged = 8, kFlat = 16,
                             kEndpoint = 32, kLinkTop = 256, kLinkBottom = 512, kWindowPlateBottom = 4096,
                             kWindowPlateTop = 8192, kWindowPlateSide = 0x40000;

    subwall_base();
    ~subwall_base() override;

    // ---- BaseObject operations ----
    void regenerate() override;
    float getVolume() override;
    const uint32_t& getTypeFlag() const override;
    void updateCollisionData() override;
    void updateCollisionDataEx() override;
    void updateRenderData() override;
    uint32_t updateVisibilityMask(uint32_t viewMask, bool recurse) override;
    void save(ArchiveWriter& writer) const override;
    bool load(Loader& loader, int32_t version) override;

    // ---- wall-part operations ----
    // Appends the part's bar groups (slot order, empty slots included for the kinds that say so).
    virtual void collectRebarBatches(std::vector<RebarBatch*>& out) const;
    virtual void markBarsDirty();
    virtual ElevationRect getElevationRect() const;
    virtual float getRebarWeight() const;
    // Two depths (f, e) of the bar layers in the part's frame (see the bar queries).
    // Mode 0: the depth range the vertical bars occupy ((t/2, -t/2) when none); mode 1: the clear
    // depth between the horizontal bars of the two faces.
    virtual std::pair<float, float> getBarZone(int mode) const;
    // Appends the bar lines of the part, in the wall frame, merged per line; bars outside the
    // rectangle (when given) are skipped.
    virtual void collectBarLines(std::vector<ProssableShroudingArea>& horizontal,
                                 std::vector<ProssableShroudingArea>& vertical,
                                 const ElevationRect* within = nullptr) const;
    virtual void collectShroudingWires(std::vector<ShroudingData>& out, const ElevationRect* within = nullptr) const;
    virtual void mirrorRebars();
    virtual void updateDimensions(const VORN::Vector3& position, bool flag);
    // Records the part's state for undo into the group slot.
    virtual void makeStateUndo(UndoBase*& group, uint64_t changeMask);
    virtual VORN::Aabb getExtraBounds() const;
    virtual void generateRebars();

    // Negative components become 0; nothing when equal. Marks the part dirty.
    void setSize(const VORN::Vector3& value);
    // -1 beam, -2 outer facing, -3 insulation, -4 no wall, -5 in no segment; else the segment.
    int32_t segmentIndex() const;
    // Live weight-reduction children in child order.
    std::vector<std::shared_ptr<subwall_WeightReduce>> weightReduceBlocks() const;
    // The owning wall, null when gone or not a wall.
    std::shared_ptr<Wall_prefab3D> owningWall() const;
    // Records the part's state text into the undo group slot: pushed as the group when the slot
    // is empty, else added to it as a child.
    void recordStateUndo(UndoBase*& group);
    // For a settings edit: the coupling beam and the link parts of the wall, whose bars follow
    // this part's, record their state and are marked for new bars.
    void dirtyBeamPartsForEdit(UndoBase*& group);
    // For a settings edit: a record raising the wall's regeneration flag on undo and redo.
    void recordWallRegenerationUndo(UndoBase*& group);
    // The part's whole record as bytes, and its restore at version 516 (which marks the bars for
    // laying again).
    std::string stateText();
    void restoreStateText(const std::string& text);
    // The part's settings state, and its restore (which marks the wall's parts for new bars).
    WallPartSettingsState settingsState() const;
    void restoreSettingsState(const WallPartSettingsState& state);
    // Records the part's settings state into the undo group slot, as recordStateUndo does its
    // record.
    void recordSettingsUndo(UndoBase*& group);
    void recordSettingsUndoThroughGetterAndSetter(UndoBase*& group);
    void recordPartUndo(UndoBase*& group, PartUndoForm form);
    // The blocks as undo keeps them, and their restore (blocks reused from the end of the list).
    std::vector<WeightReduceBlockState> weightReduceBlockStates() const;
    void setWeightReduceBlockStates(const std::vector<WeightReduceBlockState>& states);
    // Records the blocks for undo, then removes every block.
    void clearWeightReduceBlocks(UndoBase*& group);
    // Records the blocks for undo into the group slot.
    void recordWeightReduceUndo(UndoBase*& group);
    // Lays the blocks out in one row (reusing them from the end of the list); with a slot the
    // block record goes into it first. Nothing without a wall; values that cannot be laid out
    // leave the blocks as they are and print a console error.
    void layoutWeightReduceBlocks(UndoBase** group);

    // ---- bar batches ----
    // The slot's batch, made (child, layer 19) when missing, coloured from the table, emptied
    // when asked.
    RebarBatch* ensureRebarBatch(RebarBatch*& slot, int colourIndex, bool clear);
    // The slot's batch made ready for exactly n live bars of the kind (bars reused).
    RebarBatch* prepareBars(RebarBatch*& slot, int colourIndex, int32_t count, int32_t barKind);
    // One slot record: from 335 a tag, then presence and the batch's record.
    void loadRebarBatchSlot(RebarBatch*& slot, int colourIndex, Loader& loader, int32_t version);
    static void saveRebarBatchSlot(ArchiveWriter& writer, const char* tag, const RebarBatch* slot);
    // The anchor-plate block into the given batch (emptied first when present).
    static void loadAnchorPlateBatchSlot(AnchorPlateBatch& batch, Loader& loader, int32_t version);
    // Every bent bar of the group takes its end plates from the batch (records before 347).
    static void relinkAnchorPlatesOf(RebarBatch* group, const AnchorPlateBatch& plates);

    // Neighbour queries of the wall's grout-sleeve choice.
    // The wall body (kind 16) that alone fills the previous segment, else the one that alone
    // fills the next segment (at most one of the pair is set).
    std::pair<subwall_base*, subwall_base*> neighbourFlatWalls() const;
    // The owning wall's parts of the kind whose extent along the wall overlaps this part's
    // (tolerance 0.001).
    std::vector<subwall_base*> overlappingSubWallsOfKind(int32_t kind) const;
    // Whether the previous (next) segment holds a door or window.
    bool previousSegmentHasOpening() const;
    bool nextSegmentHasOpening() const;
    // The connected run of parts of the kind around this part (this part included when of the
    // kind), sorted by position: parts of other kinds between them do not end the run, an
    // opening between them does. Empty without a wall or outside the segments.
    void runOfKind(std::vector<subwall_base*>& out, int32_t kind) const;
    // The edge members (kind 32) that alone fill the previous and the next segment.
    std::pair<subwall_base*, subwall_base*> adjacentEdgeMembers() const;
    // The wall's type (0 shear, 1 cavity, 2 non-load-bearing, 3 truss composite), -1 without a
    // wall or main setting.
    int32_t wallType() const;
    // The link run around this part: the first segment index, one past the last (-1 without a
    // wall or outside the segments), and the run's first link part (null when none).
    int32_t linkRunBegin() const;
    int32_t linkRunEnd() const;
    subwall_base* linkRunLeader() const;
    // Cranks the legs of the group's bars that cross the coupling beam's bars around them.
    void crankAroundBeamBars(RebarBatch* group);
    // Cranks the horizontal bars of the group around the vertical bars of the wall's other wall
    // bodies and edge members (their vertical and edge-bar stages run first).
    void crankAroundBodyBars(RebarBatch* group);

    uint8_t barsDirty = 1;
    uint8_t stageDirty1 = 1;
    uint8_t stageDirty2 = 1;
    uint8_t stageDirty3 = 1;
    uint8_t stageDirty4 = 1;
    int32_t kind = 0;
    VORN::Vector3 size = VORN::Vector3::ZERO;
    std::shared_ptr<MoveableMesh> bodyMesh;
    // Mark of the part's group of equal parts (one bit per group), left by the wall's statistics
    // step for its sheet; not saved.
    uint32_t equalGroupMark = 0;

protected:
    // The kind's own settings records into the state, and back.
    virtual void captureOwnSettings(WallPartSettingsState& state) const;
    virtual void restoreOwnSettings(const WallPartSettingsState& state);
    // The record of the base part alone (kinds that add fields write it inside their envelope).
    void saveBase(ArchiveWriter& writer) const;
    void loadBase(Loader& loader, int32_t version);
    // Lays the bars when they are marked dirty (and the part has its layer colours).
    void layPendingBars();
    // Shows each listed bar group while the wall's bars show, the display word shows wall parts and
    // holds the group's own bit; false when the part has no wall.
    bool showBarGroups(uint32_t viewMask, bool recurse,
                       std::initializer_list<std::pair<class RebarBatch*, uint64_t>> groups);
};

}  // namespace zel
