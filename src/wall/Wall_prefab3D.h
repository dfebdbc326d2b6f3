// A prefabricated wall: a straight, storey-high wall between two plan points, made of wall parts
// laid out segment by segment around its openings, with built-in items, generated bar groups and
// item meshes, and one main settings record that drives every generation step. Fields are kept
// in the order of the record and of the generation steps; the wall's local frame has x along the
// wall from its start point, y up and z across the thickness (faces at +-thickness/2).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "geometry/SingleLine.h"
#include "model/BaseObject.h"
#include "wall/WallStatistics.h"
#include "vorn/core/TRect.h"

namespace VORN {
class Matrix4;
}

namespace zel {

class DXF_IO;
class LayoutSet_Contents;
class LayoutSet_WallOutFrame;
class ThreadTaskBase;
class DimBatch;
class DimProcessor;
class EventSponor;
class FillValueUndo2;
class MoveableMesh;
class MultiLine;
class RebarBatch;
class Shape3D;
class StrReferenceGraph;
class TextBatch;
class TextElement;
class UndoBase;
class VirtualObjectView;
class WallBuildInProperty;
class WallBuildIn_Mesh;
class WallBuildIn_base;
class WallBuildIn_CableBox;
class WallBuildIn_HandHole;
class WallBuildIn_PositionLimter;
class Wall_prefab3D;
class subwall_allMerged;
class subwall_base;
class subwall_beam;
class subwall_beamSetting2;
class subwall_endpointSetting2;
class subwall_flatHoopSetting;
class subwall_flatSetting2;
class subwall_mainSetting;
class subwall_outside;
class subwall_warm;
struct EmbeddedPartEntry;
struct RebarViewEntry;
struct ReferenceHoleContext;
struct IDData;
struct LayoutExportCopy;
struct TrussBarRow;
struct ProssableShroudingArea;
struct ShroudingData;


// One opening of a segment: start and end along the wall, lower and upper edge heights.
struct SegmentOpening {
    float x0 = 0.0f;
    float top = 0.0f;
    float x1 = 0.0f;
    float bottom = 0.0f;
    int32_t key = 0;
};

// One stretch of a wall with its own stack of parts (bottom up) and at most one opening in use,
// keyed by the index in `parts` of the part lying right above it.
class WallSegment {
public:
    WallSegment(Wall_prefab3D* owner, float length);
    ~WallSegment();
    WallSegment(const WallSegment&) = delete;
    WallSegment& operator=(const WallSegment&) = delete;

    // The segment record: openings, parts behind their kinds, three side-plate pairs.
    void save(ArchiveWriter& writer) const;
    // Raises LoaderError when short, on a part kind the factory does not make, or when a
    // side-plate flag is missing. Parts come from `reuse` (by slot: the part index, or 100 +
    // 2 x pair + 0 for the 0x20000 plate, 1 for the 0x10000 plate; null when none fits), else
    // from the owner's factory.
    void load(Loader& loader, int32_t version,
              const std::function<subwall_base*(int slot, int32_t kind)>& reuse = nullptr);

    bool hasOpening() const { return !openings.empty(); }
    // The opening's x0 (x1); for a solid segment its first part's x (x + length); 0 without part.
    float start() const;
    float end() const;
    // An opening whose bottom lies within 1e-4 of the owner's bottom joint.
    bool isDoor() const;
    // A door holding a live part taller than 0.05.
    bool isDoorWithPart() const;
    // The single part of a solid segment of the kind, or null.
    subwall_base* singlePartOfKind(int32_t kind) const;

    // The first opening, or null.
    const SegmentOpening* firstOpening() const;
    SegmentOpening* firstOpening();
    // Replaces the openings by the one given, under its key.
    void setSingleOpening(const SegmentOpening& opening);
    // Index of the first (or last) part of the kind, -1 when absent.
    int indexOfKind(int32_t kind) const;
    int lastIndexOfKind(int32_t kind) const;

    std::vector<subwall_base*> parts;
    // Per pair: the window side plate of kind 0x20000, then the one of kind 0x10000.
    std::array<std::pair<subwall_base*, subwall_base*>, 3> sidePlates{};
    float length = 0.0f;
    std::map<int32_t, SegmentOpening> openings;
    Wall_prefab3D* owner = nullptr;
    std::shared_ptr<VirtualObjectView> view;
};

// A segment that holds parts and an opening whose lower edge lies more than 0.1 above the first
// part (a window with a sill piece under it, not a door).
bool isAboveFirstPoint(const WallSegment& segment);

// Which face of a wall the camera looks at: the front (+z) when the face normal points towards
// the camera or the camera looks from above or below (|up component| > 0.95); a camera near the
// wall plane (|normal . direction| <= 0.2, not from above) may not turn the annotations.
struct WallFaceView {
    bool front = true;
    bool turnable = false;
};
WallFaceView wallFaceView(const VORN::Vector3& faceNormal, const VORN::Vector3& toCamera);

class Wall_prefab3D : public BaseObject {
public:
    static constexpr uint32_t kTypeFlag = 0x8000;
    static constexpr float kMinThickness = 0.12f;
    static constexpr int kRegenFlagCount = 15;

    // Face kinds of free openings.
    static constexpr int32_t kInnerFace = 16, kOuterFace = 32, kThroughFace = 48;

    // The rectangle the floor's wall model passes: start and end along the wall, top and bottom
    // heights; kind is the face kind of a free opening.
    struct Opening {
        float start = 0, top = 0, end = 0, bottom = 0;
        int32_t kind = 0;
    };

    // A span (from, to) along the wall.
    using Span = std::pair<float, float>;
    using Rect = VORN::TRect<float>;

    Wall_prefab3D();
    ~Wall_prefab3D() override;

    const uint32_t& getTypeFlag() const override;
    void updateCollisionData() override;
    void updateCollisionDataEx() override;
    // The regeneration driver: runs every raised step and clears its flag. Writes only this wall
    // and its children; settings and catalogue records are only read.
    void regenerate() override;

    // ---- Record ---------------------------------------------------------------------------------
    void save(ArchiveWriter& writer) const override;
    bool load(Loader& loader, int32_t version) override;
    // The sub-wall layout block of the record: the beam, outer leaf, insulation and merged parts
    // behind presence flags, then the segments. Reading reloads into the wall's present part
    // objects where segment, slot and kind match (so records that name them stay valid), and
    // makes the others anew.
    void writeSubWallLayout(ArchiveWriter& writer) const;
    void readSubWallLayout(Loader& loader, int32_t version);

