// The object manager: owner of the open project's model (building records of floor layers that
// own every component, the free drawing shapes, the reference drawings) and of the project
// settings that belong to the model; turns per-frame change bytes into batched work and reads
// and writes its section of the project file.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "geometry/RecordMergeContext.h"
#include "model/AutoNumbering.h"
#include "model/ObjectManagerServices.h"
#include "model/PostLoad.h"
#include "model/RateCalculatorRecords.h"
#include "vorn/core/Singleton.h"

namespace VORN {
class Plane;
}  // namespace VORN

namespace zel {

class ArchiveWriter;
class BaseObject;
class BuildingMembers;
class FloorLayer;
class ControlPoint2D;
class DynamicRenderable;
class HlmsDRDatablock;
struct ControlPointItem;
class Loader;
class MultiLine;
class Shape3D;
class StrReferenceGraph;
class RebarBatch;
class TextBatch;

// One building: its floors from the bottom up and the values its recognition and floor stacking
// use.
struct BuildingRecord {
    std::vector<std::shared_ptr<BaseObject>> floors;
    // Set: the drawing exports write binary DXF; clear: text DXF. Kept in memory only (the project
    // file holds no such value), so every building starts out writing binary drawings.
    uint8_t flagA = 1;
    int32_t valueB = 0;
    uint8_t flagC = 1;
    float baseLevel = 0.0f;
    int32_t firstStorey = 1;
    float beamPairWidth = 0.6f;
    float wallPairWidth = 0.65f;

    // A new floor standing for that many storeys on top of the others; elevations restacked.
    std::shared_ptr<FloorLayer> addFloor(int32_t storeyCount);
    void restackFloors();
    // The first floor that is visible, drawable and not removed; null when none is.
    BaseObject* shownFloor() const;
};

// Camera view stored with the project.
struct SavedView {
    uint32_t flag = 0;
    std::array<float, 4> orientation{1, 0, 0, 0};  // w, x, y, z
    std::array<float, 3> position{0, 0, 0};
    float orthoWidth = 0, orthoHeight = 0, nearClip = 0, farClip = 0;
    int32_t shownFloor = 0;
    std::array<float, 3> orbitCentre{0, 0, 0};
    float orbitDistance = 0;
};

class ObjectManager : public VORN::Singleton<ObjectManager> {
public:
    ObjectManager();
    ~ObjectManager();

    // The walk over the building's members that the numbering and the settings libraries use
    // (installed as their member source and library users while this manager lives).
    BuildingMembers& buildingMembers() { return *members_; }

    // ---- lifecycle ----------------------------------------------------------------------------
    void reset();
    void clear();
    BuildingRecord& currentBuilding();
    BuildingRecord& building(int index);
    // Takes the record off the list and flags its floors removed; whoever still shares the
    // record (the merge dialog) keeps it alive and sees it is no longer listed.
    void removeBuilding(BuildingRecord* record);
    // The list's own pointer to the record; null once the record is no longer listed.
    std::shared_ptr<BuildingRecord> sharedBuilding(const BuildingRecord* record) const;

    // ---- per-frame work -----------------------------------------------------------------------
    void update(double seconds);
    // Objects whose numbers must be renewed; any thread.
    void queueObjectUpdate(const std::shared_ptr<BaseObject>& object);
    void beginBusy();
    void finishRun();

    // ---- project section ----------------------------------------------------------------------
    void save(ArchiveWriter& writer, int buildingIndex);
    // merge: the floors go into a new building record and the manager's settings stay.
    bool load(Loader& loader, int32_t version, bool merge);
    // The hand-over points of the model archive (objectSaveMode 0: the current building, 1: the
    // verified copy; mode 0 opens, 1 merges); readProject gives 1 on success, 0 on failure.
    void saveProject(ArchiveWriter& writer, int objectSaveMode) { save(writer, objectSaveMode); }
    int readProject(Loader& loader, int32_t version, int mode) { return load(loader, version, mode == 1) ? 1 : 0; }
    void clearModel() { clear(); }
    // The reverse models of a matching not yet committed (building record 1), as one block the
    // project archive appends behind its other sections, where readers that do not know it stop;
    // nothing is written for a building index other than 0 or when no sheet stands for them.
    void saveReverseBuilding(ArchiveWriter& writer, int buildingIndex);
    // Leads that block.
    static constexpr const char* kReverseBuildingTag = "[ReverseModelBuilding]";
    // Set by the project archive while it reads a project that may carry that block behind the
    // objects: load then leaves the sheets' relinking to finishReverseBuilding.
    bool reverseBuildingTrails = false;
    // After an open: the block's floors (block null or not decoding: none, with a console note
    // for the latter) join as building record 1, then the sheets of the first floor take their
    // models back. Never raises.
    void finishReverseBuilding(const std::string* block, int32_t version);
    // The context the records of a project read now are read with (merge: the next building's
    // own prefix).
    RecordMergeContext mergeContextFor(bool merge);
    void resetProjectSettings() { reset(); }

