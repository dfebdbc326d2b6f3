// Cable-box type record (library kind 2): material and integer dimensions in millimetres.
#pragma once

#include <cstdint>
#include <string>

#include "catalogue/propertyBase.h"

namespace zel {

class CableBoxProperty2 : public propertyBase {
public:
    explicit CableBoxProperty2(std::string name = {});

    void assign(const propertyBase& other) override;
    void load(Loader& loader, int32_t version) override;
    void save(ArchiveWriter& writer) const override;

    std::string material = "PVC";
    int32_t params[5] = {86, 86, 100, 4, 20};
};

}  // namespace zel
