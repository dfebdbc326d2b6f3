// Listener of a geometry source (a MultiLine outline and the like): told after every change so
// that its owner rebuilds what it shows. Sources keep plain pointers and never own listeners; a
// listener removes itself before it is destroyed.
#pragma once

namespace zel {

class DiryRenderDataListener {
public:
    virtual ~DiryRenderDataListener() = default;
    // The source's data changed; the listener marks its render data dirty.
    virtual void markRenderDataDirty() = 0;
};

}  // namespace zel
