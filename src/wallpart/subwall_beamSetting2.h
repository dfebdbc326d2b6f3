// Bar settings of a coupling beam and of its optional extra bottom-bar beam below a window.
#pragma once

#include <cstdint>
#include <vector>

namespace zel {

class ArchiveWriter;
class Loader;

class subwall_beamSetting2 {
public:
    void load(Loader& loader, int32_t version);
    void save(ArchiveWriter& writer) const;
    bool equals(const subwall_beamSetting2& other) const;
    // Types 0 to 2; type 3 and others change nothing.
    void applyWallTypeDefaults(int32_t wallType);
    // False when below 0.1999, above 1.5001 or within 1e-4 of the stored height.
    bool setHoopingRebarHeight(float height);
    // Bounded setters of the dialog (false when refused or unchanged).
    bool setBarRadius(float value);     // bottomRebar_Radius
    bool setBarMargin(float value);     // bottomRebar_HorizonSpacing_min
    bool setCountA(int32_t value);      // bottomRebar_Count
    bool setCountB(int32_t value);      // twistRebar_Count
    bool setCountC(int32_t value);      // additionalHoop_count

    float bottomRebar_Radius = 0.008f;
    float bottomRebar_VerticalSpacing = 0.08f;
    float bottomRebar_HorizonSpacing_min = 0.03f;
    float twistRebar_Radius = 0.005f;
    float twistRebar_TopSpacing = 0.035f, twistRebar_Spacing = 0.1f;
    float extendLength_left = 0.2f, extendLength_right = 0.2f;
    float autoExtend_Ratio = 1.0f;
    float minExtendLength_WhenAuto = 0.15f;
    float hoopingRebar_Radius = 0.004f, hoopingRebar_Spacing = 0.1f, hoopingRebar_Height = 0.5f;
    float shroudingRebar_Radius = 0.004f;
    float topRebar_EndPointLength_left = 0.2f, topRebar_EndPointLength_right = 0.2f;
    float bottomRebar_EndPointLength_left = 0.2f, bottomRebar_EndPointLength_right = 0.2f;
    uint8_t autoHoopingRebarHeight = 1;
    uint8_t autoBottomRebarExtendLength = 1;
    uint8_t basePointAtHoleForBottomRebarExtendLength = 0;
    uint8_t createShroudingRebar = 1;
    int32_t bottomRebar_Count = 2, twistRebar_Count = 2;
    int32_t topRebar_ExtendType_left = 1, topRebar_ExtendType_right = 1;
    int32_t additionalHoop_count = 3;
    int32_t bottomRebar_ExtendType_left = 3, bottomRebar_ExtendType_right = 3;
    int32_t hoopingRebar_Type = 4;
    int32_t shroudingPullType = 1, shroudingPullArrangeType = 2;
    uint8_t createExtraBottomRebar = 0;
    uint8_t extra_autoBottomRebarExtendLength = 1, extra_basePointAtHoleForBottomRebarExtendLength = 0;
    uint8_t useCustomWindowHeight = 0;
    float customWindowHeight = 0.9f;
    float extraBottomRebar_Areaheight = 0.45f;
    float extra_bottomRebar_Radius = 0.008f, extra_bottomRebar_VerticalSpacing = 0.08f,
          extra_bottomRebar_HorizonSpacing_min = 0.03f, extra_twistRebar_Radius = 0.005f,
          extra_twistRebar_TopSpacing = 0.035f, extra_twistRebar_Spacing = 0.1f;
    float extra_extendLength_left = 0.2f, extra_extendLength_right = 0.2f;
    float extra_topRebar_EndPointLength_left = 0.2f, extra_topRebar_EndPointLength_right = 0.2f,
          extra_bottomRebar_EndPointLength_left = 0.2f, extra_bottomRebar_EndPointLength_right = 0.2f;
    float extra_autoExtend_Ratio = 1.0f, extra_minExtendLength_WhenAuto = 0.15f;
    int32_t extra_bottomRebar_Count = 2, extra_twistRebar_Count = 2;
    int32_t extra_topRebar_ExtendType_left = 1, extra_topRebar_ExtendType_right = 1,
            extra_bottomRebar_ExtendType_left = 3, extra_bottomRebar_ExtendType_right = 3;
    uint8_t increaseDensityAtEndPoint = 0;
    float densityIncreasedArea_Length = 0.7f;
    float additionalHoop_space = 0.05f;
    float hoopingRebar_DensityIncreasedArea_Spacing = 0.1f;
    uint8_t hoopingExtendOutConcrect = 0;
    int32_t dirtyIndex = -1;  // never stored

    // Field lists in declaration order (the extra beam's stored floats and ints, and every
    // float, int and switch compared by equals).
    std::vector<float*> extraFloats();
    std::vector<int32_t*> extraInts();
    std::vector<float*> allFloats();
    std::vector<int32_t*> allInts();
    std::vector<uint8_t*> allSwitches();
};

}  // namespace zel
