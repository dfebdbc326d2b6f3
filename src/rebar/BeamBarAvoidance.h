// Beam bar avoidance: runs the clash check with narrowed type pairs and bar kinds, turns the
// clash entries into avoidance items and moves the bar that gives way: a crank of one end of a
// beam bar, or a sideways crank or shift of a slab bar. Runs on the application thread.
//
// The run works with its own clearance: the checks it runs get their distance passed in, so the
// user's stored "RebarAvoidDistance" is read once and never written.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "vorn/core/Plane.h"
#include "vorn/core/Vector3.h"

namespace zel {

class BaseObject;
class RebarBatch;
class RebarData;

// One clash between two bars; side A is the bar that gives way.
struct AvoidItem {
    RebarData* barA = nullptr;
    RebarData* barB = nullptr;
    bool plateA = false, plateB = false;
    VORN::Vector3 localA = VORN::Vector3::ZERO, localB = VORN::Vector3::ZERO;
    VORN::Vector3 point = VORN::Vector3::ZERO, point2 = VORN::Vector3::ZERO;
    uint16_t edgeA = 0, edgeB = 0;
    VORN::Vector3 refA = VORN::Vector3::ZERO, refB = VORN::Vector3::ZERO;
    float headroomA = 0, headroomB = 0;
    int32_t endA = -2, endB = -2;  // -2 unclassified, -1 start zone, 1 end zone, 0 between
    float planLow = 0, heightHigh = 0, planHigh = 0, heightLow = 0;
    bool swapped = false;

    void swapSides();
};

using ClipPlanes = std::array<VORN::Plane, 6>;

struct AvoidContext {
    std::vector<AvoidItem> items;
    std::vector<AvoidItem> appliedItems;
    int32_t mode = 0;
    const ClipPlanes* clipPlanes = nullptr;
    // The clearance the run works with (metres), taken from the setting when the run starts.
    float avoidDistance = 0.01f;
    std::set<RebarBatch*> movedGroups;  // groups moved by the first beam pass
};

// What avoidance needs of the model, the clash check and the console. The defaults walk the
// object manager's current building and run the whole-building check.
class AvoidanceServices {
public:
    virtual ~AvoidanceServices() = default;
    // The whole-building clash check with that clearance between members (metres); the user's
    // setting is not touched.
    virtual void checkClashes(bool selfCheck, bool pairCheck, const ClipPlanes* clip, float distance);
    // Members of the current building, floor by floor, in child order.
    virtual std::vector<BaseObject*> beams();
    virtual std::vector<BaseObject*> panels();
    virtual std::vector<BaseObject*> columns();
    // The beams linked to a column through its component group.
    virtual std::vector<BaseObject*> beamsAtColumn(BaseObject& column);
    // The column's outline points (X, Z in the column group's frame); empty when it has none.
    virtual std::vector<VORN::Vector3> columnOutline(BaseObject& column);
    virtual void print(const std::string& text);
    virtual int64_t nowSeconds();
};

// The processor's settings a run changes, for tests.
struct AvoidanceProcessorState {
    std::vector<std::pair<int32_t, int32_t>> typePairs;
    uint32_t kindMask = 0;
    bool useFullShape = true;
    bool clipActive = false;
    bool checkWithinGroup = false;
};

// The services runs use (null: the defaults).
void setAvoidanceServices(std::shared_ptr<AvoidanceServices> services);
AvoidanceServices& avoidanceServices();

// Options: 0x1 beam with beam (0x8 first pass, 0x10 rounds, 0x20 column pass need it), 0x2/0x4
// slab with beam (0x4 shifts slab bars, 0x2 alone cranks their ends sideways).
// The clearance between bars is avoidDistance (m) when it is not negative, else the setting
// "RebarAvoidDistance".
void runBeamBarAvoidance(AvoidContext& context, int32_t options, const ClipPlanes* clipPlanes,
                         float avoidDistance = -1.0f);
// The avoidance of the object manager's run: a context of its own for the modes and the box.
void beamRebarAvoidance(int32_t modes, const ClipPlanes* box, float avoidDistance = -1.0f);
void collectAvoidItems(AvoidContext& context, bool orderByIdentity, bool withSecondGroup, float avoidDistance);
void beamJointFirstPass(AvoidContext& context, bool apply);
bool beamRound(AvoidContext& context);
void beamColumnPass(AvoidContext& context);
bool slabRound(AvoidContext& context);

// Steps of the passes, callable on their own.
bool withinReach(const RebarData& bar, int32_t edge, const VORN::Vector3& local, float avoidDistance);
void classifyEnds(AvoidItem& item);
void computeShifts(AvoidItem& item, float avoidDistance, float reduction, bool checkHeadroom);
void headroom(AvoidItem& item);
bool applyShifts(const std::vector<AvoidItem>& items, bool grouped, float avoidDistance);
bool barBeyondBelow(const RebarData& bar, float x);
bool barBeyondAbove(const RebarData& bar, float x);

// The i-th live bar group of a member: for beams the slots 0 bottom bars, 1 side bars, 2 hoops;
// for columns the vertical slots, 0 to 3 the corner, b-side, h-side and added bars; for other
// members (panels: 0 and 1 the main groups) the i-th live bar group child. Null when it has none.
RebarBatch* memberBarGroup(const BaseObject& member, int index);

}  // namespace zel
