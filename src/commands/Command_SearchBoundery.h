// Boundary search: the closed regions in plan bounded by the members modelled on the current
// floor (columns, walls, beams, slab regions, prefabricated walls) around seed points; a click
// inside an empty bay gives its outline. The reference drawing is ignored. Not registered: the
// slab-region command owns one as its point-pick mode and also searches with many seeds.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "command/Command_Base.h"
#include "vorn/core/Vector2.h"

namespace zel {

class Command_SearchBoundery : public Command_Base {
public:
    Command_SearchBoundery();

    // At step 0 the cursor point is the only seed; a found boundary completes the run.
    void onClick() override;
    // The start: phase and floor check, point capture and ortho switched off for the run.
    void onInput(const std::string& text) override;
    void prepareStep() override;
    // Puts point capture and ortho back as they were at the start.
    void end(bool completed) override;

    // Fills `boundaries` with the regions around the seeds (plan points x, z) and reports the
    // count on the console.
    void searchBoundaries(const std::vector<VORN::Vector2>& seeds);

    std::vector<int> allowedPhases{2, 1};
    // Closed plan polygons (x, z) of the last search, at least four points each.
    std::vector<std::vector<VORN::Vector2>> boundaries;
    // A face is taken only with this many boundary cycles (1: no holes).
    int requiredCycleCount = 1;
    bool savedPointCapture = false;
    bool savedOrtho = false;
    // The segments of the last search's arrangement (x0, z0, x1, z1): the member edges merged
    // and lengthened.
    std::vector<std::array<double, 4>> searchedSegments;
    // Set while the run holds the switches off; only such a run puts them back.
    bool snappingSuspended = false;

protected:
    // The phase is allowed and a current floor exists; else the refusal is printed.
    bool phaseAllowsRun() const;
    // Switches point capture and ortho off, remembering them.
    void suspendSnapping();
    // Sets point capture and ortho to the remembered values.
    void restoreSnapping();
};

}  // namespace zel
