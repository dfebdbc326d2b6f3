// A lifting point marker: a small triangle outline whose apex is the point where a member is
// lifted. Removing it tells its owner to refresh.
#pragma once

#include "model/Shape3D.h"

namespace zel {

class LiftPoint : public Shape3D {
public:
    static constexpr uint32_t kTypeFlag = 0x80;

    LiftPoint();

    void setRemoved(bool value, bool tellLink, bool record) override;
    const uint32_t& getTypeFlag() const override;
    int getKindParameter() const override { return 0; }
};

// Gives a lifting marker its layer, outline and display switches.
void initialiseLiftMarker(Shape3D& marker);
// What a removed lifting marker asks of its owner (a slab panel, a flight, ...).
void notifyOwnerOfRemovedLiftMarker(Shape3D& marker);

}  // namespace zel
