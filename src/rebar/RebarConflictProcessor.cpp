/*
 * Finds where bars, their end plates and truss bars of queued members meet or come closer than the
 * avoid distance, or touch a panel's outline, and stores each hit on the items involved. Callers
 * queue members and pairs first; run() then flattens their items into one vertex array, selects
 * candidate pairs by boxes and tests them on the GPU or on worker threads. Records, record infos,
 * candidates and tasks refer to one another by index, so their order must hold through a run.
 * Transforms, truss rebuilds and hit lists are handled on the calling thread, and finish() empties
 * the queues afterwards.
 */
#include "rebar/RebarConflictProcessor.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "foundation/CurrentUser.h"
#include "foundation/LogBase.h"
#include "foundation/Settings.h"
#include "geometry/MultiLine.h"
#include "geometry/SpatialTests.h"
#include "model/BaseObject.h"
#include "rebar/AnchorPlate.h"
#include "rebar/BarOwnerServices.h"
#include "rebar/ComputeJobManager.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "recognition/SearchResult.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/UniformScalableTask.h"
#include "vorn/core/WorkerSet.h"
#include "vorn/gl/GL3PlusVaoManager.h"
#include "vorn/gl/HlmsCompute.h"

namespace zel {

namespace {

RebarConflictProcessor* gProcessor = nullptr;

// Counting and writing must both split arcs at this level, or a record's reserved range would not
// match the points written into it.
constexpr int kArcLevel = 16;
// Bits tested against kindMask, which also holds the bar kinds. An item whose bit is off gets no
// points and so never becomes a candidate.
constexpr uint32_t kTrussKind = 2, kPlateKind = 4, kOutlineKind = 64;
constexpr int32_t kDefaultAvoidMm = 10;

// Cached "RebarAvoidDistance" in mm; -1 until first read.
std::atomic<int32_t> gAvoidMm{-1};

// The steady clock does not jump when the system time is changed. Its values mean nothing alone;
// only differences between two calls are used.
int64_t nowMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int32_t clampAvoidMm(int64_t mm) { return static_cast<int32_t>(std::clamp<int64_t>(mm, 0, 100)); }

// Reads the user's setting once and serves the cached value afterwards, so a setting changed
// elsewhere is not noticed until setRebarAvoidDistance() stores a new one. Missing or unparsable
// text gives the default of 10 mm.
int32_t avoidMm()
{
    int32_t mm = gAvoidMm.load();
    if (mm >= 0)
        return mm;
    mm = kDefaultAvoidMm;
    const std::string text = getSettingValue(currentUserName(), "RebarAvoidDistance");
    if (!text.empty()) {
        long long v = 0;
        const char* end = text.data() + text.size();
        // Parsing stops at the first character that is no digit and the tail is ignored: "12.5"
        // gives 12, "250" is clamped to 100, "-5" becomes 0. A number too large for the type
        // reports an error and leaves the default.
        const auto r = std::from_chars(text.data(), end, v);
        if (r.ec == std::errc())
            mm = clampAvoidMm(v);
    }
    gAvoidMm.store(mm);
    return mm;
}

bool isPlateBar(int32_t kind) { return kind == RebarKind::Bend || kind == RebarKind::BendStructural; }

}  // namespace

// World transform of a scene node's owner, applied as position + orientation * (scale * v). In a
// named namespace: the processor's run data, a type of external linkage, holds it.
namespace clashframe {
struct Transform {
    VORN::Vector3 position = VORN::Vector3::ZERO;
    VORN::Quaternion orientation = VORN::Quaternion::IDENTITY;
    VORN::Vector3 scale = VORN::Vector3::UNIT_SCALE;

