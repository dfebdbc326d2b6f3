#include "beam/BeamSheetSnapshot.h"
#include "beam/BeamStatisticsRows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <span>
#include <unordered_map>

#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "catalogue/BeamBuildInProperty.h"
#include "catalogue/BuildInKindNames.h"
#include "catalogue/PropertyLookups.h"
#include "catalogue/RingRebarProperty.h"
#include "dxf/RebarLegend.h"
#include "floor/ObjectNames.h"
#include "foundation/SharedNameTables.h"
#include "geometry/MoveableMesh.h"
#include "model/ConsolidatePlateBatch.h"
#include "rebar/AnchorPlate.h"
#include "rebar/BarLineRecords.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarData_Ring.h"
#include "runtime/WorkerSlots.h"
#include "vorn/core/Math.h"
#include "vorn/core/Quaternion.h"
#include "wall/WallBuildIn_base.h"

namespace zel {

namespace {

std::shared_ptr<RebarData> copyOfBar(const RebarData& bar)
{
    auto copy = std::make_shared<RebarData>(nullptr, RebarKind::Plain);
    copy->copyFrom(bar);
    return copy;
}

// The four sections of the part list as one intermediate list (sections 1 to 4).
struct PartEntry {
    int section = 0;
    int subKind = 0;  // ring type; hole kind; plate type; row category
    int diameter = 0;
    BeamPartRow row;
};

std::vector<PartEntry> collectPartEntries(Beam2& beam, const std::vector<BeamRebarTableRow>& plateRows)
{
    std::vector<PartEntry> out;
    // 1. Lifting rings or nails.
    std::shared_ptr<RingRebarProperty> ringType =
        beam.setting ? getRingRebarProperty(beam.setting->mRingTypeName) : nullptr;
    if (beam.liftingRings) {
        const auto rings = beam.liftingRings->copyRingRebarList();
        if (!rings.empty()) {
            PartEntry e;
            e.section = 1;
            e.subKind = ringType ? ringType->type : 0;
            const auto* ring = dynamic_cast<const RebarData_Ring*>(rings.front().get());
            e.row.code = ring ? ring->ringName : std::string();
            e.row.name = e.subKind == 3 ? "吊钉" : "吊环";
            e.row.description = ringType ? liftingPartLabel(*ringType) : std::string();
            e.row.count = static_cast<int32_t>(rings.size());
            out.push_back(std::move(e));
        }
    }
    // 2. Built-in holes, by kind, then by record (in order of first appearance).
    std::vector<std::pair<std::shared_ptr<BeamBuildInProperty>, int>> records;
    for (const auto& item : beam.builtIns) {
        if (!item)
            continue;
        auto property = getBeamBuildInProperty(item->name);
        if (!property || property->type < 0 || property->type > 2)
            continue;
        auto it = std::find_if(records.begin(), records.end(),
                               [&](const auto& r) { return r.first.get() == property.get(); });
        if (it == records.end())
            records.emplace_back(property, 1);
        else
            ++it->second;
    }
    for (int kind = 0; kind <= 2; ++kind) {
        for (const auto& [property, count] : records) {
            if (property->type != kind)
                continue;
            PartEntry e;
            e.section = 2;
            e.subKind = kind;
            e.row.code = property->name;
            e.row.name = beamBuiltInKindName(kind);
            e.row.count = count;
            e.row.description =
                beamBuiltInSizeText(kind, property->halfSize_x, property->halfSize_y, property->comment);
            out.push_back(std::move(e));
        }
    }
    // 3. Anchor heads and sleeves, keyed on the pair (type, diameter).
    std::vector<std::shared_ptr<AnchorPlate>> plates;
    for (RebarBatch* group : {beam.bottomBars, beam.sideBars}) {
        if (!group)
            continue;
        auto list = group->collectAnchorPlates();
        plates.insert(plates.end(), list.begin(), list.end());
    }
    std::map<int32_t, std::pair<std::shared_ptr<AnchorPlate>, int>> groups;
    for (const auto& plate : plates) {
        if (!plate)
            continue;
        const int32_t d = static_cast<int32_t>(std::lround(plate->barRadius * 2000.0f));
        auto [it, fresh] = groups.try_emplace(beamAnchorGroupKey(plate->type, d), plate, 0);
        ++it->second.second;
    }
    for (const auto& [key, entry] : groups) {
        PartEntry e;
        e.section = 3;
        e.subKind = entry.first->type;
        e.diameter = key & 0xFFFF;
        e.row.name = e.subKind == 0 ? "锚固头" : e.subKind == 3 ? "一级套筒" : "";
        e.row.description = "内径" + std::to_string(e.diameter) + ", 设置于纵筋端头";
        e.row.count = entry.second;
        out.push_back(std::move(e));
    }
    // 4. Part table rows.
    for (const auto& row : plateRows) {
        PartEntry e;
        e.section = 4;
        e.subKind = row.category;
        e.row.code = row.mark;
        e.row.name = row.scheduleName;
        e.row.count = row.count;
        if (row.firstPart)
            e.row.description = beamPartRowDescription(row.category, row.firstPart->sectionIndex,
                                                       row.firstPart->length, row.firstPart->width,
                                                       row.firstPart->height);
        out.push_back(std::move(e));
    }
    return out;
}

void growBox(std::array<float, 6>& box, const VORN::Vector3& p)
{
    box[0] = std::min(box[0], p.x);
    box[1] = std::min(box[1], p.y);
    box[2] = std::min(box[2], p.z);
    box[3] = std::max(box[3], p.x);
    box[4] = std::max(box[4], p.y);
    box[5] = std::max(box[5], p.z);
}

}  // namespace

int32_t beamBarSlotCategory(int slot)
{
    switch (static_cast<BeamBarSlot>(slot)) {
    case BeamBarSlot::BottomBars: return 57;
    case BeamBarSlot::SideBars: return 59;
    case BeamBarSlot::Hoops:
    case BeamBarSlot::AdditionalHoops: return 60;
    case BeamBarSlot::ShroudWires: return 61;
    case BeamBarSlot::EndHoops: return 62;
    case BeamBarSlot::EndBottomHoops: return 63;
    case BeamBarSlot::EndUBars: return 64;
    case BeamBarSlot::EndUHangers: return 65;
    case BeamBarSlot::EndBottomUBars: return 66;
    case BeamBarSlot::EndBottomMesh: return 67;
    case BeamBarSlot::StripDistributionBars: return 69;
    case BeamBarSlot::StripMainBars: return 70;
    case BeamBarSlot::AdditionalErectionBars: return 71;
    case BeamBarSlot::ErectionBars: return 72;
    case BeamBarSlot::HaunchBars: return 73;
    case BeamBarSlot::LiftingRings: return 74;
    default: return 0;
    }
}

std::string beamCategoryWord(int32_t category)
{
    switch (category) {
    case 57: case 58: case 59: case 69: case 70: case 72: return "纵筋";
    case 61: return "拉筋";
    case 71: return "吊筋";
    case 73: return "加腋钢筋";
    case 60: case 62: case 63: return "箍筋";
    default: return {};
    }
}

std::vector<float> beamCrossSectionPositions(const std::vector<BeamSpan>& spans)
{
    std::vector<float> out;
    if (spans.empty())
        return out;
    out.push_back(0.75f * spans[0].startX + 0.25f * spans[0].endX);
    std::set<long> seen;  // steps in units of 5 mm; the first span's step is not put in
    for (size_t i = 1; i < spans.size(); ++i) {
        const long k = std::lround(spans[i].startStep * 200.0f);
        if (seen.insert(k).second)
            out.push_back(0.75f * spans[i - 1].endX + 0.25f * spans[i].startX);
    }
    return out;
}

bool beamSheetNeedsFlip(float l)
{
    constexpr float d = 0.01745f;
    const bool upright = (l >= VORN::Math::PI / 4 - d && l <= 3 * VORN::Math::PI / 4 + d) ||
                         (l >= 2 * VORN::Math::PI - d && l <= 2 * VORN::Math::PI + d);
    return !upright;
}

BeamSheetOrientation beamSheetOrientation(float alpha, int32_t annotationDegrees, float minX, float maxX, float minZ,
                                          float maxZ)
{
    BeamSheetOrientation o;
    // C++'s % keeps the sign of the dividend, as the angle rule wants.
    o.angle = float((annotationDegrees + 270) % 360) * VORN::Math::PI / 180.0f + alpha;
    float l = o.angle - VORN::Math::PI / 2 - VORN::Math::PI;
    if (l < 0)
        l += 2 * VORN::Math::PI;
    if (beamSheetNeedsFlip(l)) {
        o.flipped = true;
        o.angle += VORN::Math::PI;
        if (o.angle > 2 * VORN::Math::PI)
            o.angle -= 2 * VORN::Math::PI;
        VORN::Matrix4 move;
        move.makeTrans(minX + maxX, 0, minZ + maxZ);
        const VORN::Matrix4 turn(VORN::Quaternion(VORN::Radian(VORN::Math::PI), VORN::Vector3(0, -1, 0)));
        o.transform = move * turn;
    }
    return o;
}

std::vector<LayerSectionRecord> beamLayerSections(int32_t slot, const std::vector<std::shared_ptr<RebarData>>& bars)
{
    std::map<long, std::vector<std::shared_ptr<RebarData>>> layers;
    for (const auto& bar : bars)
        if (bar)
            layers[std::lround(bar->offset.y * 100.0f)].push_back(bar);
    std::vector<LayerSectionRecord> out;
    for (auto& [key, list] : layers) {
        float top = -1e30f;
        for (const auto& bar : list)
            top = std::max(top, bar->offset.y);
        out.push_back({slot, std::move(list), std::max(0.0f, top) + 0.02f});
    }
    return out;
}

int32_t beamAnchorGroupKey(int32_t type, int32_t diameterMm)
{
    return type * 65536 + diameterMm;
}

std::string beamSteelSectionName(int32_t index)
{
    return index >= 0 && size_t(index) < SteelSectionNames.size() ? SteelSectionNames[size_t(index)].asUTF8() : "";
}

std::string beamBuiltInKindName(int32_t kind)
{
    return kind >= 0 && size_t(kind) < BeamBuildInKindNames.size() ? BeamBuildInKindNames[size_t(kind)].asUTF8() : "";
}

std::string beamBuiltInSizeText(int32_t kind, float halfX, float halfY, const std::string& description)
{
    std::string text;
    if (kind == 1)
        text = std::to_string(std::lround(2.0f * halfX * 1000.0f)) + "*" +
               std::to_string(std::lround(2.0f * halfY * 1000.0f));
    else
        text = "D" + std::to_string(std::lround(2.0f * halfX * 1000.0f));
    if (!description.empty())
        text += "，" + description;
    return text;
}

std::string beamPartRowDescription(int32_t category, int32_t sectionIndex, float length, float width, float height)
{
    // Sizes are truncated to whole millimetres after the product in single precision, which
    // rounds 0.06 x 1000 to 60 and 1.2 x 1000 to 1200 before the cut.
    auto mm = [](float v) {
        const float product = v * 1000.0f;
        return std::to_string(static_cast<long>(product));
    };
    if (category == 76)
        return mm(length) + "X" + mm(width) + "X" + mm(height);
    return beamSteelSectionName(sectionIndex) + ",长度" + mm(length) + ",每处缺口处4块";
}

std::vector<BeamPartRow> collectBeamPartRows(Beam2& beam, const std::vector<BeamRebarTableRow>& plateRows)
{
    std::vector<BeamPartRow> out;
    for (auto& e : collectPartEntries(beam, plateRows))
        out.push_back(std::move(e.row));
    return out;
}

std::vector<BeamAccessoryRecord> buildBeamAccessoryList(Beam2& beam, const std::vector<BeamRebarTableRow>& plateRows)
{
    std::vector<BeamAccessoryRecord> out;
    for (const auto& e : collectPartEntries(beam, plateRows)) {
        BeamAccessoryRecord r;
        r.count = e.row.count;
        switch (e.section) {
        case 1:
            r.code = e.subKind == 3 ? 301 : 300;
            r.name = e.row.name;
            r.description = e.row.description;
            break;
        case 2:
            r.code = 600 + e.subKind;
            r.name = e.row.name;
            r.description = e.row.description;
            break;
        case 3: {
            const std::string d = std::to_string(e.diameter);
            r.code = e.subKind == 3 ? 503 : 502;
            r.name = e.subKind == 0 ? "锚固头 内径" + d : e.subKind == 3 ? "一级套筒 内径" + d : d;
            r.description = "内径" + d + ", 设置于纵筋端头";
            break;
        }
        default:
            r.code = 504;
            r.name = e.row.code;
            r.description = e.row.description;
            break;
        }
        out.push_back(std::move(r));
    }
    return out;
}

namespace {

// The name, grades, volume, weight and body sizes of the beam, and whether it has a drawing
// setting; the body's box is returned.
VORN::Aabb fillBeamFigures(Beam2& beam, BeamSheetSnapshot& s)
{
    s.qualifiedName = makeQualifiedName(beam, false);
    if (beam.setting) {
        s.concreteGrade = beam.setting->mConcrete_Intensity;
        s.antiEarthquakeLevel = beam.setting->mAnti_Earthquake_Level;
    }
    s.volume = beam.getVolume();
    s.weight = beam.getWeight();
    VORN::Aabb body;
    if (beam.bodyMesh) {
        body = beam.bodyMesh->getBounds();
        s.lengthMm = static_cast<int32_t>(std::lround(2.0f * body.m_halfSize.x * 1000.0f));
        s.widthMm = static_cast<int32_t>(std::lround(2.0f * body.m_halfSize.z * 1000.0f));
        s.heightMm = static_cast<int32_t>(std::lround(2.0f * body.m_halfSize.y * 1000.0f));
    }
    s.hasNotation = beam.findDrawingSetting() != nullptr;
    return body;
}

// The live bars of the beam's listed bar slots by table category, categories in ascending code.
// The ring slot (74) counts only when its first ring has a library record that is listed, and
// is left out entirely unless asked for.
std::map<int32_t, std::vector<std::shared_ptr<RebarData>>> beamBarCategories(Beam2& beam, bool withRings)
{
    const int32_t torsionCode = beam.resolveIsTwistMatchTwist() != 0 ? 58 : 59;
    std::map<int32_t, std::vector<std::shared_ptr<RebarData>>> categories;
    for (int slot = 0; slot < kBeamBarSlotCount; ++slot) {
        RebarBatch* group = beam.barSlots[slot];
        int32_t code = beamBarSlotCategory(slot);
        if (!group || code == 0)
            continue;
        if (code == 59)
            code = torsionCode;
        if (code == 74) {
            if (!withRings)
                continue;
            const auto rings = group->copyRingRebarList();
            const auto* first = rings.empty() ? nullptr : dynamic_cast<const RebarData_Ring*>(rings.front().get());
            if (!first || first->ringName.empty())
                continue;
            auto ring = getRingRebarProperty(first->ringName);
            if (!ring || ring->type == 3)
                continue;
        }
        auto bars = group->copyRebarList(true);
        auto& list = categories[code];
        for (auto& bar : bars)
            if (bar && !bar->removed)
                list.push_back(std::move(bar));
    }
    return categories;
}

// The steel grades of the bottom, side and hoop bars.
struct BeamBarGrades {
    int32_t bottom = 0, side = 0, hoop = 0;
};

// The first bar of the i-th group of the lines grouped over `listed`.
RebarData* groupFirstBar(const BarLineGroupBuffers& groups, const std::vector<RebarData*>& listed, size_t i)
{
    return listed[size_t(groups.lines[size_t(groups.groupFirst[i])].first)];
}

// The row of the i-th group of a category's lines grouped over `listed`: the category, the
// group's line index and size, its mark and its first bar's radius.
BeamRebarTableRow groupRow(int32_t code, const BarLineGroupBuffers& groups, const std::vector<RebarData*>& listed,
                           size_t i)
{
    BeamRebarTableRow row;
    row.category = code;
    row.lineIndex = groups.lines[size_t(groups.groupFirst[i])].second;
    row.count = groups.groupSizes[i];
    row.mark = rebarLegendCode(code, static_cast<int>(i)).asUTF8();
    row.radius = groupFirstBar(groups, listed, i)->radius;
    return row;
}

// One row per group of identical bar lines of each category, categories in ascending code and
// groups in their order (the mark numbers them). With grades given, a row copies the group's
// first bar and takes the line's length, sketch, names and grade from the copy; without them
// (a statistics row), only the category, line index, count, mark and radius are taken and the
// live line is measured where it is, the length its copy would give.
void appendBeamBarRows(const std::map<int32_t, std::vector<std::shared_ptr<RebarData>>>& categories,
                       const BeamBarGrades* grades, std::vector<BeamRebarTableRow>& out)
{
    // A book lists thousands of beams of a few short bar lists each: the lists are grouped into
    // buffers kept by the thread from one list to the next.
    thread_local std::vector<RebarData*> listed;
    thread_local BarLineGroupBuffers groups;
    for (const auto& [code, bars] : categories) {
        listed.clear();
        for (const auto& bar : bars)
            listed.push_back(bar.get());
        groupBarLinesInto(listed, false, groups);
        for (size_t i = 0; i < groups.groupSizes.size(); ++i) {
            RebarData* bar = groupFirstBar(groups, listed, i);
            BeamRebarTableRow row = groupRow(code, groups, listed, i);
            const int32_t line = row.lineIndex;
            if (!grades) {
                if (line >= 0 && line < static_cast<int32_t>(bar->shape.lines.size()))
                    row.lineLength = bar->shape.lines[size_t(line)].measureLength();
                out.push_back(std::move(row));
                continue;
            }
            row.firstBar = copyOfBar(*bar);
            row.scheduleName = rebarScheduleName(code, true).asUTF8();
            row.categoryName = beamCategoryWord(code);
            row.grade = code == 57                   ? grades->bottom
                        : (code == 58 || code == 59) ? grades->side
                        : code == 74                 ? 6
                                                     : grades->hoop;
            if (line >= 0 && line < static_cast<int32_t>(row.firstBar->shape.lines.size())) {
                SingleLine& shapeLine = row.firstBar->editShape().lines[size_t(line)];
                row.lineLength = shapeLine.getLength();
                row.sketchId = shapeLine.sketchId;
            }
            out.push_back(std::move(row));
        }
    }
}

// What a statistics row takes from one group of a category's bar lines: the line index, the
// group's size, its first bar's radius and the line's length.
struct CategoryGroupFigures {
    int32_t lineIndex = 0;
    int32_t count = 0;
    float radius = 0;
    float lineLength = 0;
};

// The figures of the groups of one category's lines, its slots' groups listed in slot order: the
// groups of a category (one, or the two hoop slots) are locked while their live bars are grouped,
// so that no list is copied and no bar is held.
void groupCategoryInPlace(std::span<const std::pair<int32_t, RebarBatch*>> category,
                          std::vector<CategoryGroupFigures>& out)
{
    thread_local std::vector<RebarData*> listed;
    thread_local BarLineGroupBuffers groups;
    RebarBatch* a = category[0].second;
    // (A group in two slots is locked once and lists its bars twice, as the copies did.)
    RebarBatch* b = category.size() > 1 && category[1].second != a ? category[1].second : nullptr;
    std::unique_lock<VORN::LightweightMutex> lockA(a->mutex, std::defer_lock);
    std::unique_lock<VORN::LightweightMutex> lockB;
    if (b) {
        lockB = std::unique_lock<VORN::LightweightMutex>(b->mutex, std::defer_lock);
        std::lock(lockA, lockB);
    } else {
        lockA.lock();
    }
    listed.clear();
    for (const auto& [code, group] : category) {
        if (group != a && group != b) {
            // More groups than the two locked: not a beam's slots today; their bars are read
            // as the lists were copied.
            for (const auto& bar : group->copyRebarList(true))
                if (bar && !bar->removed)
                    listed.push_back(bar.get());
            continue;
        }
        // The bars lie apart in memory: each is asked for a few bars ahead of its turn.
        const auto& bars = group->rebars;
        // (The removed flag sits beside the bar's lock, which the grouping takes next.)
        constexpr size_t kAhead = 12;
        for (size_t i = 0; i < bars.size(); ++i) {
            if (i + kAhead < bars.size())
                if (const RebarData* ahead = bars[i + kAhead].get())
                    __builtin_prefetch(&ahead->mutex);
            if (const auto& bar = bars[i]; bar && !bar->isRemoved())
                listed.push_back(bar.get());
        }
    }
    groupBarLinesInto(listed, false, groups);
    out.clear();
    for (size_t i = 0; i < groups.groupSizes.size(); ++i) {
        const size_t opener = size_t(groups.groupFirst[i]);
        // The line's length as measureLength gives it, read with its signature.
        out.push_back({groups.lines[opener].second, groups.groupSizes[i], groupFirstBar(groups, listed, i)->radius,
                       groups.lengths[opener]});
    }
}

// The rows of a category's group figures: the category, the group's line index and size, its
// mark, its first bar's radius and its line's length.
void appendCategoryRows(int32_t code, const std::vector<CategoryGroupFigures>& figures,
                        std::vector<BeamRebarTableRow>& out)
{
    for (size_t i = 0; i < figures.size(); ++i) {
        BeamRebarTableRow row;
        row.category = code;
        row.lineIndex = figures[i].lineIndex;
        row.count = figures[i].count;
        row.mark = rebarLegendCode(code, static_cast<int>(i)).asUTF8();
        row.radius = figures[i].radius;
        row.lineLength = figures[i].lineLength;
        out.push_back(std::move(row));
    }
}

// A category of a beam's statistics rows as its rows were made from it: its code and its slots'
// groups, each with the change count read before its list was.
struct StatisticsCategoryKey {
    static constexpr size_t kMostSlots = 2;
    int32_t code = 0;
    uint32_t slots = 0;
    std::array<const RebarBatch*, kMostSlots> groups{};
    std::array<uint64_t, kMostSlots> counts{};
    bool operator==(const StatisticsCategoryKey&) const = default;
};

// The statistics rows of beams kept from one book to the next, by beam: rows are right while the
// beam's categories are those they were made from, each listing the same groups in the same slots
// under the same code, and each group shows the change count read before its list was. A group's
// count is raised by every edit of its list and of its bars' lines, radii and removed flags, and
// counts come from one counter of the program and never repeat, so a group edited, or freed and
// another made at its address, shows another count. Neither the beam nor the groups of an entry
// are read through it, only compared: the entry of a freed beam fits no beam made at its address
// later, whose groups show counts of their own. Entries sit in stripes of their own lock; a stripe
// grown past its bound is emptied, which costs the next book the groupings of its beams only.
class KeptStatisticsRows {
public:
    // Appends the rows kept for the beam's categories to out; false (nothing appended) when none
    // are kept for them.
    bool appendRows(const Beam2* beam, std::span<const StatisticsCategoryKey> keys, std::vector<BeamRebarTableRow>& out)
    {
        Stripe& stripe = stripeOf(beam);
        std::lock_guard lock(stripe.mutex);
        const auto found = stripe.entries.find(beam);
        if (found == stripe.entries.end() || !std::ranges::equal(found->second.keys, keys))
            return false;
        out.insert(out.end(), found->second.rows.begin(), found->second.rows.end());
        return true;
    }
    void keep(const Beam2* beam, std::span<const StatisticsCategoryKey> keys,
              std::span<const BeamRebarTableRow> rows)
    {
        Stripe& stripe = stripeOf(beam);
        std::lock_guard lock(stripe.mutex);
        if (stripe.entries.size() >= kMostPerStripe && !stripe.entries.count(beam))
            stripe.entries.clear();
        Entry& entry = stripe.entries[beam];
        entry.keys.assign(keys.begin(), keys.end());
        entry.rows.assign(rows.begin(), rows.end());
    }

private:
    // At most 32768 beams kept (some tens of megabytes of rows), more than a building holds.
    static constexpr size_t kStripes = 64;
    static constexpr size_t kMostPerStripe = 512;
    struct Entry {
        std::vector<StatisticsCategoryKey> keys;
        std::vector<BeamRebarTableRow> rows;
    };
    struct alignas(64) Stripe {
        std::mutex mutex;
        std::unordered_map<const Beam2*, Entry> entries;
    };
    Stripe& stripeOf(const Beam2* beam)
    {
        const uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(beam) >> 4) * 0x9E3779B97F4A7C15ull;
        return stripes_[size_t(h >> 58) % kStripes];
    }
    std::array<Stripe, kStripes> stripes_;
};

KeptStatisticsRows& keptStatisticsRows()
{
    static KeptStatisticsRows kept;
    return kept;
}

}  // namespace

