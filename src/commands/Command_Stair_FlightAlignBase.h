// The base of the three stair flight alignment commands: the user selects one stair, moves the
// mouse over a flight (a preview rectangle shows the result) and clicks a target point. Mode 0
// moves the flight's steps so that its first or last step edge lies at the point; -1 and 1 set
// the low-end or high-end support length so that the support ends at the point.
#pragma once

#include <string>

#include "command/Command_ObjectRelevant.h"
#include "vorn/core/Vector3.h"

namespace zel {

class subStairStair;

// What a target point (in the flight's own frame) gives on one flight: the rectangle from x = a
// to x = b over [yLow, yHigh], and the flight's z range; false when the flight does not take the
// point in that mode.
struct FlightAlignTarget {
    float a = 0, b = 0, yLow = 0, yHigh = 0, zA = 0, zB = 0;
};
bool flightAlignTarget(const subStairStair& flight, const VORN::Vector3& local, int mode, bool facing,
                       FlightAlignTarget& out);
// Changes the flight's value for the target (one undo step); the step offset is stored only when
// it moves by more than 1e-4, the undo step stays all the same.
void applyFlightAlignTarget(subStairStair& flight, int mode, const FlightAlignTarget& target);

class Command_Stair_FlightAlignBase : public Command_ObjectRelevant {
public:
    explicit Command_Stair_FlightAlignBase(int mode);

    // Step 0: takes the selection and goes on with a stair or stair part first. Step 1: applies.
    void onClick() override;
    void onInput(const std::string& text) override;
    // Point picking at step 1; object selection with the capture reset otherwise.
    void prepareStep() override;
    void end(bool completed) override;
    bool acceptsInput(const std::string& /*text*/) override { return false; }
    void onMouseMove() override;
    // Leaving step 0: one stair only. Leaving step 1: the alignment, or the refusal and the same step.
    void nextStep() override;

    // Evaluates the cursor on the selected stair's flights: the preview, and with apply the change.
    bool alignFlightToCursor(bool apply);

    bool facing = false;
    int mode = 0;
};

}  // namespace zel
