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
#include <utility>
#include <vector>

#include "geometry/SingleLine.h"
#include "model/BaseObject.h"
#include "vorn/core/TRect.h"

namespace zel {

class DimBatch;
class FillValueUndo2;
class MultiLine;
class RebarBatch;
class Shape3D;
class StrReferenceGraph;
class TextBatch;
class VirtualObjectView;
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
struct IDData;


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
    // side-plate flag is missing. Parts come from the owner's factory.
    void load(Loader& loader, int32_t version);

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
    // Four floats into a rectangle; raises LoaderError when any is missing.
    static void readRect4(Loader& loader, Rect& out);

    // ---- Size and placement ----------------------------------------------------------------------
    // Length, height and thickness (at least 0.12); nothing when unchanged.
    void setSize(const VORN::Vector3& value, bool keep, int index);
    // Places the wall from start to end in plan; false, and no change, when the points are less
    // than 0.5999 apart.
    bool placeBetween(const VORN::Vector3& start, const VORN::Vector3& end);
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
    void setOpeningOutlines(const std::vector<SingleLine>& list);
    void setSpanListA(const std::vector<Span>& list);
    void setSpanListB(const std::vector<Span>& list);
    const std::vector<Rect>& rectListValue() const { return rectList; }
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
    void upgradeCableBoxes();
    // (free, occupied) x intervals of the wall's length for hand holes.
    std::pair<std::vector<std::pair<float, float>>, std::vector<std::pair<float, float>>> barFreeIntervals() const;

    // ---- Regeneration steps (each runs when its flag is raised and clears it) --------------------
    void generateHoisting();
    void generatePierces();
    void generatePiercesTruss();
    void generateBraceAnchors();
    void generateDoorAnchors();
    void generateLinkBolts();
    void generateBuiltIns();
    void generateTubes();
    void generateKeyHoles();
    void generateAutoPositionLimiters();
    void generatePositionLimiters();
    void generateHoopZones();
    void removeClashingTies();
    void placeNameLabel();
    void generateLabels();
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

    // ---- Identity ------------------------------------------------------------------------------------
    // The record by which identical walls share a number (as-placed values in both halves).
    std::shared_ptr<IDData> makeIdData() const;
    // Code of the lifting embedded parts printed on the wall sheet.
    std::string embeddedPartCode() const;

    // ======== Fields, in declaration order ========
    std::shared_ptr<TextBatch> labelBatch;
    std::shared_ptr<StrReferenceGraph> referenceDrawing;
    std::vector<std::shared_ptr<WallBuildIn_base>> buildIns;
    std::vector<std::shared_ptr<WallBuildIn_base>> tubes;
    std::vector<std::shared_ptr<VirtualObjectView>> viewListA, viewListB;
    std::vector<std::shared_ptr<WallBuildIn_PositionLimter>> derivedRecords;
    std::vector<SingleLine> openingOutlines;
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
    DimBatch* dimBatchA = nullptr;
    DimBatch* dimBatchB = nullptr;
    bool dimensionSide = true;
    VORN::Vector3 storedPosition = VORN::Vector3::ZERO;
    VORN::Quaternion storedOrientation = VORN::Quaternion::IDENTITY;
    bool hasStoredPlacement = false;
    VORN::Vector3 auxVector = VORN::Vector3::ZERO;
    bool autoHoleFlag = false;
    int32_t generatedCount = 0;
    float drawingScaleA = 40.0f, drawingScaleB = 0.1f, drawingScaleC = 1.6f;
    std::array<std::array<VORN::Vector2, 4>, 3> planPoints{};

    // ---- What the wall parts read and write besides ----
    // The wall's own outline lines (empty for a plain wall).
    std::vector<SingleLine> outlineLines;
    // View-dependent bytes set by the wall's view update.
    uint8_t barsVisible = 1;
    uint8_t hasOuterFacing = 0;
    uint8_t hideBars = 0;
    // Set by the zoned vertical-bar layout of the parts.
    std::atomic<uint8_t> verticalBarsChanged{0};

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
// Adds every cable box reachable from the item through links between cable boxes.
void collectCableBoxChain(WallBuildIn_base& item, std::vector<WallBuildIn_base*>& chain);

}  // namespace zel
