// Hoop, tie, edge-band and anchor-plate settings of a wall body or an edge member (each part
// keeps its own copy).
#pragma once

#include <cstdint>
#include <string>

namespace zel {

class ArchiveWriter;
class Loader;

class subwall_flatHoopSetting {
public:
    void load(Loader& loader, int32_t version);
    void save(ArchiveWriter& writer) const;
    bool equals(const subwall_flatHoopSetting& other) const;
    void applyWallTypeDefaults(int32_t wallType);
    // False when unchanged; type 5 with no name names a grout-sleeve record of the library.
    bool setAPType(int32_t type);
    // Unchanged (false) only when the mode is already 5 and the name equal; else stores the name
    // and mode 5.
    bool setSleeveName(const std::string& name);
    bool setBarRadius(float value);      // hoopRadius
    bool setBandBarRadius(float value);  // rbBandRadius
    bool setBarMargin(float value);      // hoopTopMargin
    bool setBarMargin2(float value);     // rbBandMargin
    bool setCountA(int32_t value);       // shroudingWireHSpan
    bool setCountB(int32_t value);       // shroudingWireVSpan
    bool setCountC(int32_t value);       // wallShroudLayout

    float hoopBottomMargin = 0.08f, hoopSecondSpace = 0.12f, hoopTopMargin = 0.04f;
    float sleeveTopOffset = 0.05f, sleeveTopEnhanceRange = 0.3f;
    float hoopSpace = 0.2f, hoopSpaceBottom12 = 0.2f;
    float flatRadiusValueR = 4.0f, flatRadiusValueA = 0.024f;
    float hoopSpaceTop12 = 0.2f;
    float hoopRadius = 0.004f, hoopRadiusExtra = 0.004f;
    float hoopOutExtend_left = 0.2f, hoopOutExtend_right = 0.2f;
    float rbBandRadius = 0.006f, rbBandMargin = 0.05f;
    float shroudingWireRadius = 0.003f, shroudingWireRadius_edge = 0.003f;
    uint8_t autoVerticalExtendLen = 1;
    uint8_t autoSelCustomATType = 0;
    uint8_t wallShroud_forceSameHitchRadius = 0;
    uint8_t unSkipAtVerticalBand = 1;
    uint8_t createBrandRebar = 1;
    uint8_t notEnhacnceInBeam = 1;
    uint8_t hoopOutInBeam = 0;
    uint8_t setSleeveTopOffset = 1;
    uint8_t densityAround = 0;
    int32_t flatRadiusType = 0;
    int32_t shroudingWireHSpan = 1, shroudingWireVSpan = 1;
    uint8_t wallShroud_SideAtGroutSleeve = 0;
    int32_t wKPullType = 1, wKPullArrangeType = 2;
    int32_t hoopOutType = 4;
    int32_t aPType = 2;
    int32_t wallShroudLayout = 0;
    std::string customApPropertyName;
    float rbSpace_edge_y = 0.15f;
    uint8_t increaseDensityAtEdge_left = 0, increaseDensityAtEdge_right = 0;
    int32_t increaseDensityRbCount_left = 3, increaseDensityRbCount_right = 3;
    float extraAPMargin = 0.1f, extraAPSpace = 0.45f, extraAPBottomLen = 0.59f, extraAPTopLen = 0.28f,
          extraAPRadius = 0.006f;
    int32_t dirtyIndex = -1;  // never stored
};

// The dialog's button (0..3) for a hoop shape code.
int hoopTypeRadioIndex(int32_t code);

}  // namespace zel
