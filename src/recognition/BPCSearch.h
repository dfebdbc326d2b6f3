// The recognised-component store of a floor: eleven result lists, one per component kind, the
// links and overlap conflicts between them, and the floor record's "[BPCSearch]" block.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "geometry/IntervalLists.h"
#include "geometry/Point2d.h"
#include "vorn/core/TRect.h"
#include "vorn/core/Vector2.h"
#include "vorn/core/Vector3.h"

namespace zel {

class ArchiveWriter;
class BaseObject;
class BoundProcessor;
class FloorLayer;
class LineNetwork;
class Loader;
class PairCenterLine_DoublePrecission;
class SearchResult;
class SegmentProcessor;
class StrReferenceGraph;
class TextBatch;
class ThreadTaskBase;
namespace cgal {
class SegmentArrangement;
}

class BPCSearch {
public:
    using ResultList = std::vector<std::shared_ptr<SearchResult>>;

    explicit BPCSearch(FloorLayer* floor = nullptr, StrReferenceGraph* drawing = nullptr);
    // Prunes the lists to the locked results and releases the line sets.
    ~BPCSearch();
    BPCSearch(const BPCSearch&) = delete;
    BPCSearch& operator=(const BPCSearch&) = delete;

    // The kind of the results of list 1..11; 0 for any other number.
    static int32_t kindOfList(int listNumber);
    // List number 1..11 holding results of the kind; 0 when no list does.
    static int listOfKind(int32_t kind);
    // The list 1..11 (created empty on first use).
    ResultList& list(int listNumber) { return results[kindOfList(listNumber)]; }
    // The list, or an empty one when none exists; never creates one.
    const ResultList& list(int listNumber) const;

    // A new result of that kind (1 to 8, 13, 14) owned by this search's floor, appended to the
    // list of its kind; null for any other kind.
    std::shared_ptr<SearchResult> createResult(int32_t kind);
    // Clears the floor's results.
    void reset() { results.clear(); }
    // The result with that running id, or null.
    std::shared_ptr<SearchResult> findResult(uint32_t id) const;

    FloorLayer* floor = nullptr;
    // Lists by the kind of their results.
    std::map<int32_t, ResultList> results;

    // ---- Kinds, links and conflicts ---------------------------------------------------------------
    // Moves a column, wall, precast wall, beam or slab region to the list of kind 1, 2 or 8;
    // false (and nothing changed) for other kinds or a result missing from its list.
    bool changeResultKind(const std::shared_ptr<SearchResult>& result, int32_t kind);
    // Records the overlap conflicts of a hand-made result with the lists its kind names.
    void linkNewResult(const std::shared_ptr<SearchResult>& result);
    // Connects the result with the results of the lists its kind names whose outlines meet it.
    void linkResult(const std::shared_ptr<SearchResult>& result);
    void linkResultsOfList(const ResultList& list);
    // Empties the connections of the main lists, then links list 1 to 5 again.
    void rebuildLinks();
    // rebuildLinks in three steps, the middle one for any thread once the first is done: every
    // result's connections cleared and its candidates found, the outline tests of one result
    // (writing only that result's entry), then the links made in order. The lists stay unchanged
    // from the first step to the last.
    struct LinkPass;
    std::shared_ptr<LinkPass> beginLinkPass();
    void testLinks(LinkPass& pass, size_t source) const;
    static size_t linkSourceCount(const LinkPass& pass);
    void applyLinkPass(const LinkPass& pass);
    void applySearchResultsAfterLoad();
    // Keeps the locked, not hidden results of the main lists and list 11, and the items they link.
    void keepLockedResults();
    void setVisible(bool visible);
    std::vector<std::pair<std::shared_ptr<SearchResult>, std::shared_ptr<SearchResult>>> conflictPairs() const;
    bool hasOpenConflict() const;
    bool allResultsHidden() const;
    struct ModelledEntry {
        SearchResult* result = nullptr;
        int32_t slabSupports = 0;
        int32_t beamSupports = 0;
        int32_t outlinePoints = 0;
    };
    std::vector<ModelledEntry> collectModelledBeamsAndSlabs() const;
    void assignMissingCableBoxSettings();
    // Outline overlap tests run by the link and conflict passes (for measurements).
    static inline std::atomic<uint64_t> polygonTests{0};
    // Refreshes the results with a dirty flag (the frame update's recognition phase).
    void refreshDirtyResults();

