// The wall's statistics step: boxes, bar rows, centre lines and the combined mesh that the wall's
// drawings and exports read. Runs on the application thread; drawing code never sorts or rebuilds.
#include "wall/Wall_prefab3D.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "dxf/RebarLegend.h"
#include "geometry/MoveableMesh.h"
#include "rebar/BarLineRecords.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "wall/WallBuildIn_Mesh.h"
#include "wall/WallLiveParts.h"
#include "wallpart/WallPartBarSlots.h"
#include "wallpart/subwall_allMerged.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_beam.h"
#include "wallpart/subwall_endpoint.h"
#include "wallpart/subwall_endpointSetting2.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_flatHoopSetting.h"
#include "wallpart/subwall_flatSetting2.h"
#include "wallpart/subwall_link_base.h"
#include "wallpart/subwall_linkSetting2.h"
#include "wallpart/subwall_mainSetting.h"
#include "wallpart/subwall_outside.h"

namespace zel {

// Gathers the parts in a fixed order: beam, outer leaf, then per segment its parts and its side
// plates. Null entries are dropped, but removed parts are not filtered out here. The pointers are
// plain and own nothing, so the list must not outlive the parts.
std::vector<subwall_base*> Wall_prefab3D::barCarrierParts() const
{
    std::vector<subwall_base*> carriers;
    if (beamPart)
        carriers.push_back(beamPart);
    if (outerLeafPart)
        carriers.push_back(outerLeafPart);
    for (const auto& segment : segments) {
        for (subwall_base* part : segment->parts)
            if (part)
                carriers.push_back(part);
        for (const auto& [a, b] : segment->sidePlates)
            for (subwall_base* plate : {a, b})
                if (plate)
                    carriers.push_back(plate);
    }
    return carriers;
}

namespace {

constexpr float kEqualTolerance = 5e-4f;

// Two missing records count as the same, and one missing record differs from any present one.
// Otherwise the same object or equal contents will do, so parts with separate but identical
// settings can share a group.
template <typename T>
bool sameRecord(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b)
{
    if (!a || !b)
        return a == b;
    return a == b || a->equals(*b);
}

// Each group gets a single bit, so that addSegmentRunLines() can join the marks of neighbouring
// parts with a bitwise or. The modulo keeps the shift inside the 32 bits of the type.
uint32_t takeGroupMark(int& counter) { return uint32_t(1) << (counter++ % 32); }

// Marks every part with the mark of its group: the first part not yet matched opens a group,
// every later part equal to it joins. Returns the part that opened each group.
template <typename Equal>
std::vector<subwall_base*> markEqualParts(const std::vector<subwall_base*>& parts, int& counter, Equal equal)
{
    std::vector<subwall_base*> openers;
    std::vector<bool> matched(parts.size(), false);
    for (size_t i = 0; i < parts.size(); ++i) {
        if (matched[i])
            continue;
        const uint32_t mark = takeGroupMark(counter);
        parts[i]->equalGroupMark = mark;
        openers.push_back(parts[i]);
        // Later parts are compared with the opener and not with one another, so small differences
        // cannot add up along a group. With a tolerance of 0.0005, lengths 1.0000, 1.0004 and
        // 1.0008 give two groups: the third is too far from the first.
        for (size_t j = i + 1; j < parts.size(); ++j)
            if (!matched[j] && equal(*parts[i], *parts[j])) {
                matched[j] = true;
                parts[j]->equalGroupMark = mark;
            }
    }
    return openers;
}

// One part per group after sorting by (mark ascending, length descending).
std::vector<subwall_base*> onePerMark(std::vector<subwall_base*> parts)
{
    // Equal marks become neighbours with the longest part in front, which is why the loop below
    // need only look at the last part it kept.
    std::stable_sort(parts.begin(), parts.end(), [](const subwall_base* a, const subwall_base* b) {
        if (a->equalGroupMark != b->equalGroupMark)
            return a->equalGroupMark < b->equalGroupMark;
        return a->size.x > b->size.x;
    });
    std::vector<subwall_base*> out;
    for (subwall_base* part : parts)
        if (out.empty() || out.back()->equalGroupMark != part->equalGroupMark)
            out.push_back(part);
    return out;
}

}  // namespace

// Groups link parts by setting and by one size: the height when measure is 1, otherwise the width.
// Height grouping sorts the tallest first, so the returned openers also come in descending height.
// A part that is not a link part matches nothing and forms a group of its own. The counter is the
// caller's, so successive calls go on to further marks.
std::vector<subwall_base*> Wall_prefab3D::groupEqualParts(std::vector<subwall_base*> parts, int& counter,
                                                          int measure)
{
    const auto value = [measure](const subwall_base& p) { return measure == 1 ? p.size.y : p.size.x; };
    if (measure == 1)
        std::stable_sort(parts.begin(), parts.end(),
                         [&](const subwall_base* a, const subwall_base* b) { return value(*a) > value(*b); });
    return markEqualParts(parts, counter, [&](const subwall_base& a, const subwall_base& b) {
        const auto* la = dynamic_cast<const subwall_link_base*>(&a);
        const auto* lb = dynamic_cast<const subwall_link_base*>(&b);
        if (!la || !lb || !sameRecord(la->linkSetting, lb->linkSetting))
            return false;
        return std::fabs(value(a) - value(b)) <= kEqualTolerance;
    });
}

// End members are equal when their setting, hoop setting and length agree; position plays no part.
// Marks are written into the parts themselves and stay there after the call, which is what
// collectRebarStatistics() uses, as it ignores the returned list.
std::vector<subwall_base*> Wall_prefab3D::groupEqualEndMembers(std::vector<subwall_base*> parts, int& counter)
{
    for (subwall_base* part : parts)
        part->equalGroupMark = 0;
    markEqualParts(parts, counter, [](const subwall_base& a, const subwall_base& b) {
        const auto* ea = dynamic_cast<const subwall_endpoint*>(&a);
        const auto* eb = dynamic_cast<const subwall_endpoint*>(&b);
        return ea && eb && sameRecord(ea->setting, eb->setting) && sameRecord(ea->hoopSetting, eb->hoopSetting) &&
               std::fabs(a.size.x - b.size.x) <= kEqualTolerance;
    });
    return onePerMark(std::move(parts));
}

std::vector<subwall_base*> Wall_prefab3D::groupEqualFlatParts(std::vector<subwall_base*> parts, int& counter)
{
    for (subwall_base* part : parts)
        part->equalGroupMark = 0;
    markEqualParts(parts, counter, [](const subwall_base& a, const subwall_base& b) {
        const auto* fa = dynamic_cast<const subwall_flat*>(&a);
        const auto* fb = dynamic_cast<const subwall_flat*>(&b);
        if (!fa || !fb || !sameRecord(fa->flatSetting, fb->flatSetting) ||
            !sameRecord(fa->hoopSetting, fb->hoopSetting))
            return false;
        const VORN::Vector3 pa = a.getPosition(), pb = b.getPosition();
        const float va[6] = {pa.x, pa.y, pa.z, a.size.x, a.size.y, a.size.z};
        const float vb[6] = {pb.x, pb.y, pb.z, b.size.x, b.size.y, b.size.z};
        // Index 0, the position along the wall, is left out so that equal parts at different
        // places can match. Index 3, the length, is left to the wider tolerance at the end.
        for (int i = 1; i < 6; ++i)
            if (i != 3 && std::fabs(va[i] - vb[i]) > 4e-4f)
                return false;
        return std::fabs(a.size.x - b.size.x) <= kEqualTolerance;
    });
    return onePerMark(std::move(parts));
}

// Turns one part per height group into a vertical line slightly right of the part's middle. Lines
// that span the full height go to the bar marks as kind 8, the others to the height marks. It
// dereferences mainSetting without a test, so the caller must have checked it.
void Wall_prefab3D::addLinkHeightLines(const std::vector<subwall_base*>& upper, const std::vector<subwall_base*>& lower)
{
    const subwall_mainSetting& m = *mainSetting;
    const float H = size.y, t = size.z, sBot = m.onsiteHeight_bottom_main, sTop = m.onsiteHeight_upper_main;
    const float top = H - sTop + std::max(m.outSidePanelHeightDifference, 0.0f);
    const float beamY = beamPart ? beamPart->getPosition().y : H - sTop;
    std::vector<std::pair<float, std::pair<float, float>>> lines;  // x, (from, to)
    // Height of the live bottom window plate in the part's segment, or 0 when the segment index is
    // out of range or there is no such plate. It is added to lower link parts so that their line
    // reaches the top of the plate.
    const auto sillHeight = [&](const subwall_base& part) {
        const int index = part.segmentIndex();
        if (index < 0 || size_t(index) >= segments.size())
            return 0.0f;
        for (const subwall_base* piece : segments[size_t(index)]->parts)
            if (piece && !piece->isRemoved() && piece->kind == subwall_base::kWindowPlateBottom)
                return piece->size.y;
        return 0.0f;
    };
    for (const bool isLower : {false, true})
        for (const subwall_base* part : isLower ? lower : upper) {
            // Parts narrower than 0.1 get no height line.
            if (part->size.x < 0.1f)
                continue;
            const VORN::Vector3 at = part->getPosition();
            const float from = at.y, to = at.y + part->size.y + (isLower ? sillHeight(*part) : 0.0f);
            lines.push_back({at.x + part->size.x / 2 + 0.05f, {from, to}});
        }
    // An opening without a top link part has no entry in the upper list, so its line is made here,
    // from the opening's top to the beam. The first such opening is enough; the loop stops after
    // it.
    if (beamPart && !m.fillsOpenings())
        for (const auto& segment : segments) {
            const SegmentOpening* o = segment->firstOpening();
            if (!o || segment->indexOfKind(subwall_base::kLinkTop) >= 0)
                continue;
            lines.push_back({(o->x0 + o->x1) / 2 + 0.05f, {o->top, beamY}});
            break;
        }
    for (auto& [x, span] : lines) {
        // A line that ends at the beam is carried on to the top. This must precede the length test
        // below, which compares against the distance from the body's bottom to that same top.
        if (std::fabs(span.second - beamY) <= kEqualTolerance)
            span.second = top;
        if (std::fabs((span.second - span.first) - (top - sBot)) <= kEqualTolerance)
            statistics.barMarkLines.push_back({8, {x, span.second, t / 2}, {x, span.first, -t / 2}});
        else
            statistics.heightMarkLines.push_back({{x, span.first, 0}, {x, span.second, 0}});
    }
}

// Joins touching parts into runs and adds one horizontal line for each distinct run. A line
// extends to the nearest opening on either side, or to the wall's end where there is none. A
// negative y asks for a height worked out from those neighbouring openings. The parts are taken by
// value because they are sorted here.
void Wall_prefab3D::addSegmentRunLines(std::vector<subwall_base*> parts, std::vector<WallStatistics::Line>& target,
                                       float y) const
{
    if (parts.empty())
        return;
    const subwall_mainSetting& m = *mainSetting;
    const float L = size.x, bodyTop = size.y - m.onsiteHeight_upper_main, bodyBottom = m.onsiteHeight_bottom_main;
    std::vector<SegmentOpening> openings;
    for (const auto& segment : segments)
        if (const SegmentOpening* o = segment->firstOpening())
            openings.push_back(*o);
    std::stable_sort(parts.begin(), parts.end(),
                     [](const subwall_base* a, const subwall_base* b) { return a->getPosition().x < b->getPosition().x; });
    std::vector<uint32_t> seen;
    for (size_t i = 0; i < parts.size();) {
        float start = parts[i]->getPosition().x, end = start + parts[i]->size.x;
        uint32_t mark = parts[i]->equalGroupMark;
        size_t j = i + 1;
        // A part joins when it starts where the run ends, within the tolerance. Parts at 0 to 1.2
        // and 1.2 to 2.0 form one run from 0 to 2.0 carrying both marks.
        while (j < parts.size() && std::fabs(parts[j]->getPosition().x - end) <= kEqualTolerance) {
            mark |= parts[j]->equalGroupMark;
            end += parts[j]->size.x;
            ++j;
        }
        i = j;
        // A run made of the same groups as an earlier one is skipped, so equal stretches of wall
        // are shown once.
        if (std::find(seen.begin(), seen.end(), mark) != seen.end())
            continue;
        seen.push_back(mark);
        const SegmentOpening *left = nullptr, *right = nullptr;
        for (const SegmentOpening& o : openings) {
            if (o.x1 <= start + 0.01f && (!left || o.x1 > left->x1))
                left = &o;
            if (o.x0 >= end - 0.01f && (!right || o.x0 < right->x0))
                right = &o;
        }
        float at = y;
        if (y < 0) {
            // The middle of the height that both neighbours share. With an opening from 0.9 to 2.4
            // on the left, none on the right and a body from 0.1 to 2.8, the line lies at (2.4 +
            // 0.9) / 2 = 1.65.
            const float lowerTop = std::min(left ? left->top : bodyTop, right ? right->top : bodyTop);
            const float higherBottom = std::max(left ? left->bottom : bodyBottom, right ? right->bottom : bodyBottom);
            at = (lowerTop + higherBottom) / 2;
        }
        target.push_back({{left ? left->x1 : 0.0f, at, 0}, {right ? right->x0 : L, at, 0}});
    }
}

// Rebuilds the statistics from the current parts in dependent steps: boxes, bar rows, marks, then
// the lines that use the marks, and the mesh last. Without a main setting the lists are left empty
// and the boxes and mesh keep their earlier values. It also writes into the bars and parts (class
// codes, group numbers, equal marks), so it is not a pure read of the wall.
void Wall_prefab3D::collectRebarStatistics(bool nameVariant)
{
    WallStatistics& s = statistics;
    s.barRows.clear();
    s.partBarBoxes.clear();
    s.centreLines.clear();
    s.barMarkLines.clear();
    s.heightMarkLines.clear();
    s.edgeDimLines.clear();
    s.solidDimLines.clear();
    if (!mainSetting)
        return;
    const subwall_mainSetting& m = *mainSetting;
    const float L = size.x, H = size.y, t = size.z;
    const float sBot = m.onsiteHeight_bottom_main, sTop = m.onsiteHeight_upper_main;

    // Boxes of the body, the insulation and the outer leaf; their union reaches the window plates.
    s.hasOuterLeaf = m.haveOutsideComponent != 0;
    s.hasInsulation = m.haveWarmComponent != 0;
    s.hasWindowPlates = std::any_of(m.haveWindowPlate.begin(), m.haveWindowPlate.end(), [](uint8_t v) { return v; });
    s.bodyMin = {0, sBot, -t / 2};
    s.bodyMax = {L, H - sTop, t / 2};
    // Zero without insulation, so that the outer leaf then lies directly against the body. With a
    // thickness of 0.2, insulation of 0.05 and a leaf of 0.06, the leaf runs from z -0.21 to
    // -0.15.
    const float ins = s.hasInsulation ? m.warmComponentWidth : 0.0f, leaf = m.outsideComponentWidth;
    const float layerBottom = m.onsiteHeight_bottom_outside, layerTop = H - m.onsiteHeight_upper_outside;
    // Layers the wall lacks keep zero boxes, which are not added to the overall box below.
    s.insulationMin = s.insulationMax = s.outerLeafMin = s.outerLeafMax = VORN::Vector3::ZERO;
    if (s.hasInsulation) {
        s.insulationMin = {-m.warmComponentLength_left, layerBottom, -t / 2 - ins};
        s.insulationMax = {L + m.warmComponentLength_right, layerTop, -t / 2};
    }
    if (s.hasOuterLeaf) {
        s.outerLeafMin = {-(m.warmComponentLength_left + m.warmCompentHalfSpace_left), layerBottom, -t / 2 - ins - leaf};
        s.outerLeafMax = {L + m.warmComponentLength_right + m.warmCompentHalfSpace_right, layerTop, -t / 2 - ins};
    }
    RebarBox overall;
    overall.add(s.bodyMin);
    overall.add(s.bodyMax);
    if (s.hasInsulation) {
        overall.add(s.insulationMin);
        overall.add(s.insulationMax);
    }
    if (s.hasOuterLeaf) {
        overall.add(s.outerLeafMin);
        overall.add(s.outerLeafMax);
    }
    // Window plates stand out on the -z side, so the overall box grows there alone.
    if (s.hasWindowPlates)
        overall.min.z -= m.windowPlateBulgWidth;
    s.overallMin = overall.min;
    s.overallMax = overall.max;
    s.bodyCentre = (s.bodyMin + s.bodyMax) * 0.5f;

    const std::vector<subwall_base*> carriers = barCarrierParts();
    s.partBarBoxes.clear();
    for (subwall_base* part : carriers) {
        // Two boxes are kept for each part, one for each value of the second argument; the box
        // over all parts further down uses true.
        const RebarBox box = partsRebarBox({part}, false), second = partsRebarBox({part}, true);
        s.partBarBoxes[part] = {box.min, box.max, second.min, second.max};
    }
    const RebarBox parts = partsRebarBox(carriers, true);
    // An empty box has no usable corners, so zero is stored in its place.
    s.partsMin = parts.isEmpty() ? VORN::Vector3::ZERO : parts.min;
    s.partsMax = parts.isEmpty() ? VORN::Vector3::ZERO : parts.max;

    // Truss geometry made current here, so that the tables only read it.
    for (subwall_base* part : subWallsOfKind(subwall_base::kFlat))
        if (auto* flat = dynamic_cast<subwall_flat*>(part); flat && flat->wk)
            for (const auto& truss : flat->wk->copyWalkingList())
                if (truss->dirty)
                    truss->updateGeometry();

    // Bar rows: class codes into the bars, all classes listed in one table (group 10) whose key
    // goes into every bar, identical lines grouped, one row per group.
    constexpr int32_t kWallBarTable = 10;
    RebarBatchClasses classes = classifyRebarBatches(carriers);
    // The wall's own groups are held as raw pointers, while the classes need shared ones. A group
    // that is null or has no living shared owner is passed over.
    const auto addOwn = [&](RebarBatch* group, int32_t code) {
        if (group)
            if (auto shared = std::dynamic_pointer_cast<RebarBatch>(group->weak_from_this().lock()))
                classes[code].push_back(std::move(shared));
    };
    addOwn(barGroupCH, 36);
    addOwn(barGroupCV, 37);
    addOwn(barGroupCS, 38);
    addOwn(barGroupE, 20);
    addOwn(barGroupF, 18);
    std::vector<std::shared_ptr<RebarData>> bars;
    for (const auto& [code, groups] : classes)
        for (const auto& group : groups)
            for (auto& bar : group->copyRebarList(true)) {
                // Code and table number are written before the bars are grouped below; the rows
                // later read the class code back from the bar.
                bar->setBarClassCode(code);
                bar->tableGroup = kWallBarTable;
                bars.push_back(std::move(bar));
            }
    // Each group lists pairs of a bar's index in the collected list and a line number in that bar.
    // The bars list must therefore keep its order until the loop below is done.
    const BarLineIndexGroups groups = collectRebarLineIndexGroups(bars, nullptr, false, 0);
    for (size_t i = 0; i < groups.size(); ++i) {
        const auto& group = groups[i];
        for (const auto& [barIndex, line] : group) {
            RebarData& bar = *bars[size_t(barIndex)];
            const size_t n = bar.shape.lines.size();
            if (n == 0)
                continue;
            // Every line of the bar shapes listed in a group receives that group's number, the
            // same number the row's legend code is made from. Sorting the rows afterwards does not
            // change it.
            bar.setLineGroupNumber(n, line, int32_t(i));
        }
        if (group.empty())
            continue;
        RebarGroupRecord row;
        // The first member stands for the whole group, and the count is the number of lines in it,
        // not of bars.
        row.bar = bars[size_t(group.front().first)];
        row.barClassCode = row.bar->barClassCode;
        row.gradeIndex = m.rebar_Intensity;
        row.lineIndex = group.front().second;
        row.count = int32_t(group.size());
        row.legendCode = rebarLegendCode(row.barClassCode, int(i)).asUTF8();
        row.scheduleName = rebarScheduleName(row.barClassCode, nameVariant).asUTF8();
        const int32_t c = row.barClassCode;
        // The class code picks one of four display names. Code 20, given to barGroupE above, falls
        // in the range of the third, and 38, given to barGroupCS, in the fourth. A code outside
        // all four tests, such as 17, leaves the name as it was.
        if (c == 10 || c == 14 || c == 15 || c == 16 || c == 27 || c == 30 || c == 31 || c == 33 || c == 35 || c == 36)
            row.displayName = "水平筋";
        else if (c == 11 || c == 12 || c == 13 || c == 28 || c == 32 || c == 34 || c == 37)
            row.displayName = "竖向筋";
        else if (c >= 18 && c <= 23 && c != 19)
            row.displayName = "箍筋";
        else if (c == 19 || c == 24 || c == 25 || c == 26 || c == 29 || c == 38)
            row.displayName = "拉筋";
        s.barRows.push_back(std::move(row));
    }
    // The one ordering of the rows; the sheet's tables read them in it and never sort again.
    std::stable_sort(s.barRows.begin(), s.barRows.end(), rebarCodeLess);

    // Centre lines through the middle of the openings (one through the middle of the wall when
    // there are none).
    const float reach = std::max(H, s.overallMax.y);
    if (!m.fillsOpenings())
        for (const auto& segment : segments)
            if (const SegmentOpening* o = segment->firstOpening()) {
                const float xm = (o->x0 + o->x1) / 2;
                s.centreLines.push_back({{xm, s.overallMin.y, 0}, {xm, reach, 0}});
            }
    // This also applies when fillsOpenings() holds, since the openings are then not looked at.
    if (s.centreLines.empty())
        s.centreLines.push_back({{L / 2, s.overallMin.y, 0}, {L / 2, reach, 0}});

    // Bar marks: one vertical line per distinct (kind, radius, length) of the marked slot groups
    // of the flat parts and edge members, at the group's lowest bar point moved inside.
    {
        // Keyed by all three values in full: a 32-bit packing keeps only the length modulo 256 mm
        // and lets 2,800 and 3,056 mm bars share a mark.
        std::map<std::tuple<uint16_t, int64_t, int64_t>, VORN::Vector3> marks;
        // The map sorts by key, so this list keeps the order in which the marks first appeared;
        // the stable sort by x then leaves marks at the same x in that order.
        std::vector<std::tuple<uint16_t, int64_t, int64_t>> order;
        // Slots counted from 0 as the part lists its groups (the slot lookup counts from 1).
        const auto addBarMark = [&](const subwall_base& part, int slot, uint16_t kind) {
            RebarBatch* group = barGroupInSlot(part, slot + 1);
            if (!group)
                return;
            const auto groupBars = group->copyRebarList(false);
            if (groupBars.empty())
                return;
            // The smallest x, y and z are taken separately, so the point need not belong to a
            // single bar.
            VORN::Vector3 lowest = groupBars.front()->offset;
            for (const auto& bar : groupBars)
                lowest.makeFloor(bar->offset);
            VORN::Vector3 p = lowest + group->getPosition() + part.getPosition();
            const float b = kind == 1 ? 0.045f : 0.075f;
            // The mark moves right unless that would pass the wall's end, in which case it moves
            // left. For a wall 3.0 long and a kind 2 mark at 2.95, 3.025 is too far, so it goes to
            // 2.875.
            p.x += p.x + b > L ? -b : b;
            float length = 0;
            for (const SingleLine& line : groupBars.front()->shape.lines)
                length += line.measureLength();
            // Radius and length are taken from the group's first bar and rounded to thousandths,
            // so tiny float differences do not split a mark. A length of 2.8 becomes 2800.
            const auto key = std::make_tuple(kind, int64_t(std::llround(double(groupBars.front()->radius) * 1000.0)),
                                             int64_t(std::llround(double(length) * 1000.0)));
            // The first part with a given key fixes the position; later ones with the same key add
            // nothing.
            if (marks.emplace(key, p).second)
                order.push_back(key);
        };
        for (subwall_base* part : subWallsOfKind(subwall_base::kFlat)) {
            addBarMark(*part, 2, 1);
            addBarMark(*part, 1, 2);
        }
        for (subwall_base* part : subWallsOfKind(subwall_base::kEndpoint)) {
            addBarMark(*part, 6, 1);
            addBarMark(*part, 4, 4);
            // Slot 5 of the end members is left out for a top floor wall.
            if (!m.isTopFloorWall)
                addBarMark(*part, 5, 4);
        }
        const float top = H - sTop + std::max(m.outSidePanelHeightDifference, 0.0f);
        for (const auto& key : order) {
            // Just the x of the stored point is used; the line always runs from the common top
            // down to the body's bottom.
            const VORN::Vector3& p = marks[key];
            s.barMarkLines.push_back({std::get<0>(key), {p.x, top, t / 2}, {p.x, sBot, -t / 2}});
        }
        std::stable_sort(s.barMarkLines.begin(), s.barMarkLines.end(),
                         [](const BarMarkLine& a, const BarMarkLine& b) { return a.bottom.x < b.bottom.x; });
    }

    // Equal link parts (one per group of heights) give the height lines; then the group marks the
    // sheet and the run lines read: edge members, flat parts and link parts by their widths.
    {
        const std::vector<subwall_base*> lower = subWallsOfKind(subwall_base::kLinkBottom);
        const std::vector<subwall_base*> upper = subWallsOfKind(subwall_base::kLinkTop);
        int counter = 0;
        // Grouping by height comes first and serves the height lines through the returned openers.
        // The marks it leaves in the link parts are overwritten by the width grouping below.
        const std::vector<subwall_base*> lowerKinds = groupEqualParts(lower, counter, 1);
        const std::vector<subwall_base*> upperKinds = groupEqualParts(upper, counter, 1);
        addLinkHeightLines(upperKinds, lowerKinds);
        // Counting starts again because the height marks are no longer needed. The four calls
        // share this counter, so that different kinds of part take successive marks. They must run
        // before addSegmentRunLines(), which tells runs apart by these marks.
        counter = 0;
        groupEqualEndMembers(subWallsOfKind(subwall_base::kEndpoint), counter);
        groupEqualFlatParts(subWallsOfKind(subwall_base::kFlat), counter);
        groupEqualParts(lower, counter, 0);
        groupEqualParts(upper, counter, 0);
    }

    // The horizontal cut lines of the sheet: the solid segments' runs at mid height, the line
    // just under the body's top and the one just above its bottom, split at doors.
    std::vector<subwall_base*> solidParts;
    if (!m.fillsOpenings())
        for (const auto& segment : segments)
            if (!segment->hasOpening())
                for (subwall_base* part : segment->parts)
                    if (isLivePart(part)) {
                        // One live part stands for each segment without an opening; the break
                        // prevents a second from the same segment.
                        solidParts.push_back(part);
                        break;
                    }
    // The negative height makes addSegmentRunLines() place each line midway between the
    // neighbouring openings' limits.
    addSegmentRunLines(solidParts, s.solidDimLines, -1.0f);
    s.edgeDimLines.push_back({{0, H - sTop - 0.05f, 0}, {L, H - sTop - 0.05f, 0}});
    const bool door = std::any_of(segments.begin(), segments.end(), [](const auto& seg) { return seg->isDoor(); });
    if (door && !m.fillsOpenings()) {
        // Bottom link parts are added so that a run can continue beneath a window. A door segment
        // without such a part leaves a gap there, and the run ends at the door.
        std::vector<subwall_base*> runParts = solidParts;
        for (const auto& segment : segments)
            if (segment->hasOpening())
                for (subwall_base* part : segment->parts)
                    if (isLivePart(part) && part->kind == subwall_base::kLinkBottom)
                        runParts.push_back(part);
        addSegmentRunLines(runParts, s.edgeDimLines, sBot + 0.1f);
    } else {
        // Without a door, or when openings are filled, one line along the whole wall is enough.
        s.edgeDimLines.push_back({{0, sBot + 0.1f, 0}, {L, sBot + 0.1f, 0}});
    }
    // Sorted a second time because addLinkHeightLines() may have appended full-height lines of
    // kind 8 after the first sort.
    std::stable_sort(s.barMarkLines.begin(), s.barMarkLines.end(),
                     [](const BarMarkLine& a, const BarMarkLine& b) { return a.bottom.x < b.bottom.x; });
    std::stable_sort(s.heightMarkLines.begin(), s.heightMarkLines.end(),
                     [](const auto& a, const auto& b) { return a.first.x < b.first.x; });
    // These run from the highest line to the lowest; the stable sort keeps lines at the same
    // height in the order they were added.
    for (auto* lines : {&s.edgeDimLines, &s.solidDimLines})
        std::stable_sort(lines->begin(), lines->end(), [](const auto& a, const auto& b) { return a.first.y > b.first.y; });

    // One mesh of the body and the item meshes (hand holes of both faces, key holes).
    auto mesh = std::make_shared<MoveableMesh>();
    if (mergedPart && mergedPart->bodyMesh) {
        const VORN::Matrix4 at = mergedPart->getLocalMatrix();
        // The body mesh is moved by the part's local matrix, while the item meshes below are
        // appended without one.
        mesh->append(*mergedPart->bodyMesh, &at);
    }
    for (WallBuildIn_Mesh* items : {itemMeshB, itemMeshC, itemMeshD})
        if (items && items->mesh)
            mesh->append(*items->mesh);
    // The mesh is stored once it is complete, so the statistics do not hold a half-filled one in
    // between.
    s.combinedMesh = std::move(mesh);
}

}  // namespace zel
