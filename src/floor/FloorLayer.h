// A building floor: the owner of the components standing on it. This version holds the floor
// number, storey count, recognised-component store and its children; the floor's body in the
// project file is its children's records keyed by type flag, so floors save, load and merge
// whole while the component kinds come one by one.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/BaseObject.h"
#include "vorn/core/Vector2.h"

namespace zel {

class BPCSearch;
class Mark_Area;
class Wall;
class BeamNotationSearch;
class MultiLine;
class ParmTabSearchProssor;
class plateSetting;
class Beam2;
class Column2;
class SearchResult;
class UndoBase;
class Shape3D;
class TextBatch;
class DimProcessor;
class DimBatch;
class Wall2D;
struct PanelPlanLines;
class StrReferenceGraph;
class EntityBoxIndex;
class ThreadTaskBase;
class plateSplitData;
struct BuildingRecord;

class FloorLayer : public BaseObject {
public:
    static constexpr uint32_t kTypeFlag = 0x10;

    FloorLayer();
    const uint32_t& getTypeFlag() const override;
    void updateCollisionData() override { dirtyFlags[0] = 0; }
    void updateCollisionDataEx() override { dirtyFlags[1] = 0; }

    // Stores the floor id and the floor name "FloorLayer-<id>".
    void setFloorId(int32_t id);
    // A floor is never copied field by field: the call copies nothing and says so on the console.
    void copyFrom(BaseObject& source) override;
    // Passes the switch on to the member children only; the floor's own mask stays.
    void setOptionBits5(bool value) override;
    // Stores the base point; a confirmed point clears the provisional flag and the reverse.
    void setBasePoint(const VORN::Vector3& point, bool confirmed);
    // Makes the floor usable: its building, a fresh recognition store, id, name and storey count,
    // a place in the scene (no colour propagation to children, not pickable as a whole) and the
    // hidden origin marker, a unit square with both diagonals.
    void initialise(BuildingRecord* owningBuilding, int32_t id, int32_t storeys);
    // The flights of the floor's live stairs, stair by stair in child order.
    std::vector<BaseObject*> collectStairFlights() const;
    // Shows the floor's merged storey copy, making it first when there is none; hiding makes
    // nothing.
    void showDuplicateLayer(bool show);
    // Shows or hides the merged copies of this floor's repeated storeys.
    void showDuplicateLayers(bool show);

    // Numbering affixes this floor gives the object: those of its name group (below), else those
    // kept for its kind (by type flag) in the two maps.
    std::string getNumberPrefix(const BaseObject& object) const;
    std::string getNumberSuffix(const BaseObject& object) const;
    void setNumberPrefix(const std::string& prefix, const BaseObject& object);
    void setNumberSuffix(const std::string& suffix, const BaseObject& object);
    // Both affixes in place, the object's name group found once (empty texts when it has none):
    // for loops that qualify many names.
    struct NumberAffixes {
        const std::string& prefix;
        const std::string& suffix;
    };
    NumberAffixes numberAffixesRef(const BaseObject& object) const;
    std::map<uint32_t, std::string> numberPrefixes;
    std::map<uint32_t, std::string> numberSuffixes;

    // Reference data the modelling stages need: where the floor lies in the reference drawing.
    // Its reference point is the base point (`basePoint`, below), picked or confirmed.
    bool drawingRangeSet = false;
    bool hasReferencePoint() const { return basePointProvisional || basePointConfirmed; }
    // Marks removed every component of the modelled kinds that is not locked.
    void removeUnlockedComponents();
    // Locks or unlocks every member child and its descendants. With recordUndo each member gets
    // a record of its previous state: the first becomes the group in `undoGroup` (pushed on the
    // undo stack when the slot is empty; a refused push leaves the slot empty), later ones its
    // children. The lock is applied whether or not a record could be kept.
    void setMembersLocked(bool locked, UndoBase*& undoGroup, bool recordUndo);
    // Pastes copies of the members into this floor, each made by its kind; no undo record. With
    // a source drawing, copies of its entity and text layers join the floor's main drawing first
    // (entities as children of the floor, texts on the floor's node).
    void pasteMembers(const std::vector<std::shared_ptr<BaseObject>>& members,
                      const StrReferenceGraph* sourceDrawing = nullptr);
    // Copies of the drawing's entity and text layers join the main drawing, in the categories
    // of their originals.
    void pasteDrawingLayers(const StrReferenceGraph& source);
    void setComponentsLocked(bool locked);

    // Storey label for slab sheets: "第N层", or "第N层~第M层" for a run of storeys. Storey 0 does
    // not exist: below a negative start storey the numbers jump from -1 to 1.
    std::string storeyText() const;

