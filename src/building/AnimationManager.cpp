/*
 * Keeps the animations in an owning list and steps the current one a fixed 1/60 s at a time.
 * `current` is a bare pointer beside that list, so both are emptied together. While `exporting` is
 * set, `frame` returns at once, because the video export moves the animation's time itself.
 */
#include "building/AnimationManager.h"

#include "building/AssemblingAnimation.h"

namespace zel {

AnimationManager::AnimationManager() = default;

AnimationManager::~AnimationManager() = default;

AnimationBase* AnimationManager::add(std::unique_ptr<AnimationBase> animation)
{
    animations.push_back(std::move(animation));
    return animations.back().get();
}

AssemblingAnimation* AnimationManager::assemblingAnimation()
{
    // The list is searched by type, so repeated calls return the same object until `clear`
    // destroys it.
    for (const auto& a : animations)
        if (auto* assembling = dynamic_cast<AssemblingAnimation*>(a.get()))
            return assembling;
    auto* made = static_cast<AssemblingAnimation*>(add(std::make_unique<AssemblingAnimation>(this)));
    made->build();
    return made;
}

void AnimationManager::clear()
{
    current = nullptr;
    animations.clear();
}

void AnimationManager::frame(AnimationPlayerRequests& player)
{
    if (!current || exporting)
        return;
    if (current->isPlaying())
        current->advance(1.0f / 60.0f, false);
    // With no current animation the request stays pending. Otherwise 0.25 of a 20 s animation sets
    // time to 5 s, and the zero step applies it.
    if (player.jumpFraction >= 0.0f) {
        if (current->state & (AnimationBase::kPlaying | AnimationBase::kPaused)) {
            current->enterAnimationMode();
        } else {
            current->play();
            current->pause();
        }
        current->time = player.jumpFraction * current->duration;
        current->advance(0.0f, false);
        player.jumpFraction = -1.0f;
    }
    player.progress = current->duration > 0.0f ? current->time / current->duration : 0.0f;
}

}  // namespace zel
