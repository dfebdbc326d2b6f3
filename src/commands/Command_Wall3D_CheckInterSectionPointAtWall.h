// The base of the commands that pick points on the face of one member: a prefabricated wall (wall
// mode) or a beam or column (member mode). Step 0 selects (selection base); later steps turn the
// cursor into a point in the member's own frame: x along it (from a wall's start, from a beam's or
// column's centre), y up from its bottom, z across from its axis. In a plan view (the camera looks
// almost straight down) a point lies over the member's axis at a fixed insertion height; in any
// other view the camera ray through the cursor meets a face of the member.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "command/Command_ObjectRelevant.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/Vector3.h"

namespace zel {

class Beam2;
class CableBoxProperty2;
class Column2;
class WallBuildIn_base;
class Wall_prefab3D;

// A member's placement in the world (its derived position and orientation).
struct MemberFrame {
    VORN::Vector3 position{0, 0, 0};
    VORN::Quaternion orientation = VORN::Quaternion::IDENTITY;
    VORN::Vector3 toLocal(const VORN::Vector3& world) const { return orientation.Inverse() * (world - position); }
    VORN::Vector3 toWorld(const VORN::Vector3& local) const { return position + orientation * local; }
};
MemberFrame memberFrameOf(const BaseObject& member);

// A ray hit on a member face, in the member's frame.
struct MemberFaceHit {
    bool hit = false;
    bool inside = false;
    float distance = 0;
    VORN::Vector3 point{0, 0, 0};
};

// The pick of a view: the cursor point, and the ray that runs through it along the camera
// direction from as far back as the camera stands.
struct ViewPick {
    VORN::Vector3 cursor{0, 0, 0};
    VORN::Vector3 origin{0, 0, 0};
    VORN::Vector3 direction{0, -1, 0};
    bool planView = true;
};
// |direction . Y| above 0.99: the camera looks (almost) straight down or up.
bool isPlanViewDirection(const VORN::Vector3& direction);

// The analytic face tests, in world terms; planHeight in millimetres.
MemberFaceHit hitWallFace(const ViewPick& pick, const Wall_prefab3D& wall, const MemberFrame& frame, int side,
                          int32_t planHeight);
MemberFaceHit hitBeamFace(const ViewPick& pick, Beam2& beam, const MemberFrame& frame, int32_t planHeight);
MemberFaceHit hitColumnFace(const ViewPick& pick, const Column2& column, const MemberFrame& frame);

class Command_Wall3D_CheckInterSectionPointAtWall : public Command_ObjectRelevant {
public:
    struct PointHit {
        bool found = false;
        VORN::Vector3 point{0, 0, 0};
    };

    Command_Wall3D_CheckInterSectionPointAtWall();
    ~Command_Wall3D_CheckInterSectionPointAtWall() override;

    // Puts a wall that was unmarked while held back to marked, takes the highlights off, clears
    // the main window's selection and drops the held members, then the selection base's end.
    void end(bool completed) override;
    // The base advance; at step 1 the only selected wall becomes the picked wall.
    void nextStep() override;

    // The cursor's point on the face turned towards the camera (side 0) or away from it (side 1,
    // walls only) of the picked member; without one the nearest hit member becomes it.
    PointHit pointOnWall(int side);
    PointHit pointAtCursor() { return pointOnWall(0); }
    // The built-in items of the picked wall under the cursor: cable boxes always, hand holes and
    // embedded parts (catalogue types 4-6) when asked; on the near face first, else the far one.
    std::vector<std::shared_ptr<WallBuildIn_base>> builtInsUnderCursor(bool withHandHoles, bool withEmbeddedParts);
    // The items of the picked wall matching a point in its frame (z names the face).
    std::vector<std::shared_ptr<WallBuildIn_base>> builtInsAtPoint(const VORN::Vector3& point, bool withHandHoles,
                                                                   bool withEmbeddedParts) const;

    // Member mode: the point of a beam notch, of a beam built-in item (keeping the first point's x
    // or y under the ortho lock when snap is asked), of a column cable box.
    PointHit notchPointAtCursor();
    PointHit builtInPointAtCursor(bool snap);
    PointHit columnPointAtCursor();

    // The view's pick from the main window; refreshes notPlanView.
    ViewPick currentPick();
    // Refreshes notPlanView from the active camera; answers it.
    bool refreshPlanView();

    std::shared_ptr<Wall_prefab3D> pickedWall;
    std::shared_ptr<Beam2> pickedBeam;
    std::shared_ptr<Column2> column;
    bool notPlanView = true;
    bool restoreMarkFlag = false;
    bool pickWalls = true;
    int32_t planHeight = 0;
    // The first point of a beam built-in run (the ortho lock keeps its x or y).
    VORN::Vector3 memberFirstPoint{0, 0, 0};

protected:
    // Member mode's shared steps of the beam-notch and column cable-box commands: step 1 picks
    // points, step 0 selects; typed text only reaches the selection step.
    void memberPickPrepareStep();
    void memberPickInput(const std::string& text);
    // Leaving the selection step: exactly one selected beam becomes the target beam, its bar
    // groups' option bit 0x10 cleared; with any other count the selection is dropped and the
    // refusal printed. True when a beam was taken.
    bool takeOnlySelectedBeam();
    // The member commands' end: the held beam's and column's bar groups get their option bit
    // 0x10 back, then the base's end, then both previews are hidden.
    void endMemberPick(bool completed);
    // The cable-box type chosen in the built-in items panel; none with an empty library.
    std::shared_ptr<CableBoxProperty2> currentCableBoxType() const;
    // The beam built-in item being placed: its size along the beam, up and across, and the type of
    // its record; false without a chosen record (the beam built-in command answers).
    virtual bool beamItemSize(VORN::Vector3& /*size*/, int32_t& /*type*/) const { return false; }
    // Takes the wall as the picked one: highlighted, and unmarked while held.
    void holdWall(const std::shared_ptr<Wall_prefab3D>& wall);
    // The selected wall whose face the pick meets nearest, inside the face, with its hit.
    std::pair<std::shared_ptr<Wall_prefab3D>, MemberFaceHit> nearestWallHit(const ViewPick& pick, int side);

private:
    struct WallPickEntry;
    struct WallPickOwner;
    struct WallPickMemo;
    // One entry a selected wall, in the selection's order, and the owner frames they were made under.
    std::unique_ptr<WallPickMemo> wallPickMemo;
};

}  // namespace zel