    // Component numbering texts: seven groups, each a base prefix, a prefix and a suffix.
    enum NameGroup : int { kPanels, kNonStandardPanels, kBeamsKind1, kBeamsKind2, kStairParts, kPrefabWalls, kColumns,
                           kNameGroupCount };
    struct NameTexts {
        std::string basePrefix, prefix, suffix;
    };
    NameTexts nameTexts[kNameGroupCount] = {{"YB-", "", ""},   {"", "TCFB-", ""},  {"PCKL-", "", ""}, {"PCLL-", "", ""},
                                            {"PCLT-", "", ""}, {"PCQ-", "", ""},  {"PCZ-", "", ""}};
    // Which group numbers a member; -1 for kinds the floor does not number (they read the panel
    // texts and store nothing). Beams of the first kind and non-standard panels are told apart by
    // the hooks below until those members carry the answer themselves.
    static int nameGroupOf(const BaseObject& member);
    static inline bool (*isBeamOfFirstKind)(const BaseObject&) = nullptr;
    static inline bool (*isNonStandardPanel)(const BaseObject&) = nullptr;
    // Each prefix becomes the floor id plus one, in decimal, followed by the group's base prefix
    // (both panel groups take the panel base prefix).
    void rebuildNamePrefixes();
    std::string namePrefixOf(const BaseObject* member) const;
    std::string nameSuffixOf(const BaseObject* member) const;
    // The same texts in place, for loops over many members.
    const std::string& namePrefixRef(const BaseObject& member) const;
    const std::string& nameSuffixRef(const BaseObject& member) const;
    void setNamePrefixOf(const std::string& text, const BaseObject& member);
    void setNameSuffixOf(const std::string& text, const BaseObject& member);

    // Parts of the floor layer record. The own fields come first in the record: the common
    // object record, base point flag and points, ranges, heights, the column-name switch, slab
    // settings, panel texts, the range marker and the floor name. Writers write the current
    // layout; readers take what the file's version holds and raise LoaderError when short.
    void saveOwnFields(ArchiveWriter& writer) const;
    void loadOwnFields(Loader& loader, int32_t version);
    // The same without the common object record.
    void saveFloorFields(ArchiveWriter& writer) const;
    void loadFloorFields(Loader& loader, int32_t version);
    // The record's end: numbering areas, the other numbering texts and the confirmed flag.
    void saveNamesAndAreas(ArchiveWriter& writer) const;
    void loadNamesAndAreas(Loader& loader, int32_t version);
    // One numbering-area list: a count (taken as 0, the position kept, when it is missing, longer
    // than 6 bytes or more than the bytes left could hold), then that many shape records.
    void loadNumberingAreas(Loader& loader, int32_t version, std::vector<std::shared_ptr<BaseObject>>& list);

    // The record's member lists, kind by kind under their tags: columns, beams, slab regions,
    // plain walls, prefabricated walls, the prefabricated-wall count, 2D walls, stairs and reverse
    // models. Only live members are written. The reader makes each member by its kind, adds it
    // to the floor and reads its record; a kind that cannot be made here is a LoaderError.
    void saveMembers(ArchiveWriter& writer) const;
    void loadMembers(Loader& loader, int32_t version);

    // Links a member without a recognition result to the first result whose outline holds the
    // centre of the source's outline (in floor coordinates; a point on the boundary does not
    // count), skipping results that already link the member. A member no result covers is kept
    // as it is, for the user to see and link again. True when a link was made.
    static bool attachToCoveringResult(const std::vector<std::shared_ptr<SearchResult>>& results,
                                       BaseObject& member, const Shape3D& source);
    // The same for any source with an outline (shapes and solids); false for one without.
    static bool attachToCoveringResult(const std::vector<std::shared_ptr<SearchResult>>& results,
                                       BaseObject& member, const BaseObject& source);
    static bool attachToCoveringResult(const std::vector<std::shared_ptr<SearchResult>>& results,
                                       BaseObject& member, const BaseObject& source, const MultiLine& outline);

    // Numbering areas of panels, beams, stairs, walls and columns, in that order.
    enum AreaKind : int { kPanelAreas, kBeamAreas, kStairAreas, kWallAreas, kColumnAreas, kAreaKindCount };
    std::vector<std::shared_ptr<BaseObject>> numberingAreas[kAreaKindCount];