    VORN::Vector3 apply(const VORN::Vector3& v) const
    {
        // Scale comes first, in the object's own axes, then rotation, then the shift. With scale 2
        // along x, no rotation and position (1, 0, 0), the point (3, 0, 0) lands at (7, 0, 0).
        const VORN::Vector3 s(v.x * scale.x, v.y * scale.y, v.z * scale.z);
        return position + orientation * s;
    }
};
}  // namespace clashframe

namespace {

using clashframe::Transform;

// A null object gives the identity transform, so an item without an owner is tested in the
// coordinates it is stored in.
Transform transformOf(const BaseObject* object)
{
    Transform t;
    if (object)
        object->worldTransform(t.position, t.orientation, t.scale);
    return t;
}

// The settings come through a hook that may not be installed; the defaults of ClashSlabSettings
// then apply to every slab.
ClashSlabSettings slabSettingsOf(const BaseObject& object)
{
    return RebarConflictProcessor::slabSettings ? RebarConflictProcessor::slabSettings(object) : ClashSlabSettings{};
}

// A panel's outline in force; empty while the slab members have not installed their services.
const MultiLine& activeOutlineOf(const BaseObject& panel)
{
    static const MultiLine none;
    const MultiLine* outline = barOwnerServices().activeOutline(panel);
    return outline ? *outline : none;
}

std::vector<std::shared_ptr<BaseObject>> livePanels(const BaseObject& region)
{
    std::vector<std::shared_ptr<BaseObject>> out;
    for (auto& child : region.getChildren())
        if (child->getTypeFlag() == RebarConflictProcessor::kPanelFlag && !child->isRemoved())
            out.push_back(std::move(child));
    return out;
}

// Runs a function as an engine task.
class FunctionTask : public VORN::UniformScalableTask {
public:
    // Keeps a reference, not a copy: the function must live until the engine has finished the
    // task. parallel() meets this by waiting for its workers before it returns.
    explicit FunctionTask(const std::function<void(size_t, size_t)>& f) : f_(f) {}
    void execute(size_t threadId, size_t numThreads) override { f_(threadId, numThreads); }

private:
    const std::function<void(size_t, size_t)>& f_;
};

// The lines a bar is tested with.
const SingleLineList& barLines(const RebarData& bar, bool fullShape)
{
    // The base lines are used unless the full shape is asked for or there are none. Counting and
    // filling both go through this choice, so useFullShape must not change between the two passes.
    if (!fullShape && !bar.baseLines.empty())
        return bar.baseLines;
    return bar.shape.lines;
}

// Must return exactly the number of points writeLine() produces, since the count reserves the
// range that is filled later. A line of 3 vertices whose last edge is an arc with m interior
// points counts 3 + m. The arc value of the first vertex is ignored because no edge ends there.
uint32_t linePointCount(const SingleLine& line)
{
    uint32_t n = static_cast<uint32_t>(line.vertices.size());
    for (size_t k = 1; k < line.vertices.size(); ++k)
        if (line.vertices[k].arcValue != 0)
            n += static_cast<uint32_t>(line.getArcPoints(static_cast<int>(k), kArcLevel).size());
    return n;
}

// Writes a line's points (arc interiors before their end vertex), edge indices from base.
ClashVertex* writeLine(ClashVertex* out, const SingleLine& line, uint32_t base, int32_t rcode, const Transform& m,
                       const VORN::Vector3& offset)
{
    for (size_t k = 0; k < line.vertices.size(); ++k) {
        // Edge 0 means that no segment ends at this point, which keeps the end of one line from
        // being joined to the start of the next. Other edges are numbered by vertex from base: a
        // second line of 3 vertices after a first of 4 has base 4 and gets 0, 5, 6.
        const uint32_t edge = k == 0 ? 0u : base + static_cast<uint32_t>(k);
        if (k > 0 && line.vertices[k].arcValue != 0)
            for (const VORN::Vector3& p : line.getArcPoints(static_cast<int>(k), kArcLevel)) {
                // Interior points of an arc carry the edge number of the arc's end vertex, so a
                // hit on any of its chords is reported as the same bar edge.
                const VORN::Vector3 w = m.apply(p + offset);
                *out++ = {w.x, w.y, w.z, makeClashCode(rcode, edge)};
            }
        const VORN::Vector3 w = m.apply(line.vertices[k].position() + offset);
        *out++ = {w.x, w.y, w.z, makeClashCode(rcode, edge)};
    }
    return out;
}

// Builds the caches through a const_cast, so this writes to the line although it takes a const
// list. fillPoints() calls it while holding the lock of the bar or truss bar that owns the lines.
void ensureArcs(const SingleLineList& lines)
{
    for (const SingleLine& line : lines)
        if (line.hasArcEdges())
            const_cast<SingleLine&>(line).buildArcCaches();
}

}  // namespace

// ---- Settings ----------------------------------------------------------------------------------------

float getRebarAvoidDistance() { return static_cast<float>(avoidMm()) * 0.001f; }

// Rounds to whole millimetres and clamps to 0 to 100, then returns the value in force, which may
// differ from the argument: 0.0126 gives 0.013 and 0.5 gives 0.1.
float setRebarAvoidDistance(float metres)
{
    const int32_t mm = clampAvoidMm(std::llround(static_cast<double>(metres) * 1000.0));
    // avoidMm() loads the stored setting if it has not been read yet, so the comparison is with
    // the real current value and an unchanged distance writes no setting.
    if (mm != avoidMm()) {
        gAvoidMm.store(mm);
        char text[16];
        std::snprintf(text, sizeof text, "%d", mm);
        setCurrentUserSettingValue("RebarAvoidDistance", text);
    }
    return getRebarAvoidDistance();
}

// ---- Run data ----------------------------------------------------------------------------------------

// A bar with its end plates, or a truss bar: the records [first, first + count).
struct Unit {
    // The bar comes first and its plates follow it directly. Keeping them in one unit is what
    // leaves a bar untested against its own plates.
    uint32_t first = 0;
    uint32_t count = 0;
};

// Worked out per run. While a worker stages it, the indices in units and barRecords count from the
// member's first item; buildRecords() then shifts them to positions in itemRecords.
struct RebarConflictProcessor::GroupData {
    RebarBatch* group = nullptr;
    Transform transform;  // of the group's scene node, read once per run
    std::vector<Unit> units;
    std::vector<uint32_t> barRecords;  // bars, then truss bars, for the outline candidates
    clashkernel::RangeBox box{};       // points of all records grown by their own radii
    float rmax = 0;
    bool hasPoints = false;
};

// One entry per member of the run, in identity order. panelRecord stays -1 unless the member is a
// panel queued for a self check; only those get an outline record.
struct RebarConflictProcessor::MemberData {
    BaseObject* member = nullptr;
    std::vector<uint32_t> groups;  // indices into groups_
    int64_t panelRecord = -1;
};

// What the candidate builder needs of a record: kind, point extent and largest radius.
struct RebarConflictProcessor::OwnerTransforms : std::unordered_map<const BaseObject*, Transform> {};

// Runs parallel to itemRecords: entry i describes record i. The box holds the plain point extent,
// and the radius is kept beside it so that each test can add its own clearance. An outline record
// leaves groupOfItem unset.
struct RebarConflictProcessor::RecordInfo {
    uint32_t kind = 0;
    uint32_t groupOfItem = 0;
    clashkernel::RangeBox box{};  // not grown
    float rmax = 0;
};

// ---- Object ------------------------------------------------------------------------------------------

RebarConflictProcessor::RebarConflictProcessor()
{
    selfObjects.reserve(500);
    objectPairs.reserve(500);
    gProcessor = this;
}

RebarConflictProcessor::~RebarConflictProcessor()
{
    // A processor constructed later has taken over the pointer, and destroying the earlier one
    // must not clear it.
    if (gProcessor == this)
        gProcessor = nullptr;
}

RebarConflictProcessor* RebarConflictProcessor::instance() { return gProcessor; }

// Drops the present workers; the next parallel() call creates a set of the new size. A count of 0
// means one worker per hardware thread. Must not be called while a run is using the workers.
void RebarConflictProcessor::setWorkerCount(size_t count)
{
    workerCount_ = count;
    workers_.reset();
}

size_t RebarConflictProcessor::workerCount() const
{
    if (workerCount_)
        return workerCount_;
    // hardware_concurrency() may return 0 when the number is unknown, so at least one worker is
    // used.
    return std::max<size_t>(1, std::thread::hardware_concurrency());
}

// Runs body on each thread and returns once all have finished. Callers rely on this: their bodies
// capture locals by reference. The task lives on this stack frame, so an installed taskRunner must
// also finish it before returning.
void RebarConflictProcessor::parallel(const std::function<void(size_t, size_t)>& body)
{
    FunctionTask task(body);
    if (taskRunner) {
        taskRunner(task);
        return;
    }
    if (!workers_)
        workers_ = std::make_unique<VORN::WorkerSet>(workerCount());
    workers_->run(&task);
    workers_->wait();
}

// Calls body with half-open index ranges that together cover 0 to n once. For n = 1200 these are 0
// to 512, 512 to 1024 and 1024 to 1200. Which thread gets which range is open, so a body may write
// only to slots of its own indices.
void RebarConflictProcessor::parallelRange(size_t n, const std::function<void(size_t, size_t)>& body)
{
    // Chunks handed out as threads come free: a busy or slow worker never holds up the rest.
    constexpr size_t kChunk = 512;
    std::atomic<size_t> next{0};
    parallel([&](size_t, size_t) {
        for (size_t s = next.fetch_add(kChunk); s < n; s = next.fetch_add(kChunk))
            body(s, std::min(n, s + kChunk));
    });
}

// ---- Type pairs and groups ---------------------------------------------------------------------------

void RebarConflictProcessor::setTypePair(bool on, int32_t index)
{
    // The position in this table is the index callers pass, so the order must not change. The
    // values are type flags, compared with getTypeFlag() in isTypePairEnabled().
    static constexpr std::pair<int32_t, int32_t> kPairs[6] = {{0x100000, 0x100000}, {512, 512},  {8192, 8192},
                                                              {512, 0x100000},      {8192, 0x100000}, {512, 8192}};
    if (index < 0 || index > 5)
        return;
    const auto pair = kPairs[index];
    auto it = std::find(typePairs.begin(), typePairs.end(), pair);
    if (on && it == typePairs.end())
        typePairs.push_back(pair);
    else if (!on && it != typePairs.end())
        typePairs.erase(it);
}

// The order of the two members does not matter, and a region counts as a panel, because it is its
// panels that get queued.
bool RebarConflictProcessor::isTypePairEnabled(const BaseObject& a, const BaseObject& b) const
{
    auto flagOf = [](const BaseObject& o) {
        const uint32_t f = o.getTypeFlag();
        return static_cast<int32_t>(f == kRegionFlag ? kPanelFlag : f);
    };
    const int32_t fa = flagOf(a), fb = flagOf(b);
    for (const auto& [x, y] : typePairs)
        if ((fa == x && fb == y) || (fa == y && fb == x))
            return true;
    return false;
}

// Lists the groups of a member that take part in clash checks, skipping removed ones. The pointers
// do not own the groups; they are good only while the member keeps its children.
std::vector<RebarBatch*> RebarConflictProcessor::collectClashGroups(const BaseObject& member)
{
    std::vector<RebarBatch*> out;
    const bool panel = member.getTypeFlag() == kPanelFlag;
    bool liftingRing = false, liftingKnown = false;
    for (const auto& child : member.getChildren()) {
        if (child->getTypeFlag() != RebarBatch::kTypeFlag || child->isRemoved())
            continue;
        // Groups of a panel with this name count only when the slab settings ask for them. The
        // settings are fetched at the first such group and remembered, so panels without one never
        // ask.
        if (panel && child->name == "吊环加强筋") {
            if (!liftingKnown) {
                liftingRing = slabSettingsOf(member).liftingRingReinforcement;
                liftingKnown = true;
            }
            if (!liftingRing)
                continue;
        }
        out.push_back(static_cast<RebarBatch*>(child.get()));
    }
    return out;
}

// Clears the same groups a run would collect. A group left out by collectClashGroups() keeps its
// old records.
void RebarConflictProcessor::clearObjectClashResults(const BaseObject& member)
{
    for (RebarBatch* group : collectClashGroups(member))
        group->clearClashRecords();
}

// ---- Queueing ----------------------------------------------------------------------------------------

uint64_t RebarConflictProcessor::identityOf(const BaseObject* object)
{
    // First sighting decides: the order of the walk that queues, never the memory layout.
    return identities_.try_emplace(object, identities_.size()).first->second;
}

// Without active clipping every member passes. Otherwise the cheap visibility and isolation tests
// come first, and the world bounds are gathered only for members that are still in question.
bool RebarConflictProcessor::passesClip(const BaseObject& member) const
{
    if (!clipActive)
        return true;
    if (!member.isShownInHierarchy())
        return false;
    if ((member.stateFlags & 0x1) && isolationActive && isolationActive())
        return false;
    VORN::Aabb box = VORN::Aabb::BOX_NULL;
    BaseObject::accumulateWorldBounds(member, box, false, 0xFFDFFFFF);
    return aabbInPlanes(clipPlanes.data(), box).intersects;
}

void RebarConflictProcessor::queueSelf(const std::shared_ptr<BaseObject>& member, bool skipRefresh)
{
    if (!skipRefresh)
        clearObjectClashResults(*member);
    // The number is taken at queueing time, because run order follows identities: the first object
    // seen gets 0, the next new one 1, and a repeated one keeps its number.
    identityOf(member.get());
    selfObjects.push_back(member);
}

// Members without a search result, or whose type is not enabled against itself, are ignored. For a
// region the clip test looks at the region as a whole, and then each live panel is queued on its
// own.
void RebarConflictProcessor::addSelfCheckObject(const std::shared_ptr<BaseObject>& m, bool skipRefresh)
{
    if (!m || !m->getSearchResult() || !isTypePairEnabled(*m, *m))
        return;
    if (!passesClip(*m))
        return;
    if (m->getTypeFlag() == kRegionFlag) {
        for (const auto& panel : livePanels(*m))
            queueSelf(panel, skipRefresh);
    } else {
        queueSelf(m, skipRefresh);
    }
}

void RebarConflictProcessor::addPair(const std::shared_ptr<BaseObject>& a, const std::shared_ptr<BaseObject>& b,
                                     bool boxTest, bool skipRefresh)
{
    // Two pointers to the same object are refused here, since a member against itself is the job
    // of the self check.
    if (!a || !b || a == b || !isTypePairEnabled(*a, *b))
        return;
    // Without boxTest neither the clip planes nor the bounds are looked at. addPairsWithGroup()
    // therefore turns it on for all its pairs while clipping is active.
    if (boxTest) {
        if (clipActive && (!passesClip(*a) || !passesClip(*b)))
            return;
        VORN::Aabb ba = VORN::Aabb::BOX_NULL, bb = VORN::Aabb::BOX_NULL;
        BaseObject::accumulateWorldBounds(*a, ba, false, 0xFFDFFFFF);
        BaseObject::accumulateWorldBounds(*b, bb, false, 0xFFDFFFFF);
        if (!ba.intersects(bb))
            return;
    }
    // Old results are cleared only after the pair has passed all tests, so a rejected pair leaves
    // the records of both members as they were.
    if (!skipRefresh) {
        clearObjectClashResults(*a);
        clearObjectClashResults(*b);
    }
    // The member seen first goes first. Queueing (a, b) and later (b, a) thus gives two equal
    // entries, which prepare() reduces to one.
    const uint64_t ia = identityOf(a.get()), ib = identityOf(b.get());
    if (ia < ib)
        objectPairs.emplace_back(a, b);
    else
        objectPairs.emplace_back(b, a);
}

// Pairs one member with the live models of a search result, replacing regions on either side by
// their panels. Reads skipRefresh_, which addNeighbourPairs() sets beforehand. Models of other
// types are passed over.
void RebarConflictProcessor::addPairsWithGroup(const std::shared_ptr<BaseObject>& a, const SearchResult& group)
{
    const uint32_t ta = a->getTypeFlag();
    auto touching = [](uint32_t x, uint32_t y) {
        return x == kBeamFlag && (y == kColumnFlag || y == kWallFlag || y == kPrefabWallFlag);
    };
    for (const auto& b : group.liveModels()) {
        const uint32_t tb = b->getTypeFlag();
        // A beam against a column, wall or prefab wall is taken as touching and skips the bounds
        // test unless clipping is active. Beam against beam, for example, is always tested by its
        // bounds.
        const bool boxTest = clipActive || !(touching(ta, tb) || touching(tb, ta));
        if (tb == kBeamFlag || tb == kColumnFlag || tb == kWallFlag || tb == kPrefabWallFlag) {
            if (ta == kRegionFlag) {
                for (const auto& panel : livePanels(*a))
                    addPair(panel, b, boxTest, skipRefresh_);
            } else {
                addPair(a, b, boxTest, skipRefresh_);
            }
        } else if (tb == kRegionFlag) {
            const auto panelsB = livePanels(*b);
            if (ta == kRegionFlag) {
                for (const auto& pa : livePanels(*a))
                    for (const auto& pb : panelsB)
                        addPair(pa, pb, boxTest, skipRefresh_);
            } else {
                for (const auto& pb : panelsB)
                    addPair(a, pb, boxTest, skipRefresh_);
            }
        }
    }
}

// Queues a member against its neighbours by walking the links between search results. The walk may
// come upon the same pair by several routes; addPair() orders each pair and prepare() drops the
// repeats.
void RebarConflictProcessor::addNeighbourPairs(const std::shared_ptr<BaseObject>& m, bool skipRefresh)
{
    if (!m)
        return;
    skipRefresh_ = skipRefresh;
    const uint32_t tm = m->getTypeFlag();
    std::shared_ptr<BaseObject> region = m;
    // A panel is looked up through its owning region, whose search result supplies the links. If
    // the owner is gone, nothing is queued.
    if (tm == kPanelFlag)
        region = m->getOwner().lock();
    const SearchResult* g = region ? region->getSearchResult() : nullptr;
    if (!g)
        return;
    // Neighbouring panels of the region are paired in list order: three panels give (1, 0) and (2,
    // 1). This happens for any panel of the region passed in, so repeated calls queue the same
    // pairs again.
    if (g->kind == 4 && region->getTypeFlag() == kRegionFlag && slabSettingsOf(*region).outBarType == 1) {
        const auto panels = livePanels(*region);
        for (size_t i = 1; i < panels.size(); ++i)
            addPair(panels[i], panels[i - 1], false, skipRefresh);
    }
    const auto linked = g->linkedResults();
    const bool framed = tm == kBeamFlag || tm == kColumnFlag || tm == kWallFlag || tm == kPrefabWallFlag;
    // Beams around one framed member are also paired with each other. Each linked result of kind 3
    // gives its first live beam, which is tested against the later results only, so results 0, 1
    // and 2 give 0 with 1, 0 with 2 and 1 with 2.
    if (framed && linked.size() >= 2) {
        for (size_t i = 0; i + 1 < linked.size(); ++i) {
            if (linked[i]->kind != 3)
                continue;
            std::shared_ptr<BaseObject> beam;
            for (auto& model : linked[i]->liveModels())
                if (model->getTypeFlag() == kBeamFlag) {
                    beam = std::move(model);
                    break;
                }
            if (!beam)
                continue;
            for (size_t j = i + 1; j < linked.size(); ++j)
                if (linked[j]->kind == 3)
                    addPairsWithGroup(beam, *linked[j]);
        }
    }
    // Direct neighbours come first. Depending on the kinds, the walk then goes one link further,
    // and for a beam it leaves out the result it started from.
    for (const auto& l : linked) {
        addPairsWithGroup(m, *l);
        const int32_t lk = l->kind;
        if (tm == kBeamFlag && (lk == 1 || lk == 2 || lk == 3 || lk == 8)) {
            for (const auto& other : l->linkedResults())
                if (other->kind == 3 && other.get() != g)
                    addPairsWithGroup(m, *other);
        } else if (g->kind == 4 && lk == 3) {
            for (const auto& other : l->linkedResults())
                if (other->kind == 1 || other->kind == 2 || other->kind == 8)
                    addPairsWithGroup(m, *other);
        }
    }
    skipRefresh_ = false;
}

// ---- Run ---------------------------------------------------------------------------------------------

void RebarConflictProcessor::run(bool resetTimers, int32_t mode)
{
    // A frame forced by the GPU path may come back here through the per-frame update; the run in
    // progress owns the queues until it has finished.
    if (running_)
        return;
    // Without a reset the times add up over several runs, so reportTiming() can give one total for
    // a series of them.
    if (resetTimers) {
        prepareMicros = 0;
        totalMicros = 0;
    }
    if (selfObjects.empty() && objectPairs.empty())
        return;
    running_ = true;
    if (busyHook)
        busyHook(true);
    // Its destructor calls finish() on each way out after this point: the early return without
    // candidates, the normal end and an exception. Without it running_ would stay set and later
    // calls would return at once.
    struct Finally {
        RebarConflictProcessor* p;
        ~Finally() { p->finish(); }
    } finally{this};

    // The hit data of the previous run is dropped here rather than in finish(); vertices,
    // candidates and tasks stay readable between runs.
    startMicros_ = nowMicros();
    vertices.clear();
    itemRecords.clear();
    candidates.clear();
    tasks.clear();
    prepare();
    prepareMicros += nowMicros() - startMicros_;
    if (candidates.empty()) {
        totalMicros += nowMicros() - startMicros_;
        return;
    }
    ComputeJobManager* jobs = computeJobs ? computeJobs : ComputeJobManager::instance();
    // Mode 2 asks for the GPU whatever the size, mode 0 only above the threshold, and other modes
    // use the CPU. The batch size must be above 0 because runGpu() divides by it.
    const bool gpu = (mode == 2 || (mode == 0 && candidates.size() > kGpuThreshold)) && jobs &&
                     jobs->computeSupported && jobs->batchSize() > 0;
    if (!(gpu && runGpu()))
        runCpu();
    applyResults();
}

// Sorts both queues by identity and removes repeats, then builds records, points and candidates in
// that order, each step reading what the one before it stored.
void RebarConflictProcessor::prepare()
{
    // Members queued by callers that filled the lists directly get their identity here.
    for (const auto& [a, b] : objectPairs) {
        identityOf(a.get());
        identityOf(b.get());
    }
    for (const auto& m : selfObjects)
        identityOf(m.get());
    auto id = [this](const std::shared_ptr<BaseObject>& o) { return identities_.at(o.get()); };
    // Each key holds the two identities and the queue position. Sorting puts equal pairs side by
    // side with the earliest first, and unique() compares only the identities, so the first queued
    // copy is the one kept.
    std::vector<std::pair<std::pair<uint64_t, uint64_t>, size_t>> pairKeys;
    pairKeys.reserve(objectPairs.size());
    for (size_t i = 0; i < objectPairs.size(); ++i)
        pairKeys.push_back({{id(objectPairs[i].first), id(objectPairs[i].second)}, i});
    std::sort(pairKeys.begin(), pairKeys.end());
    pairKeys.erase(std::unique(pairKeys.begin(), pairKeys.end(),
                               [](const auto& x, const auto& y) { return x.first == y.first; }),
                   pairKeys.end());
    std::vector<std::pair<std::shared_ptr<BaseObject>, std::shared_ptr<BaseObject>>> pairs;
    pairs.reserve(pairKeys.size());
    for (const auto& key : pairKeys)
        pairs.push_back(std::move(objectPairs[key.second]));
    objectPairs = std::move(pairs);
    std::vector<std::pair<uint64_t, size_t>> selfKeys;
    selfKeys.reserve(selfObjects.size());
    for (size_t i = 0; i < selfObjects.size(); ++i)
        selfKeys.push_back({id(selfObjects[i]), i});
    std::sort(selfKeys.begin(), selfKeys.end());
    selfKeys.erase(std::unique(selfKeys.begin(), selfKeys.end(),
                               [](const auto& x, const auto& y) { return x.first == y.first; }),
                   selfKeys.end());
    std::vector<std::shared_ptr<BaseObject>> selves;
    selves.reserve(selfKeys.size());
    for (const auto& key : selfKeys)
        selves.push_back(std::move(selfObjects[key.second]));
    selfObjects = std::move(selves);
    buildRecords();
    fillPoints();
    buildCandidates();
}

// Turns the queued members into one flat list of items. Workers collect each member separately,
// running sums give each its place, and a second pass moves the items there, so the layout does
// not depend on thread timing.
void RebarConflictProcessor::buildRecords()
{
    members_.clear();
    groups_.clear();
    recordInfo_.clear();
    // Members in identity order, each once.
    std::vector<BaseObject*> members;
    for (const auto& [a, b] : objectPairs) {
        members.push_back(a.get());
        members.push_back(b.get());
    }
    for (const auto& m : selfObjects)
        members.push_back(m.get());
    std::vector<std::pair<uint64_t, BaseObject*>> keyed;
    keyed.reserve(members.size());
    for (BaseObject* m : members)
        keyed.emplace_back(identities_.at(m), m);
    std::sort(keyed.begin(), keyed.end());
    keyed.erase(std::unique(keyed.begin(), keyed.end()), keyed.end());
    members.clear();
    for (const auto& k : keyed)
        members.push_back(k.second);

    // Only panels with a self check are listed here. A panel that appears just in pairs gets no
    // outline record.
    std::unordered_set<const BaseObject*> panels;
    for (const auto& m : selfObjects)
        if (m->getTypeFlag() == kPanelFlag)
            panels.insert(m.get());

    // Each member's groups and items are collected on a worker (list copies under the groups'
    // locks), then laid out one after another in member order.
    struct Staged {
        std::vector<GroupData> groups;
        std::vector<std::shared_ptr<ConflicData_Base>> items;
        std::vector<uint32_t> kinds, groupOf;
    };
    // One slot per member, and the worker that draws the member's number is the only one to touch
    // it, so the slots need no lock.
    std::vector<Staged> staged(members.size());
    std::atomic<size_t> next{0};
    parallel([&](size_t, size_t) {
        for (size_t mi = next++; mi < members.size(); mi = next++) {
            Staged& st = staged[mi];
            for (RebarBatch* group : collectClashGroups(*members[mi])) {
                GroupData gd;
                gd.group = group;
                const uint32_t gi = static_cast<uint32_t>(st.groups.size());
                auto add = [&](std::shared_ptr<ConflicData_Base> item, uint32_t kind) {
                    st.items.push_back(std::move(item));
                    st.kinds.push_back(kind);
                    st.groupOf.push_back(gi);
                };
                for (const auto& bar : group->copyRebarList(true)) {
                    Unit u{static_cast<uint32_t>(st.items.size()), 1};
                    // Only the bar itself is noted, not its plates, so the outline test later
                    // looks at bars and truss bars alone.
                    gd.barRecords.push_back(u.first);
                    add(bar, static_cast<uint32_t>(bar->kindFlag));
                    if (isPlateBar(bar->kindFlag))
                        for (const auto& plate : {bar->startPlate, bar->endPlate})
                            if (plate && !plate->removed) {
                                add(plate, kPlateKind);
                                ++u.count;
                            }
                    gd.units.push_back(u);
                }
                for (const auto& truss : group->copyWalkingList()) {
                    Unit u{static_cast<uint32_t>(st.items.size()), 1};
                    gd.barRecords.push_back(u.first);
                    add(truss, kTrussKind);
                    gd.units.push_back(u);
                }
                st.groups.push_back(std::move(gd));
            }
        }
    });
    // Running sums over the members: item counts of 5, 0 and 3 give bases 0, 5 and 5 and a total
    // of 8.
    std::vector<size_t> recordBase(members.size()), groupBase(members.size());
    size_t records = 0, groupCount = 0;
    for (size_t mi = 0; mi < members.size(); ++mi) {
        recordBase[mi] = records;
        groupBase[mi] = groupCount;
        records += staged[mi].items.size();
        groupCount += staged[mi].groups.size();
    }
    // Counts bars, plates and truss bars. Records below this index have an item, while those from
    // here on are panel outlines with a null item.
    barItemCount = records;
    size_t panelCount = 0;
    for (BaseObject* m : members)
        panelCount += panels.count(m);
    itemRecords.resize(records + panelCount);
    recordInfo_.resize(records + panelCount);
    groups_.resize(groupCount);
    members_.resize(members.size());
    next = 0;
    parallel([&](size_t, size_t) {
        for (size_t mi = next++; mi < members.size(); mi = next++) {
            Staged& st = staged[mi];
            const uint32_t rb = static_cast<uint32_t>(recordBase[mi]);
            const uint32_t gb = static_cast<uint32_t>(groupBase[mi]);
            MemberData& md = members_[mi];
            md.member = members[mi];
            for (size_t k = 0; k < st.items.size(); ++k) {
                itemRecords[rb + k].item = std::move(st.items[k]);
                recordInfo_[rb + k].kind = st.kinds[k];
                recordInfo_[rb + k].groupOfItem = gb + st.groupOf[k];
            }
            for (size_t g = 0; g < st.groups.size(); ++g) {
                GroupData& gd = st.groups[g];
                // Indices were counted from the member's own first item and are shifted by its
                // base here. A unit at 2 in a member whose base is 5 becomes 7.
                for (Unit& u : gd.units)
                    u.first += rb;
                for (uint32_t& r : gd.barRecords)
                    r += rb;
                md.groups.push_back(gb + static_cast<uint32_t>(g));
                groups_[gb + g] = std::move(gd);
            }
        }
    });
    // World transforms are read here, on the calling thread: reading a scene node's derived
    // transform may bring it up to date, which workers must not do side by side.
    for (GroupData& gd : groups_)
        gd.transform = transformOf(gd.group);
    // Holds transforms of owners other than the group an item was collected from, and of panels.
    // It is filled completely before any worker reads it.
    if (!otherTransforms_)
        otherTransforms_ = std::make_unique<OwnerTransforms>();
    otherTransforms_->clear();
    for (size_t i = 0; i < records; ++i) {
        const BaseObject* owner = nullptr;
        const uint32_t kind = recordInfo_[i].kind;
        ConflicData_Base* item = itemRecords[i].item.get();
        if (kind == kTrussKind)
            owner = static_cast<walkingReinforcement*>(item)->owner;
        else if (kind == kPlateKind)
            owner = static_cast<AnchorPlate*>(item)->owner;
        else
            owner = static_cast<RebarData*>(item)->owner;
        // Nearly all lookups end at the first test when an item belongs to its own group. The
        // count() call keeps a shared foreign owner from having its transform read again for each
        // item.
        if (owner != groups_[recordInfo_[i].groupOfItem].group && !otherTransforms_->count(owner))
            otherTransforms_->emplace(owner, transformOf(owner));
    }
    size_t panelRecord = records;
    for (MemberData& md : members_)
        if (panels.count(md.member)) {
            md.panelRecord = static_cast<int64_t>(panelRecord);
            itemRecords[panelRecord].panel = md.member;
            otherTransforms_->emplace(md.member, transformOf(md.member));
            recordInfo_[panelRecord].kind = kOutlineKind;
            ++panelRecord;
        }
}

// Writes the world-space points of all items into one array in two passes: the first counts,
// running sums reserve a range for each record, and the second fills the ranges in parallel.
// Afterwards each record has its extent and radius, and each group the union of those of its
// records.
void RebarConflictProcessor::fillPoints()
{
    const size_t n = itemRecords.size();
    // Truss bars rebuild their member bars here, on this thread: a rebuild reaches the owner.
    if (kindMask & kTrussKind)
        for (size_t i = 0; i < barItemCount; ++i)
            if (recordInfo_[i].kind == kTrussKind)
                static_cast<walkingReinforcement*>(itemRecords[i].item.get())->updateGeometry();

    // An inactive record keeps a count of 0. Its index stays valid, but it gets no extent and is
    // refused wherever fewer than 2 points are tested for.
    auto active = [this](const RecordInfo& info) {
        if (info.kind == kTrussKind)
            return (kindMask & kTrussKind) != 0;
        if (info.kind == kPlateKind)
            return (kindMask & kPlateKind) != 0;
        if (info.kind == kOutlineKind)
            return (kindMask & kOutlineKind) != 0;
        return (info.kind & kindMask & kBarKinds) != 0;
    };
    // Counting also builds the arc caches the filling reads.
    std::vector<uint32_t> counts(n, 0);
    parallelRange(n, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            const RecordInfo& info = recordInfo_[i];
            if (!active(info))
                continue;
            ClashItemRecord& r = itemRecords[i];
            uint32_t count = 0;
            if (info.kind == kTrussKind) {
                auto* truss = static_cast<walkingReinforcement*>(r.item.get());
                std::lock_guard lock(truss->mutex);
                for (const auto& bar : truss->bars)
                    if (bar && !bar->removed) {
                        ensureArcs(bar->shape.lines);
                        for (const SingleLine& line : bar->shape.lines)
                            count += linePointCount(line);
                    }
            } else if (info.kind == kPlateKind) {
                auto* plate = static_cast<AnchorPlate*>(r.item.get());
                // Plate lines are counted by vertices alone, because the arc value of a plate
                // vertex is used as a radius when filling and not as a bend.
                if (const MultiLine* shape = plate->getShapeRecord())
                    for (const SingleLine& line : shape->lines)
                        count += static_cast<uint32_t>(line.vertices.size());
            } else if (info.kind == kOutlineKind) {
                const MultiLine& outline = activeOutlineOf(*r.panel);
                for (size_t li = 0; li < outline.lines.size(); ++li) {
                    const SingleLine& line = outline.lines[li];
                    // In the first outline line only flagged edges count, as two separate points
                    // each: 4 vertices with 2 flagged give 4 points. Further lines of the accepted
                    // kinds are closed by repeating their first vertex, so 4 vertices give 5
                    // points.
                    if (li == 0) {
                        for (const auto& v : line.vertices)
                            if (v.edgeFlags & 0x300)
                                count += 2;
                    } else if (line.kind == 1 || line.kind == 3) {
                        count += static_cast<uint32_t>(line.vertices.size()) + 1;
                    }
                }
            } else {
                auto* bar = static_cast<RebarData*>(r.item.get());
                std::lock_guard lock(bar->mutex);
                const auto& lines = barLines(*bar, useFullShape);
                ensureArcs(lines);
                for (const SingleLine& line : lines)
                    count += linePointCount(line);
            }
            counts[i] = count;
        }
    });
    // Gives each record the range after the one before it: counts of 5, 0 and 3 start at 0, 5 and
    // 5. No two ranges overlap, which lets the filling pass write without a lock on the array.
    uint64_t total = 0;
    for (size_t i = 0; i < n; ++i) {
        itemRecords[i].firstVertex = static_cast<int32_t>(total);
        itemRecords[i].vertexCount = static_cast<int32_t>(counts[i]);
        total += counts[i];
    }
    vertices.assign(total, ClashVertex{});
    parallelRange(n, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            ClashItemRecord& r = itemRecords[i];
            if (r.vertexCount == 0)
                continue;
            const RecordInfo& info = recordInfo_[i];
            ClashVertex* out = vertices.data() + r.firstVertex;
            ClashVertex* const outEnd = out + r.vertexCount;
            uint32_t base = 0;
            if (info.kind == kTrussKind) {
                auto* truss = static_cast<walkingReinforcement*>(r.item.get());
                // Both sources were filled on the calling thread, so a worker only reads them.
                // at() throws for an owner that buildRecords() did not meet.
                const Transform m = truss->owner == groups_[info.groupOfItem].group
                                        ? groups_[info.groupOfItem].transform
                                        : otherTransforms_->at(truss->owner);
                std::lock_guard lock(truss->mutex);
                for (const auto& bar : truss->bars) {
                    if (!bar || bar->removed)
                        continue;
                    const int32_t rcode = clashRadiusCode(bar->radius);
                    for (const SingleLine& line : bar->shape.lines) {
                        // The lock was released after counting, so the truss bar may have changed
                        // since. A line that no longer fits is left out rather than written into
                        // the next record's range.
                        if (out + linePointCount(line) > outEnd)
                            break;
                        out = writeLine(out, line, base, rcode, m, VORN::Vector3::ZERO);
                        // Base advances by vertices, not by points written, so edge numbers do not
                        // depend on how finely arcs are split.
                        base += static_cast<uint32_t>(line.vertices.size());
                    }
                }
            } else if (info.kind == kPlateKind) {
                auto* plate = static_cast<AnchorPlate*>(r.item.get());
                const Transform m = plate->owner == groups_[info.groupOfItem].group
                                        ? groups_[info.groupOfItem].transform
                                        : otherTransforms_->at(plate->owner);
                if (const MultiLine* shape = plate->getShapeRecord())
                    for (const SingleLine& line : shape->lines) {
                        for (size_t k = 0; k < line.vertices.size() && out < outEnd; ++k) {
                            const auto& v = line.vertices[k];
                            // A plate has its own placement inside the group: its shape is turned
                            // and shifted by that first, and the owner's world transform is
                            // applied to the result.
                            const VORN::Vector3 w = m.apply(plate->orientation * v.position() + plate->position);
                            const uint32_t edge = k == 0 ? 0u : base + static_cast<uint32_t>(k);
                            *out++ = {w.x, w.y, w.z, makeClashCode(clashRadiusCode(v.arcValue), edge)};
                        }
                        base += static_cast<uint32_t>(line.vertices.size());
                    }
            } else if (info.kind == kOutlineKind) {
                const BaseObject& panel = *r.panel;
                const Transform m = otherTransforms_->at(&panel);
                // The negative sign sets outline points apart from those of bars. The extent loop
                // below recognises it and takes the absolute value as the radius, which here is
                // the panel's protective layer.
                const int32_t rcode = -clashRadiusCode(slabSettingsOf(panel).protectiveLayer);
                const MultiLine& outline = activeOutlineOf(panel);
                for (size_t li = 0; li < outline.lines.size(); ++li) {
                    const SingleLine& line = outline.lines[li];
                    const size_t vn = line.vertices.size();
                    if (li == 0) {
                        // Writes the edge from vertex k - 1 to k as its own pair, end point first.
                        // The 0 on that point keeps neighbouring pairs unconnected. With 4
                        // vertices, k = 2 writes vertices 2 and 1 under edge 2, while k = 0 wraps
                        // to vertex 3 under edge 4.
                        for (size_t k = 0; k < vn; ++k) {
                            if (!(line.vertices[k].edgeFlags & 0x300))
                                continue;
                            const VORN::Vector3 a = m.apply(line.vertices[k].position());
                            const VORN::Vector3 b = m.apply(line.vertices[k == 0 ? vn - 1 : k - 1].position());
                            // The edge ending at the first vertex is named by the vertex count.
                            const uint32_t edge = k == 0 ? static_cast<uint32_t>(vn) : static_cast<uint32_t>(k);
                            *out++ = {a.x, a.y, a.z, makeClashCode(rcode, 0)};
                            *out++ = {b.x, b.y, b.z, makeClashCode(rcode, edge)};
                        }
                        base = static_cast<uint32_t>(vn);
                    } else if (line.kind == 1 || line.kind == 3) {
                        for (size_t k = 0; k < vn; ++k) {
                            const VORN::Vector3 w = m.apply(line.vertices[k].position());
                            *out++ = {w.x, w.y, w.z, makeClashCode(rcode, k == 0 ? 0u : base + static_cast<uint32_t>(k))};
                        }
                        if (vn) {
                            const VORN::Vector3 w = m.apply(line.vertices[0].position());
                            *out++ = {w.x, w.y, w.z, makeClashCode(rcode, base)};
                        }
                        base += static_cast<uint32_t>(vn);
                    }
                }
            } else {
                auto* bar = static_cast<RebarData*>(r.item.get());
                const Transform m = bar->owner == groups_[info.groupOfItem].group
                                        ? groups_[info.groupOfItem].transform
                                        : otherTransforms_->at(bar->owner);
                const int32_t rcode = clashRadiusCode(bar->radius);
                std::lock_guard lock(bar->mutex);
                for (const SingleLine& line : barLines(*bar, useFullShape)) {
                    if (out + linePointCount(line) > outEnd)
                        break;  // changed since counting: the rest of the range stays empty
                    out = writeLine(out, line, base, rcode, m, bar->offset);
                    base += static_cast<uint32_t>(line.vertices.size());
                }
            }
            // Points a concurrent edit took away stay unused: they start no segment.
            for (; out < outEnd; ++out)
                *out = {0, 0, 0, 0};
            // The raw extent and largest radius; the candidate test grows them by the clearance
            // exactly as the segment test does.
            RecordInfo& ri = recordInfo_[i];
            float rmax = 0;
            bool flat = false;
            // The infinite start values let the first point set both corners. Records without
            // points never get here, and the group loop below skips them too.
            clashkernel::V3 lo{INFINITY, INFINITY, INFINITY}, hi{-INFINITY, -INFINITY, -INFINITY};
            for (const ClashVertex* v = outEnd - r.vertexCount; v < outEnd; ++v) {
                const float rad = clashRadius(v->code);
                flat = flat || rad < 0.0f;
                rmax = clashkernel::mx(rmax, clashkernel::ab(rad));
                lo = {clashkernel::mn(lo.x, v->x), clashkernel::mn(lo.y, v->y), clashkernel::mn(lo.z, v->z)};
                hi = {clashkernel::mx(hi.x, v->x), clashkernel::mx(hi.y, v->y), clashkernel::mx(hi.z, v->z)};
            }
            ri.rmax = rmax;
            ri.box = {lo, hi, flat};
        }
    });
    // The union is taken over plain extents, with the largest radius kept apart. Extents up to 1.2
    // with radius 0.005 and up to 1.0 with radius 0.01 give 1.2 and 0.01. Grown by that radius,
    // the group box covers each record grown by its own.
    for (GroupData& g : groups_) {
        g.box = {{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}, false};
        g.rmax = 0;
        g.hasPoints = false;
        for (const Unit& u : g.units)
            for (uint32_t k = u.first; k < u.first + u.count; ++k) {
                if (itemRecords[k].vertexCount == 0)
                    continue;
                const RecordInfo& ri = recordInfo_[k];
                g.hasPoints = true;
                g.rmax = std::fmax(g.rmax, ri.rmax);
                g.box.lo = {std::fmin(g.box.lo.x, ri.box.lo.x), std::fmin(g.box.lo.y, ri.box.lo.y),
                            std::fmin(g.box.lo.z, ri.box.lo.z)};
                g.box.hi = {std::fmax(g.box.hi.x, ri.box.hi.x), std::fmax(g.box.hi.y, ri.box.hi.y),
                            std::fmax(g.box.hi.z, ri.box.hi.z)};
            }
    }
}