void appendBeamStatisticsRows(Beam2& beam, std::vector<BeamRebarTableRow>& out, bool keptGroupings)
{
    const int32_t torsionCode = beam.resolveIsTwistMatchTwist() != 0 ? 58 : 59;
    thread_local std::vector<std::pair<int32_t, RebarBatch*>> slots;
    thread_local std::vector<StatisticsCategoryKey> keys;
    thread_local std::vector<CategoryGroupFigures> figures;
    slots.clear();
    for (int slot = 0; slot < kBeamBarSlotCount; ++slot) {
        RebarBatch* group = beam.barSlots[slot];
        int32_t code = beamBarSlotCategory(slot);
        if (!group || code == 0 || code == 74)
            continue;
        if (code == 59)
            code = torsionCode;
        slots.emplace_back(code, group);
    }
    // Categories in ascending code, a category's groups in slot order.
    std::stable_sort(slots.begin(), slots.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // The categories' keys, the groups' counts read before their lists.
    keys.clear();
    for (size_t first = 0; keptGroupings && first < slots.size();) {
        StatisticsCategoryKey& key = keys.emplace_back();
        key.code = slots[first].first;
        for (; first < slots.size() && slots[first].first == key.code; ++first, ++key.slots) {
            if (key.slots == StatisticsCategoryKey::kMostSlots) {
                keptGroupings = false;  // more groups than a beam's slots give today: not kept
                break;
            }
            key.groups[key.slots] = slots[first].second;
            key.counts[key.slots] = slots[first].second->changeCount();
        }
    }
    if (keptGroupings && keptStatisticsRows().appendRows(&beam, keys, out))
        return;
    const size_t start = out.size();
    for (size_t first = 0; first < slots.size();) {
        const int32_t code = slots[first].first;
        size_t end = first + 1;
        while (end < slots.size() && slots[end].first == code)
            ++end;
        groupCategoryInPlace(std::span(slots.data() + first, end - first), figures);
        appendCategoryRows(code, figures, out);
        first = end;
    }
    if (keptGroupings)
        keptStatisticsRows().keep(&beam, keys, std::span(out).subspan(start));
}

BeamSheetSnapshot buildBeamStatisticsSnapshot(Beam2& beam)
{
    BeamSheetSnapshot s;
    s.statisticsOnly = true;
    fillBeamFigures(beam, s);
    if (!s.hasNotation)
        return s;
    appendBeamStatisticsRows(beam, s.barRows);
    return s;
}

std::vector<BeamSheetSnapshot> buildBeamStatisticsSnapshots(std::span<Beam2* const> beams)
{
    std::vector<BeamSheetSnapshot> out(beams.size());
    runWorkerSlots(beams.size(), [&](size_t i) { out[i] = buildBeamStatisticsSnapshot(*beams[i]); });
    return out;
}

BeamSheetSnapshot buildBeamSheetSnapshot(Beam2& beam, const BeamSnapshotOptions& options)
{
    BeamSheetSnapshot s;
    const VORN::Aabb body = fillBeamFigures(beam, s);
    if (!s.hasNotation) {
        s.parts = collectBeamPartRows(beam, s.plateRows);
        return s;
    }

    // Drawing box: the body box grown by the vertices of the main bar groups.
    const VORN::Vector3 c = body.m_center;
    s.drawingBox = {c.x, c.y, c.z, c.x, c.y, c.z};
    if (beam.bodyMesh && !body.isNull()) {
        growBox(s.drawingBox, body.getMinimum());
        growBox(s.drawingBox, body.getMaximum());
    }
    for (BeamBarSlot slot : {BeamBarSlot::BottomBars, BeamBarSlot::SideBars, BeamBarSlot::Hoops, BeamBarSlot::EndUBars,
                             BeamBarSlot::EndBottomUBars}) {
        if (RebarBatch* group = beam.barSlot(slot))
            for (const auto& bar : group->copyRebarList(false))
                for (const auto& line : bar->shape.lines)
                    for (const auto& v : line.vertices)
                        growBox(s.drawingBox, VORN::Vector3(v.x, v.y, v.z) + bar->offset);
    }
    s.drawingOffsets = {0, 0.5f * (s.drawingBox[1] + s.drawingBox[4]), 0, 0};

    // Cross sections and layer sections.
    s.crossSections = beamCrossSectionPositions(beam.spans);
    for (BeamBarSlot slot : {BeamBarSlot::BottomBars, BeamBarSlot::SideBars})
        if (RebarBatch* group = beam.barSlot(slot)) {
            auto layers = beamLayerSections(static_cast<int32_t>(slot), group->copyBendRebarList());
            for (auto& layer : layers)
                s.layerSections.push_back(std::move(layer));
        }
    std::stable_sort(s.layerSections.begin(), s.layerSections.end(),
                     [](const auto& a, const auto& b) { return a.height < b.height; });
    std::sort(s.crossSections.begin(), s.crossSections.end());

    // Categories in ascending code.
    const auto categories = beamBarCategories(beam, true);
    const BeamBarGrades grades{beam.resolveRebarIntensity_Bottom(), beam.resolveRebarIntensity_Twist(),
                               beam.resolveRebarIntensity_Hoop()};
    appendBeamBarRows(categories, &grades, s.barRows);

    // Plate rows of the consolidation plates (75) and the special-end plates (76).
    const std::pair<int32_t, ConsolidatePlateBatch*> batches[2] = {{75, beam.consolidatePlates},
                                                                  {76, beam.specialEndPlates}};
    for (const auto& [code, batch] : batches) {
        if (!batch)
            continue;
        const ConsolidateGroups groups = groupConsolidateData(batch->collectLiveRecords());
        for (size_t i = 0; i < groups.size(); ++i) {
            for (const auto& plate : groups[i])
                s.plateGroups.emplace_back(plate, static_cast<int32_t>(i));
            if (groups[i].empty())
                continue;
            BeamRebarTableRow row;
            row.category = code;
            row.firstPart = std::make_shared<ConsolidateData>(*groups[i].front());
            row.firstPart->mesh.reset();
            row.count = static_cast<int32_t>(groups[i].size());
            row.mark = rebarLegendCode(code, static_cast<int>(i)).asUTF8();
            row.scheduleName = rebarScheduleName(code, true).asUTF8();
            s.plateRows.push_back(std::move(row));
        }
    }

    // Sheet orientation from the beam's rotation and the x-z extent of its body.
    VORN::Radian alpha(0);
    VORN::Vector3 axis(0, 1, 0);
    beam.getOrientation().ToAngleAxis(alpha, axis);
    float a = alpha.valueRadians();
    if (axis.y < 0)
        a = -a;
    const auto lo = body.getMinimum(), hi = body.getMaximum();
    s.orientation = beamSheetOrientation(a, 90, lo.x, hi.x, lo.z, hi.z);

    s.parts = collectBeamPartRows(beam, s.plateRows);
    if (options.drawing) {
        auto data = copyBeamSheetDrawingData(beam, s.plateGroups, s.layerSections, options.hoopsSixAsFour);
        if (!options.sheetMembers.empty())
            setBeamSheetMembers(*data, beam, options.sheetMembers);
        s.drawing = std::move(data);
    }
    return s;
}

void applyBeamSheetGroups(const BeamSheetSnapshot& snapshot)
{
    for (const auto& [plate, group] : snapshot.plateGroups)
        if (plate)
            plate->groupNumber = group;
}

}  // namespace zel
