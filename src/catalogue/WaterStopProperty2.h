// Water-stop type record (library kind 3): material and dimensions in millimetres.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "catalogue/propertyBase.h"

namespace zel {

class WaterStopProperty2 : public propertyBase {
public:
    explicit WaterStopProperty2(std::string name = {});

    void load(Loader& loader, int32_t version) override;
    void save(ArchiveWriter& writer) const override;
    std::shared_ptr<propertyBase> clone() const override { return std::make_shared<WaterStopProperty2>(*this); }

    std::string materialQuality = "PVC";
    // Millimetres.
    int32_t diameter = 50;
    int32_t height = 100;
    // Name by which slab-panel water stops refer to the type; the name at creation, not saved.
    std::string typeName;
};

std::shared_ptr<WaterStopProperty2> getOrCreateWaterStopProperty(const std::string& name);

}  // namespace zel