namespace {

using clashkernel::RangeBox;

// The range box of the segment test: the extent grown by the largest radius plus c.
RangeBox grown(const RangeBox& raw, float rmax, float c)
{
    const float g = rmax + c;
    return {{raw.lo.x - g, raw.lo.y - g, raw.lo.z - g}, {raw.hi.x + g, raw.hi.y + g, raw.hi.z + g}, raw.flat};
}

}  // namespace

// Chooses the pairs of records worth an exact test. Jobs run on the workers, each into its own
// list; the lists are then joined in job order and turned into tasks of the same index.
void RebarConflictProcessor::buildCandidates()
{
    // A working distance may pass the setting's 100 mm; the task's clearance byte holds up to 255.
    const uint32_t avoid = workingAvoidDistance >= 0
                               ? static_cast<uint32_t>(std::clamp<long>(std::lround(workingAvoidDistance * 1000.0f), 0, 255))
                               : static_cast<uint32_t>(avoidMm());
    // Half of the distance, in metres, because both boxes are grown by it. At 10 mm each box gains
    // 0.005, so boxes whose surfaces are up to 10 mm apart still meet.
    const float pairC = static_cast<float>(avoid) * 0.0005f;
    const uint32_t selfMask = kindMask & kSelfMask;
    const size_t pairJobs = objectPairs.size();
    const size_t jobs = pairJobs + selfObjects.size();
    // members_ was built from the same queues, so each lookup in the jobs finds an existing entry
    // and adds none.
    std::unordered_map<const BaseObject*, size_t> memberIndex;
    for (size_t i = 0; i < members_.size(); ++i)
        memberIndex[members_[i].member] = i;

    std::vector<std::vector<ClashCandidate>> perJob(jobs);
    std::atomic<size_t> next{0};
    parallel([&](size_t, size_t) {
        for (size_t job = next++; job < jobs; job = next++) {
            std::vector<ClashCandidate>& out = perJob[job];
            // Pair jobs come first and self checks after them. Self checks use the narrower mask
            // and no clearance, so inside one member only items that really touch are looked for.
            const bool pair = job < pairJobs;
            const uint32_t mask = pair ? kindMask : selfMask;
            const uint8_t withClearance = pair ? 1 : 0;
            const float c = pair ? pairC : 0.0f;
            auto inMask = [&](uint32_t rec) { return (recordInfo_[rec].kind & mask) != 0; };
            // x from the first member, y from the second: the task tests y as A and x as B.
            auto add = [&](uint32_t x, uint32_t y) {
                // Fewer than 2 points make no segment. This also drops kinds switched off in
                // fillPoints(), whose count is 0.
                if (itemRecords[x].vertexCount < 2 || itemRecords[y].vertexCount < 2 || !inMask(x) || !inMask(y))
                    return;
                const RecordInfo& ix = recordInfo_[x];
                const RecordInfo& iy = recordInfo_[y];
                if (pruneItemPairs && !clashkernel::boxesMeet(grown(ix.box, ix.rmax, c), grown(iy.box, iy.rmax, c)))
                    return;
                // With clipping on, both items need at least one segment that reaches the clipped
                // space. Bounds would not be enough, as a long bar's box may reach in while the
                // bar itself passes outside.
                if (clipActive) {
                    auto meets = [&](const ClashItemRecord& r) {
                        for (int32_t k = r.firstVertex; k + 1 < r.firstVertex + r.vertexCount; ++k) {
                            const ClashVertex& p = vertices[k];
                            const ClashVertex& q = vertices[k + 1];
                            // A code without an edge marks the start of a new line, so the gap
                            // between two lines is not taken for a segment.
                            if (clashEdge(q.code) != 0 &&
                                clipSegmentToPlanes(clipPlanes.data(), 1, {p.x, p.y, p.z}, {q.x, q.y, q.z}))
                                return true;
                        }
                        return false;
                    };
                    if (!meets(itemRecords[x]) || !meets(itemRecords[y]))
                        return;
                }
                out.push_back({withClearance, y, x});
            };
            auto unitPairs = [&](const Unit& u, const Unit& v) {
                for (uint32_t x = u.first; x < u.first + u.count; ++x)
                    for (uint32_t y = v.first; y < v.first + v.count; ++y)
                        add(x, y);
            };
            // A cheap test of whole groups before any of their items are compared. A group without
            // points has infinite, inverted corners and is ruled out first.
            auto groupsMeet = [&](const GroupData& p, const GroupData& q) {
                return p.hasPoints && q.hasPoints && clashkernel::boxesMeet(grown(p.box, p.rmax, c), grown(q.box, q.rmax, c));
            };
            if (pair) {
                const MemberData& a = members_[memberIndex[objectPairs[job].first.get()]];
                const MemberData& b = members_[memberIndex[objectPairs[job].second.get()]];
                for (uint32_t gp : a.groups)
                    for (uint32_t gq : b.groups) {
                        const GroupData& p = groups_[gp];
                        const GroupData& q = groups_[gq];
                        if (gp == gq || !groupsMeet(p, q))
                            continue;
                        for (const Unit& u : p.units)
                            for (const Unit& v : q.units)
                                unitPairs(u, v);
                    }
            } else {
                const MemberData& m = members_[memberIndex[selfObjects[job - pairJobs].get()]];
                // Starting j at i visits each pair of groups once. The case i == j compares a
                // group with itself, and only when checkWithinGroup is set: units 0, 1 and 2 give
                // 0-1, 0-2 and 1-2.
                for (size_t i = 0; i < m.groups.size(); ++i)
                    for (size_t j = i; j < m.groups.size(); ++j) {
                        const GroupData& p = groups_[m.groups[i]];
                        const GroupData& q = groups_[m.groups[j]];
                        if (i == j) {
                            if (!checkWithinGroup)
                                continue;
                            // Each unordered pair of different units once; a bar is never
                            // tested against its own end plates.
                            for (size_t u = 0; u < p.units.size(); ++u)
                                for (size_t v = u + 1; v < p.units.size(); ++v)
                                    unitPairs(p.units[u], p.units[v]);
                        } else if (groupsMeet(p, q)) {
                            for (const Unit& u : p.units)
                                for (const Unit& v : q.units)
                                    unitPairs(u, v);
                        }
                    }
                // Tests the panel outline against the bars and truss bars of all its groups,
                // without clearance. The outline takes the place of A, so the hit meant for the
                // bar comes from the B side of the result.
                if (m.panelRecord >= 0 && (mask & kOutlineKind)) {
                    const uint32_t pr = static_cast<uint32_t>(m.panelRecord);
                    const ClashItemRecord& panel = itemRecords[pr];
                    if (panel.vertexCount >= 2)
                        for (uint32_t gi : m.groups)
                            for (uint32_t rec : groups_[gi].barRecords) {
                                if (itemRecords[rec].vertexCount < 2 || !inMask(rec))
                                    continue;
                                RangeBox pb = recordInfo_[pr].box;
                                // Set outright because the extent loop knows an outline only by
                                // its negative radius, and a radius code of zero carries no sign.
                                pb.flat = true;
                                if (!clashkernel::boxesMeet(grown(pb, recordInfo_[pr].rmax, 0),
                                                            grown(recordInfo_[rec].box, recordInfo_[rec].rmax, 0)))
                                    continue;
                                out.push_back({0, pr, rec});
                            }
                }
            }
        }
    });
    // Joining in job order gives the same candidate list for the same queues, however the workers
    // were scheduled.
    size_t total = 0;
    for (const auto& list : perJob)
        total += list.size();
    candidates.clear();
    candidates.reserve(total);
    for (auto& list : perJob)
        candidates.insert(candidates.end(), list.begin(), list.end());
    // Task i belongs to candidate i. distributeResults() finds the records of a hit by this index
    // alone, so neither list may be sorted or thinned out on its own.
    tasks.resize(total);
    const size_t n = total;
    parallelRange(n, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            const ClashCandidate& cand = candidates[i];
            const ClashItemRecord& a = itemRecords[cand.recordA];
            const ClashItemRecord& b = itemRecords[cand.recordB];
            ClashTask& task = tasks[i];
            task.countA = static_cast<uint32_t>(a.vertexCount);
            task.firstA = static_cast<uint32_t>(a.firstVertex);
            // The low 24 bits hold the point count of B and the top 8 the clearance in
            // millimetres. 12 points at 10 mm give 0x0A00000C. This is why the distance is clamped
            // to 255 above.
            task.countAndClearance =
                (static_cast<uint32_t>(b.vertexCount) & 0xFFFFFFu) | ((cand.withClearance ? avoid : 0u) << 24);
            task.firstB = static_cast<uint32_t>(b.firstVertex);
        }
    });
}