    // ---- smaller services ---------------------------------------------------------------------
    std::shared_ptr<Shape3D> addFreeShape();
    // The auxiliary lines: the live Shape3D children of the free-shape holder (the construction
    // lines of the line and polyline commands).
    std::vector<std::shared_ptr<Shape3D>> auxiliaryLines() const;
    // One new auxiliary line object per line of lines (each a copy of its line), drawn in colour
    // class 6 and shown.
    std::vector<std::shared_ptr<Shape3D>> makeLineObjects(const MultiLine& lines);
    // The floor shapes of the current building are refreshed by the next update.
    void requestFloorShapeRefresh() { floorShapeRefreshPending = 1; }
    uint8_t floorShapeRefreshPending = 0;
    // Set by the property panels of the floors phase: the next update refreshes the recognised
    // results of every floor (labels, colours) and clears it.
    uint8_t recognitionRefreshPending = 0;
    std::vector<std::shared_ptr<BaseObject>> freeShapes() const;
    // One free shape per line, each holding a copy of its line.
    std::vector<std::shared_ptr<Shape3D>> addFreeShapesFromLines(const MultiLine& lines);
    // A capture-marker item of that draw-order class: a hidden one of its pool shown again, or a
    // new one.
    std::shared_ptr<ControlPointItem> acquireMarkerItem(int32_t drawOrderClass);
    std::map<int32_t, std::shared_ptr<ControlPoint2D>> markerPools;
    // The detail mask handed to every floor of every building (nothing while paused).
    void applyDetailFlags();
    // Shows the floor at floorIndex of every building record (-1: every floor), marks the floors
    // when all are shown, shows the merged storey copies in the third work phase, and frames the
    // view; used after a scene change or when a stored view is restored.
    void refreshObjects(int floorIndex);
    // The visibility of every object for the current floor, from the detail mask; nothing while
    // a long run works.
    void refreshVisibility();
    // After a project was opened with a stored view: shows its floor and puts the first render
    // package's camera where it was.
    void applySavedView(int32_t version);
    // Address of the project's page on the web viewer of uploaded projects (host from the global
    // setting kWebViewerHostSetting); empty when the project was never uploaded or no valid host
    // is set.
    std::string webViewLink();
    static constexpr const char* kWebViewerHostSetting = "WebViewerHost";
    void assignUniqueIds();
    uint64_t getProjectId();
    // Both refuse a value outside their range (steel 5000-20000, concrete 1000-5000 kg/m3) or
    // the present one; a new value regenerates every member (requestFullRegeneration).
    bool setRebarDensity(float value);
    bool setConcreteDensity(float value);
    // Every member kind of the current building regenerates at the next frame, so weights and
    // lifting capacities follow a changed density or weight rule.
    void requestFullRegeneration()
    {
        panelsPending = beamsPending = stairsPending = prefabWallsPending = columnsPending = 1;
    }

    // ---- automatic modelling stages and the verification run ------------------------------------
    // The text naming every missing prerequisite of recognition (empty when nothing is missing).
    std::string recognitionPrerequisites() const;
    // Stage 1's floor tasks: each floor searches its part of a copy of the first drawing, on the
    // pool (inline without one); the run ends through the post-load run in mode 1.
    void recogniseFloors(const std::vector<std::shared_ptr<BaseObject>>& floors);
    void runRecognitionStage();
    void runModelGenerationStage(BuildingRecord* building);
    void startVerification();
    // The split step of the verification run, once the copy's floors are recognised: their slab
    // outlines (all but hidden ones) are planned together and each floor of the copy builds its
    // regions from its records, as children of the task (on this thread without one).
    void verificationSplitFloor(class ThreadTaskBase* task);
    void verificationReport();
    void finishVerification();

