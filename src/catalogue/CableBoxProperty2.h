// Cable-box type record (library kind 2): material and dimensions in millimetres.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "catalogue/propertyBase.h"

namespace zel {

class CableBoxProperty2 : public propertyBase {
public:
    explicit CableBoxProperty2(std::string name = {});

    // The second lock-nut size is stored from version 417 on.
    void load(Loader& loader, int32_t version) override;
    void save(ArchiveWriter& writer) const override;
    std::shared_ptr<propertyBase> clone() const override { return std::make_shared<CableBoxProperty2>(*this); }

    // Changes the type name and carries it into the slab panels' cable boxes. Refused (false)
    // when another cable-box record bears the new name.
    bool setTypeName(const std::string& newTypeName);

    std::string materialQuality = "PVC";
    // Millimetres.
    int32_t width = 86;
    int32_t length = 86;
    int32_t height = 100;
    int32_t locknutCount = 4;
    int32_t locknutDiameter = 20;
    int32_t locknutCount2 = 0;
    int32_t locknutDiameter2 = 20;
    // Name by which slab-panel cable boxes refer to the type; the name at creation, not saved.
    std::string typeName;
};

std::shared_ptr<CableBoxProperty2> getOrCreateCableBoxProperty(const std::string& name);

}  // namespace zel