// Works through the tasks chunk by chunk, so the result buffer never holds more than kCpuChunk
// entries. Inside a chunk the workers draw slices of 256 tasks and write each result to its own
// slot.
void RebarConflictProcessor::runCpu()
{
    usedGpu = false;
    const uint64_t n = tasks.size();
    std::vector<ClashResult> results;
    for (uint64_t start = 0; start < n; start += kCpuChunk) {
        const uint64_t count = std::min<uint64_t>(kCpuChunk, n - start);
        // Resets each slot, as the buffer is reused and an edge number left from the chunk before
        // would read as a hit.
        results.assign(count, ClashResult{});
        std::atomic<uint64_t> next{0};
        parallel([&](size_t, size_t) {
            constexpr uint64_t kSlice = 256;
            for (uint64_t s = next.fetch_add(kSlice); s < count; s = next.fetch_add(kSlice))
                for (uint64_t i = s; i < std::min(count, s + kSlice); ++i)
                    results[i] = clashTestTask(vertices.data(), tasks[start + i], pruneItemPairs);
        });
        // Done after the workers have finished: it appends to the hit lists of shared records,
        // which have no lock.
        distributeResults(results.data(), start, count);
    }
}

// Sends the tasks in batches and waits for each. If something throws, the tasks not yet done are
// finished on the CPU. It returns true either way, so run() does not test them a second time.
bool RebarConflictProcessor::runGpu()
{
    ComputeJobManager* jobs = computeJobs ? computeJobs : ComputeJobManager::instance();
    const uint64_t n = tasks.size();
    const uint64_t s = jobs->batchSize();
    usedGpu = true;
    // Rounds up: 2500 tasks in batches of 1000 make 3. onGpuBatchFinished() lowers the number, and
    // the loop below takes the change as the sign that its batch has arrived.
    pendingGpuBatches = static_cast<int32_t>((n + s - 1) / s);
    uint64_t done = 0;
    try {
        for (uint64_t start = 0; start < n; start += s) {
            const int32_t before = pendingGpuBatches;
            runGpuBatch(start, std::min(s, n - start));
            if (forceFrame)
                forceFrame();
            if (jobs->hasPendingJobs())
                jobs->runPendingJobs();
            // Complete this batch before the next: nothing of this run outlives the call.
            while (pendingGpuBatches == before && jobs->hasRunningJobs())
                jobs->collectFinishedJobs();
            // The manager has no running jobs left and the callback never came. Throwing hands
            // this batch and those after it to the CPU.
            if (pendingGpuBatches == before)
                throw std::runtime_error("compute batch did not finish");
            // Moves on only after a batch has completed. If the second batch of 1000 out of 2500
            // fails, done is 1000 and the CPU takes the remaining 1500.
            done = start + std::min(s, n - start);
        }
    } catch (const std::exception&) {
        // The compute program could not run: drop what is left of the batches and finish the
        // remaining tasks on the CPU.
        jobs->pendingJobs.clear();
        // A job left here would call back into this processor after the run had cleared the
        // records it writes to.
        jobs->runningJobs.clear();
        pendingGpuBatches = 0;
        usedGpu = false;
        const uint64_t rest = n - done;
        std::vector<ClashResult> results(rest);
        std::atomic<uint64_t> next{0};
        parallel([&](size_t, size_t) {
            for (uint64_t i = next++; i < rest; i = next++)
                results[i] = clashTestTask(vertices.data(), tasks[done + i], pruneItemPairs);
        });
        distributeResults(results.data(), done, rest);
    }
    return true;
}