    // ---- Undo ----------------------------------------------------------------------------------------
    // Records, into the group slot, the state of exactly the parts of the wall the change mask
    // names (layout 11/12/40, zones 40-42, bar groups 13-15, built-in items 37, sub-wall groups
    // and positions 0-10 and 16-22, size 0).
    void recordChangeUndo(UndoBase*& group, uint64_t changeMask);
    // A settings edit of the wall's main setting: nothing when the new setting equals the wall's
    // own. Otherwise the changed field groups decide: sizes, layout, type, uniform heights, truss
    // or pocket values lay the wall out again at once (with recordUndo its layout text and the old
    // record go into the group slot); any other change only marks the regeneration steps and parts
    // it affects (with recordUndo the old record, and the flat parts' states when bar bending
    // changed). Undo and redo call it with recordUndo false.
    void applyMainSetting(const subwall_mainSetting& value, UndoBase*& group, bool recordUndo);
    // The record of the wall's main setting as it is now, restored through applyMainSetting: pushed
    // as the group when the slot is empty (null when the stack refuses it), else added to it.
    UndoBase* makeMainSettingUndo(UndoBase*& group);
    // Flags 6 and 7 (built-in items and tubes) with the merged body shown anew.
    void markMergedDirty();
    // Flag 8 (key holes) with the merged body shown anew.
    void markKeyHolesDirty();
    // Every live part shown anew.
    void markAllPartsDirty();
    // State texts (archive bytes) of the sub-wall layout with the size, of one added bar group
    // (selector 0 "[ch]", 1 "[cv]", 2 "[cs]") and of the built-in items and tubes; each restore
    // raises LoaderError on a short or damaged text, keeping what was read.
    std::string subWallStateText() const;
    void restoreSubWallState(const std::string& text);
    std::string barGroupStateText(int selector) const;
    void restoreBarGroupState(const std::string& text, int selector);
    std::string buildInStateText() const;
    void restoreBuildInState(const std::string& text);

    // Four floats into a rectangle; raises LoaderError when any is missing.
    static void readRect4(Loader& loader, Rect& out);

    // ---- Size and placement ----------------------------------------------------------------------
    // New length, height and thickness (a thickness not above 0.12 becomes 0.12); nothing when
    // unchanged. A size with a component not above 0 removes every part; otherwise the parts are
    // laid out anew and every generation step is raised.
    void resize(const VORN::Vector3& newSize);
    void setSize(const VORN::Vector3& value, bool /*keep*/, int /*index*/) { resize(value); }
    // Places the wall from its start p0 to its end p1 in plan, keeping height and thickness;
    // false, and no change, when the points are less than 0.5999 apart.
    bool setFromTwoPoints(const VORN::Vector3& p0, const VORN::Vector3& p1);
    bool placeBetween(const VORN::Vector3& start, const VORN::Vector3& end) { return setFromTwoPoints(start, end); }

    // Rated load of each lifting device in kilograms (none unless hoisting is on).
    std::vector<float> getLiftingCapacities() override;
    // (main, outer leaf, insulation) volumes in cubic metres.
    std::array<float, 3> volumes() const;
    float getVolume() override;
    // Concrete, insulation and, when the project counts them, bars.
    float getWeight() override;
    // The wall's two face lines in plan, from start to end offset by half the thickness.
    void addPlanLinesToFloor(const VORN::Vector3& start, const VORN::Vector3& end);
    float length() const { return size.x; }
    float height() const { return size.y; }
    float thickness() const { return size.z; }

    VORN::Vector3 precastSize() const;
    VORN::Vector3 precastOffset() const;
    VORN::Vector3 outerLeafSize() const;
    VORN::Vector3 insulationSize() const;
    VORN::Vector3 outerLeafOffset() const;

    // ---- Openings and zones ------------------------------------------------------------------------
    // The rectangle clamped to where an opening may go, away from the other openings (segment
    // `index` not counted); all zeros when nothing is left.
    Opening clampOpening(const Opening& rect, int index) const;
    // A new opening segment for an already clamped opening, at its place along the wall; the
    // caller lays out.
    void addOpening(const Opening& rect);
    void insertOpening(const Opening& rect) { addOpening(rect); }
    // A free opening of the face kind (16 inner, 32 outer, 48 through), merged with the free
    // openings it touches; false, and no change, when refused.
    bool addFreeOpening(const Opening& rect, int32_t faceKind);
    void addSmallOpening(const Opening& rect, int32_t /*kind*/) { addFreeOpening(rect, kThroughFace); }
    void rebuildParts(bool /*full*/) { layoutSegments(true); }
    void setOpeningOutlines(const SingleLineList& list);
    // The free openings with the beam notches (one outline list), and its setter, which rebuilds
    // the holes of the body and its parts.
    const SingleLineList& beamNotches() const { return openingOutlines; }
    void setBeamNotches(const SingleLineList& list);
    // Marks the render data of every part dirty.
    void markPartsDirty();
    // ---- Reference drawing ------------------------------------------------------------------------
    // The drawing (lines in its XZ plane) turned a quarter turn about x into the wall's plane, and
    // for the -z side (front false) a half turn about y besides, so that it reads from that side;
    // in the world, after the wall's own orientation.
    VORN::Quaternion referenceOrientation(bool front) const;
    // World position of the drawing's origin: the base point `auxVector` lands on the bottom
    // middle of the face chosen by `autoHoleFlag` (+z face, or the outer face of the layers on
    // the -z side).
    VORN::Vector3 referenceOrigin() const;
    // Wall-frame z of that face.
    float referenceFaceZ() const;
    // Places every entity of the drawing on the wall and shows the drawing, or hides it with
    // `hidden`; nothing without a drawing.
    void showReference(bool hidden);
    // The holes and cable boxes drawn on the drawing's hole layers (categories 2 and 3) and
    // cable-box layers (category 5, one search per cable-box type the entities carry), placed as
    // built-in items on the face the drawing lies on. Returns how many were placed; nothing
    // without a drawing. One console hint tells of refused items and of unusable drawing lines.
    size_t importHolesFromReference();
    // The region search of one entity set: each closed region inside the wall becomes an item at
    // its box centre, named after the set's cable-box type (grouped) or after a wall built-in type
    // of matching shape and size. Returns how many the wall took.
    size_t holesFromRegions(ReferenceHoleContext& context, const std::vector<std::shared_ptr<BaseObject>>& set,
                            bool grouped);
    // The wall settings dialog's apply: importHolesFromReference; false, and nothing done,
    // without a linked drawing.
    bool buildFromWallDrawing();
    void setSpanListA(const std::vector<Span>& list);
    void setSpanListB(const std::vector<Span>& list);
    void setRectList(const std::vector<Rect>& list);
    std::vector<Span>& hoopBreakZones() { return spanListB; }
    std::vector<Span>& edgeMemberZones() { return spanListA; }
    // Marks the beam parts (the coupling beam and the link parts) for full regeneration.
    void markBeamPartsDirty();

