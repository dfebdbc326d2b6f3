// Owner of the view animations: the current one, advanced once per frame by the application
// loop unless a video export drives it itself.
#pragma once

#include <memory>
#include <vector>

#include "vorn/core/Singleton.h"

namespace zel {

class AnimationBase;
class AssemblingAnimation;

// What the animation player asks of the loop.
struct AnimationPlayerRequests {
    float jumpFraction = -1.0f;  // a jump to that fraction of the duration when >= 0
    float progress = 0.0f;       // time / duration, for the progress bar
};

class AnimationManager : public VORN::Singleton<AnimationManager> {
public:
    AnimationManager();
    ~AnimationManager();

    // Takes the animation into the manager's list.
    AnimationBase* add(std::unique_ptr<AnimationBase> animation);
    // The assembly animation, made with its defaults, listed and built the first time.
    AssemblingAnimation* assemblingAnimation();
    // Closing a project: every animation goes, and with them the current one.
    void clear();

    // Once per frame on the application thread: a playing animation advances by 1/60 s, a jump
    // asked for by the player is served, and the progress is noted. Nothing while exporting.
    void frame(AnimationPlayerRequests& player);

    AnimationBase* current = nullptr;
    std::vector<std::unique_ptr<AnimationBase>> animations;
    bool exporting = false;
};

}  // namespace zel
