// The IFC export: the building, or its recognised members, as one IFC4 file in the STEP physical
// file format, with storeys, members with faceted bodies and their reinforcing bars, handed to a
// configured IFC viewer afterwards; and the size estimate the export dialog shows beforehand.
// IFC_IO.cpp holds the driver; IFC_IOFrame.cpp the project frame and the STEP output;
// IFC_IOGeometry.cpp the placement, point, face and relation helpers; IFC_IOElements.cpp the
// building elements; IFC_IOShell.cpp their closed shells; IFC_IORebar.cpp the bars;
// IFC_IOEstimate.cpp the counts and the estimate.
// IFC++ stays inside those files: this header only names its classes.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vorn/core/Aabb.h"
#include "vorn/core/Vector3.h"

class BuildingEntity;
class BuildingModel;
class IfcBuilding;
class IfcBoolean;
class IfcBuildingStorey;
class IfcFace;
class IfcCartesianPoint;
class IfcGeometricRepresentationContext;
class IfcLocalPlacement;
class IfcObjectDefinition;
class IfcObjectPlacement;
class IfcOwnerHistory;
class IfcProduct;
class IfcProductDefinitionShape;
class IfcReinforcingBar;
class IfcShapeRepresentation;
class IfcSpatialElement;

namespace zel {

class AnchorPlate;
class Beam2;
class Column2;
class FloorLayer;
class MoveableMesh;
class Plate;
class PolygonData;
class RebarBatch;
class RebarData;
class SearchResult;
class ThreadTaskBase;
class Stair;
class Wall;
class Wall_prefab3D;
class walkingReinforcement;
class subPlate;
struct BuildingRecord;

using IfcEntityList = std::vector<std::shared_ptr<BuildingEntity>>;
using IfcPointList = std::vector<std::shared_ptr<IfcCartesianPoint>>;

// Faces, point references over all face loops and points a member would write.
struct IfcSizeCounts {
    int32_t faces = 0;
    int32_t loopPoints = 0;
    int32_t points = 0;
    IfcSizeCounts& operator+=(const IfcSizeCounts& o)
    {
        faces += o.faces;
        loopPoints += o.loopPoints;
        points += o.points;
        return *this;
    }
};

// (index of the member within its kind on the storey, from 1; storey number)
using IfcNumbering = std::pair<int32_t, int32_t>;

struct IfcStoreyJob;

// Height and offset of a recognised beam's body: its model beam's resolved values, else its
// beam-type record's, else 0.65 and 0 (also for a result without a name).
struct IfcRecognisedBeamSize {
    float height = 0.65f;
    float offset = 0.0f;
};
IfcRecognisedBeamSize recognisedBeamSize(const SearchResult& result);
// Panel plus topping thickness of the floor's own slab settings, else the project default's;
// 0.65 without a floor.
float recognisedSlabThickness(const FloorLayer* floor);

// Prepares a copy of a member's mesh for a closed shell of the file: positions welded, loops
// without repeated corners, edges split where another polygon's corner lies on them, holes
// running against their outer loop, and every connected piece turned consistently across its
// shared edges so that it encloses a positive volume. Returns the number of pieces whose sense
// nothing decides (they enclose no volume: flat or open); those keep the sense of their first
// polygon as given.
int orientShellForExport(MoveableMesh& solid);

// The bar groups of a slab panel in the order they are written, with their texts; counted: the
// groups the size estimate counts (without the additional lifting rings).
std::vector<std::pair<RebarBatch*, std::u16string>> slabPanelBarGroups(subPlate& panel, bool counted);
// The groups of slabPanelBarGroups(panel, true) in the same order, without their texts: what the
// size estimate counts. The lifting rings are asked of the panel's setting only when the panel
// has that group (a missing group counts nothing either way); unused places are null.
std::array<RebarBatch*, 9> slabPanelCountedGroups(const subPlate& panel);
// Copies of the floor's recognised result lists: columns (kind 1), walls (kinds 2 and 8), beams
// (kind 3), slabs (kind 4); empty without a search.
std::array<std::vector<std::shared_ptr<SearchResult>>, 5> recognisedResultLists(const FloorLayer& floor);

class IFC_IO : public std::enable_shared_from_this<IFC_IO> {
public:
    // Option bits (the export dialog fills them).
    static constexpr uint32_t kRecognised = 0x1, kPrecast = 0x2, kCastInPlace = 0x4, kBarsOnCopies = 0x8,
                              kBodiesOnCopies = 0x10, kBeamBodies = 0x20, kBeamBars = 0x40,
                              kColumnBodies = 0x100, kColumnBars = 0x200, kSlabBodies = 0x1000,
                              kSlabBars = 0x2000, kWallBodies = 0x10000, kWallBars = 0x20000;

