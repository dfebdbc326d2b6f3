// Bar settings of the link parts above and below openings.
#pragma once

#include <cstdint>

namespace zel {

class ArchiveWriter;
class Loader;

class subwall_linkSetting2 {
public:
    void load(Loader& loader, int32_t version);
    void save(ArchiveWriter& writer) const;
    bool equals(const subwall_linkSetting2& other) const;
    // Types 0 to 2; type 3 and others change nothing.
    void applyWallTypeDefaults(int32_t wallType);
    bool setBarRadius(float value);      // verticalRebar_link_Radius
    bool setBandBarRadius(float value);  // horizonRebar_link_Radius
    bool setCountA(int32_t value);       // verticalRebar_link_Type
    bool setCountB(int32_t value);       // wallShroudLayout

    float verticalRebar_link_Radius = 0.004f, verticalRebar_link_Spacing = 0.2f;
    float horizonRebar_link_Radius = 0.004f, horizonRebar_link_Spacing = 0.13f;
    float horizonRebar_link_HoleDistance = 0.07f, horizonRebar_link_BottomDistance = 0.06f,
          horizonRebar_link_ExtenLen = 0.15f;
    float shourdingRebar_link_Radius = 0.003f;
    float conRebar_link_Radius = 0.005f, conRebar_link_ExtenLen = 0.4f, conRebar_link_HoleDistance = 0.04f;
    uint8_t createConRebarRound = 1, createConRebar = 1;
    int32_t verticalRebar_link_Type = 0;
    int32_t wallShroudLayout = 0;
    int32_t dirtyIndex = -1;  // never stored
};

}  // namespace zel