    // ---- building clash check --------------------------------------------------------------------
    // Every slab region, beam and column of every floor of the current building, floor by floor:
    // their clash results dropped first, then each checked against its neighbours
    // (betweenObjects) and within itself (withinObjects), only inside the clip volume when one is
    // given; the timing printed when asked.
    void checkBuildingClashes(bool report, bool withinObjects, bool betweenObjects,
                              const std::array<VORN::Plane, 6>* clipPlanes);
    // The periodic check of the update: the slab regions of each building's shown floor one of
    // whose panels has its clash-pending flag set, checked with their neighbours.
    void runAutomaticClashCheck();
    // Red crosses at the clash points of the shown floor's reinforcement, one per pair of items;
    // without a shown floor the marks stay as they are.
    void refreshClashMarks();
    // Made on first use, forgotten by clear (the scene owns the renderable).
    DynamicRenderable* clashMarkRenderable = nullptr;
    HlmsDRDatablock* clashMarkDatablock = nullptr;

    // ---- hooks of the window, the project file and the clash processor ---------------------------
    std::function<void(const std::string& text, const std::string& caption)> showErrorBox;
    std::function<bool(const std::string& question)> askYesNo;
    std::function<void(const std::string& path)> saveCheckpoint;  // whole project, auto-save form
    std::function<void(int phase)> switchPhase;
    std::function<void(const std::string& line)> logVerification;
    std::function<void(int buildingIndex)> saveVerifiedCopy;
    std::function<void()> openNextVerificationFile;
    // Replaces the building check's step for one floor (queueing its members and running the
    // processor); unset, the clash processor does it.
    std::function<void(BaseObject& floor, bool first, int tool, bool withinObjects, bool betweenObjects)>
        runClashCheck;
    // Replaces the building check's timing report; unset, the processor prints it.
    std::function<void()> reportClashes;
    // The frame's pieces that refreshObjects drives: the command runner, the main window's object
    // isolation, the floor labels, the building list panel and the graphics system's work phase.
    std::function<void()> cancelCommands;
    std::function<void()> endIsolation;
    std::function<void()> refreshFloorLabels;
    std::function<void()> refreshBuildingList;
    std::function<int32_t()> workPhase;
    int32_t batchState = 0;

    // ---- hooks of the kinds that the update marks and numbers ---------------------------------
    // Sets the regenerate-pending byte of a component of that type flag.
    static void registerPendingMarker(uint32_t typeFlag, std::function<void(BaseObject&)> marker);
    // Numbers the queued objects (the numbering code registers itself).
    std::function<void(const std::vector<BaseObject*>&, uint32_t flags)> renumberObjects;
    // Told the number of each update step that runs (2..14), in order.
    std::function<void(int step)> stepObserver;

    // ---- bar avoidance ----------------------------------------------------------------------------
    // Straightens the bar ends that avoidance re-bends for the beams and panels with bar ends in
    // the box (null: all), with undo when asked, runs the beam bar avoidance with the mode flags
    // (L 0x1, B 0x2, G 0x4, A 0x8, C 0x10, D 0x20) and refreshes the bars. The clearance between
    // bars is avoidDistance (m) when it is not negative, else the setting "RebarAvoidDistance".
    void resolveRebarAvoidance(bool recordUndo, int32_t modes, const std::array<VORN::Plane, 6>* box,
                               float avoidDistance = -1.0f);
    // Marks the bars of every bar group of the current building (or of one object) for refresh.
    void refreshBuildingBars(bool bent, bool panels, bool hoops, BaseObject* only);

