// The beam identification record as it was first built: each half (as placed, turned end for end)
// on its own, every bar list copied and every bar measured per half, the bars sorted by keys
// worked out in each comparison. Kept as the oracle of the shared-facts builder.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "catalogue/ComponentNumbering.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarKinds.h"
#include "wall/WallBuildIn_base.h"

namespace zel::test::former_beam_id {

// Millimetres biased by 32000 so that the value stays positive in 16 bits (summed in 64 bits: a
// length near the int32 limit must not overflow; the low 32 bits are those of the narrow sum).
inline uint32_t offsetMm(float metres) { return uint32_t(int64_t(std::lround(double(metres) * 1000.0)) + 32000); }

// A point turned half a turn about Y when mirrored.
inline VORN::Vector3 turned(const VORN::Vector3& p, bool mirrored) { return mirrored ? VORN::Vector3(-p.x, p.y, -p.z) : p; }

inline float barLength(RebarData& bar)
{
    float total = 0.0f;
    for (SingleLine& line : bar.editShape().lines)
        total += line.getLength();
    return total;
}

inline bool hasShape(const RebarData& bar)
{
    for (const SingleLine& line : bar.shape.lines)
        if (!line.vertices.empty())
            return true;
    return false;
}

inline VORN::Vector3 firstPoint(const RebarData& bar)
{
    for (const SingleLine& line : bar.shape.lines)
        if (!line.vertices.empty())
            return bar.offset + line.vertices.front().position();
    return bar.offset;
}

inline VORN::Vector3 lastPoint(const RebarData& bar)
{
    for (auto line = bar.shape.lines.rbegin(); line != bar.shape.lines.rend(); ++line)
        if (!line->vertices.empty())
            return bar.offset + line->vertices.back().position();
    return bar.offset;
}

// A bar turned end for end starts at its former end: the start as placed, or the turned end.
inline VORN::Vector3 startOf(const RebarData& bar, bool mirrored)
{
    return mirrored ? turned(lastPoint(bar), true) : firstPoint(bar);
}

inline VORN::Vector3 endOf(const RebarData& bar, bool mirrored)
{
    return mirrored ? turned(firstPoint(bar), true) : lastPoint(bar);
}

inline uint64_t sortKey(const VORN::Vector3& p)
{
    auto field = [](float v) { return uint64_t(int64_t(std::lround(double(v) * 1000.0)) + 200000) & 0xFFFFF; };
    return (field(p.x) << 40) | (field(p.z) << 20) | field(p.y);
}

inline bool plateLinked(const std::shared_ptr<AnchorPlate>& plate) { return plate && !plate->removed; }

inline std::vector<std::shared_ptr<RebarData>> liveShapedBars(RebarBatch* group)
{
    std::vector<std::shared_ptr<RebarData>> out;
    if (!group)
        return out;
    for (const auto& bar : group->copyRebarList(false))
        if (hasShape(*bar))
            out.push_back(bar);
    return out;
}

// Bars sorted by their (turned) start point, with length, diameter, ends and plates.
inline void addBars(IDData& id, std::vector<std::shared_ptr<RebarData>> bars, bool mirrored, int lengthList, int sizeList,
             int pointList)
{
    // Each bar is written from its end with the smaller key, so that a bar reads the same whichever
    // way it was drawn and a symmetric beam the same both ways round.
    auto canonicalStart = [mirrored](const RebarData& bar) {
        const VORN::Vector3 s = startOf(bar, mirrored), e = endOf(bar, mirrored);
        return sortKey(e) < sortKey(s) ? e : s;
    };
    std::stable_sort(bars.begin(), bars.end(), [&](const auto& a, const auto& b) {
        return sortKey(canonicalStart(*a)) < sortKey(canonicalStart(*b));
    });
    for (const auto& bar : bars) {
        id.lists[size_t(lengthList)].push_back(offsetMm(barLength(*bar)));
        id.lists[size_t(sizeList)].push_back(offsetMm(2.0f * bar->radius));
        VORN::Vector3 s = startOf(*bar, mirrored), e = endOf(*bar, mirrored);
        uint32_t startPlate = plateLinked(bar->startPlate) ? 1 : 0, endPlate = plateLinked(bar->endPlate) ? 1 : 0;
        if (mirrored)
            std::swap(startPlate, endPlate);
        if (sortKey(e) < sortKey(s)) {
            std::swap(s, e);
            std::swap(startPlate, endPlate);
        }
        auto& points = id.lists[size_t(pointList)];
        for (float v : {s.x, s.y, s.z, e.x, e.y, e.z})
            points.push_back(offsetMm(v));
        uint32_t vertices = 0;
        for (const SingleLine& line : bar->shape.lines)
            vertices += uint32_t(line.vertices.size());
        points.push_back(vertices);
        points.push_back(startPlate);
        points.push_back(endPlate);
    }
}

inline uint32_t nameCode(const std::string& name) { return uint32_t(std::hash<std::string>{}(name) & 0x7FFF); }

// Adds the hoops of a group to lists 13-15 and their kinds to list 6.
struct HoopIdWriter {
    IDData& id;
    bool mirrored;