    // The busy state of the whole program (window input, picking, frame work) around an export
    // whose tasks read the model; installed by the window layer at start-up. The object
    // manager's per-frame update is paused by the exporter itself.
    static inline std::function<void()> enterBusyHook;
    static inline std::function<void()> leaveBusyHook;

    IFC_IO();
    ~IFC_IO();

    // ---- driver (IFC_IO.cpp) --------------------------------------------------------------------
    // An empty path asks the user through the save dialog. Runs on the application thread.
    void exportBuilding(const std::u16string& path, BuildingRecord& building, const std::vector<int32_t>& floorIds);
    void exportFloors(BuildingRecord& building, const std::vector<int32_t>& floorIds);
    int exportStorey(ThreadTaskBase* task, const std::shared_ptr<IfcStoreyJob>& job);
    // cancelled and result are those of the group task: either one fails the export.
    void finishExport(ThreadTaskBase* task, int cancelled, int result);
    void reset();
    // Frees the members' entities (a large floor's export holds about a million) on up to
    // stepWorkers threads, a member's lists at a time, and returns once all are freed.
    void releaseMemberEntities();
    // One more thread frees the members' entities for every so many of them (a few thousand are
    // freed sooner than a thread is started).
    size_t entitiesPerReleaseThread = 50000;
    // Appends to the entity list of the calling task (the frame's list outside tasks).
    void addEntity(const std::shared_ptr<BuildingEntity>& entity);

    // The viewer: program and folder from the settings (empty program = no viewer); a relative
    // folder lies below the program's initial working folder.
    static std::string viewerProgram();
    static std::string viewerFolder();

    // ---- frame and STEP output (IFC_IOFrame.cpp) ----------------------------------------------
    void createProjectFrame();
    // The owner of the file: the settings "IfcAuthor" and "IfcOrganization", else the signed-in
    // user and the account's selected company, else "KVTA".
    static std::string ifcAuthorName();
    static std::string ifcOrganisationName();
    // Writes every entity through a temporary file renamed over the path; false when any write,
    // the close or the rename failed (the old file then stays as it was).
    bool writeFile(const std::u16string& path);
    // The STEP text of the file (header, entities, trailer) with CR LF line ends, handed to the
    // sink in pieces; false as soon as the sink fails. Gives every entity its id in list order,
    // every root its global id and the owner history, every representation the context.
    bool writeStep(const std::u16string& path, const std::function<bool(const char*, size_t)>& sink) const;
    std::string stepText(const std::u16string& path) const;
    // Threads writeStep formats the entity lines on (the same bytes on any number; 1 formats on
    // the calling thread only). By default the processors the program may run on, at most 8.
    int stepWorkers = defaultStepWorkers();
    static int defaultStepWorkers();
    // A text as a STEP string body (without the quotes): above 127 as \X2\ groups closed by
    // \X0\ (characters beyond U+FFFF as their UTF-16 pair), the apostrophe, CR and LF as \X\27,
    // \X\0D and \X\0A, the backslash doubled.
    static std::string stepString(const std::u16string& text);
    // Our UTF-16 text as IFC++'s wide text.
    static std::wstring toIfcText(const std::u16string& text);
    static std::wstring toIfcText(const std::string& utf8);