    // ---- Storeys, elevations and numbering areas ------------------------------------------------
    // Storey numbers and elevations are never stored: each call walks the building's floor list.
    // Storey number of the floor's first storey. Below a negative start storey there is no
    // storey 0; a floor missing from its building's list counts as standing above all of them.
    int32_t startFloorNumber() const;
    // "N" for one storey, "N-M" for several (M the number of the last storey, without storey 0).
    std::string floorRangeText() const;
    // Elevation of the floor's top: the storeys of the floors below, one storey of its own and
    // the building's base level.
    float topElevation() const;
    // Height at which a floor built from recognition is placed (base level not added).
    float placementHeight() const;
    // The area list serving members of that type flag; null for kinds without one.
    std::vector<std::shared_ptr<BaseObject>>* areaListOfKind(uint32_t typeFlag);
    const std::vector<std::shared_ptr<BaseObject>>* areaListOfKind(uint32_t typeFlag) const;
    // The member's reference point carried up its owner chain into this floor's frame; the walk
    // stops early at a broken owner link.
    VORN::Vector3 memberPointInFloor(const BaseObject& member) const;
    // Position in the kind's list (removed entries counted) of the first live area whose first
    // line holds the member's reference point (boundary included); -1 when none does.
    int findNumberingAreaIndex(const BaseObject& member) const;
    // findNumberingAreaIndex of many members of this floor, the areas' zones read once.
    std::vector<int> findNumberingAreaIndices(const std::vector<const BaseObject*>& members) const;
    std::shared_ptr<BaseObject> numberingAreaOf(const BaseObject& member) const;
    // A new list of the live areas serving that kind; empty for kinds without a list.
    std::vector<std::shared_ptr<BaseObject>> numberingAreasOfKind(uint32_t typeFlag) const;
    // Members grouped by the area that holds them; members in no area form the last group.
    using MemberGroups = std::vector<std::vector<BaseObject*>>;
    MemberGroups platesByNumberingArea() const;
    MemberGroups beamsByNumberingArea() const;
    MemberGroups stairsByNumberingArea() const;
    MemberGroups prefabWallsByNumberingArea() const;
    MemberGroups columnsByNumberingArea() const;
    // Live members of the area's kind whose reference point the area holds; empty for an area
    // that is in no list of this floor.
    std::vector<BaseObject*> membersInNumberingArea(const BaseObject& area) const;

    // ---- Numbering-area edits -------------------------------------------------------------------
    // Adds a copy of the drawn outline (flattened to height 0) as an area of the kind, undoably.
    // Nothing happens for a null source or a kind without an area list.
    void addNameIDArea(uint32_t typeFlag, const Shape3D* source);
    // Copies the source floor's areas of the kind that overlap none of this floor's areas, in one
    // undo group (none when nothing was copied), and reports the counts on the console.
    void copyNumberingAreas(uint32_t typeFlag, const FloorLayer& source);

    // ---- Beam haunches and wall lines -----------------------------------------------------------
    // Takes the points two by two as plan segments and writes each slanted line beside a beam
    // end into that beam's haunch entry (the nearest beam when several qualify); returns the
    // number of settings applied. Segments that fit no beam are ignored.
    int recogniseBeamHaunches(const std::vector<VORN::Vector3>& points, bool undo);
    // The haunch command's entry: the same over the segments (point pairs, y 0), recorded for undo
    // unless asked otherwise; the number of haunch positions set or changed.
    int setBeamHaunches(const std::vector<VORN::Vector3>& segments, bool undo = true)
    {
        return recogniseBeamHaunches(segments, undo);
    }
    // The lines merged collinear (angle 0.008726535 rad, distance 0.001) and every merged line
    // longer than 0.2 m as a pair of plan points at y 0.
    static std::vector<VORN::Vector3> mergedLinePoints(const std::vector<std::shared_ptr<BaseObject>>& lines);
    // Turns a drawn outline into wall lines: pieces inside recognised columns and walls become
    // kind 1 (outer) or 3 (inner), pieces outside kind 0 or 2, each with the thickness when
    // given. Pieces that extend an existing outer wall line move that line instead. Undoable
    // through the chain (pushed when the chain is empty). A null outline or one without lines
    // changes and records nothing.
    void drawWallLines(UndoBase*& chain, const Shape3D* outline, bool outerWall, const float* thickness);
    // A new wall line of that kind between the two points, as a child of the floor.
    std::shared_ptr<Wall2D> createWallLine(const VORN::Vector3& start, const VORN::Vector3& end, int32_t kind);
    // Drops the pieces (plan points a, b) that touch an outer wall line (kind 1) of the list,
    // moving that line onto the piece; returns the pieces kept. A line in `moved` has been moved
    // by this edit already and is left alone; lines moved here are added to it.
    static std::vector<std::pair<VORN::Vector2, VORN::Vector2>> filterPiecesOnWallLines(
        const std::vector<std::pair<VORN::Vector2, VORN::Vector2>>& pieces,
        const std::vector<std::shared_ptr<Wall2D>>& wallLines, std::set<const Wall2D*>& moved);
    // Removes the first live beam whose recognised outline holds the midpoint of P and Q.
    void removeBeamUnderPoint(UndoBase*& chain, const VORN::Vector3& p, const VORN::Vector3& q, bool undo);
    // The floor's wall lines as a text block, and their replacement from one (undo of wall-line
    // edits).
    std::string wallLinesState() const { return snapshotWall2Ds(); }
    void setWallLinesState(const std::string& state) { restoreWall2Ds(state); }