// Prepares one compute job for the tasks from start on, with one invocation per task. The compute
// program is looked up by name and created only if it does not exist yet.
void RebarConflictProcessor::runGpuBatch(uint64_t start, uint64_t count)
{
    ComputeJobManager* jobs = computeJobs ? computeJobs : ComputeJobManager::instance();
    auto job = std::make_shared<ComputerShaderJob_AutoCallFinishFunc1>(
        jobs,
        [this](const void* data, uint64_t bytes, ComputerShaderJob& j) { onGpuBatchFinished(data, bytes, j); },
        false);
    const VORN::IdString name("CS_CollisionTest");
    job->computeJob = jobs->computeSystem->findComputeJobNoThrow(name);
    if (!job->computeJob)
        job->computeJob = jobs->computeSystem->createComputeJob(name, "CS_CollisionTest", "CS_CollisionTest", {});
    // The finish callback needs these to find its candidates. They must stay uint64_t, because
    // any_cast there asks for exactly that type and throws for another.
    job->args = {std::any(start), std::any(count)};
    // The whole vertex array goes up with each batch, since tasks hold positions counted from its
    // start.
    ComputeBufferSlice* in = jobs->allocateBuffer(vertices.size() * sizeof(ClashVertex), 1);
    job->inputs.push_back(in);
    if (!vertices.empty())
        in->buffer->uploadBytes(vertices.data(), in->offset, vertices.size() * sizeof(ClashVertex));
    ComputeBufferSlice* out = jobs->allocateBuffer(count * sizeof(ClashTask), 2);
    job->outputs.push_back(out);
    // Only this batch's tasks are copied, so position 0 in the buffer is task start; the callback
    // adds start back.
    out->buffer->uploadBytes(tasks.data() + start, out->offset, count * sizeof(ClashTask));
    job->setInvocationCount(count);
}

