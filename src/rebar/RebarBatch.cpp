#include "rebar/RebarBatch.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <optional>
#include <climits>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "foundation/LogBase.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarData.h"
#include "rebar/RebarData_Ring.h"
#include "rebar/RebarKinds.h"
#include "rebar/TrussRecordFirstForm.h"
#include "rebar/walkingReinforcement.h"

namespace zel {

using VORN::Vector3;

// Storage for the bars of one record run: a single allocation handed out front to back. It is
// never reused: what a dead bar leaves stays until the block goes. The block counts its holders
// itself: the reader's handle (made by makeBarBlock) and every bar allocated through it, so
// handing the allocator around costs no count updates.
struct BarBlock {
    explicit BarBlock(size_t bytes) : data(new std::byte[bytes]), size(bytes) {}

    void hold() { holders.fetch_add(1, std::memory_order_relaxed); }
    void release()
    {
        if (holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    // Null when the rest of the block is too small (or the alignment beyond the block's own).
    void* take(size_t bytes, size_t alignment)
    {
        if (alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
            return nullptr;
        const size_t at = (used + alignment - 1) / alignment * alignment;
        if (at > size || bytes > size - at)
            return nullptr;
        used = at + bytes;
        return data.get() + at;
    }
    bool holds(const void* p) const
    {
        const auto* b = static_cast<const std::byte*>(p);
        return std::less_equal<const std::byte*>()(data.get(), b) && std::less<const std::byte*>()(b, data.get() + size);
    }

    std::unique_ptr<std::byte[]> data;
    size_t size = 0;
    size_t used = 0;
    int32_t barsLeft = 0;  // bars the block was sized for that are not made yet
    std::atomic<int64_t> holders{1};
};

namespace {

void rewindTo(Loader& loader, uint64_t position)
{
    // An empty search text is found right at the start offset.
    loader.seekTag(std::string_view(), position);
}

bool isRingKind(int32_t kind) { return kind == 4096 || kind == 8192 || kind == 0x4000; }
bool isHoopKind(int32_t kind) { return kind == 0x40000 || kind == 0x80000; }

// Which record layout (and class) a kind is read with. Rings and hoops do not store their kind,
// so each of their kinds is its own key; plain and bent bars store it and share a key per class.
int32_t recordClassKey(int32_t kind)
{
    if (isRingKind(kind) || isHoopKind(kind)) return kind;
    if (kind == 8 || kind == 512) return 8;
    if (kind == 32) return 32;
    return 1;
}

bool classMatches(const RebarData& bar, int32_t kind)
{
    const std::type_info& t = typeid(bar);
    if (isRingKind(kind)) return t == typeid(RebarData_Ring);
    if (isHoopKind(kind)) return t == typeid(RebarData_Hooping);
    if (kind == 8 || kind == 512) return t == typeid(BendRebarData);
    if (kind == 32) return t == typeid(ShroudingWireRebarData);
    return t == typeid(RebarData);
}

// The reader's handle of a new block: the block goes with the last of the handle and the bars
// made in it.
std::shared_ptr<BarBlock> makeBarBlock(size_t bytes)
{
    return std::shared_ptr<BarBlock>(new BarBlock(bytes), [](BarBlock* block) { block->release(); });
}

// Allocator of one bar (and its shared count) in a BarBlock; each allocation (in the block or,
// when the block is full, from the heap) holds the block until it is given back, so the block
// goes with the last bar made through it. Copies made while the reader's handle lives need no
// hold of their own.
template <class T>
struct BarBlockAllocator {
    using value_type = T;
    BarBlock* block;

    explicit BarBlockAllocator(BarBlock* b) : block(b) {}
    template <class U>
    BarBlockAllocator(const BarBlockAllocator<U>& other) : block(other.block)
    {
    }
    T* allocate(size_t n);
    void deallocate(T* p, size_t n);
    template <class U>
    bool operator==(const BarBlockAllocator<U>& other) const
    {
        return block == other.block;
    }
};

bool anyShortLine(const RebarData& bar)
{
    for (const SingleLine& line : bar.shape.lines)
        if (line.vertices.size() < 2) return true;
    return false;
}

}  // namespace

RebarBatch::RebarBatch() : changeCount_(nextChangeCount())
{
    layerIndex = 12;
    displayMode = 1;  // bar materials
}

RebarBatch::~RebarBatch() = default;

void RebarBatch::noteChanged() { noteChanged(nextChangeCount()); }

void RebarBatch::noteChanged(uint64_t value) { changeCount_.store(value, std::memory_order_release); }

void RebarBatch::updateCollisionData()
{
    std::lock_guard<std::recursive_mutex> guard(displayLock);
    dirtyFlags[0] = 0;
    for (const auto& truss : copyWalkingList()) truss->applyPendingLiftingCheck();
    updateRenderData();
    attachMainRenderables();
}

void RebarBatch::updateCollisionDataEx()
{
    std::lock_guard<std::recursive_mutex> guard(displayLock);
    dirtyFlags[1] = 0;
    updateRenderData();
    attachSecondRenderables();
}

std::shared_ptr<RebarData> RebarBatch::createRebarData(BaseObject* owner, int32_t kind)
{
    std::shared_ptr<RebarData> bar;
    if (isRingKind(kind)) {
        auto ring = std::make_shared<RebarData_Ring>();
        ring->kindFlag = kind;
        bar = ring;
    } else if (isHoopKind(kind)) {
        bar = std::make_shared<RebarData_Hooping>(nullptr, kind);
    } else if (kind == 8 || kind == 512) {
        bar = std::make_shared<BendRebarData>();
    } else if (kind == 32) {
        bar = std::make_shared<ShroudingWireRebarData>();
    } else {
        bar = std::make_shared<RebarData>(nullptr, kind);
    }
    bar->owner = owner;
    return bar;
}

template <class T>
T* BarBlockAllocator<T>::allocate(size_t n)
{
    T* p = static_cast<T*>(block->take(n * sizeof(T), alignof(T)));
    if (!p)
        p = std::allocator<T>().allocate(n);
    block->hold();
    return p;
}

template <class T>
void BarBlockAllocator<T>::deallocate(T* p, size_t n)
{
    if (!block->holds(p))
        std::allocator<T>().deallocate(p, n);
    block->release();
}

std::shared_ptr<RebarData> RebarBatch::createRebarDataInBlock(std::shared_ptr<BarBlock>& block, int32_t room,
                                                              int32_t kind)
{
    // The classes and constructor arguments of createRebarData(owner, kind).
    auto make = [&](auto tag, auto&&... args) -> std::shared_ptr<RebarData> {
        using T = typename decltype(tag)::type;
        if (!block || block->barsLeft <= 0) {
            const int32_t bars = std::clamp(room, 1, kBarsPerBlock);
            // The bar and its shared count (two pointers, two counts and the allocator) with room
            // for padding between them.
            block = makeBarBlock(size_t(bars) * (sizeof(T) + 64));
            block->barsLeft = bars;
        }
        --block->barsLeft;
        return std::allocate_shared<T>(BarBlockAllocator<T>(block.get()), std::forward<decltype(args)>(args)...);
    };
    std::shared_ptr<RebarData> bar;
    if (isRingKind(kind)) {
        bar = make(std::type_identity<RebarData_Ring>{});
        bar->kindFlag = kind;
    } else if (isHoopKind(kind)) {
        bar = make(std::type_identity<RebarData_Hooping>{}, nullptr, kind);
    } else if (kind == 8 || kind == 512) {
        bar = make(std::type_identity<BendRebarData>{});
    } else if (kind == 32) {
        bar = make(std::type_identity<ShroudingWireRebarData>{});
    } else {
        bar = make(std::type_identity<RebarData>{}, nullptr, kind);
    }
    bar->owner = this;
    return bar;
}

std::shared_ptr<RebarData> RebarBatch::createRebarData(int32_t kind)
{
    return createRebarData(this, kind);
}

std::shared_ptr<RebarData> RebarBatch::addRebar(int32_t kind)
{
    auto bar = createRebarData(kind);
    if (!bar) return bar;
    {
        std::lock_guard lock(mutex);
        rebars_.push_back(bar);
        noteChanged();
    }
    markRenderDataDirty();
    return bar;
}

std::shared_ptr<RebarData> RebarBatch::insertRebarSorted(const Vector3& point, bool byZ)
{
    {
        std::lock_guard lock(mutex);
        if (!rebars_.empty()) {
            auto bar = createRebarData(RebarKind::Plain);
            auto key = [byZ](const Vector3& v) { return byZ ? v.z : v.x; };
            auto at = std::upper_bound(rebars_.begin(), rebars_.end(), key(point),
                                       [&](float value, const std::shared_ptr<RebarData>& other) {
                                           return value < key(other->offset);
                                       });
            rebars_.insert(at, bar);
            noteChanged();
            markRenderDataDirty();
            return bar;
        }
    }
    return addRebar(RebarKind::Plain);
}

void RebarBatch::addExistingRebar(const std::shared_ptr<RebarData>& bar)
{
    if (!bar) return;
    {
        std::lock_guard lock(mutex);
        if (std::find(rebars_.begin(), rebars_.end(), bar) != rebars_.end()) return;
    }
    bar->setOwner(this);
    {
        std::lock_guard lock(mutex);
        rebars_.push_back(bar);
        noteChanged();
    }
    markRenderDataDirty();
}

void RebarBatch::removeRebar(RebarData* bar)
{
    // Under the lock as every other edit of the list: the frame's refresh copies the list while a
    // worker regenerating the member may drop bars from it.
    std::lock_guard lock(mutex);
    auto it = std::find_if(rebars_.begin(), rebars_.end(), [bar](const auto& b) { return b.get() == bar; });
    if (it != rebars_.end()) {
        rebars_.erase(it);
        noteChanged();
    }
}

std::shared_ptr<walkingReinforcement> RebarBatch::addWalkingReinforcement()
{
    auto truss = std::make_shared<walkingReinforcement>(this);
    std::lock_guard lock(mutex);
    walkingRebars_.push_back(truss);
    noteChanged();
    markRenderDataDirty();
    return truss;
}

std::shared_ptr<walkingReinforcement> RebarBatch::insertWalkingReinforcementSorted(const Vector3& point)
{
    {
        std::lock_guard lock(mutex);
        if (!walkingRebars_.empty()) {
            auto truss = std::make_shared<walkingReinforcement>(this);
            auto at = std::upper_bound(walkingRebars_.begin(), walkingRebars_.end(), point.z,
                                       [](float value, const std::shared_ptr<walkingReinforcement>& other) {
                                           return value < (other->alongZ ? other->positionZ.z : other->position.z);
                                       });
            walkingRebars_.insert(at, truss);
            noteChanged();
            markRenderDataDirty();
            return truss;
        }
    }
    return addWalkingReinforcement();
}

void RebarBatch::removeWalkingReinforcement(walkingReinforcement* truss)
{
    auto it = std::find_if(walkingRebars_.begin(), walkingRebars_.end(), [truss](const auto& t) { return t.get() == truss; });
    if (it != walkingRebars_.end()) {
        walkingRebars_.erase(it);
        noteChanged();
    }
}

void RebarBatch::clear()
{
    std::lock_guard lock(mutex);
    rebars_.clear();
    noteChanged();
    for (auto& truss : walkingRebars_) truss->detachLinks();
    walkingRebars_.clear();
    markRenderDataDirty();
}

std::vector<std::shared_ptr<RebarData>> RebarBatch::copyRebarList(bool includeAll) const
{
    // A bar's lines are swapped and replaced under the bar's own lock (taken after the group's,
    // as everywhere): whether it has any is read under it.
    const auto hasLines = [](const RebarData& bar) {
        std::lock_guard barLock(bar.mutex);
        return !bar.shape.lines.empty();
    };
    std::lock_guard lock(mutex);
    std::vector<std::shared_ptr<RebarData>> out;
    out.reserve(rebars_.size());
    for (const auto& bar : rebars_) {
        if (!bar || bar->removed) continue;
        if (includeAll || bar->kindFlag == RebarKind::Hoop || hasLines(*bar)) out.push_back(bar);
    }
    return out;
}

float RebarBatch::largestListedRadius(float start) const
{
    std::lock_guard lock(mutex);
    for (const auto& bar : rebars_) {
        if (!bar || bar->removed) continue;
        if (bar->kindFlag != RebarKind::Hoop) {
            std::lock_guard barLock(bar->mutex);
            if (bar->shape.lines.empty()) continue;
        }
        start = std::max(start, bar->radius);
    }
    return start;
}

void RebarBatch::appendListedOffsetsZ(std::vector<float>& out) const
{
    std::lock_guard lock(mutex);
    out.reserve(out.size() + rebars_.size());
    for (const auto& bar : rebars_)
        if (bar && !bar->removed) out.push_back(bar->offset.z);
}

namespace {

template <typename Keep>
std::vector<std::shared_ptr<RebarData>> filtered(VORN::LightweightMutex& mutex,
                                                 const std::vector<std::shared_ptr<RebarData>>& bars, Keep keep)
{
    std::lock_guard lock(mutex);
    std::vector<std::shared_ptr<RebarData>> out;
    out.reserve(bars.size());
    for (const auto& bar : bars)
        if (bar && !bar->removed && keep(bar->kindFlag)) out.push_back(bar);
    return out;
}

}  // namespace

std::vector<std::shared_ptr<RebarData>> RebarBatch::copyBendRebarList() const
{
    return filtered(mutex, rebars_, [](int32_t k) { return k == 8 || k == 512; });
}

std::vector<std::shared_ptr<RebarData>> RebarBatch::copyHoopingList() const
{
    return filtered(mutex, rebars_, [](int32_t k) { return k == RebarKind::Hoop; });
}

std::vector<std::shared_ptr<RebarData>> RebarBatch::copyRingRebarList() const
{
    return filtered(mutex, rebars_, [](int32_t k) { return isRingKind(k); });
}

void RebarBatch::buildRingsReadWithoutLines() const
{
    for (const auto& ring : copyRingRebarList())
        if (ring->shape.lines.empty() && ring->rebuildPending)
            ring->rebuild();
}

std::vector<std::shared_ptr<walkingReinforcement>> RebarBatch::copyWalkingList() const
{
    std::lock_guard lock(mutex);
    std::vector<std::shared_ptr<walkingReinforcement>> out;
    for (const auto& truss : walkingRebars_)
        if (truss && !truss->removed) out.push_back(truss);
    return out;
}

float RebarBatch::totalRebarWeight() const
{
    float total = 0;
    for (const auto& bar : copyRebarList(false)) total += bar->computeWeight(-1);
    return total;
}

std::vector<std::shared_ptr<AnchorPlate>> RebarBatch::collectAnchorPlates() const
{
    std::vector<std::shared_ptr<AnchorPlate>> out;
    auto take = [&](const std::shared_ptr<AnchorPlate>& plate) {
        if (plate && !plate->removed) out.push_back(plate);
    };
    for (const auto& bar : copyRebarList(true)) {
        take(bar->startPlate);
        take(bar->endPlate);
        for (const auto& plate : bar->extraPlates) take(plate);
    }
    return out;
}

std::vector<std::shared_ptr<AnchorPlate>> RebarBatch::collectAnchorPlatesOfType(bool atStart) const
{
    std::vector<std::shared_ptr<AnchorPlate>> out;
    for (const auto& bar : copyRebarList(true)) {
        const auto& plate = atStart ? bar->startPlate : bar->endPlate;
        if (plate && !plate->removed) out.push_back(plate);
    }
    return out;
}

std::vector<std::shared_ptr<AnchorPlate>> RebarBatch::collectExtraAnchorPlates() const
{
    std::vector<std::shared_ptr<AnchorPlate>> out;
    for (const auto& bar : copyRebarList(true))
        for (const auto& plate : bar->extraPlates)
            if (plate && !plate->removed) out.push_back(plate);
    return out;
}

void RebarBatch::swapBaseShapes()
{
    for (const auto& bar : copyRebarList(false)) bar->swapBaseShape();
}

void RebarBatch::setBarsAxisSet()
{
    for (const auto& bar : copyRebarList(true)) bar->axisSet = true;
}

void RebarBatch::clearClashRecords()
{
    bool any = false;
    std::vector<std::shared_ptr<RebarData>> bars;
    {
        std::lock_guard lock(mutex);
        bars = rebars_;
    }
    for (const auto& bar : bars) {
        if (!bar) continue;
        any |= !bar->clashEntries.empty();
        bar->clashEntries.clear();
        if (bar->startPlate) bar->startPlate->clashEntries.clear();
        if (bar->endPlate) bar->endPlate->clashEntries.clear();
        for (const auto& plate : bar->extraPlates)
            if (plate && !plate->removed) plate->clashEntries.clear();
    }
    for (const auto& truss : copyWalkingList()) {
        any |= !truss->clashEntries.empty();
        truss->clashEntries.clear();
    }
    if (any) markRenderDataDirty();
}

void RebarBatch::applyHorizontalPosition()
{
    const Vector3 P = getPosition();
    setPosition(Vector3(0, P.y, 0), false, true);
    const Vector3 shift(P.x, 0, P.z);
    for (const auto& bar : rebars_)
        if (bar) bar->setOffset(bar->offset + shift);
    for (const auto& truss : walkingRebars_)
        if (truss) truss->moveTo(truss->getPosition() + shift);
}

bool RebarBatch::restoreFromRecord(const std::string& record)
{
    if (getOwner().expired()) return false;
    Loader loader(record);
    return load(loader, 516);
}

namespace {

template <typename T>
std::map<std::shared_ptr<T>, std::vector<int32_t>> linesFromPickIndices(
    const std::map<int32_t, std::pair<std::weak_ptr<T>, int32_t>>& index, const std::vector<int32_t>& positions)
{
    std::map<std::shared_ptr<T>, std::vector<int32_t>> out;
    if (positions.empty() || index.empty()) return out;
    auto it = index.upper_bound(positions.front());
    if (it == index.begin()) return out;
    --it;
    const int32_t last = positions.back();
    for (; it != index.end() && it->first <= last; ++it) {
        auto next = std::next(it);
        const int64_t end = next == index.end() ? int64_t(INT32_MAX) + 1 : int64_t(next->first);
        auto hit = std::lower_bound(positions.begin(), positions.end(), it->first);
        if (hit == positions.end() || int64_t(*hit) >= end) continue;
        if (auto item = it->second.first.lock()) {
            auto& lines = out[item];
            if (std::find(lines.begin(), lines.end(), it->second.second) == lines.end())
                lines.push_back(it->second.second);
        }
    }
    return out;
}

}  // namespace

std::map<std::shared_ptr<RebarData>, std::vector<int32_t>> RebarBatch::rebarLinesFromPickIndices(
    const std::vector<int32_t>& positions) const
{
    return linesFromPickIndices(rebarLineIndex, positions);
}

std::map<std::shared_ptr<walkingReinforcement>, std::vector<int32_t>> RebarBatch::walkingLinesFromPickIndices(
    const std::vector<int32_t>& positions) const
{
    return linesFromPickIndices(walkingLineIndex, positions);
}

void RebarBatch::setRemoved(bool value, bool tellLink, bool record)
{
    if (!value) {
        BaseObject::setRemoved(value, tellLink, record);
        return;
    }
    std::shared_ptr<BaseObject> member = getOwner().lock();
    if (!member) return;
    if (member->isRemoved()) {
        BaseObject::setRemoved(value, tellLink, record);
        return;
    }
    consolePrint("不允许删除整个钢筋或桁架筋，请选择单独的钢筋、桁架筋进行删除操作......", 3, "FF000000");
}

void RebarBatch::copyFrom(BaseObject& source)
{
    auto* other = dynamic_cast<RebarBatch*>(&source);
    if (!other || other == this) {
        BaseObject::copyFrom(source);
        return;
    }
    const auto bars = other->copyRebarList(true);
    const auto trusses = other->copyWalkingList();
    rebars_.clear();
    noteChanged();
    for (const auto& bar : bars) {
        auto copy = addRebar(bar->kindFlag);
        if (copy) copy->copyFrom(*bar);
    }
    while (walkingRebars_.size() > trusses.size()) walkingRebars_.pop_back();
    while (walkingRebars_.size() < trusses.size()) walkingRebars_.push_back(std::make_shared<walkingReinforcement>(this));
    for (size_t i = 0; i < trusses.size(); ++i) walkingRebars_[i]->copyFrom(*trusses[i]);
    tubeSegments = other->tubeSegments;
    BaseObject::copyFrom(source);
}

// ---- record -------------------------------------------------------------------------------------
//
// A group whose bars all read with one record class is written as it always was: count, the last
// bar's kind, the records, the marker 1, the truss bars. A group that mixes classes (rings with
// plain bars, hoops with bent bars...) cannot share one kind, so it is written as runs of one
// class each, in list order: the first run in the ordinary place, then the marker holds 1 + the
// number of further runs, and those runs (count, kind, records) follow the truss records.

namespace {

struct RecordClassRun {
    size_t first = 0, count = 0;
};

// The kind a bar's record is announced with: its own kind when that kind reads with the bar's
// class. A plain or bent bar keeps the kind stored in its record, which may name another class
// (a damaged or odd file); the kind of its class is written then, so that the reader makes the
// class that wrote the record.
int32_t recordKindOf(const RebarData& bar)
{
    if (classMatches(bar, bar.kindFlag)) return bar.kindFlag;
    if (typeid(bar) == typeid(RebarData)) return RebarKind::Plain;
    if (typeid(bar) == typeid(BendRebarData)) return RebarKind::Bend;
    if (typeid(bar) == typeid(ShroudingWireRebarData)) return RebarKind::ShroudingWire;
    return bar.kindFlag;
}

std::vector<RecordClassRun> classRuns(const std::vector<std::shared_ptr<RebarData>>& bars)
{
    std::vector<RecordClassRun> runs;
    for (size_t i = 0; i < bars.size(); ++i) {
        if (runs.empty() ||
            recordClassKey(recordKindOf(*bars[i])) != recordClassKey(recordKindOf(*bars[runs.back().first])))
            runs.push_back({i, 0});
        ++runs.back().count;
    }
    return runs;
}

void writeRun(ArchiveWriter& w, const std::vector<std::shared_ptr<RebarData>>& bars, const RecordClassRun& run)
{
    w.writeInt(int32_t(run.count));
    if (run.count == 0) return;
    w.writeInt(recordKindOf(*bars[run.first + run.count - 1]));
    for (size_t i = run.first; i < run.first + run.count; ++i) bars[i]->save(w);
}

}  // namespace

void RebarBatch::save(ArchiveWriter& writer) const
{
    BaseObject::save(writer);
    const auto bars = copyRebarList(false);
    const auto runs = classRuns(bars);
    writeRun(writer, bars, runs.empty() ? RecordClassRun{} : runs.front());
    writer.writeInt(int32_t(runs.empty() ? 1 : runs.size()));
    const auto trusses = copyWalkingList();
    writer.writeInt(int32_t(trusses.size()));
    for (const auto& truss : trusses) truss->save(writer);
    for (size_t r = 1; r < runs.size(); ++r) writeRun(writer, bars, runs[r]);
}

void RebarBatch::poolCurrentBars()
{
    {
        std::lock_guard lock(mutex);
        working_ = std::move(rebars_);
        rebars_.clear();
        noteChanged();
        for (auto& truss : walkingRebars_) truss->detachLinks();
        walkingRebars_.clear();
    }
    markRenderDataDirty();
    pool_.clear();
    for (auto it = working_.rbegin(); it != working_.rend(); ++it) {
        (*it)->setRemoved(true, false);
        pool_[(*it)->kindFlag].push_back(*it);
    }
}

namespace {

// Bytes per bar assumed when a read sizes its list by the bytes left (a current bar record takes
// several times as many; the size only saves regrowing the list).
constexpr size_t kAssumedBarRecordBytes = 16;
// The same for truss bar records.
constexpr size_t kAssumedTrussRecordBytes = 16;

// The bars of a read's first run become the group's list. Every one of them is in the list from
// then on, and the further runs of readTruss add only the bars they make themselves, so the
// working list can hand its bars over; the first form copies them.
void handOverWorkingList(std::vector<std::shared_ptr<RebarData>>& rebars_,
                         std::vector<std::shared_ptr<RebarData>>& working, VORN::LightweightMutex& mutex,
                         bool move)
{
    std::lock_guard lock(mutex);
    if (move) {
        rebars_ = std::move(working);
        working.clear();
    } else {
        rebars_ = working;
    }
}

}  // namespace

bool RebarBatch::readBars(Loader& l, int32_t v, int32_t count, int32_t kind, bool notifyOwner, uint64_t bound)
{
    std::shared_ptr<BarBlock> block;
    // The lines and vertices the bars read take their storage from one pool, whose chunks go
    // with the last of them.
    std::optional<ListPoolScope> lists;
    if (readBarsInBlocks) {
        lists.emplace();
        // Room for the bars the run makes, bounded by the bytes left so that a damaged count
        // cannot make a large list.
        working_.reserve(working_.size() + std::min<size_t>(size_t(count), l.bytesLeft() / kAssumedBarRecordBytes));
    }
    // The run's pooled bars, looked up once (the first form looks them up for every bar); a
    // group read for the first time has none, and gets no pool entry for the kind until a bar
    // is put back into it.
    std::vector<std::shared_ptr<RebarData>>* runPool = nullptr;
    if (readBarsInBlocks) {
        const auto found = pool_.find(kind);
        if (found != pool_.end()) runPool = &found->second;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (l.position() >= bound) throw LoaderError();
        std::shared_ptr<RebarData> held;
        auto* stack = readBarsInBlocks ? runPool : &pool_[kind];
        while (stack && !stack->empty() && !held) {
            auto candidate = stack->back();
            stack->pop_back();
            // A pooled bar of another class would read this record with the wrong layout.
            if (classMatches(*candidate, kind)) held = candidate;
        }
        // A new bar made in a block goes into the working list as made, whose entry then holds
        // its only count: the read goes through a plain pointer (the first form holds a second).
        RebarData* bar = held.get();
        size_t listed = 0;
        if (bar) {
            bar->setRemoved(false, false);
        } else if (readBarsInBlocks) {
            listed = working_.size();
            working_.push_back(createRebarDataInBlock(block, count - i, kind));
            bar = working_.back().get();
        } else {
            held = createRebarData(kind);
            working_.push_back(held);
            bar = held.get();
        }
        bar->load(l, v);
        if (notifyOwner) {
            bar->rebuildPending = true;
            markRenderDataDirty();
        }
        if (anyShortLine(*bar)) {
            bar->setRemoved(true, false);
            auto& target = pool_[bar->kindFlag];
            target.push_back(held ? held : working_[listed]);
            if (readBarsInBlocks && bar->kindFlag == kind) runPool = &target;
        }
    }
    return true;
}

bool RebarBatch::readTruss(Loader& l, int32_t v, uint64_t start, uint64_t bound, bool bounded)
{
    // The truss bars' lines share a list pool as the bars' do.
    std::optional<ListPoolScope> lists;
    if (readBarsInBlocks) lists.emplace();
    int32_t marker;
    l.readIntOrThrow(marker);
    int32_t m;
    l.readCountOrThrow(m, 1);
    if (!bounded || l.position() < bound || m == 0) {
        if (readBarsInBlocks) {
            std::lock_guard lock(mutex);
            const size_t room = std::min<size_t>(size_t(m), l.bytesLeft() / kAssumedTrussRecordBytes);
            walkingRebars_.reserve(walkingRebars_.size() + room);
        }
        for (int32_t i = 0; i < m; ++i) {
            auto truss = addWalkingReinforcement();
            if (!(readBarsInBlocks ? truss->load(l, v) : loadTrussRecordFirstForm(*truss, l, v))) {
                rewindTo(l, start);
                return false;
            }
        }
    }
    // Further runs of bars of other classes (written for groups that mix classes).
    if (marker >= 2) {
        const uint64_t limit = bounded ? bound : l.size();
        for (int32_t r = 1; r < marker; ++r) {
            int32_t n;
            l.readCountOrThrow(n, 1);
            if (n == 0) continue;
            int32_t kind;
            l.readIntOrThrow(kind);
            readBars(l, v, n, kind, !bounded, limit);
        }
        std::lock_guard lock(mutex);
        for (auto& bar : working_)
            if (std::find(rebars_.begin(), rebars_.end(), bar) == rebars_.end()) rebars_.push_back(bar);
        noteChanged();
    }
    return true;
}

bool RebarBatch::load(Loader& l, int32_t v)
{
    try {
        if (!BaseObject::load(l, v)) return false;
    } catch (const LoaderError&) {
        return false;
    }
    noteChanged();
    const bool read = readGroupPart(l, v);
    noteChanged();
    return read;
}

RebarBatch::ListHeader RebarBatch::readListHeader(Loader& l, int32_t v, int32_t& n, int32_t& kind)
{
    if (v < 236) {
        int32_t marker, ignored;
        l.readIntOrThrow(marker);
        if (marker == 0) return ListHeader::kEmpty;
        if (marker != 1) return ListHeader::kUnknown;
        l.readIntOrThrow(ignored);
    }
    l.readCountOrThrow(n, 1);
    kind = 1;
    if (n > 0 && v >= 179) {
        l.readIntOrThrow(kind);
        if (v <= 180) kind = RebarData::kindFlagFromOldKind(kind);
    }
    return ListHeader::kRead;
}

bool RebarBatch::readGroupPart(Loader& l, int32_t v)
{
    const uint64_t start = l.position();
    try {
        int32_t n = 0, kind = 1;
        const ListHeader header = readListHeader(l, v, n, kind);
        if (header == ListHeader::kEmpty) return false;
        if (header == ListHeader::kUnknown) {
            rewindTo(l, start);
            return false;
        }
        poolCurrentBars();
        readBars(l, v, n, kind, true, l.size() + 1);
        handOverWorkingList(rebars_, working_, mutex, readBarsInBlocks);
        noteChanged();
        if (!readTruss(l, v, start, l.size() + 1, false)) return false;
        if (v <= 101) mergeTrussBarsIntoPaths();
        working_.clear();
        pool_.clear();
        markRenderDataDirty();
        return true;
    } catch (const LoaderError&) {
        working_.clear();
        pool_.clear();
        rewindTo(l, start);
        return false;
    }
}

bool RebarBatch::loadBounded(Loader& l, int32_t v, std::string_view tag)
{
    uint64_t bound = l.size() + 1;
    bool found = false;
    if (!tag.empty()) {
        const size_t at = l.buffer().find(tag, size_t(l.position()));
        if (at != std::string::npos && at > 0) {
            bound = at - 1;
            found = true;
        }
    }
    if (found && l.position() >= bound) {
        rewindTo(l, bound);
        return false;
    }
    auto fail = [&]() {
        working_.clear();
        pool_.clear();
        if (found) rewindTo(l, bound);
        return false;
    };
    try {
        if (!BaseObject::load(l, v)) return false;
        const uint64_t start = l.position();
        int32_t n = 0, kind = 1;
        const ListHeader header = readListHeader(l, v, n, kind);
        // A group stored as absent (files before 236) is read completely: it is empty.
        if (header == ListHeader::kEmpty) {
            clear();
            return true;
        }
        if (header == ListHeader::kUnknown) {
            rewindTo(l, start);
            return false;
        }
        poolCurrentBars();
        if (l.position() < bound) readBars(l, v, n, kind, false, bound);
        handOverWorkingList(rebars_, working_, mutex, readBarsInBlocks);
        noteChanged();
        if (!readTruss(l, v, start, bound, true)) {
            working_.clear();
            pool_.clear();
            return false;
        }
        if (v <= 101) mergeTrussBarsIntoPaths();
        working_.clear();
        pool_.clear();
        markRenderDataDirty();
        return true;
    } catch (const LoaderError&) {
        return fail();
    }
}

void RebarBatch::mergeTrussBarsIntoPaths()
{
    if (walkingRebars_.empty()) return;
    std::vector<TrussPath> paths;
    for (const auto& truss : walkingRebars_) {
        const Vector3 key = truss->alongZ ? truss->positionZ : truss->position;
        if (!paths.empty() && std::fabs(key.z - paths.back().back().first.z) <= 1.1920929e-7f)
            paths.back().push_back({key, truss->runLength});
        else
            paths.push_back({{key, truss->runLength}});
    }
    const int32_t type = walkingRebars_.front()->typeIndex;
    const std::string spec = walkingRebars_.front()->specName;
    {
        std::lock_guard lock(mutex);
        walkingRebars_.clear();
    }
    // Each path, read from the file as well, is bounded like a record's.
    bool bounded = false;
    for (auto& path : paths) {
        float room = kMaxTrussPathLength;
        bounded = boundTrussPath(path, room) || bounded;
    }
    if (bounded) noteTrussBoundedOnRead();
    for (const auto& path : paths) {
        auto truss = addWalkingReinforcement();
        truss->setTypeIndex(type);
        truss->setSpecName(spec);
        truss->setPathPoints(path);
    }
}

}  // namespace zel
