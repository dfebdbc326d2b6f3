/*
 * Computes world transforms from local ones along the parent chain. Setters and link changes only
 * mark the one node dirty; descendants are not visited, but find out through stamps: each
 * recomputation gives a node a new stamp, and a child compares its parent's stamp with the one it
 * last used. updateChain therefore works from the root down, recomputing nodes that are out of
 * date. The _compute functions follow the same formulas recursively without touching the cache.
 */
#include "vorn/core/Node.h"

#include <algorithm>
#include <atomic>

namespace VORN {

namespace {
// Stamps are handed to the threads in blocks, so that numbering a recomputation takes no shared
// counter; 0 is never handed out.
constexpr uint64_t kStampBlock = 4096;
std::atomic<uint64_t> lastDerivedStamp{0};
// Starting with next equal to end makes a thread's first call fetch a block: the first thread gets
// 1 to 4096, the next 4097 to 8192. Relaxed ordering is enough, because only uniqueness matters
// and stamps from different threads have no meaningful order.
uint64_t nextDerivedStamp()
{
    thread_local uint64_t next = 0, end = 0;
    if (next == end) {
        next = lastDerivedStamp.fetch_add(kStampBlock, std::memory_order_relaxed) + 1;
        end = next + kStampBlock;
    }
    return next++;
}
}  // namespace

Node::Node(IdType id, SceneMemoryMgrTypes memoryType)
    : mId(id),
      mMemoryType(memoryType),
      mPosition(Vector3::ZERO),
      mOrientation(Quaternion::IDENTITY),
      mScale(Vector3::UNIT_SCALE),
      mDerivedStamp(nextDerivedStamp()),
      mDerivedPosition(Vector3::ZERO),
      mDerivedOrientation(Quaternion::IDENTITY),
      mDerivedScale(Vector3::UNIT_SCALE),
      mFullTransform(Matrix4::IDENTITY)
{
}

Node::~Node()
{
    // The listener is told while the parent and child links are still in place.
    if (mListener)
        mListener->nodeDestroyed(this);
    if (mParent)
        mParent->removeChild(this);
    for (Node* child : mChildren)
        child->mParent = nullptr;
    mChildren.clear();
}

void Node::markDirty()
{
    mTransformDirty = true;
    _notifyTransformChanged();
    if (mListener)
        mListener->nodeTransformChanged(this);
}

void Node::setPosition(const Vector3& pos)
{
    mPosition = pos;
    markDirty();
}

void Node::setOrientation(const Quaternion& q)
{
    mOrientation = q;
    mOrientation.normalise();
    markDirty();
}

void Node::setScale(const Vector3& scale)
{
    mScale = scale;
    markDirty();
}

void Node::setInheritOrientation(bool inherit)
{
    mInheritOrientation = inherit;
    markDirty();
}

void Node::setInheritScale(bool inherit)
{
    mInheritScale = inherit;
    markDirty();
}

void Node::translate(const Vector3& d, TransformSpace relativeTo)
{
    switch (relativeTo) {
    case TS_LOCAL:
        // The position is stored in parent space, so a step along the node's own axes is first
        // turned by its orientation.
        mPosition = mPosition + mOrientation * d;
        break;
    case TS_WORLD:
        if (mParent) {
            // Undoes what _updateFromParent applies to a position, rotation first and then scale:
            // under an unrotated parent of scale 2, a world step of (4, 0, 0) adds (2, 0, 0).
            const Quaternion parentInv = mParent->_getDerivedOrientationUpdated().Inverse();
            mPosition = mPosition + (parentInv * d) / mParent->_getDerivedScaleUpdated();
        } else {
            mPosition = mPosition + d;
        }
        break;
    case TS_PARENT:
        mPosition = mPosition + d;
        break;
    }
    markDirty();
}

void Node::rotate(const Quaternion& q, TransformSpace relativeTo)
{
    Quaternion qn = q;
    qn.normalise();
    switch (relativeTo) {
    case TS_PARENT:
        mOrientation = qn * mOrientation;
        break;
    case TS_WORLD: {
        const Quaternion derived = _getDerivedOrientationUpdated();
        // With derived = parent * local, this product makes the new derived orientation qn *
        // derived, a turn about the world axes. It needs the current derived value, hence the
        // updated getter.
        mOrientation = mOrientation * derived.Inverse() * qn * derived;
        break;
    }
    case TS_LOCAL:
        mOrientation = mOrientation * qn;
        break;
    }
    mOrientation.normalise();
    markDirty();
}

void Node::addChild(Node* child)
{
    if (!child || child == this)
        return;
    if (child->mParent == this)
        return;
    // A moved child is marked dirty twice, once on leaving its old parent and once after the new
    // link is set.
    if (child->mParent)
        child->mParent->removeChild(child);
    mChildren.push_back(child);
    child->mParent = this;
    child->markDirty();
}

void Node::removeChild(Node* child)
{
    auto it = std::find(mChildren.begin(), mChildren.end(), child);
    if (it == mChildren.end())
        return;
    mChildren.erase(it);
    child->mParent = nullptr;
    child->markDirty();
}

void Node::removeAllChildren()
{
    NodeVec children;
    // The list is emptied before the callbacks run, so one that changes this node's children
    // cannot disturb the loop.
    children.swap(mChildren);
    for (Node* child : children) {
        child->mParent = nullptr;
        child->markDirty();
    }
}

void Node::_updateFromParent()
{
    if (mParent) {
        const Quaternion& parentOrientation = mParent->mDerivedOrientation;
        const Vector3& parentScale = mParent->mDerivedScale;
        mDerivedOrientation = mInheritOrientation ? parentOrientation * mOrientation : mOrientation;
        mDerivedScale = mInheritScale ? parentScale * mScale : mScale;
        // The inherit flags do not affect the position, which follows the parent's rotation and
        // scale in any case: a child at (1, 0, 0) under an unrotated parent at (10, 0, 0) with
        // scale 2 lands at (12, 0, 0).
        mDerivedPosition = parentOrientation * (parentScale * mPosition) + mParent->mDerivedPosition;
    } else {
        mDerivedOrientation = mOrientation;
        mDerivedScale = mScale;
        mDerivedPosition = mPosition;
    }
    mFullTransform.makeTransform(mDerivedPosition, mDerivedScale, mDerivedOrientation);
    mTransformDirty = false;
    mParentStampUsed = mParent ? mParent->mDerivedStamp : 0;
    // A new stamp is taken even if the values came out equal, so the children recompute at their
    // next check.
    mDerivedStamp = nextDerivedStamp();
    // Told last, so the listener reads finished values.
    if (mListener)
        mListener->nodeUpdated(this);
}

const Matrix4& Node::_getFullTransformUpdated() { return updateChain(true); }

const Matrix4& Node::_getFullTransformUpdatedFirstForm() { return updateChain(false); }

const Matrix4& Node::updateChain(bool keepCurrent)
{
    // Root first, so that every node of the chain works from a current parent. Chains are
    // short: they are gathered on the stack, and only a deeper one spills into a list. A node
    // whose inputs are unchanged may keep its values: recomputed, they would be the same.
    constexpr size_t kShortChain = 32;
    Node* shortChain[kShortChain];
    size_t depth = 0;
    Node* n = this;
    for (; n && depth < kShortChain; n = n->mParent)
        shortChain[depth++] = n;
    auto update = [keepCurrent](Node* node) {
        // The check must wait until the parent is done, as a recomputed parent changes the stamp
        // compared here. A node with a listener is never current, so it is recomputed on every
        // call, and the nodes below it in the chain follow.
        if (!keepCurrent || !node->_isDerivedCurrent())
            node->_updateFromParent();
    };
    // A node left over means more than 32 in the chain; exactly 32 still fit on the stack.
    if (n) {
        std::vector<Node*> chain(shortChain, shortChain + depth);
        for (; n; n = n->mParent)
            chain.push_back(n);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            update(*it);
        return mFullTransform;
    }
    while (depth > 0)
        update(shortChain[--depth]);
    return mFullTransform;
}

void Node::_computeDerivedTransform(Vector3& position, Quaternion& orientation, Vector3& scale) const
{
    if (!mParent) {
        position = mPosition;
        orientation = mOrientation;
        scale = mScale;
        return;
    }
    Vector3 parentPosition;
    Quaternion parentOrientation;
    Vector3 parentScale;
    mParent->_computeDerivedTransform(parentPosition, parentOrientation, parentScale);
    // These formulas must stay in step with _updateFromParent, or the cached and uncached
    // transforms would disagree.
    orientation = mInheritOrientation ? parentOrientation * mOrientation : mOrientation;
    scale = mInheritScale ? parentScale * mScale : mScale;
    position = parentOrientation * (parentScale * mPosition) + parentPosition;
}

Matrix4 Node::_computeFullTransform() const
{
    Vector3 position;
    Quaternion orientation;
    Vector3 scale;
    _computeDerivedTransform(position, orientation, scale);
    Matrix4 m;
    m.makeTransform(position, scale, orientation);
    return m;
}

Vector3 Node::_getDerivedPositionUpdated()
{
    _getFullTransformUpdated();
    return mDerivedPosition;
}

Quaternion Node::_getDerivedOrientationUpdated()
{
    _getFullTransformUpdated();
    return mDerivedOrientation;
}

Vector3 Node::_getDerivedScaleUpdated()
{
    _getFullTransformUpdated();
    return mDerivedScale;
}

Vector3 Node::convertLocalToWorldPosition(const Vector3& localPos)
{
    _getFullTransformUpdated();
    return mDerivedOrientation * (mDerivedScale * localPos) + mDerivedPosition;
}

Vector3 Node::convertWorldToLocalPosition(const Vector3& worldPos)
{
    _getFullTransformUpdated();
    // Inverts convertLocalToWorldPosition step by step in reverse order; each component of the
    // derived scale must be non-zero.
    return (mDerivedOrientation.Inverse() * (worldPos - mDerivedPosition)) / mDerivedScale;
}

}  // namespace VORN
