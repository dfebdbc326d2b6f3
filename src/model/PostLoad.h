// The post-load run: what a freshly read or built model needs before the user may touch it
// (version repairs, regeneration in waves on the worker pool, scene set-up, numbering and the
// user's messages), and the pieces of it that stand alone: the elapsed-time text, the choice
// of version repairs, the faulty-bar scan and report, and the regeneration waves.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vorn/core/Vector3.h"

namespace zel {

class BaseObject;
class FloorLayer;
class ObjectManager;
class ObjectManagerServices;
class RebarBatch;
struct BuildingRecord;

// Modes of the run.
enum PostLoadMode : int { kProjectOpened = 0, kSearchFinished = 1, kModelGenerated = 2, kProjectMerged = 3 };

struct PostLoadRequest {
    ObjectManager* manager = nullptr;
    int failuresA = 0, failuresB = 0;
    int mode = kProjectOpened;
    int32_t version = 0;
};

// A panel whose bars reach beyond 100 m: the panel, the bar's first vertex beyond and the side.
struct FaultyPanelBar {
    std::weak_ptr<BaseObject> panel;
    VORN::Vector3 position{0, 0, 0};
    int side = 0;
};

// The repairs of data of older files, as the letters a to m of the run's first step, in the
// order they run, for a file of that version.
std::string versionRepairSteps(int32_t version);

// "<prefix>[<minutes>分]<seconds>秒......", minutes only beyond 60 seconds.
std::string elapsedTimeText(const std::string& prefix, int64_t seconds);

// Entries for the bars of the batch with a vertex coordinate beyond 100 m in absolute value.
void collectFaultyBars(const RebarBatch& batch, const std::shared_ptr<BaseObject>& panel, int side,
                       std::vector<FaultyPanelBar>& out);

// The warning about faulty panels; empty when no floor lists any. Each floor: its panels' names
// with "( <storey>F )", joined by " 、 ", then two line breaks.
// A list without storey text (panels outside any floor) shows its names alone.
struct FaultyFloorList {
    std::string storeyText;
    std::vector<std::string> panelNames;
};
std::string faultyPanelsMessage(const std::vector<FaultyFloorList>& floors);

// Slab panels whose bar groups could not be read and that lie on no floor layer; reported with
// the floors' lists after the project load and then emptied.
std::vector<std::weak_ptr<BaseObject>>& projectBadRebarPanels();

// Objects to regenerate, by wave.
struct RegenerationLists {
    std::vector<std::shared_ptr<BaseObject>> beams;    // render data first, regenerated last
    std::vector<std::shared_ptr<BaseObject>> walls;    // regenerated in a wave of their own
    std::vector<std::function<void()>> resultRefreshes;  // search results that rebuild their models
    std::vector<std::shared_ptr<BaseObject>> objects;  // everything else that regenerates
};

// Runs the waves one after the other, each finished before the next starts: beams' render
// data, walls, the search-result refreshes, then every other object and the beams. The search
// results rebuild models that the objects' regeneration reads, so they never share a wave.
void runRegenerationWaves(const RegenerationLists& lists, ObjectManagerServices& services);

// Columns read from a file keep the bars they were read with. Their record asks for the air
// outlet and insert step, so that the cable boxes are fitted again: a column whose section record
// is at hand runs that step now, which places the same parts again; a column without it (search
// results are not part of the project file) has only its boxes refitted, since the step would
// otherwise remove the air outlet and the inserts it was saved with.
void settleLoadedColumns(BuildingRecord& building);

// The steps of the run that belong to recognition, members and dialogs. The defaults do what the
// model here can do; the later code installs its own.
class PostLoadSteps {
public:
    virtual ~PostLoadSteps() = default;

    virtual void refreshLayerPanel() {}
    // Mode 1: search results settled, text layers registered, beam notation stored, results of
    // empty drawings hidden, the built-in library refreshed.
    // The floors' results: models follow the prefabrication state the run left; the results of a
    // floor whose drawing part holds nothing are hidden; the rest are refreshed.
    virtual void settleSearchResults(BuildingRecord& building);
    // Mode 2: recognition data refreshed, outlines reset, post-generation update of each floor.
    virtual void afterModelGeneration(BuildingRecord&) {}
    // One repair of older data (letters of versionRepairSteps).
    virtual void versionRepair(char step, BuildingRecord& building, int32_t version);
    virtual void refreshFloor(FloorLayer&) {}
    virtual void propagateBeamSettings(BuildingRecord&) {}
    virtual void floorBeamPass(FloorLayer&) {}
    virtual void floorRegionUpdate(FloorLayer&) {}
    virtual void completeMergeCommand() {}
    virtual void refreshBars() {}
    // Mode 0: old-version updates of beams (before 328) and of slab region levels (up to 473).
    virtual void oldVersionUpdates(BuildingRecord&, int32_t) {}
    // The overlay GUI's layouts and meshes (by default the GUI manager's update).
    virtual void updateGui();
    // Mode 1: offers the column settings when recognition found some.
    virtual void offerColumnSettings(BuildingRecord&) {}
    virtual void showKeyTips() {}
    virtual void managerPostLoadUpdate() {}
    // Mode 0 from version 268: the stored view (by default the object manager's saved view).
    virtual void restoreView(int32_t version);
    virtual void updateProgressDisplay() {}

    // ---- regeneration ----------------------------------------------------------------------------
    // The phase work of a floor's recognition; search results to refresh are appended.
    virtual void recognitionPass(FloorLayer&, int, std::vector<std::function<void()>>&) {}
    // A pending regeneration of the object: a panel's own requests, else the request above.
    virtual bool hasPendingChange(const BaseObject& object) const;
    // Identification data of a panel that has no identity group yet (kept on the panel).
    virtual void makeIdentificationData(BaseObject& panel);
    // Runs on a worker after the waves, one task per floor.
    virtual void refreshFloorTask(FloorLayer&) {}
};

// The regeneration request of an object that keeps no request of its own: set by whoever
// changed it, taken (cleared) when the regeneration lists it.
bool regenerationRequested(const BaseObject& object);
void requestRegeneration(BaseObject& object, bool value);

// The progress callback of long jobs: forwards to the display when the fraction moved by 0.05
// or more, is 0, or is 1 or more.
void reportLoadProgress(float fraction);
// The display reportLoadProgress forwards to (the console's progress slot).
void setLoadProgressDisplay(std::function<void(float)> display);

}  // namespace zel
