// Vertical-bar and edge-bar settings of an edge member.
#pragma once

#include <cstdint>

namespace zel {

class ArchiveWriter;
class Loader;

// Plain values with defaults, so a copy carries the whole record, dirtyIndex included.
class subwall_endpointSetting2 {
public:
    void load(Loader& loader, int32_t version);
    void save(ArchiveWriter& writer) const;
    bool equals(const subwall_endpointSetting2& other) const;
    // Types 0 to 2; type 3 and others change nothing.
    void applyWallTypeDefaults(int32_t wallType);
    bool setBarRadius(float value);      // verticalRebarRadius
    bool setBandBarRadius(float value);  // verticalEdgeRebarRadius
    bool setBarMargin(float value);      // verticalRebarMarginLeft
    bool setBarMargin2(float value);     // verticalRebarMarginLeft2

    // The defaults for radius, spacing and first margin equal what applyWallTypeDefaults(0) sets:
    // 0.008, 0.15 and 0.05.
    float verticalRebarRadius = 0.008f;
    float verticalRebarExtendLen = 0.285f;
    // applyWallTypeDefaults resets the first margin and leaves the second as it is. Loading a
    // record older than 448 copies the first into the second.
    float verticalRebarMarginLeft = 0.05f, verticalRebarMarginLeft2 = 0.05f;
    float verticalRebarSpace = 0.15f;
    float hoopRadius = 0.004f, hoopSpace = 0.2f, hoopBottomMargin = 0.08f, hoopTopMargin = 0.04f,
          hoopOutExtend_left = 0.2f, hoopOutExtend_right = 0.2f;
    float verticalEdgeRebarRadius = 0.005f;
    float verticalEdgeRebarIntoBeam = 0.15f;
    int32_t pullType = 1, pullArrangeType = 2;
    int32_t verticalRebarType = 0;
    uint8_t densityHoop = 0;
    // load and equals do not touch it either, so two records that differ here still compare equal.
    int32_t dirtyIndex = -1;  // never stored
};

}  // namespace zel
