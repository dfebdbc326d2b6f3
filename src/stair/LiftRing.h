// A lifting ring marker, made by the lifting layouts of the members that carry rings; the same
// outline as a lifting point, with a kind of its own that is not saved.
#pragma once

#include "model/Shape3D.h"

namespace zel {

class LiftRing : public Shape3D {
public:
    static constexpr uint32_t kTypeFlag = 0x8;

    LiftRing();

    void setRemoved(bool value, bool tellLink, bool record) override;
    const uint32_t& getTypeFlag() const override;
    int getKindParameter() const override { return kind; }

    int32_t kind = 1;
};

}  // namespace zel
