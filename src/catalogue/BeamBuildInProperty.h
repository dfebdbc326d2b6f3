// Type record of items built into beams (library kind 8).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "catalogue/propertyBase.h"

namespace zel {

class BeamBuildInProperty : public propertyBase {
public:
    explicit BeamBuildInProperty(std::string name = {});

    void load(Loader& loader, int32_t version) override;
    void save(ArchiveWriter& writer) const override;
    std::shared_ptr<propertyBase> clone() const override { return std::make_shared<BeamBuildInProperty>(*this); }
    void takeFieldsOutsideBytes(const propertyBase& other) override;

    int32_t type = 0;  // 0 round hole, 1 square hole, 2 form-tie hole
    float halfSize_x = 0.05f;
    float halfSize_y = 0.05f;
    // Where a form-tie hole runs: 0 to the precast face, 1 to the slab face. Not in the record's
    // bytes: the project keeps it after its libraries (ModelArchive).
    int32_t tieHoleDirection = 0;
};

}  // namespace zel
