// The recognised-component store of a floor: search results by kind. This version creates and
// keeps results; the component search itself comes with the recognition code.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "vorn/core/Vector2.h"

namespace zel {

class ArchiveWriter;
class Loader;
class SearchResult;
class ThreadTaskBase;

class BPCSearch {
public:
    // A new result of that kind, appended to the list of the kind.
    std::shared_ptr<SearchResult> createResult(int32_t kind);
    // Clears the floor's results.
    void reset() { results.clear(); }
    // The result with that id, or null.
    std::shared_ptr<SearchResult> findResult(uint32_t id) const;

    std::map<int32_t, std::vector<std::shared_ptr<SearchResult>>> results;

    // ---- The engine's block of the floor record ----
    // Writes the tag "[BPCSearch]" and the result lists in file order, each as a count and its
    // records. Result records are not written by this version: every count is 0.
    void save(ArchiveWriter& writer) const;
    // Reads the block of a file of that version (lists added later are skipped by older
    // versions). Raises LoaderError when short, on a negative count, and for lists holding
    // results, whose records cannot be read here yet; the engine is unchanged then. Otherwise
    // the file's (empty) lists replace the engine's.
    void load(Loader& loader, int32_t version);

    // ---- Kinds and the search pass ------------------------------------------------------------
    // Moves the result out of any other kind's list into the list of that kind (1, 2 or 8) and
    // sets its kind.
    void moveResultToKind(const std::shared_ptr<SearchResult>& result, int32_t kind);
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
};

}  // namespace zel
