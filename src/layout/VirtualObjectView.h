// A view object that shows another model object (for example in a drawing layout). This
// version holds the link to the viewed object; the views' pool and drawing come with the
// layout code.
#pragma once

#include <memory>

#include "model/BaseObject.h"

namespace zel {

class VirtualObjectView : public BaseObject {
public:
    static constexpr uint32_t kTypeFlag = 0x4;

    const uint32_t& getTypeFlag() const override;
    void updateCollisionData() override { dirtyFlags[0] = 0; }
    void updateCollisionDataEx() override { dirtyFlags[1] = 0; }

    std::weak_ptr<BaseObject> viewedObject;
};

}  // namespace zel