    // ---- Floor plan geometry and bounds -----------------------------------------------------------
    // Appends the world plan lines of every live panel of every live slab region, in child order:
    // outlines (TC joint lines first) to the standard or non-standard list, holes, cable-box and
    // water-stop lines with their codes.
    void collectPanelDrawingLines(PanelPlanLines& out) const;
    // Appends the closed world rectangle (5 points) of a wall part at its position, `width`
    // along its wall's X and `depth` across; nothing when the part's wall is gone.
    static void partPlanRectangle(std::vector<std::vector<VORN::Vector3>>& out, const BaseObject& part, float width,
                                  float depth);
    // World box of the reference drawing's column, beam, wall and axis layers, else of all its
    // layers, else of the recognised outlines (inverted, min +FLT_MAX and max -FLT_MAX, when
    // there are none).
    VORN::Aabb contentBounds() const;
    // The box to zoom to: null unless the floor is shown; the recognised outlines in work phase
    // 1, else the shown content.
    VORN::Aabb displayBounds() const;
    // Lays the floor's prefabricated walls out in rows of 11 in name order, or puts laid-out
    // walls back where they were.
    void toggleWallGallery();

    // ---- Axis grids and axis dimensions -----------------------------------------------------------
    // One direction's grid entries: `count` axes each `spacing` (metres) beyond the previous.
    struct AxisSpacing {
        int32_t count = 0;
        float spacing = 0.0f;
    };
    // An axis line of an imported building model (plan points as (x, z)).
    struct ImportedAxis {
        std::u16string name;
        VORN::Vector2 end1, end2;
    };
    // An axis ready to draw: its line P1-P2 and the label centres A (beyond P1) and B (beyond P2).
    struct AxisDrawingRecord {
        VORN::Vector2 labelA, labelB;
        std::u16string name;
        VORN::Vector2 p1, p2;
    };
    // Replaces the reference drawing's content by a regular grid: X-direction axes along X,
    // lettered A, B, ... from z = 0 towards -Z, `lengthX` long from x = -4; Y-direction axes along
    // Z, numbered 1, 2, ... from x = 0 towards +X, `lengthY` long from z = 4. An empty list draws
    // no axis of its direction (and registers no layer).
    void buildAxisGrid(const std::vector<AxisSpacing>& xList, const std::vector<AxisSpacing>& yList, float lengthX,
                       float lengthY);
    // Adds imported axes to the reference drawing (nothing is cleared first).
    void importAxes(const std::vector<ImportedAxis>& xRecords, const std::vector<ImportedAxis>& yRecords);
    // Rebuilds the plan dimension batch along the axis layers with the given processor.
    void buildAxisDimensions(DimProcessor& processor);
    // Axes of one direction brought to a common extent, sorted across, with the labels of axes
    // closer than 2 r staggered.
    static std::vector<AxisDrawingRecord> prepareAxisRecords(const std::vector<ImportedAxis>& records, float radius);
    void drawImportedAxes(const std::vector<AxisDrawingRecord>& records, const std::string& layerName);
    // One grid axis with its label circle through S and its label at S + offset.
    static void drawGridAxis(Shape3D& shape, TextBatch& labels, const VORN::Vector3& s, const VORN::Vector3& e,
                             const VORN::Vector3& labelOffset, const std::u16string& text, bool xDirection);
    // Label of the X-direction axis at that position: A to Z, then a to z (I, O and Z are not
    // skipped); later axes repeat the letters with a round number ("A1").
    static std::string gridAxisLetter(int index);
    std::shared_ptr<DimBatch> planDimensions;
    // ---- end of axis grids

