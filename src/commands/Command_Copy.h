// The command "copy" (复制): places copies of the selection at one target point after another.
// After the base point a floating copy stands on the selection and follows the cursor; every
// target places it (once the members hosting copied item views accepted it) and makes the next
// one, until Enter or ESC. Everything placed in one run is one undo step.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "commands/Command_Move.h"

namespace zel {

class Command_Copy final : public Command_Move {
public:
    Command_Copy();
    ~Command_Copy() override;

    void onInput(const std::string& text) override;
    void cancel() override;
    void end(bool completed) override;
    bool acceptsInput(const std::string& text) override { return Command_Move::acceptsInput(text); }
    void onMouseMove() override;
    void nextStep() override;

    // Places the floating copy at the target (when there is one) and makes the next one.
    void placeCopy();
    void dropLastCopy();
    void recordOutlineUndo();
    void recordCreationUndo();
    // Copies placed in this run (the floating copy not counted).
    size_t placedCount() const { return copyGroups.empty() ? 0 : copyGroups.size() - 1; }

    std::vector<UndoBase*> copyGroups;
    std::vector<BarMap> barCopies;
    std::vector<TrussMap> trussCopies;
    std::vector<ObjectList> objectCopies;
    std::vector<OutlinePoints> outlineCopies;
    std::vector<std::shared_ptr<RebarData>> droppedBars;
    std::vector<std::shared_ptr<walkingReinforcement>> droppedTrusses;
    std::vector<std::shared_ptr<BaseObject>> droppedObjects;

protected:
    // Objects whose kind the object factory does not make have no copy: they leave the selection.
    int removeUnsupported() override;

private:
    void makeFloatingCopy();
    void refusePlacement();
    // Whether each copy's group went onto the undo stack itself (the first of a run).
    std::vector<bool> groupPushed;
};

}  // namespace zel
