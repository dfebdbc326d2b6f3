#include "model/BaseObject.h"

#include <algorithm>
#include <mutex>

#include "model/DeferredDisplayState.h"
#include "model/ObjectFactory.h"
#include "model/ObjectLists.h"
#include "render/CollisionData3.h"
#include "render/DynamicRenderable.h"
#include "render/RenderManager.h"
#include "render/SceneNodePool.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"

namespace zel {

BaseObject::BaseObject()
{
    ObjectLists::get().registerObject(this);
}

BaseObject::~BaseObject()
{
    ObjectLists::get().unregisterObject(this);

    // Children that nobody else holds die here, on this thread, under the same rules.
    {
        std::vector<std::shared_ptr<BaseObject>> released;
        {
            std::lock_guard<VORN::LightweightMutex> lock(childLock);
            released.swap(children);
        }
    }

    std::vector<VORN::MovableObject*> movables;
    for (DynamicRenderable* r : {lineRenderable, highlightLineRenderable, faceRenderable, seeThroughFaceRenderable})
        if (r)
            movables.push_back(r);
    lineRenderable = highlightLineRenderable = faceRenderable = seeThroughFaceRenderable = nullptr;
    if (node || !movables.empty()) {
        // The scene belongs to the application thread: an object that dies on a worker leaves
        // its node and renderables to the next refresh pass there.
        if (onApplicationThread()) {
            for (VORN::MovableObject* m : movables)
                if (VORN::SceneManager* manager = m->_getManager())
                    manager->destroyMovableObject(m);
            releaseSceneNode(node);
        } else {
            deferSceneRelease(node, std::move(movables));
        }
        node = nullptr;
    }
}

// ---- Ownership --------------------------------------------------------------------------------

bool BaseObject::hasChild(const BaseObject* child) const
{
    std::lock_guard<VORN::LightweightMutex> lock(childLock);
    // From both ends towards the middle: a child just added (a copy being filled, a new member)
    // stands at the back, so copying a whole floor does not scan the floor once per copy.
    const std::shared_ptr<BaseObject>* first = children.data();
    const std::shared_ptr<BaseObject>* last = first + children.size();
    while (first < last) {
        if (first->get() == child || (--last)->get() == child)
            return true;
        ++first;
    }
    return false;
}

std::vector<std::shared_ptr<BaseObject>> BaseObject::getChildren() const
{
    std::lock_guard<VORN::LightweightMutex> lock(childLock);
    return children;
}

std::vector<std::shared_ptr<BaseObject>> liveChildrenOfType(const BaseObject& owner, uint32_t typeFlag)
{
    std::vector<std::shared_ptr<BaseObject>> out;
    for (const auto& child : owner.getChildren())
        if (child && child->getTypeFlag() == typeFlag && !child->isRemoved())
            out.push_back(child);
    return out;
}

bool BaseObject::hasChildren() const
{
    if (!(stateFlags & kListsChildren))
        return false;
    std::lock_guard<VORN::LightweightMutex> lock(childLock);
    return !children.empty();
}

namespace {
// Whether the weak pointer refers to the object behind self (same control block); never true
// for an empty one.
bool sameOwner(const std::weak_ptr<BaseObject>& owner, const std::weak_ptr<BaseObject>& self)
{
    return !owner.owner_before(self) && !self.owner_before(owner) && !self.expired();
}
}  // namespace

void BaseObject::addChild(const std::shared_ptr<BaseObject>& child)
{
    if (!child)
        return;
    std::weak_ptr<BaseObject> self = weak_from_this();
    if (self.expired())
        throw std::bad_weak_ptr();
    // A child is in this list exactly while its owner pointer names this object: both change
    // together, under this object's child lock, here and in removeChild. So the owner pointer
    // answers "already here" without scanning the list (which made filling a floor quadratic).
    if (sameOwner(child->owner, self))
        return;
    if (auto former = child->owner.lock())
        former->removeChild(child.get(), true);
    {
        std::lock_guard<VORN::LightweightMutex> lock(childLock);
        if (sameOwner(child->owner, self))
            return;
        children.push_back(child);
        child->owner = self;
    }
    child->setRemoved(false, true, false);
    // A child made on a worker and placed here by the application thread is this thread's now.
    child->publish();
    // Inside a floor being read, its display state is set once for the floor afterwards.
    const bool deferred = DeferredDisplayState::defer(child);
    if (!deferred)
        child->updateQueryFlags(false);
    if (node && child->node) {
        if (VORN::Node* parent = child->node->getParent())
            parent->removeChild(child->node);
        node->addChild(child->node);
        child->node->getCreator()->notifyStaticDirty(child->node);
        requestRedraw();
    }
    if (!deferred)
        child->updateVisibility();
}

void BaseObject::addChildQueryFlagsNext(const std::shared_ptr<BaseObject>& child)
{
    // For a fresh child addChild's updates come to: its query flags (which the caller's call
    // sets again from the same owner chain, the one query bit they keep being the caller's to
    // set) and redraw requests (which that call makes too); it has no renderables to show, no
    // node to place and no parts to update.
    const bool fresh = child && child->owner.expired() && !child->node && !child->lineRenderable &&
                       !child->highlightLineRenderable && !child->faceRenderable && !child->seeThroughFaceRenderable &&
                       !(child->stateFlags & kRemoved) && [&] {
                           std::lock_guard<VORN::LightweightMutex> lock(child->childLock);
                           return child->children.empty();
                       }();
    if (!fresh) {
        addChild(child);
        return;
    }
    std::weak_ptr<BaseObject> self = weak_from_this();
    if (self.expired())
        throw std::bad_weak_ptr();
    {
        std::lock_guard<VORN::LightweightMutex> lock(childLock);
        children.push_back(child);
        child->owner = self;
    }
    child->publish();
    // A scope that takes the updates keeps its list as addChild would have left it.
    DeferredDisplayState::defer(child);
}

void BaseObject::removeChild(BaseObject* child, bool tellLink)
{
    if (!child)
        return;
    // Keeps the child alive to the end of this call: the list may hold its last reference, and the
    // child is still told it is removed after it has left the list.
    std::shared_ptr<BaseObject> keep;
    {
        std::lock_guard<VORN::LightweightMutex> lock(childLock);
        auto it = std::find_if(children.begin(), children.end(), [&](const auto& c) { return c.get() == child; });
        if (it != children.end()) {
            keep = *it;
            if (node && child->node) {
                child->updateQueryFlags(false);
                node->removeChild(child->node);
                child->node->getCreator()->notifyStaticDirty(child->node);
                requestRedraw();
            }
            child->setRemoved(true, tellLink, false);
            child->owner.reset();
            child->updateVisibility();
            children.erase(it);
        }
    }
    child->setRemoved(true, true, false);
}

std::shared_ptr<BaseObject> BaseObject::addNewChildOfType(uint32_t typeFlag)
{
    std::shared_ptr<BaseObject> child = makeObjectByType(typeFlag);
    addChild(child);
    return child;
}

void BaseObject::setProperty(const std::string& key, const std::any& value) { properties[key] = value; }

}  // namespace zel