    std::shared_ptr<Shape3D> originMarker;
    int32_t floorId = 0;
    std::string floorName;
    bool basePointProvisional = false;
    bool basePointConfirmed = false;
    VORN::Vector3 basePoint{0, 0, 0};
    VORN::Vector3 referenceBasePoint{0, 0, 0};
    VORN::Vector3 drawingRangeMin{0, 0, 0}, drawingRangeMax{0, 0, 0};
    VORN::Vector3 appointedRangeMin{0, 0, 0}, appointedRangeMax{0, 0, 0};
    float secondHeight = 0.0f;
    // Axis label to X (first map) and to Z (second map).
    std::map<std::string, float> axisGridX, axisGridY;
    bool axisDimensionsDirty = true;
    int32_t storeyCount = 1;
    float storeyHeight = 3.0f;
    float elevation = 0.0f;
    std::shared_ptr<BPCSearch> search;
    BuildingRecord* building = nullptr;
    // Slab panels whose bar groups could not be read, once per failed group; reported and
    // emptied after the project load.
    std::vector<std::weak_ptr<BaseObject>> badRebarPanels;
    // ---- Floor contents record -------------------------------------------------------------------
    // The whole floor in its project block: own fields, reference drawings, recognition engine,
    // members by kind, notation directions, numbering areas and texts, confirmed flag and the
    // slab drawing processor. Members are regenerated before they are written.
    void saveContents(ArchiveWriter& writer);
    // Reads the record into a floor prepared by initialise (or prepareForLoad); raises
    // LoaderError on any short or damaged read. Members are re-linked to their recognition
    // results; one that no result covers is kept. Touches this floor only: the column-name switch
    // the record carries is left in `includeColumnDetailNameRead` for the caller to apply.
    void loadContents(Loader& loader, int32_t version);
    // loadContents on a worker: 0 on success, -1 when the record was damaged (the floor then holds
    // what was read before the fault and must not be kept). With a task, adds a full share to its
    // progress and reports, whether the read succeeded or not.
    int loadContentsTask(ThreadTaskBase* task, Loader& loader, int32_t version);
    // -1 when the last record read carried no column-name switch, else its value (0 or 1).
    int8_t includeColumnDetailNameRead = -1;
    // initialise without the scene: what a worker may do to a floor nobody else sees yet. The
    // application thread attaches the floor afterwards (attachToScene).
    void prepareForLoad(BuildingRecord* owningBuilding, int32_t id, int32_t storeys);
    // Application thread, after loadContents: attaches the floor to the scene.
    void finishContentsLoad();
    // Clears the colour propagation and whole-floor picking bits and makes the hidden origin
    // marker (part of initialise).
    void makeOriginMarker();

    // Floor settings record: own fields, slab settings, the panel, stair and first beam-kind texts
    // and the numbering areas, always in the current layout; the object manager copies a floor's
    // settings into a new floor through it. loadSettings ends with updateAll.
    void saveSettings(ArchiveWriter& writer) const;
    void loadSettings(Loader& loader);
    // One numbering-area list as the settings record holds it (no numbering-area look applied).
    void readShapeList(Loader& loader, int32_t version, std::vector<std::shared_ptr<BaseObject>>& list);
    // The floor's 2D walls as a byte string (leading flag, 516, count, records), and the reverse:
    // the live 2D walls are replaced by those of the snapshot. Raises LoaderError when damaged.
    std::string snapshotWall2Ds() const;
    void restoreWall2Ds(const std::string& snapshot);

    // Reference drawings: the floor's own and those added later (drawn faded, 0.8).
    std::shared_ptr<StrReferenceGraph> mainReferenceDrawing;
    std::vector<std::shared_ptr<StrReferenceGraph>> furtherReferenceDrawings;
    // The floor's notation search: its directions, display switches and recognised records.
    std::shared_ptr<BeamNotationSearch> beamNotation;
    std::shared_ptr<ParmTabSearchProssor> slabDrawingProcessor;

    // ---- Floor member analyses -----------------------------------------------------------------
    // Link groups of every live panel of every live slab region: group 1 gets the outlines (in
    // floor coordinates, kept in the panel's frame) of the panels it touches or overlaps within
    // 0.0015, group 128 the points of the live recognised elements linked to its region's result
    // that meet one of its vertices within 0.001. With fewer than two panels only group 1 is
    // cleared.
    void refreshPanelLinks();
    // Installation-order numbers (auxCode) of the live beams: beams of one direction (within
    // 0.01745 rad) in lines 0.3 apart across it; along each line the numbers alternate n, n + 1
    // from 100, and each line starts 10 higher than the one before.
    void computeBeamInstallOrder();

