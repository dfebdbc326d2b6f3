/*
 * Keeps one reinforcement bar's lines, end records and plates consistent while they are edited,
 * and works out its length and steel weight. Writers of the lines, radius, offset and removed flag
 * draw a new change count, and noteChanged hands the same value to an owning RebarBatch, so kept
 * results can be checked against it. Many setters then mark the owner's render data dirty.
 * Rebuilding is lazy: a setter raises rebuildPending, and computeWeight runs the rebuild when it
 * next needs the lines. The steps that swap whole line lists for rebuilt, base or thinned ones
 * hold the bar's mutex.
 */
#include "rebar/RebarData.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <typeinfo>

#include "model/BaseObject.h"
#include "rebar/AnchorPlate.h"
#include "rebar/BarLineRecords.h"
#include "rebar/BarOwnerServices.h"
#include "rebar/RebarBatch.h"
#include "vorn/core/Math.h"

namespace zel {

using VORN::Vector3;

namespace {

std::atomic<float> gSteelDensity{7850.0f};
std::atomic<float> gWeightFactor{1.0f};

// The source of every bar's and group's change count. Each thread takes its values from it in
// runs of kChangeCountRun and hands them out one by one, so the writers of bars (tens of thousands
// a rebuild) do no read-modify-write on this shared line; values stay unique in the program and
// rise on each thread.
std::atomic<uint64_t> gChangeCounter{0};
// With runs of 1024 the first thread to ask gets 1 to 1024 and the next 1025 to 2048. A thread
// that ends early leaves a gap, so the values are unique but not dense, and values from two
// threads tell nothing about which edit came first.
constexpr uint64_t kChangeCountRun = 1024;

}  // namespace

uint64_t nextChangeCount()
{
    // Both start at 0 and so compare equal, which makes a thread's first call fetch a run.
    thread_local uint64_t next = 0, end = 0;
    if (next == end) {
        // fetch_add returns the value before the addition, so the + 1 starts the first run at 1
        // and keeps 0 out of use. Relaxed order is enough, because only the uniqueness of the runs
        // matters here.
        next = gChangeCounter.fetch_add(kChangeCountRun, std::memory_order_relaxed) + 1;
        end = next + kChangeCountRun;
    }
    return next++;
}

// computeSteelWeight reads both factors on each call, so new values count from the next weight on
// without touching any bar.
void setRebarSteelFactors(float density, float factor)
{
    gSteelDensity = density;
    gWeightFactor = factor;
}
float rebarSteelDensity() { return gSteelDensity; }
float rebarWeightFactor() { return gWeightFactor; }

RebarData::RebarData(BaseObject* newOwner, int32_t kind)
    : ConflicData_Base(kind), changeCount_(nextChangeCount()), owner(newOwner)
{
}

void RebarData::noteChanged()
{
    // The bar and its group take the same value: it is drawn once, so neither a bar nor a group
    // ever shows it again.
    const uint64_t value = nextChangeCount();
    changeCount_.store(value, std::memory_order_release);
    // The cheap flag test comes first because this runs on every counted edit. Without an owner,
    // or with one of another type, only the bar's own count rises.
    if (!owner || owner->getTypeFlag() != RebarBatch::kTypeFlag) return;
    // A group is nearly always a RebarBatch itself: its exact type is tested first, which costs a
    // compare where a cast would search the class tree.
    RebarBatch* group = typeid(*owner) == typeid(RebarBatch) ? static_cast<RebarBatch*>(owner)
                                                              : dynamic_cast<RebarBatch*>(owner);
    if (group) group->noteChanged(value);
}

namespace {
// Live bars with an overridden end record (see RebarData::overriddenBarCount).
std::atomic<int64_t> gOverriddenBars{0};

// Counts bars, not records: a bar that gets a second override goes from true to true and adds
// nothing, and it is taken off only when its last override goes.
void noteOverrideChange(bool before, bool after)
{
    if (before != after) gOverriddenBars.fetch_add(after ? 1 : -1, std::memory_order_relaxed);
}
}  // namespace

RebarData::~RebarData()
{
    // A bar that dies with an override still set must leave the count here, or overriddenBarCount
    // would never return to 0 and passes could no longer skip their search.
    noteOverrideChange(extraEndPoints.any(), false);
    delete lineSignatures.load(std::memory_order_acquire);
}

int64_t RebarData::overriddenBarCount() { return gOverriddenBars.load(std::memory_order_relaxed); }

void RebarData::setExtraEnd(size_t i, std::shared_ptr<EndPointProperty> value)
{
    // The state has to be read before the record is replaced, since the count moves on the
    // difference between the two.
    const bool before = extraEndPoints.any();
    extraEndPoints.ends_[i] = std::move(value);
    noteOverrideChange(before, extraEndPoints.any());
}

void RebarData::clearExtraEnds()
{
    const bool before = extraEndPoints.any();
    extraEndPoints.ends_[0].reset();
    extraEndPoints.ends_[1].reset();
    noteOverrideChange(before, false);
}

// Needs no count update: exchanging the two records cannot change whether the bar has any.
void RebarData::swapExtraEnds() { std::swap(extraEndPoints.ends_[0], extraEndPoints.ends_[1]); }

void RebarData::markOwnerDirty()
{
    if (owner) owner->markRenderDataDirty();
}

// Goes through the counted writers, so this bar's change count rises although its owner is not
// marked dirty here. A caller that needs a redraw has to mark the owner itself.
void RebarData::copyFrom(const RebarData& other)
{
    if (&other == this) return;
    assignOffset(other.offset);
    editShape() = other.shape;
    assignRadius(other.radius);
    endPoints[0] = other.endPoints[0];
    endPoints[1] = other.endPoints[1];
    for (int i = 0; i < 2; ++i) {
        if (!other.extraEndPoints[i]) {
            setExtraEnd(size_t(i), nullptr);
        } else {
            // The override is copied by value into a record of this bar, made only if there is
            // none yet. Sharing the other bar's pointer would let a later edit of one bar alter
            // both.
            if (!extraEndPoints[i]) setExtraEnd(size_t(i), std::make_shared<EndPointProperty>());
            *extraEndPoints[i] = *other.extraEndPoints[i];
        }
    }
    axisStart = other.axisStart;
    axisEnd = other.axisEnd;
    editBaseLines() = other.baseLines;
    baseSwapped = other.baseSwapped;
    setBarClassCode(other.barClassCode);
    tableGroup = other.tableGroup;
    editLineGroupNumbers() = other.lineGroupNumbers;
    auxListB = other.auxListB;
}

// Each end plate is placed anew from the line's end vertex rather than shifted by the difference.
// With offset (0,0,1), a first vertex at the origin, a setback of 0.05 and a plate whose local X
// points along world X, the start plate lands at (0.05,0,1).
void RebarData::setOffset(const Vector3& value)
{
    if (value.positionEquals(offset, 1e-4f)) return;
    assignOffset(value);
    if (!shape.lines.empty()) {
        // Removed plates come back as null and so keep their old position.
        AnchorPlate* plates[2] = {getEndAnchorPlate(true), getEndAnchorPlate(false)};
        for (int i = 0; i < 2; ++i) {
            if (!plates[i]) continue;
            const auto& line = i == 0 ? shape.lines.front() : shape.lines.back();
            if (line.vertices.empty()) continue;
            Vector3 at = offset + (i == 0 ? line.vertices.front() : line.vertices.back()).position();
            const float setback = endPoints[i].plateSetback;
            if (setback != 0) at += setback * (plates[i]->orientation * Vector3::UNIT_X);
            plates[i]->setPosition(at);
        }
    }
    markOwnerDirty();
}

void RebarData::attachPlate(AnchorPlate& plate)
{
    plate.owner = owner;
    std::shared_ptr<RebarData> self;
    // lock() gives null when no shared_ptr manages the bar, for example while it is still being
    // constructed; the plate is then given a null bar.
    if (auto base = weak_from_this().lock()) self = std::static_pointer_cast<RebarData>(base);
    plate.setBar(self);
}

void RebarData::setLineGroupNumber(size_t lines, int32_t line, int32_t group)
{
    const bool resized = lineGroupNumbers_.size() != lines;
    const bool inside = line >= 0 && size_t(line) < lines;
    // A line outside the range can still cause a resize, but with the size already right it
    // changes nothing. Returning here keeps repeated statistics runs from raising the count.
    if (!resized && (!inside || lineGroupNumbers_[size_t(line)] == group)) return;
    noteChanged();
    if (resized) lineGroupNumbers_.resize(lines, 0);
    if (inside) lineGroupNumbers_[size_t(line)] = group;
}

void RebarData::setOwner(BaseObject* newOwner)
{
    owner = newOwner;
    // Plates hold their own owner pointer and bar reference, so each one has to be attached again
    // or it would still point to the former owner.
    if (startPlate) attachPlate(*startPlate);
    if (endPlate) attachPlate(*endPlate);
    for (auto& plate : extraPlates)
        if (plate) attachPlate(*plate);
    markOwnerDirty();
}

void RebarData::setShape(const MultiLine& value)
{
    editShape() = value;
    markOwnerDirty();
}

void RebarData::setRadius(float value)
{
    assignRadius(value);
    // The lines are not rebuilt here; the flag makes computeWeight do it before it next weighs the
    // bar.
    rebuildPending = true;
    if (owner) owner->markRenderDataDirty();
    markOwnerDirty();
}

// Only flags the bar; its lines stay, so the removal can be undone. With flagPanel, a slab panel
// that owns the bar's owner is also asked to refresh its bars.
void RebarData::setRemoved(bool value, bool flagPanel)
{
    if (bool(removed) == value) return;
    assignRemoved(value);
    markOwnerDirty();
    if (!flagPanel || !owner) return;
    std::shared_ptr<BaseObject> panel = owner->getOwner().lock();
    if (panel && panel->getTypeFlag() == kSlabPanelType) {
        // The panel rebuilds its reinforcement on its next regeneration.
        barOwnerServices().requestBarRefresh(*panel);
        panel->needsRefresh = 1;
        panel->markRenderDataDirty();
    }
}

void RebarData::setEndPointProperty(bool atStart, const EndPointProperty& value)
{
    EndPointProperty& end = endPoints[atStart ? 0 : 1];
    // hookParamB is not compared: callers pass records that differ only there as unchanged.
    if (end.type == value.type && end.extension == value.extension && end.hookLength == value.hookLength &&
        end.hookDirection == value.hookDirection && end.hookParamA == value.hookParamA &&
        end.plateSetback == value.plateSetback && end.plateType == value.plateType && end.name == value.name)
        return;
    end = value;
    rebuildPending = true;
    markOwnerDirty();
}

// Writes only type, hook length and direction; extension, plate values and name of the end stay.
// Differences within the tolerances count as no change and leave the owner unmarked.
void RebarData::setTreatment(EndPointProperty& end, int32_t type, float hookLength, const Vector3& direction)
{
    if (end.type == type && direction.positionEquals(end.hookDirection, 0.001f) &&
        std::fabs(hookLength - end.hookLength) <= 1.1920929e-7f)
        return;
    end.type = type;
    end.hookLength = hookLength;
    end.hookDirection = direction;
    markOwnerDirty();
}

void RebarData::setStartTreatment(int32_t type, float hookLength, const Vector3& direction)
{
    setTreatment(endPoints[0], type, hookLength, direction);
}

void RebarData::setEndTreatment(int32_t type, float hookLength, const Vector3& direction)
{
    setTreatment(endPoints[1], type, hookLength, direction);
}

void RebarData::setStartExtraProperty(const EndPointProperty& value)
{
    // The record is made through setExtraEnd so that the count of overridden bars follows; later
    // calls overwrite the same object.
    if (!extraEndPoints[0]) setExtraEnd(0, std::make_shared<EndPointProperty>());
    *extraEndPoints[0] = value;
}

void RebarData::setEndExtraProperty(const EndPointProperty& value)
{
    if (!extraEndPoints[1]) setExtraEnd(1, std::make_shared<EndPointProperty>());
    *extraEndPoints[1] = value;
}

namespace {
// Lets the read forms return a reference for a bar without picks, with no block made for it.
const std::vector<int32_t> kNoLines;
}  // namespace

const std::vector<int32_t>& RebarData::selectedLines() const { return lineMarks_ ? lineMarks_->selected : kNoLines; }
const std::vector<int32_t>& RebarData::highlightedLines() const
{
    return lineMarks_ ? lineMarks_->highlighted : kNoLines;
}

std::vector<int32_t>& RebarData::editSelectedLines()
{
    if (!lineMarks_) lineMarks_ = std::make_unique<LineMarks>();
    return lineMarks_->selected;
}

std::vector<int32_t>& RebarData::editHighlightedLines()
{
    if (!lineMarks_) lineMarks_ = std::make_unique<LineMarks>();
    return lineMarks_->highlighted;
}

void RebarData::setLineSet(bool highlighted, const std::vector<int32_t>& lines)
{
    // Sorting a copy makes the order of picking irrelevant: {3,1} equals a stored {1,3} and marks
    // nothing dirty. The comparison uses the read forms, so setting an empty list on an unpicked
    // bar makes no block.
    std::vector<int32_t> sorted = lines;
    std::sort(sorted.begin(), sorted.end());
    if (sorted == (highlighted ? highlightedLines() : selectedLines())) return;
    (highlighted ? editHighlightedLines() : editSelectedLines()) = std::move(sorted);
    markOwnerDirty();
}

void RebarData::setSelectedLines(const std::vector<int32_t>& lines) { setLineSet(false, lines); }
void RebarData::setHighlightedLines(const std::vector<int32_t>& lines) { setLineSet(true, lines); }

void RebarData::addSelectedLines(const std::vector<int32_t>& lines)
{
    if (lines.empty()) return;
    std::vector<int32_t> all = selectedLines();
    all.insert(all.end(), lines.begin(), lines.end());
    setSelectedLines(all);
}

namespace {
// True when bit 0x100 or 0x200 is set or the low byte is 1: 0x203 passes through its bit and 1
// through its low byte, while 3 and 0 do not pass.
bool plainByText(int32_t type) { return (type & 0x300) != 0 || (type & 0xFF) == 1; }
}  // namespace

void RebarData::removeLines(const std::vector<int32_t>& indices)
{
    if (indices.empty()) return;
    std::vector<int32_t> sorted = indices;
    std::sort(sorted.begin(), sorted.end());
    const int32_t count = int32_t(shape.lines.size());
    const bool hasBase = !baseLines.empty();
    SingleLineList kept, keptBase;
    for (int32_t i = 0; i < count; ++i) {
        if (std::binary_search(sorted.begin(), sorted.end(), i)) {
            if (i == 0) endPoints[0].type = 1;
            // Not an else branch: in a bar of one line, that line is both first and last, so both
            // ends become plain.
            if (i == count - 1) endPoints[1].type = 1;
            continue;
        }
        kept.push_back(shape.lines[i]);
        if (hasBase && i < int32_t(baseLines.size())) keptBase.push_back(baseLines[i]);
    }
    // A bar is never left with an empty shape here: when no line would remain, it is flagged as
    // removed and keeps its lines.
    if (kept.empty()) {
        setRemoved(true, true);
        return;
    }
    {
        // The lock covers only the exchange and is released before the owner is called.
        std::lock_guard lock(mutex);
        MultiLine& lines = editShape();
        lines.lines = std::move(kept);
        lines.currentLine = -1;
        if (hasBase) editBaseLines() = std::move(keptBase);
    }
    markOwnerDirty();
    // With both ends plain there is no hook to rebuild from the base lines, so they are dropped.
    if (plainByText(endPoints[0].type) && plainByText(endPoints[1].type)) {
        editBaseLines().clear();
        baseSwapped = false;
    }
}

void RebarData::mirrorZ(bool reverse)
{
    offset_.z = -offset_.z;
    axisStart.z = -axisStart.z;
    axisEnd.z = -axisEnd.z;
    mirrorLines(editShape().lines, reverse, reverse);
    mirrorLines(editBaseLines(), reverse, reverse);
    // Reversing turns the start into the end, so whatever is stored per end has to change sides
    // with it.
    if (reverse) {
        std::swap(axisStart, axisEnd);
        std::swap(endPoints[0], endPoints[1]);
        swapExtraEnds();
    }
    // Picks are stored as line indices; they are dropped rather than mapped to the mirrored lines.
    if (lineMarks_) {
        lineMarks_->selected.clear();
        lineMarks_->highlighted.clear();
    }
    activeLine = -1;
}

void RebarData::reset(bool dropExtras)
{
    // One edit, one raise: the offset goes with the lines.
    MultiLine& lines = editShape();
    lines.lines.clear();
    lines.currentLine = -1;
    offset_ = Vector3::ZERO;
    for (EndPointProperty& end : endPoints) {
        end.type = 1;
        end.hookDirection = Vector3(0, 1, 0);
        end.hookLength = 0;
        end.hookParamA = 0;
        end.plateType = 0;
        end.name.clear();
    }
    startPlate_.reset();
    endPlate_.reset();
    startPlateRadius = endPlateRadius = 0;
    extraPlates.clear();
    // Overrides survive a reset unless the caller asks for them to go; clearExtraEnds also keeps
    // the program-wide count right.
    if (dropExtras) clearExtraEnds();
    axisStart = axisEnd = Vector3(1, 1, 1);
    baseLines_.clear();
    baseSwapped = false;
}

// Unlike reset, this keeps the offset, the plates, the axis points, the hook lengths and the
// overrides, but clears the stored bends and marks the owner.
void RebarData::clearGeometry()
{
    MultiLine& lines = editShape();
    lines.lines.clear();
    lines.currentLine = -1;
    baseLines_.clear();
    baseSwapped = false;
    startBend = endBend = Vector3::ZERO;
    for (EndPointProperty& end : endPoints) {
        end.type = 1;
        end.extension = 0;
        end.hookDirection = Vector3(0, 1, 0);
        end.hookParamA = 0;
        end.plateSetback = 0;
        end.plateType = 0;
        end.name.clear();
    }
    markOwnerDirty();
}

bool RebarData::installRebuiltLines(SingleLineList& lines, bool keepEqual)
{
    // Held over both the comparison and the swap, so the lines compared are the ones replaced.
    std::lock_guard lock(mutex);
    if (keepEqual && shape_.currentLine == -1 && shape_.lines.size() == lines.size()) {
        bool same = true;
        for (size_t i = 0; same && i < lines.size(); ++i)
            same = shape_.lines[i].sameFieldsAs(lines[i]);
        if (same)
            return false;
    }
    MultiLine& shapeLines = editShape();
    shapeLines.lines.swap(lines);
    shapeLines.currentLine = -1;
    return true;
}

// Filling the length caches does not raise the change count. Unlike computeWeight, this measures
// the lines as they stand, even with a rebuild pending.
float RebarData::computeLength()
{
    float total = 0;
    for (SingleLine& line : shapeCaches().lines) total += line.getLength();
    return total;
}

// Volume of a round bar times density and factor, in metres and kilograms: radius 0.01, length 2,
// density 7850 and factor 1 give about 4.93 kg.
float RebarData::computeSteelWeight(float radius, float length)
{
    return rebarWeightFactor() * rebarSteelDensity() * VORN::Math::PI * radius * radius * length;
}

float RebarData::computeWeight(int32_t lineIndex)
{
    if (rebuildPending) {
        // Cleared before the call, so a weight asked for during the rebuild does not start another
        // one.
        rebuildPending = false;
        rebuild();
    }
    auto weigh = [&](SingleLine& line) {
        // A line may carry its own radius; one near zero means the line uses the bar's.
        const float r = std::fabs(line.sweepRadius) >= 1e-6f ? line.sweepRadius : radius;
        return computeSteelWeight(r, line.getLength());
    };
    MultiLine& lines = shapeCaches();
    // An index past the last line weighs 0 rather than failing.
    if (lineIndex >= 0) return lineIndex < int32_t(lines.lines.size()) ? weigh(lines.lines[lineIndex]) : 0.0f;
    float total = 0;
    for (SingleLine& line : lines.lines) total += weigh(line);
    return total;
}

// A second call restores the first state, and baseSwapped tells which list the shape holds. A bar
// without base lines is left alone, as the swap would empty its shape.
void RebarData::swapBaseShape()
{
    if (baseLines.empty()) return;
    std::lock_guard lock(mutex);
    MultiLine& lines = editShape();
    std::swap(lines.lines, baseLines_);
    lines.currentLine = -1;
    baseSwapped = !baseSwapped;
}

AnchorPlate* RebarData::getEndAnchorPlate(bool atStart) const
{
    AnchorPlate* plate = (atStart ? startPlate : endPlate).get();
    return plate && !plate->removed ? plate : nullptr;
}

// Old kinds 1 to 5 become the single bit at that position, so 3 gives 8, which is RebarKind::Bend;
// any other value becomes 1, the plain kind.
int32_t RebarData::kindFlagFromOldKind(int32_t oldKind)
{
    switch (oldKind) {
    case 1: return 2;
    case 2: return 4;
    case 3: return 8;
    case 4: return 16;
    case 5: return 32;
    default: return 1;
    }
}

}  // namespace zel
