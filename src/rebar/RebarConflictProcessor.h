// The bar clash check: members are queued to be checked against themselves or in pairs, then
// `run` turns all their reinforcement into one flat list of world points with radii, builds the
// item pairs worth testing and tests every pair segment against segment, on worker threads or
// as a GPU compute job. Every hit ends up as a clash entry on both items. Entry points run on
// the application thread; `run` returns only when every batch is done.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "rebar/ClashKernel.h"
#include "vorn/core/Plane.h"
#include "vorn/core/Vector3.h"

namespace VORN {
class UniformScalableTask;
class WorkerSet;
}  // namespace VORN

namespace zel {

class BaseObject;
class ComputeJobManager;
class ComputerShaderJob;
class ConflicData_Base;
class RebarBatch;

struct ClashHit {
    VORN::Vector3 point = VORN::Vector3::ZERO;
    uint16_t edgeIndex = 0;
    ConflicData_Base* other = nullptr;  // null: a panel outline
};

struct ClashItemRecord {
    std::shared_ptr<ConflicData_Base> item;  // held for the run
    BaseObject* panel = nullptr;             // the slab panel, set instead of item on a panel-outline record
    int32_t firstVertex = 0;
    int32_t vertexCount = 0;
    std::vector<ClashHit> hits;
};

struct ClashCandidate {
    uint8_t withClearance = 0;
    uint32_t recordA = 0;
    uint32_t recordB = 0;
};

// The slab settings the check reads for a panel or a slab region.
struct ClashSlabSettings {
    int32_t outBarType = 1;
    float protectiveLayer = 0.015f;
    bool liftingRingReinforcement = false;
};

// Extra clearance between two members, from the setting "RebarAvoidDistance" (mm, 0..100,
// default 10), in metres.
float getRebarAvoidDistance();
// Rounds to whole mm, clamps to 0..100 and stores it when it changed; returns the getter's value.
float setRebarAvoidDistance(float metres);

class RebarConflictProcessor {
public:
    // Type flags of the members the check knows.
    static constexpr uint32_t kRegionFlag = 0x80000, kPanelFlag = 0x100000, kBeamFlag = 512, kColumnFlag = 8192,
                              kWallFlag = 0x4000, kPrefabWallFlag = 0x8000;
    // Above this many candidates the automatic mode takes the GPU; CPU chunks hold at most this many.
    static constexpr uint64_t kGpuThreshold = 0x40000, kCpuChunk = 0x400000;
    static constexpr uint32_t kSelfMask = 0xFFCB0F7F, kBarKinds = 0x41329;

    RebarConflictProcessor();
    ~RebarConflictProcessor();
    RebarConflictProcessor(const RebarConflictProcessor&) = delete;
    RebarConflictProcessor& operator=(const RebarConflictProcessor&) = delete;

    static RebarConflictProcessor* instance();

    void addSelfCheckObject(const std::shared_ptr<BaseObject>& member, bool skipRefresh);
    void addNeighbourPairs(const std::shared_ptr<BaseObject>& member, bool skipRefresh);
    // Queues the pair (lower identity first) when its type pair is enabled and, with boxTest,
    // the clip rule holds.
    void addPair(const std::shared_ptr<BaseObject>& a, const std::shared_ptr<BaseObject>& b, bool boxTest,
                 bool skipRefresh);
    void run(bool resetTimers, int32_t mode);
    void reportTiming() const;
    void setTypePair(bool on, int32_t index);
    bool isTypePairEnabled(const BaseObject& a, const BaseObject& b) const;
    static std::vector<RebarBatch*> collectClashGroups(const BaseObject& member);
    static void clearObjectClashResults(const BaseObject& member);

    // Worker threads of the CPU path (0: one per logical processor). Ignored while taskRunner
    // is set.
    void setWorkerCount(size_t count);
    size_t workerCount() const;