    // ---- building-wide operations, numbering and the post-load run ------------------------------
    // Links the rebuilt vertical bars of the columns of every building to the columns above
    // (building/ColumnLinkPass); true when any link task ran. Called by the refresh pass.
    bool runColumnLinkPasses();
    // Opens a loading period: input suspended, picking off, loading flags set, undo cleared.
    void beginLoad();
    // Closes a loading period without the post-load run (a read that failed, the end of a
    // slab-splitting reload, the last step of the run): input and picking back, flags cleared.
    void endLoad();
    // Switches the work phase and places the floors for it.
    void rebuildScene(int phase);
    // Creates, places and fills the floor labels of every shown floor.
    void updateFloorLabels();
    // Starts the panel overlap check, one worker task per floor; the report comes later.
    void checkPanelOverlaps();
    // The overlap report: counts the panels marked overlapping and tells the user.
    void reportPanelOverlaps();
    // Numbers of components of that type (panels and stair parts through their owners) back
    // to -1; record null: the current building.
    void clearNumbers(uint32_t typeFlag, BuildingRecord* record);
    // Numbers identical components when one of that type has no identity group yet.
    void ensureIdentityGroups(uint32_t typeFlag, BuildingRecord* record);
    // Runs the post-load run at the next graphics update.
    void schedulePostLoadRun(int failuresA, int failuresB, int mode, int32_t version);
    void runPostLoad(const PostLoadRequest& request);
    // Regenerates what changed, in waves on the worker pool; false: only shown floors.
    void regenerateDirtyObjects(bool allFloors);
    // Brings every member of every floor up to date before an output reads it: what the frames
    // leave pending on hidden floors (they regenerate only the shown ones) is regenerated, the
    // columns with pending generation steps included, and column bars are linked to the
    // columns above. Application thread; changes nothing that is up to date.
    void regenerateEveryFloorNow();
    void collectFaultyPanelBars(FloorLayer& floor, const std::shared_ptr<BaseObject>& panel, const RebarBatch& batch,
                                int side);
    // The repairs of older panel data the run makes itself (steps c, i and k).
    void repairPanels(char step, BuildingRecord& building);
    // The end of a slab-splitting reload, in place of the post-load run.
    void finishPlateReload();
    // Gives numbers to the components of a kind that have none, in reading order, starting
    // after the highest number of their numbering group (start below 2 counts as 1).
    void autoNumber(uint32_t typeFlag, int64_t start, BuildingRecord* record);
    // The names the per-frame update uses.
    void numberNewComponents(uint32_t typeFlag, int64_t start, BuildingRecord* record)
    {
        autoNumber(typeFlag, start, record);
    }
    void regeneratePending(bool allFloors) { regenerateDirtyObjects(allFloors); }
    static void markStairFlights(const std::vector<std::vector<BaseObject*>>& stairGroups, uint8_t value);
    // The last building record: the one a load has just filled.
    BuildingRecord& newestBuilding();
    ObjectManagerServices& services();
    PostLoadSteps& postLoadSteps();
    // Installed by the program or a test; null: the defaults.
    std::shared_ptr<ObjectManagerServices> serviceOverride;
    std::shared_ptr<PostLoadSteps> postLoadOverride;
    // The plan rectangle numbering sorts a component by (null: its shown world bounds).
    std::function<bool(const BaseObject&, NumberingRect&)> numberingPlanRect;
    // Stair groups of a building (null: every stair a group of its own).
    std::function<std::vector<std::vector<BaseObject*>>(BuildingRecord&)> stairGroupsOf;
    // The beam flag that splits beam groups in two (null: no beam carries it).
    std::function<bool(const BaseObject&)> beamSplitFlag;
    // Where a floor stands in the plan of phase 0 (null: where it stands now).
    std::function<VORN::Vector3(FloorLayer&)> floorPlanPosition;
    // Where a floor's labels go in a phase (null: its display position).
    std::function<FloorLabelPlace(FloorLayer&, int phase)> floorLabelPlace;
    std::shared_ptr<TextBatch> floorLabels;
    std::shared_ptr<Shape3D> sceneMarker;
    uint8_t loading = 0;
    int64_t loadStartTime = 0;
    uint8_t overlapChecked = 0;
    // Floors' panels whose bars were found beyond 100 m.
    std::map<const FloorLayer*, std::vector<FaultyPanelBar>> faultyPanels;
    // Runs on a worker: marks the floor's overlapping panels (checkMarks key 1) (null: none).
    std::function<void(FloorLayer&)> floorOverlapCheck;
    // The floor's own overlap check, the one the program installs above: every live panel of the
    // floor's slab regions loses its overlap marks (key 1); each panel whose outline overlaps
    // another's gets the box where their plan boxes meet. Touches only that floor's panels.
    static void findPanelOverlaps(FloorLayer& floor);