    void addHoops(RebarBatch* group)
    {
        if (!group)
            return;
        // Turned end for end, the hoops come in the opposite order.
        std::vector<std::shared_ptr<RebarData>> bars = group->copyRebarList(false);
        if (mirrored)
            std::reverse(bars.begin(), bars.end());
        for (const auto& bar : bars) {
            id.lists[13].push_back(offsetMm(barLength(*bar)));
            id.lists[14].push_back(offsetMm(2.0f * bar->radius));
            id.lists[15].push_back(offsetMm(mirrored ? -bar->offset.x : bar->offset.x));
            for (const SingleLine& line : bar->shape.lines) {
                float lo = 0, hi = 0;
                for (size_t i = 0; i < line.vertices.size(); ++i) {
                    lo = i ? std::min(lo, line.vertices[i].x) : line.vertices[i].x;
                    hi = i ? std::max(hi, line.vertices[i].x) : line.vertices[i].x;
                }
                id.lists[13].push_back(offsetMm(hi - lo));
                id.lists[13].push_back(offsetMm(hi - lo));
            }
            if (auto* hoop = dynamic_cast<RebarData_Hooping*>(bar.get())) {
                id.lists[6].push_back(uint32_t(hoop->hoopType & 0x7FFF));
                id.lists[6].push_back(uint32_t(hoop->innerHoopType & 0x7FFF));
            }
        }
    }
};


inline std::shared_ptr<IDData> formerBuildIdData(Beam2& beam, bool mirrored);

inline std::shared_ptr<IDData> formerMakeIdData(Beam2& beam)
{
    const std::shared_ptr<IDData> plain = formerBuildIdData(beam, false), mirrored = formerBuildIdData(beam, true);
    auto merged = std::make_shared<IDData>();
    mergeIDData(*merged, *plain, *mirrored);
    return merged;
}

inline std::shared_ptr<IDData> formerBuildIdData(Beam2& beam, bool mirrored)
{
    auto id = std::make_shared<IDData>();
    id->typeFlag = Beam2::kTypeFlag;
    if (!beam.findDrawingSetting())
        return id;
    const beamSetting2& s = *beam.setting;
    auto& sizes = id->lists[0];
    sizes.push_back(offsetMm(s.mExtension_Into_Support_Length + beam.length + s.mExtension_Into_Support_Length_right));
    sizes.push_back(offsetMm(beam.resolveWidth()));
    sizes.push_back(offsetMm(beam.precastHeight));
    sizes.push_back(offsetMm(beam.resolveAutoDrawingValue()));

    auto& spanList = id->lists[1];
    if (!mirrored) {
        for (const BeamSpan& span : beam.spans)
            for (float v : {span.startX, span.endX, span.startStep})
                spanList.push_back(offsetMm(v));
    } else {
        // Turned end for end a span runs from its negated end to its negated start, so that a
        // symmetric beam reads the same both ways.
        for (auto span = beam.spans.rbegin(); span != beam.spans.rend(); ++span)
            for (float v : {-span->endX, -span->startX, span->endStep})
                spanList.push_back(offsetMm(v));
    }

    std::vector<std::shared_ptr<RebarData>> bars;
    for (RebarBatch* group : {beam.bottomBars, beam.sideBars, beam.shroudWires, beam.liftingRings}) {
        auto some = liveShapedBars(group);
        bars.insert(bars.end(), some.begin(), some.end());
    }
    addBars(*id, bars, mirrored, 7, 8, 9);

    HoopIdWriter hoopsOut{*id, mirrored};
    hoopsOut.addHoops(beam.hoops);
    hoopsOut.addHoops(beam.additionalHoops);

    // Built-in items, sorted along the (turned) axis.
    std::vector<std::array<uint32_t, 4>> items;
    for (const auto& item : beam.builtIns) {
        if (!item || item->removed)
            continue;
        const float x = mirrored ? -item->position.x : item->position.x;
        const bool vertical = Beam2::isVerticalBuiltIn(*item);
        const float y = vertical && mirrored ? -item->position.y : item->position.y;
        items.push_back({offsetMm(x), offsetMm(y), vertical ? 1u : 0u, nameCode(item->name)});
    }
    std::sort(items.begin(), items.end());
    for (const auto& item : items)
        id->lists[2].insert(id->lists[2].end(), item.begin(), item.end());

    // Haunches: the left blocks come first as placed, the right ones first when turned.
    for (int k = 0; k < 6; ++k) {
        const int b = mirrored ? (k + 3) % 6 : k;
        const BeamHaunchBlock& h = s.haunches[size_t(b)];
        auto& out = id->lists[3];
        out.push_back(h.AxillData_Create ? 1 : 0);
        if (!h.AxillData_Create)
            continue;
        out.push_back(offsetMm(h.mAxillData_length));
        out.push_back(offsetMm(h.mAxillData_width));
    }
    for (const auto& bar : liveShapedBars(beam.haunchBars)) {
        id->lists[3].push_back(offsetMm(barLength(*bar)));
        id->lists[3].push_back(offsetMm(2.0f * bar->radius));
    }

    // Erection and hanger bars.
    {
        IDData extra;
        std::vector<std::shared_ptr<RebarData>> more = liveShapedBars(beam.erectionBars);
        auto hangers = liveShapedBars(beam.additionalErectionBars);
        more.insert(more.end(), hangers.begin(), hangers.end());
        addBars(extra, more, mirrored, 0, 1, 2);
        for (int k = 0; k < 3; ++k)
            id->lists[4].insert(id->lists[4].end(), extra.lists[size_t(k)].begin(), extra.lists[size_t(k)].end());
    }

    // Special ends and plates.
    {
        auto& out = id->lists[5];
        out.push_back(s.UseSpecialEnd ? 1 : 0);
        out.push_back(s.mIsSetConsolidatePlate ? uint32_t(1 + (s.mConsolidatePlateType & 0xFF)) : 0);
        IDData extra;
        std::vector<std::shared_ptr<RebarData>> ends;
        for (RebarBatch* group : beam.specialEndGroups) {
            auto some = liveShapedBars(group);
            ends.insert(ends.end(), some.begin(), some.end());
        }
        addBars(extra, ends, mirrored, 0, 1, 2);
        for (int k = 0; k < 3; ++k)
            out.insert(out.end(), extra.lists[size_t(k)].begin(), extra.lists[size_t(k)].end());
        if (s.UseSpecialEnd)
            for (float v : {s.EditBoxEndSteelRebar1length, s.EditBoxEndSteelRebar1Width, s.EditBoxEndSteelRebar1Thick,
                            s.EditBoxEndSteelRebar2length, s.EditBoxEndSteelRebar2Width, s.EditBoxEndSteelRebar2Thick,
                            s.EditBoxEndSteelRebar3length, s.EditBoxEndSteelRebar3Width, s.EditBoxEndSteelRebar3Thick,
                            s.EditBoxEndSteelRebar3Distance})
                out.push_back(offsetMm(v));
    }

    const int a = beam.orientationMarkAngle;
    id->lists[17].push_back(uint32_t(mirrored ? (a + 3780) % 360 : (a - 180 + 3780) % 360));
    return id;
}


}  // namespace zel::test::former_beam_id