// Runs when the manager collects a finished job, inside the waiting loop of runGpu() or a frame it
// forces. Lowering the pending number is what ends that wait.
void RebarConflictProcessor::onGpuBatchFinished(const void* data, uint64_t bytes, ComputerShaderJob& job)
{
    --pendingGpuBatches;
    const uint64_t start = std::any_cast<uint64_t>(job.args.at(0));
    // Limited by the bytes that really came back, so a short buffer is not read past its end.
    const uint64_t count = std::min<uint64_t>(std::any_cast<uint64_t>(job.args.at(1)), bytes / sizeof(ClashResult));
    distributeResults(static_cast<const ClashResult*>(data), start, count);
}

// Turns raw results into hits on both records of each candidate. start is the index of the first
// result in the whole task list. Must run on one thread at a time, because a record may occur in
// many candidates.
void RebarConflictProcessor::distributeResults(const ClashResult* results, uint64_t start, uint64_t count)
{
    for (uint64_t i = 0; i < count; ++i) {
        ClashResult r;
        // Copied byte by byte, so the buffer handed in need not be aligned for ClashResult.
        std::memcpy(&r, results + i, sizeof r);
        if (r.edgeB == 0)
            continue;
        const ClashCandidate& cand = candidates[start + i];
        ClashItemRecord& a = itemRecords[cand.recordA];
        ClashItemRecord& b = itemRecords[cand.recordB];
        const VORN::Vector3 p(r.x, r.y, r.z);
        // Edges are counted from 1 in the codes so that 0 can mean none; here they become indices
        // from 0, and edge 6 is stored as 5. For an outline candidate the other item is null, as
        // the panel's record has none.
        b.hits.push_back({p, static_cast<uint16_t>(r.edgeB - 1), a.item.get()});
        a.hits.push_back({p, static_cast<uint16_t>(r.edgeA - 1), b.item.get()});
    }
}

