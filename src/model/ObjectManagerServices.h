// What the object manager's building-wide operations need of the frame, the main window, the
// scene queries and the member kinds. The default services talk to the program's singletons
// where they exist; tests install fakes. Every call runs on the application thread unless said
// otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vorn/core/Vector3.h"

namespace zel {

class BaseObject;
class FloorLayer;
class ThreadPool;
struct BuildingRecord;

class ObjectManagerServices {
public:
    virtual ~ObjectManagerServices() = default;

    // ---- main window ---------------------------------------------------------------------------
    // Window events stay queued while the counter is above zero.
    virtual void changeInputSuspension(int delta);
    virtual int inputSuspension() const { return inputSuspension_; }
    // Clears highlighted objects, ends object isolation and clears the selection, without undo.
    virtual void clearViewSelection();
    virtual void switchMainWindowPhase(int phase);

    // ---- graphics system -----------------------------------------------------------------------
    virtual int workPhase() const;
    virtual void setWorkPhase(int phase);
    virtual void setGraphicsLoading(bool on);
    // Runs the call on the application thread at the next graphics update.
    virtual void queueDeferred(std::function<void()> call);

    // ---- scene queries -------------------------------------------------------------------------
    // Off: picking is disabled and the call returns once no query or rebuild holds the lock.
    virtual void setPickingEnabled(bool on);

    // ---- workers -------------------------------------------------------------------------------
    // Runs the jobs on the worker pool and returns when all are done (inline without a pool).
    virtual void runWave(std::vector<std::function<void()>> jobs);
    // Runs one job per entry on the worker pool and calls report on the application thread
    // after all of them; returns at once.
    virtual void runGroupThenReport(std::vector<std::function<void()>> jobs, std::function<void()> report);

    // ---- console and boxes ---------------------------------------------------------------------
    virtual void print(const std::string& text, int level);
    virtual void messageBox(const std::string& title, const std::string& text);
    virtual bool askYesNo(const std::string& title, const std::string& text);

    // ---- undo ----------------------------------------------------------------------------------
    virtual void clearUndoLists();

private:
    int inputSuspension_ = 0;
};

// The two ways runWave puts a wave on a pool; both run every job once on the pool's workers, each
// inside a deferred-release scope and a refresh batch of its own, free what the jobs parked on the
// calling thread while it waits and after, and return once every job is done.
// One worker task a job under a group task that the calling thread waits for.
void runWaveAsTaskGroup(ThreadPool& pool, std::vector<std::function<void()>> jobs);
// One task a worker (at most one a run), each taking the next run of `jobsPerTake` jobs not yet
// taken (0 counts as 1) and running them in order; the calling thread frees the parked objects
// as they come. With one job a take, the former form.
void runWaveOnWorkers(ThreadPool& pool, std::vector<std::function<void()>> jobs, size_t jobsPerTake);
// The same with runs of waveRunLength jobs. What runWave does.
void runWaveOnWorkers(ThreadPool& pool, std::vector<std::function<void()>> jobs);
// Jobs a worker takes at once from a wave of `jobs` on `workers`: one for short waves, up to a
// few as the wave grows.
size_t waveRunLength(size_t jobs, size_t workers);

// Where a floor's labels go in a phase, and what marks it.
struct FloorLabelPlace {
    VORN::Vector3 anchor{0, 0, 0};        // current (or phase-5) display position
    VORN::Vector3 secondAnchor{0, 0, 0};  // phases 0 and 5
    float height = 0;                     // height of the floor's scene node
};

}  // namespace zel
