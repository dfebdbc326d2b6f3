// A recognised component of a floor (column, wall, beam, slab region, or an item inside a slab
// region) with its plan outline, its links to other results, its overlap conflicts, the names of
// its settings records, the prefabrication choice and weak links to the model objects made from
// it. Results are owned by the lists of the floor's BPCSearch; everybody else holds them weakly.
#pragma once

#include <cfloat>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry/SingleLine.h"
#include "recognition/OutOfLineList.h"
#include "render/LoadableIDObject.h"
#include "vorn/core/FastArray.h"
#include "vorn/core/Vector2.h"
#include "vorn/core/Vector3.h"

namespace VORN {
class ColourValue;
class Matrix4;
class Quaternion;
}

namespace zel {

class ArchiveWriter;
class BPCSearch;
class BeamNotationSearch;
class BaseObject;
class FloorLayer;
class Loader;
class MultiLine;
class Shape3D;
class TextElement;
class UndoBase;
class propertyBase;

// Kinds of recognised components.
enum SearchResultKind : int32_t {
    kResultUnknown = 0,
    kResultColumn = 1,
    kResultWall = 2,
    kResultBeam = 3,
    kResultSlab = 4,
    kResultHole = 5,
    kResultHoleKeepingBars = 6,
    kResultCableBox = 7,
    kResultPrecastWall = 8,
    kResultColumnDetail = 9,
    kResultWaterStop = 13,
    kResultOutlineItem = 14,
};

class SearchResult : public LoadableIDObject, public std::enable_shared_from_this<SearchResult> {
public:
    // GFC element properties of the result.
    struct GfcCommentSetting {
        int32_t coverThickness = 25;
        int32_t thickness = 0;
        int32_t concreteGrade = 2;
        int32_t seismicLevel = 0;
        bool postCast = false;
    };
    // GFC slab bars: X bars, then Y bars.
    struct GfcRbSetting {
        int32_t xDiameter = 8, xSecondDiameter = 0, xGrade = 2, xSpacing = 200;
        int32_t yDiameter = 8, ySecondDiameter = 0, yGrade = 2, ySpacing = 200;
    };
    // Width across the outline and the two ends of its axis.
    struct outlineAxisResult {
        float width = 0.0f;
        VORN::Vector3 end{0, 0, 0}, start{0, 0, 0};
    };
    // Supports of a slab region or beam, and the point count of the current outline.
    struct SupportCounts {
        int32_t slabSupports = 0;
        int32_t beamSupports = 0;
        uint64_t outlinePoints = 0;
    };
    using Link = std::weak_ptr<SearchResult>;
    using LinkList = std::vector<Link>;
    using ConflictList = std::vector<std::pair<Link, bool>>;  // {other, ignored}

    SearchResult();
    explicit SearchResult(int32_t kind);
    SearchResult(FloorLayer* owner, int32_t kind);
    // With the given running number (one of a RuntimeIdRun).
    SearchResult(FloorLayer* owner, int32_t kind, uint32_t running);
    // A new result (own running id) holding the copy of the other's recognised data.
    SearchResult(const SearchResult& other);
    SearchResult& operator=(const SearchResult&) = delete;
    // Leaves the connections and conflict lists of the partners.
    ~SearchResult();

    // Copies the recognised data; with an owner floor the live items (holes, cable boxes, water
    // stops) are duplicated as new results of the floor's search object.
    SearchResult& copyFrom(const SearchResult& other);

    // ---- Outline -------------------------------------------------------------------------------
    // The edited outline when it has points, else the recognised one.
    const VORN::FastArray<VORN::Vector3>& outline() const;

    // ---- Collections (live targets at the moment of the call) ----------------------------------
    std::vector<std::shared_ptr<SearchResult>> linkedResults() const;
    std::vector<SearchResult*> liveCableBoxes() const;
    std::vector<SearchResult*> liveWaterStops() const;
    // Live model objects that are not flagged removed, in link order.
    std::vector<std::shared_ptr<BaseObject>> liveModels() const;
    // The first live model that is a beam (type flag 0x200), or null.
    std::shared_ptr<BaseObject> findBeamModel() const;
    SupportCounts supportCounts() const;
    // Every live item link of the result (holes, water stops, cable boxes, outline items).
    std::vector<std::shared_ptr<SearchResult>> allLinkedResults() const;

    // ---- Links ---------------------------------------------------------------------------------
    // Two-way connection.
    void addLink(const std::shared_ptr<SearchResult>& other);
    void connectBack(const std::shared_ptr<SearchResult>& other);
    void disconnect(const SearchResult* other);
    // One-way item links.
    void addHole(const std::shared_ptr<SearchResult>& item);
    void addCableBox(const std::shared_ptr<SearchResult>& item);
    void addWaterStop(const std::shared_ptr<SearchResult>& item);
    void addOutlineItem(const std::shared_ptr<SearchResult>& item);
    void hideAndClearCableBoxes();
    void hideAndClearWaterStops();

