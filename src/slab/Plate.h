// A slab region: a slab area of a floor, laid out into precast panels (its subPlate children).
// This version keeps the region's own settings, the settings lookup and a layout that makes one
// panel over the recognised outline; the split into strips comes with the layout code.
#pragma once

#include <memory>

#include "model/BaseObject.h"

namespace zel {

class plateSetting;
class plateSplitData;

class Plate : public BaseObject {
public:
    static constexpr uint32_t kTypeFlag = 0x80000;

    const uint32_t& getTypeFlag() const override;
    void updateCollisionData() override { dirtyFlags[0] = 0; }
    void updateCollisionDataEx() override { dirtyFlags[1] = 0; }

    // The settings in force: the region's own, else the project default.
    std::shared_ptr<plateSetting> effectivePlateSetting() const;
    void setOwnSetting(std::shared_ptr<plateSetting> setting) { ownSetting = std::move(setting); }

    // Lays the region out from its split record: false (and no panel) when the record's result
    // is gone, hidden or has fewer than 3 outline points. Raises nothing.
    virtual bool layoutPanels(const plateSplitData& split, bool fromRecognition);

    std::shared_ptr<plateSetting> ownSetting;
};

}  // namespace zel
