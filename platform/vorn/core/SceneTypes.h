// Small shared types of the scene: ids, node memory kinds, scene-manager kinds and culling modes.
#pragma once

#include <cstdint>

namespace VORN {

using IdType = uint32_t;

// Dynamic nodes are updated by every scene-graph update; static ones only after they were
// reported changed, which is what makes large static scenes cheap.
enum SceneMemoryMgrTypes {
    SCENE_DYNAMIC = 0,
    SCENE_STATIC,
    NUM_SCENE_MEMORY_MANAGER_TYPES
};

enum SceneTypeMask : uint16_t {
    ST_GENERIC = 1,
};

enum InstancingThreadedCullingMethod {
    INSTANCING_CULLING_SINGLETHREAD = 0,
    INSTANCING_CULLING_THREADED = 1,
};

enum TransformSpace {
    TS_LOCAL,
    TS_PARENT,
    TS_WORLD,
};

}  // namespace VORN