    // ---- fields --------------------------------------------------------------------------------
    std::string docxFolder;
    uint64_t projectId = 0;
    std::string exportText;
    std::string exportAuxText;
    std::array<std::shared_ptr<StrReferenceGraph>, 2> referenceGraphs;
    StrReferenceGraph* currentReferenceGraph = nullptr;
    std::shared_ptr<Shape3D> rootObject;
    std::vector<std::shared_ptr<BuildingRecord>> buildings;
    // The record the last merge read the other project into, until it is folded or removed; the
    // merge works on this one, never on a record by its place in the list (the reverse-model
    // building may stand at the same place).
    std::weak_ptr<BuildingRecord> mergedBuilding;
    // The merged record while it is still listed; null otherwise.
    std::shared_ptr<BuildingRecord> listedMergedBuilding() const;
    uint8_t startFlag = 1;
    uint32_t numberingOptions = 0x00050300;
    int32_t numberingMode = 0;
    uint32_t numberingFlags = 0x100000;
    uint8_t updatePaused = 0;
    uint8_t regroupFloorsPending = 1, panelsPending = 1, beamsPending = 1, stairsPending = 1,
            prefabWallsPending = 1, columnsPending = 1;
    std::set<int32_t> relinkFloors;
    int64_t busySince = 0;
    std::vector<std::shared_ptr<BaseObject>> pendingRenumber;
    // View flags, the display word: 0x1 shows ghosted objects, 0x4 the merged duplicate floors,
    // 0x8 lets the highlight colour replace face colours; wall parts read their display switches
    // from it too (0x200000 their bodies, 0x800000 their faces). Saved views keep it.
    uint64_t viewFlags = 0;
    uint32_t detailMask = 0x9BDFFFFF;
    float liftCoefficientA = 1.2f, liftAngle = 90.0f, liftLength = 600.0f;
    float steelDensity = 7850.0f;
    float rebarWeightFactor = 1.0f;
    // Kilograms per cubic metre of concrete.
    float concreteDensity = 2500.0f;
    float lightSlabDensity = 1450.0f;
    uint8_t includeBarWeight = 0;
    float liftFactorB = 1.5f, liftFactorC = 1.2f, liftFactorD = 1.5f, liftFactorE = 4.0f;
    float liftPercent = 75.0f;
    int32_t liftCount = 3;
    SavedView savedView;
    std::mutex pendingLock;
    float defaultBeamHeight = 0.6f;
    float reservedValueA = 0.01f;
    float reservedValueB = 0.0f;
    // Seconds of frame time summed, and when the next half-second step is due. Doubles, so the
    // sum still grows by a frame after months of uptime.
    double elapsedTime = 0.0;
    double nextTick = 0.0;

    // Stand-ins of the state kept by the main window's viewport and the clash processor, until
    // those come: stored and restored with the project.
    uint32_t viewportVisibilityMask = 0xEFFFFFFF;
    // The rate calculators' choices as saved with the project (read on open, not on merge).
    ZhejiangRecord zhejiangRecord;
    NingboRecord ningboRecord;
    ShanghaiRecord shanghaiRecord;
    // Set by the calculators' window: fills the records from the widgets before a save, and
    // applies them to the widgets (recomputing every score from the loaded model) once an opened
    // project is completely read.
    std::function<void()> collectRateCalculatorRecords;
    std::function<void()> applyRateCalculatorRecords;
    std::vector<std::pair<uint32_t, uint32_t>> clashExceptions;
    uint32_t clashOptionWord = 0;

    // Workers that read floor bodies in parallel (0: one per logical processor).
    unsigned floorLoadWorkers = 0;

    // Show switches of the floors' numbering areas, by kind: slab regions and panels, stairs and
    // flights, prefabricated walls, beams, columns.
    std::array<bool, 5> numberingAreasShown{};
    // Shows the numbering areas of the member kind of the type flag alone (on), or hides them
    // (off); the floors apply the switches again and the scene is redrawn. Flags of no kind
    // change no switch.
    void setNameIDAreaKindShown(uint32_t typeFlag, bool on);

    // Set while a project is being read or a long run works; the frame loop stays out.
    bool busy = false;
    int32_t currentFloor = -1;  // -1: all floors

private:
    std::shared_ptr<BuildingMembers> members_;
};

// True when an entity of the drawing is visible and drawable.
bool hasShownReferenceEntities(const StrReferenceGraph& graph);

}  // namespace zel
