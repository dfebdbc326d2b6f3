// The four commands that edit the plan outlines of recognised beams: extend a beam to a picked
// line, trim it back to one, cut it where a reference beam crosses it, and combine two collinear
// beams of equal width into one. Step 0 takes the reference, step 1 the beams to change; each
// click at step 1 is one undo group.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "command/Command_Base.h"

namespace zel {

class Beam2;
class CommandHost;
class SearchResult;
class UndoBase;

class Command_BeamOperationBase : public Command_Base {
public:
    // Modes of the operation.
    enum Mode : int { kExtend = 0, kTrim = 1, kCut = 2, kCombine = 3 };

    Command_BeamOperationBase();
    ~Command_BeamOperationBase() override;

    // The keyword and an empty line: one step on in the recognition and model phases; elsewhere
    // a hint and the command is cancelled.
    void onInput(const std::string& text) override;
    // Step 0 takes the picked line, step 1 applies the operation to the selection.
    void onClick() override;
    void prepareStep() override;
    void end(bool completed) override;
    bool acceptsInput(const std::string& /*text*/) override { return false; }

    // Applies the mode's operation to the selected beams; the number of beams changed.
    int applyOperation();
    void showReferencePreview();
    // Hides the reference lines and drops the reference beam.
    void clearReferencePreview();

    // x0, z0, x1, z1 in plan (metres).
    float referenceLine1[4]{0, 0, 0, 0};
    float referenceLine2[4]{0, 0, 0, 0};
    std::weak_ptr<SearchResult> referenceBeam;
    int mode = kExtend;

protected:
    // Plain clicking and selection (the beams step; the cut and combine commands use it always).
    void enterSelectionMode();

private:
    bool moveBeamEnd(SearchResult& beam, UndoBase*& group);
    bool cutBeam(SearchResult& beam, UndoBase*& group);
    int combineInto(UndoBase*& group);
};

// The beam records (kind 3) of the main window's selection, in selection order.
std::vector<std::shared_ptr<SearchResult>> collectSelectedBeamResults(CommandHost* host);

// Records a beam record's outline (and its beam's state) before an edit: the outline refresh,
// the state of its first live beam (returned in `model`), then the outline points. The first
// record becomes the group when it is empty.
void recordBeamResultUndo(UndoBase*& group, std::shared_ptr<Beam2>& model, const std::shared_ptr<SearchResult>& beam);

}  // namespace zel