    // ---- geometry helpers (IFC_IOGeometry.cpp) --------------------------------------------------
    std::shared_ptr<IfcLocalPlacement> createLocalPlacement(const VORN::Vector3& location, const VORN::Vector3& xDir,
                                                            const VORN::Vector3& zDir,
                                                            const std::shared_ptr<IfcObjectPlacement>& parent);
    std::shared_ptr<IfcCartesianPoint> createCartesianPoint(const VORN::Vector3& p);
    IfcPointList createCartesianPoints(const std::vector<VORN::Vector3>& points);
    // orientation: the bound's sense flag, one value shared by the faces of a body (a type, not an
    // entity: written in each bound's line); a new true flag when empty.
    std::shared_ptr<IfcFace> createFace(const IfcPointList& points, const std::vector<int>& indices,
                                        const std::shared_ptr<IfcBoolean>& orientation = nullptr);
    std::shared_ptr<IfcFace> createPolygonFace(const IfcPointList& points, const PolygonData& polygon);
    std::shared_ptr<IfcShapeRepresentation> createBoundingBoxRepresentation(const VORN::Aabb& box);
    void createAggregation(const std::shared_ptr<IfcObjectDefinition>& relating,
                           const std::shared_ptr<IfcObjectDefinition>& related);
    void createContainment(const std::shared_ptr<IfcSpatialElement>& structure,
                           const std::vector<std::shared_ptr<IfcProduct>>& elements);

    // ---- building elements (IFC_IOElements.cpp) ------------------------------------------------
    void exportBeam(Beam2* beam, IfcNumbering number, const std::shared_ptr<IfcObjectDefinition>& parent,
                    const std::shared_ptr<IfcLocalPlacement>& placement, bool firstCopy);
    void exportWall(Wall* wall, IfcNumbering number, const std::shared_ptr<IfcObjectDefinition>& parent,
                    const std::shared_ptr<IfcLocalPlacement>& placement, bool firstCopy);
    void exportColumn(Column2* column, IfcNumbering number, const std::shared_ptr<IfcObjectDefinition>& parent,
                      const std::shared_ptr<IfcLocalPlacement>& placement, bool firstCopy);
    void exportSlab(Plate* slab, IfcNumbering number, const std::shared_ptr<IfcObjectDefinition>& parent,
                    const std::shared_ptr<IfcLocalPlacement>& placement, bool firstCopy);
    // Precast walls: the wall with its merged body, outer leaf and insulation as parts, and the
    // bars of every part (under the wall-bar bit). Stairs: the stair with its flights (with
    // their bars when any kind's bars are asked for) and its landings.
    void exportPrecastWall(Wall_prefab3D* wall, IfcNumbering number, const std::shared_ptr<IfcObjectDefinition>& parent,
                           const std::shared_ptr<IfcLocalPlacement>& placement, bool firstCopy);
    void exportStair(Stair* stair, IfcNumbering number, const std::shared_ptr<IfcObjectDefinition>& parent,
                     const std::shared_ptr<IfcLocalPlacement>& placement, bool firstCopy);
    bool anyBarsAsked() const;
    void exportSlabPanel(subPlate* panel, const std::u16string& prefix, int32_t index,
                         const std::shared_ptr<IfcObjectDefinition>& parent,
                         const std::shared_ptr<IfcLocalPlacement>& placement, bool firstCopy);
    // Recognised members (option kRecognised): placed at the storey with their outline extruded
    // upward; no bars, no precast filter. floor: the floor layer the result belongs to (null: the
    // heights of a member without one).
    void exportRecognizedBeam(SearchResult* result, IfcNumbering number, const std::shared_ptr<IfcObjectDefinition>& parent,
                              const std::shared_ptr<IfcLocalPlacement>& placement, const FloorLayer* floor);
    void exportRecognizedWall(SearchResult* result, IfcNumbering number, const std::shared_ptr<IfcObjectDefinition>& parent,
                              const std::shared_ptr<IfcLocalPlacement>& placement, const FloorLayer* floor);
    void exportRecognizedColumn(SearchResult* result, IfcNumbering number,
                                const std::shared_ptr<IfcObjectDefinition>& parent,
                                const std::shared_ptr<IfcLocalPlacement>& placement, const FloorLayer* floor);
    void exportRecognizedSlab(SearchResult* result, IfcNumbering number, const std::shared_ptr<IfcObjectDefinition>& parent,
                              const std::shared_ptr<IfcLocalPlacement>& placement, const FloorLayer* floor);
    // The outline (with the recognised outlines of linked results that are not walls of kind 2)
    // extruded by height; empty for an outline of fewer than 3 points.
    std::shared_ptr<IfcProductDefinitionShape> makeOutlineExtrusionShape(const SearchResult* result, float height);
    // Empty when the mesh is missing or has no positions.
    std::shared_ptr<IfcProductDefinitionShape> makeMeshShape(const MoveableMesh* mesh);
    // Every member passes without either precast bit (the whole model, below).
    bool passesPrecastFilter(bool precast) const;
    // Whether the floor's storeys get its model members: under a precast bit, and in the
    // recognised-member mode (the whole model) once the floor holds built members.
    bool exportsModelMembers(const FloorLayer& floor) const;

