/*
 * Keeps the play state as two bits: play and pause swap them, and with neither set the animation
 * stands outside animation mode.
 */
#include "render/AnimationBase.h"

namespace zel {

void AnimationBase::play()
{
    if (!(state & (kPlaying | kPaused)))
        enterAnimationMode();
    if (time >= duration)
        time = 0.0f;
    state = (state | kPlaying) & ~kPaused;
}

void AnimationBase::pause()
{
    if (state & (kPlaying | kPaused))
        state = (state | kPaused) & ~kPlaying;
}

void AnimationBase::stop()
{
    leaveAnimationMode();
    state &= ~0xFFu;
}

}  // namespace zel
