// Grout-sleeve record (library kind 1): eleven lengths in metres. A new record holds the values
// of the standard half-grouted sleeve "GT16".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "catalogue/propertyBase.h"

namespace zel {

class GroutSleeveProperty : public propertyBase {
public:
    explicit GroutSleeveProperty(std::string name = {});

    // The eleventh value (inner radius) is stored from version 447 on.
    void load(Loader& loader, int32_t version) override;
    void save(ArchiveWriter& writer) const override;
    std::shared_ptr<propertyBase> clone() const override { return std::make_shared<GroutSleeveProperty>(*this); }

    float heightTotal = 0.174f;
    float heightTop = 0.025f;
    float outSideRadius_top = 0.017f;
    float outSideRadius_bottom = 0.019f;
    float rebarLengthTop = 0.022f;
    float rebarLengthBottom = 0.128f;
    float groutMargin_Top = 0.04f;
    float groutMargin_Bottom = 0.03f;
    float groutRadius_Top = 0.009f;
    float groutRadius_Bottom = 0.009f;
    float insideRadius = 0.008f;
};

// The grout sleeve of that name in library kind 1; empty when absent.
std::shared_ptr<GroutSleeveProperty> getGroutSleeveProperty(const std::string& name);

}  // namespace zel
