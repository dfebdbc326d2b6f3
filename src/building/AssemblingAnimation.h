// The building's erection, floor by floor: prefabricated components drop from 10 m above into
// place kind after kind (columns, walls, beams, slab panels, stair parts) on an ease-out
// schedule; cast-in-place parts and repeated storeys are revealed by a rising section box.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "render/AnimationBase.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/Vector3.h"

namespace zel {

class AnimationManager;
class BaseObject;
class RenderPackage;
class StrReferenceGraph;
struct BuildingRecord;

struct AnimationKey {
    float time = 0.0f;
    float power = 1.0f;
    VORN::Vector3 position{0, 0, 0};
    VORN::Vector3 scale{1, 1, 1};
    VORN::Quaternion orientation = VORN::Quaternion::IDENTITY;
};

// One dropping component.
struct ObjectTrack {
    std::shared_ptr<BaseObject> object;
    bool initiallyVisible = false;
    std::vector<AnimationKey> keys;
    VORN::Vector3 worldPosition{0, 0, 0};  // ordering only
};

struct SectionBoxKey {
    float time = 0.0f;
    float power = 0.5f;
    VORN::Vector3 boxMin{0, 0, 0};
    VORN::Vector3 boxMax{0, 0, 0};
};

// Objects revealed by a rising section box.
struct SectionTrack {
    std::vector<std::pair<std::shared_ptr<BaseObject>, bool>> objects;
    std::vector<SectionBoxKey> keys;
    bool active = false;  // the box is on for this track
};

// What the animation changes of the view besides the objects; the program's view by default,
// a fake in tests.
class AnimationView {
public:
    virtual ~AnimationView() = default;
    // The current view's render package, or null.
    virtual RenderPackage* package() = 0;
    // Index of the one floor shown (-1 all) and showing it.
    virtual int shownFloorIndex() = 0;
    virtual void showFloor(int index) = 0;
    // The view's section box: on with its centre and size, or off.
    virtual void setSectionBox(bool on, const VORN::Vector3& centre, const VORN::Vector3& size) = 0;
};

class AssemblingAnimation : public AnimationBase {
public:
    enum Kind { kColumns = 0, kWalls, kBeams, kPanels, kStairs, kKindCount };
    static constexpr std::array<uint32_t, kKindCount> kKindTypes{0x2000, 0x8000, 0x200, 0x100000, 0x400};

    explicit AssemblingAnimation(AnimationManager* manager = nullptr);
    ~AssemblingAnimation() override;

    void build() override;
    // Builds from the given building instead of the current one.
    void buildFrom(BuildingRecord& building);
    void enterAnimationMode() override;
    void leaveAnimationMode() override;
    bool advance(float dt, bool loop) override;

    // Schedules the tracks [first, first + n) of one kind and floor from time b with time scale c
    // and drop length a; returns the end time (b when there are none).
    float scheduleKindSteps(size_t first, size_t n, float b, int32_t c, int32_t a, uint32_t typeFlag);
    // Appends a section track; returns its end time.
    float addRisingSection(const VORN::Vector3& boxMin, const VORN::Vector3& boxMax, float rise,
                           const std::vector<std::shared_ptr<BaseObject>>& objects, float start, float length);

    void applyObjectTrack(ObjectTrack& track, float x);
    void applySectionTrack(SectionTrack& track, float x);

    // The view that enter and leave change; the program's own when none is set.
    void setView(std::shared_ptr<AnimationView> view) { view_ = std::move(view); }
    AnimationView& view();
    // The cut-outline line object (null until a section track first drew it).
    const std::shared_ptr<BaseObject>& sectionOutline() const { return sectionOutline_; }

    std::vector<ObjectTrack> objectTracks;
    std::vector<SectionTrack> sectionTracks;
    std::vector<float> viewKeyTimes;  // nothing makes them yet; the duration counts them
    AnimationManager* owner = nullptr;
    float descentPower = 0.15f;
    std::array<uint8_t, kKindCount> kindSwitches{1, 1, 1, 1, 1};
    std::array<int32_t, kKindCount> timeScale{15, 15, 20, 10, 10};
    std::array<int32_t, kKindCount> dropSteps{3, 3, 1, 10, 4};
    int32_t castInPlaceRiseSeconds = 2;
    int32_t storeyRiseSeconds = 2;

    // Saved view state.
    uint32_t savedVisibilityMask = 0xFFFFFFFFu;
    std::array<float, 4> savedBackground{1, 1, 1, 1};
    int32_t savedShownFloor = 0;
    uint8_t savedAlternativeMode = 0;
    int32_t singleVisibleFloorId = -1;

    // The layers shown while animating: 1-6, 12, 19, 20, 22, 23, 26, 27.
    static uint32_t animationVisibilityMask();

private:
    void addAnimatedObject(const std::shared_ptr<BaseObject>& object,
                           std::vector<std::shared_ptr<BaseObject>>& castInPlace);
    std::shared_ptr<AnimationView> view_;
    // Draws the cut of the track's objects at the box top into the outline object.
    void drawSectionOutline(SectionTrack& track, float top);
    void hideSectionOutline();
    // The line object of the cut outline at the top of the section box, made on first use.
    std::shared_ptr<BaseObject> sectionOutline_;
    // Floor markers hidden while animating, with whether each was shown.
    std::vector<std::pair<std::shared_ptr<BaseObject>, bool>> markerShown_;
    // Reference drawings hidden while animating, with whether each was shown.
    std::vector<std::pair<std::shared_ptr<StrReferenceGraph>, bool>> drawingShown_;
};

}  // namespace zel