    // ---- Visibility ------------------------------------------------------------------------------
    // Shows the floor's parts by the work phase (0 the range marker; 1 drawings, notation and
    // recognition results; 2 drawings and members; 4 drawings, results and 2D walls; 5 all but
    // the notation; the origin marker in each of these, nothing in other phases). The object
    // manager's display flag 0x4 hides members in phase 2 and results in phases 1, 4 and 5. Every
    // part also needs `value`; the appointed range marker and the merged storey copy are hidden.
    void setVisible(bool value) override;
    // The floor's own mask, then the drawings' entities (by their layer when the floor is shown in
    // the viewport) and the numbering areas (by the object manager's switches in phases 1 and 2).
    uint32_t updateVisibilityMask(uint32_t viewMask, bool recurse) override;

    // ---- Reference lines -----------------------------------------------------------------------------
    // A polyline in world coordinates becomes a new recognition result of the kind (1 columns,
    // 2 walls, 3 beams, 4 slab regions) in the floor's frame (height 0; slab outlines turned
    // to the one winding, collinear points dropped) and its model's creation is recorded for
    // undo. In the model phase the member standing for it is made (a slab region only for a
    // shown result of at least 4 points). Returns the result and the member, or nothing when no
    // member was made (the result stays all the same).
    std::pair<std::shared_ptr<SearchResult>, std::weak_ptr<BaseObject>> addReferenceLines(
        const std::vector<VORN::Vector3>& points, int32_t kind, bool rebuildDerivedLines, UndoBase*& undoGroup);
    // Records the object's creation: undo flags it removed, redo brings it back (both tell its
    // result). Pushed as the group when the slot is empty (left empty when refused), else added
    // to the group.
    static void recordCreateUndo(UndoBase*& undoGroup, const std::shared_ptr<BaseObject>& object);
    // Names the live panels of the live slab regions after the slab-name texts lying inside
    // their outline; a text names one panel only, a later text inside a panel renames it. With no
    // drawing given, the first further drawing with slab-name texts is used, else the main one.
    void namePanelsFromDrawing(const StrReferenceGraph* drawing);

    // ---- Slab settings of the floor --------------------------------------------------------------
    // The floor's own slab settings, made with the defaults on first request.
    std::shared_ptr<plateSetting> slabSettings();
    // True when a live slab region's settings in force (its own, else the floor's, else the
    // project default) are of slab type 2.
    bool hasSlabTypeTwoRegion() const;
    std::shared_ptr<plateSetting> ownSlabSettings;
    // Gives each distinct settings record in force of the floor's live regions with live panels a
    // group number (equal records share one; new ones take the lowest free number from 1); with
    // markPanels the panels of the regions that were ungrouped are marked for regeneration.
    void numberSlabSettings(bool markPanels);
    void groupRegionsBySetting(bool refresh) { numberSlabSettings(refresh); }
    // The settings slot of the floor record: `present` read, the record follows when it is 1.
    void readOwnSlabSettings(Loader& l, int32_t version, int32_t present);
    // Writes that slot: 1 and the record when the floor has one, else 0.
    void writeOwnSlabSettings(ArchiveWriter& w) const;

    // ---- Members from recognised results (FloorLayerRecognition.cpp) ----------------------------
    // Each maker returns none for a hidden result or one with too few outline points (column 3,
    // beam and wall 4); otherwise the member is added to the floor and linked to the result.
    // Column and beam: detail flag set when the result is prefabricated with a detail drawing
    // and its type exists in the settings library; recognised parameters copied into the
    // settings within their ranges.
    // With offFloor the member is made for a worker: it answers to this floor as its owner but
    // is neither in the floor's child list nor in the scene until the application thread adds it.
    std::shared_ptr<Column2> makeColumnFromResult(const std::shared_ptr<SearchResult>& result, bool offFloor = false);
    std::shared_ptr<Beam2> makeBeamFromResult(const std::shared_ptr<SearchResult>& result, bool offFloor = false);
    // A plain wall over the result's outline, from the floor's bottom up to the underside of the
    // deepest beam framing into it.
    std::shared_ptr<BaseObject> makeCastWallFromResult(const std::shared_ptr<SearchResult>& result);
    // Makes or revives the wall model of the wanted kind (0x8000 prefabricated, 0x4000 plain) and
    // flags the other kind's model of the result removed. A prefabricated wall needs a
    // four-point outline and a centre line of at least 0.6; otherwise the result becomes a
    // plain wall. Empty for a hidden result or an outline of fewer than 4 points.
    std::shared_ptr<BaseObject> makeWallFromResult(const std::shared_ptr<SearchResult>& result, uint32_t typeFlag);
    std::shared_ptr<Beam2> createBeamFromSearchResult(const std::shared_ptr<SearchResult>& r) { return makeBeamFromResult(r); }
    std::shared_ptr<Column2> createColumnFromSearchResult(const std::shared_ptr<SearchResult>& r)
    {
        return makeColumnFromResult(r);
    }
    std::shared_ptr<BaseObject> createWallFromSearchResult(const std::shared_ptr<SearchResult>& r, uint32_t typeFlag)
    {
        return makeWallFromResult(r, typeFlag);
    }
    // The numbering prefix of the member's kind on this floor becomes the text (numbering areas
    // carry no prefix of their own yet).
    void setNumberingPrefix(const BaseObject& member, const std::string& prefix);
    // Flags removed every live beam whose recognised outline holds the midpoint of start and end
    // (plan); with recordUndo each removal is recorded into the group (pushed when it is empty).
    void removeBeamsAlongLine(UndoBase*& undoGroup, const VORN::Vector3& start, const VORN::Vector3& end,
                              bool recordUndo);

