// Small shared building blocks: factories of model objects with their initial state, a few
// numeric helpers, and the bound callables through which overlay labels and dimensions call back
// into a component.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "vorn/core/Vector3.h"

namespace zel {

class BaseObject;
class ConsolidatePlateBatch;
class MoveableMesh;
class MultiLine;
class Shape3D;

std::shared_ptr<ConsolidatePlateBatch> makeConsolidatePlateBatch();
std::shared_ptr<MoveableMesh> makeMoveableMesh();
std::shared_ptr<MultiLine> makeMultiLine();
std::shared_ptr<Shape3D> makeShape3D();

void scaleVector3ToMillimetres(VORN::Vector3& v);

// Chunks of 30 records, the last taking up to 31 (31 records give one chunk of 31).
template <class T>
void splitIntoChunksOf30(const std::vector<T>& records, std::vector<std::vector<T>>& out)
{
    size_t at = 0;
    while (at < records.size()) {
        const size_t left = records.size() - at;
        const size_t take = left <= 31 ? left : 30;
        out.emplace_back(records.begin() + std::ptrdiff_t(at), records.begin() + std::ptrdiff_t(at + take));
        at += take;
    }
}

// A member call bound to a component through a weak link: once the component is gone (or
// removed from the model), the call does nothing, so an overlay event that outlives its
// component cannot reach freed memory.
template <class Component, class... Args>
class Event_Callable {
public:
    using Member = void (Component::*)(Args...);

    Event_Callable(int eventType, const std::shared_ptr<Component>& component, Member member)
        : eventType_(eventType), component_(component), member_(member)
    {
    }

    // True when the call reached a live component.
    bool operator()(Args... args) const
    {
        const std::shared_ptr<Component> c = component_.lock();
        if (!c || isRemovedComponent(*c))
            return false;
        ((*c).*member_)(std::forward<Args>(args)...);
        return true;
    }
    int eventType() const { return eventType_; }

private:
    static bool isRemovedComponent(const Component& c)
    {
        if constexpr (std::is_base_of_v<BaseObject, Component>)
            return removedInHierarchy(c);
        else
            return false;
    }
    static bool removedInHierarchy(const BaseObject& object);

    int eventType_;
    std::weak_ptr<Component> component_;
    Member member_;
};

bool isObjectRemoved(const BaseObject& object);

template <class Component, class... Args>
bool Event_Callable<Component, Args...>::removedInHierarchy(const BaseObject& object)
{
    return isObjectRemoved(object);
}

}  // namespace zel
