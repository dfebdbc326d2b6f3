// The model's access to the engine scene: the scene manager whose static tree holds the model,
// the pool of reusable static nodes, and the hand-back of nodes and renderables that objects
// destroyed on worker threads leave for the application thread.
#pragma once

#include <vector>

namespace VORN {
class MovableObject;
class MovableObjectFactory;
class SceneManager;
class SceneNode;
}

namespace zel {

// Sets the scene of the model (null: none). The calling thread becomes the application thread,
// the only one that touches nodes and renderables. Also registers the DynamicRenderable
// factory with the scene's root when missing.
void setModelScene(VORN::SceneManager* scene);
VORN::SceneManager* modelScene();
bool onApplicationThread();
// The factory the model scene's root makes DynamicRenderables with (the one registered there
// under that type when setModelScene ran), so that renderables are made without a look-up by
// name; null without a root.
VORN::MovableObjectFactory* modelRenderableFactory();

// A pooled static node reset to the identity transform, or a new static node; null without a
// scene.
VORN::SceneNode* acquireSceneNode();
// Detaches what the node holds and from its parent, and keeps it for reuse.
void releaseSceneNode(VORN::SceneNode* node);

// Called by a model object destroyed away from the application thread: the node and the
// movables are released at the next refresh pass instead.
void deferSceneRelease(VORN::SceneNode* node, std::vector<VORN::MovableObject*> movables);
// Releases what was deferred; application thread. Returns the number of items handled.
size_t releaseDeferredSceneObjects();
// Drops the node pool (scene shut-down); nodes stay with the scene manager.
void clearSceneNodePool();

}  // namespace zel