    // ---- fields ----------------------------------------------------------------------------------
    std::array<VORN::Plane, 6> clipPlanes{};
    bool clipActive = false;
    bool useFullShape = true;
    int32_t pendingGpuBatches = 0;
    bool usedGpu = false;
    std::vector<std::pair<int32_t, int32_t>> typePairs{{0x100000, 0x100000}, {512, 0x100000}};
    uint32_t kindMask = 0xFFFFFFFF;
    bool checkWithinGroup = false;
    // Clearance between members for the next runs in metres, set by a caller that works with its
    // own distance (bar avoidance); negative: the user's setting.
    float workingAvoidDistance = -1.0f;
    // Item pairs whose range boxes cannot meet are dropped before the segment test, which would
    // reject them first thing: the same hits from far fewer tasks. Off, every item pair of
    // meeting groups becomes a task.
    bool pruneItemPairs = true;
    std::vector<std::shared_ptr<BaseObject>> selfObjects;
    std::vector<std::pair<std::shared_ptr<BaseObject>, std::shared_ptr<BaseObject>>> objectPairs;
    std::vector<ClashVertex> vertices;
    std::vector<ClashItemRecord> itemRecords;
    uint64_t barItemCount = 0;
    std::vector<ClashCandidate> candidates;
    std::vector<ClashTask> tasks;

    // ---- wiring to the rest of the program ---------------------------------------------------------
    // Runs a task on the engine's worker threads (the scene manager's executeUserScalableTask);
    // unset, the processor's own workers run it.
    std::function<void(VORN::UniformScalableTask&)> taskRunner;
    // Busy state on (true) and off: the window's busy counter, the busy flag and picking.
    std::function<void(bool)> busyHook;
    // One forced engine frame around the dispatch of pending compute jobs.
    std::function<void()> forceFrame;
    // Called after a run when the clash markers are shown.
    std::function<void()> refreshMarkers;
    // Slab settings in force for a panel or region; unset, the defaults.
    static inline std::function<ClashSlabSettings(const BaseObject&)> slabSettings;
    // Whether an isolation is active in the main window.
    static inline std::function<bool()> isolationActive;
    // The compute jobs; unset, the process-wide manager.
    ComputeJobManager* computeJobs = nullptr;

    // Time of the last check in microseconds: preparation and total.
    static inline std::atomic<int64_t> prepareMicros{0}, totalMicros{0};

    // ---- GPU batches (used by the compute job) ---------------------------------------------------
    void runGpuBatch(uint64_t start, uint64_t count);
    void onGpuBatchFinished(const void* data, uint64_t bytes, ComputerShaderJob& job);

private:
    struct GroupData;
    struct MemberData;
    struct RecordInfo;
    struct OwnerTransforms;

    uint64_t identityOf(const BaseObject* object);
    bool passesClip(const BaseObject& member) const;
    void queueSelf(const std::shared_ptr<BaseObject>& member, bool skipRefresh);
    void addPairsWithGroup(const std::shared_ptr<BaseObject>& a, const class SearchResult& group);
    void prepare();
    void buildRecords();
    void fillPoints();
    void buildCandidates();
    void runCpu();
    bool runGpu();
    void distributeResults(const ClashResult* results, uint64_t start, uint64_t count);
    void applyResults();
    void finish();
    void parallel(const std::function<void(size_t, size_t)>& body);
    void parallelRange(size_t n, const std::function<void(size_t, size_t)>& body);

    bool running_ = false;
    bool skipRefresh_ = false;
    std::unordered_map<const BaseObject*, uint64_t> identities_;
    std::vector<MemberData> members_;
    std::vector<GroupData> groups_;
    std::vector<RecordInfo> recordInfo_;
    std::unique_ptr<OwnerTransforms> otherTransforms_;  // owners other than the item's group
    std::unique_ptr<VORN::WorkerSet> workers_;
    size_t workerCount_ = 0;
    int64_t startMicros_ = 0;
};

}  // namespace zel