    // ---- The block of the floor record -----------------------------------------------------------
    // Writes the tag "[BPCSearch]" and the eleven lists in file order, each as the count of its
    // results that are not hidden and their records.
    void save(ArchiveWriter& writer) const;
    // Reads the block of a file of that version and restores the links between its results.
    // Raises LoaderError when short or malformed. Another tag is consumed and leaves the lists.
    void load(Loader& loader, int32_t version);
    // The reading part of load: the records of the lists and the links between them, without the
    // edge-hole cuts and the passes after loading; false (lists unchanged) for another tag.
    bool readRecords(Loader& loader, int32_t version);
    // The results read so far under their stored ids, in reading order.
    using StoredIds = std::vector<std::pair<int32_t, std::shared_ptr<SearchResult>>>;
    void readResultList(Loader& loader, int32_t version, ResultList& list, StoredIds& byId);

    // ---- Line sets of a search run -----------------------------------------------------------------
    static constexpr int kLineSetCount = 12;
    // Layer categories of the line sets in the order prepareLineSets makes them: axis lines,
    // columns, cast-in-place walls, precast walls, beams, slab split lines, holes, holes keeping
    // the bottom bars, cable boxes, water stops, slab outlines, reinforcement bars.
    static constexpr std::array<int32_t, kLineSetCount> kLineSetCategories{7, 0, 4, 8, 1, 9, 2, 3, 5, 6, 17, 18};
    // Input drawing of the searches (not owned); null: nothing can be searched.
    StrReferenceGraph* drawing = nullptr;
    // One line set per category of kLineSetCategories, from prepareLineSets to releaseLineSets.
    std::array<std::unique_ptr<SegmentProcessor>, kLineSetCount> lineSets;
    // Centre-line network of the beam stage; same lifetime as the line sets.
    std::unique_ptr<LineNetwork> network;
    // The line set of the layer category, or null when there is none (not prepared).
    SegmentProcessor* lineSet(int32_t category) const;
    // Builds the twelve line sets from the drawing's category lists: collinear pieces merged
    // (0.5 degree, 0.001), ends extended (columns and walls 0.01, items 0.001), and the wall and
    // beam sets paired into centre lines between 0.05 (beams 0.1) and the building's limit.
    void prepareLineSets();
    // What the line sets are made from: the drawing's category lists (looked up, and so made
    // when missing, on one thread before any set is built) and the pairing limits.
    struct LineSetInputs {
        std::array<const std::vector<std::shared_ptr<BaseObject>>*, kLineSetCount> entities{};
        float maxBeamWidth = 0;
        float maxWallThickness = 0;
    };
    LineSetInputs lineSetInputs();
    // Builds line set i of kLineSetCategories (the axis set, set 0, first: the others refer to
    // it); sets apart may be built on different threads.
    void buildLineSet(int i, const LineSetInputs& inputs);
    // The sets the column and wall stages read (axes, columns, both wall kinds); the others are
    // built by tasks beside the column stage.
    static constexpr int kEarlyLineSets = 4;
    // Adds to the drawing the empty category entries prepareLineSets would add: done before the
    // drawing is shown by the frame, the search then only reads the category map.
    static void addLineSetCategories(StrReferenceGraph& drawing);
    // Deletes the line sets and the network.
    void releaseLineSets();
    // A line set of drawing items as the item searches take it: collinear pieces merged, ends
    // extended by `extension`; each segment keeps its item's cable-box and water-stop records.
    static std::unique_ptr<SegmentProcessor> buildItemLineSet(const std::vector<std::shared_ptr<BaseObject>>& items,
                                                              double extension);
    // The widest beam and the thickest wall the pairing looks for, from the floor's building
    // (0.6 and 0.65 when there is none); installed by the floor layer.
    static inline void (*buildingLimits)(const FloorLayer* floor, float& maxBeamWidth, float& maxWallThickness) = nullptr;
    void limits(float& maxBeamWidth, float& maxWallThickness) const;

