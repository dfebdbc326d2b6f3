// A wall drawn in a floor plan: usually one straight line between two points, with a wall kind
// (0 outer, 1 outer load-bearing, 2 inner, 3 inner load-bearing) and a thickness, coloured by
// its kind. The recognition label comes with the recognition code.
#pragma once

#include <cstdint>

#include "geometry/Shape3D.h"

namespace zel {

class Wall2D : public Shape3D {
public:
    static constexpr uint32_t kTypeFlag = 0x10000;

    Wall2D();
    const uint32_t& getTypeFlag() const override;
    void copyFrom(BaseObject& source) override;
    void setDetailFlag(uint8_t value) override;
    // The shape record, then thickness, kind and the three attributes. Files before version 152
    // end after the kind; a record that ends before an attribute keeps the rest as they were and
    // reports false. A missing thickness or kind raises LoaderError.
    void save(ArchiveWriter& writer) const override;
    bool load(Loader& loader, int32_t version) override;

    // Stores the kind; outer kinds (0, 1) draw with colour class 10, inner ones with 8.
    void setWallKind(int32_t kind);
    // First custom colour from the kind and the detail flag.
    void applyKindColour();

    bool labelMade = false;
    int32_t wallKind = 0;
    int32_t attrA = 0, attrB = 0, attrC = 0;
    float thickness = 0.24f;

private:
    void applyColourClass();
};

}  // namespace zel
