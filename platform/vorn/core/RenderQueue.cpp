/*
 * Keeps non-owned renderable pointers in one bucket per queue id, to be cleared, filled and then
 * replayed; clearing leaves the modes alone.
 */
#include "vorn/core/RenderQueue.h"

#include "vorn/core/RenderSystem.h"

namespace VORN {

void RenderQueue::clear()
{
    for (Group& group : mQueues)
        group.entries.clear();
}

void RenderQueue::addRenderable(uint8_t queueId, Renderable* renderable, const MovableObject* movableObject)
{
    mQueues[queueId].entries.push_back({renderable, movableObject});
}

void RenderQueue::render(RenderSystem* renderSystem, uint8_t firstQueue, uint8_t lastQueue)
{
    if (!renderSystem)
        return;
    // The counter is wider than uint8_t so that a lastQueue of 255 ends the loop instead of
    // wrapping to 0.
    for (unsigned id = firstQueue; id <= lastQueue; ++id) {
        for (const RenderableEntry& entry : mQueues[id].entries)
            renderSystem->_renderRenderable(entry.renderable, entry.movableObject, static_cast<uint8_t>(id));
    }
}

}  // namespace VORN