    // ---- reinforcing bars (IFC_IORebar.cpp) ----------------------------------------------------
    // Names of the truss types 0..15.
    static const char* const ifcTrussTypeNames[16];
    void exportRebarBatch(RebarBatch* group, const std::u16string& text,
                          const std::shared_ptr<IfcObjectDefinition>& parent,
                          const std::shared_ptr<IfcLocalPlacement>& placement);
    std::shared_ptr<IfcReinforcingBar> exportRebar(RebarData* bar, const std::u16string& name,
                                                   const std::shared_ptr<IfcObjectDefinition>& parent,
                                                   const std::shared_ptr<IfcLocalPlacement>& placement);
    void exportAnchorHead(AnchorPlate* plate, const std::u16string& name,
                          const std::shared_ptr<IfcObjectDefinition>& parent,
                          const std::shared_ptr<IfcLocalPlacement>& placement);
    // Empty for a bar without a line of two or more points (no body rather than an empty shell).
    std::shared_ptr<IfcProductDefinitionShape> makeRebarShape(RebarData* bar);
    std::shared_ptr<IfcProductDefinitionShape> makeAnchorHeadShape(AnchorPlate* plate);
    // The unit circle of the current section level (24, 20, 16, 12, 8 or 6 points).
    const std::vector<VORN::Vector3>& sectionCircle();
    // Brings on the calling (application) thread everything the bar writers read but would
    // otherwise build lazily: the section circle, the arc caches of bar lines, the truss
    // geometry and library anchor-head shapes, for the bar groups a floor's export reaches.
    void prepareBars(FloorLayer& floor);
    static void prepareBarGroup(RebarBatch* group);
    // The swept bar of a member and its groups, in the order the writers use.
    IfcSizeCounts countRebarBatch(RebarBatch* group);
    IfcSizeCounts countRebar(RebarData* bar);
    IfcSizeCounts countAnchorHead(AnchorPlate* plate);

    // ---- estimate (IFC_IOEstimate.cpp) ----------------------------------------------------------
    // The two figures the export dialog shows: the first in "G", the second in "M".
    std::array<float, 2> estimateSize(BuildingRecord& building, const std::vector<int32_t>& floorIds);
    // The same figures from per-floor counts kept from the last call made with the same options
    // and levels (the export dialog's row clicks only change which floors are summed). The
    // counts are not told of model changes: the caller clears them when the model may have
    // changed.
    std::array<float, 2> estimateSizeCached(BuildingRecord& building, const std::vector<int32_t>& floorIds);
    void clearEstimateCache();
    // One floor's share of the estimate (its storey copies included), and the recognised slabs
    // and beams the last floor adds once more.
    IfcSizeCounts countFloorForEstimate(FloorLayer& floor);
    // One storey of the floor: the first, or any later one (those with only what options puts on
    // copies).
    IfcSizeCounts countFloorCopy(FloorLayer& floor, bool first);
    IfcSizeCounts countLastFloorExtra(FloorLayer& floor) const;
    static std::array<float, 2> figuresFromSums(int32_t faces, int32_t loopPoints, int32_t points);
    IfcSizeCounts countMesh(const MoveableMesh* mesh) const;
    IfcSizeCounts countBeam(Beam2* beam, bool firstCopy);
    IfcSizeCounts countWall(Wall* wall, bool firstCopy);
    IfcSizeCounts countColumn(Column2* column, bool firstCopy);
    // The bodies of a precast wall's parts and of a stair's flights and landings.
    IfcSizeCounts countPrecastWall(Wall_prefab3D* wall, bool firstCopy);
    IfcSizeCounts countStair(Stair* stair, bool firstCopy);
    IfcSizeCounts countSlab(Plate* slab, bool firstCopy);
    IfcSizeCounts countSlabPanel(subPlate* panel, bool firstCopy);
    IfcSizeCounts countRecognized(const SearchResult* result) const;
    // The recognised members of the floor under the given body bits that options also holds.
    IfcSizeCounts countRecognisedLists(const FloorLayer& floor, uint32_t kinds) const;

