// What a stair flight prepares on the application thread before it is drawn or listed: the centre
// and section points of its views, its step profile and its numbered bar schedule. The sheet and
// the lists read these values and never change them.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "rebar/RebarGroupRecord.h"
#include "vorn/core/Vector2.h"
#include "vorn/core/Vector3.h"

namespace zel {

class MoveableMesh;
class RebarBatch;
class RebarData;
class subStairStair;

struct StairDrawingData {
    // Centre about which the views are projected (flight frame, metres).
    VORN::Vector3 centre = VORN::Vector3::ZERO;
    // Shifts of the views; the last is -0 for a mirrored stair.
    std::array<float, 3> viewShift{0.0f, 0.0f, 0.0f};
    // Positions of the sections 1-1 (first) and 2-2 (second).
    std::vector<VORN::Vector3> sectionPoints;
    // The flight's step layout with its end and step offsets applied.
    std::vector<VORN::Vector3> stepProfile;
    // Outlines of the plan and bottom views as last projected; cleared so that the next sheet
    // projects them again.
    std::shared_ptr<std::vector<VORN::Vector2>> planOutline;
    std::shared_ptr<std::vector<VORN::Vector2>> bottomOutline;
    // Copies of the ten bar groups (null where the flight has none), in the flight's frame, and
    // the solids of the flight as regenerated: what a sheet on a worker draws from.
    std::array<std::shared_ptr<RebarBatch>, 10> barGroups;
    std::shared_ptr<MoveableMesh> solid, secondSolid, detailSolids;
    // One record per group of identical bar lines, numbered "1", "2" ... over all families.
    std::vector<RebarGroupRecord> schedule;
};

// Bar family codes of a flight, in numbering order; each stands for one of the flight's groups.
inline constexpr int32_t kStairFamilyTopLongitudinal = 39;  // "[FTLT]"
inline constexpr int32_t kStairFamilyBottomLongitudinal = 40;  // "[FTL]"
inline constexpr int32_t kStairFamilyDistribution = 41;  // "[FTH]"
inline constexpr int32_t kStairFamilyEdgeLongitudinal = 42;  // "[TPL]"
inline constexpr int32_t kStairFamilyEdgeStirrup = 43;  // "[TPH]"
inline constexpr int32_t kStairFamilyDowelHole = 44;  // "[KH]"
inline constexpr int32_t kStairFamilyLiftingPoint = 45;  // "[LP]"
inline constexpr int32_t kStairFamilyEdgeReinforcing = 46;  // "[ER]"

// The flight's group slot of a family code (39-46); -1 for any other code.
int stairGroupSlotOfFamily(int32_t familyCode);

// One preparation's state shared by the families: the flight, the stair's bar grade and the
// running number of the next entry.
struct StairScheduleContext {
    subStairStair* flight = nullptr;
    int32_t gradeIndex = 2;
    int32_t counter = 0;
};

// Groups the bar lines of one family into identical lines, marks each bar line with its group
// index (lineGroupNumbers) and the index of the entry it falls into (auxListB), and appends one
// entry per non-empty group to the flight's schedule. Bars must carry their family code.
void scheduleBarFamily(StairScheduleContext& context, const std::vector<std::shared_ptr<RebarData>>& bars);

// Orders schedule entries by their number texts read as integers (a text that is no number
// counts as 0).
bool compareScheduleNumbers(const RebarGroupRecord& a, const RebarGroupRecord& b);

}  // namespace zel