    // ---- Search regions and the column search -------------------------------------------------------
    // Region rectangles: left = minimum x, top = maximum y, right = maximum x, bottom = minimum y.
    using Region = VORN::FloatRect;
    std::vector<Region> regions;
    // One slot per task of the running stage; each task writes only its own slots.
    std::array<std::vector<ResultList>, 5> outputs;
    // Appends {min x - 0.001, max x + 0.001} and the same in y for every segment of the set.
    static void collectLineExtents(const SegmentProcessor& lineSet, IntervalList& xIntervals, IntervalList& yIntervals);
    // Cut positions of one axis for at most cellCount cells, all in gaps between the sorted,
    // disjoint intervals: the first lo, cuts in the gaps nearest below each step, the last hi.
    static void placeRegionCuts(const IntervalList& intervals, int cellCount, std::vector<float>& cuts);
    // True: the arrangements made for a few probes each (a column region's, a beam pair's, a slab's
    // item lines') locate their faces by walking; false: with landmarks, the former form, kept to
    // compare runs with. Both find the same face for every point.
    bool fewProbesByWalk = true;
    // The grid of search regions over the column and wall lines: one cell per started 200
    // segments along an axis, at most 5; no region when there are no such lines.
    std::vector<Region> computeSearchRegions() const;
    // Columns of one region: the closed column outlines lying strictly inside it.
    int searchColumnsInRegion(ThreadTaskBase* task, const Region& region, ResultList& out) const;
    // Results (kind 0) from the shapes the arrangement encloses inside the box {min x, min y,
    // max x, max y}; the box's own rectangle is never taken as a shape.
    void collectRegionOutlines(cgal::SegmentArrangement& arrangement, ResultList& out, const float box[4]) const;
    // A result (kind 0) from the bounded face around the plan point; null when there is none or
    // its outline keeps no more than three points.
    std::shared_ptr<SearchResult> resultFromFaceAt(const Point2d& point, cgal::SegmentArrangement& arrangement) const;
    // Appends the source results whose outline overlaps none of target's first compareCount.
    static void appendDistinctResults(const ResultList& source, ResultList& target, size_t compareCount);
    // The literal scan of appendDistinctResults (benchmark baseline).
    static void appendDistinctResultsLinear(const ResultList& source, ResultList& target, size_t compareCount);
    static int markResultRefreshTask(ThreadTaskBase* task, SearchResult& result);

    // ---- Wall search ------------------------------------------------------------------------------
    // Cast-in-place walls (kind 2) and precast walls (kind 8) of one region from the faces along
    // the wall pairs; precast outlines must lie on precast lines, cast-in-place duplicates of
    // precast walls go, and precast rectangles sharing an edge are joined into one wall whose
    // joints become its split lines.
    int searchWallsInRegion(ThreadTaskBase* task, const Region& region, ResultList& castOut, ResultList& precastOut) const;
    // Walks along the pair's centre line and takes the faces it passes through as results of the kind.
    void walkWallPair(cgal::SegmentArrangement& arrangement, const Region& region,
                      const PairCenterLine_DoublePrecission& pair, ResultList& out, int32_t kind) const;
    // Gives each result the centre lines of the pairs whose middle lies strictly inside it.
    static void attachWallCentreLines(const SegmentProcessor& lineSet, const ResultList& results);
    // Corners two current outlines share (within 0.001): count 0 when none; otherwise the first
    // shared corner and, with count > 1, a neighbouring shared one, the greater (x, then z) first.
    struct WallContact {
        VORN::Vector3 first{0, 0, 0};
        VORN::Vector3 second{0, 0, 0};
        int32_t count = 0;
    };
    static WallContact sharedCorners(const SearchResult& a, const SearchResult& b);
    // Joins the precast rectangles of the list that share an edge (see searchWallsInRegion).
    void joinPrecastWalls(ResultList& precast) const;

    // ---- Beam search ------------------------------------------------------------------------------
    // One entry per centre-line pair of the beam stage: the pair and its new beam, or {null, null}.
    using PairEntry = std::pair<PairCenterLine_DoublePrecission*, std::shared_ptr<SearchResult>>;
    std::vector<PairEntry> pairResults;
    // The first result of lists 1 to 5 (in that order) holding the plan point; with
    // skipLocked, locked results do not count.
    SearchResult* findContainer(const VORN::Vector2& point, bool skipLocked) const;
    // A beam (kind 3) along the pair unless the pair was merged away or lies within unlocked
    // components already: its outline is the face around the pair's middle in a small
    // arrangement of its long sides, its end supports and its neighbours (the pulled-in
    // rectangle when there is no such face).
    int searchBeamAlongPair(ThreadTaskBase* task, PairCenterLine_DoublePrecission* pair, PairEntry& out) const;
    // True when searchBeamAlongPair makes a beam along the pair (it was not merged away and
    // does not lie within unlocked components already).
    bool beamPairSearched(const PairCenterLine_DoublePrecission* pair) const;