    uint32_t options = 0xFFFFFFFFu & ~(kRecognised | kBarsOnCopies);
    // The whole model with no kind ticked (the export page's default) is every kind's body;
    // any other word stands as it is.
    static constexpr uint32_t kKindBits = kBeamBodies | kBeamBars | kColumnBodies | kColumnBars | kSlabBodies |
                                          kSlabBars | kWallBodies | kWallBars;
    static uint32_t effectiveOptions(uint32_t word)
    {
        if ((word & kRecognised) && !(word & kKindBits))
            word |= kBeamBodies | kColumnBodies | kSlabBodies | kWallBodies;
        return word;
    }
    // Counts of estimateSizeCached by floor (with its id) under the options and levels they
    // were made with.
    struct EstimateCache {
        uint32_t options = 0;
        int32_t sectionLevel = -1, arcLevel = -1;
        std::map<std::pair<const FloorLayer*, int32_t>, IfcSizeCounts> floors, lastFloorExtra;
    } estimateCache;
    // The bar part of countRebarBatch by group, kept from run to run: the group's change count
    // and the levels it was counted at (read before counting), the sum over its live bars' lines,
    // and the end plates and truss bars it had then, whose heads and members are counted again
    // on every run (their own fields are not counted). The plates and trusses are held weakly:
    // the exporter never keeps a part of the model alive. Each truss's members (rebuilt from the
    // truss when it changed) are kept by their bars and the bars' change counts, read before
    // their lines are. Application thread only, as the estimate.
    struct KeptTrussCount {
        std::vector<const RebarData*> members;
        std::vector<uint64_t> changeCounts;
        IfcSizeCounts sum;
    };
    struct KeptGroupCount {
        uint64_t changeCount = 0;
        int32_t segments = 0, sectionPoints = 0;
        IfcSizeCounts bars;
        std::vector<std::weak_ptr<AnchorPlate>> plates;
        std::vector<std::weak_ptr<walkingReinforcement>> trusses;
        std::vector<KeptTrussCount> trussCounts;  // one per truss
    };
    std::map<const RebarBatch*, KeptGroupCount> keptGroupCounts;
    int32_t sectionLevel = 5;
    int32_t arcLevel = 4;
    std::array<std::vector<VORN::Vector3>, 6> unitCircles;

    std::shared_ptr<IfcBuilding> building;
    std::shared_ptr<IfcGeometricRepresentationContext> context;
    std::shared_ptr<IfcOwnerHistory> ownerHistory;
    std::shared_ptr<IfcLocalPlacement> buildingPlacement;
    // The frame and the storeys, made on the application thread.
    IfcEntityList entities;
    // Every entity of the file in its order: the frame and storeys, then per storey job its
    // member lists and its closing list.
    void forEachEntity(const std::function<void(const std::shared_ptr<BuildingEntity>&)>& visit) const;
    // One list per storey job and member, filled by the tasks, written in this fixed order.
    std::vector<std::shared_ptr<IfcStoreyJob>> jobs;
    std::u16string filePath;
    // The owner the frame names (its person and organisation), which the header names too.
    std::string ownerAuthor, ownerOrganisation;
    // Whether this export entered the busy state (a frame-only export does not).
    bool busy = false;
    // The last export's outcome, for callers and tests: 0 success, negative failure.
    int lastResult = 0;
    // Bodies of this export holding a piece whose inside and outside nothing decides (written
    // as the member gives them; the finish says how many).
    std::atomic<int> undecidedBodies{0};
};

// One storey entity and the entity lists its tasks fill.
struct IfcStoreyJob {
    FloorLayer* floor = nullptr;
    std::shared_ptr<IfcBuildingStorey> storey;
    std::shared_ptr<IfcLocalPlacement> placement;
    // The floor layer's own frame inside the storey: the floor stands at the top of its
    // storey and its members hang below that level, so their placements are relative to it.
    std::shared_ptr<IfcLocalPlacement> floorPlacement;
    bool firstCopy = true;
    int32_t storeyNumber = 0;
    std::shared_ptr<IFC_IO> exporter;
    // One list per member task in the storey's fixed order (kind, then member).
    std::vector<IfcEntityList> memberEntities;
    // The elements each member task placed directly in the storey.
    std::vector<std::vector<std::shared_ptr<IfcProduct>>> memberElements;
    // Made at the finish after the members: the storey's containment relation.
    IfcEntityList closing;
};

}  // namespace zel
