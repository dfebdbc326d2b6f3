// The command "WallSplit" (分割墙（非预制墙）): a selected plain (cast-in-place) wall is cut into
// two at the click, straight across from the face nearest the click to the parallel face
// opposite; the cut can be repeated until ESC.
#pragma once

#include <memory>
#include <string>

#include "command/Command_ObjectRelevant.h"
#include "vorn/core/FastArray.h"
#include "vorn/core/Vector2.h"
#include "vorn/core/Vector3.h"

namespace zel {

class Command_WallSplit final : public Command_ObjectRelevant {
public:
    // Faces closer than this, or this far apart or more, are no wall the command cuts.
    static constexpr float kMinThickness = 0.1f, kMaxThickness = 0.4f;
    // The click must lie nearer than this to a face.
    static constexpr float kMaxFaceDistance = 0.3f;

    // A cut across one outline. Edge k runs from point k - 1 (n - 1 for k = 0) to point k.
    struct Cut {
        int farEdge = -1;  // -1: no cut
        int nearEdge = -1;
        VORN::Vector2 farPoint{0, 0}, nearPoint{0, 0};
        std::shared_ptr<BaseObject> wall;
        float score = 0;  // distance from the click to the nearer face
    };

    Command_WallSplit();

    void onInput(const std::string& text) override;
    void onClick() override;
    bool acceptsInput(const std::string&) override { return false; }
    void onMouseMove() override;
    void prepareStep() override;
    void end(bool completed) override;

    // The cut at the plan point (x, z) across the outline (x and z of each point are used).
    static Cut findSplitAcrossOutline(const VORN::Vector2& p, const VORN::FastArray<VORN::Vector3>& outline);
    // The best cut over the walls of the object list: the smallest score, the first on ties.
    Cut findSplit(const VORN::Vector3& point) const;
    // The two pieces of the outline cut between the two edges.
    static void splitOutline(const VORN::FastArray<VORN::Vector3>& outline, const Cut& cut,
                             VORN::FastArray<VORN::Vector3>& pieceOne, VORN::FastArray<VORN::Vector3>& pieceTwo);
    // Cuts the wall under the cursor, with undo; a hint when there is nothing to cut there.
    void splitAtCursor();
};

}  // namespace zel