    // ---- Model objects made from the result -----------------------------------------------------
    // Adds a weak link to the object unless one to the same live object is there already.
    void addLinkedObject(const std::shared_ptr<BaseObject>& object);
    // The live linked objects.
    std::vector<std::shared_ptr<BaseObject>> linkedObjects() const;

    // ---- Overlap conflicts ----------------------------------------------------------------------
    void addConflict(const std::shared_ptr<SearchResult>& other);
    void removeConflict(const SearchResult* other);
    void addConflictIfOverlapping(const std::shared_ptr<SearchResult>& other);
    bool hasOpenConflict() const;
    void collectOpenConflictPairs(std::vector<std::pair<SearchResult*, SearchResult*>>& out) const;
    // Marks the conflict with the other accepted on both sides, recorded in the undo group.
    void resolveConflict(SearchResult* other, UndoBase*& group);
    ConflictList conflicts() const { return conflictList; }
    void setConflicts(ConflictList value);

    // ---- Transformations passed on from the model objects ---------------------------------------
    // Moves the result in plan; `origin` (the object that started the move) is not moved again.
    void translate(const VORN::Vector3& offset, BaseObject* origin);
    void rotate(const VORN::Vector3& pivot, const VORN::Quaternion& q, BaseObject* origin);
    void mirror(const VORN::Matrix4& reflection);

    // ---- Prefabrication and names --------------------------------------------------------------
    void setPrefab(bool value);
    bool isPrefab() const { return prefab; }
    void markColourDirty() { colourDirty = true; }
    void setBeamSettingName(const std::string& value);
    void setColumnSettingName(const std::string& value);
    const std::string& getBeamSettingName() const { return beamSettingName; }
    const std::string& getColumnSettingName() const { return columnSettingName; }

    // ---- Display and hiding ----------------------------------------------------------------------
    void setHidden(bool value);
    void setVisible(bool visible);
    void updateModel();
    void updateModelColour();
    // Applies the dirty flags (model shape, colour, labels).
    void refresh();
    // The model (made on first use), hidden with the labels unless the result is hidden.
    std::shared_ptr<Shape3D> getModel();
    // The model as getModel makes it on first use, with the display left as it is: for readers
    // of the model's state (its prefabricated flag), which must not hide a shown result.
    std::shared_ptr<Shape3D> madeModel();

    // ---- Labels in the scene -----------------------------------------------------------------------
    // Takes the two elements as the beam's name and notation labels, laid flat along the beam at
    // the end of its outline's box, and binds the name label's editing to the beam settings.
    void createBeamLabels(const std::shared_ptr<TextElement>& first, const std::shared_ptr<TextElement>& second);
    // Texts, colours and visibility of the beam labels: the setting's name ("无设置" without
    // one) and notation; the backgrounds say whether the setting is missing, made up
    // ("UNDefind..."), of another width, or read from inconsistent notation. Shown while the
    // floor shows the notation direction the beam lies in.
    void updateBeamLabels();
    // Takes the element as the column's name label at its outline's box corner and binds its
    // editing to the column settings.
    void createColumnLabel(const std::shared_ptr<TextElement>& label);
    // "未命名", the setting name (with "(无详图)" when no such column setting exists) or "非预制".
    void updateColumnLabel();
    // Typing on a name label offers the beam (column) setting names containing what was typed
    // before the caret, in natural order; an exact single match closes the list. startEditing:
    // every name.
    static void onBeamSettingTyped(TextElement& label, bool startEditing);
    static void onColumnSettingTyped(TextElement& label, bool startEditing);
    // The name picked (or typed and committed) on the label: an existing setting other than the
    // current one becomes the result's setting, recorded for undo; anything else puts the
    // current name back on the label.
    void onBeamSettingPicked(const std::string& picked);
    void onColumnSettingPicked(const std::string& picked);
    // Background colours of the labels by index (beam: 0 named, 1 fits, 2 missing or wrong
    // width, 3 inconsistent notation, 4 setting without width; column: 0 named, 1 not
    // prefabricated, 2 no detail).
    static VORN::ColourValue beamLabelBackground(int index);
    static VORN::ColourValue columnLabelBackground(int index);
    // The notation search of the floor (its directions and display switches); installed by the
    // floor layer. Without it beam labels show whenever made.
    static inline const BeamNotationSearch* (*notationOfFloor)(const FloorLayer* floor) = nullptr;

