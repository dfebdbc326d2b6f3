// Recording stand-ins of the services the object manager's building-wide operations use.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/ObjectManagerServices.h"
#include "model/PostLoad.h"

namespace modeltest {

// Jobs run on the calling thread before the call returns, so tests see a fixed order. Phase
// changes and clearing calls share one list, which keeps their relative order; suspension,
// graphics loading and picking hold just their current value.
class RecordingServices : public zel::ObjectManagerServices {
public:
    // Deltas add up without clamping: +1, +1, -1 leaves 1, so unbalanced calls show as a non-zero
    // rest.
    void changeInputSuspension(int delta) override { suspension += delta; }
    int inputSuspension() const override { return suspension; }
    void clearViewSelection() override { calls.push_back("clearSelection"); }
    void switchMainWindowPhase(int p) override { calls.push_back("mainPhase " + std::to_string(p)); }
    int workPhase() const override { return phase; }
    void setWorkPhase(int p) override
    {
        phase = p;
        calls.push_back("phase " + std::to_string(p));
    }
    void setGraphicsLoading(bool on) override { graphicsLoading = on; }
    // Held, not run: a test must invoke the entries itself, while whatever they capture is still
    // alive.
    void queueDeferred(std::function<void()> call) override { deferred.push_back(std::move(call)); }
    void setPickingEnabled(bool on) override { picking = on; }
    // Each wave's jobs run here, one after the other, tagged with the wave's number.
    void runWave(std::vector<std::function<void()>> jobs) override
    {
        // The total stays after the wave, while currentWave falls back to 0; a job in the second
        // wave reads 2. An empty wave counts too.
        ++waves;
        currentWave = waves;
        for (auto& job : jobs)
            job();
        currentWave = 0;
    }
    void runGroupThenReport(std::vector<std::function<void()>> jobs, std::function<void()> report) override
    {
        for (auto& job : jobs)
            job();
        // Added before the report runs, so the report already sees the new total.
        groupJobs += int(jobs.size());
        report();
    }
    void print(const std::string& text, int level) override { printed.push_back({text, level}); }
    void messageBox(const std::string& title, const std::string& text) override { boxes.push_back({title, text}); }
    void clearUndoLists() override { calls.push_back("clearUndo"); }

    int suspension = 0;
    int phase = 0;
    bool graphicsLoading = false;
    bool picking = true;
    int waves = 0;
    int currentWave = 0;
    int groupJobs = 0;
    std::vector<std::string> calls;
    std::vector<std::function<void()>> deferred;
    std::vector<std::pair<std::string, int>> printed;
    std::vector<std::pair<std::string, std::string>> boxes;
};

}  // namespace modeltest
