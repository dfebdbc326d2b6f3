// Water-stop type record (library kind 3): material and integer dimensions in millimetres.
#pragma once

#include <cstdint>
#include <string>

#include "catalogue/propertyBase.h"

namespace zel {

class WaterStopProperty2 : public propertyBase {
public:
    explicit WaterStopProperty2(std::string name = {});

    void assign(const propertyBase& other) override;
    void load(Loader& loader, int32_t version) override;
    void save(ArchiveWriter& writer) const override;

    std::string material;
    int32_t params[2] = {0, 0};
};

}  // namespace zel
