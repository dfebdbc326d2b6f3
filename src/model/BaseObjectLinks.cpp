// Owner notifications and requests that climb the owner chain, and the link to a recognised
// component.
#include "model/BaseObject.h"
#include "model/BaseObjectServices.h"

namespace zel {

namespace {

// Asks each live owner in turn, starting above `object`, until a hook answers true.
template <class Hook>
void notifyUpwards(BaseObject* object, Hook&& hook)
{
    // Keeps the object behind child alive: once o moves on to the next owner, nothing else here
    // holds the previous one, and child is a bare pointer.
    std::shared_ptr<BaseObject> onTheWay;
    BaseObject* child = object;
    // Each hook gets an owner and the child directly below it on this path: with A in B in C, a
    // climb from A calls (B, A), then (C, B). The starting object itself is not asked.
    for (auto o = object->getOwner().lock(); o; o = o->getOwner().lock()) {
        if (hook(*o, child))
            return;
        onTheWay = o;
        child = onTheWay.get();
    }
}

template <class Hook>
uint8_t requestUpwards(BaseObject* object, Hook&& hook)
{
    std::shared_ptr<BaseObject> onTheWay;
    BaseObject* child = object;
    for (auto o = object->getOwner().lock(); o; o = o->getOwner().lock()) {
        const HookAnswer answer = hook(*o, child);
        if (answer.handled)
            return answer.result;
        onTheWay = o;
        child = onTheWay.get();
    }
    // No owner, or none that handled the request, counts as consent: ownerAllowsOperation reads a
    // non-zero result as true.
    return 1;
}

}  // namespace

void BaseObject::notifyPositionChanged(BaseObject* origin, const VORN::Vector3& old)
{
    // origin stays the same for the whole climb, while child changes at each level.
    notifyUpwards(this, [&](BaseObject& o, BaseObject* child) { return o.onControlPointMoved(origin, child, old); });
}

void BaseObject::notifyTransformChanged(BaseObject* origin, const VORN::Quaternion& old)
{
    notifyUpwards(this, [&](BaseObject& o, BaseObject* child) { return o.onControlPointRotated(origin, child, old); });
}

void BaseObject::notifyRemovedChanged(BaseObject* origin, bool restored)
{
    notifyUpwards(this,
                  [&](BaseObject& o, BaseObject* child) { return o.onControlPointDeleted(origin, child, restored); });
}

uint8_t BaseObject::applyControlPointEditUpwards(BaseObject* a, BaseObject* b)
{
    return requestUpwards(this, [&](BaseObject& o, BaseObject* child) { return o.applyControlPointEdit(a, b, child); });
}

uint8_t BaseObject::queryControlPointUpwards(BaseObject* object)
{
    return requestUpwards(this, [&](BaseObject& o, BaseObject* child) { return o.queryControlPoint(object, child); });
}

void BaseObject::linkReference(const std::shared_ptr<SearchResult>& result)
{
    // Stored before the null test, so an empty result clears the link and skips the calls below.
    searchResult = result;
    if (!result)
        return;
    std::shared_ptr<BaseObject> self = shared_from_this();
    BaseObjectServices& services = baseObjectServices();
    services.addLinkedObject(*result, self);
    // Passes on this object's own locked bit; the owners' bits are not looked at.
    services.setResultLocked(*result, (stateFlags & kLocked) != 0);
}

SearchResult* BaseObject::getSearchResult() const { return searchResult.lock().get(); }

}  // namespace zel
