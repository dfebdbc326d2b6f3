// The wall-level settings record of a prefabricated wall: geometry of the leaves and joints,
// materials, cover, key holes, bolts, lifting points, braces, weight-reduction blocks and truss
// bars. One per wall; the wall-settings manager keeps named copies. Lengths in metres, bar sizes
// as radii, angles in radians.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "render/LoadableIDObject.h"

namespace zel {

class ArchiveWriter;
class Loader;

class subwall_mainSetting : public LoadableIDObject {
public:
    subwall_mainSetting();

    // Reads the record at the file's version (fields newer than the file keep their defaults);
    // a short record raises LoaderError.
    void load(Loader& loader, int32_t version);
    void save(ArchiveWriter& writer) const;

    // Floats within 4e-4, the counted ints, switches and the ring name exactly; the label is not
    // compared.
    bool equals(const subwall_mainSetting& other) const;
    // Whether the wall fills its openings (coupling beams asked for where there is no window, in
    // a wall type other than non-load-bearing).
    bool fillsOpenings() const { return createBeamWhenNoWindow && wallPrefabType != 2; }
    // The floats and switches equals compares (every stored float and switch).
    static const std::vector<float subwall_mainSetting::*>& comparedFloats();
    static const std::vector<uint8_t subwall_mainSetting::*>& comparedSwitches();

    // The wall-type defaults of the fields they touch; other types change nothing.
    void applyWallTypeDefaults(int32_t wallType);
    // False when unchanged or not one of the four types 0 .. 3; else stores the type and applies
    // its defaults.
    bool setWallPrefabType(int32_t type);
    bool setRingTypeName(const std::string& name);

    // Bounded setters of the wall settings dialog: false, and no change, when the value lies
    // outside its range or within 1e-4 of the stored one.
    bool setMainComponentWidth(float value);            // 0.1199 .. 0.5001
    bool setWarmComponentLengthLeft(float value);       // -0.5001 .. 0.5001
    bool setWarmComponentLengthRight(float value);      // -0.5001 .. 0.5001
    bool setOnsiteHeightUpper(float value);             // -0.0001 .. 1.0001
    bool setOutsideKeyPointHeight(float value);         // -0.0001 .. 0.5001
    bool setWindowPlateWidthLeft(float value);          // 0.0499 .. 0.2001
    bool setWindowPlateWidthRight(float value);         // 0.0499 .. 0.2001
    bool setOutsidePanelHeightDifference(float value);  // -0.0001 .. 0.5001
    // Entry 0..3; false when out of range or unchanged.
    bool setHaveWindowPlate(int index, bool value);