// Moves the hits from the records of the run to the items themselves, where they outlast it.
// Outline records have no item and are skipped; the bar's own entry still tells of the clash.
void RebarConflictProcessor::applyResults()
{
    totalMicros += nowMicros() - startMicros_;
    for (ClashItemRecord& r : itemRecords) {
        if (!r.item)
            continue;
        for (const ClashHit& hit : r.hits) {
            // The owner is marked dirty only when the first entry arrives, once for an item
            // however many hits follow.
            if (r.item->clashEntries.empty())
                r.item->markOwnerDirty();
            ClashEntry entry;
            // Kept as a weak reference, so an entry does not hold a deleted bar in memory. For a
            // hit on a panel outline it stays empty.
            if (hit.other)
                entry.other = hit.other->weak_from_this();
            entry.lineIndex = hit.edgeIndex;
            entry.point = hit.point;
            r.item->clashEntries.push_back(std::move(entry));
        }
    }
}

void RebarConflictProcessor::finish()
{
    // Called while running_ is still set, so a run started from inside the hook returns at once
    // and does not touch the lists being cleared.
    if (refreshMarkers)
        refreshMarkers();
    selfObjects.clear();
    objectPairs.clear();
    identities_.clear();
    members_.clear();
    groups_.clear();
    recordInfo_.clear();
    // Records and hits point at items: they live only as long as the run.
    itemRecords.clear();
    pendingGpuBatches = 0;
    // Reset before the hook is told that work has ended, so the hook already finds the processor
    // free for a new run.
    running_ = false;
    if (busyHook)
        busyHook(false);
}

void RebarConflictProcessor::reportTiming() const
{
    LogBase* log = LogBase::getSingletonPtr();
    if (!log)
        return;
    // The total includes preparation, so the difference is the time spent testing. 2,400,000 and
    // 400,000 microseconds print as 400 ms, 2000 ms and 2.4 seconds. The GPU or CPU mark comes
    // from the latest run that tested candidates, even if the times cover several.
    const int64_t total = totalMicros.load(), prep = prepareMicros.load();
    log->print("prepare data spend " + std::to_string(prep / 1000) + " ms, caculat conflict spend " +
                   std::to_string((total - prep) / 1000) + " ms",
               kConsoleDebug, "FF000000");
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", static_cast<double>(total) / 1e6);
    log->print(std::string("全楼碰撞检测完成，耗时 ") + seconds + " 秒 " + (usedGpu ? "( GPU )" : "( CPU )"),
               kConsoleHint, "FF000000");
}

}  // namespace zel