    // ---- Recognition build (FloorLayerRecognitionBuild.cpp) -------------------------------------
    using SplitDataList = std::vector<std::shared_ptr<plateSplitData>>;
    // Turns the search results into members: beams, columns, slab regions, then walls and beam
    // haunches. Without a task on the calling thread. With one, the beams, columns and slab
    // regions are made as a chain of stages of child tasks, off the floor and the scene; the
    // completion step of the task's owner then calls attachRecognitionBuild on the application
    // thread. A split record whose result is gone raises std::bad_weak_ptr (without a task) or
    // fails its child task. Returns 0.
    int buildFromRecognition(ThreadTaskBase* task, std::shared_ptr<const SplitDataList> splits);
    // Application thread, completion step of a staged build: adds the members the tasks made
    // to the floor in the direct build's order (beams, columns, slab regions), queues them for
    // the refresh pass, then makes the beam haunches and the walls. Returns the number of
    // members attached; 0 when no staged build is waiting.
    size_t attachRecognitionBuild();
    // A slab region from the split record, with its own settings when the result carries a
    // recognised bar or slab record; removed again when its layout fails. Returns 0.
    int createPlateFromSplitData(const plateSplitData& split);
    // The same region made off the floor's child list and the scene (for a worker): it answers
    // to this floor as its owner but is not attached; null when none is made or its layout
    // failed (the region is then flagged removed, as its result is).
    std::shared_ptr<BaseObject> makePlateFromSplitData(const plateSplitData& split);
    // Beam haunches from the merged beam lines of the drawing, then the walls of the kind-8 and
    // kind-2 results, on the calling thread (they flag beams removed and attach walls: the
    // application thread's work). With a task, the wall stage's share is added to its progress.
    void buildWallsAndHaunches(ThreadTaskBase* task);
    // What a staged build has made and not yet attached; written by its tasks only.
    struct StagedRecognitionBuild;
    std::shared_ptr<StagedRecognitionBuild> stagedRecognitionBuild;
    // Takes the drawing's items inside the first range, relative to the base point, and runs the
    // search: 0 when it succeeded, 1 otherwise (also without a base point or with an empty range).
    // `boxes`, when given, are the entity boxes of `drawing` (shared by the floors of one run).
    int importReferenceAndSearch(ThreadTaskBase* task, const StrReferenceGraph& drawing,
                                 const EntityBoxIndex* boxes = nullptr);
    // A floor's record read on a worker (loadContentsTask over the shared bytes): 0, or -1 when
    // the record is damaged or missing; with a task its full share is reported either way.
    static int loadTask(FloorLayer& floor, ThreadTaskBase* task, std::shared_ptr<const std::string> data,
                        int32_t version);
    // The beam lines of the drawing (category 1) merged where collinear (0.5 degree, 1 mm), those
    // longer than 0.2 as plan points (x, 0, z) two by two.
    std::vector<VORN::Vector3> mergedBeamLinePoints() const;

    // ---- Axis grid recognition and base-point alignment (FloorLayerAxisRecognition.cpp) --------
    // Fills the axis grids from the axis lines and labels of the project drawing inside the
    // drawing range; nothing while the base point is provisional. Returns 0.
    int recogniseAxisLabels();
    // Base point of every floor of the current building that has a drawing range: the crossing of
    // the common X axis of smallest x and the common Y axis of largest z; this floor's marker is
    // coloured green. Without common axes the confirmed points are withdrawn.
    void alignBasePoints();
    // The layer settings panel's side of the alignment, installed by the panel: its number of
    // floor rows, showing the base-point indicator of a row, and refreshing its create-model
    // button.
    static inline int (*layerSettingRowCount)() = nullptr;
    static inline void (*showBasePointRow)(int row) = nullptr;
    static inline void (*refreshCreateModelButton)() = nullptr;