    // ---- Outline geometry -------------------------------------------------------------------------
    MultiLine outlineShape() const;
    // The classes of the holes' corners against the recognised outline (1 inside, 0 on it, -1
    // outside), hole by hole in link order, as one extendEdgeHoles call took them into a store
    // shared by the results of a pass; a later call of the same pass reads them back instead of
    // testing the corners again. Valid only while the outlines, the hole links and the holes'
    // hidden flags stay as they were (the passes after loading change none of them).
    struct HoleCornerClasses {
        std::vector<int8_t>* store = nullptr;
        size_t begin = 0;
        bool taken = false;
    };
    // With `kept`, the edge holes are reshaped from the corner classes kept there (taking them on
    // the first call).
    void setOutlineOffset(float d, HoleCornerClasses* kept = nullptr);
    void resetOutline(HoleCornerClasses* kept = nullptr);
    // Replaces the outline that outline() reads (the edited one when it has points).
    void setOutlinePoints(const VORN::FastArray<VORN::Vector3>& points);
    // The outline changed: the display model and the labels are rebuilt on the next refresh.
    void markOutlineChanged();
    void extendEdgeHoles(float x, HoleCornerClasses* kept = nullptr);
    // While one lives on a thread, extendEdgeHoles there classes every hole corner with the full
    // point-in-polygon test, also where the outline is a rectangle along the axes whose box
    // answers for the corners deep inside it.
    class PlainCornerTests {
    public:
        PlainCornerTests();
        ~PlainCornerTests();
        PlainCornerTests(const PlainCornerTests&) = delete;
        PlainCornerTests& operator=(const PlainCornerTests&) = delete;
        static bool active();

    private:
        bool previous_;
    };
    void cutEdgeHoles();
    bool containsPoint(const VORN::Vector2& p) const;
    outlineAxisResult outlineAxis() const;

    // ---- Archive record --------------------------------------------------------------------------
    void save(ArchiveWriter& writer) const;
    bool load(Loader& loader, int32_t version);

    // ---- Record fields -----------------------------------------------------------------------------
    // The flags and plain numbers lie together, so that a result takes no padding between them:
    // a loaded floor holds tens of thousands of results, and every byte of each is written when
    // it is made.
    bool hidden = false;
    bool locked = false;
    bool notationConsistent = true;
    bool prefab = true;
    bool prefabEnabled = true;
    bool labelsDirty = true;
    bool modelShapeDirty = true;
    bool colourDirty = true;
    bool excluded = false;
    bool modelSwitches[2] = {false, false};
    bool markerShown = false;
    int32_t kind = 0;
    int32_t subKind = 0;
    // Of a hole: 0 inside its slab, 1 touching the edge at one corner, 2 edge hole.
    int32_t edgeState = 0;
    float outlineOffset = FLT_MAX;
    float holeExtension = FLT_MAX;
    // 2: an item that only counts for the pieces the recognition drew inside its slab.
    int32_t linkMode = 0;
    // The outline shown moved inwards by `displayOffset`, for the panel cut-outs.
    float displayOffset = 0.0f;
    // A kind the group counts as instead of its own, when set (runtime only).
    std::optional<int32_t> overridingKind;
    int32_t effectiveKind() const { return overridingKind.value_or(kind); }
    FloorLayer* ownerFloor = nullptr;
    std::shared_ptr<GfcCommentSetting> commentSetting;
    std::shared_ptr<GfcRbSetting> rbSetting;
    std::vector<std::pair<VORN::Vector3, VORN::Vector3>> pointPairs;
    VORN::FastArray<VORN::Vector3> recognisedOutline;
    VORN::FastArray<VORN::Vector3> editedOutline;
    VORN::FastArray<VORN::Vector3> splitLines;
    VORN::FastArray<VORN::Vector3> barLines;
    VORN::FastArray<VORN::Vector3> centreLine;
    LinkList connections;
    LinkList holes;
    LinkList cableBoxes;
    LinkList waterStops;
    LinkList outlineItems;
    std::shared_ptr<propertyBase> cableBoxSetting;
    std::shared_ptr<propertyBase> waterStopSetting;
    ConflictList conflictList;
    std::shared_ptr<Shape3D> model;
    SingleLineList barChains;
    SingleLineList hoopLines;
    std::string columnSettingName;
    std::string beamSettingName;
    std::vector<std::weak_ptr<BaseObject>> modelLinks;
    std::shared_ptr<TextElement> slabLabel;
    std::shared_ptr<TextElement> beamNameLabel, beamTextLabel;
    std::shared_ptr<TextElement> columnLabel;
    std::vector<int32_t> pendingConnectionIds, pendingHoleIds, pendingCableBoxIds, pendingWaterStopIds,
        pendingOutlineItemIds;

    // ---- Data the member generators and the drawing side read ------------------------------------
    BaseObject* modelObject = nullptr;  // the member made from the result; not owned
    std::vector<std::pair<VORN::Vector3, VORN::Vector3>> openings;  // opposite corners
    std::string name;
    // Window marks, point pairs.
    OutOfLineList<std::vector<std::pair<VORN::Vector3, VORN::Vector3>>> openingMarks;

