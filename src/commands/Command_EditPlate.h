// The command "editplate" (板边线/洞口边线编辑): reshapes the outline lines (boundary and hole
// lines) of the opened slab panels. A cross marker stands on every outline vertex; the selected
// markers' vertices are moved (the move command's point steps), a vertex is inserted on the
// nearest edge, selected vertices are deleted, duplicate vertices removed, and the last operation
// undone, all without leaving the command. The operations of one run are chained undo groups, so
// the whole run is one step of the undo stack.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "commands/Command_Move.h"
#include "commands/EditUndoRun.h"

namespace zel {

class Shape3D;
class UndoBase;
class subPlate;

class Command_EditPlate final : public Command_Move {
public:
    // Line index -> vertex indices of one panel's outline.
    using LineVertices = std::map<int, std::vector<int>>;
    // What one marker stands for (panel null: the marker is not in use).
    struct MarkerTag {
        subPlate* panel = nullptr;
        int line = -1;
        int point = -1;
    };

    Command_EditPlate();
    ~Command_EditPlate() override;

    void releaseResources() override;
    void onClick() override;
    void onInput(const std::string& text) override;
    void cancel() override;
    void end(bool finished) override;
    bool acceptsInput(const std::string& text) override;
    std::string prompt() override;
    void onMouseMove() override;
    void nextStep() override;
    void recordMoveUndo() override;
    void moveBy(const VORN::Vector3& displacement, bool commit) override;

    void collectPanels();
    void placeEndpointMarkers();
    void clearEndpointSelection();
    void undoLastOperation();
    void insertEndpoint(const VORN::Vector3& point);
    void deleteSelectedEndpoints();
    void removeDuplicateEndpoints();
    void collectRegenerationSets();

    // The tag of a marker of the pool (null for other objects).
    const MarkerTag* markerTag(const BaseObject* object) const;

    // 0 move endpoints, 1 insert endpoint, 2 delete endpoints.
    int editMode = 0;
    std::shared_ptr<Shape3D> outlinePreview;
    std::vector<std::shared_ptr<Shape3D>> endpointMarkers;
    std::vector<MarkerTag> markerTags;
    std::vector<std::shared_ptr<subPlate>> editedPanels;
    std::map<subPlate*, LineVertices> selectedEndpoints;
    // One group per operation of this run, oldest first. Not owned: the first is the undo stack's,
    // every later one its predecessor's child.
    std::vector<UndoBase*> operationGroups;

private:
    // Dispatch of typed text at step 0 and at the insertion step.
    void onModeInput(const std::string& text);
    // Runs one step of the command; when it raises, the run's records are taken back and off
    // the stack and the command ends before the error goes on.
    template <class Step>
    void guarded(Step&& step);
    void abandonEditRun();
    void restoreAfterRun();

    std::unordered_map<const BaseObject*, size_t> markerIndex;
    bool isolationLocked = false;
};

}  // namespace zel