    // ---- Parts --------------------------------------------------------------------------------------
    // A new part of the kind added as child of the wall (display following the wall, wall-type
    // presets applied), or null for a kind it does not make. 0x10000 and 0x20000 make the window
    // side plates (side flag 1 and 0).
    subwall_base* wallPartFactory(int32_t kind);
    // Segment layout: opening segments kept, solid segments laid out between them.
    void layoutSegments(bool keepOpenings);
    void layoutWallParts();
    void positionWallParts();
    void pruneWallParts();
    void removeAllWallParts();
    void removeSegment(WallSegment* segment);
    void updateBeamPath();
    // The wall's live parts of the kind, in wall order (side plates, beam, outer leaf included).
    std::vector<subwall_base*> subWallsOfKind(int32_t kind) const;
    // The first segment part of the kind, removed ones included; null when none.
    subwall_base* findSubWallOfKind(int32_t kind) const;
    // Calls `call` on every live part whose kind shares a bit with the mask, in visit order.
    void forEachSubWall(const std::function<void(subwall_base&)>& call, uint32_t mask) const;
    // The segment whose part list holds the part, else null.
    WallSegment* segmentHolding(const subwall_base* part) const;

    // Opening heights, window plates and the hoop defaults that follow the beam.
    void uniformWindowHeights(int index);
    void uniformDoorHeights(int index);
    void setWindowPlates(bool bottom, bool top, bool sideA, bool sideB);
    int applyWindowPlates(WallSegment& segment, bool bottom, bool top, bool sideA, bool sideB);
    void followBeamDefaults();
    void rebuildAllSubWallBars();

    // Settings records of the parts; a process-wide default when no live part of the kind exists.
    subwall_beamSetting2& beamSetting();
    subwall_beamSetting2& beamSettings() { return beamSetting(); }
    subwall_endpointSetting2& firstEdgeMemberSetting();
    subwall_endpointSetting2& endMemberSettings() { return firstEdgeMemberSetting(); }
    subwall_flatHoopSetting& firstHoopSetting();
    // The body bar settings (hoop record of the first live flat body, else end member).
    subwall_flatHoopSetting& bodyBarSettings() { return firstHoopSetting(); }
    bool autoSelectGroutSleeve();

    // ---- Built-in items and hand holes -------------------------------------------------------------
    void addHandHoleForCableBox(const std::shared_ptr<WallBuildIn_CableBox>& box, uint8_t face);
    // A box in the wall's frame (z across the thickness, faces at +-T/2).
    struct ItemBox {
        VORN::Vector3 min = VORN::Vector3::ZERO, max = VORN::Vector3::ZERO;
    };
    // The local box of an item of the built-in type around its position (types 4-6 already at
    // the merged part's edges in y).
    ItemBox catalogueItemBox(const WallBuildInProperty& type) const;
    // The placed box of an item; the zero box for a type the library no longer holds.
    ItemBox buildInBox(const WallBuildIn_base& item) const;
    // Places an item of the named built-in type when it fits the merged part clear of the
    // openings and the other items; false, and no change, otherwise.
    bool addBuiltIn(const VORN::Vector2& position, uint8_t face, const std::string& typeName);
    // A free conduit running towards +x (or +y when steeper); always true.
    bool addFreeTube(VORN::Vector2 start, uint8_t startFace, VORN::Vector2 end, uint8_t endFace, float radius);
    std::vector<std::shared_ptr<WallBuildIn_base>> buildInsByName(const std::string& name) const;
    WallSegment* segmentOfWindowPlate(const subwall_base* plate) const { return segmentHolding(plate); }
    void upgradeCableBoxes();
    // (free, occupied) x intervals of the wall's length for hand holes.
    std::pair<std::vector<std::pair<float, float>>, std::vector<std::pair<float, float>>> barFreeIntervals() const;

    // ---- Built-in item and tube regeneration --------------------------------------------------------
    // The built-in step: its item half (flag 6) puts the items onto their meshes, sizes hand holes
    // from the box they serve, makes bars of circular catalogue items and numbers the hand holes;
    // then its tube half (flag 7, also run alone by generateTubes) lays the tubes between linked
    // items, the outlets of cable boxes up to the wall top and the free tubes. Each half does
    // nothing unless its flag is raised. Catalogue records are only read.
    void generateBuildIns();
    void generateBuildInItems();
    // The bar of a circular catalogue item (type 1 blind from the front face, 2 through).
    void addCircularItemBar(RebarBatch& group, const WallBuildIn_base& item, const WallBuildInProperty& property);
    // One tube (a new bar of the tube group) between two linked items' ports at z = 0.
    void addLinkTube(bool single, const VORN::Vector2& start, const VORN::Vector2& end, int startSide, int endSide,
                     float portSize, float startEntryDepth, float endEntryDepth);
    // The tube from the box's top up past the precast top; false, and no tube, when the box's
    // type has no built-in record.
    bool addOutletTube(const WallBuildIn_CableBox& box);
    // Writes the hand-hole numbers: groups of equal size (whole millimetres), smallest first.
    void numberHandHoles();

    // ---- Regeneration steps (each runs when its flag is raised and clears it) --------------------
    void generateHoisting();
    void generatePierces();
    void generatePiercesTruss();
    void generateTrussWallPierces() { generatePiercesTruss(); }
    // Half the wall's length (the middle of the truss-wall pierce grid).
    float halfLength() const { return size.x / 2; }
    void generateBraceAnchors();
    void generateBraceParts() { generateBraceAnchors(); }
    void generateDoorAnchors();
    void generateConParts() { generateDoorAnchors(); }
    void generateLinkBolts();
    // Fills the next link-bolt bars (`next` counts across both ends) for the end at x: one bolt
    // per height, pointing out of the wall's end.
    void placeLinkBolts(float x, const std::vector<float>& heights, float radius, float length, float inside,
                        bool atStart, size_t& next);
    void generateBuiltIns() { generateBuildIns(); }
    void generateTubes();
    void generateKeyHoles();
    void generateAutoPositionLimiters();
    void generatePositionLimiters();
    void fillPositionLimiterMesh() { generatePositionLimiters(); }

    // A keep-out polygon of the key-hole runs, in the wall plane.
    using KeepOut = std::vector<VORN::Vector2>;
    // One piece of a key hole cut by the keep-outs: centre and length along the run, taper angles
    // at its start and end.
    struct KeyHolePiece {
        float centre = 0, length = 0, startAngle = 0, endAngle = 0;
    };
    // Makes the key holes of one run on face 0 (start end), 1 (far end) or 3 (top) into the
    // key-hole mesh; `sizeTemplate` gives the depth and width, the run direction's extent is each
    // key hole's length.
    void makeKeyHoleRun(int face, float faceCoordinate, const std::vector<float>& centres,
                        const std::vector<KeepOut>& keepOuts, float endSize, float middleSize,
                        const VORN::Vector3& sizeTemplate, float depthPosition, float edgeAngle, bool shrink);
    // Cuts one key hole of the face (length, centre, depth into the wall) by the keep-outs.
    std::vector<KeyHolePiece> splitKeyHole(int face, float faceCoordinate, float length, float centre, float depth,
                                           const std::vector<KeepOut>& keepOuts, float edgeAngle,
                                           bool shrink) const;
    // Adds the outline's points as a keep-out of the top run when its height range, widened by
    // 0.05, holds the top run's test height.
    void addOpeningKeepOut(const SingleLine& outline, float testHeight, std::vector<KeepOut>& keepOuts) const;
    // The top of the precast part.
    float precastTop() const;
    void generateHoopZones();
    void removeClashingTies();
    void drawZoneOutlines();
    // The step's child, made on first need (colours, layer and query flags as the step wants).
    RebarBatch* prepareBarGroup(RebarBatch*& slot);
    Shape3D* prepareShape(Shape3D*& slot);
    WallBuildIn_Mesh* prepareItemMesh(WallBuildIn_Mesh*& slot);
    // Brings the group to `count` live bars reusing the bars it has; surplus bars are marked
    // removed and stay in the group.
    static void resizeBarGroup(RebarBatch& group, size_t count);