    // Width across the outline and the two ends of its centre line (the first at the larger
    // coordinate of the dominant direction).
    struct Box {
        float width = 0.0f;
        VORN::Vector3 first{0, 0, 0}, second{0, 0, 0};
    };
    Box boundingBox() const;

    VORN::FastArray<VORN::Vector3> displayOutline;
    // Direction segments drawn on a slab outline, read in pairs (points 0-1, 2-3, ...): panels
    // of the slab span along them.
    VORN::FastArray<VORN::Vector3> directionSegments;
    // Pieces the recognition already drew inside a slab outline.
    OutOfLineList<std::vector<std::weak_ptr<SearchResult>>> pieceLinks;
    // Stiffener bar lines assigned to the region, plan points (x, z).
    OutOfLineList<std::vector<std::pair<VORN::Vector2, VORN::Vector2>>> stiffenerLines;
    // Extra straight bars of a slab region, taken two by two (start, end) in the region's frame;
    // every panel of the region lays those that cross it (subPlate::layoutRegionBars).
    OutOfLineList<VORN::FastArray<VORN::Vector3>> regionBarPoints;

    // Shows the outline moved inwards by the distance and marks the linked items: edgeState 2
    // for each that reaches onto or over the shown outline, else 0.
    void setDisplayOffset(float value);
    // Drops the edited outline, shows the outline unmoved and marks the items again.
    void resetDisplayOffset();
    // Replaces the stiffener lines by the segments lying on the outline grown by 0.026 that are
    // at least 0.2999 long; true when any did.
    bool assignStiffenerLines(const std::vector<std::pair<VORN::Vector2, VORN::Vector2>>& segments);

    // The slab-edge distance of resetOutline for a floor (its slab settings' outline inset, or
    // the project default); installed by the floor layer.
    static inline float (*slabEdgeDistance)(const FloorLayer* floor) = nullptr;
    // Puts a new display model into the floor's scene (as a child of the floor); installed by the
    // floor layer. Without it the model stays unattached.
    static inline void (*attachModelToFloor)(FloorLayer* floor, const std::shared_ptr<Shape3D>& model) = nullptr;
    // Creates a result of the kind in the floor's search object; installed by the floor layer.
    static inline std::shared_ptr<SearchResult> (*createInFloor)(FloorLayer* floor, int32_t kind) = nullptr;

private:
    // True when `connections` holds a live link to the other.
    bool holdsConnection(const SearchResult* other);
    // Appends the other to `connections` unless it holds a live link to it already.
    void appendConnection(const std::shared_ptr<SearchResult>& other);
    // Where each result ever added to `connections` was put, kept once the list grows beyond a
    // few links (a short list is searched): then every live result in the list is a key (a
    // result not here is not linked), and a slot that still holds it answers without a search.
    // Made when first needed: most results keep a short list and never need it.
    std::unique_ptr<std::unordered_map<const SearchResult*, size_t>> connectionSlots_;
};

// The live, not hidden holes of the result.
std::vector<SearchResult*> collectLiveResults(const SearchResult& result);

// What a member rests on: the connected result and its width across the search; {null, -1} when
// none is found.
struct NeighbourHit {
    SearchResult* result = nullptr;
    float width = -1.0f;
};
// Among the live connections of `from`, kind by kind in the given order of preference (the first
// kind with a crossing ends the search): the connection the ray from p along the unit direction d
// enters first, with a width above 0.05 and (unless acceptAnyWidth) at most 1.414 times the
// limit (beams: the building's widest beam + 0.001; others 5); of the recorded ones the smallest
// width wins. With elongatedColumnsOnly, columns of at most five points count only when one side
// is at least 2.4 times the other.
NeighbourHit findNeighbourResultAlongRay(const SearchResult& from, const std::vector<int32_t>& kinds, const VORN::Vector2& p,
                                         const VORN::Vector2& d, bool acceptAnyWidth, bool elongatedColumnsOnly);
// Sixteen rays along d (pointing away from `from`) from points along its edge a-b, pulled 0.02
// inside it, vote for the connection they meet; the one met by most (then nearest) wins, with the
// width most of its rays agree on. Widths above the building's limits (walls and columns: the
// thickest wall, beams: the widest beam) or of 0.05 and less do not count; columns must be 3.5
// times as long as wide with the filter on. {null, -1} for an edge shorter than 0.016.
NeighbourHit findNeighbourResultAlongEdge(const SearchResult& from, const std::vector<int32_t>& kinds, const VORN::Vector2& a,
                                          const VORN::Vector2& b, const VORN::Vector2& d, bool elongatedColumnsOnly);
// Writes the count of the live, not hidden targets, then their running ids.
void writeLinkIds(ArchiveWriter& writer, const SearchResult::LinkList& list);

}  // namespace zel
