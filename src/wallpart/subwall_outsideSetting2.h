// Mesh-bar settings of the outer facing leaf.
#pragma once

#include <cstdint>

namespace zel {

class ArchiveWriter;
class Loader;

class subwall_outsideSetting2 {
public:
    void load(Loader& loader, int32_t version);
    void save(ArchiveWriter& writer) const;
    bool equals(const subwall_outsideSetting2& other) const;
    bool setBarRadius(float value);      // verticalRebar_outside_Radius
    bool setBandBarRadius(float value);  // horizonRebar_outside_Radius
    // conRebea_Len within 0.2999 .. 1.5001; false when outside or within 1e-4 of the stored one.
    bool setConBarLength(float value);

    float verticalRebar_outside_Radius = 0.004f, verticalRebar_outside_Spacing = 0.2f;
    float verticalRebar_outside_Margin = 0.1f;
    float horizonRebar_outside_Radius = 0.004f, horizonRebar_outside_Spacing = 0.2f;
    float horizonRebar_outside_Margin = 0.1f;
    float conRebea_Radius = 0.008f, conRebea_Len = 0.8f;
    int32_t dirtyIndex = -1;  // never stored
};

}  // namespace zel