    // ---- Slab region search -----------------------------------------------------------------------
    // Slab regions (kind 4) between the beam pairs, columns and walls, appended to list 5; the
    // list then keeps the regions more than 0.3 wide and deep, and every locked one.
    void searchSlabs(ThreadTaskBase* task);
    void searchSlabRegions(ThreadTaskBase* task, const std::vector<PairEntry>& pairs,
                           const std::vector<SearchResult*>& outlineResults);
    // The arrangement of everything that bounds a slab (the outlines, the kept beams' long edges
    // and the pairs' sides), built with its point location, and the kept beams' edges to probe
    // beside; the inputs it was made from, to check that it still fits them (only those with
    // inputsOnly).
    struct SlabArrangement;
    std::shared_ptr<SlabArrangement> buildSlabArrangement(const std::vector<const PairCenterLine_DoublePrecission*>& pairs,
                                                          const std::vector<SearchResult*>& outlineResults,
                                                          bool inputsOnly = false) const;
    // Probes the arrangement beside every pair and kept beam edge for new slab regions (see
    // searchSlabs).
    void probeSlabRegions(ThreadTaskBase* task, const std::vector<PairEntry>& pairs, SlabArrangement& prepared);
    // The results of lists 1 to 3, whose outlines bound slabs.
    std::vector<SearchResult*> slabBoundingResults() const;
    // The slab arrangement of the run, built by a task of the beam stage beside the beam tasks
    // (its inputs are final once the beam stage begins); the slab stage builds its own when there
    // is none or it was made from other inputs.
    std::shared_ptr<SlabArrangement> slabArrangement;
    // False: the slab stage builds its arrangement itself, after the beam stage.
    bool slabArrangementBesideBeams = true;
    // When set, the slab stage runs it in place of its own region search (with the pairs kept
    // and the results of lists 1 to 3): the tests put a plain form of the search there to
    // compare runs with.
    static inline void (*replacedSlabRegionSearch)(BPCSearch& search, ThreadTaskBase* task,
                                                   const std::vector<PairEntry>& pairs,
                                                   const std::vector<SearchResult*>& outlineResults) = nullptr;
    // The task of the beam stage that builds slabArrangement.
    int buildSlabArrangementBesideBeams();
    // The result of lists 1 to 5 holding the point, else a new slab from the face around it
    // (appended to list 5 with addToList); null on a line or outside every bounded face.
    std::shared_ptr<SearchResult> findOrCreateSlabAt(const Point2d& point, cgal::SegmentArrangement& arrangement,
                                                     bool addToList);

    // ---- Slab contents ------------------------------------------------------------------------------
    // A cable box or water stop found on a worker, with the name of the settings record its symbol
    // carries; the record is looked up (or made) and the item sized to it on one thread
    // (applyItemSetting), as the settings library is not for workers to change.
    struct PendingItemSetting {
        std::shared_ptr<SearchResult> item;
        std::string name;
        bool named = false;
    };
    // Holes, holes keeping the bottom bars, cable boxes, water stops and slab-outline items of a
    // slab, then its edge holes cut; the item sets are read only.
    int searchSlabContents(ThreadTaskBase* task, const std::shared_ptr<SearchResult>& slab, const SegmentProcessor& holeLines,
                           const SegmentProcessor& keptBarHoleLines, const SegmentProcessor& cableBoxLines,
                           const SegmentProcessor& waterStopLines, const SegmentProcessor& outlineLines,
                           ResultList& holesOut, ResultList& keptBarHolesOut, ResultList& cableBoxesOut,
                           ResultList& waterStopsOut, ResultList& outlineItemsOut,
                           std::vector<PendingItemSetting>* pendingSettings) const;
    // The items of the kind (5, 6, 7, 13 or 14) that the lines near the slab enclose, linked to
    // the slab and appended to out. Cable boxes and water stops must lie wholly inside the slab;
    // with pendingSettings their records are left for applyItemSetting, else applied at once.
    int findItemsInSlab(ThreadTaskBase* task, const std::shared_ptr<SearchResult>& slab, const SegmentProcessor& lineSet,
                        int32_t kind, ResultList& out, bool sizeCheck, bool probeLines,
                        std::vector<PendingItemSetting>* pendingSettings) const;
    // Gives a cable box (7) or water stop (13) its settings record (the named one, a new cable-box
    // record of that name, or "Missed") and sizes its outline to the record.
    static void applyItemSetting(const PendingItemSetting& pending);
    // Cable boxes and water stops of the slab-content tasks, one list per task.
    std::vector<std::vector<PendingItemSetting>> pendingItemSettings;
    // Appends the segments at least half the slab's smaller side long that run inside the slab
    // shrunk by 0.06 to its split lines (emptied first with replace); true when any was.
    static bool collectSplitLines(SearchResult& slab, const SegmentProcessor& lineSet, bool replace);
    // Replaces the slab's bar lines by the segments (about 0.3 long or more) inside the slab
    // shrunk by 0.026; true when any segment lies inside, long or short.
    static bool collectBarLines(SearchResult& slab, const SegmentProcessor& lineSet);