    // ---- Regeneration flags ------------------------------------------------------------------------
    void raiseRegenerationFlag() { regenFlags[0] = 1; }
    // A record that runs the call on undo and on redo, pushed onto the undo stack when asked.
    FillValueUndo2* makeCallUndo(std::function<void()> call, bool push);
    // Raises flag 0 and the listed flags.
    void raiseFlags(std::initializer_list<int> flags);
    void raiseFlag2() { regenFlags[2] = 1; }
    // Clears the flag; whether it was raised.
    bool takeRegenerationFlag(int index) { return regenFlags[index].exchange(0) != 0; }
    // A part's bars follow its neighbours' settings and bars (bar lines shared with an edge member,
    // hoops and ties laid over a run of parts), so marking one part's bars marks the wall's: the
    // next rebuild of any part first marks every live part, and all of them are laid again from
    // the settings as they are then, whichever part is rebuilt first.
    void markPartBarsDirty() { partBarsDirty = 1; }
    // Marks the bars of every live part for rebuilding when a part's were marked; true when it did.
    bool spreadPartBarsDirty();

    // ---- Polygon services --------------------------------------------------------------------------
    // The free openings of the inner (face bit 16) or outer (bit 32) face, in list order.
    std::vector<const SingleLine*> innerFaceOpeningOutlines() const;
    std::vector<const SingleLine*> outerFaceOpeningOutlines() const;
    // Union of the segment openings and the free openings of one face (mask 0: none of them).
    std::vector<std::vector<VORN::Vector2>> openingPolygons(int32_t mask) const;
    // The rectangles (left, top, right, bottom) minus the openings of the face, moved by offset.
    std::vector<std::shared_ptr<MultiLine>> outlinesWithoutOpenings(const std::vector<Rect>& rects, int32_t mask,
                                                                    const VORN::Vector2& offset) const;
    std::vector<std::shared_ptr<MultiLine>> partOutlines(const std::vector<Rect>& rects, int32_t mask,
                                                         const VORN::Vector2& offset) const
    {
        return outlinesWithoutOpenings(rects, mask, offset);
    }
    // The straight depth lines along z, one per concrete layer.
    std::shared_ptr<MultiLine> concreteLayers() const;
    std::shared_ptr<MultiLine> sectionProfile() const { return concreteLayers(); }
    bool addEndPointZone(float start, float end);
    bool addHoopBreakZone(float start, float end);
    Rect openingRect(int index) const;
    void setOpeningRect(int index, const Rect& rect);

    // ---- Control handles --------------------------------------------------------------------------
    // An item handle moved: the item follows in the wall plane (hand holes only along the wall)
    // and the handle is put back onto that constraint.
    bool onControlPointMoved(BaseObject* handle, BaseObject* via, const VORN::Vector3& previous) override;
    // A handle removed (present 0) or restored (present 1). Removal of a segment handle records
    // the layout and removes a middle segment; removal of an item handle records the item state
    // (so the deletion undoes), then erases the item. A restored handle changes nothing: undo
    // brings the items back through the records, which name the wall, never a pooled view.
    bool onControlPointDeleted(BaseObject* object, BaseObject* via, bool present) override;
    // Item handles may be taken by edit commands; other handles and sub-walls may not.
    HookAnswer queryControlPoint(BaseObject* object, BaseObject* via) override;
    // A copy of an item handle made by the move command: the item is copied (hand holes keep
    // their height) to where the new view `b` was put, and the view becomes the copy's handle.
    // {1, copied}.
    HookAnswer applyControlPointEdit(BaseObject* a, BaseObject* b, BaseObject* via) override;
    // Places the handles over the openings, items and tube bars (none while the wall is marked:
    // its parts are shown then). Nothing without a scene node. Views come from the pool and go
    // back to it.
    void refreshControlPoints();

    // ---- Object operations ---------------------------------------------------------------------
    // A copy through the record (save, then load).
    void copyFrom(BaseObject& source) override;
    bool mirror(const VORN::Plane& plane) override;
    // Flips the wall in place; always true.
    bool mirrorGeometry() override;
    void setPosition(const VORN::Vector3& position, bool moveLink, bool notify) override;
    void setOrientation(const VORN::Quaternion& orientation, bool notify) override;
    // A marked wall shows its detailed parts, an unmarked one its merged body.
    void setMarkedAndRefresh(bool value) override;
    void setHighlighted(bool value) override;
    void setGhosted(bool value, bool recursive) override;
    void updateVisibility() override;
    // The wall's own mask; its bar groups, item meshes, insulation, dimensions and labels follow
    // the manager's display options.
    uint32_t updateVisibilityMask(uint32_t viewMask, bool recurse) override;
    // Text-change handler of an item label being edited: offers the built-in catalogue names
    // holding the label's text (all of them when `clear`).
    void completeCatalogueName(TextElement& label, bool clear);
    // The automatic position limiters of a cavity wall (part of step 9): one at each crossing the
    // tie grid picks from the vertical bars and hoops of every visible flat part.
    void placeCavityPositionLimiters();
    // Drops the parts earlier layout restores left behind that no undo record holds any more.
    void dropUnneededRetired();

    // ---- Flip ----------------------------------------------------------------------------------------
    // Turns the wall half a turn about the vertical axis in its place: faces and ends change sides
    // and everything held in the local frame is mirrored along the length so it stays where it
    // was. Its own inverse. Nothing for a wall of size zero.
    void flip();
    // Bars of the group (removed ones aside) turned with the wall: offsets from (x, y, z) to
    // (L - x, y, -z), line vertices from (x, y, z) to (-x, y, -z); the end points a shrouding
    // wire is rebuilt from turn like its offset.
    void mirrorBarGroup(RebarBatch* group);

