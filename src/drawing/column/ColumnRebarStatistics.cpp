// The bar statistics of a column: classes, groups of identical lines, legend codes and names,
// the drawing bounds and the body mesh that the column's drawings and lists read.
#include "drawing/column/ColumnRebarStatistics.h"

#include <algorithm>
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
        if (bar->kindFlag == RebarKind::Hoop || bar->shape.lines.empty())
            continue;
        const SingleLine* line = nullptr;
        if (!bar->baseLines.empty())
            line = &bar->baseLines.front();
        else if (!bar->shape.lines.empty())
            line = &bar->shape.lines.front();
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

void appendRebarGroupRecords(Column2& column, int32_t mainGrade, int32_t hoopGrade, int32_t ringGrade,
                             const std::vector<std::shared_ptr<RebarData>>& bars)
{
    // The line groups name their bars by index; the records hold the bars shared.
    const BarLineIndexGroups groups = collectRebarLineIndexGroups(bars, nullptr, false, 0);
    for (size_t i = 0; i < groups.size(); ++i) {
        const auto& group = groups[i];
        for (const auto& [barIndex, line] : group) {
            RebarData* bar = bars[size_t(barIndex)].get();
            const size_t n = bar->shape.lines.size();
            if (n == 0)
                continue;
            if (bar->lineGroupNumbers.size() != n)
                bar->lineGroupNumbers.resize(n, 0);
            if (line >= 0 && size_t(line) < n)
                bar->lineGroupNumbers[size_t(line)] = int32_t(i);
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

void Column2::collectRebarStatistics()
{
    rebarGroupRecords.clear();

    std::shared_ptr<MoveableMesh> concrete;
    {
        std::lock_guard guard(lock);
        concrete = mesh;
    }
    const VORN::Aabb concreteBox = concrete ? concrete->getBounds() : VORN::Aabb::BOX_ZERO;
    // Each group's bar list is copied once, for the bounds and the classes alike.
    std::map<const RebarBatch*, std::vector<std::shared_ptr<RebarData>>> barLists;
    auto barsOf = [&barLists](const RebarBatch* group) -> std::vector<std::shared_ptr<RebarData>>& {
        auto [it, added] = barLists.try_emplace(group);
        if (added)
            it->second = group->copyRebarList(true);
        return it->second;
    };
    barBounds = VORN::Aabb(concreteBox.getCenter(), VORN::Vector3::ZERO);
    for (RebarBatch* group : {verticalCornerBars, verticalBSideBars, verticalHSideBars, verticalAddedBars})
        if (group)
            mergeBarListBounds(*this, barsOf(group));
    drawingBounds = barBounds;
    drawingBounds.merge(concreteBox);
    drawingOrigin = VORN::Vector3(0, drawingBounds.getCenter().y, 0);
    drawingOffset = VORN::Vector3::ZERO;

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

    const int32_t addedClass = setting->linkTopAndBottomType() == 1 ? kErectionClass : kAddedClass;
    std::map<int32_t, std::vector<RebarBatch*>> classes;
    auto enter = [&classes](int32_t code, RebarBatch* group) {
        if (group)
            classes[code].push_back(group);
    };
    enter(kCornerClass, verticalCornerBars);
    enter(kFaceBClass, verticalBSideBars);
    enter(kFaceHClass, verticalHSideBars);
    enter(addedClass, verticalAddedBars);
    enter(kHoopClass, hoops);
    enter(kSleeveHoopClass, addedHoops);
    if (liftingRings && ringsListedAsBars(*liftingRings))
        enter(kRingClass, liftingRings);
    enter(kVentClass, airOutlets);

    std::map<int32_t, std::vector<std::shared_ptr<RebarData>>> barsByClass;
    for (const auto& [code, groups] : classes) {
        auto& list = barsByClass[code];
        for (RebarBatch* group : groups) {
            // taken out of the map: a group listed again is copied again
            std::vector<std::shared_ptr<RebarData>> bars = std::move(barsOf(group));
            barLists.erase(group);
            for (auto& bar : bars) {
                bar->barClassCode = code;
                list.push_back(std::move(bar));
            }
        }
    }

    const std::shared_ptr<Column2D_Data> detail = findDrawingSetting();
    const int32_t mainGrade = detail ? detail->rebarIntensity_vertical : 2;
    const int32_t hoopGrade = detail ? detail->rebarIntensity_hoop : 2;
    for (const auto& [code, bars] : barsByClass)
        appendRebarGroupRecords(*this, mainGrade, hoopGrade, setting->extraBarGrade(), bars);

    for (RebarGroupRecord& record : rebarGroupRecords)
        record.displayName = columnBarDisplayName(record.barClassCode);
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
    for (const SortKey& key : keys)
        sorted.push_back(std::move(rebarGroupRecords[key.index]));
    rebarGroupRecords = std::move(sorted);
}

}  // namespace zel
