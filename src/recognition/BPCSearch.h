// The recognised-component store of a floor: eleven result lists, one per component kind, the
// links and overlap conflicts between them, and the floor record's "[BPCSearch]" block.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "vorn/core/Vector2.h"

namespace zel {

class ArchiveWriter;
class FloorLayer;
class Loader;
class SearchResult;
class ThreadTaskBase;

class BPCSearch {
public:
    using ResultList = std::vector<std::shared_ptr<SearchResult>>;

    explicit BPCSearch(FloorLayer* floor = nullptr) : floor(floor) {}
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
    void readResultList(Loader& loader, int32_t version, ResultList& list,
                        std::map<int32_t, std::shared_ptr<SearchResult>>& byId);

    // ---- The search pass ------------------------------------------------------------------------
    // Runs the component search over the floor's drawing; true on success. The search code
    // installs `engine`; without one nothing can be searched and the pass fails.
    bool search(ThreadTaskBase* task);
    static inline std::function<bool(BPCSearch&, ThreadTaskBase*)> engine;
    bool changed = false;
    // Marks the results as changed (a member made from them went or came back).
    void markDirty() { changed = true; }

    // ---- Openings on a slab region ----
    using PlanSegment = std::pair<VORN::Vector2, VORN::Vector2>;  // plan points (x, z)
    // Results of the kind made from the segments near the region result (its outline box grown
    // by 0.11): each connected group of crossing or touching segments gives one result whose
    // outline is the convex hull of their crossing points. Cable boxes (7) and water stops (13)
    // are kept only when wholly inside the region's outline; with sizeFilter a result at least as
    // large as the region box less 0.25 each way is dropped. The results are linked to the
    // region (cable boxes and water stops in their own lists) and appended to `out`; they are not
    // put into the engine's lists.
    void findOpenings(const std::shared_ptr<SearchResult>& region, const std::vector<PlanSegment>& segments,
                      int32_t kind, std::vector<std::shared_ptr<SearchResult>>& out, bool sizeFilter);

private:
    std::mutex mutex;
};

}  // namespace zel