    // ---- Added bars, shrouding wires, automatic flip and beam notches -----------------------------
    // Bar runs of the wall in its frame: (horizontal runs, vertical runs), each merged per line.
    using ShroudingRuns = std::pair<std::vector<ProssableShroudingArea>, std::vector<ProssableShroudingArea>>;
    // Two straight bars through the clicked point (wall frame), one near each face, vertical or
    // horizontal, into the added bar group of that direction; the index of the segment that got
    // them, or -1 (nothing made) when the click hits no part or the bars would be shorter than
    // 0.05.
    int32_t addStraightBarPair(const VORN::Vector2& point, bool vertical, float radius);
    // The bar runs of the beam, body, end-member and link parts, then of the added horizontal and
    // vertical bars.
    std::shared_ptr<ShroudingRuns> collectShroudingRuns() const;
    // Crossings of a horizontal and a vertical run that both span the thickness and have no wire
    // yet (within 0.01): one new wire each, radius 0.004.
    std::shared_ptr<std::vector<ShroudingData>> shroudingCandidates() const;
    // One shrouding wire per entry into the added wire group.
    void addShroudingWires(const std::vector<ShroudingData>& list);
    // Flips the wall when the slab regions recognised next to it lie on its -z side only, so that
    // they lie on its inner (+z) side; whether it flipped. Nothing without a recognition result.
    bool autoFlip();
    // Cuts a through opening into the top of the wall at every recognised beam end resting on it
    // (beams crossing the wall at more than about 20 degrees), `depth` below the beam's level and
    // `widening` wider on each side than the beam's footprint. Nothing without a recognition
    // result.
    void cutBeamNotches(float widening, float depth);

    // ---- Identity ------------------------------------------------------------------------------------
    // The record by which identical walls share a number (as-placed values in both halves).
    std::shared_ptr<IDData> makeIdData() const;
    // Code of the lifting embedded parts printed on the wall sheet.
    std::string embeddedPartCode() const;

