// The bar statistics of a column: classes, groups of identical lines, legend codes and names,
// the drawing bounds and the body mesh that the column's drawings and lists read.
#include "drawing/column/ColumnRebarStatistics.h"

#include <algorithm>
#include <array>
#include <span>
#include <bit>
#include <map>
#include <mutex>
#include <tuple>

#include "catalogue/Column2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/RingRebarProperty.h"
#include "column/Column2.h"
#include "column/ColumnSetting2.h"
#include "dxf/RebarLegend.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "geometry/SweptMesh.h"
#include "rebar/BarLineRecords.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarData_Ring.h"

namespace zel {

namespace {

// Bar classes of the column groups, ascending.
constexpr int32_t kCornerClass = 47, kFaceBClass = 49, kFaceHClass = 50, kAddedClass = 51, kErectionClass = 52,
                  kHoopClass = 53, kSleeveHoopClass = 54, kRingClass = 55, kVentClass = 56;

// Lifting rings are listed as bars only when they resolve to a ring property that is not a
// lifting anchor (type 3 anchors go with the embedded parts).
bool ringsListedAsBars(const RebarBatch& rings)
{
    const auto list = rings.copyRingRebarList();
    if (list.empty())
        return false;
    const auto* ring = dynamic_cast<const RebarData_Ring*>(list.front().get());
    if (!ring || ring->ringName.empty())
        return false;
    const auto property = getRingRebarProperty(ring->ringName);
    return property && property->type != 3;
}

}  // namespace

std::string columnBarDisplayName(int32_t barClassCode)
{
    switch (barClassCode) {
    case kCornerClass: return "角筋";
    case 48: return "圆柱纵筋";
    case kFaceBClass: return "B面钢筋";
    case kFaceHClass: return "H面钢筋";
    case kAddedClass: return "附加纵筋";
    case kErectionClass: return "附加架力筋";
    case kHoopClass: return "箍筋";
    case kSleeveHoopClass: return "套筒箍筋";
    case kRingClass: return "吊环";
    case kVentClass: return "通气孔";
    default: return {};
    }
}

namespace {

// The bar lines' first vertices of a group's bars (hoops and bars without lines left out) into
// the column's bar bounds.
void mergeBarListBounds(Column2& column, const std::vector<std::shared_ptr<RebarData>>& bars)
{
    for (const auto& bar : bars) {
        if (bar->kindFlag == RebarKind::Hoop || bar->shapeView().lines.empty())
            continue;
        const SingleLine* line = nullptr;
        if (!bar->baseLines.empty())
            line = &bar->baseLines.front();
        else if (!bar->shapeView().lines.empty())
            line = &bar->shapeView().lines.front();
        if (!line)
            continue;
        for (const auto& v : line->vertices)
            column.barBounds.merge(v.position() + bar->offset);
    }
}

}  // namespace

void mergeRebarBatchBounds(Column2& column, const RebarBatch* group)
{
    if (group)
        mergeBarListBounds(column, group->copyRebarList(false));
}

// Records a bar line's group in the bar's list of line groups (sized to its lines first).
static void stampLineGroup(RebarData& bar, int32_t line, int32_t group)
{
    const size_t n = bar.shapeView().lines.size();
    if (n == 0)
        return;
    bar.setLineGroupNumber(n, line, group);
}

void appendRebarGroupRecords(Column2& column, int32_t mainGrade, int32_t hoopGrade, int32_t ringGrade,
                             const std::vector<std::shared_ptr<RebarData>>& bars)
{
    // The line groups name their bars by index; the records hold the bars shared.
    const BarLineIndexGroups groups = collectRebarLineIndexGroups(bars, nullptr, false, 0);
    for (size_t i = 0; i < groups.size(); ++i) {
        const auto& group = groups[i];
        for (const auto& [barIndex, line] : group) {
            stampLineGroup(*bars[size_t(barIndex)], line, int32_t(i));
        }
        if (group.empty())
            continue;
        RebarGroupRecord record;
        record.bar = bars[size_t(group.front().first)];
        record.barClassCode = record.bar->barClassCode;
        record.lineIndex = group.front().second;
        record.count = int32_t(group.size());
        const int32_t code = record.barClassCode;
        record.legendCode = rebarLegendCode(code, int(i)).asUTF8();
        record.scheduleName = rebarScheduleName(code, false).asUTF8();
        record.gradeIndex = (code == kHoopClass || code == kSleeveHoopClass) ? hoopGrade
                            : code == kRingClass                             ? ringGrade
                                                                             : mainGrade;
        column.rebarGroupRecords.push_back(std::move(record));
    }
}

namespace {

// The first first-line vertex walk of mergeBarListBounds for one bar.
void mergeBarBounds(Column2& column, const RebarData& bar)
{
    if (bar.kindFlag == RebarKind::Hoop || bar.shapeView().lines.empty())
        return;
    const SingleLine& line = !bar.baseLines.empty() ? bar.baseLines.front() : bar.shapeView().lines.front();
    for (const auto& v : line.vertices)
        column.barBounds.merge(v.position() + bar.offset);
}

// What one run of the statistics works in, kept from run to run (per thread) so that a run over
// an unchanged column allocates next to nothing: the bars of every class by address, and the
// grouping's buffers.
struct StatisticsScratch {
    std::vector<RebarData*> bars;
    BarLineGroupBuffers groups;
};

// The fields of a bar's record the statistics read and write.
void prefetchBarRecord(const RebarData& bar)
{
    __builtin_prefetch(&bar.kindFlag, 1);
    __builtin_prefetch(&bar.offset);
    __builtin_prefetch(&bar.shapeView().lines);
    __builtin_prefetch(&bar.baseLines);
    __builtin_prefetch(&bar.lineGroupNumbers);
    // The removed flag and the radius lie just before the lock.
    __builtin_prefetch(&bar.mutex, 1);
}

// Each line record of the bar (its front with the vertex list and flags, and its end with the
// measured length of an arc line), the first base line and the line group numbers; the record
// must have been asked for.
void prefetchBarLines(const RebarData& bar)
{
    for (const SingleLine& line : bar.shapeView().lines) {
        const char* at = reinterpret_cast<const char*>(&line);
        __builtin_prefetch(at, 1);
        __builtin_prefetch(at + sizeof(SingleLine) - 1, 1);
    }
    if (!bar.baseLines.empty())
        __builtin_prefetch(&bar.baseLines.front().vertices);
    if (!bar.lineGroupNumbers.empty())
        __builtin_prefetch(bar.lineGroupNumbers.data(), 1);
}

// The vertices of the bar's lines and of its first base line (up to 1 KiB of each).
void prefetchBarVertices(const RebarData& bar)
{
    auto vertices = [](const SingleLine& line) {
        const char* at = reinterpret_cast<const char*>(line.vertices.data());
        const size_t bytes = std::min<size_t>(1024, line.vertices.size() * sizeof(SingleLine::Vertex));
        for (size_t k = 0; k < bytes; k += 64)
            __builtin_prefetch(at + k);
    };
    for (const SingleLine& line : bar.shapeView().lines)
        vertices(line);
    if (!bar.baseLines.empty())
        vertices(bar.baseLines.front());
}

}  // namespace

void Column2::collectRebarStatistics()
{
    std::shared_ptr<MoveableMesh> concrete;
    {
        std::lock_guard guard(lock);
        concrete = mesh;
    }
    const VORN::Aabb concreteBox = concrete ? concrete->getBounds() : VORN::Aabb::BOX_ZERO;
    // Each slot is resolved once. The classes in ascending code order (every slot has a code of
    // its own), the four vertical ones first.
    RebarBatch* const rings = liftingRings;
    const int32_t addedClass = setting->linkTopAndBottomType() == 1 ? kErectionClass : kAddedClass;
    const std::pair<int32_t, RebarBatch*> classes[] = {
        {kCornerClass, verticalCornerBars},
        {kFaceBClass, verticalBSideBars},
        {kFaceHClass, verticalHSideBars},
        {addedClass, verticalAddedBars},
        {kHoopClass, hoops},
        {kSleeveHoopClass, addedHoops},
        {kRingClass, rings && ringsListedAsBars(*rings) ? rings : nullptr},
        {kVentClass, airOutlets},
    };
    constexpr size_t kClasses = std::size(classes), kVerticalClasses = 4;
    static_assert(kClasses == std::tuple_size_v<decltype(RebarStatisticsKey::groups)>);

    const std::shared_ptr<Column2D_Data> detail = findDrawingSetting();
    const int32_t mainGrade = detail ? detail->rebarIntensity_vertical : 2;
    const int32_t hoopGrade = detail ? detail->rebarIntensity_hoop : 2;
    const int32_t ringGrade = setting->extraBarGrade();

    // Everything the records, the bounds and the bars' class codes and line group numbers are
    // made from, read before any bar is: the groups with their change counts (raised by every
    // edit of a bar's lines, radius, removed flag, offset, base lines, class code or line group
    // numbers and by every edit of the lists), the class codes, the grades and the concrete
    // bounds. An edit made while a run reads the bars leaves a count the next run finds moved.
    RebarStatisticsKey key;
    for (size_t k = 0; k < kClasses; ++k) {
        key.groups[k] = classes[k].second;
        key.counts[k] = classes[k].second ? classes[k].second->changeCount() : 0;
        key.codes[k] = classes[k].first;
    }
    key.grades = {mainGrade, hoopGrade, ringGrade};
    const VORN::Vector3 corners[2] = {concreteBox.getMinimum(), concreteBox.getMaximum()};
    for (size_t i = 0; i < 6; ++i)
        key.concreteBox[i] = std::bit_cast<uint32_t>(corners[i / 3][i % 3]);
    key.records = rebarGroupRecords.data();
    key.recordCount = rebarGroupRecords.size();
    const bool barsKept = rebarStatisticsKept && key == rebarStatisticsKey;

    // The body is extruded again only when its section loops or heights changed: the statistics
    // run before every export, mostly on columns whose body no edit touched since.
    const float bottom = setting->onsiteHeightBottom(), top = columnHeight();
    if (outline) {
        std::vector<uint32_t> inputs = extrusionSectionKey(*outline, 24);
        inputs.push_back(std::bit_cast<uint32_t>(bottom));
        inputs.push_back(std::bit_cast<uint32_t>(top));
        if (!bodyMesh || bodyMeshBuilt.lock() != bodyMesh || inputs != bodyMeshInputs) {
            MultiLine path;
            path.addPoint(VORN::Vector3(0, bottom, 0), 0);
            path.addPoint(VORN::Vector3(0, top, 0), 0);
            bodyMesh = std::shared_ptr<MoveableMesh>(buildExtrudedMesh(outline, path, 3, true, 24));
            bodyMeshBuilt = bodyMesh;
            bodyMeshInputs = std::move(inputs);
        }
    } else {
        bodyMesh = std::make_shared<MoveableMesh>();
        bodyMeshBuilt.reset();
        bodyMeshInputs.clear();
    }
    if (barsKept)
        return;
    rebarStatisticsKept = false;
    rebarGroupRecords.clear();

    thread_local StatisticsScratch scratch;
    // The groups' bars are read in place under each group's lock, not through copies of the
    // lists. The bars, their lines and the lines' vertices lie apart in memory: every bar's
    // record is asked for as its address is read, then every bar's lines, then their vertices,
    // so the reads of a column overlap instead of following one another bar by bar.
    std::vector<RebarData*>& bars = scratch.bars;
    bars.clear();
    for (const auto& [code, group] : classes)
        if (group)
            __builtin_prefetch(&group->rebars);
    std::array<size_t, kClasses + 1> classStart{};
    for (size_t k = 0; k < kClasses; ++k) {
        classStart[k] = bars.size();
        RebarBatch* group = classes[k].second;
        if (!group)
            continue;
        std::lock_guard guard(group->mutex);
        for (const auto& bar : group->rebars)
            if (RebarData* b = bar.get()) {
                prefetchBarRecord(*b);
                bars.push_back(b);
            }
    }
    classStart[kClasses] = bars.size();
    for (RebarData* bar : bars)
        prefetchBarLines(*bar);
    for (RebarData* bar : bars)
        prefetchBarVertices(*bar);

    barBounds = VORN::Aabb(concreteBox.getCenter(), VORN::Vector3::ZERO);
    for (size_t i = classStart[0]; i < classStart[kVerticalClasses]; ++i)
        if (!bars[i]->isRemoved())
            mergeBarBounds(*this, *bars[i]);
    drawingBounds = barBounds;
    drawingBounds.merge(concreteBox);
    drawingOrigin = VORN::Vector3(0, drawingBounds.getCenter().y, 0);
    drawingOffset = VORN::Vector3::ZERO;

    // Every class's live bars take its code first (a group in two slots ends with the later
    // code, so the earlier slot leaves its bars' codes to the later one: writing both on every
    // run would raise the counts every time), then each class is grouped.
    std::array<size_t, kClasses> classEnd{};
    for (size_t k = 0; k < kClasses; ++k) {
        bool inLaterSlot = false;
        for (size_t j = k + 1; j < kClasses; ++j)
            inLaterSlot |= classes[j].second == classes[k].second;
        size_t to = classStart[k];
        for (size_t i = classStart[k]; i < classStart[k + 1]; ++i)
            if (!bars[i]->isRemoved()) {
                if (!inLaterSlot)
                    bars[i]->setBarClassCode(classes[k].first);
                bars[to++] = bars[i];
            }
        classEnd[k] = to;
    }

    BarLineGroupBuffers& groups = scratch.groups;
    for (size_t k = 0; k < kClasses; ++k) {
        if (!classes[k].second)
            continue;
        const std::span<RebarData* const> list(bars.data() + classStart[k], classEnd[k] - classStart[k]);
        groupBarLinesInto(list, false, groups);
        for (size_t i = 0; i < groups.lines.size(); ++i) {
            const auto [barIndex, line] = groups.lines[i];
            stampLineGroup(*list[size_t(barIndex)], line, groups.groupOf[i]);
        }
        for (size_t g = 0; g < groups.groupSizes.size(); ++g) {
            const auto [barIndex, line] = groups.lines[size_t(groups.groupFirst[g])];
            RebarData* bar = list[size_t(barIndex)];
            RebarGroupRecord& record = rebarGroupRecords.emplace_back();
            record.bar = std::static_pointer_cast<RebarData>(bar->shared_from_this());
            record.barClassCode = bar->barClassCode;
            record.lineIndex = line;
            record.count = groups.groupSizes[g];
            const int32_t code = record.barClassCode;
            record.legendCode = rebarLegendCode(code, int(g)).asUTF8();
            record.scheduleName = rebarScheduleName(code, false).asUTF8();
            record.gradeIndex = (code == kHoopClass || code == kSleeveHoopClass) ? hoopGrade
                                : code == kRingClass                             ? ringGrade
                                                                                 : mainGrade;
            record.displayName = columnBarDisplayName(code);
        }
    }

    // The one ordering of the records, by legend code (prefix, number, suffix); the sheet tables,
    // batching lists and workbook rows read them in this order and never sort them again.
    // The codes are split once (barRecordLessByMarkText's order), not in every comparison.
    struct SortKey {
        NameNumber code;
        size_t index;
    };
    std::vector<SortKey> keys;
    keys.reserve(rebarGroupRecords.size());
    for (size_t i = 0; i < rebarGroupRecords.size(); ++i)
        keys.push_back({splitNameNumber(rebarGroupRecords[i].legendCode), i});
    std::stable_sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) {
        return std::tie(a.code.prefix, a.code.number, a.code.suffix) <
               std::tie(b.code.prefix, b.code.number, b.code.suffix);
    });
    std::vector<RebarGroupRecord> sorted;
    sorted.reserve(keys.size());
    for (const SortKey& sortKey : keys)
        sorted.push_back(std::move(rebarGroupRecords[sortKey.index]));
    rebarGroupRecords = std::move(sorted);

    // The counts stay those read before the bars were: where this run's own writes (class codes
    // or line group numbers that changed) raised them, the next run makes the records once more.
    key.records = rebarGroupRecords.data();
    key.recordCount = rebarGroupRecords.size();
    rebarStatisticsKey = key;
    rebarStatisticsKept = true;
}

}  // namespace zel
