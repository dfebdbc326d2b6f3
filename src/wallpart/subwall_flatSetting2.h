// Vertical-bar settings of a wall body.
#pragma once

#include <cstdint>

namespace zel {

class ArchiveWriter;
class Loader;

class subwall_flatSetting2 {
public:
    // A version below 447 leaves aPSpan untouched.
    void load(Loader& loader, int32_t version);
    void save(ArchiveWriter& writer) const;
    // Compares the stored values only; dirtyIndex is left out.
    bool equals(const subwall_flatSetting2& other) const;
    // Sets the two radii and the bold spacing for types 0 to 3; the extension, edge spacings and
    // aPSpan stay as they were.
    void applyWallTypeDefaults(int32_t wallType);
    bool setBarRadius(float value);      // verticalRebarRadius_normal
    bool setBandBarRadius(float value);  // verticalRebarRadius_Bold
    bool setCountA(int32_t value);       // aPSpan

    float verticalRebarRadius_normal = 0.003f;
    float verticalRebarRadius_Bold = 0.008f;
    float verticalRebarExtendLen_Bold = 0.285f;
    float verticalRebarSpace_Bold = 0.3f;
    float verticalRebarEdgeSpace_min = 0.1f, verticalRebarEdgeSpace_max = 0.3f;
    int32_t aPSpan = 1;
    int32_t dirtyIndex = -1;  // never stored
};

}  // namespace zel