    // ---- Result labels in the scene ------------------------------------------------------------------
    // Two labels per beam of list 4 (elements 2j and 2j + 1 for beam j) and one per
    // prefabricated column of list 1, in batches made once and reused; each refresh runs only
    // when its flag is set, and clears it. Application thread only.
    void refreshBeamLabels();
    void refreshColumnLabels();
    std::shared_ptr<TextBatch> beamLabels;
    std::shared_ptr<TextBatch> columnLabels;
    // The room labels of slab regions and the type labels of 2D walls (made anew at every slab
    // refresh, by the building layer) and the placer that keeps them apart (made once).
    std::shared_ptr<TextBatch> slabLabels;
    std::shared_ptr<BoundProcessor> labelPlacer;
    bool slabLabelsDirty = true;
    bool beamLabelsDirty = true;
    bool columnLabelsDirty = true;
    // Hangs a new label batch under the floor's scene node (which registers it with the overlay);
    // installed by the floor layer. Without it the batch is registered with the overlay as it is.
    static inline void (*attachLabelBatch)(FloorLayer* floor, const std::shared_ptr<TextBatch>& batch) = nullptr;
    // Takes the label batches out of the overlay and drops them (the next refresh makes new
    // ones); the refresh flags are set.
    void releaseLabelBatches();

    // ---- Column detail search ------------------------------------------------------------------------
    // Column detail drawings of a search object without floor: every column outline (layer
    // category 10) enclosed in the rectangle (x and z of the two corners) becomes a result of
    // kind 9 in list 11 holding the longitudinal bars inside it (category 11) joined into chains
    // and the hoop lines inside it (category 12). False, with the lists unchanged, when the
    // drawing has no outline or no bar line.
    bool searchColumnDetails(const VORN::Vector3& minCorner, const VORN::Vector3& maxCorner);
    // Copies the polylines of the entities whose middle (between first and last vertex) lies
    // strictly inside the result's outline: target 1 joins them into the result's barChains
    // (open lines meeting end to end become one, a chain ending where it starts is closed),
    // target 2 appends them to its hoopLines.
    static void assignDetailLines(const std::shared_ptr<SearchResult>& result,
                                  const std::vector<std::shared_ptr<BaseObject>>& entities, int target);
    // A line set of drawing entities: collinear pieces merged within angle and distance
    // tolerances, ends extended by `extension`.
    static std::unique_ptr<SegmentProcessor> buildLineSet(const std::vector<std::shared_ptr<BaseObject>>& entities,
                                                          double angle, double distance, double extension);

    // ---- The search run ------------------------------------------------------------------------------
    // Searches the drawing for columns, walls, beams, slab regions and their contents, appending
    // to the lists (prune them with keepLockedResults first). With a task the stages fan out on
    // the worker pool and run returns once the first is queued; without one everything runs here,
    // with the same lists in the same order. False (nothing done) without a drawing.
    bool run(ThreadTaskBase* task);
    // The stage steps; each runs when the last task of the stage before has finished.
    void beginWallStage(ThreadTaskBase* task);
    void beginBeamStage(ThreadTaskBase* task);
    // The beam stage from the cut pairs on: crossings split, the network, the beam tasks.
    void connectBeamPairs(ThreadTaskBase* task);
    // True: with a task and many beam pairs, the pairs are cut by the outlines in tasks on the
    // workers; false: the stage step cuts them (the former form, kept to compare runs with).
    bool beamCutsOnWorkers = true;
    // The beam tasks and the slab arrangement beside them, over the connected network.
    void searchBeamsAlongNetwork(ThreadTaskBase* task);
    // True: with a task and many network lines, the line ends take their outlines in tasks on
    // the workers; false: connectEnds runs whole on the stage's thread (the former form, kept to
    // compare runs with).
    bool endOutlinesOnWorkers = true;
    void beginSlabStage(ThreadTaskBase* task);
    void finishAfterLinks(ThreadTaskBase* task);
    void finishSearch(ThreadTaskBase* task);
    void completeProgress(ThreadTaskBase* task);
    // Set from run until the last step: the lists belong to the workers, and the frame refresh,
    // labels and commands leave the floor alone.
    std::atomic<bool> running{false};
    bool isRunning() const { return running.load(std::memory_order_acquire); }
    // The model objects' detail flags follow their results' prefabrication state; run on the
    // application thread once a run with a task has finished.
    void applyPrefabToModels();
    // The floor's notation search at the end of a run; installed by the notation code.
    static inline void (*notationSearch)(BPCSearch& search) = nullptr;
    bool changed = false;
    // Marks the results as changed (a member made from them went or came back).
    void markDirty() { changed = true; }

private:
    std::mutex mutex;
};

}  // namespace zel
