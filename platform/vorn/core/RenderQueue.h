// The renderables that passed culling, in groups by render-queue id; a group is drawn in the
// order its entries were added.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace VORN {

class MovableObject;
class Renderable;
class RenderSystem;

class RenderQueue {
public:
    // How a group is fed to the material system; FAST takes the batched path.
    enum Modes {
        V1_LEGACY,
        V1_FAST,
        FAST
    };

    struct RenderableEntry {
        Renderable* renderable;
        const MovableObject* movableObject;
    };
    using EntryVec = std::vector<RenderableEntry>;

    static constexpr size_t NumQueues = 256;

    void clear();
    void addRenderable(uint8_t queueId, Renderable* renderable, const MovableObject* movableObject);
    const EntryVec& getQueue(uint8_t queueId) const { return mQueues[queueId].entries; }

    void setRenderQueueMode(uint8_t queueId, Modes mode) { mQueues[queueId].mode = mode; }
    Modes getRenderQueueMode(uint8_t queueId) const { return mQueues[queueId].mode; }

    // Hands the entries of groups first..last (inclusive), group by group, to the render system.
    void render(RenderSystem* renderSystem, uint8_t firstQueue, uint8_t lastQueue);

private:
    struct Group {
        EntryVec entries;
        Modes mode = V1_FAST;
    };
    std::array<Group, NumQueues> mQueues;
};

}  // namespace VORN