    float mainComponentWidth = 0.2f;
    float outsideComponentWidth = 0.06f;
    float warmComponentWidth = 0.07f;
    float warmComponentLength_left = 0.27f, warmComponentLength_right = 0.27f;
    float outSideCompentHalfSpace_left = 0.01f, outSideCompentHalfSpace_right = 0.01f;
    float warmCompentHalfSpace_left = 0.02f, warmCompentHalfSpace_right = 0.02f;
    float onsiteHeight_upper_main = 0.14f;
    float onsiteHeight_upper_outside = 0.0f;
    float onsiteHeight_bottom_main = 0.02f;
    float onsiteHeight_bottom_outside = 0.02f;
    float keyStepWidth = 0.035f, keyInnerWidth = 0.01f;
    float outSideWall_mKeyPointHeight = 0.035f;
    float windowPlateEndLen = 0.1f;
    float windowPlateBulgWidth = 0.67f;
    float windowPlateHeight_bottom = 0.1f, windowPlateHeight_top = 0.12f;
    float windowPlateWidth_left = 0.1f, windowPlateWidth_right = 0.1f;
    float endPoinComponentMinLength = 0.45f;
    float beamComponmentMinHeight = 0.4f, beamComponmentMaxHeight = 0.8f;
    float mergeEdgeEndpointThreshold = 0.35f;
    float minReinforcedLength = 0.05f;
    float spareValue1 = 0.3f, spareValue2 = 0.3f, spareValue3 = 0.005f;
    float protection_Layer_Thickness = 0.02f;
    float keyHoleMargin_bottom = 0.15f, keyHoleMargin_top = 0.15f, keyHoleMargin_left = 0.05f;
    float keyHole_space = 0.1f, keyHole_size_y = 0.1f, keyHole_depth = 0.02f;
    float keyHole_EdgeAngle = 0.39269908f;
    float fullHeightKeyHoleMargin_bottom = 0.0f, fullHeightKeyHoleMargin_top = 0.0f;
    float topKeyHoleMargin_left = 0.15f, topKeyHoleMargin_right = 0.15f, topKeyHoleMargin_front = 0.05f;
    float topKeyHole_space = 0.1f, topKeyHole_size_x = 0.6f, topKeyHole_depth = 0.02f;
    float topKeyHole_EdgeAngle = 3.14159265f * 0.030555556f;
    float leftLinkBolt_Radius = 0.007f, leftLinkBolt_Length = 0.15f, leftLinkBolt_MarginTop = 0.3f,
          leftLinkBolt_MarginBottom = 0.3f, leftLinkBolt_Space = 0.6f, leftLinkBolt_InsideCon = 0.05f;
    float rightLinkBolt_Radius = 0.007f, rightLinkBolt_Length = 0.15f, rightLinkBolt_MarginTop = 0.3f,
          rightLinkBolt_MarginBottom = 0.3f, rightLinkBolt_Space = 0.6f, rightLinkBolt_InsideCon = 0.05f;
    float pierceRadius = 0.0075f;
    float pierceMarginWallTop = 0.15f, pierceMarginWallBottom = 0.15f, pierceMarginWallGap = 0.15f,
          pierceMarginWallSpacing = 0.3f, pierceMarginWallSpacingY = 0.3f;
    float hoistingMargin = 0.0f;
    float hoistingMarginLeft = 0.3f, hoistingMarginRight = 0.3f;
    float hoistingMarginLeftPercent = 0.15f, hoistingMarginRightPercent = 0.15f;
    float bracePartMargin_left = 0.3f, bracePartMargin_right = 0.3f, bracePartMargin_bottom = 0.55f;
    float bracePartSpacing = 1.39f, bracePartDepth = 0.12f, bracePartRadius = 0.014f;
    float conPartMargin_x = 0.15f, conPartMargin_y = 0.25f, conPartSpacing = 0.2f;
    float rTopWallDirctionAnchorLen = 12.0f;
    float aTopWallDirctionAnchorLen = 0.2f;
    float weightReduceUpSpace = 0.1f, weightReduceBottomSpace = 0.1f, weightReduceLeftSpace = 0.1f;
    float weightReduceDisEachpiece = 0.1f, weightReduceDisEachpiece_Vertical = 0.2f;
    int32_t rebar_Intensity = 2;
    int32_t anti_Earthquake_Level = 0;
    int32_t concrete_Intensity = 2;
    int32_t wall_Hoisting_Type = 0;
    uint8_t haveOutsideComponent = 0, haveWarmComponent = 0;
    uint8_t isTopFloorWall = 0;
    uint8_t skipBend = 0;
    std::array<uint8_t, 4> haveWindowPlate{0, 0, 0, 0};
    std::array<uint8_t, 4> sideSwitches{0, 0, 0, 0};
    uint8_t uniformWindowHeight = 1;
    uint8_t createBeamWhenNoWindow = 0;
    uint8_t mergeEdgeEndpoint = 0;
    uint8_t createKeyHole_left = 0, createKeyHole_right = 0;
    uint8_t createSideKeyHole_OnlyInBeamHeight = 1, createSideKeyHole_FullyHeight = 0;
    uint8_t createKeyHole_Top = 0;
    uint8_t createLinkBolt_left = 0, createLinkBolt_right = 0;
    uint8_t createHoisting = 1;
    uint8_t hoistingPosPercent = 0;
    uint8_t setHoistingMargin = 1;
    uint8_t createPierce_left = 1, createPierce_right = 1, createPierce_top = 1, createPierce_bottom = 1;
    uint8_t cMKAutoSetMidLeftSpan = 1;
    uint8_t intersecteAddEnhance = 1, intersecteRebarBend = 1;
    uint8_t createBracePart = 1;
    uint8_t createPositionLimter = 0;
    uint8_t createConPart = 1;
    int32_t hoistingCount = 2;
    int32_t weightVerticalCount_max = 3;
    int32_t bracePartCount_x = 2, bracePartCount_y = 2;
    int32_t topWallDirctionAnchorType = 0;
    int32_t topFloorWall_RbMsk = 3;
    int32_t wallPrefabType = 0;
    float outsidePanelThickness = 0.1f;
    float outSidePanelHeightDifference = 0.0f;
    float auxiliaryRadius = 0.006f;
    float walkDisLeftRight = 0.15f, walkSpan = 0.4f, walkingDisTop = 0.02f, walkingDisBottom = 0.02f,
          walkingWidth = 0.08f;
    float walkingDiameterTop = 0.004f, walkingDiameterSide = 0.003f, walkingDiameterBottom = 0.004f;
    float cMKRadius = 0.015f, cMKDisToLR = 0.22f, cMKSpanX = 0.6f, cMKMidLeftSpan = 0.1f, cMKDisToTop = 0.06f,
          cMKDisToBottom = 0.18f, cMKSpanY = 0.6f;
    float intersectEnhanceLen = 0.8f;
    float extendLengthAtWelding = 0.005f;
    uint8_t auxiliarySwitch = 0;
    std::string ringTypeName;
    int32_t dirtyIndex = -1;  // never stored
    std::string settingLabel;

private:
    // Versions 225 to 289.
    void loadOldLayout(Loader& loader, int32_t version);
};

}  // namespace zel
