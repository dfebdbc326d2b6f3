// A flight's drawing data: the centre and sections of its views, its step profile and its bar
// schedule, prepared on the application thread before any sheet, list or row reads them.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>

#include "dxf/RebarLegend.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "rebar/BarLineRecords.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "stair/StairDrawingData.h"
#include "stair/stairSetting.h"
#include "stair/subStairSetting.h"
#include "stair/subStairStair.h"

namespace zel {

using VORN::Vector3;

namespace {

// The families in numbering order with the group each stands for.
struct StairFamilyGroup {
    int32_t code;
    int slot;
};
constexpr StairFamilyGroup kStairFamilyGroups[] = {
    {kStairFamilyTopLongitudinal, subStairStair::FTLT}, {kStairFamilyBottomLongitudinal, subStairStair::FTL},
    {kStairFamilyDistribution, subStairStair::FTH},     {kStairFamilyEdgeLongitudinal, subStairStair::TPL},
    {kStairFamilyEdgeStirrup, subStairStair::TPH},      {kStairFamilyDowelHole, subStairStair::KH},
    {kStairFamilyLiftingPoint, subStairStair::LP},      {kStairFamilyEdgeReinforcing, subStairStair::ER},
};

const SingleLine::VertexList* drawingProfileVertices(const MultiLine* profile)
{
    if (!profile || profile->lines.empty() || profile->lines[0].vertices.size() < 6)
        return nullptr;
    return &profile->lines[0].vertices;
}

int32_t scheduleNumberValue(const std::string& text)
{
    int32_t value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    while (first != last && *first == ' ')
        ++first;
    std::from_chars(first, last, value);
    return value;
}

// Rise of the flight from its step groups; 0 when the stair has no groups for its position.
double flightRise(const stairSetting& setting, int position)
{
    const StepCompList* groups = setting.flightSteps(position);
    if (!groups)
        return 0.0;
    double rise = 0.0;
    for (const StepComp& g : *groups)
        rise += double(g.count) * double(g.height);
    return rise;
}

}  // namespace

int stairGroupSlotOfFamily(int32_t familyCode)
{
    for (const StairFamilyGroup& f : kStairFamilyGroups)
        if (f.code == familyCode)
            return f.slot;
    return -1;
}

bool compareScheduleNumbers(const RebarGroupRecord& a, const RebarGroupRecord& b)
{
    return scheduleNumberValue(a.legendCode) < scheduleNumberValue(b.legendCode);
}

void scheduleBarFamily(StairScheduleContext& context, const std::vector<std::shared_ptr<RebarData>>& bars)
{
    if (!context.flight)
        return;
    std::vector<RebarGroupRecord>& schedule = context.flight->drawingData.schedule;
    const BarLineIndexGroups groups = collectRebarLineIndexGroups(bars, nullptr, false, 0);
    for (size_t i = 0; i < groups.size(); ++i) {
        const auto& group = groups[i];
        const int32_t entryIndex = int32_t(schedule.size());
        for (const auto& [barIndex, line] : group) {
            RebarData& bar = *bars[size_t(barIndex)];
            std::lock_guard guard(bar.mutex);
            const size_t n = bar.shape.lines.size();
            if (n == 0 || line < 0 || size_t(line) >= n)
                continue;
            bar.setLineGroupNumber(n, line, int32_t(i));
            if (bar.auxListB.size() != n)
                bar.auxListB.resize(n, 0);
            bar.auxListB[size_t(line)] = entryIndex;
        }
        if (group.empty())
            continue;
        RebarGroupRecord entry;
        entry.bar = bars[size_t(group.front().first)];
        entry.barClassCode = entry.bar->barClassCode;
        entry.lineIndex = group.front().second;
        entry.count = int32_t(group.size());
        entry.gradeIndex = context.gradeIndex;
        entry.legendCode = rebarLegendCode(entry.barClassCode, context.counter).asUTF8();
        ++context.counter;
        entry.scheduleName = rebarScheduleName(entry.barClassCode, false).asUTF8();
        schedule.push_back(std::move(entry));
    }
}

std::vector<Vector3> subStairStair::outlineKeyPoints() const
{
    const auto* v = drawingProfileVertices(profile.get());
    if (!v)
        return {};
    // The far side of each end lies moved by the difference of its two end values.
    const float startExtension = bottomOffsetShaft - bottomOffsetEdge;
    const float endExtension = topOffsetShaft - topOffsetEdge;
    const Vector3 lower((*v)[0].x, (*v)[0].y, 0.0f), upper((*v)[5].x, (*v)[5].y, 0.0f);
    return {lower, Vector3(lower.x - startExtension, lower.y, 0.0f), upper,
            Vector3(upper.x + endExtension, upper.y, 0.0f)};
}

void subStairStair::prepareDrawingData()
{
    // Hoops made since the last display are rebuilt here, on the application thread, so that the
    // sheets on the workers read finished bars.
    for (int slot : {TPH, FTH})
        if (const RebarBatch* g = group(slot))
            for (const std::shared_ptr<RebarData>& hoop : g->copyHoopingList()) {
                std::lock_guard guard(hoop->mutex);
                if (hoop->rebuildPending) {
                    hoop->rebuildPending = false;
                    hoop->rebuild();
                }
            }

    StairDrawingData& data = drawingData;
    data.schedule.clear();
    data.sectionPoints.clear();
    data.stepProfile.clear();
    data.planOutline.reset();
    data.bottomOutline.reset();

    const stairSetting* stair = getStairSetting();
    const std::shared_ptr<subStairSetting> parts = getActiveSetting();
    const bool mirrored = stair && stair->flipStartFlight;
    data.viewShift = {0.0f, 0.0f, mirrored ? -0.0f : 0.0f};

    const auto* v = drawingProfileVertices(profile.get());
    const double startExtension = double(bottomOffsetShaft) - double(bottomOffsetEdge);
    const double endExtension = double(topOffsetShaft) - double(topOffsetEdge);
    const double rise = stair ? flightRise(*stair, flightIndex) : 0.0;
    // The seat under the lower end reaches this far below the first tread.
    const double below = parts ? double(parts->mEditBoxPlatformDownThickness) : 0.0;
    double centreZ = 0.5 * double(flightWidth());
    if (mirrored)
        centreZ = -centreZ;
    if (v) {
        const double x0 = (*v)[0].x, x4 = (*v)[4].x;
        data.centre.x = float(((x4 - x0) + ((x4 + endExtension) - (x0 - startExtension))) * 0.25);
    } else {
        data.centre.x = 0.0f;
    }
    data.centre.y = float((below + rise) * 0.5 - below);
    data.centre.z = float(centreZ);

    const std::vector<Vector3> keys = outlineKeyPoints();
    if (v && keys.size() >= 4) {
        // Sections lie this far inside the end faces: past the dowel holes.
        const float d = (parts ? parts->mEditBoxKeyHoleSpace_endpoint : 0.0f) + 0.02f;
        data.sectionPoints.emplace_back(std::max(keys[0].x, keys[1].x) + d, keys[0].y, data.centre.z);
        float x = std::min(keys[2].x, keys[3].x) - d;
        if (x < (*v)[3].x)
            x = (*v)[3].x + 0.01f;
        data.sectionPoints.emplace_back(x, keys[2].y, data.centre.z);
    }

    if (stair) {
        data.stepProfile = stair->buildFlightProfile(flightIndex, true, parts.get());
        std::vector<Vector3>& q = data.stepProfile;
        auto moveX = [&q](size_t from, size_t to, float dx) {
            for (size_t k = from; k < std::min(to, q.size()); ++k)
                q[k].x += dx;
        };
        if (bottomOffsetEdge != 0.0f)
            moveX(0, 2, -bottomOffsetEdge);
        if (topOffsetEdge != 0.0f)
            moveX(4, 6, topOffsetEdge);
        if (stepShift != 0.0f) {
            moveX(2, 4, stepShift);
            moveX(6, q.size(), stepShift);
        }
    }

    StairScheduleContext context{this, stair ? stair->rebarIntensity : 2, 0};
    for (const StairFamilyGroup& family : kStairFamilyGroups) {
        const RebarBatch* g = group(family.slot);
        if (!g)
            continue;
        std::vector<std::shared_ptr<RebarData>> bars = g->copyRebarList(true);
        for (const std::shared_ptr<RebarData>& bar : bars)
            bar->setBarClassCode(family.code);
        scheduleBarFamily(context, bars);
    }
    for (RebarGroupRecord& entry : data.schedule)
        entry.displayName = entry.scheduleName;

    // What the sheet draws on a worker: copies of the groups (their bars with lines, offsets,
    // radii and marks) and the solids as they are now.
    for (size_t slot = 0; slot < data.barGroups.size(); ++slot) {
        data.barGroups[slot].reset();
        if (RebarBatch* g = group(int(slot))) {
            auto copy = std::make_shared<RebarBatch>();
            copy->copyFrom(*g);
            // Hoops and rings copy only the values they are built from: each copy takes the
            // lines the flight shows and their schedule marks, so that the sheet on a worker
            // draws and marks finished bars and never rebuilds one. The flight's own bars keep
            // their flags.
            const auto originals = g->copyRebarList(true);
            const auto copies = copy->copyRebarList(true);
            for (size_t i = 0; i < copies.size() && i < originals.size(); ++i) {
                RebarData& original = *originals[i];
                std::lock_guard guard(original.mutex);
                copies[i]->editShape() = original.editShape();
                copies[i]->setBarClassCode(original.barClassCode);
                copies[i]->editLineGroupNumbers() = original.lineGroupNumbers;
                copies[i]->auxListB = original.auxListB;
                copies[i]->rebuildPending = false;
            }
            data.barGroups[slot] = std::move(copy);
        }
    }
    data.solid = meshData;
    data.secondSolid = detailMesh;
    data.detailSolids = stepHoleMesh;
}

}  // namespace zel
