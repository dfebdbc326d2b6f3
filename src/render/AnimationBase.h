// An animation of the view: a time within a duration and the play state, advanced by the
// application loop.
#pragma once

#include <cstdint>

namespace zel {

class AnimationBase {
public:
    static constexpr uint32_t kPlaying = 0x1, kPaused = 0x2, kViewStateSaved = 0x100;

    virtual ~AnimationBase() = default;
    virtual void build() {}
    virtual void enterAnimationMode() {}
    virtual void leaveAnimationMode() {}
    // Moves the time on by dt seconds; true when the end was reached.
    virtual bool advance(float dt, bool loop) = 0;
    // Enters animation mode when stopped, rewinds at the end, then plays.
    virtual void play();
    // Pauses a playing or paused animation; nothing otherwise.
    virtual void pause();
    // Leaves animation mode and clears playing and paused (the saved-view bit stays).
    virtual void stop();

    bool isPlaying() const { return state & kPlaying; }
    bool isPaused() const { return state & kPaused; }

    float time = 0.0f;
    float duration = 0.0f;
    uint32_t state = 0;
};

}  // namespace zel
