// Which of an object's four renderables BaseObject::updateVisibility shows, and whether the
// object already shows what updateVisibility would give it.
#pragma once

namespace zel {

class BaseObject;

struct RenderablesShown {
    bool highlightLine = false, line = false, seeThroughFace = false, face = false;
};

// From the object's display and state flags and whether it is shown in its hierarchy.
RenderablesShown renderablesShown(const BaseObject& object);

// True when BaseObject::updateVisibility would change nothing: the query flags are current, each
// renderable is shown or hidden as renderablesShown() says, and the object has no children (the
// update reaches them too).
bool visibilityIsCurrent(const BaseObject& object);

}  // namespace zel