    // ---- Reference ranges, appointed drawings, member lists and second import ------------------
    // The drawing range (appointed false) or the appointed range becomes the box of the two
    // corners; the range's marker is made on first use, framed with normal +Z, option bits off.
    void setReferenceRange(const VORN::Vector3& cornerA, const VORN::Vector3& cornerB, bool appointed);
    std::shared_ptr<Mark_Area> drawingRangeMarker, appointedRangeMarker;
    // setBasePoint under the name the reference dialogs use.
    void setReferenceBasePoint(const VORN::Vector3& point, bool flag);
    // Appends a copy of the drawing (items shared) faded 0.8; its entities become children of the
    // floor and its text groups get scene text, registered with the overlay manager.
    void addAppointedReference(const StrReferenceGraph& drawing);
    // Takes the entities of the index-th further drawing out of the floor, clears and erases it.
    // An index outside the list changes nothing.
    void removeAppointedReference(int index);
    // Steps of the axis refresh from the project drawing: the axis lines inside the drawing range
    // are taken into the floor's lines, then the axis dimensions are asked for again.
    void collectAxesInRange();
    void finishAxisUpdate();
    std::vector<std::shared_ptr<BaseObject>> axisLinesInRange;
    // Removes every member child (reverse models, stairs, beams, columns, walls, 2D walls, slab
    // regions) whose lock bit 0x10000 is clear; other children stay.
    static void clearMembers(BaseObject& floor);
    // Live cast-in-place walls with the detail flag clear (set), in child order.
    std::vector<Wall*> undetailedWalls() const;
    std::vector<Wall*> detailedWalls() const;
    // Second import of a reference drawing: replaces the cable boxes, water stops, holes, slab
    // names, corner cuts or stiffener lines of the floor's panels and drawing by the categories
    // the new drawing assigns; old drawing items go into an archive drawing. Clears the undo
    // history; cannot be undone. Asks before it changes anything.
    void reassignReferenceLayers(const StrReferenceGraph& drawing, bool includeInsideHole, bool includeEdgeHole,
                                 bool reRangeCableBox, bool reRangeWalking, bool reRangeBottomRebar,
                                 bool reRangeStiffenersRebar);
};

// Refreshes the axes of every floor of the current building that has a drawing-range marker from
// the project's reference drawing, when that holds axis lines and axis labels: the axis lines and
// axis grids inside each range, then the automatic base points from the common axes.
void refreshFloorAxesFromProject();

// Program-wide switch of the numbering dialog: a column without a name of its own reads as the
// detail name of its recognised group, a dash and its number. Every floor record carries it; the
// floor read last decides.
bool includeColumnDetailName();
void setIncludeColumnDetailName(bool on);

// Callable forms of the name getters; no member gives the empty text.
std::string namePrefixCallback(const FloorLayer& floor, const BaseObject* member);
std::string nameSuffixCallback(const FloorLayer& floor, const BaseObject* member);

// The recognised-component store of a floor layer object (null for other objects).
BPCSearch* floorSearchOf(BaseObject& object);

// Asks for the renumbering of the members of a kind (type flags of slab regions and panels,
// stairs and flights, prefabricated walls, columns, beams); other flags ask for nothing.
void markNumberingDirty(uint32_t typeFlag);

// Index of a beam's haunch block for an end (-X or +X) and a side (-Z or +Z) in plan.
int haunchBlockIndex(bool plusXEnd, bool plusZSide);

// Depth below the floor top of the deepest beam framing into the result (linked kind-3 results):
// from the beam model's height, else from its type; 0.6 when none gives a depth.
float deepestFramingBeamDepth(const SearchResult& result);
// The same depth, 0 when no linked beam gives one.
float maxLinkedBeamDepth(const SearchResult& result);

// Axis line result: kind 0 none, 1 a line of constant x, 2 a line of constant z.
struct AxisLineHit {
    int kind = 0;
    float coordinate = 0.0f;
};
// The first straight axis line of the drawing (category 7) that runs along x or z and ends
// within `size` of the bubble centre. A slanted line is no axis.
AxisLineHit findAxisLineAtBubble(const StrReferenceGraph& drawing, const VORN::Vector3& centre, float size);
// Labels present in every grid, in the first grid's order; empty for no grids.
std::vector<std::string> commonAxisLabels(const std::vector<const std::map<std::string, float>*>& grids);

// Resets the code texts and names of the slab panels of the current building (all, or those
// asking for it or without a name) in one undo step, with the numbering prefix "DBS".
void resetSlabPanelNumbering(int all);

}  // namespace zel