    // ---- Bar collection for drawings and statistics (Wall_prefab3DBarCollection.cpp) -------------
    // An axis-aligned box of bars in the wall's frame; a new box is empty (min +3.4e38, max
    // -3.4e38 in every axis) and uniting with an empty box changes nothing.
    struct RebarBox {
        VORN::Vector3 min{3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
        VORN::Vector3 max{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
        bool isEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
        void add(const VORN::Vector3& p);
        void unite(const RebarBox& other);
    };
    // Bar groups of the parts by bar class code, each list in the order met. Shared so that a
    // reader keeps its groups alive when a regeneration drops them from their parts.
    using RebarBatchClasses = std::map<int32_t, std::vector<std::shared_ptr<RebarBatch>>>;
    // The parts a section line cuts: horizontal at start.y from start.x to end.x, else vertical at
    // start.x from start.y to end.y. A part is cut when its elevation rectangle, or failing that
    // the box of its own bars, overlaps the line by more than 1 mm along it and strictly
    // straddles it across. Order: the coupling beam, then per segment its parts and its side
    // plates (pair by pair, 0x20000 before 0x10000); never by geometry.
    std::vector<subwall_base*> partsAtCut(const VORN::Vector2& start, const VORN::Vector2& end, bool horizontal) const;
    // The box of the bars of the parts in the boxed slots of each kind; slot 6 of edge members only
    // when secondSleeveGroup is asked and the main setting keeps it. Removed bars are left out.
    RebarBox partsRebarBox(const std::vector<subwall_base*>& parts, bool secondSleeveGroup) const;
    // Writes the drawing extent (bars and outlines) and the outline extent of the parts, in view
    // coordinates, into the processor. Window plates reach beyond the -z face by the bulge and the
    // outer layers; outlines are clipped in depth to the wall's overall box. Without any box (no
    // parts) both extents become a zero box at the view image of the wall's centre.
    void setViewExtents(const VORN::Matrix4& view, DimProcessor& processor, std::vector<subwall_base*> parts,
                        bool secondSleeveGroup) const;
    // The bar groups of the parts (non-empty slots only) by bar class code.
    RebarBatchClasses classifyRebarBatches(const std::vector<subwall_base*>& parts) const;
    // The parts that carry the wall's bars: the coupling beam, the outer leaf, then every
    // segment's parts and its side plates.
    std::vector<subwall_base*> barCarrierParts() const;
    // Refills `statistics` on the application thread before the wall is drawn or exported: the
    // boxes of the concrete layers and parts, the bar rows (class codes written into the bars,
    // identical lines grouped, rows sorted once by legend code), the centre lines of the openings
    // and the combined mesh; truss bars whose geometry is stale are rebuilt here, so that drawing
    // only reads. nameVariant selects the short schedule names.
    void collectRebarStatistics(bool nameVariant);
    // Steps of the statistics: equal parts marked by groups (the counter gives the next mark,
    // 1 << (n mod 32)); link parts by width (measure 0) or height (1, sorted by it descending),
    // returning the part that opened each group; edge members and flat parts (marks cleared
    // first) returning one part per mark. Then the height lines of link parts and above the
    // first opening, and the run lines between openings of a list of parts (at y, or at mid
    // height between the neighbouring openings when y is negative).
    static std::vector<subwall_base*> groupEqualParts(std::vector<subwall_base*> parts, int& counter, int measure);
    static std::vector<subwall_base*> groupEqualEndMembers(std::vector<subwall_base*> parts, int& counter);
    static std::vector<subwall_base*> groupEqualFlatParts(std::vector<subwall_base*> parts, int& counter);
    void addLinkHeightLines(const std::vector<subwall_base*>& upper, const std::vector<subwall_base*>& lower);
    void addSegmentRunLines(std::vector<subwall_base*> parts, std::vector<std::pair<VORN::Vector3, VORN::Vector3>>& target,
                            float y) const;

    // ---- Wall detail sheet (defined with the wall sheet, src/drawing/wall) ------------------------
    // One detail sheet of the wall's group at origin (metres): frame, legend, every view at its
    // area of the layout, the tables, axonometric view, positioning drawing and level marks.
    // Nothing at all when the wall's detail flag is off. The export's copy, when given, supplies
    // the sheet switches and the table text height; otherwise the process-wide ones are read.
    // Always 0. The task pointer is not used.
    int drawDetailSheet(ThreadTaskBase* task, const std::shared_ptr<DXF_IO>& document, const VORN::Vector3& origin,
                        const std::shared_ptr<LayoutSet_WallOutFrame>& layout,
                        const std::shared_ptr<LayoutSet_Contents>& contents, int sheetNumber,
                        const std::vector<BaseObject*>& group, const std::string& floorPlanBlock, int contentsIndex,
                        bool repeated, const LayoutExportCopy* exportCopy = nullptr);
    // The views of the sheet, each at its position (metres); each returns its size on the sheet.
    VORN::Vector2 drawSideView(const std::shared_ptr<DXF_IO>& document, const VORN::Vector3& position, bool left) const;
    VORN::Vector2 drawTopView(const std::shared_ptr<DXF_IO>& document, const VORN::Vector3& position) const;
    VORN::Vector2 drawFrontBackView(const std::shared_ptr<DXF_IO>& document, const VORN::Vector3& position,
                                    bool front) const;
    VORN::Vector2 drawBottomView(const std::shared_ptr<DXF_IO>& document, const VORN::Vector3& position) const;
    VORN::Vector2 drawSectionView(const std::shared_ptr<DXF_IO>& document, const VORN::Vector3& position,
                                  const VORN::Vector3& middle, int number) const;
    VORN::Vector2 drawConnectorLayoutView(const std::shared_ptr<DXF_IO>& document, const VORN::Vector3& position) const;
    VORN::Vector2 drawPositioningView(const std::shared_ptr<DXF_IO>& document, const VORN::Vector3& position,
                                      const std::string& floorPlanBlock) const;
    VORN::Vector2 drawFrontReinforcementView(const std::shared_ptr<DXF_IO>& document,
                                             const VORN::Vector3& position) const;
    VORN::Vector2 drawCutSection(const std::shared_ptr<DXF_IO>& document, const VORN::Vector3& position,
                                 const VORN::Vector3& a, const VORN::Vector3& b, int number, int flags,
                                 bool large) const;
    VORN::Vector2 drawOuterLeafRebarView(const std::shared_ptr<DXF_IO>& document, const VORN::Vector3& position) const;

    // ---- Wall views (defined with the wall sheet, src/drawing/wall) -------------------------------
    // The weight-reduction blocks dashed in an anonymous block at the origin (drawing units), with
    // extent dimensions; nearPlaneOnly skips blocks lying wholly more than 0.2 from the view plane.
    void drawWeightReductionBlocks(const VORN::Matrix4& view, DXF_IO& document, const std::string& layer,
                                   const VORN::Vector3& origin, bool nearPlaneOnly, DimProcessor& processor,
                                   bool thirdSide) const;
    // The opening rectangles of every segment (and around the window plates) with their outer
    // dimensions; the origin in metres.
    void drawOpeningOutlines(const VORN::Matrix4& view, DXF_IO& document, const VORN::Vector3& origin, bool skipUncut,
                             bool dashedFrame, bool diagonal, bool plateDiagonal, bool plateDimensions,
                             DimProcessor& processor, bool side0, bool side1, bool side2, bool side3,
                             bool outerLevel) const;
    // Every bar group of the wall through the rebar view, hidden against the wall's combined mesh;
    // the origin in metres.
    void drawWallRebars(const VORN::Matrix4& view, DXF_IO& document, const VORN::Vector3& origin, bool withBeamPart,
                        bool withoutAdditionalBars) const;
    // The processor's drawing extent (bar box) and outline extent (body points) in view space.
    void setWallViewExtents(const VORN::Matrix4& view, DimProcessor& processor, bool fullHeight,
                            bool fullHeightDrawing, bool outerLeafBottom, bool raiseTop) const;
    // The whole wall seen obliquely, scaled by axonometricScale, at position (metres); returns the
    // view's size on the sheet.
    VORN::Vector2 drawAxonometricView(const std::shared_ptr<DXF_IO>& document, float axonometricScale,
                                      const VORN::Vector3& position) const;
    // One mesh of the body, layers and item meshes (returned twice) and the bar-group entries with
    // their layers. Needs the statistics step to have run.
    void collectAxonometricGeometry(std::shared_ptr<MoveableMesh>& meshA, std::shared_ptr<MoveableMesh>& meshB,
                                    std::vector<RebarViewEntry>& entries, std::vector<std::string>& layers) const;

    // ---- The wall in a floor's drawings (src/drawing/wall/WallFloorDrawing.cpp) -----------------
    // Worker tasks of a floor drawing, one per wall, into one shared document; both return 0 and
    // leave the task unused. The whole wall (body and bars, hidden parts removed) in one block on
    // "PC-预制墙" at the origin (drawing units), seen through the view of the world; prepares the
    // wall's drawing data under its drawing lock when it is missing.
    int drawGeometryInFloorDrawing(ThreadTaskBase* task, const std::shared_ptr<DXF_IO>& document,
                                   const VORN::Vector3& origin, const VORN::Matrix4& viewMatrix);
    // The bar groups (option bit 1) and grout sleeves (bit 2) of the wall and its parts, a block
    // per group, hidden behind the occluder triangles when both lists are given.
    int drawBarsInFloorDrawing(ThreadTaskBase* task, const std::shared_ptr<DXF_IO>& document,
                               const VORN::Matrix4& viewMatrix, const VORN::Vector3& origin, bool projectionOption,
                               const Vector3Array* occluderPoints, const IndexArray* occluderIndices,
                               int options) const;

    // ---- Wall sheet tables and marks (defined with the wall sheet, src/drawing/wall) ---------------
    // The parameter and count tables in one block at the anchor (metres), the embedded-part table
    // in a second block 72 drawing units below them.
    void drawSheetTables(const std::shared_ptr<DXF_IO>& document, const VORN::Vector3& anchor) const;
    // The wall's embedded parts as the building file stores them; the lifting entry always first.
    std::vector<EmbeddedPartEntry> collectEmbeddedPartList() const;
    // The bar schedule (rows of statistics.barRows, which the statistics step left sorted by
    // code) and, when the flat parts hold truss bars, the truss-bar table under it.
    void drawRebarTables(const std::shared_ptr<DXF_IO>& document, const VORN::Vector3& anchor) const;
    // Truss bars of the visible flat parts grouped by chord diameter and length.
    std::vector<TrussBarRow> collectTrussBarRows() const;
    // The hoop setting of the first visible flat part, else end member, else the default.
    subwall_flatHoopSetting& firstPartSetting() { return firstHoopSetting(); }

    // One view's level-mark extent on the sheet (metres, sheet origin included).
    struct ViewExtentRecord {
        float left = 0, top = 0, right = 0, bottom = 0, size = 0;
    };
    // The records the views appended to viewExtents (kept in drawingCache), in order.
    std::vector<ViewExtentRecord> viewExtentRecords() const;
    void appendViewExtent(const ViewExtentRecord& record);
    // Merges the records of views standing side by side at one level and draws one pair of level
    // marks ("H" and "H+" with the storey height) per merged record.
    void drawLevelMarks(const std::shared_ptr<DXF_IO>& document) const;
    void drawLevelMarkPair(DXF_IO& document, const VORN::Vector3& origin, const ViewExtentRecord& record,
                           float markSize) const;

    // ---- Bar edits by dragging in-scene dimensions (Wall_prefab3DBarDrag.cpp) --------------------
    // Handlers of the wall's bar dimensions: the bar is the group's list entry at the low byte of
    // the index (the second byte is the side of an extension, 0 the start); the value is the
    // signed change in metres; the sponsor is the dimension, whose midpoint tells which way the
    // bar moves. An index past the group's list changes nothing, records no undo and prints a
    // hint. Application thread only.
    void moveTrussBarX(RebarBatch* group, int index, float value, const VORN::Vector3& reference,
                       EventSponor* sponsor);
    void moveBarX(RebarBatch* group, int index, float value, const VORN::Vector3& reference, EventSponor* sponsor);
    void moveBarY(RebarBatch* group, int index, float value, const VORN::Vector3& reference, EventSponor* sponsor);
    void extendTrussBar(RebarBatch* group, int index, float value, const VORN::Vector3& reference,
                        EventSponor* sponsor);
    // ---- Wall edits by dragging in-scene dimensions (Wall_prefab3DDimDrag.cpp) -------------------
    // Handlers bound into the wall's dimension items: `delta` is the signed change of the
    // dimension (metres), `ref` the displacement of its moved end in the dimension batch's frame
    // (x along the wall, z standing for -y), the sender the dimension item itself. Each records
    // its change as one undo group; an index outside its list, a sender that is no dimension or a
    // non-finite value changes nothing.
    // The overall dimensions: upright at the ends (alongWall false) they change the insulation
    // overhangs outside the wall and the length inside it; along the top and bottom (true) the
    // key-point height below the bottom joint, the upper joint above the body and the height
    // between them.
    void onBoundaryDimDragged(bool alongWall, float delta, const VORN::Vector3& ref, EventSponor* sender);
    // The first opening of the segment: moved, widened or made taller; dragged to nothing it goes
    // with its segment (never the first or last).
    void onOpeningDimDragged(int index, float delta, const VORN::Vector3& ref, EventSponor* sender);
    void onItemDimDragged(int index, float delta, const VORN::Vector3& ref, EventSponor* sender);
    // endFlag 0 moves the tube's start, else its end; an upright tube moves as a whole sideways.
    void onFreeTubeDimDragged(int index, int endFlag, float delta, const VORN::Vector3& ref, EventSponor* sender);
    // The vertices of the free-opening outline at the dimension's old place move with it; an
    // outline left with three vertices or fewer goes.
    void onOutlineDimDragged(int index, const VORN::Vector3& ref, EventSponor* sender);
    // The zone edge at the dimension's old place moves; a zone left 0.05 long or shorter goes.
    void onHoopBrakeDimDragged(int index, const VORN::Vector3& ref, EventSponor* sender);
    void onEndPointZoneDimDragged(int index, const VORN::Vector3& ref, EventSponor* sender);
    // The rectangle's edge at the dimension's old place moves; one narrower than 0.05 goes.
    void onRectZoneDimDragged(int index, const VORN::Vector3& ref, EventSponor* sender);
    // A built-in item takes the catalogue type named by its edited label: false, and no change,
    // when the text is the item's name or names no record of the built-in catalogue (the caller
    // sets the label back then).
    bool renameBuildIn(int index, const std::string& text);
    // The built-in undo group: control points, flag 0 and the refresh re-run on undo and redo,
    // then the item state text.
    void recordBuildInUndo(UndoBase*& group);
    // After an item edit: flags 6, 7 and 0, the merged body shown anew, refresh, control points.
    void afterBuildInEdit();
    // Set while renameBuildIn writes, so the label events it causes are ignored.
    bool renamingBuildIn = false;

    // Bar dimensions of the pierce bars and the flat body's truss bars (bound into the wall's
    // dimension items): rows move a pierce bar along the wall, columns up or down; truss
    // dimensions move a truss bar along the wall or extend it at its top (side 1) or bottom.
    void onPierceRowDimDragged(RebarBatch* group, int bar, float delta, const VORN::Vector3& ref, EventSponor* sender);
    void onPierceColumnDimDragged(RebarBatch* group, int bar, float delta, const VORN::Vector3& ref,
                                  EventSponor* sender);
    void onTrussDimDraggedX(RebarBatch* group, int truss, float delta, const VORN::Vector3& ref, EventSponor* sender);
    void onTrussDimDraggedY(RebarBatch* group, int truss, int side, float delta, const VORN::Vector3& ref,
                            EventSponor* sender);
    // A committed built-in label renames its item; a name the catalogue does not hold sets the
    // label back to the item's name.
    void onBuildInNameChanged(int index, TextElement& label);

    // ---- Labels and live dimensions (Wall_prefab3DDimensions.cpp) ----------------------------------
    // The fixed labels of a numbered or named wall in the scene: the name label and its copy on
    // the face, the face marker "(正/内)" and the name line. Clears labelDirty.
    void placeNameLabels();
    // Rebuilds the dimension batches and built-in labels after a change (flag 0) or when the
    // camera has gone to the other face of a highlighted wall, and turns them to the viewed face.
    void updateDimensionItems();
    // The label batch holds at least 4 + n elements, their handlers wired; the rest hidden.
    void ensureLabelElements(int n);
    // The dimension positions of the wall for the viewed face: the pierce bars into `sleeve`,
    // everything else into `main`, built-in item names as texts of `main`. Returns the number of
    // labelled built-in items.
    int addDimensionPositions(DimProcessor& main, DimProcessor& sleeve, bool front);
    // Whether outer layers, raised outer panels or free outlines make the layer chains.
    bool hasDimensionLayers() const;
    // Outer dimensions of the extent of every bar of the group (hoops by their four corners),
    // moved by the group's position and `origin`, on the chosen sides of `main`.
    static void addBarGroupExtentDims(DimProcessor& main, const VORN::Vector3& origin, const RebarBatch* group,
                                      bool left, bool top, bool right, bool bottom);
    // The bar extents of the first and last edge parts, the first part of every segment and the
    // coupling beam, and the first flat body part's truss dimensions (their keys from trussKey).
    void addPartBarDimensions(DimProcessor& main, uint32_t trussKey);
    // The camera position of the active view; false when there is none (installed at start-up).
    // The camera belongs to the application thread: only that thread calls the hook.
    static inline bool (*cameraPositionHook)(VORN::Vector3&) = nullptr;
    // The active view's camera position as the walls see it: on the application thread from the
    // hook (and kept), on a worker the position the application thread saw last; false when
    // there is none.
    static bool viewCameraPosition(VORN::Vector3& out);
    // Outstanding face turns, shared by all walls (walls regenerate on worker threads).
    static inline std::atomic<int> pendingDimensionTurns = 0;

    // Sets the regenerate flag (bound into the undo records of the edits above).
    void requestRegeneration() { raiseRegenerationFlag(); }
    // Clears the main window's selection without undo or notice; installed at start-up, null
    // while no main window lives.
    static inline bool (*clearSelectionHook)() = nullptr;
    // Refreshes the main window's open setting panels after a main-setting change made in the
    // view; installed at start-up, null while no main window lives.
    static inline void (*refreshPanelsHook)() = nullptr;

    // ======== Fields, in declaration order ========
    std::shared_ptr<TextBatch> labelBatch;
    std::shared_ptr<StrReferenceGraph> referenceDrawing;
    std::vector<std::shared_ptr<WallBuildIn_base>> buildIns;
    std::vector<std::shared_ptr<WallBuildIn_base>> tubes;
    std::vector<std::shared_ptr<VirtualObjectView>> viewListA, viewListB;
    std::vector<std::shared_ptr<WallBuildIn_PositionLimter>> derivedRecords;
    SingleLineList openingOutlines;
    std::vector<Span> spanListA, spanListB;
    std::vector<Rect> rectList;
    std::vector<std::shared_ptr<void>> drawingCache;
    std::shared_ptr<subwall_mainSetting> mainSetting;
    std::shared_ptr<VirtualObjectView> viewA, viewB;
    VORN::Vector3 size = VORN::Vector3::ZERO;
    bool dimensionsMirrored = false;
    RebarBatch* barGroupA = nullptr;
    RebarBatch* barGroupPE = nullptr;
    std::array<std::vector<int32_t>, 4> peIndexLists;
    RebarBatch* barGroupB = nullptr;
    RebarBatch* barGroupC = nullptr;
    RebarBatch* barGroupD = nullptr;
    RebarBatch* barGroupCV = nullptr;
    RebarBatch* barGroupCH = nullptr;
    RebarBatch* barGroupCS = nullptr;
    RebarBatch* barGroupE = nullptr;
    RebarBatch* barGroupF = nullptr;
    RebarBatch* barGroupG = nullptr;
    WallBuildIn_Mesh* itemMeshA = nullptr;
    WallBuildIn_Mesh* itemMeshB = nullptr;
    WallBuildIn_Mesh* itemMeshC = nullptr;
    RebarBatch* barGroupH = nullptr;
    WallBuildIn_Mesh* itemMeshD = nullptr;
    WallBuildIn_Mesh* itemMeshE = nullptr;
    WallBuildIn_Mesh* itemMeshF = nullptr;
    Shape3D* shapeA = nullptr;
    Shape3D* shapeB = nullptr;
    Shape3D* shapeC = nullptr;
    float splitValueA = 0.05f;
    float minSplitLength = 0.3f;
    float splitValueC = 0.3f;
    float endSegmentTolerance = 0.005f;
    subwall_allMerged* mergedPart = nullptr;
    std::vector<std::unique_ptr<WallSegment>> segments;
    subwall_beam* beamPart = nullptr;
    subwall_outside* outerLeafPart = nullptr;
    subwall_warm* insulationPart = nullptr;
    // Flag 0 asks for regeneration; each other flag gates one step. Parts on worker threads of
    // the same wall raise flags 13 and 14, hence atomic bytes.
    std::array<std::atomic<uint8_t>, kRegenFlagCount> regenFlags;
    // Raised by markPartBarsDirty, taken by spreadPartBarsDirty.
    std::atomic<uint8_t> partBarsDirty{0};
    DimBatch* dimBatchA = nullptr;
    DimBatch* dimBatchB = nullptr;
    bool dimensionSide = true;
    VORN::Vector3 storedPosition = VORN::Vector3::ZERO;
    VORN::Quaternion storedOrientation = VORN::Quaternion::IDENTITY;
    bool hasStoredPlacement = false;
    // The base point of the reference drawing (drawing coordinates, height 0) and whether the
    // drawing lies on the +z face (the front elevation). Kept for the session only: the wall
    // record has no room for them.
    VORN::Vector3 auxVector = VORN::Vector3::ZERO;
    bool autoHoleFlag = false;
    int32_t generatedCount = 0;
    float drawingScaleA = 40.0f, drawingScaleB = 0.1f, drawingScaleC = 1.6f;
    std::array<std::array<VORN::Vector2, 4>, 3> planPoints{};

    // ---- What the wall parts read and write besides ----
    // The wall's own outline lines (empty for a plain wall).
    SingleLineList outlineLines;
    // View-dependent bytes set by the wall's view update.
    uint8_t barsVisible = 1;
    uint8_t hasOuterFacing = 0;
    uint8_t hideBars = 0;
    // Set by the zoned vertical-bar layout of the parts.
    std::atomic<uint8_t> verticalBarsChanged{0};

    // Parts a layout reload left behind (removed children of the wall), by segment, slot and kind:
    // a later reload of a layout that had them takes them back, so records keep naming the same
    // part objects. Never saved.
    std::map<std::tuple<int, int, int32_t>, subwall_base*> retiredParts;
    // Items and tubes a restore of the item state left behind, taken back by a later restore of
    // a state that holds them. Never saved.
    std::vector<std::shared_ptr<WallBuildIn_base>> retiredItems;

    // Bar rows, boxes and sheet lines of the statistics step; drawing code only reads them.
    WallStatistics statistics;
    // Serialises the drawing of one wall: a sheet holds it from its first view to its level
    // marks, and writes the same-number list, the sheet sizes and the view extents under it.
    mutable VORN::LightweightMutex drawingLock;

    // ---- Floor ----
    std::vector<std::pair<VORN::Vector3, VORN::Vector3>> planLines;
    // Set while the wall stands in the gallery; the place it had before is kept to go back.
    uint8_t galleryLaidOut = 0;
    VORN::Vector3 galleryPosition = VORN::Vector3::ZERO;
    VORN::Quaternion galleryOrientation = VORN::Quaternion::IDENTITY;
};

// A minus B over outline sets (first line the boundary, further lines holes); A itself when the
// polygon set gives up.
std::vector<std::shared_ptr<MultiLine>> subtractOutlines(const std::vector<std::shared_ptr<MultiLine>>& a,
                                                         const std::vector<std::shared_ptr<MultiLine>>& b);
// The symmetric difference of two outline sets; A itself when the polygon set gives up.
std::vector<std::shared_ptr<MultiLine>> symmetricDifferenceOutlines(const std::vector<std::shared_ptr<MultiLine>>& a,
                                                                    const std::vector<std::shared_ptr<MultiLine>>& b);

// Moves the hand hole along x into the free interval needing the smaller shift (see the wall's
// free intervals); unchanged when none holds it.
void fitHandHoleBetweenBars(WallBuildIn_HandHole& hole,
                            const std::pair<std::vector<std::pair<float, float>>,
                                            std::vector<std::pair<float, float>>>& intervals);
// The two lines of a double tube from S (leaving side startSide: 0 left, 1 top, 2 right,
// 3 bottom) to E (entering from endSide), 2 halfSpacing apart, reaching startEntryDepth into the
// start item and endEntryDepth into the end item and bending `bendOffset` outside them when S and
// E differ in two coordinates; with `single` one line along their middle. Replaces `shape`.
void routeTube(bool single, const VORN::Vector3& S, const VORN::Vector3& E, int startSide, int endSide,
               float halfSpacing, float startEntryDepth, float endEntryDepth, float bendOffset, MultiLine& shape);
// Adds every cable box reachable from the item through links between cable boxes.
void collectCableBoxChain(WallBuildIn_base& item, std::vector<WallBuildIn_base*>& chain);

}  // namespace zel
