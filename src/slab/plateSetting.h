// Slab settings record: the values a slab region and its panels are laid out and reinforced
// with. This version holds the fields the recognition build and the floor code read and write;
// lengths in metres.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace zel {

class plateSetting {
public:
    plateSetting() = default;

    // Topping above the panel. Type 0: 0 < x <= 0.5005; type 1: max(1.5 x panel, 0.075) - 0.0005
    // <= x <= 0.3 - panel + 0.0005; type 2: any value, and the heel height follows the change.
    // Types 0 and 1 ignore a change within 0.0005. A stored change resets groupIndex to -1.
    bool setToppingThickness(float value);

    int32_t slabType = 0;  // 0 composite with truss bars, 1 PK3, 2 TC
    float panelThickness = 0.06f;
    float toppingThickness = 0.07f;
    float coverThickness = 0.015f;
    float bottomBarDiameterX = 0.008f;
    float bottomBarDiameterX2 = 0.0f;  // 0: no second bar set
    float bottomBarDiameterZ = 0.008f;
    float bottomBarDiameterZ2 = 0.0f;
    float bottomBarSpacingX = 0.2f;
    float bottomBarSpacingZ = 0.2f;
    float tcHeelHeight = 0.0f;
    int32_t steelGradeIndex = 2;
    int32_t seismicClassIndex = 2;
    int32_t concreteGradeIndex = 2;
    bool prestressByCount = false;
    int32_t groupIndex = -1;  // settings number; -1 none
    std::string trussSpecName;
    std::string settingName;
    // Inward indent of a panel's production width; also the clearance a cut-out keeps from the
    // panel edges (0 .. 0.0505).
    float productionWidthIndent = 0.01f;
};

// The project's default slab settings (never empty); the last resort of a region without
// settings of its own.
std::shared_ptr<plateSetting> projectDefaultPlateSetting();

}  // namespace zel
